// The host side of the audio services: one 44,100 Hz stereo stream into which every output channel
// and wave-library voice mixes, on the kernel's clock. Samples before the current time are final;
// they go to SDL audio in a window, to the --audio-out WAV file headless, or nowhere.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

namespace platform::audio {

constexpr int kSampleRate = 44100;

// The sample position of the kernel's clock (rounded down) and the time a position begins.
int64_t samplePosition();
int64_t timeOfSample(int64_t position);

// Guards the audio services' state. Platform calls take it after reading the clock and call no
// kernel service while they hold it (a kernel call may run the vertical blank, which mixes).
std::mutex& audioLock();

// Makes the services ready for the current kernel run. A new run (the kernel tears down everything
// of the previous one) resets every service that registered a reset and restarts the stream at 0.
// Call with the audio lock held, at the start of every platform call.
void enterRun();
// Registration of a service, with the audio lock held.
void addResetHook(std::function<void()> hook);

// Something that adds its samples at mixing time: frames of stereo int32 from `position`.
using MixFunction = std::function<void(int64_t position, int32_t* stereo, int frames)>;
void setMixFunction(int slot, MixFunction mix);  // slot 0: output channels, 1: wave voices (lock held)

// Makes every sample before `position` final and hands it to the sink.
void renderTo(int64_t position);
// Ends the stream: renders up to `position` and closes the sink (the WAV header gets its sizes).
void finish(int64_t position);

}  // namespace platform::audio
