/*
 * Turns the stored option values into a round count and rule switches, and copies the whole struct
 * to and from the settings block as raw bytes.
 */
#include "table/koikoi/game/koikoi_options.h"

#include <cstring>

#include "table/engine/app/koikoi_app.h"

static_assert(sizeof(RuleOptions) <= App::kSettingsBytes, "the options live in the application's settings block");

int32_t& RuleOptions::Rule(int row) {
  // `row` must be 0 to 5; the returned reference lets a caller change the field in place.
  int32_t* const rules[kRules] = {&gameCount, &sameMonthThree, &ameSikou, &hanamiTukimi, &ameNagare, &sakazukiKasu};
  return *rules[row];
}

int RuleOptions::Rounds() const {
  constexpr int kRounds[3] = {3, 6, 12};
  return gameCount >= 0 && gameCount < 3 ? kRounds[gameCount] : 12;
}

RuleSwitches RuleOptions::Switches() const {
  RuleSwitches s;
  // Opposite sense to the four below: 0 leaves this switch off but turns those on.
  s.handThree = sameMonthThree == 1;
  s.rainFourBrights = ameSikou == 0;
  s.viewing = hanamiTukimi == 0;
  s.rainWashes = ameNagare == 0;
  s.cupAsChaff = sakazukiKasu == 0;
  return s;
}

RuleOptions RuleOptions::Load(const App& app) {
  RuleOptions options;
  // The cast only serves to read the block.
  std::memcpy(&options, const_cast<App&>(app).GetSettings(), sizeof options);
  return options;
}

void RuleOptions::Store(App& app) const { std::memcpy(app.GetSettings(), this, sizeof *this); }
