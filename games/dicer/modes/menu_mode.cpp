// The main menu's rules: its phases and scene steps, the input of the active phase, the five
// wandering characters, the light trails along the grid and the plate overlay.
#include "games/dicer/modes/menu_mode.h"

#include <algorithm>
#include <cmath>

#include "engine/gu/vlibgu.h"
#include "engine/kit/kitsheet.h"
#include "engine/system/vlibdebug.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/se.h"
#include "games/dicer/field/field.h"
#include "games/dicer/modes/title_mode.h"
#include "games/dicer/play/camera.h"
#include "games/dicer/play/endflow.h"
#include "games/dicer/play/scene.h"
#include "games/dicer/screens/lines.h"
#include "platform/kernel/log.h"

MenuState menu;
MenuView menuView;

namespace {

constexpr float kPi = 3.14159265f;
// The items and the wander points lie on multiples of two cells, the ring waypoints on multiples
// of one.
constexpr float kCell = 1120.0f;           // world units between grid lines
constexpr float kFacingCamera = -1.2217305f;  // radians: -70 degrees
constexpr int kHoldFrames = 12;
constexpr int kSpreadFull = 30;
constexpr int kEndFrames = 3;
constexpr int kPlateSlideFull = 13;
constexpr int kPerformancePeriod = 115;  // frames
constexpr int kWalkCycleLast = 12;       // frames: a walk cycle is 13
constexpr int kMotionIdle = 0, kMotionWalk = 1, kMotionTrip = 2, kMotionStumble = 3, kMotionStopPose = 21;
// Two characters push apart when closer than 896. They stumble when the overlap passes 200, which
// means closer than 696.
constexpr float kCrowd = 896.0f, kCrowdStumble = 200.0f, kNear = 200.0f;  // world units
constexpr int kFeedbackAlpha = 208;

struct Item {
  const char* upper;
  const char* lower;  // Shift-JIS
  float x, z;         // world units: the item's floor point
  int mode;
};
// The order is fixed by use: the cursor indexes this table, the kItem constants name its rows, and
// ReadInput adds the cursor to the sound number and to kMenuPhaseLeaving. Moving a row means
// changing those too.
const Item kItems[kMenuItems] = {
    {"TRIAL  TRIAL  TRIAL  TRIAL  TRIAL  TRIAL    ",
     "\x83n\x83" "C\x83X\x83R\x83" "A\x82\xf0\x82\xcb\x82\xe7\x82\xa4\x8a\xee\x96\x7b\x83\x82\x81\x5b\x83h\x82\xc5\x82\xb7\x81" "B",
     -2240, 0, kModeTrial},
    {"BATTLE  BATTLE  BATTLE  BATTLE  BATTLE      ",
     "\x82P\x91\xce\x82P\x82\xc5\x91\xce\x90\xed\x82\xb7\x82\xe9\x83\x82\x81\x5b\x83h\x82\xc5\x82\xb7\x81" "B", 0, 0,
     kModeBattle},
    {"WARS  WARS  WARS  WARS  WARS  WARS  WARS    ",
     "\x8d\xc5\x91\xe5\x82T\x90l\x82\xc5\x97V\x82\xd7\x82\xe9\x91\xce\x90\xed\x83\x82\x81\x5b\x83h\x82\xc5\x82\xb7\x81" "B",
     2240, 0, kModeWars},
    {"PUZZLE  PUZZLE  PUZZLE  PUZZLE  PUZZLE      ",
     "\x83p\x83Y\x83\x8b\x82\xcc\x96\xe2\x91\xe8\x83N\x83\x8a\x83" "A\x82\xf0\x96\xda\x8ew\x82\xb7\x83\x82\x81\x5b\x83h\x82\xc5\x82\xb7\x81" "B",
     4480, 0, kModePuzzle},
    {"MANUAL  MANUAL  MANUAL  MANUAL  MANUAL      ",
     "\x97V\x82\xd1\x95\xfb\x82\xcc\x90\xe0\x96\xbe\x82\xf0\x8c\xa9\x82\xe9\x82\xb1\x82\xc6\x82\xaa\x82\xc5\x82\xab\x82\xdc\x82\xb7\x81" "B",
     0, 2240, kModeManual},
    {"OPTION  OPTION  OPTION  OPTION  OPTION      ",
     "\x83Q\x81\x5b\x83\x80\x82\xcc\x90\xdd\x92\xe8\x82\xf0\x95\xcf\x8dX\x82\xc5\x82\xab\x82\xdc\x82\xb7\x81" "B", 0,
     -2240, kModeOption},
};
constexpr int kItemBattle = 1, kItemWars = 2, kItemPuzzle = 3, kItemManual = 4, kItemOption = 5;

// A little under half a frame, a frame being 0.0167 seconds.
constexpr float kMotionOvershoot = 0.008f;  // seconds played past a motion's end
// The camera motion's sections in seconds: first entry, later entries, leaving.
constexpr float kCameraSections[3][2] = {{0.0f, 1.7333333f}, {4.1833334f, 4.65f}, {2.5166667f, 4.15f}};
constexpr int kCameraLeaving = 2;

struct CharStart {
  float x, z;
  int motion, wander;
};
// Characters 1 to 4 start on the very point their wander index names in kWander. Character 0 has
// an index too, but MenuCharUpdate sends it to the cursor's item instead.
const CharStart kCharStarts[kMenuChars] = {
    {0, 0, 21, 0}, {-2240, 2240, 22, 0}, {2240, 2240, 24, 2}, {2240, -2240, 25, 5}, {-2240, -2240, 23, 7}};
// Listed in order around the grid, so a small change of index in NewWander leads to a nearby point
// and not across the middle.
const float kWander[9][2] = {{-2240, 2240}, {0, 4480},     {2240, 2240}, {4480, 2240}, {4480, -2240},
                             {2240, -2240}, {0, -4480},    {-2240, -2240}, {-4480, 0}};
// Waypoints that lead character 0 around the centre. MenuRingWaypoint wraps its index with a bit
// mask, so a ring's count must be a power of two, here 4 and 16.
const float kInnerRing[4][2] = {{0, 1120}, {1120, 0}, {0, -1120}, {-1120, 0}};
const float kOuterRing[16][2] = {{1120, 4480},   {2240, 3360},   {5600, 2240},   {6720, 1120},
                                 {6720, -1120},  {5600, -2240},  {2240, -3360},  {1120, -4480},
                                 {-1120, -4480}, {-2240, -3360}, {-3360, -2240}, {-4480, -1120},
                                 {-4480, 1120},  {-3360, 2240},  {-2240, 3360},  {-1120, 4480}};
// The first 14 entries stay as they are; the last four are overwritten by Idle during play and put
// back by MenuInitMode. The two tables differ at indexes 4 and 13 only.
const int kTableA[18] = {6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 18, 19, 20, 17, 6, 9, 6, 9};
const int kTableB[18] = {6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 18, 19, 20, 5, 6, 9, 6, 9};
const float kSegmentAlpha[kMenuSegments] = {0.5f, 0.7f, 0.9f, 1.0f, 1.0f, 1.0f, 1.0f, 0.95f,
                                            0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.1f};

// Unit steps of the trail directions 1 +z, 2 +x, 3 -z, 4 -x.
const int kDirX[5] = {0, 0, 1, 0, -1}, kDirZ[5] = {0, 1, 0, -1, 0};

bool Alone() { return netRole == kNetAlone; }
int Sign() { return vlibRand(2) == 0 ? 1 : -1; }
// A wander index moved by 1 to `spread` places either way.
int NewWander(int index, int spread) { return (index + Sign() * (1 + int(vlibRand(spread))) + 9) % 9; }

void TakeWander(MenuChar& c, int index) {
  c.wander = index;
  c.targetX = kWander[index][0];
  c.targetZ = kWander[index][1];
}

void Turn(MenuChar& c, float heading, float rate) {
  // Folding the difference makes the turn take the short way: from 3.0 to -3.0 the raw -6.0
  // becomes 0.28, and at rate 0.06 the heading moves by 0.017 this frame.
  c.heading = MenuFold(c.heading + MenuFold(heading - c.heading) * rate);
}

// State 0 stands, 1 walks and 2 stumbles, as MenuCharUpdate chooses. Clearing finished matters: a
// flag left over from the old motion would end the new one at once.
void Motion(MenuChar& c, int state, int motion) {
  c.state = state;
  c.motion = motion;
  c.cycle = 0;
  c.finished = 0;
}

void PlayModel(int motion, int frames, float overshoot) {
  menuView.modelMotion = motion;
  menuView.modelStart = 0.0f;
  // With 0 frames the start and the end are both 0, which holds the first pose. MenuSceneUpdate
  // then does not advance the time, since motionEnd is not above 0.
  menuView.modelEnd = frames == 0 ? 0.0f : float(frames) / 60.0f + overshoot;
  // Goes up on each call, so that playing the same motion twice still shows as two plays.
  ++menuView.modelSerial;
  menu.motionTime = 0.0f;
  menu.motionEnd = menuView.modelEnd;
}

void PlayCamera(int section, bool held) {
  menuView.cameraStart = kCameraSections[section][0];
  // Held means that the end equals the start, so the camera stands at the section's first moment
  // until the section is played.
  menuView.cameraEnd = held ? kCameraSections[section][0] : kCameraSections[section][1];
  ++menuView.cameraSerial;
}

// The frames of the menu model's current motion so far, whole frames.
int MotionFrames() { return int(std::lround(menu.motionTime * 60.0f)); }

void MenuGridInit() { MenuGridSpread(menu.spread); }

void ActiveStart() {
  PlayModel(kMenuPhaseActive, 0, 0.0f);
  menu.phase = kMenuPhaseActive;
  // Step 3 has no case in SceneSteps, so the scene rests here until ReadInput sets step 4.
  menu.step = 3;
  for (int t = 0; t < kMenuTrails; ++t) MenuLightReset(t);
  for (int a = 0; a < kMenuChars; ++a) MenuCharInit(a);
  const Item& item = kItems[menu.cursor];
  MenuChar& c = menu.chars[0];
  // Must follow MenuCharInit, which puts character 0 at its start place. Here it is moved onto the
  // chosen item, so a return to the menu finds it where the cursor is.
  c.x = c.targetX = item.x;
  c.z = c.targetZ = item.z;
  menuView.cursorX = item.x;
  menuView.cursorZ = item.z;
  menu.frames = 0;
}

// Steps 0 to 2 bring the menu in: a hold, then the entry motion, then ActiveStart. Steps 4 to 6
// take it out: the leaving motion, a short wait and the mode change. One step is handled per call,
// and menu.phase says which motion is meant.
void SceneSteps() {
  switch (menu.step) {
    case 0:
      MenuGridInit();
      menu.delay = kHoldFrames;
      menu.step = 1;
      PlayModel(menu.phase, 0, 0.0f);
      PlayCamera(menu.phase, true);
      break;
    case 1:
      // Twelve calls count the delay down and the thirteenth starts the motion.
      if (menu.delay > 0) {
        --menu.delay;
        break;
      }
      PlayModel(menu.phase, kMenuMotionFrames[menu.phase], kMotionOvershoot);
      PlayCamera(menu.phase, false);
      menu.step = 2;
      break;
    case 2:
      // The grid needs 30 calls to close up on the first entry. Later entries do not clear spread,
      // so the grid is then already in place.
      if (menu.spread < kSpreadFull) MenuGridSpread(++menu.spread);
      if (MotionFrames() >= kMenuMotionFrames[menu.phase]) ActiveStart();
      break;
    case 4:
      PlayModel(menu.phase, kMenuMotionFrames[menu.phase], kMotionOvershoot);
      PlayCamera(kCameraLeaving, false);
      menu.step = 5;
      // The feedback switched on here is set back to 0 in step 6, before the mode changes. A new
      // way out of the leaving steps must do the same.
      vlibSetFrameFeedback(kFeedbackAlpha, -4, -4, 8, 8);
      break;
    case 5:
      if (MotionFrames() >= kMenuMotionFrames[menu.phase]) menu.endCount = kEndFrames, menu.step = 6;
      break;
    case 6:
      // From 3, two calls only count and the third goes on to the change.
      if (--menu.endCount > 0) break;
      vlibSetFrameFeedback(0, -4, -4, 8, 8);
      MODEchange();
      // Step 7 has no case, so MODEchange is called once even if the scene is updated again before
      // the mode is gone.
      menu.step = 7;
      break;
    default: break;
  }
}

void CursorMoved() {
  MessageSet(kItems[menu.cursor].upper, kItems[menu.cursor].lower);
  sePlay(3);
  // Starts at 1 because character 0 follows the cursor itself, while the four others set off for
  // new points at each move.
  for (int a = 1; a < kMenuChars; ++a) TakeWander(menu.chars[a], NewWander(menu.chars[a].wander, 4));
  menuView.cursorX = kItems[menu.cursor].x;
  menuView.cursorZ = kItems[menu.cursor].z;
}

// The direction keys of one frame, applied one after the other.
void MoveCursor(std::uint32_t pressed) {
  int& c = menu.cursor;
  // The lower limit keeps TRIAL from going below 0, and the upper one keeps the key from acting on
  // MANUAL and OPTION, which are not in the row.
  if ((pressed & kPadLeft) && c >= kItemBattle && c <= kItemPuzzle) --c;
  // MANUAL and OPTION have higher numbers than either limit, so right does nothing there. When not
  // alone the row ends at WARS.
  if ((pressed & kPadRight) && c < (Alone() ? kItemPuzzle : kItemWars)) ++c;
  if (!Alone()) return;
  // The column is MANUAL, BATTLE, OPTION from top to bottom, and it is entered and left through
  // BATTLE. Up and down pressed together on BATTLE go to MANUAL and back, which leaves the cursor
  // unchanged.
  if (pressed & kPadUp) c = c == kItemOption ? kItemBattle : c == kItemBattle ? kItemManual : c;
  if (pressed & kPadDown) c = c == kItemManual ? kItemBattle : c == kItemBattle ? kItemOption : c;
}

void ReadInput() {
  const std::uint32_t pressed = playerPads[0].pressed;
  // Tested before the circle, so cross wins when both are pressed. It changes mode at once,
  // without the leaving steps that a chosen item goes through.
  if (pressed & kPadCross) {
    sePlay(1);
    nextModeKind = kModeTitle;
    selectState.state = 0;
    MODEchange();
    return;
  }
  if (pressed & kPadCircle) {
    sePlay(5 + menu.cursor);
    // The sum gives each item its own leaving motion. Once the phase is no longer active,
    // MenuRunSubMenu stops reading input, so the choice cannot be changed.
    menu.phase = kMenuPhaseLeaving + menu.cursor;
    menu.step = 4;
    nextModeKind = kItems[menu.cursor].mode;
    return;
  }
  const int before = menu.cursor;
  MoveCursor(pressed);
  if (menu.cursor != before) CursorMoved();
}

void CharsStep() {
  ++menu.frames;
  for (int a = 0; a < kMenuChars; ++a) {
    MenuChar& c = menu.chars[a];
    ++c.cycle;
    if (c.motion == kMotionWalk) {
      // A walk repeats and raises finished once per 13 frames, which Walk uses as its moment to
      // decide. Other motions run on past their length and keep finished set until Motion clears
      // it.
      if (c.cycle > kWalkCycleLast) c.cycle = 0, c.finished = 1;
    } else if (c.cycle >= kMenuCharMotionFrames[c.motion]) {
      c.finished = 1;
    }
    MenuCharUpdate(a);
  }
  for (int a = 0; a < kMenuChars; ++a) {
    WalkerRecord& w = walkers[a];
    w.position[0] = menu.chars[a].x;
    w.position[2] = menu.chars[a].z;
    // Turns a heading, measured from +x towards +z, into the walker's own angle, which runs the
    // other way: the -70 degrees of kFacingCamera become -90 + 70 = -20.
    w.facing = MenuFold(-kPi / 2 - menu.chars[a].heading);
  }
}

// ---- Characters ----

void Crowd(int a, int i) {
  MenuChar& c = menu.chars[a];
  MenuChar& o = menu.chars[i];
  float dx = o.x - c.x, dz = o.z - c.z;
  const float d = std::sqrt(dx * dx + dz * dz);
  // The depth by which the two are inside the 896 limit: 296 at a distance of 600, and 0 from 896
  // on, where the rest changes nothing. Each pair meets here twice a frame, once from either
  // side's update.
  const float push = std::fmax(0.0f, kCrowd - d);
  if (push > kCrowdStumble) {
    // The state test lets a running stumble finish; without it the motion would restart in each
    // frame in which the two are still close.
    if (c.state != 2) Motion(c, 2, kMotionStumble);
    if (o.state != 2) Motion(o, 2, kMotionTrip);
    TakeWander(c, NewWander(c.wander, 4));
    TakeWander(o, NewWander(o.wander, 2));
  }
  // Skipped at a distance of 1 or less so that it cannot divide by zero. Two characters on the
  // same spot have a zero direction and get no push.
  if (d > 1.0f) dx /= d, dz /= d;
  o.pushX += dx * push * 0.1f, o.pushZ += dz * push * 0.1f;
  c.pushX -= dx * push * 0.1f, c.pushZ -= dz * push * 0.1f;
}

void Advance(MenuChar& c) {
  c.x += c.speed * std::cos(c.heading);
  c.z += c.speed * std::sin(c.heading);
}

void Idle(int a, float targetDistance) {
  MenuChar& c = menu.chars[a];
  // A finished motion leads to walking only if the target is more than 200 away; otherwise the
  // character stays and, with the next test, settles into the idle motion.
  if (c.finished && targetDistance > kNear) {
    Motion(c, 1, kMotionWalk);
  } else if (c.motion != kMotionIdle) {
    if (c.finished) Motion(c, 0, kMotionIdle);
  } else if (menu.frames % kPerformancePeriod == 0) {
    // The last four slots take copies of random slots, so a motion that is copied becomes more
    // likely in later picks.
    for (int k = 14; k < 18; ++k) {
      menu.tableA[k] = menu.tableA[vlibRand(18)];
      menu.tableB[k] = menu.tableB[vlibRand(18)];
    }
    // Character 0 is updated first and picks for the group, so characters that are idle in this
    // frame perform together. If it is not idle itself, the others use its earlier pick.
    if (a == 0) menu.pick = int(vlibRand(18));
    Motion(c, 0, a == 2 ? menu.tableB[menu.pick] : menu.tableA[menu.pick]);
  }
  Turn(c, kFacingCamera, 0.06f);
}

void Walk(int a, const float* target) {
  MenuChar& c = menu.chars[a];
  const float position[2] = {c.x, c.z};
  float p[2];
  if (a == 0) MenuRingWaypoint(kInnerRing, 4, target, position, p);
  else MenuRingWaypoint(kOuterRing, 16, target, position, p);
  const float dist = std::hypot(p[0] - c.x, p[1] - c.z);
  // The distance left before the 200 zone around the waypoint. Inside that zone the character
  // turns to the camera instead of to the waypoint.
  const float l = std::fmax(0.0f, dist - kNear);
  c.targetHeading = dist > kNear ? std::atan2(p[1] - c.z, p[0] - c.x) : kFacingCamera;
  const float turn = MenuFold(c.targetHeading - c.heading);
  Turn(c, c.targetHeading, 0.06f);
  if (l > 400.0f) {
    // Full speed 80 needs l of 800 or more and a straight heading. A turn of 45 degrees halves it
    // and 90 or more makes it 0, so the character slows and turns instead of walking a wide arc.
    // Speed closes 5 percent of the gap per frame, so 4 in the first frame from rest.
    const float wanted = std::fmin(l * 0.1f, 80.0f) * std::fmax(0.0f, 1.0f - std::fabs(turn) * 2.0f / kPi);
    c.speed += (wanted - c.speed) * 0.05f;
    Advance(c);
  } else {
    // Within 600 of the waypoint the speed is not used: the character covers a tenth of the
    // remaining way per frame and so settles without overshooting.
    c.x += (p[0] - c.x) / 10.0f;
    c.z += (p[1] - c.z) / 10.0f;
  }
  // What follows is decided once per walk cycle, not per frame, which keeps the random stumbles
  // rare.
  if (!c.finished) return;
  c.finished = 0;
  const float after = MenuFold(c.targetHeading - c.heading);
  const bool trips = vlibRand(4) == 0;
  // One chance in four, and only while the character still looks more than 90 degrees away from
  // where it is going.
  if (trips && std::fabs(after) > kPi / 2) return Motion(c, 2, kMotionTrip);
  if (vlibRand(8) == 0 && c.speed > 50.0f) return Motion(c, 2, kMotionStumble);
  if (dist < kNear) {
    // Cleared so that the next walk starts from rest and not with the speed it had on arrival.
    c.speed = 0.0f;
    Motion(c, 0, kMotionStopPose + a);
  }
}

void Stumble(MenuChar& c) {
  c.targetHeading = kFacingCamera;
  Turn(c, kFacingCamera, 0.05f);
  // The character slides on with 5 percent less speed per frame, then returns to walking, where
  // Walk decides whether it has arrived.
  c.speed *= 0.95f;
  Advance(c);
  if (c.finished) Motion(c, 1, kMotionWalk);
}

// ---- Trails ----

void SegmentPlace(MenuSegment& s, float x, float z) {
  s.position[0] = x;
  s.position[1] = 60.0f;
  s.position[2] = z;
  s.yaw = kDirX[s.direction] != 0 ? -kPi / 2 : 0.0f;
  s.cornerX = s.cornerZ = 0.0f;
}

struct Corner {
  int from, to;
  float yaw;  // radians
  float x, z;  // world units
};
// One row for each right-angled turn, two per direction. Going straight on or back has no row, and
// TurnCorner then leaves the segment as it was.
const Corner kCorners[8] = {{1, 2, kPi / 4, 35, -35},  {1, 4, -kPi / 4, -35, -35}, {2, 1, kPi / 4, -35, 35},
                            {2, 3, -kPi / 4, -35, -35}, {3, 4, kPi / 4, -35, 35},  {3, 2, -kPi / 4, 35, 35},
                            {4, 3, kPi / 4, 35, -35},  {4, 1, -kPi / 4, 35, 35}};

void TurnCorner(MenuSegment& s, int from) {
  for (const Corner& c : kCorners)
    if (c.from == from && c.to == s.direction) s.yaw = c.yaw, s.cornerX = c.x, s.cornerZ = c.z;
}

// One frame of segment j; the segment ahead has already moved this frame.
void SegmentStep(MenuTrail& t, int j) {
  MenuSegment& s = t.segments[j];
  // The corner shift, and the slanted yaw with it, lasts only for the frame in which the segment
  // turns; the next step clears both.
  s.cornerX = s.cornerZ = 0.0f;
  if (s.direction < 1 || s.direction > 4) {
    platform::logf("dicer: menu.cpp MenuLight ?");
    return;
  }
  s.position[0] += t.step * float(kDirX[s.direction]);
  s.position[2] += t.step * float(kDirZ[s.direction]);
  s.yaw = kDirX[s.direction] != 0 ? -kPi / 2 : 0.0f;
  if (--s.countdown > 0) return;
  s.gx += kDirX[s.direction];
  s.gz += kDirZ[s.direction];
  // Set exactly onto the grid line, so that the rounding of 12 or 14 added steps does not build up
  // over a long run.
  if (kDirX[s.direction] != 0) s.position[0] = float(s.gx) * kCell;
  else s.position[2] = float(s.gz) * kCell;
  // Segment 1 is two frames behind and has not stepped yet, so it still holds the direction in
  // which the head crossed this cell.
  const int from = j == 0 ? t.segments[1].direction : s.direction;
  // The head goes left, straight or right but never back: direction 1 can become 4, 1 or 2, not 3.
  // The others copy the segment ahead, which turned at this same crossing two frames earlier, so
  // the trail follows its head.
  s.direction = j == 0 ? (s.direction + int(vlibRand(3)) + 2) % 4 + 1 : t.segments[j - 1].direction;
  if (s.direction != from) TurnCorner(s, from);
  s.countdown = t.cellFrames;
}

bool HeadOutside(const MenuTrail& t) {
  float screen[2] = {};
  kitProjectToScreen(t.segments[0].position, screen);
  // Only the head is tested, with a margin around the screen. When it is out, MenuLight restarts
  // the whole trail, tail included.
  return screen[0] < -120.0f || screen[0] > 600.0f || screen[1] < -50.0f || screen[1] > 372.0f;
}

}  // namespace

// Takes off or adds one full turn at most, so the input must lie within three half turns either
// way. The difference of two folded angles does.
float MenuFold(float angle) {
  if (angle < -kPi) return angle + 2 * kPi;
  if (angle > kPi) return angle - 2 * kPi;
  return angle;
}

void MenuGridSpread(int n) {
  // Distance still to go: 30 at spread 0 and 0 when the grid is complete. At spread 15 the first
  // set is still 11000 units away and the second 12500.
  const float far = float(kSpreadFull - n);
  for (int i = 0; i < 30; ++i) {
    menuView.grid[i][0] = float(10 - i) * kCell;
    menuView.grid[i][1] = far * 22000.0f / 30.0f + float(10 - i) * 500.0f;
  }
  for (int k = -10; k < 20; ++k) {
    // The second set fills entries 30 to 59, as k starts at -10.
    menuView.grid[40 + k][0] = -far * 25000.0f / 30.0f - float(k) * 500.0f;
    menuView.grid[40 + k][1] = float(k) * kCell;
  }
}

void MenuRingWaypoint(const float (*ring)[2], int count, const float* target, const float* position, float* out) {
  int b = 0, c = 0;
  float nearTarget = 1000000.0f, nearPosition = 1000000.0f;
  for (int k = 0; k < count; ++k) {
    const float dt = std::hypot(ring[k][0] - target[0], ring[k][1] - target[1]);
    const float dp = std::hypot(ring[k][0] - position[0], ring[k][1] - position[1]);
    if (dt < nearTarget) nearTarget = dt, b = k;
    if (dp < nearPosition) nearPosition = dp, c = k;
  }
  const float toTarget = std::hypot(target[0] - position[0], target[1] - position[1]);
  // The ring is left when both ends share their nearest waypoint, or when the target is closer
  // than the ring itself. Otherwise the walker would make a detour.
  if (b == c || nearPosition > toTarget) {
    out[0] = target[0], out[1] = target[1];
    return;
  }
  const int step = b - c;
  int direction = step > 0 ? 1 : -1;
  // More than half the ring means that the other way is shorter: from waypoint 1 to 14 of 16 the
  // step is 13, so it goes down through 0 and 15.
  if (std::abs(step) > count / 2) direction = -direction;
  // The mask wraps both ends, -1 to 15 and 16 to 0 in a ring of 16.
  const int next = (c + direction) & (count - 1);
  out[0] = ring[next][0], out[1] = ring[next][1];
}

void MenuCharInit(int a) {
  MenuChar& c = menu.chars[a];
  c = MenuChar{};
  c.x = kCharStarts[a].x;
  c.z = kCharStarts[a].z;
  TakeWander(c, kCharStarts[a].wander);
  c.heading = 4.712389f;
  c.targetHeading = 4.3633237f;
  c.motion = kCharStarts[a].motion;
}

void MenuCharUpdate(int a) {
  MenuChar& c = menu.chars[a];
  // Crowding comes first because it can change this character's state and target, which the lines
  // below then use in the same frame.
  for (int i = 0; i < kMenuChars; ++i)
    if (i != a) Crowd(a, i);
  c.x += c.pushX, c.z += c.pushZ;
  // A push fades by a fifth per frame, so a single push of 10 moves the character 50 units in all.
  c.pushX *= 0.8f, c.pushZ *= 0.8f;
  // Keeps the wanderers from heading for one point. Character 0 is not compared against, since its
  // index is not where it goes.
  for (int j = 1; j < kMenuChars; ++j)
    if (j != a && menu.chars[j].wander == c.wander) TakeWander(c, NewWander(c.wander, 4));
  const float target[2] = {a == 0 ? kItems[menu.cursor].x : c.targetX, a == 0 ? kItems[menu.cursor].z : c.targetZ};
  switch (c.state) {
    case 0: return Idle(a, std::hypot(target[0] - c.x, target[1] - c.z));
    case 1: return Walk(a, target);
    default: return Stumble(c);
  }
}

void MenuLightReset(int trail) {
  MenuTrail& t = menu.trails[trail];
  // Either 12 or 14, and it must be even: segments follow two frames apart, so their countdowns
  // have to land exactly on the cell length.
  t.cellFrames = 12 + 2 * int(vlibRand(2));
  t.step = kCell / float(t.cellFrames);
  // Stays set until MenuSceneUpdate has called MenuScenePlace, so the placing sees the restart
  // once.
  t.reset = 1;
  MenuSegment& head = t.segments[0];
  head.gx = int(vlibRand(8)) - 4;
  head.gz = int(vlibRand(8)) - 4;
  head.direction = 1 + int(vlibRand(4));
  head.countdown = t.cellFrames;
  SegmentPlace(head, float(head.gx) * kCell, float(head.gz) * kCell);
  for (int j = 1; j < kMenuSegments; ++j) {
    const MenuSegment& ahead = t.segments[j - 1];
    MenuSegment& s = t.segments[j];
    s.direction = head.direction;
    s.countdown = ahead.countdown + 2;
    s.gx = ahead.gx, s.gz = ahead.gz;
    // A countdown beyond the cell means that the segment is still in the cell behind. With 12
    // frames, segment 1 gets 2 there, segment 6 gets 12, and segment 7 goes back one more cell
    // with 2.
    if (s.countdown > t.cellFrames) {
      s.countdown = 2;
      s.gx -= kDirX[s.direction], s.gz -= kDirZ[s.direction];
    }
    SegmentPlace(s, ahead.position[0] - 2 * t.step * float(kDirX[s.direction]),
                 ahead.position[2] - 2 * t.step * float(kDirZ[s.direction]));
  }
}

void MenuLight() {
  for (int trail = 0; trail < kMenuTrails; ++trail) {
    MenuTrail& t = menu.trails[trail];
    for (int j = 0; j < kMenuSegments; ++j) SegmentStep(t, j);
    if (HeadOutside(t)) MenuLightReset(trail);
  }
}

void MenuReset() {
  // With the first phase set, the next MenuInitMode leaves phase and step alone, and the full
  // entry with the spreading grid plays again.
  menu.phase = kMenuPhaseFirst;
  menu.step = 0;
  menu.spread = 0;
}

void MenuInitMode() {
  ModeRecord& r = modeRecords[kModeMenu];
  ModeRecordFill(&r, 7, 7, 1, 1, 0);
  r.cameraPreset = 6;
  r.subMenu = MenuRunSubMenu;
  r.overlay = MenuAddPrintMenu;
  r.exit = MenuExit;
  // Any phase left from an earlier visit, active or leaving, becomes the later entry, which must
  // begin again at step 0.
  if (menu.phase != kMenuPhaseFirst) menu.phase = kMenuPhaseLater, menu.step = 0;
  CameraSetPreset(r.cameraPreset);
  sceneMask = 0x200;
  menu.plateSlide = 0;
  // The cursor is kept between visits, but PUZZLE, MANUAL and OPTION cannot be reached when not
  // alone, so it moves to BATTLE. This has to come before MessageInit, which shows the cursor's
  // text.
  if (!Alone() && menu.cursor >= kItemPuzzle) menu.cursor = kItemBattle;
  for (int k = 0; k < 18; ++k) menu.tableA[k] = kTableA[k], menu.tableB[k] = kTableB[k];
  MessageInit(kItems[menu.cursor].upper, kItems[menu.cursor].lower);
  bgmPlay(1);
}

void MenuRunSubMenu() {
  RandomInt(1);
  // The leaving phases are numbered upwards from this one, so the test covers the phases of all
  // six items. The plate slides back out with the same counter that brought it in.
  if (menu.phase >= kMenuPhaseLeaving) {
    if (menu.plateSlide > 0) --menu.plateSlide;
    return;
  }
  if (menu.phase != kMenuPhaseActive) return;
  if (menu.plateSlide < kPlateSlideFull) ++menu.plateSlide;
  // Input goes first, so the characters head for a newly chosen item in the same frame.
  ReadInput();
  CharsStep();
  MenuLight();
}

void MenuAddPrintMenu(vlib::graphics::v2dBase*) {
  const float s = kSlideOffsets[std::min(menu.plateSlide, kSlideTable - 1)];  // the last steps are all 0
  const vlibPictureSheet* sheet = modeRecord != nullptr ? modeRecord->sheetA : nullptr;
  if (sheet != nullptr) {
    vlibPictureSheet::DrawCell(sheet, Alone() ? 2 : 3, 0, 327 + s, 20);
    if (Alone()) vlibPictureSheet::DrawCell(sheet, 0, 0, 333 + s, 26);
    else vlibPictureSheet::DrawCell(sheet, 1, 0, 348 + s, 27);
  }
  MessageUpdate();
  MessageDraw();
}

void MenuExit() {
  MenuSceneHide(true);
  bgmStop();
}

void MenuSceneUpdate() {
  if (menu.motionEnd > 0.0f && menu.motionTime < menu.motionEnd) menu.motionTime += 1.0f / 60.0f;
  SceneSteps();
  // Read after SceneSteps, so the view turns active in the same update in which ActiveStart ran.
  menuView.active = menu.phase == kMenuPhaseActive;
  menuView.cap = menuView.active && !Alone();
  MenuScenePlace();
  // Cleared only after MenuScenePlace; clearing earlier would hide the restarts from it.
  for (MenuTrail& t : menu.trails) t.reset = 0;
}
