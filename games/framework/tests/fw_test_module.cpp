// The counting module record of the framework's unit tests and the recorded sound library.
#include "games/framework/tests/fw_test_module.h"

#include <cstdint>

#include "games/framework/scene/scenes.h"
#include "games/framework/sound/se.h"

namespace fwtest {

// Supplies a scene machine record whose callbacks only log themselves, so tests can compare the
// exact order of steps. Calling install() empties the logs, hands module, rules and set-ups to the
// framework, and from then on each scene switch runs CountingSetup, which fills the current
// record's slots. The wrapped sound calls write to their own log, which install() also empties.
std::vector<std::string> events;
std::vector<int> lightAtSetup;
int lightUpdates = 0;
std::vector<std::string> sound;

namespace {

FwMachineRules gRules;
FwSceneSetups gSetups;

// The scene number is read when the callback runs, so a leave logs the old scene and the set-up
// after it the new one: "leave 0", then "setup 3".
void Event(const char* what) { events.push_back(std::string(what) + " " + std::to_string(gameLoop.currentScene)); }

bool Twelve() { return gRules.form == FwMachine::Twelve; }
void Enter() { Event("enter"); }
void Leave() { Event("leave"); }
// Only the play scene moves on to its start step; other scenes stay here, which lets tests step
// them through a whole fade.
void SubMenu() {
  Event("submenu");
  if (gameLoop.currentScene == kScenePlay) gameLoop.state = kStateStart;
}
void Start() {
  Event("start");
  initGame();
}
void Run() { Event("run"); }

void CountingSetup() {
  Event("setup");
  lightAtSetup.push_back(gameLoop.sceneLight);
  GameSceneRecord* r = gameLoop.record;
  // Tests in one process install different forms, so slots filled for an earlier form must not
  // linger.
  fwClearRecord(r);
  if (Twelve()) {
    r->slot[kSlotEnter12] = Enter, r->slot[kSlotSubMenu] = SubMenu, r->slot[kSlotStart] = Start;
    r->slot[kSlotRun] = Run, r->slot[kSlotLeave12] = Leave;
  } else {
    // This form has a single step slot, so no "start" or "run" is ever logged.
    r->slot[kSlotEnter6] = Enter, r->slot[kSlotStep6] = SubMenu, r->slot[kSlotLeave6] = Leave;
  }
}
void LightUpdate() { ++lightUpdates; }

// The lengths 3 and 2 are repeated in gModule's sound field and must change with it.
const char* const kSe[3] = {"se_a", "se_b", "se_c"};
const char* const kBgm[2] = {"bgm_a", "bgm_b"};

FwModule gModule{
    .name = "psptest",
    .shell = FwShell::Full,
    .machine = {},
    .dataDir = "disc0:/PSP_GAME/USRDIR/test/",
    .soundDir = "disc0:/PSP_GAME/USRDIR/test/",
    .startLog = "", .endLog = "", .returnLog = "",
    .cameraNear = 0, .cameraFar = 0, .cameraFov = 0,
    .clockSeed = false, .captureToggle = false, .frameRand = false,
    .title = {.items = {"A", "B", "C"}, .confirmSe = {0, 0, 0}, .moveSe = 1, .rowY = 135, .labelWidth = 16,
              .labelHeight = 16, .colours = FwTitle::WhiteWhenSelected, .topCells = {4, 5}, .topX = {56, 312},
              .backCell = 16, .stripFirst = 17, .seOnce = false, .kitRepeat = false},
    .controlsCancelSe = 2,
    .controls = nullptr,
    .controlsLeftColumn = 5,
    .sound = {kSe, 3, kBgm, 2},
    .hooks = {},
};

}  // namespace

void install(FwMachineRules rules) {
  events.clear();
  lightAtSetup.clear();
  lightUpdates = 0;
  sound.clear();
  // The machine is given addresses, so the rules are copied to storage that outlives this call.
  gRules = rules;
  gModule.machine = rules;
  gModule.shell = rules.form == FwMachine::Twelve ? FwShell::Full
                  : rules.form == FwMachine::SixExit7 ? FwShell::Short : FwShell::Battle;
  fwSetModule(&gModule);
  for (SceneCallback& s : gSetups.setup) s = CountingSetup;
  fwMachineInstall(&gRules, &gSetups, LightUpdate);
  for (std::int32_t& h : seHandles) h = -1;
  for (std::int32_t& h : bgmHandles) h = -1;
}

const FwModule& module() { return gModule; }

}  // namespace fwtest

// The sound library, recorded: banks load at 10 + their order, except names starting "bad".
extern "C" int __wrap__Z17vlibSoundLoadBankPKch(const char* name, std::uint8_t) {
  fwtest::sound.push_back(std::string("load ") + name);
  // The order counts every logged sound call, this one included: load, play, load returns 11 and
  // then 13.
  return std::string(name).rfind("bad", 0) == 0 ? -1 : 10 + int(fwtest::sound.size());
}
extern "C" int __wrap__Z13vlibSoundPlayiihi(int bank, int, std::uint8_t kind, int) {
  fwtest::sound.push_back("play " + std::to_string(bank) + " " + std::to_string(kind));
  return 0;
}
extern "C" int __wrap__Z20vlibSoundReleaseBanki(int bank) {
  fwtest::sound.push_back("release " + std::to_string(bank));
  return 0;
}
