// Readiness of the media before every direct access of a table game: the disc drive is activated
// and waited for, the Memory Stick waited for until one is inserted.
#pragma once

#include <string>

class Storage {
 public:
  // The part of the path up to and including its first ':' ("disc0:"), or "" without a colon.
  static std::string GetDevicePrefix(const std::string& path);
  // Waits until the device of the prefix is ready: 0, or 0x80010005 when a drive call failed.
  // Devices other than "disc0:" and "ms0:" are always ready.
  static int WaitDevice(const std::string& prefix);
};
