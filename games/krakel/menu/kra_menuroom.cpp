// The room screens' shared pieces, the room rule and the room search; see kra_menuroom.h.
#include "games/krakel/menu/kra_menuroom.h"

#include <algorithm>
#include <cstdio>

#include "engine/graphics/v2dbase.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/menu_run.h"
#include "games/krakel/menu/menu_text.h"
#include "platform/kernel/log.h"

namespace {

constexpr float kWhite[4] = {1, 1, 1, 1};
constexpr float kCell = 16.0f;  // pixels of a full-width glyph
constexpr int kOverlayPriority = 6, kWindowPriority = 7, kTextPriority = 8;
const char* const kNoGoodLines[2] = {"カスタマイズアクセサリーを", "持っていないとプレイできません。"};
const char* const kHostGoneLine[1] = {"ホストがいなくなりました。"};
constexpr float kRowTop = 84.0f, kRowStep = 28.0f;  // pixels

int Wrap2(int value) { return (value + 2) % 2; }

}  // namespace

void RoomKeys::Step(std::uint32_t held) {
  vertical = v_.Step(held);
  horizontal = h_.Step(held, kMenuPadLeft, kMenuPadRight);
}

void RoomGlowStep(float& value, float& direction) {
  double v = value;
  if (direction > 0) {
    v += 0.1;
    if (v >= 1.0) v = 1.0, direction = -1.0f;
  } else {
    v -= 0.05;
    if (v <= 0.4) v = 0.4, direction = 1.0f;
  }
  value = float(v);
}

void RoomScreen::Open(vlib::graphics::v3dWorld* world, const char* captionUtf8) {
  world_ = world;
  layer_ = MenuScreenLayer(world);
  MenuCaptionStart(captionUtf8);
}

void RoomScreen::Close() { MenuScreenLayerRelease(world_, layer_); }

bool RoomScreen::MsgReady() {
  if (m_MsgCount >= kRoomMsgFrames) return true;
  ++m_MsgCount;
  return false;
}

void RoomScreen::Text(const char* utf8, float x, float y, const float colour[4]) const {
  MenuTextPutColor(colour, MenuSjis(utf8), x, y, kCell, kCell, 0.0f);
}

void RoomScreen::Plate(float x, float y, float w, float h, bool lit, float alpha) const {
  const float plain[4] = {0.35f, 0.3f, 0.55f, alpha}, bright[4] = {0.95f, 0.7f, 0.2f, alpha};
  layer_->FillRect(lit ? bright : plain, 0, x, y, w, h);
}

void RoomScreen::DrawMessage(const char* const linesUtf8[], int lines, int firstY) const {
  const float black[4] = {0, 0, 0, float(m_MsgCount) / float(kRoomMsgFrames) * 0.8f};
  layer_->FillRect(black, kOverlayPriority, 0, 0, 480, 272);
  if (lines == 0) return;
  const float window[4] = {0.1f, 0.1f, 0.25f, 1.0f};
  layer_->FillRect(window, kWindowPriority, 100, 68, 280, 136);
  for (int i = 0; i < lines; ++i) MenuTextPutScreenCenter({0, float(firstY + 18 * i), 16, 16}, kMenuWhite, MenuSjis(linesUtf8[i]), 0);
}

// ---- Room rule ------------------------------------------------------------------------------------

void kra_menuEntryRule::Init(vlib::graphics::v3dWorld* world) {
  Open(world, "対戦ルールを選んで下さい。");
}

int kra_menuEntryRule::CheckForAnteBattle() {
  if (m_Rule == 0) return 0;
  m_NoGood = RoomAccessoryWorth() < m_AnteCursor + 1 ? 1 : 0;
  return m_NoGood;
}

void kra_menuEntryRule::Update(std::uint32_t held, std::uint32_t pressed, int elapsed) {
  keys_.Step(held);
  if (m_Phase == 0) {
    if (SlideIn(elapsed)) m_Phase = 1;
  } else if (m_Phase == 2) {
    if (!m_LeaveArmed) m_LeaveArmed = 1;
    else if (SlideOut(elapsed)) m_Done = 1;
  } else if (m_NoGood) {
    if (!MsgReady()) return;
    m_MsgKind = 1;
    if (pressed & kMenuPadCircle) m_Sound = 1, m_NoGood = m_MsgKind = m_MsgCount = 0;
  } else {
    if (m_SubMode == 0) RuleStep(pressed);
    else ConfirmStep(pressed);
    // The level stays adjustable in both steps while the ante battle is chosen.
    if (m_Rule == 1 && keys_.horizontal != 0) {
      m_Sound = 3;
      m_AnteCursor = std::clamp(m_AnteCursor + keys_.horizontal, 0, kRoomMaxAnte - 1);
    }
  }
}

void kra_menuEntryRule::RuleStep(std::uint32_t pressed) {
  if (keys_.vertical != 0) {
    m_Sound = 3;
    m_Rule = Wrap2(m_Rule + keys_.vertical);
    MenuCaptionStart(m_Rule == 0 ? "通常の対戦を行います。" : "アクセサリーを賭けて対戦します。");
  }
  if (pressed & kMenuPadCircle) {
    m_Sound = 1;
    if (CheckForAnteBattle()) m_Sound = 2;
    else m_SubMode = 1;
  } else if (pressed & kMenuPadCross) {
    m_Sound = 2;
    m_Phase = 2, m_Decide = 0;
  }
}

void kra_menuEntryRule::ConfirmStep(std::uint32_t pressed) {
  if (keys_.vertical != 0) m_Sound = 3, m_Confirm = Wrap2(m_Confirm + keys_.vertical);
  if (pressed & kMenuPadCircle) {
    m_Sound = 1;
    // The level may have been raised since the rule choice: an accept is checked again.
    if (m_Confirm == 0 && CheckForAnteBattle()) {
      m_Sound = 2;
      return;
    }
    m_Phase = 2, m_Decide = m_Confirm == 0 ? 1 : 0;
  } else if (pressed & kMenuPadCross) {
    m_Sound = 2, m_SubMode = 0;
  }
}

void kra_menuEntryRule::Render() {
  if (layer_ == nullptr) return;
  layer_->ClearSprites();
  MenuTextReset();
  MenuScreenBack(layer_, m_Slide);
  Plate(104, 66, 272, 32, m_Rule == 0);
  Plate(104, 102, 272, 32, m_Rule == 1);
  Text("ＮＯＲＭＡＬ　ＢＡＴＴＬＥ", 120, 74, kWhite);
  Text("ＡＮＴＥ", 120, 110, kWhite);
  for (int level = 0; level < kRoomMaxAnte; ++level) {
    const float mark[4] = {1, 0.9f, 0.3f, m_Rule == 1 && level <= m_AnteCursor ? 1.0f : 0.25f};
    layer_->FillRect(mark, 1, 299.0f + 20.0f * float(level), 108, 18, 20);
  }
  const char* const choice[2] = {"ＯＫ", "ＢＡＣＫ"};
  for (int i = 0; i < 2; ++i) {
    Plate(335, 140.0f + 40.0f * float(i), 117, 32, m_SubMode == 1 && m_Confirm == i);
    Text(choice[i], 368.0f + 8.0f * float(i), 150.0f + 40.0f * float(i), kWhite);
  }
  if (m_NoGood) DrawMessage(kNoGoodLines, m_MsgKind == 1 && m_Phase != 2 ? 2 : 0, 96);
  else if (!m_Done) MenuCaptionDraw(1.0f);
}

// ---- Room search ----------------------------------------------------------------------------------

void kra_menuSearch::Init(vlib::graphics::v3dWorld* world, int netActive) {
  Open(world, "入室する部屋を選んで下さい。");
  if (!netActive && !RoomLinkStart(false, 0)) m_NoNet = m_Done = 1;
  UpdateVsItemNet();
}

int kra_menuSearch::CheckForAnteBattle() {
  const int ante = m_Rows[m_Cursor].ante;
  if (ante != 0 && RoomAccessoryWorth() < ante) m_JoinState = 1;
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
    m_Cursor = std::max(0, std::min(m_Cursor, m_ListCount - 1));
  }
  if (!m_Joined && m_JoinState == 3) {
    // A room that went away since the press is a refused join.
    const bool accepted = m_Cursor < m_ListCount && gRoomPort->SelectHost(m_Rows[m_Cursor].mac) == 0;
    if (accepted) {
      m_RoomAnte = m_Rows[m_Cursor].ante;
      m_Decide = 1, m_Phase = 2, m_Joined = 1;
    } else {
      m_Decide = 0, m_JoinState = 2;
    }
  }
  gRoomPort->Update();
  if (gRoomPort->Error() != 0) m_HostDown = m_Done = 1;
}

void kra_menuSearch::Update(std::uint32_t held, std::uint32_t pressed, int elapsed) {
  keys_.Step(held);
  UpdateVsItemNet();
  if (m_Phase == 0) {
    if (SlideIn(elapsed)) m_Phase = 1;
  } else if (m_Phase == 2) {
    if (!m_LeaveArmed) m_LeaveArmed = 1;
    else if (SlideOut(elapsed)) m_Done = 1;
  } else if (m_JoinState == 0) {
    ItemSelect(pressed);
  } else if (m_JoinState != 3 && MsgReady()) {
    m_MsgKind = m_JoinState;
    if (pressed & kMenuPadCircle) m_Sound = 1, m_JoinState = m_MsgKind = m_MsgCount = 0;
  }
}

void kra_menuSearch::ItemSelect(std::uint32_t pressed) {
  const int last = std::max(0, std::min(m_ListCount, kRoomListRows) - 1);
  if (keys_.vertical < 0) m_Sound = m_Cursor > 0 ? 3 : 2, m_Cursor = std::max(0, m_Cursor - 1);
  if (keys_.vertical > 0) m_Sound = m_Cursor < last ? 3 : 2, m_Cursor = std::min(last, m_Cursor + 1);
  if (pressed & kMenuPadCircle) {
    if (m_ListCount == 0 || CheckForAnteBattle()) {
      m_Sound = 2;
    } else {
      m_Sound = 1;
      m_Decide = 1;
    }
  } else if (pressed & kMenuPadCross) {
    m_Sound = 2;
    m_Phase = 2;
  }
}

void kra_menuSearch::Render() {
  if (layer_ == nullptr) return;
  layer_->ClearSprites();
  MenuTextReset();
  MenuScreenBack(layer_, m_Slide);
  const char* const header[4] = {"ＨＯＳＴ", "ＲＯＯＭ", "ＰＬＡＹ", "ＭＯＤＥ"};
  const float headerX[4] = {54, 210, 282, 399};
  for (int i = 0; i < 4; ++i) Text(header[i], headerX[i], 48, kWhite);
  for (int r = 0; !m_Joined && r < m_ListCount; ++r) {
    const RoomRow& row = m_Rows[r];
    const float y = kRowTop + kRowStep * float(r);
    Plate(8, y, 464, 24, r == m_Cursor);
    if (m_JoinState == 1 || m_JoinState == 2) continue;  // the texts would show through the message
    MenuTextPutColor(kWhite, row.name, 22, y + 4, kCell, kCell, 0.0f);
    Text(row.ante == 0 ? "ＮＯＲＭＡＬ　ＢＡＴＴＬＥ" : "ＡＮＴＥ", row.ante == 0 ? 174.0f : 190.0f, y + 4, kWhite);
    for (int level = 0; row.ante != 0 && level < kRoomMaxAnte; ++level) {
      const float mark[4] = {1, 0.9f, 0.3f, level < row.ante ? 1.0f : 0.25f};
      layer_->FillRect(mark, 1, 283.0f + 20.0f * float(level), y + 2, 18, 20);
    }
    const char* digits = MenuSjis("０１２３４５６７８９");
    const char* slash = MenuSjis("／");
    char members[16];
    std::snprintf(members, sizeof members, "%.2s%s%.2s", digits + 2 * row.members, slash, digits + 2 * row.limit);
    MenuTextPutColor(kWhite, members, 406, y + 4, kCell, kCell, 0.0f);
  }
  if (m_JoinState == 1 || m_JoinState == 2) {
    const bool shown = m_Phase != 2 && m_MsgKind != 0;
    if (m_MsgKind == 2) DrawMessage(kHostGoneLine, shown ? 1 : 0, 123);
    else DrawMessage(kNoGoodLines, shown ? 2 : 0, 114);
  } else if (!m_Done) {
    MenuCaptionDraw(1.0f);
  }
}

// ---- Decisions ------------------------------------------------------------------------------------

namespace {

void LeaveRoom(kra_menu& menu) {
  RoomLinkEnd();
  MenuLostRoom(menu, menu.launchMode);
}

}  // namespace

void RoomRuleDecide(kra_menu& menu, bool decided, int ante) {
  platform::logf("krakel: rule decide %d ante %d", decided ? 1 : 0, ante);
  if (!decided) {
    menu.m_State = kMenuTitle;
    return;
  }
  menu.m_State = kMenuEntry;
  menu.m_Ante = ante;
  menu.m_NetRole = 1;
}

void RoomSearchDecide(kra_menu& menu, const kra_menuSearch& search) {
  const bool joined = search.IsDecide() && !search.m_NoNet && !search.m_HostDown;
  platform::logf("krakel: search joined %d ante %d rooms %d", joined ? 1 : 0, search.GetRoom(), search.m_ListCount);
  if (!joined) {
    LeaveRoom(menu);
    return;
  }
  menu.m_State = kMenuEntry;
  menu.m_Ante = search.GetRoom();
  menu.m_NetRole = 0;
  menu.m_NetActive = 1;
}

void RoomEntryDecide(kra_menu& menu, const kra_menuEntry& lobby) {
  const bool started = lobby.IsDecide() && !lobby.m_HostDown && !lobby.m_NoNet && lobby.m_ExitReason != kRoomTimeOut &&
                       lobby.GetMemberNum() >= 2;
  platform::logf("krakel: lobby decide %d members %d reason %d", started ? 1 : 0, lobby.GetMemberNum(),
                 lobby.m_ExitReason);
  menu.m_MemberNum = lobby.GetMemberNum();
  if (started) {
    RoomStartBattle(menu, lobby.HandOver());
    return;
  }
  if (lobby.m_Role != 1 && gRoomPort != nullptr) gRoomPort->CancelJoin();
  LeaveRoom(menu);
}
