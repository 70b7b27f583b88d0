// The engine's sound interface: sound banks loaded by name into a reference-counted table of 64,
// 32 play slots (0..28 effects chosen in rotation, 29..31 preferred for music), BGM and SE master
// volumes, and the per-frame update that starts, polls, fades and stops the library's sounds.
// Besides it, an ATRAC3 music player with two cross-fading stream players and eight wave channels
// that drive the platform directly (vxsoundpspat3.cpp).
#pragma once

#include <cstdint>

#include "engine/io/vlibfile.h"

inline constexpr int32_t kVlibSoundBanks = 64;
inline constexpr int32_t kVlibSoundSlots = 32;
inline constexpr int32_t kVlibSoundSeSlots = 29;
inline constexpr int32_t kVlibSoundFadeFrames = 15;
inline constexpr int32_t kVlibSoundStreamBytes = 0x40000;

struct vlibSoundBank {
  char name[32];  // canonical name; empty for banks from memory or a data handle
  vlibDataHandle dataHandle;
  const void* data;
  uint32_t dataSize;
  int32_t resource;  // -1: not open
  int32_t refCount;  // 0: free
  uint8_t pending;
  uint8_t streamed;
  uint8_t flag;
};

enum : int32_t { kVlibSoundFree = 0, kVlibSoundStop = 1, kVlibSoundStart = 2, kVlibSoundPlay = 3 };

struct vlibSoundSlot {
  int32_t state;
  int32_t sound;
  int32_t soundFlags;
  int32_t bank;
  int32_t cue;
  int32_t fadeLeft;
  int32_t fadeLength;
  void* streamBuffer;
  int32_t streamBufferSize;
  int32_t volume;
  uint8_t volumeDirty;
  int32_t sequence;
  int32_t pauseRequest;  // 0 none, 1 pause, 2 resume
  int32_t pollSkip;
  uint8_t isBgm;
  uint8_t paused;
};

extern vlibSoundBank vlibSoundBanks[kVlibSoundBanks];
extern vlibSoundSlot vlibSoundSlots[kVlibSoundSlots];

void vlibSoundInit();
void vlibSoundShutdown();
void vlibSoundUpdate();
bool vlibSoundIsStarted();
void vlibSoundSetWaveDir(const char* path);

int vlibSoundLoadBank(const char* name, uint8_t flag);
int vlibSoundLoadBankFromHandle(vlibDataHandle handle, uint8_t flag);
int vlibSoundLoadBankFromMemory(const void* data, uint8_t flag);
int vlibSoundFindBank(const char* name);
int vlibSoundFindBankByHandle(vlibDataHandle handle);
int vlibSoundFindBankByData(const void* data);
// Drops the caller's reference; each sound holds one of its own until it ends. When the data is the
// caller's (an archive entry, a handle, memory) and only sounds still hold the bank, they end at
// once and the bank closes, so the caller may free the data right after.
int vlibSoundReleaseBank(int bank);

int vlibSoundPlay(int bank, int slot, uint8_t isBgm, int cue);
int vlibSoundPlayName(const char* name, int slot, uint8_t isBgm);
void vlibSoundPlayBgmName(const char* name);
void vlibSoundStopSlot(int slot);
void vlibSoundStopSlotEx(int slot);
void vlibSoundBgmStop();
void vlibSoundSeStopAll();
// Stops every sound at once, without the fade: for a caller about to free the sounds' data.
void vlibSoundStopAllNow();
void vlibSoundStopAll();
int vlibSoundPauseSlot(int slot, uint8_t pause);
void vlibSoundPauseBgm(uint8_t pause);
void vlibSoundSetBgmVolume(int volume);
void vlibSoundSetSeVolume(int volume);
int vlibSoundSetSlotVolume(int slot, int volume);
int vlibSoundGetSlotState(int slot);
void vlibSoundSetMaxInstances(int count);
int vlibSoundGetBgmVolume();
int vlibSoundGetSeVolume();

// The engine's debug text call; it draws nothing.
void vlibDebugDrawStub(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The music player and the wave channels.
void vlibAt3Start();
void vlibAt3Shutdown();
void vlibAt3SetDir(const char* path);
void vlibAt3StreamFile(const char* name, int volume, int loopCount, uint8_t streaming);
void vlibAt3StreamMemory(const void* data, int size, int volume, int loopCount);
void vlibAt3StreamSetVolume(int volume);
int vlibAt3StreamGetState();
void vlibAt3StreamFadeOut(int frames);
int vlibWavePlayFile(int channel, const char* name, int volume, uint8_t loop);
int vlibWavePlayMemory(int channel, const void* data, int size, int volume, uint8_t loop);
void vlibWaveSetVolume(int channel, int volume);
int vlibWaveIsPlaying(int channel);
void vlibWaveStop(int channel);
// Silences the three output channels of the music player and stops all eight wave channels.
void vlibWaveSilenceAll();
void vlibWaveStopAll();
