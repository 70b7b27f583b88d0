/*
 * Answers the tools from scripts the tests fill in beforehand and logs what the tools ask for. Pad
 * reads and random numbers come off the front of queues, with a neutral answer once a queue is
 * empty, so a test scripts only the frames it cares about. Handles are plain counters, and an
 * archive handle leads back to its name, under which the test may have set a status.
 */
#include "games/fiesta/tests/fiesta_fixture.h"

#include <algorithm>

int RecordingHost::Rand(int n) {
  // The limit is only recorded, not applied to the scripted value, so a test must script values
  // that suit the caller.
  randLimits.push_back(n);
  if (rands.empty()) return 0;
  const int r = rands.front();
  rands.pop_front();
  return r;
}

bool RecordingHost::ReadPad(FiPad* pad) {
  *pad = {};
  if (pads.empty()) return true;
  *pad = pads.front();
  pads.pop_front();
  return true;
}

int RecordingHost::LoadBank(const char* name) {
  bankNames.push_back(name);
  const int bank = int(bankNames.size()) - 1;  // the first bank is index 0, as in the engine
  loadedBanks.push_back(bank);
  return bank;
}

int RecordingHost::LoadArchive(const char* name, int) {
  archiveName_[++archives_] = name;
  return archives_;
}

int RecordingHost::ArchiveStatus(int handle) {
  const auto it = archiveStatus.find(archiveName_[handle]);
  return it == archiveStatus.end() ? kFiReady : it->second;
}

void RecordingHost::ClearLayer(int layer) {
  // Other layers keep their sprites in the order they were queued.
  sprites.erase(std::remove_if(sprites.begin(), sprites.end(), [&](const SpriteCall& s) { return s.layer == layer; }),
                sprites.end());
}

int RecordingHost::NewModel(const char* file) {
  modelFile[nextModel] = file;
  return nextModel++;
}

int RecordingHost::CopyModel(int model) {
  if (model <= 0) return 0;
  modelFile[nextModel] = modelFile[model];
  return nextModel++;
}

void RecordingHost::ListText(const char* const* rows, int count) {
  listRows.assign(rows, rows + count);
}

std::vector<SpriteCall> RecordingHost::WithPicture(float u, float v) const {
  std::vector<SpriteCall> out;
  for (const SpriteCall& s : sprites)
    if (s.picture.x == u && s.picture.y == v) out.push_back(s);
  return out;
}

bool RecordingHost::Traced(const std::string& text) const {
  return std::any_of(traces.begin(), traces.end(), [&](const std::string& t) { return t.find(text) != std::string::npos; });
}
