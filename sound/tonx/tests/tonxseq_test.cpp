/*
 * Plays small hand-assembled sequence scripts and MIDI data through the sound library and checks
 * what they leave behind. A test packs its byte strings into records, open() writes these into a
 * resource block and loads it, and play() starts one by its index in set 0. Nothing runs until
 * frame() advances time, so expectations depend on how many updates came before them. Scripts
 * report progress through global registers; the log, the marker list and the fake platform's key
 * counters show the rest.
 */
#include "sound/tonx/tonxseq.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "sound/tonx/tests/tonx_fixtures.h"
#include "sound/tonx/tests/tonx_test_support.h"
#include "sound/tonx/tonxpsp.h"
#include "sound/tonx/tonxres.h"
#include "sound/tonx/tonxsnd.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A sequence record from offset 8: format, resolution, an unread word, the length, the data.
tnxd::Sequence record(int format, int resolution, const Bytes& data, int length = -1) {
  // A negative length means the real data size. An explicit one lets the header claim more than is
  // there, such as 5000 for a single byte.
  const uint32_t n = length < 0 ? uint32_t(data.size()) : uint32_t(length);
  Bytes r = {uint8_t(format), 0, uint8_t(resolution), uint8_t(resolution >> 8), 0, 0, 0, 0,
             uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
  r.insert(r.end(), data.begin(), data.end());
  return {"q", r};
}

// At namespace scope because the marker callback is a lambda without captures and cannot reach the
// fixture; open() empties it for each test.
std::vector<std::pair<intptr_t, intptr_t>> gMarkers;

class TonxSeq : public TonxFixture {
 protected:
  // Opens a resource whose sequence set 0 holds the given sequences.
  void open(const std::vector<tnxd::Sequence>& sequences) {
    start("tonx-snd-nslot=8\ntonx-seq-nslot=4\ntonx-seq-nunit=8");
    tnxd::Resource r = sampleResource();
    r.sequenceSets = {sequences};
    // Kept in the fixture because the library goes on reading the opened block in place, so it
    // must outlive the sounds.
    block = tnxd::write(r);
    res = tonxResOpen(block.data(), uint32_t(block.size()));
    ASSERT_GE(res, 0);
    gMarkers.clear();
  }
  // Sounds are stopped and one zero-length update run while the block still exists, before the
  // base fixture shuts down.
  void TearDown() override {
    tonxSndStopAll(0);
    tonxSysUpdate(0.0f);
    TonxFixture::TearDown();
  }
  // The update comes first because it hands key-ons and key-offs to the render, and the PCM block
  // then carries them out; the key counters change only with the second step.
  void frame(float seconds = 0.1f, int n = 1) {
    for (int i = 0; i < n; ++i) {
      tonxSysUpdate(seconds);
      tonxPspPcmOutputBlock(0);
    }
  }
  int play(int sequence) {
    const int id = tonxSndPlaySeq(res, 0, sequence, 0);
    tonxSndSetMarkerCallback(id, [](intptr_t sound, intptr_t value) { gMarkers.emplace_back(sound, value); });
    return id;
  }
  // Sums over the voices, so a test need not know which one the library picked.
  int keyOns() const {
    int n = 0;
    for (const auto& v : platform.sas) n += v.keyOn;
    return n;
  }
  int keyOffs() const {
    int n = 0;
    for (const auto& v : platform.sas) n += v.keyOff;
    return n;
  }

  Bytes block;
  int res = -1;
};

// Global register 5 += 1.
const Bytes kCount = {0xE1, 0x31, 0x05, 0x31, 0x05, 0x01, 0x01};

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(TonxSeq, WaitOfFiftyTicksAtResolutionHundredLastsHalfASecond) {
  // An argument's lead byte gives in its low digit the number of bytes that follow, each holding
  // two decimal digits: 0x01 0x50 is 50, 0x02 0x01 0x00 is 100. At 10 ms a tick, the wait of 50
  // spans five updates after the one that starts the script.
  open({record(0, 100, join({kCount, {0xF1, 0x01, 0x50}, kCount, {0xFF}}))});
  const int id = play(0);
  frame(0.1f);
  EXPECT_EQ(tonxSndGetGlobalReg(5), 1);
  EXPECT_TRUE(tonxSndGetState(id) & TONX_SND_ACTIVE);
  frame(0.1f, 4);
  EXPECT_EQ(tonxSndGetGlobalReg(5), 1);
  frame(0.1f);
  EXPECT_EQ(tonxSndGetGlobalReg(5), 2);  // 500000 microseconds have passed
  frame(0.1f, 2);
  EXPECT_EQ(tonxSndGetState(id), 0u);  // the end message ended the sequence and the sound
  EXPECT_EQ(tonxSeqGetFreeCount(), 4);
  EXPECT_EQ(tonxSeqGetFreeUnitCount(), 8);
}

TEST_F(TonxSeq, LoopCountRunsTheBodyOnceMoreAndLoopsCanBeBroken) {
  // The first loop has count 2, so its body runs three times, within one update as it holds no
  // wait. A count of 0 loops endlessly; the 10-tick wait then limits it to one pass per 0.1 s.
  open({record(0, 100, join({{0xF3, 0x01, 0x02}, kCount, {0xF4, 0xFF}})),
        record(0, 100, join({{0xF3, 0x00}, kCount, {0xF1, 0x01, 0x10, 0xF4}, {0xE0, 0x31, 0x06, 0x01, 0x01, 0xFF}})),
        record(0, 100, {0xFA, 0x00, 0x01, 0x01, 0xFF})});
  play(0);
  frame();
  EXPECT_EQ(tonxSndGetGlobalReg(5), 3);

  tonxSndSetGlobalReg(5, 0);
  const int endless = play(1);
  frame(0.1f, 20);
  EXPECT_EQ(tonxSndGetGlobalReg(5), 20);  // one pass per update, paced by the wait
  EXPECT_EQ(tonxSndGetGlobalReg(6), 0);
  play(2);  // breaks the loop of every sound playing set 0, sequence 1
  frame(0.1f, 2);
  // Register 6 is set just after the loop's end message, so a 1 proves the script left the loop
  // and went on.
  EXPECT_EQ(tonxSndGetGlobalReg(6), 1);
  frame(0.1f, 2);
  EXPECT_EQ(tonxSndGetState(endless), 0u);
}

TEST_F(TonxSeq, ScriptFaultsAreLoggedAndContained) {
  // The first record opens five loops and closes none. One overflow in the log means four can nest
  // and the fifth is refused.
  open({record(0, 100, {0xF3, 0x01, 0x01, 0xF3, 0x01, 0x01, 0xF3, 0x01, 0x01, 0xF3, 0x01, 0x01, 0xF3, 0x01, 0x01, 0xFF}),
        record(0, 100, {0xF2, 0x00}),
        record(0, 100, join({kCount, {0xF2, 0x11, 0x02}})),
        record(0, 100, {0xF2, 0x02, 0x99, 0x99, 0xFF}),
        record(0, 100, {0xA5, 0xFF}),
        record(0, 100, {0xF4, 0xFF}),
        record(2, 100, {0xFF}),
        record(0, 100, {0xFF}, 5000)});
  play(0);
  frame();
  EXPECT_EQ(log.count("loop overflow"), 1);

  const int spin = play(1);  // jump to its own start
  frame();
  EXPECT_TRUE(log.contains("infinity loop !!!"));
  frame(0.1f, 2);
  EXPECT_EQ(tonxSndGetState(spin), 0u);

  // The guard message of the previous script must go, or the check that this one logs none would
  // fail.
  log.clear();
  const int hold = play(2);  // target -2 holds at the message without a guard message
  frame(0.1f, 5);
  EXPECT_EQ(tonxSndGetGlobalReg(5), 1);
  EXPECT_FALSE(log.contains("infinity loop"));
  EXPECT_TRUE(tonxSndGetState(hold) & TONX_SND_ACTIVE);

  play(3);
  play(4);
  play(5);
  frame();
  EXPECT_TRUE(log.contains("out of range jump (9999)"));
  EXPECT_TRUE(log.contains("unknown SESQ message A5"));
  EXPECT_TRUE(log.contains("loop underflow"));

  const int badFormat = play(6);
  // The record holds one data byte but claims 5000.
  const int tooLong = play(7);  // its length reaches past the block: never read
  frame(0.1f, 2);
  EXPECT_TRUE(log.contains("unknown seq format (2)"));
  EXPECT_EQ(tonxSndGetState(badFormat), 0u);
  EXPECT_EQ(tonxSndGetState(tooLong), 0u);
}

TEST_F(TonxSeq, ArgumentsRandomRangesAndRegisterArithmetic) {
  // Global 1 := random 1..9 in steps of 2; the sound's register 0 := 6 * 7; then wait.
  open({record(0, 100, {0xE0, 0x31, 0x01, 0x20, 0x01, 0x01, 0x01, 0x09, 0x01, 0x02, 0xE3, 0x41, 0x32, 0x01, 0x06,
                        0x01, 0x07, 0xE5, 0x31, 0x02, 0x01, 0x07, 0x00, 0xF1, 0x02, 0x01, 0x00, 0xFF})});
  // The random argument can yield five values, 1 to 9 in steps of 2; 40 draws make it very
  // unlikely that fewer than three turn up.
  std::set<int> seen;
  for (int i = 0; i < 40; ++i) {
    const int id = play(0);
    frame();
    seen.insert(tonxSndGetGlobalReg(1));
    EXPECT_EQ(tonxSndGetReg(id, 0), 42);
    EXPECT_EQ(tonxSndGetGlobalReg(2), 0);  // 7 mod 0 is taken as 7 mod 1
    // The script's closing wait of 100 ticks keeps the sound alive while its register is read.
    // Stopping it here frees its slot, as 40 plays would exhaust the four sequence slots.
    tonxSndStopNow(id, 0);
  }
  for (int v : seen) EXPECT_TRUE(v == 1 || v == 3 || v == 5 || v == 7 || v == 9) << v;
  EXPECT_GT(seen.size(), 2u);
}

TEST_F(TonxSeq, NotesPlayFromBankZeroAndSubSequencesRunUnderTheirKey) {
  // Starts sequence 1 under key 7, then waits for that key before setting register 6. The
  // sub-sequence lasts 20 ticks, 0.2 s, so register 6 is still 0 after two updates.
  open({record(0, 100, {0xD0, 0x00, 0x00, 0x01, 0x64, 0xB0, 0x01, 0x07, 0x00, 0x01, 0x01, 0x00, 0xB3, 0x01, 0x07,
                        0xE0, 0x31, 0x06, 0x01, 0x01, 0xF1, 0x02, 0x01, 0x00, 0xFF}),
        record(0, 100, join({kCount, {0xF1, 0x01, 0x20, 0xFF}}))});
  const int id = play(0);
  frame();
  frame();
  EXPECT_EQ(keyOns(), 1);                  // note 64 of region set 0
  EXPECT_EQ(tonxSndGetGlobalReg(5), 1);    // the sub-sequence ran
  EXPECT_EQ(tonxSndGetGlobalReg(6), 0);    // the main sequence waits for it
  frame(0.1f, 4);
  EXPECT_EQ(tonxSndGetGlobalReg(6), 1);
  EXPECT_TRUE(tonxSndGetState(id) & TONX_SND_ACTIVE);
}

TEST_F(TonxSeq, MidiTempoControllersAndSustain) {
  const Bytes midi = {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // one second per quarter note
                      0x60, 0xB0, 0x07, 0x64,                    // after 96 ticks: volume
                      0x00, 0x90, 0x3C, 0x64,                    // note on
                      0x00, 0xB0, 0x40, 0x7F,                    // sustain
                      0x00, 0x80, 0x3C, 0x00,                    // note off, held
                      0x60, 0xB0, 0x40, 0x00,                    // pedal up: keys off the channel
                      0x60, 0xFF, 0x2F, 0x00};
  open({record(1, 48, midi)});
  const int id = play(0);
  // Limits markers to controller 7. The sustain controller, 64, arrives at the same tick and would
  // otherwise add a second marker.
  tonxSndSetMidiCtrlMarkerRange(id, 7, 7);
  frame(0.5f);
  EXPECT_TRUE(gMarkers.empty());  // 96 ticks of 20833 microseconds: two seconds
  frame(0.5f, 3);
  EXPECT_TRUE(gMarkers.empty());
  frame(0.5f);
  ASSERT_EQ(gMarkers.size(), 1u);
  EXPECT_EQ(gMarkers[0].second, (0xB0 << 16) | (7 << 8) | 100);
  frame();
  EXPECT_EQ(keyOns(), 1);
  EXPECT_EQ(keyOffs(), 0);  // the note off waits for the pedal
  // The pedal rises at four seconds and the track ends at six. These updates reach about 4.6, so
  // the key-off comes from the pedal and not from the end of the track.
  frame(0.5f, 5);
  EXPECT_EQ(keyOffs(), 1);
}

TEST_F(TonxSeq, StreamedScriptRunsAsItArrivesAndEndsWithItsWriter) {
  open({record(0, 100, {0xFF})});
  const int id = tonxSndPlaySeqStream(0, 100, 0);
  ASSERT_GE(id, 0);
  EXPECT_STREQ(tonxSndGetName(id), "TONX_SEQ_STR");
  ASSERT_EQ(tonxSndSetStrBufCB(id, nullptr, 256, nullptr), 1);
  frame();
  EXPECT_TRUE(tonxSndGetState(id) & TONX_SND_ACTIVE);
  // No end message closes the script: running dry leaves the sound active, and the writer's
  // termination is what ends it.
  const Bytes script = join({kCount, {0xA7}, kCount, {0xF1, 0x01, 0x10}, kCount});  // an unknown message is skipped
  ASSERT_EQ(tonxSndWriteStrData(id, script.data(), int(script.size())), int(script.size()));
  frame();
  EXPECT_EQ(tonxSndGetGlobalReg(5), 2);
  EXPECT_TRUE(log.contains("unknown SESQ message A7"));
  frame();
  EXPECT_EQ(tonxSndGetGlobalReg(5), 3);
  EXPECT_TRUE(tonxSndGetState(id) & TONX_SND_ACTIVE);  // waits for more data
  EXPECT_EQ(tonxSndWriteStrTerm(id), 1);
  frame(0.1f, 2);
  EXPECT_EQ(tonxSndGetState(id), 0u);
}

TEST_F(TonxSeq, UnknownIdsAndPause) {
  open({record(0, 100, join({{0xF3, 0x00}, kCount, {0xF1, 0x01, 0x10, 0xF4}}))});
  const int32_t command[] = {TONX_SEQ_PAUSE, 1};
  tonxSeqCommand(9, command);
  EXPECT_TRUE(log.contains("tonxSeqCommand unknown ID (9)"));
  const int id = play(0);
  frame();
  // The loop adds one per 0.1 s, so five unpaused updates would have moved the count clearly past
  // this value.
  const int before = tonxSndGetGlobalReg(5);
  tonxSndPause(id, 1);
  frame(0.1f, 5);
  EXPECT_EQ(tonxSndGetGlobalReg(5), before);  // a paused sequence stands still
  tonxSndPause(id, 0);
  frame(0.1f, 5);
  EXPECT_GT(tonxSndGetGlobalReg(5), before);
}

}  // namespace
