// The save wrapper's parameters, its result mapping through the platform's save dialog answered
// by an input script, the Memory Stick queries, and the message dialogs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/gu/vlibgu.h"
#include "engine/system/vlibmsgdialog.h"
#include "engine/system/vlibsavedata.h"
#include "engine/system/vlibsystem.h"
#include "platform/io/io.h"
#include "platform/system/tests/fixture.h"

// The free-space record the Memory Stick answers, replaced by the tests that need a given one.
namespace {
bool gFakeSpace = false;
SceIoMsCapacity gSpace{};
}  // namespace

extern "C" int __real__Z11sceIoDevctlPKcjPviS1_i(const char*, unsigned, void*, int, void*, int);
extern "C" int __wrap__Z11sceIoDevctlPKcjPviS1_i(const char* dev, unsigned cmd, void* in, int inlen,
                                                 void* out, int outlen) {
  if (gFakeSpace && cmd == SCE_MS_DEVCTL_FREE_SPACE) {
    std::uint32_t address;
    std::memcpy(&address, in, sizeof address);
    *reinterpret_cast<SceIoMsCapacity*>(std::uintptr_t(address)) = gSpace;
    return 0;
  }
  return __real__Z11sceIoDevctlPKcjPviS1_i(dev, cmd, in, inlen, out, outlen);
}

namespace {

using Engine = systemtest::SystemFixture;

// Buffers the dialog reads and writes lie in the image's static data (console addresses).
char gData[256];
char gPicture[16] = "picture";

vlibSaveRequest Request(int mode, const char* saveName) {
  vlibSaveRequest r;
  std::memset(&r, 0, sizeof r);
  r.mode = mode;
  r.gameName = "ENGTEST00";
  r.saveName = saveName;
  r.data = gData;
  r.dataSize = sizeof gData;
  return r;
}

// Runs the dialog as the frame end would, once a frame, until the wrapper stops answering 0.
int RunToEnd() {
  for (int frame = 0; frame < 1000; ++frame) {
    vlibSaveDataFrameCallback();
    if (int r = vlibSaveDataWait(); r != 0) return r;
  }
  return 0;
}

std::vector<std::string> Names(const SceUtilitySavedataParam& p) {
  std::vector<std::string> names;
  const SceUtilitySavedataSaveName* list = p.saveNameList.get();
  for (int i = 0; i < kSaveNameListSize && list[i][0]; ++i) names.push_back(list[i]);
  return names;
}

// ---- Parameters ------------------------------------------------------------------------------------

TEST(SaveParams, ListSaveOffersTheNumberedNamesAndNew) {
  vlibSaveRequest r = Request(5, nullptr);
  r.saveNameCount = 3;
  SceUtilitySavedataParam p{};
  ASSERT_EQ(vlibSaveDataBuildParams(&r, &p), 0);
  EXPECT_EQ(Names(p), (std::vector<std::string>{"0000", "0001", "0002", "NEW"}));
  EXPECT_STREQ(p.fileName, "DATA.BIN");
  EXPECT_STREQ(p.gameName, "ENGTEST00");
  r.mode = 4;  // list load: no new entry
  ASSERT_EQ(vlibSaveDataBuildParams(&r, &p), 0);
  EXPECT_EQ(Names(p), (std::vector<std::string>{"0000", "0001", "0002"}));
}

TEST(SaveParams, CountsBeyondTheListStopAtItsEnd) {
  SceUtilitySavedataParam p{};
  struct Case {
    int count;
    bool withNew;
    std::size_t names;
    const char* last;
  };
  for (const Case& c : {Case{1022, true, 1023, "NEW"}, Case{1023, true, 1023, "1022"},
                        Case{5000, true, 1023, "1022"}, Case{5000, false, 1023, "1022"},
                        Case{-4, true, 1, "NEW"}}) {
    vlibSaveRequest r = Request(5, nullptr);
    r.saveNameCount = c.count;
    vlibSaveDataBuildList(&r, &p, c.withNew);
    std::vector<std::string> names = Names(p);
    ASSERT_EQ(names.size(), c.names) << c.count;
    EXPECT_EQ(names.back(), c.last) << c.count;
    EXPECT_EQ(p.saveNameList.get()[names.size()][0], '\0') << "the end marker is inside the list";
  }
}

TEST(SaveParams, SaveWithoutIconTakesTheBuiltInIconAndNoPicture) {
  vlibSaveRequest r = Request(3, "0000");
  r.pic1Data = gPicture;
  r.pic1Size = sizeof gPicture;
  SceUtilitySavedataParam p{};
  vlibSaveDataBuildParams(&r, &p);
  EXPECT_EQ(p.icon0FileData.buf.get(), vlibSaveIcon);
  EXPECT_EQ(p.icon0FileData.size, 859u);
  EXPECT_FALSE(p.pic1FileData.buf);
  // With its own icon the request's picture goes with it.
  r.icon0Data = gPicture;
  r.icon0Size = 8;
  p = {};
  vlibSaveDataBuildParams(&r, &p);
  EXPECT_EQ(p.icon0FileData.buf.get(), gPicture);
  EXPECT_EQ(p.pic1FileData.buf.get(), gPicture);
  EXPECT_EQ(p.pic1FileData.size, sizeof gPicture);
}

TEST(SaveParams, BuiltInIconsAre144By80Png) {
  using Icon = std::pair<const std::uint8_t*, std::uint32_t>;
  for (auto [icon, size] : {Icon{vlibSaveIcon, vlibSaveIconSize}, Icon{vlibSaveNewIcon, vlibSaveNewIconSize}}) {
    ASSERT_GE(size, 24u);
    EXPECT_EQ(std::memcmp(icon, "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16), 0);
    EXPECT_EQ(icon[16] << 24 | icon[17] << 16 | icon[18] << 8 | icon[19], 144);
    EXPECT_EQ(icon[20] << 24 | icon[21] << 16 | icon[22] << 8 | icon[23], 80);
  }
  EXPECT_EQ(vlibSaveIconSize, 859u);
  EXPECT_EQ(vlibSaveNewIconSize, 662u);
  // The list save's new entry shows the built-in new-data icon when the request has no icon.
  vlibSaveRequest r = Request(5, nullptr);
  r.newDataTitle = "new";
  SceUtilitySavedataParam p{};
  vlibSaveDataBuildParams(&r, &p);
  ASSERT_TRUE(p.newData);
  EXPECT_EQ(p.newData.get()->icon0.buf.get(), vlibSaveNewIcon);
  EXPECT_STREQ(p.newData.get()->title.get(), "new");
}

TEST(SaveParams, ParentalLevelOutsideOneToElevenStoresOne) {
  for (auto [given, stored] : {std::pair{0, 1}, std::pair{12, 1}, std::pair{11, 11}, std::pair{5, 5}}) {
    vlibSaveDataSetParentalLevel(given);
    vlibSaveRequest r = Request(3, "0000");
    SceUtilitySavedataParam p{};
    vlibSaveDataBuildParams(&r, &p);
    EXPECT_EQ(p.sfoParam.parentalLevel, stored) << given;
  }
  vlibSaveDataSetParentalLevel(1);
  vlibSaveRequest r = Request(8, "0000");
  SceUtilitySavedataParam p{};
  EXPECT_EQ(vlibSaveDataBuildParams(&r, &p), 1);
}

// ---- Results through the platform's dialog -------------------------------------------------------------

TEST_F(Engine, DialogResultsMapToSmallCodes) {
  struct Case {
    const char* answer;
    int mapped;
  };
  for (const Case& c : {Case{"cancel", 2}, Case{"abort", 2}, Case{"0x80110305", -5}, Case{"0x80110387", -7},
                        Case{"0x80110300", -100}, Case{"0x80110388", -100}, Case{"full", -3},
                        // Any result that shares a bit with the family is read by its low bits.
                        Case{"0x80020001", -1}, Case{"0x80110101", -1}, Case{"0x00000104", -4},
                        Case{"0x80020000", -100}, Case{"0x00000003", -10000}}) {
    script(std::string("answer savedata ") + c.answer + " frames=1\n");
    vlibSaveRequest r = Request(3, "0000");
    ASSERT_EQ(vlibSaveDataStart(&r), 0) << c.answer;
    EXPECT_EQ(vlibSaveDataWait(), 0) << "running";
    EXPECT_EQ(RunToEnd(), c.mapped) << c.answer;
  }
  EXPECT_EQ(vlibSaveDataWait(), 1) << "nothing runs";
}

TEST_F(Engine, SavedRecordLoadsBackAndPollInfoDescribesIt) {
  std::memcpy(gData, "engine record", 14);
  script("answer savedata ok frames=1\nanswer savedata ok frames=1\n");
  vlibSaveRequest save = Request(3, "0001");
  ASSERT_EQ(vlibSaveDataStart(&save), 0);
  ASSERT_EQ(RunToEnd(), 1);
  EXPECT_EQ(read(ms / "PSP/SAVEDATA/ENGTEST000001/ICON0.PNG").size(), 859u);
  std::memset(gData, 0, sizeof gData);
  vlibSaveRequest load = Request(2, "0001");
  ASSERT_EQ(vlibSaveDataStart(&load), 0);
  std::uint32_t flags = 0;
  int r;
  for (int frame = 0; (r = vlibSaveDataPollInfo(&flags)) == 2 && frame < 1000; ++frame) vlibSaveDataFrameCallback();
  EXPECT_EQ(r, 0);
  EXPECT_STREQ(gData, "engine record");
  // Loads carry no pictures; the title came back with the save.
  EXPECT_EQ(flags, 0x70000000u);
}

TEST_F(Engine, DialogThatFailsToStartIsNotDone) {
  // A message dialog is up, so the save dialog cannot start.
  vlibMessageDialogStart(0x80110383);
  vlibSaveRequest r = Request(3, "0000");
  EXPECT_NE(vlibSaveDataStart(&r), 0);
  EXPECT_EQ(vlibHasFrameCallback(), 1) << "the message dialog's callback stays";
  // The refusal 0x80110001 shares bits with the save-data errors and is read by its low bits.
  EXPECT_EQ(vlibSaveDataWait(), -1);
  EXPECT_EQ(vlibSaveDataWait(), 1) << "reported once";
  // A mode the dialog refuses ends as a save-data parameter error.
  vlibSetFrameCallback(nullptr);
  endDialogs();
  r = Request(9, "0000");
  EXPECT_EQ(vlibSaveDataStart(&r), SCE_UTILITY_SAVEDATA_ERROR_LOAD_PARAM);
  EXPECT_EQ(vlibSaveDataWait(), -100);
}

// ---- Memory Stick --------------------------------------------------------------------------------------

TEST_F(Engine, FreeSpaceAmountFollowsTheClusterSize) {
  gFakeSpace = true;
  struct Case {
    std::uint32_t sectorsPerCluster;
    std::uint32_t freeClusters;
    int expected;
  };
  // Needed: 100,000 bytes with clusters up to 24,576 bytes, 200,000 with larger ones.
  for (const Case& c : {Case{48, 5, 1}, Case{48, 4, 0},  // 24,576-byte clusters: the first amount
                        Case{64, 6, 0}, Case{64, 7, 1},  // 32,768: the second
                        Case{128, 0x20000, 1}}) {        // 8 GB free: no 32-bit overflow
    gSpace = {0x40000, c.freeClusters, 0, 512, c.sectorsPerCluster};
    EXPECT_EQ(vlibHasFreeSpace(100000, 200000), c.expected) << c.sectorsPerCluster << " " << c.freeClusters;
  }
  std::uint32_t total = 1, freeClusters = 1, cluster = 1;
  EXPECT_EQ(vlibMemoryStickSpace(&total, &freeClusters, &cluster), 0);
  EXPECT_EQ(cluster, 65536u);
  gFakeSpace = false;
  platform::io::setMemoryStickInserted(false);
  EXPECT_LT(vlibMemoryStickSpace(&total, &freeClusters, &cluster), 0);
  EXPECT_EQ(total + freeClusters + cluster, 0u);
}

TEST_F(Engine, MemoryStickChangeWatch) {
  vlibMemoryStickChanged();
  EXPECT_EQ(vlibMemoryStickInserted(), 1);
  EXPECT_EQ(vlibMemoryStickChanged(), 0);
  platform::io::setMemoryStickInserted(false);
  EXPECT_EQ(vlibMemoryStickInserted(), 0);
  EXPECT_EQ(vlibMemoryStickChanged(), 2);
  EXPECT_EQ(vlibMemoryStickChanged(), 0);
  platform::io::setMemoryStickInserted(true);
  EXPECT_EQ(vlibMemoryStickChanged(), 1);
}

// ---- Message dialogs ---------------------------------------------------------------------------------

int gFrames = 0;
int gResumeAt = 0;
void BoxFrame() {
  ++gFrames;
  if (gFrames == gResumeAt) vlibSystemState.lastSeenSuspended = 0;
  vlibMessageBoxFrameCallback();
}

TEST_F(Engine, MessageBoxYesNoReturnsTheButton) {
  for (auto [answer, button] : {std::pair{"no", SCE_UTILITY_MSGDIALOG_BUTTON_NO}, std::pair{"yes", SCE_UTILITY_MSGDIALOG_BUTTON_YES}}) {
    script(std::string("answer message ") + answer + " frames=2\n");
    int pressed = -1;
    gFrames = 0;
    EXPECT_EQ(vlibMessageBox(BoxFrame, "Retry?", 2, &pressed), 0);
    EXPECT_EQ(pressed, button);
    EXPECT_EQ(vlibHasFrameCallback(), 0);
  }
  EXPECT_EQ(vlibMessageBox(BoxFrame, "bad option", 3, nullptr), -1);
}

TEST_F(Engine, MessageBoxStartedWhileSuspendedRunsUntilResumed) {
  script("answer message ok frames=1\n");
  vlibSystemState.lastSeenSuspended = 1;
  gFrames = 0;
  gResumeAt = 40;
  EXPECT_EQ(vlibMessageBox(BoxFrame, "text", 1, nullptr), 0);
  EXPECT_EQ(gFrames, 40);
  gResumeAt = 0;
}

TEST_F(Engine, ErrorDialogStateFollowsTheDialog) {
  script("answer message ok frames=2\n");
  vlib::debug::vlibMessageDialogStart(0x80110383);
  EXPECT_EQ(vlibMessageDialogState(), 1);
  // Visible, answered, shut down: the state holds until the frame after the shutdown.
  int frames = 0;
  for (; vlib::debug::vlibMessageDialogState() == 1 && frames < 100; ++frames) vlibMessageDialogFrameCallback();
  EXPECT_GE(frames, 4);
  EXPECT_LT(frames, 100);
  EXPECT_EQ(sceUtilityMsgDialogGetStatus(), SCE_UTILITY_STATUS_NONE);
  EXPECT_EQ(vlibHasFrameCallback(), 0);
  // A dialog that cannot start clears its state in the next frame.
  vlibSaveRequest r = Request(3, "0000");
  script("answer savedata cancel frames=1\n");
  ASSERT_EQ(vlibSaveDataStart(&r), 0);
  vlibMessageDialogStart(1);
  EXPECT_EQ(vlibMessageDialogState(), 1);
  vlibMessageDialogFrameCallback();
  EXPECT_EQ(vlibMessageDialogState(), 0);
}

}  // namespace
