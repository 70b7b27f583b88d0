// The field objects besides balls and paddles: blocks with their hits, breaks, falls and, in
// versus, the return of item blocks; item capsules flying to a paddle; the 3-2-1 counts.
#include <cstdlib>

#include "games/block/block_game.h"

namespace {

constexpr int kGrid = 2000;          // game units between grid places
constexpr int kFallStep = 1000;      // game units per frame
constexpr int kVanishFrames = 10;
constexpr int kReturnFrames = 200;   // playing frames before a versus item block comes back
constexpr int kAppearFrames = 5;
constexpr int kItemStep = 200;       // game units per frame
constexpr int kSecondWait = 29;      // the second capsule flies once it has waited past this
constexpr int kFigureFrames = 30;    // a figure shows while its counter has not passed this

KdHost& Host() { return kdGame->host; }
// Centres the 20 columns on 0: column 0 is at -19000 and column 19 at 19000.
int ColumnX(int column) { return column * kGrid - 19000; }
int RowZ(int row) { return 6000 - row * kGrid; }
// Levels above 2 share the model of level 2, so kind 1 on level 5 uses offset 1 + 3 * 2 = 7.
int BlockModel(int kind, int level) { return kMdBlock0 + kind + 3 * (level <= 0 ? 0 : level == 1 ? 1 : 2); }

struct ItemRule {
  int effect, se;
};
// Indexed by the item kind. The effect is what TBar::SetEffect receives; the 6 in the last row
// leaves the paddle unchanged, since that kind gives a life instead.
constexpr ItemRule kItemRules[6] = {{1, 10}, {2, 11}, {3, 6}, {4, 5}, {5, 15}, {6, 12}};

}  // namespace

// ---- Blocks --------------------------------------------------------------------------------------

TBlock::TBlock(int k, int c, int r, int l, int appear) { Setup(k, c, r, l, appear); }

TBlock::~TBlock() { Host().RemoveModel(model); }

// Used for new blocks and for versus item blocks that come back. Height is negative y, so level 3
// lies at -6000. The alpha is set before SetModel, which passes it to the new model.
void TBlock::Setup(int k, int c, int r, int l, int appear) {
  hitter = -1;
  kind = k, column = c, row = r, level = l;
  state = level <= 0 ? 1 : 2;
  hitsLeft = kind == 1 ? 2 : 1;
  x = ColumnX(column), z = RowZ(row), y = -kGrid * level;
  appearCount = appear ? kAppearFrames : 0;
  alpha = appear ? 0.0f : 1.0f;
  SetModel(BlockModel(kind, level));
}

// A new model knows nothing of the old one, so place and alpha are given again.
void TBlock::SetModel(int id) {
  Host().RemoveModel(model);
  model = Host().AddModel(id);
  Place();
  Host().Alpha(model, alpha);
}

void TBlock::Place() { Host().Place(model, x * 0.001f, y * 0.001f, z * 0.001f, 0); }

void TBlock::PauseMotion(bool paused) { Host().Pause(model, paused); }

// Returns 0 when the block is finished and UpdateBlocks should delete it. State 0 waits to come
// back, 1 lies on the ground, 2 rests higher up, 3 falls, 4 has been broken and 5 vanishes.
int TBlock::Update() {
  if (appearCount > 0) {
    --appearCount;
    alpha = 1.0f - float(appearCount) / kAppearFrames;
    Host().Alpha(model, alpha);
  }
  switch (state) {
    case 0:
      // The timer stands still outside play. The block comes back three levels up, fades in and
      // falls into its old place.
      if (kdGame->IsPlaying() && --timer < 0) Setup(2, column, row, level + 3, 1);
      break;
    case 2:
      if (CheckSupport()) Host().Se(20);
      break;
    case 3:
      y += kFallStep;
      // CheckSupport has already lowered the level, so this is the height of the next place down,
      // reached in two frames of 1000.
      if (y >= -kGrid * level) {
        y = -kGrid * level;
        state = level == 0 ? 1 : 2;
        // Checks again on landing, so a block with more empty space below falls on without
        // stopping.
        CheckSupport();
      }
      Place();
      break;
    case 4:
      Break();
      break;
    case 5:
      if (--timer <= 0) {
        // The object stays in its slot without a model, because returning 0 would delete it and
        // nothing would come back.
        if (kdGame->mode == 2 && kind == 2) {
          state = 0, timer = kReturnFrames;
          Host().RemoveModel(model);
          model = 0;
          break;
        }
        return 0;
      }
      // Fades over the last frames: timer 4 gives 0.8 and timer 1 gives 0.2.
      if (timer < 5) alpha = float(timer) / 5.0f, Host().Alpha(model, alpha);
      break;
    default:
      break;
  }
  return 1;
}

// Returns 1 if the block starts to fall. The level drops at once, so a block above finds its
// support gone at its own next check. A broken block still supports the one above until it is
// deleted.
int TBlock::CheckSupport() {
  if (level <= 0) {
    state = 1;
    return 0;
  }
  for (const TBlock* b : kdGame->blocks)
    if (b != nullptr && b != this && b->column == column && b->row == row && b->level == level - 1) return 0;
  state = 3;
  --level;
  // Levels 0 to 2 each have their own model, so the look changes on the way down.
  if (level <= 2) SetModel(BlockModel(kind, level));
  return 1;
}

// Blocks that are not on the ground ignore the hit. The last hit just marks the block; Update then
// calls Break. Kind 1 gives 100 and then 200 points, and a smash doubles either.
int TBlock::Hit(int by, int smashed) {
  if (state != 1) return hitsLeft;
  --hitsLeft;
  if (hitsLeft <= 0) state = 4, hitter = by;
  if (kdGame->mode != 2) {
    static const int kPoints[3] = {100, 100, 150};
    const int points = kind == 1 && hitsLeft <= 0 ? 200 : kPoints[kind];
    kdGame->AddScore(smashed ? points * 2 : points);
  }
  kdGame->Trace("hit block %d,%d kind %d left %d smash %d score %d", column, row, kind, hitsLeft, smashed ? 1 : 0,
                kdGame->score);
  return hitsLeft;
}

void TBlock::Break() {
  if (kind == 2) {
    Host().Se(21);
    kdGame->AddItem(column, row, hitter, 0);
    // With this versus setting a second capsule follows the first after a wait.
    if (kdGame->mode == 2 && kdGame->settings.items == 2) kdGame->AddItem(column, row, hitter, 1);
  } else {
    Host().Se(19);
  }
  state = 5, timer = kVanishFrames;
  SetModel(kMdBreak0 + kind);
  Host().Motion(model, 0, kMoLoop);
}

// ---- Items ---------------------------------------------------------------------------------------

TItem::TItem(int column, int row, int player, int second) {
  kind = Host().Rand(6);
  // Direction 1 flies towards player 0 and 3 towards player 1, so the capsule goes to the player
  // who broke the block.
  direction = player == 1 ? 3 : 1;
  state = second ? 0 : 1;
  model = Host().AddModel(kMdItem0 + kind);
  Host().Motion(model, 0, kMoLoop);
  x = ColumnX(column), z = RowZ(row);
  Host().Place(model, x * 0.001f, -0.5f, z * 0.001f, 0);
}

TItem::~TItem() { Host().RemoveModel(model); }

void TItem::PauseMotion(bool paused) { Host().Pause(model, paused); }

// Returns 0 when the capsule was caught or has flown past 24000.
int TItem::Update() {
  if (state == 0) {
    if (waitCount > kSecondWait) state = 1;
    else ++waitCount;
    return 1;
  }
  if (CheckCatch(0) || CheckCatch(1)) return 0;
  if (std::abs(x) > 24000) return 0;
  x += direction == 1 ? -kItemStep : kItemStep;
  Host().Place(model, x * 0.001f, -0.5f, z * 0.001f, 0);
  return 1;
}

int TItem::CheckCatch(int i) {
  const TBar* p = kdGame->paddles[i];
  if (p == nullptr) return 0;
  // The box is half the paddle plus 500 on each axis; for width 4000 the capsule must be less than
  // 2500 away in z.
  if (std::abs(p->x - x) >= p->thickness / 2 + 500 || std::abs(p->z - z) >= p->width / 2 + 500) return 0;
  Host().Se(kItemRules[kind].se);
  kdGame->paddles[i]->SetEffect(kItemRules[kind].effect);
  if (kind == 5) kdGame->AddLife(i);
  kdGame->Trace("item %d caught by %d lives %d %d", kind, i, kdGame->lives[0], kdGame->lives[1]);
  return 1;
}

// ---- Counts --------------------------------------------------------------------------------------

TCount::TCount(int p) : player(p) {
  // A negative player means the opening count, shown at a fixed place with sounds; the others stay
  // beside a paddle.
  if (player < 0) {
    x = 0, z = -3000, y = -7000;
    Host().Se(24);
  } else {
    Follow();
  }
  model = Host().AddModel(kMdCount0 + figure);
  Host().Motion(model, 0, kMoOnce);
  Host().Place(model, x * 0.001f, y * 0.001f, z * 0.001f, 0);
}

TCount::~TCount() { Host().RemoveModel(model); }

void TCount::PauseMotion(bool paused) { Host().Pause(model, paused); }

void TCount::Follow() {
  const TBar* p = kdGame->paddles[player];
  // Without a paddle the count keeps its last position.
  if (p == nullptr) return;
  x = player == 0 ? p->x + 2000 : p->x - 2000;
  z = p->z, y = 0;
}

// Returns 0 after figure 0 has had its time; the caller must then delete the count.
int TCount::Update() {
  if (++frameCount > kFigureFrames) {
    if (--figure < 0) return 0;
    frameCount = 0;
    Host().RemoveModel(model);
    model = Host().AddModel(kMdCount0 + figure);
    Host().Motion(model, 0, kMoOnce);
    if (player < 0) Host().Se(22 + figure);
  }
  if (player >= 0) Follow();
  Host().Place(model, x * 0.001f, y * 0.001f, z * 0.001f, 0);
  return 1;
}
