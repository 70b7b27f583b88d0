#include "platform/io/device.h"

#include <dirent.h>
#include <limits.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "platform/io/errors.h"
#include "platform/kernel/host_heap.h"
#include "platform/kernel/host_options.h"

namespace platform::io {
namespace {

struct Prefix {
  std::string_view name;
  Device device;
};

constexpr Prefix kPrefixes[] = {
    {"disc0:", Device::Disc},        {"umd0:", Device::Disc},   {"ms0:", Device::MemoryStick},
    {"fatms0:", Device::MemoryStick}, {"host0:", Device::Host},
};

constexpr size_t kMaxPath = 1023;
constexpr size_t kMaxName = 255;

bool caseInsensitive(Device device) { return device != Device::Host; }

// Splits the part after the device into names, applying "." and ".." lexically. A ".." above the
// root means the path leaves the device: refused.
int splitNames(std::string_view rest, std::vector<std::string>& names) {
  size_t pos = 0;
  while (pos <= rest.size()) {
    size_t end = rest.find('/', pos);
    if (end == std::string_view::npos) end = rest.size();
    std::string_view name = rest.substr(pos, end - pos);
    pos = end + 1;
    if (name.empty() || name == ".") continue;
    if (name.size() > kMaxName) return sce::kErrnoNameTooLong;
    if (name == "..") {
      if (names.empty()) return sce::kErrnoFileNotFound;
      names.pop_back();
      continue;
    }
    names.emplace_back(name);
  }
  return 0;
}

// The entry of dir whose name equals name, ignoring ASCII case when asked; an exact match wins.
std::string findEntry(const std::string& dir, const std::string& name, bool ignoreCase) {
  struct stat st;
  if (!ignoreCase || lstat((dir + "/" + name).c_str(), &st) == 0) return name;
  DIR* d = opendir(dir.c_str());
  if (!d) return name;
  std::string found = name;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

bool inside(const std::string& path, const std::string& root) {
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

std::string canonical(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

}  // namespace

int hostError(int error) {
  switch (error) {
    case ENOENT: return sce::kErrnoFileNotFound;
    case EBADF: return sce::kErrnoBadFile;
    case ENOMEM: return sce::kErrnoNoMemory;
    case EACCES:
    case EPERM: return sce::kErrnoAccess;
    case EBUSY: return sce::kErrnoBusy;
    case EEXIST: return sce::kErrnoFileExists;
    case EXDEV: return sce::kErrnoCrossDevice;
    case ENODEV: return sce::kErrnoNoDevice;
    case ENOTDIR: return sce::kErrnoNotDirectory;
    case EISDIR: return sce::kErrnoIsDirectory;
    case EINVAL: return sce::kErrnoInvalid;
    case EMFILE:
    case ENFILE: return sce::kErrnoTooManyFiles;
    case EFBIG: return sce::kErrnoFileTooBig;
    case ENOSPC:
    case EDQUOT: return sce::kErrnoNoSpace;
    case EROFS: return sce::kErrnoReadOnly;
    case ENOTEMPTY: return sce::kErrnoNotEmpty;
    case ENAMETOOLONG: return sce::kErrnoNameTooLong;
    case ELOOP: return sce::kErrnoFileNotFound;
    default: return sce::kErrnoIo;
  }
}

bool isReadOnly(Device device) { return device == Device::Disc; }

int parseDevice(std::string_view consolePath, Device& device, std::string_view& rest) {
  size_t colon = consolePath.find(':');
  if (colon == std::string_view::npos) return sce::kErrorIoNoCwd;
  std::string_view prefix = consolePath.substr(0, colon + 1);
  for (const Prefix& p : kPrefixes) {
    if (prefix.size() == p.name.size() &&
        strncasecmp(prefix.data(), p.name.data(), prefix.size()) == 0) {
      device = p.device;
      rest = consolePath.substr(colon + 1);
      return 0;
    }
  }
  return sce::kErrorIoNoDevice;
}

int deviceRoot(Device device, std::string& root) {
  const HostOptions& options = hostOptions();
  const std::string& folder = device == Device::Disc          ? options.disc
                              : device == Device::MemoryStick ? options.ms
                                                              : options.host;
  if (folder.empty()) return sce::kErrorIoNoDevice;
  if (device != Device::Disc) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
  }
  root = canonical(folder);
  if (root.empty()) return device == Device::Disc ? sce::kErrorUmdNoMedium : sce::kErrorIoNoDevice;
  return 0;
}

namespace {

std::mutex gCwdLock;
std::string gDiscCwd;  // set explicitly; empty: the running module's directory
std::string gDiscCwdRoot;
std::string gModuleDir;

// The directory of the running executable relative to the disc root, as the console starts a
// module with its own directory as the disc's current directory; "/" when it lies elsewhere.
std::string moduleDirectory(const std::string& root) {
  if (gDiscCwdRoot == root) return gModuleDir;
  gDiscCwdRoot = root;
  std::string exe = canonical("/proc/self/exe");
  gModuleDir = "/";
  if (inside(exe, root)) {
    std::string relative = exe.substr(root.size());
    gModuleDir = relative.substr(0, relative.rfind('/') + 1);
  }
  return gModuleDir;
}

}  // namespace

void setDiscCurrentDirectory(std::string directory) {
  std::lock_guard guard(gCwdLock);
  gDiscCwd = std::move(directory);
}

int resolvePath(std::string_view consolePath, HostPath& out) {
  out = HostPath{};
  // A console path is a C string: it ends at its first zero byte. Reading on past it would give
  // names that the host's calls cut short ("..\0x" is ".." to them) after the ".." check.
  consolePath = consolePath.substr(0, consolePath.find('\0'));
  if (consolePath.size() > kMaxPath) return sce::kErrnoNameTooLong;
  std::string_view rest;
  if (int r = parseDevice(consolePath, out.device, rest); r < 0) return r;
  if (int r = deviceRoot(out.device, out.root); r < 0) return r;
  // A disc path that does not start at the root ("disc0:../data/wave/") is relative to the
  // current directory.
  std::string joined;
  if (out.device == Device::Disc && !rest.empty() && rest.front() != '/') {
    std::lock_guard guard(gCwdLock);
    joined = (gDiscCwd.empty() ? moduleDirectory(out.root) : gDiscCwd) + "/" + std::string(rest);
    rest = joined;
  }
  std::vector<std::string> names;
  if (int r = splitNames(rest, names); r < 0) return r;

  std::string current = out.root;
  for (size_t i = 0; i < names.size(); ++i) {
    bool last = i + 1 == names.size();
    std::string next = current + "/" + findEntry(current, names[i], caseInsensitive(out.device));
    struct stat st;
    if (lstat(next.c_str(), &st) != 0) {
      if (!last) return sce::kErrnoFileNotFound;
      out.path = next;
      return 0;
    }
    if (S_ISLNK(st.st_mode)) {
      // A link is followed only while it stays on the device.
      next = canonical(next);
      if (next.empty() || !inside(next, out.root)) return sce::kErrnoFileNotFound;
      if (stat(next.c_str(), &st) != 0) return sce::kErrnoFileNotFound;
    }
    if (!last && !S_ISDIR(st.st_mode)) return sce::kErrnoNotDirectory;
    current = next;
  }
  struct stat st;
  out.path = current;
  out.exists = stat(current.c_str(), &st) == 0;
  out.isDir = out.exists && S_ISDIR(st.st_mode);
  out.isRoot = current == out.root;
  return 0;
}

namespace {

struct SectorMap {
  std::mutex lock;
  std::map<std::string, uint32_t> byPath;
  std::map<uint32_t, std::string> bySector;
  uint32_t next = 0x20;  // the first sectors hold the volume descriptors
};

SectorMap& sectors() {
  static SectorMap map;
  return map;
}

}  // namespace

uint32_t discSectorOf(const std::string& hostPath, int64_t size) {
  SectorMap& map = sectors();
  const HostHeapScope host;  // the map outlives the run whose listing fills it, and its heap
  std::lock_guard guard(map.lock);
  auto found = map.byPath.find(hostPath);
  if (found != map.byPath.end()) return found->second;
  uint32_t sector = map.next;
  uint64_t count = size > 0 ? (static_cast<uint64_t>(size) + 2047) / 2048 : 1;
  map.next += static_cast<uint32_t>(count);
  map.byPath.emplace(hostPath, sector);
  map.bySector.emplace(sector, hostPath);
  return sector;
}

std::string discFileAtSector(uint32_t sector) {
  SectorMap& map = sectors();
  std::lock_guard guard(map.lock);
  auto found = map.bySector.find(sector);
  return found == map.bySector.end() ? std::string() : found->second;
}

}  // namespace platform::io
