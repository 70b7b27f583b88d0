// Writes the launcher's disc data: the scrambled archive topmenu_psp.arc (a panel per slot in its
// own colour with the game's name, the menu parts, the pop-up window and the loading picture) and
// the five sound banks; or, with "icons", the save dialog's pictures as a C++ source; or, with
// "packages", the game-sharing packages of the small games and table games.
//
//   launcher_disc disc FONT DATA_DIR MODULES  (the modules on the disc, paths under USRDIR joined
//                                             by ';': the other games' panels say they are missing)
//   launcher_disc packages FONT SRC_DIR  (topmenu/src: one NAME.dat a slot from 3 to 17)
//   launcher_disc icons FONT OUTPUT.cpp
//   launcher_disc stick FONT MS_DIR   (a Memory Stick whose system data holds position 3)
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "launcher/data/slot_colours.h"
#include "launcher/launcher.h"
#include "tools/archive_writer.h"
#include "tools/mssave/mssave.h"
#include "tools/pictures/canvas.h"
#include "tools/pictures/png_writer.h"
#include "tools/tnxd/tnxdtone.h"

namespace {

constexpr char kUsrDir[] = "disc0:/PSP_GAME/USRDIR/";

using tools::pictures::Canvas;
using tools::pictures::Rgba;
using tools::pictures::writePng;

const char* const kSlotNames[19] = {
    "DICE PUZZLE", "CUBE PUZZLE", "ACTION GAME", "DICE GAMBLING", "BLOCK GAME", "NINJA ACTION",
    "PARTY TOOLS", "NUMBER PUZZLE", "CARD JANKEN", "DARTS", "BOWLING", "SHOOTING", "TABLE TENNIS",
    "SHOGI", "REVERSI", "MAHJONG", "KOI-KOI", "DAIFUGO", "ONLINE VIEWER"};

// Slot n's panel: the game's name in the upper half, clear of the prompt and the sub menu that the
// carousel draws over the lower half; a game whose module is not on the disc says so under it, in
// a white frame. Only the panel colour, white and the shades between them are used, so that the
// picture keeps a palette and the nineteen panels fit the launcher's texture memory together.
std::vector<std::uint8_t> SlotPicture(int n, bool onDisc) {
  const launcher_data::SlotRgb c = launcher_data::slotColour(n);
  Canvas canvas(480, 256, Rgba(c.r, c.g, c.b));
  canvas.TextCentred(0, 24, 480, 88, 40, Rgba(255, 255, 255), kSlotNames[n]);
  if (!onDisc) {
    const launcher_data::NoteBox& note = launcher_data::kMissingNote;
    canvas.Outline(note.x, note.y, note.width, note.height, 2, Rgba(255, 255, 255));
    canvas.TextCentred(note.x, note.y, note.width, note.height, 20, Rgba(255, 255, 255), "NOT ON THIS DISC");
  }
  return canvas.Gim();
}

// The menu parts at the carousel's region coordinates.
std::vector<std::uint8_t> PartsPicture() {
  Canvas c(512, 512, Rgba(0, 0, 0, 0));
  c.Outline(1, 1, 480, 272, 6, Rgba(230, 230, 230));               // frame overlay, clear inside
  c.Fill(288, 280, 216, 40, Rgba(255, 200, 40));                    // highlight bar
  c.Fill(299, 322, 54, 16, Rgba(20, 20, 20, 200));                  // hint
  c.TextCentred(299, 322, 54, 16, 12, Rgba(255, 255, 255), "X BACK");
  c.Fill(8, 356, 248, 24, Rgba(0, 0, 0, 160));                      // prompt
  c.TextCentred(8, 356, 248, 24, 18, Rgba(255, 255, 120), "PRESS START");
  for (int x : {200, 232}) {
    c.Fill(x, 384, 24, 24, Rgba(255, 255, 255));                    // arrows
    c.Fill(x, 410, 24, 24, Rgba(255, 255, 160));                    // their glows
  }
  c.TextCentred(200, 384, 24, 24, 18, Rgba(0, 0, 0), "^");
  c.TextCentred(232, 384, 24, 24, 18, Rgba(0, 0, 0), "v");
  const struct {
    int y;
    const char* text;
  } labels[] = {{412, "SHARING"}, {440, "NORMAL"}, {468, "MULTI PLAY"}};
  for (const auto& l : labels) {
    c.Fill(8, l.y, 184, 24, Rgba(30, 60, 140));
    c.TextCentred(8, l.y, 184, 24, 18, Rgba(255, 255, 255), l.text);
  }
  return c.Gim();
}

std::vector<std::uint8_t> WindowPicture() {
  Canvas c(256, 256, Rgba(0, 0, 0, 0));
  c.Fill(1, 1, 249, 81, Rgba(20, 40, 110));
  c.Outline(1, 1, 249, 81, 3, Rgba(240, 240, 240));
  c.Fill(1, 83, 135, 81, Rgba(20, 90, 60));
  c.Outline(1, 83, 135, 81, 3, Rgba(240, 240, 240));
  return c.Gim();
}

// A raw 512 x 272 frame of 32-bit pixels.
std::vector<std::uint8_t> LoadingPicture() {
  Canvas c(512, 272, Rgba(10, 10, 40));
  c.TextCentred(0, 100, 480, 72, 36, Rgba(255, 255, 255), "NOW LOADING");
  std::vector<std::uint8_t> out;
  for (std::uint32_t p : c.pixels())
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(p >> (8 * i)));
  return out;
}

// One bank of one wave: a tone of `hz` for `samples`, looping for the music, fading otherwise.
std::vector<std::uint8_t> Bank(double hz, int samples, bool loop) {
  std::vector<std::int16_t> pcm;
  tnxd::addTone(pcm, 0, samples, hz, 6000, loop ? 1.0 : 0.0);
  return tnxd::writeToneBank(pcm, loop);
}

bool Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& data) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  return bool(out);
}

// Whether slot n's module is among the disc's modules (paths under USRDIR, separated by ';').
bool OnDisc(int n, const std::string& modules) {
  const char* path = launcherModuleTable[n];
  if (path == nullptr) return false;
  const std::string relative = std::string(path).substr(std::strlen(kUsrDir));
  return (";" + modules + ";").find(";" + relative + ";") != std::string::npos;
}

int WriteDisc(const std::filesystem::path& dir, const std::string& modules) {
  std::vector<tools::ArchiveFile> files;
  for (int n = 0; n < 18; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "games%03d.gim", n + 1);
    files.push_back({name, SlotPicture(n, OnDisc(n, modules)), true});
  }
  files.push_back({"webviewer.gim", SlotPicture(18, true), true});
  files.push_back({"tm_parts10.gim", PartsPicture(), true});
  files.push_back({"tm_parts09.gim", WindowPicture(), true});
  files.push_back({"nowloading.dat", LoadingPicture(), true});
  bool ok = Write(dir / "topmenu_psp.arc", tools::writeArchive(std::move(files)));
  ok = ok && Write(dir / "topmenu/PSP_title.tnd", Bank(330.0, 44100 / 4 / 28 * 28, true));
  const struct {
    const char* name;
    double hz;
  } effects[] = {{"MGSE017", 880.0}, {"MGSE023", 1320.0}, {"MGSE028", 440.0}, {"MGSE042", 660.0}};
  for (const auto& e : effects) ok = ok && Write(dir / "topmenu" / (std::string(e.name) + ".tnd"), Bank(e.hz, 4410, false));
  return ok ? 0 : 1;
}

int WriteIcons(const char* output) {
  Canvas icon(144, 80, Rgba(200, 120, 30));
  icon.Outline(0, 0, 144, 80, 4, Rgba(255, 255, 255));
  icon.TextCentred(0, 0, 144, 80, 24, Rgba(255, 255, 255), "EXTRA");
  Canvas background(480, 272, Rgba(40, 20, 80));
  background.TextCentred(0, 0, 480, 272, 48, Rgba(200, 180, 255), "EXTRA SYSTEM DATA");
  std::FILE* f = std::fopen(output, "w");
  if (f == nullptr) return 1;
  std::fprintf(f, "// Written by launcher_disc: the save dialog's pictures.\n#include \"launcher/launcher_icons.h\"\n");
  tools::pictures::writeCArray(f, "launcherSaveIcon", writePng(icon.width(), icon.height(), icon.pixels()));
  tools::pictures::writeCArray(f, "launcherSaveBackground", writePng(background.width(), background.height(), background.pixels()));
  return std::fclose(f) == 0 ? 0 : 1;
}

int WriteStick(const std::filesystem::path& ms) {
  tools::mssave::Save save;
  save.folder = "QRTZ40029-00";
  save.data.assign(3844, 0);
  save.data[0] = 3;
  save.title = "EXTRA";
  save.savedataTitle = "EXTRAシステムデータ";
  save.key = tools::mssave::kEngineSaveKey;
  return tools::mssave::write(ms, save) ? 0 : 1;
}

// A game-sharing package, a placeholder format of ours (the receiving console only stores it):
//   bytes 0-3    "VSHP"
//   bytes 4-7    format version 1, little-endian
//   bytes 8-11   the slot, little-endian
//   bytes 12-43  the package's name (its file name without ".dat"), NUL-padded
//   bytes 44-47  the payload's size in bytes (4096 + 256 x slot), little-endian
//   bytes 48-    the payload: a byte stream of a 32-bit linear congruential generator seeded with
//                the FNV-1a hash of the name, so that every package differs throughout
constexpr int kFirstPackageSlot = 3;
const char* const kPackageNames[] = {"pebblo", "block",     "veilrunner", "party",    "digito",
                                     "card",   "darts",     "bowling",    "shooting", "tablespin",
                                     "tgShogi", "tgReversi", "tgMajyan",  "tgKoikoi", "tgDaifugo"};

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

std::vector<std::uint8_t> SharingPackage(int slot, const std::string& name) {
  std::vector<std::uint8_t> out = {'V', 'S', 'H', 'P'};
  PutU32(out, 1);
  PutU32(out, std::uint32_t(slot));
  std::string padded = name;
  padded.resize(32, '\0');
  out.insert(out.end(), padded.begin(), padded.end());
  const std::uint32_t size = 4096 + 256 * std::uint32_t(slot);
  PutU32(out, size);
  std::uint32_t state = 2166136261u;
  for (char c : name) state = (state ^ std::uint8_t(c)) * 16777619u;
  for (std::uint32_t i = 0; i < size; ++i) {
    state = state * 1664525u + 1013904223u;
    out.push_back(std::uint8_t(state >> 24));
  }
  return out;
}

int WritePackages(const std::filesystem::path& dir) {
  bool ok = true;
  int slot = kFirstPackageSlot;
  for (const char* name : kPackageNames) {
    ok = ok && Write(dir / (std::string(name) + ".dat"), SharingPackage(slot, name));
    ++slot;
  }
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || !tools::pictures::OpenFont(argv[2])) {
    std::fprintf(stderr, "usage: launcher_disc disc|icons|stick|packages FONT OUTPUT [MODULES] (the font must be readable)\n");
    return 2;
  }
  const std::string mode = argv[1];
  if (mode == "icons") return WriteIcons(argv[3]);
  if (mode == "stick") return WriteStick(argv[3]);
  if (mode == "packages") return WritePackages(argv[3]);
  return WriteDisc(argv[3], argc > 4 ? argv[4] : "");
}
