// The instructions: the help scene from the title (five pictures), and the two windows the table
// opens over a game: the help window (Select, two pictures) and the read-only rules window
// (Square, the 22 options of the game in progress).
#pragma once

#include <cstdint>
#include <memory>

#include "table/engine/draw/drawable.h"
#include "table/engine/text/labels.h"
#include "table/mahjong/app/mahjong_rules.h"
#include "table/mahjong/app/scene_base.h"

class tg_App;
class Pad;

class tg_Help : public scene_base {
 public:
  static constexpr int kPages = 5;
  static constexpr int kEffectCursor = 3, kEffectBack = 5;

  explicit tg_Help(tg_App* app) : app_(app) {}

  void Load() override;
  void Begin() override { page_ = 0; }
  void FadeInDone() override;
  void Update() override;
  void Input() override;
  void Draw() override;
  void OnLeave() override;
  void SetNextState() override;

  int GetPage() const { return page_; }

 private:
  int page_ = 0;
  TextureSprite pictures_[kPages];
  tg_App* app_;
};

class dlgHelp {
 public:
  static constexpr int kPages = 2;

  explicit dlgHelp(tg_App* app);
  void Reset() { finished_ = 0, page_ = 0; }
  bool IsFinished() const { return finished_ != 0; }
  // Single presses only: Up and Down turn the page, Cross closes.
  virtual void Update(const Pad& pad);
  virtual void Draw();
  virtual ~dlgHelp() = default;
  int GetPage() const { return page_; }

 private:
  uint8_t finished_ = 0;
  int page_ = 0;
  TextureSprite pictures_[kPages];
  tg_App* app_;
};

class dlgConfig {
 public:
  static constexpr int kRows = 8, kLastTop = kRuleCount - kRows;

  explicit dlgConfig(tg_App* app);
  virtual ~dlgConfig() = default;
  // Always from the first row, with the rules of the game in progress.
  void Open();
  bool IsFinished() const { return finished_ != 0; }
  virtual void Update(const Pad& pad);
  virtual void Draw();
  int GetTop() const { return top_; }

 private:
  void DrawArrows();

  uint8_t finished_ = 0;
  int top_ = 0;
  int option_[kRuleCount] = {};
  TextureSprite picture_;
  std::unique_ptr<class FontFace> face_;
  fontTexture names_[kRuleCount], values_[kValueLists][kMaxValues];
  tg_App* app_;
};
