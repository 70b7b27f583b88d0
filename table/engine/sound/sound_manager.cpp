// Sound manager and players over the sound library.
#include "table/engine/sound/sound_manager.h"

#include <cstring>

#include "platform/kernel/log.h"
#include "sound/tonx/host/tonxhost.h"
#include "sound/tonx/tonxres.h"
#include "sound/tonx/tonxsnd.h"
#include "sound/tonx/tonxsys.h"

// Opens sound banks from a package and plays, fades, pauses and stops their sounds through the
// library. LoadBank must succeed before Play does anything; Play keeps the handle that Fade, Stop
// and TogglePause then act on. The manager initialises the library before it builds the players
// and ends it after they are gone.
SoundPlayer::SoundPlayer() { ResetParams(); }

SoundPlayer::~SoundPlayer() { CloseBank(); }

void SoundPlayer::ResetParams() {
  levelA_ = levelB_ = 128;
  pan_ = 0.0f;
  pitch_ = speed_ = 1.0f;
}

void SoundPlayer::CloseBank() {
  // The order matters: sounds stop first, then the bank closes, and the bytes the library reads
  // are freed last.
  if (bankId_ >= 0) {
    tonxSndStopByRes(bankId_, 0);
    tonxResClose(bankId_);
    bankId_ = -1;
  }
  bankData_.reset();
}

int SoundPlayer::LoadBank(const Package& package, const char* name) {
  PackageFile file;
  // The old bank goes before the new member is looked up, so a failed load does not bring it back.
  CloseBank();
  if (!file.Load(package, name)) return 0;
  bankData_ = std::make_unique<uint8_t[]>(file.GetSize());
  std::memcpy(bankData_.get(), file.GetData(), file.GetSize());
  const int id = tonxResOpen(bankData_.get(), file.GetSize());
  if (id < 0) {
    bankData_.reset();
    return 0;
  }
  bankId_ = id;
  ResetParams();
  return 1;
}

int SoundPlayer::Play(int request, uint32_t flags) {
  if (bankId_ < 0) return 0;
  handle_ = tonxSndPlayEx(TONX_SND_WAVE, bankId_, request, 0, flags, nullptr);
  // Levels, pan, pitch and speed are set per handle, so they are sent again for each sound
  // started.
  tonxSndSetVolume(handle_, levelA_, levelB_);
  tonxSndSetPr2Pan(handle_, pan_);
  tonxSndSetPitch(handle_, pitch_);
  tonxSndSetSpeed(handle_, speed_);
  return 1;
}

void SoundPlayer::Fade(int level, float seconds) {
  if (bankId_ < 0 || handle_ < 0) return;
  if (tonxSndGetState(handle_) & TONX_SND_USED) tonxSndDoFade(handle_, level, 0, seconds);
}

int SoundPlayer::Stop() {
  if (handle_ < 0) return 0;
  if (tonxSndGetState(handle_) & TONX_SND_USED) tonxSndStopNow(handle_, 0);
  handle_ = -1;
  return 1;
}

int SoundPlayer::TogglePause() {
  if (bankId_ < 0 || handle_ < 0) return 0;
  const uint32_t state = tonxSndGetState(handle_);
  if (state == 0) return 0;
  // & binds tighter than ?:, so a paused sound gets 0 (resume) and an unpaused one gets 1.
  tonxSndPause(handle_, state & TONX_SND_PAUSED ? 0 : 1);
  return 1;
}

SoundManager::SoundManager(int players) {
  static tonxHostServices host;
  if (tonxGetPlatform() == nullptr) tonxSetPlatform(&host);
  if (!tonxSysInit(nullptr)) platform::logf("*** failed to initialize TONX\n");
  for (int i = 0; i < players; ++i) players_.push_back(std::make_unique<SoundPlayer>());
}

SoundManager::~SoundManager() {
  // Each player's destructor closes its bank through the library, so the players go before
  // tonxSysTerm.
  players_.clear();
  tonxSysTerm();
}

void SoundManager::Update() { tonxSysUpdate(kUpdateSeconds); }

void SoundManager::StopAll() {
  tonxSndStopAll(0);
  for (auto& player : players_) player->ForgetHandle();
}
