/*
 * Wraps engine file handles in objects, and streams a file through a ring buffer that a background
 * thread fills while the caller drains it. Stream::open opens the file and starts the thread,
 * which repeats pass until state becomes kStopped. Each pass reads a piece of the file at
 * writePos, while read copies bytes out at readPos. The count of bytes between them, available, is
 * changed by both sides under the semaphore. Closing stops the thread and waits for it to end
 * before the semaphore, ring and file are released.
 */
#include "engine/io/vxfile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/io/vlibpath.h"
#include "engine/system/vlibdebug.h"
#include "platform/io/io.h"
#include "platform/kernel/kernel.h"

namespace vx::io {

// ---- File ------------------------------------------------------------------------------------

File::~File() { closeFile(); }

// Overwrites the handle without closing an earlier one, so an object in use must be closed first.
int32_t File::open(const char* name, int32_t openMode) {
  mode = uint8_t(openMode);
  handle = vlibFileOpen(name, openMode);
  if (handle < 0) return 0;
  size = vlibFileGetSize(handle);
  return 1;
}

int32_t File::read(void* buffer, int32_t length) { return vlibFileRead(handle, buffer, length); }

int32_t File::seek(int32_t offset, int32_t whence) { return vlibFileSeek(handle, offset, whence); }

// Not virtual, so both destructors can use it. Closing an object with no open file succeeds with
// 1.
int32_t File::closeFile() {
  int32_t result = handle < 0 ? 1 : vlibFileClose(handle);
  handle = -1;
  size = 0;
  mode = 0;
  return result;
}

int32_t File::close() { return closeFile(); }

int32_t File::isEof() { return vlibFileIsEof(handle); }

int32_t File::readAsync(void* buffer, int32_t length) {
  return sceIoReadAsync(vlibFileDescriptor(handle), buffer, SceSize(length));
}

int32_t File::pollAsync(SceInt64* result) {
  // Stands in for a null result, so the platform call has somewhere to write.
  SceInt64 scratch;
  if (!result) result = &scratch;
  *result = 0;
  return sceIoPollAsync(vlibFileDescriptor(handle), result);
}

int32_t File::waitAsync(SceInt64* result) {
  SceInt64 scratch;
  if (!result) result = &scratch;
  *result = 0;
  return sceIoWaitAsync(vlibFileDescriptor(handle), result);
}

// ---- Stream ----------------------------------------------------------------------------------

namespace {
constexpr int kStreamPriority = 108;
constexpr int kStreamStack = 0x10000;
// Reads longer than this are cut to a multiple of it.
constexpr int32_t kSector = 2048;
constexpr int32_t kPassMax = 4096;
constexpr int32_t kMinSleep = 1000;
constexpr int32_t kMaxSleep = 16000;
}  // namespace

Stream::Stream(int32_t size, uint8_t* buffer, OpenHook hook) : ringSize(size), ring(buffer), onOpen(hook) {}

Stream::~Stream() {
  close();
  closeFile();
}

void Stream::take() { sceKernelWaitSema(lock, 1, nullptr); }
void Stream::give() { sceKernelSignalSema(lock, 1); }

int32_t Stream::open(const char* name, int32_t) {
  close();
  state = kNew;
  char canonical[128];
  vlibResolvePath(name, canonical, sizeof canonical, 0);
  // The record keeps only the name's first 30 bytes; the file opens by its whole name below.
  const std::size_t kept = std::min(std::strlen(canonical), sizeof path - 1);
  std::memcpy(path, canonical, kept);
  path[kept] = '\0';
  ownsRing = looping = 0;
  readPos = writePos = available = filePos = loopStart = loopEnd = 0;
  loopPending = 0;
  loopCount = 1;
  if (ringSize == 0) ringSize = kDefaultRing;
  char full[512];
  vlibUnresolvePath(canonical, full, sizeof full);
  if (!File::open(full, 0)) {
    state = kStopped;
    return 0;
  }
  state = kOpened;
  filePos = 0;
  // Runs before the thread exists, so a ring or loop set by the hook is in place for the first
  // pass.
  if (onOpen) onOpen(this);
  lock = sceKernelCreateSema("Stream", 0, 1, 1, nullptr);
  thread = sceKernelCreateThread("Stream", threadEntry, kStreamPriority, kStreamStack, 0, nullptr);
  Stream* self = this;
  // The kernel copies the argument block to the new thread's stack, so passing the address of a
  // local is enough.
  sceKernelStartThread(thread, sizeof self, &self);
  return 1;
}

int Stream::threadEntry(SceSize, void* argp) {
  Stream* self;
  std::memcpy(&self, argp, sizeof self);
  self->run();
  return 0;
}

void Stream::run() {
  vlibStackCheckAt("vxfile", __LINE__);
  if (!ring) {
    ring = new (std::nothrow) uint8_t[size_t(ringSize)];
    ownsRing = 1;
    if (!ring) state = kStopped;
  }
  if (state != kStopped) state = kStreaming;
  int32_t sleepUs = kMinSleep;
  while (state != kStopped) pass(sleepUs);
}

// The handle's position and filePos must move together, because the end checks look only at
// filePos.
void Stream::loopBack() {
  vlibFileSeek(handle, loopStart, 0);
  filePos = loopStart;
}

void Stream::pass(int32_t& sleepUs) {
  if (looping && loopPending) {
    take();
    // Goes back at once if reading has already passed the new loop's end, without using up a
    // repeat. The flags are tested again because stopLoop may have cleared them before the
    // semaphore was taken.
    if (looping && loopPending && filePos >= loopEnd) loopBack();
    loopPending = 0;
    give();
  }
  int32_t space = ringSize - available;
  int32_t limit = ringSize <= kPassMax ? kSector : kPassMax;
  if (space > limit) space = limit;
  // A read cannot wrap. With a ring of 16384, writePos at 15360 and 4096 bytes of space, 1024 are
  // read now and the next pass goes on from 0.
  int32_t contiguous = space < ringSize - writePos ? space : ringSize - writePos;
  int32_t end = looping ? loopEnd : size;
  // A full ring makes the thread back off: from 1000 the sleep becomes 10000 microseconds, then
  // stays at 16000. Each read halves it again, down to 1000.
  if (space <= 0 && filePos < end) sleepUs += 8000;
  if (contiguous <= 0) {
    sleepUs += kMinSleep;
    if (sleepUs > kMaxSleep) sleepUs = kMaxSleep;
    sceKernelDelayThread(SceUInt(sleepUs));
    return;
  }
  // At the end the thread idles instead of leaving, so a later setLoop can still send it back.
  if (filePos >= end) sceKernelDelayThread(SceUInt(sleepUs));
  int32_t length = end - filePos < contiguous ? end - filePos : contiguous;
  // For example, 3000 bytes are cut to 2048, while a tail shorter than a sector is read as it is.
  if (length > kSector) length -= length % kSector;
  if (length > 0) {
    int32_t got = vlibFileRead(handle, ring + writePos, length);
    if (got < 0) {
      state = kStopped;  // the quit flag ended the read
      return;
    }
    writePos = (writePos + got) % ringSize;
    sleepUs /= 2;
    if (sleepUs < kMinSleep) sleepUs = kMinSleep;
    // Raised only once the bytes are in the ring, so read never copies unfilled space.
    take();
    available += got;
    give();
    filePos += got;
  }
  if (looping && filePos >= loopEnd) {
    take();
    // A count of 3 falls to 2 and then 1, going back each time, and the third arrival ends the
    // loop. A count of 0 repeats without end.
    if (loopCount > 0 && loopCount-- == 1) {
      looping = 0;
      filePos = size;  // the stream ends at the loop end
    } else {
      loopBack();
    }
    give();
  }
}

bool Stream::finished() const {
  return available == 0 && (state == kStopped || (!looping && state == kStreaming && filePos >= size));
}

// Blocks until length bytes are copied or the stream has finished, so a short result means the
// end. It expects a single reader, as only then can available not shrink between the check and the
// copy.
int32_t Stream::read(void* buffer, int32_t length) {
  if (length <= 0) return 0;
  uint8_t* to = static_cast<uint8_t*>(buffer);
  int32_t total = 0;
  while (total < length) {
    int32_t n = available;
    if (n > length - total) n = length - total;
    // A request that crosses the ring's end takes two rounds: 1000 bytes from 16000 in a ring of
    // 16384 are copied as 384 and 616.
    if (ring && n > ringSize - readPos) n = ringSize - readPos;
    if (!ring || n <= 0) {
      // A finished stream returns what it had rather than wait for data that never comes.
      if (finished()) break;
      sceKernelDelayThread(kMinSleep);
      continue;
    }
    std::memcpy(to + total, ring + readPos, size_t(n));
    readPos = (readPos + n) % ringSize;
    // Lowered after the copy, so the thread cannot overwrite bytes still being read.
    take();
    available -= n;
    give();
    total += n;
  }
  return total;
}

int32_t Stream::seek(int32_t, int32_t) { return 0; }

// A stopped stream reports its end even if bytes are left in the ring.
int32_t Stream::isEof() {
  if (state == kStopped) return 1;
  return !looping && state == kStreaming && filePos >= size && available == 0;
}

void Stream::setLoop(int32_t count, int32_t start, int32_t end) {
  if (start >= size) start = 0;
  // An end of 0 would make an empty region that loops without reading: it means the file's end.
  if (end == 0 || end < start || end > size) end = size;
  take();
  loopStart = start;
  loopEnd = end;
  // Stores the number of times the region plays, so 2 repeats become 3; zero or less means
  // endless.
  loopCount = count > 0 ? count + 1 : 0;
  loopPending = 1;
  looping = 1;
  give();
}

void Stream::stopLoop() {
  take();
  looping = 0;
  loopCount = 0;
  loopPending = 0;
  give();
}

void Stream::setRing(int32_t newSize, uint8_t* buffer) {
  take();
  if (ownsRing) delete[] ring;
  ownsRing = 0;
  ringSize = newSize;
  ring = buffer;
  // A running thread is past its own allocation, so a missing buffer is made here; before that,
  // run makes it.
  if (!buffer && state == kStreaming) {
    ring = new (std::nothrow) uint8_t[size_t(newSize)];
    ownsRing = 1;
  }
  give();
}

int32_t Stream::close() {
  if (thread >= 0) {
    // The thread ends at its next pass, never inside a read, so the file table's semaphore is
    // never left taken.
    state = kStopped;
    sceKernelWaitThreadEnd(thread, nullptr);
    sceKernelDeleteThread(thread);
    thread = -1;
  }
  state = kStopped;
  if (lock >= 0) sceKernelDeleteSema(lock);
  lock = -1;
  // A ring supplied by the caller is only forgotten, never freed.
  if (ownsRing) delete[] ring;
  ring = nullptr;
  ownsRing = 0;
  closeFile();
  return 1;
}

}  // namespace vx::io
