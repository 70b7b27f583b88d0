// Writes the action game's disc data: placeholder pictures, legible and in distinct colours, in
// the archives of the data directory. Each archive is one table of entry names and the writers of
// their contents (kArchives below); a later screen adds its pictures to its archive's table.
//   krakel_disc FONT.ttf KRAKEL_DATA_DIR KRAKEL_DATASRC_DIR
//   krakel_disc save FONT.ttf OUTPUT.cpp   (the save dialog's pictures, compiled into the module)
// The battle's archives and the loose banks, stage and character models of the source directory are
// krakel_battle_data's; the menus' pictures krakel_menu_data's.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "games/krakel/data/krakel_battle_data.h"
#include "games/krakel/data/krakel_boss_data.h"
#include "games/krakel/data/krakel_custom_data.h"
#include "games/krakel/data/krakel_cutscene_data.h"
#include "games/krakel/data/krakel_direct_data.h"
#include "games/krakel/data/krakel_ending_movie.h"
#include "games/krakel/data/krakel_gimmick_data.h"
#include "games/krakel/data/krakel_menu_data.h"
#include "games/krakel/data/krakel_pb_data.h"
#include "games/krakel/data/krakel_story_pictures.h"
#include "games/krakel/data/krakel_room_pictures.h"
#include "games/krakel/data/krakel_save_pictures.h"
#include "games/krakel/data/krakel_versus_pictures.h"
#include "tools/archive_writer.h"
#include "tools/pictures/canvas.h"

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;
using Bytes = std::vector<std::uint8_t>;

const std::uint32_t kWhite = Rgba(255, 255, 255);

// The loading indicator's sheet: six frames of the pulsing icon (40 x 40 cells in two rows of
// three) and the caption in two parts below them, at the cells the indicator draws.
Bytes LoadingParts() {
  Canvas c(128, 128);
  const std::uint32_t colours[6] = {Rgba(220, 60, 60), Rgba(230, 150, 40), Rgba(210, 200, 40),
                                    Rgba(60, 170, 80), Rgba(60, 110, 220), Rgba(160, 70, 200)};
  for (int cell = 0; cell < 6; ++cell) {
    const int x = cell % 3 * 40, y = cell / 3 * 40;
    c.Fill(x + 2, y + 2, 36, 36, colours[cell]);
    c.Outline(x + 2, y + 2, 36, 36, 2, kWhite);
    c.TextCentred(x, y, 40, 40, 22, kWhite, std::to_string(cell + 1));
  }
  c.Fill(0, 80, 70, 24, Rgba(30, 60, 120));
  c.TextCentred(0, 80, 70, 24, 16, kWhite, "NOW");
  c.Fill(0, 104, 128, 24, Rgba(30, 100, 70));
  c.TextCentred(0, 104, 128, 24, 16, kWhite, "LOADING");
  return c.Gim();
}

// The online viewer's loading picture: a raw 512 x 272 frame of 32-bit pixels (557,056 bytes),
// held on screen while the viewer loads.
Bytes SiteLoading() {
  Canvas c(512, 272, Rgba(60, 20, 70));
  c.Outline(8, 8, 464, 256, 4, Rgba(240, 200, 60));
  c.TextCentred(0, 80, 480, 60, 32, kWhite, "OFFICIAL SITE");
  c.TextCentred(0, 150, 480, 40, 20, Rgba(240, 200, 60), "NOW LOADING");
  Bytes raw;
  for (std::uint32_t p : c.pixels())
    for (int i = 0; i < 4; ++i) raw.push_back(std::uint8_t(p >> (8 * i)));
  return raw;
}

using krakel::data::ArchiveTable;
using krakel::data::Member;

// Every archive of the data directory and its entries: the game's own, then the battle's.
std::vector<ArchiveTable> Archives() {
  std::vector<ArchiveTable> archives = {
      {"loading.arc", {{"lo_parts01.gim", LoadingParts}}},
      {"siteloadingpsp.arc", {{"nowloading.dat", SiteLoading}}},
      krakel::data::CreditArchive(),
  };
  for (ArchiveTable& scene : krakel::data::CutsceneArchives()) archives.push_back(std::move(scene));
  for (ArchiveTable& battle : krakel::data::BattleArchives()) archives.push_back(std::move(battle));
  // The menus' archives where no other part writes one of that name (the character and music
  // archives the battle shares keep the battle's members).
  for (ArchiveTable& menu : krakel::data::MenuArchives())
    if (std::none_of(archives.begin(), archives.end(), [&](const ArchiveTable& a) { return a.name == menu.name; }))
      archives.push_back(std::move(menu));
  return archives;
}

// The loose banks: the battle's, then the menus' of other names.
std::vector<Member> LooseBanks() {
  std::vector<Member> banks = krakel::data::SoundBanks();
  for (Member& menu : krakel::data::MenuSoundBanks())
    if (std::none_of(banks.begin(), banks.end(), [&](const Member& m) { return m.name == menu.name; }))
      banks.push_back(std::move(menu));
  return banks;
}

bool WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) std::fprintf(stderr, "krakel_disc: cannot write %s\n", path.c_str());
  return bool(out);
}

bool WriteArchive(const std::filesystem::path& path, const ArchiveTable& archive) {
  std::vector<tools::ArchiveFile> files;
  for (const Member& m : archive.members) files.push_back({m.name, m.write(), false});
  return WriteFile(path, tools::writeArchive(std::move(files)));
}

bool WriteLoose(const std::filesystem::path& dir, const std::vector<Member>& members) {
  bool ok = true;
  for (const Member& m : members) ok &= WriteFile(dir / m.name, m.write());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "save" && tools::pictures::OpenFont(argv[2]))
    return WriteKrakelSavePictures(argv[3]);
  if (argc != 4) {
    std::fprintf(stderr, "usage: krakel_disc FONT.ttf KRAKEL_DATA_DIR KRAKEL_DATASRC_DIR | save FONT.ttf OUTPUT.cpp\n");
    return 2;
  }
  if (!tools::pictures::OpenFont(argv[1])) {
    std::fprintf(stderr, "krakel_disc: cannot open the font %s\n", argv[1]);
    return 1;
  }
  bool ok = true;
  for (const ArchiveTable& archive : Archives()) ok &= WriteArchive(std::filesystem::path(argv[2]) / archive.name, archive);
  ok &= WriteLoose(argv[2], krakel::data::CutsceneMovies());
  ok &= WriteLoose(argv[2], krakel::data::EndingMovies());
  const std::filesystem::path datasrc = argv[3];
  ok &= WriteLoose(datasrc / "sound", LooseBanks());
  ok &= WriteLoose(datasrc / "map", krakel::data::MapModels());
  ok &= WriteLoose(datasrc / "char", krakel::data::CharacterModels());
  ok &= WriteLoose(datasrc / "char", krakel::data::BossEffectModels());
  ok &= WriteLoose(datasrc, krakel::data::AssetFiles());
  ok &= WriteLoose(datasrc, krakel::data::GimmickFiles());
  ok &= WriteLoose(datasrc, krakel::data::PressureBlockModels());
  ok &= WriteLoose(datasrc, krakel::data::SourcePictures());
  ok &= WriteLoose(datasrc, krakel::data::MenuPictures());
  ok &= WriteLoose(datasrc, krakel::data::StoryMenuPictures());
  ok &= WriteLoose(datasrc, krakel::data::RoomMenuPictures());
  ok &= WriteLoose(datasrc, krakel::data::VersusMenuPictures());
  ok &= WriteLoose(datasrc, krakel::data::CutsceneSourceFiles());
  ok &= WriteLoose(datasrc, krakel::data::DirectFiles());
  ok &= WriteLoose(datasrc, krakel::data::CustomPartFiles());
  ok &= WriteLoose(datasrc, krakel::data::CharaSelectFiles());
  return ok ? 0 : 1;
}
