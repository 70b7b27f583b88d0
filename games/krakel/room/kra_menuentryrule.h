// The host's room rule: normal or ante battle and the ante level 1..3, then a confirm step. An
// ante room needs accessories worth at least its level; the check runs on the rule choice and
// again on accept, as the level can still be raised in the confirm step. Sounds are recorded as
// the last one asked for: 1 decide, 2 cancel or refusal, 3 cursor.
#pragma once

#include <cstdint>

#include "games/krakel/room/room_screen.h"

namespace vlib::graphics {
class v3dWorld;
}  // namespace vlib::graphics

constexpr int kRoomPulseFrames = 120;  // frames of the chosen confirm choice's pulse

class kra_menuEntryRule : public RoomMenuScreen {
 public:
  // `frame` renders one world frame while the backdrop loads.
  void Init(vlib::graphics::v3dWorld* world, void (*frame)(void*), void* frameContext);
  // One frame: `held` and `pressed` buttons, `elapsed` vertical blanks since the last frame.
  void Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  void Render();
  void Term();
  int GetRule() const { return m_Rule; }
  // The room's ante word: 0 normal battle, else the level 1..3.
  int GetAnte() const { return m_Rule == 0 ? 0 : m_AnteCursor + 1; }
  // 1 (and the message raised) when the ante battle is chosen and the accessories are not worth
  // the level.
  int CheckForAnteBattle();

  int m_SubMode = 0;  // 0 rule choice, 1 confirm
  int m_Rule = 0;     // 0 normal battle, 1 ante battle
  int m_AnteCursor = 0;  // level - 1
  int m_Confirm = 0;  // 0 accept, 1 leave
  int m_NoGood = 0;   // the worth check failed; the message is up until circle
  float m_PulseCount = 0.0f;  // frames left of the pulse, 120 down to 0
  float m_Blink = 1.0f;       // alpha of the chosen choice while leaving

 private:
  void RuleStep();
  void ConfirmStep();
  void AnteStep();
  void Caption() const;
};
