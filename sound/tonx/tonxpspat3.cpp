// ATRAC3 decoder slots of the back end: one decode thread per slot fills a ring of decoded
// stereo samples; the PCM output thread resamples, scales and mixes every playing slot.
#include <algorithm>
#include <cstring>
#include <utility>

#include "sound/tonx/tonxbmg.h"
#include "sound/tonx/tonxplatform.h"
#include "sound/tonx/tonxpsp.h"
#include "sound/tonx/tonxsnd.h"
#include "sound/tonx/tonxsys.h"

namespace {

constexpr const char* kUnit = "tonxpsp";
constexpr int kInputSize = 8192;
constexpr int kRingSize = 16384;
constexpr int kMaxFrameSamples = 2048;
constexpr int kMaxMixFrames = 1024;
constexpr int kCodecPlus = 0x1000;
constexpr int kCodecAtrac3 = 0x1001;
// The value lies outside the ids takeCodec accepts (0 to 254), so releaseCodec can tell from it
// that there is nothing to give back.
constexpr uint8_t kNoDecoder = 255;
constexpr uint32_t kWait10ms = 10000;

// State of one stream, shared by its decode thread, the mixing thread and the callers of the
// tonxPspAt3 functions. A slot is taken from the moment playing is set until its own thread has
// closed everything and cleared the flag again.
struct At3Slot {
  bool threadCreated;
  int index;
  int owner;
  bool running;
  int thread;
  // Gate of the decode thread: count 0 keeps it asleep, count 1 lets it run pass after pass.
  int reqSema;
  // Guards changes to fill, which the decode thread raises and the mixer lowers.
  int bufSema;
  const uint8_t* data;
  char path[256];
  uint32_t offset;
  uint32_t size;
  int fd;
  int fileSize;
  int codec;
  int rate;
  uint8_t decoder;
  int channels;
  int source;  // 0 memory, 1 file
  bool playing;
  bool stopRequested;
  bool paused;
  // Set when the stream has ended or failed. The slot stays taken and its remaining samples still
  // play, until a stop is requested.
  bool halted;
  bool firstDecoded;
  // A negative value leaves the decoder's loop setting alone, 0 is handed on as -1, and a positive
  // value is handed on as it is.
  int loops;
  bool readPending;
  int left;
  int right;
  uint8_t* input;
  int inputSize;
  int bufferId;
  int writePos;
  int readPos;
  // Bytes of ring in use, 16384 or 8192 depending on the codec; positions wrap here, not at the
  // end of the array.
  int ringSize;
  // Decoded bytes not yet mixed, four per stereo frame.
  int fill;
  int pendingRead;
  // Input frames per output frame with 12 fraction bits: 4096 is normal speed, 8192 is twice as
  // fast.
  int step;
  // Fraction of an input frame, 0 to 4095, carried from one mixed block to the next so that
  // resampling goes on without a jump.
  int phase;
  int64_t played;
  alignas(64) uint8_t ring[kRingSize];
  alignas(64) uint8_t ownInput[kInputSize];
};

struct Slots {
  At3Slot* slots;
  int count;
  int slotSema;
  // Decoder ids in use per codec, index 0 for kCodecPlus and 1 for the other; slotSema guards
  // both.
  int codecsHeld[2];
  int priority;
  int stackSize;
  tonxPcmTap tap;
  // Scratch of the PCM thread, prepared here so that mixing allocates nothing.
  int16_t gathered[2 * (4 * kMaxMixFrames + 8)];
  int16_t resampled[2 * kMaxMixFrames];
};
Slots at3;

tonxPlatform* host() { return tonxGetPlatform(); }

At3Slot* findPlaying(int slot, const char* operation) {
  if (slot >= 0 && slot < at3.count && at3.slots[slot].playing && !at3.slots[slot].stopRequested) return &at3.slots[slot];
  TONX_ERROR(kUnit, "AT3 : '%s' unknown ID (%d)\n", operation, slot);
  return nullptr;
}

int& codecsHeld(int codec) { return at3.codecsHeld[codec == kCodecPlus ? 0 : 1]; }

// Tries to get a decoder id while fewer than two of this codec are held. The test and the count
// change under one lock, so two slots cannot both take the last place. On false nothing has
// changed, and tonxPspAt3ThreadPass tries again on a later pass.
bool takeCodec(At3Slot& s) {
  bool taken = false;
  host()->WaitSema(at3.slotSema);
  if (codecsHeld(s.codec) < 2) {
    const int id = host()->AtracGetAtracId(s.codec);
    if (id >= 0 && id < kNoDecoder) {
      s.decoder = static_cast<uint8_t>(id);
      ++codecsHeld(s.codec);
      taken = true;
    }
  }
  host()->SignalSema(at3.slotSema);
  return taken;
}

// May be called twice, since the second call finds kNoDecoder. The count goes down only after the
// id has been released and a pause has passed, so another slot does not try for the place too
// early.
void releaseCodec(At3Slot& s) {
  if (s.decoder == kNoDecoder) return;
  host()->AtracReleaseAtracId(s.decoder);
  s.decoder = kNoDecoder;
  host()->DelayThread(kWait10ms);
  host()->WaitSema(at3.slotSema);
  --codecsHeld(s.codec);
  host()->SignalSema(at3.slotSema);
}

// Gives back everything the slot holds: file requests, the file, the decoder, the buffer.
void closeAll(At3Slot& s) {
  // Cancelling comes first because it also waits for a running read to finish. Freeing the buffer
  // before that would let the file thread write into memory the slot no longer owns.
  tonxPspFreqCancel(s.index);
  if (s.fd >= 0) tonxPspFreqRequestClose(s.index, s.path, s.fd);
  s.fd = -1;
  s.readPending = false;
  releaseCodec(s);
  if (s.bufferId >= 0) tonxBmgFree(s.bufferId);
  s.bufferId = -1;
}

void halt(At3Slot& s) {
  s.halted = true;
  host()->DelayThread(kWait10ms);
}

// Turns a negative platform result into a halted slot and tells the caller to give up; zero and
// positive results pass.
bool decoderFailed(At3Slot& s, int result, const char* format) {
  if (result >= 0) return false;
  if (tonxSysGetLogFlags() & TONX_LOG_ERROR) tonxSysLog("***", kUnit, __LINE__, format, static_cast<unsigned>(result));
  halt(s);
  return true;
}

// Opens the source and hands the first data to the decoder.
void loadFirst(At3Slot& s) {
  // The first piece is the smaller of the stream and the input buffer: a stream of 5000 bytes is
  // loaded whole into 8192, a longer one is continued by refill.
  const int bytes = static_cast<int>(std::min<uint32_t>(s.size, static_cast<uint32_t>(s.inputSize)));
  if (s.source == 0) {
    std::memcpy(s.input, s.data, static_cast<size_t>(bytes));
  } else {
    // The file thread stores the handle straight into the slot, so s.fd must not be read before
    // the wait on the next line has returned.
    tonxPspFreqRequestOpen(s.index, s.path, &s.fd, &s.fileSize);
    tonxPspFreqIsPending(s.index, 1);
    if (s.fd < 0) {
      s.fd = -1;
      halt(s);
      return;
    }
    tonxPspFreqRequestRead(s.index, s.path, s.fd, s.offset, s.input, bytes);
    tonxPspFreqIsPending(s.index, 1);
  }
  if (decoderFailed(s, host()->AtracSetData(s.decoder, s.input, static_cast<uint32_t>(bytes)), "AT3 : SetData (%X)\n")) return;
  if (s.loops >= 0) {
    const int loops = s.loops == 0 ? -1 : s.loops;
    decoderFailed(s, host()->AtracSetLoopNum(s.decoder, loops), "AT3 : SetLoopNum (%d)\n");
  }
}

// Copies in up to two pieces around the end of the ring. With ringSize 16384, writePos 16000 and n
// 8192 it writes 384 bytes at the end and 7808 at the start, leaving writePos at 7808. The caller
// must have checked that n bytes are free.
void writeRing(At3Slot& s, const uint8_t* bytes, int n) {
  for (int done = 0; done < n;) {
    const int piece = std::min(n - done, s.ringSize - s.writePos);
    std::memcpy(s.ring + s.writePos, bytes + done, static_cast<size_t>(piece));
    s.writePos = (s.writePos + piece) % s.ringSize;
    done += piece;
  }
  // The fill level rises only after the samples are in place, so the mixer never reads bytes still
  // being copied. The lock keeps this update from losing one the mixer makes at the same time.
  host()->WaitSema(s.bufSema);
  s.fill = s.fill + n;
  host()->SignalSema(s.bufSema);
}

// Decodes one frame when the ring has room for it; false when the slot halted.
bool decodeStep(At3Slot& s) {
  int next = 0;
  if (decoderFailed(s, host()->AtracGetNextSample(s.decoder, &next), "AT3 : GetNextSample (%X)\n")) return false;
  // Before the first frame has been decoded the remain count is not asked for; 1 stands in so that
  // the test below lets decoding begin.
  int remain = 1;
  if (s.firstDecoded) host()->AtracGetRemainFrame(s.decoder, &remain);
  // A larger frame would overrun the local buffer, so it is treated like a decoder error and halts
  // the slot.
  if (next > kMaxFrameSamples) return !decoderFailed(s, -1, "AT3 : GetNextSample (%X)\n");
  // No room or no input is not an error: the result stays true so that refill still runs. A frame
  // of 2048 samples needs 8192 free bytes.
  if (next <= 0 || s.ringSize - s.fill < next * 4 || remain == 0) return true;
  alignas(64) int16_t frame[2 * kMaxFrameSamples];
  int samples = 0;
  int end = 0;
  int left = 0;
  if (decoderFailed(s, host()->AtracDecodeData(s.decoder, frame, &samples, &end, &left), "AT3 : DecodeData (%X)\n")) {
    return false;
  }
  writeRing(s, reinterpret_cast<const uint8_t*>(frame), next * 4);
  s.firstDecoded = true;
  // The last frame is already in the ring, which belongs to the slot and outlives closeAll, so it
  // still gets played. Returning false keeps refill away from the decoder that was just released.
  if (end) {
    closeAll(s);
    halt(s);
    return false;
  }
  return true;
}

// Hands the decoder the next part of the stream, from memory at once or through a file read.
void refill(At3Slot& s) {
  if (s.source == 1 && s.readPending) {
    while (tonxPspFreqIsPending(s.index, 0)) host()->DelayThread(kWait10ms);
    s.readPending = false;
    // The decoder must hear of the bytes that arrived before it is asked for the next place to
    // write.
    if (decoderFailed(s, host()->AtracAddStreamData(s.decoder, s.pendingRead), "AT3 : AddStreamData (%X)\n")) return;
  }
  uint8_t* write = nullptr;
  int writable = 0;
  int offset = 0;
  if (decoderFailed(s, host()->AtracGetStreamDataInfo(s.decoder, &write, &writable, &offset),
                    "AT3 : GetStreamDataInfo (%X)\n")) {
    return;
  }
  // The input buffer is full. The pause here also keeps the thread from spinning while the ring
  // has no room for another frame.
  if (writable < 1) {
    host()->DelayThread(kWait10ms);
    return;
  }
  if (s.source == 0) {
    // The decoder asks by offset; never read past the stream the resource holds.
    const int64_t bytes = std::min<int64_t>(writable, int64_t{s.size} - std::max(offset, 0));
    // With size 12000, offset 10000 and 4096 writable bytes, 2000 are copied. At or past the end
    // nothing is copied and the decoder is told 0 bytes.
    if (bytes > 0 && offset >= 0) std::memcpy(write, s.data + offset, static_cast<size_t>(bytes));
    decoderFailed(s, host()->AtracAddStreamData(s.decoder, static_cast<int>(std::max<int64_t>(bytes, 0))),
                  "AT3 : AddStreamData (%X)\n");
  } else {
    // The decoder counts from the start of the stream, while s.offset is where the stream begins
    // within the file, so both are added.
    tonxPspFreqRequestRead(s.index, s.path, s.fd, int64_t{s.offset} + offset, write, writable);
    s.pendingRead = writable;
    s.readPending = true;
  }
}

int at3Thread(void* argument) {
  At3Slot& s = *static_cast<At3Slot*>(argument);
  while (s.running) {
    // Taking and returning the count leaves the gate open for the next round, so one signal from
    // launch keeps the thread working until the pass that handles a stop takes the count for good.
    host()->WaitSema(s.reqSema);
    host()->SignalSema(s.reqSema);
    // tonxPspAt3Term opens the gate only to wake the thread; without this second test one more
    // pass would run during shutdown.
    if (!s.running) break;
    tonxPspAt3ThreadPass(s.index);
  }
  tonxSysPrint("ATRAC3 free stack (%d/%d)\n", host()->GetThreadFreeStack(s.thread), at3.stackSize);
  return 0;
}

// On failure the slot is left half built, and tonxPspAt3Init calls tonxPspAt3Term, which looks at
// each handle to see what must be undone.
bool createSlot(At3Slot& s, int index) {
  s.index = index;
  s.running = true;
  // The fields get their "nothing held" values before anything can fail, because zero would look
  // like a real file, decoder or buffer.
  s.fd = -1;
  s.decoder = kNoDecoder;
  s.bufferId = -1;
  s.reqSema = host()->CreateSema("tonx-psp-at3-reqsema", 0, 1);
  if (s.reqSema < 0) {
    TONX_ERROR(kUnit, "failed to create AT3 req-sema\n");
    return false;
  }
  s.bufSema = host()->CreateSema("tonx-psp-at3-bufsema", 1, 1);
  if (s.bufSema < 0) {
    TONX_ERROR(kUnit, "failed to create AT3 buf-sema\n");
    return false;
  }
  s.thread = host()->CreateThread("tonx-psp-at3-th", at3Thread, at3.priority, at3.stackSize);
  if (s.thread < 0) {
    TONX_ERROR(kUnit, "failed to create AT3 thread\n");
    return false;
  }
  s.threadCreated = true;
  if (host()->StartThread(s.thread, &s) < 0) {
    TONX_ERROR(kUnit, "failed to start AT3 thread\n");
    return false;
  }
  return true;
}

// Picks the codec from the bit rate, then resets the first slot not playing and returns its index.
// The slot still counts as free until launch, so the caller must fill in the source and launch it
// before the next start.
int start(int owner, int rate, int channels, int loops) {
  int codec = 0;
  int ringSize = 0;
  switch (rate) {
    case 32: case 48: case 64: case 96: case 128: case 192: case 256:
      codec = kCodecPlus;
      ringSize = 16384;
      break;
    case 66: case 105: case 132:
      codec = kCodecAtrac3;
      ringSize = 8192;
      break;
    default:
      TONX_ERROR(kUnit, "unsupported AT3 rate (%d)\n", rate);
      return -1;
  }
  for (int i = 0; i < at3.count; ++i) {
    At3Slot& s = at3.slots[i];
    if (s.playing) continue;
    s.owner = owner;
    s.codec = codec;
    s.rate = rate;
    s.channels = channels;
    s.ringSize = ringSize;
    s.loops = loops;
    s.left = s.right = 4096;
    s.step = 4096;
    s.phase = 0;
    s.writePos = s.readPos = s.fill = 0;
    s.played = 0;
    s.decoder = kNoDecoder;
    s.fd = -1;
    s.stopRequested = s.paused = s.halted = s.firstDecoded = s.readPending = false;
    s.pendingRead = 0;
    s.input = reinterpret_cast<uint8_t*>(s.ownInput);
    s.inputSize = kInputSize;
    s.bufferId = -1;
    return i;
  }
  TONX_ERROR(kUnit, "empty psp-at3 slot\n");
  return -1;
}

void launch(At3Slot& s) {
  s.playing = true;
  host()->SignalSema(s.reqSema);
}

int16_t saturate(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Bytes readable in one piece at offset k from the read position.
int contiguous(const At3Slot& s, int k) { return std::min(s.ringSize - (s.readPos + k) % s.ringSize, s.fill - k); }

// The input frames of one block: in place when they lie in one piece, else gathered.
const int16_t* inputFrames(At3Slot& s, int needed, int available) {
  if (contiguous(s, 0) >= needed * 4) return reinterpret_cast<const int16_t*>(s.ring + s.readPos);
  const int bytes = std::min(needed * 4, available);
  auto* out = reinterpret_cast<uint8_t*>(at3.gathered);
  for (int done = 0; done < bytes;) {
    const int piece = std::min(bytes - done, s.ringSize - (s.readPos + done) % s.ringSize);
    std::memcpy(out + done, s.ring + (s.readPos + done) % s.ringSize, static_cast<size_t>(piece));
    done += piece;
  }
  std::memset(out + bytes, 0, static_cast<size_t>(needed * 4 - bytes));
  return at3.gathered;
}

}  // namespace

int tonxPspAt3Init(int count, int priority, int stackSize) {
  at3 = Slots{};
  at3.priority = priority;
  at3.stackSize = stackSize;
  at3.slotSema = -1;
  // The extra byte keeps the request above zero even when count is 0.
  at3.slots = static_cast<At3Slot*>(tonxSysAlloc(int64_t{count} * int64_t{sizeof(At3Slot)} + 1, true));
  if (at3.slots == nullptr) return 0;
  at3.count = count;
  at3.slotSema = host()->CreateSema("tonx-psp-at3-slotsema", 1, 1);
  if (at3.slotSema < 0) {
    TONX_ERROR(kUnit, "failed to create AT3 slot-sema\n");
    tonxPspAt3Term();
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    if (!createSlot(at3.slots[i], i)) {
      tonxPspAt3Term();
      return 0;
    }
  }
  return 1;
}

// Ends the threads before touching what they use. The file request thread must still be running,
// because cancelling and closing wait for it, and slotSema goes last since releaseCodec needs it.
void tonxPspAt3Term() {
  for (int i = 0; i < at3.count; ++i) {
    At3Slot& s = at3.slots[i];
    if (s.threadCreated) {
      s.running = false;
      host()->SignalSema(s.reqSema);
      host()->WaitThreadEnd(s.thread);
      host()->DeleteThread(s.thread);
    }
    if (s.reqSema > 0 || s.bufSema > 0) {
      releaseCodec(s);
      tonxPspFreqCancel(s.index);
      if (s.fd >= 0) tonxPspFreqRequestClose(s.index, s.path, s.fd);
    }
    if (s.reqSema > 0) host()->DeleteSema(s.reqSema);
    if (s.bufSema > 0) host()->DeleteSema(s.bufSema);
  }
  tonxSysFree(at3.slots);
  if (at3.slotSema >= 0) host()->DeleteSema(at3.slotSema);
  at3 = Slots{};
}

bool tonxPspAt3IsBusy(int slot) { return slot >= 0 && slot < at3.count && at3.slots[slot].playing; }

// Only waits and stops nothing. A halted slot still counts as playing, so call tonxPspAt3StopAll
// first or this may not return.
void tonxPspWaitAt3Idle() {
  for (;;) {
    bool busy = false;
    for (int i = 0; i < at3.count; ++i) busy = busy || at3.slots[i].playing;
    if (!busy) return;
    host()->DelayThread(kWait10ms);
  }
}

// The data is not copied; it must stay in place until tonxPspAt3IsBusy reports the slot free.
int tonxPspAt3StartMemory(int owner, int rate, int channels, const void* data, uint32_t size, int loops) {
  const int i = start(owner, rate, channels, loops);
  if (i < 0) return -1;
  At3Slot& s = at3.slots[i];
  s.source = 0;
  s.data = static_cast<const uint8_t*>(data);
  s.offset = 0;
  s.size = size;
  launch(s);
  return i;
}

int tonxPspAt3StartFile(int owner, int rate, int channels, const char* path, uint32_t offset, uint32_t size, int loops,
                        int bufferId) {
  const int i = start(owner, rate, channels, loops);
  if (i < 0) return -1;
  At3Slot& s = at3.slots[i];
  s.source = 1;
  s.data = nullptr;
  tonxSysStrCopyN(s.path, path, sizeof s.path);
  s.offset = offset;
  s.size = size;
  // Without a lockable buffer the slot keeps the 8192 bytes of its own that start() set. Address
  // and size are read after the alignment call, and closeAll frees the buffer.
  if (bufferId >= 0 && tonxBmgLock(bufferId)) {
    tonxBmgAlignBuf(bufferId, 64, 64);
    s.bufferId = bufferId;
    s.input = tonxBmgGetBuf(bufferId);
    s.inputSize = tonxBmgGetSize(bufferId);
  }
  launch(s);
  return i;
}

// Only leaves a request: the decode thread closes the stream on its next pass, so the slot can
// stay busy for a while after this returns.
void tonxPspAt3Stop(int slot) {
  if (At3Slot* s = findPlaying(slot, "Stop")) s->stopRequested = true;
}

void tonxPspAt3StopAll() {
  for (int i = 0; i < at3.count; ++i) {
    if (at3.slots[i].playing) at3.slots[i].stopRequested = true;
  }
}

void tonxPspAt3SetVolume(int slot, int left, int right) {
  if (At3Slot* s = findPlaying(slot, "SetVolume")) {
    // 4096 is full volume; a negative value turns the signal over.
    s->left = std::clamp(left, -4096, 4096);
    s->right = std::clamp(right, -4096, 4096);
  }
}

void tonxPspAt3SetPitch(int slot, int step) {
  // The upper limit, four times normal speed, is what the size of the gathered buffer relies on.
  if (At3Slot* s = findPlaying(slot, "SetPitch")) s->step = std::clamp(step, 1, 16384);
}

void tonxPspAt3Pause(int slot, int flag) {
  if (At3Slot* s = findPlaying(slot, "Pause")) s->paused = flag != 0;
}

int tonxPspAt3GetStatus(int slot) {
  if (slot < 0 || slot >= at3.count) return 0;
  const At3Slot& s = at3.slots[slot];
  if (!s.playing || s.stopRequested) return 0;
  // Bit 1 means playing, 2 samples waiting, 4 paused, 0x10 halted with the ring played out, and
  // 0x20 at least one frame decoded. A slot being stopped reports 0 although it may still be busy.
  return 1 | (s.fill > 0 ? 2 : 0) | (s.paused ? 4 : 0) | (s.halted && s.fill <= 0 ? 0x10 : 0) | (s.firstDecoded ? 0x20 : 0);
}

int64_t tonxPspAt3GetPlayed(int slot) { return slot >= 0 && slot < at3.count ? at3.slots[slot].played : 0; }

int tonxPspAt3FindByOwner(int owner) {
  for (int i = 0; i < at3.count; ++i) {
    if (at3.slots[i].playing && !at3.slots[i].stopRequested && at3.slots[i].owner == owner) return i;
  }
  return -1;
}

tonxPcmTap tonxPspSetPcmTap(tonxPcmTap tap) { return std::exchange(at3.tap, tap); }

int tonxPspAt3GetThreadIds(int* out) {
  for (int i = 0; out != nullptr && i < at3.count; ++i) out[i] = at3.slots[i].thread;
  return at3.count;
}

void tonxPspAt3SuspendThreads(int flag) {
  for (int i = 0; i < at3.count; ++i) {
    if (flag) {
      host()->SuspendThread(at3.slots[i].thread);
    } else {
      host()->ResumeThread(at3.slots[i].thread);
    }
  }
}

void tonxPspAt3ThreadPass(int slot) {
  At3Slot& s = at3.slots[slot];
  // Tested before halted, because a slot that ended or failed can be freed only through a stop.
  if (s.stopRequested) {
    closeAll(s);
    s.playing = false;
    host()->WaitSema(s.reqSema);
    return;
  }
  if (s.halted) {
    host()->DelayThread(kWait10ms);
    return;
  }
  if (s.decoder == kNoDecoder) {
    if (!takeCodec(s)) {
      host()->DelayThread(kWait10ms);
      return;
    }
    loadFirst(s);
    if (s.halted) return;
  }
  if (decodeStep(s)) refill(s);
}

// Mixes every playing slot into block and returns 1 when none had samples. In that case block was
// not touched, even if fresh is set, so the caller must supply the silence.
int tonxPspAt3Mix(int16_t* block, int frames, int fresh) {
  frames = std::min(frames, kMaxMixFrames);
  bool wrote = false;
  for (int i = 0; i < at3.count; ++i) {
    At3Slot& s = at3.slots[i];
    if (!s.playing || s.paused) continue;
    // Taken once for the whole block. The decode thread may add more meanwhile, which simply waits
    // for the next call.
    const int available = s.fill;
    if (available <= 0) continue;
    const int step = s.step;
    const bool unit = step == 4096 && s.phase == 0;
    // Interpolation reads the frame after the last position too. With step 6144, phase 0 and 256
    // frames the last position is 382.5, so 384 frames are needed. The worst case, step 16384 with
    // 1024 frames and phase 4095, needs 4094 and fits the gathered buffer.
    const int needed = unit ? frames : ((s.phase + (frames - 1) * step + 4095) >> 12) + 1;
    const int16_t* x = inputFrames(s, needed, available);
    int consumed = frames;
    if (!unit) {
      int phase = s.phase;
      for (int f = 0; f < frames; ++f, phase += step) {
        const int k = phase >> 12;
        const int w = phase & 0xfff;
        for (int c = 0; c < 2; ++c) {
          // Blends two neighbouring frames by the fraction: w = 1024 takes three quarters of frame
          // k and one quarter of the next.
          at3.resampled[2 * f + c] = static_cast<int16_t>((x[2 * k + c] * (4096 - w) + x[2 * k + 2 + c] * w) >> 12);
        }
      }
      consumed = phase >> 12;
      s.phase = phase & 0xfff;
      x = at3.resampled;
    }
    // The tap sees the samples after resampling but before the slot's volume.
    if (at3.tap != nullptr && (tonxSndGetState(s.owner) & 1)) at3.tap(s.owner, x, frames);
    const int volume[2] = {s.left, s.right};
    for (int n = 0; n < frames * 2; ++n) {
      const int v = (x[n] * volume[n & 1]) >> 12;
      // The first slot to write overwrites a fresh block; later ones add to it and are clipped to
      // 16 bits.
      block[n] = fresh && !wrote ? static_cast<int16_t>(v) : saturate(block[n] + v);
    }
    wrote = true;
    // Frames padded with silence were never in the ring, so the read position and the played count
    // advance only by what was really there.
    const int used = std::min(available / 4, consumed);
    s.readPos = (s.readPos + used * 4) % s.ringSize;
    s.played = s.played + used;
    host()->WaitSema(s.bufSema);
    s.fill = s.fill - used * 4;
    host()->SignalSema(s.bufSema);
  }
  return wrote ? 0 : 1;
}
