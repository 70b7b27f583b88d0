/*
 * Keeps the books on module loading without running module code. A load by path is checked against
 * its device and file name and then recorded under a new id; starting, stopping and unloading only
 * move that record through its states or drop it. The utility calls keep a separate record, two
 * sets of plain module numbers that share one pair of helpers. One mutex guards both records, and
 * it is taken only after the scheduler checkpoint and the argument checks, so a refused argument
 * changes nothing.
 */
#include "platform/io/modules.h"

#include <strings.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "platform/io/device.h"
#include "platform/io/errors.h"
#include "platform/io/umd.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/scheduler.h"

namespace platform::io {
namespace {

// File names of the console's modules that the host layer provides itself.
constexpr std::string_view kBuiltIn[] = {
    // codecs, movie and font
    "audiocodec.prx", "sc_sascore.prx", "libatrac3plus.prx", "videocodec.prx", "mpegbase.prx", "mpeg.prx",
    "libfont.prx",
    // network
    "ifhandle.prx", "pspnet.prx", "pspnet_adhoc.prx", "pspnet_adhoc_auth.prx", "pspnet_adhocctl.prx",
    "pspnet_adhoc_matching.prx", "pspnet_adhoc_download.prx", "pspnet_inet.prx", "pspnet_apctl.prx",
    "pspnet_resolver.prx", "memab.prx", "mcctrl.prx", "libdnas.prx", "libdnas_core.prx", "libparse_uri.prx",
    "libparse_http.prx", "libhttp.prx", "http_storage.prx", "libssl.prx", "cert_loader.prx"};

// Start leads from Loaded or Stopped to Started, and stop from Started to Stopped. Unloading is
// refused only in Started.
enum class State { Loaded, Started, Stopped };

struct Modules {
  std::mutex lock;
  std::map<SceUID, State> loaded;
  // Counts up with each successful load and does not go back on unload, so an old id answers
  // "unknown module" instead of naming a newer one.
  SceUID nextId = 0x00400001;
  std::set<int> netModules;
  std::set<int> utilityModules;
};

// Built on first use, so callers do not depend on the order in which static objects are
// initialised.
Modules& modules() {
  static Modules m;
  return m;
}

bool isBuiltIn(std::string_view path) {
  // "disc0:/kd/MPEG.PRX" and "disc0:mpeg.prx" both reduce to the bare file name; a path with
  // neither separator is compared whole.
  size_t cut = path.find_last_of("/:");
  std::string_view base = cut == std::string_view::npos ? path : path.substr(cut + 1);
  for (std::string_view name : kBuiltIn) {
    // The views are not NUL-terminated at their ends, so the lengths must match first. That also
    // keeps "mpeg.prx.bak" from matching "mpeg.prx".
    if (base.size() == name.size() && strncasecmp(base.data(), name.data(), name.size()) == 0) return true;
  }
  return false;
}

// Whether a module file could be read: the device exists and, for the disc, a disc is in.
int checkSource(const char* path) {
  Device device;
  std::string_view rest;
  if (int r = parseDevice(path, device, rest); r < 0) return r;
  if (device == Device::Disc && !discInserted()) return sce::kErrorUmdNoMedium;
  // Comes after the device and disc checks, so even a built-in name fails on an unknown device or
  // with the disc out.
  if (isBuiltIn(path)) return 0;
  HostPath p;
  if (int r = resolvePath(path, p); r < 0) return r;
  // Both answers are errors: 0 comes only from the built-in match above. A directory counts as no
  // file.
  return p.exists && !p.isDir ? sce::kErrorUnsupportedPrxType : sce::kErrnoFileNotFound;
}

// loadedSet must be one of the sets inside modules(), because that is the lock taken here. A
// repeated insert leaves the set as it was.
int loadUtility(std::set<int>& loadedSet, int module, bool valid) {
  kernel::checkpoint();
  if (!valid) return sce::kErrorUtilityBadModule;
  std::lock_guard guard(modules().lock);
  return loadedSet.insert(module).second ? 0 : sce::kErrorUtilityModuleLoaded;
}

int unloadUtility(std::set<int>& loadedSet, int module, bool valid) {
  kernel::checkpoint();
  if (!valid) return sce::kErrorUtilityBadModule;
  std::lock_guard guard(modules().lock);
  // erase gives the number of entries removed, 0 or 1, which tells the two answers apart.
  return loadedSet.erase(module) ? 0 : sce::kErrorUtilityModuleNotLoaded;
}

bool validNetModule(int module) { return module >= 1 && module <= 7; }
bool validUtilityModule(int module) {
  return (module >= 0x100 && module <= 0x107) || (module >= 0x300 && module <= 0x303);
}

}  // namespace
}  // namespace platform::io

using namespace platform::io;

SceUID sceKernelLoadModule(const char* path, int flags, SceKernelLMOption* option) {
  (void)flags;
  platform::kernel::checkpoint();
  if (!path || !platform::memory::validString(path)) return sce::kErrorIllegalAddress;
  if (option && !platform::memory::validRange(option, sizeof *option)) return sce::kErrorIllegalAddress;
  // Done before the lock is taken, so a host file look-up does not hold up other module calls, and
  // a failed load uses up no id.
  if (int r = checkSource(path); r < 0) return r;
  Modules& m = modules();
  std::lock_guard guard(m.lock);
  SceUID id = m.nextId++;
  m.loaded.emplace(id, State::Loaded);
  return id;
}

int sceKernelStartModule(SceUID modid, SceSize argsize, void* argp, int* status, SceKernelSMOption* option) {
  (void)argsize, (void)argp, (void)option;
  platform::kernel::checkpoint();
  if (status && !platform::memory::validRange(status, sizeof *status)) return sce::kErrorIllegalAddress;
  Modules& m = modules();
  std::lock_guard guard(m.lock);
  auto found = m.loaded.find(modid);
  if (found == m.loaded.end()) return sce::kErrorUnknownModule;
  // A stopped module passes this test and can be started again under the same id.
  if (found->second == State::Started) return sce::kErrorModuleAlreadyStarted;
  found->second = State::Started;
  if (status) *status = 0;
  return modid;
}

int sceKernelStopModule(SceUID modid, SceSize argsize, void* argp, int* status, SceKernelSMOption* option) {
  (void)argsize, (void)argp, (void)option;
  platform::kernel::checkpoint();
  if (status && !platform::memory::validRange(status, sizeof *status)) return sce::kErrorIllegalAddress;
  Modules& m = modules();
  std::lock_guard guard(m.lock);
  auto found = m.loaded.find(modid);
  if (found == m.loaded.end()) return sce::kErrorUnknownModule;
  // A module that has not run yet and one stopped earlier get different errors; *status is written
  // only on success.
  if (found->second == State::Loaded) return sce::kErrorModuleNotStarted;
  if (found->second == State::Stopped) return sce::kErrorModuleAlreadyStopped;
  found->second = State::Stopped;
  if (status) *status = 0;
  return 0;
}

int sceKernelUnloadModule(SceUID modid) {
  platform::kernel::checkpoint();
  Modules& m = modules();
  std::lock_guard guard(m.lock);
  auto found = m.loaded.find(modid);
  if (found == m.loaded.end()) return sce::kErrorUnknownModule;
  if (found->second == State::Started) return sce::kErrorModuleNotStopped;
  m.loaded.erase(found);
  return 0;
}

int sceUtilityLoadNetModule(int module) {
  return loadUtility(modules().netModules, module, validNetModule(module));
}

int sceUtilityUnloadNetModule(int module) {
  return unloadUtility(modules().netModules, module, validNetModule(module));
}

int sceUtilityLoadModule(int module) {
  return loadUtility(modules().utilityModules, module, validUtilityModule(module));
}

int sceUtilityUnloadModule(int module) {
  return unloadUtility(modules().utilityModules, module, validUtilityModule(module));
}
