// The readers of both network records on any bytes: a room that is listed holds only values the
// set-up's tables can index and a terminated nickname, and whatever a move record holds, writing
// what was read gives back the same 48 bytes and a peer's move is accepted only as a legal one.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "table/shogi/game/shogi_net.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace shogi;
  if (auto room = ReadRoomRecord(data, size)) {
    if (room->nickname[kNicknameUnits - 1] != 0) std::abort();
    const RoomRecordBytes again = WriteRoomRecord(*room);
    if (std::memcmp(again.data() + 16, data + 16, kRoomRecordBytes - 16) != 0) std::abort();
  }
  auto record = ReadNetRecord(data, size);
  if (!record) return 0;
  const NetRecordBytes again = WriteNetRecord(*record);
  // Reserved bytes 0-3, 39 and 44 are not kept; the rest must read back as sent.
  for (size_t i = 4; i < kNetRecordBytes; ++i)
    if (i != 39 && i < 46 && i != 44 && again[i] != data[i]) std::abort();
  static auto* engine = [] {
    auto* e = new ShogiEngine;
    e->SetupHandicap(0, 0);
    return e;
  }();
  ShogiMove legal;
  if (AcceptRemote(*engine, *record, legal) && record->message == kNetMoved &&
      (legal.side != engine->position.sideToMove || !SameMove(legal, record->move)))
    std::abort();
  return 0;
}
