// The mahjong module: its scenes over the embedded package, and the module record.
#include "platform/kernel/module.h"
#include "table/mahjong/app/mahjong_app.h"
#include "table/mahjong/app/mahjong_scenes.h"

extern "C" const unsigned char kMahjongPackage[];
extern "C" const unsigned int kMahjongPackage_size;

namespace {

int MahjongMain(int, char**) {
  static const MahjongScenes scenes = MahjongModuleScenes(kMahjongPackage, kMahjongPackage + kMahjongPackage_size);
  return MahjongModuleMain(scenes);
}

}  // namespace

const platform::ModuleRecord platformModule = {"tgMajyan", 32, 0, 256 * 1024, MahjongMain};
