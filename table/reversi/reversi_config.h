// The reversi configuration scene on the shared frame: the opponent page, the option page and the
// confirmation page, the page order by play mode, and the play settings it hands over.
#pragma once

#include <cstdint>
#include <memory>

#include "table/engine/scenes/card_config.h"
#include "table/reversi/reversi_game.h"

extern const ConfigLook kReversiLook;

class ReversiConfigScene : public ConfigScene {
 public:
  static constexpr int kRows = 5;
  static constexpr int kValueCounts[kRows] = {3, 5, 5, 5, 2};
  static constexpr uint8_t kDefaults[kRows] = {0, 0, 0, 0, 1};
  static constexpr int kEffectCursor = 0, kEffectDecide = 1, kEffectBack = 2;
  static const char* const kCharacterNames[8];
  static const char* const kRowNames;
  static const char* const kHelp[kRows];
  static const char* const kValueNames[kRows];  // null for the rows shown only as previews

  ReversiConfigScene(App* app, int mode);
  ReversiPlaySettings GetPlaySettings() const;

  int GetOpponent() const { return opponent_; }
  int GetPlayer() const { return player_; }
  int GetOpponentCursor() const { return opponentCursor_; }
  int GetRow() const { return row_; }
  int GetValue(int row) const { return values_[row]; }
  // The lobby's hand-back: characters and option values (the play mode stays the scene's),
  // checked first.
  void SetPlaySettings(const ReversiPlaySettings& settings);
  static ReversiPlaySettings CheckedSettings(const ReversiPlaySettings& settings);
  // A row's name, and a value's name (a small sample for the rows shown only as previews).
  void DrawRowName(int row, int x, int y, int percent, uint32_t colour);
  void DrawRowValue(int row, int value, int x, int y, int percent, uint32_t colour);

 protected:
  void OnEnterPage(int page) override;
  void RunGamePage() override;
  void DrawGamePage() override;
  void SetPlayerCharacter(int character) override { player_ = character; }

 private:
  void CharacterInput();
  void OptionsInput();
  void ConfirmInput();
  void DrawCharacters();
  void DrawOptions();
  void DrawConfirm();
  void DrawPreview(int row, int x, int y);
  void DrawSwatch(int row, int value, int x, int y);
  void SetDefaults();

  TextureSprite disc_, back_, board_;
  std::unique_ptr<SceneText> rowNames_, help_[kRows], valueNames_[kRows];
  int player_ = -1, opponent_ = -1;
  int opponentCursor_ = 0;
  uint8_t values_[kRows] = {};
  int row_ = 0;
  int preview_ = 0;  // 0..139 frames
};

// The settings block copied into the application when the configuration ends with a game.
void CopyReversiSettings(void* buffer, TableScene* config);
