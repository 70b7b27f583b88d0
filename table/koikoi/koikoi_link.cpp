/*
 * Carries the game's 48-byte records through the ad-hoc manager and builds ordered messaging on
 * top of them. Post queues a message, Exchange trades one record each way, and the game reads
 * arrivals with Peek and removes them with Pop.
 */
#include "table/koikoi/koikoi_link.h"

#include <algorithm>

#include "table/engine/net/adhoc_manager.h"

void AdhocKoikoiLink::Update() { manager_->Update(1); }
int AdhocKoikoiLink::GetState() const { return manager_->GetState(); }
void AdhocKoikoiLink::Sync() { manager_->SyncGameMode(); }

void AdhocKoikoiLink::Send(const uint8_t* record) {
  manager_->SetLocalData(record, exchange::kBytes);
  manager_->UpdateMaster();
}

const uint8_t* AdhocKoikoiLink::GetMember(int index) {
  if (manager_->GetState() != AdhocManager::kInGame) return nullptr;
  const GameModeMember* member = manager_->GetMemberRecord(index);
  // Callers read a whole record from the pointer without a length, so a shorter buffer counts as
  // no record.
  if (!member || member->BufferSize() < kGameModeHeaderSize + exchange::kBytes) return nullptr;
  return static_cast<const uint8_t*>(manager_->GetMemberData(index));
}

int AdhocKoikoiLink::GetLocalIndex() const { return manager_->GetLocalIndex(); }
bool AdhocKoikoiLink::IsMemberLost(int index) { return manager_->IsMemberFlagSet(index) != 0; }
void AdhocKoikoiLink::SetControlFlag(int value) { manager_->SetControlFlag(value); }
void AdhocKoikoiLink::Leave() { manager_->Leave(); }

void MessageChannel::Post(const Record& message) { outbox_.push_back(message); }

bool MessageChannel::Exchange(const uint8_t* other, Record& own) {
  if (other && other[exchange::kMark] == exchange::kGameMark) {
    const uint8_t sequence = other[exchange::kSequence];
    // Both sides start at 0 and Next wraps 255 to 1, so 0 means nothing sent yet and passes as a
    // repeat.
    if (sequence == Next(received_)) {
      inbox_.emplace_back();
      std::copy(other, other + exchange::kBytes, inbox_.back().begin());
      received_ = sequence;
    } else if (sequence != received_) {
      Break("message " + std::to_string(sequence) + " after " + std::to_string(received_));
    }
    acked_ = other[exchange::kAcknowledged] == sent_;
  }
  // Runs after the acknowledgement is read, so the next message can leave in the same exchange.
  if (acked_ && !outbox_.empty()) {
    current_ = outbox_.front();
    outbox_.pop_front();
    sent_ = Next(sent_);
    current_[exchange::kSequence] = sent_;
    acked_ = false;
  }
  // Stamped on repeats too, since received_ may have moved on while the message waited.
  current_[exchange::kAcknowledged] = received_;
  current_[exchange::kMark] = exchange::kGameMark;
  own = current_;
  return !Broken();
}

// The pointer leads into the inbox and dies with Pop: copy what is needed first.
const uint8_t* MessageChannel::Peek(int code) {
  if (inbox_.empty()) return nullptr;
  const uint8_t* message = inbox_.front().data();
  if (message[exchange::kCode] == code) return message;
  Break("code " + std::to_string(message[exchange::kCode]) + " where " + std::to_string(code) + " was due");
  return nullptr;
}

bool MessageChannel::Holds(int code) const {
  return std::any_of(inbox_.begin(), inbox_.end(), [code](const Record& m) { return m[exchange::kCode] == code; });
}
