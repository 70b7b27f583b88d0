// The heroes' transformation sequence, played in the menu world between menu screens. Kind 2 is
// the prologue: the red hero fades in, a white flash, the five heroes in their changed shapes
// appear and four lines of story fade in while the view widens. Kinds 0 and 1 return one hero to
// its real form; kind 0 ends with three lines of story, kind 1 with all five heroes gathered.
// It cannot be skipped. Waits counted in vertical blanks end sooner after a long frame; those
// counted in frames (the prologue's states 5 and 6, the return's countdowns) do not.
#pragma once

#include <cstdint>

namespace vlib::graphics {
class v2dBase;
class v3dCameraMotion;
class v3dLight;
class v3dModel;
class v3dWorld;
}  // namespace vlib::graphics
class kra_menu;

class kra_transformDirection {
 public:
  enum Kind { kReturn = 0, kReturnAll = 1, kPrologue = 2 };
  // The prologue's states; kWait counts the timer down in vertical blanks, then enters m_Next.
  enum State { kBegin = 0, kFadeIn = 2, kHold = 3, kFlash = 4, kShapes = 5, kStory = 6, kFinish = 7, kWait = 8 };
  static constexpr int kPrologueLines = 4, kReturnLines = 3;
  static constexpr float kStartAngle = 54.43f;  // degrees

  // `frame` runs one world frame (with `frameArg`) for the set-up and the models' loads; with no
  // world the sequence runs without a camera or models.
  void Init(vlib::graphics::v3dWorld* world, int hero, int kind, void (*frame)(void*), void* frameArg);
  void SetOwner(const std::int32_t*) {}
  // One frame of `elapsed` vertical blanks (the pad is not read).
  void Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  void Render();
  void Term();
  // Line i of the story the variant shows, in Shift-JIS.
  const char* Line(int i) const { return m_Lines[i]; }

  int m_State = kBegin, m_Next = kBegin;
  bool m_Entered = false;  // the prologue state's entry has run
  int m_Phase = 0, m_Step = 0;  // the return's
  int m_Timer = 0;              // vertical blanks or frames, per state
  int m_Total = 0;              // vertical blanks since the return's step began counting
  float m_ModelAlpha = 0, m_FlashAlpha = 0, m_TextAlpha = 0, m_Shade = 1;
  float m_ViewAngle = kStartAngle;  // degrees
  float m_LightDistance = 1000;     // world units
  bool m_TextBehind = false;        // the white plate lies behind the scene
  int m_Done = 0;
  // The menu effects played, in order.
  int m_Effects[6] = {};
  int m_EffectCount = 0;

 private:
  void UpdatePrologue(int elapsed);
  void UpdateReturn(int elapsed);
  bool Counted(int elapsed, int total);
  void Wait(int ticks, int next);
  void ApplyViewAngle();
  void LoadPrologue();
  void LoadReturn();
  void WaitFrames(int frames);
  // `file` of `dir` with `motion` in slot 0 playing from its start, lit by the sequence's light.
  vlib::graphics::v3dModel* Load(const char* dir, const char* file, const char* motion);
  vlib::graphics::v3dCameraMotion* LoadCamera(const char* file);
  void PlayCamera(vlib::graphics::v3dCameraMotion* motion, float speed);
  void SetClip(float nearZ, float farZ);
  void ApplyLightDistance();
  void Change();
  void GroupPose();
  void PlayFive(float speed);
  void Effect(int effect);
  void ShowModels();
  vlib::graphics::v3dWorld* m_World = nullptr;
  vlib::graphics::v3dLight* m_Light = nullptr;
  vlib::graphics::v3dModel* m_Models[24] = {};  // every model loaded, for Term
  int m_ModelCount = 0;
  vlib::graphics::v3dModel* m_Sky = nullptr;
  vlib::graphics::v3dModel* m_Hero = nullptr;       // the red hero of the prologue
  vlib::graphics::v3dModel* m_Shapes[5] = {};       // the changed shapes, red to pink
  std::int32_t m_HeroTexture = -1;
  // The return's: the speed lines, the real form's burst, the five's stage, the camera's marker,
  // the hero's changed shape and real form, and the five real forms (the hero's own a second
  // model on its real form's data).
  vlib::graphics::v3dModel *m_Lines3d = nullptr, *m_Burst = nullptr, *m_Stage = nullptr, *m_Marker = nullptr;
  vlib::graphics::v3dModel *m_Changed = nullptr, *m_Form = nullptr;
  vlib::graphics::v3dModel* m_Five[5] = {};
  vlib::graphics::v3dCameraMotion* m_HeroCamera = nullptr;   // cam_{hero}
  vlib::graphics::v3dCameraMotion* m_GroupCamera = nullptr;  // kime_cam
  void (*m_Frame)(void*) = nullptr;
  void* m_FrameArg = nullptr;
  vlib::graphics::v2dBase* m_Layer = nullptr;
  int m_HeroIndex = 0, m_Kind = kPrologue;
  char m_Lines[kPrologueLines][64] = {};  // Shift-JIS
};

// The sequence's run loop with the menu system's loads around it (the heroes' and the sequence's
// archives, the prologue's map and start archives, its music archive, the sound effects, the
// sequence's textures), released after it; logs its length.
void KraTransformDirectionMain(kra_menu& menu, int hero, int kind);
