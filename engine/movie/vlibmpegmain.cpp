// The movie player's control operations, its main thread with the set-up and teardown of a
// playback, the decode loop, the packet callback of the platform ring buffer and the pre-roll test.
#include <cstring>

#include "engine/io/vlibpath.h"
#include "engine/movie/vlibmpeg.h"
#include "engine/movie/vlibmpegint.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibsystem.h"
#include "platform/io/io.h"
#include "platform/kernel/display.h"
#include "platform/kernel/log.h"
#include "platform/movie/psmf.h"
#include "platform/system/power.h"

using namespace vlibmpeg;

vlibMpegShared vlibMpegState;
vlibMpegPlayer vlibMpegPlayerBlock;

namespace {

// Lower numbers run first: sound and display preempt the decoder, and the reader gets the
// processor only while the others wait. The decode loop therefore has to wait now and then for
// packets to arrive.
constexpr int kMainPriority = 65, kSoundPriority = 40, kDisplayPriority = 41, kReaderPriority = 109;
constexpr int kPowerTickKind = 6;  // keeps the console from dimming or sleeping
constexpr int kFlushTries = 10;
constexpr SceUInt kFlushSleepUs = 17'000;
constexpr SceUInt kFinishSleepUs = 100;
constexpr int kMaxVolume = 127;

SceUID gMainSema = -1;
vlibMpegShared& M() { return vlibMpegState; }
vlibMpegPlayer& P() { return vlibMpegPlayerBlock; }

// startPending covers the time from vlibMpegStart until the new main thread holds the semaphore;
// running then holds that thread's id until teardown is done.
bool Active() { return M().startPending.load() != 0 || M().running.load() != 0; }
bool EndRequested() { return M().endByte.load() != 0 || M().endWord.load() == kEndRequestWord; }
bool Aborted() { return M().abort.load() != 0 || vlibIsQuit(); }

// The semaphore that serialises main threads; made once (a new kernel run starts without it).
SceUID MainSema() {
  SceKernelSemaInfo info{};
  info.size = sizeof info;
  if (gMainSema < 0 || sceKernelReferSemaStatus(gMainSema, &info) < 0 || std::strcmp(info.name, "vlibMpegMain") != 0)
    gMainSema = sceKernelCreateSema("vlibMpegMain", 0, 1, 1, nullptr);
  return gMainSema;
}

// ---- Packet callback and pre-roll ------------------------------------------------------------------

int RingCallback(void* data, int packets, void* param) {
  // The ring buffer is constructed before the movie is opened, so the parameter is the address of
  // the handle, read afresh on each call.
  const std::int32_t file = *static_cast<const std::int32_t*>(param);
  if (Aborted()) {
    M().readerStatus.store(kEndOfData);
    return 0;
  }
  const std::int32_t bytes = vlibFileRead(file, data, packets * kPacketBytes);
  if (bytes < 0) return -1;
  if (bytes == 0 && vlibFileIsEof(file)) M().readerStatus.store(kEndOfData);
  // Only whole packets are accepted. A read of 5000 bytes leaves 904 over after two packets and
  // fails, and the reader thread turns a negative put into kReadError.
  if (bytes % kPacketBytes != 0) return -1;
  return bytes / kPacketBytes;
}

bool WithSound() { return P().decode.sound != nullptr; }

void SignalStarts() {
  sceKernelSignalSema(P().pictures.start, 1);
  if (WithSound()) sceKernelSignalSema(P().sound.start, 1);
}

// Output starts once all picture slots and sound blocks are full and the packet ring is either
// full or has received the last data. Until then DecodeLoop asks again on every pass, so playback
// begins with full reserves.
bool TryStartOutput() {
  vlibMpegPlayer& p = P();
  if (vlibMpegRingRoom(p.pictures.size, p.pictures.count) > 0) return false;
  if (WithSound() && vlibMpegRingRoom(p.sound.size, p.sound.count) > 0) return false;
  if (sceMpegRingbufferAvailableSize(&p.ring) > 0 && M().readerStatus.load() != kEndOfData) return false;
  SignalStarts();
  return true;
}

// ---- Decode loop ------------------------------------------------------------------------------------

struct Loop {
  bool started = false;
  std::uint32_t lastVideo = 0;    // 90 kHz
  std::uint32_t lastSound = 0;    // 90 kHz
  bool firstSound = true;
};

bool ReaderFeeding() {
  return M().readerStatus.load() != kEndOfData && sceMpegRingbufferAvailableSize(&P().ring) > 0;
}

// Waits for the reader's next pass while it feeds a ring that has room.
void IdleWait() {
  // The reader signals after a pass that put nothing as well, so this wait does not depend on new
  // data. The semaphore holds at most one signal, so missed passes do not pile up.
  if (ReaderFeeding()) sceKernelWaitSema(P().reader.decodeSleep, 1, nullptr);
}

// The decoder can take no step: it waits on console time for the reader's next pass or, with the
// ring full or the whole movie read, for the next vertical blank, at which the display and sound
// threads free their slots. Polling instead would hold the processor while nothing can change.
void StalledWait() {
  if (ReaderFeeding()) sceKernelWaitSema(P().reader.decodeSleep, 1, nullptr);
  else sceDisplayWaitVblankStart();
}

void CommitPicture(int slot) {
  vlibMpegPlayer& p = P();
  // The decoder may output a picture some units after its data went in, so the picture takes the
  // oldest queued stamp, not the latest. If units stamped 0 and 3003 go in before the first
  // picture comes out, it gets 0. The stamp is stored before the commit, because the display
  // thread may read it as soon as the count rises.
  p.pictures.stamps[slot] = vlibMpegQueuePop(&p.decode);
  vlibMpegFrameRingCommit(&p.pictures);
}

// One sound unit decoded into the free block; false when there was none. The first decoded unit
// is not committed: its block is decoded into again.
bool SoundStep(Loop& l, int* error) {
  // A decode failure also returns true, with the code in *error, so the caller must test the error
  // first.
  vlibMpegPlayer& p = P();
  if (!WithSound() || vlibMpegRingRoom(p.sound.size, p.sound.count) <= 0) return false;
  if (sceMpegGetAtracAu(&p.mpeg, p.soundStream, &p.soundAu, nullptr) != 0) return false;
  vlibWaitWhileSuspended();
  const int slot = p.sound.write->load();
  if (int r = sceMpegAtracDecode(&p.mpeg, &p.soundAu, p.sound.blocks[slot], l.firstSound ? 1 : 0)) {
    *error = r;
    return true;
  }
  // A unit without a stamp is placed one step after the last one: after 9000 it gets 13180.
  l.lastSound = p.soundAu.pts == kNoStamp ? l.lastSound + kSoundStampStep : p.soundAu.pts;
  p.sound.stamps[slot] = l.lastSound;
  if (!l.firstSound) vlibMpegSoundRingCommit(&p.sound);
  l.firstSound = false;
  return true;
}

enum class Step { kGoOn, kStop };

// One video unit decoded into the free slot. kStop with the result in *result.
Step VideoStep(Loop& l, int* result) {
  vlibMpegPlayer& p = P();
  // Room is checked before a unit is taken from the stream, because a taken unit is decoded at
  // once and needs a slot to go into.
  if (vlibMpegRingRoom(p.pictures.size, p.pictures.count) <= 0) {
    StalledWait();
    return Step::kGoOn;
  }
  const int got = sceMpegGetAvcAu(&p.mpeg, p.videoStream, &p.videoAu, nullptr);
  if (got == sce::kErrorMpegNoData) {
    StalledWait();
    return Step::kGoOn;
  }
  if (got != 0) {
    *result = -1;
    return Step::kStop;
  }
  const std::uint32_t stamp = p.videoAu.pts == kNoStamp ? l.lastVideo + kVideoStampStep : p.videoAu.pts;
  // After a unit stamped 90000, one stamped 3003 ends a movie that does not loop. While
  // decoderLoop is set the fall is expected and decoding goes on.
  if (stamp < l.lastVideo && !p.decoderLoop) {
    *result = 0;  // the stamps fell back: the movie has wrapped
    return Step::kStop;
  }
  l.lastVideo = stamp;
  M().decoded.fetch_add(1);
  vlibWaitWhileSuspended();
  // The write slot moves only on a commit, so a unit that yields no picture leaves the same buffer
  // for the next one.
  const int slot = p.pictures.write->load();
  void* buffer = p.pictures.buffers[slot];
  int picture = 0;
  if (int r = sceMpegAvcDecode(&p.mpeg, &p.videoAu, p.decodeWidth, &buffer, &picture)) {
    *result = r;
    return Step::kStop;
  }
  // The push comes before the commit so that a picture output at once finds its own stamp in the
  // queue. A missing stamp is passed on as it is; the queue fills it in from the last one pushed.
  vlibMpegQueuePush(&p.decode, p.videoAu.pts);
  if (picture == 1) CommitPicture(slot);
  return Step::kGoOn;
}

}  // namespace

namespace {

// Output threads that wait on their start semaphores run their end; the display thread ends.
int Finish(int result) {
  // The display thread leaves its main loop on this value and then shows the pictures still in the
  // ring.
  M().displayState.store(kDisplayEnd);
  sceKernelDelayThread(kFinishSleepUs);
  return result;
}

// Errors and the wrapped stamp: no picture is flushed.
int Stop(int result) {
  SignalStarts();
  M().readerStatus.store(kReaderStop);
  if (WithSound()) M().soundEnd.store(1);
  return Finish(result);
}

// A requested end or the end of the data: the decoder's last picture is flushed when output ran.
int End(const Loop& l, int result) {
  vlibMpegPlayer& p = P();
  SignalStarts();
  M().readerStatus.store(kReaderStop);
  if (WithSound()) M().soundEnd.store(1);
  // Only a full ring uses up a try: ten waits of 17 ms give the display thread about 170 ms to
  // free a slot. Once a slot is free the flush is attempted once. If output never started, the
  // flush is skipped.
  for (int tries = 0; l.started && tries < kFlushTries; ++tries) {
    if (Aborted()) break;
    if (EndRequested()) {
      result = 1;
      break;
    }
    if (vlibMpegRingRoom(p.pictures.size, p.pictures.count) <= 0) {
      sceKernelDelayThread(kFlushSleepUs);
      continue;
    }
    vlibWaitWhileSuspended();
    const int slot = p.pictures.write->load();
    void* buffer = p.pictures.buffers[slot];
    int picture = 0;
    if (int r = sceMpegAvcDecodeStop(&p.mpeg, p.decodeWidth, &buffer, &picture)) {
      result = r;
      break;
    }
    if (picture == 1) CommitPicture(slot);
    break;
  }
  return Finish(result);
}

int DecodeLoop() {
  vlibMpegPlayer& p = P();
  Loop l;
  while (true) {
    scePowerTick(kPowerTickKind);
    if (Aborted() || EndRequested()) return End(l, 1);
    if (!l.started) l.started = TryStartOutput();
    // Having read everything is not enough: the packets still in the ring must be decoded first.
    // The movie is over when all 320 packets of the ring are free again.
    if (M().readerStatus.load() == kEndOfData && sceMpegRingbufferAvailableSize(&p.ring) == kPackets) return End(l, 0);
    if (M().readerStatus.load() == kReadError) return Stop(-1);
    int error = 0;
    const bool decodedSound = SoundStep(l, &error);
    if (error != 0) return Stop(error);
    if (!decodedSound) IdleWait();
    int result = 0;
    if (VideoStep(l, &result) == Step::kStop) return Stop(result);
    IdleWait();
  }
}

// ---- Set-up and teardown ---------------------------------------------------------------------------

}  // namespace

// A width of 480 gives 512. A width of 2000 stops at 1024, and ReadHeader refuses movies wider
// than the result.
std::int32_t vlibMpegDecodeWidthFor(std::int32_t width) {
  std::int32_t w = 32;
  while (w < width && w < 1024) w *= 2;
  return w;
}

namespace {

bool Is16Bit(std::int32_t format) { return format >= 0 && format <= 2; }

// The header's stream offset and size; false when it cannot be read or names a picture larger
// than the frame buffers made for the display record.
bool ReadHeader(vlibMpegPlayer& p) {
  // Being static, the 2048 bytes stay off the thread's 8192-byte stack. One buffer is enough
  // because the main semaphore lets one playback run at a time.
  alignas(64) static std::uint8_t header[kPacketBytes];
  if (vlibFileSeek(p.file, 0, SCE_SEEK_SET) < 0) return false;
  if (vlibFileRead(p.file, header, kPacketBytes) < kPacketBytes) return false;
  if (vlibFileSeek(p.file, 0, SCE_SEEK_SET) < 0) return false;
  int offset = 0, size = 0;
  if (sceMpegQueryStreamOffset(&p.mpeg, header, &offset) != 0 || sceMpegQueryStreamSize(header, &size) != 0)
    return false;
  p.streamOffset = offset;
  p.reader.streamSize = size;
  platform::movie::MovieHeader parsed;
  if (!platform::movie::parseHeader(header, sizeof header, &parsed)) return false;
  const vlibGuBackground& d = M().liveDisplay;
  // The decoder writes lines of decodeWidth pixels into buffers sized from the display record, so
  // a larger picture would run past their end.
  for (const platform::movie::StreamInfo& s : parsed.streams)
    if (s.video() && (s.width > p.decodeWidth || s.height > d.textureHeight)) {
      platform::logf("vlibMpeg: a movie of %dx%d does not fit frame buffers of %dx%d", s.width, s.height,
                     p.decodeWidth, d.textureHeight);
      return false;
    }
  return true;
}

SceUID MakeThread(const char* name, SceKernelThreadEntry entry, int priority) {
  return sceKernelCreateThread(name, entry, priority, kThreadStack, 0, nullptr);
}

// Must run before Teardown, since the threads use the rings, the semaphores and the file. Each
// thread gets up to ten seconds to end by itself before it is terminated; ids of threads that were
// not created are passed over.
void EndThreads() {
  vlibMpegPlayer& p = P();
  for (SceUID* t : {&p.soundThread, &p.displayThread, &p.readerThread}) {
    if (*t <= 0) continue;
    SceUInt timeout = kThreadEndWaitUs;
    sceKernelWaitThreadEnd(*t, &timeout);
    sceKernelTerminateDeleteThread(*t);
    *t = 0;
  }
}

// Also runs after a set-up that stopped halfway: Play zeroes the player block and sets the file to
// -1, so what was not reached is null or negative and is skipped. The memory blocks go last
// because the library works inside them until it is finished.
void Teardown(bool withSoundRing, bool withPictures) {
  vlibMpegPlayer& p = P();
  if (p.reader.decodeSleep > 0) sceKernelDeleteSema(p.reader.decodeSleep);
  if (withSoundRing) vlibMpegSoundRingFree(&p.sound);
  if (withPictures) vlibMpegFrameRingFree(&p.pictures);
  delete[] static_cast<std::uint8_t*>(p.atracEs);
  if (p.avcEs != nullptr) sceMpegFreeAvcEsBuf(&p.mpeg, p.avcEs);
  if (p.videoStream != nullptr) sceMpegUnRegistStream(&p.mpeg, p.videoStream);
  if (p.soundStream != nullptr) sceMpegUnRegistStream(&p.mpeg, p.soundStream);
  if (p.file >= 0) vlibFileClose(p.file);
  sceMpegDelete(&p.mpeg);
  sceMpegRingbufferDestruct(&p.ring);
  sceMpegFinish();
  delete[] static_cast<std::uint8_t*>(p.mpegMemory);
  delete[] static_cast<std::uint8_t*>(p.ringMemory);
}

// Threads, rings reset, loop point; then the decode loop on this thread.
void Run(bool loop) {
  vlibMpegPlayer& p = P();
  const bool sound = WithSound();
  p.displayThread = MakeThread("vlibMpegDisplay", vlibMpegDisplayThread, kDisplayPriority);
  p.readerThread = MakeThread("vlibMpegRead", vlibMpegReadThread, kReaderPriority);
  if (sound) p.soundThread = MakeThread("vlibMpegSound", vlibMpegSoundThread, kSoundPriority);
  // vlibMpegStart raised this word to end the movie before; left set, it would end this one on the
  // first pass of DecodeLoop.
  M().endWord.store(0);
  if (p.displayThread > 0 && p.readerThread > 0 && (!sound || p.soundThread > 0) &&
      vlibFileSeek(p.file, p.streamOffset, SCE_SEEK_SET) >= 0) {
    if (sound) vlibMpegSoundRingReset(&p.sound);
    M().shown.store(0);
    M().displayWaits.store(0);
    vlibMpegFrameRingReset(&p.pictures);
    p.decoderLoop = loop ? 1 : 0;
    // A looping file returns to the start of the stream, not to the header; -1 turns looping off.
    vlibFileSetLoop(p.file, loop ? p.streamOffset : -1);
    M().readerStatus.store(kReading);
    // The reader thread works on a copy of its record taken at its start, so the record must be
    // complete before the thread is started. The same holds for the decode state and the output
    // threads.
    p.reader.loopOffset = loop ? p.streamOffset : 0;
    vlibMpegQueueReset(&p.decode);
    if (sound) sceKernelStartThread(p.soundThread, sizeof p.decode, &p.decode);
    sceKernelStartThread(p.displayThread, sizeof p.decode, &p.decode);
    sceKernelStartThread(p.readerThread, sizeof p.reader, &p.reader);
    DecodeLoop();
  }
  EndThreads();
}

void Play(bool sound, bool loop) {
  vlibMpegPlayer& p = P();
  // Clears what the last playback left. The handle then needs -1, because zero counts as an open
  // file.
  p = {};
  p.file = -1;
  p.decodeWidth = kDecodeWidth;
  if (sceMpegInit() != 0) return;
  const int ringBytes = sceMpegRingbufferQueryMemSize(kPackets), mpegBytes = sceMpegQueryMemSize(0);
  // From here on ok carries the set-up: the first failure skips the later stages and control falls
  // through to Teardown.
  bool ok = ringBytes >= 0 && mpegBytes >= 0;
  if (ok) {
    p.ringMemory = new std::uint8_t[std::size_t(ringBytes) + 1];
    p.mpegMemory = new std::uint8_t[std::size_t(mpegBytes) + 1];
    ok = p.ringMemory != nullptr && p.mpegMemory != nullptr &&
         sceMpegRingbufferConstruct(&p.ring, kPackets, p.ringMemory, ringBytes, RingCallback, &p.file) == 0;
  }
  const vlibGuBackground& d = M().liveDisplay;
  p.decodeWidth = vlibMpegDecodeWidthFor(d.textureWidth);
  const int format = Is16Bit(d.format) ? d.format : sce::kMpegPixel8888;
  // A texture 480 wide and 272 high gives lines of 512 pixels, so a picture takes 557056 bytes at
  // four bytes a pixel and 278528 at two.
  const std::int32_t pictureBytes = p.decodeWidth * d.textureHeight * (Is16Bit(d.format) ? 2 : 4);
  if (ok) {
    vlibWaitWhileSuspended();
    ok = sceMpegCreate(&p.mpeg, p.mpegMemory, mpegBytes, &p.ring, p.decodeWidth, 0, 0) == 0;
  }
  if (ok) {
    vlibWaitWhileSuspended();
    SceMpegAvcMode mode{-1, format};
    sceMpegAvcDecodeMode(&p.mpeg, &mode);
    p.file = vlibFileOpen(M().pathCopy, 0);
    ok = p.file >= 0 && ReadHeader(p);
  }
  if (ok) {
    p.videoStream = sceMpegRegistStream(&p.mpeg, sce::kMpegStreamAvc, 0);
    if (sound) p.soundStream = sceMpegRegistStream(&p.mpeg, sce::kMpegStreamAudio, 0);
    ok = p.videoStream != nullptr && (!sound || p.soundStream != nullptr);
  }
  if (ok) {
    p.avcEs = sceMpegMallocAvcEsBuf(&p.mpeg);
    ok = p.avcEs != nullptr && sceMpegInitAu(&p.mpeg, p.avcEs, &p.videoAu) == 0;
  }
  int esBytes = 0;
  if (ok && sound) {
    ok = sceMpegQueryAtracEsSize(&p.mpeg, &esBytes, &p.soundOutBytes) == 0 && esBytes > 0;
    if (ok) p.atracEs = new std::uint8_t[std::size_t(esBytes)];
    ok = ok && p.atracEs != nullptr && sceMpegInitAu(&p.mpeg, p.atracEs, &p.soundAu) == 0;
  }
  const bool pictures = ok && vlibMpegFrameRingCreate(&p.pictures, pictureBytes, kPictureSlots) == 0;
  const bool soundRing = pictures && sound && vlibMpegSoundRingCreate(&p.sound, p.soundOutBytes, kSoundBlocks) == 0;
  if (pictures && (!sound || soundRing)) {
    p.reader.decodeSleep = sceKernelCreateSema("vlibMpegDecodeSleep", 0, 0, 1, nullptr);
    p.reader.ring = &p.ring;
    p.reader.status = &M().readerStatus;
    p.decode.pictures = &p.pictures;
    p.decode.sound = soundRing ? &p.sound : nullptr;
    Run(loop);
  }
  Teardown(soundRing, pictures);
}

int MainThread(SceSize, void* argp) {
  const vlibMpegStartArgs& args = *static_cast<const vlibMpegStartArgs*>(argp);
  vlibStackCheck();
  const SceUID sema = MainSema();
  // The player block and the ring words exist once, so a new movie waits here until the one before
  // has been torn down.
  sceKernelWaitSema(sema, 1, nullptr);
  M().decoded.store(0);
  // vlibMpegStart set this to end the previous movie. It is cleared only once the semaphore is
  // held, when that movie has already ended.
  M().endByte.store(0);
  M().startPending.store(0);
  M().running.store(sceKernelGetThreadId());
  M().withSound.store(args.noSound == 0 ? 1 : 0);
  std::memcpy(M().pathCopy, args.path, sizeof args.path);
  M().liveDisplay = args.display;
  Play(args.noSound == 0, args.loop != 0);
  // Cleared before the semaphore is released; otherwise it could wipe out the id that the next
  // main thread has just stored.
  M().running.store(0);
  sceKernelSignalSema(sema, 1);
  vlibStackCheckQuick();
  sceKernelExitDeleteThread(0);
  return 0;
}

}  // namespace

// ---- Control operations ------------------------------------------------------------------------------

void vlibMpegSetDisplay(const vlibGuBackground* record) {
  // The record is copied and applies from the next start; a movie already playing uses its own
  // copy.
  if (record != nullptr) M().startDisplay = *record;
}

int vlibMpegStart(const char* path, int sound, std::uint8_t loop, std::uint8_t show) {
  vlibMpegShared& m = M();
  m.abort.store(0);
  if (path == nullptr || path[0] == '\0') return 0;
  // Starting a movie asks the current one to end, even when this call then returns 0 because
  // another start is still pending.
  m.endWord.store(kEndRequestWord);
  m.endByte.store(kEndRequestByte);
  m.shown.store(0);
  m.displayWaits.store(0);
  if (m.startPending.load()) return 0;
  m.startPending.store(1);
  vlibMpegStartArgs args{};
  std::strncpy(args.path, path, sizeof args.path - 1);
  // Expects 0 or 1. A value of 2 would give 3 and so play without sound.
  args.noSound = std::uint8_t(sound ^ 1);
  args.loop = loop;
  args.display = m.startDisplay;
  m.show.store(show);
  const SceUID thread = MakeThread("vlibMpeg", MainThread, kMainPriority);
  if (thread < 0) {
    m.startPending.store(0);
    return 0;
  }
  args.threadId = thread;
  // The kernel copies the block to the new thread's stack, so the local may go out of scope on
  // return.
  if (sceKernelStartThread(thread, sizeof args, &args) < 0) {
    sceKernelDeleteThread(thread);
    m.startPending.store(0);
    return 0;
  }
  return 1;
}

// Returns 2 while a movie is pending or running, else 0. The end is reported one polled frame
// late: if a movie was active in frame 10 and is over by frame 11, frame 11 still gives 2 and
// frame 12 gives 0.
int vlibMpegGetState() {
  vlibMpegShared& m = M();
  const bool now = Active();
  const std::int32_t vcount = vlibGetFrameVcount();
  if (vcount != m.latchVcount) {
    m.latchResult = m.latchActive || now ? 2 : 0;
    m.latchActive = now;
  } else {
    // A second poll in the same frame never takes back the answer of the first.
    m.latchActive = m.latchActive || now;
    m.latchResult = m.latchResult == 2 || m.latchActive ? 2 : 0;
  }
  m.latchVcount = vcount;
  return m.latchResult;
}

int vlibMpegUpdate() {
  if (vlibMpegGetState() == 2) {
    M().endByte.store(kEndRequestByte);
    M().endWord.store(kEndRequestWord);
  }
  return 1;
}

// The flag stays set until the next vlibMpegStart; it ends the decode loop without flushing the
// last picture.
void vlibMpegStop() { M().abort.store(1); }

// Turns looping off without stopping at once: the file no longer wraps, and a stamp that falls
// back now ends the movie.
int vlibMpegAbort() {
  vlibMpegPlayer& p = P();
  if (p.file >= 0) vlibFileSetLoop(p.file, -1);
  p.reader.loopOffset = 0;
  p.decoderLoop = 0;
  return 0;
}

void vlibMpegSetOption(std::uint8_t keepLastFrame) { M().keepLastFrame.store(keepLastFrame); }
// Counts the pictures passed, late ones included, plus the passes that found no new picture.
int vlibMpegGetFrameCount() { return M().shown.load() + M().displayWaits.load(); }
int vlibMpegGetDecodeCount() { return M().decoded.load(); }

void vlibMpegSetVolume(int volume) {
  // Volumes outside 0..127 would give the wave library levels it refuses or wrap.
  if (volume < 0) volume = 0;
  if (volume > kMaxVolume) volume = kMaxVolume;
  // The division rounds down: 127 gives 32767 and 64 gives 16512.
  M().volume.store(volume * 32767 / kMaxVolume);
}
