// The shogi module's pictures and sound banks: every cell the scenes cut out sits at its
// coordinates; the pieces carry their kanji, the characters are figures, the title, the help and
// the save's pictures show the game's name and its rules in its own words.
#include "table/shogi/data/shogi_members.h"

#include <string>

#include "table/engine/data/card_frames.h"
#include "tools/pictures/canvas.h"
#include "tools/pictures/png_writer.h"

namespace shogi_members {

namespace {

using table_members::LabelledBox;
using table_members::Member;
using tools::pictures::Canvas;
using tools::pictures::Rgba;

const uint32_t kInk = Rgba(255, 255, 255);
const char* const kKinds[2][8] = {{"王", "飛", "角", "金", "銀", "桂", "香", "歩"},
                                  {"王", "龍", "馬", "金", "全", "圭", "杏", "と"}};

// The pieces: side 0 on light wood, side 1 on darker wood; promoted pieces written in red.
std::vector<uint8_t> Pieces() {
  Canvas c(256, 128, 0);
  for (int side = 0; side < 2; ++side)
    for (int promoted = 0; promoted < 2; ++promoted)
      for (int kind = 0; kind < 8; ++kind) {
        const int x = kPieceCell * kind, y = kPieceCell * (side * 2 + promoted);
        LabelledBox(c, x, y, kPieceCell, kPieceCell, side ? Rgba(170, 120, 60) : Rgba(250, 220, 150), "");
        c.TextCentred(x, y, kPieceCell, kPieceCell, 18, promoted ? Rgba(200, 0, 0) : Rgba(20, 20, 20),
                      kKinds[promoted][kind]);
      }
  return c.Gim();
}

std::vector<uint8_t> Main() {
  Canvas c(512, 256, 0);
  c.Fill(0, 0, kTileW, kTileH, Rgba(70, 45, 30));
  c.Outline(0, 0, kTileW, kTileH, 2, Rgba(90, 60, 40));
  const char* const rows[9] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
  for (int i = 0; i < 9; ++i) {
    LabelledBox(c, kFileNumberX + kNumeralCell * i, kFileNumberY, kNumeralCell, kNumeralCell, Rgba(60, 40, 20),
                std::to_string(i + 1), 9);
    LabelledBox(c, kFileNumberX + kNumeralCell * i, kRowNumeralY, kNumeralCell, kNumeralCell, Rgba(40, 20, 60),
                rows[i], 9);
  }
  LabelledBox(c, kMarkX0, kMarkY, kMarkCell, kMarkCell, Rgba(230, 40, 40), "", 0);
  LabelledBox(c, kMarkX1, kMarkY, kMarkCell, kMarkCell, Rgba(40, 40, 230), "", 0);
  c.Outline(kCursorX, kCursorY, kCursorCell, kCursorCell, 2, Rgba(255, 230, 0));
  c.Outline(kCursorLitX, kCursorY, kCursorCell, kCursorCell, 2, Rgba(255, 60, 40));
  LabelledBox(c, 0, kFrameY, kFrameW, kFrameH, Rgba(50, 50, 80), "");
  LabelledBox(c, kFrameLitX, kFrameY, kFrameW, kFrameH, Rgba(200, 130, 30), "");
  LabelledBox(c, kLabelX, kPlayerLabelY, 40, 12, Rgba(60, 140, 220), "あなた", 10);
  LabelledBox(c, kLabelX, kComputerLabelY, 30, 12, Rgba(220, 60, 60), "CPU", 10);
  LabelledBox(c, kLabelX, kOpponentLabelY, 40, 12, Rgba(60, 180, 90), "相手", 10);
  return c.Gim();
}

// A round pad button: a dark disc with its symbol in the symbol's colour.
void PadButton(Canvas& c, int x, int y, const char* symbol, uint32_t colour) {
  const int r = kPadButtonCell / 2;
  for (int dy = 0; dy < kPadButtonCell; ++dy)
    for (int dx = 0; dx < kPadButtonCell; ++dx)
      if ((2 * dx + 1 - 2 * r) * (2 * dx + 1 - 2 * r) + (2 * dy + 1 - 2 * r) * (2 * dy + 1 - 2 * r) <= 4 * r * r)
        c.Fill(x + dx, y + dy, 1, 1, Rgba(30, 30, 40));
  c.TextCentred(x, y, kPadButtonCell, kPadButtonCell, 11, colour, symbol);
}

// The panels' buttons: the pause menu's five items, yes and no, plain and lit; the pad buttons.
std::vector<uint8_t> Dialog() {
  Canvas c(256, 256, 0);
  const char* const items[5] = {"棋譜", "投了", "中断", "終了", "戻る"};
  for (int i = 0; i < 5; ++i) {
    LabelledBox(c, 0, 20 * i, 120, 20, Rgba(70, 50, 90), items[i], 14);
    LabelledBox(c, 120, 20 * i, 120, 20, Rgba(240, 200, 60), items[i], 14);
  }
  const char* const answers[2] = {"はい", "いいえ"};
  for (int i = 0; i < 2; ++i) {
    LabelledBox(c, 60 * i, 100, 60, 20, Rgba(70, 50, 90), answers[i], 14);
    LabelledBox(c, 60 * i, 120, 60, 20, Rgba(240, 200, 60), answers[i], 14);
  }
  PadButton(c, kCrossButtonX, kPadButtonY, "×", Rgba(120, 170, 255));
  PadButton(c, kCircleButtonX, kPadButtonY, "○", Rgba(255, 110, 110));
  return c.Gim();
}

// The set-up page's ground and the headings of its pages.
std::vector<uint8_t> Config() {
  Canvas c(512, 512, 0);
  c.Fill(0, 0, 480, 272, Rgba(40, 70, 90));
  c.Outline(0, 0, 480, 272, 4, Rgba(120, 160, 200));
  const char* const headings[5] = {"対局の種類", "あなたのキャラ", "対戦相手", "オプション", "確認"};
  for (int i = 0; i < 5; ++i)
    LabelledBox(c, 0, kHeadingY + kHeadingH * i, kHeadingW, kHeadingH, Rgba(60 + 30 * i, 110, 150 - 20 * i),
                headings[i], 16);
  // The spinner: a dark cell with its lit quarter going round, clockwise from the top left.
  const int quarters[kSpinnerFrames][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const int half = kSpinnerCell / 2;
  for (int i = 0; i < kSpinnerFrames; ++i) {
    const int y = kSpinnerY + kSpinnerCell * i;
    c.Fill(kSpinnerX, y, kSpinnerCell, kSpinnerCell, Rgba(30, 30, 50));
    c.Fill(kSpinnerX + half * quarters[i][0], y + half * quarters[i][1], half, half, Rgba(240, 220, 90));
  }
  return c.Gim();
}

// A shogi piece's pentagon, point up, filled with wood and outlined.
void PiecePentagon(Canvas& c, int x, int y, int w, int h, uint32_t wood, uint32_t edge) {
  for (int dy = 0; dy < h; ++dy) {
    // The shoulders: the top fifth narrows to the point.
    const int top = h / 5, half = dy < top ? (w / 2) * (dy + 1) / (top + 1) : w / 2 - (dy - top) * w / (10 * h);
    c.Fill(x + w / 2 - half, y + dy, 2 * half, 1, wood);
    c.Fill(x + w / 2 - half, y + dy, 1, 1, edge);
    c.Fill(x + w / 2 + half - 1, y + dy, 1, 1, edge);
  }
  c.Fill(x + w / 10, y + h - 1, w - w / 5, 1, edge);
}

// The title: the game's name on two large pieces over a board's grain, the menu's items (plain,
// lit and the continue item dimmed) and the best score's label and digits.
std::vector<uint8_t> Title() {
  Canvas c(512, 512, 0);
  c.Fill(0, 0, 480, 272, Rgba(120, 70, 30));
  for (int y = 0; y < 272; y += 6) c.Fill(0, y, 480, 2, Rgba(135, 82, 38));
  const char* const name[2] = {"将", "棋"};
  for (int i = 0; i < 2; ++i) {
    PiecePentagon(c, 150 + 96 * i, 18, 84, 100, Rgba(245, 215, 150), Rgba(60, 35, 15));
    c.TextCentred(150 + 96 * i, 36, 84, 80, 60, Rgba(30, 20, 10), name[i]);
  }
  const char* const items[5] = {"ＣＰＵと対局", "通信対局", "つづきから", "ヘルプ", "おわる"};
  for (int i = 0; i < 5; ++i) {
    LabelledBox(c, 0, kItemY + kItemH * i, kItemW, kItemH, Rgba(70, 40, 20), items[i], 14);
    LabelledBox(c, kItemLitX, kItemY + kItemH * i, kItemW, kItemH, Rgba(240, 200, 60), items[i], 14);
  }
  LabelledBox(c, 0, kContinueOffY, kItemW, kItemH, Rgba(70, 70, 70), "つづきから", 14);
  c.Fill(kScoreLabelX, kItemY, 44, kScoreH, Rgba(10, 30, 15));
  c.TextCentred(kScoreLabelX, kItemY, 44, kScoreH, 9, kInk, "ハイスコア");
  for (int d = 0; d < 10; ++d) {
    const int x = kScoreDigitX + kScoreDigitW * d;
    c.Fill(x, kItemY, kScoreDigitW, kScoreH, table_members::TitleDigitGround(d));
    c.TextCentred(x, kItemY, kScoreDigitW, kScoreH, 10, kInk, std::to_string(d));
  }
  return c.Gim();
}

// A character: a head with its hair over the shoulders of its clothes, on a clear ground (the
// scenes lay the player's or the opponent's colour behind it). The columns are the moods (at
// rest, pleased, troubled, on its turn), the rows the frames (eyes open, blinking, mouth open).
struct Figure {
  uint32_t hair, skin, clothes;
  bool longHair;
};
const Figure kFigures[8] = {
    {Rgba(40, 30, 20), Rgba(250, 210, 170), Rgba(40, 90, 200), false},    // ハジメ
    {Rgba(120, 50, 20), Rgba(250, 215, 180), Rgba(230, 90, 140), true},    // アサミ
    {Rgba(30, 30, 30), Rgba(235, 195, 150), Rgba(90, 90, 90), false},      // ササキ
    {Rgba(20, 20, 60), Rgba(250, 220, 190), Rgba(160, 40, 60), true},      // レイコ
    {Rgba(200, 200, 200), Rgba(230, 190, 150), Rgba(60, 110, 60), false},  // セイジ
    {Rgba(150, 150, 160), Rgba(240, 205, 175), Rgba(130, 80, 160), true},  // キヨエ
    {Rgba(240, 240, 240), Rgba(225, 180, 140), Rgba(150, 110, 50), false}, // ツルカメ
    {Rgba(60, 200, 80), Rgba(150, 230, 140), Rgba(200, 200, 40), false},   // グリン星人
};

void DrawFigure(Canvas& c, int x, int y, const Figure& f, int mood, int frame) {
  const uint32_t dark = Rgba(20, 20, 30);
  c.Fill(x + 6, y + 31, 28, 9, f.clothes);               // shoulders
  c.Fill(x + 17, y + 28, 6, 4, f.skin);                  // neck
  c.Fill(x + 10, y + 8, 20, 21, f.skin);                 // face
  c.Fill(x + 9, y + 4, 22, 6, f.hair);                   // hair on top
  if (f.longHair) {
    c.Fill(x + 7, y + 6, 4, 22, f.hair);
    c.Fill(x + 29, y + 6, 4, 22, f.hair);
  }
  const int eyeH = frame == 1 ? 1 : 3;
  c.Fill(x + 14, y + 15 + (3 - eyeH), 3, eyeH, dark);
  c.Fill(x + 23, y + 15 + (3 - eyeH), 3, eyeH, dark);
  if (mood == 2) {  // troubled: brows slanting up in the middle
    c.Fill(x + 13, y + 12, 3, 1, dark);
    c.Fill(x + 16, y + 11, 2, 1, dark);
    c.Fill(x + 22, y + 11, 2, 1, dark);
    c.Fill(x + 24, y + 12, 3, 1, dark);
  }
  const int mouthY = y + 23;
  if (frame == 2) c.Fill(x + 17, mouthY - 1, 6, 4, Rgba(150, 30, 30));  // speaking
  else c.Fill(x + 16, mouthY, 8, 1, dark);
  if (mood == 1) {  // pleased: the corners up
    c.Fill(x + 15, mouthY - 1, 1, 1, dark);
    c.Fill(x + 24, mouthY - 1, 1, 1, dark);
  } else if (mood == 2) {
    c.Fill(x + 15, mouthY + 1, 1, 1, dark);
    c.Fill(x + 24, mouthY + 1, 1, 1, dark);
  } else if (mood == 3) {  // on its turn: a piece held up beside the face
    PiecePentagon(c, x + 31, y + 18, 8, 10, Rgba(245, 215, 150), Rgba(60, 35, 15));
  }
}

std::vector<uint8_t> Character(int n) {
  Canvas c(256, 128, 0);
  for (int row = 0; row < 3; ++row)
    for (int mood = 0; mood < 4; ++mood) DrawFigure(c, 40 * mood, 40 * row, kFigures[n], mood, row);
  return c.Gim();
}

// A help page of ours: its heading and lines of what it explains, and how to turn the pages.
std::vector<uint8_t> HelpPage(int page, const char* heading, const std::vector<const char*>& lines) {
  Canvas c(512, 512, 0);
  c.Fill(0, 0, 480, 272, Rgba(60 + 12 * page, 40, 25));
  c.Outline(0, 0, 480, 272, 4, Rgba(230, 190, 110));
  c.TextCentred(0, 12, 480, 36, 26, Rgba(255, 230, 160), heading);
  for (size_t i = 0; i < lines.size(); ++i) c.Text(36, 62 + 30 * static_cast<int>(i), 17, kInk, lines[i], 420);
  c.TextCentred(0, 240, 480, 24, 14, Rgba(230, 200, 140),
                "↑↓ ページ　× タイトルへ　" + std::to_string(page + 1) + " / 5");
  return c.Gim();
}

std::vector<uint8_t> SavePicture(int w, int h, int nameSize) {
  Canvas c(w, h, Rgba(120, 70, 30));
  for (int y = 0; y < h; y += 6) c.Fill(0, y, w, 2, Rgba(135, 82, 38));
  const int pw = h * 5 / 8, ph = h * 3 / 4;
  for (int i = 0; i < 2; ++i) {
    PiecePentagon(c, w / 2 - pw - 4 + (pw + 8) * i, h / 8, pw, ph, Rgba(245, 215, 150), Rgba(60, 35, 15));
    c.TextCentred(w / 2 - pw - 4 + (pw + 8) * i, h / 8 + ph / 8, pw, ph, nameSize, Rgba(30, 20, 10), i ? "棋" : "将");
  }
  return tools::pictures::writePng(w, h, c.pixels());
}

struct HelpText {
  const char* heading;
  std::vector<const char*> lines;
};
const HelpText kHelp[5] = {
    {"将棋のルール", {"相手の王将を詰ませたほうが勝ちです。", "取った駒は自分の駒として盤に打てます。",
                    "二歩と打ち歩詰めは反則で、指せません。", "手番は先手（▲）と後手（△）が交互です。"}},
    {"操作方法", {"方向キー：カーソルを動かす", "○：駒を持つ・置く　×：持った駒を戻す",
                 "△：待った　START：メニュー　SELECT：ヘルプ", "相手の手番にRを押すと思考中の表示を隠せます。"}},
    {"成り", {"敵陣（奥の三段）に入る・出る・中で動く駒は", "成ることができます。自動成り「なし」では",
             "成るかどうかを聞かれます。行き所のない駒は", "必ず成ります。金と王は成りません。"}},
    {"対局の種類", {"クイック対局：レイコと平手で対局し、", "勝つと残りの駒と手数でスコアがつきます。",
                   "カスタム対局：相手（★の数が強さ）、手番、", "ハンディ、待ったの回数を選べます。"}},
    {"メニューとセーブ", {"棋譜：ここまでの手を見直します。", "投了・中断・終了・戻るが選べます。",
                         "中断した対局はタイトルの「つづきから」で", "再開できます。ハイスコアも記録されます。"}},
};

}  // namespace

std::vector<Member> Members() {
  std::vector<Member> m;
  // The engine's own members under the names the shogi scenes read.
  const char* const engineNames[4] = {"IMG/loading.gim", "Sound/se.tnd", "savedata/NormalIcon.PNG",
                                      "savedata/Background.PNG"};
  std::vector<Member> engine = table_members::CardMembers();
  for (int i = 0; i < 4; ++i) m.push_back({engineNames[i], std::move(engine[i].second)});
  // Seven effects: the match scene's sounds 0 to 6.
  m[1].second = table_members::ToneBank(7, 660.0, 2205);
  m.push_back({"IMG/koma.gim", Pieces()});
  m.push_back({"IMG/main.gim", Main()});
  m.push_back({"IMG/Dialog.gim", Dialog()});
  m.push_back({"IMG/Config.gim", Config()});
  m.push_back({"IMG/Title.gim", Title()});
  for (int i = 0; i < 5; ++i)
    m.push_back({"IMG/Help" + std::to_string(i + 1) + ".gim", HelpPage(i, kHelp[i].heading, kHelp[i].lines)});
  for (int i = 0; i < 8; ++i) m.push_back({"Img/chr" + std::to_string(i + 1) + ".gim", Character(i)});
  m[2].second = SavePicture(144, 80, 40);
  m[3].second = SavePicture(480, 272, 130);
  m.push_back({"Sound/Title.tnd", table_members::MusicBank(330.0)});
  m.push_back({"Sound/Config.tnd", table_members::MusicBank(392.0)});
  m.push_back({"Sound/Game.tnd", table_members::MusicBank(440.0)});
  return m;
}

}  // namespace shogi_members
