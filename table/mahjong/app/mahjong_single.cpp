// The single-play scene.
#include "table/mahjong/app/mahjong_single.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/kernel/log.h"
#include "table/engine/draw/frame.h"
#include "table/mahjong/app/mahjong_app.h"
#include "table/mahjong/app/mahjong_config.h"
#include "table/mahjong/app/mahjong_room.h"
#include "table/mahjong/app/mahjong_title.h"
#include "table/mahjong/game/player.h"
#include "table/mahjong/game/round_flow.h"
#include "table/mahjong/game/round_internal.h"
#include "table/mahjong/game/round_link.h"
#include "table/mahjong/game/table.h"

namespace {

// Round states in which the pause, help and rules keys are left to the table: the seat draw's
// dealer decision, the dice, and everything from the result on.
bool DialogsAllowed(int state) {
  return state != RoundFlow::kDealerDecision && state != 5 && state < RoundFlow::kResult;
}

std::string Words(const int32_t* values, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += (i ? " " : "") + std::to_string(values[i]);
  return s;
}

}  // namespace

// A null link means a game on this console alone; the network branches below all test it.
tg_Single::tg_Single(tg_App* app, std::unique_ptr<RoundLink> link)
    : host_(*this), bestSave_(*app), link_(std::move(link)), helpDialog_(app), configDialog_(app), app_(app) {}

tg_Single::~tg_Single() {
  // The table holds plain pointers to the link and the best-score saver, so it goes first, while
  // both still exist.
  table_.reset();
  pause_.reset();
}

void tg_Single::Host::PlaySE(int effect) { scene_.app_->PlaySE(effect); }

void tg_Single::BestSave::Start(int32_t points) {
  app_.highScore = points;
  app_.GetSaveHiScore()->StartSave();
}

// Ends the frame and clears listOpen before the save advances by one update; IsDone tells when the
// stepping can stop.
void tg_Single::BestSave::Step() {
  table_frame::EndFrame();
  app_.listOpen = 0;
  app_.GetSaveHiScore()->Update();
}

bool tg_Single::BestSave::IsDone() const { return app_.GetSaveHiScore()->IsDone(); }

// Builds what the scene needs, in order: the font face, which both the pause dialog and the table
// are given, then the settings, the table, and its connections to the application. An ad-hoc game
// takes its settings from the seating kept by TakeSeating, which must have run before.
void tg_Single::Load() {
  face_ = std::make_unique<FontFace>(0);
  pause_ = std::make_unique<dlgPause>(host_);
  pause_->Load(app_->GetPackage(), *face_);
  TableSettings settings;
  if (link_) {
    settings = mahjong_room::AdhocTableSettings(*app_);
  } else {
    for (int s = 0; s < 4; ++s) settings.seatCharacter[s] = app_->seatCharacter[s];
    for (int b = 0; b < 4; ++b) settings.rules[b] = app_->rules[b];
  }
  table_ = std::make_unique<tg_jyantaku>();
  if (!table_->Load(app_->GetPackage(), *face_, settings)) {
    // A seating the table cannot build leaves no game to play: the scene goes back at once.
    table_.reset();
  } else {
    // The table sees the application's own pad, so the one read at the top of Update serves it
    // too.
    table_->pad = &app_->pad;
    table_->playEffect = [app = app_](int effect) { app->PlaySE(effect); };
    table_->playSound2 = [app = app_](int sound) { app->PlaySound2(sound); };
    table_->bestScore = app_->highScore;
    // Only a single game with the record's settings may set a new best.
    table_->scoreRecord = link_ ? 0 : app_->highScoreOn;
    table_->bestSave = &bestSave_;
    table_->link = link_.get();
    table_->localMember = app_->ownSeat;
    // Voice slot s speaks for the character seated at s now; the seat draw may move the players,
    // so a cue finds its slot by the character (a character seated twice has one voice).
    std::array<int, 4> voices;
    // With characters 3, 5, 3, 1 the slots load in that order, and a cue for character 3 always
    // finds slot 0.
    for (int s = 0; s < 4; ++s) {
      voices[s] = table_->seat[s]->GetCharacter();
      app_->LoadSeatVoice(s, voices[s]);
    }
    // The voices are captured by value because the array ends with Load. A character in no slot
    // plays nothing.
    table_->playVoice = [app = app_, voices](int character, int cue) {
      const auto slot = std::find(voices.begin(), voices.end(), character);
      if (slot != voices.end()) app->PlaySeatVoice(static_cast<int>(slot - voices.begin()), cue);
    };
  }
  app_->LoadBGM("private/sound/bgm03.tnd");
  LogGameStart(*app_);
}

void tg_Single::Begin() { SetMenuRepeat(app_->pad); }
void tg_Single::FadeInDone() { app_->PlayBGM(); }

void tg_Single::Draw() {
  if (table_) table_->Draw();
}

void tg_Single::OnLeave() {
  app_->PlaySound2(tg_App::kStopRequest);
  app_->FadeBGM();
}

void tg_Single::SetNextState() { app_->state = tg_App::kGameEnded; }

// Closes the scene at once without a link or a table, or when the link has already left. Otherwise
// it only starts the round's leaving, and further calls do nothing while that runs; Update calls
// again once the round is finished.
void tg_Single::Leave() {
  if (!link_ || !table_ || link_->GetState() == RoundLink::kLeft) return scene_base::Leave();
  if (table_->roundState == RoundFlow::kLeaving) return;
  link_->SetControlFlag(0);
  RoundFlow::LoseConnection(*table_);
}

void tg_Single::Update() {
  app_->pad.Read();
  // A network error shown by the system: neither the keys nor the round move.
  const bool blocked = link_ && link_->IsBusy();
  switch (mode_) {
    case kPlaying: PlayingFrame(blocked); break;
    case kHelpOpen: WindowFrame(helpDialog_, Pad::kSelect, kEffectHelp, blocked); break;
    case kPauseOpen: PauseFrame(blocked); break;
    case kRulesOpen: WindowFrame(configDialog_, Pad::kSquare, kEffectRules, blocked); break;
    default: break;
  }
  if (!link_ || !table_) return;
  // The network is synchronised every frame, whatever window is open and even while the keys are
  // blocked. The finish is tested here for linked games so that it is noticed under an open window
  // too.
  RoundFlow::SyncNetwork(*table_);
  if (table_->roundState == RoundFlow::kFinished && phase == kActive) Leave();
}

// Runs a frame of the help or rules window. The key that opened it also closes it; the mode then
// changes at once, but the window is still updated and drawn for this frame, and play resumes with
// the next.
template <typename Window>
void tg_Single::WindowFrame(Window& window, int key, int effect, bool blocked) {
  if (!blocked) {
    if (app_->pad[key].IsPressed()) {
      app_->PlaySE(effect);
      mode_ = kPlaying;
    } else if (window.IsFinished()) {
      mode_ = kPlaying;
    }
  }
  StepBeneath(blocked);
  window.Update(app_->pad);
  window.Draw();
}

void tg_Single::StepBeneath(bool blocked) {
  // A game without a link stands still under a window, while a round shared with other consoles
  // goes on, told that a dialog is open.
  if (link_ && table_ && !blocked) StepRound(1);
}

// A key that opens a dialog only sets the mode: the round still steps and the table is drawn this
// frame, and the dialog has its first frame next. Without a table, after a failed Load, the scene
// leaves.
void tg_Single::PlayingFrame(bool blocked) {
  if (!table_) return Leave();
  const Pad& pad = app_->pad;
  if (!blocked && DialogsAllowed(table_->roundState)) {
    if (pad[Pad::kStart].IsPressed()) {
      app_->PlaySE(kEffectPause);
      pause_->Open();
      mode_ = kPauseOpen;
    } else if (pad[Pad::kSelect].IsPressed()) {
      app_->PlaySE(kEffectHelp);
      helpDialog_.Reset();
      mode_ = kHelpOpen;
    } else if (pad[Pad::kSquare].IsPressed()) {
      app_->PlaySE(kEffectRules);
      configDialog_.Open();
      mode_ = kRulesOpen;
    }
  }
  if (!blocked) StepRound(0);
  table_->Draw();
  // Update returns early without a link, so a local game's end has to be noticed here.
  if (!link_ && table_->roundState == RoundFlow::kFinished && phase == kActive) Leave();
}

void tg_Single::PauseFrame(bool blocked) {
  // Start closes the dialog only from its menu page. Returning here keeps the same press from
  // reaching the dialog's own update.
  if (!blocked && pause_->page == dlgPause::kMenu && app_->pad[Pad::kStart].IsPressed()) {
    app_->PlaySE(kEffectPause);
    mode_ = kPlaying;
    table_->Draw();
    return;
  }
  StepBeneath(blocked);
  if (!blocked) pause_->Update(app_->pad);
  if (pause_->page == dlgPause::kClosed) mode_ = kPlaying;
  table_->Draw();
  // Drawn after the table so that it lies on top, and only while the scene is active.
  if (phase == kActive) pause_->Draw();
}

// Steps the round once and logs by comparing its state before and after, so a log line shows the
// values that the step left behind.
void tg_Single::StepRound(uint8_t dialogOpen) {
  tg_jyantaku& t = *table_;
  const int before = t.roundState;
  RoundFlow::Update(t, dialogOpen);
  if (before == RoundFlow::kEndOfHand) LogHandEnd(t, handHonba_, handDealer_);
  // A hand's honba and dealer, as it starts, for the log of its end.
  if (t.roundState == RoundFlow::kNewHand && before != RoundFlow::kNewHand) {
    handHonba_ = t.honba;
    handDealer_ = t.dealer;
  }
  if (before == RoundFlow::kRanking) LogRanking(t);
  if (before == RoundFlow::kSavingBest && t.roundState != before) platform::logf("mahjong best saved %d\n", app_->highScore);
}

// No records mean an aborted hand, and a first record with a negative winner means a draw. Several
// winners give one record each and their changes are summed: -3900 and -8000 for the same seat are
// logged as -11900.
void LogHandEnd(const tg_jyantaku& t, int oldHonba, int oldDealer) {
  const char* kind = t.winRecords.empty() ? "abort" : t.winRecords.front().winner < 0 ? "draw" : "win";
  std::string winners;
  int32_t changes[4] = {}, tenpai[4] = {}, points[4] = {};
  for (const WinRecord& r : t.winRecords) {
    if (r.winner >= 0) winners += (winners.empty() ? "" : ",") + std::to_string(r.winner);
    for (int s = 0; s < 4; ++s) {
      changes[s] += r.changes[s];
      // Only a draw's record fills this in; after a win the four values stay 0.
      if (r.winner < 0) tenpai[s] = r.tenpai[s];
    }
  }
  for (int s = 0; s < 4; ++s) points[s] = t.seat[s]->score;
  platform::logf("mahjong hand %s winners [%s] points %s changes %s tenpai %s honba %d->%d deposits %d dealer %d->%d\n",
                 kind, winners.c_str(), Words(points, 4).c_str(), Words(changes, 4).c_str(), Words(tenpai, 4).c_str(),
                 oldHonba, t.honba, t.deposit, oldDealer, t.dealer);
}

// Each entry is written as seat:points:final score with a space before it, which also separates
// the first from "final". Without a human the line ends in -1:0.
void LogRanking(const tg_jyantaku& t) {
  std::string line;
  for (const RankEntry& e : t.ranking)
    line += " " + std::to_string(e.seat) + ":" + std::to_string(e.points) + ":" + std::to_string(e.finalScore);
  // The human by table seat, as the ranking names the seats.
  platform::logf("mahjong final%s human %d:%d\n", line.c_str(), t.human ? t.human->GetSeat() : -1, t.human ? t.human->score : 0);
}
