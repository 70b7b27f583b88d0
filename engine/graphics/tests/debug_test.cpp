#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/v2dlis.h"
#include "engine/graphics/v3dtext.h"

using vlib::debug::v2dLis;
using vlib::debug::vlibDebugSelectKeys;
using vlib::debug::vlibDebugShowList;
using vlib::graphics::v3dText;

TEST(vlibDebugSelect, KeysMoveWrapAndChoose) {
  struct Case {
    int index, count;
    std::uint32_t pressed, repeat;
    int result;
    bool done;
  };
  const Case cases[] = {
      {2, 3, 0, 0x40, 0, false},     // down from the last wraps to 0
      {0, 3, 0, 0x10, 2, false},     // up from 0 wraps to the last
      {30, 40, 0, 0x200, 39, false}, // R: 14 on, at most the last
      {5, 40, 0, 0x100, 0, false},   // L: 14 back, at least 0
      {4, 10, 0x2000, 0, 4, true},   // choose
      {4, 10, 0x4000, 0, -1, true},  // cancel
      {4, 10, 0x2000, 0x40, 5, false}, // a move comes before the choice
  };
  for (const Case& c : cases) {
    bool done = false;
    EXPECT_EQ(vlibDebugSelectKeys(c.index, c.count, c.pressed, c.repeat, &done), c.result)
        << c.index << " of " << c.count;
    EXPECT_EQ(done, c.done);
  }
  EXPECT_EQ(vlibDebugSelect(nullptr, 0), -1);
}

TEST(v2dLis, CoordinatesBounceAtTheScreenEdge) {
  auto* lis = new v2dLis(4);
  lis->lines_[0][0] = 478;
  lis->velocity_[0] = 2;
  lis->FrameUpdate();
  EXPECT_EQ(lis->head_, 3);
  EXPECT_EQ(lis->lines_[3][0], 480);
  EXPECT_LE(lis->velocity_[0], -1);
  EXPECT_GE(lis->velocity_[0], -5);
  lis->lines_[3][1] = 0;
  lis->velocity_[1] = -3;
  lis->FrameUpdate();
  EXPECT_EQ(lis->head_, 2);
  EXPECT_GE(lis->velocity_[1], 1);
  EXPECT_LE(lis->velocity_[1], 5);
  int queued = 0;
  for (const auto& entry : lis->entries_) queued += entry.list != nullptr ? entry.list->count : 0;
  EXPECT_EQ(queued, 4) << "every line of the trail is queued";
  vlibObjectRelease(lis);
}


namespace {

// The entries shown on line 46, row by row, with the marker's row.
std::vector<std::string> Rows(const v3dText* text, int* markerRow) {
  const vlibTextLine& line = text->lines_[46];
  std::vector<std::string> rows;
  *markerRow = -1;
  for (int row = 0; row < line.rows; ++row) {
    const vlibTextCell* cells = &line.cells[row * line.columns];
    if (cells[0].code == 0x81CB) *markerRow = row;
    std::string entry;
    for (int column = 2; column < line.columns && cells[column].code != 0; ++column) {
      entry += static_cast<char>(cells[column].code);
    }
    if (!entry.empty()) rows.push_back(entry);
  }
  return rows;
}

}  // namespace

// The first shown entry follows the index; entries before the list are never read.
TEST(vlibDebugSelect, ShownEntriesFollowTheIndex) {
  auto* text = new v3dText();
  text->SetLine(46, 0, 32, 60, 14);
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) names.push_back("e" + std::to_string(i));
  std::vector<const char*> list;
  for (const std::string& name : names) list.push_back(name.c_str());
  list.push_back(nullptr);
  struct Case {
    int first, index, newFirst;
  };
  const Case cases[] = {{0, 5, 0}, {0, 13, 0}, {0, 14, 1}, {0, 19, 6}, {6, 3, 3}, {6, 19, 6}};
  for (const Case& c : cases) {
    int first = c.first, marker = 0;
    vlibDebugShowList(text, list.data(), 20, c.index, &first);
    EXPECT_EQ(first, c.newFirst) << "index " << c.index;
    std::vector<std::string> rows = Rows(text, &marker);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), names[c.newFirst]);
    EXPECT_EQ(marker, c.index - c.newFirst);
  }
  // A start index before the list: the entries start on the row where entry 0 belongs.
  int first = 0, marker = 0;
  vlibDebugShowList(text, list.data(), 20, -3, &first);
  EXPECT_EQ(first, -3);
  std::vector<std::string> rows = Rows(text, &marker);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front(), "e0");
  EXPECT_EQ(text->lines_[46].cells[3 * 60 + 2].code, 'e') << "entry 0 on row 3";
  EXPECT_EQ(marker, 0);
  vlibObjectRelease(text);
}
