/*
 * Drives the PSP backend below the level of ports and sounds and checks what reaches the fake
 * platform. A SAS voice command becomes visible in the core in two steps: tonxPspUpdate commits
 * it, then tonxPspPcmOutputBlock applies it while rendering. The ATRAC3 tests call the decode pass
 * and the mixer themselves, and the file tests serve requests from the platform's blocking hook.
 * The order of work is therefore set by each test, not by thread timing.
 */
#include "sound/tonx/tonxpsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sound/tonx/tests/tonx_test_support.h"
#include "sound/tonx/tonxvo.h"

namespace {

// Keeps update and render as separate helpers because several tests depend on what happens between
// the two.
class TonxBackend : public TonxFixture {
 protected:
  // A started SAS voice as a port unit would start it.
  int startSasVoice(const tonxResBody& body) {
    const int v = tonxVoAlloc(TONX_VO_GROUP_SAS, 0, 10, 0, 0, 0);
    // The 16 and the 512 place the waveform in the body: the core is later seen reading 512 bytes
    // from data + 16.
    const tonxPspStartRecord start{0, 3, 1, 0, 0, 16, -1, 512, &body, -1};
    tonxPspVoiceCommand(v, TONX_VOICE_START, &start, 0);
    return v;
  }
  void update() { tonxPspUpdate(0.0f); }
  void render() { tonxPspPcmOutputBlock(0); }

  uint8_t data[1024] = {};
};

TEST_F(TonxBackend, SasVoiceCountIsClampedToTheCore) {
  // 40 is cut to 32, which gives SAS the voices 0 to 31. The four ATRAC3 voices follow, 36 in all.
  start("tonx-psp-sas-nslot=40");
  EXPECT_EQ(platform.sasVoices, 32);
  EXPECT_EQ(tonxVoGetGroupLast(TONX_VO_GROUP_SAS), 31);
  EXPECT_EQ(tonxPspGetVoiceCount(), 36);
  tonxSysTerm();
  // A negative count becomes 0, so the ATRAC3 group then begins at voice 0. The running system has
  // to be ended before it can be started with other options.
  ASSERT_EQ(tonxSysInit("tonx-psp-sas-nslot=-5"), 1);
  EXPECT_EQ(platform.sasVoices, 0);
  EXPECT_EQ(tonxPspGetVoiceCount(), 4);
  EXPECT_EQ(tonxVoGetKind(0), TONX_VO_GROUP_AT3);
}

TEST_F(TonxBackend, StartMakesItsThreadsAndSingleModeOutputsZerosWithoutSources) {
  start("tonx-psp-sas-use=0;tonx-psp-pcm-pri=20;tonx-psp-at3-pri=30;tonx-psp-at3-stack=4096");
  EXPECT_EQ(platform.threads.at(platform.threadNamed("tonx-psp-pcm-th")).priority, 20);
  const auto at3 = platform.threads.at(platform.threadNamed("tonx-psp-at3-th"));
  EXPECT_EQ(at3.priority, 30);
  EXPECT_EQ(at3.stack, 4096);
  EXPECT_NE(platform.threadNamed("tonx-psp-freq-thr"), -1);
  int ids[8];
  EXPECT_EQ(tonxPspGetThreadIds(ids), 5);  // one PCM, four ATRAC3
  EXPECT_EQ(platform.sasVoices, -1);       // SAS never started
  // A nonzero level would show up in the output if the SAS core were mixed in, so the zeros below
  // mean it was left out.
  platform.sasLevel = 77;
  ASSERT_EQ(tonxPspPcmOutputCount(), 1);
  render();
  // 512 values are 256 stereo frames.
  ASSERT_EQ(platform.outputs[0].size(), 512u);
  EXPECT_TRUE(std::all_of(platform.outputs[0].begin(), platform.outputs[0].end(), [](int16_t s) { return s == 0; }));
  EXPECT_EQ(platform.renders, 0);
}

TEST_F(TonxBackend, DualModeSplitsSasAndAtrac3Outputs) {
  // Output 0 goes to channel 2 and carries SAS, output 1 goes to channel 3 and carries ATRAC3.
  start("tonx-psp-pcm-dual=1;tonx-psp-pcm-ch0=2;tonx-psp-pcm-ch1=3;tonx-psp-pcm-delay=500");
  ASSERT_EQ(tonxPspPcmOutputCount(), 2);
  platform.sasLevel = 9;
  tonxPspPcmOutputBlock(0);
  EXPECT_EQ(platform.outputCount[2], 1);
  EXPECT_EQ(platform.outputs[2][0], 9);
  EXPECT_EQ(platform.vblanks, 0);
  // The block length follows the channel's own sample count: 1024 frames of two values give 2048.
  // This output also waits for a vertical blank and the configured delay, which output 0 does not.
  platform.channelSamples[3] = 1024;
  tonxPspPcmOutputBlock(1);
  EXPECT_EQ(platform.vblanks, 1);
  EXPECT_EQ(platform.delayed, 500u);
  EXPECT_EQ(platform.outputs[3].size(), 2048u);
  EXPECT_EQ(platform.renders, 1);  // the ATRAC3 output never renders SAS
}

TEST_F(TonxBackend, AFailedStartUndoesEverythingItMade) {
  // The platform must be in place first, because the loop calls tonxSysInit directly and not
  // through start.
  tonxSetPlatform(&platform);
  struct Case {
    const char* sema;
    const char* thread;
    const char* message;
  };
  // Each row makes one semaphore or thread creation fail by name, so the undo is checked from
  // several depths of the startup.
  const Case cases[] = {
      {"tonx-di-sema", "", "failed to create DI sema"},
      {"tonx-psp-freq-que-sema", "", "failed to create file request sema"},
      {"", "tonx-psp-freq-thr", "failed to create file request thread"},
      {"tonx-psp-sas-attrsema", "", "failed to create SAS attr-sema"},
      {"tonx-psp-at3-bufsema", "", "failed to create AT3 buf-sema"},
      {"", "tonx-psp-at3-th", "failed to create AT3 thread"},
      {"", "tonx-psp-pcm-th", "failed to create PCM thread"},
  };
  for (const Case& c : cases) {
    platform.failSemaName = c.sema;
    platform.failThreadName = c.thread;
    log.clear();
    // Start reports 0, and whatever was made before the failing step must be gone: semaphores,
    // flags, threads, the SAS core and the wave output.
    EXPECT_EQ(tonxSysInit(nullptr), 0) << c.message;
    EXPECT_TRUE(log.contains(c.message)) << c.message;
    EXPECT_TRUE(platform.semas.empty()) << c.message;
    EXPECT_TRUE(platform.flags.empty()) << c.message;
    EXPECT_TRUE(platform.threads.empty()) << c.message;
    EXPECT_EQ(platform.sasVoices, -1) << c.message;
    EXPECT_FALSE(platform.waveReady) << c.message;
  }
  // With the failures switched off a full start has to work, which it could not do if an earlier
  // attempt had left the system half started.
  platform.failSemaName = platform.failThreadName = "";
  start(nullptr);
}

TEST_F(TonxBackend, SasVoiceStartsSoundsAndEndsThroughTheCore) {
  start(nullptr);
  const tonxResBody body{TONX_BODY_MEMORY, 0, data, sizeof data};
  const int v = startSasVoice(body);
  ASSERT_EQ(v, 0);
  // The start command alone marks the voice as sounding, before any update or render.
  EXPECT_EQ(tonxVoGetState(v) & (TONX_VO_SOUNDING | TONX_VO_ENDED), TONX_VO_SOUNDING);
  update();  // countdown: the voice is not read back yet; the start is committed
  render();  // the PCM thread keys it on
  EXPECT_EQ(platform.sas[0].keyOn, 1);
  EXPECT_EQ(platform.sas[0].data, data + 16);
  EXPECT_EQ(platform.sas[0].size, 512);
  EXPECT_EQ(platform.sas[0].envelope[0], 0x80FFu);  // both words 0: the default envelope
  EXPECT_EQ(platform.sas[0].envelope[1], 0x9FC3u);
  update();
  EXPECT_EQ(tonxVoGetState(v) & (TONX_VO_SOUNDING | TONX_VO_ENDED | TONX_VO_STARTED), TONX_VO_SOUNDING | TONX_VO_STARTED);
  // Bit 0 belongs to core voice 0. The flag has to be set before the render and the update must
  // follow it, since the voice state is taken from the core during the update.
  platform.endFlags = 1;
  render();
  update();
  EXPECT_EQ(tonxVoGetState(v) & (TONX_VO_SOUNDING | TONX_VO_ENDED), TONX_VO_ENDED);
}

TEST_F(TonxBackend, SasVoicesAreNotReadBackBeforeTheCoreRendered) {
  start(nullptr);
  const tonxResBody body{TONX_BODY_MEMORY, 0, data, sizeof data};
  // Until a block is rendered the core knows nothing of this start, so an end flag read now could
  // not be about it and might end the sound before it began.
  const int v = startSasVoice(body);
  update();
  update();  // no render since the commit: the voice keeps what the start said
  update();
  EXPECT_TRUE(tonxVoGetState(v) & TONX_VO_SOUNDING);
  EXPECT_EQ(platform.sas[0].keyOn, 0);
}

// Detaching frees exactly the given bytes: a voice whose waveform begins there is switched away from
// it, one whose waveform lies just outside keeps playing it.
TEST_F(TonxBackend, DetachingSwitchesOnlyVoicesReadingTheRange) {
  start(nullptr);
  const tonxResBody body{TONX_BODY_MEMORY, 0, data, sizeof data};
  struct Case {
    const char* name;
    const uint8_t* begin;
    uint32_t size;
    bool detached;
  };
  const uint8_t* wave = data + 16;  // where startSasVoice's waveform begins
  // The waveform covers data + 16 to data + 528. The third range lies inside it and still leaves
  // the voice alone, because only the waveform's first byte decides.
  for (const Case& c : {Case{"range ends where the wave begins", data, 16, false},
                        Case{"range begins at the wave", wave, 1, true},
                        Case{"range begins after the wave's start", wave + 1, 100, false}}) {
    SCOPED_TRACE(c.name);
    const int v = startSasVoice(body);
    // The core's voice number can differ from the backend's, and the fake platform is indexed by
    // the core's number.
    int n = -1;
    tonxPspVoiceKind(v, nullptr, &n);
    ASSERT_GE(n, 0);
    // The volume is raised first, otherwise the silence after detaching could not be told from a
    // voice that had no level yet.
    const tonxPspLevels levels{4096, 4096, 0, 4096, 0, 0, 1};
    tonxPspVoiceCommand(v, TONX_VOICE_LEVELS, &levels, 0);
    update();
    render();
    ASSERT_EQ(platform.sas[n].data, wave);
    ASSERT_GT(platform.sas[n].volume[0], 0);
    // Detaching reaches the core by itself. The checks follow without an update or a render, so a
    // caller may free the bytes once it returns.
    tonxPspSasDetach(c.begin, c.size);
    EXPECT_EQ(platform.sas[n].data, c.detached ? nullptr : wave);
    EXPECT_EQ(platform.sas[n].volume[0] == 0, c.detached) << "a detached voice is silenced";
    // The voice is given back so that the next case starts with a new one.
    tonxPspVoiceRelease(v);
  }
}

TEST_F(TonxBackend, ReleasingAPausedSasVoiceSilencesItFirst) {
  start(nullptr);
  const tonxResBody body{TONX_BODY_MEMORY, 0, data, sizeof data};
  const int v = startSasVoice(body);
  update();
  render();
  tonxPspVoiceCommand(v, TONX_VOICE_PAUSE, nullptr, 1);
  update();
  render();
  EXPECT_EQ(platform.sas[0].paused, 1);
  // Levels are raised while the voice is paused, so that the zero volumes after the release are a
  // real change.
  const tonxPspLevels levels{4096, 4096, 0, 4096, 0, 0, 1};
  tonxPspVoiceCommand(v, TONX_VOICE_LEVELS, &levels, 0);
  update();
  render();
  EXPECT_GT(platform.sas[0].volume[0], 0);
  // Release takes the pause off as well as keying the voice off. Without zero volume the rest of
  // the paused sound could be heard for a moment.
  tonxPspVoiceCommand(v, TONX_VOICE_RELEASE, nullptr, 0);
  update();
  render();
  EXPECT_EQ(platform.sas[0].paused, 0);
  EXPECT_EQ(platform.sas[0].volume[0], 0);
  EXPECT_EQ(platform.sas[0].volume[1], 0);
  EXPECT_EQ(platform.sas[0].keyOff, 1);
}

TEST_F(TonxBackend, LevelsFollowPanAndOutputMode) {
  start(nullptr);
  const tonxResBody body{TONX_BODY_MEMORY, 0, data, sizeof data};
  const int v = startSasVoice(body);
  // 7168 equals -1024 on a pan circle of 8192. The 2048 is the wet level, and the last two numbers
  // say that this is voice 0 of 1 in its unit.
  const tonxPspLevels left{4096, 4096, 7168, 4096, 2048, 0, 1};  // pan fully to the left
  tonxPspVoiceCommand(v, TONX_VOICE_LEVELS, &left, 0);
  update();
  render();
  EXPECT_EQ(platform.sas[0].volume[0], 4096);
  EXPECT_EQ(platform.sas[0].volume[1], 0);
  EXPECT_EQ(platform.sas[0].volume[2], 2048);  // wet
  EXPECT_FLOAT_EQ(tonxPspGetVoiceLevel(v, 0), 1.0f);
  tonxSysSetOutputMode(0);
  // The same levels are sent again so that they are worked out under the new output mode. Mono
  // splits the 4096 into 2048 for each side.
  tonxPspVoiceCommand(v, TONX_VOICE_LEVELS, &left, 0);
  update();
  render();
  EXPECT_EQ(platform.sas[0].volume[0], 2048);  // mono: half on both sides
  EXPECT_EQ(platform.sas[0].volume[1], 2048);
  // Two voices of one unit carry one side each; a centred pan gives each side sin(45 degrees).
  tonxSysSetOutputMode(1);
  // Voice 1 of 2 carries the right side only: left is 0 and right is 2896 / 4096, about 0.707.
  const tonxPspLevels second{4096, 4096, 0, 4096, 0, 1, 2};
  tonxPspVoiceCommand(v, TONX_VOICE_LEVELS, &second, 0);
  // tonxPspGetVoiceLevel answers from the command itself, so no update or render is needed before
  // it.
  EXPECT_FLOAT_EQ(tonxPspGetVoiceLevel(v, 0), 0.0f);
  EXPECT_FLOAT_EQ(tonxPspGetVoiceLevel(v, 1), 2896 / 4096.0f);
}

TEST_F(TonxBackend, UnusedCommandsChangeNothing) {
  start(nullptr);
  const tonxResBody body{TONX_BODY_MEMORY, 0, data, sizeof data};
  const int v = startSasVoice(body);
  update();
  render();
  // A copy, not a reference, so the later renders cannot change what is compared against.
  const FakePlatform::SasVoice before = platform.sas[0];
  const uint8_t state = static_cast<uint8_t>(tonxVoGetState(v));
  // 7 and 8 are command numbers that the backend ignores.
  tonxPspVoiceCommand(v, 7, nullptr, 1);
  tonxPspVoiceCommand(v, 8, nullptr, 1);
  update();
  render();
  EXPECT_EQ(platform.sas[0].keyOn, before.keyOn);
  EXPECT_EQ(platform.sas[0].keyOff, before.keyOff);
  EXPECT_EQ(platform.sas[0].pitch, before.pitch);
  // The started flag is left out because the second update may set it after the first render,
  // whatever commands were sent.
  EXPECT_EQ(tonxVoGetState(v) & ~TONX_VO_STARTED, state & ~TONX_VO_STARTED);
}

// A full circle is 4096 steps and the peak is 4096, so step 512 is 45 degrees and gives 2896.
// Angles past the circle wrap.
TEST_F(TonxBackend, SineTableIsSymmetric) {
  EXPECT_EQ(tonxPspSin(0), 0);
  EXPECT_EQ(tonxPspSin(1024), 4096);
  EXPECT_EQ(tonxPspSin(2048), 0);
  EXPECT_EQ(tonxPspSin(3072), -4096);
  EXPECT_EQ(tonxPspSin(512), 2896);
  EXPECT_EQ(tonxPspSin(512 + 4096), 2896);
  // Step 37 samples the first quarter. The second quarter must mirror it and the third must be its
  // negative.
  for (int a = 0; a < 1024; a += 37) {
    EXPECT_EQ(tonxPspSin(2048 - a), tonxPspSin(a));
    EXPECT_EQ(tonxPspSin(a + 2048), -tonxPspSin(a));
  }
}

TEST_F(TonxBackend, ReverbSettingsAreClampedAndSent) {
  start(nullptr);
  // Depth stops at both ends: 200 gives the full 4096 and -1 gives 0.
  tonxPspSetReverbDepth(200, -1);
  EXPECT_EQ(platform.effectLeft, 4096);
  EXPECT_EQ(platform.effectRight, 0);
  // Parameter 0 is the delay, cut from 300 to 127, and parameter 1 is the feedback, where 40 is in
  // range and passes unchanged.
  tonxPspSetReverbParam(0, 300);
  tonxPspSetReverbParam(1, 40);
  EXPECT_EQ(platform.effectDelay, 127);
  EXPECT_EQ(platform.effectFeedback, 40);
  // The core's effect type is one below the given type, so 3 arrives as 2. Type 0 means no reverb,
  // which turns the wet output off and clears the depth.
  tonxPspSetReverbType(3);
  EXPECT_EQ(platform.effectType, 2);
  EXPECT_EQ(platform.effectWet, 1);
  tonxPspSetReverbType(0);
  EXPECT_EQ(platform.effectWet, 0);
  EXPECT_EQ(platform.effectLeft, 0);
}

// Runs the backend with ATRAC3 only. Tests act as the decode threads by calling
// tonxPspAt3ThreadPass, and as the output thread by calling tonxPspAt3Mix.
class TonxAtrac3 : public TonxBackend {
 protected:
  void SetUp() override { start("tonx-psp-sas-use=0"); }
  void TearDown() override {
    // Stands in for the decode threads: every slot lets go of its stop request.
    tonxPspAt3StopAll();
    // A stop is only a request, and a slot becomes free in its next pass. The passes have to run
    // before the base class ends the system.
    for (int slot = 0; slot < 4; ++slot) {
      if (tonxPspAt3IsBusy(slot)) tonxPspAt3ThreadPass(slot);
    }
    TonxBackend::TearDown();
  }
  // Runs decode passes until the slot's ring is full.
  void fill(int slot) {
    // An 8192-byte ring holds 2048 stereo frames, or two decoded frames of 1024. Two passes fill
    // it, and the others find no room.
    for (int i = 0; i < 4; ++i) tonxPspAt3ThreadPass(slot);
  }
  std::vector<uint8_t> stream = std::vector<uint8_t>(8192, 1);
  int16_t block[2048] = {};
};

TEST_F(TonxAtrac3, BitRateChoosesTheCodec) {
  // Bit rate 66 selects codec 0x1001. The value 80 further down belongs to no codec, so the start
  // returns -1 and logs the rate.
  const int a = tonxPspAt3StartMemory(1, 66, 2, stream.data(), 8192, -1);
  ASSERT_GE(a, 0);
  fill(a);
  EXPECT_EQ(platform.decoders.begin()->second.codec, 0x1001);
  EXPECT_EQ(tonxPspAt3Mix(block, 1024, 1), 0);
  EXPECT_EQ(tonxPspAt3Mix(block, 1024, 1), 0);
  EXPECT_EQ(tonxPspAt3Mix(block, 1024, 1), 1);  // an 8192-byte ring holds two frames of 1024
  EXPECT_EQ(tonxPspAt3StartMemory(1, 80, 2, stream.data(), 8192, -1), -1);
  EXPECT_TRUE(log.contains("unsupported AT3 rate (80)"));
}

TEST_F(TonxAtrac3, MixScalesResamplesAndSaturates) {
  const int a = tonxPspAt3StartMemory(1, 132, 2, stream.data(), 8192, -1);
  fill(a);
  EXPECT_EQ(tonxPspAt3GetStatus(a) & 0x23, 0x23);
  tonxPspAt3SetVolume(a, 2048, 5000);  // right clamped to 4096
  EXPECT_EQ(tonxPspAt3Mix(block, 256, 1), 0);
  // The decoded level is 1000. Volume 2048 is one half and gives 500 on the left, and the clamped
  // 4096 leaves the right at 1000.
  EXPECT_EQ(block[0], 500);
  EXPECT_EQ(block[1], 1000);
  EXPECT_EQ(tonxPspAt3GetPlayed(a), 256);
  tonxPspAt3SetPitch(a, 2048);
  tonxPspAt3Mix(block, 256, 1);
  EXPECT_EQ(tonxPspAt3GetPlayed(a), 256 + 128);  // half speed consumes half the frames
  // Pitch 0 is replaced before anything is mixed, so the next block runs at normal speed and
  // consumes 256 frames.
  tonxPspAt3SetPitch(a, 0);
  tonxPspAt3SetPitch(a, 4096);
  tonxPspAt3Mix(block, 256, 1);
  EXPECT_EQ(tonxPspAt3GetPlayed(a), 256 + 128 + 256);

  // A second slot adds with saturation.
  platform.decodedLevel = 32000;
  const int b = tonxPspAt3StartMemory(2, 132, 2, stream.data(), 8192, -1);
  fill(b);
  // Slot a goes back to full volume so that the sum really overflows: 1000 + 32000 = 33000 is held
  // at 32767. At half volume it would be 32500 and nothing would be clipped.
  tonxPspAt3SetVolume(a, 4096, 4096);
  tonxPspAt3Mix(block, 64, 1);
  EXPECT_EQ(block[0], 32767);
}

TEST_F(TonxAtrac3, EmptyRingPartIsMixedAsSilence) {
  platform.frameSamples = 100;
  const int a = tonxPspAt3StartMemory(1, 132, 2, stream.data(), 8192, -1);
  tonxPspAt3ThreadPass(a);  // one frame of 100 samples
  // Filling the block with 5 first shows that the mixer writes zeros past the decoded part and
  // does not leave old values there.
  std::fill(std::begin(block), std::end(block), 5);
  tonxPspAt3Mix(block, 256, 1);
  EXPECT_EQ(block[2 * 99], 1000);
  EXPECT_EQ(block[2 * 100], 0);
  // The position counts the 100 decoded frames, not the 256 that were asked for.
  EXPECT_EQ(tonxPspAt3GetPlayed(a), 100);
}

TEST_F(TonxAtrac3, ThirdAtrac3PlusDecoderWaitsForAFreeId) {
  int slots[3];
  // Bit rate 64 selects ATRAC3plus, for which two decoders can exist at a time.
  for (int& s : slots) s = tonxPspAt3StartMemory(1, 64, 2, stream.data(), 8192, 0);
  for (int s : slots) tonxPspAt3ThreadPass(s);
  EXPECT_EQ(platform.decoders.size(), 2u);
  // The third slot is not failed for lack of a decoder. It stays idle and tries again on its next
  // pass.
  EXPECT_EQ(tonxPspAt3GetStatus(slots[2]) & 0x20, 0);  // nothing decoded
  EXPECT_EQ(platform.decoders.begin()->second.loops, -1);  // loop count 0: endless
  // Stopping does not free the decoder by itself. It comes back in the slot's own pass, and only
  // then can slot 2 get one.
  tonxPspAt3Stop(slots[0]);
  tonxPspAt3ThreadPass(slots[0]);  // gives its decoder back
  EXPECT_EQ(tonxPspAt3GetStatus(slots[0]), 0);
  tonxPspAt3ThreadPass(slots[2]);
  EXPECT_EQ(platform.decoders.size(), 2u);
  EXPECT_NE(tonxPspAt3GetStatus(slots[2]) & 0x20, 0);
  // The slot has already been given up, so its id is unknown to a second stop.
  tonxPspAt3Stop(slots[0]);
  EXPECT_TRUE(log.contains("AT3 : 'Stop' unknown ID"));
}

TEST_F(TonxAtrac3, EndOfDataHaltsAndTheVoiceEnds) {
  platform.streamFrames = 1;
  const tonxResBody body{TONX_BODY_MEMORY, 0, stream.data(), 8192};
  const int v = tonxVoAlloc(TONX_VO_GROUP_AT3, 0, -1, 0, 0, 0);
  const tonxPspStartRecord start{3, 4, 2, 132, 4096, 0, -1, 0, &body, -1};
  tonxPspVoiceCommand(v, TONX_VOICE_START, &start, 0);
  const int slot = tonxVoGetNative(v);
  ASSERT_GE(slot, 0);
  // Starting only reserves a slot; the decoder is made later, in the decode pass.
  EXPECT_EQ(platform.decoders.size(), 0u);
  tonxPspAt3ThreadPass(slot);  // decodes the only frame, then halts and gives the decoder back
  EXPECT_EQ(platform.decoders.size(), 0u);
  update();
  // Decoding is over, but the decoded samples are still waiting in the ring, so the voice counts
  // as sounding.
  EXPECT_EQ(tonxVoGetState(v) & (TONX_VO_SOUNDING | TONX_VO_ENDED), TONX_VO_SOUNDING);
  // The mixer returns 0 while it has samples and 1 when the ring is empty. After that the next
  // update can end the voice.
  while (tonxPspAt3Mix(block, 1024, 1) == 0) {
  }
  update();
  EXPECT_TRUE(tonxVoGetState(v) & TONX_VO_ENDED);
  EXPECT_EQ(tonxVoGetPlayed(v), 1024);
}

TEST_F(TonxAtrac3, AStreamThatCannotStartEndsItsVoice) {
  const tonxResBody body{TONX_BODY_MEMORY, 0, stream.data(), 8192};
  const int v = tonxVoAlloc(TONX_VO_GROUP_AT3, 0, -1, 0, 0, 0);
  // The start command has no result to check. A start that fails shows up as an ended voice at the
  // next update, so the owner can treat it like a sound that has finished.
  const tonxPspStartRecord start{3, 4, 2, 77, 4096, 0, -1, 0, &body, -1};  // unsupported rate
  tonxPspVoiceCommand(v, TONX_VOICE_START, &start, 0);
  update();
  EXPECT_TRUE(tonxVoGetState(v) & TONX_VO_ENDED);
}

// Runs the file request queue without a second thread: when the code is about to block, the hook
// serves one request and the wait can go on.
class TonxFileRequests : public TonxBackend {
 protected:
  void SetUp() override {
    start("tonx-psp-sas-use=0");
    // The request thread serves a request whenever a caller would block on it.
    platform.onBlock = [] { return tonxPspFreqServeOne(); };
  }
};

TEST_F(TonxFileRequests, OpenReadAndCloseAFile) {
  platform.files["ms0:/bgm.at3"] = std::vector<uint8_t>{1, 2, 3, 4, 5, 6};
  int handle = -1;
  int size = 0;
  tonxPspFreqRequestOpen(0, "ms0:/bgm.at3", &handle, &size);
  // The second argument chooses between asking and waiting. 0 reports the open request as still
  // queued, while 1 blocks until it is done and then returns 0. Handle and size are valid only
  // after that.
  EXPECT_EQ(tonxPspFreqIsPending(0, 0), 1);
  EXPECT_EQ(tonxPspFreqIsPending(0, 1), 0);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(size, 6);
  uint8_t bytes[3] = {};
  // Reads 3 bytes from offset 2 of the file, so 3, 4 and 5 arrive.
  tonxPspFreqRequestRead(0, "ms0:/bgm.at3", handle, 2, bytes, 3);
  tonxPspFreqIsPending(0, 1);
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(bytes[2], 5);
  tonxPspFreqRequestClose(0, "ms0:/bgm.at3", handle);
  // Checked without a separate wait, since the close call returns with the file already closed.
  EXPECT_EQ(platform.closes, 1);
}

TEST_F(TonxFileRequests, OffTheDiscAFailedOpenEndsAtOnce) {
  int handle = 0;
  int size = 0;
  // A path on ms0: gets one try. The failure is passed on as a negative handle, with no retry and
  // no log line.
  tonxPspFreqRequestOpen(1, "ms0:/missing", &handle, &size);
  tonxPspFreqIsPending(1, 1);
  EXPECT_LT(handle, 0);
  EXPECT_FALSE(log.contains("open error"));
}

TEST_F(TonxFileRequests, OnTheDiscOpensWaitForTheDriveAndRetry) {
  platform.files["disc0:/bgm.at3"] = std::vector<uint8_t>(10);
  platform.umdState = 0;
  // Two tries fail and the third succeeds, which gives two log lines and two delays of 1000000
  // microseconds.
  platform.openFailures = 2;
  int handle = -1;
  int size = 0;
  tonxPspFreqRequestOpen(2, "disc0:/bgm.at3", &handle, &size);
  tonxPspFreqIsPending(2, 1);
  EXPECT_GE(handle, 0);
  EXPECT_TRUE(log.contains("wait UMD ..."));
  EXPECT_TRUE(log.contains("UMD ready !!"));
  EXPECT_EQ(log.count("open error (disc0:/bgm.at3"), 2);
  EXPECT_EQ(platform.delayed, 2000000u);  // one second between tries
}

TEST_F(TonxFileRequests, CancelDropsQueuedRequestsUnrun) {
  platform.files["ms0:/a"] = std::vector<uint8_t>(4);
  platform.onBlock = nullptr;  // nothing is served until the test says so
  int h1 = -7, h2 = -7, size = 0;
  tonxPspFreqRequestOpen(3, "ms0:/a", &h1, &size);
  tonxPspFreqRequestOpen(3, "ms0:/a", &h2, &size);
  // Cancelling ends the wait of slot 3 at once, although its two entries are still in the ring.
  // Serving them later only removes them, so both handles keep their -7 and no file is opened.
  tonxPspFreqCancel(3);
  EXPECT_EQ(tonxPspFreqIsPending(3, 0), 0);
  while (tonxPspFreqServeOne()) {
  }
  EXPECT_EQ(h1, -7);
  EXPECT_EQ(h2, -7);
  EXPECT_TRUE(platform.open.empty());
}

TEST_F(TonxFileRequests, AFullRingMakesTheSubmitterWait) {
  platform.files["ms0:/a"] = std::vector<uint8_t>(4);
  static int served;
  // The counter is static and outlives the test, so it is reset in case the test runs more than
  // once in a process.
  served = 0;
  platform.onBlock = [] {
    ++served;
    return tonxPspFreqServeOne();
  };
  int handles[5];
  int size = 0;
  for (int i = 0; i < 4; ++i) tonxPspFreqRequestOpen(i, "ms0:/a", &handles[i], &size);
  EXPECT_EQ(served, 0);
  tonxPspFreqRequestOpen(4, "ms0:/a", &handles[4], &size);  // four entries: waits for one to be served
  EXPECT_EQ(served, 1);
  // Requests are served in the order they came, so the one served to make room is the first.
  EXPECT_GE(handles[0], 0);
  // The rest of the queue still points at handles and size, so it has to be served before they go
  // out of scope.
  while (tonxPspFreqServeOne()) {
  }
  EXPECT_GE(handles[4], 0);
}

}  // namespace
