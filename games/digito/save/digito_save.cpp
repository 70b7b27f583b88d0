// The number puzzle's save data "QRTZ40029-05": the stored challenge problem and both best
// rankings in 124 bytes, read at start-up, written whenever they change, deleted from setup.
#include <cstring>

#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibsavedata.h"
#include "engine/system/vlibtext.h"
#include "games/digito/scene/digito_scene.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/menu/cells.h"
#include "games/framework/menu/menusheet.h"
#include "games/framework/menu/savedialog.h"
#include "games/framework/scene/game.h"
#include "games/framework/setup/settings.h"
#include "games/framework/sound/se.h"
#include "games/framework/text/numtext.h"

namespace {

constexpr const char* kGameName = "QRTZ40029";
constexpr const char* kSaveName = "-05";
constexpr const char* kTitle = "DIGITO";
constexpr const char* kDetail =
    "四則演算パネルと数字パネルを\n組み合わせ、解が０になるように\n数式を完成させる、計算パズルゲーム。\n一度ハマると止められない！";

vlibSaveRequest gRequest;
std::uint8_t gBlock[kSaveBytes];
char gDetail[1024];
bool gWindowShown = false;

void Request(int mode) {
  std::memset(&gRequest, 0, sizeof gRequest);
  gRequest.mode = mode;
  gRequest.gameName = kGameName;
  gRequest.saveName = kSaveName;
  gRequest.data = gBlock;
  gRequest.dataSize = kSaveBytes;
}

void ShowWindow(int message) {
  if (!vlibMemoryStickInserted() || gWindowShown) return;
  drawMemoryStickWindow(message);
  gWindowShown = true;
}

// The screen again after the dialog: the scene's first draw, then the game or the second draw.
void Redraw() {
  if (!gWindowShown) return;
  kitClear2dLayers();
  v3dTextAreaReset();
  gWindowShown = false;
  fwDrawFirst();
  if (digitoGame() != nullptr) drawDigito(*digitoGame(), digitoMenuTexture());
  else fwDrawSecond();
}

}  // namespace

int DigitoStartAutoSave() {
  packSave(gameSettings.digito, gBlock);
  Request(1);
  std::string detail = fwSjisCopy(kDetail);
  vlibSjisToUtf8(detail.c_str(), gDetail, sizeof gDetail);
  gRequest.title = kTitle;
  gRequest.saveDataTitle = kTitle;
  gRequest.detail = gDetail;
  for (;;) {
    ShowWindow(1);
    vlibSaveDataStart(&gRequest);
    const int answer = saveResultDialog(fwWorld, 1, 0, nullptr);
    if (answer == 3) {
      DigitoStartDelete();
      continue;
    }
    if (answer != 2) break;
  }
  fwLog("digito saved problem=%d\n", gameSettings.digito.storedProblem);
  Redraw();
  return 1;
}

int DigitoStartLoad() {
  packSave(gameSettings.digito, gBlock);
  Request(0);
  int answer = 0, result = 0;
  do {
    ShowWindow(0);
    vlibSaveDataStart(&gRequest);
    answer = saveResultDialog(fwWorld, 1, 1, &result);
  } while (answer == 2);
  // Only a read that succeeded with the whole block replaces the values in memory: a failed read
  // answers 0 as well.
  if (answer == 0 && result == 1 && gRequest.loadedSize == std::uint32_t(kSaveBytes)) {
    unpackSave(gBlock, &gameSettings.digito);
    fwLog("digito loaded problem=%d\n", gameSettings.digito.storedProblem);
  }
  Redraw();
  return 1;
}

int DigitoStartDelete() {
  Request(7);
  gRequest.gameName = nullptr;
  kitClear2dLayers();
  v3dTextAreaReset();
  kitDrawRect(kitBlack, 0, 0, 0, 480, 272);
  vlibSaveDataStart(&gRequest);
  saveResultDialog(fwWorld, 0, 0, nullptr);
  gWindowShown = true;
  Redraw();
  return 1;
}

void digitoLoadHook() { DigitoStartLoad(); }
