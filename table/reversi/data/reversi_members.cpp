// The reversi module's placeholder pictures and sound banks: every cut-out the scenes draw sits
// at its coordinates in its own colour with a label drawn in the font.
#include "table/reversi/data/reversi_members.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "table/engine/data/card_frames.h"
#include "tools/pictures/canvas.h"
#include "tools/pictures/png_writer.h"

namespace reversi_members {

namespace {

using table_members::LabelledBox;
using table_members::Member;
using tools::pictures::Canvas;
using tools::pictures::Rgba;

const uint32_t kInk = Rgba(255, 255, 255);

const table_members::HelpSubject kHelpSubjects[5] = {
    {"ルール", {"相手の石を自分の石ではさむように置くと、", "はさんだ石がすべて", "自分の色に変わります。"}},
    {"パスと終局", {"置けるところがないときはパスです。", "どちらも置けなくなったら終わり、", "石の多い方の勝ちです。"}},
    {"操作方法", {"方向キー：カーソル　○：石を置く", "START：メニュー　SELECT：操作方法", "×：もどる"}},
    {"ゲームモード", {"コンピュータと対戦：", "クイックゲームかカスタムゲーム。", "通信対戦：部屋を作るか入る。"}},
    {"設定とスコア", {"手番・石・盤・背景・ヒントを選べます。", "スコア：石１つ10点、角１つ50点に相手の", "強さを掛け、600から考えた秒数を引いて足す。"}},
};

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
  LabelledBox(c, 0, 0, 145, 68, Rgba(70, 50, 110), "");
  LabelledBox(c, 0, 68, 145, 68, Rgba(200, 130, 40), "");
  c.Fill(0, 136, 156, 16, Rgba(40, 40, 70));
  LabelledBox(c, 0, 152, 135, 66, Rgba(60, 60, 100), "");
  LabelledBox(c, 0, 218, 30, 12, Rgba(220, 80, 80), "相手", 9);
  LabelledBox(c, 0, 230, 40, 12, Rgba(80, 160, 220), "あなた", 9);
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
  const char* const items[2][2] = {{"ゲームをやめる", "ゲームを続ける"}, {"はい", "いいえ"}};
  for (int form = 0; form < 2; ++form)
    for (int i = 0; i < 2; ++i) {
      LabelledBox(c, 180 * form, 24 * i, 180, 24, Rgba(80, 80, 120), items[form][i]);
      LabelledBox(c, 180 * form, 48 + 24 * i, 180, 24, Rgba(240, 200, 60), items[form][i]);
    }
  return c.Gim();
}

}  // namespace

// The controls picture SELECT shows during a game: the console with its buttons, each used one
// called out with what it does.
Canvas ControlsPicture() {
  Canvas c(512, 512, 0);
  const uint32_t body = kConsoleBody, key = Rgba(90, 90, 100), line = Rgba(250, 220, 120);
  c.Fill(0, 0, 480, 272, kControlsGround);
  c.TextCentred(0, 10, 480, 26, 20, kInk, "操作方法");
  // The console: a rounded body with its screen, the direction pad on the left, the four
  // buttons on the right and SELECT / START under the screen.
  for (int corner = 0; corner < 4; ++corner) Disc(c, 90 + 278 * (corner % 2), 92 + 82 * (corner / 2), body, body);
  c.Fill(101, 92, 278, 104, body);
  c.Fill(90, 103, 300, 82, body);
  c.Fill(176, 100, 128, 76, Rgba(20, 30, 40));
  c.Outline(176, 100, 128, 76, 1, Rgba(120, 120, 130));
  c.Fill(118, 138, 34, 10, key), c.Fill(130, 126, 10, 34, key);  // the direction pad
  const int bx = 346, by = 143;
  const char* const faces[4] = {"△", "○", "×", "□"};
  const int fx[4] = {0, 20, 0, -20}, fy[4] = {-20, 0, 20, 0};
  for (int b = 0; b < 4; ++b) {
    Disc(c, bx + fx[b] - 11, by + fy[b] - 11, key, key);
    c.TextCentred(bx + fx[b] - 11, by + fy[b] - 11, 22, 22, 14, kInk, faces[b]);
  }
  c.Fill(214, 182, 20, 6, key), c.Fill(246, 182, 20, 6, key);  // SELECT, START
  // Call-outs: a line from the control to its text.
  struct Callout {
    int fromX, fromY, toX, toY, textX, textY;
    const char* text;
  } const callouts[5] = {{135, 126, 135, 60, 40, 44, "方向キー：カーソルを動かす"},
                         {377, 143, 420, 60, 300, 44, "○ボタン：石を置く・決定"},
                         {357, 163, 400, 220, 300, 226, "×ボタン：この画面を閉じる"},
                         {224, 188, 150, 220, 40, 226, "SELECT：操作方法（この画面）"},
                         {256, 188, 256, 246, 196, 250, "START：メニュー"}};
  for (const Callout& k : callouts) {
    c.Fill(std::min(k.fromX, k.toX), k.fromY, std::abs(k.toX - k.fromX) + 1, 1, line);
    c.Fill(k.toX, std::min(k.fromY, k.toY), 1, std::abs(k.toY - k.fromY) + 1, line);
    c.Text(k.textX, k.textY, 13, kInk, k.text);
  }
  return c;
}

namespace {

// A board's corner of cells with discs on it, cells of `cell` pixels from (x, y).
void Corner(Canvas& c, int x, int y, int cells, int cell) {
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      c.Fill(x + cell * i, y + cell * j, cell, cell, kCellColours[0]);
      c.Outline(x + cell * i, y + cell * j, cell, cell, 1, Rgba(20, 20, 20));
    }
}

// The two opening cards: a board with black and white discs under the game's name, then the
// name alone over a ground shading from black to white.
std::vector<uint8_t> Logo(int which) {
  Canvas c(512, 512, 0);
  if (which == 0) {
    c.Fill(0, 0, 480, 272, Rgba(25, 40, 30));
    Corner(c, 40, 49, 6, 29);
    for (int k = 0; k < 4; ++k) Disc(c, 40 + 29 * (2 + k % 2) + 3, 49 + 29 * (2 + k / 2) + 3, k % 3 ? kWhiteDisc : kBlackDisc, Rgba(90, 90, 90));
    c.TextCentred(230, 90, 240, 60, 52, kInk, "リバーシ");
    c.TextCentred(230, 160, 240, 30, 18, Rgba(250, 220, 120), "石をはさんで裏返す陣取り");
  } else {
    for (int x = 0; x < 480; ++x) {
      const int v = 10 + 235 * x / 480;
      c.Fill(x, 0, 1, 272, Rgba(v, v, v));
    }
    c.Fill(90, 100, 300, 72, Rgba(30, 110, 50));
    c.TextCentred(90, 100, 300, 72, 56, kInk, "リバーシ");
  }
  return c.Gim();
}

// The save's icon (144 x 80) and the save screens' ground (480 x 272).
std::vector<uint8_t> SaveIcon() {
  Canvas c(144, 80, Rgba(30, 110, 50));
  Disc(c, 8, 14, kBlackDisc, Rgba(90, 90, 90));
  Disc(c, 20, 40, kWhiteDisc, Rgba(90, 90, 90));
  c.TextCentred(44, 0, 100, 80, 22, kInk, "リバーシ");
  return tools::pictures::writePng(144, 80, c.pixels());
}

std::vector<uint8_t> SaveGround() {
  Canvas c(480, 272, Rgba(25, 40, 30));
  Corner(c, 300, 130, 6, 29);
  return tools::pictures::writePng(480, 272, c.pixels());
}

}  // namespace

std::vector<Member> Members() {
  std::vector<Member> m = table_members::CardFrameMembers("REVERSI", kHelpSubjects, 7);
  // The music: tunes the ATRAC3 decoder slots stream, in place of the shared frames' single tones.
  const std::pair<const char*, double> tunes[] = {{"sound/title.tnd", 330.0}, {"sound/Config.tnd", 392.0},
                                                  {"sound/play.tnd", 440.0}};
  for (Member& member : m)
    for (const auto& [name, root] : tunes)
      if (member.first == name) member.second = table_members::MusicBank(root);
  // The controls, the opening cards and the save's pictures are the game's own.
  for (Member& member : m) {
    if (member.first == "img/control.gim") member.second = ControlsPicture().Gim();
    if (member.first == "Logo/Logo01.gim") member.second = Logo(0);
    if (member.first == "Logo/Logo02.gim") member.second = Logo(1);
    if (member.first == "savedata/NormalIcon.PNG") member.second = SaveIcon();
    if (member.first == "savedata/Background.PNG") member.second = SaveGround();
  }
  m.push_back({"img/Play.gim", Play()});
  m.push_back({"img/Back.gim", Backs()});
  m.push_back({"img/Board.gim", Board()});
  m.push_back({"img/Disc.gim", Discs()});
  m.push_back({"img/Number.gim", Numbers()});
  m.push_back({"img/dlg.gim", Dialog()});
  return m;
}

}  // namespace reversi_members
