// The title screen: a turntable carousel of the five tools, turned with LEFT and RIGHT, confirmed
// with CIRCLE; CROSS leaves the module.
#include "games/fiesta/app/fiesta.h"

namespace fiesta {

namespace {

// Runs the carousel from a tool index and a busy counter: a turn starts the motions and changes
// the index at once, and input is then ignored until the counter runs out. TitleRun owns the
// sequence of load, input and draw loop, and teardown, and returns the choice that PartyMain
// dispatches. The motions are ordered by the tool being left, RIGHT in the first five and LEFT in
// the last five, so repeated RIGHT presses from tool 0 play r1, r2, r3 and so on.
const char* const kCarouselMotions[10] = {"tit_r1.qms.qmm", "tit_r5.qms.qmm", "tit_r4.qms.qmm", "tit_r3.qms.qmm",
                                          "tit_r2.qms.qmm", "tit_l1.qms.qmm", "tit_l2.qms.qmm", "tit_l3.qms.qmm",
                                          "tit_l4.qms.qmm", "tit_l5.qms.qmm"};

struct NamePlate {
  FiRect screen, picture;
};
const NamePlate kNames[5] = {{{152, 180, 176, 72}, {0, 0, 176, 72}},
                             {{152, 180, 176, 72}, {0, 72, 176, 72}},
                             {{128, 200, 224, 40}, {0, 144, 224, 40}},
                             {{112, 204, 256, 32}, {0, 184, 256, 32}},
                             {{128, 204, 224, 32}, {0, 217, 224, 32}}};

void Turn(PartyTitleScene& s, int motion, int step) {
  FiHost& h = *s.party->host;
  h.PlayMotion(s.carouselModel, motion, false, 0, 20, 1.0f);
  h.PlayMotion(s.selectModel, 0, false, 0, 20, 1.0f);
  // The 5 keeps the index in range when RIGHT steps back from 0, giving 4.
  s.toolIndex = (s.toolIndex + step + 5) % 5;
  s.busy = 1;
  s.party->Se(0);
  s.party->Trace("title: tool %d", s.toolIndex);
}

}  // namespace

void TitleLoad(PartyTitleScene& s, Party& p) {
  FiHost& h = *p.host;
  // Zeroes the handles first, so a failed load returns with loaded false and nothing else created.
  s = PartyTitleScene{};
  s.party = &p;
  s.loaded = LoadArchivePair(p, "titlepsp.arc", 0, s.titleArchive, s.subArchive);
  if (!s.loaded) return;
  h.SetDataDir("disc0:/PSP_GAME/USRDIR/party/datasrc/title/");
  s.logoModel = h.NewModel("tit_rogo.qms.psp.qmr");
  s.selectModel = h.NewModel("tit_sel.qms.psp.qmr");
  s.carouselModel = h.NewModel("tit_mg5.qms.psp.qmr");
  CoverFrame(p);
  h.LoadMotion(s.logoModel, "tit_rogo.qms.qmm", 0);
  h.PlayMotion(s.logoModel, 0, true, 0, -1, 1.0f);
  h.LoadMotion(s.selectModel, "tit_sel.qms.qmm", 0);
  CoverFrame(p);
  for (int i = 0; i < 10; ++i) {
    h.LoadMotion(s.carouselModel, kCarouselMotions[i], i);
    if (i == 4) CoverFrame(p);
  }
  h.PlayMotion(s.carouselModel, 0, false, 0, 0, 1.0f);
  h.PlayMotion(s.selectModel, 0, false, 0, 0, 1.0f);
  h.AddModel(s.logoModel);
  h.AddModel(s.selectModel);
  h.AddModel(s.carouselModel);
  CoverFrame(p);
  s.layer = h.NewLayer();
  h.ClearLayer(s.layer);
  s.bgTexture = h.LoadTexture("title_bg", "title_bg.gim");
  s.nameTexture = h.LoadTexture("title_p01", "title_p01.gim");
  // The key guide picture lies in the shared directory, so the data directory is switched for it
  // and then set back for the title's own strip.
  h.SetDataDir(kSrcDir);
  s.keyTexture = h.LoadTexture("key_parts", "key_parts.gim");
  h.SetDataDir("disc0:/PSP_GAME/USRDIR/party/datasrc/title/");
  s.stripTexture = h.LoadTexture("title_p02", "title_p02.gim");
  CoverFrame(p);
  h.Light(0.5f, -12, -4, -12, 0.5f);
  h.Camera(-58, true);
  s.toolIndex = 0;
  s.busy = 0;
}

int TitleInput(PartyTitleScene& s) {
  if (s.busy > 0) {
    // Turn sets 1, so 17 calls pass without reading the pad and the next one takes input again.
    if (++s.busy >= 18) s.busy = 0;
    return 0;
  }
  FiPad pad;
  if (!s.party->host->ReadPad(&pad)) return 0;
  if (pad.pressed & kFiLeft) {
    Turn(s, s.toolIndex + 5, 1);
    return 0;
  }
  if (pad.pressed & kFiRight) {
    Turn(s, s.toolIndex, -1);
    return 0;
  }
  if (pad.pressed & kFiCross) {
    s.party->Se(2);
    return -1;
  }
  if (pad.pressed & kFiCircle) {
    s.party->Se(1);
    // One above the index, because 0 tells TitleRun that nothing was chosen.
    return s.toolIndex + 1;
  }
  return 0;
}

void TitleDraw(PartyTitleScene& s) {
  FiHost& h = *s.party->host;
  const FiColour white;
  h.ClearLayer(s.layer);
  h.Sprite(s.layer, {0, 0, 480, 272}, {0, 0, 480, 272}, s.bgTexture, white, -1);
  // 0x144 is the third direction icon (0x4) plus the buttons 0x40 and 0x100. The -12 ends the
  // icons at y 252, clear of the strip at 254.
  DrawKeyGuide(h, s.layer, s.keyTexture, 0x144, 0, 1, 2, 2, -12);
  if (s.toolIndex >= 0 && s.toolIndex < 5)
    h.Sprite(s.layer, kNames[s.toolIndex].screen, kNames[s.toolIndex].picture, s.nameTexture, white, 2);
  // The strip is stored as two rows of 240 and laid side by side across the 480 pixels.
  h.Sprite(s.layer, {0, 254, 240, 16}, {0, 0, 240, 16}, s.stripTexture, white, 4);
  h.Sprite(s.layer, {240, 254, 240, 16}, {0, 16, 240, 16}, s.stripTexture, white, 4);
}

void TitleFree(PartyTitleScene& s) {
  FiHost& h = *s.party->host;
  // Touches neither archive handle, since TitleRun still needs both to unload them afterwards.
  for (int* m : {&s.logoModel, &s.selectModel, &s.carouselModel}) h.ReleaseModel(*m), *m = 0;
  for (int* t : {&s.bgTexture, &s.nameTexture, &s.keyTexture, &s.stripTexture}) h.ReleaseTexture(*t), *t = -1;
  h.ReleaseLayer(s.layer);
  s.layer = 0;
}

int TitleRun(Party& p) {
  FiHost& h = *p.host;
  PartyTitleScene s;
  TitleLoad(s, p);
  // LoadArchivePair has already unloaded both archives, so there is nothing to free.
  if (!s.loaded) return -1;
  h.PlayBank(p.bgmBank, true);
  CoverFrames(p, 2);
  ClearCover(p);
  p.Trace("title: ready");
  int choice = 0;
  // Input comes before drawing, so the name plate changes in the same frame as the key press.
  while ((choice = TitleInput(s)) == 0) {
    TitleDraw(s);
    h.Step();
  }
  p.Trace("title: choice %d", choice);
  // The last drawing stays on its layer for these ten frames, as nothing clears it.
  for (int i = 0; i < 10; ++i) h.Step();
  ClearCover(p);
  // Teardown goes from use to source: models leave the scene, four frames pass, then models,
  // textures and layer are released, and after four more frames the archives go.
  for (int m : {s.logoModel, s.selectModel, s.carouselModel}) h.RemoveModel(m);
  h.StopMusic();
  for (int i = 0; i < 4; ++i) h.Step();
  TitleFree(s);
  for (int i = 0; i < 4; ++i) h.Step();
  h.UnloadArchive(s.titleArchive);
  h.UnloadArchive(s.subArchive);
  return choice;
}

}  // namespace fiesta
