#include "table/mahjong/data/module_members.h"

#include <string>

#include "table/engine/data/card_frames.h"
#include "table/mahjong/app/lobby_cells.h"
#include "table/mahjong/data/help_pages.h"
#include "table/mahjong/data/mahjong_members.h"

namespace mahjong_members {

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;
using table_members::Box;

constexpr uint32_t kInk = Rgba(20, 20, 20), kWhiteInk = Rgba(255, 255, 255);

void Menu(Canvas& c, const Box& panel, const char* const entries[3]) {
  c.Fill(panel.x, panel.y, panel.w, panel.h, kMenuPanel);
  c.Outline(panel.x, panel.y, panel.w, panel.h, 2, kInk);
  for (int i = 0; i < 3; ++i) {
    const int y = panel.y + kMenuFirstEntry + kMenuEntryStep * i;
    c.TextCentred(panel.x, y, panel.w, kHighlight.h, 16, kInk, entries[i]);
  }
}

// The settings' background cell at (0, 0); below it the lobby's cells: the circle and cross
// button icons (14 x 14 at (45 + 15 i, 213)) and the starting box's four spinner pictures
// (20 x 20 side by side from (0, 230)), each in its own colour and labelled.
std::vector<uint8_t> ConfigBackground() {
  Canvas c(128, 256, 0);
  c.Fill(0, 0, 64, 64, kConfigGround);
  c.Outline(0, 0, 42, 42, 1, Rgba(90, 130, 170));
  static const char* const kIcons[2] = {"O", "X"};
  const uint32_t iconColours[2] = {Rgba(230, 70, 60), Rgba(60, 110, 230)};
  for (int i = 0; i < 2; ++i) {
    c.Fill(45 + 15 * i, 213, 14, 14, iconColours[i]);
    c.TextCentred(45 + 15 * i, 213, 14, 14, 12, kWhiteInk, kIcons[i]);
  }
  const uint32_t spinColours[4] = {Rgba(240, 200, 40), Rgba(60, 200, 90), Rgba(40, 190, 230), Rgba(200, 80, 220)};
  for (int f = 0; f < 4; ++f) {
    c.Fill(20 * f, 230, 20, 20, spinColours[f]);
    c.TextCentred(20 * f, 230, 20, 20, 14, kInk, std::to_string(f + 1));
  }
  return c.Gim();
}

// The lobby's cells below the menus: a slot's frame (white ring, dark inside, clear centre), a
// member's backing (light, labelled), the scroll arrows plain in the rule panel's ink and pressed
// in the cursor's orange.
void LobbyCells(Canvas& c) {
  namespace cells = mahjong_lobby_cells;
  const IRect frame = cells::kSlotFrame;
  c.Outline(frame.x, frame.y, frame.width, frame.height, 2, kWhiteInk);
  c.Outline(frame.x + 2, frame.y + 2, frame.width - 4, frame.height - 4, 1, Rgba(154, 77, 58));
  const IRect backing = cells::kBacking;
  c.Fill(backing.x, backing.y, backing.width, backing.height, Rgba(250, 245, 225));
  c.TextCentred(backing.x, backing.y + backing.height - 12, backing.width, 12, 10, Rgba(150, 150, 150), "席");
  const uint32_t colours[2] = {Rgba(58, 77, 154), Rgba(255, 130, 68)};
  for (int a = 0; a < 4; ++a) {
    const IPoint at = cells::kArrows[a];
    const bool up = a % 2 == 0;
    for (int row = 0; row < 12; ++row) {
      const int half = up ? row * 9 / 11 : (11 - row) * 9 / 11;
      c.Fill(at.x + 10 - half, at.y + 4 + row, 2 * half + 1, 1, colours[a / 2]);
    }
  }
}

}  // namespace

Canvas ConfigMenusPicture() {
  Canvas c(256, 512, 0);
  static const char* const kSingle[3] = {"クイック対局", "フリー対局", "もどる"};
  static const char* const kAdhoc[3] = {"部屋を作る", "部屋に入る", "もどる"};
  Menu(c, kSingleMenu, kSingle);
  Menu(c, kAdhocMenu, kAdhoc);
  c.Fill(kHighlight.x, kHighlight.y, kHighlight.w, kHighlight.h, kMenuHighlight);
  LobbyCells(c);
  return c;
}

namespace {

std::vector<uint8_t> ConfigMenus() { return ConfigMenusPicture().Gim(); }

// The rules window: a light ground and, on row y 272, the up and down arrows, normal and pressed.
std::vector<uint8_t> RuleWindow() {
  Canvas c(512, 512, 0);
  c.Fill(0, 0, 480, 272, kRuleGround);
  c.TextCentred(0, 8, 480, 24, 18, kInk, "この対局のルール");
  const uint32_t arrows[4] = {Rgba(60, 60, 200), Rgba(60, 60, 200), Rgba(230, 80, 40), Rgba(230, 80, 40)};
  const int sources[4] = {0, 14, 30, 44};
  for (int a = 0; a < 4; ++a) {
    const bool up = a % 2 == 0;
    for (int row = 0; row < 10; ++row) {
      const int half = (up ? row : 9 - row) * 7 / 10;
      c.Fill(sources[a] + 7 - half, 272 + row, 2 * half, 1, arrows[a]);
    }
  }
  return c.Gim();
}

// The title: the four entries drawn selected on the ground, their plain strips below the screen
// at (0, 272 + 17 i), the score label at (356, 272) and the digits at (400 + 8 d, 272), in the
// colours the engine's title probes know.
std::vector<uint8_t> Title() {
  using namespace table_members;
  Canvas c(512, 512, 0);
  c.Fill(0, 0, 480, 272, kTitleGround);
  c.TextCentred(0, 18, 480, 64, 56, kWhiteInk, "麻雀");
  // The honour tiles in a row under the name.
  for (int k = 0; k < 7; ++k) {
    const Canvas tile = UprightFace(27 + k, false, 24, 34);
    for (int y = 0; y < tile.height(); ++y)
      for (int x = 0; x < tile.width(); ++x) c.Fill(149 + 26 * k + x, 104 + y, 1, 1, tile.at(x, y));
  }
  static const char* const kEntries[4] = {"コンピュータと対戦", "通信対戦", "ヘルプ", "おわる"};
  for (int i = 0; i < 4; ++i) {
    c.Fill(165, 159 + 24 * i, 150, 17, kRowSelected);
    c.TextCentred(165, 159 + 24 * i, 150, 17, 13, kInk, kEntries[i]);
    c.Fill(0, 272 + 17 * i, 150, 17, kRowStrips[i]);
    c.TextCentred(0, 272 + 17 * i, 150, 17, 13, kWhiteInk, kEntries[i]);
  }
  c.Fill(356, 272, 44, 9, kLabelColour);
  c.TextCentred(356, 272, 44, 9, 9, kInk, "BEST");
  for (int d = 0; d < 10; ++d) {
    c.Fill(400 + 8 * d, 272, 8, 9, kDigitColours[d]);
    c.TextCentred(400 + 8 * d + 1, 272, 7, 9, 9, kInk, std::to_string(d));
  }
  return c.Gim();
}

}  // namespace

std::vector<table_members::Member> ModuleMembers() {
  using table_members::ToneBank;
  std::vector<table_members::Member> m;
  for (auto& member : table_members::KoikoiMembers()) {
    // The table plays more effects than koi-koi's bank holds; the title and the instructions are
    // the module's own.
    const bool own = member.first == "private/sound/se.tnd" || member.first == "private/image/title.gim" ||
                     member.first.rfind("public/image/info", 0) == 0;
    if (!own) m.push_back(std::move(member));
  }
  for (auto& member : Members()) m.push_back(std::move(member));
  m.push_back({"private/sound/se.tnd", ToneBank(kEffects, 660.0, 2205)});
  m.push_back({"private/image/title.gim", Title()});
  m.push_back({"private/sound/bgm03.tnd", ToneBank(1, 440.0, 22050)});
  for (int n = 1; n <= 8; ++n)
    m.push_back({"private/sound/char" + std::to_string(n) + "_se.tnd", ToneBank(kVoiceCues, 400.0 + 40 * n, 2205)});
  m.push_back({"private/image/config1.gim", ConfigBackground()});
  m.push_back({"private/image/config2.gim", ConfigMenus()});
  for (int i = 0; i < 5; ++i) m.push_back({"public/image/info" + std::to_string(i + 1) + ".gim", InfoPage(i).Gim()});
  for (int i = 0; i < 2; ++i) m.push_back({"private/image/help" + std::to_string(i + 1) + ".gim", TableHelpPage(i).Gim()});
  m.push_back({"public/image/rule.gim", RuleWindow()});
  return m;
}

}  // namespace mahjong_members
