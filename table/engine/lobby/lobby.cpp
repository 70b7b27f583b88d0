// The lobby's states, its records and its screens, with the per-game constants of the three builds.
#include "table/engine/lobby/lobby.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/system/rtc.h"
#include "platform/system/utility.h"
#include "table/engine/lobby/lobby_view.h"
#include "table/engine/text/text_encoding.h"
#ifdef TG_LOBBY_KOIKOI
#include "table/engine/app/koikoi_app.h"
#else
#include "table/engine/app/app.h"
#endif

namespace {

namespace ls = lobby_settings;

// LobbyBuildOf indexes this table with the enumerator's value, so the rows must stand in the order
// of LobbyGame.
constexpr LobbyBuild kBuilds[3] = {
    {LobbyGame::kKoikoi, "tgkoikoi", 2, 2, 20, 32, 48, {30000000, 15000000}, 7, 5, 2, 6, 6, 20, 76, 60, 218, 335, 9,
     ls::kKoikoiBytes, {2, 3, 4, 6}, 2, 0xFFFFFFFF},
    {LobbyGame::kDaifugo, "DAIFUGOU", 4, 2, 39, 71, 72, {20000000, 10000000}, 8, 6, 4, ls::kDaifugoRules, 9, 14, 76,
     60, 218, 335, 10, ls::kDaifugoBytes, {1, 2, 3, 8}, 3, 0xFF9A4D3A},
    {LobbyGame::kReversi, "REVERSI", 2, 2, 22, 5, 16, {20000000, 10000000}, 8, 6, 2, ls::kReversiRules, 5, 22, 86,
     80, 223, 350, 10, ls::kReversiBytes, {0, 1, 2, 4}, 3, 0xFF9A4D3A},
};

// Positions in a build's sounds table, not sound numbers. kCancelSound, for example, is request 4
// in koi-koi and 3 in daifugo.
enum Sound { kCursorSound, kConfirmSound, kCancelSound, kQuestionSound };
// Line numbers in kLabels, whose captions are parted by \r; a label added or moved must change in
// both places.
enum Label { kOk, kCancel, kYes, kNo, kStartGame, kChooseRoom, kQuit, kEnter, kBack, kLeave };
enum Icon { kCircleIcon, kCrossIcon };

// Also the basis of the last scroll position, the rule count less 9. Koi-koi's six rules give -3,
// which no scroll position is below, so its panel stays still.
constexpr int kRulesShownAtMost = 9;  // the panel's rows: a game with more rules scrolls
constexpr int kSourceHeight = 18;     // pixels of a caption's source line
constexpr int kRoomSlots = 2;
constexpr int kRoomSlotX[kRoomSlots] = {148, 148}, kRoomSlotY[kRoomSlots] = {74, 154};
constexpr int kDaifugoMemberY[4] = {42, 90, 138, 186};
constexpr int kPairMemberY[2] = {74, 154};
constexpr uint16_t kEllipsis = 0x2026;

// 部屋を探しています / 部屋の詳細 / 開始を待っています / 参加者を受付中 / 部屋のルール
const char kTitles[] =
    "\x95\x94\x89\xAE\x82\xF0\x92\x54\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\r"
    "\x95\x94\x89\xAE\x82\xCC\x8F\xDA\x8D\xD7\r"
    "\x8A\x4A\x8E\x6E\x82\xF0\x91\xD2\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7\r"
    "\x8E\x51\x89\xC1\x8E\xD2\x82\xF0\x8E\xF3\x95\x74\x92\x86\r"
    "\x95\x94\x89\xAE\x82\xCC\x83\x8B\x81\x5B\x83\x8B";
// ＯＫ / キャンセル / はい / いいえ / ゲームを開始する / 部屋を選択する / 通信をやめる / 入室する /
// 戻る / 退室する
const char kLabels[] =
    "\x82\x6E\x82\x6A\r\x83\x4C\x83\x83\x83\x93\x83\x5A\x83\x8B\r\x82\xCD\x82\xA2\r\x82\xA2\x82\xA2\x82\xA6\r"
    "\x83\x51\x81\x5B\x83\x80\x82\xF0\x8A\x4A\x8E\x6E\x82\xB7\x82\xE9\r"
    "\x95\x94\x89\xAE\x82\xF0\x91\x49\x91\xF0\x82\xB7\x82\xE9\r"
    "\x92\xCA\x90\x4D\x82\xF0\x82\xE2\x82\xDF\x82\xE9\r\x93\xFC\x8E\xBA\x82\xB7\x82\xE9\r\x96\xDF\x82\xE9\r"
    "\x91\xDE\x8E\xBA\x82\xB7\x82\xE9";
// 応答を待っています。 / 入室に失敗しました。 / 切断処理中です。 / 開始処理中です。 /
// しばらくお待ちください。 / 参加が取り消されました。 / 部屋がなくなりました。
const char kMessages[] =
    "\x89\x9E\x93\x9A\x82\xF0\x91\xD2\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81\x42\r"
    "\x93\xFC\x8E\xBA\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42\r"
    "\x90\xD8\x92\x66\x8F\x88\x97\x9D\x92\x86\x82\xC5\x82\xB7\x81\x42\r"
    "\x8A\x4A\x8E\x6E\x8F\x88\x97\x9D\x92\x86\x82\xC5\x82\xB7\x81\x42\r"
    "\x82\xB5\x82\xCE\x82\xE7\x82\xAD\x82\xA8\x91\xD2\x82\xBF\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42\r"
    "\x8E\x51\x89\xC1\x82\xAA\x8E\xE6\x82\xE8\x8F\xC1\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD\x81\x42\r"
    "\x95\x94\x89\xAE\x82\xAA\x82\xC8\x82\xAD\x82\xC8\x82\xE8\x82\xDC\x82\xB5\x82\xBD\x81\x42";
// 通信をやめますか？ / 部屋から退出しますか？
const char kQuestions[] =
    "\x92\xCA\x90\x4D\x82\xF0\x82\xE2\x82\xDF\x82\xDC\x82\xB7\x82\xA9\x81\x48\r"
    "\x95\x94\x89\xAE\x82\xA9\x82\xE7\x91\xDE\x8F\x6F\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48";

// Settings and records are byte arrays, so words are copied in and out instead of read through a
// cast pointer, which would need alignment.
int32_t Word(const uint8_t* bytes, int offset) {
  int32_t v;
  std::memcpy(&v, bytes + offset, sizeof v);
  return v;
}

void SetWord(uint8_t* bytes, int offset, int32_t v) { std::memcpy(bytes + offset, &v, sizeof v); }

// Renders a whole \r-separated list once. The drawing methods then pick a caption by its line
// number, so the order of lines in the strings above is part of the code.
std::unique_ptr<TextSprite> NewText(const FontFace& face, const char* sjis) {
  auto text = std::make_unique<TextSprite>(face);
  text->SetTextSjis(sjis);
  text->Render(0, -1, -1, 22, 1);
  return text;
}

// The start record's kind byte: koi-koi puts it first, daifugo and reversi after a reserved byte.
int KindOffset(const LobbyBuild& b) { return b.game == LobbyGame::kKoikoi ? 0 : 1; }

}  // namespace

const LobbyBuild& LobbyBuildOf(LobbyGame game) { return kBuilds[static_cast<int>(game)]; }

tg_Matching::tg_Matching(LobbyConfig* config) : tg_Matching(config, config->GetOwner()->GetAdhocManager()) {}

// build_ must be declared ahead of profile_ and start_ in the class: members are initialised in
// declaration order, and both sizes are read from it.
tg_Matching::tg_Matching(LobbyConfig* config, AdhocLobbyManager* manager)
    : build_(LobbyBuildOf(config->GetGame())),
      config_(config),
      app_(config->GetOwner()),
      manager_(manager),
      profile_(size_t(build_.profileBytes), 0),
      start_(size_t(build_.startBytes), 0),
      face_(0) {
  profile_[0] = 0xFF;
  ClearStartRecord();
  titles_ = NewText(face_, kTitles);
  labels_ = NewText(face_, kLabels);
  messages_ = NewText(face_, kMessages);
  questions_ = NewText(face_, kQuestions);
  names_ = std::make_unique<TextSprite>(face_);
}

tg_Matching::~tg_Matching() = default;

// Gives the record its empty form: kind 0, and 0xFF in each seat for a seat nobody holds. The
// seats follow the kind byte, so they are bytes 1 and 2 in koi-koi, 2 to 5 in daifugo, and 2 and 3
// in reversi. StartHost relies on the 0xFF to find the seats it still has to fill.
void tg_Matching::ClearStartRecord() {
  const int kind = KindOffset(build_);
  std::fill(start_.begin(), start_.end(), 0);
  std::fill(start_.begin() + kind + 1, start_.begin() + kind + 1 + build_.seats, 0xFF);
}

// Writes a zero-terminated UTF-16 name of fixed length; field needs nameUnits * 2 bytes. Names of
// up to six units stay whole. A longer one is cut to keptUnits units and an ellipsis: ABCDEFG
// becomes ABCDE and the ellipsis in koi-koi, whose field has 7 units, and ABCDEF and the ellipsis
// in the 8-unit field of the other two.
void tg_Matching::WriteNickname(const LobbyBuild& build, const char* utf8, uint8_t* field) {
  uint16_t units[128] = {};
  Utf8ToUtf16(units, 128, utf8);
  const int length = Utf16Length(units);
  uint16_t name[8] = {};
  std::memcpy(name, units, size_t(build.nameUnits - 1) * 2);
  if (length > 6) name[build.keptUnits] = kEllipsis, name[build.keptUnits + 1] = 0;
  name[build.nameUnits - 1] = 0;
  std::memcpy(field, name, size_t(build.nameUnits) * 2);
}

// Prepares a session and may be called again for the next one, so it resets what the last one left
// behind. The profile made here is what other consoles see of this player: the character in byte
// 0, the nickname from byte 1, then the rules. ChooseRoom, PeerCharacter and RefreshNames read the
// same layout on the receiving side, so a change here must be made there too.
void tg_Matching::Setup(int role) {
  role_ = role;
  // Role numbers differ between the builds: in koi-koi 0 is the host. The rest of the class asks
  // host_ and not role_.
  host_ = build_.game == LobbyGame::kKoikoi ? role == 0 : role == AdhocManager::kRoleHost;
  config_->CopyRuleSettings(settings_);
  std::fill(profile_.begin(), profile_.end(), 0);
  switch (build_.game) {
    case LobbyGame::kKoikoi: {
      const int32_t* v = reinterpret_cast<const int32_t*>(settings_ + ls::kKoikoiOptions);
      int32_t options[6];
      std::memcpy(options, v, sizeof options);
      // The first option takes bits 0 and 1, and option i takes bit i + 1. Options 2, 1, 0, 1, 0,
      // 0 give 2 + 4 + 16 = 22. ChooseRoom undoes this packing.
      uint8_t packed = uint8_t(options[0] & 3);
      for (int i = 1; i < 6; ++i) packed |= uint8_t((options[i] & 1) << (i + 1));
      settings_[ls::kKoikoiPacked] = packed;
      config_->SetRuleSettings(settings_);
      profile_[0] = uint8_t(Word(settings_, ls::kKoikoiCharacter));
      // The nickname fills bytes 1 to 14, so the word at 16 is clear of it and ends with the
      // 20-byte profile.
      SetWord(profile_.data(), 16, packed);
      break;
    }
    case LobbyGame::kDaifugo:
      profile_[0] = settings_[ls::kDaifugoSeats];
      // Byte 17 is the first after the 16-byte nickname field that starts at byte 1.
      std::memcpy(&profile_[17], settings_ + ls::kDaifugoValues, ls::kDaifugoRules);
      break;
    case LobbyGame::kReversi:
      profile_[0] = settings_[ls::kReversiOwn];
      std::memcpy(&profile_[17], settings_ + ls::kReversiValues, ls::kReversiRules);
      break;
  }
  char nickname[128] = {};
  sceUtilityGetSystemParamString(1, nickname, sizeof nickname);
  WriteNickname(build_, nickname, &profile_[1]);
  const AdhocNetInitParams net = {524288, 28, 2048, 28, 2048};
  const AdhocCtlInitParams ctl = {8192, 29};
  manager_->Init("QRTZ40029", net, ctl, AdhocCtlHandler{}, MatchingParams{}, MatchingThreadParams{},
                 MatchingCallback{}, build_.timeouts, build_.gameModeBytes);
  // Kind 0 must be in place before a new match: a 2 left from the last one would look to the host
  // like an answer already given.
  ClearStartRecord();
  startMembers_.clear();
  state_ = kConnect;
  seated_ = false;
  frameCounter_ = 0;
  ruleScroll_ = 0;
  // Makes RefreshNames render again as soon as there is a peer to list, even if it is the one
  // shown last.
  listedPeers_.clear();
}

// ---- The frame ----

int tg_Matching::Key(int button) const { return config_->GetPad()[button].IsPressed(); }
// True on the first press and on the automatic repeats, so a held button goes on scrolling. Key
// answers to the first press alone.
int tg_Matching::Repeat(int button) const {
  const PadButton& b = config_->GetPad()[button];
  return b.IsPressed() || b.IsRepeat();
}

// event is a position in the build's sounds table, one of the Sound values. Daifugo and reversi
// stay silent when the app has no sound player.
void tg_Matching::PlaySound(int event) {
  const int request = build_.sounds[event];
#ifdef TG_LOBBY_KOIKOI
  app_->PlaySe(request);
#else
  if (SoundPlayer* player = app_->GetSoundPlayer(1)) player->Play(request, 0);
#endif
}

// The pad is read before Run so that every handler of the frame sees the same presses. The
// background goes first because the panels and boxes are painted over it.
void tg_Matching::BeginFrame() {
#ifndef TG_LOBBY_KOIKOI
  config_->GetPad().Read();
  config_->AnimateCharacters();
  App::BeginFrame(false);
#else
  config_->AnimateCharacters();
#endif
  config_->DrawBackground();
}

// Closes the display list, then runs the manager (its dialogs draw lists of their own) and, in
// daifugo and reversi, ends the frame.
void tg_Matching::EndFrame() {
#ifdef TG_LOBBY_KOIKOI
  app_->EndFrame();
  app_->SetListOpen(0);
  manager_->Update(1);
#else
  App::EndFrame();
  manager_->Update(1);
  App::WaitVblankAndSwap();
#endif
}

// Daifugo and reversi end a frame without the manager; koi-koi leaves the list to its scene.
void tg_Matching::CloseFrame() {
#ifndef TG_LOBBY_KOIKOI
  App::EndFrame();
  App::WaitVblankAndSwap();
#endif
}

void tg_Matching::Update() {
  BeginFrame();
  Run();
}

// Besides answering, it acts: on a failed manager it leaves the network and moves the lobby to
// kDisconnecting. The counter restarts so that the disconnecting box appears only after
// kWaitFrames frames.
bool tg_Matching::Failed() {
  if (manager_->GetState() != AdhocManager::kFailed) return false;
  frameCounter_ = 0;
  manager_->Leave();
  state_ = kDisconnecting;
  return true;
}

// One frame in three steps: the screen of the current state is drawn, EndFrame closes it and runs
// the manager, and then the state's handler reads the manager's new state and the pad. A handler
// changes state_ after the drawing, so the new screen appears one frame later. States that need
// another order are dealt with in the first switch.
void tg_Matching::Run() {
  const bool koikoi = build_.game == LobbyGame::kKoikoi;
  switch (state_) {
    case kConnect:
      if (!koikoi) EndFrame();
      return Connect();
    case kCardSeating:
      if (koikoi) return;  // never entered in koi-koi
      break;
    case kStarted:
      // No manager update and no input: the scene's fade-out runs.
      DrawStarting();
      CloseFrame();
      return;
    default: break;
  }
  switch (state_) {
    case kConnecting: EndFrame(); break;
    case kRoomList: DrawRoomList(); break;
    case kRoomDetails: DrawRoomDetails(); break;
    case kRoomGone: DrawRoomDetails(), DrawMessage(6, kOk); break;
    case kWaitHost:
      // The box comes up only when the host has not answered within kWaitFrames frames, so a quick
      // answer does not make it flash. The counter stops at the limit and cannot overflow during a
      // long wait.
      frameCounter_ = std::min(frameCounter_ + 1, kWaitFrames);
      DrawRoomDetails();
      if (frameCounter_ >= kWaitFrames) DrawMessage(0, kCancel);
      break;
    case kJoinFailed: DrawRoomDetails(), DrawMessage(1, kOk); break;
    case kInRoom: DrawMembers(true); break;
    case kStarting:
    case kSeating:
    case kCardSeating: DrawStarting(); break;
    case kQuitClient: DrawRoomList(), DrawQuestion(0); break;
    case kQuitHost: DrawMembers(true), DrawQuestion(0); break;
    case kLeaveRoom: DrawMembers(true), DrawQuestion(1); break;
    case kRemoved: DrawMembers(false), DrawMessage(5, kOk); break;
    case kDisconnecting:
      // Same delay as in kWaitHost; whoever enters this state sets the counter to 0 first.
      frameCounter_ = std::min(frameCounter_ + 1, kWaitFrames);
      if (frameCounter_ >= kWaitFrames) DrawDisconnecting();
      break;
    default: break;
  }
  // kConnecting has nothing to draw and ended its frame in the switch above; a second EndFrame
  // would run the manager twice.
  if (state_ != kConnecting) EndFrame();
  // Once seated, the match owns the manager: a failure is its to handle.
  if (state_ != kDisconnecting && !seated_ && Failed()) return;
  // The handlers run after Failed, so they need not deal with a failed manager themselves.
  switch (state_) {
    case kConnecting: Connecting(); break;
    case kRoomList: RoomList(); break;
    case kRoomDetails: RoomDetails(); break;
    case kRoomGone: RoomGone(); break;
    case kWaitHost: WaitHost(); break;
    case kJoinFailed: JoinFailed(); break;
    case kInRoom: InRoom(); break;
    case kStarting: Starting(); break;
    case kSeating:
    case kCardSeating: Seating(); break;
    case kQuitClient: Quit(AdhocManager::kSearching, kRoomList); break;
    case kQuitHost: Quit(AdhocManager::kInRoom, kInRoom); break;
    case kLeaveRoom: LeaveRoom(); break;
    case kRemoved: Removed(); break;
    case kDisconnecting: Disconnecting(); break;
    default: break;
  }
}

// ---- States ----

void tg_Matching::Connect() {
  manager_->SetControlFlag(1);
  // The role is worked out from host_ because role_ may carry koi-koi's own numbering.
  manager_->Connect(host_ ? AdhocManager::kRoleHost : AdhocManager::kRoleClient, build_.groupName, 1);
  state_ = kConnecting;
}

// Waits over as many frames as the connection takes. The host then has its room at once and goes
// to the members screen; a client starts with an empty room list.
void tg_Matching::Connecting() {
  if (manager_->GetState() != AdhocManager::kConnected) return;
  manager_->StartMatching(host_ ? build_.hostPeers : build_.clientPeers, profile_.data(),
                          uint32_t(build_.profileBytes));
  if (host_) {
    ruleScroll_ = 0;
    state_ = kInRoom;
  } else {
    // -1 means that no room is selected. MoveCursor puts the cursor on the first room when one is
    // found.
    roomCursor_ = -1;
    state_ = kRoomList;
  }
}

// Input counts only while the manager is searching. After a cancelled request or a left room the
// list is already on screen, but its buttons wait until the manager is back in that state.
void tg_Matching::RoomList() {
  if (manager_->GetState() != AdhocManager::kSearching) return;
  if (Key(Pad::kCircle) && roomCursor_ >= 0) {
    // The room under the cursor may no longer be there; a null lets the frame go on to the other
    // buttons and the cursor.
    if (const AdhocPeer* room = manager_->GetFoundRoom(roomCursor_)) {
      ChooseRoom(AdhocPeer(*room));
      return;
    }
  }
  if (Key(Pad::kCross)) {
    PlaySound(build_.roomListCrossSound);
    state_ = kQuitClient;
    return;
  }
  MoveCursor();
}

// Moves first and then fits the cursor to the rooms that exist now, since rooms come and go
// between frames. With one room, Down takes the cursor from 0 to 1 and the second step back to 0,
// so nothing changes and no sound is played. The first room to appear takes it from -1 to 0, with
// the sound. It stays within the two slots even if more rooms are found.
void tg_Matching::MoveCursor() {
  const int before = roomCursor_;
  const int rooms = manager_->GetFoundRoomCount();
  if (rooms > 0) {
    if (Key(Pad::kUp)) roomCursor_ = std::max(roomCursor_ - 1, 0);
    else if (Key(Pad::kDown)) roomCursor_ = std::min(roomCursor_ + 1, kRoomSlots - 1);
  }
  if (rooms == 0) roomCursor_ = -1;
  else if (roomCursor_ >= rooms) roomCursor_ = rooms - 1;
  else if (roomCursor_ < 0) roomCursor_ = 0;
  if (roomCursor_ != -1 && roomCursor_ != before) PlaySound(kCursorSound);
}

// Keeps a copy of the room, so the details screen can go on showing it after it has left the
// manager's list, and takes over its rules for display and for the match.
void tg_Matching::ChooseRoom(const AdhocPeer& room) {
  chosenRoom_ = room;
  // A room whose data is shorter than a profile brings no rules: the client keeps its own.
  if (room.GetDataLength() >= uint32_t(build_.profileBytes)) {
    const uint8_t* p = room.GetData();
    switch (build_.game) {
      case LobbyGame::kKoikoi: {
        // Undoes the packing made in Setup: 22 gives 2 for the first option, then 1, 0, 1, 0, 0.
        // Only the low byte of the word at 16 is used, as all seven bits fit in it.
        roomOptions_ = p[16];
        settings_[ls::kKoikoiPacked] = roomOptions_;
        SetWord(settings_, ls::kKoikoiOptions, roomOptions_ & 3);
        for (int i = 1; i < 6; ++i) SetWord(settings_, ls::kKoikoiOptions + 4 * i, roomOptions_ >> (i + 1) & 1);
        config_->SetRuleSettings(settings_);
        break;
      }
      case LobbyGame::kDaifugo:
        std::memcpy(settings_ + ls::kDaifugoValues, p + 17, ls::kDaifugoRules);
        // The profile carries the rule values but no flags, so this is called once the new values
        // are in. DrawRules reads the flags to grey out rules.
        config_->ResetRuleFlags(settings_);
        break;
      case LobbyGame::kReversi: std::memcpy(settings_ + ls::kReversiValues, p + 17, ls::kReversiRules); break;
    }
  }
  ruleScroll_ = 0;
  PlaySound(kConfirmSound);
  state_ = kRoomDetails;
}

// ruleScroll_ is the rule in the panel's top row, and last its highest value. Twelve rules would
// give 3, with rules 3 to 11 in view.
void tg_Matching::ScrollRules(bool members) {
  const int last = build_.ruleRows - kRulesShownAtMost;  // below 0: the panel never scrolls
  if (members && build_.game == LobbyGame::kReversi) return;
  if (Repeat(Pad::kUp) && ruleScroll_ > 0) {
    --ruleScroll_;
    PlaySound(kCursorSound);
  } else if (Repeat(Pad::kDown) && ruleScroll_ < last) {
    ++ruleScroll_;
    PlaySound(kCursorSound);
  }
}

// Whether the room still exists is checked before the buttons, so a press in the frame in which it
// vanishes leads to the message and not to a request.
void tg_Matching::RoomDetails() {
  if (manager_->GetState() != AdhocManager::kSearching) return;
  if (!manager_->FindRoom(chosenRoom_.GetMac())) {
    state_ = kRoomGone;
  } else if (Key(Pad::kCircle)) {
    // A request refused on the spot goes straight to the failure box. Otherwise the counter starts
    // the delay of the waiting box.
    if (manager_->SelectRoom(chosenRoom_.GetMac())) {
      frameCounter_ = 0;
      PlaySound(kConfirmSound);
      state_ = kWaitHost;
    } else {
      PlaySound(kQuestionSound);
      state_ = kJoinFailed;
    }
  } else if (Key(Pad::kCross)) {
    PlaySound(kCancelSound);
    state_ = kRoomList;
  } else {
    ScrollRules(false);
  }
}

void tg_Matching::RoomGone() {
  if (manager_->GetState() == AdhocManager::kSearching && Key(Pad::kCircle)) {
    PlaySound(kConfirmSound);
    state_ = kRoomList;
  }
}

// The manager's state is the host's answer: kInRoom means accepted, and a fall back to kSearching
// means the request came to nothing. The request can be withdrawn only while it is still pending,
// in kRequested.
void tg_Matching::WaitHost() {
  const int m = manager_->GetState();
  if (m == AdhocManager::kInRoom) {
    ruleScroll_ = 0;
    state_ = kInRoom;
  } else if (m == AdhocManager::kSearching) {
    state_ = kJoinFailed;
  } else if (m == AdhocManager::kRequested && Key(Pad::kCross)) {
    manager_->CancelJoinRequest();
    PlaySound(kCancelSound);
    state_ = kRoomList;
  }
}

// The same dialogue as for a vanished room: confirming it leads back to the list.
void tg_Matching::JoinFailed() { RoomGone(); }

// Shared by host and client. A client learns from the manager that it is out of the room
// (kSearching) or that the room was closed for the start (kClosed). The host closes the room
// itself and moves on in the same frame.
void tg_Matching::InRoom() {
  const int m = manager_->GetState();
  if (m == AdhocManager::kSearching) {
    state_ = kRemoved;
  } else if (m == AdhocManager::kClosed) {
    PlaySound(kConfirmSound);
    // The koi-koi build keeps the busy icon where it was on this path.
    if (build_.game != LobbyGame::kKoikoi) spinnerClock_ = 0, spinnerFrame_ = 1;
    state_ = kStarting;
  } else if (m == AdhocManager::kInRoom) {
    if (host_ && Key(Pad::kCircle)) {
      const PeerList peers = manager_->GetPeers();
      // The list includes the host, so one entry means that nobody else has joined. The press is
      // then ignored, in line with the start button, which DrawMembers draws disabled by the same
      // test.
      if (peers.size() <= 1) return;
      // Taken before the room is closed. StartHost hands out the seats in this order and SeatHost
      // waits for as many answers, so the list must stay the same between the two.
      startMembers_ = peers;
      manager_->CloseRoom();
      PlaySound(kConfirmSound);
      spinnerClock_ = 0;
      spinnerFrame_ = 1;
      state_ = kStarting;
    } else if (Key(Pad::kCross)) {
      PlaySound(kQuestionSound);
      state_ = host_ ? kQuitHost : kLeaveRoom;
    } else {
      ScrollRules(true);
    }
  }
}

// Both sides publish a start record once game mode runs. Its kind byte carries the handshake: 0 is
// nothing yet, 1 is the host's finished seating, 2 is a client's answer that it has taken it over.
// A client publishes the empty record from Setup here.
void tg_Matching::Starting() {
  if (manager_->GetState() != AdhocManager::kInGame) return;
  if (host_) StartHost();
  manager_->SetLocalData(start_.data(), uint32_t(build_.startBytes));
  state_ = build_.seatingState;
}

// The host alone decides seats, names and random choices and writes them into the start record;
// clients copy them in SeatClient, so all consoles play with the same values. startMembers_ must
// have been filled by InRoom.
void tg_Matching::StartHost() {
  const int kind = KindOffset(build_);
  uint8_t* seats = &start_[size_t(kind + 1)];
  ClearStartRecord();
  // The record has room for build_.seats seats; members beyond them would overwrite the bytes that
  // follow.
  const size_t members = std::min(startMembers_.size(), size_t(build_.seats));
  for (size_t j = 0; j < members; ++j) {
    const AdhocPeer& m = startMembers_[j];
    // A profile cut short gives -1, which would not fit a seat byte; such a member gets character
    // 0, and its name stays empty.
    const int character = std::max(PeerCharacter(m), 0);
    const bool named = m.GetDataLength() >= uint32_t(build_.profileBytes);
    switch (build_.game) {
      case LobbyGame::kKoikoi:
        // Character in the low bits, 0x10 for a seat held by a member, and the seat number from
        // bit 5 up. Character 5 in seat 1 is 5 + 16 + 32 = 53. The random seats below leave out
        // 0x10.
        seats[j] = uint8_t(character | 0x10 | (j & 3) << 5);
        if (named) std::memcpy(&start_[3 + 14 * j], m.GetData() + 1, 14);
        break;
      case LobbyGame::kDaifugo:
        seats[j] = uint8_t(character);
        if (named) std::memcpy(&start_[7 + 16 * j], m.GetData() + 1, 16);
        break;
      case LobbyGame::kReversi: seats[j] = uint8_t(character); break;
    }
  }
  ScePspDateTime now{};
  sceRtcGetCurrentClockLocalTime(&now);
  // Seeded by the microsecond of the clock so that matches differ. The clients need no seed for
  // these draws, since they read the results from the record.
  std::srand(now.microsecond);
  switch (build_.game) {
    case LobbyGame::kKoikoi:
      for (int j = 0; j < build_.seats; ++j)
        if (seats[j] == 0xFF) seats[j] = uint8_t(std::rand() % 8 | (j & 3) << 5);
      break;
    case LobbyGame::kDaifugo:
      if (settings_[ls::kDaifugoValues + 8] == 0) {
        const int first = std::rand() % 4;
        // The number goes into the record for the clients and into the host's own settings, which
        // SeatHost passes on.
        start_[6] = uint8_t(first);
        SetWord(settings_, ls::kDaifugoStart, first);
      }
      for (int j = 0; j < build_.seats; ++j)
        if (seats[j] == 0xFF) seats[j] = uint8_t(std::rand() % 8);
      break;
    case LobbyGame::kReversi: {
      const int who = settings_[ls::kReversiValues];
      // A rule value of 0 or 1 is kept as the host's choice; any other value means a draw between
      // the two.
      start_[4] = uint8_t(who == 0 || who == 1 ? who : std::rand() & 1);
      break;
    }
  }
  // Marks the record as filled in. SeatClient takes nothing from a host record with another kind.
  start_[size_t(kind)] = 1;
}

void tg_Matching::Seating() {
  // Runs every frame until the seating is done. seated_ keeps it from being done a second time,
  // since the state itself does not change in daifugo and reversi.
  if (seated_ || manager_->GetState() != AdhocManager::kInGame) return;
  manager_->SyncGameMode();
  if (host_) SeatHost();
  else SeatClient();
}

// Returns without effect until the clients have answered, then sets up the host's own match. Had
// the host gone first, a client could still be waiting for the record when play begins.
void tg_Matching::SeatHost() {
  const int kind = KindOffset(build_);
  // Member 0 is the host itself, which is also where SeatClient looks for the host's record.
  for (size_t j = 1; j < startMembers_.size(); ++j) {
    const auto* data = static_cast<const uint8_t*>(manager_->GetMemberData(int(j)));
    // A member game mode does not hold cannot answer: it holds the host back no more than a lost one.
    if (data && !manager_->IsMemberFlagSet(int(j)) && data[kind] != 2) return;
  }
  switch (build_.game) {
    case LobbyGame::kKoikoi: {
#ifdef TG_LOBBY_KOIKOI
      std::memcpy(app_->netSeat, &start_[1], 2);
      std::memcpy(app_->netName[0], &start_[3], 14);
      std::memcpy(app_->netName[1], &start_[17], 14);
      app_->netOwnIndex = 0;
#endif
      // Koi-koi's rules were already handed over in Setup, so only seats and names are copied
      // before the fade. kStarted then stops both input and the manager's updates here.
      config_->StartFadeOut();
      state_ = kStarted;
      return;
    }
    case LobbyGame::kDaifugo:
#ifndef TG_LOBBY_KOIKOI
      for (int i = 0; i < 4; ++i) {
        // The settings hold each seat as a 32-bit word, the record as one byte. The host is member
        // 0, so its view needs no turning, unlike a client's.
        SetWord(settings_, ls::kDaifugoSeats + 4 * i, start_[size_t(2 + i)]);
        app_->SetEntry(i, &start_[size_t(7 + 16 * i)]);
      }
#endif
      break;
    case LobbyGame::kReversi:
      SetWord(settings_, ls::kReversiOwn, start_[2]);
      SetWord(settings_, ls::kReversiSecond, start_[3]);
      settings_[ls::kReversiValues] = start_[4];
      break;
  }
  config_->SetRuleSettings(settings_);
  config_->SetState(6);
  // state_ stays as it is, so a further Update still draws the starting box. The flag stops
  // another seating and leaves manager failures to the match.
  seated_ = true;
}

// Waits for the host's filled record, copies it from this player's point of view and then answers.
void tg_Matching::SeatClient() {
  const int kind = KindOffset(build_);
  const auto* host = static_cast<const uint8_t*>(manager_->GetMemberData(0));
  if (!host || host[kind] != 1) return;
  const int e = manager_->GetLocalIndex();
  switch (build_.game) {
    case LobbyGame::kKoikoi:
#ifdef TG_LOBBY_KOIKOI
      for (int i = 0; i < 2; ++i) {
        // Turns the seats so that this console's player comes first: index 1 gives the order 1, 0.
        const int s = (e + i) % 2;
        app_->netSeat[i] = host[1 + s];
        std::memcpy(app_->netName[i], host + 3 + 14 * s, 14);
      }
      app_->netOwnIndex = uint8_t(e);
#endif
      break;
    case LobbyGame::kDaifugo:
#ifndef TG_LOBBY_KOIKOI
      for (int i = 0; i < 4; ++i) {
        // The same turn with four seats: index 2 gives 2, 3, 0, 1. Names and characters use the
        // same s, so they stay together.
        const int s = (e + i) % 4;
        SetWord(settings_, ls::kDaifugoSeats + 4 * i, host[2 + s]);
        app_->SetEntry(i, host + 7 + 16 * s);
      }
#endif
      SetWord(settings_, ls::kDaifugoStart, host[6]);
      break;
    case LobbyGame::kReversi:
      SetWord(settings_, ls::kReversiOwn, host[2 + (e & 1)]);
      SetWord(settings_, ls::kReversiSecond, host[2 + ((e + 1) & 1)]);
      // The host's value seen from the other side: when the host took 0 this player gets 1, and
      // the reverse.
      settings_[ls::kReversiValues] = uint8_t((host[4] & 1) ^ 1);
      break;
  }
  // The answer comes after everything has been copied, because the host begins its match on seeing
  // the 2.
  start_[size_t(kind)] = 2;
  manager_->SetLocalData(start_.data(), uint32_t(build_.startBytes));
  // The answer has to go out here. Once the state below is set, Seating does not reach
  // SyncGameMode again.
  manager_->UpdateMaster();
  if (build_.game == LobbyGame::kKoikoi) {
    config_->StartFadeOut();
  } else {
    config_->SetRuleSettings(settings_);
    config_->SetState(6);
  }
  if (build_.game == LobbyGame::kKoikoi) state_ = kStarted;
  else seated_ = true;
}

// The quit question of the room list (client) or of the members screen (host): ○ leaves the
// network, ✕ goes back to the screen it was asked on.
void tg_Matching::Quit(int managerState, int backTo) {
  // Buttons count only in the manager state that belongs to the screen behind the question, so a
  // press during a change of state is ignored.
  if (manager_->GetState() != managerState) return;
  if (Key(Pad::kCircle)) {
    frameCounter_ = 0;
    manager_->Leave();
    PlaySound(kConfirmSound);
    state_ = kDisconnecting;
  } else if (Key(Pad::kCross)) {
    PlaySound(kCancelSound);
    state_ = backTo;
  }
}

// The room can change while the question is open, so the manager's state is looked at before the
// buttons: a closed room starts the match without an answer, and a lost one shows the removal
// message.
void tg_Matching::LeaveRoom() {
  const int m = manager_->GetState();
  if (m == AdhocManager::kClosed) {
    spinnerClock_ = 0;
    spinnerFrame_ = 1;
    PlaySound(kConfirmSound);
    state_ = kStarting;
  } else if (m == AdhocManager::kSearching) {
    state_ = kRemoved;
  } else if (m == AdhocManager::kInRoom) {
    if (Key(Pad::kCircle)) {
      manager_->CancelJoin();
      // Forgets the old selection; MoveCursor picks the first room once the search lists one.
      roomCursor_ = -1;
      PlaySound(kConfirmSound);
      state_ = kRoomList;
    } else if (Key(Pad::kCross)) {
      PlaySound(kCancelSound);
      state_ = kInRoom;
    }
  }
}

// The join is cancelled before the list returns. The old cursor is kept, and MoveCursor brings it
// into range of the rooms then found.
void tg_Matching::Removed() {
  if (manager_->GetState() == AdhocManager::kSearching && Key(Pad::kCircle)) {
    manager_->CancelJoin();
    PlaySound(kConfirmSound);
    state_ = kRoomList;
  }
}

void tg_Matching::Disconnecting() {
  // Leave takes several frames; the scene changes page only after the manager is back in kReady,
  // so a new session does not meet a network still closing.
  if (manager_->GetState() != AdhocManager::kReady) return;
  if (build_.game == LobbyGame::kKoikoi) {
    if (config_->IsNetwork()) config_->SetPage(1);
  } else {
    config_->SetPage(0);
    config_->SetState(4);
  }
}

// ---- Names ----

int tg_Matching::PeerCharacter(const AdhocPeer& peer) const {
  // A profile cut short names no character; any number indexes the eight portraits modulo 8.
  return peer.GetDataLength() < uint32_t(build_.profileBytes) ? -1 : peer.GetData()[0] % 8;
}

// Renders the peers' names into one sprite in which line i belongs to listedPeers_[i]; the screens
// rely on that pairing. Rendering is skipped while the same MAC addresses stand in the same order,
// which is the case in nearly every frame. States without a list keep the old names.
void tg_Matching::RefreshNames() {
  PeerList list;
  switch (state_) {
    case kRoomList:
    case kQuitClient: list = manager_->GetFoundRooms(); break;
    case kRoomDetails:
    case kRoomGone:
    case kWaitHost:
    case kJoinFailed: list = {chosenRoom_}; break;
    case kInRoom:
    case kQuitHost:
    case kLeaveRoom: list = manager_->GetPeers(); break;
    default: return;
  }
  if (list.size() == listedPeers_.size() &&
      std::equal(list.begin(), list.end(), listedPeers_.begin(),
                 [](const AdhocPeer& a, const AdhocPeer& b) { return a.SameMac(b); }))
    return;
  std::vector<uint16_t> units;
  // Each peer adds a line even when its profile is too short to hold a name, otherwise the later
  // names would move up to the wrong portrait.
  for (const AdhocPeer& peer : list) {
    uint16_t name[8] = {};
    if (peer.GetDataLength() >= uint32_t(build_.profileBytes))
      std::memcpy(name, peer.GetData() + 1, size_t(build_.nameUnits) * 2);
    name[build_.nameUnits - 1] = 0;  // never past the field, terminated or not
    for (int i = 0; name[i]; ++i) units.push_back(name[i]);
    units.push_back(0);
  }
  units.push_back(0);
  // The last zero closes the buffer and is left out of the length, given in bytes. The names AB
  // and C make six units, so 10 is passed.
  names_->SetText(units.data(), int(units.size() - 1) * 2);
  names_->Render(0, -1, -1, 24, 1);
  listedPeers_ = list;
  ++nameBuilds_;
}

// ---- Screens ----

void tg_Matching::DrawCaption(TextSprite& text, int line, int x, int y, int percent, int height, uint32_t colour) {
  // percent scales the width alone, while the height is given in pixels. A caption 100 wide at 78
  // percent is drawn 78 wide.
  const LineRect r = text.GetLineRect(line);
  text.SetColor(colour);
  text.Draw(x, y, r.width * percent / 100, height, r.x, r.y, r.width, kSourceHeight);
}

void tg_Matching::DrawCentred(TextSprite& text, int line, int cx, int y, int percent, int height, uint32_t colour) {
  // Dividing by 200 gives half the scaled width: 100 wide at 78 percent around x 240 starts at
  // 201.
  DrawCaption(text, line, cx - text.GetLineRect(line).width * percent / 200, y, percent, height, colour);
}

void tg_Matching::DrawButton(int icon, int label, int x, int y, uint32_t colour) {
  // The width must be scaled by the same 78 percent as the caption below, or the button would not
  // sit where ButtonLeft places it.
  const int width = labels_->GetLineRect(label).width * 78 / 100;
  x = lobby_view::ButtonLeft(x, width, true);
  lobby_view::DrawIcon(config_->GetIconSheet(), icon, x, y, colour);
  DrawCaption(*labels_, label, x + lobby_view::kCaptionGap, y, 78, 14, colour);
}

void tg_Matching::DrawMainPanel(int title) {
  lobby_view::DrawPanel(boxes_);
  DrawCentred(*titles_, title, 12 + 455 / 2, 18, 90, 16, build_.titleColour);
}

void tg_Matching::DrawSlot(int x, int y) {
  TextureSprite& sheet = config_->GetIconSheet();
  // The sheet is shared by several draws and keeps its last colour, so each draw sets its own
  // before using it.
  sheet.SetColor(kWhite);
  sheet.DrawSprite(x, y, 44, 44, 0, 213);
}

void tg_Matching::DrawMember(int x, int y, int character, uint32_t colour, int nameLine) {
  TextureSprite& panel = config_->GetPanelSheet();
  // Needed because DrawRules can leave this sheet tinted with the faint arrow colour.
  panel.SetColor(kWhite);
  panel.DrawSprite(x, y, 45, 45, 0, 178);
  // A character of -1, from a profile cut short, leaves the background without a portrait.
  if (character >= 0) config_->DrawCharacter(character, colour, x + 2, y + 2);
  const LineRect r = names_->GetLineRect(nameLine);
  names_->SetColor(kBar);
  names_->Draw(x + 50, y + 10, r.width, r.height, r.x, r.y, -1, -1);
}

void tg_Matching::DrawRoomList() {
  // Comes first because the count, portraits and names below are all taken from listedPeers_,
  // which it brings up to date.
  RefreshNames();
  DrawMainPanel(0);
  const int rooms = int(listedPeers_.size());
  DrawButton(kCircleIcon, kChooseRoom, 180, 253, rooms > 0 ? kWhite : kDisabled);
  DrawButton(kCrossIcon, kQuit, 300, 253, kWhite);
  for (int i = 0; i < kRoomSlots; ++i) DrawSlot(kRoomSlotX[i], kRoomSlotY[i]);
  for (int i = 0; i < std::min(rooms, kRoomSlots); ++i) {
    DrawMember(kRoomSlotX[i], kRoomSlotY[i], PeerCharacter(listedPeers_[size_t(i)]), kSeatColours[0], i);
    if (i == roomCursor_) {
      boxes_.SetColor(kCursor);
      // Two pixels outside the 44-pixel slot on each side: 44 + 2 + 2 = 48.
      boxes_.DrawFrame(kRoomSlotX[i] - 2, kRoomSlotY[i] - 2, 48, 48, 2);
    }
  }
}

void tg_Matching::DrawRoomDetails() {
  RefreshNames();
  DrawMainPanel(1);
  DrawButton(kCircleIcon, kEnter, 180, 253, kWhite);
  DrawButton(kCrossIcon, kBack, 300, 253, kWhite);
  DrawSlot(28, 113);
  DrawMember(28, 113, PeerCharacter(chosenRoom_), kSeatColours[0], 0);
  DrawRules();
}

// Without members the slots stay empty, as after a removal, when the names still held belong to a
// room this player is no longer in.
void tg_Matching::DrawMembers(bool withMembers) {
  RefreshNames();
  DrawMainPanel(host_ ? 3 : 2);
  if (host_) {
    DrawButton(kCircleIcon, kStartGame, 180, 253, listedPeers_.size() > 1 ? kWhite : kDisabled);
    DrawButton(kCrossIcon, kQuit, 300, 253, kWhite);
  } else {
    DrawButton(kCrossIcon, kLeave, 240, 253, kWhite);
  }
  const bool four = build_.game == LobbyGame::kDaifugo;
  const int slots = four ? 4 : 2;
  const int* ys = four ? kDaifugoMemberY : kPairMemberY;
  for (int i = 0; i < slots; ++i) DrawSlot(28, ys[i]);
  if (withMembers) {
    // Members beyond the slots are not drawn.
    const int shown = std::min(int(listedPeers_.size()), slots);
    for (int i = 0; i < shown; ++i)
      DrawMember(28, ys[i], PeerCharacter(listedPeers_[size_t(i)]), kSeatColours[i], i);
  }
  DrawRules();
}

void tg_Matching::DrawRules() {
  boxes_.SetColor(kBar);
  // The bar-coloured box shows around the white one as a border of two pixels and, from y 46 to
  // 64, as the strip for the heading.
  boxes_.FillRect(211, 46, 240, 172);
  boxes_.SetColor(kWhite);
  boxes_.FillRect(213, 64, 236, 152);
  DrawCentred(*titles_, 4, 211 + 120, 50, 80, 14, kWhite);
  for (int i = 0; i < build_.rowsShown; ++i) {
    const int rule = ruleScroll_ + i;
    // The scroll limit counts nine rows, and this test ends the loop when fewer rules are left
    // than the build has rows.
    if (rule >= build_.ruleRows) break;
    const int y = build_.firstRowY + build_.rowPitch * i;
    int value = 0;
    bool enabled = true;
    switch (build_.game) {
      // Koi-koi keeps each option as a 32-bit word; the other two keep one byte per rule.
      case LobbyGame::kKoikoi: value = Word(settings_, ls::kKoikoiOptions + 4 * rule); break;
      case LobbyGame::kDaifugo:
        value = settings_[ls::kDaifugoValues + rule];
        // A rule whose flag is 0 has no effect on display other than a grey name and a placeholder
        // in place of its value.
        enabled = settings_[ls::kDaifugoFlags + rule] != 0;
        break;
      case LobbyGame::kReversi: value = settings_[ls::kReversiValues + rule]; break;
    }
    config_->DrawRuleName(rule, build_.nameX, y, build_.rowPercent, enabled ? kBlack : kGrey);
    if (enabled) config_->DrawRuleValue(rule, value, build_.valueX, y, build_.rowPercent, kBar);
    else config_->DrawRulePlaceholder(build_.valueX, y, build_.rowPercent, kGrey);
  }
  if (build_.game != LobbyGame::kDaifugo) return;
  const int last = build_.ruleRows - kRulesShownAtMost;
  // These are the states whose handlers call ScrollRules. Elsewhere a held button scrolls nothing,
  // so the arrow must not look pressed.
  const bool pressing = state_ == kRoomDetails || state_ == kInRoom;
  TextureSprite& panel = config_->GetPanelSheet();
  const bool upHeld = pressing && ruleScroll_ > 0 && config_->GetPad()[Pad::kUp].IsDown();
  const bool downHeld = pressing && ruleScroll_ < last && config_->GetPad()[Pad::kDown].IsDown();
  panel.SetColor(upHeld || ruleScroll_ > 0 ? kWhite : kFaintArrow);
  // The sheet holds the arrows side by side at y 236: up at x 0 and down at 20, and their pressed
  // forms at 80 and 100.
  panel.DrawSprite(320, 61, 20, 20, upHeld ? 80 : 0, 236);
  panel.SetColor(downHeld || ruleScroll_ < last ? kWhite : kFaintArrow);
  panel.DrawSprite(320, 200, 20, 20, downHeld ? 100 : 20, 236);
}

void tg_Matching::DrawDialogBox(int x, int y, int width, int height) {
  lobby_view::DrawFramedBox(boxes_, {x, y, width, height});
}

void tg_Matching::DrawMessage(int message, int button) {
  DrawDialogBox(135, 96, 210, 80);
  DrawCentred(*messages_, message, 240, 116, 78, 14, kWhite);
  // button is a label, kOk or kCancel, and also settles the icon: circle to confirm, cross to
  // cancel.
  DrawButton(button == kOk ? kCircleIcon : kCrossIcon, button, 240, 146, kWhite);
}

void tg_Matching::DrawQuestion(int question) {
  // The same box as for a message, but with two buttons; Quit and LeaveRoom answer to the same
  // circle and cross.
  DrawDialogBox(135, 96, 210, 80);
  DrawCentred(*questions_, question, 240, 116, 78, 14, kWhite);
  DrawButton(kCircleIcon, kYes, 210, 146, kWhite);
  DrawButton(kCrossIcon, kNo, 270, 146, kWhite);
}

void tg_Matching::DrawBusyIcon(int x, int y) {
  // Daifugo and reversi draw the cell before spinnerFrame_, so a start at 1 shows cell 0 first;
  // koi-koi shows cell 1.
  const int frame = build_.game == LobbyGame::kKoikoi ? spinnerFrame_ : (spinnerFrame_ + 3) % 4;
  TextureSprite& sheet = config_->GetIconSheet();
  sheet.SetColor(kWhite);
  sheet.DrawSprite(x, y, 20, 20, 75 + 20 * frame, 213);
  // The clock gains 8 per drawn frame: 248 after 31 draws and, held at 255, past the limit at the
  // 32nd, when the icon moves on one cell. It advances by drawing alone, so drawing it twice in a
  // frame would double its speed.
  spinnerClock_ = std::min(spinnerClock_ + 8, 255);
  if (spinnerClock_ > 254) {
    spinnerFrame_ = (spinnerFrame_ + 1) % 4;
    spinnerClock_ = 0;
  }
}

void tg_Matching::DrawStarting() {
  // Also drawn in kStarted, where the icon goes on turning while the scene fades.
  DrawDialogBox(140, 100, 200, 70);
  DrawCaption(*messages_, 3, 184, 120, 70, 12, kWhite);
  DrawCaption(*messages_, 4, 184, 138, 70, 12, kWhite);
  DrawBusyIcon(153, 125);
}

void tg_Matching::DrawDisconnecting() {
  // Has no button, since nothing can be cancelled here; Disconnecting moves on when the manager is
  // done.
  DrawDialogBox(135, 96, 210, 80);
  DrawCentred(*messages_, 2, 240, 116, 78, 14, kWhite);
  DrawCentred(*messages_, 4, 240, 134, 78, 14, kWhite);
}
