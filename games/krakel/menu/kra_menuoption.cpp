// The options screen's logic and its flat pieces; see kra_menuoption.h.
#include "games/krakel/menu/kra_menuoption.h"

#include <algorithm>

#include "engine/graphics/v2dbase.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/menu_draw.h"
#include "games/krakel/menu/menu_text.h"
#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/save/kra_mc.h"
#include "platform/kernel/log.h"

namespace {

constexpr int kGuideKind = 0;  // the title header of the options screen

constexpr int kItems = 5, kSubEntries = 3;
constexpr int kItemData = 3;
constexpr int kFadeFrames = 9;
constexpr float kDimmed = 0.3f, kBrightStep = 0.1f;
constexpr float kMainOpen = 0.0f, kMainClosed = 40.0f, kSubOpen = 0.0f, kSubClosed = 124.0f;  // pixels

const char* const kItemCaption[kItems] = {
    "データを確認できます。", "名前を設定します。", "キャラクターをカスタマイズします。",
    "ゲームデータのセーブ・ロード・削除ができます。", "ＯＰＴＩＯＮからぬけます。"};
const char* const kSubCaption[kSubEntries] = {
    "現在の状況をセーブします。", "セーブデータをロードします。",
    "セーブデータを削除します。データをセーブするには480KB以上の空き容量が必要です。"};

int (*const kOperation[kSubEntries])(vlib::graphics::v3dWorld*) = {KraStartSave, KraStartLoad, KraStartDelete};
const char* const kOperationName[kSubEntries] = {"save", "load", "delete"};

int Wrap(int value, int count) { return (value % count + count) % count; }

// Where the labels lie, as x, y, width, height with the list's (or sub-menu's) offset at 0: the
// five items, then the sub-menu's three entries.
constexpr float kLabelRect[8][4] = {{172, 67, 57, 18},  {134, 100, 145, 18}, {72, 133, 252, 18}, {108, 166, 184, 21},
                                    {175, 200, 50, 18}, {382, 133, 57, 18},  {382, 166, 57, 18}, {371, 199, 80, 18}};

}  // namespace

void kra_menuOption::Init(vlib::graphics::v3dWorld* world, void (*frame)(void*), void* frameContext) {
  world_ = world;
  frame_ = frame;
  frameContext_ = frameContext;
  layer_ = MenuScreenLayer(world);
  backdrop_ = MenuBackdropCreate(world, frame, frameContext);
  MenuCaptionStart(kItemCaption[0]);
}

void kra_menuOption::Term() {
  MenuScreenLayerRelease(world_, layer_);
  MenuBackdropRelease(world_, backdrop_);
}

void kra_menuOption::Update(std::uint32_t held, std::uint32_t pressed, int elapsed) {
  MenuAnimStep(m_AnimAcc, m_AnimFrame, elapsed);
  const int step = repeat_.Step(held);
  if (m_Phase == 0) {
    if (MenuSlide(m_SlidePos, m_SlideSpeed, 0.0f, elapsed)) m_Phase = 1;
  } else if (m_Phase == 1) {
    if (m_SubMode == 0) {
      // The list goes on brightening should the sub-menu have closed first.
      m_MainBright = std::min(1.0f, m_MainBright + kBrightStep);
      ItemStep(pressed, step);
    } else if (m_SubMode == 1) {
      m_MainBright = std::max(kDimmed, m_MainBright - kBrightStep);
      const bool main = MenuSlide(m_MainPos, m_MainSpeed, kMainOpen, elapsed);
      if (MenuSlide(m_SubPos, m_SubSpeed, kSubOpen, elapsed) && main) {
        m_SubMode = 2, m_SubCursor = 0;
        MenuCaptionSet(kSubCaption[0]);
      }
    } else if (m_SubMode == 2) {
      // The list goes on dimming should the sub-menu have opened first.
      m_MainBright = std::max(kDimmed, m_MainBright - kBrightStep);
      if (SubStep(pressed, step)) m_SubMode = 3;
    } else {
      m_MainBright = std::min(1.0f, m_MainBright + kBrightStep);
      const bool main = MenuSlide(m_MainPos, m_MainSpeed, kMainClosed, elapsed);
      if (MenuSlide(m_SubPos, m_SubSpeed, kSubClosed, elapsed) && main) {
        m_SubMode = 0;
        MenuCaptionSet(kItemCaption[m_Cursor]);
      }
    }
    if ((m_Cursor == 1 || m_Cursor == 2) && (pressed & (kMenuPadLeft | kMenuPadRight))) ++m_SoundCount, m_Sound = 3;
  } else if (!m_LeaveArmed) {
    m_LeaveArmed = 1;
  } else if (MenuSlide(m_SlidePos, m_SlideSpeed, kMenuGuideOut, elapsed)) {
    m_Done = 1;
    if (layer_ != nullptr) layer_->ClearSprites();
    MenuTextReset();
  }
}

void kra_menuOption::ItemStep(std::uint32_t pressed, int step) {
  if (step != 0) {
    m_Cursor = Wrap(m_Cursor + step, kItems);
    ++m_SoundCount, m_Sound = 3;
    MenuCaptionSet(kItemCaption[m_Cursor]);
  }
  // Cross does nothing here: the screen is left through the last item.
  if (!(pressed & kMenuPadCircle)) return;
  m_Sound = 1;
  if (m_Cursor == kItemData) {
    m_SubMode = 1;
  } else {
    m_Phase = 2;
    m_Decide = 1;
  }
}

bool kra_menuOption::SubStep(std::uint32_t pressed, int step) {
  if (step != 0) {
    m_SubCursor = Wrap(m_SubCursor + step, kSubEntries);
    ++m_SoundCount, m_Sound = 3;
    MenuCaptionSet(kSubCaption[m_SubCursor]);
  }
  if (pressed & kMenuPadCircle) {
    MenuSePlay(1);  // before the operation's dialogs, not after them
    RunOperation(m_SubCursor);
    return false;
  }
  if (!(pressed & kMenuPadCross)) return false;
  m_SubCursor = -1;
  m_Sound = 2;
  return true;
}

// The screen fades to 80 % black, the system dialogs run over its last frame, and it fades back.
// The music rests while the save dialog runs.
void kra_menuOption::RunOperation(int entry) {
  Fade(true);
  MenuBgmStop();
  const int result = kOperation[entry](world_);
  platform::logf("krakel: options %s answered %d", kOperationName[entry], result);
  // A load that left the game data as it was counts, as the others do, as a decision.
  if (result == 0) m_Decide = 1;
  MenuBgmPlay();
  Fade(false);
}

void kra_menuOption::Fade(bool out) {
  static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  for (int i = 0; i < kFadeFrames; ++i) {
    const float alpha = float(out ? i : kFadeFrames - 1 - i) * 0.1f;
    m_CaptionBright = 1.0f - alpha;
    MenuTextReset();
    Render();
    const float shade[4] = {kBlack[0], kBlack[1], kBlack[2], alpha};
    if (layer_ != nullptr) layer_->FillRect(shade, 8, 0.0f, 0.0f, 480.0f, 272.0f);
    if (frame_ != nullptr) frame_(frameContext_);
  }
  m_CaptionBright = 1.0f;
}

// A plate of a left cap, a middle and the cap again on the right, 32 pixels high.
void kra_menuOption::Plate(float x, float y, float middle, bool lit, float bright) {
  const float colour[4] = {bright, bright, bright, 1.0f};
  const int shift = lit ? kPieceLitShift : 0;
  const SheetPiece cap = {kPieceCap.x + shift, kPieceCap.y, kPieceCap.w, kPieceCap.h};
  const SheetPiece body = {kPieceMiddle.x + shift, kPieceMiddle.y, kPieceMiddle.w, kPieceMiddle.h};
  MenuPicture(layer_, owner_, kSheetOptions, cap, x, y, 32.0f, 32.0f, colour);
  MenuPicture(layer_, owner_, kSheetOptions, body, x + 32.0f, y, middle, 32.0f, colour);
  MenuPicture(layer_, owner_, kSheetOptions, cap, x + 32.0f + middle, y, 32.0f, 32.0f, colour);
}

void kra_menuOption::Label(int label, float x, float y, bool lit, float bright) {
  const float colour[4] = {bright, bright, bright, 1.0f};
  SheetPiece piece = kPieceLabel[label];
  if (lit) piece.x += kPieceLabelLitShift;
  const float* r = kLabelRect[label];
  MenuPicture(layer_, owner_, kSheetOptions, piece, r[0] + x, r[1] + y, r[2], r[3], colour);
}

void kra_menuOption::Render() {
  if (layer_ == nullptr) return;
  layer_->ClearSprites();
  MenuScreenBack(layer_, m_SlidePos, owner_, kGuideKind, m_AnimFrame);
  for (int i = 0; i < kItems; ++i) {
    Plate(64.0f + m_MainPos, 60.0f + 33.0f * float(i), 208.0f, i == m_Cursor, m_MainBright);
    Label(i, m_MainPos, 0.0f, i == m_Cursor, m_MainBright);
  }
  for (int i = 0; i < kSubEntries; ++i) {
    Plate(356.0f + m_SubPos, 126.0f + 33.0f * float(i), 45.0f, i == m_SubCursor, 1.0f);
    Label(kItems + i, m_SubPos, 0.0f, i == m_SubCursor, 1.0f);
  }
  if (!m_Done) MenuCaptionDraw(m_CaptionBright);
}
