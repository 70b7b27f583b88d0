// TRIAL's character panels and two-player result boxes over the recording layer: the slide state
// the menu steps, which panels the menu draws on one console and on two, where the slides put
// them, and the result screen's box for each player of a two-player round.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "games/dicer/app/game.h"
#include "games/dicer/field/field.h"
#include "games/dicer/modes/trial_mode.h"
#include "games/dicer/net/mtpad.h"
#include "games/dicer/net/trial_link.h"
#include "games/dicer/screens/hud.h"
#include "games/dicer/screens/lines.h"
#include "games/dicer/screens/sheet_tables.h"
#include "games/dicer/tests/recorder.h"

namespace {

using face_test::R;
using face_test::Sprite;

constexpr int kPortraitKind = 3, kResultKind = 4;  // TRIAL's first and second sheets

class TrialPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    face_test::Reset();
    hudMode = HudModeState{};
    trialFlow = TrialFlow{};
    dicerNet.partnerConfirmed = 0;
    netRole = kNetAlone;
    gameState = kStateSubMenu;
    face_test::UseRecord(record_, kModeTrial, 2, 52, &result_.sheet);
    record_.sheetA = &portraits_.sheet;
  }
  void TearDown() override {
    modeRecord = nullptr;
    netRole = kNetAlone;
    dicerNet.partnerConfirmed = 0;
  }
  // The portraits the menu draws, as (cell, x).
  static std::vector<std::pair<int, float>> Portraits() {
    trialFlow.subScreen = kTrialHome;
    trialFlow.subScreenFrames = 40;
    R().sprites.clear();
    TRaddPrintMenu(nullptr);
    std::vector<std::pair<int, float>> out;
    for (const Sprite& s : face_test::OfKind(kPortraitKind)) out.emplace_back(face_test::CellOf(s, kPortraitKind), s.x);
    return out;
  }
  static void StepOne(int frames) {
    for (int i = 0; i < frames; ++i) PanelsSlideStepOne();
  }
  ModeRecord record_{};
  face_test::KindSheet portraits_{kPortraitKind, 300};
  face_test::KindSheet result_{kResultKind, 400};
};

// Which panels start, and which way, on one console (by player count) and on two (by role).
TEST_F(TrialPanels, SlideStartsAndSlidesAllSetTheDirectionsOfEachPanel) {
  struct Case {
    const char* name;
    void (*start)();
    int direction[kTrialPanels];
  } const cases[] = {
      {"one console, one player", [] { PanelsSlideStartOne(1); }, {1, -1, 1}},
      {"one console, two players", [] { PanelsSlideStartOne(2); }, {1, 1, 1}},
      {"host", [] { PanelsSlideStartTwo(true); }, {1, 0, 0}},
      {"client", [] { PanelsSlideStartTwo(false); }, {1, 1, 0}},
      {"all in, one player", [] { PanelsSlideAll(true, 1); }, {1, -1, 1}},
      {"all in, two players", [] { PanelsSlideAll(true, 2); }, {1, 1, -1}},
      {"all out", [] { PanelsSlideAll(false, 1); }, {-1, -1, -1}},
  };
  for (const Case& c : cases) {
    PanelSlidesClear();
    c.start();
    for (int i = 0; i < kTrialPanels; ++i) EXPECT_EQ(trialFlow.panelDirection[i], c.direction[i]) << c.name << ", panel " << i;
  }
  trialFlow.panelSlide[0] = -1, trialFlow.panelSlide[1] = 12, trialFlow.panelSlide[2] = 5;
  PanelsSlideAll(true, 1);
  EXPECT_EQ(trialFlow.panelSlide[0], 0) << "a panel out starts in from 0";
  EXPECT_EQ(trialFlow.panelSlide[1], 12);
  PanelsSlideAll(false, 1);
  EXPECT_EQ(trialFlow.panelSlide[1], 11) << "a panel past in starts out from 11";
  EXPECT_EQ(trialFlow.panelSlide[2], 5) << "a panel on its way turns where it is";
}

// Two consoles stop every panel at 0 or 11, the only positions their seven-bit word needs.
TEST_F(TrialPanels, TwoConsolesStopAPanelAtEitherEnd) {
  PanelSlidesClear();
  PanelSlideOne(0, true);
  PanelSlideOne(1, true);
  for (int i = 0; i < 10; ++i) PanelsSlideStepTwo();
  EXPECT_EQ(trialFlow.panelSlide[0], 10);
  EXPECT_EQ(trialFlow.panelDirection[0], 1);
  PanelsSlideStepTwo();
  EXPECT_EQ(trialFlow.panelSlide[0], kTrialPanelIn);
  EXPECT_EQ(trialFlow.panelDirection[0], 0) << "in: it stops";
  PanelsSlideStepTwo();
  EXPECT_EQ(trialFlow.panelSlide[1], kTrialPanelIn);
  PanelSlideOne(1, false);
  for (int i = 0; i < 20; ++i) PanelsSlideStepTwo();
  EXPECT_EQ(trialFlow.panelSlide[1], 0);
  EXPECT_EQ(trialFlow.panelDirection[1], 0) << "out: it stops";
  EXPECT_EQ(trialFlow.panelSlide[2], 0) << "the stand-in never moves on two consoles";
  PanelSlideOne(7, true);  // a panel the menu does not have changes nothing
  EXPECT_EQ(trialFlow.panelSlide[2], 0);
}

// One console: player 1's panel on the left, the stand-in on the right; player 2's never shows.
TEST_F(TrialPanels, OneConsoleDrawsPlayer1AndTheStandIn) {
  trialFlow.colour[0] = 2, trialFlow.colour[1] = 3;
  PanelSlidesClear();
  PanelsSlideStartOne(TrialPlayers());
  StepOne(20);
  const auto drawn = Portraits();
  const std::vector<std::pair<int, float>> want = {{2, 8.0f}, {10, 344.0f}};
  for (const auto& w : want)
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), w), drawn.end()) << "cell " << w.first << " at " << w.second;
  for (const auto& d : drawn) EXPECT_TRUE(d.first == 2 || d.first == 10 || d.second >= 480.0f) << "cell " << d.first;
}

// Two consoles: player 2's panel is on the right in player 2's colour, off its place by its slide;
// the stand-in is not drawn.
TEST_F(TrialPanels, TwoConsolesDrawPlayer2sPanelOnTheRightAtItsSlide) {
  netRole = kNetClient;
  trialFlow.colour[0] = 0, trialFlow.colour[1] = 4;
  trialFlow.panelSlide[0] = kTrialPanelIn;
  trialFlow.panelSlide[1] = 9;
  trialFlow.panelSlide[2] = kTrialPanelIn;  // where it would show, were it drawn
  const auto drawn = Portraits();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0], std::make_pair(0, 8.0f));
  EXPECT_EQ(drawn[1].first, 9) << "player 2's picture: its colour + 5";
  EXPECT_FLOAT_EQ(drawn[1].second, 344.0f + PanelSlideOffset(9));
  EXPECT_GT(PanelSlideOffset(9), 0.0f);
  EXPECT_LT(PanelSlideOffset(9), 256.0f);
  EXPECT_FLOAT_EQ(PanelSlideOffset(0), 256.0f);
  EXPECT_FLOAT_EQ(PanelSlideOffset(kTrialPanelIn), 0.0f);
}

// The current rule's label pulses on one console; between consoles it stays steady until the
// partner is confirmed.
TEST_F(TrialPanels, TheCurrentRuleIsSteadyBetweenConsolesUntilThePartnerIsConfirmed) {
  trialFlow.homeCursor = kTrialCursorLimited;
  const ColorF steady = PresetColour(0, false);
  const auto labelSteady = [&] {
    Portraits();
    int glyphs = 0, steadyGlyphs = 0;
    for (const Sprite& s : R().sprites) {
      const int cell = face_test::CellOf(s, 0);
      if (cell < 38 || cell > 98 || s.y < 100 || s.y > 130) continue;  // the LIMITED row's glyphs
      ++glyphs;
      if (s.colour[0] == steady.r && s.colour[1] == steady.g && s.colour[2] == steady.b) ++steadyGlyphs;
    }
    EXPECT_GT(glyphs, 0);
    return steadyGlyphs > 0;
  };
  EXPECT_FALSE(labelSteady()) << "one console: pulsing";
  netRole = kNetHost;
  EXPECT_TRUE(labelSteady()) << "linked, nobody confirmed yet";
}

// The result menu on one console dims the screen and offers its items; between consoles it has
// neither: its message line, drawn from the step's first frame, says what circle does.
TEST_F(TrialPanels, TheLinkedResultMenuHasNoPanelNorDimming) {
  gameState = kStatePlay;
  trialFlow.resultStep = kResultMenu;
  const auto draw = [](int frame) {
    trialFlow.resultFrames = frame;
    R().sprites.clear();
    R().rects.clear();
    R().areas.clear();
    TRaddPrintGame(nullptr);
  };
  MessageInit("", "\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x81\x42");  // 終了します。
  messageLower.x0 = 50.0f;  // on screen
  draw(5);
  EXPECT_TRUE(R().areas.empty()) << "one console: no message before frame 61";
  netRole = kNetHost;
  messageLower.x0 = 50.0f;
  draw(5);
  EXPECT_FALSE(R().areas.empty()) << "between consoles: the message from the first frame";
  netRole = kNetAlone;
  draw(70);
  EXPECT_NE(face_test::Spelled(R().sprites).find("RESTART"), std::string::npos);
  EXPECT_FALSE(R().rects.empty()) << "one console: dimmed";
  netRole = kNetHost;
  draw(70);
  EXPECT_EQ(face_test::Spelled(R().sprites).find("RESTART"), std::string::npos);
  EXPECT_TRUE(R().rects.empty()) << "between consoles: not dimmed";
  EXPECT_NE(face_test::Spelled(R().sprites).find("GAME"), std::string::npos) << "the GAME OVER caption stays";
}

// The result frame's first white piece (cell 10) marks each player box.
std::vector<float> BoxFrames() {
  std::vector<float> xs;
  for (const Sprite& s : face_test::OfKind(kResultKind))
    if (face_test::CellOf(s, kResultKind) == 10) xs.push_back(s.x);
  std::sort(xs.begin(), xs.end());
  return xs;
}

// A two-player round shows player 1's box from frame 35 and player 2's from frame 40, side by
// side, each graded on its own player's play.
TEST_F(TrialPanels, TwoPlayerResultShowsBothBoxesEachWithItsOwnGrades) {
  netRole = kNetHost;
  gameState = kStatePlay;
  hudMode.playerColour[0] = 0, hudMode.playerColour[1] = 1;
  trialFlow.colour[0] = 0, trialFlow.colour[1] = 1;
  trialFlow.rule = kRuleStandard;
  walkers[0].score = 150000, walkers[0].bestChain = 60, trialFlow.bestLink[0] = 4000;
  walkers[1].score = 50, walkers[1].bestChain = 2, trialFlow.bestLink[1] = 20;
  ASSERT_EQ(TrialRoundPlayers(), 2);
  TRresultDraw(38);
  EXPECT_EQ(BoxFrames().size(), 1u) << "player 2's box comes 5 frames later";
  R().sprites.clear();
  TRresultDraw(40);
  const std::vector<float> xs = BoxFrames();
  ASSERT_EQ(xs.size(), 2u);
  EXPECT_LT(xs[0] + 104.0f, xs[1] + 1.0f) << "the boxes stand side by side";
  const std::string text = face_test::Spelled(R().sprites);
  EXPECT_NE(text.find("1P"), std::string::npos);
  EXPECT_NE(text.find("2P"), std::string::npos);
  char one[4], two[4];
  ValueText(150000, 60, 4000, one);
  ValueText(50, 2, 20, two);
  ASSERT_STRNE(one, two);
  EXPECT_NE(text.find(one), std::string::npos) << "player 1's own grades";
  EXPECT_NE(text.find(two), std::string::npos) << "player 2's own grades";
  const TrialBoxValues b = TrialBoxOf(1);
  EXPECT_EQ(b.score, 50);
  EXPECT_EQ(b.bestChain, 2);
  EXPECT_EQ(b.bestLink, 20);

  walkers[0].vanished = 12;
  const RankingEntry e = TrialResultEntry();
  EXPECT_EQ(e.score, 150050) << "the pair's score";
  EXPECT_EQ(e.bestChain, 60);
  trialFlow.bestLink[1] = 5000;
  EXPECT_EQ(TrialResultEntry().bestLink, 5000) << "the better best link of both";
  EXPECT_EQ(e.mark, 2) << "marked new for two players";
  EXPECT_EQ(e.diceTotal, 12);

  // Each player's grades open that player's own speeds: the client's own cap is player 2's.
  trialFlow.speedCap[0] = trialFlow.speedCap[1] = 3;
  walkers[1].score = 60000, walkers[1].bestChain = 35, trialFlow.bestLink[1] = 600;  // all A
  TrialSpeedUnlock();
  EXPECT_EQ(trialFlow.speedCap[0], 0) << "all X opens level 5";
  EXPECT_EQ(trialFlow.speedCap[1], 1) << "all A opens level 4";

  netRole = kNetAlone;
  EXPECT_EQ(TrialResultEntry().mark, 1);
  EXPECT_EQ(TrialResultEntry().bestLink, 4000);
  R().sprites.clear();
  TRresultDraw(40);
  EXPECT_EQ(BoxFrames().size(), 1u) << "one console: player 1's box only";
  EXPECT_EQ(TrialBoxOf(0).score, 150000);
}

// The one-player box also counts player 1's vanished dice by face, two columns of three with the
// face's picture, and under a separator line their TOTAL, each clamped to four digits. Two
// players' boxes have no counts.
TEST_F(TrialPanels, OnePlayerResultCountsTheVanishedDiceByFace) {
  trialFlow.rule = kRuleStandard;
  const int counts[6] = {3, 0, 12, 7, 10000, 45};
  for (int f = 0; f < 6; ++f) walkers[0].vanishedFace[f] = counts[f], walkers[1].vanishedFace[f] = 555;
  walkers[0].vanished = 12345, walkers[1].vanished = 2;
  ASSERT_EQ(TrialRoundPlayers(), 1);
  TRresultDraw(34);
  EXPECT_EQ(face_test::Spelled(R().sprites).find("TOTAL"), std::string::npos) << "not before the player box";
  R().sprites.clear(), R().rects.clear();
  TRresultDraw(300);
  std::vector<Sprite> faces, area;
  for (const Sprite& s : R().sprites) {
    const int cell = face_test::CellOf(s, 0);
    if (s.texture / 100 == 0 && cell >= 28 && cell <= 33) faces.push_back(s);
    else if (s.x < 300 && s.y >= 170) area.push_back(s);
  }
  ASSERT_EQ(faces.size(), 6u);
  for (int f = 0; f < 6; ++f) {
    EXPECT_EQ(face_test::CellOf(faces[f], 0), 28 + f) << "face " << f + 1;
    EXPECT_EQ(faces[f].x, faces[f / 3 * 3].x) << "a column of three";
    if (f % 3 > 0) {
      EXPECT_GT(faces[f].y, faces[f - 1].y);
    }
  }
  EXPECT_GT(faces[3].x, faces[0].x + 40.0f) << "the second column beside the first";
  EXPECT_EQ(face_test::Spelled(area), "000300000012000799990045TOTAL9999");
  const auto line = std::find_if(R().rects.begin(), R().rects.end(), [&](const face_test::Rect& r) {
    return r.w > 8 * r.h && r.y > faces[2].y + faces[2].h - 1 && r.x <= faces[0].x && r.x + r.w >= faces[3].x + 40;
  });
  EXPECT_NE(line, R().rects.end()) << "a separator line under both columns";

  netRole = kNetHost;
  gameState = kStatePlay;
  ASSERT_EQ(TrialRoundPlayers(), 2);
  R().sprites.clear();
  TRresultDraw(300);
  for (const Sprite& s : face_test::OfKind(0)) EXPECT_FALSE(face_test::CellOf(s, 0) >= 28 && face_test::CellOf(s, 0) <= 33);
  EXPECT_EQ(face_test::Spelled(R().sprites).find("TOTAL"), std::string::npos);
}

// The hints of common sheet 1 the menu draws, in order.
std::vector<int> Hints() {
  std::vector<int> out;
  for (const Sprite& s : face_test::OfKind(1)) {
    const int cell = face_test::CellOf(s, 1);
    if (dicer_sheets::HintWord(cell) != nullptr) out.push_back(cell);
  }
  return out;
}

// While the start is confirmed the panel being set up shows its hints in its player's colour:
// player 1's plate, colour and speed hints, player 2's the next ones; then the colour switch's
// and the SPEED line's. Between consoles only the own panel once the partner is confirmed.
TEST_F(TrialPanels, TheActivePanelShowsItsHintsInItsPlayersColour) {
  trialFlow.colour[0] = 2, trialFlow.colour[1] = 3;
  trialFlow.panelSlide[0] = trialFlow.panelSlide[1] = kTrialPanelIn;
  Portraits();
  EXPECT_TRUE(Hints().empty()) << "no hints before the start is confirmed";
  trialFlow.startConfirm = true;
  Portraits();
  EXPECT_EQ(Hints(), (std::vector<int>{0, 4, 14, 30, 32})) << "one console: player 1's";

  netRole = kNetClient;
  Portraits();
  EXPECT_TRUE(Hints().empty()) << "not before the partner is confirmed";
  dicerNet.partnerConfirmed = 1;
  Portraits();
  EXPECT_EQ(Hints(), (std::vector<int>{1, 10, 20, 30, 32})) << "the client's own panel: player 2's";
  for (const Sprite& s : face_test::OfKind(1))
    if (dicer_sheets::HintWord(face_test::CellOf(s, 1)) != nullptr) {
      EXPECT_GE(s.x, 344.0f) << "on the right-hand panel";
    }
}

// The hints are cells of their own: none of them is a cell another screen draws from common
// sheet 1 (the mark discs, the icons, the search's arrow).
TEST(HintCells, TakeNoCellOtherScreensDraw) {
  for (int cell : {41, 42, 43, 44, 46, 47}) EXPECT_EQ(dicer_sheets::HintWord(cell), nullptr) << "cell " << cell;
  for (int cell : {0, 1, 2, 6, 7, 11, 12, 16, 17, 21, 30, 31, 32, 33})
    EXPECT_NE(dicer_sheets::HintWord(cell), nullptr) << "cell " << cell;
  EXPECT_LT(33, dicer_sheets::kKindTable[1].cellCount);
}

}  // namespace
