// The windows at the end of a hand and of the game: the winning hand with its yaku, the points
// exchange, and the final ranking.
#include <algorithm>
#include <vector>

#include "table/engine/draw/charactor.h"
#include "table/mahjong/game/dialog_base.h"
#include "table/mahjong/game/num_font.h"
#include "table/mahjong/game/player.h"
#include "table/mahjong/game/table.h"

namespace {

constexpr uint32_t kWhite = 0xffffffff;     // ABGR
constexpr uint32_t kGain = 0xff4dd7fe;      // a positive points change
constexpr uint32_t kLoss = 0xff4b58f3;      // a negative points change
constexpr IPoint kSmallDigit{12, 16};       // pixels: the yaku list's numbers
constexpr IPoint kDigit{7, 17};             // pixels: every other number of the windows
constexpr int kGreenDragon = 32;            // tile kind of "發"
constexpr int kYakuRows = 6, kYakuColumns = 2;  // the yaku list's boxes
constexpr int kHandTiles = 13, kMeldTiles = 16;  // the most the hand page has room for
constexpr uint32_t kBarColour = 0xFF9A4D3A;      // ABGR

// A text scaled and aligned into a box; a text that did not render draws nothing.
void Fitted(const fontTexture& text, const IRect& box, int percent, int align, uint32_t colour = kWhite) {
  if (TextSprite* sprite = text.GetDrawable()) FontHelper(sprite, colour).DrawAligned(box, percent, align);
}

// The drawn width of a text at a percent, in pixels.
int FittedWidth(const fontTexture& text, int percent) {
  const TextSprite* sprite = text.GetDrawable();
  return sprite ? sprite->GetLineRect(0).width * percent / 100 : 0;
}

void Number(Drawable& digits, int value, IPoint size, bool sign, const IRect& box, int align, uint32_t colour) {
  numFontUtil(&digits, value, size, true, sign).Draw(box, align, colour, -1);
}

// "發なし緑一色" names the all-green hand without a green dragon anywhere in it.
bool GreenWithoutDragon(const Player& p) {
  for (int i = 0; i < p.hand.GetCount(); ++i)
    if (p.hand.At(i)->Kind() == kGreenDragon) return false;
  for (int m = 0; m < p.melds.GetCount(); ++m)
    for (int i = 0; i < p.melds.GetMeld(m).GetCount(); ++i)
      if (p.melds.GetMeld(m).At(i)->Kind() == kGreenDragon) return false;
  return true;
}

// The dora indicators turned so far, and below them the ura indicators, face up where the win
// counted them: for a winner in riichi, the first, and the kans' ones under that rule.
void DrawIndicators(tg_jyantaku& t, const WinRecord& record) {
  if (!t.haiSprite || !t.wall) return;
  const bool riichi = t.rules.uraDora && t.seat[record.winner & 3] && t.seat[record.winner & 3]->riichi;
  for (int i = 0; i < std::min(t.wall->doraCount, 5); ++i) {
    t.haiSprite->Draw(t.wall->doraIndicators[i], 152 + 19 * i, 38);
    HaiEntry ura = t.wall->uraDoraIndicators[i];
    ura.SetFaceUp(riichi && (i == 0 || t.rules.kanUraDora));
    t.haiSprite->Draw(ura, 152 + 19 * i, 65);
  }
  t.windowTexts.doraText[0].Draw(kWhite);
  t.windowTexts.doraText[1].Draw(kWhite);
}

// Entry u of the list, in the window's order, goes to row u / 2 and column u % 2; only the twelve
// boxes exist, so a longer list shows its first twelve.
void DrawYakuList(tg_jyantaku& t, const WinRecord& record) {
  std::vector<std::pair<int32_t, int32_t>> yaku = record.yaku;
  std::stable_sort(yaku.begin(), yaku.end(), [](const auto& a, const auto& b) { return tg_jyantaku::YakuBefore(a.first, b.first); });
  const WindowTexts& texts = t.windowTexts;
  const bool green = t.seat[record.winner & 3] && GreenWithoutDragon(*t.seat[record.winner & 3]);
  const int shown = std::min<int>(static_cast<int>(yaku.size()), kYakuRows * kYakuColumns);
  for (int u = 0; u < shown; ++u) {
    const auto [index, value] = yaku[u];
    if (index < 0 || index >= kYakuCount) continue;
    const int y = 100 + 18 * (u / 2), column = u % 2;
    const IRect nameBox{column ? 180 : 34, y, 90, 13}, hanBox{column ? 266 : 120, y, 42, 13};
    const fontTexture& name = index == kRyuuiisou && green ? texts.greenWithoutDragon : texts.yakuName[index];
    Fitted(name, nameBox, WindowTexts::kWinPercent, fontTexture::kLeft);
    if (index == kDora) {
      const int x = nameBox.x + FittedWidth(name, WindowTexts::kWinPercent);
      Number(t.digitText, value, kSmallDigit, false, {x, y, 0, kSmallDigit.y}, 0, kWhite);
    }
    if (value == 13) {
      Fitted(texts.yakuman, hanBox, WindowTexts::kWinPercent, fontTexture::kRight);
      continue;
    }
    Fitted(texts.han, hanBox, WindowTexts::kWinPercent, fontTexture::kRight);
    Number(t.digitText, value, kSmallDigit, false, {hanBox.x, y, hanBox.width - kSmallDigit.x, kSmallDigit.y}, 2, kWhite);
  }
}

// The button bar: circle for the next step, triangle for the other page.
void DrawButtonBar(tg_jyantaku& t, RectSprite& box) {
  box.SetColor(kWhite);
  box.DrawHLine(28, 194, 286);
  box.SetColor(kBarColour);
  box.FillRect(28, 217, 284, 22);
  t.itemPicture.SetColor(kWhite);
  t.itemPicture.DrawSprite(195, 221, 14, 14, 137, 101);
  t.itemPicture.DrawSprite(102, 221, 14, 14, 151, 101);
  t.windowTexts.buttonText[0].Draw(kWhite);
  t.windowTexts.buttonText[t.winPage == 1 ? 2 : 1].Draw(kWhite);
}

// A tile as the bottom seat shows it: face up, lying, upright or (called) sideways.
HaiEntry Shown(HaiEntry e, int facing) {
  e.SetFaceUp(true);
  e.SetStanding(false);
  e.SetFacing(facing);
  return e;
}

// The concealed tiles from the left, a gap, the winning tile; a self-drawn one is the hand's last.
void DrawWinningHand(tg_jyantaku& t, const Player& p, const WinRecord& record) {
  if (!t.haiSprite) return;
  const int count = p.hand.GetCount() - (record.selfDrawn ? 1 : 0);
  int x = 44;
  for (int i = 0; i < std::min(count, kHandTiles); ++i) {
    const HaiEntry tile = Shown(*p.hand.At(i), 0);
    t.haiSprite->Draw(tile, x, 165);
    x += HaiSprite::CellSize(tile).x;
  }
  HaiEntry winning;
  winning.code = static_cast<HaiCode>(record.selfDrawn && count >= 0 ? p.hand.CodeAt(count) : t.discardTile);
  t.haiSprite->Draw(Shown(winning, 0), x + 4, 165);
}

// The melds small from the right, tile after tile: a called tile lies sideways, and the tile added
// to a pon lies on it. A concealed kan keeps its face-down ends.
void DrawWinningMelds(tg_jyantaku& t, const Player& p) {
  if (!t.haiSpriteMini) return;
  constexpr int kBase = 190;
  int x = 295, drawn = 0;
  for (int m = 0; m < p.melds.GetCount(); ++m) {
    const tgNakiHai& meld = p.melds.GetMeld(m);
    bool sideways = false;
    for (int i = 0; i < meld.GetCount() && drawn < kMeldTiles; ++i, ++drawn) {
      HaiEntry tile = *meld.At(i);
      const bool lying = ((tile.Facing() - p.melds.GetDirection()) & 1) != 0;
      tile.SetFacing(lying ? 1 : 0);
      tile.SetStanding(false);
      if (!lying) {
        x -= 12;
        t.haiSpriteMini->Draw(tile, x, kBase - 19);
      } else if (!sideways) {
        x -= 15;
        t.haiSpriteMini->Draw(tile, x, kBase - 15);
      } else {
        t.haiSpriteMini->Draw(tile, x, kBase - 27);
      }
      sideways = sideways || lying;
    }
  }
}

// The hand page: the winner's picture, the payers', and the winning hand with its melds.
void DrawHandPage(tg_jyantaku& t, RectSprite& box, const WinRecord& record) {
  box.SetColor(kWhite);
  box.DrawFrame(136, 105, 160, 55, 1);
  box.SetColor(dialog_base::kFrameColour);
  box.DrawHLine(193, 105, 46);
  std::vector<int> payers;
  for (int s = 0; s < 4; ++s)
    if (record.changes[s] < 0) payers.push_back(s);
  const std::vector<int> payerX = payers.size() == 1 ? std::vector<int>{195} : std::vector<int>{145, 195, 245};
  box.SetColor(kWhite);
  box.DrawFrame(44, 113, 42, 42, 1);
  for (size_t k = 0; k < std::min(payers.size(), payerX.size()); ++k) box.DrawFrame(payerX[k], 113, 42, 42, 1);
  Player* winner = t.seat[record.winner & 3];
  if (winner && winner->GetPortrait()) winner->GetPortrait()->Draw(45, 114);
  for (size_t k = 0; k < std::min(payers.size(), payerX.size()); ++k)
    if (TCharactor* portrait = t.seat[payers[k]] ? t.seat[payers[k]]->GetPortrait() : nullptr) portrait->Draw(payerX[k] + 1, 114);
  t.windowTexts.payersText.Draw(kWhite);
  t.windowTexts.winKindText[record.selfDrawn ? 0 : 1].Draw(kWhite);
  if (!winner) return;
  DrawWinningHand(t, *winner, record);
  DrawWinningMelds(t, *winner);
}

// Dealer or not, fu and han, the limit's name and the points.
void DrawWinTotals(tg_jyantaku& t, const WinRecord& record, int y) {
  const WindowTexts& texts = t.windowTexts;
  const int percent = WindowTexts::kWinPercent;
  Fitted(texts.dealerText[record.dealer ? 0 : 1], {64, y, 16, 13}, percent, fontTexture::kLeft);
  Fitted(texts.fuHan, {80, y, 60, 13}, percent, fontTexture::kLeft);
  // The numbers stand over the text's spaces, right-aligned before "符" and "翻": the boxes follow
  // the six characters' drawn width (12 pixels a character gives 24-pixel boxes at 80 and 116).
  const int cell = FittedWidth(texts.fuHan, percent) / 6;
  numFontUtil(&t.digitText, record.fu, kDigit, false, false).Draw({80, y, 2 * cell, 16}, 2, kWhite, -1);
  numFontUtil(&t.digitText, record.han, kDigit, false, false).Draw({80 + 3 * cell, y, 2 * cell, 16}, 2, kWhite, -1);
  if (record.limitLevel >= 1 && record.limitLevel <= WindowTexts::kLimits)
    Fitted(texts.limitName[record.limitLevel - 1], {162, y, 80, 13}, percent, fontTexture::kLeft);
  Fitted(texts.points, {220, y, 88, 13}, percent, fontTexture::kRight);
  Number(t.digitText, record.payment, kDigit, false, {220, y, 88 - 14, 13}, 2, kWhite);
}

// Where a seat's parts of the points-exchange window lie, by its place seen from the viewer:
// 0 bottom, 1 right, 2 top, 3 left.
struct ScorePlace {
  IPoint box, name, tenpai, points, change;
};
constexpr ScorePlace kScorePlaces[4] = {
    {{122, 173}, {120, 217}, {170, 173}, {170, 188}, {170, 203}},
    {{188, 108}, {186, 152}, {236, 108}, {236, 123}, {236, 138}},
    {{122, 43}, {120, 87}, {170, 43}, {170, 58}, {170, 73}},
    {{56, 108}, {55, 152}, {104, 108}, {104, 123}, {104, 138}},
};

void DrawScoreSeat(tg_jyantaku& t, RectSprite& box, const WinRecord& record, int s, bool dealerMark) {
  Player* p = t.seat[s];
  if (!p) return;
  const ScorePlace& at = kScorePlaces[(s - t.players.viewSeat) & 3];
  box.SetColor(kWhite);
  box.DrawFrame(at.box.x, at.box.y, 42, 42, 1);
  if (TCharactor* portrait = p->GetPortrait()) portrait->Draw(at.box.x + 1, at.box.y + 1);
  if (const fontTexture* name = p->GetNameLabel()) Fitted(*name, {at.name.x, at.name.y, 45, 14}, 70, fontTexture::kCentre);
  const int tenpai = record.tenpai[s];
  if (tenpai == 1 || tenpai == 2) {
    Fitted(t.windowTexts.tenpaiText[tenpai - 1], {at.tenpai.x, at.tenpai.y, 51, 14}, 70, fontTexture::kLeft);
  } else if (dealerMark && s == t.dealer) {
    // The sheet's "親" icon, the one the board shows beside the dealer.
    t.itemPicture.SetColor(kWhite);
    t.itemPicture.DrawSprite(at.tenpai.x, at.tenpai.y, 16, 16, 143, 16);
  }
  Number(t.digitText, record.points[s], kDigit, false, {at.points.x, at.points.y, 50, 14}, 2, kWhite);
  const int change = record.changes[s];
  if (change != 0) Number(t.digitText, change, kDigit, true, {at.change.x, at.change.y, 50, 14}, 2, change < 0 ? kLoss : kGain);
}

// One column of the ranking: the seat's name, then points, the never-won penalty, the placing
// bonus and the final score, 58 pixels wide each.
void DrawRankColumn(tg_jyantaku& t, const RankEntry& e, int column) {
  const int x = 74 + 61 * column;
  const Player* p = t.seat[e.seat & 3];
  if (const fontTexture* name = p ? p->GetNameLabel() : nullptr) Fitted(*name, {x, 102, 60, 13}, 50, fontTexture::kCentre);
  Number(t.digitText, e.points, kDigit, false, {x, 122, 58, 13}, 2, kWhite);
  Number(t.digitText, e.penalty, kDigit, true, {x, 143, 58, 13}, 2, kWhite);
  Number(t.digitText, e.bonus, kDigit, true, {x, 164, 58, 13}, 2, kWhite);
  Number(t.digitText, e.finalScore, kDigit, false, {x, 186, 58, 13}, 2, kWhite);
}

}  // namespace

// Once the last record's points have moved the index has passed it, and the windows that wait on
// the other consoles keep showing it; a drawn hand has its one record.
const WinRecord* tg_jyantaku::ShownRecord() const {
  if (winRecords.empty()) return nullptr;
  return &winRecords[std::clamp<size_t>(static_cast<size_t>(std::max(shownRecord, 0)), 0, winRecords.size() - 1)];
}

void tg_jyantaku::DrawWinWindow() {
  const WinRecord* record = ShownRecord();
  if (!record || record->winner < 0) return;
  dialog_base window({26, 31, 288, 210});
  window.DrawFrame();
  window.box.SetColor(kWhite);
  for (const IRect& r : {IRect{27, 32, 75, 30}, IRect{101, 32, 212, 62}, IRect{27, 93, 286, 124}}) window.box.DrawFrame(r, 1);
  Fitted(windowTexts.roundName[record->roundIndex & 15], {28, 38, 72, 18}, 90, fontTexture::kCentre);
  DrawIndicators(*this, *record);
  itemPicture.SetColor(kWhite);
  itemPicture.DrawSprite(35, 68, 27, 6, 205, 50);
  itemPicture.DrawSprite(35, 80, 27, 6, 205, 56);
  DrawCount(record->deposits, 65, 66);
  DrawCount(record->honba, 65, 79);
  // The panel of a win has the button bar and the hand page; the nagashi panel (state 43) only
  // its yaku. A page other than 0 or 1 paints neither.
  const bool bar = roundState == 41;
  if (bar) DrawButtonBar(*this, window.box);
  if (bar && winPage == 1) DrawHandPage(*this, window.box, *record);
  if (!bar || winPage == 0) DrawYakuList(*this, *record);
  DrawWinTotals(*this, *record, bar ? 198 : 220);
}

void tg_jyantaku::DrawScoreWindow(bool dealerMark) {
  const WinRecord* record = ShownRecord();
  if (!record) return;
  dialog_base window({39, 32, 262, 207});
  window.DrawFrame();
  for (int s = 0; s < 4; ++s) DrawScoreSeat(*this, window.box, *record, s, dealerMark);
}

void tg_jyantaku::DrawGameResult() {
  dialog_base window({21, 68, 298, 135});
  window.DrawFrame();
  window.box.SetColor(kWhite);
  for (const IRect& r : {IRect{22, 96, 296, 22}, IRect{22, 138, 296, 22}, IRect{22, 180, 296, 22}, IRect{73, 96, 62, 106},
                         IRect{195, 96, 62, 106}})
    window.box.DrawFrame(r, 1);
  for (fontTexture& text : windowTexts.resultText) text.Draw(kWhite);
  for (int column = 0; column < std::min<int>(4, static_cast<int>(ranking.size())); ++column)
    DrawRankColumn(*this, ranking[column], column);
  // The save's message box is drawn by the save itself, over the finished ranking.
  if (roundState == 61 && bestSave) bestSave->Step();
}
