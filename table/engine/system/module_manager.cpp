// Module loading with the device wait and the media lock around each load; a load that fails is
// repeated every second, a start that fails is reported and not recorded.
#include "table/engine/system/module_manager.h"

#include "platform/kernel/kernel.h"
#include "platform/kernel/log.h"

namespace {

constexpr SceUInt kRetryPauseUs = 1000000;  // before a failed load is repeated, µs

}  // namespace

ModuleManager::~ModuleManager() {
  for (const auto& [path, id] : modules_) StopUnload(id);
  modules_.clear();
}

SceUID ModuleManager::LoadUserModule(const char* path) { return Load(path, sce::kPartitionUser); }

SceUID ModuleManager::LoadKernelModule(const char* path) { return Load(path, sce::kPartitionKernel); }

SceUID ModuleManager::Load(const char* path, SceUID partition) {
  SceKernelLMOption option{};
  option.size = sizeof option;  // 20 bytes
  option.mpidText = partition;
  option.access = 1;
  return LoadAndStart(path, &option, nullptr);
}

SceUID ModuleManager::LoadAndStart(const char* path, SceKernelLMOption* loadOption,
                                   SceKernelSMOption* startOption) {
  if (auto found = modules_.find(path); found != modules_.end()) return found->second;
  const std::string prefix = Storage::GetDevicePrefix(path);
  SceUID id;
  for (;;) {
    storage_.WaitDevice(prefix);
    if (int locked = lock_.WaitCB(); locked < 0) return locked;
    id = sceKernelLoadModule(path, 0, loadOption);
    lock_.Signal();
    if (id >= 0) break;
    sceKernelDelayThreadCB(kRetryPauseUs);
  }
  sceKernelCheckCallback();
  int started = sceKernelStartModule(id, 0, nullptr, nullptr, startOption);
  if (started < 0) {
    platform::logf("fatal error : cannot start %s 0x%08x\n", path, static_cast<unsigned>(started));
    return started;
  }
  modules_[path] = id;
  return id;
}

int ModuleManager::StopUnload(SceUID id) {
  int status = 0;
  sceKernelStopModule(id, 0, nullptr, &status, nullptr);
  sceKernelUnloadModule(id);
  return 0;
}
