// The play scene: the framework calls the slots of scene 2; the match itself lives in the rules
// library and is fed here with this console's pad and answered with the module's sounds, traces,
// swing motions, afterimage and hit spark.
#include "games/tablespin/scene/tablespin_play.h"

#include <cstddef>
#include <cstdint>

#include "engine/gu/vlibgu.h"
#include "engine/kit/kitpad.h"
#include "engine/kit/kitrandom.h"
#include "engine/kit/kitsheet.h"
#include "engine/net/vnet.h"
#include "engine/net/vnetlink.h"
#include "engine/system/vlibpad.h"
#include "engine/system/vlibsystem.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/net/mtpad.h"
#include "games/framework/net/netplay.h"
#include "games/framework/scene/game.h"
#include "games/framework/setup/settings.h"
#include "games/framework/sound/se.h"
#include "games/tablespin/play/tablespin_match.h"
#include "games/tablespin/play/tablespin_view.h"
#include "games/tablespin/world/tablespin_models.h"

namespace {

void Sound(int n) { onSound(n); }
void Trace(const char* text) { fwLog("%s", text); }
void Swing(int player, int motion) { setPlayerMotion(player, motion); }
void Afterimage(int alpha) { vlibSetFrameFeedback(alpha, 0, 0, 0, 0); }
// The spark rises from the racket and leans away from the hitter's end of the table.
constexpr FwSparkStyle kSparkStyle = {.size = 40, .speed = 1.5f, .nearRiseZ = -0.5f, .farRiseZ = 0.5f, .endAlpha = 0};
void HitSpark(const float* ball) {
  const float at[3] = {ball[0], -ball[1], ball[2]};  // the world's y runs downward
  showHitSpark(at, kSparkStyle);
}

int PlayMode() {
  if (!vnet_IsNetPlay()) return kTsSingle;
  return mtpad.link.role == kRoleHost ? kTsHost : kTsClient;
}

// One word over what both consoles must agree on each frame: state, counters, score, ball and
// players, and the generator's next draw left untouched (the record alone).
std::uint32_t MatchDigest() {
  const TableMatch& m = tableMatch;
  std::uint32_t h = 2166136261u;
  const auto mix = [&h](const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 16777619u;
  };
  mix(&m.rallyState, sizeof m.rallyState);
  mix(&m.stateFrames, sizeof m.stateFrames);
  mix(m.points, sizeof m.points);
  mix(m.games, sizeof m.games);
  mix(&m.server, sizeof m.server);
  mix(m.ball, sizeof m.ball);
  for (const TsPlayer& p : m.players) mix(&p.x, sizeof p.x);
  mix(&m.flight.type, sizeof m.flight.type);
  return h;
}

// 1P's and 2P's records: this console's pad alone, or both from the lock-step exchange.
void ReadPads() {
  if (tableMatch.mode == kTsSingle) {
    tsPads[0] = {kitPadRecords[0].held, kitPadRecords[0].pressed};
    tsPads[1] = {};
    return;
  }
  for (int i = 0; i < 2; ++i) tsPads[i] = {mtpad.padRecords[i].held, mtpad.padRecords[i].pressed};
}

}  // namespace

void initTablespinModule() {
  tsHooks.sound = Sound;
  tsHooks.trace = Trace;
  tsHooks.swingMotion = Swing;
  tsHooks.afterimage = Afterimage;
  tsHooks.hitSpark = HitSpark;
  tsHooks.endMatch = PLendMatch;
  clearTableModels();
}

void PLsetMode() {
  fwLog("PLsetMode\n");
  GameSceneRecord* r = gameLoop.record;
  for (int s = 1; s <= kSlotLeave12; ++s) r->slot[s] = emptySceneCallback;
  r->slot[kSlotEnter12] = PLenterScene;
  r->slot[kSlotSubMenu] = PLskipSubMenu;
  r->slot[kSlotStart] = PLinitGame;
  r->slot[kSlotRun] = PLrunRally;
  r->slot[kSlotEvery] = PLsyncSceneFlag;
  r->slot[kSlotAfter] = PLplaceObjects;
  r->slot[kSlotDrawSecond12] = PLdrawRally;
  r->slot[kSlotLeave12] = PLexitScene;
  tableMatch.visibleFlags = 0;
}

void PLenterScene() { stopBgm(); }

void PLskipSubMenu() { gameLoop.state = kStateStart; }

void PLsyncSceneFlag() { gameLoop.sceneLight = (gameLoop.enterMark % 2 == 0) ? 1 : 0; }

namespace {

void LeaveForTitle() {
  gameLoop.nextScene = kSceneTitle;
  enterExitMode();
}

void CommunicationError() {
  showNetMessage(netTextError());
  netPlayReset(1);
  LeaveForTitle();
}

// The two-console start: the setup hand-shake (tried again each frame; cross on this console
// cancels it and tells the partner through the cancel bit, which the exchange keeps sending while
// the scene fades out), a wait of 12 frames on the host and 24 on the client, then the game mode within
// 121 frames. Both consoles seed the kit's generator with the host's seed. False while it goes on
// or when it gave up (the scene is then leaving).
bool StartTogether() {
  if (!netPlayErrorCheck()) return LeaveForTitle(), false;
  vlibPadPublished pad{};
  vlibPadRead(&pad);
  if (pad.pressed & kTsPadCross) {
    onSound(10);
    netPlayCancel();
    netPlayReset(0);
    return LeaveForTitle(), false;
  }
  if (!vnet_checksetteistart(2) || !vnet_setsetteiend() || !vnet_checksetteiend(2)) return false;
  kitMtSeed(mtpad.seed);
  const int wait = mtpad.link.role == kRoleHost ? 12 : 24;  // frames
  for (int frame = 0; frame < wait; ++frame) {
    netSubMenuStep();
    if (!netPlayCancelCheck()) return LeaveForTitle(), false;
    if (mtpad.netError) return CommunicationError(), false;
  }
  mtpad.link.inPlay = 1;
  kitMtSeed(mtpad.seed);
  vnet_gamestart(mtpad.link);
  for (int frame = 0;; ++frame) {
    if (mtpad.netError) return CommunicationError(), false;
    if (frame > 120) {
      fwLog("gamestart -- time over\n");
      return CommunicationError(), false;
    }
    if (vnet_isgamemode(mtpad.link) == 1) break;
    netSubMenuStep();
  }
  vnet_SetGameReady(mtpad.link, 0);
  return true;
}

}  // namespace

void PLinitGame() {
  const TablespinSettings& s = gameSettings.tablespin;
  const int mode = PlayMode();
  if (mode != kTsSingle && !StartTogether()) return;
  tsPlayFrames = 0;
  initGame();
  tsStartMatch(mode, s.matchLength, s.difficulty);
  fwLog("tablespin match mode %d length %d difficulty %d camera %d\n", mode, s.matchLength, s.difficulty,
        tsCameraPreset(tableMatch.cameraId, tableMatch.cameraMode));
  placeTableCamera(tableMatch.cameraId);
}

std::int32_t tsPlayFrames = 0;

void PLrunRally() {
  ++tsPlayFrames;
  ReadPads();
  tsRunRally();
  if (tableMatch.mode != kTsSingle) fwLog("tablespin digest %08x\n", MatchDigest());
}

void PLexitScene() {
  playBgm(0);
  tsStopAfterimage();
  tableMatch.visibleFlags = 0;
  netPlayTerminate();
  TsSaveOnLeave();
}

void PLendMatch() {
  fwLog("tablespin match over, streak %d\n", tableMatch.streak);
  if (vnet_IsNetPlay()) {
    mtpad.link.inPlay = 1;
    vnet_GameEnd();
    netPlayReset(1);
  }
  gameLoop.nextScene = kSceneTitle;
  enterExitMode();
}
