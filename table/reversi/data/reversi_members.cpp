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
    {"ルール",
     {"黒と白が交互に、盤に石を１つずつ置きます。", "相手の石を、縦・横・ななめに自分の石ではさむように置くと、",
      "はさんだ石はすべて裏返って自分の色になります。", "石を置けるのは、相手の石を１つ以上裏返せるところだけです。",
      "最初は中央に黒と白が２つずつ並んでいます。", nullptr}},
    {"パスと終局",
     {"置けるところがないときはパスになり、相手の番です。", "どちらも置けなくなったら、ゲームは終わりです。",
      "石の多い方の勝ちです。同じ数なら引き分けです。", "角に置いた石は、もう裏返されることがありません。",
      "角やその周りをめぐるかけひきが勝負を分けます。", nullptr}},
    {"操作方法",
     {"方向キー：カーソルを動かす", "○ボタン：石を置く・決定", "×ボタン：もどる",
      "SELECT：操作方法を見る", "START：メニュー（ゲームをやめる）", nullptr}},
    {"ゲームモード",
     {"クイックゲーム：レイコと、いつもの設定で対戦します。", "カスタムゲーム：八人から相手を選び、オプションを決めます。",
      "相手の★の数が強さです。", "通信対戦：部屋を作るか、部屋をさがして二人で対戦します。",
      "オプション：手番・石の種類・盤と背景の色・ヒント", "ヒントありでは、置ける場所と裏返る数が表示されます。"}},
    {"スコア",
     {"クイックゲームが終わるたびに、勝っても負けてもスコアが出ます。", "自分の石１つが10点、角の石１つが50点で、",
      "その合計に相手の強さを掛けます。", "さらに、600から考えた秒数を引いた分を足します。",
      "記録を超えると、タイトルのハイスコアになります。", nullptr}},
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

// SELECT's picture: the controls of a game named.
Canvas ControlsPicture() {
  return table_members::ControlsPicture({{135, 126, 135, 60, 40, 44, "方向キー：カーソルを動かす"},
                                         {377, 143, 420, 60, 300, 44, "○ボタン：石を置く・決定"},
                                         {357, 163, 400, 220, 300, 226, "×ボタン：この画面を閉じる"},
                                         {224, 188, 150, 220, 40, 226, "SELECT：操作方法（この画面）"},
                                         {256, 188, 256, 246, 196, 250, "START：メニュー"}});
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

// The title: the game's name between the four starting discs, twice.
std::vector<uint8_t> Title() {
  Canvas c = table_members::CardTitle("リバーシ", Rgba(30, 90, 50));
  for (int side = 0; side < 2; ++side)
    for (int k = 0; k < 4; ++k)
      Disc(c, 40 + 354 * side + 24 * (k % 2), 58 + 24 * (k / 2), (k == 0 || k == 3) ? kWhiteDisc : kBlackDisc,
           Rgba(90, 90, 90));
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
  std::vector<Member> m =
      table_members::CardFrameMembers("リバーシ", Rgba(30, 90, 50), "オプション", kHelpSubjects, 7);
  // The music: tunes the ATRAC3 decoder slots stream, in place of the shared frames' single tones.
  const std::pair<const char*, double> tunes[] = {{"sound/title.tnd", 330.0}, {"sound/Config.tnd", 392.0},
                                                  {"sound/play.tnd", 440.0}};
  for (Member& member : m)
    for (const auto& [name, root] : tunes)
      if (member.first == name) member.second = table_members::MusicBank(root);
  // The title and the save's pictures are the game's own.
  for (Member& member : m) {
    if (member.first == "img/title.gim") member.second = Title();
    if (member.first == "savedata/NormalIcon.PNG") member.second = SaveIcon();
    if (member.first == "savedata/Background.PNG") member.second = SaveGround();
  }
  m.push_back({"img/control.gim", ControlsPicture().Gim()});
  m.push_back({"Logo/Logo01.gim", Logo(0)});
  m.push_back({"Logo/Logo02.gim", Logo(1)});
  m.push_back({"img/Play.gim", Play()});
  m.push_back({"img/Back.gim", Backs()});
  m.push_back({"img/Board.gim", Board()});
  m.push_back({"img/Disc.gim", Discs()});
  m.push_back({"img/Number.gim", Numbers()});
  m.push_back({"img/dlg.gim", Dialog()});
  return m;
}

}  // namespace reversi_members
