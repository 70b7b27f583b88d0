// A two-console test module on the framework's net units, built in the shooting form
// (FW_NETPAIR_FORM 0) and the table-tennis form (1). One console per process (--console N) runs
// the game's setup screen from the fixture disc's placeholder sheet (--disc): its pages, drawn
// every frame, lead through "マルチ" to the host-or-client page and the lobby, as the launch
// argument says:
//   host              sets up a room and starts as soon as a client is in it;
//   client            joins the first room it finds and waits for the start;
// followed by options: "settings=W" the host's settings word (see Settings below), "cancel" the
// client cancels once the game has ended, "hold=N" the host starts N frames after a client came,
// "await=N" the client asks to join a room it found only N frames after it was first listed (so
// that the room has filled meanwhile), "frames=N" play frames (600),
// "then-host" a client that was refused sets up a room of its own, "shots" screenshots of the
// lobby's screens into the Memory Stick folder when their states are first drawn (logged as
// "shot NAME").
// The keys of the main page and of the host-or-client page come from the console's input script;
// an automatic player presses the keys that wait on the partner (the host's START once a client is
// in the room, the client's join once a room is listed) and those of the options.
// Its stub play scene moves one square per player from the exchanged pads (L and R left and
// right, triangle and square up and down) for 600 frames, logging per frame the frame number and a
// digest of the squares, both pad records, the seed and the settings. It logs the lobby's pages
// and states and every change of the ticker's text. The script also answers the layer's error
// dialogs.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/graphics/v3dworld.h"
#include "engine/kit/kitgame.h"
#include "engine/kit/kitpad.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibpad.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vlibtext.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/app/fwmodule.h"
#include "games/framework/net/mgmenuguty.h"
#include "games/framework/net/mtpad.h"
#include "games/framework/net/netlobby.h"
#include "games/framework/net/netplay.h"
#include "games/framework/scene/game.h"
#include "games/framework/setup/setup.h"
#include "games/framework/sound/se.h"
#include "games/framework/tests/fw_fixture_sheet.h"
#include "games/framework/text/numtext.h"
#include "games/framework/text/telop.h"
#include "platform/io/io.h"
#include "platform/kernel/display.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/kernel/screen.h"
#include "sound/engine/vxsoundpsp.h"

#ifndef FW_NETPAIR_FORM
#error FW_NETPAIR_FORM selects the form
#endif

namespace {

const MtpadForm& kForm = FW_NETPAIR_FORM == 0 ? mtpadShooting : mtpadTablespin;
const FwSetupGame& kSetup = FW_NETPAIR_FORM == 0 ? fwSetupShooting : fwSetupTablespin;
constexpr int kGiveUpFrames = 9000;  // frames before a stuck console reports and ends
constexpr int kAfterGameFrames = 120;
constexpr int kSetupGiveUp = 600;    // frames of the setup hand-shake and the game-mode wait
constexpr std::uint32_t kCircle = 0x2000, kUp = 0x10;
constexpr std::uint32_t kL = 0x100, kR = 0x200, kTriangle = 0x1000, kSquare = 0x8000;
constexpr const char* kDir = fwtest::kFixtureDir;

struct Options {
  std::string role;
  int settings = 0;
  bool cancel = false, thenHost = false;
  int hold = 0;
  int await = 0;  // frames (vertical blanks of the lobby) between a room listed and the join
  bool shots = false;
  int frames = 600;
};
Options gOptions;
int gClientFrames = 0;  // host: lobby frames with a client in the room
int gListedFrames = 0;  // client: lobby frames with a room listed
bool gSecondRound = false;  // a refused client setting up its own room

MtpadSettings gSettings;
std::int32_t gPlayFrame = 0;
std::string gTickerShown;
vlibPadPublished gInjected{};  // the automatic player's keys of this frame

// ---- The sheet of the fixture disc and the setup scene's record ---------------------------------

// Shooting's machine has six slots, table tennis's twelve.
const FwMachineRules kRules{.form = FW_NETPAIR_FORM == 0 ? FwMachine::SixExit7 : FwMachine::Twelve};
const FwSceneSetups kSceneSetups{};
bool Twelve() { return kRules.form == FwMachine::Twelve; }
// The module's record: the machine and the fixture disc's tone banks as its cues.
const char* const kSe[15] = {"dtse01", "dtse02", "dtse03", "dtse04", "dtse05", "dtse06", "dtse07", "dtse08",
                             "dtse09", "dtse10", "dtse11", "dtse12", "dtse13", "dtse14", "dtse15"};
FwModule Module() {
  FwModule m{};
  m.name = "fw_netpair";
  m.shell = FwShell::Short;
  m.machine = kRules;
  m.dataDir = m.soundDir = kDir;
  m.sound = {kSe, 15, nullptr, 0};
  return m;
}
const FwModule kModule = Module();
void Slot(int six, int twelve) {
  if (SceneCallback c = gameLoop.record->slot[Twelve() ? twelve : six]) c();
}

void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Say(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::printf("fw_netpair: ");
  std::vprintf(format, ap);
  va_end(ap);
  std::printf("\n");
  std::fflush(stdout);
}

// A change of the ticker's text goes to the log (in UTF-8).
void NoteTicker() {
  const char* text = telopState.text ? telopState.text : "";
  if (gTickerShown == text) return;
  gTickerShown = text;
  char readable[256];
  vlibSjisToUtf8(text, readable, sizeof readable);
  Say("ticker \"%s\"", readable);
}

void ClearScreen() {
  v3dTextAreaReset();
  kitClear2dLayers();
}

// One frame outside the setup screen: the ticker stepped and drawn, one world frame.
void Frame() {
  ClearScreen();
  telopUpdate();
  telopDrawCopies();
  NoteTicker();
  stepWorldFrame();
}
// A net message frame's own drawing: the cleared screen (the message's ticker is drawn after it).
void MessageFrame(int) {
  mtpadClearScreen();
  NoteTicker();
}

// A picture of the frame drawn last, written to the Memory Stick folder as NAME.png, once per
// name: asked for after a frame's world step, taken after the next one, when that frame is shown.
std::string gShotWanted;
void TakeWantedShot() {
  static std::string taken = "|";
  const std::string name = gShotWanted;
  gShotWanted.clear();
  if (name.empty() || taken.find("|" + name + "|") != std::string::npos) return;
  taken += name + "|";
  void* top = nullptr;
  platform::display::Frame frame;
  sceDisplayGetFrameBuf(&top, &frame.stride, &frame.format, sce::kSetBufNextFrame);
  frame.address = platform::memory::toConsole(top);
  platform::display::writePng(platform::hostOptions().ms + "/" + name + ".png", platform::display::frameRgba(frame),
                              480, 272);
  Say("shot %s", name.c_str());
}
void Shot(const char* name) {
  if (gOptions.shots && gShotWanted.empty()) gShotWanted = name;
}

void ReadSettings(MtpadSettings* out) { *out = gSettings; }
void WriteSettings(const MtpadSettings& in) { gSettings = in; }
std::uint32_t FreshSeed() { return std::uint32_t(pstime()); }

// The settings of a host from its settings word: bit 0 time limit or match length, bit 1
// difficulty, bits 2-6 weekly key 1, bits 7-11 key 2, bit 12 key 3.
MtpadSettings Settings(int word) {
  MtpadSettings s{};
  if (kForm.kind == MtpadKind::Tablespin) {
    s.matchLength = word & 1;
    s.difficulty = (word >> 1) & 1;
    return s;
  }
  s.timeLimit = word & 1;
  s.keys[0] = (word >> 2) & 31;
  s.keys[1] = (word >> 7) & 31;
  s.keys[2] = (word >> 12) & 1;
  return s;
}

// The setup screen's settings record follows the settings the room offers.
void StoreSetupSettings() {
  gameSettings.shooting.timeLimit = gSettings.timeLimit;
  gameSettings.tablespin.matchLength = gSettings.matchLength;
  gameSettings.tablespin.difficulty = gSettings.difficulty;
}

void LogSettings(const char* who) {
  Say("%s settings time %d keys %d %d %d length %d difficulty %d seed %08x", who, gSettings.timeLimit,
      gSettings.keys[0], gSettings.keys[1], gSettings.keys[2], gSettings.matchLength, gSettings.difficulty,
      mtpad.seed);
}

// The script's pad with the automatic player's keys of this frame added.
vlibPadPublished ReadPad() {
  vlibPadPublished pad{};
  vlibPadRead(&pad);
  pad.held |= gInjected.held;
  pad.pressed |= gInjected.pressed;
  return pad;
}
vnetMemberRecord Record(const vlibPadPublished& pad) {
  return {pad.held, pad.pressed, pad.released, pad.repeat, pad.analog};
}

struct Digest {
  std::uint32_t hash = 2166136261u;
  void Word(std::uint32_t w) {
    for (int i = 0; i < 4; ++i) hash = (hash ^ ((w >> (8 * i)) & 0xFF)) * 16777619u;
  }
};

bool SlideAtRest() { return isSlideFinished() && !setupState.pagePending; }

// The automatic player's keys for this lobby frame: what waits on the partner or on an option.
void Drive() {
  gInjected = {};
  const int page = setupState.page;
  if (page == netLobby.choicePage && gSecondRound && SlideAtRest()) {
    netLobby.choiceCursor = 1;
    gInjected.pressed = kCircle;
  } else if (page == netLobbyHostPage() && netLobby.hostState == 3 && mtpad.present[1] == 1) {
    // With a client present the cursor goes up to START, then circle (after the exchange settles).
    if (netLobby.hostCursor != 0) gInjected.held = kUp;
    else if (mtpad.lastCount == 2 && mtpad.holdFrames == 0 && gClientFrames > gOptions.hold) gInjected.pressed = kCircle;
  } else if (page == netLobbyClientPage() && netLobby.clientState == 2 && netLobby.roomCount > 0) {
    if (gListedFrames++ == 0) Say("a room is listed");
    if (gListedFrames > gOptions.await) gInjected.pressed = kCircle;
  }
}

// The screens worth a picture, taken the first time their state is drawn.
void Shots() {
  const int page = setupState.page;
  if (!SlideAtRest()) return;
  if (page == netLobby.choicePage && !mtpad.link.linkUp) Shot("choice");
  if (page == netLobbyHostPage() && netLobby.hostState == 3) Shot(mtpad.present[1] == 1 ? "host-client" : "host-alone");
  if (page == netLobbyClientPage() && netLobby.clientState == 2 && netLobby.roomCount > 0) Shot("client-list");
  if (page == netLobbyClientPage() && netLobby.clientState == 3) Shot("client-wait");
}

void LogLobby() {
  static int shownPage = -1;
  if (setupState.page != shownPage) Say("lobby page %d", setupState.page);
  shownPage = setupState.page;
}

// The setup scene until this console leaves for play (true) or the lobby gives up (false): one
// pass a frame of the scene's update and draws, with the link's upkeep between them.
bool Lobby() {
  for (int frame = 0; frame < kGiveUpFrames; ++frame) {
    const int before = setupState.page;
    Drive();
    clearSeOnceFlags();
    const vlibPadPublished pad = ReadPad();
    kitPadSet(&pad);
    NetPadStep(Record(pad));
    ClearScreen();
    Slot(kSlotStep6, kSlotSubMenu);
    LogLobby();
    if (gameLoop.state == kStateLeave) {
      Slot(kSlotLeave6, kSlotLeave12);
      return gameLoop.nextScene == kScenePlay;
    }
    // Back on the host-or-client page after a failure or a refusal: the round ends there.
    if (before != setupState.page && setupState.page == netLobby.choicePage && before > netLobby.choicePage)
      return Say("lobby back on the host-or-client page"), false;
    if (mtpad.link.linkUp && !mtpad.netError) {
      vnet_Update();
      vnet_UpdateData();
      if (mtpad.link.role == kRoleHost && mtpad.present[1] && gClientFrames++ == 0) Say("a client is in the room");
    }
    Slot(kSlotDrawFirst6, kSlotDrawFirst12);
    Slot(kSlotDrawSecond6, kSlotDrawSecond12);
    NoteTicker();
    stepWorldFrame();
    TakeWantedShot();
    Shots();
  }
  Say("lobby stuck on page %d host state %d client state %d", setupState.page, netLobby.hostState,
      netLobby.clientState);
  return false;
}

// The setup hand-shake of the play scene, then the game mode.
bool EnterGame() {
  for (int frame = 0;; ++frame) {
    if (frame > kSetupGiveUp || mtpad.netError) return Say("setup hand-shake failed"), false;
    netSubMenuStep();
    Frame();
    if (vnet_checksetteistart(2) && vnet_setsetteiend() && vnet_checksetteiend(2)) break;
  }
  LogSettings("play");
  vnet_gamestart(mtpad.link);
  for (int frame = 0; !vnet_isgamemode(mtpad.link); ++frame) {
    if (frame > kSetupGiveUp || mtpad.netError) return Say("gamestart -- time over"), false;
    netSubMenuStep();
    Frame();
  }
  vnet_SetGameReady(mtpad.link, 0);
  mtpad.link.inPlay = 1;
  gPlayFrame = 0;
  return true;
}

// The stub play scene: 600 frames the lock-step lets through. False when the watchdog ended it.
bool Play() {
  int square[2][2] = {{100, 100}, {300, 100}};
  int differed = 0;
  int held = 0;
  for (int pass = 0; gPlayFrame < gOptions.frames; ++pass) {
    if (pass > kGiveUpFrames) return Say("play stuck at frame %d", gPlayFrame), false;
    NetPadStep(Record(ReadPad()));
    if (!netPlayErrorCheck()) return Say("watchdog after %d held passes at frame %d", held, gPlayFrame), false;
    vnet_Update();
    held = mtpad.frameDataReady ? 0 : held + 1;
    if (mtpad.frameDataReady) {
      ++gPlayFrame;
      Digest d;
      d.Word(std::uint32_t(gPlayFrame));
      for (int p = 0; p < kMtpadPlayers; ++p) {
        const vnetMemberRecord& r = mtpad.padRecords[p];
        square[p][0] += (r.held & kR) ? 1 : (r.held & kL) ? -1 : 0;
        square[p][1] += (r.held & kSquare) ? 1 : (r.held & kTriangle) ? -1 : 0;
        for (std::uint32_t w : {std::uint32_t(square[p][0]), std::uint32_t(square[p][1]), r.held, r.pressed,
                                r.released, r.repeat, r.stick})
          d.Word(w);
      }
      d.Word(mtpad.seed);
      for (std::int32_t v : {gSettings.timeLimit, gSettings.keys[0], gSettings.keys[1], gSettings.keys[2],
                             gSettings.matchLength, gSettings.difficulty})
        d.Word(std::uint32_t(v));
      Say("play %d digest %08x", gPlayFrame, d.hash);
      differed += mtpad.padRecords[0].held != mtpad.padRecords[1].held;
      if (gPlayFrame == 300) Say("playing");
    }
    Frame();
  }
  Say("pads differed in %d frames", differed);
  return true;
}

// After the game: the client cancels, the host waits for what its watchdog reports.
void AfterGame() {
  const bool client = gOptions.role == "client";
  vnet_GameEnd();
  mtpad.link.inPlay = 0;
  if (client && gOptions.cancel) netPlayCancel();
  for (int frame = 0; frame < kGiveUpFrames; ++frame) {
    netSubMenuStep();
    Frame();
    if (client && frame >= kAfterGameFrames) return;
    if (!netPlayErrorCheck()) return;
  }
}

// A host plays with its own settings and a seed from the clock.
void BecomeHost() {
  gOptions.role = "host";
  gSettings = Settings(gOptions.settings);
  // Table tennis's seed is 16 bits wide (its record carries no more).
  const std::uint32_t seed = 0x5EED0000u + std::uint32_t(pstime());
  mtpad.seed = kForm.kind == MtpadKind::Tablespin ? seed & 0xffffu : seed;
  StoreSetupSettings();
}

void ParseOptions(int argc, char** argv) {
  gOptions.role = argc > 0 && argv[0] ? argv[0] : "";
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i] ? argv[i] : "";
    if (word == "cancel") gOptions.cancel = true;
    else if (word.rfind("hold=", 0) == 0) gOptions.hold = std::atoi(word.c_str() + 5);
    else if (word.rfind("await=", 0) == 0) gOptions.await = std::atoi(word.c_str() + 6);
    else if (word == "then-host") gOptions.thenHost = true;
    else if (word.rfind("settings=", 0) == 0) gOptions.settings = std::atoi(word.c_str() + 9);
    else if (word.rfind("frames=", 0) == 0) gOptions.frames = std::atoi(word.c_str() + 7);
    else if (word == "shots") gOptions.shots = true;
    Say("option %s", word.c_str());
  }
}

// The world, its text and 2D layers, the fixture's sheet, and the setup scene of the form.
void StartScreen() {
  fwSetModule(&kModule);
  fwWorld = new vlib::graphics::v3dWorld();
  fwWorld->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  kitSetWorld(fwWorld);
  attachDefaultText();
  kitRegisterGame(&fwtest::fixtureSheetTables());
  initv2d();
  loadTexture();
  vlibSoundSetWaveDir(kDir);
  SeLoadAll();
  fwMachineInstall(&kRules, &kSceneSetups, nullptr);
  gameLoop.record = &sceneTable[kSceneSetup];
  gameLoop.state = kStateSubMenu;
  fwSetupSelect(&kSetup);
  initSettings();
  enterSetupScene();
  Slot(kSlotEnter6, kSlotEnter12);
}

int Run(int argc, char** argv) {
  ParseOptions(argc, argv);
  MtpadHooks hooks;
  hooks.readSettings = ReadSettings;
  hooks.writeSettings = WriteSettings;
  hooks.freshSeed = FreshSeed;
  hooks.messageFrame = MessageFrame;
  hooks.playFrame = &gPlayFrame;
  mtpadSelect(&kForm, &hooks);
  getNickname();
  StartScreen();
  if (gOptions.role == "host") BecomeHost();
  Say("console %s", gOptions.role.c_str());
  LogSettings("start");
  bool entered = Lobby();
  if (!entered && gOptions.thenHost) {
    BecomeHost();
    gSecondRound = true;
    Say("setting up a room of its own");
    entered = Lobby();
  }
  if (!entered) return Say("back to the title"), 0;
  LogSettings("lobby");
  if (!EnterGame() || !Play()) {
    netPlayTerminate();
    return Say("back to the title"), 0;
  }
  Say("played %d frames", gPlayFrame);
  AfterGame();
  netPlayTerminate();
  return 0;
}

}  // namespace

int AppMain(int argc, char** argv) {
  platform::display::readsShownFrames();  // it saves its own screen
  vlibInitialize();
  const int r = Run(argc, argv);
  Say("exit %d", r);
  return r;
}

const platform::ModuleRecord platformModule = {"fw_netpair", 64, 0x4000, 64 * 1024, vlibMain};
