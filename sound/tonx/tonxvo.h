// Voice table: the pool of back end voices (SAS voices and ATRAC3 slots) grouped by kind, with
// sixteen categories per group and the take-over rules for new notes.
#pragma once

#include <cstdint>

using tonxVoiceHook = void (*)(int voice, void* argument);

enum : uint8_t {
  TONX_VO_ALLOCATED = 0x01,
  TONX_VO_SOUNDING = 0x02,
  TONX_VO_PAUSED = 0x04,
  TONX_VO_ENDED = 0x10,
  TONX_VO_STARTED = 0x20,
};
enum { TONX_VO_GROUP_SAS = 1, TONX_VO_GROUP_AT3 = 2 };

struct tonxVoice {
  int32_t index;
  uint8_t state;
  uint8_t countdown;
  int16_t priority;  // a larger value is easier to take over
  uint32_t owner;    // exclusive-group value; 0 = none
  uint32_t age;      // updates since allocation
  tonxVoiceHook hook;
  void* hookArgument;
  int32_t kind;      // group: 1 SAS, 2 ATRAC3
  int32_t native;    // SAS voice number or ATRAC3 slot (-1 after a stop)
  int64_t played;
  int64_t playedBefore;
};

int tonxVoInit(int count);
void tonxVoTerm();
tonxVoice* tonxVoGetTable();
int tonxVoGetCount();
int tonxVoSetGroup(int group, int first, int count);
int tonxVoGetGroupFirst(int group);
int tonxVoGetGroupLast(int group);
int tonxVoSetCategoryRange(int category, int group, int low, int high);
int tonxVoGetCategoryFirst(int category, int group);
int tonxVoGetCategoryLast(int category, int group);
int tonxVoAlloc(int group, int category, int priority, uint32_t owner, int mode, int limit);
void tonxVoSetHook(int voice, tonxVoiceHook function, void* argument);
int tonxVoGetState(int voice);
int64_t tonxVoGetPlayed(int voice);
int64_t tonxVoGetPlayedDelta(int voice);
int tonxVoGetKind(int voice);
int tonxVoGetNative(int voice);

// The voice a unit's wave needs: SAS for noise and SAS waveforms in memory, ATRAC3 for streams.
int tonxVoiceAllocForUnit(int waveKind, int bodySource, int category, int priority, uint32_t owner, int mode,
                          int limit);
