/*
 * Builds a labelled overview picture from PNG screenshots. KeepShot copies single shots into a
 * folder, FolderShots lists such a folder in natural order, and WriteSheet lays the shots out at
 * half size in a grid; WriteModuleSheet joins the last two. Files are written under a random
 * ".part" name and then renamed, so the final name does not show a half-written picture, and
 * FolderShots passes over the ".part" files.
 */
#include "tools/contact_sheet/contact_sheet.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "tools/pictures/canvas.h"
#include "tools/pictures/png_reader.h"
#include "tools/pictures/png_writer.h"

namespace tools::contact_sheet {

namespace {

namespace fs = std::filesystem;
using tools::pictures::Rgba;

constexpr int kColumns = 4;
constexpr int kGap = 8;          // pixels between and around the cells
constexpr int kLabelHeight = 14;  // pixels of the label's text

// Half size: each sheet pixel is the mean of a 2 x 2 block of the screenshot.
void DrawHalf(const tools::pictures::PngPicture& shot, int left, int top, tools::pictures::Canvas* sheet) {
  // An odd last row or column is dropped, which agrees with the width / 2 and height / 2 that size
  // the cells.
  for (int y = 0; y + 1 < shot.height; y += 2) {
    for (int x = 0; x + 1 < shot.width; x += 2) {
      std::uint32_t mean = 0;
      // Channels are summed one at a time so no carry spills into the next; the top byte is left
      // out and set opaque below.
      for (int channel = 0; channel < 24; channel += 8) {
        const std::uint32_t sum = (shot.At(x, y) >> channel & 0xFF) + (shot.At(x + 1, y) >> channel & 0xFF) +
                                  (shot.At(x, y + 1) >> channel & 0xFF) + (shot.At(x + 1, y + 1) >> channel & 0xFF);
        mean |= (sum / 4) << channel;
      }
      sheet->Fill(left + x / 2, top + y / 2, 1, 1, mean | 0xFF000000u);
    }
  }
}

// Numbers compare by value, the rest by character.
bool NaturalLess(const std::string& a, const std::string& b) {
  // Walks both names together, so "shot9" sorts before "shot10", where plain character order would
  // reverse them.
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
      while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
      const unsigned long long x = std::stoull(a.substr(i, ei - i)), y = std::stoull(b.substr(j, ej - j));
      if (x != y) return x < y;
      // Equal numbers may differ in digit count, so each index skips its own run; "7" and "07"
      // compare equal.
      i = ei, j = ej;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i, ++j;
    }
  }
  // One name is used up here, and the one with less left comes first.
  return a.size() - i < b.size() - j;
}

}  // namespace

// False for no shots, a font that does not open or an unreadable picture, in each case before
// anything is written.
bool WriteSheet(const std::vector<Shot>& shots, const std::string& fontFile, const std::string& out) {
  if (shots.empty() || !tools::pictures::OpenFont(fontFile.c_str())) return false;
  std::vector<tools::pictures::PngPicture> pictures(shots.size());
  int cellWidth = 0, cellHeight = 0;
  // Every picture is loaded before drawing, because the largest one sets the size of all cells.
  for (std::size_t i = 0; i < shots.size(); ++i) {
    if (!tools::pictures::readPng(shots[i].png, &pictures[i])) return false;
    cellWidth = std::max(cellWidth, pictures[i].width / 2);
    cellHeight = std::max(cellHeight, pictures[i].height / 2);
  }
  const int columns = std::min<int>(kColumns, int(shots.size()));
  // Rounds up: five shots need two rows.
  const int rows = (int(shots.size()) + kColumns - 1) / kColumns;
  // For 480 x 272 shots the steps are 248 and 166. The label starts 4 pixels below the cell and
  // leaves 12 before the next row.
  const int stepX = cellWidth + kGap, stepY = cellHeight + kLabelHeight + 2 * kGap;
  tools::pictures::Canvas sheet(kGap + columns * stepX, kGap + rows * stepY, Rgba(48, 48, 56));
  for (std::size_t i = 0; i < shots.size(); ++i) {
    // With those steps shot 5 is in column 1 of row 1, at left 256 and top 174.
    const int left = kGap + int(i) % kColumns * stepX, top = kGap + int(i) / kColumns * stepY;
    DrawHalf(pictures[i], left, top, &sheet);
    sheet.Text(left, top + cellHeight + kGap / 2, kLabelHeight, Rgba(240, 240, 240), shots[i].label, cellWidth);
  }
  const std::vector<std::uint8_t> png = tools::pictures::writePng(sheet.width(), sheet.height(), sheet.pixels());
  // A name of this writer's own: tests of one module draw its sheet at the same time, and a shared
  // name would let one rename the other's half-written file or find it gone.
  const std::string part = out + "." + std::to_string(std::random_device{}()) + ".part";
  // The temporary stream closes at the end of this statement, so the data is flushed before the
  // rename.
  std::ofstream(part, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  std::error_code error;
  fs::rename(part, out, error);
  return !png.empty() && !error;
}

std::vector<Shot> FolderShots(const std::string& folder) {
  std::vector<Shot> shots;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".png") shots.push_back({entry.path().string(), entry.path().stem().string()});
  }
  // Directory iteration has no set order, so the sort fixes the order on the sheet.
  std::sort(shots.begin(), shots.end(), [](const Shot& a, const Shot& b) { return NaturalLess(a.label, b.label); });
  return shots;
}

bool KeepShot(const std::string& shot, const std::string& folder, const std::string& name) {
  std::error_code error;
  fs::create_directories(folder, error);
  // The part file is in the target folder, so the rename stays within one file system and replaces
  // an older shot of that name in one step.
  const fs::path part = fs::path(folder) / (name + "." + std::to_string(std::random_device{}()) + ".part");
  fs::copy_file(shot, part, fs::copy_options::overwrite_existing, error);
  if (!error) fs::rename(part, fs::path(folder) / (name + ".png"), error);
  if (error) fs::remove(part, error);
  return !error;
}

// A folder without PNG files gives false, as WriteSheet refuses an empty list.
bool WriteModuleSheet(const std::string& module, const std::string& folder) {
  fs::create_directories(COLLECTION_SHEETS_DIR);
  return WriteSheet(FolderShots(folder), COLLECTION_GOTHIC_FONT, std::string(COLLECTION_SHEETS_DIR "/") + module + ".png");
}

}  // namespace tools::contact_sheet
