// The screens of stage mode and Survival: the mode screen with its records list, the mode menu
// with its lower panels, the LEVEL and CHARACTERS screens, and the loops that chain them.
#include "games/cubist/modes/cubist_modes.h"

#include "games/cubist/game/cubist_game.h"
#include "games/cubist/hud/cubist_display.h"
#include "games/cubist/hud/cubist_hud.h"
#include "games/cubist/modes/cubist_options.h"
#include "games/cubist/modes/cubist_title.h"
#include "games/cubist/net/cubist_pad.h"
#include "games/cubist/save/cubist_save.h"
#include "games/cubist/sound/cubist_sound.h"
#include "games/cubist/view/cubist_v3d.h"

// Runs the menus between the choice of a mode and the start of a game: ModeLoop shows a mode
// screen, then the mode menu, and opens the sub-screen of the chosen row until START or QUIT ends
// the loop. Each screen loop here calls title_menu_pass, draws itself, asks title_screen_fade
// whether input may be read, and only then handles the pad. Cursor rows live in menuRow by screen
// id and so outlast the loops, and choices go straight into saveRecord, so CROSS does not undo
// them. netRole and chosenMode() decide which rows and values appear.
const char* const kSpeedNames[4] = {"Normal", "Hard", "Super Hard", "Ultra Hard"};
const char* const kVersusLevelNames[3] = {"Easy", "Normal", "Hard"};
const char* const kCharacterNames[9] = {"Orin", "Bram", "Cleo", "Dorn", "Esme", "Fitz", "Gale", "Hale", "Ivo"};

namespace {

// Screen ids: they index menuRow, go to title_screen_fade, and are what lastFadedScreen is
// compared with when a screen picks how it comes in.
constexpr int kStageScreen = 2, kModeMenu = 3, kLevel = 4, kCharacters = 5, kSurvivalScreen = 13,
              kSurvivalLevel = 16, kAttackOptions = 24;
// Row numbers double as title_mode_menu's return values. ModeMenuInput tests LEVEL to MEMORY STICK
// as one range, so those four must stay next to each other.
constexpr int kModeRows = 6;
constexpr int kRowStart = 0, kRowLevel = 1, kRowCharacters = 2, kRowOptions = 3, kRowMemory = 4, kRowExit = 5;

// The arrow flashes of a screen: frames still lit (2 on a change).
int arrowFlash[2] = {};

// Call once a pass, before drawing. Input sets a flash to 2 after the arrows are drawn, so at the
// next pass it is 1 and the arrow is lit, and one pass later it is 0.
void StepFlashes() {
  for (int& f : arrowFlash)
    if (f > 0) --f;
}

// The bar colour for a row drawn in place (no slide).
int BarColour() {
  // The phase runs from 0 to 40 and each colour holds for two steps, so barPulse is read at 0 to
  // 20. Every call advances the phase, so a second call in one pass would double the pulse speed.
  if (++barPhase > 40) barPhase = 0;
  return barPulse[barPhase / 2];
}

// The records list's scroll state of the open mode screen.
struct Scroll {
  bool on = false;
  int first = 0;    // first shown place, 0-based
  int counter = 30; // frames, up to 30
  int delay = 10;   // frames a held direction waits, 10 down to 3
};

// UP/DOWN of a scrolling list with the accelerating repeat.
void ScrollStep(Scroll& s, int count) {
  // UP wins when both directions are held. With neither held the counter goes back to 30, past any
  // delay, so the next press moves the list at once.
  const std::uint32_t held = localPad.held;
  const bool up = held & kPadUp, down = !up && (held & kPadDown);
  if (s.counter < 30) ++s.counter;
  if (!up && !down) {
    s.counter = 30;
    s.delay = 10;
    return;
  }
  // Each move clears the counter and shortens the delay, so a held direction moves at once, then
  // after 9 passes, then 8, and so on down to 3.
  if (s.counter < s.delay) return;
  const int first = title_records_scroll(s.first, count, up ? -1 : 1);
  // At either end of the list nothing has moved, so there is no cue or flash, and the delay is not
  // shortened.
  if (first == s.first) return;
  arrowFlash[up ? 0 : 1] = 2;
  s.first = first;
  title_se_play(3);
  s.counter = 0;
  if (s.delay > 3) --s.delay;
}

// The arrows swing up to 7 pixels outwards, one pixel every two frames. The down arrow's test
// agrees with title_records_scroll: with 6 records and first at 2, the places 3 to 6 are shown and
// no arrow is drawn.
void DrawArrows(const Scroll& s, int count) {
  const int bob = int((frameCounter / 2) % 8);
  if (s.first > 0) cubist_hud_part(232, 136 - bob, arrowFlash[0] > 0 ? 1 : 0, 34);
  if (s.first + 4 < count) cubist_hud_part(232, 246 + bob, arrowFlash[1] > 0 ? 1 : 0, 35);
}

void LowerFrame(int colour) { cubist_hud_frame(8, 136, 464, 128, colour, 0); }

// One mode screen: the stage-mode screen or the Survival screen.
int ModeScreen(bool survival) {
  // The row is a reference into menuRow, so ModeLoop can still read the last one when a later call
  // skips this screen.
  const int id = survival ? kSurvivalScreen : kStageScreen;
  repeatCounter = 30;
  int& row = menuRow[id];
  if (survival || (row != 1 && row != 2)) title_fade_in();
  // QUIT is not kept as the opening row; the screen starts on its title row instead.
  if (row == 2) row = 0;
  Scroll scroll;
  int result = 0;
  int inStyle = 1;
  if (lastFadedScreen == 1) inStyle = 0;
  else if (survival && (lastFadedScreen == 14 || lastFadedScreen == 15)) inStyle = 2;
  for (;;) {
    title_menu_pass();
    StepFlashes();
    const int count = survival ? recordCountSurvival : recordCountStage;
    if (survival) {
      cubist_hud_text(12, 8, row == 0, 0, "Survival");
    } else {
      // The game's title, the name the mode menu's START gives stage mode; it is one word, so
      // it stands whole where a title in two parts would leave a gap inside it.
      cubist_hud_text(12, 8, row == 0, 0, kCubistTitle);
    }
    cubist_hud_text(12, 28, row == 1, 0, "SCORE");
    cubist_hud_text(12, 108, row == 2, 0, "QUIT");
    cubist_hud_frame(244, 8, 228, 120, 1, 0);
    // The bar's top is one pixel above its text: 7 and 27 for the first two rows, 107 for QUIT at
    // 108.
    const int target = row == 2 ? 107 : row * 20 + 7;
    if (scroll.on) cubist_hud_frame(8, target, 228, 22, 1, 0);
    else title_draw_bar(target);
    // The list is drawn whenever the cursor is on SCORE, scrolling or not. Since scroll.first
    // survives leaving the scroll, the list stays at the place it was moved to.
    if (row == 1) {
      if (survival) title_draw_survival_records(scroll.on, scroll.first);
      else title_draw_stage_records(scroll.on, scroll.first);
      if (scroll.on) DrawArrows(scroll, count);
    }
    // The fade is asked after drawing, so the picture stays up while it runs. 1 means input must
    // wait, and 2 means the fade-out is over and the stored result can be returned.
    const int fade = title_screen_fade(inStyle, result == 0 ? 1 : 0, id);
    if (fade == 2) return result;
    if (fade == 1) continue;
    // While the list scrolls it takes all the input. CIRCLE and CROSS both only leave the scroll,
    // and the continue below keeps that same CROSS from also quitting the screen.
    if (scroll.on) {
      ScrollStep(scroll, count);
      if (title_pressed(kPadCircle)) {
        title_se_play(1);
        scroll.on = false;
      } else if (title_pressed(kPadCross)) {
        title_se_play(2);
        scroll.on = false;
      }
      continue;
    }
    const std::uint32_t direction = title_direction();
    if (direction == kPadUp || direction == kPadDown) {
      row = direction == kPadUp ? (row + 2) % 3 : (row + 1) % 3;
      title_se_play(3);
    }
    if (title_pressed(kPadCircle)) {
      if (row == 1) {
        // Four records fit in the panel, so with four or fewer there is nothing to scroll and
        // CIRCLE does nothing here.
        if (count > 4) {
          title_se_play(1);
          scroll.on = true;
        }
      } else {
        title_se_play(1);
        // The result is only stored here. The loop goes on drawing until title_screen_fade reports
        // the end of the fade-out.
        result = row == 0 ? 0 : 2;
        title_fade_out();
      }
    } else if (title_pressed(kPadCross)) {
      title_se_play(2);
      result = 2;
      title_fade_out();
    }
  }
}

// "MEMORY STICK" between bracket glyphs; the second word's leading blanks set it after the first.
void DrawMemoryStickLabel(int y, int colour) {
  cubist_hud_text(12, y, colour, 0, "[");
  cubist_hud_text(28, y, colour, 0, "MEMORY");
  cubist_hud_text(28, y, colour, 0, "      STICK");
  cubist_hud_text(204, y, colour, 0, "]");
}

// The top of the bar for a mode-menu row (CHARACTERS is one line higher for SEARCH).
int ModeBarTop(int id, int row) {
  // The 100ATTACK option menu has its EXIT as row 3, but draws it at the bottom line like the mode
  // menu's row 5.
  if (id == kAttackOptions) return row == 3 ? 107 : row * 20 + 7;
  if (row == kRowExit) return 107;
  if (netRole == 1 && row == kRowCharacters) return 27;
  return row * 20 + 7;
}

}  // namespace

void title_draw_lower_panel(int row, int attackMenu) {
  const int glow = glowPulse[glowPhase / 2];
  // Maps the option menu's rows onto the mode menu's: 0, 1 and 2 become CHARACTERS, OPTIONS and
  // MEMORY STICK (2, 3 and 4), and row 3 becomes EXIT (5).
  const int panel = attackMenu ? (row == 3 ? kRowExit : row + 2) : row;
  // The character model is placed in view only for the CHARACTERS panel. For the other panels it
  // is moved far off, as it would otherwise stand over their text.
  cubist_v3d_title_player_pos(panel == kRowCharacters ? 80 : 9999, panel == kRowCharacters ? 80 : 9999,
                              panel == kRowCharacters ? -2350 : 9999);
  switch (panel) {
    case kRowStart:
      cubist_hud_text(116, 190, glow, 0, chosenMode() == 1 && netRole == -1 ? " START CUBIST " : " START Survival ");
      break;
    case kRowLevel: title_draw_level_values(); break;
    case kRowCharacters: title_draw_character_panel(); break;
    case kRowOptions: title_draw_options_panel(); break;
    case kRowMemory: title_draw_memory_panel(); break;
    default: cubist_hud_text(116, 190, glow, 0, "    EXIT GAME    "); break;
  }
}

namespace {

// The mode menu's rows 1 to 4 return at once; START flashes and fades; EXIT and CROSS fade.
int ModeMenuInput(int& result, bool& cancelled) {
  const int row = menuRow[kModeMenu];
  // After START is confirmed the pad is ignored while the frames are counted. The count starts at
  // 0, so the fade-out begins on the 21st pass.
  if (confirmState == 1) {
    if (++confirmFrames > 20) {
      confirmState = 2;
      menuBackdrop = 99;
      title_fade_out();
    }
    return -1;
  }
  // Returns -1 to stay in the menu. Rows that open a sub-screen are returned directly, without a
  // fade; START and EXIT leave their row in result, which title_mode_menu returns once the
  // fade-out ends.
  title_mode_menu_cursor(title_direction());
  if (title_pressed(kPadCircle)) {
    title_se_play(1);
    result = menuRow[kModeMenu];
    if (row >= kRowLevel && row <= kRowMemory) return row;
    // Only a game without a net role gets the confirm flash; HOST and SEARCH fade out at once.
    if (row == kRowStart && netRole == -1) {
      confirmState = 1;
      confirmFrames = 0;
    } else {
      title_fade_out();
    }
  } else if (title_pressed(kPadCross)) {
    title_se_play(2);
    result = kRowExit;
    cancelled = true;
    title_fade_out();
  }
  return -1;
}

// The rows of a LEVEL screen: a value row moves a word within its range.
struct LevelRow {
  const char* label;
  std::int32_t* value;
  int high;
};

// The labels again over the values of the level panel, the cursor row's lit.
void DrawLevelRows(const LevelRow* rows, int count, int cursor) {
  for (int r = 0; r < count; ++r) cubist_hud_text(16, 140 + 20 * r, cursor == r, 0, rows[r].label);
  cubist_hud_text(16, 240, cursor == count, 0, "EXIT");
  cubist_hud_frame(8, cursor == count ? 239 : 139 + 20 * cursor, 228, 22, BarColour(), 0);
}

// One LEVEL screen over the mode menu; `silent` for the two-console level, which changes
// without a cue.
void LevelScreen(int id, const LevelRow* rows, int count, bool silent) {
  repeatCounter = 30;
  int& cursor = menuRow[id];
  // Position count is EXIT, below the value rows. Level screens of one and two value rows share
  // the kLevel slot, so a remembered cursor may lie past the end of the shorter one.
  if (cursor > count) cursor = count;
  for (;;) {
    title_menu_pass();
    title_draw_mode_menu(1, id);
    title_draw_level_values();
    DrawLevelRows(rows, count, cursor);
    if (title_screen_fade(2, 2, id) != 0) continue;
    const std::uint32_t direction = title_direction();
    if (direction == kPadUp || direction == kPadDown) {
      // Wraps over count + 1 positions. With two value rows, UP from 0 gives (0 + 2) % 3 = 2,
      // which is EXIT.
      cursor = direction == kPadUp ? (cursor + count) % (count + 1) : (cursor + 1) % (count + 1);
      title_se_play(3);
    } else if ((direction == kPadRight || direction == kPadLeft) && cursor < count) {
      std::int32_t& v = *rows[cursor].value;
      const int next = direction == kPadRight ? v + 1 : v - 1;
      // Values stop at the ends of their range and do not wrap; a step past an end is dropped
      // without a cue.
      if (next >= 0 && next <= rows[cursor].high) {
        v = next;
        if (!silent) title_se_play(3);
      }
    }
    // The ordinary level screens leave with CIRCLE only on EXIT, while the two-console one accepts
    // it on any row.
    if (title_pressed(kPadCircle) && (cursor == count || silent)) {
      title_se_play(1);
      return;
    }
    if (title_pressed(kPadCross)) {
      title_se_play(2);
      // An ordinary screen left with CROSS opens on EXIT next time, the same as after leaving with
      // CIRCLE.
      if (!silent) cursor = count;
      return;
    }
  }
}

// MEMORY STICK until it is left with EXIT or cancel.
void MemoryStickLoop() {
  while (title_memory_stick_menu() != 4) {
  }
}

// One mode's loop: its screen, then the mode menu and its sub-screens.
int ModeLoop(bool survival, bool quickReturn) {
  const int screenId = survival ? kSurvivalScreen : kStageScreen;
  for (;;) {
    int screen;
    // Skips the mode screen once and takes its remembered row as the answer, so a remembered QUIT
    // still ends the loop. The flag is then cleared, and EXIT from the mode menu leads to the real
    // mode screen.
    if (quickReturn) {
      screen = menuRow[screenId];
      // 77 makes title_mode_menu come in with style 0; that menu sets it back to 0 when it
      // returns.
      gameResult = survival ? 0 : 77;
      quickReturn = false;
    } else {
      screen = ModeScreen(survival);
    }
    if (screen == 2) return -1;
    menuRow[kModeMenu] = kRowStart;
    for (bool back = false; !back;) {
      // Any stageOverride other than -5 counts as START without showing the menu.
      const int row = stageOverride != -5 ? kRowStart : title_mode_menu();
      switch (row) {
        case kRowStart: return 0;
        case kRowLevel:
          if (survival) title_menu16();
          else title_level_menu();
          break;
        case kRowCharacters: title_character_menu(); break;
        case kRowOptions: title_options_loop(); break;
        case kRowMemory: MemoryStickLoop(); break;
        default: back = true; break;
      }
    }
  }
}

}  // namespace

// ---- Records lists --------------------------------------------------------------------------------

void title_survival_time(std::int32_t t, int* hours, int* minutes, int* seconds) {
  *hours = t / 216000;
  *minutes = t / 3600 - *hours * 60;
  *seconds = t / 60 - (t / 3600) * 60;
  // 216000, 3600 and 60 are the sixtieths in an hour, a minute and a second: 220000 gives 1 hour,
  // 61 - 60 = 1 minute and 3666 - 3660 = 6 seconds. The cap comes last and replaces all three,
  // since capping the hours alone would leave stray minutes behind 99.
  if (*hours >= 100) *hours = 99, *minutes = 59, *seconds = 59;
}

// Shows at most four records and stops early at the end of the list. newRecordStage is a place
// counted from 1, so it is compared with the index plus one to pick the highlight colour.
void title_draw_stage_records(int scrolling, int first) {
  cubist_hud_text(32, 138, 0, 0, "SPEED");
  cubist_hud_text(160, 138, 0, 0, kShortTitle);
  cubist_hud_text(240, 138, 0, 0, " SCORE");
  cubist_hud_text(352, 138, 0, 0, "PERFECT");
  for (int i = 0; i < 4 && first + i < recordCountStage; ++i) {
    const StageRecordEntry& e = saveRecord.stageRecords[first + i];
    const int y = 164 + 20 * i, colour = first + i + 1 == newRecordStage ? 3 : 0;
    cubist_hud_text(10, y, colour, 0, kSpeedNames[e.speed & 3]);
    cubist_hud_number(158, y, colour, 1, e.intelligence, 3, 1);
    cubist_hud_number(226, y, colour, 1, int(e.score), 9, 1);
    cubist_hud_number(354, y, colour, 1, e.perfect, 9, 1);
  }
  LowerFrame(scrolling ? barPulse[barPhase / 2] : 3);
}

void title_draw_survival_records(int scrolling, int first) {
  cubist_hud_text(8, 138, 0, 0, "STAGE");
  cubist_hud_text(128, 138, 0, 0, "TIME");
  cubist_hud_text(240, 138, 0, 0, " SCORE");
  cubist_hud_text(352, 138, 0, 0, "PERFECT");
  for (int i = 0; i < 4 && first + i < recordCountSurvival; ++i) {
    const SurvivalRecordEntry& e = saveRecord.survivalRecords[first + i];
    const int y = 164 + 20 * i, colour = first + i + 1 == newRecordSurvival ? 3 : 0;
    // Here the line number is the stored stage plus one, whereas title_draw_level_values shows
    // cpuStage plus four, so the two fields do not share a base.
    cubist_hud_number(12, y, colour, 0, e.stage + 1, 1, 1);
    cubist_hud_text(24, y, colour, 0, "Line");
    int h, m, s;
    title_survival_time(e.playTime, &h, &m, &s);
    cubist_hud_number(108, y, colour, 1, h, 2, 0);
    cubist_hud_text(134, y + 1, colour, 1, ":");
    cubist_hud_number(144, y, colour, 1, m, 2, 0);
    cubist_hud_text(170, y + 1, colour, 1, ":");
    cubist_hud_number(180, y, colour, 1, s, 2, 0);
    cubist_hud_number(226, y, colour, 1, int(e.score), 9, 1);
    cubist_hud_number(354, y, colour, 1, e.perfect, 9, 1);
  }
  LowerFrame(scrolling ? barPulse[barPhase / 2] : 3);
}

int title_stage_mode_screen() { return ModeScreen(false); }
int title_survival_screen() { return ModeScreen(true); }

// ---- The mode menu and its panels ------------------------------------------------------------------

void title_draw_mode_menu(int lowerPanel, int id) {
  // Any id but 24 uses the mode menu's own row. Level screens can therefore pass their own id and
  // still get the mode menu behind them with its row lit.
  const int row = menuRow[id == kAttackOptions ? kAttackOptions : kModeMenu];
  auto colour = [&](int r) { return row == r ? 1 : 0; };
  if (id == kAttackOptions) {
    cubist_hud_text(12, 8, colour(0), 0, "CHARACTERS");
    cubist_hud_text(12, 28, colour(1), 0, "OPTIONS");
    DrawMemoryStickLabel(48, colour(2));
    cubist_hud_text(12, 108, colour(3), 0, "EXIT");
  } else if (netRole == 1) {
    cubist_hud_text(12, 8, colour(kRowStart), 0, "START");
    cubist_hud_text(12, 28, colour(kRowCharacters), 0, "CHARACTERS");
    cubist_hud_text(12, 108, colour(kRowExit), 0, "EXIT");
  } else {
    cubist_hud_text(12, 8, colour(kRowStart), 0, "START");
    cubist_hud_text(12, 28, colour(kRowLevel), 0, "LEVEL");
    cubist_hud_text(12, 48, colour(kRowCharacters), 0, "CHARACTERS");
    if (netRole == -1) {
      cubist_hud_text(12, 68, colour(kRowOptions), 0, "OPTIONS");
      DrawMemoryStickLabel(88, colour(kRowMemory));
    }
    cubist_hud_text(12, 108, colour(kRowExit), 0, "EXIT");
  }
  cubist_hud_frame(244, 8, 228, 120, 1, 0);
  // With a sub-screen open the bar is a plain frame held at its row, and the pulse moves to the
  // lower frame; otherwise title_draw_bar handles the bar.
  const int top = ModeBarTop(id, row);
  if (lowerPanel) {
    LowerFrame(barPulse[barPhase / 2]);
    cubist_hud_frame(8, top, 228, 22, 1, 0);
  } else {
    title_draw_bar(top);
    LowerFrame(3);
  }
}

void title_mode_menu_cursor(std::uint32_t direction) {
  if (direction != kPadUp && direction != kPadDown) return;
  int& row = menuRow[kModeMenu];
  const bool down = direction == kPadDown;
  // With a net role the two rows between CHARACTERS and EXIT are jumped in both directions; every
  // other move wraps over the six rows.
  if (netRole >= 0 && down && row == kRowCharacters) row = kRowExit;
  else if (netRole >= 0 && !down && row == kRowExit) row = kRowCharacters;
  else row = down ? (row + 1) % kModeRows : (row + kModeRows - 1) % kModeRows;
  // Must follow the move above, as it corrects a landing on LEVEL. For SEARCH, DOWN from START
  // gives 1 and then 2, and UP from CHARACTERS gives 1 and then 0.
  if (netRole == 1 && row == kRowLevel) row = down ? kRowCharacters : kRowStart;
  title_se_play(3);
}

int title_records_scroll(int first, int count, int step) {
  if (step < 0) return first > 0 ? first - 1 : first;
  // Equivalent to first + 4 < count. With 6 records, 0 goes to 1 and 1 to 2, where it stays; with
  // 4 or fewer it never leaves 0.
  return first <= count - 5 ? first + 1 : first;
}

int title_menu_behind() { return chosenMode() == 0 && netRole == -1 ? kAttackOptions : kModeMenu; }

void title_draw_level_values() {
  // A net game has only the versus level, so the Speed line is left out.
  if (netRole >= 0) {
    cubist_hud_text(16, 140, 0, 0, "Stage");
    cubist_hud_text(112, 140, 3, 0, kVersusLevelNames[saveRecord.versusLevel % 3]);
    return;
  }
  cubist_hud_text(16, 140, 0, 0, "Stage");
  cubist_hud_text(16, 160, 0, 0, "Speed");
  if (chosenMode() == 2) {
    cubist_hud_number(112, 140, 3, 0, saveRecord.cpuStage + 4, 1, 1);
    cubist_hud_text(124, 140, 3, 0, "Line");
    cubist_hud_text(112, 160, 3, 0, kSpeedNames[saveRecord.versusSpeed & 3]);
  } else {
    // Stage choices count from 0 and are shown plus one, except 8, which reads "Final" rather than
    // 9.
    if (saveRecord.stageChoice == 8) cubist_hud_text(112, 140, 3, 0, "Final");
    else cubist_hud_number(112, 140, 3, 0, saveRecord.stageChoice + 1, 1, 1);
    cubist_hud_text(112, 160, 3, 0, kSpeedNames[saveRecord.speedSetting & 3]);
  }
}

void title_draw_character_panel() {
  cubist_hud_text(40, 144, 0, 0, kCharacterNames[saveRecord.characterIndex % 9]);
  cubist_hud_part(16, 144, arrowFlash[0] > 0 ? 1 : 0, 8);
  cubist_hud_part(130, 144, arrowFlash[1] > 0 ? 1 : 0, 19);
}

int title_mode_menu() {
  repeatCounter = 30;
  const int row = menuRow[kModeMenu];
  // Rows 1 to 4 mean the menu is being re-entered from a sub-screen, which was opened without a
  // fade-out, so no fade-in is started.
  if (row < kRowLevel || row > kRowMemory) title_fade_in();
  confirmState = 0;
  int inStyle = 1;
  if (gameResult == 77) inStyle = 0;
  else if (lastFadedScreen == 4 || lastFadedScreen == 5 || lastFadedScreen == 6 || lastFadedScreen == 9 ||
           lastFadedScreen == 16)
    inStyle = 2;
  int result = kRowExit;
  bool cancelled = false;
  for (;;) {
    title_menu_pass();
    title_glow_step();
    title_draw_mode_menu(0, kModeMenu);
    title_draw_lower_panel(menuRow[kModeMenu], 0);
    const int fade = title_screen_fade(inStyle, cancelled ? 1 : 0, kModeMenu);
    if (fade == 1) continue;
    int at = -1;
    if (fade == 2) at = result;
    else at = ModeMenuInput(result, cancelled);
    if (at < 0) continue;
    lastFadedScreen = kModeMenu;
    // The CHARACTERS screen shows the model at the same place as this menu's panel, so it is left
    // standing for that row and moved away for the others.
    if (at != kRowCharacters) cubist_v3d_title_player_pos(9999, 9999, 9999);
    gameResult = 0;
    return at;
  }
}

void title_level_menu() {
  // The stage limit is highestStage, so with 3 stored the screen offers stages 1 to 4.
  const LevelRow rows[2] = {{"Stage", &saveRecord.stageChoice, saveRecord.highestStage},
                            {"Speed", &saveRecord.speedSetting, 3}};
  LevelScreen(kLevel, rows, 2, false);
}

void title_menu16() {
  // Values 0 to 5 are shown as 4 to 9 lines.
  const LevelRow rows[2] = {{"Stage", &saveRecord.cpuStage, 5}, {"Speed", &saveRecord.versusSpeed, 3}};
  LevelScreen(kSurvivalLevel, rows, 2, false);
}

void title_versus_level_menu() {
  const LevelRow rows[1] = {{"Stage", &saveRecord.versusLevel, 2}};
  // The row slot is shared with title_level_menu, which may have left it on EXIT, so it is reset
  // to open on the value.
  menuRow[kLevel] = 0;
  LevelScreen(kLevel, rows, 1, true);
}

void title_character_menu() {
  repeatCounter = 30;
  int& cursor = menuRow[kCharacters];
  cursor = 0;
  cubist_v3d_title_player_pos(80, 80, -2350);
  for (;;) {
    title_menu_pass();
    StepFlashes();
    title_draw_mode_menu(1, title_menu_behind());
    title_draw_character_panel();
    cubist_hud_text(16, 240, cursor == 1, 0, "EXIT");
    cubist_hud_frame(8, cursor == 1 ? 239 : 143, 228, 22, BarColour(), 0);
    if (title_screen_fade(2, 2, kCharacters) != 0) continue;
    const std::uint32_t direction = title_direction();
    if (direction == kPadUp || direction == kPadDown) {
      // There are just two rows, so UP and DOWN both switch to the other one.
      cursor ^= 1;
      title_se_play(3);
    } else if ((direction == kPadRight || direction == kPadLeft) && cursor == 0) {
      const bool right = direction == kPadRight;
      // Adding 8 modulo 9 steps back by one without going negative: 0 becomes 8.
      saveRecord.characterIndex = right ? (saveRecord.characterIndex + 1) % 9 : (saveRecord.characterIndex + 8) % 9;
      arrowFlash[right ? 1 : 0] = 2;
      title_se_play(3);
      // The old model is hidden and released before the new one is set up, and the position is
      // given again afterwards because it belongs to the model on show.
      cubist_v3d_player_hide_all();
      cubist_v3d_player_term();
      cubist_v3d_title_player(saveRecord.characterIndex);
      cubist_v3d_title_player_pos(80, 80, -2350);
    }
    if (title_pressed(kPadCircle)) {
      title_se_play(1);
      return;
    }
    if (title_pressed(kPadCross)) {
      title_se_play(2);
      return;
    }
  }
}

// A zero argument skips the mode screen on the first round. The result is 0 to start a game and -1
// to go back.
int title_stage_mode_menus(int fromModeChoice) { return ModeLoop(false, !fromModeChoice); }
int title_survival_menus(int fromModeChoice) { return ModeLoop(true, !fromModeChoice); }
