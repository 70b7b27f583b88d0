#include "table/mahjong/game/seats.h"

#include <utility>

#include "table/engine/text_encoding.h"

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

bool IsHostConsole(const Player& seat) { return seat.GetTable() && seat.GetTable()->localMember == 0; }

HumanPlayer::HumanPlayer(tg_jyantaku* table, int creationIndex, const FontFace* face) : Player(table, creationIndex) {
  if (face) label_.SetText(*face, kYou);
}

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
  if (face) label_.SetText(*face, nickname_.c_str());
}

namespace {

// The Shift-JIS bytes of a code point through the table of the font's internal codes (a row and
// cell of the first plane of JIS, each plus 0x20); 0 when it has none there.
uint16_t SjisOf(uint16_t unit) {
  if (unit < 0x80) return unit;
  for (uint32_t code = 0x2121; code < 0x7F7F; ++code) {
    if (kJisToUnicodeTable[code] != unit) continue;
    const int row = static_cast<int>(code >> 8) - 0x20, cell = static_cast<int>(code & 0xFF) - 0x20;
    if (row < 1 || row > 94 || cell < 1 || cell > 94) continue;
    const int lead = (row + 1) / 2 + (row <= 62 ? 0x80 : 0xC0);
    const int trail = row % 2 ? cell + 0x3F + (cell >= 64 ? 1 : 0) : cell + 0x9E;
    return static_cast<uint16_t>(lead << 8 | trail);
  }
  return 0;
}

}  // namespace

std::string NicknameSjis(const uint16_t* units, int count) {
  std::string sjis;
  for (int i = 0; i < count && units[i]; ++i) {
    const uint16_t c = SjisOf(units[i]);
    if (c == 0) sjis += '?';
    else if (c < 0x100) sjis += static_cast<char>(c);
    else sjis += static_cast<char>(c >> 8), sjis += static_cast<char>(c & 0xFF);
  }
  return sjis;
}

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
