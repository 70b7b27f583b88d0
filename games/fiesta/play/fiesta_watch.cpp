// The stopwatch: a two-faced 3D watch. Face A plays the ten-second game (start and stop with R,
// aim for exactly 10.00), face B is a free stopwatch up to 59 minutes. Digits are models placed on
// the watch's nodes, one copy per value and position.
#include <cstdio>

#include "games/fiesta/app/fiesta.h"

namespace fiesta {

namespace {

constexpr int kTen = 600;        // sixtieths: ten seconds
constexpr int kGameEnd = 1200;   // sixtieths: the game stops by itself at 20 seconds
constexpr int kFreeEnd = 212400; // sixtieths: 59 minutes
// The index is the digit position used by WatchCopy, UpdateTime and the shown array: 0 to 5 on
// face A, 6 to 11 on face B.
const char* const kNodes[12] = {"Null1",  "Null2",  "Null3",  "Null4",  "Null5",  "Null6",
                                "Nullb1", "Nullb2", "Nullb3", "Nullb4", "Nullb5", "Nullb6"};

FiHost& H(WatchTool& t) { return *t.party->host; }

// Works on the digits recorded in shown. In the menu UpdateTime has set these to zero, hence the
// name.
void ShowZeros(WatchTool& t, bool on) {
  for (int p = 0; p < 12; ++p) {
    const int copy = WatchCopy(t, p, t.shown[p]);
    if (on)
      H(t).AddModel(copy);
    else
      H(t).RemoveModel(copy);
  }
}

void BackToMenu(WatchTool& t) {
  t.party->Se(2);
  // The choice is kept, so the menu returns on the same face. With mode 0 the UpdateTime that
  // follows in the same pass of WatchRun turns the digits back to zero.
  t.resultTimer = t.state = t.time = t.mode = 0;
  t.party->Trace("watch: menu");
}

}  // namespace

// Splits sixtieths into tens and units of minutes, of seconds and of hundredths. 754 gives no
// minutes, 12 seconds and a rest of 34, which becomes 56 hundredths: 00:12.56. A negative time
// counts as 0.
void WatchDigits(int time, int digits[6]) {
  int t = time < 0 ? 0 : time;
  digits[0] = t / 36000;
  t %= 36000;
  digits[1] = t / 3600;
  t %= 3600;
  digits[2] = t / 600;
  t %= 600;
  digits[3] = t / 60;
  const int r = t % 60;
  // The fraction is cut off, not rounded: 2 gives 3 and 59 gives 98, so the hundredths always fit
  // two digits.
  const int h = r == 15 ? 25 : r == 30 ? 50 : r == 45 ? 75 : int(double(r) * 1.666666667);
  digits[4] = h / 10;
  digits[5] = h % 10;
}

// Maps a position and value to the one copy made for that pair: positions 0 to 3 and 6 to 9 use
// large digits, 4, 5, 10 and 11 small ones. Value 7 at position 11 is smallCopy2[7][1]. Anything
// out of range gives 0.
int WatchCopy(const WatchTool& t, int p, int v) {
  if (v < 0 || v > 9 || p < 0 || p > 11) return 0;
  if (p < 4) return t.bigCopy1[v][p];
  if (p < 6) return t.smallCopy1[v][p - 4];
  if (p < 10) return t.bigCopy2[v][p - 6];
  return t.smallCopy2[v][p - 10];
}

// State 5 is the arrival, 2 and 3 the turn to the other face, 6 the departure; the pad is read
// only outside these. Returns 0 when the departure ends.
int WatchMenu(WatchTool& t) {
  FiHost& h = H(t);
  switch (t.state) {
    case 5:
      t.timer += 2;
      // The watch fades in over the first half of its arrival: alpha is 0.6 at 20 and full from 30
      // on.
      h.Alpha(t.watchModel, t.timer < 30 ? float(t.timer) * 0.03f : 1.0f);
      if (t.timer >= 60) {
        t.timer = 0;
        h.PlayMotion(t.watchModel, 0, false, 0, 0, 1.0f);
        // The digits join only once the watch has come to rest. WatchRun calls UpdateTime in this
        // same pass, which puts them on their nodes before the frame is shown.
        ShowZeros(t, true);
        t.state = 0;
        t.party->Trace("watch: menu");
      }
      return 1;
    case 6:
      t.timer += 2;
      h.Alpha(t.watchModel, t.timer < 30 ? 1.0f - float(t.timer) * 0.03f : 0.0f);
      return t.timer >= 60 ? 0 : 1;
    case 2:
    case 3:
      t.timer += 2;
      if (t.timer >= 50) {
        t.state = 0;
        // The turn is over, so the watch is held on the first frame of the motion that starts from
        // the face now in front.
        h.PlayMotion(t.watchModel, t.choice == 0 ? 0 : 1, false, 0, 0, 1.0f);
        t.timer = 0;
      }
      return 1;
    default:
      break;
  }
  FiPad pad;
  if (!h.ReadPad(&pad)) return 1;
  if (pad.pressed & (kFiUp | kFiDown)) {
    t.party->Se(0);
    // Motion 0 turns from face A to B and motion 1 back again, so the choice before the change is
    // the motion to play.
    const int motion = t.choice;
    t.choice = 1 - t.choice;
    t.state = t.choice == 1 ? 2 : 3;
    h.PlayMotion(t.watchModel, motion, false, 0, 50, 1.0f);
  } else if (pad.pressed & kFiCircle) {
    t.party->Se(1);
    if (t.choice == 1) t.time = 0;
    t.mode = t.choice == 1 ? 2 : 1;
    t.timer = 0;
    t.party->Trace("watch: mode %d", t.mode);
  } else if (pad.pressed & kFiCross) {
    t.party->Se(2);
    // UpdateTime still runs during the departure but does not bring the digits back, because it
    // adds a copy only when a value changes.
    ShowZeros(t, false);
    h.PlayMotion(t.watchModel, 4, false, 0, 60, 1.0f);
    t.state = 6;
    h.Alpha(t.watchModel, 1.0f);
  }
  return 1;
}

int WatchTenSeconds(WatchTool& t) {
  FiHost& h = H(t);
  FiPad pad;
  // A failed read counts as no buttons, so the clock keeps its pace.
  if (!h.ReadPad(&pad)) pad = FiPad{};
  if (t.state == 0) {
    if (pad.pressed & kFiR) {
      t.party->Se(6);
      t.state = 1;
      t.party->Trace("watch: start");
    }
  } else if (t.state == 1) {
    // The time stays even, so exactly 600 can be reached, for the length of one call: the
    // neighbours 598 and 602 show as 9.96 and 10.03.
    t.time += 2;
    if (t.time > kGameEnd) t.time = kGameEnd, t.state = 4;
    if (pad.pressed & kFiR) {
      t.party->Se(6);
      t.state = 4;
      if (t.time == kTen) {
        h.PlayMotion(t.watchModel, 5, false, 0, 0.34f, 1.0f);
        h.AddModel(t.starModel);
        h.PlayMotion(t.starModel, 0, false, 0, 0.5f, 1.0f);
      }
    }
    if (t.state == 4) t.party->Trace("watch: stop %d", t.time);
  } else if (t.state == 4) {
    t.resultTimer += 2;
    // The equality holds because the result timer starts at 0 and grows by 2.
    if (t.resultTimer == 30) t.party->Se(t.time == kTen ? 3 : 4);
    if (t.resultTimer >= 300) {
      t.resultTimer = t.state = 0;
      // The star was added only for an exact hit, so this has to be tested before the time is
      // cleared.
      if (t.time == kTen) h.RemoveModel(t.starModel);
      t.time = 0;
    }
  }
  if (pad.pressed & kFiCross) {
    // Must come before BackToMenu, which clears both values tested here.
    if (t.state == 4 && t.time == kTen) h.RemoveModel(t.starModel);
    BackToMenu(t);
  }
  return 1;
}

// R starts and stops, L clears the time only while the clock stands still. The call that stops the
// clock still adds its two sixtieths.
int WatchStopwatch(WatchTool& t) {
  FiPad pad;
  if (!H(t).ReadPad(&pad)) pad = FiPad{};
  if (t.state == 0) {
    if (pad.pressed & kFiR) t.party->Se(6), t.state = 1;
    if (pad.pressed & kFiL) t.party->Se(6), t.time = 0;
  } else if (t.state == 1) {
    if (pad.pressed & kFiR) t.party->Se(6), t.state = 0;
    t.time += 2;
    // At the limit the clock stops itself with 59:00.00 showing. Another R starts it for one call,
    // after which it is held at the limit again.
    if (t.time > kFreeEnd) t.time = kFreeEnd, t.state = 0;
    if (t.state == 0) t.party->Trace("watch: stop %d", t.time);
  }
  if (pad.pressed & kFiCross) BackToMenu(t);
  return 1;
}

void UpdateTime(WatchTool& t) {
  FiHost& h = H(t);
  // All positions start at zero, so the face not in use, or both in the menu, shows zeros.
  int digits[12] = {};
  if (t.mode == 1) WatchDigits(t.time, digits);
  if (t.mode == 2) WatchDigits(t.time, digits + 6);
  for (int p = 0; p < 12; ++p) {
    const int v = digits[p];
    // The copy takes the node's place before it shows; a missing node leaves this digit as it is.
    if (!h.PlaceOnNode(WatchCopy(t, p, v), t.watchModel, kNodes[p])) {
      t.party->Trace("Index GetError");
      continue;
    }
    if (v != t.shown[p]) {
      h.RemoveModel(WatchCopy(t, p, t.shown[p]));
      h.AddModel(WatchCopy(t, p, v));
      // Recorded only after the swap, so a position skipped for a missing node keeps its old digit
      // and is tried again on the next call.
      t.shown[p] = v;
    }
  }
}

void WatchDraw(WatchTool& t) {
  FiHost& h = H(t);
  const FiColour white;
  h.ClearLayer(t.layer);
  if (t.mode == 0) {
    DrawLRPlates(h, t.layer, t.lrTexture, 4, 12);
    DrawKeyGuide(h, t.layer, t.keyTexture, 0x142, 0, 1, 2, 1, 0);
  } else {
    DrawLRPlates(h, t.layer, t.lrTexture, t.mode == 1 || t.state == 1 ? 4 : 1, 7);
    DrawKeyGuide(h, t.layer, t.keyTexture, 0x188, 7, 8, 2, 0, 0);
    if (t.mode == 1 && t.state == 4) {
      // Picks the verdict strip: 598 takes the one at 104, 602 the one at 136 and exactly 600 the
      // one at 168.
      const float y = t.time < kTen ? 104 : t.time > kTen ? 136 : 168;
      h.Sprite(t.layer, {144, 224, 184, 32}, {0, y, 184, 32}, t.p01Texture, white, 4);
    }
  }
  h.Sprite(t.layer, {0, 0, 480, 272}, {0, 0, 480, 272}, t.bgTexture, white, -1);
  h.Sprite(t.layer, {128, 8, 224, 40}, {0, 0, 224, 40}, t.p01Texture, white, 4);
  // In state 4 the verdict takes this place on the screen, so the strip for the chosen face is
  // left out.
  if (t.state != 4)
    h.Sprite(t.layer, {144, 224, 184, 32}, {0, t.choice == 0 ? 40.0f : 72.0f, 184, 32}, t.p01Texture, white, 4);
}

bool WatchLoad(WatchTool& t, Party& p) {
  FiHost& h = *p.host;
  t = WatchTool{};
  t.party = &p;
  if (!LoadArchivePair(p, "stopwatchpsp.arc", 0, t.watchArchive, t.subArchive)) return false;
  h.SetDataDir("disc0:/PSP_GAME/USRDIR/party/datasrc/watch/");
  t.watchModel = h.NewModel("watch_md1.qms.psp.qmr");
  t.starModel = h.NewModel("star.qms.psp.qmr");
  char file[32];
  for (int v = 0; v < 10; ++v) {
    std::snprintf(file, sizeof file, "numb_%da.qms.psp.qmr", v);
    t.bigDigit[v] = h.NewModel(file);
    std::snprintf(file, sizeof file, "numb_%db.qms.psp.qmr", v);
    t.smallDigit[v] = h.NewModel(file);
  }
  CoverFrame(p);
  for (int v = 0; v < 10; ++v) {
    // Each position needs its own copy because one value can stand in several places at once, as
    // the four ones of 11:11 do.
    for (int k = 0; k < 4; ++k) t.bigCopy1[v][k] = h.CopyModel(t.bigDigit[v]);
    for (int k = 0; k < 4; ++k) t.bigCopy2[v][k] = h.CopyModel(t.bigDigit[v]);
    for (int k = 0; k < 2; ++k) t.smallCopy1[v][k] = h.CopyModel(t.smallDigit[v]);
    for (int k = 0; k < 2; ++k) t.smallCopy2[v][k] = h.CopyModel(t.smallDigit[v]);
  }
  CoverFrame(p);
  const char* const motions[6] = {"watch_roll1.qms.qmm", "watch_roll2.qms.qmm", "watch_in.qms.qmm",
                                  "watch_out.qms.qmm",   "watch_out2.qms.qmm",  "watch_cla.qms.qmm"};
  for (int m = 0; m < 6; ++m) h.LoadMotion(t.watchModel, motions[m], m);
  h.LoadMotion(t.starModel, "star_efe.qms.qmm", 0);
  h.AddModel(t.watchModel);
  h.SetDataDir(kSrcDir);
  t.lrTexture = h.LoadTexture("LR_parts", "LR_parts.gim");
  t.keyTexture = h.LoadTexture("key_parts", "key_parts.gim");
  h.SetDataDir("disc0:/PSP_GAME/USRDIR/party/datasrc/watch/");
  t.p01Texture = h.LoadTexture("stw_p01", "stw_p01.gim");
  t.bgTexture = h.LoadTexture("stw_bg", "stw_bg.gim");
  t.layer = h.NewLayer();
  h.ClearLayer(t.layer);
  CoverFrame(p);
  h.PlayMotion(t.watchModel, 2, false, 0, 60, 1.0f);
  t.state = 5;
  // Fully transparent until WatchMenu raises the alpha in state 5.
  h.Alpha(t.watchModel, 0);
  h.Light(0.2f, -12, -4, -12, 0.8f);
  h.Camera(-58, false);
  return true;
}

int WatchRun(Party& p) {
  FiHost& h = *p.host;
  WatchTool t;
  if (!WatchLoad(t, p)) return 1;
  CoverFrames(p, 2);
  WatchSeLoad(p);
  h.PlayBank(p.bgmBank, true);
  ClearCover(p);
  p.Trace("watch: arriving");
  for (;;) {
    int result = 1;
    if (t.mode == 0) {
      result = WatchMenu(t);
      // During the arrival the digits must stay out of the scene, and UpdateTime could add them
      // too early.
      if (t.state != 5 && result != 0) UpdateTime(t);
    } else {
      result = t.mode == 1 ? WatchTenSeconds(t) : WatchStopwatch(t);
      UpdateTime(t);
    }
    if (result == 0) break;
    WatchDraw(t);
    h.Step();
  }
  h.RemoveModel(t.watchModel);
  h.StopMusic();
  h.StopAllSe();
  WatchSeFree(p);
  CoverFrames(p, 10);
  for (int p2 = 0; p2 < 12; ++p2) h.RemoveModel(WatchCopy(t, p2, t.shown[p2]));
  for (int v = 0; v < 10; ++v) {
    // The copies are released before the digit models they were made from.
    for (int k = 0; k < 4; ++k) h.ReleaseModel(t.bigCopy1[v][k]), h.ReleaseModel(t.bigCopy2[v][k]);
    for (int k = 0; k < 2; ++k) h.ReleaseModel(t.smallCopy1[v][k]), h.ReleaseModel(t.smallCopy2[v][k]);
    h.ReleaseModel(t.bigDigit[v]), h.ReleaseModel(t.smallDigit[v]);
  }
  h.RemoveModel(t.starModel);
  h.ReleaseModel(t.starModel);
  h.ReleaseModel(t.watchModel);
  for (int x : {t.lrTexture, t.keyTexture, t.p01Texture, t.bgTexture}) h.ReleaseTexture(x);
  h.ReleaseLayer(t.layer);
  CoverFrames(p, 10);
  h.UnloadArchive(t.watchArchive);
  h.UnloadArchive(t.subArchive);
  return 1;
}

}  // namespace fiesta
