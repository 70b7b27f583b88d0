// A two-console test module on the framework's net units, built in the shooting form
// (FW_NETPAIR_FORM 0) and the table-tennis form (1). One console per process (--console N) plays
// the lobby by itself, as its launch argument says:
//   host              sets up a room and starts as soon as a client is in it;
//   client            joins the first room it finds and waits for the start;
// followed by options: "settings=W" the host's settings word (see Settings below), "cancel" the
// client cancels once the game has ended, "hold=N" the host starts N frames after a client came,
// "await-go" the client asks to join a room it found only once the file "go" is on its Memory
// Stick (the test puts it there when the room has filled), "frames=N" play frames (600),
// "then-host" a client that was refused sets up a room of its own.
// Its stub play scene moves one square per player from the exchanged pads for 600 frames, logging
// per frame the frame number and a digest of the squares, both pad records, the seed and the
// settings. It logs the lobby's states and every change of the ticker's text. The pads come from
// the console's input script, which also answers the layer's error dialogs.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/system/vlibpad.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vlibtext.h"
#include "games/framework/fwlog.h"
#include "games/framework/mgmenuguty.h"
#include "games/framework/mtpad.h"
#include "games/framework/netlobby.h"
#include "games/framework/netplay.h"
#include "games/framework/numtext.h"
#include "games/framework/telop.h"
#include "platform/io/io.h"
#include "platform/kernel/module.h"

#ifndef FW_NETPAIR_FORM
#error FW_NETPAIR_FORM selects the form
#endif

namespace {

const MtpadForm& kForm = FW_NETPAIR_FORM == 0 ? mtpadShooting : mtpadTablespin;
constexpr int kGiveUpFrames = 9000;  // frames before a stuck console reports and ends
constexpr int kAfterGameFrames = 120;
constexpr int kSetupGiveUp = 600;    // frames of the setup hand-shake and the game-mode wait
constexpr std::uint32_t kCircle = 0x2000, kCross = 0x4000;

struct Options {
  std::string role;
  int settings = 0;
  bool cancel = false, thenHost = false;
  int hold = 0;
  bool awaitGo = false;
  int frames = 600;
};
Options gOptions;
int gClientFrames = 0;  // host: lobby frames with a client in the room
int gListedFrames = 0;  // client: lobby frames with a room listed

MtpadSettings gSettings;
std::int32_t gPlayFrame = 0;
int gPage = 5;
bool gLeftForPlay = false;
std::string gTickerShown;
std::uint32_t gInjected = 0;  // the automatic player's key of this frame
int gRepeat = 0;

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

// One frame: the ticker stepped, the display flipped (virtual time headless), the pad read.
void Frame() {
  telopUpdate();
  NoteTicker();
  vlibFrameSync(2);
}
void MessageFrame(int) { Frame(); }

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

void LogSettings(const char* who) {
  Say("%s settings time %d keys %d %d %d length %d difficulty %d seed %08x", who, gSettings.timeLimit,
      gSettings.keys[0], gSettings.keys[1], gSettings.keys[2], gSettings.matchLength, gSettings.difficulty,
      mtpad.seed);
}

vnetMemberRecord LocalPad() {
  vlibPadPublished pad{};
  vlibPadRead(&pad);
  return {pad.held, pad.pressed | gInjected, pad.released, pad.repeat, pad.analog};
}

int Repeat() { return gRepeat; }
void GoTo(int page) {
  if (page != gPage) Say("lobby page %d", page);
  gPage = page;
}
void Leave() { gLeftForPlay = true; }

struct Digest {
  std::uint32_t hash = 2166136261u;
  void Word(std::uint32_t w) {
    for (int i = 0; i < 4; ++i) hash = (hash ^ ((w >> (8 * i)) & 0xFF)) * 16777619u;
  }
};

// The automatic player's keys for this lobby frame.
void Drive() {
  gInjected = 0;
  gRepeat = 0;
  if (gPage == netLobby.choicePage) {
    netLobby.choiceCursor = gOptions.role == "host" ? 1 : 0;
    gInjected = kCircle;
  } else if (gPage == netLobbyHostPage() && netLobby.hostState == 3 && mtpad.present[1] == 1) {
    // With a client present the cursor goes up to START, then circle (after the exchange settles).
    if (netLobby.hostCursor != 0) gRepeat = 1;
    else if (mtpad.lastCount == 2 && mtpad.holdFrames == 0 && gClientFrames > gOptions.hold) gInjected = kCircle;
  } else if (gPage == netLobbyClientPage() && netLobby.clientState == 2 && netLobby.roomCount > 0) {
    if (gListedFrames++ == 0) Say("a room is listed");
    SceIoStat stat{};
    if (!gOptions.awaitGo || sceIoGetstat("ms0:/go", &stat) >= 0) gInjected = kCircle;
  }
}

// The lobby until this console leaves for play (true) or the lobby returns to the title (false).
bool Lobby() {
  for (int frame = 0; frame < kGiveUpFrames; ++frame) {
    Drive();
    NetPadStep(LocalPad());
    const int page = gPage;
    if (page == netLobby.choicePage) netLobbyChoiceStep();
    else if (page == netLobbyHostPage()) netLobbyHostStep();
    else if (page == netLobbyClientPage()) netLobbyClientStep();
    if (gPage == 0) return false;
    if (gLeftForPlay) return true;
    // Back on the host-or-client page after a failure or a refusal: the run ends there.
    if (page != gPage && gPage == netLobby.choicePage) return Say("lobby back on the host-or-client page"), false;
    if (mtpad.link.linkUp && !mtpad.netError) {
      vnet_Update();
      vnet_UpdateData();
      if (mtpad.link.role == kRoleHost && mtpad.present[1] && gClientFrames++ == 0) Say("a client is in the room");
    }
    Frame();
  }
  Say("lobby stuck on page %d host state %d client state %d", gPage, netLobby.hostState, netLobby.clientState);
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
    NetPadStep(LocalPad());
    if (!netPlayErrorCheck()) return Say("watchdog after %d held passes at frame %d", held, gPlayFrame), false;
    vnet_Update();
    held = mtpad.frameDataReady ? 0 : held + 1;
    if (mtpad.frameDataReady) {
      ++gPlayFrame;
      Digest d;
      d.Word(std::uint32_t(gPlayFrame));
      for (int p = 0; p < kMtpadPlayers; ++p) {
        const vnetMemberRecord& r = mtpad.padRecords[p];
        square[p][0] += (r.held & 0x20) ? 1 : (r.held & 0x80) ? -1 : 0;
        square[p][1] += (r.held & 0x40) ? 1 : (r.held & 0x10) ? -1 : 0;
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
}

// The lobby's help line in the ticker.
void Help(int index) { telopSetText(fwSjis(netLobbyHelpText(index - netLobby.helpOffset))); }

void ParseOptions(int argc, char** argv) {
  gOptions.role = argc > 0 && argv[0] ? argv[0] : "";
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i] ? argv[i] : "";
    if (word == "cancel") gOptions.cancel = true;
    else if (word.rfind("hold=", 0) == 0) gOptions.hold = std::atoi(word.c_str() + 5);
    else if (word == "await-go") gOptions.awaitGo = true;
    else if (word == "then-host") gOptions.thenHost = true;
    else if (word.rfind("settings=", 0) == 0) gOptions.settings = std::atoi(word.c_str() + 9);
    else if (word.rfind("frames=", 0) == 0) gOptions.frames = std::atoi(word.c_str() + 7);
    Say("option %s", word.c_str());
  }
}

int Run(int argc, char** argv) {
  ParseOptions(argc, argv);
  MtpadHooks hooks;
  hooks.readSettings = ReadSettings;
  hooks.writeSettings = WriteSettings;
  hooks.freshSeed = FreshSeed;
  hooks.waitFrame = Frame;
  hooks.ownFrame = Frame;
  hooks.messageFrame = MessageFrame;
  hooks.playFrame = &gPlayFrame;
  mtpadSelect(&kForm, &hooks);
  NetLobbyHooks lobby;
  lobby.repeat = Repeat;
  lobby.goToPage = GoTo;
  lobby.slideToPage = GoTo;
  lobby.leaveToPlay = Leave;
  lobby.help = Help;
  netLobbySelect(kForm.kind == MtpadKind::Shooting ? 5 : 6, lobby);
  gPage = netLobby.choicePage;
  getNickname();
  telopReset("");
  if (gOptions.role == "host") BecomeHost();
  Say("console %s", gOptions.role.c_str());
  LogSettings("start");
  bool entered = Lobby();
  if (!entered && gOptions.thenHost) {
    BecomeHost();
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
  vlibInitialize();
  const int r = Run(argc, argv);
  Say("exit %d", r);
  return r;
}

const platform::ModuleRecord platformModule = {"fw_netpair", 64, 0x4000, 64 * 1024, vlibMain};
