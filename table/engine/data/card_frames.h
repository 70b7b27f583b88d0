// Pictures that daifugo's and reversi's generators share: the title with its menu strips, score
// label and digits, the two configuration frame sheets, the character figures, the help pages and
// the controls picture. The font must have been opened (tools::pictures::OpenFont).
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
// A filled ellipse centred on (cx, cy).
void Ellipse(tools::pictures::Canvas& c, double cx, double cy, double rx, double ry, uint32_t colour);
// A filled arrow head in the w x h box, pointing up, down, left or right.
enum class Point { Up, Down, Left, Right };
void Arrow(tools::pictures::Canvas& c, int x, int y, int w, int h, Point to, uint32_t colour);

// A help page: its heading, up to six lines of what it explains, and the page indicator: the
// page's number of five between the arrows that turn it.
struct HelpSubject {
  const char* heading;
  const char* lines[6];
};
tools::pictures::Canvas HelpPage(int page, const HelpSubject& subject, uint32_t ground);

// The title picture with the game's name over `ground` and the menu items in the game's words;
// "img/Config1.gim" (its option tab named `optionsTab`) and "img/Config2.gim".
tools::pictures::Canvas CardTitle(const std::string& name, uint32_t ground);
std::vector<uint8_t> CardConfig1(const std::string& optionsTab);
std::vector<uint8_t> CardConfig2();
// Character n (1..8): the figure's head and shoulders, its four moods across (calm, glad, glum,
// surprised) and frame rows of 40 x 40 cells (open eyes, blinking, speaking), on a clear ground
// so the seat's colour shows behind it.
tools::pictures::Canvas CardCharacter(int n);

// The controls picture SELECT shows in a game: the console with its buttons, each control used
// called out with what it does, a line from the control to its text.
constexpr uint32_t kControlsGround = 0xFF2D4614, kConsoleBody = 0xFF302828;
struct Callout {
  int fromX, fromY, toX, toY, textX, textY;
  const char* text;
};
tools::pictures::Canvas ControlsPicture(const std::vector<Callout>& callouts);

// The members daifugo and reversi lay out alike: the engine's own (with `effects` tones in
// "sound/se.tnd"), the title named `name`, the configuration sheets, the characters, the help
// pages and the music banks. Each game adds its logos and its controls picture.
std::vector<Member> CardFrameMembers(const std::string& name, uint32_t titleGround, const std::string& optionsTab,
                                     const HelpSubject (&help)[5], int effects);

}  // namespace table_members
