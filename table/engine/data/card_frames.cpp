// The pictures daifugo's and reversi's generators share.
#include "table/engine/data/card_frames.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace table_members {

using tools::pictures::Canvas;
using tools::pictures::Rgba;

namespace {

const uint32_t kInk = Rgba(255, 255, 255), kDark = Rgba(20, 20, 30), kGold = Rgba(250, 215, 90);
const uint32_t kItemGround = Rgba(40, 40, 60), kItemLit = Rgba(240, 200, 60);

void Paste(Canvas& sheet, int x, int y, const Canvas& picture) {
  for (int j = 0; j < picture.height(); ++j)
    for (int i = 0; i < picture.width(); ++i)
      if (picture.at(i, j) >> 24) sheet.Fill(x + i, y + j, 1, 1, picture.at(i, j));
}

// A ground shading from `top` to a darker foot.
void Graded(Canvas& c, int w, int h, uint32_t top) {
  for (int y = 0; y < h; ++y) {
    auto shade = [&](int shift) { return int((top >> shift) & 0xFF) * (h - y / 2) / h; };
    c.Fill(0, y, w, 1, Rgba(shade(0), shade(8), shade(16)));
  }
}

}  // namespace

void LabelledBox(Canvas& c, int x, int y, int w, int h, uint32_t colour, const std::string& label, int size) {
  c.Fill(x, y, w, h, colour);
  c.Outline(x, y, w, h, 1, Rgba(0, 0, 0));
  if (!label.empty()) c.TextCentred(x, y, w, h, size ? size : std::max(6, std::min(h - 2, 14)), kInk, label);
}

void Ellipse(Canvas& c, double cx, double cy, double rx, double ry, uint32_t colour) {
  for (int y = int(std::floor(cy - ry)); y <= int(std::ceil(cy + ry)); ++y)
    for (int x = int(std::floor(cx - rx)); x <= int(std::ceil(cx + rx)); ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) c.Fill(x, y, 1, 1, colour);
    }
}

void Arrow(Canvas& c, int x, int y, int w, int h, Point to, uint32_t colour) {
  const bool vertical = to == Point::Up || to == Point::Down;
  const int length = vertical ? h : w, breadth = vertical ? w : h;
  for (int k = 0; k < length; ++k) {
    // k counts from the tip: the head widens to the full breadth at its base.
    const int half = (breadth * (k + 1)) / (2 * length), from = breadth / 2 - half;
    const int along = to == Point::Up || to == Point::Left ? k : length - 1 - k;
    if (vertical) c.Fill(x + from, y + along, 2 * half + breadth % 2, 1, colour);
    else c.Fill(x + along, y + from, 1, 2 * half + breadth % 2, colour);
  }
}

// A help page: the heading, the lines, and at its foot the page indicator between its arrows with
// the way back beside it.
Canvas HelpPage(int page, const HelpSubject& subject, uint32_t ground) {
  Canvas c(512, 512, 0);
  Graded(c, 480, 272, ground);
  c.Outline(0, 0, 480, 272, 4, kGold);
  c.TextCentred(0, 14, 480, 36, 26, kGold, subject.heading);
  c.Fill(40, 52, 400, 1, kGold);
  int y = 66;
  for (const char* line : subject.lines)
    if (line) c.Text(36, y, 17, kInk, line, 408), y += 27;
  c.Fill(40, 230, 400, 1, kGold);
  Arrow(c, 196, 241, 14, 10, Point::Up, page > 0 ? kInk : Rgba(110, 110, 110));
  c.TextCentred(212, 236, 56, 20, 18, kInk, std::to_string(page + 1) + "／5");
  Arrow(c, 270, 241, 14, 10, Point::Down, page < 4 ? kInk : Rgba(110, 110, 110));
  c.Text(380, 238, 15, kInk, "×：もどる");
  return c;
}

// The title with the selected look of every item below it: the best-score label and ten digits.
Canvas CardTitle(const std::string& name, uint32_t ground) {
  Canvas c(512, 512, 0);
  Graded(c, 480, 272, ground);
  c.TextCentred(3, 43, 480, 80, 64, kDark, name);  // a shadow under the lettering
  c.TextCentred(0, 40, 480, 80, 64, kGold, name);
  c.Fill(120, 128, 240, 2, kGold);
  const char* const items[4] = {"コンピュータと対戦", "通信対戦", "ヘルプ", "おわる"};
  for (int i = 0; i < 4; ++i) {
    LabelledBox(c, 0, 272 + 17 * i, 150, 17, kItemGround, items[i], 13);
    c.Fill(150, 272 + 17 * i, 150, 17, kItemLit);
    c.Outline(150, 272 + 17 * i, 150, 17, 1, Rgba(0, 0, 0));
    c.TextCentred(150, 272 + 17 * i, 150, 17, 13, kDark, items[i]);
  }
  // Nine pixels high: light ink on a dark ground is what stays readable at that size.
  c.Fill(355, 273, 44, 9, Rgba(10, 30, 15));
  c.TextCentred(355, 273, 44, 9, 9, kInk, "ハイスコア");
  for (int d = 0; d < 10; ++d) {
    c.Fill(400 + 8 * d, 273, 7, 9, TitleDigitGround(d));
    c.TextCentred(400 + 8 * d, 273, 7, 9, 10, kInk, std::to_string(d));
  }
  return c;
}

std::vector<uint8_t> CardConfig1(const std::string& optionsTab) {
  Canvas c(256, 256, 0);
  LabelledBox(c, 0, 0, 42, 42, Rgba(90, 120, 170), "");
  c.Fill(20, 0, 2, 42, Rgba(100, 130, 180));
  c.Fill(0, 20, 42, 2, Rgba(100, 130, 180));
  LabelledBox(c, 0, 45, 70, 64, Rgba(160, 110, 60), "");
  LabelledBox(c, 0, 113, 70, 64, Rgba(140, 90, 50), "");
  LabelledBox(c, 47, 104, 6, 10, Rgba(230, 230, 230), "");
  LabelledBox(c, 69, 45, 10, 6, Rgba(230, 230, 230), "");
  const std::string tabs[4] = {"キャラクター", "対戦相手", optionsTab, "確認"};
  for (int i = 0; i < 4; ++i) {
    LabelledBox(c, 88, 24 * i, 83, 23, Rgba(100, 100, 100), tabs[i], 12);
    LabelledBox(c, 172, 24 * i, 83, 23, Rgba(230, 150, 40), tabs[i], 12);
  }
  Arrow(c, 48, 183, 10, 13, Point::Right, Rgba(250, 250, 120));
  LabelledBox(c, 0, 178, 45, 45, Rgba(70, 70, 70), "");
  const char* const slots[4] = {"あなた", "CPU1", "CPU2", "CPU3"};
  for (int i = 0; i < 4; ++i) LabelledBox(c, 88, 96 + 22 * i, 32, 22, Rgba(120, 60, 120), slots[i], 9);
  const Point points[4] = {Point::Up, Point::Down, Point::Left, Point::Right};
  for (int i = 0; i < 4; ++i) {
    Arrow(c, 20 * i + 3, 239, 14, 14, points[i], Rgba(58, 77, 154));
    Arrow(c, 80 + 20 * i + 3, 239, 14, 14, points[i], Rgba(250, 120, 40));
  }
  return c.Gim();
}

// The play-mode panels: the caption above the items, every item in its resting look where the
// scene lays the highlighted cut over it (items at (145, 106 + 30 i) on panels at (124, 69) and
// (117, 69)), so the unselected items stay readable.
std::vector<uint8_t> CardConfig2() {
  Canvas c(512, 512, 0);
  const char* const captions[2] = {"コンピュータと対戦", "通信対戦"};
  const char* const items[2][3] = {{"クイックゲーム", "カスタムゲーム", "もどる"}, {"部屋を作る", "部屋をさがす", "もどる"}};
  const int panelX[2] = {0, 233}, panelW[2] = {232, 246}, itemX[2] = {145 - 124, 145 - 117};
  const uint32_t grounds[2] = {Rgba(60, 110, 60), Rgba(60, 60, 130)};
  for (int p = 0; p < 2; ++p) {
    LabelledBox(c, panelX[p], 0, panelW[p], 134, grounds[p], "");
    c.TextCentred(panelX[p], 6, panelW[p], 28, 20, kInk, captions[p]);
    for (int i = 0; i < 3; ++i) {
      LabelledBox(c, panelX[p] + itemX[p], 37 + 30 * i, 189, 25, kItemGround, items[p][i]);
      LabelledBox(c, panelX[p], 135 + 26 * i, 189, 25, kItemLit, items[p][i]);
    }
  }
  LabelledBox(c, 0, 213, 44, 44, Rgba(90, 90, 90), "？", 24);
  return c.Gim();
}

namespace {

// How a character looks: skin, hair and clothes, with what sets it apart.
enum class Hair { Short, Long, Spiky, Bun, Bald, None };
struct Look {
  uint32_t skin, hair, shirt;
  Hair style;
  bool glasses, beard, antennae;
};
const Look kLooks[8] = {
    {Rgba(250, 210, 170), Rgba(30, 30, 40), Rgba(50, 90, 200), Hair::Short, false, false, false},     // a boy
    {Rgba(250, 215, 180), Rgba(140, 80, 40), Rgba(240, 120, 170), Hair::Long, false, false, false},   // a girl
    {Rgba(235, 195, 160), Rgba(150, 150, 150), Rgba(120, 80, 50), Hair::Short, true, false, false},   // a clerk
    {Rgba(250, 220, 190), Rgba(20, 20, 25), Rgba(200, 30, 40), Hair::Long, false, false, false},      // a lady
    {Rgba(240, 200, 160), Rgba(240, 170, 40), Rgba(40, 150, 70), Hair::Spiky, false, false, false},   // a youth
    {Rgba(240, 205, 175), Rgba(235, 235, 235), Rgba(130, 70, 150), Hair::Bun, false, false, false},   // a grandmother
    {Rgba(230, 185, 150), Rgba(240, 240, 240), Rgba(90, 60, 40), Hair::Bald, false, true, false},     // an old master
    {Rgba(110, 200, 90), Rgba(0, 0, 0), Rgba(170, 170, 190), Hair::None, false, false, true},         // a visitor from space
};

// One 40 x 40 cell: the figure in mood `mood` (0 calm, 1 glad, 2 glum, 3 surprised) at frame
// row `row` (0 eyes open, 1 blinking, 2 speaking).
Canvas Figure(const Look& k, int mood, int row) {
  Canvas f(40, 40, 0);
  Ellipse(f, 20, 41, 16, 10, k.shirt);  // shoulders
  f.Fill(17, 28, 6, 5, k.skin);         // neck
  if (k.style == Hair::Long) Ellipse(f, 20, 21, 13, 14, k.hair);
  if (k.antennae)
    for (int side : {-1, 1}) {
      f.Fill(20 + 6 * side - (side < 0), 1, 1, 8, kDark);
      Ellipse(f, 20 + 6 * side, 2, 2, 2, Rgba(250, 80, 80));
    }
  const double headRy = k.antennae ? 12 : 11;
  Ellipse(f, 20, 18, k.antennae ? 11 : 10, headRy, k.skin);
  switch (k.style) {
    case Hair::Short:
    case Hair::Long:
      Ellipse(f, 20, 11, 11, 6, k.hair);
      f.Fill(9, 11, 3, 8, k.hair);
      f.Fill(28, 11, 3, 8, k.hair);
      break;
    case Hair::Spiky:
      for (int s = 0; s < 5; ++s) Arrow(f, 9 + 4 * s, 2, 6, 6, Point::Up, k.hair);
      Ellipse(f, 20, 11, 11, 5, k.hair);
      break;
    case Hair::Bun:
      Ellipse(f, 20, 4, 5, 4, k.hair);
      Ellipse(f, 20, 11, 11, 5, k.hair);
      break;
    case Hair::Bald:
      f.Fill(9, 15, 3, 6, k.hair);
      f.Fill(28, 15, 3, 6, k.hair);
      break;
    case Hair::None: break;
  }
  if (k.beard) Ellipse(f, 20, 28, 7, 5, k.hair);
  // Eyes: the visitor's are large and dark; a blink closes them to a line.
  const uint32_t eye = kDark;
  for (int side : {-1, 1}) {
    const int ex = 20 + 5 * side;
    if (row == 1) f.Fill(ex - 2, 18, 4, 1, eye);
    else if (k.antennae) Ellipse(f, ex, 17, 3, mood == 3 ? 5 : 4, eye);
    else if (mood == 3) f.Fill(ex - 1, 16, 3, 4, eye);
    else f.Fill(ex - 1, 17, 2, 3, eye);
    // Brows: raised inner ends when glum, high and level when surprised.
    if (mood == 2) f.Fill(ex - 2 * side - (side > 0), 14, 2, 1, eye), f.Fill(ex - (side < 0), 13, 2, 1, eye);
    if (mood == 3 && !k.antennae) f.Fill(ex - 2, 12, 4, 1, eye);
    if (k.glasses) f.Outline(ex - 3, 15, 6, 6, 1, Rgba(60, 60, 60));
    if (mood == 1) Ellipse(f, ex + 2 * side, 22, 2, 1.2, Rgba(250, 140, 140));
  }
  // The mouth: a line when calm, curved up when glad, down when glum, round when surprised;
  // open while speaking.
  const uint32_t mouth = Rgba(150, 40, 40);
  const int my = k.beard ? 25 : 24, open = row == 2 ? 2 : 0;
  switch (mood) {
    case 0: f.Fill(17, my, 6, 1 + open, mouth); break;
    case 1:
      f.Fill(17, my + 1, 6, 1 + open, mouth);
      f.Fill(16, my, 1, 1, mouth), f.Fill(23, my, 1, 1, mouth);
      break;
    case 2:
      f.Fill(17, my, 6, 1 + open, mouth);
      f.Fill(16, my + 1, 1, 1, mouth), f.Fill(23, my + 1, 1, 1, mouth);
      break;
    default: Ellipse(f, 20, my + 1, 2, 2 + open / 2.0, mouth); break;
  }
  return f;
}

}  // namespace

Canvas CardCharacter(int n) {
  Canvas c(256, 128, 0);
  for (int row = 0; row < 3; ++row)
    for (int mood = 0; mood < 4; ++mood) Paste(c, 40 * mood, 40 * row, Figure(kLooks[(n - 1) & 7], mood, row));
  return c;
}

// The console: a rounded body with its screen, the direction pad on the left, the four buttons
// on the right and SELECT / START under the screen; then the call-outs.
Canvas ControlsPicture(const std::vector<Callout>& callouts) {
  Canvas c(512, 512, 0);
  const uint32_t body = kConsoleBody, key = Rgba(90, 90, 100), line = Rgba(250, 220, 120);
  c.Fill(0, 0, 480, 272, kControlsGround);
  c.TextCentred(0, 10, 480, 26, 20, kInk, "操作方法");
  for (int corner = 0; corner < 4; ++corner) Ellipse(c, 101 + 278 * (corner % 2), 103 + 82 * (corner / 2), 11, 11, body);
  c.Fill(101, 92, 278, 104, body);
  c.Fill(90, 103, 300, 82, body);
  c.Fill(176, 100, 128, 76, Rgba(20, 30, 40));
  c.Outline(176, 100, 128, 76, 1, Rgba(120, 120, 130));
  c.Fill(118, 138, 34, 10, key), c.Fill(130, 126, 10, 34, key);  // the direction pad
  const int bx = 346, by = 143;
  const char* const faces[4] = {"△", "○", "×", "□"};
  const int fx[4] = {0, 20, 0, -20}, fy[4] = {-20, 0, 20, 0};
  for (int b = 0; b < 4; ++b) {
    Ellipse(c, bx + fx[b], by + fy[b], 11, 11, key);
    c.TextCentred(bx + fx[b] - 11, by + fy[b] - 11, 22, 22, 14, kInk, faces[b]);
  }
  c.Fill(214, 182, 20, 6, key), c.Fill(246, 182, 20, 6, key);  // SELECT, START
  for (const Callout& k : callouts) {
    c.Fill(std::min(k.fromX, k.toX), k.fromY, std::abs(k.toX - k.fromX) + 1, 1, line);
    c.Fill(k.toX, std::min(k.fromY, k.toY), 1, std::abs(k.toY - k.fromY) + 1, line);
    c.Text(k.textX, k.textY, 13, kInk, k.text);
  }
  return c;
}

std::vector<Member> CardFrameMembers(const std::string& name, uint32_t titleGround, const std::string& optionsTab,
                                     const HelpSubject (&help)[5], int effects) {
  std::vector<Member> m;
  for (Member& member : CardMembers())
    if (member.first != "sound/se.tnd") m.push_back(std::move(member));
  m.push_back({"sound/se.tnd", ToneBank(effects, 660.0, 2205)});
  m.push_back({"img/title.gim", CardTitle(name, titleGround).Gim()});
  m.push_back({"sound/title.tnd", ToneBank(1, 330.0, 22050)});
  m.push_back({"img/Config1.gim", CardConfig1(optionsTab)});
  m.push_back({"img/Config2.gim", CardConfig2()});
  for (int i = 1; i <= 8; ++i) m.push_back({"Img/chr" + std::to_string(i) + ".gim", CardCharacter(i).Gim()});
  m.push_back({"sound/Config.tnd", ToneBank(1, 392.0, 22050)});
  for (int i = 0; i < 5; ++i)
    m.push_back({"Help/help0" + std::to_string(i + 1) + ".gim",
                 HelpPage(i, help[i], Rgba(40 + 20 * i, 80, 130 - 15 * i)).Gim()});
  m.push_back({"sound/play.tnd", ToneBank(1, 440.0, 22050)});
  return m;
}

}  // namespace table_members
