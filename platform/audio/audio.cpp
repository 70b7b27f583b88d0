/*
 * Places blocks from game threads end to end on an absolute 44,100 Hz time line and adds them into
 * the mixer's stereo stream. An output call copies its block into the channel's queue, and the
 * mixer later calls mixChannels for each stretch it renders. Both work on the same channel table
 * under the audio lock, which the calls take through enter(). Calls that drop or alter queued
 * sound first render up to the current position.
 */
#include "platform/audio/audio.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/audio/errors.h"
#include "platform/audio/mixer.h"
#include "platform/kernel/host_heap.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/scheduler.h"

namespace platform::audio {
namespace {

// One queued block, copied at output time: stereo samples and the volumes they play at.
struct Block {
  int64_t start = 0;
  int frames = 0;
  int left = 0;
  int right = 0;
  std::vector<int16_t> samples;
};

struct Channel {
  bool reserved = false;
  int sampleCount = 0;
  int format = sce::kAudioFormatStereo;
  std::deque<Block> queue;
  int64_t lastStart = 0;  // where the newest block begins: it is taken then
  int64_t end = 0;        // where the queued samples end
};

Channel channels[sce::kAudioChannels];

void mixChannels(int64_t position, int32_t* stereo, int frames) {
  const int64_t until = position + frames;
  for (Channel& c : channels) {
    for (const Block& b : c.queue) {
      // Blocks are queued in start order without overlap, so the first one that begins at or after
      // the end of this stretch ends the search.
      if (b.start >= until) break;
      const int64_t from = std::max(position, b.start);
      const int64_t to = std::min(until, b.start + b.frames);
      for (int64_t p = from; p < to; ++p) {
        const int16_t* s = &b.samples[size_t(p - b.start) * 2];
        int32_t* d = &stereo[(p - position) * 2];
        // A volume of 0x8000 keeps the sample as it is: 1000 * 0x8000 >> 15 is 1000. Even -32768 *
        // 0xFFFF still fits 32 bits, and clipping to 16 bits waits until the channels are summed.
        d[0] += (s[0] * b.left) >> 15;
        d[1] += (s[1] * b.right) >> 15;
      }
    }
    while (!c.queue.empty() && c.queue.front().start + c.queue.front().frames <= until) c.queue.pop_front();
  }
}

// The channels are the host's: their queues never come from the game's heap, which a console
// that ends takes with it (a game's call runs in the game's heap).
void resetChannels() {
  const platform::HostHeapScope host;
  for (Channel& c : channels) c = Channel{};
}

// Registers the channels with the mixer once, before any call uses them.
struct Registration {
  Registration() {
    setMixFunction(0, mixChannels);
    addResetHook(resetChannels);
  }
};

// Registration comes before enterRun so that the very first run already calls resetChannels. That
// hook runs with the lock held, so it must not take the lock itself.
std::unique_lock<std::mutex> enter() {
  std::unique_lock<std::mutex> lock(audioLock());
  static Registration registration;
  enterRun();
  return lock;
}

bool validChannel(int channel) { return channel >= 0 && channel < sce::kAudioChannels; }
bool validCount(int count) {
  return count >= sce::kAudioSampleMin && count <= sce::kAudioSampleMax && count % 64 == 0;
}
bool validFormat(int format) { return format == sce::kAudioFormatStereo || format == sce::kAudioFormatMono; }
bool validVolume(int v) { return v >= 0 && v <= sce::kAudioVolumeMax; }

int reservedChannel(int channel) {
  if (!validChannel(channel)) return sce::kErrorAudioInvalidChannel;
  if (!channels[channel].reserved) return sce::kErrorAudioChannelNotInit;
  return 0;
}

// Waits, without the audio lock, until the stream reaches `position`.
void waitForPosition(int64_t position) {
  static kernel::WaitQueue queue;
  for (;;) {
    const int64_t now = kernel::now();
    const int64_t due = timeOfSample(position);
    if (now >= due) return;
    // The predicate is never true, so only the clock ends the loop, which checks it again after
    // each wait. timeOfSample rounds up: sample 1 is due at 23 us, when samplePosition first gives
    // 1.
    queue.wait([] { return false; }, due - now);
  }
}

}  // namespace
}  // namespace platform::audio

using namespace platform::audio;

int sceAudioChReserve(int channel, int sampleCount, int format) {
  auto lock = enter();
  if (channel != sce::kAudioNextChannel && !validChannel(channel)) return sce::kErrorAudioInvalidChannel;
  if (!validCount(sampleCount)) return sce::kErrorAudioOutputSampleDataSizeNotAligned;
  if (!validFormat(format)) return sce::kErrorAudioInvalidFormat;
  if (channel == sce::kAudioNextChannel) {
    auto free = std::find_if(std::begin(channels), std::end(channels), [](const Channel& c) { return !c.reserved; });
    if (free == std::end(channels)) return sce::kErrorAudioNoChannelsAvailable;
    channel = static_cast<int>(free - std::begin(channels));
  } else if (channels[channel].reserved) {
    return sce::kErrorAudioChannelBusy;
  }
  Channel& c = channels[channel];
  const platform::HostHeapScope host;
  // A fresh channel has lastStart 0, so its first output does not wait for an earlier block.
  c = Channel{};
  c.reserved = true;
  c.sampleCount = sampleCount;
  c.format = format;
  return channel;
}

// Releasing a channel drops what it has not played yet.
int sceAudioChRelease(int channel) {
  const int64_t position = samplePosition();
  auto lock = enter();
  if (int error = reservedChannel(channel)) return error;
  // Mixes what was due before the release; otherwise dropping the queue would also cut samples
  // whose time has passed.
  renderTo(position);
  const platform::HostHeapScope host;
  channels[channel] = Channel{};
  return 0;
}

// Holds for blocks queued from now on; those already in the queue keep their own frame count.
int sceAudioSetChannelDataLen(int channel, int sampleCount) {
  auto lock = enter();
  if (int error = reservedChannel(channel)) return error;
  if (!validCount(sampleCount)) return sce::kErrorAudioOutputSampleDataSizeNotAligned;
  channels[channel].sampleCount = sampleCount;
  return 0;
}

int sceAudioChangeChannelConfig(int channel, int format) {
  auto lock = enter();
  if (int error = reservedChannel(channel)) return error;
  if (!validFormat(format)) return sce::kErrorAudioInvalidFormat;
  channels[channel].format = format;
  return 0;
}

// The new volume applies from the current position on, also to samples already queued.
int sceAudioChangeChannelVolume(int channel, int left, int right) {
  const int64_t position = samplePosition();
  auto lock = enter();
  if (int error = reservedChannel(channel)) return error;
  if (!validVolume(left) || !validVolume(right)) return sce::kErrorAudioInvalidVolume;
  // Samples up to here are mixed at the old volume before the queued blocks get the new one.
  renderTo(position);
  for (Block& b : channels[channel].queue) {
    b.left = left;
    b.right = right;
  }
  return 0;
}

// Lets one block play while another waits. With 1024-sample blocks output from position 5000, the
// first starts at 5000 and the second at 6024, both without a wait; a third call sleeps until 6024
// and queues its block at 7048.
int sceAudioOutputPannedBlocking(int channel, int left, int right, const void* buffer) {
  int64_t taken;
  {
    auto lock = enter();
    if (int error = reservedChannel(channel)) return error;
    if (!validVolume(left) || !validVolume(right)) return sce::kErrorAudioInvalidVolume;
    const Channel& c = channels[channel];
    const size_t bytes = size_t(c.sampleCount) * (c.format == sce::kAudioFormatMono ? 2 : 4);
    if (!platform::memory::validRange(buffer, bytes)) return sce::kErrorIllegalAddress;
    taken = c.lastStart;
  }
  // The lock is released by now, since the mixer's vertical-blank hook and the other sound calls
  // need it during the sleep.
  waitForPosition(taken);
  const int64_t position = samplePosition();
  auto lock = enter();
  if (int error = reservedChannel(channel)) return error;  // released while this thread waited
  Channel& c = channels[channel];
  const platform::HostHeapScope host;
  Block b;
  // After a gap in the output the old end lies in the past, so the block starts now; otherwise it
  // follows the previous one directly.
  b.start = std::max(c.end, position);
  b.frames = c.sampleCount;
  b.left = left;
  b.right = right;
  b.samples.resize(size_t(b.frames) * 2);
  const int16_t* in = static_cast<const int16_t*>(buffer);
  if (c.format == sce::kAudioFormatMono) {
    for (int i = 0; i < b.frames; ++i) b.samples[i * 2] = b.samples[i * 2 + 1] = in[i];
  } else {
    std::memcpy(b.samples.data(), in, b.samples.size() * 2);
  }
  c.lastStart = b.start;
  c.end = b.start + b.frames;
  c.queue.push_back(std::move(b));
  return c.sampleCount;
}

int sceAudioOutputBlocking(int channel, int volume, const void* buffer) {
  return sceAudioOutputPannedBlocking(channel, volume, volume, buffer);
}

// Two 1024-sample blocks queued from 5000 end at 7048, so position 5500 gives 1548. A channel that
// has run dry gives 0.
int sceAudioGetChannelRestLen(int channel) {
  const int64_t position = samplePosition();
  auto lock = enter();
  if (int error = reservedChannel(channel)) return error;
  return static_cast<int>(std::max<int64_t>(0, channels[channel].end - position));
}
