// WARS lives worked out again from a module's log of one round, for the runs that play a round to
// its end: every player starts at 99; a crush's damage and a heal go into the pending change at
// once, an attack's damage when its shot lands, some 47 frames after the attack line (a shot sent
// near the round's end may still fly when it ends). At the end each player standing shows
// life + pending between 99 - all damage sent + heals and 99 - the damage sure to have landed +
// heals; a player knocked down shows 0.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace wars_log {

constexpr int kMaxLife = 99;
constexpr int kMaybeFlyingFrames = 72;  // frames before the end an attack's shot may still fly

struct Ledger {
  int sure[5] = {}, maybe[5] = {}, heals[5] = {};
  bool down[5] = {};
};

// `roundLog` runs from the round's first play frame to its end lines.
inline void ExpectLives(const std::string& roundLog, int players) {
  int endFrame = -1;
  const std::size_t end = roundLog.find("dicer: wars end kind ");
  ASSERT_NE(end, std::string::npos) << roundLog;
  ASSERT_EQ(std::sscanf(roundLog.c_str() + end, "dicer: wars end kind %*d winner %*d frames %d", &endFrame), 1);
  struct Sent {
    int frame, receiver, damage;
  };
  std::vector<Sent> sent;
  Ledger l;
  std::istringstream in(roundLog.substr(0, end));
  int frame = 0, a = 0, b = 0, c = 0;
  for (std::string line; std::getline(in, line);) {
    if (std::sscanf(line.c_str(), "dicer: frame %d digest", &a) == 1) frame = a + 1;
    else if (std::sscanf(line.c_str(), "dicer: wars attack %d receiver %d damage %d", &a, &b, &c) == 3) sent.push_back({frame, b, c});
    else if (std::sscanf(line.c_str(), "dicer: wars crush %d damage %d", &a, &b) == 2) l.sure[a] += b;
    else if (std::sscanf(line.c_str(), "dicer: wars heal %d", &a) == 1) ++l.heals[a];
    else if (std::sscanf(line.c_str(), "dicer: wars knock-down %d", &a) == 1) l.down[a] = true;
  }
  for (const Sent& s : sent) (endFrame - s.frame > kMaybeFlyingFrames ? l.sure : l.maybe)[s.receiver] += s.damage;
  std::istringstream lives(roundLog.substr(end));
  int seen = 0;
  for (std::string line; std::getline(lives, line);) {
    int n = 0, life = 0, pending = 0;
    if (std::sscanf(line.c_str(), "dicer: wars life %d: %d pending %d", &n, &life, &pending) != 3) continue;
    ++seen;
    if (l.down[n]) {
      EXPECT_EQ(life, 0) << "player " << n << " was knocked down";
      continue;
    }
    EXPECT_GT(life, 0) << "player " << n << " stands";
    EXPECT_LE(life + pending, kMaxLife - l.sure[n] + l.heals[n]) << "player " << n;
    EXPECT_GE(life + pending, kMaxLife - l.sure[n] - l.maybe[n] + l.heals[n]) << "player " << n;
  }
  EXPECT_EQ(seen, players) << roundLog.substr(end);
}

}  // namespace wars_log
