// The nickname field of a lobby profile in each build: six characters shown whole, longer ones cut
// with "…" (koi-koi after five units, daifugo and reversi after six), always zero-terminated.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "table/engine/lobby/lobby.h"

namespace {

std::vector<uint16_t> Field(LobbyGame game, const char* utf8) {
  const LobbyBuild& b = LobbyBuildOf(game);
  std::vector<uint8_t> bytes(size_t(b.nameUnits) * 2 + 2, 0xEE);  // a guard unit after the field
  tg_Matching::WriteNickname(b, utf8, bytes.data());
  std::vector<uint16_t> units(bytes.size() / 2);
  std::memcpy(units.data(), bytes.data(), bytes.size());
  return units;
}

constexpr uint16_t E = 0x2026, G = 0xEEEE;  // "…" and the untouched guard
const char kSix[] = "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A\xE3\x81\x8B";  // あいうえおか
const char kSeven[] = "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A\xE3\x81\x8B\xE3\x81\x8D";
const char kTen[] = "ABCDEFGHIJ";

TEST(LobbyNickname, SixShownWholeLongerCutWithAnEllipsis) {
  struct Case {
    LobbyGame game;
    const char* name;
    std::vector<uint16_t> field;
  } cases[] = {
      {LobbyGame::kKoikoi, kSix, {0x3042, 0x3044, 0x3046, 0x3048, 0x304A, 0x304B, 0, G}},
      {LobbyGame::kKoikoi, kSeven, {0x3042, 0x3044, 0x3046, 0x3048, 0x304A, E, 0, G}},
      {LobbyGame::kKoikoi, kTen, {'A', 'B', 'C', 'D', 'E', E, 0, G}},
      {LobbyGame::kKoikoi, "", {0, 0, 0, 0, 0, 0, 0, G}},
      {LobbyGame::kDaifugo, kSix, {0x3042, 0x3044, 0x3046, 0x3048, 0x304A, 0x304B, 0, 0, G}},
      {LobbyGame::kDaifugo, kSeven, {0x3042, 0x3044, 0x3046, 0x3048, 0x304A, 0x304B, E, 0, G}},
      {LobbyGame::kReversi, kTen, {'A', 'B', 'C', 'D', 'E', 'F', E, 0, G}},
      {LobbyGame::kReversi, "AB", {'A', 'B', 0, 0, 0, 0, 0, 0, G}},
  };
  for (const Case& c : cases) EXPECT_EQ(Field(c.game, c.name), c.field) << int(c.game) << " " << c.name;
}

}  // namespace
