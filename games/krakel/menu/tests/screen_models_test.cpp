// The versus result's, the versus character select's and the wager screen's models, loaded from the built disc into a world:
// the backdrop with its light, the result's cups (one per win, where the wins put them, lit by the
// cups' light and sharing the first cup's data), none after a lost host, and every model and light
// gone again after Term; the versus rule screen's carousel, over which no stage label is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dpackage.h"
#include "engine/graphics/v3dtext.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/gu/vlibgu.h"
#include "engine/gu/vxcamera.h"
#include "engine/io/vlibfile.h"
#include "engine/io/vlibtexture.h"
#include "engine/system/vxheap.h"
#include "games/framework/tests/net_fake.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/battle/tests/engine_once.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/kra_menuchavs.h"
#include "games/krakel/menu/kra_menuresult.h"
#include "games/krakel/menu/kra_menusetante.h"
#include "games/krakel/menu/kra_menuvsrule.h"
#include "games/krakel/menu/menu_text.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"

namespace {

using vlib::graphics::v3dModel;
using vlib::graphics::v3dWorld;
using vlib::graphics::vlibObject;

class BlocksPort : public fwnettest::FakePort {
 public:
  std::uint8_t* MemberBlock(int n) override { return n >= 0 && n < memberCount ? member[n] : nullptr; }
  std::uint8_t member[5][32] = {};
};

// A world frame while the models load: the loader runs.
void LoadFrame(void*) {
  sceKernelDelayThread(1000);
  vlibDataUpdate();
}

class ScreenModels : public testing::Test {
 protected:
  void SetUp() override {
    InitializeGameData();
    VsClearWins();
    saved_ = platform::hostOptions();
    platform::hostOptions().headless = true;
    platform::hostOptions().disc = KRAKEL_DISC;
    services_ = gMenuServices;
    gMenuServices.loopExit = [] { return 0; };
    gRoomPort = &port_;
  }
  void TearDown() override {
    gRoomPort = nullptr;
    gMenuServices = services_;
    platform::hostOptions() = saved_;
  }
  // The body on the console's main thread with the loader and a world; afterwards the world holds
  // what it held before and no object of the body's is left.
  void Run(const std::function<void(v3dWorld*)>& body) {
    platform::kernel::runConsole([&] {
      KrakelEngineOnce();
      vlibLoaderStart();
      auto* world = new v3dWorld();
      const int frames = world->count_, objects = vlib::graphics::vlibObjMan().GetCount();
      body(world);
      EXPECT_EQ(world->count_, frames) << "every frame of the screen taken out of the world";
      EXPECT_EQ(vlib::graphics::vlibObjMan().GetCount(), objects) << "every model and light released";
      vlibObjectRelease(world);
      vlibLoaderStop();
      return 0;
    });
  }
  // Holds a reference to each of the screen's objects over its Term; afterwards each must be held
  // by that reference alone (the screen and the world let go), and then goes, in order: the
  // models before the lights they hold.
  static void TermReleases(const std::vector<vlibObject*>& objects, const std::function<void()>& term) {
    for (vlibObject* object : objects) vlibObjectRetain(object);
    term();
    for (vlibObject* object : objects) {
      EXPECT_EQ(object->refCount_, 1) << object->GetClassName() << " still held after Term";
      vlibObjectRelease(object);
    }
  }
  static bool InWorld(v3dWorld* world, vlibObject* object) {
    return object != nullptr && std::find(world->slots_, world->slots_ + world->extent_, object) != world->slots_ + world->extent_;
  }
  BlocksPort port_;
  MenuServices services_;
  platform::HostOptions saved_;
};

TEST_F(ScreenModels, ResultCupsStandPerWinLitByTheCupsLight) {
  // {members, wins by member and column, cups, {member, k} of each cup in order}
  struct Case {
    int members;
    std::uint8_t wins[5][5];
    int cups;
    int at[kResultMaxCups][2];
  };
  static const Case cases[] = {
      {3, {{1, 0, 0, 0, 1}, {0, 2, 0, 0, 0}, {0, 0, 0, 0, 0}}, 4, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
      {2, {{0, 0, 0, 0, 0}, {0, 0, 1, 0, 0}}, 1, {{1, 0}}},
      {2, {}, 0, {}},
      // Four wins each of five members: the first fifteen, member 3's third the last.
      {5, {{1, 1, 1, 1, 0}, {1, 1, 1, 1, 0}, {1, 1, 1, 1, 0}, {1, 1, 1, 1, 0}, {1, 1, 1, 1, 0}}, 15,
       {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {3, 0}, {3, 1}, {3, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.members << " members, " << c.cups << " cups");
    VsClearWins();
    for (int m = 0; m < c.members; ++m)
      for (int j = 0; j < 5; ++j)
        for (int w = 0; w < c.wins[m][j]; ++w) VsAddWin(m, j);
    port_.memberCount = c.members;
    Run([&](v3dWorld* world) {
      kra_menuResult s;
      s.Init(world, false, 0, 0, LoadFrame, nullptr);
      ASSERT_EQ(s.m_HostLost, 0);
      ASSERT_EQ(s.m_CupNum, c.cups);
      ASSERT_NE(s.m_Back, nullptr);
      EXPECT_TRUE(InWorld(world, s.m_Back));
      ASSERT_NE(s.m_Light[0], nullptr);
      ASSERT_NE(s.m_Light[1], nullptr);
      EXPECT_NE(s.m_Light[0], s.m_Light[1]);
      EXPECT_EQ(s.m_Back->GetLight(), s.m_Light[1]) << "the second light the backdrop's";
      for (int i = 0; i < kResultMaxCups; ++i) {
        SCOPED_TRACE(testing::Message() << "cup " << i);
        if (i >= c.cups) {
          EXPECT_EQ(s.m_Cup[i], nullptr);
          continue;
        }
        v3dModel* cup = s.m_Cup[i];
        ASSERT_NE(cup, nullptr);
        EXPECT_TRUE(InWorld(world, cup));
        EXPECT_EQ(cup->GetLight(), s.m_Light[0]) << "the first light the cups'";
        EXPECT_EQ(cup->Data(), s.m_Cup[0]->Data()) << "one model data for every cup";
        const vlibMatrix& m = cup->state_->matrix;
        EXPECT_FLOAT_EQ(m.m[12], 325.0f + 68.0f * float(c.at[i][1]));
        EXPECT_FLOAT_EQ(m.m[13], -110.0f + 92.0f * float(c.at[i][0]));
        EXPECT_FLOAT_EQ(m.m[14], 1000.0f);
        EXPECT_FLOAT_EQ(m.m[0], std::cos(0.27f)) << "turned 0.27 about y";
        EXPECT_FLOAT_EQ(m.m[8], std::sin(0.27f));
      }
      if (c.cups > 0) EXPECT_NE(s.m_Cup[0]->Data(), nullptr);
      std::vector<vlibObject*> objects(s.m_Cup, s.m_Cup + c.cups);
      objects.insert(objects.end(), {s.m_Back, s.m_Light[0], s.m_Light[1]});
      TermReleases(objects, [&] { s.Term(); });
      EXPECT_EQ(s.m_Back, nullptr);
      EXPECT_EQ(s.m_Cup[0], nullptr);
      EXPECT_EQ(s.m_Light[0], nullptr);
    });
  }
}

TEST_F(ScreenModels, ResultAfterALostHostHasItsBackdropAndNoCups) {
  port_.memberCount = 2;
  VsAddWin(0, 0);
  VsAddWin(1, 1);
  port_.error = 1;
  Run([&](v3dWorld* world) {
    kra_menuResult s;
    s.Init(world, false, 0, 0, LoadFrame, nullptr);
    EXPECT_EQ(s.m_HostLost, 1);
    EXPECT_EQ(s.m_CupNum, 0);
    EXPECT_EQ(std::count(s.m_Cup, s.m_Cup + kResultMaxCups, nullptr), kResultMaxCups);
    EXPECT_TRUE(InWorld(world, s.m_Back));
    TermReleases({s.m_Back, s.m_Light[0], s.m_Light[1]}, [&] { s.Term(); });
  });
}

TEST_F(ScreenModels, WagerBackdropAndItsLight) {
  port_.memberCount = 2;
  Run([&](v3dWorld* world) {
    kra_menuSetAnte s;
    s.Init(world, 1, LoadFrame, nullptr);
    ASSERT_NE(s.m_Back.model, nullptr);
    EXPECT_TRUE(InWorld(world, s.m_Back.model));
    ASSERT_NE(s.m_Back.light, nullptr);
    EXPECT_EQ(s.m_Back.model->GetLight(), s.m_Back.light);
    TermReleases({s.m_Back.model, s.m_Back.light}, [&] { s.Term(); });
    EXPECT_EQ(s.m_Back.model, nullptr);
    EXPECT_EQ(s.m_Back.light, nullptr);
  });
}

// The versus character select's backdrop in light 3 of its ten light sets; the backdrop and every light gone after Term.
TEST_F(ScreenModels, LineupBackdropInItsLightSet) {
  port_.memberCount = 2;
  Run([&](v3dWorld* world) {
    kra_menuChaVs s;
    s.Init(world, LoadFrame, nullptr);
    ASSERT_NE(s.m_Back, nullptr);
    EXPECT_TRUE(InWorld(world, s.m_Back));
    std::vector<vlibObject*> objects = {s.m_Back};
    for (vlib::graphics::v3dLight* light : s.m_Light) {
      ASSERT_NE(light, nullptr);
      objects.push_back(light);
    }
    EXPECT_EQ(s.m_Back->GetLight(), s.m_Light[3]);
    TermReleases(objects, [&] { s.Term(); });
    EXPECT_EQ(s.m_Back, nullptr);
    EXPECT_TRUE(std::all_of(s.m_Light, s.m_Light + 10, [](const vlib::graphics::v3dLight* l) { return l == nullptr; }));
  });
}

// The versus rule screen's carousel names the stage with its title models, so the screen writes no
// stage plate's label over them; without the models it does.
TEST_F(ScreenModels, RuleScreenWritesNoStageLabelOverItsCarousel) {
  port_.memberCount = 2;
  Run([&](v3dWorld* world) {
    MenuTextCreate();
    const auto labelWritten = [] {
      for (int area = 1; area <= MenuTextArea; ++area)
        if (MenuText->lines_[area].x == 32.0f && MenuText->lines_[area].y == 49.0f) return true;
      return false;
    };
    for (bool models : {true, false}) {
      kra_menuVsRule s;
      s.Init(world, 1, 0, models ? LoadFrame : nullptr, nullptr);
      s.Render();
      EXPECT_EQ(labelWritten(), !models) << (models ? "with" : "without") << " the carousel's models";
      s.Term();
    }
  });
}

}  // namespace
