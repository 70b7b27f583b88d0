// What the koi-koi network game uses of the ad-hoc manager, as one small interface (the game gives
// the manager's, the tests a pair of records copied between two games), and the ordered exchange
// of messages over the one 48-byte record each console publishes every frame.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

class AdhocManager;

// The exchange record's bytes.
namespace exchange {
constexpr int kBytes = 48;
constexpr int kCode = 0, kSequence = 1, kPick = 2, kDrawCards = 3, kFieldCards = 6, kHand0 = 14, kHand1 = 24,
              kPlayIndex = 34, kPlayChoice = 35, kDrawnCard = 36, kTurnEnd = 37, kAcknowledged = 38, kMark = 47;
// Every game record carries it: until the other's does, its buffer still holds the lobby's record.
constexpr uint8_t kGameMark = 0x4B;
// Message codes.
enum Code {
  kDealer = 5, kDeal = 8, kRedeal = 10, kReady = 11, kPlayed = 12, kDrawn = 13, kDrawnPlaced = 14, kTurnOver = 15,
  kLeaving = 20, kMatchOver = 24
};
// Turn ends.
constexpr uint8_t kKoikoi = 1, kStop = 2;
constexpr uint8_t kNoChoice = 255;
}  // namespace exchange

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

// Messages in order, none lost, over two records that each side overwrites every frame: a message
// carries a sequence number (byte 1) and stays in the sender's record until the other side's
// record acknowledges it (byte 38); only then does the next one go out. Received messages wait in
// order until the game takes them.
class MessageChannel {
 public:
  using Record = std::array<uint8_t, exchange::kBytes>;

  // Queues a message (its code and payload; the sequence bytes are the channel's).
  void Post(const Record& message);
  // One exchange: takes the other side's record (null: none yet) in and gives the own record to
  // publish. False when the other's record is broken: a sequence that neither repeats nor follows.
  bool Exchange(const uint8_t* other, Record& own);
  // The oldest message not yet taken, if its code is `code`; null when none has arrived. A
  // message of another code marks the channel broken (the flows of both sides run in step, so
  // the next message is always the expected one).
  const uint8_t* Peek(int code);
  // The oldest message not yet taken, whatever its code.
  const uint8_t* PeekAny() const { return inbox_.empty() ? nullptr : inbox_.front().data(); }
  void Pop() { inbox_.pop_front(); }
  // A message of that code has arrived, taken or not behind others.
  bool Holds(int code) const;
  // Everything sent has been acknowledged.
  bool Idle() const { return outbox_.empty() && acked_; }
  bool Broken() const { return !broken_.empty(); }
  const std::string& Fault() const { return broken_; }
  void Break(const std::string& why) {
    if (broken_.empty()) broken_ = why;
  }

 private:
  static uint8_t Next(uint8_t sequence) { return sequence == 255 ? 1 : uint8_t(sequence + 1); }

  std::deque<Record> outbox_, inbox_;
  Record current_{};
  uint8_t sent_ = 0, received_ = 0;
  bool acked_ = true;
  std::string broken_;
};
