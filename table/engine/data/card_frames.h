// Placeholder pictures that daifugo's and reversi's generators share: the title with its menu
// strips, score label and digits, the two configuration frame sheets, the character faces, plain
// labelled screens and help pages. The font must have been opened (tools::pictures::OpenFont).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "table/engine/data/engine_members.h"
#include "tools/pictures/canvas.h"

namespace table_members {

// The title's score digit d: light ink on a dark ground of its own, its corner that colour.
constexpr uint32_t TitleDigitGround(int d) { return 0xFF281400u | uint32_t(8 * d); }

// A labelled, outlined box (label size 0: fitted to the box's height).
void LabelledBox(tools::pictures::Canvas& c, int x, int y, int w, int h, uint32_t colour, const std::string& label,
                 int size = 0);
// A full screen of one colour, outlined, with a large label.
std::vector<uint8_t> Screen(uint32_t ground, const std::string& label);

// A help page: its heading, three lines of what it explains and the page number.
struct HelpSubject {
  const char* heading;
  const char* lines[3];
};
std::vector<uint8_t> HelpPage(int page, const HelpSubject& subject, uint32_t ground);

// The title picture with the game's name; "img/Config1.gim" and "img/Config2.gim".
std::vector<uint8_t> CardTitle(const std::string& name);
std::vector<uint8_t> CardConfig1();
std::vector<uint8_t> CardConfig2();
// Character n (1..8): four moods across, frame rows of 40 x 40 cells.
std::vector<uint8_t> CardCharacter(int n);

// The members daifugo and reversi lay out alike: the engine's own (with `effects` tones in
// "sound/se.tnd"), the logos, the title, the configuration sheets, the characters, the help pages,
// the controls picture and the music banks.
std::vector<Member> CardFrameMembers(const std::string& name, const HelpSubject (&help)[5], int effects);

}  // namespace table_members
