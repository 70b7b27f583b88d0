// The engine's sound interface over the real file layer and the sound library (on its scripted
// platform): the bank table, the play slots, master volumes, fading stops, pauses and suspension.
#include "sound/engine/vxsoundpsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/system/vlibsystem.h"
#include "sound/engine/tests/sound_engine_fixture.h"
#include "sound/tonx/host/tonxhost.h"
#include "sound/tonx/tests/tonx_fixtures.h"
#include "sound/tonx/tonxres.h"
#include "sound/tonx/tonxsnd.h"
#include "tools/archive_writer.h"
#include "tools/tnxd/tnxdtone.h"

namespace {

class SoundInterface : public SoundEngineFixture {
 protected:
  void SetUp() override {
    SoundEngineFixture::SetUp();
    block = tnxd::write(sampleResource());
    writeFile("data/wave/se.tnd", block);
  }

  // The bank "se", loaded and open.
  int loadedBank() {
    const int bank = vlibSoundLoadBank("se", 0);
    for (int i = 0; i < 50 && vlibSoundBanks[bank].resource < 0; ++i) frame();
    EXPECT_GE(vlibSoundBanks[bank].resource, 0);
    return bank;
  }

  // The level last handed to the library for the slot's sound (0..128).
  static int levelOf(int slot) {
    const tonxParamBlock* block = tonxSndGetPortBlock(vlibSoundSlots[slot].sound);
    return block != nullptr ? block->value[TONX_PARAM_LEFT] / 32 : -1;
  }

  std::vector<uint8_t> block;
};

TEST_F(SoundInterface, BankLoadsByNameWithReferenceCounts) {
  run([&] {
    const int bank = vlibSoundLoadBank("se", 0);
    ASSERT_EQ(bank, 0);
    EXPECT_EQ(vlibSoundLoadBank("se", 0), bank);  // the same name shares the entry
    EXPECT_EQ(vlibSoundBanks[bank].refCount, 2);
    EXPECT_EQ(vlibSoundBanks[bank].pending, 1);
    EXPECT_EQ(vlibSoundBanks[bank].dataHandle, 0u);  // nothing loads before the update
    for (int i = 0; i < 50 && vlibSoundBanks[bank].resource < 0; ++i) frame();
    const vlibSoundBank& b = vlibSoundBanks[bank];
    ASSERT_GE(b.resource, 0);
    EXPECT_EQ(b.pending, 0);
    EXPECT_EQ(b.streamed, 0);
    EXPECT_STREQ(vlibDataGetName(b.dataHandle), "se.tnd");  // the name plus ".tnd"
    EXPECT_EQ(vlibSoundFindBank("se"), bank);
    EXPECT_EQ(vlibSoundFindBankByHandle(b.dataHandle), bank);
    EXPECT_EQ(vlibSoundFindBankByData(b.data), bank);
    EXPECT_EQ(b.refCount, 2);  // finding adds no reference
    const int resource = b.resource;
    const vlibDataHandle handle = b.dataHandle;

    EXPECT_EQ(vlibSoundReleaseBank(bank), 1);
    EXPECT_EQ(tonxResGetRefCount(resource), 0);
    EXPECT_EQ(vlibSoundBanks[bank].resource, resource);  // one reference keeps it
    EXPECT_EQ(vlibSoundReleaseBank(bank), 1);
    EXPECT_EQ(vlibSoundBanks[bank].refCount, 0);
    EXPECT_EQ(vlibSoundBanks[bank].resource, -1);
    EXPECT_EQ(vlibSoundBanks[bank].name[0], 0);
    EXPECT_EQ(tonxResGetFreeCount(), tonxResGetSlotCount());  // the resource closed
    EXPECT_EQ(vlibDataGetStatus(handle), 1);                  // the file unloaded
    EXPECT_EQ(vlibSoundFindBank("se"), -1);
    EXPECT_EQ(vlibSoundReleaseBank(bank), 0);  // a free entry
    EXPECT_EQ(vlibSoundReleaseBank(64), 0);
    EXPECT_EQ(vlibSoundLoadBank("", 0), -1);
    EXPECT_EQ(vlibSoundLoadBank(nullptr, 0), -1);
  });
}

TEST_F(SoundInterface, BankTableHoldsSixtyFourEntries) {
  run([&] {
    for (int i = 0; i < kVlibSoundBanks; ++i) {
      ASSERT_EQ(vlibSoundLoadBank(("bank" + std::to_string(i)).c_str(), 0), i);
    }
    EXPECT_EQ(vlibSoundLoadBank("one_more", 0), -1);
    EXPECT_EQ(vlibSoundLoadBank("bank7", 0), 7);  // an existing name still finds its entry
    EXPECT_EQ(vlibSoundReleaseBank(20), 1);
    EXPECT_EQ(vlibSoundLoadBank("one_more", 0), 20);  // the freed entry is taken again
  });
}

TEST_F(SoundInterface, HeaderBankStreamsItsBodyFromTheBodyFile) {
  tnxd::Resource r = sampleResource();
  r.inlineBody = false;
  writeFile("data/wave/bgm.tnh", tnxd::write(r));
  writeFile("data/wave/bgm.tnb", r.body);
  run([&] {
    const int bank = vlibSoundLoadBank("bgm.tnh", 0);
    for (int i = 0; i < 50 && vlibSoundBanks[bank].resource < 0; ++i) frame();
    const vlibSoundBank& b = vlibSoundBanks[bank];
    ASSERT_GE(b.resource, 0);
    EXPECT_STREQ(vlibDataGetName(b.dataHandle), "bgm.tnh");  // an extension loads as given
    EXPECT_EQ(b.streamed, 1);
    const tonxResBody* body = nullptr;
    ASSERT_NE(tonxResFindWave(b.resource, 1, &body), nullptr);
    EXPECT_EQ(body->source, TONX_BODY_FILE);
    EXPECT_STREQ(static_cast<const char*>(body->address), "disc0:/data/wave/bgm.tnb");

    const int slot = vlibSoundPlay(bank, -1, 1, 1);
    ASSERT_EQ(slot, 29);
    frame();
    EXPECT_EQ(vlibSoundSlots[slot].state, kVlibSoundPlay);
    EXPECT_NE(vlibSoundSlots[slot].streamBuffer, nullptr);  // a streamed bank gets the stream buffer
    EXPECT_EQ(vlibSoundSlots[slot].streamBufferSize, kVlibSoundStreamBytes);
  });
}

TEST_F(SoundInterface, LongNameIsCutAndNotFoundAgain) {
  run([&] {
    const std::string name = "a_bank_name_of_more_than_thirty_one_characters";
    const int bank = vlibSoundLoadBank(name.c_str(), 0);
    ASSERT_GE(bank, 0);
    EXPECT_EQ(std::strlen(vlibSoundBanks[bank].name), 31u);
    EXPECT_EQ(vlibSoundFindBank(name.c_str()), -1);
    EXPECT_EQ(vlibSoundLoadBank(name.c_str(), 0), bank + 1);  // a second entry, not a reference
  });
}

TEST_F(SoundInterface, FailedFileFreesTheBankAndEndsWaitingRequests) {
  run([&] {
    const int bank = vlibSoundLoadBank("missing", 0);
    const int slot = vlibSoundPlay(bank, -1, 0, 0);
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(vlibSoundBanks[bank].refCount, 2);
    for (int i = 0; i < 50 && vlibSoundSlots[slot].state != kVlibSoundFree; ++i) frame();
    EXPECT_EQ(vlibSoundSlots[slot].state, kVlibSoundFree);
    EXPECT_EQ(vlibSoundSlots[slot].bank, -1);
    EXPECT_EQ(vlibSoundBanks[bank].refCount, 0);  // freed whatever references were held
    EXPECT_EQ(vlibSoundBanks[bank].name[0], 0);
  });
}

TEST_F(SoundInterface, DamagedBankNeverOpensAndItsRequestsWait) {
  std::vector<uint8_t> damaged = block;
  damaged[8] ^= 0x7f;  // header size beyond the file
  writeFile("data/wave/bad.tnd", damaged);
  run([&] {
    const int bank = vlibSoundLoadBank("bad", 0);
    const int slot = vlibSoundPlay(bank, -1, 0, 0);
    frame(5);
    EXPECT_EQ(vlibSoundBanks[bank].resource, -1);
    EXPECT_EQ(vlibSoundBanks[bank].pending, 0);  // no longer stepped
    EXPECT_EQ(vlibSoundSlots[slot].state, kVlibSoundStart);
    vlibSoundStopSlot(slot);
    EXPECT_EQ(vlibSoundSlots[slot].state, kVlibSoundFree);
    EXPECT_EQ(vlibSoundBanks[bank].refCount, 1);
  });
}

TEST_F(SoundInterface, MemoryBankOpensAtOnce) {
  run([&] {
    const int bank = vlibSoundLoadBankFromMemory(block.data(), 3);
    ASSERT_GE(bank, 0);
    EXPECT_GE(vlibSoundBanks[bank].resource, 0);
    EXPECT_EQ(vlibSoundBanks[bank].pending, 0);
    EXPECT_EQ(vlibSoundBanks[bank].flag, 3);
    EXPECT_EQ(vlibSoundFindBankByData(block.data()), bank);
    const int slot = vlibSoundPlay(bank, -1, 0, 0);
    frame();
    EXPECT_EQ(vlibSoundSlots[slot].state, kVlibSoundPlay);
    EXPECT_TRUE(tonxSndGetState(vlibSoundSlots[slot].sound) & TONX_SND_ACTIVE);
  });
}

TEST_F(SoundInterface, EffectSlotsRotateAndWrapAtThirty) {
  run([&] {
    const int bank = vlibSoundLoadBank("se", 0);
    std::vector<int> chosen;
    for (int i = 0; i < 31; ++i) {
      const int slot = vlibSoundPlay(bank, -1, 0, i);
      chosen.push_back(slot);
      vlibSoundStopSlot(slot);  // a start request stops at once, freeing the slot
    }
    for (int i = 0; i < 29; ++i) EXPECT_EQ(chosen[i], i);
    EXPECT_EQ(chosen[29], 0);  // counter 29 tries slot 29 mod 29 = 0 first
    EXPECT_EQ(chosen[30], 0);  // the counter wrapped to 0
    EXPECT_EQ(vlibSoundBanks[bank].refCount, 1);
  });
}

TEST_F(SoundInterface, MusicTakesSlotsTwentyNineToThirtyOneThenEffectSlots) {
  run([&] {
    const int bank = vlibSoundLoadBank("se", 0);
    EXPECT_EQ(vlibSoundPlay(bank, -1, 1, 0), 29);
    EXPECT_EQ(vlibSoundPlay(bank, -1, 1, 1), 30);
    EXPECT_EQ(vlibSoundPlay(bank, -1, 1, 2), 31);
    EXPECT_EQ(vlibSoundPlay(bank, -1, 1, 3), 0);  // music slots busy: an effect slot
    for (int i = 1; i < 29; ++i) ASSERT_EQ(vlibSoundPlay(bank, -1, 0, 10 + i), i);
    EXPECT_EQ(vlibSoundPlay(bank, -1, 0, 50), -1);  // all 29 effect slots busy
    EXPECT_EQ(vlibSoundPlay(bank, -1, 1, 51), -1);
    EXPECT_EQ(vlibSoundPlay(bank, 5, 0, 52), 5);  // an explicit slot is used as it is
    EXPECT_EQ(vlibSoundPlay(bank, 32, 0, 53), -1);
    EXPECT_EQ(vlibSoundPlay(64, -1, 0, 54), -1);
    EXPECT_EQ(vlibSoundPlay(-1, -1, 0, 55), -1);
    EXPECT_EQ(vlibSoundGetSlotState(5), 3);
    EXPECT_EQ(vlibSoundGetSlotState(40), 0);
    EXPECT_EQ(vlibSoundGetSlotState(-1), 0);
  });
}

TEST_F(SoundInterface, SecondStartOfTheSameCueInOneFrameIsRefused) {
  run([&] {
    const int bank = loadedBank();
    EXPECT_EQ(vlibSoundPlay(bank, -1, 0, 0), 0);
    EXPECT_EQ(vlibSoundPlay(bank, -1, 0, 0), -1);
    EXPECT_EQ(vlibSoundPlay(bank, -1, 0, 1), 1);  // another cue is fine
    frame();
    EXPECT_EQ(vlibSoundPlay(bank, -1, 0, 0), 2);  // the next frame starts it again
    EXPECT_EQ(vlibSoundBanks[bank].refCount, 4);
  });
}

TEST_F(SoundInterface, FifthInstanceStopsTheOldestWithoutFade) {
  run([&] {
    const int bank = loadedBank();
    int slots[4];
    for (int& slot : slots) {
      slot = vlibSoundPlay(bank, -1, 0, 0);
      frame();
    }
    const int oldestSound = vlibSoundSlots[slots[0]].sound;
    ASSERT_GE(oldestSound, 0);
    const int fifth = vlibSoundPlay(bank, -1, 0, 0);
    EXPECT_EQ(vlibSoundSlots[slots[0]].state, kVlibSoundStop);
    EXPECT_EQ(vlibSoundSlots[slots[0]].fadeLeft, 0);
    EXPECT_EQ(vlibSoundSlots[slots[1]].state, kVlibSoundPlay);
    frame();
    EXPECT_EQ(vlibSoundSlots[slots[0]].state, kVlibSoundFree);
    EXPECT_EQ(tonxSndGetState(oldestSound), 0u);
    EXPECT_EQ(vlibSoundSlots[fifth].state, kVlibSoundPlay);

    vlibSoundSetMaxInstances(1);  // counts of 1 or less leave the limit alone
    vlibSoundPlay(bank, -1, 0, 0);
    EXPECT_EQ(vlibSoundSlots[slots[1]].state, kVlibSoundStop);  // still four
  });
}

TEST_F(SoundInterface, MasterAndSlotVolumesGiveTheLevel) {
  run([&] {
    const int bank = loadedBank();
    const int se = vlibSoundPlay(bank, -1, 0, 0);
    frame();
    const int bgm = vlibSoundPlay(bank, -1, 1, 0);
    frame(2);
    EXPECT_EQ(levelOf(se), 128);  // 127 and 127 give 128
    EXPECT_EQ(levelOf(bgm), 128);
    vlibSoundSetSeVolume(64);
    frame();
    EXPECT_EQ(levelOf(se), 64);
    EXPECT_EQ(levelOf(bgm), 128);  // the BGM master is apart
    vlibSoundSetBgmVolume(200);
    EXPECT_EQ(vlibSoundGetBgmVolume(), 127);
    vlibSoundSetBgmVolume(-5);
    EXPECT_EQ(vlibSoundGetBgmVolume(), 0);
    frame();
    EXPECT_EQ(levelOf(bgm), 0);
    EXPECT_EQ(vlibSoundSetSlotVolume(se, 100), vlibSoundSlots[se].sound);
    frame();
    EXPECT_EQ(levelOf(se), 100 * 64 * 128 / 16129);
    EXPECT_EQ(vlibSoundSetSlotVolume(32, 10), -1);
  });
}

TEST_F(SoundInterface, StopFadesOverFifteenUpdatesAndCutsInTheSixteenth) {
  run([&] {
    const int bank = loadedBank();
    const int slot = vlibSoundPlay(bank, -1, 0, 0);
    frame(2);
    const int sound = vlibSoundSlots[slot].sound;
    vlibSoundStopSlot(slot);
    EXPECT_EQ(vlibSoundSlots[slot].state, kVlibSoundStop);
    for (int k = 14; k >= 1; --k) {
      frame();
      ASSERT_EQ(levelOf(slot), 128 * k / 15) << k;
    }
    frame();  // the fifteenth keeps the last level
    EXPECT_EQ(vlibSoundSlots[slot].state, kVlibSoundStop);
    EXPECT_EQ(levelOf(slot), 128 / 15);
    frame();
    EXPECT_EQ(vlibSoundSlots[slot].state, kVlibSoundFree);
    EXPECT_EQ(tonxSndGetState(sound), 0u);
    EXPECT_EQ(vlibSoundBanks[bank].refCount, 1);  // the slot's reference went back
  });
}

TEST_F(SoundInterface, BulkStopsLeaveStartRequestsOfTheFrame) {
  run([&] {
    const int bank = loadedBank();
    const int se = vlibSoundPlay(bank, -1, 0, 0);
    const int bgm = vlibSoundPlay(bank, -1, 1, 1);
    frame();
    const int fresh = vlibSoundPlay(bank, -1, 0, 2);
    vlibSoundBgmStop();
    EXPECT_EQ(vlibSoundSlots[bgm].state, kVlibSoundStop);
    EXPECT_EQ(vlibSoundSlots[se].state, kVlibSoundPlay);
    vlibSoundSeStopAll();
    EXPECT_EQ(vlibSoundSlots[se].state, kVlibSoundStop);
    vlibSoundStopAll();
    EXPECT_EQ(vlibSoundSlots[fresh].state, kVlibSoundStart);
    frame();
    EXPECT_EQ(vlibSoundSlots[fresh].state, kVlibSoundPlay);
  });
}

// A stop at once, for a caller about to free the sounds' data: every slot is free, its sound
// silent and its bank reference given back before any further frame.
TEST_F(SoundInterface, StopAllNowSilencesEverySlotBeforeTheNextFrame) {
  run([&] {
    const int bank = loadedBank();
    const int se = vlibSoundPlay(bank, -1, 0, 0);
    const int bgm = vlibSoundPlay(bank, -1, 1, 1);
    frame(2);
    const int sounds[2] = {vlibSoundSlots[se].sound, vlibSoundSlots[bgm].sound};
    ASSERT_NE(tonxSndGetState(sounds[0]), 0u);
    ASSERT_NE(tonxSndGetState(sounds[1]), 0u);
    const int requested = vlibSoundPlay(bank, -1, 0, 2);  // not started yet
    vlibSoundStopAllNow();
    for (int slot : {se, bgm, requested}) EXPECT_EQ(vlibSoundSlots[slot].state, kVlibSoundFree) << slot;
    for (int sound : sounds) EXPECT_EQ(tonxSndGetState(sound), 0u) << sound;
    EXPECT_EQ(vlibSoundBanks[bank].refCount, 1) << "the slots' references went back";
  });
}

TEST_F(SoundInterface, MusicByNameReplacesThePlayingMusic) {
  run([&] {
    vlibSoundPlayBgmName("se");
    EXPECT_EQ(vlibSoundSlots[29].state, kVlibSoundStart);
    frame(3);
    ASSERT_EQ(vlibSoundSlots[29].state, kVlibSoundPlay);
    vlibSoundPlayBgmName("se");
    EXPECT_EQ(vlibSoundSlots[29].state, kVlibSoundStop);  // fading out
    EXPECT_EQ(vlibSoundSlots[30].state, kVlibSoundStart);
    EXPECT_EQ(vlibSoundSlots[30].isBgm, 1);
    EXPECT_EQ(vlibSoundBanks[vlibSoundSlots[30].bank].refCount, 2);  // one per slot
  });
}

TEST_F(SoundInterface, PauseRequestsAreTakenByTheUpdate) {
  run([&] {
    const int bank = loadedBank();
    const int bgm = vlibSoundPlay(bank, -1, 1, 0);
    frame(2);
    const int sound = vlibSoundSlots[bgm].sound;
    vlibSoundPauseBgm(1);
    EXPECT_FALSE(tonxSndGetState(sound) & TONX_SND_PAUSED);
    frame();
    EXPECT_EQ(vlibSoundSlots[bgm].paused, 1);
    EXPECT_TRUE(tonxSndGetState(sound) & TONX_SND_PAUSED);
    frame(3);
    EXPECT_EQ(vlibSoundSlots[bgm].state, kVlibSoundPlay);  // a paused sound lives on
    EXPECT_EQ(vlibSoundPauseSlot(bgm, 0), 1);
    frame();
    EXPECT_EQ(vlibSoundSlots[bgm].paused, 0);
    EXPECT_FALSE(tonxSndGetState(sound) & TONX_SND_PAUSED);
    EXPECT_EQ(vlibSoundPauseSlot(32, 1), 0);
  });
}

TEST_F(SoundInterface, BankPlayedByNameUnloadsAfterItsSoundEnds) {
  run([&] {
    const int slot = vlibSoundPlayName("se", -1, 0);
    ASSERT_EQ(slot, 0);
    const int bank = vlibSoundSlots[slot].bank;
    EXPECT_EQ(vlibSoundBanks[bank].refCount, 1);  // only the slot's reference
    EXPECT_EQ(vlibSoundBanks[bank].flag, 1);
    for (int i = 0; i < 50 && vlibSoundSlots[slot].state != kVlibSoundPlay; ++i) frame();
    ASSERT_EQ(vlibSoundSlots[slot].state, kVlibSoundPlay);
    fake.endFlags = 0xffff;  // the voice core reports the voice ended
    for (int i = 0; i < 10 && vlibSoundSlots[slot].state != kVlibSoundFree; ++i) frame();
    EXPECT_EQ(vlibSoundSlots[slot].state, kVlibSoundFree);
    EXPECT_EQ(vlibSoundBanks[bank].refCount, 0);
    EXPECT_EQ(vlibSoundBanks[bank].resource, -1);
    EXPECT_EQ(vlibSoundPlayName("", -1, 0), -1);
  });
}

TEST_F(SoundInterface, NothingAdvancesWhileSuspended) {
  run([&] {
    const int bank = loadedBank();
    const int slot = vlibSoundPlay(bank, -1, 0, 0);
    frame(2);
    vlibSoundStopSlot(slot);
    frame();
    vlibSystemState.lastSeenSuspended = 1;
    frame(20);
    vlibSystemState.lastSeenSuspended = 0;
    EXPECT_EQ(vlibSoundSlots[slot].fadeLeft, 14);
    EXPECT_EQ(vlibSoundSlots[slot].state, kVlibSoundStop);
  });
}

TEST_F(SoundInterface, ShutdownStopsEverythingAndReleasesSlotReferences) {
  run([&] {
    const int bank = loadedBank();
    vlibSoundPlay(bank, -1, 0, 0);
    frame();
    vlibSoundPlay(bank, -1, 1, 0);
    frame();
    EXPECT_EQ(vlibSoundBanks[bank].refCount, 3);
    vlibSoundShutdown();
    EXPECT_FALSE(vlibSoundIsStarted());
    EXPECT_EQ(vlibSoundBanks[bank].refCount, 1);  // the game's own reference stays
    for (const vlibSoundSlot& s : vlibSoundSlots) EXPECT_EQ(s.state, kVlibSoundFree);
    vlibSoundUpdate();  // does nothing when not started
    vlibSoundInit();
    EXPECT_EQ(vlibSoundBanks[bank].refCount, 0);  // a new start clears the table
  });
}

// The library over the host layer's voice core, its output blocks taken in time but kept: the
// loudest sample since the last look.
class RecordingAudio : public tonxHostServices {
 public:
  int WaveInit() override { return 0; }
  int WaveExit() override { return 0; }
  int WaveSetSampleCount(int, int samples) override { return samples_ = samples, 0; }
  int WaveSetVolume(int, int, int) override { return 0; }
  int WaveSetStereo(int) override { return 0; }
  int WaveOutputPannedBlocking(int, int, int, const int16_t* block) override {
    for (int i = 0; i < samples_ * 2; ++i) peak_ = std::max(peak_, std::abs(int(block[i])));
    DelayThread(uint32_t(samples_) * 1000000u / 44100u);
    return 0;
  }
  int TakePeak() { return std::exchange(peak_, 0); }

 private:
  int samples_ = 256;
  int peak_ = 0;
};

// A looping tune of one loud 440 Hz note, a second long.
std::vector<uint8_t> loudTune() {
  std::vector<int16_t> pcm;
  tnxd::addTone(pcm, 0, tnxd::kToneRate, 440.0, 20000.0, 1.0);
  return tnxd::writeToneBank(pcm, true);
}

// One game frame on the host's clock: the loader, the data upkeep and the sound update; the
// library's output threads render meanwhile.
void hostFrame(int n = 1) {
  for (int i = 0; i < n; ++i) {
    sceKernelDelayThread(33367);
    vlibDataUpdate();
    vlibSoundUpdate();
  }
}

// A game lets its tune go while it fades out, played as music and once more by name: the tune of
// an archive the game holds (whose memory goes with the archive right after) ends at once, its
// voices off the data, so nothing reads the freed memory (a sanitizer build reports any read); the
// tune of a file the bank loaded itself fades on and its file goes with the bank once the fade is
// over. A play by name, letting go of its own reference at once, never ends its sound.
class BankRelease : public SoundEngineFixture {};

TEST_F(BankRelease, MusicLetGoWhileFadingNeverReadsFreedData) {
  writeFile("data/wave/music.arc", tools::writeArchive({{"tune.tnd", loudTune(), false}}));
  writeFile("data/wave/own.tnd", loudTune());
  static RecordingAudio audio;
  struct Case {
    const char* bank;
    bool fromArchive;
  };
  for (const Case c : {Case{"tune", true}, Case{"own", false}}) {
    SCOPED_TRACE(c.bank);
    run(
        [&] {
          const vlibDataHandle archive = c.fromArchive ? vlibDataLoad("disc0:/data/wave/music.arc", 1) : 0;
          const int bank = vlibSoundLoadBank(c.bank, 0);
          for (int i = 0; i < 50 && vlibSoundBanks[bank].resource < 0; ++i) hostFrame();
          ASSERT_GE(vlibSoundBanks[bank].resource, 0);
          EXPECT_EQ(vlibSoundBanks[bank].dataHandle >> 16 != 0, c.fromArchive) << "an archive entry's handle";
          const vlibDataHandle own = vlibSoundBanks[bank].dataHandle;
          const int slot = vlibSoundPlay(bank, -1, 1, 0);
          hostFrame();
          // The same tune by name as an effect: the play's own reference goes at once, the sound stays.
          const int byName = vlibSoundPlayName(c.bank, -1, 0);
          ASSERT_GE(byName, 0);
          hostFrame(10);
          EXPECT_GT(audio.TakePeak(), 1000) << "the tune sounds";
          EXPECT_EQ(vlibSoundSlots[byName].state, kVlibSoundPlay);

          vlibSoundStopAll();  // both fade
          EXPECT_EQ(vlibSoundReleaseBank(bank), 1);
          if (c.fromArchive) {
            EXPECT_EQ(vlibSoundSlots[slot].state, kVlibSoundFree) << "the fade ends with the game's release";
            EXPECT_EQ(vlibSoundSlots[byName].state, kVlibSoundFree);
            EXPECT_EQ(vlibSoundBanks[bank].refCount, 0);
            EXPECT_EQ(vlibSoundBanks[bank].resource, -1);
            vlibDataUnload(archive);
            hostFrame();
            audio.TakePeak();  // a block rendered before the release may still go out
            hostFrame(20);
            EXPECT_EQ(audio.TakePeak(), 0) << "silent, and no voice reads the archive's freed memory";
          } else {
            EXPECT_EQ(vlibSoundSlots[slot].state, kVlibSoundStop) << "the bank's own data lets the fade go on";
            EXPECT_EQ(vlibSoundSlots[byName].state, kVlibSoundStop);
            hostFrame(4);
            EXPECT_GT(audio.TakePeak(), 1000) << "the fade still sounds";
            hostFrame(kVlibSoundFadeFrames);
            EXPECT_EQ(vlibSoundSlots[slot].state, kVlibSoundFree);
            EXPECT_EQ(vlibSoundBanks[bank].refCount, 0);
            EXPECT_EQ(vlibDataGetStatus(own), 1) << "the file went after the fade";
          }
        },
        &audio);
  }
}

}  // namespace
