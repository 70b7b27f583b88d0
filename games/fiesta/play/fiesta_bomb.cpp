// The fuse bomb: a sequence of buttons shows for a few seconds and hides; the players press it
// from memory while the fuse burns. Sequences of 3, 4 and 5 buttons defuse the bomb; a wrong
// button brings a new sequence of the same length; after 20 seconds of fuse the bomb explodes.
#include <algorithm>
#include <string>

#include "games/fiesta/app/fiesta.h"

namespace fiesta {

namespace {

// fuseTime gains 2 per call, so the fuse lasts 600 calls. The fuse and fire motions use the same
// span, which keeps the picture in step with the count.
constexpr int kFuse = 1200;  // sixtieths
// These serve as texture names and file stems, and the first is also the material name AnimateFire
// swaps pictures on.
const char* const kFireNames[6] = {"douka_fire_a", "douka_fire_b", "douka_fire_c",
                                   "douka_fire_d", "douka_fire_e", "douka_fire_f"};

FiHost& H(BombTool& t) { return *t.party->host; }

// A 12-frame flicker: the fire's texture steps through its six pictures.
void AnimateFire(BombTool& t) {
  // Testing for 12 first keeps the index below within 1 to 5: step 10 shows picture 5, and step 12
  // wraps to picture 0.
  if (t.fireStep >= 12) {
    t.fireStep = 0;
    H(t).MaterialTexture(t.fireModel, kFireNames[0], t.fireTexture[0]);
  } else if (t.fireStep > 0 && t.fireStep % 2 == 0) {
    H(t).MaterialTexture(t.fireModel, kFireNames[0], t.fireTexture[t.fireStep / 2]);
  }
}

// Only InputMode handles sub 4, so a caller in another mode must also set mode 2, as Show does.
void Explode(BombTool& t) {
  t.party->Se(9);
  t.sub = 4;
  H(t).AddModel(t.exploModel);
  H(t).PlayMotion(t.exploModel, 0, false, 0, 60, 1.0f);
  t.timer = 0;
  t.party->Trace("bomb: exploded");
}

// Used for the second and later sequences of a turn. The level must be final before the call,
// since it sets the length, and fuseTime is left alone so that the fuse burns on.
void StartShow(BombTool& t, float step) {
  t.mode = 1;
  for (int i = 0; i < 10; ++i) t.slotAlpha[i] = -step * float(i);
  BombNewSequence(t);
  t.timer = 0;
}

int Select(BombTool& t) {
  FiHost& h = H(t);
  // A non-zero pulse means the penalty is chosen. The timer runs on odd numbers from 1: it blinks
  // up to 49, brings in the bomb at 121 and lights the fuse at 181.
  if (t.pulse != 0) {
    if (t.timer < 48) {
      t.pulse += 2;
      if (t.pulse > 24) t.pulse = 2;
      t.timer += 2;
    } else if (t.timer == 121) {
      // This step is reached by equality, so both Circle and R must start the timer at 1; an even
      // count would pass it by and the bomb and fuse would not be added.
      h.AddModel(t.bombModel);
      h.PlayMotion(t.bombModel, 0, false, 0, 59, 1.0f);
      h.AddModel(t.fuseModel);
      h.PlayMotion(t.fuseModel, 0, false, 0, 0, 1.0f);
      t.timer += 2;
    } else if (t.timer >= 181) {
      t.mode = 1;
      t.pulse = 0;
      t.timer = 1;
      for (int i = 0; i < 10; ++i) t.slotAlpha[i] = -0.1f * float(i);
      BombNewSequence(t);
      h.PlayMotion(t.fuseModel, 0, false, 0, float(kFuse), 1.0f);
      h.AddModel(t.fireModel);
      h.PlayMotion(t.fireModel, 0, false, 0, float(kFuse), 1.0f);
      t.party->Se(8);
      t.party->Trace("bomb: fuse lit, penalty %d", t.penalty);
    } else {
      t.timer += 2;
      t.pulse = 1;
    }
    return 1;
  }
  FiPad pad;
  if (!h.ReadPad(&pad)) return 1;
  // PenaltyKeys works on a local copy because the field is narrowed back to 16 bits afterwards.
  int repeat = t.repeat;
  PenaltyKeys(*t.party, pad, 1, t.penalty, repeat);
  t.repeat = std::int16_t(repeat);
  if (pad.pressed & kFiCircle) {
    t.party->Se(1);
    t.timer = 1;
    t.pulse += 2;
  }
  // Cross returns at once, so it also beats a Circle pressed on the same call.
  if (pad.pressed & kFiCross) {
    t.party->Se(2);
    return 0;
  }
  if (pad.pressed & kFiR) {
    t.party->Se(1);
    t.pulse += 2;
    t.timer = 1;
    t.penalty = h.Rand(10);
  }
  return 1;
}

void ToInput(BombTool& t) {
  t.mode = 2;
  // Button codes run from 0 to 7, so 8 marks a place not yet pressed, and Slots draws a separate
  // picture for it.
  std::fill(t.entered, t.entered + 10, 8);
  t.sub = 0;
  t.timer = 0;
  t.position = 0;
}

// The fuse burns while the sequence is shown, so studying it for the full three seconds costs fuse
// time.
int Show(BombTool& t) {
  t.timer += 2;
  t.fuseTime += 2;
  ++t.fireStep;
  for (float& a : t.slotAlpha) {
    if (a >= 1.0f) {
      a = 1.0f;
      continue;
    }
    const float before = a;
    a += 0.04f;
    // Testing the value before and after the step plays the cue once for each slot, as it rises
    // above 0.
    if (before <= 0 && a > 0) t.party->Se(6);
  }
  FiPad pad;
  if (t.timer >= 181) {
    ToInput(t);
  } else if (H(t).ReadPad(&pad) && (pad.pressed & kFiCircle)) {
    ToInput(t);
    // Only Show raises the alphas, so slots cut short by Circle would stay half faded during
    // input.
    std::fill(t.slotAlpha, t.slotAlpha + 10, 1.0f);
  }
  AnimateFire(t);
  // This comes after ToInput because Explode must have the last word on sub; if both happen on one
  // call, the explosion wins.
  if (t.fuseTime >= kFuse) {
    Explode(t);
    t.mode = 2;
  }
  return 1;
}

// The code of the pressed buttons; a later one in this order wins; -1 when none.
int PressedCode(std::uint32_t pressed) {
  // The two tables run in parallel. Up and Triangle together give 5, as Triangle is last in the
  // order.
  const std::uint32_t order[8] = {kFiUp, kFiDown, kFiLeft, kFiRight, kFiCircle, kFiCross, kFiSquare, kFiTriangle};
  const int codes[8] = {0, 1, 2, 3, 4, 6, 7, 5};
  int code = -1;
  for (int i = 0; i < 8; ++i)
    if (pressed & order[i]) code = codes[i];
  return code;
}

void Input(BombTool& t) {
  ++t.fireStep;
  AnimateFire(t);
  FiPad pad;
  // A failed read counts as no button, so the fuse check below still runs.
  const int code = H(t).ReadPad(&pad) ? PressedCode(pad.pressed) : -1;
  if (code >= 0) {
    t.party->Se(7);
    t.entered[t.position] = code;
    // 1 starts the pressed slot's shrinking, which InputMode carries on from the next call.
    t.hit[t.position] = 1;
    if (t.entered[t.position] == t.required[t.position]) {
      t.party->Se(3);
      // At level 0 the third right button makes position 3, equal to the length, and leaves sub 0.
      // That also keeps position inside the arrays.
      if (++t.position >= BombLength(t)) {
        t.sub = 1;
        t.party->Trace("bomb: sequence %d right", t.level);
      }
    } else {
      t.party->Se(4);
      t.sub = 2;
      t.party->Trace("bomb: wrong button");
    }
  }
  // A last right button or a wrong one on this very call has already changed sub, so it takes
  // precedence over the explosion.
  if (t.sub == 0 && t.fuseTime >= kFuse) {
    // The sounds must stop first, or the cue that Explode plays would be cut off too.
    H(t).StopAllSe();
    Explode(t);
  }
}

void Right(BombTool& t) {
  FiHost& h = H(t);
  t.timer += 2;
  // The third sequence defuses at once, while the earlier ones wait 31 calls before a longer one
  // is shown.
  if (t.level >= 2) {
    h.StopAllSe();
    t.sub = 3;
    for (int m : {t.fuseModel, t.fireModel}) {
      // Playing from the current time to the current time freezes the fuse and fire where they
      // are.
      const float now = h.MotionTime(m);
      h.PlayMotion(m, 0, false, now, now, 1.0f);
    }
    t.timer = 0;
    t.party->Trace("bomb: defused");
  } else if (t.timer > 60) {
    ++t.level;
    StartShow(t, 0.1f);
  }
}

int InputMode(BombTool& t) {
  FiHost& h = H(t);
  // A hit grows 1, 3, 5, 7, 9 and stops there, so the slot settles after four calls.
  for (int& x : t.hit)
    if (x >= 1 && x <= 7) x += 2;
  t.glow += 2;
  if (t.glow >= 60) t.glow = 0;
  // The fuse stops only once the bomb is defused; it burns on during the pauses after a right
  // sequence or a wrong button.
  if (t.sub != 3) t.fuseTime += 2;
  switch (t.sub) {
    case 0: Input(t); break;
    case 1: Right(t); break;
    case 2:
      t.timer += 2;
      // The level is unchanged, so the new sequence has the same length, and ToInput later puts
      // position back to 0.
      if (t.timer > 60) StartShow(t, 0.05f);
      break;
    case 3:
      t.timer += 2;
      if (t.timer > 120) {
        h.StopAllSe();
        t.mode = 0;
        t.timer = 0;
        // The explosion model is not in this list because only Explode adds it, and that leads to
        // sub 4.
        for (int m : {t.bombModel, t.fuseModel, t.fireModel}) h.RemoveModel(m);
        t.level = t.position = t.fuseTime = 0;
      }
      break;
    case 4:
      t.timer += 2;
      if (t.timer > 120) {
        h.StopAllSe();
        t.mode = 3;
        t.fuseTime = t.timer = 0;
        for (int m : {t.bombModel, t.fuseModel, t.fireModel, t.exploModel}) h.RemoveModel(m);
        // Sub 5 makes Penalty wait while BombDraw fades in from black.
        t.sub = 5;
        t.position = 0;
        h.PlayMotion(t.exploModel, 0, false, 0, 0, 1.0f);
        t.level = 0;
      }
      break;
    default: break;
  }
  return 1;
}

int Penalty(BombTool& t) {
  if (t.sub == 5) {
    t.timer += 2;
    // The timer starts at 0, so this takes 16 calls. The last black drawn, at timer 30, has an
    // alpha of 0.1.
    if (t.timer >= 31) t.sub = 0;
    return 1;
  }
  if (t.pulse == 0) t.party->Trace("bomb: penalty %d", t.penalty);
  if (PenaltyShown(*t.party, t.pulse, t.penaltyTimer)) t.mode = 0;
  return 1;
}

// Returns the step for the first limit above glow, so the value climbs to 4 and falls again: 28
// gives 3, 30 gives 4, 50 gives 3 and 58 gives 1.
int GlowStep(int glow) {
  const int limits[7] = {18, 22, 26, 30, 48, 52, 56};
  const int steps[7] = {0, 1, 2, 3, 4, 3, 2};
  for (int i = 0; i < 7; ++i)
    if (glow < limits[i]) return steps[i];
  return 1;
}

void Common(BombTool& t) {
  FiHost& h = H(t);
  const FiColour white;
  h.Sprite(t.layer, {0, 0, 480, 272}, {0, 0, 64, 272}, t.bgTexture, white, -1);
  h.Sprite(t.layer, {152, 0, 176, 72}, {34, 68, 176, 72}, t.p01Texture, white, 4);
  if (t.mode != 0) {
    // The picture grows by v on every side, from 32 up to 40 pixels square, around a fixed centre.
    const float v = float(GlowStep(t.glow));
    h.Sprite(t.layer, {128 - v, 36 - v, 32 + 2 * v, 32 + 2 * v}, {1, 103, 32, 32}, t.p01Texture, white, 4);
  }
  if (t.mode == 2 && t.sub == 4) h.Sprite(t.layer, {104, 24, 80, 56}, {1, 140, 80, 56}, t.p01Texture, white, 4);
}

void SlotFrame(BombTool& t) {
  const FiColour white;
  H(t).Sprite(t.layer, {36, 72, 32, 48}, {137, 1, 32, 48}, t.p01Texture, white, 1);
  // The two end pieces keep their size and only this middle one is stretched, from 32 to 344
  // pixels.
  H(t).Sprite(t.layer, {68, 72, 344, 48}, {171, 1, 32, 48}, t.p01Texture, white, 1);
  H(t).Sprite(t.layer, {412, 72, 32, 48}, {205, 1, 32, 48}, t.p01Texture, white, 1);
}

void Slots(BombTool& t, const int* codes) {
  for (int i = 0; i < BombLength(t); ++i) {
    float& a = t.slotAlpha[i];
    // The clamp writes back into slotAlpha, so Show continues from the clamped value.
    a = std::clamp(a, 0.0f, 1.0f);
    if (a <= 0) continue;
    const int c = codes[i];
    // The pictures lie four to a row, 34 pixels apart: code 6 is column 2 of row 1, at 69, 35.
    const FiRect picture = c >= 0 && c < 8 ? FiRect{float(1 + 34 * (c % 4)), float(1 + 34 * (c / 4)), 32, 32}
                                           : FiRect{1, 69, 32, 32};
    const float hh = float(t.hit[i]);
    // The pressed slot's square starts at 46 pixels for a hit of 1 and ends at 30 for 9, with the
    // same centre as the plain 32 pixel one.
    const FiRect screen = t.mode == 2 && t.hit[i] > 0
                              ? FiRect{36 + 40 * float(i) + hh, 72 + hh, 48 - 2 * hh, 48 - 2 * hh}
                              : FiRect{44 + 40 * float(i), 80, 32, 32};
    H(t).Sprite(t.layer, screen, picture, t.p01Texture, {1, 1, 1, a}, 2);
  }
}

void Black(BombTool& t, float alpha) {
  if (alpha > 0) H(t).Sprite(t.layer, {-1, -1, 482, 274}, {0, 0, 0, 0}, -1, {0, 0, 0, std::min(alpha, 1.0f)}, 1);
}

}  // namespace

// Levels 0, 1 and 2 give 3, 4 and 5; the clamp keeps the result within the ten-place arrays
// whatever the level.
int BombLength(const BombTool& t) { return 3 + std::clamp(t.level, 0, 2); }

void BombNewSequence(BombTool& t) {
  // Zero-filled and longer than any sequence, so the text for the trace always ends in a null.
  char codes[16] = {};
  for (int i = 0; i < BombLength(t); ++i) {
    t.required[i] = H(t).Rand(8);
    codes[i] = char('0' + t.required[i]);
  }
  t.party->Trace("bomb: sequence %s", codes);
}

// Returns 1 to go on; 0, from Cross in Select or an unknown mode, ends the loop in BombRun.
int BombUpdate(BombTool& t) {
  switch (t.mode) {
    case 0: return Select(t);
    case 1: return Show(t);
    case 2: return InputMode(t);
    case 3: return Penalty(t);
    default: t.party->Trace("MODE ERROR"); return 0;
  }
}

void BombDraw(BombTool& t) {
  FiHost& h = H(t);
  h.ClearLayer(t.layer);
  const FiColour white;
  if (t.mode == 0 || t.mode == 3) {
    SlotFrame(t);
    Common(t);
    DrawLRPlates(h, t.layer, t.lrTexture, 16, 8);
    DrawKeyGuide(h, t.layer, t.keyTexture, 0x142, 0, 1, 2, 1, 0);
    DrawPenaltyPlate(h, t.layer, t.penaltyTexture, t.penalty, t.pulse);
    if (t.sub == 5) Black(t, 1.0f - 0.03f * float(t.timer));
  } else if (t.mode == 1) {
    SlotFrame(t);
    Slots(t, t.required);
    DrawLRPlates(h, t.layer, t.lrTexture, 16, 13);
    DrawKeyGuide(h, t.layer, t.keyTexture, 0x28, 14, 14, 14, 0, 0);
    Common(t);
    h.Sprite(t.layer, {144, 224, 184, 32}, {0, 0, 184, 32}, t.p02Texture, white, 4);
  } else if (t.mode == 2) {
    if (t.sub != 4) SlotFrame(t), Slots(t, t.entered);
    DrawLRPlates(h, t.layer, t.lrTexture, 16, 13);
    DrawKeyGuide(h, t.layer, t.keyTexture, 0x11, 5, 6, 14, 0, 0);
    Common(t);
    // The messages are 32 pixel rows, and row 0 belongs to the showing mode. Input and the
    // explosion share row 1, and subs 1 to 3 take the rows after it.
    const int k = t.sub == 1 ? 1 : t.sub == 2 ? 2 : t.sub == 3 ? 3 : 0;
    h.Sprite(t.layer, {144, 224, 184, 32}, {0, float(32 + 32 * k), 184, 32}, t.p02Texture, white, 4);
    // The screen is fully black from timer 94, where 34 times 0.03 is 1.02, so the fade-in after
    // the mode change starts from the same black.
    if (t.sub == 4 && t.timer > 60) Black(t, float(t.timer - 60) * 0.03f);
  }
}

bool BombLoad(BombTool& t, Party& p) {
  FiHost& h = *p.host;
  t = BombTool{};
  t.party = &p;
  if (!LoadArchivePair(p, "bombpsp.arc", 1, t.bombArchive, t.subArchive)) return false;
  // The models are only made here; Select and Explode add them to the scene when they are needed.
  t.bombModel = h.NewModel("bomb.qms.psp.qmr");
  t.fuseModel = h.NewModel("doukasen.qms.psp.qmr");
  t.fireModel = h.NewModel("douka_fire.qms.psp.qmr");
  t.exploModel = h.NewModel("explo.qms.psp.qmr");
  CoverFrame(p);
  h.LoadMotion(t.bombModel, "bomb_in.qms.qmm", 0);
  h.LoadMotion(t.bombModel, "bomb_out.qms.qmm", 1);
  h.LoadMotion(t.fuseModel, "doukasen.qms.qmm", 0);
  h.LoadMotion(t.fireModel, "douka_fire.qms.qmm", 0);
  h.LoadMotion(t.exploModel, "explo.qms.qmm", 0);
  h.SetDataDir("disc0:/PSP_GAME/USRDIR/party/datasrc/bomb/");
  struct Tex {
    int BombTool::*field;
    const char* name;
  };
  const Tex textures[6] = {{&BombTool::p01Texture, "bomb_p01"}, {&BombTool::p02Texture, "bomb_p02"},
                           {&BombTool::bgTexture, "bomb_bg"},   {&BombTool::lrTexture, "LR_parts"},
                           {&BombTool::keyTexture, "key_parts"}, {&BombTool::penaltyTexture, "batu_name"}};
  // The joined file name is a temporary that lives until the call returns, so c_str is valid only
  // during the call.
  for (const Tex& x : textures) t.*x.field = h.LoadTexture(x.name, (std::string(x.name) + ".gim").c_str());
  for (int i = 0; i < 6; ++i) t.fireTexture[i] = h.LoadTexture(kFireNames[i], (std::string(kFireNames[i]) + ".gim").c_str());
  CoverFrame(p);
  t.layer = h.NewLayer();
  h.ClearLayer(t.layer);
  h.Light(0.2f, 0, -4, -12, 0.8f);
  h.Camera(-58, false);
  CoverFrame(p);
  return true;
}

int BombRun(Party& p) {
  FiHost& h = *p.host;
  BombTool t;
  if (!BombLoad(t, p)) return 1;
  CoverFrames(p, 2);
  h.PlayBank(p.bgmBank, true);
  BombSeLoad(p);
  ClearCover(p);
  p.Trace("bomb: ready to choose");
  while (BombUpdate(t) == 1) {
    BombDraw(t);
    h.Step();
  }
  for (int* x : {&t.p01Texture, &t.p02Texture, &t.bgTexture, &t.lrTexture, &t.keyTexture, &t.penaltyTexture})
    h.ReleaseTexture(*x);
  for (int x : t.fireTexture) h.ReleaseTexture(x);
  h.StopMusic();
  h.StopAllSe();
  BombSeFree(p);
  CoverFrames(p, 10);
  for (int m : {t.bombModel, t.fuseModel, t.fireModel, t.exploModel}) h.RemoveModel(m), h.ReleaseModel(m);
  h.ReleaseLayer(t.layer);
  CoverFrames(p, 10);
  h.UnloadArchive(t.bombArchive);
  h.UnloadArchive(t.subArchive);
  return 1;
}

}  // namespace fiesta
