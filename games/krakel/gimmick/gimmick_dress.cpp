// Dressing pads: a pad glows in one of five colours, changing every 121 frames; a character who
// steps on it is dressed in that colour, and the pad goes dark for 241 frames after its motion.
#include <utility>

#include "games/krakel/gimmick/gimmick_draw.h"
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

// Pad p shows its frame in node 2p and its glowing top, lit in the colour offered, in 2p + 1.
int FrameNode(const GimmickObj* obj) { return 2 * obj->poolIndex; }
int GlowNode(const GimmickObj* obj) { return 2 * obj->poolIndex + 1; }

// The glow's colour as the state and attr stand at the call: dark unless glowing.
void Light(GimmickObj* obj) {
  static const float kColours[6][4] = {{1, 0, 0, 0.8f}, {0, 0, 1, 0.8f}, {1, 1, 0, 0.8f},
                                       {0, 1, 0, 0.8f}, {1, 0.4f, 0.7f, 0.8f}, {1, 1, 1, 0.8f}};
  static const float kDarkColour[4] = {0, 0, 0, 0.8f};
  const int c = obj->attr >= kFirstColour && obj->attr < kFirstColour + 5 ? obj->attr - kFirstColour : 5;
  SetModelColour(GlowNode(obj), State(obj) == kGlowing ? kColours[c] : kDarkColour);
}

// A colour other than the one shown.
void NewColour(GimmickObj* obj) {
  Set16(obj, kCounter, 0);
  int colour;
  do colour = Roll();
  while (colour == obj->attr);
  obj->attr = std::uint8_t(colour);
  Light(obj);
}

void Setup(const StageDef*) {
  LoadBase(0, kGimmickDressFrame);
  LoadBase(1, kGimmickDressGlow);
}

void Create(GimmickObj* obj, const StageDef*) {
  if (State(obj) != kFromTable) return;
  SetState(obj, kGlowing);
  obj->attr = std::uint8_t(Roll());
  Set16(obj, kCounter, 0);
  MarkCross(Byte(obj, kCol), Byte(obj, kRow), kGimmickKeepClear, kKeepClear);
  for (int node : {FrameNode(obj), GlowNode(obj)}) {
    MakeModel(node, node - FrameNode(obj));
    BtlStageSetGimmickModelPos(node, Byte(obj, kCol), Byte(obj, kRow), 0);
  }
  Light(obj);
}

void Release(GimmickObj* obj) {
  if (State(obj) != 0) ClearCross(Byte(obj, kCol), Byte(obj, kRow), kGimmickKeepClear, kKeepClear);
  SetState(obj, 0);
}

int Hit(GimmickObj* obj, int col, int row) { return col == Byte(obj, kCol) && row == Byte(obj, kRow); }

// A used pad turns dark when its motion has played (a pad without a model on its next frame).
void Frame(GimmickObj* obj) {
  const int counter = Get16(obj, kCounter);
  switch (State(obj)) {
    case kGlowing:
      if (counter <= kColourFrames) Set16(obj, kCounter, counter + 1);
      else NewColour(obj);
      break;
    case kUsed:
      if (!ModelAtEnd(GlowNode(obj))) break;
      obj->attr = kNothing;
      Light(obj);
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

// A character stepped on the pad (the battle core has read its colour already): the motion plays
// again whatever the state; only a glowing pad is used up.
void SteppedOn(GimmickObj* obj, int) {
  PlayModel(GlowNode(obj), false, 0, ModelLength(GlowNode(obj)));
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

const StageGimmickUnits kDressUnits = {Setup, Create, Release, Frame, Hit, SteppedOn, nullptr, nullptr};

const GimmickEntry* DressTable(int record) {
  static Table big = Layout({5, 5}, {15, 9}), small = Layout({3, 5}, {11, 5});
  return (record == 33 ? small : big).Entries();
}

}  // namespace gimmick
