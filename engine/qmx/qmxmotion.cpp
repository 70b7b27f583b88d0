/*
 * Moves a motion buffer between offset form and pointer form in place, and reads tracks and key
 * times from it. Both conversions run the same check, which reads every field through the form the
 * file is in at that moment, so one set of rules serves both directions. Only the header fields
 * and the track table are rewritten; names, key rows and pool values stay as they are. The
 * accessors follow stored addresses directly, so they need a file that has been relocated
 * successfully.
 */
#include "engine/qmx/qmxmotion.h"

#include <cstdint>
#include <cstring>

namespace {

// Fields are 32 bits wide, so pointer form can only hold addresses that fit in 32 bits. A zero
// field becomes a null pointer.
template <class T>
T* at(uint32_t address) {
  return reinterpret_cast<T*>(static_cast<uintptr_t>(address));
}

// Compares eight bytes: the seven letters and the terminating zero.
bool magicOk(const void* file) { return std::memcmp(file, "QMX_QMM", 8) == 0; }

// Checks of a file against its buffer; `pointerForm` says how its fields are to be read.
class MotionCheck {
 public:
  MotionCheck(const qmxMotionFile* file, uint32_t size, bool pointerForm)
      : base_(reinterpret_cast<uintptr_t>(file)), size_(size), pointerForm_(pointerForm) {}

  // The buffer offset a field stands for, or kAbsent when it is zero (only zero means "none": a
  // pointer below the buffer gives a negative offset, which `inside` refuses).
  static constexpr int64_t kAbsent = INT64_MIN;
  int64_t offsetOf(uint32_t field) const {
    if (field == 0) return kAbsent;
    // With the buffer at 0x1000, a pointer field of 0x1070 gives offset 0x70, and 0x0FF0 gives
    // -16.
    return pointerForm_ ? int64_t(field) - int64_t(base_) : int64_t(field);
  }
  bool inside(int64_t offset, uint64_t bytes, uint32_t align) const {
    // The offset is compared with the size first, so the subtraction cannot go below zero, and
    // comparing lengths with the remainder avoids a sum that could overflow. Alignment is tested
    // on the real address, not on the offset.
    return offset >= 0 && offset <= int64_t(size_) && bytes <= uint64_t(size_ - offset) && (base_ + offset) % align == 0;
  }
  // Number of whole values of `bytes` each between the pool's start and the buffer's end: 0 for
  // no pool or one off its alignment (no key may use it), -1 for one outside the buffer.
  int64_t poolValues(uint32_t field, uint32_t bytes, uint32_t align) const {
    const int64_t o = offsetOf(field);
    if (o == kAbsent) return 0;
    if (!inside(o, 0, 1)) return -1;
    // The division rounds down: a pool of 16-byte values starting 40 bytes before the end holds 2,
    // so index 2 is refused.
    return inside(o, 0, align) ? (size_ - o) / bytes : 0;
  }
  // Outside the header and the track table, whose words the conversion changes.
  bool clearOfTables(int64_t offset, uint64_t bytes, int64_t tables, uint64_t tableBytes) const {
    // Text or rows overlapping a converted word would change during the conversion. With two
    // tracks at offset 112 the table covers 112 to 135: data starting at 136 passes, data at 130
    // does not. A negative `tables` skips the table test and leaves only the header test.
    if (offset < int64_t(sizeof(qmxMotionFile))) return false;
    return tables < 0 || uint64_t(offset) >= uint64_t(tables) + tableBytes ||
           uint64_t(offset) + bytes <= uint64_t(tables);
  }
  const uint8_t* ptr(int64_t offset) const { return reinterpret_cast<const uint8_t*>(base_ + offset); }
  uint32_t size() const { return size_; }

 private:
  uintptr_t base_;
  uint32_t size_;
  bool pointerForm_;
};

// Tests every index the flags call for in every key of one track. The caller has already shown
// that the rows lie inside the buffer and that the stride covers the needed entries; entries
// beyond those are not looked at.
bool checkRows(const MotionCheck& c, const qmxMotionFile* f, const qmxMotionTrackEntry& t,
               const int64_t pools[3], int64_t rows) {
  const uint16_t flags = f->flags;
  const int entries = qmxMotionRowEntries(flags);
  const bool scale = !(flags & kQmxMotionNoScale);
  // Pool of each row entry: 0 vector, 1 float, 2 packed.
  auto poolOf = [&](int e) -> int {
    // The first two entries of a row, time and inverse duration, are floats. The rest repeat in
    // the order translation, rotation, scale, so with scale entries 2, 5 and 8 are translation;
    // without scale the cycle has two steps and channel 2 never occurs.
    if (e < 2) return 1;
    const int channel = scale ? (e - 2) % 3 : (e - 2) % 2;
    const uint16_t packedBit = channel == 0 ? kQmxMotionPackedTranslation
                               : channel == 1 ? kQmxMotionPackedRotation
                                              : kQmxMotionPackedScale;
    return (flags & packedBit) ? 2 : 0;
  };
  for (uint32_t k = 0; k < t.keyCount; ++k) {
    const uint8_t* row = c.ptr(rows) + 2ull * f->rowStride * k;
    for (int e = 0; e < entries; ++e) {
      uint16_t index;
      std::memcpy(&index, row + 2 * e, 2);
      // An absent or misaligned pool has count 0, so any index into it fails here.
      if (index >= pools[poolOf(e)]) return false;
    }
  }
  return true;
}

bool checkFile(const qmxMotionFile* f, uint32_t size, bool pointerForm) {
  const MotionCheck c(f, size, pointerForm);
  // Vector values are read as 16-byte aligned records. A pool field is converted with the others,
  // so one outside the buffer is refused even when no key uses it.
  const int64_t pools[3] = {c.poolValues(f->vectorPool, 16, 16), c.poolValues(f->floatPool, 4, 4),
                            c.poolValues(f->packedPool, 8, 2)};
  for (const int64_t values : pools)
    if (values < 0) return false;
  if (f->trackCount == 0) return true;
  const int64_t tables = c.offsetOf(f->tracks);
  const uint64_t tableBytes = 12ull * f->trackCount;
  if (!c.inside(tables, tableBytes, 4) || !c.clearOfTables(tables, 0, -1, 0)) return false;
  // The stride counts 16-bit entries, not bytes. A longer row is accepted, a shorter one would
  // make the reads run into the next key.
  if (f->rowStride < qmxMotionRowEntries(f->flags)) return false;
  const qmxMotionTrackEntry* tracks = reinterpret_cast<const qmxMotionTrackEntry*>(c.ptr(tables));
  for (uint32_t i = 0; i < f->trackCount; ++i) {
    const qmxMotionTrackEntry& t = tracks[i];
    const int64_t name = c.offsetOf(t.name);
    if (name != MotionCheck::kAbsent) {
      if (!c.inside(name, 1, 1)) return false;
      // The search stops at the buffer's end, so a name without a terminator is refused. The
      // length tested next includes the terminator.
      const void* nul = std::memchr(c.ptr(name), 0, size - name);
      if (!nul || !c.clearOfTables(name, static_cast<const uint8_t*>(nul) - c.ptr(name) + 1, tables, tableBytes))
        return false;
    }
    if (t.keyCount == 0) continue;
    // Accessors step through rows with the file's stride, so a track with keys must agree with it.
    if (t.rowStride != f->rowStride) return false;
    const int64_t rows = c.offsetOf(t.rows);
    const uint64_t rowBytes = 2ull * f->rowStride * t.keyCount;
    if (!c.inside(rows, rowBytes, 2) || !c.clearOfTables(rows, rowBytes, tables, tableBytes))
      return false;
    if (!checkRows(c, f, t, pools, rows)) return false;
  }
  return true;
}

// Zero stays zero in both directions, which keeps "none" distinct from the start of the buffer.
void convert(uint32_t& field, uint32_t base, int sign) {
  if (field != 0) field = sign > 0 ? field + base : field - base;
}

const qmxMotionTrackEntry* trackAt(const qmxMotionFile* file, int index) {
  if (!magicOk(file) || index < 0 || static_cast<uint32_t>(index) >= file->trackCount) return nullptr;
  return at<const qmxMotionTrackEntry>(file->tracks) + index;
}

}  // namespace

// Gives 11 entries with scale and tangents (2 + 3 * 3) and 4 with neither (2 + 2 * 1).
int qmxMotionRowEntries(uint16_t flags) {
  const int values = (flags & kQmxMotionNoScale) ? 2 : 3;
  return 2 + values * ((flags & kQmxMotionNoTangents) ? 1 : 3);
}

int qmxMotionCheckHeader(const void* file) { return magicOk(file) ? 0 : 3; }

int qmxMotionRelocate(void* data, uint32_t size) {
  qmxMotionFile* f = static_cast<qmxMotionFile*>(data);
  if (size < sizeof(qmxMotionFile) || !magicOk(f)) return 3;
  if (f->version != kQmxMotionVersion) return 4;
  // A file already in pointer form is checked as such, so one that only claims it is refused.
  if (f->offsetForm == 0) return checkFile(f, size, true) ? 0 : 3;
  if (f->offsetForm != 1 || !checkFile(f, size, false)) return 3;
  const uint32_t base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(f));
  convert(f->tracks, base, 1);
  convert(f->vectorPool, base, 1);
  convert(f->floatPool, base, 1);
  convert(f->packedPool, base, 1);
  // The table can be reached only after its own field has become a pointer.
  qmxMotionTrackEntry* tracks = at<qmxMotionTrackEntry>(f->tracks);
  for (uint32_t i = 0; i < f->trackCount; ++i) {
    convert(tracks[i].name, base, 1);
    convert(tracks[i].rows, base, 1);
  }
  f->offsetForm = 0;
  return 0;
}

int qmxMotionUnrelocate(void* data, uint32_t size) {
  qmxMotionFile* f = static_cast<qmxMotionFile*>(data);
  if (size < sizeof(qmxMotionFile) || !magicOk(f)) return 3;
  if (f->version != kQmxMotionVersion) return 4;
  if (f->offsetForm == 1) return 0;
  if (f->offsetForm != 0 || !checkFile(f, size, true)) return 3;
  const uint32_t base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(f));
  // The table's address is taken while the field is still a pointer. It may be null when the file
  // has no tracks.
  qmxMotionTrackEntry* tracks = at<qmxMotionTrackEntry>(f->tracks);
  for (uint32_t i = 0; tracks && i < f->trackCount; ++i) {
    convert(tracks[i].name, base, -1);
    convert(tracks[i].rows, base, -1);
  }
  convert(f->vectorPool, base, -1);
  convert(f->floatPool, base, -1);
  convert(f->packedPool, base, -1);
  convert(f->tracks, base, -1);
  f->offsetForm = 1;
  return 0;
}

int qmxMotionTrackCount(const qmxMotionFile* file) { return magicOk(file) ? file->trackCount : -1; }

const char* qmxMotionTrackName(const qmxMotionFile* file, int index) {
  // Only the low 16 bits of the index count: 65536 selects track 0, while -1 becomes 65535, which
  // is never below a 16-bit track count and so gives null.
  const qmxMotionTrackEntry* t = trackAt(file, index & 0xFFFF);
  return t ? at<const char>(t->name) : nullptr;
}

// Unnamed tracks are skipped, and among equal names the lowest index wins. Returns -1 when nothing
// matches.
int qmxMotionFindTrack(const qmxMotionFile* file, const char* name) {
  const qmxMotionTrackEntry* tracks = at<const qmxMotionTrackEntry>(file->tracks);
  for (int i = 0; i < file->trackCount; ++i) {
    const char* n = at<const char>(tracks[i].name);
    if (n && std::strcmp(n, name) == 0) return i;
  }
  return -1;
}

const qmxMotionTrackEntry* qmxMotionTrack(const qmxMotionFile* file, int index) {
  return trackAt(file, index & 0xFFFF);
}

uint16_t qmxMotionKeyCount(const qmxMotionFile* file, int index) {
  const qmxMotionTrackEntry* t = trackAt(file, index);
  // Unlike the name lookup, the index is not masked, so 65536 is out of range here and yields
  // 0xFFFF.
  return t ? t->keyCount : 0xFFFF;
}

float qmxMotionKeyTime(const qmxMotionFile* file, int track, int key) {
  const qmxMotionTrackEntry* t = trackAt(file, track);
  if (!t || key < 0 || key >= t->keyCount) return 0.0f;
  // A row's first entry is an index into the float pool, not the time itself. With a stride of 11,
  // key 2 starts 22 entries into the rows.
  const uint16_t* row = at<const uint16_t>(t->rows) + file->rowStride * key;
  return at<const float>(file->floatPool)[row[0]];
}

// `out` needs room for the track's key count. Returns the track index on success and 0xFFFF for an
// invalid one, in which case nothing is written.
int qmxMotionCopyKeyTimes(const qmxMotionFile* file, float* out, int track) {
  const qmxMotionTrackEntry* t = trackAt(file, track);
  if (!t) return 0xFFFF;
  for (int k = 0; k < t->keyCount; ++k) out[k] = qmxMotionKeyTime(file, track, k);
  return track;
}

// Names are compared position by position, so the same tracks in another order do not match. Two
// unnamed tracks count as equal; keys, flags and length play no part.
bool qmxMotionSameTracks(const qmxMotionFile* a, const qmxMotionFile* b) {
  if (a->trackCount != b->trackCount) return false;
  for (int i = 0; i < a->trackCount; ++i) {
    const char* na = qmxMotionTrackName(a, i);
    const char* nb = qmxMotionTrackName(b, i);
    if ((na == nullptr) != (nb == nullptr) || (na && std::strcmp(na, nb) != 0)) return false;
  }
  return true;
}

namespace qmxMotion {
float GetLength(const qmxMotionFile* file) { return file->length; }
}  // namespace qmxMotion
