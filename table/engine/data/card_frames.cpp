// The placeholder pictures daifugo's and reversi's generators share.
#include "table/engine/data/card_frames.h"

#include <algorithm>

namespace table_members {

using tools::pictures::Canvas;
using tools::pictures::Rgba;

namespace {

const uint32_t kInk = Rgba(255, 255, 255);

}  // namespace

// A labelled, outlined box.
void LabelledBox(Canvas& c, int x, int y, int w, int h, uint32_t colour, const std::string& label, int size) {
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
std::vector<uint8_t> HelpPage(int page, const HelpSubject& subject, uint32_t ground) {  Canvas c(512, 512, 0);
  c.Fill(0, 0, 480, 272, ground);
  c.Outline(0, 0, 480, 272, 4, kInk);
  c.TextCentred(0, 16, 480, 40, 28, kInk, subject.heading);
  for (int i = 0; i < 3; ++i) c.TextCentred(0, 90 + 40 * i, 480, 30, 20, kInk, subject.lines[i]);
  c.TextCentred(0, 230, 480, 30, 16, kInk, "HELP " + std::to_string(page + 1) + " / 5   UP / DOWN: page");
  return c.Gim();
}

// The title with the selected look of every item below it: the score label and ten digits.
std::vector<uint8_t> CardTitle(const std::string& name) {
  Canvas c(512, 512, 0);
  c.Fill(0, 0, 480, 272, Rgba(20, 80, 40));
  c.TextCentred(0, 40, 480, 70, 48, kInk, name);
  const char* const items[4] = {"VS COM", "NETWORK", "HELP", "EXIT"};
  for (int i = 0; i < 4; ++i) {
    LabelledBox(c, 0, 272 + 17 * i, 150, 17, Rgba(60, 60, 120), items[i], 13);
    LabelledBox(c, 150, 272 + 17 * i, 150, 17, Rgba(240, 200, 60), items[i], 13);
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

std::vector<uint8_t> CardConfig1() {
  Canvas c(256, 256, 0);
  LabelledBox(c, 0, 0, 42, 42, Rgba(90, 120, 170), "");
  LabelledBox(c, 0, 45, 70, 64, Rgba(160, 110, 60), "");
  LabelledBox(c, 0, 113, 70, 64, Rgba(140, 90, 50), "");
  LabelledBox(c, 47, 104, 6, 10, Rgba(230, 230, 230), "");
  LabelledBox(c, 69, 45, 10, 6, Rgba(230, 230, 230), "");
  const char* const tabs[4] = {"CHARA", "CPU", "OPTION", "CHECK"};
  for (int i = 0; i < 4; ++i) {
    LabelledBox(c, 88, 24 * i, 83, 23, Rgba(100, 100, 100), tabs[i]);
    LabelledBox(c, 172, 24 * i, 83, 23, Rgba(230, 150, 40), tabs[i]);
  }
  LabelledBox(c, 47, 178, 12, 23, Rgba(250, 250, 120), ">", 12);
  LabelledBox(c, 0, 178, 45, 45, Rgba(70, 70, 70), "");
  const char* const slots[4] = {"YOU", "CPU", "CPU2", "CPU3"};
  for (int i = 0; i < 4; ++i) LabelledBox(c, 88, 96 + 22 * i, 32, 22, Rgba(120, 60, 120), slots[i], 9);
  const char* const arrows[4] = {"^", "v", "<", ">"};
  for (int i = 0; i < 4; ++i) {
    LabelledBox(c, 20 * i, 236, 20, 20, Rgba(250, 250, 250), arrows[i], 14);
    LabelledBox(c, 80 + 20 * i, 236, 20, 20, Rgba(250, 120, 120), arrows[i], 14);
  }
  return c.Gim();
}

// The play-mode panels: the caption above the items, every item in its resting look where the
// scene lays the highlighted cut over it (items at (145, 106 + 30 i) on panels at (124, 69) and
// (117, 69)), so the unselected items stay readable.
std::vector<uint8_t> CardConfig2() {
  Canvas c(512, 512, 0);
  const char* const captions[2] = {"VS COM", "NETWORK"};
  const char* const items[2][3] = {{"QUICK GAME", "CUSTOM GAME", "BACK"}, {"HOST", "JOIN", "BACK"}};
  const int panelX[2] = {0, 233}, panelW[2] = {232, 246}, itemX[2] = {145 - 124, 145 - 117};
  const uint32_t grounds[2] = {Rgba(60, 110, 60), Rgba(60, 60, 130)};
  for (int p = 0; p < 2; ++p) {
    LabelledBox(c, panelX[p], 0, panelW[p], 134, grounds[p], "");
    c.TextCentred(panelX[p], 6, panelW[p], 28, 22, kInk, captions[p]);
    for (int i = 0; i < 3; ++i) {
      LabelledBox(c, panelX[p] + itemX[p], 37 + 30 * i, 189, 25, Rgba(40, 40, 60), items[p][i]);
      LabelledBox(c, panelX[p], 135 + 26 * i, 189, 25, Rgba(240, 200, 60), items[p][i]);
    }
  }
  LabelledBox(c, 0, 213, 44, 44, Rgba(90, 90, 90), "?", 24);
  return c.Gim();
}

// A character: 4 moods across, cells 40 x 40 for the frame rows 0 to 2. A plain face (eyes and a
// mouth that changes with the mood), never the cell's name.
std::vector<uint8_t> CardCharacter(int n) {
  Canvas c(256, 128, 0);
  const uint32_t dark = Rgba(20, 20, 30);
  for (int row = 0; row < 3; ++row)
    for (int mood = 0; mood < 4; ++mood) {
      const int x = 40 * mood, y = 40 * row;
      LabelledBox(c, x, y, 40, 40, Rgba(60 + 24 * n, 160 - 12 * n + 10 * row, 90 + 30 * mood), "");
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

std::vector<Member> CardFrameMembers(const std::string& name, const HelpSubject (&help)[5], int effects) {
  std::vector<Member> m;
  for (Member& member : CardMembers())
    if (member.first != "sound/se.tnd") m.push_back(std::move(member));
  m.push_back({"sound/se.tnd", ToneBank(effects, 660.0, 2205)});
  m.push_back({"Logo/Logo01.gim", Screen(Rgba(30, 30, 120), "LOGO 1")});
  m.push_back({"Logo/Logo02.gim", Screen(Rgba(120, 30, 30), "LOGO 2")});
  m.push_back({"img/title.gim", CardTitle(name)});
  m.push_back({"sound/title.tnd", ToneBank(1, 330.0, 22050)});
  m.push_back({"img/Config1.gim", CardConfig1()});
  m.push_back({"img/Config2.gim", CardConfig2()});
  for (int i = 1; i <= 8; ++i) m.push_back({"Img/chr" + std::to_string(i) + ".gim", CardCharacter(i)});
  m.push_back({"sound/Config.tnd", ToneBank(1, 392.0, 22050)});
  for (int i = 0; i < 5; ++i)
    m.push_back({"Help/help0" + std::to_string(i + 1) + ".gim", HelpPage(i, help[i], Rgba(40 + 30 * i, 90, 140 - 20 * i))});
  m.push_back({"img/control.gim", Screen(Rgba(60, 60, 60), "CONTROLS")});
  m.push_back({"sound/play.tnd", ToneBank(1, 440.0, 22050)});
  return m;
}

}  // namespace table_members
