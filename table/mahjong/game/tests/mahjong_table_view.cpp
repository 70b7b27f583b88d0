// A headless mahjong table in the middle of a hand, drawn from the generator's package: four seats
// with dealt hands, discards, a pon, the dead wall after a kan, the score board with the dealer on
// top and one seat behind. At kShotFrame the screen is written as mahjong_table_view.png in the
// host folder and probed; the exit status is the number of failed probes.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kernel/display.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"
#include "platform/kernel/screen.h"
#include "table/engine/frame.h"
#include "table/mahjong/data/mahjong_members.h"
#include "table/mahjong/game/player.h"
#include "table/mahjong/game/table.h"
#include "tools/pictures/canvas.h"
#include "tools/pictures/pictures.h"
#include "tools/ppkpack/ppk_writer.h"

namespace {

constexpr int kShotFrame = 10;  // frames
constexpr uint32_t kTopColour = 0xff4dd7fe, kBottomColour = 0xff4b58f3;  // ABGR
constexpr int kRowStep = 67;  // pixels between board rows

// The generator draws its labels in the collection's font.
std::vector<uint8_t> BuildPackage() {
  if (!tools::pictures::OpenFont(COLLECTION_GOTHIC_FONT)) return {};
  std::vector<ppk::Member> members;
  for (auto& [name, bytes] : mahjong_members::Members()) members.push_back({name, bytes});
  return ppk::WritePackage(members, 1);
}

// Deals 13 tiles to each seat, lays 8 discards each and gives seat 1 a pon from across; the
// viewer's hand is face up.
void SeedHand(tg_jyantaku& t) {
  t.wall->Shuffle(0);
  for (int s = 0; s < 4; ++s) {
    Player& p = *t.seat[s];
    for (int i = 0; i < 13; ++i) p.hand.Add(t.wall->At(t.wall->next++));
    for (int i = 0; i < 8; ++i) p.discards.Discard(t.wall->At(t.wall->next++), false);
  }
  t.seat[0]->hand.ShowAll();
  HaiEntry a = *t.seat[1]->hand.At(0), b = a, c = a;
  c.SetOwner(2);
  t.seat[1]->melds.AddPon(a, b, c);
  t.wall->replacementDraws = 1;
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
  f += Check(Count(shot, {190, 141, 21, 14}, 0xFFFFFFFF) > 5, "tiles-left digits in white");
  f += Check(Count(shot, {393, 48 + 3 * kRowStep, 60, 17}, kTopColour) > 10, "the viewer's points as the top");
  f += Check(Count(shot, {393, 48 + 2 * kRowStep, 60, 17}, kBottomColour) > 10, "seat 3's points as the bottom");
  f += Check(Count(shot, {393, 48, 60, 17}, kTopColour) == 0, "seat 1's points plain");
  f += Check(Count(shot, {393, 33 + kRowStep, 82, 14}, kTopColour) > 5, "the turn seat's name highlighted");
  return f;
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
  SeedHand(table);

  int failures = 0;
  for (int frame = 0; frame <= kShotFrame; ++frame) {
    table_frame::BeginFrame(true);
    table.Draw();
    table_frame::EndFrame();
    table_frame::WaitVblankAndSwap();
  }
  const Image shot = platform::display::frameRgba(platform::display::shownFrame());
  platform::display::writePng(platform::hostOptions().host + "/mahjong_table_view.png", shot, 480, 272);
  failures = ProbeScreen(shot, table);
  platform::logf("mahjong_table_view: %d failed probes", failures);
  std::exit(failures);
}

}  // namespace

const platform::ModuleRecord platformModule = {"mahjong_table_view", 32, 0, 64 * 1024, ViewMain};
