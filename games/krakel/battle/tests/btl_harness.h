// Two battles for the action-game tests, which include this header:
// - BattleHarness, a battle without a world: the setup record, the stage record and field map of a
//   chosen game type, the player status and the sprite pool, with characters placed on cells and
//   frames of the object pass driven by scripted battle pad words per slot;
// - BattleOnDisc (for test targets given the built data directory as KRAKEL_DATA): a copy of the
//   built disc, on which a test runs on the console's main thread with the loader, sets a chosen
//   stage up as the battle does and runs frames of the battle loop with scripted pad words.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <cstdint>
#include <utility>
#include <vector>

#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_ctrl.h"
#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_hooks.h"
#include "games/krakel/battle/btl_npc.h"
#include "games/krakel/battle/btl_pad.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"

class BattleHarness : public ::testing::Test {
 protected:
  static inline std::array<std::uint16_t, kPsSlots> pads{};
  static inline int opponents = 0;  // slots 1..opponents are the judge's opponents
  // The lines the pressure blocks told the computer players of, (col, 0) or (0, row), in order.
  static inline std::vector<std::pair<int, int>> pbLines;
  StageDef def{};  // the stage's definition, whose gimmick slots a test may fill

  // A battle of the mode and type with every slot driven by the scripted pads.
  void Start(int mode, int type) {
    BtlSetupAlloc();
    BtlSetupReset();
    BtlSetupSetMode(mode);
    BtlSetupSetGameType(type);
    BtlInitGlobals();
    BtlSetFreeze(0);
    ASSERT_EQ(BtlStageCreateInfo(type), 0);
    def = *BtlStageDefGet(type);
    BtlStageGet()->def = &def;
    ASSERT_EQ(FieldMapCreate(def.width, def.height, type), 0);
    ASSERT_EQ(BtlPsCreate(), 0);
    SprObjCreatePool();
    pads.fill(0);
    pbLines.clear();
    BtlNpcHooks npc{[](int slot) { return pads[std::size_t(slot)]; }, nullptr,
                    [](int col, int row) { pbLines.emplace_back(col, row); }};
    BtlNpcSetHooks(&npc);
    BtlCtrlSetHooks(nullptr);
    BtlCharaSetModelIf(nullptr);
    opponents = 0;
    BtlLoopHooks loop{};
    loop.enemyCount = [] { return opponents; };
    BtlSetLoopHooks(&loop);
    BtlSetPhaseOnly(kPhaseRun);
  }
  void TearDown() override {
    BtlNpcSetHooks(nullptr);
    BtlCtrlSetHooks(nullptr);
    BtlSetLoopHooks(nullptr);
    SprObjDeletePool();
    BtlPsDelete();
    FieldMapFree();
    BtlStageFreeInfo();
    BtlSetupFree();
  }

  // A character of the slot on a cell, as the battle's entry makes it (without a model).
  SprObj* Place(int slot, int chara, int col, int row) {
    BtlSetupSetKind(slot, 2);
    if (slot > opponents) opponents = slot;
    BtlSetupSetChara(slot, chara);
    SprObj* obj = SprObjCreateChara(slot);
    BtlPsSetObj(slot, obj);
    SprObjSetSlot(obj, slot);
    SprObjSetKind(obj, slot);
    SprObjSetType(obj, chara);
    SprObjSetAction(obj, 0);
    obj->cellBit = std::uint16_t(1u << slot);
    SprObjSetPos(obj, col * 4096 + 2048, row * 4096 + 1792, 0);
    FieldMapSetAttr(unsigned(col), unsigned(row), obj->cellBit);
    obj->chara.idleCount = chara >= 5 && chara <= 9 ? 1 : 0;
    obj->chara.enteredCell = 0;
    obj->chara.shadowTenths = kShadowFull;
    obj->act = 0;
    BtlPsSetHp(slot, chara > 26 ? 5 : 1);
    SprObjUpdateSpeed(obj);
    return obj;
  }

  // Frames of the object pass and the judge, as the battle loop runs them.
  void Frames(int n) {
    for (int f = 0; f < n; ++f) {
      BtlGatherPads(0);
      SprObjForEach(BtlCtrlProc);
      judge();
    }
  }
};

#ifdef KRAKEL_DATA
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/gu/vlibgu.h"
#include "engine/graphics/v3dtext.h"
#include "engine/graphics/v3dpackage.h"
#include "engine/io/vlibfile.h"
#include "engine/io/vlibtexture.h"
#include "engine/system/vxheap.h"
#include "games/krakel/battle/btl_action.h"
#include "games/krakel/battle/btl_bomb.h"
#include "games/krakel/battle/tests/engine_once.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "sound/engine/vxsoundpsp.h"

// A disc whose data directory links every built archive; a test replaces the ones it damages.
class BattleOnDisc : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/krakel-load-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base = pattern;
    data = base / "PSP_GAME/USRDIR/krakel/data";
    std::filesystem::create_directories(data);
    // The platform's disc does not follow links: the files are copied (the archives; the movies'
    // folder is not the battle's).
    for (const auto& entry : std::filesystem::directory_iterator(KRAKEL_DATA))
      if (entry.is_regular_file()) std::filesystem::copy_file(entry.path(), data / entry.path().filename());
    const std::filesystem::path source = base / "PSP_GAME/USRDIR/krakel/datasrc";
    const std::filesystem::path built = std::filesystem::path(KRAKEL_DATA).parent_path() / "datasrc";
    std::filesystem::create_directories(source);
    std::filesystem::copy_file(built / "bt_odai_a01.gim", source / "bt_odai_a01.gim");
    std::filesystem::copy(built / "char", source / "char");
    chars = source / "char";
    saved = platform::hostOptions();
    platform::hostOptions().headless = true;
    platform::hostOptions().disc = base;
  }
  void TearDown() override {
    platform::hostOptions() = saved;
    std::filesystem::remove_all(base);
  }

  void Replace(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::remove(data / name);
    std::ofstream(data / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  // The loader is stopped between its disc calls: the stage's picture requests still queued (the
  // missing ones take a directory lookup each) are let go through first, as a loader ended inside
  // a disc call would keep the disc's lock for ever.
  static void LoaderSettle() {
    const auto busy = [] {
      return std::any_of(std::begin(vlibFileRequests), std::end(vlibFileRequests), [](const vlibFileRequest& r) {
        return r.state == kVlibRequestQueued || r.state == kVlibRequestReading;
      });
    };
    for (int i = 0; i < 1000 && busy(); ++i) sceKernelDelayThread(1000);
  }

  // Runs the body on the console's main thread with the loader started and a battle described.
  void Run(int mode, int type, const std::function<void()>& body) {
    platform::kernel::runConsole([&] {
      KrakelEngineOnce();
      vlibLoaderStart();
      vlibSoundInit();
      BtlSetupAlloc();
      BtlSetupReset();
      BtlSetupSetMode(mode);
      BtlSetupSetGameType(type);
      BtlStageSteps steps{};
      steps.setupFrame = [] {
        sceKernelDelayThread(1000);
        vlibDataUpdate();
        vlibSoundUpdate();
      };
      steps.isRetry = [] { return retry; };
      BtlStageSetSteps(&steps);
      body();
      BtlStageTerm();
      // As the battle's end: the banks go before the archives that hold their sounds.
      BtlReleaseMusic();
      BtlReleaseSe();
      BtlArcUnloadAll();
      BtlStageSetSteps(nullptr);
      BtlSetupFree();
      vlibSoundShutdown();
      LoaderSettle();
      vlibLoaderStop();
      return 0;
    });
  }

  // Inside Run: the stage of the battle set up as the battle does it, from the generated data,
  // its characters driven by the scripted pads; then frames of the battle loop.
  void Stage(int type) {
    BtlNpcHooks npc{[](int slot) { return pads[std::size_t(slot)]; }, nullptr, nullptr};
    BtlNpcSetHooks(&npc);
    BtlCharaInstall();
    BtlInitGlobals();
    ASSERT_EQ(BtlStageInit(type), 0);
    // Every taking part slot, the player's (kind 1) too, reads its pad word from the script as a
    // computer's (kind 2) does.
    for (int slot = 0; slot < kPsSlots; ++slot)
      if (BtlSetupGetKind(slot) == 1) BtlSetupSetKind(slot, 2);
    BtlSetPhaseOnly(kPhaseStart);
    counter = 0;
  }
  // Inside Run: the boss stage of story character `hero` (boss 27 + hero, slot 1) with actions and
  // bombs, once its objects move; the body gets the boss.
  void OnBossStage(int hero, const std::function<void(SprObj*)>& body) {
    BtlSetupSetChara(0, hero);
    BtlActionInstall();
    BtlBombInstall();
    Stage(14);
    pads.fill(0);
    UntilObjectsMove();
    SprObj* boss = BtlCharaGet(1);
    ASSERT_NE(boss, nullptr);
    ASSERT_EQ(boss->type, 27 + hero);
    body(boss);
  }
  // Frames of the start phase and of the running clock until the objects move (17 sixtieths).
  void UntilObjectsMove() {
    while (BtlGetElapsed() < 17 && counter < 1000) LoopFrames(1);
    LoopFrames(1);
  }
  void LoopFrames(int n) {
    for (int f = 0; f < n; ++f) BtlLoopFrame(counter);
  }

  static inline std::array<std::uint16_t, kPsSlots> pads{};
  int counter = 0;  // the loop's, 2 a frame
  static inline int retry = 0;
  std::filesystem::path base, data, chars;
  platform::HostOptions saved;
};
#endif
