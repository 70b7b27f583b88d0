// The number puzzle's play scene on the framework: the scene record, the fade around the game
// object, the screen it draws (board, operator column, expression row, cursor, heads-up display,
// menus and messages from the menu picture), and its save data on the Memory Stick.
#pragma once

#include <array>
#include <string>

#include "games/digito/play/digito_rules.h"

// Scene 2's set-up: enter PlayEnter, step PlayStep, first draw PlayDrawFirst.
void installPlayScene();
void PlayEnter();
void PlayStep();
void PlayDrawFirst();

// The game object of the running play scene (null outside a run).
TDigitoGame* digitoGame();
// Draws the run's 2D screen over the 3D scene from the menu picture (texture index; -1: only the
// plain rectangles): HUD, menu and message windows.
void drawDigito(const TDigitoGame& game, int menuTexture);
int digitoMenuTexture();
// What the result menu tells of the finished run, two UTF-8 lines in the rankings' words: the
// score and level (ENDLESS) or the question reached (CHALLENGE) with the time, then the place the
// rankings gave the run.
std::array<std::string, 2> digitoResultLines(const TDigitoGame& game);

// Save data "QRTZ40029-05": read at start-up, written when records change, deleted from setup.
int DigitoStartLoad();
int DigitoStartAutoSave();
int DigitoStartDelete();
// The framework's hook form of the load.
void digitoLoadHook();
