// The stage select's logic and drawing; see kra_menustage.h.
#include "games/krakel/menu/kra_menustage.h"

#include <cstdio>
#include <string>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dmotion.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "games/krakel/cutscene/cutscene.h"
#include "games/krakel/menu/menu_draw.h"
#include "games/krakel/menu/menu_text.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/menu/menu_screen.h"

namespace {

constexpr int kSheetParts = 2;   // "menu_p01": digits, captions, place numbers, character icons
constexpr int kSheetFrames = 3;  // "menu_p02": the windows' and the character panel's pieces
constexpr int kSheetNames = 5;   // "cha_name": the characters' name plates
constexpr int kGuideKind = 4;    // the title header's screen kind
constexpr float kMotionFrames = 60.0f;  // motion frames a second
// Deck slots' motion frames: where the entrance leaves them, and the turns' start and target
// (-1: the slot does not move) for a left and a right turn.
constexpr int kEntranceFrom[kStageRing] = {0, 0, 61, 121, 0}, kEntranceTo[kStageRing] = {-1, 30, 100, 170, -1};
constexpr int kLeftFrom[kStageRing] = {1, 181, 211, 241, 1}, kLeftTo[kStageRing] = {30, 210, 240, 269, -1};
constexpr int kRightFrom[kStageRing] = {1, 30, 210, 240, 269}, kRightTo[kStageRing] = {-1, 1, 181, 211, 241};
constexpr int kExitFrom[kStageRing] = {1, 30, 100, 170, 1}, kExitTo[kStageRing] = {-1, 1, 61, 121, -1};
constexpr int kTitleShown = 14, kArrowIn = 24, kArrowIdleFirst = 25, kArrowIdleLast = 54, kArrowPush = 55,
              kArrowGone = 79;
constexpr int kGroupStages[2] = {5, 9};              // plates without the boss
constexpr int kBossStage = 14, kBeforeBoss = 13;
constexpr float kSlideIn[4] = {0, 0, 0, 0}, kSlideOut[4] = {216, 248, 280, 248};  // pixels
constexpr float kWhite[4] = {1, 1, 1, 1}, kBackground[4] = {0.2f, 0.0f, 0.3f, 1.0f};
constexpr int kLockedCaption = 16;
const char* const kCaptions[17] = {
    "マップギミックのないシンプルなステージです。", "ワープホールがあるステージです。",
    "ベルトコンベアがあるステージです。", "氷の床と氷の家があるステージです。",
    "ボムキックしたボムを曲げる矢印があるステージです。", "足のスピードが変化するギミックがあるステージです。",
    "行く手を阻むブロックタイヤがあるステージです。", "暗闇を照らすネオンライトがあるステージです。",
    "ドカンがあるステージです。", "扇風機が並んだステージです。",
    "浮いたり沈んだりするハードブロックがあるステージです。", "スイッチで動きの変わるベルトコンベアがあるステージです。",
    "他のキャラクターのスーパーボムにチェンジするステージです。", "ケムリで視界を奪われるステージです。",
    "ボスと決着をつけるステージです。", "対戦ステージをランダムにします。", "？？？？"};

void Piece(vlib::graphics::v2dBase* layer, const std::int32_t* owner, int texture, SheetPiece from, float x, float y,
           float w, float h) {
  MenuPicture(layer, owner, texture, from, x, y, w, h, kWhite);
}
void Piece(vlib::graphics::v2dBase* layer, const std::int32_t* owner, SheetPiece from, float x, float y, float w,
           float h) {
  Piece(layer, owner, kSheetParts, from, x, y, w, h);
}

SheetPiece IconPiece(int icon) { return {1 + icon % 6 * 34, 187 + icon / 6 * 34, 32, 32}; }

}  // namespace

int StageIconOf(int chara) {
  if (chara >= 0 && chara < 5) return chara;
  if (chara >= 5 && chara < 10) return chara + 1;
  return 5;
}

int StageShownScore(std::int32_t score) { return score < 0 ? 0 : score > 999999 ? 999999 : int(score); }

void StageShownTime(std::int32_t time, int& minutes, int& seconds) {
  const int t = time < 0 ? 0 : int(time / 60);
  minutes = t / 60, seconds = t % 60;
  if (minutes > 99) minutes = 99, seconds = 59;
}

void kra_menuStage::Init(vlib::graphics::v3dWorld* world, int chara, void (*frame)(void*), void* frameContext) {
  world_ = world;
  m_Chara = chara;
  m_CharaGroup = chara >= 5 ? 1 : 0;
  m_StageOffset = m_CharaGroup == 1 ? 5 : 0;
  const bool allCleared = OpenPlates();
  m_Select = allCleared ? 0 : m_OpenNum - 1;
  for (int k = 0; k < kStageRing; ++k) m_Ring[k] = ((m_Select - 1 + k) % m_PlateNum + m_PlateNum) % m_PlateNum;
  layer_ = MenuScreenLayer(world);
  if (world != nullptr && frame != nullptr) BuildModels(frame, frameContext);
  // Every plate stands at frame 0, then the first four slots where the entrance starts them.
  for (int k = 0; k < 4; ++k) m_PlateFrame[m_Ring[k]] = kEntranceFrom[k];
  for (int plate = 0; plate < m_PlateNum; ++plate) PosePlate(plate), PoseTitle(plate);
  for (int arrow = 0; arrow < 2; ++arrow) PoseCursor(arrow);
  for (int k = 0; k < kStageRing; ++k) m_SlotTarget[k] = kEntranceTo[k];
  MenuCaptionStart("");
  Caption(m_Select);
  LoadRows();
}

// Lights, then the plates (the locked ones sharing the first locked plate's data), the clear marks
// of the cleared plates (sharing the first's), the titles, the two arrows and the backdrop.
void kra_menuStage::BuildModels(void (*frame)(void*), void* frameContext) {
  if (layer_ != nullptr) kra_menuBrack(layer_);
  static const float kPlates[4] = {0.8f, 0.8f, 0.8f, 1.0f}, kArrows[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  static const float kArrowDirection[4] = {0.0f, -0.5f, -1.0f, 1.0f}, kArrowColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  for (int set = 0; set < 2; ++set) {
    lights_[set] = new vlib::graphics::v3dLight(0);
    lights_[set]->Init();
    lights_[set]->SetPreset(set == 0 ? kPlates : kArrows);
  }
  lights_[1]->AddDirectionalLight(kArrowDirection, kArrowColour);
  char file[40], motion[40];
  auto load = [&](const char* stem) {
    std::snprintf(file, sizeof file, "%s.qms.psp.qmr", stem);
    std::snprintf(motion, sizeof motion, "%s.qms.qmm", stem);
    return MenuModel(kCutsceneModelDir, file, motion, frame, frameContext);
  };
  auto place = [&](vlib::graphics::v3dModel* model, vlib::graphics::v3dLight* light) {
    world_->AddFrame(model);
    model->SetLight(light);
  };
  int firstLocked = -1, firstMark = -1;
  char stem[24];
  for (int plate = 0; plate < m_PlateNum; ++plate) {
    const bool open = plate < m_OpenNum;
    std::snprintf(stem, sizeof stem, "m10_panel%02d", open ? m_StageOffset + plate + 1 : 0);
    plates_[plate] = open || firstLocked < 0 ? load(stem) : plates_[firstLocked]->Clone();
    if (!open && firstLocked < 0) firstLocked = plate;
    place(plates_[plate], lights_[0]);
  }
  for (int plate = 0; plate < m_PlateNum; ++plate) {
    marks_[plate] = firstMark < 0 ? load("m10_clear") : marks_[firstMark]->Clone();
    if (firstMark < 0) firstMark = plate;
    markShown_[plate] = m_Cleared[plate];
    if (markShown_[plate]) place(marks_[plate], lights_[0]);
  }
  for (int plate = 0; plate < m_PlateNum; ++plate) {
    std::snprintf(stem, sizeof stem, "m10_title%02d", m_StageOffset + plate + 1);
    titles_[plate] = load(stem);
    place(titles_[plate], lights_[0]);
    titles_[plate]->SetPriority(plates_[0]->priority_ + 1);
  }
  cursors_[0] = load("m10_cur00L");
  cursors_[1] = load("m10_cur00R");
  for (vlib::graphics::v3dModel* cursor : cursors_) place(cursor, lights_[1]);
  MenuBackdrop backdrop = MenuBackdropCreate(world_, frame, frameContext);
  back_ = backdrop.model, lights_[2] = backdrop.light;
}

void kra_menuStage::Term() {
  if (layer_ != nullptr) kra_menuBrack(layer_);
  auto drop = [this](vlib::graphics::v3dModel*& model, bool inWorld) {
    if (model == nullptr) return;
    if (inWorld) world_->RemoveFrame(model);
    vlibObjectRelease(model);
    model = nullptr;
  };
  // Clones first: the first locked plate and the first mark hold the data the others share.
  for (int plate = kStagePlatesMax - 1; plate >= 0; --plate) {
    drop(plates_[plate], true);
    drop(marks_[plate], markShown_[plate]);
    drop(titles_[plate], true);
  }
  for (vlib::graphics::v3dModel*& cursor : cursors_) drop(cursor, true);
  MenuSceneRelease(world_, back_, lights_, layer_);
}

void kra_menuStage::PosePlate(int plate) {
  const float at = float(m_PlateFrame[plate]) / kMotionFrames;
  for (vlib::graphics::v3dModel* model : {plates_[plate], marks_[plate]})
    if (vlib::graphics::v3dMotionControl* control = model != nullptr ? model->Control() : nullptr)
      control->PlaySection(0, 0, at, at, 1.0f);
}

void kra_menuStage::PoseTitle(int plate) {
  const float at = float(m_TitleFrame[plate]) / kMotionFrames;
  if (vlib::graphics::v3dMotionControl* control = titles_[plate] != nullptr ? titles_[plate]->Control() : nullptr)
    control->PlaySection(0, 0, at, at, 1.0f);
}

void kra_menuStage::PoseCursor(int arrow) {
  const float at = float(m_CursorFrame[arrow]) / kMotionFrames;
  if (vlib::graphics::v3dMotionControl* control = cursors_[arrow] != nullptr ? cursors_[arrow]->Control() : nullptr)
    control->PlaySection(0, 0, at, at, 1.0f);
}

// A position moves by the elapsed count toward `to`; true once it is there.
bool kra_menuStage::PlayTo(int& frame, int to, int elapsed) {
  if (frame < to) frame = frame + elapsed < to ? frame + elapsed : to;
  else if (frame > to) frame = frame - elapsed > to ? frame - elapsed : to;
  return frame == to;
}

// Every deck slot with a target plays its plate (and mark) toward it; true when all have arrived.
bool kra_menuStage::PlaySlots(int elapsed) {
  bool done = true;
  for (int k = 0; k < kStageRing; ++k) {
    if (m_SlotTarget[k] < 0) continue;
    const int plate = m_Ring[k];
    done &= PlayTo(m_PlateFrame[plate], m_SlotTarget[k], elapsed);
    PosePlate(plate);
  }
  return done;
}

// Plates open up to the first uncleared stage of this character; the boss plate joins the second
// group once every hero of it has cleared the stage before the boss. True when the whole list is
// cleared (the selection then starts from the first plate).
bool kra_menuStage::OpenPlates() {
  const int regular = kGroupStages[m_CharaGroup];
  m_PlateNum = regular;
  int cleared = 0;
  while (cleared < regular && GameDataIsStageClear(m_StageOffset + cleared, m_Chara)) m_Cleared[cleared++] = true;
  m_OpenNum = cleared < regular ? cleared + 1 : regular;
  if (cleared < regular) return false;
  if (m_CharaGroup == 0) return true;
  bool boss = true;
  for (int chara = 5; chara < 10 && boss; ++chara) boss = GameDataIsStageClear(kBeforeBoss, chara) != 0;
  if (!boss) return false;
  m_PlateNum = m_OpenNum = regular + 1;
  m_Cleared[regular] = GameDataIsStageClear(kBossStage, m_Chara) != 0;
  return m_Cleared[regular];
}

void kra_menuStage::LoadRows() {
  const GameDataRow* row = GameDataGetRankEntry(0, m_StageOffset + m_Select);
  for (int k = 0; k < kStageRows; ++k) {
    const GameDataEntry e = row ? row->entry[k] : GameDataEntry{0, 0xff, {}, 0, 0xff, 0, {}};
    m_Score[k] = e.score, m_Time[k] = e.time;
    m_ScoreChara[k] = std::int8_t(e.scoreCharacter), m_TimeChara[k] = std::int8_t(e.timeCharacter);
  }
}

void kra_menuStage::Caption(int plate) {
  MenuCaptionSet(kCaptions[plate < m_OpenNum ? m_StageOffset + plate : kLockedCaption]);
}

// A turn poses the deck's slots where it starts, shows the caption of the plate coming to the
// front at once; the ring turns when every slot's plate has arrived.
void kra_menuStage::StartTurn(int dir) {
  m_ScrollDir = dir > 0 ? 1 : 0;
  m_Scrolling = 1;
  const int* from = m_ScrollDir ? kRightFrom : kLeftFrom;
  const int* to = m_ScrollDir ? kRightTo : kLeftTo;
  for (int k = 0; k < kStageRing; ++k) {
    m_PlateFrame[m_Ring[k]] = from[k], m_SlotTarget[k] = to[k];
    PosePlate(m_Ring[k]);
  }
  m_Sound = 3;
  Caption(m_Ring[dir > 0 ? 2 : 0]);
}

// Slide-in, the front three plates to their places, then the selected title and the arrows.
bool kra_menuStage::Entrance(int elapsed) {
  const bool slid = SlideAll(kSlideIn, elapsed);
  bool plates = true;
  bool arrived = false;
  for (int k = 1; k <= 3; ++k) {
    const bool here = PlayTo(m_PlateFrame[m_Ring[k]], kEntranceTo[k], elapsed);
    PosePlate(m_Ring[k]);
    plates &= here, arrived |= here;
  }
  if (!arrived) return false;
  const bool title = PlayTo(m_TitleFrame[m_Select], kTitleShown, elapsed);
  PoseTitle(m_Select);
  bool arrows = true;
  for (int arrow = 0; arrow < 2; ++arrow) arrows &= PlayTo(m_CursorFrame[arrow], kArrowIn, elapsed), PoseCursor(arrow);
  return slid && plates && title && arrows;
}

// Every arrow counts on by one an update through its idle loop.
void kra_menuStage::IdleArrows() {
  for (int arrow = 0; arrow < 2; ++arrow) {
    if (++m_CursorFrame[arrow] > kArrowIdleLast) m_CursorFrame[arrow] = kArrowIdleFirst;
    PoseCursor(arrow);
  }
}

void kra_menuStage::ExitSetUp() {
  for (int k = 0; k < kStageRing; ++k) {
    m_PlateFrame[m_Ring[k]] = kExitFrom[k], m_SlotTarget[k] = kExitTo[k];
    PosePlate(m_Ring[k]);
  }
  PoseTitle(m_Select);
  for (int arrow = 0; arrow < 2; ++arrow) PoseCursor(arrow);
}

// The overlay out, the front three plates back (the third first, each of the others once the one
// behind has moved ten frames), the title and the arrows down to 0.
bool kra_menuStage::Exit(int elapsed) {
  const bool slid = SlideOut(elapsed);
  bool plates = PlayTo(m_PlateFrame[m_Ring[3]], kExitTo[3], elapsed);
  if (m_PlateFrame[m_Ring[3]] <= kExitFrom[3] - 10) plates &= PlayTo(m_PlateFrame[m_Ring[2]], kExitTo[2], elapsed);
  else plates = false;
  if (m_PlateFrame[m_Ring[2]] <= kExitFrom[2] - 10) plates &= PlayTo(m_PlateFrame[m_Ring[1]], kExitTo[1], elapsed);
  else plates = false;
  for (int k = 1; k <= 3; ++k) PosePlate(m_Ring[k]);
  bool rest = PlayTo(m_TitleFrame[m_Select], 0, elapsed);
  PoseTitle(m_Select);
  for (int arrow = 0; arrow < 2; ++arrow) rest &= PlayTo(m_CursorFrame[arrow], 0, elapsed), PoseCursor(arrow);
  return slid && plates && rest;
}

void kra_menuStage::EndTurn() {
  if (m_ScrollDir == 0) {
    for (int k = kStageRing - 1; k > 0; --k) m_Ring[k] = m_Ring[k - 1];
    m_Ring[0] = m_Ring[1] == 0 ? m_PlateNum - 1 : m_Ring[1] - 1;
  } else {
    for (int k = 0; k < kStageRing - 1; ++k) m_Ring[k] = m_Ring[k + 1];
    m_Ring[kStageRing - 1] = m_Ring[kStageRing - 2] == m_PlateNum - 1 ? 0 : m_Ring[kStageRing - 2] + 1;
  }
  const int before = m_Select;
  m_Select = m_Ring[1];
  m_TitleFrame[before] = 0, m_TitleFrame[m_Select] = kTitleShown;
  PoseTitle(before), PoseTitle(m_Select);
  m_Scrolling = 0;
  for (int& target : m_SlotTarget) target = -1;
  LoadRows();
}

bool kra_menuStage::SlideAll(const float to[4], int elapsed) {
  bool done = true;
  for (int i = 0; i < 4; ++i) done &= MenuSlide(m_Slide[i], m_SlideSpeed[i], to[i], elapsed);
  return done;
}

// The overlay out in turn: the guide items first, the score window once they are 32 pixels out,
// the time window once the score window is 64 out; the character panel with the score window.
bool kra_menuStage::SlideOut(int elapsed) {
  constexpr float kAfter[4] = {0, 32, 64, 32};  // pixels the element before must have moved out
  constexpr int kBefore[4] = {-1, 0, 1, 0};
  bool done = true;
  for (int i = 0; i < 4; ++i) {
    if (kBefore[i] >= 0 && m_Slide[kBefore[i]] < kAfter[i]) {
      done = false;
      continue;
    }
    done &= MenuSlide(m_Slide[i], m_SlideSpeed[i], kSlideOut[i], elapsed);
  }
  return done;
}

void kra_menuStage::Update(std::uint32_t held, std::uint32_t pressed, int elapsed) {
  MenuAnimStep(m_GuideAcc, m_GuideFrame, elapsed);
  const int step = repeat_.Step(held, kMenuPadLeft, kMenuPadRight);
  if (m_Phase == 0) {
    if (Entrance(elapsed)) m_Phase = 1;
  } else if (m_Phase == 1) {
    IdleArrows();
    Select(pressed, step, elapsed);
  } else if (m_Phase == 2) {
    bool pushed = true;
    for (int arrow = 0; arrow < 2; ++arrow) pushed &= PlayTo(m_CursorFrame[arrow], kArrowGone, elapsed), PoseCursor(arrow);
    if (pushed) {
      for (int arrow = 0; arrow < 2; ++arrow) m_CursorFrame[arrow] = kArrowIn;
      ExitSetUp();
      m_Phase = 3;
    }
  } else if (!m_ExitWait) {
    m_ExitWait = 1;
  } else if (!m_Done && Exit(elapsed)) {
    m_Done = 1;
    if (layer_ != nullptr) layer_->ClearSprites();
    MenuTextReset();
  }
}

// The box decides or closes; otherwise a turn plays, or starts, and a push takes the plate that was
// in front when the frame began.
void kra_menuStage::Select(std::uint32_t pressed, int step, int elapsed) {
  if (m_BoxOpen) {
    if (pressed & kMenuPadCircle) {
      m_Decided = 1, m_BoxOpen = 0, m_Sound = 1, m_Phase = 2;
      for (int arrow = 0; arrow < 2; ++arrow) m_CursorFrame[arrow] = kArrowPush, PoseCursor(arrow);
    } else if (pressed & kMenuPadCross) {
      m_BoxOpen = 0, m_Sound = 2;
    }
    return;
  }
  if (m_Scrolling) {
    if (PlaySlots(elapsed)) EndTurn();
    return;
  }
  if (step != 0) StartTurn(step);
  if (pressed & kMenuPadCircle) {
    if (m_Select < m_OpenNum) m_BoxOpen = 1, m_Sound = 1;
    else m_Sound = 5;
  } else if (pressed & kMenuPadCross) {
    m_Phase = 3, m_Sound = 2;
    ExitSetUp();
  }
}

// A window of nine pieces from "menu_p02", 200 by 88 pixels from (264 + x, top): corners of 31
// mirrored into place, the edges and sides stretched between them.
void kra_menuStage::DrawWindow(float x, float top) const {
  const float left = 264.0f + x, right = left + 200.0f, bottom = top + 88.0f;
  Piece(layer_, owner_, kSheetFrames, {105, 87, 24, 24}, left + 31.0f, top + 31.0f, 138, 26);
  for (int corner = 0; corner < 4; ++corner) {
    const bool r = corner & 1, b = corner & 2;
    Piece(layer_, owner_, kSheetFrames, {103, 85, 31, 31}, r ? right : left, b ? bottom : top, r ? -31.0f : 31.0f,
          b ? -31.0f : 31.0f);
  }
  Piece(layer_, owner_, kSheetFrames, {137, 85, 31, 31}, left + 31.0f, top, 138, 31);
  Piece(layer_, owner_, kSheetFrames, {137, 85, 31, 31}, left + 31.0f, bottom, 138, -31);
  Piece(layer_, owner_, kSheetFrames, {171, 87, 31, 24}, left, top + 31.0f, 31, 26);
  Piece(layer_, owner_, kSheetFrames, {171, 87, 31, 24}, right, top + 31.0f, -31, 26);
}

// Three rows of a window: place numbers, the holders' icons and the values as digits.
void kra_menuStage::DrawRows(float x, int top, const std::int32_t* values, const int* charas, bool times) const {
  for (int k = 0; k < kStageRows; ++k) {
    const float y = float(top) + 24.0f * float(k);
    Piece(layer_, owner_, {22 * (k + 1), 0, 20, 20}, 278.0f + x, y + 2.0f, 20, 20);
    Piece(layer_, owner_, IconPiece(StageIconOf(charas[k])), 312.0f + x, y, 24, 24);
    if (!times) {
      const std::string digits = std::to_string(1000000 + StageShownScore(values[k])).substr(1);
      for (int i = 0; i < 6; ++i) Piece(layer_, owner_, {18 * (digits[i] - '0'), 44, 18, 18}, 352.0f + 16.0f * float(i) + x, y + 4.0f, 18, 18);
      continue;
    }
    int minutes = 0, seconds = 0;
    StageShownTime(values[k], minutes, seconds);
    const int shown[4] = {minutes / 10, minutes % 10, seconds / 10, seconds % 10};
    const float at[4] = {376, 392, 416, 432};
    for (int i = 0; i < 4; ++i) Piece(layer_, owner_, {18 * shown[i], 45, 16, 16}, at[i] + x, y + 4.0f, 16, 16);
    Piece(layer_, owner_, {180, 45, 8, 16}, 408.0f + x, y + 4.0f, 8, 16);
  }
}

// The chosen character's panel along the bottom left: its two ends and stretched middle, its name
// plate and its face.
void kra_menuStage::DrawPanel() const {
  constexpr int kNameX[10] = {0, 0, 0, 0, 328, 144, 144, 144, 144, 328}, kNameY[10] = {0, 32, 64, 96, 64, 0, 32, 64, 96, 96};
  const float x = -m_Slide[3];
  Piece(layer_, owner_, kSheetFrames, {44, 119, 39, 40}, 39.0f + x, 192.0f, -39, 40);
  Piece(layer_, owner_, kSheetFrames, {44, 119, 39, 40}, 193.0f + x, 192.0f, 39, 40);
  Piece(layer_, owner_, kSheetFrames, {2, 119, 38, 40}, 39.0f + x, 192.0f, 154, 40);
  if (m_Chara >= 0 && m_Chara < 10) {
    const int w = m_CharaGroup == 0 ? 144 : 184;
    Piece(layer_, owner_, kSheetNames, {kNameX[m_Chara], kNameY[m_Chara], w, 32}, (m_CharaGroup == 0 ? 64.0f : 44.0f) + x,
          196.0f, float(w), 32);
  }
  Piece(layer_, owner_, IconPiece(StageIconOf(m_Chara % 5 + 5 * m_CharaGroup)), 8.0f + x, 196.0f, 32, 32);
}

void kra_menuStage::Render() {
  if (layer_ == nullptr) return;
  layer_->ClearSprites();
  // The layer lies over the world: with the deck it draws no plate of its own.
  if (back_ == nullptr) layer_->FillRect(kBackground, -8, 0.0f, 0.0f, 480.0f, 272.0f);
  const float sa = m_Slide[1], sb = m_Slide[2];
  DrawWindow(sa, 48.0f);
  DrawWindow(sb, 144.0f);
  Piece(layer_, owner_, {0, 82, 64, 16}, 265.0f + sa, 40.0f, 64, 16);
  Piece(layer_, owner_, {117, 82, 64, 16}, 360.0f + sa, 40.0f, 64, 16);
  Piece(layer_, owner_, {66, 82, 48, 16}, 266.0f + sb, 136.0f, 48, 16);
  Piece(layer_, owner_, {117, 82, 64, 16}, 360.0f + sb, 136.0f, 64, 16);
  MenuDrawGuideItems(layer_, owner_, kGuideKind, m_GuideFrame, m_Slide[0]);
  DrawRows(sa, 60, m_Score, m_ScoreChara, false);
  DrawRows(sb, 156, m_Time, m_TimeChara, true);
  MenuDrawGuideBar(layer_, owner_);
  DrawPanel();
  if (m_BoxOpen) MenuDrawChoiceBox(layer_, owner_);
  if (!m_Done) MenuCaptionDraw(1.0f);
}
