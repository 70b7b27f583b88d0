// The debug chooser run whole: the pad is scripted frame by frame at the end of each (replaced)
// display frame, and the entry the marker points at on line 46 is read back every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/tests/frame_end_hook.h"
#include "engine/graphics/v2dlis.h"
#include "engine/graphics/v3dtext.h"
#include "engine/graphics/v3dworld.h"
#include "engine/system/vlibpad.h"

using namespace vlib::graphics;

namespace {

constexpr std::uint32_t kUp = 0x10, kDown = 0x40, kL = 0x100, kR = 0x200;
constexpr std::uint32_t kChoose = 0x2000, kCancel = 0x4000;
constexpr std::uint16_t kMarker = 0x81CB;

// Buttons held on frame 1, 2, ...; past its end the last entry stays held.
std::vector<std::uint32_t> gScript;
int gFrame = 0;

int ScriptedPad(vlibPadSample* samples, int) {
  std::uint32_t buttons = 0;
  if (!gScript.empty()) buttons = gScript[std::min<std::size_t>(gFrame - 1, gScript.size() - 1)];
  samples[0] = {buttons, 128, 128};
  return 1;
}

class DebugSelectRun : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 20; ++i) names_.push_back("e" + std::to_string(i));
    for (const std::string& name : names_) list_.push_back(name.c_str());
    list_.push_back(nullptr);
    vlibPadSetSource(ScriptedPad);
    vlibPadInit();
    vlibPadSetRepeat(15, 4, 0);  // a held key repeats from its 16th frame on
    gScript.clear();
    gFrameEndHook = [this] {
      ++gFrame;
      vlibPadFrameUpdate();
      Observe();
    };
  }
  void TearDown() override {
    gFrameEndHook = nullptr;
    vlibPadSetSource(nullptr);
    vlibPadInit();
    for (vlibObject* overlay : overlays) vlibObjectRelease(overlay);
    vlibObjectRelease(used);
  }

  void Hold(std::uint32_t buttons, int frames) { gScript.insert(gScript.end(), frames, buttons); }
  void Tap(std::uint32_t buttons) {
    Hold(buttons, 1);
    Hold(0, 1);
  }
  // The frame whose pad state reads the next scripted entry.
  int NextFrame() const { return static_cast<int>(gScript.size()) + 1; }

  int Select(int index) {
    gFrame = 0;
    return vlibDebugSelect(list_.data(), index);
  }

  // The entry under the marker whenever it changes; and the world the chooser runs in with its
  // three overlays, each kept alive by a reference of the test's own so that the chooser's
  // releases can be counted afterwards.
  void Observe() {
    if (const v3dText* text = vlibTextGetDefault()) {
      const vlibTextLine& line = text->lines_[46];
      for (int row = 0; line.cells != nullptr && !line.hidden && row < line.rows; ++row) {
        const vlibTextCell* cells = &line.cells[row * line.columns];
        if (cells[0].code != kMarker) continue;
        std::string entry;
        for (int c = 2; c < line.columns && cells[c].code != 0; ++c) entry += char(cells[c].code);
        if (shown.empty() || shown.back() != entry) shown.push_back(entry);
      }
    }
    v3dWorld* world = v3dCurrentWorld();
    if (used != nullptr || world == nullptr) return;
    for (int i = 0; i < world->count_; ++i) {
      if (std::strncmp(world->slots_[i]->GetName(), "lissage", 7) != 0) continue;
      overlays.push_back(world->slots_[i]);
      vlibObjectRetain(world->slots_[i]);
    }
    if (overlays.empty()) return;
    used = world;
    vlibObjectRetain(used);
  }

  // Only the test's own reference is left on every overlay, and none is in the world.
  void ExpectOverlaysReleased() {
    ASSERT_EQ(overlays.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_STREQ(overlays[i]->GetName(), ("lissage" + std::to_string(i)).c_str());
      EXPECT_EQ(overlays[i]->refCount_, 1) << i;
      for (int s = 0; s < used->count_; ++s) EXPECT_NE(used->slots_[s], overlays[i]);
    }
  }

  std::vector<std::string> names_;
  std::vector<const char*> list_;
  std::vector<std::string> shown;
  v3dWorld* used = nullptr;
  std::vector<vlibObject*> overlays;
};

}  // namespace

// The key that opened the chooser is still held and repeating: it moves nothing until released.
// Then up and down step and wrap, R and L jump 14 and stop at the ends, and the choice returns
// once its key has been let go. Without a world of its own the chooser makes one and drops it.
TEST_F(DebugSelectRun, KeysMoveTheMarkerAndTheChoiceWaitsForTheRelease) {
  ASSERT_EQ(v3dCurrentWorld(), nullptr);
  Hold(kDown, 40);
  Hold(0, 6);
  for (std::uint32_t key : {kDown, kDown, kUp, kR, kDown, kDown, kDown, kUp, kL}) Tap(key);
  const int chosen = NextFrame();
  Hold(kChoose, 10);
  Hold(0, 1);

  EXPECT_EQ(Select(2), 5);
  const std::vector<std::string> expected = {"e2",  "e3",  "e4", "e3",  "e17",
                                             "e18", "e19", "e0", "e19", "e5"};
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(gFrame, chosen + 12) << "two frames, the frames the key stays held, two more";
  const vlibTextLine& line = vlibTextGetDefault()->lines_[46];
  EXPECT_EQ(line.hidden, 1);
  for (int i = 0; i < line.columns * line.rows; ++i) ASSERT_EQ(line.cells[i].code, 0) << i;
  ASSERT_NE(used, nullptr);
  EXPECT_EQ(used->refCount_, 1) << "the world made for the call is released";
  ExpectOverlaysReleased();
}

// In the current world; the cancel key held for good ends the wait after 120 frames.
TEST_F(DebugSelectRun, CancelInTheCurrentWorldWithTheKeyNeverReleased) {
  auto* world = new v3dWorld();
  world->IsSkipped();
  world->Step();
  const int before = world->count_;
  Hold(0, 7);
  const int cancel = NextFrame();
  Hold(kCancel, 1);

  EXPECT_EQ(Select(4), -1);
  EXPECT_EQ(shown, std::vector<std::string>{"e4"});
  EXPECT_EQ(gFrame, cancel + 2 + 120 + 2);
  EXPECT_EQ(used, world);
  EXPECT_EQ(world->count_, before);
  ExpectOverlaysReleased();
  vlibObjectRelease(world);
}
