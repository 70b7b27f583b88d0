// The versus item settings; see kra_menuvsitem.h.
#include "games/krakel/menu/kra_menuvsitem.h"

#include <algorithm>
#include <cstdio>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dmotion.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "games/krakel/battle/btl_pad.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/cutscene/cutscene.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/menu_draw.h"
#include "games/krakel/menu/menu_run.h"
#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/menu_text.h"
#include "platform/kernel/log.h"

namespace {

// Runs the screen that edits the versus item counts, from loading them out of the battle set-up to
// writing them back at the end of the exit. Update clears the input flags, takes a pad step when
// the room allows one, exchanges ready bytes and then runs the current phase: 0 entrance, 1
// editing, 2 exit. While editing, m_Mode picks the handler that reads the flags PadStep set. Init
// has to come first, as it loads the counts and boxes the handlers work on; VsItemDecide picks the
// next menu state from the result.
constexpr int kReadyAt = 2;  // byte of the member block
constexpr int kKeyUp = 1, kKeyDown = 2, kKeyLeft = 4, kKeyRight = 8;
constexpr int kSheetDigits = 2, kSheetPlate = 3, kSheetLabels = 13;  // menu textures menu_p01, menu_p02, menu_p04
constexpr int kGridOrder = 1, kPanelOrder = 6;
constexpr float kWhite[4] = {1, 1, 1, 1};
constexpr char kItemDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/item/";
const char* const kClientLines[2] = {"ホストが設定中です。", "×ボタン　キャンセルします。"};

// A plate of the item-mode panel: its left cap and stretched right part (each the upper half; the
// lower half is the same piece mirrored).
struct PlateForm {
  float capX, capSize, partX, partWidth, capSource, partSource;
};
// Cap and part meet without a gap and end at the screen's right edge: 344 + 32 = 376 and 376 + 104
// = 480 for the large form, 364 + 24 = 388 and 388 + 92 = 480 for the small.
constexpr PlateForm kLarge = {344, 32, 376, 104, kVsItemLargeCapX, kVsItemLargePartX},
                    kSmall = {364, 24, 388, 92, kVsItemSmallCapX, kVsItemSmallPartX};

}  // namespace

// These two limits keep Kind() within 0..10. Row 2 column 3 would give 2 * 4 + 3 = 11, one past
// the end of the count and box arrays.
int VsItemLastColumn(int row) { return row == 2 ? 2 : 3; }
int VsItemLastRow(int column) { return column == 3 ? 1 : 2; }

void kra_menuVsItem::Init(vlib::graphics::v3dWorld* world, int netRole, void (*frame)(void*), void* frameContext) {
  Open(world, "出現するアイテムの数を設定します。");
  m_Window = MakeWindow(120, 68, 240, 136);
  m_Frame = frame, m_FrameContext = frameContext;
  kra_menuBrack(layer_);
  MenuRenderFrames4(m_Frame, m_FrameContext);
  // Without a world or a frame callback no models are loaded; the box pointers stay null, which
  // BoxMotion and Term allow for.
  if (world != nullptr && frame != nullptr) {
    m_BoxLight = new vlib::graphics::v3dLight(0);
    m_BoxLight->Init();
    m_BoxLight->SetPreset(kWhite);
    char file[40], motion[40];
    for (int k = 0; k < kVsItemKinds; ++k) {
      std::snprintf(file, sizeof file, "men_box_%02d.qms.psp.qmr", k + 1);
      std::snprintf(motion, sizeof motion, "men_box_%02d.qms.qmm", k + 1);
      m_ItemBoxes[k] = CutsceneModel(kItemDir, file, motion, frame, frameContext);
      world->AddFrame(m_ItemBoxes[k]);
      m_ItemBoxes[k]->SetLight(m_BoxLight);
      // Kind 6 is column 2, row 1, so it stands at x = -55 + 2 * 23 = -9 and y = -4 + 15 = 11.
      const float s = 0.07f, x = -55.0f + float(k % 4) * 23.0f, y = -4.0f + float(k / 4) * 15.0f;
      m_ItemBoxes[k]->SetMatrix(vlibMatrix{{s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, x, y, 38, 1}});
      frame(frameContext);
    }
    m_Background = MenuBackdropCreate(world, frame, frameContext);
  }
  GetItem();
  m_NetRole = netRole;
  if (gRoomPort != nullptr) {
    // The port is given BtlNetPads, the records Update and PadStep read their room input from.
    gRoomPort->SetMemberRecords(BtlNetPads, kBtlNetPlayers);
    gRoomPort->ClearMemberData();
  }
  UpdateVsItemNet();
}

void kra_menuVsItem::Term() {
  if (layer_ != nullptr) layer_->ClearSprites();
  kra_menuBrack(layer_);
  MenuRenderFrames4(m_Frame, m_FrameContext);
  for (vlib::graphics::v3dModel*& box : m_ItemBoxes) {
    if (box == nullptr) continue;
    // The box leaves the world before its reference is released, so the world is not left holding
    // a released model.
    world_->RemoveFrame(box);
    vlibObjectRelease(box);
    box = nullptr;
  }
  if (world_ != nullptr) MenuBackdropRelease(world_, m_Background);
  MenuRenderFrames4(m_Frame, m_FrameContext);
  if (m_BoxLight != nullptr) vlibObjectRelease(m_BoxLight), m_BoxLight = nullptr;
  // Close waits until here because the steps above still use layer_ and world_.
  Close();
  m_Window.reset();
}

// Settings that give out more than 20 load as far as the free items reach; the kind that does not
// fit and every later one start at 0.
void kra_menuVsItem::GetItem() {
  // Any nonzero value becomes 1, since m_ItemSelect also indexes the two label sets in DrawLabels.
  m_ItemSelect = BtlSetupGetItemSelect() != 0 ? 1 : 0;
  m_ItemRest = kVsItemBudget;
  for (int k = 0; k < kVsItemKinds; ++k) {
    const int c = std::clamp(BtlSetupGetItemCount(k), 0, kVsItemMaxCount);
    m_ItemRest -= c;
    // With counts 9, 9, 5, 1 the rest runs 11, 2, -3: the third kind loads as 0 and the rest is
    // set to 0, not back to 2. The fourth then takes it to -1 and loads as 0 too.
    if (m_ItemRest < 0) {
      m_ItemRest = 0;
      m_ItemCount[k] = 0;
    } else {
      m_ItemCount[k] = c;
    }
  }
}

// Without a room this console is the only member and its own flag is its ready state.
int kra_menuVsItem::UpdateVsItemNet() {
  if (gRoomPort == nullptr) {
    m_MemberNum = 1;
    m_Ready[0] = m_MyReady;
    return 1;
  }
  m_MemberNum = std::clamp(gRoomPort->GetMemberCount(), 0, kRoomMaxMembers);
  if (std::uint8_t* own = gRoomPort->MemberBlock(gRoomPort->GetMyIndex())) own[kReadyAt] = std::uint8_t(m_MyReady);
  for (int i = 0; i < kRoomMaxMembers; ++i) {
    const std::uint8_t* block = i < m_MemberNum ? gRoomPort->MemberBlock(i) : nullptr;
    // Slots past the member count are cleared as well, so a member who has gone does not linger as
    // ready.
    m_Ready[i] = block != nullptr && block[kReadyAt] == 1 ? 1 : 0;
  }
  return 1;
}

int kra_menuVsItem::Update(std::uint32_t held, std::uint32_t pressed, int elapsed) {
  // An input acts only in the frame whose pad step ran, so that every console acts alike.
  m_PadDir = m_DecidePush = m_CancelPush = m_StartPush = 0;
  if (gRoomPort != nullptr) {
    // A room error ends the screen at once, with no slide and without writing the settings to the
    // battle set-up.
    if (gRoomPort->Error() != 0) {
      m_Proceed = 0, m_Done = 1;
      return 0;
    }
    gRoomPort->Update();
  }
  if (m_Phase == 1) {
    int ready = 0;
    // These flags date from the previous Update. m_MyReady turns 1 in the first editing frame and
    // reaches the member block one Update later, so no pad step can run in a room before that.
    for (int i = 0; i < m_MemberNum; ++i) ready += m_Ready[i];
    if (gRoomPort == nullptr) {
      PadStep(held, pressed);
    } else if (m_MemberNum > 0 && ready == m_MemberNum) {
      if (!m_GameStarted) gRoomPort->GameStart(), m_GameStarted = 1;
      if (gRoomPort->IsInGame() == 1) {
        // Returning here holds back animation, blink and phase as well as input, so the whole
        // screen waits for the frame's records.
        if (gRoomPort->HasFrameData() == 0) return 1;
        PadStep(BtlNetPads[0].held, BtlNetPads[0].pressed);
      }
    }
  }
  MenuAnimStep(m_GuideAnim[0], m_GuideAnim[1], elapsed);
  UpdateVsItemNet();
  RoomGlowStep(m_Blink, m_BlinkDir);
  if (m_Phase == 0) {
    m_MyReady = 0;
    const bool in = SlideIn(elapsed);
    // The count is tested before it is raised, so editing can begin on the 61st Update at the
    // earliest, and later if the slide is still running.
    if (in && m_SlideCount >= kVsItemEntranceFrames) m_Phase = 1;
    ++m_SlideCount;
  } else if (m_Phase == 1) {
    m_MyReady = 1;
    if (m_Mode == 0) ModeSelect();
    else if (m_Mode == 1) ModeGrid();
    else ModeCount();
  } else {
    // When PadStep has just called Leave for a client, this already runs in the same Update; a
    // Leave from the mode handlers gets here in the next one.
    Exit(elapsed);
  }
  return 0;
}

// `held` and `pressed`: member 0's record in a room, the local pad without one.
void kra_menuVsItem::PadStep(std::uint32_t held, std::uint32_t pressed) {
  // A client's cross comes from its own record and takes only its own console out. The return
  // skips member 0's input for that frame.
  if (m_NetRole == 0 && gRoomPort != nullptr) {
    const int own = gRoomPort->GetMyIndex();
    if (own >= 0 && own < kBtlNetPlayers && (BtlNetPads[own].pressed & kMenuPadCross)) {
      Leave(0);
      return;
    }
  }
  keys_.Step(held);
  // One direction at most is fired, and vertical wins over horizontal on a diagonal.
  m_PadDir = keys_.vertical < 0 ? kKeyUp : keys_.vertical > 0 ? kKeyDown
           : keys_.horizontal < 0 ? kKeyLeft : keys_.horizontal > 0 ? kKeyRight : 0;
  if (pressed & kMenuPadCircle) m_DecidePush = 1;
  else if (pressed & kMenuPadCross) m_CancelPush = 1;
  // Leaving is on the pressed L (0x100): the lock-step's pressed words do not carry START.
  else if (pressed & kMenuPadL) m_StartPush = 1;
}

void kra_menuVsItem::Leave(int proceed) {
  m_Phase = 2;
  m_Sound = 1;
  m_Proceed = proceed;
  m_LeaveArmed = m_LeaveWait = 0;
}

// The exit: its first frame only marks it; then it waits (60 frames at most) for every member to
// drop its ready byte, slides out and hands the settings to the battle.
void kra_menuVsItem::Exit(int elapsed) {
  // The cleared flag goes out with UpdateVsItemNet in the next Update, before the ready bytes are
  // counted below.
  m_MyReady = 0;
  if (!m_LeaveArmed) {
    m_LeaveArmed = 1;
    return;
  }
  int ready = 0;
  for (int i = 0; i < m_MemberNum; ++i) ready += m_Ready[i];
  if (ready != 0 && m_LeaveWait < kVsItemLeaveWaitFrames) {
    ++m_LeaveWait;
    return;
  }
  if (!SlideOut(elapsed)) return;
  // The settings are written whether m_Proceed is 0 or 1, but not before the slide has finished.
  BtlSetupSetItemSelect(m_ItemSelect);
  for (int k = 0; k < kVsItemKinds; ++k) BtlSetupSetItemCount(k, m_ItemCount[k]);
  m_Done = 1;
}

void kra_menuVsItem::ModeSelect() {
  if (m_PadDir == kKeyUp || m_PadDir == kKeyDown) m_ItemSelect ^= 1, m_Sound = 3;
  if (m_DecidePush) {
    m_Sound = 1;
    if (m_ItemSelect == 1) {
      m_Mode = 1;
      BoxMotion(true);
    } else {
      // Confirming "off" wipes the counts and gives back the whole budget; merely moving to it
      // leaves them alone.
      std::fill(m_ItemCount, m_ItemCount + kVsItemKinds, 0);
      m_ItemRest = kVsItemBudget;
    }
  } else if (m_StartPush) {
    Leave(1);
  }
}

void kra_menuVsItem::ModeGrid() {
  if (m_PadDir != 0) {
    // BoxMotion acts on the box under the cursor, so the old one must be stopped before Move
    // changes Kind(), and the new one started after.
    BoxMotion(false);
    Move();
    m_Sound = 3;
    BoxMotion(true);
  }
  if (m_DecidePush) {
    m_Mode = 2, m_Sound = 1;
  } else if (m_CancelPush) {
    BoxMotion(false);
    m_Blink = 1.0f, m_BlinkDir = -1.0f;
    m_Mode = 0, m_Sound = 2;
  } else if (m_StartPush) {
    Leave(1);
  }
}

// Each step wraps within the cells that exist: up from row 0 in column 3 lands on row 1, and right
// from column 2 in row 2 lands on column 0.
void kra_menuVsItem::Move() {
  int& row = m_CursorRow;
  int& col = m_CursorCol;
  if (m_PadDir == kKeyUp) row = row == 0 ? VsItemLastRow(col) : row - 1;
  else if (m_PadDir == kKeyDown) row = row >= VsItemLastRow(col) ? 0 : row + 1;
  else if (m_PadDir == kKeyLeft) col = col == 0 ? VsItemLastColumn(row) : col - 1;
  else if (m_PadDir == kKeyRight) col = col >= VsItemLastColumn(row) ? 0 : col + 1;
}

void kra_menuVsItem::ModeCount() {
  int& count = m_ItemCount[Kind()];
  if (m_PadDir == kKeyUp) {
    // Each step moves one item between the count and the rest, so their sum holds. At 9 of a kind,
    // or with nothing free, up only sounds the refusal.
    if (count >= kVsItemMaxCount || m_ItemRest == 0) m_Sound = 2;
    else ++count, --m_ItemRest, m_Sound = 3;
  } else if (m_PadDir == kKeyDown) {
    if (count == 0) m_Sound = 2;
    else --count, ++m_ItemRest, m_Sound = 3;
  }
  if (m_DecidePush) m_Mode = 1, m_Sound = 1;
  else if (m_CancelPush) m_Mode = 1, m_Sound = 2;
  else if (m_StartPush) Leave(1);
}

// The box under the cursor turns while it is chosen and stands posed at its start otherwise.
void kra_menuVsItem::BoxMotion(bool play) {
  vlib::graphics::v3dModel* box = m_ItemBoxes[Kind()];
  vlib::graphics::v3dMotionControl* control = box != nullptr ? box->Control() : nullptr;
  if (control == nullptr) return;
  if (play) control->Play(0, 1, 0.0f);
  else control->PlaySection(0, 0, 0.0f, 0.0f, 1.0f);
}

void kra_menuVsItem::Piece(int texture, const float destination[4], const float source[4], const float colour[4],
                           int order, int flags) const {
  // Texture numbers count from 1 while the owner's table starts at 0; without an owner the id is
  // -1.
  const int id = owner_ != nullptr ? owner_[texture - 1] : -1;
  MenuDrawSpriteFlip(layer_, destination, source, id, colour, order, flags);
}

void kra_menuVsItem::Render() {
  if (layer_ == nullptr) return;
  layer_->ClearSprites();
  const float back[4] = {0.2f, 0.0f, 0.3f, 1.0f};
  layer_->FillRect(back, -8, 0, 0, 480, 272);
  for (int k = 0; k < kVsItemKinds; ++k) {
    const float r = float(k / 4), c = float(k % 4);
    const float digit[4] = {89 + 80 * c, 83 + 52 * r, 22, 22};
    const float cell = kVsItemDigitCell;
    // The count picks the column and the cursor the row: 7 is cut at x = 154, from y = 0 under the
    // cursor and y = 22 elsewhere.
    const float digitSource[4] = {cell * float(m_ItemCount[k]), k == Kind() ? 0.0f : cell, cell, cell};
    Piece(kSheetDigits, digit, digitSource, kWhite, kGridOrder);
    const float mark[4] = {71 + 80 * c, 87 + 52 * r, 18, 18};
    Piece(kSheetDigits, mark, kVsItemMark, kWhite, kGridOrder);
  }
  MenuDrawGuideItems(layer_, owner_, kVsItemGuideKind, m_GuideAnim[1], m_Slide);
  MenuDrawGuideBar(layer_, owner_);
  DrawPlates();
  DrawLabels();
  DrawRest();
  MenuTextReset();
  if (!m_Done) MenuCaptionDraw(1.0f);
  // What a client sees over the settings: who is setting them and how to leave.
  if (m_NetRole == 0 && m_Phase != 2) DrawWindow(m_Window.get(), kClientLines, 2, 113, 120);
}

// The upper plate stands for item mode 1, the lower for 0; the current one is large and, while
// the mode is being chosen, blinks.
void kra_menuVsItem::DrawPlates() const {
  const float blink[4] = {1, 1, 1, m_Blink};
  for (int plate = 1; plate >= 0; --plate) {
    const bool current = plate == m_ItemSelect;
    const PlateForm& f = current ? kLarge : kSmall;
    // A plate is two halves high. In mode 0 the small upper one spans 76..124 and the large lower
    // one 139..203; in mode 1 they span 67..131 and 148..196.
    const float top = m_ItemSelect == 0 ? (plate == 1 ? 76.0f : 139.0f) : (plate == 1 ? 67.0f : 148.0f);
    const float* colour = current && m_Mode == 0 ? blink : kWhite;
    for (int half = 0; half < 2; ++half) {
      const float y = top + f.capSize * float(half);
      const float cap[4] = {f.capX, y, f.capSize, f.capSize}, part[4] = {f.partX, y, f.partWidth, f.capSize};
      const float capSource[4] = {f.capSource, kVsItemPlateSourceY, kVsItemPlateSourceSize, kVsItemPlateSourceSize};
      const float partSource[4] = {f.partSource, kVsItemPlateSourceY, kVsItemPlateSourceSize, kVsItemPlateSourceSize};
      Piece(kSheetPlate, cap, capSource, colour, kPanelOrder, half ? 2 : 0);
      Piece(kSheetPlate, part, partSource, colour, kPanelOrder, half ? 2 : 0);
    }
  }
}

void kra_menuVsItem::DrawLabels() const {
  // A label's first four numbers are its place on screen, the last four its source.
  for (const float* label : kVsItemLabels[m_ItemSelect]) Piece(kSheetLabels, label, label + 4, kWhite, kPanelOrder);
}

// The free items right-aligned in two places, without a leading zero.
void kra_menuVsItem::DrawRest() const {
  const float size = m_ItemSelect == 0 ? 20.0f : 24.0f;
  const float places[2] = {m_ItemSelect == 0 ? 429.0f : 422.0f, m_ItemSelect == 0 ? 449.0f : 446.0f};
  const int digits[2] = {m_ItemRest / 10 % 10, m_ItemRest % 10};
  // A rest of 20 draws 2 and 0; a rest of 7 starts at the second place and draws only the 7.
  for (int place = m_ItemRest >= 10 ? 0 : 1; place < 2; ++place) {
    const float destination[4] = {places[place], 101, size, size};
    const float cell = kVsItemRestDigitCell;
    const float source[4] = {cell * float(digits[place]), kVsItemRestDigitY, cell, cell};
    Piece(kSheetLabels, destination, source, kWhite, kPanelOrder);
  }
}

void VsItemDecide(kra_menu& menu, const kra_menuVsItem& screen) {
  char line[96];
  int at = std::snprintf(line, sizeof line, "krakel: vsitem counts");
  // Counts stay within 0..9, so each adds two characters: 21 + 11 * 2 = 43 fits the 96 bytes, and
  // the remaining size cannot run below zero.
  for (int k = 0; k < kVsItemKinds; ++k) at += std::snprintf(line + at, sizeof line - std::size_t(at), " %d", screen.m_ItemCount[k]);
  platform::logf("%s free %d proceed %d", line, screen.m_ItemRest, screen.IsProceed());
  const bool lost = gRoomPort != nullptr && gRoomPort->Error() != 0;
  if (gRoomPort != nullptr) gRoomPort->GameEnd();
  // Even a screen that proceeded goes out of the room if the link has failed by now.
  if (screen.IsProceed() && !lost) {
    menu.SetState(kMenuVsRule);
    return;
  }
  if (menu.GetNetRole() != -1 || gRoomPort != nullptr) RoomLinkEnd();
  MenuLostRoom(menu, menu.launchMode);
}
