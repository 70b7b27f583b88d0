// The screen pieces every party screen shares: the black cover of loading frames, the caption
// plates, the key guide and the penalty plate, queued as sprites of a 2D layer.
#include <cstdio>

#include "games/fiesta/app/fiesta.h"

namespace fiesta {

namespace {

// Turns small numbers (plate, label and penalty indices, a key mask, a pulse counter) into picture
// and screen rectangles and queues them as white sprites. The draw functions keep no state and
// never clear the layer, so the caller clears it first. The waiting helpers work through
// CoverFrame, which steps the host itself, while PenaltyKeys and PenaltyShown advance counters
// owned by the caller once per call.
const FiColour kWhite{};

void Piece(FiHost& h, int layer, int texture, FiRect screen, FiRect picture, int order) {
  h.Sprite(layer, screen, picture, texture, kWhite, order);
}

// Picture corners of the plates of "LR_parts", 122 by 34 each.
const float kPlates[16][2] = {{0, 0},     {0, 34},    {0, 68},    {122, 0},   {122, 34},  {122, 68},
                              {0, 102},   {0, 136},   {0, 170},   {0, 204},   {0, 238},   {122, 102},
                              {122, 136}, {122, 170}, {122, 204}, {122, 238}};

// Key-guide slots before the vertical offset.
enum Slot { kIcon, kWideIcon, kUpperSmall, kLowerSmall, kLeftLabel, kMiddleLabel, kUpperLabel, kLowerLabel,
            kCentre, kBand, kUpperArrow, kLowerArrow };
const FiRect kSlots[12] = {{8, 216, 48, 48},   {368, 216, 56, 48}, {384, 216, 24, 24}, {384, 240, 24, 24},
                           {60, 228, 48, 24},  {424, 228, 48, 24}, {424, 216, 48, 24}, {424, 240, 48, 24},
                           {112, 208, 248, 64}, {0, 208, 480, 64}, {224, 208, 24, 16}, {224, 256, 24, 16}};

FiRect SlotAt(int slot, int e) {
  FiRect r = kSlots[slot];
  // One offset moves the whole guide: the title's -12 lifts the icon from y 216 to 204.
  r.y += float(e);
  return r;
}

// Label n's slot; -1 for no label.
int LabelSlot(int n) {
  switch (n) {
    case 0: case 5: case 7: case 12: return kLeftLabel;
    case 1: case 3: case 8: case 10: return kUpperLabel;
    case 2: case 4: case 9: case 11: return kLowerLabel;
    case 6: case 13: return kMiddleLabel;
    default: return -1;
  }
}

// Labels 0 to 5 and 7 to 12 are two columns of rows 25 apart: label 9 is cut at y 51 of the right
// column. Labels 6 and 13 reuse the pictures of 5 and 12, but LabelSlot puts them in the middle
// instead of on the left.
FiRect LabelPicture(int n) {
  if (n == 6) return {107, 126, 48, 24};
  if (n == 13) return {156, 126, 48, 24};
  if (n <= 5) return {107, float(1 + 25 * n), 48, 24};
  return {156, float(1 + 25 * (n - 7)), 48, 24};
}

// The penalty plate grows one pixel on every side per step up to 8, then shrinks.
FiRect PulseRect(int step) {
  // The centre stays put: step 8 gives 136, 216, 200 by 48, and step 14 is back to two pixels a
  // side.
  const int d = step <= 8 ? step : 16 - step;
  return {float(144 - d), float(224 - d), float(184 + 2 * d), float(32 + 2 * d)};
}

}  // namespace

void CoverFrame(Party& p) {
  FiHost& h = *p.host;
  h.ClearLayer(p.coverLayer);
  // One pixel larger than the 480 by 272 screen on each side, so no edge shows through.
  h.Sprite(p.coverLayer, {-1, -1, 482, 274}, {0, 0, 0, 0}, -1, {0, 0, 0, 1}, 7);
  h.Step();
}

void ClearCover(Party& p) { p.host->ClearLayer(p.coverLayer); }

void CoverFrames(Party& p, int frames) {
  for (int i = 0; i < frames; ++i) CoverFrame(p);
}

void DrawLRPlates(FiHost& h, int layer, int texture, int leftPlate, int rightPlate) {
  // 16 on the left and 17 on the right mean no plate; other values outside 0 to 15 draw nothing
  // either.
  if (leftPlate != 16 && leftPlate >= 0 && leftPlate < 16)
    Piece(h, layer, texture, {7, 7, 122, 34}, {kPlates[leftPlate][0], kPlates[leftPlate][1], 122, 34}, 3);
  if (rightPlate != 17 && rightPlate >= 0 && rightPlate < 16)
    Piece(h, layer, texture, {351, 7, 122, 34}, {kPlates[rightPlate][0], kPlates[rightPlate][1], 122, 34}, 3);
}

void DrawKeyGuide(FiHost& h, int layer, int texture, int mask, int labelA, int labelB, int labelC, int style,
                  int e) {
  // Style 2 leaves out the band and the centre text; style 1 adds the two arrows below.
  if (style != 2) Piece(h, layer, texture, SlotAt(kBand, e), {205, 1, 32, 64}, 2);
  const FiRect icons[4] = {{1, 1, 48, 48}, {1, 50, 48, 48}, {1, 99, 48, 48}, {50, 99, 48, 48}};
  // The four direction icons share one slot, so the lowest set bit wins and the loop stops.
  for (int bit = 0; bit < 4; ++bit)
    if (mask & (1 << bit)) {
      Piece(h, layer, texture, SlotAt(kIcon, e), icons[bit], 3);
      break;
    }
  // Bit 0x400 suppresses the buttons. Codes that share a slot, such as 0x10 and 0x20, would be
  // drawn over one another, so a mask should carry one of such a pair.
  if (!(mask & 0x400)) {
    struct Button {
      int code, slot;
      FiRect picture;
    };
    const Button buttons[6] = {{0x10, kWideIcon, {50, 1, 56, 48}},    {0x20, kWideIcon, {50, 50, 56, 48}},
                               {0x40, kUpperSmall, {1, 148, 24, 24}}, {0x80, kUpperSmall, {25, 148, 24, 24}},
                               {0x100, kLowerSmall, {50, 148, 24, 24}}, {0x200, kLowerSmall, {74, 148, 24, 24}}};
    for (const Button& b : buttons)
      if (mask & b.code) Piece(h, layer, texture, SlotAt(b.slot, e), b.picture, 3);
  }
  for (int n : {labelA, labelB, labelC}) {
    const int slot = LabelSlot(n);
    if (slot >= 0) Piece(h, layer, texture, SlotAt(slot, e), LabelPicture(n), 3);
  }
  if (style != 2) Piece(h, layer, texture, SlotAt(kCentre, e), {0, 172, 248, 64}, 3);
  if (style == 1) {
    Piece(h, layer, texture, SlotAt(kUpperArrow, e), {107, 151, 24, 16}, 4);
    Piece(h, layer, texture, SlotAt(kLowerArrow, e), {132, 151, 24, 16}, 4);
  }
}

void DrawPenaltyPlate(FiHost& h, int layer, int texture, int penalty, int pulse) {
  if (penalty < 0 || penalty >= kPenalties) return;
  // The picture starts with penalty 2 at y 0 and runs to penalty 9 at 224; penalties 0 and 1
  // follow at 320 and 352.
  const float y = penalty == 0 ? 320.0f : penalty == 1 ? 352.0f : float(32 * (penalty - 2));
  int step = pulse / 2;
  if (step < 0) step = 0;
  if (step > 14) step = 14;
  Piece(h, layer, texture, PulseRect(step), {0, y, 184, 32}, 4);
}

void PenaltyKeys(Party& p, const FiPad& pad, int step, int& penalty, int& repeat) {
  auto move = [&](int delta) {
    p.Se(0);
    // Adding kPenalties first keeps the remainder from going negative: UP on 0 gives 9.
    penalty = (penalty + delta + kPenalties) % kPenalties;
  };
  if (pad.pressed & kFiUp) move(-1);
  if (pad.pressed & kFiDown) move(1);
  if (!(pad.held & (kFiUp | kFiDown))) {
    repeat = 0;
    return;
  }
  // The press frame counts too. With a step of 2 a held key moves again on its seventh frame and
  // then every seven frames; UP wins if both are held.
  repeat += step;
  if (repeat >= 14) {
    move(pad.held & kFiUp ? -1 : 1);
    repeat = 0;
  }
}

bool PenaltyShown(Party& p, int& pulse, int& timer) {
  // A pulse of 0 means not started, so the caller must pass 0 to begin. This first call plays the
  // sound, and 48 more bring the timer to 96.
  if (pulse == 0) {
    p.Se(5);
    timer = 0;
    pulse = 2;
    return false;
  }
  if (timer < 96) {
    pulse += 2;
    // The pulse runs from 2 to 22 and restarts, an 11-frame cycle whose plate steps are 1 to 11.
    if (pulse >= 24) pulse = 2;
    timer += 2;
  }
  if (timer < 96) return false;
  // Back to 0 so that the next lost turn starts afresh.
  pulse = timer = 0;
  return true;
}

bool WaitArchives(Party& p, const int* handles, const char* const* names, int count) {
  for (;;) {
    bool loading = false;
    for (int i = 0; i < count; ++i) {
      const int status = p.host->ArchiveStatus(handles[i]);
      if (status == kFiFailed) {
        p.Trace("party: cannot load %s", names[i]);
        return false;
      }
      loading = loading || status == kFiLoading;
    }
    // Archives that are ready at the first poll cost no covered frame.
    if (!loading) return true;
    CoverFrame(p);
  }
}

bool LoadArchivePair(Party& p, const char* name, int mode, int& archive, int& subArchive) {
  FiHost& h = *p.host;
  h.SetDataDir(kDataDir);
  archive = h.LoadArchive(name, mode);
  subArchive = h.LoadArchive("sub.arc", 1);
  const int handles[2] = {archive, subArchive};
  const char* const names[2] = {name, "sub.arc"};
  if (WaitArchives(p, handles, names, 2)) return true;
  // A failure can come while the other archive is still loading, so both are given back here and
  // the caller has nothing to unload.
  h.UnloadArchive(archive);
  h.UnloadArchive(subArchive);
  archive = subArchive = 0;
  return false;
}

}  // namespace fiesta
