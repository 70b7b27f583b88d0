// The area-clear scene: the area's hero as a full-screen picture, with the hero's model and a sign
// model playing their motions in front of it, for 120 frames. After an area
// (final 0) the screen fades to black in 11 frames and the game data is saved; after the last area
// (final 1) the screen turns white while four lines of story fade in, then the lines stay for 360
// frames. It cannot be skipped. The white fade is counted in vertical blanks, so a long frame
// speeds it up; every other wait is counted in frames.
#pragma once

#include <cstdint>

namespace vlib::graphics {
class v2dBase;
class v3dLight;
class v3dModel;
class v3dWorld;
}  // namespace vlib::graphics

class kra_clearDirection {
 public:
  enum State { kStart, kScene, kWhiten, kText, kFadeSave, kSaved, kEnd };
  static constexpr int kSceneFrames = 120, kWhitenFrames = 120, kTextFrames = 360, kFadeFrames = 11;
  static constexpr int kTextLines = 4;
  static constexpr float kWhitenPerTick = 0.01f;  // shade per vertical blank

  // `frame` runs one world frame (with `frameArg`): the models' loads and the fade to black run
  // frames of their own. A model that does not load ends the program with status 1. With no world
  // the scene runs without models.
  void Init(vlib::graphics::v3dWorld* world, int hero, int final, void (*frame)(void*), void* frameArg);
  void SetOwner(const std::int32_t* textureIds) { m_TextureIds = textureIds; }
  void Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  void Render();
  void Term();
  // The menu texture number of a hero's picture (hero 0 red, 1 blue, 2 yellow, 3 green, 4 pink).
  static int HeroTexture(int hero);

  int m_State = kStart;
  int m_Timer = 0;           // frames left in the state
  float m_Shade = 1.0f;      // the white plate's alpha is 1 - shade
  float m_TextAlpha = 0.0f;
  int m_Done = 0;
  int m_Effect = 0;  // the last menu effect played

 private:
  void FadeAndSave();
  void SetUpModels();
  vlib::graphics::v3dModel* LoadModel(const char* model, const char* motion);
  vlib::graphics::v3dWorld* m_World = nullptr;
  vlib::graphics::v2dBase* m_Layer = nullptr;
  vlib::graphics::v3dLight* m_Light = nullptr;
  vlib::graphics::v3dModel* m_Models[2] = {};  // the hero, the sign
  const std::int32_t* m_TextureIds = nullptr;
  int m_Hero = 0;
  int m_Final = 0;
  void (*m_Frame)(void*) = nullptr;
  void* m_FrameArg = nullptr;
  char m_Lines[kTextLines][64] = {};  // Shift-JIS
};
