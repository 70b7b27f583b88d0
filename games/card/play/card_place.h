// Where the cards lie: every card in a slot at its anchor's matrix turned by pi about X (player 2's
// also by pi about Y across the table in two-player mode), a deck card lifted by its place in the
// stack, a travelling card by its travel offset and the lift of its slot.
#pragma once

#include <functional>

#include "engine/system/vlibmath.h"

class card_btlMain;

// `anchor` answers an anchor-holder node's matrix; `set` receives each placed card's matrix.
void cardPlaceCards(const card_btlMain& battle, const std::function<vlibMatrix(int node)>& anchor,
                    const std::function<void(int card, const vlibMatrix& m)>& set);
