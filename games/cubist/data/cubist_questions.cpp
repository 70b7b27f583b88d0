// Writes the cube puzzle's question files "remix.cmp" and "attack.cmp" into a folder. It runs the
// game's rules (the planning controller), so it links the game and its engine; the picture writer
// stays apart because its large buffers do not fit the engine's heap.
//   cubist_questions CUBIST_DATA_DIR
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "games/cubist/data/planner.h"
#include "games/cubist/question_format.h"

namespace {

// Questions: kinds drawn from a fixed seed, at least one normal or advantage cube each, some
// records stored raw. Questions of up to 12 cells are played by the planning controller: a
// candidate it clears without losing a row is kept with its turns as the standard (up to 12
// candidates a question); larger ones, and the rare small one no candidate of which was cleared,
// take the rows of the question plus one.
constexpr int kPlannedCells = 12;
constexpr int kCandidates = 12;

cubist::QuestionGrid Candidate(std::mt19937& random, int width, int depth) {
  cubist::QuestionGrid grid;
  grid.width = width;
  grid.depth = depth;
  const int cells = width * depth;
  bool normal = false;
  for (int i = 0; i < cells; ++i) {
    const unsigned r = random() % 100;
    grid.kinds[i] = r < 78 ? cubist::kNormalCube : r < 90 ? cubist::kAdvantageCube : cubist::kForbiddenCube;
    normal |= grid.kinds[i] != cubist::kForbiddenCube;
  }
  if (!normal) grid.kinds[0] = cubist::kNormalCube;
  grid.standard = depth + 1;
  return grid;
}

std::vector<std::uint8_t> QuestionFile(const cubist::QuestionClass* classes, int count, unsigned seed,
                                       int* planned) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> body;
  int total = 0;
  for (int c = 0; c < count; ++c) {
    for (int q = 0; q < classes[c].count; ++q) {
      const int w = classes[c].width, d = classes[c].depth;
      cubist::QuestionGrid grid = Candidate(random, w, d);
      for (int attempt = 0; w * d <= kPlannedCells && attempt < kCandidates; ++attempt) {
        const cubist::data::PlanResult plan = cubist::data::PlayQuestion(grid, d + 12);
        if (plan.cleared && plan.turns >= 1 && plan.turns <= w * d) {
          grid.standard = plan.turns;
          ++*planned;
          break;
        }
        if (attempt + 1 < kCandidates) grid = Candidate(random, w, d);
      }
      const std::vector<std::uint8_t> record =
          q % 7 == 3 ? cubist::RawQuestion(grid) : cubist::PackQuestion(grid);
      body.insert(body.end(), record.begin(), record.end());
      ++total;
    }
  }
  std::vector<std::uint8_t> file{std::uint8_t(total), std::uint8_t(total >> 8)};
  file.insert(file.end(), body.begin(), body.end());
  file.push_back(0);
  return file;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) std::fprintf(stderr, "cubist_questions: cannot write %s\n", path.c_str());
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cubist_questions CUBIST_DATA_DIR\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  int planned = 0;
  bool ok = WriteFile(dir + "remix.cmp",
                      QuestionFile(cubist::kNormalClassTable, cubist::kNormalClasses, 20240611u, &planned));
  ok &= WriteFile(dir + "attack.cmp",
                  QuestionFile(cubist::kAttackClassTable, cubist::kAttackClasses, 100u, &planned));
  std::printf("cubist_questions: %d questions cleared by the planning controller\n", planned);
  return ok ? 0 : 1;
}
