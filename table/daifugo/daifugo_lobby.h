// The lobby page of daifugo's network configuration: the shared configuration lobby with the 22
// house-rule rows, their "無効" placeholder and the 68-byte settings block.
#pragma once

#include <cstdint>

#include "table/engine/scenes/card_lobby.h"

class DaifugoConfigScene;

class DaifugoLobby : public CardConfigLobby {
 public:
  explicit DaifugoLobby(DaifugoConfigScene* scene);

  void DrawRuleName(int rule, int x, int y, int percent, uint32_t colour) override;
  void DrawRuleValue(int rule, int value, int x, int y, int percent, uint32_t colour) override;
  void DrawRulePlaceholder(int x, int y, int percent, uint32_t colour) override;
  void CopyRuleSettings(uint8_t* buffer) override;
  void SetRuleSettings(const uint8_t* block) override;
  void ResetRuleFlags(uint8_t* settings) override;

 private:
  DaifugoConfigScene* scene_;
};
