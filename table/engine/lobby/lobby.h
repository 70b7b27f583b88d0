// The table games' lobby `tg_Matching`: the page of a configuration scene on which consoles find
// each other over the ad-hoc manager, agree on a room, see the host's rules and members, and are
// seated for a network match through a start record in game mode. One source serves koi-koi,
// daifugo and reversi; what differs is in a table of per-game constants (`LobbyBuild`). The
// koi-koi build is compiled against koi-koi's application object (TG_LOBBY_KOIKOI), the others
// against the daifugo-and-reversi one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "table/engine/draw/rect_sprite.h"
#include "table/engine/net/adhoc_manager.h"
#include "table/engine/system/pad.h"
#include "table/engine/text/text_sprite.h"

class App;

enum class LobbyGame { kKoikoi, kDaifugo, kReversi };

// Layouts of the settings block the lobby copies from its configuration scene (bytes).
namespace lobby_settings {
// Koi-koi: the chosen character, the six option values (value indexes) and their packed byte.
constexpr int kKoikoiCharacter = 0;  // int32, 0..7
constexpr int kKoikoiOptions = 4;    // 6 x int32
constexpr int kKoikoiPacked = 28;    // uint8
constexpr int kKoikoiBytes = 32;
// Daifugo: words 1-4 the seats' characters, 22 rule values, 22 enable flags, the start value.
constexpr int kDaifugoSeats = 4, kDaifugoValues = 20, kDaifugoFlags = 42, kDaifugoStart = 64;
constexpr int kDaifugoRules = 22, kDaifugoBytes = 68;
// Reversi: word 1 the own character, word 2 the second, five rule values (value 0: who moves first).
constexpr int kReversiOwn = 4, kReversiSecond = 8, kReversiValues = 12;
constexpr int kReversiRules = 5, kReversiBytes = 24;
constexpr int kMaxBytes = 68;
}  // namespace lobby_settings

// What one game's build differs in.
struct LobbyBuild {
  LobbyGame game;
  const char* groupName;
  int hostPeers, clientPeers;   // most peers at StartMatching
  int profileBytes;             // LobbyProfile
  int startBytes;               // LobbyStartRecord
  uint32_t gameModeBytes;       // game-mode data per console
  AdhocTimeouts timeouts;       // µs
  int nameUnits;                // UTF-16 units of a nickname field, its zero included
  int keptUnits;                // units kept before "…" when a nickname is longer than six
  int seats;                    // seats of the start record
  int ruleRows, rowsShown;      // rules, and rows the panel shows
  int rowPitch, firstRowY, rowPercent, nameX, valueX;  // pixels, percent
  int seatingState;             // 9 (koi-koi) or 10
  int settingsBytes;
  int sounds[4];                // cursor, confirmed, cancelled, question or join failed
  int roomListCrossSound;       // index into sounds of × in the room list
  uint32_t titleColour;         // ABGR
};
const LobbyBuild& LobbyBuildOf(LobbyGame game);

// The configuration scene that owns the lobby, as the lobby sees it (the game's scene implements
// these with its own fields and calls).
class LobbyConfig {
 public:
  virtual ~LobbyConfig() = default;
  virtual LobbyGame GetGame() const = 0;
  virtual App* GetOwner() = 0;
  // Koi-koi: the application's pad (read by the application); daifugo, reversi: the scene's pad,
  // which the lobby reads itself.
  virtual Pad& GetPad() = 0;
  virtual TextureSprite& GetPanelSheet() = 0;  // "config1.gim" / "img/Config1.gim"
  virtual TextureSprite& GetIconSheet() = 0;   // "config2.gim" / "img/Config2.gim"
  // The eight portraits (icons): one animation step each; character c in a base colour at (x, y).
  virtual void AnimateCharacters() = 0;
  virtual void DrawCharacter(int character, uint32_t baseColour, int x, int y) = 0;
  virtual void DrawBackground() = 0;
  // Rule i's name, value v's text and the disabled-rule placeholder from the option text set, at
  // (x, y), scaled, in a colour (ABGR).
  virtual void DrawRuleName(int rule, int x, int y, int percent, uint32_t colour) = 0;
  virtual void DrawRuleValue(int rule, int value, int x, int y, int percent, uint32_t colour) = 0;
  virtual void DrawRulePlaceholder(int x, int y, int percent, uint32_t colour) = 0;
  // The settings block (layouts in lobby_settings): copied out, and written back as a whole.
  virtual void CopyRuleSettings(uint8_t* buffer) = 0;
  virtual void SetRuleSettings(const uint8_t* block) = 0;
  // Daifugo: the enable flags of a block recomputed from its values.
  virtual void ResetRuleFlags(uint8_t* settings) = 0;
  virtual void SetState(int state) = 0;
  virtual void SetPage(int page) = 0;
  virtual bool IsNetwork() const = 0;
  // Koi-koi: starts the scene's fade-out towards the network match.
  virtual void StartFadeOut() = 0;
};

class tg_Matching {
 public:
  enum State {
    kConnect = 0, kConnecting = 1, kRoomList = 2, kRoomDetails = 3, kRoomGone = 4, kWaitHost = 5, kJoinFailed = 6,
    kInRoom = 7, kStarting = 8, kSeating = 9, kCardSeating = 10, kQuitClient = 11, kQuitHost = 12, kLeaveRoom = 13,
    kRemoved = 15, kDisconnecting = 16, kStarted = 17
  };
  // Lobby colours (ABGR).
  static constexpr uint32_t kPanel = 0xFFE4CB67, kShadow = 0xFFA98825, kBar = 0xFF9A4D3A, kDialog = 0xFF4A241A,
                            kCursor = 0xFF4482FF, kDisabled = 0x80FFFFFF, kWhite = 0xFFFFFFFF, kBlack = 0xFF000000,
                            kGrey = 0xFFC0C0C0, kFaintArrow = 0x40FFFFFF;
  static constexpr uint32_t kSeatColours[4] = {0xFFA95797, 0xFFDC9134, 0xFF873EEA, 0xFF13A443};
  static constexpr int kWaitFrames = 60;  // vertical blanks before a waiting panel shows

  explicit tg_Matching(LobbyConfig* config);
  // The same lobby on a manager of the caller's (the application's ad-hoc manager otherwise).
  tg_Matching(LobbyConfig* config, AdhocLobbyManager* manager);
  virtual ~tg_Matching();
  tg_Matching(const tg_Matching&) = delete;
  tg_Matching& operator=(const tg_Matching&) = delete;

  // Role: koi-koi 0 host, 1 client; daifugo and reversi the manager's code 1 host, 2 client.
  void Setup(int role);
  void Update();
  void OnInput() {}

  int GetState() const { return state_; }
  int GetRoomCursor() const { return roomCursor_; }
  int GetRuleScroll() const { return ruleScroll_; }
  int GetSpinnerFrame() const { return spinnerFrame_; }
  int GetFrameCounter() const { return frameCounter_; }
  bool IsHost() const { return host_; }
  const std::vector<uint8_t>& GetProfile() const { return profile_; }
  const std::vector<uint8_t>& GetStartRecord() const { return start_; }
  const uint8_t* GetSettings() const { return settings_; }
  const TextSprite& GetNameText() const { return *names_; }
  bool IsSeated() const { return seated_ || state_ == kStarted; }
  // Times the name text was rebuilt.
  int GetNameBuilds() const { return nameBuilds_; }
  const LobbyBuild& Build() const { return build_; }

  // The nickname field of a profile from the UTF-8 nickname (nameUnits units, zero-terminated).
  static void WriteNickname(const LobbyBuild& build, const char* utf8, uint8_t* field);

 private:
  // The frame around the states.
  void BeginFrame();
  void EndFrame();
  void CloseFrame();
  void PlaySound(int event);
  void Run();
  bool Failed();
  // States.
  void Connect();
  void Connecting();
  void RoomList();
  void RoomDetails();
  void RoomGone();
  void WaitHost();
  void JoinFailed();
  void InRoom();
  void Starting();
  void Seating();
  void Quit(int managerState, int backTo);
  void LeaveRoom();
  void Removed();
  void Disconnecting();
  // Steps.
  void ClearStartRecord();
  void ChooseRoom(const AdhocPeer& room);
  void StartHost();
  void SeatHost();
  void SeatClient();
  void ScrollRules(bool members);
  void MoveCursor();
  void RefreshNames();
  // Screens.
  void DrawMainPanel(int title);
  void DrawButton(int icon, int label, int x, int y, uint32_t colour);
  void DrawCaption(TextSprite& text, int line, int x, int y, int percent, int height, uint32_t colour);
  void DrawCentred(TextSprite& text, int line, int cx, int y, int percent, int height, uint32_t colour);
  void DrawSlot(int x, int y);
  void DrawMember(int x, int y, int character, uint32_t colour, int nameLine);
  void DrawRoomList();
  void DrawRoomDetails();
  void DrawMembers(bool withMembers);
  void DrawRules();
  void DrawDialogBox(int x, int y, int width, int height);
  void DrawMessage(int message, int button);
  void DrawQuestion(int question);
  void DrawStarting();
  void DrawDisconnecting();
  void DrawBusyIcon(int x, int y);

  int Key(int button) const;
  int Repeat(int button) const;
  int PeerCharacter(const AdhocPeer& peer) const;

  const LobbyBuild& build_;
  LobbyConfig* config_;
  App* app_;
  AdhocLobbyManager* manager_;
  int state_ = kConnect;
  int frameCounter_ = 0;
  int roomCursor_ = -1;
  int ruleScroll_ = 0;
  int spinnerFrame_ = 1;
  int spinnerClock_ = 0;
  int role_ = 0;
  bool host_ = false;
  bool seated_ = false;  // daifugo, reversi: the seating is done and handed to the scene
  PeerList listedPeers_;
  PeerList startMembers_;
  uint8_t roomOptions_ = 0;
  std::vector<uint8_t> profile_;
  std::vector<uint8_t> start_;
  AdhocPeer chosenRoom_;
  uint8_t settings_[lobby_settings::kMaxBytes] = {};
  RectSprite boxes_;
  FontFace face_;
  std::unique_ptr<TextSprite> titles_, labels_, messages_, questions_, names_;
  int nameBuilds_ = 0;
};
