// The card battle's scene in the engine's world: the table, background and anchor holder, the
// opening model, the 24 card models and their placement on the anchors, the two light sets, the
// three cameras, the parts sheet and the 2D frame of the overlay. It answers the rules as their
// host and the overlay as its canvas.
#pragma once

#include "games/card/hud/card_hud.h"
#include "games/card/play/card_battle.h"

namespace vlib::graphics {
class v2dBase;
class v3dLight;
class v3dModel;
class v3dWorld;
}  // namespace vlib::graphics

constexpr const char* kCardDataSrcDir = "disc0:/PSP_GAME/USRDIR/card/datasrc/";

class CardWorldHost : public CardBattleHost, public CardCanvas {
 public:
  explicit CardWorldHost(vlib::graphics::v3dWorld* world) : world_(world) {}

  // The 2D frame, the parts sheet (then 30 frames), the lights and the models of `perPlayer`
  // cards a player. A model file without data ends the program (status 1) after naming it.
  void Build(int perPlayer);
  // The opening camera on its motion and the world's dim light.
  void SetOpeningCamera();
  void SetWorldLight();
  void Term();
  void StepFrame();

  int FindNode(const char* name) override;
  CardVec AnchorPoint(int node) override;
  bool ReadPad(std::uint32_t* pressed, std::uint32_t* held) override;
  void Se(int entry) override;
  void BgmStop() override;
  void SetPlayCamera() override;
  void SetPauseCamera() override;
  void ShowTable(const card_btlMain& battle) override;
  void Highlight(int card, bool on) override;
  void Place(const card_btlMain& battle) override;
  void Trace(const char* line) override;

  void Clear() override;
  void Picture(const float destination[4], const float source[4], const float colour[4]) override;
  void Fill(const float rect[4], const float colour[4]) override;

 private:
  vlib::graphics::v3dModel* Create(const char* file);
  void CameraMotion(const char* file, int loop, float start, float end);

  vlib::graphics::v3dWorld* world_;
  int parts_ = -1;
  int perPlayer_ = 0;
  vlib::graphics::v2dBase* layer_ = nullptr;
  vlib::graphics::v3dLight* light1_ = nullptr;
  vlib::graphics::v3dLight* light2_ = nullptr;
  vlib::graphics::v3dModel* table_ = nullptr;
  vlib::graphics::v3dModel* background_ = nullptr;
  vlib::graphics::v3dModel* anchors_ = nullptr;
  vlib::graphics::v3dModel* opening_ = nullptr;
  vlib::graphics::v3dModel* cards_[kCardCount] = {};
  bool cardsShown_ = false;
};
