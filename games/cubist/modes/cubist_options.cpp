// The OPTIONS screen (sound level, guide mark, key type) and its Sound screen (music and effect
// levels), drawn over the mode menu; the levels become engine volumes by the volume rule.
#include "games/cubist/modes/cubist_options.h"

#include "games/cubist/game/cubist_game.h"
#include "games/cubist/hud/cubist_hud.h"
#include "games/cubist/modes/cubist_modes.h"
#include "games/cubist/modes/cubist_title.h"
#include "games/cubist/net/cubist_pad.h"
#include "games/cubist/sound/cubist_sound.h"
#include "games/cubist/view/cubist_v3d.h"
#include "sound/engine/vxsoundpsp.h"

namespace {

// Lets the player change sound, guide mark and key settings, held in saveRecord and changed in
// place, so CROSS leaves without undoing them. title_options_loop alternates between the OPTIONS
// screen and the Sound screen until the former returns 3. Each changed level is passed to the
// sound engine at once through CubistVolume, and CubistApplyVolumes sets both from the record. The
// mode menu reuses the OPTIONS column as a panel with no row lit.
constexpr int kOptions = 6, kSound = 7;
constexpr int kRowSound = 0, kRowGuide = 1, kRowKeys = 2, kRowExit = 3;

// The leading blanks carry the letter past "Key config", since both texts are drawn from the same
// x.
const char* const kKeyTypeTexts[4] = {"           A", "           B", "           C", "           D"};
const char* const kActions[4] = {"To Mark", "To Capture", "To Bomb", "To Accelerate"};

// Level marks (part kind 9), one a level step, every 10 pixels from x.
void LevelMarks(int x, int y, int count) {
  for (int i = 0; i < count; ++i) cubist_hud_part(x + 10 * i, y, 0, 9);
}

// The OPTIONS column with one row lit (-1 none).
void DrawOptionsColumn(int lit) {
  cubist_hud_text(16, 140, lit == kRowSound, 0, "Sound");
  LevelMarks(96, 140, title_sound_marks());
  cubist_hud_text(16, 160, lit == kRowGuide, 0, "Guide Mark");
  cubist_hud_text(192, 160, 3, 0, saveRecord.guideMark ? "On" : "Off");
  cubist_hud_text(16, 180, lit == kRowKeys, 0, "Key config");
  cubist_hud_text(16, 180, 3, 0, kKeyTypeTexts[saveRecord.keyType & 3]);
}

void DrawSoundColumn(int lit) {
  cubist_hud_text(248, 140, lit == 0, 0, "BGM");
  LevelMarks(360, 140, saveRecord.bgmLevel);
  cubist_hud_text(248, 160, lit == 1, 0, "SE");
  LevelMarks(360, 160, saveRecord.seLevel);
  cubist_hud_text(248, 240, lit == 2, 0, "EXIT");
}

void HideDemoCube() { cubist_v3d_demo_cube(20000, 20000, 20000, 0); }

// The right column of the OPTIONS screen for its row.
void DrawOptionsDetail(int row) {
  if (row == kRowSound) {
    DrawSoundColumn(-1);
  } else if (row == kRowKeys) {
    for (int i = 0; i < 4; ++i) {
      cubist_hud_text(248, 140 + 20 * i, 0, 0, kActions[i]);
      // keyMap holds the part number of each action's button, in the order of kActions.
      cubist_hud_part(436, 140 + 20 * i, 0, saveRecord.keyMap[i]);
    }
  }
  // EXIT needs no call of its own: the cursor reaches it only from Sound or Key config, and both
  // have already put the cube out of view.
  if (row == kRowGuide) cubist_v3d_demo_cube(560, 360, -300, saveRecord.guideMark == 1 ? -200 : -20200);
  else if (row == kRowSound || row == kRowKeys) HideDemoCube();
}

// A level one step up or down within 0..8; true when it changed.
bool StepLevel(std::int32_t& level, int step) {
  // A step past either end is refused rather than clamped, so callers can skip the cue and the
  // volume call.
  const int next = level + step;
  if (next < 0 || next > 8) return false;
  level = next;
  return true;
}

void SetBgm() { vlibSoundSetBgmVolume(CubistVolume(saveRecord.bgmLevel)); }
void SetSe() { vlibSoundSetSeVolume(CubistVolume(saveRecord.seLevel)); }

}  // namespace

// Whole-number average of both levels: 5 and 8 give 6 marks.
int title_sound_marks() { return (saveRecord.bgmLevel + saveRecord.seLevel) / 2; }

// On the Sound row a step moves both levels, each within its own range. With music at 8 and
// effects at 6, a step up leaves 8 and gives 7; with both at the end nothing sounds.
void title_option_change(int row, int step) {
  if (row == kRowSound) {
    if (StepLevel(saveRecord.bgmLevel, step)) {
      title_se_play(3);
      SetBgm();
    }
    if (StepLevel(saveRecord.seLevel, step)) {
      title_se_play(3);
      SetSe();
    }
  } else if (row == kRowGuide) {
    saveRecord.guideMark ^= 1;
    title_se_play(3);
  } else if (row == kRowKeys) {
    // The added 4 keeps the sum from going negative: a step left from type 0 gives 3.
    saveRecord.keyType = (saveRecord.keyType + step + 4) % 4;
    title_se_play(3);
  }
}

namespace {

void CursorBar(int x, int y) { cubist_hud_frame(x, y - 1, 228, 22, title_bar_step(y - 1), 0); }

int RowY(int row) { return row == kRowExit ? 240 : 140 + 20 * row; }

}  // namespace

// Levels rise by 16, so 7 gives 112; level 8 would give 128 and is held at 127.
int CubistVolume(int level) { return level >= 8 ? 127 : level * 16; }

void CubistApplyVolumes() {
  SetBgm();
  SetSe();
  // Also brings a non-negative versusSpeed into 0 to 3, the range of the speed names.
  saveRecord.versusSpeed %= 4;
}

void title_draw_options_panel() { DrawOptionsColumn(-1); }

int title_option_menu() {
  repeatCounter = 30;
  int& row = menuRow[kOptions];
  // After leaving through EXIT the screen opens on Sound again; after CROSS it opens on the row it
  // was left on.
  if (row == kRowExit) row = kRowSound;
  // On return from screen 7 or 8 a pending fadeState of 1 is ended here, so the column is usable
  // at once. Coming from any other screen, that state is left for title_screen_fade to work
  // through.
  if (fadeState == 1 && (lastFadedScreen == 7 || lastFadedScreen == 8)) {
    fadeLevel = 0.0f;
    fadeState = 0;
    lastFadedScreen = kOptions;
  } else if (fadeState != 1) {
    fadeState = 0;
  }
  barTop = RowY(row) - 1;
  int result = -1;
  while (result < 0) {
    title_menu_pass();
    // Rebuilt from keyType on every pass, so a type changed by either LEFT/RIGHT or CIRCLE shows
    // its buttons on the next one.
    for (int i = 0; i < 4; ++i) saveRecord.keyMap[i] = kKeyTypeMap[saveRecord.keyType & 3][i];
    title_draw_mode_menu(1, title_menu_behind());
    DrawOptionsColumn(row);
    cubist_hud_text(16, 240, row == kRowExit, 0, "EXIT");
    DrawOptionsDetail(row);
    CursorBar(8, RowY(row));
    if (title_screen_fade(2, 2, kOptions) != 0) continue;
    const std::uint32_t direction = title_direction();
    if (direction == kPadUp || direction == kPadDown) {
      row = direction == kPadUp ? (row + 3) % 4 : (row + 1) % 4;
      title_se_play(3);
    } else if (direction == kPadRight || direction == kPadLeft) {
      title_option_change(row, direction == kPadRight ? 1 : -1);
    }
    if (title_pressed(kPadCircle)) {
      title_se_play(1);
      // CIRCLE opens the Sound screen with 0, changes the guide mark or key type in place, or ends
      // with 3 on EXIT.
      if (row == kRowSound) result = 0;
      else if (row == kRowGuide) saveRecord.guideMark ^= 1;
      else if (row == kRowKeys) saveRecord.keyType = (saveRecord.keyType + 1) % 4;
      else result = 3;
    } else if (title_pressed(kPadCross)) {
      title_se_play(2);
      result = 3;
    }
  }
  // CROSS can leave from the Guide Mark row while the cube is in view, so it is put away here.
  HideDemoCube();
  return result;
}

int title_sound_menu() {
  repeatCounter = 30;
  int& row = menuRow[kSound];
  barTop = (row == 2 ? 240 : 140 + 20 * row) - 1;
  for (;;) {
    title_menu_pass();
    title_draw_mode_menu(1, title_menu_behind());
    DrawOptionsColumn(kRowSound);
    cubist_hud_text(16, 240, 0, 0, "EXIT");
    DrawSoundColumn(row);
    CursorBar(240, row == 2 ? 240 : 140 + 20 * row);
    if (title_screen_fade(3, 3, kSound) != 0) continue;
    const std::uint32_t direction = title_direction();
    if (direction == kPadUp || direction == kPadDown) {
      row = direction == kPadUp ? (row + 2) % 3 : (row + 1) % 3;
      title_se_play(3);
    } else if ((direction == kPadRight || direction == kPadLeft) && row < 2) {
      // Unlike the OPTIONS row, this changes one level alone, and only that level's volume is sent
      // on.
      std::int32_t& level = row == 0 ? saveRecord.bgmLevel : saveRecord.seLevel;
      if (StepLevel(level, direction == kPadRight ? 1 : -1)) {
        title_se_play(3);
        if (row == 0) SetBgm();
        else SetSe();
      }
    }
    if (title_pressed(kPadCircle)) {
      title_se_play(1);
      // CIRCLE leaves from any row, not just EXIT.
      return row;
    }
    if (title_pressed(kPadCross)) {
      title_se_play(2);
      row = 2;
      return row;
    }
  }
}

void title_options_loop() {
  while (title_option_menu() != 3) {
    // The row is reset before each visit, so the Sound screen opens on BGM even though CROSS
    // leaves it on EXIT.
    menuRow[kSound] = 0;
    title_sound_menu();
  }
}
