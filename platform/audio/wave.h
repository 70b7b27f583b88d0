// The console's wave library: eight channels addressed by index. Each channel streams 16-bit PCM
// blocks through a hardware output channel (reserved on first use, paced by the blocking write)
// and can play VAG sample data (a "VAGp" header and ADPCM blocks, or bare ADPCM blocks at
// 44,100 Hz) from memory. Volumes are 0..0xFFFF, 0x8000 unity; a channel's volume scales both.
#pragma once

#include "platform/kernel/types.h"

namespace sce {

constexpr int kWaveChannels = 8;
constexpr int kWaveFormatStereo = 0x00;
constexpr int kWaveFormatMono = 0x10;

}  // namespace sce

int sceWaveInit();
int sceWaveExit();
// VAG data plays only while the library's player runs.
int sceWaveStart(int priority);
int sceWaveStop();

int sceWaveAudioSetSample(int channel, int samples);
int sceWaveAudioSetFormat(int channel, int format);
int sceWaveAudioSetVolume(int channel, int left, int right);
// Outputs one block of the channel's sample count; returns when the previous block was taken.
// A null block outputs nothing and returns when the channel has played everything out.
int sceWaveAudioWriteBlocking(int channel, int left, int right, const void* block);
int sceWaveAudioGetRestSample(int channel);

// VAG sample data of a channel (the memory stays the caller's and is read while it plays).
int sceWaveChannelSetData(int channel, const void* data, int size, int loop);
int sceWaveChannelPlay(int channel, int left, int right);
int sceWaveChannelStop(int channel);
// 1 while the channel plays VAG data or has PCM samples left, else 0.
int sceWaveChannelIsPlaying(int channel);
