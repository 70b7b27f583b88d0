/*
 * Holds drawables in slot arrays of bare pointers, which the lists never delete. Each drawable
 * enters the live registry when constructed and leaves it when destroyed, while the draw queue is
 * filled through the function at the end. VisibleList::Prepare closes the gaps in the array and
 * prepares the entries; the draw passes then walk only the first used slots and pick entries by
 * layer band. Prepare therefore has to run after a removal and before drawing, or entries near the
 * end could be missed.
 */
#include "engine/gu/vxvisible.h"

#include <cstdint>
#include <cstring>

#include "engine/gu/vlibgu.h"
#include "platform/kernel/log.h"
#include "engine/system/vxheap.h"
#include "platform/graphics/gu.h"

namespace vx::gu {

namespace {

constexpr std::uint32_t kFirstCapacity = 400;
// Entries are counted in 32 bits, but an entry array beyond this would not fit a console heap.
constexpr std::uint32_t kMaxCapacity = 1u << 24;

// Constant initialisation makes both lists usable by drawables constructed during static
// initialisation in other source files.
constinit VisibleList gDrawQueue;
constinit VisibleList gLive;

const char* AfterSlash(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// Addresses at or above the console's cached main memory end mark a damaged queue.
bool Damaged(const void* p) { return reinterpret_cast<std::uintptr_t>(p) >= 0x10000000u; }

}  // namespace

VisibleList& DrawQueue() { return gDrawQueue; }
VisibleList& LiveVisibles() { return gLive; }

Visible::Visible(const char* text, std::uint16_t layerValue) : layer(layerValue) {
  SetName(text);
  gLive.Add(this);
}

Visible::~Visible() { gLive.Remove(this); }

void Visible::SetName(const char* text) {
  if (!text || !*text) return;
  name.Set(AfterSlash(text));
}

// Only the part after the last slash counts, so "ui/menu" matches a drawable named "menu". Equal
// lengths are required before the bytes are compared.
bool Visible::IsNamed(const char* path) const {
  if (!path) return false;
  const char* base = AfterSlash(path);
  std::uint32_t length = name.Length();
  return std::strlen(base) == length && std::memcmp(base, name.CStr(), length) == 0;
}

void VisibleList::Release() {
  vlibFree(entries);
  entries = nullptr;
  capacity = used = hint = 0;
}

// Keeps the array for the next filling; Release is what gives the memory back.
void VisibleList::Clear() {
  if (entries) std::memset(entries, 0, capacity * sizeof(Visible*));
  used = 0;
  hint = 0;
}

// Searches from the hint and wraps round, so one full turn proves the array full. A drawable added
// twice takes two slots. Growing moves the array, which invalidates entry pointers returned
// earlier.
Visible** VisibleList::Add(Visible* visible) {
  for (;;) {
    for (std::uint32_t n = 0, i = hint; n < capacity; ++n, i = (i + 1 == capacity) ? 0 : i + 1) {
      if (entries[i]) continue;
      entries[i] = visible;
      hint = i;
      ++used;
      return &entries[i];
    }
    // Capacities run 400, 800, 1600 and so on up to 13107200; the next doubling exceeds the limit
    // and is refused.
    std::uint32_t grown = capacity ? capacity * 2 : kFirstCapacity;
    auto* array = grown <= kMaxCapacity ? static_cast<Visible**>(vlibAlloc(grown * sizeof(Visible*)))
                                        : nullptr;
    if (!array) {
      // The drawable is dropped for this frame rather than written past the array.
      platform::logf("vx::gu::VisibleList: no room for %u entries", grown);
      return nullptr;
    }
    std::memset(array, 0, grown * sizeof(Visible*));
    if (entries) std::memcpy(array, entries, capacity * sizeof(Visible*));
    vlibFree(entries);
    entries = array;
    capacity = grown;
  }
}

// Clears the first match only and leaves a gap; the hint moves back so that Add finds it.
void VisibleList::Remove(Visible* visible) {
  for (std::uint32_t i = 0; i < capacity; ++i) {
    if (entries[i] != visible) continue;
    entries[i] = nullptr;
    --used;
    if (i < hint) hint = i;
    return;
  }
}

void VisibleList::Prepare() {
  if (capacity == 0) {
    used = 0;
  } else if (capacity > 1) {
    // Gaps are filled from the tail, which can change the order: [A, -, B, -, C] becomes [A, C, B,
    // -, -] with used at 3.
    std::uint32_t j = 0, i = capacity - 1;
    while (j < i) {
      if (!entries[j]) {
        while (i > j && !entries[i]) --i;
        if (j < i) {
          entries[j] = entries[i];
          entries[i] = nullptr;
          --i;
        }
      }
      ++j;
    }
    for (std::uint32_t k = j; k < capacity; ++k) {
      if (!entries[k]) {
        used = k;
        break;
      }
    }
  }
  // The scan can leave used one above the real number, as [A, -, -, -] gives 2, so slots are still
  // tested for null.
  for (std::uint32_t i = 0; i < used; ++i)
    if (entries[i]) entries[i]->Prepare();
}

void VisibleList::DrawBack() {
  vlibGuCallStateList(0);
  sceGuDisable(sce::kGuFragment2X);
  for (std::uint32_t i = 0; i < used; ++i)
    if (entries[i] && entries[i]->layer < kLayerFirst3d) entries[i]->Draw();
}

void VisibleList::DrawMiddleAndFront() {
  vlibGuCallStateList(1);
  if (Damaged(this) || Damaged(entries)) return;
  for (std::uint32_t i = 0; i < used; ++i) {
    Visible* v = entries[i];
    if (v && v->layer >= kLayerFirst3d && v->layer < kLayerFirstFront) v->Draw();
  }
  vlibGuCallStateList(0);
  sceGuDisable(sce::kGuFragment2X);
  for (std::uint32_t i = 0; i < used; ++i)
    if (entries[i] && entries[i]->layer >= kLayerFirstFront) entries[i]->Draw();
}

void Callbacker::Draw() {
  if (callback) callback(userData);
}

}  // namespace vx::gu

void vlibGuQueueVisible(vx::gu::Visible* visible) { vx::gu::DrawQueue().Add(visible); }
