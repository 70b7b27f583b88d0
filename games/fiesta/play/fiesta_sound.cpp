// The sound board: 26 sounds in five categories, played from a five-line list or picked by a
// roulette. The board keeps its own banks and plays the music more quietly while it runs.
#include "games/fiesta/app/fiesta.h"

namespace fiesta {

namespace {

// An index into kSounds is the sound's number throughout the board: the bank at the same index in
// SoundTool is loaded from this bank name, and the list shows the other name.
struct BoardSound {
  const char* bank;
  const char* name;
};
// The order carries the categories: the first 6 entries are category 0 and each following 5 the
// next one, as the counts in SoundLoad say. Moving or adding an entry shifts the later ones across
// those borders unless the counts change too.
const BoardSound kSounds[kBoardSounds] = {
    {"MGSE139", "犬"},           {"MGSE141", "猫"},           {"MGSE143", "カラス"},
    {"MGSE144", "ニワトリ"},     {"MGSE145", "象"},           {"MGSE151", "セミ"},
    {"MGSE174", "救急車"},       {"MGSE176", "パトカー"},     {"MGSE178", "消防車"},
    {"MGSE180", "ヘリコプター"}, {"MGSE181", "ジャンボジェット"}, {"MGSE161", "学校のチャイム"},
    {"MGSE162", "踏み切り"},     {"MGSE168", "トイレ"},       {"MGSE169", "シャワー"},
    {"MGSE163", "呼び鈴"},       {"MGSE189", "スタジアム歓声"}, {"MGSE190", "野球場歓声"},
    {"MGSE191", "繁華街"},       {"MGSE192", "公園"},         {"MGSE194", "デパート"},
    {"MGSE171", "おなら"},       {"MGSE153", "平手打ち"},     {"MGSE207", "ハイヒールで歩く"},
    {"MGSE201", "まばらな拍手"}, {"MGSE202", "盛大な拍手"}};
// Counted in calls of Choose, unlike kPhase, which is compared with a timer that grows by 2 a
// call.
constexpr int kRepeatFrames = 10;
// From a timer of 0 a phase ends after 11 calls, at 22. The roulette stops with the timer at 1, so
// a phase begun after that ends after 10, at 21.
constexpr int kPhase = 21;  // sixtieths of the opening, leaving and category animations

FiHost& H(SoundTool& t) { return *t.party->host; }

// Index of the category's first sound, the sum of the counts before it: category 2 starts at 6 + 5
// = 11.
int First(const SoundTool& t) {
  int first = 0;
  for (int c = 0; c < t.category && c < 5; ++c) first += t.count[c];
  return first;
}

// Never below 1, because Move, Roulette and SoundDraw divide by it.
int Count(const SoundTool& t) { return t.category >= 0 && t.category < 5 && t.count[t.category] > 0 ? t.count[t.category] : 1; }

void PlayItem(SoundTool& t, int item) {
  const int index = First(t) + item;
  if (index < 0 || index >= kBoardSounds) return;
  H(t).PlayBank(t.bank[index], false);
  t.party->Trace("sound: play %d %s", index, kSounds[index].bank);
}

void Move(SoundTool& t, int delta) {
  // Adding the count before the remainder keeps a step up from the first line positive: with 6
  // sounds, (0 - 1 + 6) % 6 gives 5, the last one.
  t.item = (t.item + delta + Count(t)) % Count(t);
  t.party->Se(0);
}

// State 3 is the step to the next category, state 4 the roulette. The list is emptied here and
// SoundDraw fills it again only in states 1 and 5, so it stays hidden while the speaker motion
// runs.
void Spin(SoundTool& t, int state) {
  t.party->Se(1);
  t.state = state;
  H(t).PlayMotion(t.speakerModel, 2, false, 0, 20, 1.0f);
  H(t).ListText(nullptr, 0);
}

int Choose(SoundTool& t) {
  FiHost& h = H(t);
  FiPad pad;
  if (!h.ReadPad(&pad)) return 1;
  if (pad.pressed & kFiUp) {
    Move(t, -1);
    t.repeat = 0;
  } else if (pad.held & kFiUp) {
    // A press moves at once and clears the count; holding the button then moves one line for every
    // 10 further calls.
    if (++t.repeat >= kRepeatFrames) Move(t, -1), t.repeat = 0;
  }
  if (pad.pressed & kFiDown) {
    Move(t, 1);
    t.repeat = 0;
  } else if (pad.held & kFiDown) {
    if (++t.repeat >= kRepeatFrames) Move(t, 1), t.repeat = 0;
  }
  if (pad.pressed & kFiCross) {
    h.StopAllSe();
    t.party->Se(2);
    t.state = 2;
    h.PlayMotion(t.speakerModel, 1, false, 0, 20, 1.0f);
    h.ListText(nullptr, 0);
  }
  if (pad.pressed & kFiCircle) {
    // Whatever still sounds is cut first, so choosing again does not pile sounds up.
    h.StopAllSe();
    PlayItem(t, t.item);
  }
  // L and R are tested as held, not pressed, so keeping L down goes on to another category each
  // time the animation has returned to state 1. After category 4 comes 0.
  if (pad.held & kFiL) {
    Spin(t, 3);
    t.category = (t.category + 1) % 5;
  }
  if (pad.held & kFiR) {
    Spin(t, 4);
    // Only the category is drawn here; SoundUpdate draws the item when state 4 ends, within the
    // count of this category.
    t.category = h.Rand(5);
  }
  return 1;
}

// Every second call moves the list: one call only sets the timer to 1, the next steps the item and
// draws whether to stop. With an even draw the chance is 4 in 100 a step, about 25 steps on
// average.
void Roulette(SoundTool& t) {
  if (t.timer == 0) {
    t.timer = 1;
    return;
  }
  t.item = (t.item + 1) % Count(t);
  if (H(t).Rand(100) < 4) {
    H(t).StopAllSe();
    PlayItem(t, t.item);
    t.state = 1;
    t.party->Trace("sound: roulette stops at %d", t.item);
  } else {
    t.timer = 0;
  }
}

}  // namespace

// An index outside the table gives an empty string, so SoundDraw can pass the result on as a row
// without a test.
const char* SoundName(int index) { return index >= 0 && index < kBoardSounds ? kSounds[index].name : ""; }

// A small bump in whole pixels: 5 gives 2, 10 gives the peak of 4, 18 gives 2, 25 gives 1, and
// anything later 0 until the counter wraps.
int LoadingOffset(int counter) {
  if (counter < 10) return counter * 10 / 25;
  if (counter <= 25) return 4 - (counter * 10 - 100) / 40;
  return 0;
}

// Returns 0 only when the leaving phase, state 2, is over. States 0 and 3 lead to choosing in
// state 1; state 4 leads to the roulette in state 5, which returns to 1 when it stops.
int SoundUpdate(SoundTool& t) {
  switch (t.state) {
    case 0:
      t.timer += 2;
      if (t.timer >= kPhase) t.state = 1, t.timer = 0;
      return 1;
    case 2:
      t.timer += 2;
      return t.timer >= kPhase ? 0 : 1;
    case 3:
      t.timer += 2;
      // The item goes back to 0 because the old one may lie beyond the end of a shorter category.
      if (t.timer >= kPhase) t.state = 1, t.item = 0, t.timer = 0;
      return 1;
    case 4:
      t.timer += 2;
      if (t.timer >= kPhase) {
        t.item = H(t).Rand(Count(t));
        t.state = 5;
        t.timer = 0;
        t.party->Trace("sound: roulette in category %d", t.category);
      }
      return 1;
    case 5:
      Roulette(t);
      return 1;
    case 1:
      return Choose(t);
    default:
      return 1;
  }
}

void SoundDraw(SoundTool& t) {
  FiHost& h = H(t);
  const FiColour white;
  h.ClearLayer(t.layer);
  DrawLRPlates(h, t.layer, t.lrTexture, 2, 9);
  DrawKeyGuide(h, t.layer, t.keyTexture, 0x142, 0, 3, 2, 0, 0);
  h.Sprite(t.layer, {128, 8, 224, 32}, {0, 0, 224, 32}, t.p01Texture, white, 1);
  if (t.state == 1) {
    h.Sprite(t.layer, {224, 64, 32, 16}, {224, 0, 32, 16}, t.p01Texture, white, 1);
    h.Sprite(t.layer, {224, 176, 32, 16}, {224, 16, 32, 16}, t.p01Texture, white, 1);
  }
  if (t.category >= 0 && t.category < 5)
    h.Sprite(t.layer, {144, 224, 184, 32}, {0, float(32 + 32 * t.category), 184, 32}, t.p01Texture, white, 4);
  if (t.state == 1 || t.state == 5) {
    const char* rows[5];
    const int n = Count(t);
    // Row 2 is the chosen item, with two neighbours on either side, wrapping round. The remainder
    // is taken twice because in C++ it keeps the sign: for item 0 of 6 the first row is -2, then
    // 4, and the rows read 4, 5, 0, 1, 2.
    for (int r = 0; r < 5; ++r) rows[r] = SoundName(First(t) + ((t.item - 2 + r) % n + n) % n);
    h.ListText(rows, 5);
    h.Sprite(t.layer, {152, 116, 176, 24}, {1, 226, 176, 24}, t.p01Texture, white, 1);
  }
}

namespace {

// The small indicator the board shows while its archives load.
struct Indicator {
  int layer = 0, texture = -1, counter = 0;
  void Draw(FiHost& h) {
    counter += 2;
    // The counter runs through 2 to 36 and then 0, so the bump repeats every 19 draws.
    if (counter > 36) counter = 0;
    const int d = LoadingOffset(counter);
    const FiColour tint{1, 0.5f, 0.5f, 1};
    h.ClearLayer(layer);
    h.Sprite(layer, {-1, -1, 482, 274}, {0, 0, 0, 0}, -1, {0, 0, 0, 1}, 6);
    h.Sprite(layer, {float(264 + d), 234, 70, 24}, {0, 80, 70, 24}, texture, tint, 7);
    h.Sprite(layer, {float(334 + d), 234, 128, 24}, {0, 104, 128, 24}, texture, tint, 7);
  }
};

void LoadBanks(SoundTool& t) {
  for (int i = 0; i < kBoardSounds; ++i) {
    t.bank[i] = H(t).LoadBank(kSounds[i].bank);
    if (i == 23) CoverFrame(*t.party);
  }
}

void FreeSeData(SoundTool& t) {
  t.party->Trace("Free SeData");
  for (int i = 0; i < kBoardSounds; ++i) {
    if (t.bank[i] >= 0) H(t).ReleaseBank(t.bank[i]);
    // With -1 back in place a second call would release nothing.
    t.bank[i] = -1;
    if (i == 23) CoverFrame(*t.party);
  }
}

}  // namespace

// On failure the archive handles stay in the tool and SoundRun unloads them; no bank or model has
// been made by then.
bool SoundLoad(SoundTool& t, Party& p) {
  FiHost& h = *p.host;
  t = SoundTool{};
  t.party = &p;
  for (int& b : t.bank) b = -1;
  Indicator ind;
  h.SetDataDir(kDataDir);
  ind.texture = h.LoadTexture("lo_parts01", "lo_parts01.gim");
  ind.layer = h.NewLayer();
  for (int i = 0; i < 4; ++i) h.Step();
  t.soundArchive = h.LoadArchive("soundpsp.arc", 0);
  t.subArchive = h.LoadArchive("sub.arc", 1);
  t.seArchive = h.LoadArchive("se.arc", 1);
  bool ready = false;
  // One pass a frame until nothing is loading. A failure ends the wait at once, even if another
  // archive is still on its way, and only the first failed name is traced.
  for (;;) {
    const int handles[3] = {t.soundArchive, t.subArchive, t.seArchive};
    const char* const names[3] = {"soundpsp.arc", "sub.arc", "se.arc"};
    bool loading = false, failed = false;
    for (int i = 0; i < 3; ++i) {
      const int s = h.ArchiveStatus(handles[i]);
      if (s == kFiFailed && !failed) p.Trace("party: cannot load %s", names[i]), failed = true;
      loading = loading || s == kFiLoading;
    }
    if (failed) break;
    if (!loading) {
      ready = true;
      break;
    }
    ind.Draw(h);
    CoverFrame(p);
  }
  if (ready) {
    LoadBanks(t);
    t.speakerModel = h.NewModel("snd_spk.qms.psp.qmr");
    t.ringModel = h.NewModel("snd_bgring.qms.psp.qmr");
    CoverFrame(p);
    h.LoadMotion(t.speakerModel, "snd_spk_in.qms.qmm", 0);
    h.LoadMotion(t.speakerModel, "snd_spk_out.qms.qmm", 1);
    h.LoadMotion(t.speakerModel, "snd_spk_sel.qms.qmm", 2);
    h.LoadMotion(t.ringModel, "snd_bgring.qms.qmm", 0);
    h.PlayMotion(t.speakerModel, 0, false, 0, 20, 1.0f);
    h.PlayMotion(t.ringModel, 0, true, 0, -1, 1.0f);
    CoverFrame(p);
    h.AddModel(t.speakerModel);
    h.AddModel(t.ringModel);
    h.SetDataDir(kSrcDir);
    t.lrTexture = h.LoadTexture("LR_parts", "LR_parts.gim");
    t.keyTexture = h.LoadTexture("key_parts", "key_parts.gim");
    h.SetDataDir("disc0:/PSP_GAME/USRDIR/party/datasrc/sound/");
    t.p01Texture = h.LoadTexture("sound_p01", "sound_p01.gim");
    CoverFrame(p);
    t.layer = h.NewLayer();
    h.ClearLayer(t.layer);
    h.Light(0.2f, -12, -4, -12, 0.8f);
    h.Camera(-67, false);
    CoverFrame(p);
    // These must add up to kBoardSounds and follow the grouping of kSounds.
    const int counts[5] = {6, 5, 5, 5, 5};
    for (int c = 0; c < 5; ++c) t.count[c] = counts[c];
  }
  // The indicator's own texture and layer go on both paths, since nothing outside this function
  // knows them.
  h.ReleaseTexture(ind.texture);
  h.ReleaseLayer(ind.layer);
  if (ready) h.ClearColour(0.2f, 0.2f, 0.8f);
  return ready;
}

int SoundRun(Party& p) {
  FiHost& h = *p.host;
  h.SetDataDir(kDataDir);
  const int loading = h.LoadArchive("loading.arc", 1);
  SoundTool t;
  if (!SoundLoad(t, p)) {
    // SoundLoad asks for all three archives before it can fail, so these handles have been set by
    // now.
    for (int a : {t.soundArchive, t.subArchive, t.seArchive, loading}) h.UnloadArchive(a);
    return 1;
  }
  h.SetWaveDir(kWaveDir);
  // Lowers the music under the board's sounds; the full level is put back after the loop.
  h.Volumes(50, 127);
  h.PlayBank(p.bgmBank, true);
  ClearCover(p);
  p.Trace("sound: choosing");
  while (SoundUpdate(t) == 1) {
    SoundDraw(t);
    h.Step();
  }
  h.RemoveModel(t.speakerModel);
  h.RemoveModel(t.ringModel);
  h.ListText(nullptr, 0);
  // The banks are given back while the archives are still loaded; those go last.
  FreeSeData(t);
  h.StopMusic();
  h.Volumes(127, 127);
  CoverFrames(p, 15);
  h.ReleaseModel(t.speakerModel);
  h.ReleaseModel(t.ringModel);
  CoverFrame(p);
  for (int x : {t.lrTexture, t.keyTexture, t.p01Texture}) h.ReleaseTexture(x);
  h.ReleaseLayer(t.layer);
  CoverFrame(p);
  h.ClearColour(0, 0, 0);
  h.UnloadArchive(loading);
  CoverFrames(p, 15);
  for (int a : {t.soundArchive, t.subArchive, t.seArchive}) h.UnloadArchive(a);
  return 1;
}

}  // namespace fiesta
