// The built disc's model archives registered with the engine's data layer, so that the view's
// models load in-process without the loader thread.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/io/vlibfile.h"
#include "games/cubist/view/cubist_v3d_files.h"

// Registers "cubist_main.arc" and the nine character archives once; false when one is missing.
inline bool RegisterDiscArchives() {
  static std::vector<std::vector<std::uint8_t>> held;
  static bool ok = [] {
    std::vector<std::string> names = {"cubist_main.arc"};
    for (const char* name : cubist::kCharacterArchives) names.push_back(name);
    for (const std::string& name : names) {
      std::ifstream in(std::string(CUBIST_DATA) + "/" + name, std::ios::binary);
      held.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      std::vector<std::uint8_t>& bytes = held.back();
      if (bytes.empty() || !vlibDataRegister(name.c_str(), bytes.data(), std::int32_t(bytes.size()))) return false;
    }
    return true;
  }();
  return ok;
}
