// The rule settings scene between the title and a game: a wizard of steps (course, own character,
// opponents, rules, confirmation, and for the ad-hoc courses the room, where the lobby seats the
// consoles) whose choices it writes into the application when it ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "table/engine/draw/charactor.h"
#include "table/engine/draw/rect_sprite.h"
#include "table/engine/text/labels.h"
#include "table/mahjong/app/mahjong_lobby_view.h"
#include "table/mahjong/app/mahjong_matching.h"
#include "table/mahjong/app/mahjong_rules.h"
#include "table/mahjong/app/scene_base.h"

class tg_App;

class tg_Config : public scene_base {
 public:
  static constexpr int kEffectCursor = 3, kEffectDecide = 4, kEffectBack = 5;
  static constexpr int kCharacters = 8, kOpponents = 3, kMenuEntries = 3;
  static constexpr int kVisibleOptions = 5, kSummaryRows = 6, kLastSummaryTop = kRuleCount - kSummaryRows;
  enum Step { kStepCourse = 1, kStepCharacter = 2, kStepOpponents = 4, kStepRules = 8, kStepConfirm = 16,
              kStepRoom = 32, kStepDone = 64 };
  enum Reason { kConfirmed = 1, kCancelled = 2 };
  static constexpr int kHostCourse = 2;  // course 3: a guest's
  // The quick course's opponents: ササキ, レイコ and セイジ.
  static constexpr int kQuickOpponents[kOpponents] = {2, 3, 4};
  // The steps of each course (bit 1 is the course menu itself).
  static const int kCourseSteps[4];

  tg_Config(tg_App* app, int mode) : mode_(mode), app_(app) {}
  ~tg_Config() override;

  void Load() override;
  void Begin() override;
  void FadeInDone() override;
  void Update() override;
  void Input() override;
  void Draw() override;
  void OnLeave() override;
  // After the room seated the table the connection keeps running through the fade.
  void FadingOut() override;
  void SetNextState() override;

  // Packs the options into the application's rule bytes: the four bytes as one word.
  uint32_t PackRules();
  // Sets the options from packed rule bytes: false (nothing set) when a value is out of range.
  bool UnpackRules(const uint8_t rules[4]);

  int GetPage() const { return page_; }
  int GetStep() const { return step_; }
  int GetCourse() const { return course_; }
  int GetOption(int i) const { return option_[i]; }
  int GetOptionRow() const { return optionRow_; }
  int GetOptionTop() const { return optionTop_; }
  int GetSummaryTop() const { return summaryTop_; }
  int GetPlayerCharacter() const { return playerCharacter_; }
  int GetOpponent(int i) const { return opponent_[i]; }
  int GetOpponentCount() const { return opponentCount_; }
  int GetLeaveReason() const { return leaveReason_; }
  MahjongMatching* GetMatching() { return matching_.get(); }

 private:
  void Advance();
  void GoBack();
  void EnterStep();
  void EnterCharacterStep();
  void EnterRoomStep();
  void RoomFrame();
  void CourseInput(const class Pad& pad);
  void CharacterInput(const Pad& pad);
  void OpponentInput(const Pad& pad);
  void RulesInput(const Pad& pad);
  void ConfirmInput(const Pad& pad);
  // A cursor moved by the direction keys (pressed or repeating) within 0..count-1, wrapping or
  // not; the cursor effect only when it moved.
  bool MoveCursor(int& cursor, int count, bool wrap, int lessKey, int moreKey);
  void RenderTexts();
  void RenderPosition();
  void DrawBackground();
  void DrawTabs();
  void DrawBar();
  void DrawMenu();
  void DrawPanel();
  void DrawCharacterRow(int cursor);
  void DrawOpponents();
  void DrawRules();
  void DrawSummary();
  void DrawRoom();
  void DrawArrow(int x, int y, bool up, bool possible);

  int page_ = 0;
  int mode_;
  int leaveReason_ = 0;
  TextureSprite picture1_, picture2_;
  RectSprite box_;
  std::unique_ptr<FontFace> face_;
  TCharactor portraits_[kCharacters];
  fontTexture instruction_[kInstructionCount], names_[kCharacters], optionNames_[kRuleCount],
      help_[kRuleCount][kHelpLines], values_[kValueLists][kMaxValues], position_;
  std::string positionText_;
  tg_App* app_;
  int playerCharacter_ = -1;
  int opponent_[kOpponents] = {-1, -1, -1};
  int menuCursor_ = 0;
  int course_ = 0;
  int step_ = kStepCourse;
  int characterCursor_ = 0, opponentCursor_ = 0, opponentCount_ = 0;
  int option_[kRuleCount] = {};
  std::unique_ptr<MahjongMatching> matching_;  // the room step's lobby
  std::unique_ptr<MahjongLobbyView> lobbyView_;  // and its page
  int optionRow_ = 0, optionTop_ = 0, summaryTop_ = 0;
};

// The packed rule word and the seats' characters, as the module logs them when a game starts.
void LogGameStart(const tg_App& app);
