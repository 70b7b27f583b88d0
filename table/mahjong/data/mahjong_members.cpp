#include "table/mahjong/data/mahjong_members.h"

#include <algorithm>
#include <string>

namespace mahjong_members {

namespace {

using tools::pictures::Canvas;

const char* const kHonourNames[7] = {"E", "S", "W", "N", "Wh", "Gr", "Rd"};

std::string Label(int kind) {
  if (kind >= 27) return kHonourNames[kind - 27];
  return std::to_string(kind % 9 + 1) + "mps"[kind / 9];
}

// A face-up cell: the face, the label in the suit's ink and, for a red five, a red frame.
void Face(Canvas& c, const IRect& cell, int kind, bool red) {
  c.Fill(cell.x, cell.y, cell.width, cell.height, kFace);
  c.Outline(cell.x, cell.y, cell.width, cell.height, 1, red ? kRedFrame : kSuitInk[3]);
  if (red) c.Outline(cell.x + 1, cell.y + 1, cell.width - 2, cell.height - 2, 1, kRedFrame);
  // A stripe of the suit's ink under the label keeps small cells telling their suit apart.
  c.Fill(cell.x + 2, cell.y + cell.height - 4, cell.width - 4, 2, kSuitInk[kind / 9]);
  const int height = std::min(cell.width, cell.height) * 3 / 5;
  c.TextCentred(cell.x + 2, cell.y + 2, cell.width - 4, cell.height - 6, height, kSuitInk[kind / 9], Label(kind));
}

void Back(Canvas& c, const IRect& cell, int set) {
  c.Fill(cell.x, cell.y, cell.width, cell.height, kBacks[set]);
  c.Outline(cell.x, cell.y, cell.width, cell.height, 1, kSuitInk[3]);
}

HaiEntry Entry(int code, int facing, bool standing, int set) {
  HaiEntry e;
  e.code = static_cast<HaiCode>(code);
  e.SetFacing(facing);
  e.SetStanding(standing);
  e.look = static_cast<uint8_t>(e.look | set << 5);
  return e;
}

}  // namespace

// The upright sheet holds facings 0 and 2, the sideways sheet 1 and 3; the standing sheet the
// upright faces and every standing back.
Canvas TileSheet(const HaiSheetGeometry& geometry, int sheet) {
  Canvas c(512, 256, 0);
  const bool standing = sheet == 2;
  for (int facing = 0; facing < 4; ++facing) {
    const bool upright = facing % 2 == 0;
    for (int set = 0; set < 2; ++set) {
      if (standing || upright == (sheet == 0)) {
        if (!standing || upright) {
          for (int kind = 0; kind < 34; ++kind) {
            Face(c, HaiCellRect(geometry, Entry(0x80 | kind, facing, standing, set)), kind, false);
          }
          for (int kind : {4, 13, 22}) Face(c, HaiCellRect(geometry, Entry(0xC0 | kind, facing, standing, set)), kind, true);
        }
        Back(c, HaiCellRect(geometry, Entry(0, facing, standing, set)), set);
      }
    }
  }
  return c;
}

Canvas NumberSheet() {
  constexpr int kCellWidth = 18, kCellHeight = 24;  // pixels
  const std::string characters = "0123456789,-+/";
  Canvas c(kCellWidth * static_cast<int>(characters.size()), kCellHeight, 0);
  for (size_t i = 0; i < characters.size(); ++i)
    c.TextCentred(kCellWidth * static_cast<int>(i), 0, kCellWidth, kCellHeight, 22, tools::pictures::Rgba(255, 255, 255),
                  std::string(1, characters[i]));
  return c;
}

std::vector<table_members::Member> Members() {
  std::vector<table_members::Member> members;
  for (const HaiSheetGeometry* g : {&kHaiGeometry, &kHaiMiniGeometry}) {
    for (int sheet = 0; sheet < 3; ++sheet) members.emplace_back(g->sheetNames[sheet], TileSheet(*g, sheet).Gim());
  }
  for (const TablePicture& p : kTablePictures) {
    Canvas c(p.width, p.height, p.ground);
    c.TextCentred(0, 0, p.width, 24, 18, kSuitInk[3], p.name);
    members.emplace_back(std::string("private/image/") + p.name, c.Gim());
  }
  members.emplace_back("private/image/number.gim", NumberSheet().Gim());
  return members;
}

}  // namespace mahjong_members
