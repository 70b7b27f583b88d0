// Sequencer: plays sequence sounds in two formats, SESQ (the library's byte-coded script of notes,
// waits, loops, jumps, register arithmetic and parameter fades) and standard MIDI event data. A
// sequence slot belongs to one sound and runs units (the main sequence and its sub-sequences),
// each with a port that plays its notes. Data comes from a resource or from the sound's stream
// buffer; both are outside data, so every read is bounded by the data's length.
#pragma once

#include <cstdint>

enum {
  TONX_SEQ_PLAY = 0,
  TONX_SEQ_PLAY_STREAM = 1,
  TONX_SEQ_RELEASE_KEY = 2,
  TONX_SEQ_RELEASE_ALL = 3,
  TONX_SEQ_FREE_KEY = 4,
  TONX_SEQ_FREE_ALL = 5,
  TONX_SEQ_PAUSE = 6,
};
enum { TONX_SEQ_FORMAT_SESQ = 0, TONX_SEQ_FORMAT_MIDI = 1 };

int tonxSeqOpen(int sound);
void tonxSeqClose(int id);
uint32_t tonxSeqGetState(int id);
// `record` begins with the command code; the words after it follow the command table.
void tonxSeqCommand(int id, const int32_t* record);
void tonxSeqStep(float seconds);

int tonxSeqInit(const char* text);
void tonxSeqTerm();
int tonxSeqGetSlotCount();
int tonxSeqGetUnitCount();
int tonxSeqGetFreeCount();
int tonxSeqGetFreeUnitCount();
