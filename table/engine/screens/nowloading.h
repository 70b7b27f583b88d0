// The loading screens: ten letters cut from the loading picture, each pulsing in size on a sine
// wave, drawn by another thread while the main thread builds a scene. `tg_Nowloading` is drawn by
// the koi-koi application's own thread; `LoadingScreen` has a worker thread "NowLoading" of its own.
#pragma once

#include <cstdint>

#include "table/engine/app/j_thread.h"
#include "table/engine/draw/drawable.h"
#include "table/engine/io/package.h"

namespace nowloading {

constexpr int kLetters = 10;
constexpr int kPhases = 256;
constexpr IPoint kOrigin{104, 122};  // screen pixels the letters are placed from

// The table of one pulse: entry i = 3 sin(2 pi i / 256).
struct SineTable {
  SineTable();
  float value[kPhases];
};

// The glyph (0..7) that letter i shows, and its region of the picture.
int GlyphIndex(int letter);
IRect GlyphRegion(int letter);
// Where letter i is drawn at the phase (0..255).
IRect LetterRect(int letter, int phase, const SineTable& sine);
// Draws the ten letters at the phase and returns the next phase (4 steps on, modulo 256).
int DrawLetters(TextureSprite& picture, int phase, const SineTable& sine);

}  // namespace nowloading

class tg_Nowloading {
 public:
  tg_Nowloading() = default;
  virtual ~tg_Nowloading() = default;
  // Loads "public/image/Loading.gim" once, with linear filtering.
  void Load(const Package& package);
  // One frame of the letters into the open display list.
  void Draw();
  int GetPhase() const { return phase_; }

 private:
  TextureSprite picture_;
  uint8_t loaded_ = 0;
  int phase_ = 0;  // 0..255
  nowloading::SineTable sine_;
};

class LoadingScreen {
 public:
  static constexpr int kPriority = 33;
  static constexpr int kStackBytes = 4096;

  // Loads "img/loading.gim" of the package and creates the thread; nothing runs yet.
  explicit LoadingScreen(const Package& package);
  // Waits for the thread's end, deletes it and frees the picture.
  ~LoadingScreen();
  LoadingScreen(const LoadingScreen&) = delete;
  LoadingScreen& operator=(const LoadingScreen&) = delete;

  void Start();
  void SetRunning(uint8_t on) { running_ = on; }
  void Draw();
  int GetFramesDrawn() const { return framesDrawn_; }

 private:
  static void Body(void* arg);

  TextureSprite picture_;
  WorkThread thread_;
  volatile uint8_t running_ = 0;
  int phase_ = 0;  // 0..255
  int framesDrawn_ = 0;
  nowloading::SineTable sine_;
};
