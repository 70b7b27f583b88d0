// File objects over engine file handles, and streams that fill a ring buffer from a background
// thread, with an optional loop region.
#pragma once

#include <cstdint>

#include "engine/io/vlibpath.h"
#include "platform/kernel/types.h"

namespace vx::io {

// Owns one engine handle: the destructor closes it, and copying is disabled so that two objects
// cannot close the same one. A negative handle means no file is open.
class File {
 public:
  File() = default;
  virtual ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  virtual int32_t open(const char* name, int32_t mode);
  virtual int32_t read(void* buffer, int32_t length);
  virtual int32_t seek(int32_t offset, int32_t whence);
  virtual int32_t close();
  virtual int32_t isEof();
  // The asynchronous calls go to the platform descriptor behind the engine handle.
  virtual int32_t readAsync(void* buffer, int32_t length);
  virtual int32_t pollAsync(SceInt64* result);
  virtual int32_t waitAsync(SceInt64* result);

  int32_t handle = -1;
  int32_t size = 0;
  uint8_t mode = 0;

 protected:
  int32_t closeFile();
};

// The thread started by open uses this object until close has waited for it, so the object must
// not move or go away before then.
class Stream : public File {
 public:
  using OpenHook = void (*)(Stream* stream);
  static constexpr int32_t kDefaultRing = 16384;

  Stream(int32_t ringSize, uint8_t* ring, OpenHook onOpen);
  ~Stream() override;

  int32_t open(const char* name, int32_t mode = 0) override;
  int32_t read(void* buffer, int32_t length) override;
  int32_t seek(int32_t offset, int32_t whence) override;
  int32_t close() override;
  int32_t isEof() override;

  void setLoop(int32_t count, int32_t start, int32_t end);
  void stopLoop();
  void setRing(int32_t size, uint8_t* buffer);

  enum : int32_t { kNew = 0, kOpened = 1, kStreaming = 2, kStopped = 3 };

  char path[31] = {};
  SceUID lock = -1;
  SceUID thread = -1;
  int32_t ringSize = 0;
  uint8_t* ring = nullptr;
  // Set when the stream allocated the ring itself and must delete it.
  uint8_t ownsRing = 0;
  uint8_t looping = 0;
  int32_t readPos = 0;
  // Tells a full ring from an empty one, since readPos equals writePos in both cases.
  int32_t available = 0;
  int32_t writePos = 0;
  // How far the thread has read into the file, which runs ahead of what the caller has received.
  int32_t filePos = 0;
  int32_t loopStart = 0;
  int32_t loopEnd = 0;
  int32_t loopCount = 0;
  // Volatile because the thread polls it while close changes it from another thread.
  volatile int32_t state = kNew;
  // Set by setLoop and cleared by the next pass, which checks whether it must go back.
  uint8_t loopPending = 0;
  OpenHook onOpen = nullptr;

 private:
  static int threadEntry(SceSize args, void* argp);
  void run();
  void pass(int32_t& sleepUs);
  void loopBack();
  void take();
  void give();
  bool finished() const;
};

}  // namespace vx::io
