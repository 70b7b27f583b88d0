#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/krakel/battle/btl_arc.h"

namespace {

using Names = std::vector<std::string>;

BtlArcParty Single(int type, int mode, int chara, std::vector<int> parts = {}) {
  BtlArcParty p{};
  p.gameType = type;
  p.mode = mode;
  p.memberCount = 1;
  p.chara[0] = chara;
  for (std::size_t k = 0; k < parts.size(); ++k) p.parts[0][k] = parts[k];
  return p;
}

BtlArcParty Versus(int type, std::vector<int> charas, std::vector<std::vector<int>> parts = {}) {
  BtlArcParty p{};
  p.gameType = type;
  p.mode = 1;
  p.memberCount = int(charas.size());
  for (std::size_t m = 0; m < charas.size(); ++m) {
    p.chara[m] = charas[m];
    for (std::size_t k = 0; m < parts.size() && k < parts[m].size(); ++k) p.parts[m][k] = parts[m][k];
  }
  return p;
}

TEST(BtlArc, MapArchivesByType) {
  const int expected[39] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 3,  4,  2,  7, 10,
                            14, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 22, 6,  15};
  for (int t = 0; t < 39; ++t) EXPECT_EQ(BtlArcMapNumber(t), expected[t]) << t;
  EXPECT_EQ(BtlArcNames(Single(16, 2, 0)).battle.back(), "map04psp.arc");
  EXPECT_EQ(BtlArcNames(Single(36, 1, 0)).battle.back(), "map22psp.arc");
}

TEST(BtlArc, MusicArchiveAndBankByType) {
  struct Case {
    int type;
    const char *archive, *bank;
  };
  const Case cases[] = {{4, "menuSoundCl.arc", "krbg05"},   {5, "menuSound06.arc", "krbg06"},
                        {10, "menuSound07.arc", "krbg07"},  {11, "menuSound08.arc", "krbg08"},
                        {14, "menuSound14.arc", "krbg14"},  {37, "menuSound14.arc", "krbg14"},
                        {38, "menuSound14.arc", "krbg14"},  {15, "menuSound16.arc", "krbg16"},
                        {36, "menuSound16.arc", "krbg16"}};
  for (const Case& c : cases) {
    EXPECT_EQ(BtlArcNames(Single(c.type, 0, 0)).music, Names{c.archive}) << c.type;
    EXPECT_STREQ(BtlMusicBankName(c.type, 0), c.bank) << c.type;
  }
  EXPECT_STREQ(BtlMusicBankName(2, 0), "krbg05");
  EXPECT_STREQ(BtlMusicBankName(2, 1), "green");
  EXPECT_STREQ(BtlMusicBankName(2, 2), "pink");
}

TEST(BtlArc, EffectArchivesByTypeAndMode) {
  EXPECT_EQ(BtlArcNames(Single(0, 0, 0)).effects, (Names{"se01.arc", "se02.arc"}));
  EXPECT_EQ(BtlArcNames(Single(14, 0, 5)).effects, (Names{"se01.arc", "se02.arc", "se03.arc"}));
  EXPECT_EQ(BtlArcNames(Single(38, 2, 5)).effects, (Names{"se01.arc", "se02.arc", "se03.arc"}));
  EXPECT_EQ(BtlArcNames(Single(12, 0, 5)).effects, (Names{"se01.arc", "se02.arc", "se04.arc"}));
  EXPECT_EQ(BtlArcNames(Versus(33, {0, 1})).effects, (Names{"se01.arc", "se04.arc"}));
  EXPECT_EQ(BtlArcNames(Versus(35, {0, 1})).effects, (Names{"se01.arc"}));
}

TEST(BtlArc, CharacterAndPartArchives) {
  const Names menus = {"battleMenupsp.arc", "battleParts1psp.arc", "battleParts2psp.arc", "battleParts3psp.arc"};
  struct Case {
    const char* what;
    BtlArcParty party;
    Names rest;  // after the four battle archives
  };
  const Case cases[] = {
      {"story", Single(2, 0, 2), {"charManpsp.arc", "charClpsp.arc", "map03psp.arc"}},
      {"challenge", Single(17, 2, 0), {"charManpsp.arc", "charClpsp.arc", "map02psp.arc"}},
      {"second form", Single(8, 0, 6, {3, 0, 17}),
       {"charMenBpsp.arc", "charArpsp.arc", "map09psp.arc", "cus03psp.arc", "cus17psp.arc"}},
      {"super bomb stage", Single(12, 0, 9, {0, 0, 0}),
       {"charMenPpsp.arc", "charArpsp.arc", "superbombpsp.arc", "map13psp.arc"}},
      {"boss", Single(14, 0, 7, {40, 1, 2}),
       {"charMenYpsp.arc", "charBossYpsp.arc", "map15psp.arc", "cus40psp.arc", "cus01psp.arc", "cus02psp.arc"}},
      {"opening", Single(37, 0, 0), {"charArpsp.arc", "map06psp.arc"}},
      {"versus", Versus(22, {6, 2, 6}, {{5, 5, 9}, {1, 2, 3}, {9, 0xff, 0}}),
       {"charMenBlanpsp.arc", "charManpsp.arc", "superbombpsp.arc", "map23psp.arc", "cus05psp.arc", "cus09psp.arc"}},
  };
  for (const Case& c : cases) {
    Names expected = menus;
    expected.insert(expected.end(), c.rest.begin(), c.rest.end());
    EXPECT_EQ(BtlArcNames(c.party).battle, expected) << c.what;
  }
}

TEST(BtlArc, ANetworkBattleLoadsAtMostElevenPartArchives) {
  const BtlArcParty party = Versus(21, {5, 6, 7, 8, 9}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}});
  const Names battle = BtlArcNames(party).battle;
  const Names parts(battle.end() - 11, battle.end());
  EXPECT_EQ(parts.front(), "cus01psp.arc");
  EXPECT_EQ(parts.back(), "cus11psp.arc");
  EXPECT_EQ(battle[battle.size() - 12], "map22psp.arc");
}

// The bank names of the sound indices that a case checks.
struct SeCase {
  const char* what;
  BtlArcParty party;
  std::vector<std::pair<int, const char*>> banks;  // null: the index stays empty
};

TEST(BtlArc, SoundEffectBanksByIndex) {
  const SeCase cases[] = {
      {"story", Single(0, 0, 0),
       {{0, "krse09"}, {13, "krse62"}, {20, "MGSE041"}, {21, "MGSE040"}, {22, "MGSE080"}, {47, "krse106"},
        {48, "krse46a"}, {49, nullptr}, {50, nullptr}, {52, nullptr}}},
      {"versus leaves the single-player banks out", Versus(27, {0, 1}),
       {{13, nullptr}, {19, nullptr}, {22, nullptr}, {48, nullptr}, {23, "krse31"}, {20, "krse48"}, {21, "MGSE041"}}},
      {"smoke stage", Single(20, 2, 0), {{20, "krse66"}, {21, "MGSE041"}}},
      {"boss of the third form", Single(14, 0, 7), {{49, "MGSE016"}, {50, "krse14"}, {51, "krse23"}}},
      {"boss in versus", Versus(35, {5}), {{49, nullptr}, {50, nullptr}}},
      {"super bombs of character 5", Single(12, 0, 5),
       {{52, "krse122"}, {55, "krse120"}, {56, nullptr}, {68, nullptr}}},
      {"super bombs of character 9", Single(12, 0, 9),
       {{67, nullptr}, {68, "krse124"}, {69, "krse126"}, {71, "krse125"}}},
      {"super bombs of another character", Single(12, 0, 2), {{52, nullptr}, {71, nullptr}}},
      {"super bombs in versus", Versus(33, {0}), {{52, "krse122"}, {68, "krse124"}, {69, nullptr}}},
  };
  for (const SeCase& c : cases) {
    const char* names[kBtlSeCount];
    BtlSeBankNames(c.party, names);
    for (const auto& [index, bank] : c.banks) {
      if (bank) EXPECT_STREQ(names[index], bank) << c.what << " " << index;
      else EXPECT_EQ(names[index], nullptr) << c.what << " " << index;
    }
  }
}

TEST(BtlArc, StageLightByType) {
  struct Case {
    int type;
    float red, fogFar;
  };
  const Case cases[] = {{0, 1.0f, 0},     {25, 0.1f, 0}, {37, 0.4f, 135141.0f}, {18, 0.75f, 135141.0f},
                        {28, 0.2f, 190000.0f}, {31, 1.0f, 0}, {20, 0.7f, 0}, {2, 0.6f, 0}, {38, 0.6f, 0}};
  for (const Case& c : cases) {
    const BtlStageLight l = BtlStageLightOf(c.type);
    EXPECT_FLOAT_EQ(l.ambient[0], c.red) << c.type;
    EXPECT_FLOAT_EQ(l.ambient[3], 1.0f) << c.type;
    EXPECT_FLOAT_EQ(l.fogFar, c.fogFar) << c.type;
  }
  EXPECT_FLOAT_EQ(BtlStageLightOf(7).fogNear, 11000.0f);
  EXPECT_FLOAT_EQ(BtlStageLightOf(7).fog[0], 0.4f);
}

TEST(BtlArc, StoryBannersByType) {
  const auto names = [](int type) {
    Names out;
    for (const BtlBanner& b : BtlBannersOf(type)) out.push_back(b.name + " " + b.file);
    return out;
  };
  EXPECT_EQ(names(3), Names{"odai_a01 bt_odai_a01.gim"});
  EXPECT_EQ(names(5), (Names{"odai_b01a bt_odai_b01_a.gim", "odai_b02a bt_odai_b02_a.gim", "odai_b02 bt_odai_b02.gim"}));
  EXPECT_EQ(names(14), (Names{"odai_b01j bt_odai_b01_j.gim", "odai_b02j bt_odai_b02_j.gim", "odai_b02 bt_odai_b02.gim"}));
  EXPECT_TRUE(names(15).empty());
  EXPECT_TRUE(names(37).empty());
}

}  // namespace

namespace {

bool Has(const std::vector<BtlStageAsset>& list, const std::string& path, bool inWorld) {
  for (const BtlStageAsset& a : list)
    if (a.dir + a.file == path) return a.inWorld == inWorld;
  return false;
}

int CountOf(const std::vector<BtlStageAsset>& list, const std::string& prefix) {
  int n = 0;
  for (const BtlStageAsset& a : list) n += (a.dir + a.file).rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

}  // namespace

TEST(StageAssets, ByTypeModeAndCharacter) {
  const struct {
    int type, mode, chara;
    const char* path;
    bool present, inWorld;
  } cases[] = {
      {2, 0, 0, "map/map03_falk.qms.psp.qmr", true, true},
      {3, 0, 0, "map/map03_falk.qms.psp.qmr", false, false},
      {2, 0, 0, "map/map03_SB.qms.psp.qmr", true, false},
      {23, 1, 0, "map/map03_hb.qms.psp.qmr", true, true},
      {23, 1, 0, "map/map03_hb_g02.qms.psp.qmr", true, true},
      {28, 1, 0, "map/bg07_hb_g02.qms.psp.qmr", true, true},
      {36, 1, 0, "map/map01_HB.qms.psp.qmr", true, true},
      {23, 0, 0, "map/map03_hb.qms.psp.qmr", false, false},
      {23, 1, 0, "char/p05.gim", true, false},
      {3, 0, 0, "char/p01.gim", false, false},
      {12, 0, 0, "kra/mtl_b_me3.qms.psp.qmr", true, false},
      {12, 0, 0, "kra/mtl_p.qms.psp.qmr", true, false},
      {19, 2, 6, "kra/mtl_b_me2.qms.psp.qmr", true, false},
      {22, 1, 0, "kra/mtl_b_ma2.qms.psp.qmr", true, false},
      {5, 0, 7, "kra/mtl_y.qms.psp.qmr", true, false},
      {5, 0, 7, "kra/mtl_r1.qms.psp.qmr", false, false},
      {10, 0, 0, "gimmick/gm_db.gim", true, false},
      {13, 0, 0, "gimmick/map09_smo05.gim", true, false},
      {30, 1, 0, "gimmick/lf_00009.gim", true, false},
      {0, 0, 0, "font/men_ene_g.gim", true, false},
      {0, 0, 0, "fire/e_blast01_10.gim", true, false},
      {0, 0, 0, "kra/ykra.qms.psp.qmr", true, false},
      {0, 0, 0, "char/men_revenant.qms.psp.qmr", true, false},
      {0, 0, 0, "fire/e_blast02_10.gim", true, false},
      // The special bombs' models where they can be met: a custom hero's own, all of them in
      // versus and on the super bomb stage.
      {0, 0, 0, "kra/skra09.qms.psp.qmr", false, false},
      {5, 0, 5, "kra/skra09.qms.psp.qmr", true, false},
      {5, 0, 5, "kra/skra10.qms.psp.qmr", false, false},
      {7, 0, 8, "kra/skra12.qms.psp.qmr", true, false},
      {7, 0, 9, "kra/skra12.qms.psp.qmr", false, false},
      {21, 1, 0, "kra/skra11.qms.psp.qmr", true, false},
      {12, 0, 0, "kra/skra10.qms.psp.qmr", true, false},
  };
  for (const auto& c : cases) {
    const std::vector<BtlStageAsset> list = BtlStageAssetsOf(c.type, c.mode, c.chara);
    const bool found = CountOf(list, c.path) > 0;
    EXPECT_EQ(found, c.present) << c.path << " type " << c.type << " mode " << c.mode;
    if (c.present) {
      EXPECT_TRUE(Has(list, c.path, c.inWorld)) << c.path << " shown " << c.inWorld;
    }
  }
  // The bombs with their three motions each, and the effect models: none on the first stages,
  // 28 on the others, 36 in the boss battles.
  const std::vector<BtlStageAsset> bombs = BtlStageAssetsOf(0, 0, 0);
  for (const BtlStageAsset& a : bombs) {
    if (a.file != "kkra.qms.psp.qmr") continue;
    EXPECT_EQ(a.motions, (std::vector<std::string>{"kkra_01.qms.qmm", "kkra_02.qms.qmm", "kkra_03.qms.qmm"}));
  }
  EXPECT_EQ(CountOf(bombs, "font/ef_"), 0);
  EXPECT_EQ(CountOf(BtlStageAssetsOf(4, 0, 0), "font/ef_"), 28);
  EXPECT_EQ(CountOf(BtlStageAssetsOf(14, 0, 5), "font/ef_"), 36);
  EXPECT_EQ(CountOf(BtlStageAssetsOf(14, 0, 5), "font/ef_14."), 1);
  EXPECT_EQ(CountOf(BtlStageAssetsOf(4, 0, 0), "font/ef_14."), 0);
}

TEST(StageAssets, StageMotions) {
  EXPECT_STREQ(BtlStageMotionOf(17), "map02_stag.qms.qmm");
  EXPECT_STREQ(BtlStageMotionOf(15), "map03.qms.qmm");
  EXPECT_STREQ(BtlStageMotionOf(25), "map05L_bg.qms.qmm");
  EXPECT_STREQ(BtlStageMotionOf(0), "");
}
