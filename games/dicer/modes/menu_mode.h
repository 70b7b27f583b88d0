// The main menu: six items (TRIAL, BATTLE, WARS, PUZZLE on a row, MANUAL above BATTLE and OPTION
// below it) over a 3D scene of a floor grid, five wandering characters, six light trails and a
// cursor model, with a plate sliding in at the top right and the two message lines. The rules
// here only fill `menu` and `menuView`; the scene code (play/menu_scene.cpp) turns the view into
// models every frame, so the rules run without any model loaded.
#pragma once

#include "games/dicer/app/modes.h"

constexpr int kMenuItems = 6;
constexpr int kMenuChars = 5;
constexpr int kMenuTrails = 6, kMenuSegments = 16;
constexpr int kMenuGridLines = 60;

enum : int { kMenuPhaseFirst = 0, kMenuPhaseLater = 1, kMenuPhaseActive = 2, kMenuPhaseLeaving = 3 };

struct MenuChar {
  float x, z;            // world units
  float pushX, pushZ;    // world units per frame
  float targetX, targetZ;  // world units
  int wander;            // 0 to 8
  float heading;         // radians, 0 = +x, toward +z
  float targetHeading;   // radians
  float speed;           // world units per frame
  int state;             // 0 idle, 1 walking, 2 stumbling
  int cycle;             // frames of the current motion
  int finished;          // 1 once the current motion has played through
  int motion;            // the character model's motion index
};

struct MenuSegment {
  int gx, gz;          // grid node, cells
  float position[3];   // world units
  int direction;       // 1 +z, 2 +x, 3 -z, 4 -x
  int countdown;       // frames to the next node
  float yaw;           // radians
  float cornerX, cornerZ;  // world units, only on the frame the segment turns
};

struct MenuTrail {
  int cellFrames;  // frames a segment takes over one grid cell: 12 or 14
  float step;      // world units per frame
  int reset;       // 1 until the segments have taken their alphas
  MenuSegment segments[kMenuSegments];
};

struct MenuState {
  int cursor = 1;   // 0 to 5; BATTLE at first, kept across visits
  int phase;        // kMenuPhase*, 3 + item while leaving
  int step;         // 0 to 7
  int delay;        // frames held before the flight
  int endCount;     // frames after the leaving motion
  int spread;       // 0 to 30: the grid sliding together
  int plateSlide;   // 0 to 13
  int frames;       // frames of the active phase
  float motionTime;  // seconds the menu model's current motion has played
  float motionEnd;   // seconds at which the current motion stops
  MenuChar chars[kMenuChars];
  MenuTrail trails[kMenuTrails];
  int pick;          // performance table index
  int tableA[18], tableB[18];
};
extern MenuState menu;

// What the scene shows this frame; the scene code writes it into the models.
struct MenuView {
  int modelMotion;        // the menu model's motion (its index is the phase)
  float modelStart, modelEnd;  // seconds of its section
  int modelSerial;        // goes up each time a motion is started
  float cameraStart, cameraEnd;  // seconds of the camera motion's section; equal while held
  int cameraSerial;       // goes up each time a section is started
  float grid[kMenuGridLines][2];  // world units: x, z of each line
  int active;             // 1: cursor, characters and trails shown
  int cap;                // 1: the cap model shown over the cursor
  float cursorX, cursorZ;  // world units
};
extern MenuView menuView;

void MenuInitMode();
void MenuRunSubMenu();
void MenuAddPrintMenu(vlib::graphics::v2dBase* layer);
void MenuExit();
void MenuReset();
void MenuSceneUpdate();

// The grid lines at spread n (0 far off, 30 the floor grid).
void MenuGridSpread(int n);
void MenuLightReset(int trail);
void MenuLight();
void MenuCharInit(int a);
void MenuCharUpdate(int a);
// The ring point to walk to next from `position` toward `target` (count 4 or 16).
void MenuRingWaypoint(const float (*ring)[2], int count, const float* target, const float* position, float* out);
// Folds an angle into -pi..pi.
float MenuFold(float angle);

