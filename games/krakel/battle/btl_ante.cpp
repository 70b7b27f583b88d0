// The ante battle. Its ante value comes from member 0's block, outside input: a value that does not
// index the throw table is refused before anything moves, alike on every console, since all of
// them read the same block.
#include "games/krakel/battle/btl_ante.h"

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dworld.h"
#include "engine/io/vlibtexture.h"
#include "engine/system/vlibsystem.h"
#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_hooks.h"
#include "games/krakel/battle/btl_item.h"
#include "games/krakel/battle/btl_menu.h"
#include "games/krakel/battle/btl_net.h"
#include "games/krakel/battle/btl_pad.h"
#include "games/krakel/battle/btl_revenant.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"
#include "platform/kernel/log.h"

using vlib::graphics::v2dBase;

namespace {

// Also sizes the losers' array: with one slot taken by the winner at most four entries are filled,
// so a zero stays behind them as the end mark PlaceItems relies on.
constexpr int kSlots = 5;
// At 2 a frame this lasts 150 frames. Rounded up to seconds, the display starts at (298 + 59) / 60
// = 5, shows 1 at the last nonzero value, 2, and reaches 0 exactly when the wait ends.
constexpr int kCountdownTicks = 300;     // the winner's wait: 2 a frame
constexpr int kHandShakeFrames = 30;     // frames of update and world after each hand-shake
constexpr int kOverFrames = 30;          // frames after the end hand-shake
constexpr int kBlinkOn = 30, kBlinkOff = 60;  // frames of the symbol's blink
constexpr std::uint16_t kPadLap = BPAD_LEFT | BPAD_B, kPadOn = BPAD_LEFT, kPadThrow = BPAD_A;
constexpr BtlAnteCell kLapEnd = {7, 10};

// Items and throw positions by member count 2..5.
const BtlAnteItems kItems[4] = {
    {{{7, 6}}, {3, 4}, {11, 4}},
    {{{11, 4}, {11, 6}}, {7, 4}, {7, 6}},
    {{{3, 4}, {3, 6}, {11, 4}}, {7, 4}, {7, 6}},
    {{{3, 4}, {3, 6}, {11, 4}, {11, 6}}, {7, 4}, {7, 6}},
};
// Indexed by member count - 2, then by the ante value 0..members. Each position shares its column
// with the item it stands for: with two members, value 0 throws from (7, 10) at the part on (7,
// 6). Short rows end in zero cells, which BtlAnteThrowPos keeps out of reach.
const BtlAnteCell kThrows[4][kAnteMembersMax + 1] = {
    {{7, 10}, {3, 0}, {11, 0}},
    {{11, 0}, {11, 10}, {7, 0}, {7, 10}},
    {{3, 0}, {3, 10}, {11, 0}, {7, 0}, {7, 10}},
    {{3, 0}, {3, 10}, {11, 0}, {11, 10}, {7, 0}, {7, 10}},
};

bool CountOk(int members) { return members >= kAnteMembersMin && members <= kAnteMembersMax; }

// The panel's pieces on "menu_p08" and its layout on the screen (pixels).
struct Piece {
  float x, y, w, h;
};
constexpr Piece kWindow = {160, 222, 32, 32}, kTitle = {0, 170, 104, 24}, kLine = {104, 170, 152, 16};
// The first index is the blink phase, the second the left or right half of the symbol.
constexpr Piece kSymbol[2][2] = {{{0, 196, 40, 40}, {40, 196, 40, 40}}, {{80, 196, 40, 40}, {120, 196, 40, 40}}};
constexpr Piece kSecondsLabel = {160, 196, 96, 24};
// In the order of the prize codes: 0 skull, 1 network, 2 a member's part.
constexpr Piece kMessages[3] = {{150, 0, 106, 24}, {150, 26, 106, 24}, {150, 52, 106, 24}};
constexpr Piece kDigitCell = {1, 143, 18, 22};  // on "bt_menu01", 19 pixels apart
constexpr float kDigitPitch = 19;
constexpr char kSourceDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/";

struct Panel {
  BtlAntePanel state{};
  v2dBase* frame = nullptr;
  int sheet = -1, digits = -1;  // texture indices
};
Panel gPanel;

// Both pieces are x, y, width, height; the source is turned into two corner points. Swapping only
// the corners' x values mirrors the picture left to right.
void Sprite(const Piece& screen, int texture, const Piece& source, bool flipX = false) {
  const float rect[4] = {screen.x, screen.y, screen.w, screen.h};
  float corners[4] = {source.x, source.y, source.x + source.w, source.y + source.h};
  if (flipX) std::swap(corners[0], corners[2]);
  const float white[4] = {1, 1, 1, 1};
  gPanel.frame->DrawSpriteAt(rect, corners, texture, white, 0);
}

// The sheet holds just the left half of the window, so it is stretched over half the width and
// drawn again mirrored. Window(104, 80, 376, 192) gives two pieces 136 wide, meeting at x 240.
void Window(float left, float top, float right, float bottom) {
  const float half = (right - left) / 2;
  Sprite({left, top, half, bottom - top}, gPanel.sheet, kWindow);
  Sprite({left + half, top, half, bottom - top}, gPanel.sheet, kWindow, true);
}

// Draws the last decimal digit only: 5 is taken from x 1 + 19 * 5 = 96. Callers pass small
// positive numbers, seconds up to 5 or a member number from 1.
void Digit(const Piece& screen, int d) {
  Sprite(screen, gPanel.digits, {kDigitCell.x + kDigitPitch * float(d % 10), kDigitCell.y, kDigitCell.w, kDigitCell.h});
}

// Each console's part of the wait: the winner holds 9 while its panel runs and the countdown
// lasts, every other member 12 at once.
struct Wait {
  int winner = -1, own = -1, countdown = kCountdownTicks;
  bool busy = true;
};
Wait gWait;

// The winner stops holding the others back as soon as either A ends its panel or the countdown
// reaches 0. A loser pressing A clears its own busy flag too, but that changes nothing in the
// state it reports.
int AnteOwnState() {
  return gWait.own == gWait.winner && gWait.busy && gWait.countdown > 0 ? kNetStateAnte : kNetStateAnteDone;
}
int WagerState() { return kNetStateWager; }

// The sprites are renewed before the world frame runs. With 0 seconds a panel still in mode 0
// draws nothing, so frames after the wait need no change of mode to hide it.
void DrawFrame(int seconds) {
  if (v2dBase* hud = BtlStageGetLayer()) hud->ClearSprites();
  BtlAntePanelDraw(seconds);
  BtlWorldFrame();
}

// One pass of the winner's wait: the panel, the countdown and the world.
void WaitFrame() {
  if (BtlAntePanelUpdate(BtlPadGetLocal()) == 0) gWait.busy = false;
  // Stops at 0 instead of going below, since the wait's end and the seconds shown both depend on
  // it.
  gWait.countdown = gWait.countdown > 2 ? gWait.countdown - 2 : 0;
  DrawFrame((gWait.countdown + 59) / 60);
}
void PlainFrame() { DrawFrame(0); }

bool Networked() { return BtlSetupGetMode() == kBtlModeVersus && NetIsActive(); }

// The argument types are deduced from the hook and from the values alike, so they must match
// exactly: a hook called with 0 has to take an int. A null hook is skipped.
template <typename... A>
void Call(void (*fn)(A...), A... args) {
  if (fn) fn(args...);
}

// The members' hand-shakes before the play: the winner's wait, then the wager start, then game
// mode. 0 or -1.
int AgreeStart() {
  if (!Networked()) {
    // Without a network no other member has to agree: the wait ends on A or after at most 150
    // frames.
    for (; gWait.busy && gWait.countdown > 0;) WaitFrame();
    return 0;
  }
  // The or-chain stops at the first failure, so the settling frames run only after a successful
  // hand-shake.
  if (BtlNetAwaitAll(AnteOwnState, kNetStateAnteDone, WaitFrame) != 0 || BtlNetSettle(kHandShakeFrames) != 0) return -1;
  // Mode 1 matches neither drawing branch, so the panel stays empty until the result is due.
  BtlAntePanelGet().mode = 1;
  if (BtlNetAwaitAll(WagerState, kNetStateWager, PlainFrame) != 0 || BtlNetSettle(kHandShakeFrames) != 0) return -1;
  return ChangeGameMode();
}

// One scripted frame: the winner's pad from the script, then the battle objects. False once the
// play is over.
bool PlayFrame(int& s, int winner, BtlAnteCell throwAt, BtlAntePrize prize, std::uint32_t& frame) {
  const BtlLoopHooks& hooks = BtlGetLoopHooks();
  BtlGatherPads(Networked() ? NetGetMemberCount() : kSlots - 1);
  if (BtlGetPhase() == kPhaseRun) BtlAdvanceClock();
  // Kept because the script changes s by reference; comparing the two values afterwards finds the
  // one frame in which the lap ends.
  const int step = s;
  const std::uint32_t pad = BtlAnteScriptPad(s, kSprKindRevenantFirst + winner, throwAt);
  if (step == 0 && s != 0) platform::logf("krakel: ante lap over elapsed %u", unsigned(BtlGetElapsed()));
  // Written after the pads were gathered, so the script's buttons replace whatever was gathered
  // for the winner, and before the objects step and act on them.
  BtlPsSetPad(winner, &pad);
  if (Networked()) BtlNetTraceFrame(frame);
  ++frame;
  const int phase = BtlGetPhase();
  if ((phase == kPhaseRun || phase == kPhaseJudgeWait || phase == kPhaseTimeUp) && hooks.sprObjStep)
    SprObjForEach(hooks.sprObjStep);
  Call(hooks.fireUpdate);
  Call(hooks.softUpdate);
  Call(hooks.itemUpdate);
  Call(hooks.messageUpdate);
  Call(hooks.pbDrive);
  Call(hooks.npcDrive);
  // Tested after the script has moved s on. From the throw onwards s rises by one each frame, so
  // the result is filled in once and the panel keeps showing it.
  if (s == kAnteResultStep) {
    BtlAntePanel& panel = BtlAntePanelGet();
    panel.mode = 2;
    panel.result = prize.code;
    panel.resultDigit = prize.member;
    platform::logf("krakel: ante prize code %d member %d elapsed %u", prize.code, prize.member,
                   unsigned(BtlGetElapsed()));
  }
  // No button is passed, so this only advances the blink; the return value has no use here.
  BtlAntePanelUpdate(0);
  DrawFrame(0);
  if (Networked()) NetUpdate();
  return s <= kAnteEndStep;
}

// The winner: the first present member whose winner bit is set; -1 when there is none.
int Winner() {
  for (int slot = 0; slot < kSlots; ++slot)
    if (BtlSetupGetKind(slot) != 0 && BtlSetupIsWinner(slot)) return slot;
  return -1;
}

int Members() {
  int n = 0;
  for (int slot = 0; slot < kSlots; ++slot) n += BtlSetupGetKind(slot) != 0;
  return n;
}

// Needs a member count already accepted by BtlAnteThrowPos, as the table pointer is used without a
// test. One part is placed for each loser, in the order of the losers' list, so part i belongs to
// losers[i].
void PlaceItems(int members, const int* losers) {
  const BtlAnteItems& items = *BtlAnteItemsOf(members);
  for (int i = 0; i < members - 1 && losers[i] > 0; ++i)
    BtlItemEntry(items.parts[i].col, items.parts[i].row, kItemCustomPart, kItemEntryAppear, 0);
  BtlItemEntry(items.network.col, items.network.row, kItemNetwork, kItemEntryAppear, 0);
  BtlItemEntry(items.skull.col, items.skull.row, kItemSkull, kItemEntryAppear, 0);
}

int Refuse(const char* what, int value) {
  platform::logf("krakel: ante battle refused: %s %d", what, value);
  return -1;
}

}  // namespace

const BtlAnteItems* BtlAnteItemsOf(int members) {
  return CountOk(members) ? &kItems[members - kAnteMembersMin] : nullptr;
}

// Accepts 0..members inclusive, one value per loser's part plus one each for the network item and
// the skull. On refusal *out is left untouched.
bool BtlAnteThrowPos(int members, int t, BtlAnteCell* out) {
  if (!CountOk(members) || t < 0 || t > members) return false;
  *out = kThrows[members - kAnteMembersMin][t];
  return true;
}

// Example: members in slots 0, 1 and 3 with slot 1 winning give losers {1, 4}. Value 0 or 1 yields
// code 2 with member 1 or 4, value 2 yields the network item with no member, and value 3 the skull
// with the winner's own number, 2.
BtlAntePrize BtlAnteGetPrize(int members, int t, int winnerSlot, const int* losers) {
  if (t == members) return {0, winnerSlot + 1};
  if (t == members - 1) return {1, 0};
  if (t >= 0 && t < members - 1) return {2, losers[t]};
  return {0, 0};
}

// Steps: 0 runs the lap, 1 walks on to the throw position, 2 presses A for a single frame, and
// from 3 on s merely counts frames with no button held. The tests fall through within one call:
// with two members and value 0 the throw position is the lap's end (7, 10), so s goes from 0 to 3
// at once and A is returned in that same frame.
std::uint16_t BtlAnteScriptPad(int& s, int revenantKind, BtlAnteCell throwAt) {
  if (s == 0 && CheckAntiPos(kLapEnd.col, kLapEnd.row, revenantKind)) s = 1;
  if (s == 0) return kPadLap;
  if (s == 1 && CheckAntiPos(throwAt.col, throwAt.row, revenantKind)) s = 2;
  if (s == 1) return kPadOn;
  if (s == 2) {
    s = 3;
    return kPadThrow;
  }
  ++s;
  return 0;
}

BtlAntePanel& BtlAntePanelGet() { return gPanel.state; }

// Destroying first lets it be called again without leaking the frame or textures. The state is
// reset even without a world; then no frame exists, updating still works and drawing does nothing.
void BtlAntePanelCreate() {
  BtlAntePanelDestroy();
  gPanel.state = {};
  vlib::graphics::v3dWorld* world = BtlStageGetWorld();
  if (!world) return;
  vlibSetDataDir(kSourceDir);
  gPanel.sheet = vlibTextureRegistryGet()->Load("menu_p08", "menu_p08.gim");
  gPanel.digits = vlibTextureRegistryGet()->Load("bt_menu01", "bt_menu01.gim");
  gPanel.frame = new v2dBase();
  world->AddFrame(gPanel.frame);
  gPanel.frame->ClearSprites();
}

// Returns 0 when A is pressed, otherwise 1. The blink turns on at count 30 and off at 61, where
// the count restarts from 0, so a cycle takes 61 calls.
int BtlAntePanelUpdate(std::uint16_t pressed) {
  BtlAntePanel& p = gPanel.state;
  ++p.blinkCount;
  if (p.blinkCount == kBlinkOn) p.blink = 1;
  if (p.blinkCount > kBlinkOff) p.blink = p.blinkCount = 0;
  return pressed & BPAD_A ? 0 : 1;
}

void BtlAntePanelDraw(int seconds) {
  if (!gPanel.frame) return;
  // Cleared before the mode is looked at, so a mode with nothing to draw also removes the previous
  // frame's picture.
  gPanel.frame->ClearSprites();
  const BtlAntePanel& p = gPanel.state;
  if (p.mode == 0 && seconds > 0) {
    Window(104, 80, 376, 192);
    Sprite({144, 108, 104, 24}, gPanel.sheet, kTitle);
    Sprite({136, 148, 208, 16}, gPanel.sheet, kLine);
    Sprite({256, 100, 40, 40}, gPanel.sheet, kSymbol[p.blink & 1][0]);
    Sprite({296, 100, 40, 40}, gPanel.sheet, kSymbol[p.blink & 1][1]);
    Sprite({236, 160, 108, 24}, gPanel.sheet, kSecondsLabel);
    Digit({296, 160, 24, 24}, seconds);
  } else if (p.mode == 2) {
    Window(112, 72, 368, 200);
    // A code outside 0..2 falls back to the first message, keeping the index inside the table.
    Sprite({124, 112, 228, 48}, gPanel.sheet, kMessages[p.result >= 0 && p.result < 3 ? p.result : 0]);
    // The network prize carries member 0 and so shows no digit.
    if (p.resultDigit > 0) Digit({124, 136, 24, 24}, p.resultDigit);
  }
}

// May be called at any time, even twice: the null frame and the -1 indices mark what is already
// gone. The frame leaves the world before it is released, so the world doesn't keep a pointer to
// it.
void BtlAntePanelDestroy() {
  if (gPanel.frame) {
    if (vlib::graphics::v3dWorld* world = BtlStageGetWorld()) world->RemoveFrame(gPanel.frame);
    vlibObjectRelease(gPanel.frame);
    gPanel.frame = nullptr;
  }
  for (int* picture : {&gPanel.sheet, &gPanel.digits}) {
    if (*picture >= 0) vlibTextureRegistryGet()->Release(*picture);
    *picture = -1;
  }
}

// Describes the pieces in the sheet's own pixels, sharing the constants the drawing uses so both
// stay in step. The seconds' label is 96 wide but drawn 108 wide; the digit at screen offsets
// 60..84 thus covers about 53..75 of it, inside the empty region 52..76.
std::vector<BtlMenuRegion> BtlAnteRegions() {
  auto region = [](const Piece& p, const char* name, int kind) { return BtlMenuRegion{3, p.x, p.y, p.w, p.h, name, kind}; };
  return {region(kWindow, "", kRegionFrame),
          region(kTitle, "ANTE", kRegionLabel),
          region(kLine, "THE WINNER THROWS", kRegionLabel),
          region(kSymbol[0][0], "O", kRegionLabel),
          region(kSymbol[0][1], "K", kRegionLabel),
          region(kSymbol[1][0], "O", kRegionDimmed),
          region(kSymbol[1][1], "K", kRegionDimmed),
          // The digit covers the middle of the seconds' label: its words stand either side.
          region({kSecondsLabel.x, kSecondsLabel.y, 52, kSecondsLabel.h}, "LEFT", kRegionLabel),
          region({kSecondsLabel.x + 52, kSecondsLabel.y, 24, kSecondsLabel.h}, "", kRegionFrame),
          region({kSecondsLabel.x + 76, kSecondsLabel.y, 20, kSecondsLabel.h}, "S", kRegionLabel),
          region(kMessages[0], "SKULL", kRegionLabel),
          region(kMessages[1], "NETWORK", kRegionLabel),
          region(kMessages[2], "PART OF", kRegionLabel)};
}

// Checks the winner and the ante value first, then sets the scene, waits for all members to agree,
// plays the script and makes the end hand-shake. Returns 0 on success and -1 for a refusal or a
// failed start or play; once the panel is created, every path runs down to its destruction.
int btl_AntiLoop() {
  const int members = Members(), winner = Winner(), t = BtlSetupGetAnteRand();
  BtlAnteCell throwAt{};
  if (winner < 0) return Refuse("no winner among", members);
  if (!BtlAnteThrowPos(members, t, &throwAt)) return Refuse("ante value", t);
  BtlHudRelease();
  BtlCharaRemoveOthers(winner);
  Call(BtlGetLoopHooks().cameraUpdate, 0);
  SetAntiRevenant();
  // Member numbers are slot + 1, so 0 can mean "none".
  int losers[kSlots] = {};
  for (int slot = 0, n = 0; slot < kSlots; ++slot)
    if (BtlSetupGetKind(slot) != 0 && slot != winner) losers[n++] = slot + 1;
  BtlSetEntryLock(0);
  PlaceItems(members, losers);
  const BtlAntePrize prize = BtlAnteGetPrize(members, t, winner, losers);
  platform::logf("krakel: ante battle members %d winner %d value %d throw %d %d", members, winner, t, throwAt.col,
                 throwAt.row);
  BtlAntePanelCreate();
  BtlSetPhaseOnly(kPhaseRun);
  // The wait is global because the state and frame callbacks take no arguments. It must be reset
  // and given both slots before AgreeStart, or values from an earlier battle would decide this
  // one.
  gWait = Wait{};
  gWait.winner = winner;
  gWait.own = Networked() ? NetOwnIndex() : 0;
  int result = AgreeStart();
  std::uint32_t frame = 0;
  for (int s = 0; result == 0;) {
    // The network step comes before each played frame, and its failure ends the loop through
    // result; a finished script leaves by break with result still 0.
    if (Networked() && Battle_NetLoop() != 0) result = -1;
    else if (!PlayFrame(s, winner, throwAt, prize, frame)) break;
  }
  if (result == 0 && Networked()) {
    BtlNetSendOn();
    result = BattleNetSetflag();
  }
  // Only a successful end gets these frames. They leave the panel's state alone, so the prize
  // message stays on the screen until the panel is destroyed.
  if (result == 0)
    for (int f = 0; f < kOverFrames; ++f) PlainFrame();
  BtlAntePanelDestroy();
  platform::logf("krakel: ante battle over %d", result);
  return result;
}
