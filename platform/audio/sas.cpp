/*
 * Synthesizes a fixed number of voices, ADPCM or noise, one grain at a time into the caller's
 * 16-bit stereo buffer. A single core holds all state; each entry point locks it through enter()
 * and then checks the caller's address against it. After __sceSasInit, the setters describe a
 * voice and key on starts it. Each core call then runs the playing voices through pitch, envelope
 * and volumes into a dry and a wet mix, and the reverb adds its result to the output. Exit or a
 * new kernel run discards the core.
 */
#include "platform/audio/sas.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/audio/adpcm.h"
#include "platform/audio/envelope.h"
#include "platform/audio/errors.h"
#include "platform/audio/mixer.h"
#include "platform/audio/reverb.h"
#include "platform/kernel/memory.h"

namespace platform::audio {
namespace {

constexpr uint32_t kDefaultEnvelope1 = 0x80FF;
constexpr uint32_t kDefaultEnvelope2 = 0x9FC3;
constexpr uint32_t kNoisePeriod = 0x20000;

// A voice's settings and its playback position. The setters change the settings at any time;
// keyOn() resets the position and leaves pitch, volumes and the paused flag alone.
struct Voice {
  enum Source { kNone, kAdpcm, kNoise };
  Source source = kNone;
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  bool loop = false;
  int noiseClock = 0;
  adpcm::Stream stream;
  // The two source samples around the play position, carried from one grain to the next because
  // the stream has already moved past them.
  int16_t current = 0;
  int16_t next = 0;
  bool currentValid = false;
  bool nextValid = false;
  // Position between current and next in 1/4096 of a sample, below 4096 between grains.
  uint32_t phase = 0;
  int pitch = sce::kSasPitchBase;
  int volume[4] = {};  // dry left, dry right, wet left, wet right
  Envelope envelope;
  bool playing = false;
  bool paused = false;
  uint32_t noiseState = 1;
  uint32_t noiseCount = 0;

  Voice() { envelope.set(kDefaultEnvelope1, kDefaultEnvelope2); }
};

struct Core {
  // Serves only to recognize the core in later calls; the state itself lives in this object.
  const void* address = nullptr;
  int grain = 0;
  int voiceCount = 0;
  bool dry = true;
  bool wet = false;
  int effectLeft = 0;
  int effectRight = 0;
  Voice voices[sce::kSasMaxVoices];
  Reverb reverb;
  std::vector<int32_t> dryMix = std::vector<int32_t>(sce::kSasMaxGrain * 2);
  std::vector<int32_t> wetMix = std::vector<int32_t>(sce::kSasMaxGrain * 2);
  std::vector<int32_t> output = std::vector<int32_t>(sce::kSasMaxGrain * 2);
  // Shared by the voices in turn. The spare entries cover the two samples gatherSource() needs
  // beyond those the pitch passes over, and the one more it clears.
  std::vector<int16_t> source = std::vector<int16_t>(sce::kSasMaxGrain * (sce::kSasPitchMax / 4096) + 4);
};

Core* core = nullptr;

void resetCore() {
  delete core;
  core = nullptr;
}

// Returns the held lock, so the caller must keep it for the whole call. The static initializer
// registers the reset hook once, before enterRun(), so that the hook is in place when a run
// begins.
std::unique_lock<std::mutex> enter() {
  std::unique_lock<std::mutex> lock(audioLock());
  static const bool registered = (addResetHook(resetCore), true);
  (void)registered;
  enterRun();
  return lock;
}

int check(const void* address) { return core && core->address == address ? 0 : sce::kErrorSasNotInit; }

// Voices are checked against the count given at init, not the size of the array.
int checkVoice(const void* address, int voice) {
  if (int error = check(address)) return error;
  return voice >= 0 && voice < core->voiceCount ? 0 : sce::kErrorSasInvalidVoice;
}

bool validVolume(int v) { return v >= -sce::kSasVolumeMax && v <= sce::kSasVolumeMax; }

int16_t noiseSample(Voice& v) {
  // The low two clock bits pick a step of 4 to 7 and the higher ones double it. Clock 0 adds 4, so
  // the register shifts every 32768 samples; clock 5 adds 5 << 1 = 10, about every 13107.
  v.noiseCount += uint32_t(4 | (v.noiseClock & 3)) << (v.noiseClock >> 2);
  while (v.noiseCount >= kNoisePeriod) {
    v.noiseCount -= kNoisePeriod;
    const uint32_t s = v.noiseState;
    // The final inversion feeds a 1 into an all-zero register, which would otherwise stay at 0.
    const uint32_t bit = ((s >> 15) ^ (s >> 12) ^ (s >> 11) ^ (s >> 10) ^ 1) & 1;
    v.noiseState = ((s << 1) | bit) & 0xFFFF;
  }
  return static_cast<int16_t>(v.noiseState);
}

// The source samples one grain of a voice reads: the current and next sample, then as many more as
// the pitch passes over, decoded in one run so that the output loop has no data-dependent branch.
// Returns how many are valid; the rest are 0.
int gatherSource(Voice& v, int grain, int16_t* source) {
  // With phase 2048, grain 256 and pitch 6144 the position ends at 384.5, so 386 samples are
  // needed: 0 to 384 and the one after, for interpolation.
  const int needed = int((v.phase + uint32_t(grain) * uint32_t(v.pitch)) >> 12) + 2;
  int valid = 0;
  if (v.currentValid) {
    source[valid++] = v.current;
    if (v.nextValid) {
      source[valid++] = v.next;
      while (valid < needed && v.stream.next(&source[valid])) ++valid;
    }
  }
  // Clears what an earlier voice left in the shared buffer. The last valid sample is thus
  // interpolated toward 0.
  std::fill(source + valid, source + needed + 1, int16_t{0});
  return valid;
}

void renderSamples(Voice& v, int32_t* dry, int32_t* wet, int grain, int16_t* source) {
  const int dryLeft = v.volume[0], dryRight = v.volume[1], wetLeft = v.volume[2], wetRight = v.volume[3];
  const bool sends = wetLeft != 0 || wetRight != 0;
  const bool noise = v.source == Voice::kNoise;
  const int valid = noise ? 0 : gatherSource(v, grain, source);
  uint32_t phase = v.phase;
  for (int i = 0; i < grain; ++i) {
    int sample;
    if (noise) {
      sample = noiseSample(v);
    } else {
      const uint32_t at = phase >> 12;
      // The data has run out. The rest of the grain gets nothing from this voice, and its stale
      // position does not matter because keyOn() sets a new one.
      if (int(at) >= valid) {
        v.playing = false;
        return;
      }
      // Linear interpolation: samples 1000 and 2000 at fraction 1024 give 1000 + 250 = 1250.
      sample = source[at] + (((source[at + 1] - source[at]) * int(phase & 0xFFF)) >> 12);
      phase += uint32_t(v.pitch);
    }
    // Steps once per output frame, whatever the pitch. For a noise voice this is the only end, as
    // it has no data to run out of.
    if (!v.envelope.step()) {
      v.playing = false;
      return;
    }
    const int e = (sample * (v.envelope.height() >> 15)) >> 15;
    // A volume of 4096 is unity, so 2048 halves the sample; a negative volume inverts it.
    dry[i * 2] += (e * dryLeft) >> 12;
    dry[i * 2 + 1] += (e * dryRight) >> 12;
    if (sends) {
      wet[i * 2] += (e * wetLeft) >> 12;
      wet[i * 2 + 1] += (e * wetRight) >> 12;
    }
  }
  if (noise) return;
  // Keeps the whole samples passed over out of the phase and saves the pair at the new position.
  // If the data ended exactly here, currentValid turns false and the voice stops at the start of
  // the next grain.
  const int consumed = int(phase >> 12);
  v.phase = phase & 0xFFF;
  v.current = source[consumed];
  v.next = source[consumed + 1];
  v.currentValid = consumed < valid;
  v.nextValid = consumed + 1 < valid;
}

// One grain of every sounding voice through the routing and the reverb, into core->output.
void renderGrain() {
  Core& c = *core;
  const int n = c.grain * 2;
  std::fill_n(c.dryMix.begin(), n, 0);
  std::fill_n(c.wetMix.begin(), n, 0);
  for (int i = 0; i < c.voiceCount; ++i) {
    Voice& v = c.voices[i];
    // A paused voice advances neither its position nor its envelope, and still counts as playing.
    if (v.playing && !v.paused) renderSamples(v, c.dryMix.data(), c.wetMix.data(), c.grain, c.source.data());
  }
  // The output must be set before the reverb, which adds to it. With dry off the voices still run
  // and can feed the wet mix.
  if (c.dry)
    std::copy_n(c.dryMix.begin(), n, c.output.begin());
  else
    std::fill_n(c.output.begin(), n, 0);
  if (c.wet) c.reverb.process(c.wetMix.data(), c.output.data(), c.grain, c.effectLeft, c.effectRight);
}

int16_t saturate(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

int render(void* address, void* buffer, bool mix, int left, int right) {
  auto lock = enter();
  if (int error = check(address)) return error;
  // The checks come before renderGrain(), so a rejected call does not advance the voices.
  if (!memory::validRange(buffer, size_t(core->grain) * 4)) return sce::kErrorSasBadAddress;
  if (mix && (!validVolume(left) || !validVolume(right))) return sce::kErrorSasInvalidVolume;
  renderGrain();
  int16_t* out = static_cast<int16_t*>(buffer);
  for (int i = 0; i < core->grain; ++i) {
    int32_t l = core->output[i * 2], r = core->output[i * 2 + 1];
    if (mix) {
      // The buffer's old content is read before it is overwritten below; at volume 2048 an old
      // sample of 1000 adds 500.
      l += (out[i * 2] * left) >> 12;
      r += (out[i * 2 + 1] * right) >> 12;
    }
    out[i * 2] = saturate(l);
    out[i * 2 + 1] = saturate(r);
  }
  return 0;
}

// Restarts a voice from its current settings. Noise starts from the same register value, so it
// repeats the same sequence.
void keyOn(Voice& v) {
  v.phase = 0;
  v.noiseState = 1;
  v.noiseCount = 0;
  if (v.source == Voice::kAdpcm) {
    v.stream.start(v.data, v.size, v.loop);
    // Primes the pair that gatherSource() expects. Data of a single sample leaves next at 0 and
    // invalid.
    v.currentValid = v.stream.next(&v.current);
    v.nextValid = v.currentValid && v.stream.next(&v.next);
    if (!v.nextValid) v.next = 0;
  }
  v.envelope.keyOn();
  // A voice without a source stays silent, and its end flag stays set.
  v.playing = v.source != Voice::kNone;
}

}  // namespace
}  // namespace platform::audio

using namespace platform::audio;

int __sceSasInit(void* address, int grainSamples, int maxVoices, int outputMode, int sampleRate) {
  auto lock = enter();
  if (!platform::memory::validRange(address, 64) || reinterpret_cast<uintptr_t>(address) % 64 != 0)
    return sce::kErrorSasBadAddress;
  // There is one core at a time, so a second init fails even with another address.
  if (core) return sce::kErrorSasAlreadyInit;
  // 96 is accepted, 100 is not a multiple of 32.
  if (grainSamples < 64 || grainSamples > sce::kSasMaxGrain || grainSamples % 32 != 0)
    return sce::kErrorSasInvalidGrain;
  if (maxVoices < 1 || maxVoices > sce::kSasMaxVoices) return sce::kErrorSasInvalidMaxVoices;
  if (outputMode != sce::kSasOutputStereo) return sce::kErrorSasInvalidOutputMode;
  if (sampleRate != kSampleRate) return sce::kErrorSasInvalidSampleRate;
  core = new Core;
  core->address = address;
  core->grain = grainSamples;
  core->voiceCount = maxVoices;
  return 0;
}

int __sceSasExit(void* address) {
  auto lock = enter();
  if (int error = check(address)) return error;
  resetCore();
  return 0;
}

int __sceSasCore(void* address, void* out) { return render(address, out, false, 0, 0); }

int __sceSasCoreWithMix(void* address, void* inOut, int leftVolume, int rightVolume) {
  return render(address, inOut, true, leftVolume, rightVolume);
}

// The data is read while the voice plays, so the whole range must lie in memory the console can
// address; a bad range leaves the voice without data (silent).
int __sceSasSetVoice(void* address, int voice, const void* data, int size, int loop) {
  auto lock = enter();
  if (int error = checkVoice(address, voice)) return error;
  if (size <= 0 || size % adpcm::kBlockBytes != 0) return sce::kErrorSasInvalidSize;
  if (loop != 0 && loop != 1) return sce::kErrorSasInvalidParameter;
  if (!platform::memory::validRange(data, size_t(size))) return sce::kErrorSasBadAddress;
  // Only describes the data and keeps the pointer, not a copy. The stream takes these fields at
  // the next key on.
  Voice& v = core->voices[voice];
  v.source = Voice::kAdpcm;
  v.data = static_cast<const uint8_t*>(data);
  v.size = uint32_t(size);
  v.loop = loop == 1;
  return 0;
}

int __sceSasSetNoise(void* address, int voice, int clock) {
  auto lock = enter();
  if (int error = checkVoice(address, voice)) return error;
  if (clock < 0 || clock > sce::kSasNoiseClockMax) return sce::kErrorSasInvalidNoiseClock;
  // Rendering looks at the source every grain, so a voice already playing turns to noise without a
  // new key on.
  core->voices[voice].source = Voice::kNoise;
  core->voices[voice].noiseClock = clock;
  return 0;
}

int __sceSasSetVolume(void* address, int voice, int left, int right, int effectLeft, int effectRight) {
  auto lock = enter();
  if (int error = checkVoice(address, voice)) return error;
  if (!validVolume(left) || !validVolume(right) || !validVolume(effectLeft) || !validVolume(effectRight))
    return sce::kErrorSasInvalidVolume;
  int* v = core->voices[voice].volume;
  v[0] = left;
  v[1] = right;
  v[2] = effectLeft;
  v[3] = effectRight;
  return 0;
}

int __sceSasSetPitch(void* address, int voice, int pitch) {
  auto lock = enter();
  if (int error = checkVoice(address, voice)) return error;
  // Out-of-range pitches are clamped, not refused: 0 becomes 1. The upper bound also keeps
  // gatherSource() within the source buffer.
  core->voices[voice].pitch = std::clamp(pitch, 1, sce::kSasPitchMax);
  return 0;
}

int __sceSasSetSimpleADSR(void* address, int voice, uint32_t word1, uint32_t word2) {
  auto lock = enter();
  if (int error = checkVoice(address, voice)) return error;
  if (word1 > 0xFFFF || word2 > 0xFFFF) return sce::kErrorSasInvalidParameter;
  core->voices[voice].envelope.set(word1, word2);
  return 0;
}

int __sceSasSetKeyOn(void* address, int voice) {
  auto lock = enter();
  if (int error = checkVoice(address, voice)) return error;
  keyOn(core->voices[voice]);
  return 0;
}

int __sceSasSetKeyOff(void* address, int voice) {
  auto lock = enter();
  if (int error = checkVoice(address, voice)) return error;
  // The voice goes on playing until renderSamples() sees the envelope end or the data run out.
  core->voices[voice].envelope.keyOff();
  return 0;
}

int __sceSasSetPause(void* address, uint32_t voiceBits, int pause) {
  auto lock = enter();
  if (int error = check(address)) return error;
  // Bits 0 and 2 (value 5) address voices 0 and 2; bits beyond the voice count are ignored without
  // an error.
  for (int i = 0; i < core->voiceCount; ++i)
    if (voiceBits & (1u << i)) core->voices[i].paused = pause != 0;
  return 0;
}

int __sceSasGetEndFlag(void* address) {
  auto lock = enter();
  if (int error = check(address)) return error;
  uint32_t flags = 0;
  // A set bit means not playing, and voices beyond the count read as ended. With two voices and
  // only voice 0 playing, bit 0 is clear and bit 1 set.
  for (int i = 0; i < sce::kSasMaxVoices; ++i)
    if (i >= core->voiceCount || !core->voices[i].playing) flags |= 1u << i;
  return static_cast<int>(flags);
}

int __sceSasGetEnvelopeHeight(void* address, int voice) {
  auto lock = enter();
  if (int error = checkVoice(address, voice)) return error;
  const Voice& v = core->voices[voice];
  return v.playing ? v.envelope.height() : 0;
}

int __sceSasSetEffect(void* address, int drySwitch, int wetSwitch) {
  auto lock = enter();
  if (int error = check(address)) return error;
  if ((drySwitch != 0 && drySwitch != 1) || (wetSwitch != 0 && wetSwitch != 1))
    return sce::kErrorSasInvalidParameter;
  core->dry = drySwitch == 1;
  core->wet = wetSwitch == 1;
  return 0;
}

int __sceSasRevType(void* address, int type) {
  auto lock = enter();
  if (int error = check(address)) return error;
  if (type < sce::kSasEffectTypeOff || type > sce::kSasEffectTypeMax) return sce::kErrorSasRevInvalidType;
  // A different type clears the reverb's lines and cuts the tail; setting the same type again
  // changes nothing.
  core->reverb.setType(type);
  return 0;
}

int __sceSasRevEVOL(void* address, int left, int right) {
  auto lock = enter();
  if (int error = check(address)) return error;
  if (left < 0 || left > sce::kSasEffectVolumeMax || right < 0 || right > sce::kSasEffectVolumeMax)
    return sce::kErrorSasRevInvalidVolume;
  // The reverb scales by volume * 8 / 32768, so 4096 is unity.
  core->effectLeft = left;
  core->effectRight = right;
  return 0;
}

int __sceSasRevParam(void* address, int delay, int feedback) {
  auto lock = enter();
  if (int error = check(address)) return error;
  if (delay < 0 || delay > 127) return sce::kErrorSasRevInvalidDelay;
  if (feedback < 0 || feedback > 127) return sce::kErrorSasRevInvalidFeedback;
  // Kept across type changes, so the parameters may be set before an echo or delay type is chosen.
  // Delay 0 gives a left line of 256 samples, delay 127 one of 32768.
  core->reverb.setParam(delay, feedback);
  return 0;
}
