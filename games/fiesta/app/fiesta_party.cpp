// The module's spine: the common sound effects and the music, the loop of title and tools, and the
// orderly end that leaves no bank loaded.
#include <cstdarg>
#include <cstdio>

#include "games/fiesta/app/fiesta.h"

namespace fiesta {

namespace {

// Keeps the sound table in two zones: entries 0 to 5 hold the common effects for the whole run,
// and the tool loaders fill from entry 6. PartyMain loads the music and the common zone, then
// alternates between the title and the chosen tool until the title returns something outside 1 to
// 5. After that it silences playback before releasing the banks.
const char* const kCommonSe[6] = {"MGSE020", "MGSE025", "MGSE030", "MGSE046", "MGSE047", "MGSE236"};
const char* const kBalloonSe[3] = {"MGSE120", "MGSE121", "MGSE099"};
const char* const kBombSe[4] = {"MGSE007", "MGSE076", "MGSE138", "MGSE100"};
const char* const kWatchSe[1] = {"MGSE077"};
const char* const kRhythmSe[4] = {"MGSE248", "MGSE256", "MGSE257", "MGSE258"};

void LoadEntries(Party& p, int first, const char* const* names, int count) {
  // Overwrites the entries without releasing them, so a tool's free must run before another tool's
  // load or the old handles are lost.
  for (int i = 0; i < count; ++i) p.seTable[first + i] = p.host->LoadBank(names[i]);
}

// Releases the entries that hold a bank and marks them empty.
void FreeEntries(Party& p, int first, int count) {
  for (int i = first; i < first + count; ++i) {
    if (p.seTable[i] >= 0) p.host->ReleaseBank(p.seTable[i]);
    // The -1 makes a second free harmless: PartyMain's final sweep passes over what a tool has
    // already released.
    p.seTable[i] = -1;
  }
}

using Runner = int (*)(Party&);
// In the title's tool order: choice 3 runs kTools[2], WatchRun.
const Runner kTools[5] = {BalloonRun, BombRun, WatchRun, RhythmRun, SoundRun};

}  // namespace

Party::Party(FiHost* h) : host(h) {
  for (std::int32_t& entry : seTable) entry = -1;
}

void Party::Trace(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  // Longer messages are cut to 255 characters and the terminator.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  host->Trace(line);
}

void BalloonSeLoad(Party& p) { LoadEntries(p, 6, kBalloonSe, 3); }
void BalloonSeFree(Party& p) { FreeEntries(p, 6, 3); }
void BombSeLoad(Party& p) { LoadEntries(p, 6, kBombSe, 4); }
void BombSeFree(Party& p) { FreeEntries(p, 6, 4); }
void WatchSeLoad(Party& p) { LoadEntries(p, 6, kWatchSe, 1); }
void WatchSeFree(Party& p) { FreeEntries(p, 6, 1); }
void RhythmSeLoad(Party& p) { LoadEntries(p, 6, kRhythmSe, 4); }
void RhythmSeFree(Party& p) { FreeEntries(p, 6, 4); }

void PartyMain(Party& p) {
  FiHost& h = *p.host;
  h.SetWaveDir(kWaveDir);
  p.coverLayer = h.NewLayer();
  h.ClearLayer(p.coverLayer);
  h.Light(1.0f, 75, -127, -10, 0.8f);
  h.SetDataDir(kDataDir);
  const int common = h.LoadArchive("se1.arc", 1);
  p.bgmBank = h.LoadBank("MGBG10");
  FreeEntries(p, 0, kSeEntries);
  LoadEntries(p, 0, kCommonSe, 6);
  for (;;) {
    const int choice = TitleRun(p);
    // A title that fails to load also returns -1, so it ends the module here.
    if (choice < 1 || choice > 5) break;
    p.Trace("party: tool %d", choice);
    kTools[choice - 1](p);
    p.Trace("party: back to the title");
  }
  h.StopMusic();
  if (p.bgmBank >= 0) h.ReleaseBank(p.bgmBank);
  p.bgmBank = -1;
  h.StopAllSe();
  FreeEntries(p, 0, kSeEntries);
  h.UnloadArchive(common);
  h.ClearLayer(p.coverLayer);
  h.ReleaseLayer(p.coverLayer);
  p.coverLayer = 0;
  p.Trace("PartyEnd");
}

}  // namespace fiesta
