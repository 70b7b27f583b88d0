// The save-result dialog of the small games: the module's message texts (shooting's, the number
// puzzle's with its own title line) over the kit's save-result loop, and the message shown over
// the redrawn screen.
#pragma once

namespace vlib::graphics {
class v3dWorld;
}

// Follows the save dialog started by the game to its end and answers its result (kSaveAnswer*,
// engine/kit/kitsaveloop.h); outResult (may be null) gets the last poll result.
int saveResultDialog(vlib::graphics::v3dWorld* world, int ask, int isLoad, int* outResult);
// The system's delete dialog for the module's save data over a black screen, its result answered as
// a plain message, the screen drawn again afterwards (the kit's DicerDeleteSave with these texts).
int saveDeleteDialog(vlib::graphics::v3dWorld* world);
// Redraws the screen behind the dialog and shows the Shift-JIS text with OK (buttons 0) or yes and
// no (2), the world running each frame until it closes; the button is stored in outAnswer.
void showSaveMessage(const char* text, int buttons, int* outAnswer);
// The game's line saying that it has no save data (messages 7 and 16; UTF-8).
void saveDialogSetTitleLine(const char* utf8);
// The game object's draw, used for the redraw while the object exists (null: the scene's draws).
void saveDialogSetObjectDraw(void (*draw)());
// The module's message of an index 1..21 (Shift-JIS); "" outside.
const char* saveMessage(int index);
