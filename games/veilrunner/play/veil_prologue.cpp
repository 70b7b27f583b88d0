// The prologue's rules: the scroll follows the elapsed vertical blanks, the fades count frames.
#include "games/veilrunner/play/veil_prologue.h"

// Moves the story lines up the screen and runs the dimming fade around them. Start puts the object
// back to its defaults, then Update needs the current blank count once a frame, since the scroll
// advances by the difference from the count before.
const char* const kPrologueText[kPrologueLines] = {
    "将軍家に仕えし忍びの一族に生まれた娘",
    "　",
    "ある夜、正体の知れぬ忍び衆が城を襲い",
    "殿の御命を狙って城下に放たれた",
    "　",
    "殿を隣国まで無事に落とし延びさせるため",
    "娘はただ一人、追手の前に立ちはだかる",
    "　",
    "娘の名は「紗那」",
    "手にした大槌で追手を打ち払え",
    "　",
    "穴から這い出る忍びを叩き",
    "兜の忍びには手を出すな",
};

namespace {
constexpr float kFadeStep = 0.1f, kSlack = 1e-4f;
constexpr int kFirstBaseline = 288 + 18, kLineGap = 18, kScrollPerPixel = 512;
}  // namespace

void veil_menuTitle::Start(int count) {
  *this = veil_menuTitle{};
  now = previous = count;
}

void veil_menuTitle::Update(int count, bool circle) {
  now = count;
  skip = circle ? 1 : 0;
  // At speed 256 the end is first passed at 286720 units, after 1120 blanks or 560 pixels; the
  // last baseline is then 306 - 560 + 216 = -38.
  scroll += scrollSpeed * (now - previous);
  if (scroll > kPrologueScrollEnd) state = kPrologueFadingOut;
  switch (state) {
    case kPrologueShowing:
      if (skip) state = kPrologueFadingOut;
      break;
    case kPrologueFadingIn:
      fadeAlpha -= kFadeStep;
      // Ten float steps of 0.1 need not land exactly on 0, so the slack closes the gap.
      if (fadeAlpha <= kSlack) fadeAlpha = 0.0f, state = kPrologueShowing;
      break;
    case kPrologueFadingOut:
      fadeAlpha += kFadeStep;
      if (fadeAlpha >= 1.0f - kSlack) fadeAlpha = 1.0f, finished = 1;
      break;
    default: break;
  }
  previous = count;
}

int veil_menuTitle::LineY(int line) const { return kFirstBaseline - scroll / kScrollPerPixel + kLineGap * line; }

