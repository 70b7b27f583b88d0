// The display-list interpreter: list control, register writes, matrix uploads, CLUT loads and block
// transfers. Drawing commands go to vertex.cpp. A list that reads outside the memory map, meets an
// unknown command or runs past its command budget ends with one logged error.
#include "platform/graphics/ge/engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "platform/graphics/ge/draw.h"
#include "platform/graphics/ge/keep.h"
#include "platform/kernel/asan.h"
#include "platform/kernel/display.h"
#include "platform/kernel/log.h"
#include "platform/kernel/memory.h"

namespace platform::ge {
namespace {

// Power-on state: identity matrices, texture scale 1, the whole depth range and a scissor over
// the 480x272 screen, every other register 0. A list that never sets the depth range or the
// scissor then still draws on the screen, and nothing outside it.
void powerOn(State& s) {
  s = State{};
  s.reg[cmd::kTexScaleU] = floatArgument(1.0f);
  s.reg[cmd::kTexScaleV] = floatArgument(1.0f);
  s.reg[cmd::kMaxDepth] = 0xFFFF;
  s.reg[cmd::kScissor2] = 479 | 271 << 10;
}

State& S() {
  static State* s = [] {
    auto* fresh = new State;
    powerOn(*fresh);
    return fresh;
  }();
  return *s;
}

struct Errors {
  int count = 0;
  std::string last;
  std::set<std::string> logged;
};
Errors& E() {
  static Errors e;
  return e;
}

// Commands with a meaning on this engine; any other number ends the list.
bool known(uint8_t c) {
  static const bool* table = [] {
    static bool t[256] = {};
    auto span = [](int from, int to) {
      for (int i = from; i <= to; i++) t[i] = true;
    };
    span(0x00, 0x02), span(0x04, 0x0C), span(0x0E, 0x10), span(0x12, 0x28), span(0x2A, 0x33);
    span(0x36, 0x38), span(0x3A, 0x4D), span(0x50, 0x51), span(0x53, 0x58), span(0x5B, 0x9F);
    span(0xA0, 0xB5), span(0xB8, 0xD0), span(0xD2, 0xEC), span(0xEE, 0xEE);
    return t;
  }();
  return table[c];
}

float argumentFloat(uint32_t argument) {
  uint32_t bits = argument << 8;
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

uint32_t fullAddress(uint32_t low, uint32_t high) { return ((low & 0xFFFFFF) | (high & 0xFF0000) << 8) & 0x0FFFFFFF; }

bool loadClut(State& s, uint32_t blocks, std::string& error) {
  uint32_t address = ((s.reg[cmd::kClutAddress] & 0xFFFFFF) | ((s.reg[cmd::kClutAddressUpper] >> 16) & 0x0F) << 24);
  size_t bytes = std::min<size_t>(size_t(blocks & 0x3F) * 32, sizeof s.clut);
  const void* src = memory::fromConsole(address);
  if (bytes == 0) return true;
  if (!memory::inConsoleSpace(src, bytes)) {
    char text[80];
    std::snprintf(text, sizeof text, "CLUT at 0x%08X lies outside the memory map", address);
    error = text;
    return false;
  }
  keep::reading(address, bytes);
  std::memcpy(s.clut, keep::source(address, static_cast<const uint8_t*>(src), bytes), bytes);
  // Numbered across every state, so that a copied state's number still names its contents.
  static uint64_t loads = 0;
  s.clutVersion = ++loads;
  return true;
}

// Block transfer of a rectangle of 16- or 32-bit pixels between two buffers. A replay leaves it out:
// it draws only into the buffer it replays, which no transfer touched in the pass replayed.
bool transfer(State& s, std::string& error) {
  if (keep::replaying()) return true;
  const uint32_t* g = s.reg;
  uint32_t bytes = (g[cmd::kTransferStart] & 1) ? 4 : 2;
  uint32_t src = fullAddress(g[cmd::kTransferSource], g[cmd::kTransferSourceWidth]);
  uint32_t dst = fullAddress(g[cmd::kTransferDestination], g[cmd::kTransferDestinationWidth]);
  size_t srcStride = g[cmd::kTransferSourceWidth] & 0x7FF, dstStride = g[cmd::kTransferDestinationWidth] & 0x7FF;
  size_t sx = g[cmd::kTransferSourcePosition] & 0x3FF, sy = (g[cmd::kTransferSourcePosition] >> 10) & 0x3FF;
  size_t dx = g[cmd::kTransferDestinationPosition] & 0x3FF, dy = (g[cmd::kTransferDestinationPosition] >> 10) & 0x3FF;
  size_t w = (g[cmd::kTransferSize] & 0x3FF) + 1, h = ((g[cmd::kTransferSize] >> 10) & 0x3FF) + 1;
  auto span = [&](uint32_t base, size_t stride, size_t x, size_t y, uint8_t*& first) {
    first = static_cast<uint8_t*>(memory::fromConsole(base)) + (y * stride + x) * bytes;
    size_t length = ((h - 1) * stride + w) * bytes;
    return memory::inMap(first, length) && !asan::poisoned(first, length);  // not free memory either
  };
  uint8_t *from, *to;
  if (!span(src, srcStride, sx, sy, from) || !span(dst, dstStride, dx, dy, to)) {
    char text[96];
    std::snprintf(text, sizeof text, "block transfer 0x%08X to 0x%08X lies outside the memory map", src, dst);
    error = text;
    return false;
  }
  // Copying from a display buffer reads pixels that skipped frames would have left stale.
  size_t read = ((h - 1) * srcStride + w) * bytes, written = ((h - 1) * dstStride + w) * bytes;
  display::noteRead(memory::toConsole(from), read);
  keep::reading(memory::toConsole(from), read);
  keep::writing(memory::toConsole(to), written);
  for (size_t row = 0; row < h; row++) std::memmove(to + row * dstStride * bytes, from + row * srcStride * bytes, w * bytes);
  return true;
}

void matrixData(float* m, uint32_t& index, uint32_t size, uint32_t argument) {
  if (index < size) m[index++] = argumentFloat(argument);
}

Outcome failList(const std::string& error) {
  if (keep::replaying()) return Outcome::kFailed;  // the list's own run has told of it
  Errors& e = E();
  e.count++;
  e.last = error;
  if (e.logged.size() < 256 && e.logged.insert(error).second) platform::logf("GE: list ended: %s", error.c_str());
  return Outcome::kFailed;
}

// Runs one command; false ends the list with error (or, with error empty, normally).
bool step(State& s, ListRun& list, uint32_t word, Outcome& outcome, std::string& error) {
  uint8_t c = uint8_t(word >> 24);
  uint32_t a = word & 0xFFFFFF;
  if (!known(c)) {
    char text[48];
    std::snprintf(text, sizeof text, "unknown command 0x%02X at 0x%08X", c, list.pc - 4);
    error = text;
    return false;
  }
  s.reg[c] = a;
  switch (c) {
    case cmd::kVertexAddress: s.vertexAddress = s.relative(a); break;
    case cmd::kIndexAddress: s.indexAddress = s.relative(a); break;
    case cmd::kPrimitive: return drawPrimitive(s, a, error);
    case cmd::kBezier: return drawBezier(s, a, error);
    case cmd::kSpline: error = "spline patches are not supported"; return false;
    case cmd::kBoundingBox: return boundingBox(s, a & 0xFFFF, error);
    case cmd::kJump: list.pc = s.relative(a) & ~3u; break;
    case cmd::kBoxJump:
      if (s.boxOutside) list.pc = s.relative(a) & ~3u;
      break;
    case cmd::kCall:
      if (list.depth >= 32) {
        error = "display list calls nested too deeply";
        return false;
      }
      list.stack[2 * list.depth] = list.pc;
      list.stack[2 * list.depth + 1] = s.offset;
      list.depth++;
      list.pc = s.relative(a) & ~3u;
      break;
    case cmd::kReturn:
      if (list.depth == 0) {
        error = "return without a call";
        return false;
      }
      list.depth--;
      list.pc = list.stack[2 * list.depth];
      s.offset = list.stack[2 * list.depth + 1];
      break;
    case cmd::kEnd:
      if (list.signalled) {
        list.signalled = false;
        break;
      }
      outcome = Outcome::kEnded;
      return false;
    case cmd::kSignal:
      list.signalled = true;
      if (list.onSignal) list.onSignal((a >> 16) & 0xFF, a & 0xFFFF);
      break;
    case cmd::kFinish:
      if (list.onFinish) list.onFinish(a & 0xFFFF);
      break;
    case cmd::kBase: s.base = (a << 8) & 0x0F000000; break;
    case cmd::kOffsetAddress: s.offset = a << 8; break;
    case cmd::kOrigin: s.offset = list.pc - 4; break;
    case cmd::kWorldNumber: s.worldIndex = a & 15; break;
    case cmd::kWorldData: matrixData(s.world, s.worldIndex, 12, a); break;
    case cmd::kViewNumber: s.viewIndex = a & 15; break;
    case cmd::kViewData: matrixData(s.view, s.viewIndex, 12, a); break;
    case cmd::kProjectionNumber: s.projectionIndex = a & 15; break;
    case cmd::kProjectionData: matrixData(s.projection, s.projectionIndex, 16, a); break;
    case cmd::kTexGenNumber: s.texGenIndex = a & 15; break;
    case cmd::kTexGenData: matrixData(s.texGen, s.texGenIndex, 12, a); break;
    case cmd::kBoneNumber: s.boneIndex = a & 0x7F; break;
    case cmd::kBoneData: matrixData(s.bones, s.boneIndex, 96, a); break;
    case cmd::kClutLoad: return loadClut(s, a, error);
    case cmd::kTransferStart: return transfer(s, error);
    default:
      if (c >= cmd::kMorphWeight0 && c < cmd::kMorphWeight0 + 8) s.morph[c - cmd::kMorphWeight0] = argumentFloat(a);
      break;
  }
  return true;
}

}  // namespace

State& state() { return S(); }

void reset() { powerOn(S()); }

Outcome run(ListRun& list) {
  State& s = S();
  keep::Pass pass(list);
  list.budget = kCommandBudget;
  for (;;) {
    if (list.stall && list.pc == list.stall) return Outcome::kStalled;
    const void* p = memory::fromConsole(list.pc);
    if (!memory::inConsoleSpace(p, 4)) {
      char text[64];
      std::snprintf(text, sizeof text, "display list at 0x%08X lies outside the memory map", list.pc);
      return failList(text);
    }
    if (--list.budget < 0) return failList("display list ran past its command budget (a jump loop)");
    uint32_t word;
    if (!keep::watching) {
      std::memcpy(&word, p, 4);
    } else if (keep::recording.on && list.pc == keep::recording.end) {
      std::memcpy(&word, p, 4);
      keep::recording.end += 4;
      keep::recording.ordinal++;
    } else if (!keep::word(list.pc, p, word)) {
      return Outcome::kEnded;  // a replay has run what its pass ran
    }
    list.pc += 4;
    Outcome outcome = Outcome::kFailed;
    std::string error;
    if (!step(s, list, word, outcome, error)) return error.empty() ? outcome : failList(error);
  }
}

Outcome execute(uint32_t listAddress, uint32_t stallAddress) {
  ListRun list;
  list.pc = listAddress & 0x0FFFFFFF;
  list.stall = stallAddress & 0x0FFFFFFF;
  return run(list);
}

int errorCount() { return E().count; }
const std::string& lastError() { return E().last; }

}  // namespace platform::ge
