// What two consoles exchange in a network game: the room record each one announces while they
// find each other, and the 48-byte record each one writes into its game-mode buffer every frame.
// Both travel between consoles, so they are written and read byte by byte (little-endian,
// unaligned) and a reader refuses values the set-up's tables or the match could not index.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "table/shogi/engine/shogi_engine.h"
#include "table/shogi/game/match_options.h"

namespace shogi {

// The room record: a 14-byte UTF-16 nickname (at most 6 characters and a terminator), 2 zero
// bytes, then the announcing console's ten set-up values as int32.
constexpr size_t kRoomRecordBytes = 56;
constexpr int kNicknameUnits = 7;
using RoomRecordBytes = std::array<uint8_t, kRoomRecordBytes>;
using Nickname = std::array<uint16_t, kNicknameUnits>;  // zero-filled

struct RoomRecord {
  Nickname nickname{};
  MatchOptions values{};  // side, help, promotion, handicaps, take-back page, characters, mode, 0
};

RoomRecordBytes WriteRoomRecord(const RoomRecord& room);
// Null for a short record or values outside the set-up's ranges (the take-back row holds its
// page index 0-3 here, the mode is 2 for a host, 3 for a guest); the nickname is cut at 7 units.
std::optional<RoomRecord> ReadRoomRecord(const uint8_t* data, size_t bytes);

// The messages of the move exchange.
enum NetMessage : int32_t {
  kNetWaiting = 6,      // waiting for the other's move
  kNetMoved = 7,        // this console has moved: move and sequence are new
  kNetReceived = 8,     // the other's move has been applied
  kNetTurn = 9,         // this console's turn, its clock running in seconds
  kNetGameOver = 10,    // this console has resigned
  kNetQuit = 11,        // quit request
  kNetQuitAck = 12,     // quit acknowledged
};
bool IsNetMessage(int32_t message);

// The ready byte of the start handshake.
enum NetReady : uint8_t { kReadyHost = 1, kReadyGuest = 2, kReadyMatch = 4 };

constexpr size_t kNetRecordBytes = 48;
constexpr size_t kShogiMoveBytes = 20;
using NetRecordBytes = std::array<uint8_t, kNetRecordBytes>;
// The largest clock shown for the other console: 99:59:59 less a second, in seconds.
constexpr int32_t kMaxShownSeconds = 359999;

struct NetMoveRecord {
  int32_t message = 0;
  int32_t rouletteFace = 0;     // 0 or 1, the host's face while the turn order is drawn
  int32_t rouletteDecided = 0;  // 1 once the host's player has stopped the roulette
  int32_t sequence = 0;         // the sender's history count at its last move or acknowledgement
  int32_t seconds = 0;          // the sender's player's time used, in seconds
  ShogiMove move = NoMove();    // the sender's last history record
  uint8_t ready = 0;            // NetReady
};

NetRecordBytes WriteNetRecord(const NetMoveRecord& record);
// Every field as sent (the exchange decides what it accepts); null only for a short buffer.
std::optional<NetMoveRecord> ReadNetRecord(const uint8_t* data, size_t bytes);

void WriteShogiMove(const ShogiMove& move, uint8_t* out);  // 20 bytes
ShogiMove ReadShogiMove(const uint8_t* in);

// The other console's move (7) or resignation (10) may be committed only as the very next record
// of the history, and a move only as a legal move of the side to move; `legal` receives the
// engine's own record of it. False means the peer is out of step: the link is treated as lost.
bool AcceptRemote(ShogiEngine& engine, const NetMoveRecord& other, ShogiMove& legal);

// The other console's clock as it may be shown.
int32_t ShownRemoteSeconds(int32_t seconds);

}  // namespace shogi
