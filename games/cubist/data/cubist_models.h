// The cube puzzle's 3D models, motions and their pictures for the demo disc.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/archive_writer.h"

namespace cubist::data {

// A square picture in one colour with its label and a white rim.
std::vector<std::uint8_t> Labelled(const std::string& label, std::uint32_t colour, int side = 64);
// A texture of one colour with a white border and an inner frame, for surfaces of the 3D scene,
// where a label would read as a stray name.
std::vector<std::uint8_t> Tile(std::uint32_t colour, int side = 64);

// Everything "cubist_main.arc" holds: cubes, marks, effects, floors, the menu box and the theme
// pictures.
std::vector<tools::ArchiveFile> MainModels();

// The figure of character c (0..8) and its seven motions.
std::vector<tools::ArchiveFile> CharacterModels(int character);

}  // namespace cubist::data
