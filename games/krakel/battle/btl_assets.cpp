// The stage set-up's assets beyond the stage's own models, in the order LoadStage loads them:
// versus hard blocks and grounds, soft blocks, blasts, bombs, the custom heroes' extra models,
// effect pictures and models, gimmick pictures, the revenant and the player markers.
#include <cstdio>

#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_draw.h"
#include "games/krakel/battle/btl_look.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_stagedef.h"

namespace {

// List::Model appends these to a bare stem, so "map01_HB" becomes "map01_HB.qms.psp.qmr". Names
// that already come with their ending have to bypass Model, or they would get it twice.
constexpr char kModel[] = ".qms.psp.qmr";
constexpr char kMotion[] = ".qms.qmm";

// The buffer holds 31 characters and snprintf cuts off what is longer, so keep formats short.
// "lgtg_%05d" with 7 gives "lgtg_00007".
std::string Numbered(const char* format, int n) {
  char name[32];
  std::snprintf(name, sizeof name, format, n);
  return name;
}

// Collects descriptions in call order; nothing is loaded here. A model entry leaves the picture
// name empty, a picture entry fills it and has no motions.
class List {
 public:
  // Motions are passed as bare stems too; an empty list gives a model without motion.
  void Model(const char* dir, const std::string& stem, const std::vector<std::string>& motions, bool inWorld) {
    BtlStageAsset a{dir, stem + kModel, "", {}, inWorld};
    for (const std::string& m : motions) a.motions.push_back(m + kMotion);
    out.push_back(a);
  }
  // The file defaults to the picture's name. Pass it separately when the picture goes by another
  // name than its file.
  void Texture(const char* dir, const std::string& name, const std::string& file = "") {
    out.push_back({dir, (file.empty() ? name : file) + ".gim", name, {}, false});
  }
  std::vector<BtlStageAsset> out;
};

bool Versus(int mode) { return mode == kBtlModeVersus; }

void HardBlocks(List& l, int t) {
  static const char* const kHard[16] = {"map01_HB", "map02_HB", "map03_hb", "map04_hb", "map05_hb", "bg06_hb",
                                        "bg06_hb",  "bg06_hb",  "bg09_hb",  "bg09_hb",  "bg09_hb",  "bg12_hb",
                                        "bg12_hb",  "bg12_hb",  "bg15_hb",  "map01_HB"};
  // Types 21 to 36 map to entries 0 to 15, so the range test guards the table: type 28 takes entry
  // 7, "bg06_hb". The same stem names model and motion.
  if (t >= 21 && t <= 36) l.Model("map/", kHard[t - 21], {kHard[t - 21]}, true);
}

void Grounds(List& l, int t) {
  static const char* const kGround[15][2] = {
      {"map01_hb_g01", "map01_hb_g02"}, {"map02_hb_g01", "map02_hb_g02"}, {"map03_hb_g01", "map03_hb_g02"},
      {"map04_hb_g01", "map04_hb_g02"}, {"map05_hb_g01", "map05_hb_g02"}, {"bg06_hb_g01", "bg06_hb_g02"},
      {"bg06_hb_g01", "bg07_hb_g02"},   {"bg06_hb_g01", "bg07_hb_g02"},   {"bg10_hb_g01", "bg09_hb_g02"},
      {"bg10_hb_g01", "bg10_hb_g02"},   {"bg10_hb_g01", "bg10_hb_g02"},   {"bg12_hb_g01", "bg12_hb_g02"},
      {"bg12_hb_g01", "bg12_hb_g02"},   {"bg12_hb_g01", "bg12_hb_g02"},   {"bg15_hb_g01", "bg15_hb_g02"}};
  if (t < 21 || t > 36) return;
  // The table has 15 rows, for types 21 to 35. Type 36 would index row 15, past the end, so it
  // borrows the first row.
  const char* const* pair = t == 36 ? kGround[0] : kGround[t - 21];
  for (int i = 0; i < 2; ++i) l.Model("map/", pair[i], {}, true);
}

// The soft block and its burn, with the burn's motion, as the stage definition names them.
void SoftBlocks(List& l, int t) {
  const StageDef* def = BtlStageDefGet(t);
  // An empty name means the stage has no such model. Names from the definition are used as they
  // stand, without the suffixes.
  if (def->models[kStageModelSoft][0]) l.out.push_back({"map/", def->models[kStageModelSoft], "", {}, false});
  if (def->models[kStageModelSoftBurn][0])
    l.out.push_back({"map/", def->models[kStageModelSoftBurn], "", {def->models[kStageModelSoftBurnMotion]}, false});
}

const char* BlueModel(int t, int mode) {
  static const char* const kVersus[5] = {"mtl_b_ma1", "mtl_b_ma2", "mtl_b_ma3", "mtl_b_ma4", "mtl_b_ma5"};
  if (t == 12 && !Versus(mode)) return "mtl_b_me3";
  if ((t >= 8 && t <= 10) || t == 19 || (t >= 29 && t <= 31)) return "mtl_b_me2";
  if ((t >= 11 && t <= 13) || t == 20 || (t >= 32 && t <= 34)) return "mtl_b_me3";
  if (t == 14) return "mtl_b_me4";
  // Type 23 gives index 2, "mtl_b_ma3". Types that match no test fall through to "mtl_b_me1".
  if (t >= 21 && t <= 25) return kVersus[t - 21];
  return "mtl_b_me1";
}

void CustomExtras(List& l, int t, int mode, int chara0) {
  const std::string blue = BlueModel(t, mode);
  const std::string stems[5] = {"mtl_r1", blue, "mtl_y", "mtl_g", "mtl_p"};
  const bool motion[5] = {true, false, false, true, true};
  // Index s stands for character 5 + s: with character 7 outside versus and type 12, just s = 2,
  // "mtl_y", is added, without a motion. Versus and type 12 add all five.
  for (int s = 0; s < 5; ++s)
    if (Versus(mode) || t == 12 || chara0 == 5 + s)
      l.Model("kra/", stems[s], motion[s] ? std::vector<std::string>{stems[s]} : std::vector<std::string>{}, false);
}

// The stage's three bomb models with their three motions each, the special bombs' models the
// battle can meet (from the archives of their heroes, in the same step), then the fuse spark's
// pictures.
void Bombs(List& l, int t, int mode, int chara0) {
  for (int e = kBombEntryFirst; e < kBombEntryFirst + kBombEntries; ++e) {
    const bool special = e >= kSpecialBombFirstEntry;
    // Ordinary entries always pass. Outside versus and type 12, a special entry is kept only if it
    // is the one player 0's character maps to.
    if (special && !Versus(mode) && t != 12 && BtlBombModelEntry(chara0 + 4) != e) continue;
    BtlStageAsset a{kBombModelDir, BtlBombModelFile(e), "", {}, false, special};
    for (int m = 0; m < kBombMotions; ++m) a.motions.push_back(BtlBombMotionFile(e, m));
    l.out.push_back(a);
  }
  for (int i = 0; i < kSparkPictures; ++i) l.Texture(kBombModelDir, BtlSparkPicture(i));
}

// The effect models of the battle messages.
void LoadEffectModels(List& l, int t) {
  if ((t >= 0 && t <= 3) || (t >= 15 && t <= 17)) return;
  const bool boss = t == 14 || t == 38;
  // k runs two ahead of the file number: 3 to 38 give ef_01 to ef_36. Skipping 16 to 23 drops
  // ef_14 to ef_21, so types other than 14 and 38 get 28 models instead of 36.
  for (int k = 3; k <= 38; ++k) {
    if (k >= 16 && k <= 23 && !boss) continue;
    const std::string stem = Numbered("ef_%02d", k - 2);
    l.Model("font/", stem, {stem}, false);
  }
}

void Gimmicks(List& l, int t) {
  if (t == 13 || t == 20 || t == 34)
    for (int i = 1; i <= 5; ++i) l.Texture("gimmick/", Numbered("map09_smo%02d", i));
  if (t == 9 || t == 19 || t == 30) {
    for (int i = 0; i <= 9; ++i) l.Texture("gimmick/", Numbered("lf_%05d", i));
    for (int i = 1; i <= 4; ++i) l.Texture("gimmick/", Numbered("map05_smoke_%02d", i));
  }
}

}  // namespace

// Every helper appends to the one list, so moving a call here changes the order of the entries
// returned.
std::vector<BtlStageAsset> BtlStageAssetsOf(int t, int mode, int chara0) {
  List l;
  if (Versus(mode)) HardBlocks(l, t);
  if (t == 10) l.Texture("gimmick/", "gm_db");
  SoftBlocks(l, t);
  // Reads men_ene_g.gim but lists the picture as "doku01".
  l.Texture("font/", "doku01", "men_ene_g");
  for (int set = 0; set < 2; ++set)
    for (int i = 0; i < kBlastPictures; ++i) l.Texture("fire/", BtlBlastPicture(set, i));
  if (Versus(mode)) Grounds(l, t);
  if (t == 2) l.Model("map/", "map03_falk", {"map03_falk"}, true);
  Bombs(l, t, mode, chara0);
  CustomExtras(l, t, mode, chara0);
  for (int i = 1; i <= 3; ++i) l.Texture("font/", Numbered("ef01_%02d", i));
  for (int i = 0; i <= 10; ++i) l.Texture("font/", Numbered("lgtg_%05d", i));
  l.Texture("item/", "wap03");
  LoadEffectModels(l, t);
  Gimmicks(l, t);
  l.Model("char/", "men_revenant", {}, false);
  for (const char* name : {"revenant_ai02", "revenant_ai01", "revenant_ai03"}) l.Texture("char/", name);
  if (Versus(mode))
    for (int i = 1; i <= 5; ++i) l.Texture("char/", Numbered("p%02d", i));
  else
    l.Texture("char/", kOwnMarkPicture);
  return l.out;
}

// Gives complete file names, suffix included, as string literals the caller must not free. Types
// without a case get an empty string, not null.
const char* BtlStageMotionOf(int t) {
  switch (t) {
    case 1: case 17: return "map02_stag.qms.qmm";
    case 2: case 15: return "map03.qms.qmm";
    case 4: return "map05_bg.qms.qmm";
    case 22: return "map17_stag.qms.qmm";
    case 23: return "map03L.qms.qmm";
    case 25: return "map05L_bg.qms.qmm";
    default: return "";
  }
}
