// The versus result; see kra_menuresult.h. The rows and the icons are pieces of the result's sheet
// (versus_sheet.h), the names glyphs of the name font; the backdrop and the cups are models.
#include "games/krakel/menu/kra_menuresult.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "games/krakel/cutscene/cutscene.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/menu/glyph_text.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/kra_menuroom.h"
#include "games/krakel/menu/menu_draw.h"
#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/versus_sheet.h"
#include "platform/kernel/log.h"

namespace {

constexpr int kReadyAt = 2, kNameAt = 4, kLineupAt = 26;  // bytes of the member block
constexpr int kCharacters = 10;
constexpr float kIconX[kResultColumns] = {195, 228, 261, 294, 327};  // pixels
constexpr float kIconSide = 34;
constexpr float kCupX = 325, kCupStepX = 68, kCupY = -110, kCupStepY = 92, kCupZ = 1000;  // world units
constexpr int kResultMusic = 2;  // menu music bank
// The rows end short of the cups: the layer draws over every model, and the first cup stands at
// x 378 on the screen.
constexpr float kRowX = 40, kRowWidth = 328, kRowHeight = 38, kFrameCell = 8;  // pixels
constexpr float kPlateX = 52, kPlateWidth = 140;                            // pixels: the name plate
constexpr float kNameX = 56, kNameAdvance = 17;                             // pixels
constexpr float kWhite[4] = {1, 1, 1, 1}, kAbsentRow[4] = {0.45f, 0.45f, 0.45f, 1};

float RowY(int member) { return 56.0f + 40.0f * float(member); }

}  // namespace

void ResultCupTranslation(int member, int k, float out[3]) {
  out[0] = kCupX + kCupStepX * float(k);
  out[1] = kCupY + kCupStepY * float(member);
  out[2] = kCupZ;
}

float ResultIconShade(int wins, int member, int column, int winner, int battleColumn, float blink) {
  if (winner >= 0 && member == winner && column == battleColumn) return blink;
  return wins < 1 ? 0.3f : 1.0f;
}

int ResultCupPlaces(const std::uint8_t wins[kRoomMaxMembers][kResultColumns], int members,
                    float out[kResultMaxCups][3]) {
  int n = 0;
  for (int m = 0; m < std::min(members, kRoomMaxMembers); ++m) {
    int k = 0;
    for (int j = 0; j < kResultColumns; ++j)
      for (int w = 0; w < wins[m][j] && n < kResultMaxCups; ++w) ResultCupTranslation(m, k++, out[n++]);
  }
  return n;
}

int ResultIconChara(std::uint8_t value) { return value >= 1 && value <= kCharacters ? value - 1 : -1; }

void kra_menuResult::Init(vlib::graphics::v3dWorld* world, bool, int winner, int battle, void (*frame)(void*),
                          void* frameArg) {
  world_ = world;
  frame_ = frame, frameArg_ = frameArg;
  m_HostLost = 0;
  // The battle's exchange stops; the members' blocks stay readable.
  if (gRoomPort != nullptr) gRoomPort->GameEnd();
  layer_ = MenuScreenLayer(world);
  // The link's waits and messages over the result draw on its layer, as on the room's screens.
  SetMenu2DLayer(layer_, owner_);
  if (layer_ != nullptr) kra_menuBrack(layer_);
  MenuRenderFrames4(frame_, frameArg_);
  m_Winner = winner;
  if (world != nullptr && frame != nullptr) {
    static const float kWhiteLight[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_Light[0] = new vlib::graphics::v3dLight(0);
    m_Light[0]->Init();
    m_Light[0]->SetPreset(kWhiteLight);
    const MenuBackdrop backdrop = MenuBackdropCreate(world, frame, frameArg);
    m_Back = backdrop.model, m_Light[1] = backdrop.light;
  }
  MenuRenderFrames4(frame_, frameArg_);
  m_BattleCol = (battle % kResultColumns + kResultColumns) % kResultColumns;
  // The menus' versus tune, from the music archive the series loaded for the screen.
  kra_menuBgmLoad(kResultMusic);
  MenuBgmPlay();
  m_HostLost = WaitVsItemNet();
  Exchange();
  if (m_HostLost) return;
  float places[kResultMaxCups][3];
  m_CupNum = ResultCupPlaces(m_Wins, m_MemberNum, places);
  platform::logf("===== next trofy =====");
  if (world_ != nullptr && frame_ != nullptr) MakeCups(places);
}

// The first cup loads the model, the others share its data; each stands at its place turned a
// little about y, lit by the cups' light.
void kra_menuResult::MakeCups(const float places[kResultMaxCups][3]) {
  for (int i = 0; i < m_CupNum; ++i) {
    m_Cup[i] = i == 0 ? CutsceneModel(kCutsceneModelDir, "cup.qms.psp.qmr", nullptr, frame_, frameArg_)
                      : new vlib::graphics::v3dModel(*m_Cup[0]);
    world_->AddFrame(m_Cup[i]);
    m_Cup[i]->SetLight(m_Light[0]);
    platform::logf("===== trofy roop=====");
  }
  for (int i = 0; i < m_CupNum; ++i) {
    vlibMatrix m{};
    m.m[0] = m.m[10] = std::cos(kResultCupTurn);
    m.m[2] = -std::sin(kResultCupTurn);
    m.m[8] = std::sin(kResultCupTurn);
    m.m[5] = m.m[15] = 1.0f;
    m.m[12] = places[i][0], m.m[13] = places[i][1], m.m[14] = places[i][2];
    m_Cup[i]->SetMatrix(m);
  }
}

void kra_menuResult::Frames(int count) const {
  for (int f = 0; f < count && frame_ != nullptr; ++f) frame_(frameArg_);
}

// Passes, each a drawn frame, until every member's block is there; 1 when the host was lost (or
// the program is to end) meanwhile.
int kra_menuResult::WaitVsItemNet() {
  for (;;) {
    const bool complete = ReadMembers();
    ++m_WaitPasses;
    Update(0, 0, 0);
    Render();
    Frames(1);
    if (gRoomPort == nullptr || gRoomPort->Error() != 0 || gMenuServices.loopExit()) {
      platform::logf("===== host down =====");
      m_Done = 1;
      return 1;
    }
    if (complete) return 0;
  }
}

// Every member's wins by battle and lineup; false while some member's block is missing.
bool kra_menuResult::ReadMembers() {
  if (gRoomPort == nullptr) return false;
  const int count = std::clamp(gRoomPort->GetMemberCount(), 0, kRoomMaxMembers);
  bool complete = true;
  for (int m = 0; m < count; ++m) {
    const std::uint8_t* block = gRoomPort->MemberBlock(m);
    if (block == nullptr) {
      complete = false;
      continue;
    }
    for (int j = 0; j < kResultColumns; ++j) {
      m_Wins[m][j] = std::uint8_t(std::clamp(VsGetWinCount(m, j), 0, 255));
      m_Chara[m][j] = std::uint8_t(block[kLineupAt + j] + 1);
    }
  }
  return complete;
}

// The own ready byte and name out; every member's name (within 16 bytes) and ready byte in.
void kra_menuResult::Exchange() {
  if (gRoomPort == nullptr) return;
  const int count = std::clamp(gRoomPort->GetMemberCount(), 0, kRoomMaxMembers);
  m_MemberNum = count;
  if (std::uint8_t* own = gRoomPort->MemberBlock(gRoomPort->GetMyIndex())) {
    own[kReadyAt] = m_MyReady;
    const char* name = GameDataGetPlayerName();
    std::memset(own + kNameAt, 0, kRoomNameBytes);
    if (name != nullptr) std::copy(name, std::find(name, name + kRoomNameBytes, '\0'), own + kNameAt);
  }
  for (int m = 0; m < count; ++m) {
    const std::uint8_t* block = gRoomPort->MemberBlock(m);
    if (block == nullptr) continue;
    std::memcpy(m_Name[m], block + kNameAt, kRoomNameBytes);
    m_Name[m][kRoomNameBytes] = 0;
    m_Ready[m] = block[kReadyAt];
  }
}

int kra_menuResult::Cups(int member) const {
  int cups = 0;
  for (int j = 0; j < kResultColumns; ++j) cups += m_Wins[member][j];
  return cups;
}

void kra_menuResult::Update(std::uint32_t, std::uint32_t, int elapsed) {
  if (gRoomPort == nullptr || gRoomPort->Error() != 0) {
    m_Done = 1;
    return;
  }
  gRoomPort->Update();
  m_Blink += m_BlinkStep * float(elapsed);
  if (m_Blink >= kResultBlinkHigh) m_Blink = kResultBlinkHigh, m_BlinkStep = -std::abs(m_BlinkStep);
  else if (m_Blink <= kResultBlinkLow) m_Blink = kResultBlinkLow, m_BlinkStep = std::abs(m_BlinkStep);
  if (m_Phase == 0) {
    // The rows stand in place from the start: the entrance is over at once.
    Exchange();
    m_Phase = 1;
  } else if (m_Phase == 1) {
    Exchange();
    if (m_ShowCount++ >= kResultShowFrames - 1) m_MyReady = 1;
    int reported = 0;  // a ready byte other than 1 is not a report
    for (int m = 0; m < m_MemberNum; ++m) reported += m_Ready[m] == 1 ? 1 : 0;
    if (m_MemberNum > 0 && reported >= m_MemberNum) m_Phase = 2;
  } else if (!m_EndMark) {
    m_EndMark = 1;
  } else {
    m_Done = 1;
  }
}

// A piece of the result's sheet at (x, y) in the given size (a negative one mirrors it).
void kra_menuResult::Piece(const SheetPiece& from, float x, float y, float w, float h, const float colour[4]) const {
  MenuPicture(layer_, Textures(), kSheetResult, from, x, y, w, h, colour);
}

// Where the menu's textures come from: the owner's, or the running menu's while Init waits
// before the owner is set.
const std::int32_t* kra_menuResult::Textures() const { return owner_ != nullptr ? owner_ : MenuScreenTextures(); }

void kra_menuResult::Render() {
  if (layer_ == nullptr) return;
  layer_->ClearSprites();
  // The plate would hide the backdrop model, which the world draws before the layer.
  if (m_Back == nullptr) Piece(kResultBack, 0, 0, 480, 272, kWhite);
  for (int m = 0; m < kRoomMaxMembers; ++m) DrawRow(m);
}

// A frame of nine cells round the rectangle: one corner, edge and side piece, mirrored where they
// face right or down, about the stretched centre.
void kra_menuResult::Frame(float x, float y, float w, float h, const float colour[4]) const {
  const float c = kFrameCell, right = x + w, bottom = y + h;
  for (const float cx : {x, right})
    for (const float cy : {y, bottom}) Piece(kResultCorner, cx, cy, cx == x ? c : -c, cy == y ? c : -c, colour);
  Piece(kResultEdge, x + c, y, w - 2 * c, c, colour);
  Piece(kResultEdge, x + c, bottom, w - 2 * c, -c, colour);
  Piece(kResultSide, x, y + c, c, h - 2 * c, colour);
  Piece(kResultSide, right, y + c, -c, h - 2 * c, colour);
  Piece(kResultCentre, x + c, y + c, w - 2 * c, h - 2 * c, colour);
}

// A member's row: its frame of thirteen pieces (the nine cells, the name plate's caps and middle,
// the icons' band), its name, the five battle icons. An absent member's row is its frame, dimmed.
void kra_menuResult::DrawRow(int member) const {
  const float y = RowY(member);
  const bool present = member < m_MemberNum;
  const float* tint = present ? kWhite : kAbsentRow;
  Frame(kRowX, y - 2, kRowWidth, kRowHeight, tint);
  const float capW = float(kResultNameCap.w), plateY = y + 4, plateH = float(kResultNameCap.h);
  Piece(kResultNameCap, kPlateX, plateY, capW, plateH, tint);
  Piece(kResultNameMiddle, kPlateX + capW, plateY, kPlateWidth - 2 * capW, plateH, tint);
  Piece(kResultNameCap, kPlateX + kPlateWidth, plateY, -capW, plateH, tint);
  Piece(kResultBand, kIconX[0] - 3, y - 2, kIconX[kResultColumns - 1] + kIconSide - kIconX[0] + 6, kRowHeight, tint);
  if (!present) return;
  RoomGlyphText(layer_, Textures(), m_Name[member], kNameX, y + 8, kRoomNameBytes / 2, 1.0f, kRoomFontTexture, 16.0f,
                kNameAdvance);
  for (int j = 0; j < kResultColumns; ++j) {
    const float shade = ResultIconShade(m_Wins[member][j], member, j, m_Winner, m_BattleCol, m_Blink);
    const float colour[4] = {shade, shade, shade, 1};
    Piece(ResultIconPiece(ResultIconChara(m_Chara[member][j])), kIconX[j], y - 1, kIconSide, kIconSide, colour);
  }
}

void kra_menuResult::Term() {
  if (layer_ != nullptr) layer_->ClearSprites(), kra_menuBrack(layer_);
  MenuScreenLayerUnset(layer_);
  vlib::graphics::vlibObject* shown[2 + kResultMaxCups] = {layer_, m_Back};
  std::copy(m_Cup, m_Cup + kResultMaxCups, shown + 2);
  for (vlib::graphics::vlibObject* frame : shown)
    if (frame != nullptr) world_->RemoveFrame(frame);
  MenuRenderFrames4(frame_, frameArg_);
  for (vlib::graphics::vlibObject* object : shown)
    if (object != nullptr) vlibObjectRelease(object);
  for (vlib::graphics::v3dLight*& light : m_Light)
    if (light != nullptr) vlibObjectRelease(light), light = nullptr;
  layer_ = nullptr, m_Back = nullptr;
  std::fill(m_Cup, m_Cup + kResultMaxCups, nullptr);
  // Letting the tune go ends it with its bank: the series unloads its archive right after.
  MenuBgmDrop();
}
