#include "sound/engine/vxsoundpsp.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>

#include "engine/io/vlibpath.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibsystem.h"
#include "sound/tonx/host/tonxhost.h"
#include "sound/tonx/tonxres.h"
#include "sound/tonx/tonxsnd.h"
#include "sound/tonx/tonxsys.h"

vlibSoundBank vlibSoundBanks[kVlibSoundBanks];
vlibSoundSlot vlibSoundSlots[kVlibSoundSlots];

namespace {

constexpr const char* kConfig =
    "tonx-res-nslot=64\ntonx-snd-nslot=32\ntonx-seq-nslot=32\n"
    "tonx-seq-nunit=32\ntonx-port-nslot=32\ntonx-port-nunit=64\n"
    "tonx-port-nfade=64\ntonx-psp-pcm-pri=16\ntonx-psp-pcm-ch0=0\n"
    "tonx-psp-pcm-ch1=1\ntonx-psp-sas-use=1\ntonx-psp-sas-nslot=16\n"
    "tonx-psp-sas-pri=16\ntonx-psp-at3-use=1\ntonx-psp-at3-nslot=2\n"
    "tonx-psp-at3-pri=17\ntonx-psp-di-sema=1\ntonx-psp-sse-use=0\n"
    "sse-nvo=1";
constexpr const char* kDefaultWaveDir = "disc0:../data/wave/";
constexpr float kFrameSeconds = 1.0f / 29.97f;
constexpr int kPathBytes = 128;
constexpr int kDebugSwitchListing = 11;

// State flags of a library sound.
enum : int32_t { kInUse = 1, kSounding = 2, kPaused = 4, kReleased = 8, kEnded = 16 };

struct Module {
  bool started = false;
  int32_t bgmVolume = 127;
  int32_t seVolume = 127;
  int32_t maxInstances = 4;
  int32_t seRotation = 0;
  int32_t startCounter = 0;
};
Module gSound;
alignas(64) uint8_t gStreamBuffer[kVlibSoundStreamBytes];

void* allocHook(size_t size) { return ::operator new[](size, std::nothrow); }
void freeHook(void* block) { ::operator delete[](block); }
void silentPrint(const char*) {}

bool validBank(int bank) { return bank >= 0 && bank < kVlibSoundBanks; }
bool validSlot(int slot) { return slot >= 0 && slot < kVlibSoundSlots; }

void clearBank(vlibSoundBank& b) {
  b.name[0] = 0;
  b.dataHandle = 0;
  b.data = nullptr;
  b.dataSize = 0;
  b.resource = -1;
  b.pending = 0;
}

int freeBankEntry() {
  for (int i = 0; i < kVlibSoundBanks; ++i) {
    if (vlibSoundBanks[i].refCount == 0) return i;
  }
  return -1;
}

// Looks a resolved name up; -1 when no entry carries it.
int findResolved(const char* resolved) {
  for (int i = 0; i < kVlibSoundBanks; ++i) {
    if (std::strcmp(vlibSoundBanks[i].name, resolved) == 0) return i;
  }
  return -1;
}

bool resolveName(const char* name, char* out) {
  if (name == nullptr || name[0] == 0) return false;
  vlibResolvePath(name, out, kPathBytes, 1);
  return true;
}

// Whether the last '.' of the name starts the extension ".tnh".
bool isHeaderName(const char* name) {
  const char* dot = std::strrchr(name, '.');
  return dot != nullptr && std::strcmp(dot, ".tnh") == 0;
}

// The body file of a ".tnh" header: the same full path ending in ".tnb".
void attachBodyFile(vlibSoundBank& b) {
  static char resolved[kPathBytes];
  static char path[kPathBytes];
  vlibResolvePath(b.name, resolved, kPathBytes, 1);
  vlibUnresolvePath(resolved, path, kPathBytes);
  char* dot = std::strrchr(path, '.');
  if (dot == nullptr) dot = path + std::strlen(path);
  if (dot + 5 > path + kPathBytes) return;
  std::strcpy(dot, ".tnb");
  vlibPrepareDevice(path);
  tonxResAttachBodyFile(b.resource, path, 0);
  b.streamed = 1;
}

// Size of a resource block in memory: the header and, when the body is part of it, the body.
uint32_t memoryBlockSize(const void* data) {
  const uint32_t header = tonxResGetHeaderSize(data);
  return tonxResGetInlineBody(data) ? header + tonxResGetBodySize(data) : header;
}

// One load step of a bank: request the file, take its data when ready, open the resource.
void loadStep(vlibSoundBank& b) {
  if (b.name[0] != 0 && b.dataHandle == 0) {
    b.data = nullptr;
    char file[kPathBytes];
    char path[kPathBytes];
    const char* base = std::strrchr(b.name, '/');
    std::snprintf(file, sizeof file, std::strchr(base ? base : b.name, '.') ? "%s" : "%s.tnd", b.name);
    vlibResolvePath(file, path, kPathBytes, 1);
    b.dataHandle = vlibDataLoad(path, 0);
  }
  if (b.data == nullptr && b.dataHandle != 0) {
    switch (vlibDataGetStatus(b.dataHandle)) {
      case 0: {
        int32_t size = 0;
        b.data = vlibDataGetPointer(b.dataHandle, &size);
        b.dataSize = size > 0 ? uint32_t(size) : 0;
        break;
      }
      case 1:
        clearBank(b);
        b.refCount = 0;
        return;
      default:
        break;
    }
  }
  if (b.data != nullptr && b.resource < 0) {
    b.resource = tonxResOpen(b.data, b.dataSize);
    b.pending = 0;
    b.streamed = 0;
    if (b.resource >= 0 && isHeaderName(b.name)) attachBodyFile(b);
  }
}

// The first free bank entry, set up for a new bank; -1 when the table is full.
int newBank(uint8_t flag) {
  const int i = freeBankEntry();
  if (i < 0) return -1;
  vlibSoundBank& b = vlibSoundBanks[i];
  clearBank(b);
  b.refCount = 1;
  b.streamed = 0;
  b.flag = flag;
  return i;
}

int dropReference(int bank, bool callerLetsGo);

// A slot's own reference: the bank stays for the other sounds that hold it.
void releaseSlotBank(vlibSoundSlot& s) {
  const int bank = s.bank;
  s.bank = -1;
  if (bank >= 0) dropReference(bank, false);
}

void freeSlot(vlibSoundSlot& s) {
  s.sound = -1;
  s.streamBuffer = nullptr;
  s.streamBufferSize = 0;
  releaseSlotBank(s);
  s.state = kVlibSoundFree;
}

void silence(int sound) {
  tonxSndSetDry(sound, -128);
  tonxSndSetWet(sound, -128);
  tonxSndPause(sound, 0);
  tonxSndStopNow(sound, 0);
}

// Whether the bank's data is its own: a file it loads by name and unloads after its last reference.
// An archive entry, a handle or a block of memory stays its caller's, who may free it as soon as
// the bank is let go; a voice still sounding from it would then read freed memory through its fade
// or its release.
bool ownsData(const vlibSoundBank& b) { return b.name[0] != 0 && (b.dataHandle >> 16) == 0; }

int slotsHolding(int bank) {
  return int(std::count_if(std::begin(vlibSoundSlots), std::end(vlibSoundSlots),
                           [bank](const vlibSoundSlot& s) { return s.bank == bank; }));
}

// Every slot playing, fading or waiting to start the bank ends at once, its reference dropped with
// it; closing the bank then takes the voices off the data. Returns how many ended.
int endSlotsOf(int bank) {
  int ended = 0;
  for (vlibSoundSlot& s : vlibSoundSlots) {
    if (s.bank != bank) continue;
    if (s.sound >= 0) silence(s.sound);
    s.bank = -1;
    freeSlot(s);
    ++ended;
  }
  return ended;
}

void startRequested(vlibSoundSlot& s) {
  const vlibSoundBank& b = vlibSoundBanks[s.bank];
  if (b.resource < 0) {
    // A bank without a name failed to load (or never had a file): the request cannot be met.
    if (b.name[0] == 0) {
      s.bank = -1;
      s.state = kVlibSoundFree;
    }
    return;
  }
  s.sound = tonxSndPlay(b.resource, s.cue, 0);
  if (s.sound < 0) {
    s.sound = -1;
    releaseSlotBank(s);
    s.state = kVlibSoundFree;
    s.soundFlags = 0;
    return;
  }
  s.soundFlags = kInUse | kSounding;
  if (b.streamed) {
    tonxSndSetStrBufCBNoUser(s.sound, gStreamBuffer, kVlibSoundStreamBytes);
    s.streamBuffer = gStreamBuffer;
    s.streamBufferSize = kVlibSoundStreamBytes;
  }
  tonxSndPause(s.sound, 0);
  s.volumeDirty = 1;
  tonxSndSetDry(s.sound, 128);
  tonxSndSetWet(s.sound, -128);
  s.state = kVlibSoundPlay;
  s.pollSkip = 1;
}

void stepPlaying(vlibSoundSlot& s) {
  const bool lives = (s.soundFlags & (kInUse | kSounding | kPaused)) && !(s.soundFlags & kEnded);
  if (lives) {
    const int request = s.pauseRequest;
    s.pauseRequest = 0;
    if (request == 1 && !s.paused) {
      tonxSndPause(s.sound, 1);
      s.paused = 1;
    } else if (request == 2 && s.paused) {
      tonxSndPause(s.sound, 0);
      s.paused = 0;
    }
    return;
  }
  if (s.soundFlags & kInUse) {
    s.volumeDirty = 0;
    tonxSndSetVolume(s.sound, 0, 0);
    silence(s.sound);
  }
  freeSlot(s);
}

void stepStopping(vlibSoundSlot& s) {
  if (s.sound < 0 || !(s.soundFlags & kSounding)) {
    freeSlot(s);
  } else if (s.fadeLeft == 0) {
    tonxSndStopNow(s.sound, 0);
    freeSlot(s);
  } else if (--s.fadeLeft > 0) {
    s.volumeDirty = 1;
  }
}

void sendVolume(vlibSoundSlot& s) {
  if (!s.volumeDirty || s.sound < 0 || !(s.soundFlags & kSounding)) return;
  const int master = s.isBgm ? gSound.bgmVolume : gSound.seVolume;
  int level = s.volume * master * 128 / 16129;
  if (s.state == kVlibSoundStop && s.fadeLeft > 0) {
    level = s.fadeLength != 0 ? level * s.fadeLeft / s.fadeLength : 0;
  }
  tonxSndSetVolume(s.sound, level, level);
  s.volumeDirty = 0;
}

void stepSlot(vlibSoundSlot& s) {
  if (s.pollSkip > 0) {
    --s.pollSkip;
  } else {
    s.soundFlags = s.sound >= 0 ? int32_t(tonxSndGetState(s.sound)) : 0;
  }
  switch (s.state) {
    case kVlibSoundStart:
      startRequested(s);
      break;
    case kVlibSoundPlay:
      stepPlaying(s);
      break;
    case kVlibSoundStop:
      stepStopping(s);
      break;
    default:
      break;
  }
  sendVolume(s);
}

const char* flagLetter(int32_t flags, int bit, const char* clear, const char* set) {
  return (flags >> bit) & 1 ? set : clear;
}

void debugListing() {
  static const char* const kStates[] = {"Free", "Stop", "Start", "Play"};
  int y = 32;
  for (int i = 0; i < kVlibSoundSlots; ++i) {
    const vlibSoundSlot& s = vlibSoundSlots[i];
    if (i < kVlibSoundSeSlots && s.sound < 0 && s.bank < 0) continue;
    const int32_t f = s.sound >= 0 ? s.soundFlags : 0;
    vlibDebugDrawStub(0, y, "%2d: sl%2d re%2d st%2d/%2d %s %-5s %2x %s%s%s%s%s%s%s", i, s.sound, s.bank, s.fadeLeft,
                      s.fadeLength, s.isBgm ? "BGM" : "SE ", kStates[s.state & 3], f, flagLetter(f, 0, "u", "U"),
                      flagLetter(f, 1, "a", "A"), flagLetter(f, 2, "p", "P"), flagLetter(f, 3, "rn", "Rn"),
                      flagLetter(f, 4, "e", "E"), flagLetter(f, 5, "rd", "Rd"), flagLetter(f, 6, "v", "V"));
    y += 8;
  }
  y = 64;
  for (int i = 0; i < kVlibSoundBanks; ++i) {
    const vlibSoundBank& b = vlibSoundBanks[i];
    if (b.resource < 0 && b.name[0] == 0) continue;
    vlibDebugDrawStub(0, y, "%2d: slot%2d: data%.8x %2d %d %s\n", i, b.resource, unsigned(b.dataHandle), b.refCount,
                      b.pending, b.name);
    y += 8;
  }
}

// Stops every slot with a sound that the filter accepts.
template <typename F>
void stopWhere(F accept) {
  for (int i = 0; i < kVlibSoundSlots; ++i) {
    if (vlibSoundSlots[i].sound >= 0 && accept(vlibSoundSlots[i])) vlibSoundStopSlot(i);
  }
}

int chooseSeSlot() {
  const int c = gSound.seRotation;
  gSound.seRotation = (c + 1) % 30;
  for (int i = 0; i < kVlibSoundSeSlots; ++i) {
    const int slot = (c + i) % kVlibSoundSeSlots;
    if (vlibSoundSlots[slot].state == kVlibSoundFree) return slot;
  }
  return -1;
}

int chooseSlot(bool isBgm) {
  if (isBgm) {
    for (int slot = kVlibSoundSeSlots; slot < kVlibSoundSlots; ++slot) {
      if (vlibSoundSlots[slot].state == kVlibSoundFree) return slot;
    }
  }
  return chooseSeSlot();
}

// When the bank and cue already play `maxInstances` times, the oldest instance is cut at the next
// update without a fade.
void limitInstances(int bank, int cue) {
  int count = 0;
  int oldest = -1;
  for (int i = 0; i < kVlibSoundSlots; ++i) {
    const vlibSoundSlot& s = vlibSoundSlots[i];
    if (s.sound < 0 || s.bank != bank || s.cue != cue || s.state != kVlibSoundPlay) continue;
    ++count;
    if (oldest < 0 || s.sequence < vlibSoundSlots[oldest].sequence) oldest = i;
  }
  if (count < gSound.maxInstances || oldest < 0) return;
  vlibSoundStopSlot(oldest);
  vlibSoundSlots[oldest].fadeLeft = 0;
  vlibSoundSlots[oldest].fadeLength = 0;
}

// Whether a start of the bank and cue already waits for the next update: a second start in the same
// frame would only double the same sound.
bool startPending(int bank, int cue) {
  return std::any_of(std::begin(vlibSoundSlots), std::end(vlibSoundSlots), [&](const vlibSoundSlot& s) {
    return s.state == kVlibSoundStart && s.bank == bank && s.cue == cue;
  });
}

}  // namespace

void vlibDebugDrawStub(int, int, const char*, ...) {}

void vlibSoundInit() {
  if (gSound.started) return;
  for (vlibSoundBank& b : vlibSoundBanks) {
    clearBank(b);
    b.refCount = 0;
  }
  for (vlibSoundSlot& s : vlibSoundSlots) {
    s = vlibSoundSlot{};
    s.bank = -1;
    s.sound = -1;
    s.volume = 127;
  }
  gSound.bgmVolume = gSound.seVolume = 127;
  tonxSysSetAllocHook(allocHook);
  tonxSysSetFreeHook(freeHook);
  tonxSysSetPrintHook(silentPrint);
  // The library plays through the host layer unless other services were installed first.
  static tonxHostServices host;
  if (tonxGetPlatform() == nullptr) tonxSetPlatform(&host);
  if (tonxSysInit(kConfig) != 1) return;
  tonxSysSetLogFlags(0);
  tonxSndSetGlobalLevels(128, 128);
  gSound.started = true;
}

void vlibSoundShutdown() {
  if (!gSound.started) return;
  tonxSndSetGlobalLevels(0, 0);
  vlibWaveSilenceAll();
  for (vlibSoundSlot& s : vlibSoundSlots) {
    if (s.sound >= 0) {
      silence(s.sound);
      s.sound = -1;
    }
    releaseSlotBank(s);
    s.state = kVlibSoundFree;
    s.streamBuffer = nullptr;
    s.streamBufferSize = 0;
  }
  tonxSysTerm();
  vlibWaveStopAll();
  gSound.started = false;
}

bool vlibSoundIsStarted() { return gSound.started; }

void vlibSoundSetWaveDir(const char* path) { vlibSetCurrentDir(path ? path : kDefaultWaveDir, 1); }

int vlibSoundFindBank(const char* name) {
  char resolved[kPathBytes];
  if (!resolveName(name, resolved)) return -1;
  return findResolved(resolved);
}

int vlibSoundLoadBank(const char* name, uint8_t flag) {
  char resolved[kPathBytes];
  if (!resolveName(name, resolved)) return -1;
  int i = findResolved(resolved);
  if (i >= 0) {
    ++vlibSoundBanks[i].refCount;
    return i;
  }
  i = newBank(flag);
  if (i < 0) return -1;
  // Longer names are cut: such a bank is neither found again by name nor loaded from its file.
  const size_t n = strnlen(resolved, sizeof vlibSoundBanks[i].name - 1);
  std::memcpy(vlibSoundBanks[i].name, resolved, n);
  vlibSoundBanks[i].name[n] = 0;
  vlibSoundBanks[i].pending = 1;
  return i;
}

int vlibSoundLoadBankFromHandle(vlibDataHandle handle, uint8_t flag) {
  int i = vlibSoundFindBankByHandle(handle);
  if (i >= 0) {
    ++vlibSoundBanks[i].refCount;
    return i;
  }
  i = newBank(flag);
  if (i < 0) return -1;
  vlibSoundBanks[i].dataHandle = handle;
  loadStep(vlibSoundBanks[i]);
  // A handle that had already failed frees the entry in its first step.
  if (vlibSoundBanks[i].refCount == 0) return -1;
  vlibSoundBanks[i].pending = vlibSoundBanks[i].resource < 0;
  return i;
}

int vlibSoundLoadBankFromMemory(const void* data, uint8_t flag) {
  if (data == nullptr) return -1;
  const int i = newBank(flag);
  if (i < 0) return -1;
  vlibSoundBanks[i].data = data;
  vlibSoundBanks[i].dataSize = memoryBlockSize(data);
  loadStep(vlibSoundBanks[i]);
  return i;
}

int vlibSoundFindBankByHandle(vlibDataHandle handle) {
  for (int i = 0; i < kVlibSoundBanks; ++i) {
    if (vlibSoundBanks[i].dataHandle == handle) return i;
  }
  return -1;
}

int vlibSoundFindBankByData(const void* data) {
  for (int i = 0; i < kVlibSoundBanks; ++i) {
    if (vlibSoundBanks[i].data == data) return i;
  }
  return -1;
}

namespace {

// One reference less. When a caller lets go of data that stays its own and only sounds still hold
// the bank, they end now and the bank closes with them, before the caller frees the data; the
// references of the sounds themselves and of a play by name keep the bank until its sounds end.
int dropReference(int bank, bool callerLetsGo) {
  if (!validBank(bank) || vlibSoundBanks[bank].refCount == 0) return 0;
  vlibSoundBank& b = vlibSoundBanks[bank];
  --b.refCount;
  const bool soundsOnly = callerLetsGo && b.refCount > 0 && !ownsData(b) && b.refCount == slotsHolding(bank);
  if (b.refCount > 0 && !soundsOnly) return 1;
  if (soundsOnly) b.refCount -= endSlotsOf(bank);
  tonxResClose(b.resource);
  if (b.dataHandle != 0) vlibDataUnload(b.dataHandle);
  clearBank(b);
  return 1;
}

}  // namespace

int vlibSoundReleaseBank(int bank) { return dropReference(bank, true); }

int vlibSoundPlay(int bank, int slot, uint8_t isBgm, int cue) {
  if (!validBank(bank) || slot >= kVlibSoundSlots || startPending(bank, cue)) return -1;
  limitInstances(bank, cue);
  if (slot < 0) slot = chooseSlot(isBgm != 0);
  if (slot < 0) return -1;
  ++vlibSoundBanks[bank].refCount;
  vlibSoundSlot& s = vlibSoundSlots[slot];
  s.sequence = gSound.startCounter++;
  s.isBgm = isBgm;
  s.cue = cue;
  s.bank = bank;
  s.sound = -1;
  s.state = kVlibSoundStart;
  s.volume = 127;
  s.paused = 0;
  s.fadeLength = 0;
  s.pauseRequest = 0;
  s.fadeLeft = 0;
  return slot;
}

int vlibSoundPlayName(const char* name, int slot, uint8_t isBgm) {
  char resolved[kPathBytes];
  if (!resolveName(name, resolved)) return -1;
  int bank = findResolved(resolved);
  if (bank >= 0) {
    ++vlibSoundBanks[bank].refCount;
  } else if ((bank = vlibSoundLoadBank(resolved, 1)) < 0) {
    return -1;
  }
  const int r = vlibSoundPlay(bank, slot, isBgm, 0);
  dropReference(bank, false);
  return r;
}

void vlibSoundPlayBgmName(const char* name) {
  vlibSoundBgmStop();
  vlibSoundPlayName(name, -1, 1);
}

void vlibSoundStopSlot(int slot) {
  if (!validSlot(slot)) return;
  vlibSoundSlot& s = vlibSoundSlots[slot];
  if (s.state == kVlibSoundStart) {
    releaseSlotBank(s);
    s.state = kVlibSoundFree;
  } else if (s.state == kVlibSoundPlay) {
    s.state = kVlibSoundStop;
    s.fadeLeft = s.fadeLength = kVlibSoundFadeFrames;
  }
}

void vlibSoundStopSlotEx(int slot) { vlibSoundStopSlot(slot); }

void vlibSoundBgmStop() {
  stopWhere([](const vlibSoundSlot& s) { return s.isBgm != 0; });
}

void vlibSoundSeStopAll() {
  stopWhere([](const vlibSoundSlot& s) { return s.isBgm == 0; });
}

void vlibSoundStopAllNow() {
  for (vlibSoundSlot& s : vlibSoundSlots) {
    if (s.state == kVlibSoundFree) continue;
    if (s.sound >= 0) silence(s.sound);
    freeSlot(s);
  }
}

void vlibSoundStopAll() {
  stopWhere([](const vlibSoundSlot&) { return true; });
}

int vlibSoundPauseSlot(int slot, uint8_t pause) {
  if (!validSlot(slot)) return 0;
  if (vlibSoundSlots[slot].state != kVlibSoundFree) vlibSoundSlots[slot].pauseRequest = pause ? 1 : 2;
  return 1;
}

void vlibSoundPauseBgm(uint8_t pause) {
  for (vlibSoundSlot& s : vlibSoundSlots) {
    if (s.isBgm && s.state != kVlibSoundFree) s.pauseRequest = pause ? 1 : 2;
  }
}

void vlibSoundSetBgmVolume(int volume) {
  gSound.bgmVolume = std::clamp(volume, 0, 127);
  for (vlibSoundSlot& s : vlibSoundSlots) {
    if (s.sound >= 0 && s.isBgm) s.volumeDirty = 1;
  }
}

void vlibSoundSetSeVolume(int volume) {
  gSound.seVolume = std::clamp(volume, 0, 127);
  for (vlibSoundSlot& s : vlibSoundSlots) {
    if (s.sound >= 0 && !s.isBgm) s.volumeDirty = 1;
  }
}

int vlibSoundGetBgmVolume() { return gSound.bgmVolume; }
int vlibSoundGetSeVolume() { return gSound.seVolume; }

int vlibSoundSetSlotVolume(int slot, int volume) {
  if (!validSlot(slot)) return -1;
  vlibSoundSlot& s = vlibSoundSlots[slot];
  s.volume = volume;
  if (s.sound >= 0) s.volumeDirty = 1;
  return s.sound;
}

int vlibSoundGetSlotState(int slot) {
  if (!validSlot(slot)) return 0;
  return vlibSoundSlots[slot].state == kVlibSoundFree ? 1 : 3;
}

void vlibSoundSetMaxInstances(int count) {
  if (count > 1) gSound.maxInstances = count;
}

void vlibSoundUpdate() {
  if (!gSound.started || vlibIsSuspended()) return;
  for (vlibSoundBank& b : vlibSoundBanks) {
    if (b.pending) loadStep(b);
  }
  for (vlibSoundSlot& s : vlibSoundSlots) stepSlot(s);
  tonxSysUpdate(kFrameSeconds);
  if (vlibGetDebugSwitch(kDebugSwitchListing)) debugListing();
}
