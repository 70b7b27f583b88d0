// The customization screen: the player dresses the five heroes with the custom parts won in
// battle (a head accessory, a body costume or a whole costume each). One hero at a time turns in
// front of the backdrop; the parts row lists the parts that hero may wear, and a decide puts one
// on or takes it off at once, the game data's stock and worn parts changing with it. The command
// row leaves the screen or saves the game data.
//
// A change runs in two halves: the removal in the frame of the decide (ChangeCus) and, when
// something is to be put on, its load three frames later (UpdateChangeCus); in between the
// cursors and the turning are held.
#pragma once

#include <cstdint>

#include "games/krakel/battle/gamedata.h"
#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/menu_sheets.h"
#include "games/krakel/menu/menu_title.h"

namespace vlib::graphics {
class v2dBase;
class v3dLight;
class v3dModel;
class v3dWorld;
}  // namespace vlib::graphics

constexpr int kCusHeroes = 5;       // in the screen's order: red, blue, green, yellow, pink
constexpr int kCusMaxPart = 40;     // the highest part id
constexpr int kCusChangeWait = 3;   // frames between the two halves of a change
constexpr int kCusSaveFadeFrames = 9;  // world frames of each fade around the save

// The screen hero's colour code in the part table and its hero number in the game data.
int CusHeroColour(int hero);
int CusHeroData(int hero);
// The colour code of the hero a part is reserved for, 0 for a part any hero wears: its owner label
// on the screen's sheet.
int CusOwnerCode(int id);
// The caption of part `id` (UTF-8).
const char* CusPartCaption(int id);
// Whether screen hero `hero`, wearing `equip` (part ids by slot: head, body, whole), may choose
// part `id`: its colour is the hero's or any, and it is the default entry, in stock by its kind,
// or what the hero wears in its slot.
bool CusChoosable(int hero, int id, const int equip[kGameDataSlots]);
// The first choosable id from `id` on, stepping by `dir` (-1 or +1) and wrapping over 0..40.
int CusStepToChoosable(int hero, int id, int dir, const int equip[kGameDataSlots]);
// The request a decide on `id` makes for a hero wearing `equip`: -1 none, 0 take off, else put on.
int CusDecideRequest(int id, const int equip[kGameDataSlots]);
// Gives a worn part back: its slot is cleared first, so that a kind already at its limit of
// stock and worn parts together still takes it back.
void CusReturnPart(int dataHero, int id);
// Takes a part of `id`'s kind from the stock and puts it in its slot.
void CusTakePart(int dataHero, int id);

// The motion part `id`'s model plays, or null for none.
const char* CusPartMotion(int id);
// Where the body of screen hero `hero` stands in the normal or close-up preview, wearing whole
// costume `wholeId` (0 none): x, y, z in world units.
void CusPreviewPosition(int hero, int wholeId, bool normal, float out[3]);

class kra_menuCustom {
 public:
  void SetOwner(const std::int32_t* textureIds) { m_Owner = textureIds; }
  // Reads what the heroes wear and builds the preview in `world` (none without a world); `frame`
  // renders one world frame. A model that does not load ends the program with status 1.
  int Init(vlib::graphics::v3dWorld* world, void (*frame)(void*) = nullptr, void* frameContext = nullptr);
  // One update after `elapsed` vertical blanks.
  int Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  int Render();
  int Term();
  int IsEnd() const { return m_IsEnd; }
  int GetWinCursor() const { return m_CommandCursor; }

  // The 3D side: take off what is in the way of the current hero's request, and put it on.
  void ChangeCus();
  void UpdateChangeCus();

  int m_Row = 0;  // 0 heroes, 1 parts, 2 commands
  int m_CharaCursor = 0;
  int m_PartsCursor[kCusHeroes] = {};
  int m_CommandCursor = 0;  // 0 leave, 1 save
  int m_EquipHead[kCusHeroes] = {}, m_EquipBody[kCusHeroes] = {}, m_EquipAll[kCusHeroes] = {};
  int m_Request[kCusHeroes] = {};
  int m_DispType[kCusHeroes] = {};  // 0 own model, 1 body costume, 2 whole costume
  int m_ChangeRequest = 0;
  int m_Changing = 0;
  int m_ChangeWait = 0;  // frames counted since the change was asked for
  int m_ZoomNormal = 1;
  float m_Turn[kCusHeroes] = {};  // degrees still to turn
  float m_Angle[kCusHeroes] = {};  // radians each body is turned by
  float m_At[kCusHeroes][3] = {};  // where each body stands, world units
  int m_Phase = 0;   // 0 entering, 1 active, 2 leaving
  int m_LeaveStarted = 0;
  int m_Window = 0;  // 0 editing, 1 leave window, 2 save window
  int m_End = 0;
  int m_Done = 0;  // the run loop's end flag, set with m_End
  int m_IsEnd = 0;
  int m_Saving = 0;
  float m_SlidePos = kMenuGuideOut;  // pixels
  float m_SlideSpeed = kMenuSlideSpeed;  // pixels per vertical blank
  float m_TransTimer = 1.0f;
  float m_Brightness = 1.0f;
  int m_GuideAnim = 0, m_GuideFrame = 0;
  int m_Sound = 0;  // the last sound effect asked for: 1 decide, 2 cancel, 3 cursor
  // The save; the game's own unless a test gives another.
  int (*m_Save)(vlib::graphics::v3dWorld*) = nullptr;
  vlib::graphics::v2dBase* m_Layer = nullptr;  // what the screen draws on, made by Init with the world

  // The working equip entry of `hero` for `slot`.
  int& Equip(int hero, int slot);
  int PartsCursor() const { return m_PartsCursor[m_CharaCursor]; }

 private:
  struct Pad {
    int fired = 0;  // 1 up, 2 down, 4 left, 8 right, 0 none
    int held = 0, count = 0, step = 0;
    bool decide = false, cancel = false, zoom = false, l = false, r = false;
  };
  void ReadPad(std::uint32_t held, std::uint32_t pressed);
  void Edit(int elapsed);
  void StepRow();
  void StepHero();
  void CusSelect();
  void StepCommand();
  void UpdateSaveWin();
  void SaveFade(bool in);
  bool EntryStep(int elapsed);
  bool LeaveStep(int elapsed);
  void SetCaption();
  void DrawPanels() const;
  void DrawPlate(float x, float y, float w, float h, bool lit) const;
  void DrawPiece(const SheetPiece& piece, float x, float y) const;
  void DrawNames() const;
  void NameCentred(const char* sjis, float x, float y, float cell) const;
  void LogChange(int hero, int id) const;

  // The preview (kra_menucustom_preview.cpp).
  void InitPreview();
  void TermPreview();
  void Frames(int count) const;
  void DrawFrame();
  void DataLoad(int hero, int slot, int id);
  void DataUnLoad(int hero);
  void AddModel(vlib::graphics::v3dModel* model);
  void DropModel(vlib::graphics::v3dModel*& model);
  vlib::graphics::v3dModel* PartModel(int id);
  void MakeCharModel();
  void TakeOff(int hero, int slot);
  void TakeOffWorn(int hero, int slot);
  void MakeDispModeNormal();
  void MakeDispModeBody();
  void MakeDispModeAll();
  void PutOnBody(int hero, int id);
  void SetCharZoom();
  void PlaceBody(int hero);
  void ShowChara(int oldHero, int newHero);
  void SetDrawType(int hero, int type);
  void AttachParts();
  void ApplyTurn();

  vlib::graphics::v3dWorld* m_World = nullptr;
  vlib::graphics::v2dBase* m_Layer2 = nullptr;
  vlib::graphics::v3dModel* m_BodyModel[kCusHeroes] = {};
  vlib::graphics::v3dModel* m_HeadModel[kCusHeroes] = {};
  vlib::graphics::v3dModel* m_BackModel = nullptr;
  vlib::graphics::v3dLight* m_Light[3] = {};
  std::uint32_t m_ArcHandle[kGameDataSlots][kCusHeroes] = {};
  const std::int32_t* m_Owner = nullptr;
  void (*m_Frame)(void*) = nullptr;
  void* m_FrameContext = nullptr;
  Pad m_Pad;
  float m_Shade = 0.0f;  // the black shade's alpha over the screen while the save fades
};
