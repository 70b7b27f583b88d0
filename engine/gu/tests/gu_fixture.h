// A console run around a test body with the graphics frame set up, and pixel probes of the frame
// the last list drew.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "engine/gu/vlibgu.h"
#include "platform/kernel/scheduler.h"

namespace gutest {

inline void RunWithGu(const std::function<void()>& body) {
  platform::kernel::runConsole([&] {
    vlibGuInit();
    body();
    vlibGuTerm();
    return 0;
  });
}

// One full frame: the end of the last one, then the next list written and drawn.
inline void Frame(bool drawAll = true) {
  vlibGuEndFrame(drawAll);
  vlibGuBeginFrame(drawAll);
  vlibGuSync();
}

// RGBA pixel (red in the low byte) of the buffer the last list drew into.
inline std::uint32_t Pixel(int x, int y) {
  auto* frame = reinterpret_cast<const std::uint32_t*>(std::uintptr_t{vlibGuDrawBufferAddress()});
  return frame[y * 512 + x];
}

}  // namespace gutest
