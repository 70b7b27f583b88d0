// The battle's archives and stage loaded in-process from a copy of the built disc's data
// directory, through the engine's data layer and loader thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dworld.h"
#include "engine/gu/vlibgu.h"
#include "engine/graphics/v3dtext.h"
#include "engine/io/vlibfile.h"
#include "engine/io/vlibtexture.h"
#include "engine/graphics/v3dpackage.h"
#include "engine/system/vxheap.h"
#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_ctrl.h"
#include "games/krakel/battle/btl_motion.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"
#include "games/krakel/battle/btl_item.h"
#include "games/krakel/battle/btl_soft.h"
#include "games/krakel/battle/btl_bomb.h"
#include "games/krakel/battle/btl_menu.h"
#include "games/krakel/battle/btl_walk.h"
#include "engine/system/vlibsystem.h"
#include "games/krakel/battle/tests/btl_harness.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "sound/engine/vxsoundpsp.h"
#include "tools/archive_writer.h"

namespace {

namespace fs = std::filesystem;

int CountHandles() {
  const vlibDataHandle* h = BtlArcHandles();
  return int(std::count_if(h, h + kBtlArcHandles, [](vlibDataHandle x) { return x != 0; }));
}

class BattleLoad : public BattleOnDisc {};

TEST_F(BattleLoad, AStoryBattleSetsUpWithItsArchivesStageAndMusic) {
  Run(0, 0, [] {
    ASSERT_EQ(BtlStageInit(0), 0);
    EXPECT_EQ(CountHandles(), 10);  // music, two effect archives, four battle, two character, map
    EXPECT_EQ(BtlGetMusicBank(), vlibSoundFindBank("krbg05"));
    EXPECT_GE(BtlGetMusicBank(), 0);
    EXPECT_GE(vlibSoundFindBank("krse09"), 0);
    EXPECT_GE(BtlPlaySe(0), 0);
    EXPECT_LT(BtlPlaySe(49), 0);  // no boss bank in a story battle
    ASSERT_NE(BtlStageGet(), nullptr);
    EXPECT_EQ(BtlStageGetType(), 0);
    EXPECT_NE(BtlStageGetWorld(), nullptr);
    EXPECT_GE(BtlStageGetWorld()->count_, 3);  // the display layer, the stage and its second model
    EXPECT_GE(BtlStageGetBanner(0), 0);
    EXPECT_EQ(BtlStageGetBanner(1), -1);
  });
}

TEST_F(BattleLoad, AKeptBattleLoadsNoArchiveButTakesTheNextTune) {
  Run(0, 1, [] {
    static const char* const kTunes[3] = {"krbg05", "green", "pink"};
    ASSERT_EQ(LoadArc(1), 1);
    int first = -1;
    for (int i = 0; i < 3; ++i)
      if (vlibSoundFindBank(kTunes[i]) == BtlGetMusicBank()) first = i;
    ASSERT_GE(first, 0);
    // The battle entry keeps the handles of a repeated battle aside; its archives stay loaded.
    vlibDataHandle kept[kBtlArcHandles];
    std::copy(BtlArcHandles(), BtlArcHandles() + kBtlArcHandles, kept);
    std::fill(BtlArcHandles(), BtlArcHandles() + kBtlArcHandles, 0u);
    retry = 1;
    EXPECT_EQ(LoadArc(1), 1);
    retry = 0;
    EXPECT_EQ(CountHandles(), 0);
    EXPECT_EQ(BtlGetMusicBank(), vlibSoundFindBank(kTunes[(first + 1) % 3]));
    EXPECT_GE(vlibSoundFindBank("krse09"), 0);
    std::copy(kept, kept + kBtlArcHandles, BtlArcHandles());
  });
}

TEST_F(BattleLoad, AMissingOrDamagedArchiveFailsTheSetUp) {
  fs::remove(data / "charClpsp.arc");
  Run(0, 2, [] { EXPECT_EQ(BtlStageInit(2), -1); });
  Replace("charClpsp.arc", {'V', 'O', 'R', 'N', 0xff, 0xff, 0xff, 0x7f, 1, 2, 3});
  Run(0, 2, [] { EXPECT_EQ(BtlStageInit(2), -1); });
  Replace("se02.arc", {});
  Run(0, 2, [] { EXPECT_EQ(BtlStageInit(2), -1); });
}

TEST_F(BattleLoad, AStageModelWithoutDataFailsTheSetUpInsteadOfEndingTheProgram) {
  const std::string text = "not a model";
  Replace("map01psp.arc", tools::writeArchive({{"map01_bg.qms.psp.qmr", {text.begin(), text.end()}, false}}));
  Run(0, 0, [] {
    ASSERT_EQ(LoadArc(0), 1);
    EXPECT_EQ(LoadStage(0), -1);
  });
}

TEST_F(BattleLoad, ArchivesPastTheTableAreLeftOut) {
  Run(1, 21, [] {
    for (int slot = 0; slot < kBtlMembers; ++slot) {
      BtlSetupSetKind(slot, 1);
      BtlSetupSetChara(slot, 5 + slot);
      for (int k = 0; k < kBtlWornParts; ++k) BtlSetupSetCustom(slot, k, 1 + slot * 3 + k);
    }
    const BtlArcGroups groups = BtlArcNames(BtlArcPartyOfBattle());
    ASSERT_GT(groups.music.size() + groups.effects.size() + groups.battle.size(), std::size_t(kBtlArcHandles));
    EXPECT_EQ(LoadArc(21), 1);
    EXPECT_EQ(CountHandles(), kBtlArcHandles);
  });
}

TEST_F(BattleLoad, StoryCharactersStandOnTheirCellsWithTheirModels) {
  Run(0, 0, [] {
    BtlCharaInstall();
    ASSERT_EQ(BtlStageInit(0), 0);
    const struct {
      int slot, chara, col, row;
    } expected[] = {{0, 0, 1, 1}, {1, 15, 9, 3}, {2, 14, 9, 7}, {3, 11, 17, 3}, {4, 10, 17, 7}};
    for (const auto& e : expected) {
      const SprObj* obj = BtlPsGetObj(e.slot);
      ASSERT_NE(obj, nullptr) << "slot " << e.slot;
      EXPECT_EQ(obj->kind, e.slot);
      EXPECT_EQ(obj->type, e.chara) << "slot " << e.slot;
      EXPECT_EQ(BtlSetupGetChara(e.slot), e.chara) << "slot " << e.slot;
      EXPECT_EQ(obj->x >> 12, e.col) << "slot " << e.slot;
      EXPECT_EQ(obj->y >> 12, e.row) << "slot " << e.slot;
      EXPECT_NE(FieldMapGetAttr(e.col, e.row) & (1u << e.slot), 0u) << "slot " << e.slot;
      EXPECT_EQ(BtlPsGetItem(e.slot, kItemFireUp), 1) << "slot " << e.slot;
      EXPECT_EQ(BtlPsGetItem(e.slot, kItemBombUp), 1) << "slot " << e.slot;
    }
    EXPECT_EQ(BtlPsGetObj(5), nullptr);
    // The models carry their motions: the hero's ten, the monster's nine.
    SprObj* hero = BtlPsGetObj(0);
    SprObj* monster = BtlPsGetObj(1);
    UpdateAct(hero, 9);
    EXPECT_EQ(hero->act, 9);
    UpdateAct(monster, 8);
    EXPECT_EQ(monster->act, 8);
    UpdateAct(monster, 9);
    EXPECT_EQ(monster->act, 8) << "no ninth motion";
    // The display layer, the stage and its second model, then a model and a shadow each.
    EXPECT_EQ(BtlStageGetWorld()->count_, 3 + 10);
    BtlCharaRemove(1);
    EXPECT_EQ(BtlPsGetObj(1), nullptr);
    EXPECT_EQ(FieldMapGetAttr(9, 3) & 2u, 0u) << "its cell bit cleared";
    EXPECT_EQ(BtlStageGetWorld()->count_, 3 + 8);
  });
}

TEST_F(BattleLoad, CharacterSevenStartsWithTwoMoreBombItems) {
  Run(0, 7, [] {
    BtlSetupSetChara(0, 7);
    BtlCharaInstall();
    ASSERT_EQ(BtlStageInit(7), 0);
    EXPECT_EQ(BtlPsGetItem(0, kItemFireUp), 1);
    EXPECT_EQ(BtlPsGetItem(0, kItemBombUp), 3);
  });
}

TEST_F(BattleLoad, EveryMotionFileLastsAtLeastTheFramesItsCharactersPlay) {
  Run(0, 0, [] {
    vlibSetDataDir("disc0:/PSP_GAME/USRDIR/krakel/datasrc/char/");
    for (int chara : {0, 5, 6, 9, 10, 18, 21, 24, 27, 28, 31}) {
      SCOPED_TRACE(chara);
      const std::vector<std::string> files = BtlMotionFiles(chara);
      vlib::graphics::v3dModel* model =
          BtlLoadModel((std::string(BtlCharaModelName(chara)) + ".qms.psp.qmr").c_str(), files);
      ASSERT_NE(model, nullptr);
      ASSERT_NE(model->Control(), nullptr);
      EXPECT_EQ(model->Control()->GetMotionCount(), int(files.size()));
      for (int m = 0; m < int(files.size()); ++m)
        EXPECT_GE(model->Control()->GetMotionLength(m) * kBtlMotionFps + 0.01f, BtlMotionFrames(chara, m))
            << files[std::size_t(m)];
      vlibObjectRelease(model);
    }
  });
}

// Each motion file of a character holds a pose of its own (the monsters' unused slots play their
// wait file by name).
TEST_F(BattleLoad, EveryMotionFileOfACharacterHoldsAPoseOfItsOwn) {
  for (int chara = 0; chara <= 31; ++chara) {
    std::map<std::string, std::string> poses;  // content: file
    for (const std::string& file : BtlMotionFiles(chara)) {
      std::ifstream in(chars / file, std::ios::binary);
      ASSERT_TRUE(in) << file;
      const std::string content{std::istreambuf_iterator<char>(in), {}};
      const auto [at, fresh] = poses.emplace(content, file);
      EXPECT_TRUE(fresh || at->second == file) << file << " poses as " << at->second;
    }
  }
}

TEST_F(BattleLoad, ACharacterWithAMissingMotionStillEnters) {
  std::filesystem::remove(chars / "enmff_damage.qms.qmm");
  Run(0, 0, [] {
    BtlCharaInstall();
    EXPECT_EQ(BtlStageInit(0), 0);
    EXPECT_NE(BtlPsGetObj(1), nullptr) << "character 15 without its damage motion";
  });
}

TEST_F(BattleLoad, ACharacterWithoutAModelFailsTheSetUpAndLeavesNothingRegistered) {
  std::ofstream(chars / "enmff_m.qms.psp.qmr", std::ios::trunc) << "not a model";
  Run(0, 0, [] {
    BtlCharaInstall();
    EXPECT_EQ(BtlStageInit(0), -1);
    EXPECT_NE(BtlPsGetObj(0), nullptr) << "player 0 came first";
    EXPECT_EQ(BtlPsGetObj(1), nullptr) << "character 15 has no model";
    EXPECT_EQ(SprObjFindBySlot(1), nullptr);
    EXPECT_EQ(FieldMapGetAttr(9, 3) & 2u, 0u);
  });
}

}  // namespace

namespace {

class StagedBattle : public BattleOnDisc {
 protected:
  // The frames until the character's column reaches col; -1 when it does not within `most`.
  int FramesUntilColumn(const SprObj* c, int col, int most) {
    for (int f = 1; f <= most; ++f) {
      LoopFrames(1);
      if ((c->x >> 12) == col) return f;
    }
    return -1;
  }
};

TEST_F(StagedBattle, TheStoryPlayerWalksEightFramesACellOnTheRealStage) {
  Run(0, 0, [this] {
    Stage(0);
    pads.fill(0);
    SprObj* c = BtlPsGetObj(0);
    ASSERT_NE(c, nullptr);
    LoopFrames(15);
    EXPECT_EQ(BtlGetPhase(), kPhaseRun) << "the start phase's 15 frames";
    UntilObjectsMove();
    const SprObj* monster = BtlPsGetObj(1);
    const int monsterX = monster->x;
    pads[0] = BPAD_RIGHT;
    EXPECT_EQ(FramesUntilColumn(c, 2, 20), 4) << "half a cell from the rest point";
    EXPECT_EQ(FramesUntilColumn(c, 3, 20), 8);
    EXPECT_EQ(c->act, 1) << "the model's run motion";
    pads[0] = 0;
    LoopFrames(1);
    EXPECT_EQ(c->act, 0) << "its wait motion";
    EXPECT_EQ(monster->x, monsterX) << "a monster without pad words stands";
    EXPECT_EQ(BtlGetResult(), kResultNone);
  });
}

TEST_F(StagedBattle, ABombedDoorLetsAnExtraEnemyOutOnTheRealStage) {
  Run(0, 0, [this] {
    BtlItemInstall();
    Stage(0);
    pads.fill(0);
    UntilObjectsMove();
    int free = 1;
    while (free <= 6 && BtlCharaFind(free)) ++free;
    ASSERT_LE(free, 6);
    BtlItemEntry(5, 5, kItemDoor, kItemEntryAppear, 0);
    ASSERT_NE(BtlItemGetPool()->First(), nullptr);
    const auto* door = static_cast<const BtlItem*>(BtlItemGetPool()->First());
    LoopFrames(6);
    EXPECT_EQ(BtlItemGetPhase(door->col, door->row), kItemPhaseDoorClosed);
    BtlItemFire(door->col, door->row, 0, 0);
    // A tick of delay, 20 frames of the red light, then 10 to the first enemy.
    LoopFrames(1 + 20 + 10);
    const SprObj* extra = BtlCharaFind(free);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->type, 17) << "the heroes' extra enemy";
    EXPECT_EQ(extra->x >> 12, door->col);
    EXPECT_EQ(extra->y >> 12, door->row);
    EXPECT_EQ(BtlPsGetItem(free, kItemBombUp), 1);
  });
}

TEST_F(StagedBattle, TheBossCrushedEndsTheBossStageThroughTheClearPose) {
  Run(0, 14, [this] {
    BtlSetupSetChara(0, 5);
    Stage(14);
    pads.fill(0);
    UntilObjectsMove();
    SprObj* c = BtlPsGetObj(0);
    ASSERT_NE(BtlCharaGet(1), nullptr);
    EXPECT_EQ(BtlCharaGet(1)->type, 27) << "hero 5's boss";
    BtlCharaCrush(1);
    EXPECT_EQ(BtlSetupGetScore(), 15000);
    int f = 0;
    while (BtlGetFreeze() == 0 && f < 200) LoopFrames(1), ++f;
    EXPECT_EQ(f, 15 + 45);
    LoopFrames(1);
    EXPECT_EQ(c->action, kActClearPose);
    EXPECT_EQ(c->act, 9) << "the pause motion of the model";
    while (BtlGetPhase() != kPhaseEnded && f < 400) LoopFrames(1), ++f;
    EXPECT_EQ(BtlGetPhase(), kPhaseEnded);
    EXPECT_EQ(BtlGetResult(), kResultCleared);
  });
}

}  // namespace

namespace {

// The whole battle entry on the boss stage: the boss crushed once the objects move, the clear
// pose, and the first clear's reward without a result menu.
TEST_F(StagedBattle, TheFirstBossClearRewardsAPartTheClearBitAndTheBossScore) {
  Run(0, 14, [] {
    InitializeGameData();
    BtlSetupSetChara(0, 5);
    BtlSetupSetKind(0, 1);
    const int partsBefore = GameDataGetPartsStock(5);
    BtlNpcHooks npc{[](int slot) -> std::uint16_t {
                      SprObj* boss = BtlCharaGet(1);
                      if (slot == 1 && BtlGetElapsed() >= 40 && boss && boss->action == kActNeutral) BtlCharaCrush(1);
                      return 0;
                    },
                    nullptr, nullptr};
    BtlNpcSetHooks(&npc);
    EXPECT_EQ(btl_main(), 0) << "no menu";
    BtlNpcSetHooks(nullptr);
    EXPECT_EQ(BtlGetResult(), kResultCleared);
    EXPECT_EQ(GameDataGetPartsStock(5), partsBefore + 1);
    EXPECT_TRUE(gGameData.stageClear[5] & (1u << 9));
    EXPECT_EQ(GameDataGetRankEntry(0, 14)->entry[0].score, 15000);
  });
}

}  // namespace

namespace {

// The challenge's last battle through the battle entry: the player starts with the items the item
// select chose (six fire, one bomb, the punch, the piercing bomb); set beside the open door they
// walk in, and the end adds the time bonus to the recorded score and shows the challenge panel
// (closed here by the loop's exit, which the console's home button also raises). The choice was
// for this series only.
TEST_F(StagedBattle, AChallengeEndsThroughTheOpenDoorWithTheTimeBonusRecorded) {
  Run(2, 17, [] {
    InitializeGameData();
    BtlSetupSetChara(0, 0);
    BtlSetupSetKind(0, 2);  // the player's pad words come from the script
    BtlSetTimeLimit(kBtlChallengeLimit);  // the clock the sequence's first battle started
    const std::int32_t chosen[kItemRecordWords] = {1, 6, 1, 0, 0, 0, 1, 0, 2};
    std::copy(std::begin(chosen), std::end(chosen), ChallengeItemRecord);
    static std::vector<int> states, start;
    states.clear();
    start.clear();
    BtlNpcHooks npc{[](int slot) -> std::uint16_t {
                      SprObj* player = BtlCharaGet(0);
                      if (slot == 0 && start.empty())
                        for (int kind : {kItemFireUp, kItemBombUp, kItemPunch, kItemPierceBomb, kItemKick})
                          start.push_back(BtlPsGetItem(0, kind));
                      if (slot != 0 || !player || BtlGetElapsed() < 40) return 0;
                      if (states.empty() && player->action == kActNeutral) {
                        // The enemy keeping the door changes places with the player.
                        for (int n = 1; n < kPsSlots; ++n)
                          if (SprObj* enemy = BtlCharaGet(n); enemy && (enemy->y >> 12) == 9 && (enemy->x >> 12) >= 24)
                            SprObjMoveTo(enemy, player->x, player->y, 0);
                        BtlSoftBlockCrush(24, 9);
                        SprObjMoveTo(player, 24 * 4096 + 2048, 9 * 4096 + 1792, 0);
                        BtlSetupSetScore(1200);  // earned on the way
                        states.push_back(0);
                      }
                      if (states.empty()) return 0;
                      if (states.back() != player->action) states.push_back(player->action);
                      if (player->action == kActExitLast) vlibSetLoopExit(1);
                      return player->action == kActNeutral ? BPAD_RIGHT : 0;
                    },
                    nullptr, nullptr};
    BtlNpcSetHooks(&npc);
    btl_main();
    vlibSetLoopExit(0);
    BtlNpcSetHooks(nullptr);
    EXPECT_EQ(start, (std::vector<int>{6, 1, 1, 1, 0})) << "fire, bomb, punch, piercing bomb, kick at the start";
    EXPECT_EQ(ChallengeItemRecord[0], 0) << "the choice goes with the series";
    EXPECT_EQ(std::vector<int>(states.begin() + 1, states.end()), (std::vector<int>{32, 30, 31, 29, 28}));
    EXPECT_EQ(BtlGetResult(), kResultCleared);
    EXPECT_EQ(BtlGetFreeze(), 4);
    const std::int32_t bonus = BtlSetupGetTimeBonus();
    EXPECT_GT(bonus, 0);
    EXPECT_EQ(bonus, BtlTimeBonus(BtlGetTimeLimit(), BtlGetElapsed()));
    const GameDataRow* row = GameDataGetRankEntry(2, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->entry[0].score, 1200 + bonus) << "the bonus counts for the record";
    EXPECT_EQ(row->entry[0].rank, BtlSetupGetRank());
    EXPECT_GE(BtlSetupGetRank(), 1);
  });
}

}  // namespace

namespace {

// A custom hero's bomb that fills the gauge to a new stock flashes the gauge on the display;
// another slot's does not.
TEST_F(StagedBattle, ANewSuperBombStockFlashesTheLocalCustomHerosGauge) {
  Run(0, 0, [this] {
    BtlSetupSetChara(0, 5);
    BtlBombInstall();  // the pools of the set-up
    Stage(0);
    BtlBombInstall();  // the bombs' step in the object pass, after the characters' own
    pads.fill(0);
    UntilObjectsMove();
    BtlSetupSetChara(1, 6);  // another custom hero, not the console's own
    btl_menu menu(BtlStageGetWorld());
    BtlHudCreate(&menu);
    BtlHudInit();
    BtlGaugeState* gauge = BtlHudGauge();
    ASSERT_NE(gauge, nullptr) << "the custom hero's gauge";
    for (int slot : {1, 0}) {
      SCOPED_TRACE(slot);
      for (int n = 0; n < 9; ++n) BtlPsAddSuperGauge(slot);
      SprObj* owner = BtlPsGetObj(slot);
      ASSERT_NE(owner, nullptr);
      BtlPsSetItem(slot, kItemBombUp, 3);
      SprObj* bomb = BtlBombSet(owner, 0, 1, owner->x >> 12, owner->y >> 12);
      ASSERT_NE(bomb, nullptr);
      SprObjSetCounter(bomb, 0, SprObjGetFuse(bomb));
      LoopFrames(1);
      EXPECT_EQ(BtlPsGetSuperBomb(slot), 1) << "a new stock";
      EXPECT_EQ(gauge->trigger, slot == 0 ? 1 : 0) << "only the local player's gauge flashes";
      LoopFrames(3);
    }
    BtlHudRelease();
  });
}

}  // namespace

namespace {

// The wobbling blocks' stage loads their motion with the block; the others' blocks have none.
TEST_F(StagedBattle, TheBlocksOfStageThreeCarryTheirWobble) {
  for (int type : {3, 0}) {
    SCOPED_TRACE(type);
    Run(0, type, [this, type] {
      BtlBombInstall();
      Stage(type);
      const SoftBlock* block = nullptr;
      for (int r = 0; r < BtlGetMapHeight() && !block; ++r)
        for (int c = 0; c < BtlGetMapWidth() && !block; ++c) block = BtlSoftBlockAt(c, r);
      ASSERT_NE(block, nullptr);
      const auto* model = BtlSoftBlockModelOf(block, false);
      ASSERT_NE(model, nullptr);
      auto* control = const_cast<vlib::graphics::v3dModel*>(model)->Control();
      EXPECT_EQ(control && control->GetMotionLength(0) > 1.0f, type == 3);
    });
  }
}

}  // namespace
