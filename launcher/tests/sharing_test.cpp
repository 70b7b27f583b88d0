// Game sharing in one process: the sharing module's state machine, its dialog block, its messages
// and its tear-down over the host's network and dialogs, driven from the sub menu's sharing entry
// with a world whose every step ends a frame. Platform calls can be made to fail through the
// linker's wrappers; the dialogs are answered by the input script.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/graphics/tests/test_layers.h"
#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dworld.h"
#include "engine/system/vlibpad.h"
#include "engine/system/vlibsystem.h"
#include "launcher/launcher.h"
#include "launcher/vnetsharing.h"
#include "platform/kernel/display.h"
#include "platform/kernel/log.h"
#include "platform/kernel/scheduler.h"
#include "platform/net/net.h"
#include "platform/net/tests/free_ports.h"
#include "platform/system/tests/fixture.h"

namespace {

// Calls of the wrapped platform functions, and the failures to give instead of the real call.
std::map<std::string, int> gCalls;
std::map<std::string, std::vector<int>> gFailures;  // codes, taken first to last

bool Injected(const char* name, int* code) {
  ++gCalls[name];
  std::vector<int>& queue = gFailures[name];
  if (queue.empty()) return false;
  *code = queue.front();
  queue.erase(queue.begin());
  return true;
}

void (*gEngineFrame)() = nullptr;            // the end-of-frame callback the engine would run
std::vector<void (*)()> gInstalled;          // every callback installed, in order
vlibPadPublished gPad{};

}  // namespace

extern "C" void __real__Z20vlibSetFrameCallbackPFvvE(void (*fn)());
extern "C" void __wrap__Z20vlibSetFrameCallbackPFvvE(void (*fn)()) {
  gEngineFrame = fn;
  gInstalled.push_back(fn);
  __real__Z20vlibSetFrameCallbackPFvvE(fn);
}
extern "C" int __real__Z10sceNetInitiiiii(int, int, int, int, int);
extern "C" int __wrap__Z10sceNetInitiiiii(int pool, int calloutPriority, int calloutStack, int intrPriority,
                                          int intrStack) {
  int code;
  if (Injected("sceNetInit", &code)) return code;
  return __real__Z10sceNetInitiiiii(pool, calloutPriority, calloutStack, intrPriority, intrStack);
}
extern "C" int __real__Z24sceNetAdhocctlDisconnectv();
extern "C" int __wrap__Z24sceNetAdhocctlDisconnectv() {
  int code;
  if (Injected("sceNetAdhocctlDisconnect", &code)) return code;
  return __real__Z24sceNetAdhocctlDisconnectv();
}
extern "C" int __real__Z21sceNetAdhocctlConnectPKc(const char*);
extern "C" int __wrap__Z21sceNetAdhocctlConnectPKc(const char* group) {
  int code;
  if (Injected("sceNetAdhocctlConnect", &code)) return code;
  return __real__Z21sceNetAdhocctlConnectPKc(group);
}
extern "C" int __real__Z23sceNetAdhocMatchingIniti(int);
extern "C" int __wrap__Z23sceNetAdhocMatchingIniti(int pool) {
  int code;
  if (Injected("sceNetAdhocMatchingInit", &code)) return code;
  return __real__Z23sceNetAdhocMatchingIniti(pool);
}
extern "C" int __real__Z24sceNetAdhocctlAddHandlerPFviiPvES_(SceNetAdhocctlHandler, void*);
extern "C" int __wrap__Z24sceNetAdhocctlAddHandlerPFviiPvES_(SceNetAdhocctlHandler handler, void* arg) {
  int code;
  if (Injected("sceNetAdhocctlAddHandler", &code)) return code;
  return __real__Z24sceNetAdhocctlAddHandlerPFviiPvES_(handler, arg);
}
int gDeletedHandler = 0;
extern "C" int __real__Z24sceNetAdhocctlDelHandleri(int);
extern "C" int __wrap__Z24sceNetAdhocctlDelHandleri(int id) {
  ++gCalls["sceNetAdhocctlDelHandler"];
  gDeletedHandler = id;
  return __real__Z24sceNetAdhocctlDelHandleri(id);
}
// The launcher's own drawing, sounds and pad: nothing drawn, nothing played, the test's pad.
extern "C" void __wrap__ZN4vlib8graphics7v2dBase12DrawSpriteAtEPKfS3_iS3_i(vlib::graphics::v2dBase*, const float*,
                                                                          const float*, int, const float*, int) {}
extern "C" void __wrap__ZN4vlib8graphics7v2dBase12ClearSpritesEv(vlib::graphics::v2dBase*) {}
extern "C" int __wrap__Z13vlibSoundPlayiihi(int, int, unsigned char, int) { return 0; }
extern "C" int __wrap__Z11vlibPadReadP16vlibPadPublished(vlibPadPublished* record) {
  *record = gPad;
  return 1;
}

namespace {

constexpr std::uint32_t kCircle = 0x2000;
constexpr int kDartsEntry = 8;  // the listed entry of slot 9
const char kDartsPackage[] = "disc0:/PSP_GAME/USRDIR/topmenu/src/darts.dat";
const char kSwitchOff[] =
    "ワイヤレスＬＡＮスイッチがＯＦＦになっています。\nワイヤレスＬＡＮスイッチをＯＮにしてください。";
const char kConnectFailed[] = "接続に失敗しました。";
const char kDisconnected[] = "ネットワークから切断されました。";

// What the frames saw: message texts as they became visible, the sharing states, the dialog block
// while the dialog ran, and how deep frames ran inside one another.
struct Seen {
  int frames = 0;
  std::vector<std::string> messages;
  std::string lastMessage;
  std::vector<int> states;
  bool haveBlock = false;
  SceUtilityGameSharingParam block{};
  std::string blockPath;
  int depth = 0, deepest = 0;
  int afterMessages = 0;  // frames run once a message had been shown and every dialog was gone
  // Frames of a suspend: it starts at the first frame in state suspendInState and lasts
  // suspendFrames frames.
  int suspendInState = -1, suspendFrames = 0, suspendedFor = -1;
};
Seen gSeen;

void NoteFrame() {
  const platform::system::DialogView view = platform::system::visibleDialog();
  std::string text;
  for (const std::string& line : view.lines) text += (text.empty() ? "" : "\n") + line;
  if (sceUtilityMsgDialogGetStatus() != SCE_UTILITY_STATUS_RUNNING) text.clear();
  if (!text.empty() && text != gSeen.lastMessage) gSeen.messages.push_back(text);
  gSeen.lastMessage = text;
  if (!gSeen.messages.empty() && sceUtilityMsgDialogGetStatus() == SCE_UTILITY_STATUS_NONE) ++gSeen.afterMessages;
  if (gSharing == nullptr) return;
  if (gSeen.states.empty() || gSeen.states.back() != gSharing->state) gSeen.states.push_back(gSharing->state);
  if (gSharing->state == kSharingDialog && !gSeen.haveBlock) {
    gSeen.haveBlock = true;
    gSeen.block = gSharing->params;
    gSeen.blockPath = gSharing->params.filePath.get();
  }
}

void Suspension() {
  if (gSeen.suspendedFor < 0 && gSharing != nullptr && gSharing->state == gSeen.suspendInState) gSeen.suspendedFor = 0;
  if (gSeen.suspendedFor < 0) return;
  vlibSystemState.lastSeenSuspended = gSeen.suspendedFor < gSeen.suspendFrames ? 1 : 0;
  ++gSeen.suspendedFor;
}

// One frame as the world's step ends it: the end-of-frame callback, then the vertical blank.
void TestFrame() {
  ++gSeen.frames;
  gSeen.deepest = std::max(gSeen.deepest, ++gSeen.depth);
  Suspension();
  NoteFrame();
  if (gEngineFrame != nullptr) gEngineFrame();
  sceDisplayWaitVblankStart();
  --gSeen.depth;
}

class TestWorld : public vlib::graphics::v3dWorld {
 public:
  int IsSkipped() override { return 0; }
  int Step() override {
    TestFrame();
    return 1;
  }
};

class sharing : public systemtest::SystemFixture {
 protected:
  static void SetUpTestSuite() {
    // The ad-hoc control binds its UDP port on 127.0.0.1 from the port base: one of our own.
    static const std::string base = std::to_string(net_test::FreePortBase({0}, 1));
    setenv("COLLECTION_NET_PORT_BASE", base.c_str(), 1);
  }
  void SetUp() override {
    SystemFixture::SetUp();
    platform::hostOptions().disc = (base / "disc").string();
    std::filesystem::create_directories(base / "disc");
    gCalls.clear();
    gFailures.clear();
    gInstalled.clear();
    gEngineFrame = nullptr;
    gDeletedHandler = 0;
    gSeen = Seen{};
    vlibSystemState.lastSeenSuspended = 0;
    logFile = base / "log.txt";
    platform::setLogFile(logFile.c_str());
  }
  void TearDown() override {
    platform::setLogFile("");
    vlibSystemState.lastSeenSuspended = 0;
    SystemFixture::TearDown();
  }
  std::string Log() const { return read(logFile); }
  bool Logged(const std::string& line) const { return Log().find(line) != std::string::npos; }

  // The sub menu of darts with the sharing entry under the cursor; CIRCLE is pressed in one
  // launcher frame, which runs the whole sharing.
  void ChooseSharingOfDarts(launcher* l) {
    static const int sounds[kLauncherSounds] = {};
    l->m_Sounds = sounds;
    l->m_World = &world;
    l->m_Layer = test_layers::Layer(0);
    l->m_IconTotal = launcherVisibleCount();
    l->m_IconOffsetNum = kDartsEntry;
    l->m_LauncherState = kLauncherSmallGameMenu;
    l->m_SubMenuItem = 1;
    gPad = {};
    gPad.held = gPad.pressed = kCircle;
    l->Update();
    gPad = {};
  }

  // Runs the body as the console's main thread.
  void Console(const std::function<void()>& body) {
    const int result = platform::kernel::runConsole([&] {
      sceDisplayWaitVblankStart();  // frame 1, where the script's events begin
      body();
      return 0;
    });
    ASSERT_EQ(result, 0);
  }

  // Runs the state machine as SharingSend does, with the test's frame; the results of the updates.
  std::vector<int> RunToDone(int limit = 400) {
    std::vector<int> results;
    vnetSharingSetCallback(TestFrame);
    while (results.size() < std::size_t(limit)) {
      results.push_back(vnetSharingUpdate());
      if (vnetSharingIsDone()) break;
      TestFrame();
    }
    return results;
  }

  TestWorld world;
  std::filesystem::path logFile;
};

TEST_F(sharing, PackageTableBySlot) {
  const char* const names[] = {"pebblo",   "block",     "veilrunner", "party",   "digito",
                               "card",     "darts",     "bowling",    "shooting", "tablespin",
                               "tgShogi",  "tgReversi", "tgMajyan",   "tgKoikoi", "tgDaifugo"};
  for (int slot = 0; slot < kLauncherSlots; ++slot) {
    if (slot < 3 || slot == 18) {
      EXPECT_EQ(launcherSharingPackages[slot], nullptr) << slot;
      continue;
    }
    ASSERT_NE(launcherSharingPackages[slot], nullptr) << slot;
    EXPECT_EQ(std::string(launcherSharingPackages[slot]),
              std::string("disc0:/PSP_GAME/USRDIR/topmenu/src/") + names[slot - 3] + ".dat");
  }
}

TEST_F(sharing, RecordLayout) {
  EXPECT_EQ(offsetof(vnetSharingRecord, params), 4u);
  EXPECT_EQ(sizeof(SceUtilityGameSharingParam), 100u);
  EXPECT_EQ(offsetof(vnetSharingRecord, connected), 104u);
  EXPECT_EQ(offsetof(vnetSharingRecord, disconnected), 105u);
  EXPECT_EQ(offsetof(vnetSharingRecord, path), 116u);
}

// The launcher's sharing entry on darts runs the whole state machine; the missing package ends the
// dialog with the platform's error, logged, and the launcher is back in the sub menu.
TEST_F(sharing, SubMenuSendsTheDartsPackageAndStaysInTheSubMenu) {
  script("answer gamesharing ok frames=1\n");
  launcher l;
  Console([&] { ChooseSharingOfDarts(&l); });
  EXPECT_EQ(gSeen.states, (std::vector<int>{kSharingJoining, kSharingDialogStart, kSharingDialog, kSharingDone}));
  ASSERT_TRUE(gSeen.haveBlock);
  const SceUtilityGameSharingParam& p = gSeen.block;
  EXPECT_EQ(p.base.size, 100u);
  EXPECT_EQ(p.base.language, 0);
  EXPECT_EQ(p.base.buttonSwap, 0);
  EXPECT_EQ(p.base.graphicsThread, 71);
  EXPECT_EQ(p.base.accessThread, 73);
  EXPECT_EQ(p.base.fontThread, 72);
  EXPECT_EQ(p.base.soundThread, 70);
  EXPECT_EQ(std::string(p.name, 8), "GameShar");
  EXPECT_EQ(gSeen.blockPath, kDartsPackage);
  EXPECT_EQ(p.mode, 2);
  EXPECT_EQ(p.dataType, 1);
  EXPECT_EQ(p.data.address, 0u);
  EXPECT_EQ(p.dataSize, 0u);
  const int reserved[] = {p.reserved0, p.reserved1, p.reserved2, p.reserved3, p.reserved4, p.reserved5,
                          p.base.reserved[0], p.base.reserved[1], p.base.reserved[2], p.base.reserved[3]};
  for (int r : reserved) EXPECT_EQ(r, 0);

  const std::string log = Log();
  for (const char* line : {"SHARING START!!----------------------------\n", "module = disc0:/PSP_GAME/USRDIR/topmenu/src/darts.dat\n",
                           "filepath:disc0:/PSP_GAME/USRDIR/topmenu/src/darts.dat\n", "接続開始\n", "adhocctl connect\n",
                           "接続終了\n", "result:-2143222015\n", "adhocctl disconnect\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << log;
  EXPECT_TRUE(gSeen.messages.empty());
  // Everything is torn down: the frame callback removed, the record gone, the network stopped.
  EXPECT_EQ(gEngineFrame, nullptr);
  EXPECT_EQ(gCalls["sceNetAdhocctlDelHandler"], 1);
  EXPECT_EQ(gDeletedHandler, 1) << "the id the handler was installed with";
  EXPECT_EQ(gSharing, nullptr);
  EXPECT_EQ(gSharingInitialised, 0);
  int state;
  EXPECT_EQ(sceNetAdhocctlGetState(&state), sce::net::kErrorCtlNotInitialized);
  EXPECT_EQ(sceNetTerm(), sce::net::kErrorNotInitialized);
  EXPECT_EQ(l.m_LauncherState, kLauncherSmallGameMenu);
  EXPECT_EQ(l.m_SubMenuItem, 1);
  EXPECT_EQ(l.m_PanelSlide, 0);
  EXPECT_EQ(gLauncher.modeWord, nullptr);
}

// The end-of-frame callbacks in order: an empty one when the network starts, the dialog's from the
// dialog's start, none after the tear-down.
TEST_F(sharing, FrameCallbacksInstalledForEachStage) {
  script("answer gamesharing cancel frames=1\n");
  launcher l;
  Console([&] { ChooseSharingOfDarts(&l); });
  ASSERT_GE(gInstalled.size(), 3u);
  EXPECT_NE(gInstalled[0], nullptr);
  EXPECT_NE(gInstalled[0], UpdateGameSharing);
  EXPECT_EQ(gInstalled[1], UpdateGameSharing);
  EXPECT_EQ(gInstalled.back(), nullptr);
  EXPECT_TRUE(Logged("result:1\n"));
  EXPECT_TRUE(Logged("gamesharing_param.result = 0x1\n"));
  EXPECT_TRUE(gSeen.messages.empty());
}

TEST_F(sharing, DialogResultsAndTheirMessages) {
  const struct {
    const char* answer;
    std::vector<std::string> messages;
    int result;
  } cases[] = {
      {"answer gamesharing 0x3 frames=1\nanswer message ok frames=1\n", {kDisconnected}, 3},
      {"answer gamesharing cancel frames=1\n", {}, 1},
      {"answer gamesharing 0x80410715 frames=1\n", {}, sce::net::kErrorTimeout},
  };
  for (const auto& c : cases) {
    script(c.answer);
    gSeen = Seen{};
    Console([&] {
      ASSERT_EQ(vnetSharingInitialize(kDartsPackage, 2), 0);
      RunToDone();
      EXPECT_EQ(vnetSharingTerminate(), 0);
    });
    EXPECT_EQ(gSeen.messages, c.messages) << c.answer;
    EXPECT_TRUE(Logged("result:" + std::to_string(c.result) + "\n")) << c.answer << Log();
  }
}

TEST_F(sharing, SwitchOffShowsOnlyTheSwitchMessageAndStartsNoNetwork) {
  script("1 wlan-off\nanswer message ok frames=1\n");
  launcher l;
  Console([&] { ChooseSharingOfDarts(&l); });
  EXPECT_EQ(gSeen.messages, (std::vector<std::string>{kSwitchOff}));
  // The frame that finds the dialog gone, then two more before the sub menu goes on.
  EXPECT_EQ(gSeen.afterMessages, 3);
  EXPECT_EQ(gCalls["sceNetInit"], 0);
  EXPECT_FALSE(Logged("filepath:"));
  EXPECT_EQ(gSharingInitialised, 0);
  EXPECT_EQ(l.m_LauncherState, kLauncherSmallGameMenu);
  EXPECT_EQ(l.m_PanelSlide, 0);
  EXPECT_EQ(l.m_SubMenuItem, 1);
}

TEST_F(sharing, SecondInitializeIsRefusedAndChangesNothing) {
  Console([&] {
    ASSERT_EQ(vnetSharingInitialize(kDartsPackage, 2), 0);
    vnetSharingRecord* record = gSharing;
    record->state = kSharingDialogStart;
    EXPECT_EQ(vnetSharingInitialize("disc0:/other.dat", 7), -1);
    EXPECT_EQ(gSharing, record);
    EXPECT_STREQ(gSharing->path, kDartsPackage);
    EXPECT_EQ(gSharing->mode, 2);
    EXPECT_EQ(gSharing->state, kSharingDialogStart);
    EXPECT_EQ(gSharingFrame, UpdateFuncDummy);
    vnetSharingSetCallback(TestFrame);
    // Nothing was started: every tear-down call fails, is logged, and the tear-down goes on.
    EXPECT_EQ(vnetSharingTerminate(), sce::net::kErrorCtlNotInitialized);
    EXPECT_EQ(vnetSharingInitialize("disc0:/other.dat", 7), 0);
    EXPECT_EQ(gSharing->mode, 7);
    vnetSharingTerminate();
  });
  EXPECT_EQ(Log().find("filepath:disc0:/other.dat\n"), Log().rfind("filepath:disc0:/other.dat\n"));
  for (const char* line : {"sceNetAdhocMatchingTerm() failed. ret = 0x80410813\n",
                           "sceNetAdhocctlTerm() failed. ret = 0x80410b08\n", "sceNetAdhocTerm() failed. ret = 0x80410712\n",
                           "sceNetTerm() failed. ret = 0x80410712\n"})
    EXPECT_TRUE(Logged(line)) << line;
}

// The path is copied with its bound: 131 characters and the NUL.
TEST_F(sharing, LongPathIsCutToTheRecordsField) {
  const std::string longPath = "disc0:/" + std::string(200, 'p');
  Console([&] {
    ASSERT_EQ(vnetSharingInitialize(longPath.c_str(), 2), 0);
    EXPECT_EQ(std::string(gSharing->path), longPath.substr(0, kSharingPathBytes - 1));
    vnetSharingSetCallback(TestFrame);
    vnetSharingTerminate();
  });
}

TEST_F(sharing, SuspendWhileJoiningEndsWithTheConnectionMessage) {
  script("answer message ok frames=1\n");
  gSeen.suspendInState = kSharingJoining;
  gSeen.suspendFrames = 4;
  Console([&] {
    ASSERT_EQ(vnetSharingInitialize(kDartsPackage, 2), 0);
    vnetSharingSetCallback(TestFrame);
    EXPECT_EQ(vnetSharingUpdate(), 0);
    EXPECT_EQ(gSharing->state, kSharingJoining);
    EXPECT_EQ(vnetSharingUpdate(), -1);
    EXPECT_EQ(gSharing->state, kSharingDone);
    EXPECT_EQ(vnetSharingIsDone(), 1);
    EXPECT_EQ(vlibIsSuspended(), 0) << "the message comes after the resume";
    EXPECT_EQ(vnetSharingUpdate(), 0) << "state 5 does nothing";
    EXPECT_EQ(vnetSharingTerminate(), 0);
  });
  EXPECT_EQ(gSeen.messages, (std::vector<std::string>{kConnectFailed}));
  EXPECT_EQ(gSeen.suspendedFor >= gSeen.suspendFrames, true);
  EXPECT_FALSE(Logged("接続終了"));
  EXPECT_EQ(sceUtilityGameSharingGetStatus(), SCE_UTILITY_STATUS_NONE);
}

// A failed step keeps its state and runs again on the next update; what a failed start-up step
// had started is stopped, so that its next try succeeds.
TEST_F(sharing, FailedStepsAreTriedAgain) {
  script("answer gamesharing cancel frames=1\n");
  gFailures["sceNetInit"] = {sce::net::kErrorInvalidArg};
  gFailures["sceNetAdhocctlAddHandler"] = {sce::net::kErrorCtlHandlerMax};
  gFailures["sceNetAdhocMatchingInit"] = {sce::net::kErrorMatchingInvalidArg};
  std::vector<int> results;
  Console([&] {
    ASSERT_EQ(vnetSharingInitialize(kDartsPackage, 2), 0);
    results = RunToDone();
    EXPECT_EQ(vnetSharingTerminate(), 0);
  });
  ASSERT_GE(results.size(), 5u);
  EXPECT_EQ(std::vector<int>(results.begin(), results.begin() + 5), (std::vector<int>{-1, -1, 0, -1, 0}));
  EXPECT_EQ(std::vector<int>(results.begin() + 5, results.end()), std::vector<int>(results.size() - 5, 0));
  EXPECT_EQ(gSeen.states.front(), kSharingStart);
  EXPECT_EQ(gSeen.states.back(), kSharingDone);
  EXPECT_EQ(gCalls["sceNetInit"], 3);
  EXPECT_TRUE(Logged("sceNetInit() failed. ret = 0x80410701\n"));
  EXPECT_TRUE(Logged("sceNetAdhocctlAddHandler() failed. ret = 0x80410b0b\n"));
  EXPECT_TRUE(Logged("game sharing matching init error\n"));
  EXPECT_TRUE(Logged("result:1\n"));
  EXPECT_TRUE(gSeen.messages.empty());
}

// A step that keeps failing ends the sharing after the bound with the connection message.
TEST_F(sharing, StepFailingWithoutEndGivesUpAtTheBound) {
  script("answer message ok frames=1\n");
  gFailures["sceNetInit"] = std::vector<int>(kSharingRetryFrames + 10, sce::net::kErrorAlreadyInitialized);
  std::vector<int> results;
  Console([&] {
    ASSERT_EQ(vnetSharingInitialize(kDartsPackage, 2), 0);
    results = RunToDone();
    EXPECT_EQ(gSharing->state, kSharingDone);
    vnetSharingTerminate();
  });
  EXPECT_EQ(results, std::vector<int>(kSharingRetryFrames, -1));
  EXPECT_EQ(gCalls["sceNetInit"], kSharingRetryFrames);
  EXPECT_EQ(gSeen.messages, (std::vector<std::string>{kConnectFailed}));
}

// One failure short of the bound, a success starts the count again.
TEST_F(sharing, SuccessStartsTheFailureCountAgain) {
  script("answer gamesharing cancel frames=1\n");
  gFailures["sceNetInit"] = std::vector<int>(kSharingRetryFrames - 1, sce::net::kErrorInvalidArg);
  gFailures["sceNetAdhocMatchingInit"] = {sce::net::kErrorMatchingInvalidArg};
  Console([&] {
    ASSERT_EQ(vnetSharingInitialize(kDartsPackage, 2), 0);
    RunToDone(4 * kSharingRetryFrames);
    vnetSharingTerminate();
  });
  EXPECT_TRUE(gSeen.messages.empty());
  EXPECT_TRUE(Logged("result:1\n"));
}

// The connect event never comes: the wait ends at the bound with the connection message.
TEST_F(sharing, ConnectEventThatNeverComesEndsTheWait) {
  script("answer message ok frames=1\n");
  gFailures["sceNetAdhocctlConnect"] = {0};  // reports success but joins nothing
  Console([&] {
    ASSERT_EQ(vnetSharingInitialize(kDartsPackage, 2), 0);
    vnetSharingSetCallback(TestFrame);
    EXPECT_EQ(vnetSharingUpdate(), 0);
    const int before = gSeen.frames;
    EXPECT_EQ(vnetSharingUpdate(), -1);
    EXPECT_GE(gSeen.frames - before, kSharingRetryFrames);
    EXPECT_EQ(gSharing->state, kSharingDone);
    vnetSharingTerminate();
  });
  EXPECT_EQ(gSeen.messages, (std::vector<std::string>{kConnectFailed}));
}

// A failed disconnect still tears everything down, so the next sharing can start; a disconnect
// whose event never comes is waited for up to the bound.
TEST_F(sharing, TearDownGoesOnAfterAFailedOrSilentDisconnect) {
  const struct {
    int disconnect;
    int result;
    int framesAtLeast;
  } cases[] = {{sce::net::kErrorCtlNotInitialized, sce::net::kErrorCtlNotInitialized, 0}, {0, 0, kSharingRetryFrames}};
  for (const auto& c : cases) {
    gFailures["sceNetAdhocctlDisconnect"] = {c.disconnect};
    gSeen = Seen{};
    Console([&] {
      ASSERT_EQ(vnetSharingInitialize(kDartsPackage, 2), 0);
      vnetSharingSetCallback(TestFrame);
      ASSERT_EQ(vnetSharingUpdate(), 0);  // the libraries are running, the handler installed
      ASSERT_EQ(vnetSharingUpdate(), 0);  // joined, matching started
      const int before = gSeen.frames;
      EXPECT_EQ(vnetSharingTerminate(), c.result);
      EXPECT_GE(gSeen.frames - before, c.framesAtLeast);
      EXPECT_LE(gSeen.frames - before, kSharingRetryFrames);
      EXPECT_EQ(gSharingInitialised, 0);
      EXPECT_EQ(gSharing, nullptr);
      int state;
      EXPECT_EQ(sceNetAdhocctlGetState(&state), sce::net::kErrorCtlNotInitialized);
      EXPECT_EQ(sceNetAdhocMatchingTerm(), sce::net::kErrorMatchingNotInitialized);
      EXPECT_EQ(vnetSharingInitialize(kDartsPackage, 2), 0) << "a new sharing may start";
      EXPECT_EQ(vnetSharingUpdate(), 0) << "and bring the network up again";
      vnetSharingTerminate();
    });
  }
  EXPECT_TRUE(Logged("sceNetAdhocctlDisconnect() failed. ret = 0x80410b08\n"));
}

// While the dialog has ended and the console is suspended, the frames the dialog's callback runs
// end in the same callback, which must not run again inside itself.
TEST_F(sharing, DialogCallbackDoesNotRunInsideItself) {
  Console([&] {
    ASSERT_EQ(vnetSharingInitialize(kDartsPackage, 2), 0);
    vnetSharingSetCallback(TestFrame);
    gEngineFrame = UpdateGameSharing;
    gSeen.suspendInState = kSharingStart;
    gSeen.suspendFrames = 5;
    vlibSystemState.lastSeenSuspended = 1;
    UpdateGameSharing();
    gEngineFrame = nullptr;
    vnetSharingTerminate();
  });
  EXPECT_EQ(gSeen.deepest, 1);
  EXPECT_GE(gSeen.frames, 5);
}

}  // namespace
