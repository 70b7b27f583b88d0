// The block every console of an ad-hoc table posts for the others: a header (what it carries,
// the post or acknowledgement phase, the round state reached, one acknowledgement byte per
// member) and 20 payload words. One codec writes and reads it; every value read from another
// console is range-checked here, so that the flow never applies a value no console could write.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

constexpr size_t kSyncBlockBytes = 96;
constexpr int kSyncWords = 20;
constexpr size_t kSyncPayloadOffset = 7;  // bytes; the words are little endian and unaligned
using SyncBytes = std::array<uint8_t, kSyncBlockBytes>;

enum SyncKind : uint8_t {
  kSyncStep = 0, kSyncSeatDraw = 1, kSyncDealerRolls = 2, kSyncWallBreak = 3, kSyncDeal = 4, kSyncHandValues = 5,
  kSyncOwnTurn = 7, kSyncAnswer = 8, kSyncDrawnTile = 9
};
enum SyncPhase : uint8_t {
  kSyncIdle = 0, kSyncReady = 1, kSyncPost = 2, kSyncAcknowledge = 3, kSyncConfirm = 4, kSyncRelease = 5, kSyncClose = 9
};

struct RoundSyncBlock {
  // A block with this header and the rest cleared.
  static RoundSyncBlock Header(uint8_t kind, uint8_t phase, uint8_t step) {
    RoundSyncBlock block;
    block.kind = kind;
    block.phase = phase;
    block.step = step;
    return block;
  }

  uint8_t kind = kSyncStep;
  uint8_t phase = kSyncIdle;
  uint8_t step = 0;      // the round state the writer has reached or announces
  uint8_t acks[4] = {};  // 1: member m has taken the values over
  int32_t words[kSyncWords] = {};
};

SyncBytes WriteSyncBlock(const RoundSyncBlock& block);
// Nothing for a block of another size or with a header no console writes.
std::optional<RoundSyncBlock> ReadSyncBlock(const uint8_t* data, size_t size);

// What the host hands every console when a hand starts (payload words 0-6).
struct HandValues {
  int32_t roundIndex = 0;  // 0-15
  int32_t honba = 0;
  int32_t deposits = 0;    // riichi sticks on the table
  int32_t points[4] = {};  // by member slot
};
constexpr int32_t kMaxHonba = 255;
constexpr int32_t kTablePoints = 100000;  // points plus 1,000 a deposit, at every hand start

void WriteHandValues(RoundSyncBlock& block, const HandValues& values);
// Nothing unless the block posts hand values within their ranges that add up to the table's points.
std::optional<HandValues> ReadHandValues(const RoundSyncBlock& block);

// Two dice in one word: first | second << 3.
int32_t PackRolls(int first, int second);
std::optional<std::pair<int, int>> ReadRolls(int32_t word);

// Payload byte i (0-79) of the words, little endian.
uint8_t PayloadByte(const RoundSyncBlock& block, int index);
void SetPayloadByte(RoundSyncBlock& block, int index, uint8_t value);

// The dealer decision's two rolls (payload bytes 1 and 2, packed) and the dealer they name (byte 3).
struct DealerRolls {
  std::pair<int, int> rolls[2];
  int dealer = 0;
};
void WriteDealerRolls(RoundSyncBlock& block, const DealerRolls& rolls);
// Nothing unless both rolls are dice and the dealer is the one they name.
std::optional<DealerRolls> ReadDealerRolls(const RoundSyncBlock& block);

// The wall-break roll (payload byte 1, packed) and the broken seat (byte 2, 255 for none).
struct WallBreak {
  std::pair<int, int> roll;
  int brokenSeat = -1;
};
void WriteWallBreak(RoundSyncBlock& block, const WallBreak& values);
std::optional<WallBreak> ReadWallBreak(const RoundSyncBlock& block);

// The deal: the display flag (payload byte 1) and the wall indexes of the dealt positions
// (bytes 2-54), the dead wall (bytes 55-68) and the last live position (byte 69), whose tile
// turns the fifth ura indicator.
struct DealOrder {
  static constexpr int kDealt = 53, kDead = 14;
  uint8_t displayFlag = 0;
  uint8_t dealt[kDealt] = {};
  uint8_t dead[kDead] = {};
  uint8_t lastLive = 0;
};
void WriteDealOrder(RoundSyncBlock& block, const DealOrder& deal);
// Nothing unless the flag is 0 or 1; the wall refuses indexes outside it or named twice.
std::optional<DealOrder> ReadDealOrder(const RoundSyncBlock& block);

// The seat draw (kind 1, step 2) goes by stages in payload byte 0: the host posts the arrangement
// (1), the players draw (3), the computers draw (5), every tile is drawn (6), the host hands out
// the seat numbers (7) and finishes (8). Payload bytes 2-5 hold the wind lying at each position,
// 6-9 the slot id of the player who took it, 10-13 every slot's seat number.
enum SeatDrawStage : uint8_t {
  kSeatArrangement = 1, kSeatHumanDraws = 3, kSeatAutomaticDraws = 5, kSeatAllDrawn = 6, kSeatNumbersStage = 7,
  kSeatFinishing = 8
};
// Payload byte 0 of a seat-draw block; 0 for a block of another kind.
uint8_t SeatStage(const RoundSyncBlock& block);
// A player on another console draws the position in payload byte 1 (phase 3, stage 3).
void WriteSeatPick(RoundSyncBlock& block, int position);
bool IsSeatPick(const RoundSyncBlock& block);
// Nothing unless the block is a pick of one of the four positions.
std::optional<int> ReadSeatPick(const RoundSyncBlock& block);
void WriteSeatNumbers(RoundSyncBlock& block, const int seatBySlot[4]);
// Nothing unless the four numbers are the four seats, each once.
std::optional<std::array<int, 4>> ReadSeatNumbers(const RoundSyncBlock& block);
// The host's seat-draw table, posted at the stages 1, 3, 5 and 6: the wind lying at each position
// and the slot id of the player who took it (kFreeWind while it lies face down).
struct SeatTable {
  static constexpr int kFreeWind = 255;
  std::array<int, 4> winds{};
  std::array<int, 4> owners{};
};
void WriteSeatTable(RoundSyncBlock& block, uint8_t stage, const SeatTable& table);
// Nothing unless the winds are the four winds once each and no player took two tiles.
std::optional<SeatTable> ReadSeatTable(const RoundSyncBlock& block);
// The block posts a seat-draw table, whatever its values.
bool IsSeatTablePost(const RoundSyncBlock& block);

// The tile the host drew for the seat on turn (payload byte 0): a kind, with the red bit on fives.
std::optional<int> ReadDrawnTile(const RoundSyncBlock& block);

// A seat's own-turn decision from a posted decision block (kind 7, phase 2, step 9) in payload word
// `slot`: a discard or riichi of a hand position, a kan of a kind, tsumo or an abortive draw.
std::optional<int32_t> ReadTurnDecision(const RoundSyncBlock& block, int slot);
// A seat's answer to a discard from a posted answer block (kind 8, phase 2): pass, ron, kan, pon
// or chi (with the red-five bit).
std::optional<int32_t> ReadAnswer(const RoundSyncBlock& block, int slot);
