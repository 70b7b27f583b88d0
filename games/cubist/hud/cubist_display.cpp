// The in-game display: the panel of the play mode, the timed captions, the bonus banner and the
// fade of a game.
#include "games/cubist/hud/cubist_display.h"

#include <algorithm>
#include <cstdio>

#include "games/cubist/game/cubist_game.h"
#include "games/cubist/hud/cubist_hud.h"
#include "games/cubist/sound/cubist_sound.h"
#include "games/cubist/stage/cubist_stage.h"
#include "games/cubist/view/cubist_v3d.h"

std::int32_t bonusKind = 0;
std::int32_t bonusCounter = 0;
std::int32_t bonusSteps[16] = {};
// The zooming captions, the GAMEOVER caption and the bonus banner all change this one width, so
// two of them running together would disturb each other.
std::int32_t letterWidth = 32;
std::int32_t letterShift = 0;
std::int32_t perfectCount[3] = {};
std::int32_t intelligenceShown = 0;
std::int32_t questionShown = 0;
std::int32_t scoreShown = 0;
// -1 means no result is waiting. The attack panel counts this down and copies delayedResultValue
// into gameResult when it reads 2, so a countdown has to start at 2 or more.
std::int32_t delayedResultFrames = -1;
std::int32_t delayedResultValue = 0;
std::int32_t firstPlayerEnded = 0;

namespace {

// The x targets are the resting left edges of the letters, and count bounds every loop over them.
// It must not exceed the ten targets here or the sixteen entries of bonusSteps.
struct Banner {
  const char* letters;
  int count;
  int targets[10];
};
const Banner kBanners[3] = {
    {"Great!", 6, {127, 165, 203, 241, 279, 327}},
    {"Perfect!", 8, {88, 126, 164, 202, 240, 278, 316, 364}},
    {"Excellent!", 10, {51, 89, 127, 165, 203, 241, 279, 317, 355, 403}}};

// The mask keeps the index within 0 to 3. The result can be null, so callers test it before use.
Stage* LocalStage() { return gApp ? gApp->stages[gApp->localPlayer & 3] : nullptr; }
Stage* FirstStage() { return gApp ? gApp->stages[0] : nullptr; }
// The remainder keeps the index within the three entries of perfectCount, so player 3 shares entry
// 0.
int Local() { return gApp ? gApp->localPlayer % 3 : 0; }

// Wraps one character in a terminated string because the text function takes strings. The caller
// sets each x, so the font's own advance plays no part in the spacing.
void Letter(int x, int y, int font, char c) {
  const char text[2] = {c, 0};
  cubist_hud_text(x, y, 0, font, text);
}

// xs must hold at least count positions. The common shift moves the whole word, which lets a zoom
// keep its letters centred while their width changes.
void Letters(const char* letters, const int* xs, int count, int shift, int y, int font) {
  for (int i = 0; i < count; ++i) Letter(xs[i] + shift, y, font, letters[i]);
}

// The zooming captions grow their letters by (grow) and shrink them back.
void Zoom(int f, int growAbove, int shrinkBelow, int widthStep, int shiftStep) {
  // f counts down, so high values are the start of the caption and low ones its end. Callers pass
  // a shift step of half the width step, which keeps each letter's centre still. With steps 4 and
  // 2 on even frames and shrinkBelow 17, a width of 32 loses 4 at f 16, 14 and so on, and reaches
  // 0 at f 2.
  if (f > growAbove) {
    letterWidth += widthStep;
    letterShift -= shiftStep;
  } else if (f < shrinkBelow && letterWidth > 0) {
    letterWidth -= widthStep;
    letterShift += shiftStep;
  }
}

void WaveCounters(const Stage* s) {
  if (!s || !s->wave) return;
  const int turns = s->wave->turns, standard = s->wave->standard;
  // Fewer turns than the standard give light blue, more give red and an equal count white: 3 turns
  // against 5 select colour 3.
  const int colour = turns < standard ? 3 : turns > standard ? 1 : 0;
  cubist_hud_number(turns < 10 ? 409 : 416, 16, colour, 0, turns, 0, 1);
  cubist_hud_number(standard < 10 ? 409 : 416, 40, colour, 0, standard, 0, 1);
  cubist_hud_bar(416, 39, 32, colour, 0);
}

// Cells run from right to left, 12 pixels apart, and the escaped ones come first. With widthCopy 5
// and 2 escaped cubes, the cells at 464 and 452 are red and those at 440, 428 and 416 white.
void EscapeGauge(const Stage* s) {
  if (!s) return;
  for (int i = 0; i < s->widthCopy; ++i) cubist_hud_part(464 - 12 * i, 256, i < s->escapedCubes ? 1 : 0, 28);
}

// k counts from zero: 0 gives 1st, 1 gives 2nd, 2 gives 3rd and 3 to 7 give 4th to 8th, while 8
// has its own wording.
void StageTitle(int k) {
  static const int kFinalX[10] = {40, 78, 116, 154, 192, 250, 288, 326, 364, 402};
  static const int kStageX[5] = {206, 244, 282, 320, 358};
  if (k == 8) {
    Letters("FINALSTAGE", kFinalX, 10, 0, 117, 3);
    return;
  }
  cubist_hud_number(90, 117, 0, 3, (k + 1) % 10, 1, 0);
  const int n = (k + 1) % 10;
  const char* ordinal = k == 0 ? "st" : n == 2 ? "nd" : n == 3 ? "rd" : "th";
  Letter(128, 117, 3, ordinal[0]);
  Letter(158, 117, 3, ordinal[1]);
  Letters("STAGE", kStageX, 5, 0, 117, 3);
}

// Net play shows a win or lose text and returns early. Otherwise GAMEOVER zooms in and out, and
// the last frames darken the screen before the captions are shut off.
void EndCaption(int f) {
  Stage* s = LocalStage();
  if (netPlay) {
    if (s && s->player->y != 0) {
      cubist_hud_text(192, 88, 0, 2, "LOSE!");
      winBannerFrames = 0;
      // These are the last five frames, f 4 down to 0, so the text stays up before the player is
      // moved and the camera mode changes.
      if (f < 5) {
        s->player->y = 120000;
        cubist_v3d_set_camera_mode(105);
      }
      if (Local() == 0) firstPlayerEnded = 1;
    } else {
      ++winBannerFrames;
      if (f <= 67) {
        cubist_hud_text(208, 88, 0, 2, "W");
        cubist_hud_text(236, 88, 0, 2, "I");
        cubist_hud_text(248, 88, 0, 2, "N!");
      }
    }
    return;
  }
  // Same zoom as in Zoom, but on every frame: a full width of 32 shrinks by 2 from f 16 and is
  // gone at f 1.
  if (f > 177) {
    letterWidth += 2;
    letterShift -= 1;
  } else if (f < 17 && letterWidth > 0) {
    letterWidth -= 2;
    letterShift += 1;
  }
  if (letterWidth > 0) {
    static const int kX[8] = {70, 110, 150, 190, 254, 294, 334, 374};
    glyphSizeOverride[0] = letterWidth;
    glyphSizeOverride[1] = 38;
    Letters("GAMEOVER", kX, 8, letterShift, 117, 3);
    // The override applies to every later glyph, so it must return to zero here or the remaining
    // text of the frame would be stretched too.
    glyphSizeOverride[0] = glyphSizeOverride[1] = 0;
  }
  // The level restarts at 0 on f 12 and gains 0.1 per frame, so it reaches 1 on the tenth step, at
  // f 3. Clearing captionFrames then stops further caption calls, and code 99 keeps the panels
  // hidden.
  if (f <= 12) {
    if (f == 12) fadeLevel = 0;
    fadeLevel = float(double(fadeLevel) + 0.1);
    if (fadeLevel >= 1.0f) {
      fadeLevel = 1.0f;
      if (s) s->player->y = 120000;
      captionFrames = 0;
      cubist_v3d_set_camera_mode(108);
      captionCode = 99;
    }
    fadeOverlay = 1;
    cubist_hud_part(0, 0, 0, 29);
    fadeOverlay = 0;
  }
}

// f is the number of frames left, so tests such as f == 30 fire once, and only if the caption
// started with more frames than that.
void Caption(int f) {
  switch (captionCode) {
    case 1: case 2: case 3: {
      static const char* const kWords[3] = {nullptr, "PERFECT!", "EXCELLENT!"};
      static const char* const kPoints[3] = {"2000 Point!", "10000 Point!", "15000 Point!"};
      // The three lines follow the same path ten frames apart. Each slides up from y 128 to y 48:
      // this one over f 70 to 30, the points over 60 to 20 and the total over 50 to 10. The null
      // first word is never read, because code 1 is excluded.
      if (captionCode > 1 && f >= 30 && f <= 70) cubist_hud_text(8, 2 * f - 12, 0, 0, kWords[captionCode - 1]);
      if (f >= 20 && f <= 60) cubist_hud_text(8, 2 * f + 8, 0, 1, kPoints[captionCode - 1]);
      if (f >= 10 && f <= 50) cubist_hud_total_perfect(2 * f + 28);
      break;
    }
    case 4:
      if (gApp && gApp->playMode != 1) EndCaption(f);
      break;
    case 5: {
      static const int kX[10] = {40, 78, 116, 154, 192, 250, 288, 326, 364, 402};
      Letters("FINALSTAGE", kX, 10, 0, 117, 3);
      if (f == 30) title_stage_voice_play(9);
      if (f == 4) title_bgm_replay();
      break;
    }
    case 6: {
      const int n = questionShown + 1;
      // Both x positions move left as digits are added, which keeps the pair near the middle. A
      // single digit spans 179 to 305, three digits 144 to 334.
      const int noX = n < 10 ? 179 : n < 100 ? 160 : 144, numberX = n < 10 ? 273 : n < 100 ? 254 : 238;
      cubist_hud_text(noX, 117, 0, 3, "NO.");
      cubist_hud_number(numberX, 117, 0, 3, n, 0, 0);
      if (f == 30) title_se_no(1, questionShown);
      if (f == 4) title_bgm_replay();
      break;
    }
    case 7: {
      Stage* s0 = FirstStage();
      const int bonus = s0 ? s0->rows * 1000 : 0;
      cubist_hud_text(112, 108, 0, 2, "STAGE");
      cubist_hud_text(248, 108, 0, 2, "BONUS");
      cubist_hud_number(180, 144, 0, 2, bonus, 0, 0);
      // The bonus is added on one exact frame. A caption started with 60 frames or fewer would
      // show it without changing the score.
      if (f == 60 && LocalStage()) LocalStage()->score += std::uint32_t(bonus);
      break;
    }
    case 8:
      if (f == 95) title_se_play(21);
      // The value spreads out while it rises: f 95 gives spread 0 at row 5, f 91 spread 4 at row
      // 1, and below that it rests at spread 5 on row 0. Starting with more than 96 frames would
      // make the spread negative.
      if (f >= 91) cubist_hud_intelligence(95 - f, f - 90, 5);
      else cubist_hud_intelligence(5, 0, 5);
      break;
    case 9:
      if (f % 2 == 0) Zoom(f, 55, 17, 4, 2);
      if (letterWidth > 0) {
        static const int kX[5] = {147, 185, 223, 261, 299};
        glyphSizeOverride[0] = letterWidth;
        glyphSizeOverride[1] = 38;
        Letters("CLEAR", kX, 5, letterShift, 117, 3);
        glyphSizeOverride[0] = glyphSizeOverride[1] = 0;
      }
      break;
    case 11: cubist_hud_text(112, 108, 0, 2, "MISS"); break;
    case 13:
      if (FirstStage()) StageTitle(FirstStage()->stageKind);
      if (f == 30 && FirstStage()) title_stage_voice_play(FirstStage()->stageKind + 1);
      if (f == 4) title_bgm_replay();
      break;
    case 14: case 15: {
      if (captionCode == 15 && f == 80) title_se_play(18);
      if (f % 2 == 0) Zoom(f, 111, 33, 2, 1);
      if (letterWidth >= 1) {
        static const int kAgain[5] = {155, 193, 231, 267, 296};
        static const int kTry[3] = {78, 116, 154};
        static const int kTryAgain[5] = {230, 268, 306, 339, 371};
        if (captionCode == 14) {
          Letters("AGAIN", kAgain, 5, letterShift, 117, 3);
        } else {
          Letters("TRY", kTry, 3, letterShift, 117, 3);
          Letters("AGAIN", kTryAgain, 5, letterShift, 117, 3);
        }
      }
      break;
    }
    case 16: {
      const int v = scoreShown;
      const int x = v > 99999998 ? 112 : v > 9999998 ? 128 : v > 999998 ? 144 : v > 99998 ? 160
                  : v > 9998 ? 176 : v > 998 ? 192 : v > 98 ? 208 : v > 8 ? 224 : 240;
      cubist_hud_number(x, 116, 0, 3, v, 0, 0);
      break;
    }
    default: break;
  }
}

}  // namespace

void cubist_hud_total_perfect(int y) {
  // Taken by reference, so the cap of 999 is written back to the stored count as well as shown.
  int& count = perfectCount[Local()];
  count = std::min(count, 999);
  cubist_hud_text(8, y, 0, 0, "total perfect");
  const int x = count >= 100 ? 144 : count >= 10 ? 160 : 176;
  cubist_hud_number(x, y, 0, 1, count, 0, 1);
}

// a out of c is how far the glyphs have moved from the centre, with the title letters going left
// and the digits right. At a 0 they lie nearly on top of each other. The divisions are whole
// numbers, so c 5 gives a step of 14 for 72 and a final offset of 70; c must not be zero. Only the
// last three digits of the value appear.
void cubist_hud_intelligence(int a, int row, int c) {
  const int d = intelligenceShown, h = (d / 100) % 10, t = (d / 10) % 10;
  const int y = row * 16 + 10;
  auto glyph = [&](int x, int i) { Letter(x, y, 2, kShortTitle[i]); };
  auto digit = [&](int x, int v) { cubist_hud_number(x, y, 0, 2, v, 1, 0); };
  if (h != 0) {
    glyph(240 - a * (72 / c), 0);
    glyph(252 - a * (72 / c), 1);
    glyph(240 - a * (48 / c), 2);
    digit(240 + a * (24 / c), h);
    digit(240 + a * (48 / c), t);
    digit(240 + a * (72 / c), d % 10);
  } else if (t != 0) {
    glyph(228 - a * (48 / c), 0);
    glyph(240 - a * (48 / c), 1);
    glyph(228 - a * (24 / c), 2);
    digit(228 + a * (24 / c), t);
    digit(228 + a * (48 / c), d % 10);
  } else {
    glyph(240 - a * (48 / c), 0);
    glyph(252 - a * (48 / c), 1);
    glyph(240 - a * (24 / c), 2);
    digit(240 + a * (24 / c), d % 10);
  }
}

void cubist_hud_stage_panel() {
  if (captionCode == 8 || captionCode == 16 || captionCode == 99) return;
  Stage* s = LocalStage();
  if (!s) return;
  cubist_hud_frame(16, 16, 32, 32, 0, 1);
  if (s->stageKind == 8) cubist_hud_text(22, 18, 0, 2, "F");
  else cubist_hud_number(20, 19, 0, 2, (s->stageKind + 1) % 10, 1, 0);
  cubist_hud_number(52, 28, 0, 0, int(s->score), 0, 0);
  WaveCounters(FirstStage());
  // Sections taken are drawn first and the empty boxes afterwards at the same 20 pixel spacing.
  for (int i = 0; i < s->sectionsTaken && i < 4; ++i) cubist_hud_part(52 + 20 * i, 16, 0, 27);
  const int boxes = s->stageKind == 8 ? 3 : 4;
  for (int i = 0; i < boxes; ++i) {
    const int x = 52 + 20 * i;
    cubist_hud_frame(x, 16, 16, 8, 0, 1);
  }
  EscapeGauge(s);
}

void cubist_hud_attack_panel() {
  // The early return also pauses the delayed result below, since its countdown advances only when
  // this panel is drawn.
  if (captionCode == 9 || captionCode == 10 || captionCode == 99 || camera.cameraMode == 108) return;
  if (delayedResultFrames >= 0) {
    // A countdown set to 30 delivers its value on the 29th call, then runs on to -1, where the
    // outer test turns it off.
    if (delayedResultFrames == 2) gameResult = delayedResultValue;
    --delayedResultFrames;
  }
  WaveCounters(FirstStage());
}

void cubist_hud_timed_panel() {
  if (captionCode == 12 || captionCode == 99) return;
  const int t = playTime;
  // playTime counts 60 frames per second, so an hour is 216000. For 225000 frames the hours are 1,
  // the minutes 62 - 60 = 2 and the seconds 3750 - 3720 = 30.
  int hours = t / 216000, minutes = t / 3600 - 60 * hours, seconds = t / 60 - 60 * (t / 3600);
  // Hours have two digits, so longer times stay at 99:59:59.
  if (hours >= 100) {
    hours = 99;
    minutes = seconds = 59;
  }
  cubist_hud_number(192, 8, 0, 0, hours, 2, 0);
  cubist_hud_text(222, 8, 0, 0, ":");
  cubist_hud_number(228, 8, 0, 0, minutes, 2, 0);
  cubist_hud_text(258, 8, 0, 0, ":");
  cubist_hud_number(264, 8, 0, 0, seconds, 2, 0);
  Stage* s = LocalStage();
  if (s) cubist_hud_number(8, 8, 0, 0, int(s->score), 0, 0);
  WaveCounters(s);
  EscapeGauge(s);
}

void cubist_hud_banner_start(int kind) {
  bonusKind = kind;
  bonusCounter = 0;
  letterWidth = 32;
  // A step of 8 puts a letter at its starting edge and 0 at its target. The longer words start at
  // 16, twice as far out, and so take 16 frames to land instead of 8.
  for (int& step : bonusSteps) step = kind == 1 ? 8 : 16;
}

void cubist_hud_banner() {
  if (bonusKind < 1 || bonusKind > 3) return;
  const Banner& b = kBanners[bonusKind - 1];
  if (bonusCounter == 0) title_se_play(17);
  if (bonusCounter == 2) title_se_play(bonusKind == 1 ? 16 : bonusKind == 2 ? 15 : 14);
  // The word holds until well after its last letter has landed. With 6 letters the shrinking
  // starts at counter 81.
  const bool shrinking = bonusCounter > 4 * b.count + 56;
  for (int i = 0; i < b.count; ++i) {
    const int d = bonusSteps[i];
    // The first half of the word flies in from the left and the rest from the right.
    const int start = i < b.count / 2 ? -64 : 480;
    // All four values shrink linearly with d. For a target of 127 coming from -64, d 4 gives x 127
    // - 95 = 32, y 108 and a size of 48 by 57; d 0 gives 127, 117 and 32 by 38.
    int x = b.targets[i] + ((start - b.targets[i]) * d) / 8;
    const int y = 117 + (-19 * d) / 8;
    int w = 32 + 4 * d;
    const int h = 38 + (38 * d) / 8;
    // Letter i waits until counter 4 * i, which staggers the arrivals. The position above already
    // used the old step, so the change shows on the next frame.
    if (bonusCounter >= 4 * i && bonusSteps[i] > 0) --bonusSteps[i];
    if (shrinking) {
      // The shared width drops once per frame, on the first letter, and the others reuse it. From
      // 32 it is gone after 16 frames.
      if (i == 0) {
        letterWidth -= 2;
        if (letterWidth <= 0) {
          if (gApp && gApp->playMode != 1) {
            // The banner hands over to the points caption of the same number, except in play mode
            // 1.
            captionCode = bonusKind;
            captionFrames = 70;
          }
          letterWidth = 0;
          bonusKind = 0;
          if (StageAtListEnd()) camera.pullActive = 0;
          // Leaving here needs no reset of the glyph size: this is the first letter, and the
          // previous frame ended by clearing it.
          return;
        }
      }
      // Half of the lost width is added to x, so each letter shrinks towards its own middle.
      x += (32 - letterWidth) / 2;
      w = letterWidth - (letterWidth & 1);
    }
    glyphSizeOverride[0] = w;
    glyphSizeOverride[1] = h;
    Letter(x, y, 3, b.letters[i]);
  }
  glyphSizeOverride[0] = glyphSizeOverride[1] = 0;
  ++bonusCounter;
}

void cubist_hud_display(int panel) {
  // Sprites pile up until cleared, so this must come before anything is drawn for the new frame.
  cubist_hud_clear();
  if (demoMode == 1) cubist_hud_text(16, 16, 0, 0, "ANSWER");
  else if (demoMode == 2) cubist_hud_text(16, 16, 0, 0, "REC");
  if (panel == 0) cubist_hud_stage_panel();
  else if (panel == 1) cubist_hud_attack_panel();
  else cubist_hud_timed_panel();
  if (captionFrames > 0) {
    // The decrement comes first, so a caption started with 70 frames sees f from 69 down to 0. The
    // banner runs afterwards, so a caption it starts first appears on the next frame.
    --captionFrames;
    Caption(captionFrames);
  }
  cubist_hud_banner();
  if (fadeState == 11) {
    // The overlay flag darkens every part drawn while it is set, so it is raised for this single
    // part only.
    fadeOverlay = 1;
    cubist_hud_part(0, 0, 0, 29);
    fadeOverlay = 0;
  }
}
