// Dressing pads: a pad glows in one of five colours, changing every 121 frames; a character who
// steps on it is dressed in that colour, and the pad goes dark for 241 frames after its motion.
#include <utility>

#include "games/krakel/gimmick/gimmick_unit.h"

namespace gimmick {
namespace {

enum { kFromTable = 1, kGlowing = 2, kUsed = 3, kDark = 4 };
// Parameter bytes: 4..5 counter (frames), 6 column, 7 row.
constexpr int kCounter = 4, kCol = 6, kRow = 7;
constexpr int kColourFrames = 119;  // counter limit: a colour lasts two frames more
constexpr int kDarkFrames = 240;    // counter limit: dark one frame more
constexpr int kFirstColour = 5;     // 5 red, 6 blue, 7 yellow, 8 green, 9 pink
constexpr std::uint8_t kNothing = 32;

int Roll() { return kFirstColour + Rand(100) / 20; }

// A colour other than the one shown.
void NewColour(StageGimmickObject* obj) {
  Set16(obj, kCounter, 0);
  int colour;
  do colour = Roll();
  while (colour == obj->attr);
  obj->attr = std::uint8_t(colour);
}

void Create(StageGimmickObject* obj, const StageDef*) {
  if (State(obj) != kFromTable) return;
  SetState(obj, kGlowing);
  obj->attr = std::uint8_t(Roll());
  Set16(obj, kCounter, 0);
  MarkCross(Byte(obj, kCol), Byte(obj, kRow), kGimmickKeepClear, kKeepClear);
}

void Release(StageGimmickObject* obj) {
  if (State(obj) != 0) ClearCross(Byte(obj, kCol), Byte(obj, kRow), kGimmickKeepClear, kKeepClear);
  SetState(obj, 0);
}

int Hit(StageGimmickObject* obj, int col, int row) { return col == Byte(obj, kCol) && row == Byte(obj, kRow); }

// The pad has no motion to wait for, so a used pad turns dark on its next frame.
void Frame(StageGimmickObject* obj) {
  const int counter = Get16(obj, kCounter);
  switch (State(obj)) {
    case kGlowing:
      if (counter <= kColourFrames) Set16(obj, kCounter, counter + 1);
      else NewColour(obj);
      break;
    case kUsed:
      obj->attr = kNothing;
      SetState(obj, kDark);
      break;
    case kDark:
      if (counter < kDarkFrames) {
        Set16(obj, kCounter, counter + 1);
        break;
      }
      SetState(obj, kGlowing);
      NewColour(obj);
      break;
  }
}

// A character stepped on the pad (the battle core has read its colour already).
void SteppedOn(StageGimmickObject* obj, int) {
  if (State(obj) != kGlowing) return;
  SetState(obj, kUsed);
  Set16(obj, kCounter, 0);
}

Table Layout(std::pair<int, int> a, std::pair<int, int> b) {
  Table t;
  for (auto [c, r] : {a, b}) t.Add(0, {0, kFromTable, 0, 0, 0, 0, std::uint8_t(c), std::uint8_t(r)});
  return t;
}

}  // namespace

const StageGimmickUnits kDressUnits = {nullptr, Create, Release, Frame, Hit, SteppedOn, nullptr, nullptr};

const StageGimmickEntry* DressTable(int record) {
  static Table big = Layout({5, 5}, {15, 9}), small = Layout({3, 5}, {11, 5});
  return (record == 33 ? small : big).Entries();
}

}  // namespace gimmick
