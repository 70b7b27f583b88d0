// The setup screens (scene 1) of the small games: the page state, the slide that opens and closes
// each page, the page moves, the handler pattern and the help line, run over one game's pages.
// A module selects its game's pages once (`fwSetupSelect`), calls `initSettings` from its
// one-time initialisation and installs `enterSetupScene` as scene 1's set-up.
#pragma once

#include <cstdint>

#include "games/framework/setup/settings.h"

struct SetupState {
  std::int32_t leaving;        // 1 from a leave decision until its closing slide has ended
  std::int32_t pageCursor[7];  // the highlighted entry of pages 0 to 6
  std::int32_t listRow;        // page 2's highlight row while its list scrolls
  std::int32_t valueRow;       // the sub-item value page's highlight row while it scrolls
  std::int32_t page;           // the page shown
  std::int32_t pagePending;    // 1 while a page switch waits for the end of the closing slide
  std::int32_t nextPage;
  std::int32_t slideCounter;   // 0..15 steps, one a frame
  std::int32_t slideDirection; // +1 opening, -1 closing, 0 at rest
  std::int32_t startChoice;    // the start confirmation: 0 "はい", 1 "いいえ"
  std::int32_t valueCount;     // entries of the sub-item value page, set when it opens
};
extern SetupState setupState;

constexpr int kSlideOpenSteps = 15;   // frames
constexpr int kSlideCloseStart = 14;  // the closing slide takes 14 frames
constexpr int kSlideOffsetCount = 14;
// The kit's slide offsets (pixels) by counter; a game registers it as its kit layout table B.
extern const float fwSlideOffsets[kSlideOffsetCount];

constexpr int kSetupPages = 9;  // pages 0..8 (table tennis's client lobby is page 8)

// One game's setup pages: its page handlers and tables (setup_pages.cpp, setup_rank.cpp).
struct FwSetupGame {
  const char* name;
  std::int32_t startEntry;   // the top page's start entry
  std::int32_t confirmPage;  // the start confirmation's page number
  std::int32_t confirmSe, cancelSe, cursorSe;
  int (*se)(int index);      // the game's sound-effect call
  int (*repeat)();           // its up/down auto-repeat: 1 up, 3 down, 0 none
  void (*handlers[kSetupPages])();  // by page; null: the page reads no keys
  int (*helpIndex)();        // the help-line index of the current page and cursor
  const char* const* help;   // help texts (UTF-8 source) by index
  std::int32_t helpCount;
  void (*init)();            // initSettings of the game
  void (*draw)();            // the pages, panel and lists
  void (*background)();      // first draw
  void (*leave)();           // the scene's leave callback (null: none)
  // Optional (null: the template's behaviour).
  void (*sceneSetup)() = nullptr;     // after the scene set-up's resets
  void (*enter)() = nullptr;          // the enter callback's first step
  std::uint32_t (*pressed)() = nullptr;   // the pressed word (null: the kit's pad record 0)
  void (*setHelpText)(const char* sjis) = nullptr;  // null: the help line's ticker
  // The help line scrolls in the small games' ticker (a fixed gap between its copies, a fast
  // start, only the visible characters written) in place of the kit's.
  bool smallTicker = false;
  void (*drawHelpLine)() = nullptr;  // null: the ticker's own step and draw
};
extern const FwSetupGame fwSetupDarts, fwSetupPebblo, fwSetupVeil, fwSetupCard, fwSetupBowling,
    fwSetupBlock, fwSetupDigito, fwSetupShooting, fwSetupTablespin;

// What the pages need from the game itself: the save-data deletion of block and the number
// puzzle, and the card game's results (0 wins, 1 losses, 2 draws). Null members are skipped.
struct FwSetupLinks {
  int (*deleteSaveData)() = nullptr;
  int (*cardCount)(int which) = nullptr;
  // Shooting's best score of a mode (0 one minute, 1 three minutes) and its packed date
  // (year x 65536 + month x 256 + day); 0 when the mode has no record.
  int (*shootingRecord)(int mode, std::int32_t* score, std::uint32_t* date) = nullptr;
  // Table tennis's best run of wins in mode k = match length + 2 x difficulty.
  int (*tablespinStreak)(int mode) = nullptr;
  // Table tennis: whether settings or records differ from the saved copy, and the save.
  int (*recordsChanged)() = nullptr;
  void (*saveRecords)() = nullptr;
};
extern FwSetupLinks fwSetupLinks;

void fwSetupSelect(const FwSetupGame* game);
const FwSetupGame& fwSetupGame();

void initSettings();
void enterSetupScene();

void startSlideIn();
void startSlideOut();
void stepSlideCounter();
int isSlideFinished();
void reverseSlide();
// The panel's slide offset (pixels) at the current counter.
float setupPanelOffset();
void setteiHelpIndex();
// The update callback: one step of the page mechanism.
void setupUpdate();

// Page moves.
void setupSlideTo(int page);
void setupGoTo(int page);
void setupLeaveTo(int scene);

// The handler pattern's key of this frame: circle first, then the cursor keys, then cross.
enum SetupKey : int { kKeyNone, kKeyConfirm, kKeyUp, kKeyDown, kKeyCancel };
SetupKey setupReadKey();
// The help line's ticker, the kit's or the small games' variant as the game uses: its reset and a
// new text (setupDrawHelpLine steps and draws it).
void setupTickerReset();
void setupTickerText(const char* sjis);
// The pressed word of the game's pad record.
std::uint32_t setupPressed();
void setupCue(int index);
// `value` moved by `step` with wrap-around in 0..count-1.
int setupWrap(int value, int step, int count);
// Cursor wrap for up/down on a list of `count` entries (the row follows where given), with the
// cursor cue and the help line.
void setupMoveCursor(SetupKey key, std::int32_t* cursor, int count);
// The start confirmation: "はい" leaves to play, "いいえ" and cross go back to the top page at once,
// left and right toggle the choice (cursor cue, the help line unchanged).
void setupConfirmPage();
// After a confirm or cancel action: the help line again unless a slide or the leave started.
void setupAfterAction();
