// The mahjong title: the four entries (single play, ad-hoc play, help, back to the launcher) over
// the title picture, with the best score as seven digits.
#pragma once

#include "table/engine/draw/drawable.h"
#include "table/mahjong/app/scene_base.h"

class tg_App;

class tg_Title : public scene_base {
 public:
  static constexpr int kEntries = 4;
  static constexpr int kEffectCursor = 3, kEffectDecide = 4;
  static const int kEntryStates[kEntries];

  explicit tg_Title(tg_App* app) : app_(app) {}
  ~tg_Title() override { picture_.Release(); }

  void Load() override;
  void Begin() override;
  void FadeInDone() override;
  void Update() override;
  void Input() override;
  void Draw() override;
  void OnLeave() override;
  void SetNextState() override;

  int GetCursor() const { return cursor_; }

 private:
  void DrawScore();

  int cursor_ = 0;
  TextureSprite picture_;
  tg_App* app_;
};

// The four direction keys repeat after 15 frames, then every 3: the menus' cursor keys.
void SetMenuRepeat(class Pad& pad);
