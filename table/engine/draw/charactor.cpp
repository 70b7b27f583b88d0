// Character portraits and their shared sheets.
#include "table/engine/draw/charactor.h"

#include <cstdio>

namespace {

// One slot per character. The count goes up in Setup and down in the destructor, and the sheet
// belongs to the slot, not to a portrait.
struct SharedSheetSlot {
  TextureSprite* sheet = nullptr;
  int references = 0;
};
SharedSheetSlot gSheets[TCharactor::kCharacters];

// Four animation frames use three sheet rows: row 0 returns between rows 1 and 2.
constexpr int kSheetRow[4] = {0, 1, 0, 2};

}  // namespace

const int TCharactor::kDurations[kCharacters][4][4] = {
    {{200, 200, 200, 200}, {200, 600, 200, 600}, {600, 400, 600, 400}, {200, 800, 200, 200}},
    {{300, 300, 300, 300}, {150, 150, 150, 600}, {150, 150, 150, 600}, {500, 300, 500, 300}},
    {{200, 200, 200, 200}, {100, 100, 100, 800}, {100, 100, 100, 500}, {400, 1000, 400, 1000}},
    {{500, 100, 500, 100}, {300, 600, 300, 600}, {100, 300, 100, 300}, {300, 150, 150, 1000}},
    {{150, 150, 150, 600}, {150, 600, 150, 600}, {200, 200, 200, 1000}, {150, 400, 150, 400}},
    {{100, 400, 100, 400}, {200, 400, 200, 400}, {100, 100, 100, 500}, {1000, 100, 600, 100}},
    {{400, 400, 400, 800}, {100, 100, 100, 100}, {200, 300, 200, 1000}, {200, 200, 200, 200}},
    {{400, 100, 400, 100}, {100, 350, 100, 300}, {150, 150, 150, 1200}, {100, 600, 100, 600}}};

// The mask wraps any frame number into 0..3, so frame 5 shows row 1.
int TCharactor::SheetRow(int frame) { return kSheetRow[frame & 3]; }

const TextureSprite* TCharactor::SharedSheet(int character) { return gSheets[character].sheet; }

// There is no range check: Setup, SetDirection and Animate keep the three indices within the
// table.
int TCharactor::FrameDuration(int frame) const { return kDurations[character_][direction_][frame]; }

void TCharactor::Setup(const Package& package, int n, uint32_t baseColour) {
  // The tables hold eight characters; a negative number must not index before them.
  character_ = (n % kCharacters + kCharacters) % kCharacters;
  frame_ = 0;
  direction_ = 0;
  baseColour_ = baseColour;
  // Reads character_ and direction_, so both must be set before this.
  frameTime_ = FrameDuration(0);
  clock_ = 0;
  SharedSheetSlot& slot = gSheets[character_];
  if (!slot.sheet) {
    char name[32];
    // File numbers start at 1: character 0 loads char01.gim.
    std::snprintf(name, sizeof name, "public/image/char%02d.gim", character_ + 1);
    slot.sheet = new TextureSprite;
    slot.sheet->Load(package, name);
  }
  ++slot.references;
  sheet_ = slot.sheet;
}

// A valid column restarts the cycle at frame 0, even when it is the current one.
void TCharactor::SetDirection(int direction) {
  if (direction < 0 || direction > 3) return;
  direction_ = direction;
  frame_ = 0;
  frameTime_ = FrameDuration(0);
  clock_ = 0;
}

void TCharactor::Animate() {
  clock_ += kClockStep;
  if (clock_ <= frameTime_) return;
  // The excess carries over, so timing does not drift. With a duration of 200 the 13th call
  // reaches 208, and the next frame starts at 8.
  clock_ -= frameTime_;
  frame_ = (frame_ + 1) % 4;
  frameTime_ = FrameDuration(frame_);
}

void TCharactor::Draw(int x, int y) {
  if (!sheet_) return;
  const uint32_t flags = sheet_->GetFlags();
  // With texturing off, the first sprite is a plain box in the base colour, which shows through
  // the cell's clear parts.
  sheet_->SetFlags(flags & ~Drawable::kTexture);
  sheet_->SetColor(baseColour_);
  sheet_->DrawSprite(x, y, kCellSize, kCellSize, 0, 0);
  sheet_->SetFlags(flags | Drawable::kTexture);
  sheet_->BindTexture();
  // The texture is multiplied by the colour, so white leaves the picture unchanged.
  sheet_->SetColor(0xFFFFFFFF);
  // Direction picks the column and frame the row: direction 2, frame 3 reads from (80, 80).
  sheet_->DrawSprite(x, y, kCellSize, kCellSize, direction_ * kCellSize, SheetRow(frame_) * kCellSize);
}

// A portrait that was never set up has no sheet and gives back no reference.
TCharactor::~TCharactor() {
  if (!sheet_ || character_ < 0 || character_ >= kCharacters) return;
  SharedSheetSlot& slot = gSheets[character_];
  if (--slot.references <= 0) {
    slot.references = 0;
    delete slot.sheet;
    // Cleared so that the next Setup loads the sheet again.
    slot.sheet = nullptr;
  }
}
