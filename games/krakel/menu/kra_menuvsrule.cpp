// The versus rule screen; see kra_menuvsrule.h.
#include "games/krakel/menu/kra_menuvsrule.h"

#include <algorithm>
#include <cstdio>

#include "engine/graphics/v2dbase.h"
#include "engine/system/vlibdebug.h"
#include "games/krakel/battle/btl_pad.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/menu_run.h"
#include "games/krakel/menu/menu_text.h"
#include "platform/kernel/log.h"

namespace {

constexpr int kReadyAt = 2, kStageAt = 3;  // bytes of the member block
constexpr int kVsStageType = 21;           // game type of versus stage 0
constexpr int kWagerShown[kRoomMaxAnte + 1] = {3, 0, 1, 2};  // 3: no wager
constexpr int kKeyUp = 1, kKeyDown = 2, kKeyLeft = 4, kKeyRight = 8;
constexpr float kWhite[4] = {1, 1, 1, 1}, kGrey[4] = {0.4f, 0.4f, 0.4f, 1};
const char* const kRowNames[kVsRuleRows] = {"ＷＩＮＳ", "ＴＩＭＥ", "ＳＨＵＦＦＬＥ", "ＰＲＥＳＳＵＲＥ",
                                            "ＲＥＶＥＮＡＮＴ", "ＡＮＴＥ", "ＱＵＩＴ"};
const char* const kClientLines[2] = {"ホストが設定中です。", "×ボタン　キャンセルします。"};

int Wrap(int value, int count) { return (value % count + count) % count; }

}  // namespace

void kra_menuVsRule::Init(vlib::graphics::v3dWorld* world, int netRole, int ante) {
  Open(world, "ホストはＬボタンでアイテム設定ができます。");
  m_NetRole = netRole;
  m_Ante = std::clamp(ante, 0, kRoomMaxAnte);
  const int slots[kVsRuleSlots] = {kVsRuleRandom, 0, 1, 2, 3};
  std::copy(slots, slots + kVsRuleSlots, m_Slot);
  if (gRoomPort != nullptr) {
    gRoomPort->SetMemberRecords(BtlNetPads, kBtlNetPlayers);
    gRoomPort->ClearMemberData();
  }
  UpdateNet();
  const int defaults[kVsRuleRows - 1] = {2, 2, 0, 0, m_MemberNum >= 3 ? 1 : 0, kWagerShown[m_Ante]};
  std::copy(defaults, defaults + kVsRuleRows - 1, m_RuleSetting);
}

int kra_menuVsRule::RowMax(int row) const {
  constexpr int kMax[kVsRuleRows - 1] = {2, 4, 1, 1, 1, 0};
  if (row == 4 && m_MemberNum < 3) return 0;
  return row >= 0 && row < kVsRuleRows - 1 ? kMax[row] : 0;
}

int kra_menuVsRule::GetStageNum() {
  // Once leaving, the stage already sent stays: a fresh draw would differ from what the others hold.
  if (m_Phase != 3) m_Stage = m_Select == kVsRuleRandom ? int(vlibRand(kVsRuleRandom)) : m_Select;
  return m_Stage;
}

int kra_menuVsRule::ReadyCount() const {
  int ready = 0;
  for (int i = 0; i < m_MemberNum; ++i) ready += m_Ready[i] == 1 ? 1 : 0;
  return ready;
}

// The own block's ready and stage bytes out, every member's ready byte in (an absent block reads
// as not ready).
void kra_menuVsRule::UpdateNet() {
  if (gRoomPort == nullptr) return;
  m_MemberNum = std::clamp(gRoomPort->GetMemberCount(), 0, kRoomMaxMembers);
  if (std::uint8_t* own = gRoomPort->MemberBlock(gRoomPort->GetMyIndex())) {
    own[kReadyAt] = std::uint8_t(m_MyReady);
    own[kStageAt] = std::uint8_t(GetStageNum());
  }
  for (int i = 0; i < kRoomMaxMembers; ++i) {
    const std::uint8_t* block = i < m_MemberNum ? gRoomPort->MemberBlock(i) : nullptr;
    m_Ready[i] = block != nullptr ? block[kReadyAt] : 0;
  }
}

int kra_menuVsRule::Update(std::uint32_t, std::uint32_t, int elapsed) {
  // An input acts only in the frame whose key step ran, so that every console acts alike.
  m_KeyEvent = m_PadDecide = m_PadCancel = m_PadItem = 0;
  if (gRoomPort == nullptr || gRoomPort->Error() != 0) {
    m_Decide = 0, m_Done = 1;
    return 0;
  }
  gRoomPort->Update();
  if (m_Phase == 1 && m_MemberNum > 0 && ReadyCount() == m_MemberNum) {
    if (!m_GameStarted) gRoomPort->GameStart(), m_GameStarted = 1;
    if (gRoomPort->IsInGame() == 1) {
      if (gRoomPort->HasFrameData() == 0) return 1;
      UpdateKey();
    }
  }
  UpdateNet();
  if (m_Phase == 0) {
    m_Phase = SlideIn(elapsed) && ++m_Steps > kVsRuleMoveFrames ? 1 : 0;
  } else if (m_Phase == 1) {
    m_MyReady = 1;
    Active();
  } else {
    Exit(elapsed);
  }
  return 0;
}

void kra_menuVsRule::UpdateKey() {
  const int own = gRoomPort->GetMyIndex();
  if (m_NetRole != 1 && own >= 0 && own < kBtlNetPlayers && (BtlNetPads[own].pressed & kMenuPadCross)) {
    Leave(0, 0);
    m_Sound = 1;
  }
  keys_.Step(BtlNetPads[0].held);
  m_KeyEvent = keys_.vertical < 0 ? kKeyUp : keys_.vertical > 0 ? kKeyDown
             : keys_.horizontal < 0 ? kKeyLeft : keys_.horizontal > 0 ? kKeyRight : 0;
  const std::uint32_t pressed = BtlNetPads[0].pressed;
  if (pressed & kMenuPadCircle) m_PadDecide = 1;
  else if (pressed & kMenuPadCross) m_PadCancel = 1;
  else if (BtlNetPads[0].held & kMenuPadL) m_PadItem = 1;
}

void kra_menuVsRule::Active() {
  if (!m_Confirm) return m_Page == 0 ? Carousel() : RuleList();
  if (m_PadDecide) {
    m_Confirm = 0;
    Leave(m_RuleCursor == kVsRuleQuitRow ? 0 : 1, 0);
  } else if (m_PadCancel) {
    m_Confirm = 0;
  }
}

void kra_menuVsRule::Leave(int decide, int next) {
  m_Phase = 3;
  m_Decide = decide, m_Next = next;
  m_Done = m_Steps = m_ExitWait = m_LeaveArmed = 0;
}

// The exit: its first frame only marks it; then it waits (60 frames at most) for every member to
// drop its ready byte, then slides out.
void kra_menuVsRule::Exit(int elapsed) {
  m_MyReady = 0;
  if (!m_LeaveArmed) {
    m_LeaveArmed = 1;
    return;
  }
  if (m_ExitWait < kVsRuleExitWaitFrames && ReadyCount() != 0) {
    ++m_ExitWait;
    return;
  }
  m_ExitWait = kVsRuleExitWaitFrames;
  if (SlideOut(elapsed) && ++m_Steps > kVsRuleMoveFrames) m_Done = 1;
}

void kra_menuVsRule::Carousel() {
  if (m_Turning) {
    if (++m_TurnCount >= kVsRuleTurnCalls) m_TurnCount = m_Turning = 0, Rotate();
    return;
  }
  if (m_KeyEvent == kKeyLeft || m_KeyEvent == kKeyRight) {
    m_Turning = 1, m_TurnDir = m_KeyEvent == kKeyRight ? 1 : 0, m_Sound = 3;
  }
  if (m_PadDecide) {
    m_Sound = 1, m_Page = 1;
  } else if (m_PadItem) {
    Leave(1, 1);
    m_Sound = 1;
  }
}

void kra_menuVsRule::Rotate() {
  if (m_TurnDir == 0) {
    std::copy_backward(m_Slot, m_Slot + kVsRuleSlots - 1, m_Slot + kVsRuleSlots);
    m_Slot[0] = Wrap(m_Slot[1] - 1, kVsRulePanels);
  } else {
    std::copy(m_Slot + 1, m_Slot + kVsRuleSlots, m_Slot);
    m_Slot[kVsRuleSlots - 1] = Wrap(m_Slot[kVsRuleSlots - 2] + 1, kVsRulePanels);
  }
  m_Select = m_Slot[1];
}

void kra_menuVsRule::RuleList() {
  if (m_KeyEvent == kKeyUp || m_KeyEvent == kKeyDown) {
    m_RuleCursor = Wrap(m_RuleCursor + (m_KeyEvent == kKeyUp ? -1 : 1), kVsRuleRows);
    m_Sound = 3;
  } else if ((m_KeyEvent == kKeyLeft || m_KeyEvent == kKeyRight) && m_RuleCursor != 5) {
    m_Sound = 3;
    if (m_RuleCursor < 5) {
      int& value = m_RuleSetting[m_RuleCursor];
      value = Wrap(value + (m_KeyEvent == kKeyLeft ? -1 : 1), RowMax(m_RuleCursor) + 1);
    }
  }
  if (m_PadDecide) {
    m_Confirm = 1, m_Sound = 1;
  } else if (m_PadCancel) {
    m_Page = 0, m_Sound = 2;
  } else if (m_PadItem) {
    Leave(1, 1);
    m_Sound = 1;
  }
}

void kra_menuVsRule::Render() {
  if (layer_ == nullptr) return;
  layer_->ClearSprites();
  MenuTextReset();
  MenuScreenBack(layer_, m_Slide, 4);
  char line[48];
  const float* colour = m_Page == 1 ? kWhite : kGrey;
  if (m_Select == kVsRuleRandom) std::snprintf(line, sizeof line, "%s", "ＲＡＮＤＯＭ");
  else std::snprintf(line, sizeof line, "ＳＴＡＧＥ　%d", m_Select + 1);
  Plate(24, 43, 200, 28, m_Page == 0);
  Text(line, 32, 49, kWhite);
  for (int row = 0; row < kVsRuleRows; ++row) {
    const float y = 43.0f + 28.0f * float(row);
    Plate(244, y, 212, 24, m_Page == 1 && m_RuleCursor == row);
    Text(kRowNames[row], 248, y + 4, colour);
    if (row == kVsRuleQuitRow) continue;
    std::snprintf(line, sizeof line, "%d", row == 0 ? GetWins() : m_RuleSetting[row]);
    Text(line, 430, y + 4, colour);
  }
  if (m_Confirm && m_NetRole == 1) Plate(160, 120, 160, 40, true);
  if (m_NetRole != 1 && m_Phase != 3) DrawMessage(kClientLines, 2, 113);
  else if (!m_Done) MenuCaptionDraw(1.0f);
}

namespace {

// The stage the battles will use: member 0's byte 3 (a client's own draw of the random panel is
// not the host's).
int HostStage(kra_menuVsRule& screen) {
  const std::uint8_t* host = gRoomPort != nullptr ? gRoomPort->MemberBlock(0) : nullptr;
  return host != nullptr ? host[kStageAt] : screen.GetStageNum();
}

}  // namespace

void VsRuleDecide(kra_menu& menu, kra_menuVsRule& screen) {
  const int stage = HostStage(screen);
  platform::logf("krakel: vsrule decide %d next %d stage %d rules %d %d %d %d %d", screen.IsDecide(),
                 screen.GetNext(), stage, screen.GetWins(), screen.GetTime(), screen.GetShuffle(),
                 screen.GetPressure(), screen.GetRevenant());
  if (!screen.IsDecide()) {
    RoomLinkEnd();
    MenuLostRoom(menu, menu.launchMode);
    return;
  }
  menu.m_RuleValue = screen.GetNext() ? screen.GetTime() : screen.GetWins();
  menu.m_StageNum = stage + kVsStageType;
  menu.m_RuleTime = screen.GetTime();
  menu.m_RuleShuffle = screen.GetShuffle();
  menu.m_RulePressure = screen.GetPressure();
  menu.m_RuleRevenant = screen.GetRevenant();
  menu.m_State = screen.GetNext() ? kMenuVsItem : kMenuCharaVs;
  if (gRoomPort != nullptr) gRoomPort->GameEnd();
}
