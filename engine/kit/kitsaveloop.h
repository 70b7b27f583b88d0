// The loop that follows a save, load or delete request through the system save dialog, frame by
// frame, and turns its result into the module's message and a small answer code. The modules
// give their own message texts and the redraw behind the message dialog.
#pragma once

#include <cstdint>

namespace vlib::graphics {
class v3dWorld;
}

// Answer codes.
enum : int {
  kSaveAnswerNone = 0,      // nothing to answer
  kSaveAnswerGoOn = 1,      // yes to going on without the data
  kSaveAnswerRetry = 2,     // no to that (try again); also a cancelled request
  kSaveAnswerDelete = 3,    // yes to deleting data
  kSaveAnswerKeep = 4,      // no to deleting data
};
constexpr int kSaveNoticeFrames = 30;  // frames the Memory Stick notice stays up at least
enum : int { kSaveButtonsOk = 0, kSaveButtonsYesNo = 2 };

// What a module gives the loop.
struct kitSaveDialog {
  // The module's Shift-JIS message of an index (1..21).
  const char* (*message)(int index);
  // Shows a message with OK or yes and no over the module's redrawn screen, frames running, until
  // it closes; stores the button pressed (1 yes or OK, 2 no).
  void (*show)(const char* text, int buttons, int* button);
  // Set while the Memory Stick notice is up; the loop holds it for kSaveNoticeFrames.
  std::int32_t* noticeShown;
  // Called after each frame the dialog runs, with the count of frames so far (may be null).
  void (*frame)(int frames) = nullptr;
  // Draws the module's screen again after a dialog (may be null).
  void (*redraw)() = nullptr;
};

// Polls the dialog once a frame (one world frame while it runs) and answers its result. ask 1
// asks the player whether to go on; isLoad picks the load texts. outResult (may be null) gets the
// last poll. An unknown poll result ends the loop with answer 0; it is logged and passed on in
// outResult, so that a load can insist on 1.
int kitSaveResultDialog(const kitSaveDialog& dialog, vlib::graphics::v3dWorld* world, int ask, int isLoad,
                        int* outResult);
// The answer to a poll result without polling: the message of that result, asked as above (for a
// result the module decides itself, such as data that loaded but does not fit).
int kitSaveResultAnswer(const kitSaveDialog& dialog, int poll, int ask, int isLoad);

// The system's delete dialog for the module's save data (request kind 7, no game name) over a
// black screen, its result answered as a plain message; the module's screen is drawn again
// afterwards. Shared by the dice puzzle and table tennis. Answers 0.
int DicerDeleteSave(const kitSaveDialog& dialog, vlib::graphics::v3dWorld* world);

// The Memory Stick notice that the load and save loops keep up: a translucent blue box
// {20, 100, 440, 72} (layer 0) with the kind's caption (0 loading, 1 saving) at (36, 106) and the
// line asking not to take the stick out at (36, 150). The module gives its captions and its text
// writer, which draws 16 by 16 glyphs at full alpha (a fading screen must not fade the notice).
struct kitMemoryStickNotice {
  const char* captions[2];                            // Shift-JIS
  void (*write)(const char* sjis, float x, float y);  // pixels
};
void kitDrawMemoryStickNotice(const kitMemoryStickNotice& notice, int kind);
