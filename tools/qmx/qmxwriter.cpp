/*
 * Builds binary model and motion files in memory from meshes, materials, nodes and key frames.
 * Model's Add methods store their input and hand back indices in the order of adding; Model::Write
 * then sorts materials and meshes by name, turns everything into a chunk tree plus data records,
 * and passes both to Layout. Layout refers to records by number and fixes their addresses in one
 * final pass, so records can point at one another whatever order they were added in. Motion::Write
 * needs no tree: it gathers key values into pools, describes each key as a row of 16-bit pool
 * indices, and appends the parts behind a fixed header.
 */
#include "tools/qmx/qmxwriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>

namespace qmxtool {
namespace {

// ---- A chunk tree and its data records, laid out as offsets ---------------------------------------

struct Blob {
  std::vector<uint8_t> bytes;
  uint32_t align = 4;
  // Word at `at` holds the offset of (target, targetOffset) counted from the start of blob `from`.
  struct Ref {
    uint32_t at;
    int target;
    uint32_t targetOffset;
    int from;
  };
  std::vector<Ref> refs;
};

// One 16-byte node of the file. A default Tree is written as four zero words, which serves as an
// empty slot that keeps later siblings at their positions.
struct Tree {
  uint32_t type = 0;
  bool plain = false;  // payload without internal pointers (header bit 31)
  // Number of a record in Layout, or -1 for none.
  int payload = -1;
  std::string name;
  std::vector<Tree> children;
};

// Collects records and hands out their numbers, which stay valid while more are added. Addresses
// exist only inside Write.
class Layout {
 public:
  int Add(std::vector<uint8_t> bytes, uint32_t align = 4) {
    blobs_.push_back({std::move(bytes), align, {}});
    return int(blobs_.size()) - 1;
  }
  // Starts a record as zeros, so fields that are not set later, including pointers, are written as
  // 0.
  int Zeros(size_t n, uint32_t align = 4) { return Add(std::vector<uint8_t>(n, 0), align); }
  // Copies the elements' raw bytes, so T must be trivially copyable. An empty vector gives an
  // empty record that still has a number and an address.
  template <class T>
  int Of(const std::vector<T>& v, uint32_t align = 4) {
    std::vector<uint8_t> b(v.size() * sizeof(T));
    if (!b.empty()) std::memcpy(b.data(), v.data(), b.size());
    return Add(std::move(b), align);
  }
  int String(const std::string& s) {
    std::vector<uint8_t> b(s.begin(), s.end());
    b.push_back(0);
    return Add(std::move(b), 1);
  }
  // The width written is that of T, which is why callers name the type when a field is narrower
  // than the value passed. The field must lie inside the record's present size.
  template <class T>
  void Put(int blob, uint32_t at, T value) {
    std::memcpy(blobs_[blob].bytes.data() + at, &value, sizeof(T));
  }
  // A payload field pointing at another record (`offset` bytes into it), relative to the payload.
  void Point(int blob, uint32_t at, int target, uint32_t offset = 0) {
    // The word at `at` must already exist in the record; Write overwrites it with the offset.
    blobs_[blob].refs.push_back({at, target, offset, blob});
  }
  // A table entry, relative to the payload that owns the table.
  void PointFrom(int table, uint32_t at, int target, int payload) {
    blobs_[table].refs.push_back({at, target, 0, payload});
  }

  // Lays out the header, root node, child arrays and records in that order, then fills in the
  // offsets. The tree must not be changed or copied during this, because arrays are looked up by
  // node address.
  std::vector<uint8_t> Write(const char magic[8], uint32_t version, Tree& root) {
    // The first 32 bytes hold the header and, from byte 16, the root node.
    uint32_t pos = 32;
    std::vector<std::pair<Tree*, uint32_t>> arrays;
    assignArrays(root, pos, arrays);
    std::map<std::string, int> names;
    // Adds the name strings as further records, so it has to run before the address table is sized
    // from blobs_.
    collectNames(root, names);
    std::vector<uint32_t> at(blobs_.size());
    for (size_t i = 0; i < blobs_.size(); ++i) {
      // Rounds up to the record's alignment: position 50 with alignment 16 becomes 65 / 16 * 16 =
      // 64.
      pos = (pos + blobs_[i].align - 1) / blobs_[i].align * blobs_[i].align;
      at[i] = pos;
      pos += uint32_t(blobs_[i].bytes.size());
    }
    pos = (pos + 15) & ~15u;
    std::vector<uint8_t> out(pos, 0);
    std::memcpy(out.data(), magic, 8);
    std::memcpy(out.data() + 8, &version, 4);
    for (size_t i = 0; i < blobs_.size(); ++i) {
      Blob& b = blobs_[i];
      if (!b.bytes.empty()) std::memcpy(out.data() + at[i], b.bytes.data(), b.bytes.size());
      for (const Blob::Ref& r : b.refs) {
        // Unsigned arithmetic lets an offset point backwards. A target at 64 seen from a base at
        // 96 gives 0xFFFFFFE0, which is -32 when added to the base modulo 2^32. Vertex data added
        // before the primitives that use it relies on this.
        const uint32_t v = at[r.target] + r.targetOffset - at[r.from];
        std::memcpy(out.data() + at[i] + r.at, &v, 4);
      }
    }
    writeNode(out, 16, root, at, names);
    for (auto& [tree, arrayAt] : arrays)
      for (size_t k = 0; k < tree->children.size(); ++k)
        writeNode(out, arrayAt + 16 * uint32_t(k), tree->children[k], at, names);
    return out;
  }

 private:
  // Reserves one run of 16-byte nodes for a node's children, then descends. Siblings therefore lie
  // side by side, and a parent needs just one offset and a count. With eight children under the
  // root, their array fills bytes 32 to 159 and the next one starts at 160.
  void assignArrays(Tree& t, uint32_t& pos, std::vector<std::pair<Tree*, uint32_t>>& arrays) {
    if (!t.children.empty()) {
      arrays.push_back({&t, pos});
      arrayOf_[&t] = pos;
      pos += 16 * uint32_t(t.children.size());
    }
    for (Tree& c : t.children) assignArrays(c, pos, arrays);
  }
  void collectNames(const Tree& t, std::map<std::string, int>& names) {
    // Equal names share one string record.
    if (!t.name.empty() && !names.count(t.name)) names[t.name] = String(t.name);
    for (const Tree& c : t.children) collectNames(c, names);
  }
  void writeNode(std::vector<uint8_t>& out, uint32_t nodeAt, const Tree& t, const std::vector<uint32_t>& at,
                 const std::map<std::string, int>& names) {
    // Offsets count from byte 16, the root node. Arrays and records start at byte 32 or later, so
    // a real offset is at least 16 and 0 is free to mean none. The second word packs the child
    // count below bit 24, the type above it and the plain flag on top: a plain node of type 37
    // with one child gives 0xA5000001.
    const uint32_t words[4] = {
        t.payload >= 0 ? at[t.payload] - 16 : 0,
        uint32_t(t.children.size()) | t.type << 24 | (t.plain ? 0x80000000u : 0),
        t.children.empty() ? 0 : arrayOf_.at(&t) - 16,
        t.name.empty() ? 0 : at[names.at(t.name)] - 16};
    std::memcpy(out.data() + nodeAt, words, 16);
  }

  std::vector<Blob> blobs_;
  std::map<const Tree*, uint32_t> arrayOf_;
};

// An untyped node without payload, whose child count is the length of the list.
Tree list(std::vector<Tree> items) {
  Tree t;
  t.children = std::move(items);
  return t;
}
// Pass plain as false when the payload contains offsets set through Point.
Tree single(uint32_t type, int payload, bool plain = true) {
  Tree t;
  t.type = type;
  t.payload = payload;
  t.plain = plain;
  return t;
}

Mat4 multiply(const Mat4& a, const Mat4& b) {  // a then b
  Mat4 r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r[i * 4 + j] += a[i * 4 + k] * b[k * 4 + j];
  return r;
}
// Points are row vectors, so the translation sits in elements 12 to 14, matching multiply's order
// of a before b.
Vec3 transform(const Vec3& p, const Mat4& m) {
  Vec3 r;
  for (int j = 0; j < 3; ++j) r[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
  return r;
}
// Gives the matrix that takes the cube from -1 to 1 onto the box. An axis running from 2 to 6 gets
// scale 2 and centre 4.
Mat4 boxMatrix(const Vec3& lo, const Vec3& hi) {
  Mat4 m{};
  for (int i = 0; i < 3; ++i) {
    // The lower limit keeps a flat box, such as a plane's, from producing a matrix that cannot be
    // inverted.
    m[i * 5] = std::max((hi[i] - lo[i]) / 2, 1e-4f);
    m[12 + i] = (hi[i] + lo[i]) / 2;
  }
  m[15] = 1;
  return m;
}
int matrixBlob(Layout& l, const Mat4& m) { return l.Of(std::vector<float>(m.begin(), m.end()), 16); }

struct Box {
  // The corners start inside out, so the first point added becomes both of them.
  Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  void Add(const Vec3& p) {
    for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], p[i]), hi[i] = std::max(hi[i], p[i]);
  }
  // Looking at x is enough, because Add updates the three axes together.
  bool Empty() const { return lo[0] > hi[0]; }
};

// A run of one primitive's vertex positions (its indices, or its vertices when it has none).
struct Piece {
  // `last` is exclusive.
  size_t primitive, first, last;
};
using Block = std::vector<Piece>;

// The mesh's draw blocks: each primitive's triangles are dealt in equal consecutive runs, run k to
// block k. A strip is cut only before an even triangle, so that every piece keeps the strip's
// winding, and its pieces share the two vertices at each cut. Blocks left without a triangle are
// not written; a single block takes every primitive whole.
std::vector<Block> splitBlocks(const Mesh& mesh) {
  const size_t n = size_t(std::max(1, mesh.blocks));
  std::vector<Block> blocks(n);
  for (size_t i = 0; i < mesh.primitives.size(); ++i) {
    const Primitive& p = mesh.primitives[i];
    // Morph shapes are stored as whole copies of the vertex list, so one shape's share is the
    // number of vertices a primitive without indices draws.
    const size_t count = p.indices.empty() ? mesh.vertices.size() / mesh.morphs : p.indices.size();
    const bool strip = p.kind == 4;
    const size_t triangles = strip ? (count > 2 ? count - 2 : 0) : count / 3;
    // Position of the first vertex of triangle t.
    const auto start = [&](size_t t) { return strip ? t & ~size_t(1) : 3 * t; };
    for (size_t k = 0; k < n; ++k) {
      // Ten strip vertices make 8 triangles. Over three blocks the runs are 0 to 4, 2 to 6 and 4
      // to 10, holding 2, 2 and 4 triangles.
      const size_t from = start(k * triangles / n);
      // The last run goes to the very end, so the rounding in the earlier cuts loses no triangle.
      const size_t to = k + 1 == n ? count : start((k + 1) * triangles / n) + (strip ? 2 : 0);
      // Two strip cuts that round to the same vertex leave a run of two vertices, which draws
      // nothing.
      const bool holdsTriangle = to >= from + 3;
      if (n == 1 || holdsTriangle) blocks[k].push_back({i, from, to});
    }
  }
  // With a single block this is skipped, so a mesh without primitives still yields one empty
  // block.
  if (n > 1) std::erase_if(blocks, [](const Block& b) { return b.empty(); });
  return blocks;
}

// Bits 9 and 10 tell whether weights are present, and bits 14 to 16 hold their number less one.
int weightCount(uint32_t vt) { return (vt >> 9 & 3) ? int(vt >> 14 & 7) + 1 : 0; }

// Interleaves the vertices: for each base vertex its morph copies follow one another, each with
// weights, texture coordinates, colour, normal and position. The type bits choose the optional
// fields, but values go out as 32-bit floats and a 32-bit colour, so vertexType has to name those
// forms.
std::vector<uint8_t> vertexBytes(const Mesh& mesh) {
  std::vector<uint8_t> out;
  auto f = [&](float v) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), b, b + 4);
  };
  const size_t base = mesh.vertices.size() / mesh.morphs;
  const int weights = weightCount(mesh.vertexType);
  for (size_t v = 0; v < base; ++v) {
    for (int m = 0; m < mesh.morphs; ++m) {
      // The input is ordered shape by shape. With 10 base vertices, vertex 3 of shape 2 is element
      // 23.
      const Vertex& x = mesh.vertices[m * base + v];
      for (int w = 0; w < weights; ++w) f(x.weights[w]);
      if (mesh.vertexType & 3) f(x.u), f(x.v);
      if (mesh.vertexType & (7 << 2)) {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&x.colour);
        out.insert(out.end(), b, b + 4);
      }
      if (mesh.vertexType & (3 << 5)) f(x.normal[0]), f(x.normal[1]), f(x.normal[2]);
      f(x.position[0]), f(x.position[1]), f(x.position[2]);
    }
  }
  return out;
}

}  // namespace

// ---- Helpers --------------------------------------------------------------------------------------

Mat4 Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }
Mat4 Translation(float x, float y, float z) {
  Mat4 m = Identity();
  m[12] = x, m[13] = y, m[14] = z;
  return m;
}
Mat4 Scale(float x, float y, float z) {
  Mat4 m = Identity();
  m[0] = x, m[5] = y, m[10] = z;
  return m;
}
// Rotations by a radians as x, y, z, w; the half angle makes them unit quaternions.
Vec4 QuatX(float a) { return {std::sin(a / 2), 0, 0, std::cos(a / 2)}; }
Vec4 QuatY(float a) { return {0, std::sin(a / 2), 0, std::cos(a / 2)}; }
Vec4 QuatZ(float a) { return {0, 0, std::sin(a / 2), std::cos(a / 2)}; }

int Model::AddMaterial(const std::string& name, Vec4 colour, const std::string& texture) {
  Material m;
  m.name = name;
  Layer layer;
  layer.colour = colour;
  layer.texture = texture;
  m.layers.push_back(layer);
  return AddMaterial(m);
}
// Records each texture name once, in order of first use, which becomes the order of the file's
// texture table.
int Model::AddMaterial(const Material& material) {
  for (const Layer& l : material.layers)
    if (!l.texture.empty() && std::find(textures_.begin(), textures_.end(), l.texture) == textures_.end())
      textures_.push_back(l.texture);
  materials_.push_back(material);
  // This index follows the order of adding. Write translates it to the sorted position, so callers
  // can keep using it.
  return int(materials_.size()) - 1;
}
int Model::AddMesh(const Mesh& mesh) {
  meshes_.push_back(mesh);
  return int(meshes_.size()) - 1;
}

namespace {

// A face seen from outside: its outward normal, the picture's right (u grows along it) and the
// picture's up (v shrinks along it). right x up = normal, so the corners below, taken in order,
// run counter-clockwise seen from outside.
struct Face {
  Vec3 normal, right, up;
};
// The four sides stand upright with +y up. The top and bottom read on from the front (-z) face,
// as if the picture were folded over its top or bottom edge: the top face's lower edge meets the
// front face's upper edge, the bottom face's upper edge meets its lower edge.
constexpr Face kBoxFaces[6] = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                               {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}},
                               {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
// Must stay the position of the +y face in kBoxFaces, which AddPlane builds on.
constexpr int kTopFace = 2;

// The corner of a face at (a, b) in its own right and up directions (each -1 or 1), scaled by
// the half sizes, with the picture's coordinates there.
Vertex faceCorner(const Face& f, float a, float b, const Vec3& half) {
  Vertex v;
  // The top face at (-1, -1) with half sizes (1, 2, 3) gives the point (1, 2, -3) with u 0 and v
  // 1.
  for (int i = 0; i < 3; ++i) v.position[i] = (f.normal[i] + a * f.right[i] + b * f.up[i]) * half[i];
  v.normal = f.normal;
  v.u = (1 + a) / 2, v.v = (1 - b) / 2;
  return v;
}

}  // namespace

int Model::AddBox(const std::string& name, Vec3 h, int material, uint32_t colour) {
  Mesh mesh;
  mesh.name = name;
  mesh.material = material;
  Primitive prim;
  // Counter-clockwise from the lower left, the order the winding of both triangles below depends
  // on.
  static const float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  // Faces share no vertices, since each corner needs its face's own normal and picture
  // coordinates: 24 vertices and 36 indices.
  for (const Face& f : kBoxFaces) {
    const uint16_t first = uint16_t(mesh.vertices.size());
    for (const auto& c : kCorners) {
      mesh.vertices.push_back(faceCorner(f, c[0], c[1], h));
      mesh.vertices.back().colour = colour;
    }
    for (int i : {0, 1, 2, 0, 2, 3}) prim.indices.push_back(uint16_t(first + i));
  }
  mesh.vertexType |= kVtIndex16;
  mesh.primitives.push_back(prim);
  return AddMesh(mesh);
}

int Model::AddPlane(const std::string& name, float width, float depth, int material) {
  Mesh mesh;
  mesh.name = name;
  mesh.material = material;
  Primitive prim;
  // Kind 4 is handled as a strip by splitBlocks. Without indices the primitive runs over the
  // mesh's four vertices and gives two triangles.
  prim.kind = 4;
  // A box's top face without height: a strip from the lower left corner.
  for (const auto& c : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}})
    mesh.vertices.push_back(
        faceCorner(kBoxFaces[kTopFace], float(c.first), float(c.second), {width / 2, 0, depth / 2}));
  mesh.primitives.push_back(prim);
  return AddMesh(mesh);
}

// Makes (rings + 1) * (segments + 1) vertices, 153 for 8 rings and 16 segments. Both counts must
// be at least 1, as they are divided by, and the vertex count must fit 16-bit indices.
int Model::AddSphere(const std::string& name, float radius, int rings, int segments, int material) {
  Mesh mesh;
  mesh.name = name;
  mesh.material = material;
  Primitive prim;
  // u goes round from the back (+z) through +x to the front (-z), so the picture runs left to
  // right seen from outside and its middle faces -z; v goes from the top (+y) to the bottom.
  for (int r = 0; r <= rings; ++r) {
    const float phi = float(M_PI) * r / rings;
    // The last column repeats the first one's positions with u at 1 instead of 0, so the picture
    // does not run backwards across the seam.
    for (int s = 0; s <= segments; ++s) {
      const float theta = 2 * float(M_PI) * s / segments;
      Vertex v;
      v.normal = {std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta)};
      v.position = {v.normal[0] * radius, v.normal[1] * radius, v.normal[2] * radius};
      v.u = float(s) / segments, v.v = float(r) / rings;
      mesh.vertices.push_back(v);
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // b lies directly below a, one ring further on. With 16 segments, ring 1 starts at a = 17
      // and its lower neighbour is b = 34.
      const uint16_t a = uint16_t(r * (segments + 1) + s), b = uint16_t(a + segments + 1);
      for (uint16_t i : {a, b, uint16_t(a + 1), uint16_t(a + 1), b, uint16_t(b + 1)}) prim.indices.push_back(i);
    }
  mesh.vertexType |= kVtIndex16;
  mesh.primitives.push_back(prim);
  return AddMesh(mesh);
}

int Model::AddSkinnedColumn(const std::string& name, int segments, float height, float half,
                            int trianglesPerSegment, int material) {
  Mesh mesh;
  mesh.name = name;
  mesh.material = material;
  // Replaces the default vertex type. A vertex has room for eight weights, hence the limit.
  mesh.vertexType = kVtWeightFloat | VtWeights(std::min(segments, 8)) | kVtColour8888 | kVtNormalFloat |
                    kVtPosFloat | kVtIndex16;
  Primitive prim;
  // Each segment is a ring of quads around the column, its vertices weighted to its own bone.
  const int quads = std::max(1, trianglesPerSegment / 2);
  for (int s = 0; s < segments; ++s) {
    const uint16_t first = uint16_t(mesh.vertices.size());
    // Two rows of quads + 1 vertices, the last column closing the ring on the first.
    for (int row = 0; row < 2; ++row)
      for (int q = 0; q <= quads; ++q) {
        const float a = 2 * float(M_PI) * q / quads;
        Vertex v;
        v.normal = {std::cos(a), 0, std::sin(a)};
        v.position = {half * std::cos(a), height * (s + row), half * std::sin(a)};
        v.weights[std::min(s, 7)] = 1.0f;
        v.colour = 0xFF000000u | uint32_t(0x40 + 0x30 * (s % 4)) << 8 | 0xC0;
        mesh.vertices.push_back(v);
      }
    for (int q = 0; q < quads; ++q) {
      const uint16_t a = uint16_t(first + q), b = uint16_t(a + quads + 1);
      for (uint16_t i : {a, b, uint16_t(a + 1), uint16_t(a + 1), b, uint16_t(b + 1)}) prim.indices.push_back(i);
    }
    mesh.bones.push_back(uint16_t(s));
    // Moves a segment's lower end to its bone's origin: segment 3 with height 2 is shifted by -6
    // along y.
    mesh.bindMatrices.push_back(Translation(0, -height * s, 0));
  }
  mesh.primitives.push_back(prim);
  // After its bind matrix a segment spans 0 to height, so this box is one bone's extent and not
  // the whole column's. Write places it at the nodes.
  mesh.boxMin = {-half, 0, -half};
  mesh.boxMax = {half, height, half};
  return AddMesh(mesh);
}

// The parent must have been added before, because Write computes world matrices in a single pass;
// a negative parent marks a root.
int Model::AddNode(const std::string& name, int parent, const Mat4& local) {
  Node n;
  n.name = name;
  n.parent = parent;
  n.local = local;
  nodes_.push_back(n);
  return int(nodes_.size()) - 1;
}

// An empty boneRemap makes Write use the node itself as the one bone.
void Model::Attach(int node, int mesh, std::vector<uint16_t> boneRemap) {
  Instance i;
  i.mesh = mesh;
  i.boneRemap = std::move(boneRemap);
  nodes_[node].instances.push_back(i);
}

// ---- The model file -------------------------------------------------------------------------------

std::vector<uint8_t> Model::Write() const {
  Layout l;
  // Materials and meshes are sorted lists: their indices follow name order.
  std::vector<int> matOrder(materials_.size()), meshOrder(meshes_.size());
  std::iota(matOrder.begin(), matOrder.end(), 0);
  std::iota(meshOrder.begin(), meshOrder.end(), 0);
  std::sort(matOrder.begin(), matOrder.end(),
            [&](int a, int b) { return materials_[a].name < materials_[b].name; });
  std::sort(meshOrder.begin(), meshOrder.end(), [&](int a, int b) { return meshes_[a].name < meshes_[b].name; });
  // The inverse of the orders above. Names added as c, a, b give matOrder {1, 2, 0} and matIndex
  // {2, 0, 1}, so the material added first is third in the file.
  std::vector<int> matIndex(materials_.size()), meshIndex(meshes_.size());
  for (size_t i = 0; i < matOrder.size(); ++i) matIndex[matOrder[i]] = int(i);
  for (size_t i = 0; i < meshOrder.size(); ++i) meshIndex[meshOrder[i]] = int(i);

  std::vector<Tree> materials;
  for (int mi : matOrder) {
    const Material& m = materials_[mi];
    const int payload = l.Zeros(16);
    l.Put(payload, 0, m.priority);
    l.Put<uint8_t>(payload, 10, m.sortKind);
    l.Put<uint8_t>(payload, 11, m.sortOrder);
    std::vector<Tree> layers;
    for (const Layer& layer : m.layers) {
      const int lp = l.Zeros(64);
      l.Put(lp, 12, layer.specular);
      l.Put(lp, 16, layer.alphaReference);
      // Without a texture the word stays 0, the value for no pointer.
      if (!layer.texture.empty()) l.Point(lp, 24, l.String(layer.texture));
      l.Put<int32_t>(lp, 28, -1);
      l.Put(lp, 36, layer.blend);
      l.Put<uint8_t>(lp, 45, layer.alphaTest);
      l.Put<uint8_t>(lp, 47, layer.depthTest);
      l.Put<uint8_t>(lp, 48, layer.cull);
      l.Put<uint8_t>(lp, 49, layer.fog);
      l.Put<uint8_t>(lp, 50, layer.lightingMode);
      l.Put<uint8_t>(lp, 51, layer.flags);
      l.Put<uint8_t>(lp, 54, layer.ambient);
      const Vec4 b = {layer.emissive ? 1.0f : 0.0f, 0, 0, 0};
      Tree colourNode = single(2, l.Zeros(4));
      colourNode.children = {single(2, l.Of(std::vector<float>(layer.colour.begin(), layer.colour.end()))),
                             single(2, l.Of(std::vector<float>(b.begin(), b.end())))};
      // Not plain, since the layer's payload may hold the texture name's offset.
      Tree lt = single(38, lp, false);
      lt.children = {colourNode};
      layers.push_back(lt);
    }
    Tree mt = single(37, payload);
    mt.name = m.name;
    mt.children = {list(layers)};
    materials.push_back(mt);
  }

  // Grows with each block primGroup builds, so its final value is known only after the last mesh.
  uint32_t listWords = 0;
  // Turns a mesh into one group node with one set per draw block. The pieces share a single vertex
  // record, and an indexed piece gets its own copy of its index run.
  auto primGroup = [&](const Mesh& mesh, const std::vector<int>& layerCount) {
    const std::vector<uint8_t> vertexData = vertexBytes(mesh);
    const int vertices = l.Add(vertexData, 16);
    const size_t base = mesh.vertices.size() / mesh.morphs;
    // Bytes per base vertex, with its morph copies included.
    const uint32_t stride = base ? uint32_t(vertexData.size() / base) : 0;
    std::vector<Tree> sets;
    for (const Block& block : splitBlocks(mesh)) {
      std::vector<Tree> prims;
      Box box;
      for (const Piece& piece : block) {
        const Primitive& p = mesh.primitives[piece.primitive];
        const int pp = l.Zeros(40);
        // Clears the index format bits for a primitive without indices, as the mesh's type may
        // carry them for its other primitives.
        l.Put<uint32_t>(pp, 0, mesh.vertexType & ~(p.indices.empty() ? 3u << 11 : 0u));
        l.Put<uint32_t>(pp, 4, uint32_t(piece.last - piece.first));
        if (p.indices.empty()) {
          // Without indices a piece starts inside the shared data: from vertex 4 with a stride of
          // 36 that is 144 bytes in.
          l.Point(pp, 16, vertices, uint32_t(piece.first) * stride);
        } else {
          const std::vector<uint16_t> run(p.indices.begin() + piece.first, p.indices.begin() + piece.last);
          l.Point(pp, 8, l.Of(run, 4));
          l.Put<uint32_t>(pp, 12, 1);
          // The copied indices still count from the mesh's first vertex, so the pointer stays at
          // the start even for a later run.
          l.Point(pp, 16, vertices);
        }
        l.Put<uint32_t>(pp, 20, 1);
        l.Put<uint8_t>(pp, 37, p.kind);
        prims.push_back(single(80, pp, false));
        // Takes in the piece's vertices in each morph shape, so the box holds whichever shape is
        // shown.
        for (size_t k = piece.first; k < piece.last; ++k)
          for (int m = 0; m < mesh.morphs; ++m)
            box.Add(mesh.vertices[m * base + (p.indices.empty() ? k : p.indices[k])].position);
      }
      // Three words for the block and five per primitive: a block with two primitives adds 13.
      listWords += 3 + 5 * uint32_t(prims.size());
      Tree drawList;
      drawList.type = 79;
      drawList.children = {list(prims)};
      Tree set = single(85, l.Zeros(4), false);
      l.Point(set.payload, 0, l.Zeros(4));
      // A block without vertices gets a point at the origin; otherwise the starting corners at
      // 1e30 would reach the matrix.
      if (box.Empty()) box.Add({0, 0, 0});
      set.children = {list({drawList}), single(1, matrixBlob(l, boxMatrix(box.lo, box.hi)))};
      sets.push_back(set);
    }
    Box box;
    for (const Vertex& v : mesh.vertices) box.Add(v.position);
    const int gp = l.Zeros(16);
    // One byte per layer of the material, and at least one. layerCount is indexed in the order of
    // adding, whereas the index stored next is the sorted position.
    l.Point(gp, 8, l.Of(std::vector<uint8_t>(std::max(1, layerCount[mesh.material]), 0)));
    l.Put<int16_t>(gp, 12, int16_t(matIndex[mesh.material]));
    Tree group = single(77, gp, false);
    group.children = {list({}), list(sets), single(1, matrixBlob(l, boxMatrix(box.lo, box.hi)))};
    return group;
  };
  std::vector<int> layerCount;
  for (const Material& m : materials_) layerCount.push_back(int(m.layers.size()));

  std::vector<Tree> meshes;
  for (int mi : meshOrder) {
    const Mesh& mesh = meshes_[mi];
    const int mp = l.Zeros(8);
    Tree mt = single(45, mp, false);
    mt.name = mesh.name;
    Box box;
    for (const Vertex& v : mesh.vertices) box.Add(v.position);
    const int groupFlags = mesh.morphs > 1 ? 2 : 0;
    if (mesh.bones.empty()) {
      const int gflags = l.Zeros(4);
      l.Put<uint8_t>(gflags, 0, uint8_t(groupFlags));
      Tree group = single(11, gflags);
      group.children = {list({primGroup(mesh, layerCount)})};
      Tree part1 = single(24, l.Zeros(4));
      part1.children = {single(1, matrixBlob(l, boxMatrix(box.lo, box.hi))), list({group})};
      // The empty first slot keeps the unskinned part in second place; a skinned mesh fills the
      // first slot instead.
      mt.children = {Tree{}, part1};
    } else {
      const uint16_t maxBone = *std::max_element(mesh.bones.begin(), mesh.bones.end());
      std::vector<float> binds, boxes;
      // The tables are indexed by bone number, so gaps are filled. Bones 0 and 3 give four
      // entries, with identity matrices for 1 and 2.
      for (uint16_t b = 0; b <= maxBone; ++b) {
        const auto it = std::find(mesh.bones.begin(), mesh.bones.end(), b);
        const Mat4 bind = it == mesh.bones.end() ? Identity() : mesh.bindMatrices[it - mesh.bones.begin()];
        binds.insert(binds.end(), bind.begin(), bind.end());
        Box bb;
        for (const Vertex& v : mesh.vertices) {
          // A vertex counts towards the bone of its largest weight, the first one on a tie. Weight
          // slot w belongs to mesh.bones[w].
          const int w = int(std::max_element(v.weights.begin(), v.weights.end()) - v.weights.begin());
          // The bind matrix brings the point into the bone's own space, where this box is kept.
          if (it != mesh.bones.end() && w == it - mesh.bones.begin()) bb.Add(transform(v.position, bind));
        }
        if (bb.Empty()) bb.Add({0, 0, 0});
        const Mat4 bm = boxMatrix(bb.lo, bb.hi);
        boxes.insert(boxes.end(), bm.begin(), bm.end());
      }
      const int sp = l.Zeros(20);
      l.Point(sp, 0, l.Of(binds, 16));
      l.Point(sp, 4, l.Of(boxes, 16));
      l.Put<uint16_t>(sp, 14, uint16_t(maxBone + 1));
      const int bp = l.Zeros(8);
      l.Point(bp, 0, l.Of(mesh.bones));
      l.Put<uint8_t>(bp, 4, uint8_t(mesh.bones.size()));
      l.Put<uint8_t>(bp, 5, uint8_t(groupFlags | (mesh.oneBone ? 8 : 0)));
      Tree boneGroup = single(76, bp, false);
      boneGroup.children = {list({primGroup(mesh, layerCount)})};
      Tree skin = single(70, sp, false);
      skin.children = {list({boneGroup})};
      mt.children = {skin};
    }
    meshes.push_back(mt);
  }

  // Nodes, their rest pose and the model's box.
  std::vector<Mat4> world(nodes_.size());
  Box modelBox;
  std::vector<Tree> nodes;
  std::vector<float> base, rest;
  std::vector<uint16_t> ids;
  const int idNames = l.Zeros(4 * nodes_.size());
  // Created before the nodes because the name table's offsets are measured from this payload.
  const int modelPayload = l.Zeros(48);
  for (size_t n = 0; n < nodes_.size(); ++n) {
    const Node& node = nodes_[n];
    // Local before parent, since points are row vectors; the parent's matrix is ready because
    // parents come first.
    world[n] = node.parent < 0 ? node.local : multiply(node.local, world[node.parent]);
    base.insert(base.end(), node.local.begin(), node.local.end());
    rest.insert(rest.end(), world[n].begin(), world[n].end());
    ids.push_back(uint16_t(n));
    l.PointFrom(idNames, 4 * uint32_t(n), l.String(node.name), modelPayload);
    const int np = l.Zeros(4);
    l.Put<int16_t>(np, 0, int16_t(node.parent));
    Tree nt = single(42, np);
    nt.name = node.name;
    Tree override;
    // A node that is drawn and has no override keeps the empty Tree, so the instance list below
    // stays in second place.
    if (node.hasOverride || !node.drawn) {
      const int op = l.Zeros(48);
      for (int c = 0; c < 4; ++c) l.Put(op, 4 * c, 1.0f);
      l.Put<uint8_t>(op, 37, node.drawn ? 1 : 0);
      override = single(1, op);
    }
    std::vector<Tree> instances;
    for (size_t k = 0; k < node.instances.size(); ++k) {
      const Instance& inst = node.instances[k];
      const int ip = l.Zeros(12);
      std::vector<uint16_t> remap = inst.boneRemap;
      // An unskinned mesh thus follows the node that holds it.
      if (remap.empty()) remap.push_back(uint16_t(n));
      l.Point(ip, 0, l.Of(remap));
      l.Put<int16_t>(ip, 4, int16_t(meshIndex[inst.mesh]));
      l.Put<uint8_t>(ip, 8, inst.enabled ? 1 : 0);
      std::vector<Tree> weights;
      for (float w : inst.morphWeights) weights.push_back(single(2, l.Of(std::vector<float>{w})));
      Tree it = single(89, ip, false);
      char name[32];
      std::snprintf(name, sizeof name, "inst%03zu", k);
      it.name = name;
      it.children = {list(weights)};
      instances.push_back(it);
      const Mesh& mesh = meshes_[inst.mesh];
      if (mesh.bones.empty())
        for (const Vertex& v : mesh.vertices) modelBox.Add(transform(v.position, world[n]));
    }
    // A skinned mesh follows its bones and not the node holding it, so its bone box is also placed
    // at this node, whichever node has the instance. The remap is not consulted, which can make
    // the model's box larger than the rest pose needs.
    for (const Node& other : nodes_)
      for (const Instance& inst : other.instances)
        if (!meshes_[inst.mesh].bones.empty()) {
          modelBox.Add(transform(meshes_[inst.mesh].boxMin, world[n]));
          modelBox.Add(transform(meshes_[inst.mesh].boxMax, world[n]));
        }
    nt.children = {override, list(instances)};
    nodes.push_back(nt);
  }
  if (modelBox.Empty()) modelBox.Add({0, 0, 0});

  const int textureNames = l.Zeros(4 * textures_.size());
  for (size_t t = 0; t < textures_.size(); ++t)
    l.PointFrom(textureNames, 4 * uint32_t(t), l.String(textures_[t]), modelPayload);
  for (int i = 0; i < 3; ++i) l.Put(modelPayload, 4 * i, (modelBox.lo[i] + modelBox.hi[i]) / 2);
  // Half the box's diagonal: half sizes 3, 4 and 12 give the square root of 169, so 13.
  float radius = 0;
  for (int i = 0; i < 3; ++i) radius += std::pow((modelBox.hi[i] - modelBox.lo[i]) / 2, 2.0f);
  l.Put(modelPayload, 12, std::sqrt(radius));
  // With no nodes these pointers stay 0 and do not point at empty records.
  if (!nodes_.empty()) {
    l.Point(modelPayload, 16, l.Of(base, 16));
    l.Point(modelPayload, 20, l.Of(rest, 16));
  }
  if (!textures_.empty()) l.Point(modelPayload, 24, textureNames);
  if (!nodes_.empty()) {
    l.Point(modelPayload, 28, l.Of(ids));
    l.Point(modelPayload, 32, idNames);
  }
  l.Put<uint16_t>(modelPayload, 44, uint16_t(textures_.size()));
  l.Put<uint16_t>(modelPayload, 46, uint16_t(nodes_.size()));

  // One zeroed area for the whole model, sized from the blocks counted above, so it has to come
  // after the meshes.
  const int area = l.Zeros(8);
  l.Point(area, 0, l.Zeros(4 * listWords, 16));
  l.Put<uint32_t>(area, 4, listWords);

  Tree root = single(82, modelPayload, false);
  // The eight children are told apart by position, so the empty ones must stay.
  root.children = {list(materials), Tree{}, list(meshes), list(nodes),
                   single(1, matrixBlob(l, boxMatrix(modelBox.lo, modelBox.hi))), Tree{}, Tree{},
                   single(83, area, false)};
  // Seven characters and the terminator make the eight bytes Layout::Write copies.
  static const char kMagic[8] = "QMX_BIN";
  return l.Write(kMagic, 0x00100001, root);
}

// ---- The motion file ------------------------------------------------------------------------------

Track& Motion::AddTrack(const std::string& name) {
  tracks_.push_back({name, {}});
  return tracks_.back();
}

// Packed values are stored as (v - bias) / scale, and the header carries both vectors for undoing
// it. For a packed channel the four scale components must not be zero, the fourth included.
void Motion::SetPacking(Vec4 ts, Vec4 tb, Vec4 ss, Vec4 sb) { tScale_ = ts, tBias_ = tb, sScale_ = ss, sBias_ = sb; }

std::vector<uint8_t> Motion::Write() const {
  const bool scale = !(flags_ & 0x02), tangents = !(flags_ & 0x04);
  const int values = scale ? 3 : 2;
  // Columns per row: time and inverse time, then one index per value and set. With scale and
  // tangents that is 2 + 3 * 3 = 11, with neither 2 + 2 = 4.
  const int stride = 2 + values * (tangents ? 3 : 1);
  std::vector<float> floats, vectors;
  std::vector<int16_t> packed;
  // The pools are addressed by 16-bit indices, and a key adds two floats, which limits the number
  // of keys in a file.
  auto addFloat = [&](float f) { floats.push_back(f); return uint16_t(floats.size() - 1); };
  // 0.5 becomes 16384 and -1 becomes -32768. The upper limit maps 1 to 32767, as 32768 would
  // overflow.
  auto pack = [](float v) { return int16_t(std::lround(std::clamp(v, -1.0f, 32767.0f / 32768) * 32768)); };
  // Appends to the packed or the float pool and returns the place there, counted in groups of four
  // components.
  auto addValue = [&](Vec4 v, bool packedValue, const Vec4& s, const Vec4& b) -> uint16_t {
    if (packedValue) {
      for (int i = 0; i < 4; ++i) packed.push_back(pack((v[i] - b[i]) / s[i]));
      return uint16_t(packed.size() / 4 - 1);
    }
    vectors.insert(vectors.end(), v.begin(), v.end());
    return uint16_t(vectors.size() / 4 - 1);
  };
  const Vec4 one{1, 1, 1, 1}, zero{0, 0, 0, 0};
  std::vector<std::vector<uint16_t>> rows(tracks_.size());
  for (size_t t = 0; t < tracks_.size(); ++t) {
    const std::vector<MotionKey>& keys = tracks_[t].keys;
    for (size_t k = 0; k < keys.size(); ++k) {
      const MotionKey& key = keys[k];
      // The reciprocal of the time to the next key, 0 for the last one. Neighbouring keys need
      // different times.
      const float inv = k + 1 < keys.size() ? 1.0f / (keys[k + 1].time - key.time) : 0.0f;
      std::vector<uint16_t> row = {addFloat(key.time), addFloat(inv)};
      const Vec4 tv{key.translation[0], key.translation[1], key.translation[2], 1};  // a point: h = 1
      const Vec4 sv{key.scale[0], key.scale[1], key.scale[2], 1};
      const uint16_t ti = addValue(tv, flags_ & 0x08, tScale_, tBias_);
      // Unit quaternion components already lie between -1 and 1, so rotation is packed without
      // scale or bias.
      const uint16_t ri = addValue(key.rotation, flags_ & 0x01, one, zero);
      row.push_back(ti);
      row.push_back(ri);
      uint16_t si = 0;
      if (scale) row.push_back(si = addValue(sv, flags_ & 0x10, sScale_, sBias_));
      // Two tangent sets follow the values. Translation and scale get zero vectors, while rotation
      // points back at the key's own entry. The columns added must match the stride.
      if (tangents)
        for (int set = 0; set < 2; ++set) {
          row.push_back(addValue(zero, flags_ & 0x08, tScale_, tBias_));
          row.push_back(ri);
          if (scale) row.push_back(addValue(zero, flags_ & 0x10, sScale_, sBias_));
        }
      rows[t].insert(rows[t].end(), row.begin(), row.end());
    }
  }
  // Layout: header, track table, names, rows, float pool, vector pool, packed pool.
  std::vector<uint8_t> out(112 + 12 * tracks_.size(), 0);
  auto align = [&](size_t a) { out.resize((out.size() + a - 1) / a * a, 0); };
  // Returns the file offset of what it appended. Later appends may move the buffer, so positions
  // are kept as offsets and not as pointers.
  auto append = [&](const void* p, size_t n) {
    const size_t at = out.size();
    out.resize(at + n);
    if (n) std::memcpy(out.data() + at, p, n);
    return uint32_t(at);
  };
  auto put = [&](size_t at, const void* p, size_t n) { std::memcpy(out.data() + at, p, n); };
  for (size_t t = 0; t < tracks_.size(); ++t) {
    const uint32_t name = append(tracks_[t].name.c_str(), tracks_[t].name.size() + 1);
    align(4);
    // A track without keys stores offset 0.
    const uint32_t rowsAt = rows[t].empty() ? 0 : append(rows[t].data(), 2 * rows[t].size());
    align(4);
    const uint8_t s = uint8_t(stride);
    const uint16_t keys = uint16_t(tracks_[t].keys.size());
    // The track table was reserved behind the 112-byte header, so entries can be filled in once
    // the name and row offsets are known.
    const size_t e = 112 + 12 * t;
    put(e, &name, 4);
    put(e + 4, &s, 1);
    put(e + 6, &keys, 2);
    put(e + 8, &rowsAt, 4);
  }
  // Each pool begins on a 16-byte boundary, and an empty pool is stored as offset 0.
  align(16);
  const uint32_t floatAt = floats.empty() ? 0 : append(floats.data(), 4 * floats.size());
  align(16);
  const uint32_t vectorAt = vectors.empty() ? 0 : append(vectors.data(), 4 * vectors.size());
  align(16);
  const uint32_t packedAt = packed.empty() ? 0 : append(packed.data(), 2 * packed.size());
  align(16);
  put(0, "QMX_QMM", 8);
  const uint32_t version = 0x00020001, tracksAt = 112;
  const uint16_t header[4] = {flags_, uint16_t(stride), uint16_t(tracks_.size()), 1};
  put(8, &version, 4);
  put(16, header, 8);
  put(24, &length_, 4);
  put(28, &tracksAt, 4);
  put(32, &vectorAt, 4);
  put(36, &floatAt, 4);
  put(40, &packedAt, 4);
  // The four packing vectors fill bytes 48 to 111, right up to the track table at 112.
  put(48, tScale_.data(), 16);
  put(64, tBias_.data(), 16);
  put(80, sScale_.data(), 16);
  put(96, sBias_.data(), 16);
  return out;
}

}  // namespace qmxtool
