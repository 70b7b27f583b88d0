// The save-data dialog end to end on a Memory Stick folder: saves written and read back, damaged
// and half-written saves, the list modes, scripted faults and answers, and bad parameter blocks.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/tests/fixture.h"
#include "platform/system/utility.h"

namespace {

namespace fs = std::filesystem;
using Savedata = systemtest::SystemFixture;

// Buffers the parameter block points at must have console addresses: static data of the image.
char dataBuffer[4096];
// Kept apart from dataBuffer, so bytes left from a save cannot pass for loaded ones.
char loadBuffer[4096];
char iconBuffer[256];
// Eight entries, of which the last used one must be followed by an empty name, so setList takes at
// most seven.
SceUtilitySavedataSaveName nameList[8];

// Both the save and load requests carry this key, so a save reads back unless a test changes it.
const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Builds the part common to every mode. Zeroing the block leaves unset buffer pointers null and
// sizes zero. The names are copied without a length check, so callers pass ones that fit.
SceUtilitySavedataParam request(int mode, const char* game, const char* save) {
  SceUtilitySavedataParam p;
  std::memset(&p, 0, sizeof p);
  p.base.size = sizeof p;
  p.mode = mode;
  p.overwrite = 1;
  std::strcpy(p.gameName, game);
  std::strcpy(p.saveName, save);
  std::strcpy(p.fileName, "DATA.BIN");
  std::memcpy(p.key, kKey, sizeof kKey);
  return p;
}

// Adds the data and texts to store. The data goes into the one shared dataBuffer, so a request has
// to be run before the next is built, and it may hold at most 4096 bytes. dataBufSize is the
// capacity, dataSize the length really used.
SceUtilitySavedataParam saveRequest(int mode, const char* save, const std::string& data) {
  SceUtilitySavedataParam p = request(mode, "GAME00001", save);
  std::memcpy(dataBuffer, data.data(), data.size());
  p.dataBuf = dataBuffer;
  p.dataBufSize = sizeof dataBuffer;
  p.dataSize = SceSize(data.size());
  std::strcpy(p.sfoParam.title, "タイトル");
  std::strcpy(p.sfoParam.savedataTitle, "セーブデータタイトル");
  // The line break and the backslash both need escaping in the metadata file, so this text tests
  // the escaping in both directions.
  std::strcpy(p.sfoParam.detail, "line one\nline two \\ end");
  p.sfoParam.parentalLevel = 1;
  return p;
}

// Clears the buffer and leaves dataSize and the texts at zero, so whatever a test finds there
// afterwards was put there by the load.
SceUtilitySavedataParam loadRequest(int mode, const char* save) {
  SceUtilitySavedataParam p = request(mode, "GAME00001", save);
  std::memset(loadBuffer, 0, sizeof loadBuffer);
  p.dataBuf = loadBuffer;
  p.dataBufSize = sizeof loadBuffer;
  return p;
}

// Clearing the whole array first removes the names of an earlier list and leaves an empty entry
// after the last name, which ends the list.
void setList(const std::vector<const char*>& names) {
  std::memset(nameList, 0, sizeof nameList);
  for (size_t i = 0; i < names.size(); ++i) std::strcpy(nameList[i], names[i]);
}

// Runs the request to its end; the dialog's result word, or a marker when it never ended.
constexpr int kStuck = 0x7FFFFFFF;
// A start that is refused returns its error at once, as there is no dialog to drive. Otherwise the
// result word counts only after the shutdown. kStuck is positive while the 0x8011xxxx errors are
// negative as int, so the two cannot be confused.
int run(SceUtilitySavedataParam& p) {
  int r = sceUtilitySavedataInitStart(&p);
  if (r != 0) return r;
  int updates = systemtest::driveDialog(sceUtilitySavedataGetStatus, sceUtilitySavedataUpdate,
                                        sceUtilitySavedataShutdownStart);
  return updates < 0 ? kStuck : p.base.result;
}

// Each byte is 7 more than the last, modulo 256, so neighbours differ and the sequence repeats
// only after 256 bytes. With seed 'a' it starts 97, 104, 111.
std::string pattern(size_t n, char seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char(seed + i * 7);
  return s;
}

// The length comes from the dataSize the load reported, as the data may contain zero bytes. It is
// meaningful only after a successful load and before the next loadRequest clears the buffer.
std::string loaded(const SceUtilitySavedataParam& p) { return std::string(loadBuffer, p.dataSize); }

TEST_F(Savedata, WrittenSaveReadsBackAndDamagedDataIsBroken) {
  const std::string data = pattern(1000, 'a');
  SceUtilitySavedataParam save = saveRequest(SCE_UTILITY_SAVEDATA_AUTOSAVE, "SLOT", data);
  // Only seven bytes and no terminator. They are no real PNG, so the icon is stored as given
  // without being decoded.
  std::memcpy(iconBuffer, "PNGICON", 7);
  save.icon0FileData.buf = iconBuffer;
  save.icon0FileData.bufSize = sizeof iconBuffer;
  save.icon0FileData.size = 7;
  ASSERT_EQ(run(save), 0);
  fs::path folder = ms / "PSP/SAVEDATA/GAME00001SLOT";
  EXPECT_EQ(read(folder / "DATA.BIN"), data) << "data is stored as given";
  EXPECT_EQ(read(folder / "ICON0.PNG"), "PNGICON");
  EXPECT_FALSE(fs::exists(folder / "PIC1.PNG"));

  SceUtilitySavedataParam load = loadRequest(SCE_UTILITY_SAVEDATA_AUTOLOAD, "SLOT");
  ASSERT_EQ(run(load), 0);
  EXPECT_EQ(loaded(load), data);
  // loadRequest left these texts zeroed, so they come from the metadata stored with the save.
  EXPECT_STREQ(load.sfoParam.title, "タイトル");
  EXPECT_STREQ(load.sfoParam.savedataTitle, "セーブデータタイトル");
  EXPECT_STREQ(load.sfoParam.detail, "line one\nline two \\ end");

  // Each damage, done to a fresh copy of the good save, reads as broken data.
  const std::string goodData = read(folder / "DATA.BIN"), goodInfo = read(folder / "SAVEINFO.TXT");
  // The functions hold references to folder, goodData and goodInfo, so these have to outlive the
  // table.
  struct Damage {
    const char* what;
    std::function<void()> apply;
  } damages[] = {
      {"truncated data", [&] { fs::resize_file(folder / "DATA.BIN", 500); }},
      {"one byte changed", [&] { write(folder / "DATA.BIN", std::string(goodData).replace(10, 1, "#")); }},
      {"longer data", [&] { write(folder / "DATA.BIN", goodData + "x"); }},
      {"missing data", [&] { fs::remove(folder / "DATA.BIN"); }},
      {"missing metadata", [&] { fs::remove(folder / "SAVEINFO.TXT"); }},
      {"garbage metadata", [&] { write(folder / "SAVEINFO.TXT", "\x01\x02 not a save"); }},
      {"truncated metadata", [&] { write(folder / "SAVEINFO.TXT", goodInfo.substr(0, goodInfo.size() / 2)); }},
      {"duplicated field", [&] { write(folder / "SAVEINFO.TXT", goodInfo + "data-size=1\n"); }},
      {"oversized metadata", [&] { write(folder / "SAVEINFO.TXT", goodInfo + std::string(20000, '#')); }},
      {"bad escape", [&] {
         // The detail text has a line break, stored as a backslash and an n. Turning the n into a
         // q gives an escape the reader does not know, and the whole file must then be rejected.
         std::string s = goodInfo;
         s.replace(s.find("\\n"), 2, "\\q");
         write(folder / "SAVEINFO.TXT", s);
       }},
      {"oversized icon", [&] { write(folder / "ICON0.PNG", std::string(5 << 20, 'i')); }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    // All three files are put back each round because a damage may have changed, removed or
    // enlarged any of them; otherwise a later case could fail for an earlier reason.
    write(folder / "DATA.BIN", goodData);
    write(folder / "SAVEINFO.TXT", goodInfo);
    write(folder / "ICON0.PNG", "PNGICON");
    d.apply();
    SceUtilitySavedataParam again = loadRequest(SCE_UTILITY_SAVEDATA_AUTOLOAD, "SLOT");
    again.icon0FileData.buf = iconBuffer;  // asks for the icon, so its size matters
    again.icon0FileData.bufSize = sizeof iconBuffer;
    EXPECT_EQ(run(again), SCE_UTILITY_SAVEDATA_ERROR_LOAD_DATA_BROKEN);
  }

  // Whole again, but read with another key, or into a buffer that is too small.
  write(folder / "DATA.BIN", goodData);
  write(folder / "SAVEINFO.TXT", goodInfo);
  write(folder / "ICON0.PNG", "PNGICON");
  SceUtilitySavedataParam otherKey = loadRequest(SCE_UTILITY_SAVEDATA_AUTOLOAD, "SLOT");
  // One flipped bit in the key is enough. The data itself is stored as given, so it is the check
  // of the save that depends on the key.
  otherKey.key[0] ^= 1;
  EXPECT_EQ(run(otherKey), SCE_UTILITY_SAVEDATA_ERROR_LOAD_DATA_BROKEN);
  SceUtilitySavedataParam small = loadRequest(SCE_UTILITY_SAVEDATA_AUTOLOAD, "SLOT");
  // One byte less than the 1000 stored. This is the caller's mistake, so it gives the parameter
  // error and not the one for broken data.
  small.dataBufSize = 999;
  EXPECT_EQ(run(small), SCE_UTILITY_SAVEDATA_ERROR_LOAD_PARAM);
  SceUtilitySavedataParam none = loadRequest(SCE_UTILITY_SAVEDATA_AUTOLOAD, "NOSUCH");
  EXPECT_EQ(run(none), SCE_UTILITY_SAVEDATA_ERROR_LOAD_NO_DATA);
}

TEST_F(Savedata, FailedWriteLeavesThePreviousSaveWhole) {
  // The old and new data differ in both length and seed, so a mixture of the two could not pass
  // for the first save.
  const std::string first = pattern(2000, 'f');
  SceUtilitySavedataParam save = saveRequest(SCE_UTILITY_SAVEDATA_AUTOSAVE, "SLOT", first);
  ASSERT_EQ(run(save), 0);

  // The three words stand for named faults; the last answer is a raw result code, which comes back
  // unchanged as SAVE_ACCESS_ERROR.
  const struct {
    const char* answer;
    int code;
  } faults[] = {{"full", SCE_UTILITY_SAVEDATA_ERROR_SAVE_MS_NOSPACE},
                {"protected", SCE_UTILITY_SAVEDATA_ERROR_SAVE_MS_PROTECTED},
                {"removed", SCE_UTILITY_SAVEDATA_ERROR_SAVE_EJECT_MS},
                {"0x80110385", SCE_UTILITY_SAVEDATA_ERROR_SAVE_ACCESS_ERROR}};
  for (const auto& [answer, code] : faults) {
    SCOPED_TRACE(answer);
    // The auto modes take their faults from "savedata-auto" answers, while dialogs the player
    // answers take "savedata" ones. One answer is queued for each save.
    script(std::string("answer savedata-auto ") + answer + "\n");
    SceUtilitySavedataParam second = saveRequest(SCE_UTILITY_SAVEDATA_AUTOSAVE, "SLOT", pattern(3000, 's'));
    EXPECT_EQ(run(second), code);
    // Puts the stick back whichever fault was scripted, so that the load below tests the save and
    // not a missing stick.
    platform::io::setMemoryStickInserted(true);
    SceUtilitySavedataParam load = loadRequest(SCE_UTILITY_SAVEDATA_AUTOLOAD, "SLOT");
    EXPECT_EQ(run(load), 0);
    EXPECT_EQ(loaded(load), first);
  }
  // Nothing half-written is left beside the save.
  std::vector<std::string> folders;
  // A leftover temporary or set-aside folder would appear here as a second entry.
  for (const auto& e : fs::directory_iterator(ms / "PSP/SAVEDATA")) folders.push_back(e.path().filename());
  EXPECT_EQ(folders, std::vector<std::string>{"GAME00001SLOT"});

  // A save caught between its two renames (the old one set aside, the new one not yet in
  // place) is found again.
  fs::rename(ms / "PSP/SAVEDATA/GAME00001SLOT", ms / "PSP/SAVEDATA/GAME00001SLOT~OLD");
  SceUtilitySavedataParam load = loadRequest(SCE_UTILITY_SAVEDATA_AUTOLOAD, "SLOT");
  EXPECT_EQ(run(load), 0);
  EXPECT_EQ(loaded(load), first);
}

TEST_F(Savedata, WithoutMemoryStickEveryModeSaysSo) {
  platform::io::setMemoryStickInserted(false);
  SceUtilitySavedataParam save = saveRequest(SCE_UTILITY_SAVEDATA_AUTOSAVE, "SLOT", "x");
  // Saving, loading and deleting each have their own code for the missing stick.
  EXPECT_EQ(run(save), SCE_UTILITY_SAVEDATA_ERROR_SAVE_NO_MS);
  SceUtilitySavedataParam load = loadRequest(SCE_UTILITY_SAVEDATA_AUTOLOAD, "SLOT");
  EXPECT_EQ(run(load), SCE_UTILITY_SAVEDATA_ERROR_LOAD_NO_MS);
  // Delete mode is interactive and needs an answer to end even when it can only report an error;
  // the two auto modes above end unaided.
  script("answer savedata ok\n");
  SceUtilitySavedataParam erase = request(SCE_UTILITY_SAVEDATA_DELETE, "", "");
  EXPECT_EQ(run(erase), SCE_UTILITY_SAVEDATA_ERROR_DELETE_NO_MS);
}

TEST_F(Savedata, ListModesOfferExactlyTheNumberedSaves) {
  for (const char* name : {"0000", "0002"}) {
    // The save name is part of the data, so the content read back later tells which save was
    // picked.
    SceUtilitySavedataParam save = saveRequest(SCE_UTILITY_SAVEDATA_AUTOSAVE, name, std::string("data ") + name);
    ASSERT_EQ(run(save), 0);
  }
  // Saves that the list does not name: another save name of the game, and another game.
  SceUtilitySavedataParam other = saveRequest(SCE_UTILITY_SAVEDATA_AUTOSAVE, "XYZ", "other");
  ASSERT_EQ(run(other), 0);
  write(ms / "PSP/SAVEDATA/OTHER0001/DATA.BIN", "foreign");

  setList({"0000", "0001", "0002", "0003"});
  // 0001 has no save, so it is not on the list load offers; the next answer picks 0002.
  script("answer savedata select 0001\nanswer savedata select 0002 frames=3\n");
  // The save name is left empty because the dialog fills it in with the choice.
  SceUtilitySavedataParam load = loadRequest(SCE_UTILITY_SAVEDATA_LISTLOAD, "");
  load.saveNameList = nameList;
  // Stepped by hand instead of through run(), because the lines have to be read while the dialog
  // is still up.
  ASSERT_EQ(sceUtilitySavedataInitStart(&load), 0);
  std::vector<std::string> shown;
  // The body is empty because polling the status is itself what brings the dialog from starting to
  // running.
  while (sceUtilitySavedataGetStatus() != SCE_UTILITY_STATUS_RUNNING) {
  }
  // Only the first four characters, the save name, are compared; the rest of the line does not
  // matter here. The lines are read before the dialog is driven, since the answer closes it.
  for (const std::string& line : platform::system::visibleDialog().lines) shown.push_back(line.substr(0, 4));
  ASSERT_GE(systemtest::driveDialog(sceUtilitySavedataGetStatus, sceUtilitySavedataUpdate,
                                    sceUtilitySavedataShutdownStart),
            0);
  EXPECT_EQ(shown, (std::vector<std::string>{"0000", "0002"}));
  EXPECT_EQ(load.base.result, 0);
  EXPECT_STREQ(load.saveName, "0002");
  EXPECT_EQ(loaded(load), "data 0002");

  // List save offers every listed name; list delete the existing ones.
  script("answer savedata select 0001\nanswer savedata select 0000\n");
  // The two answers are used in order, the first by this save and the second by the delete below.
  // 0001 had no save and so was missing from the load list, but saving may create it.
  SceUtilitySavedataParam listSave = saveRequest(SCE_UTILITY_SAVEDATA_LISTSAVE, "", "new 0001");
  listSave.saveNameList = nameList;
  EXPECT_EQ(run(listSave), 0);
  // GAME00001 followed by 0001 gives the folder GAME000010001.
  EXPECT_EQ(read(ms / "PSP/SAVEDATA/GAME000010001/DATA.BIN"), "new 0001");
  // Deleting needs neither data nor texts, so the plain request is enough.
  SceUtilitySavedataParam listDelete = request(SCE_UTILITY_SAVEDATA_LISTDELETE, "GAME00001", "");
  listDelete.saveNameList = nameList;
  EXPECT_EQ(run(listDelete), 0);
  EXPECT_FALSE(fs::exists(ms / "PSP/SAVEDATA/GAME000010000"));
  EXPECT_TRUE(fs::exists(ms / "PSP/SAVEDATA/GAME000010002"));

  // A list of names none of which has a save: list load finds no data.
  setList({"0007"});
  script("answer savedata ok\n");
  SceUtilitySavedataParam empty = loadRequest(SCE_UTILITY_SAVEDATA_LISTLOAD, "");
  empty.saveNameList = nameList;
  EXPECT_EQ(run(empty), SCE_UTILITY_SAVEDATA_ERROR_LOAD_NO_DATA);
}

TEST_F(Savedata, DeleteModeOffersEverySaveOnTheStick) {
  SceUtilitySavedataParam save = saveRequest(SCE_UTILITY_SAVEDATA_AUTOSAVE, "A", "a");
  ASSERT_EQ(run(save), 0);
  write(ms / "PSP/SAVEDATA/OTHER0001/DATA.BIN", "foreign");
  // This mode spans games, so the answer names the whole folder and not just a save name.
  script("answer savedata select OTHER0001\n");
  // The empty game and save names are accepted in this mode, while an autosave with an empty game
  // name is refused.
  SceUtilitySavedataParam erase = request(SCE_UTILITY_SAVEDATA_DELETE, "", "");
  ASSERT_EQ(sceUtilitySavedataInitStart(&erase), 0);
  sceUtilitySavedataGetStatus();
  // One line for the save of GAME00001 and one for the foreign folder, even though that one has no
  // metadata.
  EXPECT_EQ(platform::system::visibleDialog().lines.size(), 2u);
  ASSERT_GE(systemtest::driveDialog(sceUtilitySavedataGetStatus, sceUtilitySavedataUpdate,
                                    sceUtilitySavedataShutdownStart),
            0);
  EXPECT_EQ(erase.base.result, 0);
  EXPECT_FALSE(fs::exists(ms / "PSP/SAVEDATA/OTHER0001"));
  // Only the selected folder goes; the other game's save stays.
  EXPECT_TRUE(fs::exists(ms / "PSP/SAVEDATA/GAME00001A"));
}

// The lines the dialog shows once it is up, for a request started on `p`.
std::vector<std::string> shownLines(SceUtilitySavedataParam& p) {
  // Copies the lines after a single poll and only then runs the dialog to its end, since they are
  // gone once it closes. An interactive request needs its answer scripted beforehand. The result
  // word is left for the caller to check.
  EXPECT_EQ(sceUtilitySavedataInitStart(&p), 0);
  sceUtilitySavedataGetStatus();
  std::vector<std::string> lines = platform::system::visibleDialog().lines;
  EXPECT_GE(systemtest::driveDialog(sceUtilitySavedataGetStatus, sceUtilitySavedataUpdate,
                                    sceUtilitySavedataShutdownStart),
            0);
  return lines;
}

TEST_F(Savedata, DialogShowsTheSavesTitlesAndDetailNeverItsFolder) {
  SceUtilitySavedataParam save = saveRequest(SCE_UTILITY_SAVEDATA_AUTOSAVE, "-15", "best");
  std::strcpy(save.sfoParam.title, "大富豪");
  std::strcpy(save.sfoParam.savedataTitle, "セーブデータ");
  std::strcpy(save.sfoParam.detail, "戦術と運。\n細かいルール設定。");
  // Four lines: the two titles, then the detail split at its line break. The folder name
  // GAME00001-15 must not be among them.
  const std::vector<std::string> texts = {"大富豪", "セーブデータ", "戦術と運。", "細かいルール設定。"};
  EXPECT_EQ(shownLines(save), texts) << "saving shows the texts the block gives";
  ASSERT_EQ(save.base.result, 0);

  SceUtilitySavedataParam load = loadRequest(SCE_UTILITY_SAVEDATA_AUTOLOAD, "-15");
  // The load request carries no texts of its own, so these can only come from the stored save.
  EXPECT_EQ(shownLines(load), texts) << "loading shows the texts stored with the save";
  EXPECT_EQ(loaded(load), "best");

  SceUtilitySavedataParam missing = loadRequest(SCE_UTILITY_SAVEDATA_AUTOLOAD, "-16");
  // The dialog still runs to its end without a save; it just has no lines.
  EXPECT_TRUE(shownLines(missing).empty()) << "no save, nothing to name";

  script("answer savedata select GAME00001-15\n");
  SceUtilitySavedataParam erase = request(SCE_UTILITY_SAVEDATA_DELETE, "GAME00001", "");
  // In the list each save takes one line, its two titles joined by two spaces.
  EXPECT_EQ(shownLines(erase), std::vector<std::string>{"大富豪  セーブデータ"}) << "the delete list names saves by title";
  EXPECT_EQ(erase.base.result, 0);
}

TEST_F(Savedata, InteractiveDialogWaitsForTheScriptAndTakesItsAnswers) {
  // LOAD waits for the player, unlike AUTOLOAD, and no answer is queued yet.
  SceUtilitySavedataParam load = loadRequest(SCE_UTILITY_SAVEDATA_LOAD, "SLOT");
  ASSERT_EQ(sceUtilitySavedataInitStart(&load), 0);
  // The last argument limits the number of updates, so the waiting dialog makes driveDialog give
  // up with -1 instead of looping on.
  EXPECT_EQ(systemtest::driveDialog(sceUtilitySavedataGetStatus, sceUtilitySavedataUpdate,
                                    sceUtilitySavedataShutdownStart, 500),
            -1)
      << "an unanswered dialog stays visible";
  EXPECT_EQ(sceUtilitySavedataGetStatus(), SCE_UTILITY_STATUS_RUNNING);
  // A second dialog cannot start meanwhile.
  SceUtilitySavedataParam other = loadRequest(SCE_UTILITY_SAVEDATA_AUTOLOAD, "SLOT");
  // The refusal must leave the first dialog intact, as it is answered and finished below.
  EXPECT_EQ(sceUtilitySavedataInitStart(&other), SCE_UTILITY_ERROR_INVALID_STATUS);

  // Three answers for three dialogs in turn: cancel ends the one still waiting, abort and the raw
  // code go to the two runs after it.
  script("answer savedata cancel\nanswer savedata abort\nanswer savedata 0x80110305\n");
  EXPECT_GE(systemtest::driveDialog(sceUtilitySavedataGetStatus, sceUtilitySavedataUpdate,
                                    sceUtilitySavedataShutdownStart),
            0);
  EXPECT_EQ(load.base.result, SCE_UTILITY_RESULT_CANCEL);
  // The same block can be started again because the first dialog has been shut down.
  EXPECT_EQ(run(load), SCE_UTILITY_RESULT_ABORT);
  EXPECT_EQ(load.abortStatus, 1);
  EXPECT_EQ(run(load), SCE_UTILITY_SAVEDATA_ERROR_LOAD_ACCESS_ERROR);
}

TEST_F(Savedata, BadParameterBlocksGiveTheParameterErrors) {
  SceUtilitySavedataParam wrongSize = saveRequest(SCE_UTILITY_SAVEDATA_AUTOSAVE, "SLOT", "x");
  // The size field is checked at the start, and 1500 is not accepted as the size of this block.
  wrongSize.base.size = 1500;
  EXPECT_EQ(sceUtilitySavedataInitStart(&wrongSize), SCE_UTILITY_ERROR_INVALID_PARAM_SIZE);
  EXPECT_EQ(sceUtilitySavedataInitStart(nullptr), SCE_UTILITY_ERROR_INVALID_PARAM_ADDR);
  SceUtilitySavedataParam badMode = saveRequest(12, "SLOT", "x");
  // Any negative code will do for an unknown mode; no particular one is required.
  EXPECT_LT(sceUtilitySavedataInitStart(&badMode), 0);

  // Each function spoils one field of an otherwise good save request, so the error can only be due
  // to that field.
  struct Case {
    const char* what;
    std::function<void(SceUtilitySavedataParam&)> spoil;
  } cases[] = {
      {"game name without terminator", [](auto& p) { std::memset(p.gameName, 'G', sizeof p.gameName); }},
      {"save name without terminator", [](auto& p) { std::memset(p.saveName, 'S', sizeof p.saveName); }},
      {"file name without terminator", [](auto& p) { std::memset(p.fileName, 'F', sizeof p.fileName); }},
      {"game name that climbs", [](auto& p) { std::strcpy(p.gameName, "../../x"); }},
      {"save name with a slash", [](auto& p) { std::strcpy(p.saveName, "a/b"); }},
      {"file name that climbs", [](auto& p) { std::strcpy(p.fileName, "../OUT"); }},
      {"empty game name", [](auto& p) { p.gameName[0] = '\0'; }},
      {"data larger than its buffer", [](auto& p) { p.dataSize = p.dataBufSize + 1; }},
      {"title without terminator", [](auto& p) { std::memset(p.sfoParam.title, 'T', sizeof p.sfoParam.title); }},
      {"icon size beyond its buffer",
       [](auto& p) {
         // Claims five bytes of icon in a buffer of four, and must be refused before the fifth is
         // read.
         p.icon0FileData.buf = iconBuffer;
         p.icon0FileData.bufSize = 4;
         p.icon0FileData.size = 5;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new request each time, so the damage of one case does not carry over into the next.
    SceUtilitySavedataParam save = saveRequest(SCE_UTILITY_SAVEDATA_AUTOSAVE, "SLOT", "data");
    c.spoil(save);
    // run() returns a refusal at the start and a failed result word alike, so this does not fix at
    // which of the two stages the error appears.
    EXPECT_EQ(run(save), SCE_UTILITY_SAVEDATA_ERROR_SAVE_PARAM);
  }
  SceUtilitySavedataParam load = loadRequest(SCE_UTILITY_SAVEDATA_AUTOLOAD, "SLOT");
  std::memset(load.gameName, 'G', sizeof load.gameName);
  // The same kind of mistake gives the load family's own parameter error.
  EXPECT_EQ(run(load), SCE_UTILITY_SAVEDATA_ERROR_LOAD_PARAM);
  setList({"0000"});
  std::memset(nameList[1], 'N', sizeof nameList[1]);  // the list's end is never found
  script("answer savedata ok\n");
  SceUtilitySavedataParam list = loadRequest(SCE_UTILITY_SAVEDATA_LISTLOAD, "");
  list.saveNameList = nameList;
  EXPECT_EQ(run(list), SCE_UTILITY_SAVEDATA_ERROR_LOAD_PARAM);
  // Not even the parent folder may exist, so the parameters have to be checked before anything is
  // created. This holds only while no request in this test succeeds.
  EXPECT_FALSE(fs::exists(ms / "PSP/SAVEDATA")) << "nothing was written";
}

TEST_F(Savedata, NothingOutsideTheMemoryStickIsReadOrWritten) {
  SceUtilitySavedataParam save = saveRequest(SCE_UTILITY_SAVEDATA_AUTOSAVE, "SLOT", "good");
  ASSERT_EQ(run(save), 0);
  // The data file becomes a link to a file outside the Memory Stick folder.
  fs::path folder = ms / "PSP/SAVEDATA/GAME00001SLOT";
  // The outside file has the same content as the saved data, so its size and digest would match.
  // The load can then fail only because the file is a link.
  write(base / "outside.bin", "good");
  // The link cannot be created while a file of that name exists.
  fs::remove(folder / "DATA.BIN");
  fs::create_symlink(base / "outside.bin", folder / "DATA.BIN");
  SceUtilitySavedataParam load = loadRequest(SCE_UTILITY_SAVEDATA_AUTOLOAD, "SLOT");
  EXPECT_EQ(run(load), SCE_UTILITY_SAVEDATA_ERROR_LOAD_DATA_BROKEN) << "the outside file is not read";
  SceUtilitySavedataParam again = saveRequest(SCE_UTILITY_SAVEDATA_AUTOSAVE, "SLOT", "replaced");
  EXPECT_EQ(run(again), 0);
  // Reading through the folder would follow a link, so this check and the next belong together:
  // the new data is in the save and the outside file is unchanged, which means the link was
  // replaced and not written through.
  EXPECT_EQ(read(base / "outside.bin"), "good") << "the outside file is not written";
  EXPECT_EQ(read(folder / "DATA.BIN"), "replaced");
}

}  // namespace
