// The four seat kinds: the local player, a computer opponent of single play, a computer seat of
// the ad-hoc table (decided on the host only) and a player on another console, with a stand-by
// opponent that takes the seat over when that player leaves.
#pragma once

#include <memory>
#include <string>

#include "table/mahjong/game/hand_choice.h"
#include "table/mahjong/game/plugin.h"
#include "table/mahjong/game/player.h"

class HumanPlayer : public Player {
 public:
  HumanPlayer(tg_jyantaku* table, int creationIndex, const FontFace* face);
  ~HumanPlayer() override { AwaitDecision(); }
  bool IsFinished(int command) override;
  const fontTexture* GetNameLabel() const override { return &label_; }
  int Decide(int, int, int) override { return interfaceWord_; }

  // The word the interface leaves for the next request.
  void SetInterfaceWord(int word) { interfaceWord_ = word; }
  int GetInterfaceWord() const { return interfaceWord_; }
  void Reset() override;

  // The tiles the player is choosing among, highlighted by the table drawing.
  HandChoice choice;
  // What the own-turn menu offered, so that the discard choice can go back to it.
  uint8_t offeredRiichi = 0, offeredTsumo = 0, offeredKan = 0, offeredAbort = 0;
  bool AnyOffer() const { return offeredRiichi || offeredTsumo || offeredKan || offeredAbort; }

 private:
  std::atomic<int32_t> interfaceWord_{0};
  fontTexture label_;
};

// A computer seat whose plug-in is chosen by kind (0-4; any other creates none).
class NPCPlayer : public Player {
 public:
  NPCPlayer(tg_jyantaku* table, int creationIndex, int kind) : Player(table, creationIndex), kind_(kind) {}
  // The kind the table gives a computer seat of character c.
  static int KindForCharacter(int character) { return character % 4 + 1; }
  ~NPCPlayer() override { AwaitDecision(); }
  int Create() override;
  int Decide(int command, int operand1, int operand2) override;
  MJ_PlagIN* GetPlugIn() const { return plugIn_.get(); }

 protected:
  int kind_;
  std::unique_ptr<MJ_PlagIN> plugIn_;
};

class AdhocNPCPlayer : public NPCPlayer {
 public:
  using NPCPlayer::NPCPlayer;
  int Decide(int command, int operand1, int operand2) override;
};

class AdhocHumanPlayer : public NPCPlayer {
 public:
  // The nickname is Shift-JIS (NicknameSjis), kept by the seat for its label.
  AdhocHumanPlayer(tg_jyantaku* table, int creationIndex, int character, const FontFace* face, std::string nickname);
  // The stand-by kind follows the character in pairs.
  static int StandByKind(int character);
  const fontTexture* GetNameLabel() const override;
  int Decide(int command, int operand1, int operand2) override;
  bool IsTakenOver() const { return takenOver_; }
  void SetTakenOver() { takenOver_ = 1; }

 private:
  uint8_t takenOver_ = 0;
  std::string nickname_;  // the label's text, which the label does not own
  fontTexture label_;
};

// A member's nickname (UTF-16 units, up to the first zero or `count`) in Shift-JIS for the table's
// labels; a character the font's code has no place for shows as "?".
std::string NicknameSjis(const uint16_t* units, int count);

// A new plug-in of kind 0-4 bound to the seat; null for any other kind.
std::unique_ptr<MJ_PlagIN> CreatePlugIn(int kind, Player* seat);
// Whether the table's console decides the computer seats (member 0).
bool IsHostConsole(const Player& seat);
