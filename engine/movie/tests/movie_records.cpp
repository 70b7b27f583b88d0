// Records of what the player hands the display (the background's picture number read from its
// pixels), the wave channel (the first samples and the level of each block), the decoder's flush
// and the passes of its decode loop, taken by wrapping those calls.
#include "engine/movie/tests/movie_fixture.h"

#include "platform/audio/wave.h"

MovieRecords gMovie;

extern "C" void __real__Z17vlibSetBackgroundPK16vlibGuBackground(const vlibGuBackground*);
extern "C" void __wrap__Z17vlibSetBackgroundPK16vlibGuBackground(const vlibGuBackground* d) {
  int picture = -1;
  if (d != nullptr && d->pixels != nullptr)
    picture = tools::movie::readFrameNumber(static_cast<const std::uint8_t*>(d->pixels),
                                            vlibMpegDecodeWidthFor(d->textureWidth) * 4);
  gMovie.shown.push_back({platform::kernel::vcount(), picture, d != nullptr ? d->pixels : nullptr});
  __real__Z17vlibSetBackgroundPK16vlibGuBackground(d);
}

extern "C" int __real__Z25sceWaveAudioWriteBlockingiiiPKv(int, int, int, const void*);
extern "C" int __wrap__Z25sceWaveAudioWriteBlockingiiiPKv(int channel, int left, int right, const void* block) {
  if (block != nullptr) {
    const auto* s = static_cast<const std::int16_t*>(block);
    gMovie.blocks.emplace_back(s, s + 64);
    gMovie.levels.push_back(left);
  }
  return __real__Z25sceWaveAudioWriteBlockingiiiPKv(channel, left, right, block);
}

extern "C" int __real__Z20sceMpegAvcDecodeStopPPviS0_Pi(void**, int, void**, int*);
extern "C" int __wrap__Z20sceMpegAvcDecodeStopPPviS0_Pi(void** mpeg, int width, void** buffer, int* out) {
  ++gMovie.flushes;
  return __real__Z20sceMpegAvcDecodeStopPPviS0_Pi(mpeg, width, buffer, out);
}

extern "C" int __real__Z12scePowerTicki(int);
extern "C" int __wrap__Z12scePowerTicki(int type) {
  ++gMovie.decodePasses;
  return __real__Z12scePowerTicki(type);
}
