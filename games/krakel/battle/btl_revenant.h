// Revenants at the arena edge: in network versus, under the revenant rule, a player of slots 0..4
// killed by a blast goes on as a revenant (sprite kind 17 + slot) that comes out at the nearer side
// edge, runs along the ring of border cells by its pad, lifts a bomb of its own and throws it into
// the arena. Under rule 2 a revenant whose blast kills a player comes back as a character on the
// victim's cell. Timers count 2 a frame, positions 1/4096 cell.
#pragma once

struct SprObj;

// Revenant action states.
constexpr int kRvAppearing = 1;  // walks towards the nearer side edge for 20 frames
constexpr int kRvReady = 2;      // moves along the edge; takes a bomb when none of its own is out
constexpr int kRvLifting = 3;    // 7 frames
constexpr int kRvAiming = 4;     // circle throws
constexpr int kRvThrown = 5;     // 2 frames
constexpr int kRvLeaving = 6;    // fades out
constexpr int kRvReturning = 7;  // becomes its slot's character again

constexpr int kRvFlagLeave = 1;  // action flag: leave on reaching the edge (time-up)

// Turns a dying character's object (or, for null, a new pool element) into the revenant of `kind`
// (17..21) at (x, y); null when the kind is out of range or no element is free.
SprObj* BtlRvEntry(SprObj* obj, int kind, int chara, int x, int y);
// One frame of a revenant (other kinds return at once); 0.
int BtlRVCtrlProc(void* obj);
SprObj* BtlRvFind(int kind);
// Starts the revenant's return to the field at the cell; the revenant, or null.
SprObj* BtlRvReturn(int kind, int col, int row);
void BtlRevenantKill(int kind);
void BtlRevenantOnTimeUp(int kind);
// What the computer players read: 0 without a revenant or while it appears, 1 ready or lifting,
// 3 aiming.
int BtlRvGetPhase(int kind);
// Removes a revenant at once with its held bomb and model.
void CtrlKill(SprObj* obj);
// One step of a revenant's fading out.
void Bunish(SprObj* obj);
// A revenant's slot made its character again on a cell, with 60 frames of grace.
void BtlCharaRevive(int slot, int col, int row);
// The end of a dying character killed by a blast under the revenant rule: under rule 2 the
// revenant whose blast it was comes back on this cell; then slots 0..4 become their revenant,
// other slots stay as they are.
void BtlRvCharaDied(SprObj* obj);

// Whether the revenant of `kind` stands on the row with its x within col x 4096 + 1024 ..
// col x 4096 + 1536: the ante battle's throw positions.
int CheckAntiPos(int col, int row, int kind);
// The ante battle's revenant: the first sprite object (the winner's character) becomes its slot's
// revenant on the middle of the bottom row and, within the frame, comes out at its side edge and
// runs along the border to the middle of the bottom edge. The revenant, or null.
SprObj* SetAntiRevenant();
// The screen frame of the own revenant on the edge, drawn on the battle's 2D layer.
void BtlRvDrawFrame();
// The frame's pictures: the two full-screen overlays (clear in the middle) and the label.
constexpr const char* kRvFramePictures[3] = {"revenant_ai02", "revenant_ai01", "revenant_ai03"};

// Installs the revenants: their control in the object pass of network versus, the death step,
// the judge's removal, the time-up and the set-up's removal.
void BtlRevenantInstall();
