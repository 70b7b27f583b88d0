/*
 * Checks GMO model files, copies one model out of a file into its own memory, poses it from
 * keyframed motions and draws it through GU. Loading has two passes: the first checks offsets,
 * counts and ranges and adds up the sizes, the second copies without checking again and so may
 * only follow a successful first pass. Clones share the copied records through a reference count,
 * while pose, texture choices and playback state belong to each model. Posed drawing uses the
 * matrices of the last update, so a new time, motion or world matrix shows only after another
 * update.
 */
#include "platform/graphics/model/gmo.h"

#include <cmath>
#include <cstring>

#include "platform/graphics/gu.h"
#include "platform/graphics/gum.h"
#include "platform/graphics/picture.h"
#include "platform/kernel/memory.h"

namespace {

// ---- Records in memory ------------------------------------------------------------------------------

struct Frame {
  // Strictly increasing from frame to frame within a key, which checkKey enforces and sample
  // relies on when it divides by the gap between two times.
  float time;
  float translation[3];
  float rotation[3];
};
// Animates one part. The frames pointer leads into the shared records block, so a key owns
// nothing, and frameCount is at least 1.
struct Key {
  char name[sce::kGmoNameBytes];
  int part;
  int frameCount;
  const Frame* frames;
};
struct Motion {
  char name[sce::kGmoNameBytes];
  float length;
  int keyCount;
  const Key* keys;
};
// The parent is -1 for a root or the index of an earlier part, and the texture is -1 or an index
// into the texture table. The vertices pointer stays null when vertexCount is 0.
struct Part {
  char name[sce::kGmoNameBytes];
  ScePspFMatrix4 local;
  int parent;
  int texture;
  int vertexType;
  int primitive;
  int vertexCount;
  const void* vertices;
};
struct Texture {
  char name[sce::kGmoTextureNameBytes];
  SceGimPicture* embedded;  // owned; null for a texture found by name or handed to the name hook
  SceGimPicture* picture;   // what the lookup gave, or the embedded picture
};

// What every clone of a loaded model shares: read-only after the load.
struct Shared {
  // Starts at 1 for the model that loaded the file. Each clone adds one, and dropShared frees the
  // whole set when the last holder lets go.
  int references;
  int partCount, textureCount, motionCount;
  Part* parts;
  Texture* textures;
  Motion* motions;
  void* records;   // parts, textures, motions, keys and frames
  void* geometry;  // vertices, in the GE work area
};

}  // namespace

// The texture table and the pose lie in a single block that starts at textures, so only that
// pointer is ever given back. A motion of -1 means none, and the range fields count only while
// ranged is set.
struct SceGmoModel {
  Shared* shared;
  SceGimPicture** textures;  // per model: replacements stay with the clone that made them
  ScePspFMatrix4* pose;      // per part: world matrix of the last update
  ScePspFMatrix4 world;
  int motion;
  float time, speed, rangeStart, rangeEnd;
  int loop, ranged;
};

namespace {

// ---- Memory: hooks and work areas -------------------------------------------------------------------

void* defaultAlloc(unsigned int size) { return platform::memory::allocate(2, size, 64, false); }
void defaultFree(void* p) { platform::memory::release(p); }
// With no lookup hook, a texture known only by name has no picture and its parts are drawn
// untextured.
SceGimPicture* noLookup(const char*) { return nullptr; }
// Any result other than 1 leaves the embedded picture owned by the library, so the default keeps
// it.
int noName(const char*, SceGimPicture*) { return 0; }

struct Area {
  SceGmoAlloc alloc = defaultAlloc;
  SceGmoFree free = defaultFree;
  // Compared with the accounted sizes only; the 16-byte heads are not counted against it.
  unsigned int limit = 0;  // 0: none
  unsigned int alignment = 16;
  unsigned int used = 0;
};

struct Library {
  Area areas[2];
  SceGmoTextureLookup lookup = noLookup;
  SceGmoTextureName name = noName;
};
Library& L() {
  static Library library;
  return library;
}

// Every block starts with a 16-byte head giving its accounted size, so a free can give it back.
constexpr unsigned int kHead = 16;

// Rounds the size up to the area's alignment and charges that to the area. With alignment 16, a
// request for 100 bytes costs 112 and asks the allocator for 128. The alignment shapes the size,
// not the address, which follows from the allocator's block plus 16.
void* take(int which, size_t size) {
  Area& a = L().areas[which];
  size_t align = a.alignment ? a.alignment : 1;
  size_t cost = (size + align - 1) / align * align;
  // A request for 0 bytes fails just like a full area, so callers must not ask for nothing. The
  // upper bound keeps the cost plus its head within an unsigned int.
  if (size == 0 || cost > 0x7FFFFFFFu - kHead || (a.limit && a.used + cost > a.limit)) return nullptr;
  auto* block = static_cast<unsigned char*>(a.alloc(unsigned(cost + kHead)));
  if (!block) return nullptr;
  std::memcpy(block, &cost, sizeof cost);
  a.used += unsigned(cost);
  return block + kHead;
}

void give(int which, void* p) {
  if (!p) return;
  Area& a = L().areas[which];
  auto* block = static_cast<unsigned char*>(p) - kHead;
  size_t cost;
  // The cost is read back from the head, not worked out again, so the count stays right even if
  // the area's alignment has changed since the block was taken.
  std::memcpy(&cost, block, sizeof cost);
  a.used -= unsigned(cost);
  a.free(block);
}

// ---- Reading the file -------------------------------------------------------------------------------

constexpr size_t kFileHead = 16, kModelHead = 32, kPartBytes = 112, kTextureBytes = 40;
constexpr size_t kMotionBytes = 32, kKeyBytes = 32, kFrameBytes = 28;

// Bounds-checked little-endian reads from the file's bytes.
struct Bytes {
  const unsigned char* data;
  size_t size;

  // Subtracting instead of adding keeps huge offsets from wrapping round. With size 100, offset 90
  // and length 20, the test is 20 <= 10 and fails. The read methods below do not check, so this
  // has to come first.
  bool has(uint64_t offset, uint64_t length) const { return offset <= size && length <= size - offset; }
  uint32_t u32(size_t at) const {
    return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 | uint32_t(data[at + 3]) << 24;
  }
  uint16_t u16(size_t at) const { return uint16_t(data[at] | data[at + 1] << 8); }
  float f32(size_t at) const {
    uint32_t bits = u32(at);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  // A NUL-terminated name of at most `bytes` - 1 characters.
  bool name(size_t at, size_t bytes) const { return std::memchr(data + at, 0, bytes) != nullptr; }
};

// Bytes of one vertex of a GE vertex type the library accepts, 0 for any other type.
int vertexSize(uint32_t type) {
  static constexpr int kSize[4] = {0, 1, 2, 4};
  uint32_t tex = type & 3, colour = (type >> 2) & 7, normal = (type >> 5) & 3, position = (type >> 7) & 3;
  uint32_t known = 3 | 7 << 2 | 3 << 5 | 3 << 7;
  // Position is required and colour codes 1 to 3 are refused. Any bit outside the four fields,
  // such as weights, indices or the 2D transform, also rejects the type.
  if ((type & ~known) || position == 0 || (colour != 0 && colour < 4)) return 0;
  int offset = 0, largest = 1;
  auto place = [&](int align, int bytes) {
    offset = (offset + align - 1) & ~(align - 1);
    offset += bytes;
    if (align > largest) largest = align;
  };
  if (tex) place(kSize[tex], 2 * kSize[tex]);
  if (colour) place(colour == 7 ? 4 : 2, colour == 7 ? 4 : 2);
  if (normal) place(kSize[normal], 3 * kSize[normal]);
  place(kSize[position], 3 * kSize[position]);
  return (offset + largest - 1) & ~(largest - 1);
}

// A NaN or infinity in a parent's matrix would spread to its children when the pose is composed.
// The caller must have checked that the values lie inside the file.
bool finite(const Bytes& b, size_t at, int count) {
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(b.f32(at + size_t(i) * 4))) return false;
  return true;
}

// What a model needs in memory, gathered while it is checked.
struct Plan {
  size_t model;  // offset of its header
  int parts, textures, motions, keys, frames;
  size_t geometry;  // vertex bytes, each part's rounded up to 16
};

// Rounds up to a multiple of 16: 20 becomes 32, and 32 stays 32.
constexpr size_t round16(size_t n) { return (n + 15) & ~size_t(15); }

// The file header; the bytes are cut to the size the header gives.
bool checkHead(Bytes& b, int* models) {
  if (!b.data || !b.has(0, kFileHead) || std::memcmp(b.data, "GMO\0", 4) != 0 || b.u16(4) != 1) return false;
  int count = b.u16(6);
  uint32_t fileSize = b.u32(8), table = b.u32(12);
  if (count < 1 || count > sce::kGmoMaxModels || fileSize < kFileHead || fileSize > b.size) return false;
  // From here on offsets are measured against the declared size, so bytes after it count as
  // outside the file. The line above made sure this can only shrink the range.
  b.size = fileSize;
  if (!b.has(table, uint64_t(count) * 4)) return false;
  *models = count;
  return true;
}

bool checkPart(const Bytes& b, size_t at, int index, int textures, Plan& plan) {
  if (!b.name(at, sce::kGmoNameBytes) || !finite(b, at + 16, 16)) return false;
  auto parent = int32_t(b.u32(at + 80)), texture = int32_t(b.u32(at + 84));
  uint32_t type = b.u32(at + 88), primitive = b.u32(at + 92), count = b.u32(at + 96);
  uint32_t offset = b.u32(at + 100), bytes = b.u32(at + 104);
  // Requiring a parent with a lower index rules out cycles and lets the update compose the
  // hierarchy in one forward pass.
  if (parent < -1 || parent >= index || texture < -1 || texture >= textures) return false;
  // A part without vertices is allowed, for example as a joint for other parts. Its vertex type
  // and primitive are not looked at.
  if (count == 0) return bytes == 0;
  int size = vertexSize(type);
  if (size == 0 || primitive < 3 || primitive > 5 || count > 0xFFFF) return false;
  // A triangle list needs whole triangles, so 7 vertices are refused; a strip or fan needs at
  // least 3.
  if (primitive == sce::kGuTriangles ? count % 3 != 0 : count < 3) return false;
  // The stored byte count must equal count times vertex size, because build copies that many bytes
  // while drawing goes by the count. The product is taken in 64 bits so it cannot wrap.
  if (uint64_t(count) * uint64_t(size) != bytes || !b.has(offset, bytes)) return false;
  plan.geometry += round16(bytes);
  return true;
}

bool checkTexture(const Bytes& b, size_t at) {
  uint32_t offset = b.u32(at + 32), size = b.u32(at + 36);
  if (!b.name(at, sce::kGmoTextureNameBytes)) return false;
  // Offset 0 marks a texture found by name and must come with size 0; otherwise the size must be
  // positive. buildTextures relies on this when it tests the size alone. The picture's own
  // contents are examined only at load.
  return offset == 0 ? size == 0 : size > 0 && b.has(offset, size);
}

bool checkKey(const Bytes& b, size_t at, int parts, Plan& plan) {
  uint32_t part = b.u32(at + 16), frames = b.u32(at + 20), offset = b.u32(at + 24);
  if (!b.name(at, sce::kGmoNameBytes) || part >= uint32_t(parts)) return false;
  if (frames < 1 || frames > uint32_t(sce::kGmoMaxFrames) || !b.has(offset, uint64_t(frames) * kFrameBytes)) return false;
  for (uint32_t f = 0; f < frames; ++f) {
    size_t frame = offset + f * kFrameBytes;
    if (!finite(b, frame, 7)) return false;
    // Equal times are refused as well as falling ones. The comparison reads the previous frame,
    // which an earlier turn of the loop has already found finite.
    if (f > 0 && !(b.f32(frame) > b.f32(frame - kFrameBytes))) return false;
  }
  plan.frames += int(frames);
  return true;
}

bool checkMotion(const Bytes& b, size_t at, int parts, Plan& plan) {
  float length = b.f32(at + 16);
  uint32_t keys = b.u32(at + 20), offset = b.u32(at + 24);
  // A positive length gives looping a non-zero span when no range is set.
  if (!b.name(at, sce::kGmoNameBytes) || !std::isfinite(length) || !(length > 0.0f)) return false;
  if (keys > uint32_t(sce::kGmoMaxKeys) || !b.has(offset, uint64_t(keys) * kKeyBytes)) return false;
  for (uint32_t k = 0; k < keys; ++k)
    if (!checkKey(b, offset + k * kKeyBytes, parts, plan)) return false;
  plan.keys += int(keys);
  return true;
}

// Checks model `index` in full and sizes what it needs.
bool checkModel(const Bytes& b, int index, Plan& plan) {
  plan = {};
  plan.model = b.u32(b.u32(12) + size_t(index) * 4);
  if (!b.has(plan.model, kModelHead)) return false;
  size_t m = plan.model;
  uint32_t parts = b.u32(m), textures = b.u32(m + 8), motions = b.u32(m + 16);
  // Limits the counts before they are multiplied by record sizes and before any loop runs over
  // them.
  if (parts < 1 || parts > uint32_t(sce::kGmoMaxParts) || textures > uint32_t(sce::kGmoMaxTextures) ||
      motions > uint32_t(sce::kGmoMaxMotions))
    return false;
  plan.parts = int(parts);
  plan.textures = int(textures);
  plan.motions = int(motions);
  size_t partAt = b.u32(m + 4), textureAt = b.u32(m + 12), motionAt = b.u32(m + 20);
  if (!b.has(partAt, parts * kPartBytes) || !b.has(textureAt, textures * kTextureBytes) ||
      !b.has(motionAt, motions * kMotionBytes))
    return false;
  for (uint32_t i = 0; i < parts; ++i)
    if (!checkPart(b, partAt + i * kPartBytes, int(i), int(textures), plan)) return false;
  for (uint32_t i = 0; i < textures; ++i)
    if (!checkTexture(b, textureAt + i * kTextureBytes)) return false;
  for (uint32_t i = 0; i < motions; ++i)
    if (!checkMotion(b, motionAt + i * kMotionBytes, int(parts), plan)) return false;
  return true;
}

// ---- Building a model from a checked file -----------------------------------------------------------

template <typename T>
T* carve(unsigned char*& cursor, int count) {
  auto* p = reinterpret_cast<T*>(cursor);
  cursor += round16(sizeof(T) * size_t(count));
  return p;
}

void readMatrix(const Bytes& b, size_t at, ScePspFMatrix4& m) {
  float* f = &m.x.x;
  for (int i = 0; i < 16; ++i) f[i] = b.f32(at + size_t(i) * 4);
}

// Also cleans up a half-built set: a null texture table is skipped, and give ignores null blocks.
// The pictures go first, because the table pointing to them lies in the records block.
void freeShared(Shared* s) {
  for (int i = 0; s->textures && i < s->textureCount; ++i)
    if (s->textures[i].embedded) sceGimPictureDelete(s->textures[i].embedded);
  give(sce::kGmoAreaGe, s->geometry);
  give(sce::kGmoAreaMemory, s->records);
  give(sce::kGmoAreaMemory, s);
}

// An embedded picture the picture library refuses makes the file damaged.
int buildTextures(const Bytes& b, size_t at, Shared& s) {
  for (int i = 0; i < s.textureCount; ++i) {
    size_t rec = at + size_t(i) * kTextureBytes;
    Texture& t = s.textures[i];
    std::memcpy(t.name, b.data + rec, sizeof t.name);
    uint32_t offset = b.u32(rec + 32), size = b.u32(rec + 36);
    if (size == 0) {
      // The result is borrowed: embedded stays null, so the picture is never deleted here. A null
      // result is accepted and leaves the texture without a picture.
      t.picture = L().lookup(t.name);
      continue;
    }
    t.embedded = sceGimPictureCreate();
    if (!t.embedded) return sce::kGmoErrorMemory;
    // The picture is already stored in embedded at this point, so when the load fails, freeShared
    // still finds it and deletes it.
    int result = sceGimPictureLoad(t.embedded, b.data + offset, size);
    if (result != 0) return result == sce::kPictureErrorMemory ? sce::kGmoErrorMemory : sce::kGmoErrorFormat;
    t.picture = t.embedded;
    // After a handover the picture stays in use through t.picture, so the hook's owner must keep
    // it alive as long as models draw with it.
    if (L().name(t.name, t.embedded) == 1) t.embedded = nullptr;  // the hook's now
  }
  return 0;
}

// The keys and frames cursors run on across all motions, giving each a consecutive slice. If
// motion 0 has 2 keys, motion 1 starts at the third. The totals match the plan because checkMotion
// and checkKey counted the same records.
void buildMotions(const Bytes& b, size_t at, Shared& s, Key* keys, Frame* frames) {
  for (int i = 0; i < s.motionCount; ++i) {
    size_t rec = at + size_t(i) * kMotionBytes;
    Motion& m = s.motions[i];
    std::memcpy(m.name, b.data + rec, sizeof m.name);
    m.length = b.f32(rec + 16);
    m.keyCount = int(b.u32(rec + 20));
    m.keys = keys;
    size_t keyAt = b.u32(rec + 24);
    for (int k = 0; k < m.keyCount; ++k, ++keys) {
      size_t kr = keyAt + size_t(k) * kKeyBytes;
      std::memcpy(keys->name, b.data + kr, sizeof keys->name);
      keys->part = int(b.u32(kr + 16));
      keys->frameCount = int(b.u32(kr + 20));
      keys->frames = frames;
      size_t frameAt = b.u32(kr + 24);
      for (int f = 0; f < keys->frameCount; ++f, ++frames) {
        size_t fr = frameAt + size_t(f) * kFrameBytes;
        frames->time = b.f32(fr);
        for (int c = 0; c < 3; ++c) {
          frames->translation[c] = b.f32(fr + 4 + size_t(c) * 4);
          frames->rotation[c] = b.f32(fr + 16 + size_t(c) * 4);
        }
      }
    }
  }
}

Shared* build(const Bytes& b, const Plan& plan, int* error) {
  *error = sce::kGmoErrorMemory;
  auto* s = static_cast<Shared*>(take(sce::kGmoAreaMemory, sizeof(Shared)));
  if (!s) return nullptr;
  *s = {};
  s->references = 1;
  size_t bytes = round16(sizeof(Part) * size_t(plan.parts)) + round16(sizeof(Texture) * size_t(plan.textures)) +
                 round16(sizeof(Motion) * size_t(plan.motions)) + round16(sizeof(Key) * size_t(plan.keys)) +
                 round16(sizeof(Frame) * size_t(plan.frames));
  s->records = take(sce::kGmoAreaMemory, bytes);
  // Geometry is requested only when there is some, since take answers a zero size with null and
  // that would look like a lack of memory.
  s->geometry = plan.geometry ? take(sce::kGmoAreaGe, plan.geometry) : nullptr;
  if (!s->records || (plan.geometry && !s->geometry)) {
    freeShared(s);
    return nullptr;
  }
  // Zeroed records keep every texture's embedded pointer null until it is made, so a failure
  // midway deletes only pictures that exist. Parts without vertices keep their null pointer the
  // same way.
  std::memset(s->records, 0, bytes);
  auto* cursor = static_cast<unsigned char*>(s->records);
  s->parts = carve<Part>(cursor, plan.parts);
  s->textures = carve<Texture>(cursor, plan.textures);
  s->motions = carve<Motion>(cursor, plan.motions);
  Key* keys = carve<Key>(cursor, plan.keys);
  Frame* frames = carve<Frame>(cursor, plan.frames);
  s->partCount = plan.parts;
  s->textureCount = plan.textures;
  s->motionCount = plan.motions;

  auto* vertices = static_cast<unsigned char*>(s->geometry);
  size_t partAt = b.u32(plan.model + 4);
  for (int i = 0; i < plan.parts; ++i) {
    size_t rec = partAt + size_t(i) * kPartBytes;
    Part& p = s->parts[i];
    std::memcpy(p.name, b.data + rec, sizeof p.name);
    readMatrix(b, rec + 16, p.local);
    p.parent = int32_t(b.u32(rec + 80));
    p.texture = int32_t(b.u32(rec + 84));
    p.vertexType = int(b.u32(rec + 88));
    p.primitive = int(b.u32(rec + 92));
    p.vertexCount = int(b.u32(rec + 96));
    if (p.vertexCount == 0) continue;
    uint32_t size = b.u32(rec + 104);
    std::memcpy(vertices, b.data + b.u32(rec + 100), size);
    p.vertices = vertices;
    // Advances by the same rounding checkPart used for plan.geometry, so the copies fill the block
    // exactly and each part starts at a multiple of 16 from its beginning.
    vertices += round16(size);
  }
  buildMotions(b, b.u32(plan.model + 20), *s, keys, frames);
  *error = buildTextures(b, b.u32(plan.model + 12), *s);
  if (*error != 0) {
    freeShared(s);
    return nullptr;
  }
  return s;
}

// ---- Posing -----------------------------------------------------------------------------------------

ScePspFMatrix4 identity() { return platform::gum::identity(); }

ScePspFMatrix4 multiply(const ScePspFMatrix4& a, const ScePspFMatrix4& b) {
  ScePspFMatrix4 out;
  platform::gum::multiply(&out, a, b);
  return out;
}

// Rotation about x, then y, then z (row vectors), with the translation in row 3.
ScePspFMatrix4 frameMatrix(const float t[3], const float r[3]) {
  float cx = std::cos(r[0]), sx = std::sin(r[0]), cy = std::cos(r[1]), sy = std::sin(r[1]);
  float cz = std::cos(r[2]), sz = std::sin(r[2]);
  ScePspFMatrix4 rx = identity(), ry = identity(), rz = identity();
  rx.y = {0, cx, sx, 0};
  rx.z = {0, -sx, cx, 0};
  ry.x = {cy, 0, -sy, 0};
  ry.z = {sy, 0, cy, 0};
  rz.x = {cz, sz, 0, 0};
  rz.y = {-sz, cz, 0, 0};
  // The leftmost factor acts first on a row vector, so x turns first, unlike in sceGumRotateXYZ.
  // The translation is written in afterwards and is therefore not rotated.
  ScePspFMatrix4 m = multiply(multiply(rx, ry), rz);
  m.w = {t[0], t[1], t[2], 1.0f};
  return m;
}

// Holds the first or last frame outside the key's time span and interpolates between neighbours
// inside it. With frames at 0 and 10, time 4 gives a weight of 0.4. Angles are blended as plain
// numbers, so going from 3 to -3 passes through 0, not the short way round.
ScePspFMatrix4 sample(const Key& key, float time) {
  const Frame* f = key.frames;
  int last = key.frameCount - 1;
  if (time <= f[0].time) return frameMatrix(f[0].translation, f[0].rotation);
  if (time >= f[last].time) return frameMatrix(f[last].translation, f[last].rotation);
  int i = 0;
  while (f[i + 1].time < time) ++i;
  float w = (time - f[i].time) / (f[i + 1].time - f[i].time);
  float t[3], r[3];
  for (int c = 0; c < 3; ++c) {
    t[c] = f[i].translation[c] + (f[i + 1].translation[c] - f[i].translation[c]) * w;
    r[c] = f[i].rotation[c] + (f[i + 1].rotation[c] - f[i].rotation[c]) * w;
  }
  return frameMatrix(t, r);
}

const Shared* shared(const SceGmoModel* m) { return m ? m->shared : nullptr; }

// Works on an empty model too, as each pointer may be null. Pictures set as replacements are not
// deleted; only the table holding them is.
void dropShared(SceGmoModel* m) {
  if (m->shared && --m->shared->references == 0) freeShared(m->shared);
  give(sce::kGmoAreaMemory, m->textures);
  m->shared = nullptr;
  m->textures = nullptr;
  m->pose = nullptr;
}

// The per-model arrays: texture pictures, then the part matrices.
bool attach(SceGmoModel* m, Shared* s, SceGimPicture* const* textures) {
  // Rounded so that the matrices behind the table keep the 16-byte alignment their type demands.
  size_t texBytes = round16(sizeof(SceGimPicture*) * size_t(s->textureCount));
  auto* block = static_cast<unsigned char*>(
      take(sce::kGmoAreaMemory, texBytes + sizeof(ScePspFMatrix4) * size_t(s->partCount)));
  if (!block) return false;
  m->shared = s;
  m->textures = reinterpret_cast<SceGimPicture**>(block);
  m->pose = reinterpret_cast<ScePspFMatrix4*>(block + texBytes);
  for (int i = 0; i < s->textureCount; ++i) m->textures[i] = textures ? textures[i] : s->textures[i].picture;
  for (int i = 0; i < s->partCount; ++i) m->pose[i] = identity();
  return true;
}

}  // namespace

// ---- Hooks and work areas ---------------------------------------------------------------------------

void sceGmoSetMemoryHooks(SceGmoAlloc alloc, SceGmoFree free) {
  L().areas[0].alloc = alloc && free ? alloc : defaultAlloc;
  L().areas[0].free = alloc && free ? free : defaultFree;
}

void sceGmoSetVideoMemoryHooks(SceGmoAlloc alloc, SceGmoFree free) {
  L().areas[1].alloc = alloc && free ? alloc : defaultAlloc;
  L().areas[1].free = alloc && free ? free : defaultFree;
}

void sceGmoSetTextureHooks(SceGmoTextureLookup lookup, SceGmoTextureName name) {
  L().lookup = lookup ? lookup : noLookup;
  L().name = name ? name : noName;
}

int sceGmoSetWorkArea(int area, unsigned int size, unsigned int alignment) {
  // A power of two has one bit set, so it shares none with the number below it. 16 & 15 is 0 and
  // passes; 48 & 47 is 32 and is refused.
  if (area < 0 || area > 1 || alignment == 0 || (alignment & (alignment - 1))) return sce::kGmoErrorArgument;
  L().areas[area].limit = size;
  L().areas[area].alignment = alignment;
  return 0;
}

// Frees no blocks. It lifts the limits and restores the alignment, while the used counts carry on
// until the models are deleted.
void sceGmoReleaseWorkArea() {
  for (Area& a : L().areas) {
    a.limit = 0;
    a.alignment = 16;
  }
}

unsigned int sceGmoGetWorkAreaUsed(int area) { return area == 0 || area == 1 ? L().areas[area].used : 0; }

// ---- Files ------------------------------------------------------------------------------------------

int sceGmoCheckFile(const void* data, size_t size) {
  Bytes b{static_cast<const unsigned char*>(data), size};
  int models;
  if (!checkHead(b, &models)) return 0;
  Plan plan;
  for (int i = 0; i < models; ++i)
    if (!checkModel(b, i, plan)) return 0;
  return 1;
}

// On success the result is the number of models in the file, whichever index was asked for, and
// only the model at that index is checked.
int sceGmoParseHeader(const void* data, size_t size, int index) {
  Bytes b{static_cast<const unsigned char*>(data), size};
  int models;
  if (!checkHead(b, &models)) return sce::kGmoErrorFormat;
  Plan plan;
  if (index < 0 || index >= models) return sce::kGmoErrorArgument;
  return checkModel(b, index, plan) ? models : sce::kGmoErrorFormat;
}

// ---- Models -----------------------------------------------------------------------------------------

SceGmoModel* sceGmoModelCreate() {
  auto* m = static_cast<SceGmoModel*>(take(sce::kGmoAreaMemory, sizeof(SceGmoModel)));
  if (!m) return nullptr;
  // Null pointers mark the model as empty, which lets a first load or a delete pass through
  // dropShared without special cases.
  std::memset(static_cast<void*>(m), 0, sizeof *m);
  sceGmoModelSetDefaults(m);
  return m;
}

int sceGmoModelLoad(SceGmoModel* model, const void* data, size_t size, int index) {
  if (!model) return sce::kGmoErrorArgument;
  // The old contents go before the new file is checked, so a failed load leaves an empty model
  // with default settings, not the previous one.
  dropShared(model);
  sceGmoModelSetDefaults(model);
  Bytes b{static_cast<const unsigned char*>(data), size};
  int models;
  Plan plan;
  if (!checkHead(b, &models) || index < 0 || index >= models || !checkModel(b, index, plan))
    return sce::kGmoErrorFormat;
  int error;
  Shared* s = build(b, plan, &error);
  if (!s) return error;
  if (!attach(model, s, nullptr)) {
    freeShared(s);
    return sce::kGmoErrorMemory;
  }
  return 0;
}

SceGmoModel* sceGmoModelClone(const SceGmoModel* source) {
  if (!source) return nullptr;
  SceGmoModel* m = sceGmoModelCreate();
  // Cloning an empty model yields a fresh one with defaults; the source's world matrix and
  // playback settings are not carried over.
  if (!m || !source->shared) return m;
  // The clone gets the source's current pictures, replacements included. If this fails, m->shared
  // is still null, so the delete leaves the source's count alone.
  if (!attach(m, source->shared, source->textures)) {
    sceGmoModelDelete(m);
    return nullptr;
  }
  ++m->shared->references;
  m->world = source->world;
  m->motion = source->motion;
  m->time = source->time;
  m->speed = source->speed;
  m->rangeStart = source->rangeStart;
  m->rangeEnd = source->rangeEnd;
  m->loop = source->loop;
  m->ranged = source->ranged;
  for (int i = 0; i < m->shared->partCount; ++i) m->pose[i] = source->pose[i];
  return m;
}

void sceGmoModelDelete(SceGmoModel* model) {
  if (!model) return;
  dropShared(model);
  give(sce::kGmoAreaMemory, model);
}

// Resets placement and playback only. Loaded data, replaced textures and the last computed pose
// stay as they are.
void sceGmoModelSetDefaults(SceGmoModel* model) {
  if (!model) return;
  model->world = identity();
  model->motion = -1;
  model->time = 0.0f;
  model->speed = 1.0f;
  model->loop = 0;
  model->ranged = 0;
  model->rangeStart = model->rangeEnd = 0.0f;
}

void sceGmoModelSetWorldMatrix(SceGmoModel* model, const ScePspFMatrix4* matrix) {
  if (model && matrix) model->world = *matrix;
}

// ---- Motions ----------------------------------------------------------------------------------------

int sceGmoModelSetMotion(SceGmoModel* model, int motion, float startTime) {
  const Shared* s = shared(model);
  if (!s) return sce::kGmoErrorArgument;
  // An index out of range selects no motion and still returns 0, so the next update shows the
  // parts' local matrices.
  model->motion = motion >= 0 && motion < s->motionCount ? motion : -1;
  model->time = std::isfinite(startTime) ? startTime : 0.0f;
  return 0;
}

int sceGmoModelGetMotion(const SceGmoModel* model) { return model ? model->motion : -1; }

void sceGmoModelSetMotionLoop(SceGmoModel* model, int loop) {
  if (model) model->loop = loop ? 1 : 0;
}

void sceGmoModelSetMotionRange(SceGmoModel* model, float start, float end) {
  if (!model || !std::isfinite(start) || !std::isfinite(end) || start > end) return;
  // Giving 0 for both ends lifts the range and brings back the full motion length. The current
  // time is moved into a new range only by the next advance.
  model->ranged = !(start == 0.0f && end == 0.0f);
  model->rangeStart = start;
  model->rangeEnd = end;
}

void sceGmoModelSetMotionSpeed(SceGmoModel* model, float speed) {
  // A negative speed plays backwards; advancing wraps or stops at the start in that case.
  if (model && std::isfinite(speed)) model->speed = speed;
}

float sceGmoModelAdvanceMotion(SceGmoModel* model, float step) {
  const Shared* s = shared(model);
  if (!s || model->motion < 0 || !std::isfinite(step)) return model ? model->time : 0.0f;
  float start = model->ranged ? model->rangeStart : 0.0f;
  float end = model->ranged ? model->rangeEnd : s->motions[model->motion].length;
  float span = end - start, t = model->time + step * model->speed;
  // With start 0, end 10 and looping, time 13 becomes 3, and time -3 becomes 10 - fmod(13, 10) =
  // 7. Without looping, or with an empty span, the time stops at the end it passed. Landing
  // exactly on the end does not wrap.
  if (t > end) t = model->loop && span > 0.0f ? start + std::fmod(t - start, span) : end;
  else if (t < start) t = model->loop && span > 0.0f ? end - std::fmod(end - t, span) : start;
  model->time = t;
  return t;
}

float sceGmoModelGetMotionTime(const SceGmoModel* model) { return model ? model->time : 0.0f; }

// ---- Update and draw --------------------------------------------------------------------------------

void sceGmoModelUpdate(SceGmoModel* model) {
  const Shared* s = shared(model);
  if (!s) return;
  // Starts again from the local matrices each time, so parts the motion has no key for do not keep
  // an earlier pose.
  for (int i = 0; i < s->partCount; ++i) model->pose[i] = s->parts[i].local;
  if (model->motion >= 0) {
    const Motion& motion = s->motions[model->motion];
    // A sampled key replaces the part's local matrix instead of adding to it. If two keys name the
    // same part, the later one wins.
    for (int k = 0; k < motion.keyCount; ++k) model->pose[motion.keys[k].part] = sample(motion.keys[k], model->time);
  }
  // Parents come before their children, so one pass composes the hierarchy.
  for (int i = 0; i < s->partCount; ++i) {
    int parent = s->parts[i].parent;
    // The part's own matrix acts first, then its parent's, which already includes the world matrix
    // because the parent was handled earlier in this loop.
    model->pose[i] = multiply(model->pose[i], parent < 0 ? model->world : model->pose[parent]);
  }
}

void sceGmoModelDraw(const SceGmoModel* model, int mode) {
  const Shared* s = shared(model);
  if (!s) return;
  // Without the flag culling is switched off and stays off after the draw; with it, the caller's
  // culling state is left as it is.
  if (!(mode & sce::kGmoDrawCull)) sceGuDisable(sce::kGuCullFace);
  // The view and projection the caller set through GUM go out before the model's own matrices.
  if (mode & sce::kGmoDrawMatrices) sceGumUpdateMatrix();
  for (int i = 0; i < s->partCount; ++i) {
    const Part& p = s->parts[i];
    if (p.vertexCount == 0) continue;
    // Without the pose flag all parts share the world matrix and ignore the hierarchy. This upload
    // bypasses GUM, whose own model matrix goes out again only after it is next changed.
    if (mode & sce::kGmoDrawMatrices) sceGuSetMatrix(2, (mode & sce::kGmoDrawPose) ? &model->pose[i] : &model->world);
    SceGimPicture* picture = p.texture >= 0 ? model->textures[p.texture] : nullptr;
    // A part with no picture, or a picture without an image, must switch texturing off, or it
    // would be drawn with the previous part's texture.
    if ((mode & sce::kGmoDrawTextures) && picture && picture->image) {
      sceGuEnable(sce::kGuTexture2D);
      sceGimPictureSetTexture(picture);
    } else {
      sceGuDisable(sce::kGuTexture2D);
    }
    sceGuDrawArray(p.primitive, p.vertexType | sce::kGuTransform3D, p.vertexCount, nullptr, p.vertices);
  }
}

// ---- Queries ----------------------------------------------------------------------------------------

int sceGmoModelGetPartCount(const SceGmoModel* model) { return shared(model) ? model->shared->partCount : 0; }

// The name lies in the shared records, so the pointer holds until the last model sharing them is
// deleted or loaded anew.
const char* sceGmoModelGetPartName(const SceGmoModel* model, int part) {
  const Shared* s = shared(model);
  return s && part >= 0 && part < s->partCount ? s->parts[part].name : nullptr;
}

int sceGmoModelFindPart(const SceGmoModel* model, const char* name) {
  const Shared* s = shared(model);
  // With duplicate names the lowest index wins. A null name or an empty model skips the loop and
  // gives -1.
  for (int i = 0; s && name && i < s->partCount; ++i)
    if (std::strcmp(s->parts[i].name, name) == 0) return i;
  return -1;
}

// World matrix from the last update, or the identity before the first one. The pointer ends with
// the model's next load or its deletion.
const ScePspFMatrix4* sceGmoModelGetPartMatrix(const SceGmoModel* model, int part) {
  const Shared* s = shared(model);
  return s && part >= 0 && part < s->partCount ? &model->pose[part] : nullptr;
}

int sceGmoModelGetTextureCount(const SceGmoModel* model) { return shared(model) ? model->shared->textureCount : 0; }

const char* sceGmoModelGetTextureName(const SceGmoModel* model, int texture) {
  const Shared* s = shared(model);
  return s && texture >= 0 && texture < s->textureCount ? s->textures[texture].name : nullptr;
}

SceGimPicture* sceGmoModelGetTexture(const SceGmoModel* model, int texture) {
  const Shared* s = shared(model);
  return s && texture >= 0 && texture < s->textureCount ? model->textures[texture] : nullptr;
}

int sceGmoModelSetTexture(SceGmoModel* model, int texture, SceGimPicture* picture) {
  const Shared* s = shared(model);
  if (!s || texture < 0 || texture >= s->textureCount) return sce::kGmoErrorArgument;
  // Affects this model and clones made from it later, not existing ones. The caller keeps
  // ownership, and null makes the parts using this texture draw untextured.
  model->textures[texture] = picture;
  return 0;
}

int sceGmoModelGetMotionCount(const SceGmoModel* model) { return shared(model) ? model->shared->motionCount : 0; }

const char* sceGmoModelGetMotionName(const SceGmoModel* model, int motion) {
  const Shared* s = shared(model);
  return s && motion >= 0 && motion < s->motionCount ? s->motions[motion].name : nullptr;
}

float sceGmoModelGetMotionLength(const SceGmoModel* model, int motion) {
  const Shared* s = shared(model);
  // A loaded motion's length is always positive, so 0 can only mean a wrong index or an empty
  // model.
  return s && motion >= 0 && motion < s->motionCount ? s->motions[motion].length : 0.0f;
}

int sceGmoModelGetKeyCount(const SceGmoModel* model, int motion) {
  const Shared* s = shared(model);
  return s && motion >= 0 && motion < s->motionCount ? s->motions[motion].keyCount : 0;
}

const char* sceGmoModelGetKeyName(const SceGmoModel* model, int motion, int key) {
  const Shared* s = shared(model);
  if (!s || motion < 0 || motion >= s->motionCount) return nullptr;
  const Motion& m = s->motions[motion];
  // The key index counts within its motion, not across the shared key array.
  return key >= 0 && key < m.keyCount ? m.keys[key].name : nullptr;
}
