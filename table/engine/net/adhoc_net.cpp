// The network libraries and the ad-hoc control's connection state.
#include "table/engine/net/adhoc_net.h"

#include <cstring>

#include "platform/net/net.h"
#include "platform/system/utility.h"

namespace {

// Restarts the network libraries and tracks one ad-hoc connection in state_. Connect starts it
// directly or through the dialog: a direct connection is completed by the control's event in
// HandleEvent, a dialog connection by Update, which polls the dialog until it is gone. Errors lead
// to a message dialog or straight to Disconnect. Update has to be called regularly, since it also
// finishes disconnecting and closes the error dialog.
constexpr int kActionConnectAdhoc = 2;

int PlatformCtlState() {
  // If the query leaves the variable untouched, the answer is disconnected.
  int state = SCE_NET_ADHOCCTL_STATE_DISCONNECTED;
  sceNetAdhocctlGetState(&state);
  return state;
}

}  // namespace

NetconfDialog::NetconfDialog() = default;

int NetconfDialog::Start(const char* groupName) {
  std::memset(params_.get(), 0, sizeof *params_);
  FillDialogCommon(&params_->base, sizeof *params_);
  params_->action = kActionConnectAdhoc;
  std::memset(adhoc_.get(), 0, sizeof *adhoc_);
  // Copies the full field size, so the caller's name must have that many readable bytes even when
  // it is shorter.
  std::memcpy(adhoc_->groupName, groupName, sizeof adhoc_->groupName);
  // The dialog works on these blocks while it runs; as members they outlive this call.
  params_->adhocParam = adhoc_.get();
  return sceUtilityNetconfInitStart(params_.get());
}

void NetconfDialog::Update(int frames) {
  switch (sceUtilityNetconfGetStatus()) {
    case SCE_UTILITY_STATUS_RUNNING: sceUtilityNetconfUpdate(frames); break;
    // Finished is not the end: the dialog still has to be shut down, and AdhocCtl::Update waits
    // for the status none before it reads the result.
    case SCE_UTILITY_STATUS_FINISHED: sceUtilityNetconfShutdownStart(); break;
    default: break;
  }
}

int NetconfDialog::GetStatus() const { return sceUtilityNetconfGetStatus(); }
int NetconfDialog::GetResult() const { return params_->base.result; }

NetLibGuard::~NetLibGuard() { sceNetTerm(); }
AdhocLibGuard::~AdhocLibGuard() { sceNetAdhocTerm(); }

AdhocCtl::~AdhocCtl() {
  RemoveHandler();
  sceNetAdhocctlTerm();
}

void AdhocCtl::RemoveHandler() {
  // The id is negative when no handler is installed, so the destructor and Restart can both call
  // this.
  if (handlerId_ < 0) return;
  sceNetAdhocctlDelHandler(handlerId_);
  handlerId_ = -1;
}

// Takes the libraries down in reverse order of their start, with the handler removed first so that
// no event arrives during the teardown.
void AdhocCtl::Restart(const char* productCode, const AdhocNetInitParams& net, const AdhocCtlInitParams& ctl,
                       const AdhocCtlHandler& handler, const AdhocCtlHandler& fallback) {
  state_ = kDisconnecting;
  sceNetAdhocctlExitGameMode();
  RemoveHandler();
  sceNetAdhocctlTerm();
  sceNetAdhocTerm();
  sceNetTerm();
  sceNetInit(net.poolSize, net.calloutPriority, net.calloutStack, net.interruptPriority, net.interruptStack);
  sceNetAdhocInit();
  state_ = kDisconnected;
  viaDialog_ = 1;
  showErrors_ = 1;
  lastError_ = 0;
  SceNetAdhocctlAdhocId product{};
  std::memcpy(product.productId, productCode, sizeof product.productId);
  // On failure no handler is installed, and HasHandler then returns false.
  if (sceNetAdhocctlInit(ctl.stackSize, ctl.priority, &product) < 0) return;
  const AdhocCtlHandler& chosen = handler.function ? handler : fallback;
  // Function and argument come from the same pair. They are set before the handler is added,
  // because an event may arrive from then on.
  handlerFn_ = chosen.function;
  handlerArg_ = chosen.argument;
  const int id = sceNetAdhocctlAddHandler(EventEntry, this);
  handlerId_ = id < 0 ? -1 : id;
}

int AdhocCtl::Connect(const char* groupName, bool viaDialog) {
  viaDialog_ = viaDialog ? 1 : 0;
  // Set before the start call, so an event that comes during it already finds the connecting
  // state.
  state_ = kConnecting;
  return viaDialog ? netconf_.Start(groupName) : sceNetAdhocctlConnect(groupName);
}

void AdhocCtl::BeginGameModeEntry() {
  // Without the dialog flag, Update leaves the state alone and an error event may open the message
  // dialog.
  viaDialog_ = 0;
  state_ = kConnecting;
}

void AdhocCtl::EventEntry(int event, int error, void* arg) { static_cast<AdhocCtl*>(arg)->HandleEvent(event, error); }

void AdhocCtl::HandleEvent(int event, int error) {
  // Kept for Update, which shows it when the dialog reports success without a connection. A later
  // event overwrites it.
  lastError_ = error;
  switch (event) {
    case SCE_NET_ADHOCCTL_EVENT_ERROR:
      if (!showErrors_) {
        // With error display off, the connection is ended without a message.
        Disconnect();
      } else if (state_ == kDisconnected || state_ == kConnected || (state_ == kConnecting && !viaDialog_)) {
        // While the dialog connects, its own result decides.
        ShowErrorDialog(error);
      }
      break;
    case SCE_NET_ADHOCCTL_EVENT_CONNECT:
      // In the dialog case the state waits until the dialog has closed, which Update detects.
      if (!viaDialog_) state_ = kConnected;
      break;
    case SCE_NET_ADHOCCTL_EVENT_DISCONNECT: state_ = kDisconnected; break;
    case SCE_NET_ADHOCCTL_EVENT_GAMEMODE: state_ = kConnected; break;
    default: break;
  }
  if (handlerFn_) handlerFn_(event, error, handlerArg_);
  else OnEvent(event, error);
}

void AdhocCtl::OnEvent(int, int) {}

void AdhocCtl::ShowErrorDialog(int code) {
  // A code that is not a platform error, such as 0, gets the general text instead.
  if (MsgDialog::IsPlatformError(static_cast<unsigned>(code))) msgDialog_.ShowError(static_cast<unsigned>(code));
  else msgDialog_.ShowText(kErrorText, MsgDialog::kText, 0);
  state_ = kErrorDialog;
}

void AdhocCtl::Disconnect() {
  // The platform is asked because state_ may lag behind it. If it is still connected, the
  // disconnect event or Update completes the change.
  if (PlatformCtlState() != SCE_NET_ADHOCCTL_STATE_DISCONNECTED) {
    state_ = kDisconnecting;
    sceNetAdhocctlDisconnect();
  } else {
    state_ = kDisconnected;
  }
}

void AdhocCtl::LeaveGroup() {
  state_ = kDisconnecting;
  // Game mode is left before the control is disconnected.
  sceNetAdhocctlExitGameMode();
  Disconnect();
}

void AdhocCtl::Update(int frames) {
  switch (state_) {
    case kDisconnecting:
      if (PlatformCtlState() == SCE_NET_ADHOCCTL_STATE_DISCONNECTED) state_ = kDisconnected;
      break;
    case kErrorDialog:
      msgDialog_.Update(frames);
      // The connection is ended only after the player has closed the message.
      if (msgDialog_.GetStatus() == SCE_UTILITY_STATUS_NONE) Disconnect();
      break;
    case kConnecting:
      if (!viaDialog_) break;
      netconf_.Update(frames);
      if (netconf_.GetStatus() != SCE_UTILITY_STATUS_NONE) break;
      if (netconf_.GetResult() != SCE_UTILITY_RESULT_OK) Disconnect();
      else if (PlatformCtlState() == SCE_NET_ADHOCCTL_STATE_CONNECTED) state_ = kConnected;
      else ShowErrorDialog(lastError_);  // the dialog says connected, the platform does not
      break;
    default: break;
  }
}

AdhocNet::~AdhocNet() = default;
void AdhocNet::Idle() {}
