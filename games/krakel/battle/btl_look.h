// How the bombs, their fuse sparks, the blasts and the door's glow look: the model files of the
// bomb model entries and the picture names of the particles. One table, read by the battle that
// draws them and by the disc's writer that makes them.
#pragma once

#include <cstdio>
#include <string>

// The bomb model entries of the battle's model table: 190 every bomb without one of its own, 191
// piercing, 192 bouncing, 193..196 the special bombs of types 9..12.
constexpr int kBombEntryFirst = 190;
constexpr int kBombEntries = 7;
constexpr int kBombMotions = 3;   // motion 0 is the fuse's pulse, played in a loop
constexpr char kBombModelDir[] = "kra/";

// The model file stem of each entry: the stage's three bomb models, then names of our own for
// the special bombs.
constexpr const char* kBombModelStems[kBombEntries] = {"kra", "kkra", "ykra", "skra09", "skra10", "skra11", "skra12"};

// The special bombs' models travel in the archives that come with their heroes: each in its
// hero's battle archives (characters 5..8, types 9..12), all of them in the super bomb's archive
// of the versus battles. A battle loads those it can meet.
constexpr int kSpecialBombFirstEntry = 193;
constexpr const char kSpecialBombArchive[] = "superbombpsp";
constexpr const char kHeroColours[] = "RBYGP";  // characters 5..9

// The model entry a bomb type is drawn with.
constexpr int BtlBombModelEntry(int type) {
  switch (type) {
    case 3: return 191;
    case 2: return 192;
    case 9: return 193;
    case 10: return 194;
    case 11: return 195;
    case 12: return 196;
    default: return kBombEntryFirst;
  }
}
inline std::string BtlBombModelFile(int entry) {
  const int n = entry - kBombEntryFirst;
  return std::string(kBombModelStems[n >= 0 && n < kBombEntries ? n : 0]) + ".qms.psp.qmr";
}
// Motion m (0..2) of an entry: the stem with "_01".."_03".
inline std::string BtlBombMotionFile(int entry, int m) {
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "_%02d", m + 1);
  const int n = entry - kBombEntryFirst;
  return std::string(kBombModelStems[n >= 0 && n < kBombEntries ? n : 0]) + suffix + ".qms.qmm";
}

// The fuse spark: four pictures, one after another.
constexpr int kSparkPictures = 4;
inline std::string BtlSparkPicture(int n) {
  char name[24];
  std::snprintf(name, sizeof name, "e_spa_%02d", n);
  return name;
}

// A blast's pictures: the ignition's four (0..3), then the flame's seven (4..10). The long burn
// has a set of its own, named like the first with a 2.
constexpr int kBlastIgnitionPictures = 4;
constexpr int kBlastFlamePictures = 7;
constexpr int kBlastPictures = kBlastIgnitionPictures + kBlastFlamePictures;
inline std::string BtlBlastPicture(int set, int n) {
  char name[40];
  std::snprintf(name, sizeof name, "e_blast%02d_%02d", set + 1, n);
  return name;
}

// The open door's glow and sparkle take one picture.
constexpr char kDoorGlowPicture[] = "wap03";
