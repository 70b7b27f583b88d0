// The save-data wrapper and the Memory Stick queries.
#include "engine/system/vlibsavedata.h"

#include <cstdio>
#include <cstring>

#include "engine/gu/vlibgu.h"
#include "engine/system/vlibsystem.h"
#include "platform/io/io.h"

namespace {

// Runs the system save dialog for one request at a time and answers questions about the Memory
// Stick. vlibSaveDataStart fills gSave.params from the request and installs
// vlibSaveDataFrameCallback, which moves the dialog along at each frame end. The caller goes on
// drawing frames and polls; the poll that finds the dialog gone removes the callback and hands
// over the result. The request is kept by pointer, so it must stay alive until that poll. The
// stick queries use gSave only for the change watch.
constexpr int kModeAutoLoad = 0, kModeAutoSave = 1, kModeLoad = 2, kModeSave = 3, kModeListLoad = 4,
              kModeListSave = 5, kModeListDelete = 6, kModeDelete = 7;
constexpr char kFileName[] = "DATA.BIN";
constexpr std::uint32_t kLargeClusterFrom = 0x6000;  // cluster sizes above this take the second amount

// Every engine module gives the dialog the same protection key.
constexpr std::uint8_t kSaveKey[16] = {0x76, 0x6c, 0x69, 0x62, 0x53, 0x61, 0x76, 0x65,
                                       0x4b, 0x65, 0x79, 0x2d, 0x30, 0x31, 0x9e, 0x5d};

// The parameter block points into names and newData, so all three have to live as long as the
// dialog.
struct SaveState {
  vlibSaveRequest* request = nullptr;
  SceUtilitySavedataParam params;
  SceUtilitySavedataSaveName names[kSaveNameListSize];
  SceUtilitySavedataListSaveNewData newData;
  std::uint8_t parentalLevel = 1;
  bool running = false;   // our frame callback is installed
  int startError = 0;     // the last start's failure, reported by the next poll
  bool msWatched = false;  // the change watch has its first state
  int msPrevious = 0;
};
// Static data of the image, so the block's pointers are console addresses.
SaveState gSave;

void CopyText(char* field, std::size_t size, const char* text) {
  std::strncpy(field, text ? text : "", size - 1);
  field[size - 1] = '\0';
}

// Only the pointer is stored, so the caller's buffer has to outlast the dialog.
void SetFile(SceUtilitySavedataFileData* record, const void* data, std::uint32_t size) {
  record->buf = const_cast<void*>(data);
  record->bufSize = size;
  record->size = size;
}

bool Has(const void* data, std::uint32_t size) { return data && size; }

void ClearStored(SceUtilitySavedataParam* p) {
  std::memset(&p->sfoParam, 0, sizeof p->sfoParam);
  std::memset(&p->icon0FileData, 0, sizeof p->icon0FileData);
  std::memset(&p->icon1FileData, 0, sizeof p->icon1FileData);
  std::memset(&p->pic1FileData, 0, sizeof p->pic1FileData);
  std::memset(&p->snd0FileData, 0, sizeof p->snd0FileData);
}

void SetData(const vlibSaveRequest* r, SceUtilitySavedataParam* p, bool withSize) {
  p->dataBuf = r->data;
  p->dataBufSize = r->dataSize;
  p->dataSize = withSize ? r->dataSize : 0;
}

// The texts and pictures stored with a save.
void SetStored(const vlibSaveRequest* r, SceUtilitySavedataParam* p) {
  CopyText(p->sfoParam.title, sizeof p->sfoParam.title, r->title);
  CopyText(p->sfoParam.savedataTitle, sizeof p->sfoParam.savedataTitle, r->saveDataTitle);
  CopyText(p->sfoParam.detail, sizeof p->sfoParam.detail, r->detail);
  p->sfoParam.parentalLevel = gSave.parentalLevel;
  bool ownIcon = Has(r->icon0Data, r->icon0Size);
  if (ownIcon) SetFile(&p->icon0FileData, r->icon0Data, r->icon0Size);
  else SetFile(&p->icon0FileData, vlibSaveIcon, vlibSaveIconSize);
  if (Has(r->icon1Data, r->icon1Size)) SetFile(&p->icon1FileData, r->icon1Data, r->icon1Size);
  // The caller's pic 1 is used only together with its own icon 0; beside the built-in icon it is
  // left out.
  if (ownIcon && Has(r->pic1Data, r->pic1Size)) SetFile(&p->pic1FileData, r->pic1Data, r->pic1Size);
  if (Has(r->soundData, r->soundSize)) SetFile(&p->snd0FileData, r->soundData, r->soundSize);
}

void SetNames(const vlibSaveRequest* r, SceUtilitySavedataParam* p) {
  CopyText(p->gameName, sizeof p->gameName, r->gameName);
  if (r->saveName) CopyText(p->saveName, sizeof p->saveName, r->saveName);
  CopyText(p->fileName, sizeof p->fileName, kFileName);
}

void RemoveCallback() {
  vlibSetFrameCallback(nullptr);
  gSave.running = false;
}

// The shared part of the polls; `ended` tells whether a dialog (or a failed start) has just
// been collected.
int Poll(int* result, int* abortStatus, bool* ended) {
  *ended = false;
  if (!gSave.running) {
    // A failed start is reported once: the first poll hands out the error and clears it, and later
    // polls leave the caller's result untouched.
    if (gSave.startError == 0) return 0;
    // A dialog that never started ends with the platform's refusal as its result.
    if (result) *result = gSave.startError;
    gSave.startError = 0;
    *ended = true;
    return 0;
  }
  // Any other status counts as running, the finished one too, because the frame callback still has
  // to shut the dialog down. Polling without drawing frames would therefore never see the end.
  if (sceUtilitySavedataGetStatus() != SCE_UTILITY_STATUS_NONE) return 2;
  RemoveCallback();
  if (result) *result = gSave.params.base.result;
  if (abortStatus) *abortStatus = gSave.params.abortStatus;
  if (gSave.request) gSave.request->loadedSize = gSave.params.dataSize;
  *ended = true;
  return gSave.request && gSave.request->finished ? 1 : 0;
}

// The poll's answer goes first, so a request with its finished flag set gives -100 whatever the
// dialog's result. 0x80110305 gives -5 and 0x80110308 gives -100. The top bit belongs to the mask,
// so every negative result is settled in that branch and the cancel and abort tests see only the
// rest.
int MapResult(int r, int result, int abortStatus) {
  constexpr std::uint32_t kSaveErrors = 0x80110300u;
  auto bits = static_cast<std::uint32_t>(result);
  if (r == 2) return 0;
  if (r == 1) return -100;
  if (result == SCE_UTILITY_RESULT_OK) return 1;
  // A result sharing any bit with the save-data errors' family is read by its low four bits.
  if ((bits & kSaveErrors) != 0) {
    int n = static_cast<int>(bits & 0xF);
    return n >= 1 && n <= 7 ? -n : -100;
  }
  if (result == SCE_UTILITY_RESULT_CANCEL) return 2;
  if (result == SCE_UTILITY_RESULT_ABORT && abortStatus == 1) return vlibSaveDataAbortResult();
  return -10000;
}

}  // namespace

__attribute__((weak)) int vlibSaveDataAbortResult() { return 2; }

int vlibSaveDataStart(vlibSaveRequest* request) {
  gSave.request = request;
  // Null texts are replaced in the caller's request itself, so the defaults are still there when
  // it is reused.
  if (!request->title) request->title = "タイトル";
  if (!request->saveDataTitle) request->saveDataTitle = "セーブデータタイトル";
  if (!request->detail) request->detail = "セーブデータの詳細";
  SceUtilitySavedataParam* p = &gSave.params;
  std::memset(p, 0, sizeof *p);
  p->base.size = sizeof *p;
  p->base.graphicsThread = 17;
  p->base.accessThread = 19;
  p->base.fontThread = 18;
  p->base.soundThread = 16;
  sceUtilityGetSystemParamInt(SCE_SYSTEMPARAM_ID_INT_LANGUAGE, &p->base.language);
  sceUtilityGetSystemParamInt(SCE_SYSTEMPARAM_ID_INT_BUTTON_PREFERENCE, &p->base.buttonSwap);
  vlibSaveDataBuildParams(request, p);
  int r = sceUtilitySavedataInitStart(p);
  gSave.startError = r;
  if (r == 0) {
    vlibSetFrameCallback(vlibSaveDataFrameCallback);
    gSave.running = true;
  }
  return r;
}

void vlibSaveDataFrameCallback() {
  switch (sceUtilitySavedataGetStatus()) {
    case SCE_UTILITY_STATUS_RUNNING: sceUtilitySavedataUpdate(2); break;
    case SCE_UTILITY_STATUS_FINISHED: sceUtilitySavedataShutdownStart(); break;
    default: break;
  }
}

int vlibSaveDataPoll(int* result, int* abortStatus) {
  bool ended;
  return Poll(result, abortStatus, &ended);
}

int vlibSaveDataPollInfo(std::uint32_t* flags) {
  int result = 0;
  bool ended;
  int r = Poll(&result, nullptr, &ended);
  // Flags are written only by the poll that collects an ended dialog or a failed start; otherwise
  // the caller's word is unchanged. If the pictures have no buffers, the title is empty and the
  // result is "no data", the word is 0xF0000001.
  if (!ended || !flags) return r;
  const SceUtilitySavedataParam& p = gSave.params;
  std::uint32_t f = 0;
  if (!p.icon0FileData.buf) f |= 1u << 28;
  if (!p.icon1FileData.buf) f |= 1u << 29;
  if (!p.pic1FileData.buf) f |= 1u << 30;
  if (p.sfoParam.title[0] == '\0') f |= 1u << 31;
  if (result == SCE_UTILITY_SAVEDATA_ERROR_LOAD_NO_DATA) f |= 1;
  if (result == SCE_UTILITY_SAVEDATA_ERROR_LOAD_DATA_BROKEN) f |= 2;
  *flags = f;
  return r;
}

// Does not wait for the dialog: while it runs this returns 0 at once, so it is called again every
// frame. Once the dialog is over, frames go on until a suspension has passed; the loop needs
// vlibWaitFrame because the frame sync refreshes the flag that vlibIsSuspended reads.
int vlibSaveDataWait() {
  int result = 0, abortStatus = 0;
  int r = vlibSaveDataPoll(&result, &abortStatus);
  if (r != 2) {
    while (vlibIsSuspended()) vlibWaitFrame();
  }
  return MapResult(r, result, abortStatus);
}

// Levels outside 1 to 11 become 1. The level goes into saves started afterwards, not into one
// already running.
void vlibSaveDataSetParentalLevel(int level) {
  gSave.parentalLevel = static_cast<std::uint8_t>(level >= 1 && level <= 11 ? level : 1);
}

int vlibSaveDataBuildParams(vlibSaveRequest* r, SceUtilitySavedataParam* p) {
  p->mode = r->mode;
  p->overwrite = 1;
  std::memcpy(p->key, kSaveKey, sizeof kSaveKey);
  p->multiStatus = 0;
  switch (r->mode) {
    case kModeAutoLoad:
    case kModeLoad:
      SetNames(r, p);
      SetData(r, p, false);
      ClearStored(p);
      return 0;
    case kModeAutoSave:
    case kModeSave:
      SetNames(r, p);
      SetData(r, p, true);
      SetStored(r, p);
      return 0;
    case kModeListLoad:
      vlibSaveDataBuildList(r, p, false);
      SetData(r, p, true);
      ClearStored(p);
      return 0;
    case kModeListSave: {
      vlibSaveDataBuildList(r, p, true);
      SetData(r, p, true);
      SetStored(r, p);
      // The record sits in gSave because the block keeps a pointer to it after this returns; its
      // title is also only a pointer into the request.
      SceUtilitySavedataListSaveNewData* n = &gSave.newData;
      std::memset(n, 0, sizeof *n);
      if (Has(r->icon0Data, r->icon0Size)) SetFile(&n->icon0, r->newIconData, r->newIconSize);
      else SetFile(&n->icon0, vlibSaveNewIcon, vlibSaveNewIconSize);
      n->title = const_cast<char*>(r->newDataTitle);
      p->newData = n;
      return 0;
    }
    case kModeListDelete:
      vlibSaveDataBuildList(r, p, false);
      return 0;
    case kModeDelete:
      return 0;
    default:
      return r->mode > kModeDelete ? 1 : 0;
  }
}

// Numbers the names from zero and ends the list with an empty one: a count of 3 with the new entry
// gives 0000, 0001, 0002, NEW and the end.
void vlibSaveDataBuildList(const vlibSaveRequest* r, SceUtilitySavedataParam* p, bool withNew) {
  CopyText(p->gameName, sizeof p->gameName, r->gameName);
  // At most 1023 numbered names, so that the list's end marker still fits.
  int count = r->saveNameCount;
  if (count < 0) count = 0;
  if (count > kSaveNameListSize - 1) count = kSaveNameListSize - 1;
  int i = 0;
  for (; i < count; ++i) std::snprintf(gSave.names[i], sizeof gSave.names[i], "%04d", i);
  // The new entry needs two free slots, its own and the end marker's; a count of 1023 leaves only
  // one, so NEW is dropped.
  if (withNew && count <= kSaveNameListSize - 2) {
    CopyText(gSave.names[i], sizeof gSave.names[i], "NEW");
    ++i;
  }
  gSave.names[i][0] = '\0';
  p->saveNameList = gSave.names;
  CopyText(p->fileName, sizeof p->fileName, kFileName);
}

// ---- Memory Stick --------------------------------------------------------------------------------

int vlibMemoryStickInserted() {
  std::uint32_t state = 0;
  int r = sceIoDevctl("fatms0:", SCE_MS_DEVCTL_INSERTED, nullptr, 0, &state, sizeof state);
  if (r < 0) return r;
  return state == 1 ? 1 : 0;
}

int vlibMemoryStickSpace(std::uint32_t* totalClusters, std::uint32_t* freeClusters,
                         std::uint32_t* clusterSize) {
  // The device takes the record's 32-bit address, so the record lies in the image's static data.
  static SceIoMsCapacity record;
  record = {};
  auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&record));
  int r = sceIoDevctl("ms0:", SCE_MS_DEVCTL_FREE_SPACE, &address, sizeof address, nullptr, 0);
  // After a failure the outputs are all zero, whatever the device wrote before it failed.
  if (r < 0) record = {};
  if (totalClusters) *totalClusters = record.totalClusters;
  if (freeClusters) *freeClusters = record.freeClusters;
  if (clusterSize) *clusterSize = record.sectorSize * record.sectorsPerCluster;
  return r < 0 ? r : 0;
}

int vlibHasFreeSpace(std::uint32_t neededSmall, std::uint32_t neededLarge) {
  std::uint32_t freeClusters = 0, clusterSize = 0;
  vlibMemoryStickSpace(nullptr, &freeClusters, &clusterSize);
  // In 64 bits: a large stick's free bytes do not fit 32.
  std::uint64_t freeBytes = std::uint64_t(freeClusters) * clusterSize;
  // Clusters of 32,768 bytes are above 24,576, so 1,000 free ones give 32,768,000 bytes to compare
  // with neededLarge. A failed query gives zero bytes, so the answer is 0 unless neededSmall is 0.
  std::uint32_t needed = clusterSize <= kLargeClusterFrom ? neededSmall : neededLarge;
  return freeBytes >= needed ? 1 : 0;
}

// Each call consumes the change. The first one only records the state and returns 0; later, 1
// means inserted and 2 any other new state, an error code included. A stick taken out and put back
// between two calls goes unnoticed.
int vlibMemoryStickChanged() {
  int now = vlibMemoryStickInserted();
  if (!gSave.msWatched) {
    gSave.msWatched = true;
    gSave.msPrevious = now;
  }
  int before = gSave.msPrevious;
  gSave.msPrevious = now;
  if (now == before) return 0;
  return now == 1 ? 1 : 2;
}
