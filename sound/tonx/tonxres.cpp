/*
 * Checks sound resource blocks and serves lookups of waves, regions, sequences, markers and names
 * from them by id. Opening validates the offsets and names in the header once, so later lookups
 * can follow most of them without repeating the checks. The block is not copied: chunks and
 * results point into the caller's memory, which must stay in place until the resource is closed.
 * Sample data, the body, is attached separately or found right behind the header. Slots move
 * between a free and a used list under tonxLock, and a use count holds back closing until the last
 * user has let go.
 */
#include "sound/tonx/tonxres.h"

#include <cstring>

#include "sound/tonx/tonxplatform.h"
#include "sound/tonx/tonxpsp.h"
#include "sound/tonx/tonxsnd.h"
#include "sound/tonx/tonxsys.h"

namespace {

constexpr const char* kUnit = "tonxres";
constexpr uint32_t kWaveSize = 56;
constexpr uint32_t kRegionSize = 56;
constexpr uint32_t kMarkerSize = 12;
constexpr uint32_t kSurroundSize = 8;

// Reads little-endian bytes one by one, so records need no alignment: 78 56 34 12 gives
// 0x12345678.
uint32_t rd32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
int32_t rdi32(const uint8_t* p) { return static_cast<int32_t>(rd32(p)); }
int16_t rdi16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

// A chunk's payload: its entries begin at +8, after an unread word and the count.
struct Chunk {
  const uint8_t* payload;
  // Never negative once findChunks has accepted the chunk.
  int32_t count;
  uint32_t size;  // payload bytes
};

// Derives from the list node, so one object carries its links, index and flags, and a node taken
// from the free list can be cast straight back to its resource.
struct Resource : tonxSlot {
  bool closing;
  const uint8_t* data;
  uint32_t headerSize;
  // Views into the caller's block; a null payload means the chunk is absent.
  Chunk rgnd, wave, wmrk, wsur, seqd, name;
  int waveCount;
  tonxResBody body;
  char path[256];
  // Raised by tonxResUse and lowered by tonxResUnuse; tonxResClose waits for it to reach 0.
  int users;
  int16_t banks[4];
  int16_t category;
};

struct Module {
  Resource* table;
  int count;
  // Heads of circular lists: an empty list's head points to itself.
  tonxSlot used;
  tonxSlot free;
};
Module res;

// The order fixes the index of each chunk in the array that parse and tonxResOpen read, so all
// three must change together.
const char* const kChunkIds[6] = {"RGND", "WAVE", "WSUR", "WMRK", "SEQD", "NAME"};

// Bounds checks over the header [0, size).
struct Reader {
  const uint8_t* data;
  uint32_t size;

  // Compares against the space left instead of adding, so huge values cannot wrap. With size 100,
  // offset 96 and 8 bytes, 8 is more than the remaining 4 and the test fails.
  bool fits(uint64_t offset, uint64_t bytes) const { return offset <= size && bytes <= size - offset; }
  // Offset 0 means no name. Any other must reach a zero byte before the header ends, so that
  // string functions can run on it later.
  bool name(uint32_t offset) const {
    return offset == 0 || (offset < size && std::memchr(data + offset, 0, size - offset) != nullptr);
  }
};

// Finds the first chunk of each id; false when a chunk runs past the header.
bool findChunks(const Reader& r, Chunk out[6]) {
  // Chunks follow the fixed 16-byte header, each with an 8-byte head. One at 16 with 24 payload
  // bytes is followed by the next at 48. Unknown ids are stepped over.
  for (uint64_t at = 16; at < r.size;) {
    if (!r.fits(at, 8)) return false;
    const uint32_t payloadSize = rd32(r.data + at + 4);
    if (!r.fits(at + 8, payloadSize)) return false;
    for (int i = 0; i < 6; ++i) {
      if (out[i].payload != nullptr || std::memcmp(r.data + at, kChunkIds[i], 4) != 0) continue;
      // Eight bytes cover the unread word and the count; entriesFit relies on this minimum when it
      // subtracts 8.
      if (payloadSize < 8) return false;
      out[i] = {r.data + at + 8, rdi32(r.data + at + 12), payloadSize};
      if (out[i].count < 0) return false;
    }
    at += 8 + uint64_t{payloadSize};
  }
  return true;
}

bool entriesFit(const Chunk& c, uint32_t entrySize) {
  // Three waves of 56 bytes need 168 bytes, so the payload must hold at least 176.
  return c.payload == nullptr || uint64_t(c.count) * entrySize <= c.size - 8;
}

// Checks only the names. Where the samples lie is tested in waveDataFits, because the body may be
// attached later.
bool wavesValid(const Reader& r, const Chunk& c) {
  for (int32_t i = 0; c.payload != nullptr && i < c.count; ++i) {
    if (!r.name(rd32(c.payload + 8 + i * kWaveSize + 4))) return false;
  }
  return true;
}

bool regionsValid(const Reader& r, const Chunk& c) {
  // Each set is a pair of region count and offset; offset 0 marks a set without regions.
  for (int32_t s = 0; c.payload != nullptr && s < c.count; ++s) {
    const int32_t regions = rdi32(c.payload + 8 + s * 8);
    uint64_t at = rd32(c.payload + 8 + s * 8 + 4);
    if (regions < 0) return false;
    if (at == 0) continue;
    for (int32_t k = 0; k < regions; ++k) {
      if (!r.fits(at, kRegionSize)) return false;
      const uint32_t size = rd32(r.data + at + 8);
      // Regions vary in length and carry their own size. The minimum covers what tonxResReadRegion
      // reads and makes each step move forward.
      if (size < kRegionSize || !r.name(rd32(r.data + at + 4))) return false;
      at += size;
    }
  }
  return true;
}

// Follows two levels of offsets, from the set to its table and from there to each sequence. Zero
// is allowed at both and means absent. Only the first 8 bytes of a sequence are checked here;
// tonxResGetSeqData checks the rest.
bool sequencesValid(const Reader& r, const Chunk& c) {
  for (int32_t s = 0; c.payload != nullptr && s < c.count; ++s) {
    const uint32_t set = rd32(c.payload + 8 + s * 4);
    if (set == 0) continue;
    if (!r.fits(set, 8)) return false;
    const int32_t n = rdi32(r.data + set + 4);
    if (n < 0 || !r.fits(uint64_t{set} + 8, uint64_t(n) * 4)) return false;
    for (int32_t q = 0; q < n; ++q) {
      const uint32_t seq = rd32(r.data + set + 8 + q * 4);
      if (seq != 0 && (!r.fits(seq, 8) || !r.name(rd32(r.data + seq + 4)))) return false;
    }
  }
  return true;
}

// Does not check the order of the names, although the search in tonxResNameToReq depends on it.
bool namesValid(const Reader& r, const Chunk& c) {
  for (int32_t i = 0; c.payload != nullptr && i < c.count; ++i) {
    if (!r.name(rd32(c.payload + 8 + i * 8 + 4))) return false;
  }
  return true;
}

// Per-wave tables of {count, offset} pairs pointing at entries of `entrySize` bytes.
bool perWaveValid(const Reader& r, const Chunk& c, uint32_t entrySize, bool named) {
  for (int32_t w = 0; c.payload != nullptr && w < c.count; ++w) {
    const int32_t n = rdi32(c.payload + 8 + w * 8);
    const uint32_t at = rd32(c.payload + 8 + w * 8 + 4);
    if (n < 0) return false;
    if (at == 0) continue;
    if (!r.fits(at, uint64_t(n) * entrySize)) return false;
    // When named is set, the first word of each entry is a name offset; surround entries have
    // none.
    for (int32_t k = 0; named && k < n; ++k) {
      if (!r.name(rd32(r.data + at + k * entrySize))) return false;
    }
  }
  return true;
}

bool parse(const void* data, uint32_t size, Chunk chunks[6], uint32_t* headerSize) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (bytes == nullptr || size < 16 || std::memcmp(bytes, "TNXD", 4) != 0) return false;
  *headerSize = rd32(bytes + 8);
  const uint32_t bodyWord = rd32(bytes + 12);
  if (*headerSize < 16 || *headerSize > size) return false;
  // The top bit says that the body follows the header in the same block, and the other 31 bits
  // give its size. A header of 0x400 with the word 0x80002000 therefore needs 0x2400 bytes in all.
  if ((bodyWord & 0x80000000u) && uint64_t{*headerSize} + (bodyWord & 0x7fffffffu) > size) return false;
  const Reader r{bytes, *headerSize};
  for (int i = 0; i < 6; ++i) chunks[i] = Chunk{};
  if (!findChunks(r, chunks)) return false;
  const Chunk& rgnd = chunks[0];
  const Chunk& wave = chunks[1];
  const Chunk& wsur = chunks[2];
  const Chunk& wmrk = chunks[3];
  const Chunk& seqd = chunks[4];
  const Chunk& name = chunks[5];
  // The table sizes must be tested first: the validators after them index entries without checking
  // that the table holds them.
  return entriesFit(wave, kWaveSize) && entriesFit(rgnd, 8) && entriesFit(seqd, 4) && entriesFit(name, 8) &&
         entriesFit(wmrk, 8) && entriesFit(wsur, 8) && wavesValid(r, wave) &&
         regionsValid(r, rgnd) && sequencesValid(r, seqd) && namesValid(r, name) &&
         perWaveValid(r, wmrk, kMarkerSize, true) && perWaveValid(r, wsur, kSurroundSize, false);
}

// A null operation makes a failed lookup silent.
Resource* find(int id, const char* operation) {
  Resource* r = tonxSlotFind(res.table, res.count, id);
  if (r == nullptr && operation != nullptr) TONX_WARNING(kUnit, "tonxRes%s unknown ID (%d)\n", operation, id);
  return r;
}

// Expects an offset that was validated on opening; 0 gives an empty string, not null.
const char* nameAt(const Resource* r, uint32_t offset) {
  return offset == 0 ? "" : reinterpret_cast<const char*>(r->data + offset);
}

// The wave's data must lie inside a body held in memory.
bool waveDataFits(const Resource* r, const tonxResWave& w) {
  // A body in a file is not checked, nor is a wave of kind 2.
  if (r->body.source != TONX_BODY_MEMORY || w.kind == 2) return true;
  const uint64_t bytes = w.kind == 4 ? w.streamSize : w.waveSize;
  // With flag bit 0 set and two channels, each voice has its own data and offset, and both must
  // fit.
  const int voices = (w.flags & 1) && w.channels == 2 ? 2 : 1;
  for (int v = 0; v < voices; ++v) {
    // In a body of 4096 bytes, 200 bytes at offset 4000 fail. The sum is done in 64 bits so that
    // it cannot wrap.
    if (uint64_t{w.voiceOffset[v]} + bytes > r->body.size) return false;
  }
  return true;
}

// Finds the entries belonging to one wave. The count stays 0 whenever null is returned, even if
// the table holds a number beside a zero offset.
const uint8_t* perWaveTop(const Resource* r, const Chunk& c, int wave, int* count) {
  if (count != nullptr) *count = 0;
  if (c.payload == nullptr || wave < 0 || wave >= c.count) return nullptr;
  const int32_t n = rdi32(c.payload + 8 + wave * 8);
  const uint32_t at = rd32(c.payload + 8 + wave * 8 + 4);
  if (at == 0) return nullptr;
  if (count != nullptr) *count = n;
  return r->data + at;
}

}  // namespace

bool tonxResValidate(const void* data, uint32_t size) {
  Chunk chunks[6];
  uint32_t headerSize = 0;
  return parse(data, size, chunks, &headerSize);
}

// These three read the fixed header without any check, so the data must be at least 16 bytes long.
uint32_t tonxResGetHeaderSize(const void* data) { return rd32(static_cast<const uint8_t*>(data) + 8); }
uint32_t tonxResGetBodySize(const void* data) { return rd32(static_cast<const uint8_t*>(data) + 12) & 0x7fffffffu; }
int tonxResGetInlineBody(const void* data) { return rd32(static_cast<const uint8_t*>(data) + 12) >> 31; }

// Decodes one 56-byte record by position. The values fill the struct in order, so its members must
// keep the same order; bytes 10 and 11 are skipped.
tonxResWave tonxResReadWave(const uint8_t* e) {
  return {rd32(e), rd32(e + 4), static_cast<int8_t>(e[8]), static_cast<int8_t>(e[9]), rd32(e + 12), rd32(e + 16),
          rd32(e + 20), rdi16(e + 24), rdi16(e + 26), rdi32(e + 28), rdi32(e + 32), rdi32(e + 36), rdi32(e + 40),
          rd32(e + 44), {rd32(e + 48), rd32(e + 52)}};
}

// Bytes 16 to 23, 26 and 27 are not read. As with waves, the member order of the struct must match
// this list.
tonxResRegion tonxResReadRegion(const uint8_t* g) {
  return {rd32(g), rd32(g + 4), rd32(g + 8), static_cast<int8_t>(g[12]), static_cast<int8_t>(g[13]), g[14], g[15],
          static_cast<int8_t>(g[24]), static_cast<int8_t>(g[25]), g[28], static_cast<int8_t>(g[29]), rdi16(g + 30),
          rdi16(g + 32), rdi16(g + 34), rdi16(g + 36), rdi16(g + 38), rd32(g + 40), rd32(g + 44), g[48], g[49], g[50],
          g[51], rd32(g + 52)};
}

int tonxResInit(const char* text) {
  res = Module{};
  tonxSysGetConfigInt(text, "tonx-res-nslot", &res.count, 64);
  tonxSysPrint(" tonx-res-nslot=%d\n", res.count);
  res.table = static_cast<Resource*>(tonxSysAlloc(int64_t{res.count} * int64_t{sizeof(Resource)}, true));
  if (res.table == nullptr) {
    // With a count of 0 and a null table, the other functions find nothing and stay usable after a
    // failed start.
    res.count = 0;
    return 0;
  }
  tonxSlotHeadInit(&res.used);
  tonxSlotPoolInit(&res.free, res.table, res.count, sizeof(Resource));
  return 1;
}

// Frees the table without closing anything, so tonxResCloseAll should run first to stop the voices
// that still use a resource.
void tonxResTerm() {
  tonxSysFree(res.table);
  res = Module{};
}

void tonxResCloseAll() {
  // Without a table the list head was never set up, and the loop below would follow a null link.
  if (res.table == nullptr) return;
  while (res.used.next != &res.used) tonxResClose(res.used.next->index);
}

int tonxResGetSlotCount() { return res.count; }
int tonxResGetFreeCount() { return res.table != nullptr ? tonxSlotPoolList(&res.free, nullptr) : 0; }
int tonxResListOpen(int* out) { return res.table != nullptr ? tonxSlotPoolList(&res.used, out) : 0; }

// Validates before taking a slot, so bad data leaves nothing to give back. Returns the slot's
// index as the id, or -1.
int tonxResOpen(const void* data, uint32_t size) {
  Chunk chunks[6];
  uint32_t headerSize = 0;
  if (!parse(data, size, chunks, &headerSize)) {
    TONX_ERROR(kUnit, "invalid resource data (%X)\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(data)));
    return -1;
  }
  tonxSlot* slot = nullptr;
  if (res.table != nullptr) {
    tonxLock();
    slot = res.free.next;
    // From here until the append the slot is on neither list, so its fields can be filled outside
    // the lock.
    if (slot != &res.free) tonxSlotUnlink(slot);
    tonxUnlock();
  }
  if (slot == nullptr || slot == &res.free) {
    TONX_WARNING(kUnit, "empty resource slot\n");
    return -1;
  }
  auto* r = static_cast<Resource*>(slot);
  const int id = r->index;
  r->closing = false;
  r->data = static_cast<const uint8_t*>(data);
  r->headerSize = headerSize;
  r->rgnd = chunks[0];
  r->wave = chunks[1];
  r->wsur = chunks[2];
  r->wmrk = chunks[3];
  r->seqd = chunks[4];
  r->name = chunks[5];
  r->waveCount = r->wave.payload != nullptr ? r->wave.count : 0;
  r->body = tonxResBody{};
  r->path[0] = '\0';
  r->users = 0;
  // Each bank refers to the resource itself until tonxResSetBank changes it.
  for (int16_t& bank : r->banks) bank = static_cast<int16_t>(id);
  r->category = 0;
  r->flags = TONX_SLOT_USED;
  tonxLock();
  tonxSlotAppend(&res.used, r);
  tonxUnlock();
  // Done last because attaching looks the id up again.
  if (tonxResGetInlineBody(data)) tonxResAttachBody(id, r->data + headerSize);
  return id;
}

int tonxResAttachBody(int id, const void* address) {
  Resource* r = find(id, "AttachBody");
  if (r == nullptr) return 0;
  // The size comes from the block's header, not from the caller, so the address must offer at
  // least that many bytes.
  r->body = {TONX_BODY_MEMORY, 0, address, tonxResGetBodySize(r->data)};
  // The SAS core reads waveforms by DMA.
  if (tonxPlatform* platform = tonxGetPlatform()) platform->DcacheWritebackInvalidateAll();
  return 1;
}

int tonxResAttachBodyFile(int id, const char* path, uint32_t fileOffset) {
  Resource* r = find(id, "AttachBodyFile");
  if (r == nullptr) return 0;
  tonxSysStrCopyN(r->path, path, sizeof r->path);
  // The body points to the slot's own copy of the path, so the caller's string may go away.
  r->body = {TONX_BODY_FILE, fileOffset, r->path, tonxResGetBodySize(r->data)};
  return 1;
}

// Closes in a fixed order: refuse new users, stop the sounds, wait for the last user, detach the
// voices, then free the slot. The caller's memory may be released only after this returns, and the
// call can block while sounds are stopping.
void tonxResClose(int id) {
  Resource* r = find(id, "Close");
  if (r == nullptr) return;
  // Must come before the stop, or a new user could get in while the old ones are being waited for.
  r->closing = true;
  tonxSndStopByRes(id, 0);
  tonxResSyncUse(id, 1);
  // The last user lets go of its voices before the core has stopped them: a stopped voice goes on
  // reading the waveform through its release.
  if (r->body.source == TONX_BODY_MEMORY) tonxPspSasDetach(r->body.address, r->body.size);
  tonxLock();
  tonxSlotUnlink(r);
  r->flags = 0;
  r->data = nullptr;
  tonxSlotAppend(&res.free, r);
  tonxUnlock();
}

// Takes a hold on the resource, and every 1 returned needs one tonxResUnuse. Returns 0 for an
// unknown id or one being closed.
int tonxResUse(int id) {
  Resource* r = find(id, nullptr);
  if (r == nullptr || r->closing) return 0;
  tonxLock();
  ++r->users;
  tonxUnlock();
  return 1;
}

// Still works while the resource is closing, which the wait in tonxResClose depends on. The count
// does not go below 0.
void tonxResUnuse(int id) {
  Resource* r = find(id, nullptr);
  if (r == nullptr) return;
  tonxLock();
  if (r->users > 0) --r->users;
  tonxUnlock();
}

int tonxResSyncUse(int id, int wait) {
  Resource* r = find(id, "SyncUse");
  if (r == nullptr) return 0;
  tonxPlatform* platform = tonxGetPlatform();
  while (wait && r->users > 0) {
    // The owner thread runs the updates itself instead of sleeping, with zero time passed, so that
    // users can finish while it waits here. Other threads only sleep between checks.
    if (tonxSysIsOwnerThread()) {
      tonxSysUpdate(0.0f);
    } else if (platform != nullptr) {
      platform->DelayThread(1000);
    }
  }
  return r->users > 0 ? 1 : 0;
}

int tonxResGetRefCount(int id) {
  Resource* r = find(id, "GetRefCount");
  return r != nullptr ? r->users : 0;
}

int tonxResIsClosing(int id) {
  Resource* r = find(id, "IsClosing");
  return r != nullptr && r->closing ? 1 : 0;
}

int tonxResSetBank(int id, int index, int value) {
  Resource* r = find(id, "SetBank");
  if (r == nullptr) return 0;
  if (index < 0 || index > 3) {
    TONX_ERROR(kUnit, "out of bank index (%d)\n", index);
    return 0;
  }
  r->banks[index] = static_cast<int16_t>(value);
  return 1;
}

// Returns -1 on error, which looks the same as a bank set to -1.
int tonxResGetBank(int id, int index) {
  Resource* r = find(id, "GetBank");
  if (r == nullptr) return -1;
  if (index < 0 || index > 3) {
    TONX_ERROR(kUnit, "out of bank index (%d)\n", index);
    return -1;
  }
  return r->banks[index];
}

// Points into the slot, so the four values are this resource's only while it stays open.
const int16_t* tonxResGetBankPtr(int id) {
  Resource* r = find(id, "GetBankPtr");
  return r != nullptr ? r->banks : nullptr;
}

int tonxResSetCategory(int id, int category) {
  Resource* r = find(id, "SetCategory");
  if (r == nullptr) return 0;
  if (category < 0 || category > 15) {
    TONX_ERROR(kUnit, "out of range category (%d)\n", category);
    return 0;
  }
  r->category = static_cast<int16_t>(category);
  return 1;
}

int tonxResGetCategory(int id) {
  Resource* r = find(id, "GetCategory");
  return r != nullptr ? r->category : -1;
}

// Returns null until a body has been attached, and also for a wave whose data would leave a body
// in memory. The body pointer is written only on success and refers to the slot.
const uint8_t* tonxResFindWave(int id, int wave, const tonxResBody** body) {
  Resource* r = find(id, "FindWave");
  if (r == nullptr || r->body.source == TONX_BODY_NONE || wave < 0 || wave >= r->waveCount) return nullptr;
  const uint8_t* entry = r->wave.payload + 8 + wave * kWaveSize;
  if (!waveDataFits(r, tonxResReadWave(entry))) return nullptr;
  if (body != nullptr) *body = &r->body;
  return entry;
}

const uint8_t* tonxResFindRgn(int id, int set, int* count) {
  if (count != nullptr) *count = 0;
  Resource* r = find(id, "FindRgn");
  if (r == nullptr || r->rgnd.payload == nullptr || set < 0 || set >= r->rgnd.count) return nullptr;
  const int32_t n = rdi32(r->rgnd.payload + 8 + set * 8);
  const uint32_t at = rd32(r->rgnd.payload + 8 + set * 8 + 4);
  // The count is stored even when the offset is 0 and null is returned, so callers should test the
  // pointer.
  if (count != nullptr) *count = n;
  return n > 0 && at > 0 ? r->data + at : nullptr;
}

const uint8_t* tonxResFindSeq(int id, int set, int sequence) {
  Resource* r = find(id, "FindSeq");
  if (r == nullptr || r->seqd.payload == nullptr || set < 0 || set >= r->seqd.count) return nullptr;
  const uint32_t at = rd32(r->seqd.payload + 8 + set * 4);
  // The offset is tested first, since the count is read through it.
  if (at == 0 || sequence < 0 || sequence >= rdi32(r->data + at + 4)) return nullptr;
  const uint32_t seq = rd32(r->data + at + 8 + sequence * 4);
  return seq != 0 ? r->data + seq : nullptr;
}

// Covers the header only; offset 0 means nothing and gives null.
const uint8_t* tonxResOfsToData(int id, uint32_t offset) {
  Resource* r = find(id, "OfsToData");
  if (r == nullptr || offset == 0 || offset >= r->headerSize) return nullptr;
  return r->data + offset;
}

// Tells whether the resource has anything of this type, not whether a particular index exists.
int tonxResCanPlay(int id, int type) {
  Resource* r = find(id, "CanPlay");
  if (r == nullptr) return 0;
  switch (type) {
    case TONX_REQ_WAVE: return r->waveCount > 0;
    case TONX_REQ_REGION: return r->rgnd.payload != nullptr && r->rgnd.count > 0;
    case TONX_REQ_SEQUENCE: return r->seqd.payload != nullptr && r->seqd.count > 0;
    default: return 0;
  }
}

int tonxResGetWaveCount(int id) {
  Resource* r = find(id, "GetWaveCount");
  return r != nullptr ? r->waveCount : 0;
}

// A negative loopStart marks a wave without a loop.
int tonxResIsWaveLoop(int id, int wave) {
  Resource* r = find(id, "IsWaveLoop");
  if (r == nullptr || wave < 0 || wave >= r->waveCount) return 0;
  return tonxResReadWave(r->wave.payload + 8 + wave * kWaveSize).loopStart >= 0;
}

int tonxResGetWaveInfo(int id, int wave, tonxResWaveInfo* out) {
  Resource* r = find(id, "GetWaveInfo");
  if (r == nullptr || wave < 0 || wave >= r->waveCount) return 0;
  // A null out only asks whether the wave exists; the record's sample positions are not checked
  // then.
  if (out == nullptr) return 1;
  const tonxResWave w = tonxResReadWave(r->wave.payload + 8 + wave * kWaveSize);
  // Positions are reported relative to the first sample, and a looped wave ends at its loop end.
  // With firstSample 100, loopStart 1100 and loopEnd 4100 the length is 4000 and the loop starts
  // at 1000.
  const bool loop = w.loopStart >= 0;
  // Sample positions out of order mark a damaged wave record: its lengths would be meaningless.
  if (w.firstSample < 0 || w.endSample < w.firstSample ||
      (loop && (w.loopStart < w.firstSample || w.loopEnd < w.loopStart)))
    return 0;
  *out = {w.kind, w.channels, static_cast<int>(w.rate), (loop ? w.loopEnd : w.endSample) - w.firstSample,
          loop ? w.loopStart - w.firstSample : -1, static_cast<int>(w.bitRate), static_cast<int>(w.streamSize)};
  return 1;
}

// Returns the data behind the 20-byte record header. The three outputs must not be null and are
// written only on success.
const uint8_t* tonxResGetSeqData(int id, int set, int sequence, int* format, int* resolution, uint32_t* length) {
  const uint8_t* seq = tonxResFindSeq(id, set, sequence);
  if (seq == nullptr) return nullptr;
  const Resource* r = find(id, "GetSeqData");
  const uint64_t at = static_cast<uint64_t>(seq - r->data);
  // The record's header and data must lie inside the block's header, where the SEQD chunk is.
  if (at + 20 > r->headerSize) return nullptr;
  const uint32_t size = rd32(seq + 16);
  // The position is held in 64 bits, so a huge length cannot wrap past the test.
  if (at + 20 + size > r->headerSize) return nullptr;
  *format = seq[8] | seq[9] << 8;
  *resolution = seq[10] | seq[11] << 8;
  *length = size;
  return seq + 20;
}

int tonxResGetSeqCount(int id, int set) {
  Resource* r = find(id, "GetSeqCount");
  if (r == nullptr || r->seqd.payload == nullptr) return 0;
  // A negative set asks for the number of sets instead of the sequences in one.
  if (set < 0) return r->seqd.count;
  if (set >= r->seqd.count) return 0;
  const uint32_t at = rd32(r->seqd.payload + 8 + set * 4);
  return at != 0 ? rdi32(r->data + at + 4) : 0;
}

int tonxResGetWaveSurroundCount(int id, int wave) {
  Resource* r = find(id, "GetWaveSurroundCount");
  int n = 0;
  if (r != nullptr) perWaveTop(r, r->wsur, wave, &n);
  return n;
}

int tonxResGetWaveSurroundInfo(int id, int wave, int n, tonxResSurround* out) {
  Resource* r = find(id, "GetWaveSurroundInfo");
  int count = 0;
  const uint8_t* top = r != nullptr ? perWaveTop(r, r->wsur, wave, &count) : nullptr;
  if (top == nullptr || n < 0 || n >= count) return 0;
  const uint8_t* e = top + n * kSurroundSize;
  if (out != nullptr) {
    *out = {static_cast<int8_t>(e[0]), static_cast<int8_t>(e[1]), rdi16(e + 2), rdi16(e + 4), rdi16(e + 6)};
  }
  return 1;
}

const uint8_t* tonxResGetWaveSurroundTop(int id, int wave, int* count) {
  Resource* r = find(id, "GetWaveSurroundTop");
  // Cleared here as well, so an unknown id also reports 0.
  if (count != nullptr) *count = 0;
  return r != nullptr ? perWaveTop(r, r->wsur, wave, count) : nullptr;
}

int tonxResGetWaveMarkerCount(int id, int wave) {
  Resource* r = find(id, "GetWaveMarkerCount");
  int n = 0;
  if (r != nullptr) perWaveTop(r, r->wmrk, wave, &n);
  return n;
}

// The id serves only to resolve the name, which is null for an unnamed marker or an unknown id.
tonxResMarker tonxResReadMarker(int id, const uint8_t* m) {
  Resource* r = find(id, nullptr);
  const uint32_t name = rd32(m);
  return {r != nullptr && name != 0 ? nameAt(r, name) : nullptr, rd32(m + 4), rd32(m + 8)};
}

int tonxResGetWaveMarkerInfo(int id, int wave, int n, tonxResMarker* out) {
  Resource* r = find(id, "GetWaveMarkerInfo");
  int count = 0;
  const uint8_t* top = r != nullptr ? perWaveTop(r, r->wmrk, wave, &count) : nullptr;
  if (top == nullptr || n < 0 || n >= count) return 0;
  if (out != nullptr) *out = tonxResReadMarker(id, top + n * kMarkerSize);
  return 1;
}

const uint8_t* tonxResGetWaveMarkerTop(int id, int wave, int* count) {
  Resource* r = find(id, "GetWaveMarkerTop");
  if (count != nullptr) *count = 0;
  return r != nullptr ? perWaveTop(r, r->wmrk, wave, count) : nullptr;
}

// Searches the NAME chunk by halves, which works only if its entries are sorted by unsigned byte
// value. The outputs are reset first, so after a failure type is -1.
int tonxResNameToReq(int id, const char* name, int* type, int* index, int* sub) {
  *type = -1;
  *index = 0;
  *sub = 0;
  Resource* r = find(id, "NameToReq");
  if (r == nullptr || name == nullptr || name[0] == '\0' || r->name.payload == nullptr) return 0;
  int lo = 0;
  int hi = r->name.count - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const uint8_t* entry = r->name.payload + 8 + mid * 8;
    const int order = std::strcmp(nameAt(r, rd32(entry + 4)), name);  // compares as unsigned bytes
    if (order > 0) {
      hi = mid - 1;
    } else if (order < 0) {
      lo = mid + 1;
    } else {
      // The top four bits give the kind. For kinds 1 and 2 the next 12 bits are the index and the
      // low 16 the sub number: 0x20050003 is kind 2, index 5, sub 3. For kind 3 the low 16 bits
      // are a wave number, so 0x30000007 means wave 7.
      const uint32_t packed = rd32(entry);
      const uint32_t kind = packed >> 28;
      if (kind == 1 || kind == 2) {
        *type = static_cast<int>(kind);
        *index = (packed >> 16) & 0xfff;
        *sub = packed & 0xffff;
        return 1;
      }
      if (kind == 3) {
        *type = TONX_REQ_WAVE;
        *index = packed & 0xffff;
        return 1;
      }
      // The name exists but its kind cannot be played; searching on would not help.
      return 0;
    }
  }
  return 0;
}

// The first open resource in list order that knows the name wins. With nothing open, only id is
// written.
int tonxResNameToReqAll(const char* name, int* id, int* type, int* index, int* sub) {
  *id = -1;
  if (res.table == nullptr) return 0;
  for (tonxSlot* s = res.used.next; s != &res.used; s = s->next) {
    if (tonxResNameToReq(s->index, name, type, index, sub)) {
      *id = s->index;
      return 1;
    }
  }
  return 0;
}

// Unnamed waves and sequences give an empty string, while null means that the request matches
// nothing.
const char* tonxResReqToName(int id, int type, int index, int sub) {
  Resource* r = find(id, "ReqToName");
  if (r == nullptr || r->data == nullptr) return nullptr;
  switch (type) {
    case TONX_REQ_WAVE:
      if (index < 0 || index >= r->waveCount) return nullptr;
      return nameAt(r, rd32(r->wave.payload + 8 + index * kWaveSize + 4));
    case TONX_REQ_REGION: {
      int n = 0;
      const uint8_t* g = tonxResFindRgn(id, index, &n);
      // Regions are stepped over by their own size. Here sub is a key, and the first region that
      // covers it and has a name decides: with ranges 0 to 59 and 60 to 127, key 64 takes the
      // second.
      for (int k = 0; g != nullptr && k < n; ++k, g += rd32(g + 8)) {
        const tonxResRegion region = tonxResReadRegion(g);
        if (region.lowKey <= sub && sub <= region.highKey && region.nameOffset != 0) return nameAt(r, region.nameOffset);
      }
      return nullptr;
    }
    case TONX_REQ_SEQUENCE: {
      const uint8_t* seq = tonxResFindSeq(id, index, sub);
      return seq != nullptr ? nameAt(r, rd32(seq + 4)) : nullptr;
    }
    default:
      TONX_ERROR(kUnit, "unknown request type (%d)\n", type);
      return nullptr;
  }
}

// Pass a null out first to learn how many places the array needs.
int tonxResEnumPlayName(int id, const char** out) {
  Resource* r = find(id, "EnumPlayName");
  if (r == nullptr || r->name.payload == nullptr) return 0;
  int n = 0;
  for (int32_t i = 0; i < r->name.count; ++i) {
    const uint8_t* entry = r->name.payload + 8 + i * 8;
    const uint32_t kind = rd32(entry) >> 28;
    // Kinds 1 to 3 are those tonxResNameToReq can resolve; others are left out and do not count.
    if (kind < 1 || kind > 3) continue;
    if (out != nullptr) out[n] = nameAt(r, rd32(entry + 4));
    ++n;
  }
  return n;
}
