// The movie player's picture ring, display thread and kept picture. The display thread paces the
// decoded pictures with vertical-blank waits (two a picture, 30 pictures a second) and hands each
// shown picture to the engine as its background.
#include <new>

#include "engine/movie/vlibmpegint.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibsystem.h"
#include "platform/kernel/display.h"

using namespace vlibmpeg;

namespace {

void FreeBuffer(void* buffer) { delete[] static_cast<std::uint8_t*>(buffer); }

// Takes the kept picture off the screen and frees it.
void DropKept() {
  vlibMpegShared& m = vlibMpegState;
  if (m.kept == nullptr) return;
  // The background record lets go of the buffer before it is freed, so the engine is not left with
  // a pointer to released memory.
  m.liveDisplay.pixels = nullptr;
  vlibSetBackground(&m.liveDisplay);
  FreeBuffer(m.kept);
  m.kept = nullptr;
}

// The decoder raises the count through vlibMpegFrameRingCommit and the display thread lowers it,
// both under the ring's lock.
void ChangeCount(vlibMpegFrameRing* ring, int delta) {
  sceKernelWaitSema(ring->lock, 1, nullptr);
  ring->count->fetch_add(delta);
  sceKernelSignalSema(ring->lock, 1);
}

void Vblank() {
  sceDisplayWaitVblankStart();
  vlibWaitWhileSuspended();
}

// Presents the picture at the read slot but leaves the slot and the count alone; the caller
// advances. One vertical blank passes here, and the caller adds the rest of the picture's time.
void Show(vlibMpegFrameRing* ring) {
  vlibMpegShowBackground(ring->buffers[ring->read->load()]);
  sceKernelSignalSema(ring->frameSignal, 1);
  Vblank();
}

void Advance(vlibMpegFrameRing* ring) { ring->read->store((ring->read->load() + 1) % ring->size->load()); }

}  // namespace

void vlibMpegShowBackground(void* picture) {
  vlibMpegShared& m = vlibMpegState;
  if (!m.show.load()) return;
  vlibWaitWhileSuspended();
  // While a ring is alive, this points at one of its buffers and owns nothing. It becomes the
  // owner only when vlibMpegFrameRingFree spares that buffer.
  m.kept = picture;
  if (picture != nullptr) m.keptBytes = m.pictureBytes;
  m.liveDisplay.pixels = picture;
  vlibSetBackground(&m.liveDisplay);
}

int vlibMpegFrameRingCreate(vlibMpegFrameRing* ring, std::int32_t bytesPerPicture, int slots) {
  if (ring == nullptr || bytesPerPicture <= 0 || slots <= 0) return -1;
  vlibMpegShared& m = vlibMpegState;
  m.pictureBytes = bytesPerPicture;
  ring->start = sceKernelCreateSema("vlibMpegStarta", 0, 0, 1, nullptr);
  ring->lock = sceKernelCreateSema("vlibMpegLock", 0, 1, 1, nullptr);
  ring->frameSignal = sceKernelCreateSema("vlibMpegDisplayWait", 0, 0, 1, nullptr);
  ring->buffers = new (std::nothrow) void*[slots]();
  if (m.kept != nullptr && m.keptBytes != bytesPerPicture) DropKept();
  bool failed = ring->buffers == nullptr;
  for (int i = 0; !failed && i < slots; ++i) {
    // A kept picture of the same size becomes the last slot, saving one allocation. With 4 slots
    // it is slot 3, which the decoder, starting at slot 0, overwrites last.
    const bool reuse = i == slots - 1 && m.kept != nullptr;
    ring->buffers[i] = reuse ? m.kept : new (std::nothrow) std::uint8_t[std::size_t(bytesPerPicture)];
    failed = ring->buffers[i] == nullptr;
  }
  ring->stamps = failed ? nullptr : new (std::nothrow) std::uint32_t[slots]();
  if (failed || ring->stamps == nullptr) {
    m.kept = nullptr;
    if (m.show.load()) {
      m.liveDisplay.pixels = nullptr;
      vlibSetBackground(&m.liveDisplay);
    }
    // The pointer array starts zeroed, so slots after a failed allocation are null and deleting
    // them does nothing.
    for (int i = 0; ring->buffers != nullptr && i < slots; ++i) FreeBuffer(ring->buffers[i]);
    delete[] ring->buffers;
    ring->buffers = nullptr;
    return -1;
  }
  ring->write = &m.pictureWrite;
  ring->read = &m.pictureRead;
  ring->count = &m.pictureCount;
  ring->size = &m.pictureSize;
  ring->state = &m.displayState;
  m.pictureSize.store(slots);
  return 0;
}

void vlibMpegFrameRingFree(vlibMpegFrameRing* ring) {
  vlibMpegShared& m = vlibMpegState;
  if (ring->buffers != nullptr) {
    // With the option set, the buffer on screen outlives the ring and passes to kept, for the next
    // ring to reuse or drop. The display thread must have ended before this runs.
    const bool keep = m.keepLastFrame.load() != 0;
    if (!keep && m.kept != nullptr) {
      m.liveDisplay.pixels = nullptr;
      vlibSetBackground(&m.liveDisplay);
      m.kept = nullptr;
    }
    for (int i = 0; i < m.pictureSize.load(); ++i)
      if (!(keep && ring->buffers[i] == m.kept)) FreeBuffer(ring->buffers[i]);
    delete[] ring->buffers;
    delete[] ring->stamps;
  }
  for (SceUID s : {ring->start, ring->lock, ring->frameSignal})
    if (s > 0) sceKernelDeleteSema(s);
  *ring = {};
}

void vlibMpegFrameRingReset(vlibMpegFrameRing* ring) {
  ring->write->store(0);
  ring->read->store(0);
  ring->count->store(0);
  // The previous playback left kDisplayEnd in this shared word; without the reset the display
  // thread would skip its main loop.
  ring->state->store(kShow);
  while (sceKernelPollSema(ring->start, 1) >= 0) {
  }
  while (sceKernelPollSema(ring->frameSignal, 1) >= 0) {
  }
}

void vlibMpegFrameRingCommit(vlibMpegFrameRing* ring) {
  ChangeCount(ring, 1);
  ring->write->store((ring->write->load() + 1) % ring->size->load());
}

int vlibMpegDisplayThread(SceSize, void* argp) {
  // Only the two ring pointers of this copy matter here. Its time stamp queue is a snapshot that
  // does not follow the decoder's.
  const vlibMpegDecodeState state = *static_cast<const vlibMpegDecodeState*>(argp);
  vlibMpegFrameRing* ring = state.pictures;
  vlibMpegShared& m = vlibMpegState;
  vlibStackCheck();
  sceKernelWaitSema(ring->start, 1, nullptr);
  bool first = true;
  while (ring->state->load() != kDisplayEnd) {
    vlibStackCheckAt("vlibmpegdisplay", 353);
    // The decoder's end (255) is never overwritten by the pass's own test.
    std::int32_t expected = ring->state->load();
    const std::int32_t sync = vlibMpegSyncCheck(&state);
    if (expected != kDisplayEnd) ring->state->compare_exchange_strong(expected, sync);
    // The count includes the picture on screen, so a count of 1 means nothing new is ready.
    if (ring->count->load() < 2) {
      m.displayWaits.fetch_add(1);
    } else if (sync != kEarly) {
      const std::int32_t now = ring->state->load();
      // A late picture is passed over without being shown and costs one vertical blank instead of
      // two, which lets the pictures catch up with the sound. It still adds to the shown counter.
      if (now == kShow || now == kDisplayEnd) Show(ring);
      Advance(ring);
      // Advancing frees the slot of the picture that just left the screen, not the new one. The
      // first picture replaces none: with 4 filled slots the count stays 4 after it and drops to 3
      // after the second.
      if (!first) ChangeCount(ring, -1);
      first = false;
      m.shown.fetch_add(1);
    }
    Vblank();
  }
  // The decoder has ended: what is left is shown three vertical blanks a picture.
  while (ring->count->load() >= 2) {
    Show(ring);
    Advance(ring);
    ChangeCount(ring, -1);
    Vblank();
    Vblank();
    m.shown.fetch_add(1);
  }
  vlibStackCheckQuick();
  sceKernelExitThread(0);
  return 0;
}

// During playback kept points into the live ring, which frees its own buffers, so this belongs
// after the ring is gone.
void vlibMpegReleaseDisplay() { DropKept(); }

void vlibMpegRefreshDisplay() {
  if (!vlibMpegState.show.load()) return;
  vlibMpegState.liveDisplay.pixels = vlibMpegState.kept;
  vlibSetBackground(&vlibMpegState.liveDisplay);
}
