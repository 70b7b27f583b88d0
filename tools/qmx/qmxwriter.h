// Writers of the package's model files ("QMX_BIN") and motion files ("QMX_QMM") for tests and
// the demo disc. A model is described by its materials, meshes and named nodes; helpers build
// boxes, planes, spheres and skinned columns in a line each:
//
//   qmxtool::Model m;
//   int red = m.AddMaterial("red", {1, 0, 0, 1});
//   int box = m.AddBox("box", {1, 1, 1}, red);
//   int root = m.AddNode("null1", -1, qmxtool::Translation(0, 0, 0));
//   m.Attach(m.AddNode("R_Head", root, qmxtool::Translation(0, 2, 0)), box);
//   std::vector<uint8_t> bytes = m.Write();
//
//   qmxtool::Motion walk(30.0f);
//   walk.AddTrack("R_Head").Key(0, {0, 0, 0}, qmxtool::QuatY(0)).Key(30, {0, 1, 0}, qmxtool::QuatY(1.5f));
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qmxtool {

using Vec3 = std::array<float, 3>;
using Vec4 = std::array<float, 4>;
using Mat4 = std::array<float, 16>;  // rows of four; translation in row 3

Mat4 Identity();
Mat4 Translation(float x, float y, float z);
Mat4 Scale(float x, float y, float z);
// Quaternions (x, y, z, scalar) about one axis.
Vec4 QuatX(float angle);
Vec4 QuatY(float angle);
Vec4 QuatZ(float angle);

// Vertex-type words of the graphics engine.
constexpr uint32_t kVtTexFloat = 3;
constexpr uint32_t kVtColour8888 = 7 << 2;
constexpr uint32_t kVtNormalFloat = 3 << 5;
constexpr uint32_t kVtPosFloat = 3 << 7;
constexpr uint32_t kVtWeightFloat = 3 << 9;
constexpr uint32_t kVtIndex16 = 2 << 11;
inline uint32_t VtWeights(int n) { return uint32_t(n - 1) << 14; }
inline uint32_t VtMorphs(int n) { return uint32_t(n - 1) << 18; }

struct Vertex {
  float u = 0, v = 0;
  uint32_t colour = 0xFFFFFFFF;
  Vec3 normal{0, 1, 0};
  Vec3 position{0, 0, 0};
  std::array<float, 8> weights{};
};

struct Layer {
  std::string texture;        // empty: untextured
  Vec4 colour{1, 1, 1, 1};    // colour A
  bool emissive = false;      // colour B's first component 1.0
  uint8_t lightingMode = 1;   // +50
  uint32_t blend = 16;        // +36
  uint8_t cull = 0;           // +48: 0 off, 1 or 2 on
  uint8_t fog = 1;            // +49
  uint8_t flags = 0;          // +51
  uint8_t alphaTest = 0;      // +45 compare code, 0 off
  float alphaReference = 0;   // +16
  uint8_t depthTest = 0;      // +47 compare code, 0 off
  uint8_t ambient = 1;        // +54
  float specular = 0.9f;      // +12
};

struct Material {
  std::string name;
  float priority = 0;
  uint8_t sortKind = 0, sortOrder = 0;
  std::vector<Layer> layers;
};

// One draw list's primitive over the mesh's vertices.
struct Primitive {
  uint8_t kind = 3;  // 3 triangles, 4 strip
  std::vector<uint16_t> indices;  // empty: the vertices in order
};

struct Mesh {
  std::string name;
  int material = 0;
  uint32_t vertexType = kVtTexFloat | kVtColour8888 | kVtNormalFloat | kVtPosFloat;
  std::vector<Vertex> vertices;   // for a morphing mesh: morphs x the base count, target by target
  int morphs = 1;
  std::vector<Primitive> primitives;
  // Skinned meshes: the bone numbers the weights name (GE skinning up to 8), their bind matrices
  // (node space to bone space) and per-bone boxes. Empty: rigid.
  std::vector<uint16_t> bones;
  std::vector<Mat4> bindMatrices;
  bool oneBone = false;  // a skinned group drawn with one bone matrix
  Vec3 boxMin{-1, -1, -1}, boxMax{1, 1, 1};
  // Draw blocks (each with its own bounds, tested and depth-sorted on its own): every primitive's
  // triangles are dealt in equal consecutive runs, the first run to the first block; a strip is
  // cut only before an even triangle, to keep its winding. Blocks that would hold no triangle are
  // left out.
  int blocks = 1;
};

struct Instance {
  int mesh;
  std::vector<uint16_t> boneRemap;  // node number of each bone
  std::vector<float> morphWeights;
  bool enabled = true;
};

struct Node {
  std::string name;
  int parent = -1;
  Mat4 local = Identity();
  std::vector<Instance> instances;
  bool hasOverride = false;
  bool drawn = true;
};

class Model {
 public:
  int AddMaterial(const std::string& name, Vec4 colour, const std::string& texture = "");
  int AddMaterial(const Material& material);
  int AddMesh(const Mesh& mesh);
  // The shapes carry the whole picture (u, v from 0 to 1, v = 0 its top row) on each face, upright
  // and unmirrored seen from outside, and wind counter-clockwise seen from outside.
  // A box about the origin: each face shows the picture; the four sides with +y up (so the front
  // face, -z, has the picture's right at -x); the top face as seen from above with its lower edge
  // at the front (-z) and the bottom face as seen from below with its upper edge at the front, as
  // if the front face's picture were folded over the box's top or bottom edge.
  int AddBox(const std::string& name, Vec3 half, int material, uint32_t colour = 0xFFFFFFFF);
  // A plane at y = 0 facing +y, `width` along x and `depth` along z: a box's top face, so seen from
  // above the picture's lower edge lies at -z and its right at -x (upright for a camera on the -z
  // side looking down onto it).
  int AddPlane(const std::string& name, float width, float depth, int material);
  // A sphere: u runs once round the equator, left to right seen from outside (from the back, +z,
  // through +x, the front, -z, and -x), so the picture's middle faces -z; v runs from the top pole
  // (+y) to the bottom one.
  int AddSphere(const std::string& name, float radius, int rings, int segments, int material);
  // A column of `segments` boxes along y, each skinned to one bone (bone i = node nodes[i]).
  int AddSkinnedColumn(const std::string& name, int segments, float segmentHeight, float half,
                       int trianglesPerSegment, int material);
  int AddNode(const std::string& name, int parent, const Mat4& local);
  void Attach(int node, int mesh, std::vector<uint16_t> boneRemap = {});
  void AddTexture(const std::string& name) { textures_.push_back(name); }
  std::vector<Node>& Nodes() { return nodes_; }
  std::vector<Mesh>& Meshes() { return meshes_; }
  std::vector<Material>& Materials() { return materials_; }
  std::vector<uint8_t> Write() const;

 private:
  std::vector<Material> materials_;
  std::vector<Mesh> meshes_;
  std::vector<Node> nodes_;
  std::vector<std::string> textures_;
};

struct MotionKey {
  float time;
  Vec3 translation;
  Vec4 rotation;
  Vec3 scale{1, 1, 1};
};

struct Track {
  std::string name;
  std::vector<MotionKey> keys;
  Track& Key(float time, Vec3 t, Vec4 r, Vec3 s = {1, 1, 1}) {
    keys.push_back({time, t, r, s});
    return *this;
  }
};

class Motion {
 public:
  explicit Motion(float length, uint16_t flags = 0x04) : length_(length), flags_(flags) {}
  Track& AddTrack(const std::string& name);
  // Translation and scale packing ranges (value = packed / 32768 x scale + bias).
  void SetPacking(Vec4 translationScale, Vec4 translationBias, Vec4 scaleScale, Vec4 scaleBias);
  std::vector<uint8_t> Write() const;

 private:
  float length_;
  uint16_t flags_;
  std::vector<Track> tracks_;
  Vec4 tScale_{1, 1, 1, 1}, tBias_{0, 0, 0, 1}, sScale_{1, 1, 1, 1}, sBias_{0, 0, 0, 0};
};

}  // namespace qmxtool
