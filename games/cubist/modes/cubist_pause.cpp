// The in-game pause screen: its window, the main list and the CAMERA, KEY CONFIG and
// confirmation screens, drawn every frame with the 2D layer while the scene stands still.
#include "games/cubist/modes/cubist_pause.h"

#include "games/cubist/game/cubist_game.h"
#include "games/cubist/hud/cubist_hud.h"
#include "games/cubist/net/cubist_pad.h"
#include "games/cubist/sound/cubist_sound.h"
#include "games/cubist/stage/cubist_stage.h"
#include "games/cubist/view/cubist_v3d.h"

// Runs the pause as a small state machine, one step a frame. cubist_pause_draw draws the window
// and main list, takes one direction and hands it to the handler that pauseScreen selects; the
// handler draws its panel, moves its cursor and may switch screens. The sub-screens return to the
// main list, and the pause ends with Cross there or YES on a confirmation. Camera row and key type
// go straight into saveRecord, so there is nothing to undo or commit on leaving.
std::int32_t pauseScreen = kPauseMainList;
std::int32_t pauseCursor = 0;
std::int32_t cameraCursor = 0;
std::int32_t keyCursor = 0;
std::int32_t confirmChoice[3] = {1, 1, 1};
std::int32_t moveDelay = kPauseRepeatFrames;

namespace {

// The values equal the rows of kMainLabels, because MainList copies pauseCursor into pauseScreen.
// Reordering one means reordering the other.
enum Screen : std::int32_t { kCamera = 0, kKeyConfig = 1, kResume = 2, kRestart = 3, kExit = 4 };
enum Cue : int { kCueConfirm = 1, kCueCancel = 2, kCueCursor = 3 };
enum Colour : int { kWhite = 0, kRed = 1, kBlue = 3 };

constexpr int kMainItems = 5, kCameraItems = 3, kKeyItems = 2, kChoiceItems = 2;
const char* const kMainLabels[kMainItems] = {"CAMERA", "KEY CONFIG", "RESUME", "RESTART", "EXIT"};
const char* const kKeyLetters[4] = {"A", "B", "C", "D"};
const char* const kActionLabels[4] = {"To Mark", "To Capture", "To Bomb", "To Accelerate"};

int LineColour(bool lit) { return lit ? kRed : kWhite; }

// The direction that acts this frame (0 none): a single direction acts when the delay has run
// out and starts it again; any other combination or none arms it so the next press acts at once.
std::uint32_t PauseDirection() {
  if (moveDelay < kPauseRepeatFrames) ++moveDelay;
  const std::uint32_t d = CubistPadDirection();
  const bool single = d == kPadUp || d == kPadDown || d == kPadLeft || d == kPadRight;
  if (!single) {
    moveDelay = kPauseRepeatFrames;
    return 0;
  }
  // A held direction acts at once, then again 30 frames later. Going straight from Up to Down
  // without a neutral frame still waits for the delay.
  if (moveDelay < kPauseRepeatFrames) return 0;
  moveDelay = 0;
  return d;
}

// Moves a cursor over `items` entries with wrap-around when the direction is one of its two.
void Move(std::int32_t& cursor, int items, std::uint32_t d, std::uint32_t back,
          std::uint32_t ahead) {
  if (d != back && d != ahead) return;
  // Stepping back adds items - 1 so the value never goes negative: row 0 of 5 gives (0 + 4) % 5 =
  // 4.
  cursor = (cursor + (d == ahead ? 1 : items - 1)) % items;
  title_se_play(kCueCursor);
}

// The key type held to 0..3, so a damaged save record cannot index past the table.
int KeyType() { return ((saveRecord.keyType % 4) + 4) % 4; }

void RewriteKeyMap() {
  for (int i = 0; i < 4; ++i) saveRecord.keyMap[i] = kKeyTypeMap[KeyType()][i];
}

void ApplyKeyType(int type) {
  saveRecord.keyType = type;
  // KeyType reads the saved word, so the raw value is stored first and then folded: 4 becomes 0.
  saveRecord.keyType = KeyType();
  RewriteKeyMap();
  CubistSetKeyType(0, saveRecord.keyType);
}

void BackToList() { pauseScreen = kPauseMainList; }

void DrawWindow() {
  cubist_hud_part(160, 72, kBlue, 20);
  cubist_hud_frame(160, 72, 160, 120, kWhite, 1);
  cubist_hud_text(200, 208, kWhite, 0, "PAUSE");
  for (int i = 0; i < kMainItems; ++i)
    cubist_hud_text(168, 80 + 20 * i, LineColour(i == pauseCursor), 0, kMainLabels[i]);
}

void MainList(std::uint32_t d) {
  // Reloaded on each main list frame, so CAMERA opens on the saved row.
  cameraCursor = saveRecord.cameraRow;
  Move(pauseCursor, kMainItems, d, kPadUp, kPadDown);
  if (CubistPressedCircle()) {
    title_se_play(kCueConfirm);
    pauseScreen = pauseCursor;
    if (pauseCursor == kKeyConfig) keyCursor = 0;
    // Rows 2 to 4 map to choices 0 to 2. Each confirmation opens on NO, even if it was left on
    // YES.
    if (pauseCursor >= kResume) confirmChoice[pauseCursor - kResume] = 1;
  } else if (CubistPressedCross()) {
    title_se_play(kCueCancel);
    pauseActive = 0;
  }
}

void Camera(std::uint32_t d) {
  cubist_hud_part(272, 78, kBlue, 24);
  static const char* const kRows[kCameraItems] = {"1", "2", "3"};
  for (int i = 0; i < kCameraItems; ++i)
    cubist_hud_text(284, 80 + 20 * i, LineColour(i == cameraCursor), 0, kRows[i]);
  Move(cameraCursor, kCameraItems, d, kPadUp, kPadDown);
  // Saved as the cursor moves, so Cross keeps the new row just as Circle does.
  saveRecord.cameraRow = cameraCursor;
  if (CubistPressedCircle()) {
    title_se_play(kCueConfirm);
    BackToList();
  } else if (CubistPressedCross()) {
    title_se_play(kCueCancel);
    BackToList();
  }
}

void KeyConfig(std::uint32_t d) {
  // Done before drawing, so the button pictures below agree with the key type even if the saved
  // map did not.
  RewriteKeyMap();
  cubist_hud_part(132, 52, kBlue, 25);
  const int typeColour = LineColour(keyCursor == 0);
  cubist_hud_text(142, 62, typeColour, 0, "Key config");
  cubist_hud_text(319, 62, typeColour, 0, kKeyLetters[KeyType()]);
  for (int i = 0; i < 4; ++i) {
    cubist_hud_text(142, 82 + 20 * i, typeColour, 0, kActionLabels[i]);
    cubist_hud_part(318, 82 + 20 * i, kWhite, saveRecord.keyMap[i]);
  }
  cubist_hud_text(150, 170, LineColour(keyCursor == 1), 0, "EXIT");
  if (d == kPadRight || d == kPadLeft) {
    // Works on either row. Adding 3 is one step back modulo 4: type 0 with LEFT becomes 3.
    ApplyKeyType(saveRecord.keyType + (d == kPadRight ? 1 : 3));
    title_se_play(kCueCursor);
  }
  Move(keyCursor, kKeyItems, d, kPadUp, kPadDown);
  if (CubistPressedCircle()) {
    title_se_play(kCueConfirm);
    if (keyCursor == 1) {
      BackToList();
    } else {
      ApplyKeyType(saveRecord.keyType + 1);
    }
  } else if (CubistPressedCross()) {
    title_se_play(kCueConfirm);
    BackToList();
  }
}

void Confirm(std::uint32_t d) {
  static const int kTitleX[3] = {192, 184, 212};
  const int which = pauseScreen - kResume;
  std::int32_t& choice = confirmChoice[which];
  cubist_hud_part(168, 96, kBlue, 26);
  cubist_hud_text(kTitleX[which], 102, kWhite, 0, kMainLabels[pauseScreen]);
  cubist_hud_text(184, 130, LineColour(choice == 0), 0, "YES");
  cubist_hud_text(256, 130, LineColour(choice == 1), 0, "NO");
  // With two entries, LEFT and RIGHT both toggle the choice.
  Move(choice, kChoiceItems, d, kPadLeft, kPadRight);
  if (CubistPressedCross()) {
    title_se_play(kCueCancel);
    BackToList();
    return;
  }
  if (!CubistPressedCircle()) return;
  title_se_play(kCueConfirm);
  // Kept because BackToList overwrites pauseScreen, which the tests below still need.
  const int screen = pauseScreen;
  BackToList();
  if (choice != 0) return;
  pauseActive = 0;
  if (screen == kResume) return;
  gameResult = 5;
  if (screen == kRestart) {
    // Without a running game or local stage, stageOverride keeps its value and the restart still
    // ends the game.
    const Stage* local = gApp ? gApp->stages[gApp->localPlayer] : nullptr;
    if (local) stageOverride = local->stageKind;
    title_bgm_end();
  }
}

}  // namespace

void cubist_pause_open() {
  pauseScreen = kPauseMainList;
  keyCursor = 0;
  for (std::int32_t& c : confirmChoice) c = 1;
}

void cubist_pause_draw() {
  DrawWindow();
  // Read once a frame for all screens, since each call advances the repeat delay.
  const std::uint32_t d = PauseDirection();
  switch (pauseScreen) {
    case kPauseMainList:
      MainList(d);
      break;
    case kCamera:
      Camera(d);
      break;
    case kKeyConfig:
      KeyConfig(d);
      break;
    case kResume:
    case kRestart:
    case kExit:
      Confirm(d);
      break;
    default:
      BackToList();
      break;
  }
}
