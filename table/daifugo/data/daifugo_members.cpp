// The daifugo module's pictures and sound banks: every cell the scenes cut out sits at its
// coordinates, and the cards carry their printed faces.
#include "table/daifugo/data/daifugo_members.h"

#include <string>

#include "table/daifugo/data/card_faces.h"
#include "table/engine/data/card_frames.h"
#include "tools/pictures/canvas.h"
#include "tools/pictures/png_writer.h"

namespace daifugo_members {

namespace {

using table_members::LabelledBox;
using table_members::Member;
using tools::pictures::Canvas;
using tools::pictures::Rgba;

const uint32_t kInk = Rgba(255, 255, 255), kDarkInk = Rgba(20, 20, 30);
const uint32_t kBackColours[5] = {Rgba(40, 60, 160), Rgba(160, 40, 40), Rgba(40, 130, 60), Rgba(120, 60, 150),
                                  Rgba(150, 110, 30)};

void Paste(Canvas& sheet, int x, int y, const Canvas& picture) {
  for (int j = 0; j < picture.height(); ++j)
    for (int i = 0; i < picture.width(); ++i) sheet.Fill(x + i, y + j, 1, 1, picture.at(i, j));
}

// Faces by rank and suit in 31 x 47 cells, the joker and the five backs on the row below.
std::vector<uint8_t> Cards() {
  Canvas c(512, 256, 0);
  for (int suit = 1; suit <= 4; ++suit)
    for (int rank = 1; rank <= 13; ++rank) Paste(c, 31 * (rank - 1), 47 * (suit - 1), CardFace(rank, suit));
  Paste(c, 0, 188, CardFace(14, 0));
  for (int d = 0; d < 5; ++d) {
    LabelledBox(c, 31 * (d + 1), 188, 31, 47, kBackColours[d], "");
    c.Outline(31 * (d + 1) + 4, 192, 23, 39, 2, kInk);
  }
  return c.Gim();
}

// The table, the seat panels, plates, badges, rank icons, card-count cells and marks.
std::vector<uint8_t> Play1() {
  Canvas c(256, 256, 0);
  c.Fill(158, 43, 30, 30, Rgba(30, 110, 60));
  c.Fill(160, 45, 2, 2, Rgba(40, 130, 70));
  LabelledBox(c, 0, 0, 158, 61, Rgba(60, 70, 120), "");
  LabelledBox(c, 0, 61, 158, 61, Rgba(220, 150, 40), "");
  LabelledBox(c, 205, 43, 30, 12, Rgba(220, 80, 80), "相手", 9);
  LabelledBox(c, 205, 55, 40, 12, Rgba(80, 160, 220), "あなた", 9);
  LabelledBox(c, 158, 0, 91, 43, Rgba(50, 50, 90), "");
  c.Text(162, 6, 10, kInk, "ゲーム");
  c.Text(162, 28, 9, kInk, "のこり");
  LabelledBox(c, 158, 73, 88, 35, Rgba(250, 250, 240), "");
  // The prompt's circle button and the hand's cursor arrow.
  table_members::Ellipse(c, 248, 116, 7, 7, Rgba(230, 60, 60));
  table_members::Ellipse(c, 248, 116, 4.5, 4.5, Rgba(250, 250, 240));
  table_members::Ellipse(c, 248, 116, 2.5, 2.5, Rgba(230, 60, 60));
  table_members::Arrow(c, 188, 43, 17, 9, table_members::Point::Down, Rgba(250, 230, 40));
  const char* const badges[4] = {"大富豪", "富豪", "貧民", "大貧民"};
  for (int b = 0; b < 4; ++b) LabelledBox(c, 33 * b, 211, 33, 45, Rgba(200 - 40 * b, 170, 60 + 40 * b), badges[b], 9);
  const char* const places[4] = {"１位", "２位", "３位", "４位"};
  for (int r = 0; r < 4; ++r)
    LabelledBox(c, 176 + 40 * (r / 3), 136 + 40 * (r % 3), 40, 40, Rgba(230 - 40 * r, 200, 60), places[r], 14);
  LabelledBox(c, 216, 176, 40, 40, Rgba(90, 90, 90), "あがり", 12);
  for (int d = 0; d < 5; ++d) LabelledBox(c, 31 * d, 122, 31, 47, kBackColours[d], "");
  LabelledBox(c, 133, 169, 23, 10, Rgba(40, 40, 40), "枚数", 8);
  for (int n = 1; n <= 14; ++n)
    LabelledBox(c, 19 * ((n - 1) % 7), 169 + 19 * ((n - 1) / 7), 19, 19, Rgba(30, 30, 30), std::to_string(n), 12);
  // A console's seat: a lit lamp once its player is ready to go on, a dark one before.
  LabelledBox(c, 159, 109, 18, 9, Rgba(30, 30, 30), "");
  table_members::Ellipse(c, 168, 113.5, 3.5, 3.5, Rgba(60, 230, 80));
  LabelledBox(c, 178, 109, 18, 9, Rgba(30, 30, 30), "");
  table_members::Ellipse(c, 187, 113.5, 3.5, 3.5, Rgba(70, 70, 70));
  return c.Gim();
}

// A rule plate: its name on the plate's colour.
void Plate(Canvas& c, int x, int y, int w, uint32_t colour, const char* name) {
  LabelledBox(c, x, y, w, 18, colour, "");
  c.Text(x + 3, y + 3, 11, kInk, name);
}

// The rule plates (on, off and lit), the suit covers and the revolution banner.
std::vector<uint8_t> Play2() {
  Canvas c(256, 256, 0);
  const uint32_t on = Rgba(60, 80, 140), off = Rgba(70, 70, 70), lit = Rgba(230, 120, 30);
  struct Row {
    int x, w;
    const char* name;
    int rows[3];  // on, off, lit
  } rows[4] = {{107, 49, "革命", {0, 78, 39}}, {80, 76, "11バック", {21, 99, 60}}, {0, 104, "マーク", {0, 78, 39}},
               {0, 77, "数字", {21, 99, 60}}};
  for (const Row& r : rows) {
    Plate(c, r.x, r.rows[0], r.w, on, r.name);
    Plate(c, r.x, r.rows[1], r.w, off, r.name);
    Plate(c, r.x, r.rows[2], r.w + (r.x == 0 && r.w == 104 ? 0 : 1), lit, r.name);
  }
  // The suit-lock plates show the suits at x 56 (spade), 67 (diamond), 78 (heart), 89 (club); the
  // plain plate's marks are the covers laid over the unlocked suits of the lit one.
  const int suitX[5] = {0, 56, 78, 67, 89};
  for (int s = 1; s <= 4; ++s) {
    c.Fill(suitX[s], 3, 11, 11, Rgba(40, 40, 50));
    LabelledBox(c, suitX[s], 42, 11, 11, kFaceGround, "");
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 9; ++x)
        if (InSuitSymbol(s, (2 * x + 1.0) / 9 - 1, (2 * y + 1.0) / 9 - 1)) c.Fill(suitX[s] + 1 + x, 43 + y, 1, 1, SuitInk(s));
  }
  LabelledBox(c, 0, 118, 147, 56, Rgba(200, 30, 30), "革命", 36);
  return c.Gim();
}

// The dialog's items, the result board, the game-over boards and the standing pictures.
std::vector<uint8_t> Dialog() {
  Canvas c(512, 512, 0);
  const char* const items[2][2] = {{"ゲームをやめる", "ゲームを続ける"}, {"はい", "いいえ"}};
  for (int form = 0; form < 2; ++form)
    for (int i = 0; i < 2; ++i) {
      LabelledBox(c, 180 * form, 24 * i, 180, 24, Rgba(80, 80, 120), items[form][i]);
      LabelledBox(c, 180 * form, 48 + 24 * i, 180, 24, Rgba(240, 200, 60), items[form][i]);
    }
  LabelledBox(c, 160, 96, 172, 115, Rgba(40, 60, 110), "");
  c.Text(164, 104, 14, kInk, "ゲーム");
  const char* const ranks[4] = {"大富豪", "富豪", "貧民", "大貧民"};
  for (int k = 0; k < 4; ++k) c.Text(160 + 30, 96 + 38 + 17 * k, 12, kInk, ranks[k]);
  LabelledBox(c, 0, 224, 230, 133, Rgba(50, 90, 60), "");
  c.Text(10, 224 + 75, 14, kInk, "スコア");
  c.Text(10, 224 + 94, 14, kInk, "ハイスコア");
  LabelledBox(c, 230, 224, 230, 122, Rgba(50, 60, 100), "");
  c.Text(240, 224 + 80, 14, kInk, "スコア");
  const char* const standings[4] = {"１位", "２位", "３位", "４位"};
  for (int s = 0; s < 4; ++s) LabelledBox(c, 410, 30 * s, 50, 30, Rgba(230 - 40 * s, 190, 60), standings[s], 16);
  return c.Gim();
}

// The rule page: headings on the screen part, the arrows (plain and held) below it.
std::vector<uint8_t> RulePicture() {
  Canvas c(512, 512, 0);
  c.Fill(0, 0, 480, 272, Rgba(220, 210, 180));
  c.Outline(0, 0, 480, 272, 4, Rgba(120, 60, 40));
  c.TextCentred(0, 8, 480, 24, 20, kDarkInk, "ルール");
  c.Fill(130, 52, 300, 146, Rgba(250, 250, 245));
  // The scroll arrows, plain and held.
  for (int a = 0; a < 2; ++a) {
    const table_members::Point to = a ? table_members::Point::Down : table_members::Point::Up;
    table_members::Arrow(c, 1, 273 + 10 * a, 13, 8, to, Rgba(120, 60, 40));
    table_members::Arrow(c, 16, 273 + 10 * a, 13, 8, to, Rgba(230, 90, 40));
  }
  return c.Gim();
}

const table_members::HelpSubject kHelpSubjects[5] = {
    {"ルール",
     {"手札を一番先になくした人の勝ちです。", "親は好きな札を出します。１枚でも、同じ数字の組でも、",
      "同じマークで３枚以上続く数字（ストレート）でもかまいません。", "次の人は同じ枚数・同じ形の、より強い札を出すかパスします。",
      "全員がパスすると場が流れ、最後に出した人が親になります。", "強さは ３＜４＜…＜Ｋ＜Ａ＜２＜ジョーカー の順です。"}},
    {"順位とカード交換",
     {"あがった順に 大富豪・富豪・貧民・大貧民 になります。", "次のゲームの前に順位でカードを交換します。",
      "大貧民は一番強い札を２枚、貧民は１枚を上の人に渡し、", "大富豪と富豪は好きな札を選んで返します。",
      "大富豪が１着であがれないと、都落ちで大貧民になります。", "あがった順位でスコアが入り、全ラウンドの合計を競います。"}},
    {"特別なルール",
     {"革命：同じ数字を４枚出すと、札の強さが逆になります。", "８切り：８を出すと場が流れ、出した人が親になります。",
      "イレブンバック：Ｊを出すと、場が流れるまで強さが逆になります。",
      "マーク固定：同じマークが続くと、そのマークしか出せません。", "数字固定：続いた数字が出ると、続きの数字しか出せません。",
      "使われているルールは、画面上のプレートが光って知らせます。"}},
    {"操作方法",
     {"左右キー：札を選ぶ", "○ボタン：札を選ぶ・選んだ札を出す", "×ボタン：選び直す", "△ボタン：パス",
      "□ボタン：ルール一覧　　SELECT：操作方法", "START：メニュー（ゲームをやめる）"}},
    {"ゲームモードとスコア",
     {"クイックゲーム：三人のCPUと、いつものルールで対戦します。", "カスタムゲーム：相手と22のローカルルールを選べます。",
      "通信対戦：四人まで遊べます。部屋を作るか、部屋をさがして入ります。", "人のいない席はコンピュータが受け持ちます。",
      "クイックゲームの最後のスコアが記録を超えると、", "タイトルのハイスコアとして保存されます。"}},
};

// A fan of printed cards, each `step` pixels right of the one before.
void Fan(Canvas& c, int x, int y, int step) {
  const int cards[5][2] = {{1, 1}, {13, 2}, {12, 3}, {11, 4}, {14, 0}};
  for (int k = 0; k < 5; ++k) Paste(c, x + step * k, y, CardFace(cards[k][0], cards[k][1]));
}

// A felt ground shading down the picture.
void Felt(Canvas& c, int width, int height) {
  for (int y = 0; y < height; ++y) c.Fill(0, y, width, 1, Rgba(20, 110 - 50 * y / height, 50));
}

// The two opening cards: the game's name in gold over a fan of cards, then over the felt alone.
std::vector<uint8_t> Logo(int which) {
  Canvas c(512, 512, 0);
  Felt(c, 480, 272);
  const uint32_t gold = Rgba(250, 215, 90);
  if (which == 0) {
    Fan(c, 160, 40, 34);
    c.TextCentred(0, 110, 480, 70, 60, gold, "大富豪");
    c.TextCentred(0, 190, 480, 30, 22, kInk, "トランプで遊ぶ四人の勝負");
  } else {
    c.TextCentred(0, 80, 480, 80, 72, gold, "大富豪");
    for (int s = 1; s <= 4; ++s)
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
          if (InSuitSymbol(s, (2 * x + 1.0) / 20 - 1, (2 * y + 1.0) / 20 - 1)) c.Fill(170 + 36 * s + x - 36, 180 + y, 1, 1, s == 2 || s == 3 ? Rgba(230, 60, 60) : kInk);
  }
  return c.Gim();
}

// The title: the game's name between two fans of printed cards.
std::vector<uint8_t> Title() {
  Canvas c = table_members::CardTitle("大富豪", Rgba(30, 120, 60));
  Fan(c, 22, 58, 20);
  Fan(c, 347, 58, 20);
  return c.Gim();
}

// The save's icon (144 x 80) and the save screens' ground (480 x 272).
std::vector<uint8_t> SaveIcon() {
  Canvas c(144, 80, 0);
  Felt(c, 144, 80);
  Paste(c, 8, 16, CardFace(1, 1));
  Paste(c, 22, 20, CardFace(14, 0));
  c.TextCentred(56, 0, 88, 80, 26, Rgba(250, 215, 90), "大富豪");
  return tools::pictures::writePng(144, 80, c.pixels());
}

std::vector<uint8_t> SaveGround() {
  Canvas c(480, 272, 0);
  Felt(c, 480, 272);
  Fan(c, 330, 190, 26);
  return tools::pictures::writePng(480, 272, c.pixels());
}

}  // namespace

// SELECT's picture: every control of the table named.
Canvas ControlsPicture() {
  return table_members::ControlsPicture({{135, 126, 135, 62, 40, 46, "左右キー：札を選ぶ"},
                                         {346, 112, 346, 54, 300, 40, "△：パス"},
                                         {377, 143, 462, 80, 350, 66, "○：札を選ぶ・出す"},
                                         {357, 163, 440, 214, 372, 216, "×：選び直す"},
                                         {326, 154, 326, 230, 292, 234, "□：ルール一覧"},
                                         {224, 188, 150, 222, 40, 226, "SELECT：操作方法"},
                                         {256, 188, 256, 248, 206, 252, "START：メニュー"}});
}

std::vector<Member> Members() {
  std::vector<Member> m =
      table_members::CardFrameMembers("大富豪", Rgba(30, 120, 60), "ルール設定", kHelpSubjects, 14);
  // The title and the save's pictures are the game's own.
  for (Member& member : m) {
    if (member.first == "img/title.gim") member.second = Title();
    if (member.first == "savedata/NormalIcon.PNG") member.second = SaveIcon();
    if (member.first == "savedata/Background.PNG") member.second = SaveGround();
  }
  m.push_back({"Logo/Logo01.gim", Logo(0)});
  m.push_back({"Logo/Logo02.gim", Logo(1)});
  m.push_back({"img/control.gim", ControlsPicture().Gim()});
  m.push_back({"Img/Rule.gim", RulePicture()});
  m.push_back({"img/Play1.gim", Play1()});
  m.push_back({"img/Play2.gim", Play2()});
  m.push_back({"img/Card.gim", Cards()});
  m.push_back({"img/dlg.gim", Dialog()});
  return m;
}

}  // namespace daifugo_members
