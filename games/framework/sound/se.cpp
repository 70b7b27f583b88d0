// Sound cues by table index and the small utilities of the small games.
#include "games/framework/sound/se.h"

#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dframe.h"
#include "engine/graphics/v3dparticle.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/kit/kitsheet.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/app/fwmodule.h"
#include "sound/engine/vxsoundpsp.h"

// Plays the sounds of the current module's tables and holds the shared state behind them: bank
// handles, one-shot flags, the world and the single hit spark. The load functions fill the handle
// arrays, and the cue functions go through Play, which checks the index and the handle before it
// starts a sound. Block's on-demand music goes around those arrays and keeps its own handle. The
// rest are helpers for the camera, for frame alpha and for the spark, which is made on request,
// counted down once a pass and then removed.
std::int32_t seHandles[kFwSeMax];
std::int32_t bgmHandles[kFwBgmMax];
std::int32_t seOnceFlags[kFwSeMax];
std::int32_t bgmBankHandle = 0;
vlib::graphics::v3dWorld* fwWorld = nullptr;

namespace {

constexpr std::uint8_t kKindSe = 0, kKindBgm = 1;

// The cap keeps every loop over the handles inside the array, even if a module's table is longer
// than kFwSeMax.
int SeCount() { return fwModule().sound.seCount < kFwSeMax ? fwModule().sound.seCount : kFwSeMax; }
int BgmCount() { return fwModule().sound.bgmCount < kFwBgmMax ? fwModule().sound.bgmCount : kFwBgmMax; }

// An index outside the module's table is refused and logged, never used.
bool InTable(int index, int count, const char* what) {
  if (index >= 0 && index < count) return true;
  fwLog("%s cue %d refused\n", what, index);
  return false;
}

void LoadAll(std::int32_t* handles, const char* const* names, int count) {
  for (int i = 0; i < count; ++i) handles[i] = vlibSoundLoadBank(names[i], 0);
}
void ReleaseAll(const std::int32_t* handles, int count) {
  for (int i = 0; i < count; ++i) vlibSoundReleaseBank(handles[i]);
}

// -1 is "no sound"; a failed bank (-1) plays nothing.
int Play(const std::int32_t* handles, int count, int index, std::uint8_t kind, const char* log) {
  // Tested before InTable, so a deliberate "no sound" is not logged as a refused cue.
  if (index == -1) return -1;
  if (!InTable(index, count, kind == kKindBgm ? "bgm" : "se")) return -1;
  const int id = handles[index] < 0 ? -1 : vlibSoundPlay(handles[index], -1, kind, 0);
  if (log != nullptr) fwLog(log, index, id);
  return id;
}

}  // namespace

void SeLoadAll() { LoadAll(seHandles, fwModule().sound.se, SeCount()); }
void SeUnLoadAll() { ReleaseAll(seHandles, SeCount()); }
int onSound(int index) { return Play(seHandles, SeCount(), index, kKindSe, "vlibSoundPlay se %d id=%d\n"); }
void BgmLoadAll() { LoadAll(bgmHandles, fwModule().sound.bgm, BgmCount()); }
void BgmUnLoadAll() { ReleaseAll(bgmHandles, BgmCount()); }
int playBgm(int index) { return Play(bgmHandles, BgmCount(), index, kKindBgm, "vlibSoundPlay bgm %d id=%d\n"); }
void stopBgm() {
  vlibSoundBgmStop();
  fwLog("vlibSoundBgmStop\n");
}
int playSeCue(int index) { return Play(seHandles, SeCount(), index, kKindSe, nullptr); }
int playBgmCue(int index) { return Play(bgmHandles, BgmCount(), index, kKindBgm, nullptr); }

void SeLoadAllBs() {
  for (std::int32_t& h : seHandles) h = 0;
  SeLoadAll();
}

void SeUnLoadAllBs() {
  vlibSoundSeStopAll();
  for (int i = 0; i < SeCount(); ++i)
    if (seHandles[i] != 0) vlibSoundReleaseBank(seHandles[i]);
}

int playSeOnce(int index) {
  if (!InTable(index, SeCount(), "se")) return -1;
  // A repeat before clearSeOnceFlags returns the flag's value, 1, and not the id of the sound
  // already started.
  if (seOnceFlags[index] != 0) return seOnceFlags[index];
  // Set before Play, so a cue whose bank failed also counts as played until the flags are cleared.
  seOnceFlags[index] = 1;
  return Play(seHandles, SeCount(), index, kKindSe, nullptr);
}

void clearSeOnceFlags() {
  for (std::int32_t& f : seOnceFlags) f = 0;
}

void stopAllSe() { vlibSoundSeStopAll(); }

int playBgmBank(int index) {
  // Checked against the table's full count, not BgmCount(), because bgmHandles is not indexed
  // here.
  if (!InTable(index, fwModule().sound.bgmCount, "bgm")) return -1;
  bgmBankHandle = vlibSoundLoadBank(fwModule().sound.bgm[index], 0);
  return bgmBankHandle < 0 ? -1 : vlibSoundPlay(bgmBankHandle, -1, kKindBgm, 0);
}

void unloadBgm() {
  // Zero means no bank is held, so calling this twice in a row is harmless.
  if (bgmBankHandle == 0) return;
  vlibSoundBgmStop();
  vlibSoundReleaseBank(bgmBankHandle);
  bgmBankHandle = 0;
}

void stepWorldFrame() {
  fwWorld->IsSkipped();
  fwWorld->Step();
}

void setupModuleCamera(vlib::graphics::v3dWorld* world, float nearZ, float farZ, float fieldOfView) {
  vlib::graphics::v3dCamera* camera = world->GetCamera();
  camera->SetClipRange(nearZ, farZ);
  camera->SetFieldOfView(fieldOfView);
  world->SetViewport(0, 0, 480, 272);
}

void setFrameAlpha(vlib::graphics::v3dFrame* frame, float alpha) {
  // A hidden frame is left at alpha 1, so its own alpha does not tell whether it shows.
  if (alpha == 0.0f) {
    frame->SetAlpha(1.0f);
    frame->SetHidden(1);
    return;
  }
  frame->SetHidden(0);
  frame->SetAlpha(alpha);
}

void setFrameAlphaCached(vlib::graphics::v3dFrame* frame, float* cache, float alpha) {
  // The first call reaches the frame only if the caller's cache starts at a value other than that
  // first alpha.
  if (*cache == alpha) return;
  setFrameAlpha(frame, alpha);
  *cache = alpha;
}

namespace {

vlib::graphics::v3dparticle* gSpark = nullptr;
std::int32_t gSparkPasses = 0;  // main-loop passes since the spark was made
// Frame k shows from the particle's k-th step; the list ends with -1.
constexpr std::int32_t kSparkTimes[kFwSparkFrames + 1] = {0, 1, 2, 3, 4, 5, 6, 7, 8, -1};

}  // namespace

void showHitSpark(const float position[3], const FwSparkStyle& style) {
  fwLog("pt_chk1 %d\n", gSpark != nullptr ? 1 : 0);  // 1: a spark still lives, this request is dropped
  if (gSpark != nullptr || fwWorld == nullptr) return;
  fwLog("pt_chk2 %d\n", position[2] > 0 ? 1 : 0);  // the table side that picks the spark's lean
  // Entries 10 to 18 are used, so the list needs at least 19. The test comes before the
  // allocation, which leaves nothing to undo on return.
  if (kitSheet == nullptr || kitSheet->count < kFwSparkFirstPicture + kFwSparkFrames) {
    fwLog("showHitSpark: the picture list has no spark frames\n");
    return;
  }
  gSpark = new vlib::graphics::v3dparticle(1);
  fwWorld->AddFrame(gSpark);
  gSpark->sizeX_ = gSpark->sizeY_ = style.size;
  // The count includes the closing -1, hence one more than the number of pictures passed below.
  gSpark->SetAnimTimes(kSparkTimes, kFwSparkFrames + 1, 0);
  gSpark->SetAnimTextures(kitSheet->textures + kFwSparkFirstPicture, kFwSparkFrames);
  gSpark->SetDrawMode(0);  // textured: the frames in turn
  gSpark->SetDirection(0, 0, -1, position[2] > 0 ? style.nearRiseZ : style.farRiseZ);
  gSpark->SetSpeed(style.speed);
  gSpark->SetAlphaRange(1, style.endAlpha);
  gSpark->SetFadeFrames(0, kFwSparkPasses);
  gSpark->SetLifetime(kFwSparkPasses);
  gSpark->SetEmitPosition(position[0], position[1], position[2]);
  gSparkPasses = 0;
}

void countHitSpark() {
  // The count starts at 0 and is raised before the test, so with a life of 16 the sixteenth call
  // removes the spark.
  if (gSpark != nullptr && ++gSparkPasses >= kFwSparkPasses) removeHitSpark();
}

void removeHitSpark() {
  if (gSpark == nullptr) return;
  // The spark leaves the world before its reference is released, so the world is not left drawing
  // a released object. Clearing the pointer afterwards lets showHitSpark accept the next request.
  fwWorld->RemoveFrame(gSpark);
  vlibObjectRelease(gSpark);
  gSpark = nullptr;
}

const vlib::graphics::v3dFrame* hitSpark() { return gSpark; }

void storeInt(std::int32_t* where, std::int32_t value) { *where = value; }
void emptyObjCallback() {}
