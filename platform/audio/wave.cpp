/*
 * Plays sounds on wave channels in two ways: PCM blocks go to an output channel reserved on the
 * first write, and VAG data is decoded and mixed straight into the output through a mix callback.
 * Both share one global state, guarded by the audio lock that enter() takes. Calls that change
 * what the callback hears first render up to the current sample position, so a change applies from
 * that moment on. Calls into the output channels are made after the lock is released. Init and
 * exit are counted, and the last exit releases the reserved channels.
 */
#include "platform/audio/wave.h"

#include <algorithm>
#include <cstring>

#include "platform/audio/adpcm.h"
#include "platform/audio/audio.h"
#include "platform/audio/errors.h"
#include "platform/audio/mixer.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/memory.h"

namespace platform::audio {
namespace {

constexpr int kDefaultSamples = 1024;
constexpr uint32_t kVagHeaderBytes = 48;

// One VAG sound and its place in it. The data belongs to the caller and must stay readable while
// the sound plays. current and next are the two source samples around the play position, and phase
// is the way between them in 1/4096 steps.
struct VagVoice {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  // Source samples per output sample, times 4096: 4096 plays at the output rate, 2048 at half of
  // it.
  uint32_t pitch = 4096;
  bool loop = false;
  bool playing = false;
  int64_t start = 0;
  adpcm::Stream stream;
  int16_t current = 0, next = 0;
  bool currentValid = false, nextValid = false;
  uint32_t phase = 0;
  int left = 0, right = 0;
};

// The length and format are kept here because they can be set before an output channel exists; the
// reservation on the first write then uses them.
struct WaveChannel {
  int hardware = -1;  // reserved output channel
  int samples = kDefaultSamples;
  int format = sce::kWaveFormatStereo;
  int volume[2] = {sce::kAudioVolume0dB, sce::kAudioVolume0dB};
  VagVoice vag;
};

struct WaveState {
  int users = 0;
  bool started = false;
  WaveChannel channels[sce::kWaveChannels];
};

WaveState wave;

uint32_t bigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// Moves one source sample on. At the end of the stream next becomes 0, so the last sample fades
// towards silence, and one fetch later currentValid turns false. An ended stream is not asked
// again.
void fetch(VagVoice& v) {
  v.current = v.next;
  v.currentValid = v.nextValid;
  if (v.nextValid && !(v.nextValid = v.stream.next(&v.next))) v.next = 0;
}

void mixVag(VagVoice& v, const WaveChannel& c, int64_t position, int32_t* stereo, int frames) {
  // A sound may start inside this block: with start 1000 and position 900, the first 100 frames
  // are left alone.
  for (int i = int(std::max<int64_t>(0, v.start - position)); i < frames; ++i) {
    if (!v.currentValid) {
      v.playing = false;
      return;
    }
    // Linear interpolation: from 1000 to 2000 at phase 2048 this gives 1500.
    const int s = v.current + (((v.next - v.current) * int(v.phase)) >> 12);
    // Each of the two volumes has 0x8000 (2^15) as full level, hence the shift by 30. The product
    // needs 64 bits. The sum is not clamped here, so other sources can still be added.
    stereo[i * 2] += int32_t((int64_t(s) * v.left * c.volume[0]) >> 30);
    stereo[i * 2 + 1] += int32_t((int64_t(s) * v.right * c.volume[1]) >> 30);
    v.phase += v.pitch;
    // A pitch above 4096 can pass several source samples per frame, and each one has to be fetched
    // to keep the decoder in step.
    for (; v.phase >= 4096; v.phase -= 4096) fetch(v);
  }
}

void mixWave(int64_t position, int32_t* stereo, int frames) {
  // While stopped, no voice moves on, so each one resumes where it was.
  if (!wave.started) return;
  for (WaveChannel& c : wave.channels)
    if (c.vag.playing) mixVag(c.vag, c, position, stereo, frames);
}

void resetWave() { wave = WaveState{}; }

// Takes the audio lock and hands it to the caller, who holds it for as long as the returned object
// lives. The callback and the reset hook are registered once, on first use, ahead of enterRun.
std::unique_lock<std::mutex> enter() {
  std::unique_lock<std::mutex> lock(audioLock());
  static const bool registered = (setMixFunction(1, mixWave), addResetHook(resetWave), true);
  (void)registered;
  enterRun();
  return lock;
}

// The init check comes first, so before init even a bad channel number gives the not-init error.
int checkChannel(int channel) {
  if (wave.users == 0) return sce::kErrorAudioChannelNotInit;
  return channel >= 0 && channel < sce::kWaveChannels ? 0 : sce::kErrorAudioInvalidChannel;
}

bool validVolume(int v) { return v >= 0 && v <= sce::kAudioVolumeMax; }

// The hardware channel of a wave channel, reserved on first use. Called without the audio lock.
int hardwareChannel(int channel) {
  int hardware, samples, format;
  {
    auto lock = enter();
    if (int error = checkChannel(channel)) return error;
    const WaveChannel& c = wave.channels[channel];
    hardware = c.hardware;
    samples = c.samples;
    format = c.format;
  }
  // The lock was given up above, and the reservation works on the copied settings. The lock is
  // taken again only to store the result.
  if (hardware >= 0) return hardware;
  hardware = sceAudioChReserve(sce::kAudioNextChannel, samples, format);
  if (hardware < 0) return hardware;
  auto lock = enter();
  wave.channels[channel].hardware = hardware;
  return hardware;
}

// Checks VAG data and finds its ADPCM blocks and sample rate.
int parseVag(const uint8_t* data, uint32_t size, const uint8_t** blocks, uint32_t* bytes, uint32_t* rate) {
  // Data without the magic is taken as bare ADPCM blocks at the output rate.
  if (size >= 4 && std::memcmp(data, "VAGp", 4) == 0) {
    if (size < kVagHeaderBytes) return sce::kErrorAudioInvalidFormat;
    const uint32_t dataSize = bigEndian32(data + 12);
    *rate = bigEndian32(data + 16);
    // The subtraction cannot wrap, as size is at least 48 here. The rate limit keeps the pitch at
    // 16384 or less, four source samples per output sample. A data size smaller than the space
    // given is accepted.
    if (dataSize > size - kVagHeaderBytes || *rate == 0 || *rate > 4 * uint32_t(kSampleRate))
      return sce::kErrorAudioInvalidFormat;
    *blocks = data + kVagHeaderBytes;
    *bytes = dataSize;
    return 0;
  }
  *blocks = data;
  *bytes = size;
  *rate = kSampleRate;
  return 0;
}

}  // namespace
}  // namespace platform::audio

using namespace platform::audio;

int sceWaveInit() {
  auto lock = enter();
  ++wave.users;
  return 0;
}

int sceWaveExit() {
  int hardware[sce::kWaveChannels];
  {
    auto lock = enter();
    if (wave.users == 0) return sce::kErrorAudioChannelNotInit;
    if (--wave.users > 0) return 0;
    // The channel numbers are copied out before the reset wipes them; otherwise they could not be
    // released after the lock is gone.
    for (int i = 0; i < sce::kWaveChannels; ++i) hardware[i] = wave.channels[i].hardware;
    resetWave();
  }
  for (int h : hardware)
    if (h >= 0) sceAudioChRelease(h);
  return 0;
}

int sceWaveStart(int) {
  const int64_t position = samplePosition();
  auto lock = enter();
  if (wave.users == 0) return sce::kErrorAudioChannelNotInit;
  // Renders the time up to now while the player still counts as stopped, so the voices start here
  // and do not catch up on the past.
  renderTo(position);
  wave.started = true;
  return 0;
}

int sceWaveStop() {
  const int64_t position = samplePosition();
  auto lock = enter();
  if (wave.users == 0) return sce::kErrorAudioChannelNotInit;
  // What was due before the stop is still mixed with the player running.
  renderTo(position);
  wave.started = false;
  return 0;
}

int sceWaveAudioSetSample(int channel, int samples) {
  int hardware;
  {
    auto lock = enter();
    if (int error = checkChannel(channel)) return error;
    // Checked here because without an output channel the value is only stored, and a bad one would
    // otherwise surface at the first write.
    if (samples < sce::kAudioSampleMin || samples > sce::kAudioSampleMax || samples % 64 != 0)
      return sce::kErrorAudioOutputSampleDataSizeNotAligned;
    wave.channels[channel].samples = samples;
    hardware = wave.channels[channel].hardware;
  }
  // Before the first write there is no output channel, and storing the value is enough.
  return hardware >= 0 ? sceAudioSetChannelDataLen(hardware, samples) : 0;
}

int sceWaveAudioSetFormat(int channel, int format) {
  int hardware;
  {
    auto lock = enter();
    if (int error = checkChannel(channel)) return error;
    if (format != sce::kWaveFormatStereo && format != sce::kWaveFormatMono) return sce::kErrorAudioInvalidFormat;
    wave.channels[channel].format = format;
    hardware = wave.channels[channel].hardware;
  }
  return hardware >= 0 ? sceAudioChangeChannelConfig(hardware, format) : 0;
}

int sceWaveAudioSetVolume(int channel, int left, int right) {
  const int64_t position = samplePosition();
  auto lock = enter();
  if (int error = checkChannel(channel)) return error;
  if (!validVolume(left) || !validVolume(right)) return sce::kErrorAudioInvalidVolume;
  // The channel volume also scales a VAG that is playing, so the samples up to now are mixed at
  // the old level first.
  renderTo(position);
  wave.channels[channel].volume[0] = left;
  wave.channels[channel].volume[1] = right;
  return 0;
}

int sceWaveAudioWriteBlocking(int channel, int left, int right, const void* block) {
  if (!validVolume(left) || !validVolume(right)) return sce::kErrorAudioInvalidVolume;
  const int hardware = hardwareChannel(channel);
  if (hardware < 0) return hardware;
  if (!block) {
    // Sleeps for as long as the rest should take, then asks again, since rounding or a write from
    // another thread can leave more to play.
    for (int rest; (rest = sceAudioGetChannelRestLen(hardware)) > 0;)
      sceKernelDelayThread(SceUInt(timeOfSample(rest)));
    return 0;
  }
  int volume[2];
  {
    auto lock = enter();
    // The volumes are copied so that the lock is free during the blocking output; holding it would
    // stall the other wave calls for that time.
    std::copy_n(wave.channels[channel].volume, 2, volume);
  }
  const auto scaled = [](int level, int channelVolume) {
    // Full level is 0x8000: a level of 0x8000 on a channel at 0x4000 gives 0x4000. Two levels
    // above 0x8000 can multiply past the maximum, so the result is capped.
    return int(std::min<int64_t>((int64_t(level) * channelVolume) >> 15, sce::kAudioVolumeMax));
  };
  return sceAudioOutputPannedBlocking(hardware, scaled(left, volume[0]), scaled(right, volume[1]), block);
}

int sceWaveAudioGetRestSample(int channel) {
  int hardware;
  {
    auto lock = enter();
    if (int error = checkChannel(channel)) return error;
    hardware = wave.channels[channel].hardware;
  }
  return hardware >= 0 ? sceAudioGetChannelRestLen(hardware) : 0;
}

int sceWaveChannelSetData(int channel, const void* data, int size, int loop) {
  const int64_t position = samplePosition();
  auto lock = enter();
  if (int error = checkChannel(channel)) return error;
  // The sign is checked first, because a negative size would turn into a huge one in the cast.
  if (size <= 0 || !platform::memory::validRange(data, size_t(size))) return sce::kErrorIllegalAddress;
  const uint8_t* blocks;
  uint32_t bytes, rate;
  // Parsing comes before any change, so refused data leaves the channel's present sound as it was.
  if (int error = parseVag(static_cast<const uint8_t*>(data), uint32_t(size), &blocks, &bytes, &rate)) return error;
  renderTo(position);
  VagVoice& v = wave.channels[channel].vag;
  // Clearing the voice also stops a sound that is playing; it has been rendered up to now just
  // before.
  v = VagVoice{};
  v.data = blocks;
  v.size = bytes;
  // Rounded to the nearest step: 22050 Hz gives 2048. The 64-bit product cannot overflow.
  v.pitch = uint32_t((uint64_t(rate) * 4096 + kSampleRate / 2) / kSampleRate);
  v.loop = loop != 0;
  return 0;
}

int sceWaveChannelPlay(int channel, int left, int right) {
  const int64_t position = samplePosition();
  auto lock = enter();
  if (int error = checkChannel(channel)) return error;
  if (!validVolume(left) || !validVolume(right)) return sce::kErrorAudioInvalidVolume;
  VagVoice& v = wave.channels[channel].vag;
  if (!v.data) return sce::kErrorAudioChannelNotReserved;
  renderTo(position);
  v.stream.start(v.data, v.size, v.loop);
  // Primes the pair of samples: the first fetch loads sample 0 into next, the second moves it to
  // current and loads sample 1. Without the flag, fetch would not ask the stream at all. An empty
  // stream leaves currentValid false, so the voice ends at its first mixed frame.
  v.nextValid = true;
  fetch(v);
  fetch(v);
  v.phase = 0;
  // Mixing skips frames before this position, so the sound starts at the time of the call.
  v.start = position;
  v.left = left;
  v.right = right;
  v.playing = true;
  return 0;
}

int sceWaveChannelStop(int channel) {
  const int64_t position = samplePosition();
  auto lock = enter();
  if (int error = checkChannel(channel)) return error;
  renderTo(position);
  wave.channels[channel].vag.playing = false;
  return 0;
}

int sceWaveChannelIsPlaying(int channel) {
  const int64_t position = samplePosition();
  int hardware;
  {
    auto lock = enter();
    if (int error = checkChannel(channel)) return error;
    // The playing flag is cleared only when mixing reaches the end of the data, so without
    // rendering up to now it could be out of date.
    renderTo(position);
    if (wave.channels[channel].vag.playing) return 1;
    hardware = wave.channels[channel].hardware;
  }
  // With no VAG playing, the channel still counts as playing while PCM is left in its output
  // channel.
  return hardware >= 0 && sceAudioGetChannelRestLen(hardware) > 0 ? 1 : 0;
}
