// Wave streams: sample data that the game writes into a sound's stream buffer at run time (16-bit
// PCM or SAS ADPCM blocks, 1 to 8 channels, up to 88200 Hz), handed piece by piece to one voice
// per channel. The voices need a back end that takes streamed data (voice commands 7 and 8).
#pragma once

#include <cstdint>

enum { TONX_VOICE_STREAM_START = 7, TONX_VOICE_STREAM_DATA = 8 };

// Argument of TONX_VOICE_STREAM_DATA: the data a voice plays next.
struct tonxWaveStrData {
  int format;
  int channel;
  int channels;
  const uint8_t* address;
  int samples;
};

// Stream state bits.
enum : uint32_t {
  TONX_WAVESTR_USED = 0x01,
  TONX_WAVESTR_SOUNDING = 0x02,
  TONX_WAVESTR_PAUSED = 0x04,
  TONX_WAVESTR_ENDED = 0x10,
  TONX_WAVESTR_STARTED = 0x20,
  TONX_WAVESTR_REPORTED = 0x40,
};

int tonxWaveStrStart(int format, int channels, int rate, int sound);
void tonxWaveStrStop(int id);
void tonxWaveStrFree(int id);
uint32_t tonxWaveStrGetState(int id);
void tonxWaveStrPause(int id, int flag);
void tonxWaveStrStep(float seconds);
// Bytes past the buffer's read position already handed to the voices, for inspection.
int tonxWaveStrGetFeedOffset(int id);
// Bytes of one sample frame of a format (0 for formats the module does not play).
int tonxWaveStrFrameBytes(int format, int channels);

int tonxWaveStrInit(const char* text);
void tonxWaveStrTerm();
int tonxWaveStrGetSlotCount();
int tonxWaveStrGetFreeCount();
