// What the round flow uses of the ad-hoc manager, as one small interface: the ad-hoc table gives
// the manager's, the tests a link of their own that joins several tables in one process.
#pragma once

#include <cstdint>

#include "table/mahjong/game/round_sync.h"

class AdhocManager;

class RoundLink {
 public:
  // Manager states the flow reads.
  static constexpr int kLeaving = 3, kLeft = 4, kErrorShown = 11, kErrorDialog = 12, kDisconnected = 13;

  virtual ~RoundLink() = default;
  // One frame of the connection.
  virtual void Update() = 0;
  virtual int GetState() const = 0;
  // States 11 and 12: the ad-hoc control shows its error; neither the flow nor the mirrors move.
  bool IsBusy() const { return GetState() == kErrorShown || GetState() == kErrorDialog; }
  // Brings the own block out and every member's replica in.
  virtual void Sync() = 0;
  // Writes the own block and sends it.
  virtual void Send(const SyncBytes& block) = 0;
  // Member i's block (kSyncBlockBytes), null when there is none.
  virtual const uint8_t* GetMember(int index) = 0;
  virtual int GetMemberCount() const = 0;
  // Member i is no longer received (the host's lost flags).
  virtual bool IsMemberLost(int index) = 0;
  // 0: a connection error no longer opens the error dialog.
  virtual void SetControlFlag(int showErrors) = 0;
  virtual void Leave() = 0;
};

class AdhocRoundLink : public RoundLink {
 public:
  explicit AdhocRoundLink(AdhocManager* manager) : manager_(manager) {}
  void Update() override;
  int GetState() const override;
  void Sync() override;
  void Send(const SyncBytes& block) override;
  const uint8_t* GetMember(int index) override;
  int GetMemberCount() const override;
  bool IsMemberLost(int index) override;
  void SetControlFlag(int showErrors) override;
  void Leave() override;

 private:
  AdhocManager* manager_;
};
