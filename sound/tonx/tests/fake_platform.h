// A scripted stand-in for the console services under the back end: threads are recorded but never
// run (tests drive their loop bodies), semaphores and event flags count and report a wait that
// would block for ever, and the SAS core, the ATRAC3 decoder, the wave output and the files keep
// what they were told so tests can look.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sound/tonx/tonxplatform.h"

// Simulates the platform in memory so that tests can drive the back end on a single real thread.
// Calls record their arguments in public members, and tests set other members beforehand to choose
// what later calls return. Nothing here truly blocks: a wait that cannot go on calls onBlock,
// which plays the part of the other threads, and tries again while that reports progress. Without
// progress the wait fails the test and returns -1. SasInit must run before the voice setters,
// because they index the sas vector it sizes.
class FakePlatform : public tonxPlatform {
 public:
  struct Thread {
    std::string name;
    tonxThreadEntry entry;
    int priority;
    int stack;
    // Kept by StartThread so that a test can call entry with it by hand.
    void* argument = nullptr;
    bool started = false;
    bool suspended = false;
  };
  struct Sema {
    std::string name;
    int count;
    int maximum;
  };
  struct SasVoice {
    // Counts key-on calls and is not an on/off state, so a test can tell a retrigger from a voice
    // left alone; keyOff counts in the same way.
    int keyOn = 0;
    int keyOff = 0;
    int paused = 0;
    // In the order left, right, wet left, wet right, as SasSetVolume receives them.
    int volume[4] = {0, 0, 0, 0};
    int pitch = 0;
    uint32_t envelope[2] = {0, 0};
    const void* data = nullptr;
    int size = 0;
    // Stays -1 until SasSetNoise stores a clock. SasSetVoice does not reset it.
    int noise = -1;
  };
  struct Decoder {
    int codec;
    int framesLeft;
    // Stays -2 until AtracSetLoopNum stores a count.
    int loops = -2;
  };

  // Called when a wait would block; returns whether it made progress (a test's other thread).
  std::function<bool()> onBlock;
  // Runs inside DelayThread after the time is added, so a test can change state while the code
  // under test believes it is sleeping.
  std::function<void()> onDelay;

  // The id GetThreadId reports; a test changes it to pose as another thread.
  int thread = 1;
  std::map<int, Thread> threads;
  std::map<int, Sema> semas;
  std::map<int, uint32_t> flags;
  // Threads, semaphores, event flags and open files draw ids from this one counter, so an id of
  // one kind is never a valid id of another and a mix-up shows as a failed lookup. Decoders count
  // separately from 0.
  int nextId = 100;
  int blockedWaits = 0;
  int semaOverflows = 0;
  uint64_t delayed = 0;
  int vblanks = 0;
  // Back at 0 when each SuspendInterrupts has had its ResumeInterrupts.
  int interruptDepth = 0;
  int cacheWritebacks = 0;
  std::string failSemaName;  // semaphores of this name cannot be made
  std::string failThreadName;  // threads of this name cannot be made

  bool waveReady = false;
  std::map<int, std::vector<int16_t>> outputs;  // last block per channel
  std::map<int, int> outputCount;
  std::map<int, int> channelSamples;

  // Holds -1 before SasInit and again after SasExit, so it also tells whether the core is up.
  int sasVoices = -1;
  std::vector<SasVoice> sas;
  uint32_t endFlags = 0;
  int renders = 0;
  int16_t sasLevel = 0;  // the value the core writes into every sample
  int effectType = -1;
  int effectDry = -1;
  int effectWet = -1;
  int effectLeft = -1;
  int effectRight = -1;
  int effectDelay = -1;
  int effectFeedback = -1;

  std::map<int, Decoder> decoders;
  int decoderIds = 0;
  int frameSamples = 1024;
  // Copied into a decoder when it is made; a later change affects only decoders made afterwards.
  int streamFrames = 4;
  int16_t decodedLevel = 1000;

  std::map<std::string, std::vector<uint8_t>> files;
  std::map<int, std::pair<std::string, int64_t>> open;
  int openFailures = 0;  // opens that fail before one succeeds
  int umdState = 0x20;
  int umdWaits = 0;
  int closes = 0;

  int GetThreadId() override { return thread; }
  int CreateThread(const char* name, tonxThreadEntry entry, int priority, int stack) override {
    if (failThreadName == name) return -1;
    threads[nextId] = {name, entry, priority, stack};
    return nextId++;
  }
  int StartThread(int id, void* argument) override {
    threads[id].argument = argument;
    threads[id].started = true;
    return 0;
  }
  int WaitThreadEnd(int) override { return 0; }
  int DeleteThread(int id) override { return threads.erase(id) ? 0 : -1; }
  int SuspendThread(int id) override {
    threads[id].suspended = true;
    return 0;
  }
  int ResumeThread(int id) override {
    threads[id].suspended = false;
    return 0;
  }
  int GetThreadFreeStack(int) override { return 1024; }
  int CreateSema(const char* name, int initial, int maximum) override {
    if (failSemaName == name) return -1;
    semas[nextId] = {name, initial, maximum};
    return nextId++;
  }
  int DeleteSema(int id) override { return semas.erase(id) ? 0 : -1; }
  int WaitSema(int id) override {
    auto it = semas.find(id);
    if (it == semas.end()) return -1;
    // The count is tested again after each onBlock that reports progress, since that progress may
    // not have signalled this semaphore. The iterator survives other semaphores being made
    // meanwhile, but onBlock must not delete this one.
    while (it->second.count == 0) {
      if (!onBlock || !onBlock()) {
        ++blockedWaits;
        ADD_FAILURE() << "wait on \"" << it->second.name << "\" would block for ever";
        return -1;
      }
    }
    --it->second.count;
    return 0;
  }
  int SignalSema(int id) override {
    auto it = semas.find(id);
    if (it == semas.end()) return -1;
    // A signal at the maximum is refused and counted, and the count stays as it was: with maximum
    // 1 and count 1, a second signal returns -1 and raises semaOverflows.
    if (it->second.count >= it->second.maximum) {
      ++semaOverflows;
      return -1;
    }
    ++it->second.count;
    return 0;
  }
  int CreateEventFlag(const char*, bool, uint32_t initial) override {
    flags[nextId] = initial;
    return nextId++;
  }
  int DeleteEventFlag(int id) override { return flags.erase(id) ? 0 : -1; }
  int SetEventFlag(int id, uint32_t bits) override {
    flags[id] |= bits;
    return 0;
  }
  int WaitEventFlagAnyClear(int id, uint32_t bits) override {
    while (!(flags[id] & bits)) {
      if (!onBlock || !onBlock()) {
        ++blockedWaits;
        ADD_FAILURE() << "event flag wait would block for ever";
        return -1;
      }
    }
    // Clears only the bits waited for. With flags 6 and bits 2, the wait ends at once and leaves
    // 4.
    flags[id] &= ~bits;
    return 0;
  }
  void DelayThread(uint32_t us) override {
    delayed += us;
    if (onDelay) onDelay();
  }
  void WaitVblank() override { ++vblanks; }
  // The returned depth is only a token; ResumeInterrupts ignores it and counts down by one.
  uint32_t SuspendInterrupts() override { return static_cast<uint32_t>(++interruptDepth); }
  void ResumeInterrupts(uint32_t) override { --interruptDepth; }
  void DcacheWritebackAll() override { ++cacheWritebacks; }
  void DcacheWritebackInvalidateAll() override { ++cacheWritebacks; }

  int WaveInit() override {
    waveReady = true;
    return 0;
  }
  int WaveExit() override {
    waveReady = false;
    return 0;
  }
  int WaveSetSampleCount(int channel, int samples) override {
    channelSamples[channel] = samples;
    return 0;
  }
  int WaveSetVolume(int, int, int) override { return 0; }
  int WaveSetStereo(int) override { return 0; }
  int WaveOutputPannedBlocking(int channel, int, int, const int16_t* block) override {
    // Asks count() first because operator[] would insert a 0 for a channel whose sample count was
    // never set. Such a channel uses 256.
    const int samples = channelSamples.count(channel) ? channelSamples[channel] : 256;
    // Blocks are interleaved stereo, so 256 samples copy 512 values. Each call replaces the
    // channel's previous block, while outputCount keeps the total.
    outputs[channel].assign(block, block + samples * 2);
    ++outputCount[channel];
    return 0;
  }

  int SasInit(int, int voices, int, int) override {
    sasVoices = voices;
    // Replaces all voices, so nothing recorded before a second SasInit survives it.
    sas.assign(static_cast<size_t>(voices), SasVoice{});
    return 0;
  }
  int SasExit() override {
    sasVoices = -1;
    return 0;
  }
  int SasCore(int16_t* block) override {
    ++renders;
    // Fills 256 stereo samples whatever grain SasInit was given, so the block must have room for
    // 512 values.
    for (int i = 0; i < 512; ++i) block[i] = sasLevel;
    return 0;
  }
  int SasCoreWithMix(int16_t* block, int, int) override {
    ++renders;
    // Adds to what the block already holds, so a test can see that earlier content was kept: 100
    // in the block and a sasLevel of 50 give 150. The sum is narrowed to 16 bits without clamping.
    for (int i = 0; i < 512; ++i) block[i] = static_cast<int16_t>(block[i] + sasLevel);
    return 0;
  }
  int SasSetVoice(int v, const void* data, int size, int) override {
    sas[v].data = data;
    sas[v].size = size;
    return 0;
  }
  // A voice playing noise no longer reads the waveform it was given.
  int SasSetNoise(int v, int clock) override {
    sas[v].noise = clock;
    sas[v].data = nullptr;
    sas[v].size = 0;
    return 0;
  }
  int SasSetVolume(int v, int l, int r, int wl, int wr) override {
    sas[v].volume[0] = l;
    sas[v].volume[1] = r;
    sas[v].volume[2] = wl;
    sas[v].volume[3] = wr;
    return 0;
  }
  int SasSetPitch(int v, int pitch) override {
    sas[v].pitch = pitch;
    return 0;
  }
  int SasSetSimpleEnvelope(int v, uint32_t a, uint32_t b) override {
    sas[v].envelope[0] = a;
    sas[v].envelope[1] = b;
    return 0;
  }
  int SasSetKeyOn(int v) override {
    ++sas[v].keyOn;
    return 0;
  }
  int SasSetKeyOff(int v) override {
    ++sas[v].keyOff;
    return 0;
  }
  int SasSetPause(int v, int pause) override {
    sas[v].paused = pause;
    return 0;
  }
  uint32_t SasGetEndFlags() override { return endFlags; }
  // The same non-zero height for any voice, whatever its key state; tests signal finished voices
  // through endFlags.
  int SasGetEnvelopeHeight(int) override { return 0x40000000; }
  int SasSetEffectRouting(int dry, int wet) override {
    effectDry = dry;
    effectWet = wet;
    return 0;
  }
  int SasSetEffectType(int type) override {
    effectType = type;
    return 0;
  }
  int SasSetEffectVolume(int l, int r) override {
    effectLeft = l;
    effectRight = r;
    return 0;
  }
  int SasSetEffectParam(int delay, int feedback) override {
    effectDelay = delay;
    effectFeedback = feedback;
    return 0;
  }

  int AtracGetAtracId(int codec) override {
    const int id = decoderIds++;
    decoders[id] = {codec, streamFrames};
    return id;
  }
  int AtracReleaseAtracId(int id) override { return decoders.erase(id) ? 0 : -1; }
  int AtracSetData(int, uint8_t*, uint32_t) override { return 0; }
  int AtracSetLoopNum(int id, int loops) override {
    decoders[id].loops = loops;
    return 0;
  }
  int AtracGetNextSample(int, int* samples) override {
    *samples = frameSamples;
    return 0;
  }
  int AtracGetRemainFrame(int id, int* remain) override {
    *remain = decoders[id].framesLeft;
    return 0;
  }
  int AtracDecodeData(int id, int16_t* out, int* samples, int* end, int* remain) override {
    // Writes two channels, so the default 1024 samples need room for 2048 values in out.
    for (int i = 0; i < frameSamples * 2; ++i) out[i] = decodedLevel;
    *samples = frameSamples;
    *end = --decoders[id].framesLeft <= 0;
    *remain = decoders[id].framesLeft;
    return 0;
  }
  int AtracGetStreamDataInfo(int, uint8_t** write, int* writable, int* offset) override {
    *write = nullptr;
    *writable = 0;
    *offset = 0;
    return 0;
  }
  int AtracAddStreamData(int, int) override { return 0; }

  int IoOpen(const char* path, int, int) override {
    // Tested before the path is looked up, so even a file that exists fails while the counter
    // lasts. With openFailures at 2, the first two opens give -2 and the third succeeds; -1 is
    // kept for a path not in files.
    if (openFailures > 0) {
      --openFailures;
      return -2;
    }
    if (!files.count(path)) return -1;
    open[nextId] = {path, 0};
    return nextId++;
  }
  int IoClose(int fd) override {
    ++closes;
    return open.erase(fd) ? 0 : -1;
  }
  int IoRead(int fd, void* data, uint32_t size) override {
    // Binds references into the map, so advancing at moves the file's stored position. An fd that
    // is not open makes at() throw.
    auto& [path, at] = open.at(fd);
    const auto& bytes = files[path];
    // Limits the read to what is left and never below 0. In a 10-byte file at position 8, asking
    // for 4 gives 2; a position past the end gives 0.
    const int64_t n = std::max<int64_t>(0, std::min<int64_t>(size, static_cast<int64_t>(bytes.size()) - at));
    std::memcpy(data, bytes.data() + at, static_cast<size_t>(n));
    at += n;
    return static_cast<int>(n);
  }
  int64_t IoLseek(int fd, int64_t offset, int whence) override {
    auto& [path, at] = open.at(fd);
    // Whence 2 counts from the end, so offset 0 returns the file size; any other value takes the
    // offset from the start.
    at = whence == 2 ? static_cast<int64_t>(files[path].size()) + offset : offset;
    return at;
  }
  int UmdGetDriveStat() override { return umdState; }
  int UmdWaitDriveStat(int state) override {
    ++umdWaits;
    // The wait succeeds at once and the drive then reports the state that was asked for.
    umdState = state;
    return 0;
  }

  // Returns -1 when no semaphore has the name, which differs from a count of 0. The map is ordered
  // by id, so among equal names the earliest made wins.
  int semaCount(const std::string& name) const {
    for (const auto& [id, s] : semas) {
      if (s.name == name) return s.count;
    }
    return -1;
  }
  int threadNamed(const std::string& name) const {
    for (const auto& [id, t] : threads) {
      if (t.name == name) return id;
    }
    return -1;
  }
};
