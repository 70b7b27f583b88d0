// The single-player menus as a new player meets them, from an empty Memory Stick: the opening and
// the title through the installed module, the other screens through krakel_menu_view on the same
// disc. Each run's screens are probed where a fault showed before (placeholder words, the choice
// box's whole sheet, bare numbers, unnamed items, overlapping plates), and their shots are kept
// in one folder that the contact sheet "krakel-menus" is drawn from; other tests may keep their
// shots there too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "games/krakel/tests/menu_view_run.h"
#include "tools/contact_sheet/contact_sheet.h"
#include "tools/headless/headless_run.h"

namespace {

using namespace headless;
using krakel_view::ViewRun;

constexpr char kModule[] = "krakel/src/krakel.qmx.prx";
constexpr char kBootLoad[] = "answer savedata ok frames=1\nanswer message ok frames=1\n";
// krakel_menu_view's state has loaded and slid in by this vertical blank.
constexpr int kUp = 700;

std::string Press(int vblank, const char* button) {
  return std::to_string(vblank) + "-" + std::to_string(vblank + 1) + " pad " + button + "\n";
}

// Keeps a screenshot for the menus' contact sheet under `name` and draws the sheet again.
void Keep(const std::string& shot, const std::string& name) {
  EXPECT_TRUE(tools::contact_sheet::KeepShot(shot, KRAKEL_MENU_SHOTS, name));
  EXPECT_TRUE(tools::contact_sheet::WriteModuleSheet("krakel-menus", KRAKEL_MENU_SHOTS));
}

bool Has(const std::string& log, const std::string& line) { return log.find(line) != std::string::npos; }

}  // namespace

// An ordinary start: the boot credit, the opening (from about 370 vertical blanks) and the title,
// whose prompt takes START at 920.
TEST(Headless, MenusOpeningAndTitle) {
  ModuleRun run(kModule, "menus_title");
  constexpr int kOpening = 520, kPrompt = 900, kMenu = 960;
  const std::string log = run.Start(std::string(kBootLoad) + Press(920, "start"), 980, {kOpening, kPrompt, kMenu});
  const Image opening = ReadPng(run.Shot(kOpening));
  // The game's name fallen onto the field in yellow, the runners in their colours on the grass.
  EXPECT_GT(CountNear(opening, 120, 108, 360, 166, 255, 236, 90), 800) << "the name in its lettering";
  EXPECT_GT(CountNear(opening, 0, 180, 480, 262, 210, 50, 50) + CountNear(opening, 0, 180, 480, 262, 50, 80, 210), 200)
      << "the runners";
  Keep(run.Shot(kOpening), "00-opening");
  const Image prompt = ReadPng(run.Shot(kPrompt));
  // The logo's letters ringed in brown on its orange plate; no word boxes among the figures.
  EXPECT_GT(CountNear(prompt, 16, 24, 240, 110, 255, 236, 90), 1500) << "the name's letters";
  EXPECT_TRUE(Is(prompt, 352, 60, 210, 50, 50)) << "red's cap: " << Colour(prompt, 352, 60);
  EXPECT_TRUE(Is(prompt, 400, 120, 255, 228, 196)) << "red's face: " << Colour(prompt, 400, 120);
  Keep(run.Shot(kPrompt), "01-title");
  const Image menu = ReadPng(run.Shot(kMenu));
  EXPECT_TRUE(Is(menu, 33, 144, 250, 220, 60)) << "the cursor bar on the first caption: " << Colour(menu, 33, 144);
  Keep(run.Shot(kMenu), "02-title-menu");
  EXPECT_FALSE(Has(log, "did not load")) << log;
}

// The character select's choice box: one answer a row, the circle mark by "yes" and the cross by
// "no", over the box's dark inside (before, every row of its sheet showed at once).
TEST(Headless, MenusConfirmBoxReadsAsOneQuestion) {
  ModuleRun run(kModule, "menus_confirm");
  constexpr int kBox = kUp + 40;
  ViewRun(run, std::string(kBootLoad) + Press(kUp, "circle"), 9, 99, {kUp - 20, kBox}, kBox + 10);
  const Image box = ReadPng(run.Shot(kBox));
  EXPECT_GT(CountNear(box, 192, 112, 216, 136, 220, 60, 60), 100) << "the circle button's mark by yes";
  EXPECT_GT(CountNear(box, 192, 176, 216, 200, 60, 100, 220), 100) << "the cross button's mark by no";
  EXPECT_EQ(CountNear(box, 168, 80, 312, 200, 240, 160, 30), 0) << "none of the lone dialog's lit rows";
  EXPECT_TRUE(Is(box, 180, 160, 30, 40, 100)) << "the box's inside: " << Colour(box, 180, 160);
  EXPECT_TRUE(Is(box, 162, 74, 240, 200, 70)) << "its rim: " << Colour(box, 162, 74);
  // The rows' words stand apart: nothing bright between a row's word and the next answer.
  EXPECT_EQ(Lit(box, 220, 138, 290, 142), 0) << "a gap under the first row";
  Keep(run.Shot(kUp - 20), "05-character-select");
  Keep(run.Shot(kBox), "06-character-confirm");
}

// The stage select's deck: the front plate, the right arrow and the next plate side by side, with
// the backdrop's purple between them.
TEST(Headless, MenusStageDeckStandsApart) {
  ModuleRun run(kModule, "menus_stage");
  const std::string log = ViewRun(run, kBootLoad, 2, 99, {880}, 900).output;
  const Image deck = ReadPng(run.Shot(880));
  // Plate and arrow pixels: the open plate's blue, the locked plate's grey, the arrows' yellow.
  const auto deckPixels = [&](int x0, int x1) {
    return CountNear(deck, x0, 80, x1, 140, 74, 86, 137) + CountNear(deck, x0, 80, x1, 140, 64, 64, 72) +
           CountNear(deck, x0, 80, x1, 140, 255, 236, 56);
  };
  EXPECT_GT(CountNear(deck, 60, 90, 120, 130, 74, 86, 137), 2000) << "the front plate";
  EXPECT_EQ(deckPixels(144, 152), 0) << "a gap between the front plate and the right arrow";
  EXPECT_GT(CountNear(deck, 156, 100, 176, 120, 255, 236, 56), 300) << "the right arrow";
  EXPECT_EQ(deckPixels(181, 188), 0) << "a gap between the arrow and the next plate";
  EXPECT_GT(CountNear(deck, 195, 85, 250, 115, 64, 64, 72), 1000) << "the next, locked plate right of the arrow";
  Keep(run.Shot(880), "04-stage-select");
  EXPECT_FALSE(Has(log, "no model")) << log;
}

// The records from a fresh game data: each number with its label in gold, the collection's
// columns named; circle on the collection leads to the customization.
TEST(Headless, MenusRecordsLabelledAndLeadToTheCustomization) {
  ModuleRun run(kModule, "menus_records");
  const std::string script = std::string(kBootLoad) + Press(kUp + 20, "ltrigger") + Press(kUp + 120, "circle");
  const std::string log = ViewRun(run, script, 16, 99, {kUp, kUp + 100}, 1200).output;
  EXPECT_TRUE(Has(log, "krakel_menu_view: state 16 -> 13\n")) << log;
  const Image record = ReadPng(run.Shot(kUp));
  const int gold[3] = {255, 219, 115};
  const struct {
    const char* label;
    int x0, y0, x1, y1;
  } labels[] = {{"stages heading", 110, 94, 200, 106}, {"first areas", 44, 126, 104, 138},
                {"second areas", 44, 184, 104, 196},   {"versus heading", 262, 106, 310, 118},
                {"battles", 420, 138, 432, 150},       {"wins", 372, 178, 384, 190},
                {"losses", 372, 202, 384, 214}};
  for (const auto& l : labels)
    EXPECT_GE(CountNear(record, l.x0, l.y0, l.x1, l.y1, gold[0], gold[1], gold[2]), 4) << l.label;
  Keep(run.Shot(kUp), "15-records");
  const Image collection = ReadPng(run.Shot(kUp + 100));
  EXPECT_GE(CountNear(collection, 249, 78, 285, 90, gold[0], gold[1], gold[2]), 4) << "the count column's name";
  EXPECT_GT(CountNear(collection, 397, 101, 461, 121, 255, 210, 40), 60) << "the first row's rank stars";
  Keep(run.Shot(kUp + 100), "16-records-collection");
}

// The item select: a picture and a name in every box, the row under the cursor on a lit plate
// with a rim, which moves down with the pad.
TEST(Headless, MenusItemSelectNamesItsItems) {
  ModuleRun run(kModule, "menus_items");
  const std::string log = ViewRun(run, std::string(kBootLoad) + Press(kUp + 20, "down"), 25, 99, {kUp, kUp + 60}, 800).output;
  const Image first = ReadPng(run.Shot(kUp)), second = ReadPng(run.Shot(kUp + 60));
  // Box 0 (bomb up, row 0 column 0) and box 2 (bouncing bomb, row 2): their pictures' tiles.
  EXPECT_TRUE(Is(first, 84, 74, 40, 60, 160)) << "bomb up's tile: " << Colour(first, 84, 74);
  EXPECT_TRUE(Is(first, 84, 190, 160, 40, 60)) << "punch's tile: " << Colour(first, 84, 190);
  // Every box's name on its dark band: white letters along each frame's foot.
  for (int box = 0; box < 9; ++box) {
    const int x = 78 + 98 * (box / 3), y = 68 + 58 * (box % 3) + 41;
    EXPECT_GT(Lit(first, x + 4, y, x + 80, y + 11), 10) << "box " << box << "'s name";
  }
  EXPECT_GT(CountNear(first, 60, 64, 366, 67, 255, 217, 64), 600) << "the rim over row 0";
  EXPECT_LT(CountNear(second, 60, 64, 366, 67, 255, 217, 64), 50) << "the rim gone from row 0";
  EXPECT_GT(CountNear(second, 60, 122, 366, 125, 255, 217, 64), 600) << "the rim over row 1";
  Keep(run.Shot(kUp), "13-item-select");
  EXPECT_FALSE(Has(log, "did not load")) << log;
}

// The screens that no probe above reads, kept for the sheet: each with its title banner in place
// of a numbered header.
TEST(Headless, MenusEveryScreenItsHeader) {
  const struct {
    const char* name;
    int state;
  } screens[] = {{"03-name-entry", 3},  {"07-area-select", 4}, {"11-customize", 13},
                 {"12-challenge", 20},  {"14-options", 8}};
  for (const auto& s : screens) {
    ModuleRun run(kModule, std::string("menus_") + s.name);
    const std::string log = ViewRun(run, kBootLoad, s.state, 99, {880}, 900).output;
    EXPECT_TRUE(Has(log, "krakel: menu state " + std::to_string(s.state) + "\n")) << s.name << ":\n" << log;
    EXPECT_FALSE(Has(log, "did not load")) << s.name << ":\n" << log;
    const Image shot = ReadPng(run.Shot(880));
    EXPECT_GT(Lit(shot, 300, 10, 470, 30), 100) << s.name << ": the banner's title";
    Keep(run.Shot(880), s.name);
  }
}

// A disc whose menus' backdrop model and an item box are damaged, whose header sheet and menu
// music are missing: each is logged, and the records and the item select still run and leave.
TEST(Headless, MenusBadFilesAreLoggedAndTheMenusWork) {
  ModuleRun run(kModule, "menus_bad");
  std::ofstream(run.DiscFile("PSP_GAME/USRDIR/krakel/datasrc/menuStage/b_menu_bg1.qms.psp.qmr"), std::ios::trunc)
      << "damaged";
  std::ofstream(run.DiscFile("PSP_GAME/USRDIR/krakel/datasrc/item/men_box_02.qms.psp.qmr"), std::ios::trunc)
      << std::string(300, 'x');
  ASSERT_TRUE(fs::remove(run.DiscFile("PSP_GAME/USRDIR/krakel/datasrc/menuStage/menu_bg01.gim")));
  ASSERT_TRUE(fs::remove(run.DiscFile("PSP_GAME/USRDIR/krakel/data/menuSound02.arc")));
  const collection_test::CommandRun records = ViewRun(run, std::string(kBootLoad) + Press(kUp, "cross"), 16, 8, {}, 1100);
  EXPECT_EQ(records.status, 0);
  const std::string& log = records.output;
  EXPECT_TRUE(Has(log, "krakel: no model disc0:/PSP_GAME/USRDIR/krakel/datasrc/menuStage/b_menu_bg1.qms.psp.qmr\n")) << log;
  EXPECT_TRUE(Has(log, "krakel: menu picture menu_bg01 did not load\n")) << log;
  EXPECT_TRUE(Has(log, "krakel: menu load failed: menuSound02.arc\n")) << log;
  EXPECT_TRUE(Has(log, "krakel_menu_view: state 16 -> 8\n")) << log;
  const collection_test::CommandRun items = ViewRun(run, std::string(kBootLoad) + Press(kUp, "circle"), 25, 19, {}, 1100);
  EXPECT_EQ(items.status, 0);
  EXPECT_TRUE(Has(items.output, "krakel: no model disc0:/PSP_GAME/USRDIR/krakel/datasrc/item/men_box_02.qms.psp.qmr\n"))
      << items.output;
  EXPECT_TRUE(Has(items.output, "krakel_menu_view: state 25 -> 19\n")) << items.output;
}
