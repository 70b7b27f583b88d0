// Reversi's option texts and settings block as the lobby sees them.
#include "table/reversi/reversi_lobby.h"

#include <cstring>

#include "table/reversi/reversi_config.h"

// Hands the shared lobby's drawing and settings calls to the reversi configuration scene, reached
// through a pointer the lobby does not own.
ReversiLobby::ReversiLobby(ReversiConfigScene* scene) : CardConfigLobby(scene, LobbyGame::kReversi), scene_(scene) {}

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
  // Copies through a local struct because a byte pointer promises no alignment; the assertion
  // fails the build if struct and block sizes differ.
  std::memcpy(&settings, block, sizeof settings);
  scene_->SetPlaySettings(settings);
}
