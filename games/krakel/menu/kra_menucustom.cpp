// The customization screen's tables, input, rows, windows and drawing; see kra_menucustom.h. The
// preview models are in kra_menucustom_preview.cpp.
#include "games/krakel/menu/kra_menucustom.h"

#include <cstring>

#include "engine/graphics/v2dbase.h"
#include "games/krakel/menu/glyph_text.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/kra_menucustom_sheet.h"
#include "games/krakel/menu/menu_draw.h"
#include "games/krakel/menu/menu_text.h"
#include "games/krakel/save/kra_mc.h"
#include "platform/kernel/log.h"

namespace {

// Both tables are indexed by the screen's hero position. The first gives the colour number that
// CusPartsGetColour is matched against, the second the hero's row in the saved data. The two
// differ: position 2 has colour 5 but data row 3, so one must not stand in for the other.
constexpr int kHeroColour[kCusHeroes] = {1, 3, 5, 2, 4};
constexpr int kHeroData[kCusHeroes] = {0, 1, 3, 2, 4};
// Ids 1..30 by five-id group, then 31..40.
const char* const kGroupCaption[6] = {"ホットでクールなアフロヘアー。", "クラシックエリアに登場したアレです。", "箱をかぶります。",
                                      "ステージ選びは慎重に。", "注意！爆発はしません。", "ポップでキュートなZUVEちゃんに変身。"};
const char* const kOwnCaption[10] = {"モニタロンです。", "戦うオトコに変身です。", "ハイテク感いっぱいです。", "犬に変身。",
                                     "世界的人気キャラになれるかも。", "かわいいコックさんになれます。", "伝説の生き物に変身。",
                                     "市街地によくマッチします。", "セクシー度アップです。", "コケティッシュ度アップです。"};
const char kDefaultCaption[] = "何も身に付けていない状態に戻ります。";
const char kHeroCaption[] = "Ｌ／Ｒボタンで回転、△ボタンでズームアップします。";
const char* const kCommandCaption[2] = {"キャラクターカスタマイズからぬけます。", "現在の状況をセーブします。"};

// A new direction fires at once. ReadPad fires in place of counting, so the next fire comes after
// 15 counted frames, on the 16th, and the later ones on every 4th frame while the direction stays
// held.
constexpr int kRepeat[3] = {0, 15, 3};  // frames between fires at each repeat step
constexpr std::uint32_t kPadTriangle = 0x1000, kPadR = 0x0200;
constexpr int kGuideKind = 10;
constexpr float kTransStep = 0.05f;

// The layout: three rows of panels at the right, the selected row's pieces 102 pixels further
// right.
constexpr float kPanelX = 200.0f, kSelectedShift = 102.0f, kPanelW = 170.0f;  // pixels
constexpr float kHeroY = 38.0f, kPartsY = 80.0f, kCommandY = 194.0f;  // pixels, below the screen's header
constexpr float kLineY = 56.0f, kLineStep = 14.0f;  // the slot lines below the parts row's top
constexpr float kOwnerY = 24.0f;                     // the owner label below the parts row's top
constexpr float kHeroH = 36.0f, kNamePlateH = 42.0f, kWornPlateH = 60.0f, kCommandH = 38.0f;  // pixels
constexpr float kShadeColour[3] = {0.0f, 0.0f, 0.0f};

bool ValidHero(int hero) { return hero >= 0 && hero < kCusHeroes; }
// Wraps a single step past either end to the opposite end; it is not a modulo, so a larger
// overshoot would also land on the end id.
int WrapPart(int id) { return id < 0 ? kCusMaxPart : id > kCusMaxPart ? 0 : id; }

// Characters of a Shift-JIS text: a lead byte and its trail count as one.
int Characters(const char* sjis) {
  int n = 0;
  // The half-width katakana bytes between the two lead ranges count as single characters. A lead
  // byte right before the terminator advances by one only, which keeps the walk from stepping over
  // the end of the text.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(sjis); *p != 0; ++n)
    p += (*p >= 0x81 && *p <= 0x9F) || (*p >= 0xE0 && *p <= 0xFC) ? (p[1] != 0 ? 2 : 1) : 1;
  return n;
}

}  // namespace

// An owner outside 1..5 is folded to 0, so the label drawing gets a code from 0 to 5.
int CusOwnerCode(int id) {
  const int owner = CusPartsGetOwner(id);
  return owner >= 1 && owner <= 5 ? owner : 0;
}

int CusHeroColour(int hero) { return ValidHero(hero) ? kHeroColour[hero] : 0; }
int CusHeroData(int hero) { return ValidHero(hero) ? kHeroData[hero] : 0; }


const char* CusPartCaption(int id) {
  if (id <= 0 || id > kCusMaxPart) return kDefaultCaption;
  // Ids 1..5 give group 0 and 26..30 give group 5; id 31 is the first of the single captions and
  // 40 the last. Raising kCusMaxPart above 40 needs more captions here.
  return id <= 30 ? kGroupCaption[(id - 1) / 5] : kOwnCaption[id - 31];
}

// A part is choosable when its colour is 0 or the hero's own and there is stock, or when the hero
// already wears it: a worn part has left the stock, so without that last test its only copy could
// not be selected to take it off. The range test comes first because the later lookups use the id.
bool CusChoosable(int hero, int id, const int equip[kGameDataSlots]) {
  if (id < 0 || id > kCusMaxPart) return false;
  const int colour = CusPartsGetColour(id);
  if (colour != 0 && colour != CusHeroColour(hero)) return false;
  return id == 0 || GameDataGetPartsStock(GameDataGetPartsKind(id)) > 0 || equip[CusPartsGetSlot(id)] == id;
}

// The starting id is tested before any step and is kept if choosable, so a caller that wants to
// move must advance it first. `dir` is 1 or -1 and sets which neighbour is tried next.
int CusStepToChoosable(int hero, int id, int dir, const int equip[kGameDataSlots]) {
  // Id 0 is choosable for everyone, so the walk ends within one round.
  for (int n = 0; n <= kCusMaxPart + 1 && !CusChoosable(hero, id, equip); ++n) id = WrapPart(id + dir);
  return id;
}

// The answer is the id to put on, 0 to take off, or -1 to refuse. Choosing the worn part takes it
// off, with or without stock left, and id 0 answers 0 on every path. Only a part that is neither
// worn nor in stock is refused.
int CusDecideRequest(int id, const int equip[kGameDataSlots]) {
  const bool worn = equip[CusPartsGetSlot(id)] == id;
  if (GameDataGetPartsStock(GameDataGetPartsKind(id)) < 1) return worn || id == 0 ? 0 : -1;
  return worn ? 0 : id;
}

// This and CusTakePart are a pair: each changes the hero's slot and the stock together, so a part
// is counted either as worn or as stock. `dataHero` is the saved data's row from CusHeroData, not
// the screen position. Id 0 stands for no part and changes nothing.
void CusReturnPart(int dataHero, int id) {
  if (id <= 0) return;
  GameDataClearCustomSlot(dataHero, id);
  GameDataAddCustomParts(GameDataGetPartsKind(id));
}

void CusTakePart(int dataHero, int id) {
  if (id <= 0) return;
  // The stock is not tested here; CusDecideRequest is where a part without stock is turned down.
  GameDataSubCustomParts(GameDataGetPartsKind(id));
  GameDataSetCustomSlot(dataHero, id);
}

// Returns a reference so that Init can fill the three arrays by slot number. Any slot other than 0
// or 1 means the whole costume.
int& kra_menuCustom::Equip(int hero, int slot) {
  return slot == 0 ? m_EquipHead[hero] : slot == 1 ? m_EquipBody[hero] : m_EquipAll[hero];
}

int kra_menuCustom::Init(vlib::graphics::v3dWorld* world, void (*frame)(void*), void* frameContext) {
  m_World = world;
  m_Frame = frame, m_FrameContext = frameContext;
  // A save function set before Init is kept; KraStartSave is only the default.
  if (m_Save == nullptr) m_Save = KraStartSave;
  m_Layer = MenuScreenLayer(world);
  m_Layer2 = MenuScreenLayer(world);
  if (m_Layer2 != nullptr) m_Layer2->SetPriority(16);
  if (m_Layer != nullptr) kra_menuBrack(m_Layer);
  Frames(4);
  m_SlidePos = kMenuGuideOut, m_SlideSpeed = kMenuSlideSpeed;
  m_Row = m_CharaCursor = m_CommandCursor = m_ChangeRequest = m_Changing = m_ChangeWait = 0;
  m_Phase = m_LeaveStarted = m_Window = m_End = m_Done = m_IsEnd = m_Saving = 0;
  m_ZoomNormal = 1;
  m_TransTimer = m_Brightness = 1.0f;
  for (int hero = 0; hero < kCusHeroes; ++hero) {
    m_PartsCursor[hero] = m_Request[hero] = 0;
    m_Turn[hero] = m_Angle[hero] = 0.0f;
    m_DispType[hero] = 0;
    for (int slot = 0; slot < kGameDataSlots; ++slot) {
      Equip(hero, slot) = GameDataGetCustomSlot(CusHeroData(hero), slot);
      // The slots are walked upwards, so the highest occupied one wins: a hero with head and body
      // parts ends with 1, one wearing nothing keeps 0.
      if (Equip(hero, slot) != 0) m_DispType[hero] = slot;
    }
  }
  MenuCaptionStart(kHeroCaption);
  InitPreview();
  return 1;
}

void kra_menuCustom::ReadPad(std::uint32_t held, std::uint32_t pressed) {
  Pad& p = m_Pad;
  p.fired = 0;
  p.decide = p.cancel = p.zoom = p.l = p.r = false;
  // One direction counts at a time, up before down before left before right. The codes 1, 2, 4 and
  // 8 are what the step methods compare `fired` with.
  const int dir = held & kMenuPadUp ? 1 : held & kMenuPadDown ? 2 : held & kMenuPadLeft ? 4 : held & kMenuPadRight ? 8 : 0;
  if (dir != p.held) p.count = p.step = 0;
  p.held = dir;
  if (dir != 0) {
    if (p.count >= kRepeat[p.step]) {
      p.fired = dir;
      p.step = p.step < 2 ? p.step + 1 : 2;
      p.count = 0;
    } else {
      ++p.count;
    }
  }
  // At most one of these is set in a frame. The three buttons answer to the press, while L and R
  // answer to being held so that turning goes on; a button press suspends the turn for that frame.
  if (pressed & kMenuPadCircle) p.decide = true;
  else if (pressed & kMenuPadCross) p.cancel = true;
  else if (pressed & kPadTriangle) p.zoom = true;
  else if (held & kMenuPadL) p.l = true;
  else if (held & kPadR) p.r = true;
}

// Runs the screen by phase: 0 slides in, 1 edits or serves an open window, 2 slides out. A running
// costume change is finished first, and while it runs turning, hero stepping, part choice and
// commands are held back; row steps and zoom still work.
int kra_menuCustom::Update(std::uint32_t held, std::uint32_t pressed, int elapsed) {
  ReadPad(held, pressed);
  MenuAnimStep(m_GuideAnim, m_GuideFrame, elapsed);
  if (m_Changing && ++m_ChangeWait >= kCusChangeWait) {
    UpdateChangeCus();
    m_Changing = m_ChangeWait = 0;
  }
  // Edit stores the turn and it is applied here on the next Update, then cleared, so the hero
  // stops once L or R is released.
  if (!m_Changing && m_Turn[m_CharaCursor] != 0.0f) {
    ApplyTurn();
    m_Turn[m_CharaCursor] = 0.0f;
  }
  if (!m_Changing) AttachParts();
  if (m_Phase == 0) {
    if (EntryStep(elapsed)) m_Phase = 1;
  } else if (m_Phase == 1) {
    // While a window is open Edit does not run, so the rows and the hero stay as they were when it
    // opened.
    if (m_Window == 0) Edit(elapsed);
    else if (m_Window == 1 && m_Pad.decide) m_IsEnd = 1, m_Phase = 2, m_Window = 0, m_Sound = 1;
    else if (m_Window == 1 && m_Pad.cancel) m_Window = 0, m_Sound = 2;
    else if (m_Window == 2) UpdateSaveWin();
  } else if (!m_LeaveStarted) {
    // The first frame of the leave only sets the flag; the slide starts on the next one.
    m_LeaveStarted = 1;
  } else if (LeaveStep(elapsed)) {
    m_End = m_Done = 1;
    if (m_Layer != nullptr) m_Layer->ClearSprites();
    MenuTextReset();
  }
  return 0;
}

void kra_menuCustom::Edit(int elapsed) {
  if (!m_Changing && m_Pad.l) m_Turn[m_CharaCursor] = -float(elapsed);
  if (!m_Changing && m_Pad.r) m_Turn[m_CharaCursor] = float(elapsed);
  // The row steps before the row's own input is read. Up and down move the row and left and right
  // act inside it, so one fire is not used twice, but a circle press in the same frame acts on the
  // new row.
  StepRow();
  if (m_Pad.zoom) {
    m_ZoomNormal = !m_ZoomNormal;
    SetCharZoom();
  }
  if (m_Row == 0 && !m_Changing) {
    const int old = m_CharaCursor;
    StepHero();
    if (old != m_CharaCursor) {
      ShowChara(old, m_CharaCursor);
      SetCharZoom();
    }
  } else if (m_Row == 1) {
    if (!m_Changing) CusSelect();
    // A separate flag is needed because the request itself may be 0, which means taking the part
    // off.
    if (m_ChangeRequest) {
      ChangeCus();
      m_ChangeRequest = 0;
    }
  } else if (m_Row == 2 && !m_Changing) {
    StepCommand();
  }
}

void kra_menuCustom::StepRow() {
  if (m_Pad.fired != 1 && m_Pad.fired != 2) return;
  // Up adds 2 and down adds 1 modulo 3, so up from row 0 lands on row 2 without a negative value.
  m_Row = (m_Row + (m_Pad.fired == 1 ? 2 : 1)) % 3;
  m_Sound = 3;
  SetCaption();
}

void kra_menuCustom::SetCaption() {
  if (m_Row == 0) MenuCaptionSet(kHeroCaption);
  else if (m_Row == 1) MenuCaptionSet(CusPartCaption(PartsCursor()));
  else MenuCaptionSet(kCommandCaption[m_CommandCursor]);
}

void kra_menuCustom::StepHero() {
  if (m_Pad.fired != 4 && m_Pad.fired != 8) return;
  m_CharaCursor = (m_CharaCursor + (m_Pad.fired == 4 ? kCusHeroes - 1 : 1)) % kCusHeroes;
  m_Sound = 3;
  const int h = m_CharaCursor;
  const int equip[kGameDataSlots] = {m_EquipHead[h], m_EquipBody[h], m_EquipAll[h]};
  // Each hero keeps a parts cursor, but another hero may have taken the last copy since. The
  // cursor then walks down to the nearest choosable id: from 7 it tries 6, then 5, and at worst
  // stops at 0.
  m_PartsCursor[h] = CusStepToChoosable(h, m_PartsCursor[h], -1, equip);
  SetCaption();
}

void kra_menuCustom::CusSelect() {
  const int h = m_CharaCursor;
  const int equip[kGameDataSlots] = {m_EquipHead[h], m_EquipBody[h], m_EquipAll[h]};
  if (m_Pad.fired == 4 || m_Pad.fired == 8) {
    const int dir = m_Pad.fired == 4 ? -1 : 1;
    m_Sound = 3;
    // The cursor is moved one id before the search, which would otherwise stay on the current
    // choosable part. The same direction is then kept over the parts this hero cannot choose.
    m_PartsCursor[h] = CusStepToChoosable(h, WrapPart(m_PartsCursor[h] + dir), dir, equip);
    SetCaption();
  }
  if (!m_Pad.decide) return;
  m_Sound = 1;
  const int request = CusDecideRequest(m_PartsCursor[h], equip);
  if (request < 0) return;
  m_ChangeRequest = 1;
  m_Request[h] = request;
}

void kra_menuCustom::StepCommand() {
  if (m_Pad.fired == 4 || m_Pad.fired == 8) {
    m_CommandCursor = 1 - m_CommandCursor;
    m_Sound = 3;
    SetCaption();
  }
  if (!m_Pad.decide) return;
  m_Sound = 1;
  // The left button opens the leave question, window 1; the right one starts the save, window 2.
  m_Window = m_CommandCursor == 1 ? 2 : 1;
}

// The stock is looked up for the part under the hero's cursor, not for `id`, so the two can belong
// to different parts.
void kra_menuCustom::LogChange(int hero, int id) const {
  platform::logf("krakel: custom hero %d part %d stock %d", hero, id,
                 GameDataGetPartsStock(GameDataGetPartsKind(m_PartsCursor[hero])));
}

// The save runs within this frame: the screen fades to black over nine world frames, the save's
// dialogs run over the world, and the screen fades back.
void kra_menuCustom::UpdateSaveWin() {
  m_Saving = 1;
  MenuBgmStop();
  SaveFade(false);
  if (m_Save(m_World) == 0) {
    // The save's own dialogs tell the player how it went; it answers 0 once they are closed.
    m_IsEnd = 1;
    m_Phase = 1;
  }
  m_Pad.decide = false;
  m_Saving = 0;
  m_Window = 0;
  SaveFade(true);
  MenuBgmPlay();
}

// Draws and runs its own frames, so it returns only when the fade is over. With nine frames the
// shade goes 0, 0.1 up to 0.8 on the way out and 0.8 down to 0 on the way in, and the brightness
// mirrors it from 1 to 0.2 and back.
void kra_menuCustom::SaveFade(bool in) {
  for (int i = 0; i < kCusSaveFadeFrames; ++i) {
    m_Shade = float(in ? kCusSaveFadeFrames - 1 - i : i) * 0.1f;
    m_Brightness = 1.0f - m_Shade;
    Render();
    Frames(1);
  }
  m_Shade = 0.0f;
}

// Both the slide and the timer must finish. The timer drops by 0.05 a call whatever `elapsed` is,
// so the entry takes about 20 calls even if the slide ends sooner. The timer is then set to
// exactly 0, where LeaveStep starts counting up.
bool kra_menuCustom::EntryStep(int elapsed) {
  const bool slid = MenuSlide(m_SlidePos, m_SlideSpeed, 0.0f, elapsed);
  m_TransTimer -= kTransStep;
  if (!slid || m_TransTimer >= 0.0f) return false;
  m_TransTimer = 0.0f;
  return true;
}

bool kra_menuCustom::LeaveStep(int elapsed) {
  const bool slid = MenuSlide(m_SlidePos, m_SlideSpeed, kMenuGuideOut, elapsed);
  m_TransTimer += kTransStep;
  if (!slid || m_TransTimer <= 1.0f) return false;
  m_TransTimer = 1.0f;
  return true;
}

int kra_menuCustom::Render() {
  if (m_Layer == nullptr) return 1;
  m_Layer->ClearSprites();
  DrawPanels();
  MenuScreenBack(m_Layer, m_SlidePos, m_Owner, kGuideKind, m_GuideFrame);
  DrawNames();
  if (m_Window == 1) MenuDrawChoiceBox(m_Layer, "キャラクターカスタマイズからぬけますか？");
  // The shade covers the whole 480 by 272 screen. The caption is dimmed separately through
  // m_Brightness.
  if (m_Shade > 0.0f) {
    const float shade[4] = {kShadeColour[0], kShadeColour[1], kShadeColour[2], m_Shade};
    m_Layer->FillRect(shade, 40, 0.0f, 0.0f, 480.0f, 272.0f);
  }
  if (!m_End) MenuCaptionDraw(m_Brightness);
  return 1;
}

// A plate of three pieces across `w` pixels: the caps at its ends, the middle stretched between.
void kra_menuCustom::DrawPlate(float x, float y, float w, float h, bool lit) const {
  // The pieces are copied so that the lit look can be had by moving the source rectangle along the
  // sheet. Both ends use the first piece's width, so `w` must be at least twice that.
  SheetPiece pieces[3] = {kPieceCusPlate[0], kPieceCusPlate[1], kPieceCusPlate[2]};
  for (SheetPiece& piece : pieces) piece.x += lit ? kPieceCusLitShift : 0;
  const float cap = float(kPieceCusPlate[0].w);
  MenuPicture(m_Layer, m_Owner, kSheetCustom, pieces[0], x, y, cap, h, kMenuWhite);
  MenuPicture(m_Layer, m_Owner, kSheetCustom, pieces[1], x + cap, y, w - 2.0f * cap, h, kMenuWhite);
  MenuPicture(m_Layer, m_Owner, kSheetCustom, pieces[2], x + w - cap, y, cap, h, kMenuWhite);
}

void kra_menuCustom::DrawPiece(const SheetPiece& piece, float x, float y) const {
  MenuPicture(m_Layer, m_Owner, kSheetCustom, piece, x, y, float(piece.w), float(piece.h), kMenuWhite);
}

// The rows' plates with the hero's icon and label, the slot marks, the stars of what the hero
// wears and the command buttons.
void kra_menuCustom::DrawPanels() const {
  const int h = m_CharaCursor;
  // The selected row moves from x 200 to 302, and its 170 pixel plate then ends at 472, still
  // inside the 480 pixel screen. The command row keeps its place and only lights up.
  const float heroX = kPanelX + (m_Row == 0 ? kSelectedShift : 0.0f), partsX = kPanelX + (m_Row == 1 ? kSelectedShift : 0.0f);
  DrawPlate(heroX, kHeroY, kPanelW, kHeroH, m_Row == 0);
  DrawPiece(CusIconPiece(h), heroX + 4.0f, kHeroY + 1.0f);
  DrawPiece(CusOwnerPiece(CusHeroColour(h)), heroX + 42.0f, kHeroY + 11.0f);
  DrawPlate(partsX, kPartsY, kPanelW, kNamePlateH, m_Row == 1);
  DrawPlate(partsX, kPartsY + kNamePlateH, kPanelW, kWornPlateH, m_Row == 1);
  DrawPlate(kPanelX, kCommandY - 4.0f, kPanelW, kCommandH, m_Row == 2);
  DrawPiece(CusOwnerPiece(CusOwnerCode(PartsCursor())), partsX + 26.0f, kPartsY + kOwnerY);
  // The slot marks: the line of the cursor part's slot, and the head and body lines (both on the
  // whole-costume line while one is worn).
  const float lines = kPartsY + kLineY, whole = m_EquipAll[h] != 0 ? 1.0f : 0.0f;
  DrawPiece(kPieceCusCursorMark, partsX + 4.0f, lines + kLineStep * float(CusPartsGetSlot(PartsCursor())) + 3.0f);
  // The lines start at y 136. Without a whole costume the two marks stand at 140 and 154; with
  // one, both expressions give 168 and the marks coincide on the third line.
  DrawPiece(kPieceCusWornMark, partsX + 5.0f, lines + 2.0f * kLineStep * whole + 4.0f);
  DrawPiece(kPieceCusWornMark, partsX + 5.0f, lines + kLineStep * (1.0f + whole) + 4.0f);
  // A whole costume replaces both head and body, so its rank fills both lines; the loop below
  // draws no more than three stars on each.
  const int ranks[2] = {CusPartsGetRank(m_EquipAll[h] != 0 ? m_EquipAll[h] : m_EquipHead[h]),
                        CusPartsGetRank(m_EquipAll[h] != 0 ? m_EquipAll[h] : m_EquipBody[h])};
  for (int line = 0; line < 2; ++line)
    for (int star = 0; star < ranks[line] && star < 3; ++star)
      DrawPiece(kPieceCusStar, partsX + 124.0f + 13.0f * float(star), lines + 1.0f + kLineStep * float(line));
  for (int button = 0; button < 2; ++button) {
    SheetPiece piece = kPieceCusButton[button];
    // The lit button is the same piece taken from further down the sheet.
    piece.y += m_Row == 2 && m_CommandCursor == button ? kPieceCusButtonLitShift : 0;
    DrawPiece(piece, kPanelX + 4.0f + 82.0f * float(button), kCommandY);
  }
}

// In the name font: the part under the cursor and what the hero wears.
void kra_menuCustom::DrawNames() const {
  const int h = m_CharaCursor;
  const float partsX = kPanelX + (m_Row == 1 ? kSelectedShift : 0.0f);
  NameCentred(CusPartsGetName(PartsCursor()), partsX + 22.0f, kPartsY + 6.0f, 14.0f);
  // With a whole costume worn, its name appears on both the head and the body line.
  const int worn[2] = {m_EquipAll[h] != 0 ? m_EquipAll[h] : m_EquipHead[h], m_EquipAll[h] != 0 ? m_EquipAll[h] : m_EquipBody[h]};
  for (int line = 0; line < 2; ++line) NameCentred(CusPartsGetName(worn[line]), partsX + 14.0f, kPartsY + kLineY + kLineStep * float(line), 12.0f);
}

// A Shift-JIS name centred in a field of eight cells.
void kra_menuCustom::NameCentred(const char* sjis, float x, float y, float cell) const {
  const int n = Characters(sjis);
  // Half of the unused cells go to the left: five characters in cells of 14 pixels leave three
  // free, a shift of 21. Names of eight or more characters start at `x`, since the clamp keeps the
  // shift from going negative.
  RoomGlyphText(m_Layer, m_Owner, sjis, x + float(8 - (n < 8 ? n : 8)) * cell * 0.5f, y, 8, 1.0f, kCustomNameFont, cell);
}

int kra_menuCustom::Term() {
  TermPreview();
  return 1;
}
