// The cube puzzle's pause screen, its sound banks and its movie calls in-process. The engine's
// sound, data, movie and text calls are wrapped at link time and recorded, so the tests see every
// load, play, release, movie call and text-line clear the module makes.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/graphics/v3dtext.h"
#include "engine/gu/vlibgu.h"
#include "engine/kit/kitsaveloop.h"
#include "engine/system/vlibsavedata.h"
#include "games/cubist/app/cubist_app.h"
#include "games/cubist/game/cubist_game.h"
#include "games/cubist/modes/cubist_pause.h"
#include "games/cubist/net/cubist_pad.h"
#include "games/cubist/save/cubist_save.h"
#include "games/cubist/sound/cubist_sound.h"
#include "games/cubist/stage/cubist_stage.h"
#include "games/cubist/view/cubist_v3d.h"

namespace {

// One log holds the calls of all wrapped functions in the order they were made. Many tests compare
// the whole vector, so recording one more call in a wrap changes their expected lists.
std::vector<std::string> gCalls;
std::set<std::string> gMissing;  // bank names whose load answers -1
// The load wrap adds entries and the release wrap removes them. A test may also edit the map
// directly to give a bank number a new owner behind the module's back.
std::map<std::string, int> gBanks;  // the engine's banks by name, as the loads made them
std::set<vlibDataHandle> gSounding;  // data records a bank still plays from (a fading stop)
// Handles count up from 10 in load order, so a cue's bank can be worked out: the fourth load of a
// fresh test gets 13. A failed load uses up no number.
int gNextBank = 10;
// The movie player as scripted by a test: polls of the state answer 2 while playing.
int gMovieStarts = 1;        // what vlibMpegStart answers
// Each state poll uses up one, so 3 gives the answers 2, 2, 2 and then 0.
int gMoviePollsPlaying = 0;  // polls answering 2 before the movie is over
int gMovieFramesShown = 0;
// A copy of the last display record, so a test can still check it after the movie call has
// returned.
vlibGuBackground gDisplay{};

void Record(std::string call) { gCalls.push_back(std::move(call)); }

}  // namespace

extern "C" {
// The linker sends calls of the mangled name to its __wrap_ twin. That name spells out the
// parameter types, so if the engine function's signature changes, this name has to change with it
// or the calls are no longer caught. The call is logged before the failure check, so counts of
// "load " include loads that answer -1.
int __wrap__Z17vlibSoundLoadBankPKch(const char* name, std::uint8_t) {
  Record(std::string("load ") + name);
  if (gMissing.count(name)) return -1;
  return gBanks[name] = gNextBank++;
}
// Lookups are left out of the log, so the module may look a bank up as often as it likes without
// disturbing the exact call lists.
int __wrap__Z17vlibSoundFindBankPKc(const char* name) {
  const auto bank = gBanks.find(name);
  return bank == gBanks.end() ? -1 : bank->second;
}
// The entry is found by its number and not by its name, so after a test has moved a number to
// another name, a release drops that new owner.
int __wrap__Z20vlibSoundReleaseBanki(int bank) {
  Record("release " + std::to_string(bank));
  std::erase_if(gBanks, [bank](const auto& b) { return b.second == bank; });
  return 1;
}
int __wrap__Z13vlibSoundPlayiihi(int bank, int slot, std::uint8_t isBgm, int cue) {
  Record("play " + std::to_string(bank) + (isBgm ? " music" : " effect") + " slot " +
         std::to_string(slot) + " cue " + std::to_string(cue));
  return 0;
}
void __wrap__Z16vlibSoundStopAllv() { Record("stop all"); }
void __wrap__Z19vlibSoundSetWaveDirPKc(const char* dir) { Record(std::string("wave dir ") + dir); }
void __wrap__Z14vlibSetDataDirPKc(const char* dir) { Record(std::string("data dir ") + dir); }
// The handle comes from the log's length after this call was recorded: as the third call it is
// 0x503. It is never 0, which the module's archive fields use for "none". Clearing the log lets
// values repeat, so tests read handles from the module and don't assume them.
vlibDataHandle __wrap__Z12vlibDataLoadPKch(const char* name, std::uint8_t wait) {
  Record(std::string("data load ") + name + " " + std::to_string(wait));
  return 0x500 + vlibDataHandle(gCalls.size());
}
void __wrap__Z14vlibDataUnloadj(vlibDataHandle) { Record("data unload"); }
// The 30 stands for any bank; a handle that no bank plays from gives -1.
int __wrap__Z25vlibSoundFindBankByHandlej(vlibDataHandle handle) {
  return gSounding.count(handle) ? 30 : -1;
}
int __wrap__Z13vlibMpegStartPKcihh(const char* path, int sound, std::uint8_t loop,
                                   std::uint8_t show) {
  Record(std::string("movie start ") + path + " " + std::to_string(sound) + std::to_string(loop) +
         std::to_string(show));
  return gMovieStarts;
}
int __wrap__Z16vlibMpegGetStatev() {
  if (gMoviePollsPlaying <= 0) return 0;
  --gMoviePollsPlaying;
  return 2;
}
int __wrap__Z21vlibMpegGetFrameCountv() { return gMovieFramesShown; }
// Dropping the remaining polls makes the next state poll answer 0, so an end request takes effect
// at once, however many polls the test had scripted.
int __wrap__Z14vlibMpegUpdatev() {
  Record("movie end request");
  gMoviePollsPlaying = 0;
  return 1;
}
void __wrap__Z18vlibMpegSetDisplayPK16vlibGuBackground(const vlibGuBackground* record) {
  Record("movie display");
  gDisplay = *record;
}
void __wrap__Z22vlibMpegReleaseDisplayv() { Record("movie release display"); }
// The default text object: a real one (a member call needs a real object), its line clears recorded.
vlib::graphics::v3dText* __wrap__Z18vlibTextGetDefaultv() {
  static auto* const text = new vlib::graphics::v3dText();
  return text;
}
// A member function receives its object as a hidden first argument, which is why this free
// function takes the text pointer in front of the line number.
void __wrap__ZN4vlib8graphics7v3dText9ClearLineEi(vlib::graphics::v3dText*, int line) {
  Record("text clear line " + std::to_string(line));
}
// The game-over screen's numbers: the banner (style 10) and the value, recorded as they are drawn.
void __real__Z17cubist_hud_numberiiiiiii(int, int, int, int, int, int, int);
// Only the two numbers the tests count are logged; the rest of the HUD would swamp the log. Logged
// or not, the number goes on to the real function, so the drawing code still runs.
void __wrap__Z17cubist_hud_numberiiiiiii(int x, int y, int colour, int style, int value, int digits,
                                         int noLeadingZeros) {
  if (style == 10 || (x == 240 && y == 117))
    Record("number " + std::to_string(x) + "," + std::to_string(y) + " style " + std::to_string(style) +
           " value " + std::to_string(value) + " digits " + std::to_string(digits));
  __real__Z17cubist_hud_numberiiiiiii(x, y, colour, style, value, digits, noLeadingZeros);
}
// The save dialog: a request is recorded with the bytes it would write, and every poll answers
// that it is done.
std::vector<std::uint8_t> gSaved;
// The bytes are copied because the request's buffer belongs to the caller. Only mode 1 fills
// gSaved, so another request leaves the last written record in place for the test to decode.
int __wrap__Z17vlibSaveDataStartP15vlibSaveRequest(vlibSaveRequest* request) {
  Record("save start mode " + std::to_string(request->mode));
  const auto* data = static_cast<const std::uint8_t*>(request->data);
  if (request->mode == 1 && data) gSaved.assign(data, data + request->dataSize);
  return 0;
}
int __wrap__Z19kitSaveResultDialogRK13kitSaveDialogPN4vlib8graphics8v3dWorldEiiPi(
    const kitSaveDialog&, vlib::graphics::v3dWorld*, int, int, int* outResult) {
  if (outResult) *outResult = 1;
  return 0;
}
}

namespace {

const std::string kSoundDir = "disc0:/PSP_GAME/USRDIR/cubist/data/cubist_bgm/";
// Loads switch the data directory to kSoundDir and must put this one back at the end. The expected
// lists close with that call, since later data loads would otherwise look in the sound folder.
const std::string kDataDir = "disc0:/PSP_GAME/USRDIR/cubist/data/";

// rfind with position 0 matches only at the start of an entry, so "load " does not count "data
// load ...". The trailing space in a prefix matters in the same way.
int Count(const std::string& prefix) {
  int n = 0;
  for (const std::string& c : gCalls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

class SoundFixture : public ::testing::Test {
 protected:
  // The module is reset before the log is cleared, so calls made by the reset never reach a test.
  // The closing title_se_frame re-arms the one-cue-a-frame limit that an earlier test may have
  // used up.
  void SetUp() override {
    title_sound_reset();
    gCalls.clear();
    gMissing.clear();
    gBanks.clear();
    gSounding.clear();
    gNextBank = 10;
    gApp = nullptr;
    CubistResetOptions();
    title_se_frame();
  }
  void TearDown() override { gMissing.clear(); }
};

// ---- Sound banks
// ------------------------------------------------------------------------------------

using CubistSound = SoundFixture;

TEST_F(CubistSound, OneCueAFrameForTheLocalPlayerOnly) {
  title_se_banks(0);
  ASSERT_EQ(Count("load "), 24);
  // Cue n is the n-th load counted from 0, with no directory call in front, so log index, cue
  // number and bank line up: "Move" is cue 3 and gets bank 10 + 3 = 13.
  EXPECT_EQ(gCalls[3], "load Move");
  EXPECT_EQ(gCalls[23], "load QubriM");
  gCalls.clear();
  title_se_play(3);
  title_se_play(1);
  EXPECT_EQ(gCalls, std::vector<std::string>{"play 13 effect slot -1 cue 0"})
      << "the second cue waits";
  title_se_frame();
  title_se_play(1);
  EXPECT_EQ(gCalls.back(), "play 11 effect slot -1 cue 0") << "a new frame plays again";

  DUZAZOVIZav app;
  app.localPlayer = 1;
  gApp = &app;
  gCalls.clear();
  title_se_frame();
  // The second argument is the player the sound belongs to. Player 0 is not localPlayer 1, so
  // nothing plays; the same cue for player 1 below does.
  title_se_play(3, 0);
  title_player_se_play(0, 0);
  EXPECT_TRUE(gCalls.empty()) << "another console's player";
  title_se_play(3, 1);
  EXPECT_EQ(gCalls, std::vector<std::string>{"play 13 effect slot -1 cue 0"});
  // app lives on this test's stack, so the global pointer must be dropped before the test returns.
  gApp = nullptr;

  gCalls.clear();
  for (int cue : {-1, 24, 99}) {
    // Each number gets a fresh frame, so the silence can only come from the range check and not
    // from the one-cue limit.
    title_se_frame();
    title_se_play(cue);
  }
  EXPECT_TRUE(gCalls.empty()) << "cues outside 0..23";
  title_se_banks(1);
  EXPECT_EQ(Count("release "), 24);
  for (std::int32_t h : cubistSound.seHandle) EXPECT_EQ(h, -1);
}

TEST_F(CubistSound, MissingBankPlaysNothing) {
  gMissing = {"Move"};
  title_se_banks(0);
  gCalls.clear();
  title_se_play(3);
  EXPECT_TRUE(gCalls.empty());
  // The new frame keeps the silent cue from having any say in whether cue 2 may play.
  title_se_frame();
  title_se_play(2);
  EXPECT_EQ(Count("play "), 1) << "the game goes on with the other cues";
  title_se_banks(1);
  EXPECT_EQ(Count("release "), 23) << "nothing to release for the missing bank";
}

// The bank of "Move" fails to load after its handle was given: the engine frees its entry, and a
// jingle loaded later takes it. The cue plays nothing rather than the jingle; the other cues play.
TEST_F(CubistSound, CueWhoseBankWasDroppedPlaysNothing) {
  title_se_banks(0);
  // This is bank 13. The next two lines hand that number from "Move" to the jingle while the
  // module still holds it for cue 3, so checking for a handle other than -1 is not enough to
  // refuse the cue.
  const int moveBank = cubistSound.seHandle[3];
  gBanks.erase("Move");
  gBanks["CUBIST_10"] = moveBank;
  gCalls.clear();
  title_se_play(3);
  // The streamed message is evaluated only when the check fails, so front() is never called on an
  // empty log.
  EXPECT_TRUE(gCalls.empty()) << gCalls.front();
  title_se_frame();
  title_se_play(2);
  EXPECT_EQ(gCalls, std::vector<std::string>{"play 12 effect slot -1 cue 0"});
}

TEST_F(CubistSound, MusicRequestsByNumber) {
  title_bgm_play(5);
  EXPECT_EQ(gCalls,
            (std::vector<std::string>{"wave dir " + kSoundDir, "data dir " + kSoundDir,
                                      "data load CUBIST_05.tnd 1", "load CUBIST_05",
                                      "play 10 music slot -1 cue 0", "data dir " + kDataDir}));
  gCalls.clear();
  title_bgm_play(5);
  EXPECT_TRUE(gCalls.empty()) << "the current number";
  // The dropped request still overwrites bgmNumber, which is why the number reads 6 while bank 10
  // still holds the music of 5. title_bgm_end then releases that bank by its handle.
  title_bgm_play(6);
  EXPECT_TRUE(gCalls.empty()) << "dropped while the bank of 5 is loaded";
  EXPECT_EQ(cubistSound.bgmNumber, 6);
  title_bgm_end();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"stop all", "release 10", "data unload"}));
  EXPECT_EQ(cubistSound.bgmNumber, 0);
  EXPECT_EQ(cubistSound.bgmHandle, -1);

  gCalls.clear();
  // With -1 as the current number, 0 counts as a new request and gets past the same-number check.
  cubistSound.bgmNumber = -1;  // after the option reset
  title_bgm_play(0);
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(cubistSound.bgmNumber, 0) << "0 only recorded";

  cubistSound.bgmArchive = 0x777;  // an archive left without its bank
  title_bgm_play(3);
  EXPECT_TRUE(gCalls.empty()) << "dropped while the archive is loaded";
  cubistSound.bgmArchive = 0;

  title_bgm_play01(22);
  EXPECT_EQ(Count("load CUBIST_22"), 1);
  EXPECT_EQ(Count("play "), 0) << "play01 loads without playing";
  title_bgm_replay();
  // The music of 5 took bank 10 earlier in this test, so the one loaded by play01 is 11.
  EXPECT_EQ(gCalls.back(), "play 11 music slot -1 cue 0");
  title_bgm_end();
  gCalls.clear();
  title_bgm_play(23);
  EXPECT_EQ(Count("load "), 0) << "no music 23";
}

// Stopping fades a sound out over several frames, its bank reading the loaded file all along: the
// file then stays for the bank to unload when the sound has ended (a restart stops the music this
// way and loads the next stage's at once).
TEST_F(CubistSound, DataStillPlayedFromIsLeftToItsBank) {
  title_bgm_play(5);
  saveRecord.characterIndex = 0;
  title_player_se_init();
  // The handles are taken from the module after loading, because the data wrap makes them from the
  // log's length.
  gSounding.insert(cubistSound.bgmArchive);
  gSounding.insert(cubistSound.voiceArchive[1]);
  gCalls.clear();
  title_bgm_end();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"stop all", "release 10"}));
  // The field is cleared although the file stays loaded. Otherwise the next request would be
  // dropped, as one is whenever an archive is still set.
  EXPECT_EQ(cubistSound.bgmArchive, 0u);
  title_bgm_play(5);
  EXPECT_EQ(Count("data load CUBIST_05.tnd"), 1) << "the music can be loaded again";

  gCalls.clear();
  title_player_se_term();
  // All three voice banks are released, the sounding one included; only the unloading of its data
  // is held back.
  EXPECT_EQ(Count("release "), 3);
  EXPECT_EQ(Count("data unload"), 2) << "voices 0 and 2; voice 1 still sounds";
  for (vlibDataHandle archive : cubistSound.voiceArchive) EXPECT_EQ(archive, 0u);
}

TEST_F(CubistSound, JinglesPlayAsMusicAndStageVoicesAsEffects) {
  title_bgm_banks_init();
  const std::vector<std::string> expected = {
      "wave dir " + kSoundDir, "data dir " + kSoundDir, "load CUBIST_10", "load CUBIST_22",
      "load CUBIST_23",        "load CUBIST_24",        "load 1stStage",  "load 2ndStage",
      "load 3rdStage",         "load 4thStage",         "load 5thStage",  "load 6thStage",
      "load 7thStage",         "load 8thStage",         "load FinStage",  "data dir " + kDataDir};
  EXPECT_EQ(gCalls, expected);
  gCalls.clear();
  // Loading in list order gives the four jingles banks 10 to 13 and the nine stage voices 14 to
  // 22. Jingles count from 0 and stage voices from 1, so jingle 3 plays 13 and voice 9 plays 13 +
  // 9 = 22.
  title_jingle_play(0);
  title_jingle_play(3);
  title_stage_voice_play(9);
  title_stage_voice_play(1);
  EXPECT_EQ(gCalls, (std::vector<std::string>{
                        "play 10 music slot -1 cue 0", "play 13 music slot -1 cue 0",
                        "play 22 effect slot -1 cue 0", "play 14 effect slot -1 cue 0"}));
  gCalls.clear();
  for (int n : {-1, 4}) title_jingle_play(n);
  for (int n : {0, 10}) title_stage_voice_play(n);
  EXPECT_TRUE(gCalls.empty());
  title_bgm_banks_term();
  EXPECT_EQ(Count("release "), 13);
  for (std::int32_t h : cubistSound.jingleHandle) EXPECT_EQ(h, -1);
}

TEST_F(CubistSound, CharacterVoicesLoadOnceAndChange) {
  saveRecord.characterIndex = 2;
  title_player_se_init();
  EXPECT_EQ(gCalls, (std::vector<std::string>{
                        "wave dir " + kSoundDir, "data dir " + kSoundDir, "data load CLEO_0.tnd 1",
                        "load CLEO_0", "data load CLEO_1.tnd 1", "load CLEO_1",
                        "data load CLEO_2.tnd 1", "load CLEO_2", "data dir " + kDataDir}));
  gCalls.clear();
  title_player_se_init();
  EXPECT_TRUE(gCalls.empty()) << "the same character loads nothing";
  title_player_se_play(2, 0);
  EXPECT_EQ(gCalls, std::vector<std::string>{"play 12 effect slot -1 cue 0"});
  DUZAZOVIZav app;
  app.localPlayer = 1;
  gApp = &app;
  // One play is already in the log from above, so a count that stays at 1 means this request was
  // refused.
  title_player_se_play(2, 0);
  EXPECT_EQ(Count("play "), 1) << "another console's player";
  gApp = nullptr;

  gCalls.clear();
  saveRecord.characterIndex = 8;
  title_player_se_init();
  EXPECT_EQ(Count("release "), 3);
  EXPECT_EQ(Count("data unload"), 3);
  EXPECT_EQ(gCalls[0], "release 10") << "the first character's go first";
  EXPECT_EQ(Count("load IVO_"), 3);

  // 9 is one past the last character, 8. A bad index still releases what was loaded and leaves
  // voiceCharacter at -1; the second pass starts with nothing loaded.
  for (int bad : {9, -1}) {
    gCalls.clear();
    saveRecord.characterIndex = bad;
    title_player_se_init();
    EXPECT_EQ(Count("load "), 0) << bad;
    EXPECT_EQ(cubistSound.voiceCharacter, -1);
    title_player_se_play(0, 0);
    EXPECT_EQ(Count("play "), 0) << "nothing left to play";
  }
}

TEST_F(CubistSound, NumberedVoiceLoadsOnlyWhenNoneIsLoaded) {
  // The first argument picks the action: 2 loads, 1 plays, 0 releases. The file name uses the
  // stage number plus one in three digits, so 4 loads NO_005 and 99 loads NO_100.
  title_se_no(2, 4);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"wave dir " + kSoundDir, "data dir " + kSoundDir,
                                              "load NO_005", "data dir " + kDataDir}));
  gCalls.clear();
  title_se_no(2, 7);
  EXPECT_TRUE(gCalls.empty()) << "one is loaded";
  // The stage number has no effect on playing: 7 is passed, yet bank 10 with NO_005 sounds.
  title_se_no(1, 7);
  EXPECT_EQ(gCalls, std::vector<std::string>{"play 10 effect slot -1 cue 0"});
  title_se_no(0, 0);
  EXPECT_EQ(gCalls.back(), "release 10");
  gCalls.clear();
  title_se_no(2, 100);
  title_se_no(2, -1);
  EXPECT_TRUE(gCalls.empty()) << "stages outside 0..99";
  title_se_no(2, 99);
  EXPECT_EQ(Count("load NO_100"), 1);
}

// ---- Movies
// -----------------------------------------------------------------------------------------

class Movie : public SoundFixture {
 protected:
  // The default script is a movie that starts and is over at the first poll. The pad is cleared so
  // that a button left by an earlier test cannot end playback.
  void SetUp() override {
    SoundFixture::SetUp();
    gMovieStarts = 1;
    gMoviePollsPlaying = 0;
    gMovieFramesShown = 0;
    gDisplay = {};
    std::memset(&localPad, 0, sizeof localPad);
  }
};

TEST_F(Movie, AMovieThatNeverShowsAPictureEndsTheWait) {
  const std::uint32_t before = frameCounter;
  gMovieStarts = 0;
  title_movie(10);
  EXPECT_EQ(frameCounter - before, 5u) << "one step before, four after";
  // The three digits are the sound, loop and show arguments: sound on, no loop, shown.
  EXPECT_EQ(Count("movie start disc0:/PSP_GAME/USRDIR/cubist/data/cubist_opening.pmf 101"), 1);
  EXPECT_EQ(Count("movie release display"), 1);

  gMovieStarts = 1;
  gMoviePollsPlaying = 3;  // pending, then over without a picture
  const std::uint32_t second = frameCounter;
  title_movie(10);
  // The five steps of the failed start plus one for each of the three playing polls.
  EXPECT_EQ(frameCounter - second, 8u);
}

// The engine's pad publishes what its source holds until its next frame update; the module reads
// it on every frame step.
int CircleHeld(vlibPadSample* samples, int) {
  samples[0] = {kPadCircle, 128, 128};
  return 1;
}
int NothingHeld(vlibPadSample* samples, int) {
  samples[0] = {0, 128, 128};
  return 1;
}
// The source is removed after one update, so the published buttons stay as they are through all
// the frame steps of the movie.
void PublishPad(vlibPadSource source) {
  vlibPadSetSource(source);
  vlibPadFrameUpdate();
  vlibPadSetSource(nullptr);
}

TEST_F(Movie, MusicStopsFirstAndCircleEndsPlayback) {
  title_bgm_play(4);
  gCalls.clear();
  gMovieFramesShown = 1;
  // Far more polls than the test should need: if CIRCLE did not end the movie, no end request
  // would be logged.
  gMoviePollsPlaying = 1000;
  PublishPad(CircleHeld);
  title_movie(10);
  // An idle pad is published again so that CIRCLE is not still down for later tests.
  PublishPad(NothingHeld);
  ASSERT_GE(gCalls.size(), 4u);
  EXPECT_EQ(gCalls[0], "stop all");
  EXPECT_EQ(gCalls[1], "release 10");
  EXPECT_EQ(Count("movie end request"), 1);
  EXPECT_EQ(Count("movie display"), 0) << "the opening keeps the player's display";
  EXPECT_EQ(Count("text clear line"), 0) << "the opening leaves text line 2";
  localPad.pressed = 0;
}

TEST_F(Movie, EndingsAndTheStaffRollSetTheirDisplays) {
  title_movie(3);
  EXPECT_EQ(Count("movie start disc0:/PSP_GAME/USRDIR/cubist/data/cubistend_dorn.pmf"), 1);
  EXPECT_EQ(gCalls.back(), "text clear line 2");
  // The ending picture is centred on the 480 x 272 screen: (480 - 320) / 2 = 80 and (272 - 240) /
  // 2 = 16.
  EXPECT_EQ(gDisplay.x, 80);
  EXPECT_EQ(gDisplay.y, 16);
  EXPECT_EQ(gDisplay.width, 320);
  EXPECT_EQ(gDisplay.height, 240);
  title_movie(kCubistMovieStaffRoll);
  EXPECT_EQ(Count("movie start disc0:/PSP_GAME/USRDIR/cubist/data/cubistend_stafroll.pmf"), 1);
  EXPECT_EQ(gDisplay.x, 0);
  EXPECT_EQ(gDisplay.width, 480);
  EXPECT_EQ(gDisplay.height, 272);
  EXPECT_EQ(gCalls.back(), "text clear line 2");
  gCalls.clear();
  for (int n : {-1, 9, 11, 110}) title_movie(n);
  EXPECT_TRUE(gCalls.empty()) << "no such movies";
}

// ---- The end of a stage-mode game
// ---------------------------------------------------------------------------

// Clearing the ninth stage wins the game at the clear's frame 195; the road after the game plays
// the chosen character's ending and the staff roll, then the game-over screen with its jingle and
// the intelligence value, and saves the record that the win entered. Launched for a multiplayer
// room ("MULTI PLAY") the module shows neither movie and saves nothing.
TEST_F(Movie, AllStagesClearedPlaysTheEndingThenTheGameOverAndSaves) {
  const struct {
    int launch;
    bool ending;
  } cases[] = {{0, true}, {2, false}};
  StageTablesPrepare();
  for (const auto& c : cases) {
    gApp = new DUZAZOVIZav();
    gApp->playMode = 0;
    playerCount = 1;
    netPlay = 0;
    demoMode = 0;
    launchMode = c.launch;
    stageOverride = -5;
    gameResult = 0;
    saveRecord.characterIndex = 3;
    gSaved.clear();
    title_bgm_banks_init();
    // Player 0's stage in the last section of the ninth stage, its question played.
    auto* stage = new Stage(nullptr, 0);
    stage->Init(nullptr);
    stage->stageKinds = normalStageKinds;
    stage->stageKind = 8;
    // Section lists end with classIndex -1. Looking one entry ahead stops on the last real
    // section, and its distance from the list's start is the section index.
    Section* last = normalStageKinds[8].sections;
    while (last[1].classIndex != -1) ++last;
    stage->section = last;
    stage->sectionIndex = std::uint8_t(last - normalStageKinds[8].sections);
    stage->questionsStarted = 1;
    stage->risenRows = 0;
    stage->score = 500000;
    gApp->stages[0] = stage;
    while (gameResult == 0 && stage->clearFrames < 250) StageSectionStep(stage);
    ASSERT_EQ(gameResult, 10) << "the ninth stage's clear wins";
    gCalls.clear();
    const std::uint32_t before = frameCounter;
    CubistGameEnd(saveRecord.keyType);

    // Gives the log position of the first call with this prefix, or -1. Comparing two positions
    // therefore checks which call came first.
    const auto at = [](const std::string& prefix) {
      const auto i = std::find_if(gCalls.begin(), gCalls.end(), [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
      return i == gCalls.end() ? -1 : int(i - gCalls.begin());
    };
    const int ending = at("movie start disc0:/PSP_GAME/USRDIR/cubist/data/cubistend_dorn.pmf");
    const int staff = at("movie start disc0:/PSP_GAME/USRDIR/cubist/data/cubistend_stafroll.pmf");
    // The handle is read from the module because bank numbers go on rising from one case to the
    // next. The word after the number keeps bank 1 from matching bank 12.
    const int jingle = at("play " + std::to_string(cubistSound.jingleHandle[2]) + " music");
    const int save = at("save start mode 1");
    EXPECT_EQ(ending >= 0, c.ending) << "launch " << c.launch;
    EXPECT_EQ(staff >= 0, c.ending) << "launch " << c.launch;
    ASSERT_GE(jingle, 0) << "the game-over jingle, launch " << c.launch;
    if (c.ending) {
      EXPECT_LT(ending, staff);
      EXPECT_LT(staff, jingle) << "the game over follows the staff roll";
      // A missing save gives -1 and fails here, so the record below is never read from an empty
      // buffer.
      ASSERT_GT(save, jingle) << "the autosave comes last";
      CubistSaveRecord saved{};
      ASSERT_TRUE(CubistSaveRecordRead(gSaved.data(), gSaved.size(), &saved));
      EXPECT_EQ(saved.stageRecords[0].score, 500000u);
      EXPECT_EQ(saved.stageRecords[0].intelligence, 226);
    } else {
      EXPECT_EQ(save, -1) << "nothing is saved in a multiplayer launch";
    }
    EXPECT_GE(frameCounter - before, 198u) << "the game-over screen's frames";
    // The banner wipes in four frames a step, its last step from frame 60 on; the value joins it at
    // frame 79.
    EXPECT_EQ(Count("number 136,116 style 10 value 15 digits 0"), 198 - 59);
    EXPECT_EQ(Count("number 136,116 style 10 value 0 digits 0"), 3);
    // Drawn in frames 79 to 198 inclusive, which makes 120 times. The banner's last step, from
    // frame 60, makes 139 in the same way.
    EXPECT_EQ(Count("number 240,117 style 2 value 226 digits 3"), 198 - 78);
    EXPECT_LT(jingle, at("number 136,116")) << "the jingle opens the game-over screen";
    EXPECT_EQ(gApp->stages[0], nullptr) << "the game's objects are released";
    title_bgm_banks_term();
    delete stage;
    delete gApp;
    gApp = nullptr;
    CubistResetOptions();
  }
  // The fixture does not reset launchMode, so the multiplayer value would otherwise carry over
  // into later tests.
  launchMode = 0;
}

// ---- Pause screen
// -----------------------------------------------------------------------------------

class PauseScreen : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    std::memset(&localPad, 0, sizeof localPad);
    pauseActive = 1;
    pauseCursor = 0;
    // A full delay means "ready", so the first direction a test holds acts in its first frame.
    moveDelay = kPauseRepeatFrames;
    cubist_pause_open();
  }
  void TearDown() override {
    pauseActive = 0;
    std::memset(&localPad, 0, sizeof localPad);
    SoundFixture::TearDown();
  }
  // One frame with the pad's held and newly pressed buttons.
  void Frame(std::uint32_t held, std::uint32_t pressed = 0) {
    // The buttons go straight into localPad with no pad update between. cubist_pause_draw both
    // reads them and draws, so one call is a whole frame of the pause screen.
    localPad.held = held;
    localPad.pressed = pressed;
    title_se_frame();
    cubist_pause_draw();
  }
};

TEST_F(PauseScreen, HeldDirectionMovesOnceThenEveryThirtyFrames) {
  std::vector<int> moved;
  for (int frame = 0; frame < 95; ++frame) {
    const int before = pauseCursor;
    Frame(kPadDown);
    if (pauseCursor != before) moved.push_back(frame);
  }
  EXPECT_EQ(moved, (std::vector<int>{0, 30, 60, 90}));
  EXPECT_EQ(pauseCursor, 4);
  // A frame with nothing held re-arms the delay. Without it the next DOWN would count as still
  // held and wait for the repeat.
  Frame(0);
  Frame(kPadDown);
  EXPECT_EQ(pauseCursor, 0) << "a fresh press acts at once and wraps";
  EXPECT_EQ(Count("play "), 0) << "no banks loaded: silent";
}

TEST_F(PauseScreen, DirectionCombinations) {
  Frame(kPadUp | kPadDown);
  EXPECT_EQ(pauseCursor, 4) << "UP and DOWN together move up (wrapping)";
  Frame(kPadDown);
  // Going from UP to DOWN without letting go does not restart the delay, so the new direction
  // waits as well.
  EXPECT_EQ(pauseCursor, 4) << "held on: waits for the repeat";
  Frame(kPadUp | kPadRight);
  EXPECT_EQ(pauseCursor, 4) << "two axes do nothing";
  EXPECT_EQ(moveDelay, kPauseRepeatFrames) << "and re-arm the delay";
  Frame(kPadDown);
  EXPECT_EQ(pauseCursor, 0) << "so the next direction acts at once";
}

TEST_F(PauseScreen, ConfirmationsOpenOnNoAndTheCursorSurvives) {
  for (int item : {2, 3, 4}) {
    cubist_pause_open();
    // The choices are set to YES first, so finding NO afterwards shows that opening the
    // confirmation sets it.
    for (std::int32_t& c : confirmChoice) c = 0;
    pauseCursor = item;
    Frame(0, kPadCircle);
    EXPECT_EQ(pauseScreen, item);
    EXPECT_EQ(confirmChoice[item - 2], 1) << "opens on NO";
    Frame(0, kPadCircle);
    EXPECT_EQ(pauseScreen, kPauseMainList) << "NO returns to the list";
    EXPECT_EQ(pauseActive, 1);
  }
  // Closing and opening through START keeps the main cursor and resets the rest.
  netPlay = 0;
  stageInPlay = 1;
  pauseCursor = 3;
  pauseScreen = 1;
  keyCursor = 1;
  for (std::int32_t& c : confirmChoice) c = 0;
  localPad.pressed = kPadStart;
  // START stays pressed in localPad, so each of the two calls sees the button and flips the pause.
  CubistPauseToggle();
  EXPECT_EQ(pauseActive, 0);
  CubistPauseToggle();
  EXPECT_EQ(pauseActive, 1);
  EXPECT_EQ(pauseScreen, kPauseMainList);
  EXPECT_EQ(pauseCursor, 3);
  EXPECT_EQ(keyCursor, 0);
  EXPECT_EQ(confirmChoice[0] + confirmChoice[1] + confirmChoice[2], 3);
  stageInPlay = 0;
  // CROSS in the main list resumes.
  Frame(0, kPadCross);
  EXPECT_EQ(pauseActive, 0);
}

TEST_F(PauseScreen, KeyMapFollowsTheKeyTypeEveryFrame) {
  // One row for each key type, A to D, with the four keyMap entries it must produce.
  const std::int32_t table[4][4] = {{0, 0, 2, 3}, {0, 1, 2, 3}, {1, 1, 2, 3}, {0, 0, 2, 1}};
  keyCursor = 1;
  pauseCursor = 1;
  Frame(0, kPadCircle);
  ASSERT_EQ(pauseScreen, 1);
  EXPECT_EQ(keyCursor, 0) << "KEY CONFIG opens on the type line";
  saveRecord.stageChoice = 7;
  for (int type = 0; type < 4; ++type) {
    saveRecord.keyType = type;
    // 5 appears nowhere in the table, so an entry that the frame did not rewrite shows up.
    for (std::int32_t& k : saveRecord.keyMap) k = 5;
    Frame(0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(saveRecord.keyMap[i], table[type][i]) << type << " " << i;
  }
  EXPECT_EQ(saveRecord.stageChoice, 7) << "the record's next word untouched";
  Frame(kPadRight);
  EXPECT_EQ(saveRecord.keyType, 0) << "RIGHT wraps D to A";
  EXPECT_EQ(keyRecord[0][3], 3) << "player 0's keys follow";
  Frame(0);
  Frame(kPadLeft);
  EXPECT_EQ(saveRecord.keyType, 3) << "LEFT wraps A to D";
  EXPECT_EQ(saveRecord.keyMap[3], 1) << "CROSS accelerates at once";
  EXPECT_EQ(keyRecord[0][3], 1);
  Frame(0, kPadCircle);
  EXPECT_EQ(saveRecord.keyType, 0) << "CIRCLE on the type line raises it";
  Frame(0);
  // The cursor moves before CIRCLE is handled, so pressing both in one frame leaves through EXIT
  // and does not raise the type.
  Frame(kPadDown, kPadCircle);
  EXPECT_EQ(pauseScreen, kPauseMainList) << "CIRCLE on EXIT";
}

TEST_F(PauseScreen, CameraRowFollowsTheCursorAtOnce) {
  saveRecord.cameraRow = 1;
  Frame(0, kPadCircle);  // CAMERA
  ASSERT_EQ(pauseScreen, 0);
  EXPECT_EQ(cameraCursor, 1);
  Frame(kPadDown);
  EXPECT_EQ(saveRecord.cameraRow, 2) << "while the pause is up";
  Frame(0);
  Frame(kPadDown);
  EXPECT_EQ(saveRecord.cameraRow, 0) << "wraps";
  Frame(0, kPadCross);
  EXPECT_EQ(pauseScreen, kPauseMainList);
  EXPECT_EQ(pauseActive, 1);
}

TEST_F(PauseScreen, RestartAndExitEndThePlay) {
  gApp = new DUZAZOVIZav();
  Stage* stage = new Stage(nullptr, 0);
  stage->stageKind = 4;
  title_bgm_play(7);
  stageOverride = -5;
  gameResult = 0;
  pauseCursor = 3;
  Frame(0, kPadCircle);
  // The confirmation opened on NO (1), and LEFT takes it to YES (0). RIGHT does the same further
  // down, since with two choices both directions wrap to the other one.
  Frame(kPadLeft);
  ASSERT_EQ(confirmChoice[1], 0) << "YES";
  gCalls.clear();
  Frame(0, kPadCircle);
  EXPECT_EQ(gameResult, 5);
  EXPECT_EQ(pauseActive, 0);
  EXPECT_EQ(stageOverride, 4) << "the same stage next";
  EXPECT_EQ(Count("stop all"), 1) << "the music stops";
  EXPECT_EQ(pauseScreen, kPauseMainList);

  pauseActive = 1;
  gameResult = 0;
  stageOverride = -5;
  pauseCursor = 4;
  Frame(0, kPadCircle);
  Frame(kPadRight);
  Frame(0, kPadCircle);
  EXPECT_EQ(gameResult, 5);
  // RESTART and EXIT both end the play with result 5. Only stageOverride tells them apart: RESTART
  // stores the current stage kind there, and EXIT leaves it alone.
  EXPECT_EQ(stageOverride, -5) << "EXIT goes back to the menus";
  gameResult = 0;
  delete stage;
  delete gApp;
  gApp = nullptr;
}

}  // namespace
