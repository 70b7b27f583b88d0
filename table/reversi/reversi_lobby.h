// The lobby page of reversi's network configuration: the table games' lobby `tg_Matching` run
// over the reversi configuration scene. The adapter owns the lobby, answers what the lobby asks of
// its configuration scene from the scene's own pictures, icons, texts and settings, and is the
// scene's `ConfigLobby` (set up by play mode, one frame at a time).
#pragma once

#include <cstdint>
#include <memory>

#include "table/engine/lobby/lobby.h"
#include "table/engine/scenes/card_config.h"

class ReversiConfigScene;

class ReversiLobby : public ConfigLobby, public LobbyConfig {
 public:
  explicit ReversiLobby(ReversiConfigScene* scene);
  ~ReversiLobby() override;

  // ConfigLobby: hosting for play mode 2, joining otherwise.
  void Setup(int playMode) override;
  void Update() override;
  const tg_Matching& GetMatching() const { return *matching_; }

  // LobbyConfig.
  LobbyGame GetGame() const override { return LobbyGame::kReversi; }
  App* GetOwner() override;
  Pad& GetPad() override;
  TextureSprite& GetPanelSheet() override;
  TextureSprite& GetIconSheet() override;
  void AnimateCharacters() override;
  void DrawCharacter(int character, uint32_t baseColour, int x, int y) override;
  void DrawBackground() override;
  void DrawRuleName(int rule, int x, int y, int percent, uint32_t colour) override;
  void DrawRuleValue(int rule, int value, int x, int y, int percent, uint32_t colour) override;
  // Reversi's rules are never disabled: there is no placeholder to draw.
  void DrawRulePlaceholder(int, int, int, uint32_t) override {}
  void CopyRuleSettings(uint8_t* buffer) override;
  void SetRuleSettings(const uint8_t* block) override;
  void ResetRuleFlags(uint8_t*) override {}
  void SetState(int state) override;
  void SetPage(int page) override;
  bool IsNetwork() const override;
  void StartFadeOut() override {}

 private:
  ReversiConfigScene* scene_;
  std::unique_ptr<tg_Matching> matching_;
};
