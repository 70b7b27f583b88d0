// The media lock over the kernel's semaphores.
#include "table/engine/io/media_io_lock.h"

#include "platform/kernel/kernel.h"

namespace {

SceUID gMediaSemaphore = -1;  // shared by every lock object; -1 while the semaphore does not exist

}  // namespace

MediaIoLock::MediaIoLock() {
  if (gMediaSemaphore < 0) gMediaSemaphore = sceKernelCreateSema("MEDIA_IO_SEMAPHORE", 0, 1, 1, nullptr);
}

MediaIoLock::~MediaIoLock() {
  if (gMediaSemaphore < 0) return;
  SceUID semaphore = gMediaSemaphore;
  sceKernelWaitSema(semaphore, 1, nullptr);  // nobody is inside a media access when it goes
  gMediaSemaphore = -1;
  sceKernelDeleteSema(semaphore);
}

int MediaIoLock::Poll() { return sceKernelPollSema(gMediaSemaphore, 1); }

int MediaIoLock::Wait() { return sceKernelWaitSema(gMediaSemaphore, 1, nullptr); }

int MediaIoLock::WaitCB() { return sceKernelWaitSemaCB(gMediaSemaphore, 1, nullptr); }

int MediaIoLock::Signal() { return sceKernelSignalSema(gMediaSemaphore, 1); }
