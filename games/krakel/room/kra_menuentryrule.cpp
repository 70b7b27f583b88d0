// The room rule screen; see kra_menuentryrule.h.
#include "games/krakel/room/kra_menuentryrule.h"

#include <algorithm>

#include "engine/graphics/v2dbase.h"
#include "games/krakel/menu/menu_text.h"
#include "games/krakel/room/room_intake.h"
#include "platform/kernel/log.h"

namespace {

const char* const kRuleCaption[2] = {"通常の対戦です。", "カスタマイズアクセサリーを賭けての対戦です。"};
const char* const kNoGoodLines[2] = {"カスタマイズアクセサリーを", "持っていないとプレイできません。"};

// Two is added because the remainder of a negative value is negative in C++: -1 gives 1 and 2
// gives 0. Values below -2 would not wrap.
int Wrap2(int value) { return (value + 2) % 2; }

}  // namespace

void kra_menuEntryRule::Init(vlib::graphics::v3dWorld* world, void (*frame)(void*), void* frameContext) {
  Open(world, kRuleCaption[0]);
  WindowOpen();
  BackdropOpen(frame, frameContext);
}

void kra_menuEntryRule::Term() {
  BackdropClose();
  Close();
  WindowClose();
}

void kra_menuEntryRule::Caption() const { MenuCaptionStart(kRuleCaption[m_Rule]); }

int kra_menuEntryRule::CheckForAnteBattle() {
  if (m_Rule == 0) return 0;
  // The cursor counts from 0, so cursor 1 asks for a worth of 2. A failure sets m_NoGood, which
  // stays set and keeps this returning 1 for an ante battle until Update clears it with the
  // message.
  if (RoomAccessoryWorth() < m_AnteCursor + 1) {
    platform::logf("===== no good for antebattle =====");
    m_NoGood = 1;
  }
  return m_NoGood != 0 ? 1 : 0;
}

void kra_menuEntryRule::Update(std::uint32_t held, std::uint32_t pressed, int elapsed) {
  UpdateKey(held, pressed);
  AnimStep(elapsed);
  if (m_Phase == 0) {
    if (SlideIn(elapsed)) m_Phase = 1;
  } else if (m_Phase == 2) {
    m_Blink -= 0.1f;
    // The alpha drops by 0.1 a frame and jumps back to full at half, which makes the chosen button
    // flicker while leaving.
    if (m_Blink <= 0.5f) m_Blink = 1.0f;
    if (!m_LeaveArmed) m_LeaveArmed = 1;
    else if (SlideOut(elapsed)) m_Done = 1;
  } else if (m_NoGood) {
    // No step runs while the refusal is up, so the press that dismisses it cannot also make a
    // choice. Clearing m_MsgCount below makes the next refusal open its window from the start.
    if (!MsgReady()) return;
    m_MsgKind = 1;
    if (m_KeyDecide) m_Sound = 1, m_NoGood = m_MsgKind = m_MsgCount = 0;
  } else {
    if (m_SubMode == 0) {
      RuleStep();
    } else {
      ConfirmStep();
      // A count of 0 becomes -1 here and is set to 120, so the zero written by RuleStep or by a
      // cursor move starts a new pulse on the next confirm frame.
      m_PulseCount -= 1.0f;
      if (m_PulseCount < 0.0f) m_PulseCount = float(kRoomPulseFrames);
    }
    if (m_Rule == 1) AnteStep();
  }
}

void kra_menuEntryRule::RuleStep() {
  if (Vertical() != 0) {
    m_Sound = 3;
    m_Rule = Wrap2(m_Rule + Vertical());
    Caption();
  }
  if (m_KeyDecide) {
    m_Sound = 1;
    // A refusal replaces the decide sound and stays in the rule choice, so the level can be
    // lowered once the message is gone.
    if (CheckForAnteBattle()) m_Sound = 2;
    else m_SubMode = 1;
    m_PulseCount = 0.0f;
  } else if (m_KeyCancel) {
    m_Sound = 2;
    m_Phase = 2, m_Decide = 0;
  }
}

void kra_menuEntryRule::ConfirmStep() {
  if (Vertical() != 0) m_Sound = 3, m_PulseCount = 0.0f, m_Confirm = Wrap2(m_Confirm + Vertical());
  if (m_KeyDecide) {
    m_Sound = 1;
    // The level may have been raised since the rule choice: an accept is checked again.
    if (m_Confirm == 0 && CheckForAnteBattle()) {
      m_Sound = 2;
      // Returning here keeps the confirm step active, and the player is back in it after
      // dismissing the message.
      return;
    }
    // Both choices leave the screen. Only m_Decide tells the caller whether the rule was accepted.
    m_Phase = 2, m_Decide = m_Confirm == 0 ? 1 : 0;
  } else if (m_KeyCancel) {
    // Cancel only steps back to the rule choice. Leaving from the keyboard of this step needs the
    // second choice, while cancel in RuleStep leaves directly.
    m_Sound = 2, m_SubMode = 0;
  }
}

void kra_menuEntryRule::AnteStep() {
  if (Horizontal() == 0) return;
  m_Sound = 3;
  // The level stops at both ends, unlike the rule and confirm cursors, which wrap.
  m_AnteCursor = std::clamp(m_AnteCursor + Horizontal(), 0, kRoomMaxAnte - 1);
}

void kra_menuEntryRule::Render() {
  if (layer_ == nullptr) return;
  layer_->ClearSprites();
  MenuTextReset();
  DrawBack(kRoomGuideRule);
  DrawPlate(104, 66, 272, 32, m_Rule == 0);
  DrawWellPlate(104, 102, 272, 32, 296, m_Rule == 1);
  // Each plate's icon and word, highlighted on the chosen plate.
  const RoomLabel word[2] = {kRoomLabelNormal, kRoomLabelAnte};
  for (int rule = 0; rule < 2; ++rule) {
    const float y = 72.0f + 36.0f * float(rule);
    const bool lit = m_Rule == rule;
    Piece(RoomRuleIcon(rule, lit ? 1 : 0), 110, y);
    Piece(lit ? kRoomRuleWordLit[rule] : kRoomLabelPiece[word[rule]], 134, y);
  }
  // Marks up to the chosen level bright for an ante battle, half lit for a normal one.
  DrawMarks(299, 108, kRoomMaxAnte, m_AnteCursor + 1, m_Rule == 1 ? 0 : 1, 2);
  const RoomLabel choice[2] = {kRoomLabelOk, kRoomLabelBack};
  for (int i = 0; i < 2; ++i) {
    const bool lit = m_SubMode == 1 && m_Confirm == i;
    // Only the button under the cursor blinks, and only once the screen is leaving.
    const float alpha = lit && m_Phase == 2 ? m_Blink : 1.0f;
    DrawButton(335, 140.0f + 40.0f * float(i), lit, alpha);
    Piece(kRoomLabelPiece[choice[i]], 368.0f, 150.0f + 40.0f * float(i), 0, 0, alpha);
    // The mark beside the choice under the confirm cursor pulses.
    Piece(kRoomConfirmMark, 299, 136.0f + 42.0f * float(i), 0, 0,
          m_Confirm == i ? m_PulseCount / float(kRoomPulseFrames) : 1.0f);
  }
  // m_MsgKind becomes 1 when the window is ready, so until then the window is drawn without lines.
  // The text is also dropped while leaving.
  if (m_NoGood) DrawMessage(m_Window.get(), kNoGoodLines, m_MsgKind == 1 && m_Phase != 2 ? 2 : 0, 78, 104);
  else if (!m_Done) MenuCaptionDraw(1.0f);
}
