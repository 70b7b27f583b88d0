// The network configuration, game-sharing and on-screen keyboard dialogs: their states and
// results, as the input script or the pad answers them. What they do on the network is the
// network service's.
#include <cstdlib>
#include <cstring>

#include "platform/system/dialog.h"

namespace platform::system {

// Set by the network service when its ad-hoc control starts: what the dialogs do on the network.
int (*netconfAdhocConnect)(const char* group) = nullptr;
int (*gameSharingSend)(const char* path) = nullptr;

namespace {

// "ok" gives result 0, "cancel" 1, a hexadecimal code that code.
bool resultOf(const std::vector<std::string>& words, int* result) {
  if (words.size() != 1) return false;
  if (words[0] == "ok") return *result = SCE_UTILITY_RESULT_OK, true;
  if (words[0] == "cancel") return *result = SCE_UTILITY_RESULT_CANCEL, true;
  char* end = nullptr;
  unsigned long code = std::strtoul(words[0].c_str(), &end, 16);
  if (words[0].rfind("0x", 0) != 0 || *end != '\0' || code > 0xFFFFFFFFul) return false;
  *result = int(uint32_t(code));
  return true;
}

// A dialog whose only outcome is the result word.
class ResultDialog : public Dialog {
 public:
  ResultDialog(const char* name, const char* title) : Dialog(name), title_(title) {}

 protected:
  int begin() override { return 0; }
  bool answer(const std::vector<std::string>& words) override {
    int result;
    if (!resultOf(words, &result)) return false;
    common_->result = result;
    return true;
  }
  bool padStep(uint32_t pressed) override {
    if (pressed & confirmBit()) return common_->result = SCE_UTILITY_RESULT_OK, true;
    if (pressed & cancelBit()) return common_->result = SCE_UTILITY_RESULT_CANCEL, true;
    return false;
  }
  DialogView view() const override { return {title_, {}, {"OK"}, false, 0}; }

 private:
  std::string title_;
};

// The on-screen keyboard: "ok TEXT..." puts the text (UTF-8, as 16-bit characters) into the
// first entry's output, "cancel" leaves it.
class KeyboardDialog : public Dialog {
 public:
  KeyboardDialog() : Dialog("osk") {}

 protected:
  SceUtilityOskParam* params() const { return reinterpret_cast<SceUtilityOskParam*>(common_); }

  int begin() override {
    SceUtilityOskParam* p = params();
    if (p->dataCount < 1) return SCE_UTILITY_ERROR_INVALID_PARAM_ADDR;
    SceUtilityOskData* d = p->data.get();
    if (!platform::memory::validRange(d, sizeof *d)) return SCE_UTILITY_ERROR_INVALID_PARAM_ADDR;
    if (d->outTextLength < 1 || !platform::memory::validRange(d->outText.get(), size_t(d->outTextLength) * 2))
      return SCE_UTILITY_ERROR_INVALID_PARAM_ADDR;
    return 0;
  }

  bool answer(const std::vector<std::string>& words) override {
    if (words.size() == 1 && words[0] == "cancel") return finish(nullptr);
    if (words.empty() || words[0] != "ok") return false;
    std::string text;
    for (size_t i = 1; i < words.size(); ++i) text += (i > 1 ? " " : "") + words[i];
    return finish(&text);
  }

  bool padStep(uint32_t pressed) override {
    if (pressed & cancelBit()) return finish(nullptr);
    return false;  // typing needs the window's keyboard, which is not wired to the dialog
  }

  DialogView view() const override { return {"キーボード", {}, {"OK"}, false, 0}; }

 private:
  bool finish(const std::string* text) {
    SceUtilityOskData* d = params()->data.get();
    common_->result = text ? SCE_UTILITY_RESULT_OK : SCE_UTILITY_RESULT_CANCEL;
    d->result = text ? 2 : 1;
    if (!text) return true;
    uint16_t* out = d->outText.get();
    int n = 0;
    for (size_t i = 0; i < text->size() && n + 1 < d->outTextLength;) {
      uint8_t c = uint8_t((*text)[i]);
      int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      uint32_t code = len == 1 ? c : c & (0x3F >> (len - 1));
      for (int j = 1; j < len && i + j < text->size(); ++j) code = code << 6 | (uint8_t((*text)[i + j]) & 0x3F);
      i += len;
      out[n++] = code <= 0xFFFF ? uint16_t(code) : uint16_t(0xFFFD);
    }
    out[n] = 0;
    return true;
  }
};

// A result dialog that acts on the network once it is confirmed; a failure becomes its result.
class NetworkDialog : public ResultDialog {
 public:
  using ResultDialog::ResultDialog;

 protected:
  bool answer(const std::vector<std::string>& words) override { return ResultDialog::answer(words) && act(); }
  bool padStep(uint32_t pressed) override { return ResultDialog::padStep(pressed) && act(); }
  virtual int effect() = 0;

 private:
  bool act() {
    if (common_->result == SCE_UTILITY_RESULT_OK) {
      int r = effect();
      if (r < 0) common_->result = r;
    }
    return true;
  }
};

// Action 2 connects to the ad-hoc group named in the block.
class NetconfDialog : public NetworkDialog {
 public:
  NetconfDialog() : NetworkDialog("netconf", "ネットワーク設定") {}

 protected:
  SceUtilityNetconfParam* params() const { return reinterpret_cast<SceUtilityNetconfParam*>(common_); }
  int begin() override {
    if (params()->action == 2 && !platform::memory::validRange(params()->adhocParam.get(), sizeof(SceUtilityNetconfAdhoc)))
      return SCE_UTILITY_ERROR_INVALID_PARAM_ADDR;
    return 0;
  }
  int effect() override {
    if (params()->action != 2 || !netconfAdhocConnect) return 0;
    char group[9] = {};
    std::memcpy(group, params()->adhocParam.get()->groupName, 8);
    return netconfAdhocConnect(group);
  }
};

// Sends the package file to the other consoles of the group.
class SharingDialog : public NetworkDialog {
 public:
  SharingDialog() : NetworkDialog("gamesharing", "ゲームシェアリング") {}

 protected:
  SceUtilityGameSharingParam* params() const { return reinterpret_cast<SceUtilityGameSharingParam*>(common_); }
  int begin() override {
    const char* path = params()->filePath.get();
    if (params()->dataType == 1 && (!path || !platform::memory::validRange(path, 1)))
      return SCE_UTILITY_ERROR_INVALID_PARAM_ADDR;
    return 0;
  }
  int effect() override {
    if (params()->dataType != 1 || !gameSharingSend) return 0;
    return gameSharingSend(params()->filePath.get());
  }
};

NetconfDialog& netconf() {
  static NetconfDialog* d = new NetconfDialog;
  return *d;
}
SharingDialog& sharing() {
  static SharingDialog* d = new SharingDialog;
  return *d;
}
KeyboardDialog& keyboard() {
  static KeyboardDialog* d = new KeyboardDialog;
  return *d;
}

}  // namespace
}  // namespace platform::system

namespace ps = platform::system;

int sceUtilityNetconfInitStart(SceUtilityNetconfParam* p) {
  return ps::netconf().initStart(p ? &p->base : nullptr, sizeof *p);
}
int sceUtilityNetconfGetStatus() { return ps::netconf().status(); }
int sceUtilityNetconfUpdate(int frames) { return ps::netconf().update(frames); }
int sceUtilityNetconfShutdownStart() { return ps::netconf().shutdownStart(); }

int sceUtilityGameSharingInitStart(SceUtilityGameSharingParam* p) {
  return ps::sharing().initStart(p ? &p->base : nullptr, sizeof *p);
}
int sceUtilityGameSharingGetStatus() { return ps::sharing().status(); }
int sceUtilityGameSharingUpdate(int frames) { return ps::sharing().update(frames); }
int sceUtilityGameSharingShutdownStart() { return ps::sharing().shutdownStart(); }

int sceUtilityOskInitStart(SceUtilityOskParam* p) {
  return ps::keyboard().initStart(p ? &p->base : nullptr, sizeof *p);
}
int sceUtilityOskGetStatus() { return ps::keyboard().status(); }
int sceUtilityOskUpdate(int frames) { return ps::keyboard().update(frames); }
int sceUtilityOskShutdownStart() { return ps::keyboard().shutdownStart(); }
