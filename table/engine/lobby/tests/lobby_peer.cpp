// One console of the lobby's multi-console tests, started as its own process with --console N
// --headless --input SCRIPT and launch arguments GAME [frames N]: lobby_peer (reversi | daifugo)
// and, from the same source with TG_LOBBY_KOIKOI, lobby_peer_koikoi (koikoi); with "frames N" the
// run ends after N frames of the configuration scene wherever the lobby is. Console 1 opens a room, the
// others join; the scripts' ○ presses lead through the lobby to the seating, and a cancelled network
// configuration dialog leads out of it. With "leave-after N" the host withdraws from its room (✕, then
// ○ to the question, pressed by this program on top of the script) once it has been in it N frames:
// long enough for a client to reach the state the test checks it left from. With
// "hold-details" a client's ○ presses do not count while it shows a room's details (it neither joins
// nor goes back). With "until-back N" the run ends when the lobby is back in the room list after
// lobby state N. Every change of lobby state is logged as it happens ("state N").
// The application runs as a module does; daifugo and reversi have a stand-in title that goes
// straight to network play (koi-koi's own title is led there by the script), and the
// stand-in configuration scene holds exactly what the lobby reads and writes: its pad, its two
// pictures, eight character icons (coloured boxes), the rule texts (bars as long as the value),
// its settings block, its page and state words. Lines beginning "lobby_peer:" tell the test what
// happened; screens are probed at pixels when the lobby has shown them for a few frames.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/io.h"
#include "platform/kernel/display.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/kernel/screen.h"
#ifdef TG_LOBBY_KOIKOI
#include "table/engine/app/koikoi_app.h"
#else
#include "table/engine/app/app.h"
#endif
#include "table/engine/lobby/data/lobby_sheets.h"
#include "table/engine/lobby/lobby.h"
#include "table/engine/tests/smoke_probe.h"

#ifdef TG_LOBBY_KOIKOI
extern "C" const unsigned char kLobbyKoikoiPackage[];
extern "C" const unsigned int kLobbyKoikoiPackage_size;
#else
extern "C" const unsigned char kLobbyPeerPackage[];
extern "C" const unsigned int kLobbyPeerPackage_size;
#endif

namespace {

namespace ls = lobby_settings;
constexpr const char* kModule = "lobby_peer";
constexpr int kGiveUp = 3600;      // frames of the configuration scene before the run fails
constexpr int kFadeFrames = 10;    // frames the scene keeps the lobby after its state became 6
constexpr int kSteadyFrames = 4;   // frames a screen is shown before it is probed
constexpr uint32_t kCharacterColours[8] = {0xFF2020A0, 0xFF20A020, 0xFFA02020, 0xFF20A0A0,
                                           0xFFA020A0, 0xFFA0A020, 0xFF606060, 0xFF2060C0};
constexpr uint32_t kRuleNameColour = 0xFF000000;
constexpr int kValueBarUnit = 10;  // pixels of a value bar per value step

int Console() { return platform::hostOptions().console; }
bool gFailed = false;
LobbyGame gGame = LobbyGame::kReversi;
int gEndFrame = 0;  // frames of the configuration scene after which the run ends; 0: none
int gLeaveAfter = 0;      // frames the host stays in its room before it withdraws; 0: stays
bool gHoldDetails = false;
int gUntilBackFrom = -1;  // the lobby state after which the room list ends the run; -1: none
uint32_t gInjected = 0;   // buttons this program holds on top of the input script's
uint32_t gMasked = 0;     // buttons of the input script that do not count

// On standard output, at once: a test may wait for a line while the console runs.
void Say(const std::string& line) {
  std::printf("%s: %s\n", kModule, line.c_str());
  std::fflush(stdout);
}

// The frame the lobby has just drawn and swapped in (shown from the next vertical blank on), kept
// as a PNG in the console's Memory Stick folder for a look after a failure.
smoke::Image Shot(const std::string& name) {
  void* top = nullptr;
  platform::display::Frame frame;
  sceDisplayGetFrameBuf(&top, &frame.stride, &frame.format, sce::kSetBufNextFrame);
  frame.address = platform::memory::toConsole(top);
  smoke::Image shot = platform::display::frameRgba(frame);
  platform::display::writePng(platform::hostOptions().ms + "/" + name + ".png", shot, 480, 272);
  return shot;
}

void Probe(bool ok, const std::string& what) { gFailed |= smoke::Check(kModule, ok, what) != 0; }

}  // namespace

// Every pad read (the scene's or the lobby's) sees the buttons this program presses, and not those
// it holds back.
extern "C" int __real__Z25sceCtrlReadBufferPositiveP11SceCtrlDatai(SceCtrlData* data, int count);
extern "C" int __wrap__Z25sceCtrlReadBufferPositiveP11SceCtrlDatai(SceCtrlData* data, int count) {
  const int read = __real__Z25sceCtrlReadBufferPositiveP11SceCtrlDatai(data, count);
  for (int i = 0; i < read; ++i) data[i].Buttons = (data[i].Buttons | gInjected) & ~gMasked;
  return read;
}

namespace {

#ifndef TG_LOBBY_KOIKOI
class StandInTitle : public TableScene {
 public:
  explicit StandInTitle(App* app) : app_(app) {}
  void Update() override {
    App::BeginFrame(true);
    App::EndFrame();
    App::WaitVblankAndSwap();
    app_->SetState(App::kGoNetwork);
  }

 private:
  App* app_;
};

#endif

class StandInConfig : public TableScene, public LobbyConfig {
 public:
  StandInConfig(App* app, LobbyGame game) : app_(app), game_(game), pad_(0, 0) {
    const bool koikoi = game == LobbyGame::kKoikoi;
    panel_.Load(app->GetPackage(), koikoi ? "config1.gim" : "img/Config1.gim");
    icons_.Load(app->GetPackage(), koikoi ? "config2.gim" : "img/Config2.gim");
    // Console n plays character n; the host's rules differ from a client's own, so the client's
    // panel shows whose they are.
    const bool host = Console() == 1;
    if (koikoi) {
      SetWord(ls::kKoikoiCharacter, Console());
      const int hostOptions[6] = {1, 1, 0, 1, 0, 1};
      for (int i = 0; i < 6; ++i) SetWord(ls::kKoikoiOptions + 4 * i, host ? hostOptions[i] : 0);
    } else if (game == LobbyGame::kDaifugo) {
      for (int i = 0; i < 4; ++i) SetWord(ls::kDaifugoSeats + 4 * i, -1);
      SetWord(ls::kDaifugoSeats, Console());
      for (int i = 0; i < ls::kDaifugoRules; ++i) settings_[ls::kDaifugoValues + i] = uint8_t(host ? i % 3 : 0);
      for (int i = 0; i < ls::kDaifugoRules; ++i) settings_[ls::kDaifugoFlags + i] = 1;
      settings_[ls::kDaifugoValues + 8] = 0;  // the start value is drawn at random
    } else {
      SetWord(ls::kReversiOwn, Console());
      SetWord(ls::kReversiSecond, 7);
      for (int i = 0; i < ls::kReversiRules; ++i) settings_[ls::kReversiValues + i] = uint8_t(host ? i + 1 : 0);
      settings_[ls::kReversiValues] = 2;  // who moves first: at random
    }
    lobby_ = std::make_unique<tg_Matching>(this);
  }

  void Update() override {
    const bool koikoi = game_ == LobbyGame::kKoikoi;
    if (!setup_) {
      lobby_->Setup(Console() == 1 ? (koikoi ? 0 : AdhocManager::kRoleHost) : (koikoi ? 1 : AdhocManager::kRoleClient));
      setup_ = true;
      NoteState();
    }
    ProbeScreens();
    if (gLeaveAfter > 0) Withdraw();
    gMasked = gHoldDetails && lobby_->GetState() == tg_Matching::kRoomDetails ? platform::input::kCircle : 0;
    const int drawnWith[2] = {lobby_->GetState(), lobby_->GetRoomCursor()};
    if (koikoi) GetPad().Read();
    lobby_->Update();
    drawnState_ = drawnWith[0];
    drawnCursor_ = drawnWith[1];
    ++frames_;
    NoteState();
    if ((state_ == 6 || fading_) && ++fade_ > kFadeFrames) return Finish(true);
    if ((state_ == 4 && page_ == 0) || (koikoi && page_ == 1)) {
      Say("page " + std::to_string(page_) + " state " + std::to_string(state_));
      return Finish(true);
    }
    // Once the room list has been drawn: the frame before it has been probed.
    if (drawnState_ == tg_Matching::kRoomList && lobby_->GetState() == tg_Matching::kRoomList &&
        Saw(gUntilBackFrom)) {
      Say("back in the room list");
      return Finish(true);
    }
    if (gEndFrame > 0 && frames_ >= gEndFrame) {
      Say("ended at frame " + std::to_string(frames_));
      return Finish(true);
    }
    if (frames_ > kGiveUp) {
      Say("gave up in lobby state " + std::to_string(lobby_->GetState()));
      Finish(false);
    }
  }

  // LobbyConfig.
  LobbyGame GetGame() const override { return game_; }
  App* GetOwner() override { return app_; }
#ifdef TG_LOBBY_KOIKOI
  Pad& GetPad() override { return app_->GetPad(); }  // read by the scene, as the title reads it
#else
  Pad& GetPad() override { return pad_; }  // read by the lobby
#endif
  TextureSprite& GetPanelSheet() override { return panel_; }
  TextureSprite& GetIconSheet() override { return icons_; }
  void AnimateCharacters() override { ++animations_; }
  void DrawCharacter(int character, uint32_t base, int x, int y) override {
    box_.SetColor(base);
    box_.FillRect(x, y, 40, 40);
    box_.SetColor(kCharacterColours[character & 7]);
    box_.FillRect(x + 10, y + 10, 20, 20);
  }
  void DrawBackground() override {
    panel_.SetColor(0xFFFFFFFF);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 12; ++x) panel_.DrawSprite(x * 42, y * 42, 42, 42, 0, 0);
  }
  void DrawRuleName(int, int x, int y, int, uint32_t colour) override {
    box_.SetColor(colour);
    box_.FillRect(x, y + 2, 40, 6);
  }
  void DrawRuleValue(int, int value, int x, int y, int, uint32_t colour) override {
    box_.SetColor(colour);
    box_.FillRect(x, y + 2, kValueBarUnit * (value + 1), 6);
  }
  void DrawRulePlaceholder(int x, int y, int, uint32_t colour) override {
    box_.SetColor(colour);
    box_.FillRect(x, y + 2, 5, 6);
  }
  void CopyRuleSettings(uint8_t* buffer) override { std::memcpy(buffer, settings_, sizeof settings_); }
  void SetRuleSettings(const uint8_t* block) override { std::memcpy(settings_, block, sizeof settings_); }
  void ResetRuleFlags(uint8_t* settings) override {
    for (int i = 0; i < ls::kDaifugoRules; ++i) settings[ls::kDaifugoFlags + i] = 1;
    ++flagResets_;
  }
  void SetState(int state) override { state_ = state; }
  void SetPage(int page) override { page_ = page; }
  bool IsNetwork() const override { return true; }
  void StartFadeOut() override { fading_ = true; }

  const uint8_t* Settings() const { return settings_; }

 private:
  int32_t Word(int offset) const {
    int32_t v;
    std::memcpy(&v, settings_ + offset, sizeof v);
    return v;
  }
  void SetWord(int offset, int32_t v) { std::memcpy(settings_ + offset, &v, sizeof v); }

  bool Saw(int state) const { return std::find(states_.begin(), states_.end(), state) != states_.end(); }

  // The host's withdrawal once its time in the room is up: ✕ in its room, then ○ to the question,
  // each a press (held one frame, released the next).
  void Withdraw() {
    const int s = lobby_->GetState();
    const bool released = gInjected == 0;
    gInjected = 0;
    if (s == tg_Matching::kInRoom) ++inRoomFrames_;
    if (!released || !lobby_->IsHost()) return;
    if (s == tg_Matching::kInRoom && inRoomFrames_ >= gLeaveAfter) gInjected = platform::input::kCross;
    else if (s == tg_Matching::kQuitHost) gInjected = platform::input::kCircle;
  }

  void NoteState() {
    const int s = lobby_->GetState();
    if (states_.empty() || states_.back() != s) {
      states_.push_back(s);
      Say("state " + std::to_string(s));
      steady_ = 0;
      if (s == tg_Matching::kRoomDetails) LogRules("client rules");
    } else {
      ++steady_;
    }
  }

  void LogRules(const std::string& what) {
    std::string line = what;
    for (int i = 0; i < lobby_->Build().ruleRows; ++i) line += " " + std::to_string(RuleValue(lobby_->GetSettings(), i));
    Say(line);
  }

  int RuleValue(const uint8_t* settings, int rule) const {
    switch (game_) {
      case LobbyGame::kKoikoi: {
        int32_t v;
        std::memcpy(&v, settings + ls::kKoikoiOptions + 4 * rule, sizeof v);
        return v;
      }
      case LobbyGame::kDaifugo: return settings[ls::kDaifugoValues + rule];
      case LobbyGame::kReversi: return settings[ls::kReversiValues + rule];
    }
    return 0;
  }

  // Probes the frame the lobby drew last (shown from this vertical blank on), in the state and
  // with the cursor it was drawn with; the room list in the first frame with the cursor on the
  // first room, the others once steady.
  void ProbeScreens() {
    const int s = drawnState_;
    if (s == tg_Matching::kRoomList && drawnCursor_ == 0 && !probed_[0]) {
      probed_[0] = true;
      const smoke::Image shot = Shot("lobby_room_list");
      Probe(smoke::Count(shot, 380, 60, 60, 100, tg_Matching::kPanel) == 6000, "room list: main panel");
      Probe(smoke::Count(shot, 300, 6, 100, 2, tg_Matching::kWhite) == 200, "room list: white frame");
      Probe(smoke::Count(shot, 467, 7, 1, 235, tg_Matching::kShadow) == 235, "room list: shadow line");
      Probe(smoke::Count(shot, 0, 250, 100, 20, tg_Matching::kBar) == 2000, "room list: button bar");
      Probe(smoke::Count(shot, 146, 72, 48, 2, tg_Matching::kCursor) == 96 &&
                smoke::Count(shot, 146, 72, 2, 48, tg_Matching::kCursor) == 96,
            "room list: cursor frame around the first room");
      Probe(smoke::Count(shot, 160, 86, 20, 20, kCharacterColours[1]) == 400,
            "room list: the host's character in the first slot");
      Probe(smoke::Count(shot, 146, 152, 48, 2, tg_Matching::kCursor) == 0, "room list: no cursor on the second slot");
      Probe(smoke::Count(shot, 198, 84, 80, 20, tg_Matching::kBar) > 20, "room list: the host's name");
    }
    // The first frame drawn in state 4 or 15 (○ may leave it in the next).
    if (s == tg_Matching::kRoomGone && !probed_[4]) {
      probed_[4] = true;
      const smoke::Image shot = Shot("lobby_room_gone");
      Probe(smoke::Count(shot, 137, 162, 200, 12, tg_Matching::kDialog) == 2400 &&
                smoke::Count(shot, 135, 96, 210, 2, tg_Matching::kWhite) == 420,
            "room gone: message panel");
      Probe(smoke::Count(shot, 211, 216, 100, 2, tg_Matching::kBar) == 200, "room gone: over the room's details");
    }
    if (s == tg_Matching::kRemoved && !probed_[3]) {
      probed_[3] = true;
      const smoke::Image shot = Shot("lobby_removed");
      Probe(smoke::Count(shot, 137, 162, 200, 12, tg_Matching::kDialog) == 2400 &&
                smoke::Count(shot, 135, 96, 210, 2, tg_Matching::kWhite) == 420,
            "removed: message panel");
      Probe(smoke::Count(shot, 30, 76, 40, 40, tg_Matching::kSeatColours[0]) == 0, "removed: no members drawn");
    }
    if (steady_ < kSteadyFrames || s != lobby_->GetState()) return;
    if (s == tg_Matching::kInRoom && lobby_->IsHost() && !probed_[1]) {
      probed_[1] = true;
      const smoke::Image shot = Shot("lobby_members");
      // (The daifugo panel's arrows cover part of its bottom edge and of the first row.)
      Probe(smoke::Count(shot, 211, 216, 100, 2, tg_Matching::kBar) == 200 &&
                smoke::Count(shot, 211, 64, 2, 152, tg_Matching::kBar) == 304,
            "members: rules panel");
      Probe(smoke::Count(shot, 213, 64, 4, 152, tg_Matching::kWhite) == 608, "members: the rules' white inner box");
      const LobbyBuild& b = lobby_->Build();
      const int second = RuleValue(settings_, 1);
      Probe(smoke::Count(shot, b.valueX, b.firstRowY + b.rowPitch + 2, 90, 6, tg_Matching::kBar) ==
                kValueBarUnit * (second + 1) * 6,
            "members: the second rule's value");
      Probe(smoke::Count(shot, 30, 76 + 10, 40, 30, tg_Matching::kSeatColours[0]) > 0 ||
                smoke::Count(shot, 30, 44, 40, 40, tg_Matching::kSeatColours[0]) > 0,
            "members: the host in seat colour 0");
    }
    if ((s == tg_Matching::kStarting || s == tg_Matching::kStarted || lobby_->IsSeated()) && !probed_[2]) {
      probed_[2] = true;
      const smoke::Image shot = Shot("lobby_starting");
      Probe(smoke::Count(shot, 143, 103, 8, 64, tg_Matching::kDialog) == 512 &&
                smoke::Count(shot, 143, 155, 194, 12, tg_Matching::kDialog) == 194 * 12,
            "starting panel");
      Probe(smoke::Count(shot, 140, 100, 200, 2, tg_Matching::kWhite) == 400, "starting panel: white frame");
    }
  }

  void Finish(bool ok) {
    std::string line = "states";
    for (int s : states_) line += " " + std::to_string(s);
    Say(line);
    if (state_ == 6 || fading_) LogSeating();
    Say("profile character " + std::to_string(lobby_->GetProfile()[0]) + " name " + Name(&lobby_->GetProfile()[1]));
    gFailed |= !ok;
    app_->SetState(App::kToLauncher);
  }

  // A nickname field as its UTF-16 units in hex ("-" when empty).
  std::string Name(const uint8_t* field, int count = 8) const {
    uint16_t units[8] = {};
    std::memcpy(units, field, size_t(count) * 2);
    std::string s;
    for (int i = 0; i < count && units[i]; ++i) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%s%04X", s.empty() ? "" : ".", units[i]);
      s += hex;
    }
    return s.empty() ? "-" : s;
  }

  void LogSeating() {
    AdhocManager* m = app_->GetAdhocManager();
    std::string line = "seated index " + std::to_string(m->GetLocalIndex()) + " members " +
                       std::to_string(m->GetMemberCount());
#ifdef TG_LOBBY_KOIKOI
    line += " netSeat " + std::to_string(app_->netSeat[0]) + " " + std::to_string(app_->netSeat[1]) + " netOwnIndex " +
            std::to_string(app_->netOwnIndex) + " names " + Name(reinterpret_cast<uint8_t*>(app_->netName[0]), 7) + " " +
            Name(reinterpret_cast<uint8_t*>(app_->netName[1]), 7) + " packed " +
            std::to_string(lobby_->GetSettings()[ls::kKoikoiPacked]);
#else
    if (game_ == LobbyGame::kReversi) {
      line += " own " + std::to_string(Word(ls::kReversiOwn)) + " second " + std::to_string(Word(ls::kReversiSecond)) +
              " first " + std::to_string(settings_[ls::kReversiValues]);
    } else {
      line += " seats";
      for (int i = 0; i < 4; ++i) line += " " + std::to_string(Word(ls::kDaifugoSeats + 4 * i));
      line += " start " + std::to_string(Word(ls::kDaifugoStart)) + " names";
      for (int i = 0; i < 4; ++i) line += " " + Name(app_->GetEntry(i));
    }
#endif
    Say(line);
    LogRules("rules");
  }

  App* app_;
  LobbyGame game_;
  Pad pad_;
  TextureSprite panel_, icons_;
  RectSprite box_;
  uint8_t settings_[ls::kMaxBytes] = {};
  int state_ = 0, page_ = 16;
  std::unique_ptr<tg_Matching> lobby_;
  bool setup_ = false;
  int frames_ = 0, fade_ = 0, steady_ = 0, animations_ = 0, flagResets_ = 0;
  int inRoomFrames_ = 0;  // frames the host has been in its room
  bool probed_[5] = {};
  bool fading_ = false;
  int drawnState_ = -1, drawnCursor_ = -1;  // what the last frame was drawn with
  std::vector<int> states_;
};

#ifdef TG_LOBBY_KOIKOI
const KoikoiScenes kScenes = {
    kLobbyKoikoiPackage,
    kLobbyKoikoiPackage + kLobbyKoikoiPackage_size,
    [](App* app, int) -> TableScene* { return new StandInConfig(app, gGame); },
    nullptr,
    nullptr,
};
#else
void CopyRuleSettings(void* buffer, TableScene* config) {
  std::memcpy(buffer, static_cast<StandInConfig*>(config)->Settings(), App::kSettingsBytes);
}

const CardGameScenes kScenes = {
    kLobbyPeerPackage,
    kLobbyPeerPackage + kLobbyPeerPackage_size,
    &kReversiSave,
    [](App* app) -> TableScene* { return new StandInTitle(app); },
    [](App* app) -> TableScene* { return new StandInTitle(app); },
    [](App* app, int) -> TableScene* { return new StandInConfig(app, gGame); },
    [](App* app) -> TableScene* { return new StandInTitle(app); },
    CopyRuleSettings,
    nullptr,
    nullptr,
    nullptr,
    0,
};
#endif

int PeerMain(int argc, char** argv) {
  platform::display::readsShownFrames();  // it probes its own screen
  const std::string game = argc > 0 ? argv[0] : "";
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "frames" && i + 1 < argc) gEndFrame = std::atoi(argv[++i]);
    else if (word == "leave-after" && i + 1 < argc) gLeaveAfter = std::atoi(argv[++i]);
    else if (word == "hold-details") gHoldDetails = true;
    else if (word == "until-back" && i + 1 < argc) gUntilBackFrom = std::atoi(argv[++i]);
  }
#ifdef TG_LOBBY_KOIKOI
  if (game != "koikoi") return 2;
  gGame = LobbyGame::kKoikoi;
  KoikoiMain(kScenes);
#else
  if (game != "reversi" && game != "daifugo") return 2;
  gGame = game == "daifugo" ? LobbyGame::kDaifugo : LobbyGame::kReversi;
  CardGameMain(kScenes);
#endif
  Say(std::string("exit ") + (gFailed ? "1" : "0"));
  return gFailed ? 1 : 0;
}

}  // namespace

const platform::ModuleRecord platformModule = {"lobby_peer", 32, 0, 256 * 1024, PeerMain};
