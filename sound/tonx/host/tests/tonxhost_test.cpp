// The library over the real kernel: its PCM, ATRAC3 and file request threads run as console
// threads, with a silent stand-in for the audio hardware and a decoder that yields fixed frames.
#include "sound/tonx/host/tonxhost.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "sound/tonx/tonxres.h"
#include "sound/tonx/tonxsnd.h"
#include "sound/tonx/tonxsys.h"
#include "tools/tnxd/tnxdwriter.h"

namespace {

class SilentAudio : public tonxHostServices {
 public:
  int blocks = 0;
  int loudBlocks = 0;
  int framesLeft = 6;

  int WaveInit() override { return 0; }
  int WaveExit() override { return 0; }
  int WaveSetSampleCount(int, int) override { return 0; }
  int WaveSetVolume(int, int, int) override { return 0; }
  int WaveSetStereo(int) override { return 0; }
  int WaveOutputPannedBlocking(int, int, int, const int16_t* block) override {
    ++blocks;
    if (block[0] != 0) ++loudBlocks;
    DelayThread(5805);  // the hardware takes a block of 256 samples every 5.8 ms
    return 0;
  }
  int SasInit(int, int, int, int) override { return 0; }
  int SasExit() override { return 0; }
  int SasCore(int16_t* block) override {
    std::fill(block, block + 512, int16_t{0});
    return 0;
  }
  int SasCoreWithMix(int16_t*, int, int) override { return 0; }
  int SasSetVoice(int, const void*, int, int) override { return 0; }
  int SasSetNoise(int, int) override { return 0; }
  int SasSetVolume(int, int, int, int, int) override { return 0; }
  int SasSetPitch(int, int) override { return 0; }
  int SasSetSimpleEnvelope(int, uint32_t, uint32_t) override { return 0; }
  int SasSetKeyOn(int) override { return 0; }
  int SasSetKeyOff(int) override { return 0; }
  int SasSetPause(int, int) override { return 0; }
  uint32_t SasGetEndFlags() override { return 0; }
  int SasGetEnvelopeHeight(int) override { return 0; }
  int SasSetEffectRouting(int, int) override { return 0; }
  int SasSetEffectType(int) override { return 0; }
  int SasSetEffectVolume(int, int) override { return 0; }
  int SasSetEffectParam(int, int) override { return 0; }
  int AtracGetAtracId(int) override { return 0; }
  int AtracReleaseAtracId(int) override { return 0; }
  int AtracSetData(int, uint8_t*, uint32_t) override { return 0; }
  int AtracSetLoopNum(int, int) override { return 0; }
  int AtracGetNextSample(int, int* samples) override {
    *samples = 1024;
    return 0;
  }
  int AtracGetRemainFrame(int, int* remain) override {
    *remain = framesLeft;
    return 0;
  }
  int AtracDecodeData(int, int16_t* out, int* samples, int* end, int* remain) override {
    std::fill(out, out + 2048, int16_t{1000});
    *samples = 1024;
    *end = --framesLeft <= 0;
    *remain = framesLeft;
    return 0;
  }
  int AtracGetStreamDataInfo(int, uint8_t** write, int* writable, int* offset) override {
    *write = nullptr;
    *writable = 0;
    *offset = 0;
    return 0;
  }
  int AtracAddStreamData(int, int) override { return 0; }
};

std::vector<uint8_t> streamResource() {
  tnxd::Resource r;
  tnxd::Wave w;
  w.kind = 4;
  w.channels = 2;
  w.bitRate = 132;
  w.streamSize = 1024;
  w.endSample = 6 * 1024;
  r.waves = {w};
  r.body.assign(1024, 0);
  return tnxd::write(r);
}

TEST(TonxHost, ThreadsRunAStreamToItsEndAndStopCleanly) {
  namespace k = platform::kernel;
  static SilentAudio audio;
  static int started, ended, blocks, loud;
  const int result = k::runConsole([] {
    tonxSysSetPrintHook([](const char*) {});
    tonxSetPlatform(&audio);
    started = tonxSysInit("tonx-psp-sas-nslot=4");
    const std::vector<uint8_t> block = streamResource();
    const int res = tonxResOpen(block.data(), static_cast<uint32_t>(block.size()));
    const int id = tonxSndPlay(res, 0, 0);
    int frame = 0;
    for (; frame < 120 && (tonxSndGetState(id) & TONX_SND_USED); ++frame) {
      tonxSysUpdate(1.0f / 30.0f);
      sceDisplayWaitVblankStart();
      sceDisplayWaitVblankStart();
    }
    ended = tonxSndGetState(id) == 0 ? frame : -1;
    tonxSysTerm();
    blocks = audio.blocks;
    loud = audio.loudBlocks;
    tonxSetPlatform(nullptr);
    return 7;
  });
  EXPECT_EQ(result, 7);  // the main thread came back: every sound thread ended
  EXPECT_EQ(started, 1);
  EXPECT_GT(ended, 0);   // the stream played out and the sound freed itself
  // Six frames of 1024 samples make 24 blocks of 256 with sound in them; silence follows.
  EXPECT_EQ(loud, 24);
  EXPECT_GT(blocks, loud);
}

}  // namespace
