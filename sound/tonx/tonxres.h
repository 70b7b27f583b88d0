// Sound resources: blocks of "TNXD" data (waves, region sets, sequences, markers, surround
// entries, names) opened by id, with lookups, user counts and the body in memory or in a file.
// The data comes from files, so a block is checked whole when it opens: every count, offset and
// size must stay inside the block, or the open fails.
#pragma once

#include <cstdint>

enum { TONX_REQ_WAVE = 0, TONX_REQ_REGION = 1, TONX_REQ_SEQUENCE = 2 };
enum { TONX_BODY_NONE = 0, TONX_BODY_MEMORY = 1, TONX_BODY_FILE = 2 };

struct tonxResBody {
  int32_t source;       // TONX_BODY_*
  uint32_t fileOffset;
  const void* address;  // the body, or the path of the file holding it
  uint32_t size;        // body size from the header
};

// One wave entry (56 bytes in the data), decoded.
struct tonxResWave {
  uint32_t flags;  // bit 0: one voice per channel; bit 2: markers
  uint32_t nameOffset;
  int8_t kind;     // 2 noise, 3 SAS waveform, 4 ATRAC3 stream
  int8_t channels;
  uint32_t rate;
  uint32_t bitRate;
  uint32_t streamSize;
  int16_t leftGain;
  int16_t rightGain;
  int32_t firstSample;
  int32_t endSample;
  int32_t loopStart;  // -1: no loop
  int32_t loopEnd;
  uint32_t waveSize;
  uint32_t voiceOffset[2];
};

// One region (at least 56 bytes in the data), decoded.
struct tonxResRegion {
  uint32_t flags;  // bit 0: volume and pan; bit 2: noise
  uint32_t nameOffset;
  uint32_t size;
  int8_t priority;
  int8_t group;
  uint8_t stealMode;
  uint8_t limit;
  int8_t lowKey;
  int8_t highKey;
  uint8_t rootKey;  // the noise clock with flags bit 2
  int8_t fineTune;
  int16_t pitchFactor;
  int16_t volumeOrLeft;
  int16_t panOrRight;
  int16_t dry;
  int16_t wet;
  uint32_t envelope1;
  uint32_t envelope2;
  uint8_t levelMode;
  uint8_t passedOn;
  uint8_t bendDown;
  uint8_t bendUp;
  uint32_t waveIndex;
};

struct tonxResWaveInfo {
  int kind;
  int channels;
  int rate;
  int length;
  int loopStart;
  int bitRate;
  int streamSize;
};

struct tonxResMarker {
  const char* name;
  uint32_t position;
  uint32_t value;
};

struct tonxResSurround {
  int8_t a;
  int8_t b;
  int16_t c;
  int16_t d;
  int16_t e;
};

// Whether `size` bytes at `data` form a resource block the library may read.
bool tonxResValidate(const void* data, uint32_t size);

int tonxResOpen(const void* data, uint32_t size);
int tonxResAttachBody(int id, const void* address);
int tonxResAttachBodyFile(int id, const char* path, uint32_t fileOffset);
void tonxResClose(int id);
int tonxResUse(int id);
void tonxResUnuse(int id);
int tonxResSyncUse(int id, int wait);
int tonxResGetRefCount(int id);
int tonxResIsClosing(int id);
int tonxResSetBank(int id, int index, int value);
int tonxResGetBank(int id, int index);
const int16_t* tonxResGetBankPtr(int id);
int tonxResSetCategory(int id, int category);
int tonxResGetCategory(int id);

const uint8_t* tonxResFindWave(int id, int wave, const tonxResBody** body);
const uint8_t* tonxResFindRgn(int id, int set, int* count);
const uint8_t* tonxResFindSeq(int id, int set, int sequence);
// The data of a sequence with its format, resolution and length; null when the record or its data
// would reach outside the block.
const uint8_t* tonxResGetSeqData(int id, int set, int sequence, int* format, int* resolution, uint32_t* length);
const uint8_t* tonxResOfsToData(int id, uint32_t offset);
int tonxResCanPlay(int id, int type);
int tonxResGetWaveCount(int id);
int tonxResIsWaveLoop(int id, int wave);
int tonxResGetWaveInfo(int id, int wave, tonxResWaveInfo* out);
int tonxResGetSeqCount(int id, int set);
int tonxResGetWaveSurroundCount(int id, int wave);
int tonxResGetWaveSurroundInfo(int id, int wave, int n, tonxResSurround* out);
const uint8_t* tonxResGetWaveSurroundTop(int id, int wave, int* count);
int tonxResGetWaveMarkerCount(int id, int wave);
int tonxResGetWaveMarkerInfo(int id, int wave, int n, tonxResMarker* out);
const uint8_t* tonxResGetWaveMarkerTop(int id, int wave, int* count);

int tonxResNameToReq(int id, const char* name, int* type, int* index, int* sub);
int tonxResNameToReqAll(const char* name, int* id, int* type, int* index, int* sub);
const char* tonxResReqToName(int id, int type, int index, int sub);
int tonxResEnumPlayName(int id, const char** out);

uint32_t tonxResGetHeaderSize(const void* data);
uint32_t tonxResGetBodySize(const void* data);
int tonxResGetInlineBody(const void* data);

tonxResWave tonxResReadWave(const uint8_t* entry);
tonxResRegion tonxResReadRegion(const uint8_t* region);
tonxResMarker tonxResReadMarker(int id, const uint8_t* marker);

int tonxResInit(const char* text);
void tonxResTerm();
void tonxResCloseAll();
int tonxResGetSlotCount();
int tonxResGetFreeCount();
int tonxResListOpen(int* out);
