// The motion reader on arbitrary bytes: a file is fixed up or refused unchanged; a fixed-up file
// is sampled in every mode and read through the accessors.
#include <cstring>
#include <vector>

#include "engine/qmx/qmxmotion.h"
#include "engine/qmx/qmxsample.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (4u << 20)) return 0;
  uint8_t* buffer = static_cast<uint8_t*>(platform::memory::allocate(sce::kPartitionUser, size + 16, 64, false));
  if (!buffer) return 0;
  std::memcpy(buffer, data, size);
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
  platform::memory::release(buffer);
  return 0;
}
