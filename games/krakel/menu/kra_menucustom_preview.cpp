// The customization's preview: the part archives and models, each hero's body (its own model or
// the costume it wears) with the head accessory hung on its head node, the take-off and put-on of
// a change with their stock and slot effects, the turning and the preview positions. Without a
// world (the screen's tests) only the game data and the working tables change.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dmotion.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "games/krakel/menu/menu_screen.h"
#include "engine/io/vlibfile.h"
#include "engine/qmx/qmxmath.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/kra_menucustom.h"
#include "games/krakel/menu/menu_draw.h"
#include "platform/kernel/log.h"

using vlib::graphics::v3dModel;

namespace {

constexpr char kArchiveDir[] = "disc0:/PSP_GAME/USRDIR/krakel/data/";
constexpr char kPartDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/cus/";
constexpr char kHeroDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/char/";
constexpr char kStageDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/menuStage/";
const char* const kHeroModel[kCusHeroes] = {"men_red.qms.psp.qmr", "men_blu.qms.psp.qmr", "men_gre.qms.psp.qmr",
                                            "men_yel.qms.psp.qmr", "men_pin.qms.psp.qmr"};
const char* const kHeroMotion[kCusHeroes] = {"men_red_m13.qms.qmm", "men_blu_m13.qms.qmm", "men_gre_m13.qms.qmm",
                                             "men_yel_m13.qms.qmm", "men_pin_m13.qms.qmm"};
constexpr int kHeldPart = 40;  // its motion stands at its first frame
constexpr float kFieldOfView = 0.949983f;  // radians
constexpr float kNear = 100.0f, kFar = 50000.0f;  // world units
// The backdrop is the menus' shared one, set three times as far back so that the costumes that
// stand farthest off (z 2900) are still in front of its wall.
constexpr float kBackdropScale = 3.0f;
constexpr int kLoadAttempts = 3;
constexpr int kShown = 2;  // the draw type a model is made with; 0 hides it

struct Place {
  int first, last;
  float normal[3], close[3];
};
constexpr Place kHeroPlace[kCusHeroes] = {{0, 0, {-160, 170, 410}, {-90, 240, 160}},
                                          {1, 1, {-160, 170, 410}, {-100, 220, 150}},
                                          {2, 2, {-150, 210, 400}, {-90, 290, 150}},
                                          {3, 3, {-175, 190, 480}, {-110, 250, 250}},
                                          {4, 4, {-150, 170, 400}, {-90, 250, 150}}};
constexpr Place kWholePlace[] = {{11, 20, {-210, 80, 700}, {-150, 90, 400}},
                                 {26, 30, {-700, 710, 2900}, {-390, 910, 1650}},
                                 {35, 35, {-300, 560, 1300}, {-230, 760, 700}},
                                 {38, 38, {-150, 210, 400}, {-90, 260, 150}},
                                 {39, 39, {-150, 170, 400}, {-90, 230, 150}}};

// A model of `dir` with `motion` (or none) in slot 0; one that does not load is logged and shows
// nothing.
v3dModel* LoadModel(const char* dir, const char* file, const char* motion, void (*frame)(void*), void* context) {
  return MenuModel(dir, file, motion, frame, context);
}

void Play(v3dModel* model, int id) {
  vlib::graphics::v3dMotionControl* control = model != nullptr ? model->Control() : nullptr;
  if (control == nullptr) return;
  if (id == kHeldPart) control->PlaySection(0, 0, 0.0f, 0.0f, 0.0f);
  else control->Play(0, 1, 0.0f);
}

}  // namespace

const char* CusPartMotion(int id) {
  if (id >= 11 && id <= 15) return "men_cus_db_m01.qms.qmm";
  if (id >= 16 && id <= 20) return "men_cus_hb_m01.qms.qmm";
  switch (id) {
    case 32: return "men_red_m13.qms.qmm";
    case 34: return "men_blu_m13.qms.qmm";
    case 35:
    case 36: return "men_yel_m13.qms.qmm";
    case 39: return "men_cus_bn_m13.qms.qmm";
    case 40: return "men_pin_m01.qms.qmm";
    default: return nullptr;
  }
}

void CusPreviewPosition(int hero, int wholeId, bool normal, float out[3]) {
  const Place* place = &kHeroPlace[hero >= 0 && hero < kCusHeroes ? hero : 0];
  for (const Place& p : kWholePlace)
    if (wholeId >= p.first && wholeId <= p.last) place = &p;
  std::memcpy(out, normal ? place->normal : place->close, sizeof place->normal);
}

void kra_menuCustom::Frames(int count) const {
  for (int f = 0; f < count && m_Frame != nullptr; ++f) m_Frame(m_FrameContext);
}

// One frame while loading: the screen once it is past its entry, else the black plate.
void kra_menuCustom::DrawFrame() {
  if (m_Layer != nullptr && m_Phase > 0) Render();
  else if (m_Layer != nullptr) kra_menuBrack(m_Layer);
  Frames(1);
}

void kra_menuCustom::InitPreview() {
  if (m_World == nullptr) return;
  static const float kWhite[4] = {1, 1, 1, 1}, kDim[4] = {0.3f, 0.3f, 0.3f, 1};
  static const float kDirection[4] = {50, -60, -35, 1}, kColour[4] = {0.8f, 0.8f, 0.8f, 0};
  for (int i = 0; i < 3; ++i) {
    m_Light[i] = new vlib::graphics::v3dLight(0);
    m_Light[i]->Init();
    m_Light[i]->SetPreset(i == 1 ? kDim : kWhite);
  }
  m_Light[1]->AddDirectionalLight(kDirection, kColour);
  // The parts every hero wears, then the own models of the heroes without a costume.
  for (int hero = 0; hero < kCusHeroes; ++hero)
    for (int slot = 0; slot < kGameDataSlots; ++slot) {
      const int id = Equip(hero, slot);
      if (id == 0) continue;
      DataLoad(hero, slot, id);
      v3dModel* model = PartModel(id);
      AddModel(model);
      if (hero != 0) model->SetDrawType(0);
      (slot == 0 ? m_HeadModel : m_BodyModel)[hero] = model;
    }
  for (int hero = 0; hero < kCusHeroes; ++hero) {
    if (m_BodyModel[hero] != nullptr) continue;
    v3dModel* model = LoadModel(kHeroDir, kHeroModel[hero], kHeroMotion[hero], m_Frame, m_FrameContext);
    model->SetLight(m_Light[1]);
    Play(model, 0);
    AddModel(model);
    if (hero != 0) model->SetDrawType(0);
    m_BodyModel[hero] = model;
  }
  m_BackModel = LoadModel(kStageDir, "b_menu_bg1.qms.psp.qmr", "b_menu_bg1.qms.qmm", m_Frame, m_FrameContext);
  AddModel(m_BackModel);
  m_BackModel->SetLight(m_Light[2]);
  Play(m_BackModel, 0);
  vlibMatrix back{};
  back.m[0] = back.m[5] = back.m[10] = kBackdropScale;
  back.m[15] = 1.0f;
  m_BackModel->SetMatrix(back);
  static const qmxVector kEye = {0.0f, 0.0f, -200.0f, 1.0f};
  MenuCameraSet(m_World->GetCamera(), m_World, &kEye, nullptr, nullptr, kFieldOfView);
  // The view angle is set again after the clip range, whose near plane it is measured on.
  if (vlib::graphics::v3dCamera* camera = m_World->GetCamera()) {
    camera->SetClipRange(kNear, kFar);
    camera->SetFieldOfView(kFieldOfView);
  }
  m_World->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  SetCharZoom();
}

// The part's archive comes first; one that cannot be had is only noted, the model being read from
// the part directory all the same.
void kra_menuCustom::DataLoad(int hero, int slot, int id) {
  vlibSetDataDir(kArchiveDir);
  DrawFrame();
  char file[16];
  std::snprintf(file, sizeof file, "cus%02dpsp.arc", id);
  std::uint32_t& handle = m_ArcHandle[slot][hero];
  for (int attempt = 0; attempt < kLoadAttempts; ++attempt) {
    if (handle == 0) handle = gMenuServices.dataLoad(file);
    if (handle != 0) break;
    DrawFrame();
  }
  while (handle != 0) {
    DrawFrame();
    const std::int32_t status = gMenuServices.dataStatus(handle);
    if (status == 1) platform::logf("krakel: part archive %s failed", file);
    if (status != 2) break;
  }
  if (handle == 0) platform::logf("krakel: no part archive %s", file);
  vlibSetDataDir(kPartDir);
}

void kra_menuCustom::DataUnLoad(int hero) {
  vlibSetDataDir(kArchiveDir);
  for (int slot = 0; slot < kGameDataSlots; ++slot) {
    if (m_ArcHandle[slot][hero] != 0) gMenuServices.dataUnload(m_ArcHandle[slot][hero]);
    m_ArcHandle[slot][hero] = 0;
  }
  vlibSetDataDir(kPartDir);
}

// A new model joins the world while the current hero is hidden for four frames.
void kra_menuCustom::AddModel(v3dModel* model) {
  if (model == nullptr || m_World == nullptr) return;
  m_World->AddFrame(model);
  SetDrawType(m_CharaCursor, 0);
  Frames(4);
  SetDrawType(m_CharaCursor, kShown);
}

void kra_menuCustom::DropModel(v3dModel*& model) {
  if (model == nullptr) return;
  m_World->RemoveFrame(model);
  Frames(4);
  vlibObjectRelease(model);
  Frames(4);
  model = nullptr;
}

v3dModel* kra_menuCustom::PartModel(int id) {
  if (m_World == nullptr) return nullptr;
  v3dModel* model = LoadModel(kPartDir, CusPartsGetModel(id), CusPartMotion(id), m_Frame, m_FrameContext);
  model->SetLight(m_Light[1]);
  Play(model, id);
  return model;
}

void kra_menuCustom::MakeCharModel() {
  if (m_World == nullptr) return;
  const int h = m_CharaCursor;
  m_BodyModel[h] = LoadModel(kHeroDir, kHeroModel[h], kHeroMotion[h], m_Frame, m_FrameContext);
  AddModel(m_BodyModel[h]);
  m_BodyModel[h]->SetLight(m_Light[1]);
  Play(m_BodyModel[h], 0);
  SetCharZoom();
  vlibSetDataDir(kPartDir);
}

// Returns what `hero` wears in `slot` to the stock and clears the working entry.
void kra_menuCustom::TakeOff(int hero, int slot) {
  CusReturnPart(CusHeroData(hero), Equip(hero, slot));
  Equip(hero, slot) = 0;
}

// The same with its model and archives gone.
void kra_menuCustom::TakeOffWorn(int hero, int slot) {
  TakeOff(hero, slot);
  if (m_World == nullptr) return;
  DropModel(slot == 0 ? m_HeadModel[hero] : m_BodyModel[hero]);
  DataUnLoad(hero);
  Frames(3);
}

void kra_menuCustom::ChangeCus() {
  const int h = m_CharaCursor;
  const int slot = CusPartsGetSlot(PartsCursor());
  Frames(slot == 1 ? 4 : 3);
  if (slot == 0) {
    if (m_EquipAll[h] != 0) m_DispType[h] = 0, TakeOffWorn(h, 2);
    if (m_EquipHead[h] != 0) TakeOffWorn(h, 0);
  } else if (slot == 1) {
    m_DispType[h] = 1;
    for (int hero = 0; hero < kCusHeroes; ++hero) SetDrawType(hero, 0);
    Frames(3);
    if (m_EquipAll[h] != 0) TakeOffWorn(h, 2);
    // The body goes whether it is a costume or the hero's own model.
    if (m_EquipBody[h] != 0) TakeOff(h, 1);
    if (m_BodyModel[h] != nullptr) {
      DropModel(m_BodyModel[h]);
      DataUnLoad(h);
      Frames(3);
    }
    if (m_HeadModel[h] != nullptr) m_HeadModel[h]->SetDrawType(kShown);
  } else {
    m_DispType[h] = 2;
    for (int s = 0; s < kGameDataSlots; ++s)
      if (Equip(h, s) != 0) TakeOffWorn(h, s);
    if (m_World != nullptr) DropModel(m_BodyModel[h]);
  }
  if (m_Request[h] != 0) {
    m_Changing = 1, m_ChangeWait = 0;
    return;
  }
  m_DispType[h] = 0;
  if (m_BodyModel[h] == nullptr) MakeCharModel();
  LogChange(h, 0);
}

void kra_menuCustom::UpdateChangeCus() {
  const int h = m_CharaCursor, request = m_Request[h];
  const int slot = CusPartsGetSlot(request);
  // Whatever is still worn in the way goes back to the stock first.
  if (slot == 2 && m_EquipHead[h] != 0) TakeOffWorn(h, 0);
  if (slot != 2 && Equip(h, slot) != 0) TakeOffWorn(h, slot);
  Equip(h, slot) = request;
  if (request == 0) return;
  if (m_DispType[h] == 0) MakeDispModeNormal();
  else if (m_DispType[h] == 1) MakeDispModeBody();
  else MakeDispModeAll();
  AttachParts();
  LogChange(h, request);
}

void kra_menuCustom::MakeDispModeNormal() {
  const int h = m_CharaCursor, id = m_Request[h];
  if (m_World != nullptr) DataLoad(h, 0, id);
  Frames(3);
  CusTakePart(CusHeroData(h), id);
  m_HeadModel[h] = PartModel(id);
  AddModel(m_HeadModel[h]);
  if (m_BodyModel[h] == nullptr) MakeCharModel();
  vlibSetDataDir(kPartDir);
}

void kra_menuCustom::MakeDispModeBody() {
  const int h = m_CharaCursor, id = m_Request[h], slot = CusPartsGetSlot(id);
  if (m_World != nullptr) DataLoad(h, slot, id);
  if (slot == 0) {
    CusTakePart(CusHeroData(h), id);
    m_HeadModel[h] = PartModel(id);
    AddModel(m_HeadModel[h]);
    // A head accessory never stands in for the body: a hero without one gets its own model back.
    if (m_BodyModel[h] == nullptr) MakeCharModel();
    return;
  }
  if (m_BodyModel[h] == nullptr) PutOnBody(h, id);
}

void kra_menuCustom::MakeDispModeAll() {
  const int h = m_CharaCursor, id = m_Request[h];
  // A body left over would stand beside the costume; the take-off has dropped it already.
  if (m_World != nullptr) {
    DropModel(m_BodyModel[h]);
    DataLoad(h, 2, id);
  }
  Frames(3);
  PutOnBody(h, id);
}

// A body or whole costume out of the stock, standing in for the hero at the preview position.
void kra_menuCustom::PutOnBody(int hero, int id) {
  CusTakePart(CusHeroData(hero), id);
  m_BodyModel[hero] = PartModel(id);
  AddModel(m_BodyModel[hero]);
  SetCharZoom();
}

void kra_menuCustom::SetCharZoom() {
  CusPreviewPosition(m_CharaCursor, m_EquipAll[m_CharaCursor], m_ZoomNormal != 0, m_At[m_CharaCursor]);
  PlaceBody(m_CharaCursor);
}

// The body's matrix from its turn about the vertical axis and its preview position.
void kra_menuCustom::PlaceBody(int hero) {
  v3dModel* body = m_BodyModel[hero];
  if (body == nullptr) return;
  const float c = std::cos(m_Angle[hero]), s = std::sin(m_Angle[hero]);
  vlibMatrix m{};
  m.m[0] = c, m.m[2] = -s, m.m[5] = 1.0f, m.m[8] = s, m.m[10] = c;
  m.m[12] = m_At[hero][0], m.m[13] = m_At[hero][1], m.m[14] = m_At[hero][2], m.m[15] = 1.0f;
  body->SetMatrix(m);
}

void kra_menuCustom::SetDrawType(int hero, int type) {
  if (m_BodyModel[hero] != nullptr) m_BodyModel[hero]->SetDrawType(type);
  if (m_HeadModel[hero] != nullptr) m_HeadModel[hero]->SetDrawType(type);
}

void kra_menuCustom::ShowChara(int oldHero, int newHero) {
  SetDrawType(newHero, kShown);
  SetDrawType(oldHero, 0);
}

// Each head accessory on its node of the body, as the body's motion has it this frame.
void kra_menuCustom::AttachParts() {
  for (int hero = 0; hero < kCusHeroes; ++hero) {
    v3dModel* head = m_HeadModel[hero];
    v3dModel* body = m_BodyModel[hero];
    if (head == nullptr || body == nullptr) continue;
    // A body without the node (a costume that has none) carries the accessory at its origin.
    const int node = body->FindNode(CusPartsGetBone(m_EquipHead[hero]));
    qmxMatrix at;
    if (node >= 0) body->GetBoneWorldMatrix(node, &at);
    else std::memcpy(&at, body->state_->matrix.m, sizeof at);
    vlibMatrix m;
    std::memcpy(m.m, &at, sizeof m.m);
    head->SetMatrix(m);
  }
}

// Every body turns about its own vertical axis by its pending turn (degrees).
void kra_menuCustom::ApplyTurn() {
  for (int hero = 0; hero < kCusHeroes; ++hero) {
    if (m_Turn[hero] == 0.0f) continue;
    m_Angle[hero] += m_Turn[hero] * 3.14159265f / 180.0f;
    PlaceBody(hero);
  }
}

void kra_menuCustom::TermPreview() {
  if (m_Layer != nullptr) kra_menuBrack(m_Layer);
  Frames(4);
  if (m_World != nullptr) {
    if (m_BackModel != nullptr) m_World->RemoveFrame(m_BackModel);
    for (int hero = 0; hero < kCusHeroes; ++hero) {
      if (m_BodyModel[hero] != nullptr) m_World->RemoveFrame(m_BodyModel[hero]);
      if (m_HeadModel[hero] != nullptr) m_World->RemoveFrame(m_HeadModel[hero]);
    }
    Frames(4);
  }
  MenuScreenLayerRelease(m_World, m_Layer);
  MenuScreenLayerRelease(m_World, m_Layer2);
  Frames(4);
  for (v3dModel** models : {m_BodyModel, m_HeadModel})
    for (int hero = 0; hero < kCusHeroes; ++hero) {
      if (models[hero] != nullptr) vlibObjectRelease(models[hero]);
      models[hero] = nullptr;
    }
  if (m_BackModel != nullptr) vlibObjectRelease(m_BackModel);
  m_BackModel = nullptr;
  for (int hero = 0; hero < kCusHeroes; ++hero) DataUnLoad(hero);
  for (vlib::graphics::v3dLight*& light : m_Light) {
    if (light != nullptr) vlibObjectRelease(light);
    light = nullptr;
  }
}
