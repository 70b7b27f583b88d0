// The cube puzzle's question classes and the record format of its question files ("remix.cmp",
// "attack.cmp"): a 16-bit count, the records in class order, a zero byte. Shared by the game's
// readers and the disc writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cubist {

// One size class: width x depth cells, count questions (-1 ends a table).
struct QuestionClass {
  std::int8_t width;
  std::int8_t depth;
  std::uint8_t pad[2];
  std::int16_t count;
};

constexpr int kNormalClasses = 20;
constexpr int kAttackClasses = 10;
extern const QuestionClass kNormalClassTable[kNormalClasses + 1];
extern const QuestionClass kAttackClassTable[kAttackClasses + 1];

constexpr int kMaxCells = 108;      // room of a decoded grid
constexpr int kMaxCodeBytes = 32;   // longest packed number

// Cell kinds of a question.
enum CubeKind : std::uint8_t { kNormalCube = 0, kAdvantageCube = 1, kForbiddenCube = 2 };

// A decoded question: the standard turn count and one kind per cell, row-major.
struct QuestionGrid {
  int width = 0, depth = 0;
  int standard = 0;
  std::uint8_t kinds[kMaxCells] = {};
};

// A packed record: length byte 1 + n, then E = (standard - 1) + w x d x K as n little-endian
// bytes, K the base-3 number of the kinds with the first cell most significant.
std::vector<std::uint8_t> PackQuestion(const QuestionGrid& grid);
// A raw record: length byte -(2 + w x d), the standard, one kind byte per cell.
std::vector<std::uint8_t> RawQuestion(const QuestionGrid& grid);

// Decodes a record of `available` bytes for a w x d question into grid (standard and kinds).
// A record that runs past the available bytes, or a packed one over 32 code bytes, decodes as
// E = 0: all normal cubes, standard 1.
void DecodeQuestion(const std::uint8_t* record, std::size_t available, int width, int depth,
                    QuestionGrid* grid);

// Offsets of the records of a question file from its first record: count + 1 entries, the walk
// stopping at a zero length byte, at the count and at the end of the file; entries not reached
// stay 0. Returns the count read from the file (0 when the file is shorter than its header).
int QuestionOffsets(const std::uint8_t* file, std::size_t size, std::vector<std::uint32_t>* offsets);

}  // namespace cubist
