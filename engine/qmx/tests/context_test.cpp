/*
 * Drives a two-part frame context through its queues, render lists, caches, views and lights, then
 * checks the words that end up in the frame list. A test typically begins a frame, files items
 * that each hold a marker word, ends the frame and replays the list with the fixture's small
 * interpreter. Replaying only makes sense after the frame end, which puts the RET in place. The
 * replayed words begin with the 16 default state words, so comparisons start at the seventeenth.
 * View and light tests read the built records or an ordinary output buffer instead, and use the
 * context only to hold those records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/qmx/qmxcontext.h"
#include "engine/qmx/qmxstate.h"
#include "engine/qmx/qmxview.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/memory.h"

namespace {

// Size of one of the context's two parts. The fixture hands over twice this, so successive frames
// alternate between the halves.
constexpr uint32_t kFrameBytes = 0x20000;

// Owns the memory that the context works in and releases it when the test ends. No frame is open
// after construction: a test has to begin and end its own, and records or lists taken from a frame
// must not be used once the fixture is gone.
struct ContextFixture : ::testing::Test {
  uint8_t* memory = static_cast<uint8_t*>(
      platform::memory::allocate(sce::kPartitionUser, 2 * kFrameBytes, 128, false));
  qmxContext context;
  ContextFixture() { qmxContextInit(&context, qmxAddressOf(memory), 2 * kFrameBytes, 2); }
  ~ContextFixture() override { platform::memory::release(memory); }
  // The list start is a 32-bit address, so it is widened through uintptr_t before it becomes a
  // pointer. That works because the frame memory comes from the console partition.
  const qmxWord* list() const {
    return reinterpret_cast<const qmxWord*>(static_cast<uintptr_t>(qmxContextGetListStart(&context)));
  }
  // Follows the frame list's jumps from its start, collecting the words that are not chain words,
  // up to the RET that ends it; calls are followed into their lists too.
  std::vector<qmxWord> run(const qmxWord* p, int depth = 0) const {
    std::vector<qmxWord> out;
    // A base word supplies address bits 24 to 27 for the jumps and calls after it: 0x10080000
    // gives 0x08000000, and a following 0x08123400 then jumps to 0x08123400. The value holds until
    // the next base word. A called list starts again from zero, so it needs a base word of its own
    // before it jumps.
    uint32_t base = 0;
    // The bound turns a chain that jumps in a circle into a test failure rather than an endless
    // loop.
    for (int guard = 0; guard < 100000; ++guard) {
      const qmxWord w = *p++;
      const uint32_t cmd = w >> 24;
      if (cmd == 0x10) {
        base = (w & 0x0F0000) << 8;
      } else if (cmd == 0x08) {
        p = reinterpret_cast<const qmxWord*>(static_cast<uintptr_t>(base | (w & 0xFFFFFF)));
      } else if (cmd == 0x0A) {
        // The recursion returns at the called list's own RET. Here p and base are untouched by it,
        // so reading goes on with the word after the call, as the words of the called list are
        // spliced in at this point.
        const auto sub = run(reinterpret_cast<const qmxWord*>(static_cast<uintptr_t>(base | (w & 0xFFFFFF))), depth + 1);
        out.insert(out.end(), sub.begin(), sub.end());
      } else if (cmd == 0x0B) {
        return out;
      } else {
        out.push_back(w);
      }
    }
    ADD_FAILURE() << "no RET";
    return out;
  }
};

// Pins the layout of the shortest list, 19 words: 16 of state, a base word, a jump and the RET.
// The jump leads to the word straight after itself, so the target is the cached address of word
// 18, split into the base word and the low 24 bits.
TEST_F(ContextFixture, EmptyFrameIsDefaultStateThenJumpThenReturn) {
  EXPECT_EQ(qmxContextSize(nullptr), int(sizeof(qmxContext)));
  EXPECT_EQ(qmxContextSize(&context), -1);
  qmxContextBeginFrame(&context);
  EXPECT_EQ(qmxContextEndFrame(&context), 0);
  const qmxWord* w = list();
  std::vector<qmxWord> defaults(16);
  qmxEmitDefaultState(defaults.data());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(w[i], defaults[i]) << i;
  EXPECT_EQ(w[15], 0xD5043DDFu);
  const uint32_t after = qmxCached(w + 18);
  EXPECT_EQ(w[16], qmxBase(after));
  EXPECT_EQ(w[17], 0x08000000u | (after & 0xFFFFFF));
  EXPECT_EQ(w[18], 0x0B000000u);
}

// Items with keys given in submission order; the flush order is read back from their words.
std::vector<qmxWord> sortedOrder(ContextFixture& f, const std::vector<uint32_t>& keys, uint32_t order) {
  // Files the queue under the root queue with key 5, gives item i the word 0x01000000 | i and
  // replays the finished frame. The low byte of each returned word is therefore a submission
  // index: 0x01000003 in first place means that item 3 was listed first.
  qmxContextBeginFrame(&f.context);
  qmxDrawQueue* q = qmxContextNewQueue(&f.context, 1, order, 0);
  qmxQueueAppendSubQueue(f.context.rootQueue, 5, q);
  for (size_t i = 0; i < keys.size(); ++i) {
    qmxWord* p = qmxQueueBeginPlain(q, keys[i]);
    *p++ = 0x01000000 | uint32_t(i);  // one marker word per item
    qmxQueueEnd(q, p);
  }
  EXPECT_EQ(qmxContextEndFrame(&f.context), 0);
  std::vector<qmxWord> words = f.run(f.list());
  return std::vector<qmxWord>(words.begin() + 16, words.end());
}

TEST_F(ContextFixture, QueuesOf31And32SortAlikeWithEqualKeysInSubmissionOrder) {
  for (uint32_t order : {1u, 2u}) {
    std::vector<uint32_t> keys;
    // Spreads small values over the four bytes of the key, so a sort that ignored one byte would
    // be caught. The pattern repeats after 20 items, which provides equal keys: items 1 and 21
    // both get 2 << 8, or 0x200.
    for (int i = 0; i < 32; ++i) keys.push_back(uint32_t((i * 7) % 5) << (i % 4 * 8));
    keys[3] = 0xFFFFFFFF;  // the end item's key still sorts after it (ascending)
    const std::vector<qmxWord> radix = sortedOrder(*this, keys, order);
    keys.pop_back();
    const std::vector<qmxWord> bubble = sortedOrder(*this, keys, order);
    ASSERT_EQ(radix.size(), 32u);
    ASSERT_EQ(bubble.size(), 31u);
    std::vector<qmxWord> radixWithout31;
    // Item 31 is in the longer queue only. With its marker 0x0100001F taken out, the two orders
    // must agree word for word.
    for (qmxWord w : radix)
      if (w != 0x0100001F) radixWithout31.push_back(w);
    EXPECT_EQ(radixWithout31, bubble) << "order " << order;
    for (size_t i = 1; i < radix.size(); ++i) {
      // The last key was popped above, so keys has 31 entries and item 31 has none to look up. It
      // gets 0 as a filler, and the condition below leaves out pairs that contain it, since that 0
      // is not its real key.
      const uint32_t a = keys.size() > (radix[i - 1] & 0xFF) ? keys[radix[i - 1] & 0xFF] : 0;
      const uint32_t b = keys.size() > (radix[i] & 0xFF) ? keys[radix[i] & 0xFF] : 0;
      if (a == b && (radix[i] & 0xFF) != 31 && (radix[i - 1] & 0xFF) != 31) {
        EXPECT_LT(radix[i - 1], radix[i]) << "equal keys keep submission order";
      }
    }
  }
}

TEST_F(ContextFixture, StateListIsCalledOnceUntilTheSlotIsReset) {
  qmxContextBeginFrame(&context);
  // The state list is written straight into frame memory, one state word and a RET. The write
  // pointer has to move past both words before anything else is filed, or the first segment would
  // overwrite them.
  qmxWord* stateList = qmxContextGetWritePointer(&context);
  stateList[0] = 0x55ABCDEF;
  stateList[1] = 0x0B000000;
  qmxContextSetWritePointer(&context, stateList + 2);
  const uint32_t state = qmxCached(stateList);
  qmxDrawQueue* q = qmxContextNewQueue(&context, 0, 0, 0);
  qmxQueueAppendSubQueue(context.rootQueue, 5, q);
  // Files a segment that asks for the state list in slot 1 and then writes one marker. Replaying
  // follows calls, so 0x55ABCDEF shows up in the result wherever the list was really called:
  // before markers 1 and 4, but not before 2, where the slot still holds the same state.
  auto segment = [&](uint32_t marker) {
    qmxWord* p = qmxQueueBeginState(q, 0, 1, state);
    *p++ = marker;
    qmxQueueEnd(q, p);
  };
  segment(0x01000001);
  segment(0x01000002);
  qmxWord* p = qmxQueueBeginSlotReset(q, 0, 1);
  *p++ = 0x01000003;
  qmxQueueEnd(q, p);
  segment(0x01000004);
  ASSERT_EQ(qmxContextEndFrame(&context), 0);
  const std::vector<qmxWord> words = run(list());
  const std::vector<qmxWord> want = {0x55ABCDEF, 0x01000001, 0x01000002, 0x01000003, 0x55ABCDEF, 0x01000004};
  EXPECT_EQ(std::vector<qmxWord>(words.begin() + 16, words.end()), want);
}

TEST_F(ContextFixture, RenderStatesOfOnePriorityDrawInOneBatch) {
  qmxContextBeginFrame(&context);
  qmxRenderList* l = qmxContextNewRenderList(&context, 1.0f);
  ASSERT_NE(l, nullptr);
  // The ids belong to the key of a, and looking up an equal key must return the same state rather
  // than make a second one. The key of b has a count of 0 and needs no id array.
  const int32_t ids[2] = {3, -1};
  const qmxRenderStateKey a{2.0f, 2, ids, 0, 0, 0}, b{1.0f, 0, nullptr, 0, 0, 0};
  qmxRenderState* sa = qmxRenderListFindState(l, &a);
  EXPECT_EQ(qmxRenderListFindState(l, &a), sa);
  qmxRenderState* sb = qmxRenderListFindState(l, &b);
  EXPECT_NE(sa, sb);
  // The states are filled in the order 2, 1, 0 of their priorities, and the marker is ten times
  // the priority. The list must show 0, 0x0A, 0x14, so the order comes from the priority and not
  // from submission. Setting the state switches currentQueue, which is why the queue is read again
  // for each item.
  for (qmxRenderState* s : {sa, sb, l->defaultState}) {
    qmxRenderListSetState(l, s);
    qmxWord* p = qmxQueueBeginPlain(l->currentQueue, 0);
    *p++ = 0x01000000 | uint32_t(s->priority * 10);
    qmxQueueEnd(l->currentQueue, p);
  }
  ASSERT_EQ(qmxContextEndFrame(&context), 0);
  const std::vector<qmxWord> words = run(list());
  EXPECT_EQ(std::vector<qmxWord>(words.begin() + 16, words.end()),
            (std::vector<qmxWord>{0x01000000, 0x0100000A, 0x01000014}));
}

TEST_F(ContextFixture, SetupCachesSplitsTextureMemory) {
  qmxContextSetupCaches(&context, 32, 160);  // a sixteenth plus one unit for colour tables
  EXPECT_EQ(context.textureCache.base, 32u);
  // Worked through: 160 / 16 + 1 = 11 units go to the colour tables and 160 - 11 = 149 stay for
  // textures. The colour table cache counts in steps an eighth of a unit, hence the factor 8 on
  // its base and capacity, while cacheLayout keeps whole units.
  EXPECT_EQ(context.textureCache.capacity, 149u);
  EXPECT_EQ(context.clutCache.base, (32u + 149) * 8);
  EXPECT_EQ(context.clutCache.capacity, 11u * 8);
  EXPECT_EQ(std::vector<uint32_t>(context.cacheLayout, context.cacheLayout + 4),
            (std::vector<uint32_t>{32, 149, 181, 11}));
}

// Render states of one priority using one texture each, in a texture cache of 100 units.
struct Residency : ContextFixture {
  static constexpr int kTextures = 4;
  // The clients lie in console memory because the texture table refers to them by 32-bit address.
  qmxVramClient* clients = static_cast<qmxVramClient*>(
      platform::memory::allocate(sce::kPartitionUser, kTextures * sizeof(qmxVramClient), 16, false));
  qmxTextureBinding table[kTextures] = {};
  qmxRenderList* l = nullptr;
  Residency() {
    // 107 units leave the 100 that the tests count on: 107 / 16 + 1 = 7 go to the colour tables.
    // The frame is begun further down in this constructor, so a test here must not begin another
    // and has to end this one itself.
    qmxContextSetupCaches(&context, 0, 107);
    for (int i = 0; i < kTextures; ++i) {
      qmxVramClientInit(&clients[i]);
      table[i].texture = qmxAddressOf(&clients[i]);
    }
    qmxContextSetTextureTable(&context, table, kTextures);
    qmxContextBeginFrame(&context);
    l = qmxContextNewRenderList(&context, 0);
  }
  ~Residency() override { platform::memory::release(clients); }
  // A state drawing one word with texture id `id` of `size` units (-1: no texture).
  qmxRenderState* state(int32_t id, uint32_t size, float priority = 1) {
    // The size is set on the shared client, so a later call with the same id changes it for the
    // earlier states too. Id -1 has no client, and its marker ends in 0xFF because only the low
    // byte of the id is kept.
    if (id >= 0) clients[id].size = size;
    const qmxRenderStateKey key{priority, 1, &id, 0, 0, 0};
    qmxRenderState* s = qmxRenderListFindState(l, &key);
    qmxRenderStateUseTexture(s, 0);
    qmxWord* p = qmxQueueBeginPlain(s->queue, 0);
    *p++ = 0x01000000 | uint32_t(id & 0xFF);
    qmxQueueEnd(s->queue, p);
    return s;
  }
};

TEST_F(Residency, StatesWhoseTexturesFitTogetherShareABatch) {
  // The caches' single initial block holds one texture: two states sharing it fit together.
  const int32_t ids[2] = {0, 0};
  clients[0].size = 40;
  // Naming texture 0 twice makes this key differ from the one state() builds, so the lookup gives
  // a second state that needs the same texture. The use is then counted on index 1, the second of
  // the two equal ids.
  const qmxRenderStateKey twice{1, 2, ids, 0, 0, 0};
  qmxRenderState* a = state(0, 40);
  qmxRenderState* b = qmxRenderListFindState(l, &twice);
  qmxRenderStateUseTexture(b, 1);
  qmxWord* p = qmxQueueBeginPlain(b->queue, 0);
  *p++ = 0x01000002;
  qmxQueueEnd(b->queue, p);
  EXPECT_EQ(qmxContextEndFrame(&context), 0);
  EXPECT_EQ(b->queue->count, 0u);  // its items went to the batch head
  EXPECT_GE(a->queue->count, 3u);
  EXPECT_NE(clients[0].block, nullptr);
  const std::vector<qmxWord> words = run(list());
  EXPECT_EQ(std::vector<qmxWord>(words.begin() + 16, words.end()), (std::vector<qmxWord>{0x01000000, 0x01000002}));
}

TEST_F(Residency, AStateThatDoesNotFitStartsANewBatch) {
  // Two textures of 60 units need 120 and the cache has 100, so the second state cannot join the
  // first one's batch. It keeps its items in its own queue, where a merged state would be left
  // with a count of 0.
  state(0, 60);
  qmxRenderState* b = state(1, 60);
  EXPECT_EQ(qmxContextEndFrame(&context), 0);
  EXPECT_GE(b->queue->count, 2u);  // flushed as a batch head of its own
  EXPECT_NE(clients[1].block, nullptr);
  const std::vector<qmxWord> words = run(list());
  EXPECT_EQ(std::vector<qmxWord>(words.begin() + 16, words.end()), (std::vector<qmxWord>{0x01000000, 0x01000001}));
}

TEST_F(Residency, ATextureLargerThanTheCacheIsReportedAndStillDrawn) {
  // 150 units can never fit into 100. The frame end returns 9 for it, yet the state's word must
  // still reach the list.
  state(0, 150);
  EXPECT_EQ(qmxContextEndFrame(&context), 9);
  const std::vector<qmxWord> words = run(list());
  EXPECT_EQ(std::vector<qmxWord>(words.begin() + 16, words.end()), (std::vector<qmxWord>{0x01000000}));
}

TEST_F(Residency, UntexturedStatesAskNothingAndCacheResetsSplitBatches) {
  state(-1, 0);
  // The counter is read after the untextured state is filed and before the frame end makes its
  // requests, so a request made for that state at the frame end would show up as a third.
  const uint32_t requests = context.textureCache.frame;
  state(0, 10, 2);
  // The two textures take 20 of 100 units together, so capacity is not what keeps these states of
  // equal priority apart. The reset is filed between them and must stay between them in the flush.
  ASSERT_TRUE(qmxRenderListAddCacheReset(l, 2));
  qmxRenderState* late = state(1, 10, 2);
  EXPECT_EQ(qmxContextEndFrame(&context), 0);
  EXPECT_EQ(context.textureCache.frame, requests + 2);  // one request for each textured state
  EXPECT_GE(late->queue->count, 2u);  // not merged across the reset
  const std::vector<qmxWord> words = run(list());
  EXPECT_EQ(std::vector<qmxWord>(words.begin() + 16, words.end()),
            (std::vector<qmxWord>{0x010000FF, 0x01000000, 0x01000001}));
}

TEST_F(ContextFixture, ExhaustedFrameMemoryIsRefusedAndReported) {
  qmxContextBeginFrame(&context);
  // Queues are made until the context refuses one with null. The limit of 100000 only stops the
  // loop should it never refuse. After that a begin must fail as well, while the frame end still
  // finds room for its own words and returns 9.
  int made = 0;
  while (qmxContextNewQueue(&context, 1, 1, 0) && made < 100000) ++made;
  EXPECT_LT(made, 100000);
  EXPECT_EQ(qmxQueueBeginPlain(context.rootQueue, 0), nullptr);
  EXPECT_EQ(qmxContextEndFrame(&context), 9);
  // The list is still whole: default state, jump, return.
  EXPECT_EQ(list()[18], 0x0B000000u);
  // The next frame of the same part starts afresh.
  qmxContextBeginFrame(&context);
  EXPECT_EQ(qmxContextEndFrame(&context), 0);
}

// A segment written past the room its begin found (a writer of more than the 64 bytes the begin
// checks) is dropped at its end: the frame end still has the words it keeps, the records stay
// whole and the frame is reported short.
TEST_F(ContextFixture, ASegmentThatOutgrowsTheRoomIsDroppedAndTheFrameEndStaysWhole) {
  qmxContextBeginFrame(&context);
  qmxDrawQueue* q = context.rootQueue;
  // A normal segment filed before the room runs out. Its four 0xC1 words must survive, which shows
  // that dropping the later segment leaves earlier items alone.
  qmxWord* small = qmxQueueBeginPlain(q, 0);
  ASSERT_NE(small, nullptr);
  for (int i = 0; i < 4; ++i) small[i] = 0xC1000000u | uint32_t(i);
  qmxQueueEnd(q, small + 4);
  // Records fill the frame from the top until a begin just finds its 64 bytes and its record.
  const uint32_t begin = context.tailBytes + std::max<uint32_t>(64, (sizeof(qmxDrawItem) + 15) / 16 * 16);
  while (qmxContextFreeBytes(&context) >= begin + 16) ASSERT_TRUE(qmxContextAlloc(&context, 1));
  qmxWord* big = qmxQueueBeginPlain(q, 1);
  ASSERT_NE(big, nullptr);
  // Turns the free bytes into words and stops two words short of the records: 256 free bytes would
  // give 62 words. This runs into the bytes that the frame end needs, so accepting the segment
  // would leave no room to finish the list.
  const uint32_t words = qmxContextFreeBytes(&context) / 4 - 2;  // up to the records
  for (uint32_t i = 0; i < words; ++i) big[i] = 0xC2000000u | i;
  qmxQueueEnd(q, big + words);
  EXPECT_EQ(qmxContextEndFrame(&context), 9);
  EXPECT_LE(qmxContextOverflowBytes(&context), 0u);
  const std::vector<qmxWord> listed = run(list());
  EXPECT_EQ(std::count_if(listed.begin(), listed.end(), [](qmxWord w) { return w >> 24 == 0xC1; }), 4);
  EXPECT_EQ(std::count_if(listed.begin(), listed.end(), [](qmxWord w) { return w >> 24 == 0xC2; }), 0)
      << "the overgrown segment is not in the list";
}

// Sets the bit that selects the uncached view of the same memory: 0x08801000 becomes 0x48801000.
// The result is a word pointer, so offsets added to it count words and not bytes.
qmxWord* uncachedForm(const void* p) {
  return reinterpret_cast<qmxWord*>(static_cast<uintptr_t>(qmxAddressOf(p) | 0x40000000));
}
// Clears the top two address bits, which gives the form that the aligned calls hand out. Pointers
// must be brought to one form before they are compared or subtracted, since the two forms of one
// place differ numerically.
qmxWord* cachedForm(const void* p) {
  return reinterpret_cast<qmxWord*>(static_cast<uintptr_t>(qmxAddressOf(p) & 0x3FFFFFFF));
}

TEST_F(ContextFixture, AlignedWritePointerFormsRoundUpToLinesInTheirOwnForm) {
  qmxContextBeginFrame(&context);
  qmxWord* const line = qmxContextGetWritePointer(&context);
  ASSERT_EQ(qmxAddressOf(line) % 128, 0u);
  ASSERT_NE(qmxAddressOf(line) & 0x40000000, 0u);
  // Offsets in words from a line start, and the offset of the line at or after it.
  const struct {
    // A line is 128 bytes or 32 words. An offset already on a line stays, as 32 does, and one word
    // more goes to the next line, as 33 goes to 64.
    int words, aligned;
  } cases[] = {{0, 0}, {1, 32}, {31, 32}, {32, 32}, {33, 64}};
  for (const auto& c : cases) {
    qmxContextSetWritePointer(&context, line + c.words);
    EXPECT_EQ(qmxContextGetWritePointerAligned(&context), cachedForm(line + c.aligned)) << c.words;
    EXPECT_EQ(qmxContextGetWritePointer(&context), line + c.words) << "reading does not move it";
    // The setter has to take either form and leave the write pointer uncached, while the getter
    // above answers in cached form.
    for (qmxWord* from : {cachedForm(line + c.words), line + c.words}) {
      qmxContextSetWritePointerAligned(&context, from);
      EXPECT_EQ(qmxContextGetWritePointer(&context), line + c.aligned) << c.words;
    }
  }
  qmxContextSetWritePointer(&context, line);
  EXPECT_EQ(qmxContextEndFrame(&context), 0);
}

TEST_F(ContextFixture, AlignedItemsStartOnLinesAndTheChainSkipsTheirPadding) {
  constexpr qmxWord kUntouched = 0x01DEAD00;  // an address word, harmless if it were ever run
  // Marks both parts before the frame begins, because the frame's records are placed in this
  // memory and a later fill would wipe them out. A word that still holds the mark at the end was
  // never written.
  std::fill_n(reinterpret_cast<qmxWord*>(memory), 2 * kFrameBytes / 4, kUntouched);
  qmxContextBeginFrame(&context);
  qmxRenderList* l = qmxContextNewRenderList(&context, 0);
  ASSERT_NE(l, nullptr);
  // Submits the last layer first and the first layer last, so the expected markers 1, 2, 3 prove
  // that the order comes from the layer and not from submission. The lambda fixes the depth at 0.5
  // to fit the common begin signature, and captures nothing so that it converts to a function
  // pointer.
  const struct {
    qmxWord* (*begin)(qmxRenderList*);
    void (*end)(qmxRenderList*, qmxWord*);
    qmxWord marker;
  } variants[] = {
      {qmxContextBeginLayerLastAligned, qmxContextEndLayerLastAligned, 0x01000003},
      {[](qmxRenderList* r) { return qmxContextBeginDepthItemAligned(r, 0.5f); }, qmxContextEndDepthItemAligned,
       0x01000002},
      {qmxContextBeginLayerFirstAligned, qmxContextEndLayerFirstAligned, 0x01000001},
  };
  std::vector<std::pair<qmxWord*, qmxWord*>> padding;  // uncached [from, to) never written
  for (const auto& v : variants) {
    // Words of some other emitter leave the write pointer off its line.
    qmxWord* before = qmxContextGetWritePointer(&context) + 3;
    qmxContextSetWritePointer(&context, before);
    qmxWord* p = v.begin(l);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(qmxAddressOf(p) & 0x40000000, 0u) << "cached form";
    EXPECT_EQ(qmxAddressOf(p) % 128, 0u);
    // The write pointer was on a line and moved 3 words, so 32 - 3 = 29 words are skipped.
    EXPECT_EQ(uncachedForm(p) - before, 29);
    padding.push_back({before, uncachedForm(p)});
    *p++ = v.marker;
    *p++ = v.marker;
    v.end(l, p);
    // Two words for the chain jump, then the next line.
    qmxWord* next = qmxContextGetWritePointer(&context);
    // After two markers p stands 2 words into its line, and the next line is 32 - 2 = 30 words on.
    // The first two of those belong to the jump, which leaves 28 words of padding to check.
    EXPECT_EQ(next, uncachedForm(p) + 30);
    padding.push_back({uncachedForm(p) + 2, next});
  }
  ASSERT_EQ(qmxContextEndFrame(&context), 0);
  for (const auto& [from, to] : padding)
    for (const qmxWord* w = from; w < to; ++w) EXPECT_EQ(*w, kUntouched) << "padding word written";
  // The fill word is an ordinary word to the interpreter and would be collected. Its absence here
  // shows that the chain jumps over the padding instead of running through it.
  const std::vector<qmxWord> words = run(list());
  EXPECT_EQ(std::vector<qmxWord>(words.begin() + 16, words.end()),
            (std::vector<qmxWord>{0x01000001, 0x01000001, 0x01000002, 0x01000002, 0x01000003, 0x01000003}));
}

TEST_F(ContextFixture, AlignedItemRefusedForLackOfMemoryLeavesTheWritePointer) {
  qmxContextBeginFrame(&context);
  qmxRenderList* l = qmxContextNewRenderList(&context, 0);
  ASSERT_NE(l, nullptr);
  qmxWord* const listArea = qmxContextGetWritePointer(&context);
  // Leave less than a segment's room between the write pointer and the frame end's reserve.
  qmxWord* near = reinterpret_cast<qmxWord*>(context.top) - 64 - 3;
  qmxContextSetWritePointer(&context, near);
  EXPECT_EQ(qmxContextBeginLayerFirstAligned(l), nullptr);
  EXPECT_EQ(qmxContextGetWritePointer(&context), near);
  qmxContextEndLayerFirstAligned(l, near + 4);  // nothing open: nothing filed, nothing moved
  EXPECT_EQ(qmxContextGetWritePointer(&context), near);
  EXPECT_EQ(l->mainQueue->count, 1u);  // only the render-state callback
  // The pointer goes back to where it was before the frame end, which needs room for its own
  // words. The refusal is still remembered and returned as 9.
  qmxContextSetWritePointer(&context, listArea);
  EXPECT_EQ(qmxContextEndFrame(&context), 9);
}

TEST_F(ContextFixture, FreeBytesFromAPointerInEitherForm) {
  // Two frames in a row cover both parts. The second matters because its start is not the start of
  // the memory.
  for (int part = 0; part < 2; ++part) {
    qmxContextBeginFrame(&context);
    uint8_t* start = memory + part * kFrameBytes;
    ASSERT_EQ(qmxAddressOf(memory) & 0x40000000, 0u);
    uint8_t* top = reinterpret_cast<uint8_t*>(cachedForm(context.top));
    // The root queue is the only record at the top of the part.
    const uint32_t records = uint32_t(start + kFrameBytes - top);
    ASSERT_GT(records, 0u);
    ASSERT_LT(records, 256u);
    // The result is the distance from the pointer up to the records, and 0 when the pointer is at
    // or above them. For the other part this gives 0 in the first frame, where it lies higher, and
    // nearly both parts together in the second, where it lies lower.
    const struct {
      uint8_t* from;
      uint32_t free;
    } cases[] = {
        {start, kFrameBytes - records},
        {start + kFrameBytes / 2, kFrameBytes / 2 - records},
        {top - 4, 4},
        {top, 0},
        {start + kFrameBytes, 0},         // past the top, at the end of the part
        {memory + (1 - part) * kFrameBytes, part ? 2 * kFrameBytes - records : 0},  // the other part
    };
    for (const auto& c : cases) {
      EXPECT_EQ(qmxContextFreeBytes(&context, c.from), c.free) << part << " " << c.from - start;
      EXPECT_EQ(qmxContextFreeBytes(&context, uncachedForm(c.from)), c.free) << part << " " << c.from - start;
    }
    EXPECT_EQ(qmxContextFreeBytes(&context, qmxContextGetWritePointer(&context)), qmxContextFreeBytes(&context));
    // Records taken from the top come off the free bytes from any pointer below it.
    ASSERT_NE(qmxContextAlloc(&context, 4), nullptr);
    // Four units of 16 bytes were taken, so the free count drops by 64.
    EXPECT_EQ(qmxContextFreeBytes(&context, start), kFrameBytes - records - 64);
    qmxContextEndFrame(&context);
  }
}

TEST_F(ContextFixture, RenderListUserWordsPerSlot) {
  qmxContextBeginFrame(&context);
  qmxRenderList* a = qmxContextNewRenderList(&context, 0);
  qmxRenderList* b = qmxContextNewRenderList(&context, 1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The starting 7s make sure that the getter really writes zeros and does not merely leave the
  // variables alone.
  uint32_t w0 = 7, w1 = 7;
  for (uint32_t slot = 0; slot < 256; ++slot) {
    ASSERT_EQ(qmxRenderListGetUserWords(a, slot, &w0, &w1), 0);
    EXPECT_EQ(w0 | w1, 0u) << "zero at creation, slot " << slot;
  }
  for (uint32_t slot : {0u, 17u, 255u}) EXPECT_EQ(qmxRenderListSetUserWords(a, slot, 0xA000 + slot, 0xB000 + slot), 0);
  // 256 is the first slot out of range. 0xFFFFFFFF would be -1 as a signed number and pass a
  // signed upper bound, so it checks that the comparison is unsigned. A refused read must leave
  // both outputs as they were, which the fresh 7s show.
  for (uint32_t slot : {256u, 0x100000u, 0xFFFFFFFFu}) {
    EXPECT_EQ(qmxRenderListSetUserWords(a, slot, 1, 2), -1) << slot;
    w0 = w1 = 7;
    EXPECT_EQ(qmxRenderListGetUserWords(a, slot, &w0, &w1), -1) << slot;
    EXPECT_EQ(w0, 7u);
    EXPECT_EQ(w1, 7u);
  }
  for (uint32_t slot = 0; slot < 256; ++slot) {
    const bool set = slot == 0 || slot == 17 || slot == 255;
    qmxRenderListGetUserWords(a, slot, &w0, &w1);
    EXPECT_EQ(w0, set ? 0xA000 + slot : 0) << slot;
    EXPECT_EQ(w1, set ? 0xB000 + slot : 0) << slot;
    qmxRenderListGetUserWords(b, slot, &w0, &w1);
    EXPECT_EQ(w0 | w1, 0u) << "another list keeps its own words, slot " << slot;
  }
  // The words are the caller's: nothing of them reaches the frame list.
  EXPECT_EQ(qmxContextEndFrame(&context), 0);
  EXPECT_EQ(run(list()).size(), 16u);
}

TEST_F(ContextFixture, TextureUseGivesEachIdItsOwnBlock) {
  qmxContextBeginFrame(&context);
  qmxRenderList* l = qmxContextNewRenderList(&context, 0);
  ASSERT_NE(l, nullptr);
  const int32_t ids[3] = {4, 5, 6};
  const qmxRenderStateKey key{1, 3, ids, 0, 0, 0};
  qmxRenderState* s = qmxRenderListFindState(l, &key);
  ASSERT_NE(s, nullptr);
  qmxTextureIdBlock* blocks[3];
  for (uint32_t i = 0; i < 3; ++i) blocks[i] = qmxRenderStateUseTexture(s, i);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(blocks[1]) - reinterpret_cast<uint8_t*>(blocks[0]), 16);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(blocks[2]) - reinterpret_cast<uint8_t*>(blocks[1]), 16);
  // Asking again for the same index returns the same block but counts another use, which is why
  // the counts below read 1, 2, 1. Index 3 is past the key's three ids and gives null.
  EXPECT_EQ(qmxRenderStateUseTexture(s, 1), blocks[1]);
  EXPECT_EQ(qmxRenderStateUseTexture(s, 3), nullptr);
  // A caller filling its blocks touches neither the counts nor the ids of the key.
  for (qmxTextureIdBlock* b : blocks) std::fill_n(b->words, 4, 0xFFFFFFFFu);
  EXPECT_EQ(std::vector<uint32_t>(s->useCounts, s->useCounts + 3), (std::vector<uint32_t>{1, 2, 1}));
  EXPECT_EQ(std::vector<int32_t>(s->ids, s->ids + 3), (std::vector<int32_t>{4, 5, 6}));
  EXPECT_EQ(qmxRenderListFindState(l, &key), s);
  EXPECT_EQ(qmxContextEndFrame(&context), 0);
}

qmxCameraParams camera() {
  // A view at distance 1 that is 1 high and about 1.76 wide, in the ratio of 480 to 272. Pixel
  // limits are inclusive, 0 to 479 and 0 to 271, and the offsets 1808 and 1912 put the screen's
  // middle at about 2048.
  const float n = 1, t = 0.5f;
  return {n, 100, -t * 480 / 272, t * 480 / 272, -t, t, 65535, 0, 0, 479, 0, 271, 2048 - 240, 2048 - 136};
}

TEST_F(ContextFixture, BoxTests) {
  qmxContextBeginFrame(&context);
  const qmxCameraParams p = camera();
  const qmxViewRecord* v = qmxSetupView(&context, &p, qmxMatrixIdentityConst());
  ASSERT_NE(v, nullptr);
  // A box is a matrix: half the edge length on the diagonal and the centre in the last row.
  auto box = [](float x, float y, float z, float half) {
    qmxMatrix m;
    qmxMatrixIdentity(&m);
    m.m[0][0] = m.m[1][1] = m.m[2][2] = half;
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
  };
  // At depth 10 the view reaches about 8.8 to the side, so the box around 9.5 spans 8.5 to 10.5
  // and crosses the side plane. It still gets 1, like the box wholly in view. The huge box also
  // crosses the near plane and leaves the guard band, which gives 2.
  const qmxMatrix behind = box(0, 0, -10, 1), ahead = box(0, 0, 10, 1), edge = box(9.5f, 0, 10, 1),
                  huge = box(0, 0, 10, 500);
  EXPECT_EQ(qmxBoxTest(v, &behind), 0);
  EXPECT_EQ(qmxBoxTest(v, &ahead), 1);
  EXPECT_EQ(qmxBoxTest(v, &edge), 1);  // across the side plane, inside the guard band
  EXPECT_EQ(qmxBoxTest(v, &huge), 2);
  const qmxVector nearPoint = {0, 0, 1, 1}, farPoint = {0, 0, 100, 1};
  EXPECT_NEAR(qmxViewDepth(v, &nearPoint), 0.0f, 1e-6f);
  EXPECT_NEAR(qmxViewDepth(v, &farPoint), 1.0f, 1e-6f);
  qmxContextEndFrame(&context);
}

// Screen position of a point through a clip matrix, then a viewport matrix.
qmxVector screenOf(const qmxMatrix& clip, const qmxMatrix& viewport, qmxVector p) {
  qmxVector q, s;
  qmxVectorTransform(&q, &clip, &p);
  // The viewport matrix expects a point already divided by h. For a perspective view h grows with
  // depth, so the point must not lie in the camera's own plane, where h is 0. For the orthographic
  // view h is 1 and the division changes nothing.
  const qmxVector cube = {q.x / q.h, q.y / q.h, q.z / q.h, 1};
  qmxVectorTransform(&s, &viewport, &cube);
  return s;
}

qmxMatrix boxAt(float x, float y, float z, float half) {
  qmxMatrix m;
  qmxMatrixIdentity(&m);
  m.m[0][0] = m.m[1][1] = m.m[2][2] = half;
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
  return m;
}

TEST_F(ContextFixture, OrthographicViewMapsItsBoxOntoTheScreen) {
  qmxContextBeginFrame(&context);
  qmxCameraParams p = camera();
  p.nearPlane = 1, p.farPlane = 101, p.left = -4, p.right = 4, p.bottom = -2, p.top = 2;
  const qmxViewRecord* v = qmxSetupViewOrtho(&context, &p, qmxMatrixIdentityConst());
  ASSERT_NE(v, nullptr);
  // The volume's edge maps slightly inside the cube. With a viewport 479 wide the cube's side lies
  // 479 / 2 * 481 / 479 = 240.5 pixels from the middle and the edge 239.5, so the cube reaches one
  // pixel further on each side.
  const float ex = 479.0f / 481.0f, ey = 271.0f / 273.0f;
  const qmxMatrix& proj = v->frustumProjection;
  EXPECT_FLOAT_EQ(proj.m[0][0], 2 * ex / 8);
  EXPECT_FLOAT_EQ(proj.m[1][1], 2 * ey / 4);
  EXPECT_FLOAT_EQ(proj.m[2][2], 2.0f / 100);
  EXPECT_FLOAT_EQ(proj.m[3][2], -102.0f / 100);
  EXPECT_EQ(proj.m[2][3], 0.0f);  // affine: depth does not divide
  EXPECT_EQ(proj.m[3][3], 1.0f);
  // The box's corners reach the viewport's corners and the narrowed depth range.
  const float step = 65535.0f / 4096;
  // Depth runs backwards and is held 65535 / 4096, or about 16, away from both ends: the near
  // plane lands at about 65519 and the far plane at about 16. The third point has the near depth
  // and the far corner's x, and must share its screen x because nothing is divided by depth.
  const qmxVector low = screenOf(v->frustumClip, v->frustumViewport, {-4, -2, 1, 1});
  const qmxVector high = screenOf(v->frustumClip, v->frustumViewport, {4, 2, 101, 1});
  const qmxVector highNear = screenOf(v->frustumClip, v->frustumViewport, {4, 2, 1, 1});
  EXPECT_NEAR(low.x, p.offsetX, 1e-3f);
  EXPECT_NEAR(low.y, p.offsetY, 1e-3f);
  EXPECT_NEAR(low.z, 65535 - step, 1e-2f);
  EXPECT_NEAR(high.x, 479 + p.offsetX, 1e-3f);
  EXPECT_NEAR(high.y, 271 + p.offsetY, 1e-3f);
  EXPECT_NEAR(high.z, step, 1e-2f);
  EXPECT_NEAR(highNear.x, high.x, 1e-3f);
  // The guard and blend volumes put every point on the same screen position.
  for (const qmxVector& point : {qmxVector{3, -1.5f, 20, 1}, qmxVector{-30, 25, 90, 1}}) {
    const qmxVector f = screenOf(v->frustumClip, v->frustumViewport, point);
    const qmxVector g = screenOf(v->guardClip, v->guardViewport, point);
    const qmxVector b = screenOf(v->blendClip, v->blendViewport, point);
    EXPECT_NEAR(g.x, f.x, 1e-2f);
    EXPECT_NEAR(g.y, f.y, 1e-2f);
    EXPECT_NEAR(b.x, f.x, 1e-2f);
    EXPECT_NEAR(b.z, f.z, 1e-1f);
  }
  // The guard band reaches about 33 units from the axis: 1984 pixels at 60 pixels a unit.
  const struct {
    // The box at x = 20 is inside the guard band but beyond the view's edge at 4, so it is
    // rejected. The one at x = 4 spans 3 to 5 and is accepted without clipping. A half size of 40
    // passes the band's 33 units and gives 2.
    qmxMatrix box;
    int result;
  } cases[] = {{boxAt(0, 0, 50, 1), 1}, {boxAt(4, 0, 50, 1), 1}, {boxAt(20, 0, 50, 1), 0},
               {boxAt(0, 0, -10, 1), 0}, {boxAt(0, 0, 50, 40), 2}};
  for (const auto& c : cases) EXPECT_EQ(qmxBoxTest(v, &c.box), c.result) << c.box.m[3][0] << " " << c.box.m[0][0];
  const qmxVector mid = {0, 0, 51, 1};
  EXPECT_NEAR(qmxViewDepth(v, &mid), 0.5f, 1e-6f);
  qmxContextEndFrame(&context);
}

TEST_F(ContextFixture, SphereTestAgainstSideNearAndFarPlanes) {
  qmxContextBeginFrame(&context);
  const qmxCameraParams p = camera();
  qmxMatrix view;
  qmxMatrixIdentity(&view);
  view.m[3][0] = 5;  // the camera stands at x = -5: world points move 5 to the right
  const qmxViewRecord* v = qmxSetupView(&context, &p, &view);
  ASSERT_NE(v, nullptr);
  // Add 5 to x to get the view position: 45 becomes 50, far outside, and 4.5 becomes 9.5, across
  // the side plane. Along z a sphere of radius 1 at 1 or 100.5 cuts the near or far plane and
  // gives 2, while one at 102 starts at 101, beyond the far plane at 100.
  const struct {
    qmxVector centre;
    float radius;
    int result;
  } cases[] = {
      {{-5, 0, 10, 1}, 1, 1},   {{-5, 0, -10, 1}, 1, 0},  {{45, 0, 10, 1}, 1, 0}, {{-5, 0, 1, 1}, 1, 2},
      {{4.5f, 0, 10, 1}, 1, 1},  // across the side plane, inside the guard band
      {{-5, 0, 10, 1}, 500, 2}, {{-5, 0, 100.5f, 1}, 1, 2}, {{-5, 0, 102, 1}, 1, 0},
  };
  for (const auto& c : cases) {
    // The value -7 cannot be a result here, so it shows that a rejected sphere leaves the depth
    // unwritten. Otherwise the centre's depth is stored without clamping: 100.5 gives 99.5 / 99,
    // slightly above 1.
    float depth = -7;
    EXPECT_EQ(qmxSphereTest(v, &c.centre, &depth, c.radius), c.result) << c.centre.x << " " << c.centre.z;
    if (c.result) EXPECT_NEAR(depth, (c.centre.z - 1) / 99, 1e-6f);
    else EXPECT_EQ(depth, -7.0f);
  }
  const qmxVector centre = {-5, 0, 10, 1};
  EXPECT_EQ(qmxSphereTest(v, &centre, nullptr, 1), 1);
  qmxContextEndFrame(&context);
}

TEST_F(ContextFixture, NarrowViewportIsWidened) {
  qmxContextBeginFrame(&context);
  qmxCameraParams p = camera();
  // The limits are 0.2 pixels apart. Widening must keep their middle at 100.1, which the
  // translation of the viewport matrix shows.
  p.x0 = 100, p.x1 = 100.2f;
  const qmxViewRecord* v = qmxSetupView(&context, &p, qmxMatrixIdentityConst());
  // The viewport scale is half the widened width (0.5 pixels) times the target cube's reach.
  EXPECT_NEAR(v->frustumViewport.m[3][0], 100.1f + p.offsetX, 1e-3f);
  EXPECT_GT(std::fabs(v->frustumViewport.m[0][0]), 0.0f);
  qmxContextEndFrame(&context);
}

TEST_F(ContextFixture, LightsFogAndAmbient) {
  qmxContextBeginFrame(&context);
  qmxRenderList* l = qmxContextNewRenderList(&context, 0);
  std::vector<qmxWord> out(400, 0);
  // A list without lights still writes four words, the first of them 0x18000000, whereas without a
  // view the view emitter writes nothing and returns the pointer it was given.
  EXPECT_EQ(qmxEmitLights(out.data(), l) - out.data(), 4);
  EXPECT_EQ(out[0], 0x18000000u);
  EXPECT_EQ(qmxEmitViewState(out.data(), l), out.data());
  qmxDirectionalLight dir[2] = {{{0, 0, 2, 0}, {1, 1, 1, 1}}, {{0, 1, 0, 0}, {0.5f, 0.5f, 0.5f, 1}}};
  qmxPointLight point[2] = {{{1, 2, 3, 1}, {2, 0, 0, 1}}, {{1, 2, 3, 1}, {0, 2, 0, 1}}};
  qmxSpotLightDesc spot[2] = {{{0, 0, 0, 1}, {0, 0, 1, 0}, {1, 1, 1, 1}, 1.0f, 0.5f, {0, 0}}};
  qmxLightDesc d{{0.25f, 0.25f, 0.25f, 1}, 2, dir, 2, point, 2, spot};
  const qmxLightSet* set = qmxLightSetBuild(&context, &d);
  ASSERT_NE(set, nullptr);
  // The direction (0, 0, 2) comes back with length 1. The spot light's 1.0 is the angle of the
  // whole cone, so its outer cosine is taken at half of it, 0.5.
  EXPECT_NEAR(set->directional[0].direction.z, 1.0f, 1e-6f);
  EXPECT_NEAR(set->spot[0].cosOuter, std::cos(0.5f), 1e-6f);
  EXPECT_NEAR(set->spot[0].spread, 1.0f / (std::cos(0.475f) - std::cos(0.5f)), 1e-2f);
  qmxRenderListSetLights(l, set);
  // The set holds six lights but four are written: 2 * 7 + 2 * 10 = 34 words. Light 2, the first
  // point light, therefore starts at word 14. Its colour (2, 0, 0) has length 2 and becomes (1, 0,
  // 0), which puts 0xFF in the lowest byte.
  const qmxWord* end = qmxEmitLights(out.data(), l);
  // Two directional lights of 7 words, two point lights of 10 words, no spot light.
  EXPECT_EQ(end - out.data(), 34);
  EXPECT_EQ(out[7 * 2 + 6], 0x5F000101u + (2 << 24));  // light 2 is a point light
  EXPECT_EQ(out[7 * 2], 0x96000000u | 0xFF);           // its colour divided by its length
  // The same buffer is used again from its start, so out[0] now holds the fog word. With no fog
  // set on the list that single word is the whole output.
  const qmxWord* fogEnd = qmxEmitFog(out.data(), l);
  EXPECT_EQ(fogEnd - out.data(), 1);
  EXPECT_EQ(out[0], 0x1F000000u);
  qmxContextEndFrame(&context);
}

}  // namespace
