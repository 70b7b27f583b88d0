/*
 * Decodes ATRAC3, ATRAC3plus and PCM data held in RIFF files to interleaved 16-bit stereo, one
 * frame per call, behind the sceAtrac functions. An id is taken first, then setData parses the
 * header in the caller's buffer and prepares the frame sizes, the loop and FFmpeg's decoder. From
 * then on decode moves `position` forward while sceAtracAddStreamData moves `fed` forward, and the
 * distance between the two tells which file bytes the buffer holds. A file larger than the buffer
 * passes through it as a ring. The table of decoders is shared by the calls, which hold the lock
 * from enter() while they use it.
 */
#include "platform/audio/atrac.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio/errors.h"
#include "platform/audio/mixer.h"
#include "platform/audio/riff.h"
#include "platform/kernel/memory.h"

namespace platform::audio {
namespace {

// takeId allows kAtracIdsPerCodec ids of each type, so with room for both types in full, a type
// below its own limit finds a free slot.
constexpr int kMaxIds = 2 * sce::kAtracIdsPerCodec;
constexpr int kMaxFrameSamples = 2048;

// FFmpeg's decoder of one id, for ATRAC data.
struct Codec {
  AVCodecContext* context = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;

  // The FFmpeg free functions accept null pointers, so a Codec whose open() failed halfway can be
  // deleted like a complete one. Freeing the context frees its extradata too.
  ~Codec() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
  }
  bool open(const RiffWave& w) {
    av_log_set_level(AV_LOG_QUIET);  // a damaged stream answers an error code, not a log line
    const AVCodec* codec = avcodec_find_decoder(w.codec == kCodecAtrac3 ? AV_CODEC_ID_ATRAC3 : AV_CODEC_ID_ATRAC3P);
    if (!codec || !(context = avcodec_alloc_context3(codec))) return false;
    context->sample_rate = w.sampleRate;
    av_channel_layout_default(&context->ch_layout, w.channels);
    context->block_align = w.blockAlign;
    if (!w.extradata.empty()) {
      // The context takes ownership of this block, so it has to come from FFmpeg's allocator, and
      // FFmpeg requires the zeroed padding because its bit readers may read past the end.
      context->extradata = static_cast<uint8_t*>(av_mallocz(w.extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
      if (!context->extradata) return false;
      std::memcpy(context->extradata, w.extradata.data(), w.extradata.size());
      context->extradata_size = int(w.extradata.size());
    }
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    return packet && frame && avcodec_open2(context, codec, nullptr) == 0;
  }
  // Decodes one frame into interleaved stereo; the FFmpeg error code on failure.
  int decode(const uint8_t* bytes, int size, int16_t* stereo, int samples) {
    if (av_new_packet(packet, size) < 0) return AVERROR(ENOMEM);
    std::memcpy(packet->data, bytes, size_t(size));
    int error = avcodec_send_packet(context, packet);
    av_packet_unref(packet);
    if (error < 0) return error;
    if ((error = avcodec_receive_frame(context, frame)) < 0) return error;
    if (frame->format != AV_SAMPLE_FMT_FLTP) return AVERROR_INVALIDDATA;
    const int channels = frame->ch_layout.nb_channels;
    const int n = std::min(frame->nb_samples, samples);
    // Silence goes in first, so a frame shorter than expected leaves zeros behind its last sample
    // instead of the previous frame's sound.
    std::fill_n(stereo, samples * 2, 0);
    for (int side = 0; side < 2; ++side) {
      // For mono, side 1 falls back to channel 0, so both sides carry the same sound.
      const float* in = reinterpret_cast<const float*>(frame->extended_data[std::min(side, channels - 1)]);
      for (int i = 0; i < n; ++i) stereo[i * 2 + side] = int16_t(std::clamp(std::lrint(in[i] * 32768.0f), -32768L, 32767L));
    }
    av_frame_unref(frame);
    return 0;
  }
  void flush() { avcodec_flush_buffers(context); }
};

struct Decoder {
  bool used = false;
  int codecType = 0;
  bool hasData = false;
  RiffWave wave;
  // The caller's memory, used in place and not freed here: it has to stay valid, and keep the
  // bytes already fed, for as long as frames are decoded from it.
  uint8_t* buffer = nullptr;
  uint32_t bufferSize = 0;
  bool ring = false;       // the file is larger than the buffer, which it passes through
  uint32_t fed = 0;        // file bytes given so far (those in the buffer end here)
  int64_t position = 0;    // next sample to output
  int64_t endSample = 0;   // last sample
  int frameSamples = 0;
  int frameBytes = 0;
  int loops = 0;           // loops still to play, -1 endless
  int internalError = 0;
  Codec* codec = nullptr;
  // Holds one frame's bytes in one piece, even when they wrap around the ring's end.
  std::vector<uint8_t> frame;
  int16_t decoded[kMaxFrameSamples * 2];

  void clearData() {
    delete codec;
    codec = nullptr;
    hasData = false;
  }
  // False once position has passed loopEnd, even with loops left: playback then runs on to
  // endSample.
  bool looping() const { return loops != 0 && wave.loopStart >= 0 && position <= wave.loopEnd; }
  int64_t limit() const { return looping() ? wave.loopEnd + 1 : endSample + 1; }
  // File offset of the frame that holds the next sample.
  uint32_t frameOffset() const {
    return wave.dataOffset + uint32_t(position / frameSamples) * uint32_t(frameBytes);
  }
  uint32_t dataEnd() const { return wave.dataOffset + wave.dataSize; }
  int nextSamples() const {
    if (position > endSample) return 0;
    const int64_t skip = position % frameSamples;
    // Stops at the frame's end, the loop's end or the last sample, whichever comes first. With
    // 2048-sample frames, position 3000 and endSample 3999 without a loop, the frame has 2048 -
    // 952 = 1096 samples left but the limit leaves 1000, so the answer is 1000.
    return int(std::min<int64_t>(frameSamples - skip, limit() - position));
  }
  int remainFrames() const {
    // With the whole file fed there is nothing left to ask the caller for, and a constant says so
    // instead of a count. A looping ring is the exception, as loopBack will need the loop's bytes
    // again.
    if (fed >= wave.fileSize && !(ring && looping())) return ring ? sce::kAtracNonLoopStreamDataOnMemory : sce::kAtracAllDataOnMemory;
    // Frames whose bytes are all in the buffer; the data's last frame may be shorter than the
    // others, and is whole once the data's end is in.
    if (position > endSample) return 0;
    const uint32_t from = frameOffset(), held = std::min(fed, dataEnd());
    if (held <= from) return 0;
    const uint32_t frames = (held - from) / uint32_t(frameBytes);
    // With 400-byte frames and 1050 bytes held, there are two whole frames and 250 bytes over;
    // these count as a third frame only when the data ends there.
    return int(frames + (fed >= dataEnd() && (held - from) % uint32_t(frameBytes) ? 1 : 0));
  }
};

Decoder decoders[kMaxIds];

void resetDecoders() {
  for (Decoder& d : decoders) {
    d.clearData();
    d.used = false;
  }
}

std::unique_lock<std::mutex> enter() {
  std::unique_lock<std::mutex> lock(audioLock());
  // The static's initialiser registers the reset hook once, on the first call, however often enter
  // runs afterwards.
  static const bool registered = (addResetHook(resetDecoders), true);
  (void)registered;
  enterRun();
  return lock;
}

Decoder* find(int id) { return id >= 0 && id < kMaxIds && decoders[id].used ? &decoders[id] : nullptr; }

int withData(int id, Decoder** out) {
  Decoder* d = find(id);
  if (!d) return sce::kErrorAtracBadAtracId;
  if (!d->hasData) return sce::kErrorAtracNoData;
  *out = d;
  return 0;
}

template <typename... T>
bool validOut(T*... pointers) {
  // The fold checks each pointer with the size of its own type, and callers run it before writing,
  // so one bad pointer means that none of the results is written.
  return (platform::memory::validRange(pointers, sizeof(T)) && ...);
}

int takeId(int codecType) {
  if (codecType != sce::kAtracCodecAtrac3Plus && codecType != sce::kAtracCodecAtrac3) return sce::kErrorAtracBadCodecType;
  const auto held = std::count_if(std::begin(decoders), std::end(decoders),
                                  [codecType](const Decoder& d) { return d.used && d.codecType == codecType; });
  if (held >= sce::kAtracIdsPerCodec) return sce::kErrorAtracNoAtracId;
  for (int id = 0; id < kMaxIds; ++id) {
    if (!decoders[id].used) {
      decoders[id].used = true;
      decoders[id].codecType = codecType;
      decoders[id].hasData = false;
      return id;
    }
  }
  return sce::kErrorAtracNoAtracId;
}

// Takes the data in: the header must be in the first readSize bytes of the buffer.
int setData(Decoder& d, uint8_t* buffer, uint32_t readSize, uint32_t bufferSize) {
  // The old data goes before anything is checked, so a failed call leaves the id taken but without
  // data, and later calls on it answer kErrorAtracNoData.
  d.clearData();
  if (readSize > bufferSize) return sce::kErrorAtracParamFail;
  if (!platform::memory::validRange(buffer, bufferSize)) return sce::kErrorIllegalAddress;
  RiffWave w;
  if (int error = parseRiffWave(buffer, readSize, &w)) return error;
  // PCM is accepted under either codec type; the id's type then only decides how many samples make
  // up a frame.
  if (w.codec != kCodecPcm && w.codec != d.codecType) return sce::kErrorAtracWrongCodecType;
  d.frameSamples = d.codecType == sce::kAtracCodecAtrac3Plus ? 2048 : 1024;
  d.frameBytes = w.codec == kCodecPcm ? d.frameSamples * w.blockAlign : w.blockAlign;
  const int64_t frames = w.codec == kCodecPcm ? (int64_t(w.dataSize) + d.frameBytes - 1) / d.frameBytes
                                               : w.dataSize / uint32_t(w.blockAlign);
  // ATRAC data counts in whole frames: 1000 bytes with a block of 376 are 2 frames, 4096 samples
  // at 2048 each, and dataSize is cut to 752 below. PCM keeps its size: 20000 bytes with a block
  // of 4 are 5000 samples, the last frame being a short one.
  const int64_t total = w.codec == kCodecPcm ? w.dataSize / uint32_t(w.blockAlign) : frames * d.frameSamples;
  if (total == 0) return sce::kErrorAtracUnknownFormat;
  if (d.frameBytes > int(bufferSize)) return sce::kErrorAtracSizeTooSmall;
  // The header's sample count can shorten the data but not lengthen it: with a total of 4096, a
  // count of 4000 gives endSample 3999, and a count of 5000 gives 4095.
  d.endSample = (w.factSamples > 0 ? std::min<int64_t>(w.factSamples, total) : total) - 1;
  w.dataSize = uint32_t(w.codec == kCodecPcm ? w.dataSize : frames * d.frameBytes);
  if (w.loopEnd > d.endSample) w.loopEnd = d.endSample;
  // A loop that starts behind the clamped end is dropped altogether; a negative loopStart is what
  // looping() and sceAtracSetLoopNum take as no loop.
  if (w.loopStart > w.loopEnd) w.loopStart = w.loopEnd = -1;
  if (w.codec != kCodecPcm) {
    d.codec = new Codec;
    if (!d.codec->open(w)) {
      d.clearData();
      return sce::kErrorAtracBadCodecParams;
    }
  }
  d.wave = std::move(w);
  d.buffer = buffer;
  d.bufferSize = bufferSize;
  d.ring = d.wave.fileSize > bufferSize;
  d.fed = std::min(readSize, d.wave.fileSize);
  d.position = 0;
  d.loops = 0;
  d.internalError = 0;
  d.frame.resize(size_t(d.frameBytes));
  d.hasData = true;
  return 0;
}

// Copies the bytes of the frame at `offset` out of the buffer (across the ring's wrap).
void readFrame(Decoder& d, uint32_t offset, uint32_t bytes) {
  // In a ring of 1000 bytes, a 300-byte frame at file offset 2900 starts at 900: 100 bytes come
  // from there and 200 from the buffer's start. Without a ring the frame lies in one piece and the
  // second copy is empty.
  const uint32_t at = d.ring ? offset % d.bufferSize : offset;
  const uint32_t first = std::min(bytes, d.bufferSize - at);
  std::memcpy(d.frame.data(), d.buffer + at, first);
  std::memcpy(d.frame.data() + first, d.buffer, bytes - first);
}

int decodeFrame(Decoder& d, uint32_t bytes) {
  if (d.codec) return d.codec->decode(d.frame.data(), int(bytes), d.decoded, d.frameSamples);
  const int channels = d.wave.channels;
  const int samples = int(bytes / uint32_t(d.wave.blockAlign));
  std::fill_n(d.decoded, d.frameSamples * 2, 0);
  for (int i = 0; i < samples; ++i) {
    for (int side = 0; side < 2; ++side) {
      const uint8_t* s = &d.frame[size_t(i * channels + std::min(side, channels - 1)) * 2];
      // PCM samples are put together from two bytes, low byte first, so neither alignment nor the
      // host's byte order matters.
      d.decoded[i * 2 + side] = int16_t(s[0] | s[1] << 8);
    }
  }
  return 0;
}

// After the loop end: back to the loop start; a streamed file is fed again from there.
void loopBack(Decoder& d) {
  // The loop start may lie inside a frame; decode then skips that frame's earlier samples. A loop
  // count of 2 plays the section three times, and -1 is never counted down.
  d.position = d.wave.loopStart;
  if (d.loops > 0) --d.loops;
  // Needs the new position. Setting `fed` back discards what the ring holds, and
  // sceAtracGetStreamDataInfo then reports the loop's frame as the next file offset to read.
  if (d.ring) d.fed = d.frameOffset();
  // Clears what the decoder carries over from the frames before the jump, which do not precede the
  // loop start.
  if (d.codec) d.codec->flush();
}

int decode(Decoder& d, int16_t* out, int* samples, int* end) {
  *samples = 0;
  *end = 0;
  if (d.position > d.endSample) {
    *end = 1;
    return sce::kErrorAtracAllDataDecoded;
  }
  const uint32_t offset = d.frameOffset();
  const uint32_t bytes = std::min<uint32_t>(uint32_t(d.frameBytes), d.dataEnd() - offset);
  // The frame must have been fed completely and, in a ring, not yet overwritten: only the last
  // bufferSize bytes before `fed` are still there.
  const bool inBuffer = offset + bytes <= d.fed && (!d.ring || d.fed - offset <= d.bufferSize);
  if (!inBuffer) return sce::kErrorAtracBufferIsEmpty;
  // The output must have room for a whole frame of stereo, 8192 bytes for 2048 samples, even if
  // fewer samples are returned.
  if (!platform::memory::validRange(out, size_t(d.frameSamples) * 4)) return sce::kErrorIllegalAddress;
  readFrame(d, offset, bytes);
  const int count = d.nextSamples();
  if (int error = decodeFrame(d, bytes)) {
    // The position stays where it is, so the next call tries the same frame again; FFmpeg's code
    // is kept for sceAtracGetInternalErrorInfo.
    d.internalError = error;
    return sce::kErrorAtracApiFail;
  }
  const int64_t skip = d.position % d.frameSamples;
  std::memcpy(out, d.decoded + skip * 2, size_t(count) * 4);
  // Must be read before the position moves, because looping() turns false as soon as the loop end
  // is passed.
  const bool wasLooping = d.looping();
  d.position += count;
  if (wasLooping && d.position > d.wave.loopEnd) loopBack(d);
  *samples = count;
  *end = d.position > d.endSample ? 1 : 0;
  return 0;
}

// Where the next file bytes go (the buffer offset) and how many fit: up to the end of the file, and
// in a ring up to the buffer's end and without overwriting the frame still to be decoded.
uint32_t writable(const Decoder& d, uint32_t* at) {
  uint32_t bytes = d.wave.fileSize - std::min(d.fed, d.wave.fileSize);
  *at = d.fed;
  if (d.ring) {
    *at = d.fed % d.bufferSize;
    const uint32_t held = d.fed - std::min(d.fed, d.frameOffset());
    // With a 1000-byte ring, fed 2900 and the next frame at 2500, 400 bytes are still needed and
    // 600 are free, but only 100 fit before the buffer's end. The caller gets offset 900 and 100
    // bytes, and the rest in a second round from offset 0.
    bytes = std::min({bytes, d.bufferSize - held, d.bufferSize - *at});
  }
  return bytes;
}

}  // namespace
}  // namespace platform::audio

using namespace platform::audio;

int sceAtracGetAtracID(int codecType) {
  auto lock = enter();
  return takeId(codecType);
}

int sceAtracReleaseAtracID(int atracId) {
  auto lock = enter();
  Decoder* d = find(atracId);
  if (!d) return sce::kErrorAtracBadAtracId;
  d->clearData();
  d->used = false;
  return 0;
}

int sceAtracSetData(int atracId, void* buffer, SceSize bufferSize) {
  auto lock = enter();
  Decoder* d = find(atracId);
  if (!d) return sce::kErrorAtracBadAtracId;
  // The whole buffer counts as filled; for a file smaller than that, setData limits `fed` to the
  // file's size.
  return setData(*d, static_cast<uint8_t*>(buffer), bufferSize, bufferSize);
}

namespace {

int setDataAndGetId(void* buffer, SceSize readSize, SceSize bufferSize) {
  auto lock = enter();
  if (!platform::memory::validRange(buffer, readSize)) return sce::kErrorIllegalAddress;
  RiffWave w;
  if (int error = parseRiffWave(static_cast<uint8_t*>(buffer), readSize, &w)) return error;
  // The header is parsed here first because the codec decides which type of id to take; PCM gets
  // an ATRAC3plus id and so 2048-sample frames. setData parses it again.
  const int id = takeId(w.codec == kCodecAtrac3 ? sce::kAtracCodecAtrac3 : sce::kAtracCodecAtrac3Plus);
  if (id < 0) return id;
  if (int error = setData(decoders[id], static_cast<uint8_t*>(buffer), readSize, bufferSize)) {
    // Gives the id back, or failed calls would use up the table; setData has already left it
    // without a codec.
    decoders[id].used = false;
    return error;
  }
  return id;
}

}  // namespace

int sceAtracSetDataAndGetID(void* buffer, SceSize bufferSize) {
  // The lock is taken inside the helper: std::mutex is not recursive, so calling enter() here as
  // well would lock up.
  return setDataAndGetId(buffer, bufferSize, bufferSize);
}

int sceAtracSetHalfwayBufferAndGetID(void* buffer, SceSize readSize, SceSize bufferSize) {
  return setDataAndGetId(buffer, readSize, bufferSize);
}

int sceAtracSetLoopNum(int atracId, int loops) {
  auto lock = enter();
  Decoder* d;
  if (int error = withData(atracId, &d)) return error;
  if (d->wave.loopStart < 0) return sce::kErrorAtracNoLoopInformation;
  if (loops < -1) return sce::kErrorAtracParamFail;
  d->loops = loops;
  return 0;
}

int sceAtracGetNextSample(int atracId, int* samples) {
  auto lock = enter();
  Decoder* d;
  if (int error = withData(atracId, &d)) return error;
  if (!validOut(samples)) return sce::kErrorIllegalAddress;
  *samples = d->nextSamples();
  return 0;
}

int sceAtracGetRemainFrame(int atracId, int* remainFrames) {
  auto lock = enter();
  Decoder* d;
  if (int error = withData(atracId, &d)) return error;
  if (!validOut(remainFrames)) return sce::kErrorIllegalAddress;
  *remainFrames = d->remainFrames();
  return 0;
}

// An error leaves the output block silent, so a caller that plays it anyway plays nothing.
int sceAtracDecodeData(int atracId, int16_t* out, int* samples, int* end, int* remainFrames) {
  auto lock = enter();
  Decoder* d;
  if (int error = withData(atracId, &d)) return error;
  if (!validOut(samples, end, remainFrames)) return sce::kErrorIllegalAddress;
  const int result = decode(*d, out, samples, end);
  // A bad `out` is itself one of the errors that lead here, so the range is checked again before
  // it is cleared.
  if (result < 0 && platform::memory::validRange(out, size_t(d->frameSamples) * 4))
    std::memset(out, 0, size_t(d->frameSamples) * 4);
  *remainFrames = d->remainFrames();
  return result;
}

int sceAtracGetStreamDataInfo(int atracId, uint8_t** writePointer, int* writableBytes, int* readOffset) {
  auto lock = enter();
  Decoder* d;
  if (int error = withData(atracId, &d)) return error;
  if (!validOut(writePointer, writableBytes, readOffset)) return sce::kErrorIllegalAddress;
  uint32_t at;
  *writableBytes = int(writable(*d, &at));
  *writePointer = d->buffer + at;
  *readOffset = int(d->fed);
  return 0;
}

int sceAtracAddStreamData(int atracId, int bytes) {
  auto lock = enter();
  Decoder* d;
  if (int error = withData(atracId, &d)) return error;
  uint32_t at;
  // The caller has already written the bytes at the pointer from sceAtracGetStreamDataInfo and
  // reports them here. A negative count is refused before the cast would make it huge; fewer bytes
  // than offered are fine.
  if (bytes < 0 || uint32_t(bytes) > writable(*d, &at)) return sce::kErrorAtracAddDataTooBig;
  d->fed += uint32_t(bytes);
  return 0;
}

int sceAtracGetSoundSample(int atracId, int* endSample, int* loopStart, int* loopEnd) {
  auto lock = enter();
  Decoder* d;
  if (int error = withData(atracId, &d)) return error;
  if (!validOut(endSample, loopStart, loopEnd)) return sce::kErrorIllegalAddress;
  *endSample = int(d->endSample);
  *loopStart = int(d->wave.loopStart);
  *loopEnd = int(d->wave.loopEnd);
  return 0;
}

int sceAtracGetInternalErrorInfo(int atracId, int* error) {
  auto lock = enter();
  // Uses find instead of withData, so the last decoder error can be read even when the id has no
  // data.
  Decoder* d = find(atracId);
  if (!d) return sce::kErrorAtracBadAtracId;
  if (!validOut(error)) return sce::kErrorIllegalAddress;
  *error = d->internalError;
  return 0;
}
