// A headless mahjong table in the middle of a hand, drawn from the generator's package: four seats
// with dealt hands, discards, a pon, the dead wall after a kan, the score board with the dealer on
// top and one seat behind. Its stages follow one another, each shown for kStageFrames frames; the
// last frame of each is written as mahjong_table_view_<state>.png in the host folder and probed.
// The exit status is the number of failed probes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kernel/display.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"
#include "platform/kernel/screen.h"
#include "table/engine/draw/frame.h"
#include "table/mahjong/data/mahjong_members.h"
#include "table/mahjong/game/action_dialog.h"
#include "table/mahjong/game/player.h"
#include "table/mahjong/game/seats.h"
#include "table/mahjong/game/table.h"
#include "tools/pictures/canvas.h"
#include "tools/pictures/pictures.h"
#include "tools/ppkpack/ppk_writer.h"

namespace {

constexpr int kStageFrames = 10;  // frames
constexpr uint32_t kTopColour = 0xff4dd7fe, kBottomColour = 0xff4b58f3;  // ABGR
constexpr int kRowStep = 67;  // pixels between board rows

// The generator draws its labels in the collection's font.
std::vector<uint8_t> BuildPackage() {
  if (!tools::pictures::OpenFont(COLLECTION_GOTHIC_FONT)) return {};
  std::vector<ppk::Member> members;
  for (auto& [name, bytes] : mahjong_members::Members()) members.push_back({name, bytes});
  return ppk::WritePackage(members, 1);
}

// Deals 13 tiles to each seat and lays 8 discards each, the viewer's fourth one its riichi
// (sideways) and seat 2's last one called away (shaded); seat 1 holds a pon from across with a
// fourth tile added to it, seat 3 a concealed kan; one replacement tile is gone from the dead wall
// and 105 tiles are left. The viewer's hand is face up.
void SeedHand(tg_jyantaku& t) {
  t.wall->Shuffle(0);
  for (int s = 0; s < 4; ++s) {
    Player& p = *t.seat[s];
    for (int i = 0; i < 13; ++i) p.hand.Add(t.wall->At(t.wall->next++));
    for (int i = 0; i < 8; ++i) p.discards.Discard(t.wall->At(t.wall->next++), s == 0 && i == 3);
  }
  t.seat[2]->discards.MarkLastCalled();
  t.seat[0]->hand.ShowAll();
  HaiEntry a = *t.seat[1]->hand.At(0), b = a, c = a, d = a;
  c.SetOwner(2);
  t.seat[1]->melds.AddPon(a, b, c);
  t.seat[1]->melds.AddKanToPon(d);
  HaiEntry k[4] = {*t.seat[3]->hand.At(0), *t.seat[3]->hand.At(0), *t.seat[3]->hand.At(0), *t.seat[3]->hand.At(0)};
  t.seat[3]->melds.AddConcealedKan(k[0], k[1], k[2], k[3]);
  t.wall->replacementDraws = 1;
  t.wall->next = YamaHai::kLiveEnd + 1 - 105;
  t.roundState = 9;
  t.turnSeat = 2;
  t.seat[3]->score = 18000;
  t.seat[0]->score = 32000;
}

using Image = std::vector<uint8_t>;

// The sum of the channel differences between a pixel and the colour.
int Distance(const Image& shot, int x, int y, uint32_t abgr) {
  int sum = 0;
  for (int ch = 0; ch < 3; ++ch) sum += std::abs(shot[(size_t(y) * 480 + x) * 4 + ch] - int(abgr >> (8 * ch) & 0xFF));
  return sum;
}

// Pixels of the band within a small distance of the colour.
int Count(const Image& shot, IRect band, uint32_t abgr) {
  int n = 0;
  for (int y = band.y; y < band.y + band.height; ++y)
    for (int x = band.x; x < band.x + band.width; ++x) n += Distance(shot, x, y, abgr) <= 40;
  return n;
}

// Pixels of the band with every channel at 160 or more.
int Light(const Image& shot, IRect band) {
  int n = 0;
  for (int y = band.y; y < band.y + band.height; ++y)
    for (int x = band.x; x < band.x + band.width; ++x) {
      const uint8_t* p = &shot[(size_t(y) * 480 + x) * 4];
      n += p[0] >= 160 && p[1] >= 160 && p[2] >= 160;
    }
  return n;
}

// Logs the probe; 1 when it failed.
int Check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
  return !ok;
}

int ProbeScreen(const Image& shot, tg_jyantaku& t) {
  const uint32_t base = tools::pictures::Rgba(30, 90, 50), board = tools::pictures::Rgba(60, 50, 90);
  int f = 0;
  f += Check(Distance(shot, 20, 20, base) <= 24, "table background at (20, 20)");
  f += Check(Distance(shot, 345, 1, board) <= 24, "board background at (345, 1)");
  const HaiPos first = t.seat[0]->hand.Layout(0);
  f += Check(Count(shot, {first.x, first.y, 12, 16}, base) < 20, "the viewer's first hand tile covers the table");
  f += Check(Count(shot, {114 + 16 * 3, 106, 14, 20}, base) < 20, "a dead-wall stack in column 3");
  for (int x : {190, 197, 204}) f += Check(Light(shot, {x, 141, 7, 14}) > 3, "a digit of the 105 tiles left, in white");
  // The riichi discard lies sideways: lower than its upright neighbours, the table shows above it.
  const HaiPos upright = t.seat[0]->discards.Layout(2), sideways = t.seat[0]->discards.Layout(3);
  f += Check(Count(shot, {upright.x + 2, upright.y + 1, 8, 2}, base) < 4, "an upright discard");
  f += Check(Count(shot, {sideways.x + 2, upright.y + 1, 8, 2}, base) > 12, "the riichi discard lies sideways");
  f += Check(Count(shot, {393, 48 + 3 * kRowStep, 60, 17}, kTopColour) > 10, "the viewer's points as the top");
  f += Check(Count(shot, {393, 48 + 2 * kRowStep, 60, 17}, kBottomColour) > 10, "seat 3's points as the bottom");
  f += Check(Count(shot, {393, 48, 60, 17}, kTopColour) == 0, "seat 1's points plain");
  f += Check(Count(shot, {393, 33 + kRowStep, 82, 14}, kTopColour) > 5, "the turn seat's name highlighted");
  // Seat 1's "25,000": a zero keeps its left side at 7 pixels wide, where a thin stroke fell
  // between the sampled texels and the zeros read as threes.
  for (int x : {433, 439, 445}) {
    const int left = Light(shot, {x, 48 + 2, 3, 13});
    std::printf("light pixels on the left of the zero at x %d: %d\n", x, left);
    f += Check(left >= 8, "a zero of seat 1's points keeps its left stroke");
  }
  return f;
}

// The viewer's discard choice after seat 2 called a pon: tiles 1 and 4 may go, the cursor on 4,
// the call menu offering a kan or a pass.
void SeedChoice(tg_jyantaku& t) {
  t.Announce(2, ActionLogEntry::kPon);
  t.players.IsHuman(0)->choice.SetPositions({1, 4}, 1);
  t.actionDialog->AddItem(kActKan);
  t.actionDialog->AddItem(kActPass);
  t.actionDialog->Open(0);
  t.roundState = 11;
}

// The brightness of a hand tile's face ground: its brightest pixel inside the frame, so that the
// printed marks do not count.
int FaceBrightness(const Image& shot, const HaiPos& pos) {
  int brightest = 0;
  for (int y = pos.y + 2; y < pos.y + 22; ++y)
    for (int x = pos.x + 2; x < pos.x + 14; ++x) brightest = std::max<int>(brightest, shot[(size_t(y) * 480 + x) * 4 + 1]);
  return brightest;
}

int ProbeChoice(const Image& shot, tg_jyantaku& t) {
  const TehaiList& hand = t.seat[0]->hand;
  const HaiPos allowed = hand.Layout(4), blocked = hand.Layout(5);
  const uint32_t gold = tools::pictures::Rgba(254, 215, 77), bubbleInk = 0xFF4A241A;
  int f = 0;
  const int dim = FaceBrightness(shot, blocked), bright = FaceBrightness(shot, allowed);
  std::printf("tile faces: allowed %d, blocked %d\n", bright, dim);
  // Half-bright grey at half alpha over the tile leaves three quarters of its brightness.
  f += Check(dim < bright * 9 / 10, "a blocked hand tile dimmed");
  f += Check(Count(shot, {allowed.x + 2, allowed.y - 3, 11, 4}, gold) > 10, "the marker over the cursor's tile");
  f += Check(Count(shot, {blocked.x + 2, blocked.y - 3, 11, 4}, gold) == 0, "no marker over a blocked tile");
  f += Check(Count(shot, {198, 239 - 5 - 2 * 15, 48, 35}, tgActionDialog::kPanelColour) > 50, "the call menu's panel");
  f += Check(Count(shot, {199, 239 - 30, 46, 29}, tgActionDialog::kItemColour) > 100, "the call menu's items");
  f += Check(Count(shot, {279, 23 + kRowStep + 2, 57, 21}, 0xFFFFFFFF) > 300, "seat 2's speech bubble");
  f += Check(Count(shot, {278, 28 + kRowStep, 49, 14}, bubbleInk) > 10, "the bubble's word");
  f += Check(Count(shot, {279, 25, 40, 21}, 0xFFFFFFFF) < 50, "no bubble in the first row");
  return f;
}

// The seat draw before the game: seat 1 has taken the first wind, the viewer still draws.
void SeedSeatDraw(tg_jyantaku& t) {
  t.roundState = 2;
  t.subStep = 1;
  t.bagime.humanPicked = 0;
  const int32_t row[4] = {2, 0, 3, 1};
  for (int p = 0; p < 4; ++p) t.bagime.windRow[p] = row[p], t.bagime.windTaken[p] = p == 0, t.bagime.drawnWind[p] = -1;
  t.bagime.drawnWind[1] = row[0];
}

int ProbeSeatDraw(const Image& shot, tg_jyantaku& t) {
  const uint32_t gold = tools::pictures::Rgba(254, 215, 77), seat1 = t.seat[1]->GetSeatColour();
  int f = 0;
  f += Check(Count(shot, {38, 55, 264, 2}, 0xFFFFFFFF) > 200, "the window's white border");
  f += Check(Count(shot, {40, 58, 260, 40}, 0xFFFFFFFF) > 20, "the two lines of the seat draw in white");
  f += Check(Count(shot, {38, 104, 264, 1}, 0xFFFFFFFF) > 250, "the dividing line");
  // The drawer's portrait stands on its seat's colour.
  const int ground = Count(shot, {61, 162, 38, 38}, seat1);
  std::printf("first box: %d pixels of the seat's colour\n", ground);
  f += Check(ground > 200, "the first box in seat 1's colour");
  f += Check(ground < 38 * 38 - 100, "the drawer's portrait in the first box");
  f += Check(Count(shot, {121, 162, 38, 38}, 0xFFB2B2B2) > 1000, "the second box still grey");
  f += Check(Count(shot, {133, 146, 13, 8}, gold) > 10, "the pointer under the second tile");
  f += Check(Count(shot, {73, 146, 13, 8}, gold) == 0, "no pointer under the taken tile");
  return f;
}

// The exhaustive draw's window over the hand.
void SeedDrawnHand(tg_jyantaku& t) {
  t.actionDialog->Clear();
  t.roundState = 47;
}

int ProbeDrawnHand(const Image& shot, tg_jyantaku&) {
  int f = 0;
  f += Check(Count(shot, {102, 110, 136, 14}, 0xff4a241a) > 1500, "the drawn hand's window");
  f += Check(Count(shot, {98, 106, 144, 2}, 0xFFFFFFFF) > 120, "its white border");
  // A scaled word's strokes are smoothed: count light pixels rather than pure white ones.
  f += Check(Light(shot, {100, 124, 140, 40}) > 40, "the word in white");
  return f;
}

// Seat 1's win on seat 2's discard: five yaku, a haneman, one deposit and one honba; the panel
// turned to the winning hand (seat 1 holds a pon).
void SeedWin(tg_jyantaku& t) {
  t.roundState = 41;
  t.winPage = 1;
  t.roundIndex = 5;  // "南二局"
  t.wall->doraCount = 1;
  t.wall->doraIndicators[0].SetFaceUp(true);
  // Ten tiles beside the pon, and the discard that completes them.
  for (int i = 0; i < 3; ++i) t.seat[1]->hand.RemoveAt(0);
  t.discardTile = t.seat[1]->hand.At(5)->code;
  WinRecord record;
  record.winner = 1;
  record.roundIndex = t.roundIndex;
  record.yaku = {{kRiichi, 1}, {kIppatsu, 1}, {kPinfu, 1}, {kTanyao, 1}, {kDora, 2}};
  record.deposits = record.honba = 1;
  record.fu = 30;
  record.han = 6;
  record.limitLevel = 2;
  record.payment = 12300;
  for (int s = 0; s < 4; ++s) record.points[s] = t.seat[s]->score;
  record.changes[1] = 13300;
  record.changes[2] = -12300;
  t.winRecords = {record};
  t.shownRecord = 0;
}

int ProbeHandPage(const Image& shot, tg_jyantaku&) {
  const uint32_t base = tools::pictures::Rgba(30, 90, 50);
  int f = 0;
  f += Check(Count(shot, {28, 217, 284, 22}, 0xFF9A4D3A) > 3000, "the button bar");
  f += Check(Light(shot, {213, 222, 95, 14}) > 10, "the next button's word");
  f += Check(Count(shot, {44, 113, 42, 1}, 0xFFFFFFFF) > 40, "the winner's picture frame");
  f += Check(Count(shot, {195, 113, 42, 1}, 0xFFFFFFFF) > 40, "the one payer's picture frame");
  f += Check(Count(shot, {145, 113, 42, 1}, 0xFFFFFFFF) == 0, "no frame for a second payer");
  f += Check(Light(shot, {46, 168, 160, 18}) > 400, "the winning hand's faces");
  f += Check(Light(shot, {250, 168, 40, 18}) > 60, "the pon, small, at the right");
  f += Check(Count(shot, {40, 100, 270, 60}, base) == 0, "the window covers the table");
  return f;
}

// The same record on the panel without the button bar: the yaku page, the totals at the bottom.
void SeedYaku(tg_jyantaku& t) {
  t.roundState = 43;
  t.winPage = 0;
}

// Light pixels of a window's text lines: the strokes are smoothed, so not only pure white counts.
int ProbeWin(const Image& shot, tg_jyantaku&) {
  int f = 0;
  f += Check(Count(shot, {30, 97, 280, 2}, 0xff4a241a) > 400, "the win window's ground");
  f += Check(Count(shot, {26, 31, 288, 2}, 0xFFFFFFFF) > 500, "its white border");
  f += Check(Count(shot, {27, 93, 286, 1}, 0xFFFFFFFF) > 250, "the frame of the yaku list");
  f += Check(Light(shot, {28, 38, 72, 18}) > 20, "the round's name");
  f += Check(Light(shot, {152, 38, 16, 20}) > 40, "the dora indicator face up");
  f += Check(Light(shot, {34, 100, 80, 13}) > 20, "the first yaku's name");
  f += Check(Light(shot, {120, 100, 30, 16}) > 10, "the first yaku's han");
  f += Check(Light(shot, {34, 136, 120, 13}) > 20, "the fifth yaku, dora with its count");
  f += Check(Light(shot, {34, 154, 270, 60}) == 0, "no sixth yaku");
  f += Check(Light(shot, {64, 220, 240, 16}) > 60, "the totals on the bottom line");
  f += Check(Count(shot, {28, 217, 284, 22}, 0xFF9A4D3A) == 0, "no button bar");
  return f;
}

// The points exchange of that win: seat 1 gains, seat 2 pays, the others stay.
void SeedScores(tg_jyantaku& t) { t.roundState = 42; }

int ProbeScores(const Image& shot, tg_jyantaku&) {
  constexpr uint32_t kGain = 0xFF4DD7FE, kLoss = 0xFF4B58F3;
  int f = 0;
  f += Check(Count(shot, {43, 36, 254, 4}, 0xff4a241a) > 800, "the score window's ground");
  f += Check(Count(shot, {236, 138, 50, 14}, kGain) > 10, "seat 1's gain, on the right");
  f += Check(Count(shot, {170, 73, 50, 14}, kLoss) > 10, "seat 2's loss, across the table");
  f += Check(Count(shot, {170, 203, 50, 14}, kGain) + Count(shot, {170, 203, 50, 14}, kLoss) == 0, "no change for the viewer");
  f += Check(Light(shot, {170, 188, 50, 14}) > 15, "the viewer's points");
  f += Check(Light(shot, {120, 87, 45, 14}) > 10, "seat 2's name");
  f += Check(Count(shot, {122, 173, 42, 1}, 0xFFFFFFFF) > 40, "the frame of the viewer's picture box");
  const uint32_t gold = tools::pictures::Rgba(254, 215, 77);
  f += Check(Count(shot, {170, 173, 16, 16}, gold) > 30, "the dealer's icon");
  return f;
}

// The game's end: the ranking with a placing bonus per column and a never-won penalty for the last.
void SeedResult(tg_jyantaku& t) {
  t.roundState = 60;
  t.ranking = {{0, 0, 44300, 10000, 0, 0, 14300, 24300}, {1, 1, 25000, 5000, 0, 0, -5000, 0},
               {2, 2, 18300, -5000, 0, 0, -11700, -16700}, {3, 3, 12400, -10000, -1000, 0, -17600, -28600}};
}

int ProbeResult(const Image& shot, tg_jyantaku&) {
  int f = 0;
  f += Check(Count(shot, {25, 72, 290, 20}, 0xff4a241a) > 3000, "the ranking window's ground");
  f += Check(Count(shot, {22, 138, 296, 1}, 0xFFFFFFFF) > 280, "the frame of the penalty row");
  f += Check(Light(shot, {152, 75, 37, 17}) > 15, "the window's heading");
  f += Check(Light(shot, {27, 122, 45, 13}) > 5, "the points row's head");
  for (int column = 0; column < 4; ++column) {
    const int x = 74 + 61 * column;
    f += Check(Light(shot, {x, 102, 60, 13}) > 5, "a column's name");
    f += Check(Light(shot, {x, 122, 58, 14}) > 15, "a column's points");
    f += Check(Light(shot, {x, 186, 58, 14}) > 8, "a column's final score");
  }
  f += Check(Count(shot, {40, 240, 40, 20}, tools::pictures::Rgba(30, 90, 50)) > 700, "no tiles under the ranking");
  return f;
}

// The play-again question with the cursor on "end".
void SeedContinue(tg_jyantaku& t) {
  t.roundState = 62;
  t.continueChoice = 1;
}

int ProbeContinue(const Image& shot, tg_jyantaku&) {
  const uint32_t plain = tools::pictures::Rgba(90, 90, 110), lit = tools::pictures::Rgba(250, 170, 40);
  int f = 0;
  f += Check(Count(shot, {63, 77, 214, 2}, 0xFFFFFFFF) > 400, "the question's white border");
  f += Check(Light(shot, {65, 93, 210, 15}) > 30, "the question");
  f += Check(Count(shot, {80, 124, 180, 24}, plain) > 2500, "the play-again button plain");
  f += Check(Count(shot, {80, 155, 180, 24}, lit) > 2500, "the end button lit");
  return f;
}

// A discard answered through the call menu: pon chosen, the cursor moved on to ron, pass below.
void SeedCallMenu(tg_jyantaku& t) {
  t.actionDialog->Clear();
  t.actionDialog->AddItem(kActPon);
  t.actionDialog->AddItem(kActRon);
  t.actionDialog->AddItem(kActPass);
  t.actionDialog->Open(0);
  t.actionDialog->Select();
  t.actionDialog->CursorNext();
  t.roundState = 17;
}

int ProbeCallMenu(const Image& shot, tg_jyantaku&) {
  constexpr int kTop = 239 - (3 * tgActionDialog::kItemStep + 5), kLeft = 198 + 3;
  const IRect item[3] = {{kLeft, kTop + 3, 42, 14}, {kLeft, kTop + 18, 42, 14}, {kLeft, kTop + 33, 42, 14}};
  int f = 0;
  f += Check(Count(shot, {198, kTop, 48, 239 - kTop}, tgActionDialog::kPanelColour) > 50, "the menu's panel from y 239 up");
  f += Check(Count(shot, {198, kTop - 6, 48, 5}, tgActionDialog::kPanelColour) == 0, "nothing of it above its three items");
  f += Check(Count(shot, item[0], tgActionDialog::kChosenColour) > 100, "the chosen pon");
  f += Check(Count(shot, {item[0].x, item[0].y, item[0].width, 1}, tgActionDialog::kCursorColour) == 0,
             "no cursor frame on the chosen item");
  f += Check(Count(shot, {item[1].x, item[1].y, item[1].width, 1}, tgActionDialog::kCursorColour) > 30,
             "the cursor's frame on ron");
  f += Check(Count(shot, item[2], tgActionDialog::kItemColour) > 100, "pass, plain");
  return f;
}

// The dealer's decision: the centre panel with two dice, a 3 and a 5.
void SeedDice(tg_jyantaku& t) {
  t.actionDialog->Clear();
  t.saikoro.dice[0] = 3;
  t.saikoro.dice[1] = 5;
  t.roundState = 3;
}

int ProbeDice(const Image& shot, tg_jyantaku&) {
  int f = 0;
  f += Check(Count(shot, {142, 112, 18, 18}, 0xFFFFFFFF) > 100, "the first die");
  f += Check(Count(shot, {180, 112, 18, 18}, 0xFFFFFFFF) > 100, "the second die");
  return f;
}

struct Stage {
  void (*seed)(tg_jyantaku&);
  int (*probe)(const Image&, tg_jyantaku&);
};
const Stage kStages[] = {{SeedSeatDraw, ProbeSeatDraw}, {SeedDice, ProbeDice}, {SeedHand, ProbeScreen},
                         {SeedCallMenu, ProbeCallMenu}, {SeedChoice, ProbeChoice},
                         {SeedDrawnHand, ProbeDrawnHand}, {SeedWin, ProbeHandPage}, {SeedYaku, ProbeWin},
                         {SeedScores, ProbeScores},
                         {SeedResult, ProbeResult}, {SeedContinue, ProbeContinue}};

// Shows the stage's table for its frames and probes the last one.
int RunStage(const Stage& stage, tg_jyantaku& table) {
  stage.seed(table);
  for (int frame = 0; frame < kStageFrames; ++frame) {
    table_frame::BeginFrame(true);
    table.Draw();
    table_frame::EndFrame();
    table_frame::WaitVblankAndSwap();
  }
  const Image shot = platform::display::frameRgba(platform::display::shownFrame());
  const std::string name = "/mahjong_table_view_" + std::to_string(table.roundState) + ".png";
  platform::display::writePng(platform::hostOptions().host + name, shot, 480, 272);
  platform::logf("mahjong_table_view: state %d", table.roundState);
  return stage.probe(shot, table);
}

int ViewMain(int, char**) {
  platform::display::readsShownFrames();  // it probes its own screen
  const std::vector<uint8_t> image = BuildPackage();
  Package package;
  if (!package.Open(image.data(), image.data() + image.size())) return 100;
  table_frame::SetupDisplay(false);
  FontLib fontLib;
  FontFace face(0);
  tg_jyantaku table;
  TableSettings settings;
  const int32_t characters[4] = {0, 4, 1, 6};
  for (int s = 0; s < 4; ++s) settings.seatCharacter[s] = characters[s];
  if (!table.Load(package, face, settings)) return 101;

  int failures = 0;
  for (const Stage& stage : kStages) failures += RunStage(stage, table);
  platform::logf("mahjong_table_view: %d failed probes", failures);
  std::exit(failures);
}

}  // namespace

const platform::ModuleRecord platformModule = {"mahjong_table_view", 32, 0, 64 * 1024, ViewMain};
