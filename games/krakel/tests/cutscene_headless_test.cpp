// The action game's cutscenes run headless: an ordinary start of the installed module through the
// boot credit, the boot load's opening movie, the title and the name entry to the story's opening
// movie, whose pictures are read back by their frame-number blocks; the opening's skip rule, the ending's save,
// the transformation sequence, the area-clear scenes and missing data run alone in krakel_scene_view.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "cmake/test_run.h"
#include "games/krakel/tests/krakel_save_fixture.h"
#include "games/krakel/tests/menu_states.h"
#include "games/krakel/tests/title_timing.h"
#include "tools/headless/headless_run.h"
#include "tools/movie/movie_writer.h"

namespace {

using namespace headless;

constexpr char kModule[] = "krakel/src/krakel.qmx.prx";
constexpr char kNoSave[] = "answer savedata ok frames=1\nanswer message ok frames=1\n";

// The generator's colours: the credit's ground and gold band, the opening's field and the
// ending's evening sky.
constexpr int kCreditGround[3] = {20, 40, 110}, kCreditGold[3] = {240, 200, 60}, kOpenBand[3] = {30, 120, 60},
              kEndSky[3] = {110, 30, 120};
bool Is(const Image& image, int x, int y, const int (&c)[3]) { return headless::Is(image, x, y, c[0], c[1], c[2]); }
// Probes clear of the words: the credit's ground and band, and the movies' ground at their left end.
constexpr int kGroundX = 30, kGroundY = 30, kGoldX = 70, kGoldY = 140, kBandX = 12, kBandY = 136;

int FrameNumber(const Image& image) { return tools::movie::readFrameNumber(image.rgba.data(), image.width * 4); }

// The frames a cutscene ran, from its log line; -1 when it did not end.
int CutsceneFrames(const std::string& log, const std::string& name) {
  const std::string mark = "krakel: cutscene " + name + " done after ";
  const std::size_t at = log.find(mark);
  return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + mark.size());
}

// Each line of `lines` is in the log after the one before it.
bool InOrder(const std::string& log, const std::vector<std::string>& lines) {
  std::size_t at = 0;
  for (const std::string& line : lines) {
    at = log.find(line + "\n", at);
    if (at == std::string::npos) return false;
  }
  return true;
}

// krakel_scene_view playing `scene` (its name, then "--argument HERO" for a hero) on the run's disc
// and Memory Stick for `frames` vertical blanks; its log ends with its exit status.
std::string SceneView(ModuleRun& run, const std::string& script, const std::string& scene, int frames,
                      const std::vector<int>& shots = {}) {
  const fs::path dir = run.dir(), input = dir / "scene_input.txt";
  std::ofstream(input) << script;
  std::string command = std::string(KRAKEL_SCENE_VIEW) + " --headless --disc " + (dir / "disc").string() + " --ms " +
                        (dir / "ms").string() + " --host " + (dir / "host").string() + " --frames " +
                        std::to_string(frames) + " --input " + input.string();
  for (int f : shots) command += " --screenshot " + std::to_string(f) + ":" + run.Shot(f);
  command += " --argument " + scene;
  // One group, so that the program's error output is read back with its standard output.
  return collection_test::RunCommand("{ cd " + dir.string() + " && " + command + "; echo \"exit status $?\"; }").output;
}

// Every archive the menu system loaded around the scene was on the disc.
void ExpectNoFailedLoad(const std::string& log) {
  EXPECT_EQ(log.find("krakel: menu load failed"), std::string::npos) << log;
}

}  // namespace

using krakel_title::Press;

// Vertical blanks of the ordinary start: the credit fades in from about 10, holds from about 130
// to 250 and fades out by about 370; the boot load plays the opening from about 370 to 680, loads
// the save and shows the title, whose prompt takes START at 920 and the story at 940 and 960 after
// its opening; after the title's closing, the name entry stand-in takes circle at 1220; the
// story's first start plays the opening again from about 1225 to 1535; the area select follows.
// The times on the title come later by its opening, those past it by its closing too.
constexpr int kOnTitle = krakel_title::kTitleOpen;
constexpr int kPastTitle = krakel_title::kTitleOpen + krakel_title::kTitleClose;
const std::vector<int> kBootMovieShots = {420, 500, 600};
const std::vector<int> kStoryMovieShots = {kPastTitle + 1280, kPastTitle + 1320, kPastTitle + 1420, kPastTitle + 1520};

// The opening's pictures at `shots` of one showing: its band and name, the frame numbers rising.
void ExpectOpeningPictures(ModuleRun& run, const std::vector<int>& shots) {
  int last = -1;
  for (int f : shots) {
    const Image picture = ReadPng(run.Shot(f));
    EXPECT_TRUE(Is(picture, kBandX, kBandY, kOpenBand)) << f << ": " << Colour(picture, kBandX, kBandY);
    EXPECT_GT(Lit(picture, 100, 110, 380, 160), 500) << f << ": the movie's name";
    const int number = FrameNumber(picture);
    EXPECT_GT(number, last) << "vertical blank " << f;
    EXPECT_LT(number, 150) << "vertical blank " << f;
    last = number;
  }
}

// The frames of each showing of a cutscene, from its log lines.
std::vector<int> CutsceneRuns(const std::string& log, const std::string& name) {
  const std::string mark = "krakel: cutscene " + name + " done after ";
  std::vector<int> runs;
  for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
    runs.push_back(std::atoi(log.c_str() + at + mark.size()));
  return runs;
}

TEST(Headless, CutsceneBoot) {
  ModuleRun run(kModule, "cutscene_boot");
  const std::string script =
      std::string(kNoSave) + Press(kOnTitle + 920, "start") + Press(kOnTitle + 940, "circle") +
      Press(kOnTitle + 960, "circle") +
      // The name entry, after the title's closing.
      Press(kPastTitle + 1160, "start") + Press(kPastTitle + 1200, "circle") + Press(kPastTitle + 1220, "circle");
  std::vector<int> shots = {30, 200, 340};
  shots.insert(shots.end(), kBootMovieShots.begin(), kBootMovieShots.end());
  shots.insert(shots.end(), kStoryMovieShots.begin(), kStoryMovieShots.end());
  const std::string log = run.Start(script, kPastTitle + 1720, shots);
  EXPECT_TRUE(InOrder(log, {"krakel: menu state 31", "krakel: cutscene credit done after 183 frames", "krakel: menu state 28",
                            "krakel: save load code -7 result 0", "krakel: menu state 0", "krakel: menu state 3",
                            "krakel: menu state 4"}))
      << "the credit, the boot load, the title, the name entry, the story:\n" << log;
  const std::vector<int> opens = CutsceneRuns(log, "open");
  ASSERT_EQ(opens.size(), 2u) << log;
  const std::size_t mark = log.find("krakel: cutscene open done");
  EXPECT_LT(mark, log.find("krakel: save load code")) << "the boot load's opening before the save load";
  EXPECT_GT(log.rfind("krakel: cutscene open done"), log.find("krakel: menu state 4")) << "and the story's";
  for (int open : opens) {
    EXPECT_GE(open, 150) << "every picture of the movie, 2 vertical blanks each:\n" << log;
    EXPECT_LT(open, 160) << log;
  }

  const Image fading = ReadPng(run.Shot(30)), held = ReadPng(run.Shot(200)), out = ReadPng(run.Shot(340));
  EXPECT_TRUE(Is(held, kGroundX, kGroundY, kCreditGround)) << Colour(held, kGroundX, kGroundY);
  EXPECT_TRUE(Is(held, kGoldX, kGoldY, kCreditGold)) << Colour(held, kGoldX, kGoldY);
  EXPECT_GT(Lit(held, 120, 60, 360, 100), 500) << "the credit's words";
  EXPECT_LT(fading.At(kGoldX, kGoldY)[0], 160) << "still dark: " << Colour(fading, kGoldX, kGoldY);
  EXPECT_GT(fading.At(kGoldX, kGoldY)[0], 0) << "but no longer black";
  EXPECT_LT(out.At(kGoldX, kGoldY)[0], 120) << "fading out: " << Colour(out, kGoldX, kGoldY);

  ExpectOpeningPictures(run, kBootMovieShots);
  ExpectOpeningPictures(run, kStoryMovieShots);
  const std::size_t battle = log.find("krakel: battle mode 0 type 37 chara 5\n");
  EXPECT_NE(battle, std::string::npos) << log;
  EXPECT_GT(battle, log.rfind("krakel: cutscene open done")) << "the first battle after the story's opening";
}

// Circle in the movie's first 60 frames (vertical blanks up to about 120) does not end it; a press
// at 200 (its frame 100 or so) does, and the screen ends a frame later. Cross never does.
TEST(Headless, CutsceneSkip) {
  const struct {
    const char* what;
    const char* script;
    bool skipped;
  } cases[] = {{"none", "", false},
               {"early", "60-61 pad circle\n110-111 pad circle\n", false},
               {"cross", "200-201 pad cross\n", false},
               {"late", "60-61 pad circle\n200-201 pad circle\n", true}};
  int whole = -1;
  for (const auto& c : cases) {
    ModuleRun run(kModule, std::string("cutscene_skip_") + c.what);
    const std::string log = SceneView(run, c.script, "open", 500);
    const int frames = CutsceneFrames(log, "open");
    if (whole < 0) whole = frames;
    EXPECT_GE(whole, 150) << log;
    if (c.skipped) {
      EXPECT_GT(frames, 95) << c.what << "\n" << log;
      EXPECT_LT(frames, 106) << c.what << "\n" << log;
    } else {
      EXPECT_EQ(frames, whole) << c.what << "\n" << log;
    }
  }
}

// The ending plays its movie to the end, keeps its last picture, rolls the staff over it (dimmed),
// plays the closing movie and then saves: a new game's data on an empty Memory Stick; the title
// follows.
TEST(Headless, CutsceneSaves) {
  ModuleRun run(kModule, "cutscene_saves");
  const std::string log = SceneView(run, "answer savedata ok frames=60\n", "end", 2700, {110, 150, 700, 2420, 2500});
  EXPECT_NE(log.find("krakel: save save code 1 result 0\n"), std::string::npos) << log;
  EXPECT_NE(log.find("krakel_scene_view: next state 0\n"), std::string::npos) << log;
  const int frames = CutsceneFrames(log, "end");
  EXPECT_GE(frames, 120 + 1005 + 90) << "the movie, the roll and the closing movie:\n" << log;
  EXPECT_LT(frames, 160 + 1005 + 100) << log;
  EXPECT_EQ(krakel_save::Read(run.dir() / "ms"), krakel_save::DefaultRecord());
  const Image playing = ReadPng(run.Shot(150)), roll = ReadPng(run.Shot(700)), closing = ReadPng(run.Shot(2420)),
              saving = ReadPng(run.Shot(2500));
  // The ending's scene: the five characters on the hill under the evening sky, fireworks going
  // off over them from picture to picture.
  const Image earlier = ReadPng(run.Shot(110));
  EXPECT_TRUE(Is(playing, kBandX, kBandY, kEndSky)) << Colour(playing, kBandX, kBandY);
  EXPECT_TRUE(Is(playing, kBandX, 240, 30, 70, 45)) << "the hill: " << Colour(playing, kBandX, 240);
  const std::vector<std::array<int, 3>> figures = {{210, 50, 50}, {50, 80, 210}, {210, 190, 40}, {50, 160, 70}, {220, 110, 170}};
  for (int i = 0; i < 5; ++i)
    EXPECT_GT(Count(playing, 90 + 64 * i, 204, 142 + 64 * i, 268, [&](const unsigned char* p) {
                return std::abs(p[0] - figures[i][0]) < 30 && std::abs(p[1] - figures[i][1]) < 30 && std::abs(p[2] - figures[i][2]) < 30;
              }), 200) << "figure " << i;
  EXPECT_LT(FrameNumber(earlier), FrameNumber(playing));
  int changed = 0;
  for (int y = 40; y < 196; ++y)
    for (int x = 60; x < 480; ++x) changed += earlier.At(x, y)[1] != playing.At(x, y)[1];
  EXPECT_GT(changed, 500) << "the fireworks move";
  // The roll: the first heading and names in white, centred, over the last picture, dimmed.
  EXPECT_GT(Lit(roll, 190, 84, 290, 104), 80) << "the first heading";
  EXPECT_EQ(Lit(roll, 0, 84, 180, 104), 0) << "centred";
  const unsigned char* band = roll.At(kBandX, kBandY);
  EXPECT_GT(band[0], band[1] + 10) << "the sky's violet, dimmed: " << Colour(roll, kBandX, kBandY);
  EXPECT_LT(band[0], playing.At(kBandX, kBandY)[0] - 40) << Colour(roll, kBandX, kBandY);
  // The closing movie's card on its night blue, then the save's dialog.
  EXPECT_TRUE(Is(closing, 20, 20, 10, 16, 48)) << Colour(closing, 20, 20);
  EXPECT_GT(Lit(closing, 140, 70, 340, 150), 500) << "its words";
  EXPECT_GT(Lit(saving, 40, 30, 440, 40), 300) << "the save dialog's frame";
}

// Without its archive the credit still runs its 183 frames, on black.
TEST(Headless, CutsceneCreditWithoutItsPicture) {
  ModuleRun run(kModule, "cutscene_no_credit");
  fs::remove(run.dir() / "disc/PSP_GAME/USRDIR/krakel/data/credit.arc");
  const std::string log = SceneView(run, "", "credit", 500, {200});
  EXPECT_EQ(CutsceneFrames(log, "credit"), 183) << log;
  EXPECT_NE(log.find("krakel: menu load failed: credit.arc"), std::string::npos) << log;
  EXPECT_EQ(Lit(ReadPng(run.Shot(200)), 0, 0, 480, 272), 0);
}

// A movie that is not on the disc, or is no movie at all, ends its part of the screen quietly in
// its first frames; the ending still rolls the staff and saves.
TEST(Headless, CutsceneMovieMissingOrDamaged) {
  ModuleRun run(kModule, "cutscene_bad_movies");
  const fs::path movies = run.dir() / "disc/PSP_GAME/USRDIR/krakel/data/movie";
  std::ofstream(run.DiscFile("PSP_GAME/USRDIR/krakel/data/movie/kr_open.pmf"), std::ios::trunc) << std::string(5000, 'x');
  fs::remove(movies / "kr_end.pmf");
  const std::string open = SceneView(run, "", "open", 200);
  EXPECT_GE(CutsceneFrames(open, "open"), 3) << open;
  EXPECT_LT(CutsceneFrames(open, "open"), 10) << open;
  // The ending without its movie goes straight to the staff roll, then the closing movie.
  const std::string end = SceneView(run, "answer savedata ok frames=1\n", "end", 2500);
  EXPECT_LT(CutsceneFrames(end, "end"), 1005 + 110) << end;
  EXPECT_GE(CutsceneFrames(end, "end"), 1005 + 90) << end;
  EXPECT_NE(end.find("krakel: save save code 1 result 0\n"), std::string::npos) << end;
  EXPECT_EQ(krakel_save::Read(run.dir() / "ms").size(), 1052u);
}

// The area-clear scene of the yellow hero after an area: its picture with the hero's model and the
// grey sign for 120 frames (to vertical blank 280 or so, after the loads), the fade to
// black and the save of a new game's data. After the last area, the pink hero's picture with the
// gold sign turns white and the story's four lines stand on it in dark grey until the scene's 602
// frames are up.
TEST(Headless, CutsceneClear) {
  constexpr int kYellow[3] = {240, 215, 40}, kPink[3] = {255, 130, 190}, kWhite[3] = {255, 255, 255};
  ModuleRun run(kModule, "cutscene_clear");
  const std::string log = SceneView(run, "answer savedata ok frames=30\n", "clear --argument 2", 500, {200, 320});
  EXPECT_EQ(CutsceneFrames(log, "clear"), 124) << log;
  ExpectNoFailedLoad(log);
  EXPECT_NE(log.find("krakel: save save code 1 result 0\n"), std::string::npos) << log;
  EXPECT_EQ(krakel_save::Read(run.dir() / "ms"), krakel_save::DefaultRecord());
  const Image scene = ReadPng(run.Shot(200)), saving = ReadPng(run.Shot(320));
  EXPECT_TRUE(Is(scene, 240, 100, kYellow)) << Colour(scene, 240, 100);
  EXPECT_TRUE(Is(scene, 90, 150, 121, 108, 19)) << "the hero's model, darker: " << Colour(scene, 90, 150);
  EXPECT_TRUE(Is(scene, 90, 50, 121, 108, 19)) << "its helmet, as dark: " << Colour(scene, 90, 50);
  EXPECT_TRUE(Is(scene, 385, 95, 204, 204, 204)) << "the grey sign of an area: " << Colour(scene, 385, 95);
  EXPECT_GT(Lit(scene, 120, 200, 360, 240), 500) << "the picture's words";
  EXPECT_TRUE(Is(saving, 5, 262, 0, 0, 0)) << "black around the dialog: " << Colour(saving, 5, 262);

  ModuleRun last(kModule, "cutscene_clear_final");
  const std::string final = SceneView(last, "", "clearfinal --argument 4", 1400, {200, 800, 1100});
  EXPECT_EQ(CutsceneFrames(final, "clearfinal"), 602) << final;
  ExpectNoFailedLoad(final);
  EXPECT_EQ(krakel_log::MenuSounds(final), "15 ") << "with the lines: " << final;
  EXPECT_EQ(krakel_log::MenuSounds(log), "") << "none after an ordinary area: " << log;
  EXPECT_EQ(final.find("krakel: save"), std::string::npos) << "no save after the last area:\n" << final;
  EXPECT_TRUE(fs::is_empty(last.dir() / "ms")) << final;
  const Image pink = ReadPng(last.Shot(200));
  EXPECT_TRUE(Is(pink, 240, 100, kPink)) << Colour(pink, 240, 100);
  EXPECT_TRUE(Is(pink, 385, 95, 242, 191, 51)) << "the gold sign of the last area: " << Colour(pink, 385, 95);
  const auto dark = [](const unsigned char* p) { return p[0] < 120 && p[1] < 120 && p[2] < 120; };
  for (int shot : {800, 1100}) {
    const Image white = ReadPng(last.Shot(shot));
    EXPECT_TRUE(Is(white, 20, 20, kWhite)) << shot << ": " << Colour(white, 20, 20);
    for (int row = 0; row < 4; ++row)
      EXPECT_GT(Count(white, 0, 72 + 30 * row, 480, 88 + 30 * row, dark), 150) << shot << ": line " << row;
    EXPECT_EQ(Count(white, 0, 60, 480, 70, dark), 0) << shot << ": nothing above the lines";
  }
}

// A model of the area-clear scene that is neither in the scene's archive nor beside it ends the
// program with status 1, after a line that names it.
TEST(Headless, CutsceneClearWithoutItsSign) {
  ModuleRun run(kModule, "cutscene_no_sign");
  fs::remove(run.dir() / "disc/PSP_GAME/USRDIR/krakel/data/clearDirectionpsp.arc");
  fs::remove(run.dir() / "disc/PSP_GAME/USRDIR/krakel/datasrc/menuStage/end_next.qms.psp.qmr");
  const std::string log = SceneView(run, "", "clear --argument 0", 400);
  EXPECT_NE(log.find("krakel: no model disc0:/PSP_GAME/USRDIR/krakel/datasrc/menuStage/end_next.qms.psp.qmr\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("exit status 1\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("krakel: cutscene clear done"), std::string::npos) << log;
  EXPECT_NE(log.find("krakel: menu load failed: clearDirectionpsp.arc\n"), std::string::npos) << log;
}

// The scenes read their models, motions and pictures from the archives the menu system loads
// before them: with the loose copies gone from the source directory each still plays to its end,
// the area clear with its hero's picture.
TEST(Headless, CutscenesReadTheirArchives) {
  ModuleRun run(kModule, "cutscene_archives");
  const fs::path datasrc = run.dir() / "disc/PSP_GAME/USRDIR/krakel/datasrc";
  const auto removeStarting = [](const fs::path& dir, const std::vector<std::string>& prefixes) {
    int removed = 0;
    for (const fs::directory_entry& e : std::vector<fs::directory_entry>(fs::directory_iterator(dir), {})) {
      const std::string name = e.path().filename().string();
      for (const std::string& p : prefixes)
        if (name.rfind(p, 0) == 0) {
          fs::remove(e.path());
          ++removed;
          break;
        }
    }
    return removed;
  };
  EXPECT_GT(removeStarting(datasrc / "menuStage", {"end", "man_", "men_red", "kime_", "cam_", "line_efe", "cha_up"}), 30);
  EXPECT_EQ(removeStarting(datasrc / "char", {"man_hen", "kime_"}), 6);
  for (const char* hero : {"red", "blu", "yel", "gre", "pin"}) fs::remove(datasrc / "char" / (std::string("men_") + hero + "_m14.qms.qmm"));
  const struct {
    const char* scene;
    const char* name;
    int frames, length;
  } cases[] = {{"prologue", "prologue", 499, 1150}, {"return --argument 3", "return", 744, 1650},
               {"returnall --argument 1", "returnall", 483, 1150}, {"clear --argument 2", "clear", 124, 500}};
  for (const auto& c : cases) {
    const std::string log = SceneView(run, "answer savedata ok frames=30\n", c.scene, c.length, {200});
    EXPECT_EQ(CutsceneFrames(log, c.name), c.frames) << c.scene << ":\n" << log;
    EXPECT_EQ(log.find("krakel: no "), std::string::npos) << c.scene << ":\n" << log;
    ExpectNoFailedLoad(log);
  }
  ASSERT_TRUE(fs::exists(run.Shot(200))) << "the area clear ran past vertical blank 200";
  EXPECT_TRUE(Is(ReadPng(run.Shot(200)), 240, 100, 240, 215, 40)) << "the yellow hero's picture";
}

// Pixels of the text's dark grey (0.1, 0.1, 0.1) in the rectangle (x0, y0) to (x1, y1).
int Dark(const Image& image, int x0, int y0, int x1, int y1) {
  return Count(image, x0, y0, x1, y1, [](const unsigned char* p) { return p[0] < 90 && p[1] < 90 && p[2] < 90; });
}

// The prologue: the red hero fades in under the sky, the white flash comes up in front of them
// (part way at vertical blank 380) and takes them away; the five changed shapes, white with heads
// in the heroes' colours, stand in a row on white; then the story's four lines stand in dark grey
// while the view widens, 499 frames in all. The models are lit by a 0.8 grey; the sky is the
// stage's of the map archive that the menu system loads before the prologue.
// The green hero's return to form: its changed shape among speed lines on black, the flash to
// white, the real form before the gold burst on white, then its three lines on white; the blue
// hero's return with all five ends sooner, the five gathered before the pale-blue stage. A
// changed shape or a return model missing from the disc ends the program.
TEST(Headless, CutsceneTransform) {
  constexpr int kWhite[3] = {255, 255, 255}, kBlack[3] = {0, 0, 0}, kRed[3] = {184, 31, 31}, kGold[3] = {194, 153, 41},
                kLine[3] = {112, 163, 204}, kStage[3] = {112, 153, 194};
  ModuleRun run(kModule, "cutscene_transform");
  const std::string prologue = SceneView(run, "", "prologue", 1150, {250, 380, 600, 850});
  EXPECT_EQ(CutsceneFrames(prologue, "prologue"), 499) << prologue;
  ExpectNoFailedLoad(prologue);
  EXPECT_EQ(krakel_log::MenuSounds(prologue), "12 13 ") << prologue;
  const Image hero = ReadPng(run.Shot(250)), flash = ReadPng(run.Shot(380)), shapes = ReadPng(run.Shot(600)),
              story = ReadPng(run.Shot(850));
  EXPECT_FALSE(Is(hero, 20, 250, kBlack) || Is(hero, 20, 250, kWhite)) << "the sky: " << Colour(hero, 20, 250);
  EXPECT_TRUE(Is(hero, 240, 240, kRed)) << "the hero's body: " << Colour(hero, 240, 240);
  EXPECT_GT(flash.At(20, 250)[1], 100) << "the sky whitening: " << Colour(flash, 20, 250);
  EXPECT_LT(flash.At(20, 250)[1], 230) << "the sky whitening: " << Colour(flash, 20, 250);
  EXPECT_TRUE(Is(shapes, 20, 20, kWhite)) << Colour(shapes, 20, 20);
  const struct {
    int x, colour[3];
  } heads[] = {{60, {184, 31, 31}}, {150, {41, 82, 194}}, {240, {194, 173, 31}}, {330, {41, 163, 61}}, {415, {204, 102, 153}}};
  for (const auto& h : heads) EXPECT_TRUE(Is(shapes, h.x, 150, h.colour)) << "head at " << h.x << ": " << Colour(shapes, h.x, 150);
  const int rows[4] = {72, 96, 120, 144};  // the lines' centres
  for (int y : rows) EXPECT_GT(Dark(story, 100, y - 8, 380, y + 8), 100) << "a line at " << y;
  EXPECT_EQ(Dark(story, 0, 170, 480, 272), 0) << "nothing below the lines";

  const auto near = [](const int (&c)[3]) {
    return [&c](const unsigned char* p) { return std::abs(p[0] - c[0]) < 30 && std::abs(p[1] - c[1]) < 30 && std::abs(p[2] - c[2]) < 30; };
  };
  const std::string back = SceneView(run, "", "return --argument 3", 1650, {150, 400, 700, 1250});
  EXPECT_EQ(CutsceneFrames(back, "return"), 744) << back;
  ExpectNoFailedLoad(back);
  EXPECT_EQ(krakel_log::MenuSounds(back), "12 20 14 ") << "the green hero's effect between: " << back;
  const Image changed = ReadPng(run.Shot(150)), white = ReadPng(run.Shot(400)), form = ReadPng(run.Shot(700)),
              told = ReadPng(run.Shot(1250));
  EXPECT_TRUE(Is(changed, 20, 20, kBlack)) << "the flash has not begun: " << Colour(changed, 20, 20);
  EXPECT_FALSE(Is(changed, 240, 150, kBlack)) << "the changed shape: " << Colour(changed, 240, 150);
  EXPECT_GT(Count(changed, 0, 0, 480, 272, near(kLine)), 300) << "the speed lines";
  EXPECT_TRUE(Is(white, 20, 20, kWhite)) << Colour(white, 20, 20);
  EXPECT_EQ(Dark(white, 0, 0, 480, 272), 0) << "no text before the change";
  EXPECT_TRUE(Is(form, 20, 20, kWhite)) << "the white plate behind: " << Colour(form, 20, 20);
  EXPECT_GT(Count(form, 0, 0, 480, 272, near(kGold)), 3000) << "the burst";
  EXPECT_FALSE(Is(form, 240, 180, kWhite) || Is(form, 240, 180, kGold)) << "the real form: " << Colour(form, 240, 180);
  EXPECT_EQ(Count(form, 0, 0, 480, 272, near(kLine)), 0) << "the speed lines left with the changed shape";
  for (int y : {72, 102, 132}) EXPECT_GT(Dark(told, 100, y - 8, 380, y + 8), 100) << "a line at " << y;

  const std::string all = SceneView(run, "", "returnall --argument 1", 1150, {950});
  EXPECT_EQ(CutsceneFrames(all, "returnall"), 483) << "the five gather instead of the story: " << all;
  ExpectNoFailedLoad(all);
  EXPECT_EQ(krakel_log::MenuSounds(all), "12 16 17 11 ") << all;
  const Image five = ReadPng(run.Shot(950));
  EXPECT_TRUE(Is(five, 20, 250, kStage)) << "the stage: " << Colour(five, 20, 250);
  EXPECT_EQ(Dark(five, 0, 0, 480, 272), 0) << "no story";
  const auto figure = [](const unsigned char* p) {
    const bool white = p[0] > 240 && p[1] > 240 && p[2] > 240, gold = std::abs(p[0] - 194) < 30 && std::abs(p[1] - 153) < 30 && std::abs(p[2] - 41) < 30,
               stage = std::abs(p[0] - 112) < 20 && std::abs(p[2] - 194) < 20;
    return !white && !gold && !stage;
  };
  for (int x : {140, 240, 340}) EXPECT_GT(Count(five, x - 20, 150, x + 20, 230, figure), 1000) << "a hero about x " << x;

  // A model missing from the scene's archive and from beside it.
  fs::remove(run.dir() / "disc/PSP_GAME/USRDIR/krakel/data/initpsp.arc");
  fs::remove(run.dir() / "disc/PSP_GAME/USRDIR/krakel/datasrc/menuStage/man_gr_m.qms.psp.qmr");
  const std::string missing = SceneView(run, "", "prologue", 400);
  EXPECT_NE(missing.find("krakel: no model disc0:/PSP_GAME/USRDIR/krakel/datasrc/menuStage/man_gr_m.qms.psp.qmr\n"),
            std::string::npos) << missing;
  EXPECT_NE(missing.find("exit status 1"), std::string::npos) << missing;
  fs::remove(run.dir() / "disc/PSP_GAME/USRDIR/krakel/data/transformDirectionpsp.arc");
  fs::remove(run.dir() / "disc/PSP_GAME/USRDIR/krakel/datasrc/menuStage/kime_bg.qms.psp.qmr");
  const std::string noBurst = SceneView(run, "", "return --argument 0", 400);
  EXPECT_NE(noBurst.find("krakel: no model disc0:/PSP_GAME/USRDIR/krakel/datasrc/menuStage/kime_bg.qms.psp.qmr\n"),
            std::string::npos) << noBurst;
  EXPECT_NE(noBurst.find("exit status 1"), std::string::npos) << noBurst;
}
