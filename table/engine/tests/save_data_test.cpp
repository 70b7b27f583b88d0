// The save-data object: the parameter block of each mode, its settings and its payload.
#include "table/engine/save/save_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/io/tests/fixture.h"
#include "platform/kernel/display.h"
#include "platform/kernel/input_script.h"
#include "platform/kernel/scheduler.h"

namespace {

using platform::kernel::runConsole;

// The sixteen bytes all differ, so a key copied short, shifted or reversed cannot compare equal.
const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Gives every text field its own non-empty value, so a field that ends up in the wrong place or is
// left blank shows in the block. The buffer size of 4 matches the four-byte records the tests use,
// and the error dialog starts switched off.
void Identity(SaveData& s) {
  s.SetGameName("QRTZ40029");
  s.SetSaveName("-14");
  s.SetTitle("title");
  s.SetSavedataTitle("save title");
  s.SetDetail("detail");
  s.SetSecureKey(kKey);
  s.SetBufferSize(4);
  s.SetErrorDialog(0);
}

// No setter is called before the request, so what the block holds are the object's own defaults.
// The buffer of 0x40000 bytes is 256 KiB.
TEST(SaveData, ResetDefaults) {
  runConsole([&] {
    SaveData s;
    s.StartAutoLoad();
    const SceUtilitySavedataParam& p = s.GetParams();
    EXPECT_STREQ(p.fileName, "DATA.BIN");
    EXPECT_STREQ(p.saveName, "0000");
    EXPECT_STREQ(p.gameName, "");
    EXPECT_EQ(p.dataBufSize, 0x40000u);
    EXPECT_EQ(p.base.size, 1536u);
    EXPECT_EQ(p.overwrite, 1);
    // The four thread priorities are compared as one vector, in the order graphics, access, font,
    // sound. On this platform a lower number runs first, so sound (16) comes before graphics (17).
    EXPECT_EQ(std::vector<int>({p.base.graphicsThread, p.base.accessThread, p.base.fontThread, p.base.soundThread}),
              (std::vector<int>{17, 19, 18, 16}));
    return 0;
  });
}

// One object serves all the rows, and the counts go down, so a list that was not rebuilt or not
// ended anew would still show the longer count of the row before.
TEST(SaveData, SlotCountIsAtMost1023) {
  runConsole([&] {
    SaveData s;
    s.SetGameName("G");
    const struct {
      int count;
      int names;
    } cases[] = {{5000, 1023}, {1023, 1023}, {3, 3}, {1, 1}};
    for (const auto& c : cases) {
      s.SetSlotCount(c.count);
      EXPECT_EQ(s.PrepareDelete(SCE_UTILITY_SAVEDATA_LISTDELETE), 0);
      const SceUtilitySavedataSaveName* list = s.GetParams().saveNameList.get();
      EXPECT_NE(list, nullptr);
      // An EXPECT does not stop the test and an ASSERT cannot be used in a lambda that returns a
      // value, so a null list has to leave here before it is indexed.
      if (!list) return 1;
      // The list carries no length: it ends at the first entry with an empty name. For 1023 names
      // the walk therefore reads a 1024th entry.
      int n = 0;
      while (list[n][0]) ++n;
      EXPECT_EQ(n, c.names) << c.count;
      EXPECT_STREQ(list[0], "0000");
      // Names are four-digit indexes counted from 0, so the last one is the count less one: 3
      // slots end with "0002", and 5000 are cut to 1023 and end with "1022".
      EXPECT_STREQ(list[n - 1], (c.names == 1023 ? "1022" : c.names == 3 ? "0002" : "0000"));
    }
    return 0;
  });
}

// One object goes from save to list load to delete. The reference p is taken once and read after
// each step, so the test also relies on each call refilling the same block in place.
TEST(SaveData, FieldsByMode) {
  runConsole([&] {
    SaveData s;
    Identity(s);
    const uint8_t record[4] = {123, 0, 0, 0};
    s.SetData(record, 4);

    s.StartAutoSave();
    const SceUtilitySavedataParam& p = s.GetParams();
    EXPECT_EQ(p.mode, 1);
    EXPECT_STREQ(p.gameName, "QRTZ40029");
    EXPECT_STREQ(p.saveName, "-14");
    EXPECT_STREQ(p.sfoParam.title, "title");
    EXPECT_STREQ(p.sfoParam.savedataTitle, "save title");
    EXPECT_STREQ(p.sfoParam.detail, "detail");
    EXPECT_EQ(p.sfoParam.parentalLevel, 1);
    EXPECT_EQ(p.dataSize, 4u);
    EXPECT_EQ(p.dataBufSize, 4u);
    EXPECT_TRUE(p.dataBuf);
    if (p.dataBuf) { EXPECT_EQ(static_cast<const uint8_t*>(p.dataBuf.get())[0], 123); }

    // The list load keeps the game name but blanks the save name, since the candidates now come
    // from the name list.
    EXPECT_EQ(s.PrepareLoad(SCE_UTILITY_SAVEDATA_LISTLOAD), 0);
    EXPECT_EQ(p.mode, 4);
    EXPECT_STREQ(p.gameName, "QRTZ40029");
    EXPECT_STREQ(p.saveName, "");
    EXPECT_TRUE(p.saveNameList);
    EXPECT_EQ(p.focus, 1);
    EXPECT_EQ(p.dataBufSize, 4u);

    // The plain delete mode must also clear what the list load left behind: both names are blank
    // and the list is gone.
    EXPECT_EQ(s.PrepareDelete(SCE_UTILITY_SAVEDATA_DELETE), 0);
    EXPECT_EQ(p.mode, 7);
    EXPECT_STREQ(p.gameName, "");
    EXPECT_STREQ(p.saveName, "");
    EXPECT_FALSE(p.saveNameList);

    EXPECT_EQ(s.PrepareLoad(SCE_UTILITY_SAVEDATA_AUTOSAVE), 1);  // not a load mode
    EXPECT_EQ(s.PrepareDelete(SCE_UTILITY_SAVEDATA_LOAD), 1);
    return 0;
  });
}

// The modes run one after another on a single object, so the key must survive each refill of the
// block, although it was set only once.
TEST(SaveData, TheKeyIsInEveryBlock) {
  runConsole([&] {
    SaveData s;
    Identity(s);
    const int modes[] = {SCE_UTILITY_SAVEDATA_AUTOLOAD, SCE_UTILITY_SAVEDATA_AUTOSAVE, SCE_UTILITY_SAVEDATA_LOAD,
                         SCE_UTILITY_SAVEDATA_LISTLOAD, SCE_UTILITY_SAVEDATA_LISTDELETE, SCE_UTILITY_SAVEDATA_DELETE};
    for (int mode : modes) {
      // Automatic load, automatic save and plain delete have start calls that take no mode; the
      // others go through the prepare calls, which are told the mode.
      if (mode == SCE_UTILITY_SAVEDATA_AUTOLOAD) s.StartAutoLoad();
      else if (mode == SCE_UTILITY_SAVEDATA_AUTOSAVE) s.StartAutoSave();
      else if (mode == SCE_UTILITY_SAVEDATA_DELETE) s.StartDelete();
      else if (mode == SCE_UTILITY_SAVEDATA_LISTDELETE) s.PrepareDelete(mode);
      else s.PrepareLoad(mode);
      EXPECT_EQ(s.GetParams().mode, mode);
      EXPECT_EQ(std::memcmp(s.GetParams().key, kKey, 16), 0) << mode;
    }
    return 0;
  });
}

// The payload is filled with nines first, so the zeros can only come from the load preparing its
// buffer. The size of 4 comes from the buffer size set above.
TEST(SaveData, LoadBufferIsZeroFilled) {
  runConsole([&] {
    SaveData s;
    s.SetBufferSize(4);
    const uint8_t old[4] = {9, 9, 9, 9};
    s.SetData(old, 4);
    s.StartAutoLoad();
    EXPECT_NE(s.GetData(), nullptr);
    EXPECT_EQ(s.GetDataSize(), 4);
    for (int i = 0; s.GetData() && i < 4; ++i) EXPECT_EQ(s.GetData()[i], 0);
    return 0;
  });
}

// The first call succeeds on purpose: the failing second one must drop that earlier payload too,
// not keep it. The record has only four bytes, so nothing may be copied once the allocation has
// failed.
TEST(SaveData, FailedAllocationLeavesNoPayload) {
  runConsole([&] {
    SaveData s;
    const uint8_t record[4] = {1, 2, 3, 4};
    s.SetData(record, 4);
    s.SetData(record, 0x7FFFFFFF);  // more than the console has
    EXPECT_EQ(s.GetData(), nullptr);
    EXPECT_EQ(s.GetDataSize(), 0);
    s.StartAutoSave();
    EXPECT_EQ(s.GetParams().dataSize, 0u);
    return 0;
  });
}

class SaveDataDialogTest : public iotest::DeviceFixture {
 protected:
  // The input script outlives a test, so an empty one is parsed to keep leftover answers from
  // reaching the next test.
  void TearDown() override {
    std::string error;
    platform::input::script().parse("", &error);
    DeviceFixture::TearDown();
  }
  // Polls a started request until the status is 0 again: the statuses seen, in order of change.
  static std::vector<int> Poll(SaveData& s) {
    // Starting with the status before the first update makes back() valid and puts the idle 0 at
    // the head of the expected sequences.
    std::vector<int> seen{s.GetStatus()};
    for (int frame = 0; frame < 400; ++frame) {
      s.Update(1);
      if (s.GetStatus() != seen.back()) seen.push_back(s.GetStatus());
      // A status of 0 after the very first update may only mean that the request has not got going
      // yet, so it does not end the loop.
      if (s.GetStatus() == 0 && frame > 0) break;
      sceDisplayWaitVblankStart();
    }
    return seen;
  }
};

// A failed automatic request shows its code in the message dialog when the error dialog is on; the
// status returns to 0 only when that dialog has closed.
TEST_F(SaveDataDialogTest, ErrorDialogForAFailedAutomaticRequest) {
  std::string error;
  // The first two lines serve the request with the error dialog, the last one the request without
  // it.
  ASSERT_TRUE(platform::input::script().parse("answer savedata-auto 0x80110305\nanswer message ok\n"
                                              "answer savedata-auto 0x80110305\n", &error))
      << error;
  std::vector<int> withDialog, without;
  int result = 0;
  runConsole([&] {
    SaveData s;
    Identity(s);
    s.SetErrorDialog(1);
    s.StartAutoLoad();
    withDialog = Poll(s);
    // Read before the second request starts, so it belongs to the first.
    result = s.GetResult();
    s.SetErrorDialog(0);
    s.StartAutoLoad();
    without = Poll(s);
    return 0;
  });
  // The literal does not fit a signed int and would be unsigned; the cast gives the negative value
  // that the result holds.
  EXPECT_EQ(result, int(0x80110305));
  // Starting, running, closing, finished, then 1 while the error dialog runs, then idle.
  EXPECT_EQ(withDialog, (std::vector<int>{0, 1, 2, 3, 4, 1, 0}));
  // Without the dialog, 4 goes straight to 0, with no second 1 between them.
  EXPECT_EQ(without, (std::vector<int>{0, 1, 2, 3, 4, 0}));
}

}  // namespace
