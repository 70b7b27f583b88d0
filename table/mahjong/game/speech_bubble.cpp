/*
 * Keeps a list of timed call words and paints each beside its board row. Load renders one label
 * per word in the order of the Word enum; Add queues a bubble, and every Draw takes one frame off
 * each. WordOfAction maps logged actions to those words.
 */
#include "table/mahjong/game/speech_bubble.h"

#include <algorithm>

#include "table/engine/draw/drawable.h"
#include "table/mahjong/game/table.h"

namespace {

// Shift-JIS words by Fukidasi::Word.
const char* const kWordTexts[Fukidasi::kWords] = {
    "\x83\x7c\x83\x93",          // "ポン"
    "\x83\x60\x81\x5b",          // "チー"
    "\x83\x4a\x83\x93",          // "カン"
    "\x83\x8d\x83\x93",          // "ロン"
    "\x83\x63\x83\x82",          // "ツモ"
    "\x83\x8a\x81\x5b\x83\x60",  // "リーチ"
};

constexpr int kWordPercent = 80;
// Opaque dark blue: red 0x1A, green 0x24, blue 0x4A.
constexpr uint32_t kWordColour = 0xFF4A241A;  // ABGR
constexpr int kRowStep = 67;                  // pixels between the board's rows

}  // namespace

void Fukidasi::Load(const FontFace& face) {
  for (int w = 0; w < kWords; ++w) {
    words_[w].SetText(face, kWordTexts[w]);
    words_[w].SetPercent(kWordPercent);
    words_[w].SetAlign(fontTexture::kCentre);
  }
}

void Fukidasi::Add(int box, int word, int frames) { bubbles_.push_back({box, word, frames}); }

void Fukidasi::Draw(Drawable& parts) {
  for (Bubble& b : bubbles_) {
    --b.framesLeft;
    DrawBubble(parts, b.box, b.word);
  }
  // Spent bubbles go only after the loop, so the last frame is still painted and the iteration
  // stays valid.
  bubbles_.erase(std::remove_if(bubbles_.begin(), bubbles_.end(), [](const Bubble& b) { return b.framesLeft <= 0; }),
                 bubbles_.end());
}

// Row 2 puts the bubble at y 23 + 134 = 157 and its word at 162. Bubbles with the same word share
// one label, so its box and layout are set anew before each draw.
void Fukidasi::DrawBubble(Drawable& parts, int box, int word) {
  if (box < 0 || box > 3 || word < 0 || word >= kWords) return;
  parts.SetColor(0xFFFFFFFF);
  parts.DrawSprite(277, 23 + kRowStep * box, 61, 25, 137, 76);
  fontTexture& label = words_[word];
  label.SetBox({278, 28 + kRowStep * box, 49, 14});
  label.UpdateLayout();
  label.Draw(kWordColour);
}

// Kinds are single bits but matched whole, so a combined value such as discard with riichi (5)
// gives -1. Robbing an added kan is a win and says ron.
int Fukidasi::WordOfAction(int32_t actionKind) {
  switch (actionKind) {
    case ActionLogEntry::kPon: return kPon;
    case ActionLogEntry::kChiLow: case ActionLogEntry::kChiHigh: case ActionLogEntry::kChiMiddle: return kChi;
    case ActionLogEntry::kConcealedKan: case ActionLogEntry::kAddedKan: case ActionLogEntry::kOpenKan: return kKan;
    case ActionLogEntry::kRon: case ActionLogEntry::kRobAddedKan: return kRon;
    case ActionLogEntry::kTsumo: return kTsumo;
    case ActionLogEntry::kRiichi: return kRiichi;
    default: return -1;
  }
}
