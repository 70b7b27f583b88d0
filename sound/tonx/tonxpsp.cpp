/*
 * Carries voice commands to the PSP sound hardware. A command to a SAS voice only records a
 * pending value; the update commits pending values to an applied set, and an output thread hands
 * that set to the SAS core just before rendering a block. ATRAC3 voices skip both stages and act
 * on their decoder slot directly. A semaphore guards the applied set between update and render,
 * and two render counters hold back the next commit until the last one has been rendered. Init
 * starts the output threads last and teardown ends them first, because they use everything else.
 */
#include "sound/tonx/tonxpsp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sound/tonx/tonxplatform.h"
#include "sound/tonx/tonxsys.h"
#include "sound/tonx/tonxvo.h"

namespace {

constexpr const char* kUnit = "tonxpsp";
// The core reports ended voices in one 32-bit mask, one bit per voice, so the count cannot exceed
// 32.
constexpr int kSasMaxVoices = 32;
// Frames per SAS render. The core is initialized with it, so an output that renders SAS must use
// the same block length.
constexpr int kSasBlock = 256;
// This pair forces the quick fade of a fast stop, and also stands in when both envelope values of
// a voice are zero.
constexpr uint32_t kEnvelope1 = 0x80FF;
constexpr uint32_t kEnvelope2 = 0x9FC3;

// Pending and applied values of a SAS voice, by change bit.
enum {
  // Each value is both an index into pending and applied and a bit number in their masks.
  // Numbering starts at 1, so element 0 of the 13 stays unused.
  SAS_KEY = 1,
  SAS_ADDRESS = 2,
  SAS_SIZE = 3,
  SAS_NOISE = 4,
  SAS_PAUSE = 5,
  SAS_DRY_LEFT = 6,
  SAS_DRY_RIGHT = 7,
  SAS_WET_LEFT = 8,
  SAS_WET_RIGHT = 9,
  SAS_PITCH = 10,
  SAS_ENVELOPE1 = 11,
  SAS_ENVELOPE2 = 12,
};
// All key actions share one slot, so the last one before a commit wins: a start followed by a stop
// in the same update reaches the core as a stop only.
enum { KEY_WAVE = 0, KEY_NOISE = 1, KEY_OFF = 2, KEY_FAST_STOP = 3 };

// Commands write the pending half, the commit moves it to the applied half, and the render
// consumes that. The values outlive their mask bits, so a bit must be tested before its value
// counts as new.
struct SasVoice {
  uint8_t sounding;
  uint8_t paused;
  const uint8_t* wave;  // the waveform the core voice reads, until it ends or is detached
  uint16_t pendingMask;
  intptr_t pending[13];
  uint16_t appliedMask;
  intptr_t applied[13];
};

// What was last sent to a voice, kept for queries.
struct VoiceLast {
  int16_t levels[4];  // dry left, dry right, wet left, wet right
  // Ratio in 1/4096 steps: 2048 reads back as 0.5.
  int16_t pitch;
};

// Holds two blocks used in turn, so mixing the next block does not overwrite the one just handed
// to the hardware. The blocks pointer is the aligned start inside buffer; only buffer may be
// freed.
struct PcmOutput {
  int mode;  // 0 SAS and ATRAC3, 1 SAS only, 2 ATRAC3 only
  int priority;
  int thread;
  int blockLength;
  int channel;
  bool waitVblank;
  int delay;
  int stackSize;
  void* buffer;
  int16_t* blocks;
  int half;
};

struct Backend {
  bool lockReady;
  int lockSema;
  int lockMode;
  // Used only in interrupt mode (lockMode 0): the depth of nested locks and the interrupt state
  // saved by the outermost one.
  int nesting;
  uint32_t interruptState;
  PcmOutput outputs[2];
  int outputCount;
  bool running;
  bool waveReady;
  bool sasUse;
  bool sasStarted;
  int sasCount;
  SasVoice* sasVoices;
  int sasAttrSema;
  uint32_t renderCounter;
  uint32_t rendered;
  uint32_t lastCommit;
  // Depths, delay and feedback are kept here so that choosing a reverb type later can send them
  // again.
  int reverbDepthLeft;
  int reverbDepthRight;
  int reverbDelay;
  int reverbFeedback;
  bool at3Use;
  bool at3Started;
  bool freqStarted;
  bool voicesReady;
  VoiceLast* last;  // one per voice of the table
  int sseUse;
};
Backend psp;

tonxPlatform* host() { return tonxGetPlatform(); }

// Quarter-wave sine table, 4096 = 1.0.
struct SineTable {
  // 128 steps cover 90 degrees; the 129th entry lets the interpolation read one past the last
  // step.
  int s[129];
  SineTable() {
    for (int k = 0; k <= 128; ++k) s[k] = static_cast<int>(4096.0 * std::sin(k * 90.0 / 128.0 * M_PI / 180.0));
  }
};
const SineTable sine;

// Interpolates between table entries 8 units apart. With p = 4 it takes half the way from s[0] = 0
// to s[1] = 50, giving 25; p = 1024 returns the last entry, since there is no next one to read.
int quarterSine(int p) {  // p in 0..1024
  const int i = p >> 3;
  const int f = p & 7;
  return i >= 128 ? sine.s[128] : sine.s[i] + (((sine.s[i + 1] - sine.s[i]) * f) >> 3);
}

// Returns null for ATRAC3 voices and for indices outside the SAS table; callers use that to tell
// the two kinds apart.
SasVoice* sasVoice(const tonxVoice& v) {
  return v.kind == TONX_VO_GROUP_SAS && v.native >= 0 && v.native < psp.sasCount ? &psp.sasVoices[v.native] : nullptr;
}

// Nothing reaches the core here. A second value for the same bit before the commit replaces the
// first.
void setPending(SasVoice* s, int bit, intptr_t value) {
  s->pending[bit] = value;
  s->pendingMask |= 1u << bit;
}

int pcmThread(void* argument);

// On failure it leaves the buffer or thread in the output record, where teardown finds and
// releases them.
bool startOutput(PcmOutput& out) {
  // Eight bytes per frame: two blocks of 16-bit stereo. The extra 64 bytes leave room for rounding
  // the start up to a 64-byte boundary.
  out.buffer = tonxSysAlloc(int64_t{out.blockLength} * 8 + 64, true);
  if (out.buffer == nullptr) {
    TONX_ERROR(kUnit, "can't allocate PCM buffer\n");
    return false;
  }
  out.blocks = reinterpret_cast<int16_t*>((reinterpret_cast<uintptr_t>(out.buffer) + 63) & ~uintptr_t{63});
  out.thread = host()->CreateThread("tonx-psp-pcm-th", pcmThread, out.priority, out.stackSize);
  if (out.thread < 0) {
    TONX_ERROR(kUnit, "failed to create PCM thread\n");
    return false;
  }
  if (host()->StartThread(out.thread, &out) < 0) {
    TONX_ERROR(kUnit, "failed to start PCM thread\n");
    return false;
  }
  return true;
}

// Clearing the flag ends each thread's loop after its current block. A buffer is freed only once
// its thread has ended, since the thread writes into it until then.
void stopOutputs() {
  psp.running = false;
  for (int i = 0; i < psp.outputCount; ++i) {
    PcmOutput& out = psp.outputs[i];
    if (out.thread >= 0) {
      host()->WaitThreadEnd(out.thread);
      host()->DeleteThread(out.thread);
    }
    tonxSysFree(out.buffer);
    out = PcmOutput{};
    out.thread = -1;
  }
  psp.outputCount = 0;
}

bool startSas() {
  const int result = host()->SasInit(kSasBlock, psp.sasCount, 0, 44100);
  if (result < 0) {
    TONX_ERROR(kUnit, "failed to initialize SAS (%X)\n", static_cast<unsigned>(result));
    return false;
  }
  // Set as soon as the core is up, so that a failure further down still leads to SasExit in
  // teardown.
  psp.sasStarted = true;
  host()->SasSetEffectRouting(1, 0);
  host()->SasSetEffectVolume(0, 0);
  // The added byte keeps the request above zero when the configured voice count is 0.
  psp.sasVoices = static_cast<SasVoice*>(tonxSysAlloc(int64_t{psp.sasCount} * int64_t{sizeof(SasVoice)} + 1, true));
  if (psp.sasVoices == nullptr) return false;
  psp.sasAttrSema = host()->CreateSema("tonx-psp-sas-attrsema", 1, 1);
  if (psp.sasAttrSema < 0) {
    TONX_ERROR(kUnit, "failed to create SAS attr-sema\n");
    return false;
  }
  return true;
}

// Also works after a partial start: each step checks or tolerates what was never created.
void stopSas() {
  if (psp.sasAttrSema >= 0) host()->DeleteSema(psp.sasAttrSema);
  psp.sasAttrSema = -1;
  tonxSysFree(psp.sasVoices);
  psp.sasVoices = nullptr;
  if (psp.sasStarted) host()->SasExit();
  psp.sasStarted = false;
}

// SAS voices come first in the table, ATRAC3 voices after them: with 32 and 4, indices 0 to 31 and
// 32 to 35. A SAS voice keeps its core voice for good, while an ATRAC3 voice gets a slot at each
// start.
bool createVoices(int sasCount, int at3Count) {
  if (!tonxVoInit(sasCount + at3Count)) return false;
  psp.voicesReady = true;
  psp.last = static_cast<VoiceLast*>(tonxSysAlloc(int64_t{sasCount + at3Count} * int64_t{sizeof(VoiceLast)} + 1, true));
  if (psp.last == nullptr) return false;
  tonxVoice* table = tonxVoGetTable();
  for (int i = 0; i < sasCount; ++i) {
    table[i].kind = TONX_VO_GROUP_SAS;
    table[i].native = i;
  }
  for (int i = sasCount; i < sasCount + at3Count; ++i) table[i].kind = TONX_VO_GROUP_AT3;
  tonxVoSetGroup(TONX_VO_GROUP_SAS, 0, sasCount);
  tonxVoSetGroup(TONX_VO_GROUP_AT3, sasCount, at3Count);
  return true;
}

// Stops what a start made, in reverse order.
void teardown() {
  // The threads go first because they render from the SAS voices and decoder slots released below.
  stopOutputs();
  if (psp.voicesReady) tonxVoTerm();
  psp.voicesReady = false;
  tonxSysFree(psp.last);
  psp.last = nullptr;
  if (psp.at3Started) tonxPspAt3Term();
  psp.at3Started = false;
  stopSas();
  if (psp.freqStarted) tonxPspFreqTerm();
  psp.freqStarted = false;
  if (psp.waveReady) host()->WaveExit();
  psp.waveReady = false;
  const int sema = psp.lockSema;
  // Cleared before the semaphore is deleted, so later lock and unlock calls return at once instead
  // of using a dead handle.
  psp.lockReady = false;
  if (sema >= 0) host()->DeleteSema(sema);
  psp = Backend{};
  // The reset leaves handles at 0, which the cleanup code would take for a real semaphore; -1
  // marks them as absent.
  psp.lockSema = psp.sasAttrSema = -1;
}

// Runs in the render with the attribute semaphore held. Envelope, volume and pitch go out before
// the key action, so a voice that is keyed on starts with its new settings.
void applySasVoice(int n, SasVoice& s) {
  tonxPlatform* p = host();
  const uint16_t mask = s.appliedMask;
  s.appliedMask = 0;
  const intptr_t* a = s.applied;
  if (mask & (1u << SAS_ENVELOPE1 | 1u << SAS_ENVELOPE2)) {
    // A waveform start zeroes both values, so a voice gets the default pair unless an envelope
    // command follows before the commit.
    const bool fallback = a[SAS_ENVELOPE1] == 0 && a[SAS_ENVELOPE2] == 0;
    p->SasSetSimpleEnvelope(n, fallback ? kEnvelope1 : static_cast<uint32_t>(a[SAS_ENVELOPE1]),
                            fallback ? kEnvelope2 : static_cast<uint32_t>(a[SAS_ENVELOPE2]));
  }
  // The mask covers bits 6 to 9, the four levels. One changed level sends all four, the others
  // coming from earlier commits.
  if (mask & 0x3c0) {
    p->SasSetVolume(n, static_cast<int>(a[SAS_DRY_LEFT]), static_cast<int>(a[SAS_DRY_RIGHT]),
                    static_cast<int>(a[SAS_WET_LEFT]), static_cast<int>(a[SAS_WET_RIGHT]));
  }
  if (mask & (1u << SAS_PITCH)) p->SasSetPitch(n, static_cast<int>(a[SAS_PITCH]));
  bool pauseIgnored = false;
  if (mask & (1u << SAS_KEY)) {
    const intptr_t key = a[SAS_KEY];
    auto resume = [&] {
      if (s.paused) {
        p->SasSetPause(n, 0);
        s.paused = 0;
      }
    };
    if (key == KEY_NOISE || key == KEY_WAVE) {
      resume();
      // A voice still sounding is keyed off before it is given a new source and keyed on again.
      if (s.sounding) p->SasSetKeyOff(n);
      if (key == KEY_NOISE) {
        p->SasSetNoise(n, static_cast<int>(a[SAS_NOISE]));
        s.wave = nullptr;
      } else {
        p->SasSetVoice(n, reinterpret_cast<const void*>(a[SAS_ADDRESS]), static_cast<int>(a[SAS_SIZE]), 1);
        s.wave = reinterpret_cast<const uint8_t*>(a[SAS_ADDRESS]);
      }
      p->SasSetKeyOn(n);
      s.sounding = 1;
    } else if (key == KEY_OFF) {
      // A paused voice has to run again to be released, so it is silenced first to keep the rest
      // of its sound from being heard.
      if (s.paused) {
        resume();
        p->SasSetVolume(n, 0, 0, 0, 0);
        p->SasSetKeyOff(n);
        s.sounding = 0;
      } else {
        p->SasSetKeyOff(n);
        // A pause from the same commit is dropped, as it would freeze the release. The voice
        // counts as sounding until the core reports its end.
        pauseIgnored = true;
      }
    } else if (key == KEY_FAST_STOP) {
      resume();
      p->SasSetSimpleEnvelope(n, kEnvelope1, kEnvelope2);
      p->SasSetKeyOff(n);
      // Counted as silent at once, but the wave pointer stays, because the core may still read the
      // waveform while the voice fades.
      s.sounding = 0;
      pauseIgnored = true;
    }
  }
  if ((mask & (1u << SAS_PAUSE)) && !pauseIgnored && s.paused != a[SAS_PAUSE]) {
    s.paused = static_cast<uint8_t>(a[SAS_PAUSE] != 0);
    p->SasSetPause(n, s.paused);
  }
}

// Turns unit level, pan and dry/wet shares into the levels of one voice. Halving pan maps its
// circle of 8192 onto the sine's 4096: pan 0 gives 2896 (about 0.707) on both sides, pan 1024
// gives 0 left and 4096 right, and pan 4096 gives -2896 on both.
void sasVoiceLevels(const tonxVoice& v, const tonxPspLevels& l) {
  const int a = (l.pan >> 1) & 0xfff;
  int gl = 0;
  int gr = 0;
  // A lone voice feeds both sides. In a pair, voice 0 feeds only the left and voice 1 only the
  // right; with any other count both gains stay 0.
  if (l.count == 1) {
    gl = gr = 4096;
  } else if (l.count == 2) {
    gl = l.index == 0 ? 4096 : 0;
    gr = l.index == 1 ? 4096 : 0;
  }
  int left = ((tonxPspSin(a + 1536) * l.left) >> 12) * gl >> 12;
  int right = gr * ((tonxPspSin(a + 512) * l.right) >> 12) >> 12;
  // Output mode 0 puts the average on both sides: 4096 and 0 become 2048 each.
  if (tonxSysGetOutputMode() == 0) left = right = (left + right) >> 1;
  int16_t* last = psp.last[v.index].levels;
  if (SasVoice* s = sasVoice(v)) {
    const int values[4] = {left * l.dry >> 12, right * l.dry >> 12, left * l.wet >> 12, right * l.wet >> 12};
    for (int i = 0; i < 4; ++i) {
      setPending(s, SAS_DRY_LEFT + i, values[i]);
      last[i] = static_cast<int16_t>(values[i]);
    }
  } else if (v.kind == TONX_VO_GROUP_AT3) {
    // Decoder slots take only dry levels, so the wet entries of the record are left as they were.
    last[0] = static_cast<int16_t>(left * l.dry >> 12);
    last[1] = static_cast<int16_t>(right * l.dry >> 12);
    tonxPspAt3SetVolume(v.native, last[0], last[1]);
  }
}

void sasCommand(tonxVoice& v, SasVoice* s, int command, const void* argument, intptr_t second) {
  switch (command) {
    case TONX_VOICE_START: {
      const auto* r = static_cast<const tonxPspStartRecord*>(argument);
      if (r->kind == 2) {
        setPending(s, SAS_NOISE, r->rate);
        setPending(s, SAS_KEY, KEY_NOISE);
      } else {
        const auto* body = r->body != nullptr ? static_cast<const uint8_t*>(r->body->address) : nullptr;
        // The offset selects this voice's channel within the body; without a body the address is
        // null.
        setPending(s, SAS_ADDRESS, reinterpret_cast<intptr_t>(body != nullptr ? body + r->dataOffset : nullptr));
        setPending(s, SAS_SIZE, static_cast<intptr_t>(r->waveSize));
        setPending(s, SAS_ENVELOPE1, 0);
        setPending(s, SAS_ENVELOPE2, 0);
        setPending(s, SAS_KEY, KEY_WAVE);
      }
      // Marked as sounding before the core has begun, so the voice does not look finished in the
      // meantime.
      v.state = static_cast<uint8_t>((v.state | TONX_VO_SOUNDING) & ~TONX_VO_ENDED);
      // The next refresh only commits this start, so reading the core's state then would be too
      // early. The countdown skips that refresh, and the one after sees the result of the render.
      v.countdown = 1;
      break;
    }
    case TONX_VOICE_RELEASE: setPending(s, SAS_KEY, KEY_OFF); break;
    case TONX_VOICE_STOP:
      setPending(s, SAS_KEY, KEY_FAST_STOP);
      v.state &= static_cast<uint8_t>(~TONX_VO_SOUNDING);
      v.countdown = 1;
      break;
    case TONX_VOICE_PITCH: {
      const int ratio = static_cast<int>(second);
      setPending(s, SAS_PITCH, ratio);
      psp.last[v.index].pitch = static_cast<int16_t>(ratio);
      break;
    }
    case TONX_VOICE_PAUSE:
      setPending(s, SAS_PAUSE, second != 0);
      v.countdown = 1;
      break;
    case TONX_VOICE_ENVELOPE:
      // The pointer argument carries the first envelope value itself and is never dereferenced.
      setPending(s, SAS_ENVELOPE1, reinterpret_cast<intptr_t>(argument));
      setPending(s, SAS_ENVELOPE2, second);
      break;
    default: break;
  }
}

void at3Command(tonxVoice& v, int command, const void* argument, intptr_t second) {
  switch (command) {
    case TONX_VOICE_START: {
      const auto* r = static_cast<const tonxPspStartRecord*>(argument);
      const int loops = r->loopStart >= 0 ? 0 : -1;
      // Stays -1 when there is no usable body, and the next update then marks an allocated voice
      // as ended.
      v.native = -1;
      if (r->body != nullptr && r->body->source == TONX_BODY_MEMORY) {
        v.native = tonxPspAt3StartMemory(r->owner, r->rate, r->channels,
                                         static_cast<const uint8_t*>(r->body->address) + r->dataOffset, r->streamSize,
                                         loops);
      } else if (r->body != nullptr && r->body->source == TONX_BODY_FILE) {
        // For a file body the address is the path, and the data offset is added to the body's own
        // position in the file.
        v.native = tonxPspAt3StartFile(r->owner, r->rate, r->channels, static_cast<const char*>(r->body->address),
                                       r->body->fileOffset + r->dataOffset, r->streamSize, loops, r->bufferId);
      }
      // The flags are filled in from the slot's status at the next update.
      v.state &= static_cast<uint8_t>(~(TONX_VO_SOUNDING | TONX_VO_ENDED));
      break;
    }
    case TONX_VOICE_RELEASE:
    case TONX_VOICE_STOP:
      tonxPspAt3Stop(v.native);
      // Release and stop are the same for a stream. Dropping the slot number keeps later commands
      // from reaching a slot that may by then serve another voice.
      v.native = -1;
      break;
    case TONX_VOICE_PITCH:
      tonxPspAt3SetPitch(v.native, static_cast<int>(second));
      psp.last[v.index].pitch = static_cast<int16_t>(second);
      break;
    case TONX_VOICE_PAUSE: tonxPspAt3Pause(v.native, second != 0); break;
    default: break;
  }
}

int pcmThread(void* argument) {
  auto* out = static_cast<PcmOutput*>(argument);
  // The argument must point into psp.outputs, since the output's number comes from its position
  // there.
  const int index = static_cast<int>(out - psp.outputs);
  host()->WaveSetSampleCount(out->channel, out->blockLength);
  host()->WaveSetVolume(out->channel, 0x8000, 0x8000);
  host()->WaveSetStereo(out->channel);
  while (psp.running) tonxPspPcmOutputBlock(index);
  tonxSysPrint("PCM free stack (%d/%d)\n", host()->GetThreadFreeStack(out->thread), out->stackSize);
  return 0;
}

}  // namespace

// Does nothing before init or after teardown. In semaphore mode a thread must not lock twice, as
// the count of one would block it on itself; interrupt mode allows nesting, and only the outermost
// pair touches the interrupts.
void tonxLock() {
  if (!psp.lockReady) return;
  if (psp.lockMode == 1) {
    host()->WaitSema(psp.lockSema);
  } else if (psp.nesting++ == 0) {
    psp.interruptState = host()->SuspendInterrupts();
  }
}

void tonxUnlock() {
  if (!psp.lockReady) return;
  if (psp.lockMode == 1) {
    host()->SignalSema(psp.lockSema);
  } else if (--psp.nesting == 0) {
    host()->ResumeInterrupts(psp.interruptState);
  }
}

// Returns 1 when everything runs. On 0, whatever had been started has been torn down again.
int tonxPspInit(const char* text) {
  psp = Backend{};
  psp.lockSema = psp.sasAttrSema = -1;
  psp.renderCounter = 1;
  if (host() == nullptr) {
    TONX_ERROR(kUnit, "no platform services\n");
    return 0;
  }
  int at3Count, sasUse, sasCount, at3Priority, at3Use, at3Stack, pcmPriority, ch0, ch1, dual, delay, pcmStack;
  tonxSysGetConfigInt(text, "tonx-psp-at3-nslot", &at3Count, 4);
  tonxSysGetConfigInt(text, "tonx-psp-sas-use", &sasUse, 1);
  tonxSysGetConfigInt(text, "tonx-psp-sas-nslot", &sasCount, 32);
  tonxSysGetConfigInt(text, "tonx-psp-at3-pri", &at3Priority, 16);
  tonxSysGetConfigInt(text, "tonx-psp-at3-use", &at3Use, 1);
  tonxSysGetConfigInt(text, "tonx-psp-at3-stack", &at3Stack, 49152);
  tonxSysGetConfigInt(text, "tonx-psp-sse-use", &psp.sseUse, 0);
  tonxSysGetConfigInt(text, "tonx-psp-pcm-pri", &pcmPriority, 16);
  tonxSysGetConfigInt(text, "tonx-psp-pcm-ch0", &ch0, 0);
  tonxSysGetConfigInt(text, "tonx-psp-pcm-ch1", &ch1, 1);
  tonxSysGetConfigInt(text, "tonx-psp-pcm-dual", &dual, 0);
  tonxSysGetConfigInt(text, "tonx-psp-pcm-delay", &delay, 1000);
  tonxSysGetConfigInt(text, "tonx-psp-pcm-stack", &pcmStack, 16384);
  tonxSysGetConfigInt(text, "tonx-psp-di-sema", &psp.lockMode, 1);
  sasCount = std::clamp(sasCount, 0, kSasMaxVoices);
  psp.sasUse = sasUse != 0;
  psp.at3Use = at3Use != 0;
  // A disabled part gets a count of 0, which leaves the loops over its voices empty.
  psp.sasCount = psp.sasUse ? sasCount : 0;
  const int at3Slots = psp.at3Use ? at3Count : 0;
  psp.lockMode = psp.lockMode != 0 ? 1 : 0;

  if (psp.lockMode == 1) {
    psp.lockSema = host()->CreateSema("tonx-di-sema", 1, 1);
    if (psp.lockSema < 0) {
      TONX_ERROR(kUnit, "failed to create DI sema\n");
      teardown();
      return 0;
    }
  }
  psp.lockReady = true;
  // From here each step runs only if all before it succeeded. The started flags record how far it
  // got, and teardown goes by them.
  bool ok = host()->WaveInit() >= 0;
  if (!ok) TONX_ERROR(kUnit, "sceWaveInit error\n");
  psp.waveReady = ok;
  ok = ok && (psp.freqStarted = tonxPspFreqInit(text, at3Count) != 0);
  ok = ok && (!psp.sasUse || startSas());
  ok = ok && (!psp.at3Use || (psp.at3Started = tonxPspAt3Init(at3Slots, at3Priority, at3Stack) != 0));
  ok = ok && createVoices(psp.sasCount, at3Slots);
  if (ok) {
    // Must be set before the threads start, or their loops would end at once.
    psp.running = true;
    // A single output mixes both sources in 256-frame blocks. In dual mode output 0 carries SAS
    // alone, and output 1 carries ATRAC3 in 1024-frame blocks, paced by the vertical blank.
    psp.outputs[0] = {dual ? 1 : 0, pcmPriority, -1, kSasBlock, ch0, false, 0, pcmStack, nullptr, nullptr, 0};
    psp.outputs[1] = {2, pcmPriority, -1, 1024, ch1, true, delay, pcmStack, nullptr, nullptr, 0};
    psp.outputCount = dual ? 2 : 1;
    for (int i = 0; i < psp.outputCount && ok; ++i) ok = startOutput(psp.outputs[i]);
  }
  if (!ok) teardown();
  return ok ? 1 : 0;
}

void tonxPspTerm() {
  // A cleared lock flag means init failed or teardown already ran, so a second call is harmless.
  if (host() == nullptr || !psp.lockReady) return;
  teardown();
}

int tonxPspPcmOutputCount() { return psp.outputCount; }

// The fresh flag tracks whether the block still holds old data. The first source to produce sound
// overwrites it, SAS mixes on top of ATRAC3 output, and a block nobody wrote is filled with
// silence.
void tonxPspPcmOutputBlock(int output) {
  PcmOutput& out = psp.outputs[output];
  if (out.waitVblank) {
    host()->WaitVblank();
    host()->DelayThread(static_cast<uint32_t>(std::max(out.delay, 0)));
  }
  // Two samples per frame: with 256 frames the second block starts 512 samples in.
  int16_t* block = out.blocks + out.half * out.blockLength * 2;
  out.half ^= 1;
  int fresh = 1;
  if ((out.mode == 0 || out.mode == 2) && psp.at3Use) fresh = tonxPspAt3Mix(block, out.blockLength, 1);
  if ((out.mode == 0 || out.mode == 1) && psp.sasUse) {
    tonxPspSasRender(block, fresh);
    fresh = 0;
  }
  if (fresh) std::memset(block, 0, static_cast<size_t>(out.blockLength) * 4);
  // The audio hardware reads main memory, so samples still in the data cache have to be written
  // out first.
  host()->DcacheWritebackAll();
  host()->WaveOutputPannedBlocking(out.channel, 0x8000, 0x8000, block);
}

// Moves all pending changes to the applied set in one step, so a render sees a whole update or
// none of it. Returns the number of the render that will carry them out.
uint32_t tonxPspSasCommit() {
  host()->WaitSema(psp.sasAttrSema);
  for (int n = 0; n < psp.sasCount; ++n) {
    SasVoice& s = psp.sasVoices[n];
    if (s.pendingMask == 0) continue;
    for (int bit = 1; bit <= 12; ++bit) {
      if (s.pendingMask & (1u << bit)) s.applied[bit] = s.pending[bit];
    }
    // Added to the mask rather than assigned, so changes no render has taken yet are kept.
    s.appliedMask |= s.pendingMask;
    s.pendingMask = 0;
  }
  const uint32_t counter = psp.renderCounter;
  host()->SignalSema(psp.sasAttrSema);
  return counter;
}

void tonxPspSasRender(int16_t* block, int fresh) {
  tonxPlatform* p = host();
  p->WaitSema(psp.sasAttrSema);
  for (int n = 0; n < psp.sasCount; ++n) {
    if (psp.sasVoices[n].appliedMask != 0) applySasVoice(n, psp.sasVoices[n]);
  }
  // Updated under the semaphore together with the applied values, so reaching a commit's number
  // proves that its changes were taken.
  psp.rendered = psp.renderCounter;
  psp.renderCounter = psp.renderCounter + 1;
  p->SignalSema(psp.sasAttrSema);
  // With ATRAC3 sound already in the block, the core mixes into it at 4096, full level, for both
  // sides.
  const int result = fresh ? p->SasCore(block) : p->SasCoreWithMix(block, 4096, 4096);
  if (result < 0) {
    if (fresh) {
      TONX_ERROR(kUnit, "SAS : Core (%X)\n", static_cast<unsigned>(result));
    } else {
      TONX_ERROR(kUnit, "SAS : Core with Mix (%X)\n", static_cast<unsigned>(result));
    }
  }
  const uint32_t ended = p->SasGetEndFlags();
  for (int n = 0; n < psp.sasCount; ++n) {
    if (!(ended & (1u << n))) continue;
    // This is how a released voice or a waveform that ran out becomes silent for the update.
    psp.sasVoices[n].sounding = 0;
    psp.sasVoices[n].wave = nullptr;
  }
}

// The data can be referenced from three places: a start not yet committed, a start not yet
// rendered, and a voice the core is reading. All three are cleared.
void tonxPspSasDetach(const void* data, uint32_t size) {
  if (psp.sasVoices == nullptr) return;
  const auto begin = reinterpret_cast<uintptr_t>(data);
  // One unsigned comparison checks both ends, since addresses below the start wrap to huge values.
  // With start 0x1000 and size 0x100, 0x10FF gives 0xFF and is inside, while 0x1100 gives 0x100
  // and is not.
  const auto inside = [begin, size](intptr_t address) { return static_cast<uintptr_t>(address) - begin < size; };
  // A key-on into the data that the render has not carried out yet becomes a stop.
  const auto dropStart = [&inside](uint16_t mask, intptr_t* values) {
    if ((mask & (1u << SAS_KEY)) && values[SAS_KEY] == KEY_WAVE && inside(values[SAS_ADDRESS])) {
      values[SAS_KEY] = KEY_FAST_STOP;
    }
  };
  tonxPlatform* p = host();
  p->WaitSema(psp.sasAttrSema);
  for (int n = 0; n < psp.sasCount; ++n) {
    SasVoice& s = psp.sasVoices[n];
    dropStart(s.pendingMask, s.pending);
    dropStart(s.appliedMask, s.applied);
    if (s.wave == nullptr || !inside(reinterpret_cast<intptr_t>(s.wave))) continue;
    // A stopped voice still sounds its release from the waveform. The core has no call that ends a
    // voice at once, but a voice switched to noise no longer reads its waveform; silenced and keyed
    // off, it ends on its own.
    p->SasSetVolume(n, 0, 0, 0, 0);
    p->SasSetNoise(n, 0);
    p->SasSetKeyOff(n);
    s.wave = nullptr;
  }
  p->SignalSema(psp.sasAttrSema);
}

void tonxPspUpdate(float) {
  if (!psp.voicesReady) return;
  // True once a render has taken the last commit. Commit 1 waits until render 1 is done; until
  // then SAS voices keep their state and new commands stay pending.
  const bool sasRefresh = psp.sasUse && psp.rendered >= psp.lastCommit;
  tonxVoice* table = tonxVoGetTable();
  for (int i = 0; i < tonxVoGetCount(); ++i) {
    tonxVoice& v = table[i];
    v.playedBefore = v.played;
    const bool sas = v.kind == TONX_VO_GROUP_SAS;
    if (sas ? !sasRefresh : !psp.at3Use) continue;
    if (v.countdown > 0) {
      --v.countdown;
      continue;
    }
    if (sas) {
      const SasVoice* s = sasVoice(v);
      // Rebuilt from the core's view. An allocated voice that is neither sounding nor paused is
      // reported as ended.
      v.state = static_cast<uint8_t>((v.state & ~TONX_VO_SOUNDING) | TONX_VO_STARTED);
      if (s != nullptr && s->sounding) v.state |= TONX_VO_SOUNDING;
      if ((v.state & TONX_VO_ALLOCATED) && !(v.state & (TONX_VO_SOUNDING | TONX_VO_PAUSED))) v.state |= TONX_VO_ENDED;
    } else {
      // Only the allocation flag survives; the rest comes from the slot's status without its
      // lowest bit.
      v.state = static_cast<uint8_t>((v.state & TONX_VO_ALLOCATED) | (tonxPspAt3GetStatus(v.native) & ~1));
      // A stream whose start failed has no slot and would otherwise hold its unit for ever.
      if ((v.state & TONX_VO_ALLOCATED) && v.native < 0) v.state |= TONX_VO_ENDED;
      v.played = tonxPspAt3GetPlayed(v.native);
    }
    // Counts refreshes, not updates: passes skipped by the countdown or a waiting render do not
    // add to it.
    ++v.age;
  }
  // Done after the loop, so the states read above belong to the previous commit.
  if (sasRefresh) psp.lastCommit = tonxPspSasCommit();
}

void tonxPspVoiceCommand(int voice, int command, const void* argument, intptr_t second) {
  if (voice < 0 || voice >= tonxVoGetCount()) return;
  tonxVoice& v = tonxVoGetTable()[voice];
  // Levels are handled before the split by kind, because that function serves both kinds. An index
  // out of range is ignored.
  if (command == TONX_VOICE_LEVELS) {
    sasVoiceLevels(v, *static_cast<const tonxPspLevels*>(argument));
  } else if (SasVoice* s = sasVoice(v)) {
    sasCommand(v, s, command, argument, second);
  } else if (v.kind == TONX_VO_GROUP_AT3) {
    at3Command(v, command, argument, second);
  }
}

int tonxPspVoiceKind(int voice, int* kind, int* index) {
  if (voice < 0 || voice >= tonxVoGetCount()) return 0;
  const tonxVoice& v = tonxVoGetTable()[voice];
  if (kind != nullptr) *kind = v.kind;
  if (index != nullptr) *index = v.native;
  return 1;
}

int tonxPspGetVoiceCount() { return tonxVoGetCount(); }

// Only gives up the allocation; the voice is not stopped.
void tonxPspVoiceRelease(int voice) {
  if (voice >= 0 && voice < tonxVoGetCount()) tonxVoGetTable()[voice].state &= static_cast<uint8_t>(~TONX_VO_ALLOCATED);
}

float tonxPspGetEnvelope(int voice) {
  if (voice < 0 || voice >= tonxVoGetCount()) return 0.0f;
  const tonxVoice& v = tonxVoGetTable()[voice];
  if (sasVoice(v) == nullptr) return 0.0f;
  // A height of 0x40000000 becomes 16384 after the shift and so 1.0. ATRAC3 voices have no
  // envelope here and return 0.
  return static_cast<float>(host()->SasGetEnvelopeHeight(v.native) >> 16) / 16384.0f;
}

// Gives the last level sent, not one read from the hardware.
float tonxPspGetVoiceLevel(int voice, int which) {
  if (voice < 0 || voice >= tonxVoGetCount() || which < 0 || which > 3) return 0.0f;
  return psp.last[voice].levels[which] / 4096.0f;
}

float tonxPspGetVoicePitch(int voice) {
  if (voice < 0 || voice >= tonxVoGetCount()) return 0.0f;
  return psp.last[voice].pitch / 4096.0f;
}

int tonxPspSuspendThreads(int flag) {
  for (int i = 0; i < psp.outputCount; ++i) {
    if (flag) {
      host()->SuspendThread(psp.outputs[i].thread);
    } else {
      host()->ResumeThread(psp.outputs[i].thread);
    }
  }
  if (psp.at3Started) tonxPspAt3SuspendThreads(flag);
  return 1;
}

// With a null array it only counts, so a caller can size the array first.
int tonxPspGetThreadIds(int* out) {
  int n = 0;
  for (int i = 0; i < psp.outputCount; ++i, ++n) {
    if (out != nullptr) out[n] = psp.outputs[i].thread;
  }
  if (psp.at3Started) n += tonxPspAt3GetThreadIds(out != nullptr ? out + n : nullptr);
  return n;
}

void tonxPspSetReverbType(int type) {
  if (!psp.sasStarted) return;
  if (type == 0) {
    host()->SasSetEffectRouting(1, 0);
    host()->SasSetEffectVolume(0, 0);
  } else if (type >= 1 && type <= 9) {
    // Types 1 to 9 map to the core's 0 to 8, and the stored depth and parameters are sent again.
    // Type 0 turns the effect off, and other values change nothing.
    host()->SasSetEffectType(type - 1);
    host()->SasSetEffectRouting(1, 1);
    host()->SasSetEffectVolume(psp.reverbDepthLeft, psp.reverbDepthRight);
    host()->SasSetEffectParam(psp.reverbDelay, psp.reverbFeedback);
  }
}

void tonxPspSetReverbDepth(int left, int right) {
  // Scales 0..128 to the core's 0..4096: 64 becomes 2048. The values are stored even when SAS is
  // not running.
  psp.reverbDepthLeft = std::clamp(left, 0, 128) * 32;
  psp.reverbDepthRight = std::clamp(right, 0, 128) * 32;
  if (psp.sasStarted) host()->SasSetEffectVolume(psp.reverbDepthLeft, psp.reverbDepthRight);
}

void tonxPspSetReverbParam(int which, int value) {
  value = std::clamp(value, 0, 127);
  if (which == 0) {
    psp.reverbDelay = value;
  } else if (which == 1) {
    psp.reverbFeedback = value;
  } else {
    return;
  }
  if (psp.sasStarted) host()->SasSetEffectParam(psp.reverbDelay, psp.reverbFeedback);
}

// A full circle is 4096 and any angle wraps, so -1 counts as 4095. Odd quadrants read the quarter
// table backwards and the second half is negated: 1536 lies in quadrant 1 with p = 512 and gives
// 2896.
int tonxPspSin(int angle) {
  const int a = angle & 0xfff;
  const int p = a & 0x3ff;
  switch (a >> 10) {
    case 0: return quarterSine(p);
    case 1: return quarterSine(1024 - p);
    case 2: return -quarterSine(p);
    default: return -quarterSine(1024 - p);
  }
}
