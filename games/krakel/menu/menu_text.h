// The menus' text pool: one text area of the engine's default text node per string, reset every
// frame. Texts are Shift-JIS.
#pragma once

void MenuTextCreate();
void MenuTextReset();
// White text centred on the screen's width at row y, in cells of cellWidth (a full-width
// character) by cellHeight pixels.
void MenuTextPutScreenCenter(const char* text, int y, int cellWidth, int cellHeight, int spacing);
