// The boot save scene: loads the game's 4-byte record at start-up and saves a new total later,
// one frame's worth of work per call, asking the player through the message dialog when the
// Memory Stick or the data is missing or broken.
#pragma once

#include <cstdint>
#include <memory>

#include "table/engine/draw/rect_sprite.h"
#include "table/engine/save/save_data.h"
#include "table/engine/screens/msg_dialog.h"
#include "table/engine/text/text_sprite.h"

class SaveHiScore {
 public:
  enum State {
    kIdle = 0, kLoading = 1, kSaving = 2, kDeleting = 4, kLoadError = 5, kSaveError = 6, kAskBroken = 7,
    kFirstRun = 8, kAskNoCardLoad = 9, kAskNoCardSave = 10, kAskLoadFailed = 11, kAskSaveFailed = 12, kAskNoSpace = 13
  };
  static constexpr uint32_t kShade = 0xC0000000;  // ABGR: black at three quarters
  static const char* const kLoadMessage;
  static const char* const kSaveMessage;
  static const char* const kNoCard;
  static const char* const kBroken;
  static const char* const kFirstRunNotice;
  static const char* const kLoadFailed;
  static const char* const kSaveFailed;
  static const char* const kNoSpace;

  // The record is kept in *totalScore; the two messages are rendered now (the font library must
  // exist).
  SaveHiScore(SaveData* saveData, int32_t* totalScore);
  virtual ~SaveHiScore();
  SaveHiScore(const SaveHiScore&) = delete;
  SaveHiScore& operator=(const SaveHiScore&) = delete;

  void StartLoad();
  // Saves *totalScore as the 4-byte record.
  void StartSave();
  void Update();
  bool IsDone() const { return done_ != 0; }
  int GetState() const { return state_; }

 private:
  void DrawBusy(TextSprite* message);
  void RequestEnded();
  void DialogEnded();
  void Ask(const char* text, int next);
  void Done() { done_ = 1; }

  int state_ = kIdle;
  uint8_t done_ = 0;
  int32_t* totalScore_;
  SaveData* saveData_;
  std::unique_ptr<MsgDialog> dialog_;
  UniString text_;
  RectSprite box_;
  std::unique_ptr<TextSprite> loadText_, saveText_;
};
