// The package's render context: frame memory for two frame lists used in turn, draw queues of
// items keyed by 32-bit sort keys, render lists with their render states, and the end-of-frame
// chaining of every queued segment into one frame display list.
//
// Records in frame memory are the host's own structures, taken from the top of the frame's part
// in whole 16-byte units of their host size. Frame memory is checked: an allocation or a segment
// that would cross the write pointer is refused (null), logged once per frame and reported by
// qmxContextEndFrame, so the area is never overwritten.
#pragma once

#include <cstdint>
#include <new>

#include "engine/qmx/qmxvram.h"
#include "engine/qmx/qmxwrite.h"

struct qmxContext;
struct qmxDrawQueue;
struct qmxRenderList;
struct qmxRenderState;
struct qmxViewRecord;
struct qmxLightSet;
struct qmxFogRecord;
struct qmxMaterialBinding;

// Float to sort key: unsigned order of keys is the order of the floats.
uint32_t qmxSortKey(float f);

enum qmxItemKind : uint32_t {
  kQmxItemPlain,
  kQmxItemStateSegment,
  kQmxItemSlotResetSegment,
  kQmxItemStateSet,
  kQmxItemSlotReset,
  kQmxItemSubQueue,
  kQmxItemEnd,
  kQmxItemUser,
  kQmxItemText,
};

using qmxUserCallback = int (*)(uint32_t word1, uint32_t word2);
using qmxEndCallback = qmxWord* (*)(qmxWord* write, uint32_t word);

struct qmxDrawItem {
  uint32_t key;
  qmxDrawItem* next;
  qmxItemKind kind;
  uint32_t slot;
  qmxWord* start;  // segment start (uncached form)
  qmxWord* end;    // segment end: two jump words follow, then (state items) four call words
  uint32_t stateList;
  qmxDrawQueue* queue;
  qmxUserCallback function;
  uint32_t word1, word2;
  const char* text;
  qmxRenderState* state;  // render-state nodes of a render list
};

struct qmxDrawQueue {
  qmxDrawItem* first;
  qmxDrawItem* last;
  qmxContext* context;
  uint32_t sortKind;   // 0 none, 1 and 2 sort
  uint32_t sortOrder;  // 1 ascending, 2 descending
  uint32_t sortArgument;
  qmxDrawItem* open;
  uint32_t count;
  uint32_t bytes;
};

// A 16-byte block per texture id of a render state, left to the caller that uses the texture.
struct qmxTextureIdBlock {
  uint32_t words[4];
};

struct qmxRenderStateKey {
  float priority;
  uint32_t idCount;
  const int32_t* ids;
  uint32_t sortKind, sortOrder, sortArgument;
};

struct qmxRenderState {
  uint32_t hash;
  qmxRenderState* previous;
  qmxRenderState* next;
  qmxDrawQueue* queue;
  qmxTextureIdBlock* idBlocks;
  uint32_t* useCounts;
  qmxRenderList* list;
  float priority;
  uint32_t idCount;
  int32_t* ids;
  uint32_t sortKind, sortOrder, sortArgument;
  qmxRenderState* batchNext;
};

struct qmxRenderList {
  qmxDrawQueue stateNodes;  // one item per render state, keyed by its priority
  qmxRenderState* stateBuckets[256];
  qmxMaterialBinding* bindingBuckets[256];
  qmxContext* context;
  qmxDrawQueue* currentQueue;
  qmxDrawQueue* mainQueue;
  qmxDrawQueue* depthQueue;
  qmxRenderState* defaultState;
  qmxRenderState* currentState;
  const qmxLightSet* lights;
  const qmxFogRecord* fog;
  const qmxViewRecord* view;
  uint32_t userWords[256][2];  // kept for the caller per slot index; the package never reads them
};

struct qmxContext {
  // The texture and CLUT caches, each with its one initial block until the caller sets them up.
  qmxVramCache textureCache;
  qmxVramCache clutCache;
  qmxDrawQueue* rootQueue;
  uint32_t bufferCount;
  uint32_t currentBuffer;
  uint32_t memoryBase;
  uint32_t memorySize;
  qmxWord* write;      // uncached form
  uint8_t* top;        // lowest byte taken from the top (uncached form)
  uint8_t* partStart;  // uncached form
  const void* textureTable;
  uint32_t textureCount;
  uint32_t frameCounter;
  uint32_t listStart;  // cached address of the last frame list
  qmxRenderState* batch;
  qmxEndCallback endCallback;
  uint32_t endWord;
  float guardBlend;
  uint32_t overflow;      // textures that did not fit
  uint32_t memoryShort;   // frame memory refused this frame
  uint32_t tailBytes;     // words the frame end still has to write
  uint8_t partClipping;
  uint32_t stats[4];
  qmxWord* patch;
  uint32_t slots[4];
  uint32_t environmentMap;
  uint32_t projection;
  uint32_t cacheLayout[4];  // texture base and size, CLUT base and size
  qmxVramBlock initialBlocks[2];
  qmxVramBlock* initialStacks[2];
};

// The host size of the context record, which the engine allocates and compares at start-up; -1
// when the pointer is not null.
int qmxContextSize(const void* p);
int qmxContextInit(qmxContext* c, uint32_t base, uint32_t size, uint32_t bufferCount);
int qmxContextBeginFrame(qmxContext* c);
// 9 when textures did not fit or frame memory ran short, else 0.
int qmxContextEndFrame(qmxContext* c);
uint32_t qmxContextGetListStart(const qmxContext* c);
int qmxContextSetTextureTable(qmxContext* c, const void* table, uint32_t count);
int qmxContextSetEndCallback(qmxContext* c, qmxEndCallback function, uint32_t word);
int qmxContextSetGuardBlend(qmxContext* c, float blend);
int qmxContextSetPartClipping(qmxContext* c, uint32_t value);
// Divides `size` units of texture memory from `base`: a sixteenth (plus one) at the end holds
// colour tables, counted in eighths of a unit by the CLUT cache.
int qmxContextSetupCaches(qmxContext* c, uint32_t base, uint32_t size);
void qmxContextResetCaches(qmxContext* c);
void qmxContextReleaseCaches(qmxContext* c);
uint32_t qmxContextFreeBytes(const qmxContext* c);
// Free bytes between `from` (either address form) and the top; 0 when `from` lies at or past it.
uint32_t qmxContextFreeBytes(const qmxContext* c, const void* from);
uint32_t qmxContextOverflowBytes(const qmxContext* c);
qmxWord* qmxContextGetWritePointer(const qmxContext* c);
void qmxContextSetWritePointer(qmxContext* c, qmxWord* p);
// The write pointer aligned up to 128 bytes, in cached form / stores `p` (either form) aligned up
// to 128 bytes, in uncached form. Nothing is written into the bytes skipped.
qmxWord* qmxContextGetWritePointerAligned(const qmxContext* c);
void qmxContextSetWritePointerAligned(qmxContext* c, const void* p);
// True when `bytes` more words fit below the top; otherwise the shortage is logged and noted.
bool qmxContextRoom(qmxContext* c, uint32_t bytes);
// `units` x 16 bytes at the (16-aligned) write pointer / from the top; null when it does not fit.
void* qmxContextAllocLow(qmxContext* c, uint32_t units);
void* qmxContextAlloc(qmxContext* c, uint32_t units);
template <class T>
T* qmxContextNew(qmxContext* c) {
  void* p = qmxContextAlloc(c, (sizeof(T) + 15) / 16);
  return p ? new (p) T{} : nullptr;
}
qmxDrawQueue* qmxContextNewQueue(qmxContext* c, uint32_t sortKind, uint32_t sortOrder, uint32_t argument);
qmxRenderList* qmxContextNewRenderList(qmxContext* c, float priority);

// Queue primitives. A begin call returns the write pointer, or null when frame memory is short
// (nothing is then filed); the end call files the segment.
qmxWord* qmxQueueBeginState(qmxDrawQueue* q, uint32_t key, uint32_t slot, uint32_t stateList);
qmxWord* qmxQueueBeginPlain(qmxDrawQueue* q, uint32_t key);
qmxWord* qmxQueueBeginSlotReset(qmxDrawQueue* q, uint32_t key, uint32_t slot);
void qmxQueueEnd(qmxDrawQueue* q, qmxWord* end);
bool qmxQueueAppendSubQueue(qmxDrawQueue* q, uint32_t key, qmxDrawQueue* child);
bool qmxQueueAppendStateSet(qmxDrawQueue* q, uint32_t key, uint32_t slot, uint32_t stateList);
bool qmxQueueAppendSlotReset(qmxDrawQueue* q, uint32_t key, uint32_t slot);
bool qmxQueueAppendUser(qmxDrawQueue* q, uint32_t key, qmxUserCallback f, uint32_t w1, uint32_t w2);
bool qmxQueueAppendText(qmxDrawQueue* q, uint32_t key, const char* text);
void qmxQueueMerge(qmxDrawQueue* q, qmxDrawQueue* other);
// Sorts the queue's items by key in its sort order (stable; bubble sort below 32 items, radix
// sort from 32).
void qmxQueueSort(qmxDrawQueue* q);

// Render lists.
qmxRenderState* qmxRenderListFindState(qmxRenderList* l, const qmxRenderStateKey* key);
int qmxRenderListSetState(qmxRenderList* l, qmxRenderState* s);
// Counts one more use of texture id `id` of the state and returns its block; null past the ids.
qmxTextureIdBlock* qmxRenderStateUseTexture(qmxRenderState* s, uint32_t id);
int qmxRenderListSetLights(qmxRenderList* l, const qmxLightSet* lights);
int qmxRenderListSetFog(qmxRenderList* l, const qmxFogRecord* fog);
int qmxRenderListSetView(qmxRenderList* l, const qmxViewRecord* view);
// The caller's two words of slot index `slot`; an index past the 256 slots is refused with -1
// (and a refused get leaves the outputs as they were).
int qmxRenderListSetUserWords(qmxRenderList* l, uint32_t slot, uint32_t word0, uint32_t word1);
int qmxRenderListGetUserWords(const qmxRenderList* l, uint32_t slot, uint32_t* word0, uint32_t* word1);
qmxRenderList* qmxRenderListNested(qmxRenderList* l, float priority);
// A node in the list's render states, ordered by its priority, where both caches are emptied.
bool qmxRenderListAddCacheReset(qmxRenderList* l, float priority);
qmxWord* qmxContextBeginDepthItem(qmxRenderList* l, float depth);
void qmxContextEndDepthItem(qmxRenderList* l, qmxWord* end);
qmxWord* qmxContextBeginLayerFirst(qmxRenderList* l);
void qmxContextEndLayerFirst(qmxRenderList* l, qmxWord* end);
qmxWord* qmxContextBeginLayerLast(qmxRenderList* l);
void qmxContextEndLayerLast(qmxRenderList* l, qmxWord* end);
// The same items starting on a 128-byte line: begin returns the start in cached form (null when
// frame memory is short); end takes the end in either form and moves the write pointer to the
// 128-byte line at or after the chain jump's two words.
qmxWord* qmxContextBeginDepthItemAligned(qmxRenderList* l, float depth);
void qmxContextEndDepthItemAligned(qmxRenderList* l, qmxWord* end);
qmxWord* qmxContextBeginLayerFirstAligned(qmxRenderList* l);
void qmxContextEndLayerFirstAligned(qmxRenderList* l, qmxWord* end);
qmxWord* qmxContextBeginLayerLastAligned(qmxRenderList* l);
void qmxContextEndLayerLastAligned(qmxRenderList* l, qmxWord* end);

// Addresses: the uncached form writes, the cached form goes into command words.
inline uint32_t qmxCached(const void* p) { return qmxAddressOf(p) & 0x3FFFFFFF; }
