// The battle's archives for the demo disc: music and effect banks, the battle menus and parts, the
// characters, the stage maps, the custom parts and the super bomb. Each archive is one table of
// member names and their writers (BattleArchives), so a later part adds its members there.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qmxtool {
class Model;
}  // namespace qmxtool

namespace krakel::data {

using Bytes = std::vector<std::uint8_t>;

struct Member {
  std::string name;
  std::function<Bytes()> write;
};

struct ArchiveTable {
  std::string name;  // file name with ".arc"
  std::vector<Member> members;
};

std::vector<ArchiveTable> BattleArchives();

// The characters' names as the menus and scenes write them, by base id: red, blue, yellow, green,
// pink; a hero's name is "ヒーロー" before it.
inline constexpr const char* kCharaNames[5] = {"レッド", "ブルー", "イエロー", "グリーン", "ピンク"};
inline constexpr const char* kHeroWord = "ヒーロー";

// A motion that turns node "spin" from -angle to angle and back (radians) over `seconds`: the
// to-and-fro of the menus' and the cutscenes' placeholder poses.
Bytes SwayMotion(float angle, float seconds);

// A character's figure as the battle draws its heroes: light grey boots, a body with two arms in
// `suit` (its material named `suitName`), a round helmet in `helmet` on the head node `head` with
// two white eyes on the side it faces (-z) and a white knob on top. `body` is the node the feet
// stand on (up is -y); the figure is 206 units tall.
void AddHeroFigure(qmxtool::Model& m, int body, int head, std::array<float, 4> suit, std::array<float, 4> helmet,
                   const std::string& suitName = "suit");
// The menus' and the scenes' standing figure below node `spin` (which their poses turn): the
// figure above, 1.8 times the battle's size, feet at y 170. A hero wears its colour whole; a plain
// character a white suit under a helmet in its colour.
void AddMenuFigure(qmxtool::Model& m, int spin, std::array<float, 4> suit, std::array<float, 4> helmet,
                   const std::string& suitName = "suit");

// The loose banks of the sound directory: every battle bank, by file name.
std::vector<Member> SoundBanks();
// The pictures of datasrc/ itself: the status display's sheets and the story banners.
std::vector<Member> SourcePictures();
// The loose models of datasrc/map/: every stage's models, by file name.
std::vector<Member> MapModels();

// The loose models of datasrc/char/: every character's model, each in colours of its own, the
// shadow, and every character's motions, each a pose of its own.
std::vector<Member> CharacterModels();

// The further assets of the stage set-up below datasrc/, by path ("kra/kra.qms.psp.qmr"): models,
// pictures and motions, each model and picture in colours of its own name.
std::vector<Member> AssetFiles();

}  // namespace krakel::data
