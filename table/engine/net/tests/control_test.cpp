// The network libraries and the ad-hoc control: restart order, connecting through the dialog,
// control events and the error dialog.
#include "table/engine/net/adhoc_net.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/utility.h"
#include "table/engine/net/tests/fakes.h"

namespace {

using namespace adhoctest;
using Calls = std::vector<std::string>;

constexpr int kPlatformError = static_cast<int>(0x80410B03);  // the wireless switch is off
constexpr int kOtherError = 0x1234;

std::vector<std::pair<int, int>> gEvents;
void Handler(int event, int error, void*) { gEvents.push_back({event, error}); }

void Restart(AdhocNet& net) {
  net.Restart("QRTZ40029", {524288, 28, 2048, 28, 2048}, {8192, 29}, {Handler, nullptr}, {nullptr, nullptr});
}

// The dialog started by Connect ends with `result`.
void EndDialog(AdhocNet& net, int result, int platformState) {
  net.Update(1);
  fakes().netconfStatus = SCE_UTILITY_STATUS_NONE;
  static_cast<SceUtilityNetconfParam*>(fakes().netconfParams)->base.result = result;
  fakes().platformCtlState = platformState;
  net.Update(1);
}

class Control : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFakes();
    gEvents.clear();
  }
};

TEST_F(Control, RestartEndsTheLibrariesInOrderAndStartsThemAgain) {
  InConsole([] {
    AdhocNet net;
    Restart(net);
    EXPECT_TRUE(net.HasHandler());
    fakes().platformCtlState = SCE_NET_ADHOCCTL_STATE_CONNECTED;
    TakeCalls();
    Restart(net);
    EXPECT_EQ(TakeCalls(), (Calls{"exitGameMode", "delHandler 7", "ctlTerm", "adhocTerm", "netTerm", "netInit", "adhocInit",
                                  "ctlInit QRTZ40029", "addHandler"}));
    EXPECT_EQ(net.GetState(), AdhocCtl::kDisconnected);
    // Handler id 0 is a handler like any other.
    fakes().handlerId = 0;
    Restart(net);
    TakeCalls();
    Restart(net);
    EXPECT_EQ(TakeCalls()[1], "delHandler 0");
    // A control library that does not start gets no handler.
    fakes().ctlInitResult = -1;
    Restart(net);
    EXPECT_FALSE(net.HasHandler());
    TakeCalls();
  });
  // Destruction ends each library once, the control first.
  EXPECT_EQ(TakeCalls(), (Calls{"ctlTerm", "adhocTerm", "netTerm"}));
}

TEST_F(Control, DialogDecidesTheConnection) {
  InConsole([] {
    const struct {
      const char* what;
      int result, platformState, state;
      const char* message;
    } cases[] = {
        {"connected", SCE_UTILITY_RESULT_OK, SCE_NET_ADHOCCTL_STATE_CONNECTED, AdhocCtl::kConnected, ""},
        {"cancelled", SCE_UTILITY_RESULT_CANCEL, SCE_NET_ADHOCCTL_STATE_DISCONNECTED, AdhocCtl::kDisconnected, ""},
        {"cancelled while connected", SCE_UTILITY_RESULT_CANCEL, SCE_NET_ADHOCCTL_STATE_CONNECTED,
         AdhocCtl::kDisconnecting, ""},
        {"ok but not connected", SCE_UTILITY_RESULT_OK, SCE_NET_ADHOCCTL_STATE_DISCONNECTED, AdhocCtl::kErrorDialog,
         "error 80410b03"},
    };
    for (const auto& c : cases) {
      ResetFakes();
      AdhocNet net;
      Restart(net);
      net.Connect("REVERSI\0", true);
      // While the dialog runs, neither an error nor the connection changes anything.
      net.HandleEvent(SCE_NET_ADHOCCTL_EVENT_CONNECT, 0);
      net.HandleEvent(SCE_NET_ADHOCCTL_EVENT_ERROR, kPlatformError);  // the code the error dialog shows
      EXPECT_EQ(net.GetState(), AdhocCtl::kConnecting) << c.what;
      EXPECT_TRUE(fakes().messages.empty()) << c.what;
      net.SetShowErrors(false);  // the dialog's own failure shows its error all the same
      EndDialog(net, c.result, c.platformState);
      EXPECT_EQ(net.GetState(), c.state) << c.what;
      EXPECT_EQ(fakes().messages.empty() ? "" : fakes().messages[0], std::string(c.message)) << c.what;
    }
  });
}

TEST_F(Control, ErrorsWhileConnectedShowTheDialogOrDisconnectSilently) {
  InConsole([] {
    AdhocNet net;
    Restart(net);
    net.Connect("REVERSI\0", false);
    net.HandleEvent(SCE_NET_ADHOCCTL_EVENT_CONNECT, 0);
    EXPECT_EQ(net.GetState(), AdhocCtl::kConnected);
    net.HandleEvent(SCE_NET_ADHOCCTL_EVENT_ERROR, kOtherError);
    EXPECT_EQ(net.GetState(), AdhocCtl::kErrorDialog);
    ASSERT_EQ(fakes().messages.size(), 1u);
    EXPECT_EQ(fakes().messages[0], std::string("text ") + AdhocCtl::kErrorText);
    EXPECT_EQ(net.GetLastError(), kOtherError);
    // The dialog closes: the control disconnects.
    fakes().platformCtlState = SCE_NET_ADHOCCTL_STATE_CONNECTED;
    net.Update(1);
    EXPECT_EQ(net.GetState(), AdhocCtl::kErrorDialog);
    fakes().msgStatus = SCE_UTILITY_STATUS_NONE;
    TakeCalls();
    net.Update(1);
    EXPECT_EQ(net.GetState(), AdhocCtl::kDisconnecting);
    EXPECT_EQ(TakeCalls(), Calls{"disconnect"});
    fakes().platformCtlState = SCE_NET_ADHOCCTL_STATE_DISCONNECTED;
    net.Update(1);
    EXPECT_EQ(net.GetState(), AdhocCtl::kDisconnected);

    // In game mode with showErrors 0: no dialog, straight to disconnected.
    net.BeginGameModeEntry();
    net.HandleEvent(SCE_NET_ADHOCCTL_EVENT_GAMEMODE, 0);
    EXPECT_EQ(net.GetState(), AdhocCtl::kConnected);
    net.SetShowErrors(false);
    net.HandleEvent(SCE_NET_ADHOCCTL_EVENT_ERROR, kPlatformError);
    EXPECT_EQ(net.GetState(), AdhocCtl::kDisconnected);
    EXPECT_EQ(fakes().messages.size(), 1u);
    // Every event reaches the game's handler.
    EXPECT_EQ(gEvents.size(), 4u);
    EXPECT_EQ(gEvents.back(), std::make_pair(SCE_NET_ADHOCCTL_EVENT_ERROR, kPlatformError));
  });
}

TEST_F(Control, LeaveGroupLeavesGameModeAndDisconnects) {
  InConsole([] {
    AdhocNet net;
    Restart(net);
    fakes().platformCtlState = SCE_NET_ADHOCCTL_STATE_GAMEMODE;
    TakeCalls();
    net.LeaveGroup();
    EXPECT_EQ(TakeCalls(), (Calls{"exitGameMode", "disconnect"}));
    EXPECT_EQ(net.GetState(), AdhocCtl::kDisconnecting);
    net.HandleEvent(SCE_NET_ADHOCCTL_EVENT_DISCONNECT, 0);
    EXPECT_EQ(net.GetState(), AdhocCtl::kDisconnected);
  });
}

}  // namespace
