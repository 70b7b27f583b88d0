// The dice picture sheet's layout and the overlay cells' words.
#include "games/pebblo/hud/pebblo_sheet.h"

#include <algorithm>

#include "games/pebblo/hud/pebblo_hud.h"
#include "tools/fwsheet/fwsheet.h"

namespace pebblo {
namespace {

// The overlay's cells at the size it draws them (screen pixels).
FwCellSize OverlaySize(int n) {
  if (n == 96) return {114, 58};
  if (n == 97) return {140, 52};
  if (n == 98) return {180, 44};
  if (n == 101) return {12, 18};
  if (n >= 102 && n <= 109) return {40, 16};
  if (n >= 110 && n <= 116) return {32, 32};
  if (n >= 117 && n <= 126) return {12, 18};
  if (n >= 127 && n <= 136) return {8, 12};
  if (n == 138) return {64, 12};
  if (n == 165 || n == 170) return {48, 20};  // the top-up line: before the amount
  if (n == 166 || n == 171) return {64, 20};  // and after it
  if (n == kCellNameSuffix) return {kSuffixWidth, 20};
  if (n == 145 || n == 152 || n == 153) return {kPromptWidth, 20};  // the right of a prompt's second line
  if (n >= 143 && n <= 174 && n != 154) return {120, 20};
  if (n == 154) return {kPromptWidth + 4, 24};
  if (n >= 175 && n <= 185) return {120, 24};
  if (n >= 186 && n <= 193) return {kNameWidth, 20};
  if (n >= 194 && n <= 209) return {12, 18};
  if (n == 210 || n == 211) return {12, 8};
  return {24, 24};  // markers, chips, badges, pointer
}

// The setup pages' frame: the name plate (cell 6 at the origin's (8, 0)) ends above the summary
// panel's first heading and the picture's frame, whose corners and edges are the framework's
// eight-texel pieces.
constexpr int kCellSetupPlate = 6;
constexpr FwCellSize kSetupPlate{160, 40};

const char* const kWords[] = {
    /*143*/ "はじめます", "が親です", "△で決定", "賭け金は？", "CPU思考中", "もう一度振ります", "親の番です", "子の番です",
    /*151*/ "サイコロを振ります", "△で振る", "おまちください", "", "", "親の結果", "子の結果", "勝ち", "負け", "引き分け",
    /*161*/ "一巡しました", "さん", "点が足りません", "どうしますか", "全員に", "点を補充", "", "続ける",
    /*169*/ "やめる", "全員に", "点を補充", "", "続ける", "やめる",
    /*175*/ "目なし", "ピン", "二の目", "三の目", "四の目", "五の目", "六の目", "ヒフミ", "シゴロ", "ゾロ目",
    /*185*/ "ションベン"};

// The top-up line's amount digits, in the line's plain and lit forms.
bool AmountDigit(int cell) { return cell >= kCellAmount && cell < kCellAmount + 4; }
bool LitAmountDigit(int cell) { return cell >= kCellAmountLit && cell < kCellAmountLit + 4; }

}  // namespace

bool sheetOverlayCell(int cell) { return cell >= 96 && cell <= 212; }

// The menus' frames, windows, bars and boxes and the table's windows are stretched; the overlay's
// words, digits and marks are drawn at their size (the small pictures hold no room for more).
int sheetGutter(int cell) { return sheetOverlayCell(cell) ? 0 : 1; }

bool sheetWindowWord(int cell) {
  return (cell >= kCellOpening && cell <= kCellMenuQuit && cell != kCellBlinkFrame) ||
         (cell >= kCellName && cell < kCellName + 8) || AmountDigit(cell) || LitAmountDigit(cell);
}

bool sheetLitWord(int cell) {
  return cell == kCellMenuQuitLit || cell == kCellMenuTopUpLit || cell == kCellMenuTopUpAmountLit ||
         cell == kCellMenuGoOnLit || LitAmountDigit(cell);
}

std::uint32_t sheetWindowTexel(int piece, int u, int v) {
  // Which sides of the piece face out: the corners two, the edges one, the centre none.
  const bool top = piece == 0 || piece == 1 || piece == 4, bottom = piece == 2 || piece == 3 || piece == 5;
  const bool left = piece == 0 || piece == 2 || piece == 6, right = piece == 1 || piece == 3 || piece == 7;
  constexpr int kFar = 8;
  const int dy = top ? v : bottom ? 7 - v : kFar, dx = left ? u : right ? 7 - u : kFar;
  if (dx + dy == 0) return 0;  // the rounded corner's tip
  const int d = dx + dy == 1 ? 0 : std::min(dx, dy);
  if (d == 0) return kSheetWindowLine;
  if (d <= 2) return kSheetWindowBand;
  if (d == 3) return kSheetWindowGold;
  return kSheetWindowGround;
}

std::string sheetOverlayLabel(int n) {
  if (n == 99 || n == 140) return "親";
  if (n == 100) return "札";
  if (n == 137) return "子";
  if (n == 138) return "出目";
  if (n == 141) return "-";
  if (n >= 102 && n <= 109) return "P" + std::to_string(n - 101);
  if (n >= 110 && n <= 115) return std::to_string(n - 109);
  if (n == 116) return "×";
  if (n >= 117 && n <= 126) return std::to_string(n - 117);
  if (n >= 127 && n <= 136) return std::to_string(n - 127);
  if (n >= 143 && n <= 185) return kWords[n - 143];
  if (n >= 186 && n <= 193) return "P" + std::to_string(n - 185);
  if (n >= kCellAmount && n < kCellAmount + 4) return std::string(1, kAmountDigits[n - kCellAmount]);
  if (n >= kCellAmountLit && n < kCellAmountLit + 4) return std::string(1, kAmountDigits[n - kCellAmountLit]);
  if (n == 210) return "▲";
  if (n == 211) return "▼";
  if (n == 212) return "▶";
  return "";
}

// The full-screen cells keep the shared sheet's places; the others are packed on shelves,
// tallest first so the shelves stay full, into the small pictures, the stretched ones in a gutter
// that the writer fills with their own edge.
std::vector<SheetPlace> sheetLayout() {
  const std::vector<tools::fwsheet::Place> menu = tools::fwsheet::layout();
  const FwOwnPlace fullScreen = [&menu](int n, std::vector<FwSheetPlace>& places) {
    if (menu[std::size_t(n)].picture >= kSheetPictures / 2 || fwSetupFramePiece(n)) return false;
    places[std::size_t(n)] = menu[std::size_t(n)];
    return true;
  };
  const auto size = [&menu](int n) {
    const tools::fwsheet::Place& m = menu[std::size_t(n)];
    if (n == kCellSetupPlate) return kSetupPlate;
    if (fwSetupFramePiece(n)) return kFwSetupFramePieceSize;
    return sheetOverlayCell(n) ? OverlaySize(n) : FwCellSize{m.width, m.height};
  };
  return fwPackSheet(kSheetCells, kSheetPictures, kSmallSide, size, fullScreen, FwShelfOrder::tallestFirst,
                     sheetGutter);
}

}  // namespace pebblo
