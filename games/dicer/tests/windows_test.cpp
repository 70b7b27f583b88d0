// Windows, the menu panel, the notice and the lobby dialogs over the recording layer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/kit/kittext.h"
#include "games/dicer/screens/windows.h"
#include "games/dicer/tests/recorder.h"

namespace {

using face_test::CellOf;
using face_test::R;
using face_test::Sprite;

// Draws windows and dialogs into the recorder, then checks the geometry, order and text of what
// was recorded. Box reads one sprite's rectangle, while Frames rebuilds whole windows from their
// corner pieces, so most tests can compare windows without knowing each piece. The dialogs work in
// two steps: a Show or SetName call fills shared state, and DialogsUpdate draws from it. SetUp
// clears that state and the room, and tests that draw more than once empty the recorder in
// between.
std::vector<float> Box(const Sprite& s) { return {s.x, s.y, s.w, s.h}; }

// The windows of the recorded sprites in drawing order, as {x, y, width, height}: from each
// top-left corner to the bottom-right corner that follows it.
std::vector<std::vector<float>> Frames() {
  std::vector<std::vector<float>> out;
  const auto& sprites = R().sprites;
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    // Cell 0 is the top-left corner piece, and every window found starts from one.
    if (CellOf(sprites[i], 0) != 0) continue;
    // The search stops at the first cell 3 after the corner, so a window is not paired with the
    // corner of a later one. A corner without a cell 3 after it adds nothing.
    for (std::size_t j = i + 1; j < sprites.size(); ++j)
      if (CellOf(sprites[j], 0) == 3) {
        const Sprite &a = sprites[i], &b = sprites[j];
        // Corners at (70, 52) and (406, 216), each 4 by 4, give a width of 406 + 4 - 70 = 340 and
        // a height of 216 + 4 - 52 = 168.
        out.push_back({a.x, a.y, b.x + b.w - a.x, b.y + b.h - a.y});
        break;
      }
  }
  return out;
}

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    face_test::Reset();
    versusRoom = VersusRoom{};
    dialogState = DialogState{};
  }
};

TEST_F(Windows, FrameIsSevenPieces) {
  const ColorF c{0.2f, 0.4f, 0.6f, 0.8f};
  DrawWindowFrame(RectF{70, 52, 340, 168}, c, 4.0f);
  ASSERT_EQ(R().sprites.size(), 7u);
  struct Piece {
    int cell;
    std::vector<float> box;
  };
  // Cells 0 to 3 are the corners and cell 4 is stretched for the rest: the strips are 340 - 2 * 4
  // = 332 wide and the body 168 - 2 * 4 = 160 high. The order matters, as the loop compares by
  // index.
  const Piece pieces[] = {{0, {70, 52, 4, 4}},    {1, {406, 52, 4, 4}},  {4, {74, 52, 332, 4}}, {4, {70, 56, 340, 160}},
                          {2, {70, 216, 4, 4}},   {3, {406, 216, 4, 4}}, {4, {74, 216, 332, 4}}};
  for (std::size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(CellOf(R().sprites[i], 0), pieces[i].cell);
    EXPECT_EQ(Box(R().sprites[i]), pieces[i].box);
    EXPECT_EQ(R().sprites[i].colour[3], 0.8f);
  }
}

TEST_F(Windows, TabWindowCoversItsArea) {
  DrawTabWindow(RectF{100, 50, 200, 100}, true, ColorF{1, 1, 1, 1}, 60, 20, 8);
  // Right tab from x 240; the body's free corner at the left of y 70; the rest of the top.
  EXPECT_EQ(Box(R().sprites.at(0)), (std::vector<float>{240, 50, 8, 8}));
  // The tab's fill runs from under its corners to the body: 50 + 8 = 58, and 20 - 8 = 12 high,
  // ending at y 70.
  EXPECT_EQ(Box(R().sprites.at(3)), (std::vector<float>{240, 58, 60, 12}));
  EXPECT_EQ(CellOf(R().sprites.at(4), 0), 0);
  EXPECT_EQ(Box(R().sprites.at(4)), (std::vector<float>{100, 70, 8, 8}));
  EXPECT_EQ(Box(R().sprites.at(5)), (std::vector<float>{108, 70, 192, 8}));
  EXPECT_EQ(Box(R().sprites.at(6)), (std::vector<float>{100, 78, 200, 64}));
}

TEST_F(Windows, MenuPanelPlacesTitleAndBoxes) {
  MenuPanel p{168, 84, 144, 104, 14, 11, 1, 1, "PAUSE", 0, 3, {"CANCEL", "RESTART", "EXIT"}, {}};
  DrawMenuPanel(p);
  const auto frames = Frames();
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0], (std::vector<float>{168, 84, 144, 104}));
  // Each box is inset by 4 on both sides, 144 - 8 = 136, and they follow 24 apart: y 112, 136 and
  // 160.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(frames[i + 1], (std::vector<float>{172, 112 + 24.0f * i, 136, 20})) << i;
  int titleGlyphs = 0;
  // Frame pieces use low cells and the boxes start at y 112, so the cell and y limits leave just
  // the title's glyphs.
  for (const Sprite& s : R().sprites)
    if (CellOf(s, 0) >= 38 && s.y >= 92.0f && s.y <= 94.0f) ++titleGlyphs;
  EXPECT_EQ(titleGlyphs, 5 * 3) << "PAUSE, outlined, at y 92";
  // The cursor box is the brighter one.
  for (const Sprite& s : R().sprites) {
    // y 136 is the second box, and 120 is its width of 136 less two corners of 8, which singles
    // out its top strip.
    if (CellOf(s, 0) == 4 && s.y == 136.0f && s.w == 120.0f) {
      EXPECT_EQ(s.colour[0], 0.9375f);
    }
  }
}

TEST_F(Windows, MemberListGrowsWithThePlayers) {
  struct Case {
    int players;
    float height;
    std::size_t rows;
  };
  // Rows are the players less one, held between 0 and 4, and the height is 74 + 26 a row: 5
  // players give 74 + 104 = 178, and 9 give the same.
  for (const Case& c : {Case{2, 100, 1}, Case{5, 178, 4}, Case{0, 74, 0}, Case{9, 178, 4}}) {
    SCOPED_TRACE(c.players);
    // The recorder is emptied for each case, or Frames would also return the windows of the case
    // before.
    R() = {};
    versusRoom.count = c.players;
    MemberListShow(0, 0.0f);
    DialogsUpdate();
    const auto frames = Frames();
    ASSERT_EQ(frames.size(), 1 + c.rows);
    EXPECT_EQ(frames[0], (std::vector<float>{216, 36, 256, c.height})) << "outer window";
    for (std::size_t j = 0; j < c.rows; ++j) EXPECT_EQ(frames[1 + j][1], 76 + 26.0f * float(j));
  }
}

TEST_F(Windows, AbsentPlayerKeepsItsBoxButNoName) {
  versusRoom.count = 3;
  versusRoom.present[1] = 1;
  versusRoom.present[2] = 0;
  std::strcpy(versusRoom.names[1], "ONE");
  std::strcpy(versusRoom.names[2], "TWO");
  MemberListShow(0, 0.0f);
  DialogsUpdate();
  EXPECT_EQ(Frames().size(), 3u);
  // A pass of TWO counts 100, so a single one spoils the total: three passes of ONE make 3, with
  // one of TWO 103.
  int names = 0;
  for (const auto& a : R().areas)
    for (const std::string& w : a.writes) names += w == "0:ONE" ? 1 : w == "0:TWO" ? 100 : 0;
  EXPECT_EQ(names, 3) << "one outlined name, three passes";
  // Sliding in, no names yet.
  R() = {};
  // The second argument is the slide offset; the room still holds ONE as present, so only the
  // offset keeps the name off.
  MemberListShow(0, 40.0f);
  DialogsUpdate();
  EXPECT_TRUE(R().areas.size() == 0 || R().areas[0].writes.at(0) != "0:ONE");
}

TEST_F(Windows, KickConfirmCentresTheName) {
  std::strcpy(versusRoom.names[2], "ABC");
  KickDialogSetName(2, 150.0f, 0.0f);
  DialogsUpdate();
  ASSERT_GE(R().areas.size(), 1u);
  EXPECT_EQ(R().areas[0].x, 322);
  EXPECT_EQ(R().areas[0].y, 154);
  EXPECT_EQ(R().areas[0].writes.at(0), "0:ABC\x82\xf0");
}

TEST_F(Windows, KickNameFromAnotherConsoleIsBounded) {
  // A full slot with no terminator, its last byte a lead byte.
  std::memset(versusRoom.names[1], 'N', kRoomNameBytes);
  // The lone lead byte would take the first byte of whatever follows as its second half, garbling
  // the particle.
  versusRoom.names[1][kRoomNameBytes - 1] = '\x83';
  KickDialogSetName(1, 100.0f, 0.0f);
  EXPECT_EQ(std::strlen(dialogState.kickName), std::size_t(kRoomNameBytes - 1));
  DialogsUpdate();
  // Skips the "0:" that the recorder puts before the text.
  const std::string line = R().areas.at(0).writes.at(0).substr(2);
  // The particle takes two bytes of the line, so at most kRoomNameBytes - 3 bytes of the name
  // remain.
  EXPECT_LT(line.size(), std::size_t(kRoomNameBytes));
  EXPECT_EQ(line.substr(line.size() - 2), "\x82\xf0") << "the particle still fits whole";
}

TEST_F(Windows, DialogsDrawOnceAndDisarm) {
  versusRoom.count = 2;
  MemberBoxShow(1, 0.0f);
  MemberListShow(0, 0.0f);
  KickDialogShow(120.0f, 0.0f);
  MemberNamesShow(0.0f);
  DialogsUpdate();
  const auto order = Frames();
  // Box (outer, inner), list (outer, one row), kick, names, in that order.
  ASSERT_EQ(order.size(), 6u);
  EXPECT_EQ(order[0][1], 44.0f);
  EXPECT_EQ(order[2][1], 36.0f);
  EXPECT_EQ(order[4][1], 120.0f);
  EXPECT_EQ(order[5], (std::vector<float>{216, 88, 256, 152 - 26 * 3}));
  R() = {};
  // A Show call arms one draw only, so a dialog that is to stay up must be shown again before each
  // update.
  DialogsUpdate();
  EXPECT_TRUE(R().sprites.empty());
  EXPECT_TRUE(R().areas.empty());
}

TEST_F(Windows, NoticeDrawsBlueWithFullTextAlpha) {
  kitTextFade = 0.25f;
  DrawMemoryStickNotice(1);
  EXPECT_EQ(kitTextFade, 0.25f) << "restored";
  ASSERT_EQ(R().rects.size(), 1u);
  EXPECT_EQ((std::vector<float>{R().rects[0].x, R().rects[0].y, R().rects[0].w, R().rects[0].h}),
            (std::vector<float>{20, 100, 440, 72}));
  EXPECT_EQ(R().rects[0].colour[2], 1.0f);
  ASSERT_EQ(R().areas.size(), 2u);
  EXPECT_EQ((std::vector<int>{R().areas[0].x, R().areas[0].y, R().areas[1].y}), (std::vector<int>{36, 106, 150}));
  EXPECT_NE(R().areas[0].writes.at(0).find("\x83\x5a\x81\x5b\x83\x75"), std::string::npos) << "the save line";
  // The fade is a global that SetUp does not assign directly, so the test puts it back itself.
  kitTextFade = 1.0f;
}

}  // namespace
