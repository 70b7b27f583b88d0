// The GU library over the GE: render state and drawing as GE command words in the open list.
#include "platform/graphics/gu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/ge/ge.h"
#include "platform/graphics/gum.h"
#include "platform/graphics/window.h"
#include "platform/kernel/display.h"
#include "platform/kernel/log.h"
#include "platform/kernel/memory.h"

namespace {

using platform::ge::floatArgument;
using platform::memory::toConsole;
namespace cmd = platform::ge::cmd;

// A list being written into the caller's memory. start stays put so that the byte size can be
// worked out, while current moves on as words are added.
struct ListContext {
  uint32_t* start = nullptr;
  uint32_t* current = nullptr;
  int kind = -1;
};

// Values are kept here as well as sent because some command words combine settings from different
// calls, and because buffers may be set while no list is open.
struct GuState {
  // Indexed by list kind, so there is one slot per kind.
  ListContext lists[3];
  int stack[3] = {};   // kinds of the open lists, innermost last
  int depth = 0;
  int queueId = -1;    // the GE queue entry of the open direct list
  int callbackId = -1;
  SceGuCallback finish = nullptr;
  SceGuCallback signal = nullptr;

  int drawPsm = sce::kGuPsm8888;
  // Held as offsets; vramAddress turns them into full addresses when they are sent.
  uint32_t drawBuffer = 0, dispBuffer = 0, depthBuffer = 0;  // VRAM offsets
  int drawWidth = 0, dispWidth = 0, depthWidth = 0;
  int dispW = 480, dispH = 272;
  bool displayOn = false;

  uint32_t status = 0;  // bit n: state n on
  int scissor[4] = {0, 0, 479, 271};  // left, top, right, bottom (inclusive)
  // Kept apart from the doubling bit because sceGuTexFunc and the kGuFragment2X state change
  // independently but share one command word.
  uint32_t texFunction = 0;           // texture function word without the doubling bit
  uint32_t mapMode = 0, projMapMode = 0;
  // nearZ may be larger than farZ for a reversed depth range; writeDepthRange sorts them where
  // order matters.
  int nearZ = 0, farZ = 0xFFFF;
  uint32_t depthOffset = 0;
  uint32_t clearColor = 0, clearDepth = 0, clearStencil = 0;
  int sprite[4] = {0, 0, 0, 0};  // tw, th, sw, sh
};

GuState& G() {
  static GuState g;
  return g;
}

// The innermost open list receives the words; null means that no list is open.
ListContext* open() { return G().depth ? &G().lists[G().stack[G().depth - 1]] : nullptr; }

// Settings saved in G() before a dropped word are still kept, which is how buffers set outside a
// list reach the GE later. The caller's buffer must have room for the whole list, as its size is
// not known here.
void send(uint8_t command, uint32_t argument) {
  ListContext* l = open();
  if (!l) return;  // no list open: the word has nowhere to go
  *l->current++ = platform::ge::word(command, argument);
}
void sendf(uint8_t command, float value) { send(command, floatArgument(value)); }

// Console address of a VRAM offset (the buffers are given as offsets, as on the console).
uint32_t vramAddress(uint32_t offset) { return platform::memory::kVramBase | (offset & 0x1FFFFF); }

// Address split into the low 24 bits and bits 24-27 for the BASE-style upper field.
uint32_t upper(uint32_t address) { return (address >> 8) & 0x0F0000; }

// Finds the largest n up to 15 with 2^n <= value, as texture sizes are sent as exponents: 256
// gives 8 and 512 gives 9. Values of 1 or less give 0.
int log2Floor(int value) {
  int n = 0;
  while (n < 15 && (2 << n) <= value) ++n;
  return n;
}

// Packs y above x, ten bits each. The default lower right corner (479, 271) becomes 271 << 10 |
// 479 = 0x43DDF.
void writeScissor() {
  const GuState& g = G();
  send(cmd::kScissor1, uint32_t(g.scissor[1]) << 10 | uint32_t(g.scissor[0]));
  send(cmd::kScissor2, uint32_t(g.scissor[3]) << 10 | uint32_t(g.scissor[2]));
}

void writeTexFunction() { send(cmd::kTextureFunction, G().texFunction | ((G().status >> sce::kGuFragment2X & 1) << 16)); }

// Runs when the draw buffer is set and again at the start of a direct list, so a buffer chosen or
// swapped between lists takes effect in the next one.
void writeDrawBuffers() {
  const GuState& g = G();
  // A zero width means that no draw buffer has been set yet.
  if (!g.drawWidth) return;
  // An address is split over two words: 0x04088000 sends 0x088000 first, then 0x040000 combined
  // with the width in the low bits.
  uint32_t fb = vramAddress(g.drawBuffer), zb = vramAddress(g.depthBuffer);
  send(cmd::kFrameBufferFormat, uint32_t(g.drawPsm));
  send(cmd::kFrameBufferAddress, fb & 0xFFFFFF);
  send(cmd::kFrameBufferWidth, (fb >> 8 & 0xFF0000) | uint32_t(g.drawWidth));
  send(cmd::kDepthBufferAddress, zb & 0xFFFFFF);
  send(cmd::kDepthBufferWidth, (zb >> 8 & 0xFF0000) | uint32_t(g.depthWidth));
}

// Rewrites all four words because the centre depends on both the range and the offset. For 0 to
// 65535, mid is 32767 and so is the scale; for 65535 to 0 the scale is -32768, which turns depth
// round.
void writeDepthRange() {
  const GuState& g = G();
  int mid = (g.nearZ + g.farZ) / 2;
  sendf(cmd::kViewportScaleZ, float(mid - g.nearZ));
  sendf(cmd::kViewportCentreZ, float(mid + int(g.depthOffset)));
  // The limits go out in ascending order even when the range is reversed.
  send(cmd::kMinDepth, uint32_t(std::min(g.nearZ, g.farZ)) & 0xFFFF);
  send(cmd::kMaxDepth, uint32_t(std::max(g.nearZ, g.farZ)) & 0xFFFF);
}

// The display is given the draw buffer's pixel format, as no separate one is kept. When off, it
// gets a null frame buffer.
void showDisplay() {
  GuState& g = G();
  if (g.displayOn)
    sceDisplaySetFrameBuf(platform::memory::fromConsole(vramAddress(g.dispBuffer)), g.dispWidth, g.drawPsm,
                          sce::kSetBufNextFrame);
  else
    sceDisplaySetFrameBuf(nullptr, 0, 0, sce::kSetBufNextFrame);
}

// The callback is looked up when the event arrives, so sceGuSetCallback can replace it without
// registering with the GE again.
void onGeFinish(int id, void*) {
  if (G().finish) G().finish(id);
}
void onGeSignal(int id, void*) {
  if (G().signal) G().signal(id);
}

// The command word of one enable state, or -1 for the states written otherwise.
int stateCommand(int state) {
  // Entries must stay in the order of the state numbers. The -1 entries stand for the scissor and
  // texture doubling states, which setState handles before it looks here; sent as a command, -1
  // would become 0xFF.
  static const int table[sce::kGuStateCount] = {
      cmd::kAlphaTestEnable, cmd::kDepthTestEnable, -1, cmd::kStencilTestEnable, cmd::kBlendEnable,
      cmd::kCullEnable, cmd::kDitherEnable, cmd::kFogEnable, cmd::kClipEnable, cmd::kTextureEnable,
      cmd::kLightingEnable, cmd::kLightEnable0, cmd::kLightEnable0 + 1, cmd::kLightEnable0 + 2,
      cmd::kLightEnable0 + 3, cmd::kAntiAliasEnable, cmd::kPatchCullEnable, cmd::kColourTestEnable,
      cmd::kLogicOpEnable, cmd::kReverseNormal, cmd::kPatchFacing, -1};
  return table[state];
}

// Shared path for turning a state on or off. It records the bit first because writeTexFunction
// reads it back from status.
void setState(int state, bool on) {
  if (state < 0 || state >= sce::kGuStateCount) return;
  GuState& g = G();
  g.status = on ? g.status | 1u << state : g.status & ~(1u << state);
  if (state == sce::kGuScissorTest) {
    if (on) {
      writeScissor();
    } else {
      // Turning the test off opens the rectangle to the whole display, while g.scissor keeps the
      // caller's rectangle for the next time it is turned on.
      send(cmd::kScissor1, 0);
      send(cmd::kScissor2, uint32_t(g.dispH - 1) << 10 | uint32_t(g.dispW - 1));
    }
  } else if (state == sce::kGuFragment2X) {
    writeTexFunction();
  } else {
    send(uint8_t(stateCommand(state)), on ? 1 : 0);
  }
}

// Sends the vertex type, the addresses and then the primitive, which starts the drawing and so
// must come last. A zero vtype or a null pointer sends nothing, leaving the GE's earlier setting
// in force.
void drawPrimitive(int prim, int vtype, int count, const void* indices, const void* vertices) {
  if (vtype) send(cmd::kVertexType, uint32_t(vtype));
  if (indices) {
    // BASE supplies the upper address bits for the address word that follows, so it has to come
    // first.
    send(cmd::kBase, upper(toConsole(indices)));
    send(cmd::kIndexAddress, toConsole(indices) & 0xFFFFFF);
  }
  if (vertices) {
    // BASE is sent again because the vertices may lie in a different region from the indices.
    send(cmd::kBase, upper(toConsole(vertices)));
    send(cmd::kVertexAddress, toConsole(vertices) & 0xFFFFFF);
  }
  // Type in bits 16-18 and count in the low 16: type 6 with 2 vertices gives 0x060002.
  send(cmd::kPrimitive, uint32_t(prim & 7) << 16 | uint32_t(count & 0xFFFF));
}

}  // namespace

// ---- Set-up and lists ----------------------------------------------------------------------------

void sceGuInit() {
  GuState& g = G();
  if (g.callbackId >= 0) sceGeUnsetCallback(g.callbackId);  // a second start-up reuses the slot
  // Replaces everything, including callbackId, so the old callback has to be released first. Lists
  // still open are forgotten without being finished.
  g = GuState{};
  SceGeCallbackData cb{onGeSignal, nullptr, onGeFinish, nullptr};
  g.callbackId = sceGeSetCallback(&cb);
  platform::gum::reset();
  platform::graphics::openWindowIfWanted();
}

// Resetting callbackId keeps a second call, or a later sceGuInit, from releasing the same callback
// twice. With depth at 0, later words are dropped.
void sceGuTerm() {
  GuState& g = G();
  if (g.callbackId >= 0) sceGeUnsetCallback(g.callbackId);
  g.callbackId = -1;
  g.depth = 0;
}

// Opens a list inside any that are already open. The kind is also the index into lists, and
// refusing a kind that is already open keeps depth within the three stack entries.
void sceGuStart(int kind, void* list) {
  if (kind < sce::kGuDirect || kind > sce::kGuSend || !list) return;
  GuState& g = G();
  for (int i = 0; i < g.depth; ++i)
    if (g.stack[i] == kind) return;  // a list of this kind is already open
  ListContext& l = g.lists[kind];
  l.start = l.current = static_cast<uint32_t*>(list);
  l.kind = kind;
  g.stack[g.depth++] = kind;
  if (kind == sce::kGuDirect) {
    // The stall address equals the start, so the GE holds the queued list at its first word while
    // it is being filled; finishList lifts the stall.
    g.queueId = sceGeListEnQueue(list, list, g.callbackId, nullptr);
    if (g.queueId < 0) platform::logf("GU: list at 0x%08X not queued (0x%08X)", toConsole(list), unsigned(g.queueId));
    // Needs the list to be on the stack already, as send writes to the innermost one.
    writeDrawBuffers();
  }
}

// Closes the innermost list and returns its size in bytes, closing words included, or 0 if none is
// open.
static int finishList(uint32_t finishValue) {
  GuState& g = G();
  ListContext* l = open();
  if (!l) return 0;
  // A called list has to return to the list that called it; the other kinds end processing.
  if (l->kind == sce::kGuCall) {
    send(cmd::kReturn, 0);
  } else {
    send(cmd::kFinish, finishValue);
    send(cmd::kEnd, 0);
  }
  int size = int((l->current - l->start) * 4);
  // l points into lists rather than the stack, so it stays valid after the list is popped.
  --g.depth;
  if (l->kind == sce::kGuDirect && g.queueId >= 0) {
    // A null stall address lets the GE run to the end, so this must follow the closing words.
    sceGeListUpdateStallAddr(g.queueId, nullptr);
    g.queueId = -1;
  }
  return size;
}

int sceGuFinish() { return finishList(0); }
// The id travels in the FINISH word, cut to 16 bits.
int sceGuFinishId(unsigned int id) { return finishList(id & 0xFFFF); }

int sceGuSync(int mode, int what) {
  (void)what;  // the host queue answers the same state for every kind of wait
  return sceGeDrawSync(mode == sce::kGuSyncNoWait ? sce::kGeSyncPeek : sce::kGeSyncWait);
}

// Bytes written so far to the innermost list, including blocks reserved by sceGuGetMemory.
int sceGuCheckList() {
  ListContext* l = open();
  return l ? int((l->current - l->start) * 4) : 0;
}

// Reserves a block inside the open list and puts a jump over it so the GE does not read the data
// as commands. Size is rounded up to whole words: 10 bytes take 3 words, plus 2 for BASE and JUMP,
// so the list grows by 20 bytes. The block lives only as long as the list's memory.
void* sceGuGetMemory(int size) {
  ListContext* l = open();
  if (!l || size < 0) return nullptr;
  uint32_t* data = l->current + 2;
  uint32_t* after = data + (uint32_t(size) + 3) / 4;
  uint32_t target = toConsole(after);
  l->current[0] = platform::ge::word(cmd::kBase, upper(target));
  l->current[1] = platform::ge::word(cmd::kJump, target & 0xFFFFFF);
  l->current = after;
  return data;
}

// The called list must end with RETURN, as one opened with kGuCall does.
void sceGuCallList(const void* list) {
  if (!list) return;
  uint32_t address = toConsole(list);
  send(cmd::kBase, upper(address));
  send(cmd::kCall, address & 0xFFFFFF);
}

// Raw words bypass the values in GuState, so a later call that rewrites the same command from
// saved state replaces them.
void sceGuSendCommandi(int command, int argument) { send(uint8_t(command), uint32_t(argument)); }
void sceGuSendCommandf(int command, float argument) { sendf(uint8_t(command), argument); }

// Returns the previous callback so that the caller can restore it; an unknown selector changes
// nothing and returns null.
SceGuCallback sceGuSetCallback(int which, SceGuCallback callback) {
  SceGuCallback* slot = which == sce::kGuCallbackFinish ? &G().finish
                        : which == sce::kGuCallbackSignal ? &G().signal : nullptr;
  if (!slot) return nullptr;
  SceGuCallback old = *slot;
  *slot = callback;
  return old;
}

// ---- Buffers and display --------------------------------------------------------------------------

void sceGuDrawBuffer(int psm, void* fbp, int fbw) {
  GuState& g = G();
  g.drawPsm = psm & 3;
  g.drawBuffer = toConsole(fbp);
  g.drawWidth = fbw;
  // The depth buffer takes the first draw width as its own until sceGuDepthBuffer sets one.
  if (!g.depthWidth) g.depthWidth = fbw;
  writeDrawBuffers();
}

void sceGuDispBuffer(int width, int height, void* dbp, int dbw) {
  GuState& g = G();
  g.dispW = width;
  g.dispH = height;
  g.dispBuffer = toConsole(dbp);
  g.dispWidth = dbw;
  // The saved scissor's right and bottom edges follow the new display size, inclusive, while its
  // left and top stay. They reach the GE with the next writeScissor.
  g.scissor[2] = width - 1;
  g.scissor[3] = height - 1;
  sceDisplaySetMode(0, width, height);
  if (g.displayOn) showDisplay();
}

void sceGuDepthBuffer(void* zbp, int zbw) {
  GuState& g = G();
  g.depthBuffer = toConsole(zbp);
  g.depthWidth = zbw;
  uint32_t zb = vramAddress(g.depthBuffer);
  send(cmd::kDepthBufferAddress, zb & 0xFFFFFF);
  send(cmd::kDepthBufferWidth, (zb >> 8 & 0xFF0000) | uint32_t(zbw));
}

// Exchanges the offsets without adding anything to a list, so the new draw buffer reaches the GE
// when the next direct list starts. Returns the buffer that will now be drawn to.
void* sceGuSwapBuffers() {
  GuState& g = G();
  std::swap(g.drawBuffer, g.dispBuffer);
  if (g.displayOn) showDisplay();
  return platform::memory::fromConsole(g.drawBuffer);
}

// Returns the former on/off state.
int sceGuDisplay(int on) {
  GuState& g = G();
  int old = g.displayOn ? 1 : 0;
  g.displayOn = on != 0;
  showDisplay();
  return old;
}

// The offset has four fraction bits: 1808 is sent as 0x7100.
void sceGuOffset(unsigned int x, unsigned int y) {
  send(cmd::kScreenOffsetX, (x & 0xFFF) << 4);
  send(cmd::kScreenOffsetY, (y & 0xFFF) << 4);
}

// Scales are half sizes, with y negated because screen rows count downwards: 480 by 272 gives 240
// and -136.
void sceGuViewport(int cx, int cy, int width, int height) {
  sendf(cmd::kViewportScaleX, float(width / 2));
  sendf(cmd::kViewportScaleY, float(-(height / 2)));
  sendf(cmd::kViewportCentreX, float(cx));
  sendf(cmd::kViewportCentreY, float(cy));
}

void sceGuDepthRange(int nearZ, int farZ) {
  G().nearZ = nearZ;
  G().farZ = farZ;
  writeDepthRange();
}

void sceGuDepthOffset(unsigned int offset) {
  G().depthOffset = offset;
  writeDepthRange();
}

// Edges are inclusive and clamped to the ten bits they get in the word: x 10 with width 100 ends
// at 109. With the test off, the rectangle is just saved until setState turns it on.
void sceGuScissor(int x, int y, int width, int height) {
  GuState& g = G();
  g.scissor[0] = std::clamp(x, 0, 1023);
  g.scissor[1] = std::clamp(y, 0, 1023);
  g.scissor[2] = std::clamp(x + width - 1, 0, 1023);
  g.scissor[3] = std::clamp(y + height - 1, 0, 1023);
  if (g.status >> sce::kGuScissorTest & 1) writeScissor();
}

// ---- States --------------------------------------------------------------------------------------

void sceGuEnable(int state) { setState(state, true); }
void sceGuDisable(int state) { setState(state, false); }
int sceGuGetAllStatus() { return int(G().status); }
int sceGuGetStatus(int state) {
  return state >= 0 && state < sce::kGuStateCount ? int(G().status >> state & 1) : 0;
}
// Goes through setState for each state, so a value saved from sceGuGetAllStatus is restored in the
// GE as well, with words sent even for unchanged states.
void sceGuSetAllStatus(int status) {
  for (int i = 0; i < sce::kGuStateCount; ++i) setState(i, (uint32_t(status) >> i & 1) != 0);
}

// ---- Colours, lighting and material ---------------------------------------------------------------

void sceGuMaterial(int components, unsigned int color) {
  // The ambient part also carries the alpha, taken from the top byte; the other parts drop that
  // byte.
  if (components & sce::kGuAmbient) {
    send(cmd::kMaterialAmbient, color & 0xFFFFFF);
    send(cmd::kMaterialAlpha, color >> 24);
  }
  if (components & sce::kGuDiffuse) send(cmd::kMaterialDiffuse, color & 0xFFFFFF);
  if (components & sce::kGuSpecular) send(cmd::kMaterialSpecular, color & 0xFFFFFF);
}
void sceGuColor(unsigned int color) { sceGuMaterial(7, color); }
// The top byte of all four colours is dropped, so the material alpha stays as it was.
void sceGuModelColor(unsigned int emissive, unsigned int ambient, unsigned int diffuse, unsigned int specular) {
  send(cmd::kMaterialEmissive, emissive & 0xFFFFFF);
  send(cmd::kMaterialAmbient, ambient & 0xFFFFFF);
  send(cmd::kMaterialDiffuse, diffuse & 0xFFFFFF);
  send(cmd::kMaterialSpecular, specular & 0xFFFFFF);
}
void sceGuColorMaterial(int components) { send(cmd::kMaterialSource, uint32_t(components) & 7); }
void sceGuAmbient(unsigned int color) {
  send(cmd::kAmbientColour, color & 0xFFFFFF);
  send(cmd::kAmbientAlpha, color >> 24);
}
void sceGuAmbientColor(unsigned int color) {
  send(cmd::kMaterialAmbient, color & 0xFFFFFF);
  send(cmd::kMaterialAlpha, color >> 24);
}
void sceGuSpecular(float power) { sendf(cmd::kSpecularPower, power); }
void sceGuLightMode(int mode) { send(cmd::kLightMode, uint32_t(mode) & 1); }

// Positions take three consecutive commands per light, hence the step of 3: light 2 uses offsets
// 6, 7 and 8. The type has a single command per light.
void sceGuLight(int light, int type, int components, const ScePspFVector3* position) {
  if (light < 0 || light > 3 || !position) return;
  uint8_t p = uint8_t(cmd::kLightPosition0 + 3 * light);
  sendf(p, position->x);
  sendf(p + 1, position->y);
  sendf(p + 2, position->z);
  // The light's computation: diffuse only, diffuse and specular, or powered diffuse.
  uint32_t computation = components == sce::kGuDiffuse ? 0 : components == sce::kGuDiffuseAndSpecular ? 1 : 2;
  send(uint8_t(cmd::kLightType0 + light), (uint32_t(type) & 3) << 8 | computation);
}

// Component bits may be combined; a word is sent for each one that is set.
void sceGuLightColor(int light, int component, unsigned int color) {
  if (light < 0 || light > 3) return;
  uint32_t c = color & 0xFFFFFF;
  if (component & sce::kGuAmbient) send(uint8_t(cmd::kLightAmbient0 + 3 * light), c);
  if (component & sce::kGuDiffuse) send(uint8_t(cmd::kLightDiffuse0 + 3 * light), c);
  if (component & sce::kGuSpecular) send(uint8_t(cmd::kLightSpecular0 + 3 * light), c);
}

void sceGuLightAtt(int light, float constant, float linear, float quadratic) {
  if (light < 0 || light > 3) return;
  uint8_t a = uint8_t(cmd::kLightAttenuation0 + 3 * light);
  sendf(a, constant);
  sendf(a + 1, linear);
  sendf(a + 2, quadratic);
}

// The direction steps by 3 per light, but the exponent and cutoff by 1.
void sceGuLightSpot(int light, const ScePspFVector3* direction, float exponent, float cutoff) {
  if (light < 0 || light > 3 || !direction) return;
  uint8_t d = uint8_t(cmd::kLightDirection0 + 3 * light);
  sendf(d, direction->x);
  sendf(d + 1, direction->y);
  sendf(d + 2, direction->z);
  sendf(uint8_t(cmd::kSpotExponent0 + light), exponent);
  sendf(uint8_t(cmd::kSpotCutoff0 + light), cutoff);
}

void sceGuShadeModel(int mode) { send(cmd::kShadeMode, mode ? 1 : 0); }
// The GE culls by the winding it is told to cull; the library takes the winding of front faces.
void sceGuFrontFace(int order) { send(cmd::kCullFace, order ? 0 : 1); }

// The GE takes the far distance and the reciprocal of the range: near 10 and far 110 send 110 and
// 0.01. Equal distances send 0 rather than divide by zero.
void sceGuFog(float nearZ, float farZ, unsigned int color) {
  float distance = farZ - nearZ;
  send(cmd::kFogColour, color & 0xFFFFFF);
  sendf(cmd::kFogFar, farZ);
  sendf(cmd::kFogRange, distance != 0.0f ? 1.0f / distance : 0.0f);
}

// ---- Tests and blending ---------------------------------------------------------------------------

void sceGuColorFunc(int func, unsigned int color, unsigned int mask) {
  send(cmd::kColourTest, uint32_t(func) & 3);
  send(cmd::kColourReference, color & 0xFFFFFF);
  send(cmd::kColourTestMask, mask & 0xFFFFFF);
}
// Function, reference and mask are packed from the low bits up: 6, 0x80 and 0xFF give 0xFF8006.
void sceGuAlphaFunc(int func, int value, int mask) {
  send(cmd::kAlphaTest, (uint32_t(func) & 7) | (uint32_t(value) & 0xFF) << 8 | (uint32_t(mask) & 0xFF) << 16);
}
void sceGuStencilFunc(int func, int ref, int mask) {
  send(cmd::kStencilTest, (uint32_t(func) & 7) | (uint32_t(ref) & 0xFF) << 8 | (uint32_t(mask) & 0xFF) << 16);
}
void sceGuStencilOp(int fail, int zfail, int zpass) {
  send(cmd::kStencilOp, (uint32_t(fail) & 7) | (uint32_t(zfail) & 7) << 8 | (uint32_t(zpass) & 7) << 16);
}
void sceGuDepthFunc(int func) { send(cmd::kDepthTest, uint32_t(func) & 7); }
// A nonzero mask turns depth writing off.
void sceGuDepthMask(int mask) { send(cmd::kDepthWriteDisable, mask ? 1 : 0); }
// Source factor, destination factor and operation take bits 0, 4 and 8 upwards: 2, 3 and 0 give
// 0x32. Both fixed colours are sent whatever the factors are.
void sceGuBlendFunc(int op, int src, int dest, unsigned int srcfix, unsigned int destfix) {
  send(cmd::kBlendMode, (uint32_t(src) & 15) | (uint32_t(dest) & 15) << 4 | (uint32_t(op) & 7) << 8);
  send(cmd::kBlendFixedA, srcfix & 0xFFFFFF);
  send(cmd::kBlendFixedB, destfix & 0xFFFFFF);
}
void sceGuLogicalOp(int op) { send(cmd::kLogicOp, uint32_t(op) & 15); }
// Set bits protect the matching frame buffer bits from being written; the alpha byte needs its own
// word.
void sceGuPixelMask(unsigned int mask) {
  send(cmd::kColourMask, mask & 0xFFFFFF);
  send(cmd::kAlphaMask, mask >> 24);
}
void sceGuSetDither(const ScePspIMatrix4* m) {
  if (!m) return;
  const ScePspIVector4* rows[4] = {&m->x, &m->y, &m->z, &m->w};
  for (int r = 0; r < 4; ++r) {
    const ScePspIVector4& v = *rows[r];
    // One word per row, four bits per entry in two's complement, so -4 is stored as 0xC.
    send(uint8_t(cmd::kDither0 + r), (uint32_t(v.x) & 15) | (uint32_t(v.y) & 15) << 4 | (uint32_t(v.z) & 15) << 8 |
                                         (uint32_t(v.w) & 15) << 12);
  }
}

// ---- Textures --------------------------------------------------------------------------------------

void sceGuTexMode(int tpsm, int maxmips, int sharedClut, int swizzle) {
  send(cmd::kTextureMode, (uint32_t(swizzle) & 1) | (uint32_t(sharedClut) & 1) << 8 | (uint32_t(maxmips) & 7) << 16);
  send(cmd::kTextureFormat, uint32_t(tpsm) & 15);
  // The flush keeps the GE from using texels cached under the earlier mode.
  send(cmd::kTextureFlush, 0);
}

// Sets one of eight mipmap levels. Sizes go out as exponents and so should be powers of two: 512
// by 256 gives 8 << 8 | 9 = 0x809.
void sceGuTexImage(int level, int width, int height, int tbw, const void* tbp) {
  if (level < 0 || level > 7) return;
  uint32_t address = toConsole(tbp);
  send(uint8_t(cmd::kTextureAddress0 + level), address & 0xFFFFFF);
  send(uint8_t(cmd::kTextureBufferWidth0 + level), upper(address) | (uint32_t(tbw) & 0xFFFF));
  send(uint8_t(cmd::kTextureSize0 + level), uint32_t(log2Floor(height)) << 8 | uint32_t(log2Floor(width)));
  send(cmd::kTextureFlush, 0);
}

void sceGuTexFunc(int tfx, int tcc) {
  G().texFunction = (uint32_t(tfx) & 7) | (uint32_t(tcc) & 1) << 8;
  writeTexFunction();
}
void sceGuTexFilter(int min, int mag) { send(cmd::kTextureFilter, (uint32_t(min) & 7) | (uint32_t(mag) & 1) << 8); }
void sceGuTexWrap(int u, int v) { send(cmd::kTextureWrap, (uint32_t(u) & 1) | (uint32_t(v) & 1) << 8); }
void sceGuTexEnvColor(unsigned int color) { send(cmd::kTextureEnvColour, color & 0xFFFFFF); }
// The bias is sent in sixteenths as a signed byte: -1.5 becomes -24, or 0xE8. Values outside -128
// to 127 are clamped rather than wrapped.
void sceGuTexLevelMode(int mode, float bias) {
  int offset = std::clamp(int(bias * 16.0f), -128, 127);
  send(cmd::kTextureLevel, (uint32_t(mode) & 3) | (uint32_t(offset) & 0xFF) << 16);
}
void sceGuTexSlope(float slope) { sendf(cmd::kTextureSlope, slope); }
void sceGuTexOffset(float u, float v) {
  sendf(cmd::kTexOffsetU, u);
  sendf(cmd::kTexOffsetV, v);
}
void sceGuTexScale(float u, float v) {
  sendf(cmd::kTexScaleU, u);
  sendf(cmd::kTexScaleV, v);
}
// The map mode and the projection map mode share a word, so both are saved and either setter
// resends the pair.
void sceGuTexMapMode(int mode, unsigned int lightU, unsigned int lightV) {
  GuState& g = G();
  g.mapMode = uint32_t(mode) & 3;
  send(cmd::kTextureMapMode, g.projMapMode << 8 | g.mapMode);
  send(cmd::kTextureShadeLights, (lightU & 3) | (lightV & 3) << 8);
}
void sceGuTexProjMapMode(int mode) {
  GuState& g = G();
  g.projMapMode = uint32_t(mode) & 3;
  send(cmd::kTextureMapMode, g.projMapMode << 8 | g.mapMode);
}
void sceGuTexFlush() { send(cmd::kTextureFlush, 0); }
void sceGuTexSync() { send(cmd::kTextureSync, 0); }

void sceGuClutMode(int cpsm, int shift, int mask, int start) {
  send(cmd::kClutFormat, (uint32_t(cpsm) & 3) | (uint32_t(shift) & 31) << 2 | (uint32_t(mask) & 0xFF) << 8 |
                             (uint32_t(start) & 31) << 16);
}
// The load word starts the copy, so both address parts have to come before it.
void sceGuClutLoad(int blocks, const void* cbp) {
  uint32_t address = toConsole(cbp);
  send(cmd::kClutAddress, address & 0xFFFFFF);
  send(cmd::kClutAddressUpper, upper(address));
  send(cmd::kClutLoad, uint32_t(blocks) & 0x3F);
}

// ---- Clearing and drawing --------------------------------------------------------------------------

void sceGuClearColor(unsigned int color) { G().clearColor = color; }
// Saved for the next sceGuClear; nothing is sent here.
void sceGuClearDepth(unsigned int depth) { G().clearDepth = depth & 0xFFFF; }
void sceGuClearStencil(unsigned int stencil) { G().clearStencil = stencil & 0xFF; }

// Clear mode draws one sprite over the drawing area: its colour gives the colour and, in its alpha,
// the stencil value; its depth the depth.
void sceGuClear(int flags) {
  GuState& g = G();
  // Field order and sizes must match the vertex type passed to drawPrimitive below; pad brings the
  // vertex to 12 bytes, a multiple of the colour's alignment.
  struct Vertex {
    uint32_t colour;
    int16_t x, y, z, pad;
  };
  // The vertices live in the list itself, so they last until the GE reads them. Without an open
  // list there is nothing to clear.
  auto* v = static_cast<Vertex*>(sceGuGetMemory(2 * sizeof(Vertex)));
  if (!v) return;
  // The alpha byte of the clear colour gives way to the stencil value.
  uint32_t colour = (g.clearColor & 0xFFFFFF) | g.clearStencil << 24;
  int width = g.drawWidth ? std::min(g.drawWidth, 1024) : 480;
  // The cast keeps the 16-bit pattern, so depth 0xFFFF is stored as -1.
  v[0] = {colour, 0, 0, int16_t(g.clearDepth), 0};
  v[1] = {colour, int16_t(std::min(width, g.dispW)), int16_t(g.dispH), int16_t(g.clearDepth), 0};
  // Bit 0 turns clear mode on and the flags go in bits 8-10: flags 5 give 0x501.
  send(cmd::kClearMode, (uint32_t(flags) & 7) << 8 | 1);
  drawPrimitive(sce::kGuSprites, sce::kGuColor8888 | sce::kGuVertex16Bit | sce::kGuTransform2D, 2, nullptr, v);
  // Without this, later primitives would be drawn in clear mode too.
  send(cmd::kClearMode, 0);
}

void sceGuDrawArray(int prim, int vtype, int count, const void* indices, const void* vertices) {
  drawPrimitive(prim, vtype, count, indices, vertices);
}

// The GE moves its vertex (or index) address past the vertices each primitive used, so the
// following primitives need only their PRIM word.
void sceGuDrawArrayN(int prim, int vtype, int count, int n, const void* indices, const void* vertices) {
  // The first primitive is drawn outside the loop, so a count of zero has to leave here.
  if (n <= 0) return;
  drawPrimitive(prim, vtype, count, indices, vertices);
  for (int i = 1; i < n; ++i) send(cmd::kPrimitive, uint32_t(prim & 7) << 16 | uint32_t(count & 0xFFFF));
}

// These sizes hold for later sceGuDrawSprite calls until changed: texture width and height, then
// screen width and height.
void sceGuSpriteMode(int tw, int th, int sw, int sh) {
  GuState& g = G();
  g.sprite[0] = tw;
  g.sprite[1] = th;
  g.sprite[2] = sw;
  g.sprite[3] = sh;
}

void sceGuDrawSprite(int x, int y, int z, int u, int v, int flip, int rotation) {
  (void)rotation;  // sprites are drawn upright; nothing asks for a rotated sprite
  const GuState& g = G();
  // Texture coordinates come before the position, matching the vertex type used below.
  struct Vertex {
    int16_t u, v, x, y, z;
  };
  auto* vert = static_cast<Vertex*>(sceGuGetMemory(2 * sizeof(Vertex)));
  if (!vert) return;
  int u0 = u, u1 = u + g.sprite[0], v0 = v, v1 = v + g.sprite[1];
  // Swapping the edges mirrors the image: u 16 with width 32 spans 16 to 48, or 48 to 16 when
  // flipped. Bit 0 flips across and bit 1 flips down.
  if (flip & 1) std::swap(u0, u1);
  if (flip & 2) std::swap(v0, v1);
  // Two opposite corners define the sprite.
  vert[0] = {int16_t(u0), int16_t(v0), int16_t(x), int16_t(y), int16_t(z)};
  vert[1] = {int16_t(u1), int16_t(v1), int16_t(x + g.sprite[2]), int16_t(y + g.sprite[3]), int16_t(z)};
  drawPrimitive(sce::kGuSprites, sce::kGuTexture16Bit | sce::kGuVertex16Bit | sce::kGuTransform2D, 2, nullptr, vert);
}

// Queues a block copy as list commands, so it happens when the GE reaches them and not during this
// call.
void sceGuCopyImage(int psm, int sx, int sy, int width, int height, int srcw, const void* src, int dx, int dy,
                    int destw, void* dest) {
  uint32_t s = toConsole(src), d = toConsole(dest);
  send(cmd::kTransferSource, s & 0xFFFFFF);
  send(cmd::kTransferSourceWidth, (s >> 8 & 0xFF0000) | (uint32_t(srcw) & 0xFFFF));
  send(cmd::kTransferSourcePosition, (uint32_t(sy) & 0x3FF) << 10 | (uint32_t(sx) & 0x3FF));
  send(cmd::kTransferDestination, d & 0xFFFFFF);
  send(cmd::kTransferDestinationWidth, (d >> 8 & 0xFF0000) | (uint32_t(destw) & 0xFFFF));
  send(cmd::kTransferDestinationPosition, (uint32_t(dy) & 0x3FF) << 10 | (uint32_t(dx) & 0x3FF));
  // Sizes are sent less one, so 480 by 272 is packed as 271 << 10 | 479.
  send(cmd::kTransferSize, (uint32_t(height - 1) & 0x3FF) << 10 | (uint32_t(width - 1) & 0x3FF));
  // Starts the copy, so it comes last; the argument selects 32-bit pixels, and other formats are
  // copied as 16-bit.
  send(cmd::kTransferStart, psm == sce::kGuPsm8888 ? 1 : 0);
}

void sceGuSetMatrix(int type, const ScePspFMatrix4* m) {
  if (!m) return;
  const float* f = &m->x.x;
  static const uint8_t select[4] = {cmd::kProjectionNumber, cmd::kViewNumber, cmd::kWorldNumber, cmd::kTexGenNumber};
  if (type < 0 || type > 3) return;
  // Restarts the matrix at its first element; the GE then moves on by one with each data word.
  send(select[type], 0);
  // Relies on each matrix's data command directly following its number command.
  uint8_t data = uint8_t(select[type] + 1);
  // The projection takes all 16 values; the other matrices take 12, leaving out the fourth column.
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < (type == 0 ? 4 : 3); ++col) sendf(data, f[row * 4 + col]);
}
