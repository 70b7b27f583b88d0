// The dice puzzle's save data on the Memory Stick: one 90,176-byte block with the TRIAL record,
// the option and PUZZLE record, four stored ints, the replay directory and eight replay slots;
// the save, load and delete through the system dialog, and the replay slots read back.
#pragma once

#include <cstdint>

namespace vlib::graphics {
class v3dWorld;
}

// Regions of the block, in bytes.
constexpr int kSaveBlockBytes = 90176;
constexpr int kTrialRecordOffset = 0, kTrialRecordBytes = 1192;
constexpr int kOptionOffset = 1192, kOptionBytes = 420;
constexpr int kStoredIntsOffset = 1612, kStoredIntsBytes = 16;
constexpr int kDirectoryOffset = 1628, kDirectoryBytes = 940;
constexpr int kUnwrittenOffset = 2568;
constexpr int kReplaySlotsOffset = 2624, kReplayBytes = 10944;
constexpr int kReplaySlots = 10, kFirstSavedSlot = 2;
constexpr int ReplaySlotOffset(int slot) { return kReplaySlotsOffset + (slot - kFirstSavedSlot) * kReplayBytes; }

// The TRIAL record's live form until the TRIAL mode owns it: the settings bytes, the TOTAL
// rankings (20 entries of 28 bytes, a 7-byte name at 21 of each) and the last name entered.
constexpr int kTrialSpeedP1 = 0, kTrialSpeedP2 = 1, kTrialColourP1 = 4, kTrialColourP2 = 5;
constexpr int kTrialRankingsOffset = 8, kRankingEntryBytes = 28, kRankingEntries = 20;
constexpr int kRankingNameOffset = 21, kRankingNameBytes = 7;
constexpr int kTrialLastNameOffset = 568, kTrialLastNameBytes = 8;
extern std::uint8_t trialSaveRecord[kTrialRecordBytes];

constexpr int kDirectoryTextBytes = 30;
struct ReplayDirectory {
  std::int32_t hasData[kReplaySlots];
  char name[kReplaySlots][kDirectoryTextBytes];
  char ruleText[kReplaySlots][kDirectoryTextBytes];
  char dateText[kReplaySlots][kDirectoryTextBytes];
};
extern ReplayDirectory replayDirectory;
extern std::int32_t storedInts[4];
extern std::uint8_t liveReplay[kReplayBytes];
extern std::uint8_t saveBlock[kSaveBlockBytes];
extern std::int32_t saveNoticeShown;

// The save request's kinds.
enum : int { kSaveAutoLoad = 0, kSaveAutoSave = 1, kSaveLoad = 2, kSaveSave = 3, kSaveDelete = 7 };
extern const char kDicerGameName[];

void SaveBlockSnapshot();
int DicerStartSave(vlib::graphics::v3dWorld* world, int slot, int mode);
int DicerLoad(vlib::graphics::v3dWorld* world, int slot, int mode);
int DicerDelete(vlib::graphics::v3dWorld* world);
int ReplaySlotRead(int slot);
// Whether PUZZLE's results differ from what the last save wrote or the last load read.
bool PuzzleResultsUnsaved();
// Leaving PUZZLE without automatic saving: with results not on the Memory Stick yet, asks the
// player whether to save them and saves with the dialog on yes. 1 when they were saved.
int PuzzleSaveOffer(vlib::graphics::v3dWorld* world);
// The dice texts of the save loop by its message index (entry + 1), Shift-JIS.
const char* DicerSaveMessage(int index);
// The last request filled (tests read its kind and buffers).
struct vlibSaveRequest;
const vlibSaveRequest& DicerLastRequest();
// Checks the regions of a block that was read; false (logged) for each region that fails.
struct SaveBlockCheck {
  bool trial, option, directory;
};
SaveBlockCheck SaveBlockValidate(const std::uint8_t* block);
