// The table scene: single play against three computer seats, or (given a link) ad-hoc play with
// the seats the lobby handed out. The pause dialog (Start), the help window (Select) and the rules
// window (Square) hold a single game's round; over a link the round goes on beneath them, since
// the other consoles keep playing, and only a network error shown by the system stops it. It logs
// each hand's end and the final ranking, and keeps a new best score.
#pragma once

#include <cstdint>
#include <memory>

#include "table/mahjong/app/mahjong_help.h"
#include "table/mahjong/app/scene_base.h"
#include "table/mahjong/game/pause_dialog.h"
#include "table/mahjong/game/table.h"

class tg_App;
class FontFace;
class RoundLink;

class tg_Single : public scene_base {
 public:
  enum Mode { kPlaying = 0, kHelpOpen = 1, kPauseOpen = 2, kRulesOpen = 3 };
  static constexpr int kEffectPause = 8, kEffectHelp = 6, kEffectRules = 8;

  explicit tg_Single(tg_App* app, std::unique_ptr<RoundLink> link = nullptr);
  ~tg_Single() override;

  void Load() override;
  void Begin() override;
  void FadeInDone() override;
  void Update() override;
  void Draw() override;
  void OnLeave() override;
  // Over a link still connected the round leaves first (it closes its dialog and the link), and
  // the scene fades out once the round has finished.
  void Leave() override;
  void SetNextState() override;

  int GetMode() const { return mode_; }
  tg_jyantaku* GetTable() { return table_.get(); }
  dlgPause* GetPause() { return pause_.get(); }

 private:
  // What the pause dialog asks of the scene.
  class Host : public PauseHost {
   public:
    explicit Host(tg_Single& scene) : scene_(scene) {}
    void PlaySE(int effect) override;
    void Leave() override { scene_.Leave(); }

   private:
    tg_Single& scene_;
  };

  // The game end's save of a new best: the application's record and its save scene, whose frames
  // draw their own list once the table's is finished.
  class BestSave : public BestScoreSave {
   public:
    explicit BestSave(tg_App& app) : app_(app) {}
    void Start(int32_t points) override;
    void Step() override;
    bool IsDone() const override;

   private:
    tg_App& app_;
  };

  void PlayingFrame(bool blocked);
  void PauseFrame(bool blocked);
  // A window's frame: its key closes it, as does its own end; the round steps beneath it over a link.
  template <typename Window>
  void WindowFrame(Window& window, int key, int effect, bool blocked);
  // One step of the round flow, with the logs of the states it leaves.
  void StepRound(uint8_t dialogOpen);
  // Over a link: a round step beneath an open window.
  void StepBeneath(bool blocked);

  int mode_ = kPlaying;
  int handHonba_ = 0, handDealer_ = 0;  // of the hand in play, as it started
  Host host_;
  BestSave bestSave_;
  std::unique_ptr<RoundLink> link_;  // null in single play; outlives the table
  std::unique_ptr<dlgPause> pause_;
  dlgHelp helpDialog_;
  dlgConfig configDialog_;
  std::unique_ptr<tg_jyantaku> table_;
  std::unique_ptr<FontFace> face_;
  tg_App* app_;
};

// The log lines of a hand's end and of the final ranking, read by the module's checker.
void LogHandEnd(const tg_jyantaku& table, int oldHonba, int oldDealer);
void LogRanking(const tg_jyantaku& table);
