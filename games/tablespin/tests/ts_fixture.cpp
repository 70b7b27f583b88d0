/*
 * Runs the rally one frame at a time and records what it reports through its hooks. The recorders
 * are static, so they outlive a test and Start has to empty them.
 */
#include "games/tablespin/tests/ts_fixture.h"

#include "engine/kit/kitrandom.h"

std::vector<int> TsMatchTest::sounds;
std::vector<std::string> TsMatchTest::traces;
std::vector<int> TsMatchTest::afterimage;
int TsMatchTest::endCalls = 0;

void TsMatchTest::SetUp() {
  kitMtSeed(20261218);
  tableMatch = TableMatch{};
  tsHooks = TsHooks{};
  tsHooks.sound = [](int n) { sounds.push_back(n); };
  tsHooks.trace = [](const char* t) { traces.emplace_back(t); };
  tsHooks.afterimage = [](int a) { afterimage.push_back(a); };
  tsHooks.endMatch = [] { ++endCalls; };
  Start();
}

void TsMatchTest::TearDown() { tsHooks = TsHooks{}; }

void TsMatchTest::Start(int mode, int length, int difficulty) {
  tsStartMatch(mode, length, difficulty);
  // Emptied after the match starts, so nothing recorded during the start is left for the test.
  sounds.clear();
  traces.clear();
  afterimage.clear();
  endCalls = 0;
}

void TsMatchTest::Frame(std::uint32_t pressed1, std::uint32_t held1, std::uint32_t pressed2, std::uint32_t held2) {
  // A press counts as held too, so callers need not pass it twice.
  tsPads[0] = {held1 | pressed1, pressed1};
  tsPads[1] = {held2 | pressed2, pressed2};
  tsRunRally();
}

int TsMatchTest::FramesInState(int limit) {
  const int state = tableMatch.rallyState;
  int n = 0;
  // The frame that leaves the state is counted; a return equal to limit may mean it never changed.
  while (tableMatch.rallyState == state && n < limit) {
    Frame();
    ++n;
  }
  return n;
}

void TsMatchTest::Jump(int state) {
  tableMatch.rallyState = state;
  tableMatch.stateFrames = 0;
}

bool TsMatchTest::Traced(const std::string& text) const {
  for (const std::string& t : traces)
    if (t == text) return true;
  return false;
}
