// The save data's load: only a read that succeeded with the whole block replaces the records, and
// the values it brings are checked; a failed read (which the dialog loop also answers with 0)
// leaves them as they were.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/system/vlibsavedata.h"
#include "games/digito/scene/digito_scene.h"
#include "games/framework/setup/settings.h"

namespace {

std::uint8_t gDisk[kSaveBytes];
std::uint32_t gDiskBytes = kSaveBytes;
int gPoll = 1;  // the dialog's last poll: 1 done, negative an error
int gMode = -1;

}  // namespace

extern "C" int __wrap__Z17vlibSaveDataStartP15vlibSaveRequest(vlibSaveRequest* request) {
  gMode = request->mode;
  if (request->mode == 0 && gPoll == 1) {
    std::memcpy(request->data, gDisk, gDiskBytes);
    request->loadedSize = gDiskBytes;
  }
  return 0;
}
extern "C" int __wrap__Z16saveResultDialogPN4vlib8graphics8v3dWorldEiiPi(void*, int, int, int* outResult) {
  if (outResult != nullptr) *outResult = gPoll;
  return 0;
}
extern "C" int __wrap__Z23vlibMemoryStickInsertedv() { return 0; }

namespace {

void Fresh() {
  DigitoSettings& s = gameSettings.digito;
  s = DigitoSettings{};
  for (FwRankTable& r : s.ranking) {
    for (FwRankEntry& e : r.best) e = {{0, -1, 0}};
    for (FwRankEntry& e : r.today) e = {{0, -1, 0}};
  }
  s.storedProblem = 12;
  s.ranking[0].best[0] = {{500, 3, 60}};
}

TEST(SaveData, LoadTakesOnlyAWholeSuccessfulRead) {
  struct Case {
    const char* what;
    int poll;
    std::uint32_t bytes;
    bool taken;
  } cases[] = {
      {"a read that succeeded", 1, kSaveBytes, true},
      {"no save data", -2, kSaveBytes, false},
      {"a damaged read", -6, kSaveBytes, false},
      {"a short block", 1, 60, false},
  };
  for (const Case& c : cases) {
    Fresh();
    DigitoSettings stored = gameSettings.digito;
    stored.storedProblem = 40;
    stored.ranking[0].best[0] = {{900, 7, 100}};
    packSave(stored, gDisk);
    gPoll = c.poll, gDiskBytes = c.bytes;
    EXPECT_EQ(DigitoStartLoad(), 1);
    EXPECT_EQ(gMode, 0) << c.what;
    EXPECT_EQ(gameSettings.digito.storedProblem, c.taken ? 40 : 12) << c.what;
    EXPECT_EQ(gameSettings.digito.ranking[0].best[0].value[0], c.taken ? 900 : 500) << c.what;
  }
}

TEST(SaveData, AutoSaveWritesTheRecordsBlock) {
  Fresh();
  gPoll = 1;
  EXPECT_EQ(DigitoStartAutoSave(), 1);
  EXPECT_EQ(gMode, 1);
}

}  // namespace
