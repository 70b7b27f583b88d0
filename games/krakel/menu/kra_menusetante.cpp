// The wager screen; see kra_menusetante.h. Its frames, marks, digits, labels and decide box are
// pieces of its picture sheet (kra_menusetante_sheet.h), the names glyphs of the name font.
#include "games/krakel/menu/kra_menusetante.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dworld.h"
#include "engine/system/vlibdebug.h"
#include "games/krakel/menu/glyph_text.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/kra_menusetante_sheet.h"
#include "games/krakel/menu/menu_draw.h"
#include "games/krakel/menu/menu_run.h"
#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/menu_run_screen.h"
#include "games/krakel/menu/menu_text.h"
#include "platform/kernel/log.h"

namespace {

constexpr int kReadyAt = 2, kStakeAt = 22, kDrawAt = 25;  // bytes of the member block
constexpr int kDrawRange = 100;
constexpr int kAllLoseBelow = 5, kWinnerLosesBelow = 10;  // draw values r
constexpr int kSoundDecide = 1, kSoundCancel = 2, kSoundCursor = 3;
constexpr int kGuideKind = 11;  // the title header's screen kind
const char* const kWaitLines[4] = {"他のメンバーが決定するのを", "待っています。", "　", "×ボタン　キャンセルします。"};

int KindRank(int kind) { return CusPartsGetRank(AnteKindPart(kind)); }

// Characters of a Shift-JIS text: a lead byte and its trail are one.
int SjisChars(const char* sjis) {
  int n = 0;
  for (const auto* p = reinterpret_cast<const std::uint8_t*>(sjis); p != nullptr && *p != 0; ++n)
    p += ((*p >= 0x81 && *p <= 0x9F) || *p >= 0xE0) && p[1] != 0 ? 2 : 1;
  return n;
}

}  // namespace

int AnteKindPart(int kind) {
  if (kind < 0 || kind >= kAnteKinds) return 0;
  return kind < 6 ? 5 * kind + 5 : kind + 25;
}

int AnteNeed(int ante) { return ante >= 0 && ante <= 3 ? ante : 0; }

int AnteDrawByte(int members, int r) {
  if (members < 2) return 0;
  if (r < kAllLoseBelow) return members - 1;
  if (r < kWinnerLosesBelow) return members;
  return (r - kWinnerLosesBelow) / ((kDrawRange - kWinnerLosesBelow) / (members - 1));
}

void AnteStock(std::int8_t stock[kAnteKinds]) {
  for (int kind = 0; kind < kAnteKinds; ++kind) {
    int worn = 0;
    for (int hero = 0; hero < kGameDataHeroes; ++hero)
      for (int slot = 0; slot < kGameDataSlots; ++slot) {
        const int id = GameDataGetCustomSlot(hero, slot);
        if (id != 0 && GameDataGetPartsKind(id) == kind) ++worn;
      }
    const int held = std::clamp(GameDataGetPartsStock(kind), 0, kAnteStockMax);
    stock[kind] = std::int8_t(std::min(kAnteStockMax, held + std::min(worn, kAnteStockMax)));
  }
}

void kra_menuSetAnte::Init(vlib::graphics::v3dWorld* world, int ante, void (*frame)(void*), void* frameContext) {
  Open(world, "ホスト設定のアンティーに合うように　アクセサリーを選択します。");
  m_Window = MakeWindow(120, 68, 240, 136);
  frame_ = frame, frameContext_ = frameContext;
  kra_menuBrack(layer_);
  MenuRenderFrames4(frame_, frameContext_);
  m_Back = MenuBackdropCreate(world, frame, frameContext);
  std::fill(m_AnteKind, m_AnteKind + kAnteListSize, kAnteEmpty);
  std::fill(m_AnteList, m_AnteList + kAnteListSize, -1);
  GameDataClearAnte();
  AnteStock(m_Stock);
  m_Need = AnteNeed(ante);
  if (ante != m_Need) platform::logf("krakel: ante word %d refused, need 0", ante);
  if (gRoomPort != nullptr) {
    // The layer sends the member blocks every frame while the word is 1; set again, its resend
    // count starts afresh.
    if (gRoomPort->GameReady() == 1) gRoomPort->SetResendCountdown(0);
    gRoomPort->SetGameReadyWord(1);
  }
  UpdateVsItemNet();
}

void kra_menuSetAnte::Term() {
  if (layer_ != nullptr) layer_->ClearSprites();
  kra_menuBrack(layer_);
  if (m_Back.model != nullptr) world_->RemoveFrame(m_Back.model);
  MenuRenderFrames4(frame_, frameContext_);
  MenuBackdropRelease(world_, m_Back);
  Close();
  m_Window.reset();
}

void kra_menuSetAnte::Update(std::uint32_t held, std::uint32_t pressed, int) {
  if (gRoomPort == nullptr || gRoomPort->Error() != 0) {
    m_Decide = 0, m_Done = 1;
    return;
  }
  gRoomPort->Update();
  UpdateVsItemNet();
  if (m_Phase == 1 && !m_Full) m_Blink = kAnteBlinkFrames;
  keys_.Step(held);
  MenuAnimStep(m_AnimAcc, m_AnimFrame, 1);
  const bool circle = pressed & kMenuPadCircle, cross = (pressed & kMenuPadCross) != 0;
  if (m_Phase == 0) Entrance();
  else if (m_Phase == 1) Choose(circle, cross);
  else Exit();
}

// The own ready byte, wager and draw out; every member's ready byte in. An absent block, or a
// member past the count, reads as not ready.
void kra_menuSetAnte::UpdateVsItemNet() {
  if (gRoomPort == nullptr) return;
  m_MemberNum = std::clamp(gRoomPort->GetMemberCount(), 0, kRoomMaxMembers);
  if (std::uint8_t* own = gRoomPort->MemberBlock(gRoomPort->GetMyIndex())) {
    own[kReadyAt] = m_MyReady;
    std::copy(m_AnteKind, m_AnteKind + kAnteSlots, own + kStakeAt);
    own[kDrawAt] = m_Draw;
  }
  for (int i = 0; i < kRoomMaxMembers; ++i) {
    const std::uint8_t* block = i < m_MemberNum ? gRoomPort->MemberBlock(i) : nullptr;
    m_Ready[i] = block != nullptr ? block[kReadyAt] : 0;
    if (i == 0 && block != nullptr) m_RoomDraw = block[kDrawAt];
  }
}

// With `ready`: every member below the count reports ready byte 1. Without: no member still
// reports a ready byte (a decision of an earlier visit); an absent block reports none.
bool kra_menuSetAnte::MembersReady(bool ready) const {
  if (ready) {
    int count = 0;
    for (int i = 0; i < m_MemberNum; ++i) count += m_Ready[i] == 1 ? 1 : 0;
    return m_MemberNum > 0 && count >= m_MemberNum;
  }
  for (int i = 0; i < m_MemberNum; ++i)
    if (m_Ready[i] != 0) return false;
  return true;
}

void kra_menuSetAnte::Entrance() {
  if (!SlideIn(1) || !MembersReady(false)) return;
  m_Draw = std::uint8_t(AnteDrawByte(m_MemberNum, int(vlibRand(kDrawRange))));
  m_Phase = 1;
}

void kra_menuSetAnte::Choose(bool circle, bool cross) {
  // A decided wager stays as it went out: while waiting only the waiting step's cross acts, or an
  // undo on the list would leave a console ready with a wager below the room's level.
  if (m_WaitState == 0 && m_Page == 0) ListInput(circle, cross);
  else if (m_WaitState == 0) DecideInput(circle, cross);
  if (m_WaitState == 1) {
    Waiting(cross);
    return;
  }
  if (m_Full) {
    if (--m_Blink < 0) m_Blink = kAnteBlinkFrames;
  } else {
    m_Blink = kAnteBlinkFrames;
  }
  // Every frame: while the wager is full and not decided the decide box keeps its second choice.
  if (Ranks() >= m_Need) m_Full = 1, m_Choice = 1, m_Page = 1;
}

void kra_menuSetAnte::ListInput(bool circle, bool cross) {
  if (keys_.vertical > 0) {
    m_Page = 1, m_Sound = kSoundCursor;
  } else if (keys_.vertical < 0) {
  } else if (keys_.horizontal != 0) {
    if (m_Full) return;
    m_Cursor = (m_Cursor + keys_.horizontal + kAnteKinds) % kAnteKinds;
    m_Sound = kSoundCursor;
  } else {
    if (circle && !m_Full && m_Stock[m_Cursor] > 0) SetAnte(), m_Sound = kSoundDecide;
    if (cross) Undo(), m_Full = 0, m_Sound = kSoundCancel;
  }
}

void kra_menuSetAnte::DecideInput(bool circle, bool cross) {
  if (keys_.vertical < 0) {
    m_Page = 0, m_Sound = kSoundCursor;
  } else if (keys_.vertical > 0) {
  } else if (keys_.horizontal != 0) {
    m_Choice = 1 - m_Choice;
    if (!m_Full) m_Sound = kSoundCursor;
  } else if (circle && m_Choice == 0) {
    m_Decide = 0, m_Phase = 2;
  } else if (circle && m_Full) {
    m_Decide = 1, m_Sound = kSoundDecide, m_MyReady = 1, m_Blink = kAnteBlinkFrames;
    m_WaitState = 1, m_ShowWait = 1;
    platform::logf("===== full =====");
  } else if (cross && !(m_Full && m_ShowWait)) {
    Undo(), m_Full = 0, m_Sound = kSoundCancel;
  }
}

// Decided: once every member is seen ready the latch is tested 31 more frames, then it stands;
// until then the console's own cross takes its decision back.
void kra_menuSetAnte::Waiting(bool cross) {
  if (!m_AllDecided) {
    m_MyReady = 1;
    if (MembersReady(true)) m_AllDecided = 1;
  }
  if (m_AllDecided) {
    if (m_WaitCount++ <= kAnteLatchFrames - 1) {
      if (!MembersReady(true)) {
        m_WaitState = m_WaitCount = m_Decide = m_ShowWait = m_AllDecided = 0;
        m_MyReady = 0;
        m_Sound = kSoundCancel;
      }
    } else {
      m_Decide = 1, m_Phase = 2;
    }
  }
  if (!m_AllDecided && m_WaitState == 1 && cross) {
    platform::logf("===== cancel =====");
    m_ShowWait = m_WaitCount = m_WaitState = 0;
    m_MyReady = 0;
    m_Sound = kSoundCancel;
  }
}

void kra_menuSetAnte::SetAnte() {
  const int n = m_AnteNum, kind = m_Cursor;
  if (n >= kAnteSlots) return;
  m_AnteKind[n] = std::uint8_t(kind);
  platform::logf("===== %d ante = %d ====", n, kind);
  GameDataSetAnte(kind, n);
  m_Stock[kind] = std::int8_t(std::max(0, m_Stock[kind] - 1));
  m_AnteRank[n] = KindRank(kind);
  m_AnteList[m_AnteListNum++] = kind;
  ++m_AnteNum;
}

void kra_menuSetAnte::Undo() {
  if (m_AnteNum == 0) return;
  const int n = --m_AnteNum;
  m_AnteList[--m_AnteListNum] = -1;
  const int kind = m_AnteKind[n];
  m_Stock[kind] = std::int8_t(std::min(kAnteStockMax, m_Stock[kind] + 1));
  m_AnteKind[n] = kAnteEmpty;
  m_AnteRank[n] = 0;
}

void kra_menuSetAnte::Exit() {
  if (!m_ExitStarted) {
    m_ExitStarted = 1;
    return;
  }
  if (!SlideOut(1)) return;
  m_Done = 1;
  if (layer_ != nullptr) layer_->ClearSprites();
  MenuTextReset();
}

void kra_menuSetAnte::Render() {
  if (layer_ == nullptr) return;
  layer_->ClearSprites();
  MenuTextReset();
  static const float kBack[4] = {0.2f, 0.0f, 0.3f, 1.0f};
  // The plate would hide the backdrop model, which the world draws before the layer.
  if (m_Back.model == nullptr) layer_->FillRect(kBack, -8, 0.0f, 0.0f, 480.0f, 272.0f);
  MenuScreenBack(layer_, std::floor(m_Slide), owner_, kGuideKind, m_AnimFrame);
  DrawPanel();
  DrawWager();
  // The decide box: its highlight fades with the countdown while the wager is full.
  const bool onBox = m_Page == 1;
  for (int choice = 0; choice < 2; ++choice)
    Piece(kAnteChoice[onBox && m_Choice == choice ? 1 : 0][choice], 300.0f + 84.0f * float(choice), 196 + m_Slide);
  if (m_Blink < kAnteBlinkFrames) Piece(kAnteHighlight, 384, 196 + m_Slide, 0, 0, m_Blink / kAnteBlinkFrames);
  if (!m_Done) MenuCaptionDraw(1.0f);
  if (!m_ShowWait || m_Phase == 2) return;
  DrawWindow(m_Window.get(), kWaitLines, 4, 95);
}

void kra_menuSetAnte::Piece(const SheetPiece& piece, float x, float y, float w, float h, float alpha) const {
  const float colour[4] = {1.0f, 1.0f, 1.0f, alpha};
  MenuPicture(layer_, owner_, kSheetAnte, piece, x, y, w > 0 ? w : float(piece.w), h > 0 ? h : float(piece.h), colour);
}

void kra_menuSetAnte::Frame(int frame, float x, float y, float w, float h) const {
  SheetPiece cells[9];
  for (int cell = 0; cell < 9; ++cell) cells[cell] = AnteFrameCell(frame, cell);
  NinePieces(kSheetAnte, cells, x, y, w, h);
}

// A name in the name font's 18-pixel cells, centred in a field of eight.
void kra_menuSetAnte::Name(const char* sjis, float x, float y) const {
  constexpr int kField = 8;
  const int chars = SjisChars(sjis);
  RoomGlyphText(layer_, owner_, sjis, x + 9.0f * float(kField - std::min(chars, kField)), y, kField, 1.0f, kAnteNameFont,
                18.0f);
}

// The kind under the cursor: its name, owner, wagerable stock and the two rows of rank marks
// (its rank, the room's need).
void kra_menuSetAnte::DrawPanel() const {
  Frame(m_Page == 0 ? kAnteFramePanelLit : kAnteFramePanel, 260 + m_Slide, 80, 200, 110);
  DrawRanks(0, KindRank(m_Cursor));
  DrawRanks(1, m_Need);
  // The waiting window hides the panel's words.
  if (m_ShowWait && m_Phase != 2) return;
  const int part = AnteKindPart(m_Cursor);
  Name(CusPartsGetName(part), 278 + m_Slide, 98);
  const int owner = CusPartsGetOwner(part);
  Piece(AnteOwnerPiece(owner >= 0 && owner < 6 ? owner : 0), 317 + m_Slide, 151);
  Piece(AnteDigit(std::clamp(int(m_Stock[m_Cursor]), 0, kAnteStockMax)), 359 + m_Slide, 127);
  for (int i = 0; i < 2; ++i) Piece(kAnteStockTail[i], 379.0f + 20.0f * float(i) + m_Slide, 127);
}

void kra_menuSetAnte::DrawRanks(int row, int value) const {
  const float y = 122.0f + 16.0f * float(row);
  Piece(kAnteRowLabel[row], 268 + m_Slide, y);
  for (int m = 0; m < 3; ++m) Piece(m < value ? kAnteMarkLit : kAnteMarkUnlit, 308 + 14 * float(m) + m_Slide, y);
}

// The chosen accessories in the order chosen, in their window.
void kra_menuSetAnte::DrawWager() const {
  Frame(kAnteFrameWager, 28 - m_Slide, 80, 196, 140);
  for (int i = 0; i < kAnteSlots; ++i) {
    const float y = 94 + 48 * float(i);
    Piece(kAnteSlot, 36 - m_Slide, y - 6, 180, 28);
    if (i < m_AnteListNum) Name(CusPartsGetName(AnteKindPart(m_AnteList[i])), 43 - m_Slide, y);
  }
}

void kra_menuSetAnteMain(kra_menu& menu) {
  MenuTextCreate();
  kra_menuSetAnte screen;
  screen.Init(menu.world, menu.GetAnte(), [](void* m) { gMenuServices.frame(*static_cast<kra_menu*>(m)); }, &menu);
  RunScreen(menu, screen, [&] { SetAnteDecide(menu, screen); });
}

void SetAnteDecide(kra_menu& menu, const kra_menuSetAnte& screen) {
  const auto kind = [&](int i) { return int(std::int8_t(screen.m_AnteKind[i])); };
  platform::logf("krakel: ante need %d kinds %d %d %d draw %d", screen.m_Need, kind(0), kind(1), kind(2),
                 screen.m_RoomDraw);
  if (screen.IsDecide()) {
    menu.SetState(kMenuVsBattle);
    return;
  }
  platform::logf("===== go to title =====");
  RoomLinkEnd();
  MenuLostRoom(menu, menu.launchMode);
}
