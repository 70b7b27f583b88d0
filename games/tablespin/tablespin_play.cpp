// The play scene: the framework calls the slots of scene 2; the match itself lives in the rules
// library and is fed here with this console's pad and answered with the module's sounds, traces,
// swing motions, afterimage and hit spark.
#include "games/tablespin/tablespin_play.h"

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "engine/kit/kitpad.h"
#include "engine/kit/kitrandom.h"
#include "engine/kit/kitsheet.h"
#include "engine/gu/vlibgu.h"
#include "engine/net/vnet.h"
#include "engine/net/vnetlink.h"
#include "engine/system/vlibpad.h"
#include "engine/system/vlibsystem.h"
#include "games/framework/fwlog.h"
#include "games/framework/game.h"
#include "games/framework/mtpad.h"
#include "games/framework/netplay.h"
#include "games/framework/se.h"
#include "games/framework/settings.h"
#include "games/tablespin/tablespin_match.h"
#include "games/tablespin/tablespin_models.h"
#include "games/tablespin/tablespin_view.h"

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

// ---- Overlay ------------------------------------------------------------------------------------
// Where the overlay cells go (pixels): the score board across the top at 16 x 16 a cell, the
// captions as rows of cells at 48 x 48 centred across the screen (the sheet's 32-texel cells
// scaled up so their words read): the game and start row at y 64, the match, server and result
// row at y 116, the roulette's and the streak's row at y 168. The pause menu is a window in the
// middle with its two entries and, below, the streak.
namespace {

constexpr int kFrontLayer = 1;
constexpr int kDigitCell = 143, kPointDigitCell = 171, kLabel1P = 154, kLabelFriend = 155, kLabelCom = 156;
constexpr int kComLabel = 170, kMarker1P = 183, kMarker2P = 184, kCountdown0 = 157, kServeCaption = 153;
constexpr int kContinueCell = 160, kQuitCell = 161, kMatchOver = 162, kGameWord = 181, kOrdinal = 182;
constexpr int kMatchWord = 185, kStartCell = 186, kWonWord = 187, kStreakWord = 188;
constexpr float kBoardY = 8, kPanelX[2] = {8, 328}, kPointsX[2] = {200, 248};
constexpr float kCaptionSize = 48, kRowY[3] = {64, 116, 168};
constexpr float kGrey[3] = {0.5f, 0.5f, 0.5f};

void Cell(int cell, float x, float y, float alpha = 1.0f, float size = 16, const float* rgb = nullptr) {
  const float colour[4] = {rgb ? rgb[0] : 1, rgb ? rgb[1] : 1, rgb ? rgb[2] : 1, alpha};
  if (kitSheet != nullptr) vlibPictureSheet::DrawCellSized(kitSheet, cell, colour, kFrontLayer, x, y, size, size);
}

// A caption: its cells side by side, centred across the screen.
void Caption(std::initializer_list<int> cells, int row, float alpha = 1.0f, const float* rgb = nullptr) {
  float x = 240 - kCaptionSize * float(cells.size()) / 2;
  for (int cell : cells) {
    Cell(cell, x, kRowY[row], alpha, kCaptionSize, rgb);
    x += kCaptionSize;
  }
}

float FadeIn(int frames, int over) { return frames >= over ? 1.0f : float(frames) / float(over); }

int Label(int side) {
  if (side == 0) return kLabel1P;
  return tableMatch.mode == kTsSingle ? kComLabel : kLabelFriend;
}

void ScoreBoard() {
  const TableMatch& m = tableMatch;
  for (int side = 0; side < 2; ++side) {
    Cell(Label(side), kPanelX[side], kBoardY);
    const int markers = tsGamesToWin(m.matchLength);
    for (int g = 0; g < markers; ++g)
      Cell(side == 0 ? kMarker1P : kMarker2P, kPanelX[side] + 24 + 18 * g, kBoardY, g < m.games[side] ? 1.0f : 0.3f);
    const int points = m.points[side] % 100;
    Cell(kPointDigitCell + points / 10, kPointsX[side], kBoardY);
    Cell(kPointDigitCell + points % 10, kPointsX[side] + 16, kBoardY);
  }
}

// "第 N ゲーム" and "3 / 5 ゲーム マッチ".
void GameCaption(float alpha) {
  const TableMatch& m = tableMatch;
  Caption({kOrdinal, kDigitCell + (m.games[0] + m.games[1] + 1) % 10, kGameWord}, 0, alpha);
}
void MatchCaption(float alpha) {
  Caption({kDigitCell + 2 * tsGamesToWin(tableMatch.matchLength) - 1, kGameWord, kMatchWord}, 1, alpha);
}
void StreakCaption(int row) {
  const int s = tableMatch.streak;
  Caption({kDigitCell + s / 100 % 10, kDigitCell + s / 10 % 10, kDigitCell + s % 10, kStreakWord}, row);
}

void PauseMenu() {
  const TableMatch& m = tableMatch;
  const float alpha = m.pauseClosing > 0 ? 1.0f - float(m.pauseClosing) / 6 : FadeIn(m.pauseFrames, 6);
  const kitRect window = {144, 56, 192, 120};
  kitDrawWindow(&window, kFrontLayer);
  Caption({kContinueCell}, 0, alpha, m.pauseCursor == 0 ? nullptr : kGrey);
  Caption({kQuitCell}, 1, alpha, m.pauseCursor == 1 ? nullptr : kGrey);
  if (m.mode == kTsSingle && m.streak >= 1) StreakCaption(2);
}

void Captions() {
  const TableMatch& m = tableMatch;
  const int f = m.stateFrames;
  switch (m.rallyState) {
    case kTsMatchIntro:
      GameCaption(FadeIn(f, 12));
      if (f > 60) MatchCaption(FadeIn(f - 60, 6));
      break;
    case kTsServerRoulette:
      GameCaption(1);
      MatchCaption(1);
      Caption({Label(m.server)}, 2);
      break;
    case kTsGameIntro:
      if (m.games[0] + m.games[1] == 0) GameCaption(1);
      if (f > 60 || f % 20 >= 11) Caption({Label(m.server), kServeCaption}, 1, FadeIn(kTsGameIntroFrames - f, 12));
      break;
    case kTsStartCaption: Caption({kStartCell}, 0, std::min(FadeIn(f, 12), FadeIn(kTsStartCaptionFrames - f, 12))); break;
    case kTsServeSetup:
    case kTsServeWait:
      if (f > 60 && f < 150) Caption({kCountdown0 + 2 - (f - 60) / 30}, 1);
      break;
    case kTsGameWon:
      GameCaption(1);
      if (f > 30) Caption({Label(m.gameWinner), kWonWord}, 1);
      break;
    case kTsMatchWon:
      Caption({kMatchOver, kMatchOver + 1}, 0);
      if (f > 30) Caption({Label(m.matchWinner), kWonWord}, 1);
      if (m.mode == kTsSingle && m.matchWinner == 0 && f > 60) StreakCaption(2);
      break;
    case kTsPause: PauseMenu(); break;
    default: break;
  }
}

}  // namespace

void PLdrawRally() {
  ScoreBoard();
  Captions();
}
