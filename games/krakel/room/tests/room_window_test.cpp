// The message windows of the room and versus screens, with the layer's sprite calls recorded: each
// screen puts the window's nine cells from its window sheet (menu texture 24) at its rectangle
// while its message, wait or client window is up, and none otherwise; the character select hands
// its layer and sheet to the link's waits and takes them back, and so does the versus result; the menus' global 2D layer lives
// across the menu worlds, and the network's end empties it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "games/framework/tests/net_fake.h"
#include "games/krakel/battle/btl_net.h"
#include "games/krakel/krakel_entry.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/kra_menubattle.h"
#include "games/krakel/menu/kra_menuchavs.h"
#include "games/krakel/menu/kra_menuresult.h"
#include "games/krakel/menu/kra_menusetante.h"
#include "games/krakel/menu/kra_menuvsitem.h"
#include "games/krakel/menu/kra_menuvsrule.h"
#include "games/krakel/menu/room_link.h"
#include "games/krakel/menu/tests/screen_steps.h"
#include "games/krakel/room/kra_menuentry.h"
#include "games/krakel/room/kra_menuentryrule.h"
#include "games/krakel/room/kra_menusearch.h"

// Records the sprites that the screens draw and compares those of the window sheet with what a
// plain kra_window draws at the expected rectangle. A linker wrap around the layer's sprite call
// appends to gSprites and then draws as usual. Check() starts a screen, writes its state fields
// directly for each case and renders once, so no key or frame sequence is needed. The last two
// tests follow layers instead of sprites: who lends one to the link's waits, and how long the
// global one lives.
fwnettest::FakePort* fwnettest::FakePort::last = nullptr;

namespace {

using vlib::graphics::v2dBase;

// A textured sprite: destination, source (left, top, right, bottom), texture and order.
struct Sprite {
  float rect[4], source[4];
  int texture, order;
  // Exact float comparison works here because both lists come from the same window code with the
  // same numbers.
  bool operator==(const Sprite& o) const {
    return std::equal(rect, rect + 4, o.rect) && std::equal(source, source + 4, o.source) && texture == o.texture &&
           order == o.order;
  }
};
// Global because the wrapper is a free function with no access to the fixture. It grows with each
// sprite drawn, so it is cleared before each recording.
std::vector<Sprite> gSprites;

}  // namespace

// With the linker's wrap option, calls to the mangled method name go to the __wrap_ function, and
// the __real_ name reaches the method itself. The name encodes the parameter types, so a change to
// DrawSpriteScaled's signature has to be repeated in both names here and in the link option.
extern "C" void __real__ZN4vlib8graphics7v2dBase16DrawSpriteScaledEPKfS3_iS3_iff(v2dBase*, const float*, const float*,
                                                                                int, const float*, int, float, float);
// The method's hidden object pointer becomes the first plain parameter; the others must keep the
// method's order and types.
extern "C" void __wrap__ZN4vlib8graphics7v2dBase16DrawSpriteScaledEPKfS3_iS3_iff(v2dBase* self, const float* rect,
                                                                                const float* source, int texture,
                                                                                const float* colour, int order,
                                                                                float scale, float angle) {
  // Copies the numbers out of the arrays, since only pointers come in and the caller's arrays may
  // be gone by the time of the comparison.
  gSprites.push_back({{rect[0], rect[1], rect[2], rect[3]}, {source[0], source[1], source[2], source[3]}, texture, order});
  __real__ZN4vlib8graphics7v2dBase16DrawSpriteScaledEPKfS3_iS3_iff(self, rect, source, texture, colour, order, scale,
                                                                   angle);
}

namespace {

constexpr int kWindowSheet = 1024;  // the test's texture index of menu texture 24

// Gives each test a world for the screens to put their layers in and a texture table for SetOwner,
// with the helpers that record and compare window cells.
class Windows : public menu_steps::NewGameTest {
 protected:
  void SetUp() override {
    NewGameTest::SetUp();
    // Each menu texture gets a number of its own, so a recorded sprite tells which sheet it came
    // from. Texture 24 is index 23 and gets 1001 + 23 = 1024, the value of kWindowSheet.
    for (int k = 0; k < kMenuTextures; ++k) ids_[k] = 1001 + k;
    world_ = new vlib::graphics::v3dWorld();
  }
  void TearDown() override { vlibObjectRelease(world_); }
  // The sprites of the window sheet that one Render puts.
  template <typename Screen>
  std::vector<Sprite> WindowCells(Screen& s) {
    // Drops what was recorded earlier, so the result holds the sprites of this one Render.
    gSprites.clear();
    s.Render();
    std::vector<Sprite> cells;
    // A screen draws other sprites too; the texture number picks out those of the window.
    for (const Sprite& sprite : gSprites)
      if (sprite.texture == kWindowSheet) cells.push_back(sprite);
    return cells;
  }
  // The nine cells a window of the sheet at this rectangle draws.
  static std::vector<Sprite> Expected(float x, float y, float w, float h) {
    // Draws with the real window class on a layer of its own. The comparison therefore checks the
    // screen's rectangle, sheet and order, not how a window is cut into cells. This also
    // overwrites gSprites, so tests take the expected list before they render a screen.
    v2dBase layer;
    kra_window window(x, y, w, h);
    window.Init(&layer, kWindowSheet);
    gSprites.clear();
    window.Draw();
    return gSprites;
  }
  // A case of the screen's state, and whether its window shows in it.
  struct Case {
    const char* what;
    bool shown;
  };
  // The screen started, then for each case set by `set` (with the case's number) one Render: the
  // nine cells or none.
  template <typename Screen, typename Start, typename Set>
  void Check(Screen& s, const std::vector<Case>& cases, const std::vector<Sprite>& expected, Start start, Set set) {
    // The screen is started once and keeps its state from case to case, so `set` has to write each
    // field that an earlier case may have changed.
    start(s);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      set(s, int(i));
      const std::vector<Sprite> got = WindowCells(s);
      if (cases[i].shown) EXPECT_EQ(got, expected) << cases[i].what << ": the nine cells at the screen's rectangle";
      else EXPECT_TRUE(got.empty()) << cases[i].what << ": no window";
    }
    // Ends the screen here, while the fixture's world still exists.
    s.Term();
  }
  std::int32_t ids_[kMenuTextures];
  vlib::graphics::v3dWorld* world_ = nullptr;
};

TEST_F(Windows, VersusScreensShowTheirWindowsAsTheirStatesSay) {
  // The window is centred on 240, 136, since 120 + 240/2 = 240 and 68 + 136/2 = 136.
  const std::vector<Sprite> expected = Expected(120, 68, 240, 136);
  ids_[23] = kWindowSheet;
  {
    SCOPED_TRACE("character select");
    kra_menuChaVs s;
    s.SetOwner(ids_);
    Check(s, {{"choosing", false}, {"the confirm box", false}, {"the ready wait", true}}, expected,
          [&](kra_menuChaVs& c) { c.Init(world_); },
          [](kra_menuChaVs& c, int i) { c.m_Confirm = i, c.m_WaitWindow = i == 2; });
  }
  {
    SCOPED_TRACE("rule screen");
    kra_menuVsRule s;
    s.SetOwner(ids_);
    // Phase 2 is left out: this screen's case for leaving is phase 3, while the item settings
    // below use phase 2.
    const int phase[3] = {0, 1, 3};
    Check(s, {{"a client entering", true}, {"a client watching", true}, {"a client leaving", false}}, expected,
          [&](kra_menuVsRule& c) { c.Init(world_, 0, 0); }, [&](kra_menuVsRule& c, int i) { c.m_Phase = phase[i]; });
    // The same phase that shows the window to a client, but started as host, which makes the
    // choice itself and waits for nobody.
    kra_menuVsRule host;
    host.SetOwner(ids_);
    Check(host, {{"the host", false}}, expected, [&](kra_menuVsRule& c) { c.Init(world_, 1, 0); },
          [](kra_menuVsRule& c, int) { c.m_Phase = 1; });
  }
  {
    SCOPED_TRACE("item settings");
    kra_menuVsItem s;
    s.SetOwner(ids_);
    Check(s, {{"a client entering", true}, {"a client watching", true}, {"a client leaving", false}}, expected,
          [&](kra_menuVsItem& c) { c.Init(world_, 0); }, [](kra_menuVsItem& c, int i) { c.m_Phase = i; });
    // Again the host's side in the phase where a client sees the window.
    kra_menuVsItem host;
    host.SetOwner(ids_);
    Check(host, {{"the host", false}}, expected, [&](kra_menuVsItem& c) { c.Init(world_, 1); },
          [](kra_menuVsItem& c, int) { c.m_Phase = 1; });
  }
  {
    SCOPED_TRACE("wager screen");
    kra_menuSetAnte s;
    s.SetOwner(ids_);
    // The last case keeps the wait flag set and changes the phase alone, so it proves that leaving
    // hides the window by itself.
    Check(s, {{"choosing", false}, {"waiting", true}, {"leaving after the wait", false}}, expected,
          [&](kra_menuSetAnte& c) { c.Init(world_, 1, nullptr, nullptr); },
          [](kra_menuSetAnte& c, int i) { c.m_ShowWait = i != 0, c.m_Phase = i == 2 ? 2 : 1; });
  }
}

TEST_F(Windows, RoomScreensShowTheirWindowWithTheirMessages) {
  // Wider than the versus screens' window, with the same centre: 100 + 280/2 = 240.
  const std::vector<Sprite> expected = Expected(100, 68, 280, 136);
  ids_[23] = kWindowSheet;
  {
    SCOPED_TRACE("room rule");
    kra_menuEntryRule s;
    s.SetOwner(ids_);
    // The refusal flag alone is just the darkening; the window needs the message kind as well. The
    // leaving case keeps both and differs in its phase.
    Check(s, {{"no message", false}, {"darkening", false}, {"the accessory message", true}, {"leaving", false}}, expected, [&](kra_menuEntryRule& c) { c.Init(world_, nullptr, nullptr); },
          [](kra_menuEntryRule& c, int i) { c.m_NoGood = i != 0, c.m_MsgKind = i >= 2, c.m_Phase = i == 3 ? 2 : 1; });
  }
  {
    SCOPED_TRACE("room search");
    kra_menuSearch s;
    s.SetOwner(ids_);
    Check(s,
          {{"browsing", false}, {"darkening", false}, {"the accessory message", true}, {"the host gone", true}, {"leaving", false}}, expected,
          [&](kra_menuSearch& c) { c.Init(world_, 1, nullptr, nullptr); },
          [](kra_menuSearch& c, int i) {
            // The five cases give join states 0, 1, 1, 2, 1 and message kinds 0, 0, 1, 2, 1. The
            // second case has a refusal with no message yet, and the last keeps its message but is
            // in phase 2.
            c.m_JoinState = i == 0 ? 0 : i == 3 ? 2 : 1;
            c.m_MsgKind = i == 2 ? 1 : i == 3 ? 2 : i == 4 ? 1 : 0;
            c.m_Phase = i == 4 ? 2 : 1;
          });
  }
  {
    SCOPED_TRACE("lobby");
    kra_menuEntry s;
    s.SetOwner(ids_);
    Check(s,
          {{"no window", false}, {"kicked", true}, {"the kick window opening", false}, {"the kick window", true},
           {"the decision window", true}}, expected,
          [&](kra_menuEntry& c) { c.Init(world_, 0, 0, nullptr, nullptr); },
          [](kra_menuEntry& c, int i) {
            // An exit message shows in case 1, the kick window in cases 2 and 3, the decision
            // window in case 4. The kick window is held back at count 5 and drawn at count 10, so
            // the counter decides between those two.
            c.m_MsgKind = i == 1 ? 1 : 0;
            c.m_WinMode = i == 2 || i == 3 ? 1 : i == 4 ? 2 : 0;
            c.m_MsgCount = i == 2 ? 5 : 10;
            c.m_Phase = 1;
          });
  }
}

TEST_F(Windows, TheLineupAndTheResultLendTheirLayerToTheLinksWaits) {
  ids_[23] = kWindowSheet;
  // Starts from no layer, so that the checks below cannot pass on one that an earlier test left
  // behind.
  NetSetMessageLayer(nullptr, -1);
  kra_menuChaVs s;
  s.SetOwner(ids_);
  s.Init(world_);
  // Fatal, because the lines below read through this pointer.
  ASSERT_NE(s.m_MessageWindow, nullptr);
  ASSERT_NE(NetMessageLayer(), nullptr);
  EXPECT_EQ(NetMessageLayer(), s.m_MessageWindow->m_Layer) << "the screen's own layer";
  EXPECT_EQ(NetMessageWindowTexture(), kWindowSheet);
  s.Term();
  // The layer goes away with the screen, so a wait drawn later must not find a pointer to it.
  EXPECT_EQ(NetMessageLayer(), nullptr) << "taken back with the layer";
  EXPECT_EQ(s.m_MessageWindow, nullptr);
  // The result screen is not one of the room's screens; without a link it ends in its Init.
  kra_menuResult result;
  result.SetOwner(ids_);
  // The layer is lent even though the screen has nothing to do without a link, so Term still has
  // to take it back.
  result.Init(world_, false, 0, 0, nullptr, nullptr);
  EXPECT_NE(NetMessageLayer(), nullptr) << "the result's layer";
  EXPECT_EQ(NetMessageWindowTexture(), kWindowSheet);
  result.Term();
  EXPECT_EQ(NetMessageLayer(), nullptr);
}

// Searches the world's slots up to its extent. A null world counts as not containing the object,
// so the caller need not check first.
bool InWorld(vlib::graphics::v3dWorld* world, vlib::graphics::vlibObject* object) {
  return world != nullptr && std::find(world->slots_, world->slots_ + world->extent_, object) != world->slots_ + world->extent_;
}

// Adds up the list counts of all the layer's entries, skipping entries that have no list yet. A
// filled rectangle counts as well as a textured sprite.
int Sprites(const v2dBase& layer) {
  int n = 0;
  for (const auto& entry : layer.entries_)
    if (entry.list != nullptr) n += entry.list->count;
  return n;
}

// Follows one global layer from KraMenuBegin to KraMenuEnd. The world is replaced in between and
// the layer moves into the new one with the same address, so code that holds the pointer can keep
// it.
TEST_F(Windows, GlobalLayerOutlivesTheWorldsAndTheNetworksEndEmptiesIt) {
  vnetNewPort = [] { return static_cast<vnetPort*>(new fwnettest::FakePort); };
  kra_menu* menu = KraMenuBegin(kLaunchReturn);
  v2dBase* global = GetGlobalV2D();
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(global->priority_, 16);
  EXPECT_TRUE(InWorld(menu->world, global));
  MenuWorldRelease(*menu);
  MenuWorldCreate(*menu);
  EXPECT_EQ(GetGlobalV2D(), global) << "the same layer";
  EXPECT_TRUE(InWorld(menu->world, global)) << "in the new world";
  const float red[4] = {1, 0, 0, 1};
  // One rectangle as a marker: the count of 1 shows that the layer was left alone, and 0 that it
  // was emptied.
  global->FillRect(red, 3, 0, 0, 10, 10);
  // No link has been opened at this point, so the call must leave the marker in place.
  NetTerminate();
  EXPECT_EQ(Sprites(*global), 1) << "without a network there is nothing to end";
  // Opening and closing a link gives the network something to end, and that end is what clears the
  // layer.
  ASSERT_TRUE(RoomLinkStart(false, 0));
  RoomLinkEnd();
  EXPECT_EQ(Sprites(*global), 0) << "the network's end empties it";
  KraMenuEnd(menu);
  EXPECT_EQ(GetGlobalV2D(), nullptr);
  // This fixture's TearDown does not touch the port factory, so the test puts it back itself.
  vnetNewPort = vnetNewObjectPort;
}

}  // namespace
