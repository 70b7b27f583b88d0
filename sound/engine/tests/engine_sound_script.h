// The frames at which engine_sound acts, shared by the program and the checker of its WAV output.
#pragma once

namespace engine_sound {

constexpr int kEffectFrame = 30;      // the effect (0.2 s, plays to its end)
constexpr int kMusicFrame = 60;       // the music (a loop)
constexpr int kMusicStopFrame = 120;  // the music's stop: a fade over 15 updates
constexpr int kMusicAgainFrame = 150; // the music again, with the effect
constexpr int kStopAllFrame = 180;    // every slot stops: the same fade
constexpr int kFrames = 230;
constexpr int kFadeUpdates = 15;
constexpr int kEffectSamples = 8820;

}  // namespace engine_sound
