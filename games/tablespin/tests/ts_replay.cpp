/*
 * Parses a match log into points, then replays them against a score, server and game count of its
 * own. Faults are collected rather than stopping the replay, so one run can list several.
 */
#include "games/tablespin/tests/ts_replay.h"

#include <cstdio>

TsLoggedMatch tsReadLoggedMatch(std::istream& log) {
  TsLoggedMatch out;
  std::string line;
  // The miss line comes before its score line, so the side is kept until the next score takes it
  // and resets it.
  int blamed = -1;
  while (std::getline(log, line)) {
    TsLoggedPoint p{};
    int server = 0;
    if (std::sscanf(line.c_str(), "score %d-%d games %d-%d server %dP", &p.points[0], &p.points[1], &p.games[0],
                    &p.games[1], &server) == 5) {
      p.server = server - 1;
      p.blamed = blamed;
      out.points.push_back(p);
      blamed = -1;
    } else if (line.size() > 2 && (line.rfind("1P", 0) == 0 || line.rfind("2P", 0) == 0)) {
      const std::string what = line.substr(2);
      if (what == "勝ち") out.result = line;
      else if (what == "空振り" || what == "アウト" || what == "ネット") blamed = line[0] - '1';
    }
  }
  return out;
}

namespace {
// 11-9 and 12-10 win, 11-10 and 12-11 play on, and 13 wins at any score.
bool GameWon(int s, int o) { return s > 12 || (s == 12 && o < 11) || (s == 11 && o < 10); }
}  // namespace

TsReplay tsReplayPoints(const std::vector<TsLoggedPoint>& points) {
  TsReplay r;
  if (points.empty()) {
    r.faults.push_back("no point in the log");
    return r;
  }
  int score[2] = {0, 0};
  const int first = points[0].server;
  int server = first, deuce = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const TsLoggedPoint& p = points[i];
    const std::string at = "point " + std::to_string(i + 1);
    // Compared before this point can add a game, as the log gives the games before it.
    if (p.games[0] != r.games[0] || p.games[1] != r.games[1]) r.faults.push_back(at + ": games differ from the replay");
    if (p.server != server) r.faults.push_back(at + ": served by the wrong player");
    // Anything but a 1P gain is taken as 2P's; the next check catches a score that fits neither.
    const int scorer = p.points[0] == score[0] + 1 ? 0 : 1;
    if (p.points[scorer] != score[scorer] + 1 || p.points[1 - scorer] != score[1 - scorer])
      r.faults.push_back(at + ": not one point");
    score[scorer] += 1;
    const int loser = p.blamed >= 0 ? p.blamed : p.server;
    if (loser != 1 - scorer) r.faults.push_back(at + ": the point went to the side that missed");
    if (GameWon(score[scorer], score[1 - scorer])) {
      r.games[scorer] += 1;
      score[0] = score[1] = 0;
      deuce = 0;
      server = 1 - first;
      continue;
    }
    // 1-0 keeps the server and 1-1 passes it; once 10-10 is reached, 11-10 passes it too.
    if (score[0] == 10 && score[1] == 10) deuce = 1;
    if (deuce || (score[0] + score[1]) % 2 == 0) server = 1 - server;
  }
  return r;
}
