// The library over the real kernel: its PCM, ATRAC3 and file request threads run as console
// threads, with a silent stand-in for the audio hardware and a decoder that yields fixed frames.
#include "sound/tonx/host/tonxhost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/kernel/display.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "sound/tonx/tonxres.h"
#include "sound/tonx/tonxsnd.h"
#include "sound/tonx/tonxsys.h"
#include "tools/adpcm/adpcm_encoder.h"
#include "tools/tnxd/tnxdtone.h"
#include "tools/tnxd/tnxdwriter.h"

namespace {

// Host services without sound, where each call answers 0 and the decoder yields six loud frames
// before it reports the end. The SAS side gives only zeros, so a loud block must come from the
// stream.
class SilentAudio : public tonxHostServices {
 public:
  int blocks = 0;
  int loudBlocks = 0;
  // Counts down and is not reset, so one object serves one playing of the stream.
  int framesLeft = 6;

  int WaveInit() override { return 0; }
  int WaveExit() override { return 0; }
  int WaveSetSampleCount(int, int) override { return 0; }
  int WaveSetVolume(int, int, int) override { return 0; }
  int WaveSetStereo(int) override { return 0; }
  // The sleep stands in for a blocking output: it paces the thread that calls it and lets the
  // other console threads run.
  int WaveOutputPannedBlocking(int, int, int, const int16_t* block) override {
    ++blocks;
    // The decoder below fills its output with 1000 and SasCore with 0, so the first value is
    // enough to tell sound from silence.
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
  // framesLeft drops before it is reported: the sixth call takes it from 1 to 0 and sets end along
  // with its samples. The 2048 values are 1024 stereo samples.
  int AtracDecodeData(int, int16_t* out, int* samples, int* end, int* remain) override {
    std::fill(out, out + 2048, int16_t{1000});
    *samples = 1024;
    *end = --framesLeft <= 0;
    *remain = framesLeft;
    return 0;
  }
  // Reports no room to write, so the library has no stream bytes to supply.
  int AtracGetStreamDataInfo(int, uint8_t** write, int* writable, int* offset) override {
    *write = nullptr;
    *writable = 0;
    *offset = 0;
    return 0;
  }
  int AtracAddStreamData(int, int) override { return 0; }
};

// One stream wave whose 6 * 1024 samples match SilentAudio's six frames. Its body can stay zero,
// because that decoder does not look at the data.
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
  // The console lambda captures nothing, so its results come out through statics.
  static int started, ended, blocks, loud;
  const int result = k::runConsole([] {
    tonxSysSetPrintHook([](const char*) {});
    tonxSetPlatform(&audio);
    started = tonxSysInit("tonx-psp-sas-nslot=4");
    const std::vector<uint8_t> block = streamResource();
    const int res = tonxResOpen(block.data(), static_cast<uint32_t>(block.size()));
    const int id = tonxSndPlay(res, 0, 0);
    int frame = 0;
    // A pass takes two vertical blanks, about a thirtieth of a second, so the limit is four
    // seconds for a stream of 6144 samples (0.14 seconds at 44.1 kHz).
    for (; frame < 120 && (tonxSndGetState(id) & TONX_SND_USED); ++frame) {
      tonxSysUpdate(1.0f / 30.0f);
      sceDisplayWaitVblankStart();
      sceDisplayWaitVblankStart();
    }
    // A sound still in use at the limit gives -1, which fails the check on ended.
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

// The real host services; only the blocks the library hands to the wave output are looked at.
class RecordingHost : public tonxHostServices {
 public:
  int blocks = 0;
  int loudBlocks = 0;

  int WaveOutputPannedBlocking(int channel, int left, int right, const int16_t* block) override {
    ++blocks;
    // One nonzero value among the 256 stereo samples makes a block loud, so a block that the sound
    // fills only in part counts as a whole one.
    if (std::any_of(block, block + 512, [](int16_t s) { return s != 0; })) ++loudBlocks;
    return tonxHostServices::WaveOutputPannedBlocking(channel, left, right, block);
  }
};

// The low byte goes first, as RIFF stores its numbers.
void put16(std::vector<uint8_t>& d, uint32_t v) {
  d.push_back(static_cast<uint8_t>(v));
  d.push_back(static_cast<uint8_t>(v >> 8));
}
// The low half goes first as well: 0x12345678 comes out as 78 56 34 12.
void put32(std::vector<uint8_t>& d, uint32_t v) {
  put16(d, v & 0xffff);
  put16(d, v >> 16);
}
// Copies exactly four characters, without a terminator, so id must hold at least four.
void tag(std::vector<uint8_t>& d, const char* id) { d.insert(d.end(), id, id + 4); }

// A RIFF WAVE file of stereo 16-bit PCM, which the host decoder plays like an ATRAC3 stream.
std::vector<uint8_t> pcmRiff(int frames, int16_t value) {
  std::vector<uint8_t> d;
  d.reserve(44 + static_cast<size_t>(frames) * 4);
  tag(d, "RIFF");
  // The RIFF size leaves out the first 8 bytes of the file, so the 44 header bytes count as 36.
  // For 1536 frames the data takes 6144 bytes and the whole file 6188.
  put32(d, 36 + frames * 4);
  tag(d, "WAVE");
  tag(d, "fmt ");
  put32(d, 16);
  // Format 1 is PCM. Two channels of two bytes make 4 bytes a frame, which gives the byte rate and
  // the block size written below.
  put16(d, 1);
  put16(d, 2);
  put32(d, 44100);
  put32(d, 44100 * 4);
  put16(d, 4);
  put16(d, 16);
  tag(d, "data");
  put32(d, frames * 4);
  for (int i = 0; i < frames * 2; ++i) put16(d, static_cast<uint16_t>(value));
  return d;
}

// Wave 0: a tenth of a second of ADPCM for the SAS core; wave 1: a PCM stream for the decoder.
std::vector<uint8_t> mixedResource() {
  const std::vector<int16_t> pcm(4410, 8000);
  const std::vector<uint8_t> adpcm = tools::adpcm::encode(pcm.data(), pcm.size());
  const std::vector<uint8_t> stream = pcmRiff(1536, 6000);
  tnxd::Resource r;
  tnxd::Wave sas;
  sas.kind = 3;
  sas.waveSize = static_cast<uint32_t>(adpcm.size());
  sas.endSample = 4410;
  tnxd::Wave at3;
  at3.kind = 4;
  at3.channels = 2;
  at3.bitRate = 132;
  at3.streamSize = static_cast<uint32_t>(stream.size());
  at3.endSample = 1536;
  // The stream lies right behind the ADPCM data, so the body below has to be joined in that order
  // for this offset to hold.
  at3.voiceOffset[0] = static_cast<uint32_t>(adpcm.size());
  r.waves = {sas, at3};
  r.body = adpcm;
  r.body.insert(r.body.end(), stream.begin(), stream.end());
  return tnxd::write(r);
}

TEST(TonxHost, SasWaveAndStreamPlayThroughTheHostAudio) {
  namespace k = platform::kernel;
  static RecordingHost host;
  static int started, sasEnded, sasLoud, streamEnded, streamLoud;
  k::runConsole([] {
    tonxSysSetPrintHook([](const char*) {});
    tonxSetPlatform(&host);
    started = tonxSysInit(nullptr);
    const std::vector<uint8_t> block = mixedResource();
    const int res = tonxResOpen(block.data(), static_cast<uint32_t>(block.size()));
    // Plays a sound until it frees itself and returns the number of passes that took, or -1 if it
    // is still in use after 60 passes, about two seconds.
    const auto playOut = [](int id) {
      int frame = 0;
      for (; frame < 60 && (tonxSndGetState(id) & TONX_SND_USED); ++frame) {
        tonxSysUpdate(1.0f / 30.0f);
        sceDisplayWaitVblankStart();
        sceDisplayWaitVblankStart();
      }
      return tonxSndGetState(id) == 0 ? frame : -1;
    };
    sasEnded = playOut(tonxSndPlay(res, 0, 0));
    sasLoud = host.loudBlocks;
    streamEnded = playOut(tonxSndPlay(res, 1, 0));
    // The stream starts only after the first sound has been played out, so subtracting the earlier
    // count leaves the stream's own blocks.
    streamLoud = host.loudBlocks - sasLoud;
    tonxSysTerm();
    tonxSetPlatform(nullptr);
    return 0;
  });
  EXPECT_EQ(started, 1);
  EXPECT_GT(sasEnded, 0);
  // 4410 samples are 17.2 blocks of 256; the envelope's release may add a block.
  EXPECT_GE(sasLoud, 17);
  EXPECT_LE(sasLoud, 20);
  EXPECT_GT(streamEnded, 0);
  EXPECT_EQ(streamLoud, 6);  // 1536 samples
}

TEST(TonxHost, StreamFromAFileIsReadByTheFileRequestThread) {
  namespace k = platform::kernel;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tonx_host_ms";
  std::filesystem::create_directories(folder);
  const std::vector<uint8_t> stream = pcmRiff(1024 * 3, -5000);
  std::vector<uint8_t> file(512 + stream.size(), 0);  // the stream lies 512 bytes into the bank file
  std::copy(stream.begin(), stream.end(), file.begin() + 512);
  std::ofstream(folder / "bank.tnb", std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                                static_cast<std::streamsize>(file.size()));
  // The ms0: device maps to this folder, so the path attached below opens the file just written.
  platform::hostOptions().ms = folder.string();

  static RecordingHost host;
  static int ended, loud;
  k::runConsole([] {
    tonxSysSetPrintHook([](const char*) {});
    tonxSetPlatform(&host);
    tonxSysInit(nullptr);
    tnxd::Resource r;
    tnxd::Wave w;
    w.kind = 4;
    w.channels = 2;
    w.bitRate = 132;
    // This is the size of the pcmRiff file, 44 header bytes and 12288 of data, spelled out because
    // the lambda cannot capture stream.
    w.streamSize = 36 + 8 + 1024 * 3 * 4;
    w.endSample = 1024 * 3;
    r.waves = {w};
    // Only the header is opened from memory; the samples come from the body file attached below,
    // starting at byte 512.
    r.inlineBody = false;
    const std::vector<uint8_t> header = tnxd::write(r);
    const int res = tonxResOpen(header.data(), static_cast<uint32_t>(header.size()));
    tonxResAttachBodyFile(res, "ms0:/bank.tnb", 512);
    const int id = tonxSndPlay(res, 0, 0);
    int frame = 0;
    for (; frame < 60 && (tonxSndGetState(id) & TONX_SND_USED); ++frame) {
      tonxSysUpdate(1.0f / 30.0f);
      sceDisplayWaitVblankStart();
      sceDisplayWaitVblankStart();
    }
    ended = tonxSndGetState(id) == 0 ? frame : -1;
    loud = host.loudBlocks;
    tonxSysTerm();
    tonxSetPlatform(nullptr);
    return 0;
  });
  // The folder goes only after the console run has returned, when the library no longer reads the
  // bank.
  std::filesystem::remove_all(folder);
  EXPECT_GT(ended, 0);
  EXPECT_EQ(loud, 12);  // 3072 samples in blocks of 256
}

// The disc's music banks: a looping stream keeps sounding past its end, one that does not loop
// ends after its samples.
TEST(TonxHost, AStreamBankLoopsWhenItsWaveLoops) {
  namespace k = platform::kernel;
  static RecordingHost host;
  static int state[2], loud[2];
  for (int loop = 0; loop < 2; ++loop) {
    // Static so that the lambda can read it without a capture. It is assigned separately because a
    // static's initialiser would run only on the first turn.
    static bool looping;
    looping = loop == 1;
    // Both turns share the host, so the count starts again for each.
    host.loudBlocks = 0;
    k::runConsole([] {
      tonxSysSetPrintHook([](const char*) {});
      tonxSetPlatform(&host);
      tonxSysInit(nullptr);
      // A second of samples: more than one read of the slot, and no whole number of frames.
      const std::vector<int16_t> pcm(44100, 7000);
      const std::vector<uint8_t> bank = tnxd::writeStreamBank(pcm, looping);
      const int res = tonxResOpen(bank.data(), static_cast<uint32_t>(bank.size()));
      const int id = tonxSndPlay(res, 0, 0);
      // All 90 passes run even when the stream has ended, so both turns cover the same time.
      for (int frame = 0; frame < 90; ++frame) {  // three seconds: 517 blocks of 256 samples
        tonxSysUpdate(1.0f / 30.0f);
        sceDisplayWaitVblankStart();
        sceDisplayWaitVblankStart();
      }
      state[looping] = int(tonxSndGetState(id) & TONX_SND_USED);
      loud[looping] = host.loudBlocks;
      tonxSysTerm();
      tonxSetPlatform(nullptr);
      return 0;
    });
  }
  EXPECT_EQ(state[0], 0);
  // 44100 / 256 is 172.3, so 173 blocks carry sound, the last one only in part.
  EXPECT_EQ(loud[0], 173);
  EXPECT_NE(state[1], 0);
  // The bound lies below the 517 blocks of three seconds to leave room for those that pass before
  // the stream sounds.
  EXPECT_GT(loud[1], 500);
}

}  // namespace
