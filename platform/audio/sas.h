// The console's SAS voice core: up to 32 voices rendered in grains of samples at 44,100 Hz. Each
// voice plays ADPCM data (with its loop flags) or noise, at a pitch in 4.12 fixed point (4096 is the
// source rate), through its envelope and four volumes (dry left and right, wet left and right,
// -4096..4096). The wet sends go through the reverb; the dry sum and the reverb make the output.
// The core's work area is a 64-byte aligned block of console memory given by the caller; one core
// runs at a time.
#pragma once

#include <cstdint>

namespace sce {

constexpr int kSasMaxVoices = 32;
constexpr int kSasMaxGrain = 2048;
constexpr int kSasPitchBase = 0x1000;
constexpr int kSasPitchMax = 0x4000;
constexpr int kSasVolumeMax = 0x1000;
constexpr int kSasEnvelopeHeightMax = 0x40000000;
constexpr int kSasOutputStereo = 0;
constexpr int kSasNoiseClockMax = 63;
constexpr int kSasEffectTypeOff = -1;
constexpr int kSasEffectTypeMax = 8;
constexpr int kSasEffectVolumeMax = 0x1000;

}  // namespace sce

int __sceSasInit(void* core, int grainSamples, int maxVoices, int outputMode, int sampleRate);
int __sceSasExit(void* core);
// Renders one grain of stereo samples into `out`, or mixes it into `inOut` whose samples are first
// scaled by the left and right volumes (0..4096).
int __sceSasCore(void* core, void* out);
int __sceSasCoreWithMix(void* core, void* inOut, int leftVolume, int rightVolume);
// The voice's ADPCM data (size a multiple of 16 bytes); loop 1 follows the data's loop flags.
int __sceSasSetVoice(void* core, int voice, const void* data, int size, int loop);
int __sceSasSetNoise(void* core, int voice, int clock);
int __sceSasSetVolume(void* core, int voice, int left, int right, int effectLeft, int effectRight);
int __sceSasSetPitch(void* core, int voice, int pitch);
int __sceSasSetSimpleADSR(void* core, int voice, uint32_t word1, uint32_t word2);
int __sceSasSetKeyOn(void* core, int voice);
int __sceSasSetKeyOff(void* core, int voice);
// Pauses (1) or resumes (0) every voice whose bit is set.
int __sceSasSetPause(void* core, uint32_t voiceBits, int pause);
// Bit n set: voice n is not sounding.
int __sceSasGetEndFlag(void* core);
int __sceSasGetEnvelopeHeight(void* core, int voice);
// Dry and wet routing on (1) or off (0).
int __sceSasSetEffect(void* core, int drySwitch, int wetSwitch);
int __sceSasRevType(void* core, int type);
int __sceSasRevEVOL(void* core, int left, int right);
int __sceSasRevParam(void* core, int delay, int feedback);
