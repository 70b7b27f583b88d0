// The dice puzzle's small services: the screen fade of every mode change, the day seed and save
// date, the nickname and its cutting, the hue colour, the ranking name entry, the scene lights and
// the opening movie mode.
#pragma once

#include <cstdint>

constexpr int kFadeFrames = 20;  // frames of a fade
constexpr int kNicknameBytes = 28;
constexpr int kNameEntryLength = 5;
constexpr int kNameEntryRepeatFrames = 30;  // frames a held key waits before its first repeat
constexpr int kNameEntryRepeatGap = 5;      // frames between later repeats

// Screen fade words.
extern int fadeDirection;   // 0 out, 1 in
extern int fadeCountdown;   // frames left
extern int fadeCover;
extern float fadeColour[4];
extern float fadeAlpha;
extern int movieCover;
// Opening-movie words.
extern int moviePlaying;
extern int movieEnded;

void FadeStart(int direction);
int FadeIsDone();
void FadeStep();
// The fade's shape for a step (0 to 20): its alpha and what it covers.
struct FadeShape {
  float alpha;
  int cover;     // 1 the whole screen, 0 nothing, 2 all but an opening around the centre
  int halfSize;  // pixels: the opening's half size
};
FadeShape FadeShapeAt(int step);

int psdateSeed();
void SaveDateStamp(char* out, int size);
void NicknameFix(char* text);
void NicknameRead();
void HueColor(float* red, float* green, float* blue, float hue, float amplitude, float base);

struct NameEntry {
  char name[6];
  int length;
  int code;
  int history[6];
  int blink;   // frames since the start
  int repeat;  // frames a direction has been held
  int active;
};
extern NameEntry nameEntry;
void NameEntryStart(const char* name);
int NameEntryStep();
void NameEntryDraw(float x, float y, float width, float height, float scale);

void SceneLightsCreate();
void SceneLightsRelease();
namespace vlib::graphics {
class v3dLight;
}
// The scene's lights: A (plain ambient), B (dimmed with one directional light) and the light
// table by colour index (0 to 4 the player colours, 5 neutral; others take 5).
vlib::graphics::v3dLight* SceneLightA();
vlib::graphics::v3dLight* SceneLightB();
vlib::graphics::v3dLight* SceneLightOfColour(int colour);

void MovieInitMode();
