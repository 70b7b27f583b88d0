// The koi-koi title (the saved total and a four-row menu) and the information scene (five picture
// pages), with `SpriteUtil`, the small forwarding class the title draws through.
#pragma once

#include <cstdint>

#include "table/engine/app/table_scene.h"
#include "table/engine/draw/drawable.h"
#include "table/engine/draw/fade.h"
#include "table/engine/draw/point_rect.h"

class App;
class Pad;

class SpriteUtil {
 public:
  explicit SpriteUtil(Drawable* drawable) : drawable_(drawable) {}
  virtual ~SpriteUtil() = default;
  virtual void SetColor(uint32_t abgr);
  // Every draw passes its trailing argument on unchanged (the drawables take none, so it is unused).
  virtual void Draw(const IPoint& at, const IPoint& size, int extra);
  virtual void Draw(const IPoint& at, const IPoint& size, const IPoint& source, int extra);
  virtual void Draw(const IRect& dest, int extra);
  virtual void Draw(const IRect& dest, const IPoint& source, int extra);
  virtual void Draw(const IRect& dest, const IRect& source, int extra);

 private:
  Drawable* drawable_;
};

class Title : public TableScene {
 public:
  static constexpr int kRows = 4;
  static constexpr int kFadeFrames = 60;
  static constexpr float kMusicFadeSeconds = 0.96f;
  // Scene states that the rows ask for.
  static const int kRowStates[kRows];

  explicit Title(App* app);
  ~Title() override;
  void Load() override;
  void Update() override;
  void Draw();
  void DrawScore();
  int GetCursor() const { return cursor_; }
  int GetState() const { return state_; }
  // The row confirmed last; the title reopens on it.
  static int LastRow();
  static void ResetLastRow();

 private:
  App* app_;
  Pad* pad_;
  TextureSprite picture_;
  Fade fade_;
  int cursor_ = 0;  // 0..3
  int state_ = 0;   // 0..4
};

class gameInfo : public TableScene {
 public:
  static constexpr int kPages = 5;

  explicit gameInfo(App* app);
  ~gameInfo() override;
  void Update() override;
  void HandleInput();
  int GetPage() const { return page_; }
  int GetState() const { return state_; }

 private:
  void DrawPage();

  int state_ = 0;  // 0..3
  int page_ = 0;   // 0..4
  TextureSprite* pages_[kPages] = {};
  Fade fade_;
  App* app_;
};
