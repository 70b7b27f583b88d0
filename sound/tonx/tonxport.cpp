/*
 * Plays notes and waves as units, each on one or two voices, and turns their parameters into level
 * and pitch commands. A command finds its port and starts, releases, fades or frees units. A time
 * step then reads voice states, moves play positions, runs fades and modulators, and sends levels
 * or pitch where something changed. Ports, units and fades come from fixed pools and move between
 * linked lists under one shared module state, so init must succeed before a port can be opened.
 */
#include "sound/tonx/tonxport.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>

#include "sound/tonx/tonxpsp.h"
#include "sound/tonx/tonxres.h"
#include "sound/tonx/tonxsnd.h"
#include "sound/tonx/tonxvo.h"

namespace {

constexpr const char* kUnit = "tonxport";
// Parameters 13 to 36 address a unit's 24 raw words, four modulators of six words; number 12
// belongs to neither range.
constexpr int kRawFirst = 13;
constexpr int kRawLast = 36;
// Bits 2 to 11, one per block parameter, so that a new unit's first update sends both levels and
// pitch.
constexpr uint16_t kAllChanges = 0x0ffc;
constexpr uint16_t kLevelBits = 0x00fc;  // parameters 2..7
// Parameters 8, 9 and 11; a change of parameter 10 alone sends no pitch command.
constexpr uint16_t kPitchBits = 1u << 8 | 1u << 9 | 1u << 11;

// Volume and expression are fractions of 128, while pan and bend are centred on 64.
struct Channel {
  uint8_t bank;
  uint8_t program;
  uint8_t volume;
  uint8_t expression;
  uint8_t pan;
  uint8_t bend;
};
constexpr Channel kDefaultChannel{0, 0, 128, 128, 64, 64};

struct Fade;

// One playing wave. Its slot links put it either in its port's list or in the free list, and its
// gains are fixed point with 4096 as one.
struct Unit : tonxSlot {
  // The top byte holds the channel; several units share a key when a note matches several regions.
  int32_t key;
  uint8_t channel;
  int port;
  tonxSlot fades;
  const uint8_t* region;
  tonxResWave wave;
  const uint8_t* markers;
  int markerCount;
  // Holds one use of the resource from startWave until freeUnit; negative means there is none to
  // give back.
  int16_t resource;
  uint8_t voiceCount;
  // -1 marks an entry whose voice was stolen or handed back, so it must be tested before a command
  // is sent.
  int16_t voices[2];
  int64_t position;
  int level;
  int pan;
  int dry;
  int wet;
  int leftGain;
  int rightGain;
  // 4096 stands for 44100 Hz before region tuning; a 22050 Hz wave starts at 2048.
  int basePitch;
  // With 2 the levels go out as computed; other values square them first.
  uint8_t levelMode;
  uint8_t passedOn;
  // Bend ranges in notes: a full bend of 4096 with 12 gives 4096 * 12 >> 5 = 1536, twelve notes of
  // 128 pitch steps.
  uint8_t bendDown;
  uint8_t bendUp;
  tonxUnitParams params;
  // Position of each modulator within its cycle, as a fraction of one.
  float phases[4];
  uint32_t state;
};

// A linear ramp of one parameter. The ends are kept twice: 16 bits serve the block parameters, but
// raw words need all 32.
struct Fade : tonxSlot {
  tonxUnitParams* params;
  int16_t index;
  int16_t target;
  int16_t start;
  int32_t rawTarget;
  int32_t rawStart;
  // In seconds, already scaled by the port's and the unit's speed.
  float elapsed;
  float duration;
};

struct Port : tonxSlot {
  uint32_t state;
  int owner;
  // Only kind 1 applies the channel controls to levels and pitch.
  int kind;
  tonxSlot units;
  Channel channels[16];
  // One bit per channel, kept until an unpaused step has shown it to the units.
  uint16_t levelChanged;
  uint16_t pitchChanged;
};

// The lists are rings that end at the address of their head, so an empty list is one whose head
// points to itself.
struct Module {
  Port* ports;
  int portCount;
  Unit* units;
  int unitCount;
  Fade* fades;
  int fadeCount;
  tonxSlot usedPorts;
  tonxSlot freePorts;
  tonxSlot freeUnits;
  tonxSlot freeFades;
};
Module port;

// Modulator waveforms: one cycle in 128 steps, the 129th entry closing the cycle.
struct Waveforms {
  int table[5][129];
  Waveforms() {
    for (int k = 0; k <= 128; ++k) {
      table[0][k] = static_cast<int>(std::floor(4096.0 * std::sin(2.0 * M_PI * k / 128.0)));
      // Climbs to 4032 at step 63, drops to -4096 at step 64 and returns to 0 at step 128.
      const int saw = k == 128 ? 0 : (k < 64 ? k * 64 : (k - 128) * 64);
      table[1][k] = saw;
      table[2][k] = -saw;
      // Peaks at 4096 on step 32, crosses zero at 64 and bottoms at -4096 on step 96.
      table[3][k] = k <= 32 ? k * 128 : (k <= 96 ? (64 - k) * 128 : (k - 128) * 128);
      table[4][k] = (k < 64 || k == 128) ? 4096 : -4096;
    }
  }
};
const Waveforms waveforms;

Port* findPort(int id) { return tonxSlotFind(port.ports, port.portCount, id); }

template <typename F>
void eachUnit(Port* p, F f) {
  // The next link is read before the call, so the callback may free the unit it receives, but it
  // must leave the following one in the list.
  for (tonxSlot* s = p->units.next; s != &p->units;) {
    tonxSlot* next = s->next;
    f(static_cast<Unit*>(s));
    s = next;
  }
}

// Parameters that are added default to 0, those that multiply to 4096, so an absent one changes
// nothing.
int defaultValue(int index) {
  return index == TONX_PARAM_PAN || index == TONX_PARAM_BEND || index == TONX_PARAM_PITCH_OFFSET ? 0 : 4096;
}

int value(const tonxParamBlock& b, int index) {
  return tonxParamHas(&b, index) ? b.value[index] : defaultValue(index);
}

// Most parameters stop at their limits, but pan wraps round: 5000 becomes 5000 - 8192 = -3192.
int clampTarget(int index, int v) {
  switch (index) {
    case TONX_PARAM_VOLUME: case TONX_PARAM_DRY: case TONX_PARAM_WET: return std::clamp(v, 0, 4096);
    case TONX_PARAM_PAN: return ((v + 4096) & 0x1fff) - 4096;
    case TONX_PARAM_PITCH: case TONX_PARAM_SPEED: return std::clamp(v, 1, 16384);
    case TONX_PARAM_PITCH_OFFSET: return std::clamp(v, -6144, 6144);
    case TONX_PARAM_LEFT: case TONX_PARAM_RIGHT: case TONX_PARAM_BEND: return std::clamp(v, -4096, 4096);
    default: return v;
  }
}

void freeFade(Fade* f) {
  tonxSlotUnlink(f);
  f->flags = 0;
  tonxSlotAppend(&port.freeFades, f);
}

// Writes the exact target before the slot goes back, so ending a fade early still leaves the
// parameter at its goal.
void finishFade(Fade* f) {
  tonxPortSetParam(f->params, f->index, f->index >= kRawFirst ? f->rawTarget : f->target);
  freeFade(f);
}

// The hook goes first: once released, the voice can pass to another user, and its later theft must
// not reach this unit.
void giveUpVoice(Unit* u, int i) {
  if (u->voices[i] < 0) return;
  tonxVoSetHook(u->voices[i], nullptr, nullptr);
  tonxPspVoiceRelease(u->voices[i]);
  u->voices[i] = -1;
}

// Stops and returns the voices, completes the fades and drops the resource use before the slot is
// recycled. The fades must go while the unit is still intact, because finishing one writes into
// the unit's parameters.
void freeUnit(Unit* u) {
  for (int i = 0; i < u->voiceCount; ++i) {
    if (u->voices[i] >= 0) tonxPspVoiceCommand(u->voices[i], TONX_VOICE_STOP, nullptr, 0);
    giveUpVoice(u, i);
  }
  while (u->fades.next != &u->fades) finishFade(static_cast<Fade*>(u->fades.next));
  if (u->resource >= 0) tonxResUnuse(u->resource);
  tonxSlotUnlink(u);
  u->flags = 0;
  tonxSlotAppend(&port.freeUnits, u);
}

// Without `final` the unit keeps its voices and follows them until they end. With it, the release
// plays out on its own, and the next unpaused step finds no allocated voice and frees the unit.
void keyOff(Unit* u, bool final) {
  for (int i = 0; i < u->voiceCount; ++i) {
    if (u->voices[i] < 0) continue;
    tonxPspVoiceCommand(u->voices[i], TONX_VOICE_RELEASE, nullptr, 0);
    if (final) giveUpVoice(u, i);
  }
}

// A voice of `u` went to another user: forget it and silence the same key's other units.
void stealHook(int voice, void* argument) {
  auto* u = static_cast<Unit*>(argument);
  for (int i = 0; i < u->voiceCount; ++i) {
    if (u->voices[i] == voice) u->voices[i] = -1;
  }
  Port* p = findPort(u->port);
  if (p == nullptr) return;
  // Only voices are dropped here and no unit is unlinked, so a start or list walk in progress
  // keeps valid pointers. A later step frees the units left without an allocated voice.
  eachUnit(p, [u](Unit* other) {
    if (other == u || other->key != u->key) return;
    for (int i = 0; i < other->voiceCount; ++i) {
      if (other->voices[i] < 0) continue;
      tonxPspVoiceCommand(other->voices[i], TONX_VOICE_STOP, nullptr, 0);
      giveUpVoice(other, i);
    }
  });
}

struct VoiceRequest {
  int priority;
  // 0 for a sound outside any group; otherwise it combines group and resource as built in
  // regionNote.
  uint32_t owner;
  int mode;
  int limit;
  // Goes into the start record unless the wave's kind is 4, which passes its bit rate instead.
  int noiseClock;
};

void initUnit(Unit* u, Port* p, int key, int resource) {
  // The index identifies the slot in its pool and must survive the clearing below.
  const int index = u->index;
  *u = Unit{};
  u->prev = u->next = u;
  u->index = index;
  u->flags = TONX_SLOT_USED;
  u->key = key;
  // The unsigned cast keeps a key with its top bit set from shifting in sign bits; key 0x03000040
  // gives channel 3.
  u->channel = static_cast<uint8_t>(static_cast<uint32_t>(key) >> 24);
  u->port = p->index;
  tonxSlotHeadInit(&u->fades);
  u->resource = static_cast<int16_t>(resource);
  u->voices[0] = u->voices[1] = -1;
  u->level = u->dry = u->wet = u->leftGain = u->rightGain = 4096;
  u->bendDown = u->bendUp = 12;
  u->params.block.change = kAllChanges;
  // The six words of a modulator are target, waveform, phase offset, depth, rate and cycle length.
  // Depth stays 0 here, which leaves it idle.
  for (int m = 0; m < 4; ++m) {
    u->params.raw[6 * m + 4] = 4096;  // rate
    u->params.raw[6 * m + 5] = 1000;  // cycle length in milliseconds
  }
}

// Starts one unit playing a wave of `resource`; null when no unit could be started.
Unit* startWave(Port* p, int key, int resource, int wave, const VoiceRequest& request) {
  const tonxResBody* body = nullptr;
  const uint8_t* entry = tonxResFindWave(resource, wave, &body);
  if (entry == nullptr) return nullptr;
  const tonxResWave w = tonxResReadWave(entry);
  // With this flag every channel of the wave gets its own voice; otherwise one voice is told the
  // channel count.
  const bool perChannel = w.flags & 1;
  if (perChannel && (w.channels < 1 || w.channels > 2)) return nullptr;  // a unit carries at most two voices
  const int voiceCount = perChannel ? w.channels : 1;
  // The slot is only looked at here. It stays in the free list until the voices are secured, so
  // the failure paths below need not return it.
  tonxSlot* slot = port.freeUnits.next;
  if (slot == &port.freeUnits) {
    TONX_WARNING(kUnit, "empty port unit\n");
    return nullptr;
  }
  auto* u = static_cast<Unit*>(slot);
  const int category = tonxSndGetCategoryOf(p->owner);
  int voices[2] = {-1, -1};
  for (int i = 0; i < voiceCount; ++i) {
    voices[i] = tonxVoiceAllocForUnit(w.kind, body->source, category, request.priority, request.owner, request.mode,
                                      request.limit);
    if (voices[i] < 0) {
      // Hands back the voices taken before the failure, since no unit exists yet to own them.
      for (int k = 0; k < i; ++k) tonxPspVoiceRelease(voices[k]);
      return nullptr;
    }
  }
  // The second allocation can yield the voice the first one just got; it is then held once and
  // must be released once.
  if (voiceCount == 2 && voices[0] == voices[1]) {
    TONX_WARNING(kUnit, "empry port voice\n");
    tonxPspVoiceRelease(voices[0]);
    return nullptr;
  }
  // Unlinking must come before initUnit, which overwrites the links.
  tonxSlotUnlink(u);
  initUnit(u, p, key, resource);
  tonxResUse(resource);
  tonxSlotAppend(&p->units, u);
  p->state |= TONX_PORT_ACTIVE;
  u->voiceCount = static_cast<uint8_t>(voiceCount);
  for (int i = 0; i < voiceCount; ++i) {
    u->voices[i] = static_cast<int16_t>(voices[i]);
    // From here on a theft of the voice is reported to this unit, which would otherwise go on
    // commanding another user's voice.
    tonxVoSetHook(voices[i], stealHook, u);
    const tonxPspStartRecord start{p->owner,        w.kind,          perChannel ? 1 : w.channels,
                                   w.kind == 4 ? static_cast<int>(w.bitRate) : request.noiseClock,
                                   w.streamSize,    w.voiceOffset[i], w.loopStart,
                                   w.waveSize,      body,            -1};
    tonxPspVoiceCommand(voices[i], TONX_VOICE_START, &start, 0);
  }
  u->wave = w;
  u->position = w.firstSample;
  u->leftGain = w.leftGain;
  u->rightGain = w.rightGain;
  u->basePitch = static_cast<int>(int64_t{w.rate} * 4096 / 44100);
  if (w.flags & 4) u->markers = tonxResGetWaveMarkerTop(resource, wave, &u->markerCount);
  return u;
}

bool lostVoice(const Unit* u) {
  for (int i = 0; i < u->voiceCount; ++i) {
    if (u->voices[i] < 0) return true;
  }
  return false;
}

// Starts one unit for every region whose key range holds the note. The note is all or nothing: one
// failed start or lost voice frees all units started here.
void regionNote(Port* p, int key, int resource, int set, int note, int level) {
  // This extra use keeps the resource held while the regions are read, even if the units started
  // from it are freed again.
  if (!tonxResUse(resource)) return;
  int count = 0;
  const uint8_t* g = tonxResFindRgn(resource, set, &count);
  Unit* started[128];
  int n = 0;
  bool failed = false;
  // Regions differ in size, so each record gives the distance to the next.
  for (int k = 0; g != nullptr && k < count && !failed; ++k, g += tonxResReadRegion(g).size) {
    const tonxResRegion r = tonxResReadRegion(g);
    if (note < r.lowKey || note > r.highKey) continue;
    // Group 5 of resource 2 gives 0x01020005, so equal group numbers in different resources stay
    // apart.
    const uint32_t owner = r.group > 0 ? static_cast<uint32_t>(r.group) | static_cast<uint32_t>(resource) << 16 | 1u << 24 : 0;
    const VoiceRequest request{r.priority, owner, r.stealMode, r.limit, (r.flags & 4) ? r.rootKey : 0};
    // A matching region beyond the 128 that `started` can hold counts as a failure of the whole
    // note.
    Unit* u = n < 128 ? startWave(p, key, resource, static_cast<int>(r.waveIndex), request) : nullptr;
    if (u == nullptr) {
      failed = true;
      break;
    }
    started[n++] = u;
    for (int i = 0; i < u->voiceCount; ++i) {
      // The first envelope word travels as the pointer's value, not as an address, and the second
      // as the integer argument.
      tonxPspVoiceCommand(u->voices[i], TONX_VOICE_ENVELOPE, reinterpret_cast<const void*>(uintptr_t{r.envelope1}),
                          r.envelope2);
    }
    // This flag decides how the two shared fields are read: as volume and pan, or as left and
    // right gains that scale the wave's own.
    if (r.flags & 1) {
      u->level = r.volumeOrLeft * level >> 12;
      u->pan = r.panOrRight;
    } else {
      u->level = level;
      u->leftGain = u->wave.leftGain * r.volumeOrLeft >> 12;
      u->rightGain = u->wave.rightGain * r.panOrRight >> 12;
    }
    u->dry = r.dry;
    u->wet = r.wet;
    const int64_t scaled = int64_t{u->basePitch} * r.pitchFactor >> 12;
    // One note is 128 pitch steps: note 72 on root key 60 without fine tuning asks for (72 - 60) *
    // 128 = 1536 steps.
    u->basePitch = static_cast<int>(scaled * tonxSysPitchToRatio(note * 128 + r.fineTune - r.rootKey * 128) >> 12);
    u->levelMode = r.levelMode;
    u->passedOn = r.passedOn;
    u->bendDown = r.bendDown;
    u->bendUp = r.bendUp;
    u->region = g;
  }
  // Starting a later region may steal a voice from an earlier one, which shows only after all
  // starts are done.
  for (int i = 0; i < n && !failed; ++i) failed = lostVoice(started[i]);
  if (failed) {
    for (int i = 0; i < n; ++i) freeUnit(started[i]);
  }
  tonxResUnuse(resource);
}

void freeKey(Port* p, int key) {
  eachUnit(p, [key](Unit* u) {
    if (u->key == key) freeUnit(u);
  });
}

// Takes a position from 0 to 4095: the upper bits pick one of 128 steps, the low five interpolate
// to the next. On table 1, position 48 gives 64 + (64 * 16 >> 5) = 96.
int modulatorValue(int waveform, int position) {
  const int* t = waveforms.table[waveform];
  const int i = position >> 5;
  return t[i] + (((t[i + 1] - t[i]) * (position & 31)) >> 5);
}

// Applies the unit's modulators to the combined block and a working copy of the raw area.
void applyModulators(Unit* u, tonxParamBlock& b, int32_t raw[24]) {
  // Modulators run in order on the same working copy, so one can change the depth of a later one:
  // target 22 is raw word 9, the depth of modulator 1.
  for (int m = 0; m < 4; ++m) {
    const int32_t* mod = raw + 6 * m;
    const int depth = mod[3];
    const int waveform = mod[1];
    if (depth == 0 || waveform < 0 || waveform > 4) continue;
    // The double remainder keeps a negative phase offset in range; a sum of -100 becomes 3996.
    const int position = static_cast<int>(((mod[2] + int64_t(u->phases[m] * 4096.0f)) % 4096 + 4096) % 4096);
    // A depth is a raw word of the data: the products are taken in 64 bits so that no depth
    // overflows them (the pitch saturates in its conversion).
    const int64_t mv = int64_t{depth} * modulatorValue(waveform, position) >> 12;
    const int target = mod[0];
    // Targets 5, 8 and 11 are shifted by the modulator. Pitch and rate targets are scaled by a
    // ratio, where a swing of 4096 means 3072 pitch steps. The rest are multiplied: at depth 4096
    // the factor runs from 0 at the wave's bottom to 4096 at its top.
    auto apply = [&](int x) -> int64_t {
      if (target == 5 || target == 8 || target == 11) return int64_t{x} + mv;
      if (target == 9 || target == 10 || target == 17 || target == 23 || target == 29 || target == 35) {
        const int pitch = static_cast<int>(std::clamp<int64_t>(mv * 3072 >> 12, INT32_MIN, INT32_MAX));
        return int64_t{x} * tonxSysPitchToRatio(pitch) >> 12;
      }
      return int64_t{x} * (((mv + 4096) >> 1) - depth + 4096) >> 12;
    };
    const bool scaled = target == 2 || target == 3 || target == 4 || target == 6 || target == 7 || target == 16 ||
                        target == 22 || target == 28 || target == 34;
    const bool pitchLike = target == 5 || target == 8 || target == 11 || target == 9 || target == 10 ||
                           target == 17 || target == 23 || target == 29 || target == 35;
    if (!scaled && !pitchLike) continue;
    // A result past its word holds at the word's end rather than wrapping round.
    if (target >= kRawFirst) {
      const int64_t x = apply(raw[target - kRawFirst]);
      raw[target - kRawFirst] = static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX));
    } else {
      // An absent parameter is modulated from its default. The present bit then makes the senders
      // read it, and the change bit makes them run in this step.
      b.value[target] = static_cast<int16_t>(std::clamp<int64_t>(apply(value(b, target)), INT16_MIN, INT16_MAX));
      b.present |= 1u << target;
      b.change |= 1u << target;
    }
  }
}

// Multiplies the unit's level by block, channel and side gains, then sends the result to the
// voices still held. Products are taken in 64 bits and shifted back after each factor.
void sendLevels(Unit* u, const Port* p, const tonxParamBlock& b) {
  int64_t a = u->level;
  if (tonxParamHas(&b, TONX_PARAM_VOLUME)) a = a * b.value[TONX_PARAM_VOLUME] >> 12;
  const Channel& ch = p->channels[u->channel & 15];
  if (p->kind == 1) {
    // Channel factors use 128 as one: a volume of 64 turns a level of 4096 into 2048.
    a = tonxSndChannelVolume(p->owner, u->channel) * ((ch.expression * (a * ch.volume >> 7)) >> 7) >> 7;
  }
  int64_t left = tonxParamHas(&b, TONX_PARAM_LEFT) ? a * b.value[TONX_PARAM_LEFT] >> 12 : a;
  int64_t right = tonxParamHas(&b, TONX_PARAM_RIGHT) ? a * b.value[TONX_PARAM_RIGHT] >> 12 : a;
  left = left * u->leftGain >> 12;
  right = right * u->rightGain >> 12;
  int pan = u->pan + (tonxParamHas(&b, TONX_PARAM_PAN) ? b.value[TONX_PARAM_PAN] : 0);
  // Channel pan 0, 64 and 128 become -1024, 0 and 1024, added to the unit's and the block's pan.
  if (p->kind == 1) pan += ch.pan * 16 - 1024;
  int64_t dry = tonxParamHas(&b, TONX_PARAM_DRY) ? int64_t{u->dry} * b.value[TONX_PARAM_DRY] >> 12 : u->dry;
  int64_t wet = tonxParamHas(&b, TONX_PARAM_WET) ? int64_t{u->wet} * b.value[TONX_PARAM_WET] >> 12 : u->wet;
  if (u->levelMode != 2) {
    // Squares the level but keeps its sign: 2048 becomes 1024, and -2048 becomes -1024.
    for (int64_t* x : {&left, &right, &dry, &wet}) *x = (*x < 0 ? -1 : 1) * (*x * *x >> 12);
  }
  for (int i = 0; i < u->voiceCount; ++i) {
    if (u->voices[i] < 0) continue;
    const tonxPspLevels levels{static_cast<int>(left), static_cast<int>(right), pan, static_cast<int>(dry),
                               static_cast<int>(wet),  i,                       u->voiceCount};
    tonxPspVoiceCommand(u->voices[i], TONX_VOICE_LEVELS, &levels, 0);
  }
}

// Multiplies the base pitch by each ratio in turn, with 4096 leaving it unchanged, and sends the
// same result to the voices still held.
void sendPitch(Unit* u, const Port* p, const tonxParamBlock& b) {
  int64_t ratio = u->basePitch;
  if (tonxParamHas(&b, TONX_PARAM_PITCH)) ratio = ratio * b.value[TONX_PARAM_PITCH] >> 12;
  if (tonxParamHas(&b, TONX_PARAM_PITCH_OFFSET)) ratio = ratio * tonxSysPitchToRatio(b.value[TONX_PARAM_PITCH_OFFSET]) >> 12;
  int bend = tonxParamHas(&b, TONX_PARAM_BEND) ? b.value[TONX_PARAM_BEND] : 0;
  // Channel bend 64 is the centre and adds 0; 128 adds a full 4096.
  if (p->kind == 1) bend += p->channels[u->channel & 15].bend * 64 - 4096;
  if (bend != 0) ratio = ratio * tonxSysPitchToRatio(bend * (bend < 0 ? u->bendDown : u->bendUp) >> 5) >> 12;
  for (int i = 0; i < u->voiceCount; ++i) {
    if (u->voices[i] >= 0) tonxPspVoiceCommand(u->voices[i], TONX_VOICE_PITCH, nullptr, static_cast<intptr_t>(ratio));
  }
}

// Moves the play position by what the first voice played, raising markers and loop signals.
void advancePosition(Unit* u) {
  int64_t remaining = u->voices[0] >= 0 ? tonxVoGetPlayedDelta(u->voices[0]) : 0;
  const bool loops = u->wave.loopStart >= 0;
  const Port* p = findPort(u->port);
  const int owner = p != nullptr ? p->owner : -1;
  while (remaining > 0) {
    const bool beforeEnd = loops && u->position < u->wave.loopEnd;
    // A piece stops at the loop end so that markers are tested along the path really played. At
    // position 900, with a loop from 200 to 1000, 250 samples run to 1000 and then from 200 to
    // 350.
    const int64_t piece = beforeEnd ? std::min<int64_t>(remaining, u->wave.loopEnd - u->position) : remaining;
    const int64_t from = u->position;
    const int64_t to = from + piece;
    for (int k = 0; k < u->markerCount; ++k) {
      const tonxResMarker marker = tonxResReadMarker(u->resource, u->markers + 12 * k);
      // The end of a piece is excluded, so a marker lying on a border between two pieces is not
      // raised twice.
      if (marker.position >= from && marker.position < to) tonxSndRaiseMarker(owner, k);
    }
    u->position = to;
    remaining -= piece;
    if (beforeEnd && u->position >= u->wave.loopEnd) {
      u->position = u->wave.loopStart;
      u->state |= TONX_SND_SYNC;
    }
  }
}

void stepFades(Unit* u, float t) {
  for (tonxSlot* s = u->fades.next; s != &u->fades;) {
    auto* f = static_cast<Fade*>(s);
    // Moved on before the fade can be finished, which would relink this slot into the free list.
    s = s->next;
    f->elapsed += t;
    if (f->elapsed > f->duration) {
      finishFade(f);
      continue;
    }
    const bool raw = f->index >= kRawFirst;
    // Doubles hold 32-bit raw words exactly. A fade from 0 to 4096 over 0.5 seconds stands at 1024
    // after 0.125 seconds.
    const double from = raw ? f->rawStart : f->start;
    const double to = raw ? f->rawTarget : f->target;
    tonxPortSetParam(f->params, f->index, static_cast<int>(from + (to - from) * f->elapsed / f->duration));
  }
}

void advancePhases(Unit* u, float t) {
  for (int m = 0; m < 4; ++m) {
    const int32_t* mod = u->params.raw + 6 * m;
    if (mod[3] == 0 || mod[5] <= 0) continue;  // no depth, or no cycle length to step by
    // Rate 4096 runs one cycle per cycle length: with 1000 ms, a step of 0.25 seconds adds a
    // quarter. Taking off the floor keeps just the fraction, also for a negative rate.
    const float phase = u->phases[m] + t * mod[4] / 4096.0f * 1000.0f / mod[5];
    u->phases[m] = phase - std::floor(phase);
  }
}

void stepUnit(Unit* u, Port* p, float t, const tonxParamBlock* owner) {
  u->state = 0;
  for (int i = 0; i < u->voiceCount; ++i) {
    if (u->voices[i] >= 0) u->state |= tonxVoGetState(u->voices[i]);
  }
  if (u->state & TONX_VO_SOUNDING) u->state |= 0x40;
  // Runs before the end test so that markers passed in the last stretch are still raised for a
  // unit about to be freed.
  advancePosition(u);
  if (!(u->state & TONX_VO_ALLOCATED) || (u->state & TONX_VO_ENDED)) {
    freeUnit(u);
    return;
  }
  p->state |= u->state & 0x160;
  // Unit speed scales the time seen by fades and modulators, not the pitch.
  const float ut = tonxParamHas(&u->params.block, TONX_PARAM_SPEED) ? t * u->params.block.value[TONX_PARAM_SPEED] / 4096.0f : t;
  // Fades write into the unit's block, so they must run before it is tested for changes and
  // combined below.
  stepFades(u, ut);
  advancePhases(u, ut);
  const uint16_t channelBit = static_cast<uint16_t>(1u << (u->channel & 15));
  const bool channelLevels = p->kind == 1 && (p->levelChanged & channelBit);
  const bool channelPitch = p->kind == 1 && (p->pitchChanged & channelBit);
  bool modulated = false;
  for (int m = 0; m < 4; ++m) modulated = modulated || u->params.raw[6 * m + 3] != 0;
  const uint16_t ownerChange = owner != nullptr ? owner->change : 0;
  // Steady units send nothing; a modulator with depth makes the unit update at every unpaused
  // step.
  if (!(ownerChange || u->params.block.change || channelLevels || channelPitch || modulated)) return;
  tonxParamBlock b{};
  if (owner != nullptr) tonxParamTakePresent(&b, owner);
  b.change = ownerChange;
  tonxParamCombine(&b, &u->params.block);
  int32_t raw[24];
  // Modulation works on a copy, otherwise its result would feed into the next step and build up.
  std::copy(u->params.raw, u->params.raw + 24, raw);
  applyModulators(u, b, raw);
  if ((b.change & kLevelBits) || channelLevels) sendLevels(u, p, b);
  if ((b.change & kPitchBits) || channelPitch) sendPitch(u, p, b);
  // The owner's change bits are left alone here, because the port's other units still have to see
  // them.
  u->params.block.change = 0;
}

void stepPort(Port* p, float t) {
  // These bits are gathered afresh from the units on each step.
  p->state &= ~0x160u;
  const tonxParamBlock* owner = tonxSndGetPortBlock(p->owner);
  if (p->state & TONX_PORT_PAUSED) {
    eachUnit(p, [p, owner](Unit* u) {
      p->state |= u->state & 0x160;
      // Keeps the owner's changes pending in each unit, so they are sent at the first step after
      // the pause.
      if (owner != nullptr) u->params.block.change |= owner->change;
    });
    return;
  }
  if (owner != nullptr && tonxParamHas(owner, TONX_PARAM_SPEED)) t = t * owner->value[TONX_PARAM_SPEED] / 4096.0f;
  eachUnit(p, [p, t, owner](Unit* u) { stepUnit(u, p, t, owner); });
  // Cleared only after all units were stepped, as several can share a channel. The paused path
  // returns earlier and keeps the bits.
  p->levelChanged = p->pitchChanged = 0;
  if (p->units.next == &p->units) p->state &= ~TONX_PORT_ACTIVE;
}

void setChannel(Port* p, int channel, int item, int v) {
  if (channel < 0 || channel > 15) return;
  Channel& ch = p->channels[channel];
  // 127, the top of a 7-bit control, is raised to 128 so that full volume is exactly one.
  const auto byte = [](int x) { return static_cast<uint8_t>(std::clamp(x == 127 ? 128 : x, 0, 255)); };
  switch (item) {
    case 0: ch.bank = static_cast<uint8_t>(std::clamp(v, 0, 3)); break;
    case 1: ch.program = static_cast<uint8_t>(std::clamp(v, 0, 255)); break;
    case 2: ch.volume = byte(v); break;
    case 3: ch.expression = byte(v); break;
    case 4: ch.pan = byte(v); break;
    case 5: ch.bend = byte(v); break;
    default: return;
  }
  // Bank and program set no bit, since they matter only when the next note is started.
  if (item >= 2 && item <= 4) p->levelChanged |= static_cast<uint16_t>(1u << channel);
  if (item == 5) p->pitchChanged |= static_cast<uint16_t>(1u << channel);
}

void pause(Port* p, int flag) {
  const uint32_t paused = flag ? uint32_t{TONX_PORT_PAUSED} : 0u;
  // Repeating the current state sends no second command to the voices.
  if ((p->state & TONX_PORT_PAUSED) == paused) return;
  p->state = (p->state & ~TONX_PORT_PAUSED) | paused;
  eachUnit(p, [flag](Unit* u) {
    for (int i = 0; i < u->voiceCount; ++i) {
      if (u->voices[i] >= 0) tonxPspVoiceCommand(u->voices[i], TONX_VOICE_PAUSE, nullptr, flag != 0);
    }
  });
}

void fadeKey(Port* p, int key, int index, int target, int ms, int relative) {
  eachUnit(p, [&](Unit* u) {
    if (u->key == key) tonxPortStartFade(u, &u->params, index, target, ms, relative);
  });
}

}  // namespace

int tonxPortInit(const char* text) {
  port = Module{};
  tonxSysGetConfigInt(text, "tonx-port-nslot", &port.portCount, 32);
  tonxSysGetConfigInt(text, "tonx-port-nunit", &port.unitCount, 64);
  tonxSysGetConfigInt(text, "tonx-port-nfade", &port.fadeCount, 64);
  tonxSysPrint(" tonx-port-nslot=%d\n", port.portCount);
  tonxSysPrint(" tonx-port-nunit=%d\n", port.unitCount);
  tonxSysPrint(" tonx-port-nfade=%d\n", port.fadeCount);
  port.ports = static_cast<Port*>(tonxSysAlloc(int64_t{port.portCount} * int64_t{sizeof(Port)}, true));
  port.units = static_cast<Unit*>(tonxSysAlloc(int64_t{port.unitCount} * int64_t{sizeof(Unit)}, true));
  port.fades = static_cast<Fade*>(tonxSysAlloc(int64_t{port.fadeCount} * int64_t{sizeof(Fade)}, true));
  if (port.ports == nullptr || port.units == nullptr || port.fades == nullptr) {
    // Term accepts a partial allocation: it frees what was obtained and clears the module.
    tonxPortTerm();
    return 0;
  }
  tonxSlotHeadInit(&port.usedPorts);
  tonxSlotPoolInit(&port.freePorts, port.ports, port.portCount, sizeof(Port));
  tonxSlotPoolInit(&port.freeUnits, port.units, port.unitCount, sizeof(Unit));
  tonxSlotPoolInit(&port.freeFades, port.fades, port.fadeCount, sizeof(Fade));
  return 1;
}

void tonxPortTerm() {
  // The list heads are set up only when all three arrays exist, so after a failed init there is no
  // list to walk.
  if (port.ports != nullptr && port.units != nullptr && port.fades != nullptr) {
    while (port.usedPorts.next != &port.usedPorts) tonxPortClose(port.usedPorts.next->index);
  }
  tonxSysFree(port.ports);
  tonxSysFree(port.units);
  tonxSysFree(port.fades);
  port = Module{};
}

int tonxPortGetSlotCount() { return port.portCount; }
int tonxPortGetUnitCount() { return port.unitCount; }
int tonxPortGetFadeCount() { return port.fadeCount; }
// The null test covers the time before init and after term, when the list head is not linked.
int tonxPortGetFreeCount() { return port.ports != nullptr ? tonxSlotPoolList(&port.freePorts, nullptr) : 0; }
int tonxPortGetFreeUnitCount() { return port.units != nullptr ? tonxSlotPoolList(&port.freeUnits, nullptr) : 0; }
int tonxPortGetFreeFadeCount() { return port.fades != nullptr ? tonxSlotPoolList(&port.freeFades, nullptr) : 0; }

int tonxPortOpen(int kind, int owner) {
  tonxSlot* slot = port.ports != nullptr ? tonxSlotTake(&port.freePorts, &port.usedPorts) : nullptr;
  if (slot == nullptr) {
    TONX_WARNING(kUnit, "empty port slot\n");
    return -1;
  }
  auto* p = static_cast<Port*>(slot);
  p->flags = TONX_SLOT_USED;
  p->state = TONX_PORT_USED;
  p->owner = owner;
  p->kind = kind;
  tonxSlotHeadInit(&p->units);
  for (Channel& ch : p->channels) ch = kDefaultChannel;
  p->levelChanged = p->pitchChanged = 0;
  return p->index;
}

void tonxPortClose(int id) {
  Port* p = findPort(id);
  if (p == nullptr) return;
  // Units must go first, because the head of their list lives inside this port slot.
  eachUnit(p, freeUnit);
  tonxSlotUnlink(p);
  p->flags = 0;
  p->state = 0;
  tonxSlotAppend(&port.freePorts, p);
}

uint32_t tonxPortGetState(int id) {
  Port* p = findPort(id);
  return p != nullptr ? p->state : 0;
}

int tonxPortFindKey(int id, int key) {
  Port* p = findPort(id);
  if (p == nullptr) return 0;
  int found = 0;
  eachUnit(p, [&](Unit* u) { found |= u->key == key; });
  return found;
}

// Gives the first matching unit's parameters. The pointer leads into the unit itself and is good
// only until that unit is freed.
tonxUnitParams* tonxPortFindUnitParams(int id, int key) {
  Port* p = findPort(id);
  tonxUnitParams* params = nullptr;
  if (p != nullptr) {
    eachUnit(p, [&](Unit* u) {
      if (params == nullptr && u->key == key) params = &u->params;
    });
  }
  return params;
}

// Fills `voices` from the first matching unit, so it needs room for two entries; a lost voice is
// reported as -1. Returns 0 when nothing matches.
int tonxPortGetUnitVoices(int id, int key, int* voices) {
  Port* p = findPort(id);
  int n = -1;
  if (p != nullptr) {
    eachUnit(p, [&](Unit* u) {
      if (n >= 0 || u->key != key) return;
      n = u->voiceCount;
      for (int i = 0; i < n; ++i) voices[i] = u->voices[i];
    });
  }
  return std::max(n, 0);
}

// The first word of the record selects the action and the rest are its arguments, whose meaning
// depends on that action.
void tonxPortCommand(int id, const int32_t* r) {
  Port* p = findPort(id);
  if (p == nullptr) {
    TONX_WARNING(kUnit, "tonxPort%s unknown ID (%d)\n", "Command", id);
    return;
  }
  switch (r[0]) {
    case TONX_PORT_NOTE:
      // Earlier units of the key are freed first, which also gives their slots and voices back
      // before the new note asks for some.
      freeKey(p, r[1]);
      regionNote(p, r[1], r[2], r[3], r[4], r[5]);
      break;
    case TONX_PORT_WAVE:
      freeKey(p, r[1]);
      // A plain wave uses priority 128 and belongs to no group.
      startWave(p, r[1], r[2], r[3], {128, 0, 0, 0, 0});
      break;
    case TONX_PORT_MIDI_NOTE: {
      const Channel& ch = p->channels[(static_cast<uint32_t>(r[1]) >> 24) & 15];
      freeKey(p, r[1]);
      // The channel's bank picks the resource and its program the set, so both take effect when
      // the note starts.
      regionNote(p, r[1], tonxSndBankOf(p->owner, ch.bank), ch.program, r[2], r[3]);
      break;
    }
    case TONX_PORT_KEY_OFF:
      eachUnit(p, [r](Unit* u) {
        if (u->key == r[1]) keyOff(u, r[2] != 0);
      });
      break;
    case TONX_PORT_CHANNEL_OFF:
      eachUnit(p, [r](Unit* u) {
        if (u->channel == r[1]) keyOff(u, r[2] != 0);
      });
      break;
    case TONX_PORT_ALL_OFF: eachUnit(p, [r](Unit* u) { keyOff(u, r[1] != 0); }); break;
    case TONX_PORT_FREE_KEY: freeKey(p, r[1]); break;
    case TONX_PORT_FREE_CHANNEL:
      eachUnit(p, [r](Unit* u) {
        if (u->channel == r[1]) freeUnit(u);
      });
      break;
    case TONX_PORT_FREE_ALL: eachUnit(p, freeUnit); break;
    case TONX_PORT_FADE: fadeKey(p, r[1], r[2], r[3], r[4], r[5]); break;
    case TONX_PORT_CHANNEL_SET: setChannel(p, r[1], r[2], r[3]); break;
    case TONX_PORT_CHANNEL_RESET:
      if (r[1] >= 0 && r[1] <= 15) p->channels[r[1]] = kDefaultChannel;
      break;
    case TONX_PORT_PAUSE: pause(p, r[1]); break;
    default: break;
  }
}

void tonxPortStep(float seconds) {
  if (port.ports == nullptr) return;
  // Stepping frees units but leaves ports in the used list, so the walk can follow the links
  // directly.
  for (tonxSlot* s = port.usedPorts.next; s != &port.usedPorts; s = s->next) stepPort(static_cast<Port*>(s), seconds);
}

int tonxPortGetParam(const tonxUnitParams* params, int index) {
  if (index >= kRawFirst && index <= kRawLast) return params->raw[index - kRawFirst];
  if (index >= 2 && index <= 11) return value(params->block, index);
  return 0;
}

void tonxPortSetParam(tonxUnitParams* params, int index, int v) {
  if (index >= kRawFirst && index <= kRawLast) {
    params->raw[index - kRawFirst] = v;
  } else if (index >= 2 && index <= 11) {
    tonxParamSet(&params->block, index, v);
  }
}

void tonxPortStartFade(void* unit, tonxUnitParams* params, int index, int v, int milliseconds, int relative) {
  auto* u = static_cast<Unit*>(unit);
  if (!((index >= 2 && index <= 11) || (index >= kRawFirst && index <= kRawLast))) return;
  // A running fade of the same parameter is first completed. A relative change thus starts from
  // its goal: -1024 during a volume fade to 4096 aims at 3072.
  for (tonxSlot* s = u->fades.next; s != &u->fades; s = s->next) {
    auto* f = static_cast<Fade*>(s);
    if (f->index == index && f->params == params) {
      finishFade(f);
      break;
    }
  }
  const int current = tonxPortGetParam(params, index);
  const int target = clampTarget(index, relative ? current + v : v);
  if (target == current) return;
  // Too short to ramp, so the value is set at once and no fade slot is used.
  if (milliseconds < 1) {
    tonxPortSetParam(params, index, target);
    return;
  }
  tonxSlot* slot = port.freeFades.next;
  // With no free fade the request is dropped and the parameter keeps its current value.
  if (slot == &port.freeFades) {
    TONX_WARNING(kUnit, "empty port fade\n");
    return;
  }
  auto* f = static_cast<Fade*>(slot);
  tonxSlotUnlink(f);
  f->flags = TONX_SLOT_USED;
  f->params = params;
  f->index = static_cast<int16_t>(index);
  // The 16-bit pair is read only for block parameters; raw words use the 32-bit pair below.
  f->start = static_cast<int16_t>(current);
  f->target = static_cast<int16_t>(target);
  f->rawStart = current;
  f->rawTarget = target;
  f->elapsed = 0.0f;
  f->duration = static_cast<float>(milliseconds) * 0.001f;
  tonxSlotAppend(&u->fades, f);
}
