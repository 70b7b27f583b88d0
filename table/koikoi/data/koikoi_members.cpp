// The koi-koi module's pictures and sound banks: every cut-out the scenes draw sits at its
// coordinates, the cards with their printed faces, the characters as portraits.
#include "table/koikoi/data/koikoi_members.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "table/koikoi/data/card_faces.h"
#include "tools/pictures/canvas.h"
#include "tools/pictures/png_writer.h"

namespace koikoi_members {

namespace {

using table_members::Member;
using tools::pictures::Canvas;
using tools::pictures::Rgba;

const uint32_t kInk = Rgba(255, 255, 255), kDark = Rgba(0, 0, 0);

void Box(Canvas& c, int x, int y, int w, int h, uint32_t colour, const std::string& label, int size = 0) {
  c.Fill(x, y, w, h, colour);
  c.Outline(x, y, w, h, 1, kDark);
  if (!label.empty()) c.TextCentred(x, y, w, h, size ? size : std::max(6, std::min(h - 2, 14)), kInk, label);
}

}  // namespace

// The table at its top left; below it the captions, the turn panel, the choice cursor and the
// rule switches lit and unlit.
Canvas TableSheet() {
  Canvas c(512, 512, 0);
  c.Fill(0, 0, 480, 272, kTableGround);
  c.Fill(336, 0, 144, 272, Rgba(40, 70, 30));
  Box(c, 0, 272, 135, 60, kTurnPanel, "");
  c.Fill(175, 272, 38, 54, Rgba(255, 230, 40));
  c.Fill(178, 275, 32, 48, 0);
  Box(c, 135, 272, 40, 12, Rgba(90, 60, 30), "あなた", 10);
  Box(c, 135, 284, 30, 12, Rgba(90, 60, 30), "相手", 10);
  // The rule switches by the rules' names, a line or two each.
  struct Switch {
    int onX, offX, y, w, h;
    const char* lines[2];
  } const switches[4] = {{213, 302, 272, 38, 31, {"雨入", "四光"}}, {254, 343, 272, 48, 31, {"花見酒", "月見酒"}},
                         {213, 302, 306, 43, 21, {"雨流れ", ""}},   {259, 348, 306, 43, 21, {"杯はカス", ""}}};
  for (const Switch& s : switches)
    for (int lit = 0; lit < 2; ++lit) {
      const int x = lit ? s.onX : s.offX;
      Box(c, x, s.y, s.w, s.h, lit ? kSwitchOn : kSwitchOff, "");
      const int lines = s.lines[1][0] ? 2 : 1, size = lines == 2 ? 12 : 10;
      for (int l = 0; l < lines; ++l)
        c.TextCentred(x, s.y + 2 + l * 13, s.w, lines == 2 ? 13 : s.h - 4, size, lit ? kDark : Rgba(200, 200, 200),
                      s.lines[l]);
    }
  return c;
}

namespace {


std::vector<uint8_t> Digits() {
  Canvas c(128, 16, 0);
  for (int d = 0; d < 10; ++d) c.TextCentred(8 * d, 0, 8, 9, 10, kInk, std::to_string(d));
  return c.Gim();
}

void Paste(Canvas& sheet, int x, int y, const Canvas& picture) {
  for (int j = 0; j < picture.height(); ++j)
    for (int i = 0; i < picture.width(); ++i) sheet.Fill(x + i, y + j, 1, 1, picture.at(i, j));
}

// The card sheet (Cards.gim): faces 32 x 48 (u = 32 (place + 4 (card / 20)), v = 48 (month % 5)), the back at
// (384, 0), the highlight frames 34 x 50 at (384, 48 f), small faces 16 x 24 from (256, 96) and the
// dealer mark at (396, 220).
}  // namespace

Canvas CardSheet() {
  Canvas c(512, 256, 0);
  for (int card = 0; card < 48; ++card) {
    const Canvas face = CardFace(card);
    Paste(c, 32 * (card % 4 + 4 * (card / 20)), 48 * (card / 4 % 5), face);
    Paste(c, 256 + 16 * (card % 8), 96 + 24 * (card / 8), SmallFace(face));
  }
  Box(c, 384, 0, 32, 48, kCardBack, "");
  c.Outline(387, 3, 26, 42, 1, Rgba(200, 160, 60));
  for (int f = 1; f < 4; ++f) {
    c.Outline(384, 48 * f, 34, 50, 2, f == 1 ? Rgba(255, 230, 40) : Rgba(255, 120, 40));
  }
  Box(c, 396, 220, 20, 20, Rgba(200, 30, 30), "親", 14);
  return c;
}

namespace {


// The eight characters' looks: hair, skin, clothes and a hair style (0 short, 1 long, 2 a bun,
// 3 a cap).
struct Look {
  uint32_t hair, skin, clothes;
  int style;
};
const Look kLooks[8] = {
    {Rgba(40, 30, 20), Rgba(250, 215, 180), Rgba(200, 50, 50), 0},  {Rgba(60, 40, 30), Rgba(245, 205, 170), Rgba(230, 120, 170), 1},
    {Rgba(120, 120, 120), Rgba(235, 200, 165), Rgba(70, 90, 60), 2}, {Rgba(20, 20, 30), Rgba(250, 220, 190), Rgba(40, 80, 200), 3},
    {Rgba(150, 80, 30), Rgba(250, 215, 180), Rgba(240, 170, 40), 1}, {Rgba(30, 30, 30), Rgba(225, 185, 150), Rgba(90, 60, 140), 0},
    {Rgba(230, 230, 230), Rgba(240, 205, 175), Rgba(120, 70, 40), 2}, {Rgba(200, 150, 60), Rgba(250, 220, 195), Rgba(40, 150, 150), 3}};

// One head-and-shoulders figure in a 40 x 40 cell at (x, y): the mood (0 calm, 1 pleased,
// 2 dismayed, 3 on turn: eyes down) shapes eyes and mouth; frame row 1 blinks, row 2 speaks.
void Figure(Canvas& c, int x, int y, const Look& look, int mood, int row) {
  const uint32_t eye = Rgba(30, 30, 40), mouth = Rgba(170, 50, 50);
  if (look.style == 1) c.Fill(x + 9, y + 10, 22, 20, look.hair);
  Disc(c, x + 20, y + 42, 15, look.clothes);
  c.Fill(x + 17, y + 24, 6, 5, look.skin);
  Disc(c, x + 20, y + 16, 9, look.skin);
  c.Fill(x + 11, y + 6, 18, 5, look.hair);
  Disc(c, x + 20, y + 10, 8, look.hair);
  c.Fill(x + 12, y + 12, 16, 6, look.skin);
  if (look.style == 2) Disc(c, x + 20, y + 2.5, 3.5, look.hair);
  if (look.style == 3) c.Fill(x + 9, y + 7, 24, 3, look.clothes), c.Fill(x + 12, y + 2, 16, 6, look.clothes);
  const bool closed = row == 1, down = mood == 3;
  for (int side = 0; side < 2; ++side) {
    const int ex = x + 15 + 8 * side;
    if (closed) c.Fill(ex, y + 16, 3, 1, eye);
    else c.Fill(ex, y + (down ? 17 : 15), 2, down ? 1 : 2, eye);
  }
  // Brows: raised when pleased, knitted when dismayed.
  if (mood == 1) c.Fill(x + 14, y + 12, 4, 1, look.hair), c.Fill(x + 22, y + 12, 4, 1, look.hair);
  if (mood == 2) c.Fill(x + 16, y + 13, 3, 1, look.hair), c.Fill(x + 21, y + 13, 3, 1, look.hair);
  if (row == 2) c.Fill(x + 18, y + 20, 4, 3, mouth);
  else if (mood == 3) c.Fill(x + 19, y + 21, 2, 2, mouth);
  else if (mood == 1) c.Fill(x + 17, y + 20, 6, 1, mouth), c.Fill(x + 16, y + 19, 1, 1, mouth), c.Fill(x + 23, y + 19, 1, 1, mouth);
  else if (mood == 2) c.Fill(x + 17, y + 21, 6, 1, mouth), c.Fill(x + 16, y + 22, 1, 1, mouth), c.Fill(x + 23, y + 22, 1, 1, mouth);
  else c.Fill(x + 18, y + 21, 4, 1, mouth);
}

// The character portraits: a 40 x 40 cell per mood (column) and frame row, the base cell at (0, 0).
}  // namespace

Canvas PortraitSheet(int who) {
  Canvas c(256, 128, 0);
  for (int mood = 0; mood < 4; ++mood)
    for (int row = 0; row < 3; ++row) {
      Canvas cell(40, 40, 0);  // drawn apart so that the shoulders stop at the cell's edge
      Figure(cell, 0, 0, kLooks[who], mood, row);
      Paste(c, 40 * mood, 40 * row, cell);
    }
  return c;
}

namespace {


// The configuration pieces at the places the scene cuts them (background tile, frame, tabs,
// connector, portrait frame, cursor and arrows), and the mode panels with the empty opponent.
std::vector<uint8_t> Config1() {
  Canvas c(256, 256, 0);
  Box(c, 0, 0, 42, 42, Rgba(150, 80, 60), "");
  Box(c, 0, 45, 70, 64, Rgba(160, 110, 60), "");
  Box(c, 0, 113, 70, 64, Rgba(140, 90, 50), "");
  Box(c, 47, 104, 6, 10, Rgba(230, 230, 230), "");
  Box(c, 69, 45, 10, 6, Rgba(230, 230, 230), "");
  const char* const tabs[4] = {"プレイヤー", "対戦相手", "ルール", "確認"};
  for (int i = 0; i < 4; ++i) {
    Box(c, 88, 24 * i, 83, 23, Rgba(100, 100, 100), tabs[i]);
    Box(c, 172, 24 * i, 83, 23, Rgba(230, 150, 40), tabs[i]);
  }
  Box(c, 43, 0, 44, 44, Rgba(68, 130, 255), "");
  Box(c, 47, 178, 12, 23, Rgba(250, 250, 120), ">", 12);
  Box(c, 0, 178, 45, 45, Rgba(70, 70, 70), "");
  const char* const arrows[4] = {"^", "v", "<", ">"};
  for (int i = 0; i < 4; ++i) {
    Box(c, 20 * i, 236, 20, 20, Rgba(250, 250, 250), arrows[i], 14);
    Box(c, 80 + 20 * i, 236, 20, 20, Rgba(250, 120, 120), arrows[i], 14);
  }
  return c.Gim();
}

std::vector<uint8_t> Config2() {
  Canvas c(512, 512, 0);
  const char* const captions[2] = {"コンピュータと対戦", "通信対戦"};
  const char* const items[2][3] = {{"クイックゲーム", "カスタムゲーム", "もどる"}, {"部屋を作る", "部屋に入る", "もどる"}};
  const int panelX[2] = {0, 233}, panelW[2] = {232, 246}, itemX[2] = {21, 28};
  for (int p = 0; p < 2; ++p) {
    Box(c, panelX[p], 0, panelW[p], 134, p ? Rgba(60, 60, 130) : Rgba(60, 110, 60), "");
    c.TextCentred(panelX[p], 6, panelW[p], 28, 22, kInk, captions[p]);
    for (int i = 0; i < 3; ++i) {
      Box(c, panelX[p] + itemX[p], 37 + 30 * i, 189, 25, Rgba(40, 40, 60), items[p][i]);
      Box(c, panelX[p], 135 + 26 * i, 189, 25, Rgba(240, 200, 60), items[p][i]);
    }
  }
  Box(c, 0, 213, 44, 44, Rgba(90, 90, 90), "?", 24);
  return c.Gim();
}

// The pause menu's buttons, 180 x 24: quit and back to the game, then yes and no; lit 96 lower.
std::vector<uint8_t> PauseButtons() {
  Canvas c(256, 256, 0);
  const char* const labels[4] = {"ゲームをやめる", "ゲームに戻る", "はい", "いいえ"};
  for (int i = 0; i < 4; ++i) {
    Box(c, 0, 24 * i, 180, 24, Rgba(90, 60, 50), labels[i]);
    Box(c, 0, 96 + 24 * i, 180, 24, Rgba(240, 190, 60), labels[i]);
  }
  return c.Gim();
}

// The koi-koi question's buttons, 84 x 24: koi-koi and stop, then their lit forms.
std::vector<uint8_t> AnswerButtons() {
  Canvas c(128, 128, 0);
  const char* const labels[2] = {"こいこい", "勝負"};
  for (int i = 0; i < 2; ++i) {
    Box(c, 0, 24 * i, 84, 24, Rgba(90, 60, 50), labels[i]);
    Box(c, 0, 48 + 24 * i, 84, 24, Rgba(240, 190, 60), labels[i]);
  }
  return c.Gim();
}

// ---- The information and help pages ------------------------------------------------------------

const uint32_t kPageGround = Rgba(30, 60, 40), kPageHeading = Rgba(250, 220, 120);

// A page: its heading over a framed panel, then its lines of text.
Canvas Page(const std::string& heading, const std::vector<std::string>& lines, int top = 54) {
  Canvas c(512, 512, 0);
  c.Fill(0, 0, 480, 272, kPageGround);
  c.Outline(6, 6, 468, 260, 2, Rgba(200, 170, 90));
  c.TextCentred(0, 12, 480, 30, 22, kPageHeading, heading);
  c.Fill(40, 44, 400, 1, Rgba(200, 170, 90));
  for (size_t i = 0; i < lines.size(); ++i) c.Text(28, top + 19 * int(i), 14, kInk, lines[i], 424);
  return c;
}

// The twelve months with their four cards each, the most valuable first, and what the marks mean.
Canvas CardsPage() {
  Canvas c = Page("札の種類", {});
  const char* const months[12] = {"１月 松", "２月 梅", "３月 桜", "４月 藤", "５月 菖蒲", "６月 牡丹",
                                  "７月 萩", "８月 芒", "９月 菊", "10月 紅葉", "11月 柳", "12月 桐"};
  for (int month = 0; month < 12; ++month) {
    const int x = 22 + 74 * (month % 6), y = 52 + 62 * (month / 6);
    c.TextCentred(x, y, 70, 14, 12, kPageHeading, months[month]);
    for (int k = 0; k < 4; ++k) Paste(c, x + 2 + 17 * k, y + 16, SmallFace(CardFace(4 * month + k)));
  }
  const char* const legend[4] = {"光：赤い日の丸に「光」の字の札（五枚）", "タネ：生き物や道具の描かれた札（九枚）",
                                 "短冊：赤短・青短・赤い短冊の札（十枚）", "カス：草花だけの札（二十四枚）"};
  for (int i = 0; i < 4; ++i) c.Text(28, 184 + 19 * i, 13, kInk, legend[i], 424);
  return c;
}

}  // namespace

std::vector<Canvas> InfoPages() {
  return {CardsPage(),
          Page("役と得点（文）",
               {"五光 15文　光札５枚　　　本四光 13文　雨以外の光札４枚", "雨入四光 12文　雨を含む光札４枚　三光 6文　雨以外の光札３枚",
                "花見酒 3文　桜の光＋杯　　月見酒 3文　芒の光＋杯", "猪鹿蝶 6文　猪・鹿・蝶　　赤短 6文　松・梅・桜の短冊",
                "青短 6文　牡丹・菊・紅葉の短冊", "タネ　タネ５枚で1文、１枚増えるごとに＋1文",
                "タン　短冊５枚で1文、１枚増えるごとに＋1文", "カス　カス10枚で1文、１枚増えるごとに＋1文",
                "親権 10文　役のないまま札が尽きたとき親の得点"}),
          Page("こいこいと勝負",
               {"手札を１枚出し、同じ月の場札があれば取ります。", "次に山札を１枚めくり、同じように取ります。",
                "役ができたら「こいこい」か「勝負」を選びます。", "勝負：そこで上がり、役の文をすべて得点にします。",
                "こいこい：続けて、さらに役を狙います。", "相手に先に上がられると、自分の役は得点になりません。",
                "決めた回数を戦い、合計の文が多い方の勝ちです。", "スコアは合計の文から決まり、441文で最高の99999です。"}),
          Page("ローカルルール",
               {"対戦回数：３回・６回・１２回から選びます。", "同月３枚：手札に同じ月が３枚なら配り直します。",
                "雨入四光：雨の光札＋光札３枚を雨入四光（12文）に。", "花見酒・月見酒：杯と桜または芒の光札で役（3文）に。",
                "雨流れ：雨の光札を取ると花見酒・月見酒が流れます。", "杯はカスとしても扱う：杯をタネとカスの両方に数えます。",
                "対局中の画面右上で、使われているルールが光ります。"}),
          Page("操作方法",
               {"方向キー：出す札や取る場札を選ぶ", "○ボタン：札を出す・決定", "×ボタン：選び直す",
                "Lボタン：自分の取った札を見る　Rボタン：相手の取った札を見る", "□ボタン：ルールを見る",
                "SELECTボタン：この説明を見る", "STARTボタン：ポーズメニュー（ゲームをやめる）"})};
}

namespace {

// The rule display's ground: a paper panel under the heading, where the six rows print their
// names in black from x 128 and their values from x 300, 18 pixels apart from y 57.
Canvas RulePicture() {
  Canvas c(512, 512, 0);
  c.Fill(0, 0, 480, 272, kPageGround);
  c.TextCentred(0, 14, 480, 28, 22, kPageHeading, "ルール");
  c.Fill(112, 50, 256, 124, kPaper);
  c.Outline(112, 50, 256, 124, 2, Rgba(150, 90, 50));
  for (int i = 1; i < 6; ++i) c.Fill(118, 55 + 18 * i, 244, 1, Rgba(220, 200, 170));
  c.TextCentred(0, 200, 480, 20, 14, kInk, "×ボタンで閉じる");
  return c;
}

// The two opening cards: the game's name large over a graded ground, a fan of bright cards on
// the first, the moon over the pampas hill on the second.
Canvas LogoPicture(int which) {
  Canvas c(512, 512, 0);
  for (int y = 0; y < 272; ++y) {
    const int k = y * 60 / 272;
    c.Fill(0, y, 480, 1, which == 0 ? Rgba(150 - k, 20, 30) : Rgba(10, 20 + k / 2, 50 + k));
  }
  if (which == 0) {
    const int brights[5] = {0, 8, 28, 40, 44};
    for (int k = 0; k < 5; ++k) Paste(c, 156 + 34 * k, 40, CardFace(brights[k]));
    c.TextCentred(0, 110, 480, 70, 60, Rgba(255, 240, 200), "花札");
    c.TextCentred(0, 190, 480, 40, 30, kPageHeading, "こいこい");
  } else {
    Disc(c, 410, 56, 30, Rgba(250, 240, 200));
    Disc(c, 240, 420, 220, Rgba(200, 160, 60));
    c.TextCentred(0, 70, 480, 70, 56, Rgba(255, 255, 255), "こいこい");
    c.TextCentred(0, 150, 480, 30, 22, kPageHeading, "花札で遊ぶ二人の勝負");
  }
  return c;
}

// The title: the game's name over the five brights, the menu's rows lit (on the screen part) and
// plain (the strips below it), the score's label and its digits in one style.
std::vector<uint8_t> TitlePicture() {
  Canvas c(512, 512, 0);
  for (int y = 0; y < 272; ++y) c.Fill(0, y, 480, 1, Rgba(20, 70 - 40 * y / 272, 40));
  const int brights[5] = {0, 8, 28, 40, 44};
  for (int k = 0; k < 5; ++k) Paste(c, 156 + 34 * k, 22, CardFace(brights[k]));
  c.TextCentred(0, 76, 480, 50, 44, Rgba(255, 240, 200), "花札 こいこい");
  const char* const rows[4] = {"コンピュータと対戦", "通信対戦", "遊び方", "おわる"};
  for (int row = 0; row < 4; ++row) {
    c.Fill(165, 159 + 24 * row, 150, 17, Rgba(250, 215, 90));
    c.TextCentred(165, 159 + 24 * row, 150, 17, 13, kDark, rows[row]);
    c.Fill(0, 272 + 17 * row, 150, 17, Rgba(60, 40, 30));
    c.TextCentred(0, 272 + 17 * row, 150, 17, 13, kInk, rows[row]);
  }
  c.Fill(356, 272, 44, 9, Rgba(30, 30, 30));
  c.TextCentred(356, 272, 44, 9, 9, kInk, "スコア");
  for (int d = 0; d < 10; ++d) {
    c.Fill(400 + 8 * d, 272, 8, 9, Rgba(30, 30, 30));
    c.TextCentred(400 + 8 * d + 1, 272, 7, 9, 9, kInk, std::to_string(d));
  }
  return c.Gim();
}

// The save's icon (144 x 80) and the save screens' ground (480 x 272).
std::vector<uint8_t> SaveIcon() {
  Canvas c(144, 80, kPageGround);
  Paste(c, 8, 16, CardFace(0));
  Paste(c, 24, 20, CardFace(28));
  c.TextCentred(60, 0, 84, 80, 30, kPageHeading, "花札");
  return tools::pictures::writePng(144, 80, c.pixels());
}

std::vector<uint8_t> SaveGround() {
  Canvas c(480, 272, kPageGround);
  for (int k = 0; k < 12; ++k) Paste(c, 20 + 38 * k, 210, CardFace(4 * k));
  return tools::pictures::writePng(480, 272, c.pixels());
}

}  // namespace

std::vector<Member> Members() {
  std::vector<Member> m;
  const std::vector<Canvas> info = InfoPages();
  for (Member& member : table_members::KoikoiMembers()) {
    // The game plays effect requests up to 15: the engine's bank of five is replaced.
    if (member.first == "private/sound/se.tnd") member.second = table_members::ToneBank(16, 523.0, 2205);
    if (member.first == "public/image/saveicon.png") member.second = SaveIcon();
    if (member.first == "private/image/title.gim") member.second = TitlePicture();
    if (member.first == "public/image/backgraund.png") member.second = SaveGround();
    // The title's information pages and the save's pictures are the game's own.
    for (int page = 0; page < 5; ++page)
      if (member.first == "public/image/info" + std::to_string(page + 1) + ".gim") member.second = info[page].Gim();
    m.push_back(std::move(member));
  }
  m.push_back({"private/image/game.gim", TableSheet().Gim()});
  m.push_back({"private/image/NumTexture.gim", Digits()});
  m.push_back({"private/image/Cards.gim", CardSheet().Gim()});
  m.push_back({"private/image/pausedlg.gim", PauseButtons()});
  m.push_back({"private/image/koikoidlg.gim", AnswerButtons()});
  m.push_back({"private/image/config1.gim", Config1()});
  m.push_back({"private/image/config2.gim", Config2()});
  // The in-game help: the yaku, koi-koi, the house rules and the controls.
  for (int page = 1; page <= 4; ++page) m.push_back({"private/image/help" + std::to_string(page) + ".gim", info[page].Gim()});
  m.push_back({"public/image/rule.gim", RulePicture().Gim()});
  m.push_back({"public/image/Logo1.gim", LogoPicture(0).Gim()});
  m.push_back({"public/image/Logo2.gim", LogoPicture(1).Gim()});
  for (int who = 0; who < 8; ++who) {
    char name[32];
    std::snprintf(name, sizeof name, "public/image/char%02d.gim", who + 1);
    m.push_back({name, PortraitSheet(who).Gim()});
  }
  m.push_back({"private/sound/bgm03.tnd", table_members::ToneBank(1, 440.0, 22050)});
  return m;
}

}  // namespace koikoi_members
