// The battle's scene in the engine's world: the stage with its eight holes, covers, lifts,
// enemies, decoys and helmets, the heroine, the hit effects, sparks and penalty mark, the light,
// the start and play cameras, and the 2D frame of the display. It answers the rules as their
// host and the display as its canvas.
#pragma once

#include "games/veilrunner/hud/veil_hud.h"
#include "games/veilrunner/play/veil_battle.h"

namespace vlib::graphics {
class v2dBase;
class v3dLight;
class v3dModel;
class v3dparticle;
class v3dWorld;
}  // namespace vlib::graphics

constexpr const char* kVeilBattleDir = "disc0:/PSP_GAME/USRDIR/veilrunner/datasrc/btl/";
constexpr int kVeilSparkFrames = 13;

class VeilWorldHost : public VeilBattleHost, public VeilCanvas {
 public:
  explicit VeilWorldHost(vlib::graphics::v3dWorld* world) : world_(world) {}

  // Textures, the 2D frame behind the load cover, the start camera, the models one world frame
  // apart. A model file without data ends the program (status 1) after naming it.
  void Build();
  // The world's own light back to a white preset once the models have theirs.
  void ResetWorldLight();
  void Term();
  // One world frame: the skip test, then update, draw and the frame end.
  void StepFrame();

  int Vcount() override;
  bool ReadPad(std::uint32_t* pressed) override;
  void Se(int entry) override;
  void BgmStop() override;
  void Play(VeilModel model, int index, const VeilClip& clip) override;
  float Time(VeilModel model, int index) override;
  int Current(VeilModel model, int index) override;
  float Length(VeilModel model, int motion) override;
  void Show(VeilModel model, int index, bool shown) override;
  void SetPlayCamera(int difficulty) override;
  void AttachModels(const veil_btlMain& battle) override;
  void SparkCreate(int hole) override;
  void SparkShow(int hole) override;
  void SparkRemove(int hole) override;
  void Trace(const char* line) override;

  void Clear() override;
  void Sprite(VeilSheet sheet, const float* destination, const float* source, const float* colour, int layer) override;
  void Fill(const float* destination, const float* colour, int layer) override;

 private:
  vlib::graphics::v3dModel*& Slot(VeilModel model, int index);
  bool& Shown(VeilModel model, int index);
  void CreateModels();
  vlib::graphics::v3dModel* Create(const char* file);
  vlib::graphics::v3dModel* Copy(vlib::graphics::v3dModel* first);
  void LoadCoverFrame();
  void SetStartCamera();
  void SetCameraLens();

  vlib::graphics::v3dWorld* world_;
  vlib::graphics::v2dBase* layer_ = nullptr;
  vlib::graphics::v3dLight* light_ = nullptr;
  vlib::graphics::v3dModel* stage_ = nullptr;
  vlib::graphics::v3dModel* models_[8][kVeilHoles] = {};  // by VeilModel
  bool shown_[8][kVeilHoles] = {};
  vlib::graphics::v3dparticle* sparks_[kVeilHoles] = {};
  bool sparkShown_[kVeilHoles] = {};
  int sparkTextures_[kVeilSparkFrames] = {};
  int displaySheet_ = 0, pauseSheet_ = 0;
};
