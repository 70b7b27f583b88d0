// The three network libraries the table games' ad-hoc play needs (network core, ad-hoc, ad-hoc
// control), started and stopped in order, and the ad-hoc control's connection state: connecting
// through the network configuration dialog or directly, the control's events, and its error dialog.
#pragma once

#include <cstdint>

#include "table/engine/screens/msg_dialog.h"
#include "table/engine/system/console_block.h"

struct SceUtilityNetconfParam;
struct SceUtilityNetconfAdhoc;

struct AdhocNetInitParams {
  int poolSize;  // bytes
  int calloutPriority, calloutStack, interruptPriority, interruptStack;  // stacks in bytes
};

struct AdhocCtlInitParams {
  int stackSize;  // bytes
  int priority;
};

using AdhocCtlHandlerFn = void (*)(int event, int error, void* arg);
struct AdhocCtlHandler {
  AdhocCtlHandlerFn function;
  void* argument;
};

// The network configuration dialog for an ad-hoc connection.
class NetconfDialog : public SystemParam {
 public:
  NetconfDialog();
  virtual ~NetconfDialog() = default;
  // Starts the dialog's connection to the group (8 bytes): the platform's result.
  int Start(const char* groupName);
  // One frame: the platform's update while visible, the shutdown once it has its result.
  void Update(int frames);
  int GetStatus() const;
  int GetResult() const;

 private:
  ConsoleBlock<SceUtilityNetconfParam> params_;
  ConsoleBlock<SceUtilityNetconfAdhoc> adhoc_;
};

// Each guard ends its library when destroyed, so the three end exactly once, in reverse order.
class NetLibGuard {
 public:
  NetLibGuard() = default;
  virtual ~NetLibGuard();
  NetLibGuard(const NetLibGuard&) = delete;
  NetLibGuard& operator=(const NetLibGuard&) = delete;
};

class AdhocLibGuard : public NetLibGuard {
 public:
  ~AdhocLibGuard() override;
};

class AdhocCtl : public AdhocLibGuard {
 public:
  enum State { kDisconnected = 0, kConnecting = 1, kConnected = 2, kDisconnecting = 3, kErrorDialog = 5 };
  static constexpr const char* kErrorText = "通信中にエラーが発生しました。";

  AdhocCtl() = default;
  ~AdhocCtl() override;

  // Ends and starts again the three libraries and installs the event handler: the game's
  // handler, or `fallback` when the game gave none.
  void Restart(const char* productCode, const AdhocNetInitParams& net, const AdhocCtlInitParams& ctl,
               const AdhocCtlHandler& handler, const AdhocCtlHandler& fallback);
  // Starts a connection to the group (8 bytes): through the dialog, or directly. The platform's
  // result of the start.
  int Connect(const char* groupName, bool viaDialog);
  // Marks the control as connecting for game-mode entry (the game-mode event ends it).
  void BeginGameModeEntry();
  void Update(int frames);
  void LeaveGroup();
  // Ends a connection: state 3 while the platform still is connected, else 0.
  void Disconnect();
  // The event handler's body (event, error): the state, then the handler function.
  void HandleEvent(int event, int error);

  int GetState() const { return state_; }
  void SetShowErrors(bool on) { showErrors_ = on ? 1 : 0; }
  int GetLastError() const { return lastError_; }
  bool HasHandler() const { return handlerId_ >= 0; }
  const MsgDialog& GetMsgDialog() const { return msgDialog_; }

 protected:
  virtual void OnEvent(int event, int error);

 private:
  static void EventEntry(int event, int error, void* arg);
  void RemoveHandler();
  void ShowErrorDialog(int code);

  int32_t lastError_ = 0;
  NetconfDialog netconf_;
  int32_t handlerId_ = -1;
  void* handlerArg_ = nullptr;
  uint8_t viaDialog_ = 1;
  volatile int32_t state_ = kDisconnected;
  uint8_t showErrors_ = 1;
  AdhocCtlHandlerFn handlerFn_ = nullptr;
  MsgDialog msgDialog_;
};

class AdhocNet : public AdhocCtl {
 public:
  ~AdhocNet() override;
  virtual void Idle();
};
