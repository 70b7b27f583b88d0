// The dice puzzle's small services: screen fade, day seed and save date, nickname, hue colour,
// ranking name entry and scene lights.
#include "games/dicer/app/services.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/graphics/v3dlight.h"
#include "engine/graphics/vlibobject.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibtext.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/se.h"
#include "games/dicer/screens/standins.h"
#include "platform/kernel/log.h"
#include "platform/system/rtc.h"
#include "platform/system/utility.h"

// Runs the screen fade and the ranking name entry as file-wide state moved on once per frame, and
// supplies date, nickname, colour and light helpers. FadeStart loads a countdown that FadeStep
// turns into a shape, draws and then lowers, until FadeIsDone reports zero. NameEntryStart has to
// fill the entry before NameEntryStep takes pad input and NameEntryDraw shows it; a step that
// returns 1 ends the entry. The light getters return null outside the span between
// SceneLightsCreate and SceneLightsRelease.
int fadeDirection = 1, fadeCountdown = 0, fadeCover = 0;
float fadeColour[4] = {0.1f, 0.2f, 0.1f, 1.0f};
float fadeAlpha = 1.0f;
int movieCover = 0;
int moviePlaying = 0, movieEnded = 0;
NameEntry nameEntry;

namespace {

constexpr int kFadeHiddenStep = 18;  // from this step on the fade draws nothing
constexpr int kFadeCoverSteps = 3;   // below this step it covers the whole screen
constexpr int kOpeningGrowth = 30;   // pixels of half size per step
constexpr float kCentreX = 240.0f, kCentreY = 136.0f;
const char kNoName[] = "\x96\xbc\x96\xb3\x82\xb5";  // "名無し"
const char kEllipsis[] = "\x81\x63";              // "…"

void Fill(float x, float y, float width, float height) {
  kitDrawRect(fadeColour, 0, x, y, width, height);
}

// The opening's rim: a frame one pixel outside the opening, in the fade colour.
void DrawRim(float left, float top, float right, float bottom) {
  // The two extra pixels let the strips meet at the corners: an opening from 210 to 270 gets
  // strips 62 wide starting at 209.
  const float width = right - left + 2.0f, height = bottom - top + 2.0f;
  Fill(left - 1.0f, top - 1.0f, width, 1.0f);
  Fill(left - 1.0f, bottom, width, 1.0f);
  Fill(left - 1.0f, top - 1.0f, 1.0f, height);
  Fill(right, top - 1.0f, 1.0f, height);
}

// The opening is centred, so the lower band is as high as top and the right one as wide as left.
// At half size 120, top is 16 and the lower band runs from 256 to 272.
void DrawOpening(int half) {
  const float r = float(half);
  const float left = kCentreX - r, top = kCentreY - r, right = kCentreX + r, bottom = kCentreY + r;
  DrawRim(left, top, right, bottom);
  if (top > 0.0f) {
    Fill(0.0f, 0.0f, kKitScreenWidth, top);
    Fill(0.0f, bottom, kKitScreenWidth, top);
  }
  if (left > 0.0f) {
    // From half size 150 on, top is negative and the bands above and below are no longer drawn, so
    // the side bands take the full height.
    const float h = top < 0.0f ? kKitScreenHeight : bottom - top;
    Fill(0.0f, std::max(top, 0.0f), left, h);
    Fill(right, std::max(top, 0.0f), left, h);
  }
}

// The bitmap font's character of a name-entry code.
char CodeChar(int code) {
  static const char kMap[] = "0123456789.-*/!?|ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const int at = code - 0x30;
  return at >= 0 && at < int(sizeof kMap) - 1 ? kMap[at] : ' ';
}

// Inverse of CodeChar for the five characters whose code is not their ASCII value: '.' becomes
// ':', which is 0x3A. Keep it in step with kMap, or deleting a preset character brings back the
// wrong one.
int HistoryCode(char c) {
  switch (c) {
    case '!': return '>';
    case '*': return '<';
    case '-': return ';';
    case '.': return ':';
    case '/': return '=';
    default: return static_cast<unsigned char>(c);
  }
}

// The codes form a ring from '0' to 'Z' that passes through the end mark 0x40.
int NextCode(int code) { return code >= 'Z' ? '0' : code + 1; }
int PreviousCode(int code) { return code <= '0' ? 'Z' : code - 1; }

// Circle either ends the entry, on a full name or on the end mark, or appends the current
// character. Returns 1 only when the name is accepted.
int NameConfirm() {
  NameEntry& e = nameEntry;
  if (e.length == kNameEntryLength || e.code == 0x40) {
    if (e.name[0] != 0 && std::strncmp(e.name, "AAAAA", 5) != 0) {
      sePlay(0);
      e.name[e.length] = 0;
      e.active = 0;
      return 1;
    }
    // A refused name is replaced, not accepted: the entry goes on with ZEPO and the end mark
    // selected, so the next Circle takes it. The history is filled too, because Cross reads the
    // deleted character's code from it.
    std::strcpy(e.name, "ZEPO");
    const int codes[4] = {'Z', 'E', 'P', 'O'};
    std::copy(codes, codes + 4, e.history);
    e.length = 4;
    e.code = 0x40;
    sePlay(0);
    return 0;
  }
  // Here length is at most 4, so the character and its terminator stay within the six bytes of
  // name.
  sePlay(0);
  e.name[e.length] = CodeChar(e.code);
  e.history[e.length] = e.code;
  ++e.length;
  e.name[e.length] = 0;
  return 0;
}

void NameStep(bool down) {
  nameEntry.code = down ? NextCode(nameEntry.code) : PreviousCode(nameEntry.code);
  sePlay(3);
}

// Light table: ambient (red, green, blue); all but light A add one directional light.
struct LightRow {
  float ambient[3];
  float direction[4];
  float colour[4];
};
constexpr int kTableLights = 6;
const LightRow kTableRows[kTableLights] = {
    {{1.0f, 0.0f, 0.0f}, {4.5f, -22.0f, -18.0f, 0.0f}, {0.7f, 0.7f, 0.7f, 1.0f}},
    {{0.0f, 0.0f, 1.0f}, {4.5f, -22.0f, -18.0f, 0.0f}, {0.7f, 0.7f, 0.7f, 1.0f}},
    {{0.0f, 1.0f, 0.0f}, {4.5f, -22.0f, -18.0f, 0.0f}, {0.7f, 0.7f, 0.7f, 1.0f}},
    {{1.0f, 0.0f, 1.0f}, {4.5f, -22.0f, -18.0f, 0.0f}, {0.7f, 0.7f, 0.7f, 1.0f}},
    {{1.0f, 1.0f, 0.0f}, {4.5f, -22.0f, -18.0f, 0.0f}, {0.7f, 0.7f, 0.7f, 1.0f}},
    {{0.3f, 0.3f, 0.3f}, {4.5f, -22.0f, -18.0f, 0.0f}, {0.7f, 0.7f, 0.7f, 1.0f}},
};
const LightRow kLightB = {{0.6f, 0.6f, 0.6f}, {-2000.0f, -10000.0f, 2000.0f, 0.0f}, {0.8f, 0.8f, 0.8f, 1.0f}};
const float kLightAAmbient[3] = {1.0f, 1.0f, 1.0f};

vlib::graphics::v3dLight* tableLights[kTableLights] = {};
vlib::graphics::v3dLight* lightB = nullptr;
vlib::graphics::v3dLight* lightA = nullptr;

// The caller owns the new light. A null row gives ambient light alone.
vlib::graphics::v3dLight* MakeLight(const float* ambient, const LightRow* directional) {
  auto* light = new vlib::graphics::v3dLight(0);
  light->Init();
  light->SetPreset(ambient);
  if (directional != nullptr) light->AddDirectionalLight(directional->direction, directional->colour);
  return light;
}

}  // namespace

// ---- Fade -------------------------------------------------------------------------------------

void FadeStart(int direction) {
  fadeDirection = direction;
  fadeCountdown = kFadeFrames;
}

int FadeIsDone() { return fadeCountdown == 0 ? 1 : 0; }

// Steps 0 to 2 cover the screen and 18 onwards draw nothing. Between them the half size grows from
// 30 at step 3 to 450 at step 17, while alpha stays 0 up to step 8, is 0.5 at step 12 and reaches
// 1 at step 16.
FadeShape FadeShapeAt(int step) {
  if (step >= kFadeHiddenStep) return {1.0f, 0, 0};
  if (step < kFadeCoverSteps) return {0.0f, 1, 0};
  const float alpha = std::clamp((step - 8) * 0.125f, 0.0f, 1.0f);
  return {alpha, 2, (step - 2) * kOpeningGrowth};
}

// Fading in runs the step from 0 up to 20, fading out from 20 down to 0. Drawing comes before the
// countdown is lowered, so the first frame shows the starting step. After a fade out the step
// rests at 0 and the screen stays covered while fadeCover is 1.
void FadeStep() {
  if (fadeCover == 1) {
    const int step = fadeDirection == 1 ? kFadeFrames - fadeCountdown : fadeCountdown;
    const FadeShape shape = FadeShapeAt(step);
    fadeAlpha = shape.alpha;
    if (shape.cover == 1) Fill(0.0f, 0.0f, kKitScreenWidth, kKitScreenHeight);
    else if (shape.cover == 2) DrawOpening(shape.halfSize);
  }
  if (fadeCountdown > 0) --fadeCountdown;
  // Tested after the decrement: a countdown below 3 is a step at which the fade covers the whole
  // screen.
  if (movieEnded == 1 && fadeCountdown < 3 && fadeDirection == 0) movieCover = 1;
}

// ---- Date, names and text -----------------------------------------------------------------------

int psdateSeed() {
  ScePspDateTime now{};
  sceRtcGetCurrentClockLocalTime(&now);
  return now.year * 65536 + now.month * 256 + now.day;
}

// The text takes 19 characters, so size must be at least 20; a smaller buffer gets a cut but
// terminated text.
void SaveDateStamp(char* out, int size) {
  ScePspDateTime now{};
  sceRtcGetCurrentClockLocalTime(&now);
  std::snprintf(out, std::size_t(size), "%4d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day, now.hour,
                now.minute, now.second);
}

void NicknameFix(char* text) {
  if (text[0] == 0) {
    std::strcpy(text, kNoName);
  } else if (std::strlen(text) <= std::size_t(kNicknameBytes)) {
    SjisTruncate(text, kNicknameBytes);
  } else {
    // The two bytes given up here make room for the two-byte ellipsis, keeping the result within
    // 28.
    SjisTruncate(text, kNicknameBytes - 2);
    std::strcat(text, kEllipsis);
  }
}

void NicknameRead() {
  char system[128] = {};
  char converted[kVlibNicknameBytes] = {};
  const int result = sceUtilityGetSystemParamString(SCE_SYSTEMPARAM_ID_STRING_NICKNAME, system, sizeof system);
  if (result != 0) {
    platform::logf("dicer: sceUtilityGetSystemParamString ret=%d", result);
    std::strcpy(nickname, kNoName);
    return;
  }
  vlibConvertNickname(system, converted);
  converted[sizeof converted - 1] = 0;
  NicknameFix(converted);
  // strncpy adds no terminator when the source fills the space, hence the explicit one on the next
  // line.
  std::strncpy(nickname, converted, sizeof nickname - 1);
  nickname[sizeof nickname - 1] = 0;
}

// Walks the colour wheel in six parts: h 0 is red, 2 green, 4 blue, and 1.5 gives (0.5, 1, 0). The
// value is not wrapped, so callers keep h within 0 to 6; beyond that a channel leaves the 0 to 1
// range.
void HueColor(float* red, float* green, float* blue, float h, float amplitude, float base) {
  float r, g, b;
  if (h <= 1.0f) r = 1.0f, g = h, b = 0.0f;
  else if (h < 2.0f) r = 2.0f - h, g = 1.0f, b = 0.0f;
  else if (h <= 3.0f) r = 0.0f, g = 1.0f, b = h - 2.0f;
  else if (h <= 4.0f) r = 0.0f, g = 4.0f - h, b = 1.0f;
  else if (h < 5.0f) r = h - 4.0f, g = 0.0f, b = 1.0f;
  else r = 1.0f, g = 0.0f, b = 6.0f - h;
  // Amplitude and base are on a scale of 256: with 128 and 64, a full channel gives about 0.75 and
  // an empty one about 0.25.
  const auto scale = [amplitude, base](float c) { return (c * amplitude + base + 0.000123f) * 0.00390625f; };
  *red = scale(r);
  *green = scale(g);
  *blue = scale(b);
}

// ---- Name entry ---------------------------------------------------------------------------------

void NameEntryStart(const char* name) {
  NameEntry& e = nameEntry;
  e = NameEntry{};
  e.length = int(std::min<std::size_t>(std::strlen(name), kNameEntryLength));
  for (int i = 0; i < 6 && name[i] != 0; ++i) e.history[i] = HistoryCode(name[i]);
  // A preset name starts on the end mark, so one Circle accepts it; an empty one starts at 'A'.
  e.code = name[0] == 0 ? 'A' : 0x40;
  std::memcpy(e.name, name, std::size_t(e.length));
  e.name[e.length] = 0;
  e.active = 1;
}

// Circle is handled before Cross, and both before the direction keys, so one frame does one thing.
// With both directions pressed, down wins.
int NameEntryStep() {
  NameEntry& e = nameEntry;
  const PlayerPad& pad = playerPads[0];
  ++e.blink;
  if (pad.pressed & kPadCircle) return NameConfirm();
  if ((pad.pressed & kPadCross) && e.length > 0) {
    sePlay(1);
    // The deleted character returns under the cursor, ready to be changed.
    e.code = e.history[e.length - 1];
    --e.length;
    e.name[e.length] = ' ';
    return 0;
  }
  if (e.length >= kNameEntryLength) return 0;
  if (pad.pressed & (kPadDown | kPadUp)) {
    NameStep((pad.pressed & kPadDown) != 0);
    return 0;
  }
  if (!(pad.held & (kPadDown | kPadUp))) {
    e.repeat = 0;
    return 0;
  }
  // The first repeat comes after 30 held frames. Setting the counter back to 25 then makes the
  // next ones come every 5.
  if (++e.repeat >= kNameEntryRepeatFrames) {
    NameStep((pad.held & kPadDown) != 0);
    e.repeat = kNameEntryRepeatFrames - kNameEntryRepeatGap;
  }
  return 0;
}

void NameEntryDraw(float x, float y, float width, float height, float) {
  const NameEntry& e = nameEntry;
  if (!e.active) return;
  const float nameColour[4] = {0.875f, 0.875f, 0.875f, 1.0f};
  kitWriteTextColored(nameColour, e.name, x, y, width, height, 0.0f);
  const char current[2] = {e.length == kNameEntryLength ? '|' : CodeChar(e.code), 0};
  // The cursor's alpha swings between 16/256 and 48/256 once every 120 frames.
  const float blink = (std::sin(float(e.blink % 120) * 3.14159265f / 60.0f) * 16.0f + 32.0f) * 0.00390625f;
  const float currentColour[4] = {0.625f, 0.625f, 0.625f, blink};
  kitWriteTextColored(currentColour, current, x + width * float(e.length) - 1.0f, y - 1.0f, width + 2.0f,
                      height + 2.0f, 0.0f);
}

// ---- Scene lights -------------------------------------------------------------------------------

void SceneLightsCreate() {
  for (int i = 0; i < kTableLights; ++i) tableLights[i] = MakeLight(kTableRows[i].ambient, &kTableRows[i]);
  lightB = MakeLight(kLightB.ambient, &kLightB);
  lightA = MakeLight(kLightAAmbient, nullptr);
}

vlib::graphics::v3dLight* SceneLightA() { return lightA; }
vlib::graphics::v3dLight* SceneLightB() { return lightB; }
vlib::graphics::v3dLight* SceneLightOfColour(int colour) {
  return tableLights[colour >= 0 && colour < kTableLights ? colour : kTableLights - 1];
}

void SceneLightsRelease() {
  // The loop goes over the addresses of the two pointers; a list of their values would leave the
  // globals pointing at released lights.
  for (vlib::graphics::v3dLight** light : {&lightA, &lightB}) {
    vlibObjectRelease(*light);
    *light = nullptr;
  }
  for (vlib::graphics::v3dLight*& light : tableLights) {
    vlibObjectRelease(light);
    light = nullptr;
  }
}
