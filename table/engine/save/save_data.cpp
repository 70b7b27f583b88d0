// The save-data utility: parameter blocks and the per-frame poll.
#include "table/engine/save/save_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Turns stored save settings, a payload and pictures into one parameter block, hands it to the
// platform's save-data utility and follows the request frame by frame. Settings come first,
// because starting a request rebuilds the block from them; after that Update must run once per
// frame to move the request along. One payload buffer serves both directions: a save sends it, and
// a load replaces it with a new buffer for the utility to fill. The automatic save, load and
// delete classes add only mode choices on top of this shared core.
template <size_t N>
void CopyText(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  // Copies at most N - 1 bytes, so the zeroed last byte always ends the text: a 13-byte field
  // keeps 12. Null text leaves the field empty.
  if (text) std::memcpy(field, text, strnlen(text, N - 1));
}

// Stores the pointer without copying, so the picture must stay allocated while the utility uses
// the block. A picture that was not loaded goes in as null with size 0.
void SetFile(SceUtilitySavedataFileData* slot, uint8_t* data, int size) {
  slot->buf = data;
  slot->bufSize = static_cast<SceSize>(size);
  slot->size = static_cast<SceSize>(size);
}

}  // namespace

// The member initializers have already set the pointers to null, so the frees in Reset do not see
// garbage.
SaveDataCore::SaveDataCore() { Reset(); }

SaveDataCore::~SaveDataCore() {
  console_block::FreeBytes(payload_);
  for (Picture* p : {&icon_, &icon1_, &background_, &sound_}) FreePicture(p);
}

// The parameter block is not cleared and keeps its old buffer pointers until the next Prepare, so
// do not call this while a request is running.
void SaveDataCore::Reset() {
  for (Picture* p : {&icon_, &icon1_, &background_, &sound_}) FreePicture(p);
  console_block::FreeBytes(payload_);
  payload_ = nullptr;
  payloadSize_ = 0;
  errorDialog_ = 1;
  loadBufferSize_ = 0x40000;
  slotCount_ = kMaxSlots;
  CopyText(gameName_, "");
  CopyText(title_, "");
  CopyText(saveTitle_, "");
  CopyText(detail_, "");
  CopyText(fileName_, "DATA.BIN");
  CopyText(saveName_, "0000");
  std::memset(key_, 0, sizeof key_);
  focus_ = 1;
  parentalLevel_ = 1;
}

void SaveDataCore::SetGameName(const char* name) { CopyText(gameName_, name); }
void SaveDataCore::SetSaveName(const char* name) { CopyText(saveName_, name); }
void SaveDataCore::SetTitle(const char* utf8) { CopyText(title_, utf8); }
void SaveDataCore::SetSavedataTitle(const char* utf8) { CopyText(saveTitle_, utf8); }
void SaveDataCore::SetDetail(const char* utf8) { CopyText(detail_, utf8); }
// The limit leaves the last of the 1024 list entries free for the empty name that ends the list:
// 2000 becomes 1023, and -5 becomes 0.
void SaveDataCore::SetSlotCount(int count) { slotCount_ = std::clamp(count, 0, int(kMaxSlots)); }
// The size is taken from the member, because the array parameter is really a pointer and its
// sizeof would be a pointer's size.
void SaveDataCore::SetSecureKey(const uint8_t key[16]) { std::memcpy(key_, key, sizeof key_); }

// The old payload is freed before the copy, so bytes must not point into it. A negative size just
// drops the payload.
void SaveDataCore::SetData(const void* bytes, int size) {
  console_block::FreeBytes(payload_);
  payload_ = size >= 0 ? console_block::AllocateBytes(size_t(size)) : nullptr;
  payloadSize_ = payload_ ? size : 0;
  if (payload_ && size > 0) std::memcpy(payload_, bytes, size_t(size));
}

void SaveDataCore::FreePicture(Picture* picture) {
  console_block::FreeBytes(picture->data);
  *picture = Picture{};
}

void SaveDataCore::LoadPicture(Picture* picture, const Package& package, const char* name) {
  PackageFile file;
  file.Load(package, name);
  // Freed before the checks, so a missing or empty file, or a failed allocation, leaves no picture
  // instead of the previous one.
  FreePicture(picture);
  if (!file.GetData() || file.GetSize() == 0) return;
  picture->data = console_block::AllocateBytes(file.GetSize());
  if (!picture->data) return;
  std::memcpy(picture->data, file.GetData(), file.GetSize());
  picture->size = static_cast<int>(file.GetSize());
}

void SaveDataCore::LoadIcon(const Package& package, const char* name) { LoadPicture(&icon_, package, name); }
void SaveDataCore::LoadBackground(const Package& package, const char* name) {
  LoadPicture(&background_, package, name);
}

// A new load buffer, zero-filled so that a record shorter than the buffer reads zeros past its end.
void SaveDataCore::NewLoadBuffer() {
  // Drops whatever SetData stored. The size kept afterwards is that of the buffer, not the number
  // of bytes the utility loads.
  console_block::FreeBytes(payload_);
  payload_ = console_block::AllocateBytes(size_t(std::max(loadBufferSize_, 0)));
  payloadSize_ = payload_ ? loadBufferSize_ : 0;
  params_->dataBuf = payload_;
  params_->dataBufSize = static_cast<SceSize>(payloadSize_);
}

void SaveDataCore::FillNameList() {
  // Clears names left from a longer list and provides the empty entry that ends this one. A count
  // of 3 gives "0000", "0001", "0002", then the empty name.
  std::memset(nameList_.get(), 0, sizeof *nameList_);
  for (int i = 0; i < slotCount_; ++i) std::snprintf(nameList_->names[i], sizeof nameList_->names[i], "%04d", i);
  params_->saveNameList = nameList_->names;
}

int SaveDataCore::Prepare(int mode) {
  SceUtilitySavedataParam& p = *params_;
  // Wipes the previous request, so a field that a mode does not set below is zero. This must come
  // before NewLoadBuffer and FillNameList, which store their pointers in the block.
  std::memset(&p, 0, sizeof p);
  p.base.size = sizeof p;
  p.base.language = systemParam_.GetLanguage();
  p.base.buttonSwap = systemParam_.GetButtonSwap();
  p.base.graphicsThread = 17;
  p.base.accessThread = 19;
  p.base.fontThread = 18;
  p.base.soundThread = 16;
  std::memcpy(p.key, key_, sizeof p.key);
  p.overwrite = 1;
  p.mode = mode;
  switch (mode) {
    case SCE_UTILITY_SAVEDATA_AUTOLOAD:
    case SCE_UTILITY_SAVEDATA_LOAD:
      CopyText(p.gameName, gameName_);
      CopyText(p.saveName, saveName_);
      CopyText(p.fileName, fileName_);
      NewLoadBuffer();
      return 0;
    case SCE_UTILITY_SAVEDATA_AUTOSAVE:
      CopyText(p.gameName, gameName_);
      CopyText(p.saveName, saveName_);
      CopyText(p.fileName, fileName_);
      CopyText(p.sfoParam.title, title_);
      CopyText(p.sfoParam.savedataTitle, saveTitle_);
      CopyText(p.sfoParam.detail, detail_);
      p.sfoParam.parentalLevel = static_cast<uint8_t>(parentalLevel_);
      p.dataBuf = payload_;
      // Both sizes are the payload's, so the whole buffer is saved.
      p.dataBufSize = p.dataSize = static_cast<SceSize>(payloadSize_);
      SetFile(&p.icon0FileData, icon_.data, icon_.size);
      SetFile(&p.icon1FileData, icon1_.data, icon1_.size);
      SetFile(&p.pic1FileData, background_.data, background_.size);
      SetFile(&p.snd0FileData, sound_.data, sound_.size);
      return 0;
    case SCE_UTILITY_SAVEDATA_LISTLOAD:
      CopyText(p.gameName, gameName_);
      FillNameList();
      CopyText(p.fileName, fileName_);
      p.focus = focus_;
      NewLoadBuffer();
      return 0;
    case SCE_UTILITY_SAVEDATA_LISTDELETE:
      CopyText(p.gameName, gameName_);
      FillNameList();
      p.focus = focus_;
      return 0;
    // Sends only the common fields above: no game name, slot list or focus.
    case SCE_UTILITY_SAVEDATA_DELETE:
      return 0;
    default:
      return 1;
  }
}

int SaveDataCore::Start(int mode) {
  Prepare(mode);
  // Returns Update to polling the utility if the last request ended in the error dialog. The
  // status keeps its old value until the next Update.
  dialogMode_ = 0;
  return sceUtilitySavedataInitStart(params_.get()) >= 0 ? 1 : 0;
}

// A request normally passes through starting, running, closing and finished, then returns to idle
// once the utility reports none.
int SaveDataCore::Update(int frames) {
  if (dialogMode_ == 1) {
    msgDialog_.Update(frames);
    // dialogMode_ stays 1 until the next Start. Going back to the utility here would find the same
    // negative result and open the dialog again.
    if (msgDialog_.GetStatus() == 0) status_ = kIdle;
    return 0;
  }
  switch (sceUtilitySavedataGetStatus()) {
    case SCE_UTILITY_STATUS_NONE: {
      const int mode = params_->mode;
      const int result = params_->base.result;
      // Only negative results count as errors, so a cancelled request (1) goes straight to idle.
      if (errorDialog_ && (mode == SCE_UTILITY_SAVEDATA_AUTOLOAD || mode == SCE_UTILITY_SAVEDATA_AUTOSAVE) &&
          result < 0) {
        msgDialog_.ShowError(static_cast<unsigned>(result));
        // Not idle yet, so a caller waiting for idle also waits for the dialog to close.
        status_ = kStarting;
        dialogMode_ = 1;
        return 0;
      }
      status_ = kIdle;
      return 0;
    }
    case SCE_UTILITY_STATUS_INITIALIZE:
      status_ = kStarting;
      return 0;
    case SCE_UTILITY_STATUS_RUNNING:
      status_ = kRunning;
      return sceUtilitySavedataUpdate(frames);
    case SCE_UTILITY_STATUS_FINISHED:
      status_ = kClosing;
      return sceUtilitySavedataShutdownStart();
    case SCE_UTILITY_STATUS_SHUTDOWN:
      status_ = kFinished;
      return 0;
    // A value outside the known states leaves the status as it was.
    default:
      return 0;
  }
}

// Fills the block without starting the utility. Another mode is turned away before Prepare, so the
// block and payload stay untouched.
int SaveDataLoad::PrepareLoad(int mode) {
  if (mode != SCE_UTILITY_SAVEDATA_LOAD && mode != SCE_UTILITY_SAVEDATA_LISTLOAD) return 1;
  return Prepare(mode);
}

// Neither delete mode allocates a load buffer, so the current payload survives.
int SaveDataDelete::PrepareDelete(int mode) {
  if (mode != SCE_UTILITY_SAVEDATA_LISTDELETE && mode != SCE_UTILITY_SAVEDATA_DELETE) return 1;
  return Prepare(mode);
}
