#include "platform/audio/mixer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/host_heap.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/log.h"
#include "platform/kernel/scheduler.h"

namespace platform::audio {
namespace {

constexpr int kChunkFrames = 1024;

class Sink {
 public:
  virtual ~Sink() = default;
  virtual void write(const int16_t* stereo, int frames) = 0;
};

// Everything mixed, from the start of the run, as a 16-bit stereo WAV file. The header's sizes are
// brought up to date after every block: a program may end in ways that run no clean-up (std::exit
// from a module, a signal), and the file must still say how many samples it holds. Its seeks push
// the block, then the header, out to the file.
class WavSink : public Sink {
 public:
  explicit WavSink(std::FILE* file) : file_(file) { writeHeader(); }
  ~WavSink() override { std::fclose(file_); }
  void write(const int16_t* stereo, int frames) override {
    // Little-endian bytes in one write: a locked call per byte cost more than the mixing.
    std::vector<uint8_t> bytes(size_t(frames) * 4);
    for (size_t i = 0; i < bytes.size() / 2; ++i) {
      const uint16_t v = static_cast<uint16_t>(stereo[i]);
      bytes[2 * i] = v & 0xFF;
      bytes[2 * i + 1] = v >> 8;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    bytes_ += uint32_t(frames) * 4;
    writeHeader();
  }

 private:
  void put32(uint32_t v) {
    for (int i = 0; i < 4; ++i) std::fputc((v >> (8 * i)) & 0xFF, file_);
  }
  void put16(uint16_t v) {
    std::fputc(v & 0xFF, file_);
    std::fputc(v >> 8, file_);
  }
  void writeHeader() {
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite("RIFF", 1, 4, file_);
    put32(36 + bytes_);
    std::fwrite("WAVEfmt ", 1, 8, file_);
    put32(16);
    put16(1);
    put16(2);
    put32(kSampleRate);
    put32(kSampleRate * 4);
    put16(4);
    put16(16);
    std::fwrite("data", 1, 4, file_);
    put32(bytes_);
    std::fseek(file_, 0, SEEK_END);
  }

  std::FILE* file_;
  uint32_t bytes_ = 0;  // bytes of samples written
};

// SDL2 audio in a window. The stream is made on the kernel's real-time clock, so the device only
// needs a small lead; a queue that grows past its bound (the device stalled) is dropped so that the
// latency stays bounded.
class SdlSink : public Sink {
 public:
  static std::unique_ptr<SdlSink> open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      logf("audio: no SDL audio (%s); playing silently", SDL_GetError());
      return nullptr;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
      logf("audio: no audio device (%s); playing silently", SDL_GetError());
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return nullptr;
    }
    return std::unique_ptr<SdlSink>(new SdlSink(device));
  }
  ~SdlSink() override {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  void write(const int16_t* stereo, int frames) override {
    if (lost_) return;
    // SDL stops a device that failed or was unplugged; the run plays on silently.
    if (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
      lost_ = true;
      logf("audio: the audio device stopped; playing silently");
      return;
    }
    if (SDL_GetQueuedAudioSize(device_) > kMaxQueuedBytes) SDL_ClearQueuedAudio(device_);
    SDL_QueueAudio(device_, stereo, uint32_t(frames) * 4);
  }

 private:
  static constexpr uint32_t kLeadFrames = 4096;  // 93 ms: rides out a late vertical blank or two
  static constexpr uint32_t kMaxQueuedBytes = 12288 * 4;
  explicit SdlSink(SDL_AudioDeviceID device) : device_(device) {
    std::vector<int16_t> lead(kLeadFrames * 2, 0);
    SDL_QueueAudio(device_, lead.data(), kLeadFrames * 4);
    SDL_PauseAudioDevice(device_, 0);
  }
  SDL_AudioDeviceID device_;
  bool lost_ = false;
};

struct MixerState {
  std::mutex lock;
  std::weak_ptr<int> run;
  bool outside = false;  // the services are used outside a kernel run (by host threads)
  int64_t cursor = 0;
  std::unique_ptr<Sink> sink;
  MixFunction mix[2];
  std::vector<std::function<void()>> resetHooks;
  std::vector<int32_t> accumulator = std::vector<int32_t>(kChunkFrames * 2);
  std::vector<int16_t> output = std::vector<int16_t>(kChunkFrames * 2);
};

MixerState& M() {
  static MixerState* state = new MixerState;  // outlives every at-exit hook
  return *state;
}

// Only a run of console threads has a sink: SDL audio in a window (a run on real time), the WAV
// file headless when one is asked for.
std::unique_ptr<Sink> openSink() {
  const HostOptions& options = hostOptions();
  if (!options.headless) return kernel::virtualTime() ? nullptr : SdlSink::open();
  if (options.audioOut.empty()) return nullptr;
  std::FILE* file = std::fopen(options.audioOut.c_str(), "wb");
  if (!file) {
    logf("audio: cannot write %s", options.audioOut.c_str());
    return nullptr;
  }
  return std::make_unique<WavSink>(file);
}

}  // namespace

int64_t samplePosition() { return kernel::now() * kSampleRate / 1000000; }

int64_t timeOfSample(int64_t position) { return (position * 1000000 + kSampleRate - 1) / kSampleRate; }

std::mutex& audioLock() { return M().lock; }

void addResetHook(std::function<void()> hook) { M().resetHooks.push_back(std::move(hook)); }

void setMixFunction(int slot, MixFunction mix) { M().mix[slot] = std::move(mix); }

// A run's state lives as long as the vertical-blank hook that holds its token: the kernel drops
// the hook when the run ends, so the token expires and the next call starts afresh. Calls from host
// threads outside any run share one state of their own, without sink or hooks.
void enterRun() {
  HostHeapScope host;  // the sink and the run's hooks are the host's, made on a game thread
  MixerState& m = M();
  const bool console = kernel::onConsoleThread();
  if (!m.run.expired() && (!console || !m.outside)) return;
  m.sink.reset();
  for (auto& hook : m.resetHooks) hook();
  // The output begins where this process's console time began (later than 0 after a hand-over).
  m.cursor = console ? hostOptions().timeline.timeUs * kSampleRate / 1000000 : 0;
  if (!console) {
    static const std::shared_ptr<int> outsideToken = std::make_shared<int>(0);
    m.run = outsideToken;
    m.outside = true;
    return;
  }
  m.outside = false;
  m.sink = openSink();
  auto token = std::make_shared<int>(0);
  m.run = token;
  kernel::addVblankHook([token](int64_t) {
    const int64_t position = samplePosition();
    std::lock_guard<std::mutex> guard(M().lock);
    if (M().run.lock() == token) renderTo(position);
  });
  kernel::addAtExit([token] {
    const int64_t position = samplePosition();
    std::lock_guard<std::mutex> guard(M().lock);
    if (M().run.lock() == token) finish(position);
  });
}

void renderTo(int64_t position) {
  HostHeapScope host;  // the sound calls mix on the game's threads too, whatever its heap holds
  MixerState& m = M();
  while (m.cursor < position) {
    const int frames = static_cast<int>(std::min<int64_t>(position - m.cursor, kChunkFrames));
    std::fill_n(m.accumulator.begin(), frames * 2, 0);
    for (const MixFunction& mix : m.mix)
      if (mix) mix(m.cursor, m.accumulator.data(), frames);
    for (int i = 0; i < frames * 2; ++i)
      m.output[i] = static_cast<int16_t>(std::clamp(m.accumulator[i], -32768, 32767));
    if (m.sink) m.sink->write(m.output.data(), frames);
    m.cursor += frames;
  }
}

void finish(int64_t position) {
  renderTo(position);
  M().sink.reset();
}

}  // namespace platform::audio
