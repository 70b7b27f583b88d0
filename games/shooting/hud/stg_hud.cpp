// The 2D side of the run: the time and score boxes drawn every frame, the telops, the pause menu,
// the result screen, and the short-lived explosion and wave-bonus popup. Every picture is a cell of
// the parts sheet.
#include "games/shooting/hud/stg_parts.h"
#include "games/shooting/play/stg_game.h"

namespace {
// Five steps of 0.2 span the whole range of alpha, which ties this value to kFadeOutCount: with 5
// frames the fade-out ends at exactly 0.
constexpr float kAlphaStep = 0.2f;
constexpr int kFadeInCount = 6;   // frames of a fade-in phase
constexpr int kFadeOutCount = 5;  // frames of a fade-out phase
constexpr int kResultWait = 90;   // frames the result shows before CIRCLE is read
constexpr int kEffectFrames = 20;
constexpr int kPopupHold = 10;
constexpr int kSlideSpeed = 96;   // pixels per frame
constexpr int kGradeY = 188;

// Runs from 1 at count 0 through 0.8 at count 1 to 0 at count 5.
float FadeOutAlpha(int count) { return (kFadeOutCount - count) * kAlphaStep; }

// `count` digits of `value`, the units at `right`, each further digit `width` to the left.
void DrawDigits(StgWorld* world, int value, int count, float right, float y, float width, float height,
                StgRect (*cell)(int digit, int arg), int arg, float alpha) {
  // Works from the units leftwards and pads with zeros: 75 in three digits of width 32 with the
  // units at 256 gives 5 at 256, 7 at 224 and 0 at 192. Digits beyond `count` are dropped, so
  // callers cap the value first where that matters. The value must not be negative, or value % 10
  // would select a cell left of the sheet's digits.
  for (int i = 0; i < count; ++i, value /= 10) {
    world->sprite({right - width * i, y, width, height}, cell(value % 10, arg), alpha);
  }
}

// These three cells repeat the digit rectangles listed in stgParts(), so a change to either side
// needs the same change in the other.
StgRect TimeCell(int d, int) { return {32.0f * d, 34, 32, 32}; }
StgRect ScoreCell(int d, int ship) { return {161.0f + 16 * d, 17.0f * ship, 16, 16}; }
StgRect ResultCell(int d, int) { return {20.0f * d, 196, 20, 24}; }

// Runs a fade-in phase; true when it has ended and the object moves to its hold phase.
bool FadeIn(std::int32_t* count) {
  // The first five calls return false; the sixth clears the count, so that the next phase starts
  // counting from 0.
  if (++*count < kFadeInCount) return false;
  *count = 0;
  return true;
}

// One step of the fade-in, hold and fade-out phases numbered from `fadeInPhase`; gives the alpha
// to draw with and returns false when the object has finished (and is not drawn).
bool StepFadeHold(std::int32_t* phase, std::int32_t* count, int hold, int fadeInPhase, float* alpha) {
  *alpha = 1;
  // Alpha is taken before FadeIn advances the count: counts 0 to 4 give 0.2 to 1.0, and count 5
  // would give 1.2, hence the cap.
  if (*phase == fadeInPhase) {
    *alpha = (*count + 1) * kAlphaStep;
    if (*alpha > 1) *alpha = 1;
    if (FadeIn(count)) *phase = fadeInPhase + 1;
  } else if (*phase == fadeInPhase + 1) {
    // The call that reaches `hold` still draws at full alpha; fading starts on the next one.
    if (++*count >= hold) {
      *phase = fadeInPhase + 2;
      *count = 0;
    }
  } else {
    // Four calls draw at 0.8, 0.6, 0.4 and 0.2 and the fifth ends the object. Every phase number
    // other than the first two lands here, so a caller with an extra phase must handle it before
    // calling.
    if (++*count >= kFadeOutCount) return false;
    *alpha = FadeOutAlpha(*count);
  }
  return true;
}

// Three digits are drawn, so without the cap 1000 seconds would read 000.
int TimeShownCapped(int framesLeft) {
  const int seconds = stgTimeShown(framesLeft);
  return seconds > 999 ? 999 : seconds;
}
}  // namespace

void drawTimeLeft(StgWorld* world, int framesLeft) {
  // The digits stand at x 192, 224 and 256; the label begins at y 40, where their 32 pixels end.
  DrawDigits(world, TimeShownCapped(framesLeft), 3, 256, 8, 32, 32, TimeCell, 0, 1);
  const StgCell& l = kStgTimeLabel;
  world->sprite({208, 40, float(l.w), float(l.h)}, {float(l.x), float(l.y), float(l.w), float(l.h)}, 1);
}

void drawScoreBox(StgWorld* world, int ship, int score) {
  // The ship index, 0 or 1, selects both the place on screen and the box in the sheet. The eight
  // digits of ship 0 start at 160 - 7 * 16 = 48, right of the 40 texels that the box's label keeps
  // to.
  world->sprite({ship ? 298.0f : 8.0f, 8, 80, 32}, {80.0f * ship, 0, 80, 32}, 1);
  DrawDigits(world, score, 8, ship ? 456 : 160, 6, 16, 16, ScoreCell, ship, 1);
}

// ---- Telops -------------------------------------------------------------------------------------
void StgTelop::SetKind(int newKind) {
  // Indexed by kind, so the kind must be 0 to 2. Kind 0 enters by sliding in phase 3 and skips the
  // fade-in; the others start at phase 0 in their final place.
  static const int kHold[3] = {80, 50, 140};
  kind = newKind;
  count = 0;
  hold = kHold[kind];
  phase = kind == 0 ? 3 : 0;
  slide = kind == 0 ? 480 : 0;
}

int StgTelop::Step(StgWorld* world) {
  float alpha = 1;
  if (phase == 3) {
    // From 480 the slide takes five steps to reach 0. The first draws at x 104 + 384 = 488, still
    // beyond the 480 pixel wide screen. Landing goes straight to the hold phase, with the count
    // cleared for it.
    slide -= kSlideSpeed;
    if (slide <= 0) {
      slide = 0;
      phase = 1;
      count = 0;
    }
  } else if (!StepFadeHold(&phase, &count, hold, 0, &alpha)) {
    // Returning 0 tells the caller that the telop is over; nothing is drawn on that call.
    return 0;
  }
  world->sprite({104.0f + slide, 120, 272, 32}, {0, 68.0f + 34 * kind, 272, 32}, alpha);
  return 1;
}

// ---- Pause menu ---------------------------------------------------------------------------------
int StgPauseMenu::Step(StgWorld* world, std::uint32_t pressed) {
  float alpha = 1;
  if (phase == 0) {
    // Alpha reaches 1 on the fifth call. Buttons are ignored until the next one, and again once a
    // choice is fading out.
    alpha = ++count * kAlphaStep;
    if (count == 5) phase = 1;
  } else if (phase == 1) {
    // -2 means nothing chosen on this frame, since 0 is a real choice. When several buttons arrive
    // together the first branch wins: CIRCLE, then up, down and CROSS.
    int chosen = -2;
    if (pressed & kStgCircle) {
      world->playSe(kSeConfirm);
      chosen = cursor;
    } else if (pressed & kStgUp) {
      world->playSe(kSeCursor);
      cursor = cursor == 0 ? 2 : cursor - 1;
    } else if (pressed & kStgDown) {
      world->playSe(kSeCursor);
      cursor = cursor == 2 ? 0 : cursor + 1;
    } else if (pressed & kStgCross) {
      world->playSe(kSeCancel);
      // CROSS picks continue wherever the cursor stands, and leaves the highlight there.
      chosen = 0;
    }
    if (chosen != -2) {
      // The choice is stored as the fade-out begins, but Step returns 0 only on the fifth call
      // after this one.
      choice = chosen;
      phase = 2;
      count = 0;
    }
  } else {
    if (++count >= kFadeOutCount) return 0;
    alpha = FadeOutAlpha(count);
  }
  // The sheet's rows are not in menu order, so this table maps the cursor's index to its label.
  static const float kItemSourceY[3] = {146, 94, 120};  // continue, retry, quit
  world->sprite({200, 80, 80, 24}, {274, 68, 80, 24}, alpha);
  for (int i = 0; i < 3; ++i) {
    // The items without the cursor are dimmed by a factor on the shared alpha, so they fade
    // together with the rest.
    world->sprite({200, 112.0f + 32 * i, 80, 24}, {274, kItemSourceY[i], 80, 24}, i == cursor ? alpha : 0.6f * alpha);
  }
  return 1;
}

// ---- Result -------------------------------------------------------------------------------------
int StgResult::Step(StgWorld* world, std::uint32_t pressed) {
  // Drawing comes before the count moves, so the first frame has alpha 0 and the last call, which
  // returns 0, still draws at 0.2.
  Draw(world);
  if (phase == 0) {
    if (FadeIn(&count)) phase = 1;
  } else if (phase == 1) {
    // Presses during the wait are dropped, not remembered.
    if (count < kResultWait) {
      ++count;
    } else if (pressed & kStgCircle) {
      world->playSe(kSeConfirm);
      // The record is stored only when the player leaves the screen, in the slot of the run's time
      // limit, and must be filled in before saveRecords is called.
      if (newRecord && stgGame) {
        stgBestRecords.score[stgGame->timeLimit] = stgGame->score[0];
        stgBestRecords.date[stgGame->timeLimit] = stgGame->today;
        world->saveRecords();
      }
      phase = 2;
      count = 0;
    }
  } else {
    return ++count < kFadeOutCount ? 1 : 0;
  }
  return 1;
}

void StgResult::Draw(StgWorld* world) const {
  if (!stgGame) return;
  const float alpha = phase == 0 ? count * kAlphaStep : phase == 1 ? 1 : FadeOutAlpha(count);
  const float labelX = twoPlayers ? 200 : 98;
  for (int i = 0; i < 3; ++i) world->sprite({labelX, 92.0f + 32 * i, 80, 24}, {356, 26.0f * i, 80, 24}, alpha);
  const int ships = twoPlayers ? 2 : 1;
  if (!twoPlayers) world->sprite({98, 188, 80, 24}, {356, 78, 80, 24}, alpha);
  for (int p = 0; p < ships; ++p) {
    if (twoPlayers) world->sprite({p ? 338.0f : 82.0f, 60, 60, 24}, {p ? 306.0f : 244.0f, 222, 60, 24}, alpha);
    // The shift moves the one-ship columns: the score's units at 342 go to 172 for the first ship
    // and 428 for the second, either side of the labels at 200.
    const float shift = twoPlayers ? (p ? 86.0f : -170.0f) : 0.0f;  // columns of the two-ship layout
    const int score = stgGame->score[p], hits = stgGame->hits[p] > 999 ? 999 : stgGame->hits[p];
    DrawDigits(world, score, 8, 342 + shift, 92, 20, 24, ResultCell, 0, alpha);
    DrawDigits(world, hits, 3, 292 + shift, 124, 20, 24, ResultCell, 0, alpha);
    // The ratio is drawn as tenths of a percent: 875 appears as 087.5%, with 87 from ratio / 10
    // and 5 from ratio % 10. It uses the full hit count, not the one capped at 999 for display.
    const int ratio = stgHitRatio(stgGame->hits[p], stgGame->enemiesAppeared);
    const float right = 322 + shift;
    world->sprite({right, 156, 20, 24}, {340, 196, 20, 24}, alpha);            // "%"
    world->sprite({right - 20, 156, 20, 24}, ResultCell(ratio % 10, 0), alpha);
    world->sprite({right - 40, 156, 20, 24}, {320, 196, 20, 24}, alpha);       // "."
    DrawDigits(world, ratio / 10, 3, right - 60, 156, 20, 24, ResultCell, 0, alpha);
    if (twoPlayers) {
      // The comparison is made once from each ship's side, so one gets the win cell and the other
      // the loss, or both get the draw. The record banner and the grade below are for one ship
      // only.
      const int other = stgGame->score[1 - p];
      const StgRect outcome = score > other ? StgRect{0, 222, 120, 24}
                              : score < other ? StgRect{122, 222, 120, 24} : StgRect{360, 136, 120, 24};
      world->sprite({p ? 308.0f : 52.0f, 188, 120, 24}, outcome, alpha);
      continue;
    }
    if (newRecord) world->sprite({104, 60, 274, 24}, {0, 170, 272, 24}, alpha);
    const int grade = stgGrade(score, stgGame->timeLimit);
    // Grade 0 is a double S: one S here and another in the usual place. Grades 1 to 6 take one
    // cell each from x 200 to 300, S to E.
    if (grade == 0) world->sprite({262, kGradeY, 20, 24}, {200, 196, 20, 24}, alpha);
    world->sprite({282, kGradeY, 20, 24}, {grade == 0 ? 200.0f : 180.0f + 20 * grade, 196, 20, 24}, alpha);
  }
}

// ---- Explosion and bonus popup ------------------------------------------------------------------
StgHitEffect::StgHitEffect(StgWorld* world, const float position[3])
    : world_(world), particle_(world->addExplosion(position)) {}

// State 2 means the explosion is still held. Step leaves state 0 after releasing it, so it is not
// released twice.
StgHitEffect::~StgHitEffect() {
  if (state == 2) world_->releaseExplosion(particle_);
}

int StgHitEffect::Step() {
  if (state != 2) return 0;
  // Returns 1 while counting up to kEffectFrames; the following call releases the explosion and
  // returns 0.
  if (count < kEffectFrames) {
    ++count;
    return 1;
  }
  world_->releaseExplosion(particle_);
  state = 0;
  return 0;
}

void StgHitEffect::SetPaused(bool paused) { world_->pauseExplosion(particle_, paused); }

StgBonusPopup::StgBonusPopup(const float at[3]) : position{at[0], at[1], at[2]} {}

int StgBonusPopup::Step(StgWorld* world) {
  float alpha;
  // The phases here are 1 to 3; a phase of 0 would be taken for the fade-out.
  if (!StepFadeHold(&phase, &count, kPopupHold, 1, &alpha)) return 0;
  float screen[2];
  // Projected anew on each drawn frame, so the popup keeps to its point in the field if the view
  // moves. 40 and 12 are half the cell's size, which centres it there.
  world->project(position, screen);
  world->sprite({screen[0] - 40, screen[1] - 12, 80, 24}, {356, 104, 80, 24}, alpha);
  return 1;
}
