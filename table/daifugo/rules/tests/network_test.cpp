// A host and one to three guests joined by a fake link that copies the 72-byte records between
// them, each console with a random local player.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "table/daifugo/rules/tests/fakes.h"

namespace {

// There is one slot per member, which its console overwrites with each send and the others read. A
// record that is not read before the next send is lost.
struct Hub {
  int members = 2;
  uint8_t records[4][DaifugoNetRecord::kBytes] = {};
  bool left[4] = {};
};

class HubLink : public DaifugoLink {
 public:
  HubLink(Hub& hub, int index) : hub_(hub), index_(index) {}
  void Send(const uint8_t* record) override { std::memcpy(hub_.records[index_], record, DaifugoNetRecord::kBytes); }
  // Returns a pointer into the hub rather than a copy, so a test that edits the slot changes what
  // the other consoles read next.
  const uint8_t* GetMember(int index) override { return index < hub_.members ? hub_.records[index] : nullptr; }
  int GetMemberCount() override { return hub_.members; }
  int GetLocalIndex() override { return index_; }
  bool IsMemberLeft(int index) override { return hub_.left[index]; }
  void SetControlFlag(int value) override { controlFlag = value; }
  std::string GetMemberName(int index) override { return "Console-" + std::to_string(index); }
  // Starts at 1 so that the 0 expected at the end of a match proves that the game called
  // SetControlFlag.
  int controlFlag = 1;

 private:
  Hub& hub_;
  int index_;
};

// What every console must agree on at the start of each turn: hands by member, table, turn.
struct Snapshot {
  std::map<int, std::vector<int>> hands;  // by member
  int cardsPlayed, topValue, trickPlays, activeMember, round;
  bool operator==(const Snapshot&) const = default;
};

// Builds a view that does not depend on the console. Seats are numbered from the local member, so
// hands and the active seat are keyed by member instead, and the cards are sorted because their
// order in a hand may differ.
Snapshot Take(const DaifugoGame& game) {
  Snapshot s{{}, game.table.cardsPlayed, game.table.topValue, game.table.trickPlays,
             game.seats[game.activeSeat].netMember, game.roundNumber};
  for (const DaifugoSeat& seat : game.seats) {
    std::vector<int> cards;
    for (int i = 0; i < seat.cardCount; ++i) cards.push_back(seat.cards[i].ToByte());
    std::sort(cards.begin(), cards.end());
    s.hands[seat.netMember] = cards;
  }
  return s;
}

struct Console {
  // The game takes the addresses of display and link, so both are declared before it and the
  // console must not move afterwards. The seeds differ by console (1000, 1001 and so on), so equal
  // hands cannot come from equal generators.
  Console(Hub& hub, int index, const DaifugoSettings& base, std::mt19937& rng)
      : link(hub, index), game([index] { return 1000u + index; }, &display, &link), player(rng) {
    DaifugoSettings settings = base;
    settings.playMode = index == 0 ? 2 : 3;
    game.Prepare(settings);
  }
  void Frame() {
    player.Act(game);
    // Read after the player acts and just before the step, so a snapshot is taken once on entering
    // a turn state and not on each frame spent in it.
    int before = game.flowState;
    game.Step();
    bool turn = game.flowState == DaifugoGame::kHumanTurn || game.flowState == DaifugoGame::kOtherTurn;
    if (turn && before != game.flowState) snapshots.push_back(Take(game));
  }
  FakeDisplay display;
  HubLink link;
  DaifugoGame game;
  RandomPlayer player;
  std::vector<Snapshot> snapshots;
};

bool MatchDone(const DaifugoGame& game) { return game.matchOver && game.flowState == DaifugoGame::kResult; }

// Runs one match to its end and compares the guests with the host turn by turn. A leaver of 0
// means that nobody leaves, so the host itself cannot be the leaver. A failed assertion ends only
// this call, and the calling test goes on to its next match.
void RunMatch(int members, int leaver, uint32_t seed) {
  std::mt19937 rng(seed);
  DaifugoSettings settings;
  for (int row = 0; row < 22; ++row) settings.choices[row] = static_cast<uint8_t>(rng() % 2);
  settings.choices[0] = 0;
  settings.characterIds = {0, 2, 4, 6};
  settings.startMember = static_cast<int>(rng() % members);
  Hub hub;
  hub.members = members;
  std::vector<std::unique_ptr<Console>> consoles;
  for (int i = 0; i < members; ++i) consoles.push_back(std::make_unique<Console>(hub, i, settings, rng));
  int frames = 0;
  const int leaveAt = 3000;
  for (; frames < 600000; ++frames) {
    // From this frame on the leaver is no longer stepped, but its last record stays in the hub.
    // The others can learn of the departure only through IsMemberLeft.
    if (frames == leaveAt && leaver > 0) hub.left[leaver] = true;
    bool done = true;
    for (int i = 0; i < members; ++i) {
      if (hub.left[i]) continue;
      consoles[i]->Frame();
      ASSERT_FALSE(consoles[i]->game.netFault) << "console " << i;
      // Consoles that have finished keep stepping until all the remaining ones are done, since a
      // guest may reach the end some frames after the host.
      done &= MatchDone(consoles[i]->game);
    }
    if (done) break;
  }
  ASSERT_LT(frames, 600000) << "members " << members << " leaver " << leaver;
  const Console& host = *consoles[0];
  EXPECT_GT(host.snapshots.size(), 20u);
  for (int i = 1; i < members; ++i) {
    const Console& guest = *consoles[i];
    // A guest that left stopped taking snapshots early, so only the turns that both sides recorded
    // are compared. Guests that stayed must have recorded as many as the host.
    size_t common = std::min(host.snapshots.size(), guest.snapshots.size());
    if (!hub.left[i]) {
      EXPECT_EQ(guest.snapshots.size(), host.snapshots.size());
      EXPECT_EQ(guest.link.controlFlag, 0);
    }
    for (size_t k = 0; k < common; ++k) {
      ASSERT_TRUE(guest.snapshots[k] == host.snapshots[k]) << "guest " << i << " turn " << k;
    }
  }
  // Seats of consoles are remote humans everywhere; the seat of a console that left is not.
  for (const DaifugoSeat& seat : host.game.seats) {
    // The host's own seat counts as a console too. With 3 members of whom member 2 left, members 0
    // and 1 must be remote humans, and members 2 and 3 must not.
    bool console = seat.netMember < members && !hub.left[seat.netMember];
    EXPECT_EQ(seat.remoteHuman, console) << "member " << seat.netMember;
  }
}

TEST(Network, ConsolesStayIdentical) {
  for (int members = 2; members <= 4; ++members) RunMatch(members, 0, 100 + members);
}

TEST(Network, AGuestThatLeavesBecomesAComputerSeat) {
  RunMatch(3, 2, 7);
  RunMatch(4, 1, 8);
}

TEST(Network, BadDealsEndTheGame) {
  using Edit = std::function<void(uint8_t*)>;
  // Each edit spoils the dealt cards in a different way, and the guest must report a fault for
  // each of them.
  const std::pair<const char*, Edit> cases[] = {
      {"no card", [](uint8_t* r) { r[DaifugoNetRecord::kCards] = 0x0F; }},
      {"no suit", [](uint8_t* r) { r[DaifugoNetRecord::kCards + 3] = 0x55; }},
      {"a card twice", [](uint8_t* r) { r[DaifugoNetRecord::kCards + 16] = r[DaifugoNetRecord::kCards]; }},
      {"a lost card", [](uint8_t* r) { std::memset(r + DaifugoNetRecord::kCards + 10, 0, 3); }},
  };
  for (const auto& [name, edit] : cases) {
    Hub hub;
    std::mt19937 rng(1);
    DaifugoSettings settings;
    Console host(hub, 0, settings, rng), guest(hub, 1, settings, rng);
    bool edited = false;
    for (int frame = 0; frame < 2000 && !guest.game.netFault; ++frame) {
      host.Frame();
      // The edit falls between the two frames, after the host has sent and before the guest reads.
      // It is made once, and the host's next send would overwrite it.
      if (!edited && hub.records[0][1] == 1) edit(hub.records[0]), edited = true;
      guest.Frame();
    }
    EXPECT_TRUE(guest.game.netFault) << name;
  }
}

TEST(Network, RelayedPlayMustComeFromTheHand) {
  Hub hub;
  std::mt19937 rng(3);
  DaifugoSettings settings;
  Console host(hub, 0, settings, rng), guest(hub, 1, settings, rng);
  bool forged = false;
  for (int frame = 0; frame < 20000 && !forged; ++frame) {
    host.Frame();
    guest.Frame();
    const DaifugoGame& g = guest.game;
    if (g.flowState == DaifugoGame::kOtherTurn && hub.records[0][1] == 4) {
      // The local seat's own card, claimed for another seat.
      uint8_t* record = hub.records[0];
      record[1] = 5;
      record[2] = static_cast<uint8_t>(g.seats[g.activeSeat].netMember);
      record[3] = 1;
      // The active seat cannot hold this card, because it lies in the guest's own hand and no card
      // exists twice.
      record[DaifugoNetRecord::kCards] = g.seats[0].cards[0].ToByte();
      forged = true;
    }
  }
  ASSERT_TRUE(forged);
  // Only the guest runs now, since another host frame could overwrite the forged record.
  for (int frame = 0; frame < 10 && !guest.game.netFault; ++frame) guest.Frame();
  EXPECT_TRUE(guest.game.netFault);
}

TEST(Network, OnlyTheHostPlaysComputerSeats) {
  Hub hub;
  std::mt19937 rng(5);
  DaifugoSettings settings;
  Console host(hub, 0, settings, rng), guest(hub, 1, settings, rng);
  // True at the point where a console in charge of the seat would choose its play: another seat's
  // turn, no wait left, and no console behind the seat.
  auto computerTurn = [](const DaifugoGame& g) {
    return g.flowState == DaifugoGame::kOtherTurn && g.waitCounter == 0 && !g.seats[g.activeSeat].remoteHuman;
  };
  int frame = 0;
  for (; frame < 20000 && !computerTurn(guest.game); ++frame) {
    host.Frame();
    guest.Frame();
  }
  ASSERT_TRUE(computerTurn(guest.game));
  // The host stops relaying: the guest waits and never decides for the seat itself.
  hub.records[0][1] = 4;
  for (int i = 0; i < 200; ++i) guest.Frame();
  EXPECT_EQ(guest.game.flowState, DaifugoGame::kOtherTurn);
  // Raised cards would show that the guest had begun to choose a play, even with the turn still
  // open.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(guest.game.seats[guest.game.activeSeat].raised[i], 0);
}

TEST(Network, SeatsCountFromTheLocalMember) {
  Hub hub;
  hub.members = 3;
  std::mt19937 rng(1);
  DaifugoSettings settings;
  settings.choices[8] = 0;
  settings.startMember = 2;
  Console guest(hub, 1, settings, rng);
  // Seat i belongs to member (1 + i) % 4, because the local member is 1. Member 3 has no console
  // among the three, so its seat is the one that is not remote.
  const int members[4] = {1, 2, 3, 0};
  const int remote[4] = {1, 1, 0, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(guest.game.seats[i].netMember, members[i]);
    EXPECT_EQ(guest.game.seats[i].remoteHuman, remote[i]);
  }
  EXPECT_EQ(guest.game.firstLeaderSeat, 1);  // member 2 sits one seat after the local one
  // Seat 1 is member 2, whose name "Console-2" is cut to five letters and an ellipsis, written
  // here as its three UTF-8 bytes.
  EXPECT_EQ(guest.display.names[1], "Conso\xE2\x80\xA6");
}

}  // namespace
