/*
 * Keeps a list of offered calls, moves a wrapping cursor over it, marks the chosen item and paints
 * the column. Load renders one label per kind, and Draw picks them by each item's kind, so items
 * can come in any order. Choosing only sets a mark on the item; the caller polls GetChosenKind and
 * closes the menu itself.
 */
#include "table/mahjong/game/action_dialog.h"

#include "table/engine/text/text_sprite.h"

namespace {

// Shift-JIS labels by kind.
const char* const kLabels[kActionKinds] = {
    "\x83\x7c\x83\x93",          // "ポン"
    "\x83\x60\x81\x5b",          // "チー"
    "\x83\x4a\x83\x93",          // "カン"
    "\x83\x8a\x81\x5b\x83\x60",  // "リーチ"
    "\x83\x8d\x83\x93",          // "ロン"
    "\x83\x63\x83\x82",          // "ツモ"
    "\x97\xac\x82\xb7",          // "流す"
    "\x83\x70\x83\x58",          // "パス"
};

constexpr int kLabelPercent = 54;

}  // namespace

void tgActionDialog::Load(const FontFace& face) {
  for (int kind = 0; kind < kActionKinds; ++kind) {
    auto label = std::make_unique<fontTexture>();
    label->SetText(face, kLabels[kind]);
    label->SetPercent(kLabelPercent);
    label->SetAlign(fontTexture::kCentre);
    labels_[kind] = std::move(label);
  }
}

// The returned count doubles as the new item's index, so it can be passed to Open. The kind must
// lie below kActionKinds, because Draw indexes labels_ with it.
int tgActionDialog::AddItem(int kind) {
  if (HasKind(kind)) return -1;
  auto item = std::make_unique<tgActionItem>();
  item->kind = kind;
  item->menu = this;
  items_.push_back(std::move(item));
  return GetCount() - 1;
}

void tgActionDialog::Open(int index) {
  cursor_ = index;
  visible_ = true;
}

void tgActionDialog::Step(int by) {
  if (items_.empty()) return;  // nothing to move over (and no modulus)
  // Adding the count keeps the dividend from going negative: stepping back from 0 among three
  // items gives (0 - 1 + 3) % 3 = 2.
  cursor_ = (cursor_ + by + GetCount()) % GetCount();
}

void tgActionDialog::CursorNext() { Step(1); }
void tgActionDialog::CursorPrev() { Step(-1); }

void tgActionDialog::Select() {
  if (cursor_ >= 0 && cursor_ < GetCount()) items_[cursor_]->chosen = 1;
}

int tgActionDialog::GetCursorKind() const {
  return cursor_ >= 0 && cursor_ < GetCount() ? items_[cursor_]->kind : kActPass;
}

int tgActionDialog::GetChosenKind() const {
  for (const auto& item : items_)
    if (item->chosen) return item->kind;
  return kActPass;
}

bool tgActionDialog::HasKind(int kind) const {
  for (const auto& item : items_)
    if (item->kind == kind) return true;
  return false;
}

// The cursor keeps its old value here; Open sets it for the next menu.
void tgActionDialog::Clear() {
  items_.clear();
  visible_ = false;
}

void tgActionDialog::Close() {
  // Deleting the items drops their chosen marks with them.
  Clear();
}

void tgActionDialog::Draw() {
  if (!visible_) return;
  // Three items give a top of 239 - 50 = 189 and a height of 50.
  const int top = Top(), height = bottom_ - top;
  box_.SetColor(kPanelColour);
  box_.FillRect(x_, top, kPanelWidth, height);
  // Bevel: dark on the bottom and right, light on the top and left.
  box_.SetColor(0xff000000);
  box_.DrawHLine(x_, bottom_ - 1, kPanelWidth);
  box_.DrawVLine(x_ + kPanelWidth - 1, top, height);
  // Drawn after the dark edges, so the two corners they share end up light.
  box_.SetColor(0xff999999);
  box_.DrawHLine(x_, top, kPanelWidth);
  box_.DrawVLine(x_, top, height);
  for (int i = 0; i < GetCount(); ++i) {
    const tgActionItem& item = *items_[i];
    const IRect cell{x_ + 3, top + i * kItemStep + 3, kItemWidth, kItemHeight};
    box_.SetColor(item.chosen ? kChosenColour : kItemColour);
    box_.FillRect(cell);
    if (i == cursor_ && !item.chosen) {
      box_.SetColor(kCursorColour);
      box_.DrawFrame(cell, 1);
    }
    fontTexture* label = labels_[item.kind].get();
    // Empty until Load has run; the button is then painted without text.
    if (!label) continue;
    label->SetBox({cell.x, cell.y + 2, cell.width, cell.height});
    label->UpdateLayout();
    label->Draw(kPanelColour);
  }
}
