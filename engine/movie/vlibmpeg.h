// The movie player: a PSMF movie from the disc played through the platform's MPEG library on four
// threads. Pictures are decoded into frame buffers that become the engine's background; sound
// blocks go to channel 2 of the wave library. A game starts a movie, polls its state once a frame
// and may ask for its end. Only the optional kept picture (the last frame) and the settings
// outlive a movie.
#pragma once

#include <cstdint>

#include "engine/gu/vlibgu.h"

// Copies the display record (the engine's background record) used by the next vlibMpegStart.
void vlibMpegSetDisplay(const vlibGuBackground* record);
// Starts a movie: with sound when the low byte of `sound` is 1, looping, shown as background.
// 1 when its player thread was started, else 0 (a null or empty path, a start already pending).
int vlibMpegStart(const char* path, int sound, std::uint8_t loop, std::uint8_t show);
// 2 while a movie is pending, playing or ending (and for one poll of a later engine frame after
// it), 0 when idle.
int vlibMpegGetState();
// Ends a pending or playing movie (the end request); always 1.
int vlibMpegUpdate();
// Ends a movie at once (the abort flag); the engine's exit callback calls it.
void vlibMpegStop();
// Turns a looping movie into one that ends at the end of its file; 0.
int vlibMpegAbort();
// Keeps the last picture on screen after the movie (1) or not (0).
void vlibMpegSetOption(std::uint8_t keepLastFrame);
void vlibMpegReleaseDisplay();
void vlibMpegRefreshDisplay();
// Pictures shown plus display passes without a picture ready, of the current playback.
int vlibMpegGetFrameCount();
// Video access units decoded in the current playback.
int vlibMpegGetDecodeCount();
// Volume 0..127 (clamped), used from the next sound block on.
void vlibMpegSetVolume(int volume);
