// The room search screen; see kra_menusearch.h.
#include "games/krakel/room/kra_menusearch.h"

#include <algorithm>
#include <cstdio>

#include "engine/graphics/v2dbase.h"
#include "games/krakel/menu/menu_text.h"
#include "platform/kernel/log.h"

namespace {

// Lists the rooms the link reports and asks to join the one under the cursor. Each Update steps
// the pad, then UpdateVsItemNet rebuilds m_Rows, then the state decides what the pad may do. A
// press travels over two frames: ItemSelect and CheckForAnteBattle set m_JoinState to 3, and the
// next UpdateVsItemNet calls Join, which either freezes the list and starts the slide out or turns
// the state into a message. m_Phase runs 0 sliding in, 1 open, 2 sliding out, and m_Done marks the
// end.
constexpr float kRowTop = 84.0f, kRowStep = 28.0f;  // pixels
const char* const kNoGoodLines[2] = {"カスタマイズアクセサリーを", "持っていないとプレイできません。"};
const char* const kHostGoneLine[1] = {"ホストがいなくなりました。"};

}  // namespace

void kra_menuSearch::Init(vlib::graphics::v3dWorld* world, int netActive, void (*frame)(void*), void* frameContext) {
  Open(world, "入室する部屋を選んで下さい。");
  WindowOpen();
  if (!netActive) {
    platform::logf("===== vnet_Initialize before search =====");
    // A link that does not start ends the screen at once, so the backdrop and the first list read
    // below are skipped.
    if (!RoomLinkStart(false, 0)) m_NoNet = m_Done = 1;
    platform::logf("===== vnet_Initialize after search =====");
  }
  if (m_NoNet) return;
  BackdropOpen(frame, frameContext);
  UpdateVsItemNet();
}

void kra_menuSearch::Term() {
  BackdropClose();
  WindowClose();
  Close();
}

// Reads m_Rows[m_Cursor] without a count check, so the caller rules out an empty list first. With
// ante 2 and a worth of 1 the state becomes 1 and the result is 1; with a worth of 2 they become 3
// and 0.
int kra_menuSearch::CheckForAnteBattle() {
  const int ante = m_Rows[m_Cursor].ante;
  if (ante != 0 && RoomAccessoryWorth() < ante) {
    platform::logf("===== no good for antebattle =====");
    m_JoinState = 1;
  }
  if (m_JoinState != 0) return 1;
  m_JoinState = 3;
  return 0;
}

void kra_menuSearch::UpdateVsItemNet() {
  if (gRoomPort == nullptr) return;
  if (!m_Joined) {
    int count = 0;
    const vnetHostEntry* entries = gRoomPort->Rooms(&count);
    m_ListCount = RoomListBuild(entries, count, m_Rows);
    // A shrinking list pulls the cursor up to its last row.
    m_Cursor = std::max(0, std::min(m_Cursor, m_ListCount - 1));
    // Runs after the rebuild, so Join sees this frame's rows and a clamped cursor.
    if (m_JoinState == 3) Join();
  }
  gRoomPort->Update();
  if (gRoomPort->Error() != 0) m_HostDown = m_Done = 1;
}

// A room that went away since the press is a refused join.
void kra_menuSearch::Join() {
  const RoomRow& row = m_Rows[m_Cursor];
  // After the clamp only an empty list fails the first test, and the && then keeps SelectHost from
  // getting a row that no longer counts.
  const bool accepted = m_Cursor < m_ListCount && gRoomPort->SelectHost(row.mac) == 0;
  if (accepted) {
    m_RoomAnte = row.ante;
    m_Decide = 1, m_Phase = 2, m_Joined = 1;
    platform::logf("===== ok host connect =====");
  } else {
    // Takes back the m_Decide that ItemSelect set at the press.
    m_Decide = 0, m_JoinState = 2;
    platform::logf("===== no host connect =====");
  }
  platform::logf("===== connect to host(%02x:%02x:%02x:%02x:%02x:%02x) ===== ", row.mac[0], row.mac[1], row.mac[2],
                 row.mac[3], row.mac[4], row.mac[5]);
}

void kra_menuSearch::Update(std::uint32_t held, std::uint32_t pressed, int elapsed) {
  UpdateKey(held, pressed);
  UpdateVsItemNet();
  AnimStep(elapsed);
  if (m_Phase == 0) {
    if (SlideIn(elapsed)) m_Phase = 1;
  } else if (m_Phase == 2) {
    // The first Update that finds phase 2 only arms the leave; SlideOut runs from the next one.
    if (!m_LeaveArmed) m_LeaveArmed = 1;
    else if (SlideOut(elapsed)) m_Done = 1;
  } else if (m_JoinState == 0) {
    ItemSelect();
  } else if (m_JoinState != 3 && MsgReady()) {
    m_MsgKind = m_JoinState;
    if (m_KeyDecide) m_Sound = 1, m_JoinState = m_MsgKind = m_MsgCount = 0;
  }
}

void kra_menuSearch::ItemSelect() {
  // An empty list gives last = 0, so both directions leave the cursor on 0 and sound 2.
  const int last = std::max(0, std::min(m_ListCount, kRoomListRows) - 1);
  if (m_KeyDir == kRoomKeyUp) m_Sound = m_Cursor > 0 ? 3 : 2, m_Cursor = std::max(0, m_Cursor - 1);
  if (m_KeyDir == kRoomKeyDown) m_Sound = m_Cursor < last ? 3 : 2, m_Cursor = std::min(last, m_Cursor + 1);
  if (m_KeyDecide) {
    if (m_ListCount == 0 || CheckForAnteBattle()) {
      m_Sound = 2;
    } else {
      m_Sound = 1;
      m_Decide = 1;
    }
  } else if (m_KeyCancel) {
    m_Sound = 2;
    m_Phase = 2;
  }
}

void kra_menuSearch::DrawRow(int r) const {
  const RoomRow& row = m_Rows[r];
  const float y = kRowTop + kRowStep * float(r);
  DrawPlate(8, y, 464, 24, r == m_Cursor);
  DrawGlyphs(row.name, 22, y + 4, kRoomNameBytes / 2);
  DrawWords(row.ante == 0 ? "ＮＯＲＭＡＬ　ＢＡＴＴＬＥ" : "ＡＮＴＥ", row.ante == 0 ? 174.0f : 190.0f, y + 4);
  if (row.ante != 0) DrawMarks(283, y + 2, kRoomMaxAnte, row.ante, 0, 2);
  // Members and limit are single digits: the list keeps only rooms of up to five.
  const char* digits = MenuSjis("０１２３４５６７８９");
  char members[16];
  // One full-width digit is two bytes, so 3 of 5 members reads from offsets 6 and 10 and writes
  // six bytes and the terminator.
  std::snprintf(members, sizeof members, "%.2s%s%.2s", digits + 2 * row.members, MenuSjis("／"), digits + 2 * row.limit);
  DrawGlyphs(members, 406, y + 4, 3);
}

// Four corners and four edges around the list and its header.
void kra_menuSearch::DrawFrame() const {
  constexpr float kLeft = 4, kTop = 40, kRight = 476, kBottom = 232, kCorner = 8, kEdge = 4;  // pixels
  for (float x : {kLeft, kRight - kCorner})
    for (float y : {kTop, kBottom - kCorner}) Piece(kRoomFrameCorner, x, y);
  Piece(kRoomFrameEdge, kLeft + kCorner, kTop, kRight - kLeft - 2 * kCorner, kEdge);
  Piece(kRoomFrameEdge, kLeft + kCorner, kBottom - kEdge, kRight - kLeft - 2 * kCorner, kEdge);
  Piece(kRoomFrameEdge, kLeft, kTop + kCorner, kEdge, kBottom - kTop - 2 * kCorner);
  Piece(kRoomFrameEdge, kRight - kEdge, kTop + kCorner, kEdge, kBottom - kTop - 2 * kCorner);
}

void kra_menuSearch::Render() {
  if (layer_ == nullptr) return;
  layer_->ClearSprites();
  MenuTextReset();
  DrawBack(kRoomGuideSearch);
  const bool message = m_JoinState == 1 || m_JoinState == 2;
  for (int r = 0; !m_Joined && r < m_ListCount; ++r) DrawRow(r);
  DrawFrame();
  const char* const header[4] = {"ＨＯＳＴ", "ＲＯＯＭ", "ＰＬＡＹ", "ＭＯＤＥ"};
  const float headerX[4] = {54, 210, 282, 399};
  for (int i = 0; i < 4; ++i) DrawWords(header[i], headerX[i], 48);
  if (message) {
    // Until MsgReady lets Update set m_MsgKind, and again while leaving, the window gets no lines.
    const bool shown = m_Phase != 2 && m_MsgKind != 0;
    if (m_MsgKind == 2) DrawMessage(m_Window.get(), kHostGoneLine, shown ? 1 : 0, 123);
    else DrawMessage(m_Window.get(), kNoGoodLines, shown ? 2 : 0, 114);
  } else if (!m_Done) {
    MenuCaptionDraw(1.0f);
  }
}
