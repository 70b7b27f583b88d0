// Writer of the platform model library's GMO files (the format is described in
// platform/graphics/model/gmo.h), with ready-made boxes, planes and turning motions for tests and
// the demo disc.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools::gmo {

// Vertex type of the ready-made meshes: float texture coordinates, 8888 colour, float position.
constexpr uint32_t kVertexType = 3 | 7 << 2 | 3 << 7;
struct Vertex {
  float u, v;
  uint32_t colour;
  float x, y, z;
};

struct Part {
  std::string name;
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  int32_t parent = -1;
  int32_t texture = -1;
  uint32_t vertexType = kVertexType;
  uint32_t primitive = 3;  // triangles
  uint32_t vertexCount = 0;
  std::vector<uint8_t> vertices;  // vertexCount vertices of vertexType
};
struct Texture {
  std::string name;
  std::vector<uint8_t> embedded;  // a GIM or TIM2 picture, or empty to look the name up
};
struct Frame {
  float time;
  float translation[3];
  float rotation[3];
};
struct Key {
  std::string name;
  uint32_t part = 0;
  std::vector<Frame> frames;
};
struct Motion {
  std::string name;
  float length = 0;
  std::vector<Key> keys;
};
struct Model {
  std::vector<Part> parts;
  std::vector<Texture> textures;
  std::vector<Motion> motions;
};

// The whole file; names longer than their fields are cut.
std::vector<uint8_t> write(const std::vector<Model>& models);

// A mesh part from vertices of kVertexType.
Part mesh(const std::string& name, const std::vector<Vertex>& vertices, int32_t texture);
// A square of side 2 x half in the x-y plane at z = 0, wound counter-clockwise as seen from -z
// (right-handed, y up).
Part plane(const std::string& name, float half, uint32_t colour, int32_t texture);
// A cube of side 2 x half about the origin, every face wound counter-clockwise as seen from
// outside (right-handed, y up).
Part box(const std::string& name, float half, uint32_t colour, int32_t texture);
// A motion of `frames` frames turning `part` one whole turn about y at the given translation.
Motion turn(const std::string& name, uint32_t part, const std::string& keyName, int frames);
// A one-model file: a box named "box" with texture `textureName` and, for frames > 0, the motion
// "turn" of that many frames.
std::vector<uint8_t> boxFile(const std::string& textureName, int frames, float half = 1.0f);

}  // namespace tools::gmo
