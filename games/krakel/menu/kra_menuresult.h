// The versus result between the battles of a room's series: one row per member with its name and
// the characters of its lineup, lit where it won that battle, the battle just played blinking for
// its winner, and one trophy cup model per win over the backdrop model. It takes no input: each console reports in byte 2 of its block
// after 121 frames, and the screen ends on every console once every member has reported.
#pragma once

#include <cstdint>

#include "games/krakel/menu/kra_menuroom.h"
#include "games/krakel/menu/menu_screen.h"

namespace vlib::graphics {
class v3dLight;
class v3dModel;
}  // namespace vlib::graphics

constexpr int kResultColumns = 5;    // battles of the win table and of a lineup
constexpr int kResultMaxCups = 15;
constexpr int kResultShowFrames = 121;  // frames each console shows the result before reporting
constexpr float kResultBlinkLow = 0.3f, kResultBlinkHigh = 1.0f;

// The cup of member `member`'s win `k` (0 first) stands at this world translation.
void ResultCupTranslation(int member, int k, float out[3]);
// Where the cups of `members` members with these wins by battle column stand, member by member
// and each member's wins in column order (at most 15); their count.
int ResultCupPlaces(const std::uint8_t wins[kRoomMaxMembers][kResultColumns], int members,
                    float out[kResultMaxCups][3]);
constexpr float kResultCupTurn = 0.27f;  // radians about y: each cup's rotation
// The brightness of member `member`'s icon in `column` (red, green and blue alike): grey without
// a win there, white with one, `blink` in the column of the battle just played for its winner.
float ResultIconShade(int wins, int member, int column, int winner, int battleColumn, float blink);
// The character id a lineup byte plus 1 names; -1 (the empty icon) for 0 or anything past 10.
int ResultIconChara(std::uint8_t value);

class kra_menuResult {
 public:
  void SetOwner(const std::int32_t* textureIds) { owner_ = textureIds; }
  // Ends game mode, waits (drawing, with `frame` run as the world's frame) until every member's
  // block is there, the host is lost or the loop is to end, and reads the win table and lineups.
  // With a world and `frame`, the backdrop model and a cup model per win stand in it (a model
  // that does not load ends the program with status 1); without either, none.
  void Init(vlib::graphics::v3dWorld* world, bool seriesOver, int winner, int battle, void (*frame)(void*),
            void* frameArg);
  void Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  void Render();
  void Term();

  int m_Winner = -1;
  int m_BattleCol = 0;
  std::uint8_t m_Wins[kRoomMaxMembers][kResultColumns] = {};
  std::uint8_t m_Chara[kRoomMaxMembers][kResultColumns] = {};
  char m_Name[kRoomMaxMembers][kRoomNameBytes + 1] = {};
  int m_MemberNum = 0;
  std::uint8_t m_Ready[kRoomMaxMembers] = {};
  std::uint8_t m_MyReady = 0;
  int m_ShowCount = 0;  // frames of phase 1
  int m_Phase = 0;      // 0 entrance, 1 showing, 2 ending
  int m_EndMark = 0;
  int m_Done = 0;
  int m_HostLost = 0;
  int m_CupNum = 0;
  vlib::graphics::v3dModel* m_Cup[kResultMaxCups] = {};  // the first holds the model data the others share
  vlib::graphics::v3dModel* m_Back = nullptr;
  vlib::graphics::v3dLight* m_Light[2] = {};  // the cups', the backdrop's
  int m_WaitPasses = 0;  // passes the wait in Init took
  float m_Blink = kResultBlinkLow, m_BlinkStep = 0.1f;

 private:
  int WaitVsItemNet();
  bool ReadMembers();
  void Exchange();
  int Cups(int member) const;
  const std::int32_t* Textures() const;
  void Piece(const SheetPiece& from, float x, float y, float w, float h, const float colour[4]) const;
  void Frame(float x, float y, float w, float h, const float colour[4]) const;
  void DrawRow(int member) const;
  void Frames(int count) const;
  void MakeCups(const float places[kResultMaxCups][3]);

  vlib::graphics::v3dWorld* world_ = nullptr;
  vlib::graphics::v2dBase* layer_ = nullptr;
  const std::int32_t* owner_ = nullptr;
  void (*frame_)(void*) = nullptr;
  void* frameArg_ = nullptr;
};
