// Sounds: what a game starts and controls, known by small integer ids. API calls become requests
// that the next tonxSysUpdate carries out through the sound's port; levels, pan, pitch and speed
// travel in parameter blocks; fades, sync masters and marker callbacks run in the update.
#pragma once

#include <cstdint>

#include "sound/tonx/tonxsys.h"

// Unscoped and with fixed values, so a kind fits the plain int `type` of tonxSndPlayEx and of
// tonxSndOwnerView without a cast.
enum {
  TONX_SND_WAVE = 0,
  TONX_SND_REGION = 1,
  TONX_SND_SEQUENCE = 2,
  TONX_SND_WAVE_STREAM = 3,
  TONX_SND_SEQ_STREAM = 4,
};

// State word bits.
enum : uint32_t {
  // Each state has a bit of its own, so several can hold at once: the active and paused bits
  // together make 0x06. Test with a mask instead of comparing the whole word.
  TONX_SND_USED = 0x01,
  TONX_SND_ACTIVE = 0x02,
  TONX_SND_PAUSED = 0x04,
  TONX_SND_RELEASED = 0x08,
  TONX_SND_ENDED = 0x10,
  TONX_SND_SYNC = 0x100,
};
// Shares the value 1 with TONX_SND_USED but belongs to the flags argument of the play calls, not
// to the state word, so the two sets must not be mixed.
enum : uint32_t { TONX_SND_KEEP = 1 };  // play flag: keep the sound after it ends until stopped

using tonxMarkerCallback = void (*)(intptr_t sound, intptr_t marker);
using tonxStrDataCallback = void (*)(void* memory, int size);
using tonxStrLowCallback = void (*)(intptr_t sound, intptr_t value);

int tonxSndPlayEx(int type, int resource, int index, int sub, uint32_t flags, const char* name);
int tonxSndPlay(int resource, int wave, uint32_t flags);
int tonxSndPlayRegion(int resource, int set, int key, uint32_t flags);
int tonxSndPlaySeq(int resource, int set, int sequence, uint32_t flags);
int tonxSndPlayWaveStream(int format, int channels, int rate, uint32_t flags);
int tonxSndPlaySeqStream(int format, int resolution, uint32_t flags);
int tonxSndPlayName(int resource, const char* name, uint32_t flags);
// The attribute makes the compiler check the arguments from position 4 on against the format at
// position 2. flags sits between them, so both numbers must follow a change of the parameter list.
int tonxSndPlayNameF(int resource, const char* format, uint32_t flags, ...) __attribute__((format(printf, 2, 4)));

int tonxSndStop(int id, int release, float seconds);
int tonxSndStopNow(int id, int release);
int tonxSndStopFade(int id, float seconds);
void tonxSndStopByResFade(int resource, int release, float seconds);
void tonxSndStopByRes(int resource, int release);
void tonxSndFadeOutByRes(int resource, float seconds);
void tonxSndStopByCategoryEx(int category, int release, float seconds);
void tonxSndStopByCategory(int category, int release);
void tonxSndFadeOutByCategory(int category, float seconds);
void tonxSndStopByNameEx(const char* pattern, int release, float seconds);
void tonxSndStopByName(const char* pattern, int release);
void tonxSndFadeOutByName(const char* pattern, float seconds);
void tonxSndStopByNameF(const char* format, int release, ...) __attribute__((format(printf, 1, 3)));
// seconds comes first because a float can't be the last named parameter before the ellipsis:
// va_start is undefined on a type that default promotion changes, here float to double. The int
// release of tonxSndStopByNameF can stand there.
void tonxSndFadeOutByNameF(float seconds, const char* format, ...) __attribute__((format(printf, 2, 3)));
void tonxSndStopAllFade(int release, float seconds);
// tonxSysTerm calls this with release 0 and then runs an update of zero seconds, which carries the
// requests out before the modules go down.
void tonxSndStopAll(int release);
void tonxSndFadeOutAll(float seconds);
int tonxSndRelease(int id);
int tonxSndPause(int id, int flag);

int tonxSndSetVolume(int id, int left, int right);
int tonxSndSetPr2Pan(int id, float pan);
int tonxSndSetDry(int id, int level);
int tonxSndSetWet(int id, int level);
int tonxSndSetPitch(int id, float ratio);
int tonxSndSetSpeed(int id, float ratio);
int tonxSndSetChannelVolume(int id, int channel, int volume);
int tonxSndGetChannelVolume(int id, int channel);
int tonxSndDoFade(int id, int level, int stop, float seconds);
int tonxSndFadeTo(int id, int level, float seconds);
int tonxSndGetFadeLevel(int id);
float tonxSndGetFadePos(int id);
void tonxSndSetGlobalLevels(int left, int right);
void tonxSndSetCategoryLevels(int category, int left, int right);
int tonxSndSetCategoryRange(int category, int first, int last);
int tonxSndGetCategoryFirst(int category);
int tonxSndGetCategoryLast(int category);
int tonxSndSetCategory(int id, int category);
int tonxSndGetCategory(int id);

int tonxSndSetReg(int id, int index, int value);
int tonxSndGetReg(int id, int index);
int tonxSndSetBank(int id, int index, int value);
int tonxSndGetBank(int id, int index);
const char* tonxSndGetName(int id);
int tonxSndGetPlayInfo(int id, int* type, int* resource, int* index, int* sub, uint32_t* flags);
tonxMarkerCallback tonxSndSetMarkerCallback(int id, tonxMarkerCallback function);
tonxMarkerCallback tonxSndGetMarkerCallback(int id);
int tonxSndSetMidiMsgMarkerRange(int id, int low, int high);
int tonxSndSetMidiCtrlMarkerRange(int id, int low, int high);
int tonxSndGetMidiMsgMarkerRangeLo(int id);
int tonxSndGetMidiMsgMarkerRangeHi(int id);
int tonxSndGetMidiCtrlMarkerRangeLo(int id);
int tonxSndGetMidiCtrlMarkerRangeHi(int id);
int tonxSndSetSyncMaster(int id, int master);
int tonxSndGetSyncMaster(int id);
int tonxSndGetSyncSignalCount(int id);
uint32_t tonxSndGetState(int id);
int tonxSndSetGlobalReg(int index, int value);
int tonxSndGetGlobalReg(int index);

int tonxSndSetStrBufCB(int id, void* memory, int size, tonxStrDataCallback function);
int tonxSndSetStrBufCBNoUser(int id, void* memory, int size);
int tonxSndSetStrLowBufCB(int id, tonxStrLowCallback function, int threshold, intptr_t value);
int tonxSndWriteStrData(int id, const void* data, int bytes);
int tonxSndWriteStrTerm(int id);
int tonxSndGetStrFreeSize(int id);
int tonxSndGetStrLeftSize(int id);

// Runs last in tonxSysInit, once resources, ports, wave streams and sequences are up. A zero
// result makes tonxSysInit take every module down again and fail.
int tonxSndInit(const char* text);
// Runs first in the teardown, ahead of sequences and ports. It is also called when an earlier
// module failed to start and tonxSndInit never ran, so it has to cope with a state that was not
// set up.
void tonxSndTerm();
int tonxSndGetSlotCount();
int tonxSndGetFreeCount();
int tonxSndListIds(int* out);

// Steps of tonxSysUpdate.
void tonxSndLatchChanges();
// First of the timed steps, ahead of sequences, ports and wave streams. seconds arrives already
// limited to 0..1.
void tonxSndStep(float seconds);
// Closes the update, so it can see what sequences, ports and streams did in the same step.
void tonxSndAfterStep(float seconds);
// tonxSysSetOutputMode calls this outside the update, right after storing the new mode, so the
// levels are applied again under it.
void tonxSndApplyLevelsAll();

// What a port reads of its owner sound.
const tonxParamBlock* tonxSndGetPortBlock(int id);
int tonxSndGetCategoryOf(int id);
int tonxSndChannelVolume(int id, int channel);
int tonxSndBankOf(int id, int index);
void tonxSndRaiseMarker(int id, int marker);

// What a sequence reads of its owner sound.
struct tonxSndOwnerView {
  // A pointer to non-const, not a copy: a write through the view changes the sound's own
  // registers.
  int32_t* regs;  // the sound's eight registers
  float catchUp;  // seconds of the update in which it left a sync pause
  // Held as bytes although the range setters take ints, so a bound must lie in 0..255 to keep its
  // value.
  uint8_t msgLow, msgHigh, ctrlLow, ctrlHigh;
  int buffer;
  int type, resource, index, sub;
  int syncMaster;
  int syncCount;
  int masterSyncCount;
  float syncTime;
};
// Apart from regs the view holds plain values, so it is a snapshot; one kept across an update no
// longer follows the sound.
bool tonxSndOwnerOf(int id, tonxSndOwnerView* out);
