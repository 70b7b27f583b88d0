// The graphics engine's interpreter: register state, running a display list, and the drawing it
// starts. The queue calls of ge.h run lists through it; tests run lists and read the state directly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/graphics/ge/ge.h"

namespace platform::ge {

// Every register of the engine. reg[] keeps the last argument of each command; matrices, morph
// weights, the CLUT cache and the list addressing state are kept decoded.
struct State {
  uint32_t reg[256] = {};
  float world[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  float view[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float texGen[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  float bones[8 * 12] = {};
  float morph[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  uint32_t worldIndex = 0, viewIndex = 0, projectionIndex = 0, texGenIndex = 0, boneIndex = 0;
  uint32_t base = 0, offset = 0;
  uint32_t vertexAddress = 0, indexAddress = 0;
  bool boxOutside = false;  // result of the last bounding-box test
  alignas(16) uint8_t clut[1024] = {};
  uint64_t clutVersion = 0;  // a new number at every CLUT load, so a palette decoded from it knows it is stale

  // A float register (the argument's 24 bits are the single's top bits).
  float f(uint8_t command) const {
    uint32_t bits = reg[command] << 8;
    float v;
    __builtin_memcpy(&v, &bits, 4);
    return v;
  }
  // An address relative to BASE and the offset (vertex, index, jump and call targets).
  uint32_t relative(uint32_t argument) const { return ((base | argument) + offset) & 0x0FFFFFFF; }
};

// Where a list stops.
enum class Outcome { kEnded, kStalled, kFailed };

// One list being run: its program counter, stall address (0: none), call stack and budget.
struct ListRun {
  uint32_t pc = 0;
  uint32_t stall = 0;
  uint32_t stack[2 * 32] = {};  // return address and offset of each open CALL
  int depth = 0;
  int64_t budget = 0;  // commands left in this pass; refilled by run()
  bool signalled = false;  // the END after a SIGNAL belongs to it and does not end the list
  // Called for SIGNAL (behaviour, value) and FINISH (0, value). May be empty.
  std::function<void(uint32_t behaviour, uint32_t value)> onSignal;
  std::function<void(uint32_t value)> onFinish;
};

// Most commands one pass of a list may run: a jump loop ends with an error instead of hanging.
constexpr int64_t kCommandBudget = 1 << 22;

State& state();
// Power-on state: identity matrices, texture scale 1, depth range 0..65535, scissor 480x272,
// every other register 0.
void reset();
// Runs a list from its pc until END, the stall address or an error. Errors
// are logged once per distinct message and end the list.
Outcome run(ListRun& list);
// Runs a list from address to its END (test entry).
Outcome execute(uint32_t listAddress, uint32_t stallAddress = 0);
// Number of lists ended by an error since the start, and the last error's text.
int errorCount();
const std::string& lastError();

}  // namespace platform::ge
