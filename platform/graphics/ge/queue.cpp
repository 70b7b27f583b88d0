// The list queue: lists run as soon as they are enqueued or their stall address moves, one at a
// time in queue order, so a frame is drawn the same way on every run. Signal and finish handlers
// run after the list that raised them has stopped, never inside the interpreter: a handler may
// wake a thread that enqueues and draws the next list at once.
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "platform/graphics/ge/engine.h"
#include "platform/graphics/ge/ge.h"
#include "platform/kernel/host_heap.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/scheduler.h"

namespace ge = platform::ge;
namespace memory = platform::memory;

namespace {

constexpr int kSlots = 64;
constexpr int kCallbackSlots = 16;

struct Slot {
  int generation = 0;
  bool used = false;
  int state = sce::kGeListCompleted;
  int cbid = -1;
  SceGeContext* context = nullptr;
  ge::ListRun run;
};

struct Queue {
  Slot slots[kSlots];
  int next = 0;
  std::deque<int> pending;  // slots waiting to run, in order
  SceGeCallbackData callbacks[kCallbackSlots] = {};
  bool callbackUsed[kCallbackSlots] = {};
};

Queue& Q() {
  static Queue* q = new Queue;
  return *q;
}

int idOf(int slot) { return Q().slots[slot].generation << 6 | slot; }

// The slot of a list id, or -1 when the id names no list still held.
int slotOf(int qid) {
  if (qid < 0) return -1;
  int slot = qid & (kSlots - 1);
  const Slot& s = Q().slots[slot];
  return s.used && idOf(slot) == qid ? slot : -1;
}

// Runs the pending lists in order until each has ended; a list that reaches its stall address
// stays at the front, and the lists behind it wait for it. Handlers run between lists.
void drain() {
  Queue& q = Q();
  while (!q.pending.empty()) {
    int slotIndex = q.pending.front();
    Slot& slot = q.slots[slotIndex];
    if (slot.state == sce::kGeListStalling) break;
    std::vector<std::pair<bool, uint32_t>> raised;  // (finish, value)
    slot.run.onSignal = [&raised](uint32_t, uint32_t value) { raised.push_back({false, value}); };
    slot.run.onFinish = [&raised](uint32_t value) { raised.push_back({true, value}); };
    slot.state = sce::kGeListDrawing;
    if (ge::run(slot.run) == ge::Outcome::kStalled) {
      slot.state = sce::kGeListStalling;
    } else {
      slot.state = sce::kGeListCompleted;
      if (slot.context) sceGeRestoreContext(slot.context);
      q.pending.pop_front();
    }
    int cbid = slot.cbid;
    if (cbid >= 0 && cbid < kCallbackSlots && q.callbackUsed[cbid]) {
      SceGeCallbackData cb = q.callbacks[cbid];
      for (auto [finish, value] : raised) {
        if (finish && cb.finishFunc) cb.finishFunc(int(value), cb.finishArg);
        if (!finish && cb.signalFunc) cb.signalFunc(int(value), cb.signalArg);
      }
    }
  }
}

int enqueue(const void* list, void* stall, int cbid, SceGeListArgs* arg, bool head) {
  platform::kernel::checkpoint();
  if (!memory::inConsoleSpace(list, 4) || (arg && !memory::validRange(arg, sizeof(SceGeListArgs)))) {
    return sce::kGeErrorInvalidPointer;
  }
  SceGeContext* context = arg && arg->size >= sizeof(SceGeListArgs) ? arg->context : nullptr;
  if (context && !memory::validRange(context, sizeof(SceGeContext))) return sce::kGeErrorInvalidPointer;
  Queue& q = Q();
  int chosen = -1;
  for (int i = 0; i < kSlots && chosen < 0; i++) {
    int slot = (q.next + i) % kSlots;
    if (q.slots[slot].state == sce::kGeListCompleted) chosen = slot;
  }
  if (chosen < 0) return sce::kErrorNoMemory;
  q.next = (chosen + 1) % kSlots;
  Slot& s = q.slots[chosen];
  s.generation = (s.generation + 1) & 0xFFFFFF;
  s.used = true;
  s.state = sce::kGeListQueued;
  s.cbid = cbid;
  s.context = context;
  s.run = ge::ListRun{};
  s.run.pc = memory::toConsole(list) & 0x0FFFFFFF;
  s.run.stall = stall ? memory::toConsole(stall) & 0x0FFFFFFF : 0;
  if (context) sceGeSaveContext(context);
  {
    const platform::HostHeapScope host;  // the queue outlives the console whose call made it grow
    if (head) q.pending.push_front(chosen);
    else q.pending.push_back(chosen);
  }
  int id = idOf(chosen);
  drain();
  return id;
}

}  // namespace

int sceGeListEnQueue(const void* list, void* stall, int cbid, SceGeListArgs* arg) {
  return enqueue(list, stall, cbid, arg, false);
}

int sceGeListEnQueueHead(const void* list, void* stall, int cbid, SceGeListArgs* arg) {
  return enqueue(list, stall, cbid, arg, true);
}

int sceGeListDeQueue(int qid) {
  platform::kernel::checkpoint();
  int slot = slotOf(qid);
  if (slot < 0) return sce::kGeErrorInvalidId;
  Queue& q = Q();
  for (auto it = q.pending.begin(); it != q.pending.end(); ++it) {
    if (*it == slot) {
      q.pending.erase(it);
      break;
    }
  }
  q.slots[slot].used = false;
  q.slots[slot].state = sce::kGeListCompleted;
  drain();
  return 0;
}

int sceGeListUpdateStallAddr(int qid, void* stall) {
  platform::kernel::checkpoint();
  int slot = slotOf(qid);
  if (slot < 0) return sce::kGeErrorInvalidId;
  Slot& s = Q().slots[slot];
  s.run.stall = stall ? memory::toConsole(stall) & 0x0FFFFFFF : 0;
  if (s.state == sce::kGeListStalling) s.state = sce::kGeListQueued;
  drain();
  return 0;
}

int sceGeListSync(int qid, int syncType) {
  platform::kernel::checkpoint();
  if (syncType != sce::kGeSyncWait && syncType != sce::kGeSyncPeek) return sce::kGeErrorInvalidArgument;
  int slot = slotOf(qid);
  if (slot < 0) return qid < 0 ? sce::kGeErrorInvalidId : sce::kGeListCompleted;
  // Lists run when they are enqueued, so only a stalled list is not done; waiting for it would
  // never end here, so the wait answers its state as a peek does.
  return Q().slots[slot].state;
}

int sceGeDrawSync(int syncType) {
  platform::kernel::checkpoint();
  if (syncType != sce::kGeSyncWait && syncType != sce::kGeSyncPeek) return sce::kGeErrorInvalidArgument;
  // Lists still queued wait behind a stalled one.
  for (const Slot& s : Q().slots) {
    if (s.used && (s.state == sce::kGeListStalling || s.state == sce::kGeListQueued)) return sce::kGeListStalling;
  }
  return sce::kGeListCompleted;
}

int sceGeSetCallback(SceGeCallbackData* cb) {
  platform::kernel::checkpoint();
  if (!memory::validRange(cb, sizeof *cb)) return sce::kGeErrorInvalidPointer;
  Queue& q = Q();
  for (int i = 0; i < kCallbackSlots; i++) {
    if (!q.callbackUsed[i]) {
      q.callbackUsed[i] = true;
      q.callbacks[i] = *cb;
      return i;
    }
  }
  return sce::kErrorNoMemory;
}

int sceGeUnsetCallback(int cbid) {
  platform::kernel::checkpoint();
  if (cbid < 0 || cbid >= kCallbackSlots || !Q().callbackUsed[cbid]) return sce::kGeErrorInvalidId;
  Q().callbackUsed[cbid] = false;
  return 0;
}

// The context: every register word, then the matrices, morph weights and list addressing state.
int sceGeSaveContext(SceGeContext* context) {
  if (!memory::validRange(context, sizeof *context)) return sce::kGeErrorInvalidPointer;
  const ge::State& s = ge::state();
  uint32_t* w = context->words;
  for (int i = 0; i < 256; i++) *w++ = s.reg[i];
  auto floats = [&w](const float* f, int n) {
    std::memcpy(w, f, 4 * size_t(n));
    w += n;
  };
  floats(s.world, 12), floats(s.view, 12), floats(s.projection, 16), floats(s.texGen, 12), floats(s.bones, 96);
  floats(s.morph, 8);
  *w++ = s.base, *w++ = s.offset, *w++ = s.vertexAddress, *w++ = s.indexAddress;
  return 0;
}

int sceGeRestoreContext(const SceGeContext* context) {
  if (!memory::validRange(context, sizeof *context)) return sce::kGeErrorInvalidPointer;
  ge::State& s = ge::state();
  const uint32_t* w = context->words;
  for (int i = 0; i < 256; i++) s.reg[i] = *w++ & 0xFFFFFF;
  auto floats = [&w](float* f, int n) {
    std::memcpy(f, w, 4 * size_t(n));
    w += n;
  };
  floats(s.world, 12), floats(s.view, 12), floats(s.projection, 16), floats(s.texGen, 12), floats(s.bones, 96);
  floats(s.morph, 8);
  s.base = *w++, s.offset = *w++, s.vertexAddress = *w++, s.indexAddress = *w++;
  return 0;
}
