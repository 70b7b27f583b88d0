// The table's frame: the score board on the right, the seats' tiles and the centre panel.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "table/engine/draw/charactor.h"
#include "table/mahjong/game/action_dialog.h"
#include "table/mahjong/game/dialog_base.h"
#include "table/mahjong/game/hai_draw_list.h"
#include "table/mahjong/game/num_font.h"
#include "table/mahjong/game/player.h"
#include "table/mahjong/game/seats.h"
#include "table/mahjong/game/table.h"

namespace {

constexpr uint32_t kWhite = 0xffffffff;        // ABGR
constexpr uint32_t kTopColour = 0xff4dd7fe;     // the leading seat's points and the turn's name
constexpr uint32_t kBottomColour = 0xff4b58f3;  // the trailing seat's points
constexpr int kRowStep = 67;                    // pixels between the board's seat rows
constexpr int kIcon = 16;                       // pixels of a board icon
constexpr int kDigitCell = 18, kDigitCellHeight = 24;       // texels of the number picture
constexpr int kCommaU = 180, kMinusU = 198, kPlusU = 216;  // texels in the number picture

// Where a sign of the digit set lies (texels).
int DigitU(char ch) { return ch == '-' ? kMinusU : ch == '+' ? kPlusU : ch == ',' ? kCommaU : (ch - '0') * kDigitCell; }

// The top seat: the most points when at least the starting points, ties to the earliest in turn
// order from the dealer; -1 when everyone is below. The bottom seat: the fewest points, ties to
// the latest.
void FindExtremes(const tg_jyantaku& t, int* top, int* bottom) {
  int threshold = tg_jyantaku::kStartingPoints;
  *top = *bottom = -1;
  for (int k = 3; k >= 0; --k) {
    const int s = (t.dealer + k) & 3;
    if (t.seat[s] && t.seat[s]->score >= threshold) *top = s, threshold = t.seat[s]->score;
  }
  for (int k = 0; k < 4; ++k) {
    const int s = (t.dealer + k) & 3;
    if (t.seat[s] && t.seat[s]->score <= threshold) *bottom = s, threshold = t.seat[s]->score;
  }
}

// "%9d" with thousands commas, right-aligned: a comma fewer than two moves the start 2 pixels right.
void DrawPoints(Drawable& digits, int points, int x, int y, uint32_t colour) {
  char text[16];
  std::snprintf(text, sizeof text, "%9d", points);
  int commas = 0;
  const std::string grouped = GroupThousands(text, &commas);
  x += 2 * (2 - commas);
  digits.SetColor(colour);
  for (char ch : grouped) {
    if (ch == ',') {
      digits.Draw(x + 1, y, 3, 17, kCommaU, 0, kDigitCell, kDigitCellHeight);
      x += 2;
      continue;
    }
    if (ch != ' ') digits.Draw(x, y, 7, 17, DigitU(ch), 0, kDigitCell, kDigitCellHeight);
    x += 6;
  }
}

void DrawBoardRow(tg_jyantaku& t, int s, int top, int bottom) {
  Player& p = *t.seat[s];
  TextureSprite& items = t.itemPicture;
  const int dy = (((s - t.players.viewSeat - 1) % 4 + 4) % 4) * kRowStep;
  items.SetColor(kWhite);
  items.DrawSprite(393, 15 + dy, kIcon, kIcon, 127 + 16 * ((s - t.dealer) & 3), 0);
  if (t.players.IsComputer(s))
    items.DrawSprite(352, 52 + dy, 30, 12, 167, 50);
  else
    items.DrawSprite(347, 52 + dy, 40, 12, 127, 50);
  if (TCharactor* portrait = p.GetPortrait()) portrait->Draw(347, 10 + dy);
  if (const fontTexture* name = p.GetCharacterLabel(); name && name->GetDrawable()) {
    const IRect box{393, 33 + dy, 82, 14};
    FontHelper(name->GetDrawable(), kWhite).DrawAligned(box, tg_jyantaku::kNamePercent, fontTexture::kLeft);
    if (s == t.turnSeat)
      FontHelper(name->GetDrawable(), kTopColour).DrawAligned(box, tg_jyantaku::kNamePercent, fontTexture::kLeft);
  }
  items.DrawSprite(419, 15 + dy, kIcon, kIcon, s == t.dealer ? 143 : 127, 16);
  items.DrawSprite(437, 15 + dy, kIcon, kIcon, t.neverWon[s] ? 175 : 127, 16);
  items.DrawSprite(455, 15 + dy, kIcon, kIcon, s == t.brokenSeat ? 159 : 127, 16);
  DrawPoints(t.numberPicture, p.score, 393, 48 + dy, s == top ? kTopColour : s == bottom ? kBottomColour : kWhite);
}

// One digit of the digit set scaled by percent and a ratio (the wall counter's narrow digits).
void DrawDigit(Drawable& digits, int x, int y, int digit, int percent, int numerator, int denominator) {
  const int width = numerator * (percent > 0 ? percent * kDigitCell / 100 : kDigitCell) / denominator;
  const int height = percent > 0 ? percent * kDigitCellHeight / 100 : kDigitCellHeight;
  digits.Draw(x, y, width, height, (digit % 10) * kDigitCell, 0, kDigitCell, kDigitCellHeight);
}

void DrawDeadWall(tg_jyantaku& t) {
  if (!t.haiSprite) return;
  // Replacement tiles leave from the left, the upper tile of a stack first.
  for (int r = 0; r < 2; ++r)
    for (int j = (t.wall->replacementDraws + r) / 2; j < 7; ++j)
      t.haiSprite->Draw(t.wall->At(YamaHai::kTiles - 1 - r - 2 * j), 114 + 16 * j, 111 - 5 * r);
}

// Values outside 1-6 arrive only from a faulty round flow or another console: they draw nothing.
void DrawDice(tg_jyantaku& t) {
  t.itemPicture.SetColor(kWhite);
  for (int k = 0; k < 2; ++k)
    if (t.saikoro.dice[k] >= 1 && t.saikoro.dice[k] <= 6) t.itemPicture.DrawSprite(142 + 38 * k, 112, 18, 18, 127 + 18 * (t.saikoro.dice[k] - 1), 32);
}

// What a round state paints over the board, besides the centre panel that comes with the tiles.
enum Paint : unsigned {
  kTiles = 1, kBubbles = 2, kMenu = 4, kDimmed = 8, kCursorMark = 16, kOptionMarks = 32, kDrawnHand = 64,
  kWinWindow = 128, kScoreWindow = 256, kDealerMark = 512
};

unsigned PaintsOf(int state) {
  switch (state) {
    case 6: case 7: case 8: case 59: return kTiles;
    case 10: case 17: case 29: case 34: return kTiles | kBubbles | kMenu;
    case 11: case 12: return kTiles | kBubbles | kMenu | kDimmed | kCursorMark;
    case 13: return kTiles | kBubbles | kDimmed | kOptionMarks;
    case 18: case 19: return kTiles | kBubbles | kMenu | kDimmed | kOptionMarks;
    case 47: case 49: case 50: case 51: case 52: case 53: return kTiles | kBubbles | kDrawnHand;
    case 41: case 43: return kTiles | kBubbles | kWinWindow;
    case 42: case 44: case 54: case 55: return kTiles | kBubbles | kScoreWindow | kDealerMark;
    case 48: case 56: return kTiles | kBubbles | kScoreWindow;
    default: break;
  }
  const bool tiles = (state >= 9 && state <= 44) || (state >= 46 && state <= 56);
  return tiles ? kTiles | kBubbles : 0;
}

constexpr uint32_t kDimColour = 0x7F7F7F7F;  // ABGR: half-bright grey over a tile that cannot be chosen

// Drawn straight rather than through the draw queue, whose every draw steps the discard's blink.
void DimBlockedTiles(tg_jyantaku& t, const Player& p, const HandChoice& choice) {
  if (!t.haiSprite) return;
  const std::vector<int32_t> blocked = CollectBlockedTiles(choice, p.hand.GetCount());
  t.haiSprite->colour = kDimColour;
  for (int index : blocked) {
    const HaiPos pos = p.hand.Layout(index);
    t.haiSprite->Draw(*p.hand.At(index), pos.x, pos.y);
  }
  t.haiSprite->colour = 0xFFFFFFFF;
}

void DrawMarker(tg_jyantaku& t, const Player& p, int index) {
  if (index < 0 || index >= p.hand.GetCount()) return;
  const HaiPos pos = p.hand.Layout(index);
  t.itemPicture.SetColor(kWhite);
  t.itemPicture.DrawSprite(pos.x + 2, pos.y - 3, 11, 7, 127, 62);
}

// The human's choice: blocked tiles dimmed, the marker over the cursor's tile or every tile of the
// group under the cursor.
void DrawChoiceMarks(tg_jyantaku& t, unsigned paints) {
  const HumanPlayer* h = t.players.IsHuman(t.players.viewSeat);
  if (!h) return;
  if (paints & kDimmed) DimBlockedTiles(t, *h, h->choice);
  if (paints & kCursorMark) DrawMarker(t, *h, h->choice.Chosen());
  if (paints & kOptionMarks)
    for (int index : h->choice.SelectedPair()) DrawMarker(t, *h, index);
}

}  // namespace

std::vector<int32_t> CollectBlockedTiles(const HandChoice& choice, int handCount) {
  std::vector<int32_t> blocked;
  const auto offered = [&](int index) {
    if (choice.mode == HandChoice::kPositions)
      return std::find(choice.positions.begin(), choice.positions.end(), index) != choice.positions.end();
    return std::any_of(choice.groups.begin(), choice.groups.end(), [&](const std::vector<int32_t>& g) {
      return std::find(g.begin(), g.end(), index) != g.end();
    });
  };
  for (int index = 0; index < handCount; ++index)
    if (!offered(index)) blocked.push_back(index);
  return blocked;
}

void tg_jyantaku::Announce(int seatIndex, int32_t actionKind) {
  const int word = Fukidasi::WordOfAction(actionKind);
  if (word < 0) return;
  bubbles.Add(((seatIndex - players.viewSeat - 1) % 4 + 4) % 4, word);
  // The voice banks order their cues pon, chi, kan, ron, riichi, tsumo.
  static constexpr int kVoiceOfWord[6] = {0, 1, 2, 3, 5, 4};
  const Player* p = players.GetPlayer(seatIndex);
  if (playVoice && p && word < 6) playVoice(p->GetCharacter(), kVoiceOfWord[word]);
}

void tg_jyantaku::DrawSeatDraw() {
  dialog_base window({38, 55, 264, 162});
  window.DrawFrame();
  window.box.SetColor(kWhite);
  window.box.DrawHLine(38, 104, 264);
  if (bagime.humanPicked) {
    seatDrawText[2].Draw(kWhite);
  } else {
    seatDrawText[0].Draw(kWhite);
    seatDrawText[1].Draw(kWhite);
  }
  for (int p = 0; p < 4; ++p) {
    const int x = 72 + 60 * p;
    HaiEntry tile;
    tile.code = static_cast<HaiCode>(27 + (bagime.windRow[p] & 3));
    tile.SetFaceUp(bagime.windTaken[p]);
    if (haiSprite) haiSprite->Draw(tile, x, 117);
    window.box.SetColor(kWhite);
    window.box.DrawFrame(x - 13, 160, 42, 42, 1);
    window.box.SetColor(0xFFB2B2B2);
    window.box.FillRect(x - 12, 161, 40, 40);
    for (int i = 0; bagime.windTaken[p] && i < 4; ++i) {
      Player* drawer = players.GetPlayer(i);
      if (!drawer || bagime.drawnWind[i] != bagime.windRow[p]) continue;
      window.box.SetColor(drawer->GetSeatColour());
      window.box.FillRect(x - 12, 161, 40, 40);
      if (TCharactor* portrait = drawer->GetPortrait()) portrait->Draw(x - 12, 161);
    }
  }
  // The pointer under the player's tile, moved on over taken ones as the next update moves it.
  int cursor = bagime.cursor & 3;
  for (int k = 0; k < 3 && bagime.windTaken[cursor]; ++k) cursor = (cursor + 1) & 3;
  if (!bagime.humanPicked && !bagime.windTaken[cursor]) {
    itemPicture.SetColor(kWhite);
    itemPicture.DrawSprite(72 + 60 * cursor + 1, 117 + 29, 13, 8, 138, 62);
  }
}

void tg_jyantaku::DrawDrawnHand() {
  // State 47 is the exhaustive draw, 49-52 the abortive ones; 53 waits on the last one shown.
  if (roundState == 47) shownDrawnHand = 0;
  if (roundState >= 49 && roundState <= 52) shownDrawnHand = roundState - 48;
  dialog_base window({98, 106, 144, 60});
  window.DrawFrame();
  drawnHandText[shownDrawnHand].Draw(kWhite);
}

void tg_jyantaku::DrawScoreBoard() {
  basePicture.SetColor(kWhite);
  basePicture.DrawSprite(0, 0, 340, 272, 0, 0);
  charPicture.SetColor(kWhite);
  charPicture.DrawSprite(340, 0, 140, 272, 0, 0);
  if (turnSeat >= 0 && turnSeat < 4) {
    const int row = ((turnSeat - players.viewSeat - 1) % 4 + 4) % 4;
    itemPicture.SetColor(kWhite);
    itemPicture.DrawSprite(340, 3 + row * kRowStep, 137, 64, 0, 73);
  }
  int top = -1, bottom = -1;
  FindExtremes(*this, &top, &bottom);
  for (int s = 0; s < 4; ++s)
    if (seat[s]) DrawBoardRow(*this, s, top, bottom);
}

void tg_jyantaku::DrawCount(int value, int x, int y) {
  if (TextSprite* times = timesText.GetDrawable()) FontHelper(times, kWhite).DrawPart({x, y, 7, 8}, timesText.GetExtent());
  x += 8;
  char text[16];
  std::snprintf(text, sizeof text, "%3d", value);
  digitText.SetColor(kWhite);
  for (const char* c = text; *c; ++c, x += 6)
    if (*c != ' ') digitText.Draw(x, y, 7, 13, DigitU(*c), 0, kDigitCell, kDigitCellHeight);
}

void tg_jyantaku::DrawCentrePanel(bool deadWall) {
  if (roundState < 3 || !wall) return;
  itemPicture.SetColor(kWhite);
  itemPicture.DrawSprite(107, 100, 127, 73, 0, 0);
  wall->RemainingLabel().Draw(kWhite);
  char text[16];
  std::snprintf(text, sizeof text, "%3d", wall->Remaining());
  numTexture& digits = wall->Digits();
  digits.SetColor(kWhite);
  for (int i = 0; i < 3; ++i)
    if (text[i] != ' ') DrawDigit(digits, 190 + 7 * i, 141, text[i] - '0', 62, 2, 3);
  if (deadWall) DrawDeadWall(*this);
  itemPicture.SetColor(kWhite);
  itemPicture.DrawSprite(158, 140, 8, 12, 197, 50);
  itemPicture.DrawSprite(114, 159, 27, 6, 205, 50);
  itemPicture.DrawSprite(173, 159, 27, 6, 205, 56);
  windowTexts.roundName[roundIndex & 15].Draw(kWhite);
  DrawCount(deposit, 142, 157);
  DrawCount(honba, 201, 157);
}

void tg_jyantaku::Draw() {
  DrawScoreBoard();
  // The row is dealt out once the seat draw's opening pause has passed.
  if (roundState == 2 && subStep >= 1) DrawSeatDraw();
  if (roundState >= 3 && roundState <= 5) {
    DrawCentrePanel(false);
    DrawDice(*this);
  }
  // The game's end replaces the table: the ranking, then the play-again question.
  if (roundState == 60 || roundState == 61) DrawGameResult();
  if (roundState == 62) returnTitle.Draw(continueChoice);
  const unsigned paints = PaintsOf(roundState);
  if (!(paints & kTiles)) return;
  if (drawList) {
    drawList->Clear();
    players.CollectDrawLists(*drawList);
    drawList->Draw(0xFFFFFFFF);
  }
  DrawCentrePanel(true);
  // A call's bubble lies under a hand's result window: the window opens on the frame of the call.
  if (paints & kBubbles) bubbles.Draw(itemPicture);
  if (paints & kDrawnHand) DrawDrawnHand();
  if (paints & kWinWindow) DrawWinWindow();
  if (paints & kScoreWindow) DrawScoreWindow(paints & kDealerMark);
  if ((paints & kMenu) && actionDialog) actionDialog->Draw();
  DrawChoiceMarks(*this, paints);
}
