// The koi-koi scenes over the module's own package: the game's flow against the computer (the
// deal's timing and sounds, the slap and the flights, the hand-three notice, taking back a card
// whose month lies twice on the field, a yaku made with the last card) and the configuration's
// pages (the quick game's options, the rules page's coupled rows, the auto-repeat).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/io/tests/fixture.h"
#include "platform/kernel/input_script.h"
#include "platform/kernel/scheduler.h"
#include "table/engine/app/koikoi_app.h"
#include "table/engine/tests/held_pad.h"
#include "table/koikoi/front/koikoi_config.h"
#include "table/koikoi/game/koikoi_game.h"

extern "C" const unsigned char kKoikoiPackage[];
extern "C" const unsigned int kKoikoiPackage_size;

namespace {

using platform::kernel::runConsole;
namespace in = platform::input;

std::vector<int> gSounds;
KoikoiConfig* gConfig = nullptr;

}  // namespace

extern "C" int __wrap__ZN3App6PlaySeEi(App*, int request) {
  gSounds.push_back(request);
  return 1;
}

namespace {

const KoikoiScenes kScenes = {
    kKoikoiPackage,
    kKoikoiPackage + kKoikoiPackage_size,
    [](App* app, int mode) -> TableScene* { return gConfig = new KoikoiConfig(app, mode); },
    [](App* app) -> TableScene* { return new SingleGame(app); },
    nullptr,
};

class KoikoiScene : public iotest::DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    gSounds.clear();
    held_pad::Hold(0);
  }
};

// ---- The game --------------------------------------------------------------------------------

// The game over an application with the given options, driven pass by pass as its frame does.
struct Game {
  explicit Game(App& app) : app(app) {}
  App& app;
  std::unique_ptr<SingleGame> game;

  void Start(const RuleOptions& options) {
    options.Store(app);
    game = std::make_unique<SingleGame>(&app);
    game->Load();
  }
  // One frame's passes with `buttons` held: until a pass leaves the flow state as it was.
  void Frame(uint32_t buttons = 0) {
    held_pad::Hold(buttons);
    int before;
    do {
      before = game->FlowState();
      game->HandleInput();
    } while (game->FlowState() != before);
  }
  void Press(uint32_t button) {
    Frame(button);
    Frame(0);
  }
  // A whole frame of the scene (its step machine and drawing), as the application runs it.
  void SceneFrame(uint32_t buttons) {
    held_pad::Hold(buttons);
    app.BeginFrame(true);
    game->Update();
    app.EndFrame();
  }
  void ScenePress(uint32_t button) {
    SceneFrame(button);
    SceneFrame(0);
  }
  // Frames until the flow reaches `state` (a press of circle every other frame when asked).
  bool RunTo(int state, bool pressing = true, int frames = 20000) {
    for (int f = 0; f < frames && game->FlowState() != state; ++f) Frame(pressing && f % 2 == 0 ? in::kCircle : 0);
    return game->FlowState() == state;
  }
  // Frames until it is the human's turn to play a card.
  bool RunToHumanTurn() {
    for (int f = 0; f < 20000; ++f) {
      if (game->FlowState() == SingleGame::kTurn && game->current == game->HumanSeat()) {
        Frame(0);  // released, so the next circle is a press
        return true;
      }
      Frame(f % 2 == 0 && game->FlowState() != SingleGame::kTurn ? in::kCircle : 0);
    }
    return false;
  }
  // Lays out the table: the hands (seat of the human first) and the field from card numbers, the
  // rest in the deck (its top the last of `deckTop`).
  void Arrange(const std::vector<int>& human, const std::vector<int>& computer, const std::vector<int>& fieldCards,
               const std::vector<int>& deckTop) {
    SingleGame& g = *game;
    std::vector<bool> used(kCardCount);
    auto take = [&](const std::vector<int>& numbers) {
      FudaList list;
      for (int n : numbers) {
        list.push_back(g.all[n]);
        used[n] = true;
      }
      return list;
    };
    g.hands[g.HumanSeat()] = take(human);
    g.hands[1 - g.HumanSeat()] = take(computer);
    for (TFuda* c : g.hands[g.HumanSeat()]) c->SetFaceDown(false);
    g.field.Deal(take(fieldCards));
    FudaList top = take(deckTop);
    g.deck.clear();
    for (TFuda* c : g.all)
      if (!used[c->card]) g.deck.push_back(c);
    g.deck.insert(g.deck.end(), top.begin(), top.end());
    Deck::LayOut(g.deck);
    // The human was pointed at the hand when the turn began: only the count of choices changes.
    g.Human().SetTurn(TPlayerBase::kPlayCard, static_cast<int>(human.size()), 0);
  }
};

RuleOptions Options(int sameMonthThree = 0) {
  RuleOptions options;
  options.sameMonthThree = sameMonthThree;
  options.playerChara = 0;
  options.enemyChara = 2;
  return options;
}

void WithApp(const std::function<void(App&)>& body) {
  runConsole([&] {
    App app(kScenes);
    app.Init();
    body(app);
    app.Term();
    return 0;
  });
}

// The opening fade runs its whole length before the music starts and the pad is read: CIRCLE
// held through it moves nothing.
TEST_F(KoikoiScene, TheOpeningFadeRunsItsLengthBeforeMusicAndInput) {
  WithApp([](App& app) {
    Game g(app);
    g.Start(Options());
    SoundPlayer* music = app.GetSoundManager() ? app.GetSoundManager()->GetPlayer(0) : nullptr;
    const int handle = music ? music->GetHandle() : -1;
    const int state = g.game->FlowState();
    int frames = 0;
    while (g.game->Step() != 2 && frames < 200) {
      g.SceneFrame(frames % 2 ? in::kCircle : 0);
      ++frames;
      if (g.game->Step() == 2) break;
      EXPECT_EQ(g.game->FlowState(), state) << "frame " << frames;
      if (music) EXPECT_EQ(music->GetHandle(), handle) << "frame " << frames;
    }
    EXPECT_EQ(frames, SingleGame::kFadeFrames + 1);
    if (music) EXPECT_NE(music->GetHandle(), handle) << "the music starts as the fade ends";
    g.SceneFrame(0);
    g.SceneFrame(in::kCircle);
    EXPECT_NE(g.game->FlowState(), state) << "then the game runs";
  });
}

TEST_F(KoikoiScene, DealTakes181CallsWithATickEvery12) {
  WithApp([](App& app) {
    Game g(app);
    g.Start(Options());
    // Pass by pass through the dealer draw, circle on every other pass, up to the deal.
    for (int pass = 0; pass < 2000 && g.game->FlowState() != SingleGame::kDeal; ++pass) {
      held_pad::Hold(pass % 2 ? in::kCircle : 0);
      g.game->HandleInput();
    }
    ASSERT_EQ(g.game->FlowState(), SingleGame::kDeal);
    gSounds.clear();
    g.game->HandleInput();
    ASSERT_EQ(g.game->FlowState(), SingleGame::kDealShow);
    EXPECT_TRUE(gSounds.empty());  // the deal and its redeals are silent
    int calls = 0;
    std::vector<int> tickCalls;
    while (g.game->FlowState() == SingleGame::kDealShow) {
      const size_t before = gSounds.size();
      g.game->Flow();
      ++calls;
      if (gSounds.size() > before && gSounds.back() == SingleGame::kSeDeal) tickCalls.push_back(calls);
      ASSERT_LE(calls, 500);
    }
    EXPECT_EQ(calls, 181);
    const std::vector<int> expected = {1, 13, 25, 37, 49, 61, 73, 85, 97, 109, 151};
    EXPECT_EQ(tickCalls, expected);
    EXPECT_EQ(g.game->ShownCards(), SingleGame::kHandCards);
    EXPECT_EQ(g.game->FlowState(), SingleGame::kTurn);  // no hand-three rule
  });
}

// The dealer draw: 121 frames of introduction, the pick, 61 frames, 121 to 241 of the computer's
// pick (its highlight never on the player's card), 61 and 121 of result; then the deal.
TEST_F(KoikoiScene, DealerDrawTimesAndTheComputersHighlight) {
  WithApp([](App& app) {
    Game g(app);
    g.Start(Options());
    g.Frame(0);
    ASSERT_EQ(g.game->FlowState(), SingleGame::kDealerDraw);
    const SelectParentDialog& draw = *g.game->DealerDraw();
    std::vector<std::pair<int, int>> spans;  // state, frames
    auto count = [&](uint32_t buttons) {
      const int state = draw.State();
      int frames = 0;
      while (g.game->FlowState() == SingleGame::kDealerDraw && draw.State() == state && frames < 1000) {
        g.Frame(buttons);
        ++frames;
        // The game frees the dialog on the frame its draw ends.
        if (g.game->FlowState() == SingleGame::kDealerDraw && draw.State() == 4) {
          EXPECT_NE(draw.EnemyPick(), draw.Cursor());
        }
      }
      spans.push_back({state, frames});
    };
    count(0);  // the first frame ran above
    g.Frame(0);
    g.Press(in::kRight);
    EXPECT_EQ(draw.Cursor(), 2);
    g.Frame(in::kCircle);
    for (int i = 0; i < 4; ++i) count(0);
    ASSERT_EQ(spans.size(), 5u);
    EXPECT_EQ(spans[0], std::make_pair(1, 120));
    EXPECT_EQ(spans[1], std::make_pair(3, 61));
    EXPECT_EQ(spans[2].first, 4);
    EXPECT_GE(spans[2].second, 121);
    EXPECT_LE(spans[2].second, 241);
    EXPECT_EQ(spans[3], std::make_pair(5, 61));
    EXPECT_EQ(spans[4], std::make_pair(6, 121));
    EXPECT_EQ(g.game->FlowState(), SingleGame::kDealShow);
  });
}

TEST(KoikoiDealerDraw, PickFramesStayIn120To240) {
  struct Case {
    int64_t random;
    int frames;
  } const cases[] = {{0, 120}, {0x7FFFFFFF, 240}, {0x40000000, 180}, {0x7FFFFFFE, 239}};
  for (const Case& c : cases) EXPECT_EQ(SelectParentDialog::PickFrames(c.random), c.frames) << c.random;
}

TEST(KoikoiFlight, PositionTruncatesTowardZero) {
  struct Case {
    int start, end, left, expected;
  } const cases[] = {{100, 90, 14, 100}, {100, 90, 13, 99}, {0, 7, 14, 0}, {0, 7, 0, 7}, {-5, -20, 8, -12}};
  for (const Case& c : cases) {
    CardFlight f;
    f.startX = f.startY = c.start;
    f.endX = f.endY = c.end;
    f.Position(c.left, SingleGame::kFlightFrames);
    EXPECT_EQ(f.x, c.expected) << c.start << " " << c.end << " " << c.left;
    EXPECT_EQ(f.y, c.expected);
  }
}

// A hand card of a month that lies once on the field slaps onto it: 16 calls from 64 x 96 at
// alpha 0 to 32 x 48 at alpha 255, ending on the match plus (2, 2).
TEST_F(KoikoiScene, SlapShrinksAndFadesIn) {
  WithApp([](App& app) {
    Game g(app);
    g.Start(Options());
    ASSERT_TRUE(g.RunToHumanTurn());
    g.Arrange({4, 44, 45, 46, 47, 36, 37, 38, 39, 35}, {8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
              {5, 20, 24, 28, 32, 40, 41, 18}, {});
    TFuda* match = g.game->all[5];
    const int matchX = match->x, matchY = match->y;
    g.Frame(in::kCircle);
    ASSERT_EQ(g.game->FlowState(), SingleGame::kPlayedSlap);
    // The frame's passes ran the slap's first call.
    std::vector<std::pair<int, int>> sizes;
    std::vector<int> alphas;
    sizes.push_back({g.game->SlapRect().Width(), g.game->SlapRect().Height()});
    alphas.push_back(g.game->SlapAlpha());
    EXPECT_EQ(g.game->SlapRect().left, matchX - 14);
    EXPECT_EQ(g.game->SlapRect().top, matchY - 22);
    int calls = 1;
    while (g.game->FlowState() == SingleGame::kPlayedSlap) {
      g.game->Flow();
      ++calls;
      if (g.game->FlowState() != SingleGame::kPlayedSlap) break;
      sizes.push_back({g.game->SlapRect().Width(), g.game->SlapRect().Height()});
      alphas.push_back(g.game->SlapAlpha());
    }
    EXPECT_EQ(calls, 16);
    EXPECT_EQ(sizes.front(), std::make_pair(64, 96));
    EXPECT_EQ(alphas.front(), 0);
    EXPECT_EQ(alphas[7], 255 * 7 / 15);
    EXPECT_EQ(sizes[7], std::make_pair(2 * (32 - 16 * 7 / 15), 2 * (48 - 24 * 7 / 15)));
    EXPECT_EQ(g.game->SlapRect().Width(), 32);
    EXPECT_EQ(g.game->SlapAlpha(), 255);
    EXPECT_EQ(gSounds.back(), SingleGame::kSeSlap);
    EXPECT_EQ(g.game->Played()->x, matchX + 2);
    EXPECT_EQ(g.game->Played()->y, matchY + 2);
  });
}

// Two field cards of the played card's month, not both chaff: the human chooses; CROSS takes the
// card back into the hand with the same card selected.
TEST_F(KoikoiScene, CrossInTheFieldChoiceReturnsToTheHand) {
  WithApp([](App& app) {
    Game g(app);
    g.Start(Options());
    ASSERT_TRUE(g.RunToHumanTurn());
    g.Arrange({44, 2, 45, 46, 47, 36, 37, 38, 39, 35}, {8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
              {0, 1, 20, 24, 28, 32, 40, 18}, {});
    g.Press(in::kRight);
    const size_t handSize = g.game->hands[g.game->HumanSeat()].size();
    g.Frame(in::kCircle);
    ASSERT_EQ(g.game->FlowState(), SingleGame::kChoosePlayed);
    g.Frame(0);
    g.Frame(in::kCross);
    EXPECT_EQ(g.game->FlowState(), SingleGame::kTurn);
    EXPECT_EQ(g.game->Human().result, 1);
    EXPECT_EQ(g.game->Played(), nullptr);
    EXPECT_EQ(g.game->hands[g.game->HumanSeat()].size(), handSize);
    EXPECT_EQ(g.game->field.CountMonth(0), 2);
    EXPECT_EQ(gSounds.back(), SingleGame::kSeCancel);
    // Circle again: the choice, then the second slot.
    g.Frame(0);
    g.Frame(in::kCircle);
    ASSERT_EQ(g.game->FlowState(), SingleGame::kChoosePlayed);
    g.Frame(0);
    g.Frame(in::kRight);
    g.Frame(0);
    g.Frame(in::kCircle);
    EXPECT_EQ(g.game->FlowState(), SingleGame::kPlayedSlap);
    EXPECT_EQ(g.game->field.CountMonth(0), 1);
    EXPECT_TRUE(g.game->field.HasMonth(0));
  });
}

// The human's last card completes the chaff: the round is won at once, without the question.
TEST_F(KoikoiScene, YakuWithAnEmptyHandWinsWithoutTheQuestion) {
  WithApp([](App& app) {
    Game g(app);
    g.Start(Options());
    ASSERT_TRUE(g.RunToHumanTurn());
    g.Arrange({3}, {8}, {2, 20, 24, 28}, {41});
    FudaList& chaff = g.game->piles[g.game->HumanSeat()][kChaff];
    for (int n : {6, 7, 10, 11, 14, 15, 18, 19}) chaff.push_back(g.game->all[n]);
    gSounds.clear();
    g.Frame(in::kCircle);
    ASSERT_TRUE(g.RunTo(SingleGame::kRoundOver, false, 200)) << g.game->FlowState();
    EXPECT_EQ(g.game->PanelShown(), SingleGame::kHumanWon);
    EXPECT_EQ(std::count(gSounds.begin(), gSounds.end(), SingleGame::kSeQuestion), 0);
    EXPECT_EQ(gSounds.back(), SingleGame::kSeHumanWins);
    g.Frame(in::kCircle);
    EXPECT_EQ(g.game->Total(true), 1);
    EXPECT_EQ(g.game->Round(), 2);
  });
}

// The match's last result sets the faces: the one ahead the winner's (1), the other the loser's
// (2); equal totals give neither the winner's face.
TEST_F(KoikoiScene, TheMatchResultSetsTheFacesAndATieHasNoWinner) {
  // Rounds ended with no points (empty yaku records) over the totals given.
  struct Ending : SingleGame {
    using SingleGame::SingleGame;
    void EndMatch(int human, int computer) {
      totals_[0] = human;
      totals_[1] = computer;
      while (FlowState() != kMatchOver) RoundOver();
    }
  };
  const struct {
    int human, computer, humanFace, computerFace;
  } cases[] = {{12, 12, 2, 2}, {0, 0, 2, 2}, {13, 12, 1, 2}, {5, 30, 2, 1}};
  for (const auto& c : cases) {
    WithApp([&](App& app) {
      Options().Store(app);
      Ending game(&app);
      game.Load();
      game.EndMatch(c.human, c.computer);
      EXPECT_EQ(game.Total(true), c.human);
      EXPECT_EQ(game.Expression(true), c.humanFace) << c.human << " to " << c.computer;
      EXPECT_EQ(game.Expression(false), c.computerFace) << c.human << " to " << c.computer;
    });
  }
}

// With the hand-three rule, three of a month in the human's dealt hand shows the notice; circle
// deals again.
TEST_F(KoikoiScene, HandThreeNoticeRepeatsTheDeal) {
  WithApp([](App& app) {
    Game g(app);
    g.Start(Options(1));
    ASSERT_TRUE(g.RunTo(SingleGame::kDealShow));
    // Three of January in the human's hand; the next deal refills every area from the 48.
    FudaList& hand = g.game->hands[g.game->HumanSeat()];
    hand.clear();
    for (int n : {0, 1, 2, 8, 12, 16, 20, 24, 28, 33}) hand.push_back(g.game->all[n]);
    ASSERT_TRUE(g.RunTo(SingleGame::kHandThreeNotice, false, 400));
    EXPECT_EQ(g.game->PanelShown(), SingleGame::kHandThreePanel);
    g.Frame(0);
    g.Frame(in::kCircle);
    EXPECT_EQ(g.game->FlowState(), SingleGame::kDealShow);
    EXPECT_EQ(g.game->ShownCards(), 1);
    EXPECT_EQ(g.game->PanelShown(), SingleGame::kNoPanel);
  });
}

// The pause menu: START opens it; the quit question starts on "no"; "no" returns to the menu,
// the menu's second button to the game; "yes" fades the game out to the title.
TEST_F(KoikoiScene, PauseMenuAndQuitQuestion) {
  WithApp([](App& app) {
    Game g(app);
    g.Start(Options());
    auto frame = [&](uint32_t buttons) { g.SceneFrame(buttons); };
    auto press = [&](uint32_t button) { g.ScenePress(button); };
    for (int i = 0; i < 62; ++i) frame(0);
    ASSERT_EQ(g.game->Step(), 2);
    gSounds.clear();
    press(in::kStart);
    EXPECT_EQ(g.game->Step(), 3);
    EXPECT_EQ(gSounds, std::vector<int>{SingleGame::kSeDialog});
    press(in::kCircle);
    EXPECT_EQ(g.game->Pause().GetMode(), PauseDialog::kConfirm);
    EXPECT_EQ(g.game->Pause().ConfirmCursor(), 1);
    press(in::kCircle);  // no
    EXPECT_EQ(g.game->Pause().GetMode(), PauseDialog::kMenu);
    EXPECT_EQ(g.game->Step(), 3);
    press(in::kDown);
    press(in::kCircle);  // back to the game
    EXPECT_EQ(g.game->Step(), 2);
    press(in::kStart);
    EXPECT_EQ(g.game->Pause().MenuCursor(), 0);
    press(in::kCircle);
    press(in::kUp);
    press(in::kCircle);  // yes
    EXPECT_EQ(g.game->Step(), 4);
    for (int i = 0; i < 62 && g.game->Step() != 6; ++i) frame(0);
    frame(0);
    EXPECT_EQ(app.GetState(), App::kMatchEnded);
  });
}

// Help (SELECT) stops at its first and last pages and returns to the game on CROSS; the rules
// (SQUARE) hold the flow until CROSS.
TEST_F(KoikoiScene, HelpPagesAndRulesHoldTheGame) {
  WithApp([](App& app) {
    Game g(app);
    g.Start(Options());
    auto frame = [&](uint32_t buttons) { g.SceneFrame(buttons); };
    auto press = [&](uint32_t button) { g.ScenePress(button); };
    for (int i = 0; i < 62; ++i) frame(0);
    press(in::kSelect);
    ASSERT_EQ(g.game->Step(), 5);
    gSounds.clear();
    press(in::kUp);
    EXPECT_EQ(g.game->Help().Page(), 0);
    for (int i = 0; i < 4; ++i) press(in::kDown);
    EXPECT_EQ(g.game->Help().Page(), 3);
    EXPECT_EQ(gSounds, (std::vector<int>{2, 2, 2}));
    press(in::kCross);
    EXPECT_EQ(g.game->Step(), 2);
    // The rules open in the dealer draw and hold it: its introduction does not run on.
    ASSERT_EQ(g.game->FlowState(), SingleGame::kDealerDraw);
    press(in::kSquare);
    ASSERT_TRUE(g.game->RulesOpen());
    const int state = g.game->DealerDraw()->State();
    for (int i = 0; i < 200; ++i) frame(0);
    EXPECT_EQ(g.game->DealerDraw()->State(), state);
    press(in::kCross);
    EXPECT_FALSE(g.game->RulesOpen());
    for (int i = 0; i < 200; ++i) frame(0);
    EXPECT_NE(g.game->DealerDraw()->State(), state);
  });
}

// ---- The configuration -----------------------------------------------------------------------

struct Frames {
  explicit Frames(App& app) : app(app) {}
  App& app;
  void Run(int n, uint32_t buttons = 0) {
    held_pad::Hold(buttons);
    for (int i = 0; i < n; ++i) app.Frame();
  }
  void Press(uint32_t button) {
    Run(1, button);
    Run(1);
  }
  // Opens the configuration and waits out its fade-in.
  void Open() {
    gConfig = nullptr;
    app.SetState(App::kGoSingle);
    Run(70);
    ASSERT_NE(gConfig, nullptr);
    ASSERT_EQ(gConfig->State(), 2);
  }
};

TEST_F(KoikoiScene, QuickGameWritesOpponent2AndTheDefaultRules) {
  WithApp([](App& app) {
    RuleOptions stale;
    for (int row = 0; row < RuleOptions::kRules; ++row) stale.Rule(row) = 1;
    stale.Store(app);
    Frames f(app);
    f.Open();
    // A custom game's rules changed, then back to the mode page: the quick game ignores them.
    f.Press(in::kDown);
    for (int i = 0; i < 3; ++i) f.Press(in::kCircle);
    ASSERT_EQ(gConfig->CurrentPage(), KoikoiConfig::kRulesPage);
    f.Press(in::kLeft);
    ASSERT_EQ(gConfig->Value(0), 1);
    for (int i = 0; i < 3; ++i) f.Press(in::kCross);
    ASSERT_EQ(gConfig->CurrentPage(), KoikoiConfig::kModePage);
    f.Press(in::kUp);
    f.Press(in::kCircle);  // quick game
    EXPECT_EQ(gConfig->CurrentPage(), KoikoiConfig::kPlayerPage);
    f.Press(in::kRight);
    f.Press(in::kRight);
    f.Press(in::kCircle);
    EXPECT_EQ(gConfig->CurrentPage(), KoikoiConfig::kConfirmPage);
    f.Press(in::kCircle);
    const RuleOptions options = RuleOptions::Load(app);
    EXPECT_EQ(options.playerChara, 2);
    EXPECT_EQ(options.enemyChara, 2);
    for (int row = 0; row < RuleOptions::kRules; ++row)
      EXPECT_EQ(const_cast<RuleOptions&>(options).Rule(row), RuleOptions::kDefaults[row]) << row;
    f.Run(70);
    EXPECT_EQ(app.GetState(), App::kSingleMatch);
    EXPECT_EQ(RuleOptions::Load(app).quickGame, 1);
  });
}

// To the rules page of a custom game.
void ToRules(Frames& f) {
  f.Open();
  f.Press(in::kDown);
  f.Press(in::kCircle);
  f.Press(in::kCircle);  // player
  f.Press(in::kCircle);  // opponent
  ASSERT_EQ(gConfig->CurrentPage(), KoikoiConfig::kRulesPage);
}

TEST_F(KoikoiScene, RulesCursorSkipsRainWashesWhileViewingIsOff) {
  WithApp([](App& app) {
    Frames f(app);
    ToRules(f);
    // LEFT on the viewing row while it reads on: the rain-washes row takes the remembered value
    // (at first the default).
    for (int i = 0; i < 4; ++i) f.Press(in::kDown);
    f.Press(in::kRight);
    ASSERT_EQ(gConfig->Value(KoikoiConfig::kRainWashesRow), 1);
    f.Press(in::kUp);
    f.Press(in::kLeft);
    EXPECT_EQ(gConfig->Value(KoikoiConfig::kRainWashesRow), 0);
    // Off remembers the row's value; the cursor steps over the row both ways; on restores it.
    f.Press(in::kDown);
    f.Press(in::kRight);
    f.Press(in::kUp);
    f.Press(in::kRight);
    EXPECT_EQ(gConfig->Value(KoikoiConfig::kViewingRow), 1);
    f.Press(in::kDown);
    EXPECT_EQ(gConfig->RuleRow(), 5);
    f.Press(in::kUp);
    EXPECT_EQ(gConfig->RuleRow(), 3);
    f.Press(in::kLeft);
    EXPECT_EQ(gConfig->Value(KoikoiConfig::kRainWashesRow), 1);
    // With the row on (0) and viewing off, confirming stores it off.
    f.Press(in::kDown);
    f.Press(in::kLeft);
    f.Press(in::kUp);
    f.Press(in::kRight);
    ASSERT_EQ(gConfig->Value(KoikoiConfig::kRainWashesRow), 0);
    f.Press(in::kCircle);
    EXPECT_EQ(gConfig->Value(KoikoiConfig::kRainWashesRow), 1);
    EXPECT_EQ(gConfig->CurrentPage(), KoikoiConfig::kConfirmPage);
    f.Press(in::kCircle);
    EXPECT_EQ(RuleOptions::Load(app).ameNagare, 1);
  });
}

TEST_F(KoikoiScene, UpAndDownRepeatLeftAndRightDoNot) {
  WithApp([](App& app) {
    Frames f(app);
    ToRules(f);
    gSounds.clear();
    f.Run(60, in::kDown);  // pressed, then held from 30 every 6: 1 + 6 moves
    f.Run(1);
    EXPECT_EQ(std::count(gSounds.begin(), gSounds.end(), KoikoiConfig::kEffectCursor), 7);
    EXPECT_EQ(gConfig->RuleRow(), 5);
    gSounds.clear();
    f.Run(60, in::kUp);
    f.Run(1);
    EXPECT_EQ(std::count(gSounds.begin(), gSounds.end(), KoikoiConfig::kEffectCursor), 7);
    ASSERT_EQ(gConfig->RuleRow(), 0);
    gSounds.clear();
    f.Run(60, in::kRight);  // twelve rounds is the last value: no move at all
    f.Run(1);
    f.Run(60, in::kLeft);  // one step down, no repeat
    f.Run(1);
    EXPECT_EQ(gConfig->Value(0), 1);
    EXPECT_EQ(gSounds.size(), 1u);
  });
}

}  // namespace
