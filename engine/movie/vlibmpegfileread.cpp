// The movie player's reader thread: feeds the platform ring buffer from the movie file, at most 8
// packets a pass, and wakes the decoder after every pass.
#include "engine/movie/vlibmpegint.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibsystem.h"

using namespace vlibmpeg;

namespace {
constexpr int kPacketsPerPass = 8;
constexpr SceUInt kQuitSleepUs = 50'000;
constexpr SceUInt kBusySleepUs = 1'000;
constexpr SceUInt kIdleSleepUs = 4'000;

// Packets to put in one pass: 8 when 8 are free, else all free ones; without looping never more
// than what is left of the stream.
int PacketsToPut(const vlibMpegReader& r, int free, std::int64_t total) {
  if (free >= kPacketsPerPass) return kPacketsPerPass;
  if (r.loopOffset != 0) return free;
  const std::int64_t left = (std::int64_t(r.streamSize) - total) / kPacketBytes;
  return int(left < free ? left : free);
}
}  // namespace

int vlibMpegReadThread(SceSize, void* argp) {
  const vlibMpegReader r = *static_cast<const vlibMpegReader*>(argp);
  vlibStackCheck();
  std::int64_t total = 0;  // bytes put
  int led = 0;
  while (r.status->load() != kReaderStop) {
    vlibStackCheckAt("vlibmpegfileread", 103);
    vlibSetDebugLed(2, led ^= 1);
    if (vlibIsQuit()) {
      sceKernelDelayThread(kQuitSleepUs);
      continue;
    }
    int put = 0;
    const int free = sceMpegRingbufferAvailableSize(r.ring);
    if (r.status->load() == kReading && free > 0) {
      put = sceMpegRingbufferPut(r.ring, PacketsToPut(r, free, total), free);
      if (put < 0) {
        r.status->store(kReadError);
        put = 0;
      } else if (put == 0) {
        r.status->store(kEndOfData);
      }
    }
    sceKernelSignalSema(r.decodeSleep, 1);
    total += std::int64_t(put) * kPacketBytes;
    if (r.loopOffset == 0 && total == r.streamSize && r.status->load() == kReading) r.status->store(kEndOfData);
    sceKernelDelayThread(put > 0 ? kBusySleepUs : kIdleSleepUs);
  }
  vlibStackCheckQuick();
  sceKernelExitThread(0);
  return 0;
}
