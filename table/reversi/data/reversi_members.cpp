// The reversi module's placeholder pictures and sound banks: every cut-out the scenes draw sits
// at its coordinates in its own colour with a label drawn in the font.
#include "table/reversi/data/reversi_members.h"

#include <cmath>
#include <string>

#include "tools/pictures/canvas.h"

namespace reversi_members {

namespace {

using table_members::Member;
using tools::pictures::Canvas;
using tools::pictures::Rgba;

const uint32_t kInk = Rgba(255, 255, 255);

// A labelled, outlined box.
void Box(Canvas& c, int x, int y, int w, int h, uint32_t colour, const std::string& label, int size = 0) {
  c.Fill(x, y, w, h, colour);
  c.Outline(x, y, w, h, 1, Rgba(0, 0, 0));
  if (!label.empty()) c.TextCentred(x, y, w, h, size ? size : std::max(6, std::min(h - 2, 14)), kInk, label);
}

std::vector<uint8_t> Screen(uint32_t ground, const std::string& label) {
  Canvas c(512, 512, 0);
  c.Fill(0, 0, 480, 272, ground);
  c.Outline(0, 0, 480, 272, 4, kInk);
  c.TextCentred(0, 0, 480, 272, 36, kInk, label);
  return c.Gim();
}

// A help page: its subject as the heading and a few lines of what the page explains.
std::vector<uint8_t> HelpPage(int page) {
  struct Subject {
    const char* heading;
    const char* lines[3];
  };
  static const Subject kSubjects[5] = {
      {"RULES", {"Place a disc so that it sandwiches", "the opponent's discs in a line:", "they turn to your colour."}},
      {"PASS AND GAME END", {"With no square to place on you pass.", "The game ends when neither side can", "move; more discs wins."}},
      {"CONTROLS", {"D-pad: move the cursor  O: place", "START: menu  SELECT: controls", "X: back"}},
      {"GAME MODES", {"VS COM: play the computer,", "quick or custom game.", "NETWORK: HOST or JOIN a room."}},
      {"OPTIONS AND SCORE", {"Order, discs, board, background", "and hints are set before a game.", "Quick game wins raise the SCORE."}},
  };
  Canvas c(512, 512, 0);
  c.Fill(0, 0, 480, 272, Rgba(40 + 30 * page, 90, 140 - 20 * page));
  c.Outline(0, 0, 480, 272, 4, kInk);
  c.TextCentred(0, 16, 480, 40, 28, kInk, kSubjects[page].heading);
  for (int i = 0; i < 3; ++i) c.TextCentred(0, 90 + 40 * i, 480, 30, 20, kInk, kSubjects[page].lines[i]);
  c.TextCentred(0, 230, 480, 30, 16, kInk, "HELP " + std::to_string(page + 1) + " / 5   UP / DOWN: page");
  return c.Gim();
}

// The title with the selected look of every item below it: the score label and ten digits.
std::vector<uint8_t> Title() {
  Canvas c(512, 512, 0);
  c.Fill(0, 0, 480, 272, Rgba(20, 80, 40));
  c.TextCentred(0, 40, 480, 70, 48, kInk, "REVERSI");
  const char* const items[4] = {"VS COM", "NETWORK", "HELP", "EXIT"};
  for (int i = 0; i < 4; ++i) {
    Box(c, 0, 272 + 17 * i, 150, 17, Rgba(60, 60, 120), items[i], 13);
    Box(c, 150, 272 + 17 * i, 150, 17, Rgba(240, 200, 60), items[i], 13);
  }
  // Nine pixels high: light ink on a dark ground is what stays readable at that size.
  c.Fill(355, 273, 44, 9, Rgba(10, 30, 15));
  c.TextCentred(355, 273, 44, 9, 10, kInk, "SCORE");
  for (int d = 0; d < 10; ++d) {
    c.Fill(400 + 8 * d, 273, 7, 9, TitleDigitGround(d));
    c.TextCentred(400 + 8 * d, 273, 7, 9, 10, kInk, std::to_string(d));
  }
  return c.Gim();
}

std::vector<uint8_t> Config1() {
  Canvas c(256, 256, 0);
  Box(c, 0, 0, 42, 42, Rgba(90, 120, 170), "");
  Box(c, 0, 45, 70, 64, Rgba(160, 110, 60), "");
  Box(c, 0, 113, 70, 64, Rgba(140, 90, 50), "");
  Box(c, 47, 104, 6, 10, Rgba(230, 230, 230), "");
  Box(c, 69, 45, 10, 6, Rgba(230, 230, 230), "");
  const char* const tabs[4] = {"CHARA", "CPU", "OPTION", "CHECK"};
  for (int i = 0; i < 4; ++i) {
    Box(c, 88, 24 * i, 83, 23, Rgba(100, 100, 100), tabs[i]);
    Box(c, 172, 24 * i, 83, 23, Rgba(230, 150, 40), tabs[i]);
  }
  Box(c, 47, 178, 12, 23, Rgba(250, 250, 120), ">", 12);
  Box(c, 0, 178, 45, 45, Rgba(70, 70, 70), "");
  for (int i = 0; i < 2; ++i) Box(c, 88, 96 + 22 * i, 32, 22, Rgba(120, 60, 120), i ? "CPU" : "YOU", 9);
  const char* const arrows[4] = {"^", "v", "<", ">"};
  for (int i = 0; i < 4; ++i) {
    Box(c, 20 * i, 236, 20, 20, Rgba(250, 250, 250), arrows[i], 14);
    Box(c, 80 + 20 * i, 236, 20, 20, Rgba(250, 120, 120), arrows[i], 14);
  }
  return c.Gim();
}

// The play-mode panels: the caption above the items, every item in its resting look where the
// scene lays the highlighted cut over it (items at (145, 106 + 30 i) on panels at (124, 69) and
// (117, 69)), so the unselected items stay readable.
std::vector<uint8_t> Config2() {
  Canvas c(512, 512, 0);
  const char* const captions[2] = {"VS COM", "NETWORK"};
  const char* const items[2][3] = {{"QUICK GAME", "CUSTOM GAME", "BACK"}, {"HOST", "JOIN", "BACK"}};
  const int panelX[2] = {0, 233}, panelW[2] = {232, 246}, itemX[2] = {145 - 124, 145 - 117};
  const uint32_t grounds[2] = {Rgba(60, 110, 60), Rgba(60, 60, 130)};
  for (int p = 0; p < 2; ++p) {
    Box(c, panelX[p], 0, panelW[p], 134, grounds[p], "");
    c.TextCentred(panelX[p], 6, panelW[p], 28, 22, kInk, captions[p]);
    for (int i = 0; i < 3; ++i) {
      Box(c, panelX[p] + itemX[p], 37 + 30 * i, 189, 25, Rgba(40, 40, 60), items[p][i]);
      Box(c, panelX[p], 135 + 26 * i, 189, 25, Rgba(240, 200, 60), items[p][i]);
    }
  }
  Box(c, 0, 213, 44, 44, Rgba(90, 90, 90), "?", 24);
  return c.Gim();
}

// A character: 4 moods across, cells 40 x 40 for the frame rows 0 to 2. A plain face (eyes and a
// mouth that changes with the mood), never the cell's name.
std::vector<uint8_t> Character(int n) {
  Canvas c(256, 128, 0);
  const uint32_t dark = Rgba(20, 20, 30);
  for (int row = 0; row < 3; ++row)
    for (int mood = 0; mood < 4; ++mood) {
      const int x = 40 * mood, y = 40 * row;
      Box(c, x, y, 40, 40, Rgba(60 + 24 * n, 160 - 12 * n + 10 * row, 90 + 30 * mood), "");
      c.Fill(x + 11, y + 13, 5, 5 - row, dark);
      c.Fill(x + 24, y + 13, 5, 5 - row, dark);
      c.Fill(x + 12, y + 27, 16, 2, dark);
      if (mood == 1 || mood == 2) {  // the mouth's corners: up for a smile, down for a frown
        const int cornerY = y + (mood == 1 ? 25 : 29);
        c.Fill(x + 10, cornerY, 2, 2, dark);
        c.Fill(x + 28, cornerY, 2, 2, dark);
      }
    }
  return c.Gim();
}

// A filled disc of the colour, its centre pixel exactly that colour.
void Disc(Canvas& c, int x, int y, uint32_t fill, uint32_t rim) {
  for (int py = 0; py < 22; ++py)
    for (int px = 0; px < 22; ++px) {
      const double dx = px - 10.5, dy = py - 10.5, r = std::sqrt(dx * dx + dy * dy);
      if (r <= 10.5) c.Fill(x + px, y + py, 1, 1, r > 8.5 ? rim : fill);
    }
}

// Discs by type (columns of 23): black at row 0, turning frames every 23 rows to white at 138 and
// back to black at 276, one more frame below.
std::vector<uint8_t> Discs() {
  Canvas c(128, 512, 0);
  const uint32_t rims[5] = {Rgba(200, 40, 40), Rgba(40, 160, 220), Rgba(230, 200, 40), Rgba(160, 60, 200),
                            Rgba(40, 200, 90)};
  for (int type = 0; type < 5; ++type)
    for (int frame = 0; frame < 14; ++frame) {
      const int k = frame <= 6 ? frame : frame <= 12 ? 12 - frame : 1;
      uint32_t fill = frame == 0 || frame == 12 ? kBlackDisc : frame == 6 ? kWhiteDisc : 0;
      if (!fill) {
        const int v = 24 + k * 36;
        fill = Rgba(v, v, v);
      }
      Disc(c, 23 * type, 23 * frame, fill, rims[type]);
    }
  return c.Gim();
}

std::vector<uint8_t> Board() {
  Canvas c(256, 32, 0);
  for (int i = 0; i < 5; ++i) {
    c.Fill(28 * i, 0, 28, 28, kCellColours[i]);
    c.Outline(28 * i, 0, 28, 28, 1, Rgba(20, 20, 20));
    c.Fill(28 * i + 1, 1, 1, 1, kCellColours[i]);  // the cell's corner pixel stays its colour
    c.Fill(28 * i, 0, 1, 1, kCellColours[i]);
  }
  return c.Gim();
}

std::vector<uint8_t> Backs() {
  Canvas c(512, 128, 0);
  // Tiles repeat around the board: a plain ground with a stripe, no label where the player looks.
  for (int i = 0; i < 5; ++i) {
    c.Fill(85 * i, 0, 85, 85, Rgba(50 + 30 * i, 40, 110 - 15 * i));
    c.Fill(85 * i, 40, 85, 5, Rgba(70 + 30 * i, 60, 130 - 15 * i));
  }
  return c.Gim();
}

std::vector<uint8_t> Play() {
  Canvas c(256, 256, 0);
  Box(c, 0, 0, 145, 68, Rgba(70, 50, 110), "");
  Box(c, 0, 68, 145, 68, Rgba(200, 130, 40), "");
  c.Fill(0, 136, 156, 16, Rgba(40, 40, 70));
  Box(c, 0, 152, 135, 66, Rgba(60, 60, 100), "");
  Box(c, 0, 218, 30, 12, Rgba(220, 80, 80), "CPU", 9);
  Box(c, 0, 230, 40, 12, Rgba(80, 160, 220), "YOU", 9);
  for (int side = 1; side <= 2; ++side) {
    const uint32_t mark = side == 1 ? Rgba(255, 60, 60) : Rgba(60, 200, 255);
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        const int x = side * 28 + 68 + 14 * i, y = 218 + 14 * j;
        c.Fill(x, y, 14, 14, 0);
        c.Fill(x + (i ? 9 : 0), y + (j ? 9 : 0), 5, 5, mark);
        c.Fill(x + (i ? 0 : 0), y + (j ? 12 : 0), 14, 2, mark);
        c.Fill(x + (i ? 12 : 0), y, 2, 14, mark);
      }
  }
  return c.Gim();
}

std::vector<uint8_t> Numbers() {
  Canvas c(128, 16, 0);
  for (int d = 0; d < 10; ++d) c.TextCentred(12 * d, 0, 12, 14, 13, Rgba(255, 255, 0), std::to_string(d));
  return c.Gim();
}

std::vector<uint8_t> Dialog() {
  Canvas c(512, 128, 0);
  const char* const items[2][2] = {{"QUIT GAME", "CONTINUE"}, {"YES", "NO"}};
  for (int form = 0; form < 2; ++form)
    for (int i = 0; i < 2; ++i) {
      Box(c, 180 * form, 24 * i, 180, 24, Rgba(80, 80, 120), items[form][i]);
      Box(c, 180 * form, 48 + 24 * i, 180, 24, Rgba(240, 200, 60), items[form][i]);
    }
  return c.Gim();
}

}  // namespace

std::vector<Member> Members() {
  std::vector<Member> m;
  for (Member& member : table_members::CardMembers())
    if (member.first != "sound/se.tnd") m.push_back(std::move(member));
  m.push_back({"sound/se.tnd", table_members::ToneBank(7, 660.0, 2205)});
  m.push_back({"Logo/Logo01.gim", Screen(Rgba(30, 30, 120), "LOGO 1")});
  m.push_back({"Logo/Logo02.gim", Screen(Rgba(120, 30, 30), "LOGO 2")});
  m.push_back({"img/title.gim", Title()});
  m.push_back({"sound/title.tnd", table_members::ToneBank(1, 330.0, 22050)});
  m.push_back({"img/Config1.gim", Config1()});
  m.push_back({"img/Config2.gim", Config2()});
  for (int i = 1; i <= 8; ++i) m.push_back({"Img/chr" + std::to_string(i) + ".gim", Character(i)});
  m.push_back({"sound/Config.tnd", table_members::ToneBank(1, 392.0, 22050)});
  for (int i = 0; i < 5; ++i)
    m.push_back({"Help/help0" + std::to_string(i + 1) + ".gim", HelpPage(i)});
  m.push_back({"img/Play.gim", Play()});
  m.push_back({"img/Back.gim", Backs()});
  m.push_back({"img/Board.gim", Board()});
  m.push_back({"img/Disc.gim", Discs()});
  m.push_back({"img/Number.gim", Numbers()});
  m.push_back({"img/control.gim", Screen(Rgba(60, 60, 60), "CONTROLS")});
  m.push_back({"img/dlg.gim", Dialog()});
  m.push_back({"sound/play.tnd", table_members::ToneBank(1, 440.0, 22050)});
  return m;
}

}  // namespace reversi_members
