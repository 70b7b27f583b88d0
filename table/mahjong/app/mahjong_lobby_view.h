// The room step's page: the lobby panel with, by the lobby's state, the rooms found (their hosts'
// figures and nicknames), the chosen room's host, or the room's members, and beside the last two
// the room's rules, nine rows from the lobby's top row. Positions in pixels, colours ABGR.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "table/engine/labels.h"
#include "table/engine/rect_sprite.h"
#include "table/mahjong/app/mahjong_room.h"
#include "table/mahjong/app/mahjong_rules.h"

class MahjongMatching;
class TCharactor;

// A small triangle of one-pixel rows, its tip at (x, y) when pointing up (the scroll arrows).
void DrawTriangle(RectSprite& box, int x, int y, bool up, uint32_t colour);

class MahjongLobbyView {
 public:
  static constexpr uint32_t kPanel = 0xffe4cb67, kShadow = 0xffa98825, kInk = 0xff9a4d3a, kCursor = 0xff4482ff;
  static constexpr uint32_t kWhite = 0xffffffff, kBlack = 0xff000000, kTranslucent = 0x40ffffff;
  static constexpr IRect kLobbyPanel{12, 6, 455, 235};
  static constexpr IPoint kRoomSlots[2] = {{28, 74}, {28, 154}};
  static constexpr int kRoomFrameX = 120, kFigureX = 122, kRoomNameX = 170, kNameDown = 10, kRoomFrame = 44;
  static constexpr IPoint kHostAt{28, 113}, kHostNameAt{78, 123};
  static constexpr int kMemberX = 28, kMemberY = 42, kMemberStep = 48, kMemberNameX = 50;
  static constexpr IRect kRuleBox{211, 46, 240, 172}, kRuleInner{213, 64, 236, 152}, kRuleTitle{211, 48, 240, 18};
  static constexpr int kRuleNameX = 218, kRuleValueX = 335, kRuleY = 76, kRuleStep = 14;
  static constexpr IPoint kUpArrow{320, 61}, kDownArrow{320, 200};
  static constexpr int kNamePitch = 20, kRulePercent = 60, kTitlePercent = 80;

  // The figures are the settings scene's; the texts are rendered on the face.
  MahjongLobbyView(TCharactor* figures, const FontFace& face);
  MahjongLobbyView(const MahjongLobbyView&) = delete;
  MahjongLobbyView& operator=(const MahjongLobbyView&) = delete;

  // The page of the lobby's state; `upHeld` / `downHeld`: the keys held this frame.
  void Draw(MahjongMatching& matching, bool upHeld, bool downHeld);

  // The nicknames as one text, a line a name, rebuilt when the names shown change.
  const TextSprite* GetNicknames() const { return nicknames_.get(); }

 private:
  void DrawPanel();
  void DrawRooms(const MahjongMatching& matching, const std::vector<mahjong_room::OwnRecord>& rooms);
  void DrawMember(const mahjong_room::OwnRecord& record, int line, IPoint figure, IPoint name);
  void DrawRules(const uint8_t rules[4], int top, bool upHeld, bool downHeld);
  void ShowNames(const std::vector<mahjong_room::OwnRecord>& records);
  void DrawName(int line, IPoint at);

  TCharactor* figures_;
  const FontFace& face_;
  RectSprite box_;
  fontTexture title_, optionNames_[kRuleCount], values_[kValueLists][kMaxValues];
  std::unique_ptr<TextSprite> nicknames_;
  std::vector<mahjong_room::Name> shown_;
};
