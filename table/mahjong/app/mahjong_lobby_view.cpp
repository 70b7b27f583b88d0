// The room step's page, drawn from what the lobby shows this frame.
#include "table/mahjong/app/mahjong_lobby_view.h"

#include <algorithm>

#include "table/engine/charactor.h"
#include "table/mahjong/app/mahjong_matching.h"

namespace mr = mahjong_room;

namespace {

const char kRuleTitleText[] = "\x95\x94\x89\xAE\x82\xCC\x83\x8B\x81\x5B\x83\x8B";  // 部屋のルール
constexpr int kTriangleRows = 6;                                                    // pixels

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
    const int half = up ? row : kTriangleRows - 1 - row;
    box.FillRect(x - half, y + row, 2 * half + 1, 1);
  }
}

MahjongLobbyView::MahjongLobbyView(TCharactor* figures, const FontFace& face) : figures_(figures), face_(face) {
  auto render = [this](fontTexture& t, const char* text, int percent, int align, const IRect& box) {
    t.SetText(face_, text);
    t.SetPercent(percent);
    t.SetAlign(align);
    t.SetBox(box);
    t.UpdateLayout();
  };
  render(title_, kRuleTitleText, kTitlePercent, fontTexture::kCentre, kRuleTitle);
  for (int i = 0; i < kRuleCount; ++i) render(optionNames_[i], kRuleOptions[i].name, kRulePercent, fontTexture::kLeft, {});
  for (int l = 0; l < kValueLists; ++l)
    for (int v = 0; v < kMaxValues && kValueTexts[l][v]; ++v)
      render(values_[l][v], kValueTexts[l][v], kRulePercent, fontTexture::kLeft, {});
}

void MahjongLobbyView::Draw(MahjongMatching& matching, bool upHeld, bool downHeld) {
  DrawPanel();
  switch (matching.GetState()) {
    case MahjongMatching::kConnect:
    case MahjongMatching::kConnecting:
    case MahjongMatching::kDisconnecting:
    case MahjongMatching::kLeft: ShowNames({}); return;
    case MahjongMatching::kRoomList: return DrawRooms(matching, Records(matching.GetRooms(), 2));
    case MahjongMatching::kRoomDetails:
    case MahjongMatching::kWaitHost: {
      const std::vector<mr::OwnRecord> host = matching.GetChosenRoom() ? std::vector{*matching.GetChosenRoom()}
                                                                        : std::vector<mr::OwnRecord>{};
      ShowNames(host);
      if (!host.empty()) DrawMember(host[0], 0, kHostAt, kHostNameAt);
      break;
    }
    default: {
      const std::vector<mr::OwnRecord> members = Records(matching.GetMembers(), 4);
      ShowNames(members);
      for (size_t i = 0; i < members.size(); ++i) {
        const IPoint slot{kMemberX, kMemberY + kMemberStep * int(i)};
        DrawMember(members[i], int(i), slot, {slot.x + kMemberNameX, slot.y + kNameDown});
      }
    }
  }
  if (const uint8_t* rules = matching.GetRoomRules()) DrawRules(rules, matching.GetRuleTop(), upHeld, downHeld);
}

void MahjongLobbyView::DrawPanel() {
  const IRect& p = kLobbyPanel;
  box_.SetColor(kShadow);
  box_.FillRect(p.x + p.width, p.y + 2, 2, p.height);
  box_.FillRect(p.x + 2, p.y + p.height, p.width, 2);
  box_.SetColor(kPanel);
  box_.FillRect(p);
  box_.SetColor(kWhite);
  box_.DrawFrame(p, 2);
}

// Two slots; a found room shows its host's figure on a backing and the host's nickname, the
// cursor's room framed.
void MahjongLobbyView::DrawRooms(const MahjongMatching& matching, const std::vector<mr::OwnRecord>& rooms) {
  ShowNames(rooms);
  for (int i = 0; i < 2; ++i) {
    const IPoint slot = kRoomSlots[i];
    const IRect frame{slot.x + kRoomFrameX, slot.y, kRoomFrame, kRoomFrame};
    if (i < int(rooms.size())) {
      box_.SetColor(kWhite);
      box_.FillRect(frame.x, frame.y, kRoomFrame + 1, kRoomFrame + 1);
      DrawMember(rooms[size_t(i)], i, {slot.x + kFigureX, slot.y + 2}, {slot.x + kRoomNameX, slot.y + kNameDown});
    }
    box_.SetColor(i == matching.GetRoomCursor() ? kCursor : kInk);
    box_.DrawFrame(frame, 2);
  }
}

void MahjongLobbyView::DrawMember(const mr::OwnRecord& record, int line, IPoint figure, IPoint name) {
  figures_[record.character].Draw(figure.x, figure.y);
  DrawName(line, name);
}

void MahjongLobbyView::DrawRules(const uint8_t rules[4], int top, bool upHeld, bool downHeld) {
  int option[kRuleCount];
  if (!UnpackRuleOptions(rules, option)) return;  // a room's rules were checked when it was listed
  box_.SetColor(kInk);
  box_.FillRect(kRuleBox);
  box_.SetColor(kWhite);
  box_.FillRect(kRuleInner);
  title_.Draw(kWhite);
  for (int row = 0; row < MahjongMatching::kRuleRows && top + row < kRuleCount; ++row) {
    const int i = top + row, y = kRuleY + kRuleStep * row;
    fontTexture& name = optionNames_[i];
    name.SetBox({kRuleNameX, y, kRuleValueX - kRuleNameX, kRuleStep});
    name.UpdateLayout();
    name.Draw(kBlack);
    fontTexture& value = values_[kRuleOptions[i].list][option[i]];
    value.SetBox({kRuleValueX, y, kRuleInner.x + kRuleInner.width - kRuleValueX, kRuleStep});
    value.UpdateLayout();
    value.Draw(kInk);
  }
  const bool canUp = top > 0, canDown = top < MahjongMatching::kLastRuleTop;
  auto colour = [](bool possible, bool held) { return !possible ? kTranslucent : held ? kCursor : kInk; };
  DrawTriangle(box_, kUpArrow.x, kUpArrow.y, true, colour(canUp, upHeld));
  DrawTriangle(box_, kDownArrow.x, kDownArrow.y, false, colour(canDown, downHeld));
}

// One line a record; the font library renders only when the names change.
void MahjongLobbyView::ShowNames(const std::vector<mr::OwnRecord>& records) {
  std::vector<mr::Name> names;
  for (const mr::OwnRecord& r : records) names.push_back(r.name);
  if (nicknames_ && names == shown_) return;
  shown_ = names;
  std::vector<uint16_t> text;
  for (const mr::Name& name : names) {
    uint16_t units[mr::kNameUnits];
    text.insert(text.end(), units, units + mr::NameUnits(name, units));
    text.push_back('\r');
  }
  nicknames_ = std::make_unique<TextSprite>(face_);
  if (text.empty()) return;
  nicknames_->SetText(text.data(), int(text.size() * 2));
  nicknames_->Render(0, -1, -1, kNamePitch, 1);
}

void MahjongLobbyView::DrawName(int line, IPoint at) {
  const LineRect r = nicknames_->GetLineRect(line);
  if (r.width <= 0 || r.height <= 0) return;
  nicknames_->SetColor(kInk);
  nicknames_->Draw(at.x, at.y, r.width, r.height, r.x, r.y, r.width, r.height);
}
