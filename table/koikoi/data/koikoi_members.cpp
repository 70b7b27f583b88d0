// The koi-koi module's placeholder pictures and sound banks: every cut-out the scenes draw sits at
// its coordinates in its own colour with a label drawn in the font.
#include "table/koikoi/data/koikoi_members.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "tools/pictures/canvas.h"

namespace koikoi_members {

namespace {

using table_members::Member;
using tools::pictures::Canvas;
using tools::pictures::Rgba;

const uint32_t kInk = Rgba(255, 255, 255), kDark = Rgba(0, 0, 0);
// Card kinds by card number, as the rules classify them (bright, animal, ribbon, chaff): the
// faces only label them.
constexpr char kKinds[] = "BRCCARCCBRCCARCCARCCARCCARCCBACCARCCARCCBARCBCCC";

void Box(Canvas& c, int x, int y, int w, int h, uint32_t colour, const std::string& label, int size = 0) {
  c.Fill(x, y, w, h, colour);
  c.Outline(x, y, w, h, 1, kDark);
  if (!label.empty()) c.TextCentred(x, y, w, h, size ? size : std::max(6, std::min(h - 2, 14)), kInk, label);
}

std::vector<uint8_t> Screen(int width, int height, uint32_t ground, const std::string& label, int size = 28) {
  Canvas c(512, 512, 0);
  c.Fill(0, 0, width, height, ground);
  c.Outline(0, 0, width, height, 3, kInk);
  c.TextCentred(0, 0, width, height, size, kInk, label);
  return c.Gim();
}

// The table at its top left; below it the captions, the turn panel, the choice cursor and the
// rule switches lit and unlit.
std::vector<uint8_t> Table() {
  Canvas c(512, 512, 0);
  c.Fill(0, 0, 480, 272, kTableGround);
  c.Fill(336, 0, 144, 272, Rgba(40, 70, 30));
  Box(c, 0, 272, 135, 60, kTurnPanel, "");
  c.Fill(175, 272, 38, 54, Rgba(255, 230, 40));
  c.Fill(178, 275, 32, 48, 0);
  Box(c, 135, 272, 40, 12, Rgba(90, 60, 30), "YOU", 10);
  Box(c, 135, 284, 30, 12, Rgba(90, 60, 30), "COM", 10);
  struct Switch {
    int onX, offX, y, w, h;
    const char* label;
  } const switches[4] = {{213, 302, 272, 38, 31, "RAIN4"}, {254, 343, 272, 48, 31, "VIEW"},
                         {213, 302, 306, 43, 21, "WASH"},  {259, 348, 306, 43, 21, "CUP"}};
  for (const Switch& s : switches) {
    Box(c, s.onX, s.y, s.w, s.h, kSwitchOn, s.label, 10);
    Box(c, s.offX, s.y, s.w, s.h, kSwitchOff, s.label, 10);
  }
  return c.Gim();
}

std::vector<uint8_t> Digits() {
  Canvas c(128, 16, 0);
  for (int d = 0; d < 10; ++d) c.TextCentred(8 * d, 0, 8, 9, 10, kInk, std::to_string(d));
  return c.Gim();
}

// The card sheet: faces 32 x 48 (u = 32 (place + 4 (card / 20)), v = 48 (month % 5)), the back at
// (384, 0), the highlight frames 34 x 50 at (384, 48 f), small faces 16 x 24 from (256, 96) and the
// dealer mark at (396, 220).
std::vector<uint8_t> Cards() {
  Canvas c(512, 256, 0);
  for (int card = 0; card < 48; ++card) {
    const int month = card / 4, u = 32 * (card % 4 + 4 * (card / 20)), v = 48 * (month % 5);
    c.Fill(u, v, 32, 48, Rgba(245, 240, 225));
    c.Fill(u + 3, v + 12, 26, 24, kMonthColours[month]);
    c.Outline(u, v, 32, 48, 1, kDark);
    c.TextCentred(u, v + 1, 32, 11, 10, kDark, std::to_string(month + 1) + "m");
    c.TextCentred(u + 3, v + 12, 26, 24, 14, kInk, std::string(1, kKinds[card]));
    c.TextCentred(u, v + 36, 32, 11, 10, kDark, "#" + std::to_string(card));
    const int su = 256 + 16 * (card % 8), sv = 96 + 24 * (card / 8);
    c.Fill(su, sv, 16, 24, kMonthColours[month]);
    c.Outline(su, sv, 16, 24, 1, kDark);
    c.TextCentred(su, sv, 16, 24, 10, kInk, std::string(1, kKinds[card]));
  }
  Box(c, 384, 0, 32, 48, kCardBack, "");
  for (int f = 1; f < 4; ++f) {
    c.Outline(384, 48 * f, 34, 50, 2, f == 1 ? Rgba(255, 230, 40) : Rgba(255, 120, 40));
  }
  Box(c, 396, 220, 20, 20, Rgba(200, 30, 30), "D", 12);
  return c.Gim();
}

// The character portraits: a 40 x 40 cell per facing (column) and frame row, the base cell at (0, 0).
std::vector<uint8_t> Character(int who) {
  Canvas c(256, 128, 0);
  for (int facing = 0; facing < 4; ++facing)
    for (int row = 0; row < 3; ++row) {
      const int x = 40 * facing, y = 40 * row;
      c.Fill(x + 8, y + 4, 24, 32, Rgba(60 + 24 * who, 200 - 20 * who, 80 + 20 * facing));
      c.TextCentred(x + 8, y + 4, 24, 32, 14, kInk, std::to_string(who + 1));
    }
  return c.Gim();
}

// The configuration pieces at the places the scene cuts them (background tile, frame, tabs,
// connector, portrait frame, cursor and arrows), and the mode panels with the empty opponent.
std::vector<uint8_t> Config1() {
  Canvas c(256, 256, 0);
  Box(c, 0, 0, 42, 42, Rgba(150, 80, 60), "");
  Box(c, 0, 45, 70, 64, Rgba(160, 110, 60), "");
  Box(c, 0, 113, 70, 64, Rgba(140, 90, 50), "");
  Box(c, 47, 104, 6, 10, Rgba(230, 230, 230), "");
  Box(c, 69, 45, 10, 6, Rgba(230, 230, 230), "");
  const char* const tabs[4] = {"PLAYER", "CPU", "RULES", "CHECK"};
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
  const char* const captions[2] = {"VS COM", "NETWORK"};
  const char* const items[2][3] = {{"QUICK GAME", "CUSTOM GAME", "BACK"}, {"CREATE ROOM", "JOIN ROOM", "BACK"}};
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
  const char* const labels[4] = {"QUIT GAME", "BACK TO GAME", "YES", "NO"};
  for (int i = 0; i < 4; ++i) {
    Box(c, 0, 24 * i, 180, 24, Rgba(90, 60, 50), labels[i]);
    Box(c, 0, 96 + 24 * i, 180, 24, Rgba(240, 190, 60), labels[i]);
  }
  return c.Gim();
}

// The koi-koi question's buttons, 84 x 24: koi-koi and stop, then their lit forms.
std::vector<uint8_t> AnswerButtons() {
  Canvas c(128, 128, 0);
  const char* const labels[2] = {"KOI-KOI", "STOP"};
  for (int i = 0; i < 2; ++i) {
    Box(c, 0, 24 * i, 84, 24, Rgba(90, 60, 50), labels[i]);
    Box(c, 0, 48 + 24 * i, 84, 24, Rgba(240, 190, 60), labels[i]);
  }
  return c.Gim();
}

}  // namespace

std::vector<Member> Members() {
  std::vector<Member> m;
  for (Member& member : table_members::KoikoiMembers()) {
    // The game plays effect requests up to 15: the engine's bank of five is replaced.
    if (member.first == "private/sound/se.tnd") member.second = table_members::ToneBank(16, 523.0, 2205);
    m.push_back(std::move(member));
  }
  m.push_back({"private/image/game.gim", Table()});
  m.push_back({"private/image/NumTexture.gim", Digits()});
  m.push_back({"private/image/Cards.gim", Cards()});
  m.push_back({"private/image/pausedlg.gim", PauseButtons()});
  m.push_back({"private/image/koikoidlg.gim", AnswerButtons()});
  m.push_back({"private/image/config1.gim", Config1()});
  m.push_back({"private/image/config2.gim", Config2()});
  for (int page = 1; page <= 4; ++page)
    m.push_back({"private/image/help" + std::to_string(page) + ".gim",
                 Screen(480, 272, Rgba(40 + 30 * page, 80, 120), "HELP " + std::to_string(page) + " / 4")});
  m.push_back({"public/image/rule.gim", Screen(480, 272, Rgba(50, 90, 70), "RULES")});
  m.push_back({"public/image/Logo1.gim", Screen(480, 272, Rgba(240, 240, 240), "LOGO 1")});
  m.push_back({"public/image/Logo2.gim", Screen(480, 272, Rgba(30, 30, 30), "LOGO 2")});
  for (int who = 0; who < 8; ++who) {
    char name[32];
    std::snprintf(name, sizeof name, "public/image/char%02d.gim", who + 1);
    m.push_back({name, Character(who)});
  }
  m.push_back({"private/sound/bgm03.tnd", table_members::ToneBank(1, 440.0, 22050)});
  return m;
}

}  // namespace koikoi_members
