// Per-frame package CPU time for 100 skinned models of about 500 triangles: motion sampling, the
// bone palette, model drawing into a render list and the frame list build (no rasterisation).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/qmx/qmxdraw.h"
#include "engine/qmx/qmxsample.h"
#include "engine/qmx/qmxview.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/memory.h"
#include "tools/qmx/qmxwriter.h"

namespace {

// A skinned column and a bending motion are built with the writer tools, copied to platform memory
// and fixed up in place, all before timing starts. Each timed pass is one frame: begin, open a
// render list, set the view, then sample, build the palette and draw for every model, and end the
// frame. All models share one pose buffer, so each must be drawn before the next is sampled.
constexpr int kBones = 8;
constexpr int kModels = 100;
constexpr uint32_t kFrameBytes = 0x60000;

// The fix-up functions change the file in place, hence a writable copy. The caller releases it.
void* consoleCopy(const std::vector<uint8_t>& bytes) {
  void* p = platform::memory::allocate(sce::kPartitionUser, bytes.size(), 64, false);
  std::memcpy(p, bytes.data(), bytes.size());
  return p;
}

void BM_HundredSkinnedModels(benchmark::State& state) {
  qmxtool::Model m;
  const int material = m.AddMaterial("body", {0.8f, 0.7f, 0.6f, 1});
  const int column = m.AddSkinnedColumn("column", kBones, 0.4f, 0.2f, 62, material);
  std::vector<uint16_t> remap;
  for (int b = 0; b < kBones; ++b) {
    // Each bone's parent is the one before it, and bone 0 gets -1 as the root. Bones after the
    // first sit 0.4 above their parent.
    m.AddNode("bone" + std::to_string(b), b - 1, qmxtool::Translation(0, b ? 0.4f : 0, 0));
    remap.push_back(uint16_t(b));
  }
  m.Attach(0, column, remap);
  qmxtool::Motion motion(60.0f);
  // Every bone turns by 0.2 at key 30 and is back at its start by key 60, so restarting the time
  // at 0 causes no jump in the pose.
  for (int b = 0; b < kBones; ++b)
    motion.AddTrack("bone" + std::to_string(b))
        .Key(0, {0, b ? 0.4f : 0, 0}, qmxtool::QuatZ(0))
        .Key(30, {0, b ? 0.4f : 0, 0}, qmxtool::QuatZ(0.2f))
        .Key(60, {0, b ? 0.4f : 0, 0}, qmxtool::QuatZ(0));
  const std::vector<uint8_t> modelBytes = m.Write(), motionBytes = motion.Write();
  void* modelData = consoleCopy(modelBytes);
  void* motionData = consoleCopy(motionBytes);
  // Both calls return nonzero on failure; the run is then marked as an error and nothing is timed.
  if (qmxModelFix(modelData, uint32_t(modelBytes.size())) || qmxMotionRelocate(motionData, uint32_t(motionBytes.size()))) {
    state.SkipWithError("fixture");
    return;
  }
  const qmxModelFile* model = static_cast<const qmxModelFile*>(modelData);
  const qmxMotionFile* file = static_cast<const qmxMotionFile*>(motionData);
  uint8_t* memory = static_cast<uint8_t*>(platform::memory::allocate(sce::kPartitionUser, 2 * kFrameBytes, 128, false));
  qmxContext context;
  qmxContextInit(&context, qmxAddressOf(memory), 2 * kFrameBytes, 2);
  const qmxCameraParams camera = {1, 200, -0.5f * 480 / 272, 0.5f * 480 / 272, -0.5f, 0.5f, 65535, 0,
                                  0, 479, 0, 271, 2048 - 240, 2048 - 136};
  // The first element holds the number of bones, followed by their indices: 8, 0, 1 up to 7.
  uint16_t list[1 + kBones] = {kBones};
  for (int b = 0; b < kBones; ++b) list[1 + b] = uint16_t(b);
  std::vector<qmxBonePose> poses(kBones);
  std::vector<qmxMatrix> local(kBones), palette(kBones);
  std::vector<qmxMatrix> worlds(kModels);
  for (int i = 0; i < kModels; ++i) {
    qmxMatrixIdentity(&worlds[i]);
    // Models form a 10 by 10 grid centred on the view axis at depth 20. Model 37 stands at x = 7 -
    // 4.5 = 2.5 and y = 3 - 4.5 = -1.5.
    worlds[i].m[3][0] = float(i % 10) - 4.5f;
    worlds[i].m[3][1] = float(i / 10) - 4.5f;
    worlds[i].m[3][2] = 20;
  }
  float time = 0;
  int drawn = 0;
  for (auto _ : state) {
    qmxContextBeginFrame(&context);
    qmxRenderList* l = qmxContextNewRenderList(&context, 0);
    qmxRenderListSetView(l, qmxSetupView(&context, &camera, qmxMatrixIdentityConst()));
    drawn = 0;
    for (int i = 0; i < kModels; ++i) {
      // Adding the model's number gives each one a different time in the motion, so the frame does
      // not sample the same pose a hundred times.
      qmxMotionSamplePose(file, poses.data(), 0x111, time + float(i));
      qmxBonePalette(poses.data(), local.data(), list);
      qmxModelWorldMatrices(model, palette.data(), local.data());
      // Counts draw calls that returned 0. It restarts every frame, so the reported counter is
      // that of the last frame; a value below 100 means some models were not drawn.
      drawn += qmxContextDrawModel(l, model, palette.data(), &worlds[i], nullptr) == 0;
    }
    benchmark::DoNotOptimize(qmxContextEndFrame(&context));
    time += 1.0f;
    if (time > 60) time = 0;
  }
  state.counters["drawn"] = drawn;
  platform::memory::release(memory);
  platform::memory::release(modelData);
  platform::memory::release(motionData);
}
BENCHMARK(BM_HundredSkinnedModels)->Unit(benchmark::kMicrosecond);

}  // namespace
