// The room lobby; see kra_menuentry.h. Member blocks and the member table come from other
// consoles: names are read within their records, counts are held within a room and a kick names
// only an entry the table marks as used.
#include "games/krakel/room/kra_menuentry.h"

#include <algorithm>
#include <cstring>

#include "engine/graphics/v2dbase.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/menu/menu_text.h"
#include "platform/kernel/log.h"

namespace {

constexpr int kGridColumns = 3, kGridRows = 2;
constexpr float kCellPitchX = 152.0f, kCellPitchY = 80.0f;  // pixels
const char* const kReasonLine[6] = {"", "ホストからキックされました。", "通信エラーが発生しました。",
                                    "定員オーバーのため参加できません。", "接続に失敗しました。", "参加できませんでした。"};
const char* const kKickLines[4] = {"を　キックアウトしますか？", "　", "○ボタン　キックアウトします。",
                                   "×ボタン　キャンセルします。　"};
const char* const kDecideLines[4] = {"このメンバーでゲームを始めます。", "　", "○ボタン　次に進みます。　　　",
                                     "×ボタン　キャンセルします。　"};

}  // namespace

// A host that cannot start the link leaves early with m_NoNet and m_Done set, before the backdrop
// and the first exchange. A client starts on the leave button, the only one it has. The closing
// exchange fills the member data before the first frame is drawn.
void kra_menuEntry::Init(vlib::graphics::v3dWorld* world, int ante, int role, void (*frame)(void*), void* frameContext) {
  Open(world, "ホストが参加メンバーの設定中です。");
  WindowOpen();
  m_Ante = ante, m_Role = role;
  if (m_Role == 1) {
    platform::logf("===== vnet Initialize menu =====");
    if (!RoomLinkStart(true, ante)) m_NoNet = m_Done = 1;
  }
  if (m_NoNet) return;
  BackdropOpen(frame, frameContext);
  m_Mode = m_Button = m_Role == 1 ? 0 : 1;
  UpdateVsItemNet();
}

void kra_menuEntry::Term() {
  if (gRoomPort != nullptr && gRoomPort->IsInGame()) gRoomPort->GameEnd();
  m_StartRequested = 0;
  BackdropClose();
  Close();
  WindowClose();
}

// Runs once per frame before the phase steps. The start counter works on the host state read by
// the previous call. Own data is written to the own block before member 0's block is read, so a
// host that is member 0 sees its decision in the same call.
void kra_menuEntry::UpdateVsItemNet() {
  if (gRoomPort == nullptr) return;
  const bool host = m_Role == 1;
  if (m_HostState) {
    ++m_StartCount;
    // The phase test belongs to the client's branch only. The host asks from its 12th counted
    // frame and a client from its 24th, unless the client is already leaving.
    if (host ? m_StartCount >= kRoomHostStartFrames : m_StartCount >= kRoomClientStartFrames && m_Phase != 2) {
      gRoomPort->GameStart();  // the layer acts on the first call only
      m_StartRequested = m_StartFade = 1;
    }
  }
  m_PrevMemberNum = m_MemberNum;
  m_MemberNum = std::clamp(gRoomPort->GetMemberCount(), 0, kRoomMaxMembers);
  // Someone joined or left while the host was deciding, so the limit set for the old count no
  // longer fits. For example, a room closed at 3 that drops to 2 is reopened and the host returns
  // to the buttons.
  if (m_Mode == 2 && m_MemberNum != m_PrevMemberNum) ReopenRoom(), m_Mode = 1;
  if (host) gRoomPort->SetHelloValueA(m_MemberNum);
  m_MyIndex = gRoomPort->GetMyIndex();
  std::uint8_t* own = gRoomPort->MemberBlock(m_MyIndex);
  if (const vnetMemberName* table = gRoomPort->Members()) std::memcpy(m_MemberTable, table, sizeof m_MemberTable);
  if (own != nullptr) {
    own[kRoomStateAt] = std::uint8_t(m_MyState);
    std::memcpy(own + kRoomBlockNameAt, GameDataGetPlayerName(), kRoomNameBytes);
  }
  // Entries past the member count become null, so a pointer to a departed member's block does not
  // linger for the drawing code.
  for (int i = 0; i < kRoomMaxMembers; ++i) m_Blocks[i] = i < m_MemberNum ? gRoomPort->MemberBlock(i) : nullptr;
  // Member 0 is the host. If its block is missing, the last known state is kept.
  if (m_Blocks[0] != nullptr) m_HostState = m_Blocks[0][kRoomStateAt] != 0;
  if (gRoomPort->IsInGame()) {
    // Reaching game mode ends the timeout count. The member count is frozen here because
    // GetMemberNum reports it after the lobby closes, and m_Decide 1 marks a start rather than a
    // leave.
    m_StartRequested = 0;
    if (own != nullptr) own[kRoomStateAt] = 0;
    m_DispMemberMax = m_MemberNum;
    m_Phase = 2, m_Decide = 1;
  } else if (m_StartRequested && ++m_TimeOutCount >= kRoomTimeOutFrames) {
    platform::logf("全員がゲーム開始準備できず、、、タイムアウト");
    m_ExitReason = kRoomTimeOut;
    // Update reads the pads only while m_HostState is 0, and ActiveStep needs the decide key to
    // dismiss the timeout message. The cleared m_MyState goes out to the other consoles with the
    // next exchange.
    m_HostState = m_MyState = 0;
  }
}

// Undoes the closing done in ButtonStep. The message and wait counters restart so that the next
// decision goes through its full delay and window opening. The caller sets m_Mode, and gRoomPort
// must not be null.
void kra_menuEntry::ReopenRoom() {
  gRoomPort->SetAutoRefuse(0);
  m_RoomLimit = kRoomMaxMembers;
  gRoomPort->SetHelloValueB(m_RoomLimit);
  m_WinMode = m_MsgCount = m_DecideWait = 0;
}

// A later hit overwrites an earlier one: the most specific reason is the one shown.
void kra_menuEntry::CheckExits() {
  if (gRoomPort == nullptr) return;
  const bool client = m_Role != 1;
  // The fade is cancelled as well, since its black layer would otherwise cover the message.
  if (client && !gRoomPort->Joined()) m_ExitReason = kRoomHostLost, m_StartFade = m_StartFadeCount = 0;
  // Tested after the lost link, so a client that was kicked and is also no longer joined reads
  // about the kick.
  if (gRoomPort->Kicked()) m_ExitReason = kRoomKicked;
  if (client && gRoomPort->Refused() == 1) m_ExitReason = kRoomFull;
  if (client && gRoomPort->NotAdmitted()) m_ExitReason = kRoomClosed;
}

void kra_menuEntry::Update(std::uint32_t held, std::uint32_t pressed, int elapsed) {
  // Once the host has decided, the pads no longer count.
  if (!m_HostState) UpdateKey(held, pressed);
  else static_cast<RoomKey&>(*this) = RoomKey{};
  // The exchange comes before CheckExits and the phase steps, so that they act on this frame's
  // members and host state.
  UpdateVsItemNet();
  RoomGlowStep(m_GlowA, m_GlowADir);
  RoomGlowStep(m_GlowB, m_GlowBDir);
  AnimStep(elapsed);
  CheckExits();
  if (m_Phase == 0) {
    if (SlideIn(elapsed)) m_Phase = 1;
  } else if (m_Phase == 1) {
    ActiveStep();
  } else {
    m_MyState = 0;
    // The pause is armed when the count passes kRoomLeaveFrames, which is on the 61st frame, and
    // the slide starts on the frame after.
    if (!m_LeaveArmed) m_LeaveArmed = ++m_LeaveCount > kRoomLeaveFrames;
    else if (SlideOut(elapsed)) m_Done = 1;
  }
  // The layer's own step pauses while the start fade runs, as the game mode is being entered.
  if (gRoomPort == nullptr || m_StartFade) return;
  gRoomPort->Update();
  // A failure of the layer ends the lobby at once, without a message or the slide out.
  if (gRoomPort->Error() != 0) m_HostDown = m_Done = 1;
}

void kra_menuEntry::ActiveStep() {
  // The count is pinned at its last value, which keeps the screen fully dark, while clearing
  // m_StartFade lets Update step the layer again. The exchange raises the flag again on later
  // frames, but the pinned count clears it here in the same frame.
  if (m_StartFade && ++m_StartFadeCount >= kRoomStartFadeFrames) m_StartFadeCount = kRoomStartFadeFrames, m_StartFade = 0;
  // An exit reason takes over from every mode, so no kick or start decision can be made under the
  // message. The decide key then leaves with m_Decide 0.
  if (m_ExitReason != 0) {
    if (!MsgReady()) return;
    m_MsgKind = m_ExitReason;
    if (m_KeyDecide) {
      m_Sound = 1, m_Phase = 2, m_Decide = 0;
      platform::logf("===== exit kickout =====");
    }
    return;
  }
  if (m_Mode == 0 && m_WinMode == 1) {
    if (MsgReady()) KickWinUpdate();
  } else if (m_Mode == 0) {
    GridStep();
  } else if (m_Mode == 1) {
    ButtonStep();
  } else if (m_DecideWait < kRoomDecideWaitFrames) {
    // Keys are ignored during this wait. If the member count changes meanwhile, UpdateVsItemNet
    // reopens the room and the wait starts over next time.
    ++m_DecideWait;
  } else if (MsgReady()) {
    DecisionStep();
  }
}

// Cells 0..4 in three columns and two rows; the place of cell 5 belongs to the buttons.
void kra_menuEntry::GridStep() {
  const int v = Vertical(), h = Horizontal();
  if (v != 0 || h != 0) m_Sound = 3;
  // Column 2 has a member cell only in row 0, so a vertical step from it goes to the buttons: up
  // wraps round to leave, down goes to start.
  if (v != 0 && m_KickCol == 2) {
    m_Mode = 1, m_Button = v < 0 ? 1 : 0;
  } else if (v != 0) {
    m_KickRow = (m_KickRow + v + kGridRows) % kGridRows;
  } else if (h != 0 && m_KickRow == 1 && m_KickCol == (h < 0 ? 0 : 1)) {
    // Stepping left from cell 3 or right from cell 4 would land on the place of cell 5, so both go
    // to the start button instead.
    m_Mode = 1, m_Button = 0;
  } else if (h != 0) {
    // Adding the column count keeps the remainder from going negative: left from column 0 gives (0
    // - 1 + 3) % 3 = 2.
    m_KickCol = (m_KickCol + h + kGridColumns) % kGridColumns;
  }
  if (!m_KeyDecide) return;
  const int cell = KickCell();
  // Cell 0 is the host and cannot be kicked. With three members, cells 1 and 2 open the window
  // while 3 and 4 only give the refusal sound.
  if (cell != 0 && cell < m_MemberNum) m_Sound = 1, m_WinMode = 1;
  else m_Sound = 2;
}

void kra_menuEntry::ButtonStep() {
  if (m_Role == 1) {
    // Only the host can leave the buttons. Stepping past either end goes to cell 2, left goes to
    // cell 4 and right wraps round to cell 3, mirroring the exits in GridStep.
    const int v = Vertical(), h = Horizontal();
    if (v != 0 || h != 0) m_Sound = 3;
    if (v != 0 && m_Button + v >= 0 && m_Button + v <= 1) m_Button += v;
    else if (v != 0) m_Mode = 0, m_KickCol = 2, m_KickRow = 0;
    else if (h != 0) m_Mode = 0, m_KickCol = h < 0 ? 1 : 0, m_KickRow = 1;
  }
  // The mode is tested again because the cursor may have moved to the grid in this same frame, and
  // a decide press must not then act on a button.
  if (!m_KeyDecide || m_Mode != 1) return;
  m_Sound = 1;
  if (m_Button == 1) {
    m_Phase = 2, m_Decide = 0;
  } else if (m_MemberNum >= 2) {
    // Closed while the host decides: a console that asks now is refused as too late.
    gRoomPort->SetAutoRefuse(1);
    // The current count is announced as the room's limit, so a room of three shows as full at
    // three.
    m_RoomLimit = m_MemberNum;
    gRoomPort->SetHelloValueB(m_RoomLimit);
    m_WinMode = 2, m_Mode = 2;
  }
}

void kra_menuEntry::KickWinUpdate() {
  if (m_KeyDecide) {
    m_Sound = 1;
    m_WinMode = m_MsgCount = 0;
    // The table was copied earlier in this same Update, so the cell is looked up among the current
    // entries. When no entry is found nobody is kicked, though the window still closes.
    if (const vnetMemberName* entry = RoomKickEntry(m_MemberTable, KickCell())) gRoomPort->Kick(entry->mac);
    platform::logf("===== kickout to player =====");
  } else if (m_KeyCancel) {
    m_Sound = 2;
    m_WinMode = m_MsgCount = 0;
    platform::logf("===== kickout cancel =====");
  }
}

void kra_menuEntry::DecisionStep() {
  if (m_KeyDecide) {
    m_Sound = 1;
    // The next exchange writes this 1 into the own block. Every console, the host included, reads
    // it from member 0's block as m_HostState, which stops the pads and starts the countdown to
    // GameStart.
    m_MyState = 1, m_Decide = 1, m_WinMode = 0;
  } else if (m_KeyCancel) {
    ReopenRoom();
    m_Sound = 2, m_Mode = 1;
  }
}

void kra_menuEntry::CellNames(char shown[kRoomMaxMembers][kRoomShownBytes]) const {
  const char* names[kRoomMaxMembers] = {};
  // The own name comes straight from the game data, so it shows even without a member block.
  // Another member without a block passes a null name on.
  for (int i = 0; i < m_MemberNum; ++i)
    names[i] = i == m_MyIndex ? GameDataGetPlayerName()
               : m_Blocks[i] != nullptr ? reinterpret_cast<const char*>(m_Blocks[i] + kRoomBlockNameAt)
                                        : nullptr;
  RoomDisplayNames(names, m_MemberNum, shown);
}

void kra_menuEntry::DrawCells() const {
  char shown[kRoomMaxMembers][kRoomShownBytes] = {};
  CellNames(shown);
  for (int cell = 0; cell < kRoomMaxMembers; ++cell) {
    // Cell 4, for example, is column 1 of row 1 and lies at x 160, y 152.
    const float x = 8.0f + kCellPitchX * float(cell % kGridColumns), y = 72.0f + kCellPitchY * float(cell / kGridColumns);
    DrawCellFrame(x, y, 144, 64, m_Mode == 0 && cell == KickCell());
    if (cell == 0) Piece(kRoomHostBadge, x + 4, y + 4);
    Piece(RoomCellNumber(cell), x + 124, y + 4, 0, 0, cell == m_MyIndex ? m_GlowB : 1.0f);
    if (cell < m_MemberNum) Piece(kRoomOccupied, x + 116, y + 40);
    if (cell < m_MemberNum) DrawGlyphs(shown[cell], x + 15, y + 23, 8);
  }
}

// The exit reason's message, else the kick window naming the member as its block holds the name
// (not the numbered form), else the decision window.
void kra_menuEntry::DrawWindows() const {
  if (m_MsgKind != 0 && m_Phase != 2) {
    const char* line[1] = {kReasonLine[m_MsgKind]};
    DrawMessage(m_Window.get(), line, 1, 123);
  } else if (m_ExitReason != 0 || m_WinMode == 1) {
    // The frame is drawn with no lines until the message count is reached, so the text appears
    // only once the window has opened.
    const bool open = m_WinMode == 1 && m_MsgCount >= kRoomMsgFrames;
    DrawMessage(m_Window.get(), kKickLines, open ? 4 : 0, 104);
    // Column 2 of row 1 would give index 5, one past the array. The block can also be null when
    // the member left while the window was up.
    const std::uint8_t* block = KickCell() < kRoomMaxMembers ? m_Blocks[KickCell()] : nullptr;
    if (open && block != nullptr) {
      char name[kRoomNameBytes + 1] = {};
      // The name field may fill all its bytes without a terminator, so it is copied into a zeroed
      // buffer one byte longer.
      std::memcpy(name, block + kRoomBlockNameAt, kRoomNameBytes);
      MenuTextPutScreenCenter({0, 86, 16, 16}, kMenuWhite, name, 0);
    }
  } else if (m_WinMode == 2 && m_MsgCount >= kRoomMsgFrames) {
    DrawMessage(m_Window.get(), kDecideLines, 4, 95);
  } else if (!m_HostState && !m_Done && (gRoomPort == nullptr || !gRoomPort->IsInGame())) {
    MenuCaptionDraw(1.0f);
  }
}

void kra_menuEntry::Render() {
  if (layer_ == nullptr) return;
  layer_->ClearSprites();
  MenuTextReset();
  DrawBack(kRoomGuideLobby);
  DrawCells();
  Piece(kRoomLabelPiece[m_Ante == 0 ? kRoomLabelNormal : kRoomLabelAnte], 16, 46);
  DrawMarks(88, 46, m_Ante, m_Ante, 0, 0);
  const RoomLabel label[2] = {kRoomLabelStart, kRoomLabelLeave};
  // A client gets only the leave button.
  for (int b = m_Role == 1 ? 0 : 1; b < 2; ++b) {
    const bool lit = m_Mode == 1 && m_Button == b;
    DrawButton(335, 140.0f + 40.0f * float(b), lit, lit ? m_GlowA : 1.0f);
    Piece(kRoomLabelPiece[label[b]], 360, 150.0f + 40.0f * float(b), 0, 0, lit ? m_GlowA : 1.0f);
  }
  DrawWindows();
  const float fade[4] = {0, 0, 0, float(m_StartFadeCount) / float(kRoomStartFadeFrames)};
  // After a timeout the fade count still stands at its end value, so filling here would paint the
  // message black. The fill comes last to cover everything else.
  if (m_ExitReason != kRoomTimeOut) layer_->FillRect(fade, 9, 0, 0, 480, 272);
}
