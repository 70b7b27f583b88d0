/*
 * Plays console movies: a callback fills a ring with packs, which are split into video and audio
 * units and decoded through libavcodec into pixels and 16-bit stereo. Work is pulled by the take
 * calls, which split packs until their stream has a unit, then give ring space back. Calls build
 * on each other: init and a ring before an instance, the header query before stream registration,
 * then put, take and decode. Rings and instances sit in tables shared by the calling threads under
 * one lock and emptied when a new run begins.
 */
#include "platform/movie/mpeg.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/kernel/host_heap.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/scheduler.h"
#include "platform/movie/psmf.h"

namespace platform::movie {
namespace {

constexpr int kInstanceBytes = 1024;  // the handle's memory: ES buffer and stream handle addresses
// The library keeps no data behind these addresses. They only tell the slots and streams apart;
// the bytes themselves live in EsSlot and Stream.
constexpr size_t kEsSlotOffset = 64;  // two AVC ES buffers at 64 and 128
constexpr size_t kStreamOffset = 256; // the video and audio stream handles at 256 and 320
constexpr int kEsSlots = 2;
constexpr int kAudioEsBytes = 8192;
// Four bytes a sample: two channels of 16 bits, also for mono sound.
constexpr int kAudioOutBytes = sce::kMpegAudioSamples * 4;
constexpr size_t kMaxVideoAu = 512 * 1024;  // bigger than any picture of the largest movie size
// The limit also keeps the byte size within an int: 0x8000 packs of 2048 bytes are 64 MiB.
constexpr int kMaxRingPackets = 0x8000;
constexpr uint32_t kNoStamp = 0xFFFFFFFF;

// This copy is the one the library works from. report() writes it out to the caller's record and
// nothing is read back, so the record must stay writable for as long as the ring is in the table.
struct Ring {
  SceMpegRingbuffer* record = nullptr;
  int packets = 0;
  uint8_t* data = nullptr;
  SceMpegRingbufferCB callback = nullptr;
  void* param = nullptr;
  uint64_t written = 0;   // packs ever put
  uint64_t released = 0;  // packs every registered stream is done with

  // Both counters only grow, and a pack's slot is its count modulo packets. With 64 packets, 70
  // written and 10 released, 60 are held, 4 are free and the next pack goes to slot 6.
  int freePackets() const { return packets - int(written - released); }
  void report() const {
    record->packets = packets;
    record->packetsRead = uint32_t(released);
    record->packetsWritten = uint32_t(written);
    record->packetsFree = freePackets();
    record->packetSize = int(kPackSize);
    record->data = data;
    record->callback = callback;
    record->callbackParam = param;
  }
};

struct Unit {
  std::vector<uint8_t> bytes;
  int64_t pts = -1, dts = -1;
  uint64_t pack = 0;  // the pack that completed it: the ring keeps it until the unit is taken
};

// Where a PES payload with stamps lies in the assembly buffer: its stamps belong to the first unit
// that starts inside it.
struct Mark {
  // Offsets count from the first byte of es and move down as units are cut off, so start can
  // become negative.
  int64_t start, end;
  int64_t pts, dts;
  bool used = false;
};

struct Stream {
  StreamInfo info;
  uint64_t cursor = 0;       // next pack to split
  uint64_t packsInPass = 0;  // packs since the start of the stream (a loop starts it again)
  std::vector<uint8_t> es;   // bytes of the unit being assembled
  std::deque<Mark> marks;
  size_t scan = 0;           // video: where the search for the next delimiter goes on
  bool started = false;      // video: es begins with an access unit delimiter
  std::deque<Unit> ready;

  // The oldest pack the stream still needs. Bytes under assembly are already copied into es and
  // hold nothing: with cursor at 12 and a ready unit completed by pack 11, pack 11 stays until
  // that unit is taken, then 12 is the answer.
  uint64_t hold() const { return ready.empty() ? cursor : ready.front().pack; }
  // Forgets the unit being assembled but leaves the ready units, the cursor and the pass count, so
  // finished units can still be taken after damage.
  void clear() {
    es.clear();
    marks.clear();
    scan = 0;
    started = false;
  }
};

// The unit a video access-unit record refers to. used means handed out by sceMpegMallocAvcEsBuf,
// holds that a unit has been put in since.
struct EsSlot {
  bool used = false;
  bool holds = false;
  std::vector<uint8_t> bytes;
};

struct Codec {
  AVCodecContext* context = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  bool draining = false;

  // The libav free functions accept null members, so a decoder whose open() failed halfway can be
  // destroyed as well.
  ~Codec() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
  }
  bool open(AVCodecID id, const StreamInfo& s) {
    av_log_set_level(AV_LOG_QUIET);  // damaged data answers an error code, not a log line
    const AVCodec* codec = avcodec_find_decoder(id);
    if (!codec || !(context = avcodec_alloc_context3(codec))) return false;
    // Frame threading would hold pictures back by the number of threads; with one thread only the
    // stream's own reordering delays them.
    context->thread_count = 1;
    context->err_recognition = AV_EF_EXPLODE;
    if (id == AV_CODEC_ID_ATRAC3P) {
      context->sample_rate = s.sampleRate;
      av_channel_layout_default(&context->ch_layout, s.channels);
      // The decoder gets the frame without its 8-byte header, which decodeAtrac checks and skips.
      context->block_align = s.frameBytes - 8;
    }
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    return packet && frame && avcodec_open2(context, codec, nullptr) == 0;
  }
  // Sends the bytes (null: the end of the stream) and takes a frame if one comes out: 1 with a
  // frame, 0 without, negative on a decoding error.
  int decode(const uint8_t* bytes, size_t size) {
    // A drained decoder refuses new packets until it is flushed, so playing on after a stop needs
    // this.
    if (draining && bytes) {
      avcodec_flush_buffers(context);
      draining = false;
    }
    // The end is announced once; later calls without bytes skip the send and only fetch the next
    // picture still held.
    if (!bytes && !draining) {
      draining = true;
      if (avcodec_send_packet(context, nullptr) < 0) return -1;
    } else if (bytes) {
      // av_new_packet adds the padding behind the data that libavcodec's readers may run into,
      // which the unit's own vector lacks.
      if (av_new_packet(packet, int(size)) < 0) return -1;
      std::memcpy(packet->data, bytes, size);
      const int sent = avcodec_send_packet(context, packet);
      av_packet_unref(packet);
      if (sent < 0 && sent != AVERROR(EAGAIN)) return -1;
    }
    // At most one frame is taken per call. It stays referenced in frame, and the caller unrefs it
    // after copying.
    const int got = avcodec_receive_frame(context, frame);
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return 0;
    return got < 0 ? -1 : 1;
  }
};

struct Instance {
  uint8_t* block = nullptr;
  // Kept as a key and looked up on each use, because the ring can be destroyed while the instance
  // lives.
  SceMpegRingbuffer* ring = nullptr;
  int pixelFormat = sce::kMpegPixel8888;
  bool haveHeader = false;
  MovieHeader header;
  // Indexed by the stream kind; a null entry means that kind is not registered.
  std::unique_ptr<Stream> streams[2];  // video, audio
  EsSlot slots[kEsSlots];
  std::unique_ptr<Codec> video, audio;

  SceMpegStream* streamHandle(int kind) const {
    return reinterpret_cast<SceMpegStream*>(block + kStreamOffset + size_t(kind) * 64);
  }
  uint8_t* slotAddress(int i) const { return block + kEsSlotOffset + size_t(i) * 64; }
};

struct State {
  std::mutex lock;
  bool initialised = false;
  std::map<SceMpegRingbuffer*, Ring> rings;
  std::map<void*, std::unique_ptr<Instance>> instances;
  std::weak_ptr<int> run;  // alive while the run whose memory the tables point into lasts
  bool outside = false;    // the tables belong to host threads outside any run
};

State& state() {
  static State s;
  return s;
}

// Rings and instances are keyed by console addresses, which a new run hands out again: a run
// starts with empty tables. The run's token lives in a vertical-blank hook, which the kernel drops
// when the run ends. Calls from host threads outside any run share one set of tables.
void enterRun(State& s) {
  // Needs the lock held. A host thread calling during a console run shares that run's tables,
  // while a console thread that finds tables made outside a run clears them even though their
  // token is still alive.
  const bool console = kernel::onConsoleThread();
  if (!s.run.expired() && (!console || !s.outside)) return;
  s.instances.clear();
  s.rings.clear();
  s.initialised = false;
  s.outside = !console;
  if (!console) {
    static const std::shared_ptr<int> outsideToken = std::make_shared<int>(0);
    s.run = outsideToken;
    return;
  }
  auto token = std::make_shared<int>(0);
  s.run = token;
  // After the return the hook's copy is the only strong reference, so run expires exactly when the
  // hook is dropped.
  kernel::addVblankHook([token](int64_t) {});
}

// A movie call's hold on the tables. They outlive the run whose calls fill them (the next run
// clears them), so what they allocate comes from the C heap: the engine heap those calls would
// otherwise use is reset when the run ends, and the next run's clear would free its blocks anew.
struct Call {
  HostHeapScope host;
  std::unique_lock<std::mutex> lock;

  // The checkpoint comes before the lock, so nothing it does happens with the tables locked.
  // Members are destroyed in reverse, which gives up the lock before the heap scope ends.
  Call() {
    kernel::checkpoint();
    lock = std::unique_lock<std::mutex>(state().lock);
    enterRun(state());
  }
};

template <typename T>
bool valid(const T* p) {
  return memory::validRange(p, sizeof(T));
}

// The pointer stays good while other rings are added, but not once this one is erased or the lock
// has been let go.
Ring* findRing(SceMpegRingbuffer* record) {
  auto it = state().rings.find(record);
  return it == state().rings.end() ? nullptr : &it->second;
}

// The key is the block address stored in the handle, not the handle's own address, so a copied
// handle finds the same instance.
Instance* findInstance(SceMpeg* mpeg) {
  if (!valid(mpeg)) return nullptr;
  auto it = state().instances.find(*mpeg);
  return it == state().instances.end() ? nullptr : it->second.get();
}

// The kind (0 video, 1 audio) of a registered stream handle, or -1.
int streamKind(const Instance& m, const SceMpegStream* s) {
  for (int kind = 0; kind < 2; ++kind)
    if (m.streams[kind] && m.streamHandle(kind) == s) return kind;
  return -1;
}

// Packs are freed once every registered stream has split them and its units are taken.
void release(Instance& m, Ring& ring) {
  // With 20 packs written, video holding 14 and audio 17, the ring is released up to 14: the
  // slower stream decides. Without a registered stream nothing is released.
  uint64_t low = ring.written;
  bool any = false;
  for (auto& s : m.streams)
    if (s) {
      low = std::min(low, s->hold());
      any = true;
    }
  // The count never goes back, as freed slots may already have been filled again.
  if (any) ring.released = std::max(ring.released, low);
  ring.report();
}

// A payload's stamps are given out once. If a payload at 0 to 1000 holds a 600-byte unit and the
// start of a second, the first takes the stamps; the mark then lies at -600 to 400 and still
// covers the second unit's start, but it is used, so that unit keeps -1.
void setStamps(Unit& u, Stream& s, int64_t at) {
  for (Mark& mark : s.marks) {
    if (mark.start <= at && at < mark.end && !mark.used) {
      u.pts = mark.pts;
      u.dts = mark.dts;
      mark.used = true;
    }
  }
}

// Drops the first n bytes of the assembly buffer.
void consume(Stream& s, size_t n) {
  // The marks and the scan position are offsets into es, so they must shift with it; marks that
  // end at or before the new start are dropped.
  s.es.erase(s.es.begin(), s.es.begin() + long(n));
  for (Mark& mark : s.marks) {
    mark.start -= int64_t(n);
    mark.end -= int64_t(n);
  }
  while (!s.marks.empty() && s.marks.front().end <= 0) s.marks.pop_front();
  s.scan = s.scan > n ? s.scan - n : 0;
}

// Moves the first n bytes of es into a ready unit. The stamps are looked up before consume()
// shifts the marks, while offset 0 is still this unit's start.
void emit(Stream& s, size_t n, uint64_t pack) {
  Unit u;
  u.bytes.assign(s.es.begin(), s.es.begin() + long(n));
  u.pack = pack;
  setStamps(u, s, 0);
  s.ready.push_back(std::move(u));
  consume(s, n);
}

// Matches 00 00 01 and a NAL header whose low five bits are 9, the H.264 access unit delimiter. It
// reads four bytes, so the caller keeps i + 4 within es.
bool delimiterAt(const std::vector<uint8_t>& es, size_t i) {
  return es[i] == 0 && es[i + 1] == 0 && es[i + 2] == 1 && (es[i + 3] & 0x1F) == 9;
}

// Video units run from one access unit delimiter to the next.
int cutVideo(Stream& s, uint64_t pack) {
  // Once started, es begins with a delimiter, so the search skips offset 0; finding it again would
  // emit an empty unit. A four-byte start code matches on its last three bytes, which leaves its
  // first zero at the end of the unit before.
  for (size_t i = std::max<size_t>(s.scan, s.started ? 1 : 0); i + 4 <= s.es.size(); ++i) {
    if (!delimiterAt(s.es, i)) continue;
    if (s.started) {
      emit(s, i, pack);
    } else {
      // Bytes before the first delimiter belong to a picture whose beginning was not seen, so they
      // are dropped.
      consume(s, i);
      s.started = true;
    }
    // The loop's increment makes this 1, just past the delimiter now at the front.
    i = 0;
  }
  // A delimiter can straddle two packs. With 1000 bytes the last offset tested is 996, so the next
  // search goes on at 997.
  s.scan = s.es.size() >= 3 ? s.es.size() - 3 : 0;
  // A stream without delimiters would otherwise grow es without end. After the error, assembly
  // starts again at the next delimiter.
  if (s.es.size() > kMaxVideoAu) {
    s.clear();
    return sce::kErrorMpegDamagedStream;
  }
  return 0;
}

// Audio frames have a fixed size and are cut by counting alone, so frameBytes must be above zero.
// A remainder waits for the next pack.
void cutAudio(Stream& s, uint64_t pack) {
  while (s.es.size() >= size_t(s.info.frameBytes)) emit(s, size_t(s.info.frameBytes), pack);
}

// The end of the stream completes the video unit being assembled; a partial audio frame is dropped.
void endOfStream(Stream& s, uint64_t pack) {
  // No further delimiter will come to close the last picture, so what has been collected is taken
  // as the whole unit.
  if (s.info.video() && s.started && !s.es.empty()) emit(s, s.es.size(), pack);
  s.clear();
  s.packsInPass = 0;
}

void append(Stream& s, const Payload& p) {
  // The mark is made before the bytes go in, while es.size() is still the payload's start: 2000
  // bytes added behind 300 give a mark from 300 to 2300. A payload without a stamp gets none.
  if (p.pts >= 0) s.marks.push_back({int64_t(s.es.size()), int64_t(s.es.size() + p.size), p.pts, p.dts});
  s.es.insert(s.es.end(), p.data, p.data + p.size);
}

// Splits packs from the ring until the stream has a unit ready.
int split(Instance& m, Ring& ring, Stream& s) {
  const uint64_t packsInStream = m.header.streamSize / kPackSize;
  while (s.ready.empty()) {
    if (s.cursor >= ring.written) return sce::kErrorMpegNoData;
    // The cursor moves on before parsing, so a damaged pack is reported once and the next call
    // starts behind it.
    const uint64_t pack = s.cursor++;
    ++s.packsInPass;
    Pack parsed;
    if (!parsePack(ring.data + (pack % uint64_t(ring.packets)) * kPackSize, &parsed)) {
      s.clear();
      return sce::kErrorMpegDamagedStream;
    }
    // Video is matched by stream id alone; audio must also match the substream.
    for (const Payload& p : parsed.payloads)
      if (p.id == s.info.id && (!s.info.video() ? p.substream == s.info.substream : true)) append(s, p);
    if (s.info.video()) {
      if (int error = cutVideo(s, pack)) return error;
    } else {
      cutAudio(s, pack);
    }
    // The end is known by the end code or by the header's pack count, whichever comes first.
    // Counting from 0 again lets a game loop by putting the movie's packs from the start.
    if (parsed.programEnd || s.packsInPass == packsInStream) endOfStream(s, pack);
  }
  return 0;
}

// MPEG stamps have 33 bits: bit 32 goes into the first word and the rest into the second, so
// 0x100000005 becomes 1 and 5. A missing stamp sets both words to kNoStamp.
void writeStamp(uint32_t* msb, uint32_t* low, int64_t stamp) {
  *msb = stamp < 0 ? kNoStamp : uint32_t(stamp >> 32 & 1);
  *low = stamp < 0 ? kNoStamp : uint32_t(stamp);
}

// Takes the next unit of a registered stream of the kind into the access-unit record.
int nextUnit(SceMpeg* mpeg, SceMpegStream* stream, SceMpegAu* au, int kind, Unit* out) {
  Instance* m = findInstance(mpeg);
  if (!m) return sce::kErrorMpegUnknownHandle;
  if (!valid(au)) return sce::kErrorIllegalAddress;
  // Refuses a null or foreign handle and one of the other kind, so the stream used below is
  // registered.
  if (streamKind(*m, stream) != kind) return sce::kErrorMpegInvalidValue;
  Ring* ring = findRing(m->ring);
  if (!ring) return sce::kErrorMpegInvalidValue;
  Stream& s = *m->streams[kind];
  const int result = split(*m, *ring, s);
  if (result == 0) {
    *out = std::move(s.ready.front());
    s.ready.pop_front();
    writeStamp(&au->ptsMsb, &au->pts, out->pts);
    writeStamp(&au->dtsMsb, &au->dts, out->dts);
    au->auSize = uint32_t(out->bytes.size());
  }
  // Runs on failure too, because split() may have passed packs without producing a unit. On
  // success it must follow the pop, or the taken unit would still hold its pack.
  release(*m, *ring);
  return result;
}

// ---- Pictures -------------------------------------------------------------------------------------

int bytesPerPixel(int format) { return format == sce::kMpegPixel8888 ? 4 : 2; }

uint8_t clamp8(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// One pixel from limited-range BT.601 luma and chroma, in the console's pixel format.
void putPixel(uint8_t* out, int format, int y, int u, int v) {
  // Fixed point with 8 fraction bits, and the added 128 rounds. White luma 235 with neutral chroma
  // gives 298 * 219 + 128 = 65390, which shifts down to 255; black at 16 gives 0. Values outside
  // the range are clamped.
  const int c = 298 * (y - 16), d = u - 128, e = v - 128;
  const uint8_t r = clamp8((c + 409 * e + 128) >> 8);
  const uint8_t g = clamp8((c - 100 * d - 208 * e + 128) >> 8);
  const uint8_t b = clamp8((c + 516 * d + 128) >> 8);
  uint16_t p;
  // Red takes the lowest bits, and formats with alpha get it fully set. Pure red in 5650 is
  // 0x001F, stored low byte first as 1F 00.
  switch (format) {
    case sce::kMpegPixel5650: p = uint16_t(r >> 3 | (g >> 2) << 5 | (b >> 3) << 11); break;
    case sce::kMpegPixel5551: p = uint16_t(r >> 3 | (g >> 3) << 5 | (b >> 3) << 10 | 0x8000); break;
    case sce::kMpegPixel4444: p = uint16_t(r >> 4 | (g >> 4) << 4 | (b >> 4) << 8 | 0xF000); break;
    default:
      out[0] = r, out[1] = g, out[2] = b, out[3] = 0xFF;
      return;
  }
  out[0] = uint8_t(p), out[1] = uint8_t(p >> 8);
}

int writePicture(const Instance& m, const AVFrame* f, int frameWidth, uint8_t* out) {
  const StreamInfo& s = m.streams[0]->info;
  // The output range was checked for the header's size, so a picture of another size must not be
  // written.
  if ((f->format != AV_PIX_FMT_YUV420P && f->format != AV_PIX_FMT_YUVJ420P) || f->width != s.width ||
      f->height != s.height)
    return sce::kErrorMpegAvcDecodeFailed;
  const int bpp = bytesPerPixel(m.pixelFormat);
  for (int row = 0; row < s.height; ++row) {
    // Rows are found through linesize, which can be wider than the picture. Each chroma sample
    // serves a block of two by two pixels.
    const uint8_t* yl = f->data[0] + row * f->linesize[0];
    const uint8_t* ul = f->data[1] + (row / 2) * f->linesize[1];
    const uint8_t* vl = f->data[2] + (row / 2) * f->linesize[2];
    uint8_t* line = out + size_t(row) * size_t(frameWidth) * size_t(bpp);
    for (int x = 0; x < s.width; ++x) putPixel(line + x * bpp, m.pixelFormat, yl[x], ul[x / 2], vl[x / 2]);
  }
  return 0;
}

// Decodes (or, without bytes, drains) into the frame buffer the caller names.
int decodePicture(Instance& m, const uint8_t* bytes, size_t size, int frameWidth, void** frameBuffer,
                  int* pictureOut) {
  if (!valid(frameBuffer) || !valid(pictureOut)) return sce::kErrorIllegalAddress;
  if (!m.streams[0]) return sce::kErrorMpegInvalidValue;
  const StreamInfo& s = m.streams[0]->info;
  if (frameWidth < s.width || frameWidth > 4096) return sce::kErrorMpegInvalidValue;
  uint8_t* out = static_cast<uint8_t*>(*frameBuffer);
  const int bpp = bytesPerPixel(m.pixelFormat);
  // The last row needs only the picture's width, not the full stride: 480 by 272 at stride 512 and
  // 4 bytes a pixel takes (512 * 271 + 480) * 4 = 556928 bytes.
  if (!memory::validRange(out, (size_t(frameWidth) * (s.height - 1) + s.width) * bpp)) return sce::kErrorIllegalAddress;
  *pictureOut = 0;
  // The decoder is made on first use with the registered stream's data and then kept, since later
  // pictures refer to earlier ones.
  if (!m.video) {
    m.video = std::make_unique<Codec>();
    if (!m.video->open(AV_CODEC_ID_H264, s)) {
      m.video.reset();
      return sce::kErrorMpegNoMemory;
    }
  }
  const int got = m.video->decode(bytes, size);
  if (got < 0) return sce::kErrorMpegAvcDecodeFailed;
  // Not an error: the decoder may hold a picture back for reordering. The caller sees success with
  // pictureOut at 0.
  if (got == 0) return 0;
  const int written = writePicture(m, m.video->frame, frameWidth, out);
  av_frame_unref(m.video->frame);
  if (written == 0) *pictureOut = 1;
  return written;
}

// ---- Sound ----------------------------------------------------------------------------------------

int decodePcm(const StreamInfo& s, const uint8_t* in, int16_t* out) {
  // Samples are interleaved 16-bit little-endian. For mono, min(side, 0) picks the same sample for
  // both sides.
  for (int i = 0; i < sce::kMpegAudioSamples; ++i)
    for (int side = 0; side < 2; ++side) {
      const uint8_t* p = in + (size_t(i) * size_t(s.channels) + size_t(std::min(side, s.channels - 1))) * 2;
      out[i * 2 + side] = int16_t(p[0] | p[1] << 8);
    }
  return 0;
}

int decodeAtrac(Instance& m, const StreamInfo& s, const uint8_t* in, int16_t* out, bool init) {
  // The header's low ten bits hold the frame size in units of 8 bytes, less one. With 46 there,
  // the frame is 47 * 8 = 376 bytes plus the 8-byte header: 46 * 8 + 16 = 384, which must equal
  // frameBytes.
  const int params = in[2] << 8 | in[3];
  if (in[0] != 0x0F || in[1] != 0xD0 || (params & 0x3FF) * 8 + 16 != s.frameBytes)
    return sce::kErrorMpegAudioDecodeFailed;
  if (!m.audio) {
    m.audio = std::make_unique<Codec>();
    if (!m.audio->open(AV_CODEC_ID_ATRAC3P, s)) {
      m.audio.reset();
      return sce::kErrorMpegNoMemory;
    }
  } else if (init) {
    // Drops what earlier frames left in the decoder, so sound after a jump does not mix with it; a
    // newly opened decoder has nothing to drop.
    avcodec_flush_buffers(m.audio->context);
  }
  // Each unit must give a frame at once; a decoder that only asks for more data counts as failed.
  if (m.audio->decode(in + 8, size_t(s.frameBytes - 8)) != 1) return sce::kErrorMpegAudioDecodeFailed;
  const AVFrame* f = m.audio->frame;
  int result = 0;
  // The caller checked room for kMpegAudioSamples only. A shorter frame passes, and the rest of
  // the output stays silent.
  if (f->format != AV_SAMPLE_FMT_FLTP || f->nb_samples > sce::kMpegAudioSamples) {
    result = sce::kErrorMpegAudioDecodeFailed;
  } else {
    const int channels = f->ch_layout.nb_channels;
    for (int side = 0; side < 2; ++side) {
      const float* samples = reinterpret_cast<const float*>(f->extended_data[std::min(side, channels - 1)]);
      // Full scale 1.0 becomes 32768, one more than 16 bits can hold, so the clamp is needed even
      // for undamaged sound.
      for (int i = 0; i < f->nb_samples; ++i)
        out[i * 2 + side] = int16_t(std::clamp(int(std::lrint(samples[i] * 32768.0f)), -32768, 32767));
    }
  }
  av_frame_unref(m.audio->frame);
  return result;
}

}  // namespace
}  // namespace platform::movie

using namespace platform::movie;
using platform::memory::validRange;

int sceMpegInit() {
  Call call;
  state().initialised = true;
  return 0;
}

int sceMpegFinish() {
  Call call;
  if (!state().initialised) return sce::kErrorMpegNotInitialised;
  // Only the flag that sceMpegCreate tests is cleared; rings and instances stay until they are
  // removed or a new run begins.
  state().initialised = false;
  return 0;
}

int sceMpegRingbufferQueryMemSize(int packets) {
  if (packets <= 0 || packets > kMaxRingPackets) return sce::kErrorMpegInvalidValue;
  return packets * int(kPackSize);
}

int sceMpegRingbufferConstruct(SceMpegRingbuffer* record, int packets, void* data, int size,
                               SceMpegRingbufferCB callback, void* param) {
  Call call;
  if (!valid(record)) return sce::kErrorIllegalAddress;
  // The count is bounded first, so the multiplication after it cannot overflow.
  if (packets <= 0 || packets > kMaxRingPackets || size < packets * int(kPackSize))
    return sce::kErrorMpegNoMemory;
  if (!validRange(data, size_t(packets) * kPackSize)) return sce::kErrorIllegalAddress;
  Ring ring;
  ring.record = record;
  ring.packets = packets;
  ring.data = static_cast<uint8_t*>(data);
  ring.callback = callback;
  ring.param = param;
  ring.report();
  // Constructing again on the same record replaces the ring, with both counters back at 0.
  state().rings[record] = ring;
  return 0;
}

int sceMpegRingbufferDestruct(SceMpegRingbuffer* record) {
  Call call;
  return state().rings.erase(record) ? 0 : sce::kErrorMpegInvalidValue;
}

int sceMpegRingbufferAvailableSize(SceMpegRingbuffer* record) {
  Call call;
  Ring* ring = findRing(record);
  return ring ? ring->freePackets() : sce::kErrorMpegInvalidValue;
}

// The callback is the caller's code and may block in file reads, so it runs without the library's
// lock, and the ring is looked up again afterwards (another thread may have destroyed it).
int sceMpegRingbufferPut(SceMpegRingbuffer* record, int packets, int available) {
  Call call;
  int total = 0;
  int target = -1;
  while (true) {
    Ring* ring = findRing(record);
    if (!ring) return total > 0 ? total : sce::kErrorMpegInvalidValue;
    // The target is fixed on the first round, so space freed while the callback runs does not make
    // the call put more than it set out to.
    if (target < 0) target = std::max(0, std::min({packets, available, ring->freePackets()}));
    const int want = std::min(target - total, ring->freePackets());
    if (want <= 0) return total;
    if (!ring->callback) return sce::kErrorMpegInvalidValue;
    const int slot = int(ring->written % uint64_t(ring->packets));
    // The callback gets one unbroken piece of memory. In a ring of 64 packs, 8 packs from slot 60
    // take two calls: 4 packs at slot 60, then 4 at slot 0.
    const int chunk = std::min(want, ring->packets - slot);
    uint8_t* at = ring->data + size_t(slot) * kPackSize;
    // Copied out because the ring may be gone once the lock is released.
    const SceMpegRingbufferCB callback = ring->callback;
    void* param = ring->param;
    call.lock.unlock();
    int got;
    {
      platform::HostHeapScope game(false);  // the reader's callback is game code
      got = callback(at, chunk, param);
    }
    call.lock.lock();
    // A negative answer is passed on even if an earlier piece succeeded; that piece's packs are
    // already counted and stay in the ring.
    if (got < 0) return got;
    if (got > chunk) return sce::kErrorMpegInvalidValue;
    ring = findRing(record);
    if (!ring) return sce::kErrorMpegInvalidValue;
    // Counted only after the callback has filled the slots, so split() never reads a pack that is
    // still being written.
    ring->written += uint64_t(got);
    ring->report();
    total += got;
    if (got < chunk) return total;
  }
}

int sceMpegQueryMemSize(int mode) {
  (void)mode;
  return kInstanceBytes;
}

int sceMpegCreate(SceMpeg* mpeg, void* data, int size, SceMpegRingbuffer* ring, int frameWidth, int mode,
                  int ddrTop) {
  (void)frameWidth, (void)mode, (void)ddrTop;
  Call call;
  if (!state().initialised) return sce::kErrorMpegNotInitialised;
  if (!valid(mpeg)) return sce::kErrorIllegalAddress;
  if (size < kInstanceBytes) return sce::kErrorMpegNoMemory;
  if (!validRange(data, size_t(kInstanceBytes))) return sce::kErrorIllegalAddress;
  // One block can carry only one instance, because its address is the key.
  if (!findRing(ring) || state().instances.count(data)) return sce::kErrorMpegInvalidValue;
  auto m = std::make_unique<Instance>();
  m->block = static_cast<uint8_t*>(data);
  m->ring = ring;
  std::memset(data, 0, kInstanceBytes);
  std::memcpy(data, "MPEG", 4);
  state().instances[data] = std::move(m);
  *mpeg = data;
  return 0;
}

int sceMpegDelete(SceMpeg* mpeg) {
  Call call;
  if (!findInstance(mpeg)) return sce::kErrorMpegUnknownHandle;
  // Frees the streams, slots and decoders with the instance. The ring is the caller's to destroy.
  state().instances.erase(*mpeg);
  return 0;
}

int sceMpegAvcDecodeMode(SceMpeg* mpeg, SceMpegAvcMode* mode) {
  Call call;
  Instance* m = findInstance(mpeg);
  if (!m) return sce::kErrorMpegUnknownHandle;
  if (!valid(mode)) return sce::kErrorIllegalAddress;
  if (mode->pixelFormat < sce::kMpegPixel5650 || mode->pixelFormat > sce::kMpegPixel8888)
    return sce::kErrorMpegInvalidValue;
  m->pixelFormat = mode->pixelFormat;
  return 0;
}

int sceMpegQueryStreamOffset(SceMpeg* mpeg, void* header, int* offset) {
  Call call;
  Instance* m = findInstance(mpeg);
  if (!m) return sce::kErrorMpegUnknownHandle;
  if (!validRange(header, kHeaderSize) || !valid(offset)) return sce::kErrorIllegalAddress;
  MovieHeader h;
  if (!parseHeader(static_cast<uint8_t*>(header), kHeaderSize, &h)) return sce::kErrorMpegInvalidValue;
  // Besides answering the offset, this stores the header that stream registration and the
  // end-of-stream count rely on.
  m->header = h;
  m->haveHeader = true;
  *offset = int(h.streamOffset);
  return 0;
}

// Needs no instance and stores nothing.
int sceMpegQueryStreamSize(void* header, int* size) {
  Call call;
  if (!validRange(header, kHeaderSize) || !valid(size)) return sce::kErrorIllegalAddress;
  MovieHeader h;
  if (!parseHeader(static_cast<uint8_t*>(header), kHeaderSize, &h)) return sce::kErrorMpegInvalidValue;
  *size = int(h.streamSize);
  return 0;
}

SceMpegStream* sceMpegRegistStream(SceMpeg* mpeg, int kind, int index) {
  Call call;
  Instance* m = findInstance(mpeg);
  if (!m || !m->haveHeader || (kind != sce::kMpegStreamAvc && kind != sce::kMpegStreamAudio) || index < 0 ||
      m->streams[kind])
    return nullptr;
  Ring* ring = findRing(m->ring);
  if (!ring) return nullptr;
  int seen = 0;
  for (const StreamInfo& info : m->header.streams) {
    // The index counts streams of the wanted kind only, as seen grows just for those. In a list of
    // video, audio, audio, audio index 1 is the third entry.
    if (info.video() != (kind == sce::kMpegStreamAvc) || seen++ != index) continue;
    auto s = std::make_unique<Stream>();
    s->info = info;
    // Starts at the oldest pack the ring still holds, so a stream registered after the first put
    // misses none of those.
    s->cursor = ring->released;
    m->streams[kind] = std::move(s);
    // The decoder was opened with the previous stream's parameters; the next decode opens a new
    // one.
    if (kind == sce::kMpegStreamAvc) m->video.reset();
    else m->audio.reset();
    return m->streamHandle(kind);
  }
  return nullptr;
}

int sceMpegUnRegistStream(SceMpeg* mpeg, SceMpegStream* stream) {
  Call call;
  Instance* m = findInstance(mpeg);
  if (!m) return sce::kErrorMpegUnknownHandle;
  const int kind = streamKind(*m, stream);
  if (kind < 0) return sce::kErrorMpegInvalidValue;
  m->streams[kind].reset();
  // A removed stream no longer holds packs back, so the remaining one alone may now free some.
  if (Ring* ring = findRing(m->ring)) release(*m, *ring);
  return 0;
}

// Two slots exist; a third request gets null until one is freed.
void* sceMpegMallocAvcEsBuf(SceMpeg* mpeg) {
  Call call;
  Instance* m = findInstance(mpeg);
  if (!m) return nullptr;
  for (int i = 0; i < kEsSlots; ++i) {
    if (m->slots[i].used) continue;
    m->slots[i] = EsSlot{true, false, {}};
    return m->slotAddress(i);
  }
  return nullptr;
}

int sceMpegFreeAvcEsBuf(SceMpeg* mpeg, void* esBuffer) {
  Call call;
  Instance* m = findInstance(mpeg);
  if (!m) return sce::kErrorMpegUnknownHandle;
  for (int i = 0; i < kEsSlots; ++i) {
    if (m->slots[i].used && m->slotAddress(i) == esBuffer) {
      m->slots[i] = EsSlot{};
      return 0;
    }
  }
  return sce::kErrorMpegInvalidValue;
}

int sceMpegInitAu(SceMpeg* mpeg, void* esBuffer, SceMpegAu* au) {
  Call call;
  if (!findInstance(mpeg)) return sce::kErrorMpegUnknownHandle;
  if (!valid(au)) return sce::kErrorIllegalAddress;
  au->ptsMsb = au->pts = au->dtsMsb = au->dts = kNoStamp;
  // Stored unchecked; the take and decode calls check it when they use it.
  au->esBuffer = esBuffer;
  au->auSize = 0;
  return 0;
}

int sceMpegQueryAtracEsSize(SceMpeg* mpeg, int* esSize, int* outSize) {
  Call call;
  if (!findInstance(mpeg)) return sce::kErrorMpegUnknownHandle;
  if (!valid(esSize) || !valid(outSize)) return sce::kErrorIllegalAddress;
  *esSize = kAudioEsBytes;
  *outSize = kAudioOutBytes;
  return 0;
}

namespace {

EsSlot* slotOf(Instance& m, const void* esBuffer) {
  for (int i = 0; i < kEsSlots; ++i)
    if (m.slots[i].used && m.slotAddress(i) == esBuffer) return &m.slots[i];
  return nullptr;
}

}  // namespace

int sceMpegGetAvcAu(SceMpeg* mpeg, SceMpegStream* stream, SceMpegAu* au, int* attr) {
  Call call;
  Instance* m = findInstance(mpeg);
  if (!m) return sce::kErrorMpegUnknownHandle;
  (void)attr;
  if (!valid(au)) return sce::kErrorIllegalAddress;
  EsSlot* slot = slotOf(*m, au->esBuffer);
  // Checked before a unit is taken, since a unit popped without a slot to go to would be lost.
  if (!slot) return sce::kErrorMpegInvalidValue;
  Unit unit;
  const int result = nextUnit(mpeg, stream, au, sce::kMpegStreamAvc, &unit);
  if (result != 0) return result;
  slot->bytes = std::move(unit.bytes);
  slot->holds = true;
  return 0;
}

int sceMpegGetAtracAu(SceMpeg* mpeg, SceMpegStream* stream, SceMpegAu* au, int* attr) {
  Call call;
  Instance* m = findInstance(mpeg);
  if (!m) return sce::kErrorMpegUnknownHandle;
  (void)attr;
  if (!valid(au)) return sce::kErrorIllegalAddress;
  if (!validRange(au->esBuffer, kAudioEsBytes)) return sce::kErrorIllegalAddress;
  Unit unit;
  const int result = nextUnit(mpeg, stream, au, sce::kMpegStreamAudio, &unit);
  if (result != 0) return result;
  // Unlike video, the sound's bytes really go into the caller's memory, and sceMpegAtracDecode
  // reads them from there.
  std::memcpy(au->esBuffer, unit.bytes.data(), unit.bytes.size());
  return 0;
}

int sceMpegAvcDecode(SceMpeg* mpeg, SceMpegAu* au, int frameWidth, void** frameBuffer, int* pictureOut) {
  Call call;
  Instance* m = findInstance(mpeg);
  if (!m) return sce::kErrorMpegUnknownHandle;
  if (!valid(au)) return sce::kErrorIllegalAddress;
  EsSlot* slot = slotOf(*m, au->esBuffer);
  // The size ties the record to the slot's present unit: a record left from an earlier unit of
  // another size is refused. The bytes stay in the slot after decoding.
  if (!slot || !slot->holds || au->auSize != slot->bytes.size()) return sce::kErrorMpegInvalidValue;
  return decodePicture(*m, slot->bytes.data(), slot->bytes.size(), frameWidth, frameBuffer, pictureOut);
}

int sceMpegAvcDecodeStop(SceMpeg* mpeg, int frameWidth, void** frameBuffer, int* pictureOut) {
  Call call;
  Instance* m = findInstance(mpeg);
  if (!m) return sce::kErrorMpegUnknownHandle;
  // Gives at most one held picture per call; 0 in pictureOut means none came out.
  return decodePicture(*m, nullptr, 0, frameWidth, frameBuffer, pictureOut);
}

int sceMpegAtracDecode(SceMpeg* mpeg, SceMpegAu* au, void* out, int init) {
  Call call;
  Instance* m = findInstance(mpeg);
  if (!m) return sce::kErrorMpegUnknownHandle;
  if (!valid(au) || !validRange(out, kAudioOutBytes)) return sce::kErrorIllegalAddress;
  if (!m->streams[sce::kMpegStreamAudio]) return sce::kErrorMpegInvalidValue;
  const StreamInfo& s = m->streams[sce::kMpegStreamAudio]->info;
  if (au->auSize != uint32_t(s.frameBytes)) return sce::kErrorMpegInvalidValue;
  if (!validRange(au->esBuffer, au->auSize)) return sce::kErrorIllegalAddress;
  const uint8_t* in = static_cast<const uint8_t*>(au->esBuffer);
  int16_t* samples = static_cast<int16_t*>(out);
  // Silence first, so a frame that fails to decode or comes out short leaves no old samples
  // behind.
  std::fill_n(samples, sce::kMpegAudioSamples * 2, 0);
  return s.pcm() ? decodePcm(s, in, samples) : decodeAtrac(*m, s, in, samples, init != 0);
}
