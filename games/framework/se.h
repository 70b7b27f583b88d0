// The small games' sound cues (sound-effect and BGM banks loaded once, played by table index,
// -1 meaning no sound) and the small module utilities: camera set-up, frame alpha and
// visibility, the world frame, and the trivial helpers.
#pragma once

#include <cstdint>

namespace vlib::graphics {
class v3dFrame;
class v3dWorld;
}  // namespace vlib::graphics

constexpr int kFwSeMax = 35;   // the longest SE table (pebblo)
constexpr int kFwBgmMax = 4;   // the longest BGM table (darts)

extern std::int32_t seHandles[kFwSeMax];    // bank indices; -1 where a bank failed to load
extern std::int32_t bgmHandles[kFwBgmMax];
extern std::int32_t seOnceFlags[kFwSeMax];  // one-shot flags, cleared every pass
extern std::int32_t bgmBankHandle;          // block's BGM loaded on demand; 0 when none

// Darts and tablespin.
void SeLoadAll();
void SeUnLoadAll();
int onSound(int index);
void BgmLoadAll();
void BgmUnLoadAll();
int playBgm(int index);
void stopBgm();
// Pebblo and bowling: as onSound and playBgm, without logs.
int playSeCue(int index);
int playBgmCue(int index);
// Block.
void SeLoadAllBs();
void SeUnLoadAllBs();
int playSeOnce(int index);
void clearSeOnceFlags();
void stopAllSe();
int playBgmBank(int index);
void unloadBgm();

// The world of the module (the shell's) and one frame of it: skip test, update, sorted draw,
// frame sync.
extern vlib::graphics::v3dWorld* fwWorld;
void stepWorldFrame();
// Clip range (world units), vertical field of view (radians) and the full-screen viewport.
void setupModuleCamera(vlib::graphics::v3dWorld* world, float nearZ, float farZ, float fieldOfView);
// Alpha 0 hides the frame (kept at alpha 1); any other value shows it at that alpha.
void setFrameAlpha(vlib::graphics::v3dFrame* frame, float alpha);
// The same, done only when the alpha differs from the one cached.
void setFrameAlphaCached(vlib::graphics::v3dFrame* frame, float* cache, float alpha);
void storeInt(std::int32_t* where, std::int32_t value);
void emptyObjCallback();
