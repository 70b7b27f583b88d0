// The model reader on arbitrary bytes: a file is fixed up or refused unchanged; a fixed-up file
// is read through the access classes and unfixed again.
#include <cstring>
#include <vector>

#include "engine/qmx/qmxdraw.h"
#include "engine/qmx/qmxmodel.h"
#include "engine/qmx/qmxview.h"
#include "platform/kernel/fuzz/console_input.h"

namespace {

// Draws the model near and across the view, with software clipping on.
void draw(const qmxModelFile* model) {
  static uint8_t* memory = static_cast<uint8_t*>(platform::memory::allocate(sce::kPartitionUser, 0x80000, 128, false));
  static qmxContext context;
  qmxContextInit(&context, qmxAddressOf(memory), 0x80000, 2);
  qmxContextSetPartClipping(&context, 1);
  qmxContextBeginFrame(&context);
  qmxRenderList* l = qmxContextNewRenderList(&context, 0);
  const qmxCameraParams camera = {1, 100, -0.9f, 0.9f, -0.5f, 0.5f, 65535, 0, 0, 479, 0, 271, 1808, 1912};
  qmxRenderListSetView(l, qmxSetupView(&context, &camera, qmxMatrixIdentityConst()));
  qmxMatrix world;
  qmxMatrixIdentity(&world);
  world.m[3][2] = 3;
  qmxContextDrawModel(l, model, nullptr, &world, nullptr);
  world.m[3][0] = 2;
  qmxContextDrawModel(l, model, nullptr, &world, nullptr);
  qmxContextEndFrame(&context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t* buffer = fuzz::consoleInput(data, size);
  if (!buffer) return 0;
  const uint32_t n = static_cast<uint32_t>(size);
  if (qmxModelFix(buffer, n) == 0) {
    const qmxModelFile* model = reinterpret_cast<const qmxModelFile*>(buffer);
    const int nodes = qmxModel::NodeCount(model);
    std::vector<qmxMatrix> local(nodes), world(nodes);
    qmxModelCopyBaseMatrices(model, local.data());
    qmxModelWorldMatrices(model, world.data(), local.data());
    for (int i = 0; i < nodes; ++i) {
      const qmxChunk* node = qmxModel::Root(model)->Nodes(i);
      if (node->Name()) qmxModelNameId(model, node->Name());
      qmxView<qmxChunkNode>(node)->FindInstances("inst000");
    }
    for (int i = 0; i < qmxModelTextureCount(model); ++i)
      if (const char* t = qmxModelTextureName(model, i)) qmxModelFindTexture(model, t);
    qmxModel::Root(model)->FindMaterials("red");
    qmxModelIdName(model, 1);
    draw(model);
    if (qmxModelUnfix(buffer, n) != 0) __builtin_trap();
  } else if (std::memcmp(buffer, data, size) != 0) {
    __builtin_trap();  // a refused file must be left as it was
  }
  return 0;
}
