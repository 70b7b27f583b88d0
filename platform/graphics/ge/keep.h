// The drawing a headless run skips on the display buffers, kept so that whatever reads a display
// buffer later finds there what drawing every frame would have left.
//
// A list pass that skips a draw into a display buffer is kept from that draw on: the engine's state
// there, the command words the pass runs, and a copy of the memory read by each of its draws into a
// display buffer (indices, vertices, texture levels), by its bounding boxes and by its CLUT loads.
// A display buffer's chain is the passes kept for it since it was last up to date. Before anything
// reads the buffer (a screenshot, the program through its address, a texture, a block transfer) or
// draws into it for real, its chain is replayed into it, with a depth buffer of the replay's own.
// A clear, or sprites that nothing lets read the buffer, covering everything the chain drew start
// the chain anew; a chain that would grow past a few passes without them, or a draw that tests depth
// the chain has not cleared, makes drawing into that buffer rasterise until such a start. A draw
// rasterised for real meets the depth buffer as the draws rasterised for real left it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/graphics/ge/engine.h"

namespace platform::ge {
struct RasterSetup;
}

namespace platform::ge::keep {

// Inclusive pixel rectangle of a buffer; empty when right < left.
struct Rect {
  int left = 0, top = 0, right = -1, bottom = -1;
  bool empty() const { return right < left || bottom < top; }
  bool covers(const Rect& o) const {
    return o.empty() || (left <= o.left && top <= o.top && right >= o.right && bottom >= o.bottom);
  }
};

// True while a pass is kept or replayed: its command words then go through word(), unless the pass
// is kept (`on`) and the word follows the last one (at `end`), which run() counts itself.
inline bool watching = false;
struct Recording {
  bool on = false;
  uint32_t end = 0;
  uint32_t ordinal = 0;  // the number of the kept pass's word running now
};
inline Recording recording;

// One pass of a list through run(); what was kept of it ends with it.
class Pass {
 public:
  explicit Pass(ListRun& list);
  ~Pass();
  Pass(const Pass&) = delete;
  Pass& operator=(const Pass&) = delete;

 private:
  ListRun* outer_;
  bool live_;
};

// The command word at pc, whose live copy is at `live`: noted while a pass is kept; in a replay the
// word kept there. False when a replay has run every word kept.
bool word(uint32_t pc, const void* live, uint32_t& out);

// The pixels a sprite writes whatever the buffer held there (a clear, or a sprite that no test,
// blend, logic op or mask lets read the buffer), or writes so once its texture is opaque (a sprite
// of opaque colour under the usual source-alpha blend).
struct Cover {
  Rect rect;
  bool ifOpaque = false;
  Rect texels;  // of level 0 that it samples, when they are known
};

// Whether what a sprite into the colour buffer at this console address covers may count now: only
// for a buffer whose drawing was kept, not in a replay, nor once sprites of the pass have covered
// what the buffer's chain drew before them.
bool counts(uint32_t colourAddress);

// How a draw goes now.
enum class Draw { kRasterise, kKeep };
// The draw prepared in r from s: rasterised now (in a replay, with the memory its pass read), or
// kept for its display buffer. `cover` is the draw's when it is such a sprite, else null.
Draw draw(const State& s, RasterSetup& r, const Cover* cover);
// In a replay, whether the draw into the colour buffer at this console address is one the replayed
// buffer kept (else the replay skips it).
bool replays(uint32_t colourAddress);
bool replaying();

// Memory a list reads: while a pass is kept, the bytes are copied for its replay (a kept draw notes
// its own reads once it is kept); in a replay, the copy. A read without a draw (a bounding box, a
// CLUT load) goes through source(), a draw's through replayed() and, once kept, note().
const uint8_t* source(uint32_t address, const uint8_t* live, size_t bytes);
const uint8_t* replayed(uint32_t address, const uint8_t* live, size_t bytes);
void note(uint32_t address, const uint8_t* live, size_t bytes);
// The texture levels of a kept draw, noted as note() does.
void noteTexture(const RasterSetup& r);

// A read of [address, address + bytes) by a list (a texture, a block transfer, a CLUT): the display
// buffers it meets are brought up to date first.
void reading(uint32_t address, size_t bytes);
// A write there by a block transfer: the same, and copies checked before are checked again.
void writing(uint32_t address, size_t bytes);

}  // namespace platform::ge::keep
