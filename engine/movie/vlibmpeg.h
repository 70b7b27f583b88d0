// The movie player's stop request, raised by the engine's exit callback.
#pragma once

#include <atomic>
#include <cstdint>

void vlibMpegStop();
// The stop flag that the movie threads poll (one byte).
extern std::atomic<std::uint8_t> vlibMpegStopFlag;
