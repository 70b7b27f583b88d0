// The challenge result: the player's character poses in front of the menus' backdrop, by the rank
// the run reached, while panels slide in with the run's score, its time bonus, their sum and the
// record of the challenge mode, with the ranks of the run and of the record. Circle, once the
// panels are in, slides them out; the challenge menu follows.
#pragma once

#include <cstdint>

#include "games/krakel/menu/menu_screen.h"

namespace vlib::graphics {
class v2dBase;
class v3dLight;
class v3dModel;
class v3dWorld;
}  // namespace vlib::graphics

constexpr int kResultDigits = 6;
constexpr std::int32_t kResultMax = 999999;  // the most six digits show

// The six digits of `value` as shown, most significant first: clamped to 0..999999 first, so that
// an empty record (-1) shows zeros and a large score nines.
void ChallengeResDigits(std::int32_t value, int digits[kResultDigits]);
// The pose of `character` (0..9) for `rank` (0..6): its motion file and whether it loops (a pose
// that does not loop holds its last frame).
const char* ChallengeResPose(int character, int rank, bool& looped);
// The model file of `character` (0..9).
const char* ChallengeResModel(int character);

class kra_menuChallengeRes {
 public:
  void SetOwner(const std::int32_t* textureIds) { m_Shared = textureIds; }
  void SetMode(int mode) { m_Mode = mode; }
  // Reads the run's and the record's numbers; with a world also the backdrop and the posing
  // character (`frame` renders one world frame while they load; a model that does not load ends
  // the program with status 1).
  int Init(vlib::graphics::v3dWorld* world, int character, void (*frame)(void*) = nullptr, void* frameContext = nullptr);
  void Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  void Render();
  int Term();

  float m_SlideX = kMenuGuideOut;  // pixels the panels lie right of their place
  float m_SlideSpeed = kMenuSlideSpeed;  // pixels per vertical blank
  int m_Done = 0;
  int m_OutStarted = 0;
  int m_Phase = 0;  // 0 sliding in, 1 shown, 2 sliding out
  int m_Mode = 0;   // challenge mode 0..3
  int m_Face[2] = {};  // the run's character, the record holder's
  std::int32_t m_Score = 0, m_TimeBonus = 0, m_Total = 0, m_Record = 0;
  int m_Rank[2] = {};  // the run's rank 0..6, the record's
  int m_GuideAnim = 0, m_GuideFrame = 0;
  int m_Decide = 0;
  int m_PoseLooped = 0;  // the character's pose loops
  int m_Sound = 0;  // the last sound effect asked for: 1 decide

 private:
  void DrawNumber(int row, std::int32_t value) const;
  void DrawPanels() const;
  void Frames(int count) const;

  vlib::graphics::v2dBase* m_Layer = nullptr;
  MenuBackdrop m_Backdrop;
  vlib::graphics::v3dModel* m_Chara = nullptr;
  vlib::graphics::v3dWorld* m_World = nullptr;
  const std::int32_t* m_Shared = nullptr;
  void (*m_Frame)(void*) = nullptr;
  void* m_FrameContext = nullptr;
};
