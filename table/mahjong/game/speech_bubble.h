// The speech bubbles of calls: a seat that calls, declares or wins shows its word beside its row
// of the score board for a while. The round flow appends them; the table drawing counts them down.
#pragma once

#include <cstdint>
#include <vector>

#include "table/engine/text/labels.h"

class Drawable;
class FontFace;

class Fukidasi {
 public:
  enum Word { kPon, kChi, kKan, kRon, kTsumo, kRiichi, kWords };
  static constexpr int kFrames = 60;  // frames a call's bubble stays: one second

  struct Bubble {
    int32_t box;         // the board row 0-3, from the top
    int32_t word;        // Word
    int32_t framesLeft;  // frames
  };

  // Renders the six words, replacing any rendered before.
  void Load(const FontFace& face);
  void Add(int box, int word, int frames = kFrames);
  // Counts every bubble down and paints it from the parts sheet, then drops those that ran out:
  // a bubble added with n frames is painted on n draws. A box or word out of range (a faulty
  // round flow or another console) is painted as nothing.
  void Draw(Drawable& parts);
  const std::vector<Bubble>& Bubbles() const { return bubbles_; }
  void Clear() { bubbles_.clear(); }

  // The word of an action-log kind (ActionLogEntry), or -1 for an action that says nothing.
  static int WordOfAction(int32_t actionKind);

 private:
  void DrawBubble(Drawable& parts, int box, int word);

  fontTexture words_[kWords];
  std::vector<Bubble> bubbles_;
};
