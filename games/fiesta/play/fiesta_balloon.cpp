// The balloon pump: choose a penalty, then pump with L and R until the air is between 81 and 90;
// 91 or more bursts the balloon, and after 15 seconds it goes flat. A burst or a flat balloon shows
// the penalty; a filled one floats away.
#include "games/fiesta/app/fiesta.h"

namespace fiesta {

namespace {

// Play adds 2 to playTime on each call, so the limit is met after 450 calls.
constexpr int kPlayLimit = 900;  // sixtieths: 15 seconds

// The model is a pointer to a member, so loading and releasing can walk one table. A motion's
// place in the array is the number PlayMotion is given, and motions says how many of the four
// places are filled.
struct ModelFiles {
  int BalloonTool::*model;
  const char* file;
  int motions;
  const char* motion[4];
};
// BalloonLoad picks rows by index, both for its motion order and for where it puts cover frames,
// so moving a row means changing those numbers too.
const ModelFiles kModels[7] = {
    {&BalloonTool::balloonModel, "balloon.qms.psp.qmr", 3,
     {"balloon_up.qms.qmm", "balloon_vbs.qms.qmm", "balloon_vbl.qms.qmm"}},
    {&BalloonTool::baseModel, "bal_base.qms.psp.qmr", 2, {"bal_base_up.qms.qmm", "bal_base_dw.qms.qmm"}},
    {&BalloonTool::pumpLeft, "bal_pomp_l.qms.psp.qmr", 4,
     {"bal_pomp_l_air.qms.qmm", "bal_pomp_l_out.qms.qmm", "bal_pomp_l_up.qms.qmm", "bal_pomp_l_dw.qms.qmm"}},
    {&BalloonTool::pumpRight, "bal_pomp_r.qms.psp.qmr", 4,
     {"bal_pomp_r_air.qms.qmm", "bal_pomp_r_out.qms.qmm", "bal_pomp_r_up.qms.qmm", "bal_pomp_r_dw.qms.qmm"}},
    {&BalloonTool::barModel, "bal_bar.qms.psp.qmr", 2, {"bal_bar_in.qms.qmm", "bal_bar_out.qms.qmm"}},
    {&BalloonTool::guideModel, "bal_guid.qms.psp.qmr", 2, {"bal_guid_in.qms.qmm", "bal_guid_out.qms.qmm"}},
    {&BalloonTool::bgModel, "bal_bg.qms.psp.qmr", 2, {"bal_bg_up.qms.qmm", "bal_bg_dw.qms.qmm"}},
};

FiHost& H(BalloonTool& t) { return *t.party->host; }

// Empty air gives a scale of 0.1, the same as the resets use, and air of 90 gives 1.0.
void ScaleToAir(BalloonTool& t) { H(t).Scale(t.balloonModel, float(t.air) / 100.0f + 0.1f); }

// One unit leaks out; the wobble motions follow the air back down.
void Leak(BalloonTool& t) {
  // Comparing the values on both sides of the step starts a motion once per crossing: 80 to 79
  // starts one, 79 to 78 does not.
  const int before = t.air--;
  if (before >= 60 && t.air < 60)
    H(t).PlayMotion(t.balloonModel, 1, false, 0, 0, 1.0f);
  else if (before >= 80 && t.air < 80)
    H(t).PlayMotion(t.balloonModel, 1, true, 0, -1, 1.0f);
  ScaleToAir(t);
}

// After a burst or a flat balloon: the bar and guide leave and the penalty shows.
void ToPenalty(BalloonTool& t) {
  FiHost& h = H(t);
  h.PlayMotion(t.barModel, 1, false, 0, 20, 1.0f);
  h.PlayMotion(t.guideModel, 1, false, 0, 20, 1.0f);
  t.state = 6;
  // The penalty is left out of this reset because state 6 still draws it.
  t.pulse = t.timer = t.leftPhase = t.rightPhase = t.pendingAir = t.air = t.playTime = 0;
  h.Position(t.guideModel, 0, 0, 0);
  h.PlayMotion(t.balloonModel, 0, false, 0, 0, 1.0f);
  h.Scale(t.balloonModel, 0.1f);
  t.party->Trace("balloon: penalty %d", t.penalty);
}

// Three stages share this state: the opening or closing motion while introState is not 2, the
// blink after a choice while pulse is not 0, and otherwise the choosing itself. The pad is read
// only in the last.
int Select(BalloonTool& t) {
  FiHost& h = H(t);
  if (t.introState != 2) {
    t.introTimer += 2;
    if (t.introTimer < 61) return 1;
    h.CameraMotion(nullptr, 0, 0);
    // Cross set introState to 1, so the closing motion has now played out and 0 ends the loop in
    // BalloonRun.
    if (t.introState == 1) return 0;
    h.Scale(t.balloonModel, 0.1f);
    t.introState = 2;
    return 1;
  }
  if (t.pulse != 0) {
    // From Circle's timer of 1, pulse cycles for 24 calls until timer is 49, then stays at 1 for
    // 36 more until 121.
    if (t.timer < 48) {
      t.pulse += 2;
      if (t.pulse > 24) t.pulse = 2;
      t.timer += 2;
    } else if (t.timer < 121) {
      t.timer += 2;
      t.pulse = 1;
    }
    // R does not set the timer, so the count may be even and step from 120 to 122; an equality
    // test would miss it.
    if (t.timer >= 121) {
      t.state = 1;
      t.timer = t.pulse = 0;
      h.PlayMotion(t.barModel, 0, false, 0, 20, 1.0f);
      h.PlayMotion(t.guideModel, 0, false, 0, 20, 1.0f);
      t.party->Trace("balloon: ready, penalty %d", t.penalty);
    }
    return 1;
  }
  FiPad pad;
  if (!h.ReadPad(&pad)) return 1;
  PenaltyKeys(*t.party, pad, 2, t.penalty, t.repeat);
  if (pad.pressed & kFiCircle) {
    t.party->Se(1);
    t.timer = 1;
    t.pulse += 2;
  }
  // Leaving waits for the closing motions: introTimer restarts and runs 31 calls. The introState
  // test comes first in this function, so Cross wins over a Circle pressed on the same call.
  if (pad.pressed & kFiCross) {
    t.party->Se(2);
    t.introState = 1;
    t.introTimer = 0;
    h.PlayMotion(t.bgModel, 1, false, 0, 60, 1.0f);
    h.PlayMotion(t.baseModel, 1, false, 0, 60, 1.0f);
    h.PlayMotion(t.pumpLeft, 3, false, 0, 60, 1.0f);
    h.PlayMotion(t.pumpRight, 3, false, 0, 60, 1.0f);
    h.Scale(t.balloonModel, 0);
    h.CameraMotion("bal_cam_out.qms.qmm", 0, 60);
  }
  // This tests held, not pressed, yet it draws once, since the non-zero pulse keeps later calls
  // from getting here.
  if (pad.held & kFiR) {
    t.party->Se(1);
    t.pulse += 2;
    t.penalty = h.Rand(10);
  }
  return 1;
}

// The clock stands still while waiting here, because only Play advances playTime.
int Ready(BalloonTool& t) {
  FiPad pad;
  if (H(t).ReadPad(&pad) && (pad.pressed & (kFiCircle | kFiTriangle | kFiCross | kFiSquare))) {
    t.state = 2;
    t.party->Trace("balloon: play");
  }
  return 1;
}

// Two sub-steps of a pump's stroke; the air comes in on phase 28, the 14th frame.
void Stroke(BalloonTool& t, int& phase) {
  if (phase <= 0) return;
  // The phase goes up by one at a time because it starts at 1: a step of 2 would go from 27 to 29
  // and bring no air. The stroke ends on its 16th call, when the phase reaches 33.
  for (int i = 0; i < 2; ++i)
    if (++phase == 28) {
      const int r = H(t).Rand(100);
      t.pendingAir += r < 50 ? 2 : r < 80 ? 3 : 4;
    }
  if (phase >= 32) phase = 0;
}

// At most two units go in per call, so a stroke of 4 swells the balloon over two calls. The
// thresholds are tested for each unit, so none is jumped over.
void Transfer(BalloonTool& t) {
  FiHost& h = H(t);
  for (int i = 0; i < 2 && t.pendingAir > 0; ++i) {
    --t.pendingAir;
    const int before = t.air++;
    ScaleToAir(t);
    t.party->Trace("AIR = %d", t.air);
    if (before < 60 && t.air >= 60)
      h.PlayMotion(t.balloonModel, 1, true, 0, 40, 1.0f);
    else if (before < 80 && t.air >= 80)
      h.PlayMotion(t.balloonModel, 2, true, 0, -1, 1.0f);
  }
  // The burst waits until no air is pending. From 89 with 4 pending, the first call stops at 91
  // without bursting and the second bursts at 93.
  if (t.pendingAir == 0 && t.air >= 91) {
    t.party->Se(8);
    t.state = 3;
    h.Scale(t.balloonModel, 0);
    t.timer = 0;
    t.party->Trace("balloon: burst");
  }
}

// The trigger is tested as held, so holding it starts the next stroke in the same call that ends
// the last one.
void Pump(BalloonTool& t, std::uint32_t held, std::uint32_t trigger, int& phase, int model) {
  if (phase != 0 || !(held & trigger)) return;
  t.party->Se(6);
  H(t).PlayMotion(model, 0, false, 0, 49, 1.0f);
  phase = 1;
}

int Play(BalloonTool& t) {
  FiHost& h = H(t);
  if (t.playTime >= kPlayLimit) {
    // The checks at the end of this function still run on this call. With the strokes cleared, air
    // of 81 to 90 turns the time-out into a success.
    t.state = 5;
    t.leftPhase = t.rightPhase = 0;
    t.timer = 0;
    t.party->Trace("balloon: time over");
  } else {
    Stroke(t, t.leftPhase);
    Stroke(t, t.rightPhase);
    Transfer(t);
    FiPad pad;
    // Transfer may just have burst the balloon, and then no new stroke may start.
    if (t.state == 2 && h.ReadPad(&pad)) {
      Pump(t, pad.held, kFiL, t.leftPhase, t.pumpLeft);
      Pump(t, pad.held, kFiR, t.rightPhase, t.pumpRight);
    }
  }
  t.playTime += 2;
  // The guide moves 0.1 per call and is last placed at 44.9, when playTime is 898.
  if (t.playTime < kPlayLimit) h.Position(t.guideModel, float(t.playTime) * 0.05f, 0, 0);
  if (t.state == 3) return 1;  // a burst ends the turn before any success or leak
  // A running stroke holds back both the success test and the leak, so the pumps must rest before
  // a good amount of air counts.
  if (t.leftPhase != 0 || t.rightPhase != 0) return 1;
  if (t.air >= 81 && t.air <= 90) {
    t.party->Se(3);
    t.state = 4;
    t.timer = 1;
    h.PlayMotion(t.balloonModel, 0, false, 0, 120, 1.0f);
    t.party->Trace("balloon: success, air %d", t.air);
  } else if (t.air > 0) {
    // Resting costs one unit on each call, which is 30 a second.
    Leak(t);
  }
  return 1;
}

int Burst(BalloonTool& t) {
  t.timer += 2;
  // The equality works because Transfer starts the timer at 0 and it rises by 2, meeting 30 on the
  // 15th call.
  if (t.timer == 30) t.party->Se(4);
  if (t.timer > 120) ToPenalty(t);
  return 1;
}

int Success(BalloonTool& t) {
  FiHost& h = H(t);
  t.timer += 2;
  if (t.timer > 120) {
    t.state = 0;
    // Unlike ToPenalty, this clears the penalty too, so the next choice starts from 0. introState
    // stays 2, so no opening motion is played again.
    t.pulse = t.timer = t.penalty = t.leftPhase = t.rightPhase = t.pendingAir = t.air = 0;
    h.PlayMotion(t.balloonModel, 0, false, 0, 0, 1.0f);
    h.Scale(t.balloonModel, 0.1f);
    t.playTime = 0;
    h.Position(t.guideModel, 0, 0, 0);
    h.PlayMotion(t.barModel, 1, false, 0, 20, 1.0f);
    h.PlayMotion(t.guideModel, 1, false, 0, 20, 1.0f);
  }
  return 1;
}

int TimeOver(BalloonTool& t) {
  t.timer += 2;
  if (t.air > 0) Leak(t);
  // Both conditions are needed: the timer takes 61 calls to pass 120, but air of 80 takes 80 calls
  // to leak away.
  if (t.timer > 120 && t.air == 0) ToPenalty(t);
  return 1;
}

int Penalty(BalloonTool& t) {
  if (PenaltyShown(*t.party, t.pulse, t.timer)) t.state = 0;
  return 1;
}

}  // namespace

// Returns 1 to go on and 0 to leave, which only Select does. The turn runs 0, 1, 2, then 3, 4 or
// 5; 3 and 5 pass through 6 on the way back to 0. BalloonDraw relies on the same numbers.
int BalloonUpdate(BalloonTool& t) {
  switch (t.state) {
    case 0: return Select(t);
    case 1: return Ready(t);
    case 2: return Play(t);
    case 3: return Burst(t);
    case 4: return Success(t);
    case 5: return TimeOver(t);
    case 6: return Penalty(t);
    default: return 1;
  }
}

void BalloonDraw(BalloonTool& t) {
  FiHost& h = H(t);
  const FiColour white;
  h.ClearLayer(t.layer);
  h.Sprite(t.layer, {152, 0, 176, 72}, {0, 0, 176, 72}, t.ballTexture, white, 4);
  auto message = [&](FiRect screen, FiRect picture) { h.Sprite(t.layer, screen, picture, t.ballTexture, white, 4); };
  switch (t.state) {
    case 0:
    case 6:
      DrawLRPlates(h, t.layer, t.lrTexture, 16, 8);
      DrawKeyGuide(h, t.layer, t.keyTexture, 0x142, 0, 1, 2, t.pulse == 0 ? 1 : 0, 0);
      DrawPenaltyPlate(h, t.layer, t.penaltyTexture, t.penalty, t.pulse);
      return;
    case 1:
      DrawLRPlates(h, t.layer, t.lrTexture, 3, 11);
      DrawKeyGuide(h, t.layer, t.keyTexture, 0x18, 1, 14, 14, 0, 0);
      message({136, 224, 200, 32}, {0, 184, 200, 32});
      return;
    default:
      break;
  }
  DrawLRPlates(h, t.layer, t.lrTexture, 0, 6);
  DrawKeyGuide(h, t.layer, t.keyTexture, 0x28, 14, 14, 14, 0, 0);
  if (t.state == 2) {
    message({136, 224, 200, 32}, {0, 184, 200, 32});
  } else if (t.state == 3) {
    message({136, 224, 184, 32}, {0, 184, 184, 32});
    // Moving the corner by m and widening by 2m keeps the burst picture centred on 240, 120 while
    // it grows. From timer 16 the size is fixed and the picture drifts up and left until 44.
    const float m = float(t.timer);
    if (t.timer < 16)
      message({159 - m, 95 - m, 162 + 2 * m, 50 + 2 * m}, {0, 72, 192, 80});
    else if (t.timer <= 45)
      message({159 - m, 95 - m, 194, 82}, {0, 72, 192, 80});
  } else if (t.state == 4) {
    message({144, 224, 184, 32}, {0, 152, 184, 32});
  } else if (t.state == 5) {
    message({144, 224, 184, 32}, {0, 216, 184, 32});
  }
}

bool BalloonLoad(BalloonTool& t, Party& p) {
  FiHost& h = *p.host;
  // The reset wipes the party pointer as well, so it must come before the next line; H reads the
  // host through that pointer.
  t = BalloonTool{};
  t.party = &p;
  if (!LoadArchivePair(p, "balloonpsp.arc", 0, t.balloonArchive, t.subArchive)) return false;
  h.SetDataDir("disc0:/PSP_GAME/USRDIR/party/datasrc/balloon/");
  for (int i = 0; i < 7; ++i) {
    t.*kModels[i].model = h.NewModel(kModels[i].file);
    if (i == 2 || i == 4) CoverFrame(p);
  }
  t.ballTexture = h.LoadTexture("ball_p01", "ball_p01.gim");
  CoverFrame(p);
  // Motions are attached to model handles, so the loop above must have made all seven models
  // first.
  for (int i : {2, 3, 4, 5, 0, 1, 6}) {
    for (int m = 0; m < kModels[i].motions; ++m) h.LoadMotion(t.*kModels[i].model, kModels[i].motion[m], m);
    if (i == 3 || i == 5 || i == 0) CoverFrame(p);
  }
  for (int m : {t.baseModel, t.pumpLeft, t.pumpRight, t.bgModel, t.balloonModel, t.barModel, t.guideModel})
    h.AddModel(m);
  h.PlayMotion(t.barModel, 0, false, 0, 0, 1.0f);
  h.PlayMotion(t.guideModel, 0, false, 0, 0, 1.0f);
  // The balloon stays at scale 0 during the opening motion; Select gives it 0.1 when that ends.
  h.Scale(t.balloonModel, 0);
  h.Position(t.balloonModel, 0, 11, 70);
  h.SetDataDir(kSrcDir);
  t.lrTexture = h.LoadTexture("LR_parts", "LR_parts.gim");
  t.keyTexture = h.LoadTexture("key_parts", "key_parts.gim");
  t.penaltyTexture = h.LoadTexture("batu_name", "batu_name.gim");
  CoverFrame(p);
  t.layer = h.NewLayer();
  h.ClearLayer(t.layer);
  h.Light(0.2f, -12, -4, -12, 0.8f);
  h.Camera(-58, false);
  // These motions and the camera's all span 60, which matches the wait on introTimer in Select.
  h.PlayMotion(t.bgModel, 0, false, 0, 60, 1.0f);
  h.PlayMotion(t.baseModel, 0, false, 0, 60, 1.0f);
  h.PlayMotion(t.pumpLeft, 2, false, 0, 60, 1.0f);
  h.PlayMotion(t.pumpRight, 2, false, 0, 60, 1.0f);
  h.CameraMotion("bal_cam_in.qms.qmm", 0, 60);
  return true;
}

// The models must already be out of the scene, which BalloonRun sees to. The archives are not
// touched here; BalloonRun unloads them last.
void BalloonFree(BalloonTool& t) {
  FiHost& h = H(t);
  for (const ModelFiles& m : kModels) h.ReleaseModel(t.*m.model), t.*m.model = 0;
  for (int* x : {&t.ballTexture, &t.lrTexture, &t.keyTexture, &t.penaltyTexture}) h.ReleaseTexture(*x), *x = -1;
  h.ReleaseLayer(t.layer);
  t.layer = 0;
}

// A failed load returns 1 just like a normal end, so the caller cannot tell them apart.
int BalloonRun(Party& p) {
  FiHost& h = *p.host;
  BalloonTool t;
  if (!BalloonLoad(t, p)) return 1;
  BalloonSeLoad(p);
  CoverFrames(p, 2);
  h.PlayBank(p.bgmBank, true);
  ClearCover(p);
  p.Trace("balloon: ready to choose");
  while (BalloonUpdate(t) == 1) {
    BalloonDraw(t);
    h.Step();
  }
  for (int m : {t.balloonModel, t.baseModel, t.pumpLeft, t.pumpRight, t.bgModel, t.barModel, t.guideModel})
    h.RemoveModel(m);
  h.StopMusic();
  h.StopAllSe();
  BalloonSeFree(p);
  // The teardown order is remove, release, unload, with two frames stepped between the stages.
  h.Step(), h.Step();
  BalloonFree(t);
  h.Step(), h.Step();
  h.UnloadArchive(t.balloonArchive);
  h.UnloadArchive(t.subArchive);
  return 1;
}

}  // namespace fiesta
