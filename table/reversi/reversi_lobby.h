// The lobby page of reversi's network configuration: the shared configuration lobby with
// reversi's option texts and settings block.
#pragma once

#include <cstdint>

#include "table/engine/scenes/card_lobby.h"

class ReversiConfigScene;

class ReversiLobby : public CardConfigLobby {
 public:
  explicit ReversiLobby(ReversiConfigScene* scene);

  void DrawRuleName(int rule, int x, int y, int percent, uint32_t colour) override;
  void DrawRuleValue(int rule, int value, int x, int y, int percent, uint32_t colour) override;
  // Reversi's rules are never disabled: there is no placeholder to draw.
  void DrawRulePlaceholder(int, int, int, uint32_t) override {}
  void CopyRuleSettings(uint8_t* buffer) override;
  void SetRuleSettings(const uint8_t* block) override;
  void ResetRuleFlags(uint8_t*) override {}

 private:
  ReversiConfigScene* scene_;
};
