// The title menu flow: the top menu, the mode choice and the shared screen mechanics.
#include <cstring>

#include "games/cubist/game/cubist_game.h"
#include "games/cubist/hud/cubist_display.h"
#include "games/cubist/hud/cubist_hud.h"
#include "games/cubist/modes/cubist_lobby.h"
#include "games/cubist/modes/cubist_title.h"
#include "games/cubist/net/cubist_pad.h"
#include "games/cubist/save/cubist_save.h"
#include "games/cubist/sound/cubist_sound.h"
#include "games/cubist/stage/cubist_stage.h"
#include "games/cubist/view/cubist_v3d.h"
#include "platform/kernel/log.h"

// Drives the title menus from title_start_menu, which resets the scene and then moves between the
// top menu, the mode choice and the mode screens until a choice leaves the menus. Each screen here
// is a blocking loop that calls title_menu_pass first in every frame, draws its content on top,
// and takes input only when no fade runs. fadeState is 1 fading in, 2 fading out, and 8 or 9 when
// that fade has ended. Cursors live in tables indexed by menu id, so a screen reopens where it was
// left. The small functions here for cursor, bar, fade and glow share these globals and expect one
// call a frame.
std::int32_t menuColumnCount[40] = {0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    0, 0, 5, 4};
// Indexed by menu id, with unlisted entries zero. Entry 30 is 4 for the four labels of the top
// menu; title_row_cursor wraps at these counts.
std::int32_t menuRowCount[40] = {0, 2, 3, 6, 3, 2, 4, 3, 5, 5, 2, 3, 3, 3, 3, 5, 3, 3, 3,
                                 3, 3, 3, 3, 6, 4, 3, 3, 0, 0, 0, 4, 3, 3, 5};
// Entry 1 is the mode choice, which therefore starts on box 1, stage mode.
std::int32_t menuColumn[40] = {0, 1};
std::int32_t menuRow[40] = {};

std::int32_t lastFadedScreen = 0;
std::int32_t barPhase = 0, glowPhase = 0;
std::int32_t barTop = 7;
std::int32_t repeatCounter = 30;
std::int32_t netRole = -1;
std::int32_t lastLowerBox = 0;
std::int32_t netGameChosen = 0;
std::int32_t titleFrames = 0;

// Indexed by phase / 2, so phases 0 to 40 need exactly 21 entries.
const std::int32_t barPulse[21] = {12, 11, 10, 9, 8, 7, 6, 5, 4, 1, 1, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12};
const std::int32_t glowPulse[21] = {12, 11, 10, 9, 8, 7, 6, 5, 4, 0, 0, 0, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// The mode choice's cursor and the chosen mode are one word: moving the box already changes the
// mode.
std::int32_t& chosenMode() { return menuColumn[1]; }

namespace {

constexpr int kTopMenu = 30, kModeChoice = 1;

// Runs one frame of a running fade; returns fadeState afterwards (8 or 9 when it has ended).
int FadeFrame(int style) {
  title_fade_step(style);
  return fadeState;
}

// The title line: twenty letters appearing one by one with a frame around each, then frames
// running back over the last nine and a mark glowing in. The last frame stays round the first
// letter of the second word, whose white letter then gives way to one lit in the frame's blue: the
// game's emblem, a letter in a cube.
constexpr const char kTitleLetters[] = "ROLLINGCUBEMINDSPORT";
constexpr int kTitleX[20] = {56,  74,  90,  106, 125, 141, 157, 170, 186, 202,
                             218, 248, 266, 282, 298, 346, 362, 378, 397, 410};
constexpr int kBackX[9] = {408, 395, 376, 360, 344, 296, 280, 264, 246};
constexpr int kTitleY = 223;

void DrawTitleLine() {
  // The last change comes at frame 236, so the line stands still long before the count stops.
  if (titleFrames < 792) ++titleFrames;
  const int f = titleFrames;
  for (int k = 0; k < 20; ++k) {
    // Letter k appears at frame 8k, the last one (k = 19) at 152; its frame is gone by 160, when
    // the run back begins.
    if (f < 8 * k) continue;
    const char letter[2] = {kTitleLetters[k], 0};
    const bool emblem = kTitleX[k] == 248 && f >= 196;
    cubist_hud_text(kTitleX[k], kTitleY, emblem ? 3 : 0, 0, letter);
    if (f < 8 * k + 8) cubist_hud_frame(kTitleX[k] - 1, kTitleY, 18, 20, 3, 0);
  }
  if (f >= 160) {
    for (int i = 0; i < 9; ++i) {
      const int start = 160 + 4 * i;
      const bool last = i == 8;
      // Frames start 4 apart and last 5, so neighbours overlap for one: the first shows at 160 to
      // 164, the second from 164. The ninth starts at 192 and stays.
      if (f >= start && (f < start + 5 || (last && f >= 192))) {
        cubist_hud_frame(kBackX[i], kTitleY, 18, 20, 3, 0);
      }
    }
  }
  if (f >= 200) {
    static const int kSteps[9] = {12, 11, 10, 9, 8, 7, 6, 5, 4};
    // One colour for every 4 frames: frame 200 gives step 0, frame 235 step 8. From 236 a second
    // mark in colour 0 is drawn over it.
    const int step = (f - 200) / 4;
    cubist_hud_text(314, kTitleY, step < 9 ? kSteps[step] : 4, 1, "*");
    if (f >= 236) cubist_hud_text(314, kTitleY, 0, 1, "*");
  }
}


}  // namespace

void title_menu_pass() {
  // The frame step and the clear come before any drawing, so callers must draw their text and
  // frames after this call.
  cubist_v3d_frame();
  cubist_v3d_menu_boxes();
  cubist_hud_clear_only();
  if (saveBusy != 1) title_draw_backdrop();
}

void title_draw_bar(int targetTop) {
  // This call moves barTop, so it has to come before the frame that is drawn at barTop.
  const int colour = title_bar_step(targetTop);
  cubist_hud_frame(8, barTop, 228, 22, colour, 0);
}

bool title_pressed(std::uint32_t bit) { return (localPad.pressed & bit) != 0; }

std::uint32_t title_direction() {
  const std::uint32_t direction = CubistPadDirection();
  const bool diagonal = (direction & (kPadUp | kPadDown)) && (direction & (kPadRight | kPadLeft));
  if (repeatCounter < 30) ++repeatCounter;
  if (direction == 0 || diagonal) {
    // A neutral or diagonal pad arms the counter, so the next single direction acts at once; a
    // held one acts again after 30 calls.
    repeatCounter = 30;
    return 0;
  }
  if (repeatCounter != 30) return 0;
  repeatCounter = 0;
  return direction;
}

int title_bar_step(int targetTop) {
  const int distance = targetTop - barTop;
  if (distance != 0) {
    // Far targets are approached in steps of 16, near ones in steps of 4, never past the target.
    // From row 3 to row 0 the top runs 67, 51, 35, 19, 15, 11, 7; a single row of 20 takes five
    // frames.
    const int step = (distance > 20 || distance < -20) ? 16 : 4;
    if (distance > 0) barTop = barTop + step > targetTop ? targetTop : barTop + step;
    else barTop = barTop - step < targetTop ? targetTop : barTop - step;
    // Phase 20 is the middle of the pulse, so a moving bar keeps colour 1 and the pulse goes on
    // from there once it arrives.
    barPhase = 20;
  } else if (++barPhase > 40) {
    barPhase = 0;
  }
  return barPulse[barPhase / 2];
}

void title_fade_step(int style) {
  if (fadeState == 1) {
    // Repeated tenths do not add up exactly in a float, so the end is tested with <= and the level
    // is then clamped.
    fadeLevel = float(double(fadeLevel) - 0.1);
    if (fadeLevel <= 0.0f) {
      fadeLevel = 0.0f;
      fadeState = 8;
    }
  } else if (fadeState == 2) {
    fadeLevel = float(double(fadeLevel) + 0.1);
    if (fadeLevel >= 1.0f) {
      fadeLevel = 1.0f;
      fadeState = 9;
    }
  }
  // Set only around the parts of the fade, so that whatever is drawn afterwards is not treated as
  // overlay.
  fadeOverlay = 1;
  switch (style) {
    case 0: cubist_hud_part(0, 0, 0, 29); break;
    case 1:
      cubist_hud_part(0, 0, 0, 30);
      cubist_hud_part(0, 136, 0, 31);
      break;
    case 2: cubist_hud_part(0, 136, 0, 31); break;
    case 3: cubist_hud_part(242, 137, 0, 32); break;
    default: break;
  }
  fadeOverlay = 0;
}

int title_row_cursor(int id, int lowestRow) {
  const std::uint32_t direction = title_direction();
  int row = menuRow[id];
  // Wraps between lowestRow and the last row: with lowestRow 1 and 3 rows, UP on row 1 goes to row
  // 2. The return value is 1 only when the cursor moved.
  if (direction == kPadUp) row = row <= lowestRow ? menuRowCount[id] - 1 : row - 1;
  else if (direction == kPadDown) row = row >= menuRowCount[id] - 1 ? lowestRow : row + 1;
  else return 0;
  title_se_play(3);
  menuRow[id] = row;
  return 1;
}

int title_menu30_cursor() {
  // "MULTI PLAY": only MULTI MODE and EXTRA (rows 1 and 2) can be chosen.
  if (launchMode == 2) {
    const std::int32_t saved = menuRowCount[kTopMenu];
    // The shared table is shortened just for this call so the wrap leaves out row 3, then restored
    // for the other users.
    menuRowCount[kTopMenu] = 3;
    const int moved = title_row_cursor(kTopMenu, 1);
    menuRowCount[kTopMenu] = saved;
    return moved;
  }
  return title_row_cursor(kTopMenu, 0);
}

int title_menu30() {
  static const char* const kLabels[4] = {"SINGLE MODE", "MULTI MODE", "EXTRA", "OFFICIAL SITE"};
  repeatCounter = 30;
  fadeLevel = 1.0f;
  fadeState = 1;
  if (launchMode == 2) menuRow[kTopMenu] = 1;
  cubist_hud_plates_medium();
  menuBackdrop = 0;
  confirmState = 0;
  titleFrames = 0;
  barTop = menuRow[kTopMenu] * 20 + 7;
  for (;;) {
    title_menu_pass();
    // A copy taken before the input, so a cursor move shows on the next frame.
    const int row = menuRow[kTopMenu];
    for (int r = 0; r < 4; ++r) cubist_hud_text(12, 8 + 20 * r, r == row ? 1 : 0, 0, kLabels[r]);
    DrawTitleLine();
    cubist_hud_text(0, 248, 0, 6, "0");
    cubist_hud_text(240, 248, 0, 7, "1");
    cubist_hud_frame(244, 8, 228, 120, 1, 0);
    title_draw_bar(row * 20 + 7);
    if (fadeState == 1) {
      // lastFadedScreen still names the previous screen here; it is overwritten only when the fade
      // ends, so the style stays the same throughout.
      if (FadeFrame(lastFadedScreen == 31 ? 1 : 0) == 8) {
        fadeState = 0;
        lastFadedScreen = kTopMenu;
      }
      continue;
    }
    if (fadeState == 2) {
      if (FadeFrame(row == 1 ? 1 : 0) == 9) {
        fadeState = 0;
        if (row == 1) menuBackdrop = 2;
        return row;
      }
      continue;
    }
    if (confirmState == 0) {
      title_menu30_cursor();
      if (title_pressed(kPadCircle)) {
        title_se_play(1);
        confirmState = 1;
        confirmFrames = 0;
      }
    } else if (confirmState == 1) {
      // The choice is held for 21 frames; on the last one the block below starts the fade-out in
      // the same pass.
      if (++confirmFrames > 20) confirmState = 2;
    }
    if (confirmState == 2) {
      fadeLevel = 0.0f;
      fadeState = 2;
      confirmState = 0;
      if (row == 3) {
        exitTarget = 2;
        // Row 3 leaves as row 2: the fade-out rereads the row and returns 2, and exitTarget 2
        // tells the two apart.
        menuRow[kTopMenu] = 2;
      } else {
        exitTarget = 0;
      }
    }
  }
}

int title_mode_select() {
  struct Box {
    int x, y, w, h;
  };
  // By box value: 0 100ATTACK, 1 stage mode, 2 Survival.
  static const Box kBoxes[3] = {{16, 160, 216, 104}, {16, 8, 448, 144}, {248, 160, 216, 104}};
  fadeLevel = 1.0f;
  fadeState = 1;
  // A direction still held from the previous screen first acts on the 20th input frame. Letting go
  // arms the counter at once.
  repeatCounter = 10;
  cubist_hud_plates_large();
  menuBackdrop = 3;
  boxFrames[0] = boxFrames[1] = boxFrames[2] = 0;
  confirmState = 0;
  int result = -1;
  for (;;) {
    title_menu_pass();
    int& box = menuColumn[kModeChoice];
    for (const Box& b : kBoxes) cubist_hud_frame(b.x, b.y, b.w, b.h, 3, 0);
    const Box& chosen = kBoxes[box];
    // With its own top as target the bar does not move; the call only advances the pulse that
    // colours the chosen box.
    cubist_hud_frame(chosen.x, chosen.y, chosen.w, chosen.h, title_bar_step(barTop), 0);
    if (fadeState == 1) {
      if (FadeFrame(0) == 8) {
        fadeState = 0;
        lastFadedScreen = kModeChoice;
      }
      continue;
    }
    if (fadeState == 2) {
      if (FadeFrame(0) != 9) continue;
      fadeState = 0;
      // A cancel returns before the plates and backdrop are changed for a mode.
      if (result == 3) return 3;
      cubist_hud_plates_medium();
      menuBackdrop = box == 0 ? 1 : box == 1 ? 0 : 2;
      return box;
    }
    if (confirmState == 1) {
      if (++boxFrames[box] > 20) {
        confirmState = 2;
        fadeLevel = 0.0f;
        fadeState = 2;
        result = box;
      }
      continue;
    }
    const std::uint32_t direction = title_direction();
    int next = box;
    // Box 1 spans the top with 0 and 2 side by side below it. lastLowerBox remembers which lower
    // box was used last, so DOWN from the top returns there.
    if (box == 0 && direction == kPadUp) next = 1;
    else if (box == 0 && direction == kPadRight) next = lastLowerBox = 2;
    else if (box == 2 && direction == kPadUp) next = 1;
    else if (box == 2 && direction == kPadLeft) next = lastLowerBox = 0;
    else if (box == 1 && direction == kPadLeft) next = lastLowerBox = 0;
    else if (box == 1 && direction == kPadRight) next = lastLowerBox = 2;
    else if (box == 1 && direction == kPadDown) next = lastLowerBox;
    if (next != box) {
      title_se_play(3);
      box = next;
    }
    if (title_pressed(kPadCircle)) {
      title_se_play(0);
      confirmState = 1;
    } else if (title_pressed(kPadCross)) {
      title_se_play(2);
      fadeLevel = 0.0f;
      fadeState = 2;
      // Values 0 to 2 are the boxes, so 3 can mean cancelled.
      result = 3;
    }
  }
}

namespace {

// Step 1 of the flow: the per-game words, the menu scene and the plate set of the chosen mode.
void ResetMenus() {
  attackGiveUp = 0;
  demoMode = 0;
  CubistCountRecords();
  menuScene = 7;
  cubist_v3d_set_camera_mode(10);
  cubist_v3d_demo_cube(20000, 20000, 20000, 0);
  cubist_v3d_menu_boxes();
  cubist_v3d_title_player(saveRecord.characterIndex);
  cubist_v3d_title_player_pos(9999, 9999, 9999);
  confirmState = confirmFrames = 0;
  saveBusy = 0;
  const int mode = chosenMode();
  if (mode == 0) cubist_hud_set_c();
  else if (mode == 1) cubist_hud_set_b();
  else cubist_hud_set_d();
  menuBackdrop = mode == 0 ? 1 : mode == 1 ? 0 : 2;
}

// Step 5: the single-player modes until one starts a game; false when the mode choice was
// cancelled.
bool SingleMode(bool quickReturn) {
  int answer = -1;
  do {
    menuScene = 3;
    const bool fromChoice = !quickReturn;
    const int mode = quickReturn ? chosenMode() : title_mode_select();
    // The shortcut holds for one pass: after a QUIT (-1) the loop shows the mode choice.
    // fromChoice has to be taken before this reset.
    quickReturn = false;
    if (mode == 3) return false;
    if (mode == 0) {
      answer = title_attack_menus(fromChoice);
    } else if (mode == 1) {
      menuScene = 1;
      answer = title_stage_mode_menus(fromChoice);
    } else {
      menuScene = 2;
      answer = title_survival_menus(fromChoice);
    }
  } while (answer == -1);
  return true;
}

// Step 7: the end of the menus.
void EndMenus() {
  if (stageOverride == -5) title_bgm_end();
  cubist_v3d_demo_cube_term();
  cubist_v3d_menu_boxes_term();
  cubist_v3d_player_hide_all();
  cubist_v3d_frame();
  cubist_v3d_frame();
  cubist_v3d_player_term();
  cubist_v3d_frame();
  cubist_v3d_frame();
  // Cleared on leaving the menus, so the next game counts from zero.
  playTime = 0;
  std::memset(perfectCount, 0, sizeof perfectCount);
}

}  // namespace

int title_start_menu() {
  ResetMenus();
  bool quickReturn = false;
  if (netRole == -1 && gameResult != 0) {
    if (stageOverride == -5) title_jingle_play(0);
    // After a single-player game with a result the top menu and mode choice are skipped, and the
    // menus of the mode last played open directly.
    quickReturn = true;
  } else {
    gameResult = 0;
    title_jingle_play(0);
  }
  for (;;) {
    if (!quickReturn) {
      netRole = -1;
      titleResult = 0;
      netGameChosen = 0;
      menuScene = 1;
      platform::logf("cubist: top menu");
      const int top = title_menu30();
      if (top == 2) {
        titleResult = 1;
        break;
      }
      if (top == 1) {
        const int previous = chosenMode();
        title_player_se_term();
        chosenMode() = 2;
        if (title_net_menus()) break;
        // The net menus run with mode 2. Only a return without a start restores the earlier mode;
        // on a start the 2 stays.
        chosenMode() = previous;
        continue;
      }
    }
    // False means the mode choice was cancelled, and the loop goes back to the top menu.
    if (SingleMode(quickReturn)) break;
    quickReturn = false;
  }
  EndMenus();
  return 0;
}

int title_screen_fade(int inStyle, int outStyle, int id) {
  if (fadeState == 1) {
    title_fade_step(inStyle);
    if (fadeState == 8) {
      fadeState = 0;
      lastFadedScreen = id;
    }
    // The frame that ends the fade-in still returns 1, so input starts on the next one.
    return 1;
  }
  if (fadeState == 2) {
    title_fade_step(outStyle);
    if (fadeState != 9) return 1;
    // Clearing the state makes 2 come back exactly once; the caller must leave its screen on that
    // frame.
    fadeState = 0;
    return 2;
  }
  fadeState = 0;
  return 0;
}

void title_fade_in() {
  // Level 1 is fully covered and 0 fully clear, so the level is set to match the direction before
  // the state starts the fade.
  fadeLevel = 1.0f;
  fadeState = 1;
}

void title_fade_out() {
  fadeLevel = 0.0f;
  fadeState = 2;
}

int title_glow_step() {
  // Call once a frame and share the colour among the labels; a second call would double the speed.
  if (++glowPhase > 40) glowPhase = 0;
  return glowPulse[glowPhase / 2];
}
