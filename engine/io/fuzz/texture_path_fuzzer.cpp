// Disc paths taken from data: a texture name inside a model goes the way the picture manager
// takes it (its key, the resolved name with the picture extension, the file layer's canonical
// name and full path) to the platform's device confinement, which must keep it inside its
// device folder or refuse it; the raw bytes are given to the confinement as well. A disc tree
// with a link that leads out of it and one that stays inside, and a file beside the disc, are
// made once.
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/io/vlibpath.h"
#include "engine/io/vlibpicture.h"
#include "platform/io/device.h"
#include "platform/io/io.h"
#include "platform/kernel/host_options.h"

namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
}

void SetUpDevices() {
  static bool done = false;
  if (done) return;
  done = true;
  static char pattern[] = "/tmp/texture-path-fuzz-XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  std::atexit([] { std::error_code ignored; fs::remove_all(pattern, ignored); });
  const fs::path base = pattern, disc = base / "disc";
  Touch(disc / "data/a.gim");
  Touch(disc / "data/sub/b.gim");
  Touch(base / "secret.gim");
  Touch(base / "ms/PSP/x.gim");
  Touch(base / "host/h.gim");
  fs::create_directory_symlink(base, disc / "data/out");
  fs::create_directory_symlink(disc / "data/sub", disc / "data/in");
  platform::hostOptions().disc = disc;
  platform::hostOptions().ms = base / "ms";
  platform::hostOptions().host = base / "host";
  vlibFileInit();
  vlibSetCurrentDir("disc0:/data/", 0);
}

bool Inside(const std::string& path, const std::string& root) {
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

// The confinement's answer for a console path: refused, or a host path inside its device folder
// (after following links, when the file exists).
void Confined(std::string_view consolePath) {
  platform::io::HostPath out;
  if (platform::io::resolvePath(consolePath, out) != 0) return;
  if (!Inside(out.path, out.root)) std::abort();
  if (out.exists) {
    char real[PATH_MAX];
    if (realpath(out.path.c_str(), real) && !Inside(real, out.root)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2048) return 0;
  SetUpDevices();
  vlibDirCount = 0;  // a fresh directory table for each name
  const std::string raw(reinterpret_cast<const char*>(data), size);
  Confined(raw);
  const char* name = raw.c_str();  // the name as a model holds it: up to its terminator

  char key[vlibPictureManager::kKeyLength + 1];
  vlibPictureManager::KeyOf(name, key);
  char resolved[kVlibNameBytes], file[kVlibNameBytes + 4], canonical[kVlibNameBytes], full[kVlibNameBytes + 8];
  if (vlibResolvePath(name, resolved, sizeof resolved, 0) < 0) std::snprintf(resolved, sizeof resolved, "%s", name);
  std::snprintf(file, sizeof file, "%s.gim", resolved);
  vlibResolvePath(file, canonical, sizeof canonical, 0);
  vlibUnresolvePath(canonical, full, sizeof full);
  Confined(full);
  SceUID fd = sceIoOpen(full, SCE_O_RDONLY, 0);
  if (fd >= 0) sceIoClose(fd);
  return 0;
}
