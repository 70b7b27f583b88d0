// The package motion file ("QMX_QMM"): a header, a table of tracks whose keys are rows of 16-bit
// indices into three shared value pools, the fix-up of its offsets into pointers and back, and
// the track accessors.
//
// The file is outside input: the fix-up first checks that the tables, names and key rows lie
// inside the buffer and that every index of every key row stays inside its pool (the pools reach
// at most to the end of the buffer); a refused file is left unchanged.
#pragma once

#include <cstdint>

constexpr uint32_t kQmxMotionVersion = 0x00020001;

enum : uint16_t {
  kQmxMotionPackedRotation = 0x01,
  kQmxMotionNoScale = 0x02,
  kQmxMotionNoTangents = 0x04,
  kQmxMotionPackedTranslation = 0x08,
  kQmxMotionPackedScale = 0x10,
};

struct qmxMotionTrackEntry {
  uint32_t name;
  uint8_t rowStride;
  uint8_t unused;
  uint16_t keyCount;
  uint32_t rows;
};
static_assert(sizeof(qmxMotionTrackEntry) == 12);

struct qmxMotionFile {
  char magic[8];  // "QMX_QMM"
  uint32_t version;
  uint32_t unused0;
  uint16_t flags;
  uint16_t rowStride;
  uint16_t trackCount;
  uint16_t offsetForm;  // 1 offsets, 0 pointers
  float length;
  uint32_t tracks;
  uint32_t vectorPool;  // 16-byte values
  uint32_t floatPool;   // f32
  uint32_t packedPool;  // 8-byte values (four s16)
  uint32_t unused1;
  float translationScale[4];
  float translationBias[4];
  float scaleScale[4];
  float scaleBias[4];
};
static_assert(sizeof(qmxMotionFile) == 112);

// Entries a key row needs for the file's flags: time, inverse duration and the values, plus the
// two tangent sets when the file has them.
int qmxMotionRowEntries(uint16_t flags);

int qmxMotionCheckHeader(const void* file);
// 0 done (also when already in the asked form), 3 bad magic or a damaged file, 4 wrong version.
int qmxMotionRelocate(void* file, uint32_t size);
int qmxMotionUnrelocate(void* file, uint32_t size);

int qmxMotionTrackCount(const qmxMotionFile* file);
const char* qmxMotionTrackName(const qmxMotionFile* file, int index);
int qmxMotionFindTrack(const qmxMotionFile* file, const char* name);
const qmxMotionTrackEntry* qmxMotionTrack(const qmxMotionFile* file, int index);
uint16_t qmxMotionKeyCount(const qmxMotionFile* file, int index);
float qmxMotionKeyTime(const qmxMotionFile* file, int track, int key);
int qmxMotionCopyKeyTimes(const qmxMotionFile* file, float* out, int track);
bool qmxMotionSameTracks(const qmxMotionFile* a, const qmxMotionFile* b);
namespace qmxMotion {
float GetLength(const qmxMotionFile* file);
}
