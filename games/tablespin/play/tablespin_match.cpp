// The rally state machine, one step a frame: intros, serve, toss, rally, points, games, matches,
// the win streak and the pause menu. Both consoles of a match step the same states in the same
// frames from the same seed and the same two pad records.
#include <cmath>
#include <cstdio>

#include "engine/kit/kitrandom.h"
#include "games/tablespin/play/tablespin_match.h"

// Advances one match by one frame per tsRunRally call, with everything kept in this shared record.
// Step counts stateFrames up and runs the handler for rallyState, and handlers pass control on
// through Enter. Within a rally the flight's frame counter drives the ball: frame 0 builds a path,
// later frames sample it, and a return sets the counter back to 0. Scores move from point to score
// check, then to the next serve, game or match. tsStartMatch has to fill the record first, and the
// random draws must keep their order, or two consoles would drift apart.
TableMatch tableMatch;
TsPad tsPads[2];
TsHooks tsHooks;

namespace {

constexpr float kHittingPlane = 170.0f;  // |depth| at which a receiver meets the ball
constexpr float kEnd = 175.0f;           // |depth| of either end
constexpr float kTableTop = 80.0f;       // drawn height of the table top
constexpr float kServeHeight = 100.0f;
constexpr float kMissHeight = -60.0f;    // path height below which a ball is lost
constexpr float kNetReach = 10.0f;       // |depth| at which a net ball stops
constexpr float kFarEnd = 350.0f;        // distance from one hitting end to the other's far end

// Leaving takes the scene some frames; the match asks for it once.
void EndMatch() {
  // tsRunRally does nothing while this is set, so the hook below is not called again until
  // tsStartMatch clears it.
  tableMatch.ended = 1;
  if (tsHooks.endMatch != nullptr) tsHooks.endMatch();
}

void Sound(int n) {
  if (tsHooks.sound != nullptr) tsHooks.sound(n);
}
void Trace(const char* text) {
  if (tsHooks.trace != nullptr) tsHooks.trace(text);
}

bool Single() { return tableMatch.mode == kTsSingle; }
int Who2P() { return Single() ? kTsWhoCom : kTsWhoHuman2P; }
int WhoOf(int side) { return side == 0 ? kTsWho1P : Who2P(); }
int Streak() { return Single() ? tableMatch.streak : 0; }

void Enter(int state) {
  // Step adds 1 before it runs a handler, so a state's first handled frame sees stateFrames 1, not
  // 0.
  tableMatch.rallyState = state;
  tableMatch.stateFrames = 0;
}

void LosePoint(int side, const char* what) {
  // Stored as side plus one: 1 means 1P lost and the point goes to side 1, 2 means the point goes
  // to side 0. The score itself changes only when the point state ends.
  tableMatch.pointLoser = side + 1;
  char line[32];
  std::snprintf(line, sizeof line, "%dP%s\n", side + 1, what);
  Trace(line);
  Enter(kTsPoint);
}

void ServeSetup() {
  TableMatch& m = tableMatch;
  // Repeated at every serve because the streak can have changed since the last match.
  setComErrorRates(Streak());
  for (int side = 0; side < 2; ++side) {
    TsPlayer& p = m.players[side];
    p.x = 0;
    p.z = side == 0 ? -kEnd : kEnd;
    // Racket heights are stored negated; Rally eases them toward -racketTarget in the same way.
    p.racket = -kServeHeight;
  }
  const int motion[2] = {m.players[0].motion, m.players[1].motion};
  const float lastMove = m.players[1].lastMove;
  // The afterimage countdown has to outlive the flight reset, or CountSmashEffect would never
  // reach zero and switch the effect off.
  const int smash = m.flight.smashEffect;
  m.flight = TsFlight{};
  m.flight.smashEffect = smash;
  m.players[0].motion = motion[0];
  m.players[1].motion = motion[1];
  m.players[1].lastMove = lastMove;
  m.flight.hitterSide = m.server == 0 ? 0 : 1;
  m.ball[0] = 0;
  m.ball[1] = kServeHeight;
  m.ball[2] = m.server == 0 ? -kHittingPlane : kHittingPlane;
  m.visibleFlags = kTsShowBack | kTsShowTable | kTsShowBall | kTsShowPlayers;
  Enter(kTsServeWait);
}

void MoveBoth(int rallying) {
  movePlayers(rallying, kTsWho1P, Streak());
  movePlayers(rallying, Who2P(), Streak());
}

void ServeWait() {
  TableMatch& m = tableMatch;
  MoveBoth(0);
  // Read after MoveBoth, so the ball stays with the server's position of this same frame.
  m.ball[0] = m.players[m.server].x;
  const bool human = WhoOf(m.server) != kTsWhoCom;
  const bool pressed = human && (tsPads[m.server].pressed & kTsPadServeKeys) != 0;
  // A human who never presses still tosses when the frame limit runs out; the computer waits for
  // its own limit only.
  if (pressed || m.stateFrames >= (human ? kTsHumanServeFrames : kTsComServeFrames)) Enter(kTsToss);
}

void TossTo(int c) {
  TableMatch& m = tableMatch;
  m.flight.tossCounter = c;
  // The toss starts at 100, peaks at 125 on count 25 and is back at 100 on count 50.
  m.ball[1] = tossHeight(static_cast<float>(c)) + kServeHeight;
  m.ball[0] = m.players[m.server].x;
}

void Serve(int swing) {
  TableMatch& m = tableMatch;
  const int who = WhoOf(m.server);
  Sound(0);
  m.flight.hitEffect = 1;
  m.flight.serveFlag = 1;
  if (who != kTsWhoCom) {
    m.flight.swing = swing;
    // Zero when the ball is back at serve height: a press on count 47 gives +3, one on count 52
    // gives -2. Swing and timing must be set before decideServe, which judges a human serve by
    // them.
    m.flight.timing = 50 - m.flight.tossCounter;
    if (tsHooks.swingMotion != nullptr) tsHooks.swingMotion(m.server, swing);
  }
  decideServe(who, Streak());
  m.flight.frame = 0;
  // Cleared only after decideServe has read it; -1 now means that the receiver has not swung yet.
  m.flight.swing = -1;
  Enter(kTsRally);
}

void TossAir() {
  TableMatch& m = tableMatch;
  MoveBoth(0);
  TossTo(m.flight.tossCounter + 1);
  // Reached on count 77, where the height is about 16.8: a server who never hits the toss loses
  // the point.
  if (m.ball[1] < 20.0f) {
    m.pointLoser = m.server + 1;
    Enter(kTsPoint);
    return;
  }
  if (WhoOf(m.server) == kTsWhoCom) {
    if (m.flight.tossCounter > 46) Serve(0);
    return;
  }
  const std::uint32_t pressed = tsPads[m.server].pressed;
  if (pressed & (kTsPadTriangle | kTsPadCircle)) Serve(0);
  else if (pressed & kTsPadCross) Serve(1);
}

// The first frame of a flight: the path from where the ball is, its lateral aim and the effects.
void BuildFlight() {
  TableMatch& m = tableMatch;
  TsFlight& f = m.flight;
  // This draw comes before those in pickLateralTarget; swapping them would change the shots that a
  // given seed produces.
  const float lengthChange = static_cast<float>(10 - static_cast<int>(kitMtRand(30)));
  const float target = pickLateralTarget(f.hitterSide);
  f.startX = m.ball[0];
  buildShotPath(f.path, f.type, f.serveFlag, m.ball[1] - kTableTop, lengthChange, m.diff.speedScale, &f.length);
  // Sideways movement per unit of depth, chosen so that the ball is at the target x when the first
  // arc ends.
  f.slope = (target - f.startX) / f.length;
  // Where the line crosses the receiver's end, which movePlayers steers toward. With startX 10,
  // target 40 and length 250 the slope is 0.12 and this is 52.
  f.farTarget = f.startX + f.slope * kFarEnd;
  // The odd row after a shot's own is its bounce. A first arc of 250 leaves 100 to the far end, so
  // the bounce's height at 100 is the height the racket should meet.
  if (f.type % 2 == 0 && f.type + 1 < 12)
    f.racketTarget = pathHeightAt(f.type + 1, kFarEnd - f.length) + kTableTop;
  if (f.type == kTsSmash) {
    Sound(14);
    if (tsHooks.afterimage != nullptr) tsHooks.afterimage(kTsAfterimageAlpha);
    f.smashEffect = kTsSmashEffectFrames;
  } else if (!f.serveFlag) {
    Sound(0);  // a serve sounded and sparked on its hit frame already
  }
  if (!f.serveFlag) f.hitEffect = 1;
  // Cleared only after buildShotPath has used it for the extra bounce on the server's side; later
  // flights of the rally must not get one.
  f.serveFlag = 0;
  f.crossed = f.noReturn = f.lateWindow = 0;
}

// Where the ball is at flight frame t: the first arc, then its continuation after the bounce.
float PlaceBall(int t) {
  TableMatch& m = tableMatch;
  TsFlight& f = m.flight;
  float d, h;
  if (t <= f.path.frames || f.type >= kTsOut) {
    sampleShotPath(f.path, t, &d, &h);
  } else {
    // Built on exactly one frame, so flight frames must advance by one without gaps. With 12
    // frames in the first arc, frame 13 samples the bounce at 0 and puts the ball right on the
    // landing point.
    if (t == f.path.frames + 1) buildShotPath(f.bounce, f.type + 1, 0, 0, 0, m.diff.speedScale, nullptr);
    sampleShotPath(f.bounce, t - f.path.frames - 1, &d, &h);
    d += f.length;
  }
  // Distance is measured from the hitter's own end, so 2P's flights are mirrored.
  m.ball[2] = f.hitterSide == 0 ? -kEnd + d : kEnd - d;
  m.ball[0] = f.startX + f.slope * d;
  m.ball[1] = h + kTableTop;
  // An exact comparison works because a landing frame yields a true zero: the bounce row starts at
  // height 0, and a serve's height is multiplied by 0 on its bounce frame.
  if (h == 0.0f) Sound(1);
  return h;
}

void ReadSwing(int receiver) {
  TsFlight& f = tableMatch.flight;
  if (WhoOf(receiver) == kTsWhoCom) return;
  const std::uint32_t pressed = tsPads[receiver].pressed;
  int swing = -1;
  if (pressed & kTsPadTriangle) swing = 0;
  else if (pressed & kTsPadCross) swing = 1;
  else if (pressed & kTsPadCircle) swing = 2;
  // Without a press the earlier swing stands; a second press replaces both the swing and its
  // frame, so the last one before the hit counts.
  if (swing < 0) return;
  f.swing = swing;
  f.pressFrame = f.frame;
  // Only motions 0 and 1 are asked for here; swing 2 shares motion 0.
  if (tsHooks.swingMotion != nullptr) tsHooks.swingMotion(receiver, swing == 1 ? 1 : 0);
}

void Return(int receiver) {
  TableMatch& m = tableMatch;
  TsFlight& f = m.flight;
  // Must come first: it still needs the incoming type, the swing and the timing, and it overwrites
  // the type with the new shot's.
  decideReturn(WhoOf(receiver), Streak());
  f.hitterSide = receiver == 0 ? 0 : 1;
  f.swing = -1;
  // Makes Rally build the next path on the following frame, starting from where the ball is now.
  f.frame = 0;
  f.lateWindow = 0;
}

// Returns true when the receiver hits the ball back this frame.
bool MeetBall(int receiver) {
  TableMatch& m = tableMatch;
  TsFlight& f = m.flight;
  const bool human = WhoOf(receiver) != kTsWhoCom;
  // The ball has passed the plane within reach but without a swing. A late press gives negative
  // timing: crossing at 20 and pressing at 22 is -2. If no press comes, the ball falls on until
  // Rally scores the miss.
  if (f.lateWindow) {
    if (f.swing < 0) return false;
    f.lateWindow = 0;
    f.timing = f.crossFrame - f.pressFrame;
    if (isReturnInTime(f.type / 2, f.timing)) return true;
    f.noReturn = 1;
    return false;
  }
  const float plane = receiver == 0 ? -kHittingPlane : kHittingPlane;
  const bool crossing = receiver == 0 ? m.ball[2] <= plane : m.ball[2] >= plane;
  // The crossing is judged once per flight, and balls of type kTsOut or above cannot be returned.
  if (f.crossed || f.type >= kTsOut || !crossing) return false;
  f.crossed = 1;
  f.crossFrame = f.frame;
  // Reach is tested on the crossing frame alone, for the computer too; moving closer afterwards
  // does not help.
  if (std::fabs(m.ball[0] - m.players[receiver].x) > m.diff.reach) {
    f.noReturn = 1;
    return false;
  }
  // The computer has no press to time; decideReturn draws its timing and its errors.
  if (!human) return true;
  if (f.swing < 0) {
    f.lateWindow = 1;
    return false;
  }
  f.timing = f.crossFrame - f.pressFrame;
  // The limit is two frames wider than the clean window. With a window of 3, timing 4 or 5 still
  // hits but decideReturn sends it out, while 6 misses altogether.
  if (isReturnInTime(f.type / 2, f.timing)) return true;
  f.noReturn = 1;
  return false;
}

void Rally() {
  TableMatch& m = tableMatch;
  TsFlight& f = m.flight;
  const int receiver = f.hitterSide == 0 ? 1 : 0;
  const int hitter = 1 - receiver;
  MoveBoth(1);
  if (f.frame == 0) BuildFlight();
  const float h = PlaceBall(f.frame);
  TsPlayer& r = m.players[receiver];
  // Closes one part in path.frames of the remaining gap each frame, so it approaches the target
  // without jumping. buildShotPath gives at least 2 frames, so the divisor is never zero.
  r.racket += (-f.racketTarget - r.racket) / static_cast<float>(f.path.frames);
  // Read before MeetBall, so that a press on the crossing frame itself counts, with timing 0.
  if (!f.noReturn) ReadSwing(receiver);
  if (!f.noReturn && MeetBall(receiver)) {
    Return(receiver);
    // Leaves before the increment below, since the new flight has to begin at frame 0.
    return;
  }
  f.frame += 1;
  if (f.type == kTsNet) {
    // A net ball that reaches the net, or ends its short arc short of it, stops there.
    const bool atNet = hitter == 0 ? m.ball[2] >= -kNetReach : m.ball[2] <= kNetReach;
    if (atNet || f.frame > f.path.frames) {
      m.ball[2] = hitter == 0 ? -5.0f : 5.0f;
      m.ball[1] = 90.0f;
      LosePoint(hitter, "ネット");
    }
    return;
  }
  // -60 on the path is a drawn height of 20. An out ball costs the hitter the point, and any other
  // ball that falls this far was missed by the receiver.
  if (h < kMissHeight) LosePoint(f.type == kTsOut ? hitter : receiver, f.type == kTsOut ? "アウト" : "空振り");
}

// The point's score: the winner's point, then either the game or the next serve.
void ScoreCheck() {
  TableMatch& m = tableMatch;
  const int scorer = m.pointLoser == 1 ? 1 : 0;
  // The new point is already in the score, so the win test runs once, on the first frame; the
  // remaining frames are a wait before the next serve.
  if (m.stateFrames == 1) {
    char line[64];
    std::snprintf(line, sizeof line, "score %d-%d games %d-%d server %dP\n", m.points[0], m.points[1], m.games[0],
                  m.games[1], m.server + 1);
    Trace(line);
    if (tsGameWon(m.points[scorer], m.points[1 - scorer])) {
      m.gameWinner = scorer;
      Enter(kTsGameWon);
      return;
    }
  }
  if (m.stateFrames < kTsPointFrames) return;
  // Stays set until MatchTest clears it at the end of the game, so the serve changes after every
  // later point.
  if (m.points[0] == 10 && m.points[1] == 10) m.deuce = 1;
  if (tsServeChanges(m.points[0], m.points[1], m.deuce)) m.server = 1 - m.server;
  Enter(kTsServeSetup);
}

void RaiseStreak() {
  TableMatch& m = tableMatch;
  // Losing to the computer resets the running streak but leaves the best ones, kept per difficulty
  // and match length.
  if (m.matchWinner == 1) {
    m.streak = 0;
    return;
  }
  if (m.streak < kTsMaxStreak) m.streak += 1;
  int& best = m.bestStreak[m.difficulty][m.matchLength];
  if (best < m.streak) best = m.streak;
}

void MatchTest() {
  TableMatch& m = tableMatch;
  const int before = m.games[m.gameWinner];
  m.games[m.gameWinner] += 1;
  m.points[0] = m.points[1] = 0;
  m.deuce = 0;
  // Compares the count before this win with one less than tsGamesToWin: at matchLength 1 three
  // games are needed, so a side that already had 2 takes the match.
  if (before == m.matchLength + 1) {
    m.matchWinner = m.gameWinner;
    // A won single match leads straight into the next one without tsStartMatch, so the games must
    // be zeroed here.
    m.games[0] = m.games[1] = 0;
    if (Single()) RaiseStreak();
    Enter(kTsMatchWon);
    return;
  }
  m.server = 1 - m.firstServer;
  m.gameIntroText = 1;
  Enter(kTsGameIntro);
}

void MatchWon() {
  TableMatch& m = tableMatch;
  const bool local = m.matchWinner == tsLocalSide(m.mode);
  if (m.stateFrames == 2) Sound(local ? 7 : 8);
  if (m.stateFrames < kTsMatchWonFrames) return;
  m.points[0] = m.points[1] = 0;
  Trace(m.matchWinner == 0 ? "1P勝ち\n" : "2P勝ち\n");
  // Only a single player who won plays on, keeping the streak; every other result ends the
  // session.
  if (!Single() || m.matchWinner == 1) {
    EndMatch();
    return;
  }
  Enter(kTsMatchIntro);
}

void PauseMenu() {
  TableMatch& m = tableMatch;
  m.pauseFrames += 1;
  if (m.pauseClosing > 0) {
    if (++m.pauseClosing > kTsPauseCloseFrames) {
      // Set directly, not through Enter, so that stateFrames continues from where the pause caught
      // it.
      m.rallyState = m.savedState;
      m.pauseClosing = 0;
    }
    return;
  }
  // Either pad can work the menu, whoever opened it.
  const std::uint32_t held = tsPads[0].held | tsPads[1].held;
  const std::uint32_t pressed = tsPads[0].pressed | tsPads[1].pressed;
  // The cursor sound plays when the cursor moves, not every frame the key is held.
  if ((held & kTsPadDown) && m.pauseCursor != 1) {
    m.pauseCursor = 1;
    Sound(11);
  } else if ((held & kTsPadUp) && m.pauseCursor != 0) {
    m.pauseCursor = 0;
    Sound(11);
  }
  if ((pressed & kTsPadCircle) && m.pauseCursor == 1) {
    Sound(9);
    tsStopAfterimage();
    EndMatch();
  } else if ((pressed & kTsPadCross) || (pressed & kTsPadCircle)) {
    Sound(10);
    m.pauseClosing = 1;
  }
}

void OpenPause() {
  TableMatch& m = tableMatch;
  const bool start = Single() ? (tsPads[0].pressed & kTsPadStart) != 0
                              : ((tsPads[0].held | tsPads[1].held) & kTsPadStart) != 0;
  if (!start) return;
  Sound(9);
  tsStopAfterimage();
  m.savedState = m.rallyState;
  m.rallyState = kTsPause;
  m.pauseCursor = m.pauseClosing = m.pauseFrames = 0;
}

void Step() {
  TableMatch& m = tableMatch;
  m.stateFrames += 1;
  const int frames = m.stateFrames;
  const bool local = [&] { return tsLocalSide(m.mode) == (m.pointLoser == 1 ? 1 : 0); }();
  switch (m.rallyState) {
    case kTsMatchIntro:
      m.visibleFlags = kTsShowBack | kTsShowTable;
      if (frames >= kTsMatchIntroFrames) {
        // Drawn before the roulette state begins, because the overlay needs the result to stop on
        // the right side.
        m.firstServer = m.server = static_cast<int>(kitMtRand(2));
        m.flight.smashEffect = 0;
        Enter(kTsServerRoulette);
      }
      break;
    case kTsServerRoulette:
      m.visibleFlags = kTsShowBack | kTsShowTable;
      if (frames >= kTsRouletteFrames) {
        Sound(4);
        Enter(kTsGameIntro);
      }
      break;
    case kTsGameIntro:
      m.visibleFlags = kTsShowBack | kTsShowTable;
      if (frames >= kTsGameIntroFrames) Enter(kTsStartCaption);
      break;
    case kTsStartCaption:
      m.visibleFlags = kTsShowBack | kTsShowTable;
      if (frames >= kTsStartCaptionFrames) Enter(kTsServeSetup);
      break;
    case kTsServeSetup: ServeSetup(); break;
    case kTsServeWait: ServeWait(); break;
    case kTsToss:
      // This state lasts one frame: it sets count 1, and TossAir goes on from 2.
      TossTo(1);
      Enter(kTsTossAir);
      break;
    case kTsTossAir: TossAir(); break;
    case kTsRally: Rally(); break;
    case kTsPoint:
      if (frames == 1) Sound(local ? 2 : 3);
      if (frames >= kTsPointFrames) {
        // Added only as the state ends. The overlay shows the scorer's points plus one until then,
        // so adding earlier would show the point twice.
        m.points[m.pointLoser == 1 ? 1 : 0] += 1;
        Enter(kTsScoreCheck);
      }
      break;
    case kTsScoreCheck: ScoreCheck(); break;
    case kTsGameWon:
      if (frames == 2) Sound(m.gameWinner == tsLocalSide(m.mode) ? 5 : 6);
      if (frames >= kTsGameWonFrames) MatchTest();
      break;
    case kTsMatchWon: MatchWon(); break;
    default: break;
  }
}

// Counts the smash afterimage down in every state, so that a point that ends mid-effect does not
// leave it on.
void CountSmashEffect() {
  TsFlight& f = tableMatch.flight;
  if (f.smashEffect <= 0) return;
  // Calls the hook once, on the step to zero; the guard above keeps the counter from going below
  // it.
  if (--f.smashEffect == 0 && tsHooks.afterimage != nullptr) tsHooks.afterimage(0);
}

void HitEffect() {
  TableMatch& m = tableMatch;
  if (!m.flight.hitEffect) return;
  // One spark per hit: the flag is used up in the frame that set it, after Step has placed the
  // ball.
  m.flight.hitEffect = 0;
  if (tsHooks.hitSpark != nullptr) tsHooks.hitSpark(m.ball);
  char line[96];
  std::snprintf(line, sizeof line, "swing %d loser %d ball %.1f %.1f %.1f\n", m.flight.swing, m.pointLoser,
                static_cast<double>(m.ball[0]), static_cast<double>(m.ball[1]), static_cast<double>(m.ball[2]));
  Trace(line);
}

}  // namespace

bool tsGameWon(int scorer, int other) {
  // 11-9 and 12-10 win, 11-10 and 12-11 do not, and 13 wins even against 12, so a game cannot go
  // past 12-12 by more than one point.
  return scorer > 12 || (scorer == 12 && other < 11) || (scorer == 11 && other < 10);
}

// Normally two serves each: 3-1 changes server, 3-2 does not. In deuce every point changes it.
bool tsServeChanges(int points1P, int points2P, int deuce) { return deuce == 1 || (points1P + points2P) % 2 == 0; }

int tsGamesToWin(int matchLength) { return matchLength + 2; }

int tsLocalSide(int mode) { return mode == kTsClient ? 1 : 0; }

void clearMatchScores() {
  TableMatch& m = tableMatch;
  m.points[0] = m.points[1] = 0;
  m.games[0] = m.games[1] = 0;
  m.pointLoser = m.matchWinner = m.server = 0;
  m.deuce = 0;
}

void tsStartMatch(int mode, int matchLength, int difficulty) {
  TableMatch& m = tableMatch;
  m.mode = mode;
  m.matchLength = matchLength;
  m.difficulty = difficulty;
  // The table has two rows, so difficulty must be 0 or 1.
  m.diff = kTsDifficulties[difficulty];
  m.cameraMode = 0;
  m.cameraId = mode == kTsClient ? 1 : 0;
  for (TsPlayer& p : m.players) p = TsPlayer{};
  m.flight = TsFlight{};
  clearMatchScores();
  m.visibleFlags = kTsShowBack | kTsShowTable;
  Enter(kTsMatchIntro);
  // Only the running streak is cleared; bestStreak carries over from match to match.
  m.streak = 0;
  m.ended = 0;
}

void tsStopAfterimage() {
  // Zeroed so that CountSmashEffect does not switch the effect off a second time later.
  tableMatch.flight.smashEffect = 0;
  if (tsHooks.afterimage != nullptr) tsHooks.afterimage(0);
}

void tsRunRally() {
  TableMatch& m = tableMatch;
  if (m.ended) return;
  // Skipping Step freezes stateFrames, the ball and the random draws while the menu is open.
  if (m.rallyState == kTsPause) {
    PauseMenu();
    return;
  }
  Step();
  if (m.rallyState == kTsPause) return;
  CountSmashEffect();
  HitEffect();
  OpenPause();
}
