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

// The table-tennis hit spark: one textured particle at a 3D point whose nine frames are the
// module's picture-list entries 10 to 18, one a world frame; its look is the module's. One spark
// at a time: a request while one lives is ignored. The countdown runs at the start of every pass
// and removes the spark after kFwSparkPasses passes.
struct FwSparkStyle {
  float size;                   // world units
  float speed;                  // world units per frame
  float nearRiseZ, farRiseZ;    // the direction's depth part: the ball on the near (z > 0) or far side
  float endAlpha;               // the alpha it fades to over its life
};
constexpr int kFwSparkPasses = 16;    // main-loop passes a spark lives
constexpr int kFwSparkFirstPicture = 10, kFwSparkFrames = 9;
void showHitSpark(const float position[3], const FwSparkStyle& style);
void countHitSpark();
void removeHitSpark();
const vlib::graphics::v3dFrame* hitSpark();  // the living spark, or null
void storeInt(std::int32_t* where, std::int32_t value);
void emptyObjCallback();
