/*
 * Plays sample data from a sound's buffer through one SAS voice per channel, with a pool of slots
 * holding the running streams. tonxWaveStrStart takes a slot and its voices, sends levels and
 * pitch and starts the voices. Each tonxWaveStrStep then drops from the buffer what the voices
 * have played and hands them the data that follows. tonxWaveStrStop lets a later step free the
 * slot once the stream has ended, while tonxWaveStrFree does so at once. The global lock does not
 * nest, so it is held just around the list changes.
 */
#include "sound/tonx/tonxwavestr.h"

#include "sound/tonx/tonxbmg.h"
#include "sound/tonx/tonxpsp.h"
#include "sound/tonx/tonxsnd.h"
#include "sound/tonx/tonxsys.h"
#include "sound/tonx/tonxvo.h"

namespace {

constexpr const char* kUnit = "tonxwavestr";
constexpr int kMaxChannels = 8;
constexpr int kMaxRate = 88200;
constexpr int kAdpcmBlockBytes = 16;
constexpr int kAdpcmBlockSamples = 28;

// The slot head comes first because the pool treats the table as records that begin with a
// tonxSlot; the casts from list entries back to Stream rely on it.
struct Stream : tonxSlot {
  uint32_t state;
  uint8_t stopped;
  uint8_t format;
  uint8_t channels;
  int32_t rate;
  int sound;
  int buffer;
  int64_t playedBefore;
  // Counted in bytes from the buffer's read position, not from its start, so it must shrink
  // whenever that position moves on.
  int32_t feedOffset;
  int voices[kMaxChannels];
};

struct Module {
  Stream* table;
  int count;
  tonxSlot used;
  tonxSlot free;
};
Module ws;

// A null operation keeps the lookup silent, which suits the getters, where an id that has already
// been freed is a normal case.
Stream* find(int id, const char* operation) {
  Stream* s = tonxSlotFind(ws.table, ws.count, id);
  if (s == nullptr && operation != nullptr) TONX_WARNING(kUnit, "tonxWaveStr%s unknown ID (%d)\n", operation, id);
  return s;
}

int param(const tonxParamBlock* b, int index, int fallback) {
  return b != nullptr && tonxParamHas(b, index) ? b->value[index] : fallback;
}

// All voices get the same levels plus their channel number and the channel count. Without a
// parameter block, left, right and dry are 4096, which is 1.0 in 4.12.
void sendLevels(const Stream* s) {
  const tonxParamBlock* b = tonxSndGetPortBlock(s->sound);
  for (int i = 0; i < s->channels; ++i) {
    const tonxPspLevels levels = {param(b, TONX_PARAM_LEFT, 4096), param(b, TONX_PARAM_RIGHT, 4096),
                                  param(b, TONX_PARAM_PAN, 0),     param(b, TONX_PARAM_DRY, 4096),
                                  param(b, TONX_PARAM_WET, 0),     i,
                                  s->channels};
    tonxPspVoiceCommand(s->voices[i], TONX_VOICE_LEVELS, &levels, 0);
  }
}

void sendPitch(const Stream* s) {
  const tonxParamBlock* b = tonxSndGetPortBlock(s->sound);
  // The 4.12 ratio to 44100 Hz: a 22050 Hz stream gives 2048. A pitch parameter of 2048, one half,
  // then lowers it to 1024.
  int ratio = static_cast<int>(int64_t{s->rate} * 4096 / 44100);
  if (b != nullptr && tonxParamHas(b, TONX_PARAM_PITCH)) ratio = static_cast<int>(int64_t{ratio} * b->value[TONX_PARAM_PITCH] >> 12);
  for (int i = 0; i < s->channels; ++i) tonxPspVoiceCommand(s->voices[i], TONX_VOICE_PITCH, nullptr, ratio);
}

// For ADPCM, 28 samples of a channel take one block of 16 bytes: 56 samples in stereo are 2 blocks
// per channel, 64 bytes in all.
int bytesOf(const Stream* s, int64_t samples) {
  if (s->format == 3) return static_cast<int>(samples / kAdpcmBlockSamples * kAdpcmBlockBytes * s->channels);
  return static_cast<int>(samples * tonxWaveStrFrameBytes(s->format, s->channels));
}

// Whole samples that lie in `bytes` of the stream's data.
int samplesIn(const Stream* s, int bytes) {
  // Integer division leaves an incomplete block out: 100 bytes of stereo ADPCM hold 3 block pairs,
  // so 84 samples.
  if (s->format == 3) return bytes / (kAdpcmBlockBytes * s->channels) * kAdpcmBlockSamples;
  const int frame = tonxWaveStrFrameBytes(s->format, s->channels);
  return frame > 0 ? bytes / frame : 0;
}

// Hands over up to two linear runs in one call, so data that lies beyond the end of the first run
// need not wait for the next step. Every voice gets the same address and picks its part by channel
// number. A piece shorter than a frame stays until more has been written.
void feed(Stream* s) {
  for (int pass = 0; pass < 2; ++pass) {
    const int samples = samplesIn(s, tonxBmgGetLinearLeftAt(s->buffer, s->feedOffset));
    if (samples <= 0) return;
    const uint8_t* address = tonxBmgGetTailOfs(s->buffer, s->feedOffset);
    for (int j = 0; j < s->channels; ++j) {
      const tonxWaveStrData data = {s->format, j, s->channels, address, samples};
      tonxPspVoiceCommand(s->voices[j], TONX_VOICE_STREAM_DATA, &data, 0);
    }
    s->feedOffset += bytesOf(s, samples);
  }
}

void releaseVoices(Stream* s) {
  for (int i = 0; i < s->channels; ++i) {
    tonxPspVoiceCommand(s->voices[i], TONX_VOICE_STOP, nullptr, 0);
    tonxPspVoiceRelease(s->voices[i]);
  }
}

// The voices stop before the buffer is given up because they were handed pointers into it.
// Clearing flags makes the id unknown to tonxSlotFind before the slot returns to the free list.
void freeStream(Stream* s) {
  releaseVoices(s);
  if (s->buffer >= 0) tonxBmgFree(s->buffer);
  tonxLock();
  tonxSlotUnlink(s);
  s->flags = 0;
  s->state = 0;
  tonxSlotAppend(&ws.free, s);
  tonxUnlock();
}

void step(Stream* s) {
  const tonxParamBlock* b = tonxSndGetPortBlock(s->sound);
  if (b != nullptr && b->change != 0) {
    // Bits 2 to 7 are left, right, volume, pan, dry and wet. Bits 8, 9 and 11 below are bend,
    // pitch and pitch offset; a change of speed, bit 10, sends nothing.
    if (b->change & 0xfc) sendLevels(s);
    if (b->change & 0xb00) sendPitch(s);
  }
  // The first voice's count stands for all channels, which are started and fed together.
  const int64_t played = tonxVoGetPlayed(s->voices[0]);
  const int dropped = bytesOf(s, played - s->playedBefore);
  s->playedBefore = played;
  tonxBmgDecBuf(s->buffer, dropped);
  // The read position has just moved by `dropped`, so the offset moves back as much: 4096 bytes
  // handed over with 1024 played leaves 3072. It stops at 0.
  s->feedOffset = dropped < s->feedOffset ? s->feedOffset - dropped : 0;
  const int voice = tonxVoGetState(s->voices[0]);
  if (voice & TONX_VO_SOUNDING) {
    s->state |= TONX_WAVESTR_SOUNDING | TONX_WAVESTR_REPORTED;
  } else {
    s->state &= ~TONX_WAVESTR_SOUNDING;
  }
  if ((voice & TONX_VO_ENDED) || tonxBmgIsFinished(s->buffer)) s->state |= TONX_WAVESTR_ENDED;
  if (!s->stopped) feed(s);
  // This has to stay the last use of s, since the slot may be back in the free list afterwards.
  if (s->stopped && (s->state & TONX_WAVESTR_ENDED)) freeStream(s);
}

}  // namespace

int tonxWaveStrFrameBytes(int format, int channels) {
  if (format == 0 || format == 1) return 2 * channels;
  if (format == 3) return kAdpcmBlockBytes * channels;
  return 0;
}

int tonxWaveStrInit(const char* text) {
  ws = Module{};
  tonxSlotHeadInit(&ws.used);
  tonxSlotHeadInit(&ws.free);
  tonxSysGetConfigInt(text, "tonx-wavestr-nslot", &ws.count, 4);
  tonxSysPrint(" tonx-wavestr-nslot=%d\n", ws.count);
  if (ws.count < 0) return 0;
  ws.table = static_cast<Stream*>(tonxSysAlloc(int64_t{ws.count} * int64_t{sizeof(Stream)} + 1, true));
  if (ws.table == nullptr) {
    ws.count = 0;
    return 0;
  }
  tonxSlotPoolInit(&ws.free, ws.table, ws.count, sizeof(Stream));
  return 1;
}

void tonxWaveStrTerm() {
  if (ws.table != nullptr) {
    for (tonxSlot* s = ws.used.next; s != &ws.used;) {
      // freeStream moves the slot to the other list, so its successor is read beforehand.
      tonxSlot* next = s->next;
      freeStream(static_cast<Stream*>(s));
      s = next;
    }
  }
  tonxSysFree(ws.table);
  ws = Module{};
}

int tonxWaveStrGetSlotCount() { return ws.count; }
int tonxWaveStrGetFreeCount() { return ws.table != nullptr ? tonxSlotPoolList(&ws.free, nullptr) : 0; }

int tonxWaveStrStart(int format, int channels, int rate, int sound) {
  if (format != 0 && format != 1 && format != 3) {
    TONX_ERROR(kUnit, "unsupported stream format (%X)\n", format);
    return -1;
  }
  if (channels < 1 || channels > kMaxChannels) {
    TONX_ERROR(kUnit, "out of range stream channel (%d)\n", channels);
    return -1;
  }
  if (rate < 1 || rate > kMaxRate) {
    TONX_ERROR(kUnit, "out of range stream frequency (%d)\n", rate);
    return -1;
  }
  tonxSndOwnerView owner{};
  if (!tonxSndOwnerOf(sound, &owner) || owner.buffer < 0) {
    TONX_ERROR(kUnit, "unset buffer\n");
    return -1;
  }
  tonxLock();
  tonxSlot* slot = ws.table != nullptr && ws.free.next != &ws.free ? ws.free.next : nullptr;
  // Unlinking under the lock reserves the slot. Its flags stay clear until the voices are found,
  // so a failure below just puts it back.
  if (slot != nullptr) tonxSlotUnlink(slot);
  tonxUnlock();
  if (slot == nullptr) {
    TONX_WARNING(kUnit, "empty stream slot\n");
    return -1;
  }
  auto* s = static_cast<Stream*>(slot);
  int voices[kMaxChannels];
  for (int i = 0; i < channels; ++i) {
    // Priority 0 allows a take-over of voices with priority 0 or more when none is free; owner 0
    // leaves the exclusive limits out.
    voices[i] = tonxVoAlloc(TONX_VO_GROUP_SAS, tonxSndGetCategoryOf(sound), 0, 0, 0, 0);
    if (voices[i] >= 0) continue;
    for (int k = 0; k < i; ++k) tonxPspVoiceRelease(voices[k]);
    tonxLock();
    tonxSlotAppend(&ws.free, s);
    tonxUnlock();
    return -1;
  }
  tonxBmgLock(owner.buffer);
  s->flags = TONX_SLOT_USED;
  s->state = TONX_WAVESTR_USED | TONX_WAVESTR_STARTED;
  s->stopped = 0;
  s->format = static_cast<uint8_t>(format);
  s->channels = static_cast<uint8_t>(channels);
  s->rate = rate;
  s->sound = sound;
  s->buffer = owner.buffer;
  s->playedBefore = 0;
  s->feedOffset = 0;
  for (int i = 0; i < channels; ++i) s->voices[i] = voices[i];
  // Both calls read the channels, rate, sound and voices stored above, and they come before the
  // start command so that the first samples already have the right level and pitch.
  sendLevels(s);
  sendPitch(s);
  for (int i = 0; i < channels; ++i) {
    tonxPspVoiceCommand(voices[i], TONX_VOICE_ENVELOPE, nullptr, 0);
    tonxPspVoiceCommand(voices[i], TONX_VOICE_STREAM_START, nullptr, 0);
  }
  tonxLock();
  // The stream joins the used list last, so a step does not meet it before its voices are running.
  tonxSlotAppend(&ws.used, s);
  tonxUnlock();
  return s->index;
}

// Only marks the stream. No more data is fed, and the id stays valid until a step sees the end and
// frees the slot.
void tonxWaveStrStop(int id) {
  Stream* s = find(id, "Stop");
  if (s == nullptr) return;
  for (int i = 0; i < s->channels; ++i) tonxPspVoiceCommand(s->voices[i], TONX_VOICE_STOP, nullptr, 0);
  s->stopped = 1;
}

void tonxWaveStrFree(int id) {
  Stream* s = find(id, "Free");
  if (s != nullptr) freeStream(s);
}

// An ended stream reads as 0, the same as an unknown id, even while its slot is still held.
uint32_t tonxWaveStrGetState(int id) {
  const Stream* s = find(id, nullptr);
  return s != nullptr && !(s->state & TONX_WAVESTR_ENDED) ? s->state : 0;
}

void tonxWaveStrPause(int id, int flag) {
  Stream* s = find(id, "Pause");
  if (s == nullptr) return;
  const bool paused = flag != 0;
  if (paused == ((s->state & TONX_WAVESTR_PAUSED) != 0)) return;
  s->state = paused ? s->state | TONX_WAVESTR_PAUSED : s->state & ~TONX_WAVESTR_PAUSED;
  for (int i = 0; i < s->channels; ++i) tonxPspVoiceCommand(s->voices[i], TONX_VOICE_PAUSE, nullptr, flag);
}

int tonxWaveStrGetFeedOffset(int id) {
  const Stream* s = find(id, nullptr);
  return s != nullptr ? s->feedOffset : -1;
}

void tonxWaveStrStep(float) {
  if (ws.table == nullptr) return;
  for (tonxSlot* s = ws.used.next; s != &ws.used;) {
    // step may free the slot and relink it into the free list, so the next entry is taken first.
    tonxSlot* next = s->next;
    step(static_cast<Stream*>(s));
    s = next;
  }
}
