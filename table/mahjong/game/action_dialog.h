// The call menu: the column of buttons offering the local player the calls and declarations
// possible at this moment. The round flow fills it, moves its cursor and reads the choice.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "table/engine/draw/rect_sprite.h"
#include "table/engine/text/labels.h"

class FontFace;

// Call kinds, in label order.
enum ActionKind { kActPon, kActChi, kActKan, kActRiichi, kActRon, kActTsumo, kActAbort, kActPass, kActionKinds };

class tgActionDialog;

struct tgActionItem {
  virtual ~tgActionItem() = default;
  uint8_t chosen = 0;
  int kind = kActPass;
  tgActionDialog* menu = nullptr;  // not owned
};

class tgActionDialog {
 public:
  static constexpr int kPanelWidth = 48, kItemWidth = 42, kItemHeight = 14, kItemStep = 15;  // pixels
  static constexpr uint32_t kPanelColour = 0xff733d2c, kItemColour = 0xff99ffff;  // ABGR
  static constexpr uint32_t kChosenColour = 0xff9999ff, kCursorColour = 0xff1c4cff;

  virtual ~tgActionDialog() = default;

  // Renders the eight labels, replacing any rendered before.
  void Load(const FontFace& face);
  // The number of items before the new one, or -1 when the kind is already offered.
  int AddItem(int kind);
  int GetCount() const { return static_cast<int>(items_.size()); }
  void Open(int index);
  void SetVisible(bool on) { visible_ = on; }
  bool IsVisible() const { return visible_; }
  // Both wrap around; on an empty menu the cursor stays at 0.
  void CursorNext();
  void CursorPrev();
  int GetCursor() const { return cursor_; }
  void Select();
  // kActPass when the cursor is outside the items or nothing was chosen.
  int GetCursorKind() const;
  int GetChosenKind() const;
  bool HasKind(int kind) const;
  void Clear();
  void Close();
  void Draw();

  // The panel's top edge (pixels) for the items held.
  int Top() const { return bottom_ - (GetCount() * kItemStep + 5); }

 private:
  void Step(int by);

  std::unique_ptr<fontTexture> labels_[kActionKinds];
  int x_ = 198, bottom_ = 239;  // pixels
  int cursor_ = 0;
  bool visible_ = false;
  std::vector<std::unique_ptr<tgActionItem>> items_;
  RectSprite box_;
};
