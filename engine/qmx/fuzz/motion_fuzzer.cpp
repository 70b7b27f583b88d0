// The motion reader on arbitrary bytes: a file is fixed up or refused unchanged; a fixed-up file
// is sampled in every mode and read through the accessors.
#include <cstring>
#include <vector>

#include "engine/qmx/qmxmotion.h"
#include "engine/qmx/qmxsample.h"
#include "platform/kernel/fuzz/console_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t* buffer = fuzz::consoleInput(data, size);
  if (!buffer) return 0;
  const uint32_t n = static_cast<uint32_t>(size);
  if (qmxMotionRelocate(buffer, n) == 0) {
    const qmxMotionFile* f = reinterpret_cast<const qmxMotionFile*>(buffer);
    std::vector<qmxBonePose> poses(f->trackCount);
    for (uint32_t mode : {0x000u, 0x111u, 0x222u, 0x333u})
      for (float t : {-1.0f, 0.0f, 0.5f, 7.25f, 1e9f})
        qmxMotionSamplePose(f, poses.data(), mode, t);
    for (int i = 0; i < f->trackCount; ++i) {
      std::vector<float> times(qmxMotionKeyCount(f, i));
      qmxMotionCopyKeyTimes(f, times.data(), i);
      if (const char* name = qmxMotionTrackName(f, i)) qmxMotionFindTrack(f, name);
    }
    if (qmxMotionUnrelocate(buffer, n) != 0) __builtin_trap();
  } else if (std::memcmp(buffer, data, size) != 0) {
    __builtin_trap();
  }
  return 0;
}
