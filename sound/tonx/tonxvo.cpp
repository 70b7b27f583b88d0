/*
 * Hands out entries of one voice table to callers that want to play something. tonxVoInit makes
 * the table, tonxVoSetGroup and then tonxVoSetCategoryRange cut it into index ranges, and
 * tonxVoAlloc searches the range of its group and category, first for a free voice and then, if
 * the priority allows, for one to take over. A voice taken over while still allocated has its hook
 * run first. Until a group is set its ranges are empty and allocation returns -1.
 */
#include "sound/tonx/tonxvo.h"

#include <cstdlib>

#include "sound/tonx/tonxsys.h"

namespace {

constexpr const char* kUnit = "tonxvo";
constexpr int kGroups = 8;
constexpr int kCategories = 16;

// Table indices first to last, both inclusive, with count = last - first + 1. The next search for
// a free voice starts at cursor, so allocations go round the range instead of reusing the lowest
// index.
struct Range {
  int first;
  int last;
  int count;
  int cursor;
};

struct Module {
  tonxVoice* table;
  int count;
  Range groups[kGroups];
  Range categories[kGroups][kCategories];
};
Module vo;

bool better(const tonxVoice& a, const tonxVoice* best) {
  if (best == nullptr) return true;
  if (a.priority != best->priority) return a.priority > best->priority;
  if (a.age != best->age) return a.age > best->age;
  return a.index > best->index;
}

// The voice to take over among those of the range that pass `held`: the highest priority at or
// above the request, then the oldest, then the highest index.
template <typename Held>
int takeOver(const Range& r, int priority, Held held) {
  const tonxVoice* best = nullptr;
  for (int i = r.first; i < r.first + r.count; ++i) {
    const tonxVoice& v = vo.table[i];
    if (held(v) && v.priority >= priority && better(v, best)) best = &v;
  }
  return best != nullptr ? best->index : -1;
}

// Looks at each voice of the range once, from the cursor and wrapping after last. With none free,
// a negative priority gives up. Otherwise takeOver picks: a request of 5 against voices of 3, 5
// and 9 takes the 9, and a request of 10 gets -1.
int take(const Range& r, int priority) {
  for (int n = 0, i = r.cursor; n < r.count; ++n, i = i == r.last ? r.first : i + 1) {
    if (!(vo.table[i].state & TONX_VO_ALLOCATED)) return i;
  }
  if (priority < 0 || r.count <= 0) return -1;
  return takeOver(r, priority, [](const tonxVoice&) { return true; });
}

// Holds one owner to `limit` voices within the range. Below the limit the normal search runs; at
// the limit mode 0 replaces one of the owner's voices, mode 2 leaves it to chance and other modes
// refuse with -1.
int takeLimited(const Range& r, int priority, uint32_t owner, int mode, int limit) {
  auto held = [owner](const tonxVoice& v) { return (v.state & TONX_VO_ALLOCATED) && v.owner == owner; };
  int n = 0;
  int firstHeld = -1;
  for (int i = r.first; i < r.first + r.count; ++i) {
    if (!held(vo.table[i])) continue;
    if (firstHeld < 0) firstHeld = i;
    ++n;
  }
  if (limit <= 1) {
    if (firstHeld < 0) return take(r, priority);
    if (mode == 0) return firstHeld;
    if (mode == 2) return (std::rand() & 1) ? firstHeld : -1;
    return -1;
  }
  if (n < limit) return take(r, priority);
  if (mode == 0) return takeOver(r, priority, held);
  if (mode == 2) {
    // n is at least limit, so 2 or more here, and the modulus cannot be zero. pick counts down on
    // the owner's voices alone: with n = 3 and pick = 1 the second of them is returned.
    int pick = std::rand() % n;
    for (int i = r.first; i < r.first + r.count; ++i) {
      if (held(vo.table[i]) && pick-- == 0) return i;
    }
  }
  return -1;
}

}  // namespace

int tonxVoInit(int count) {
  vo = Module{};
  if (count < 0) return 0;
  // The extra byte keeps the request above zero when count is 0, so that null can only mean
  // failure.
  vo.table = static_cast<tonxVoice*>(tonxSysAlloc(int64_t{count} * int64_t{sizeof(tonxVoice)} + 1, true));
  if (vo.table == nullptr) return 0;
  vo.count = count;
  for (int i = 0; i < count; ++i) {
    vo.table[i].index = i;
    vo.table[i].native = -1;
  }
  return 1;
}

void tonxVoTerm() {
  tonxSysFree(vo.table);
  vo = Module{};
}

tonxVoice* tonxVoGetTable() { return vo.table; }
int tonxVoGetCount() { return vo.count; }

// Resets every category of the group to the whole range, so category ranges have to be set after
// this call.
int tonxVoSetGroup(int group, int first, int count) {
  if (group < 0 || group >= kGroups || count < 1 || first < 0 || first + count > vo.count) return 0;
  const Range whole{first, first + count - 1, count, first};
  vo.groups[group] = whole;
  for (Range& c : vo.categories[group]) c = whole;
  return count;
}

int tonxVoGetGroupFirst(int group) { return group >= 0 && group < kGroups ? vo.groups[group].first : 0; }
int tonxVoGetGroupLast(int group) { return group >= 0 && group < kGroups ? vo.groups[group].last : 0; }

int tonxVoSetCategoryRange(int category, int group, int low, int high) {
  const bool valid = category >= 0 && category < kCategories && group >= 0 && group <= 2 && low >= 0 &&
                     low <= high && high < vo.groups[group].count;
  if (!valid) {
    TONX_ERROR(kUnit, "invalid category range (%d,%d,%d,%d)\n", category, group, low, high);
    return 0;
  }
  const int first = vo.groups[group].first;
  // low and high count from the group's first voice: in a group that starts at 8, the range 2 to 5
  // becomes voices 10 to 13.
  vo.categories[group][category] = {first + low, first + high, high - low + 1, first + low};
  return 1;
}

int tonxVoGetCategoryFirst(int category, int group) {
  if (category < 0 || category >= kCategories || group < 0 || group >= kGroups) return 0;
  return vo.categories[group][category].first;
}

int tonxVoGetCategoryLast(int category, int group) {
  if (category < 0 || category >= kCategories || group < 0 || group >= kGroups) return 0;
  return vo.categories[group][category].last;
}

int tonxVoAlloc(int group, int category, int priority, uint32_t owner, int mode, int limit) {
  if (vo.table == nullptr || group < 0 || group >= kGroups || category < 0 || category >= kCategories) return -1;
  Range& r = vo.categories[group][category];
  if (r.count <= 0) return -1;
  const int i = priority >= 0 && owner != 0 ? takeLimited(r, priority, owner, mode, limit) : take(r, priority);
  if (i < 0) return -1;
  tonxVoice& v = vo.table[i];
  // The hook runs before the record is overwritten, so it still finds the old owner and priority
  // there. It is cleared below and must be set again after each allocation.
  if ((v.state & TONX_VO_ALLOCATED) && v.hook != nullptr) v.hook(i, v.hookArgument);
  v.state |= TONX_VO_ALLOCATED;
  v.played = v.playedBefore = 0;
  v.priority = static_cast<int16_t>(priority);
  v.owner = owner;
  v.kind = group;
  v.age = 0;
  v.hook = nullptr;
  v.hookArgument = nullptr;
  r.cursor = i == r.last ? r.first : i + 1;
  return i;
}

void tonxVoSetHook(int voice, tonxVoiceHook function, void* argument) {
  if (voice < 0 || voice >= vo.count) return;
  vo.table[voice].hook = function;
  vo.table[voice].hookArgument = argument;
}

int tonxVoGetState(int voice) { return voice >= 0 && voice < vo.count ? vo.table[voice].state : 0; }
int64_t tonxVoGetPlayed(int voice) { return voice >= 0 && voice < vo.count ? vo.table[voice].played : 0; }
int64_t tonxVoGetPlayedDelta(int voice) {
  return voice >= 0 && voice < vo.count ? vo.table[voice].played - vo.table[voice].playedBefore : 0;
}
int tonxVoGetKind(int voice) { return voice >= 0 && voice < vo.count ? vo.table[voice].kind : 0; }
int tonxVoGetNative(int voice) { return voice >= 0 && voice < vo.count ? vo.table[voice].native : -1; }

int tonxVoiceAllocForUnit(int waveKind, int bodySource, int category, int priority, uint32_t owner, int mode,
                          int limit) {
  if (bodySource == 1 && (waveKind == 2 || waveKind == 3)) {
    return tonxVoAlloc(TONX_VO_GROUP_SAS, category, priority, owner, mode, limit);
  }
  if ((bodySource == 1 || bodySource == 2) && waveKind == 4) {
    // Priority -1 and owner 0 restrict the search to free slots: a playing ATRAC3 voice is not
    // taken over, and the caller's priority, owner, mode and limit have no effect.
    return tonxVoAlloc(TONX_VO_GROUP_AT3, category, -1, 0, 0, 0);
  }
  return -1;
}
