// The movie player's sound ring and sound thread: decoded blocks of 2048 stereo samples go to
// channel 2 of the wave library with the player's volume on both sides.
#include <initializer_list>
#include <new>

#include "engine/movie/vlibmpegint.h"
#include "engine/system/vlibsystem.h"
#include "platform/audio/errors.h"
#include "platform/audio/wave.h"

using namespace vlibmpeg;

namespace {

constexpr SceUInt kPlaySleepUs = 100;
constexpr SceUInt kEmptySleepUs = 500;
constexpr int kWaveUnity = 0x8000;  // the wave channel's own volume that leaves blocks as they are

void ChangeCount(vlibMpegSoundRing* ring, int delta) {
  sceKernelWaitSema(ring->lock, 1, nullptr);
  ring->count->fetch_add(delta);
  sceKernelSignalSema(ring->lock, 1);
}

void Output(vlibMpegSoundRing* ring) {
  const int volume = vlibMpegState.volume.load();
  sceWaveAudioWriteBlocking(kWaveChannel, volume, volume, ring->blocks[ring->read->load()]);
  ring->read->store((ring->read->load() + 1) % ring->size->load());
}

void FreeBlocks(vlibMpegSoundRing* ring, int blocks) {
  for (int i = 0; ring->blocks != nullptr && i < blocks; ++i) delete[] static_cast<std::uint8_t*>(ring->blocks[i]);
  delete[] ring->blocks;
  delete[] ring->stamps;
  ring->blocks = nullptr;
  ring->stamps = nullptr;
}

}  // namespace

int vlibMpegSoundRingCreate(vlibMpegSoundRing* ring, std::int32_t blockBytes, int blocks) {
  vlibWaitWhileSuspended();
  int set = sceWaveAudioSetSample(kWaveChannel, kSoundSamples);
  // The engine's sound start-up brings the wave library up on its first use; a movie that plays
  // before any sound does brings it up itself.
  if (set == sce::kErrorAudioChannelNotInit && sceWaveInit() >= 0) set = sceWaveAudioSetSample(kWaveChannel, kSoundSamples);
  if (set < 0) return -1;
  // The sound thread leaves the channel at volume 0 when it ends; a new movie is heard again.
  sceWaveAudioSetVolume(kWaveChannel, kWaveUnity, kWaveUnity);
  vlibMpegShared& m = vlibMpegState;
  ring->lock = sceKernelCreateSema("vlibMpegSoundLock", 0, 1, 1, nullptr);
  ring->start = sceKernelCreateSema("vlibMpegSoundStart", 0, 0, 1, nullptr);
  ring->blocks = new (std::nothrow) void*[blocks]();
  bool failed = ring->blocks == nullptr;
  for (int i = 0; !failed && i < blocks; ++i) failed = (ring->blocks[i] = new (std::nothrow) std::uint8_t[std::size_t(blockBytes)]()) == nullptr;
  ring->stamps = failed ? nullptr : new (std::nothrow) std::uint32_t[blocks]();
  if (failed || ring->stamps == nullptr) {
    FreeBlocks(ring, blocks);
    return -1;
  }
  ring->endFlag = &m.soundEnd;
  ring->write = &m.soundWrite;
  ring->read = &m.soundRead;
  ring->count = &m.soundCount;
  ring->size = &m.soundSize;
  m.soundSize.store(blocks);
  return 0;
}

void vlibMpegSoundRingFree(vlibMpegSoundRing* ring) {
  FreeBlocks(ring, vlibMpegState.soundSize.load());
  for (SceUID s : {ring->lock, ring->start})
    if (s > 0) sceKernelDeleteSema(s);
  *ring = {};
}

void vlibMpegSoundRingReset(vlibMpegSoundRing* ring) {
  vlibMpegState.soundOutput.store(0);
  vlibMpegState.underruns.store(0);
  ring->endFlag->store(0);
  ring->write->store(0);
  ring->read->store(0);
  ring->count->store(0);
  while (sceKernelPollSema(ring->start, 1) >= 0) {
  }
}

void vlibMpegSoundRingCommit(vlibMpegSoundRing* ring) {
  ChangeCount(ring, 1);
  ring->write->store((ring->write->load() + 1) % ring->size->load());
}

int vlibMpegSoundThread(SceSize, void* argp) {
  const vlibMpegDecodeState state = *static_cast<const vlibMpegDecodeState*>(argp);
  vlibMpegSoundRing* ring = state.sound;
  vlibMpegShared& m = vlibMpegState;
  sceKernelWaitSema(ring->start, 1, nullptr);
  bool first = true;
  while (ring->endFlag->load() == 0) {
    vlibWaitWhileSuspended();
    if (ring->count->load() == 0) {
      m.underruns.fetch_add(1);
      sceKernelDelayThread(kEmptySleepUs);
      continue;
    }
    Output(ring);
    // The block played before this one is released; the first has none before it.
    if (!first) ChangeCount(ring, -1);
    first = false;
    m.soundOutput.fetch_add(1);
    sceKernelDelayThread(kPlaySleepUs);
  }
  while (ring->count->load() >= 2) {
    Output(ring);
    ChangeCount(ring, -1);
    m.soundOutput.fetch_add(1);
    sceKernelDelayThread(kPlaySleepUs);
  }
  sceWaveAudioWriteBlocking(kWaveChannel, 0, 0, nullptr);
  sceWaveAudioSetVolume(kWaveChannel, 0, 0);
  vlibWaitWhileSuspended();
  sceKernelExitThread(0);
  return 0;
}
