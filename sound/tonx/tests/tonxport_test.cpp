/*
 * Plays notes on ports directly or through sounds, then reads back unit parameters, voice levels
 * and pitch to check what the commands did. A test usually opens a port with one note, sends an
 * array of command words, lets tonxSysUpdate carry the change to the voice and only then reads the
 * voice. Parameters set with a zero-time fade can be read at once, without an update. The options
 * keep the pools at four units and two fades, so a test can use them up with a handful of calls.
 */
#include "sound/tonx/tonxport.h"

#include <gtest/gtest.h>

#include <vector>

#include "sound/tonx/tests/tonx_fixtures.h"
#include "sound/tonx/tests/tonx_test_support.h"
#include "sound/tonx/tonxpsp.h"
#include "sound/tonx/tonxres.h"
#include "sound/tonx/tonxsnd.h"
#include "sound/tonx/tonxvo.h"

namespace {

// Region sets: 0 one region with volume and pan (level mode 0); 1 the same in level mode 2;
// 2 two regions over key 60, the second naming a wave that does not exist; 3 an exclusive
// group of one voice.
tnxd::Resource portResource() {
  tnxd::Resource r;
  tnxd::Wave w;
  w.name = "w";
  w.rate = 22050;
  w.waveSize = 64;
  r.waves = {w};
  tnxd::Region region;
  region.flags = 1;
  region.volumeOrLeft = 2048;
  region.panOrRight = 0;
  region.levelMode = 0;
  tnxd::Region linear = region;
  linear.levelMode = 2;
  tnxd::Region missing = region;
  missing.wave = 5;
  tnxd::Region exclusive = region;
  exclusive.group = 1;
  exclusive.limit = 1;
  exclusive.stealMode = 0;
  r.regionSets = {{region}, {linear}, {region, missing}, {exclusive}};
  r.body.assign(64, 0);
  return r;
}

// Holds one open resource for each test. TearDown closes the ports still in use before the base
// class shuts the system down, because a unit that is still playing refers to the resource.
class TonxPort : public TonxFixture {
 protected:
  void SetUp() override {
    start("tonx-psp-at3-use=0;tonx-port-nunit=4;tonx-port-nfade=2");
    // The resource refers to these bytes in place, so they sit in a member that lives as long as
    // the test.
    block = tnxd::write(portResource());
    res = tonxResOpen(block.data(), static_cast<uint32_t>(block.size()));
    ASSERT_GE(res, 0);
  }
  void TearDown() override {
    // Ports opened here have no owner sound that would close them before the resource closes.
    for (int port = 0; port < tonxPortGetSlotCount(); ++port) {
      if (tonxPortGetState(port) & TONX_PORT_USED) tonxPortClose(port);
    }
    TonxFixture::TearDown();
  }
  // Returns the port even when the note could not start. Callers that care look at voiceOf or the
  // free unit count instead of the return value.
  int openWithNote(int kind, int set, int note) {
    const int port = tonxPortOpen(kind, -1);
    const int32_t command[] = {TONX_PORT_NOTE, 0, res, set, note, 4096};
    tonxPortCommand(port, command);
    return port;
  }
  // A nonzero relative adds the target to the current value, and ms 0 applies the result at once
  // instead of starting a timed fade.
  void fade(int port, int index, int target, int ms, int relative = 0) {
    const int32_t command[] = {TONX_PORT_FADE, 0, index, target, ms, relative};
    tonxPortCommand(port, command);
  }
  // Looks at unit 0 only and gives the first of its up to two voices, or -1 when the unit has
  // none.
  int voiceOf(int port) {
    int voices[2] = {-1, -1};
    return tonxPortGetUnitVoices(port, 0, voices) > 0 ? voices[0] : -1;
  }
  // Turns the float level back into 4.12 fixed point, where 1.0 is 4096, so tests can compare it
  // with integer arithmetic.
  int leftLevel(int voice) { return static_cast<int>(tonxPspGetVoiceLevel(voice, 0) * 4096.0f); }

  std::vector<uint8_t> block;
  int res = -1;
};

TEST_F(TonxPort, NoteOutsideEveryRegionStartsNothingAndTheSoundEnds) {
  // Playing a key without a region still hands out a sound id. The sound is gone only after the
  // update, and all four units are free.
  const int id = tonxSndPlayRegion(res, 0, 128, 0);
  ASSERT_GE(id, 0);
  tonxSysUpdate(0.0f);
  EXPECT_EQ(tonxSndGetState(id), 0u);
  EXPECT_EQ(tonxPortGetFreeUnitCount(), 4);
}

TEST_F(TonxPort, FadeTargetsAreClampedByParameter) {
  const int port = openWithNote(0, 0, 60);
  tonxUnitParams* params = tonxPortFindUnitParams(port, 0);
  ASSERT_NE(params, nullptr);
  struct Case {
    int index;
    int target;
    int expected;
  };
  // Pan wraps round a circle of 8192 instead of stopping at a limit: 5000 - 8192 = -3192. The
  // other named parameters stop at their nearest bound. Index 16, the depth of modulator 0, takes
  // the value unchanged.
  const Case cases[] = {
      {TONX_PARAM_PAN, 5000, -3192},         {TONX_PARAM_PITCH, 0, 1},     {TONX_PARAM_SPEED, 20000, 16384},
      {TONX_PARAM_VOLUME, -5, 0},            {TONX_PARAM_DRY, 5000, 4096}, {TONX_PARAM_PITCH_OFFSET, 7000, 6144},
      {TONX_PARAM_BEND, -5000, -4096},       {TONX_PARAM_LEFT, 9999, 4096}, {13 + 3, 123456, 123456},
  };
  for (const Case& c : cases) {
    fade(port, c.index, c.target, 0);
    EXPECT_EQ(tonxPortGetParam(params, c.index), c.expected) << "parameter " << c.index;
  }
  fade(port, TONX_PARAM_PITCH_OFFSET, -100, 0, 1);  // relative
  // The clamped 6144 from the last matching case plus -100 gives 6044.
  EXPECT_EQ(tonxPortGetParam(params, TONX_PARAM_PITCH_OFFSET), 6044);
}

TEST_F(TonxPort, FadesMoveOverUpdatesAndASecondFadeFinishesTheFirst) {
  const int port = openWithNote(0, 0, 60);
  tonxUnitParams* params = tonxPortFindUnitParams(port, 0);
  fade(port, TONX_PARAM_VOLUME, 0, 1000);
  EXPECT_EQ(tonxPortGetFreeFadeCount(), 1);
  // Volume starts at 4096 and reaches 0 in 1000 ms, so each update of 0.25 s takes off 1024.
  const int expected[] = {3072, 2048, 1024, 0};
  for (int value : expected) {
    tonxSysUpdate(0.25f);
    EXPECT_EQ(tonxPortGetParam(params, TONX_PARAM_VOLUME), value);
  }
  // One more update past the end of the fade; by then its entry is back and both are free.
  tonxSysUpdate(0.25f);
  EXPECT_EQ(tonxPortGetFreeFadeCount(), 2);

  fade(port, TONX_PARAM_WET, 0, 1000);
  tonxSysUpdate(0.25f);
  EXPECT_EQ(tonxPortGetParam(params, TONX_PARAM_WET), 3072);
  fade(port, TONX_PARAM_WET, 2048, 1000, 1);  // the first fade ends at 0, the second starts there
  EXPECT_EQ(tonxPortGetParam(params, TONX_PARAM_WET), 0);
  // Half of the second fade's 1000 ms has passed, so the value is halfway from 0 to 0 + 2048.
  tonxSysUpdate(0.5f);
  EXPECT_EQ(tonxPortGetParam(params, TONX_PARAM_WET), 1024);

  // The wet fade is still running and holds one of the two entries. The dry fade takes the other,
  // which leaves none for the pitch fade.
  fade(port, TONX_PARAM_DRY, 0, 1000);
  fade(port, TONX_PARAM_PITCH, 2, 1000);
  EXPECT_TRUE(log.contains("empty port fade"));
}

TEST_F(TonxPort, LevelModeTwoKeepsLevelsLinearAndOthersSquareThem) {
  const int squared = openWithNote(0, 0, 60);
  const int linear = openWithNote(0, 1, 60);
  // Level mode 0 squares the region volume: 2048 * 2048 >> 12 = 1024. Level mode 2 keeps 2048.
  // After the pan the two left levels are 724 and 1448.
  tonxSysUpdate(0.0f);
  // Region volume 2048; a centred pan gives each side sin(45 degrees) = 2896.
  EXPECT_EQ(leftLevel(voiceOf(squared)), 1024 * 2896 >> 12);
  EXPECT_EQ(leftLevel(voiceOf(linear)), 2048 * 2896 >> 12);
}

TEST_F(TonxPort, MidiChannelVolumeTreats127AsFull) {
  // Set 1 has linear levels, so half the channel volume shows up as exactly half the voice level.
  const int port = openWithNote(1, 1, 60);
  tonxSysUpdate(0.0f);
  const int full = leftLevel(voiceOf(port));
  const int32_t set127[] = {TONX_PORT_CHANNEL_SET, 0, 2, 127};
  tonxPortCommand(port, set127);
  tonxSysUpdate(0.0f);
  EXPECT_EQ(leftLevel(voiceOf(port)), full);
  // 64 must give exactly one half, 724 of 1448, so 127 has to count as 128. A plain 64 / 127 would
  // land above half.
  const int32_t set64[] = {TONX_PORT_CHANNEL_SET, 0, 2, 64};
  tonxPortCommand(port, set64);
  tonxSysUpdate(0.0f);
  EXPECT_EQ(leftLevel(voiceOf(port)), full / 2);
  // The reset has to clear the volume of 64 left by the previous command, otherwise the last check
  // would still read half.
  const int32_t reset[] = {TONX_PORT_CHANNEL_RESET, 0};
  tonxPortCommand(port, reset);
  const int32_t touch[] = {TONX_PORT_CHANNEL_SET, 0, 3, 128};  // expression, unchanged
  tonxPortCommand(port, touch);
  tonxSysUpdate(0.0f);
  EXPECT_EQ(leftLevel(voiceOf(port)), full);
}

TEST_F(TonxPort, SineModulatorSwingsPitchAndVolume) {
  const int port = openWithNote(0, 1, 60);
  tonxUnitParams* params = tonxPortFindUnitParams(port, 0);
  tonxSysUpdate(0.0f);
  const int voice = voiceOf(port);
  EXPECT_FLOAT_EQ(tonxPspGetVoicePitch(voice), 0.5f);  // 22050 Hz, root key played
  // Modulator 0 on the pitch factor, depth 4096, one cycle a second.
  tonxPortSetParam(params, 13, TONX_PARAM_PITCH);
  // Word 14 selects the waveform, 0 for the sine here and 4 for the square in the next test.
  // Modulator 1 uses the same layout six words further on, so its target, waveform and depth are
  // words 19, 20 and 22.
  tonxPortSetParam(params, 14, 0);
  tonxPortSetParam(params, 16, 4096);
  tonxSysUpdate(0.25f);  // a quarter cycle: the sine's top, 24 semitones up
  // Two octaves up multiply the pitch by 4, from 0.5 to 2.0. The later check divides by 4 instead
  // and gives 0.125.
  EXPECT_FLOAT_EQ(tonxPspGetVoicePitch(voice), 2.0f);
  tonxSysUpdate(0.5f);   // three quarters: 24 semitones down
  EXPECT_FLOAT_EQ(tonxPspGetVoicePitch(voice), 0.125f);

  // Modulator 1 on the volume, depth 1024: the factor swings between 4608 and 5632.
  tonxPortSetParam(params, 16, 0);
  tonxPortSetParam(params, 19, TONX_PARAM_VOLUME);
  tonxPortSetParam(params, 20, 0);
  tonxPortSetParam(params, 22, 1024);
  tonxSysUpdate(0.0f);  // phase 0: sine 0, factor (4096 >> 1) - 1024 + 4096 = 5120
  // 2048 * 5120 >> 12 = 2560, and the centred pan turns that into 1810.
  EXPECT_EQ(leftLevel(voice), (2048 * 5120 >> 12) * 2896 >> 12);
}

// A modulator's depth and phase offset are raw words of the data: a depth far past 4.12 swings the
// pitch factor to the end of its word and holds it there (it wrapped round to no swing at all).
TEST_F(TonxPort, AModulatorDepthPastItsRangeHoldsThePitchAtItsEnd) {
  const int port = openWithNote(0, 1, 60);
  tonxUnitParams* params = tonxPortFindUnitParams(port, 0);
  tonxSysUpdate(0.0f);
  const int voice = voiceOf(port);
  tonxPortSetParam(params, 13, TONX_PARAM_PITCH);
  tonxPortSetParam(params, 14, 4);              // square
  tonxPortSetParam(params, 15, INT32_MAX - 8);  // 4087 of the cycle: the square's rising close
  // This is 2^18 times full depth, so the product has to be limited before it is stored in the
  // factor's word.
  tonxPortSetParam(params, 16, 1 << 30);
  tonxSysUpdate(0.0f);
  // 32767 / 4096 is just under 8, so the pitch ends close to 0.5 * 8 = 4.
  EXPECT_NEAR(tonxPspGetVoicePitch(voice), 0.5f * 32767 / 4096, 0.01f) << "held at the factor's top";
}

TEST_F(TonxPort, AFailedNoteLeavesNoPartialUnits) {
  // The first region of set 2 is playable and the second is not. The whole note has to be undone:
  // units, voices and the reference on the resource.
  const int port = openWithNote(0, 2, 60);
  EXPECT_EQ(tonxPortGetFreeUnitCount(), 4);
  EXPECT_EQ(voiceOf(port), -1);
  for (int v = 0; v < tonxVoGetCount(); ++v) EXPECT_EQ(tonxVoGetState(v) & TONX_VO_ALLOCATED, 0);
  EXPECT_EQ(tonxResGetRefCount(res), 0);
}

TEST_F(TonxPort, UnitsRunOut) {
  int ports[5];
  // The first four notes take all the units. The fifth port opens but gets no voice.
  for (int& p : ports) p = openWithNote(0, 0, 60);
  EXPECT_TRUE(log.contains("empty port unit"));
  EXPECT_EQ(voiceOf(ports[4]), -1);
  tonxPortClose(ports[0]);
  EXPECT_EQ(tonxPortGetFreeUnitCount(), 1);
}

TEST_F(TonxPort, ExclusiveGroupTakesTheVoiceAndTheFirstNoteEnds) {
  const int first = tonxSndPlayRegion(res, 3, 60, 0);
  tonxSysUpdate(0.0f);
  // The group allows one voice, so the second note takes it from the first. The updates that
  // follow let the first sound notice the loss and end.
  const int second = tonxSndPlayRegion(res, 3, 60, 0);
  tonxSysUpdate(0.0f);
  tonxSysUpdate(0.0f);
  EXPECT_EQ(tonxSndGetState(first), 0u);
  EXPECT_TRUE(tonxSndGetState(second) & TONX_SND_ACTIVE);
  int allocated = 0;
  // The masked states are added up as they are, so the sum is a count of voices only while the
  // flag's value is 1.
  for (int v = 0; v < tonxVoGetCount(); ++v) allocated += tonxVoGetState(v) & TONX_VO_ALLOCATED;
  EXPECT_EQ(allocated, 1);
}

TEST_F(TonxPort, PauseReachesEveryVoiceOnce) {
  const int port = openWithNote(0, 0, 60);
  tonxSysUpdate(0.0f);
  // A block is rendered first so that the voice is playing in the core before the pause arrives.
  tonxPspPcmOutputBlock(0);
  const int32_t pause[] = {TONX_PORT_PAUSE, 1};
  tonxPortCommand(port, pause);
  // Repeating the pause must leave the port and the core voice in the same paused state as sending
  // it once.
  tonxPortCommand(port, pause);
  EXPECT_TRUE(tonxPortGetState(port) & TONX_PORT_PAUSED);
  tonxSysUpdate(0.0f);
  tonxPspPcmOutputBlock(0);
  EXPECT_EQ(platform.sas[voiceOf(port)].paused, 1);
  const int32_t unknown[] = {TONX_PORT_PAUSE, 0};
  tonxPortCommand(40, unknown);
  EXPECT_TRUE(log.contains("tonxPortCommand unknown ID (40)"));
}

}  // namespace
