/*
 * Runs a modal menu over the 3D world: the caller passes a list of strings and gets back the
 * chosen index. Three v2dLis overlays, each a moving line with a trail of its earlier positions,
 * are added to the world while the menu is open. Each turn of the loop steps the world, turns the
 * pad state into a new index and prints the visible rows. Key handling and printing are separate
 * functions that share only the index and the first shown row.
 */
#include "engine/graphics/v2dlis.h"

#include <algorithm>

#include "engine/graphics/v3dtext.h"
#include "engine/graphics/v3dworld.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibpad.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vxheap.h"

namespace {

constexpr int kListLine = 46;
// Serves as the page step, the scroll window and the row count given to SetLine, so all three
// change together.
constexpr int kShownRows = 14;

}  // namespace

namespace vlib::debug {

namespace {

constexpr std::uint32_t kDown = 0x40, kUp = 0x10, kPageDown = 0x200, kPageUp = 0x100;
constexpr std::uint32_t kChoose = 0x2000, kCancel = 0x4000;

int Rand2(int n) { return static_cast<int>(vlibRand2(n)); }

}  // namespace

// At least one line is kept, so slot 0 exists and the modulo in FrameUpdate never divides by zero.
v2dLis::v2dLis(int lineCount) : count_(std::max(lineCount, 1)) {
  SetName("v2dLis");
  lines_ = static_cast<std::int32_t(*)[4]>(vlibAlloc(sizeof(*lines_) * count_));
  colours_ = static_cast<float(*)[4]>(vlibAlloc(sizeof(*colours_) * count_));
  std::fill(&lines_[0][0], &lines_[0][0] + 4 * count_, 0);
  std::fill(&colours_[0][0], &colours_[0][0] + 4 * count_, 0.0f);
  for (int i = 0; i < 4; ++i) lines_[0][i] = Rand2(kBounds[i]);
  for (std::int32_t& v : velocity_) v = 1 + Rand2(4);
}

v2dLis::~v2dLis() {
  vlibFree(lines_);
  vlibFree(colours_);
}

void v2dLis::FrameUpdate() {
  frameCounter_ = 0;
  // The lines form a ring that is filled backwards: the new line goes into the slot before head_,
  // replacing the oldest one.
  int c = head_ - 1;
  if (c < 0) c = count_ - 1;
  if (c >= count_) c = 0;
  for (int i = 0; i < 4; ++i) {
    lines_[c][i] = lines_[head_][i] + velocity_[i];
    // The coordinate itself is not clamped. It may lie outside the bounds for some frames while
    // the new velocity brings it back.
    if (lines_[c][i] < 0) {
      velocity_[i] = 1 + Rand2(5);
    } else if (lines_[c][i] >= kBounds[i]) {
      velocity_[i] = -(1 + Rand2(5));
    }
    // The cast wraps the byte, so 254 plus 3 becomes 1 and the colour jumps from bright to dark.
    colourBytes_[i] = static_cast<std::uint8_t>(colourBytes_[i] + Rand2(4));
  }
  colours_[c][0] = colourBytes_[0] / 255.0f;
  colours_[c][1] = colourBytes_[1] / 255.0f;
  colours_[c][2] = colourBytes_[2] / 255.0f;
  // Keeps the trail faint: the largest alpha is 15 / 128, about 0.117, which LineColour doubles
  // and packs as 59.
  colours_[c][3] = static_cast<float>(colourBytes_[3] & 0x0F) * 0.0078125f;
  ClearSprites();
  for (int j = 0; j < count_; ++j) {
    const std::int32_t* l = lines_[j];
    // Colours go by age: the newest line, at c, takes colour 0 and the one after it colour 1.
    // Adding count_ keeps the index from going negative.
    DrawLine(colours_[(count_ + j - c) % count_], 0, static_cast<float>(l[0]),
             static_cast<float>(l[1]), static_cast<float>(l[2]), static_cast<float>(l[3]));
  }
  head_ = c;
  v2dBase::FrameUpdate();
}

// Single steps wrap around and win over choosing or cancelling in the same frame. Cancelling
// returns -1. The count must be at least 1.
int vlibDebugSelectKeys(int index, int count, std::uint32_t pressed, std::uint32_t repeat,
                        bool* done) {
  *done = false;
  if (repeat & kDown) {
    index = index + 1 >= count ? 0 : index + 1;
  } else if (repeat & kUp) {
    index = index - 1 < 0 ? count - 1 : index - 1;
  } else if (pressed & kChoose) {
    *done = true;
    return index;
  } else if (pressed & kCancel) {
    *done = true;
    return -1;
  }
  // Page moves stop at the ends instead of wrapping: from index 10 of 20, a page down gives 19.
  if (repeat & kPageDown) {
    index = std::min(index + kShownRows, count - 1);
  } else if (repeat & kPageUp) {
    index = std::max(index - kShownRows, 0);
  }
  return index;
}

void vlibDebugShowList(vlib::graphics::v3dText* text, const char* const* list, int count,
                       int index, int* first) {
  text->ShowLine(kListLine, 1);
  text->ClearLine(kListLine);
  // Scrolls just far enough to keep the index visible. With first at 0, index 20 moves it to 7, so
  // rows 7 to 20 show.
  if (index < *first) {
    *first = index;
  } else if (index >= *first + kShownRows) {
    *first = index - (kShownRows - 1);
  }
  // A start index before the list leaves the rows above entry 0 empty.
  for (int i = std::max(*first, 0); i < count; ++i) {
    text->SetCursor(kListLine, 2, i - *first);
    text->Print(kListLine, list[i]);
  }
  text->SetCursor(kListLine, 0, index - *first);
  text->Print(kListLine, "\x81\xCB");
}

}  // namespace vlib::debug

namespace {

using vlib::graphics::v3dWorld;

void RunFrame(v3dWorld* world) {
  world->IsSkipped();
  world->Step();
}

// Two frames, frames while any button is held (at most 120), two more.
void SettleKeys(v3dWorld* world) {
  // Waiting for release keeps the press that opened or closed the menu from counting as a new one.
  // The limit ends the wait if a button stays down.
  RunFrame(world);
  RunFrame(world);
  for (int i = 0; i < 120 && vlibPadState.held != 0; ++i) RunFrame(world);
  RunFrame(world);
  RunFrame(world);
}

}  // namespace

int vlibDebugSelect(const char* const* list, int index) {
  using vlib::debug::v2dLis;
  if (list == nullptr) return -1;
  int count = 0;
  while (list[count] != nullptr) ++count;
  v3dWorld* world = vlib::graphics::v3dCurrentWorld();
  v3dWorld* made = nullptr;
  // A world is made only if none is current, and made remembers it so that the caller's own world
  // is not released at the end.
  if (world == nullptr) world = made = new v3dWorld();
  vlib::graphics::v3dText* text = vlibTextGetDefault();
  if (text != nullptr) {
    text->ClearAll();
    text->SetLine(kListLine, 0, 32, 60, kShownRows);
    text->SetCellSize(kListLine, 8, 16, 0, 0);
    text->lines_[kListLine].attributes = 1;
    text->ShowLine(kListLine, 1);
  }
  const int sizes[3] = {100, 50, 50};
  v2dLis* overlays[3];
  for (int i = 0; i < 3; ++i) {
    overlays[i] = new v2dLis(sizes[i]);
    world->AddFrame(overlays[i]);
    char name[16] = "lissage0";
    name[7] = static_cast<char>('0' + i);
    overlays[i]->SetName(name);
  }
  SettleKeys(world);
  int first = 0;
  // An empty list skips the loop, as there is no valid index to move, and returns -1.
  bool done = count == 0;
  while (!done) {
    RunFrame(world);
    vlibSetLoopExit(0);
    index = vlib::debug::vlibDebugSelectKeys(index, count, vlibPadState.pressed,
                                             vlibPadState.repeat, &done);
    if (!done && text != nullptr) vlib::debug::vlibDebugShowList(text, list, count, index, &first);
    // Quitting overrides a choice made in the same frame.
    if (vlibIsQuit()) index = -1, done = true;
  }
  // The overlays leave the world first, and at least four frames pass before they are released,
  // because Draw queues pointers to lists they own.
  for (v2dLis* overlay : overlays) world->RemoveFrame(overlay);
  SettleKeys(world);
  for (v2dLis* overlay : overlays) vlibObjectRelease(overlay);
  if (text != nullptr) {
    text->ClearLine(kListLine);
    text->ShowLine(kListLine, 0);
  }
  vlibObjectRelease(made);
  return count == 0 ? -1 : index;
}
