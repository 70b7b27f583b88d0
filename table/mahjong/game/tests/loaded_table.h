// A table loaded from the generator's package on the collection's font.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "table/engine/io/package.h"
#include "table/engine/text/text_sprite.h"
#include "table/mahjong/data/mahjong_members.h"
#include "table/mahjong/game/table.h"
#include "tools/ppkpack/ppk_writer.h"

// Member bytes: seat in bits 5-6, another console's human in bit 4, character in the low nibble.
constexpr uint8_t Member(int seat, bool human, int character) {
  return static_cast<uint8_t>(seat << 5 | (human ? 0x10 : 0) | (character & 15));
}

// The table over the generator's package.
struct LoadedTable : ::testing::Test {
  static void SetUpTestSuite() {
    ASSERT_TRUE(tools::pictures::OpenFont(COLLECTION_GOTHIC_FONT));
    std::vector<ppk::Member> members;
    for (auto& [name, bytes] : mahjong_members::Members()) members.push_back({name, bytes});
    bytes_ = ppk::WritePackage(members, 1);
    lib_ = std::make_unique<FontLib>();  // without it every label renders empty
  }
  static void TearDownTestSuite() { lib_.reset(); }
  void SetUp() override { ASSERT_TRUE(package.Open(bytes_.data(), bytes_.data() + bytes_.size())); }

  static inline std::vector<uint8_t> bytes_;
  static inline std::unique_ptr<FontLib> lib_;
  Package package;
  FontFace face{0};
  tg_jyantaku table;
};
