// The lobby over a scripted ad-hoc manager, frame by frame with a pad the test holds: the room
// cursor, choosing, joining and withdrawing, rooms that vanish, the quit questions, the host alone,
// the rules panel's scrolling and arrows, the name text's rebuilding, the busy icon and a failure.
// Built twice: against the daifugo-and-reversi application (suite LobbyCards, both games) and
// against koi-koi's (TG_LOBBY_KOIKOI, suite LobbyKoikoi). The effects are recorded by a linker
// wrapper around what the build plays them through; the sheets record what is cut from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/tests/fixture.h"
#include "platform/kernel/scheduler.h"
#include "table/engine/draw/frame.h"
#include "table/engine/lobby/lobby.h"
#ifdef TG_LOBBY_KOIKOI
#include "table/engine/app/koikoi_app.h"
#else
#include "table/engine/app/app.h"
#include "tools/ppkpack/ppk_writer.h"
#endif

namespace {

uint32_t gButtons = 0;
std::vector<int> gSounds;

}  // namespace

extern "C" int __wrap__Z25sceCtrlReadBufferPositiveP11SceCtrlDatai(SceCtrlData* data, int) {
  *data = SceCtrlData{};
  data->Buttons = gButtons;
  data->Lx = data->Ly = 128;
  return 1;
}

#ifdef TG_LOBBY_KOIKOI
extern "C" int __wrap__ZN3App6PlaySeEi(App*, int request) {
  gSounds.push_back(request);
  return 1;
}
#else
extern "C" int __wrap__ZN11SoundPlayer4PlayEij(SoundPlayer*, int request, uint32_t) {
  gSounds.push_back(request);
  return 1;
}
#endif

namespace {

namespace ls = lobby_settings;
using platform::kernel::runConsole;
using M = AdhocManager;
constexpr uint32_t kUp = 0x10, kDown = 0x40, kCircle = 0x2000, kCross = 0x4000;

#ifdef TG_LOBBY_KOIKOI
#define LOBBY_SUITE LobbyKoikoi
const LobbyGame kGames[] = {LobbyGame::kKoikoi};
#else
#define LOBBY_SUITE LobbyCards
const LobbyGame kGames[] = {LobbyGame::kDaifugo, LobbyGame::kReversi};
#endif

// Each build's effect numbers: cursor, confirmed, cancelled, question or join failed; and what ✕
// plays in the room list.
struct Sounds {
  int cursor, confirm, cancel, question, roomListCross;
};
Sounds SoundsOf(LobbyGame game) {
  switch (game) {
    case LobbyGame::kKoikoi: return {2, 3, 4, 6, 4};
    case LobbyGame::kDaifugo: return {1, 2, 3, 8, 8};
    case LobbyGame::kReversi: return {0, 1, 2, 4, 4};
  }
  return {};
}

std::vector<int> TakeSounds() {
  std::vector<int> s;
  s.swap(gSounds);
  return s;
}

// The manager as the test scripts it: its lists are set by the test, and so is its state, which
// the lobby's requests move as the real manager's would; the calls the lobby makes are recorded.
class ScriptedManager : public AdhocLobbyManager {
 public:
  int Init(const char*, const AdhocNetInitParams&, const AdhocCtlInitParams&, const AdhocCtlHandler&,
           const MatchingParams&, const MatchingThreadParams&, const MatchingCallback&, const AdhocTimeouts&,
           uint32_t) override {
    calls.push_back("Init");
    state = M::kReady;
    return 1;
  }
  void Connect(int role, const char*, int) override { calls.push_back("Connect " + std::to_string(role)); }
  void Update(int) override {}
  void StartMatching(int maxPeers, const void*, uint32_t) override {
    calls.push_back("StartMatching " + std::to_string(maxPeers));
  }
  int SelectRoom(const uint8_t*) override {
    calls.push_back("SelectRoom");
    if (selectAnswer) state = M::kRequested;
    return selectAnswer;
  }
  void CancelJoinRequest() override { Call("CancelJoinRequest", M::kSearching); }
  void CancelJoin() override { Call("CancelJoin", M::kSearching); }
  void CloseRoom() override { Call("CloseRoom", M::kClosed); }
  void Leave() override { Call("Leave", M::kLeaving); }
  void SetControlFlag(int) override {}
  int GetState() const override { return state; }
  PeerList GetPeers() override { return peers; }
  PeerList GetFoundRooms() override { return rooms; }
  int GetFoundRoomCount() override { return int(rooms.size()); }
  const AdhocPeer* GetFoundRoom(int index) override {
    view_ = rooms;
    return index >= 0 && index < int(view_.size()) ? &view_[size_t(index)] : nullptr;
  }
  const AdhocPeer* FindRoom(const uint8_t* mac) override {
    view_ = rooms;
    const int i = FindPeerIndex(view_, mac);
    return i < 0 ? nullptr : &view_[size_t(i)];
  }
  void SyncGameMode() override {}
  void UpdateMaster() override {}
  void SetLocalData(const void* data, uint32_t length) override {
    const auto* bytes = static_cast<const uint8_t*>(data);
    localData.assign(bytes, bytes + length);
  }
  void* GetMemberData(int index) override {
    const bool held = index >= 0 && index < int(memberData.size()) && !memberData[size_t(index)].empty();
    return held ? memberData[size_t(index)].data() : nullptr;
  }
  int GetLocalIndex() const override { return 0; }
  int IsMemberFlagSet(int index) override { return std::count(lost.begin(), lost.end(), index) > 0; }

  void Call(const char* name, int next) {
    calls.push_back(name);
    state = next;
  }
  int Count(const std::string& call) const { return int(std::count(calls.begin(), calls.end(), call)); }

  int state = M::kConstructed;
  PeerList rooms, peers;
  int selectAnswer = 1;
  std::vector<std::string> calls;
  std::vector<uint8_t> localData;                // the own game-mode block
  std::vector<std::vector<uint8_t>> memberData;  // each member's block; empty: not held
  std::vector<int> lost;                         // members flagged as lost

 private:
  PeerList view_;
};

// A sheet that records what is cut from it, with the colour it is drawn in.
class RecordingSheet : public TextureSprite {
 public:
  struct Cut {
    int x, y, u, v;
    uint32_t colour;
  };
  void DrawSprite(int x, int y, int, int, int u, int v) override { cuts.push_back({x, y, u, v, GetColor()}); }
  std::vector<Cut> At(int x, int y) const {
    std::vector<Cut> found;
    for (const Cut& c : cuts)
      if (c.x == x && c.y == y) found.push_back(c);
    return found;
  }
  std::vector<Cut> cuts;
};

// The configuration scene as the lobby sees it: a settings block, the pad, the two sheets, and
// records of the rule rows drawn and of the page and state words.
class FakeConfig : public LobbyConfig {
 public:
  FakeConfig(App* app, LobbyGame game) : app_(app), game_(game), pad_(0, 0) {
    switch (game) {
      case LobbyGame::kKoikoi:
        // Options 2, 1, 0, 1, 0, 1 pack to 2 | 1 << 2 | 1 << 4 | 1 << 6.
        SetWord(ls::kKoikoiCharacter, 3);
        for (int i = 0; i < 6; ++i) SetWord(ls::kKoikoiOptions + 4 * i, i == 0 ? 2 : i % 2);
        break;
      case LobbyGame::kDaifugo:
        SetWord(ls::kDaifugoSeats, 3);
        for (int i = 0; i < ls::kDaifugoRules; ++i) settings_[ls::kDaifugoValues + i] = uint8_t(i % 3);
        std::fill_n(settings_ + ls::kDaifugoFlags, ls::kDaifugoRules, 1);
        break;
      case LobbyGame::kReversi:
        SetWord(ls::kReversiOwn, 3);
        for (int i = 0; i < ls::kReversiRules; ++i) settings_[ls::kReversiValues + i] = uint8_t(i + 2);
        break;
    }
  }
  LobbyGame GetGame() const override { return game_; }
  App* GetOwner() override { return app_; }
  Pad& GetPad() override { return pad_; }
  TextureSprite& GetPanelSheet() override { return panel; }
  TextureSprite& GetIconSheet() override { return icons; }
  void AnimateCharacters() override {}
  void DrawCharacter(int, uint32_t, int, int) override {}
  void DrawBackground() override {}
  void DrawRuleName(int rule, int, int, int, uint32_t) override { rows.push_back(rule); }
  void DrawRuleValue(int, int, int, int, int, uint32_t) override {}
  void DrawRulePlaceholder(int, int, int, uint32_t) override {}
  void CopyRuleSettings(uint8_t* buffer) override { std::memcpy(buffer, settings_, sizeof settings_); }
  void SetRuleSettings(const uint8_t* block) override { std::memcpy(settings_, block, sizeof settings_); }
  void ResetRuleFlags(uint8_t*) override { ++flagResets; }
  void SetState(int s) override { state = s; }
  void SetPage(int p) override { page = p; }
  bool IsNetwork() const override { return true; }
  void StartFadeOut() override {}

  RecordingSheet panel, icons;
  std::vector<int> rows;  // rule rows drawn in the last frame
  int flagResets = 0, state = -1, page = -1;

 private:
  void SetWord(int offset, int32_t v) { std::memcpy(settings_ + offset, &v, sizeof v); }

  App* app_;
  LobbyGame game_;
  Pad pad_;
  uint8_t settings_[ls::kMaxBytes] = {};
};

#ifndef TG_LOBBY_KOIKOI
const std::vector<uint8_t>& PackageImage() {
  static const std::vector<uint8_t> image = ppk::WritePackage({{"img/loading.gim", {0}},
                                                               {"sound/se.tnd", {0}},
                                                               {kReversiSave.iconMember, {1}},
                                                               {kReversiSave.backgroundMember, {2}}});
  return image;
}
const CardGameScenes kScenes = {PackageImage().data(), PackageImage().data() + PackageImage().size(),
                                &kReversiSave, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, 0};
#else
const KoikoiScenes kScenes = {nullptr, nullptr, nullptr, nullptr, nullptr};
#endif

// A room (or member) whose profile names character `character`, with MAC byte `id`, a name of
// `id` letters and rule values all `rule`.
AdhocPeer Peer(LobbyGame game, int id, int character = 5, uint8_t rule = 1) {
  const LobbyBuild& b = LobbyBuildOf(game);
  AdhocPeer p;
  p.mac = {2, 0, 0, 0, 0, uint8_t(id)};
  std::vector<uint8_t> data(size_t(b.profileBytes), 0);
  data[0] = uint8_t(character);
  for (int i = 0; i < std::min(id, b.nameUnits - 1); ++i) data[size_t(1 + 2 * i)] = uint8_t('A' + i);
  if (game == LobbyGame::kKoikoi) data[16] = rule ? 0x7F : 0;
  else std::fill(data.begin() + 17, data.end(), rule);
  p.SetData(data.data(), data.size());
  return p;
}

// One lobby on a scripted manager, with the application object of its build.
struct Rig {
  explicit Rig(LobbyGame g) : game(g), app(kScenes), config(&app, g), lobby(&config, &manager), sounds(SoundsOf(g)) {}

  // One frame with these buttons held, as the configuration scene runs it.
  void Frame(uint32_t buttons) {
    gButtons = buttons;
    config.rows.clear();
#ifdef TG_LOBBY_KOIKOI
    config.GetPad().Read();
    table_frame::BeginFrame(true);
    app.SetListOpen(1);
    lobby.Update();
    if (app.GetListOpen() == 1) table_frame::EndFrame();
    table_frame::WaitVblankAndSwap();
#else
    lobby.Update();
#endif
  }
  // Pressed in one frame, released in the next.
  void Press(uint32_t buttons) {
    Frame(buttons);
    Frame(0);
  }
  bool Koikoi() const { return game == LobbyGame::kKoikoi; }

  // Through the connection into the room list (client) or the own room (host).
  void Open(bool host) {
    lobby.Setup(Koikoi() ? (host ? 0 : 1) : (host ? M::kRoleHost : M::kRoleClient));
    Frame(0);
    manager.state = M::kConnected;
    Frame(0);
    manager.state = host ? M::kInRoom : M::kSearching;
    if (host) manager.peers = {Peer(game, 1, 3)};
    TakeSounds();
  }
  // A client with the room of Peer(2) chosen: its details shown.
  void ChooseRoom() {
    Open(false);
    manager.rooms = {Peer(game, 2)};
    Frame(0);
    Press(kCircle);
    TakeSounds();
  }

  LobbyGame game;
  ScriptedManager manager;
#ifdef TG_LOBBY_KOIKOI
  FontLib fonts;  // koi-koi's application creates it only when it runs
#endif
  App app;
  FakeConfig config;
  tg_Matching lobby;
  Sounds sounds;
};

class LOBBY_SUITE : public iotest::DeviceFixture {
 protected:
  // The body once for each game of the build, on a display set up as a module does.
  template <typename Body>
  void ForEachGame(Body body) {
    runConsole([&] {
      table_frame::SetupDisplay(false);
      for (LobbyGame game : kGames) {
        SCOPED_TRACE("game " + std::to_string(int(game)));
        gSounds.clear();
        Rig rig(game);
        body(rig);
      }
      return 0;
    });
  }
};

TEST_F(LOBBY_SUITE, RoomCursorFollowsTheFoundRooms) {
  ForEachGame([](Rig& r) {
    r.Open(false);
    ASSERT_EQ(r.lobby.GetState(), tg_Matching::kRoomList);
    EXPECT_EQ(r.manager.calls, (std::vector<std::string>{"Init", "Connect 2", "StartMatching 2"}));
    // No room: no cursor, and ○ chooses nothing.
    r.Press(kCircle);
    EXPECT_EQ(r.lobby.GetRoomCursor(), -1);
    EXPECT_EQ(r.lobby.GetState(), tg_Matching::kRoomList);
    EXPECT_TRUE(TakeSounds().empty());
    // The first room found takes the cursor, with the cursor sound; the list's two slot frames,
    // not the details' one.
    r.manager.rooms = {Peer(r.game, 1)};
    r.config.icons.cuts.clear();
    r.Frame(0);
    EXPECT_EQ(r.lobby.GetRoomCursor(), 0);
    EXPECT_EQ(TakeSounds(), std::vector<int>{r.sounds.cursor});
    EXPECT_EQ(r.config.icons.At(148, 74).size(), 1u);
    EXPECT_EQ(r.config.icons.At(148, 154).size(), 1u);
    EXPECT_TRUE(r.config.icons.At(28, 113).empty());
    // A second room keeps it where it was; DOWN moves it there, held DOWN no further.
    r.manager.rooms.push_back(Peer(r.game, 2));
    r.Frame(0);
    EXPECT_EQ(r.lobby.GetRoomCursor(), 0);
    EXPECT_TRUE(TakeSounds().empty());
    r.Frame(kDown);
    r.Frame(kDown);
    EXPECT_EQ(r.lobby.GetRoomCursor(), 1);
    EXPECT_EQ(TakeSounds(), std::vector<int>{r.sounds.cursor});
    // Down at the second slot stays; so does a third room (two slots).
    r.manager.rooms.push_back(Peer(r.game, 3));
    r.Press(kDown);
    EXPECT_EQ(r.lobby.GetRoomCursor(), 1);
    EXPECT_TRUE(TakeSounds().empty());
    // The list shrinking below the cursor moves it to the last room, with the sound.
    r.manager.rooms = {Peer(r.game, 1)};
    r.Frame(0);
    EXPECT_EQ(r.lobby.GetRoomCursor(), 0);
    EXPECT_EQ(TakeSounds(), std::vector<int>{r.sounds.cursor});
    // UP on the first room stays there and plays nothing.
    r.Press(kUp);
    EXPECT_EQ(r.lobby.GetRoomCursor(), 0);
    EXPECT_TRUE(TakeSounds().empty());
    // No room left: no cursor again, silently.
    r.manager.rooms.clear();
    r.Frame(0);
    EXPECT_EQ(r.lobby.GetRoomCursor(), -1);
    EXPECT_TRUE(TakeSounds().empty());
  });
}

TEST_F(LOBBY_SUITE, ChosenRoomBringsItsRulesAndAnOpenRequestIsWithdrawnAtOnce) {
  ForEachGame([](Rig& r) {
    r.Open(false);
    r.manager.rooms = {Peer(r.game, 2, 6, 1)};
    r.Frame(0);
    TakeSounds();
    r.Press(kCircle);
    ASSERT_EQ(r.lobby.GetState(), tg_Matching::kRoomDetails);
    EXPECT_EQ(TakeSounds(), std::vector<int>{r.sounds.confirm});
    // The host's rules, before joining.
    const uint8_t* s = r.lobby.GetSettings();
    switch (r.game) {
      case LobbyGame::kKoikoi: {
        int32_t options[6];
        std::memcpy(options, s + ls::kKoikoiOptions, sizeof options);
        EXPECT_EQ(std::vector<int32_t>(options, options + 6), (std::vector<int32_t>{3, 1, 1, 1, 1, 1}));
        EXPECT_EQ(s[ls::kKoikoiPacked], 0x7F);
        break;
      }
      case LobbyGame::kDaifugo:
        EXPECT_EQ(std::count(s + ls::kDaifugoValues, s + ls::kDaifugoValues + ls::kDaifugoRules, 1),
                  ls::kDaifugoRules);
        EXPECT_EQ(r.config.flagResets, 1);
        break;
      case LobbyGame::kReversi:
        EXPECT_EQ(std::count(s + ls::kReversiValues, s + ls::kReversiValues + ls::kReversiRules, 1),
                  ls::kReversiRules);
        break;
    }
    // Joining: the request is open; ✕ withdraws it in the first frame, before any panel shows.
    r.Press(kCircle);
    ASSERT_EQ(r.lobby.GetState(), tg_Matching::kWaitHost);
    EXPECT_EQ(r.manager.Count("SelectRoom"), 1);
    EXPECT_EQ(TakeSounds(), std::vector<int>{r.sounds.confirm});
    r.Frame(kCross);
    EXPECT_EQ(r.lobby.GetState(), tg_Matching::kRoomList);
    EXPECT_EQ(r.manager.Count("CancelJoinRequest"), 1);
    EXPECT_EQ(TakeSounds(), std::vector<int>{r.sounds.cancel});
    // Once more, and the host answers: in the room, rules from the top.
    r.Frame(0);
    r.Press(kCircle);
    r.Press(kCircle);
    ASSERT_EQ(r.lobby.GetState(), tg_Matching::kWaitHost);
    for (int i = 0; i < 70; ++i) r.Frame(0);
    EXPECT_EQ(r.lobby.GetFrameCounter(), tg_Matching::kWaitFrames);
    r.manager.state = M::kInRoom;
    r.Frame(0);
    EXPECT_EQ(r.lobby.GetState(), tg_Matching::kInRoom);
    EXPECT_EQ(r.lobby.GetRuleScroll(), 0);
  });
}

TEST_F(LOBBY_SUITE, RefusedJoinAndVanishedRoomWaitForCircle) {
  ForEachGame([](Rig& r) {
    r.ChooseRoom();
    // Refused at once: "入室に失敗しました。" with the question sound, until ○.
    r.manager.selectAnswer = 0;
    r.Press(kCircle);
    EXPECT_EQ(r.lobby.GetState(), tg_Matching::kJoinFailed);
    EXPECT_EQ(TakeSounds(), std::vector<int>{r.sounds.question});
    r.Press(kCross);
    EXPECT_EQ(r.lobby.GetState(), tg_Matching::kJoinFailed);
    r.Press(kCircle);
    EXPECT_EQ(r.lobby.GetState(), tg_Matching::kRoomList);
    EXPECT_EQ(TakeSounds(), std::vector<int>{r.sounds.confirm});
    // Refused after the request: the manager back in the room list.
    r.manager.selectAnswer = 1;
    r.Press(kCircle);
    r.Press(kCircle);
    ASSERT_EQ(r.lobby.GetState(), tg_Matching::kWaitHost);
    r.manager.state = M::kSearching;
    r.Frame(0);
    EXPECT_EQ(r.lobby.GetState(), tg_Matching::kJoinFailed);
    r.Press(kCircle);
    // The chosen room disappears while its details are shown: "部屋がなくなりました。" until ○.
    r.Press(kCircle);
    ASSERT_EQ(r.lobby.GetState(), tg_Matching::kRoomDetails);
    TakeSounds();
    r.manager.rooms = {Peer(r.game, 4)};
    r.Frame(0);
    EXPECT_EQ(r.lobby.GetState(), tg_Matching::kRoomGone);
    EXPECT_TRUE(TakeSounds().empty());
    r.manager.state = M::kRequested;  // ○ counts only with the manager in the room list
    r.Press(kCircle);
    EXPECT_EQ(r.lobby.GetState(), tg_Matching::kRoomGone);
    r.manager.state = M::kSearching;
    r.Press(kCircle);
    EXPECT_EQ(r.lobby.GetState(), tg_Matching::kRoomList);
    EXPECT_EQ(TakeSounds(), std::vector<int>{r.sounds.confirm});
  });
}

TEST_F(LOBBY_SUITE, QuitQuestionsGoBackOrLeaveTheNetwork) {
  ForEachGame([](Rig& r) {
    // Client: ✕ in the room list asks, with the build's sound.
    r.Open(false);
    r.Press(kCross);
    EXPECT_EQ(r.lobby.GetState(), tg_Matching::kQuitClient);
    EXPECT_EQ(TakeSounds(), std::vector<int>{r.sounds.roomListCross});
    r.Press(kCross);
    EXPECT_EQ(r.lobby.GetState(), tg_Matching::kRoomList);
    EXPECT_EQ(TakeSounds(), std::vector<int>{r.sounds.cancel});
    r.Press(kCross);
    TakeSounds();
    r.Press(kCircle);
    EXPECT_EQ(r.lobby.GetState(), tg_Matching::kDisconnecting);
    EXPECT_EQ(TakeSounds(), std::vector<int>{r.sounds.confirm});
    EXPECT_EQ(r.manager.Count("Leave"), 1);
    // Disconnected: back to the configuration's first page (koi-koi) or out of the network page.
    r.manager.state = M::kReady;
    r.Frame(0);
    EXPECT_EQ(r.config.page, r.Koikoi() ? 1 : 0);
    EXPECT_EQ(r.config.state, r.Koikoi() ? -1 : 4);
  });
  ForEachGame([](Rig& r) {
    // Host: ✕ in its room asks with the question sound; the answer counts only in the room.
    r.Open(true);
    r.Press(kCross);
    EXPECT_EQ(r.lobby.GetState(), tg_Matching::kQuitHost);
    EXPECT_EQ(TakeSounds(), std::vector<int>{r.sounds.question});
    r.Press(kCross);
    EXPECT_EQ(r.lobby.GetState(), tg_Matching::kInRoom);
    EXPECT_EQ(TakeSounds(), std::vector<int>{r.sounds.cancel});
    r.Press(kCross);
    TakeSounds();
    r.manager.state = M::kSearching;
    r.Press(kCircle);
    EXPECT_EQ(r.lobby.GetState(), tg_Matching::kQuitHost);
    r.manager.state = M::kInRoom;
    r.Press(kCircle);
    EXPECT_EQ(r.lobby.GetState(), tg_Matching::kDisconnecting);
    EXPECT_EQ(TakeSounds(), std::vector<int>{r.sounds.confirm});
    EXPECT_EQ(r.manager.Count("Leave"), 1);
  });
}

TEST_F(LOBBY_SUITE, ProfileAnnouncesTheOwnCharacterAndRules) {
  ForEachGame([](Rig& r) {
    r.Open(false);
    const std::vector<uint8_t>& p = r.lobby.GetProfile();
    ASSERT_EQ(int(p.size()), LobbyBuildOf(r.game).profileBytes);
    EXPECT_EQ(p[0], 3);
    switch (r.game) {
      case LobbyGame::kKoikoi:
        EXPECT_EQ(p[16], 0x56);
        EXPECT_EQ(r.lobby.GetSettings()[ls::kKoikoiPacked], 0x56);
        break;
      case LobbyGame::kDaifugo:
        for (int i = 0; i < ls::kDaifugoRules; ++i) EXPECT_EQ(p[size_t(17 + i)], i % 3) << i;
        break;
      case LobbyGame::kReversi:
        for (int i = 0; i < ls::kReversiRules; ++i) EXPECT_EQ(p[size_t(17 + i)], i + 2) << i;
        break;
    }
  });
}

TEST_F(LOBBY_SUITE, ClientLeavingTheRoomAsksAndTheHostDecides) {
  ForEachGame([](Rig& r) {
    auto inRoom = [&] {
      r.ChooseRoom();
      r.Press(kCircle);
      r.manager.state = M::kInRoom;
      r.Frame(0);
      ASSERT_EQ(r.lobby.GetState(), tg_Matching::kInRoom);
      TakeSounds();
    };
    inRoom();
    // ✕ asks "部屋から退出しますか？"; ✕ again goes back; ○ withdraws from the room.
    r.Press(kCross);
    EXPECT_EQ(r.lobby.GetState(), tg_Matching::kLeaveRoom);
    EXPECT_EQ(TakeSounds(), std::vector<int>{r.sounds.question});
    r.Press(kCross);
    EXPECT_EQ(r.lobby.GetState(), tg_Matching::kInRoom);
    EXPECT_EQ(TakeSounds(), std::vector<int>{r.sounds.cancel});
    r.Press(kCross);
    TakeSounds();
    r.Press(kCircle);
    EXPECT_EQ(r.lobby.GetState(), tg_Matching::kRoomList);
    EXPECT_EQ(r.lobby.GetRoomCursor(), 0);  // -1, then the listed room takes it again
    EXPECT_EQ(r.manager.Count("CancelJoin"), 1);
    EXPECT_EQ(TakeSounds(), (std::vector<int>{r.sounds.confirm, r.sounds.cursor}));
    // While the question is open the host closes the room: the start, with the busy icon reset.
    inRoom();
    r.Press(kCross);
    r.manager.state = M::kClosed;
    TakeSounds();
    r.Frame(0);
    EXPECT_EQ(r.lobby.GetState(), tg_Matching::kStarting);
    EXPECT_EQ(r.lobby.GetSpinnerFrame(), 1);
    EXPECT_EQ(TakeSounds(), std::vector<int>{r.sounds.confirm});
    // Or the host leaves: removed, "参加が取り消されました。" until ○, then the room list.
    inRoom();
    r.Press(kCross);
    r.manager.state = M::kSearching;
    r.Frame(0);
    EXPECT_EQ(r.lobby.GetState(), tg_Matching::kRemoved);
    r.manager.state = M::kInRoom;
    r.Press(kCircle);
    EXPECT_EQ(r.lobby.GetState(), tg_Matching::kRemoved);
    r.manager.state = M::kSearching;
    const int cancels = r.manager.Count("CancelJoin");
    TakeSounds();
    r.Press(kCircle);
    EXPECT_EQ(r.lobby.GetState(), tg_Matching::kRoomList);
    EXPECT_EQ(r.manager.Count("CancelJoin"), cancels + 1);
    EXPECT_EQ(TakeSounds().front(), r.sounds.confirm);
  });
}

// A client taken from the members screen to the start by the host resets the busy icon in daifugo
// and reversi; koi-koi keeps it where it was.
TEST_F(LOBBY_SUITE, ClientStartResetsTheBusyIconExceptInKoikoi) {
  ForEachGame([](Rig& r) {
    auto toStart = [&] {
      r.ChooseRoom();
      r.Press(kCircle);
      r.manager.state = M::kInRoom;
      r.Frame(0);
      ASSERT_EQ(r.lobby.GetState(), tg_Matching::kInRoom);
      r.manager.state = M::kClosed;
      r.Frame(0);
      ASSERT_EQ(r.lobby.GetState(), tg_Matching::kStarting);
    };
    toStart();
    for (int i = 0; i < 40; ++i) r.Frame(0);
    ASSERT_EQ(r.lobby.GetSpinnerFrame(), 2);
    toStart();
    EXPECT_EQ(r.lobby.GetSpinnerFrame(), r.Koikoi() ? 2 : 1);
  });
}

TEST_F(LOBBY_SUITE, CircleWithTheHostAloneDoesNothing) {
  ForEachGame([](Rig& r) {
    r.Open(true);
    ASSERT_EQ(r.lobby.GetState(), tg_Matching::kInRoom);
    r.Press(kCircle);
    EXPECT_EQ(r.lobby.GetState(), tg_Matching::kInRoom);
    EXPECT_TRUE(TakeSounds().empty());
    EXPECT_EQ(r.manager.Count("CloseRoom"), 0);
    r.manager.peers.push_back(Peer(r.game, 2));
    r.Press(kCircle);
    EXPECT_EQ(r.lobby.GetState(), tg_Matching::kStarting);
    EXPECT_EQ(TakeSounds(), std::vector<int>{r.sounds.confirm});
    EXPECT_EQ(r.manager.Count("CloseRoom"), 1);
  });
}

TEST_F(LOBBY_SUITE, RulesPanelScrollsOnlyInDaifugoWithinItsRows) {
  ForEachGame([](Rig& r) {
    const bool daifugo = r.game == LobbyGame::kDaifugo;
    const int rows = daifugo ? 9 : r.Koikoi() ? 6 : 5, last = daifugo ? 13 : 0;
    r.ChooseRoom();
    r.Frame(0);
    std::vector<int> expected(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) expected[size_t(i)] = i;
    EXPECT_EQ(r.config.rows, expected);
    // DOWN beyond the last offset, then UP beyond the first: one cursor sound per step taken.
    for (int i = 0; i < 16; ++i) r.Press(kDown);
    EXPECT_EQ(r.lobby.GetRuleScroll(), last);
    EXPECT_EQ(TakeSounds(), std::vector<int>(size_t(last), r.sounds.cursor));
    for (int i = 0; i < rows; ++i) expected[size_t(i)] = last + i;
    EXPECT_EQ(r.config.rows, expected);
    for (int i = 0; i < 16; ++i) r.Press(kUp);
    EXPECT_EQ(r.lobby.GetRuleScroll(), 0);
    EXPECT_EQ(TakeSounds(), std::vector<int>(size_t(last), r.sounds.cursor));
    // Held DOWN: the press, then the auto-repeat after 60 reads and every 15 after.
    for (int i = 0; i < 75; ++i) r.Frame(kDown);
    EXPECT_EQ(r.lobby.GetRuleScroll(), daifugo ? 3 : 0);
    r.Frame(0);
    // The members screen: daifugo scrolls there too, the others not.
    r.Press(kCircle);
    r.manager.state = M::kInRoom;
    r.Frame(0);
    ASSERT_EQ(r.lobby.GetState(), tg_Matching::kInRoom);
    EXPECT_EQ(r.lobby.GetRuleScroll(), 0);
    TakeSounds();
    r.Press(kDown);
    EXPECT_EQ(r.lobby.GetRuleScroll(), daifugo ? 1 : 0);
    EXPECT_EQ(TakeSounds().size(), daifugo ? 1u : 0u);
  });
}

TEST_F(LOBBY_SUITE, DaifugoArrowsShowWhereThePanelCanScroll) {
  ForEachGame([](Rig& r) {
    using Cut = RecordingSheet::Cut;
    r.ChooseRoom();
    auto arrows = [&](uint32_t buttons) {
      r.config.panel.cuts.clear();
      r.Frame(buttons);
      std::vector<Cut> up = r.config.panel.At(320, 61), down = r.config.panel.At(320, 200);
      up.insert(up.end(), down.begin(), down.end());
      std::vector<std::pair<int, uint32_t>> seen;
      for (const Cut& c : up) seen.push_back({c.u, c.colour});
      return seen;
    };
    using Seen = std::vector<std::pair<int, uint32_t>>;
    constexpr uint32_t W = tg_Matching::kWhite, F = tg_Matching::kFaintArrow;
    if (r.game != LobbyGame::kDaifugo) {
      EXPECT_TRUE(arrows(0).empty());
      return;
    }
    EXPECT_EQ(arrows(0), (Seen{{0, F}, {20, W}}));        // at the top: up faint
    EXPECT_EQ(arrows(kUp), (Seen{{0, F}, {20, W}}));      // no pressed up arrow at 0
    EXPECT_EQ(arrows(kDown), (Seen{{0, F}, {100, W}}));   // held DOWN: pressed down arrow
    EXPECT_EQ(arrows(0), (Seen{{0, W}, {20, W}}));        // offset 1: both white
    EXPECT_EQ(arrows(kUp), (Seen{{80, W}, {20, W}}));     // held UP: pressed up arrow
    r.Frame(0);
    for (int i = 0; i < 13; ++i) r.Press(kDown);
    ASSERT_EQ(r.lobby.GetRuleScroll(), 13);
    EXPECT_EQ(arrows(0), (Seen{{0, W}, {20, F}}));        // at the bottom: down faint
    EXPECT_EQ(arrows(kDown), (Seen{{0, W}, {20, F}}));    // no pressed down arrow at 13
    // Waiting for the host, the arrows show the offset but not the pad.
    r.Frame(0);
    r.Press(kCircle);
    ASSERT_EQ(r.lobby.GetState(), tg_Matching::kWaitHost);
    EXPECT_EQ(arrows(kUp), (Seen{{0, W}, {20, F}}));
  });
}

TEST_F(LOBBY_SUITE, NameTextIsRebuiltOnlyWhenTheMacsChange) {
  ForEachGame([](Rig& r) {
    r.Open(false);
    const int before = r.lobby.GetNameBuilds();
    r.manager.rooms = {Peer(r.game, 1)};
    r.Frame(0);
    EXPECT_EQ(r.lobby.GetNameBuilds(), before + 1);
    // The same MAC with other data, frame after frame: the text stays.
    r.manager.rooms = {Peer(r.game, 1, 7, 0)};
    r.manager.rooms[0].data[1] = 'Z';
    for (int i = 0; i < 5; ++i) r.Frame(0);
    EXPECT_EQ(r.lobby.GetNameBuilds(), before + 1);
    // Another MAC in the same place, a list grown, a list shrunk.
    r.manager.rooms = {Peer(r.game, 2)};
    r.Frame(0);
    EXPECT_EQ(r.lobby.GetNameBuilds(), before + 2);
    r.manager.rooms.push_back(Peer(r.game, 3));
    r.Frame(0);
    EXPECT_EQ(r.lobby.GetNameBuilds(), before + 3);
    EXPECT_GT(r.lobby.GetNameText().GetLineRect(1).width, r.lobby.GetNameText().GetLineRect(0).width);
    r.manager.rooms.pop_back();
    r.Frame(0);
    EXPECT_EQ(r.lobby.GetNameBuilds(), before + 4);
  });
}

TEST_F(LOBBY_SUITE, BusyIconChangesEvery32Frames) {
  ForEachGame([](Rig& r) {
    r.Open(true);
    r.manager.peers.push_back(Peer(r.game, 2));
    r.Frame(kCircle);
    ASSERT_EQ(r.lobby.GetState(), tg_Matching::kStarting);
    r.config.icons.cuts.clear();
    for (int i = 0; i < 65; ++i) r.Frame(0);
    std::vector<int> shown;
    for (const RecordingSheet::Cut& c : r.config.icons.At(153, 125)) shown.push_back((c.u - 75) / 20);
    // Koi-koi shows the frame itself (1 first); daifugo and reversi show (frame + 3) mod 4.
    const int first = r.Koikoi() ? 1 : 0;
    std::vector<int> expected(32, first);
    expected.insert(expected.end(), 32, (first + 1) % 4);
    expected.push_back((first + 2) % 4);
    EXPECT_EQ(shown, expected);
  });
}

TEST_F(LOBBY_SUITE, ManagerFailureLeavesOnceWhereverTheLobbyIs) {
  ForEachGame([](Rig& r) {
    r.ChooseRoom();
    r.Press(kCircle);
    ASSERT_EQ(r.lobby.GetState(), tg_Matching::kWaitHost);
    r.manager.state = M::kFailed;
    for (int i = 0; i < 3; ++i) r.Frame(0);
    EXPECT_EQ(r.lobby.GetState(), tg_Matching::kDisconnecting);
    EXPECT_EQ(r.manager.Count("Leave"), 1);
    EXPECT_EQ(r.config.page, -1);
    r.manager.state = M::kReady;
    r.Frame(0);
    EXPECT_EQ(r.config.page, r.Koikoi() ? 1 : 0);
  });
}

// The host is seated once every other start member has acknowledged (kind 2), was flagged as lost,
// or holds no game-mode block at all.
TEST_F(LOBBY_SUITE, HostSeatsOnceEveryMemberAnsweredOrIsGone) {
  ForEachGame([](Rig& r) {
    const int kind = r.Koikoi() ? 0 : 1;
    struct Case {
      const char* what;
      std::vector<std::vector<uint8_t>> blocks;  // members 1 and 2 (kind bytes)
      std::vector<int> lost;
      bool seated;
    } cases[] = {
        {"both answered", {{2}, {2}}, {}, true},
        {"one not yet", {{2}, {0}}, {}, false},
        {"one not yet but lost", {{2}, {0}}, {2}, true},
        {"one without a block", {{2}, {}}, {}, true},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      Rig rig(r.game);
      rig.Open(true);
      rig.manager.peers = {Peer(rig.game, 1, 3), Peer(rig.game, 2, 4), Peer(rig.game, 3, 6)};
      rig.Frame(kCircle);
      rig.manager.state = M::kInGame;
      rig.Frame(0);
      ASSERT_EQ(rig.lobby.GetState(), rig.Koikoi() ? tg_Matching::kSeating : tg_Matching::kCardSeating);
      // The host's seating went out: kind 1, the members' characters in their seats, and in
      // koi-koi and daifugo their names.
      const std::vector<uint8_t>& out = rig.manager.localData;
      ASSERT_EQ(int(out.size()), LobbyBuildOf(rig.game).startBytes);
      EXPECT_EQ(out[size_t(kind)], 1);
      EXPECT_EQ(out[size_t(kind + 1)] & 0x0F, 3);
      EXPECT_EQ(out[size_t(kind + 2)] & 0x0F, 4);
      if (rig.game == LobbyGame::kKoikoi) {
        EXPECT_EQ(out[1], 3 | 0x10);
        EXPECT_EQ(out[2], 4 | 0x10 | 1 << 5);
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + 17, out.begin() + 31),
                  std::vector<uint8_t>(rig.manager.peers[1].data.begin() + 1, rig.manager.peers[1].data.begin() + 15));
      }
      if (rig.game == LobbyGame::kDaifugo) {
        EXPECT_EQ(out[4], 6);
        EXPECT_EQ(out[6], 0);  // house rule 8 is not 0: no start value drawn
        EXPECT_LT(out[5], 8);  // the fourth seat: a computer of a random character, without a name
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + 23, out.begin() + 39),
                  std::vector<uint8_t>(rig.manager.peers[1].data.begin() + 1, rig.manager.peers[1].data.end() - 22));
        EXPECT_EQ(std::count(out.begin() + 55, out.end(), 0), 16);
      }
      rig.manager.memberData = {{}, {}, {}};
      for (int m = 1; m <= 2; ++m) {
        auto& block = rig.manager.memberData[size_t(m)];
        if (c.blocks[size_t(m - 1)].empty()) continue;
        block.assign(size_t(LobbyBuildOf(rig.game).startBytes), 0);
        block[size_t(kind)] = c.blocks[size_t(m - 1)][0];
      }
      rig.manager.lost = c.lost;
      rig.Frame(0);
      EXPECT_EQ(rig.lobby.IsSeated(), c.seated);
      EXPECT_EQ(rig.config.state, !rig.Koikoi() && c.seated ? 6 : -1);
    }
  });
}

}  // namespace
