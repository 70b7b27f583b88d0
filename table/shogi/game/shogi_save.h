// The shogi save: one record file loaded at start-up and written for a suspended game or a new
// best score, driven as a per-frame state machine that talks the player through every failure
// with questions whose "yes" plays on without the file and whose "no" tries again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "table/shogi/game/shogi_record.h"

namespace shogi {

// The question or notice a state of the save shows.
enum class SaveMessage { kNoStick, kBrokenData, kAutoSaveNotice, kLoadFailed, kSaveFailed, kNoSpace };

// The system's save utility and message dialog as the save uses them.
class SaveBackend {
 public:
  virtual ~SaveBackend() = default;
  virtual void StartLoad() = 0;
  virtual void StartSave(const ShogiRecord& record) = 0;
  virtual void StartDeleteList() = 0;
  // One frame of the running utility; true while it has not finished.
  virtual bool Busy() = 0;
  // 0 success, 1 cancelled, 2 aborted, or the platform's error.
  virtual int Result() = 0;
  virtual const uint8_t* Loaded(size_t& bytes) = 0;
  virtual void Show(SaveMessage message) = 0;
  virtual void ShowError(int code) = 0;
  // One frame of the message dialog; true while it is open.
  virtual bool DialogOpen() = 0;
  // The button that closed it: 1 yes.
  virtual int Button() = 0;
  virtual bool StickInserted() = 0;
};

// What the save needs of the running game.
class SaveOwner {
 public:
  virtual ~SaveOwner() = default;
  // The match state (10 when no game runs or there is no match).
  virtual int MatchState() const = 0;
  // Writes the match part of the record when a match scene exists.
  virtual void WriteMatch(ShogiRecord& record) const = 0;
  // Plays on after the save of a suspended game was given up.
  virtual void ResumeMatch() = 0;
};

// Platform results the save answers.
constexpr int kLoadNoStick = static_cast<int>(0x80110301u);
constexpr int kLoadBroken = static_cast<int>(0x80110306u);
constexpr int kLoadNoData = static_cast<int>(0x80110307u);
constexpr int kSaveNoStick = static_cast<int>(0x80110381u);
constexpr int kSaveNoSpace = static_cast<int>(0x80110383u);

class ShogiSave {
 public:
  enum State : int {
    kIdle = 0,
    kIdleSaveOff = 1,
    kLoading = 2,
    kSaving = 3,
    kDeleting = 5,
    kLoadError = 6,
    kSaveError = 7,
    kAskBroken = 8,
    kNotice = 9,
    kAskNoStickLoad = 10,
    kAskNoStickSave = 11,
    kAskLoadFailed = 12,
    kAskSaveFailed = 13,
    kAskNoSpace = 14,
    kSavingSuspended = 16,
    kAskNoStickSuspended = 17,
    kAskNoSpaceSuspended = 18,
    kAskSaveFailedSuspended = 19,
    kSuspendedError = 20,
    kDeletingSuspended = 21,
  };

  ShogiSave(SaveBackend& backend, SaveOwner& owner) : backend_(backend), owner_(owner) {}

  void StartLoad();
  void Update();
  // Writes the record of a suspended game (or of a new best score).
  void SaveResume();

  int GetState() const { return state_; }
  bool IsDone() const { return done_; }
  bool IsSuspendSaved() const { return suspendSaved_; }
  void ClearSuspendSaved() { suspendSaved_ = false; }
  bool IsSaveDisabled() const { return saveOff_; }
  void ClearSaveDisabled() { saveOff_ = false; }
  bool IsSavingSuspended() const { return savingSuspended_; }
  int BestScore() const { return bestScore_; }
  void SetBestScore(int score) { bestScore_ = score; }
  const ShogiRecord& CardRecord() const { return cardRecord_; }
  // The loaded record holds a suspended game that reads back whole.
  bool HasResumable() const { return cardRecord_.Resumable(); }

 private:
  void BuildRecord();
  void SaveAgain();
  void GiveUpSuspended();
  void Ask(SaveMessage message, int next);
  void LoadFinished(int result);
  void SaveFinished(int result);
  void SuspendedSaveFinished(int result);
  void Answer(bool yes);

  SaveBackend& backend_;
  SaveOwner& owner_;
  int state_ = kIdle;
  ShogiRecord outRecord_, cardRecord_;
  int bestScore_ = 0;
  bool saveOff_ = false;
  bool done_ = false;
  bool suspendSaved_ = false;
  bool savingSuspended_ = false;
};

}  // namespace shogi
