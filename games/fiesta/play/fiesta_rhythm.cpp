// The rhythm tool: a metronome at three tempos chosen on a door of four panels (the fourth
// leaves). Four figures jump on their beats with a click; the music pauses while they beat.
#include "games/fiesta/app/fiesta.h"

namespace fiesta {

namespace {

// Counter values (sixtieths) of the four beats and the bar length, by panel.
const int kTempo[3][5] = {{1, 41, 81, 121, 160}, {1, 31, 61, 91, 120}, {1, 21, 41, 61, 80}};
const float kFigureX[4] = {-30, -10, 10, 30};

FiHost& H(RhythmTool& t) { return *t.party->host; }

// Each figure leaves the scene before its model is released. Zeroing the handle matters because
// RhythmRun calls this again on the way out, when RhythmMenu may already have dropped the figures;
// that second pass then sees 0 and not a released handle.
void DropFigures(RhythmTool& t) {
  for (int& f : t.figure) {
    H(t).RemoveModel(f);
    H(t).ReleaseModel(f);
    f = 0;
  }
}

// Motion 0 is loaded for both the beat and the rest model, so this works whichever of the two the
// figure was copied from.
void Beat(RhythmTool& t, int figure, int se) {
  H(t).PlayMotion(t.figure[figure], 0, false, 0, 30, 1.0f);
  t.party->Se(se);
}

// The panel number is two bits: up or down flips bit 0, left or right flips bit 1, so panel 1 with
// right becomes 3, and a panel that starts in 0 to 3 stays there. The result is 1 on each path;
// leaving is requested through sub 2, which RhythmMenu turns into 0 after the curtain motion.
int Choose(RhythmTool& t) {
  FiHost& h = H(t);
  FiPad pad;
  if (!h.ReadPad(&pad)) return 1;
  if (pad.pressed & (kFiUp | kFiDown)) {
    t.party->Se(0);
    t.panel ^= 1;
    h.PlayMotion(t.doorModel, t.panel, true, 0, -1, 1.0f);
  }
  if (pad.pressed & (kFiLeft | kFiRight)) {
    t.party->Se(0);
    t.panel ^= 2;
    h.PlayMotion(t.doorModel, t.panel, true, 0, -1, 1.0f);
  }
  // Returning here means a circle or cross that arrives in the same read as R is ignored.
  if (pad.pressed & kFiR) {
    t.party->Se(0);
    t.restOption = 1 - t.restOption;
    return 1;
  }
  const bool circle = pad.pressed & kFiCircle;
  if ((circle && t.panel == 3) || (pad.pressed & kFiCross)) {
    t.party->Se(circle && t.panel == 3 ? 1 : 2);
    h.PlayMotion(t.curtainModel, 1, false, 0, 30, 1.0f);
    // Starting at 1 and growing by 2 a call, the timer reaches 31 after 15 calls of RhythmMenu.
    t.timer = 1;
    t.sub = 2;
  } else if (circle) {
    h.StopMusic();
    // From the next pass RhythmRun calls RhythmBeat, which uses the timer set below to wait for
    // the door to open.
    t.mode = 1;
    h.PlayMotion(t.doorModel, 4, false, 0, 59, 1.0f);
    t.timer = 1;
    t.figure[0] = h.CopyModel(t.beatModel);
    // The rest option is fixed into the second figure here. RhythmBeat reads the same option for
    // that figure's click, and only this menu changes it, so model and sound agree.
    t.figure[1] = h.CopyModel(t.restOption == 1 ? t.restModel : t.beatModel);
    t.figure[2] = h.CopyModel(t.restModel);
    t.figure[3] = h.CopyModel(t.restModel);
    t.party->Trace("rhythm: tempo %d rest %d", t.panel, t.restOption);
  }
  return 1;
}

}  // namespace

// Returns 0 only when the closing curtain is done, which ends the loop in RhythmRun. The timer
// also runs while the menu is idle, so whoever enters a timed state must set it to 1 first.
int RhythmMenu(RhythmTool& t) {
  FiHost& h = H(t);
  t.timer += 2;
  switch (t.sub) {
    case 1:
      if (t.timer >= 31) t.sub = 0;
      return 1;
    case 2:
      return t.timer >= 31 ? 0 : 1;
    case 3:
      // The door closes in 30 frames; the counter passes 60 on odd values, so it tests "at least".
      if (t.timer >= 60) {
        t.timer = 0;
        h.PlayMotion(t.doorModel, t.panel, true, 0, -1, 1.0f);
        // The figures stay until the door has shut in front of them.
        DropFigures(t);
        // With the counter at 0 the next session begins on its first beat, because the first step
        // takes it to 1.
        t.counter = 0;
        t.sub = 0;
        t.party->Trace("rhythm: menu");
      }
      return 1;
    default:
      return Choose(t);
  }
}

// While the timer is above 0 the door is opening: 29 calls take it from 1 to 59, with no pad read,
// and then the figures enter the scene.
int RhythmBeat(RhythmTool& t) {
  FiHost& h = H(t);
  if (t.timer > 0) {
    t.timer += 2;
    if (t.timer >= 59) {
      t.timer = 0;
      for (int i = 0; i < 4; ++i) {
        h.AddModel(t.figure[i]);
        h.Position(t.figure[i], kFigureX[i], 0, 90);
      }
      t.party->Trace("rhythm: figures stand");
    }
    return 1;
  }
  // Panel 3 leaves the tool and has no tempo row; the range test keeps the index inside kTempo.
  const int* row = kTempo[t.panel >= 0 && t.panel < 3 ? t.panel : 0];
  // A call covers two sixtieths, taken one at a time because the beats are matched by equality:
  // the counter would jump over 1 or 41 if it grew by 2 from 0.
  for (int step = 0; step < 2; ++step) {
    // At tempo 0 the beats fall on 1, 41, 81 and 121. At 160 the counter returns to 0, and the
    // next step is beat one again, 40 steps after 121, so the spacing stays even across the bar.
    ++t.counter;
    if (t.counter == row[0]) Beat(t, 0, 8), t.party->Trace("rhythm: beat");
    else if (t.counter == row[1]) Beat(t, 1, t.restOption == 1 ? 9 : 8);
    else if (t.counter == row[2]) Beat(t, 2, 9);
    else if (t.counter == row[3]) Beat(t, 3, 9);
    else if (t.counter == row[4]) t.counter = 0;
  }
  FiPad pad;
  if (h.ReadPad(&pad) && (pad.pressed & kFiCross)) {
    h.PlayBank(t.party->bgmBank, true);
    t.mode = 0;
    h.PlayMotion(t.doorModel, 5, false, 0, 60, 1.0f);
    // RhythmMenu finishes the return: sub 3 waits for the door and then drops the figures.
    t.sub = 3;
    t.timer = 1;
  }
  return 1;
}

void RhythmDraw(RhythmTool& t) {
  FiHost& h = H(t);
  const FiColour white;
  h.ClearLayer(t.layer);
  h.Sprite(t.layer, {112, 16, 256, 208}, {0, 0, 256, 256}, t.p02Texture, white, -1);
  if (t.mode == 0) {
    DrawLRPlates(h, t.layer, t.lrTexture, 16, 10);
    DrawKeyGuide(h, t.layer, t.keyTexture, 0x141, 0, t.panel == 3 ? 1 : 3, 2, 0, 0);
  } else {
    DrawLRPlates(h, t.layer, t.lrTexture, 16, 15);
    DrawKeyGuide(h, t.layer, t.keyTexture, 0x108, 4, 14, 14, 0, 0);
  }
  h.Sprite(t.layer, {144, 224, 184, 32}, {0, float(32 * t.restOption), 184, 32}, t.p01Texture, white, 4);
}

bool RhythmLoad(RhythmTool& t, Party& p) {
  FiHost& h = *p.host;
  t = RhythmTool{};
  t.party = &p;
  if (!LoadArchivePair(p, "rhythmpsp.arc", 1, t.rhythmArchive, t.subArchive)) return false;
  h.SetDataDir("disc0:/PSP_GAME/USRDIR/party/datasrc/rhythm/");
  t.doorModel = h.NewModel("rhy_door.qms.psp.qmr");
  t.beatModel = h.NewModel("rhy_4beat.qms.psp.qmr");
  t.restModel = h.NewModel("rhy_4rest.qms.psp.qmr");
  t.curtainModel = h.NewModel("rhy_opcl.qms.psp.qmr");
  CoverFrame(p);
  const char* const door[6] = {"rhy_door_sw.qms.qmm", "rhy_door_md.qms.qmm", "rhy_door_up.qms.qmm",
                               "rhy_door_ex.qms.qmm", "rhy_door_op.qms.qmm", "rhy_door_cl.qms.qmm"};
  // Slots 0 to 3 match the panel numbers, so Choose can pass the panel as the motion; 4 opens the
  // door and 5 closes it.
  for (int m = 0; m < 6; ++m) h.LoadMotion(t.doorModel, door[m], m);
  h.PlayMotion(t.doorModel, 0, true, 0, -1, 1.0f);
  CoverFrame(p);
  h.LoadMotion(t.beatModel, "rhy_4beat_m.qms.qmm", 0);
  h.LoadMotion(t.restModel, "rhy_4rest_m.qms.qmm", 0);
  h.LoadMotion(t.curtainModel, "rhy_open.qms.qmm", 0);
  h.LoadMotion(t.curtainModel, "rhy_close.qms.qmm", 1);
  h.AddModel(t.doorModel);
  h.AddModel(t.curtainModel);
  t.layer = h.NewLayer();
  h.ClearLayer(t.layer);
  t.p01Texture = h.LoadTexture("rhy_p01", "rhy_p01.gim");
  t.p02Texture = h.LoadTexture("rhy_p02", "rhy_p02.gim");
  h.SetDataDir(kSrcDir);
  t.lrTexture = h.LoadTexture("LR_parts", "LR_parts.gim");
  t.keyTexture = h.LoadTexture("key_parts", "key_parts.gim");
  h.Light(0.2f, -12, -4, -12, 0.8f);
  h.Camera(-58, false);
  h.PlayMotion(t.curtainModel, 0, false, 0, 30, 1.0f);
  t.timer = 1;
  // Sub 1 keeps RhythmMenu from reading the pad until the curtain has opened.
  t.sub = 1;
  return true;
}

int RhythmRun(Party& p) {
  FiHost& h = *p.host;
  RhythmTool t;
  if (!RhythmLoad(t, p)) return 1;
  RhythmSeLoad(p);
  CoverFrames(p, 2);
  h.PlayBank(p.bgmBank, true);
  ClearCover(p);
  p.Trace("rhythm: menu");
  while ((t.mode == 0 ? RhythmMenu(t) : RhythmBeat(t)) != 0) {
    RhythmDraw(t);
    h.Step();
  }
  h.RemoveModel(t.doorModel);
  h.RemoveModel(t.curtainModel);
  h.StopMusic();
  h.StopAllSe();
  RhythmSeFree(p);
  CoverFrames(p, 10);
  // The copies go before the models they were made from, which the next line releases.
  DropFigures(t);
  for (int m : {t.doorModel, t.curtainModel, t.beatModel, t.restModel}) h.ReleaseModel(m);
  for (int x : {t.p01Texture, t.p02Texture, t.lrTexture, t.keyTexture}) h.ReleaseTexture(x);
  h.ReleaseLayer(t.layer);
  CoverFrames(p, 10);
  h.UnloadArchive(t.rhythmArchive);
  h.UnloadArchive(t.subArchive);
  return 1;
}

}  // namespace fiesta
