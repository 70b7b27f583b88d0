// The daifugo configuration scene on the shared frame: the three-slot opponent page, the 22-row
// house-rule page and the confirmation page, the enabled flags that tie the rows together, and the
// settings block it hands the game.
#pragma once

#include <cstdint>
#include <memory>

#include "table/daifugo/rules/daifugo_game.h"
#include "table/engine/scenes/card_config.h"

extern const ConfigLook kDaifugoLook;

class DaifugoConfigScene : public ConfigScene {
 public:
  static constexpr int kRows = DaifugoSettings::kRows;
  static constexpr int kOpponents = 3;
  static constexpr int kEffectCursor = 1, kEffectDecide = 2, kEffectBack = 3;
  static constexpr int kVisibleRules = 5, kVisibleConfirm = 6, kLastScroll = kRows - kVisibleConfirm;
  static const uint8_t kChoiceCounts[kRows];
  static const uint8_t kDefaults[kRows];
  static const char* const kRowLabels;
  static const char* const kHelp[kRows];
  static const char* const kChoices[kRows];

  DaifugoConfigScene(App* app, int mode);

  const DaifugoSettings& GetSettings() const { return settings_; }
  int GetRow() const { return row_; }
  int GetFirstRow() const { return firstRow_; }
  int GetScroll() const { return scroll_; }
  int GetOpponentIndex() const { return opponentIndex_; }
  // The enabled flags of a settings block from its choices.
  static void ResetRuleFlags(DaifugoSettings& settings);
  // Defaults, then the received block (the play mode stays the scene's).
  void SetRuleSettings(const uint8_t* bytes);
  // Row label i, choice c of row i and "無効", `percent` of their size and 17·percent/100 high,
  // centred in the box where its size is not negative.
  void DrawRowLabel(int row, int x, int y, int w, int h, int percent, uint32_t colour);
  void DrawChoice(int row, int choice, int x, int y, int w, int h, int percent, uint32_t colour);
  void DrawDisabled(int x, int y, int w, int h, int percent, uint32_t colour);

 protected:
  void OnEnterPage(int page) override;
  void RunGamePage() override;
  void DrawGamePage() override;
  void SetPlayerCharacter(int character) override { settings_.characterIds[0] = character; }

 private:
  void SetDefaults();
  void OpponentInput();
  void RulesInput();
  void ConfirmInput();
  void DrawOpponents();
  void DrawRules();
  void DrawConfirm();
  void DrawArrow(int x, int y, int direction, bool possible, bool held);

  DaifugoSettings settings_;
  std::unique_ptr<SceneText> labels_, disabled_, help_[kRows], choices_[kRows];
  int opponentCursor_ = 0;
  int opponentIndex_ = 0;  // opponents chosen so far, 0..3
  int row_ = 0, firstRow_ = 0;
  int scroll_ = 0;
};

// The settings block copied into the application when the configuration ends with a game.
void CopyDaifugoSettings(void* buffer, TableScene* config);
