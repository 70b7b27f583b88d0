// Rasteriser throughput: full-screen textured blended sprites, 4-bit CLUT text sprites, lit skinned
// triangles, and the goal frame (three blended full-screen layers and 10,000 lit triangles).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/graphics/ge/engine.h"
#include "platform/graphics/ge/ge.h"
#include "platform/kernel/memory.h"

namespace ge = platform::ge;
namespace cmd = platform::ge::cmd;
namespace memory = platform::memory;
namespace vt = platform::ge::vtype;

namespace {

constexpr uint32_t kList = 0x09000000;
constexpr uint32_t kVertices = 0x09400000;
constexpr uint32_t kTexture = 0x09200000;
constexpr uint32_t kClut = 0x09300000;

template <typename T>
T* at(uint32_t address) {
  return static_cast<T*>(memory::fromConsole(address));
}

struct ListWriter {
  uint32_t* words = at<uint32_t>(kList);
  size_t count = 0;
  uint32_t vertexAt = kVertices;

  void emit(uint8_t c, uint32_t a) { words[count++] = ge::word(c, a); }
  void emitFloat(uint8_t c, float f) { emit(c, ge::floatArgument(f)); }
  void address(uint8_t c, uint32_t a) {
    emit(cmd::kBase, (a >> 8) & 0x0F0000);
    emit(c, a & 0xFFFFFF);
  }
  template <typename V>
  void draw(uint32_t type, uint32_t vertexType, const std::vector<V>& v) {
    std::memcpy(at<void>(vertexAt), v.data(), v.size() * sizeof(V));
    emit(cmd::kVertexType, vertexType);
    address(cmd::kVertexAddress, vertexAt);
    emit(cmd::kPrimitive, uint32_t(v.size()) | type << 16);
    vertexAt += uint32_t(v.size() * sizeof(V) + 15) & ~15u;
  }
  void begin() {
    memory::ensureMapped();
    ge::reset();
    emit(cmd::kFrameBufferAddress, 0), emit(cmd::kFrameBufferWidth, 512), emit(cmd::kFrameBufferFormat, 3);
    emit(cmd::kDepthBufferAddress, 0x110000), emit(cmd::kDepthBufferWidth, 512);
    emit(cmd::kScissor1, 0), emit(cmd::kScissor2, 479 | 271 << 10);
  }
  void texture(uint32_t format, int logW, int logH, int bufferWidth) {
    emit(cmd::kTextureMode, 0), emit(cmd::kTextureFormat, format);
    emit(cmd::kTextureAddress0, kTexture & 0xFFFFFF);
    emit(cmd::kTextureBufferWidth0, uint32_t(bufferWidth) | ((kTexture >> 24) & 0x0F) << 16);
    emit(cmd::kTextureSize0, uint32_t(logW | logH << 8));
    emit(cmd::kTextureFunction, ge::kTexModulate | 1 << 8);
    emit(cmd::kTextureEnable, 1);
  }
  void blend() {
    emit(cmd::kBlendEnable, 1);
    emit(cmd::kBlendMode, ge::kSourceAlpha | ge::kOneMinusSourceAlpha << 4);
  }
  void end() {
    emit(cmd::kFinish, 0);
    emit(cmd::kEnd, 0);
  }
};

struct ThroughVertex {
  uint16_t u, v;
  uint32_t colour;
  int16_t x, y, z, pad;
};
constexpr uint32_t kThroughType = vt::kTexture16 | vt::kColour8888 | vt::kVertex16 | vt::kThrough;

void fillTexture8888() {
  uint32_t* t = at<uint32_t>(kTexture);
  for (int i = 0; i < 256 * 256; i++) t[i] = 0x80000000u | uint32_t(i * 2654435761u >> 8);
}

void blendedLayers(ListWriter& w, int layers) {
  w.texture(3, 8, 8, 256);
  w.blend();
  for (int i = 0; i < layers; i++) {
    w.draw<ThroughVertex>(ge::kSprites, kThroughType,
                          {{0, 0, 0xFFFFFFFF, 0, 0, 0, 0}, {480, 272, 0xFFFFFFFF, 480, 272, 0, 0}});
  }
  w.emit(cmd::kBlendEnable, 0);
  w.emit(cmd::kTextureEnable, 0);
}

// 10,000 small lit triangles on two bones, depth tested, over the whole screen.
void litSkinnedTriangles(ListWriter& w, int count) {
  struct V {
    float weight[2];
    float n[3];
    float p[3];
  };
  w.emitFloat(cmd::kViewportScaleX, 240), w.emitFloat(cmd::kViewportScaleY, -136);
  w.emitFloat(cmd::kViewportCentreX, 2048), w.emitFloat(cmd::kViewportCentreY, 2048);
  w.emit(cmd::kScreenOffsetX, (2048 - 240) << 4), w.emit(cmd::kScreenOffsetY, (2048 - 136) << 4);
  w.emitFloat(cmd::kViewportScaleZ, -32768), w.emitFloat(cmd::kViewportCentreZ, 32767);
  w.emit(cmd::kMinDepth, 0), w.emit(cmd::kMaxDepth, 65535);
  w.emit(cmd::kDepthTestEnable, 1), w.emit(cmd::kDepthTest, ge::kGreaterEqual);
  w.emit(cmd::kShadeMode, 1);
  w.emit(cmd::kLightingEnable, 1), w.emit(cmd::kLightEnable0, 1), w.emit(cmd::kLightType0, 1);
  w.emitFloat(cmd::kLightPosition0, 0.3f), w.emitFloat(cmd::kLightPosition0 + 1, 0.4f), w.emitFloat(cmd::kLightPosition0 + 2, 1);
  w.emit(cmd::kLightDiffuse0, 0xFFFFFF), w.emit(cmd::kLightSpecular0, 0x808080), w.emitFloat(cmd::kSpecularPower, 8);
  w.emit(cmd::kAmbientColour, 0x202020), w.emit(cmd::kAmbientAlpha, 0xFF);
  w.emit(cmd::kMaterialDiffuse, 0x40C0FF), w.emit(cmd::kMaterialSpecular, 0xFFFFFF), w.emit(cmd::kMaterialAlpha, 0xFF);
  w.emit(cmd::kBoneNumber, 0);
  const float bones[2][12] = {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0.01f, 0, 0}, {0.99f, 0.1f, 0, -0.1f, 0.99f, 0, 0, 0, 1, 0, 0.01f, 0}};
  for (const auto& bone : bones) {
    for (float f : bone) w.emitFloat(cmd::kBoneData, f);
  }
  std::vector<V> v;
  for (int i = 0; i < count; i++) {
    float cx = -0.95f + 1.9f * float(i % 100) / 100.0f, cy = -0.95f + 1.9f * float(i / 100 % 100) / 100.0f;
    float z = -0.5f + float(i % 7) * 0.1f;
    float wa = float(i % 5) / 4.0f;
    float n[3] = {0.2f, 0.1f, 0.97f};
    v.push_back({{wa, 1 - wa}, {n[0], n[1], n[2]}, {cx, cy, z}});
    v.push_back({{wa, 1 - wa}, {n[0], n[1], n[2]}, {cx + 0.03f, cy, z}});
    v.push_back({{wa, 1 - wa}, {n[0], n[1], n[2]}, {cx, cy + 0.04f, z}});
  }
  w.draw(ge::kTriangles, vt::kWeightFloat | vt::weights(2) | vt::kNormalFloat | vt::kVertexFloat, v);
  w.emit(cmd::kLightingEnable, 0);
  w.emit(cmd::kDepthTestEnable, 0);
}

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
  state.counters["Mpixel/s"] = benchmark::Counter(480.0 * 272.0 / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullScreenBlendedSprites)->Unit(benchmark::kMillisecond);

// Glyphs of a 4-bit font page drawn 1:1; state.range(0) selects the linear filter the engine's
// glyph drawing uses.
void BM_T4ClutTextSprites(benchmark::State& state) {
  ListWriter w;
  w.begin();
  uint8_t* t = at<uint8_t>(kTexture);
  for (int i = 0; i < 256 * 256; i++) t[i] = uint8_t(i * 37 >> 3);
  uint32_t* clut = at<uint32_t>(kClut);
  for (int i = 0; i < 16; i++) clut[i] = uint32_t(i * 17) << 24 | 0xFFFFFF;
  w.emit(cmd::kClutAddress, kClut & 0xFFFFFF), w.emit(cmd::kClutAddressUpper, kClut >> 8 & 0x0F0000);
  w.emit(cmd::kClutLoad, 2), w.emit(cmd::kClutFormat, 3 | 0xFF << 8);
  w.texture(ge::kTexT4, 9, 9, 512);
  if (state.range(0)) w.emit(cmd::kTextureFilter, ge::kLinear | 1 << 8);
  w.blend();
  // 1,000 glyphs of 16x16 pixels from a 512x512 font page: two vertices each.
  std::vector<ThroughVertex> v;
  for (int i = 0; i < 1000; i++) {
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

}  // namespace
