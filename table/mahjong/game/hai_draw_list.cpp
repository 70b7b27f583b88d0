/*
 * Collects tiles with their screen positions and paints them through the full-size or the small
 * sprite. The QueueDraw overloads fill the queue from a seat's lists; Draw sorts it, advances the
 * blink, paints and empties it, so the lists must be queued again before the next Draw.
 */
#include "table/mahjong/game/hai_draw_list.h"

#include <algorithm>

#include "table/mahjong/game/hai_sprite.h"

// With count and reload at 30, 30 calls bring count to 0 and return false; the 31st goes below 0,
// reloads and returns true.
bool WaitCounter::Step() {
  if (count >= 0) --count;
  if (count >= 0) return false;
  count = reload;
  return true;
}

void HaiDrawList::Add(const Queued& tile) {
  tiles_.push_back(tile);
  sorted_ = false;
}

void HaiDrawList::Clear() {
  tiles_.clear();
  sorted_ = false;
}

void HaiDrawList::Draw(uint32_t colour) {
  if (tiles_.empty()) return;
  if (!sorted_) {
    // Stable, so tiles on one line keep their queueing order (a hand's left-to-right overlap).
    std::stable_sort(tiles_.begin(), tiles_.end(),
                     [](const Queued& a, const Queued& b) { return a.y < b.y; });
    sorted_ = true;
  }
  // Stepped once per Draw, not per tile, so all blinking tiles switch together; an empty queue
  // returned earlier and leaves the phase as it was.
  if (blink_.Step()) visible_ = !visible_;
  for (const Queued& tile : tiles_) {
    if (tile.entry.Blinking() && !visible_) continue;
    HaiSpriteBase& sprite = tile.mini ? mini_ : big_;
    sprite.colour = colour;
    sprite.Draw(tile.entry, tile.x, tile.y);
  }
  Clear();
}

void QueueDraw(const TehaiList& hand, HaiDrawList& queue) {
  for (int i = 0; i < hand.GetCount(); ++i) {
    const HaiPos pos = hand.Layout(i);
    queue.Add({*hand.At(i), pos.x, pos.y, 0});
  }
}

void QueueDraw(const SutehaiList& discards, HaiDrawList& queue) {
  for (int i = 0; i < discards.GetCount(); ++i) {
    const HaiPos pos = discards.Layout(i);
    queue.Add({*discards.At(i), pos.x, pos.y, 1});
  }
}

void QueueDraw(const tgNakiList& melds, HaiDrawList& queue) {
  for (int m = 0; m < melds.GetCount(); ++m) {
    const tgNakiHai& meld = melds.GetMeld(m);
    for (int i = 0; i < meld.GetCount(); ++i) {
      const HaiPos pos = meld.TilePos(i);
      queue.Add({*meld.At(i), pos.x, pos.y, 1});
    }
  }
}
