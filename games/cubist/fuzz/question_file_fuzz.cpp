// Fuzz target of the question files: the offset walk and the decoding of every record it finds,
// each for the size of a class.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "games/cubist/stage/question_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint32_t> offsets;
  const int count = cubist::QuestionOffsets(data, size, &offsets);
  for (int i = 0; i < count && size > 2; ++i) {
    const std::size_t at = offsets[std::size_t(i)];
    if (at >= size - 2) continue;
    const cubist::QuestionClass& c = cubist::kNormalClassTable[i % cubist::kNormalClasses];
    cubist::QuestionGrid grid;
    cubist::DecodeQuestion(data + 2 + at, size - 2 - at, c.width, c.depth, &grid);
  }
  return 0;
}
