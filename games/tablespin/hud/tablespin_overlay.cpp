// The play scene's overlay: the score board with its name panels, and the caption of the rally's
// state. Everything is drawn from the module's picture sheet on the front 2D layer with table
// tennis's own draws, which multiply the colour's alpha by the scene's fade.
//
// Where things go (pixels): a name panel across the top on either side, 216 x 40, with the
// player's label and name, the game markers after the word "ゲーム" and, at the right, the points
// after the word "得点" as two digits 14 x 24 side by side, so that they read as one number
// (the sheet's point digits are drawn twice as wide as they are shown); the captions as rows
// of the sheet's cells scaled to 48 x 48 and centred across the screen: the game and start row at
// y 64, the match, server and result row at y 116, the roulette's and the streak's row at y 168
// (a digit in them half as wide, 24 x 48, painted tall on the sheet like the points').
// The pause menu is a window in the middle with its two entries and, below, the streak.
#include <algorithm>
#include <initializer_list>

#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "games/framework/menu/variants.h"
#include "games/framework/net/mgmenuguty.h"
#include "games/framework/net/mtpad.h"
#include "games/framework/net/netlobby.h"
#include "games/framework/text/numtext.h"
#include "games/tablespin/play/tablespin_match.h"
#include "games/tablespin/play/tablespin_view.h"
#include "games/tablespin/scene/tablespin_play.h"

namespace {

constexpr int kFrontLayer = 1;
constexpr int kDigitCell = 143, kPointDigitCell = 171, kLabel1P = 154, kLabelFriend = 155, kLabelCom = 156;
constexpr int kComLabel = 170, kMarker1P = 183, kMarker2P = 184, kCountdown0 = 157, kServeCaption = 153;
constexpr int kContinueCell = 160, kQuitCell = 161, kMatchOver = 162, kGameWord = 181, kOrdinal = 182;
constexpr int kMatchWord = 185, kStartCell = 186, kWonWord = 187, kStreakWord = 188;
constexpr float kPanelX[2] = {8, 256}, kPanelY = 4, kPanelWidth = 216, kPanelHeight = 40;
constexpr float kCaptionSize = 48, kRowY[3] = {64, 116, 168};
constexpr float kGrey[3] = {0.5f, 0.5f, 0.5f};
constexpr float kWhite[4] = {1, 1, 1, 1};
constexpr float kNameGlyph = 12;  // pixels
// The panel's pieces, pixels from its left edge and top.
constexpr float kNameX = 36, kNameY = 5, kMarkersX = 76, kMarkersY = 22, kMarkerSize = 14, kMarkerPitch = 16;
constexpr float kPointsLabelX = 152, kPointsLabelY = 14, kPointsX = 180, kPointsY = 8;
constexpr float kPointWidth = 14, kPointHeight = 24;

// A cell stretched to a square of `size` pixels with its top-left corner at (x, y).
void Cell(int cell, float x, float y, float alpha = 1.0f, float size = 16, const float* rgb = nullptr) {
  const float colour[4] = {rgb ? rgb[0] : 1, rgb ? rgb[1] : 1, rgb ? rgb[2] : 1, alpha};
  if (kitSheet != nullptr) tsDrawCellSized(cell, colour, x, y, size, size);
}

// A point digit of the panel, scaled about its centre.
void PointDigit(int digit, float x, float y, float scale) {
  const float width = kPointWidth * scale, height = kPointHeight * scale;
  if (kitSheet != nullptr)
    tsDrawCellSized(kPointDigitCell + digit, kWhite, x + (kPointWidth - width) / 2, y + (kPointHeight - height) / 2, width,
                    height);
}

// A caption cell's width: a digit is half a word's, so the digits of a number stand together.
float CaptionWidth(int cell) { return cell >= kDigitCell && cell < kDigitCell + 10 ? kCaptionSize / 2 : kCaptionSize; }

// A caption: its cells side by side, centred across the screen.
void Caption(std::initializer_list<int> cells, int row, float alpha = 1.0f, const float* rgb = nullptr) {
  float width = 0;
  for (int cell : cells) width += CaptionWidth(cell);
  float x = 240 - width / 2;
  for (int cell : cells) {
    const float colour[4] = {rgb ? rgb[0] : 1, rgb ? rgb[1] : 1, rgb ? rgb[2] : 1, alpha};
    if (kitSheet != nullptr) tsDrawCellSized(cell, colour, x, kRowY[row], CaptionWidth(cell), kCaptionSize);
    x += CaptionWidth(cell);
  }
}

float FadeIn(int frames, int over) { return frames >= over ? 1.0f : float(frames) / float(over); }

int Label(int side) {
  if (side == 0) return kLabel1P;
  return tableMatch.mode == kTsSingle ? kComLabel : kLabelFriend;
}
// The opponent's label in the captions: a second console's player or the computer.
int CaptionLabel(int side) {
  if (side == 0) return kLabel1P;
  return tableMatch.mode == kTsSingle ? kLabelCom : kLabelFriend;
}

// The name a side's panel shows: this console's nickname on its own side, the partner's from the
// lobby on the other (the computer in single play).
const char* Name(int side) {
  const TableMatch& m = tableMatch;
  if (m.mode == kTsSingle) return side == 0 ? fwNickname : fwSjis("コンピュータ");
  if (side == tsLocalSide(m.mode)) return fwNickname;
  if (m.mode == kTsHost) return mtpad.clientName;
  const int room = netLobby.roomCursor;
  return room >= 0 && room < netLobby.roomCount ? netLobby.rooms[room].room.name : "";
}

// The game markers: those won lit, the rest grey; the winner's next one blinks while its game is
// being won.
void Markers(int side, float x, float y) {
  const TableMatch& m = tableMatch;
  const bool winning = m.rallyState == kTsGameWon && m.gameWinner == side;
  for (int g = 0; g < tsGamesToWin(m.matchLength); ++g) {
    const bool lit = g < m.games[side] || (winning && g == m.games[side] && tsMarkerBlinkOn(m.stateFrames));
    Cell(side == 0 ? kMarker1P : kMarker2P, x + kMarkerPitch * float(g), y, lit ? 1.0f : 0.3f, kMarkerSize);
  }
}

// The points; while a point is being scored the scorer's new points, each changed digit pulsing.
void Points(int side, float x, float y) {
  const TableMatch& m = tableMatch;
  const bool scoring = m.rallyState == kTsPoint && (m.pointLoser == 1 ? 1 : 0) == side;
  const int before = m.points[side] % 100, shown = scoring ? (before + 1) % 100 : before;
  const int changed = scoring ? tsChangedDigits(before) : 0;
  const float pulse = tsPulseScale(m.stateFrames);
  PointDigit(shown / 10, x, y, changed & 2 ? pulse : 1.0f);
  PointDigit(shown % 10, x + kPointWidth, y, changed & 1 ? pulse : 1.0f);
}

// Each side's name panel, sliding in from its edge as the match opens.
void ScoreBoard() {
  const TableMatch& m = tableMatch;
  const float slide = m.rallyState == kTsMatchIntro ? tsPanelSlide(m.stateFrames) : 0.0f;
  for (int side = 0; side < 2; ++side) {
    const float x = kPanelX[side] + (side == 0 ? -slide : slide);
    const kitRect panel = {x, kPanelY, kPanelWidth, kPanelHeight};
    kitDrawWindow(&panel, kFrontLayer);
    Cell(Label(side), x + 6, kPanelY + 8, 1.0f, 24);
    tsWriteString(kWhite, Name(side), x + kNameX, kPanelY + kNameY, kNameGlyph, kNameGlyph, 0);
    tsWriteString(kWhite, fwSjis("ゲーム"), x + kNameX, kPanelY + kMarkersY + 1, kNameGlyph, kNameGlyph, 0);
    Markers(side, x + kMarkersX, kPanelY + kMarkersY);
    tsWriteString(kWhite, fwSjis("得点"), x + kPointsLabelX, kPanelY + kPointsLabelY, kNameGlyph, kNameGlyph, 0);
    Points(side, x + kPointsX, kPanelY + kPointsY);
  }
}

// "第 N ゲーム" and "3 / 5 ゲーム マッチ".
void GameCaption(float alpha) {
  const TableMatch& m = tableMatch;
  Caption({kOrdinal, kDigitCell + (m.games[0] + m.games[1] + 1) % 10, kGameWord}, 0, alpha);
}
void MatchCaption(float alpha) {
  Caption({kDigitCell + 2 * tsGamesToWin(tableMatch.matchLength) - 1, kGameWord, kMatchWord}, 1, alpha);
}
void StreakCaption(int row) {
  const int s = tableMatch.streak;
  Caption({kDigitCell + s / 100 % 10, kDigitCell + s / 10 % 10, kDigitCell + s % 10, kStreakWord}, row);
}

// The serve roulette: a panel that shows 1P and the opponent in turn, slowing, and stops on the
// drawn server.
void Roulette() {
  const TableMatch& m = tableMatch;
  const int side = tsRouletteSide(tsRouletteCount(m.stateFrames, m.server));
  const kitRect panel = {240 - kCaptionSize, kRowY[2] - 8, 2 * kCaptionSize, kCaptionSize + 16};
  kitDrawWindow(&panel, kFrontLayer);
  Caption({CaptionLabel(side)}, 2);
}

void PauseMenu() {
  const TableMatch& m = tableMatch;
  const float alpha = m.pauseClosing > 0 ? 1.0f - float(m.pauseClosing) / 6 : FadeIn(m.pauseFrames, 6);
  const kitRect window = {144, 56, 192, 120};
  kitDrawWindow(&window, kFrontLayer);
  Caption({kContinueCell}, 0, alpha, m.pauseCursor == 0 ? nullptr : kGrey);
  Caption({kQuitCell}, 1, alpha, m.pauseCursor == 1 ? nullptr : kGrey);
  if (m.mode == kTsSingle && m.streak >= 1) StreakCaption(2);
}

void Captions() {
  const TableMatch& m = tableMatch;
  const int f = m.stateFrames;
  switch (m.rallyState) {
    case kTsMatchIntro:
      GameCaption(FadeIn(f, 12));
      if (f > 60) MatchCaption(FadeIn(f - 60, 6));
      break;
    case kTsServerRoulette:
      GameCaption(1);
      MatchCaption(1);
      Roulette();
      break;
    case kTsGameIntro:
      if (m.games[0] + m.games[1] == 0) GameCaption(1);
      MatchCaption(1);
      if (f > 60 || f % 20 >= 11)
        Caption({CaptionLabel(m.server), kServeCaption}, 2, FadeIn(kTsGameIntroFrames - f, 12));
      break;
    case kTsStartCaption: Caption({kStartCell}, 0, std::min(FadeIn(f, 12), FadeIn(kTsStartCaptionFrames - f, 12))); break;
    case kTsServeSetup:
    case kTsServeWait:
      if (f > 60 && f < 150) Caption({kCountdown0 + 2 - (f - 60) / 30}, 1);
      break;
    case kTsGameWon:
      GameCaption(1);
      if (f > 30) Caption({Label(m.gameWinner), kWonWord}, 1);
      break;
    case kTsMatchWon:
      Caption({kMatchOver, kMatchOver + 1}, 0);
      if (f > 30) Caption({Label(m.matchWinner), kWonWord}, 1);
      if (m.mode == kTsSingle && m.matchWinner == 0 && f > 60) StreakCaption(2);
      break;
    case kTsPause: PauseMenu(); break;
    default: break;
  }
}

}  // namespace

void tsWriteString(const float* colour, const char* text, float x, float y, float cellWidth, float cellHeight,
                   float gap) {
  if (text == nullptr || text[0] == '\0') return;
  float tint[4];
  tsFadedColour(colour, tint);
  fwUnfaded([&] { kitWriteTextColored(tint, text, x, y, cellWidth, cellHeight, gap); });
}

void PLdrawRally() {
  ScoreBoard();
  Captions();
}
