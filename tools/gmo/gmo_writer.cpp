/*
 * Serialises models into one growing byte buffer, and builds the ready-made meshes and motions
 * that feed it. Records refer to each other by offsets from the start of the file, so space for a
 * table is reserved first and its fields are filled in once the data they point to has been
 * placed. write lays down the file header and the table of model offsets, then writeModel adds
 * each model's tables and data, handing motions to writeMotion.
 */
#include "tools/gmo/gmo_writer.h"

#include <cstring>

namespace tools::gmo {

namespace {

// Record sizes in bytes, which must cover the highest field written below: a part's last field
// ends at 108 of 112, and the rest stays zero.
constexpr size_t kFileHead = 16, kModelHead = 32, kPartBytes = 112, kTextureBytes = 40;
constexpr size_t kMotionBytes = 32, kKeyBytes = 32, kFrameBytes = 28;

struct Out {
  std::vector<uint8_t> bytes;

  // Appends n zeroed bytes at the next multiple of 4 and returns their offset: with 21 bytes
  // present and n = 8, it returns 24 and the size becomes 32. Keep offsets rather than pointers,
  // as a later resize may move the buffer.
  size_t reserve(size_t n) {
    size_t at = (bytes.size() + 3) & ~size_t(3);
    bytes.resize(at + n, 0);
    return at;
  }
  // Stores the low byte first whatever the host's byte order.
  void u32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
  }
  void f32(size_t at, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    u32(at, v);
  }
  // Copies at most field - 1 bytes, so the zero fill from reserve ends the text: a 20-character
  // name in a 16-byte field keeps 15.
  void name(size_t at, const std::string& text, size_t field) {
    std::memcpy(&bytes[at], text.data(), std::min(text.size(), field - 1));
  }
  size_t blob(const std::vector<uint8_t>& data) {
    size_t at = reserve(data.size());
    if (!data.empty()) std::memcpy(&bytes[at], data.data(), data.size());
    return at;
  }
};

// Fills the motion record already reserved at `at`; the keys form one contiguous table, with each
// key's frames placed after it.
void writeMotion(Out& o, size_t at, const Motion& m) {
  size_t keys = o.reserve(m.keys.size() * kKeyBytes);
  o.name(at, m.name, 16);
  o.f32(at + 16, m.length);
  o.u32(at + 20, uint32_t(m.keys.size()));
  o.u32(at + 24, uint32_t(keys));
  for (size_t k = 0; k < m.keys.size(); ++k) {
    const Key& key = m.keys[k];
    size_t frames = o.reserve(key.frames.size() * kFrameBytes), kr = keys + k * kKeyBytes;
    o.name(kr, key.name, 16);
    o.u32(kr + 16, key.part);
    o.u32(kr + 20, uint32_t(key.frames.size()));
    o.u32(kr + 24, uint32_t(frames));
    for (size_t f = 0; f < key.frames.size(); ++f) {
      size_t fr = frames + f * kFrameBytes;
      o.f32(fr, key.frames[f].time);
      for (int c = 0; c < 3; ++c) {
        o.f32(fr + 4 + c * 4, key.frames[f].translation[c]);
        o.f32(fr + 16 + c * 4, key.frames[f].rotation[c]);
      }
    }
  }
}

// All three tables are reserved before any vertex or picture data, which keeps each one contiguous
// and lets a record be found by index.
void writeModel(Out& o, size_t head, const Model& m) {
  size_t parts = o.reserve(m.parts.size() * kPartBytes);
  size_t textures = o.reserve(m.textures.size() * kTextureBytes);
  size_t motions = o.reserve(m.motions.size() * kMotionBytes);
  o.u32(head, uint32_t(m.parts.size()));
  o.u32(head + 4, uint32_t(parts));
  o.u32(head + 8, uint32_t(m.textures.size()));
  o.u32(head + 12, uint32_t(textures));
  o.u32(head + 16, uint32_t(m.motions.size()));
  o.u32(head + 20, uint32_t(motions));
  for (size_t i = 0; i < m.parts.size(); ++i) {
    const Part& p = m.parts[i];
    // Offset 0 marks a part without vertices; it cannot be a real position because the file header
    // sits there.
    size_t vertices = p.vertices.empty() ? 0 : o.blob(p.vertices), at = parts + i * kPartBytes;
    o.name(at, p.name, 16);
    for (int c = 0; c < 16; ++c) o.f32(at + 16 + c * 4, p.matrix[c]);
    // A parent or texture of -1 is stored as 0xFFFFFFFF.
    o.u32(at + 80, uint32_t(p.parent));
    o.u32(at + 84, uint32_t(p.texture));
    o.u32(at + 88, p.vertexType);
    o.u32(at + 92, p.primitive);
    o.u32(at + 96, p.vertexCount);
    o.u32(at + 100, uint32_t(vertices));
    o.u32(at + 104, uint32_t(p.vertices.size()));
  }
  for (size_t i = 0; i < m.textures.size(); ++i) {
    const Texture& t = m.textures[i];
    size_t picture = t.embedded.empty() ? 0 : o.blob(t.embedded), at = textures + i * kTextureBytes;
    o.name(at, t.name, 32);
    o.u32(at + 32, uint32_t(picture));
    o.u32(at + 36, uint32_t(t.embedded.size()));
  }
  for (size_t i = 0; i < m.motions.size(); ++i) writeMotion(o, motions + i * kMotionBytes, m.motions[i]);
}

}  // namespace

std::vector<uint8_t> write(const std::vector<Model>& models) {
  Out o;
  o.reserve(kFileHead);
  std::memcpy(o.bytes.data(), "GMO\0", 4);
  o.bytes[4] = 1;
  o.bytes[6] = uint8_t(models.size());
  o.bytes[7] = uint8_t(models.size() >> 8);
  size_t table = o.reserve(models.size() * 4);
  o.u32(12, uint32_t(table));
  for (size_t i = 0; i < models.size(); ++i) {
    size_t head = o.reserve(kModelHead);
    o.u32(table + i * 4, uint32_t(head));
    writeModel(o, head, models[i]);
  }
  // The total size is known only after every model has been appended.
  o.u32(8, uint32_t(o.bytes.size()));
  return o.bytes;
}

Part mesh(const std::string& name, const std::vector<Vertex>& vertices, int32_t texture) {
  Part p;
  p.name = name;
  p.texture = texture;
  p.vertexCount = uint32_t(vertices.size());
  p.vertices.resize(vertices.size() * sizeof(Vertex));
  // Copies the structs as they lie in memory, so the member order of Vertex is the file's vertex
  // layout.
  std::memcpy(p.vertices.data(), vertices.data(), p.vertices.size());
  return p;
}

namespace {

// Two triangles of a quad, keeping the winding of its corners.
void quad(std::vector<Vertex>& out, const Vertex (&c)[4]) {
  for (int i : {0, 1, 2, 0, 2, 3}) out.push_back(c[i]);
}

}  // namespace

Part plane(const std::string& name, float h, uint32_t colour, int32_t texture) {
  std::vector<Vertex> v;
  quad(v, {{0, 1, colour, -h, -h, 0}, {0, 0, colour, -h, h, 0}, {1, 0, colour, h, h, 0}, {1, 1, colour, h, -h, 0}});
  return mesh(name, v, texture);
}

Part box(const std::string& name, float h, uint32_t colour, int32_t texture) {
  std::vector<Vertex> v;
  auto face = [&](int axis, float sign) {
    // Corners of the face at axis = sign x h, counter-clockwise seen from outside.
    float corner[4][2] = {{-h, -h}, {-h, h}, {h, h}, {h, -h}};
    Vertex c[4];
    for (int i = 0; i < 4; ++i) {
      // Flipping b on the positive side reverses the corner order, so both faces of an axis wind
      // outwards. For axis 2, a is x and b is y: the face at -h starts (-h, -h), (-h, h), the one
      // at h starts (-h, h), (-h, -h).
      float a = corner[i][0], b = sign < 0 ? corner[i][1] : -corner[i][1];
      float p[3];
      p[axis] = sign * h;
      p[(axis + 1) % 3] = a;
      p[(axis + 2) % 3] = b;
      c[i] = {i >= 2 ? 1.0f : 0.0f, (i == 0 || i == 3) ? 1.0f : 0.0f, colour, p[0], p[1], p[2]};
    }
    quad(v, c);
  };
  // Six faces of six vertices give 36 in all.
  for (int axis = 0; axis < 3; ++axis) {
    face(axis, -1.0f);
    face(axis, 1.0f);
  }
  return mesh(name, v, texture);
}

Motion turn(const std::string& name, uint32_t part, const std::string& keyName, int frames) {
  Motion m;
  m.name = name;
  m.length = float(frames);
  Key k;
  k.name = keyName;
  k.part = part;
  k.frames.push_back({0.0f, {0, 0, 0}, {0, 0, 0}});
  // The last frame is 2 pi radians from the first, so the motion ends in the pose it began with.
  k.frames.push_back({float(frames), {0, 0, 0}, {0, 6.2831853f, 0}});
  m.keys.push_back(k);
  return m;
}

std::vector<uint8_t> boxFile(const std::string& textureName, int frames, float half) {
  Model m;
  // Texture index 0 is the entry added on the next line; without a name there is no entry, and the
  // part gets -1.
  m.parts.push_back(box("box", half, 0xFFFFFFFF, textureName.empty() ? -1 : 0));
  if (!textureName.empty()) m.textures.push_back({textureName, {}});
  if (frames > 0) m.motions.push_back(turn("turn", 0, "box", frames));
  return write({m});
}

}  // namespace tools::gmo
