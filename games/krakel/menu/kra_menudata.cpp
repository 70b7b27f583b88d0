// The records screen's readers, logic and flat pieces; see kra_menudata.h.
#include "games/krakel/menu/kra_menudata.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/graphics/v2dbase.h"
#include "games/krakel/menu/glyph_text.h"
#include "games/krakel/menu/menu_draw.h"
#include "games/krakel/menu/menu_text.h"
#include "games/krakel/battle/gamedata.h"
#include "platform/kernel/log.h"

namespace {

constexpr int kGuideKind = 1;  // the title header of the records screen

constexpr int kKinds = kGameDataPartKinds, kRows = 4;
constexpr int kNameChars = 8;  // double-byte characters of the name shown
constexpr int kRecordsNameFont = 14;  // menu texture number ("kra_font2")
const char* const kPageCaption[2] = {
    "いままでの戦績です。Ｌボタンでカスタマイズアクセサリー獲得状況画面に移ります。",
    "カスタマイズアクセサリー獲得状況です。Ｌボタンでいままでの戦績画面に移ります。"};
const char kUnknownName[] = "？？？？？？？？";

// Digits with leading zeros, `cell` pixels apart.
void Digits(int value, int width, float x, float y, float cell) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  MenuTextPutDefault(text, x, y, 2.0f * cell, cell, 0.0f);
}

// A name up to its first zero, at most 8 double-byte characters, glyph by glyph from the name
// font's copy that also holds the special parts' circled digits.
void Name(vlib::graphics::v2dBase* layer, const std::int32_t* owner, const char* sjis, float x, float y, float cell,
          float step) {
  char shown[2 * kNameChars + 1] = {};
  std::strncpy(shown, sjis, 2 * kNameChars);
  RoomGlyphText(layer, owner, shown, x, y, kNameChars, 1.0f, kRecordsNameFont, cell, step);
}

int Worn(int kind) {
  int worn = 0;
  for (int hero = 0; hero < kGameDataHeroes; ++hero)
    for (int slot = 0; slot < kGameDataSlots; ++slot) {
      const int id = GameDataGetCustomSlot(hero, slot);
      worn += id != 0 && GameDataGetPartsKind(id) == kind ? 1 : 0;
    }
  return worn;
}

}  // namespace

int RecordsClears(int group) {
  int clears = 0;
  const int firstArea = group == 0 ? 0 : 5, firstStage = group == 0 ? 0 : 5, lastStage = group == 0 ? 4 : 14;
  for (int area = firstArea; area < firstArea + 5; ++area)
    for (int stage = firstStage; stage <= lastStage; ++stage) clears += GameDataIsStageClear(stage, area) ? 1 : 0;
  return clears;
}

int RecordsCount(std::int32_t count) { return std::clamp(count, 0, kRecordsCountMax); }

// Summed in 64 bits: two large counts must not wrap below the cap.
int RecordsBattles() {
  const std::int64_t sum = std::int64_t(RecordsCount(GameDataGetVsResult(0))) + RecordsCount(GameDataGetVsResult(1));
  return int(std::min<std::int64_t>(sum, kRecordsCountMax));
}

int RecordsKindCount(int kind) { return std::clamp(GameDataGetPartsStock(kind) + Worn(kind), 0, kRecordsKindMax); }

int RecordsKindPart(int kind) { return kind <= 5 ? 5 * kind + 5 : kind + 25; }

void kra_menuData::Init(vlib::graphics::v3dWorld* world, void (*frame)(void*), void* frameContext) {
  world_ = world;
  layer_ = MenuScreenLayer(world);
  backdrop_ = MenuBackdropCreate(world, frame, frameContext);
  GameDataClearAnte();
  MenuCaptionStart(kPageCaption[0]);
  m_ClearsLow = RecordsClears(0);
  m_ClearsHigh = RecordsClears(1);
  platform::logf("krakel: records clears %d/25 %d/50 wins %d losses %d", m_ClearsLow, m_ClearsHigh,
                 GameDataGetVsResult(0), GameDataGetVsResult(1));
}

void kra_menuData::Term() {
  MenuScreenLayerRelease(world_, layer_);
  MenuBackdropRelease(world_, backdrop_);
}

void kra_menuData::Update(std::uint32_t held, std::uint32_t pressed, int elapsed) {
  MenuAnimStep(m_AnimAcc, m_AnimFrame, elapsed);
  const int step = repeat_.Step(held);
  // Circle and cross come first: L pressed with either does not turn the page.
  const bool decide = (pressed & kMenuPadCircle) != 0;
  const bool cancel = !decide && (pressed & kMenuPadCross);
  if (!(pressed & (kMenuPadCircle | kMenuPadCross)) && (pressed & kMenuPadL)) {
    m_Page ^= 1;
    MenuCaptionStart(kPageCaption[m_Page]);
    ++m_SoundCount, m_Sound = 1;
  }
  if (m_Phase == 0) {
    if (MenuSlide(m_SlidePos, m_SlideSpeed, 0.0f, elapsed)) m_Phase = 1;
  } else if (m_Phase == 1) {
    if (m_LeaveRequest) {
      m_Phase = 2;
    } else if (cancel) {
      ++m_SoundCount, m_Sound = 2;
      m_LeaveRequest = 1;
    } else if (decide && m_Page == 1) {
      // The collection leads on to the customization, where the accessories are worn.
      ++m_SoundCount, m_Sound = 1;
      m_Decide = 1, m_Select = kRecordsToCustom;
      m_LeaveRequest = 1;
    } else if (m_Page == 1 && step != 0) {
      ++m_SoundCount, m_Sound = 3;
      m_Scroll = std::clamp(m_Scroll + step, 0, kRecordsScrollMax);
    }
  } else if (!m_LeaveArmed) {
    m_LeaveArmed = 1;
  } else if (MenuSlide(m_SlidePos, m_SlideSpeed, kMenuGuideOut, elapsed)) {
    m_Done = 1;
    if (layer_ != nullptr) layer_->ClearSprites();
    MenuTextReset();
  }
}

void kra_menuData::Render() {
  if (layer_ == nullptr) return;
  layer_->ClearSprites();
  MenuScreenBack(layer_, m_SlidePos, owner_, kGuideKind, m_AnimFrame);
  Piece(kPieceTitlePlate, 0.0f, 12.0f);
  Name(layer_, owner_, GameDataGetPlayerName(), 36.0f, 26.0f, 16.0f, 20.0f);
  if (m_Page == 0) RenderRecord();
  else RenderCollection();
  if (!m_Done) MenuCaptionDrawVisible();
}

namespace {

// Words of the page in 12-pixel cells.
void Label(const char* utf8, float x, float y) {
  static const float kGold[4] = {1.0f, 0.86f, 0.45f, 1.0f};
  MenuTextPutColor(kGold, MenuSjis(utf8), x, y, 12.0f, 12.0f, 0.0f);
}

}  // namespace

void kra_menuData::RenderRecord() {
  Piece(kPieceClearsPanel, 110.0f, 110.0f);
  Piece(kPieceBattlesPanel, 262.0f, 122.0f);
  // Each number with its label: the panels' headings above them, the groups of areas left of
  // the stage counts, and the units after the versus counts.
  Label("クリアしたステージ", 110.0f, 94.0f);
  Label("対戦成績", 262.0f, 106.0f);
  const int clears[2] = {m_ClearsLow, m_ClearsHigh}, most[2] = {25, 50};
  const char* const groups[2] = {"前半エリア", "後半エリア"};
  for (int group = 0; group < 2; ++group) {
    const float y = group == 0 ? 122.0f : 180.0f;
    Label(groups[group], 44.0f, y + 4.0f);
    Digits(clears[group], 2, 124.0f, y, 20.0f);
    MenuTextPutDefault("/", 164.0f, y, 40.0f, 20.0f, 0.0f);
    Digits(most[group], 2, 184.0f, y, 20.0f);
  }
  Digits(RecordsBattles(), 6, 295.0f, 134.0f, 20.0f);
  Label("戦", 420.0f, 138.0f);
  Digits(RecordsCount(GameDataGetVsResult(0)), 6, 272.0f, 176.0f, 16.0f);
  Label("勝", 372.0f, 178.0f);
  Digits(RecordsCount(GameDataGetVsResult(1)), 6, 272.0f, 200.0f, 16.0f);
  Label("敗", 372.0f, 202.0f);
}

void kra_menuData::RenderCollection() {
  if (m_Scroll > 0) Piece(kPieceScrollUp, 170.0f, 220.0f);
  if (m_Scroll < kRecordsScrollMax) Piece(kPieceScrollDown, 170.0f, 233.0f);
  // What each column of the rows shows.
  Label("アクセサリー", 82.0f, 78.0f);
  Label("所持数", 249.0f, 78.0f);
  Label("キャラ", 333.0f, 78.0f);
  Label("ランク", 402.0f, 78.0f);
  for (int row = 0; row < kRows && m_Scroll + row < kKinds; ++row) RenderKind(row, m_Scroll + row);
  Label("○ボタン　カスタマイズへ", 250.0f, 230.0f);
}

void kra_menuData::RenderKind(int row, int kind) {
  const float top = 94.0f + 34.0f * float(row);
  Piece(kPieceRowFrame, 16.0f, top);
  Digits(kind + 1, 2, 23.0f, top + 8.0f, 16.0f);
  const int part = RecordsKindPart(kind);
  const bool obtained = GameDataGetPartsNew(kind) != 0;
  Name(layer_, owner_, obtained ? CusPartsGetName(part) : MenuSjis(kUnknownName), 82.0f, top + 6.0f, 18.0f, 18.0f);
  char count[8];
  std::snprintf(count, sizeof count, "%d/%d", RecordsKindCount(kind), kRecordsKindMax);
  MenuTextPutDefault(count, 249.0f, top + 6.0f, 40.0f, 20.0f, 0.0f);
  const int owner = std::clamp(CusPartsGetOwner(part), 0, 5);
  if (!obtained) Piece(kPieceNotObtained, 343.0f, top);
  else if (owner == 0) Piece(kPieceAnyHero, 335.0f, top + 8.0f);
  else Piece(HeroPiece(owner), 343.0f, top);
  const int rank = std::clamp(CusPartsGetRank(part), 0, 3);
  const float shift = rank == 1 ? 20.0f : rank == 2 ? 10.0f : 0.0f;
  for (int m = 0; m < rank; ++m) Piece(kPieceRank, 397.0f + shift + 20.0f * float(m), top + 7.0f);
}

// A piece of the records' sheet in its own size.
void kra_menuData::Piece(const SheetPiece& piece, float x, float y) {
  static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  MenuPicture(layer_, owner_, kSheetRecords, piece, x, y, float(piece.w), float(piece.h), kWhite);
}
