// The shogi module's placeholder pictures and sound banks: every cell the scenes cut out sits at
// its coordinates in its own colour with its name written on it; the pieces name their kind.
#include "table/shogi/data/shogi_members.h"

#include <string>

#include "table/engine/data/card_frames.h"
#include "tools/pictures/canvas.h"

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
  LabelledBox(c, kLabelX, kPlayerLabelY, 40, 12, Rgba(60, 140, 220), "YOU", 10);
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

std::vector<uint8_t> Title() {
  Canvas c(512, 512, 0);
  c.Fill(0, 0, 480, 272, Rgba(90, 50, 20));
  c.TextCentred(0, 30, 480, 80, 56, kInk, "将棋");
  const char* const items[5] = {"COMPUTER", "NETWORK", "CONTINUE", "HELP", "EXIT"};
  for (int i = 0; i < 5; ++i) {
    LabelledBox(c, 0, kItemY + kItemH * i, kItemW, kItemH, Rgba(60, 60, 120), items[i], 14);
    LabelledBox(c, kItemLitX, kItemY + kItemH * i, kItemW, kItemH, Rgba(240, 200, 60), items[i], 14);
  }
  LabelledBox(c, 0, kContinueOffY, kItemW, kItemH, Rgba(70, 70, 70), "CONTINUE", 14);
  c.Fill(kScoreLabelX, kItemY, 44, kScoreH, Rgba(10, 30, 15));
  c.TextCentred(kScoreLabelX, kItemY, 44, kScoreH, 10, kInk, "SCORE");
  for (int d = 0; d < 10; ++d) {
    const int x = kScoreDigitX + kScoreDigitW * d;
    c.Fill(x, kItemY, kScoreDigitW, kScoreH, table_members::TitleDigitGround(d));
    c.TextCentred(x, kItemY, kScoreDigitW, kScoreH, 10, kInk, std::to_string(d));
  }
  return c.Gim();
}

const table_members::HelpSubject kHelp[5] = {
    {"SHOGI", {"Capture the other king: move your pieces", "on the 9 x 9 board, drop captured ones", "back onto it as your own."}},
    {"CONTROLS", {"Arrows: cursor  O: pick up and place", "X: put back  TRIANGLE: take back a move", "START: menu  SELECT: this help"}},
    {"PROMOTION", {"A piece entering the last three rows", "may promote; the options choose whether", "the game asks or promotes itself."}},
    {"OPPONENTS", {"Eight characters, one level each.", "QUICK game: a fixed match for a score.", "CUSTOM game: handicaps and take-backs."}},
    {"SAVE", {"Suspend a game from the menu and take", "it up again with CONTINUE on the title.", "The best quick-game score is kept."}},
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
    m.push_back({"IMG/Help" + std::to_string(i + 1) + ".gim", table_members::HelpPage(i, kHelp[i], Rgba(40 + 30 * i, 90, 140 - 20 * i))});
  for (int i = 1; i <= 8; ++i) m.push_back({"Img/chr" + std::to_string(i) + ".gim", table_members::CardCharacter(i)});
  m.push_back({"Sound/Title.tnd", table_members::ToneBank(1, 330.0, 22050)});
  m.push_back({"Sound/Config.tnd", table_members::ToneBank(1, 392.0, 22050)});
  m.push_back({"Sound/Game.tnd", table_members::ToneBank(1, 440.0, 22050)});
  return m;
}

}  // namespace shogi_members
