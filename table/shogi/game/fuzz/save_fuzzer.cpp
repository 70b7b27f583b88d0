// The save record's reader on any bytes: a record offers a game to continue only when the whole
// game reads back, and such a record then replays on a fresh engine to exactly its move count.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "table/shogi/game/shogi_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace shogi;
  static auto* record = new ShogiRecord;
  record->CopyFrom(data, size);
  record->BestScore();
  if (!record->Resumable()) return 0;
  MatchOptions options;
  if (!record->ReadOptions(options)) std::abort();
  auto engine = std::make_unique<ShogiEngine>();
  ConfigureEngine(*engine, options);
  if (!record->RestoreClocks(*engine) || !record->ReplayHistory(*engine)) std::abort();
  if (engine->historyCount != record->ReadNumber(ShogiRecord::kCountAt, 3)) std::abort();
  return 0;
}
