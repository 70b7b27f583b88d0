/*
 * Keeps a fixed pool of sound slots and turns calls made by sound ID into work for the players:
 * ports, sequence slots and wave streams. Calls leave parameters and request bits in a slot;
 * tonxSndLatchChanges moves them to a second stage and tonxSndStep to a third, where requests are
 * carried out. Players run between tonxSndStep and tonxSndAfterStep, which reads their state back
 * and frees sounds that have ended. Volume is the product of sound, global, category and fade
 * levels, with 4096 as full level. Slots move between the free and the used list under tonxLock.
 */
#include "sound/tonx/tonxsnd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "sound/tonx/tonxbmg.h"
#include "sound/tonx/tonxport.h"
#include "sound/tonx/tonxres.h"
#include "sound/tonx/tonxseq.h"
#include "sound/tonx/tonxwavestr.h"

namespace {

constexpr const char* kUnit = "tonxsnd";
constexpr int kNameSize = 128;

// Request bits.
enum : uint8_t { REQ_START = 1, REQ_STOP = 2, REQ_PAUSE = 4, REQ_RELEASE = 8, REQ_STOP_RELEASE = 16 };

struct Sound : tonxSlot {
  // Rebuilt from the player's state by typeAfterStep; pause and release calls also set their bits
  // here at once, so callers see them before the next step.
  uint32_t state;
  uint8_t type;
  uint8_t playFlags;
  int16_t resource;
  // A wave stream has no resource and packs its format in the upper 16 bits and its channel count
  // in the lower 16.
  int32_t request;  // wave, region set or sequence set
  int32_t sub;      // key or sequence
  int16_t category;
  int16_t buffer;
  int16_t volumeLeft;
  int16_t volumeRight;
  int16_t fadeLevel;
  int16_t fadeTarget;
  int16_t fadeStart;
  float fadeElapsed;
  float fadeDuration;
  float pan;
  // Three stages of the same parameters: calls write api, the latch moves changes to latched, and
  // the step moves them to portBlock, which the players read. Each stage has its own change bits,
  // so a new call can't disturb a step in progress.
  tonxParamBlock api;
  tonxParamBlock latched;
  tonxParamBlock portBlock;
  // Request bits pass through the same three stages. The requests members hold the wanted
  // condition, the change members hold what was newly asked for. REQ_START stays set in requests
  // for the sound's whole life.
  uint8_t requests;
  uint8_t requestChange;
  uint8_t latchRequests;
  uint8_t latchChange;
  uint8_t stepRequests;
  uint8_t stepChange;
  char name[kNameSize];
  // Which kind of ID this is depends on type: a port, a sequence slot or a wave stream. The type
  // functions below must therefore test type before they use it.
  int player;  // port id, -1 none
  bool started;
  int16_t banks[4];
  int32_t regs[8];
  tonxMarkerCallback marker;
  uint8_t channelVolumes[16];
  uint8_t msgLow;
  uint8_t msgHigh;
  uint8_t ctrlLow;
  uint8_t ctrlHigh;
  // Held because the sync master isn't active. Kept apart from REQ_PAUSE so that the end of one
  // kind of pause doesn't cancel the other.
  bool syncPaused;
  bool stoppingByFade;
  int16_t syncMaster;
  int32_t syncCount;
  // Time gathered while the master has counted more sync signals than this sound; back to 0 when
  // the sound gets its own signal.
  float syncTime;
  // Extra time granted in the step where the sound resumes after its master; cleared by afterStep,
  // so it counts for one step.
  float catchUp;
};

struct Levels {
  int16_t left;
  int16_t right;
};

struct Module {
  Sound* table;
  int count;
  tonxSlot used;
  tonxSlot free;
  // Slot indexes, both ends included, that a category may take. Ranges may overlap, and by default
  // each covers the whole pool.
  int16_t rangeFirst[16];
  int16_t rangeLast[16];
  Levels categories[16];
  Levels global;
  int32_t globalRegs[32];
};
Module snd;

Sound* slot(int id) { return tonxSlotFind(snd.table, snd.count, id); }

// A sound that is stopping, at once or by a fade, counts as gone for callers although its slot is
// still in use. Its settings can then no longer be changed while it ends.
bool isKnown(const Sound* s) { return s != nullptr && !(s->requests & REQ_STOP) && !s->stoppingByFade; }

Sound* known(int id, const char* operation) {
  Sound* s = slot(id);
  if (!isKnown(s)) {
    TONX_WARNING(kUnit, "tonxSnd%s unknown ID (%d)\n", operation, id);
    return nullptr;
  }
  return s;
}

template <typename F>
void eachSound(F f) {
  // Without a table the used list head has not been initialised and its next pointer is null, so
  // the loop would never meet its end mark.
  if (snd.table == nullptr) return;
  for (tonxSlot* s = snd.used.next; s != &snd.used;) {
    // Read before the call because f may free the sound, which relinks it into the free list.
    tonxSlot* next = s->next;
    f(static_cast<Sound*>(s));
    s = next;
  }
}

// Maps the callers' scale of 128 to the internal 4096: 64 becomes 2048 and 200 is clamped to 4096.
// Negative values are kept down to -4096, and the result always fits 16 bits.
int16_t level(int v) { return static_cast<int16_t>(std::clamp(v, -128, 128) * 32); }

int toFixed(float ratio) {
  // Fixed point with 12 fraction bits, so 1.5 gives 6144. The product is made in double so that
  // the limits can be compared exactly.
  const double v = static_cast<double>(ratio) * 4096.0;
  // The negated comparison also catches NaN, for which the cast to int would be undefined; it
  // gives INT32_MIN.
  return !(v > INT32_MIN) ? INT32_MIN : (v >= INT32_MAX ? INT32_MAX : static_cast<int>(v));
}

// Levels of a sound: volume x global x category x fade, as parameters 2 and 3 of the API block.
void applyLevels(Sound* s, bool locked) {
  // The shift after each product brings the scale back to 4096 and keeps the next product within
  // 32 bits. Volume 2048 with global 4096, category 2048 and fade 4096 gives 2048, then 1024, then
  // 1024.
  const Levels& c = snd.categories[s->category];
  const int left = ((s->volumeLeft * snd.global.left >> 12) * c.left >> 12) * s->fadeLevel >> 12;
  const int right = ((s->volumeRight * snd.global.right >> 12) * c.right >> 12) * s->fadeLevel >> 12;
  // Callers pass true when they already hold tonxLock, as stepFade and tonxSndDoFade do.
  if (locked) {
    tonxParamStore(&s->api, TONX_PARAM_LEFT, left);
    tonxParamStore(&s->api, TONX_PARAM_RIGHT, right);
  } else {
    tonxParamSet(&s->api, TONX_PARAM_LEFT, left);
    tonxParamSet(&s->api, TONX_PARAM_RIGHT, right);
  }
}

void sendPort(const Sound* s, std::initializer_list<int32_t> record) {
  // The list's array lives only until the end of the caller's statement, so the record must be
  // used up within this call. With no player open, the command is dropped.
  if (s->player >= 0) tonxPortCommand(s->player, record.begin());
}

void sendSeq(const Sound* s, std::initializer_list<int32_t> record) {
  if (s->player >= 0) tonxSeqCommand(s->player, record.begin());
}

bool isSequence(const Sound* s) { return s->type == TONX_SND_SEQUENCE || s->type == TONX_SND_SEQ_STREAM; }

// The operations of the sound types: waves and regions are carried out by a port, sequences and
// sequence streams by a sequence slot, wave streams by a wave stream.
void typeStart(Sound* s) {
  // Set before the player is opened and whatever comes of it: afterStep then watches the sound,
  // and freeSound knows that typeEnd is due.
  s->started = true;
  if (s->type == TONX_SND_WAVE_STREAM) {
    // Unpacks what tonxSndPlayWaveStream packed: 0x10002 is format 1 with 2 channels. Here sub
    // holds the rate.
    s->player = tonxWaveStrStart(s->request >> 16, s->request & 0xffff, s->sub, s->index);
    return;
  }
  if (isSequence(s)) {
    s->player = tonxSeqOpen(s->index);
    if (s->type == TONX_SND_SEQUENCE) {
      sendSeq(s, {TONX_SEQ_PLAY, 0, s->resource, s->request, s->sub});
    } else {
      // A sequence stream has no resource; request holds the format and sub the resolution.
      sendSeq(s, {TONX_SEQ_PLAY_STREAM, 0, s->request, s->sub});
    }
    return;
  }
  s->player = tonxPortOpen(0, s->index);
  if (s->type == TONX_SND_WAVE) {
    sendPort(s, {TONX_PORT_WAVE, 0, s->resource, s->request});
  } else {
    sendPort(s, {TONX_PORT_NOTE, 0, s->resource, s->request, s->sub, 4096});
  }
}

void typeEnd(Sound* s) {
  if (s->player >= 0) {
    if (s->type == TONX_SND_WAVE_STREAM) {
      tonxWaveStrFree(s->player);
    } else if (isSequence(s)) {
      tonxSeqClose(s->player);
    } else {
      tonxPortClose(s->player);
    }
  }
  s->player = -1;
}

void typeAfterStep(Sound* s) {
  if (s->type == TONX_SND_WAVE_STREAM) {
    // A stream reports 0 once it has ended; the sound then ends too, so that its slot is freed.
    const uint32_t stream = tonxWaveStrGetState(s->player);
    s->state = stream != 0 ? stream : TONX_SND_USED | TONX_SND_ENDED;
    return;
  }
  uint32_t state;
  uint32_t p;
  if (isSequence(s)) {
    p = tonxSeqGetState(s->player);
    // Bits in 0x142 come from the sequence, the others are kept from the sound, and 0x20 is always
    // set.
    state = (s->state & ~0x142u) | (p & 0x142u) | 0x20u;
  } else {
    p = tonxPortGetState(s->player);
    // Bit 2 isn't copied from the port but follows the port's bit 0x40: with p at 0x140 the sound
    // gets 0x142. Bits outside 0x162 are the sound's own and survive.
    state = (p & 0x160) | (s->state & ~0x162u) | ((p & 0x40) ? 2 : 0);
  }
  // Must follow the merge above, since a paused player may still report the bits that are cleared
  // here.
  if (p & TONX_PORT_PAUSED) state &= ~0x42u;
  if (!(p & TONX_PORT_ACTIVE)) state = (state & ~2u) | TONX_SND_ENDED;
  s->state = state;
}

void typePause(Sound* s, int flag) {
  if (s->type == TONX_SND_WAVE_STREAM) {
    tonxWaveStrPause(s->player, flag);
  } else if (isSequence(s)) {
    sendSeq(s, {TONX_SEQ_PAUSE, flag});
  } else {
    sendPort(s, {TONX_PORT_PAUSE, flag});
  }
}

// The value of final is 1 when the sound is about to be freed and 0 for a plain release request. A
// wave stream has no key to release and is stopped in both cases.
void typeRelease(Sound* s, int final) {
  if (s->type == TONX_SND_WAVE_STREAM) {
    tonxWaveStrStop(s->player);
  } else if (isSequence(s)) {
    sendSeq(s, {TONX_SEQ_RELEASE_KEY, 0, final});
  } else {
    sendPort(s, {TONX_PORT_KEY_OFF, 0, final});
  }
}

void freeSound(Sound* s, bool release) {
  if (s->started) {
    // The release has to reach the player before typeEnd closes it and forgets its ID.
    if (release) typeRelease(s, 1);
    typeEnd(s);
  }
  // Gives back the use taken by tonxSndPlayEx. Streams carry -1 here and took none.
  if (s->resource >= 0) tonxResUnuse(s->resource);
  // Comes after typeEnd, so that the player is closed before the buffer that feeds it goes away.
  if (s->buffer >= 0) tonxBmgFree(s->buffer);
  s->buffer = -1;
  s->state = 0;
  s->started = false;
  // Only the list change is locked. Callers must not touch the sound afterwards, as a play call
  // may take the slot at once.
  tonxLock();
  tonxSlotUnlink(s);
  s->flags = 0;
  tonxSlotAppend(&snd.free, s);
  tonxUnlock();
}

// Whether following the sync master changed the sound's pause state.
bool syncStep(Sound* s, float t) {
  // A master that no longer exists reads as state 0, so the sound is held just as if the master
  // were paused.
  const bool active = tonxSndGetState(s->syncMaster) & TONX_SND_ACTIVE;
  if (!s->syncPaused && !active) {
    s->syncPaused = true;
    return true;
  }
  if (s->syncPaused && active) {
    s->syncPaused = false;
    // The master already runs in this step, so the sound is given the step's time to catch up with
    // it.
    s->catchUp += t;
    return true;
  }
  return false;
}

void stepFade(Sound* s, float t) {
  if (s->fadeDuration <= 0.0f) return;
  // A pause freezes a fade, except one that ends in a stop: that one goes on, so that a paused
  // sound can still be faded out and freed.
  if ((s->state & TONX_SND_PAUSED) && !s->stoppingByFade) return;
  float f = 1.0f;
  if (s->fadeElapsed < s->fadeDuration) {
    // The level is taken before the time is added, so the first step repeats the start level. A
    // fade from 4096 to 0 over 1 second in steps of 0.25 gives 4096, 3072, 2048, 1024 and then 0.
    f = s->fadeElapsed / s->fadeDuration;
    s->fadeElapsed += t;
  } else {
    // Zero in both marks the fade as done: later steps return early, and afterStep sees a stopping
    // fade as finished.
    s->fadeElapsed = s->fadeDuration = 0.0f;
  }
  s->fadeLevel = static_cast<int16_t>(s->fadeStart + static_cast<int>(f * (s->fadeTarget - s->fadeStart)));
  applyLevels(s, true);
}

void carryRequests(Sound* s, float t) {
  // Start comes first, so that a stop or pause asked for before the first step finds a player to
  // act on.
  if (s->stepChange & REQ_START) typeStart(s);
  if (s->stepRequests & REQ_STOP) {
    freeSound(s, s->stepRequests & REQ_STOP_RELEASE);
    // The slot is in the free list now, so nothing below may run.
    return;
  }
  if (s->stepChange & REQ_RELEASE) typeRelease(s, 0);
  // Checked on each call, even without a pause request, because the master can change state at any
  // step.
  const bool syncChanged = s->syncMaster >= 0 && syncStep(s, t);
  if ((s->stepChange & REQ_PAUSE) || syncChanged) {
    // Either reason holds the sound: if the caller resumes it while the master is inactive, flag
    // stays 1.
    const int flag = (s->stepRequests & REQ_PAUSE) || s->syncPaused;
    typePause(s, flag);
    if (flag) s->state &= ~0x42u;
  }
}

void afterStep(Sound* s, float t) {
  // Must come first, as the sync and end tests below rely on the state it reads from the player.
  typeAfterStep(s);
  if (s->state & TONX_SND_SYNC) {
    ++s->syncCount;
    s->syncTime = 0.0f;
  }
  const Sound* master = slot(s->syncMaster);
  if (master != nullptr && master->syncCount > s->syncCount) s->syncTime += t;
  // With TONX_SND_KEEP an ended sound stays in its slot, and its state can be read, until it is
  // stopped.
  if ((s->state & TONX_SND_ENDED) && !(s->playFlags & TONX_SND_KEEP)) {
    freeSound(s, false);
  } else if (s->stoppingByFade && s->fadeDuration <= s->fadeElapsed) {
    // The fade has used up its time, or tonxSndDoFade was given none; in both cases fadeDuration
    // isn't above fadeElapsed.
    freeSound(s, false);
  } else {
    // Change bits are cleared only now, after the players had the whole step to read them. For a
    // sound that hasn't started they pile up until it does.
    s->portBlock.change = 0;
    s->stepRequests = s->stepChange = 0;
    s->catchUp = 0.0f;
  }
}

Sound* takeSlot(int category) {
  // When the category may use the whole pool, the index test is skipped and the first free slot is
  // taken.
  const bool whole = snd.rangeFirst[category] == 0 && snd.rangeLast[category] == snd.count - 1;
  tonxLock();
  tonxSlot* found = nullptr;
  for (tonxSlot* s = snd.free.next; s != &snd.free && found == nullptr; s = s->next) {
    if (whole || (s->index >= snd.rangeFirst[category] && s->index <= snd.rangeLast[category])) found = s;
  }
  // The slot is now in neither list, so the steps can't meet it while fillSlot writes it;
  // tonxSndPlayEx appends it to the used list afterwards.
  if (found != nullptr) tonxSlotUnlink(found);
  tonxUnlock();
  return static_cast<Sound*>(found);
}

void fillSlot(Sound* s, int type, int resource, int index, int sub, uint32_t flags, int category, const char* name) {
  const int id = s->index;
  *s = Sound{};
  // The reset wiped the links and the index. The index is the sound's ID and must survive reuse;
  // links to itself mark a slot that is in no list.
  s->prev = s->next = s;
  s->index = id;
  s->flags = TONX_SLOT_USED;
  s->state = TONX_SND_USED;
  s->playFlags = static_cast<uint8_t>(flags & 0xff);
  s->category = static_cast<int16_t>(category);
  s->type = static_cast<uint8_t>(type);
  s->resource = static_cast<int16_t>(resource);
  s->request = index;
  s->sub = sub;
  s->volumeLeft = s->volumeRight = s->fadeLevel = s->fadeTarget = 4096;
  // A sound played by number gets its name from the resource, so that the stop-by-name calls can
  // find it too.
  if (name == nullptr && resource >= 0) name = tonxResReqToName(resource, type, index, sub);
  tonxSysStrCopyN(s->name, name != nullptr ? name : "", kNameSize);
  const int16_t* banks = resource >= 0 ? tonxResGetBankPtr(resource) : nullptr;
  for (int i = 0; i < 4; ++i) s->banks[i] = banks != nullptr ? banks[i] : -1;
  s->buffer = -1;
  s->player = -1;
  std::fill(std::begin(s->channelVolumes), std::end(s->channelVolumes), 128);
  // 255 turns controller markers off; the message range is off at the 0 left by the reset.
  s->ctrlLow = s->ctrlHigh = 255;
  s->syncMaster = -1;
}

void stopMatching(int release, float seconds, bool (*match)(const Sound*, const void*), const void* argument) {
  eachSound([&](Sound* s) {
    // Sounds already stopping are passed over, which avoids the unknown ID warning. tonxSndStop
    // may free the sound right here, which eachSound allows for.
    if (!(s->requests & REQ_STOP) && match(s, argument)) tonxSndStop(s->index, release, seconds);
  });
}

bool nameMatches(const Sound* s, const void* pattern) {
  const char* p = static_cast<const char*>(pattern);
  return tonxSysHasWildcard(p) ? tonxSysMatchWildcard(p, s->name) : tonxSysStrEqual(p, s->name);
}

}  // namespace

int tonxSndInit(const char* text) {
  snd = Module{};
  tonxSysGetConfigInt(text, "tonx-snd-nslot", &snd.count, 32);
  tonxSysPrint(" tonx-snd-nslot=%d\n", snd.count);
  // Multiplied in 64 bits, so that a large configured slot count can't overflow int.
  snd.table = static_cast<Sound*>(tonxSysAlloc(int64_t{snd.count} * int64_t{sizeof(Sound)}, true));
  if (snd.table == nullptr) {
    // A count of 0 makes later lookups fail instead of reaching into a table that isn't there.
    snd.count = 0;
    return 0;
  }
  tonxSlotHeadInit(&snd.used);
  tonxSlotPoolInit(&snd.free, snd.table, snd.count, sizeof(Sound));
  for (int c = 0; c < 16; ++c) {
    snd.rangeFirst[c] = 0;
    snd.rangeLast[c] = static_cast<int16_t>(snd.count - 1);
    snd.categories[c] = {4096, 4096};
  }
  snd.global = {4096, 4096};
  return 1;
}

void tonxSndTerm() {
  // Closes players and gives back resources and buffers while the table still exists.
  eachSound([](Sound* s) { freeSound(s, false); });
  tonxSysFree(snd.table);
  snd = Module{};
}

int tonxSndGetSlotCount() { return snd.count; }
int tonxSndGetFreeCount() { return snd.table != nullptr ? tonxSlotPoolList(&snd.free, nullptr) : 0; }
int tonxSndListIds(int* out) { return snd.table != nullptr ? tonxSlotPoolList(&snd.used, out) : 0; }

int tonxSndPlayEx(int type, int resource, int index, int sub, uint32_t flags, const char* name) {
  if (type < TONX_SND_WAVE || type > TONX_SND_SEQ_STREAM) {
    TONX_ERROR(kUnit, "unsupported sound type (%d)\n", type);
    return -1;
  }
  const bool stream = type == TONX_SND_SEQ_STREAM || type == TONX_SND_WAVE_STREAM;
  // Streams bring their own data, so a resource number passed by the caller is ignored.
  if (stream) resource = -1;
  if (snd.table == nullptr || (!stream && !tonxResUse(resource))) {
    TONX_ERROR(kUnit, "unknown res (%d)\n", resource);
    return -1;
  }
  // Bits 16 to 23 hold the category plus 1, as 0 means none chosen: flags 0x30000 select category
  // 2. Otherwise the resource decides, or category 0 for a stream.
  const uint32_t chosen = (flags >> 16) & 0xff;
  const int category = chosen != 0 ? static_cast<int>(chosen) - 1 : (stream ? 0 : tonxResGetCategory(resource));
  if (category < 0 || category > 15) {
    TONX_ERROR(kUnit, "out of range category (%d)\n", category);
    // The resource was marked as used above, so each failure from here on has to give that use
    // back.
    if (!stream) tonxResUnuse(resource);
    return -1;
  }
  Sound* s = takeSlot(category);
  if (s == nullptr) {
    TONX_WARNING(kUnit, "empty sound slot (%d,%d,%d)\n", resource, index, sub);
    if (!stream) tonxResUnuse(resource);
    return -1;
  }
  fillSlot(s, type, resource, index, sub, flags, category, name);
  tonxLock();
  // Nothing sounds yet: the player is opened by the first step that follows the next latch.
  s->requests |= REQ_START;
  s->requestChange |= REQ_START;
  tonxSlotAppend(&snd.used, s);
  tonxUnlock();
  applyLevels(s, false);
  return s->index;
}

int tonxSndPlay(int resource, int wave, uint32_t flags) {
  return tonxSndPlayEx(TONX_SND_WAVE, resource, wave, 0, flags, nullptr);
}

int tonxSndPlayRegion(int resource, int set, int key, uint32_t flags) {
  return tonxSndPlayEx(TONX_SND_REGION, resource, set, key, flags, nullptr);
}

int tonxSndPlayWaveStream(int format, int channels, int rate, uint32_t flags) {
  return tonxSndPlayEx(TONX_SND_WAVE_STREAM, -1, format << 16 | (channels & 0xffff), rate, flags, "TONX_WAVE_STR");
}

int tonxSndPlaySeqStream(int format, int resolution, uint32_t flags) {
  return tonxSndPlayEx(TONX_SND_SEQ_STREAM, -1, format, resolution, flags, "TONX_SEQ_STR");
}

int tonxSndPlaySeq(int resource, int set, int sequence, uint32_t flags) {
  return tonxSndPlayEx(TONX_SND_SEQUENCE, resource, set, sequence, flags, nullptr);
}

int tonxSndPlayName(int resource, const char* name, uint32_t flags) {
  int type = -1;
  int index = 0;
  int sub = 0;
  // With a negative resource number all resources are searched, and resource is set to the one
  // that has the name.
  const bool found = resource < 0 ? tonxResNameToReqAll(name, &resource, &type, &index, &sub)
                                  : tonxResNameToReq(resource, name, &type, &index, &sub);
  if (!found) {
    TONX_ERROR(kUnit, "unknown name (%s)\n", name != nullptr ? name : "");
    return -1;
  }
  return tonxSndPlayEx(type, resource, index, sub, flags, name);
}

int tonxSndPlayNameF(int resource, const char* format, uint32_t flags, ...) {
  char name[1024];
  va_list args;
  va_start(args, flags);
  // A longer result is cut to 1023 characters and still ends in a zero.
  std::vsnprintf(name, sizeof name, format, args);
  va_end(args);
  return tonxSndPlayName(resource, name, flags);
}

int tonxSndStop(int id, int release, float seconds) {
  Sound* s = slot(id);
  // Doesn't use known, so a sound that is fading out can still be cut off by a stop without a
  // fade.
  if (s == nullptr || (s->requests & REQ_STOP)) {
    TONX_WARNING(kUnit, "tonxSnd%s unknown ID (%d)\n", "Stop", id);
    return 0;
  }
  // The release flag plays no part in a fade. The low buffer callback is left in place, since a
  // stream needs data until the fade ends.
  if (seconds > 0.0f) return tonxSndDoFade(id, 0, 1, seconds) != 128;
  if (s->buffer >= 0) tonxBmgSetLowBufCallback(s->buffer, nullptr, -1, 0, 0);
  // Freed at once only when sync mode is 0, this is the owner thread and there is no stream
  // buffer; otherwise the next latch and step do it.
  if (tonxSysGetSyncMode() == 0 && tonxSysIsOwnerThread() && s->buffer < 0) {
    freeSound(s, release != 0);
    return 1;
  }
  tonxLock();
  if (release) {
    // Both bits are set under one lock, so a latch can't see the stop without its release.
    s->requests |= REQ_STOP_RELEASE;
    s->requestChange |= REQ_STOP_RELEASE;
  }
  s->requests |= REQ_STOP;
  s->requestChange |= REQ_STOP;
  tonxUnlock();
  return 1;
}

int tonxSndStopNow(int id, int release) { return tonxSndStop(id, release, 0.0f); }
int tonxSndStopFade(int id, float seconds) { return tonxSndStop(id, 0, seconds); }

void tonxSndStopByResFade(int resource, int release, float seconds) {
  // The address of the parameter can be passed because stopMatching is finished with it when it
  // returns.
  stopMatching(release, seconds, [](const Sound* s, const void* r) { return s->resource == *static_cast<const int*>(r); },
               &resource);
}
void tonxSndStopByRes(int resource, int release) { tonxSndStopByResFade(resource, release, 0.0f); }
void tonxSndFadeOutByRes(int resource, float seconds) { tonxSndStopByResFade(resource, 0, seconds); }

void tonxSndStopByCategoryEx(int category, int release, float seconds) {
  stopMatching(release, seconds, [](const Sound* s, const void* c) { return s->category == *static_cast<const int*>(c); },
               &category);
}
void tonxSndStopByCategory(int category, int release) { tonxSndStopByCategoryEx(category, release, 0.0f); }
void tonxSndFadeOutByCategory(int category, float seconds) { tonxSndStopByCategoryEx(category, 0, seconds); }

void tonxSndStopByNameEx(const char* pattern, int release, float seconds) {
  if (pattern != nullptr) stopMatching(release, seconds, nameMatches, pattern);
}
void tonxSndStopByName(const char* pattern, int release) { tonxSndStopByNameEx(pattern, release, 0.0f); }
void tonxSndFadeOutByName(const char* pattern, float seconds) { tonxSndStopByNameEx(pattern, 0, seconds); }

void tonxSndStopByNameF(const char* format, int release, ...) {
  char name[1024];
  va_list args;
  va_start(args, release);
  std::vsnprintf(name, sizeof name, format, args);
  va_end(args);
  tonxSndStopByNameEx(name, release, 0.0f);
}

void tonxSndFadeOutByNameF(float seconds, const char* format, ...) {
  char name[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(name, sizeof name, format, args);
  va_end(args);
  tonxSndStopByNameEx(name, 0, seconds);
}

void tonxSndStopAllFade(int release, float seconds) {
  stopMatching(release, seconds, [](const Sound*, const void*) { return true; }, nullptr);
}
void tonxSndStopAll(int release) { tonxSndStopAllFade(release, 0.0f); }
void tonxSndFadeOutAll(float seconds) { tonxSndStopAllFade(0, seconds); }

int tonxSndRelease(int id) {
  Sound* s = known(id, "Release");
  if (s == nullptr) return 0;
  tonxLock();
  s->requests |= REQ_RELEASE;
  s->requestChange |= REQ_RELEASE;
  s->state |= TONX_SND_RELEASED;
  tonxUnlock();
  return 1;
}

int tonxSndPause(int id, int flag) {
  Sound* s = known(id, "Pause");
  if (s == nullptr) return 0;
  const bool paused = flag != 0;
  tonxLock();
  // Only a real change raises the change bit, so pausing a paused sound sends nothing to the
  // player.
  if (paused != ((s->requests & REQ_PAUSE) != 0)) {
    s->requests = static_cast<uint8_t>(paused ? s->requests | REQ_PAUSE : s->requests & ~REQ_PAUSE);
    s->requestChange |= REQ_PAUSE;
  }
  s->state = paused ? s->state | TONX_SND_PAUSED : s->state & ~TONX_SND_PAUSED;
  tonxUnlock();
  return 1;
}

int tonxSndSetVolume(int id, int left, int right) {
  Sound* s = known(id, "SetVolume");
  if (s == nullptr) return 0;
  const int16_t l = level(left);
  const int16_t r = level(right);
  // Unchanged values are skipped, so that repeated calls don't mark the levels as changed.
  if (l != s->volumeLeft || r != s->volumeRight) {
    s->volumeLeft = l;
    s->volumeRight = r;
    applyLevels(s, false);
  }
  return 1;
}

int tonxSndSetPr2Pan(int id, float pan) {
  Sound* s = known(id, "SetPr2Pan");
  if (s == nullptr) return 0;
  // Reduces pan to its fraction of a turn, with negative values counted backwards: -0.25 becomes
  // 0.75. For -1 the result is 1, which the next line wraps to 0.
  double p = pan >= 0.0f ? pan - std::floor(pan) : 1.0 - (std::fabs(pan) - std::floor(std::fabs(pan)));
  if (p >= 1.0) p -= 1.0;
  // A full turn of the input covers half the output range, so p and p + 0.5 stand for the same
  // input.
  p /= 2.0;
  const auto distance = [](double x, double y) {
    // Distance around the circle, at most 0.5: 0.95 and 0.05 are 0.1 apart, not 0.9.
    const double d = std::fabs((x - std::floor(x)) - (y - std::floor(y)));
    return d > 0.5 ? 1.0 - d : d;
  };
  // Picks the candidate nearer to the last position, to avoid a jump. After 0.45, an input of 0
  // gives 0.5 and not 0, so 4096 is sent.
  if (distance(s->pan, p + 0.5) < distance(s->pan, p)) p += 0.5;
  tonxParamSet(&s->api, TONX_PARAM_PAN, static_cast<int>(p * 8192.0));
  s->pan = static_cast<float>(p);
  return 1;
}

int tonxSndSetDry(int id, int value) {
  Sound* s = known(id, "SetDry");
  if (s == nullptr) return 0;
  tonxParamSet(&s->api, TONX_PARAM_DRY, level(value));
  return 1;
}

int tonxSndSetWet(int id, int value) {
  Sound* s = known(id, "SetWet");
  if (s == nullptr) return 0;
  tonxParamSet(&s->api, TONX_PARAM_WET, level(value));
  return 1;
}

int tonxSndSetPitch(int id, float ratio) {
  Sound* s = known(id, "SetPitch");
  if (s == nullptr) return 0;
  tonxParamSet(&s->api, TONX_PARAM_PITCH, toFixed(ratio));
  return 1;
}

int tonxSndSetSpeed(int id, float ratio) {
  Sound* s = known(id, "SetSpeed");
  if (s == nullptr) return 0;
  tonxParamSet(&s->api, TONX_PARAM_SPEED, toFixed(ratio));
  return 1;
}

int tonxSndSetChannelVolume(int id, int channel, int volume) {
  Sound* s = known(id, "SetChannelVolume");
  if (s == nullptr) return 0;
  if (channel < 0 || channel >= 16) {
    TONX_ERROR(kUnit, "out of range channel (%d)\n", channel);
    return 0;
  }
  s->channelVolumes[channel] = static_cast<uint8_t>(std::clamp(volume, 0, 128));
  // The channel volumes aren't part of the parameter block, so only the flag tells the player that
  // they changed.
  tonxParamSetFlag(&s->api, TONX_PARAM_VOLUME);
  return 1;
}

int tonxSndGetChannelVolume(int id, int channel) {
  Sound* s = known(id, "GetChannelVolume");
  if (s == nullptr) return 0;
  if (channel < 0 || channel >= 16) {
    TONX_ERROR(kUnit, "out of range channel (%d)\n", channel);
    return 0;
  }
  return s->channelVolumes[channel];
}

int tonxSndDoFade(int id, int value, int stop, float seconds) {
  Sound* s = known(id, "DoFade");
  // 128 means unknown ID and 1 success; tonxSndStop tests for this value.
  if (s == nullptr) return 128;
  const int16_t target = level(value);
  tonxLock();
  if (seconds > 0.0f) {
    // Starts from the level reached so far, so a new fade can replace a running one without a
    // jump.
    s->fadeStart = s->fadeLevel;
    s->fadeTarget = target;
    s->fadeElapsed = 0.0f;
    s->fadeDuration = seconds;
  } else {
    s->fadeLevel = s->fadeTarget = target;
    s->fadeDuration = 0.0f;
    applyLevels(s, true);
  }
  // From here on known rejects the ID, and afterStep frees the sound once the fade is over.
  if (stop) s->stoppingByFade = true;
  tonxUnlock();
  return 1;
}

int tonxSndFadeTo(int id, int value, float seconds) { return tonxSndDoFade(id, value, 0, seconds); }

int tonxSndGetFadeLevel(int id) {
  Sound* s = known(id, "GetFadeLevel");
  return s != nullptr ? s->fadeLevel / 32 : 0;
}

float tonxSndGetFadePos(int id) {
  Sound* s = known(id, "GetFadePos");
  if (s == nullptr) return 0.0f;
  // A sound with no fade running reports 1, the same as a completed fade.
  return s->fadeDuration > 0.0f ? s->fadeElapsed / s->fadeDuration : 1.0f;
}

void tonxSndSetGlobalLevels(int left, int right) {
  snd.global = {level(left), level(right)};
  // Each sound's block holds the finished product, so it has to be worked out again for the new
  // global level.
  eachSound([](Sound* s) { applyLevels(s, false); });
}

void tonxSndSetCategoryLevels(int category, int left, int right) {
  if (category < 0 || category > 15) {
    TONX_ERROR(kUnit, "out of category range (%d)\n", category);
    return;
  }
  snd.categories[category] = {level(left), level(right)};
  eachSound([category](Sound* s) {
    if (s->category == category) applyLevels(s, false);
  });
}

int tonxSndSetCategoryRange(int category, int first, int last) {
  if (category < 0 || category > 15 || first < 0 || first > last || last >= snd.count) {
    TONX_ERROR(kUnit, "invalid category sound range (%d, %d, %d)\n", category, first, last);
    return 0;
  }
  // Takes effect for later plays; sounds already in a slot outside the new range stay there.
  snd.rangeFirst[category] = static_cast<int16_t>(first);
  snd.rangeLast[category] = static_cast<int16_t>(last);
  return 1;
}

int tonxSndGetCategoryFirst(int category) { return category >= 0 && category <= 15 ? snd.rangeFirst[category] : -1; }
int tonxSndGetCategoryLast(int category) { return category >= 0 && category <= 15 ? snd.rangeLast[category] : -1; }

int tonxSndSetCategory(int id, int category) {
  Sound* s = known(id, "SetCategory");
  if (s == nullptr) return 0;
  if (category < 0 || category > 15) {
    TONX_ERROR(kUnit, "out of range category (%d)\n", category);
    return 0;
  }
  // Changes which category levels apply; the sound keeps its slot even if the new category's range
  // doesn't include it.
  s->category = static_cast<int16_t>(category);
  applyLevels(s, false);
  return 1;
}

int tonxSndGetCategory(int id) {
  Sound* s = known(id, "GetCategory");
  return s != nullptr ? s->category : -1;
}

int tonxSndSetReg(int id, int index, int value) {
  Sound* s = known(id, "SetReg");
  if (s == nullptr) return 0;
  if (index < 0 || index > 7) {
    TONX_ERROR(kUnit, "out of range regster (%d)\n", index);
    return 0;
  }
  s->regs[index] = value;
  return 1;
}

int tonxSndGetReg(int id, int index) {
  Sound* s = known(id, "GetReg");
  if (s == nullptr) return -1;
  if (index < 0 || index > 7) {
    TONX_ERROR(kUnit, "out of range regster (%d)\n", index);
    return -1;
  }
  return s->regs[index];
}

int tonxSndSetBank(int id, int index, int value) {
  Sound* s = known(id, "SetBank");
  if (s == nullptr) return 0;
  if (index < 0 || index > 3) {
    TONX_ERROR(kUnit, "out of bank index (%d)\n", index);
    return 0;
  }
  s->banks[index] = static_cast<int16_t>(value);
  return 1;
}

int tonxSndGetBank(int id, int index) {
  Sound* s = known(id, "GetBank");
  if (s == nullptr) return -1;
  if (index < 0 || index > 3) {
    TONX_ERROR(kUnit, "out of bank index (%d)\n", index);
    return -1;
  }
  return s->banks[index];
}

const char* tonxSndGetName(int id) {
  Sound* s = known(id, "GetName");
  return s != nullptr ? s->name : nullptr;
}

int tonxSndGetPlayInfo(int id, int* type, int* resource, int* index, int* sub, uint32_t* flags) {
  Sound* s = known(id, "GetPlayInfo");
  if (s == nullptr) return 0;
  if (type != nullptr) *type = s->type;
  if (resource != nullptr) *resource = s->resource;
  if (index != nullptr) *index = s->request;
  if (sub != nullptr) *sub = s->sub;
  if (flags != nullptr) *flags = s->playFlags;
  return 1;
}

tonxMarkerCallback tonxSndSetMarkerCallback(int id, tonxMarkerCallback function) {
  Sound* s = known(id, "SetMarkerCallback");
  // Returns the function set before, so a caller can put it back later.
  return s != nullptr ? std::exchange(s->marker, function) : nullptr;
}

tonxMarkerCallback tonxSndGetMarkerCallback(int id) {
  Sound* s = known(id, "GetMarkerCallback");
  return s != nullptr ? s->marker : nullptr;
}

int tonxSndSetMidiMsgMarkerRange(int id, int low, int high) {
  Sound* s = known(id, "SetMidiMsgMarkerRange");
  if (s == nullptr) return 0;
  // One negative bound turns the whole range off, whatever the other is.
  const bool off = low < 0 || high < 0;
  s->msgLow = static_cast<uint8_t>(off ? 0 : low);
  s->msgHigh = static_cast<uint8_t>(off ? 0 : high);
  return 1;
}

int tonxSndSetMidiCtrlMarkerRange(int id, int low, int high) {
  Sound* s = known(id, "SetMidiCtrlMarkerRange");
  if (s == nullptr) return 0;
  const bool off = low < 0 || high < 0;
  // Controller numbers end at 127, so 255 lies outside them.
  s->ctrlLow = static_cast<uint8_t>(off ? 255 : low);
  s->ctrlHigh = static_cast<uint8_t>(off ? 255 : high);
  return 1;
}

int tonxSndGetMidiMsgMarkerRangeLo(int id) {
  Sound* s = known(id, "GetMidiMsgMarkerRangeLo");
  return s != nullptr ? s->msgLow : -1;
}
int tonxSndGetMidiMsgMarkerRangeHi(int id) {
  Sound* s = known(id, "GetMidiMsgMarkerRangeHi");
  return s != nullptr ? s->msgHigh : -1;
}
int tonxSndGetMidiCtrlMarkerRangeLo(int id) {
  Sound* s = known(id, "GetMidiCtrlMarkerRangeLo");
  return s != nullptr ? s->ctrlLow : -1;
}
int tonxSndGetMidiCtrlMarkerRangeHi(int id) {
  Sound* s = known(id, "GetMidiCtrlMarkerRangeHi");
  return s != nullptr ? s->ctrlHigh : -1;
}

int tonxSndSetSyncMaster(int id, int master) {
  Sound* s = known(id, "SetSyncMaster");
  if (s == nullptr) return 0;
  // A negative value removes the master. The next step that carries out requests follows the new
  // one.
  s->syncMaster = static_cast<int16_t>(master);
  return 1;
}

int tonxSndGetSyncMaster(int id) {
  Sound* s = known(id, "GetSyncMaster");
  return s != nullptr ? s->syncMaster : -1;
}

int tonxSndGetSyncSignalCount(int id) {
  Sound* s = known(id, "GetSyncSignalCount");
  return s != nullptr ? s->syncCount : 0;
}

uint32_t tonxSndGetState(int id) {
  Sound* s = slot(id);
  return s != nullptr ? s->state : 0;
}

int tonxSndSetGlobalReg(int index, int value) {
  if (index < 0 || index > 31) {
    TONX_ERROR(kUnit, "out of range reg (%d)\n", index);
    return 0;
  }
  snd.globalRegs[index] = value;
  return 1;
}

int tonxSndGetGlobalReg(int index) {
  if (index < 0 || index > 31) {
    TONX_ERROR(kUnit, "out of range reg (%d)\n", index);
    return -1;
  }
  return snd.globalRegs[index];
}

int tonxSndSetStrBufCB(int id, void* memory, int size, tonxStrDataCallback function) {
  Sound* s = known(id, "SetStrBufCB");
  if (s == nullptr) return 0;
  // The old buffer goes first, so if creating the new one fails the sound is left with none. A
  // size of 0 or less just removes the buffer and counts as success.
  if (s->buffer >= 0) tonxBmgFree(s->buffer);
  s->buffer = -1;
  if (size <= 0) return 1;
  const int buffer = tonxBmgCreate(memory, size, function);
  if (buffer < 0) return 0;
  s->buffer = static_cast<int16_t>(buffer);
  if (s->type == TONX_SND_WAVE_STREAM) {
    // The buffer is fitted to the size of one frame of this format and channel count.
    tonxBmgAlignBuf(buffer, 16, tonxWaveStrFrameBytes(s->request >> 16, s->request & 0xffff));
  }
  return 1;
}

int tonxSndSetStrBufCBNoUser(int id, void* memory, int size) { return tonxSndSetStrBufCB(id, memory, size, nullptr); }

int tonxSndSetStrLowBufCB(int id, tonxStrLowCallback function, int threshold, intptr_t value) {
  Sound* s = known(id, "SetStrLowBufCB");
  if (s == nullptr || s->buffer < 0) return 0;
  return tonxBmgSetLowBufCallback(s->buffer, function, id, threshold, value);
}

int tonxSndWriteStrData(int id, const void* data, int bytes) {
  Sound* s = known(id, "WriteStrData");
  return s != nullptr && s->buffer >= 0 ? tonxBmgWrite(s->buffer, data, bytes) : 0;
}

int tonxSndWriteStrTerm(int id) {
  Sound* s = known(id, "WriteStrTerm");
  return s != nullptr && s->buffer >= 0 ? tonxBmgWriteTerm(s->buffer) : 0;
}

int tonxSndGetStrFreeSize(int id) {
  Sound* s = known(id, "GetStrFreeSize");
  // -1 tells a sound without a buffer from one whose buffer has 0 bytes free.
  return s != nullptr && s->buffer >= 0 ? tonxBmgGetFree(s->buffer) : -1;
}

int tonxSndGetStrLeftSize(int id) {
  Sound* s = known(id, "GetStrLeftSize");
  return s != nullptr && s->buffer >= 0 ? tonxBmgGetLeft(s->buffer) : -1;
}

void tonxSndLatchChanges() {
  tonxLock();
  eachSound([](Sound* s) {
    // Held under one lock for all sounds, so settings made between two latches take effect in the
    // same step.
    tonxParamTakeChanged(&s->latched, &s->api);
    // Changes are added up because several latches may come before a step, while latchRequests is
    // overwritten, as the newest condition is the one that counts.
    s->latchChange |= s->requestChange;
    s->latchRequests = s->requests;
    s->api.change = 0;
    s->requestChange = 0;
  });
  tonxUnlock();
}

void tonxSndStep(float seconds) {
  tonxLock();
  // The faded levels go into the api block, so they reach the players only after the next latch.
  eachSound([seconds](Sound* s) { stepFade(s, seconds); });
  eachSound([](Sound* s) {
    tonxParamTakeChanged(&s->portBlock, &s->latched);
    s->latched.change = 0;
    s->stepRequests = s->latchRequests;
    s->stepChange |= s->latchChange;
    // Zeroed so that a step without a new latch finds no REQ_START below and carries nothing out
    // twice.
    s->latchRequests = s->latchChange = 0;
  });
  tonxUnlock();
  eachSound([seconds](Sound* s) {
    // Runs without the lock, because it opens and closes players and freeSound takes the lock
    // itself. A sound not latched yet lacks REQ_START and waits.
    if (s->stepRequests & REQ_START) carryRequests(s, seconds);
  });
}

void tonxSndAfterStep(float seconds) {
  eachSound([seconds](Sound* s) {
    if (s->started) afterStep(s, seconds);
  });
}

void tonxSndApplyLevelsAll() {
  eachSound([](Sound* s) { applyLevels(s, false); });
}

const tonxParamBlock* tonxSndGetPortBlock(int id) {
  // This and the lookups below use slot and not known, since a sound that is fading out must still
  // be served until it is freed.
  Sound* s = slot(id);
  return s != nullptr ? &s->portBlock : nullptr;
}

int tonxSndGetCategoryOf(int id) {
  Sound* s = slot(id);
  return s != nullptr ? s->category : 0;
}

int tonxSndChannelVolume(int id, int channel) {
  Sound* s = slot(id);
  return s != nullptr ? s->channelVolumes[channel & 15] : 128;
}

int tonxSndBankOf(int id, int index) {
  Sound* s = slot(id);
  return s != nullptr ? s->banks[index & 3] : -1;
}

void tonxSndRaiseMarker(int id, int marker) {
  Sound* s = slot(id);
  // Queued, not called from here, with the sound's ID and the marker number as arguments.
  if (s != nullptr && s->marker != nullptr) tonxSysQueueCallback(0, nullptr, s->marker, id, marker);
}

bool tonxSndOwnerOf(int id, tonxSndOwnerView* out) {
  Sound* s = slot(id);
  if (s == nullptr) return false;
  // Without a master, or with one that has been freed, its sync count is reported as 0. The regs
  // pointer leads into the slot itself, so it must not be kept once the sound is freed.
  const Sound* master = slot(s->syncMaster);
  *out = {s->regs, s->catchUp, s->msgLow, s->msgHigh, s->ctrlLow, s->ctrlHigh, s->buffer, s->type, s->resource,
          s->request, s->sub, s->syncMaster, s->syncCount, master != nullptr ? master->syncCount : 0, s->syncTime};
  return true;
}
