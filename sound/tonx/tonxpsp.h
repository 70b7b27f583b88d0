// Platform back end: the global lock, the PCM output threads, the SAS voices, the voice commands
// by which ports and streams drive every voice, the per-update refresh of the voice table, the
// ATRAC3 decoder slots and the file request thread.
#pragma once

#include <cstdint>

#include "sound/tonx/tonxres.h"

enum {
  TONX_VOICE_START = 0,
  TONX_VOICE_RELEASE = 1,
  TONX_VOICE_STOP = 2,
  TONX_VOICE_LEVELS = 3,
  TONX_VOICE_PITCH = 4,
  TONX_VOICE_PAUSE = 5,
  TONX_VOICE_ENVELOPE = 6,
};

// Argument of TONX_VOICE_START.
struct tonxPspStartRecord {
  int owner;            // sound id
  int kind;             // 2 noise, otherwise waveform data
  int channels;         // channels carried by this voice
  int rate;             // bit rate in kbit/s (ATRAC3) or the noise clock
  uint32_t streamSize;  // ATRAC3
  uint32_t dataOffset;  // this voice's channel within the body
  int loopStart;        // -1: no loop
  uint32_t waveSize;    // SAS waveform bytes
  const tonxResBody* body;
  int bufferId;         // buffer manager buffer for file streaming, -1 none
};

// Argument of TONX_VOICE_LEVELS; levels are 4.12, pan on a circle of 8192.
struct tonxPspLevels {
  int left;
  int right;
  int pan;
  int dry;
  int wet;
  int index;  // this voice within its unit
  int count;  // voices of the unit
};

int tonxPspInit(const char* text);
void tonxPspTerm();
void tonxPspUpdate(float seconds);

void tonxPspVoiceCommand(int voice, int command, const void* argument, intptr_t second);
int tonxPspVoiceKind(int voice, int* kind, int* index);
int tonxPspGetVoiceCount();
void tonxPspVoiceRelease(int voice);
float tonxPspGetEnvelope(int voice);
float tonxPspGetVoiceLevel(int voice, int which);
float tonxPspGetVoicePitch(int voice);

int tonxPspSuspendThreads(int flag);
int tonxPspGetThreadIds(int* out);
void tonxPspSetReverbType(int type);
void tonxPspSetReverbDepth(int left, int right);
void tonxPspSetReverbParam(int which, int value);
int tonxPspSin(int angle);

// One pass of a PCM output thread over output `output` (0 or 1): mixes and sends one block.
void tonxPspPcmOutputBlock(int output);
int tonxPspPcmOutputCount();
uint32_t tonxPspSasCommit();
void tonxPspSasRender(int16_t* block, int fresh);
// Leaves no SAS voice reading `size` bytes at `data`, at once: the data may be freed when it returns.
void tonxPspSasDetach(const void* data, uint32_t size);

// ATRAC3 decoder slots.
using tonxPcmTap = void (*)(int owner, const int16_t* samples, int frames);
int tonxPspAt3Init(int count, int priority, int stackSize);
void tonxPspAt3Term();
void tonxPspWaitAt3Idle();
// Whether a slot is playing or still ending (its decode thread has not let it go yet).
bool tonxPspAt3IsBusy(int slot);
int tonxPspAt3StartMemory(int owner, int rate, int channels, const void* data, uint32_t size, int loops);
int tonxPspAt3StartFile(int owner, int rate, int channels, const char* path, uint32_t offset, uint32_t size, int loops,
                        int bufferId);
void tonxPspAt3Stop(int slot);
void tonxPspAt3StopAll();
void tonxPspAt3SetVolume(int slot, int left, int right);
void tonxPspAt3SetPitch(int slot, int step);
void tonxPspAt3Pause(int slot, int flag);
int tonxPspAt3GetStatus(int slot);
int64_t tonxPspAt3GetPlayed(int slot);
int tonxPspAt3FindByOwner(int owner);
int tonxPspAt3Mix(int16_t* block, int frames, int fresh);
tonxPcmTap tonxPspSetPcmTap(tonxPcmTap tap);
int tonxPspAt3GetThreadIds(int* out);
void tonxPspAt3SuspendThreads(int flag);
// One pass of a slot's decode thread loop after it was woken: stop, load, decode, refill.
void tonxPspAt3ThreadPass(int slot);

// File request thread.
int tonxPspFreqInit(const char* text, int entries);
void tonxPspFreqTerm();
void tonxPspFreqRequestOpen(int tag, const char* path, int* handle, int* size);
void tonxPspFreqRequestRead(int tag, const char* path, int handle, int64_t offset, void* buffer, int bytes);
void tonxPspFreqRequestClose(int tag, const char* path, int handle);
void tonxPspFreqCancel(int tag);
int tonxPspFreqIsPending(int tag, int wait);
// Carries out the next queued request (the thread's loop body after its wake-up); false when none.
bool tonxPspFreqServeOne();
