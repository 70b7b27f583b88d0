// The daifugo play scene, the table it draws, its in-game dialog and its rule page.
#include "table/daifugo/daifugo_play.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/kernel/display.h"
#include "platform/kernel/log.h"
#include "platform/net/net.h"
#include "platform/system/rtc.h"
#include "table/engine/app/app.h"
#include "table/engine/scenes/scene_frames.h"
#include "table/engine/text/text_encoding.h"

namespace {

// Runs a daifugo match on screen. In each frame the scene's state decides whether the pad drives
// the table, the dialog or the rule page; the game flow is stepped in the states that let it run,
// and the result is drawn. The flow reports through the table view, whose effects come back to the
// scene as sounds and log lines. Dialog and rule page ask the scene for the next state instead of
// switching by themselves. In network play the link is updated after drawing, so input works on
// the records of an earlier frame.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr int kFadeFrames = 60;
constexpr float kMusicFadeSeconds = 0.96f;
// Ad-hoc manager states the scene reads.
constexpr int kAdhocLeft = 4, kAdhocBusyA = 11, kAdhocBusyB = 12, kAdhocFailed = 13;
// Flow effects that mark an event worth a log line.
constexpr int kEffectRevolution = 5, kEffectPass = 7, kEffectPlay = 10;

// The record's random seed: the clock in microseconds.
uint32_t ClockMicroseconds() {
  // Only the low 32 bits are returned, so the value wraps round about every 4295 seconds.
  uint64_t tick = 0;
  sceRtcGetCurrentTick(&tick);
  return static_cast<uint32_t>(tick);
}

// Four output bytes for each input byte, plus the terminator, leave room for the growth: a
// one-byte half-width katakana already takes three bytes in UTF-8.
std::string Utf8(const char* sjis) {
  std::vector<char> text(4 * std::strlen(sjis) + 1);
  SjisToUtf8(text.data(), static_cast<int>(text.size()), sjis);
  return text.data();
}

// Cards as the table draws them: face rank + 16 x suit each, the joker 0E (the physical card,
// whichever way a revolution has turned the values).
std::string CardText(const DaifugoRules& rules, const DaifugoCard* cards, int n) {
  std::string text;
  char one[8];
  for (int i = 0; i < n; ++i) {
    // Face rank 3 of suit 2 gives 3 + 32 = 35, printed as 23. The joker is tested first, so its
    // suit does not enter the byte.
    const int byte = cards[i].IsJoker() ? CardSprite::kJokerFace : rules.FaceRank(cards[i]) + 16 * cards[i].suit;
    std::snprintf(one, sizeof one, "%s%02X", i ? " " : "", byte);
    text += one;
  }
  return text;
}

}  // namespace

// ---- Layout ----------------------------------------------------------------------------------

namespace daifugo_layout {

// Bigger sets are packed closer to stay on the table: from the first left edge to the last, 7
// cards span 120 pixels, 10 cards 162 and 14 cards 195.
int TrickSpacing(int k) { return k <= 7 ? 20 : k <= 10 ? 18 : 15; }
// Centres the row of left edges, then shifts it by 36 for even plays and 20 for odd ones, so that
// successive plays stay apart. For k = 3, play 0 starts at 160 - 36 - 20 = 104 and play 1 at 120.
int TrickLeft(int i, int k) { return 160 - (i % 2 ? 20 : 36) - TrickSpacing(k) * (k - 1) / 2; }
// Plays 0 to 4 climb from 130 to 114; play 5 drops back to 129 because 20 % 19 is 1. The remainder
// is at most 18, so a long trick does not rise above 112.
int TrickTop(int i) { return 130 - (4 * i) % 19; }
int ShownScore(int score) { return std::clamp(score, -99999, 99999); }
// The upper row's slots 14 and 15 lie at (109, 158) and (140, 158): their arrow sits as the
// bottom row's does, 7 pixels right of the card and 10 above it.
int CursorArrowX(int cursor) { return cursor < 14 ? 17 + 20 * cursor : cursor == 14 ? 116 : 147; }
int CursorArrowY(int cursor) { return cursor < 14 ? 208 : 148; }

}  // namespace daifugo_layout

// Translates one button into a call on the flow. Nothing happens while the game is paused; the
// pass confirmation takes circle and triangle, and otherwise input counts only while the local
// player selects or gives cards. Triangle, cross and circle return after their action, so only the
// left and right buttons reach the cursor sound at the end.
void DaifugoOnButton(DaifugoGame& game, int code, const std::function<void(int)>& effect) {
  const int flow = game.flowState;
  if (game.paused) return;
  if (flow == DaifugoGame::kConfirmPass) {
    if (code == kButtonCircle || code == kButtonTriangle) game.ConfirmPassButton();
    return;
  }
  if (flow != DaifugoGame::kHumanSelect && flow != DaifugoGame::kHumanGive) return;
  DaifugoSeat& seat = game.seats[game.localSeat];
  // Captures by reference, so it tests the cursor as the action before it has left it. A negative
  // cursor means that none is shown, and the tints are then left alone.
  auto refresh = [&] {
    if (game.cursor >= 0) game.RefreshBlockedTints();
  };
  // Passing belongs to play. While cards are being given, triangle selects nothing and only
  // refreshes the tints.
  if (code == kButtonTriangle) {
    if (flow == DaifugoGame::kHumanSelect) game.HumanSelect(DaifugoGame::kSelectPass);
    refresh();
    return;
  }
  if (code == kButtonCross) {
    if (flow == DaifugoGame::kHumanSelect) game.HumanSelect(DaifugoGame::kClear);
    else game.HumanGiveSelect(DaifugoGame::kClear);
    refresh();
    return;
  }
  // The test stands after triangle and cross, so passing and clearing the selection work even
  // while the cursor is disabled.
  if (!game.cursorEnabled) return;
  const int n = seat.cardCount;
  // The lowest slot beyond the hand where left and right treat the cursor as standing in the upper
  // row. While giving, rank 1 yields 14, so slots 14 and 15 count, and rank 2 yields 15, so only
  // slot 15 does. In play it is 16, past the last slot.
  const int limit = flow == DaifugoGame::kHumanGive ? 13 + seat.rank : 16;
  int& c = game.cursor;
  if (code == kButtonRight) {
    // The last card wraps to the first. In the upper slots the cursor moves on to 15 and stops
    // there: with limit 14, slot 14 leads to 15, and 15 stays.
    if (c == n - 1) c = 0;
    else if (c < n - 1) ++c;
    else if (c >= limit && c < 15) ++c;
  } else if (code == kButtonLeft) {
    // With 14 cards and limit 14, repeated presses from slot 15 go 15, 14, 13 and on down to 0,
    // then wrap to 13. The limit slot leads back to the last card of the hand, and a cursor caught
    // between the hand and the limit returns to 0.
    if (c == 0) c = n - 1;
    else if (c >= 1 && c <= n - 1) --c;
    else if (c > limit) --c;
    else if (c == limit) c = n - 1;
    else c = 0;
  } else if (code == kButtonCircle) {
    if (flow == DaifugoGame::kHumanSelect) game.HumanSelect(c);
    else game.HumanGiveSelect(c);
    refresh();
    return;
  } else {
    return;
  }
  if (game.soundOn) effect(DaifugoPlayScene::kEffectCursor);
  refresh();
}

// ---- Cards -----------------------------------------------------------------------------------

uint32_t CardSprite::KindColour(int kind) {
  static constexpr uint32_t kColours[11] = {0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0x00808080, 0xFF0040FF, 0xFF808080,
                                            0xFF00FFFF, 0xFF8080FF, 0xFF80FF80, 0xFFFFBBBB, 0xFF80AAFF};
  // Kinds outside 1 to 10 take entry 0, plain white, which also keeps the index inside the table.
  return kind >= 1 && kind <= 10 ? kColours[kind] : kColours[0];
}

void CardSprite::Load(App* app) { sprite_.Load(app->GetPackage(), "img/Card.gim"); }

// Cuts the card out of a sheet with faces across and suits down, both counted from 1: face 3 of
// suit 2 lies two widths in and one height down. The joker and the back share the row at 188, in
// columns 0 and 1, and ignore the suit.
void CardSprite::DrawCard(int x, int y, int face, int suit, int kind) {
  int u = 0, v = 188;
  if (face == kBackFace) u = kWidth;
  else if (face != kJokerFace) u = kWidth * (face - 1), v = kHeight * (suit - 1);
  sprite_.SetColor(KindColour(kind));
  sprite_.DrawSprite(x, y, kWidth, kHeight, u, v);
}

// Takes the corner of a seat panel, not of the card, which lands 38 pixels to its left and 14
// below. The added 1 skips the joker's column, so design 0 is the same picture as the back in
// DrawCard.
void CardSprite::DrawBack(int x, int y, int design) {
  sprite_.SetColor(kWhite);
  sprite_.DrawSprite(x - 38, y + 14, kWidth, kHeight, kWidth * (design + 1), 188);
}

// ---- The table -------------------------------------------------------------------------------

namespace {

// The panels form one column at the right: seat 0 has the lowest, and seats 1 to 3 follow from the
// top, 66 pixels apart.
constexpr int kPanelX[4] = {309, 309, 309, 309}, kPanelY[4] = {198, 0, 66, 132};

}  // namespace

DaifugoTableView::DaifugoTableView(DaifugoPlayScene* scene, App* app, const DaifugoSettings& settings, FontFace& face)
    : scene_(scene), app_(app), settings_(settings), face_(face) {
  play1_.Load(app->GetPackage(), "img/Play1.gim");
  play2_.Load(app->GetPackage(), "img/Play2.gim");
  cards_.Load(app);
  digits_ = std::make_unique<SceneText>(face, "０\r１\r２\r３\r４\r５\r６\r７\r８\r９\r－", 24);
  // Three carriage returns make four empty lines, so each slot has a line to draw before SetNames
  // supplies the names.
  names_ = std::make_unique<SceneText>(face, "\r\r\r", 22);
}

void DaifugoTableView::SetIcon(int slot, int character) {
  // Character 0 is the local player with the graphic chosen for seat 0; 1..8 the computer's.
  const int graphic = character == 0 ? std::clamp(settings_.characterIds[0], 0, 7) : std::clamp(character - 1, 0, 7);
  // Slot 0 has the player's colour. Slots 1, 2 and 3 take opponent colours 0, 1 and 2, since (1 +
  // 2) % 3 is 0, (2 + 2) % 3 is 1 and (3 + 2) % 3 is 2.
  const uint32_t colour = slot == 0 ? ConfigScene::kPlayerColour : ConfigScene::kOpponentColours[(slot + 2) % 3];
  DaifugoCharacter::Set(icons_[slot], app_, graphic, colour, kDaifugoLook.pictures[graphic]);
}

void DaifugoTableView::SetMood(int slot, int mood) {
  // A mood for a slot without an icon is dropped, so SetIcon has to come first for it to show.
  if (icons_[slot]) icons_[slot]->SetMood(mood);
}

void DaifugoTableView::AnimateIcons() {
  for (auto& icon : icons_)
    if (icon) icon->Animate();
}

void DaifugoTableView::SetSpeechText(int slot, const std::string& sjisLines) {
  speech_[slot] = std::make_unique<SceneText>(face_, Utf8(sjisLines.c_str()).c_str(), 22);
}

// Joins the names into one text with a line for each slot, which DrawSeatName picks by number. A
// carriage return inside a name would shift the names after it. Unlike the speech lines, names are
// passed on without conversion.
void DaifugoTableView::SetNames(const std::array<std::string, 4>& names) {
  const std::string lines = names[0] + "\r" + names[1] + "\r" + names[2] + "\r" + names[3];
  names_ = std::make_unique<SceneText>(face_, lines.c_str(), 22);
}

void DaifugoTableView::PlayEffect(int effect) { scene_->OnFlowEffect(effect); }

// Draws the number glyph by glyph, with a fixed advance. At 80 percent a glyph is 12 wide, so -120
// takes 48 pixels; in a width of 100 it moves right by 52 when right-aligned and by 26 when
// centred. A negative width leaves x as given, and a number too wide for its box sticks out at the
// left.
void DaifugoTableView::DrawGameNumber(int x, int y, int value, int percent, int width, bool rightAlign) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  const int glyph = 16 * percent / 100, height = 18 * percent / 100;
  const int length = static_cast<int>(std::strlen(text));
  if (width >= 0) x += rightAlign ? width - glyph * length : (width - glyph * length) / 2;
  for (const char* p = text; *p; ++p, x += glyph) digits_->Draw(*p == '-' ? 10 : *p - '0', x, y, glyph, 0, percent, height, kWhite);
}

void DaifugoTableView::DrawSeatName(const DaifugoSeat& seat, int x, int y, int percent) {
  names_->Draw(seat.slot, x, y, 0, 0, percent, 18 * percent / 100, kWhite);
}

void DaifugoTableView::DrawReadyMark(const DaifugoGame& game, const DaifugoSeat& seat, int x, int y) {
  if (!seat.remoteHuman || seat.netMember < 0) return;
  // Bit n in byte 7 of record 0 is the mark of member n. The host gathers these bits in
  // DaifugoDialog::AllReady, so guests see each other's marks by way of the host's record.
  const bool ready = (game.netRecords[0].bytes[7] >> seat.netMember) & 1;
  play1_.SetColor(kWhite);
  play1_.DrawSprite(x, y, 18, 9, ready ? 159 : 178, 109);
}

// Paints from back to front: the background covers the previous frame, and the cursor, banner and
// exchange windows come last so that cards cannot hide them.
void DaifugoTableView::Draw(const DaifugoGame& game) {
  DrawBackground();
  DrawSeatPanels(game);
  DrawRoundBox(game);
  DrawTable(game);
  for (int seat = 0; seat < 4; ++seat) DrawSeatExtras(game, seat, kPanelX[seat], kPanelY[seat]);
  DrawRulePlates(game);
  DrawCursor(game);
  if (game.showBanner) {
    play2_.SetColor(kWhite);
    play2_.DrawSprite(81, 108, 147, 56, 0, 118);
  }
  // At most one of the two windows appears. Choosing goes first; the waiting notice needs an
  // exchange in progress and either network play or a local seat of rank 3 or more.
  if (game.flowState == DaifugoGame::kHumanGive) {
    scene_->GetDialog().DrawChooseCards();
  } else if (game.exchanging && (game.networked || game.seats[game.localSeat].rank >= 3)) {
    scene_->GetDialog().DrawExchanging();
  }
}

void DaifugoTableView::DrawBackground() {
  play1_.SetColor(kWhite);
  // Eleven by ten tiles cover 330 by 300 pixels. They overlap the right-hand column, so the panel
  // has to be filled after them.
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 11; ++c) play1_.DrawSprite(30 * c, 30 * r, 30, 30, 158, 43);
  box_.SetColor(kRightPanel);
  box_.FillRect(309, 0, 171, 272);
}

void DaifugoTableView::DrawSeatPanels(const DaifugoGame& game) {
  for (int i = 0; i < 4; ++i) {
    const DaifugoSeat& seat = game.seats[i];
    const int x = kPanelX[i], y = kPanelY[i];
    play1_.SetColor(kWhite);
    play1_.DrawSprite(x + 7, y + 7, 158, 61, 0, i == game.activeSeat ? 61 : 0);
    if (seat.handVisible || seat.remoteHuman) play1_.DrawSprite(x + 10, y + 52, 40, 12, 205, 55);
    else play1_.DrawSprite(x + 15, y + 52, 30, 12, 205, 43);
    DrawSeatName(seat, x + 53, y + 24, 68);
    // The icon follows the seat's slot while the place on screen follows the seat's index. The two
    // numbers are separate and must not be swapped; names and speech go by slot as well.
    DrawCharacterIcon(icons_[seat.slot], x + 10, y + 10);
  }
}

void DaifugoTableView::DrawRoundBox(const DaifugoGame& game) {
  play1_.SetColor(kWhite);
  play1_.DrawSprite(7, 7, 91, 43, 158, 0);
  DrawGameNumber(66, 15, game.roundNumber, 80, 22, false);
  // The small figure is the number of rounds still to come: in round 2 of 5 it shows 3.
  DrawGameNumber(33, 33, game.totalRounds - game.roundNumber, 50, 18, false);
}

// Walks the stored cards in groups of k, with at as the index of the first card of a play: pairs
// begin at 0, 2, 4 and so on. A group that would run past the used cards is not drawn, and an
// empty trick draws nothing.
void DaifugoTableView::DrawTable(const DaifugoGame& game) {
  const DaifugoTable& t = game.table;
  const int k = t.trickCardCount;
  if (k <= 0) return;
  const int spacing = daifugo_layout::TrickSpacing(k);
  const bool threeThrees = game.rules.jokerReturn == 2 && k == 1;
  for (int i = 0, at = 0; i < t.trickPlays && at + k <= t.trickCardsUsed; ++i, at += k) {
    const int left = daifugo_layout::TrickLeft(i, k), top = daifugo_layout::TrickTop(i);
    // With k = 1 the card just before at is the whole previous play. The test for i > 0 comes
    // first so that play 0 does not read in front of the array.
    if (threeThrees && i > 0 && t.trickCards[at - 1].IsJoker()) {
      // The three threes that beat the lone joker, drawn from the one card the trick keeps.
      for (int j = 0; j < 3; ++j)
        cards_.DrawCard(left + 12 * j, top, game.rules.FaceRank(t.trickCards[at]), t.trickCards[at].suit, t.trickTints[at]);
      continue;
    }
    for (int j = 0; j < k; ++j) {
      const DaifugoCard card = t.trickCards[at + j];
      cards_.DrawCard(left + spacing * j, top, card.IsJoker() ? CardSprite::kJokerFace : game.rules.FaceRank(card),
                      card.suit, t.trickTints[at + j]);
    }
  }
}

// A visible hand is drawn card by card at fixed slots; a hidden one is a single back with a count,
// placed by the panel corner in x and y. The visible hand ignores x and y.
void DaifugoTableView::DrawHand(const DaifugoGame& game, int index, int x, int y) {
  const DaifugoSeat& seat = game.seats[index];
  if (seat.handVisible) {
    const int slots = std::min(game.handSlots, 16);
    for (int i = 0; i < slots; ++i) {
      const DaifugoCard card = seat.cards[i];
      // Value 0 marks an empty slot. It is skipped without closing the gap, so the remaining cards
      // keep their places and still match the cursor's slots.
      if (card.value == 0) continue;
      const int cx = i < 14 ? 10 + 20 * i : i == 14 ? 109 : 140;
      // A selected card stands 8 pixels higher, at 210 instead of 218 in the lower row. The upper
      // row, slots 14 and 15, starts from 158.
      const int cy = (i < 14 ? 218 : 158) - (seat.raised[i] ? 8 : 0);
      // Whether the face is known is tested before the card itself, so an unknown joker shows its
      // back like any other card.
      const int face = !seat.faceKnown[i] ? CardSprite::kBackFace
                       : card.IsJoker()   ? CardSprite::kJokerFace
                                          : game.rules.FaceRank(card);
      cards_.DrawCard(cx, cy, face, card.suit, seat.tint[i]);
    }
    return;
  }
  if (seat.cardCount <= 0) return;
  cards_.DrawBack(x, y, game.backDesign);
  play1_.SetColor(kWhite);
  play1_.DrawSprite(x - 38, y + 14, 31, 47, 31 * game.backDesign, 122);
  play1_.DrawSprite(x - 34, y + 21, 23, 10, 133, 169);
  // The counts lie in the picture in two rows of seven. Nine cards give n - 1 = 8, so column 1 of
  // row 1, at 19 and 188. More than 14 cards show the picture for 14.
  const int n = std::clamp(seat.cardCount, 1, 14);
  play1_.DrawSprite(x - 32, y + 34, 19, 19, 19 * ((n - 1) % 7), 169 + 19 * ((n - 1) / 7));
}

void DaifugoTableView::DrawSeatExtras(const DaifugoGame& game, int index, int x, int y) {
  const DaifugoSeat& seat = game.seats[index];
  DrawHand(game, index, x, y);
  play1_.SetColor(kWhite);
  if (seat.rankBadge >= 1 && seat.rankBadge <= 4) play1_.DrawSprite(x + 125, y + 17, 33, 45, 33 * (seat.rankBadge - 1), 211);
  // These four marks fill a grid downwards, three to a column: rank 13 is the third cell of the
  // first column, at 176 and 216, and rank 14 the first of the second, at 216 and 136. Rank 21 has
  // the cell below that.
  if (seat.rank >= 11 && seat.rank <= 14) {
    const int r = seat.rank - 11;
    play1_.DrawSprite(438, y + 2, 40, 40, 176 + 40 * (r / 3), 136 + 40 * (r % 3));
  } else if (seat.rank == 21) {
    play1_.DrawSprite(438, y + 2, 40, 40, 216, 176);
  }
  DrawGameNumber(x + 60, y + 42, daifugo_layout::ShownScore(seat.score), 70, 62, true);
  DrawSpeech(game, index, x, y);
}

void DaifugoTableView::DrawSpeech(const DaifugoGame& game, int index, int x, int y) {
  const DaifugoSeat& seat = game.seats[index];
  const bool local = index == game.localSeat;
  if (seat.speechLine < 0 || seat.speechLine > 13 || (local && game.flowState == DaifugoGame::kResult)) return;
  const int bx = local ? 10 : x + 42, by = local ? 168 : y + 6;
  play1_.SetColor(kWhite);
  play1_.DrawSprite(bx, by, 88, 35, 158, 73);
  // A slot whose speech text has not been set gets an empty balloon.
  if (SceneText* text = speech_[seat.slot].get()) {
    const LineRect line = text->GetLine(seat.speechLine);
    if (line.width > 0 && line.height > 0) {
      // Fitted into 70 x 26 with its proportions kept: the width first, then the height.
      int w = line.width, h = line.height;
      // The height is scaled before the width is overwritten, because it needs the old width: 100
      // by 22 becomes 70 by 15. The next step does the same the other way round for a line that is
      // still too tall.
      if (w > 70) h = h * 70 / w, w = 70;
      if (h > 26) w = w * 26 / h, h = 26;
      text->Draw(seat.speechLine, bx + 12 + (70 - w) / 2, by + 4 + (26 - h) / 2, 0, 0, w * 100 / line.width, h,
                 kSpeechInk);
    }
  }
  if (local && game.flowState == DaifugoGame::kConfirmPass) play1_.DrawSprite(bx + 70, by + 17, 14, 14, 241, 109);
}

// Works in layers: each plate is first drawn as allowed or not allowed by the rules, and a rule
// now in force is then painted over it. The order matters because the later pictures replace the
// earlier ones.
void DaifugoTableView::DrawRulePlates(const DaifugoGame& game) {
  const DaifugoRules& r = game.rules;
  play2_.SetColor(kWhite);
  play2_.DrawSprite(210, 9, 49, 18, 107, r.revolutionAllowed ? 0 : 78);
  play2_.DrawSprite(183, 30, 76, 18, 80, r.elevenBack ? 21 : 99);
  play2_.DrawSprite(103, 9, 104, 18, 0, r.suitLockMode ? 0 : 78);
  play2_.DrawSprite(103, 30, 77, 18, 0, r.numberLock ? 21 : 99);
  if (r.inverted) play2_.DrawSprite(210, 9, 50, 18, 107, 39);
  if (r.elevenBackActive) play2_.DrawSprite(183, 30, 77, 18, 80, 60);
  if (game.table.lockedSuits) {
    // Draws the plate with the four suits lit, then covers each suit whose bit is clear. With
    // lockedSuits 5, bits 0 and 2 stay lit and the covers go to x 181 and 192.
    play2_.DrawSprite(103, 9, 104, 18, 0, 39);
    static constexpr int kCoverU[4] = {56, 78, 67, 89}, kCoverX[4] = {159, 181, 170, 192};
    for (int b = 0; b < 4; ++b)
      if (!(game.table.lockedSuits & (1 << b))) play2_.DrawSprite(kCoverX[b], 12, 11, 11, kCoverU[b], 3);
  }
  if (game.table.nextValue) play2_.DrawSprite(103, 30, 77, 18, 0, 60);
}

void DaifugoTableView::DrawCursor(const DaifugoGame& game) {
  // Values outside the 16 slots, such as a negative cursor, draw no arrow.
  if (game.cursor < 0 || game.cursor > 15) return;
  play1_.SetColor(kWhite);
  play1_.DrawSprite(daifugo_layout::CursorArrowX(game.cursor), daifugo_layout::CursorArrowY(game.cursor), 17, 9, 188, 43);
}

// ---- The in-game dialog ----------------------------------------------------------------------

DaifugoDialog::DaifugoDialog(DaifugoPlayScene* scene, App* app, FontFace& face) : scene_(scene), pad_(0, 0) {
  picture_.Load(app->GetPackage(), "img/dlg.gim");
  // The drawing code picks these lines by number: 0 is the menu title, 1 the question about
  // ending, 2 and 3 the request to choose cards, 4 and 5 the exchange notice, 6 the disconnection
  // notice. A new line in the middle would shift the later ones.
  text_ = std::make_unique<SceneText>(face,
                                      "メニュー\rゲームを終了しますか？\r交換するカードを\r選んでください\r"
                                      "カードを交換しています\rしばらくお待ちください\r切断処理中です。",
                                      22);
}

// Takes a fresh pad reading at once, so the press that opened the dialog is used up here and not
// by the first Update. The cursor returns to the first item; a caller that wants another one must
// set it afterwards.
void DaifugoDialog::Open(int kind) {
  pad_.Clear();
  pad_.Read();
  kind_ = kind;
  cursor_ = 0;
}

// Goes back one level: a menu to the table or the result, a confirmation to its menu. Leaving a
// menu flips paused, undoing the flip made when it was opened, so the two must stay paired. The
// confirmations leave it alone because their menu is still open.
void DaifugoDialog::Close() {
  DaifugoGame& game = scene_->GetGame();
  switch (kind_) {
    case kMenu: game.paused ^= 1, scene_->OpenDialog(DaifugoPlayScene::kPlaying); break;
    case kResultMenu: game.paused ^= 1, scene_->OpenDialog(DaifugoPlayScene::kResultState); break;
    case kEndConfirm: scene_->OpenDialog(DaifugoPlayScene::kMenuState); break;
    case kResultEndConfirm: scene_->OpenDialog(DaifugoPlayScene::kResultMenuState); break;
    default: return;
  }
  scene_->PlaySe(DaifugoPlayScene::kEffectBack);
}

void DaifugoDialog::Update() {
  // While the link is busy the pad is not even read, so the dialog stands still.
  if (scene_->NetworkBusy()) return;
  pad_.Read();
  if (kind_ == kResult) return ResultInput();
  if (kind_ == kGameOver) {
    if (!pad_[Pad::kCircle].IsPressed()) return;
    scene_->PlaySe(DaifugoPlayScene::kEffectDecide);
    // Only play mode 0 compares the score with the stored best; the other modes go straight to the
    // end of the game.
    if (scene_->GetPlayMode() == 0) {
      scene_->OpenDialog(DaifugoPlayScene::kBestScoreCheck);
    } else {
      scene_->EndGame();
    }
    return;
  }
  // The handshake goes on beneath the result menu. Passing false avoids marking this player ready
  // from here, yet the menu gives way as soon as the match continues.
  if ((kind_ == kResultMenu || kind_ == kResultEndConfirm) && scene_->GetGame().networked && AllReady(false)) {
    scene_->Continue();
    return;
  }
  TwoItems();
}

// Handles menus and confirmations alike. Item 1 closes the page; item 0 leads on, from a menu to
// its confirmation and from a confirmation to the end of the game. With two items, up and down
// both just flip the cursor.
void DaifugoDialog::TwoItems() {
  const bool menu = kind_ == kMenu || kind_ == kResultMenu;
  if (menu && pad_[Pad::kStart].IsPressed()) return Close();
  if (pad_[Pad::kUp].IsPressed() || pad_[Pad::kDown].IsPressed()) {
    cursor_ ^= 1;
    scene_->PlaySe(DaifugoPlayScene::kEffectCursor);
  }
  if (pad_[Pad::kCircle].IsPressed()) {
    if (cursor_ == 1) return Close();
    scene_->PlaySe(DaifugoPlayScene::kEffectDecide);
    if (menu) {
      // This must come before the cursor is set, because OpenDialog runs Open, which puts the
      // cursor back to 0.
      scene_->OpenDialog(kind_ == kMenu ? DaifugoPlayScene::kEndConfirmState : DaifugoPlayScene::kResultEndConfirmState);
      cursor_ = 1;  // the end confirmation starts on "no"
    } else {
      scene_->EndGame();
    }
  } else if (pad_[Pad::kCross].IsPressed()) {
    Close();
  }
}

// Offline, circle continues at once. In network play it only marks this player ready, and the
// match goes on when AllReady says so.
void DaifugoDialog::ResultInput() {
  DaifugoGame& game = scene_->GetGame();
  if (!game.networked) {
    if (pad_[Pad::kCircle].IsPressed()) {
      scene_->Continue();
    } else if (pad_[Pad::kStart].IsPressed()) {
      game.paused ^= 1;
      scene_->PlaySe(DaifugoPlayScene::kEffectOpen);
      scene_->OpenDialog(DaifugoPlayScene::kResultMenuState);
    }
    return;
  }
  if (pad_[Pad::kStart].IsPressed()) {
    game.paused ^= 1;
    scene_->PlaySe(DaifugoPlayScene::kEffectOpen);
    scene_->OpenDialog(DaifugoPlayScene::kResultMenuState);
    return;
  }
  // Called in each frame that gets here, pressed or not, since the call also sends this player's
  // record and collects the others' marks.
  if (AllReady(pad_[Pad::kCircle].IsPressed())) scene_->Continue();
}

// The host gathers the members' ready marks in byte 7 of its record and says "go on" with 14 in
// byte 1; a guest marks itself ready with 14 and goes on when the host's record says so. A member
// that has left counts as ready: the handshake has no time-out.
bool DaifugoDialog::AllReady(bool ownCircle) {
  DaifugoGame& game = scene_->GetGame();
  AdhocManager* manager = scene_->GetManager();
  if (!manager) return false;
  uint8_t* own = game.ownRecord.bytes;
  bool go = false;
  if (game.IsHost()) {
    if (ownCircle) own[7] |= 1;
    bool all = true;
    // Member 0 is the host itself, so the loop starts at 1, and no more than four members are
    // read.
    const int members = std::min(manager->GetMemberCount(), 4);
    for (int i = 1; i < members; ++i) {
      if (game.netRecords[i].bytes[1] == 14 || manager->IsMemberFlagSet(i)) own[7] |= uint8_t(1 << i);
      else all = false;
    }
    // The host's own bit is needed too: with the guests ready, the match still waits for the
    // host's circle. Marks gathered earlier stay in byte 7 meanwhile.
    if (all && (own[7] & 1)) {
      // The marks are cleared together with the signal to go on, so that they do not carry over to
      // the next result.
      own[7] = 0;
      own[1] = 14;
      go = true;
    }
  } else {
    if (ownCircle) own[1] = 14;
    go = game.netRecords[0].bytes[1] == 14 || game.netRecords[0].bytes[1] == 3;
  }
  manager->SetLocalData(own, DaifugoNetRecord::kBytes);
  manager->UpdateMaster();
  return go;
}

void DaifugoDialog::DrawWindow(int x, int y, int w, int h) {
  box_.SetColor(kWindow);
  box_.FillRect(x, y, w, h);
  box_.SetColor(kWhite);
  box_.DrawFrame(x, y, w, h, 2);
}

void DaifugoDialog::Draw() {
  // The result board stays visible beneath the menu and the confirmation opened from it. The plain
  // result has no window of its own, so drawing ends there.
  if ((kind_ == kResult || kind_ == kResultMenu || kind_ == kResultEndConfirm) && scene_->GetGame().resultShown)
    DrawResultBoard();
  if (kind_ == kGameOver) return DrawGameOver();
  if (kind_ == kResult) return;
  const bool menu = kind_ == kMenu || kind_ == kResultMenu;
  DrawWindow(133, 77, 214, 118);
  text_->Draw(menu ? 0 : 1, 133, 94, 214, 0, 80, 15, kWhite);
  picture_.SetColor(kWhite);
  // The selected picture of an item lies 48 pixels below its plain one: plain items are at 0 and
  // 24, selected ones at 48 and 72. The confirmation's items are 180 pixels to the right of the
  // menu's.
  for (int i = 0; i < 2; ++i)
    picture_.DrawSprite(150, 124 + 30 * i, 180, 24, menu ? 0 : 180, 24 * i + (i == cursor_ ? 48 : 0));
}

void DaifugoDialog::DrawResultBoard() {
  DaifugoGame& game = scene_->GetGame();
  DaifugoTableView& view = scene_->GetView();
  picture_.SetColor(kWhite);
  picture_.DrawSprite(68, 78, 172, 115, 160, 96);
  view.DrawGameNumber(156, 86, game.roundNumber, 80, 24, false);
  for (const DaifugoSeat& seat : game.seats) {
    // The last digit of the rank is the place, so ranks 3 and 13 both go to the third line, at y
    // 116 + 34 = 150. A seat without a place from 1 to 4 is left out.
    const int r = seat.rank % 10;
    if (r < 1 || r > 4) continue;
    view.DrawSeatName(seat, 148, 116 + 17 * (r - 1), 80);
    if (game.networked) view.DrawReadyMark(game, seat, 78, 119 + 17 * (r - 1));
  }
}

void DaifugoDialog::DrawGameOver() {
  DaifugoGame& game = scene_->GetGame();
  const DaifugoSeat& local = game.seats[game.localSeat];
  const int s = std::clamp(local.standing, 1, 4), p = local.score;
  DaifugoTableView& view = scene_->GetView();
  picture_.SetColor(kWhite);
  if (scene_->GetPlayMode() == 0) {
    picture_.DrawSprite(39, 69, 230, 133, 0, 224);
    picture_.DrawSprite(113, 101, 50, 30, 410, 30 * (s - 1));
    view.DrawGameNumber(138, 144, p, 80, 100, true);
    // The stored best is updated only after this board closes, so the larger of the two is shown
    // and a new best appears at once.
    view.DrawGameNumber(138, 163, std::max(p, scene_->GetBestScore()), 80, 100, true);
  } else {
    picture_.DrawSprite(39, 75, 230, 122, 230, 224);
    picture_.DrawSprite(113, 107, 50, 30, 410, 30 * (s - 1));
    view.DrawGameNumber(138, 155, p, 80, 100, true);
  }
}

void DaifugoDialog::DrawChooseCards() {
  DrawWindow(70, 73, 160, 64);
  text_->Draw(2, 70, 90, 160, 0, 70, 12, kWhite);
  text_->Draw(3, 70, 110, 160, 0, 70, 12, kWhite);
}

void DaifugoDialog::DrawExchanging() {
  DrawWindow(70, 73, 160, 64);
  text_->Draw(4, 70, 90, 160, 0, 70, 12, kWhite);
  text_->Draw(5, 70, 110, 160, 0, 70, 12, kWhite);
}

void DaifugoDialog::DrawDisconnecting() {
  DrawWindow(73, 107, 178, 58);
  // Centred by hand on x 162, the middle of the 178-wide window that starts at 73.
  const int w = text_->Width(6, 80);
  text_->Draw(6, 162 - w / 2, 127, 0, 0, 80, 14, kWhite);
}

// ---- The rule page ---------------------------------------------------------------------------

RulePage::RulePage(DaifugoPlayScene* scene, App* app, const DaifugoSettings& settings, FontFace& face)
    : scene_(scene), settings_(settings) {
  picture_.Load(app->GetPackage(), "Img/Rule.gim");
  labels_ = std::make_unique<SceneText>(face, DaifugoConfigScene::kRowLabels, 22);
  std::string chosen;
  for (int r = 0; r < DaifugoSettings::kRows; ++r) {
    // The row's chosen choice cut out of its list at the carriage returns.
    std::string list = DaifugoConfigScene::kChoices[r];
    // A choice outside the row's list falls back to choice 0, which keeps the search below within
    // the list.
    int c = settings.choices[r] < DaifugoConfigScene::kChoiceCounts[r] ? settings.choices[r] : 0;
    // Each pass jumps behind one carriage return, so c = 2 ends at the third choice. The last
    // choice has no return after it; the search then finds nothing and substr takes the rest of
    // the list.
    size_t start = 0;
    while (c-- > 0) start = list.find('\r', start) + 1;
    // The chosen texts are joined with one line for each row, so Draw can use the same row number
    // for label and choice.
    chosen += (r ? "\r" : "") + list.substr(start, list.find('\r', start) - start);
  }
  choices_ = std::make_unique<SceneText>(face, chosen.c_str(), 22);
  disabled_ = std::make_unique<SceneText>(face, "無効", 22);
}

// Clamped so that the visible rows starting here do not run past the end of the list.
void RulePage::Open(int row) { first_ = std::clamp(row, 0, kLastFirst); }

void RulePage::Update(Pad& pad) {
  pad.Read();
  upHeld_ = downHeld_ = false;
  const int before = first_;
  if (pad[Pad::kCross].IsPressed() || pad[Pad::kSquare].IsPressed()) {
    scene_->PlaySe(DaifugoPlayScene::kEffectBack);
    scene_->OpenDialog(DaifugoPlayScene::kPlaying);
    return;
  }
  if (pad[Pad::kUp].IsPressed() || pad[Pad::kUp].IsRepeat()) first_ = std::max(first_ - 1, 0);
  else if (pad[Pad::kDown].IsPressed() || pad[Pad::kDown].IsRepeat()) first_ = std::min(first_ + 1, kLastFirst);
  // At either end the list does not move, and the sound is then left out.
  if (first_ != before) scene_->PlaySe(DaifugoPlayScene::kEffectCursor);
  // Only selects the pressed look of the arrows in Draw; scrolling has been settled above from
  // presses and repeats.
  if (pad[Pad::kUp].IsDown()) upHeld_ = true;
  else if (pad[Pad::kDown].IsDown()) downHeld_ = true;
}

void RulePage::Draw() {
  picture_.SetColor(kWhite);
  picture_.DrawSprite(0, 0, 480, 272, 0, 0);
  for (int k = 0; k < kVisible; ++k) {
    const int r = first_ + k, y = 58 + 20 * k;
    // A rule that is switched off keeps its row but turns grey, with the disabled text in place of
    // its choice.
    if (settings_.enabled[r]) {
      labels_->Draw(r, 141, y, 0, 0, 80, 14, ConfigScene::kBlack);
      choices_->Draw(r, 301, y, 0, 0, 80, 14, ConfigScene::kDark);
    } else {
      labels_->Draw(r, 141, y, 0, 0, 80, 14, ConfigScene::kGrey);
      disabled_->Draw(0, 301, y, 0, 0, 80, 14, ConfigScene::kGrey);
    }
  }
  // An arrow with nothing further in its direction is drawn half transparent.
  picture_.SetColor(first_ == 0 ? 0x80FFFFFF : kWhite);
  picture_.DrawSprite(287, 36, 15, 10, upHeld_ ? 15 : 0, 272);
  picture_.SetColor(first_ == kLastFirst ? 0x80FFFFFF : kWhite);
  picture_.DrawSprite(287, 206, 15, 10, downHeld_ ? 15 : 0, 282);
}

// ---- The link --------------------------------------------------------------------------------

void AdhocDaifugoLink::Send(const uint8_t* record) {
  manager_->SetLocalData(record, DaifugoNetRecord::kBytes);
  manager_->UpdateMaster();
}

// A missing member, or a buffer too short for the header and a whole record, gives null, so the
// caller has to test the result.
const uint8_t* AdhocDaifugoLink::GetMember(int index) {
  const GameModeMember* member = manager_->GetMemberRecord(index);
  if (!member || member->BufferSize() < kGameModeHeaderSize + DaifugoNetRecord::kBytes) return nullptr;
  return static_cast<const uint8_t*>(manager_->GetMemberData(index));
}

int AdhocDaifugoLink::GetMemberCount() { return manager_->GetMemberCount(); }

std::string AdhocDaifugoLink::GetMemberName(int index) {
  const GameModeMember* member = manager_->GetMemberRecord(index);
  // The zeroed buffer gives an empty name for a missing member, and the last byte is set again
  // after the lookup so that the string ends inside the array.
  char name[128] = {};
  if (member) sceNetAdhocctlGetNameByAddr(member->mac.data(), name);
  name[sizeof name - 1] = 0;
  return name;
}

// ---- The scene -------------------------------------------------------------------------------

DaifugoPlayScene::DaifugoPlayScene(App* app) : app_(app), pad_(0, 0), face_(0) {
  for (int b : {Pad::kUp, Pad::kDown, Pad::kLeft, Pad::kRight}) {
    pad_[b].SetRepeatDelay(30);
    pad_[b].SetRepeatInterval(6);
  }
  app->GetSoundPlayer(0)->LoadBank(app->GetPackage(), "sound/play.tnd");
  controls_.Load(app->GetPackage(), "img/control.gim");
  settings_ = DaifugoSettings::Read(app->GetSettings());
  // Play modes 2 and 3 use the network. In other modes manager_ and link_ stay null, which is why
  // later code tests the manager before using it.
  if (settings_.playMode == 2 || settings_.playMode == 3) {
    manager_ = app->GetAdhocManager();
    if (manager_) link_ = std::make_unique<AdhocDaifugoLink>(manager_);
  }
  dialog_ = std::make_unique<DaifugoDialog>(this, app, face_);
  view_ = std::make_unique<DaifugoTableView>(this, app, settings_, face_);
  // The game receives plain pointers to the view and the link, so both are built before it.
  game_ = std::make_unique<DaifugoGame>(ClockMicroseconds, view_.get(), link_.get());
  rulePage_ = std::make_unique<RulePage>(this, app, settings_, face_);
  std::string characters;
  for (int id : settings_.characterIds) characters += " " + std::to_string(id);
  std::string choices;
  for (int c : settings_.choices) choices += std::to_string(c);
  platform::logf("daifugo: play mode %d, characters%s, choices %s", settings_.playMode, characters.c_str(),
                 choices.c_str());
  // Comes after game_ is set, because an effect raised by the flow returns through OnFlowEffect,
  // which reads game_.
  game_->Prepare(settings_);
}

DaifugoPlayScene::~DaifugoPlayScene() {
  rulePage_.reset();
  game_->ClearWait();
}

int DaifugoPlayScene::GetBestScore() const { return app_->GetScore(); }

void DaifugoPlayScene::PlaySe(int effect) { app_->GetSoundPlayer(1)->Play(effect, 0); }

// A negative handle means there is nothing to stop. Forgetting the handle after the stop makes a
// second call return 0 without touching the player.
int DaifugoPlayScene::StopSe() {
  SoundPlayer* player = app_->GetSoundPlayer(1);
  if (player->GetHandle() < 0) return 0;
  player->Stop();
  player->ForgetHandle();
  return 1;
}

// Without a network game or a manager the answer is false, so callers need no test of their own.
bool DaifugoPlayScene::NetworkBusy() const {
  if (!game_->networked || !manager_) return false;
  const int state = manager_->GetState();
  return state == kAdhocBusyA || state == kAdhocBusyB;
}

// Plays the sound of the effect and logs three of them. The log takes the cards from the last play
// on the table, so the flow must lay them down before it raises the play effect.
void DaifugoPlayScene::OnFlowEffect(int effect) {
  const DaifugoGame& game = *game_;
  if (effect == kEffectPlay) {
    int n = 0;
    const DaifugoCard* cards = game.table.LastPlay(n);
    platform::logf("daifugo %d: play seat %d (%d) cards %s", sceDisplayGetVcount(), game.activeSeat, game.seats[game.activeSeat].characterId,
                   CardText(game.rules, cards, n).c_str());
  } else if (effect == kEffectPass) {
    platform::logf("daifugo %d: pass seat %d", sceDisplayGetVcount(), game.activeSeat);
  } else if (effect == kEffectRevolution) {
    platform::logf("daifugo %d: revolution", sceDisplayGetVcount());
  }
  PlaySe(effect);
}

// Offline the fade starts directly. Leaving a network game takes several frames, so the scene
// first goes through the disconnection states and fades once the manager reports that it has left.
void DaifugoPlayScene::EndGame() {
  if (game_->networked && manager_) {
    manager_->SetControlFlag(0);
    manager_->Leave();
    OpenDialog(kDisconnected);
  } else {
    OpenDialog(kFadeOut);
  }
}

void DaifugoPlayScene::Continue() {
  StopSe();
  game_->Continue();
  OpenDialog(kPlaying);
}

// Sets the scene's state and, where the state has a dialog, opens it with the matching kind. Kinds
// and states are paired by index, so the two tables must keep the same order. States not listed,
// such as playing or fading, change only the state.
void DaifugoPlayScene::OpenDialog(int state) {
  static constexpr int kKinds[6] = {DaifugoDialog::kMenu,       DaifugoDialog::kResultMenu,
                                    DaifugoDialog::kResult,     DaifugoDialog::kEndConfirm,
                                    DaifugoDialog::kResultEndConfirm, DaifugoDialog::kGameOver};
  static constexpr int kStates[6] = {kMenuState, kResultMenuState, kResultState, kEndConfirmState,
                                     kResultEndConfirmState, kGameOverState};
  state_ = state;
  for (int i = 0; i < 6; ++i)
    if (kStates[i] == state) dialog_->Open(kKinds[i]);
  // Uses up the press that led here, so that the screen now opened does not act on it as well.
  pad_.Read();
}

void DaifugoPlayScene::LogResult() {
  const DaifugoGame& game = *game_;
  std::string line;
  for (const DaifugoSeat& seat : game.seats) {
    char one[48];
    std::snprintf(one, sizeof one, " [%d rank %d score %d]", seat.characterId, seat.rank, seat.score);
    line += one;
  }
  platform::logf("daifugo %d: game %d of %d result%s%s", sceDisplayGetVcount(), game.roundNumber, game.totalRounds, line.c_str(),
                 game.matchOver ? " match over" : "");
}

// The flow shows a result by reaching its result state; the scene then opens the result dialog,
// or the game over once the match has ended.
void DaifugoPlayScene::OpenResult() {
  const DaifugoGame& game = *game_;
  // Limited to the playing state because the flow is also stepped beneath dialogs; otherwise the
  // result could open over a menu already on screen.
  if (game.flowState != DaifugoGame::kResult || !game.resultShown || state_ != kPlaying) return;
  // One number holds both the round and the end of the match: round 3 gives 6, or 7 once the match
  // is over. A result reopened from its menu is therefore not logged twice.
  if (loggedRound_ != game.roundNumber * 2 + game.matchOver) {
    loggedRound_ = game.roundNumber * 2 + game.matchOver;
    LogResult();
  }
  OpenDialog(game.matchOver ? kGameOverState : kResultState);
}

void DaifugoPlayScene::HandleInput() {
  // The flow is not stepped while the link is busy, so the icons are animated from here to keep
  // them moving.
  if (NetworkBusy()) {
    view_->AnimateIcons();
    return;
  }
  pad_.Read();
  const auto effect = [this](int e) { PlaySe(e); };
  if (pad_[Pad::kCircle].IsPressed()) DaifugoOnButton(*game_, kButtonCircle, effect);
  else if (pad_[Pad::kCross].IsPressed()) DaifugoOnButton(*game_, kButtonCross, effect);
  else if (pad_[Pad::kTriangle].IsPressed()) DaifugoOnButton(*game_, kButtonTriangle, effect);
  // The three buttons that open another screen return before Step, so the flow does not advance in
  // the frame that leaves the table. Only the menu flips paused.
  if (pad_[Pad::kStart].IsPressed()) {
    game_->paused ^= 1;
    PlaySe(kEffectOpen);
    OpenDialog(kMenuState);
    return;
  }
  if (pad_[Pad::kSelect].IsPressed()) {
    PlaySe(kEffectOpen);
    OpenDialog(kControlsState);
    return;
  }
  if (pad_[Pad::kSquare].IsPressed()) {
    PlaySe(kEffectOpen);
    rulePage_->Open(0);
    OpenDialog(kRulePageState);
    return;
  }
  // New presses are tested before repeats, so pressing right while left is held takes effect at
  // once.
  if (pad_[Pad::kLeft].IsPressed()) DaifugoOnButton(*game_, kButtonLeft, effect);
  else if (pad_[Pad::kRight].IsPressed()) DaifugoOnButton(*game_, kButtonRight, effect);
  else if (pad_[Pad::kLeft].IsRepeat()) DaifugoOnButton(*game_, kButtonLeft, effect);
  else if (pad_[Pad::kRight].IsRepeat()) DaifugoOnButton(*game_, kButtonRight, effect);
  // The result is checked after the step, so its dialog opens in the same frame in which the flow
  // reaches it.
  game_->Step();
  LogHand();
  OpenResult();
}

// The local hand as it is drawn, logged when a play or an exchange has changed it and the flow has
// moved on, so that the screen can be checked against it.
void DaifugoPlayScene::LogHand() {
  const DaifugoGame& game = *game_;
  const int flow = game.flowState;
  if (flow == DaifugoGame::kDeal || flow == DaifugoGame::kDealAnimation || flow == DaifugoGame::kPlayCards ||
      flow == DaifugoGame::kHumanGive || game.exchanging)
    return;
  const DaifugoSeat& seat = game.seats[game.localSeat];
  const std::string hand = CardText(game.rules, seat.cards, seat.cardCount);
  // Compared as text, so a hand that is merely rearranged is logged again too.
  if (hand == loggedHand_) return;
  platform::logf("daifugo %d: hand %s", sceDisplayGetVcount(), hand.c_str());
  loggedHand_ = hand;
}

void DaifugoPlayScene::DrawTable(bool dialog) {
  view_->Draw(*game_);
  if (dialog) dialog_->Draw();
}

// Updates the link after a frame and ends the game if it has failed. Once the match flow has
// reached its end, a lost link is ignored.
void DaifugoPlayScene::SyncNetwork() {
  if (!game_->networked || !manager_) return;
  manager_->Update(1);
  if (game_->flowState == DaifugoGame::kEndMatch) return;
  const int state = manager_->GetState();
  // Once leaving has begun the link's state is the wait's business.
  const bool leaving = state_ == kDisconnected || state_ == kDisconnectWait || state_ == kFadeOut || state_ == 5;
  // EndGame moves a network game into a leaving state, so a fault that persists does not end it
  // again in the next frame.
  if (!leaving && (state == kAdhocFailed || game_->netFault)) EndGame();
  if (state == kAdhocFailed || state == kAdhocBusyA || state == kAdhocBusyB || state == kAdhocLeft) return;
  // The members' records the flow reads this frame.
  manager_->SyncGameMode();
}

void DaifugoPlayScene::Update() {
  SoundManager* sound = app_->GetSoundManager();
  // The shared opening handles the first states and returns true while it has used the frame;
  // state 2, the fade-in, is the first one handled below.
  if (RunOpeningFrame(&state_, &fade_)) return;
  if (state_ == 6) {
    RunClosingFrame(app_, App::kPlayEnded);
    return;
  }
  // Kept because the switch may change state_, and the link update after drawing depends on the
  // state that was actually run.
  const int began = state_;
  App::BeginFrame(false);
  switch (state_) {
    case 2:
      DrawTable(false);
      if (!fade_.Step(1)) {
        // The music starts only when the fade-in is over. The pad is read there as well, so a
        // button pressed during the fade does not act on the table.
        app_->GetSoundPlayer(0)->Play(0, 0);
        pad_.Read();
        state_ = kPlaying;
      }
      break;
    case kPlaying:
      HandleInput();
      DrawTable(false);
      break;
    // Lasts a single frame: it starts the fades of picture and music together, and state 5 then
    // waits for the picture.
    case kFadeOut:
      DrawTable(false);
      fade_.Start(kFadeFrames);
      app_->GetSoundPlayer(0)->Fade(0, kMusicFadeSeconds);
      state_ = 5;
      break;
    case 5:
      DrawTable(false);
      if (!fade_.Step(0)) state_ = 6;
      break;
    case kMenuState:
    case kResultMenuState:
    case kResultState:
    case kEndConfirmState:
    case kResultEndConfirmState:
    case kGameOverState:
      // The dialog acts before the flow is stepped, so a choice such as continuing takes effect in
      // the same frame.
      dialog_->Update();
      game_->Step();
      DrawTable(true);
      break;
    case kBestScoreCheck:
      DrawTable(true);
      state_ = kSaveCheck;
      break;
    case kSaveCheck: {
      DrawTable(true);
      const int score = game_->seats[game_->localSeat].score;
      // Only a strictly higher score is stored. An equal one goes straight to the fade without
      // saving.
      if (score > GetBestScore()) {
        app_->SetScore(score);
        app_->GetSaveHiScore()->StartSave();
        state_ = kSaving;
      } else {
        state_ = kFadeOut;
      }
      break;
    }
    case kSaving:
      DrawTable(true);
      // Saving advances one step each frame, with the table still drawn, and the fade waits until
      // it is done.
      app_->GetSaveHiScore()->Update();
      if (app_->GetSaveHiScore()->IsDone()) state_ = kFadeOut;
      break;
    case kControlsState:
      if (!NetworkBusy()) {
        pad_.Read();
        if (pad_[Pad::kSelect].IsPressed() || pad_[Pad::kCross].IsPressed()) {
          PlaySe(kEffectBack);
          OpenDialog(kPlaying);
        }
      }
      // The other players do not wait for this page, so a network game goes on beneath it. Offline
      // the flow stands still until the table is back.
      if (game_->networked) game_->Step();
      controls_.SetColor(kWhite);
      controls_.DrawSprite(0, 0, 480, 272, 0, 0);
      break;
    case kRulePageState:
      if (!NetworkBusy()) rulePage_->Update(pad_);
      if (game_->networked) game_->Step();
      rulePage_->Draw();
      break;
    case kDisconnectWait:
      DrawTable(false);
      view_->AnimateIcons();
      // The notice appears only when leaving takes longer than kDisconnectNoticeFrames frames, so
      // a quick one shows no window.
      if (frames_ < kDisconnectNoticeFrames) ++frames_;
      else dialog_->DrawDisconnecting();
      if (manager_ && manager_->GetState() == kAdhocLeft) state_ = kFadeOut;
      break;
    case kDisconnected:
      DrawTable(false);
      view_->AnimateIcons();
      // The count starts from zero at each disconnection, one frame before the wait begins to use
      // it.
      frames_ = 0;
      state_ = kDisconnectWait;
      break;
    default:
      DrawTable(false);
      break;
  }
  App::EndFrame();
  // The fades, the game over and the saving states do without the link. The disconnection states
  // must not be added here: the wait ends only when the manager, updated by SyncNetwork, reports
  // that it has left.
  if (began != kGameOverState && began != kBestScoreCheck && began != kSaveCheck && began != kSaving &&
      began != 2 && began != kFadeOut && began != 5)
    SyncNetwork();
  App::WaitVblankAndSwap();
  sound->Update();
}
