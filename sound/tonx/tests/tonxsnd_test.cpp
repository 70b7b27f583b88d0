#include "sound/tonx/tonxsnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "sound/tonx/tests/tonx_fixtures.h"
#include "sound/tonx/tests/tonx_test_support.h"
#include "sound/tonx/tonxpsp.h"
#include "sound/tonx/tonxres.h"
#include "sound/tonx/tonxvo.h"

namespace {

class TonxSnd : public TonxFixture {
 protected:
  void SetUp() override {
    start("tonx-snd-nslot=4");
    block = tnxd::write(sampleResource());
    res = tonxResOpen(block.data(), static_cast<uint32_t>(block.size()));
    ASSERT_GE(res, 0);
  }
  void TearDown() override {
    // Stands in for the ATRAC3 decode threads, which let go of stopped slots.
    tonxSndStopAll(0);
    tonxSysUpdate(0.0f);
    for (int slot = 0; slot < 4; ++slot) {
      if (tonxPspAt3IsBusy(slot)) tonxPspAt3ThreadPass(slot);
    }
    TonxFixture::TearDown();
  }
  // One game frame: the library's update, then one block of the PCM thread.
  void frame(float seconds = 0.0f) {
    tonxSysUpdate(seconds);
    tonxPspPcmOutputBlock(0);
  }
  int allocatedVoice() const {
    for (int v = 0; v < tonxVoGetCount(); ++v) {
      if (tonxVoGetState(v) & TONX_VO_ALLOCATED) return v;
    }
    return -1;
  }
  int paramOf(int id, int index) const { return tonxSndGetPortBlock(id)->value[index]; }

  std::vector<uint8_t> block;
  int res = -1;
};

TEST_F(TonxSnd, PlayStartsOnTheNextUpdateAndEndsWithItsVoice) {
  const int id = tonxSndPlay(res, 0, 0);
  ASSERT_EQ(id, 3);
  EXPECT_EQ(tonxSndGetState(id), TONX_SND_USED);
  EXPECT_EQ(allocatedVoice(), -1);  // nothing plays before the update
  EXPECT_STREQ(tonxSndGetName(id), "se_jump");
  EXPECT_EQ(tonxResGetRefCount(res), 1);
  frame();
  const int voice = allocatedVoice();
  ASSERT_EQ(voice, 0);
  EXPECT_TRUE(tonxSndGetState(id) & TONX_SND_ACTIVE);
  EXPECT_EQ(platform.sas[0].keyOn, 1);
  EXPECT_EQ(platform.sas[0].data, block.data() + tonxResGetHeaderSize(block.data()));
  frame();
  EXPECT_TRUE(tonxSndGetState(id) & TONX_SND_ACTIVE);
  platform.endFlags = 1;  // the core reports the voice ended
  frame();                // rendered: the voice is silent
  frame();                // read back: the voice has ended
  EXPECT_TRUE(tonxSndGetState(id) & TONX_SND_USED);
  frame();                // the unit, then the sound, let go
  EXPECT_EQ(tonxSndGetState(id), 0u);
  EXPECT_EQ(tonxResGetRefCount(res), 0);
  EXPECT_EQ(tonxSndGetFreeCount(), 4);
  EXPECT_EQ(allocatedVoice(), -1);
}

TEST_F(TonxSnd, KeptSoundStaysEndedUntilStopped) {
  const int id = tonxSndPlay(res, 0, TONX_SND_KEEP);
  frame();
  platform.endFlags = 1;
  frame();
  frame();
  frame();
  frame();
  EXPECT_EQ(tonxSndGetState(id) & (TONX_SND_USED | TONX_SND_ENDED), TONX_SND_USED | TONX_SND_ENDED);
  EXPECT_EQ(tonxSndStopNow(id, 0), 1);
  EXPECT_EQ(tonxSndGetState(id), 0u);
}

TEST_F(TonxSnd, StopIsImmediateInSyncModeZeroAndDeferredInSyncModeOne) {
  const int a = tonxSndPlay(res, 0, 0);
  frame();
  ASSERT_EQ(tonxSndStopNow(a, 0), 1);
  EXPECT_EQ(tonxSndGetState(a), 0u);  // freed within the call
  EXPECT_EQ(tonxVoGetState(0) & TONX_VO_ALLOCATED, 0);
  frame();
  frame();
  EXPECT_GE(platform.sas[0].keyOff, 1);  // the voice was stopped

  tonxSysSetSyncMode(1);
  const int b = tonxSndPlay(res, 0, 0);
  frame();
  tonxSndStopNow(b, 0);
  EXPECT_EQ(tonxSndGetState(b) & TONX_SND_USED, TONX_SND_USED);
  EXPECT_EQ(tonxSndSetVolume(b, 10, 10), 0);  // unknown to the API already
  EXPECT_TRUE(log.contains("tonxSndSetVolume unknown ID"));
  EXPECT_EQ(tonxSndStopNow(b, 0), 0);
  frame();
  EXPECT_EQ(tonxSndGetState(b), 0u);
}

// A stopped voice goes on reading its waveform through its release, and a key-on handed to the
// render but not yet carried out would read it later: once the close returns, no voice may read the
// block, which its owner frees then.
TEST_F(TonxSnd, ClosingAResourceLeavesNoVoiceReadingItsWaves) {
  const auto readsBlock = [this] {
    const auto begin = reinterpret_cast<uintptr_t>(block.data());
    for (const auto& v : platform.sas) {
      if (reinterpret_cast<uintptr_t>(v.data) - begin < block.size()) return true;
    }
    return false;
  };
  struct Case {
    const char* name;
    bool rendered;
  };
  for (const Case& c : {Case{"keyed on by the render", true}, Case{"key-on not yet rendered", false}}) {
    SCOPED_TRACE(c.name);
    if (res < 0) res = tonxResOpen(block.data(), static_cast<uint32_t>(block.size()));
    ASSERT_GE(tonxSndPlay(res, 0, 0), 0);
    tonxSysUpdate(0.0f);  // starts the voice and hands its key-on to the render
    if (c.rendered) {
      tonxPspPcmOutputBlock(0);
      ASSERT_TRUE(readsBlock());
    }
    tonxResClose(res);
    res = -1;
    EXPECT_FALSE(readsBlock());
    frame();
    frame();
    EXPECT_FALSE(readsBlock());
  }
}

// Voices of another resource keep their waveforms, both sounding and about to be keyed on.
TEST_F(TonxSnd, ClosingAResourceLeavesOtherResourcesVoicesAlone) {
  std::vector<uint8_t> other = block;
  const int res2 = tonxResOpen(other.data(), static_cast<uint32_t>(other.size()));
  ASSERT_GE(res2, 0);
  const auto voicesReading = [this](const std::vector<uint8_t>& b) {
    const auto begin = reinterpret_cast<uintptr_t>(b.data());
    return std::count_if(platform.sas.begin(), platform.sas.end(), [&](const FakePlatform::SasVoice& v) {
      return reinterpret_cast<uintptr_t>(v.data) - begin < b.size();
    });
  };
  ASSERT_GE(tonxSndPlay(res, 0, 0), 0);
  ASSERT_GE(tonxSndPlay(res2, 0, 0), 0);
  frame();
  ASSERT_EQ(voicesReading(other), 1);
  ASSERT_GE(tonxSndPlay(res2, 0, 0), 0);
  tonxSysUpdate(0.0f);  // the second key-on is handed to the render
  tonxResClose(res);
  res = -1;
  EXPECT_EQ(voicesReading(block), 0);
  EXPECT_EQ(voicesReading(other), 1);
  tonxPspPcmOutputBlock(0);
  EXPECT_EQ(voicesReading(other), 2);
}

TEST_F(TonxSnd, UnknownResourcesAndTypesAreRefused) {
  EXPECT_EQ(tonxSndPlay(3, 0, 0), -1);
  EXPECT_TRUE(log.contains("unknown res (3)"));
  EXPECT_EQ(tonxSndPlayEx(7, res, 0, 0, 0, nullptr), -1);
  EXPECT_TRUE(log.contains("unsupported sound type (7)"));
  EXPECT_EQ(tonxResGetRefCount(res), 0);
  EXPECT_EQ(tonxSndPlayName(res, "nothing", 0), -1);
  EXPECT_TRUE(log.contains("unknown name (nothing)"));
}

TEST_F(TonxSnd, CategoryRangesLimitWhereSoundsGo) {
  ASSERT_EQ(tonxSndSetCategoryRange(1, 0, 1), 1);
  const uint32_t category1 = 2u << 16;
  const int a = tonxSndPlay(res, 0, category1);
  const int b = tonxSndPlay(res, 0, category1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(tonxSndGetCategory(a), 1);
  EXPECT_EQ(tonxSndPlay(res, 0, category1), -1);
  EXPECT_TRUE(log.contains("empty sound slot (" + std::to_string(res) + ",0,0)"));
  EXPECT_EQ(tonxSndGetFreeCount(), 2);
  EXPECT_GE(tonxSndPlay(res, 0, 0), 2);  // other categories still find slots
  EXPECT_EQ(tonxSndSetCategoryRange(2, 3, 1), 0);
  EXPECT_TRUE(log.contains("invalid category sound range (2, 3, 1)"));
  EXPECT_EQ(tonxSndPlay(res, 0, 17u << 16), -1);  // category 16
}

TEST_F(TonxSnd, VolumesAreClampedAndCombinedWithGlobalAndCategoryLevels) {
  const int id = tonxSndPlay(res, 0, 0);
  tonxSndSetVolume(id, 200, -300);
  frame();
  EXPECT_EQ(paramOf(id, TONX_PARAM_LEFT), 4096);
  EXPECT_EQ(paramOf(id, TONX_PARAM_RIGHT), -4096);
  tonxSndSetGlobalLevels(64, 64);
  tonxSndSetCategoryLevels(0, 64, 128);
  frame();
  EXPECT_EQ(paramOf(id, TONX_PARAM_LEFT), 1024);
  EXPECT_EQ(paramOf(id, TONX_PARAM_RIGHT), -2048);
  tonxSndSetCategoryLevels(16, 0, 0);
  EXPECT_TRUE(log.contains("out of category range (16)"));
}

TEST_F(TonxSnd, LevelsReachTheVoice) {
  const int id = tonxSndPlay(res, 0, 0);
  tonxSndSetVolume(id, 64, 128);
  frame();
  frame();
  // Unit level 4096 x left 2048, squared (level mode 0): 1024; centre pan: sin(45 degrees).
  EXPECT_EQ(platform.sas[0].volume[0], 1024 * 2896 >> 12);
  // The wave's right gain is 2048: 4096 x 2048, squared: 1024.
  EXPECT_EQ(platform.sas[0].volume[1], 1024 * 2896 >> 12);
  EXPECT_FLOAT_EQ(tonxPspGetVoicePitch(0), 2048 / 4096.0f);  // 22050 Hz on a 44100 Hz core
  tonxSndSetPitch(id, 2.0f);
  frame();
  EXPECT_FLOAT_EQ(tonxPspGetVoicePitch(0), 1.0f);
}

TEST_F(TonxSnd, FadeReachesItsTargetOneUpdateAfterItsTime) {
  const int id = tonxSndPlay(res, 0, 0);
  EXPECT_FLOAT_EQ(tonxSndGetFadePos(id), 1.0f);
  tonxSndFadeTo(id, 0, 0.5f);
  frame(0.25f);
  EXPECT_EQ(tonxSndGetFadeLevel(id), 128);
  EXPECT_FLOAT_EQ(tonxSndGetFadePos(id), 0.5f);
  frame(0.25f);
  EXPECT_EQ(tonxSndGetFadeLevel(id), 64);
  frame(0.25f);
  EXPECT_EQ(tonxSndGetFadeLevel(id), 0);
  EXPECT_EQ(paramOf(id, TONX_PARAM_LEFT), 2048);  // levels reach the port one update later
  frame(0.25f);
  EXPECT_EQ(paramOf(id, TONX_PARAM_LEFT), 0);
  EXPECT_TRUE(tonxSndGetState(id) & TONX_SND_USED);  // a fade without stop keeps the sound
}

TEST_F(TonxSnd, FadeToAStopFreesTheSoundWhenItsTimeIsUp) {
  const int id = tonxSndPlay(res, 0, 0);
  tonxSndDoFade(id, 0, 1, 0.5f);
  EXPECT_EQ(tonxSndGetFadeLevel(id), 0);  // unknown to the API at once
  EXPECT_TRUE(log.contains("tonxSndGetFadeLevel unknown ID"));
  frame(0.25f);
  EXPECT_EQ(paramOf(id, TONX_PARAM_LEFT), 4096);
  frame(0.25f);
  EXPECT_EQ(tonxSndGetState(id), 0u);
  // The stop form and the whole-table form fade the same way.
  const int b = tonxSndPlay(res, 0, 0);
  const int c = tonxSndPlay(res, 1, 0);
  tonxSndFadeOutAll(0.25f);
  frame(0.25f);
  frame(0.25f);
  EXPECT_EQ(tonxSndGetState(b), 0u);
  EXPECT_EQ(tonxSndGetState(c), 0u);
}

TEST_F(TonxSnd, PanTakesTheNearerOfItsTwoAngles) {
  const int a = tonxSndPlay(res, 0, 0);
  tonxSndSetPr2Pan(a, 0.25f);
  frame();
  EXPECT_EQ(paramOf(a, TONX_PARAM_PAN), 1024);
  tonxSndSetPr2Pan(a, 1.25f);
  frame();
  EXPECT_EQ(paramOf(a, TONX_PARAM_PAN), 1024);
  const int b = tonxSndPlay(res, 0, 0);
  tonxSndSetPr2Pan(b, -0.25f);
  frame();
  EXPECT_EQ(paramOf(b, TONX_PARAM_PAN), 7168);
}

TEST_F(TonxSnd, SyncedSoundPausesAndResumesWithItsMaster) {
  const int master = tonxSndPlay(res, 0, 0);
  const int slave = tonxSndPlay(res, 0, 0);
  tonxSndSetSyncMaster(slave, master);
  frame();
  frame();
  EXPECT_EQ(platform.sas[1].paused, 0);
  tonxSndPause(master, 1);
  frame();  // the master's port pauses; it is not active any more
  EXPECT_FALSE(tonxSndGetState(master) & TONX_SND_ACTIVE);
  frame();  // the slave follows in the next update
  frame();
  EXPECT_EQ(platform.sas[0].paused, 1);
  EXPECT_EQ(platform.sas[1].paused, 1);
  tonxSndPause(master, 0);
  frame();
  frame();
  frame();
  EXPECT_EQ(platform.sas[1].paused, 0);
}

TEST_F(TonxSnd, PlayByNameSearchesEveryResourceWhenAskedTo) {
  tnxd::Resource other;
  other.waves = {tnxd::Wave{}};
  other.waves[0].waveSize = 16;
  other.names = {{"only_here", tnxd::packWave(0)}};
  other.body.assign(16, 0);
  const std::vector<uint8_t> second = tnxd::write(other);
  const int res2 = tonxResOpen(second.data(), static_cast<uint32_t>(second.size()));
  const int id = tonxSndPlayName(-1, "only_here", 0);
  ASSERT_GE(id, 0);
  int resource = -1;
  tonxSndGetPlayInfo(id, nullptr, &resource, nullptr, nullptr, nullptr);
  EXPECT_EQ(resource, res2);
  EXPECT_STREQ(tonxSndGetName(id), "only_here");
  EXPECT_EQ(tonxSndPlayNameF(res, "%s", 0, "only_here"), -1);
  const int region = tonxSndPlayNameF(res, "%c", 0, 'b');
  int type = -1, sub = -1;
  tonxSndGetPlayInfo(region, &type, nullptr, nullptr, &sub, nullptr);
  EXPECT_EQ(type, TONX_SND_REGION);
  EXPECT_EQ(sub, 64);
}

TEST_F(TonxSnd, StopByNameMatchesExactlyOrByWildcard) {
  const int a = tonxSndPlay(res, 0, 0);  // se_jump
  const int b = tonxSndPlay(res, 1, 0);  // bgm
  tonxSndStopByName("se_j", 0);
  EXPECT_TRUE(tonxSndGetState(a) & TONX_SND_USED);
  tonxSndStopByNameF("se_%s", 0, "*");
  EXPECT_EQ(tonxSndGetState(a), 0u);
  EXPECT_TRUE(tonxSndGetState(b) & TONX_SND_USED);
  tonxSndStopByRes(res, 0);
  EXPECT_EQ(tonxSndGetState(b), 0u);
}

TEST_F(TonxSnd, RangeChecksOnPerSoundData) {
  const int id = tonxSndPlay(res, 0, 0);
  EXPECT_EQ(tonxSndSetReg(id, 8, 1), 0);
  EXPECT_TRUE(log.contains("out of range regster (8)"));
  EXPECT_EQ(tonxSndGetBank(id, 4), -1);
  EXPECT_TRUE(log.contains("out of bank index (4)"));
  EXPECT_EQ(tonxSndGetBank(id, 0), res);
  EXPECT_EQ(tonxSndSetChannelVolume(id, 16, 1), 0);
  EXPECT_TRUE(log.contains("out of range channel (16)"));
  tonxSndSetChannelVolume(id, 3, 400);
  EXPECT_EQ(tonxSndGetChannelVolume(id, 3), 128);
  EXPECT_EQ(tonxSndGetGlobalReg(32), -1);
  EXPECT_TRUE(log.contains("out of range reg (32)"));
  tonxSndSetMidiCtrlMarkerRange(id, -1, 5);
  EXPECT_EQ(tonxSndGetMidiCtrlMarkerRangeLo(id), 255);
  tonxSndSetMidiMsgMarkerRange(id, 3, 9);
  EXPECT_EQ(tonxSndGetMidiMsgMarkerRangeHi(id), 9);
  EXPECT_EQ(tonxSndGetState(99), 0u);
}

TEST_F(TonxSnd, StreamBuffersForwardToTheBufferManager) {
  const int id = tonxSndPlay(res, 0, 0);
  EXPECT_EQ(tonxSndGetStrFreeSize(id), -1);
  ASSERT_EQ(tonxSndSetStrBufCBNoUser(id, nullptr, 256), 1);
  const uint8_t data[100] = {};
  EXPECT_EQ(tonxSndWriteStrData(id, data, 100), 100);
  EXPECT_EQ(tonxSndGetStrFreeSize(id), 156);
  EXPECT_EQ(tonxSndGetStrLeftSize(id), 100);
  static std::vector<std::pair<intptr_t, intptr_t>> low;
  low.clear();
  tonxSndSetStrLowBufCB(id, [](intptr_t sound, intptr_t value) { low.emplace_back(sound, value); }, 128, 5);
  ASSERT_EQ(low.size(), 1u);  // 100 bytes held: already low
  EXPECT_EQ(low[0], std::make_pair(intptr_t{id}, intptr_t{5}));
}

// An ATRAC3 wave with markers: its voice reports played samples, so markers and loops fire.
class TonxSndMarkers : public TonxSnd {
 protected:
  void SetUp() override {
    start("tonx-psp-sas-use=0");
    tnxd::Resource r;
    tnxd::Wave w;
    w.kind = 4;
    w.channels = 2;
    w.flags = 4;
    w.bitRate = 132;
    w.streamSize = 64;
    w.endSample = 4096;
    w.loopStart = 100;
    w.loopEnd = 600;
    w.markers = {{"a", 100, 1}, {"b", 300, 2}, {"c", 700, 3}};
    r.waves = {w};
    r.body.assign(64, 0);
    block = tnxd::write(r);
    res = tonxResOpen(block.data(), static_cast<uint32_t>(block.size()));
  }
};

TEST_F(TonxSndMarkers, MarkersAndLoopSignalsFollowThePlayedSamples) {
  static std::vector<intptr_t> markers;
  markers.clear();
  const int id = tonxSndPlay(res, 0, 0);
  tonxSysUpdate(0.0f);
  tonxSndSetMarkerCallback(id, [](intptr_t, intptr_t marker) { markers.push_back(marker); });
  const int slot = tonxPspAt3FindByOwner(id);
  ASSERT_GE(slot, 0);
  platform.frameSamples = 256;
  int16_t out[512];
  for (int i = 0; i < 4; ++i) tonxPspAt3ThreadPass(slot);  // 1024 samples decoded
  // The back end reads the played count after the ports stepped, so a unit sees it one
  // update later.
  tonxPspAt3Mix(out, 256, 1);
  tonxSysUpdate(0.0f);
  EXPECT_TRUE(markers.empty());
  tonxSysUpdate(0.0f);  // 0 .. 256: marker a
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0], 0);
  tonxPspAt3Mix(out, 256, 1);
  tonxPspAt3Mix(out, 256, 1);
  tonxSysUpdate(0.0f);
  tonxSysUpdate(0.0f);  // 256 .. 600 (b), loop back to 100, 100 .. 268 (a again)
  ASSERT_EQ(markers.size(), 3u);
  EXPECT_EQ(markers[1], 1);
  EXPECT_EQ(markers[2], 0);
  EXPECT_EQ(tonxSndGetSyncSignalCount(id), 1);
}

}  // namespace
