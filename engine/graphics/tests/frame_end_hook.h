// The world tests replace the display frame with a counter; a test may hang a step on it that
// runs at the end of every frame, where the engine's own per-frame tasks (the pad) would run.
#pragma once

#include <functional>

extern std::function<void()> gFrameEndHook;
