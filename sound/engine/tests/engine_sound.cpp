// An engine module that plays through the sound interface on the host's audio: two banks from the
// disc, an effect, a music loop stopped with its fade, the music again and a stop of everything,
// at fixed frames. Run headless with --audio-out, the WAV shows each step at its frame.
#include "engine/system/vlibsystem.h"
#include "platform/kernel/display.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"
#include "sound/engine/tests/engine_sound_script.h"
#include "sound/engine/vxsoundpsp.h"

namespace {

// The frame's step of the script.
void act(int frame, int effectBank, int musicBank) {
  using namespace engine_sound;
  if (frame == kEffectFrame) vlibSoundPlay(effectBank, -1, 0, 0);
  if (frame == kMusicFrame) vlibSoundPlay(musicBank, -1, 1, 0);
  if (frame == kMusicStopFrame) vlibSoundBgmStop();
  if (frame == kMusicAgainFrame) {
    vlibSoundPlay(musicBank, -1, 1, 0);
    vlibSoundPlay(effectBank, -1, 0, 0);
  }
  if (frame == kStopAllFrame) vlibSoundStopAll();
}

}  // namespace

int AppMain(int, char**) {
  vlibInitialize();
  vlibSoundSetWaveDir(nullptr);  // the default bank folder, "../data/wave/" beside the module
  const int effectBank = vlibSoundLoadBank("se", 0);
  const int musicBank = vlibSoundLoadBank("bgm", 0);
  platform::logf("engine_sound: frame 0 at vblank %d", sceDisplayGetVcount());
  for (int frame = 0; frame < engine_sound::kFrames; ++frame) {
    act(frame, effectBank, musicBank);
    vlibFrameSync(2);
  }
  platform::logf("engine_sound: banks %d %d open: %d %d", effectBank, musicBank,
                 vlibSoundBanks[effectBank].resource >= 0, vlibSoundBanks[musicBank].resource >= 0);
  vlibSoundReleaseBank(effectBank);
  vlibSoundReleaseBank(musicBank);
  vlibTerminate();
  return 0;
}

const platform::ModuleRecord platformModule = {"engine_sound", 64, 0x4000, 32 * 1024, vlibMain};
