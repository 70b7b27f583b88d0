// The local player's side of the round: the own-turn menu and the choice of a discard, a riichi
// discard or a kan (states 10-13), and the call menu with the choice of the tiles a pon or chi
// uses (states 17-19). Every path ends in a word handed to the seat's decision thread, which the
// applying states read as they read a computer seat's.
#include <algorithm>
#include <vector>

#include "table/engine/system/pad.h"
#include "table/mahjong/game/action_dialog.h"
#include "table/mahjong/game/round_flow.h"
#include "table/mahjong/game/round_internal.h"
#include "table/mahjong/game/seats.h"
#include "table/mahjong/game/table_service.h"

namespace RoundFlow {

namespace {

HumanPlayer& Human(tg_jyantaku& t, int seat) { return *t.players.IsHuman(seat); }
// The call menus' passing and moving sounds are kept off the ad-hoc table, where every console
// waits on the others' answers.
void SinglePlayEffect(const tg_jyantaku& t, int effect) {
  if (!t.link) PlayEffect(t, effect);
}
// Choosing a menu item: a pass only in single play.
void ConfirmEffect(const tg_jyantaku& t, bool pass) {
  if (pass) SinglePlayEffect(t, kEffectConfirm);
  else PlayEffect(t, kEffectConfirm);
}
int MarkedPosition(const Player& p) { return p.hand.GetCount() - 1; }

// Hands the word to the seat's thread for the request; the applying state reads it from there.
void Decide(tg_jyantaku& t, HumanPlayer& h, int command, int word, int32_t next) {
  h.SetInterfaceWord(word);
  h.StartDecision({command, t.drawnTile, 0});
  t.roundState = next;
}

// In ad-hoc play the word goes to the other consoles first.
void DecideTurn(tg_jyantaku& t, HumanPlayer& h, int word) {
  Decide(t, h, kRequestTurn, word, t.link ? kAwaitTurn : kApplyTurn);
}

// Every hand position, after a call only those of another kind than the called one; the cursor
// on the last (the drawn tile).
void ChooseAnyDiscard(tg_jyantaku& t, HumanPlayer& h) {
  const bool afterCall = t.calledSeat == t.turnSeat;
  std::vector<int32_t> positions;
  for (int i = 0; i < h.hand.GetCount(); ++i) {
    if (!afterCall || h.hand.At(i)->Kind() != HaiKind(t.discardTile)) positions.push_back(i);
  }
  h.choice.SetPositions(positions, static_cast<int>(positions.size()) - 1);
  t.roundState = kSelectDiscard;
}

// The kans of the own turn the rules allow now, as (type, kind) pairs.
std::vector<std::pair<int32_t, int32_t>> AllowedKans(const tg_jyantaku& t, HumanPlayer& h) {
  h.BuildKanChoices();
  std::vector<std::pair<int32_t, int32_t>> allowed;
  for (const auto& choice : h.KanChoices()) {
    if (OwnKanAllowed(t, h, choice.second)) allowed.push_back(choice);
  }
  return allowed;
}

// The menu of the offers, opened on its first item: a win first, or (coming back from the
// discard choice) riichi first.
void OpenMenu(tg_jyantaku& t, HumanPlayer& h, bool riichiFirst) {
  tgActionDialog& menu = *t.actionDialog;
  menu.Clear();
  if (h.offeredRiichi && riichiFirst) menu.AddItem(kActRiichi);
  if (h.offeredTsumo) menu.AddItem(kActTsumo);
  if (h.offeredRiichi) menu.AddItem(kActRiichi);
  if (h.offeredKan) menu.AddItem(kActKan);
  if (h.offeredAbort) menu.AddItem(kActAbort);
  menu.AddItem(kActPass);
  menu.Open(0);
  t.roundState = kOwnTurnMenu;
}

bool DrawnTileEvaluates(tg_jyantaku& t, HumanPlayer& h) {
  HandResult result;
  return EvaluateSeatWin(t, h, h.hand.CodeAt(MarkedPosition(h)), result) > 0;
}

// In riichi the hand is fixed: a win, a kan that keeps the waits, or the drawn tile goes.
void OpenRiichiTurn(tg_jyantaku& t, HumanPlayer& h) {
  const int drawnKind = h.hand.At(MarkedPosition(h))->Kind();
  if (h.DrawnTileWins() && DrawnTileEvaluates(t, h)) {
    h.offeredTsumo = 1;
  } else if (t.wall->Remaining() > 0 && OwnKanAllowed(t, h, drawnKind) && h.HoldsFour(drawnKind) &&
             h.KanKeepsWaits(drawnKind)) {
    h.offeredKan = 1;
  } else {
    Decide(t, h, kRequestTurn, kDecideDiscard | MarkedPosition(h), kAwaitTurn);
    SetCountdown(t, t.stepDelay);
    return;
  }
  OpenMenu(t, h, false);
}

}  // namespace

void OpenOwnTurnMenu(tg_jyantaku& t, HumanPlayer& h) {
  h.offeredRiichi = h.offeredTsumo = h.offeredKan = h.offeredAbort = 0;
  if (h.riichi) {
    OpenRiichiTurn(t, h);
    return;
  }
  const bool afterCall = t.calledSeat == t.turnSeat;
  if (!afterCall) {
    h.offeredTsumo = SelfDrawPossible(t, h) && DrawnTileEvaluates(t, h);
    h.offeredRiichi = RiichiOffered(t, h);
    h.offeredKan = t.wall->Remaining() > 0 && !AllowedKans(t, h).empty();
    h.offeredAbort = AbortiveDrawOffered(t, h);
  }
  if (h.AnyOffer()) {
    OpenMenu(t, h, false);
  } else {
    ChooseAnyDiscard(t, h);
  }
}

namespace {

// Pass, or cross on the menu: in riichi the drawn tile must go; otherwise any tile may.
void PassOwnTurn(tg_jyantaku& t, HumanPlayer& h) {
  t.actionDialog->Clear();
  if (h.riichi && h.offeredTsumo) {
    h.choice.SetPositions({MarkedPosition(h)}, 0);
    t.roundState = kSelectDiscard;
  } else if (h.riichi) {
    DecideTurn(t, h, kDecideDiscard | MarkedPosition(h));
  } else {
    ChooseAnyDiscard(t, h);
  }
}

// Several kans: each is chosen by its tiles in hand (the four of a quad, the one of an added kan).
void ChooseKan(tg_jyantaku& t, HumanPlayer& h) {
  const auto kans = AllowedKans(t, h);
  if (kans.size() == 1) {
    DecideTurn(t, h, kDecideKan | kans.front().second);
    return;
  }
  std::vector<std::vector<int32_t>> groups;
  for (const auto& kan : kans) {
    std::vector<int32_t> positions;
    for (int i = 0; i < h.hand.GetCount(); ++i) {
      if (h.hand.At(i)->Kind() == kan.second) positions.push_back(i);
    }
    if (positions.size() == (kan.first == 0 ? 4u : 1u)) groups.push_back(positions);
  }
  if (groups.empty()) return;
  h.choice.SetGroups(groups);
  t.roundState = kSelectKan;
}

void ChooseMenuItem(tg_jyantaku& t, HumanPlayer& h) {
  switch (t.actionDialog->GetCursorKind()) {
    case kActKan:
      if (h.riichi) {
        DecideTurn(t, h, kDecideKan | h.hand.At(MarkedPosition(h))->Kind());
      } else {
        ChooseKan(t, h);
      }
      return;
    case kActRiichi: {
      std::vector<int32_t> choices;
      h.GetDiscardChoices(choices);
      h.choice.SetPositions(choices, 0);
      t.roundState = kSelectRiichiDiscard;
      return;
    }
    case kActTsumo: DecideTurn(t, h, kDecideTsumo); return;
    case kActAbort: DecideTurn(t, h, kDecideAbortiveDraw); return;
    default: PassOwnTurn(t, h);
  }
}

// Left and right move the choice, wrapping; whether it moved.
bool StepChoice(const tg_jyantaku& t, HandChoice& choice) {
  if (PressedOrRepeat(t, Pad::kLeft)) return choice.Step(-1), PlayEffect(t, kEffectCursor), true;
  if (PressedOrRepeat(t, Pad::kRight)) return choice.Step(1), PlayEffect(t, kEffectCursor), true;
  return false;
}

// A discard choice also jumps back to the drawn tile with cross.
bool MoveDiscardChoice(const tg_jyantaku& t, HandChoice& choice) {
  if (StepChoice(t, choice)) return true;
  if (Pressed(t, Pad::kCross)) return choice.ToLast(), PlayEffect(t, kEffectCursor), true;
  return false;
}

}  // namespace

void OwnTurnMenu(tg_jyantaku& t) {
  HumanPlayer& h = Human(t, t.turnSeat);
  if (PressedOrRepeat(t, Pad::kUp)) {
    PlayEffect(t, kEffectCursor);
    t.actionDialog->CursorPrev();
  } else if (PressedOrRepeat(t, Pad::kDown)) {
    PlayEffect(t, kEffectCursor);
    t.actionDialog->CursorNext();
  } else if (Pressed(t, Pad::kCircle)) {
    ConfirmEffect(t, t.actionDialog->GetCursorKind() == kActPass);
    ChooseMenuItem(t, h);
  } else if (Pressed(t, Pad::kCross)) {
    SinglePlayEffect(t, kEffectBack);
    PassOwnTurn(t, h);
  }
}

void SelectDiscard(tg_jyantaku& t) {
  HumanPlayer& h = Human(t, t.turnSeat);
  if (MoveDiscardChoice(t, h.choice)) return;
  if (Pressed(t, Pad::kTriangle) && h.AnyOffer()) {
    PlayEffect(t, kEffectConfirm);
    OpenMenu(t, h, true);
  } else if (Pressed(t, Pad::kCircle) && h.choice.Chosen() >= 0) {
    const int position = h.choice.Chosen();
    ChooseAnyDiscard(t, h);  // the next turn starts from every position again
    DecideTurn(t, h, kDecideDiscard | position);
  }
}

void SelectRiichiDiscard(tg_jyantaku& t) {
  HumanPlayer& h = Human(t, t.turnSeat);
  if (MoveDiscardChoice(t, h.choice)) return;
  if (Pressed(t, Pad::kCircle) && h.choice.Chosen() >= 0) DecideTurn(t, h, kDecideRiichi | h.choice.Chosen());
}

void SelectKan(tg_jyantaku& t) {
  HumanPlayer& h = Human(t, t.turnSeat);
  if (StepChoice(t, h.choice) || !Pressed(t, Pad::kCircle)) return;
  const std::vector<int32_t> group = h.choice.SelectedPair();
  if (!group.empty()) PlayEffect(t, kEffectTile);
  if (!group.empty()) DecideTurn(t, h, kDecideKan | h.hand.At(group.front())->Kind());
}

// ---- The call menu (states 17-19) ------------------------------------------------------------

namespace {

bool IsFive(int kind) { return kind == 4 || kind == 13 || kind == 22; }

bool RonOffered(tg_jyantaku& t, HumanPlayer& h) {
  if (!h.IsWaitingOn(t.discardTile)) return false;
  HandResult result;
  return RonWins(t, h, result);
}

void Answer(tg_jyantaku& t, HumanPlayer& h, int word) { Decide(t, h, kRequestNotice, word, AnswersState(t)); }

// A passed ron binds the player through the furiten scan of the action log: the discard stays
// there until the player's next action (in riichi, for the rest of the hand).
void PassCall(tg_jyantaku& t, HumanPlayer& h) {
  t.actionDialog->Close();
  Answer(t, h, 0);
}

// The pairs of hand tiles a chi on `kind` can use, lowest run first; each run once with the
// first tiles of its kinds and once more when a red five makes it different.
std::vector<std::vector<int32_t>> ChiPairs(const Player& h, int kind) {
  std::vector<std::vector<int32_t>> pairs;
  auto add = [&](int a, int b) {
    for (bool red : {false, true}) {
      auto find = [&](int k) {
        const int index = red ? h.hand.FindKindRed(k, true) : -1;
        return index >= 0 ? index : h.hand.FindKindRed(k, false);
      };
      const std::vector<int32_t> pair{find(a), find(b)};
      if (pair[0] >= 0 && pair[1] >= 0 && std::find(pairs.begin(), pairs.end(), pair) == pairs.end()) {
        pairs.push_back(pair);
      }
    }
  };
  const int n = kind % 9;
  if (n >= 2) add(kind - 2, kind - 1);
  if (n >= 1 && n <= 7) add(kind - 1, kind + 1);
  if (n <= 6) add(kind + 1, kind + 2);
  return pairs;
}

void AnswerChi(tg_jyantaku& t, HumanPlayer& h) {
  const auto pairs = ChiPairs(h, HaiKind(t.discardTile));
  if (pairs.size() < 2) {
    const int tile = t.discardTile;
    Answer(t, h, h.CanChiLow(tile) ? kDecideChiLow : h.CanChiHigh(tile) ? kDecideChiHigh : kDecideChiMiddle);
    return;
  }
  h.choice.SetGroups(pairs);
  t.roundState = kChooseChi;
}

// Three fives with a red one among them: the player picks whether the red five goes into the pon.
void AnswerPon(tg_jyantaku& t, HumanPlayer& h) {
  const int kind = HaiKind(t.discardTile);
  std::vector<int32_t> held;
  for (int i = 0; i < h.hand.GetCount(); ++i) {
    if (h.hand.At(i)->Kind() == kind) held.push_back(i);
  }
  const int red = h.hand.FindKindRed(kind, true);
  if (held.size() == 3 && IsFive(kind) && red >= 0 && red != held.front()) {
    h.choice.SetGroups({{held[0], held[1]}, {held[1], held[2]}});
    t.roundState = kChoosePon;
    return;
  }
  Answer(t, h, kDecidePon);
}

void ChooseCall(tg_jyantaku& t, HumanPlayer& h) {
  t.actionDialog->Select();
  ConfirmEffect(t, t.actionDialog->GetCursorKind() == kActPass);
  switch (t.actionDialog->GetCursorKind()) {
    case kActPass: PassCall(t, h); return;
    case kActChi: AnswerChi(t, h); return;
    case kActPon: AnswerPon(t, h); return;
    case kActKan: Answer(t, h, kDecideKan); return;
    case kActRon: Answer(t, h, kDecideRon); return;
    default: return;
  }
}

// Bit 0 of a pon or chi answer: one of the two hand tiles is a red five.
int RedBit(const Player& h, const std::vector<int32_t>& pair) {
  for (int index : pair) {
    if (h.hand.At(index)->code & kHaiRed) return 1;
  }
  return 0;
}

HumanPlayer& Caller(tg_jyantaku& t) { return Human(t, t.players.FindHuman()); }

}  // namespace

void OfferCallMenu(tg_jyantaku& t) {
  t.roundState = AnswersState(t);
  const int seat = t.players.FindHuman();
  if (seat < 0 || seat == t.discarder) return;
  HumanPlayer& h = Human(t, seat);
  tgActionDialog& menu = *t.actionDialog;
  menu.Clear();
  h.RefreshWaits();
  if (RonOffered(t, h)) menu.AddItem(kActRon);
  if (!h.riichi && t.wall->Remaining() > 0) {
    if (t.kanTotal < 4 && h.CanKan(t.discardTile)) menu.AddItem(kActKan);
    if (h.CanPon(t.discardTile)) menu.AddItem(kActPon);
    // Chi only on the discard of the seat before.
    if (t.discarder == ((seat + 3) & 3) && ChiPossible(t, h)) menu.AddItem(kActChi);
  }
  // Nothing to call: the notice the seat already answered is its pass.
  if (menu.GetCount() == 0) return;
  Seat(t, t.discarder).discards.MarkLast();
  menu.AddItem(kActPass);
  menu.Open(0);
  t.roundState = kCallMenu;
}

void AnswerCallMenu(tg_jyantaku& t) {
  HumanPlayer& h = Caller(t);
  if (Pressed(t, Pad::kCircle)) {
    Seat(t, t.discarder).discards.ClearMarks();
    ChooseCall(t, h);
  } else if (Pressed(t, Pad::kCross)) {
    SinglePlayEffect(t, kEffectBack);
    Seat(t, t.discarder).discards.ClearMarks();
    PassCall(t, h);
  } else if (PressedOrRepeat(t, Pad::kUp)) {
    SinglePlayEffect(t, kEffectCursor);
    t.actionDialog->CursorPrev();
  } else if (PressedOrRepeat(t, Pad::kDown)) {
    SinglePlayEffect(t, kEffectCursor);
    t.actionDialog->CursorNext();
  }
}

// ---- Robbing a kan (states 29 and 34) ---------------------------------------------------------

namespace {

void OfferRob(tg_jyantaku& t, bool concealed) {
  t.roundState = KanAnswersState(t, concealed);
  const int seat = t.players.FindHuman();
  if (seat < 0 || seat == t.turnSeat) return;
  HumanPlayer& h = Human(t, seat);
  HandResult result;
  // No win on the kan tile: the notice the seat already answered is its pass.
  if (!RobWins(t, h, concealed, result)) return;
  tgActionDialog& menu = *t.actionDialog;
  menu.Clear();
  menu.AddItem(kActRon);
  menu.AddItem(kActPass);
  menu.Open(0);
  t.roundState = concealed ? kRobConcealedKanMenu : kRobAddedKanMenu;
}

void RobMenu(tg_jyantaku& t, bool concealed) {
  HumanPlayer& h = Caller(t);
  const int32_t next = KanAnswersState(t, concealed);
  tgActionDialog& menu = *t.actionDialog;
  if (Pressed(t, Pad::kCircle)) {
    menu.Select();
    const bool ron = menu.GetCursorKind() == kActRon;
    ConfirmEffect(t, !ron);
    menu.Close();
    Decide(t, h, kRequestNotice, ron ? kDecideRon : 0, next);
  } else if (Pressed(t, Pad::kCross)) {
    SinglePlayEffect(t, kEffectBack);
    menu.Close();
    Decide(t, h, kRequestNotice, 0, next);
  } else if (PressedOrRepeat(t, Pad::kUp)) {
    SinglePlayEffect(t, kEffectCursor);
    menu.CursorPrev();
  } else if (PressedOrRepeat(t, Pad::kDown)) {
    SinglePlayEffect(t, kEffectCursor);
    menu.CursorNext();
  }
}

}  // namespace

void OfferRobConcealedKan(tg_jyantaku& t) { OfferRob(t, true); }
void OfferRobAddedKan(tg_jyantaku& t) { OfferRob(t, false); }
void RobMenuConcealedKan(tg_jyantaku& t) { RobMenu(t, true); }
void RobMenuAddedKan(tg_jyantaku& t) { RobMenu(t, false); }

void ChoosePonTiles(tg_jyantaku& t) {
  HumanPlayer& h = Caller(t);
  if (StepChoice(t, h.choice) || !Pressed(t, Pad::kCircle)) return;
  Answer(t, h, kDecidePon | RedBit(h, h.choice.SelectedPair()));
}

void ChooseChiTiles(tg_jyantaku& t) {
  HumanPlayer& h = Caller(t);
  if (StepChoice(t, h.choice) || !Pressed(t, Pad::kCircle)) return;
  const std::vector<int32_t> pair = h.choice.SelectedPair();
  // The called tile's place in the run, from the lower of the two hand tiles.
  const int below = HaiKind(t.discardTile) - h.hand.At(pair.front())->Kind();
  const int shape = below == -1 ? kDecideChiLow : below == 2 ? kDecideChiHigh : below == 1 ? kDecideChiMiddle : 0;
  Answer(t, h, shape ? shape | RedBit(h, pair) : 0);
}

}  // namespace RoundFlow
