// The 48 hanafuda cards: their kinds, how one draws itself from the shared card sheet, and the
// plain card lists (deck, hands, piles) with the operations the game flows run on them.
#pragma once

#include <cstdint>
#include <vector>

class TextureSprite;

constexpr int kCardCount = 48;
constexpr int kMonthCount = 12;
constexpr int kKindCount = 4;

enum CardKind { kBright = 0, kAnimal = 1, kRibbon = 2, kChaff = 3 };

// Cards the rules name by number.
namespace cards {
constexpr int kCurtain = 8;   // the cherry curtain (flower viewing)
constexpr int kMoon = 28;     // moon viewing
constexpr int kSakeCup = 32;  // the animal both viewing yaku need
constexpr int kRainMan = 40;  // the rain bright
constexpr int kBoarDeerButterflies[3] = {24, 36, 20};
constexpr int kRedPoetry[3] = {1, 5, 9};
constexpr int kBlueRibbons[3] = {21, 33, 37};
}  // namespace cards

// A rectangle by its edges, in screen pixels.
struct CardRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  void Set(int32_t x, int32_t y, int32_t width, int32_t height);
};

class TFuda {
 public:
  static constexpr int kWidth = 32, kHeight = 48;            // pixels of a face
  static constexpr int kSmallWidth = 16, kSmallHeight = 24;  // pixels of a capture-pile face

  explicit TFuda(int card);
  virtual ~TFuda() = default;
  // At the stored position: with the highlight frame when highlighted, else plain.
  virtual void Draw();
  virtual void DrawHighlighted();

  // The kind tests in the order that decides a card's kind: the first that holds wins.
  static bool IsBright(int card);
  static bool IsAnimal(int card);
  static bool IsRibbon(int card);
  static bool IsChaff(int card);
  static int KindOf(int card);
  static bool IsCard(int card) { return card >= 0 && card < kCardCount; }
  void Classify();

  void SetFaceDown(bool down) { faceDown = down; }
  void SetPicture(TextureSprite* sheet) { picture = sheet; }
  void BindPicture() const;

  // small: the capture-pile face. A highlighted full-size card records (x, y) and draws framed.
  void DrawAt(int x, int y, bool small);
  void DrawInRect(const CardRect& rect, bool small);
  // The face or back scaled into rect at alpha 0..255; the sheet's own colour is restored after.
  void DrawScaled(const CardRect& rect, int alpha);
  // The card, then the 34 x 50 frame one pixel up and left, from frame row `frame` of the sheet.
  void DrawFramedAt(int x, int y, int frame);

  uint8_t card;
  TextureSprite* picture = nullptr;  // the shared card sheet; not owned
  uint8_t highlighted = 0;
  uint8_t faceDown = 1;
  int32_t kind;
  int32_t month;
  int32_t x = 0, y = 0;  // pixels, top left

 private:
  // Sheet texels of the face or the back.
  int FaceU() const;
  int FaceV() const;
};

// Three dealt cards of one month lying on the field as one slot.
class TBa3Fuda : public TFuda {
 public:
  static constexpr int kOffset = 2;  // pixels between the three cards, both axes

  TBa3Fuda(TFuda* first, TFuda* second, TFuda* third);
  void Draw() override;
  void DrawHighlighted() override;

  TFuda* members[3];  // in the field's order; not owned
};

bool CardLess(const TFuda* a, const TFuda* b);

using FudaList = std::vector<TFuda*>;

namespace Deck {
// The 48 cards (given in card order), face down, shuffled with RandomBelow, laid out.
void Fill(FudaList& deck, const FudaList& all);
void LayOut(FudaList& deck);
// Removes that card and lays out the rest; it keeps the place of the old top. Null when the
// card is not in the deck (the deck is then unchanged).
TFuda* TakeCard(FudaList& deck, int card);
// Screen position of deck card i (pixels).
int PositionX(int i);
int PositionY(int i);
}  // namespace Deck

namespace CardList {
TFuda* PopBack(FudaList& list);  // null on an empty list
// When `from` holds n cards or more: `to` := the last n of them, the last card first.
bool MoveTail(FudaList& from, FudaList& to, int n);
void Clear(FudaList& list);
void DrawAll(const FudaList& list);
bool Holds(const FudaList& list, int card);
}  // namespace CardList
