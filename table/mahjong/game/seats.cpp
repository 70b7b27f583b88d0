#include "table/mahjong/game/seats.h"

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
  offeredRiichi = offeredTsumo = offeredKan = 0;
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
                                   const char* nickname)
    : NPCPlayer(table, creationIndex, StandByKind(character)) {
  if (face && nickname) label_.SetText(*face, nickname);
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
