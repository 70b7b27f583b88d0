/*
 * Turns a card number into its month, kind and place in the picture, draws it from there, and
 * moves cards between lists. The number is the key to all of it: number / 4 is the month, number %
 * 4 the place within the month. The lists hold pointers and nothing here creates or frees a card,
 * so a card that changes lists keeps its position and flags until something sets them anew. In a
 * deck the back of the list is the top of the pile.
 */
#include "table/koikoi/rules/cards.h"

#include <algorithm>

#include "table/engine/draw/drawable.h"
#include "table/engine/system/random_below.h"

namespace {

constexpr int kBrightMonths = 0xC85;          // months 0, 2, 7, 10, 11
constexpr int kBackU = 384, kBackV = 0;       // texels
constexpr int kFrameU = 384, kFrameHeight = 48;  // texels: frame row f starts at v = 48 f
constexpr int kFrameWidth = 34, kFrameTall = 50;  // pixels
constexpr int kSmallU = 256, kSmallV = 96;    // texels
constexpr int kDeckX = 138, kDeckY = 110;     // pixels of the deck's bottom card

int MonthOf(int card) { return card / 4; }
int PlaceOf(int card) { return card % 4; }

}  // namespace

void CardRect::Set(int32_t x, int32_t y, int32_t width, int32_t height) {
  left = x;
  top = y;
  right = x + width;
  bottom = y + height;
}

TFuda::TFuda(int number) : card(static_cast<uint8_t>(number)), month(MonthOf(number)) { Classify(); }

// Card 28 is month 7, place 0: 0xC85 >> 7 is 25, whose low bit is set, so it is bright.
bool TFuda::IsBright(int c) { return PlaceOf(c) == 0 && (kBrightMonths >> MonthOf(c) & 1); }
// Also true for every bright card, since all of those have place 0; KindOf therefore has to ask
// IsBright first.
bool TFuda::IsAnimal(int c) { return PlaceOf(c) == 0 || c == 29 || c == 41; }
bool TFuda::IsRibbon(int c) {
  const int m = MonthOf(c);
  return (PlaceOf(c) == 1 && m != 7 && m <= 9) || c == 42;
}
bool TFuda::IsChaff(int) { return true; }

int TFuda::KindOf(int c) {
  if (IsBright(c)) return kBright;
  if (IsAnimal(c)) return kAnimal;
  if (IsRibbon(c)) return kRibbon;
  return kChaff;
}

void TFuda::Classify() { kind = KindOf(card); }

void TFuda::BindPicture() const {
  if (picture) picture->BindTexture();
}

// The faces stand in blocks of four columns by five months. Card 47 has place 3 in block 2, so
// column 11, and month 11 gives row 1.
int TFuda::FaceU() const { return faceDown ? kBackU : kWidth * (PlaceOf(card) + 4 * (card / 20)); }
int TFuda::FaceV() const { return faceDown ? kBackV : kHeight * (MonthOf(card) % 5); }

void TFuda::DrawAt(int px, int py, bool small) {
  if (!picture) return;
  if (small) {
    picture->DrawSprite(px, py, kSmallWidth, kSmallHeight, kSmallU + kSmallWidth * (card % 8), kSmallV + kSmallHeight * (card / 8));
  } else if (highlighted) {
    // Draw takes no position, so the card itself is moved to the given point and stays there
    // afterwards.
    x = px;
    y = py;
    Draw();
  } else {
    picture->DrawSprite(px, py, kWidth, kHeight, FaceU(), FaceV());
  }
}

void TFuda::DrawInRect(const CardRect& rect, bool small) {
  if (!picture) return;
  if (small)
    picture->DrawSprite(rect.left, rect.top, rect.Width(), rect.Height(), kSmallU + kSmallWidth * (card % 8),
                        kSmallV + kSmallHeight * (card / 8));
  else
    picture->DrawSprite(rect.left, rect.top, rect.Width(), rect.Height(), FaceU(), FaceV());
}

void TFuda::DrawScaled(const CardRect& rect, int alpha) {
  if (!picture) return;
  const uint32_t kept = picture->GetColor();
  // Without the clamp an alpha of 256 would shift out of the 32 bits and draw the card fully
  // transparent.
  const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
  picture->SetColor((kept & 0x00FFFFFFu) | a << 24);
  picture->DrawSpriteScaled(rect.left, rect.top, rect.Width(), rect.Height(), FaceU(), FaceV(), kWidth, kHeight);
  picture->SetColor(kept);
}

void TFuda::DrawFramedAt(int px, int py, int frame) {
  if (!picture) return;
  picture->DrawSprite(px, py, kWidth, kHeight, FaceU(), FaceV());
  picture->DrawSprite(px - 1, py - 1, kFrameWidth, kFrameTall, kFrameU, kFrameHeight * frame);
}

void TFuda::Draw() {
  if (highlighted)
    DrawFramedAt(x, y, 1);
  else
    DrawAt(x, y, false);
}

void TFuda::DrawHighlighted() { DrawFramedAt(x, y, 1); }

// The group takes number, month and kind from its first card and copies that card's state once;
// later changes to the card do not reach the group.
TBa3Fuda::TBa3Fuda(TFuda* first, TFuda* second, TFuda* third) : TFuda(first->card), members{first, second, third} {
  picture = first->picture;
  highlighted = first->highlighted;
  faceDown = first->faceDown;
  x = first->x;
  y = first->y;
}

void TBa3Fuda::Draw() {
  for (int i = 0; i < 3; ++i) members[i]->DrawAt(x + kOffset * (i - 1), y + kOffset * (i - 1), false);
}

void TBa3Fuda::DrawHighlighted() {
  for (int i = 0; i < 3; ++i) members[i]->DrawFramedAt(x + kOffset * (i - 1), y + kOffset * (i - 1), 1);
}

bool CardLess(const TFuda* a, const TFuda* b) { return a->card < b->card; }

void Deck::Fill(FudaList& deck, const FudaList& all) {
  deck = all;
  for (TFuda* c : deck) {
    c->faceDown = 1;
    c->highlighted = 0;
  }
  const int count = static_cast<int>(deck.size());
  // Each position swaps with itself or a later one, so RandomBelow(n) must stay within 0 to n - 1.
  // The last position has nothing left to swap with.
  for (int i = 0; i + 1 < count; ++i) std::swap(deck[i], deck[i + RandomBelow(count - i)]);
  LayOut(deck);
}

// The pile shifts one pixel left and up for every four cards: index 47 lies at 127, 99.
int Deck::PositionX(int i) { return kDeckX - i / 4; }
int Deck::PositionY(int i) { return kDeckY - i / 4; }

void Deck::LayOut(FudaList& deck) {
  for (size_t i = 0; i < deck.size(); ++i) {
    TFuda* c = deck[i];
    c->faceDown = 1;
    c->highlighted = 0;
    c->x = PositionX(static_cast<int>(i));
    c->y = PositionY(static_cast<int>(i));
  }
}

TFuda* Deck::TakeCard(FudaList& deck, int card) {
  const auto it = std::find_if(deck.begin(), deck.end(), [card](const TFuda* c) { return c->card == card; });
  if (it == deck.end()) return nullptr;
  TFuda* taken = *it;
  // Taken before the erase, so the card starts from the old top of the pile wherever it lay in the
  // list. From 24 cards that is index 23, at 133, 105.
  const int top = static_cast<int>(deck.size()) - 1;
  deck.erase(it);
  LayOut(deck);
  taken->x = PositionX(top);
  taken->y = PositionY(top);
  return taken;
}

TFuda* CardList::PopBack(FudaList& list) {
  if (list.empty()) return nullptr;
  TFuda* c = list.back();
  list.pop_back();
  return c;
}

bool CardList::MoveTail(FudaList& from, FudaList& to, int n) {
  // Checked before the clear, so a refused move leaves both lists as they were.
  if (n < 0 || static_cast<int>(from.size()) < n) return false;
  to.clear();
  // The order is reversed: the last two of 1, 2, 3 arrive as 3, 2. The lists must be two different
  // ones, as the target has just been emptied.
  for (int i = 0; i < n; ++i) to.push_back(PopBack(from));
  return true;
}

void CardList::Clear(FudaList& list) { list.clear(); }

void CardList::DrawAll(const FudaList& list) {
  for (TFuda* c : list) c->Draw();
}

bool CardList::Holds(const FudaList& list, int card) {
  return std::any_of(list.begin(), list.end(), [card](const TFuda* c) { return c->card == card; });
}
