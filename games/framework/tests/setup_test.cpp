// The setup screens driven frame by frame through the scene machine with scripted pad words: the
// page mechanism's timing, each game's pages as tables of cases, the texts the pages write (read
// back from a text object) and the sprites they queue (recorded from the 2D layers).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/tests/test_layers.h"
#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dtext.h"
#include "engine/kit/kitgame.h"
#include "engine/kit/kitpad.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibtext.h"
#include "games/framework/menu/cells.h"
#include "games/framework/menu/padrepeat.h"
#include "games/framework/menu/variants.h"
#include "games/framework/net/mtpad.h"
#include "games/framework/net/netlobby.h"
#include "games/framework/scene/scenes.h"
#include "games/framework/setup/setup.h"
#include "games/framework/setup/setupdraw.h"
#include "games/framework/setup/setuprank.h"
#include "games/framework/sound/se.h"
#include "games/framework/tests/fw_test_module.h"
#include "games/framework/text/numtext.h"
#include "games/framework/text/telop.h"

using vlib::graphics::v2dBase;

namespace {

struct Sprite {
  float source[2];  // the cell's texel corner: its number in the test sheet
  float dest[4];
  float colour[4];
};
std::vector<Sprite> gSprites;

}  // namespace

// Stands in for a class method, so the object arrives as an explicit first parameter. The linker's
// wrap option matches the mangled name exactly, and C linkage keeps this one from being mangled
// again.
extern "C" void __wrap__ZN4vlib8graphics7v2dBase16DrawSpriteScaledEPKfS3_iS3_iff(
    v2dBase*, const float* rect, const float* source, int, const float* colour, int, float, float) {
  // The rectangle, source and colour come as pointers, so their floats are copied; the tests read
  // them after the draw has returned.
  gSprites.push_back({{source[0], source[1]}, {rect[0], rect[1], rect[2], rect[3]},
                      {colour[0], colour[1], colour[2], colour[3]}});
}

namespace {

// Bits of the pad words, used for the held and the pressed word alike. L and R only matter on
// pages with a jump of five entries.
constexpr std::uint32_t kUp = 0x10, kRight = 0x20, kDown = 0x40, kLeft = 0x80, kL = 0x100, kR = 0x200;
constexpr std::uint32_t kCircle = 0x2000, kCross = 0x4000;

// One text area as drawn: its position, colour and text (UTF-8).
struct Text {
  float x, y;
  std::uint32_t colour;
  std::string text;
  float cellWidth = 0;  // pixels of a half-width column
};

// Drawn texts come back in Shift-JIS and are compared in UTF-8, the encoding of the literals here.
// The fixed buffer limits one text to what fits in 512 bytes.
std::string Utf8(const std::string& sjis) {
  char out[512];
  vlibSjisToUtf8(sjis.c_str(), out, sizeof out);
  return out;
}

// Cell n has its texel corner at x = n, so a recorded sprite's source[0] names the cell it was
// drawn from. The last field is the flip, 0 here.
std::vector<kitCell> Cells() {
  std::vector<kitCell> cells;
  for (int n = 0; n < 240; ++n) cells.push_back({0, float(n), 0, 8, 8, 0});
  return cells;
}

const char* const kSeNames[18] = {"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8",
                                  "s9", "s10", "s11", "s12", "s13", "s14", "s15", "s16", "s17"};
std::int32_t gKitEffects[18];

// Pairs a game's setup pages with the machine form it runs on. The form decides which slots of the
// scene record are used, so a wrong pairing would call the wrong ones.
struct Game {
  const FwSetupGame* game;
  FwMachine form;
};
const Game kDarts{&fwSetupDarts, FwMachine::Twelve};
const Game kPebblo{&fwSetupPebblo, FwMachine::Twelve};
const Game kBowling{&fwSetupBowling, FwMachine::Twelve};
const Game kVeil{&fwSetupVeil, FwMachine::SixExit6};
const Game kCard{&fwSetupCard, FwMachine::SixExit6};
const Game kBlock{&fwSetupBlock, FwMachine::SixExit7};
const Game kDigito{&fwSetupDigito, FwMachine::SixExit7};
const Game kShooting{&fwSetupShooting, FwMachine::SixExit7};
const Game kTablespin{&fwSetupTablespin, FwMachine::Twelve};

class setup : public ::testing::Test {
 protected:
  void SetUp() override {
    // The text object is made once and kept for the later tests, while the layers and the sheet
    // are set anew for each.
    if (kitText == nullptr) kitText = new vlib::graphics::v3dText();
    kitLayerFront = test_layers::Layer(0);
    kitLayerBack = test_layers::Layer(1);
    vlibPictureSheet::Init(&sheet_, 1, textures_, cells_.data(), int(cells_.size()));
    kitSheet = &sheet_;
    kitFadeAlpha = 1.0f;
    // Effect handles are 100 plus the cue index, here for the kit's table and in Start for the
    // framework's, so Cues can decode a recorded play from either.
    for (int i = 0; i < 18; ++i) gKitEffects[i] = 100 + i;
    tables_.layoutB = fwSlideOffsets;
    tables_.soundEffects = gKitEffects;
    tables_.soundEffectCount = 18;
    kitRegisterGame(&tables_);
    // The links are global callbacks that tests fill in. Clearing them keeps one test's callback
    // from being called in the next.
    fwSetupLinks = FwSetupLinks{};
  }
  // The sheet and its cells are members and die with the fixture, so the global pointer to them is
  // cleared.
  void TearDown() override {
    kitLayerFront = kitLayerBack = nullptr;
    kitSheet = nullptr;
  }

  // Installs the machine of the game's form and enters scene 1 (the enter step included).
  void Start(const Game& g, bool init = true) {
    FwMachineRules rules;
    rules.form = g.form;
    fwtest::install(rules);
    // A copy of the shared test module, so that a test can change a field, such as a title item,
    // without touching the others.
    module_ = fwtest::module();
    module_.sound = {kSeNames, 18, kSeNames, 1};
    fwSetModule(&module_);
    // Replaces whatever handles the machine's set-up stored by 100 plus the index, the numbering
    // that Cues relies on.
    for (int i = 0; i < kFwSeMax; ++i) seHandles[i] = 100 + i;
    clearSeOnceFlags();
    repeatWait = repeatCode = 0;
    kitPadClear(0);
    fwSetupSelect(g.game);
    // Sets the settings to their defaults, but not quite: darts keeps its rule and level. Tests
    // that need other values write them after Start.
    if (init) initSettings();
    gameLoop.record = &sceneTable[kSceneSetup];
    gameLoop.currentScene = kSceneSetup;
    enterSetupScene();
    gameLoop.state = kStateEnter;
    playGame();
    // Drops the sounds of the enter step, so that the recorded cues belong to the test's own keys.
    fwtest::sound.clear();
  }
  // One frame with the keys newly pressed (and held).
  void Frame(std::uint32_t pressed = 0) {
    // A key passed here counts as newly pressed as well as held. Calling it in consecutive frames
    // therefore gives repeated presses for confirm and cancel, while the cursor follows the
    // auto-repeat's timing.
    kitPadRecords[0].held = pressed;
    kitPadRecords[0].pressed = pressed;
    mtpad.padRecords[0].held = mtpad.padRecords[0].pressed = pressed;  // the net games' local pad
    // A cue sounds once until its flag is cleared, so the flags are cleared at the start of each
    // frame. Without this a second step of the cursor would be silent.
    clearSeOnceFlags();
    playGame();
  }
  // Frames without keys until the page's handler reads keys (the opening slide has ended).
  void Settle() {
    // Direction 1 with the counter at its last step means open and at rest. After a confirm the
    // direction is reversed first, so the same loop also passes the closing: 14 frames out and 15
    // in make 29, within the limit of 40.
    for (int i = 0; i < 40 && !(setupState.slideCounter == kSlideOpenSteps && setupState.slideDirection == 1); ++i)
      Frame();
  }
  // A key in one frame, then a frame without keys (so the repeat starts again).
  void Tap(std::uint32_t key) {
    // The empty second frame releases the key. Without it two taps of the same direction would be
    // one held key, and the second would wait out the repeat delay. It also advances the page by a
    // frame.
    Frame(key);
    Frame();
  }
  void Taps(std::initializer_list<std::uint32_t> keys) {
    for (std::uint32_t k : keys) Tap(k);
  }
  // The help line in the ticker the game uses.
  std::string Help() const { return fwSetupGame().smallTicker ? NetHelp() : Utf8(kitTickerState.text); }
  // The help line in the small games' ticker variant.
  std::string NetHelp() const { return Utf8(telopState.text != nullptr ? telopState.text : ""); }
  // The cues played since the last clear, by index.
  std::vector<int> Cues() const {
    // Handles start at 100, so an entry such as "play 115 0" yields 115 from its three digits and
    // then cue 15. Loads and releases do not match the prefix.
    std::vector<int> out;
    for (const std::string& s : fwtest::sound)
      if (s.rfind("play 1", 0) == 0) out.push_back(std::stoi(s.substr(5, 3)) - 100);
    return out;
  }
  // Runs the scene's draws of one frame and returns the texts they wrote.
  std::vector<Text> Draw() {
    // Areas and sprites are emptied first, so the result holds one frame alone. Reading the areas
    // back starts at 1, leaving area 0 out.
    v3dTextAreaReset();
    gSprites.clear();
    fwSetupGame().draw();
    std::vector<Text> out;
    for (int n = 1; n < kKitTextAreaLimit && n <= kitTextArea; ++n) {
      const vlibTextLine& line = kitText->lines_[n];
      std::string sjis;
      for (int c = 0; line.cells != nullptr && c < line.columns; ++c) {
        const std::uint16_t code = line.cells[c].code;
        // Code 0 is an empty cell and adds nothing, which is why expected texts must be compared
        // without their blanks.
        if (code == 0) continue;
        // Two-byte codes are split with the lead byte first: 0x8260 becomes 0x82, 0x60. Codes up
        // to 0xFF are a single byte.
        if (code > 0xFF) sjis += char(code >> 8);
        sjis += char(code & 0xFF);
      }
      // The colour is that of the first cell and stands for the whole line. A line without cells
      // gives an empty text with colour 0.
      out.push_back({line.x, line.y, line.cells != nullptr ? line.cells[0].colour : 0, Utf8(sjis), line.cellWidth});
    }
    return out;
  }
  // The text object keeps no blank cells: texts are compared without their blanks.
  static std::string Unblanked(std::string text) {
    // Removes full-width and half-width blanks alike, searching again from the start after each
    // removal until none is left.
    for (const std::string blank : {"　", " "})
      for (std::size_t at; (at = text.find(blank)) != std::string::npos;) text.erase(at, blank.size());
    return text;
  }
  // Strips blanks from the wanted text only, as the drawn ones have none. The pointer leads into
  // the given vector, so callers keep the drawn texts in a variable and don't pass a temporary.
  static const Text* Find(const std::vector<Text>& texts, const std::string& text) {
    for (const Text& t : texts)
      if (t.text == Unblanked(text)) return &t;
    return nullptr;
  }
  static bool Has(const std::vector<Text>& texts, const std::string& text) { return Find(texts, text) != nullptr; }

  FwModule module_{};
  kitGameTables tables_{};
  std::int32_t textures_[1] = {3};
  std::vector<kitCell> cells_ = Cells();
  vlibPictureSheet sheet_{};
};

// The packed form of opaque white, the colour of a highlighted entry. The tests use it to tell the
// selected row from its neighbours.
constexpr std::uint32_t kWhitePacked = 0xFFFFFFFFu;

// ---- The page mechanism -----------------------------------------------------------------------------

TEST_F(setup, EntryHighlightsStartAndTheHandlerFirstRunsInTheFifteenthFrame) {
  for (const Game* g : {&kDarts, &kPebblo, &kBowling, &kVeil, &kCard, &kBlock, &kDigito}) {
    SCOPED_TRACE(g->game->name);
    Start(*g);
    EXPECT_EQ(setupState.pageCursor[0], g->game->startEntry);
    EXPECT_EQ(setupState.page, 0);
    // Circle is pressed in each of the 14 frames and must not be remembered: the page changes only
    // through the press in frame 15, when the slide counter has reached its end.
    for (int frame = 1; frame <= 14; ++frame) Frame(kCircle);
    EXPECT_EQ(setupState.page, 0) << "a key during the opening slide is ignored";
    Frame(kCircle);
    EXPECT_EQ(setupState.page, g->game->confirmPage);
    EXPECT_EQ(setupState.startChoice, 0);
    EXPECT_EQ(Help(), "はいを選択するとゲームを開始します。");
  }
}

TEST_F(setup, SettingsSlideToTheItemPageAndCancelReversesIt) {
  Start(kDarts);
  Settle();
  Tap(kUp);  // "設定"
  // Confirming does not change the page itself. It marks a switch as pending and starts the
  // closing slide, and the new page takes over when that ends.
  Frame(kCircle);
  EXPECT_EQ(setupState.pagePending, 1);
  for (int frame = 1; frame <= 13; ++frame) {
    Frame(kDown);
    EXPECT_EQ(setupState.page, 0) << "the old page stays for the closing frames";
    // The closing runs the offsets backwards: frame 1 shows entry 13 and frame 13 shows entry 1.
    // The down key pressed meanwhile must have no effect.
    EXPECT_EQ(setupPanelOffset(), fwSlideOffsets[14 - frame]);
  }
  Frame(kDown);  // the switch frame: the item page shows and its handler runs once
  EXPECT_EQ(setupState.page, 1);
  EXPECT_EQ(setupState.pageCursor[1], 1);
  // Alternates down and circle over the 14 opening frames. The cursor stays at 1, where the single
  // handler run of the switch frame put it.
  for (int frame = 1; frame <= 14; ++frame) Frame(frame % 2 ? kDown : kCircle);
  EXPECT_EQ(setupState.pageCursor[1], 1) << "keys wait for the opening slide";
  EXPECT_EQ(setupState.page, 1);
  Frame(kCircle);  // the 15th frame after the switch: "ルール" opens its page
  EXPECT_EQ(setupState.page, 3);
  // Cross on the rule page returns to the item page at once, without a slide. The cross in the
  // next line then acts on the item page, which does slide.
  Tap(kCross);
  Frame(kCross);
  // The same 13 frames as on the way in; the page changes in the 14th, with the panel at the far
  // offset 507, and 15 more bring it to rest.
  for (int frame = 1; frame <= 13; ++frame) {
    Frame();
    EXPECT_EQ(setupState.page, 1);
  }
  Frame();
  EXPECT_EQ(setupState.page, 0);
  EXPECT_EQ(setupPanelOffset(), 507.0f);
  for (int frame = 1; frame <= 15; ++frame) Frame();
  EXPECT_EQ(setupPanelOffset(), 0.0f);
  EXPECT_EQ(isSlideFinished(), 1);
}

TEST_F(setup, NoOnTheStartConfirmationGoesHomeAtOnce) {
  // Circle on "no" and cross lead to the same place and differ in their cue: 15 is the confirm
  // sound, 16 the cancel sound. Cue 17, heard before, is the move to "no".
  const struct {
    std::uint32_t key;
    int cue;
  } cases[] = {{kCircle, 15}, {kCross, 16}};
  for (const auto& c : cases) {
    Start(kDarts);
    Settle();
    Tap(kCircle);
    Tap(kRight);
    EXPECT_EQ(setupState.startChoice, 1);
    EXPECT_EQ(Cues(), (std::vector<int>{15, 17}));
    fwtest::sound.clear();
    Frame(c.key);
    EXPECT_EQ(Cues(), std::vector<int>{c.cue});
    EXPECT_EQ(setupState.page, 0);
    // Direction 1 and no pending page mean that the top page is already open, so the very next
    // frame may read keys.
    EXPECT_EQ(setupState.slideDirection, 1) << "no slide";
    EXPECT_EQ(setupState.pagePending, 0);
    EXPECT_EQ(Help(), "ゲームを開始します。");
    Tap(kDown);
    EXPECT_EQ(setupState.pageCursor[0], 2) << "the top page reads keys in the next frame";
  }
}

TEST_F(setup, YesClosesFourteenFramesThenFadesTenThenSetsUpPlay) {
  Start(kDarts);
  Settle();
  Tap(kCircle);
  Frame(kCircle);  // "はい"
  std::vector<int> fades;
  int closing = 0;
  // The play scene's set-up is the last event recorded when the whole sequence has run. The frame
  // limit in the loop stops a test whose sequence never gets there.
  const auto playSetUp = [] { return !fwtest::events.empty() && fwtest::events.back() == "setup 2"; };
  for (int frame = 0; frame < 40 && !playSetUp(); ++frame) {
    Frame();
    if (gameLoop.state == kStateSubMenu) ++closing;
    // Frames outside the leave state are stored as -1, so the list shows where the fade begins and
    // ends as well as its values.
    fades.push_back(gameLoop.state == kStateLeave ? gameLoop.fadeCounter : -1);
  }
  EXPECT_EQ(closing, 13);
  // The 14th closing frame starts the leave at full alpha; the fade frames that follow differ.
  const std::vector<int> expected = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1, -1};
  // The first 13 entries are the closing frames and are skipped. The leave then counts from 10
  // down to 0, and two frames outside it pass before the play scene is set up.
  EXPECT_EQ(std::vector<int>(fades.begin() + 13, fades.end()), expected);
  EXPECT_TRUE(playSetUp());
  EXPECT_EQ(gameLoop.nextScene, kSceneSetup) << "the switch stores the scene left";
}

TEST_F(setup, ConfirmWinsOverCancelAndCancelKeepsTheStoredValue) {
  Start(kDarts);
  Settle();
  Tap(kUp);
  Tap(kCircle);
  Settle();
  Taps({kDown, kCircle, kDown, kDown});  // rule page on "クリケット"
  // Both keys arrive in one frame. The rule is stored and the item page shows, as after circle
  // alone, so cancel did not override it.
  Frame(kCircle | kCross);
  EXPECT_EQ(gameSettings.darts.rule, 2);
  EXPECT_EQ(setupState.page, 1);
  Frame();
  // The page opens on its first entry although the third is stored, so one step down reaches
  // "ゼロワン". Cross must then leave the stored 2 as it was, as a cursor move alone writes nothing.
  Taps({kCircle, kDown});  // the rule page opens on "カウントアップ"; move to "ゼロワン"
  EXPECT_EQ(setupState.pageCursor[3], 1);
  Tap(kCross);
  EXPECT_EQ(gameSettings.darts.rule, 2);
  Tap(kCross);
  // Forty frames cover the closing slide and the opening one after it, so the top page is at rest
  // when it is drawn.
  for (int i = 0; i < 40; ++i) Frame();
  const std::vector<Text> texts = Draw();
  EXPECT_TRUE(Has(texts, "クリケット")) << "the panel shows the stored rule";
  EXPECT_FALSE(Has(texts, "ゼロワン"));
}

// Dice gambling's summary: the longest payout word is written small enough to stay within its bar
// (176 to 282), where the short ones keep the panel's size.
TEST_F(setup, ALongValueStaysWithinItsBar) {
  Start(kPebblo);
  Settle();
  const std::vector<Text> texts = Draw();
  const Text* longest = Find(texts, "親のみ２倍負け");
  ASSERT_NE(longest, nullptr);
  EXPECT_GE(longest->x, 176.0f);
  // Seven full-width characters are 14 half-width columns, and 4 pixels are kept free before the
  // bar's right end at 282. The short word below still has the normal column width of 7.
  EXPECT_LE(longest->x + 14 * longest->cellWidth, 282.0f - 4);  // seven full-width characters
  const Text* shortWord = Find(texts, "ヒフミ");
  ASSERT_NE(shortWord, nullptr);
  EXPECT_EQ(shortWord->cellWidth, 7.0f);
  // Four half-width letters at size 14 are 4 x 7 = 28 pixels, exactly the room given, so the size
  // is not reduced.
  EXPECT_FLOAT_EQ(setupFitText(fwSjis("ABCD"), 14, 28), 14.0f);  // half-width characters take half a cell
}

// The summary panel of every game is drawn on the start confirmation too, over its dialog: all of
// it, bars, windows and words, ends above the dialog's top. Left of x 96 stand the picture's frame
// and the top list, which the dialog may cover; from y 240 the help line.
TEST_F(setup, EverySummaryPanelEndsAboveTheStartConfirmation) {
  for (const Game* g : {&kDarts, &kPebblo, &kBowling, &kVeil, &kCard, &kBlock, &kDigito, &kShooting, &kTablespin}) {
    Start(*g);
    Settle();
    const std::string name = fwSetupGame().name;
    const std::vector<Text> texts = Draw();
    int panelParts = 0;
    for (const Sprite& s : gSprites) {
      // Sprites at least as wide as the screen are backgrounds and not part of the panel, so they
      // are left out with the left column and the help line.
      if (s.dest[0] < 96 || s.dest[2] >= 480 || s.dest[1] >= 240) continue;
      ++panelParts;
      EXPECT_LE(s.dest[1] + s.dest[3], kSetupDialogTop) << name << ": cell " << s.source[0] << " at y " << s.dest[1];
    }
    for (const Text& t : texts) {
      if (t.x < 96 || t.y >= 240) continue;
      ++panelParts;
      // A text's height is taken as two half-width columns, since a full-width character is about
      // as high as it is wide.
      EXPECT_LE(t.y + 2 * t.cellWidth, kSetupDialogTop) << name << ": " << t.text;
    }
    // Without this the test would also pass if the filters had dropped everything or nothing had
    // been drawn.
    EXPECT_GT(panelParts, 1) << name;
  }
}

TEST_F(setup, EightPlayersShowFiveRowsAndTheRingTurnsUnderTheHighlight) {
  Start(kPebblo);
  Settle();
  Tap(kUp);
  Tap(kCircle);
  Settle();
  Tap(kCircle);  // players, opening on "２人対戦"
  // Four steps bring cursor and highlight row both to 4, the last of the five visible rows. From
  // there the row stays and the entries move under it.
  Taps({kDown, kDown, kDown, kDown});
  EXPECT_EQ(setupState.pageCursor[2], 4);
  EXPECT_EQ(setupState.listRow, 4);
  Tap(kDown);
  EXPECT_EQ(setupState.pageCursor[2], 5);
  EXPECT_EQ(setupState.listRow, 4);
  std::vector<Text> texts = Draw();
  const Text* highlighted = Find(texts, "７人対戦");
  ASSERT_NE(highlighted, nullptr);
  EXPECT_EQ(highlighted->colour, kWhitePacked);
  EXPECT_FALSE(Has(texts, "２人対戦")) << "the ring shows entries 1..5";
  EXPECT_TRUE(Has(texts, "３人対戦"));
  // From entry 5 the cursor goes 6, 7 and round to 0. The rows then show entries 4, 5, 6, 7 and 0,
  // so "２人対戦" is visible and "３人対戦", entry 1, is not.
  Taps({kDown, kDown, kDown});  // on past "CPU対戦" to "２人対戦"
  EXPECT_EQ(setupState.pageCursor[2], 0);
  EXPECT_EQ(setupState.listRow, 4);
  texts = Draw();
  EXPECT_TRUE(Has(texts, "２人対戦"));
  EXPECT_FALSE(Has(texts, "３人対戦"));
  // With the cursor on 0 in row 4 of an 8-entry ring, the top row is 0 - 4 + 8 = 4, and the rows
  // below wrap past 7 to 0.
  for (int i = 0; i < kSetupRingRows; ++i) EXPECT_EQ(setupRingLabel(0, 4, i, 8), (4 + i) % 8);
}

TEST_F(setup, ResetRestoresEveryDefault) {
  Start(kDarts);
  // Puts values other than the defaults into the settings, so that a field the reset forgot would
  // show. The list row is set too, because the reset page clears it as well.
  gameSettings.darts = {1, 1, {5, 5, 5, 5, 5, 5, 5, 5}, 2, 2};
  setupState.listRow = 3;
  Settle();
  Tap(kUp);
  Tap(kCircle);
  Settle();
  Taps({kUp, kCircle});  // "設定初期化"
  EXPECT_EQ(setupState.page, 5);
  EXPECT_EQ(Help(), "全ての設定を初期設定に戻します。");
  Tap(kCircle);
  const DartsSettings& d = gameSettings.darts;
  EXPECT_EQ(d.cpuMatch, 0);
  EXPECT_EQ(d.players, 2);
  EXPECT_EQ(d.rule, 0);
  EXPECT_EQ(d.comLevel, 0);
  for (std::int32_t v : d.optionValues) EXPECT_EQ(v, 0);
  EXPECT_EQ(setupState.listRow, 0);
  // initSettings leaves darts' rule and level alone.
  gameSettings.darts.rule = 2;
  initSettings();
  EXPECT_EQ(gameSettings.darts.rule, 2);
}

TEST_F(setup, SlideCounterStaysWithinItsSteps) {
  const struct {
    int counter, direction, after, finished;
  } cases[] = {{0, 1, 1, 0}, {14, 1, 15, 1}, {15, 1, 15, 1}, {1, -1, 0, 1}, {0, -1, 0, 1}, {7, 0, 7, 0}};
  // Finished depends on the direction: 15 when opening and 0 when closing. The counter stops at
  // these ends, and direction 0 leaves it standing and unfinished.
  for (const auto& c : cases) {
    setupState.slideCounter = c.counter, setupState.slideDirection = c.direction;
    stepSlideCounter();
    EXPECT_EQ(setupState.slideCounter, c.after) << c.counter << " " << c.direction;
    EXPECT_EQ(isSlideFinished(), c.finished) << c.counter << " " << c.direction;
  }
}

TEST_F(setup, PanelOffsetsFollowTheSlideCounter) {
  // The panel starts slowly (25 pixels), moves 50 a step from 482 to 32 and slows again to 7 and
  // 1. It is at rest from counter 13, two steps before the slide counts as finished and keys are
  // read.
  const float expected[16] = {507, 482, 432, 382, 332, 282, 232, 182, 132, 82, 32, 7, 1, 0, 0, 0};
  for (int c = 0; c <= 15; ++c) {
    setupState.slideCounter = c;
    EXPECT_EQ(setupPanelOffset(), expected[c]) << "counter " << c;
  }
}

// ---- Darts, dice gambling, ninja, card, bowling -------------------------------------------------

TEST_F(setup, DartsPlayersPage) {
  Start(kDarts);
  // A match against the computer is stored by darts as one player with cpuMatch set, and the page
  // maps that pair to its last entry, 3.
  gameSettings.darts.cpuMatch = 1, gameSettings.darts.players = 1;
  Settle();
  Tap(kUp);
  Tap(kCircle);
  Settle();
  Tap(kCircle);
  EXPECT_EQ(setupState.pageCursor[2], 3) << "opens on CPU対戦";
  EXPECT_EQ(Help(), "コンピュータと対戦します。");
  EXPECT_EQ(setupState.listRow, 0);
  // The cursor goes round from entry 3 to 0 while the highlight moves down a row: cursor and row
  // are separate, and the row does not wrap with the ring.
  Tap(kDown);
  EXPECT_EQ(setupState.listRow, 1) << "the highlight row follows, up to 3";
  Tap(kUp);
  EXPECT_EQ(setupState.listRow, 0);
  Tap(kUp);
  EXPECT_EQ(Help(), "対戦人数を選んで下さい。");
  Tap(kDown);
  EXPECT_EQ(Help(), "コンピュータと対戦します。");
  Taps({kDown, kCircle});  // "２人対戦"
  EXPECT_EQ(gameSettings.darts.cpuMatch, 0);
  EXPECT_EQ(gameSettings.darts.players, 2);
  // Reopened on entry 0, one step up wraps to the computer match. Confirming has to write both
  // fields, as the earlier choice had set players to 2 and cpuMatch to 0.
  Taps({kCircle, kUp, kCircle});
  EXPECT_EQ(gameSettings.darts.players, 1);
  EXPECT_EQ(gameSettings.darts.cpuMatch, 1);
  Tap(kCross);
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_TRUE(Has(Draw(), "CPU対戦")) << "the panel's players row";
}

TEST_F(setup, DartsRulePageOpensOnCountUp) {
  Start(kDarts);
  // A stored rule other than the first shows the exception: this page always opens on entry 0,
  // where the players page opens on the stored choice. Leaving with cross must keep the 2.
  gameSettings.darts.rule = 2;
  Settle();
  Tap(kUp);
  Tap(kCircle);
  Settle();
  Taps({kDown, kCircle});
  EXPECT_EQ(setupState.pageCursor[3], 0);
  EXPECT_EQ(Help(), "カウントアップのルールに設定します。");
  const std::vector<Text> drawn = Draw();
  const Text* first = Find(drawn, "カウントアップ");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->colour, kWhitePacked);
  Tap(kCross);
  EXPECT_EQ(gameSettings.darts.rule, 2);
}

TEST_F(setup, DicePages) {
  Start(kPebblo);
  Settle();
  Tap(kUp);
  Tap(kCircle);
  Settle();
  // Here the computer match is stored as two players with cpuMatch set, unlike darts, which stores
  // one. It is the last of eight entries, one step up from the first.
  Taps({kCircle, kUp, kCircle});  // "CPU対戦"
  EXPECT_EQ(gameSettings.pebblo.players, 2);
  EXPECT_EQ(gameSettings.pebblo.cpuMatch, 1);
  Tap(kCircle);
  EXPECT_EQ(setupState.pageCursor[2], 7);
  Tap(kCross);
  Tap(kCross);
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_TRUE(Has(Draw(), "CPU対戦")) << "the panel's players row";
  Tap(kCircle);  // "設定" again
  Settle();
  // "振り直し": three values, help 23 + value.
  gameSettings.pebblo.rerolls = 1;
  // Goes to the rule item, opens it and moves two down to the rerolls. Page 6 serves the different
  // rule values, so its count of values and its cursor are set when it opens.
  Taps({kDown, kCircle, kDown, kDown, kCircle});
  EXPECT_EQ(setupState.page, 6);
  EXPECT_EQ(setupState.valueCount, 3);
  EXPECT_EQ(setupState.pageCursor[6], 1);
  EXPECT_EQ(Help(), "２回まで振り直しができます。");
  Taps({kDown, kCircle});
  EXPECT_EQ(gameSettings.pebblo.rerolls, 2);
  EXPECT_EQ(setupState.page, 3);
  // "アラシ": two rows; down from value 0 moves the highlight to row 1, then the ring turns.
  Taps({kCross, kDown, kCircle, kUp, kCircle});
  EXPECT_EQ(setupState.valueCount, 10);
  EXPECT_EQ(Help(), "『１・１・１～６・６・６』（アラシ）の配当です。");
  Tap(kDown);
  EXPECT_EQ(setupState.valueRow, 1);
  // The value list has two rows. After the first step the highlight is on the lower one and stays,
  // so at cursor 3 the rows show values 2 and 3.
  Taps({kDown, kDown});
  EXPECT_EQ(setupState.valueRow, 1);
  EXPECT_EQ(setupState.pageCursor[6], 3);
  std::vector<Text> texts = Draw();
  const Text* line = Find(texts, "全てのアラシは");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->colour, kWhitePacked) << "value 3 on the highlighted row";
  EXPECT_TRUE(Has(texts, "ピンゾロ１０倍")) << "value 2 on the row above";
  // Cell 93 is drawn once for each value box, so counting it gives the number of visible rows.
  int boxes = 0;
  for (const Sprite& sprite : gSprites) boxes += int(sprite.source[0]) == 93;
  EXPECT_EQ(boxes, 2) << "two rows of 72-pixel boxes";
  Tap(kCircle);
  EXPECT_EQ(gameSettings.pebblo.payArashi, 3);
}

TEST_F(setup, DiceSummaryPayouts) {
  Start(kPebblo);
  const struct {
    int arashi;
    const char* pinzoro;
    const char* arashiLabel;
    const char* gozoro;
  } cases[] = {{0, "親のみ５倍", "親のみ３倍", "なし"}, {1, "親のみ１０倍", "親のみ３倍", "親のみ５倍"},
               {2, "親のみ１０倍", "親のみ目の倍", "なし"}, {4, "なし", "親のみロッポウ", "なし"},
               {6, "１０倍", "３倍", "５倍"}, {7, "１０倍", "目の倍", "なし"}, {9, "なし", "ロッポウ", "なし"}};
  Settle();
  // One stored number decides three payout rows of the panel. The settings are changed between
  // draws without running a frame, as the panel reads them anew each time.
  for (const auto& c : cases) {
    gameSettings.pebblo.payArashi = c.arashi;
    const std::vector<Text> texts = Draw();
    std::vector<std::string> rows;
    for (const Text& t : texts) rows.push_back(t.text);
    // A value is the text drawn directly after its label, so this depends on the drawing order. A
    // label that is missing gives an empty text, which fails the comparison.
    const auto after = [&](const char* label) {
      for (std::size_t i = 0; i + 1 < rows.size(); ++i)
        if (rows[i] == label) return rows[i + 1];
      return std::string();
    };
    EXPECT_EQ(after("ピンゾロ"), c.pinzoro) << c.arashi;
    EXPECT_EQ(after("アラシ"), c.arashiLabel) << c.arashi;
    EXPECT_EQ(after("５ゾロ"), c.gozoro) << c.arashi;
  }
}

TEST_F(setup, NinjaDifficulty) {
  Start(kVeil);
  Settle();
  Tap(kUp);
  Tap(kCircle);
  Settle();
  fwtest::sound.clear();
  Taps({kDown, kUp});
  EXPECT_EQ(setupState.pageCursor[1], 0);
  EXPECT_TRUE(Cues().empty()) << "the single item neither moves nor sounds";
  // Opens on the stored 0 and goes down to 2, which also sets hardMode. Choosing 1 afterwards must
  // clear that flag again, so the two fields are written together.
  Taps({kCircle, kDown, kDown, kCircle});
  EXPECT_EQ(gameSettings.veil.difficulty, 2);
  EXPECT_EQ(gameSettings.veil.hardMode, 1);
  Taps({kCircle, kUp, kCircle});
  EXPECT_EQ(gameSettings.veil.difficulty, 1);
  EXPECT_EQ(gameSettings.veil.hardMode, 0);
  EXPECT_EQ(Help(), "難易度を選んで下さい。");
  // A single frame rather than a tap, so the state is read right after the key: the switch is
  // pending and has not happened yet.
  Frame(kCross);
  EXPECT_EQ(setupState.pagePending, 1) << "cross on the item page slides home";
  EXPECT_EQ(setupState.nextPage, 0);
}

// Block, the number puzzle and dice gambling scroll their help line in the small games' ticker:
// a new text comes in from the right edge at the fast start, the second copy its width + 336
// pixels behind; the kit's ticker is left alone. Darts keeps the kit's.
TEST_F(setup, HelpLineTickerOfEachGame) {
  for (const Game* g : {&kBlock, &kDigito, &kPebblo}) {
    SCOPED_TRACE(g->game->name);
    // Empties the kit's ticker before the game starts. A text found in it later must then come
    // from a game that should have used the other ticker.
    kitTickerReset("");
    Start(*g);
    Settle();
    EXPECT_FALSE(Help().empty());
    EXPECT_STREQ(kitTickerState.text, "") << "the kit's ticker stays empty";
    Tap(kDown);  // a new help text
    const float width = telopState.width;
    // The fast step is a sixteenth of the text's width, capped at 15 pixels; the two meet at a
    // width of 240. A text 160 wide would move 10 pixels a frame.
    const float step = width < 240 ? 2 * width * 0.03125f : 15;  // pixels a frame while fast
    // The tap ran two frames and the text is still at the right edge, so stepping the page does
    // not scroll it. The draw call below is what moves it, by one step.
    EXPECT_EQ(telopState.x0, 480);
    EXPECT_EQ(telopState.x1 - telopState.x0, width + 336);
    setupDrawHelpLine();
    EXPECT_FLOAT_EQ(telopState.x0, 480 - step);
    EXPECT_EQ(telopState.fastFrames, 15);
  }
  Start(kDarts);
  Settle();
  EXPECT_FALSE(Utf8(kitTickerState.text).empty()) << "darts' help line in the kit's ticker";
}

// The text lines written since the areas were reset, as Draw() reads them.
std::vector<std::pair<float, std::uint32_t>> AreaLines() {
  // Unlike Draw, this reads from area 0 and skips areas without cells. It draws nothing itself, so
  // the caller resets the areas and writes first.
  std::vector<std::pair<float, std::uint32_t>> out;
  for (int n = 0; n < kKitTextAreaLimit && n <= kitTextArea; ++n) {
    const vlibTextLine& line = kitText->lines_[n];
    if (line.cells != nullptr) out.push_back({line.x, line.cells[0].colour});
  }
  return out;
}

// Dice gambling's writer multiplies the fade into the colour's alpha, the kit's replaces it; the
// ninja game's clipped string writes each character on the screen to an area of its own and
// answers the last one it left out.
TEST_F(setup, VariantTextWriters) {
  Start(kDarts);
  const float colour[4] = {1, 1, 1, 0.8f};
  kitFadeAlpha = 0.5f;
  v3dTextAreaReset();
  // With alpha 0.8 and fade 0.5 this writer gives 0.8 x 0.5 x 255 = 102, while the kit's drops the
  // 0.8 and gives 127 from the fade alone.
  pbWriteTextColored(colour, "A", 10, 10, 16, 16, 0);
  kitWriteTextColored(colour, "A", 10, 30, 16, 16, 0);
  // Set back at once, as the fade is global and applies to whatever is written next.
  kitFadeAlpha = 1.0f;
  std::vector<std::pair<float, std::uint32_t>> lines = AreaLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].second >> 24, 102u) << "0.8 x 0.5";
  EXPECT_EQ(lines[1].second >> 24, 127u) << "the fade alone";

  const struct {
    float x;
    const char* text;
    std::vector<float> written;  // left edges, pixels
    int left;                    // the last character left out
  } cases[] = {
      {-20, "ABCDE", {-2, 7, 16}, 'B'},                   // 9 pixels a byte; A and B end at or left of 0
      {470, "ABC", {470, 479}, 'C'},                       // C starts at 488
      {0, "\x82\x60\x82\x61", {0, 18}, 0},               // two full-width letters, all on the screen
      {-36, "\x82\x60\x82\x61\x82\x62", {0}, 0x8261},   // the second ends at 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    v3dTextAreaReset();
    // Size 16 with a gap of 2 makes 18 pixels for a full-width character and 9 for a single byte.
    // From -20, A ends at -11 and B at -2, so C at -2 is the first one written and B is returned.
    EXPECT_EQ(veilWriteClipped(c.x, 250, 16, 2, kitWhite, c.text), c.left);
    lines = AreaLines();
    ASSERT_EQ(lines.size(), c.written.size());
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].first, c.written[i]);
  }
}

TEST_F(setup, CardPagesAndCounts) {
  int counts[3] = {1234, 0, 7};
  // A lambda without captures can still read a static variable, which is how the counts reach the
  // callback.
  static int* gCounts = counts;
  fwSetupLinks.cardCount = [](int which) { return gCounts[which]; };
  Start(kCard);
  Settle();
  std::vector<Text> texts = Draw();
  EXPECT_TRUE(Has(texts, "９９９")) << "1234 wins capped";
  EXPECT_TRUE(Has(texts, "０"));
  EXPECT_TRUE(Has(texts, "７"));
  Tap(kUp);
  Tap(kCircle);
  Settle();
  // Moves onto "３秒", which updates the help line, and then cancels. The stored limit stays 0, and
  // the panel goes on showing "５秒" for it.
  Taps({kDown, kCircle, kDown});  // time page on "３秒"
  EXPECT_EQ(Help(), "カードを出すまでの制限時間は３秒です。");
  Tap(kCross);
  EXPECT_EQ(gameSettings.card.timeLimit, 0);
  Tap(kCross);
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_TRUE(Has(Draw(), "５秒"));
}

TEST_F(setup, BowlingChallengeAndCrossOnTheTopPage) {
  Start(kBowling);
  // Challenge mode is for one player, but the stored count is 3. The page must offer the single
  // entry and still leave the 3 untouched when circle is pressed.
  gameSettings.bowling.mode = 1, gameSettings.bowling.players = 3;
  Settle();
  Tap(kUp);
  Tap(kCircle);
  Settle();
  Taps({kDown, kCircle});  // players in challenge mode
  Tap(kDown);
  EXPECT_EQ(setupState.pageCursor[2], 0);
  const std::vector<Text> drawn = Draw();
  const Text* only = Find(drawn, "１人用");
  ASSERT_NE(only, nullptr);
  EXPECT_EQ(only->colour, kWhitePacked);
  Tap(kCircle);
  EXPECT_EQ(gameSettings.bowling.players, 3);
  Tap(kCross);
  for (int i = 0; i < 40; ++i) Frame();
  fwtest::sound.clear();
  // On bowling's top page cross leaves the whole setup screen. The closing slide runs first, so
  // the leaving flag is set at once and the scene machine follows 14 frames later.
  Frame(kCross);
  EXPECT_EQ(Cues(), std::vector<int>{12});
  EXPECT_EQ(setupState.leaving, 1);
  for (int i = 0; i < 14; ++i) Frame();
  EXPECT_EQ(gameLoop.state, kStateLeave);
  EXPECT_EQ(gameLoop.nextScene, kSceneTitle);
}

// ---- Block and the number puzzle ---------------------------------------------------------------

TEST_F(setup, BlockStageListJumpsWithLAndR) {
  Start(kBlock);
  Settle();
  Taps({kUp, kCircle});  // "ＳＥＴＴＩＮＧ"
  Settle();
  // Stages are stored from 0, so this is the third. The list opens with its cursor there and the
  // highlight in the top row.
  gameSettings.block.freeStage = 2;
  Tap(kDown);
  // Opening the list already stores the mode, before a stage is chosen. That is why the cross at
  // the end of the test leaves mode 1 in place.
  Tap(kCircle);  // "ＦＲＥＥ": mode 1 at once
  EXPECT_EQ(gameSettings.block.mode, 1);
  EXPECT_EQ(setupState.pageCursor[2], 2);
  Tap(kDown);
  EXPECT_EQ(setupState.pageCursor[2], 3);
  EXPECT_EQ(setupState.listRow, 1);
  Tap(kUp);
  EXPECT_EQ(setupState.listRow, 0);
  // L goes back five with wrap-around: 2 - 5 + 30 = 27. R adds five again, (27 + 5) modulo 30 = 2,
  // and the highlight row stays where it is.
  Tap(kL);
  EXPECT_EQ(setupState.pageCursor[2], 27) << "back 5 modulo 30 (ＳＴＡＧＥ ２８)";
  EXPECT_EQ(setupState.listRow, 0);
  Tap(kR);
  EXPECT_EQ(setupState.pageCursor[2], 2);
  EXPECT_EQ(Help(), "ステージを選択して下さい。");
  Tap(kCross);
  EXPECT_EQ(gameSettings.block.mode, 1) << "cancelling keeps the new mode";
}

TEST_F(setup, BlockVersusValues) {
  Start(kBlock);
  Settle();
  Taps({kUp, kCircle});
  Settle();
  Taps({kDown, kDown, kCircle});  // "ＶＳ ＭＡＮ"
  EXPECT_EQ(gameSettings.block.mode, 2);
  EXPECT_TRUE(Has(Draw(), "ＬＩＦＥ")) << "the sub-items beside the items";
  // Plants a leftover row, as another value page might leave it, to show that opening the page
  // sets the row to the top.
  setupState.valueRow = 3;
  Tap(kCircle);  // "ＳＴＡＧＥ" opens on "ＲＡＮＤＯＭ" with its row at the top
  EXPECT_EQ(setupState.pageCursor[5], 0);
  EXPECT_EQ(setupState.valueRow, 0);
  Taps({kDown, kDown, kDown, kDown, kDown});
  EXPECT_EQ(setupState.pageCursor[5], 5);
  EXPECT_EQ(setupState.valueRow, 4) << "the row stops at 4 while the ring turns";
  // The row moves up with the first four steps and stays at 0 for the fifth, while the cursor goes
  // from 5 back to 0.
  Taps({kUp, kUp, kUp, kUp, kUp});
  EXPECT_EQ(setupState.valueRow, 0);
  EXPECT_EQ(Help(), "対戦ステージをランダムに設定します。");
  // Entry 0 is random and the stages follow from 1, so the stored value is the cursor less one: R
  // goes from 0 to 5, stored as 4, and random is stored as -1.
  Taps({kR, kCircle});
  EXPECT_EQ(gameSettings.block.vsStage, 4);
  Taps({kDown, kCircle});  // "ＬＩＦＥ" ignores L and R
  EXPECT_EQ(setupState.pageCursor[5], 1);
  Taps({kL, kR});
  EXPECT_EQ(setupState.pageCursor[5], 1);
  // The stage page reopens on entry 5 for the stored 4, and L takes it back to 0. The jump keys
  // work on the stage list but not on the life values checked just before.
  Taps({kCross, kUp, kCircle, kL, kCircle});  // back to random
  EXPECT_EQ(gameSettings.block.vsStage, -1);
  Tap(kCross);
  Tap(kCross);
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_EQ(setupState.page, 0);
  EXPECT_TRUE(Has(Draw(), "ＲＡＮＤＯＭ"));
}

TEST_F(setup, BlockTrialClosesToTheTopPage) {
  Start(kBlock);
  gameSettings.block.mode = 2;
  Settle();
  Taps({kUp, kCircle});
  Settle();
  EXPECT_EQ(setupState.pageCursor[1], 2) << "the item page opens on the mode";
  Taps({kUp, kUp});
  // Trial has no page of its own: circle stores mode 0 and starts the closing slide, and the top
  // page is there after 14 frames with the trial line highlighted.
  Frame(kCircle);
  EXPECT_EQ(gameSettings.block.mode, 0);
  for (int i = 0; i < 14; ++i) Frame();
  EXPECT_EQ(setupState.page, 0);
  const std::vector<Text> texts = Draw();
  const Text* trial = Find(texts, "ＴＲＩＡＬ ＭＯＤＥ");
  const Text* free = Find(texts, "ＦＲＥＥ ＭＯＤＥ");
  ASSERT_NE(trial, nullptr);
  ASSERT_NE(free, nullptr);
  EXPECT_EQ(trial->colour, kWhitePacked);
  EXPECT_NE(free->colour, kWhitePacked);
}

TEST_F(setup, RankingsHighlightOnlyANewestEntryInsideTheTable) {
  const struct {
    const Game* game;
    int newest;
    int marked;  // row of the mark, -1 none
  } cases[] = {{&kBlock, 1, 1}, {&kBlock, -1, -1}, {&kBlock, 5, -1}, {&kDigito, 0, 0}, {&kDigito, -1, -1}};
  for (const auto& c : cases) {
    Start(*c.game);
    // Block has one ranking table, while the number puzzle has an array of them; its first is the
    // one shown when the page opens.
    FwRankTable& r = c.game == &kBlock ? gameSettings.block.ranking : gameSettings.digito.ranking[0];
    for (int i = 0; i < kRankBest; ++i) r.best[i] = {{1000 * (i + 1), i, 60 * i}};
    r.best[4] = {{-5, 2147483647, -100}};  // damaged values still draw within the row
    // The newest entry is a row index. Both -1 and 5 lie outside the five rows and must neither
    // mark nor colour a row, nor read past the table.
    r.newestBest = c.newest;
    Settle();
    Tap(kUp), Tap(kUp);
    Tap(kCircle);
    // The number puzzle has a page in between, so it needs a second circle once that page has slid
    // in.
    if (c.game == &kDigito) {
      Settle();
      Tap(kCircle);
    }
    for (int i = 0; i < 40; ++i) Frame();
    const std::vector<Text> texts = Draw();
    const float* newest = c.game == &kBlock ? kRankYellow : kRankCyan;
    // Packed colours hold red in the lowest byte, then green, blue and alpha. The comparison is
    // exact, so the floats are cut to bytes here and not rounded.
    const std::uint32_t packed = 0xFF000000u | std::uint32_t(newest[2] * 255) << 16 | std::uint32_t(newest[1] * 255) << 8 |
                                 std::uint32_t(newest[0] * 255);
    int coloured = 0;
    for (const Text& t : texts) coloured += t.colour == packed;
    EXPECT_EQ(coloured, c.marked >= 0 ? 1 : 0) << c.game->game->name << " newest " << c.newest;
    const int mark = c.game == &kBlock ? 98 : 87;
    int marks = 0;
    for (const Sprite& s : gSprites) marks += int(s.source[0]) == mark;
    EXPECT_EQ(marks, c.marked >= 0 ? 1 : 0);
    // A full-width character takes three bytes in UTF-8, so this limits a drawn text to 40 of
    // them, the damaged row included.
    for (const Text& t : texts) EXPECT_LE(t.text.size(), 3u * 40u) << t.text;
    EXPECT_TRUE(Has(texts, "１"));
    EXPECT_FALSE(Has(texts, "６")) << "ranks run 1 to 5";
  }
}

TEST_F(setup, NumberPuzzlePages) {
  Start(kDigito);
  Settle();
  Taps({kUp, kCircle});
  Settle();
  Taps({kDown, kCircle, kDown});  // challenge: page 2 on "ＳＴＡＲＴ"
  EXPECT_EQ(setupState.page, 2);
  EXPECT_TRUE(Has(Draw(), "ＣＯＮＴＩＮＵＥ"));
  // Cancelling leaves both the mode and the start choice at 0: here the mode is not stored by
  // opening the page, as it is in block's free mode.
  Tap(kCross);
  EXPECT_EQ(gameSettings.digito.mode, 0);
  EXPECT_EQ(gameSettings.digito.challengeStart, 0);
  EXPECT_EQ(setupState.page, 1);
  // The ranking page: circle switches between the two rankings.
  Tap(kCross);
  for (int i = 0; i < 40; ++i) Frame();
  Taps({kUp, kCircle});  // from "ＳＥＴＴＩＮＧ" to "ＲＡＮＫＩＮＧ"
  Settle();
  // Opens the table itself on page 6. Circle there does not leave but switches to the other
  // ranking, which has different columns; cross goes back to page 5.
  Tap(kCircle);
  EXPECT_EQ(setupState.page, 6);
  EXPECT_EQ(Help(), "ＥＮＤＬＥＳＳのランキングです。");
  EXPECT_TRUE(Has(Draw(), "ＳＣＯＲＥ　　　　ＬＥＶＥＬ　　ＴＩＭＥ"));
  Tap(kCircle);
  EXPECT_EQ(Help(), "ＣＨＡＬＬＥＮＧＥのランキングです。");
  EXPECT_TRUE(Has(Draw(), "ＱＵＥＳＴＩＯＮ　　　　　　　ＴＩＭＥ"));
  Tap(kCross);
  EXPECT_EQ(setupState.page, 5);
}

TEST_F(setup, ResetPagesDeleteTheSaveData) {
  static int deletes = 0;
  // Counts the calls and returns a non-zero number. The count shows that the data is deleted by
  // the confirming key and not by the cursor reaching the entry.
  fwSetupLinks.deleteSaveData = [] { return ++deletes; };
  // Block's reset page is the item page's last entry; the card's the fourth item.
  const struct {
    const Game* game;
    std::vector<std::uint32_t> toReset;
    const char* label;
    const char* help;  // on the delete entry, "" where the game refreshes none
  } games[] = {{&kBlock, {kUp, kCircle}, "ＳＡＶＥ ＤＡＴＡ", ""},
               {&kCard, {kDown, kDown, kDown, kCircle}, "データ削除", "セーブデータを消去します。"}};
  for (const auto& g : games) {
    SCOPED_TRACE(g.label);
    deletes = 0;
    Start(*g.game);
    Settle();
    Taps({kUp, kCircle});
    Settle();
    for (const std::uint32_t key : g.toReset) Tap(key);
    EXPECT_TRUE(Has(Draw(), g.label));
    Tap(kDown);
    // An empty help text in the row means that this game does not change its help line here, so
    // there is nothing to compare.
    if (*g.help != '\0') {
      EXPECT_EQ(Help(), g.help);
    }
    EXPECT_EQ(deletes, 0) << "moving onto the entry deletes nothing";
    Tap(kCircle);
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(setupState.page, 1);
  }
}

// ---- Menu cells and the Memory Stick notice -----------------------------------------------------

TEST_F(setup, CellsAtTheScreenEdgesAndFlips) {
  // A cell that just touches the 480 x 272 screen is still drawn: at x 480, or at -8 with width 8.
  // A half or a whole pixel further out it is skipped.
  const struct {
    float x, y, width, height;
    bool drawn;
  } edges[] = {{480, 0, 8, 8, true},  {480.5f, 0, 8, 8, false}, {-8, 0, 8, 8, true}, {-8.5f, 0, 8, 8, false},
               {0, 272, 8, 8, true},  {0, 273, 8, 8, false},    {0, -8, 8, 8, true}, {0, -9, 8, 8, false}};
  for (const auto& e : edges) {
    gSprites.clear();
    drawCell(20, fwMenuNormal, 1, e.x, e.y, e.width, e.height);
    EXPECT_EQ(gSprites.size(), e.drawn ? 1u : 0u) << e.x << ", " << e.y;
  }
  // Flip bit 0 mirrors left to right by starting at the right edge with a negative width: x 10 +
  // 30 = 40, width -30. Bit 1 does the same for the height: 20 + 40 = 60.
  const float expected[4][4] = {{10, 20, 30, 40}, {40, 20, -30, 40}, {10, 60, 30, -40}, {40, 60, -30, -40}};
  for (int flip = 0; flip < 4; ++flip) {
    // The sheet was given a pointer to this vector, so changing a cell here changes what the draw
    // call sees.
    cells_[200 + flip].flip = flip;
    gSprites.clear();
    drawCellLayer2(200 + flip, fwMenuNormal, 1, 10, 20, 30, 40);
    ASSERT_EQ(gSprites.size(), 1u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(gSprites[0].dest[i], expected[flip][i]) << "flip " << flip;
  }
}

TEST_F(setup, CellFadeMultipliesTheAlpha) {
  // The cell's own alpha and the fade are multiplied, as in 0.5 x 0.4 = 0.2, and the red channel
  // is left alone. The global fade must be the same after the draw.
  const struct {
    float fade, alpha, drawn;
  } cases[] = {{1.0f, 0.4f, 0.4f}, {0.5f, 1.0f, 0.5f}, {0.5f, 0.4f, 0.2f}};
  for (const auto& c : cases) {
    kitFadeAlpha = c.fade;
    const float colour[4] = {1, 1, 1, c.alpha};
    gSprites.clear();
    drawCell(20, colour, 1, 0, 0, 8, 8);
    ASSERT_EQ(gSprites.size(), 1u);
    EXPECT_FLOAT_EQ(gSprites[0].colour[3], c.drawn);
    EXPECT_FLOAT_EQ(gSprites[0].colour[0], 1.0f);
    EXPECT_EQ(kitFadeAlpha, c.fade);
  }
}

TEST_F(setup, MemoryStickNoticeIsOpaqueDuringAFade) {
  // A fade in progress would dim the notice if it went through the normal path. The window and its
  // text must come out at full alpha, with the fade back at 0.3 afterwards.
  kitFadeAlpha = 0.3f;
  saveNoticeShown = 0;
  gSprites.clear();
  v3dTextAreaReset();
  drawMemoryStickWindow(1);
  EXPECT_EQ(kitFadeAlpha, 0.3f);
  EXPECT_EQ(saveNoticeShown, 1);
  ASSERT_EQ(gSprites.size(), 9u);
  for (const Sprite& s : gSprites) EXPECT_EQ(s.colour[3], 1.0f);
  ASSERT_EQ(kitTextArea, 2);
  EXPECT_EQ(kitText->lines_[1].cells[0].colour >> 24, 0xFFu);
  kitFadeAlpha = 1.0f;
}

TEST_F(setup, FlaggedShapesPickWhiteOrGrey) {
  const kitRect r{10, 10, 100, 40};
  gSprites.clear();
  drawWindowSel(0, 1, &r);
  drawBoxBSel(1, &r);
  drawBoxA(1, 1, 0.25f, &r);
  // Nine window pieces come first and then three for each of the two boxes, so the index ranges
  // below tell the shapes apart. The unselected window is grey at 0.7, the selected box white.
  ASSERT_EQ(gSprites.size(), 15u);
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(gSprites[std::size_t(i)].colour[0], 0.7f);
  for (int i = 9; i < 12; ++i) EXPECT_FLOAT_EQ(gSprites[std::size_t(i)].colour[0], 1.0f);
  EXPECT_EQ(int(gSprites[9].source[0]), 53);
  EXPECT_FLOAT_EQ(gSprites[12].colour[3], 0.25f);
  EXPECT_EQ(int(gSprites[12].source[0]), 50);
  gSprites.clear();
  drawWindowAlpha(0, 0, 64, 64, 0.5f);
  drawWindowAlpha2(0, 0, 64, 64, 0.5f);
  // Two windows of nine pieces each. Their cells lie in two runs, the first from 214 and the
  // second from 223, nine further on.
  ASSERT_EQ(gSprites.size(), 18u);
  EXPECT_EQ(int(gSprites[0].source[0]), 214);
  EXPECT_EQ(int(gSprites[9].source[0]), 223);
  EXPECT_FLOAT_EQ(gSprites[0].colour[3], 0.5f);
}

// The title's items are UTF-8 in the module record and reach the text areas in Shift-JIS.
TEST_F(setup, TitleItemsAreDrawnInShiftJis) {
  Start(kDarts);
  module_.title.items[0] = "始める";
  gameLoop.record = &sceneTable[kSceneTitle];
  enterTitleScene();
  v3dTextAreaReset();
  // Calls the draw slot of the twelve-slot form directly, which fits because darts was started on
  // that form.
  gameLoop.record->slot[kSlotDrawSecond12]();
  ASSERT_GE(kitTextArea, 1);
  const vlibTextLine& line = kitText->lines_[1];
  ASSERT_NE(line.cells, nullptr);
  EXPECT_EQ(line.cells[0].code, 0x8E6E) << "始";
}

TEST_F(setup, BlockSummaryRows) {
  // Stages are stored from 0 and shown from 1, so 29 appears as 30. The versus stage -1 is the
  // random choice and has a word instead of a number.
  const struct {
    int vsStage, freeStage;
    const char* stage;
    const char* free;
  } cases[] = {{-1, 0, "ＲＡＮＤＯＭ", "１"}, {4, 29, "５", "３０"}};
  for (const auto& c : cases) {
    Start(kBlock);
    gameSettings.block.vsStage = c.vsStage, gameSettings.block.freeStage = c.freeStage;
    Settle();
    EXPECT_EQ(Help(), "ゲームを開始します。");
    const std::vector<Text> texts = Draw();
    std::vector<std::string> rows;
    for (const Text& t : texts) rows.push_back(t.text);
    const auto after = [&](const char* label) {
      for (std::size_t i = 0; i + 1 < rows.size(); ++i)
        if (rows[i] == Unblanked(label)) return rows[i + 1];
      return std::string();
    };
    EXPECT_EQ(after("ＴＲＩＡＬ ＭＯＤＥ"), "－");
    EXPECT_EQ(after("ＦＲＥＥ ＭＯＤＥ"), c.free);
    EXPECT_EQ(after("ＳＴＡＧＥ"), c.stage);
    // The trial mode has no value and shows a dash. Counting them makes sure that no other row
    // fell back to one.
    int dashes = 0;
    for (const std::string& r : rows) dashes += r == "－";
    EXPECT_EQ(dashes, 1);
  }
}

// ---- Shooting and table tennis ----------------------------------------------------------------------

std::int32_t gDeleted = 0;
int CountDelete() { return ++gDeleted; }

TEST_F(setup, NetGamesMultiSlidesToTheHostOrClientPage) {
  const struct {
    const Game* game;
    // The two games differ in the page of the host or client choice and in the numbers of their
    // confirm and cursor cues, so these are columns of the table.
    int choicePage, confirm, cursorCue;
  } cases[] = {{&kShooting, 5, 12, 14}, {&kTablespin, 6, 9, 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.game->game->name);
    Start(*c.game);
    EXPECT_EQ(setupState.pageCursor[0], 0) << "the main page opens on シングル";
    Settle();
    EXPECT_EQ(NetHelp(), "シングルモードでゲームを開始します。");
    Tap(kCross);
    EXPECT_EQ(setupState.page, 0);
    EXPECT_TRUE(Cues().empty()) << "cross does nothing on the main page";
    Tap(kUp);
    EXPECT_EQ(NetHelp(), "タイトルへ戻ります。") << "up wraps to the last entry";
    EXPECT_EQ(Cues(), (std::vector<int>{c.cursorCue}));
    // From the last entry the first step wraps to the single mode and the second reaches the multi
    // mode.
    Taps({kDown, kDown});
    fwtest::sound.clear();
    EXPECT_EQ(NetHelp(), "マルチモードで選択します。");
    Frame(kCircle);
    EXPECT_EQ(Cues(), (std::vector<int>{c.confirm}));
    Settle();
    EXPECT_EQ(setupState.page, c.choicePage);
    // The lobby keeps its own copy of the page number, which has to agree with the setup page it
    // was opened from.
    EXPECT_EQ(netLobby.choicePage, c.choicePage);
    EXPECT_EQ(NetHelp(), "ホストが作ったルームに参加します。");
    Tap(kRight);
    EXPECT_EQ(netLobby.choiceCursor, 1);
    EXPECT_EQ(NetHelp(), "自分がホストになって、ルームを作ります。");
    Frame(kCross);
    Settle();
    EXPECT_EQ(setupState.page, 0) << "cross slides back to the main page";
  }
}

TEST_F(setup, NetGamesValuePagesStoreTheirSetting) {
  // Shooting's time limit slides back to the main page; table tennis's values return to the
  // settings menu at once.
  Start(kShooting);
  Settle();
  Taps({kDown, kDown});
  Frame(kCircle);  // 設定
  Settle();
  EXPECT_EQ(NetHelp(), "１プレイの制限時間を変更します。");
  Tap(kCircle);
  EXPECT_EQ(setupState.page, 2);
  Tap(kDown);
  EXPECT_EQ(NetHelp(), "３分間の得点を競います。");
  // Stores the value and starts the slide in the same frame. Settle then runs through the closing
  // and the opening, which ends on the main page.
  Frame(kCircle);
  EXPECT_EQ(gameSettings.shooting.timeLimit, 1);
  Settle();
  EXPECT_EQ(setupState.page, 0);

  Start(kTablespin);
  Settle();
  Taps({kDown, kDown, kCircle});
  Settle();
  const struct {
    int item, page;
    const char* help;
    const std::int32_t* value;
  } cases[] = {{0, 2, "３ゲームを先に取ったプレイヤーの勝ちです。", &gameSettings.tablespin.matchLength},
               {1, 3, "ゲームの難易度を難しくします。ボールのスピードが速くなります。", &gameSettings.tablespin.difficulty}};
  for (const auto& c : cases) {
    // Puts the cursor on the item directly instead of through keys, so each row starts from a
    // known item whatever the last one left.
    setupState.pageCursor[1] = c.item;
    Tap(kCircle);
    EXPECT_EQ(setupState.page, c.page);
    Tap(kDown);
    EXPECT_EQ(NetHelp(), c.help);
    Tap(kCircle);
    EXPECT_EQ(setupState.page, 1);
    EXPECT_EQ(*c.value, 1);
  }
  Tap(kCircle);  // ゲームマッチ again: its page opens on the stored value
  EXPECT_EQ(setupState.pageCursor[2], 1);
  Tap(kCross);
  EXPECT_EQ(setupState.page, 1);
}

TEST_F(setup, NetGamesInitialSettingsResetOrDelete) {
  const struct {
    const Game* game;
    int page;
  } cases[] = {{&kShooting, 3}, {&kTablespin, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.game->game->name);
    Start(*c.game);
    fwSetupLinks.deleteSaveData = CountDelete;
    gDeleted = 0;
    // Both games get settings other than the defaults, so the two entries can be told apart:
    // deleting the save data must keep these, and resetting must bring them to 0.
    gameSettings.shooting.timeLimit = 1;
    gameSettings.tablespin = {1, 1};
    Settle();
    Taps({kDown, kDown, kCircle});
    Settle();
    // The reset item is the last of the settings menu: the second item (1) for shooting, whose
    // page is 3, and the third (2) for table tennis, whose page is 4.
    setupState.pageCursor[1] = c.page - 2;  // 初期設定
    Tap(kCircle);
    ASSERT_EQ(setupState.page, c.page);
    Taps({kDown, kCircle});  // データ削除
    EXPECT_EQ(gDeleted, 1);
    EXPECT_EQ(setupState.page, 1);
    EXPECT_EQ(c.page == 3 ? gameSettings.shooting.timeLimit : gameSettings.tablespin.matchLength, 1)
        << "deleting the save data keeps the settings";
    setupState.pageCursor[1] = c.page - 2;
    Taps({kCircle, kCircle});  // 初期設定に戻す
    EXPECT_EQ(setupState.page, 1);
    if (c.page == 3) EXPECT_EQ(gameSettings.shooting.timeLimit, 0);
    else EXPECT_EQ(gameSettings.tablespin.matchLength + gameSettings.tablespin.difficulty, 0);
  }
}

TEST_F(setup, NetGamesSingleOpensTheStartConfirmation) {
  for (const Game* g : {&kShooting, &kTablespin}) {
    Start(*g);
    // A host role left over from a net game must be cleared when single play is chosen, otherwise
    // the link would still count as a host.
    mtpad.link.role = kRoleHost;
    Settle();
    Tap(kCircle);
    EXPECT_EQ(setupState.page, g->game->confirmPage);
    EXPECT_EQ(mtpad.link.role, 0);
    EXPECT_EQ(NetHelp(), "はいを選択するとゲームを開始します。");
  }
}

int gShootingRecords = 0;
// Answers 0 for no record and leaves the outputs untouched. The date is packed as year, month and
// day in the upper half and the two lower bytes, which the panel shows as 2026/12/07.
int ShootingRecord(int mode, std::int32_t* score, std::uint32_t* date) {
  if (mode != 1 || gShootingRecords == 0) return 0;
  *score = 12345;
  *date = 2026u << 16 | 12u << 8 | 7u;
  return 1;
}
// Gives no streak, a single win and a longer run for different modes, because the panel words them
// differently: "記録無し", "１勝" and "１２連勝".
int Streak(int mode) { return mode == 0 ? 0 : mode == 1 ? 1 : 12; }

TEST_F(setup, NetGamesRecordsPanel) {
  Start(kShooting);
  fwSetupLinks.shootingRecord = ShootingRecord;
  gShootingRecords = 1;
  Settle();
  std::vector<Text> texts = Draw();
  EXPECT_TRUE(Has(texts, "制限時間"));
  EXPECT_TRUE(Has(texts, "シングルモード記録"));
  EXPECT_TRUE(Has(texts, "記録無し")) << "the one-minute mode has no record";
  EXPECT_TRUE(Has(texts, "１２３４５２０２６／１２／０７"));

  Start(kTablespin);
  fwSetupLinks.tablespinStreak = Streak;
  gameSettings.tablespin = {1, 1};
  Settle();
  texts = Draw();
  EXPECT_TRUE(Has(texts, "難しい５ゲーム"));
  EXPECT_TRUE(Has(texts, "記録無し"));
  EXPECT_TRUE(Has(texts, "１勝"));
  EXPECT_TRUE(Has(texts, "１２連勝"));
}

// The sprites of cell `cell` that the last Draw queued, by colour's red (1.0 white, 0.7, 0.4).
std::vector<float> CellShades(int cell) {
  // The shades come back in drawing order, so a comparison checks how often the cell was drawn as
  // well as which of its sprites is lit.
  std::vector<float> out;
  for (const Sprite& s : gSprites)
    if (int(s.source[0]) == cell) out.push_back(s.colour[0]);
  return out;
}

TEST_F(setup, NetGamesChoicePageLightsTheCurrentButton) {
  Start(kShooting);
  Settle();
  // Sets the page and the lobby state directly, without keys or a connection, since the draw reads
  // nothing but the state.
  setupState.page = 5;
  netLobby.choiceCursor = 1;
  Draw();
  EXPECT_EQ(CellShades(kNetCellChoice), (std::vector<float>{0.7f}));
  EXPECT_EQ(CellShades(kNetCellChoice + 1), (std::vector<float>{1.0f}));
  EXPECT_TRUE(CellShades(kNetCellButtons).empty()) << "no host buttons on the choice page";
  // The host's room without a client: START and KICK dark, BREAK lit, one of two players.
  setupState.page = 6;
  netLobby.hostState = 3;
  netLobby.hostCursor = 2;
  // No second player is present, so the host can neither start nor remove anyone. The two buttons
  // go dark at 0.4 while the one under the cursor is white.
  mtpad.present[1] = 0;
  Draw();
  EXPECT_EQ(CellShades(kNetCellChoice + 1), (std::vector<float>{1.0f}));
  EXPECT_EQ(CellShades(kNetCellButtons), (std::vector<float>{0.4f}));
  EXPECT_EQ(CellShades(kNetCellButtons + 1), (std::vector<float>{0.4f}));
  EXPECT_EQ(CellShades(kNetCellButtons + 2), (std::vector<float>{1.0f}));
  EXPECT_EQ(CellShades(kNetCellDigits + 1).size(), 1u);
  EXPECT_EQ(CellShades(kNetCellSlash).size(), 1u);
  EXPECT_TRUE(CellShades(kNetCellDigits).empty()) << "three host buttons, no row number";
  // The client's list: the selected row white, the other dark; the marker's frame from listFrames.
  setupState.page = 7;
  netLobby.clientState = 2;
  netLobby.roomCount = 2;
  netLobby.roomCursor = 1;
  netLobby.rooms[0].room = {"A", 0, 1, 2};
  netLobby.rooms[1].room = {"B", 1, 1, 2};
  netLobby.listFrames = 16;
  const std::vector<Text> texts = Draw();
  EXPECT_EQ(CellShades(kNetCellDigits + 2), (std::vector<float>{0.4f, 1.0f, 1.0f}))
      << "row 1's maximum, then row 2's number and maximum";
  EXPECT_EQ(CellShades(kNetCellMarker + 2).size(), 1u);
  EXPECT_TRUE(Has(texts, "１分"));
  EXPECT_TRUE(Has(texts, "３分"));
  // Waiting in the joined room (the second, full): its line alone, numbered "02", "2" / "2".
  netLobby.clientState = 3;
  // Makes the joined room full, so its line shows the digit 2 three times: in its number, its
  // players and its maximum. The missing digit 1 shows that the other room is not drawn.
  netLobby.rooms[1].room.players = 2;
  Draw();
  EXPECT_EQ(CellShades(kNetCellDigits + 2), (std::vector<float>{1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(CellShades(kNetCellDigits).size(), 1u);
  EXPECT_TRUE(CellShades(kNetCellDigits + 1).empty()) << "the first room is not listed";
  EXPECT_TRUE(CellShades(kNetCellMarker + 2).empty()) << "no search marker while waiting";
  // The lobby is global, so it is emptied for the tests that follow.
  netLobby = {};
  mtpad.present[1] = 0;
}

int gSaves = 0;
int Changed() { return 1; }
void Save() { ++gSaves; }

// Leaving the setup screen: table tennis saves changed records only towards the title; shooting
// unloads its menu BGM only towards play.
TEST_F(setup, NetGamesLeaveSavesOrUnloadsByTheNextScene) {
  // The leave function sits in a different slot for each form. Changed always reports new records,
  // so the number of saves depends on the game and the next scene alone.
  const struct {
    const Game* game;
    int leaveSlot, nextScene, saves;
    bool bgmKept;
  } cases[] = {{&kTablespin, kSlotLeave12, kSceneTitle, 1, true},
               {&kTablespin, kSlotLeave12, kScenePlay, 0, true},
               {&kShooting, kSlotLeave6, kScenePlay, 0, false},
               {&kShooting, kSlotLeave6, kSceneTitle, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.game->game->name);
    Start(*c.game);
    fwSetupLinks.recordsChanged = Changed;
    fwSetupLinks.saveRecords = Save;
    gSaves = 0;
    // Any non-zero handle stands for a loaded bank. If it is still 7 after the leave, the BGM was
    // not unloaded; it is set to 0 at the end so that no later test finds a bank.
    bgmBankHandle = 7;
    gameLoop.nextScene = c.nextScene;
    sceneTable[kSceneSetup].slot[c.leaveSlot]();
    EXPECT_EQ(gSaves, c.saves) << "next scene " << c.nextScene;
    EXPECT_EQ(bgmBankHandle == 7, c.bgmKept) << "next scene " << c.nextScene;
    bgmBankHandle = 0;
  }
}

// Each settings page shows its lists; the start confirmation its question over the records panel.
TEST_F(setup, NetGamesDrawTheListsOfEachPage) {
  const struct {
    const Game* game;
    int page;
    std::vector<const char*> shown;
  } cases[] = {
      {&kShooting, 1, {"制限時間", "初期設定"}},
      {&kShooting, 2, {"制限時間", "１分", "３分"}},
      {&kShooting, 3, {"初期設定に戻す", "データ削除"}},
      {&kShooting, 4, {"この設定で開始しますか？", "シングルモード記録"}},
      {&kTablespin, 1, {"ゲームマッチ", "難易度", "初期設定"}},
      {&kTablespin, 2, {"３ゲーム", "５ゲーム"}},
      {&kTablespin, 3, {"易しい", "難しい"}},
      {&kTablespin, 4, {"初期設定に戻す", "データ削除"}},
      {&kTablespin, 5, {"この設定で開始しますか？", "易しい３ゲームモード"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.game->game->name) + " page " + std::to_string(c.page));
    Start(*c.game);
    // The page is set without sliding, and its texts are written all the same. The question must
    // appear on the confirmation page, 4 or 5 by game, and on none of the others.
    setupState.page = c.page;
    const std::vector<Text> texts = Draw();
    for (const char* text : c.shown) EXPECT_TRUE(Has(texts, text)) << text;
    EXPECT_EQ(Has(texts, "この設定で開始しますか？"), c.page == c.game->game->confirmPage);
  }
}

}  // namespace
