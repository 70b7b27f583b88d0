// The printed faces of the flower cards: each month's plant in a shape and colour of its own with
// the month's kanji numeral in the corner, and the card's kind at a glance: a red sun with 光 for a
// bright, a creature for an animal, a slanted ribbon (red, blue, or red with its verse) for a
// ribbon, the plant alone for plain cards. The small faces of the capture piles are the faces
// shrunk by half.
#pragma once

#include <cstdint>

#include "tools/pictures/canvas.h"

namespace koikoi_members {

constexpr int kFaceWidth = 32, kFaceHeight = 48;  // pixels

constexpr uint32_t kPaper = tools::pictures::Rgba(246, 240, 222);
constexpr uint32_t kSun = tools::pictures::Rgba(214, 36, 36);
constexpr uint32_t kRedRibbon = tools::pictures::Rgba(220, 40, 40), kBlueRibbon = tools::pictures::Rgba(40, 70, 200);
constexpr uint32_t kCreature = tools::pictures::Rgba(70, 50, 40);
// Each month's plant ink (pine, plum, cherry, wisteria, iris, peony, bush clover, pampas,
// chrysanthemum, maple, willow, paulownia).
constexpr uint32_t kPlantInks[12] = {
    tools::pictures::Rgba(30, 110, 50),  tools::pictures::Rgba(200, 40, 90),  tools::pictures::Rgba(250, 150, 190),
    tools::pictures::Rgba(140, 80, 200), tools::pictures::Rgba(80, 60, 170),  tools::pictures::Rgba(230, 60, 120),
    tools::pictures::Rgba(190, 70, 60),  tools::pictures::Rgba(200, 160, 60), tools::pictures::Rgba(240, 200, 30),
    tools::pictures::Rgba(230, 90, 20),  tools::pictures::Rgba(100, 170, 60), tools::pictures::Rgba(120, 90, 170)};

// A filled disc of radius r centred on (cx, cy), in pixels.
void Disc(tools::pictures::Canvas& c, double cx, double cy, double r, uint32_t ink);

// The face of card 0-47 at kFaceWidth x kFaceHeight; the font must be open.
tools::pictures::Canvas CardFace(int card);

// The face shrunk to half its size (each pixel the mean of four).
tools::pictures::Canvas SmallFace(const tools::pictures::Canvas& face);

}  // namespace koikoi_members
