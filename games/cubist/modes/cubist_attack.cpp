// The 100ATTACK menus: the block grid of ten blocks of ten stages with OPTIONS and QUIT, the
// stage grid of a block with each stage's techniques, best and target counts and its answer
// icon, the small option menu, and the flow that chains them to a chosen stage or a replay.
#include "games/cubist/modes/cubist_attack.h"

#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dmotion.h"
#include "engine/system/vlibdebug.h"
#include "games/cubist/game/cubist_game.h"
#include "games/cubist/hud/cubist_hud.h"
#include "games/cubist/modes/cubist_modes.h"
#include "games/cubist/modes/cubist_options.h"
#include "games/cubist/modes/cubist_title.h"
#include "games/cubist/net/cubist_pad.h"
#include "games/cubist/save/cubist_save.h"
#include "games/cubist/sound/cubist_sound.h"
#include "games/cubist/stage/cubist_stage.h"
#include "games/cubist/view/cubist_v3d.h"

// Runs the 100ATTACK menus as frame loops: each pass draws, asks title_screen_fade for its state,
// then reads the pad, and the two grids return only when their closing fade has ended.
// title_100_menu chains them, taking a block from one grid and a position from the other, and
// leaves the stage index in chosenAttackStage. The cursors live in shared menuRow and menuColumn
// entries that outlast a visit, and the grids' results are read back from them. An answer replay
// takes the same path with demoMode and walkFactor set beforehand.
const std::int32_t kAttackTargets[100] = {
    4, 4, 4, 4, 4, 6, 4, 6, 6,  4, 7, 5, 6, 5,  4, 7,  8, 6, 7,  9,  7, 7,  6,  5, 8, 7,  13, 6, 6,  8,  8, 7, 10, 6,
    8, 8, 8, 9, 7, 13, 6, 8, 11, 9, 9, 6, 8, 6, 7, 15, 9,  8, 6, 8, 10, 6, 6, 11, 11, 5, 11, 11, 8, 10, 8, 6, 10, 17,
    8, 9, 11, 9, 12, 6, 9, 7, 15, 6, 8, 6, 10, 10, 8, 10, 12, 15, 12, 8, 11, 9, 9, 11, 8, 9, 9, 9, 20, 8, 15, 13};

float walkFactorKept = 0.06f;

namespace {

// Each number is both the menu's index into menuRow and menuColumn and the screen id given to
// title_screen_fade.
constexpr int kBlockGrid = 22, kStageGrid = 23, kOptionMenu = 24;
constexpr float kReplayWalkFactor = 0.0888889f;

// Technique texts by stage number - 1: the first and the second (empty: not drawn).
const char* const kTechniques[100][2] = {
    {"RENSA", ""}, {"RENSA-OKURI", ""}, {"OKURI", "-TSUNAGI"}, {"TAIRA-AWASE", ""}, {"TAIRA-AWASE", ""},
    {"DASH! TAIRA", ""}, {"DAN-AWASE", ""}, {"2 DANSA", ""}, {"KAIDAN", ""}, {"SAKANOBORI", ""},
    {"TAIRA-AWASE", ""}, {"DANSA", "-BAKUHATSU"}, {"DAN-AWASE", ""}, {"KAIDAN", ""}, {"3-AWASE", ""},
    {"MACHI AWASE", ""}, {"3-MACHI", " AWASE"}, {"SAKANOBORI", ""}, {"KAIDAN", " RENSA"}, {"MAWARI KOMI", ""},
    {"DASH! TAIRA", ""}, {"DAN-AWASE", ""}, {"DON-PISHA", ""}, {"DAN-AWASE", ""}, {"3-MACHI", " AWASE"},
    {"A;", ""}, {"MEROS", ""}, {"IPPON", ""}, {"BATON TOUCH", ""}, {"AWASE-3", ""},
    {"KOURITSU", " TEKI"}, {"DASH!", " DAN-AWS"}, {"3-JUSHI", ""}, {"OKURI-AWASE", ""}, {"FURIKO", ""},
    {"KANI-TAIRA", ""}, {"HAIRI KOMI", ""}, {"HAIRI KOMI", ""}, {"NO CONCEPT", ""}, {"OU YO U", ""},
    {"IPPON", ""}, {"MACHI AWASE", ""}, {"MAWARI KOMI", ""}, {"TAIRA-AWASE", ""}, {"DASH! TAIRA", ""},
    {"DAN-AWASE", ""}, {"KAIDAN", ""}, {"B-QUICK", ""}, {"BASIC", ""}, {"TAKOTSUBO", ""},
    {"COBRA", ""}, {"SAKANOBORI", ""}, {"DOUKASEN", ""}, {"3-TAIRA", ""}, {"DASH! TAIRA", ""},
    {"HANABI", ""}, {"DAN-AWASE", ""}, {"GIZA GIZA", ""}, {"MEROS", ""}, {"CHOMO", "-LUNGMA"},
    {"SAKANOBORI", "-DOOR"}, {"MACHI", " AWASE-X"}, {"W-TAIRA-AWS", ""}, {"MODORI-GANI", ""}, {"BERLIN", ""},
    {"VENETIA", ""}, {"KAIGI SHITSU", ""}, {"DRAGON", ""}, {"SHIZUKU", ""}, {"RIGIDITY", ""},
    {"MONBAN", ""}, {"RENSA-OKURI", ""}, {"HIPPARIAGE", ""}, {"TATE-DORI", ""}, {"TATE-KEZURI", ""},
    {"RIGIDITY", ""}, {"MAWARI KOMI", ""}, {"KAGI-IPPON", ""}, {"P", ""}, {"BOMBAY", ""},
    {"KICHINTO-AWS", ""}, {"SENKOU", " TOUSHI"}, {"ULTRA-AWS", ""}, {"COBRA-2", ""}, {"BETSU", " MOKUTEKI"},
    {"2-KUMI", " MACHIAWASE"}, {"NABEBUTA", "-AWASE"}, {"NAMIUCHI", ""}, {"NAVEL MAN", ""}, {"KANI-TEKI", ""},
    {"EDEN", ""}, {"EMERALD", ""}, {"FUNSUI", ""}, {"MOCHIAGE", ""}, {"JOU-GE", " IPPON"},
    {"W-BETSU", " MOKUTEKI"}, {"RANNYU", ""}, {"CUBIST", ""}, {"CHO-TAIRA", ""}, {"TAIRA-BROS", ""}};

const char* const kBlockLabels[10] = {" 1-10", "11-20", "21-30", "31-40", "41-50",
                                      "51-60", "61-70", "71-80", "81-90", "91-100"};

// Frames left of the block grid's sparkle pause (60 after a sparkle).
int sparklePause = 0;
// The block the cursor left last (-1 none): while RIGHT or LEFT is held its move plays again.
int blockLeft = -1;

// Plays a section of a menu box's motion.
void BoxSection(int box, float from, float to) {
  // Cursor positions 10 to 14 are OPTIONS and QUIT, which have no box. Those, a missing model and
  // a missing motion control all make the call do nothing.
  if (box < 0 || box >= 10 || !scenery.menuBox[box]) return;
  if (vlib::graphics::v3dMotionControl* control = scenery.menuBox[box]->Control())
    control->PlaySection(0, 0, from, to, 1.0f);
}

int BlockPosition() { return menuColumn[kBlockGrid] + 5 * menuRow[kBlockGrid]; }

// A cursor move in the block grid: the box left plays out, the box reached opens.
void BlockMoved(int from, int to) {
  // The motion splits at 0.15: the box opens up to there, and the rest leads to the pose at 1.0
  // that title_100_block_menu gives the unselected boxes.
  if (from < 10) BoxSection(from, 0.15f, 1.0f);
  if (to < 10) BoxSection(to, 0.0f, 0.15f);
}

void DrawBlockGrid(int position) {
  for (int b = 0; b < 10; ++b) {
    const int x = 88 * (b % 5) + 8, y = b < 5 ? 32 : 112;
    cubist_hud_part(x, y, 0, 6);
    const int shift = b == 0 ? -2 : b < 9 ? 5 : 0;
    cubist_hud_text(x + shift, y, b == position ? 1 : 2, 1, kBlockLabels[b]);
  }
  cubist_hud_text(40, 216, position == 10 || position == 11, 0, "OPTIONS");
  cubist_hud_text(164, 216, position >= 12, 0, "QUIT");
  cubist_hud_text(320, 192, title_glow_step(), 0, "PERFECT!");
  cubist_hud_number(352, 216, 0, 1, CubistAttackPerfectCount(), 3, 1);
  cubist_hud_bar(352, 238, 36, 0, 0);
  cubist_hud_number(352, 240, 0, 1, 100, 3, 1);
}

// Both axes wrap. UP and DOWN keep the column, so going down from block 8 gives position 13, which
// is QUIT. The bottom row shows two entries over five columns, so a sideways step jumps between
// entries: RIGHT lands on column 2 or 0, LEFT on 1 or 4. Anything but UP, DOWN or RIGHT counts as
// LEFT.
void BlockGridMove(std::uint32_t direction) {
  int& row = menuRow[kBlockGrid];
  int& column = menuColumn[kBlockGrid];
  if (direction == kPadUp) row = row == 0 ? 2 : row - 1;
  else if (direction == kPadDown) row = row == 2 ? 0 : row + 1;
  else if (row < 2) column = direction == kPadRight ? (column + 1) % 5 : (column + 4) % 5;
  else if (direction == kPadRight) column = column < 2 ? 2 : 0;
  else column = column >= 2 ? 1 : 4;
}

// The stage-grid position of the cursor: 0..9 a stage, 10 or 11 EXIT.
int StagePosition() { return menuColumn[kStageGrid] + 4 * (menuRow[kStageGrid] / 2); }

int BlockOf() { return menuColumn[kBlockGrid] + 5 * menuRow[kBlockGrid]; }

void DrawStageGrid() {
  const int block = BlockOf(), position = StagePosition(), row = menuRow[kStageGrid];
  for (int s = 0; s < 10; ++s) {
    const int c = s % 4, r = s / 4, stage = 10 * block + s, number = stage + 1;
    // A stage takes two cursor rows, the even one for its number box and the odd one for the
    // answer icon below. Column 1 in row 3 is the icon of s = 5.
    const bool cursorBox = s == position && row % 2 == 0, cursorIcon = s == position && row % 2 == 1;
    const int x = 72 * c + 16, y = 84 * r + 16;
    cubist_hud_frame(x, y, 48, 48, 0, 0);
    const int nx = number < 10 ? 72 * c + 34 : number < 100 ? 72 * c + 25 : 72 * c + 15;
    cubist_hud_number(nx, 84 * r + 30, cursorBox ? 1 : 0, 0, number, 0, 1);
    const int icon = saveRecord.attackRecords[stage] != 0 ? 0 : 3;
    cubist_hud_part(72 * c + 8, 84 * r + 72, icon, 14);
    if (cursorBox) cubist_hud_frame(x, y, 48, 48, 1, 2);
    if (cursorIcon) cubist_hud_part(72 * c + 8, 84 * r + 72, 1, 14);
  }
  cubist_hud_text(192, 230, position >= 10, 0, "EXIT");
  cubist_hud_part(344, 24, 0, 6);
  cubist_hud_text(344, 24, 2, 1, kBlockLabels[block % 10]);
  // EXIT has no stage to describe, and its index could leave the tables: block 9 with position 10
  // gives 100, one past the last entry.
  if (position >= 10) return;
  const int stage = 10 * block + position;
  cubist_hud_number(312, 150, 0, 0, stage + 1, 3, 1);
  cubist_hud_text(296, 170, 0, 0, kTechniques[stage][0]);
  if (kTechniques[stage][1][0]) cubist_hud_text(296, 190, 0, 0, kTechniques[stage][1]);
  cubist_hud_part(304, 210, 0, 12);
  cubist_hud_number(418, 210, 0, 0, saveRecord.attackRecords[stage], 2, 1);
  cubist_hud_part(304, 230, 0, 13);
  cubist_hud_number(418, 230, 0, 0, kAttackTargets[stage], 2, 1);
  cubist_hud_frame(294, 150, 182, 100, 0, 0);
}

// The option menu's loop until EXIT.
void OptionMenuLoop() {
  menuBackdrop = 1;
  menuRow[kOptionMenu] = 0;
  for (;;) {
    menuScene = 0;
    const int row = title_100_option_menu();
    if (row == 0) title_character_menu();
    else if (row == 1) title_options_loop();
    else if (row == 2) while (title_memory_stick_menu() != 4) {}
    else return;
  }
}

}  // namespace

int CubistAttackSparkle(int position) {
  if (sparklePause > 0) {
    --sparklePause;
    return -1;
  }
  if (vlibRand(0x100000) % 40 != 0) return -1;
  const int box = int(vlibRand(0x100000) % 10);
  // A draw that hits the cursor's own box is dropped without starting the pause, so the next frame
  // may draw again.
  if (box == position) return -1;
  BoxSection(box, 0.0f, 1.0f);
  sparklePause = 60;
  return box;
}

void CubistAttackBlockInput(std::uint32_t held, std::uint32_t direction) {
  // Taken before the move, since it names the box to close and becomes blockLeft. Going right from
  // block 2 plays BlockMoved(2, 3) and stores 2; later frames with RIGHT held play that pair
  // again.
  const int position = BlockPosition();
  if ((held & (kPadLeft | kPadRight)) && position < 10 && blockLeft >= 0) BlockMoved(blockLeft, position);
  if (direction == kPadUp || direction == kPadDown || direction == kPadLeft || direction == kPadRight) {
    BlockGridMove(direction);
    title_se_play(23);
    BlockMoved(position, BlockPosition());
    blockLeft = position;
  }
}

int CubistAttackRecord(int stage, int turns) {
  // The remainder keeps an index of 100 or more inside the table. A best of 0 means no answer yet,
  // so turns has to be at least 1.
  std::int32_t& best = saveRecord.attackRecords[stage % 100];
  if (demoMode == 1 || (best != 0 && turns >= best)) return kAttackNoRecord;
  const int result = best == 0 ? kAttackStored : kAttackNewRecord;
  best = turns;
  return result;
}

int CubistAttackPerfectCount() {
  int n = 0;
  for (int i = 0; i < 100; ++i) {
    const int best = saveRecord.attackRecords[i];
    // Without the test for 0, unanswered stages would count as perfect, since 0 is below every
    // target.
    n += best != 0 && best <= kAttackTargets[i] ? 1 : 0;
  }
  return n;
}

int CubistAttackStage(int blockColumn, int blockRow, int stageColumn, int stageRow) {
  // Equals 10 * BlockOf() + StagePosition(): block column 3, row 1 with stage column 1, row 5
  // gives 1 + 30 + 50 + 8 = 89, stage number 90. An EXIT cell would run into the next block, so
  // callers rule it out first.
  return stageColumn + 10 * blockColumn + 50 * blockRow + 4 * (stageRow / 2);
}

void CubistAttackStageGridMove(std::uint32_t direction) {
  int& row = menuRow[kStageGrid];
  int& column = menuColumn[kStageGrid];
  // EXIT spans columns 2 and 3 of rows 4 and 5 but moves as one cell: UP goes to the icon row
  // above, DOWN wraps to row 0 instead of stepping from 4 to 5, and LEFT reaches column 1 from
  // either column.
  const bool onExit = StagePosition() >= 10;
  if (onExit && direction == kPadUp) row = 3;
  else if (onExit && direction == kPadDown) row = 0;
  else if (onExit && direction == kPadRight) column = 0;
  else if (direction == kPadUp) row = (row + 5) % 6;
  else if (direction == kPadDown) row = (row + 1) % 6;
  else if (direction == kPadRight) column = (column + 1) % 4;
  else if (column == 3 && row >= 4) column = 1;
  else column = (column + 3) % 4;
}

int title_100_block_menu() {
  title_fade_in();
  cubist_v3d_set_camera_mode(8);
  menuBackdrop = 99;
  // Leaving by QUIT parks the cursor there, so the next visit begins at block 0. Column 0 of the
  // bottom row is kept, which leaves the cursor on OPTIONS.
  if (menuRow[kBlockGrid] == 2 && menuColumn[kBlockGrid] > 0) menuRow[kBlockGrid] = menuColumn[kBlockGrid] = 0;
  repeatCounter = 30;
  // The cursor's box opens after this loop; in the other order the loop would put it back to the
  // end pose.
  for (int b = 0; b < 10; ++b) BoxSection(b, 1.0f, 1.0f);
  BoxSection(BlockPosition(), 0.0f, 0.15f);
  for (;;) {
    const int position = BlockPosition();
    attackBlockColumn = menuColumn[kBlockGrid];
    attackBlockRow = menuRow[kBlockGrid];
    title_menu_pass();
    DrawBlockGrid(position);
    CubistAttackSparkle(position);
    const int fade = title_screen_fade(0, 0, kBlockGrid);
    // 2 ends the menu and 1 holds back input, so the cursor still has the choice made at the press
    // when it is returned.
    if (fade == 2) {
      cubist_v3d_set_camera_mode(10);
      return BlockPosition();
    }
    if (fade == 1) continue;
    CubistAttackBlockInput(localPad.held, title_direction());
    if (title_pressed(kPadCircle)) {
      title_se_play(BlockPosition() < 10 ? 22 : 1);
      title_fade_out();
    } else if (title_pressed(kPadCross)) {
      title_se_play(2);
      title_fade_out();
      // CROSS answers through the cursor: 4 + 5 * 2 = 14 is QUIT, which the end of the fade then
      // returns.
      menuRow[kBlockGrid] = 2;
      menuColumn[kBlockGrid] = 4;
    }
  }
}

int title_menu23() {
  title_fade_in();
  cubist_v3d_set_camera_mode(7);
  BoxSection(BlockOf(), 0.0f, 0.15f);
  // These are the cells where StagePosition() is 10 or more: a cursor left on EXIT restarts at the
  // first stage, one left on a stage stays.
  if (menuRow[kStageGrid] > 3 && menuColumn[kStageGrid] > 1) menuRow[kStageGrid] = menuColumn[kStageGrid] = 0;
  menuBackdrop = 99;
  repeatCounter = 30;
  for (;;) {
    title_menu_pass();
    DrawStageGrid();
    const int fade = title_screen_fade(0, 0, kStageGrid);
    if (fade == 2) return StagePosition();
    if (fade == 1) continue;
    const std::uint32_t direction = title_direction();
    if (direction == kPadUp || direction == kPadDown || direction == kPadLeft || direction == kPadRight) {
      CubistAttackStageGridMove(direction);
      title_se_play(3);
    }
    if (title_pressed(kPadCircle)) {
      const int position = StagePosition();
      // EXIT also has an odd row, 5, but no icon, hence the test of the position.
      const bool icon = menuRow[kStageGrid] % 2 == 1 && position < 10;
      const int stage = 10 * BlockOf() + position;
      if (icon && saveRecord.attackRecords[stage] == 0) continue;
      title_se_play(1);
      title_fade_out();
      // The menu still returns the position as if the stage were to be played; demoMode and the
      // walking factor make it a replay. Indices start at 0, stage numbers at 1: block 3, position
      // 4 is index 34, number 35.
      if (icon) CubistAttackReplayStart(stage + 1);
    } else if (title_pressed(kPadCross)) {
      title_se_play(2);
      title_fade_out();
      menuColumn[kStageGrid] = 2;
      menuRow[kStageGrid] = 4;
    }
  }
}

int title_100_option_menu() {
  repeatCounter = 30;
  int& row = menuRow[kOptionMenu];
  const int inStyle = lastFadedScreen == kBlockGrid ? 0 : 2;
  if (row == 3) title_fade_in();
  int result = -1;
  barTop = row == 3 ? 107 : row * 20 + 7;
  for (;;) {
    title_menu_pass();
    title_glow_step();
    title_draw_mode_menu(0, kOptionMenu);
    title_draw_lower_panel(row, 1);
    const int fade = title_screen_fade(inStyle, 0, kOptionMenu);
    if (fade == 2) break;
    if (fade == 1) continue;
    const std::uint32_t direction = title_direction();
    if (direction == kPadUp || direction == kPadDown) {
      row = direction == kPadUp ? (row + 3) % 4 : (row + 1) % 4;
      title_se_play(3);
    }
    if (title_pressed(kPadCircle)) {
      title_se_play(1);
      // The three submenu rows leave at once with no closing fade; EXIT and CROSS set 3 and wait
      // until title_screen_fade gives 2.
      if (row < 3) {
        result = row;
        break;
      }
      result = 3;
      title_fade_out();
    } else if (title_pressed(kPadCross)) {
      title_se_play(2);
      result = 3;
      title_fade_out();
    }
  }
  // CHARACTERS is the one result that leaves the title player's position alone; the others set it
  // to 9999 on each axis.
  if (result != 0) cubist_v3d_title_player_pos(9999, 9999, 9999);
  return result;
}

void CubistAttackReplayStart(int stageNumber) {
  question_100attack_ans(stageNumber);
  CubistAttackReplayArm();
}

void CubistAttackReplayArm() {
  demoMode = 11;
  // Must come before the overwrite. Arming twice without CubistAttackReplayEnd between would keep
  // the replay's pace as the player's own.
  walkFactorKept = walkFactor;
  walkFactor = kReplayWalkFactor;
}

void CubistAttackReplayEnd() {
  // After an ordinary game walkFactorKept may be out of date, so nothing is restored. demoMode
  // must still be 1 or 11 at this call for a replay.
  if (demoMode != 1 && demoMode != 11) return;
  walkFactor = walkFactorKept;
}

int title_100_menu(int quickReturn) {
  for (;;) {
    int block;
    if (quickReturn) {
      gameResult = 0;
      block = BlockPosition();
    } else {
      menuScene = 6;
      block = title_100_block_menu();
    }
    // Worked out before quickReturn is cleared. The shortcut lasts one pass, so a later EXIT leads
    // to the block grid; a stageOverride of -5 shows the stage grid instead of going straight back
    // to the same stage.
    const bool restart = quickReturn && stageOverride != -5;
    quickReturn = false;
    if (block >= 12) return -1;
    if (block >= 10) {
      OptionMenuLoop();
      continue;
    }
    int position;
    if (restart && StagePosition() < 10) {
      position = StagePosition();
    } else {
      menuScene = 5;
      position = title_menu23();
    }
    if (position >= 10) continue;
    chosenAttackStage = CubistAttackStage(menuColumn[kBlockGrid], menuRow[kBlockGrid], menuColumn[kStageGrid],
                                          menuRow[kStageGrid]);
    title_se_no(2, chosenAttackStage);
    return 0;
  }
}

int title_attack_menus(int fromModeChoice) { return title_100_menu(!fromModeChoice); }
