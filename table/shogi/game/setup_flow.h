// The pages of the set-up of a game against the computer, as a state machine over the pad's
// arrows, circle and cross: the kind of game, the player's character, the opponent, the six
// options and the confirmation, ending with the ten option values the match starts from.
#pragma once

#include <string>

#include "table/shogi/game/match_options.h"

namespace shogi {

// The eight characters; against the computer character i plays at level i + 1.
constexpr int kCharacters = 8;
extern const char* const kCharacterNames[kCharacters];  // UTF-8
// "★" once per level.
std::string LevelStars(int character);

enum class SetupKey { kLeft, kRight, kUp, kDown, kCircle, kCross };

class SetupFlow {
 public:
  enum Page : int {
    kFadeIn = 0,
    kGameKind = 1,
    kLeavingToTitle = 2,
    kOwnCharacter = 9,
    kOpponent = 10,
    kOptions = 13,
    kConfirm = 23,
    kLeavingToMatch = 24,
    kFinished = 26,
  };
  static constexpr int kOptionRows = 6;
  static constexpr int kVisibleRows = 5;
  // Values of each option row on its page (the take-back row offers none, one, three or five).
  static constexpr int kRowValues[kOptionRows] = {3, 2, 2, 10, 10, 4};
  static constexpr int kUndoCounts[4] = {0, 1, 3, 5};

  int GetPage() const { return page_; }
  int GetResult() const { return result_; }  // 2 back to the title, 3 start the match
  int RowCursor() const { return rowCursor_; }
  int RowWindow() const { return rowWindow_; }
  int ValueCursor() const { return valueCursor_; }
  const MatchOptions& Values() const { return values_; }

  // The fade-in has ended: the game kind is asked.
  void FadedIn();
  void Press(SetupKey key);
  // The fade-out to the match or the title has ended: the take-back row's page value becomes
  // its count, and the flow is finished.
  void FadedOut();

 private:
  void GameKind(SetupKey key);
  void OwnCharacter(SetupKey key);
  void Opponent(SetupKey key);
  void Options(SetupKey key);
  void Confirm(SetupKey key);
  void MoveCharacter(SetupKey key);
  void SetDefaults(int mode);
  void ResetCursors() { rowCursor_ = rowWindow_ = valueCursor_ = 0; }

  int page_ = kFadeIn;
  int result_ = -1;
  int rowCursor_ = 0, rowWindow_ = 0, valueCursor_ = 0;
  MatchOptions values_{};
};

}  // namespace shogi
