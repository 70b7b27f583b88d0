/*
 * Turns cube grids into compact byte records and back, and finds where each record starts in a
 * file of them. A packed record treats the grid as one large base-3 number, with the standard
 * value folded in last, so decoding divides the parts off in reverse order. The sign of the first
 * byte selects between this form and a raw one with a byte per cell. The offset walk relies on the
 * same byte to step from record to record.
 */
#include "games/cubist/stage/question_format.h"

#include <cstring>

namespace cubist {

const QuestionClass kNormalClassTable[kNormalClasses + 1] = {
    {4, 2, {}, 400}, {4, 3, {}, 400}, {4, 4, {}, 400}, {4, 5, {}, 600}, {4, 6, {}, 600},
    {5, 5, {}, 610}, {5, 6, {}, 610}, {5, 7, {}, 608}, {5, 8, {}, 525}, {6, 6, {}, 616},
    {6, 7, {}, 613}, {6, 8, {}, 611}, {6, 9, {}, 513}, {7, 7, {}, 611}, {7, 8, {}, 608},
    {7, 9, {}, 607}, {7, 10, {}, 212}, {8, 9, {}, 202}, {8, 10, {}, 209}, {9, 10, {}, 124},
    {0, 0, {}, -1}};

const QuestionClass kAttackClassTable[kAttackClasses + 1] = {
    {4, 6, {}, 10}, {5, 6, {}, 10}, {5, 7, {}, 10}, {5, 8, {}, 10}, {6, 7, {}, 10},
    {6, 8, {}, 10}, {6, 9, {}, 10}, {7, 8, {}, 10}, {7, 9, {}, 10}, {8, 9, {}, 10},
    {0, 0, {}, -1}};

namespace {

// A little-endian number of 32 bytes.
struct BigNumber {
  std::uint8_t bytes[kMaxCodeBytes] = {};

  // Works from the lowest byte up in one pass. A carry beyond the top byte is dropped, so the
  // number must fit in the array.
  void MultiplyAdd(unsigned factor, unsigned addend) {
    unsigned carry = addend;
    for (std::uint8_t& b : bytes) {
      unsigned v = b * factor + carry;
      b = std::uint8_t(v);
      carry = v >> 8;
    }
  }
  // Divides in place; returns the remainder.
  unsigned Divide(unsigned divisor) {
    // Long division from the top byte down. The rest is always below the divisor, so each quotient
    // fits in a byte; the divisor must not be zero.
    unsigned rest = 0;
    for (int i = kMaxCodeBytes - 1; i >= 0; --i) {
      unsigned v = rest << 8 | bytes[i];
      bytes[i] = std::uint8_t(v / divisor);
      rest = v % divisor;
    }
    return rest;
  }
  int Length() const {
    int n = kMaxCodeBytes;
    while (n > 0 && bytes[n - 1] == 0) --n;
    return n;
  }
};

}  // namespace

std::vector<std::uint8_t> PackQuestion(const QuestionGrid& grid) {
  const int cells = grid.width * grid.depth;
  BigNumber number;
  for (int i = 0; i < cells; ++i) number.MultiplyAdd(3, grid.kinds[i]);
  // The standard must lie in 1 to cells to survive the trip: with 8 cells, a standard of 3 is
  // stored as number * 8 + 2.
  number.MultiplyAdd(unsigned(cells), unsigned(grid.standard - 1));
  const int n = number.Length();
  std::vector<std::uint8_t> out(std::size_t(1 + n));
  out[0] = std::uint8_t(1 + n);
  std::copy(number.bytes, number.bytes + n, out.begin() + 1);
  return out;
}

std::vector<std::uint8_t> RawQuestion(const QuestionGrid& grid) {
  const int cells = grid.width * grid.depth;
  std::vector<std::uint8_t> out(std::size_t(2 + cells));
  // A negative length marks the raw form: 8 cells give -10, stored as 246.
  out[0] = std::uint8_t(-(2 + cells));
  out[1] = std::uint8_t(grid.standard);
  std::copy(grid.kinds, grid.kinds + cells, out.begin() + 2);
  return out;
}

void DecodeQuestion(const std::uint8_t* record, std::size_t available, int width, int depth,
                    QuestionGrid* grid) {
  const int cells = width * depth;
  grid->width = width;
  grid->depth = depth;
  // Rejected input leaves this blank grid with standard 1.
  std::memset(grid->kinds, 0, sizeof grid->kinds);
  grid->standard = 1;
  if (!record || available == 0 || cells <= 0 || cells > kMaxCells) return;
  const int length = static_cast<std::int8_t>(record[0]);
  if (length < 0) {
    if (std::size_t(2 + cells) > available) return;
    grid->standard = record[1];
    std::memcpy(grid->kinds, record + 2, std::size_t(cells));
    return;
  }
  const int code = length - 1;
  BigNumber number;
  // A code that is too long or cut short leaves the number at zero, which decodes to standard 1
  // and all cells 0.
  if (code <= kMaxCodeBytes && code >= 0 && std::size_t(length) <= available) {
    std::memcpy(number.bytes, record + 1, std::size_t(code));
  }
  grid->standard = int(number.Divide(unsigned(cells))) + 1;
  // PackQuestion put cell 0 in first, so the last cell comes out first.
  for (int i = cells - 1; i >= 0; --i) grid->kinds[i] = std::uint8_t(number.Divide(3));
}

int QuestionOffsets(const std::uint8_t* file, std::size_t size, std::vector<std::uint32_t>* offsets) {
  if (size < 2) {
    offsets->assign(1, 0);
    return 0;
  }
  const int count = file[0] | file[1] << 8;
  offsets->assign(std::size_t(count) + 1, 0);
  const std::uint8_t* first = file + 2;
  const std::size_t body = size - 2;
  std::size_t at = 0;
  // Offsets count from the byte after the two-byte count. Lengths 5 and -10 give offsets 0 and 5.
  // A zero length ends the walk, since it could not advance, and entries not reached stay 0 while
  // the full count is still returned.
  for (int i = 0; i < count && at < body && first[at] != 0; ++i) {
    (*offsets)[std::size_t(i)] = std::uint32_t(at);
    const int length = static_cast<std::int8_t>(first[at]);
    at += std::size_t(length < 0 ? -length : length);
  }
  return count;
}

}  // namespace cubist
