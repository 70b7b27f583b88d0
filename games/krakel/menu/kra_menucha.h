// The character select of story and challenge play: the five characters of one set (mode 0 the
// plain characters, mode 1 the heroes) stand on a turntable that left and right turn; circle opens
// the confirm box on the character in front and a second circle takes it. A hero is only to be had
// once every story stage of its area is cleared; until then it stands as a black silhouette and a
// decide on it is refused. Unlocked heroes show their two ability captions while in front.
#pragma once

#include <cstdint>
#include <string>

#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/menu_title.h"

namespace vlib::graphics {
class v2dBase;
class v3dLight;
class v3dModel;
class v3dWorld;
class v3dparticle;
}  // namespace vlib::graphics

constexpr int kChaPositions = 5;  // green, pink, red, blue, yellow
constexpr int kChaFrontStart = 2;  // red is in front first
constexpr int kChaTurnFrames = 300;  // turntable frames of a full turn (60 per second of motion)
constexpr float kChaTurnSpeed = 2.0f;  // turntable frames per vertical blank while turning

// Sound effects the screen asks for.
enum ChaSound { kChaSoundDecide = 1, kChaSoundRefuse = 2, kChaSoundCursor = 3 };

// The character id of position `position` (0..4) in `mode`: {3, 4, 0, 1, 2}, plus 5 for heroes.
int ChaCharacterId(int mode, int position);
// A hero of base id `base` is unlocked when stages 0..4 of its area are all cleared.
bool ChaHeroUnlocked(int base);
// The rest frame of `position` on the turntable: {180, 240, 0, 60, 120}.
int ChaRestFrame(int position);
// The turntable section of a turn that brings `position` to the front, as start and end frames;
// `dir` -1 for left, +1 for right.
void ChaTurnSection(int dir, int position, int& start, int& end);
// Line `line` of the movement (caption 0) or special bomb (caption 1) text of the hero at
// `position` as shown (line 0 the title; empty past the last). The red hero's punch texts are shown
// as patched, on copies.
std::string ChaCaptionLine(int position, int caption, int line);

constexpr float kChaLampGlow = 20.0f;  // the lamps' glow value g: their light is (g², g²/10, g²/10)
constexpr float kChaGlowSize = 100.0f;  // world units across a lamp's glow
// The light the lit characters stand in, for this frame: its preset again (the stage's ambient
// and key light) and a warm light at each lamp's position `lamps` (world units), whose reach
// grows with its strength.
void ChaLightLamps(vlib::graphics::v3dLight& light, const float lamps[3][3]);
// The character selects' ten light sets, new: light 3 the backdrop's, 5 the white one, 7 the
// black silhouette light.
constexpr int kChaLightSets = 10, kChaBackdropLight = 3;
void ChaLightSetsCreate(vlib::graphics::v3dLight* (&lights)[kChaLightSets]);

class kra_menuCha {
 public:
  void SetOwner(const std::int32_t* textureIds) { owner_ = textureIds; }
  // Mode 0 the plain set, 1 the heroes (their locks read from the game data now). With a world
  // and `frame` (one world frame while the models load) the set stands on the turntable, a locked
  // hero in the black light; a model that does not load ends the program with status 1.
  void Init(vlib::graphics::v3dWorld* world, int mode, void (*frame)(void*) = nullptr, void* frameContext = nullptr);
  // One update after `elapsed` vertical blanks.
  void Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  void Render();
  void Term();
  int IsDecide() const { return m_Decide; }
  int GetChara() const { return m_Select; }
  int GetMode() const { return m_Mode; }

  int m_Mode = 0;
  int m_Select = kChaFrontStart;  // position in front
  int m_Unlocked[kChaPositions] = {};  // by position; mode 1 only
  int m_HeroSlot[kChaPositions] = {};  // by base id: -1 unlocked, else the base id; mode 1 only
  int m_State = 0;    // 0 intro, 1 selecting, 4 exit
  int m_Confirm = 0;  // the confirm box is open
  int m_ExitStarted = 0;
  int m_Done = 0;
  int m_Decide = 0;
  int m_Turning = 0;
  int m_TurnDir = 0;          // -1 left, +1 right
  int m_TurnStarted = 0;
  int m_TurnStart = 0, m_TurnEnd = 0;  // turntable frames of the running turn
  float m_TurnTime = 0.0f;    // turntable frame now
  int m_TurnFrame = 0;        // the turntable's rest frame
  float m_PanelOfs[3] = {216.0f, 248.0f, 280.0f};  // pixels
  float m_PanelSpeed[3] = {kMenuSlideSpeed, kMenuSlideSpeed, kMenuSlideSpeed};  // pixels per vertical blank
  float m_CaptionOfs[2] = {216.0f, 176.0f};  // pixels
  float m_CaptionSpeed[2] = {kMenuSlideSpeed, kMenuSlideSpeed};  // pixels per vertical blank
  int m_Sound = 0;  // the last sound effect asked for (ChaSound), 0 none
  int m_GuideAnim = 0, m_GuideFrame = 0;

 private:
  // The scene (kra_menucha_scene.cpp).
  void MakeScene();
  void MakeLights();
  void PlaceScene();
  void StepScene();
  void MakeGlows();
  void StepLamps();
  void Pose(int position, int motion);
  void ShowProfile(int position, bool shown);
  void PlayProfile(int motion);
  // Whether the shown profile of `position` has reached `seconds` of its motion (true when none is
  // shown).
  bool ProfileReached(int position, float seconds) const;
  void TermScene();
  void Frames(int count) const;

  void Intro(int elapsed);
  void Select(std::uint32_t pressed, int step);
  void StepTurn(int elapsed);
  void Exit(int elapsed);
  bool CaptionsShown() const;
  void DrawCaption(int caption) const;

  vlib::graphics::v3dWorld* world_ = nullptr;
  vlib::graphics::v2dBase* layer_ = nullptr;
  const std::int32_t* owner_ = nullptr;
  MenuPadRepeat repeat_;
  vlib::graphics::v3dModel* m_Chara[kChaPositions] = {};
  vlib::graphics::v3dModel* m_Profile[kChaPositions] = {};
  vlib::graphics::v3dModel* m_Turntable = nullptr;
  vlib::graphics::v3dModel* m_Backdrop = nullptr;
  vlib::graphics::v3dModel* m_LightModel[3] = {};
  vlib::graphics::v3dLight* m_Light[10] = {};
  vlib::graphics::v3dLight* m_StageLight = nullptr;  // the lit characters', with the lamps in it
  vlib::graphics::v3dparticle* m_Glow[3] = {};        // a glow at each lamp
  std::int32_t m_GlowTexture = -1;                    // the glow's picture in the texture registry
  int m_ProfileShown[kChaPositions] = {};
  void (*m_Frame)(void*) = nullptr;
  void* m_FrameContext = nullptr;
};
