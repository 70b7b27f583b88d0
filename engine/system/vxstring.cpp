// The string pool behind vx::String: short slots with a recent-hits ring and lazy reclaim of
// slots whose count fell to 0, and long blocks from the heap.
#include "engine/system/vxstring.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/system/vxheap.h"

namespace vx {

namespace {

// Turns texts into 32-bit handles and back: 0 is the empty text, 1024 to 1523 name pool slots,
// 1524 to 1923 entries of the long table, and other values are addresses of heap blocks. A short
// text found in the pool shares its slot; each long text gets a block of its own. A slot whose
// count falls to 0 keeps its text, and can be revived, until Intern reclaims it, while a long
// block is freed at once. Intern and Unref change the pool under gLock; the lookups by handle read
// it without the lock.
constexpr int kRing = 20;
constexpr int kReclaimBatch = 51;
constexpr int kLocalBuffer = 1008;

// A slot is free (length 0, on the free list), live (count above 0) or lapsed (count 0, text still
// there). Only a lapsed slot may go back to the free list. The text has room for 31 characters and
// the terminator.
struct ShortSlot {
  ShortSlot* nextFree;
  std::uint16_t count;
  std::uint16_t length;  // 0: the slot holds no text
  char text[String::kShortLimit];
};

struct LongHead {
  std::uint16_t count;
  std::uint16_t length;  // 0 when the text has 65536 characters or more
};

struct Pool {
  ShortSlot slots[String::kShortSlots];
  LongHead* longTable[String::kLongEntries];
  ShortSlot* freeHead;
  std::uint32_t reclaimCursor;
  std::uint32_t scanCursor;
  std::uint32_t ring[kRing];
  std::uint32_t ringNext;
  bool initialised;
};

Pool gPool;
// Taken before any heap allocator's lock, never after.
std::mutex gLock;

std::uint32_t IndexOf(const ShortSlot* slot) { return static_cast<std::uint32_t>(slot - gPool.slots); }

// The caller holds gLock. The clearing leaves the last slot's nextFree null, which ends the free
// list, and the ring full of index 0, which matches nothing while slot 0 has length 0.
void InitLocked() {
  if (gPool.initialised) return;
  std::memset(&gPool, 0, sizeof gPool);
  for (std::uint32_t i = 0; i + 1 < String::kShortSlots; ++i) gPool.slots[i].nextFree = &gPool.slots[i + 1];
  gPool.freeHead = &gPool.slots[0];
  gPool.initialised = true;
}

bool Reclaim(ShortSlot& slot) {
  // Length 0 marks a slot that is on the free list already; pushing it a second time would tie the
  // list into a loop.
  if (slot.count != 0 || slot.length == 0) return false;
  slot.length = 0;
  slot.nextFree = gPool.freeHead;
  gPool.freeHead = &slot;
  return true;
}

// Goes round the slots from where the last full batch ended and stops after 51 reclaims, so one
// scan serves many later calls. With fewer lapsed slots it makes the whole round and leaves the
// cursor as it was.
void ScanForFree() {
  int reclaimed = 0;
  for (std::uint32_t i = 0; i < String::kShortSlots; ++i) {
    std::uint32_t index = (gPool.scanCursor + i) % String::kShortSlots;
    if (Reclaim(gPool.slots[index]) && ++reclaimed == kReclaimBatch) {
      gPool.scanCursor = index;
      return;
    }
  }
}

bool Matches(const ShortSlot& slot, const char* text, std::uint32_t length) {
  return slot.length == length && std::memcmp(slot.text, text, length) == 0;
}

std::uint32_t Hit(std::uint32_t index) {
  ShortSlot& slot = gPool.slots[index];
  // The count sticks at 65535: from then on it goes neither up nor down, so the slot is never
  // reclaimed.
  if (slot.count != String::kNeverCounted) ++slot.count;
  return String::kFirstShort + index;
}

void PutInRing(std::uint32_t index) {
  gPool.ring[gPool.ringNext] = index;
  gPool.ringNext = (gPool.ringNext + 1) % kRing;
}

// Looks in the ring, then through all the slots, and fills a free slot only for a text found in
// neither. A ring entry can be stale, since its slot may have been reclaimed and reused, so the
// text itself is compared.
std::uint32_t InternShort(const char* text, std::uint32_t length) {
  if (!gPool.freeHead) ScanForFree();
  if (!gPool.freeHead) return 0;
  for (std::uint32_t index : gPool.ring) {
    if (Matches(gPool.slots[index], text, length)) return Hit(index);
  }
  for (std::uint32_t index = 0; index < String::kShortSlots; ++index) {
    if (Matches(gPool.slots[index], text, length)) {
      PutInRing(index);
      return Hit(index);
    }
  }
  ShortSlot* slot = gPool.freeHead;
  gPool.freeHead = slot->nextFree;
  slot->nextFree = nullptr;
  slot->count = 1;
  slot->length = static_cast<std::uint16_t>(length);
  std::memcpy(slot->text, text, length);
  slot->text[length] = '\0';
  PutInRing(IndexOf(slot));
  return String::kFirstShort + IndexOf(slot);
}

int FreeLongEntry() {
  for (std::uint32_t i = 0; i < String::kLongEntries; ++i) {
    if (!gPool.longTable[i]) return static_cast<int>(i);
  }
  return -1;
}

std::uint32_t InternLong(const char* text, std::uint32_t length) {
  auto* head = static_cast<LongHead*>(heap::New(std::size_t{length} + 5));
  if (!head) return 0;
  head->count = 1;
  head->length = length < 65536 ? static_cast<std::uint16_t>(length) : 0;
  char* body = reinterpret_cast<char*>(head + 1);
  std::memcpy(body, text, length);
  body[length] = '\0';
  int entry = FreeLongEntry();
  if (entry < 0) {
    for (LongHead*& stored : gPool.longTable) {
      if (stored && stored->count == 0) {
        heap::Delete(stored);
        stored = nullptr;
      }
    }
    entry = FreeLongEntry();
  }
  if (entry < 0) {
    // The block's own address is the handle; it is a console address and fits in 32 bits.
    auto address = reinterpret_cast<std::uintptr_t>(head);
    if (address <= 0xffffffffu) return static_cast<std::uint32_t>(address);
    // A handle has 32 bits, so a block at a higher address cannot be named; the text is given up
    // and the caller gets the empty handle.
    heap::Delete(head);
    return 0;
  }
  gPool.longTable[entry] = head;
  return String::kFirstLong + static_cast<std::uint32_t>(entry);
}

LongHead* LongOf(std::uint32_t handle) {
  if (handle >= String::kFirstLong && handle < String::kFirstLong + String::kLongEntries)
    return gPool.longTable[handle - String::kFirstLong];
  return reinterpret_cast<LongHead*>(static_cast<std::uintptr_t>(handle));
}

bool IsShort(std::uint32_t handle) {
  return handle >= String::kFirstShort && handle < String::kFirstLong;
}

bool IsTableEntry(std::uint32_t handle) {
  return handle >= String::kFirstLong && handle < String::kFirstLong + String::kLongEntries;
}

}  // namespace

void String::PoolInit() {
  std::lock_guard<std::mutex> guard(gLock);
  InitLocked();
}

std::uint32_t String::Intern(const char* text, std::uint32_t length) {
  if (!text || length == 0) return 0;
  std::lock_guard<std::mutex> guard(gLock);
  InitLocked();
  // Each call checks one more slot, so 500 calls go once round the pool and lapsed slots come back
  // bit by bit. This runs before the search: a lapsed text can lose its slot here and is then
  // stored anew.
  gPool.reclaimCursor = (gPool.reclaimCursor + 1) % kShortSlots;
  Reclaim(gPool.slots[gPool.reclaimCursor]);
  return length < kShortLimit ? InternShort(text, length) : InternLong(text, length);
}

void String::Unref(std::uint32_t handle) {
  if (handle == 0) return;
  std::lock_guard<std::mutex> guard(gLock);
  if (IsShort(handle)) {
    ShortSlot& slot = gPool.slots[handle - kFirstShort];
    if (slot.count != kNeverCounted && slot.count != 0) --slot.count;
    return;
  }
  if (IsTableEntry(handle)) {
    LongHead*& stored = gPool.longTable[handle - kFirstLong];
    if (!stored) return;
    if (stored->count != kNeverCounted && stored->count != 0 && --stored->count == 0) {
      heap::Delete(stored);
      stored = nullptr;
    }
    return;
  }
  // A block outside the table goes at its first Unref, whatever its count, because Intern shares
  // no long block between handles.
  heap::Delete(LongOf(handle));
}

const char* String::TextOf(std::uint32_t handle) {
  if (handle == 0) return "";
  if (IsShort(handle)) return gPool.slots[handle - kFirstShort].text;
  LongHead* head = LongOf(handle);
  return head ? reinterpret_cast<const char*>(head + 1) : "";
}

std::uint32_t String::LengthOf(std::uint32_t handle) {
  if (handle == 0) return 0;
  if (IsShort(handle)) return gPool.slots[handle - kFirstShort].length;
  LongHead* head = LongOf(handle);
  if (!head) return 0;
  // A length that does not fit in 16 bits is stored as 0, so a text of 70000 characters is
  // measured again at each call.
  if (head->length) return head->length;
  return static_cast<std::uint32_t>(std::strlen(reinterpret_cast<const char*>(head + 1)));
}

std::uint16_t String::CountOf(std::uint32_t handle) {
  if (IsShort(handle)) return gPool.slots[handle - kFirstShort].count;
  if (IsTableEntry(handle)) {
    LongHead* head = gPool.longTable[handle - kFirstLong];
    return head ? head->count : 0;
  }
  return 0;
}

void String::Release() {
  Unref(handle_);
  handle_ = 0;
}

int String::Equals(const char* text) const {
  if (!text || !*text) return handle_ == 0;
  std::uint32_t length = static_cast<std::uint32_t>(std::strlen(text));
  return handle_ != 0 && LengthOf(handle_) == length && std::strcmp(CStr(), text) == 0;
}

void String::Set(const char* text) {
  if (!text || !*text) {
    Release();
    return;
  }
  if (handle_ != 0 && Equals(text)) return;
  Release();
  handle_ = Intern(text, static_cast<std::uint32_t>(std::strlen(text)));
}

void String::SetN(const char* text, int n) {
  if (!text || n < 0 || std::strlen(text) < static_cast<std::size_t>(n)) {
    Set(text);
    return;
  }
  // The local buffer holds at most 1007 characters.
  std::size_t kept = n < kLocalBuffer ? static_cast<std::size_t>(n) : kLocalBuffer - 1;
  char local[kLocalBuffer];
  // Working on a copy also lets the text point into this string's own block, which Set releases
  // before it interns the new text.
  std::memcpy(local, text, kept);
  local[kept] = '\0';
  Set(local);
}

void String::Format(const char* format, ...) {
  if (!format || !*format) {
    Release();
    return;
  }
  char local[kLocalBuffer];
  va_list args;
  va_start(args, format);
  std::vsnprintf(local, sizeof local, format, args);
  va_end(args);
  Set(local);
}

void String::Assign(const String& other) {
  if (&other == this) return;
  Set(other.CStr());
}

// Drops the old handle without an Unref, so this is for a record that holds no reference yet, as
// in the copy constructor. Assign is the call for a string in use.
void String::Copy(const String& other) {
  handle_ = 0;
  Set(other.CStr());
}

void String::FromCStr(const char* text) {
  handle_ = 0;
  Set(text);
}

}  // namespace vx
