// The wager screen of an ante room: every member picks, on his own pad, the accessories he stakes
// until their ranks reach the room's ante level, decides and waits for the others. The consoles
// meet only through their member blocks: byte 2 the ready byte, bytes 22..24 the staked kinds
// (0xff empty) and byte 25 the draw of who loses (member 0's is the one the settlement uses). Once
// a console has seen every member ready it keeps testing 31 more frames; a member who cancels or
// drops out meanwhile sends it back to choosing, after that the decision stands.
#pragma once

#include <cstdint>
#include <memory>

#include "games/krakel/battle/gamedata.h"
#include "games/krakel/menu/kra_menuroom.h"
#include "games/krakel/menu/menu_screen.h"

class kra_menu;

constexpr int kAnteKinds = kGameDataPartKinds;
constexpr int kAnteSlots = 3;         // accessories a wager holds at most
constexpr int kAnteListSize = 5;
constexpr int kAnteStockMax = 9;      // wagerable parts of one kind at most
constexpr int kAnteBlinkFrames = 120;  // frames of the decide highlight's countdown
constexpr int kAnteLatchFrames = 31;   // frames the all-ready latch is tested before it stands
constexpr std::uint8_t kAnteEmpty = 0xFF;  // an empty wager slot in the block

// The part id standing for kind 0..15 (its name, owner and rank): the last colour variant of kinds
// 0..5, the one part of kinds 6..15; 0 for any other kind.
int AnteKindPart(int kind);
// The rank total a wager must reach in a room of ante word `ante`: the word itself for 0..3, 0 for
// anything else.
int AnteNeed(int ante);
// The draw byte of a room of `members` members from r = 0..99: n - 1 (every member loses) below 5,
// n (only the winner loses) for 5..9, else the member who loses; 0 for a room below two members.
int AnteDrawByte(int members, int r);
// The wagerable stock: the game data's stock of each kind raised by the parts the heroes wear of
// it, never above 9.
void AnteStock(std::int8_t stock[kAnteKinds]);

class kra_menuSetAnte : public RoomScreen {
 public:
  // `frame` runs one world frame (the black plate's frames and the backdrop's load); none without
  // a world. With both, the backdrop model and its light stand behind the screen (a model that
  // does not load ends the program with status 1).
  void Init(vlib::graphics::v3dWorld* world, int ante, void (*frame)(void*) = nullptr, void* frameContext = nullptr);
  void Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  void Render();
  void Term();
  // The rank total of the chosen accessories.
  int Ranks() const { return m_AnteRank[0] + m_AnteRank[1] + m_AnteRank[2]; }

  int m_Page = 0;    // 0 accessory list, 1 decide box
  int m_Cursor = 0;  // kind under the cursor
  int m_Choice = 1;  // decide box: 0 leave, 1 decide
  int m_Full = 0;
  int m_Need = 0;
  std::int8_t m_Stock[kAnteKinds] = {};
  int m_AnteNum = 0;
  std::uint8_t m_AnteKind[kAnteListSize] = {};
  int m_AnteRank[kAnteSlots] = {};
  int m_AnteList[kAnteListSize] = {};
  int m_AnteListNum = 0;
  int m_WaitState = 0;  // 0 choosing, 1 decided and waiting
  int m_AllDecided = 0;
  int m_WaitCount = 0;  // frames since every member was seen ready
  int m_ShowWait = 0;
  std::unique_ptr<kra_window> m_Window;  // the waiting window, (120, 68, 240, 136)
  int m_MemberNum = 0;
  std::uint8_t m_Ready[kRoomMaxMembers] = {};
  std::uint8_t m_MyReady = 0;
  std::uint8_t m_Draw = 0;
  std::uint8_t m_RoomDraw = 0;  // member 0's draw byte as this console reads it: the one that counts
  float m_Blink = kAnteBlinkFrames;
  int m_ExitStarted = 0;
  int m_AnimAcc = 0, m_AnimFrame = 0;  // the title header's animation
  MenuBackdrop m_Back;  // the backdrop model and its light

 private:
  void UpdateVsItemNet();
  bool MembersReady(bool ready) const;
  void Entrance();
  void Choose(bool circle, bool cross);
  void ListInput(bool circle, bool cross);
  void DecideInput(bool circle, bool cross);
  void Waiting(bool cross);
  void SetAnte();
  void Undo();
  void Exit();
  // A piece of the screen's sheet at (x, y) in the given size (its own when 0) and alpha.
  void Piece(const SheetPiece& piece, float x, float y, float w = 0, float h = 0, float alpha = 1.0f) const;
  void Frame(int frame, float x, float y, float w, float h) const;
  void Name(const char* sjis, float x, float y) const;
  void DrawPanel() const;
  void DrawRanks(int row, int value) const;
  void DrawWager() const;

  void (*frame_)(void*) = nullptr;
  void* frameContext_ = nullptr;
};

// State 15: the screen's run loop.
void kra_menuSetAnteMain(kra_menu& menu);
// The run loop's use of the screen: the wager traced; decided, on to the versus battle; otherwise
// the room is left for the title.
void SetAnteDecide(kra_menu& menu, const kra_menuSetAnte& screen);
