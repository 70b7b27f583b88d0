// The printed faces of the playing cards: the rank and a small suit symbol in the top-left corner
// (the part a fanned hand shows), a large symbol in the middle, the court cards framed with their
// letter, and the joker named down its edge round a star. Spades and clubs print in black,
// hearts and diamonds in red.
#pragma once

#include <cstdint>

#include "tools/pictures/canvas.h"

namespace daifugo_members {

constexpr int kFaceWidth = 31, kFaceHeight = 47;  // pixels

constexpr uint32_t kFaceGround = tools::pictures::Rgba(252, 252, 246);
constexpr uint32_t kBlackInk = tools::pictures::Rgba(25, 25, 35), kRedInk = tools::pictures::Rgba(210, 25, 35);
constexpr uint32_t kJokerInk = tools::pictures::Rgba(130, 30, 170);

// The ink of suit 1-4 (spade, heart, diamond, club); the joker's for 0.
constexpr uint32_t SuitInk(int suit) { return suit == 0 ? kJokerInk : suit == 2 || suit == 3 ? kRedInk : kBlackInk; }

// Whether (u, v), both from -1 to 1 across a symbol's box, lies inside suit 1-4's symbol.
bool InSuitSymbol(int suit, double u, double v);

// The face of rank 1-13 (the ace to the king) of suit 1-4, or the joker (rank 14, suit 0); the
// font must be open.
tools::pictures::Canvas CardFace(int rank, int suit);

}  // namespace daifugo_members
