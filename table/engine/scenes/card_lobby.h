// The lobby page of a network configuration on the shared frame (daifugo, reversi): the table
// games' lobby `tg_Matching` run over the configuration scene. The adapter owns the lobby, answers
// what the lobby asks of the scene from the scene's pictures, icons and pad, and is the scene's
// `ConfigLobby` (set up by play mode, one frame at a time). Each game adds its rule texts and its
// settings block.
#pragma once

#include <memory>

#include "table/engine/lobby/lobby.h"
#include "table/engine/scenes/card_config.h"

class CardConfigLobby : public ConfigLobby, public LobbyConfig {
 public:
  CardConfigLobby(ConfigScene* scene, LobbyGame game);
  ~CardConfigLobby() override;

  // ConfigLobby: hosting for play mode 2, joining otherwise.
  void Setup(int playMode) override;
  void Update() override;

  // LobbyConfig: what the frame holds for every game.
  LobbyGame GetGame() const override { return game_; }
  App* GetOwner() override;
  Pad& GetPad() override;
  TextureSprite& GetPanelSheet() override;
  TextureSprite& GetIconSheet() override;
  void AnimateCharacters() override;
  void DrawCharacter(int character, uint32_t baseColour, int x, int y) override;
  void DrawBackground() override;
  void SetState(int state) override;
  void SetPage(int page) override;
  bool IsNetwork() const override;
  // Only koi-koi's lobby fades its scene out itself.
  void StartFadeOut() override {}

 private:
  ConfigScene* scene_;
  LobbyGame game_;
  std::unique_ptr<tg_Matching> matching_;
};
