// The battle shell: its world, the archive wait, the prologue and battle loops.
#include "games/veilrunner/app/veil_shell.h"

#include <cstdint>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dworld.h"
#include "engine/io/vlibfile.h"
#include "engine/io/vlibtexture.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibmath.h"
#include "engine/system/vlibpad.h"
#include "engine/system/vlibsystem.h"
#include "games/framework/app/battlebanks.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/menu/variants.h"
#include "games/framework/scene/scenes.h"
#include "games/framework/text/numtext.h"
#include "games/veilrunner/play/veil_prologue.h"
#include "games/veilrunner/sound/veil_sound.h"
#include "games/veilrunner/world/veil_world.h"

using vlib::graphics::v3dWorld;

namespace {

// Runs one battle visit as blocking code: veil_btlMenu makes the world, BtlMenu loads the archive
// and sounds, RunTitle plays the prologue and RunBattle the fight, and then all of it is released.
// The functions share gWorld, which has to exist before any of them runs. Waiting is done by
// stepping frames, through veilShellFrame or, in the battle, through the host. The loops here also
// end when vlibGetLoopExit reports an exit, and the unloading still runs after that.
constexpr std::uint32_t kCircle = 0x2000;
constexpr float kProloguePicture[4] = {0, 0, 480, 272};
constexpr float kDim[4] = {0.6f, 0.6f, 0.6f, 1.0f};

v3dWorld* gWorld = nullptr;

bool LoopExit() { return vlibGetLoopExit() != 0; }

void Frames(int count) {
  for (int i = 0; i < count && !LoopExit(); ++i) veilShellFrame();
}

struct Shell {
  // Held within 0 to 2 by veil_btlMenu before it reaches the battle.
  int difficulty = 0;
  // 0 means that no archive is held; DataLoad and DataUnLoad both test for it, so repeating either
  // does not load or unload twice.
  vlibDataHandle archive = 0;
};

void DataLoad(Shell* shell) {
  vlibSetDataDir(kVeilDataDir);
  if (shell->archive == 0) shell->archive = vlibDataLoad("veil_psp.arc", 0);
}

void DataUnLoad(Shell* shell) {
  // RunTitle leaves the data directory at kVeilMenuDir, so it is set back here.
  vlibSetDataDir(kVeilDataDir);
  if (shell->archive != 0) vlibDataUnload(shell->archive);
  shell->archive = 0;
}

// A failed archive is logged and the prologue and battle skipped: the shell goes back to the
// setup screens (the wait as first written would never end).
bool WaitData(const Shell& shell) {
  // The wait gets veilShellFrame as its callback, so the world can keep stepping meanwhile.
  const FwDataWait wait = fwBattleWaitData(shell.archive, veilShellFrame);
  if (wait == FwDataWait::Failed) fwLog("veil: cannot load %sveil_psp.arc, back to the setup screens\n", kVeilDataDir);
  return wait == FwDataWait::Ready;
}

void PrologueCamera() {
  vlib::graphics::v3dCamera* camera = gWorld->GetCamera();
  camera->SetFieldOfView(1.12452f);
  gWorld->SetViewport(0, 0, 480, 272);
  vlibMatrix turn{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  vlibMatRotateX(&turn, -0.5f);
  vlibMatRotateY(&turn, -0.2f);
  // Elements 8 to 10 are the matrix's turned z axis. Without the two turns they would be 0, 0, 1,
  // a view straight along z.
  const qmxVector eye{640, -1100, -2640, 1}, direction{turn.m[8], turn.m[9], turn.m[10], 0}, up{0, 1, 0, 0};
  camera->SetEyeDirection(&eye, &direction, &up);
}

void PrologueDraw(const veil_menuTitle& title, vlib::graphics::v2dBase* layer, int picture) {
  layer->ClearSprites();
  v3dTextAreaReset();
  layer->DrawSpriteAt(kProloguePicture, kProloguePicture, picture, kDim, 1);
  // Text fades out as the black cover comes in: at fadeAlpha 0.25 the ink has alpha 0.75 and the
  // cover 0.25, and at 1 the screen is black.
  const float ink[4] = {1, 1, 1, 1.0f - title.fadeAlpha};
  for (int line = 0; line < kPrologueLines; ++line) {
    const int y = title.LineY(line);
    // The lower limit allows one 16-pixel row beyond the 272-pixel screen, so y 288 is still drawn
    // and 289 is not.
    if (y < 0 || y > 272 + 16) continue;  // off the screen
    // Centred on x 240: 240 - 4 x the line's bytes for 16-pixel characters.
    const kitLabel at{0, float(y), 16, 16};
    veilDrawCentredLabel(&at, ink, fwSjis(kPrologueText[line]), 0);
  }
  const float cover[4] = {0, 0, 0, title.fadeAlpha};
  layer->FillRect(cover, 7, 0, 0, 480, 272);
}

void RunTitle() {
  veil_menuTitle title;
  title.Start(vlibGetFrameVcount());
  VeilMenuBgmLoad(2);
  playMenuBgm();
  vlibSetDataDir(kVeilMenuDir);
  vlibTextureRegistry* textures = vlibTextureRegistryGet();
  const int picture = textures->Load("MG02_BG01", "MG02_BG01.gim");
  veilShellFrame();
  auto* layer = new vlib::graphics::v2dBase();
  gWorld->AddFrame(layer);
  layer->ClearSprites();
  PrologueCamera();
  fwLog("vcount=%d veil: prologue starts\n", vlibGetVcount());
  int frames = 0;
  while (!title.finished && !LoopExit()) {
    vlibPadPublished pad{};
    const bool circle = vlibPadRead(&pad) != 0 && (pad.pressed & kCircle) != 0;
    // The update comes before the drawing, so a press of circle shows in the same frame.
    title.Update(vlibGetFrameVcount(), circle);
    if (circle) fwLog("vcount=%d veil: prologue circle on frame %d, state %d\n", vlibGetVcount(), frames, title.state);
    PrologueDraw(title, layer, picture);
    veilShellFrame();
    ++frames;
  }
  fwLog("vcount=%d veil: prologue ends after %d frames, scroll %d\n", vlibGetVcount(), frames, title.scroll);
  // The layer leaves the world first and is released four frames later, followed by the picture it
  // drew. On an exit Frames returns at once and the releases follow directly.
  gWorld->RemoveFrame(layer);
  Frames(4);
  vlibObjectRelease(layer);
  textures->Release(picture);
  v3dTextAreaReset();
  // Frees the prologue's tune before RunBattle loads its own.
  VeilMenuBgmUnLoad();
}

void RunBattle(int difficulty) {
  VeilWorldHost host(gWorld);
  host.Build();
  VeilMenuBgmLoad(1);
  host.ResetWorldLight();
  veil_btlMain battle;
  battle.Init(&host, difficulty);
  playMenuBgm();
  fwLog("vcount=%d veil: battle starts, difficulty %d\n", vlibGetVcount(), difficulty);
  while (!battle.quit && !LoopExit()) {
    battle.Update();
    // The display is drawn after Update and before StepFrame, so the frame shows the state just
    // computed.
    veilDrawHud(battle, &host);
    host.StepFrame();
  }
  fwLog("vcount=%d veil: battle ends, outcome %d\n", vlibGetVcount(), battle.outcome);
  host.Term();
  VeilMenuBgmUnLoad();
}

void BtlMenu(Shell* shell) {
  Frames(30);
  DataLoad(shell);
  if (WaitData(*shell) && !LoopExit()) {
    VeilMenuSeLoadAll(veilShellFrame);
    if (!LoopExit()) RunTitle();
    Frames(120);
    if (!LoopExit()) RunBattle(shell->difficulty);
  }
  // These steps stand outside the condition, so they also run after a failed archive or an early
  // exit, even when VeilMenuSeLoadAll was not reached.
  VeilMenuSeUnLoadAll(veilShellFrame);
  DataUnLoad(shell);
  Frames(30);
}

}  // namespace

void veilShellFrame() {
  // Without a world a frame does nothing, which covers calls made before or after a battle visit.
  if (gWorld == nullptr) return;
  gWorld->IsSkipped();
  gWorld->Step();
}

void veil_btlMenu(int type, int difficulty) {
  if (type != kVeilBattleType) return;
  Shell shell;
  // Out-of-range values go to the nearest end: -1 becomes 0 and 5 becomes 2.
  shell.difficulty = difficulty < 0 ? 0 : difficulty > 2 ? 2 : difficulty;
  gWorld = new v3dWorld();
  gWorld->SetClearColor(0, 0, 0, 0);
  BtlMenu(&shell);
  vlibObjectRelease(gWorld);
  // Cleared so that a later veilShellFrame returns early instead of stepping a released world.
  gWorld = nullptr;
}
