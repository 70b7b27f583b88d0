/*
 * Plays sequences by running their bytes against a clock in microseconds. Each open slot belongs
 * to a sound and owns units, each unit being one SESQ or MIDI sequence read from a resource in
 * memory or from a stream buffer, with a port that receives its notes and controls. Commands
 * create, release or free units. A step walks the slots, runs each unit's messages until its wait
 * is positive, then takes the elapsed time off that wait. An ended unit stays until its port is no
 * longer active, and the module-wide pools must be set up before a slot can be opened.
 */
#include "sound/tonx/tonxseq.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "sound/tonx/tonxbmg.h"
#include "sound/tonx/tonxport.h"
#include "sound/tonx/tonxres.h"
#include "sound/tonx/tonxsnd.h"
#include "sound/tonx/tonxsys.h"

namespace {

constexpr const char* kUnit = "tonxseq";
// Limit on messages per unit and update: counting from 0 lets 16384 run, so a script looping
// without a wait cannot hang the step.
constexpr int kGuard = 16383;

// Slot state bits.
enum : uint32_t { SLOT_ACTIVE = 2, SLOT_PAUSED = 4, SLOT_PORT_SOUNDING = 0x40, SLOT_SYNC = 0x100 };

struct SeqSlot;

// A unit owns its port plus one hold on either a resource or a stream buffer; freeUnit gives back
// whichever of these is not negative.
struct Unit : tonxSlot {
  // Identifies the unit within its slot. The top byte is the nesting level that nested() adds for
  // sequences started by a script.
  int32_t key;
  SeqSlot* owner;
  int16_t resource;  // -1 for streams
  int port;
  int16_t buffer;    // -1 for memory
  int16_t bank0;
  uint8_t stream;
  uint8_t format;
  int32_t resolution;
  const uint8_t* data;
  uint32_t length;
  uint32_t position;
  // Messages run while this is zero or less. It may go negative, which carries the overshoot of
  // one update into the next.
  int32_t wait;  // microseconds
  float tick;    // microseconds per tick
  // Last MIDI status byte, reused when an event starts directly with a data byte.
  uint8_t running;
  bool ended;
  // One bit per MIDI channel, as in sustain.
  uint16_t mono;
  uint16_t sustain;
  // Once set it stays set for the life of the unit, so every later loop end leaves its loop.
  bool breakLoop;
  uint8_t dataEntry[16];
  // Index of the innermost open loop, -1 when none is open; 3 is the deepest.
  int depth;
  uint32_t loopStart[4];
  // Jumps back still to make; a negative count never runs down, so that loop is endless.
  int8_t loopCount[4];
  // Snapshot of the owning sound, fetched again at the start of each step so that markers and sync
  // tests see current values.
  tonxSndOwnerView sound;
  bool holding;  // a message that waits keeps its position
};

struct SeqSlot : tonxSlot {
  // Bit 0 is set on opening. The sounding and sync bits are rebuilt by each step, while the active
  // bit lasts until a step finds no units left.
  uint32_t state;
  int sound;
};

struct Module {
  SeqSlot* slots;
  int slotCount;
  Unit* units;
  int unitCount;
  tonxSlot usedSlots, freeSlots, usedUnits, freeUnits;
  int32_t* stepping;  // ids of the units a slot steps: a message may free other units of the slot
};
Module seq;

// The units of a slot, in the order they were made (the used list keeps that order).
template <typename F>
void eachUnit(SeqSlot* s, F f) {
  for (tonxSlot* l = seq.usedUnits.next; l != &seq.usedUnits;) {
    // The next link is taken before the call, because the callback may free the unit and move it
    // to the other list.
    tonxSlot* next = l->next;
    if (static_cast<Unit*>(l)->owner == s) f(static_cast<Unit*>(l));
    l = next;
  }
}

Unit* firstUnit(SeqSlot* s) {
  Unit* first = nullptr;
  eachUnit(s, [&](Unit* u) {
    if (first == nullptr) first = u;
  });
  return first;
}

template <typename F>
void eachSlot(F f) {
  // Before init and after term the list head is zeroed, so its next link must not be followed.
  if (seq.slots == nullptr) return;
  for (tonxSlot* s = seq.usedSlots.next; s != &seq.usedSlots;) {
    tonxSlot* next = s->next;
    f(static_cast<SeqSlot*>(s));
    s = next;
  }
}

SeqSlot* findSlot(int id) { return tonxSlotFind(seq.slots, seq.slotCount, id); }

// The array behind the record lives only until this call returns.
void sendPort(const Unit* u, std::initializer_list<int32_t> record) {
  if (u->port >= 0) tonxPortCommand(u->port, record.begin());
}

// ---- Byte access: memory data bounded by its length, or the stream buffer's contents ----

int left(const Unit* u) {
  if (u->stream) return u->buffer >= 0 ? tonxBmgGetLeft(u->buffer) : 0;
  // The position never exceeds the length: read() stops at the end and jump() refuses targets
  // outside the data. The unsigned subtraction therefore cannot wrap.
  return static_cast<int>(u->length - u->position);
}

// Looks ahead without consuming; -1 means no byte there, which callers can tell from the byte
// values 0 to 255.
int peekAt(const Unit* u, int k) {
  if (k < 0 || k >= left(u)) return -1;
  if (u->stream) return *tonxBmgGetTailOfs(u->buffer, k);
  return u->data[u->position + k];
}

int peek(const Unit* u) { return peekAt(u, 0); }

int read(Unit* u) {
  const int b = peek(u);
  if (b < 0) return -1;
  if (u->stream) {
    tonxBmgDecBuf(u->buffer, 1);
  } else {
    ++u->position;
  }
  return b;
}

// Gives back what the unit holds, then moves it to the free list under the lock. Fields that hold
// nothing must be -1, since 0 counts as an id.
void freeUnit(Unit* u) {
  if (u->port >= 0) tonxPortClose(u->port);
  if (u->buffer >= 0) tonxBmgFree(u->buffer);
  if (u->resource >= 0) tonxResUnuse(u->resource);
  tonxLock();
  tonxSlotUnlink(u);
  u->flags = 0;
  tonxSlotAppend(&seq.freeUnits, u);
  tonxUnlock();
}

template <typename F>
void freeWhere(SeqSlot* s, F match) {
  eachUnit(s, [&](Unit* u) {
    if (match(u)) freeUnit(u);
  });
}

// Takes a unit from the pool and opens its port. The caller sets the resource or buffer
// afterwards, so on failure nothing of the caller's has been released and the caller must undo its
// own hold.
Unit* newUnit(SeqSlot* s, int key, int stream, int format, int resolution) {
  if (format != TONX_SEQ_FORMAT_SESQ && format != TONX_SEQ_FORMAT_MIDI) {
    TONX_ERROR(kUnit, "unknown seq format (%d)\n", format);
    return nullptr;
  }
  tonxSlot* taken = seq.units != nullptr ? tonxSlotTake(&seq.freeUnits, &seq.usedUnits) : nullptr;
  if (taken == nullptr) {
    TONX_WARNING(kUnit, "empty seq unit\n");
    return nullptr;
  }
  auto* u = static_cast<Unit*>(taken);
  const int index = u->index;
  // The unit is already linked into the used list, so its links are saved across the clearing;
  // zeroing them would break the list.
  tonxSlot head = *u;
  *u = Unit{};
  static_cast<tonxSlot&>(*u) = head;
  u->index = index;
  u->flags = TONX_SLOT_USED;
  u->port = tonxPortOpen(format, s->sound);
  if (u->port < 0) {
    TONX_WARNING(kUnit, "empty seq port\n");
    // Clearing left both at 0, which freeUnit would take for real ids and release.
    u->resource = -1;
    u->buffer = -1;
    freeUnit(u);
    return nullptr;
  }
  u->key = key;
  u->owner = s;
  u->resource = -1;
  u->buffer = -1;
  u->stream = static_cast<uint8_t>(stream);
  u->format = static_cast<uint8_t>(format);
  // Keeps the tick divisions here and in the tempo event away from zero.
  u->resolution = resolution > 0 ? resolution : 1;
  // SESQ resolution counts ticks per second, MIDI resolution ticks per quarter note. MIDI starts
  // at 500000 microseconds per quarter, so a resolution of 480 gives about 1041.7 per tick until a
  // tempo event changes it.
  u->tick = format == TONX_SEQ_FORMAT_SESQ ? 1000000.0f / static_cast<float>(u->resolution)
                                            : 500000.0f / static_cast<float>(u->resolution);
  u->depth = -1;
  tonxSndOwnerOf(s->sound, &u->sound);
  u->bank0 = static_cast<int16_t>(tonxSndBankOf(s->sound, 0));
  s->state |= SLOT_ACTIVE;
  return u;
}

// Code 0 and message 0xB0: a unit for a sequence of a resource, freeing the key's units first.
void playSequence(SeqSlot* s, int key, int resource, int set, int sequence) {
  freeWhere(s, [key](const Unit* u) { return u->key == key; });
  if (!tonxResUse(resource)) return;
  int format = 0;
  int resolution = 0;
  uint32_t length = 0;
  const uint8_t* data = tonxResGetSeqData(resource, set, sequence, &format, &resolution, &length);
  Unit* u = data != nullptr ? newUnit(s, key, 0, format, resolution) : nullptr;
  if (u == nullptr) {
    // The unit never received the resource id, so the use taken above is dropped here, exactly
    // once.
    tonxResUnuse(resource);
    return;
  }
  u->resource = static_cast<int16_t>(resource);
  u->data = data;
  u->length = length;
}

void playStream(SeqSlot* s, int key, int format, int resolution) {
  freeWhere(s, [key](const Unit* u) { return u->key == key; });
  tonxSndOwnerView view{};
  // The lock taken here passes to the unit, and freeUnit ends it; without a unit it is ended
  // below.
  if (!tonxSndOwnerOf(s->sound, &view) || view.buffer < 0 || !tonxBmgLock(view.buffer)) return;
  Unit* u = newUnit(s, key, 1, format, resolution);
  if (u == nullptr) {
    tonxBmgFree(view.buffer);
    return;
  }
  u->buffer = static_cast<int16_t>(view.buffer);
}

// Turns the notes off and marks the units ended, but does not free them: stepUnit does that once
// the port has gone inactive.
void releaseWhere(SeqSlot* s, int key, bool all, int final) {
  eachUnit(s, [&](Unit* u) {
    if (!all && u->key != key) return;
    sendPort(u, {TONX_PORT_ALL_OFF, final});
    u->ended = true;
  });
}

// ---- Ports of every sequence of the same resource ----

template <typename F>
void eachUnitOfResource(int resource, F f) {
  eachSlot([&](SeqSlot* s) {
    eachUnit(s, [&](Unit* u) {
      if (u->resource == resource) f(u);
    });
  });
}

// ---- SESQ ----

// Register and argument arithmetic of scripts wraps like the console's 32-bit words.
int wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// Adds microseconds to the wait, held within the 32-bit range whatever the script asks.
void addWait(Unit* u, double microseconds) {
  // The sum is made in double, which holds every 32-bit value exactly, and is clamped before the
  // conversion back.
  const double w = static_cast<double>(u->wait) + microseconds;
  u->wait = w >= 2147483647.0 ? INT32_MAX : (w <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(w));
}

// Reads two decimal digits per byte, high digits first: 0x12 0x34 gives 12 * 100 + 34 = 1234. Zero
// bytes give 0, and data that ends early gives the digits read so far.
int bcd(Unit* u, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) {
    const int b = read(u);
    if (b < 0) break;
    v = v * 100 + static_cast<uint32_t>((b >> 4) * 10 + (b & 15));
  }
  return static_cast<int32_t>(v);
}

// Indices 0 to 31 are the registers shared by all sounds, 32 to 39 the eight of the owning sound.
// Others read as 0, and storeRegister ignores writes to them.
int registerValue(const Unit* u, int index) {
  if (index >= 0 && index < 32) return tonxSndGetGlobalReg(index);
  if (index >= 32 && index < 40 && u->sound.regs != nullptr) return u->sound.regs[index - 32];
  return 0;
}

void storeRegister(const Unit* u, int index, int value) {
  if (index >= 0 && index < 32) {
    tonxSndSetGlobalReg(index, value);
  } else if (index >= 32 && index < 40 && u->sound.regs != nullptr) {
    u->sound.regs[index - 32] = value;
  }
}

// Decodes one argument: the high half of the first byte is the type, the low half the number of
// digit bytes. 0x02 0x12 0x34 is 1234 and 0x12 0x12 0x34 is -1234. A byte from 0xA0 up starts the
// next message, so it is left unread and the fallback is returned; this is how trailing arguments
// can be omitted.
int readArg(Unit* u, int fallback) {
  const int t = peek(u);
  if (t < 0 || t >= 0xA0) return fallback;
  read(u);
  const int n = t & 15;
  switch (t >> 4) {
    case 0: return bcd(u, n);
    case 1: return wrap(-int64_t{bcd(u, n)});
    // A random value between two nested arguments, both ends included and given in either order.
    // With 0, 10 and step 5 the draw is one of 10 / 5 + 1 = 3 values: 0, 5 or 10.
    case 2: {
      int lo = readArg(u, 0);
      int hi = readArg(u, 0);
      const int step = readArg(u, 0);
      if (hi < lo) std::swap(lo, hi);
      if (lo == hi) return lo;
      // Worked out in 64 bits, as the distance between two 32-bit values can exceed 32 bits.
      const long long span = static_cast<long long>(hi) - lo;
      if (step < 2) return wrap(lo + std::rand() % (span + 1));
      return wrap(lo + int64_t{step} * (std::rand() % (span / step + 1)));
    }
    case 3: return tonxSndGetGlobalReg(bcd(u, n));
    case 4: return registerValue(u, bcd(u, n));
    default:
      TONX_ERROR(kUnit, "unknown data type (%X)\n", t);
      return 0;
  }
}

// The parameter index of a fade code, or -1.
int fadeIndex(int code) {
  if (code >= 0 && code <= 7) return code + 4;
  // Codes 16 to 45 form four groups of eight with six fields used. Code 26 is group 3, field 2, so
  // it gives 13 + 6 + 2 = 21.
  const int group = code >> 3;
  const int field = code & 7;
  if (group >= 2 && group <= 5 && field <= 5) return 13 + (group - 2) * 6 + field;
  return -1;
}

void fade(Unit* u, int key, int code, int value, int ticks, int relative, int all) {
  const int index = fadeIndex(code);
  if (index < 0) return;
  // These are field 0 of the four groups. Their value is itself a fade code and needs the same
  // translation to a parameter index.
  if (index == 13 || index == 19 || index == 25 || index == 31) value = fadeIndex(value);
  const int ms = static_cast<int>(std::clamp(static_cast<double>(ticks) * u->tick / 1000.0, -2147483648.0, 2147483647.0));
  if (all) {
    eachUnitOfResource(u->resource, [&](Unit* o) { sendPort(o, {TONX_PORT_FADE, key, index, value, ms, relative}); });
  } else {
    eachUnit(u->owner, [&](Unit* o) {
      if (o->key == key) sendPort(o, {TONX_PORT_FADE, key, index, value, ms, relative});
    });
  }
}

// A jump: true when the unit moved (or ended) and goes on at once.
bool jump(Unit* u, int target, uint32_t messageStart) {
  if (target == -1) {
    u->ended = true;
    return true;
  }
  if (target == -2) {
    u->position = messageStart;
    u->wait = 0;
    u->holding = true;
    return false;
  }
  if (u->stream || target < 0 || static_cast<uint32_t>(target) >= u->length) {
    TONX_ERROR(kUnit, "out of range jump (%d)\n", target);
    u->holding = true;  // the step stops for this update with the position after the message
    return false;
  }
  u->position = static_cast<uint32_t>(target);
  return true;
}

void loopStart(Unit* u, int count) {
  if (u->depth >= 3) {
    TONX_ERROR(kUnit, "loop overflow\n");
    return;
  }
  ++u->depth;
  u->loopStart[u->depth] = u->position;
  // A count below 1 is stored as 255, which is -1 in the 8-bit field and so loops forever.
  u->loopCount[u->depth] = static_cast<int8_t>(count < 1 ? 255 : count);
}

// Loop end; false when the unit waits here for its sync master.
bool loopEnd(Unit* u, uint32_t messageStart) {
  if (u->depth < 0) {
    TONX_ERROR(kUnit, "loop underflow\n");
    return true;
  }
  if (u->breakLoop) {
    --u->depth;
    return true;
  }
  if (u->sound.syncMaster >= 0) {
    // The unit stays on the loop end until the master's count has passed its own; restoring the
    // position makes the message run again next update.
    if (u->sound.syncCount >= u->sound.masterSyncCount) {
      u->position = messageStart;
      u->holding = true;
      return false;
    }
    // The sync time is in seconds. Taking it off the wait makes the next pass start that much
    // earlier, in line with the master.
    addWait(u, -static_cast<double>(u->sound.syncTime) * 1000000.0);
    u->owner->state |= SLOT_SYNC;
  }
  int8_t& count = u->loopCount[u->depth];
  // The count is tested after the body has played, so a count of 2 jumps back twice and the body
  // is heard three times.
  if (count == 0) {
    --u->depth;
  } else {
    if (count > 0) --count;
    if (!u->stream) u->position = u->loopStart[u->depth];
  }
  return true;
}

bool portHasKey(const Unit* u, int key) { return u->port >= 0 && tonxPortFindKey(u->port, key); }

bool subPlaying(SeqSlot* s, int key) {
  bool found = false;
  eachUnit(s, [&](const Unit* o) { found |= o->key == key && !o->ended; });
  return found;
}

// Reaches into other slots: the oldest unit of each sound playing this sequence with the same
// first bank gets its break flag.
void breakLoops(const Unit* u, int set, int sequence) {
  eachSlot([&](SeqSlot* s) {
    tonxSndOwnerView v{};
    if (!tonxSndOwnerOf(s->sound, &v) || v.type != 2 || v.index != set || v.sub != sequence) return;
    Unit* first = firstUnit(s);
    if (tonxSndBankOf(s->sound, 0) == u->bank0 && first != nullptr) first->breakLoop = true;
  });
}

// Puts the key one level below the running unit: key 5 in a unit of level 0 becomes 0x01000005.
// The level always differs from the unit's own, so a script cannot free itself by starting a
// sequence with its own key.
int nested(const Unit* u, int key) { return (key & 0x00ffffff) | (((u->key >> 24) + 1) << 24); }

void registerOp(Unit* u, int op) {
  // All operands are read before the target is checked, so a rejected operation still leaves the
  // position after its arguments.
  const int selector = read(u);
  const int index = selector >= 0 ? bcd(u, selector & 15) : 0;
  const int a = readArg(u, 0);
  int b = readArg(u, 0);
  const int kind = selector >> 4;
  if (kind != 3 && kind != 4) return;
  // Division by zero acts as division by 1: the quotient is a and the remainder 0.
  if ((op == 4 || op == 5) && b == 0) b = 1;
  int v = 0;
  switch (op) {
    case 0: v = a; break;
    case 1: v = wrap(int64_t{a} + b); break;
    case 2: v = wrap(int64_t{a} - b); break;
    case 3: v = wrap(int64_t{a} * b); break;
    // INT32_MIN / -1 does not fit in 32 bits and is undefined in C++, so the wrapped result is
    // given directly; the remainder below avoids the same case.
    case 4: v = (a == INT32_MIN && b == -1) ? a : a / b; break;
    case 5: v = (b == -1) ? 0 : a % b; break;
    case 6: v = a & b; break;
    case 7: v = a | b; break;
    default: v = a ^ b; break;
  }
  if (kind == 3 && index > 31) return;
  storeRegister(u, index, v);
}

// Executes one message; false when the step stops here for this update.
bool sesqMessage(Unit* u) {
  while (peek(u) >= 0 && peek(u) < 0xA0) read(u);
  // Taken once stray argument bytes are skipped, so a message that has to wait restarts exactly at
  // its own code.
  const uint32_t start = u->position;
  const int m = read(u);
  if (m < 0) return false;
  SeqSlot* s = u->owner;
  switch (m) {
    case 0xB0: {
      // Separate declarators are evaluated left to right, which keeps the arguments in script
      // order. Calling readArg several times inside one function call would leave the order open.
      const int key = readArg(u, 0), set = readArg(u, 0), sequence = readArg(u, 0);
      readArg(u, 0);
      if (u->resource >= 0) playSequence(s, nested(u, key), u->resource, set, sequence);
      return true;
    }
    case 0xB1:
    case 0xB2: {
      const int key = nested(u, readArg(u, 0));
      eachUnit(s, [&](Unit* o) {
        if (o->key == key) {
          sendPort(o, {TONX_PORT_ALL_OFF, m == 0xB2});
          o->ended = true;
        }
      });
      return true;
    }
    case 0xB3: {
      const int key = nested(u, readArg(u, 0));
      // Waits while a unit with this key has not ended. Each retry reads the arguments again, so a
      // key taken from a register can change in the meantime.
      if (!subPlaying(s, key)) return true;
      u->position = start;
      u->holding = true;
      return false;
    }
    case 0xC0: {
      const int key = readArg(u, 0), code = readArg(u, 0), value = readArg(u, 0), ticks = readArg(u, 0);
      const int relative = readArg(u, 0), all = readArg(u, 0);
      fade(u, key, code, value, ticks, relative, all);
      return true;
    }
    case 0xD0: {
      const int key = readArg(u, 0), set = readArg(u, 0), note = readArg(u, 0);
      // Levels are 4.12 values of 16 bits in the port; larger script values would overflow its gains.
      const int level = std::clamp(readArg(u, 4096), -32768, 32767);
      sendPort(u, {TONX_PORT_NOTE, key, u->bank0, set, note, level});
      return true;
    }
    case 0xD1:
    case 0xD2: {
      const int key = readArg(u, 0), all = readArg(u, 0);
      const int code = m == 0xD1 ? TONX_PORT_FREE_KEY : TONX_PORT_KEY_OFF;
      if (all) {
        eachUnitOfResource(u->resource, [&](Unit* o) { sendPort(o, {code, key, 0}); });
      } else {
        sendPort(u, {code, key, 0});
      }
      return true;
    }
    // Waits for a key to fall silent, in this unit's port with mode 0 or in the ports of every
    // unit of the same resource with mode 1. Other modes do not wait.
    case 0xD3: {
      const int key = readArg(u, 0), mode = readArg(u, 0);
      bool busy = false;
      if (mode == 0) busy = portHasKey(u, key);
      if (mode == 1) eachUnitOfResource(u->resource, [&](const Unit* o) { busy |= portHasKey(o, key); });
      if (!busy) return true;
      u->position = start;
      u->holding = true;
      return false;
    }
    case 0xD4: {
      const int key = readArg(u, 0), wave = readArg(u, 0);
      readArg(u, 4096);
      sendPort(u, {TONX_PORT_WAVE, key, u->bank0, wave});
      return true;
    }
    case 0xE0: case 0xE1: case 0xE2: case 0xE3: case 0xE4: case 0xE5: case 0xE6: case 0xE7: case 0xE8:
      registerOp(u, m - 0xE0);
      return true;
    case 0xF0: return true;
    case 0xF1:
      addWait(u, static_cast<double>(readArg(u, 0)) * u->tick);
      return true;
    // The target is read before the jump moves the position; start lets the jump park on this
    // message.
    case 0xF2: return jump(u, readArg(u, 0), start);
    case 0xF3: loopStart(u, readArg(u, 0)); return true;
    case 0xF4: return loopEnd(u, start);
    case 0xF5: case 0xF6: case 0xF7: case 0xF8: {
      const int a = readArg(u, 0), b = readArg(u, 0), target = readArg(u, 0);
      const bool taken = m == 0xF5 ? a == b : m == 0xF6 ? a != b : m == 0xF7 ? a < b : a <= b;
      return taken ? jump(u, target, start) : true;
    }
    case 0xF9: tonxSndRaiseMarker(s->sound, readArg(u, 0)); return true;
    case 0xFA: {
      const int set = readArg(u, 0), sequence = readArg(u, 0);
      breakLoops(u, set, sequence);
      return true;
    }
    case 0xFF: u->ended = true; return true;
    default:
      TONX_ERROR(kUnit, "unknown SESQ message %X\n", m);
      if (!u->stream) u->ended = true;
      return true;
  }
}

// ---- MIDI ----

// A variable-length number; -1 when the data ends inside it.
int64_t readVarLen(Unit* u) {
  // Seven bits per byte, high bits first, going on while bit 7 is set, at most four bytes: 0x81
  // 0x48 gives 1 * 128 + 72 = 200.
  int64_t v = 0;
  for (int i = 0; i < 4; ++i) {
    const int b = read(u);
    if (b < 0) return -1;
    v = (v << 7) | (b & 0x7f);
    if (!(b & 0x80)) return v;
  }
  return v;
}

void addDelta(Unit* u) {
  const int64_t delta = readVarLen(u);
  if (delta > 0) addWait(u, static_cast<double>(delta) * u->tick);
}

void marker(const Unit* u, int value) { tonxSndRaiseMarker(u->owner->sound, value); }

// Controller 99 (NRPN): loop start, marker and loop end with the data-entry byte.
bool nrpn(Unit* u, int channel, int v, uint32_t start) {
  // The data-entry byte must be set before this event. Data entry 2 followed by 20 opens a loop
  // that jumps back twice, and data entry 0 opens an endless one. Only the loop end can ask the
  // unit to wait.
  if (v == 20) loopStart(u, u->dataEntry[channel]);
  if (v == 22) marker(u, u->dataEntry[channel]);
  if (v == 30) return loopEnd(u, start);
  return true;
}

bool controlChange(Unit* u, int channel, int c, int v, uint32_t start) {
  if (c >= u->sound.ctrlLow && c <= u->sound.ctrlHigh) marker(u, ((0xB0 | channel) << 16) | (c << 8) | v);
  const uint16_t bit = static_cast<uint16_t>(1u << channel);
  switch (c) {
    case 0: sendPort(u, {TONX_PORT_CHANNEL_SET, channel, 0, v}); break;
    case 6: u->dataEntry[channel] = static_cast<uint8_t>(v); break;
    case 7: sendPort(u, {TONX_PORT_CHANNEL_SET, channel, 2, v}); break;
    case 10: sendPort(u, {TONX_PORT_CHANNEL_SET, channel, 4, v}); break;
    case 11: sendPort(u, {TONX_PORT_CHANNEL_SET, channel, 3, v}); break;
    case 64:
      if (v >= 64) {
        u->sustain |= bit;
      } else if (u->sustain & bit) {
        u->sustain &= static_cast<uint16_t>(~bit);
        sendPort(u, {TONX_PORT_CHANNEL_OFF, channel, 0});
      }
      break;
    case 96: ++u->dataEntry[channel]; break;
    case 97: --u->dataEntry[channel]; break;
    case 99: return nrpn(u, channel, v, start);
    case 120: sendPort(u, {TONX_PORT_FREE_CHANNEL, channel}); break;
    case 121: sendPort(u, {TONX_PORT_CHANNEL_RESET, channel}); break;
    case 123: sendPort(u, {TONX_PORT_CHANNEL_OFF, channel, 0}); break;
    case 126: u->mono |= bit; break;
    case 127: u->mono &= static_cast<uint16_t>(~bit); break;
    default: break;
  }
  return true;
}

void note(Unit* u, int status, int key, int velocity) {
  const int channel = status & 15;
  // A note-on with velocity 0 counts as a note-off, as MIDI defines it.
  const bool on = (status & 0xf0) == 0x90 && velocity != 0;
  if (!on && (u->sustain & (1u << channel))) return;
  if (u->mono & (1u << channel)) sendPort(u, {TONX_PORT_FREE_CHANNEL, channel});
  if (on) {
    // The channel goes in the top byte, so equal keys on different channels stay apart: channel 3,
    // key 60 is 0x0300003C, and the note-off builds the same value. Velocity 127 gives level 4064,
    // just under 4096, which is 1.0 in 4.12.
    sendPort(u, {TONX_PORT_MIDI_NOTE, key | channel << 24, key, velocity * 32});
  } else {
    sendPort(u, {TONX_PORT_KEY_OFF, key | channel << 24, 0});
  }
}

void metaEvent(Unit* u) {
  const int type = read(u);
  const int64_t length = readVarLen(u);
  uint8_t data[256] = {};
  const int n = length < 0 ? 0 : static_cast<int>(length < 256 ? length : 256);
  for (int i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(read(u) & 0xff);
  if (type == 0x2F) u->ended = true;
  // The tempo is three bytes of microseconds per quarter, high byte first: 07 A1 20 is 500000.
  if (type == 0x51 && n >= 3) u->tick = static_cast<float>(data[0] << 16 | data[1] << 8 | data[2]) / static_cast<float>(u->resolution);
}

// Executes one event; false when it has to wait for the next update.
bool midiEvent(Unit* u) {
  // Lies after the delta time, so an event that waits and runs again does not add its delta twice.
  const uint32_t start = u->position;
  int status = peek(u);
  if (status < 0) return false;
  if (status & 0x80) {
    read(u);
    u->running = static_cast<uint8_t>(status);
  } else {
    status = u->running;
  }
  const int hi = status >> 4;
  const int channel = status & 15;
  // The type and the channel are tested as separate ranges. The data bytes are only peeked at,
  // since the event still has to read them. Here the first data byte ends up lowest: 0x93 with
  // 0x3C and 0x64 reports 0x93643C.
  if (hi >= (u->sound.msgLow >> 4) && hi <= (u->sound.msgHigh >> 4) && channel >= (u->sound.msgLow & 15) &&
      channel <= (u->sound.msgHigh & 15) && status >= 0x80) {
    marker(u, (status << 16) | ((peekAt(u, 1) & 0xff) << 8) | (peek(u) & 0xff));
  }
  switch (hi) {
    case 0x8:
    case 0x9: {
      const int key = read(u), velocity = read(u);
      note(u, status, key & 0x7f, velocity & 0x7f);
      return true;
    }
    case 0xA: read(u); read(u); return true;
    case 0xB: {
      const int c = read(u), v = read(u);
      const bool go = controlChange(u, channel, c & 0x7f, v & 0x7f, start);
      if (!go) u->position = start;  // the loop end waits: the whole event runs again
      return go;
    }
    case 0xC: sendPort(u, {TONX_PORT_CHANNEL_SET, channel, 1, read(u) & 0x7f}); return true;
    case 0xD: read(u); return true;
    case 0xE: read(u); sendPort(u, {TONX_PORT_CHANNEL_SET, channel, 5, read(u) & 0x7f}); return true;
    case 0xF: metaEvent(u); return true;
    default:
      TONX_ERROR(kUnit, "unknown MIDI message %X\n", status);
      read(u);
      if (!u->stream) u->ended = true;
      return true;
  }
}

// ---- Steps ----

void stepMemory(Unit* u, int32_t e) {
  const bool midi = u->format == TONX_SEQ_FORMAT_MIDI;
  // A MIDI track opens with a delta time before its first event; later ones are read after each
  // event below.
  if (midi && u->position == 0 && left(u) > 0 && u->wait == 0) addDelta(u);
  for (int count = 0;; ++count) {
    if (u->ended || u->wait > 0 || left(u) <= 0) {
      if (left(u) <= 0) {
        u->ended = true;
      } else if (!u->ended) {
        // Only an update that ends in a wait takes the elapsed time off. A wait of 10000 with
        // 16667 elapsed leaves -6667, so a following delay of 20000 becomes 13333 and the tempo
        // does not drift.
        addWait(u, -e);
      }
      return;
    }
    if (count > kGuard) {
      TONX_ERROR(kUnit, "infinity loop !!!\n");
      u->ended = true;
      return;
    }
    u->holding = false;
    // A message that holds leaves before the subtraction above, so time spent holding is not made
    // up afterwards.
    if (!(midi ? midiEvent(u) : sesqMessage(u))) return;
    if (midi && !u->ended && left(u) > 0) addDelta(u);
  }
}

void stepStream(Unit* u, int32_t e) {
  const bool midi = u->format == TONX_SEQ_FORMAT_MIDI;
  // An empty buffer only pauses the unit until more data arrives; it ends when the buffer reports
  // that it is finished.
  for (int count = 0; !u->ended && u->wait <= 0 && left(u) > 0 && count <= kGuard; ++count) {
    if (!(midi ? midiEvent(u) : sesqMessage(u))) break;
  }
  if (u->buffer >= 0 && tonxBmgIsFinished(u->buffer)) {
    u->ended = true;
  } else if (u->wait > 0) {
    addWait(u, -e);
  }
}

void stepUnit(SeqSlot* s, Unit* u, int32_t e) {
  tonxSndOwnerOf(s->sound, &u->sound);
  addWait(u, -static_cast<double>(u->sound.catchUp) * 1000000.0);
  if (u->stream) {
    stepStream(u, e);
  } else {
    stepMemory(u, e);
  }
  const uint32_t port = tonxPortGetState(u->port);
  if (port & 0x40) s->state |= SLOT_PORT_SOUNDING;
  // Ending only stops the reading. The unit keeps its port until the last sounds in it are over.
  if (u->ended && !(port & TONX_PORT_ACTIVE)) freeUnit(u);
}

void stepSlot(SeqSlot* s, int32_t e) {
  s->state &= ~(SLOT_PORT_SOUNDING | SLOT_SYNC);
  if (s->state & SLOT_PAUSED) return;
  const tonxParamBlock* block = tonxSndGetPortBlock(s->sound);
  if (block != nullptr && tonxParamHas(block, TONX_PARAM_SPEED)) {
    // Speed is a 4.12 factor: 8192 doubles 16667 to 33334. The product is made in 64 bits before
    // the shift.
    e = static_cast<int32_t>(static_cast<int64_t>(e) * block->value[TONX_PARAM_SPEED] >> 12);
  }
  int n = 0;
  eachUnit(s, [&](const Unit* u) { seq.stepping[n++] = u->index; });
  for (int i = 0; i < n; ++i) {
    Unit* u = &seq.units[seq.stepping[i]];
    // An earlier unit's message may have freed this one, and another slot may even have taken it,
    // so both use and owner are checked again. Units newly added during the pass start with the
    // next step unless they took a listed index.
    if ((u->flags & TONX_SLOT_USED) && u->owner == s) stepUnit(s, u, e);
  }
  if (firstUnit(s) == nullptr) s->state &= ~SLOT_ACTIVE;
}

}  // namespace

int tonxSeqInit(const char* text) {
  seq = Module{};
  tonxSlotHeadInit(&seq.usedSlots);
  tonxSlotHeadInit(&seq.usedUnits);
  tonxSysGetConfigInt(text, "tonx-seq-nslot", &seq.slotCount, 8);
  tonxSysGetConfigInt(text, "tonx-seq-nunit", &seq.unitCount, 16);
  tonxSysPrint(" tonx-seq-nslot=%d\n tonx-seq-nunit=%d\n", seq.slotCount, seq.unitCount);
  if (seq.slotCount < 0 || seq.unitCount < 0) return 0;
  // The extra byte keeps the request above zero when the count is 0.
  seq.slots = static_cast<SeqSlot*>(tonxSysAlloc(int64_t{seq.slotCount} * int64_t{sizeof(SeqSlot)} + 1, true));
  seq.units = static_cast<Unit*>(tonxSysAlloc(int64_t{seq.unitCount} * int64_t{sizeof(Unit)} + 1, true));
  // One slot may own every unit, so the list has room for all of them.
  seq.stepping = static_cast<int32_t*>(tonxSysAlloc(int64_t{seq.unitCount} * 4 + 4, true));
  if (seq.slots == nullptr || seq.units == nullptr || seq.stepping == nullptr) {
    tonxSeqTerm();
    return 0;
  }
  tonxSlotPoolInit(&seq.freeSlots, seq.slots, seq.slotCount, sizeof(SeqSlot));
  tonxSlotPoolInit(&seq.freeUnits, seq.units, seq.unitCount, sizeof(Unit));
  return 1;
}

void tonxSeqTerm() {
  // Slots are closed while the pools still exist, so ports, buffers and resource uses are given
  // back before the memory goes.
  eachSlot([](SeqSlot* s) { tonxSeqClose(s->index); });
  tonxSysFree(seq.slots);
  tonxSysFree(seq.units);
  tonxSysFree(seq.stepping);
  seq = Module{};
}

int tonxSeqGetSlotCount() { return seq.slotCount; }
int tonxSeqGetUnitCount() { return seq.unitCount; }
int tonxSeqGetFreeCount() { return seq.slots != nullptr ? tonxSlotPoolList(&seq.freeSlots, nullptr) : 0; }
int tonxSeqGetFreeUnitCount() { return seq.units != nullptr ? tonxSlotPoolList(&seq.freeUnits, nullptr) : 0; }

int tonxSeqOpen(int sound) {
  tonxSlot* taken = seq.slots != nullptr ? tonxSlotTake(&seq.freeSlots, &seq.usedSlots) : nullptr;
  if (taken == nullptr) {
    TONX_WARNING(kUnit, "empty sequence slot\n");
    return -1;
  }
  auto* s = static_cast<SeqSlot*>(taken);
  s->flags = TONX_SLOT_USED;
  s->state = 1;
  s->sound = sound;
  return s->index;
}

void tonxSeqClose(int id) {
  SeqSlot* s = findSlot(id);
  if (s == nullptr) return;
  // Units point back to their slot, so they go before the slot can be taken again.
  eachUnit(s, freeUnit);
  tonxLock();
  tonxSlotUnlink(s);
  s->flags = 0;
  s->state = 0;
  tonxSlotAppend(&seq.freeSlots, s);
  tonxUnlock();
}

uint32_t tonxSeqGetState(int id) {
  SeqSlot* s = findSlot(id);
  return s != nullptr ? s->state : 0;
}

// The first word selects the command and the rest are its operands. Releasing by key takes the
// final flag from the third word, releasing all from the second.
void tonxSeqCommand(int id, const int32_t* r) {
  SeqSlot* s = findSlot(id);
  if (s == nullptr) {
    TONX_WARNING(kUnit, "tonxSeq%s unknown ID (%d)\n", "Command", id);
    return;
  }
  switch (r[0]) {
    case TONX_SEQ_PLAY: playSequence(s, r[1], r[2], r[3], r[4]); break;
    case TONX_SEQ_PLAY_STREAM: playStream(s, r[1], r[2], r[3]); break;
    case TONX_SEQ_RELEASE_KEY: releaseWhere(s, r[1], false, r[2]); break;
    case TONX_SEQ_RELEASE_ALL: releaseWhere(s, 0, true, r[1]); break;
    case TONX_SEQ_FREE_KEY: freeWhere(s, [r](const Unit* u) { return u->key == r[1]; }); break;
    case TONX_SEQ_FREE_ALL: eachUnit(s, freeUnit); break;
    case TONX_SEQ_PAUSE: {
      const bool paused = r[1] != 0;
      // A repeated pause or resume is dropped, so ports hear only real changes.
      if (paused == ((s->state & SLOT_PAUSED) != 0)) break;
      s->state = paused ? s->state | SLOT_PAUSED : s->state & ~SLOT_PAUSED;
      eachUnit(s, [&](Unit* u) { sendPort(u, {TONX_PORT_PAUSE, r[1]}); });
      break;
    }
    default: break;
  }
}

void tonxSeqStep(float seconds) {
  const int32_t e = static_cast<int32_t>(seconds * 1000000.0f);
  eachSlot([e](SeqSlot* s) { stepSlot(s, e); });
}
