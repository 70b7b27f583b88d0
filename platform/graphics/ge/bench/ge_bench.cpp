// Rasteriser throughput: full-screen textured blended sprites, 4-bit CLUT text sprites, lit skinned
// triangles, the goal frame (three blended full-screen layers and 10,000 lit triangles), and
// frames drawn the way the modules draw theirs: a 3D stage, a 2D menu, a table of flat cards and
// 2D quads.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/graphics/ge/engine.h"
#include "platform/graphics/ge/ge.h"
#include "platform/kernel/memory.h"

namespace ge = platform::ge;
namespace cmd = platform::ge::cmd;
namespace memory = platform::memory;
namespace vt = platform::ge::vtype;

namespace {

// Measures how fast the graphics engine executes command lists. Each benchmark creates a
// ListWriter, calls begin(), lets helpers append state and draws, calls end(), and hands over to
// run(), which times only the execution. Textures, palettes and vertices are written to console
// memory while the list is built, so everything one list uses needs its own address range. The
// engine is reset once per benchmark, not per iteration, so the state a list leaves behind is the
// state its next execution starts with.
constexpr uint32_t kList = 0x09000000;
// Vertices grow upwards from here, and kPicture at 0x09600000 is the next region, so the draws of
// one list have 2 MB. The largest batch, 30,000 skinned vertices of 32 bytes, takes 960,000 bytes.
constexpr uint32_t kVertices = 0x09400000;
constexpr uint32_t kTexture = 0x09200000;
constexpr uint32_t kClut = 0x09300000;

// Turns a console address into a host pointer of the wanted type. Lists and registers take the
// console address, while the CPU fills memory through this pointer.
template <typename T>
T* at(uint32_t address) {
  return static_cast<T*>(memory::fromConsole(address));
}

// Appends command words at kList and vertex data at kVertices, with count and vertexAt as the two
// write positions. Neither is checked against the end of its region, so a larger scene has to be
// measured against the address constants first. Later commands depend on state set by earlier
// ones, so the order of calls is the order of effect.
struct ListWriter {
  uint32_t* words = at<uint32_t>(kList);
  size_t count = 0;
  uint32_t vertexAt = kVertices;

  void emit(uint8_t c, uint32_t a) { words[count++] = ge::word(c, a); }
  void emitFloat(uint8_t c, float f) { emit(c, ge::floatArgument(f)); }
  // A command word carries 24 bits of argument, so an address is sent in two parts, the upper one
  // first because the second command is combined with it. For 0x09400000 the base word gets
  // 0x090000 and the command itself gets 0x400000.
  void address(uint8_t c, uint32_t a) {
    emit(cmd::kBase, (a >> 8) & 0x0F0000);
    emit(c, a & 0xFFFFFF);
  }
  // Copies the vertices to the next free place and emits the four words that draw them. Because
  // the data is copied, the caller can clear and refill its vector straight away. The memory
  // layout of V has to match vertexType exactly, as nothing checks it.
  template <typename V>
  void draw(uint32_t type, uint32_t vertexType, const std::vector<V>& v) {
    std::memcpy(at<void>(vertexAt), v.data(), v.size() * sizeof(V));
    emit(cmd::kVertexType, vertexType);
    address(cmd::kVertexAddress, vertexAt);
    // The vertex count shares the word with the primitive type and has the low 16 bits, so a
    // single draw must stay below 65,536 vertices or the count would change the type.
    emit(cmd::kPrimitive, uint32_t(v.size()) | type << 16);
    // Advances by the size rounded up to 16 bytes, so each batch starts aligned: 20 bytes of
    // vertices would move it by 32. Earlier batches must stay intact because the list runs only
    // after it is complete.
    vertexAt += uint32_t(v.size() * sizeof(V) + 15) & ~15u;
  }
  // Has to come before any other command. The memory is mapped before the list is written through
  // it, and the reset removes what the previous benchmark left in the engine.
  void begin() {
    memory::ensureMapped();
    ge::reset();
    emit(cmd::kFrameBufferAddress, 0), emit(cmd::kFrameBufferWidth, 512), emit(cmd::kFrameBufferFormat, 3);
    // The depth buffer starts beyond two colour buffers of 512 x 272 four-byte pixels, which take
    // 0x88000 bytes each.
    emit(cmd::kDepthBufferAddress, 0x110000), emit(cmd::kDepthBufferWidth, 512);
    // The lower right corner is inclusive, x in the low ten bits and y above them, so 479 and 271
    // admit the whole 480 x 272 screen.
    emit(cmd::kScissor1, 0), emit(cmd::kScissor2, 479 | 271 << 10);
  }
  // Selects and enables a texture whose sides are given as base-2 logarithms: 8 and 8 mean 256 x
  // 256. The filter and wrap modes are not touched and carry over from earlier commands, while the
  // texture function is set here, so a caller that wants another one must emit it afterwards.
  void texture(uint32_t format, int logW, int logH, int bufferWidth, uint32_t address = kTexture) {
    emit(cmd::kTextureMode, 0), emit(cmd::kTextureFormat, format);
    emit(cmd::kTextureAddress0, address & 0xFFFFFF);
    // The buffer width shares its word with address bits 24 to 27. For kTexture and a width of 256
    // this gives 0x090100, and the address word before it holds 0x200000.
    emit(cmd::kTextureBufferWidth0, uint32_t(bufferWidth) | ((address >> 24) & 0x0F) << 16);
    emit(cmd::kTextureSize0, uint32_t(logW | logH << 8));
    emit(cmd::kTextureFunction, ge::kTexModulate | 1 << 8);
    emit(cmd::kTextureEnable, 1);
  }
  // Weights the source by its alpha and the destination by one minus it; the destination factor
  // sits four bits above the source factor.
  void blend() {
    emit(cmd::kBlendEnable, 1);
    emit(cmd::kBlendMode, ge::kSourceAlpha | ge::kOneMinusSourceAlpha << 4);
  }
  // Loads blocks of 32 bytes of CLUT from address and selects its format with the full index mask.
  void clut(uint32_t address, uint32_t blocks, uint32_t format) {
    emit(cmd::kClutAddress, address & 0xFFFFFF), emit(cmd::kClutAddressUpper, address >> 8 & 0x0F0000);
    emit(cmd::kClutLoad, blocks), emit(cmd::kClutFormat, format | 0xFF << 8);
  }
  // Closes the list. Without it execution would run on into whatever follows in memory, and run()
  // accepts only a list that reports it has ended.
  void end() {
    emit(cmd::kFinish, 0);
    emit(cmd::kEnd, 0);
  }
};

// A vertex in screen pixels with texture coordinates in texels, bypassing the transform. The
// fields follow the order texture, colour, position that kThroughType describes, and pad rounds
// the stride up to 16 bytes.
struct ThroughVertex {
  uint16_t u, v;
  uint32_t colour;
  int16_t x, y, z, pad;
};
constexpr uint32_t kThroughType = vt::kTexture16 | vt::kColour8888 | vt::kVertex16 | vt::kThrough;

void fillTexture8888() {
  uint32_t* t = at<uint32_t>(kTexture);
  // The multiplication wraps at 32 bits and scatters the index into noise; the shift leaves 24
  // bits, so the alpha stays 0x80. Texel 1 becomes 0x809E3779. Half alpha makes the blend need
  // both source and destination at every pixel.
  for (int i = 0; i < 256 * 256; i++) t[i] = 0x80000000u | uint32_t(i * 2654435761u >> 8);
}

// Draws the same sprite over the screen once per layer. Its coordinates reach 480 x 272 texels on
// a 256 x 256 texture, so the wrap mode decides what the outer part shows.
void blendedLayers(ListWriter& w, int layers) {
  w.texture(3, 8, 8, 256);
  w.blend();
  for (int i = 0; i < layers; i++) {
    w.draw<ThroughVertex>(ge::kSprites, kThroughType,
                          {{0, 0, 0xFFFFFFFF, 0, 0, 0, 0}, {480, 272, 0xFFFFFFFF, 480, 272, 0, 0}});
  }
  // The goal frame draws untextured triangles next, which must not inherit blending or texturing
  // from here.
  w.emit(cmd::kBlendEnable, 0);
  w.emit(cmd::kTextureEnable, 0);
}

// 10,000 small lit triangles on two bones, depth tested, over the whole screen.
void litSkinnedTriangles(ListWriter& w, int count) {
  // Weights, normal, position: the order the vertex type in the draw below declares. There is no
  // colour, so the material colours set above it are used.
  struct V {
    float weight[2];
    float n[3];
    float p[3];
  };
  // Maps -1..1 to the screen around the centre 2048; the negative Y scale turns the picture so
  // that +1 is the top. With the offset below, x = 1 gives 2048 + 240 - 1808 = 480 and y = 1 gives
  // 2048 - 136 - 1912 = 0. The offset is in sixteenths of a pixel, hence the shift by 4.
  w.emitFloat(cmd::kViewportScaleX, 240), w.emitFloat(cmd::kViewportScaleY, -136);
  w.emitFloat(cmd::kViewportCentreX, 2048), w.emitFloat(cmd::kViewportCentreY, 2048);
  w.emit(cmd::kScreenOffsetX, (2048 - 240) << 4), w.emit(cmd::kScreenOffsetY, (2048 - 136) << 4);
  // The negative scale makes nearer points larger: a projected z of -1 becomes 65535 and +1 ends
  // at the bottom of the range. This is why the depth test is greater or equal and a cleared depth
  // is 0.
  w.emitFloat(cmd::kViewportScaleZ, -32768), w.emitFloat(cmd::kViewportCentreZ, 32767);
  w.emit(cmd::kMinDepth, 0), w.emit(cmd::kMaxDepth, 65535);
  w.emit(cmd::kDepthTestEnable, 1), w.emit(cmd::kDepthTest, ge::kGreaterEqual);
  w.emit(cmd::kShadeMode, 1);
  w.emit(cmd::kLightingEnable, 1), w.emit(cmd::kLightEnable0, 1), w.emit(cmd::kLightType0, 1);
  w.emitFloat(cmd::kLightPosition0, 0.3f), w.emitFloat(cmd::kLightPosition0 + 1, 0.4f), w.emitFloat(cmd::kLightPosition0 + 2, 1);
  w.emit(cmd::kLightDiffuse0, 0xFFFFFF), w.emit(cmd::kLightSpecular0, 0x808080), w.emitFloat(cmd::kSpecularPower, 8);
  w.emit(cmd::kAmbientColour, 0x202020), w.emit(cmd::kAmbientAlpha, 0xFF);
  w.emit(cmd::kMaterialDiffuse, 0x40C0FF), w.emit(cmd::kMaterialSpecular, 0xFFFFFF), w.emit(cmd::kMaterialAlpha, 0xFF);
  // Sets the write position once; the 24 floats that follow advance it, so the second matrix lands
  // directly after the first. Each has three axes of three values and then the translation.
  w.emit(cmd::kBoneNumber, 0);
  const float bones[2][12] = {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0.01f, 0, 0}, {0.99f, 0.1f, 0, -0.1f, 0.99f, 0, 0, 0, 1, 0, 0.01f, 0}};
  for (const auto& bone : bones) {
    for (float f : bone) w.emitFloat(cmd::kBoneData, f);
  }
  std::vector<V> v;
  for (int i = 0; i < count; i++) {
    // Places the triangles on a 100 x 100 grid, which 10,000 fill exactly; a higher count would
    // start again at the first cell. The steps are about 4.6 pixels across while a triangle is
    // about 7 wide, so neighbours overlap and the seven z levels give the depth test work.
    float cx = -0.95f + 1.9f * float(i % 100) / 100.0f, cy = -0.95f + 1.9f * float(i / 100 % 100) / 100.0f;
    float z = -0.5f + float(i % 7) * 0.1f;
    // Cycles through 0, 0.25, 0.5, 0.75 and 1. The second weight is the remainder, so the two
    // always add up to 1 and the blended position is not scaled.
    float wa = float(i % 5) / 4.0f;
    float n[3] = {0.2f, 0.1f, 0.97f};
    v.push_back({{wa, 1 - wa}, {n[0], n[1], n[2]}, {cx, cy, z}});
    v.push_back({{wa, 1 - wa}, {n[0], n[1], n[2]}, {cx + 0.03f, cy, z}});
    v.push_back({{wa, 1 - wa}, {n[0], n[1], n[2]}, {cx, cy + 0.04f, z}});
  }
  w.draw(ge::kTriangles, vt::kWeightFloat | vt::weights(2) | vt::kNormalFloat | vt::kVertexFloat, v);
  // In the goal frame the next iteration begins with flat sprites, which expect lighting and the
  // depth test to be off.
  w.emit(cmd::kLightingEnable, 0);
  w.emit(cmd::kDepthTestEnable, 0);
}

// ---- Frames as the modules draw them ---------------------------------------------------------------

constexpr uint32_t kFloorTexture = 0x09280000, kCubeTexture = 0x092A0000, kIconTexture = 0x092C0000;
constexpr uint32_t kFontTexture = 0x09240000, kPicture = 0x09600000;
constexpr uint32_t kFloorClut = 0x09300000, kFontClut = 0x09301000;

// Clears colour, stencil and depth with a full-screen sprite in clear mode.
void clearScreen(ListWriter& w, uint32_t colour) {
  // The mask of buffers to clear sits above bit 8, next to the enable bit. The mode has to be left
  // again after the sprite, or the following draws would be treated as clears too. The sprite's z
  // of 0 is the farthest depth.
  w.emit(cmd::kClearMode, 1 | (ge::clear::kColour | ge::clear::kStencil | ge::clear::kDepth) << 8);
  w.draw<ThroughVertex>(ge::kSprites, kThroughType, {{0, 0, colour, 0, 0, 0, 0}, {0, 0, colour, 480, 272, 0, 0}});
  w.emit(cmd::kClearMode, 0);
}

// The state the modules keep while they draw: source-alpha blending, alpha test greater than 0 and
// the depth test greater or equal, all on.
void moduleState(ListWriter& w) {
  w.blend();
  // The reference value in bits 8 to 15 stays 0 and the mask covers all eight alpha bits, so fully
  // transparent pixels, such as icon corners and empty glyph texels, are dropped.
  w.emit(cmd::kAlphaTestEnable, 1), w.emit(cmd::kAlphaTest, ge::kGreater | 0xFF << 16);
  w.emit(cmd::kDepthTestEnable, 1), w.emit(cmd::kDepthTest, ge::kGreaterEqual);
  w.emit(cmd::kMinDepth, 0), w.emit(cmd::kMaxDepth, 65535);
}

// Writing the number sets the start position and each data word advances it. World and view take
// 12 values, the projection 16, and the caller must pass the full set.
void matrix(ListWriter& w, uint8_t number, uint8_t data, std::initializer_list<float> values) {
  w.emit(number, 0);
  for (float f : values) w.emitFloat(data, f);
}

// A perspective view (60 degrees high) with one directional light.
void stageView(ListWriter& w) {
  matrix(w, cmd::kWorldNumber, cmd::kWorldData, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
  matrix(w, cmd::kViewNumber, cmd::kViewData, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
  // f is 1 / tan(30 degrees), half the view height. The camera looks along negative z from the
  // origin: a point at z = -0.5 projects to -1 and gets depth 65535, one at z = -50 projects to +1
  // at the far end.
  float f = 1.7320508f, aspect = 480.0f / 272.0f, n = 0.5f, fa = 50.0f;
  matrix(w, cmd::kProjectionNumber, cmd::kProjectionData,
         {f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (fa + n) / (n - fa), -1, 0, 0, 2 * fa * n / (n - fa), 0});
  w.emitFloat(cmd::kViewportScaleX, 240), w.emitFloat(cmd::kViewportScaleY, -136);
  w.emitFloat(cmd::kViewportCentreX, 2048), w.emitFloat(cmd::kViewportCentreY, 2048);
  w.emit(cmd::kScreenOffsetX, (2048 - 240) << 4), w.emit(cmd::kScreenOffsetY, (2048 - 136) << 4);
  w.emitFloat(cmd::kViewportScaleZ, -32768), w.emitFloat(cmd::kViewportCentreZ, 32767);
  w.emit(cmd::kShadeMode, 1);
  w.emit(cmd::kLightingEnable, 1), w.emit(cmd::kLightEnable0, 1), w.emit(cmd::kLightType0, 0);
  w.emitFloat(cmd::kLightPosition0, 0.4f), w.emitFloat(cmd::kLightPosition0 + 1, 0.8f), w.emitFloat(cmd::kLightPosition0 + 2, 0.45f);
  w.emit(cmd::kLightDiffuse0, 0xFFFFFF);
  w.emit(cmd::kAmbientColour, 0x404040), w.emit(cmd::kAmbientAlpha, 0xFF);
  w.emit(cmd::kMaterialDiffuse, 0xFFFFFF), w.emit(cmd::kMaterialAlpha, 0xFF);
  // texture() leaves the filter alone, so this one holds for both the floor and the cubes.
  w.emit(cmd::kTextureFilter, ge::kLinearMipLinear | ge::kLinear << 8);
}

struct LitVertex {
  float u, v;
  float n[3];
  float p[3];
};
constexpr uint32_t kLitType = vt::kTextureFloat | vt::kNormalFloat | vt::kVertexFloat;

// A quad as two triangles: corners o, o + a, o + b, o + a + b, texture repeated reps times.
void quad(std::vector<LitVertex>& v, const float o[3], const float a[3], const float b[3], const float n[3], float reps) {
  auto corner = [&](float i, float j) {
    return LitVertex{i * reps, j * reps, {n[0], n[1], n[2]}, {o[0] + a[0] * i + b[0] * j, o[1] + a[1] * i + b[1] * j, o[2] + a[2] * i + b[2] * j}};
  };
  for (auto [i, j] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}}) v.push_back(corner(float(i), float(j)));
}

// 400 floor triangles of an 8-bit CLUT texture (5551 CLUT) in a 20 x 10 grid.
void stageFloor(ListWriter& w) {
  uint8_t* t = at<uint8_t>(kFloorTexture);
  // An 8 x 8 texel checkerboard with some variation: dark squares use indices 0 to 60 and the
  // others 128 to 188, so the sum fits a byte.
  for (int i = 0; i < 64 * 64; i++) t[i] = uint8_t((i % 64 / 8 + i / 64 / 8) % 2 * 128 + i % 61);
  uint16_t* clut = at<uint16_t>(kFloorClut);
  for (int i = 0; i < 256; i++) clut[i] = uint16_t(0x8000 | (i & 31) | (i / 8 % 32) << 5 | (31 - i % 32) << 10);
  w.clut(kFloorClut, 16, 1);
  w.texture(ge::kTexT8, 6, 6, 64, kFloorTexture);
  std::vector<LitVertex> v;
  const float up[3] = {0, 1, 0}, across[3] = {0.5f, 0, 0}, deep[3] = {0, 0, -1.0f};
  for (int row = 0; row < 10; row++) {
    for (int col = 0; col < 20; col++) {
      // The columns span x from -5 to 5 in steps of 0.5, and the rows run from z = -1.5 away to
      // -11.5, all in front of the camera.
      const float o[3] = {-5.0f + 0.5f * float(col), -1.0f, -1.5f - float(row)};
      quad(v, o, across, deep, up, 1);
    }
  }
  w.draw(ge::kTriangles, kLitType, v);
}

// 240 cube triangles (20 cubes) of a 5551 texture; the nearer two rows drawn half transparent
// like the reflected row.
void stageCubes(ListWriter& w) {
  uint16_t* t = at<uint16_t>(kCubeTexture);
  for (int i = 0; i < 32 * 32; i++) {
    int x = i % 32, y = i / 32;
    bool edge = x < 2 || y < 2 || x > 29 || y > 29;
    t[i] = uint16_t(edge ? 0x8000 | 0x7FFF : 0x8000 | (x & 31) << 10 | (y & 31) << 5 | 12);
  }
  w.texture(ge::kTex5551, 5, 5, 32, kCubeTexture);
  // Row 0 lies at z = -7.5 and row 3 at -2.7, so the rows are drawn from far to near and the
  // translucent ones blend over what is already behind them. The material alpha is state, not
  // vertex data, so each row needs its own draw.
  for (int row = 0; row < 4; row++) {
    w.emit(cmd::kMaterialAlpha, row >= 2 ? 0x80 : 0xFF);
    std::vector<LitVertex> v;
    for (int col = 0; col < 5; col++) {
      float x = -2.5f + 1.1f * float(col), y = -1.0f, z = -7.5f + 1.6f * float(row), s = 0.9f;
      const float px[3] = {s, 0, 0}, py[3] = {0, s, 0}, pz[3] = {0, 0, -s};
      const float nx[3] = {-1, 0, 0}, ny[3] = {0, -1, 0}, nz[3] = {0, 0, 1};
      const float o[3] = {x, y, z}, ox[3] = {x + s, y, z}, oy[3] = {x, y + s, z}, oz[3] = {x, y, z - s};
      quad(v, o, px, py, nz, 1), quad(v, oz, px, py, nz, 1);
      quad(v, o, pz, py, nx, 1), quad(v, ox, pz, py, nx, 1);
      quad(v, o, px, pz, ny, 1), quad(v, oy, px, pz, ny, 1);
    }
    w.draw(ge::kTriangles, kLitType, v);
  }
  w.emit(cmd::kMaterialAlpha, 0xFF);
}

// The clear comes first, and the view must be set before the geometry that uses it. Lighting and
// texturing are off again at the end for the next iteration.
void stageFrame(ListWriter& w) {
  clearScreen(w, 0xFF302010);
  moduleState(w);
  stageView(w);
  w.emit(cmd::kTextureFunction, ge::kTexModulate | 1 << 8);
  w.emit(cmd::kTextureEnable, 1);
  stageFloor(w);
  stageCubes(w);
  w.emit(cmd::kLightingEnable, 0), w.emit(cmd::kTextureEnable, 0);
}

// A full-screen 8888 picture without blending or depth writes, 40 blended 8888 icons (half of
// them scaled with the linear filter), and 240 glyphs of a 4-bit font with a 4444 CLUT.
void menuFrame(ListWriter& w) {
  clearScreen(w, 0xFF000000);
  moduleState(w);
  uint32_t* picture = at<uint32_t>(kPicture);
  for (int i = 0; i < 512 * 512; i++) picture[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  // The picture covers everything and is opaque, so it replaces the pixels. All sprites of this
  // frame have z = 0, which passes against the cleared depth of 0.
  w.emit(cmd::kBlendEnable, 0), w.emit(cmd::kDepthWriteDisable, 1);
  w.texture(ge::kTex8888, 9, 9, 512, kPicture);
  // Must follow texture(), which has just set the function with bit 8 on.
  w.emit(cmd::kTextureFunction, ge::kTexModulate);
  w.draw<ThroughVertex>(ge::kSprites, kThroughType, {{0, 0, 0xFFFFFFFF, 0, 0, 0, 0}, {480, 272, 0xFFFFFFFF, 480, 272, 0, 0}});
  w.emit(cmd::kBlendEnable, 1), w.emit(cmd::kDepthWriteDisable, 0);

  uint32_t* icons = at<uint32_t>(kIconTexture);
  for (int i = 0; i < 64 * 64; i++) {
    int x = i % 64 - 32, y = i / 64 - 32;
    // Draws a disc by squared distance: opaque within radius 30, a faint rim to 32, transparent
    // outside. At x = 31, y = 0 the value is 961, so the alpha is 0x60; the corner has 2048 and
    // gets 0.
    uint32_t a = x * x + y * y < 900 ? 0xFF : (x * x + y * y < 1024 ? 0x60 : 0);
    icons[i] = a << 24 | uint32_t(i * 40503u & 0xFFFFFF);
  }
  w.texture(ge::kTex8888, 6, 6, 64, kIconTexture);
  w.emit(cmd::kTextureFunction, ge::kTexModulate | 1 << 8);
  std::vector<ThroughVertex> v;
  for (int i = 0; i < 40; i++) {
    // Even icons are 64 pixels and map texels one to one, odd ones squeeze 64 texels into 40
    // pixels. With columns 46 pixels apart the large icons overlap their neighbours, so the blend
    // also meets earlier icons.
    int16_t x = int16_t(i % 10 * 46 + 10), y = int16_t(i / 10 * 60 + 20), size = int16_t(i % 2 ? 40 : 64);
    uint32_t colour = i % 3 ? 0xFFFFFFFF : 0xC0FFE0C0;
    v.push_back({0, 0, colour, x, y, 0, 0});
    v.push_back({64, 64, colour, int16_t(x + size), int16_t(y + size), 0, 0});
  }
  w.emit(cmd::kTextureFilter, ge::kLinear | ge::kLinear << 8);
  w.draw(ge::kSprites, kThroughType, v);

  uint8_t* font = at<uint8_t>(kFontTexture);
  // Glyph strokes cover about a third of each cell.
  for (int i = 0; i < 512 * 512 / 2; i++) font[i] = uint8_t(i % 3 ? 0 : i * 37 >> 3);
  uint16_t* clut = at<uint16_t>(kFontClut);
  // White throughout with the index as alpha in the top four bits: entry 0 is 0x0FFF and
  // invisible, entry 15 is 0xFFFF and solid.
  for (int i = 0; i < 16; i++) clut[i] = uint16_t(i << 12 | 0xFFF);
  w.clut(kFontClut, 1, 2);
  w.texture(ge::kTexT4, 9, 9, 512, kFontTexture);
  w.emit(cmd::kTextureWrap, 1 | 1 << 8);
  v.clear();
  for (int i = 0; i < 240; i++) {
    // 36 glyphs to a line with 13 pixels each; the last ends at x = 471, and the seventh line ends
    // at y = 258, so no glyph is clipped.
    int16_t x = int16_t(i % 36 * 13 + 4), y = int16_t(i / 36 * 22 + 110);
    uint16_t u = uint16_t(i % 40 * 12), tv = uint16_t(i / 40 % 30 * 16);
    v.push_back({u, tv, 0xFFFFF0E0, x, y, 0, 0});
    v.push_back({uint16_t(u + 12), uint16_t(tv + 16), 0xFFFFF0E0, int16_t(x + 12), int16_t(y + 16), 0, 0});
  }
  w.draw(ge::kSprites, kThroughType, v);
  w.emit(cmd::kTextureEnable, 0);
}

// Executes the finished list again and again; building it stays outside the measured time. An
// outcome other than kEnded is reported as an error with the engine's own message.
void run(benchmark::State& state) {
  for (auto _ : state) {
    ge::Outcome o = ge::execute(kList);
    if (o != ge::Outcome::kEnded) state.SkipWithError(ge::lastError().c_str());
  }
}

void BM_FullScreenBlendedSprites(benchmark::State& state) {
  ListWriter w;
  w.begin();
  fillTexture8888();
  blendedLayers(w, 1);
  w.end();
  run(state);
  // One pass covers 0.13056 megapixels. The iteration count is complete only after run(), so the
  // counter is set behind it, and kIsRate divides the total by the elapsed time.
  state.counters["Mpixel/s"] = benchmark::Counter(480.0 * 272.0 / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullScreenBlendedSprites)->Unit(benchmark::kMillisecond);

// The same layers with the buffer's alpha kept by the write mask, as the games' 2D draws run.
void BM_MaskedBlendedSprites(benchmark::State& state) {
  ListWriter w;
  w.begin();
  fillTexture8888();
  // Set mask bits protect the matching buffer bits, so only colour is written. The rest equals
  // BM_FullScreenBlendedSprites, which makes the difference between the two results the cost of
  // the mask.
  w.emit(cmd::kAlphaMask, 0xFF);
  blendedLayers(w, 1);
  w.emit(cmd::kAlphaMask, 0);
  w.end();
  run(state);
  state.counters["Mpixel/s"] = benchmark::Counter(480.0 * 272.0 / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MaskedBlendedSprites)->Unit(benchmark::kMillisecond);

// Glyphs of a 4-bit font page drawn 1:1; state.range(0) selects the linear filter the engine's
// glyph drawing uses.
void BM_T4ClutTextSprites(benchmark::State& state) {
  ListWriter w;
  w.begin();
  uint8_t* t = at<uint8_t>(kTexture);
  for (int i = 0; i < 256 * 256; i++) t[i] = uint8_t(i * 37 >> 3);
  uint32_t* clut = at<uint32_t>(kClut);
  // Multiplying by 17 spreads four bits over eight: 1 becomes 0x11 and 15 becomes 0xFF.
  for (int i = 0; i < 16; i++) clut[i] = uint32_t(i * 17) << 24 | 0xFFFFFF;
  w.emit(cmd::kClutAddress, kClut & 0xFFFFFF), w.emit(cmd::kClutAddressUpper, kClut >> 8 & 0x0F0000);
  w.emit(cmd::kClutLoad, 2), w.emit(cmd::kClutFormat, 3 | 0xFF << 8);
  w.texture(ge::kTexT4, 9, 9, 512);
  if (state.range(0)) w.emit(cmd::kTextureFilter, ge::kLinear | 1 << 8);
  w.blend();
  // 1,000 glyphs of 16x16 pixels from a 512x512 font page: two vertices each.
  std::vector<ThroughVertex> v;
  for (int i = 0; i < 1000; i++) {
    // 30 columns by 17 rows of 16 pixels fill the 480 x 272 screen exactly with 510 glyphs, so
    // 1,000 cover it almost twice.
    int16_t x = int16_t(i % 30 * 16), y = int16_t(i / 30 % 17 * 16);
    uint16_t u = uint16_t(i % 32 * 16), tv = uint16_t(i / 32 % 32 * 16);
    v.push_back({u, tv, 0xFF20FFFF, x, y, 0, 0});
    v.push_back({uint16_t(u + 16), uint16_t(tv + 16), 0xFF20FFFF, int16_t(x + 16), int16_t(y + 16), 0, 0});
  }
  w.draw(ge::kSprites, kThroughType, v);
  w.end();
  run(state);
  state.counters["glyphs/s"] = benchmark::Counter(1000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_T4ClutTextSprites)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 2,000 separate draws of one 16x16 textured sprite each: the cost of a draw command.
void BM_ManySmallSpriteDraws(benchmark::State& state) {
  ListWriter w;
  w.begin();
  fillTexture8888();
  w.texture(3, 8, 8, 256);
  w.blend();
  for (int i = 0; i < 2000; i++) {
    int16_t x = int16_t(i % 29 * 16), y = int16_t(i / 29 % 16 * 16);
    w.draw<ThroughVertex>(ge::kSprites, kThroughType,
                          {{0, 0, 0xFFFFFFFF, x, y, 0, 0}, {16, 16, 0xFFFFFFFF, int16_t(x + 16), int16_t(y + 16), 0, 0}});
  }
  w.end();
  run(state);
  state.counters["draws/s"] = benchmark::Counter(2000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ManySmallSpriteDraws)->Unit(benchmark::kMillisecond);

void BM_LitSkinnedTriangles(benchmark::State& state) {
  ListWriter w;
  w.begin();
  litSkinnedTriangles(w, 10000);
  w.end();
  run(state);
  state.counters["triangles/s"] = benchmark::Counter(10000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LitSkinnedTriangles)->Unit(benchmark::kMillisecond);

// The goal: under 8 ms per frame on one core.
void BM_GoalFrame(benchmark::State& state) {
  ListWriter w;
  w.begin();
  fillTexture8888();
  blendedLayers(w, 3);
  litSkinnedTriangles(w, 10000);
  w.end();
  run(state);
}
BENCHMARK(BM_GoalFrame)->Unit(benchmark::kMillisecond);

// About 640 lit, textured, depth-tested triangles after a clear, as in the cube puzzle's stage.
void BM_StageFrame(benchmark::State& state) {
  ListWriter w;
  w.begin();
  stageFrame(w);
  w.end();
  run(state);
}
BENCHMARK(BM_StageFrame)->Unit(benchmark::kMillisecond);

void BM_MenuFrame(benchmark::State& state) {
  ListWriter w;
  w.begin();
  menuFrame(w);
  w.end();
  run(state);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond);

// The card game's table: 24 cards of flat-coloured, untextured layers (an opaque body, a
// translucent face and three opaque marks, drawn back to front) depth tested, with the alpha bits
// of the buffer kept and the source-alpha blend on, after a clear.
void BM_FlatCardTable(benchmark::State& state) {
  struct V {
    uint32_t colour;
    float x, y, z;
  };
  ListWriter w;
  w.begin();
  clearScreen(w, 0xFF205020);
  moduleState(w);
  // Replaces the alpha test that moduleState() has just set, so it has to come after that call.
  w.emit(cmd::kAlphaTest, ge::kAlways | 0xFF << 16);
  w.emit(cmd::kAlphaMask, 0xFF);
  w.emit(cmd::kShadeMode, 0);
  w.emitFloat(cmd::kViewportScaleX, 240), w.emitFloat(cmd::kViewportScaleY, -136);
  w.emitFloat(cmd::kViewportCentreX, 2048), w.emitFloat(cmd::kViewportCentreY, 2048);
  w.emit(cmd::kScreenOffsetX, (2048 - 240) << 4), w.emit(cmd::kScreenOffsetY, (2048 - 136) << 4);
  w.emitFloat(cmd::kViewportScaleZ, -32768), w.emitFloat(cmd::kViewportCentreZ, 32767);
  std::vector<V> v;
  auto layer = [&](float x0, float y0, float x1, float y1, float z, uint32_t colour) {
    for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y0}, {x1, y1}, {x0, y1}}) v.push_back({colour, x, y, z});
  };
  for (int card = 0; card < 24; card++) {
    // Six columns 0.32 apart hold cards 0.3 wide, so cards do not overlap and drawing order
    // matters only within a card. No matrices are emitted here; the coordinates rely on the
    // transform as the reset leaves it.
    float x = -0.95f + 0.32f * float(card % 6), y = 0.9f - 0.48f * float(card / 6), z = 0.1f - 0.02f * float(card % 5);
    layer(x, y, x + 0.3f, y - 0.44f, z, 0xFF20C0E0);
    // A smaller z is nearer, so the face lies 0.01 and the marks 0.02 in front of the body and
    // pass the depth test in drawing order.
    layer(x + 0.02f, y - 0.02f, x + 0.28f, y - 0.42f, z - 0.01f, 0x80F0F0F0);
    for (int mark = 0; mark < 3; mark++) {
      float mx = x + 0.04f + 0.08f * float(mark);
      layer(mx, y - 0.3f, mx + 0.06f, y - 0.38f, z - 0.02f, 0xFF101010);
    }
  }
  w.draw(ge::kTriangles, vt::kColour8888 | vt::kVertexFloat, v);
  w.end();
  run(state);
}
BENCHMARK(BM_FlatCardTable)->Unit(benchmark::kMillisecond);

}  // namespace

// The small games' 2D frame: quads of two through-mode triangles with a linear filter, an alpha
// test and the source-alpha blend, from an 8-bit CLUT picture and a 32-bit one, over the screen
// four times.
void BM_ThroughTexturedQuads(benchmark::State& state) {
  ListWriter w;
  w.begin();
  fillTexture8888();
  // The 32-bit texture takes 256 x 256 x 4 = 0x40000 bytes, so the indices start right behind it
  // and both can be used by the same list.
  uint8_t* indices = at<uint8_t>(kTexture + 0x40000);
  for (int i = 0; i < 256 * 256; i++) indices[i] = uint8_t(i * 37 >> 4);
  uint32_t* palette = at<uint32_t>(kClut);
  // The alpha equals the index, giving every level of transparency; entry 0 has alpha 0 and is
  // dropped by the alpha test.
  for (int i = 0; i < 256; i++) palette[i] = uint32_t(i) << 24 | uint32_t(i * 2654435761u >> 8);
  w.clut(kClut, 32, 3);
  w.emit(cmd::kTextureFilter, ge::kLinear | 1 << 8);
  w.emit(cmd::kAlphaTestEnable, 1), w.emit(cmd::kAlphaTest, ge::kGreater | 0xFFu << 16);
  w.blend();
  for (int layer = 0; layer < 4; layer++) {
    // Odd layers use the 32-bit texture and even ones the indexed one. The palette is loaded once
    // before the loop and serves both indexed layers.
    if (layer % 2) w.texture(3, 8, 8, 256);
    else w.texture(ge::kTexT8, 8, 8, 256, kTexture + 0x40000);
    w.emit(cmd::kTextureFilter, ge::kLinear | 1 << 8);
    for (int q = 0; q < 8; q++) {
      // Four columns of 120 and two rows of 136 pixels cover the screen exactly once per layer,
      // which is where the factor 4 in the counter comes from.
      int16_t x = int16_t(q % 4 * 120), y = int16_t(q / 4 * 136);
      // 120x136 pixels from 100x120 texels: scaled, so the filter blends neighbours.
      w.draw<ThroughVertex>(ge::kTriangleStrip, kThroughType,
                            {{0, 0, 0xFFFFFFFF, x, y, 0, 0},
                             {100, 0, 0xFFFFFFFF, int16_t(x + 120), y, 0, 0},
                             {0, 120, 0xFFFFFFFF, x, int16_t(y + 136), 0, 0},
                             {100, 120, 0xFFFFFFFF, int16_t(x + 120), int16_t(y + 136), 0, 0}});
    }
  }
  w.end();
  run(state);
  state.counters["Mpixel/s"] =
      benchmark::Counter(4 * 480.0 * 272.0 / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThroughTexturedQuads)->Unit(benchmark::kMillisecond);
