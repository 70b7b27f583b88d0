// Daifugo's rule rows and settings block as the lobby sees them.
#include "table/daifugo/daifugo_lobby.h"

#include "table/daifugo/daifugo_config.h"

// Adapts the daifugo configuration scene to the calls of the shared lobby. Drawing goes to the
// scene with a box of -1 by -1, which switches centring off, and settings cross as raw bytes.
DaifugoLobby::DaifugoLobby(DaifugoConfigScene* scene) : CardConfigLobby(scene, LobbyGame::kDaifugo), scene_(scene) {}

// The lobby places its texts itself: no centring box.
void DaifugoLobby::DrawRuleName(int rule, int x, int y, int percent, uint32_t colour) {
  scene_->DrawRowLabel(rule, x, y, -1, -1, percent, colour);
}

void DaifugoLobby::DrawRuleValue(int rule, int value, int x, int y, int percent, uint32_t colour) {
  scene_->DrawChoice(rule, value, x, y, -1, -1, percent, colour);
}

void DaifugoLobby::DrawRulePlaceholder(int x, int y, int percent, uint32_t colour) {
  scene_->DrawDisabled(x, y, -1, -1, percent, colour);
}

void DaifugoLobby::CopyRuleSettings(uint8_t* buffer) { scene_->GetSettings().Write(buffer); }

void DaifugoLobby::SetRuleSettings(const uint8_t* block) { scene_->SetRuleSettings(block); }

// Edits the caller's bytes in place: they are unpacked into a local block, its flags are worked
// out again, and the block is packed back. The scene's own settings stay as they were.
void DaifugoLobby::ResetRuleFlags(uint8_t* settings) {
  DaifugoSettings block = DaifugoSettings::Read(settings);
  DaifugoConfigScene::ResetRuleFlags(block);
  block.Write(settings);
}
