/*
 * Each seat answers a decision request through Decide: the local player returns the word the
 * interface left, a computer seat asks the plug-in that Create bound to it. On an ad-hoc table the
 * computer seats answer -1 on consoles other than member 0, and a remote player's seat does so
 * until it is taken over.
 */
#include "table/mahjong/game/seats.h"

#include <utility>
#include <vector>

#include "table/engine/text/text_encoding.h"

#include "table/mahjong/game/opponents.h"
#include "table/mahjong/game/table.h"

namespace {

constexpr const char* kYou = "\x82\xa0\x82\xc8\x82\xbd";  // "あなた"

}  // namespace

std::unique_ptr<MJ_PlagIN> CreatePlugIn(int kind, Player* seat) {
  std::unique_ptr<MJ_PlagIN> plugIn;
  switch (kind) {
    case 0: plugIn = std::make_unique<None>(); break;
    case 1: plugIn = std::make_unique<Ombrel>(); break;
    case 2: plugIn = std::make_unique<Tassik>(); break;
    case 3: plugIn = std::make_unique<Hesper>(); break;
    case 4: plugIn = std::make_unique<Grumel>(); break;
    default: return nullptr;
  }
  plugIn->seat = seat;
  return plugIn;
}

// Member index 0 is also the table's default, so single play counts as host; a seat without a
// table does not.
bool IsHostConsole(const Player& seat) { return seat.GetTable() && seat.GetTable()->localMember == 0; }

HumanPlayer::HumanPlayer(tg_jyantaku* table, int creationIndex, const FontFace* face) : Player(table, creationIndex) {
  if (face) label_.SetText(*face, kYou);
}

// The word is cleared whatever the base check returns, so it lasts no longer than the next poll.
bool HumanPlayer::IsFinished(int command) {
  const bool finished = Player::IsFinished(command);
  interfaceWord_ = 0;
  return finished;
}

void HumanPlayer::Reset() {
  Player::Reset();
  choice = HandChoice{};
  offeredRiichi = offeredTsumo = offeredKan = offeredAbort = 0;
}

// A kind outside 0-4 leaves no plug-in, and Decide then answers -1, as it does before Create.
int NPCPlayer::Create() {
  plugIn_ = CreatePlugIn(kind_, this);
  return Player::Create();
}

int NPCPlayer::Decide(int command, int operand1, int operand2) {
  return plugIn_ ? plugIn_->Handle(command, operand1, operand2) : -1;
}

int AdhocNPCPlayer::Decide(int command, int operand1, int operand2) {
  return IsHostConsole(*this) ? NPCPlayer::Decide(command, operand1, operand2) : -1;
}

AdhocHumanPlayer::AdhocHumanPlayer(tg_jyantaku* table, int creationIndex, int character, const FontFace* face,
                                   std::string nickname)
    : NPCPlayer(table, creationIndex, StandByKind(character)), nickname_(std::move(nickname)) {
  // The label points into the member, since the parameter has been moved from.
  if (face) label_.SetText(*face, nickname_.c_str());
}

std::string NicknameSjis(const uint16_t* units, int count) {
  // The nickname's field need not end with a zero unit.
  std::vector<uint16_t> text(units, units + count);
  text.push_back(0);
  // Shift-JIS takes at most two bytes a unit, plus the end: 7 units need 15.
  std::vector<char> sjis(size_t(count) * 2 + 1);
  const uint16_t previous = SetSjisReplacement('?');
  Utf16ToSjis(sjis.data(), int(sjis.size()), text.data());
  // The replacement character outlives this call, so the earlier one is put back.
  SetSjisReplacement(previous);
  return sjis.data();
}

// Character 5 gives 5 / 2 + 1 = 3; outside 0-7 the -1 creates no plug-in.
int AdhocHumanPlayer::StandByKind(int character) {
  return character >= 0 && character < 8 ? character / 2 + 1 : -1;
}

const fontTexture* AdhocHumanPlayer::GetNameLabel() const {
  return takenOver_ ? Player::GetNameLabel() : &label_;
}

int AdhocHumanPlayer::Decide(int command, int operand1, int operand2) {
  if (!takenOver_ && !IsHostConsole(*this)) return -1;
  return NPCPlayer::Decide(command, operand1, operand2);
}
