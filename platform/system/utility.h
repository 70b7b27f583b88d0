// The console's utility dialogs and system parameters: the parameter blocks the dialogs take, their
// status values and result codes, and the calls. Every dialog runs as a state machine that the
// caller advances once per frame: InitStart → status 1 (initialising) → 2 (visible; call Update
// every frame) → 3 (the dialog has its result; call ShutdownStart) → 4 (shutting down) → 0 (none).
// One dialog runs at a time.
//
// In a window a visible dialog is drawn over the game's frame and answered with the pad. The input
// script answers it in every mode ("answer DIALOG WORDS...", taken in file order), and headless
// only the script does: a dialog the script does not answer stays visible. The dialog names and
// answers:
//   message        yes | no | ok | back                            (message dialog)
//   savedata       ok | cancel | abort | select NAME | full | protected | removed | 0x801103NN
//   savedata-auto  the same for the automatic modes, which go on by themselves without an answer
//   netconf        ok | cancel | 0xNNNNNNNN
//   gamesharing    ok | cancel | 0xNNNNNNNN
//   osk            ok TEXT... | cancel
// "select NAME" picks the save name NAME of a list; "full", "protected" and "removed" make the
// Memory Stick fill up, refuse writing, or be taken out while the dialog writes; a code is the
// dialog's result as given. A final word "frames=N" keeps the dialog visible for N frames (as
// counted by the Update calls' argument) before the answer takes effect; the default is 10.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/memory.h"
#include "platform/kernel/types.h"

// A 32-bit console address inside a parameter block, written and read as a pointer. Blocks keep
// the console's size, so their pointers are console addresses (the console's memory map, or this
// executable's static data).
template <class T>
struct SceAddr {
  uint32_t address;
  SceAddr& operator=(T* p) {
    address = platform::memory::toConsole(p);
    if (reinterpret_cast<uintptr_t>(p) > 0xFFFFFFFFu) address = 0;  // not a console address
    return *this;
  }
  T* get() const { return static_cast<T*>(platform::memory::fromConsole(address)); }
  explicit operator bool() const { return address != 0; }
};

// The part every dialog's block begins with (48 bytes).
struct SceUtilityDialogCommon {
  SceSize size;
  int language;
  int buttonSwap;  // 0: circle confirms, 1: cross confirms
  int graphicsThread;
  int accessThread;
  int fontThread;
  int soundThread;
  int result;  // written by the dialog
  int reserved[4];
};
static_assert(sizeof(SceUtilityDialogCommon) == 48);

constexpr int SCE_UTILITY_STATUS_NONE = 0;
constexpr int SCE_UTILITY_STATUS_INITIALIZE = 1;
constexpr int SCE_UTILITY_STATUS_RUNNING = 2;
constexpr int SCE_UTILITY_STATUS_FINISHED = 3;
constexpr int SCE_UTILITY_STATUS_SHUTDOWN = 4;

// Dialog results of the common word: 0 done, 1 cancelled by the user, 2 aborted.
constexpr int SCE_UTILITY_RESULT_OK = 0;
constexpr int SCE_UTILITY_RESULT_CANCEL = 1;
constexpr int SCE_UTILITY_RESULT_ABORT = 2;

// Result codes of the calls.
constexpr int SCE_UTILITY_ERROR_INVALID_STATUS = static_cast<int>(0x80110001);
constexpr int SCE_UTILITY_ERROR_INVALID_PARAM_ADDR = static_cast<int>(0x80110002);
constexpr int SCE_UTILITY_ERROR_INVALID_PARAM_SIZE = static_cast<int>(0x80110004);
constexpr int SCE_UTILITY_ERROR_INVALID_SYSTEM_PARAM_ID = static_cast<int>(0x80110103);
constexpr int SCE_UTILITY_MSGDIALOG_ERROR_BADOPTION = static_cast<int>(0x80110501);

// ---- Save data ---------------------------------------------------------------------------------

constexpr int SCE_UTILITY_SAVEDATA_AUTOLOAD = 0;
constexpr int SCE_UTILITY_SAVEDATA_AUTOSAVE = 1;
constexpr int SCE_UTILITY_SAVEDATA_LOAD = 2;
constexpr int SCE_UTILITY_SAVEDATA_SAVE = 3;
constexpr int SCE_UTILITY_SAVEDATA_LISTLOAD = 4;
constexpr int SCE_UTILITY_SAVEDATA_LISTSAVE = 5;
constexpr int SCE_UTILITY_SAVEDATA_LISTDELETE = 6;
constexpr int SCE_UTILITY_SAVEDATA_DELETE = 7;

// Results of the save-data dialog (the common block's result word).
constexpr int SCE_UTILITY_SAVEDATA_ERROR_LOAD_NO_MS = static_cast<int>(0x80110301);
constexpr int SCE_UTILITY_SAVEDATA_ERROR_LOAD_EJECT_MS = static_cast<int>(0x80110302);
constexpr int SCE_UTILITY_SAVEDATA_ERROR_LOAD_ACCESS_ERROR = static_cast<int>(0x80110305);
constexpr int SCE_UTILITY_SAVEDATA_ERROR_LOAD_DATA_BROKEN = static_cast<int>(0x80110306);
constexpr int SCE_UTILITY_SAVEDATA_ERROR_LOAD_NO_DATA = static_cast<int>(0x80110307);
constexpr int SCE_UTILITY_SAVEDATA_ERROR_LOAD_PARAM = static_cast<int>(0x80110308);
constexpr int SCE_UTILITY_SAVEDATA_ERROR_DELETE_NO_MS = static_cast<int>(0x80110341);
constexpr int SCE_UTILITY_SAVEDATA_ERROR_DELETE_EJECT_MS = static_cast<int>(0x80110342);
constexpr int SCE_UTILITY_SAVEDATA_ERROR_DELETE_MS_PROTECTED = static_cast<int>(0x80110344);
constexpr int SCE_UTILITY_SAVEDATA_ERROR_DELETE_ACCESS_ERROR = static_cast<int>(0x80110345);
constexpr int SCE_UTILITY_SAVEDATA_ERROR_DELETE_NO_DATA = static_cast<int>(0x80110347);
constexpr int SCE_UTILITY_SAVEDATA_ERROR_DELETE_PARAM = static_cast<int>(0x80110348);
constexpr int SCE_UTILITY_SAVEDATA_ERROR_SAVE_NO_MS = static_cast<int>(0x80110381);
constexpr int SCE_UTILITY_SAVEDATA_ERROR_SAVE_EJECT_MS = static_cast<int>(0x80110382);
constexpr int SCE_UTILITY_SAVEDATA_ERROR_SAVE_MS_NOSPACE = static_cast<int>(0x80110383);
constexpr int SCE_UTILITY_SAVEDATA_ERROR_SAVE_MS_PROTECTED = static_cast<int>(0x80110384);
constexpr int SCE_UTILITY_SAVEDATA_ERROR_SAVE_ACCESS_ERROR = static_cast<int>(0x80110385);
constexpr int SCE_UTILITY_SAVEDATA_ERROR_SAVE_PARAM = static_cast<int>(0x80110388);

// One entry of a save-name list: a name of up to 19 bytes and its terminator.
using SceUtilitySavedataSaveName = char[20];

struct SceUtilitySavedataSFOParam {
  char title[128];
  char savedataTitle[128];
  char detail[1024];
  uint8_t parentalLevel;
  uint8_t reserved[3];
};
static_assert(sizeof(SceUtilitySavedataSFOParam) == 1284);

// A picture or sound file of a save: the caller's buffer, its size, and the bytes it holds.
struct SceUtilitySavedataFileData {
  SceAddr<void> buf;
  SceSize bufSize;
  SceSize size;
  int reserved;
};

// The "new data" entry of a list save: its icon and title.
struct SceUtilitySavedataListSaveNewData {
  SceUtilitySavedataFileData icon0;
  SceAddr<char> title;
};

struct SceUtilitySavedataParam {
  SceUtilityDialogCommon base;
  int mode;
  int bind;
  int overwrite;  // 1: a save replaces an existing one without asking
  char gameName[13];
  char reserved0[3];
  char saveName[20];
  SceAddr<SceUtilitySavedataSaveName> saveNameList;  // ended by an empty name
  char fileName[13];
  char reserved1[3];
  SceAddr<void> dataBuf;
  SceSize dataBufSize;
  SceSize dataSize;
  SceUtilitySavedataSFOParam sfoParam;
  SceUtilitySavedataFileData icon0FileData;
  SceUtilitySavedataFileData icon1FileData;
  SceUtilitySavedataFileData pic1FileData;
  SceUtilitySavedataFileData snd0FileData;
  SceAddr<SceUtilitySavedataListSaveNewData> newData;
  int focus;
  int abortStatus;
  SceAddr<void> msFree;
  SceAddr<void> msData;
  SceAddr<void> utilityData;
  uint8_t key[16];  // the data-protection key; saves are stored as given
  int secureVersion;
  int multiStatus;
  SceAddr<void> idList;
  SceAddr<void> fileList;
  SceAddr<void> sizeInfo;
};
static_assert(sizeof(SceUtilitySavedataParam) == 1536);

int sceUtilitySavedataInitStart(SceUtilitySavedataParam* params);
int sceUtilitySavedataGetStatus();
int sceUtilitySavedataUpdate(int frames);
int sceUtilitySavedataShutdownStart();

// ---- Message dialog ----------------------------------------------------------------------------

constexpr int SCE_UTILITY_MSGDIALOG_MODE_ERROR = 0;
constexpr int SCE_UTILITY_MSGDIALOG_MODE_TEXT = 1;
// Option bits.
constexpr int SCE_UTILITY_MSGDIALOG_OPTION_TEXT = 0x001;
constexpr int SCE_UTILITY_MSGDIALOG_OPTION_YESNO = 0x010;
constexpr int SCE_UTILITY_MSGDIALOG_OPTION_DEFAULT_NO = 0x100;
// The button pressed.
constexpr int SCE_UTILITY_MSGDIALOG_BUTTON_NONE = 0;
constexpr int SCE_UTILITY_MSGDIALOG_BUTTON_YES = 1;  // also OK
constexpr int SCE_UTILITY_MSGDIALOG_BUTTON_NO = 2;
constexpr int SCE_UTILITY_MSGDIALOG_BUTTON_BACK = 3;

struct SceUtilityMsgDialogParam {
  SceUtilityDialogCommon base;
  int reserved;
  int mode;
  unsigned errorValue;
  char message[512];  // UTF-8
  int options;
  int buttonPressed;
};
static_assert(sizeof(SceUtilityMsgDialogParam) == 580);

int sceUtilityMsgDialogInitStart(SceUtilityMsgDialogParam* params);
int sceUtilityMsgDialogGetStatus();
int sceUtilityMsgDialogUpdate(int frames);
int sceUtilityMsgDialogShutdownStart();

// ---- Network configuration, game sharing, on-screen keyboard -------------------------------------

struct SceUtilityNetconfAdhoc {
  char groupName[8];
  unsigned timeout;
};

struct SceUtilityNetconfParam {
  SceUtilityDialogCommon base;
  int action;  // 2: connect to an ad-hoc group
  SceAddr<SceUtilityNetconfAdhoc> adhocParam;
  int hotspot;
  int hotspotConnected;
};
static_assert(sizeof(SceUtilityNetconfParam) == 64);

int sceUtilityNetconfInitStart(SceUtilityNetconfParam* params);
int sceUtilityNetconfGetStatus();
int sceUtilityNetconfUpdate(int frames);
int sceUtilityNetconfShutdownStart();

struct SceUtilityGameSharingParam {
  SceUtilityDialogCommon base;
  char name[8];  // no terminator
  int reserved0;
  int reserved1;
  int reserved2;
  int reserved3;
  int reserved4;
  int reserved5;
  SceAddr<const char> filePath;
  int mode;
  int dataType;  // 1: a file
  SceAddr<void> data;
  SceSize dataSize;
};
static_assert(sizeof(SceUtilityGameSharingParam) == 100);

int sceUtilityGameSharingInitStart(SceUtilityGameSharingParam* params);
int sceUtilityGameSharingGetStatus();
int sceUtilityGameSharingUpdate(int frames);
int sceUtilityGameSharingShutdownStart();

// The text of an on-screen keyboard entry, 16-bit characters.
struct SceUtilityOskData {
  int reserved[6];
  int lines;
  int reserved1;
  SceAddr<uint16_t> desc;
  SceAddr<uint16_t> inText;
  int outTextLength;  // in characters, with the terminator
  SceAddr<uint16_t> outText;
  int result;  // 0 unchanged, 1 cancelled, 2 changed
  int outTextLimit;
};

struct SceUtilityOskParam {
  SceUtilityDialogCommon base;
  int dataCount;
  SceAddr<SceUtilityOskData> data;
  int state;
  int reserved;
};

int sceUtilityOskInitStart(SceUtilityOskParam* params);
int sceUtilityOskGetStatus();
int sceUtilityOskUpdate(int frames);
int sceUtilityOskShutdownStart();

// ---- System parameters -------------------------------------------------------------------------

constexpr int SCE_SYSTEMPARAM_ID_STRING_NICKNAME = 1;
constexpr int SCE_SYSTEMPARAM_ID_INT_ADHOC_CHANNEL = 2;
constexpr int SCE_SYSTEMPARAM_ID_INT_WLAN_POWERSAVE = 3;
constexpr int SCE_SYSTEMPARAM_ID_INT_DATE_FORMAT = 4;
constexpr int SCE_SYSTEMPARAM_ID_INT_TIME_FORMAT = 5;
constexpr int SCE_SYSTEMPARAM_ID_INT_TIMEZONE = 6;
constexpr int SCE_SYSTEMPARAM_ID_INT_DAYLIGHTSAVINGS = 7;
constexpr int SCE_SYSTEMPARAM_ID_INT_LANGUAGE = 8;
constexpr int SCE_SYSTEMPARAM_ID_INT_BUTTON_PREFERENCE = 9;  // 0 circle confirms, 1 cross

int sceUtilityGetSystemParamInt(int id, int* value);
// The nickname as UTF-8, cut to fit size bytes with its terminator.
int sceUtilityGetSystemParamString(int id, char* buffer, int size);

// ---- Overlay language --------------------------------------------------------------------------

int sceImposeSetLanguageMode(int language, int buttonPreference);
int sceImposeGetLanguageMode(int* language, int* buttonPreference);

namespace platform::system {

// What a visible dialog shows, for the window's overlay (empty title when no dialog is visible).
struct DialogView {
  std::string title;
  std::vector<std::string> lines;    // message or list entries, UTF-8
  std::vector<std::string> buttons;  // e.g. "はい", "いいえ"
  bool list = false;                 // the lines are entries to choose from
  int selected = -1;                 // the focused entry of a list, else the focused button
};
DialogView visibleDialog();

}  // namespace platform::system
