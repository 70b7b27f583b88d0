// The cutscene screens stepped frame by frame without a world, against a movie player and save
// double: the credit's fades, the movies' skip rule, their end when the movie stops, the ending's
// save, and the area-clear scene's two endings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "games/krakel/cutscene/clear_direction.h"
#include "games/krakel/cutscene/cutscene.h"
#include "engine/graphics/v3dtext.h"
#include "engine/graphics/vlibobject.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/menu_text.h"

namespace {

// The movie player double: a movie plays for `length` polls after its start; a stop request ends
// it at the next poll but one, as the engine's player still reports it for one poll.
struct Player {
  std::string file;
  std::vector<std::string> files;  // every movie started, in order
  int releases = 0;                // kept pictures let go
  int rollLineAtRelease = -1;
  bool keepLast = false;
  int length = 0;      // polls the movie plays; 0: it never started
  int polls = 0;
  int stopAt = -1;     // the poll from which it no longer plays after a stop request
  int stops = 0, saves = 0;
  bool playingAtSave = false;
} player;

// Whether the double's movie plays at its next poll.
bool Playing() { return player.polls < player.length && (player.stopAt < 0 || player.polls < player.stopAt); }

class Cutscene : public testing::Test {
 protected:
  void SetUp() override {
    player = Player{};
    saved_ = gCutsceneServices;
    // Each start plays a new movie of the same length.
    gCutsceneServices.movieStart = [](const char* file, bool keepLast) {
      player.file = file;
      player.files.push_back(file);
      player.keepLast = keepLast;
      player.polls = 0, player.stopAt = -1;
    };
    gCutsceneServices.movieRelease = [] { ++player.releases; };
    gCutsceneServices.moviePlaying = [] {
      const bool playing = Playing();
      ++player.polls;
      return playing;
    };
    gCutsceneServices.movieStop = [] {
      ++player.stops;
      if (player.stopAt < 0) player.stopAt = player.polls + 1;
    };
    gCutsceneServices.save = [](vlib::graphics::v3dWorld*) {
      ++player.saves;
      player.playingAtSave = Playing();
    };
  }
  void TearDown() override { gCutsceneServices = saved_; }
  CutsceneServices saved_;
};

// The opening started on a fresh double whose movie plays for `length` polls.
kra_menuOpen Started(int length) {
  player = Player{};
  player.length = length;
  kra_menuOpen screen;
  screen.Init(nullptr);
  EXPECT_EQ(player.file, "kr_open.pmf");
  EXPECT_FALSE(player.keepLast);
  return screen;
}

// Frames run until the screen is done (at most `limit`), with circle pressed on the listed frames
// (1-based) and `ticks` vertical blanks per frame.
template <typename Screen>
int RunUntilDone(Screen& screen, const std::vector<int>& circleOn = {}, int ticks = 2, int limit = 1000) {
  int frame = 0;
  while (!screen.m_Done && frame < limit) {
    ++frame;
    std::uint32_t pressed = 0;
    for (int f : circleOn)
      if (f == frame) pressed = kCutscenePadCircle | 0x4000;
    screen.Update(pressed, pressed, ticks);
  }
  return frame;
}

TEST_F(Cutscene, CreditFadesInHoldsAndFadesOutIn183Frames) {
  for (int ticks : {2, 8}) {
    kra_menuCredit credit;
    credit.Init(nullptr);
    std::vector<float> alphas;
    std::vector<int> states;
    while (!credit.m_Done) {
      credit.Update(0, kCutscenePadCircle, ticks);  // circle does not skip it either
      alphas.push_back(credit.PlateAlpha());
      states.push_back(credit.m_State);
    }
    ASSERT_EQ(alphas.size(), 183u) << "a long frame of " << ticks << " does not shorten it";
    EXPECT_FLOAT_EQ(alphas[0], 59.0f / 60) << "the first frame is already lighter than black";
    EXPECT_FLOAT_EQ(alphas[59], 0.0f) << "clear after 60 frames";
    for (int f = 59; f <= 121; ++f) EXPECT_FLOAT_EQ(alphas[f], 0.0f) << "held, frame " << f + 1;
    EXPECT_FLOAT_EQ(alphas[122], 1.0f / 60) << "the fade out starts";
    EXPECT_FLOAT_EQ(alphas[181], 1.0f) << "black at the end";
    EXPECT_EQ(states[60], kra_menuCredit::kHold);
    EXPECT_EQ(states[121], kra_menuCredit::kFadeOut);
    for (std::size_t f = 1; f < 60; ++f) EXPECT_LT(alphas[f], alphas[f - 1]) << "fading in, frame " << f + 1;
    for (std::size_t f = 123; f < 182; ++f) EXPECT_GT(alphas[f], alphas[f - 1]) << "fading out, frame " << f + 1;
  }
}

TEST_F(Cutscene, CircleEndsTheMovieOnlyAfterItsFirst60Frames) {
  const struct {
    const char* what;
    std::vector<int> circleOn;
    int frames;  // until done
  } cases[] = {{"no press: the movie's end", {}, 303},
               {"pressed through the first 60 frames", {1, 2, 30, 59, 60}, 303},
               {"the 61st frame", {61}, 62},
               {"later", {150}, 151}};
  for (const auto& c : cases) {
    kra_menuOpen open = Started(300);
    EXPECT_EQ(RunUntilDone(open, c.circleOn), c.frames) << c.what;
    EXPECT_EQ(player.stops, 1) << c.what;
    EXPECT_EQ(player.saves, 0) << "the opening does not save: " << c.what;
  }
}

TEST_F(Cutscene, MovieThatNeverPlaysEndsOnTheThirdFrame) {
  for (int ticks : {2, 8}) {
    kra_menuOpen open = Started(0);
    EXPECT_EQ(RunUntilDone(open, {}, ticks), 3) << "frame 1 starts, frame 2 sees no movie, frame 3 ends";
  }
  // The pad wait counts frames: a long frame does not let circle in sooner.
  kra_menuOpen open = Started(300);
  EXPECT_EQ(RunUntilDone(open, {40}, 8), 303);
}

// The ending's movie, then the roll over its kept picture, the closing movie without a kept
// picture, and the save once that movie has stopped; circle ends the ending's movie early (not in
// its first 60 frames) but not the roll.
TEST_F(Cutscene, EndingRollsTheStaffThenPlaysTheClosingMovieAndSavesOnce) {
  const struct {
    const char* what;
    int length;
    std::vector<int> circleOn;
    int movieFrames;  // the frames until the roll starts
  } cases[] = {{"played to its end", 200, {}, 202}, {"ended early", 200, {61, 62, 63, 300, 900}, 61}, {"never played", 0, {}, 2}};
  for (const auto& c : cases) {
    player = Player{};
    player.length = c.length;
    kra_menuEnd ending;
    ending.Init(nullptr);
    int frames = 0, rollFrames = 0;
    while (!ending.m_Done && frames < 3000) {
      ++frames;
      const bool circle = std::find(c.circleOn.begin(), c.circleOn.end(), frames) != c.circleOn.end();
      ending.Update(circle ? kCutscenePadCircle : 0, circle ? kCutscenePadCircle : 0, 2);
      if (ending.m_State == kra_menuEnd::kStaffRoll) ++rollFrames;
      if (frames == c.movieFrames) EXPECT_EQ(ending.m_State, kra_menuEnd::kStaffRoll) << c.what;
    }
    EXPECT_EQ(player.files, (std::vector<std::string>{"kr_end.pmf", "kr_end_c.pmf"})) << c.what;
    EXPECT_FALSE(player.keepLast) << "the closing movie keeps no picture: " << c.what;
    EXPECT_EQ(player.releases, 1) << "the ending's kept picture let go: " << c.what;
    EXPECT_EQ(rollFrames, 1005) << "about 1005 pixels at one a frame: " << c.what;
    EXPECT_EQ(player.saves, 1) << c.what;
    EXPECT_FALSE(player.playingAtSave) << "saved while the closing movie still played: " << c.what;
    EXPECT_EQ(frames, c.movieFrames + 1005 + c.length + 1) << "the closing movie, then the save: " << c.what;
  }
}

// The roll: sixteen lines a frame centred in white from below the screen, rising half a pixel a
// vertical blank; each line that leaves the top gives its place to the next, 18 pixels lower.
TEST_F(Cutscene, StaffRollLinesRiseAndGiveWayAtTheTop) {
  auto* text = new vlib::graphics::v3dText();
  player = Player{};
  kra_menuEnd ending;
  ending.Init(nullptr);
  MenuText = text;
  ending.Update(0, 0, 2);
  ending.Update(0, 0, 2);
  ASSERT_EQ(ending.m_State, kra_menuEnd::kStaffRoll);
  // Area k + 1 holds roll line first + k; its y and its first character.
  const auto check = [&](int first, float y, const char* trace) {
    SCOPED_TRACE(trace);
    ending.Render();
    EXPECT_EQ(ending.m_FirstLine, first);
    for (int k = 0; k < kra_menuEnd::kRollShown && first + k < kStaffRollLines; ++k) {
      const vlibTextLine& line = text->lines_[k + 1];
      EXPECT_FLOAT_EQ(line.y, y + 18.0f * float(k)) << "line " << first + k;
      ASSERT_NE(line.cells, nullptr);
      const std::string sjis = MenuSjis(StaffRollLine(first + k));
      // A blank line's full-width space leaves its cell empty.
      const auto code = std::uint16_t(std::uint8_t(sjis[0]) << 8 | std::uint8_t(sjis[1]));
      EXPECT_EQ(line.cells[0].code, code == 0x8140 ? 0 : code) << first + k;
      EXPECT_FLOAT_EQ(line.x, 240.0f - 4.0f * float(sjis.size())) << "centred: line " << first + k;
    }
  };
  check(0, 306, "below the screen before it moves");
  for (int f = 0; f < 100; ++f) ending.Update(0, 0, 2);
  check(0, 206, "100 pixels up after 100 frames of two blanks");
  for (int f = 0; f < 220; ++f) ending.Update(0, 0, 2);
  check(0, -14, "the first line still at the top");
  ending.Update(0, 0, 2);
  check(1, 3, "the next line in its place");
  for (int f = 0; f < 18 * 30; ++f) ending.Update(0, 0, 2);
  check(31, 3, "the producer's heading first");
  // The table: four headings, their names, and blank full-width spaces between.
  for (int n : {0, 9, 20, 31}) EXPECT_STRNE(StaffRollLine(n), "　") << n;
  int named = 0;
  for (int n = 0; n < kStaffRollLines; ++n) named += std::string(StaffRollLine(n)) != "　";
  EXPECT_EQ(named, 4 + 2 + 3 * 3);
  EXPECT_STREQ(StaffRollLine(kStaffRollLines - 1), "吉田　一子") << "it ends with the last name";
  EXPECT_STREQ(StaffRollLine(kStaffRollLines), "　");
  EXPECT_STREQ(StaffRollLine(-1), "　");
  MenuText = nullptr;
  vlibObjectRelease(text);
}

// The menu sounds asked for while the ending's state ran.
struct EndingSounds {
  std::vector<std::string> loaded, played;
  std::int32_t endingBank = -1;
  int live = 0;
} endingSounds;

// The ending's state loads the ending's music; the movie brings its own sound, and the music starts
// with the roll once the movie has ended. Every bank goes with the state, and the title follows.
TEST_F(Cutscene, EndingStateStartsItsMusicWithTheRoll) {
  endingSounds = EndingSounds{};
  const MenuServices savedMenu = gMenuServices;
  gMenuServices.dataLoad = [](const char*) { return 1u; };
  gMenuServices.dataUnload = [](std::uint32_t) {};
  gMenuServices.dataStatus = [](std::uint32_t) { return 0; };
  gMenuServices.frame = [](kra_menu&) {};
  // Headless here the vertical count stands still, so the roll does not move: the run is cut
  // short in it.
  static int asked = 0;
  asked = 0;
  gMenuServices.loopExit = [] { return ++asked > 100 ? 1 : 0; };
  gMenuServices.soundLoadBank = [](const char* name) {
    endingSounds.loaded.push_back(name);
    if (std::string(name) == "ending") endingSounds.endingBank = endingSounds.live;
    return std::int32_t(endingSounds.live++);
  };
  gMenuServices.soundReleaseBank = [](std::int32_t) { --endingSounds.live; };
  gMenuServices.soundPlay = [](std::int32_t bank, int music) {
    endingSounds.played.push_back((music ? "music " : "effect ") + std::to_string(bank));
    return 0;
  };
  gMenuServices.soundStopEffects = [] {};
  gMenuServices.soundStopMusic = [] {};
  player.length = 20;
  kra_menu menu;
  menu.m_State = kMenuEnding;
  gMenuRunLoops[kMenuEnding](menu);
  gMenuServices = savedMenu;
  EXPECT_EQ(player.files, std::vector<std::string>{"kr_end.pmf"});
  EXPECT_TRUE(player.keepLast);
  EXPECT_EQ(menu.m_State, kMenuTitle);
  ASSERT_GE(endingSounds.endingBank, 0) << "the ending's music bank";
  EXPECT_EQ(endingSounds.played, std::vector<std::string>{"music " + std::to_string(endingSounds.endingBank)});
  EXPECT_EQ(endingSounds.live, 0) << "every bank released";
}

int gFadeFrames = 0;  // world frames the area-clear scene ran itself
void CountFrame(void*) { ++gFadeFrames; }

// One area-clear scene to its end with `ticks` vertical blanks a frame; the states by frame.
std::vector<int> RunClear(kra_clearDirection& clear, int final, int ticks) {
  gFadeFrames = 0;
  clear.Init(nullptr, 2, final, CountFrame, nullptr);
  std::vector<int> states;
  while (!clear.m_Done && states.size() < 2000) {
    clear.Update(kCutscenePadCircle, kCutscenePadCircle, ticks);  // circle does not skip it
    states.push_back(clear.m_State);
  }
  return states;
}

TEST_F(Cutscene, AreaClearFadesToBlackAndSaves) {
  for (int ticks : {2, 8}) {
    player = Player{};
    kra_clearDirection clear;
    const std::vector<int> states = RunClear(clear, 0, ticks);
    ASSERT_EQ(states.size(), 124u) << "1 + 120 frames of scene, the fade and save, 2 to the end; ticks " << ticks;
    EXPECT_EQ(states[119], kra_clearDirection::kScene);
    EXPECT_EQ(states[120], kra_clearDirection::kFadeSave);
    EXPECT_EQ(states[121], kra_clearDirection::kSaved);
    EXPECT_EQ(gFadeFrames, 11) << "the fade's own frames";
    EXPECT_EQ(player.saves, 1);
    EXPECT_FLOAT_EQ(clear.m_Shade, 1.0f) << "never white";
    EXPECT_FLOAT_EQ(clear.m_TextAlpha, 0.0f) << "no text";
    EXPECT_EQ(clear.m_Effect, 0) << "no effect after an ordinary area";
  }
}

TEST_F(Cutscene, LastAreaClearTurnsWhiteByTicksAndHoldsItsTextByFrames) {
  const struct {
    int ticks;
    std::size_t whiteAfter;  // frames of the white fade until the shade reaches 0
  } cases[] = {{2, 50}, {8, 13}};
  for (const auto& c : cases) {
    player = Player{};
    kra_clearDirection clear;
    gFadeFrames = 0;
    clear.Init(nullptr, 4, 1, CountFrame, nullptr);
    std::size_t frames = 0, white = 0;
    float lastShade = 1.0f;
    while (!clear.m_Done && frames < 2000) {
      const int before = clear.m_State;
      clear.Update(0, 0, c.ticks);
      ++frames;
      if (clear.m_State == kra_clearDirection::kText && before == kra_clearDirection::kWhiten)
        EXPECT_EQ(clear.m_Effect, 15) << "the effect as the text stands";
      else if (clear.m_State != kra_clearDirection::kText && clear.m_State != kra_clearDirection::kEnd)
        EXPECT_EQ(clear.m_Effect, 0) << "no effect before the text, state " << clear.m_State;
      if (before == kra_clearDirection::kWhiten) {
        EXPECT_LE(clear.m_Shade, lastShade);
        EXPECT_FLOAT_EQ(clear.m_Shade + clear.m_TextAlpha, 1.0f) << "the text comes in as the white does";
        if (clear.m_Shade > 1e-4f) ++white;  // the steps of 0.01 a tick add up with rounding
        lastShade = clear.m_Shade;
      }
    }
    EXPECT_EQ(frames, 602u) << "1 + 120 + 120 + 360 + 1 frames, whatever the ticks (" << c.ticks << ")";
    EXPECT_EQ(white + 1, c.whiteAfter) << "ticks " << c.ticks;
    EXPECT_FLOAT_EQ(clear.m_Shade, 0.0f);
    EXPECT_FLOAT_EQ(clear.m_TextAlpha, 1.0f);
    EXPECT_EQ(player.saves, 0) << "the last area does not save here";
    EXPECT_EQ(gFadeFrames, 0);
  }
}

TEST_F(Cutscene, AreaClearPictureByHero) {
  const int expected[5] = {19, 22, 18, 21, 20};  // red, blue, yellow, green, pink
  for (int hero = 0; hero < 5; ++hero) EXPECT_EQ(kra_clearDirection::HeroTexture(hero), expected[hero]) << hero;
}

}  // namespace
