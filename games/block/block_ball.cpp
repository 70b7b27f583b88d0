// The two balls: held by a paddle, launched, moved a frame at a time with swept tests against the
// walls, both paddles, the other ball and the blocks. Squares and products are taken in 64 bits:
// speeds grow with every paddle hit and a smashed ball moves four times as fast.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "games/block/block_game.h"

namespace {

// Moves the balls in whole units, 1000 to one unit of the drawn world. The state decides what a
// frame does: 0 waits for room on a paddle, 1 and 2 ride on the left and right paddle, 3 flies, 4
// flies smashed. In Move, the Hit tests cut dx and dz short at a contact and leave the new
// velocity in nextVx and nextVz, which Move then takes over. Paddles, blocks and the other ball
// are reached through kdGame, which must be set before a ball is made.
constexpr int kBlockMargin = 1500;   // block half-size + ball radius
constexpr int kBallsTouch = 1000;    // centre distance of two touching balls
constexpr double kDegree = 0.0174533;
constexpr float kBallHeight = -0.5f;

using i64 = std::int64_t;

i64 Sq(i64 v) { return v * v; }
int Trunc(double v) { return int(v); }
double Speed(int vx, int vz) { return std::sqrt(double(Sq(vx) + Sq(vz))); }
int Sign(int v) { return (v > 0) - (v < 0); }
// Leaving out the end point makes an edge count once over two frames: a move of 200 from 900 meets
// an edge at 900 or 1000 but not at 1100, which the next move starts on. A move of 0 meets
// nothing.
bool Between(int edge, int from, int move) {  // the edge lies from `from` (inclusive) along `move`
  return move > 0 ? from <= edge && edge < from + move : from + move < edge && edge <= from;
}

// Walks the move one unit at a time along its longer axis until a point comes within the circle
// (squared radius r2) around (cx, cz); gives that point and the one walked before it.
bool Walk(int x, int z, int dx, int dz, int cx, int cz, i64 r2, int* hitX, int* hitZ, int* prevX, int* prevZ) {
  const int steps = std::max(std::abs(dx), std::abs(dz));
  int px = x, pz = z;
  for (int k = 0; k <= steps; ++k) {
    const int wx = steps == 0 ? x : x + int(i64(dx) * k / steps);
    const int wz = steps == 0 ? z : z + int(i64(dz) * k / steps);
    if (Sq(wx - cx) + Sq(wz - cz) < r2) {
      *hitX = wx, *hitZ = wz, *prevX = px, *prevZ = pz;
      return true;
    }
    px = wx, pz = wz;
  }
  return false;
}

// The swept box of the move, grown by `margin`, holds the point.
bool InBox(int x, int z, int dx, int dz, int margin, int cx, int cz) {
  return std::min(x, x + dx) - margin <= cx && cx <= std::max(x, x + dx) + margin &&
         std::min(z, z + dz) - margin <= cz && cz <= std::max(z, z + dz) + margin;
}

KdHost& Host() { return kdGame->host; }
TBar* Paddle(int i) { return kdGame->paddles[i]; }
// The ball's centre sits its radius of 500 in front of the paddle face that looks into the field.
int HeldX(const TBar& p) { return p.player == 0 ? p.x + p.thickness / 2 + 500 : p.x - p.thickness / 2 - 500; }
bool Versus() { return kdGame->mode == 2; }
int SmashFactor() { return Versus() && kdGame->settings.smash == 2 ? 4 : 2; }

}  // namespace

TBall::TBall(int idx) : index(idx) {
  const int side = idx == 0 ? 0 : 1;
  state = side + 1;
  owner = side;
  TBar* p = Paddle(side);
  if (p != nullptr) {
    p->HoldBall(this, 1, 0);
    x = HeldX(*p), z = p->z;
  }
  ShowModel();
  SetPosition(x, z);
}

TBall::~TBall() { RemoveModels(); }

void TBall::ShowModel() {
  if (model == 0) model = Host().AddModel(kMdBall);
}

void TBall::RemoveModels() {
  KdHost& h = Host();
  for (int& m : trail) h.RemoveModel(m), m = 0;
  h.RemoveModel(smashModel), smashModel = 0;
  h.RemoveModel(model), model = 0;
}

void TBall::PauseMotion(bool paused) { Host().Pause(smashModel, paused); }

// A moving paddle sends the ball to its own side of straight ahead, a resting one to within about
// 22 degrees either way. At speed 400 and 30 degrees vx is 346 and vz 200, and the right paddle
// turns vx to -346. The owner is read from the state, so that line must come before the state
// becomes 3.
void TBall::Launch(int paddleVelocity) {
  owner = state == 2 ? 1 : 0;
  if (state == 1 || state == 2) Host().Se(18);
  state = 3;
  static const int kVersusSpeed[4] = {300, 400, 600, 800};
  const int option = kdGame->settings.ballSpeed;
  const int speed = Versus() && option >= 0 && option < 4 ? kVersusSpeed[option] : kKdLaunchSpeed;
  KdHost& h = Host();
  int angle;
  if (paddleVelocity > 0) angle = h.Rand(45);
  else if (paddleVelocity < 0) angle = -h.Rand(45);
  else angle = h.Rand(45) - 22;
  vx = Trunc(speed * std::cos(angle * kDegree));
  vz = Trunc(speed * std::sin(angle * kDegree));
  if (owner == 1) vx = -vx;
  kdGame->Trace("ball %d launch side %d v %d %d", index, owner, vx, vz);
}

// Speed is scaled only on entering or leaving state 4, so setting 4 twice does not multiply it
// twice. With factor 2, a vx of 300 becomes 600 and then 300 again. Leaving a smash by writing
// state directly would keep the high speed and the trail models.
void TBall::SetState(int s) {
  if (state == 4 && s != 4) {
    KdHost& h = Host();
    for (int& m : trail) h.RemoveModel(m), m = 0;
    h.RemoveModel(smashModel), smashModel = 0;
    vx /= SmashFactor(), vz /= SmashFactor();
  } else if (state != 4 && s == 4) {
    if (smashModel == 0) {
      smashModel = Host().AddModel(kMdBallFx);
      Host().Motion(smashModel, 0, kMoLoop);
    }
    vx *= SmashFactor(), vz *= SmashFactor();
  }
  state = s;
}

void TBall::SetPosition(int nx, int nz) {
  // Shifts from the oldest entry down, then stores the position being left, so the trail runs one
  // frame behind the ball.
  for (int k = 4; k > 0; --k) trailX[k] = trailX[k - 1], trailZ[k] = trailZ[k - 1];
  trailX[0] = x, trailZ[0] = z;
  x = nx, z = nz;
  KdHost& h = Host();
  h.Place(model, x * 0.001f, kBallHeight, z * 0.001f, 0);
  h.Place(smashModel, x * 0.001f, kBallHeight, z * 0.001f, 0);
  for (int k = 0; k < 5; ++k) h.Place(trail[k], trailX[k] * 0.001f, kBallHeight, trailZ[k] * 0.001f, 0);
}

void TBall::Update() {
  switch (state) {
    case 0: {
      TBar* p = Paddle(owner);
      if (p != nullptr && p->HoldBall(this, 1, 1)) {
        ShowModel();
        state = owner + 1;
        FollowPaddle(owner);
      }
      return;
    }
    case 1:
    case 2:
      FollowPaddle(state - 1);
      return;
    case 4:
      for (int k = 0; k < 5; ++k) {
        // One trail model is added per frame, for a position that exists by then; the opacity
        // falls from 5/6 for the newest to 1/6 for the oldest.
        if (trail[k] != 0) continue;
        trail[k] = Host().AddModel(kMdBall);
        Host().Alpha(trail[k], 1.0f - float(k + 1) / 6.0f);
        break;
      }
      Move();
      return;
    default:
      Move();
  }
}

void TBall::FollowPaddle(int i) {
  TBar* p = Paddle(i);
  if (p == nullptr) return;
  int dx = 0, dz = p->z - z;
  bool hit = false;
  // The held ball pushes the other one away but is not stopped by it: the shortened dx and dz are
  // dropped and it still goes to the paddle.
  for (int j = 0; j < 2; ++j) hit = HitBall(j, 1, dx, dz) || hit;
  if (hit) Host().Se(16);
  else lastBall = -1;
  SetPosition(HeldX(*p), p->z);
}

void TBall::Move() {
  const int ax = std::abs(x), az = std::abs(z);
  if (ax > 24000 || (ax > kKdPaddleX && az > 11000)) return Lost(x >= 0 ? 1 : 0);
  if (ax <= kKdPaddleX && az >= 7001) return Lost(owner);
  spin = 0;
  nextVx = vx, nextVz = vz;
  int dx = vx, dz = vz;
  // Each test gets the path as the one before it cut it, so a later hit lies no farther along and
  // replaces the earlier result. That is why contact is chosen in the reverse of the test order,
  // blocks first and walls last. The tests read vx and vz, which therefore stay unchanged until
  // all have run.
  const bool wall = HitWalls(dx, dz);
  const bool left = HitPaddle(0, dx, dz);
  const bool right = HitPaddle(1, dx, dz);
  bool ball = false;
  for (int j = 0; j < 2; ++j) ball = HitBall(j, 0, dx, dz) || ball;
  const bool block = HitBlocks(dx, dz);
  if (!ball || block) lastBall = -1;
  const int contact = block ? 2 : ball ? 5 : right ? 4 : left ? 3 : wall ? 1 : 0;
  if (contact != 0) {
    const int oldVx = vx;
    vz = nextVz + spin, vx = nextVx;
    // A smash ends when the ball turns back along X. A swinging paddle can start a new one just
    // below, after SpeedUp has worked on the normal speed.
    if (state == 4 && Sign(vx) != Sign(oldVx)) SetState(3);
  }
  if (contact == 3 || contact == 4) {
    const int i = contact - 3;
    SpeedUp();
    if (Paddle(i)->IsSwinging()) SetState(4);
    touch[i] = 1;
    if (Catch(i, 1)) return;
  }
  if (contact == 1 || contact >= 3) Host().Se(16);
  SetPosition(x + dx, z + dz);
}

// 2 % faster at each paddle hit, until the ball reaches the highest speed.
void TBall::SpeedUp() {
  // Squares are compared, which needs no root. The test comes before the increase, so the last
  // step may end up to 2 % over the limit. Truncation leaves components of 49 or less as they are:
  // 49 * 1.02 gives 49 again.
  if (Sq(vx) + Sq(vz) >= Sq(i64(kKdMaxBallSpeed) * (state == 4 ? SmashFactor() : 1))) return;
  vx = Trunc(vx * 1.02), vz = Trunc(vz * 1.02);
}

int TBall::HitWalls(int& dx, int& dz) {
  if (dz == 0) return 0;
  const bool upper = dz > 0;
  const int wall = upper ? kKdWallZ : -kKdWallZ;
  if (!Between(wall, z, dz) || std::abs(x + dx) > kKdPaddleX) return 0;
  dx = int(i64(dx) * (wall - z) / dz);
  dz = wall - z;
  nextVx = vx, nextVz = -vz;
  const double s = Speed(vx, vz);
  // The angle to the X axis, positive for both walls. A bounce steeper than 45 degrees is
  // flattened by 15, but not below 45: 70 becomes 55 and 50 becomes 45. This turns a ball that
  // runs almost straight between the walls towards the paddles; with vx 0 the side is drawn at
  // random.
  const double a = std::asin((upper ? vz : nextVz) / s) / kDegree;
  if (a > 45) {
    const double b = std::max(a - 15, 45.0);
    const bool forward = vx > 0 || (vx == 0 && (upper ? Host().Rand(100) < 50 : Host().Rand(100) >= 50));
    const double dir = upper ? (forward ? -b : -(180 - b)) : (forward ? b : 180 - b);
    nextVx = Trunc(s * std::cos(dir * kDegree));
    nextVz = Trunc(s * std::sin(dir * kDegree));
  }
  return 1;
}

int TBall::HitPaddle(int i, int& dx, int& dz) {
  const TBar* p = Paddle(i);
  if (p == nullptr) return 0;
  const bool away = i == 0 ? dx > 0 : dx < 0;
  // A swinging paddle also strikes a ball that is moving away, except a smashed one, so a ball it
  // has just smashed is not struck again on its way out.
  if (p->IsSwinging()) return state == 4 && away ? 0 : HitSwing(i, dx, dz);
  if (away) return 0;
  const int halfT = p->thickness / 2 + 500, halfW = p->width / 2 + 500;
  if (dx != 0) {
    const int fx = i == 0 ? p->x + halfT : p->x - halfT;
    if ((i == 0 ? dx < 0 : dx > 0) && Between(fx, x, dx)) {
      const int cz = z + int(i64(dz) * (fx - x) / dx);
      if (cz >= p->z - halfW && cz <= p->z + halfW) {
        dx = fx - x, dz = cz - z;
        nextVx = -vx, nextVz = vz;
        // A moving paddle drags the ball along: a velocity of 400 adds 50 to vz when Move takes
        // over the result.
        spin = p->velocity / 8;
        return 1;
      }
    }
  }
  if (dz == 0) return 0;
  const bool upperEnd = dz < 0;
  const int fz = upperEnd ? p->z + halfW : p->z - halfW;
  if (!Between(fz, z, dz)) return 0;
  const int cx = x + int(i64(dx) * (fz - z) / dz);
  if (cx < p->x - halfT || cx > p->x + halfT) return 0;
  dx = cx - x, dz = fz - z;
  nextVx = vx, nextVz = vz;
  const bool fieldSide = i == 0 ? cx >= p->x : cx <= p->x;
  const bool towards = i == 0 ? vx < 0 : vx > 0;
  if (!upperEnd || (fieldSide && towards)) nextVx = -vx;
  else nextVz = -vz;
  return 1;
}

// A swinging paddle is a circle of half its width (plus the ball) around its centre.
int TBall::HitSwing(int i, int& dx, int& dz) {
  const TBar* p = Paddle(i);
  const int r = p->width / 2 + 500;
  if (!InBox(x, z, dx, dz, r, p->x, p->z)) return 0;
  int hx, hz, px, pz;
  if (!Walk(x, z, dx, dz, p->x, p->z, Sq(r), &hx, &hz, &px, &pz)) return 0;
  dx = hx - x, dz = hz - z;
  SmashReflect(i);
  return 1;
}

// The right paddle uses a negative speed, which turns both components: speed 500 at 20 degrees
// gives 469 and 171 from the left paddle, -469 and -171 from the right one. Direction 0 lets the
// ball go on unchanged.
void TBall::SmashReflect(int i) {
  const TBar* p = Paddle(i);
  double s = Speed(vx, vz);
  if (i == 1) s = -s;
  const int direction = p->SwingDirection();
  if (direction == 0) {
    nextVx = vx, nextVz = vz;
    return;
  }
  const int angle = direction == 1 ? -Host().Rand(45) : Host().Rand(45);
  nextVx = Trunc(s * std::cos(angle * kDegree));
  nextVz = Trunc(s * std::sin(angle * kDegree));
}

int TBall::HitBall(int j, int pushOther, int& dx, int& dz) {
  // The ball met in the preceding frame is skipped once; that miss makes the caller reset
  // lastBall, so the pair is tested again one frame later.
  if (j == lastBall || j == index) return 0;
  TBall* o = kdGame->balls[j];
  if (o == nullptr || o->state == 0) return 0;
  // Balls that overlap already are left to move apart. Otherwise the walk would report a hit at
  // its first point and hold the ball there.
  if (Sq(o->x - x) + Sq(o->z - z) <= Sq(kBallsTouch) - 1) return 0;
  if (!InBox(x, z, dx, dz, kBallsTouch, o->x, o->z)) return 0;
  int hx, hz, cx, cz;
  if (!Walk(x, z, dx, dz, o->x, o->z, Sq(kBallsTouch), &hx, &hz, &cx, &cz)) return 0;
  // Stops at the point before the hit, where the centres are still at least 1000 apart.
  dx = cx - x, dz = cz - z;
  BallReflect(*o, cx, cz, pushOther);
  lastBall = j;
  return 1;
}

// Mirrors the velocity on the line between the centres and changes one ball only: the other one
// when pushOther is set, else this one. With velocity (300, 0) and the other centre at (800, 600),
// k is 0.24 and the result (-84, -288), again of length 300. A k of 0 or less means that the balls
// are not closing, and the velocity stays.
void TBall::BallReflect(TBall& o, int cx, int cz, int pushOther) {
  const bool push = pushOther != 0;
  const i64 vX = push ? o.vx : vx, vZ = push ? o.vz : vz;
  const i64 dX = push ? cx - o.x : o.x - cx, dZ = push ? cz - o.z : o.z - cz;
  const i64 dd = dX * dX + dZ * dZ;
  const double k = dd == 0 ? 0.0 : double(vX * dX + vZ * dZ) / double(dd);
  int rx = int(vX), rz = int(vZ);
  if (k > 0) rx = Trunc(double(vX) - 2 * k * double(dX)), rz = Trunc(double(vZ) - 2 * k * double(dZ));
  if (push) o.vx = rx, o.vz = rz;
  else nextVx = rx, nextVz = rz;
}

namespace {

// The face of the block the move meets first: the shortened move and the side (0 lower Z face
// met moving up, 1 left face, 2 upper face, 3 right face).
bool HitBlock(const TBlock& b, int x, int z, int dx, int dz, int* outDx, int* outDz, int* side) {
  // The block is grown by the ball's radius so that the ball can be tested as a point. Only the
  // faces towards the ball count, so one already inside gets out freely. A corner belongs to the
  // left or right face, whose range includes its ends.
  if (dx != 0) {
    const int fx = dx > 0 ? b.x - kBlockMargin : b.x + kBlockMargin;
    if (Between(fx, x, dx)) {
      const int cz = z + int(i64(dz) * (fx - x) / dx);
      if (cz >= b.z - kBlockMargin && cz <= b.z + kBlockMargin) {
        *outDx = fx - x, *outDz = cz - z, *side = dx > 0 ? 1 : 3;
        return true;
      }
    }
  }
  if (dz == 0) return false;
  const int fz = dz < 0 ? b.z + kBlockMargin : b.z - kBlockMargin;
  if (!Between(fz, z, dz)) return false;
  const int cx = x + int(i64(dx) * (fz - z) / dz);
  if (cx <= b.x - kBlockMargin || cx >= b.x + kBlockMargin) return false;
  *outDx = cx - x, *outDz = fz - z, *side = dz < 0 ? 2 : 0;
  return true;
}

}  // namespace

int TBall::HitBlocks(int& dx, int& dz) {
  constexpr int kMost = 10;
  TBlock* hit[kMost];
  int count = 0, bestSide = -1, bestDx = 0, bestDz = 0;
  i64 best = INT64_MAX;
  for (TBlock* b : kdGame->blocks) {
    if (b == nullptr || (b->state != 1 && b->state != 4)) continue;
    int ndx, ndz, side;
    if (!HitBlock(*b, x, z, dx, dz, &ndx, &ndz, &side)) continue;
    const i64 d = Sq(ndx) + Sq(ndz);
    // All blocks are tested against the same uncut path. Those met at the same distance on the
    // same side are struck together, as when the ball lands on the seam between two neighbours.
    if (d < best) {
      best = d, bestSide = side, bestDx = ndx, bestDz = ndz, count = 0;
      hit[count++] = b;
    } else if (d == best && side == bestSide && count < kMost) {
      hit[count++] = b;
    }
  }
  if (count == 0) return 0;
  dx = bestDx, dz = bestDz;
  bool allBroke = true;
  // Hit stands before the && so that each block takes its blow even after one has held.
  for (int k = 0; k < count; ++k) allBroke = hit[k]->Hit(owner, state == 4) <= 0 && allBroke;
  // Starts again from the ball's own velocity, dropping what a wall, paddle or ball farther along
  // the path had set. A smashed ball that breaks all it met keeps this course, though its move for
  // the frame ends at the contact.
  nextVx = vx, nextVz = vz;
  if (state == 4 && allBroke) return 1;
  Host().Se(18);
  if (bestSide == 0 || bestSide == 2) nextVz = -vz;
  else nextVx = -vx;
  return 1;
}

void TBall::Lost(int side) {
  Host().Se(13);
  lastBall = -1;
  kdGame->Trace("ball %d lost side %d", index, side);
  if (kdGame->LoseLife(side) <= 0) return;
  if (state == 4) SetState(3);
  TBar* p = Paddle(side);
  // The side that lost the ball gets it back. If its paddle cannot take it, the ball waits in
  // state 0 without models, and Update asks the paddle again each frame.
  if (p != nullptr && p->HoldBall(this, 1, 1)) {
    owner = side;
    state = side + 1;
    FollowPaddle(side);
    return;
  }
  owner = side;
  state = 0;
  RemoveModels();
}

int TBall::Catch(int i, int place) {
  owner = i;
  TBar* p = Paddle(i);
  if (p == nullptr || p->effect != 5 || !p->HoldBall(this, 0, 1)) return 0;
  // Ends the smash first, while state is still 4; the next line would hide it from SetState, and
  // the effect models would stay.
  if (state == 4) SetState(3);
  state = i + 1;
  if (place) FollowPaddle(i);
  Host().Se(15);
  return 1;
}
