// The save-data dialog. Every save is a folder "ms0:/PSP/SAVEDATA/<game name><save name>/" with the
// data file, the optional icon, animated icon, background picture and sound files, and a metadata
// file of ours (SAVEINFO.TXT: the texts, the data file's name, size and MD5 digest, and the digest
// of the protection key), written last. A save is written into a new folder beside the old one
// and swapped in by renaming, so a failed write leaves the previous save whole. Everything goes
// through the Memory Stick's file services, which keep every path inside the Memory Stick folder.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/io/io.h"
#include "platform/kernel/input_script.h"
#include "platform/kernel/log.h"
#include "platform/system/dialog.h"
#include "platform/system/md5.h"
#include "platform/system/saveinfo.h"

namespace platform::system {
namespace {

namespace in = platform::input;

const std::string kRoot = "ms0:/PSP/SAVEDATA/";
const char* const kInfoFile = "SAVEINFO.TXT";
const char* const kNewSuffix = "~NEW";  // the save being written
const char* const kOldSuffix = "~OLD";  // the save being replaced
constexpr size_t kMaxInfoSize = 16 * 1024;
constexpr size_t kMaxExtraFileSize = 4 << 20;  // pictures and sounds
constexpr int kMaxListEntries = 1024;

// The optional files of a save, in the order of the block's records.
struct ExtraFile {
  const char* name;
  SceUtilitySavedataFileData SceUtilitySavedataParam::*record;
};
const ExtraFile kExtraFiles[] = {{"ICON0.PNG", &SceUtilitySavedataParam::icon0FileData},
                                 {"ICON1.PMF", &SceUtilitySavedataParam::icon1FileData},
                                 {"PIC1.PNG", &SceUtilitySavedataParam::pic1FileData},
                                 {"SND0.AT3", &SceUtilitySavedataParam::snd0FileData}};

// What a kind of request answers for each failure.
struct Codes {
  int noMs, eject, access, param, noData, broken, noSpace, protect;
};
const Codes kLoadCodes = {SCE_UTILITY_SAVEDATA_ERROR_LOAD_NO_MS,        SCE_UTILITY_SAVEDATA_ERROR_LOAD_EJECT_MS,
                          SCE_UTILITY_SAVEDATA_ERROR_LOAD_ACCESS_ERROR, SCE_UTILITY_SAVEDATA_ERROR_LOAD_PARAM,
                          SCE_UTILITY_SAVEDATA_ERROR_LOAD_NO_DATA,      SCE_UTILITY_SAVEDATA_ERROR_LOAD_DATA_BROKEN,
                          SCE_UTILITY_SAVEDATA_ERROR_LOAD_ACCESS_ERROR, SCE_UTILITY_SAVEDATA_ERROR_LOAD_ACCESS_ERROR};
const Codes kSaveCodes = {SCE_UTILITY_SAVEDATA_ERROR_SAVE_NO_MS,        SCE_UTILITY_SAVEDATA_ERROR_SAVE_EJECT_MS,
                          SCE_UTILITY_SAVEDATA_ERROR_SAVE_ACCESS_ERROR, SCE_UTILITY_SAVEDATA_ERROR_SAVE_PARAM,
                          SCE_UTILITY_SAVEDATA_ERROR_SAVE_ACCESS_ERROR, SCE_UTILITY_SAVEDATA_ERROR_SAVE_ACCESS_ERROR,
                          SCE_UTILITY_SAVEDATA_ERROR_SAVE_MS_NOSPACE,   SCE_UTILITY_SAVEDATA_ERROR_SAVE_MS_PROTECTED};
const Codes kDeleteCodes = {
    SCE_UTILITY_SAVEDATA_ERROR_DELETE_NO_MS,        SCE_UTILITY_SAVEDATA_ERROR_DELETE_EJECT_MS,
    SCE_UTILITY_SAVEDATA_ERROR_DELETE_ACCESS_ERROR, SCE_UTILITY_SAVEDATA_ERROR_DELETE_PARAM,
    SCE_UTILITY_SAVEDATA_ERROR_DELETE_NO_DATA,      SCE_UTILITY_SAVEDATA_ERROR_DELETE_ACCESS_ERROR,
    SCE_UTILITY_SAVEDATA_ERROR_DELETE_ACCESS_ERROR, SCE_UTILITY_SAVEDATA_ERROR_DELETE_MS_PROTECTED};

// A fault the script makes happen while the dialog writes.
enum class Fault { None, Full, Protected, Removed };


// ---- Names ------------------------------------------------------------------------------------------

// A name field's text, or false when it has no terminator inside the field.
bool fieldText(const char* field, size_t size, std::string* out) {
  const char* end = static_cast<const char*>(std::memchr(field, 0, size));
  if (!end) return false;
  out->assign(field, end);
  return true;
}

bool sameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(uint8_t(x)) == std::toupper(uint8_t(y));
         });
}

// ---- Files through the Memory Stick's file services --------------------------------------------------

// The failure code for a file service error.
int failureOf(int error, const Codes& codes) {
  if (!platform::io::memoryStickInserted()) return codes.eject;
  if (error == sce::kErrnoNoSpace) return codes.noSpace;
  if (error == sce::kErrnoReadOnly || error == sce::kErrnoAccess) return codes.protect;
  return codes.access;
}

bool exists(const std::string& path, bool* isDir = nullptr) {
  SceIoStat st{};
  if (sceIoGetstat(path.c_str(), &st) < 0) return false;
  if (isDir) *isDir = (st.st_mode & SCE_STM_FDIR) != 0;
  return true;
}

// Reads a whole file of at most limit bytes. 0, 1 when missing, 2 when larger than the limit, or
// a file service error.
int readFile(const std::string& path, size_t limit, std::string* out) {
  SceIoStat st{};
  if (sceIoGetstat(path.c_str(), &st) < 0 || (st.st_mode & SCE_STM_FDIR)) return 1;
  if (st.st_size < 0 || uint64_t(st.st_size) > limit) return 2;
  SceUID fd = sceIoOpen(path.c_str(), SCE_O_RDONLY, 0);
  if (fd < 0) return fd;
  out->assign(size_t(st.st_size), '\0');
  size_t got = 0;
  while (got < out->size()) {
    int n = sceIoRead(fd, out->data() + got, SceSize(std::min<size_t>(out->size() - got, 1 << 20)));
    if (n <= 0) break;
    got += size_t(n);
  }
  // Anything beyond the size seen first means the file changed under us: refuse it as too large.
  char extra;
  int more = sceIoRead(fd, &extra, 1);
  sceIoClose(fd);
  if (more < 0) return more;
  if (more > 0) return 2;
  out->resize(got);
  return 0;
}

// Writes a file; with the fault Full only the first half is written and the stick is then full.
int writeFile(const std::string& path, const void* data, size_t size, Fault fault) {
  SceUID fd = sceIoOpen(path.c_str(), SCE_O_WRONLY | SCE_O_CREAT | SCE_O_TRUNC, 0644);
  if (fd < 0) return fd;
  size_t limit = fault == Fault::Full ? size / 2 : size;
  const char* p = static_cast<const char*>(data);
  int result = 0;
  for (size_t done = 0; done < limit && result == 0;) {
    int n = sceIoWrite(fd, p + done, SceSize(std::min<size_t>(limit - done, 1 << 20)));
    if (n <= 0) result = n < 0 ? n : sce::kErrnoIo;
    done += n > 0 ? size_t(n) : 0;
  }
  if (result == 0 && fault == Fault::Full) result = sce::kErrnoNoSpace;
  int closed = sceIoClose(fd);
  return result < 0 ? result : closed < 0 ? closed : 0;
}

// Removes a folder and the files in it. 0 or a file service error.
int removeFolder(const std::string& dir) {
  SceUID fd = sceIoDopen(dir.c_str());
  if (fd < 0) return fd;
  std::vector<std::string> names;
  SceIoDirent entry{};
  while (sceIoDread(fd, &entry) > 0) {
    std::string name = entry.d_name;
    if (name != "." && name != "..") names.push_back(name);
    entry = {};
  }
  sceIoDclose(fd);
  for (const std::string& name : names) {
    if (int r = sceIoRemove((dir + "/" + name).c_str()); r < 0) return r;
  }
  return sceIoRmdir(dir.c_str());
}

// A save left renamed aside by a write that stopped between its two renames is put back.
void recoverSave(const std::string& folder) {
  std::string dir = kRoot + folder, old = dir + kOldSuffix;
  if (!exists(dir) && exists(old)) sceIoRename(old.c_str(), dir.c_str());
}

int64_t freeBytes() {
  SceIoMsCapacity cap{};
  SceIoMsCapacity* record = &cap;
  if (sceIoDevctl("ms0:", SCE_MS_DEVCTL_FREE_SPACE, &record, sizeof record, nullptr, 0) < 0) return -1;
  return int64_t(cap.freeClusters) * cap.sectorSize * cap.sectorsPerCluster;
}

// ---- The dialog --------------------------------------------------------------------------------------

class SavedataDialog : public Dialog {
 public:
  explicit SavedataDialog(const char* scriptName) : Dialog(scriptName) {}

 protected:
  SceUtilitySavedataParam* p() const { return reinterpret_cast<SceUtilitySavedataParam*>(common_); }
  int mode() const { return p()->mode; }
  bool isList() const { return mode() >= SCE_UTILITY_SAVEDATA_LISTLOAD && mode() <= SCE_UTILITY_SAVEDATA_LISTDELETE; }
  const Codes& codes() const {
    switch (mode()) {
      case SCE_UTILITY_SAVEDATA_AUTOSAVE:
      case SCE_UTILITY_SAVEDATA_SAVE:
      case SCE_UTILITY_SAVEDATA_LISTSAVE: return kSaveCodes;
      case SCE_UTILITY_SAVEDATA_LISTDELETE:
      case SCE_UTILITY_SAVEDATA_DELETE: return kDeleteCodes;
      default: return kLoadCodes;
    }
  }

  int begin() override {
    if (mode() < SCE_UTILITY_SAVEDATA_AUTOLOAD || mode() > SCE_UTILITY_SAVEDATA_DELETE)
      return SCE_UTILITY_SAVEDATA_ERROR_LOAD_PARAM;
    paramsValid_ = readNames();
    offered_.clear();
    titles_.clear();
    selected_ = 0;
    if (paramsValid_ && platform::io::memoryStickInserted()) listEntries();
    describeSave();
    return 0;
  }

  bool selfAnswering() const override { return mode() <= SCE_UTILITY_SAVEDATA_AUTOSAVE; }

  bool answer(const std::vector<std::string>& words) override {
    if (words.empty()) return run(Fault::None, -1);
    const std::string& w = words[0];
    if (words.size() == 1) {
      if (w == "ok") return run(Fault::None, -1);
      if (w == "cancel") return finish(SCE_UTILITY_RESULT_CANCEL);
      if (w == "abort") {
        p()->abortStatus = 1;
        return finish(SCE_UTILITY_RESULT_ABORT);
      }
      if (w == "full") return run(Fault::Full, -1);
      if (w == "protected") return run(Fault::Protected, -1);
      if (w == "removed") return run(Fault::Removed, -1);
      if (w.rfind("0x", 0) == 0) {
        char* end = nullptr;
        unsigned long code = std::strtoul(w.c_str(), &end, 16);
        if (*end == '\0' && code <= 0xFFFFFFFFul) return finish(int(uint32_t(code)));
      }
    }
    if (words.size() == 2 && w == "select" && (isList() || mode() == SCE_UTILITY_SAVEDATA_DELETE)) {
      auto it = std::find(offered_.begin(), offered_.end(), words[1]);
      if (it == offered_.end()) return false;  // not on the list the player sees
      return run(Fault::None, int(it - offered_.begin()));
    }
    return false;
  }

  bool padStep(uint32_t pressed) override {
    int n = int(offered_.size());
    if (n > 0 && (pressed & in::kDown)) selected_ = (selected_ + 1) % n;
    if (n > 0 && (pressed & in::kUp)) selected_ = (selected_ + n - 1) % n;
    if (pressed & confirmBit()) return run(Fault::None, selected_);
    if (pressed & cancelBit()) return finish(SCE_UTILITY_RESULT_CANCEL);
    return false;
  }

  DialogView view() const override {
    static const char* const kTitles[] = {"ロード", "セーブ", "ロード", "セーブ", "ロード", "セーブ", "削除", "削除"};
    DialogView v;
    v.title = kTitles[mode()];
    // A numbered list shows each slot's number beside its title; the delete list names each save
    // by its title alone, never by its folder.
    for (size_t i = 0; i < offered_.size(); ++i)
      v.lines.push_back(mode() == SCE_UTILITY_SAVEDATA_DELETE ? titles_[i] : offered_[i] + "  " + titles_[i]);
    v.lines.insert(v.lines.end(), described_.begin(), described_.end());
    v.buttons = {"決定", "戻る"};
    v.list = isList() || mode() == SCE_UTILITY_SAVEDATA_DELETE;
    v.selected = v.list ? selected_ : 0;
    return v;
  }

 private:
  bool finish(int result) {
    p()->base.result = result;
    return true;
  }

  // The block's names, checked: each terminated inside its field and usable as a folder name.
  bool readNames() {
    SceUtilitySavedataParam* b = p();
    if (!fieldText(b->gameName, sizeof b->gameName, &gameName_) || !safeSaveName(gameName_, false)) return false;
    if (!fieldText(b->saveName, sizeof b->saveName, &saveName_) || !safeSaveName(saveName_, false)) return false;
    if (mode() != SCE_UTILITY_SAVEDATA_DELETE) {
      if (!fieldText(b->fileName, sizeof b->fileName, &fileName_) || !safeSaveName(fileName_, true)) return false;
      if (gameName_.empty()) return false;
    }
    listNames_.clear();
    if (!isList()) return true;
    const SceUtilitySavedataSaveName* list = b->saveNameList.get();
    for (int i = 0;; ++i) {
      if (i == kMaxListEntries || !platform::memory::validRange(list + i, sizeof *list)) return false;
      std::string name;
      if (!fieldText(list[i], sizeof *list, &name) || !safeSaveName(name, false)) return false;
      if (name.empty()) break;
      listNames_.push_back(name);
    }
    return true;
  }

  // The entries the player chooses from: in list load and list delete the listed saves that
  // exist, in list save every listed name, in delete every save of the game (of all games when
  // the game name is empty).
  void listEntries() {
    if (mode() == SCE_UTILITY_SAVEDATA_DELETE) {
      SceUID fd = sceIoDopen(kRoot.c_str());
      std::vector<std::string> folders;
      SceIoDirent entry{};
      while (fd >= 0 && sceIoDread(fd, &entry) > 0) {
        std::string name = entry.d_name;
        if ((entry.d_stat.st_mode & SCE_STM_FDIR) && safeSaveName(name, false) && !name.empty() &&
            name.compare(0, gameName_.size(), gameName_) == 0)
          folders.push_back(name);
        entry = {};
      }
      if (fd >= 0) sceIoDclose(fd);
      std::sort(folders.begin(), folders.end());
      for (const std::string& f : folders) addEntry(f, f);
      return;
    }
    if (!isList()) return;
    for (const std::string& name : listNames_) {
      recoverSave(gameName_ + name);
      bool there = exists(kRoot + gameName_ + name);
      if (there || mode() == SCE_UTILITY_SAVEDATA_LISTSAVE) addEntry(name, gameName_ + name);
    }
  }

  void addEntry(const std::string& name, const std::string& folder) {
    offered_.push_back(name);
    SaveInfo info;
    const bool read = storedInfo(folder, &info);
    std::string title = mode() == SCE_UTILITY_SAVEDATA_DELETE ? joined(info.title, info.savedataTitle) : info.savedataTitle;
    titles_.push_back(read ? title : exists(kRoot + folder) ? "(壊れたデータ)" : "(新しいデータ)");
  }

  static bool storedInfo(const std::string& folder, SaveInfo* info) {
    std::string text;
    return readFile(kRoot + folder + "/" + kInfoFile, kMaxInfoSize, &text) == 0 && parseSaveInfo(text, info);
  }

  static std::string joined(const std::string& a, const std::string& b) {
    return a.empty() || b.empty() ? a + b : a + "  " + b;
  }

  // What a single save's dialog tells of the save: its title, save title and detail lines, as the
  // block gives them for a save and as they were stored for a load.
  void describeSave() {
    described_.clear();
    if (isList() || mode() == SCE_UTILITY_SAVEDATA_DELETE || !paramsValid_) return;
    SaveInfo info;
    const SceUtilitySavedataSFOParam& sfo = p()->sfoParam;
    const bool saving = mode() == SCE_UTILITY_SAVEDATA_AUTOSAVE || mode() == SCE_UTILITY_SAVEDATA_SAVE;
    const bool known =
        saving ? fieldText(sfo.title, sizeof sfo.title, &info.title) &&
                     fieldText(sfo.savedataTitle, sizeof sfo.savedataTitle, &info.savedataTitle) &&
                     fieldText(sfo.detail, sizeof sfo.detail, &info.detail)
               : platform::io::memoryStickInserted() && (recoverSave(gameName_ + saveName_), storedInfo(gameName_ + saveName_, &info));
    if (!known) return;
    for (const std::string* text : {&info.title, &info.savedataTitle})
      if (!text->empty()) described_.push_back(*text);
    std::istringstream detail(info.detail);
    for (std::string line; std::getline(detail, line);)
      if (!line.empty()) described_.push_back(line);
  }

  // Carries out the request on the chosen entry (-1: the focused one). Always ends the dialog.
  bool run(Fault fault, int choice) {
    const Codes& c = codes();
    if (!paramsValid_) return finish(c.param);
    if (!platform::io::memoryStickInserted()) return finish(c.noMs);
    std::string folder = gameName_ + saveName_;
    if (isList() || mode() == SCE_UTILITY_SAVEDATA_DELETE) {
      if (offered_.empty()) return finish(mode() == SCE_UTILITY_SAVEDATA_LISTSAVE ? c.param : c.noData);
      const std::string& name = offered_[size_t(choice < 0 ? selected_ : choice)];
      if (mode() == SCE_UTILITY_SAVEDATA_DELETE) {
        folder = name;
      } else {
        folder = gameName_ + name;
        std::memset(p()->saveName, 0, sizeof p()->saveName);
        std::memcpy(p()->saveName, name.data(), name.size());
      }
    }
    if (fault == Fault::Removed) platform::io::setMemoryStickInserted(false);
    switch (mode()) {
      case SCE_UTILITY_SAVEDATA_AUTOLOAD:
      case SCE_UTILITY_SAVEDATA_LOAD:
      case SCE_UTILITY_SAVEDATA_LISTLOAD: return finish(load(folder));
      case SCE_UTILITY_SAVEDATA_AUTOSAVE:
      case SCE_UTILITY_SAVEDATA_SAVE:
      case SCE_UTILITY_SAVEDATA_LISTSAVE: return finish(save(folder, fault));
      default: return finish(erase(folder, fault));
    }
  }

  std::string keyDigest() const { return md5Hex(md5(p()->key, sizeof p()->key)); }

  int load(const std::string& folder) {
    const Codes& c = kLoadCodes;
    SceUtilitySavedataParam* b = p();
    recoverSave(folder);
    std::string dir = kRoot + folder;
    bool isDir = false;
    if (!exists(dir, &isDir)) return platform::io::memoryStickInserted() ? c.noData : c.eject;
    if (!isDir) return c.broken;
    std::string text, data;
    SaveInfo info;
    int r = readFile(dir + "/" + kInfoFile, kMaxInfoSize, &text);
    if (r < 0) return failureOf(r, c);
    if (r > 0 || !parseSaveInfo(text, &info)) return c.broken;
    if (!sameName(info.dataFile, fileName_) || info.keyMd5 != keyDigest()) return c.broken;
    if (info.dataSize > b->dataBufSize) return c.param;
    if (!platform::memory::validRange(b->dataBuf.get(), b->dataBufSize)) return c.param;
    r = readFile(dir + "/" + info.dataFile, size_t(info.dataSize), &data);
    if (r < 0) return failureOf(r, c);
    if (r > 0 || data.size() != info.dataSize || md5Hex(md5(data.data(), data.size())) != info.dataMd5)
      return c.broken;
    if (int e = loadExtras(dir); e != 0) return e;
    std::memcpy(b->dataBuf.get(), data.data(), data.size());
    b->dataSize = SceSize(data.size());
    copyText(b->sfoParam.title, sizeof b->sfoParam.title, info.title);
    copyText(b->sfoParam.savedataTitle, sizeof b->sfoParam.savedataTitle, info.savedataTitle);
    copyText(b->sfoParam.detail, sizeof b->sfoParam.detail, info.detail);
    b->sfoParam.parentalLevel = uint8_t(info.parentalLevel);
    return 0;
  }

  // The pictures and sound into the records that have a buffer; a file larger than its buffer is
  // not loaded (size 0), one beyond any sensible size makes the save broken.
  int loadExtras(const std::string& dir) {
    for (const ExtraFile& f : kExtraFiles) {
      SceUtilitySavedataFileData& rec = p()->*f.record;
      if (!rec.buf || rec.bufSize == 0) continue;
      rec.size = 0;
      std::string bytes;
      int r = readFile(dir + "/" + f.name, kMaxExtraFileSize, &bytes);
      if (r < 0) return failureOf(r, kLoadCodes);
      if (r == 2) return kLoadCodes.broken;
      if (r == 1 || bytes.size() > rec.bufSize || !platform::memory::validRange(rec.buf.get(), rec.bufSize)) continue;
      std::memcpy(rec.buf.get(), bytes.data(), bytes.size());
      rec.size = SceSize(bytes.size());
    }
    return 0;
  }

  static void copyText(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
  }

  // The files of the save to write: name, bytes, size. False when a record is inconsistent.
  bool collectFiles(std::vector<std::pair<std::string, std::string>>* files) {
    SceUtilitySavedataParam* b = p();
    if (b->dataSize > b->dataBufSize || !platform::memory::validRange(b->dataBuf.get(), b->dataSize)) return false;
    files->push_back({fileName_, std::string(static_cast<const char*>(b->dataBuf.get()), b->dataSize)});
    const SceUtilitySavedataFileData* icon0 = &b->icon0FileData;
    // In a list save the new entry's icon stands in for a missing icon.
    if (mode() == SCE_UTILITY_SAVEDATA_LISTSAVE && !icon0->buf && b->newData &&
        platform::memory::validRange(b->newData.get(), sizeof(SceUtilitySavedataListSaveNewData)))
      icon0 = &b->newData.get()->icon0;
    for (const ExtraFile& f : kExtraFiles) {
      const SceUtilitySavedataFileData& rec = f.record == &SceUtilitySavedataParam::icon0FileData ? *icon0 : b->*f.record;
      if (!rec.buf || rec.size == 0) continue;
      if (rec.size > rec.bufSize || rec.size > kMaxExtraFileSize || !platform::memory::validRange(rec.buf.get(), rec.size))
        return false;
      files->push_back({f.name, std::string(static_cast<const char*>(rec.buf.get()), rec.size)});
    }
    std::string title, savedataTitle, detail;
    const SceUtilitySavedataSFOParam& sfo = b->sfoParam;
    if (!fieldText(sfo.title, sizeof sfo.title, &title) ||
        !fieldText(sfo.savedataTitle, sizeof sfo.savedataTitle, &savedataTitle) ||
        !fieldText(sfo.detail, sizeof sfo.detail, &detail) || sfo.parentalLevel > 11)
      return false;
    SaveInfo info{title, savedataTitle, detail, sfo.parentalLevel, fileName_, b->dataSize,
                  md5Hex(md5(b->dataBuf.get(), b->dataSize)), keyDigest()};
    files->push_back({kInfoFile, formatSaveInfo(info)});  // last: a save without it is not whole
    return true;
  }

  int save(const std::string& folder, Fault fault) {
    const Codes& c = kSaveCodes;
    if (fault == Fault::Protected) return c.protect;
    std::vector<std::pair<std::string, std::string>> files;
    if (!collectFiles(&files)) return c.param;
    int64_t needed = 32768;  // the folder itself
    for (const auto& f : files) needed += (int64_t(f.second.size()) + 32767) / 32768 * 32768;
    int64_t available = freeBytes();
    if (available < 0) return platform::io::memoryStickInserted() ? c.access : c.eject;
    if (available < needed) return c.noSpace;

    sceIoMkdir("ms0:/PSP", 0777);
    sceIoMkdir(kRoot.c_str(), 0777);
    std::string dir = kRoot + folder, fresh = dir + kNewSuffix, old = dir + kOldSuffix;
    recoverSave(folder);
    if (exists(fresh)) removeFolder(fresh);
    int r = sceIoMkdir(fresh.c_str(), 0777);
    for (size_t i = 0; r >= 0 && i < files.size(); ++i) {
      const auto& [name, bytes] = files[i];
      r = writeFile(fresh + "/" + name, bytes.data(), bytes.size(), i == 0 ? fault : Fault::None);
    }
    if (r >= 0 && exists(dir)) {
      if (exists(old)) removeFolder(old);
      r = sceIoRename(dir.c_str(), old.c_str());
    }
    if (r >= 0) r = sceIoRename(fresh.c_str(), dir.c_str());
    if (r < 0) {
      removeFolder(fresh);
      recoverSave(folder);
      return failureOf(r, c);
    }
    if (exists(old)) removeFolder(old);
    return 0;
  }

  int erase(const std::string& folder, Fault fault) {
    const Codes& c = kDeleteCodes;
    if (fault == Fault::Protected) return c.protect;
    recoverSave(folder);
    std::string dir = kRoot + folder;
    if (!exists(dir)) return platform::io::memoryStickInserted() ? c.noData : c.eject;
    int r = removeFolder(dir);
    return r < 0 ? failureOf(r, c) : 0;
  }

  bool paramsValid_ = false;
  std::string gameName_, saveName_, fileName_;
  std::vector<std::string> listNames_;
  std::vector<std::string> offered_;  // save names (folder names in delete mode)
  std::vector<std::string> titles_;
  std::vector<std::string> described_;  // the single save's texts
  int selected_ = 0;
};

SavedataDialog& interactive() {
  static SavedataDialog* d = new SavedataDialog("savedata");
  return *d;
}

SavedataDialog& automatic() {
  static SavedataDialog* d = new SavedataDialog("savedata-auto");
  return *d;
}

SavedataDialog* current = nullptr;

}  // namespace
}  // namespace platform::system

namespace ps = platform::system;

int sceUtilitySavedataInitStart(SceUtilitySavedataParam* params) {
  ps::SavedataDialog* d = &ps::interactive();
  if (platform::memory::validRange(params, sizeof *params) && params->mode <= SCE_UTILITY_SAVEDATA_AUTOSAVE)
    d = &ps::automatic();
  int r = d->initStart(params ? &params->base : nullptr, sizeof *params);
  if (r == 0) ps::current = d;
  return r;
}

int sceUtilitySavedataGetStatus() { return ps::current ? ps::current->status() : SCE_UTILITY_STATUS_NONE; }
int sceUtilitySavedataUpdate(int frames) {
  return ps::current ? ps::current->update(frames) : SCE_UTILITY_ERROR_INVALID_STATUS;
}
int sceUtilitySavedataShutdownStart() {
  return ps::current ? ps::current->shutdownStart() : SCE_UTILITY_ERROR_INVALID_STATUS;
}
