// The system's save-data utility driven for a table game: the save identity, the parameter block of
// one request, and the per-frame poll until the utility has finished (with an optional error
// dialog for a failed automatic request). The core's fields are shared by the three groups of
// operations (automatic save, loads, deletes) that make up `SaveData`.
#pragma once

#include <cstdint>

#include "platform/system/utility.h"
#include "table/engine/io/package.h"
#include "table/engine/screens/msg_dialog.h"
#include "table/engine/system/console_block.h"

class SaveDataCore {
 public:
  static constexpr int kMaxSlots = 1023;
  enum Status { kIdle = 0, kStarting = 1, kRunning = 2, kClosing = 3, kFinished = 4 };

  SaveDataCore();
  virtual ~SaveDataCore();
  SaveDataCore(const SaveDataCore&) = delete;
  SaveDataCore& operator=(const SaveDataCore&) = delete;

  // Frees the buffers and returns every setting to its default.
  void Reset();
  void SetGameName(const char* name);
  void SetSaveName(const char* name);
  void SetTitle(const char* utf8);
  void SetSavedataTitle(const char* utf8);
  void SetDetail(const char* utf8);
  // At most kMaxSlots.
  void SetSlotCount(int count);
  void SetBufferSize(int bytes) { loadBufferSize_ = bytes; }
  void SetErrorDialog(int on) { errorDialog_ = on; }
  void SetSecureKey(const uint8_t key[16]);
  // The bytes to save; a failed allocation leaves no payload (size 0).
  void SetData(const void* bytes, int size);
  // The member of the package as the save's icon or background picture.
  void LoadIcon(const Package& package, const char* name);
  void LoadBackground(const Package& package, const char* name);

  // One frame: the platform's result of the update or shutdown call, else 0.
  int Update(int frames);
  int GetStatus() const { return status_; }
  // 0 success, 1 cancelled, 2 aborted, or the platform's negative error.
  int GetResult() const { return params_->base.result; }
  const uint8_t* GetData() const { return payload_; }
  int GetDataSize() const { return payloadSize_; }
  const SceUtilitySavedataParam& GetParams() const { return *params_; }

 protected:
  // Fills the parameter block for the mode: 0, or 1 for a mode it does not know.
  int Prepare(int mode);
  int Start(int mode);

 private:
  struct NameList {
    SceUtilitySavedataSaveName names[kMaxSlots + 1];  // ended by an empty name
  };
  struct Picture {
    uint8_t* data = nullptr;
    int size = 0;  // bytes
  };
  void NewLoadBuffer();
  void FillNameList();
  void LoadPicture(Picture* picture, const Package& package, const char* name);
  static void FreePicture(Picture* picture);

  SystemParam systemParam_;
  int status_ = kIdle;
  int errorDialog_ = 1;
  int dialogMode_ = 0;  // 0 polling the utility, 1 polling the error dialog
  MsgDialog msgDialog_;
  int loadBufferSize_ = 0x40000;  // bytes
  int slotCount_ = kMaxSlots;
  uint8_t* payload_ = nullptr;  // console memory
  int payloadSize_ = 0;         // bytes
  int focus_ = 1;
  ConsoleBlock<SceUtilitySavedataParam> params_;
  ConsoleBlock<NameList> nameList_;
  Picture icon_, icon1_, background_, sound_;
  char fileName_[13] = {};
  char gameName_[13] = {};
  char saveName_[20] = {};
  char title_[128] = {};
  char saveTitle_[128] = {};
  char detail_[1024] = {};
  int parentalLevel_ = 1;
  uint8_t key_[16] = {};
};

class SaveDataAutoSave : public virtual SaveDataCore {
 public:
  ~SaveDataAutoSave() override = default;
  // Starts an automatic save of the payload: 1 when the utility started, else 0.
  int StartAutoSave() { return Start(SCE_UTILITY_SAVEDATA_AUTOSAVE); }
};

class SaveDataLoad : public virtual SaveDataCore {
 public:
  ~SaveDataLoad() override = default;
  // Starts an automatic load into a new zero-filled buffer: 1 when the utility started, else 0.
  int StartAutoLoad() { return Start(SCE_UTILITY_SAVEDATA_AUTOLOAD); }
  // Prepares a load (2) or a list load (4): 0, or 1 for another mode.
  int PrepareLoad(int mode);
};

class SaveDataDelete : public virtual SaveDataCore {
 public:
  ~SaveDataDelete() override = default;
  // Starts the system's delete dialog (mode 7): 1 when it started, else 0.
  int StartDelete() { return Start(SCE_UTILITY_SAVEDATA_DELETE); }
  // Prepares a list delete (6) or a delete (7): 0, or 1 for another mode.
  int PrepareDelete(int mode);
};

class SaveData : public SaveDataAutoSave, public SaveDataLoad, public SaveDataDelete {
 public:
  ~SaveData() override = default;
};
