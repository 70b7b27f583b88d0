// The versus character select; see kra_menuchavs.h. The grid, the pick slots and the buttons are
// pieces of the lineup sheet (versus_sheet.h).
#include "games/krakel/menu/kra_menuchavs.h"

#include <algorithm>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dmotion.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "games/krakel/cutscene/cutscene.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/menu_draw.h"
#include "games/krakel/menu/menu_run.h"
#include "games/krakel/menu/menu_text.h"
#include "games/krakel/menu/versus_sheet.h"
#include "platform/kernel/log.h"

namespace {

constexpr int kReadyAt = 2, kLineupAt = 26;  // bytes of the member block
constexpr int kColumnPosition[kChaVsColumns] = {2, 3, 4, 0, 1};  // colour position of each column
constexpr int kPositionBase[kChaVsColumns] = {3, 4, 0, 1, 2};    // base id of each colour position
constexpr int kHeroOffset = 5;
constexpr std::uint8_t kNoPick = 0xFF;  // a lineup byte not picked yet: no character, an empty icon
constexpr int kRippleStart[kChaVsRipples] = {10, 30, 50};               // frames
constexpr float kRippleGrowth[kChaVsRipples] = {0.3f, 0.3f, 0.0f};      // pixels a frame, each side
constexpr float kRippleFade[kChaVsRipples] = {0.025f, 0.025f, 0.0f};    // alpha a frame
constexpr float kCellX = 36, kCellY = 44, kCellPitch = 64, kCellSide = 58;  // pixels
constexpr float kSlotX = 36, kSlotY = 184, kSlotWidth = 58, kSlotHeight = 52;  // pixels: the first pick slot
constexpr float kSlotIconX = 18, kSlotIconY = 8, kSlotIcon = 38;                 // pixels, in a slot
constexpr float kButtonX = 376, kButtonY[2] = {60, 120}, kButtonWidth = 88, kButtonHeight = 40;  // pixels
constexpr float kWhite[4] = {1, 1, 1, 1};
constexpr int kGuideKind = 6;                     // the title header's screen kind
constexpr float kBackdropBlend = 0.2f;            // seconds
constexpr float kFieldOfView = 0.949983f;         // radians
constexpr float kNear = 200.0f, kFar = 40000.0f;  // world units
const char* const kWaitLines[4] = {"他のメンバーが決定するのを", "待っています。", "　", "×ボタン　キャンセルします。"};

}  // namespace

void ChaVsRippleStep(cur_status& ripple, int r) {
  if (++ripple.count >= kChaVsRippleCycle) {
    ripple = cur_status{};
    return;
  }
  if (ripple.count < kRippleStart[r]) return;
  ripple.dx += kRippleGrowth[r], ripple.dy += kRippleGrowth[r];
  ripple.dw += 2 * kRippleGrowth[r], ripple.dh += 2 * kRippleGrowth[r];
  ripple.alpha = std::max(0.0f, ripple.alpha - kRippleFade[r]);
}

int ChaVsPickId(int code, int row) { return kPositionBase[code - 1] + (row == 0 ? kHeroOffset : 0); }

void kra_menuChaVs::Init(vlib::graphics::v3dWorld* world, void (*frame)(void*), void* frameContext) {
  Open(world, "対戦メンバーを選択して下さい。");
  if (world != nullptr && frame != nullptr) BuildScene(frame, frameContext);
  m_MessageWindow = MakeWindow(120, 68, 240, 136);
  std::fill(m_LineupBytes, m_LineupBytes + kChaVsPicks, kNoPick);
  for (int base = 0; base < kChaVsColumns; ++base) m_HeroSlot[base] = ChaHeroUnlocked(base) ? -1 : base;
  if (gRoomPort != nullptr) {
    // The layer sends the member blocks every frame while the word is 1; set again, its resend
    // count starts afresh.
    if (gRoomPort->GameReady() == 1) gRoomPort->SetResendCountdown(0);
    gRoomPort->SetGameReadyWord(1);
  }
  Exchange();
}

// Behind the black plate: the ten light sets and the backdrop in light 3, its motion looping
// with a blend of 0.2 seconds; the camera of the character selects.
void kra_menuChaVs::BuildScene(void (*frame)(void*), void* frameContext) {
  if (layer_ != nullptr) kra_menuBrack(layer_);
  ChaLightSetsCreate(m_Light);
  m_Back = CutsceneModel(kCutsceneModelDir, "b_menu_bg1.qms.psp.qmr", "b_menu_bg1.qms.qmm", frame, frameContext);
  world_->AddFrame(m_Back);
  m_Back->SetLight(m_Light[kChaBackdropLight]);
  if (vlib::graphics::v3dMotionControl* control = m_Back->Control()) control->Play(0, 1, kBackdropBlend);
  MenuCameraSet(world_->GetCamera(), world_, nullptr, nullptr, nullptr, kFieldOfView);
  if (vlib::graphics::v3dCamera* camera = world_->GetCamera()) camera->SetClipRange(kNear, kFar);
  world_->SetClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  frame(frameContext);
}

void kra_menuChaVs::Term() {
  if (m_Back != nullptr) {
    if (layer_ != nullptr) kra_menuBrack(layer_);
    world_->RemoveFrame(m_Back);
    vlibObjectRelease(m_Back);
    m_Back = nullptr;
  }
  for (vlib::graphics::v3dLight*& light : m_Light)
    if (light != nullptr) vlibObjectRelease(light), light = nullptr;
  for (int m = 0; m < m_MemberCount; ++m) {
    const std::uint8_t* b = m_MemberLineup[m];
    platform::logf("krakel: lineup %d %d %d %d %d", b[0], b[1], b[2], b[3], b[4]);
  }
  Close();
  m_MessageWindow.reset();
}

void kra_menuChaVs::Update(std::uint32_t held, std::uint32_t pressed, int elapsed) {
  if (gRoomPort == nullptr || gRoomPort->Error() != 0) {
    m_Decide = 0, m_Done = 1;
    return;
  }
  gRoomPort->Update();
  for (int r = 0; r < kChaVsRipples; ++r) ChaVsRippleStep(m_Ripple[r], r);
  keys_.Step(held);
  MenuAnimStep(m_AnimAcc, m_AnimFrame, elapsed);
  const bool circle = pressed & kMenuPadCircle, cross = !circle && (pressed & kMenuPadCross);
  // The blocks go out and the ready check runs only while the ready button is highlighted, which
  // covers the whole ready wait.
  if (m_State != 4 && m_Next == 0) {
    for (int k = 0; k < Picks(); ++k) m_LineupBytes[k] = std::uint8_t(ChaVsPickId(m_PickCode[k], m_PickRow[k]));
    Exchange();
    ReadyCheck();
  }
  if (m_State == 0) {
    if (SlideIn(elapsed)) m_State = 1;
  } else if (m_State == 1) {
    Input(keys_.vertical, keys_.horizontal, circle, cross);
  } else if (m_State == 4) {
    Exit(elapsed);
  }
}

// The own ready byte and lineup out, every member's in; an absent block reads as not ready.
void kra_menuChaVs::Exchange() {
  if (gRoomPort == nullptr) return;
  m_MemberCount = std::clamp(gRoomPort->GetMemberCount(), 0, kRoomMaxMembers);
  if (std::uint8_t* own = gRoomPort->MemberBlock(gRoomPort->GetMyIndex())) {
    own[kReadyAt] = m_Ready;
    std::copy(m_LineupBytes, m_LineupBytes + kChaVsPicks, own + kLineupAt);
  }
  for (int i = 0; i < kRoomMaxMembers; ++i) {
    const std::uint8_t* block = i < m_MemberCount ? gRoomPort->MemberBlock(i) : nullptr;
    m_MemberReady[i] = block != nullptr ? block[kReadyAt] : 0;
    if (block != nullptr) std::copy(block + kLineupAt, block + kLineupAt + kChaVsPicks, m_MemberLineup[i]);
  }
}

void kra_menuChaVs::ReadyCheck() {
  bool all = m_MemberCount > 0;
  for (int i = 0; i < m_MemberCount; ++i) all = all && m_MemberReady[i] == 1;
  if (!m_AllReady) {
    if (all) m_AllReady = 1, m_AllReadyCount = 0;
    return;
  }
  if (++m_AllReadyCount >= kChaVsLatchFrames) {
    m_Decide = 1, m_State = 4;
    return;
  }
  if (all) return;
  // A member withdrew while this console was counting: back to not ready, on the buttons.
  m_AllReady = m_AllReadyCount = 0;
  m_Confirm = m_WaitWindow = 0;
  m_Ready = 0;
  m_Sound = 2;
  ToButtons();
}

void kra_menuChaVs::Input(int vertical, int horizontal, bool circle, bool cross) {
  if (m_Confirm == 1) {
    if (circle) m_Sound = 1, m_Confirm = 2, m_Ready = 1, m_WaitWindow = 1;
    else if (cross) m_Sound = 2, m_Confirm = 0;
    return;
  }
  if (m_Confirm == 2) {
    if (cross && !m_AllReady) m_Sound = 2, m_Confirm = 0, m_Ready = 0, m_WaitWindow = 0, ToButtons();
    return;
  }
  if (m_ButtonArea) ButtonInput(vertical, horizontal, circle, cross);
  else GridInput(vertical, horizontal, circle, cross);
}

void kra_menuChaVs::GridInput(int vertical, int horizontal, bool circle, bool cross) {
  if (circle) {
    const bool free = m_Row == 1 || m_HeroSlot[m_Column] == -1;
    m_Sound = free ? 1 : 2;
    if (free) Pick();
  } else if (cross) {
    m_Sound = 2;
    RemoveLast();
  } else if (horizontal != 0) {
    m_Sound = 3;
    m_Column += horizontal;
    if (m_Column < 0 || m_Column >= kChaVsColumns) {
      m_Column = m_Column < 0 ? kChaVsColumns - 1 : 0;
      m_Select[0] = m_Select[1] = m_Column;
      ToButtons();
    } else {
      m_Select[0] = m_Select[1] = m_Column;
    }
  } else if (vertical != 0) {
    m_Sound = 3;
    m_Row = 1 - m_Row;
  }
}

// The pick of the cell under the cursor, unless its colour is in the lineup already. With four
// picks made it is the fifth; with five it may replace the fifth (only picks 1..4 are tested).
void kra_menuChaVs::Pick() {
  const int code = kColumnPosition[m_Column] + 1;
  for (int k = 0; k < m_PickCount; ++k)
    if (m_PickCode[k] == code) return;
  m_PickCode[m_PickCount] = std::uint8_t(code);
  m_PickRow[m_PickCount] = std::uint8_t(m_Row);
  if (m_PickCount < kChaVsPicks - 1) {
    ++m_PickCount;
    return;
  }
  m_Select[m_Row] = kChaVsColumns;
  ToButtons();
}

// The fifth pick when made (the count stays at 4), else the last of the others; nothing when empty.
void kra_menuChaVs::RemoveLast() {
  int last = kChaVsPicks - 1;
  if (m_PickCode[last] == 0) {
    if (m_PickCount == 0) return;
    last = --m_PickCount;
  }
  m_PickCode[last] = m_PickRow[last] = 0;
  m_LineupBytes[last] = kNoPick;
}

void kra_menuChaVs::ToButtons() { m_ButtonArea = 1, m_Next = 0; }

void kra_menuChaVs::ToGrid(int column) {
  m_ButtonArea = 0, m_Next = kChaVsGridNext;
  m_Column = m_Select[0] = m_Select[1] = column;
}

void kra_menuChaVs::ButtonInput(int vertical, int horizontal, bool circle, bool cross) {
  if (circle && m_Next == 0) {
    const bool full = Picks() == kChaVsPicks;
    m_Sound = full ? 1 : 2;
    if (full) m_Confirm = 1;
  } else if (circle) {
    m_Sound = 1, m_Decide = 0, m_State = 4;
  } else if (cross) {
    m_Sound = 2;
    RemoveLast();
  } else if (vertical != 0) {
    m_Sound = 3, m_Next = 1 - m_Next;
  } else if (horizontal != 0) {
    m_Sound = 3;
    ToGrid(horizontal < 0 ? kChaVsColumns - 1 : 0);
  }
}

void kra_menuChaVs::Exit(int elapsed) {
  if (!m_ExitStarted) {
    m_ExitStarted = 1;
    return;
  }
  if (SlideOut(elapsed)) m_Done = 1;
}

void kra_menuChaVs::Render() {
  if (layer_ == nullptr) return;
  layer_->ClearSprites();
  MenuTextReset();
  // With the backdrop the layer lies over the world and draws no plate of its own.
  const std::int32_t* textures = owner_ != nullptr ? owner_ : MenuScreenTextures();
  MenuScreenBack(layer_, m_Slide, m_Back != nullptr ? textures : nullptr, kGuideKind, m_AnimFrame);
  DrawGrid();
  DrawPicks();
  DrawButtons();
  // The wait's window stands where the confirm box stood, so the box gives way to it.
  if (m_WaitWindow) {
    DrawWindow(m_MessageWindow.get(), kWaitLines, 4, 95);
  } else if (m_Confirm == 1) {
    MenuDrawChoiceBox(layer_, owner_ != nullptr ? owner_ : MenuScreenTextures());
  }
  if (!m_Done) MenuCaptionDraw(1.0f);
}

// A piece of the lineup sheet at (x, y) in the given size.
void kra_menuChaVs::Piece(const SheetPiece& from, float x, float y, float w, float h, const float colour[4]) const {
  MenuPicture(layer_, owner_ != nullptr ? owner_ : MenuScreenTextures(), kSheetLineup, from, x, y, w, h, colour);
}

// Ten cells, each its character's panel: the heroes above the plain characters; the cursor frame
// and its ripples while the cursor is in the grid.
void kra_menuChaVs::DrawGrid() const {
  for (int row = 0; row < kChaVsRows; ++row)
    for (int c = 0; c < kChaVsColumns; ++c) {
      const float x = kCellX + kCellPitch * float(c) - m_Slide, y = kCellY + kCellPitch * float(row);
      Piece(LineupPanelPiece(row == 0 ? c + kHeroOffset : c), x, y, kCellSide, kCellSide, kWhite);
    }
  if (m_ButtonArea || m_State != 1) return;
  const float x = kCellX + kCellPitch * float(m_Column), y = kCellY + kCellPitch * float(m_Row);
  for (const cur_status& r : m_Ripple) {
    const float colour[4] = {1, 1, 1, r.alpha};
    Piece(kLineupCursor, x - r.dx, y - r.dy, kCellSide + r.dw, kCellSide + r.dh, colour);
  }
}

// The five pick slots along the bottom, each numbered: the empty mark, or the picked character's
// panel (the hero's when the pick came from the hero row).
void kra_menuChaVs::DrawPicks() const {
  for (int k = 0; k < kChaVsPicks; ++k) {
    const float x = kSlotX + kCellPitch * float(k) - m_Slide;
    Piece(kLineupSlot, x, kSlotY, kSlotWidth, kSlotHeight, kWhite);
    const SheetPiece shown = k < Picks() ? LineupPanelPiece(ChaVsPickId(m_PickCode[k], m_PickRow[k])) : kLineupEmpty;
    Piece(shown, x + kSlotIconX, kSlotY + kSlotIconY, kSlotIcon, kSlotIcon, kWhite);
    Piece(LineupSlotNumber(k), x + 2, kSlotY + 2, 16, 16, kWhite);
  }
}

void kra_menuChaVs::DrawButtons() const {
  for (int button = 0; button < 2; ++button)
    Piece(LineupButtonPiece(button, m_ButtonArea && m_Next == button), kButtonX + m_Slide, kButtonY[button], kButtonWidth,
          kButtonHeight, kWhite);
}

void ChaVsDecide(kra_menu& menu, const kra_menuChaVs& screen) {
  if (!screen.IsDecide()) {
    RoomLinkEnd();
    MenuLostRoom(menu, menu.launchMode);
    return;
  }
  menu.SetState(menu.GetAnte() != 0 ? kMenuSetAnte : kMenuVsBattle);
}
