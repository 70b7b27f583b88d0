// The save-data wrapper: a game's save request turned into the system save dialog's parameters,
// the dialog driven once a frame from the frame end while the game keeps drawing, its result
// mapped to small codes, and the Memory Stick queries (inserted, free space, change watch).
#pragma once

#include <cstdint>

#include "platform/system/utility.h"

// What a game fills (zeroed first) to save, load, list or delete.
struct vlibSaveRequest {
  std::int32_t mode;  // 0 auto load, 1 auto save, 2 load, 3 save, 4 list load, 5 list save,
                      // 6 list delete, 7 delete
  const char* gameName;
  const char* saveName;
  std::int32_t saveNameCount;  // numbered names offered by the list modes
  const char* title;           // UTF-8; null takes a default
  const char* saveDataTitle;
  const char* detail;
  const char* newDataTitle;
  const void* icon0Data;
  std::uint32_t icon0Size;
  const void* icon1Data;  // animated icon, a PSMF movie
  std::uint32_t icon1Size;
  const void* pic1Data;
  std::uint32_t pic1Size;
  const void* soundData;
  std::uint32_t soundSize;
  const void* newIconData;
  std::uint32_t newIconSize;
  void* data;
  std::uint32_t dataSize;
  std::uint32_t reserved;
  std::int32_t finished;
  std::uint32_t loadedSize;  // bytes: what the last load of this request read into data
};

constexpr int kSaveNameListSize = 1024;

// Starts the dialog for the request: 0, or the platform's error when it could not start (the
// next poll then reports that error as the dialog's result).
int vlibSaveDataStart(vlibSaveRequest* request);
void vlibSaveDataFrameCallback();
// 0: nothing runs (or it has just ended, finished flag clear), 1: it has just ended with the
// request's finished flag set, 2: still running.
int vlibSaveDataPoll(int* result, int* abortStatus);
int vlibSaveDataPollInfo(std::uint32_t* flags);
// 0 running; 1 done; 2 cancelled or aborted; -1..-7 a save-data error by its low bits; -100 other
// save-data errors or a finished request; -10000 anything else.
int vlibSaveDataWait();
void vlibSaveDataSetParentalLevel(int level);
int vlibSaveDataBuildParams(vlibSaveRequest* request, SceUtilitySavedataParam* params);
void vlibSaveDataBuildList(const vlibSaveRequest* request, SceUtilitySavedataParam* params, bool withNew);
// The result of a dialog that the player aborted; a deliverable that answers differently
// defines its own.
int vlibSaveDataAbortResult();

// The built-in icons: icon 0 for a request without one, and the list save's new-data icon.
extern const std::uint8_t vlibSaveIcon[];
extern const std::uint32_t vlibSaveIconSize;
extern const std::uint8_t vlibSaveNewIcon[];
extern const std::uint32_t vlibSaveNewIconSize;

// Memory Stick queries.
int vlibMemoryStickInserted();
int vlibMemoryStickSpace(std::uint32_t* totalClusters, std::uint32_t* freeClusters,
                         std::uint32_t* clusterSize);
// 1 when the free bytes reach the first amount (clusters up to 24,576 bytes) or the second
// (larger clusters).
int vlibHasFreeSpace(std::uint32_t neededSmall, std::uint32_t neededLarge);
int vlibMemoryStickChanged();
