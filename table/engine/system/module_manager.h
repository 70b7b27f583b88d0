// The loader of the platform modules a table game needs (codecs, font library): each path is
// loaded and started once; all of them are stopped and unloaded when the manager goes.
#pragma once

#include <map>
#include <string>

#include "platform/io/modules.h"
#include "table/engine/io/media_io_lock.h"
#include "table/engine/io/storage.h"

class ModuleManager {
 public:
  ModuleManager() = default;
  // Stops and unloads every module, in ascending path order.
  virtual ~ModuleManager();
  ModuleManager(const ModuleManager&) = delete;
  ModuleManager& operator=(const ModuleManager&) = delete;

  // Load and start a module into the user or the kernel partition: its id, or the negative
  // error of the start call or of the media lock. A path already loaded answers its id at once.
  SceUID LoadUserModule(const char* path);
  SceUID LoadKernelModule(const char* path);
  // The same with the load option block and the start option (null for none).
  SceUID LoadAndStart(const char* path, SceKernelLMOption* loadOption, SceKernelSMOption* startOption);
  // Stops and unloads one module; 0.
  int StopUnload(SceUID id);

 private:
  SceUID Load(const char* path, SceUID partition);

  std::map<std::string, SceUID> modules_;  // path -> id of the started module
  Storage storage_;
  MediaIoLock lock_;
};
