// What a character does between its steps: the buttons of the neutral state (setting bombs, a
// line of them, lifting and throwing, punching, stopping kicked bombs), being stunned, being hit
// by a blast and touching other characters.
#pragma once

struct SprObj;

// Action states of the button actions.
constexpr int kActThrowWindUp = 3;
constexpr int kActThrow = 4;
constexpr int kActPunchWindUp = 10;
constexpr int kActPunch = 11;

// Diseases the actions look at.
constexpr int kDiseaseNoBomb = 1;
constexpr int kDiseaseBombEveryFrame = 4;
constexpr int kDiseaseOneBomb = 5;
constexpr int kDiseaseNoButton = 11;

// 1 when the character may start a B or square action (and A for characters 20 and 21) now.
int SprObjCanUseButton(const SprObj* obj);
// 0 when the character set a bomb on the cell, -1 when refused.
int SetBomb(SprObj* obj, int col, int row);
// The number of bombs set in a line ahead of the character.
int SetLineBomb(SprObj* obj);
// The custom heroes' super bomb (characters 5..9 with a stock): 0 when set, -1 when refused.
int SetSuperBomb(SprObj* obj, int col, int row);
void FuncBtnLPress(SprObj* obj);
void FuncBtnAPress(SprObj* obj);
void FuncBtnARelease(SprObj* obj);
void FuncBtnSquarePress(SprObj* obj);
void Piyori(SprObj* obj);
// 1 when a blast touches the character (its hit record then names the blast's owner).
int ChkFire(SprObj* obj);
// 1 when characters 0..9 stand in boss 30's self-blast area (not while guarding).
int ChkAreaHit(SprObj* obj);
void SprObjCheckContacts(SprObj* obj);
int SprObjTouches(const SprObj* obj, const SprObj* other);
// What taking an item of the kind does to the character (nothing for a negative kind).
void SprObjGetItem(SprObj* obj, int kind);
// A character defeated in network versus scatters its items, newest first, over empty cells.
void DropItemAll(SprObj* obj);

// Installs the actions into the character control, the walk's stun and the items' catches.
void BtlActionInstall();
