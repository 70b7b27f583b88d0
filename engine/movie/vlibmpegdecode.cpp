// The movie player's decode state: the queue of the time stamps of the video units handed to the
// decoder until it outputs their pictures, and the test that keeps pictures in step with sound.
#include "engine/movie/vlibmpegint.h"

using namespace vlibmpeg;

int vlibMpegRingRoom(const std::atomic<std::int32_t>* size, const std::atomic<std::int32_t>* count) {
  return size->load() - count->load();
}

void vlibMpegQueueReset(vlibMpegDecodeState* s) {
  s->write = s->read = s->count = 0;
  s->size = kStampQueue;
  s->lastPushed = 0;
}

void vlibMpegQueuePush(vlibMpegDecodeState* s, std::uint32_t stamp) {
  if (stamp == kNoStamp) stamp = s->lastPushed + kVideoStampStep;
  s->lastPushed = stamp;
  s->queue[s->write] = stamp;
  s->write = (s->write + 1) % s->size;
  // A full queue drops its oldest stamp, so a decoder that holds pictures back cannot overrun it.
  if (s->count == s->size) s->read = (s->read + 1) % s->size;
  else ++s->count;
}

std::uint32_t vlibMpegQueuePop(vlibMpegDecodeState* s) {
  if (s->count == 0) return s->lastPushed;
  const std::uint32_t stamp = s->queue[s->read];
  s->read = (s->read + 1) % s->size;
  --s->count;
  return stamp;
}

int vlibMpegSyncCheck(const vlibMpegDecodeState* s) {
  const vlibMpegFrameRing* pictures = s->pictures;
  const vlibMpegSoundRing* sound = s->sound;
  if (sound == nullptr || !vlibMpegState.show.load() || pictures->count->load() == 0 || sound->count->load() == 0)
    return kShow;
  const std::int32_t d = std::int32_t(sound->stamps[sound->read->load()] - pictures->stamps[pictures->read->load()]);
  if (d > kSyncWindow) return kLate;
  if (d < -kSyncWindow) return kEarly;
  return kShow;
}
