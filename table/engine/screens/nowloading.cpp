// The loading screens' letters and their drawing threads.
#include "table/engine/screens/nowloading.h"

#include <cmath>

#include "platform/kernel/kernel.h"
#include "table/engine/draw/frame.h"

namespace nowloading {

namespace {

// Draws the loading letters as a travelling wave: the phase and the letter's number select a sine
// entry, which grows or shrinks that letter's glyph about its centre. DrawLetters returns the
// advanced phase, which the caller keeps for its next frame. LoadingScreen repeats this on its own
// thread until its running flag is cleared.
constexpr IRect kGlyphs[8] = {{1, 1, 26, 28},  {28, 1, 28, 28},  {57, 1, 30, 28}, {88, 1, 24, 28},
                              {1, 30, 27, 28}, {29, 30, 25, 28}, {55, 30, 14, 28}, {70, 30, 26, 28}};
struct Letter {
  int x, y;  // offset from the origin, pixels
  int glyph;
};
constexpr Letter kLayout[kLetters] = {{0, 0, 0},   {27, 0, 1},  {55, 0, 2},  {97, 0, 3},  {121, 0, 1},
                                      {149, 0, 4}, {177, 0, 5}, {203, 0, 6}, {219, 0, 0}, {247, 0, 7}};
// At 4 steps a frame, each letter follows its left neighbour by 4 frames, and a full pulse takes
// 64.
constexpr int kPhaseLag = 16;  // phase steps of letter i + 1 behind letter i
constexpr int kPhaseStep = 4;  // phase steps a frame

}  // namespace

SineTable::SineTable() {
  for (int i = 0; i < kPhases; ++i)
    value[i] = static_cast<float>(3.0 * double(std::sin(float(2.0 * M_PI * i / kPhases))));
}

int GlyphIndex(int letter) { return kLayout[letter].glyph; }
IRect GlyphRegion(int letter) { return kGlyphs[GlyphIndex(letter)]; }

IRect LetterRect(int letter, int phase, const SineTable& sine) {
  const IRect g = GlyphRegion(letter);
  // Adding 255 keeps the sum positive for phases 0..255: letter 9 at phase 0 gives 0 - 144 + 255 =
  // 111. The second modulo also covers negative phases.
  const int j = ((phase - kPhaseLag * letter + 255) % kPhases + kPhases) % kPhases;
  const float s = sine.value[j];
  // At the peak (s = 3) a glyph 26 wide grows by 78 / 16, cut to 4; moving it left by 2 keeps it
  // centred.
  const int dw = static_cast<int>(g.width * s / 16);
  const int dh = static_cast<int>(g.height * s / 16);
  return {kOrigin.x + kLayout[letter].x + (-dw / 2), kOrigin.y + kLayout[letter].y + (-dh / 2), g.width + dw,
          g.height + dh};
}

int DrawLetters(TextureSprite& picture, int phase, const SineTable& sine) {
  for (int i = 0; i < kLetters; ++i) picture.DrawRect(LetterRect(i, phase, sine), GlyphRegion(i));
  return (phase + kPhaseStep) % kPhases;
}

}  // namespace nowloading

void tg_Nowloading::Load(const Package& package) {
  if (loaded_) return;
  picture_.Load(package, "public/image/Loading.gim");
  picture_.AddFlags(Drawable::kLinear);
  loaded_ = 1;
}

void tg_Nowloading::Draw() { phase_ = nowloading::DrawLetters(picture_, phase_, sine_); }

LoadingScreen::LoadingScreen(const Package& package) {
  picture_.Load(package, "img/loading.gim");
  picture_.AddFlags(Drawable::kLinear);
  thread_.Create("NowLoading", Body, this, kPriority, kStackBytes);
}

LoadingScreen::~LoadingScreen() {
  // The thread draws from the picture, so it has to end before the picture is released. The wait
  // does not clear the running flag; SetRunning(0) must come first once the thread is started.
  thread_.WaitEnd();
  thread_.TerminateDelete();
  picture_.Release();
}

void LoadingScreen::Start() {
  // Set before the thread starts, or Body could see 0 and return without drawing.
  running_ = 1;
  thread_.Start();
}

void LoadingScreen::Draw() { phase_ = nowloading::DrawLetters(picture_, phase_, sine_); }

void LoadingScreen::Body(void* arg) {
  LoadingScreen* self = static_cast<LoadingScreen*>(arg);
  while (self->running_ == 1) {
    table_frame::BeginFrame(true);
    self->Draw();
    table_frame::EndFrame();
    table_frame::WaitVblankAndSwap();
    ++self->framesDrawn_;
    // Sleeps 10 ms a frame, leaving processor time to other threads and letting callbacks run.
    sceKernelDelayThreadCB(10000);
  }
}
