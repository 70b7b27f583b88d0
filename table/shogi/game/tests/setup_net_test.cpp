/*
 * Plays the network set-up of SetupFlow from the host's and the guest's side, from the kind page
 * to the handshake that starts the match, without a network. Keys go in through Press, NetworkStep
 * passes in the state a network manager would report, and TakeCommand hands out, once, what the
 * flow wants done. The helpers build a new flow up to a given page, and the tests go on from
 * there.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "table/shogi/game/setup_flow.h"

namespace shogi {
namespace {

using K = SetupKey;
using S = SetupFlow;

void Press(SetupFlow& f, std::initializer_list<K> keys) {
  for (K k : keys) f.Press(k);
}

// The set-up at the network kind page.
SetupFlow NetworkKind() {
  SetupFlow f;
  f.StartNetwork();
  f.FadedIn();
  return f;
}

// A host through character 5 and options "先手" with handicap 3 up to the confirmation.
SetupFlow HostConfirming() {
  SetupFlow f = NetworkKind();
  // Left from character 0 wraps to 7, so three lefts give 7, 6, 5.
  Press(f, {K::kCircle, K::kLeft, K::kLeft, K::kLeft, K::kCircle});  // host, character 5
  Press(f, {K::kDown, K::kDown, K::kDown, K::kRight, K::kRight, K::kRight});  // own handicap 3
  Press(f, {K::kDown, K::kDown, K::kRight, K::kRight, K::kCircle});  // take-backs stay "なし"
  return f;
}

TEST(SetupNetwork, HostChoosesRulesAndConnects) {
  SetupFlow f = HostConfirming();
  ASSERT_EQ(f.GetPage(), S::kHostConfirm);
  const MatchOptions expected = {0, 0, 1, 3, 0, 0, 5, 0, 2, 0};
  EXPECT_EQ(f.RoomValues(), expected);
  EXPECT_EQ(f.TakeCommand(), S::kNoCommand);
  f.Press(K::kCross);
  EXPECT_EQ(f.GetPage(), S::kHostOptions);
  f.Press(K::kCircle);
  f.Press(K::kCircle);
  EXPECT_EQ(f.GetPage(), S::kHostConnecting);
  EXPECT_EQ(f.TakeCommand(), S::kConnectHost);
  EXPECT_EQ(f.TakeCommand(), S::kNoCommand);  // once
}

TEST(SetupNetwork, GuestTakesTheHostsRulesFromItsSide) {
  struct Case {
    MatchOptions host;
    // The rules as the guest sees them: side 0 becomes 1, 1 becomes 0 and 2 stays 2. The handicaps
    // change places, so in the first row the host's 3 and 1 become the guest's opponent 3 and own
    // 1.
    int side, ownHandicap, opponentHandicap;
  } cases[] = {
      {{0, 1, 0, 3, 1, 0, 5, 0, 2, 0}, 1, 1, 3},
      {{1, 0, 1, 0, 9, 0, 2, 0, 2, 0}, 0, 9, 0},
      {{2, 0, 1, 4, 0, 0, 7, 0, 2, 0}, 2, 0, 4},
  };
  for (const Case& c : cases) {
    SetupFlow f = NetworkKind();
    Press(f, {K::kDown, K::kCircle, K::kRight, K::kCircle});  // guest, character 1
    ASSERT_EQ(f.GetPage(), S::kGuestConnecting);
    EXPECT_EQ(f.TakeCommand(), S::kConnectGuest);
    f.NetworkStep(S::kNetConnected, true);
    ASSERT_EQ(f.GetPage(), S::kRoomList);
    EXPECT_EQ(f.TakeCommand(), S::kStartRoom);
    f.SetRoomCount(2);
    Press(f, {K::kDown, K::kDown, K::kDown});
    // Rooms count from 1 and the cursor stops at the last, so three downs over two rooms give 2. 0
    // is left for no room, as with the empty list below.
    EXPECT_EQ(f.ChosenRoom(), 2);
    f.Press(K::kCircle);
    ASSERT_EQ(f.GetPage(), S::kRoomDetails);
    f.TakeHostRoom(c.host);
    const MatchOptions& v = f.Values();
    EXPECT_EQ(v[kOptSide], c.side) << c.host[0];
    EXPECT_EQ(v[kOptOwnHandicap], c.ownHandicap);
    EXPECT_EQ(v[kOptOpponentHandicap], c.opponentHandicap);
    EXPECT_EQ(v[kOptOwnCharacter], 1);
    EXPECT_EQ(v[kOptOpponentCharacter], c.host[kOptOwnCharacter]);
    EXPECT_EQ(v[kOptMode], 3);
  }
}

TEST(SetupNetwork, EmptyRoomListChoosesNothing) {
  SetupFlow f = NetworkKind();
  Press(f, {K::kDown, K::kCircle, K::kCircle});
  f.NetworkStep(S::kNetConnected, true);
  Press(f, {K::kDown, K::kCircle});
  EXPECT_EQ(f.ChosenRoom(), 0);
  EXPECT_EQ(f.GetPage(), S::kRoomList);
}

TEST(SetupNetwork, HostStartsOnlyWithTheGuestIn) {
  SetupFlow f = HostConfirming();
  f.Press(K::kCircle);
  f.NetworkStep(S::kNetConnected, true);
  ASSERT_EQ(f.GetPage(), S::kHostRoom);
  f.TakeCommand();
  // The count includes the host: 1 is the host alone, 2 means a guest is in the room.
  f.SetMemberCount(1);
  f.Press(K::kCircle);
  EXPECT_FALSE(f.CanStartGame());
  EXPECT_EQ(f.GetPage(), S::kHostRoom);
  f.SetMemberCount(2);
  f.Press(K::kCircle);
  EXPECT_EQ(f.GetPage(), S::kStarting);
  EXPECT_EQ(f.TakeCommand(), S::kStartGame);
}

// The manager's state moves the pages: (page, state, room still listed) to the next page.
TEST(SetupNetwork, NetworkStepTable) {
  // The same state means different things by page: kNetSearching changes nothing on the room list,
  // but in the join wait the join has failed, and after joining the guest has been dropped.
  struct Case {
    S::Page page;
    int mode, state;
    bool listed;
    S::Page next;
    S::NetCommand command;
  } cases[] = {
      {S::kRoomList, 3, S::kNetLost, true, S::kHostLeaving, S::kStopAndLeave},
      {S::kHostRoom, 2, S::kNetLost, true, S::kHostLeaving, S::kStopAndLeave},
      {S::kHostConnecting, 2, S::kNetConnected, true, S::kHostRoom, S::kStartRoom},
      {S::kGuestConnecting, 3, S::kNetConnected, true, S::kRoomList, S::kStartRoom},
      {S::kJoinWait, 3, S::kNetJoined, true, S::kJoined, S::kNoCommand},
      {S::kJoinWait, 3, S::kNetSearching, true, S::kJoinFailed, S::kNoCommand},
      {S::kHostLeaving, 2, S::kNetLeft, true, S::kNetKind, S::kNoCommand},
      {S::kJoined, 3, S::kNetSearching, true, S::kDropped, S::kNoCommand},
      {S::kRoomList, 3, S::kNetSearching, true, S::kRoomList, S::kNoCommand},
      {S::kJoined, 3, S::kNetEntering, true, S::kStarting, S::kNoCommand},
      {S::kRoomDetails, 3, S::kNetSearching, false, S::kRoomGone, S::kNoCommand},
      {S::kRoomDetails, 3, S::kNetSearching, true, S::kRoomDetails, S::kNoCommand},
  };
  for (const Case& c : cases) {
    SetupFlow f = NetworkKind();
    // Reach the mode's character page, then place the flow on the case's page.
    Press(f, {c.mode == 2 ? K::kUp : K::kDown, K::kCircle});
    const MatchOptions values = f.Values();
    // Reporting the connection on the character page already moves mode 2 to kHostRoom and mode 3
    // to kRoomList, so the rows that begin there need no further set-up.
    f.NetworkStep(S::kNetConnected, true);
    f.TakeCommand();
    ASSERT_EQ(values[kOptMode], c.mode);
    if (c.page == S::kJoinWait || c.page == S::kRoomDetails || c.page == S::kJoined) {
      f.SetRoomCount(1);
      Press(f, {K::kCircle, K::kCircle});
      if (c.page == S::kRoomDetails) f.Press(K::kCross), f.Press(K::kCircle);
      if (c.page == S::kJoined) f.NetworkStep(S::kNetJoined, true);
      f.TakeCommand();
    }
    if (c.page == S::kHostLeaving) f.NetworkStep(S::kNetLost, true), f.TakeCommand();
    if (c.page == S::kGuestConnecting || c.page == S::kHostConnecting) {
      // The connection reported above has already passed the connecting pages, so the flow is
      // built again. The guest is there after the character's circle; the host needs two more, for
      // the options and the confirmation.
      f = NetworkKind();
      Press(f, {c.mode == 2 ? K::kUp : K::kDown, K::kCircle});
      f.Press(K::kCircle);
      if (c.mode == 2) Press(f, {K::kCircle, K::kCircle});
      f.TakeCommand();
    }
    ASSERT_EQ(f.GetPage(), c.page) << "setting up page " << c.page;
    f.NetworkStep(c.state, c.listed);
    EXPECT_EQ(f.GetPage(), c.next) << "page " << c.page << " state " << c.state;
    EXPECT_EQ(f.TakeCommand(), c.command) << "page " << c.page << " state " << c.state;
  }
}

TEST(SetupNetwork, JoinWaitPromptsThenGivesUp) {
  SetupFlow f = NetworkKind();
  Press(f, {K::kDown, K::kCircle, K::kCircle});
  f.NetworkStep(S::kNetConnected, true);
  f.SetRoomCount(1);
  Press(f, {K::kCircle, K::kCircle});
  ASSERT_EQ(f.GetPage(), S::kJoinWait);
  // The connect and room commands were not taken before this, so a newer command replaces one
  // still waiting.
  EXPECT_EQ(f.TakeCommand(), S::kJoinRoom);
  for (int i = 0; i < S::kJoinPromptFrames - 1; ++i) f.Tick();
  EXPECT_FALSE(f.JoinPromptShown());
  f.Tick();
  EXPECT_TRUE(f.JoinPromptShown());
  // Counts on from the ticks already made and stops one short of the limit. With limits of 10 and
  // 15, say, i runs from 10 to 13, and the tick after the loop is the fifteenth.
  for (int i = S::kJoinPromptFrames; i < S::kJoinGiveUpFrames - 1; ++i) f.Tick();
  EXPECT_EQ(f.GetPage(), S::kJoinWait);
  f.Tick();
  EXPECT_EQ(f.GetPage(), S::kJoinFailed);
  f.Press(K::kCircle);
  EXPECT_EQ(f.GetPage(), S::kRoomList);
}

}  // namespace
}  // namespace shogi

namespace shogi {
namespace {

// A host and a guest on the starting page.
SetupFlow Starting(bool host) {
  SetupFlow f = NetworkKind();
  Press(f, {host ? K::kUp : K::kDown, K::kCircle, K::kCircle});
  if (host) Press(f, {K::kCircle, K::kCircle});
  f.NetworkStep(S::kNetEntering, true);
  f.TakeCommand();
  return f;
}

TEST(SetupNetwork, StartHandshake) {
  SetupFlow host = Starting(true), guest = Starting(false);
  ASSERT_EQ(host.GetPage(), S::kStarting);
  EXPECT_FALSE(host.GameModeEntered(S::kNetEntering));
  EXPECT_EQ(host.GameModeEntered(S::kNetGameMode), std::optional<uint8_t>(kReadyHost));
  EXPECT_EQ(guest.GameModeEntered(S::kNetGameMode), std::optional<uint8_t>(0));
  ASSERT_EQ(host.GetPage(), S::kHandshake);
  // The host waits for every member still present to answer 2.
  struct Case {
    // An empty list starts the match, as nobody is left to wait for; with {kReadyGuest, 0} one
    // member has yet to answer, so it does not.
    std::vector<uint8_t> ready;
    bool started;
  } cases[] = {{{0}, false}, {{kReadyHost}, false}, {{kReadyGuest, 0}, false}, {{}, true}, {{kReadyGuest}, true}};
  for (const Case& c : cases) {
    SetupFlow f = host;
    f.HostSeesReady(c.ready);
    EXPECT_EQ(f.GetResult() == 3, c.started) << c.ready.size();
  }
  EXPECT_FALSE(guest.GuestSeesHost(0));
  EXPECT_EQ(guest.GetPage(), S::kHandshake);
  // True tells the caller that the guest answers now. It comes once, even though the host's value
  // stays the same, and the guest's own result is set in the same call.
  EXPECT_TRUE(guest.GuestSeesHost(kReadyHost));
  EXPECT_EQ(guest.GetResult(), 3);
  EXPECT_FALSE(guest.GuestSeesHost(kReadyHost));  // answered once
}

}  // namespace
}  // namespace shogi
