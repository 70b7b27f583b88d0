// The launch protocol's tables and argument lengths, the system-data record, and the carousel and
// pop-up frame by frame on a scripted pad, with their sounds and sprites recorded.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/tests/test_layers.h"
#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dtext.h"
#include "engine/system/vlibpad.h"
#include "launcher/launcher.h"

using vlib::graphics::v2dBase;

namespace {

// Checks the launch tables, the saved record and its messages by direct calls, and drives the
// carousel and the pop-up one frame at a time. Link-time replacements stand in for sprite drawing,
// sprite clearing, sound and pad reading, so the real update and draw code runs against recorded
// data. A test fills gPad through its fixture's Frame, which runs the object, and then reads its
// fields, gSprites and gPlayed. The recordings are globals shared by all tests, so both fixtures
// empty the sound list before each test.
struct Sprite {
  float rect[4];
  float source[4];
  int texture;
  float alpha;
};
// Holds what was drawn since the last clear. As drawing clears first, this is the picture of the
// latest frame.
std::vector<Sprite> gSprites;
std::vector<int> gPlayed;  // bank handles
vlibPadPublished gPad{};

}  // namespace

// The linker's wrap option sends calls here by mangled name, with the object as the first
// argument. The name encodes the parameter types, so a change to the signature of DrawSpriteAt has
// to be repeated here.
extern "C" void __wrap__ZN4vlib8graphics7v2dBase12DrawSpriteAtEPKfS3_iS3_i(v2dBase*, const float* rect,
                                                                          const float* source, int texture,
                                                                          const float* colour, int) {
  Sprite s{};
  std::memcpy(s.rect, rect, sizeof s.rect);
  std::memcpy(s.source, source, sizeof s.source);
  s.texture = texture;
  // Only the alpha of the colour is kept.
  s.alpha = colour[3];
  gSprites.push_back(s);
}
// Clearing on whichever layer empties the one shared list.
extern "C" void __wrap__ZN4vlib8graphics7v2dBase12ClearSpritesEv(v2dBase*) { gSprites.clear(); }
extern "C" int __wrap__Z13vlibSoundPlayiihi(int bank, int, unsigned char, int) {
  gPlayed.push_back(bank);
  return 0;
}
// Hands over whatever the test last put into gPad.
extern "C" int __wrap__Z11vlibPadReadP16vlibPadPublished(vlibPadPublished* record) {
  *record = gPad;
  return 1;
}

namespace {

// Each handle is 100 plus its index, so a recorded number tells which entry was played. Index 0 is
// the music, which puts the cursor, decide and cancel effects at 101, 102 and 103.
constexpr int kSounds[kLauncherSounds] = {100, 101, 102, 103, 104};
constexpr int kCursorSound = 101, kDecideSound = 102, kCancelSound = 103;
constexpr std::uint32_t kUp = 0x10, kDown = 0x40, kLeft = 0x80, kStart = 0x8, kCircle = 0x2000,
                        kCross = 0x4000;
constexpr int kParts = 7;  // texture index of the parts picture

// ---- Protocol tables ------------------------------------------------------------------------------

TEST(Protocol, SlotTableListsSeventeenEntries) {
  int paths = 0;
  for (int slot = 0; slot < kLauncherSlots; ++slot) paths += launcherModuleTable[slot] != nullptr;
  // Slots 0 to 17 have a path, and one more slot has than is visible, because the carousel leaves
  // out slot 1.
  EXPECT_EQ(paths, 18);
  EXPECT_EQ(launcherModuleTable[18], nullptr);
  EXPECT_STREQ(launcherModuleTable[9], "disc0:/PSP_GAME/USRDIR/darts/src/darts.qmx.prx");
  EXPECT_STREQ(launcherModuleTable[1], "disc0:/PSP_GAME/USRDIR/cubist/src/cubist.qmx.prx");
  EXPECT_STREQ(launcherModuleTable[17], "disc0:/PSP_GAME/USRDIR/tgDaifugo/tgDaifugo.prx");
  EXPECT_EQ(launcherVisibleCount(), 17);
  std::vector<int> slots;
  for (int n = 0; n < 17; ++n) slots.push_back(launcherVisibleToSlot(n));
  // Entry 0 is slot 0, and from entry 1 on the slot is the entry plus one. An entry outside 0 to
  // 16 falls back to slot 0.
  EXPECT_EQ(slots, (std::vector<int>{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
  EXPECT_EQ(launcherVisibleToSlot(17), 0);
  EXPECT_EQ(launcherVisibleToSlot(-1), 0);
}

// The block is a row of words, each with its terminator, closed by an empty word that is not
// counted. For A and BC that is two bytes plus three, so 5. A block with no words still has length
// 1.
TEST(Protocol, ArgumentLengthCountsUpToTheLastWordsTerminator) {
  const struct {
    const char* block;
    std::uint32_t length;
  } cases[] = {{kLaunchNormal, 7}, {kLaunchMultiPlay, 11}, {kLaunchReturn, 7}, {kLaunchEmpty, 1},
               {"A\0BC\0\0", 5}};
  for (const auto& c : cases) EXPECT_EQ(launchArgumentLength(c.block), c.length) << c.block;
}

TEST(SystemData, RecordIsThePositionThenZeros) {
  // The values cover zero, an ordinary entry, the last entry, a negative number and the largest
  // one, so all four bytes and the sign are tried.
  for (std::int32_t position : {0, 8, 16, -1, 0x7FFFFFFF}) {
    std::uint8_t data[kSystemDataBytes];
    // The buffer starts filled with a non-zero byte, so the zeros counted below can only come from
    // the encoder.
    std::memset(data, 0xAA, sizeof data);
    launcherEncodeSystemData(position, data);
    EXPECT_EQ(launcherDecodePosition(data), position);
    int nonZero = 0;
    for (std::uint32_t i = 4; i < kSystemDataBytes; ++i) nonZero += data[i] != 0;
    EXPECT_EQ(nonZero, 0);
  }
  const std::uint8_t eight[4] = {8, 0, 0, 0};
  EXPECT_EQ(launcherDecodePosition(eight), 8);
}

// With 17 entries the valid cursors are 0 to 16: 20 and 17 both become 16, and negative values
// become 0. The smallest integer is written as a subtraction because its digits alone do not fit
// in an int.
TEST(SystemData, SavedPositionIsClamped) {
  const struct {
    std::int32_t saved;
    int cursor;
  } cases[] = {{20, 16}, {17, 16}, {16, 16}, {15, 15}, {3, 3}, {0, 0}, {-1, 0}, {-2147483647 - 1, 0}};
  for (const auto& c : cases) EXPECT_EQ(launcherClampPosition(c.saved, 17), c.cursor) << c.saved;
}

// The rows pair the same status with and without questions, and with loading and saving, since
// each can change the text. The last three statuses have no message.
TEST(SystemData, MessagesForEachStatus) {
  const struct {
    int status, questions, loading;
    const char* text;  // null: none
    bool question, deleteFlag;
  } cases[] = {
      {-7, 1, 1, "ＥＸＴＲＡ\nのシステムデータがありません。\nこのままロードをしないで続けますか？", true, false},
      {-7, 0, 0, "ＥＸＴＲＡ\nのシステムデータがありません。", false, false},
      {-3, 1, 0, "セーブに失敗しました。\n“メモリースティック”の空き容量が足りません。\n192KB以上の空き容量が必要です。\nデータを削除しますか？", true, true},
      {-3, 0, 0, "“メモリースティック”の空き容量が足りません。\n192KB以上の空き容量が必要です。\nデータを削除しますか？", true, true},
      {-1, 1, 1, "“メモリースティック”が挿入されていません。\nこのままロードをしないで続けますか？", true, false},
      {-1, 1, 0, "セーブに失敗しました。\n“メモリースティック”が挿入されていません。\nこのままセーブをしないで続けますか？", true, false},
      {-6, 1, 1, "ロードに失敗しました。\nシステムデータが破損しています。\nこのままロードをしないで続けますか？", true, false},
      {-6, 0, 0, "システムデータが破損しています。\nシステムデータを削除してください。", false, false},
      {-100, 1, 0, "セーブに失敗しました。エラーが発生しました。\nこのままセーブをしないで続けますか？", true, false},
      {-5, 0, 0, "アクセスに失敗しました。", false, false},
      {1, 1, 1, nullptr, false, false},
      {2, 1, 1, nullptr, false, false},
      {-10000, 1, 0, nullptr, false, false},
  };
  for (const auto& c : cases) {
    const launcherSaveMessage m = launcherMessageFor(c.status, c.questions, c.loading);
    // Without a text the two flags have no meaning to the caller, so they are not compared.
    if (c.text == nullptr) {
      EXPECT_EQ(m.text, nullptr) << c.status;
      continue;
    }
    ASSERT_NE(m.text, nullptr) << c.status;
    EXPECT_STREQ(m.text, c.text) << c.status;
    EXPECT_EQ(m.question, c.question) << c.status;
    EXPECT_EQ(m.deleteFlag, c.deleteFlag) << c.status;
  }
}

// Rises by a thirtieth per frame up to frame 30 and falls at the same rate: frame 45 is 15 frames
// before the end, which gives 0.5 again.
TEST(Pulse, TriangleOverSixtyFrames) {
  EXPECT_FLOAT_EQ(launcherPulseAlpha(0), 0.0f);
  EXPECT_FLOAT_EQ(launcherPulseAlpha(15), 0.5f);
  EXPECT_FLOAT_EQ(launcherPulseAlpha(30), 1.0f);
  EXPECT_FLOAT_EQ(launcherPulseAlpha(45), 0.5f);
  EXPECT_FLOAT_EQ(launcherPulseAlpha(60), 0.0f);
}

// ---- Carousel -------------------------------------------------------------------------------------

class Carousel : public ::testing::Test {
 protected:
  void SetUp() override {
    l.m_Layer = test_layers::Layer(0);
    l.m_IconTotal = launcherVisibleCount();
    l.m_Sounds = kSounds;
    l.m_PartsPicture = kParts;
    // Every slot gets its own picture number, 20 plus the slot, none equal to kParts. A recorded
    // texture of 22 therefore means the panel of slot 2.
    for (int slot = 0; slot < kLauncherSlots; ++slot) l.m_SlotPictures[slot] = 20 + slot;
    gPlayed.clear();
    // The chosen mode lives in a global that outlasts the fixture, so an earlier test's choice
    // would still be there.
    gLauncher.modeWord = nullptr;
  }
  // Held and pressed are passed apart, so a key can stay down without counting as a new press.
  void Frame(std::uint32_t held, std::uint32_t pressed) {
    gPad = {};
    gPad.held = held;
    gPad.pressed = pressed;
    l.Update();
    l.Draw();
  }
  // Sprites cut from the parts picture at a source corner.
  std::vector<Sprite> Parts(float left, float top) const {
    std::vector<Sprite> out;
    for (const Sprite& s : gSprites)
      if (s.texture == kParts && s.source[0] == left && s.source[1] == top) out.push_back(s);
    return out;
  }
  // The test framework builds a new fixture for each test, so the launcher starts fresh every
  // time.
  launcher l;
};

TEST_F(Carousel, HeldDownScrollsOneEntryEveryEightFramesAndStopsAtTheLast) {
  std::vector<int> cursorAtFrame;
  // Sixteen moves of eight frames reach the last entry at frame 128. The remaining frames keep
  // DOWN held there, to show that nothing more happens.
  for (int frame = 0; frame < 8 * 18; ++frame) {
    Frame(kDown, frame == 0 ? kDown : 0);
    cursorAtFrame.push_back(l.m_IconOffsetNum);
  }
  // The cursor changes when a scroll ends, not when it starts: after the press at frame 0 it stays
  // 0 up to frame 7 and becomes 1 at frame 8.
  for (int k = 1; k <= 16; ++k) {
    EXPECT_EQ(cursorAtFrame[8 * k - 1], k - 1) << "frame " << 8 * k - 1;
    EXPECT_EQ(cursorAtFrame[8 * k], k) << "frame " << 8 * k;
  }
  EXPECT_EQ(l.m_IconOffsetNum, 16);
  EXPECT_EQ(l.m_LauncherState, kLauncherIdle);
  EXPECT_TRUE(Parts(232, 384).empty()) << "no down arrow at the last entry";
  EXPECT_EQ(Parts(200, 384).size(), 1u) << "the up arrow";
  // One sound for each of the sixteen moves, and none for the frames held at the end.
  EXPECT_EQ(std::count(gPlayed.begin(), gPlayed.end(), kCursorSound), 16);
}

// The carousel has two ends: UP at the first entry and DOWN at the last stay where they are,
// silently, rather than wrapping round to the other end.
TEST_F(Carousel, EndsDoNotWrap) {
  const struct {
    int entry;
    std::uint32_t direction;
  } cases[] = {{0, kUp}, {16, kDown}};
  for (const auto& c : cases) {
    l.m_IconOffsetNum = c.entry;
    gPlayed.clear();
    // Twenty frames are more than two full scrolls, so a move that started late would show as
    // well.
    for (int frame = 0; frame < 20; ++frame) Frame(c.direction, frame == 0 ? c.direction : 0);
    EXPECT_EQ(l.m_IconOffsetNum, c.entry);
    EXPECT_EQ(l.m_LauncherState, kLauncherIdle);
    EXPECT_TRUE(gPlayed.empty()) << "entry " << c.entry;
  }
}

TEST_F(Carousel, PanelsFollowTheScrollAndAlphaReturnsToExactlyOne) {
  Frame(kDown, kDown);
  ASSERT_EQ(l.m_LauncherState, kLauncherScrolling);
  EXPECT_FLOAT_EQ(l.m_PanelAlpha, 0.25f);
  Frame(kDown, 0);  // scroll counter 1: panels 32 pixels up
  bool sawCurrent = false;
  for (const Sprite& s : gSprites)
    if (s.texture == 20) {
      sawCurrent = true;
      // The panel rests at row 8, and one scroll step of 32 pixels puts it at -24.
      EXPECT_EQ(s.rect[1], 8.0f - 32.0f);
    }
  EXPECT_TRUE(sawCurrent);
  // Together with the two frames above, these bring the scroll to its eighth frame, the last one
  // with the old cursor. The next frame changes it.
  for (int i = 0; i < 6; ++i) Frame(0, 0);
  EXPECT_EQ(l.m_IconOffsetNum, 0);
  Frame(0, 0);
  EXPECT_EQ(l.m_IconOffsetNum, 1);
  std::vector<float> alphas;
  // The size limit ends the loop should the alpha never reach 1.
  while (l.m_PanelAlpha < 1.0f && alphas.size() < 20) {
    Frame(0, 0);
    alphas.push_back(l.m_PanelAlpha);
  }
  // From 0.25 the alpha gains 0.1 a frame: 0.35 after the first, 0.95 after the seventh. The
  // eighth would give 1.05 and is held at exactly 1, which is why only that one is compared for
  // equality.
  ASSERT_EQ(alphas.size(), 8u);
  EXPECT_NEAR(alphas[0], 0.35f, 1e-6);
  EXPECT_NEAR(alphas[6], 0.95f, 1e-6);
  EXPECT_EQ(alphas[7], 1.0f);
  // At rest the current panel (slot 2 at entry 1) fills rows 8 to 263.
  for (const Sprite& s : gSprites)
    if (s.texture == 22) {
      EXPECT_EQ(s.rect[1], 8.0f);
      EXPECT_EQ(s.rect[3], 256.0f);
    }
}

TEST_F(Carousel, StartWithDownOpensTheSubMenuWithoutScrolling) {
  l.m_IconOffsetNum = 5;
  // Both keys are new in the same frame; START wins, so the entry stays 5 and only the decide
  // sound is heard.
  Frame(kStart | kDown, kStart | kDown);
  EXPECT_EQ(l.m_LauncherState, kLauncherSmallGameMenu);
  EXPECT_EQ(l.m_IconOffsetNum, 5);
  EXPECT_EQ(gPlayed, (std::vector<int>{kDecideSound}));
  std::vector<int> panel = {l.m_PanelY};
  for (int i = 0; i < 8; ++i) {
    Frame(0, 0);
    panel.push_back(l.m_PanelY);
  }
  // The panel already moves in the frame that opens it, then rises 32 pixels a frame until it
  // stops at 0.
  EXPECT_EQ(panel, (std::vector<int>{224, 192, 160, 128, 96, 64, 32, 0, 0}));
  // The highlight bar on row 0 and both labels.
  const std::vector<Sprite> bar = Parts(288, 280);
  ASSERT_EQ(bar.size(), 1u);
  EXPECT_EQ(bar[0].rect[1], 176.0f);
  EXPECT_EQ(Parts(8, 440).size(), 1u);
  EXPECT_EQ(Parts(8, 412).size(), 1u);
  // With the menu open DOWN moves the bar by one row, 176 to 208, and leaves the carousel where it
  // is.
  Frame(kDown, kDown);
  ASSERT_EQ(Parts(288, 280).size(), 1u);
  EXPECT_EQ(Parts(288, 280)[0].rect[1], 208.0f);
  EXPECT_EQ(l.m_IconOffsetNum, 5);
}

TEST_F(Carousel, CircleWithCrossChoosesAndSlidesOut) {
  l.m_IconOffsetNum = 8;
  Frame(kStart, kStart);
  for (int i = 0; i < 8; ++i) Frame(0, 0);
  // When both are pressed the choice decides the state and the mode, although the last sound
  // played is the one for cancel.
  Frame(kCircle | kCross, kCircle | kCross);
  EXPECT_EQ(l.m_LauncherState, kLauncherChosen);
  EXPECT_EQ(l.m_PanelSlide, 2);
  EXPECT_EQ(gLauncher.modeWord, kLaunchNormal);
  EXPECT_EQ(gPlayed.back(), kCancelSound);
}

TEST_F(Carousel, BigGameMenuChoosesMultiPlayAndCrossReturnsToTheCarousel) {
  // Entry 0 opens the big game menu, whereas entries 5 and 8 above open the small one.
  Frame(kStart, kStart);
  EXPECT_EQ(l.m_LauncherState, kLauncherBigGameMenu);
  for (int i = 0; i < 8; ++i) Frame(0, 0);
  EXPECT_EQ(Parts(288, 280)[0].rect[1], 208.0f) << "the bar on row 1";
  EXPECT_EQ(Parts(8, 468).size(), 1u);
  Frame(kCross, kCross);
  // Records the state before each frame. The first value shows that the menu is still active right
  // after CROSS; the carousel is back only once the panel has slid out.
  std::vector<int> panel;
  for (int i = 0; i < 8; ++i) {
    panel.push_back(l.m_LauncherState);
    Frame(0, 0);
  }
  EXPECT_EQ(l.m_LauncherState, kLauncherIdle);
  EXPECT_EQ(l.m_PanelY, kPanelHiddenY);
  EXPECT_EQ(panel.front(), kLauncherBigGameMenu);
  // Opened again without moving the bar, the menu starts on row 1, and choosing that row selects
  // multi-play.
  Frame(kStart, kStart);
  for (int i = 0; i < 8; ++i) Frame(0, 0);
  Frame(kCircle, kCircle);
  EXPECT_EQ(l.m_LauncherState, kLauncherChosen);
  EXPECT_EQ(gLauncher.modeWord, kLaunchMultiPlay);
}

TEST_F(Carousel, PromptBlinksEverySixteenFrames) {
  std::string shown;
  for (int frame = 0; frame < 64; ++frame) {
    Frame(0, 0);
    // Turns each frame into one character, so the whole blink pattern is compared as a single
    // string.
    shown += Parts(8, 356).empty() ? '.' : '#';
  }
  // The counter is raised before the draw: frames 1..15 shown, 16..31 hidden, and so on.
  EXPECT_EQ(shown, std::string(15, '#') + std::string(16, '.') + std::string(16, '#') + std::string(16, '.') + "#");
  EXPECT_TRUE(Parts(200, 384).empty()) << "no up arrow at entry 0";
  EXPECT_EQ(Parts(232, 384).size(), 1u);
  EXPECT_EQ(Parts(299, 322).size(), 1u) << "the hint";
}

TEST_F(Carousel, ButtonsWithoutARuleAtRestDoNothing) {
  l.m_IconOffsetNum = 4;
  // Entry 4 has neighbours on both sides, so a wrongly accepted direction could move the cursor.
  for (std::uint32_t button : {kCircle, kLeft, std::uint32_t(0x20), std::uint32_t(0x8000)}) {
    Frame(button, button);
    EXPECT_EQ(l.m_LauncherState, kLauncherIdle) << button;
    EXPECT_EQ(l.m_IconOffsetNum, 4) << button;
    EXPECT_EQ(gLauncher.modeWord, nullptr) << button;
  }
  EXPECT_TRUE(gPlayed.empty());
}

TEST_F(Carousel, FadingDrawsNothing) {
  Frame(0, 0);
  EXPECT_FALSE(gSprites.empty());
  l.m_Fading = 1;
  // Draw is called without an update. It has to clear the sprites of the frame before as well as
  // add none, or the list would not be empty.
  l.Draw();
  EXPECT_TRUE(gSprites.empty());
}

// ---- Pop-up ---------------------------------------------------------------------------------------

class PopupTest : public ::testing::Test {
 protected:
  // Fills in the fields by hand instead of calling popupOpen, so no world or picture is needed.
  // The links repeat the pop-up's own table and are static because the pop-up keeps a pointer to
  // them.
  void SetUp() override {
    static const vlib::vmenuLink links[2] = {{1, 1, 0, 0}, {0, 0, 1, 1}};
    p.m_Link = links;
    p.m_ItemNum = 2;
    p.m_ButtonCount = 2;
    p.m_Sounds = kSounds;
    p.m_Slide = 1;
    p.m_Layer = test_layers::Layer(0);
    gPlayed.clear();
  }
  // Runs only Update, as there is no text layer for Draw unless a test supplies one.
  void Frame(std::uint32_t pressed) {
    gPad = {};
    gPad.pressed = gPad.held = pressed;
    p.Update();
  }
  popup p;
};

TEST_F(PopupTest, SlidesInOverNineFrames) {
  std::vector<int> y;
  for (int i = 0; i < 10; ++i) {
    Frame(0);
    y.push_back(p.m_Y);
  }
  // The eighth frame leaves 16, less than one step, so the ninth lands on 0 and the tenth stays
  // there.
  EXPECT_EQ(y, (std::vector<int>{240, 208, 176, 144, 112, 80, 48, 16, 0, 0}));
}

TEST_F(PopupTest, TwoEmptyButtonsMoveWithLeftAndRightOnly) {
  // The steps share one pop-up, so each starts from the cursor the last one left. LEFT twice goes
  // to button 1 and back to 0. UP and DOWN are silent because the cursor does not change.
  const struct {
    std::uint32_t pressed;
    int cursor;
    std::vector<int> sounds;
  } steps[] = {
      {kLeft, 1, {kCursorSound}}, {kLeft, 0, {kCursorSound}}, {kUp, 0, {}},
      {kDown, 0, {}},             {0x20, 1, {kCursorSound}},  {kCircle, 1, {kDecideSound}},
      {kCross, 1, {kCancelSound}},
  };
  for (const auto& s : steps) {
    gPlayed.clear();
    Frame(s.pressed);
    EXPECT_EQ(p.m_Cursor, s.cursor) << s.pressed;
    EXPECT_EQ(gPlayed, s.sounds) << s.pressed;
  }
}

TEST_F(PopupTest, WindowAtItsPlaceAndNothingWhileHidden) {
  vlib::graphics::v3dText text;
  p.m_Text = &text;
  // After nine frames the window is at rest with m_Y at 0, so the recorded places are the plain
  // offsets used in Draw.
  for (int i = 0; i < 9; ++i) Frame(0);
  p.Draw();
  // Just the two window pieces, since texts go to the text layer and are not recorded as sprites.
  ASSERT_EQ(gSprites.size(), 2u);
  EXPECT_EQ(gSprites[0].rect[0], 49.0f);
  EXPECT_EQ(gSprites[0].rect[1], 143.0f);
  EXPECT_EQ(gSprites[1].rect[0], 295.0f);
  p.m_Hidden = 1;
  p.Draw();
  EXPECT_TRUE(gSprites.empty());
  // The text object is local and ends before the fixture, so the pop-up must not keep its address.
  p.m_Text = nullptr;
}

}  // namespace
