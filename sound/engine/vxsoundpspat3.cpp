// The engine's ATRAC3 music player and wave channels. Two stream players cross-fade: a new piece
// starts in the free player while the old one fades out. A command thread starts players; each
// busy player has a main thread that decodes and outputs on the wave library channel of its
// index, and, when its file streams through a ring, a file thread that feeds the decoder.
#include <algorithm>
#include <iterator>
#include <cstring>
#include <new>
#include <utility>

#include "engine/io/vlibpath.h"
#include "engine/io/vxfile.h"
#include "engine/system/vlibdebug.h"
#include "platform/audio/atrac.h"
#include "platform/audio/wave.h"
#include "platform/kernel/kernel.h"
#include "sound/engine/vxsoundpsp.h"
#include "sound/engine/vxsoundsema.h"

namespace {

constexpr int kPcmSamples = 8191;
// decodeLoop moves the unsent rest to the front once fill reaches this mark, so a decode starts
// with fill at 6143 at most. That leaves 8191 - 6143 = 2048 stereo samples of room, the length of
// an ATRAC3plus frame.
constexpr int kPcmMoveAt = 6144;
constexpr int kBlockSamples = 1024;
constexpr int kRingBytes = 131072;
constexpr int kFirstRead = 16384;
constexpr int kBufferEmpty = static_cast<int>(0x80630023);
constexpr uint32_t kMainDone = 0x400;
constexpr uint32_t kFileDone = 0x800;
constexpr uint32_t kDecodeEnded = 2;
// At 760 per 1024 samples, fadeTotal passes 32767 after 44 blocks (44 * 760 = 33440), which is
// 45056 samples or about a second at 44.1 kHz.
constexpr int kCrossFadeRate = 760;
constexpr int kWaveChannels = 8;
constexpr int kCommandStart = 1;
constexpr int kCommandFade = 2;

// All-zero bytes are the idle state of a player except for atracId, where 0 counts as a live
// decoder and -1 means none. An empty fileName marks a piece that plays from the caller's memory.
struct vlibAt3Stream {
  uint8_t busy;
  char fileName[32];
  vx::io::File* file;
  uint8_t* data;
  int32_t dataSize;
  uint8_t ownsData;
  int32_t loopCount;
  // 0 plays on, a positive rate fades out, and a negative one makes decodeLoop and feedPass stop
  // at their next pass.
  int32_t fadeRate;
  int32_t volume;
  int32_t fadeTotal;
  int16_t pcm[kPcmSamples * 2];
  SceUID mainThread;
  SceUID fileThread;
  int32_t index;
  int32_t endSample;
  int32_t loopStart;
  int32_t loopEnd;
  int32_t channel;
  int32_t atracId;
  int32_t remainFrames;
  int32_t filePosition;
  int32_t feedThreshold;
  int32_t flags;
  SceUID eventFlag;
  uint8_t loopSet;
  uint8_t streaming;
};

struct vlibWaveSlot {
  uint8_t busy;
  char fileName[32];
  uint8_t* data;
  int32_t dataSize;
  uint8_t ownsData;
  int32_t volume;
};

struct PlayerSet {
  vlibAt3Stream players[2];
  int32_t current;
  int32_t command;
  int32_t commandPlayer;
  vlibSemaphore* semaphore;
  SceUID commandThread;
  int32_t running;
  int16_t silence[kBlockSamples * 2];
  bool started;
};
PlayerSet gAt3;
vlibWaveSlot gWaves[kWaveChannels];

// The wave library's volume for a level of 0..127 (0x8000 plays at unity).
int waveLevel(int volume) { return std::clamp(volume, 0, 127) * 0x8000 / 127; }

// A buffer lent by the caller is only forgotten, not deleted. Clearing both the pointer and the
// flag makes a second call do nothing.
void freeOwned(uint8_t*& data, uint8_t& owns) {
  if (owns) delete[] data;
  data = nullptr;
  owns = 0;
}

// Copes with a half-started player, since startPlayer calls it after a failed load or a refused
// decoder.
void closePlayer(vlibAt3Stream& p) {
  freeOwned(p.data, p.ownsData);
  if (p.file != nullptr) {
    p.file->close();
    delete p.file;
  }
  if (p.atracId >= 0) sceAtracReleaseAtracID(p.atracId);
  if (p.eventFlag > 0) sceKernelDeleteEventFlag(p.eventFlag);
  std::memset(&p, 0, sizeof p);
  p.atracId = -1;
}

// The command is stored before the signal, because the command thread reads both fields as soon as
// it wakes.
void postCommand(int command, int player) {
  gAt3.command = command;
  gAt3.commandPlayer = player;
  if (gAt3.semaphore != nullptr) gAt3.semaphore->Signal();
}

// Outputs the pending samples of the buffer when a block's worth has gathered; false when a fade
// has run out.
bool outputPending(vlibAt3Stream& p, int fill, int& sent, int& lastLevel) {
  // Output lengths go in steps of 64 samples: with 2100 pending, 2048 go out and 52 stay for a
  // later call.
  const int pending = (fill - sent) & ~63;
  if (pending < kBlockSamples) return true;
  sceWaveAudioSetSample(p.channel, pending);
  // Volume 127 gives 32768 and volume 64 gives 16513. The fade is subtracted from that, so a
  // quieter piece falls silent before fadeTotal reaches its limit.
  const int level = std::max(p.volume * 32768 / 127 - p.fadeTotal, 0);
  sceWaveAudioWriteBlocking(p.channel, level, level, p.pcm + sent * 2);
  lastLevel = level;
  sent += pending;
  if (p.fadeRate > 0) {
    // The step grows with the samples sent, so 2048 at rate 760 add 1520 and the fade's length
    // does not depend on the block length.
    p.fadeTotal += (p.fadeRate * pending + 512) >> 10;
    if (p.fadeTotal > 32767) return false;
  }
  return true;
}

// Runs until the decoder reports the end, a fade has run out, fadeRate goes negative or decoding
// fails. The samples from sent up to fill are decoded but not yet output.
void decodeLoop(vlibAt3Stream& p) {
  sceWaveAudioSetSample(p.channel, kBlockSamples);
  int lastLevel = 32768;
  int fill = 0;
  int sent = 0;
  bool error = false;
  for (;;) {
    vlibStackCheckQuick();
    if (p.fadeRate < 0) break;
    int samples = 0;
    int end = 0;
    const int result = sceAtracDecodeData(p.atracId, p.pcm + fill * 2, &samples, &end, &p.remainFrames);
    // An empty buffer only means that the file thread is behind, so it leads to the wait below
    // instead of ending the piece.
    if (result < 0 && result != kBufferEmpty) {
      int internal = 0;
      sceAtracGetInternalErrorInfo(p.atracId, &internal);
      error = true;
      break;
    }
    if (samples <= 0) {
      // The sleep lets the file thread run, since this thread's priority of 18 goes before its
      // 109.
      sceKernelDelayThread(1000);
    } else {
      fill += samples;
      if (!outputPending(p, fill, sent, lastLevel)) break;
      if (fill >= kPcmMoveAt) {
        std::memmove(p.pcm, p.pcm + sent * 2, size_t(fill - sent) * 4);
        fill -= sent;
        sent = 0;
      }
    }
    if (end) break;
  }
  // Either mark makes feedPass return false, so the file thread ends and raises the flag that
  // mainThreadEntry waits for.
  p.flags |= kDecodeEnded;
  p.fadeRate = -1;
  if (!error) {
    if (lastLevel > 0 && fill > sent) {
      // outputPending may have left a longer block length set, and silence holds only
      // kBlockSamples.
      sceWaveAudioSetSample(p.channel, kBlockSamples);
      sceWaveAudioWriteBlocking(p.channel, 0, 0, gAt3.silence);
    }
    while (sceWaveChannelIsPlaying(p.channel)) sceKernelDelayThread(4000);
  }
  sceKernelSetEventFlag(p.eventFlag, kMainDone);
}

int mainThreadEntry(SceSize, void* argp) {
  auto& p = **static_cast<vlibAt3Stream**>(argp);
  ++gAt3.running;
  decodeLoop(p);
  // The file thread may still be reading into the ring, and closePlayer frees the file, the buffer
  // and the event flag it uses.
  if (p.streaming) sceKernelWaitEventFlag(p.eventFlag, kFileDone, sce::kEventWaitOr, nullptr, nullptr);
  closePlayer(p);
  p.busy = 0;
  --gAt3.running;
  return sceKernelExitDeleteThread(0);
}

// One pass of the file thread; false once decoding has ended.
bool feedPass(vlibAt3Stream& p) {
  if ((p.flags & kDecodeEnded) || p.fadeRate < 0) return false;
  // remainFrames starts at 0 and feedThreshold is at least 1, so the first pass feeds at once. The
  // values -1 and -2 are no frame counts, and no data is added while they last.
  if (p.remainFrames > p.feedThreshold || p.remainFrames == -1 || p.remainFrames == -2) {
    sceKernelDelayThread(1000);
    return true;
  }
  uint8_t* write = nullptr;
  int writable = 0;
  int position = 0;
  sceAtracGetStreamDataInfo(p.atracId, &write, &writable, &position);
  writable = std::min(writable, kRingBytes);
  // No seek is needed while the decoder asks for the bytes that follow the last read; a jump back
  // for a loop asks for an earlier offset.
  if (position != p.filePosition) {
    p.file->seek(position, 0);
    p.filePosition = position;
  }
  const int got = writable > 0 ? p.file->read(write, writable) : 0;
  if (got <= 0) {
    // Nothing to write, or a read error that the next pass tries again: let the other threads run.
    sceKernelDelayThread(1000);
    return true;
  }
  sceAtracAddStreamData(p.atracId, got);
  p.filePosition += got;
  return true;
}

int fileThreadEntry(SceSize, void* argp) {
  auto& p = **static_cast<vlibAt3Stream**>(argp);
  while (feedPass(p)) vlibStackCheckQuick();
  sceKernelSetEventFlag(p.eventFlag, kFileDone);
  return sceKernelExitDeleteThread(0);
}

void startThread(SceUID& id, const char* name, SceKernelThreadEntry entry, int priority, int stack, vlibAt3Stream& p) {
  id = sceKernelCreateThread(name, entry, priority, stack, 0, nullptr);
  // The kernel copies the argument block to the new thread's stack, so the address of this local
  // may be passed. The entry functions therefore receive a pointer to a pointer.
  vlibAt3Stream* argument = &p;
  if (id >= 0) sceKernelStartThread(id, sizeof argument, &argument);
}

// Reads the file into owned memory: the whole file, or the start of it into the stream ring.
bool loadFile(vlibAt3Stream& p) {
  // On failure the file and the buffer stay in p, and startPlayer releases them through
  // closePlayer.
  p.file = new (std::nothrow) vx::io::File();
  if (p.file == nullptr) return false;
  if (!p.file->open(p.fileName, 0)) return false;
  const int size = p.streaming ? kRingBytes : p.file->size;
  p.data = new (std::nothrow) uint8_t[size > 0 ? size : 1];
  if (p.data == nullptr) return false;
  p.ownsData = 1;
  p.dataSize = size;
  // A stream loads at most 16384 bytes here, so a 40000-byte file leaves filePosition at 16384 and
  // feedPass reads on from there.
  const int first = p.streaming ? std::min(p.file->size, kFirstRead) : p.file->size;
  const int got = p.file->read(p.data, first);
  p.filePosition = got > 0 ? got : 0;
  return got == first;
}

// Runs on the command thread, so the caller of a play function does not wait for the file to load.
void startPlayer(vlibAt3Stream& p) {
  p.busy = 1;
  if (p.fileName[0] != 0) {
    if (!loadFile(p)) {
      closePlayer(p);
      p.busy = 0;
      return;
    }
  } else {
    p.streaming = 0;
    p.ownsData = 0;
    p.filePosition = p.dataSize;
  }
  p.atracId = p.streaming ? sceAtracSetHalfwayBufferAndGetID(p.data, SceSize(p.filePosition), kRingBytes)
                          : sceAtracSetDataAndGetID(p.data, SceSize(p.dataSize));
  if (p.atracId < 0 || sceAtracGetSoundSample(p.atracId, &p.endSample, &p.loopStart, &p.loopEnd) < 0) {
    closePlayer(p);
    p.busy = 0;
    return;
  }
  if (p.loopCount != 0) p.loopSet = sceAtracSetLoopNum(p.atracId, p.loopCount) >= 0;
  int remain = 0;
  sceAtracGetRemainFrame(p.atracId, &remain);
  // With 40 frames loaded, feeding resumes at 20 or fewer. The minimum of 1 covers a remain of 0
  // or below.
  p.feedThreshold = std::max(remain / 2, 1);
  if (p.streaming) startThread(p.fileThread, "Atrac3 file", fileThreadEntry, 109, 0x8000, p);
  // The main thread is started last, because it may finish and wipe p at once; nothing may touch p
  // after this line.
  startThread(p.mainThread, "Atrac3 main", mainThreadEntry, 18, 0x3000, p);
}

int commandThreadEntry(SceSize, void* argp) {
  auto* set = *static_cast<PlayerSet**>(argp);
  for (;;) {
    vlibStackCheckQuick();
    vlibSemaphore* semaphore = set->semaphore;
    if (semaphore == nullptr || !semaphore->Wait()) break;
    // Taking the command also clears it, so vlibAt3StreamGetState stops reporting a pending start.
    // A fade needs no work here, as decodeLoop reads fadeRate itself.
    const int command = std::exchange(set->command, 0);
    if (command == kCommandStart) startPlayer(set->players[set->commandPlayer]);
  }
  set->commandThread = 0;
  return sceKernelExitDeleteThread(0);
}

int firstIdle() {
  for (int i = 0; i < 2; ++i) {
    if (!gAt3.players[i].busy) return i;
  }
  return -1;
}

// Prefers the player that is not current, so the current piece can fade out under the new one.
// Blocks the caller while both are busy. The player comes back wiped, and vlibAt3StreamMemory
// relies on the empty fileName this leaves.
int choosePlayer() {
  vlibAt3Start();
  const int other = 1 - gAt3.current;
  int chosen = gAt3.players[other].busy ? firstIdle() : other;
  if (chosen < 0) {
    const bool plain = std::any_of(std::begin(gAt3.players), std::end(gAt3.players), [](const vlibAt3Stream& p) {
      return p.busy && !p.loopSet && p.fadeRate == 0;
    });
    // When a busy player neither loops nor fades, the older piece is cut off at once; otherwise
    // the wait below lasts until a player finishes by itself.
    if (plain) gAt3.players[other].fadeRate = -1;
    while ((chosen = firstIdle()) < 0) sceKernelDelayThread(100);
  }
  for (vlibAt3Stream& p : gAt3.players) {
    if (p.busy && p.fadeRate == 0) p.fadeRate = kCrossFadeRate;
  }
  vlibAt3Stream& p = gAt3.players[chosen];
  std::memset(&p, 0, sizeof p);
  gAt3.current = chosen;
  p.index = p.channel = chosen;
  p.atracId = -1;
  p.eventFlag = sceKernelCreateEventFlag("AT3", sce::kEventFlagAttrWaitMultiple, 0, nullptr);
  return chosen;
}

bool validChannel(int channel) { return channel >= 0 && channel < kWaveChannels; }

// The first pass reclaims waves that have ended, the second reserves the lowest free slot. A
// reservation whose play then fails is reclaimed by the next call, since nothing plays on it.
int chooseChannel() {
  for (int c = 0; c < kWaveChannels; ++c) {
    if (gWaves[c].busy && !sceWaveChannelIsPlaying(c)) {
      sceWaveChannelStop(c);
      freeOwned(gWaves[c].data, gWaves[c].ownsData);
      gWaves[c] = vlibWaveSlot{};
    }
  }
  for (int c = 0; c < kWaveChannels; ++c) {
    if (!gWaves[c].busy) {
      gWaves[c] = vlibWaveSlot{};
      gWaves[c].busy = 1;
      return c;
    }
  }
  return -1;
}

}  // namespace

void vlibAt3Start() {
  if (gAt3.started) return;
  sceWaveInit();
  sceWaveStart(17);
  for (vlibAt3Stream& p : gAt3.players) {
    std::memset(&p, 0, sizeof p);
    p.atracId = -1;
  }
  for (vlibWaveSlot& w : gWaves) w = vlibWaveSlot{};
  gAt3.current = gAt3.command = gAt3.commandPlayer = gAt3.running = 0;
  std::memset(gAt3.silence, 0, sizeof gAt3.silence);
  gAt3.semaphore = new (std::nothrow) vlibSemaphore("Atrac3", 0, 2);
  // The semaphore is created before the thread, because the thread exits at once on a null one.
  gAt3.commandThread = sceKernelCreateThread("Atrac3", commandThreadEntry, 109, 0x6000, 0, nullptr);
  PlayerSet* argument = &gAt3;
  if (gAt3.commandThread >= 0) sceKernelStartThread(gAt3.commandThread, sizeof argument, &argument);
  gAt3.started = true;
}

void vlibAt3Shutdown() {
  if (!gAt3.started) return;
  // Deleting the semaphore ends the command thread's wait and with it the thread.
  vlibSemaphore* semaphore = std::exchange(gAt3.semaphore, nullptr);
  delete semaphore;
  sceWaveStop();
  sceWaveExit();
  gAt3.started = false;
}

void vlibAt3SetDir(const char* path) { vlibSetCurrentDir(path, 1); }

void vlibAt3StreamFile(const char* name, int volume, int loopCount, uint8_t streaming) {
  const int chosen = choosePlayer();
  vlibAt3Stream& p = gAt3.players[chosen];
  p.loopCount = loopCount;
  p.streaming = streaming;
  vlibResolvePath(name, p.fileName, sizeof p.fileName, 1);
  p.volume = volume;
  postCommand(kCommandStart, chosen);
}

// The data is not copied, so it must stay valid until the piece has ended. ownsData stays 0 from
// choosePlayer's wipe, so closePlayer does not delete it. Empty input returns before choosePlayer
// and leaves the current piece unfaded.
void vlibAt3StreamMemory(const void* data, int size, int volume, int loopCount) {
  if (data == nullptr || size == 0) return;
  const int chosen = choosePlayer();
  vlibAt3Stream& p = gAt3.players[chosen];
  p.loopCount = loopCount;
  p.streaming = 0;
  p.data = static_cast<uint8_t*>(const_cast<void*>(data));
  p.dataSize = size;
  p.volume = volume;
  postCommand(kCommandStart, chosen);
}

void vlibAt3StreamSetVolume(int volume) { gAt3.players[gAt3.current].volume = volume; }

// Returns 0 when idle, 2 from the posted start until the decoder is open, and 1 after that.
int vlibAt3StreamGetState() {
  const vlibAt3Stream& p = gAt3.players[gAt3.current];
  if (gAt3.command == kCommandStart && gAt3.commandPlayer == gAt3.current) return 2;
  if (!p.busy) return 0;
  return p.atracId >= 0 ? 1 : 2;
}

void vlibAt3StreamFadeOut(int frames) {
  // 60 frames give 760, the cross-fade's rate, and 30 give 1521. Zero or less stops the piece at
  // the next decode pass.
  gAt3.players[gAt3.current].fadeRate = frames > 0 ? 45652 / frames : -1;
  postCommand(kCommandFade, gAt3.current);
}

int vlibWavePlayFile(int channel, const char* name, int volume, uint8_t loop) {
  vlibAt3Start();
  if (channel < 0) channel = chooseChannel();
  if (!validChannel(channel)) return -1;
  auto* file = new (std::nothrow) vx::io::File();
  if (file == nullptr || !file->open(name, 0)) {
    delete file;
    return -1;
  }
  // The channel is stopped only once the new file is open, so a missing file leaves the wave on a
  // given channel playing.
  vlibWaveStop(channel);
  vlibWaveSlot& w = gWaves[channel];
  w = vlibWaveSlot{};
  vlibResolvePath(name, w.fileName, sizeof w.fileName, 1);
  w.data = new (std::nothrow) uint8_t[file->size > 0 ? file->size : 1];
  // busy stays 0 until vlibWavePlayMemory sets it; that function stops a busy slot first, which
  // would free this buffer before it played.
  w.ownsData = 1;
  w.dataSize = w.data != nullptr && file->read(w.data, file->size) == file->size ? file->size : 0;
  file->close();
  delete file;
  if (w.dataSize == 0) {
    // An empty or unreadable file plays nothing.
    freeOwned(w.data, w.ownsData);
    return -1;
  }
  return vlibWavePlayMemory(channel, w.data, w.dataSize, volume, loop);
}

int vlibWavePlayMemory(int channel, const void* data, int size, int volume, uint8_t loop) {
  if (data == nullptr || size == 0) return -1;
  vlibAt3Start();
  if (channel < 0) channel = chooseChannel();
  if (!validChannel(channel)) return -1;
  vlibWaveSlot& w = gWaves[channel];
  if (w.busy) vlibWaveStop(channel);
  w.busy = 1;
  w.volume = volume;
  sceWaveChannelSetData(channel, data, size, loop ? 1 : 0);
  sceWaveChannelPlay(channel, waveLevel(volume), waveLevel(volume));
  return channel;
}

void vlibWaveSetVolume(int channel, int volume) {
  if (!validChannel(channel)) return;
  gWaves[channel].volume = volume;
  if (gWaves[channel].busy) sceWaveAudioSetVolume(channel, waveLevel(volume), waveLevel(volume));
}

// Answers 3 for a channel past the last one, and 0 for a negative or idle one.
int vlibWaveIsPlaying(int channel) {
  if (channel > 7) return 3;
  if (channel < 0 || !gWaves[channel].busy) return 0;
  return sceWaveChannelIsPlaying(channel) ? 1 : 0;
}

void vlibWaveStop(int channel) {
  if (!validChannel(channel) || !gWaves[channel].busy) return;
  // The channel is stopped before its buffer is freed, since it may still be playing from it.
  sceWaveChannelStop(channel);
  freeOwned(gWaves[channel].data, gWaves[channel].ownsData);
  gWaves[channel] = vlibWaveSlot{};
}

// These channels include 0 and 1, on which the two stream players output. The volumes stored in
// the slots stay as they are.
void vlibWaveSilenceAll() {
  for (int c = 0; c < 3; ++c) sceWaveAudioSetVolume(c, 0, 0);
}

void vlibWaveStopAll() {
  for (int c = 0; c < kWaveChannels; ++c) vlibWaveStop(c);
}
