// A table-tennis match as its host log tells it, replayed by the rules of the game: the single
// match's checker and the two-console test read their logs with it.
#pragma once

#include <istream>
#include <string>
#include <vector>

// One point as the log tells it: the score after it, the games before it, its server and the
// side the miss trace blamed (-1 when there was none: a toss that fell).
struct TsLoggedPoint {
  int points[2], games[2], server, blamed;
};

struct TsLoggedMatch {
  std::vector<TsLoggedPoint> points;
  std::string result;  // the last "1P勝ち" or "2P勝ち" line, empty without one
};

TsLoggedMatch tsReadLoggedMatch(std::istream& log);

struct TsReplay {
  int games[2] = {0, 0};            // games won by each side
  std::vector<std::string> faults;  // where the log departs from the rules, point by point
};

// Each point adds one to a side, the side a trace blamed (or the server whose toss fell) losing
// it; the server passes every two points and every point from 10-10 on, and each game after the
// first opens with the player who did not serve first.
TsReplay tsReplayPoints(const std::vector<TsLoggedPoint>& points);
