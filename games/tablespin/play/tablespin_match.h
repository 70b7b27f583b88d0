// The table-tennis match record and its rules: the rally states, scoring of points, games and
// matches, the serve order, the win streak, the ball's flight along its table-driven arcs, the
// shots and the computer player. Nothing here touches the world or the pad: the module fills the
// two pad records each frame and answers the hooks (sounds, traces, swing motions, the afterimage
// and the hit spark), so the whole match runs in a test without a screen. Random numbers all come
// from the game kit's Mersenne Twister, which both consoles of a match seed alike.
#pragma once

#include <cstdint>

// Pad bits the match reads.
constexpr std::uint32_t kTsPadStart = 0x0008, kTsPadUp = 0x0010, kTsPadRight = 0x0020,
                        kTsPadDown = 0x0040, kTsPadLeft = 0x0080, kTsPadTriangle = 0x1000,
                        kTsPadCircle = 0x2000, kTsPadCross = 0x4000;
constexpr std::uint32_t kTsPadServeKeys = kTsPadTriangle | kTsPadCircle | kTsPadCross;

// Play modes (the framework's): one console against the computer, or two consoles.
enum : int { kTsSingle = 0, kTsHost = 11, kTsClient = 12 };
// Who acts: 1P, a human 2P on the other console, the computer as 2P.
enum : int { kTsWho1P = 0, kTsWhoHuman2P = 1, kTsWhoCom = 2 };
// Shot types: the even rows of the trajectory table; the class of a ball is its type / 2.
enum : int { kTsDrive = 0, kTsCut = 2, kTsSmash = 4, kTsChance = 6, kTsOut = 8, kTsNet = 10 };
// The states of the rally step.
enum : int {
  kTsMatchIntro = 0, kTsServerRoulette = 1, kTsGameIntro = 2, kTsStartCaption = 3,
  kTsServeSetup = 4, kTsServeWait = 5, kTsToss = 6, kTsTossAir = 7, kTsRally = 8, kTsPoint = 9,
  kTsScoreCheck = 10, kTsGameWon = 11, kTsMatchWon = 12, kTsPause = 13
};
// visibleFlags bits.
enum : int { kTsShowBack = 1, kTsShowTable = 2, kTsShowBall = 4, kTsShowPlayers = 8 };

// How long the timed states last (frames at 30 a second).
constexpr int kTsMatchIntroFrames = 121, kTsRouletteFrames = 136, kTsGameIntroFrames = 73,
              kTsStartCaptionFrames = 61, kTsPointFrames = 31, kTsGameWonFrames = 91,
              kTsMatchWonFrames = 201, kTsPauseCloseFrames = 5;
// Frames before an unpressed serve goes off by itself (the state's last frame serves).
constexpr int kTsHumanServeFrames = 151, kTsComServeFrames = 31;
constexpr int kTsMaxStreak = 999;
constexpr int kTsAfterimageAlpha = 208;  // alpha 0..255 of the smash afterimage
constexpr int kTsSmashEffectFrames = 8;

struct TsPad {
  std::uint32_t held = 0, pressed = 0;
};

// One path of the ball: a row of the trajectory table bent to its length, and its frame count.
struct TsPath {
  float knots[4] = {};    // distances along the flight (world units)
  float heights[4] = {};  // path heights above the table top (world units)
  float speed = 0;        // frames per unit of the last knot, before the difficulty scale
  std::int32_t frames = 0;  // N, frames of the arc
  float a = 0, b = 0;       // distance at frame t: a t - b t(t + 1) / 2 (world units)
  std::int32_t serve = 0;   // the serve bounces once on the server's side
};

struct TsPlayer {
  float x = 0;        // lateral position (world units)
  float racket = 0;   // racket height, stored negated (world units)
  float z = 0;        // depth (world units)
  float lastMove = 0; // the computer's last wander step (world units per frame)
  std::int32_t motion = 0;  // index of the swing motion playing, 0..5
};

// The ball's flight and the swing in progress.
struct TsFlight {
  std::int32_t type = 0;        // shot type of the ball in flight
  std::int32_t incoming = 0;    // class of the ball being returned
  std::int32_t hitterSide = 0;  // 0 the ball travels to 2P, 1 to 1P
  std::int32_t frame = 0;       // frames since the hit
  TsPath path, bounce;          // the first arc and the continuation after the bounce
  float length = 0;             // K, the first arc's last knot (world units)
  float startX = 0, slope = 0, farTarget = 0;  // lateral start, change per unit, target at the far end
  float racketTarget = 0;       // receiver's racket target height (world units)
  std::int32_t serveFlag = 0;
  std::int32_t swing = -1;      // -1 none, 0 drive, 1 cut, 2 smash
  std::int32_t pressFrame = 0;  // flight frame of the swing press
  std::int32_t timing = 0;      // frames early (positive) or late (negative)
  std::int32_t crossed = 0, noReturn = 0, lateWindow = 0;
  std::int32_t crossFrame = 0;  // flight frame at which the ball crossed the hitting plane
  std::int32_t tossCounter = 0; // c, frames of the toss (1 on the toss frame)
  std::int32_t smashEffect = 0; // frames the afterimage has left
  std::int32_t hitEffect = 0;
};

struct TsDifficulty {
  float speedScale, reactionSlope, reactionOffset, reach;
};
extern const TsDifficulty kTsDifficulties[2];  // easy, hard

struct TableMatch {
  std::int32_t mode = kTsSingle;
  std::int32_t matchLength = 0, difficulty = 0;  // the settings of this match
  std::int32_t rallyState = 0;
  std::int32_t stateFrames = 0;  // frames spent in the current state
  std::int32_t server = 0, firstServer = 0;
  std::int32_t deuce = 0;        // both sides have reached 10 in this game
  std::int32_t points[2] = {}, games[2] = {};
  std::int32_t pointLoser = 0;   // 1 1P lost the last point, 2 2P lost it
  std::int32_t gameWinner = 0, matchWinner = 0;
  std::int32_t streak = 0;
  std::int32_t bestStreak[2][2] = {};  // by difficulty, match length
  std::int32_t savedState = 0;
  std::int32_t pauseCursor = 0, pauseClosing = 0, pauseFrames = 0;
  std::int32_t visibleFlags = 0;
  std::int32_t cameraMode = 0, cameraId = 0;
  std::int32_t gameIntroText = 0;
  std::int32_t ended = 0;  // the match asked to leave; the rally no longer steps
  TsDifficulty diff = kTsDifficulties[0];
  float ball[3] = {0, 100, 0};   // x, drawn height, depth (world units)
  TsPlayer players[2];
  TsFlight flight;
};

// What the match asks of the module around it; any hook may be left empty.
struct TsHooks {
  void (*sound)(int effect) = nullptr;
  void (*trace)(const char* text) = nullptr;
  void (*swingMotion)(int player, int motion) = nullptr;  // motion 0..5 as `setPlayerMotion`
  void (*afterimage)(int alpha) = nullptr;                // 0 off
  void (*hitSpark)(const float* position) = nullptr;      // x, drawn height, depth
  void (*endMatch)() = nullptr;                           // leave for the title
};

extern TableMatch tableMatch;
extern TsPad tsPads[2];  // 1P's and 2P's records for this frame
extern TsHooks tsHooks;

// Rules without state.
bool tsGameWon(int scorer, int other);
bool tsServeChanges(int points1P, int points2P, int deuce);
int tsGamesToWin(int matchLength);
int tsLocalSide(int mode);  // 0 when this console plays 1P

// The match: a fresh start with the settings, and one frame of the rally.
void tsStartMatch(int mode, int matchLength, int difficulty);
void clearMatchScores();
void tsRunRally();
// Switches the afterimage off and forgets the smash effect (leaving the rally).
void tsStopAfterimage();

// Ball flight.
float pathHeightAt(int row, float distance);
float tossHeight(float t);
int buildShotPath(TsPath& path, int type, int serve, float startHeight, float lengthChange,
                  float speedScale, float* length);
void sampleShotPath(const TsPath& path, int t, float* distance, float* height);

// Shots and the computer player.
struct TsThresholds {
  float net, out, chance;  // out of 10000: above net a net ball, above out an out ball, ...
};
extern TsThresholds tsHumanThresholds[4][3], tsComThresholds[4][3];  // by incoming class, shot
void setComErrorRates(int streak);
int tsWindow(int ballClass);
bool isReturnInTime(int ballClass, int timing);
float tsComOutPercent(int streak);  // chance in percent that the computer hits out
void decideServe(int who, int streak);
void decideReturn(int who, int streak);
float pickLateralTarget(int hitterSide);
void movePlayers(int rallying, int who, int streak);
