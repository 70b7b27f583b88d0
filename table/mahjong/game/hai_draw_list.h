// The draw queue: every tile the seats show in a frame, painted from the top of the screen to
// the bottom so that lower tiles overlap higher ones, with the newest discard blinking.
#pragma once

#include <cstdint>
#include <vector>

#include "table/mahjong/hai_list.h"

class HaiSpriteBase;

// A frame countdown: each Step counts down by one; the step that takes it below 0 reloads it, so
// it runs out once every reload + 1 steps.
struct WaitCounter {
  int count = 0;   // frames
  int reload = 0;  // frames
  // True on the step that ran the count out.
  bool Step();
};

class HaiDrawList {
 public:
  static constexpr int kBlinkFrames = 30;  // draws per blink phase, less one

  struct Queued {
    HaiEntry entry;
    int x, y;  // pixels
    uint8_t mini;
  };

  // The sprites are the table's and outlive the queue.
  HaiDrawList(HaiSpriteBase& big, HaiSpriteBase& mini) : big_(big), mini_(mini) {}
  virtual ~HaiDrawList() = default;

  void Add(const Queued& tile);
  void Clear();
  // Paints the queue in y order with the colour override (ABGR; 0xFFFFFFFF lets the tiles' tint
  // show) and empties it.
  void Draw(uint32_t colour);
  int Count() const { return static_cast<int>(tiles_.size()); }
  bool BlinkVisible() const { return visible_; }

 private:
  bool sorted_ = false;
  HaiSpriteBase& big_;
  HaiSpriteBase& mini_;
  std::vector<Queued> tiles_;
  WaitCounter blink_{kBlinkFrames, kBlinkFrames};
  bool visible_ = true;
};

// Queue a seat's lists at their screen positions: hand tiles full size, discards and melds small.
void QueueDraw(const TehaiList& hand, HaiDrawList& queue);
void QueueDraw(const SutehaiList& discards, HaiDrawList& queue);
void QueueDraw(const tgNakiList& melds, HaiDrawList& queue);
