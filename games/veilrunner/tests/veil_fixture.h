// What the battle tests share: a host that keeps a model clock of its own (each model's motion
// advances by the frame's ticks, at its speed, to its end or round its loop), records sounds,
// shown models and log lines, and feeds the pad; draws of vlibRand answered by a test's script.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "games/veilrunner/play/veil_battle.h"

// When set, answers vlibRand(n) in place of the generator.
extern std::function<std::uint32_t(int n)> scriptedRand;
// Nothing ever spawns: the hole draw is 0 and the spawn draw below 50.
std::uint32_t noSpawns(int n);

// The heroine's swing motions last 0.3 s here (18 ticks), her other motions 1 s.
constexpr float kSwingSeconds = 0.3f;

class FakeHost : public VeilBattleHost {
 public:
  struct Motion {
    VeilClip clip;
    float time = 0;
  };
  int Vcount() override { return vcount; }
  bool ReadPad(std::uint32_t* pressed) override;
  void Se(int entry) override { sounds.push_back(entry); }
  void BgmStop() override { ++bgmStops; }
  void Play(VeilModel model, int index, const VeilClip& clip) override;
  float Time(VeilModel model, int index) override { return motions[{model, index}].time; }
  int Current(VeilModel model, int index) override { return motions[{model, index}].clip.motion; }
  float Length(VeilModel model, int motion) override;
  void Show(VeilModel model, int index, bool shown) override;
  void SetPlayCamera(int) override { cameraTicks.push_back(vcount - startVcount); }
  void AttachModels(const veil_btlMain&) override { ++attachments; }
  void SparkCreate(int hole) override { sparkEvents.push_back("create " + std::to_string(hole)); }
  void SparkShow(int hole) override { sparkEvents.push_back("show " + std::to_string(hole)); }
  void SparkRemove(int hole) override { sparkEvents.push_back("remove " + std::to_string(hole)); }
  void Trace(const char* line) override { traces.emplace_back(line); }

  bool InWorld(VeilModel model, int index) const { return shown.count({model, index}) != 0; }
  // Advances every motion by `ticks`.
  void Advance(int ticks);

  int vcount = 1000, startVcount = 1000;
  std::uint32_t pad = 0;
  bool padFails = false;
  std::vector<int> sounds;
  int bgmStops = 0, attachments = 0;
  std::vector<int> cameraTicks;
  std::vector<std::string> sparkEvents, traces;
  std::map<std::pair<VeilModel, int>, Motion> motions;
  std::set<std::pair<VeilModel, int>> shown;
};

// A battle on a fake host; frames of `ticks` vertical blanks with a pad pressed word.
struct Battle {
  explicit Battle(int difficulty = 0);
  void Frame(std::uint32_t pressed = 0, int ticks = 2);
  // Frames until the battle reaches play (the entrance and count-down over).
  void ToPlay();
  // Frames until `done` holds; false when `limit` frames pass first.
  bool Until(const std::function<bool()>& done, int limit = 100000, std::uint32_t pressed = 0);
  int Ticks() const { return host.vcount - host.startVcount; }

  FakeHost host;
  veil_btlMain b;
};

// The button of hole i.
std::uint32_t holeButton(int hole);

// The next spawn attempt puts an enemy of `kind` in `hole` (a decoy when spawnCount is 8 or more
// and `decoy`); no other enemy spawns afterwards.
void scriptOneSpawn(int hole, int kind, bool decoy = false);
// The spawn log lines of a run: play frame, hole, kind, decoy.
struct SpawnLine {
  int frame, hole, kind, decoy;
  bool operator==(const SpawnLine&) const = default;
};
std::vector<SpawnLine> spawnLines(const std::vector<std::string>& traces);
