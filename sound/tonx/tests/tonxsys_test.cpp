/*
 * Exercises the core that the sound modules share, from config parsing, pitch and parameter
 * arithmetic to slot lists, logging, start and shutdown. The plain tests call the helpers without
 * starting the system. The fixture tests start it from a config text, then read the outcome
 * through the modules' getters, the captured log and the test platform. The log flags and the
 * allocation hook outlive a single test, so the tests that change them put the old value back.
 */
#include "sound/tonx/tonxsys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "sound/tonx/tests/tonx_test_support.h"
#include "sound/tonx/tonxbmg.h"
#include "sound/tonx/tonxport.h"
#include "sound/tonx/tonxres.h"
#include "sound/tonx/tonxsnd.h"

namespace {

// Drops the parser's found flag, so a missing key shows up as the fallback value.
int configInt(const char* text, const char* key, int fallback) {
  int value = 0;
  tonxSysGetConfigInt(text, key, &value, fallback);
  return value;
}

struct ConfigCase {
  const char* text;
  const char* key;
  int expected;
};

TEST(TonxConfig, ReadsValuesAsTheLibraryDefinesThem) {
  // An empty value or a missing key gives the fallback, while a value without leading digits gives
  // 0. The hexadecimal text gives 0 as well, because reading stops at the x.
  const ConfigCase cases[] = {
      {nullptr, "tonx-res-nslot", 64},                                         // no text: default
      {"", "tonx-res-nslot", 64},                                              // empty text
      {"tonx-res-nslot=16", "tonx-res-nslot", 16},
      {"tonx-port-nslot=32;tonx-res-nslot=8", "tonx-res-nslot", 8},            // ';' separates
      {"tonx-port-nslot=32\ntonx-res-nslot=8", "tonx-res-nslot", 8},           // newline separates
      {"tonx-port-nslot=32\r\ntonx-res-nslot=8\r\n", "tonx-res-nslot", 8},     // CR trimmed
      {"  tonx-res-nslot =  16 ;tonx-res-nslot=8", "tonx-res-nslot", 16},      // first entry wins
      {"\t tonx-res-nslot\t=7\t ", "tonx-res-nslot", 7},                        // tabs and blanks trimmed
      {";;\n\n;tonx-res-nslot=5;;", "tonx-res-nslot", 5},                      // empty entries skipped
      {"tonx-bmg-nslot=", "tonx-bmg-nslot", 32},                               // empty value: default
      {"tonx-psp-at3-stack=0xc000", "tonx-psp-at3-stack", 0},                  // no hexadecimal
      {"tonx-res-nslot=-12", "tonx-res-nslot", -12},                           // sign allowed
      {"tonx-res-nslot=+12", "tonx-res-nslot", 12},
      {"tonx-res-nslot=12abc", "tonx-res-nslot", 12},                          // stops at a non-digit
      {"tonx-res-nslot=abc", "tonx-res-nslot", 0},
      {"tonx-res-nslot=99999999999", "tonx-res-nslot", 2147483647},            // kept within 32 bits
      {"TONX-RES-NSLOT=3", "tonx-res-nslot", 64},                              // keys are case-sensitive
      {"tonx-res-nslot-x=3", "tonx-res-nslot", 64},                            // exact key only
      {"x-tonx-res-nslot=3", "tonx-res-nslot", 64},
      {"tonx-res-nslot", "tonx-res-nslot", 64},                                // no '=': no value
      {"tonx-psp-sas-pri=16;sse-nvo=1;tonx-res-nslot=9", "tonx-res-nslot", 9},  // unread keys ignored
      {"name=\x82;tonx-res-nslot=4", "tonx-res-nslot", 64},  // a lead byte swallows the ';'
      {"name=\x82\x41;tonx-res-nslot=4", "tonx-res-nslot", 4},
  };
  for (const ConfigCase& c : cases) {
    // The std::string makes this compare characters; two const char pointers would compare
    // addresses.
    EXPECT_EQ(configInt(c.text, c.key, c.key == std::string("tonx-bmg-nslot") ? 32 : 64), c.expected)
        << "text: " << (c.text ? c.text : "(null)");
  }
}

// The return value tells a real value from a fallback: an empty value counts as not found, yet the
// output is still written.
TEST(TonxConfig, ReportsWhetherTheKeyWasFound) {
  int value = 0;
  EXPECT_EQ(tonxSysGetConfigInt("a=1", "a", &value, 9), 1);
  EXPECT_EQ(tonxSysGetConfigInt("a=", "a", &value, 9), 0);
  EXPECT_EQ(value, 9);
  char text[16];
  EXPECT_EQ(tonxSysGetConfigText("path= disc0:/x ;b=2", "path", text, sizeof text, "none"), 1);
  EXPECT_STREQ(text, " disc0:/x");
  tonxSysGetConfigText("b=2", "path", text, sizeof text, "none");
  EXPECT_STREQ(text, "none");
}

// The cut applies to the whole entry, key and '=' included. The rest of the long entry is skipped
// up to the ';', so the key behind it is still found.
TEST(TonxConfig, LongEntriesAreCutAt1023Characters) {
  std::string text = "k=" + std::string(1500, '7') + ";other=5";
  char value[2048];
  tonxSysGetConfigText(text.c_str(), "k", value, sizeof value, "");
  EXPECT_EQ(std::string(value).size(), 1021u);  // 1023 minus "k="
  EXPECT_EQ(configInt(text.c_str(), "other", 0), 5);
}

// 4096 stands for ratio 1 and 1536 steps make an octave, so a semitone is 128 steps. The clamp at
// 6144 is four octaves: 4096 * 16 = 65536 upwards and 4096 / 16 = 256 downwards. For -127 the
// exact value is about 3867.9, which shows that the result is floored and not rounded.
TEST(TonxSystem, PitchToRatioUsesFlooredTables) {
  EXPECT_EQ(tonxSysPitchToRatio(0), 4096);
  EXPECT_EQ(tonxSysPitchToRatio(1536), 8192);
  EXPECT_EQ(tonxSysPitchToRatio(-1536), 2048);
  EXPECT_EQ(tonxSysPitchToRatio(7000), 65536);   // clamped to 6144
  EXPECT_EQ(tonxSysPitchToRatio(-7000), 256);
  EXPECT_EQ(tonxSysPitchToRatio(-127), 3867);    // fine[-127], floored
  EXPECT_EQ(tonxSysPitchToRatio(128), 4339);     // one semitone: floor(4096 * 2^(1/12))
}

// The present mask has a bit for each parameter with a value, the change mask one for each that
// changed since the mask was cleared; the bit number is the parameter's index.
TEST(TonxSystem, ParamBlocksSetCombineAndTakeChanges) {
  tonxParamBlock a{};
  tonxParamSet(&a, TONX_PARAM_LEFT, 2048);
  tonxParamSet(&a, 12, 5);  // outside 2..11: ignored
  EXPECT_EQ(a.present, 1u << 2);
  EXPECT_EQ(a.change, 1u << 2);
  a.change = 0;
  tonxParamSet(&a, TONX_PARAM_LEFT, 2048);  // equal and present: no change
  EXPECT_EQ(a.change, 0u);

  tonxParamBlock dst{};
  tonxParamSet(&dst, TONX_PARAM_LEFT, 2048);
  tonxParamSet(&dst, TONX_PARAM_PAN, 8000);
  tonxParamSet(&dst, TONX_PARAM_PITCH_OFFSET, 32000);
  tonxParamBlock src{};
  tonxParamSet(&src, TONX_PARAM_LEFT, 2048);
  tonxParamSet(&src, TONX_PARAM_PAN, 4000);
  tonxParamSet(&src, TONX_PARAM_PITCH_OFFSET, 1000);
  tonxParamSet(&src, TONX_PARAM_WET, 100);
  // Each parameter has its own rule. Left gains multiply with 4096 as one: 2048 * 2048 / 4096 =
  // 1024. Pan gives 8000 + 4000 - 4096 = 7904, which the mask leaves alone, and adding 4096 back
  // makes 12000. Pitch offset gives 33000, which wraps to -32536.
  tonxParamCombine(&dst, &src);
  EXPECT_EQ(dst.value[TONX_PARAM_LEFT], 1024);                           // product
  EXPECT_EQ(dst.value[TONX_PARAM_PAN], ((8000 + 4000 - 4096) & 0x1fff) + 4096);  // circular sum
  EXPECT_EQ(dst.value[TONX_PARAM_PITCH_OFFSET], static_cast<int16_t>(33000));    // 16-bit wrap
  EXPECT_EQ(dst.value[TONX_PARAM_WET], 100);                             // absent: copied

  tonxParamBlock latched{};
  tonxParamBlock api{};
  tonxParamSet(&api, TONX_PARAM_DRY, 77);
  tonxParamSetFlag(&api, TONX_PARAM_VOLUME);  // changed without a value
  // Both change bits are taken over, but DRY alone gains a present bit, because the volume flag
  // was raised without a value.
  tonxParamTakeChanged(&latched, &api);
  EXPECT_EQ(latched.value[TONX_PARAM_DRY], 77);
  EXPECT_EQ(latched.change, (1u << 6) | (1u << 4));
  EXPECT_EQ(latched.present, 1u << 6);
}

TEST(TonxSystem, SlotPoolsHandOutTheHighestIdFirstAndListInOrder) {
  struct Record : tonxSlot {
    int payload;
  };
  Record records[4];
  tonxSlot used;
  tonxSlot free;
  tonxSlotHeadInit(&used);
  tonxSlotPoolInit(&free, records, 4, sizeof(Record));
  EXPECT_EQ(tonxSlotTake(&free, &used)->index, 3);
  EXPECT_EQ(tonxSlotTake(&free, &used)->index, 2);
  // A slot has to leave its current list before it joins another. The free list then reads 1, 0,
  // 3: the two never taken, followed by the one given back.
  tonxSlotUnlink(&records[3]);
  tonxSlotAppend(&free, &records[3]);  // released slots go to the tail
  int ids[4];
  ASSERT_EQ(tonxSlotPoolList(&free, ids), 3);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], 0);
  EXPECT_EQ(ids[2], 3);
  ASSERT_EQ(tonxSlotPoolList(&used, ids), 1);
  EXPECT_EQ(ids[0], 2);
}

// Angles become 4096ths of a circle, rounded down: 30 * 4096 / 360 gives 341, and -30 counts as
// 330, giving 3754. The first speaker is repeated one turn later at 341 + 4096 = 4437, so the last
// pair of neighbours spans the wrap, and an entry of -1 closes the ring.
TEST(TonxSystem, SpeakerLayoutBuildsASortedRingWithoutTheLowFrequencySpeaker) {
  LogCapture log;
  const tonxSpeaker pairs[] = {{0, -30}, {1, 30}, {3, 0}};
  tonxSysSetSpeakerLayout(pairs, 3);
  const tonxSpeaker* ring = tonxSysGetSpeakerRing();
  EXPECT_EQ(ring[0].id, 1);
  EXPECT_EQ(ring[0].angle, 341);
  EXPECT_EQ(ring[1].id, 0);
  EXPECT_EQ(ring[1].angle, 3754);
  EXPECT_EQ(ring[2].id, 1);
  EXPECT_EQ(ring[2].angle, 4437);
  EXPECT_EQ(ring[3].id, -1);
  EXPECT_EQ(ring[3].angle, -1);

  const tonxSpeaker bad[] = {{0, -30}, {9, 10}};
  tonxSysSetSpeakerLayout(bad, 2);
  EXPECT_TRUE(log.contains("unknown speaker ID (9)"));
  EXPECT_EQ(tonxSysGetSpeakerRing()[0].angle, 341);  // ring not rebuilt
  tonxSysSetSpeakerLayout(pairs, 8);
  EXPECT_TRUE(log.contains("out of range speaker layout (8)"));
  tonxSysSetPresetSpeakerLayout(2);
  EXPECT_TRUE(log.contains("out of range preset speaker layout (2)"));
}

TEST(TonxSystem, LogLinesCarrySeverityUnitAndLineAndObeyTheFlags) {
  LogCapture log;
  const uint32_t before = tonxSysSetLogFlags(TONX_LOG_ERROR);
  tonxSysLog("***", "tonxres", 42, "invalid resource data (%X)\n", 0xABCu);
  tonxSysLog("!!!", "tonxres", 43, "empty resource slot\n");
  tonxSysPrint("=== banner ===\n");
  // Restored before the ASSERT, which returns from the test when it fails.
  tonxSysSetLogFlags(before);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], "*** tonxres(42) : invalid resource data (ABC)\n");
}

// The size counts the whole buffer with its terminating zero: 4 bytes hold three characters, and 6
// bytes holding "ab" have room for three more.
TEST(TonxSystem, StringHelpersStayInsideTheirBuffers) {
  char small[4];
  tonxSysStrCopyN(small, "abcdef", sizeof small);
  EXPECT_STREQ(small, "abc");
  char joined[6] = "ab";
  tonxSysStrAppendN(joined, "cdefg", sizeof joined);
  EXPECT_STREQ(joined, "abcde");
  // A '*' also matches nothing, a '?' needs exactly one character, and the pattern must cover the
  // whole name.
  EXPECT_TRUE(tonxSysMatchWildcard("se_*", "se_jump"));
  EXPECT_TRUE(tonxSysMatchWildcard("se_*", "se_"));
  EXPECT_TRUE(tonxSysMatchWildcard("s?_j*p", "se_jump"));
  EXPECT_FALSE(tonxSysMatchWildcard("se_?", "se_"));
  EXPECT_FALSE(tonxSysMatchWildcard("*x", "se_jump"));
  EXPECT_TRUE(tonxSysHasWildcard("a?"));
  EXPECT_FALSE(tonxSysHasWildcard("abc"));
}

class TonxSystemStart : public TonxFixture {};

TEST_F(TonxSystemStart, ModulesTakeTheirCountsFromTheText) {
  start("tonx-port-nslot=5;tonx-res-nslot=7\ntonx-bmg-nslot=3;tonx-snd-nslot=9;tonx-port-nunit=11");
  EXPECT_EQ(tonxResGetSlotCount(), 7);
  EXPECT_EQ(tonxPortGetSlotCount(), 5);
  EXPECT_EQ(tonxPortGetUnitCount(), 11);
  EXPECT_EQ(tonxPortGetFadeCount(), 64);
  EXPECT_EQ(tonxBmgGetSlotCount(), 3);
  EXPECT_EQ(tonxSndGetSlotCount(), 9);
  EXPECT_TRUE(log.contains(" tonx-res-nslot=7\n"));
  EXPECT_TRUE(log.contains(" tonx-port-nslot=5\n"));
  EXPECT_GT(tonxSysGetMemoryTotal(), 0u);
  EXPECT_EQ(tonxSysGetOwnerThread(), platform.thread);
  EXPECT_EQ(tonxSysGetOutputMode(), 1);
}

TEST_F(TonxSystemStart, NullTextStartsWithEveryDefault) {
  start(nullptr);
  EXPECT_EQ(tonxResGetSlotCount(), 64);
  EXPECT_EQ(tonxPortGetSlotCount(), 32);
  EXPECT_EQ(tonxSndGetSlotCount(), 32);
  EXPECT_EQ(tonxSysGetSyncMode(), 0);
  // A second start is refused and the running system keeps its settings.
  EXPECT_EQ(tonxSysInit(nullptr), 0);
  EXPECT_TRUE(log.contains("system already initialized"));
  EXPECT_EQ(tonxSysSetSyncMode(2), -1);
  EXPECT_EQ(tonxSysGetSyncMode(), 0);
  EXPECT_EQ(tonxSysSetOutputMode(4), -1);
  EXPECT_TRUE(log.contains("unknown output mode (4)"));
}

// The count reaches the allocator as a negative size, which it refuses, and what was brought up
// before is taken down again. The second start relies on this: a system left half started would
// not get as far as the callback queue.
TEST_F(TonxSystemStart, BadCountsFailTheStartAndUndoEverything) {
  tonxSetPlatform(&platform);
  EXPECT_EQ(tonxSysInit("tonx-res-nslot=-3"), 0);
  EXPECT_TRUE(log.contains("can't allocate memory (-"));
  EXPECT_FALSE(tonxSysIsInitialized());
  EXPECT_TRUE(platform.semas.empty());    // the back end was undone
  EXPECT_TRUE(platform.threads.empty());
  EXPECT_FALSE(platform.waveReady);
  EXPECT_EQ(tonxSysInit("tonx-cb-nunit=-1"), 0);
  EXPECT_TRUE(log.contains("failed to allocate callback queue buffer"));
  tonxSysTerm();
  EXPECT_TRUE(log.contains("system not initialized"));
}

TEST_F(TonxSystemStart, AFailingAllocationHookFailsTheStartCleanly) {
  // Static because a lambda used as a plain function pointer can't capture. The count is assigned
  // separately, since a static is initialized just once even if the test is repeated.
  static int allowed;
  allowed = 3;
  // Grants three allocations and fails each later one, so the start breaks off with some memory
  // already taken.
  const tonxAllocHook previous = tonxSysSetAllocHook([](size_t size) { return allowed-- > 0 ? std::malloc(size) : nullptr; });
  tonxSetPlatform(&platform);
  EXPECT_EQ(tonxSysInit(nullptr), 0);
  tonxSysSetAllocHook(previous);
  EXPECT_TRUE(platform.semas.empty());
  EXPECT_TRUE(platform.threads.empty());
  start(nullptr);  // and a later start works
}

TEST_F(TonxSystemStart, SyncModeOneQueuesCallbacksAndDropsOverflow) {
  start("tonx-sync-mode=1;tonx-cb-nunit=2");
  static int calls;
  calls = 0;
  const tonxCallback count = [](intptr_t a, intptr_t b) { calls += static_cast<int>(a + b); };
  tonxSysQueueCallback(0, nullptr, count, 1, 0);
  tonxSysQueueCallback(0, nullptr, count, 10, 0);
  // The queue has room for two, so this third call is dropped and the update runs 1 + 10 = 11.
  tonxSysQueueCallback(0, nullptr, count, 100, 0);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(log.contains("overflow callback"));
  tonxSysUpdate(0.0f);
  EXPECT_EQ(calls, 11);
  tonxSysSetSyncMode(0);
  tonxSysQueueCallback(0, nullptr, count, 5, 0);
  EXPECT_EQ(calls, 16);  // at once in sync mode 0
}

TEST_F(TonxSystemStart, GlobalLockIsASemaphoreOrInterrupts) {
  start(nullptr);
  // The semaphore is free at 1 and held at 0; the platform reports -1 when there is no semaphore
  // of that name.
  EXPECT_EQ(platform.semaCount("tonx-di-sema"), 1);
  tonxLock();
  EXPECT_EQ(platform.semaCount("tonx-di-sema"), 0);
  tonxUnlock();
  EXPECT_EQ(platform.semaCount("tonx-di-sema"), 1);
  tonxSysTerm();
  ASSERT_EQ(tonxSysInit("tonx-psp-di-sema=0"), 1);
  EXPECT_EQ(platform.semaCount("tonx-di-sema"), -1);
  tonxLock();
  tonxLock();  // nests
  EXPECT_EQ(platform.interruptDepth, 1);
  tonxUnlock();
  tonxUnlock();
  EXPECT_EQ(platform.interruptDepth, 0);
}

}  // namespace
