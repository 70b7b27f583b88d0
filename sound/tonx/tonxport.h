// Ports: the players behind wave, region and sequence sounds. A port holds units (one started
// wave on one or two voices each) with their parameter blocks, fades and modulators, and turns the
// owner sound's and each unit's parameters into levels and pitch for the unit's voices.
#pragma once

#include <cstdint>

#include "sound/tonx/tonxsys.h"

enum {
  TONX_PORT_NOTE = 0,
  TONX_PORT_WAVE = 1,
  TONX_PORT_MIDI_NOTE = 2,
  TONX_PORT_KEY_OFF = 3,
  TONX_PORT_CHANNEL_OFF = 4,
  TONX_PORT_ALL_OFF = 5,
  TONX_PORT_FREE_KEY = 6,
  TONX_PORT_FREE_CHANNEL = 7,
  TONX_PORT_FREE_ALL = 8,
  TONX_PORT_FADE = 9,
  TONX_PORT_CHANNEL_SET = 10,
  TONX_PORT_CHANNEL_RESET = 11,
  TONX_PORT_PAUSE = 12,
};

// Port state bits: 0 in use, 1 active, 2 paused; 5, 6 and 8 collected from the units.
enum : uint32_t { TONX_PORT_USED = 1, TONX_PORT_ACTIVE = 2, TONX_PORT_PAUSED = 4 };

// A unit's parameter block: parameters 2..11 and the raw area 13..36 (four modulators of six
// values: target, waveform, phase offset, depth, rate, cycle length in milliseconds).
struct tonxUnitParams {
  tonxParamBlock block;
  int32_t raw[24];
};

int tonxPortOpen(int kind, int owner);
void tonxPortClose(int id);
uint32_t tonxPortGetState(int id);
int tonxPortFindKey(int id, int key);
// `record` begins with the command code; the words after it follow the command table.
void tonxPortCommand(int id, const int32_t* record);
void tonxPortStep(float seconds);

// Starts a fade of one parameter of a unit block (indices 2..11 and 13..36).
void tonxPortStartFade(void* unit, tonxUnitParams* params, int index, int value, int milliseconds, int relative);
void tonxPortSetParam(tonxUnitParams* params, int index, int value);
int tonxPortGetParam(const tonxUnitParams* params, int index);
// The unit block of the first unit of a port with `key` (null when none), for inspection.
tonxUnitParams* tonxPortFindUnitParams(int id, int key);
// The voices of the first unit of a port with `key`; returns their count.
int tonxPortGetUnitVoices(int id, int key, int* voices);

int tonxPortInit(const char* text);
void tonxPortTerm();
int tonxPortGetSlotCount();
int tonxPortGetUnitCount();
int tonxPortGetFadeCount();
int tonxPortGetFreeCount();
int tonxPortGetFreeUnitCount();
int tonxPortGetFreeFadeCount();
