// The battle's archives, music, sound effects and stage assets: which archives a battle needs by
// game type, mode and players, their loading through the engine's data layer, the battle's sound
// banks by battle sound index, and the stage's models and light.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/vlibfile.h"

namespace vlib::graphics {
class v3dModel;
}

constexpr int kBtlArcHandles = 20;   // archives a battle keeps
constexpr int kBtlSeCount = 72;      // battle sound indices
constexpr int kBtlSeCommon = 52;     // indices filled in every battle
constexpr int kBtlMembers = 5;       // network members, player slots 0..4
constexpr int kBtlWornParts = 3;     // custom parts a hero wears

// Who plays: what the archive lists depend on.
struct BtlArcParty {
  int gameType;
  int mode;
  int memberCount;                         // network members (mode 1), else 1
  int chara[kBtlMembers];                  // member characters (mode 1), else [0] player 0's
  int parts[kBtlMembers][kBtlWornParts];   // worn part numbers, 0 none
};
// The party of the battle that the setup record and the game data describe.
BtlArcParty BtlArcPartyOfBattle();

// The archives a battle loads, in three groups waited for in turn: the music archive; the sound
// effect archives; the battle menus and parts, the characters, the map and the custom parts.
struct BtlArcGroups {
  std::vector<std::string> music, effects, battle;
};
BtlArcGroups BtlArcNames(const BtlArcParty& party);
// The map archive's number (map01psp.arc is 1) of a game type; 0 for an unknown type.
int BtlArcMapNumber(int gameType);
// The music bank of a game type; story types 0..4 take the rotation 0..2.
const char* BtlMusicBankName(int gameType, int rotation);
// The bank name of every battle sound index (null: that index stays empty).
void BtlSeBankNames(const BtlArcParty& party, const char* out[kBtlSeCount]);

// Loads the archives and banks; 1 when everything is loaded, 0 when an archive failed.
int LoadArc(int gameType);
// Makes the stage record and loads the stage's models and light; 0, or -1 on failure.
int LoadStage(int gameType);
// An asset of the stage set-up beyond the stage's own models: a model with its motions (shown on
// the field, or a template that the battle objects copy) or a picture of the texture registry.
struct BtlStageAsset {
  const char* dir;                   // below datasrc/: "map/", "kra/", "font/", ...
  std::string file;                  // the model or picture file
  std::string name;                  // a picture's registry name; empty for a model
  std::vector<std::string> motions;  // motion files in slot order
  bool inWorld;
  // Loaded in the same set-up step as the asset before it: no set-up frame runs after it.
  bool sameStep = false;
};
// The assets of a game type, mode and player 0's character, in loading order.
std::vector<BtlStageAsset> BtlStageAssetsOf(int gameType, int mode, int chara0);
// The looping motion of a type's stage model ("" none).
const char* BtlStageMotionOf(int gameType);

// The story banners of a game type: up to three picture names and their files (empty: none).
struct BtlBanner {
  std::string name, file;
};
std::vector<BtlBanner> BtlBannersOf(int gameType);
// The texture index of story banner 0..2 of the stage, -1 when it has none.
int BtlStageGetBanner(int n);
// A model from the data directory with its motions in slots 0, 1, ..., waited for a frame at a
// time; null (logged) when its file is missing or damaged. A missing motion leaves its slot empty.
vlib::graphics::v3dModel* BtlLoadModel(const char* file, const std::vector<std::string>& motions = {});
// A model the stage set-up loaded beyond the stage's own (a template the battle objects copy),
// by its file name; null when it is not loaded.
vlib::graphics::v3dModel* BtlStageGetExtra(const std::string& file);
// The stage's own models: 0 the sky, 1 the stage, 2 the second model; null when not loaded.
vlib::graphics::v3dModel* BtlStageGetModel(int n);
// Releases what LoadStage loaded.
void BtlStageAssetsRelease();

// The handles of the archives started for the battle (0 = none), kept across a retried battle.
vlibDataHandle* BtlArcHandles();
// Unloads every kept archive and empties the table.
void BtlArcUnloadAll();

int BtlPlaySe(int index);
// Hears every battle sound asked for, loaded or not (the headless checks of what a frame played).
void BtlSetSeListener(void (*listener)(int index));
void BtlReleaseSe();
int BtlGetMusicBank();
// Releases the battle music's bank (the battle's end).
void BtlReleaseMusic();

// The stage light of a game type: ambient colour and fog (far 0 = no fog).
struct BtlStageLight {
  float ambient[4];
  float fog[4];
  float fogNear, fogFar;
};
BtlStageLight BtlStageLightOf(int gameType);
