// A table of four seats that the round flow plays frame by frame on the virtual clock, with circle
// pressed on every other frame (unless a test presses the buttons) so that panels move on.
#pragma once

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "table/engine/draw/charactor.h"
#include "table/engine/io/package.h"
#include "table/engine/system/pad.h"
#include "table/engine/text/text_sprite.h"
#include "table/mahjong/data/portraits.h"
#include "table/mahjong/game/round_flow.h"
#include "table/mahjong/game/seats.h"
#include "table/mahjong/tests/hand_text.h"
#include "tools/pictures/canvas.h"
#include "tools/ppkpack/ppk_writer.h"

// A seat that plays a script: own-turn words in order (then it throws what it drew) and answers
// to the notices in order (then one answer to every later notice).
class ScriptedSeat : public Player {
 public:
  using Player::Player;
  int Decide(int command, int, int) override {
    if (command == kRequestNotice) {
      if (answers.empty()) return answer;
      const int word = answers.front();
      answers.pop_front();
      return word;
    }
    if (command != kRequestTurn) return 0;
    if (turns.empty()) return kDecideDiscard | (hand.GetCount() - 1);
    const int word = turns.front();
    turns.pop_front();
    return word;
  }

  std::deque<int> turns;
  std::deque<int> answers;  // to the notices in order; then `answer` to every later one
  int answer = 0;
};

// Runs the body as the console's main thread (the seats decide on threads of their own).
inline void OnConsole(const std::function<void()>& body) {
  platform::kernel::runConsole([&] {
    body();
    return 0;
  });
}

// What the table plays, in order: "e9" an effect, "s2" the second player's sound, "v1:4" the
// voice cue 4 of character 1.
struct Heard {
  std::vector<std::string> sounds;
  void Listen(tg_jyantaku& t) {
    t.playEffect = [this](int e) { sounds.push_back("e" + std::to_string(e)); };
    t.playSound2 = [this](int s) { sounds.push_back("s" + std::to_string(s)); };
    t.playVoice = [this](int c, int cue) { sounds.push_back("v" + std::to_string(c) + ":" + std::to_string(cue)); };
  }
  int Count(const std::string& sound) const { return static_cast<int>(std::count(sounds.begin(), sounds.end(), sound)); }
  // Whether the sounds occur in this order (others may lie between them).
  bool InOrder(const std::vector<std::string>& wanted) const {
    auto at = sounds.begin();
    for (const std::string& w : wanted) {
      at = std::find(at, sounds.end(), w);
      if (at == sounds.end()) return false;
      ++at;
    }
    return true;
  }
};

struct RoundTable {
  static constexpr SceUInt kFrame = 16667;  // µs of one frame

  tg_jyantaku table;
  YamaHai wall;
  FontFace face{0};
  Pad pad{0, 0};
  std::unique_ptr<Player> seats[4];
  std::mt19937 seeds;
  int frames = 0;
  bool pressCircle = true;  // off: the test presses the buttons itself
  std::vector<uint8_t> portraitBytes;
  Package portraits;

  using SeatMaker = std::function<std::unique_ptr<Player>(tg_jyantaku*, int)>;

  // Seat i plays computer kind kinds[i] (0 throws what it drew, 1-4 the characters).
  RoundTable(uint32_t seed, const uint8_t rules[4], const int kinds[4])
      : RoundTable(seed, rules, [kinds](tg_jyantaku* t, int i) { return std::make_unique<NPCPlayer>(t, i, kinds[i]); }) {}

  RoundTable(uint32_t seed, const uint8_t rules[4], const SeatMaker& make) : seeds(seed) {
    // Without the font the wall's labels stay empty; the game plays alike.
    static const bool fontOpen = tools::pictures::OpenFont(COLLECTION_GOTHIC_FONT);
    (void)fontOpen;
    wall.Init(0x15, face);
    table.wall = &wall;
    for (int b = 0; b < 4; ++b) table.ruleBytes[b] = rules[b];
    table.uma = rules[1] >> 2 & 3;
    static constexpr int32_t kPenalty[4] = {0, -10000, -20000, -30000};
    table.yakitoriPenalty = kPenalty[rules[2] >> 3 & 3];
    int32_t han[kYakuCount];
    BuildHanTable(YakuRuleOptions{}, han);
    for (int y = 0; y < kYakuCount; ++y) table.rules.han[y] = static_cast<int16_t>(han[y]);
    table.ApplyRuleBytes();
    table.pad = &pad;
    table.randomSeed = [this] { return static_cast<uint32_t>(seeds()); };
    for (int i = 0; i < 4; ++i) {
      seats[i] = make(&table, i);
      table.seat[i] = seats[i].get();
      table.players.Add(seats[i].get());
    }
  }
  ScriptedSeat& Scripted(int i) { return static_cast<ScriptedSeat&>(*seats[i]); }

  // Every seat gets a portrait of character i from a package of the eight portrait sheets.
  void GivePortraits() {
    std::vector<ppk::Member> members;
    for (int n = 1; n <= 8; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "public/image/char%02d.gim", n);
      members.push_back({name, mahjong_members::PortraitSheet(n).Gim()});
    }
    portraitBytes = ppk::WritePackage(members, 1);
    portraits.Open(portraitBytes.data(), portraitBytes.data() + portraitBytes.size());
    for (int i = 0; i < 4; ++i) seats[i]->SetCharacter(&portraits, nullptr, i, 0xFF808080);
  }
  int Direction(int i) { return seats[i]->GetPortrait()->GetDirection(); }

  // A hand under way on a shuffled wall: seat 0 deals and is on turn, every seat holds 25,000
  // points and the given tiles (seat 0's last tile is its drawn one), `liveDraws` are the next
  // tiles of the wall and the first dora indicator is open.
  void StackHand(const std::string hands[4], const std::string& liveDraws, int tilesLeft = 60) {
    table.dealer = table.firstDealer = table.turnSeat = 0;
    table.players.SetViewSeat(0);
    wall.Shuffle(++table.handsPlayed);
    wall.next = YamaHai::kLiveEnd + 1 - tilesLeft;
    int pos = wall.next;
    for (int code : ParseTiles(liveDraws)) wall.At(pos++).code = static_cast<HaiCode>(code);
    wall.At(130).code = static_cast<HaiCode>(Tile("3z"));
    wall.At(130).SetFaceUp(true);
    wall.doraIndicators[0] = wall.At(130);
    wall.uraDoraIndicators[0] = wall.At(129);
    wall.doraCount = 1;
    for (int i = 0; i < 4; ++i) {
      Player& p = *seats[i];
      p.Reset();
      p.score = tg_jyantaku::kStartingPoints;
      for (int code : ParseTiles(hands[i])) {
        HaiEntry e;
        e.code = static_cast<HaiCode>(code);
        p.hand.Add(e);
      }
      p.hand.SetCursor(13);
      p.UpdateWaits();
      if (p.GetState() == J_Thread::kNone) p.Create();
    }
    table.drawnTile = -1;
    table.roundState = RoundFlow::kTurnStart;
  }

  // One frame: the pad is read, the flow runs and the seats' threads get the rest of the frame.
  void Frame() {
    Step();
    sceKernelDelayThread(kFrame);
  }
  // The frame's work without the wait, for tables that share one frame.
  void Step() {
    if (pressCircle) pad[Pad::kCircle].Update(frames % 2 == 1);
    RoundFlow::Update(table, 0);
    ++frames;
  }
  // Frames until the state is reached or the frame budget runs out; whether it was reached.
  bool RunTo(int32_t state, int budget) {
    for (int f = 0; f < budget && table.roundState != state; ++f) Frame();
    return table.roundState == state;
  }
};
