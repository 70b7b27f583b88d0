// A whole movie file through the library: header, packs put through the callback, every unit of
// both streams taken and decoded. Damaged data must answer codes, never touch memory it was not given.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/movie/mpeg.h"

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

// Hands out whole packets only and answers 0 once fewer than 2048 bytes are left, which ends the
// put. With 7000 bytes of input and pos at 2048, the 4952 bytes left make two packets, and the
// last 856 bytes are never put.
int feed(void* out, int packets, void* param) {
  Input* in = static_cast<Input*>(param);
  const size_t n = std::min(size_t(packets) * sce::kMpegPacketSize, (in->size - in->pos) / 2048 * 2048);
  std::memcpy(out, in->data + in->pos, n);
  in->pos += n;
  return int(n / sce::kMpegPacketSize);
}

void play(SceMpeg* mpeg, SceMpegRingbuffer* ring, uint8_t* frame, uint8_t* audioEs) {
  // A movie without one of the kinds gives a null handle here; the take calls refuse it with a
  // code and the loop goes on with the other stream.
  SceMpegStream* video = sceMpegRegistStream(mpeg, sce::kMpegStreamAvc, 0);
  SceMpegStream* audio = sceMpegRegistStream(mpeg, sce::kMpegStreamAudio, 0);
  void* es = sceMpegMallocAvcEsBuf(mpeg);
  SceMpegAu videoAu{}, audioAu{};
  sceMpegInitAu(mpeg, es, &videoAu);
  sceMpegInitAu(mpeg, audioEs, &audioAu);
  std::vector<int16_t> pcm(4096);
  for (int pass = 0; pass < 400; ++pass) {
    const int put = sceMpegRingbufferPut(ring, 8, 8);
    const int v = sceMpegGetAvcAu(mpeg, video, &videoAu, nullptr);
    if (v == 0) {
      void* buffer = frame;
      int out = 0;
      sceMpegAvcDecode(mpeg, &videoAu, 512, &buffer, &out);
    }
    const int a = sceMpegGetAtracAu(mpeg, audio, &audioAu, nullptr);
    if (a == 0) sceMpegAtracDecode(mpeg, &audioAu, pcm.data(), pass == 0);
    // Ends once nothing was put and neither stream gave a unit. A damaged pack alone does not end
    // it while packs still go in.
    if (put <= 0 && v != 0 && a != 0) break;
  }
  void* buffer = frame;
  int out = 0;
  sceMpegAvcDecodeStop(mpeg, 512, &buffer, &out);
  sceMpegFreeAvcEsBuf(mpeg, es);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2048) return 0;
  static std::vector<uint8_t> ringMemory(64 * 2048), mpegMemory(size_t(sceMpegQueryMemSize(0))),
      frame(512 * 272 * 4), audioEs(8192);
  std::vector<uint8_t> header(data, data + 2048);
  // Reading starts behind the header block, whatever offset the header itself names.
  Input in{data, size, 2048};
  SceMpegRingbuffer ring{};
  SceMpeg mpeg = nullptr;
  sceMpegInit();
  sceMpegRingbufferConstruct(&ring, 64, ringMemory.data(), int(ringMemory.size()), feed, &in);
  if (sceMpegCreate(&mpeg, mpegMemory.data(), int(mpegMemory.size()), &ring, 512, 0, 0) == 0) {
    int offset = 0, streamSize = 0;
    sceMpegQueryStreamSize(header.data(), &streamSize);
    if (sceMpegQueryStreamOffset(&mpeg, header.data(), &offset) == 0) play(&mpeg, &ring, frame.data(), audioEs.data());
    sceMpegDelete(&mpeg);
  }
  // The ring record and the Input live on this stack frame, so the library's table must drop them
  // before the return.
  sceMpegRingbufferDestruct(&ring);
  sceMpegFinish();
  return 0;
}
