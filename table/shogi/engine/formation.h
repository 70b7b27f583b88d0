// Formations (castles and piece placements) read from the package's formation file, and the
// choice of a formation for each side before a think.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "table/shogi/engine/shogi_position.h"

namespace shogi {

struct Formation {
  std::string name;
  uint8_t startForm = 0;
  int basePoint = 0;
  int kingFileWeight = 0;
  int rookFileWeight = 0;
  int enemyRookFileWeight = 0;
  int targetKing = -1;
  std::string next;
  std::string bigGroup;
  std::string group;
  uint8_t grids[16][221] = {};
  int total = 0;
};

// Reads a member of the module's resource package; the package implements it.
class PackageReader {
 public:
  virtual ~PackageReader() = default;
  // True with the member's bytes, false when the member is missing.
  virtual bool Read(const char* member, std::string& out) = 0;
};

constexpr int kMaxFormations = 20;

struct FormationFile {
  int count = 0;
  int startCount = 0;
  Formation formations[kMaxFormations];

  static void Load(FormationFile& list, PackageReader& package);
  static void LoadText(FormationFile& list, std::string_view text);
  static int Parse(Formation& record, std::string_view text, size_t& position);
  static double MatchRatio(const Formation& f, const ShogiPosition& p, int side);
  static bool IsComplete(const Formation& f, const ShogiPosition& p, int side);
  static const Formation* FindByName(const FormationFile& list, std::string_view name);
  // The random source picks among start formations (the runtime's generator in play).
  static const Formation* SelectFor(const ShogiPosition& p, int side, const FormationFile& list,
                                    std::string_view strategy, const std::function<int()>& random);
};

}  // namespace shogi
