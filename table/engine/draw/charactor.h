// The animated portrait of one of the eight table-game characters: a 40 x 40 cell of the
// character's picture sheet over a 40 x 40 box in a base colour, cycling through four frames.
// Sheets are shared: loaded by the first portrait of a character, freed with the last.
#pragma once

#include <cstdint>

#include "table/engine/draw/drawable.h"

class TCharactor {
 public:
  static constexpr int kCharacters = 8;
  static constexpr int kCellSize = 40;     // pixels
  static constexpr int kClockStep = 16;    // clock units per Animate call
  // Frame durations in clock units: character, direction (or mood), frame. The card games'
  // character icons animate by the same table.
  static const int kDurations[kCharacters][4][4];

  TCharactor() = default;
  virtual ~TCharactor();
  TCharactor(const TCharactor&) = delete;
  TCharactor& operator=(const TCharactor&) = delete;

  // Character n modulo 8 (a negative n is brought into 0..7 as well), with its sheet from the
  // application's package.
  void Setup(const Package& package, int n, uint32_t baseColour);
  // Columns outside 0..3 are ignored.
  void SetDirection(int direction);
  // One call a frame: at most one frame step.
  void Animate();
  void Draw(int x, int y);

  int GetCharacter() const { return character_; }
  int GetFrame() const { return frame_; }
  int GetDirection() const { return direction_; }
  int GetClock() const { return clock_; }
  // The sheet row frame f shows.
  static int SheetRow(int frame);
  // The shared sheet of a character; null while no portrait holds it.
  static const TextureSprite* SharedSheet(int character);

 private:
  int FrameDuration(int frame) const;

  TextureSprite* sheet_ = nullptr;
  int character_ = 0;       // 0..7
  int frame_ = 0;           // 0..3
  int direction_ = 0;       // sheet column 0..3
  uint32_t baseColour_ = 0; // ABGR
  int frameTime_ = 0;       // clock units of the current frame
  int clock_ = 0;           // clock units spent in the current frame
};
