// Property: random games on every mode's field keep the grid, the records and the walkers
// consistent after every frame, and the same seed and pads play the same game twice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/dicer/field/tests/random_games.h"

namespace {

// Plays many seeded games per mode and checks the global field state after each frame, stopping at
// the first broken rule. Play collects one digest per frame, and PlayMany compares the digests of
// some seeds with those of a second run. The dice, cell and walker checks only read the state and
// report text, where an empty text means that the rules hold.
constexpr int kSeeds = 200;
constexpr int kFrames = 2500;
const std::uint32_t kStates[] = {kDieEmpty,     kDieStanding,  kDieRolling,  kDieSliding, kDieSinkLate,
                                 kDieSinkEarly, kDieHappy,     kDieRiseEarly, kDieRiseLate};

// The first broken rule, or an empty text.
std::string CheckDice() {
  // The limits are read from the running context, so the timer checks follow whatever timings the
  // game uses.
  const int v = FieldTime(kTimeVanish), u = FieldTime(kTimeRise);
  for (int n = 0; n < DiceUsed(); ++n) {
    const DiceRecord& d = diceRecords[n];
    bool known = false;
    for (std::uint32_t s : kStates) known = known || d.state == s;
    if (!known) return "record " + std::to_string(n) + " state " + std::to_string(d.state);
    if (d.chain > kMaxChain) return "chain above 999";
    if (d.state == kDieEmpty) continue;
    const FieldCell& cell = fieldCells[d.cellX][d.cellY];
    // The cell has to name the record back. CheckCells tests the other direction, and together
    // they rule out lost dice and two dice in one cell.
    if (cell.die != n) return "record " + std::to_string(n) + " not named by its cell";
    if ((d.state & kMaskMoving) != 0) {
      // A moving die belongs to its origin cell until it lands. Its target must be held as
      // arriving for the whole move, or another die could be put there.
      const int tx = d.cellX + kStepX[d.moveDir], ty = d.cellY + kStepY[d.moveDir];
      if ((cell.flags & kCellTypeMask) != kCellLeaving || CellType(tx, ty) != kCellArriving)
        return "move of record " + std::to_string(n) + " without its origin and target";
    }
    if ((d.state & kMaskVanishing) != 0 && d.timer > v) return "vanish timer above V";
    if ((d.state == kDieRiseEarly || d.state == kDieRiseLate) && d.timer > u) return "rise timer above U";
  }
  return {};
}

std::string CheckCells() {
  // Covers the border as well as the playable cells, so a die written into a wall cell is noticed.
  for (int x = 0; x < kFieldCells; ++x)
    for (int y = 0; y < kFieldCells; ++y) {
      const int n = fieldCells[x][y].die;
      if (n == kNoDie) continue;
      if (n < 0 || n >= DiceUsed()) return "cell names record " + std::to_string(n);
      const DiceRecord& d = diceRecords[n];
      if (d.state == kDieEmpty || d.cellX != x || d.cellY != y)
        return "cell " + std::to_string(x) + "," + std::to_string(y) + " names a record standing elsewhere";
    }
  return {};
}

std::string CheckWalkers() {
  for (int n = 0; n < kWalkers; ++n) {
    const WalkerRecord& w = walkers[n];
    if (w.vanished > kMaxCounter) return "vanish counter above 9999";
    for (int face : w.vanishedFace)
      if (face > kMaxCounter) return "face counter above 9999";
    // Walkers without life are out of play, and their positions are not checked.
    if (w.life <= 0) continue;
    // Cells count from 1 and the last one ends just before the next thousand: a width of 7 allows
    // x from 1000 to 7999.
    const float xMax = float(fieldContext.width + 1) * 1000.0f - 1.0f;
    const float zMax = float(fieldContext.height + 1) * 1000.0f - 1.0f;
    if (w.position[0] < 1000.0f || w.position[0] > xMax || w.position[2] < 1000.0f || w.position[2] > zMax)
      return "walker " + std::to_string(n) + " left the field";
  }
  return {};
}

std::vector<std::uint64_t> Play(std::uint32_t seed, int modeKind, bool check) {
  RandomGame game(seed, modeKind);
  std::vector<std::uint64_t> digests;
  digests.reserve(kFrames);
  for (int frame = 0; frame < kFrames; ++frame) {
    game.Frame();
    // Taken before the checks, so that checked and unchecked runs collect the same values.
    digests.push_back(FieldDigest());
    if (!check) continue;
    const std::string broken = CheckDice() + CheckCells() + CheckWalkers();
    if (!broken.empty()) {
      ADD_FAILURE() << "seed " << seed << " frame " << frame << ": " << broken;
      break;
    }
  }
  return digests;
}

void PlayMany(int modeKind) {
  int linked = 0;
  // A failure ends the loop, since later seeds would mostly bury the first report.
  for (std::uint32_t seed = 1; seed <= kSeeds && !::testing::Test::HasFailure(); ++seed) {
    const std::vector<std::uint64_t> first = Play(seed, modeKind, true);
    // Has to read the walkers before the replay below, which resets them.
    for (const WalkerRecord& w : walkers) linked += w.vanished > 0 ? 1 : 0;
    // Every tenth seed is played again, 20 of the 200; the replay skips the checks to save time.
    if (seed % 10 == 0) {
      EXPECT_EQ(first, Play(seed, modeKind, false)) << "seed " << seed << " played differently";
    }
  }
  // Guards the test itself: without links the vanishing, chain and counter rules would pass
  // untouched.
  EXPECT_GT(linked, 0) << "random games that never link prove little";
}

TEST(RandomGames, Trial) { PlayMany(kFieldTrial); }
TEST(RandomGames, Battle) { PlayMany(kFieldBattle); }
TEST(RandomGames, Wars) { PlayMany(kFieldWars); }

}  // namespace
