// The layer object over the real ad-hoc stack of one console, each case a console run of its own:
// Init with its threads and defaults, a second Init, the connection with the wireless switch off,
// Disconnect, Term after a failed StartMatching, state 3, the error mapping, a second session after
// Term, and deletion without Term.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/net/vnet.h"
#include "engine/system/vlibsystem.h"
#include "platform/kernel/display.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/input_script.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "platform/net/net.h"
#include "platform/net/tests/free_ports.h"

namespace {

// Runs the layer object through its life on a simulated console: each case starts a console run,
// drives the object from its main thread, and checks both the object's fields and the process-wide
// vnetShared that its threads and handlers use. Input comes from a global script, which supplies
// the wireless switch and the dialog answers, so a case loads its script before the run starts.
// Some cases set the state by hand to reach a path without a second console.
class Layer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A port base the system reports free for every port the layer binds (control, matching,
    // frame datagrams, the spare socket, the member list), so that parallel runs keep apart.
    const int base = net_test::FreePortBase({0, 1, 4654, 6000, 7000}, 1);
    ASSERT_GE(base, 0);
    // Set once, before any case starts the network stack; the last argument replaces a value
    // inherited from the environment.
    setenv("COLLECTION_NET_PORT_BASE", std::to_string(base).c_str(), 1);
  }
  void SetUp() override {
    // The script is global to the process, so it is cleared on both sides of a case; otherwise an
    // answer left unused could be taken by a later dialog.
    platform::input::script() = platform::input::InputScript();
    vlibModuleConfig.netFlag = 1;
  }
  void TearDown() override {
    platform::input::script() = platform::input::InputScript();
    // The error-code case changes this flag, so the value 1 is put back for whatever runs next.
    vlibModuleConfig.netFlag = 1;
  }
  void Script(const std::string& text) {
    std::string error;
    ASSERT_TRUE(platform::input::script().parse(text, &error)) << error;
  }
  // Runs the case as the console's main thread at the engine's priority 64.
  static void Run(const std::function<void()>& body) {
    // A failed ASSERT inside body returns from body alone; the console run still ends normally,
    // and the code after Run goes on.
    platform::kernel::runConsole(
        [&] {
          body();
          return 0;
        },
        64);
  }
  // Dialogs advance as at the engine's frame end; the connection waits a frame at a time.
  static void Prepare(vlib::vnet& v) {
    v.dialogFrame = vnetMessageDialogUpdate;
    // With no callback here, the wait for the connection falls to the layer itself.
    v.connectWait = nullptr;
  }
};

int ThreadPriority(int id) {
  SceKernelThreadInfo info{};
  // The kernel call expects the structure's size to be filled in beforehand.
  info.size = sizeof info;
  // A failed query gives -1, which the deletion case uses as the sign that a thread no longer
  // exists.
  return sceKernelReferThreadStatus(id, &info) < 0 ? -1 : info.currentPriority;
}

TEST_F(Layer, InitStartsTheThreadsAndASecondInitTerminates) {
  Run([] {
    vlib::vnet v;
    // Set before Init on purpose, to show below that Init does not overwrite it.
    v.lossLimit = 90;
    ASSERT_EQ(v.Init("VORNDC", "QRTZ40031", 0), 0);
    EXPECT_EQ(vnetShared.initialised, 1);
    EXPECT_EQ(vnetShared.instance.load(), &v);
    EXPECT_EQ(v.memberLimit, 5);
    EXPECT_EQ(v.lossLimit, 90) << "the timing and limit words survive Init";
    EXPECT_EQ(v.syncCount, 1);
    EXPECT_EQ(v.sync[0].size, 1) << "the ready byte";
    EXPECT_EQ(std::string(v.groupName, 6), "VORNDC");
    EXPECT_EQ(ThreadPriority(vnetShared.recvThread), 20);
    EXPECT_EQ(ThreadPriority(vnetShared.sendThread), 21);
    EXPECT_GT(vnetShared.recvSema, 0);
    EXPECT_GT(vnetShared.sendSema, 0);
    // A second Init on a running layer fails and also tears it down: the checks below find the
    // threads, semaphore and handler gone, not the first session still alive.
    EXPECT_EQ(v.Init("VORNDC", "QRTZ40031", 0), -1);
    EXPECT_EQ(vnetShared.initialised, 0);
    EXPECT_EQ(vnetShared.recvThread, 0);
    EXPECT_EQ(vnetShared.sendSema, 0);
    EXPECT_EQ(v.handlerId, -1);
    // Terminated for good: the stack starts again.
    ASSERT_EQ(v.Init("VORNDC", nullptr, 1), 0);
    EXPECT_EQ(v.Disconnect(), 1) << "never connected";
    v.Term();
  });
}

TEST_F(Layer, MakeHostWithTheSwitchOffShowsTheWirelessMessageOnce) {
  // The switch goes off at vertical blank 1, and exactly one dialog answer is queued.
  Script("1 wlan-off\nanswer message ok\n");
  Run([] {
    vlib::vnet v;
    ASSERT_EQ(v.Init("krakel", "QRTZ40030", 0), 0);
    Prepare(v);
    // Static, because the lambda below captures nothing and so could not reach a local variable.
    static int waitPriority = 0;
    v.dialogFrame = [] {
      waitPriority = sceKernelGetThreadCurrentPriority();
      vnetMessageDialogUpdate();
    };
    // Two blanks pass first, so that the script's switch-off at blank 1 has taken effect before
    // MakeHost looks.
    sceDisplayWaitVblankStart();
    sceDisplayWaitVblankStart();
    vnetRoomSettings room{};
    // The member limit is a little-endian word at byte 44 of the settings; the 4 written here
    // comes back as memberLimit.
    vnetPutLe32(room.bytes + 44, 4);
    EXPECT_EQ(v.MakeHost(&room), -1);
    EXPECT_EQ(waitPriority, 17) << "the wait runs at priority 17";
    EXPECT_EQ(v.error, 2);
    EXPECT_EQ(v.memberLimit, 4);
    EXPECT_EQ(v.state, 0);
    // The priority of 17 used during the wait is undone on the failure path too.
    EXPECT_EQ(sceKernelGetThreadCurrentPriority(), 64);
    EXPECT_EQ(vnetShared.wlanOff, 1);
    EXPECT_EQ(v.dialog.mode, SCE_UTILITY_MSGDIALOG_MODE_TEXT);
    // Five characters of three UTF-8 bytes each make the 15 bytes compared.
    EXPECT_EQ(std::string(v.dialog.message).substr(0, 15), "通信エラー");
    EXPECT_NE(std::string(v.dialog.message).find("ＯＮにしてください。"), std::string::npos);
    // Taking an answer removes it from the script, so finding none left shows that a dialog used
    // the only one.
    EXPECT_FALSE(platform::input::script().takeAnswer("message").has_value()) << "one dialog took the answer";
    v.Term();
  });
}

TEST_F(Layer, RoomsAboveFiveMembersAreRefused) {
  Run([] {
    vlib::vnet v;
    ASSERT_EQ(v.Init("krakel", "QRTZ40030", 0), 0);
    vnetRoomSettings room{};
    // One more than the five members that Init sets as the limit.
    vnetPutLe32(room.bytes + 44, 6);
    EXPECT_EQ(v.MakeHost(&room), -1);
    EXPECT_EQ(vnetShared.connected, 0);
    v.Term();
  });
}

TEST_F(Layer, TermAfterAFailedStartMatchingDeletesOnlyTheCreatedSockets) {
  Run([] {
    vlib::vnet v;
    ASSERT_EQ(v.Init("TERMTEST", "QRTZ40029", 0), 0);
    Prepare(v);
    ASSERT_EQ(v.MakeClient("client"), 0);
    EXPECT_EQ(vnetShared.connected, 1) << "without a connect-wait callback the wait still ends on the event";
    EXPECT_EQ(v.state, 1);
    EXPECT_EQ(std::string(v.join.name), "client");
    EXPECT_EQ(sceKernelGetThreadCurrentPriority(), 64);
    std::uint8_t mac[6];
    sceNetGetLocalEtherAddr(mac);
    // Occupies the list port so that Update fails partway: the frame socket has been created by
    // then, while the list and spare sockets stay at -1.
    int blocker = sceNetAdhocPdpCreate(mac, kVnetListPort, 1444, 0);  // port 7000 is taken
    ASSERT_GE(blocker, 0);
    EXPECT_EQ(v.Update(), -1);
    EXPECT_EQ(v.state, 1) << "the next frame tries again";
    EXPECT_EQ(v.matchingId, 0);
    EXPECT_GE(v.socketFrame, 0);
    EXPECT_EQ(v.socketList, -1);
    EXPECT_EQ(v.socketSpare, -1);
    // Kept aside because Term resets the field to -1, and the old id is needed to prove the socket
    // itself was deleted.
    int frameSocket = v.socketFrame;
    v.Term();
    EXPECT_EQ(v.socketFrame, -1);
    EXPECT_EQ(v.socketList, -1);
    EXPECT_EQ(v.socketSpare, -1);
    EXPECT_EQ(vnetShared.socket, -1);
    EXPECT_LT(sceNetAdhocPdpDelete(frameSocket, 0), 0) << "the created socket is gone";
  });
}

TEST_F(Layer, StateThreeFailsEveryFrameButCountsAndMaps) {
  Run([] {
    vlib::vnet v;
    ASSERT_EQ(v.Init("krakel", "QRTZ40030", 0), 0);
    // Set by hand, since the case concerns only what Update does in this state.
    v.state = 3;
    for (int frame = 1; frame <= 3; ++frame) {
      // Stored anew for each frame, because Update clears the code once it has mapped it.
      vnetShared.lastError = static_cast<int>(0x80410001);
      EXPECT_EQ(v.Update(), -1);
      // The counter advances 1, 2, 3 although each of these updates returns -1.
      EXPECT_EQ(v.frameCount, frame);
      EXPECT_EQ(v.error, -1);
      EXPECT_EQ(vnetShared.lastError, 0);
    }
    v.Term();
  });
}

TEST_F(Layer, ErrorCodesMapToErrorWordsAndDialogs) {
  struct Case {
    std::uint32_t code;
    std::uint8_t flag;
    int word;
    int mode;  // -1: no dialog
    const char* text;
  };
  // The two rows for 0x80410715 differ only in the flag: the error word stays 4, but the added bit
  // turns the system's error dialog into a text message. The last row covers a code that gives -1
  // and no dialog.
  const Case cases[] = {
      {0x80410b03, 1, 2, SCE_UTILITY_MSGDIALOG_MODE_TEXT, "通信エラーが発生しました。"},
      {0x80410b0e, 1, 3, SCE_UTILITY_MSGDIALOG_MODE_ERROR, nullptr},
      {0x80410715, 1, 4, SCE_UTILITY_MSGDIALOG_MODE_ERROR, nullptr},
      {0x80410715, 1 | kVnetFlagGameModeMessage, 4, SCE_UTILITY_MSGDIALOG_MODE_TEXT, "通信エラー"},
      {0x80410b0f, 1, 5, SCE_UTILITY_MSGDIALOG_MODE_ERROR, nullptr},
      {0x80410d16, 1, 5, SCE_UTILITY_MSGDIALOG_MODE_ERROR, nullptr},
      {0x80410b04, 1, -1, -1, nullptr},
  };
  for (const Case& c : cases) {
    // One answer per row, so that whether it is still there afterwards tells whether a dialog ran.
    Script("answer message ok\n");
    vlibModuleConfig.netFlag = c.flag;
    Run([&] {
      vlib::vnet v;
      ASSERT_EQ(v.Init("krakel", "QRTZ40030", 0), 0);
      Prepare(v);
      vnetShared.lastError = static_cast<int>(c.code);
      // Update returns 0 here even though it has just mapped an error, so a caller has to read the
      // error word as well as the result.
      EXPECT_EQ(v.Update(), 0);
      EXPECT_EQ(v.error, c.word) << std::hex << c.code;
      // This also consumes an answer that no dialog took.
      bool shown = !platform::input::script().takeAnswer("message").has_value();
      EXPECT_EQ(shown, c.mode >= 0) << std::hex << c.code;
      if (c.mode >= 0) {
        EXPECT_EQ(v.dialog.mode, c.mode) << std::hex << c.code;
      }
      if (c.mode == SCE_UTILITY_MSGDIALOG_MODE_ERROR) {
        EXPECT_EQ(v.dialog.errorValue, c.code);
      }
      if (c.text) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; the full message may go on.
        EXPECT_EQ(std::string(v.dialog.message).rfind(c.text, 0), 0u) << v.dialog.message;
      }
      // Only the first row's code raises this flag, and the rows after it must find it 0 again.
      EXPECT_EQ(vnetShared.wlanOff, c.code == 0x80410b03 ? 1 : 0);
      EXPECT_EQ(vnetShared.lastError, 0);
      v.Term();
    });
    platform::input::script() = platform::input::InputScript();
  }
}

// The client's wait for the member list calls the frame-wait callback; without one it waits a
// frame (two vertical blanks) per pass.
TEST_F(Layer, ListWaitWithoutFrameCallbackWaitsAFramePerPass) {
  Script("answer message ok\n");
  Run([] {
    vlib::vnet v;
    Prepare(v);
    ASSERT_EQ(v.frameWait, nullptr);
    // No Init has run: the state alone sends ShareMemberList into the client's wait, where no list
    // can arrive.
    v.state = 4;
    int start = sceDisplayGetVcount();
    EXPECT_EQ(v.ShareMemberList(), -1);
    // Time is measured in vertical blanks, two for each pass, so a wait that skipped or doubled a
    // frame would change the difference.
    EXPECT_EQ(sceDisplayGetVcount() - start, 2 * kVnetListWaitPasses);
    EXPECT_EQ(v.error, 1);
    EXPECT_EQ(std::string(v.dialog.message), "通信エラー");
  });
}

// A link ended with Term and opened again in the same run, as by a player who leaves a room and
// then looks for another: what the matching handlers and the receive thread left of the first
// session reaches nothing of the second.
TEST_F(Layer, ASecondSessionMeetsNothingOfTheFirst) {
  Run([] {
    vlib::vnet v;
    Prepare(v);
    ASSERT_EQ(v.Init("krakel", "QRTZ40030", 0), 0);
    std::uint8_t host[6] = {0x02, 0, 0x7F, 0, 0, 2};
    std::uint8_t option[kVnetHelloBytes] = {};
    // The option is reused below: first as the hello, then as the second deny, and its first 8
    // bytes as block data.
    option[176] = 1;  // this layer's marker
    vnetClientHandler(1, SCE_NET_ADHOC_MATCHING_EVENT_HELLO, host, sizeof option, option);
    vnetClientHandler(1, SCE_NET_ADHOC_MATCHING_EVENT_LEAVE, host, 0, nullptr);
    // The deny is sent twice, here without an option and then with byte 177 set, to leave both a
    // refusal and a decided room behind.
    vnetClientHandler(1, SCE_NET_ADHOC_MATCHING_EVENT_DENY, host, 0, nullptr);
    option[177] = 1;  // the room was decided
    vnetClientHandler(1, SCE_NET_ADHOC_MATCHING_EVENT_DENY, host, sizeof option, option);
    char name[] = "console2";
    // The length passed is 9, the eight letters of the name and its terminating zero.
    vnetHostHandler(1, SCE_NET_ADHOC_MATCHING_EVENT_REQUEST, host, sizeof name, name);
    vnetHostHandler(1, SCE_NET_ADHOC_MATCHING_EVENT_LEAVE, host, 0, nullptr);
    std::uint8_t packet[kVnetPacketBytes];
    vnetWriteBlockPacket(1, option, 8, packet);
    // The store has to succeed, or the later check for an empty ring would prove nothing.
    ASSERT_TRUE(vnetRingStore(host, packet, kVnetPacketBytes));
    // Any value other than 0 would do; it makes the reset visible.
    vnetShared.sequence = 42;
    v.Term();

    ASSERT_EQ(v.Init("krakel", "QRTZ40030", 0), 0);
    ASSERT_EQ(v.MakeClient("client"), 0);
    // The first update moves from state 1 to 2; only the next one runs state 2, where leftovers of
    // the first session would be picked up.
    ASSERT_EQ(v.Update(), 0);
    ASSERT_EQ(v.state, 2);
    ASSERT_EQ(v.Update(), 0);
    EXPECT_EQ(v.hostCount, 0) << "no room heard in this session";
    EXPECT_EQ(v.kicked, 0);
    EXPECT_EQ(v.refused, 0);
    EXPECT_EQ(v.decided, 0);
    EXPECT_EQ(v.joined, 0);
    for (const vnetJoinRequest& r : vnetShared.joins) EXPECT_EQ(r.kind, 0) << "no join request waits";
    for (const vnetLeaveNotice& n : vnetShared.leaves) EXPECT_EQ(n.used, 0) << "no leave notice waits";
    for (const vnetRecvEntry& e : vnetShared.ring) EXPECT_EQ(e.used, 0) << "no datagram of the first session waits";
    EXPECT_EQ(vnetShared.ringWrite, 0);
    EXPECT_EQ(vnetShared.sequence, 0);
    v.Term();
  });
}

TEST_F(Layer, DeletingWithoutTermStopsTheThreads) {
  Run([] {
    // On the heap, so that the object can be destroyed in the middle of the case and the shared
    // state examined afterwards.
    auto* v = new vlib::vnet;
    ASSERT_EQ(v->Init("krakel", "QRTZ40030", 0), 0);
    ASSERT_EQ(v->AllocBuffers(8), 0);
    v->state = 6;
    v->memberList.count = 1;
    sceNetGetLocalEtherAddr(v->memberList.mac[0]);
    // With this console as the sole member in state 6, stamping a frame sets the shared pointer
    // checked next, which must not outlive the object.
    v->StampFrame();
    ASSERT_NE(vnetShared.ownSlot.load(), nullptr);
    // Deletion zeroes the shared id, so it is saved here to ask the kernel about the thread
    // itself.
    int recv = vnetShared.recvThread;
    delete v;
    EXPECT_EQ(vnetShared.recvThread, 0);
    EXPECT_EQ(vnetShared.sendThread, 0);
    EXPECT_LT(ThreadPriority(recv), 0) << "the thread is gone";
    EXPECT_EQ(vnetShared.ownSlot.load(), nullptr);
    EXPECT_EQ(vnetShared.ownBlock.load(), nullptr);
    EXPECT_EQ(vnetShared.instance.load(), nullptr);
    vnetShutdown();  // no instance: the threads and modules only
    // Term never ran, so the case closes the network libraries itself, the ad-hoc parts before the
    // base.
    sceNetAdhocctlTerm();
    sceNetAdhocTerm();
    sceNetTerm();
    // Cleared by hand to the value that a terminated layer shows.
    vnetShared.initialised = 0;
  });
}

}  // namespace
