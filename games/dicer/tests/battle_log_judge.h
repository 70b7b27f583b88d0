// The BATTLE judge worked out again from a module's log, for the runs that play a round to its end:
// each square's face as the logged gains and losses leave it must be the face the round's end
// shows there (a face still flying shows negative and does not count); a full row wins over one
// that is not, otherwise the larger sum of landed faces; equal sums draw.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace battle_log {

// The first capture of every match of `pattern` in `log`, in order.
inline std::vector<std::string> Matches(const std::string& log, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(log.begin(), log.end(), re); it != std::sregex_iterator(); ++it)
    found.push_back((*it)[1].str());
  return found;
}

struct Judged {
  int result;   // 0 the left player, 1 the right one, 2 a draw
  int sums[2];  // the landed faces of each row
};

// `log` holds one round: its rights lines and the two row lines of its end; `squares` are the
// rows' open squares.
inline Judged JudgeAgain(const std::string& log, const int squares[2]) {
  constexpr int kBlocked = 7;
  int rebuilt[2][7] = {};
  for (const std::string& line : Matches(log, "dicer: battle right (player \\d face \\d square \\d (?:gained|lost))")) {
    int p = 0, face = 0, square = 0;
    char how[8] = {};
    EXPECT_EQ(std::sscanf(line.c_str(), "player %d face %d square %d %7s", &p, &face, &square, how), 4) << line;
    rebuilt[p][square] = std::string(how) == "gained" ? face : 0;
  }
  Judged j{};
  bool full[2];
  for (int p = 0; p < 2; ++p) {
    const std::vector<std::string> row = Matches(log, "dicer: battle row " + std::to_string(p) + ": ([-0-9 ]+)");
    EXPECT_EQ(row.size(), 1u) << log;
    std::istringstream in(row.empty() ? "" : row[0]);
    full[p] = true;
    for (int i = 1; i <= 6; ++i) {
      int shown = 0;
      in >> shown;
      EXPECT_EQ(shown == kBlocked, i > squares[p]) << "player " << p << " square " << i;
      if (shown == kBlocked) continue;
      EXPECT_EQ(std::abs(shown), rebuilt[p][i]) << "player " << p << " square " << i;
      full[p] = full[p] && shown > 0;
      j.sums[p] += shown > 0 ? shown : 0;
    }
  }
  j.result = full[0] != full[1] ? (full[0] ? 0 : 1) : j.sums[0] > j.sums[1] ? 0 : j.sums[1] > j.sums[0] ? 1 : 2;
  return j;
}

// The round's end line "battle end result R perfect P sums A B ..." checked against the judge
// worked out again; a missing line fails.
inline void ExpectJudged(const std::string& roundLog, const int squares[2]) {
  const std::vector<std::string> ends = Matches(roundLog, "dicer: (battle end .*)");
  ASSERT_EQ(ends.size(), 1u) << roundLog;
  int result = -1, perfect = -1, sums[2] = {-1, -1};
  ASSERT_EQ(std::sscanf(ends[0].c_str(), "battle end result %d perfect %d sums %d %d", &result, &perfect, &sums[0], &sums[1]), 4);
  const Judged judged = JudgeAgain(roundLog, squares);
  EXPECT_EQ(judged.result, result) << ends[0];
  EXPECT_EQ(judged.sums[0], sums[0]) << ends[0];
  EXPECT_EQ(judged.sums[1], sums[1]) << ends[0];
  const bool timeUp = ends[0].find("time up") != std::string::npos;
  EXPECT_EQ(ends[0].find("frames 5401") != std::string::npos, timeUp) << "time up at the round's end only:\n" << ends[0];
  if (timeUp) {
    EXPECT_EQ(perfect, 0) << "time up never gives PERFECT";
  }
}

}  // namespace battle_log
