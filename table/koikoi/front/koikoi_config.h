// The koi-koi configuration scene: the mode page, then by the chosen mode the player, opponent,
// rules and confirmation pages, writing the rule options into the application and switching it to
// the game or back to the title.
#pragma once

#include <cstdint>
#include <memory>

#include "table/engine/app/table_scene.h"
#include "table/engine/draw/charactor.h"
#include "table/engine/draw/drawable.h"
#include "table/engine/draw/fade.h"
#include "table/engine/draw/rect_sprite.h"
#include "table/engine/lobby/lobby.h"
#include "table/engine/text/labels.h"
#include "table/engine/text/text_sprite.h"
#include "table/koikoi/game/koikoi_options.h"

class App;
class Pad;

// In network play the last page is the lobby, which reads and writes the scene through LobbyConfig.
class KoikoiConfig : public TableScene, public LobbyConfig {
 public:
  enum Page { kModePage = 1, kPlayerPage = 2, kOpponentPage = 4, kRulesPage = 8, kConfirmPage = 16, kLobbyPage = 32 };
  static constexpr int kPageEnd = 64;  // in every mask, never a page
  static constexpr int kMasks[4] = {0x52, 0x5E, 0x7A, 0x62};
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
  int Value(int row) const { return values_[row]; }
  const tg_Matching* Lobby() const { return lobby_.get(); }

  // LobbyConfig.
  LobbyGame GetGame() const override { return LobbyGame::kKoikoi; }
  App* GetOwner() override { return app_; }
  Pad& GetPad() override { return pad_; }
  TextureSprite& GetPanelSheet() override { return frameSprite_; }
  TextureSprite& GetIconSheet() override { return modeSprite_; }
  void AnimateCharacters() override;
  void DrawCharacter(int character, uint32_t baseColour, int x, int y) override;
  void DrawBackground() override;
  void DrawRuleName(int rule, int x, int y, int percent, uint32_t colour) override;
  void DrawRuleValue(int rule, int value, int x, int y, int percent, uint32_t colour) override;
  void DrawRulePlaceholder(int x, int y, int percent, uint32_t colour) override;
  void CopyRuleSettings(uint8_t* buffer) override;
  void SetRuleSettings(const uint8_t* block) override;
  void ResetRuleFlags(uint8_t*) override {}
  void SetState(int state) override { state_ = state; }
  void SetPage(int page) override { page_ = page; }
  bool IsNetwork() const override { return mode_ != 0; }
  void StartFadeOut() override;

 private:
  void Setup();
  void NextPage();
  void PreviousPage();
  void EnterPage();
  void Leave();
  void LobbyFrame();
  void Input();
  void ModeInput();
  void CharacterInput(int& cursor, int& choice, TCharactor& slot, uint32_t colour);
  void RulesInput();
  void ConfirmInput();
  bool Moved(int button, bool repeats);

  void Draw();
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
  int playerChoice_ = -1, enemyChoice_ = -1;
  bool exitRequested_ = false;
  int modeCursor_ = 0, playerCursor_ = 0, enemyCursor_ = 0;
  bool hanamiOff_ = false;
  int32_t savedAmeNagare_ = 0;
  int ruleRow_ = 0, ruleTop_ = 0;
  int32_t values_[RuleOptions::kRules] = {};
  uint8_t packedRules_ = 0;  // the lobby's packing of values_ (the host's, on a client)
  std::unique_ptr<tg_Matching> lobby_;  // network play only
};
