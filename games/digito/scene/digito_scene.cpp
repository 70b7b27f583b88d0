// The play scene: the framework's scene record, the fade around the game object, the view that
// plays the game's sounds and music, and the screen drawn from the menu picture.
#include "games/digito/scene/digito_scene.h"

#include <algorithm>
#include <cstdio>

#include "engine/graphics/v2dbase.h"
#include "engine/io/vlibfile.h"
#include "engine/io/vlibtexture.h"
#include "engine/kit/kitpad.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "games/digito/hud/digito_sheet.h"
#include "games/digito/world/digito_world.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/menu/cells.h"
#include "games/framework/menu/menusheet.h"
#include "games/framework/scene/game.h"
#include "games/framework/setup/settings.h"
#include "games/framework/sound/se.h"
#include "games/framework/text/numtext.h"

namespace {

// Puts a run on screen in three phases: PlayStep fades to black, creates the game and its 3D
// world, steps them until the game's Step returns 0, then destroys both and fades back to the
// setup scene. Each running frame steps the game, lets the world follow it and then draws the 2D
// screen over it from the game's state. The game reaches sound, music, marks and saving only
// through SceneView. The game, world and texture live in file-level variables, which the save
// dialog's redraw also reaches through digitoGame and digitoMenuTexture.
constexpr int kFade = 15;  // frames of the fades around a run
constexpr int kPriorityHud = 1, kPriorityWindow = 0;
constexpr int kBehind = -8;  // the 2D priority drawn before the 3D scene
const float kWhite[4] = {1, 1, 1, 1};
const char* const kWideDigits[10] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};

// Sounds and music through the framework; saves through the Memory Stick dialog.
class SceneView : public DigitoView {
 public:
  void Sound(int se) override { playSeOnce(se); }
  void AnswerMark(int type, int slot) override;
  void Music(int index) override { playBgmBank(index); }
  void StopMusic() override { unloadBgm(); }
  // Returns only when the save dialog is finished, and may draw the screen again through
  // drawDigito while the game is still inside Step, so the game must be in a drawable state when
  // it calls this.
  void Save() override { DigitoStartAutoSave(); }
};

SceneView gView;
TDigitoGame* gGame = nullptr;
DigitoWorld* gWorld = nullptr;

// The world exists only during a run, hence the test; the mark itself is shown by the world, not
// by the 2D screen.
void SceneView::AnswerMark(int type, int slot) {
  fwLog("digito mark %s slot=%d\n", type == 0 ? "correct" : "miss", slot);
  if (gWorld != nullptr) gWorld->AnswerMark(type, slot);
}
// gPhase is 0 fading out, 1 running, 2 fading back. gFade climbs to 15 before the run and keeps
// that value until the way back counts it down.
int gPhase = 0, gFade = 0;
int gMenuTexture = -1;
int gDrawTexture = -1;  // the menu picture of the screen being drawn; -1 when it failed to load

void Black(float alpha) {
  const float colour[4] = {0, 0, 0, alpha};
  // One pixel larger than the 480 by 272 screen on each side, so no edge stays uncovered.
  kitLayerFront->FillRect(colour, kPriorityWindow, -1, -1, 482, 274);
}

// A rectangle of the menu picture drawn at (x, y) in the given size.
void Sprite(const digito::MenuRect& r, float x, float y, float width, float height, float alpha, int priority) {
  // Without the picture the sprites are left out, while text and the black fades still appear.
  if (gDrawTexture < 0) return;
  const float rect[4] = {x, y, width, height};
  // The source is given by its two corners, unlike the target, which is a position and a size.
  const float source[4] = {float(r.x), float(r.y), float(r.x + r.width), float(r.y + r.height)};
  const float colour[4] = {1, 1, 1, alpha};
  kitLayerFront->DrawSpriteAt(rect, source, gDrawTexture, colour, priority);
}
// The first four numbers are texels in the picture, the next four pixels on the screen; differing
// sizes stretch the cell.
void Cell(int x, int y, int w, int h, float sx, float sy, float sw, float sh, float alpha, int priority = kPriorityWindow) {
  Sprite({x, y, w, h, ""}, sx, sy, sw, sh, alpha, priority);
}

void Digits(int value, int count, float x, float y) {
  // Works from the last digit to the first and fills with zeros: 42 in 3 places puts 2 at x + 26,
  // 4 at x + 13 and 0 at x. Higher digits that do not fit are dropped.
  for (int i = count - 1; i >= 0; --i, value /= 10) {
    const digito::MenuRect d = digito::menuDigit(value % 10);
    Sprite(d, x + 13.0f * float(i), y, 17, 18, 1, kPriorityHud);
  }
}

// ---- the screen -------------------------------------------------------------------------------

void DrawHud(const TDigitoGame& g) {
  const bool challenge = g.mode == kChallenge;
  Cell(challenge ? 156 : 0, 0, 52, 20, 14, 4, 52, 20, 1, kPriorityHud);
  Digits(g.number + 1, 3, 66, 5);
  if (!challenge) {
    Cell(52, 0, 52, 20, 329, 4, 52, 20, 1, kPriorityHud);
    Digits(g.score % 10000000, 7, 381, 5);
  }
  Cell(104, 0, 52, 20, 14, 248, 52, 20, 1, kPriorityHud);
  // The two parts of the bar share 400 pixels: with a quarter of the time left, 100 are filled and
  // the empty part starts at 164, 300 wide. This relies on timeLeft lying between 0 and kFullTime.
  const float filled = 400.0f * float(g.timeLeft) / float(kFullTime);
  Cell(171, 20, 10, 12, 64, 252, filled, 12, 1, kPriorityHud);
  Cell(185, 20, 10, 12, 64 + filled, 252, 400 - filled, 12, 1, kPriorityHud);
}

// A nine-piece frame of 8-texel parts around the rectangle.
void Frame(float x, float y, float w, float h, float alpha) {
  const int cx[3] = {438, 446, 454}, cy[3] = {186, 194, 202};
  // The border lies outside the given rectangle: x 176 with width 128 covers 168 to 312. Corners
  // keep their size and the other parts stretch.
  const float sx[3] = {x - 8, x, x + w}, sw[3] = {8, w, 8};
  const float sy[3] = {y - 8, y, y + h}, sh[3] = {8, h, 8};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) Cell(cx[c], cy[r], 8, 8, sx[c], sy[r], sw[c], sh[r], alpha);
}

void DrawConfirm(const DigitoMenuWindow& m) {
  Frame(132, 160, 216, 92, 1);
  const float shadow[4] = {0, 0, 0, 1};
  const char* lines[2] = {"スコアは保存されません。", "終了してよろしいですか？"};
  for (int l = 0; l < 2; ++l) {
    kitWriteTextColored(shadow, fwSjis(lines[l]), 145, 173 + 24.0f * float(l), 16, 16, 0);
    kitWriteTextColored(kWhite, fwSjis(lines[l]), 144, 172 + 24.0f * float(l), 16, 16, 0);
  }
  const char* choices[2] = {"はい", "いいえ"};
  for (int c = 0; c < 2; ++c) {
    // Choice 0, yes, is at 172 and choice 1, no, at 252, matching the values the menu's Step gives
    // to confirm.
    const kitRect bar{172 + 80.0f * float(c), 220, 56, 24};
    fwDrawBoxAlpha(&bar, m.confirm == c ? 0 : 1, 1, 0);
    kitWriteTextColored(m.confirm == c ? kWhite : fwMenuGrey, fwSjis(choices[c]), bar.x + 12, bar.y + 4, 16, 16, 0);
  }
}

void DrawMenu(const DigitoMenuWindow& m) {
  const float a = m.Alpha();
  // The question shows from the middle of phase 3 to the middle of phase 5. The last case keeps it
  // up while a confirmed quit closes; otherwise the pause entries would come back for those
  // frames.
  const bool confirming = m.phase == 4 || (m.phase == 3 && m.counter >= 5) || (m.phase == 5 && m.counter < 5) ||
                          (m.phase == 2 && m.result == 2 && m.kind == 0 && m.ranked);
  // The caption stays solid while the menu and the question change places beneath it.
  const float caption = m.phase >= 3 ? 1 : a;
  if (m.kind == 1) Cell(0, 186, 276, 66, 102, 92, 276, 66, caption);
  else Cell(276, 186, 160, 66, 160, 92, 160, 66, caption);
  if (confirming) {
    DrawConfirm(m);
    return;
  }
  Frame(176, 160, 128, m.kind == 0 ? 92 : 64, a);
  const int items = m.kind == 0 ? 3 : 2;
  for (int i = 0; i < items; ++i) {
    // Both menus share one strip of labels 100 texels apart. The result menu starts one label
    // later, at 310, because it has no resume entry.
    const int source = m.kind == 0 ? 210 + 100 * i : 310 + 100 * i;
    Cell(source, 0, 100, 24, 190, 166 + 28.0f * float(i), 100, 24, m.item == i ? a : a * 0.6f);
  }
}

// The run's figures above the result caption, on a frame of their own.
void DrawResultFigures(const TDigitoGame& g) {
  // Uses the same alpha as the caption so that both fade together.
  const float a = g.menu.phase >= 3 ? 1 : g.menu.Alpha();
  Frame(96, 38, 288, 44, a);
  const float shadow[4] = {0, 0, 0, a}, ink[4] = {1, 1, 1, a};
  const std::array<std::string, 2> lines = digitoResultLines(g);
  for (int l = 0; l < 2; ++l) {
    const float y = 43 + 20.0f * float(l);
    kitWriteTextColored(shadow, fwSjis(lines[std::size_t(l)].c_str()), 103, y + 1, 12, 12, 0);
    kitWriteTextColored(ink, fwSjis(lines[std::size_t(l)].c_str()), 102, y, 12, 12, 0);
  }
}

void DrawMessage(const DigitoMessage& m) {
  // Message kind indexes both tables unchecked, so it must be 0 to 2. Each x centres its cell on
  // the 480-pixel screen: 168 + 144 / 2 = 240.
  static const int kCells[3][4] = {{0, 38, 144, 74}, {144, 38, 140, 74}, {0, 112, 256, 74}};
  static const float kX[3] = {168, 170, 112};
  const int* c = kCells[m.kind];
  Cell(c[0], c[1], c[2], c[3], kX[m.kind], 76, float(c[2]), float(c[3]), m.Alpha());
}

}  // namespace

std::array<std::string, 2> digitoResultLines(const TDigitoGame& g) {
  // The kit's text writer draws full-width digits in the font's own style.
  const auto padded = [](int value, int columns) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", columns, value);
    std::string wide;
    // The character picks the table entry directly, so value must not be negative: a minus sign
    // has no entry.
    for (const char* c = text; *c != '\0'; ++c) wide += kWideDigits[*c - '0'];
    return wide;
  };
  // Limits the time to 99:59. For 125 seconds the line shows 2 minutes and 05 seconds.
  const int seconds = std::clamp(g.elapsedSeconds, 0, 5999);
  const std::string time = padded(seconds / 60, 1) + "：" + padded(seconds % 60, 2);
  std::string first = g.mode == kChallenge ? "ＱＵＥＳＴＩＯＮ　" + padded(g.number + 1, 3)
                                            : "ＳＣＯＲＥ　" + padded(g.score % 10000000, 7) + "　ＬＥＶＥＬ　" + padded(g.number + 1, 3);
  std::string place = "－";
  if (g.records != nullptr) {
    const FwRankTable& r = g.records->ranking[g.mode == kChallenge ? 1 : 0];
    // A place in the best table wins over one in today's; with neither, or without records, the
    // dash stays. Places are stored from 0 and shown from 1.
    if (g.rankResult & kEnteredBest) place = "ＢＥＳＴ　" + padded(r.newestBest + 1, 1);
    else if (g.rankResult & kEnteredToday) place = "ＴＯＤＡＹ　" + padded(r.newestToday + 1, 1);
  }
  return {first, "ＴＩＭＥ　" + time + "　ＲＡＮＫ　" + place};
}

TDigitoGame* digitoGame() { return gGame; }
int digitoMenuTexture() { return gMenuTexture; }

void drawDigito(const TDigitoGame& g, int menuTexture) {
  // The texture is set anew on each call because the save dialog's redraw comes in here too,
  // outside PlayStep.
  gDrawTexture = menuTexture;
  DrawHud(g);
  if (g.menuOpen) DrawMenu(g.menu);
  if (g.menuOpen && g.menu.kind == 1) DrawResultFigures(g);
  if (g.messageOpen) DrawMessage(g.message);
  // The fades come last so that they cover everything drawn before: at frame 3 of the fade-in the
  // black is 1 - 3 / 15 = 0.8. The fade-out stays fully black after frame 15.
  if (g.state == 1 && g.stateFrames <= kFade) Black(1.0f - float(g.stateFrames) / kFade);
  if (g.state == 2) Black(g.stateFrames <= kFade ? float(g.stateFrames) / kFade : 1.0f);
}

// ---- the scene --------------------------------------------------------------------------------

void PlayEnter() { gPhase = 0, gFade = 0; }

// Behind the 3D scene: the background and the strip along the bottom.
void PlayDrawFirst() {
  drawCellLayer2(15, kWhite, kBehind, 0, 0, 480, 256);
  drawCellLayer2(16, kWhite, kBehind, 0, 256, 480, 16);
}

namespace {

void CreateGame() {
  // The directory must be set before the load, which gives only a file name.
  vlibSetDataDir("disc0:/PSP_GAME/USRDIR/digito/datasrc/menu/");
  gMenuTexture = vlibTextureRegistryGet()->Load("digito_menu01", "digito_menu01.gim");
  gWorld = new DigitoWorld();
  // The game works directly on the settings' save data, the same data DigitoStartAutoSave packs,
  // so its changes need no copying back.
  gGame = new TDigitoGame(&gView, &gameSettings.digito);
  gGame->Reset(1);
  fwLog("digito run mode=%d number=%d\n", gGame->mode, gGame->number + 1);
}

void DestroyGame() {
  delete gGame;
  // Clearing the pointer matters beyond this function: digitoGame then returns null and the save
  // code no longer draws a game.
  gGame = nullptr;
  delete gWorld;
  gWorld = nullptr;
  if (gMenuTexture >= 0) vlibTextureRegistryGet()->Release(gMenuTexture);
  gMenuTexture = -1;
}

}  // namespace

void PlayStep() {
  switch (gPhase) {
    case 0:
      if (gFade < kFade) {
        ++gFade;
        Black(float(gFade) / kFade);
        return;
      }
      CreateGame();
      gPhase = 1;
      return;
    case 1: {
      const vlibPadPublished& pad = kitPadRecords[0];
      if (gGame->Step(DigitoPad{true, pad.held, pad.pressed}) != 0) {
        // Follow comes after Step so that the 3D world and the 2D screen show the same frame of
        // the game.
        gWorld->Follow(*gGame);
        drawDigito(*gGame, gMenuTexture);
        return;
      }
      DestroyGame();
      // The game is gone and nothing else is drawn on this frame, so the screen is covered until
      // phase 2 takes over.
      Black(1);
      gPhase = 2;
      return;
    }
    default:
      // Starts from the 15 left by phase 0; the scene is handed over only once the black has fully
      // cleared.
      if (gFade > 0) --gFade;
      Black(float(gFade) / kFade);
      if (gFade > 0) return;
      gameLoop.nextScene = kSceneSetup;
      gameLoop.state = kStateInit;
      playBgmBank(0);
      return;
  }
}

void installPlayScene() {
  GameSceneRecord* r = gameLoop.record;
  // Clearing must come before the slots are filled, or it would remove them. The game is torn down
  // in PlayStep, so no leave callback is set here.
  fwClearRecord(r);
  r->slot[kSlotEnter6] = PlayEnter;
  r->slot[kSlotStep6] = PlayStep;
  r->slot[kSlotDrawFirst6] = PlayDrawFirst;
}
