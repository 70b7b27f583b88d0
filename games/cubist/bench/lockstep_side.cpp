// One console of the lockstep benchmark. The host takes the first guest and starts once START has
// rested its 60 frames; the guest asks to join the first room it hears. After the start
// synchronisation every frame steps the world and times the pad step, whose game wait holds the
// frame until the partner's pad of the frame has come.
#include "games/cubist/bench/lockstep_side.h"

#include <chrono>

#include "engine/graphics/v3dworld.h"
#include "games/cubist/game/cubist_game.h"
#include "games/cubist/modes/cubist_title.h"
#include "games/cubist/net/cubist_net.h"
#include "games/cubist/net/cubist_pad.h"

namespace {

constexpr int kLobbyFrames = 1800;  // frames (60 s) the lobby may take
constexpr int kHostLobbyId = 32;

void WorldFrame() {
  gWorld->IsSkipped();
  gWorld->Step();
}

// The automatic player of the lobby.
void Drive(bool host) {
  localPad = {};
  if (host) {
    menuRow[kHostLobbyId] = 2;
    if (hostStartFrames == 60 && hostStarting == 0) localPad.pressed = kPadCircle;
  } else if (roomsFound > 0 && netObject && netObject->GetMyIndex() < 1 && joinedLevel == 9) {
    roomCursor = 0;
    localPad.pressed = kPadCircle;
  }
}

// The lobby, the start synchronisation and the frames on a set-up link.
int Play(bool host, int frames, std::vector<double>* stepMs) {
  for (int f = 0; lobbyState != 2; ++f) {
    if (f > kLobbyFrames || lobbyState == 4) return 2;
    Drive(host);
    CubistNetPadStep();
    if (!host && joinedLevel == 9 && netObject->GetMyIndex() >= 1) joinedLevel = 0;
    WorldFrame();
  }
  if (!cubist_pad_vnet_check_connect()) return 3;
  for (int f = 0; f < frames; ++f) {
    WorldFrame();
    const auto start = std::chrono::steady_clock::now();
    const int ok = cubist_pad_update();
    stepMs->push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (!ok) return 4;
  }
  CubistNetGameEnd();
  return 0;
}

}  // namespace

int CubistLockstepSide(bool host, int frames, std::vector<double>* stepMs) {
  gWorld = new vlib::graphics::v3dWorld();
  joinedLevel = 9;
  // As the host lobby's menu starts: a repetition in the same process starts clean.
  hostStarting = 0;
  hostStartFrames = 0;
  const int r = cubist_pad_vnet_Initialize(host ? 1 : 0) != 0 ? 1 : Play(host, frames, stepMs);
  // The link ends on every path, so that the next repetition meets no link of this one.
  cubist_pad_vnet_Terminate();
  delete gWorld;
  gWorld = nullptr;
  return r;
}
