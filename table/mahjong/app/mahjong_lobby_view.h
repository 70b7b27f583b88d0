// The room step's page: the lobby panel with its title and, by the lobby's state, the rooms found
// (their hosts' figures and nicknames), the chosen room's host, or the room's members, and beside
// the last two the room's rules, nine rows from the lobby's top row; the buttons on the bottom bar,
// the lobby's message or question box over the page, and the starting and disconnecting boxes on
// the background alone. Positions in pixels, colours ABGR.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "table/engine/draw/rect_sprite.h"
#include "table/engine/lobby/lobby_view.h"
#include "table/engine/text/labels.h"
#include "table/mahjong/app/mahjong_matching.h"
#include "table/mahjong/app/mahjong_room.h"
#include "table/mahjong/app/mahjong_rules.h"

class MahjongMatching;
class TCharactor;
class TextureSprite;

// A small triangle of one-pixel rows, its tip at (x, y) when pointing up (the settings' arrows).
void DrawTriangle(RectSprite& box, int x, int y, bool up, uint32_t colour);

class MahjongLobbyView {
 public:
  static constexpr uint32_t kPanel = lobby_view::kPanel, kShadow = lobby_view::kShadow, kInk = lobby_view::kBar;
  static constexpr uint32_t kCursor = 0xff4482ff, kWhite = lobby_view::kWhite, kBlack = 0xff000000, kTranslucent = 0x40ffffff;
  static constexpr IRect kLobbyPanel = lobby_view::kPanelRect;
  static constexpr IPoint kRoomSlots[2] = {{28, 74}, {28, 154}};
  static constexpr int kRoomFrameX = 120, kFigureX = 122, kRoomNameX = 170, kNameDown = 10, kRoomFrame = 44;
  static constexpr IPoint kFigureInSlot{2, 2};  // the figure's corner from its slot's
  static constexpr IPoint kHostAt{28, 113}, kHostNameAt{78, 123};
  static constexpr int kMemberX = 28, kMemberY = 42, kMemberStep = 48, kMemberNameX = 50;
  static constexpr IRect kRuleBox{211, 46, 240, 172}, kRuleInner{213, 64, 236, 152}, kRuleTitle{211, 48, 240, 18};
  static constexpr int kRuleNameX = 218, kRuleValueX = 335, kRuleY = 76, kRuleStep = 14;
  static constexpr IPoint kUpArrow{320, 61}, kDownArrow{320, 200};
  static constexpr int kNamePitch = 20, kRulePercent = 60, kTitlePercent = 80;
  static constexpr IRect kBar = lobby_view::kBarRect, kPageTitle{12, 18, 455, 18};
  static constexpr int kPagePercent = 90, kButtonPercent = 78, kStartPercent = 70;
  static constexpr int kButtonY = 253, kLeftButton = 180, kRightButton = 300, kMiddleButton = 240;
  static constexpr uint32_t kDimmed = 0x80ffffff, kBoxColour = lobby_view::kDialog;
  // The button icons of the settings scene's picture: circle, then cross, 14 x 14, 15 apart.
  static constexpr IPoint kIconCell = lobby_view::kIconCell;
  static constexpr int kIcon = lobby_view::kIcon, kIconStep = lobby_view::kIconStep, kCaptionGap = lobby_view::kCaptionGap;
  enum Icon { kCircleIcon = lobby_view::kCircleIcon, kCrossIcon = lobby_view::kCrossIcon };
  // The spinner's four 20 x 20 pictures in the same picture, side by side.
  static constexpr IPoint kSpinCell{0, 230}, kSpinAt{153, 125};
  static constexpr int kSpin = 20;
  static constexpr IRect kMessageBox = lobby_view::kMessageBox, kStartBox{140, 100, 200, 70};
  static constexpr IPoint kMessageAt = lobby_view::kMessageAt, kSecondLineAt{240, 134}, kBoxButtonAt = lobby_view::kButtonAt;
  static constexpr IPoint kYesAt = lobby_view::kYesAt, kNoAt = lobby_view::kNoAt, kStartLines[2] = {{184, 120}, {184, 138}};
  // The lobby's texts, by their use.
  enum Text {
    kOk, kCancel, kYes, kNo, kStartGame, kChooseRoom, kStopNetwork, kEnterRoom, kBack, kLeaveRoom,
    kSearchingTitle, kDetailsTitle, kWaitingTitle, kAcceptingTitle, kAnswerWait = 15, kJoinFailed,
    kDisconnectingText, kStartingText, kPleaseWait, kWithdrawn, kRoomGone, kQuitQuestionText, kLeaveQuestionText,
    kTextCount
  };
  static const char* TextOf(int text);

  // The figures and the two pictures are the settings scene's: the icons' (buttons, spinner) and
  // the cells' (slot frames, backings, scroll arrows, mahjong_lobby_cells); either may be null.
  // The texts are rendered on the face.
  MahjongLobbyView(TCharactor* figures, const FontFace& face, TextureSprite* icons, TextureSprite* cells);
  MahjongLobbyView(const MahjongLobbyView&) = delete;
  MahjongLobbyView& operator=(const MahjongLobbyView&) = delete;

  // The page of the lobby's state; `upHeld` / `downHeld`: the keys held this frame.
  void Draw(MahjongMatching& matching, bool upHeld, bool downHeld);

  // The nicknames as one text, a line a name, rebuilt when the names shown change.
  const TextSprite* GetNicknames() const { return nicknames_.get(); }

 private:
  void DrawPanel();
  void DrawPage(MahjongMatching& matching, bool upHeld, bool downHeld);
  void DrawButtons(MahjongMatching& matching);
  void DrawBox(MahjongMatching::Box box);
  void DrawStarting(const MahjongMatching& matching);
  void DrawDisconnecting();
  void DrawFramedBox(const IRect& r);
  // A text's rectangle for a point it is centred on (or starts at) and its size.
  void PlaceText(fontTexture& t, IPoint at, int percent, bool centred);
  // The icon and its caption from (x, y), or centred on x.
  void DrawButton(int text, int icon, int x, int y, bool centred, uint32_t colour);
  void DrawRooms(const MahjongMatching& matching, const std::vector<mahjong_room::OwnRecord>& rooms);
  // A member's slot: the frame, and with a member the backing, its figure and its name.
  void DrawSlot(IPoint slot, const mahjong_room::OwnRecord* record, int line, IPoint name);
  void DrawCell(const IRect& cell, IPoint at, uint32_t colour);
  void DrawArrow(IPoint at, bool up, bool possible, bool held);
  void DrawRules(const uint8_t rules[4], int top, bool upHeld, bool downHeld);
  void ShowNames(const std::vector<mahjong_room::OwnRecord>& records);
  void DrawName(int line, IPoint at);

  TCharactor* figures_;
  const FontFace& face_;
  TextureSprite* icons_;
  TextureSprite* cells_;
  RectSprite box_;
  fontTexture texts_[kTextCount];
  fontTexture title_, optionNames_[kRuleCount], values_[kValueLists][kMaxValues];
  std::unique_ptr<TextSprite> nicknames_;
  std::vector<mahjong_room::Name> shown_;
};
