// The movie player's shared records: the control words the game's thread and the movie threads
// share, the player's static block, the picture and sound rings, the reader record and the decode
// state. Each word has one writer at a time; the rings' counts change under their semaphores.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/gu/vlibgu.h"
#include "platform/kernel/kernel.h"
#include "platform/movie/mpeg.h"

namespace vlibmpeg {

constexpr int kPacketRingUnits = 10;
constexpr int kPackets = kPacketRingUnits * 32;  // packets of the platform ring buffer
constexpr int kPacketBytes = 2048;
constexpr int kPictureSlots = 4;
constexpr int kSoundBlocks = 10;
constexpr int kStampQueue = kPictureSlots + 2;
constexpr int kThreadStack = 8192;           // bytes
constexpr SceUInt kThreadEndWaitUs = 10'000'000;
constexpr int kDecodeWidth = 512;            // pixels a line, recomputed for each movie
constexpr std::uint32_t kVideoStampStep = 3004;  // 90 kHz ticks
constexpr std::uint32_t kSoundStampStep = 4180;  // 90 kHz ticks
constexpr std::int32_t kSyncWindow = 3008;       // 90 kHz ticks, one video frame
constexpr int kWaveChannel = 2;
constexpr int kSoundSamples = 2048;          // samples per output block
constexpr std::uint32_t kNoStamp = 0xFFFFFFFFu;
constexpr std::uint8_t kEndRequestByte = 1;
constexpr std::int32_t kEndRequestWord = 10;

enum DisplayState : std::int32_t { kShow = 1, kLate = 2, kEarly = 3, kDisplayEnd = 255 };
enum ReaderStatus : std::int32_t { kReading = 0, kReadError = 1, kEndOfData = 2, kReaderStop = 255 };

}  // namespace vlibmpeg

// The argument block of the player's main thread (copied onto its stack by the kernel).
struct vlibMpegStartArgs {
  char path[128];
  vlibGuBackground display;
  std::uint8_t noSound;
  std::uint8_t loop;
  SceUID threadId;
};

struct vlibMpegFrameRing {
  SceUID start;        // "vlibMpegStarta": the display thread waits once before its first picture
  SceUID lock;         // "vlibMpegLock": guards the count
  SceUID frameSignal;  // "vlibMpegDisplayWait": signalled for every shown picture
  void** buffers;
  std::uint32_t* stamps;  // 90 kHz
  std::atomic<std::int32_t>* write;
  std::atomic<std::int32_t>* read;
  std::atomic<std::int32_t>* count;  // includes the picture on screen
  std::atomic<std::int32_t>* size;
  std::atomic<std::int32_t>* state;  // vlibmpeg::DisplayState
};

struct vlibMpegSoundRing {
  SceUID lock;   // "vlibMpegSoundLock"
  std::atomic<std::int32_t>* endFlag;
  void** blocks;  // each of the library's sound output size
  std::uint32_t* stamps;  // 90 kHz
  std::atomic<std::int32_t>* write;
  std::atomic<std::int32_t>* read;
  std::atomic<std::int32_t>* count;  // includes the block being played
  std::atomic<std::int32_t>* size;
  SceUID start;  // "vlibMpegSoundStart"
};

// The reader thread's argument (copied by the kernel; its pointers are what is shared).
struct vlibMpegReader {
  std::int32_t streamSize;  // bytes
  SceUID decodeSleep;       // "vlibMpegDecodeSleep", signalled after every pass
  SceMpegRingbuffer* ring;
  std::atomic<std::int32_t>* status;  // vlibmpeg::ReaderStatus
  std::int32_t loopOffset;  // bytes; 0: the movie does not loop
};

// The display and sound threads' argument; the time-stamp queue is the decoder's.
struct vlibMpegDecodeState {
  vlibMpegFrameRing* pictures;
  vlibMpegSoundRing* sound;  // null without sound
  std::uint32_t queue[vlibmpeg::kStampQueue];
  std::int32_t write, read, count, size;
  std::uint32_t lastPushed;
};

struct vlibMpegPlayer {
  SceMpeg mpeg;
  std::int32_t file;          // engine file handle, -1 when not open
  std::int32_t streamOffset;  // bytes
  SceMpegStream* videoStream;
  SceMpegStream* soundStream;
  vlibMpegFrameRing pictures;
  vlibMpegReader reader;
  vlibMpegSoundRing sound;
  vlibMpegDecodeState decode;
  SceUID displayThread, readerThread, soundThread;
  void* avcEs;
  void* ringMemory;
  void* mpegMemory;
  void* atracEs;
  std::int32_t soundOutBytes;
  SceMpegRingbuffer ring;
  std::uint8_t decoderLoop;
  std::int32_t decodeWidth;  // pixels a line of the frame buffers
  SceMpegAu videoAu;
  SceMpegAu soundAu;
};

// Shared words of the player.
struct vlibMpegShared {
  std::atomic<std::uint8_t> abort{0};
  std::atomic<std::uint8_t> endByte{0};
  std::atomic<std::int32_t> endWord{0};
  std::atomic<std::int32_t> startPending{0};
  std::atomic<std::int32_t> running{0};
  std::atomic<std::int32_t> withSound{0};
  std::atomic<std::uint8_t> show{1};
  std::atomic<std::uint8_t> keepLastFrame{0};
  std::atomic<std::int32_t> volume{32767};  // wave output level per side, 0..32767
  // The state latch of vlibMpegGetState.
  std::int32_t latchVcount = -1;
  std::uint8_t latchActive = 0;
  std::int32_t latchResult = 0;
  // Counters of the current playback.
  std::atomic<std::int32_t> decoded{0}, shown{0}, displayWaits{0}, soundOutput{0}, underruns{0};
  // The kept picture: the frame buffer last handed to the background, its size and the size of
  // the current movie's frame buffers (bytes).
  void* kept = nullptr;
  std::int32_t keptBytes = 0;
  std::int32_t pictureBytes = 0;
  vlibGuBackground startDisplay{480, 272, 0, 0, 480, 272, 3, 8, 1, 0, 1, nullptr};
  vlibGuBackground liveDisplay{};
  // Ring words in static storage.
  std::atomic<std::int32_t> pictureWrite{0}, pictureRead{0}, pictureCount{0}, pictureSize{0}, displayState{0};
  std::atomic<std::int32_t> soundWrite{0}, soundRead{0}, soundCount{0}, soundSize{0}, soundEnd{0};
  std::atomic<std::int32_t> readerStatus{0};
  char pathCopy[128] = {};  // the current movie's path
};

extern vlibMpegShared vlibMpegState;
extern vlibMpegPlayer vlibMpegPlayerBlock;

// Rings (vlibmpegdisplay.cpp, vlibmpegsound.cpp).
int vlibMpegFrameRingCreate(vlibMpegFrameRing* ring, std::int32_t bytesPerPicture, int slots);
void vlibMpegFrameRingFree(vlibMpegFrameRing* ring);
void vlibMpegFrameRingReset(vlibMpegFrameRing* ring);
void vlibMpegFrameRingCommit(vlibMpegFrameRing* ring);
int vlibMpegDisplayThread(SceSize args, void* argp);
void vlibMpegShowBackground(void* picture);
int vlibMpegSoundRingCreate(vlibMpegSoundRing* ring, std::int32_t blockBytes, int blocks);
void vlibMpegSoundRingFree(vlibMpegSoundRing* ring);
void vlibMpegSoundRingReset(vlibMpegSoundRing* ring);
void vlibMpegSoundRingCommit(vlibMpegSoundRing* ring);
int vlibMpegSoundThread(SceSize args, void* argp);
// Reader (vlibmpegfileread.cpp).
int vlibMpegReadThread(SceSize args, void* argp);
// Decode state (vlibmpegdecode.cpp).
void vlibMpegQueueReset(vlibMpegDecodeState* state);
void vlibMpegQueuePush(vlibMpegDecodeState* state, std::uint32_t stamp);
std::uint32_t vlibMpegQueuePop(vlibMpegDecodeState* state);
int vlibMpegSyncCheck(const vlibMpegDecodeState* state);
// Pixels a line of the frame buffers: the smallest power of two from 32 up that holds the width,
// at most 1024.
std::int32_t vlibMpegDecodeWidthFor(std::int32_t width);
// Free slots of a ring: its size less its count.
int vlibMpegRingRoom(const std::atomic<std::int32_t>* size, const std::atomic<std::int32_t>* count);
