// The console's ATRAC decoder: ATRAC3 and ATRAC3plus streams in their RIFF WAVE container, decoded
// a frame at a time into interleaved stereo 16-bit samples. Two decoder ids per codec type exist at
// a time. The data is either wholly in the caller's buffer or streamed through it as a ring: the
// caller asks where to write next (stream data info) and reports what it wrote (add stream data).
// A RIFF WAVE file of plain 16-bit PCM is accepted as well and plays through the same frames
// (2048 samples for an ATRAC3plus id, 1024 for an ATRAC3 id).
#pragma once

#include "platform/kernel/types.h"

namespace sce {

constexpr int kAtracCodecAtrac3Plus = 0x1000;
constexpr int kAtracCodecAtrac3 = 0x1001;
constexpr int kAtracIdsPerCodec = 2;
// Remaining-frame answers when no more data is needed.
constexpr int kAtracAllDataOnMemory = -1;
constexpr int kAtracNonLoopStreamDataOnMemory = -2;

}  // namespace sce

int sceAtracGetAtracID(int codecType);
int sceAtracReleaseAtracID(int atracId);
int sceAtracSetData(int atracId, void* buffer, SceSize bufferSize);
int sceAtracSetDataAndGetID(void* buffer, SceSize bufferSize);
// The first readSize bytes of a buffer of bufferSize bytes hold the start of the data.
int sceAtracSetHalfwayBufferAndGetID(void* buffer, SceSize readSize, SceSize bufferSize);
// Loops to play after the first pass (-1 endless); needs a loop in the data.
int sceAtracSetLoopNum(int atracId, int loops);
int sceAtracGetNextSample(int atracId, int* samples);
int sceAtracGetRemainFrame(int atracId, int* remainFrames);
int sceAtracDecodeData(int atracId, int16_t* out, int* samples, int* end, int* remainFrames);
int sceAtracGetStreamDataInfo(int atracId, uint8_t** writePointer, int* writableBytes, int* readOffset);
int sceAtracAddStreamData(int atracId, int bytes);
int sceAtracGetSoundSample(int atracId, int* endSample, int* loopStart, int* loopEnd);
int sceAtracGetInternalErrorInfo(int atracId, int* error);
