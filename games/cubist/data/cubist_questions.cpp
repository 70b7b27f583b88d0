// Writes the cube puzzle's question files "remix.cmp" and "attack.cmp" and the 100ATTACK answers
// "cubist_ans/ANS001.DAT" .. "ANS100.DAT" into a folder. It runs the game's rules (the planning
// controller), so it links the game and its engine; the picture writer stays apart because its
// large buffers do not fit the engine's heap.
//   cubist_questions CUBIST_DATA_DIR
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "games/cubist/data/answer_recorder.h"
#include "games/cubist/data/planner.h"
#include "games/cubist/stage/question_format.h"

namespace {

// Questions: kinds drawn from a fixed seed, at least one normal or advantage cube each, some
// records stored raw. Questions of up to 12 cells are played by the planning controller: a
// candidate it clears without losing a row is kept with its turns as the standard (up to 12
// candidates a question); larger ones, and the rare small one no candidate of which was cleared,
// take the rows of the question plus one.
constexpr int kPlannedCells = 12;
constexpr int kCandidates = 12;

cubist::QuestionGrid Candidate(std::mt19937& random, int width, int depth, unsigned normalShare = 78,
                               unsigned advantageShare = 12) {
  cubist::QuestionGrid grid;
  grid.width = width;
  grid.depth = depth;
  const int cells = width * depth;
  bool normal = false;
  for (int i = 0; i < cells; ++i) {
    const unsigned r = random() % 100;
    grid.kinds[i] = r < normalShare                    ? cubist::kNormalCube
                    : r < normalShare + advantageShare ? cubist::kAdvantageCube
                                                       : cubist::kForbiddenCube;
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

// The 100ATTACK questions and their answers: each question is a candidate that the recorder clears
// as a replay would play it (its turns become the standard), with a good share of advantage
// cubes, whose blasts let a wave of up to 72 cubes be captured before it reaches the front.
constexpr int kAttackCandidates = 400;

bool WriteAttack(const std::string& dir) {
  std::mt19937 random(100u);
  std::vector<std::uint8_t> body;
  bool ok = true;
  int tries = 0;
  for (int q = 0; q < 100; ++q) {
    const cubist::QuestionClass& c = cubist::kAttackClassTable[q / 10];
    cubist::data::AnswerRecording answer;
    cubist::QuestionGrid grid;
    int attempt = 0;
    for (; attempt < kAttackCandidates && !answer.cleared; ++attempt) {
      grid = Candidate(random, c.width, c.depth, 50, 47);
      answer = cubist::data::RecordAnswer(grid, q);
    }
    tries += attempt;
    if (!answer.cleared) {
      std::fprintf(stderr, "cubist_questions: no answer clears 100ATTACK question %d\n", q + 1);
      return false;
    }
    grid.standard = std::max(1, answer.turns);
    const std::vector<std::uint8_t> record = cubist::PackQuestion(grid);
    body.insert(body.end(), record.begin(), record.end());
    char name[32];
    std::snprintf(name, sizeof name, "cubist_ans/ANS%03d.DAT", q + 1);
    ok &= WriteFile(dir + name, cubist::data::AnswerFile(answer.pads));
  }
  std::vector<std::uint8_t> file{100, 0};
  file.insert(file.end(), body.begin(), body.end());
  file.push_back(0);
  std::printf("cubist_questions: 100 answers recorded from %d candidates\n", tries);
  return ok && WriteFile(dir + "attack.cmp", file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cubist_questions CUBIST_DATA_DIR\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  std::filesystem::create_directories(dir + "cubist_ans");
  int planned = 0;
  bool ok = WriteFile(dir + "remix.cmp",
                      QuestionFile(cubist::kNormalClassTable, cubist::kNormalClasses, 20240611u, &planned));
  std::printf("cubist_questions: %d questions cleared by the planning controller\n", planned);
  ok = WriteAttack(dir) && ok;
  return ok ? 0 : 1;
}
