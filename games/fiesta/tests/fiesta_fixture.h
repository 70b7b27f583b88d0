// What the party tests share: a host that records sprites, sounds, motions and traces, plays a
// scripted pad and a scripted generator, and answers archive loads with set statuses.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "games/fiesta/app/fiesta.h"

// The arguments of one Sprite call. The fields follow the parameter order, because Sprite fills
// them by position.
struct SpriteCall {
  int layer;
  FiRect screen, picture;
  int texture;
  FiColour colour;
  int order;
};

// The arguments of one PlayMotion call, without the model, which is the key in lastMotion, and
// without the final float.
struct MotionCall {
  int motion;
  bool loop;
  float start, end;
};

// Stands in for the real host so that tools run without screen, sound or files. Tests set the
// script members before updating a tool and read the record members afterwards. Calls whose
// effects are not recorded have empty bodies or return a fixed success.
class RecordingHost : public FiHost {
 public:
  // Pad, generator and archives.
  std::deque<FiPad> pads;  // one a read; empty reads give no buttons
  std::deque<int> rands;   // one a call; when empty, 0
  // The limit passed to each Rand call, in order, so its size is also the number of draws.
  std::vector<int> randLimits;
  std::map<std::string, int> archiveStatus;  // by name; missing: ready
  // What the screens did.
  std::vector<int> se;
  // What is queued now, not a history: ClearLayer takes its layer's sprites out again, while
  // sounds and traces only grow.
  std::vector<SpriteCall> sprites;
  std::vector<std::string> traces;
  // Bank handles in call order; comparing the two lists shows which banks are still held.
  std::vector<int> loadedBanks, releasedBanks;
  // The bank and whether it was played as music.
  std::vector<std::pair<int, bool>> bankPlays;
  std::vector<std::string> bankNames;
  int musicStops = 0, seStops = 0, steps = 0;
  std::vector<int> musicVolumes;
  std::map<int, std::string> modelFile;
  // By model, then by motion index.
  std::map<int, std::map<int, std::string>> motionFile;
  // Only the latest motion of each model; a new PlayMotion replaces the entry.
  std::map<int, MotionCall> lastMotion;
  std::map<int, float> scale;
  std::map<int, std::vector<float>> position;
  std::set<int> inWorld;
  // Nodes named here make PlaceOnNode fail; it succeeds for others.
  std::set<std::string> missingNodes;
  std::vector<std::string> listRows;
  // Starts at 1 so that 0 can mean no model, which CopyModel and AddModel rely on.
  int nextModel = 1;

  int Rand(int n) override;
  bool ReadPad(FiPad* pad) override;
  void SetWaveDir(const char*) override {}
  int LoadBank(const char* name) override;
  void ReleaseBank(int bank) override { releasedBanks.push_back(bank); }
  void Se(int entry) override { se.push_back(entry); }
  void PlayBank(int bank, bool music) override { bankPlays.push_back({bank, music}); }
  void StopMusic() override { ++musicStops; }
  void StopAllSe() override { ++seStops; }
  void Volumes(int music, int) override { musicVolumes.push_back(music); }
  void SetDataDir(const char*) override {}
  int LoadArchive(const char* name, int mode) override;
  int ArchiveStatus(int handle) override;
  void UnloadArchive(int) override {}
  // Never fails, and hands out 1 first because the counter is raised before it is returned.
  int LoadTexture(const char*, const char*) override { return ++textures_; }
  void ReleaseTexture(int) override {}
  int NewLayer() override { return ++layers_; }
  void ReleaseLayer(int) override {}
  void ClearLayer(int layer) override;
  void Sprite(int layer, FiRect screen, FiRect picture, int texture, FiColour colour, int order) override {
    sprites.push_back({layer, screen, picture, texture, colour, order});
  }
  int NewModel(const char* file) override;
  int CopyModel(int model) override;
  void ReleaseModel(int) override {}
  void AddModel(int model) override {
    // Handles of 0 or less are ignored, so inWorld holds only real models.
    if (model > 0) inWorld.insert(model);
  }
  void RemoveModel(int model) override { inWorld.erase(model); }
  void LoadMotion(int model, const char* file, int index) override { motionFile[model][index] = file; }
  void PlayMotion(int model, int motion, bool loop, float start, float end, float) override {
    lastMotion[model] = {motion, loop, start, end};
  }
  // Motions do not advance here: the time stays 0 however many frames run.
  float MotionTime(int) override { return 0; }
  void Scale(int model, float s) override { scale[model] = s; }
  void Position(int model, float x, float y, float z) override { position[model] = {x, y, z}; }
  void Alpha(int, float) override {}
  bool PlaceOnNode(int, int, const char* node) override { return missingNodes.count(node) == 0; }
  void MaterialTexture(int, const char*, int) override {}
  void Light(float, float, float, float, float) override {}
  void Camera(float, bool) override {}
  void CameraMotion(const char*, float, float) override {}
  void ClearColour(float, float, float) override {}
  void ListText(const char* const* rows, int count) override;
  void Step() override { ++steps; }
  void Trace(const char* line) override { traces.push_back(line); }

  // Helpers for the tests.
  void Press(std::uint32_t pressed, std::uint32_t held = 0) { pads.push_back({held | pressed, pressed}); }
  // Puts empty reads between scripted presses. None are needed after the last press, since an
  // exhausted queue already reads as no buttons.
  void Idle(int frames) {
    for (int i = 0; i < frames; ++i) pads.push_back({});
  }
  // The sprites queued with this picture corner on a layer.
  std::vector<SpriteCall> WithPicture(float u, float v) const;
  // True when the text occurs anywhere inside some traced line, so a test can leave out the
  // prefix.
  bool Traced(const std::string& text) const;

 private:
  int textures_ = 0, layers_ = 0, archives_ = 0;
  std::map<int, std::string> archiveName_;
};
