// The configuration frame as the lobby sees it.
#include "table/engine/scenes/card_lobby.h"

// Joins the configuration scene and the network lobby in both directions. Setup and Update pass
// the scene's calls on to the lobby, while the remaining methods answer the lobby's requests from
// the scene's pad, pictures, icons, page and state. The scene is held by plain pointer and is not
// deleted here, so it has to outlive this object.
CardConfigLobby::CardConfigLobby(ConfigScene* scene, LobbyGame game) : scene_(scene), game_(game) {
  // The lobby asks for the game while it is built: the game is known first.
  matching_ = std::make_unique<tg_Matching>(this);
}

CardConfigLobby::~CardConfigLobby() = default;

void CardConfigLobby::Setup(int playMode) {
  matching_->Setup(playMode == 2 ? AdhocManager::kRoleHost : AdhocManager::kRoleClient);
}

void CardConfigLobby::Update() { matching_->Update(); }

App* CardConfigLobby::GetOwner() { return scene_->GetOwner(); }
Pad& CardConfigLobby::GetPad() { return scene_->GetPad(); }
TextureSprite& CardConfigLobby::GetPanelSheet() { return scene_->GetPicture1(); }
TextureSprite& CardConfigLobby::GetIconSheet() { return scene_->GetPicture2(); }

void CardConfigLobby::AnimateCharacters() {
  for (int c = 0; c < DaifugoCharacter::kCharacters; ++c) scene_->GetCharacterIcon(c)->Animate();
}

// The mask keeps the low three bits, so the icon index stays within 0..7; character 9 would draw
// icon 1.
void CardConfigLobby::DrawCharacter(int character, uint32_t baseColour, int x, int y) {
  scene_->GetCharacterIcon(character & 7)->DrawOn(x, y, baseColour);
}

void CardConfigLobby::DrawBackground() { scene_->DrawTiledBackground(); }
void CardConfigLobby::SetState(int state) { scene_->SetState(state); }
void CardConfigLobby::SetPage(int page) { scene_->SetPage(page); }
bool CardConfigLobby::IsNetwork() const { return scene_->GetMode() == 1; }
