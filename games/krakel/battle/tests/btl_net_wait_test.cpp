// The network object's waits outside a battle: a client that stays waiting for its host sees the
// black screen with the connection window and its two lines on the menu screen's layer, a message
// over the screen the black cover alone, and without a layer only the menus' world frame.
#include <gtest/gtest.h>

#include "engine/graphics/v2dbase.h"
#include "engine/io/vlibtexture.h"
#include "engine/kit/kittext.h"
#include "games/framework/tests/net_fake.h"
#include "games/krakel/battle/btl_net.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/gamedata.h"

namespace {

// A blank picture standing for the menu's window sheet (a registry index).
int WindowTexture() {
  static const int texture = vlibTextureRegistryGet()->CreateBlank("net_window", 32, 32, 32);
  return texture;
}
constexpr int kWaitFrames = 3;  // frames the client waits in its start

// A client start that stays waiting: the port runs the connect wait it was given for a few frames,
// as the layer does while no host answers; the message wait runs as a dialog would.
class WaitingPort : public fwnettest::FakePort {
 public:
  void SetWaits(void (*connect)(), void (*list)(), void (*dialog)()) override {
    connectWait = connect, frameWait = list, dialogFrame = dialog;
  }
  int MakeClient(const char* name) override {
    for (int f = 0; f < kWaitFrames; ++f) connectWait();
    return FakePort::MakeClient(name);
  }
  void (*connectWait)() = nullptr;
  void (*frameWait)() = nullptr;
  void (*dialogFrame)() = nullptr;
};

// Records of the layer's lists: textured with the window's texture, and flat ones.
struct Drawn {
  int windowCells = 0, flat = 0, other = 0;
};
Drawn DrawnOn(const vlib::graphics::v2dBase& layer) {
  Drawn drawn;
  for (const auto& entry : layer.entries_) {
    if (entry.list == nullptr) continue;
    if (!entry.list->Textured()) drawn.flat += entry.list->count;
    else if (entry.list->texture == WindowTexture()) drawn.windowCells += entry.list->count;
    else drawn.other += entry.list->count;
  }
  return drawn;
}

int gWorldFrames = 0;

class NetWait : public ::testing::Test {
 protected:
  void SetUp() override {
    vnetNewPort = [] { return static_cast<vnetPort*>(new WaitingPort); };
    InitializeGameData();
    BtlSetupAlloc();
    BtlSetupReset();
    ASSERT_GT(WindowTexture(), 0);
    gWorldFrames = 0;
    NetSetIdleFrame([](void*) { ++gWorldFrames; }, nullptr);
  }
  void TearDown() override {
    NetTerminate();
    NetSetMessageLayer(nullptr, -1);
    NetSetIdleFrame(nullptr, nullptr);
    BtlSetupFree();
    vnetNewPort = vnetNewObjectPort;
  }
  WaitingPort& Port() { return *static_cast<WaitingPort*>(fwnettest::FakePort::last); }
  vlib::graphics::v2dBase layer_;
};

TEST_F(NetWait, ConnectingClientSeesTheWindowOnTheRegisteredLayer) {
  // A stale sprite of the screen's own frame is cleared away by the wait.
  const float red[4] = {1, 0, 0, 1};
  layer_.FillRect(red, 3, 0, 0, 10, 10);
  NetSetMessageLayer(&layer_, WindowTexture());
  vnet_Initialize(0, 0);

  const Drawn drawn = DrawnOn(layer_);
  EXPECT_EQ(drawn.windowCells, 9) << "the nine cells of the window, drawn once for the last frame";
  EXPECT_EQ(drawn.flat, 1) << "the black cover alone";
  EXPECT_EQ(drawn.other, 0);
  EXPECT_EQ(kitTextArea, 2) << "the two lines of the connection message";
  EXPECT_EQ(gWorldFrames, kWaitFrames) << "every wait draws the menus' world";
}

TEST_F(NetWait, DialogFrameCoversTheScreenWithoutWindow) {
  NetSetMessageLayer(&layer_, WindowTexture());
  vnet_Initialize(1, 0);
  ASSERT_NE(Port().dialogFrame, nullptr);
  kitTextArea = 5;
  Port().dialogFrame();
  const Drawn drawn = DrawnOn(layer_);
  EXPECT_EQ(drawn.windowCells, 0);
  EXPECT_EQ(drawn.flat, 1);
  EXPECT_EQ(kitTextArea, 0) << "the text pool starts afresh";
  EXPECT_EQ(gWorldFrames, 1);
}

TEST_F(NetWait, WithoutLayerTheWaitsShowTheWorldAlone) {
  const float red[4] = {1, 0, 0, 1};
  layer_.FillRect(red, 3, 0, 0, 10, 10);
  NetSetMessageLayer(&layer_, WindowTexture());
  NetSetMessageLayer(nullptr, -1);  // the screen has closed its layer
  kitTextArea = 0;
  vnet_Initialize(0, 0);
  Port().dialogFrame();
  const Drawn drawn = DrawnOn(layer_);
  EXPECT_EQ(drawn.flat, 1) << "the closed screen's layer is left alone";
  EXPECT_EQ(drawn.windowCells, 0);
  EXPECT_EQ(kitTextArea, 0);
  EXPECT_EQ(gWorldFrames, kWaitFrames + 1);
}

// A missing window picture leaves the cells out; the cover and the lines still show.
TEST_F(NetWait, WindowWithoutPictureStillShowsTheLines) {
  NetSetMessageLayer(&layer_, -1);
  vnet_Initialize(0, 0);
  const Drawn drawn = DrawnOn(layer_);
  EXPECT_EQ(drawn.windowCells + drawn.other, 0);
  EXPECT_EQ(drawn.flat, 1);
  EXPECT_EQ(kitTextArea, 2);
}

}  // namespace
