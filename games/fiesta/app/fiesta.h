// The party tools: the module's shared state (sound table, music, cover layer), the screen pieces
// every screen draws, the title carousel and the five tools, each a record on its runner's stack
// with one update a frame. Counters step by 2 a frame (sixtieths of a second at 30 frames).
#pragma once

#include <cstdint>
#include <initializer_list>

#include "games/fiesta/world/fiesta_host.h"

namespace fiesta {

constexpr int kSeEntries = 15;
constexpr int kPenalties = 10;
constexpr const char* kDataDir = "disc0:/PSP_GAME/USRDIR/party/data/";
constexpr const char* kSrcDir = "disc0:/PSP_GAME/USRDIR/party/datasrc/";
constexpr const char* kWaveDir = "disc0:/PSP_GAME/USRDIR/party/datasrc/se/";

// Module-wide state. An empty sound entry is -1: 0 is a valid bank index.
struct Party {
  FiHost* host = nullptr;
  std::int32_t seTable[kSeEntries];
  std::int32_t bgmBank = -1;
  int coverLayer = 0;
  explicit Party(FiHost* h);
  void Se(int entry) { host->Se(entry); }
  void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

// Start-up (music and common effects), the title and tool loop, and the orderly end; returns when
// the module should hand over to the launcher.
void PartyMain(Party& party);
void PartyEnd(Party& party);

// Per-tool effect banks in entries 6 to 9; each free releases exactly what its load took.
void BalloonSeLoad(Party& p);
void BalloonSeFree(Party& p);
void BombSeLoad(Party& p);
void BombSeFree(Party& p);
void WatchSeLoad(Party& p);
void WatchSeFree(Party& p);
void RhythmSeLoad(Party& p);
void RhythmSeFree(Party& p);

// ---- Screen pieces ----------------------------------------------------------------------------

void CoverFrame(Party& p);
void ClearCover(Party& p);
void CoverFrames(Party& p, int frames);
void DrawLRPlates(FiHost& h, int layer, int texture, int leftPlate, int rightPlate);
void DrawKeyGuide(FiHost& h, int layer, int texture, int mask, int labelA, int labelB, int labelC, int style,
                  int yOffset);
void DrawPenaltyPlate(FiHost& h, int layer, int texture, int penalty, int pulse);
// The penalty choice's direction keys: UP and DOWN step and wrap; a held key repeats when its
// counter, advancing by `step` a frame, reaches 14.
void PenaltyKeys(Party& p, const FiPad& pad, int step, int& penalty, int& repeat);
// One frame of the penalty plate's pulsing after a lost turn (49 frames); true on the last.
bool PenaltyShown(Party& p, int& pulse, int& timer);
// Covered frames until every archive is ready; false (and the failed file logged) when one fails.
bool WaitArchives(Party& p, const int* handles, const char* const* names, int count);
// A screen's archive and "sub.arc" from the data directory, waited for with covered frames; on a
// failure both are unloaded again and the handles cleared.
bool LoadArchivePair(Party& p, const char* name, int mode, int& archive, int& subArchive);

// ---- Title --------------------------------------------------------------------------------------

struct PartyTitleScene {
  Party* party;
  int logoModel, selectModel, carouselModel;
  int layer;
  int bgTexture, nameTexture, keyTexture, stripTexture;
  int titleArchive, subArchive;
  int toolIndex;  // 0..4: the tool facing the player
  int busy;       // 0 takes input; 1..17 while the turntable turns (frames)
  bool loaded;    // both archives came in
};

int TitleRun(Party& p);  // 1..5 a tool, -1 leave
void TitleLoad(PartyTitleScene& s, Party& p);
int TitleInput(PartyTitleScene& s);
void TitleDraw(PartyTitleScene& s);
void TitleFree(PartyTitleScene& s);

// ---- Balloon pump -------------------------------------------------------------------------------

struct BalloonTool {
  Party* party;
  int baseModel, balloonModel, pumpLeft, pumpRight, barModel, guideModel, bgModel;
  int layer;
  int balloonArchive, subArchive;
  int ballTexture, lrTexture, keyTexture, penaltyTexture;
  int state;  // 0 choose penalty, 1 ready, 2 play, 3 burst, 4 success, 5 time over, 6 penalty shown
  int pulse;
  int timer;  // sixtieths
  int penalty;
  int leftPhase, rightPhase;  // stroke counters, 0 idle
  int air, pendingAir;        // units
  int introTimer;             // sixtieths
  int introState;             // 0 arriving, 1 leaving, 2 interactive
  int playTime;               // sixtieths; the limit is 900
  int repeat;                 // held direction key counter (sixtieths)
};

int BalloonRun(Party& p);
bool BalloonLoad(BalloonTool& t, Party& p);
int BalloonUpdate(BalloonTool& t);
void BalloonDraw(BalloonTool& t);
void BalloonFree(BalloonTool& t);

// ---- Fuse bomb -----------------------------------------------------------------------------------

struct BombTool {
  Party* party;
  int layer;
  int bombModel, fuseModel, fireModel, exploModel;
  int mode;   // 0 choose penalty, 1 show the sequence, 2 input, 3 penalty shown
  int level;  // sequence length 3 + level
  int p01Texture, p02Texture, bgTexture;
  int penalty;
  std::int16_t repeat;  // frames a direction is held
  int bombArchive;
  int entered[10];      // button codes, 8 = not yet pressed
  float slotAlpha[10];  // below 0 not yet shown
  int required[10];
  int timer;     // sixtieths
  int position;  // next button to press
  int sub;       // 0 input, 1 right, 2 wrong, 3 defused, 4 exploded, 5 fade-in
  int hit[10];
  int fuseTime;  // sixtieths; the bomb explodes at 1200
  int fireTexture[6];
  int fireStep;  // frames
  int lrTexture, keyTexture, penaltyTexture;
  int subArchive;
  int pulse;
  int glow;  // sixtieths, 0..58
  int penaltyTimer;  // sixtieths
};

int BombRun(Party& p);
bool BombLoad(BombTool& t, Party& p);
int BombUpdate(BombTool& t);
void BombDraw(BombTool& t);
void BombNewSequence(BombTool& t);
int BombLength(const BombTool& t);

// ---- Stopwatch -----------------------------------------------------------------------------------

struct WatchTool {
  Party* party;
  int watchModel;
  int bigDigit[10], smallDigit[10];
  int starModel;
  int time;   // sixtieths
  int timer;  // sixtieths
  int bigCopy1[10][4], smallCopy1[10][2], bigCopy2[10][4], smallCopy2[10][2];
  int shown[12];
  int state;
  int mode;    // 0 menu, 1 ten-second game, 2 free stopwatch
  int choice;  // 0 face A, 1 face B
  int watchArchive, subArchive;
  int resultTimer;  // sixtieths
  int lrTexture, keyTexture, p01Texture, bgTexture;
  int layer;
};

int WatchRun(Party& p);
bool WatchLoad(WatchTool& t, Party& p);
int WatchMenu(WatchTool& t);
int WatchTenSeconds(WatchTool& t);
int WatchStopwatch(WatchTool& t);
void UpdateTime(WatchTool& t);
void WatchDraw(WatchTool& t);
// The six digits of a time in sixtieths: tens of minutes, minutes, tens of seconds, seconds,
// tenths and hundredths.
void WatchDigits(int time, int digits[6]);
int WatchCopy(const WatchTool& t, int position, int value);

// ---- Rhythm tool ---------------------------------------------------------------------------------

struct RhythmTool {
  Party* party;
  int doorModel, beatModel, restModel;
  int figure[4];
  int layer;
  int curtainModel;
  int rhythmArchive, subArchive;
  int sub;  // 0 choosing, 1 opening, 2 leaving, 3 returning
  int p01Texture, p02Texture, lrTexture, keyTexture;
  int mode;  // 0 menu, 1 metronome
  int timer;  // sixtieths
  int panel;
  int restOption;
  int counter;  // sixtieths within the bar
};

int RhythmRun(Party& p);
bool RhythmLoad(RhythmTool& t, Party& p);
int RhythmMenu(RhythmTool& t);
int RhythmBeat(RhythmTool& t);
void RhythmDraw(RhythmTool& t);

// ---- Sound board ---------------------------------------------------------------------------------

constexpr int kBoardSounds = 26;

struct SoundTool {
  Party* party;
  int soundArchive, subArchive, seArchive;
  int layer;
  int lrTexture, keyTexture;
  int speakerModel;
  int p01Texture;
  int ringModel;
  int state;  // 0 opening, 1 choosing, 2 leaving, 3 category, 4 roulette start, 5 roulette
  int timer;  // sixtieths
  int item;
  int category;
  int count[5];
  int bank[kBoardSounds];
  int repeat;  // frames a direction is held
};

int SoundRun(Party& p);
bool SoundLoad(SoundTool& t, Party& p);
int SoundUpdate(SoundTool& t);
void SoundDraw(SoundTool& t);
// The loading indicator's offset in pixels for its counter.
int LoadingOffset(int counter);
const char* SoundName(int index);

}  // namespace fiesta
