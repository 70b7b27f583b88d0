// The table games' sound layer over the sound library: `SoundManager` starts and ends the
// library, advances it once a frame and owns the players; a `SoundPlayer` owns one sound bank
// from the embedded package and the handle of the last sound it started.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "table/engine/io/package.h"

class SoundPlayer {
 public:
  SoundPlayer();
  virtual ~SoundPlayer();
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  void ResetParams();
  // Replaces the bank by the package member: 1 when the library opened it, else 0 (no bank).
  int LoadBank(const Package& package, const char* name);
  // Starts sound `request` of the bank: 1 when requested, 0 without a bank.
  int Play(int request, uint32_t flags);
  // Fades the last started sound, while it plays, to `level` over `seconds` (real seconds of sound).
  void Fade(int level, float seconds);
  // 1 when there was a handle; a playing sound is stopped at once.
  int Stop();
  // Pauses or resumes the last sound: 1 when it acted.
  int TogglePause();
  void ForgetHandle() { handle_ = -1; }

  int GetBankId() const { return bankId_; }
  int GetHandle() const { return handle_; }

 private:
  void CloseBank();

  std::unique_ptr<uint8_t[]> bankData_;  // the library reads it while the bank is open
  int bankId_ = -1;
  int handle_ = -1;
  int levelA_ = 128, levelB_ = 128;  // library volume levels
  float pan_ = 0.0f;                 // pan angle
  float pitch_ = 1.0f;               // ratio
  float speed_ = 1.0f;               // ratio
};

class SoundManager {
 public:
  // One game frame of sound: 1/59.95 s, whatever the game's frame time.
  static constexpr float kUpdateSeconds = 0.016680567f;

  explicit SoundManager(int players);
  virtual ~SoundManager();
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  SoundPlayer* GetPlayer(int index) { return players_[index].get(); }
  void Update();
  // Stops every sound at once; banks stay open.
  void StopAll();

 private:
  std::vector<std::unique_ptr<SoundPlayer>> players_;
};
