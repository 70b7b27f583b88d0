// The action game's character select and challenge menu run headless: the select reached from the
// title of the installed module and picked after two turns; the heroes' select run alone
// (krakel_menu_view) on a save with one area cleared and on a new game, the lit heroes and the
// silhouettes told apart on screen; the challenge menu with its later challenges locked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>

#include "cmake/test_run.h"
#include "games/krakel/tests/krakel_save_fixture.h"
#include "games/krakel/tests/menu_view_run.h"
#include "games/krakel/tests/title_timing.h"
#include "tools/headless/headless_run.h"

namespace {

using namespace headless;

constexpr char kModule[] = "krakel/src/krakel.qmx.prx";
constexpr char kNoSave[] = "answer savedata ok frames=1\nanswer message ok frames=1\n";
constexpr char kSave[] = "answer savedata ok frames=1\n";
// Vertical blanks by which the times below come later: on the title, after its opening; past
// it, after its closing too.
constexpr int kOnTitle = krakel_title::kTitleOpen;
constexpr int kPastTitle = krakel_title::kTitleOpen + krakel_title::kTitleClose;

struct Key {
  int frame;  // vertical blank it is pressed on, for one blank
  const char* button;
};
// The input script: the dialogs' answers, then the keys.
std::string Script(const char* answers, std::initializer_list<Key> keys) {
  std::string script = answers;
  for (const Key& k : keys) script += std::to_string(k.frame) + "-" + std::to_string(k.frame + 1) + " pad " + k.button + "\n";
  return script;
}

// Where the characters stand at rest on the turntable: the head and the body of the one in front,
// and the head of the one two turns to its right (seen behind it on the left). The plain characters
// have white bodies and heads in their colours, the heroes bodies in their colours.
constexpr int kFrontX = 300, kFrontHeadY = 118, kFrontBodyY = 160, kNextX = 210, kNextY = 125;
// The confirm box on its picture: its gold rim at (162, 74) and its dark inside at (180, 160).
constexpr int kBoxCorner[3] = {240, 200, 70}, kBoxInside[3] = {30, 40, 100};
// The three lamps above the back of the stage: a point of each one's glow above the lamp.
constexpr int kGlowAt[3][2] = {{212, 50}, {281, 50}, {350, 50}}, kGlow[3] = {125, 57, 77};
bool At(const Image& image, int x, int y, const int (&c)[3]) { return Is(image, x, y, c[0], c[1], c[2]); }
bool Box(const Image& image) { return At(image, 162, 74, kBoxCorner) && At(image, 180, 160, kBoxInside); }
// Lit red or yellow (the lights dim them), or the silhouette light's black.
bool Red(const Image& image, int x, int y) {
  const unsigned char* p = image.At(x, y);
  return p[0] > 80 && p[1] * 5 < p[0] * 2 && p[2] * 5 < p[0] * 2;
}
bool Yellow(const Image& image, int x, int y) {
  const unsigned char* p = image.At(x, y);
  return p[0] > 80 && p[1] * 5 > p[0] * 3 && p[2] * 5 < p[0] * 2;
}
bool Black(const Image& image, int x, int y) {
  const unsigned char* p = image.At(x, y);
  return p[0] < 10 && p[1] < 10 && p[2] < 10;
}

// krakel_menu_view from state `first` until `stop`, on the run's disc and Memory Stick, for at most
// `frames` vertical blanks.
using krakel_view::ViewRun;
std::string View(ModuleRun& run, const std::string& script, int first, int stop, const std::vector<int>& shots,
                 int frames = 600) {
  return ViewRun(run, script, first, stop, shots, frames).output;
}

}  // namespace

// Title, the one-player list's story, the name entry (the default name taken) and the first area,
// then two turns right and the confirm box taken: the yellow character.
TEST(Headless, CharaSelectFromTitle) {
  ModuleRun run(kModule, "chara_from_title");
  // The area select loads its pictures and sounds first: it comes 18 vertical blanks later, and the
  // character select 28.
  // Shots: the turntable at rest, after two turns, the confirm box.
  constexpr int kStart = kPastTitle + 768, kTurned = kPastTitle + 898, kBox = kPastTitle + 918;
  const std::string script =
      Script(kNoSave, {{kOnTitle + 200, "circle"}, {kOnTitle + 210, "circle"}, {kPastTitle + 400, "start"},
                       {kPastTitle + 430, "circle"}, {kPastTitle + 450, "circle"}, {kPastTitle + 578, "circle"},
                       {kPastTitle + 598, "circle"},
                       {kPastTitle + 788, "right"}, {kPastTitle + 848, "right"}, {kPastTitle + 908, "circle"},
                       {kPastTitle + 928, "circle"}});
  const std::string log = run.Start(script, kPastTitle + 1088, {kStart, kTurned, kBox}, "RETURN");
  const std::size_t picked = log.find("krakel: chara mode 0 select 4 decide 1\n");
  ASSERT_NE(picked, std::string::npos) << log;
  EXPECT_LT(log.find("krakel: menu state 9\n"), picked) << log;
  EXPECT_NE(log.find("krakel: menu state 2\n", picked), std::string::npos) << "on to the stage select:\n" << log;
  const Image start = ReadPng(run.Shot(kStart));
  EXPECT_TRUE(Red(start, kFrontX, kFrontHeadY)) << "red in front first";
  EXPECT_TRUE(Yellow(start, kNextX, kNextY)) << "every plain character lit";
  EXPECT_TRUE(Yellow(ReadPng(run.Shot(kTurned)), kFrontX, kFrontHeadY)) << "two turns right: yellow in front";
  EXPECT_FALSE(Box(ReadPng(run.Shot(kTurned)))) << "no confirm box before the decide";
  EXPECT_TRUE(Box(ReadPng(run.Shot(kBox)))) << "the confirm box";
}

// The heroes with area 0 (red) cleared: red lit in front, the rest silhouettes, the lamps glowing
// above; taken at once.
TEST(Headless, CharaSelectHeroUnlocked) {
  ModuleRun run(kModule, "chara_hero_unlocked");
  std::vector<std::uint8_t> record = krakel_save::DefaultRecord();
  ASSERT_TRUE(krakel_save::SetField(record, "0x2a:2=0x1f"));  // stages 0..4 of area 0
  ASSERT_TRUE(krakel_save::Write(run.dir() / "ms", record));
  const std::string log = View(run, Script(kSave, {{200, "circle"}, {220, "circle"}}), 10, 2, {180});
  EXPECT_NE(log.find("krakel: chara mode 1 select 2 decide 1\n"), std::string::npos) << log;
  EXPECT_NE(log.find("krakel_menu_view: character 5 "), std::string::npos) << log;
  const Image shot = ReadPng(run.Shot(180));
  EXPECT_TRUE(Red(shot, kFrontX, kFrontBodyY)) << "the red hero lit";
  EXPECT_TRUE(Black(shot, kNextX, kNextY)) << "the yellow hero a silhouette";
  EXPECT_GT(Lit(shot, 8, 36, 190, 110), 100) << "the red hero's captions";
  for (const auto& at : kGlowAt) EXPECT_TRUE(At(shot, at[0], at[1], kGlow)) << "a lamp's glow at " << at[0];
}

// A new game: every hero a silhouette, every decide refused; cross leaves for the area select.
TEST(Headless, CharaSelectHeroesLocked) {
  ModuleRun run(kModule, "chara_heroes_locked");
  const std::string script =
      Script(kNoSave, {{200, "circle"}, {220, "circle"}, {240, "right"}, {300, "circle"}, {320, "cross"}});
  const std::string log = View(run, script, 10, 4, {180, 310});
  EXPECT_NE(log.find("krakel: chara mode 1 select 3 decide 0\n"), std::string::npos) << log;
  EXPECT_NE(log.find("krakel_menu_view: state 10 -> 4\n"), std::string::npos) << log;
  const Image shot = ReadPng(run.Shot(180));
  EXPECT_TRUE(Black(shot, kFrontX, kFrontBodyY)) << "the red hero a silhouette";
  EXPECT_TRUE(Black(shot, kNextX, kNextY));
  EXPECT_LT(Lit(shot, 8, 36, 190, 110), 10) << "no captions for a locked hero";
  EXPECT_FALSE(Box(ReadPng(run.Shot(310)))) << "no confirm box after a refused decide";
}

// The challenge menu from the title on a new game: the two later challenges locked and passed by,
// the figures beside the first challenge only, the way out taken.
TEST(Headless, ChallengeMenuLocked) {
  ModuleRun run(kModule, "challenge_locked");
  constexpr int kFirst = kPastTitle + 490, kMoved = kPastTitle + 520;  // shots: the menu's first frame, passed by
  const std::string script =
      Script(kNoSave, {{kOnTitle + 200, "circle"}, {kOnTitle + 205, "down"}, {kOnTitle + 210, "circle"},
                       {kPastTitle + 500, "down"}, {kPastTitle + 510, "cross"}, {kPastTitle + 530, "circle"}});
  const std::string log = run.Start(script, kPastTitle + 660, {kFirst, kMoved}, "RETURN");
  const std::size_t challenge = log.find("krakel: menu state 20\n");
  ASSERT_NE(challenge, std::string::npos) << log;
  EXPECT_NE(log.find("krakel: menu state 0\n", challenge), std::string::npos) << "the way out leads to the title:\n" << log;
  constexpr int kLitPlate[3] = {240, 160, 30}, kPlainPlate[3] = {50, 80, 170}, kQuestion[3] = {90, 90, 90};
  const Image first = ReadPng(run.Shot(kFirst));
  EXPECT_TRUE(At(first, 126, 64, kLitPlate)) << "choice 0 lit";
  EXPECT_TRUE(At(first, 126, 172, kPlainPlate)) << "the way out plain";
  EXPECT_TRUE(At(first, 192, 96, kQuestion) && At(first, 192, 132, kQuestion)) << "choices 1 and 2 locked";
  const Image moved = ReadPng(run.Shot(kMoved));
  EXPECT_TRUE(At(moved, 126, 172, kLitPlate)) << "down passes the locked choices by; cross does nothing";
  EXPECT_TRUE(At(moved, 126, 64, kPlainPlate));
  // The first challenge's pair stands left and right, out of the backdrop wheel's reach; the way
  // out has none, so the wall shows there.
  constexpr int kWall[3] = {64, 13, 89};
  EXPECT_FALSE(At(first, 64, 235, kWall) || At(first, 416, 235, kWall)) << "the pair of the first challenge";
  EXPECT_TRUE(At(moved, 64, 235, kWall) && At(moved, 416, 235, kWall)) << "no pair beside the way out";
}

// The customization run alone on a save with two afros in stock: red takes one (the parts row,
// right, circle), the game data is saved from the command row, and leaving goes to the options.
// The walk of the customization runs: red's afro put on, the save, and leaving.
const std::string kCustomizeScript =
    Script("answer savedata ok frames=1\nanswer savedata ok frames=1\n",
           {{200, "down"}, {210, "right"}, {220, "circle"}, {320, "down"}, {330, "right"}, {340, "circle"},
            {460, "left"}, {470, "circle"}, {480, "circle"}});
void SaveWithTwoAfros(ModuleRun& run) {
  std::vector<std::uint8_t> record = krakel_save::DefaultRecord();
  ASSERT_TRUE(krakel_save::SetField(record, "0x3e:1=2"));  // stock of kind 0
  ASSERT_TRUE(krakel_save::Write(run.dir() / "ms", record));
}

TEST(Headless, CharaCustomize) {
  ModuleRun run(kModule, "chara_customize");
  SaveWithTwoAfros(run);
  const std::string log = View(run, kCustomizeScript, 13, 8, {});
  EXPECT_NE(log.find("krakel: custom hero 0 part 1 stock 1\n"), std::string::npos) << log;
  EXPECT_NE(log.find("krakel_menu_view: state 13 -> 8\n"), std::string::npos) << log;
  const std::vector<std::uint8_t> saved = krakel_save::Read(run.dir() / "ms");
  ASSERT_EQ(saved.size(), 1052u) << log;
  EXPECT_EQ(saved[0x3e], 1) << "one afro left in stock";
  EXPECT_EQ(saved[0x5e], 1) << "red wears the afro";
}

// Blue on the parts row with its dog costume (part 34, whose name is the name font's picture of
// ⑤) under the cursor: the hero's icon and the name's picture from the sheets, and the blue hero
// standing upright in the preview, its head above its body.
TEST(Headless, CharaCustomizeScreen) {
  ModuleRun run(kModule, "chara_customize_screen");
  std::vector<std::uint8_t> record = krakel_save::DefaultRecord();
  ASSERT_TRUE(krakel_save::SetField(record, "0x3e:1=2"));  // stock of kind 0
  ASSERT_TRUE(krakel_save::SetField(record, "0x47:1=1"));  // stock of kind 9: the dog costume
  ASSERT_TRUE(krakel_save::Write(run.dir() / "ms", record));
  const std::string script = Script("answer savedata ok frames=1\n", {{200, "right"}, {210, "down"}, {220, "right"}, {230, "right"}});
  View(run, script, 13, 8, {280}, 290);
  const Image shot = ReadPng(run.Shot(280));
  constexpr int kBlueIcon[3] = {51, 102, 242}, kGlyphFive[3] = {230, 128, 140};
  constexpr int kBlueHead[3] = {32, 76, 206}, kBlueBody[3] = {12, 27, 74};
  EXPECT_TRUE(At(shot, 208, 44, kBlueIcon)) << "blue's icon on the hero row";
  EXPECT_TRUE(At(shot, 375, 88, kGlyphFive) && At(shot, 385, 98, kGlyphFive)) << "the ⑤ picture as the part's name";
  EXPECT_TRUE(At(shot, 140, 130, kBlueHead)) << "the hero's head";
  EXPECT_TRUE(At(shot, 140, 200, kBlueBody)) << "below it, its body";
}

// The installed module started with "RETURN" reaches the customization through the title and the
// options, and leaves it for the options again.
TEST(Headless, CharaFromTitle) {
  ModuleRun run(kModule, "chara_custom_from_title");
  const std::string script =
      Script(kNoSave, {{kOnTitle + 200, "circle"}, {kOnTitle + 210, "down"}, {kOnTitle + 220, "down"},
                       {kOnTitle + 230, "circle"}, {kPastTitle + 500, "down"}, {kPastTitle + 510, "down"},
                       {kPastTitle + 520, "circle"}, {kPastTitle + 760, "up"},
                       {kPastTitle + 770, "circle"}, {kPastTitle + 780, "circle"}});
  const std::string log = run.Start(script, kPastTitle + 900, {}, "RETURN");
  const std::size_t custom = log.find("krakel: menu state 13\n");
  ASSERT_NE(custom, std::string::npos) << log;
  EXPECT_LT(log.find("krakel: menu state 8\n"), custom) << log;
  EXPECT_NE(log.find("krakel: menu state 8\n", custom), std::string::npos) << "back to the options:\n" << log;
}

// A part whose archive is missing is only noted and put on all the same; once red wears it and its
// model is missing, the screen names the model, shows red without it and still leads back.
TEST(Headless, CharaCustomizeMissingFiles) {
  ModuleRun run(kModule, "chara_customize_missing");
  SaveWithTwoAfros(run);
  const fs::path krakel = run.dir() / "disc/PSP_GAME/USRDIR/krakel";
  ASSERT_TRUE(fs::remove(krakel / "data/cus01psp.arc"));
  const std::string log = View(run, kCustomizeScript, 13, 8, {});
  EXPECT_NE(log.find("cus01psp.arc"), std::string::npos) << "the missing archive noted:\n" << log;
  EXPECT_NE(log.find("krakel_menu_view: state 13 -> 8\n"), std::string::npos) << log;
  EXPECT_EQ(krakel_save::Read(run.dir() / "ms")[0x5e], 1) << "the afro put on without its archive";
  ASSERT_TRUE(fs::remove(krakel / "datasrc/cus/men_cus_p01_r.qms.psp.qmr"));
  const collection_test::CommandRun lost = ViewRun(run, kCustomizeScript, 13, 8, {});
  EXPECT_NE(lost.output.find("krakel: no model disc0:/PSP_GAME/USRDIR/krakel/datasrc/cus/men_cus_p01_r.qms.psp.qmr\n"),
            std::string::npos) << lost.output;
  EXPECT_EQ(lost.status, 0) << lost.output;
  EXPECT_NE(lost.output.find("krakel_menu_view: state 13 -> 8\n"), std::string::npos) << lost.output;
}

// The challenge road with circles only, from the challenge menu to the challenge battle: the first
// challenge, the red character in front confirmed, the item select's first row recorded.
TEST(Headless, CharaChallengeRoad) {
  ModuleRun run(kModule, "chara_challenge_road");
  std::string script = kNoSave;
  for (int frame = 150; frame <= 900; frame += 30) script += Script("", {{frame, "circle"}});
  const std::string log = View(run, script, 20, 19, {}, 900);
  const std::size_t chara = log.find("krakel: chara mode 0 select 2 decide 1\n");
  ASSERT_NE(chara, std::string::npos) << log;
  EXPECT_LT(log.find("krakel_menu_view: state 20 -> 9\n"), chara) << log;
  EXPECT_NE(log.find("krakel_menu_view: state 9 -> 25\n", chara), std::string::npos) << log;
  EXPECT_NE(log.find("krakel: item set row 0 record 1 3 4 0 0 1 0 0 1\n", chara), std::string::npos) << log;
  EXPECT_NE(log.find("krakel_menu_view: state 25 -> 19\n", chara), std::string::npos) << log;
  EXPECT_NE(log.find("krakel_menu_view: character 0 stage 0 challenge 0 "), std::string::npos) << log;
}
