// What the block game needs from the world around it: the generator, the pad, sounds, models,
// the camera, 2D sprites and texts, the save. The module answers with the engine (block_world.cpp);
// the tests answer with a recorder, so that the rules run without a world.
#pragma once

#include <cstdint>

// Pad bits.
constexpr std::uint32_t kKdStart = 0x0008, kKdUp = 0x0010, kKdRight = 0x0020, kKdDown = 0x0040,
                        kKdLeft = 0x0080, kKdL = 0x0100, kKdR = 0x0200, kKdTriangle = 0x1000,
                        kKdCircle = 0x2000, kKdCross = 0x4000, kKdSquare = 0x8000;
constexpr std::uint32_t kKdAnyButton = 0xF3F0;  // directions, L, R, the four face buttons

// The loaded models a game object can ask for (one copy each, except the paddles, which use
// the loaded model itself).
enum KdModelId : int {
  kMdField = 0,
  kMdBar0 = 1,       // left paddle; right paddle kMdBar0 + 1
  kMdSmash = 3,
  kMdBall = 4,
  kMdBallFx = 5,
  kMdBlock0 = 6,     // kind k at level l (0, 1, 2+): kMdBlock0 + k + 3 * l
  kMdBreak0 = 15,    // by kind
  kMdItem0 = 18,     // by capsule kind
  kMdCount0 = 24,    // the figures 1, 2, 3
  kMdCount = 27,
};

// How a motion is played: once, looping, backwards from its end to its start, or held at its
// first or last frame.
enum KdMotion : int { kMoOnce, kMoLoop, kMoBack, kMoHoldStart, kMoHoldEnd };

// The 2D layers: the boards draw on the first, panels, menus and fades on the second.
enum KdLayer : int { kLayerBoards = 0, kLayerPanels = 1 };

class KdHost {
 public:
  virtual ~KdHost() = default;
  virtual int Rand(int n) = 0;               // 0..n-1 from the engine generator
  virtual std::uint32_t Held() = 0;
  virtual std::uint32_t Pressed() = 0;       // newly pressed this frame
  virtual void Se(int index) = 0;            // one-shot per frame
  virtual void Bgm(int index) = 0;           // 0 menus, 1 play; -1 stops and frees it
  virtual void StopAllSe() = 0;
  // Models: a handle above 0, or 0 when the model is missing (then every call on it is skipped).
  virtual int AddModel(int id) = 0;
  virtual void RemoveModel(int model) = 0;
  virtual void Place(int model, float x, float y, float z, float yawDegrees) = 0;  // world units
  virtual void Alpha(int model, float alpha) = 0;  // 0 hides it
  virtual void Motion(int model, int motion, int how) = 0;
  virtual void Pause(int model, bool paused) = 0;
  virtual void PaddleLight(int player, float ambient) = 0;
  virtual void Camera(const float eye[3], float rxDegrees, float ryDegrees) = 0;
  virtual void WorldFrame() = 0;
  // A black rectangle over the screen at the alpha.
  virtual void Fade(float alpha) = 0;
  // Part of the menu picture (u, v, uw, vh pixels) stretched to the screen rectangle; mirrored
  // when uw or vh is negative.
  virtual void Sprite(int layer, float x, float y, float w, float h, float u, float v, float uw, float vh,
                      float alpha) = 0;
  // A UTF-8 text at (x, y) with 16-pixel characters in grey level `grey`.
  virtual void Text(const char* utf8, float x, float y, float grey, float alpha) = 0;
  // A button box with its label.
  virtual void Button(const char* utf8, float x, float y, float w, float h, bool selected, float alpha) = 0;
  // Writes the saved ranking table; the save's result.
  virtual int SaveRanking() = 0;
  // One line of the game's trace.
  virtual void Trace(const char* line) = 0;
};
