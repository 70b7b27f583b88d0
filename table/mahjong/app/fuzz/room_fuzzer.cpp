// The ad-hoc table's record readers on any bytes: an own record that reads names a character and
// rules the settings can show, and a seating that reads builds a table on every console.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "table/mahjong/app/mahjong_room.h"
#include "table/mahjong/app/mahjong_rules.h"
#include "table/mahjong/game/table_setup.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

void CheckOwnRecord(const uint8_t* data, int size) {
  const auto record = mahjong_room::ReadOwnRecord(data, size);
  if (!record) return;
  Check(record->character >= 0 && record->character <= 7);
  int option[kRuleCount];
  Check(UnpackRuleOptions(record->rules, option));
}

void CheckStartRecord(const uint8_t* data, int size) {
  const auto record = mahjong_room::ReadStartRecord(data, size);
  if (!record) return;
  const mahjong_room::StartBytes again = mahjong_room::WriteStartRecord(*record);
  // The reserved tail is not kept; the rest must read back as sent.
  Check(std::memcmp(again.data(), data, 61) == 0);
  if (record->kind != mahjong_room::kSeating) return;
  for (int own = 0; own < 4; ++own) {
    SeatPlan plan[4];
    Check(PlanAdhoc(record->seats, record->seats[own] >> 5 & 3, plan));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int bytes = static_cast<int>(std::min<size_t>(size, 1 << 20));
  CheckOwnRecord(data, bytes);
  CheckStartRecord(data, bytes);
  return 0;
}
