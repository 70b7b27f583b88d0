// The save block and its dialogs, answered by script: the regions, the requests per kind, the
// messages per code, the notice, the questions' loops, the records kept on a cancel, a half read
// or a region out of range, the replay slots and the refused slots.
#include <cstring>

#include "engine/system/vlibsavedata.h"
#include "engine/system/vlibtext.h"
#include "games/dicer/save/dicer_mc.h"
#include "games/dicer/screens/standins.h"
#include "games/dicer/tests/fixture.h"

using namespace dicer_test;

namespace {

// Each test starts from a zeroed save block and live records at known defaults, scripts the
// answers of the fixture's E(), runs a load, save or delete, and compares what was asked and what
// the block and records hold afterwards. A volume of 100 marks an option record that no load has
// touched.
class Save : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    std::memset(saveBlock, 0, sizeof saveBlock);
    std::memset(trialSaveRecord, 0, sizeof trialSaveRecord);
    replayDirectory = ReplayDirectory{};
    optionRecord = OptionRecord{};
    optionRecord.bgmVolume = optionRecord.seVolume = 100;
  }
  // A block as a save would hold it, with the given BGM volume, read whole by the next load.
  void PrepareRead(std::int32_t bgm, std::uint32_t size = kSaveBlockBytes) {
    // The snapshot is taken from the live records, so the wanted values sit in optionRecord only
    // until the block is copied out.
    const OptionRecord kept = optionRecord;
    optionRecord.bgmVolume = bgm;
    optionRecord.flags = kOptionAutoSave;
    SaveBlockSnapshot();
    E().readBlock.assign(saveBlock, saveBlock + kSaveBlockBytes);
    // Only the reported size shrinks for a short read; readBlock keeps its full length.
    E().readSize = size;
    optionRecord = kept;
    // With the block cleared again, values that turn up after a load can only have come from
    // readBlock.
    std::memset(saveBlock, 0, sizeof saveBlock);
  }
  static std::string Entry(int entry) {
    char utf8[512];
    // Entries count from 0 in these tests and from 1 in DicerSaveMessage, so Entry(15) fetches
    // message 16.
    vlibSjisToUtf8(DicerSaveMessage(entry + 1), utf8, sizeof utf8);
    return utf8;
  }
};

}  // namespace

TEST_F(Save, RegionsLieAtTheirOffsets) {
  trialSaveRecord[0] = 3;
  optionRecord.flags = kOptionAutoSave;
  // The last stage word starts at 1192 + 20 + 396 = 1608 and ends at 1612, exactly where the
  // stored ints begin. Its four bytes differ, so a wrong byte order would show.
  optionRecord.puzzleStages[99] = 0x01020304;
  storedInts[3] = 0x0A0B0C0D;
  replayDirectory.hasData[9] = 1;
  std::strcpy(replayDirectory.dateText[9], "2026-03-09 10:00:00");
  SaveBlockSnapshot();
  EXPECT_EQ(saveBlock[0], 3);
  EXPECT_EQ(saveBlock[1192], kOptionAutoSave);
  EXPECT_EQ(saveBlock[1192 + 20 + 99 * 4], 0x04) << "little-endian stage word";
  EXPECT_EQ(saveBlock[1612 + 12], 0x0D);
  EXPECT_EQ(saveBlock[1628 + 36], 1) << "slot 9's hasData";
  // Slot 9's date starts at 1628 + 640 + 270 = 2538, and its 30 bytes end at 2568, which is
  // kUnwrittenOffset.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(saveBlock + 1628 + 640 + 9 * 30)), "2026-03-09 10:00:00");
  // Slot 9 starts at 2624 + 7 * 10944 = 79232; one more replay of 10944 bytes gives the block's
  // full 90176.
  for (int slot = 2; slot <= 9; ++slot) EXPECT_EQ(ReplaySlotOffset(slot), 2624 + (slot - 2) * 10944);
  EXPECT_EQ(ReplaySlotOffset(9) + kReplayBytes, 90176);
  EXPECT_EQ(kUnwrittenOffset, 2568);
}

TEST_F(Save, RequestPerKind) {
  struct Case {
    const char* name;
    int (*run)();
    int kind;
    bool gameName, pictures, buffer;
  };
  // The lambdas capture nothing, so they convert to the plain function pointers the table holds.
  const Case cases[] = {
      {"automatic load", [] { return DicerLoad(nullptr, 0, 1); }, 0, true, false, true},
      {"load", [] { return DicerLoad(nullptr, 0, 0); }, 2, true, false, true},
      {"automatic save", [] { return DicerStartSave(nullptr, 0, 1); }, 1, true, true, true},
      {"save", [] { return DicerStartSave(nullptr, 0, 0); }, 3, true, true, true},
      {"delete", [] { return DicerDelete(nullptr); }, 7, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    c.run();
    // A delete is checked by its mode alone, so it gets an empty request here and the loop moves
    // on before the fields are compared.
    const vlibSaveRequest& r = c.kind == 7 ? vlibSaveRequest{} : DicerLastRequest();
    EXPECT_EQ(E().saveModes, std::vector<int>{c.kind});
    if (c.kind == 7) continue;
    EXPECT_EQ(r.mode, c.kind);
    EXPECT_STREQ(r.gameName, "QRTZ40031");
    EXPECT_EQ(r.saveName, nullptr);
    EXPECT_EQ(r.data, saveBlock);
    EXPECT_EQ(r.dataSize, 90176u);
    EXPECT_EQ(r.icon0Data != nullptr && r.icon1Data != nullptr && r.pic1Data != nullptr, c.pictures);
    EXPECT_EQ(r.title != nullptr && r.detail != nullptr, c.pictures);
  }
}

// One table: each code of the wrapper and the message it brings, plain and as a question, with
// the load and the save texts.
TEST_F(Save, CodeToMessage) {
  struct Case {
    int code, plain, loadQuestion, saveQuestion;
  };
  const Case cases[] = {{-1, 0, 8, 9},     {-2, 1, 18, 19},   {-4, 3, 11, 11}, {-5, 4, 12, 13},
                        {-6, 5, 14, 14},   {-7, 6, 15, 15},   {-100, 7, 16, 17}, {-3, 2, 10, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    struct Run {
      int (*run)();
      int entry;
    };
    const Run runs[] = {{[] { return DicerLoad(nullptr, 0, 0); }, c.plain},
                        {[] { return DicerStartSave(nullptr, 0, 0); }, c.plain},
                        {[] { return DicerLoad(nullptr, 0, 1); }, c.loadQuestion},
                        {[] { return DicerStartSave(nullptr, 0, 1); }, c.saveQuestion}};
    for (const Run& r : runs) {
      Reset();
      // The single code answers the first request only; requests made after a yes run past the
      // script.
      E().waitCodes = {c.code};
      // Yes to every question; a delete question's yes deletes and saves again.
      r.run();
      // front() on an empty vector is undefined, so the case has to stop here if no message came.
      ASSERT_FALSE(E().messages.empty());
      EXPECT_EQ(E().messages.front(), Entry(r.entry));
    }
  }
  EXPECT_NE(Entry(15).find("DICER\nのセーブデータがありません。"), std::string::npos);
}

TEST_F(Save, FullMemoryStickAsksToDeleteThenToGoOn) {
  // Plain save: yes deletes and saves again.
  E().waitCodes = {-3};
  // Button 1 answers yes and 2 answers no. The call returns 0 once the second save goes through,
  // and 1 when nothing was saved.
  E().buttons = {1};
  EXPECT_EQ(DicerStartSave(nullptr, 0, 0), 0);
  EXPECT_EQ(E().saveModes, (std::vector<int>{3, 7, 3}));
  // Plain save: no ends it.
  Reset();
  E().waitCodes = {-3};
  E().buttons = {2};
  EXPECT_EQ(DicerStartSave(nullptr, 0, 0), 1);
  EXPECT_EQ(E().saveModes, std::vector<int>{3});
  // Automatic save: no to deleting asks entry 20; yes goes on without saving.
  Reset();
  E().waitCodes = {-3};
  // The first answer declines the delete and the second accepts going on, so the only request is
  // the automatic save itself, with no delete (7) after it.
  E().buttons = {2, 1};
  EXPECT_EQ(DicerStartSave(nullptr, 0, 1), 1);
  ASSERT_EQ(E().messages.size(), 2u);
  EXPECT_EQ(E().messages[0], Entry(10));
  EXPECT_EQ(E().messages[1], Entry(20));
  EXPECT_EQ(E().saveModes, std::vector<int>{1});
}

TEST_F(Save, AutomaticSaveKeepsTheNoticeUp) {
  EXPECT_EQ(DicerStartSave(nullptr, 0, 1), 0);
  EXPECT_EQ(E().dialogFrames, 30) << "31 passes with the finished one";
  Reset();
  DicerStartSave(nullptr, 0, 0);
  EXPECT_EQ(E().dialogFrames, 0) << "a plain save shows no notice";
  Reset();
  E().memoryStick = false;
  DicerStartSave(nullptr, 0, 1);
  EXPECT_EQ(E().dialogFrames, 0) << "no Memory Stick, no notice";
}

TEST_F(Save, NoSaveDataAsksUntilYes) {
  // The first load fails and the no repeats it; the second fails the same way and the yes ends the
  // loop, giving two requests and two messages.
  E().waitCodes = {-7, -7};
  E().buttons = {2, 1};
  DicerLoad(nullptr, 0, 1);
  EXPECT_EQ(E().messages, (std::vector<std::string>{Entry(15), Entry(15)}));
  EXPECT_EQ(E().saveModes, (std::vector<int>{0, 0})) << "no loads again";
  EXPECT_EQ(optionRecord.bgmVolume, 100) << "the defaults stay";
}

TEST_F(Save, OnlyAWholeReadReachesTheLiveRecords) {
  struct Case {
    const char* name;
    std::vector<int> codes;
    std::uint32_t size;
    int mode;
    std::int32_t bgmAfter;
  };
  const Case cases[] = {
      {"read whole", {}, kSaveBlockBytes, 0, 40},
      {"cancelled plain load", {2}, kSaveBlockBytes, 0, 100},
      {"half read", {}, kSaveBlockBytes / 2, 0, 100},
      {"no Memory Stick", {-1}, kSaveBlockBytes, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole read of the first case leaves a live volume of 40, so every case needs the full
    // SetUp; otherwise the later ones would not start from 100.
    SetUp();
    // This is set before PrepareRead takes its snapshot, so the block carries the same name and
    // one expectation fits both a read and a refused one.
    std::strcpy(replayDirectory.name[2], "live");
    PrepareRead(40, c.size);
    E().waitCodes.assign(c.codes.begin(), c.codes.end());
    DicerLoad(nullptr, 0, c.mode);
    EXPECT_EQ(optionRecord.bgmVolume, c.bgmAfter);
    EXPECT_EQ(optionRecord.flags, c.bgmAfter == 40 ? kOptionAutoSave : 0);
    EXPECT_STREQ(replayDirectory.name[2], "live");
  }
}

TEST_F(Save, RegionOutOfRangeKeepsItsLiveValues) {
  PrepareRead(200);
  // The hasData flags are four-byte little-endian words, so slot 2's low byte lies at 2 * 4 = 8.
  std::memcpy(&E().readBlock[kDirectoryOffset + 8], "\x02", 1);  // slot 2's hasData
  E().readBlock[kTrialSpeedP1] = 5;
  // Set after the snapshot, so the block holds 0 for slot 4 and an accepted directory would clear
  // this flag.
  replayDirectory.hasData[4] = 1;
  testing::internal::CaptureStderr();
  DicerLoad(nullptr, 0, 0);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(optionRecord.bgmVolume, 100) << "a volume of 200 is refused";
  EXPECT_EQ(replayDirectory.hasData[4], 1) << "a hasData of 2 is refused";
  EXPECT_EQ(trialSaveRecord[kTrialSpeedP1], 5) << "the TRIAL record passed";
  EXPECT_NE(log.find("option record is out of range"), std::string::npos) << log;
  EXPECT_NE(log.find("replay directory is out of range"), std::string::npos) << log;

  // Each TRIAL check alone: a speed level, a colour, a ranking name and the last name entered.
  struct Case {
    int offset, count;
    std::uint8_t value;
  };
  // Speed 5 passed above and 6 must fail. The two names are filled to their last byte, leaving no
  // terminating zero.
  for (const Case& c : {Case{kTrialSpeedP2, 1, 6}, Case{kTrialColourP1, 1, 5},
                        Case{kTrialRankingsOffset + 19 * kRankingEntryBytes + kRankingNameOffset, kRankingNameBytes, 'X'},
                        Case{kTrialLastNameOffset, kTrialLastNameBytes, 'X'}}) {
    std::vector<std::uint8_t> block(kSaveBlockBytes, 0);
    block[std::size_t(kOptionOffset + 4)] = 100;
    // The block must pass before the change, so that the failure below is due to the changed bytes
    // alone.
    EXPECT_TRUE(SaveBlockValidate(block.data()).trial);
    std::memset(&block[std::size_t(c.offset)], c.value, std::size_t(c.count));
    EXPECT_FALSE(SaveBlockValidate(block.data()).trial) << "offset " << c.offset;
    EXPECT_TRUE(SaveBlockValidate(block.data()).option);
  }
}

TEST_F(Save, ReplaySlotsAndRefusedSlots) {
  // The pattern starts at 1 and repeats only every 256 bytes, so its first byte differs from a
  // zeroed block and a shifted copy shows; the last replay byte is 58.
  for (std::size_t i = 0; i < sizeof liveReplay; ++i) liveReplay[i] = std::uint8_t(i * 7 + 1);
  EXPECT_EQ(DicerStartSave(nullptr, 9, 0), 0);
  EXPECT_EQ(saveBlock[90175], liveReplay[kReplayBytes - 1]) << "slot 9 ends at byte 90,176";
  EXPECT_EQ(saveBlock[ReplaySlotOffset(9)], liveReplay[0]);
  EXPECT_EQ(replayDirectory.hasData[9], 1);
  EXPECT_STREQ(replayDirectory.ruleText[9], "LIMITED");
  EXPECT_EQ(std::strlen(replayDirectory.dateText[9]), 19u);

  std::memset(liveReplay, 0, sizeof liveReplay);
  EXPECT_EQ(ReplaySlotRead(9), 0);
  EXPECT_EQ(liveReplay[kReplayBytes - 1], saveBlock[90175]);
  // This marker replaces the 1 just read back. It shows that refused reads copy nothing, and it is
  // also the first byte of the replay saved to slot 4 below.
  liveReplay[0] = 0x55;
  // Replay storage begins at slot 2, so slot 1 has nothing to read; 1 means refused and 0 means
  // read.
  EXPECT_EQ(ReplaySlotRead(1), 1);
  EXPECT_EQ(ReplaySlotRead(5), 1) << "an empty slot";
  EXPECT_EQ(liveReplay[0], 0x55) << "nothing copied";

  // A failed slot save puts the directory back, in the block and live.
  Reset();
  E().waitCodes = {-5};
  EXPECT_EQ(DicerStartSave(nullptr, 4, 0), 1);
  EXPECT_EQ(replayDirectory.hasData[4], 0);
  // Slot 4's flag is the word at 4 * 4 = 16. The replay bytes themselves are not rolled back, but
  // a slot with a cleared flag is refused by ReplaySlotRead like the empty slot 5.
  EXPECT_EQ(saveBlock[kDirectoryOffset + 16], 0);
  EXPECT_EQ(saveBlock[ReplaySlotOffset(4)], 0x55) << "only the slot's bytes hold the new replay";

  // Slots outside 0..9 are refused without a request.
  Reset();
  EXPECT_EQ(DicerStartSave(nullptr, 10, 0), 1);
  EXPECT_EQ(DicerStartSave(nullptr, -1, 0), 1);
  // A refused load returns 0 where a refused save returns 1, so the empty saveModes at the end is
  // what proves that no request went out.
  EXPECT_EQ(DicerLoad(nullptr, 10, 0), 0);
  EXPECT_EQ(ReplaySlotRead(10), 1);
  EXPECT_EQ(ReplaySlotRead(-3), 1);
  EXPECT_TRUE(E().saveModes.empty());
}
