// The wrapped engine calls of the in-process tests and the console runner.
#include "games/dicer/tests/fixture.h"

#include <cstring>
#include <map>

#include "engine/io/vlibfile.h"
#include "engine/system/vlibsavedata.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vlibtext.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/se.h"
#include "games/dicer/app/services.h"
#include "games/dicer/net/link.h"
#include "platform/kernel/host_heap.h"

namespace dicer_test {

// Kept to the end of the process and never destroyed: bodies on a console reset it, so its
// containers may hold memory of a console that has shut down by the time static objects go.
Engine& E() {
  static Engine& engine = *new Engine;
  return engine;
}

void Reset() { E() = Engine{}; }

int Count(const std::string& prefix) {
  int n = 0;
  for (const std::string& call : E().calls) n += call.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

void ResetShell() {
  modeKind = -1;
  nextModeKind = kModeLogo;
  modeRecord = StubRecord();
  gameState = kStatePlay;
  changeStep = 0;
  roundPhase = 1;
  playFrames = holdFrames = 0;
  playState = kPlayMenus;
  netRole = kNetAlone;
  requestedModeKind = -1;
  lockStepFlag = linkActive = frameDataArrived = 0;
  padWaitCount = 0;
  pauseShown = 0;
  pauseCursor = 0;
  sceneMask = 0;
  for (PlayerPad& pad : playerPads) pad = PlayerPad{};
  seCooldownClear();
}

ModeRecord* StubRecord() {
  static ModeRecord record;
  ModeRecordFill(&record, 7, 7, 1, 1, 0);
  return &record;
}

}  // namespace dicer_test

using dicer_test::E;

extern "C" {
int __wrap__Z17vlibSoundLoadBankPKch(const char* name, std::uint8_t) {
  const platform::HostHeapScope host;  // the record belongs to the test, not to the game
  E().calls.push_back(std::string("load ") + name);
  return E().nextBank++;
}
int __wrap__Z20vlibSoundReleaseBanki(int bank) {
  const platform::HostHeapScope host;  // the record belongs to the test, not to the game
  E().calls.push_back("release " + std::to_string(bank));
  return 1;
}
int __wrap__Z13vlibSoundPlayiihi(int bank, int slot, std::uint8_t isBgm, int) {
  const platform::HostHeapScope host;  // the record belongs to the test, not to the game
  E().calls.push_back("play " + std::to_string(bank) + (isBgm ? " music" : " slot " + std::to_string(slot)));
  return 0;
}
int __wrap__Z21vlibSoundGetSlotStatei(int slot) {
  for (int busy : E().slotBusy)
    if (busy == slot) return 2;
  return 1;
}
void __wrap__Z16vlibSoundBgmStopv() {
  const platform::HostHeapScope host;  // the record belongs to the test, not to the game
  E().calls.push_back("bgm stop");
}
void __wrap__Z18vlibSoundSeStopAllv() {
  const platform::HostHeapScope host;  // the record belongs to the test, not to the game
  E().calls.push_back("se stop all");
}

int __wrap__Z17vlibSaveDataStartP15vlibSaveRequest(vlibSaveRequest* request) {
  const platform::HostHeapScope host;  // the record belongs to the test, not to the game
  E().saveModes.push_back(request->mode);
  if ((request->mode == 0 || request->mode == 2) && !E().readBlock.empty()) {
    std::memcpy(request->data, E().readBlock.data(), std::min<std::size_t>(E().readBlock.size(), request->dataSize));
    request->loadedSize = E().readSize;
  }
  return 0;
}
int __wrap__Z16vlibSaveDataWaitv() {
  if (E().waitCodes.empty()) return 1;
  const int code = E().waitCodes.front();
  E().waitCodes.pop_front();
  return code;
}
int __wrap__Z14vlibMessageBoxPFvvEPKciPi(void (*)(), const char* sjis, int, int* button) {
  const platform::HostHeapScope host;  // the record belongs to the test, not to the game
  char utf8[512];
  vlibSjisToUtf8(sjis, utf8, sizeof utf8);
  E().messages.push_back(utf8);
  *button = 1;
  if (!E().buttons.empty()) {
    *button = E().buttons.front();
    E().buttons.pop_front();
  }
  return 0;
}
void __wrap__Z14kitDialogFramev() { ++E().dialogFrames; }
int __wrap__Z23vlibMemoryStickInsertedv() { return E().memoryStick ? 1 : 0; }

vlibDataHandle __real__Z12vlibDataLoadPKch(const char* name, std::uint8_t wait);
vlibDataHandle __wrap__Z12vlibDataLoadPKch(const char* name, std::uint8_t wait) {
  const platform::HostHeapScope host;  // the record belongs to the test, not to the game
  // The sheets' pictures load through here too; the record keeps the archives.
  if (std::strstr(name, ".arc") != nullptr) E().dataLoads.push_back(name);
  E().calls.push_back(std::string("data ") + name);
  return __real__Z12vlibDataLoadPKch(name, wait);
}
std::int32_t __real__Z17vlibDataGetStatusj(vlibDataHandle handle);
std::int32_t __wrap__Z17vlibDataGetStatusj(vlibDataHandle handle) {
  // Counted per handle: the picture loads poll their handles in turn.
  static std::map<vlibDataHandle, int>* polls = new std::map<vlibDataHandle, int>;
  const platform::HostHeapScope host;
  if ((*polls)[handle]++ < E().slowStatusPolls) return 2;
  return __real__Z17vlibDataGetStatusj(handle);
}
}
