// The model reader on arbitrary bytes: a file is fixed up or refused unchanged; a fixed-up file
// is read through the access classes and unfixed again.
#include <cstring>
#include <vector>

#include "engine/qmx/qmxmodel.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (4u << 20)) return 0;
  uint8_t* buffer = static_cast<uint8_t*>(platform::memory::allocate(sce::kPartitionUser, size + 16, 64, false));
  if (!buffer) return 0;
  std::memcpy(buffer, data, size);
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
    if (qmxModelUnfix(buffer, n) != 0) __builtin_trap();
  } else if (std::memcmp(buffer, data, size) != 0) {
    __builtin_trap();  // a refused file must be left as it was
  }
  platform::memory::release(buffer);
  return 0;
}
