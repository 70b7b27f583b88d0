// A deliverable for the audio tests run as a process: a PCM thread renders looping SAS voices with
// envelopes and reverb and writes them through the wave library, a second channel plays a tone, and
// a VAG sound plays on a wave channel, until the frame limit ends the run. With the launch argument
// "tone" only the tone plays; with "exit", "exitgame", "return" or "raise" the program ends itself
// after 60 frames that way.
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/sas.h"
#include "platform/audio/wave.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/module.h"
#include "tools/adpcm/adpcm_encoder.h"

namespace {

alignas(64) uint8_t sasCore[256];
std::vector<uint8_t> voiceData;
std::vector<uint8_t> vag;

std::vector<int16_t> tone(int samples, double cycles, double amplitude) {
  std::vector<int16_t> pcm(size_t(samples), 0);
  for (int i = 0; i < samples; ++i) pcm[size_t(i)] = int16_t(amplitude * std::sin(2 * M_PI * cycles * i / samples));
  return pcm;
}

int pcmThread(SceSize, void*) {
  std::vector<int16_t> block(256 * 2);
  sceWaveAudioSetSample(0, 256);
  sceWaveAudioSetFormat(0, sce::kWaveFormatStereo);
  for (;;) {
    __sceSasCore(sasCore, block.data());
    sceWaveAudioWriteBlocking(0, 0x8000, 0x8000, block.data());
  }
}

int toneThread(SceSize, void*) {
  const int channel = sceAudioChReserve(sce::kAudioNextChannel, 1024, sce::kAudioFormatMono);
  const std::vector<int16_t> pcm = tone(1024, 8, 3000);
  for (;;) sceAudioOutputPannedBlocking(channel, 0x8000, 0x2000, pcm.data());
}

int demoMain(int argc, char** argv) {
  // "--argument tone": the tone channel alone, a stream whose samples do not depend on when its
  // blocks are queued (for comparing a real-time device with a headless run).
  if (argc > 0 && std::string(argv[0]) == "tone") {
    sceKernelStartThread(sceKernelCreateThread("tone", toneThread, 20, 0x4000, 0, nullptr), 0, nullptr);
    for (;;) sceKernelDelayThread(16683);
  }
  sceWaveInit();
  __sceSasInit(sasCore, 256, 32, 0, 44100);
  __sceSasSetEffect(sasCore, 1, 1);
  __sceSasRevType(sasCore, 4);
  __sceSasRevEVOL(sasCore, 0x800, 0x800);
  const std::vector<int16_t> loop = tone(28 * 40, 4, 12000);
  voiceData = tools::adpcm::encode(loop.data(), loop.size(), 0);
  for (int v = 0; v < 4; ++v) {
    __sceSasSetVoice(sasCore, v, voiceData.data(), int(voiceData.size()), 1);
    __sceSasSetPitch(sasCore, v, 2048 + v * 1024);
    __sceSasSetVolume(sasCore, v, 0x600, 0x400 + v * 0x100, 0x400, 0x400);
    __sceSasSetSimpleADSR(sasCore, v, 0x2887, 0x1FC0 | 0x0A);
    __sceSasSetKeyOn(sasCore, v);
  }
  const std::vector<int16_t> chirp = tone(28 * 300, 60, 8000);
  vag = tools::adpcm::vagFile(tools::adpcm::encode(chirp.data(), chirp.size()), 22050, "chirp");
  sceWaveStart(17);
  sceWaveChannelSetData(3, vag.data(), int(vag.size()), 0);
  sceWaveChannelPlay(3, 0x8000, 0x8000);
  sceKernelStartThread(sceKernelCreateThread("pcm", pcmThread, 16, 0x4000, 0, nullptr), 0, nullptr);
  sceKernelStartThread(sceKernelCreateThread("tone", toneThread, 20, 0x4000, 0, nullptr), 0, nullptr);
  const std::string ending = argc > 0 ? argv[0] : "";
  for (int frame = 0;; ++frame) {
    sceKernelDelayThread(16683);
    if (frame == 30) __sceSasSetKeyOff(sasCore, 1);
    if (frame < 60) continue;
    if (ending == "exit") std::exit(0);
    if (ending == "exitgame") sceKernelExitGame();
    if (ending == "return") return 0;
    if (ending == "raise") std::raise(SIGTERM);
  }
}

}  // namespace

const platform::ModuleRecord platformModule = {"audio_demo", 32, 0, 64 * 1024, demoMain};
