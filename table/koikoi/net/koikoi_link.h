// What the koi-koi network game uses of the ad-hoc manager, as one small interface (the game gives
// the manager's, the tests a pair of records copied between two games), and the 48-byte record each
// console publishes.
#pragma once

#include <array>
#include <cstdint>

class AdhocManager;

// The exchange record: each console writes only its own and reads the other's as it stood at the
// end of the last frame. A step is one console writing a code and the other answering with the
// code the exchange expects next; the record holds the code until it is answered.
namespace exchange {
constexpr int kBytes = 48;
constexpr int kCode = 0, kPick = 2, kDrawCards = 3, kFieldCards = 6, kHand0 = 14, kHand1 = 24, kPlayIndex = 34,
              kPlayChoice = 35, kDrawnCard = 36, kTurnEnd = 37;
// Message codes.
enum Code {
  kHello = 1, kDrawCardsSent = 3, kDrawCardsTaken = 4, kHostPick = 5, kClientPick = 6, kDrawShown = 7, kDeal = 8,
  kDealRebuilt = 9, kRedeal = 10, kReady = 11, kPlayed = 12, kDrawn = 13, kDrawnPlaced = 14, kTurnOver = 15,
  kPassHeard = 16, kKoikoiHeard = 17, kStopHeard = 18, kPrivilegeHeard = 19, kLeaving = 20, kLeaveHeard = 21,
  kRoundConfirmed = 22, kNextPlayer = 23, kMatchOver = 24, kReadyToDraw = 25, kPlayedTaken = 26, kNextRound = 27
};
// The round-result step shares the stop's answer.
constexpr int kRoundShown = kStopHeard;
constexpr int kLastCode = kNextRound;
constexpr uint8_t kNoPick = 255, kNoChoice = 255;
}  // namespace exchange

using ExchangeRecord = std::array<uint8_t, exchange::kBytes>;

class KoikoiLink {
 public:
  // Manager states the game reads.
  static constexpr int kLeaving = 3, kLeft = 4, kLost = 13;
  virtual ~KoikoiLink() = default;
  // One frame of the connection.
  virtual void Update() = 0;
  virtual int GetState() const = 0;
  // States 11 and 12: the control part reports trouble; the game waits.
  bool IsBusy() const { return GetState() == 11 || GetState() == 12; }
  // Brings the own buffer out and every member's replica in.
  virtual void Sync() = 0;
  // Writes the own record (exchange::kBytes) and sends it.
  virtual void Send(const uint8_t* record) = 0;
  // Member i's record, null when there is none yet.
  virtual const uint8_t* GetMember(int index) = 0;
  virtual int GetLocalIndex() const = 0;
  // Member i has left (the host reads member 1's flag).
  virtual bool IsMemberLost(int index) = 0;
  virtual void SetControlFlag(int value) = 0;
  virtual void Leave() = 0;
};

class AdhocKoikoiLink : public KoikoiLink {
 public:
  explicit AdhocKoikoiLink(AdhocManager* manager) : manager_(manager) {}
  void Update() override;
  int GetState() const override;
  void Sync() override;
  void Send(const uint8_t* record) override;
  const uint8_t* GetMember(int index) override;
  int GetLocalIndex() const override;
  bool IsMemberLost(int index) override;
  void SetControlFlag(int value) override;
  void Leave() override;

 private:
  AdhocManager* manager_;
};
