// Battle pop-up messages: short-lived 3D signs above a cell when something happens in a battle,
// and the two particle effects of the skills (the flash, id 0, and the spray, id 1).
#pragma once

#include <cstdint>

#include "games/krakel/battle/obj_pool.h"

constexpr int kFontPoolSize = 64;
constexpr int kFontModelSlots = 30;  // model and effect slots: pool indices 0..29 only

constexpr int kFontIdFlash = 0, kFontIdSpray = 1;  // the effects' ids

// Message states.
constexpr int kFontEffect = 14, kFontShown = 15, kFontFadeOut = 16, kFontFadeIn = 17;

struct BtlFont {
  ObjHead head;             // pool links and the in-use flag
  std::uint8_t effect;      // 0 a message model, 1 a particle effect (ids 0 and 1)
  std::uint8_t fontId;
  std::uint8_t state;
  std::uint8_t col, row;
  std::uint16_t timer;      // remaining life, 2 units a frame
  std::uint16_t fadeInEnd;  // remaining life at which a fade-in ends
  std::uint16_t fadeAt;     // remaining life at which the fade-out starts; 0 none
  std::uint8_t dir;         // spray direction: 0 row + 1, 1 column - 1, 2 row - 1, 3 column + 1
  std::int32_t modelNum;    // the element's pool index: its model or effect slot
  float alpha;
  float alphaStep;          // change a frame while fading
};

namespace vlib::graphics {
class v3dparticle;
}
// The particle frame of effect slot n (0..29); null while the slot holds no running effect.
const vlib::graphics::v3dparticle* BtlFontEffectOf(int n);
// The effects' pictures among the stage's: the flash's three frames and the spray's one.
extern const char* const kBtlFlashPictures[3];
extern const char kBtlSprayPicture[];

// The look of a message id: the model's height (world units, negative up), its life and
// the remaining life at which it starts fading out or ends fading in (timer units, 0 none).
struct BtlFontLook {
  int height, life, fadeAt, fadeInEnd;
};
// The look of a message id; null for the ids without a model (0..2, 30, 39 and above).
const BtlFontLook* BtlFontLookOf(int id);

// What a message's sign says and the colour of its plate, by what happened: bombs orange, a
// character's moves yellow, skills violet, the bosses' deep red, stage cells cyan, harm red,
// gains green. Null for the ids without a model.
struct BtlFontSign {
  const char* word;
  unsigned char r, g, b;
};
const BtlFontSign* BtlFontSignOf(int id);

// Starts a message or an effect at the cell; for id 1 the position is in 1/4096 cell units.
void BtlFontEntry(int col, int row, int id, int effect, int dir);
// Releases every message and effect.
void BtlFontAllKill();
void BtlFontCreatePool();
void BtlFontDeletePool();
void BtlFontUpdateAll();
ObjPool* BtlFontGetPool();
// 1 while a message of id 10 is on screen.
int BtlFontId10Shown();

// Installs the messages into the stage set-up, the battle loop and the character control.
void BtlFontInstall();
