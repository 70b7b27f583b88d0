// The console's audio output channels: eight hardware channels, each reserved by a thread that
// outputs blocks of 16-bit samples (stereo or mono) at 44,100 Hz. A blocking output returns once
// the channel has taken the previous block, which paces the outputting thread at the sample rate.
// All channels mix into one stereo stream.
#pragma once

#include "platform/kernel/types.h"

namespace sce {

constexpr int kAudioChannels = 8;
constexpr int kAudioNextChannel = -1;  // reserve: take any free channel
constexpr int kAudioSampleMin = 64;
constexpr int kAudioSampleMax = 65472;
constexpr int kAudioVolumeMax = 0xFFFF;
constexpr int kAudioVolume0dB = 0x8000;
constexpr int kAudioFormatStereo = 0x00;
constexpr int kAudioFormatMono = 0x10;

}  // namespace sce

// Sample counts are multiples of 64 within 64..65472; volumes 0..0xFFFF (0x8000 unity).
int sceAudioChReserve(int channel, int sampleCount, int format);
int sceAudioChRelease(int channel);
int sceAudioSetChannelDataLen(int channel, int sampleCount);
int sceAudioChangeChannelConfig(int channel, int format);
int sceAudioChangeChannelVolume(int channel, int left, int right);
// Queues one block of the channel's sample count at the given volume(s); returns the number of
// samples queued once the previous block has been taken.
int sceAudioOutputBlocking(int channel, int volume, const void* buffer);
int sceAudioOutputPannedBlocking(int channel, int left, int right, const void* buffer);
// Samples of the channel not yet played.
int sceAudioGetChannelRestLen(int channel);
