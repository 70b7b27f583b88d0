// The koi-koi configuration scene: the mode page, then by the chosen mode the player, opponent,
// rules and confirmation pages, writing the rule options into the application and switching it to
// the game or back to the title.
#pragma once

#include <cstdint>
#include <memory>

#include "table/engine/charactor.h"
#include "table/engine/drawable.h"
#include "table/engine/fade.h"
#include "table/engine/labels.h"
#include "table/engine/rect_sprite.h"
#include "table/engine/table_scene.h"
#include "table/engine/text_sprite.h"
#include "table/koikoi/koikoi_options.h"

class App;
class Pad;

class KoikoiConfig : public TableScene {
 public:
  // Each page is a single bit, so a set of pages fits in one int.
  enum Page { kModePage = 1, kPlayerPage = 2, kOpponentPage = 4, kRulesPage = 8, kConfirmPage = 16, kLobbyPage = 32 };
  static constexpr int kPageEnd = 64;  // in every mask, never a page
  // Each mask is the set of pages for one mode, as a sum of Page bits. 0x52 is 64 + 16 + 2, the
  // player and confirmation pages with the end bit; 0x5E adds the opponent (4) and rules (8)
  // pages; 0x7A is 64 + 32 + 16 + 8 + 2. The mode page's bit, 1, is in none of them.
  static constexpr int kMasks[4] = {0x52, 0x5E, 0x7A, 0x62};
  // Values per rule row: row 0 has three (0 to 2), the other rows two (0 and 1).
  static constexpr int kValueCounts[RuleOptions::kRules] = {3, 2, 2, 2, 2, 2};
  static constexpr int kViewingRow = 3, kRainWashesRow = 4;
  static constexpr int kRepeatDelay = 30, kRepeatInterval = 6;  // frames
  static constexpr int kFadeFrames = 60;
  static constexpr int kEffectCursor = 2, kEffectDecide = 3, kEffectCancel = 4;
  static constexpr uint32_t kPlayerColour = 0xFFA95797, kOpponentColour = 0xFFDC9134;

  KoikoiConfig(App* app, int mode);
  ~KoikoiConfig() override;
  void Load() override;
  void Update() override;

  int State() const { return state_; }
  int CurrentPage() const { return page_; }
  int RuleRow() const { return ruleRow_; }
  // The row is not checked: it must lie between 0 and RuleOptions::kRules - 1.
  int Value(int row) const { return values_[row]; }

 private:
  void Setup();
  void NextPage();
  void PreviousPage();
  void EnterPage();
  void StartFadeOut();
  void Leave();
  void Input();
  void ModeInput();
  // Cursor and choice come in by reference, so the same routine can work on the player's members
  // or on the opponent's.
  void CharacterInput(int& cursor, int& choice, TCharactor& slot, uint32_t colour);
  void RulesInput();
  void ConfirmInput();
  bool Moved(int button, bool repeats);

  void Draw();
  void DrawBackground();
  void DrawModePanel();
  void DrawFrameAndSteps();
  void DrawCharacters(bool opponent);
  void DrawRules();
  void DrawConfirm();
  void DrawPortrait(TCharactor& portrait, int frameX, int frameY);

  App* app_;
  Pad& pad_;
  TextureSprite frameSprite_, modeSprite_;
  RectSprite boxes_;
  Fade fade_;
  TCharactor portraits_[8];
  TCharactor chosen_[2];  // player, opponent
  fontTexture nameLabels_[8], levelLabels_[8];
  FontFace font_;
  std::unique_ptr<OptionTextSet> texts_;
  int mode_;
  int state_ = 0;
  int page_ = kModePage;
  int modeIndex_ = 0;
  // -1 lies outside the portrait indexes 0 to 7, so it can stand for no choice yet.
  int playerChoice_ = -1, enemyChoice_ = -1;
  bool exitRequested_ = false;
  int modeCursor_ = 0, playerCursor_ = 0, enemyCursor_ = 0;
  bool hanamiOff_ = false;
  int32_t savedAmeNagare_ = 0;
  int ruleRow_ = 0, ruleTop_ = 0;
  int32_t values_[RuleOptions::kRules] = {};
};
