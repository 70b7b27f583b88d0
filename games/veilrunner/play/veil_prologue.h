// The story prologue before every battle: thirteen lines scroll up over a dimmed picture, fading
// in and out; circle cuts it short once the fade-in is over. The screen's rules and the layout of
// what it draws; the module's world loads the picture and music and queues the sprites and text.
#pragma once

#include <cstdint>

enum VeilPrologueState : int { kPrologueShowing = 0, kPrologueFadingIn = 4, kPrologueFadingOut = 5 };
constexpr int kPrologueLines = 13;
constexpr std::int32_t kPrologueScrollEnd = 286719;  // scroll units

// The story, UTF-8 (written in Shift-JIS); lines 2, 5, 8 and 11 are a single full-width space.
extern const char* const kPrologueText[kPrologueLines];

class veil_menuTitle {
 public:
  virtual ~veil_menuTitle() = default;

  // `now`: the vertical-blank count of this frame.
  void Start(int now);
  // One frame: `now` as above, `circle` pressed this frame.
  void Update(int now, bool circle);
  // The baseline y of line `line` (pixels); the lines are centred on x 240.
  int LineY(int line) const;

  std::int32_t scrollSpeed = 256;  // scroll units per tick
  std::int32_t scroll = 0;         // scroll units
  std::int32_t now = 0, previous = 0;  // vertical blanks
  std::int32_t state = kPrologueFadingIn;
  std::uint8_t finished = 0, skip = 0;
  float fadeAlpha = 1.0f;
};
