// The console's MPEG library for movies: a ring buffer of 2048-byte program-stream packs that the
// caller fills through its put callback, a decoder instance that splits the packs into access units
// of its registered streams (AVC video, ATRAC3plus or 16-bit PCM audio) with their 90 kHz time
// stamps, and the decoders that turn units into pictures in the caller's frame buffers and into
// blocks of 2048 stereo samples. Every buffer is the caller's (console addresses); results are 0 or
// positive, or a negative code.
#pragma once

#include "platform/kernel/types.h"

namespace sce {

// Result codes.
constexpr int kErrorMpegInvalidValue = static_cast<int>(0x806101FE);
constexpr int kErrorMpegNoMemory = static_cast<int>(0x80610022);
constexpr int kErrorMpegNotInitialised = static_cast<int>(0x80618004);
constexpr int kErrorMpegUnknownHandle = static_cast<int>(0x80618006);
constexpr int kErrorMpegNoData = static_cast<int>(0x80618001);  // no whole access unit in the ring yet
constexpr int kErrorMpegDamagedStream = static_cast<int>(0x80618009);
constexpr int kErrorMpegAvcDecodeFailed = static_cast<int>(0x80628002);
constexpr int kErrorMpegAudioDecodeFailed = static_cast<int>(0x80618010);

// Stream kinds of sceMpegRegistStream.
constexpr int kMpegStreamAvc = 0;
constexpr int kMpegStreamAudio = 1;  // ATRAC3plus, or 16-bit PCM in movies made on the host
// Pixel formats of sceMpegAvcDecodeMode: 16-bit 5650, 5551, 4444 and 32-bit 8888.
constexpr int kMpegPixel5650 = 0;
constexpr int kMpegPixel5551 = 1;
constexpr int kMpegPixel4444 = 2;
constexpr int kMpegPixel8888 = 3;
constexpr int kMpegPacketSize = 2048;
// Samples of one decoded audio unit (stereo, 16-bit: 8192 bytes).
constexpr int kMpegAudioSamples = 2048;

}  // namespace sce

// The handle of a decoder instance: the address of the memory given to sceMpegCreate.
using SceMpeg = void*;
struct SceMpegStream;

// Writes `packets` packs of 2048 bytes at `data`; answers the packs written, 0 at the end, or a
// negative code.
using SceMpegRingbufferCB = int (*)(void* data, int packets, void* param);

// The ring buffer record. The library keeps its own state; these fields report it to the caller.
struct SceMpegRingbuffer {
  SceInt32 packets;     // capacity in packs
  SceUInt32 packetsRead;
  SceUInt32 packetsWritten;
  SceInt32 packetsFree;
  SceInt32 packetSize;  // 2048
  void* data;
  SceMpegRingbufferCB callback;
  void* callbackParam;
};

// An access unit: where its bytes are (the elementary-stream buffer), its size and its time stamps
// on the 90 kHz clock (33 bits: the top bit in the MSB word); a unit without a stamp has
// 0xFFFFFFFF in both words.
struct SceMpegAu {
  SceUInt32 ptsMsb;
  SceUInt32 pts;
  SceUInt32 dtsMsb;
  SceUInt32 dts;
  void* esBuffer;
  SceUInt32 auSize;
};

struct SceMpegAvcMode {
  SceInt32 mode;         // -1: the default
  SceInt32 pixelFormat;  // sce::kMpegPixel*
};

int sceMpegInit();
int sceMpegFinish();
int sceMpegRingbufferQueryMemSize(int packets);
int sceMpegRingbufferConstruct(SceMpegRingbuffer* ring, int packets, void* data, int size,
                               SceMpegRingbufferCB callback, void* param);
int sceMpegRingbufferDestruct(SceMpegRingbuffer* ring);
int sceMpegRingbufferAvailableSize(SceMpegRingbuffer* ring);
// Asks the callback for up to `packets` packs (no more than `available` and the free space);
// answers the packs written or the callback's negative result.
int sceMpegRingbufferPut(SceMpegRingbuffer* ring, int packets, int available);
int sceMpegQueryMemSize(int mode);
int sceMpegCreate(SceMpeg* mpeg, void* data, int size, SceMpegRingbuffer* ring, int frameWidth, int mode,
                  int ddrTop);
int sceMpegDelete(SceMpeg* mpeg);
int sceMpegAvcDecodeMode(SceMpeg* mpeg, SceMpegAvcMode* mode);
// The 2048-byte header of a movie file: where its stream starts and how many bytes it has.
int sceMpegQueryStreamOffset(SceMpeg* mpeg, void* header, int* offset);
int sceMpegQueryStreamSize(void* header, int* size);
// Registers stream `index` of a kind listed in the header read by sceMpegQueryStreamOffset; null
// when there is none or it is registered already.
SceMpegStream* sceMpegRegistStream(SceMpeg* mpeg, int kind, int index);
int sceMpegUnRegistStream(SceMpeg* mpeg, SceMpegStream* stream);
void* sceMpegMallocAvcEsBuf(SceMpeg* mpeg);
int sceMpegFreeAvcEsBuf(SceMpeg* mpeg, void* esBuffer);
int sceMpegInitAu(SceMpeg* mpeg, void* esBuffer, SceMpegAu* au);
// The size of an audio elementary-stream buffer and of one decoded audio block, in bytes.
int sceMpegQueryAtracEsSize(SceMpeg* mpeg, int* esSize, int* outSize);
// The next access unit of a stream: 0, sce::kErrorMpegNoData when the ring holds no whole unit,
// or an error for damaged data. `attr` is not written (it may be null).
int sceMpegGetAvcAu(SceMpeg* mpeg, SceMpegStream* stream, SceMpegAu* au, int* attr);
int sceMpegGetAtracAu(SceMpeg* mpeg, SceMpegStream* stream, SceMpegAu* au, int* attr);
// Decodes a video unit; a picture that comes out is written to *frameBuffer, `frameWidth` pixels
// a line, and *pictureOut is 1 (else 0).
int sceMpegAvcDecode(SceMpeg* mpeg, SceMpegAu* au, int frameWidth, void** frameBuffer, int* pictureOut);
// Takes the last picture still held by the decoder at the end of the stream.
int sceMpegAvcDecodeStop(SceMpeg* mpeg, int frameWidth, void** frameBuffer, int* pictureOut);
// Decodes an audio unit into 2048 stereo 16-bit samples; `init` non-zero starts the decoder afresh.
int sceMpegAtracDecode(SceMpeg* mpeg, SceMpegAu* au, void* out, int init);
