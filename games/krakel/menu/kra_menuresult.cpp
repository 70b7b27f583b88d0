// The versus result; see kra_menuresult.h. Rows, icons and cups are drawn flat: plates, the
// characters' figures in their colours, names in the kit's font, a cup mark per win.
#include "games/krakel/menu/kra_menuresult.h"

#include <algorithm>
#include <cstring>

#include "engine/graphics/v2dbase.h"
#include "games/krakel/menu/menu_text.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/kra_menuroom.h"
#include "games/krakel/menu/menu_screen.h"
#include "platform/kernel/log.h"

namespace {

constexpr int kReadyAt = 2, kNameAt = 4, kLineupAt = 26;  // bytes of the member block
constexpr int kCharacters = 10, kHeroOffset = 5;
constexpr float kIconX[kResultColumns] = {195, 228, 261, 294, 327};  // pixels
constexpr float kIconSide = 34;
constexpr float kCupX = 325, kCupStepX = 68, kCupY = -110, kCupStepY = 92, kCupZ = 1000;  // world units
constexpr float kCupMarkX = 370, kCupMarkPitch = 20;  // pixels: a cup's mark beside its row
constexpr float kBack[4] = {0.1f, 0.05f, 0.2f, 1}, kRowFrame[4] = {0.35f, 0.3f, 0.55f, 1},
                kRowEmpty[4] = {0.2f, 0.18f, 0.3f, 1}, kNameColour[4] = {1, 1, 1, 1}, kCup[4] = {0.95f, 0.8f, 0.2f, 1};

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
  RoomMessageLayerSet(layer_, owner_);
  m_Winner = winner;
  m_BattleCol = (battle % kResultColumns + kResultColumns) % kResultColumns;
  m_HostLost = WaitVsItemNet();
  Exchange();
  if (m_HostLost) return;
  for (int m = 0; m < m_MemberNum; ++m) m_CupNum += Cups(m);
  m_CupNum = std::min(m_CupNum, kResultMaxCups);
}

// Passes, each a drawn frame, until every member's block is there; 1 when the host was lost (or
// the program is to end) meanwhile.
int kra_menuResult::WaitVsItemNet() {
  for (;;) {
    const bool complete = ReadMembers();
    ++m_WaitPasses;
    Update(0, 0, 0);
    Render();
    if (frame_ != nullptr) frame_(frameArg_);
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

void kra_menuResult::Render() {
  if (layer_ == nullptr) return;
  layer_->ClearSprites();
  layer_->FillRect(kBack, 0, 0, 0, 480, 272);
  for (int m = 0; m < kRoomMaxMembers; ++m) DrawRow(m);
  // One cup per win, each member's beside its row, at most 15 in all.
  int shown = 0;
  for (int m = 0; m < m_MemberNum && !m_HostLost; ++m)
    for (int k = 0; k < Cups(m) && shown < m_CupNum; ++k, ++shown) {
      float at[3];
      ResultCupTranslation(m, k, at);
      const float x = kCupMarkX + kCupMarkPitch * (at[0] - kCupX) / kCupStepX;
      const float y = RowY(int((at[1] - kCupY) / kCupStepY));
      layer_->FillRect(kCup, 3, x + 3, y + 4, 12, 12);
      layer_->FillRect(kCup, 3, x + 7, y + 16, 4, 8);
      layer_->FillRect(kCup, 3, x + 3, y + 24, 12, 3);
    }
}

// A member's row: its frame, its name, the five battle icons (an absent member's row is empty).
void kra_menuResult::DrawRow(int member) const {
  const float y = RowY(member);
  const bool present = member < m_MemberNum;
  layer_->FillRect(present ? kRowFrame : kRowEmpty, 1, 40, y - 2, 400, 38);
  if (!present) return;
  MenuTextPutColor(kNameColour, m_Name[member], 56, y + 8, 16, 16, 0);
  for (int j = 0; j < kResultColumns; ++j) {
    const float shade = ResultIconShade(m_Wins[member][j], member, j, m_Winner, m_BattleCol, m_Blink);
    const int chara = ResultIconChara(m_Chara[member][j]);
    const float plate[4] = {(chara >= kHeroOffset ? 0.6f : 0.15f) * shade, (chara >= kHeroOffset ? 0.5f : 0.15f) * shade,
                            0.2f * shade, 1};
    layer_->FillRect(plate, 2, kIconX[j], y - 1, kIconSide - 2, kIconSide - 2);
    if (chara < 0) continue;
    const float* c = kMenuCharaColour[chara % kHeroOffset];
    const float colour[4] = {c[0] * shade, c[1] * shade, c[2] * shade, 1};
    MenuFigure(layer_, colour, kIconX[j] + kIconSide / 2 - 1, y + kIconSide - 4, 0.22f, 3);
  }
}

void kra_menuResult::Term() {
  RoomMessageLayerDrop(layer_);
  MenuScreenLayerRelease(world_, layer_);
}
