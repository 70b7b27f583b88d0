// The debug list chooser and the bouncing line trails it shows behind the list.
#pragma once

#include <cstdint>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dtext.h"

namespace vlib::debug {

class v2dLis : public vlib::graphics::v2dBase {
 public:
  static constexpr std::int32_t kBounds[4] = {480, 272, 480, 272};

  explicit v2dLis(int lineCount);
  ~v2dLis() override;

  const char* GetClassName() const override { return "v2dLis"; }
  void FrameUpdate() override;

  std::int32_t count_;
  std::int32_t head_ = 0;
  std::int32_t frameCounter_ = 0;
  std::int32_t (*lines_)[4] = nullptr;
  float (*colours_)[4] = nullptr;
  std::int32_t velocity_[4];
  std::uint8_t colourBytes_[4] = {};
};

// One pass of the chooser's keys over a list of `count` entries: the new index; `done` is set
// when the choice is made (the index) or cancelled (-1).
int vlibDebugSelectKeys(int index, int count, std::uint32_t pressed, std::uint32_t repeat,
                        bool* done);

// Writes the entries of the list from the first shown one (which follows the index) into line 46
// of the text, with the marker on the index's row.
void vlibDebugShowList(vlib::graphics::v3dText* text, const char* const* list, int count,
                       int index, int* first);

}  // namespace vlib::debug

// Shows the texts (ending with null) in the default text object and returns the chosen index,
// or -1 when cancelled or for a null list.
int vlibDebugSelect(const char* const* list, int index);
