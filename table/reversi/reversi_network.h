// What the reversi game uses of the ad-hoc manager in a network game, as one small interface (the
// play scene gives the manager's; the tests give a scripted peer), the member record's wire form
// and the nicknames shown on the play screen.
#pragma once

#include <cstdint>
#include <string>

class AdhocManager;

// The record each console writes into its game-mode slot (16 bytes, little-endian).
struct ReversiMemberRecord {
  uint8_t inUse = 0;    // 1
  uint8_t status = 0;   // 0..8, see ReversiGame::NetStatus
  uint8_t move = 255;   // square of a move sent with status 3, 255 for none
  uint8_t unused[5] = {};
  uint64_t clock = 0;   // the sender's thinking clock, milliseconds
};
static_assert(sizeof(ReversiMemberRecord) == 16);

constexpr int kReversiRecordBytes = 16;
void WriteMemberRecord(const ReversiMemberRecord& record, uint8_t* bytes);
ReversiMemberRecord ReadMemberRecord(const uint8_t* bytes);

class ReversiLink {
 public:
  // Manager states the game reads.
  static constexpr int kLeft = 4, kDisconnected = 13;
  virtual ~ReversiLink() = default;
  // One frame of the connection.
  virtual void Update() = 0;
  virtual int GetState() const = 0;
  // States 11 and 12: the control part reports trouble; input waits.
  bool IsBusy() const { return GetState() == 11 || GetState() == 12; }
  // Brings the own buffer out and every member's replica in.
  virtual void Sync() = 0;
  // Writes the own record and sends it.
  virtual void Send(const uint8_t* record) = 0;
  // Member i's record (kReversiRecordBytes), null when there is none.
  virtual const uint8_t* GetMember(int index) = 0;
  virtual int GetLocalIndex() const = 0;
  // Member i has left (the host's lost flags).
  virtual bool IsMemberLost(int index) = 0;
  virtual void SetControlFlag(int value) = 0;
  virtual void Leave() = 0;
  // The nickname of this console and of member i, UTF-8.
  virtual std::string GetOwnName() = 0;
  virtual std::string GetMemberName(int index) = 0;
};

class AdhocReversiLink : public ReversiLink {
 public:
  explicit AdhocReversiLink(AdhocManager* manager) : manager_(manager) {}
  void Update() override;
  int GetState() const override;
  void Sync() override;
  void Send(const uint8_t* record) override;
  const uint8_t* GetMember(int index) override;
  int GetLocalIndex() const override;
  bool IsMemberLost(int index) override;
  void SetControlFlag(int value) override;
  void Leave() override;
  std::string GetOwnName() override;
  std::string GetMemberName(int index) override;

 private:
  AdhocManager* manager_;
};
