// The shogi application: the package, the font library, the sound players, the save and exactly
// one scene at a time (title, set-up, match or help), built behind the loading screen when the
// previous one has finished, and the hand-over to the launcher when the player quits.
#pragma once

#include <cstdint>
#include <memory>

#include "table/engine/io/package.h"
#include "table/engine/sound/sound_manager.h"
#include "table/engine/text/text_sprite.h"
#include "table/shogi/game/match_options.h"
#include "table/shogi/game/shogi_record.h"
#include "table/shogi/game/shogi_save.h"

namespace shogi {

class ConsoleSaveBackend;
class TitleScene;
class HelpScene;
class SetupScene;
class MatchScene;
class ShogiLink;
class WaitWindow;

class ShogiApp : public SaveOwner {
 public:
  // The scene a loading request builds.
  enum Request : int { kNoRequest = -1, kBuildTitle = 0, kBuildSetup = 1, kBuildMatch = 2, kBuildHelp = 3 };

  ShogiApp(const uint8_t* packageStart, const uint8_t* packageEnd);
  ~ShogiApp() override;
  ShogiApp(const ShogiApp&) = delete;
  ShogiApp& operator=(const ShogiApp&) = delete;

  bool IsRunning() const { return running_; }
  void Frame();

  const Package& Base() const { return package_; }
  SoundPlayer* GetSoundPlayer(int index) { return sound_->GetPlayer(index); }
  int GetBestRecord() const { return save_->BestScore(); }
  void SetBestRecord(int score) { save_->SetBestScore(score); }
  bool IsResumed() const { return resumed_; }
  void SetResumed(bool resumed) { resumed_ = resumed; }
  const ShogiRecord* GetResumeRecord() const { return resumeRecord_.get(); }
  void DropResumeRecord() { resumeRecord_.reset(); }
  bool HasResumable() const { return save_->HasResumable(); }
  bool IsSaveDisabled() const { return save_->IsSaveDisabled(); }
  void ClearSaveDisabled() { save_->ClearSaveDisabled(); }
  void SaveResume() { save_->SaveResume(); }
  // The ad-hoc link, from the network game's set-up until the title shows again; null otherwise.
  ShogiLink* Link() { return link_.get(); }

  // SaveOwner
  int MatchState() const override;
  void WriteMatch(ShogiRecord& record) const override;
  void ResumeMatch() override;

 private:
  void Build();
  void Entry();
  void UpdateScene();
  void Draw();
  void Results();
  void TitleChosen(int item);
  void StartMatch(const MatchOptions& options);
  void ReturnToLauncher();

  Package package_;
  std::unique_ptr<FontLib> fontLib_;
  std::unique_ptr<SoundManager> sound_;
  std::unique_ptr<ConsoleSaveBackend> backend_;
  std::unique_ptr<ShogiSave> save_;
  std::unique_ptr<TitleScene> title_;
  std::unique_ptr<SetupScene> setup_;
  std::unique_ptr<MatchScene> match_;
  std::unique_ptr<HelpScene> help_;
  std::unique_ptr<ShogiRecord> resumeRecord_;
  std::unique_ptr<ShogiLink> link_;
  std::unique_ptr<WaitWindow> wait_;  // with the link: shown while it takes long to close
  MatchOptions matchSetup_{};
  bool resumed_ = false;
  bool running_ = true;
  int state_ = 1;
  int request_ = kNoRequest;
};

// The module's main function: the platform modules, the display, the frames until the player
// quits; 0.
int ShogiModuleMain(const uint8_t* packageStart, const uint8_t* packageEnd);

}  // namespace shogi
