// The console's storage devices mapped onto host folders: "disc0:"/"umd0:" (the disc tree, read
// only), "ms0:"/"fatms0:" (the Memory Stick folder) and "host0:" (a development folder). A console
// path is turned into a host path that always stays inside the device's folder: ".." that would
// climb above the root, and symbolic links that lead out of it, are refused before anything is
// opened.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::io {

enum class Device { Disc, MemoryStick, Host };

struct HostPath {
  Device device = Device::Disc;
  std::string root;      // the device folder (canonical host path)
  std::string path;      // host path of the named file, inside root
  bool exists = false;   // the named file or directory exists
  bool isDir = false;
  bool isRoot = false;   // the path names the device root itself
};

// The device named by a path's prefix ("ms0:/PSP" -> MemoryStick), with the rest of the path.
// Returns 0, or the console's error for a path without a device or with an unknown one.
int parseDevice(std::string_view consolePath, Device& device, std::string_view& rest);

// Resolves a console path to a host path inside the device's folder. Look-ups on the disc and the
// Memory Stick ignore ASCII case, as their file systems do; a name that does not exist keeps the
// case it was given (so a new file is created with it). The last component may be missing; a
// missing directory on the way gives "file not found". Returns 0 or the console's error code.
int resolvePath(std::string_view consolePath, HostPath& out);

// The disc's current directory, against which disc paths that do not begin with '/' are resolved
// (a ".." may climb to the disc root, never above). By default it is the directory of the running
// module in the disc tree, or the root when the executable lies outside it; an empty string
// restores that default.
void setDiscCurrentDirectory(std::string directory);

// The host folder of a device, created for the Memory Stick and the host device when missing.
// Returns 0, or the console's error when the folder is not there (a disc tree that does not exist).
int deviceRoot(Device device, std::string& root);

bool isReadOnly(Device device);

// The console's code for a host error number (errno).
int hostError(int error);

// A disc file's sector number as the platform reports it in the file's status (the first private
// word), assigned on first sight in the order files are seen, files laid out one after another in
// 2048-byte sectors. The raw sector name "disc0:/sce_lbn0x<sector>_size0x<size>" opens the file
// again by that number.
uint32_t discSectorOf(const std::string& hostPath, int64_t size);
// The host path of the disc file at a sector, or "" when no file has been given that sector.
std::string discFileAtSector(uint32_t sector);

}  // namespace platform::io
