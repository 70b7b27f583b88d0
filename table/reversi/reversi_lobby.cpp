// The reversi configuration scene as the lobby sees it.
#include "table/reversi/reversi_lobby.h"

#include <cstring>

#include "table/reversi/reversi_config.h"

ReversiLobby::ReversiLobby(ReversiConfigScene* scene) : scene_(scene) {
  matching_ = std::make_unique<tg_Matching>(this);
}

ReversiLobby::~ReversiLobby() = default;

void ReversiLobby::Setup(int playMode) {
  matching_->Setup(playMode == 2 ? AdhocManager::kRoleHost : AdhocManager::kRoleClient);
}

void ReversiLobby::Update() { matching_->Update(); }

App* ReversiLobby::GetOwner() { return scene_->GetOwner(); }
Pad& ReversiLobby::GetPad() { return scene_->GetPad(); }
TextureSprite& ReversiLobby::GetPanelSheet() { return scene_->GetPicture1(); }
TextureSprite& ReversiLobby::GetIconSheet() { return scene_->GetPicture2(); }

void ReversiLobby::AnimateCharacters() {
  for (int c = 0; c < DaifugoCharacter::kCharacters; ++c) scene_->GetCharacterIcon(c)->Animate();
}

void ReversiLobby::DrawCharacter(int character, uint32_t baseColour, int x, int y) {
  scene_->GetCharacterIcon(character & 7)->DrawOn(x, y, baseColour);
}

void ReversiLobby::DrawBackground() { scene_->DrawTiledBackground(); }

void ReversiLobby::DrawRuleName(int rule, int x, int y, int percent, uint32_t colour) {
  scene_->DrawRowName(rule, x, y, percent, colour);
}

void ReversiLobby::DrawRuleValue(int rule, int value, int x, int y, int percent, uint32_t colour) {
  scene_->DrawRowValue(rule, value, x, y, percent, colour);
}

void ReversiLobby::CopyRuleSettings(uint8_t* buffer) { CopyReversiSettings(buffer, scene_); }

void ReversiLobby::SetRuleSettings(const uint8_t* block) {
  ReversiPlaySettings settings;
  static_assert(sizeof settings == lobby_settings::kReversiBytes);
  std::memcpy(&settings, block, sizeof settings);
  scene_->SetPlaySettings(settings);
}

void ReversiLobby::SetState(int state) { scene_->SetState(state); }
void ReversiLobby::SetPage(int page) { scene_->SetPage(page); }
bool ReversiLobby::IsNetwork() const { return scene_->GetMode() == 1; }
