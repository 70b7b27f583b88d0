// The room step's page, drawn from what the lobby shows this frame.
#include "table/mahjong/app/mahjong_lobby_view.h"

#include <algorithm>

#include "table/engine/draw/charactor.h"
#include "table/engine/draw/drawable.h"
#include "table/engine/lobby/lobby_view.h"
#include "table/mahjong/app/lobby_cells.h"
#include "table/mahjong/app/mahjong_matching.h"

namespace mr = mahjong_room;

namespace {

// The text is also entry 14 of kTexts, the index the Text enum skips by setting kAnswerWait to 15.
// Taking it out of the table would shift the texts after it against their names.
const char kRuleTitleText[] = "\x95\x94\x89\xAE\x82\xCC\x83\x8B\x81\x5B\x83\x8B";  // 部屋のルール

// Shift-JIS, as the font library renders them; the rule panel's title is the 15th.
const char* const kTexts[MahjongLobbyView::kTextCount] = {
    "\x82\x6E\x82\x6A",                                                          // ＯＫ
    "\x83\x4C\x83\x83\x83\x93\x83\x5A\x83\x8B",                                  // キャンセル
    "\x82\xCD\x82\xA2",                                                          // はい
    "\x82\xA2\x82\xA2\x82\xA6",                                                  // いいえ
    "\x83\x51\x81\x5B\x83\x80\x82\xF0\x8A\x4A\x8E\x6E\x82\xB7\x82\xE9",          // ゲームを開始する
    "\x95\x94\x89\xAE\x82\xF0\x91\x49\x91\xF0\x82\xB7\x82\xE9",                  // 部屋を選択する
    "\x92\xCA\x90\x4D\x82\xF0\x82\xE2\x82\xDF\x82\xE9",                          // 通信をやめる
    "\x93\xFC\x8E\xBA\x82\xB7\x82\xE9",                                          // 入室する
    "\x96\xDF\x82\xE9",                                                          // 戻る
    "\x91\xDE\x8E\xBA\x82\xB7\x82\xE9",                                          // 退室する
    "\x95\x94\x89\xAE\x82\xF0\x92\x54\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7",  // 部屋を探しています
    "\x95\x94\x89\xAE\x82\xCC\x8F\xDA\x8D\xD7",                                  // 部屋の詳細
    "\x8A\x4A\x8E\x6E\x82\xF0\x91\xD2\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7",  // 開始を待っています
    "\x8E\x51\x89\xC1\x8E\xD2\x82\xF0\x8E\xF3\x95\x74\x92\x86",                  // 参加者を受付中
    kRuleTitleText,
    "\x89\x9E\x93\x9A\x82\xF0\x91\xD2\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81\x42",  // 応答を待っています。
    "\x93\xFC\x8E\xBA\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42",  // 入室に失敗しました。
    "\x90\xD8\x92\x66\x8F\x88\x97\x9D\x92\x86\x82\xC5\x82\xB7\x81\x42",          // 切断処理中です。
    "\x8A\x4A\x8E\x6E\x8F\x88\x97\x9D\x92\x86\x82\xC5\x82\xB7\x81\x42",          // 開始処理中です。
    // しばらくお待ちください。
    "\x82\xB5\x82\xCE\x82\xE7\x82\xAD\x82\xA8\x91\xD2\x82\xBF\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42",
    // 参加が取り消されました。
    "\x8E\x51\x89\xC1\x82\xAA\x8E\xE6\x82\xE8\x8F\xC1\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD\x81\x42",
    "\x95\x94\x89\xAE\x82\xAA\x82\xC8\x82\xAD\x82\xC8\x82\xE8\x82\xDC\x82\xB5\x82\xBD\x81\x42",  // 部屋がなくなりました。
    "\x92\xCA\x90\x4D\x82\xF0\x82\xE2\x82\xDF\x82\xDC\x82\xB7\x82\xA9\x81\x48",          // 通信をやめますか？
    // 部屋から退出しますか？
    "\x95\x94\x89\xAE\x82\xA9\x82\xE7\x91\xDE\x8F\x6F\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48",
};
constexpr int kTriangleRows = 6;                                                    // pixels

// Reads the peers' data in list order until `most` records are found. A peer whose data gives no
// record is left out and does not count towards the limit, which callers set to the number of
// slots on their page.
std::vector<mr::OwnRecord> Records(const PeerList& peers, size_t most) {
  std::vector<mr::OwnRecord> records;
  for (const AdhocPeer& peer : peers) {
    if (records.size() == most) break;
    if (auto record = mr::ReadOwnRecord(peer.GetData(), int(peer.GetDataLength()))) records.push_back(*record);
  }
  return records;
}

}  // namespace

void DrawTriangle(RectSprite& box, int x, int y, bool up, uint32_t colour) {
  box.SetColor(colour);
  for (int row = 0; row < kTriangleRows; ++row) {
    // Row 0 of an upward triangle is 1 pixel wide and row 5 is 2 * 5 + 1 = 11. Pointing down the
    // order is reversed, so the tip lies at y + 5.
    const int half = up ? row : kTriangleRows - 1 - row;
    box.FillRect(x - half, y + row, 2 * half + 1, 1);
  }
}

// There is no range check: `text` must be from 0 to kTextCount - 1.
const char* MahjongLobbyView::TextOf(int text) { return kTexts[text]; }

// The face is held by reference and the figures and pictures by plain pointer, none of them owned,
// so they must outlive the view. The texts are set once here, and drawing then changes their size
// and place.
MahjongLobbyView::MahjongLobbyView(TCharactor* figures, const FontFace& face, TextureSprite* icons,
                                   TextureSprite* cells)
    : figures_(figures), face_(face), icons_(icons), cells_(cells) {
  auto render = [this](fontTexture& t, const char* text, int percent, int align, const IRect& box) {
    t.SetText(face_, text);
    t.SetPercent(percent);
    t.SetAlign(align);
    t.SetBox(box);
    t.UpdateLayout();
  };
  render(title_, kRuleTitleText, kTitlePercent, fontTexture::kCentre, kRuleTitle);
  for (int t = 0; t < kTextCount; ++t) {
    // The four page titles get their final box here and are drawn as they are. Other texts start
    // with an empty box because PlaceText() gives them one just before they are drawn.
    const bool title = t >= kSearchingTitle && t <= kAcceptingTitle;
    render(texts_[t], kTexts[t], title ? kPagePercent : kButtonPercent, fontTexture::kCentre,
           title ? kPageTitle : IRect{});
  }
  // Names and values also start without a box, since DrawRules() places them by the row they have
  // scrolled to.
  for (int i = 0; i < kRuleCount; ++i) render(optionNames_[i], kRuleOptions[i].name, kRulePercent, fontTexture::kLeft, {});
  for (int l = 0; l < kValueLists; ++l)
    for (int v = 0; v < kMaxValues && kValueTexts[l][v]; ++v)
      render(values_[l][v], kValueTexts[l][v], kRulePercent, fontTexture::kLeft, {});
}

// The connecting, leaving and starting states return early, so they have no panel, page or
// buttons. The remaining states draw the whole page.
void MahjongLobbyView::Draw(MahjongMatching& matching, bool upHeld, bool downHeld) {
  switch (matching.GetState()) {
    case MahjongMatching::kConnect:
    // Emptying the names here drops the nicknames of an earlier page even though nothing is drawn.
    case MahjongMatching::kConnecting: ShowNames({}); return;
    case MahjongMatching::kDisconnecting:
    case MahjongMatching::kLeft:
      ShowNames({});
      // A quick leave shows nothing; a slow one says so.
      if (matching.GetFrameCount() > MahjongMatching::kQuietFrames) DrawDisconnecting();
      return;
    case MahjongMatching::kStarting:
    case MahjongMatching::kSeating:
    case MahjongMatching::kReleasing:
    case MahjongMatching::kSeated: return DrawStarting(matching);
    default: break;
  }
  // The order is back to front: the page covers the panel, and the message box comes last so that
  // it lies over everything else.
  DrawPanel();
  DrawPage(matching, upHeld, downHeld);
  DrawButtons(matching);
  DrawBox(matching.GetBox());
}

void MahjongLobbyView::DrawPage(MahjongMatching& matching, bool upHeld, bool downHeld) {
  switch (matching.GetState()) {
    case MahjongMatching::kRoomList:
      texts_[kSearchingTitle].Draw(kWhite);
      // The room list returns from here and so skips the rules drawn after the switch; the limit
      // of 2 matches the two room slots.
      return DrawRooms(matching, Records(matching.GetRooms(), 2));
    case MahjongMatching::kRoomDetails:
    case MahjongMatching::kWaitHost: {
      texts_[kDetailsTitle].Draw(kWhite);
      const std::vector<mr::OwnRecord> host = matching.GetChosenRoom() ? std::vector{*matching.GetChosenRoom()}
                                                                        : std::vector<mr::OwnRecord>{};
      ShowNames(host);
      DrawSlot(kHostAt, host.empty() ? nullptr : &host[0], 0, kHostNameAt);
      break;
    }
    default: {
      texts_[matching.IsHost() ? kAcceptingTitle : kWaitingTitle].Draw(kWhite);
      // A guest whose place was taken away no longer sees the members.
      const std::vector<mr::OwnRecord> members = matching.GetBox() == MahjongMatching::kWithdrawnBox
                                                     ? std::vector<mr::OwnRecord>{}
                                                     : Records(matching.GetMembers(), 4);
      ShowNames(members);
      for (int i = 0; i < 4; ++i) {
        // Member 2, for example, has its slot at y = 42 + 48 * 2 = 138 and its name at (28 + 50,
        // 138 + 10) = (78, 148). Slots beyond the member count show just the frame.
        const IPoint slot{kMemberX, kMemberY + kMemberStep * i};
        DrawSlot(slot, i < int(members.size()) ? &members[size_t(i)] : nullptr, i,
                 {slot.x + kMemberNameX, slot.y + kNameDown});
      }
    }
  }
  // A null pointer means there are no rules to show, and the right side of the page stays empty.
  if (const uint8_t* rules = matching.GetRoomRules()) DrawRules(rules, matching.GetRuleTop(), upHeld, downHeld);
}

// The page's keys on the bottom bar; a key that would do nothing yet is dimmed.
void MahjongLobbyView::DrawButtons(MahjongMatching& matching) {
  // The cases follow those of DrawPage(), with the members' page as the default in both, so a new
  // lobby state needs a look at both switches.
  switch (matching.GetState()) {
    case MahjongMatching::kRoomList:
      DrawButton(kChooseRoom, kCircleIcon, kLeftButton, kButtonY, false, matching.GetRooms().empty() ? kDimmed : kWhite);
      DrawButton(kStopNetwork, kCrossIcon, kRightButton, kButtonY, false, kWhite);
      break;
    case MahjongMatching::kRoomDetails:
    case MahjongMatching::kWaitHost:
      DrawButton(kEnterRoom, kCircleIcon, kLeftButton, kButtonY, false, kWhite);
      DrawButton(kBack, kCrossIcon, kRightButton, kButtonY, false, kWhite);
      break;
    default:
      if (!matching.IsHost()) {
        DrawButton(kLeaveRoom, kCrossIcon, kMiddleButton, kButtonY, false, kWhite);
        break;
      }
      // The start button stays dimmed until the member list holds at least two entries. The
      // dimming is display alone; nothing here blocks the key.
      DrawButton(kStartGame, kCircleIcon, kLeftButton, kButtonY, false,
                 matching.GetMembers().size() < 2 ? kDimmed : kWhite);
      DrawButton(kStopNetwork, kCrossIcon, kRightButton, kButtonY, false, kWhite);
  }
}

void MahjongLobbyView::DrawBox(MahjongMatching::Box box) {
  struct Message { int text, button, icon; };
  // A button of -1 marks a question, which gets Yes and No instead of a single button. The text
  // index is set by every case that reaches the drawing below.
  Message message{-1, -1, -1};
  switch (box) {
    case MahjongMatching::kNoBox: return;
    case MahjongMatching::kRoomGoneBox: message = {kRoomGone, kOk, kCircleIcon}; break;
    case MahjongMatching::kJoinFailedBox: message = {kJoinFailed, kOk, kCircleIcon}; break;
    case MahjongMatching::kWithdrawnBox: message = {kWithdrawn, kOk, kCircleIcon}; break;
    case MahjongMatching::kAnswerWaitBox: message = {kAnswerWait, kCancel, kCrossIcon}; break;
    case MahjongMatching::kQuitQuestion: message = {kQuitQuestionText, -1, -1}; break;
    case MahjongMatching::kLeaveQuestion: message = {kLeaveQuestionText, -1, -1}; break;
  }
  DrawFramedBox(kMessageBox);
  PlaceText(texts_[message.text], kMessageAt, kButtonPercent, true);
  texts_[message.text].Draw(kWhite);
  if (message.button >= 0) return DrawButton(message.button, message.icon, kBoxButtonAt.x, kBoxButtonAt.y, true, kWhite);
  DrawButton(kYes, kCircleIcon, kYesAt.x, kYesAt.y, true, kWhite);
  DrawButton(kNo, kCrossIcon, kNoAt.x, kNoAt.y, true, kWhite);
}

// Both lines are placed again on each call because kPleaseWait is shared with DrawDisconnecting(),
// which draws it larger and centred elsewhere.
void MahjongLobbyView::DrawStarting(const MahjongMatching& matching) {
  DrawFramedBox(kStartBox);
  for (int line = 0; line < 2; ++line) {
    fontTexture& text = texts_[line == 0 ? kStartingText : kPleaseWait];
    PlaceText(text, kStartLines[line], kStartPercent, false);
    text.Draw(kWhite);
  }
  if (!icons_) return;
  icons_->SetColor(kWhite);
  // The pictures lie side by side, so picture 3 is cut from x = 0 + 20 * 3 = 60, y = 230.
  icons_->DrawRect({kSpinAt.x, kSpinAt.y, kSpin, kSpin},
                   {kSpinCell.x + kSpin * matching.GetSpinPicture(), kSpinCell.y, kSpin, kSpin});
}

void MahjongLobbyView::DrawDisconnecting() {
  DrawFramedBox(kMessageBox);
  PlaceText(texts_[kDisconnectingText], kMessageAt, kButtonPercent, true);
  texts_[kDisconnectingText].Draw(kWhite);
  PlaceText(texts_[kPleaseWait], kSecondLineAt, kButtonPercent, true);
  texts_[kPleaseWait].Draw(kWhite);
}

void MahjongLobbyView::DrawFramedBox(const IRect& r) { lobby_view::DrawFramedBox(box_, r); }

// Centring is done by the box, not by the alignment: the box is made as large as the scaled text
// and shifted left by half its width. A text 200 wide at 78 percent becomes 156, and centred on x
// = 240 its box starts at 240 - 78 = 162.
void MahjongLobbyView::PlaceText(fontTexture& t, IPoint at, int percent, bool centred) {
  IPoint size = t.GetExtent().GetSize();
  size.ScalePercent(percent);
  t.SetPercent(percent);
  t.SetAlign(fontTexture::kLeft);
  t.SetBox({centred ? at.x - size.x / 2 : at.x, at.y, size.x, size.y});
  t.UpdateLayout();
}

// Centred, the icon, the gap and the caption together stand centred on x.
void MahjongLobbyView::DrawButton(int text, int icon, int x, int y, bool centred, uint32_t colour) {
  fontTexture& caption = texts_[text];
  IPoint size = caption.GetExtent().GetSize();
  // The caption's scaled width has to be known first, since the left edge of a centred button
  // depends on it. The icon and caption take the same colour and so dim together; without the icon
  // picture the caption keeps its place.
  size.ScalePercent(kButtonPercent);
  const int left = lobby_view::ButtonLeft(x, size.x, centred);
  if (icons_) lobby_view::DrawIcon(*icons_, icon, left, y, colour);
  PlaceText(caption, {left + kCaptionGap, y}, kButtonPercent, false);
  caption.Draw(colour);
}

void MahjongLobbyView::DrawPanel() { lobby_view::DrawPanel(box_); }

// Two slots; a found room shows its host's figure on a backing and the host's nickname, the
// cursor's room framed.
void MahjongLobbyView::DrawRooms(const MahjongMatching& matching, const std::vector<mr::OwnRecord>& rooms) {
  // Line i of the rendered names belongs to rooms[i], which is why the slot number can serve as
  // the line number below.
  ShowNames(rooms);
  for (int i = 0; i < 2; ++i) {
    const IPoint slot = kRoomSlots[i];
    const IPoint frame{slot.x + kRoomFrameX, slot.y};
    // For the second slot, at (28, 154), the frame stands at (148, 154) and the name at (198,
    // 164).
    DrawSlot(frame, i < int(rooms.size()) ? &rooms[size_t(i)] : nullptr, i, {slot.x + kRoomNameX, slot.y + kNameDown});
    // The cursor's frame goes on after the slot so that it is not covered, and it is drawn whether
    // or not a room fills the slot.
    if (i != matching.GetRoomCursor()) continue;
    box_.SetColor(kCursor);
    box_.DrawFrame({frame.x, frame.y, kRoomFrame, kRoomFrame}, 2);
  }
}

// Draws from back to front: frame, backing, figure, name. A null record ends after the frame.
// `line` must be the record's position in the list last given to ShowNames(), or another member's
// name would appear.
void MahjongLobbyView::DrawSlot(IPoint slot, const mr::OwnRecord* record, int line, IPoint name) {
  DrawCell(mahjong_lobby_cells::kSlotFrame, slot, kWhite);
  if (!record) return;
  DrawCell(mahjong_lobby_cells::kBacking, slot, kWhite);
  // The character number is the index into figures_, so that array has to be in character order.
  figures_[record->character].Draw(slot.x + kFigureInSlot.x, slot.y + kFigureInSlot.y);
  DrawName(line, name);
}

void MahjongLobbyView::DrawCell(const IRect& cell, IPoint at, uint32_t colour) {
  // Without the cells' picture the slot frames, backings and scroll arrows are left out, while
  // figures and names are still drawn.
  if (!cells_) return;
  cells_->SetColor(colour);
  cells_->DrawRect({at.x, at.y, cell.width, cell.height}, cell);
}

// Pressed while its key is held and the rules can scroll that way; translucent at the end.
void MahjongLobbyView::DrawArrow(IPoint at, bool up, bool possible, bool held) {
  namespace cells = mahjong_lobby_cells;
  // The cells are ordered up, down, pressed up, pressed down. A held down arrow that can scroll
  // takes index 1 + 2 = 3; at the end of the list it takes index 1 and is drawn translucent.
  const IPoint from = cells::kArrows[(up ? 0 : 1) + (possible && held ? 2 : 0)];
  DrawCell({from.x, from.y, cells::kArrow, cells::kArrow}, at, possible ? kWhite : kTranslucent);
}

void MahjongLobbyView::DrawRules(const uint8_t rules[4], int top, bool upHeld, bool downHeld) {
  int option[kRuleCount];
  if (!UnpackRuleOptions(rules, option)) return;  // a room's rules were checked when it was listed
  box_.SetColor(kInk);
  // The white area lies on top of this fill and leaves a 2-pixel border at the sides and bottom
  // and an 18-pixel bar above for the title.
  box_.FillRect(kRuleBox);
  box_.SetColor(kWhite);
  box_.FillRect(kRuleInner);
  title_.Draw(kWhite);
  // The second condition keeps a top row near the end from reading past the last option. Row 8
  // stands at y = 76 + 14 * 8 = 188.
  for (int row = 0; row < MahjongMatching::kRuleRows && top + row < kRuleCount; ++row) {
    const int i = top + row, y = kRuleY + kRuleStep * row;
    fontTexture& name = optionNames_[i];
    name.SetBox({kRuleNameX, y, kRuleValueX - kRuleNameX, kRuleStep});
    name.UpdateLayout();
    name.Draw(kBlack);
    // Two rows can use the same texture when their options share a list and a value, so each row
    // sets the box and draws before the next one moves it.
    fontTexture& value = values_[kRuleOptions[i].list][option[i]];
    value.SetBox({kRuleValueX, y, kRuleInner.x + kRuleInner.width - kRuleValueX, kRuleStep});
    value.UpdateLayout();
    value.Draw(kInk);
  }
  DrawArrow(kUpArrow, true, top > 0, upHeld);
  DrawArrow(kDownArrow, false, top < MahjongMatching::kLastRuleTop, downHeld);
}

// One line a record; the font library renders only when the names change.
void MahjongLobbyView::ShowNames(const std::vector<mr::OwnRecord>& records) {
  std::vector<mr::Name> names;
  for (const mr::OwnRecord& r : records) names.push_back(r.name);
  // The test of nicknames_ makes the first call build the sprite even for an empty list, which
  // would otherwise equal the empty shown_. DrawName() relies on the sprite being there.
  if (nicknames_ && names == shown_) return;
  shown_ = names;
  std::vector<uint16_t> text;
  for (const mr::Name& name : names) {
    uint16_t units[mr::kNameUnits];
    text.insert(text.end(), units, units + mr::NameUnits(name, units));
    // The line end is added even after an empty name, so that line numbers keep matching record
    // numbers.
    text.push_back('\r');
  }
  nicknames_ = std::make_unique<TextSprite>(face_);
  // With no names the new, unrendered sprite has already replaced the old one, so earlier
  // nicknames are gone.
  if (text.empty()) return;
  // The length is in bytes: two names of 3 units each make 2 * (3 + 1) = 8 units, or 16 bytes.
  nicknames_->SetText(text.data(), int(text.size() * 2));
  nicknames_->Render(0, -1, -1, kNamePitch, 1);
}

// Cuts one line's rectangle out of the common nickname sprite and draws it unscaled. ShowNames()
// must have run first.
void MahjongLobbyView::DrawName(int line, IPoint at) {
  const LineRect r = nicknames_->GetLineRect(line);
  // A line without any extent, such as that of an empty name, has nothing to draw.
  if (r.width <= 0 || r.height <= 0) return;
  nicknames_->SetColor(kInk);
  nicknames_->Draw(at.x, at.y, r.width, r.height, r.x, r.y, r.width, r.height);
}
