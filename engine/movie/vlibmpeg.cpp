// The movie player's stop flag.
#include "engine/movie/vlibmpeg.h"

std::atomic<std::uint8_t> vlibMpegStopFlag{0};

void vlibMpegStop() { vlibMpegStopFlag.store(1); }
