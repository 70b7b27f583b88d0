// The module-wide media lock: one semaphore that serialises every disc and Memory Stick access of
// the file reader and the module loader with the exit callback, so the console never ends a game in
// the middle of one.
#pragma once

#include "platform/kernel/types.h"

// A token for the shared "MEDIA_IO_SEMAPHORE" (count 1, maximum 1). Constructing a lock creates the
// semaphore when it does not exist; destroying any lock takes it and deletes it, and the next
// construction creates it anew.
class MediaIoLock {
 public:
  MediaIoLock();
  ~MediaIoLock();
  MediaIoLock(const MediaIoLock&) = delete;
  MediaIoLock& operator=(const MediaIoLock&) = delete;

  // Takes the lock without waiting: 0, or the platform's code (0x800201AD while someone holds it).
  int Poll();
  // Takes the lock, waiting as long as needed; the CB form runs callbacks while it waits.
  int Wait();
  int WaitCB();
  // Gives the lock back.
  int Signal();
};
