#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/graphics/tests/frame_end_hook.h"
#include "engine/graphics/tests/scene_fixture.h"
#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dparticle.h"
#include "engine/graphics/v3dpackage.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/v3dtext.h"
#include "engine/gu/vlibgu.h"
#include "engine/io/vlibtexture.h"
#include "engine/qmx/qmxvram.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vxheap.h"

using namespace vlib::graphics;

namespace {

int gFrameSyncs = 0;

// The context's texture and colour-table caches given 64 units and room for 8 blocks each, with
// one client placed, so that a reset (one free block) and a release (no block linked) can be
// told apart. The context gets its own initial blocks back afterwards.
struct AttachedCaches {
  qmxVramBlock blocks[2][8];
  qmxVramBlock* stacks[2][8];
  qmxVramCache* caches[2];
  qmxVramClient clients[2] = {{0, 16, nullptr, 0}, {0, 16, nullptr, 0}};
  qmxContext* context;

  explicit AttachedCaches(qmxContext* c)
      : caches{&c->textureCache, &c->clutCache}, context(c) {
    for (int i = 0; i < 2; ++i) {
      qmxVramInit(caches[i], blocks[i], 8, stacks[i]);
      qmxVramSetCapacity(caches[i], 64);
      qmxVramClient* client = &clients[i];
      qmxVramPrepare(caches[i], &client, 1);
      qmxVramLayout(caches[i]);
    }
  }
  // A destroyed context's memory is gone: only a context still in place gets its blocks back.
  ~AttachedCaches() {
    if (!vlibQmxHasContext() || vlibQmxGetContext() != context) return;
    for (int i = 0; i < 2; ++i) {
      qmxVramInit(caches[i], &context->initialBlocks[i], 1, &context->initialStacks[i]);
    }
  }
  // Blocks linked in address order, and whether the only one is free over the whole cache.
  int Linked(int i) {
    int n = 0;
    for (qmxVramBlock* b = qmxVramFirst(caches[i], 0); !qmxVramIsEnd(caches[i], b);
         b = b->next[0])
      ++n;
    return n;
  }
  // Every block of the cache unlinked (each linked to itself), read from the blocks this fixture
  // owns, so that it can be asked after the context itself is gone.
  bool Unlinked(int i) const {
    for (const qmxVramBlock& b : blocks[i])
      if (b.next[0] != &b || b.prev[0] != &b) return false;
    return true;
  }
  bool AllFree(int i) {
    qmxVramBlock* b = qmxVramFirst(caches[i], 0);
    return Linked(i) == 1 && (b->flags & kQmxVramFree) && b->size == 64;
  }
};

}  // namespace

std::function<void()> gFrameEndHook;

// The display frame is replaced by a counter that counts the skip down as the real one does.
extern "C" void __wrap__Z13vlibFrameSynci(int /*mode*/) {
  ++gFrameSyncs;
  if (vlibSystemState.frameSkip > 0) --vlibSystemState.frameSkip;
  if (gFrameEndHook) gFrameEndHook();
}

namespace {

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = new v3dWorld();
    gFrameSyncs = 0;
  }
  void TearDown() override {
    EXPECT_EQ(vlibObjectRelease(world), 0);
    vlibSystemState.frameSkip = 0;
  }
  RecordingFrame* Add(const char* name, int priority, int drawType, unsigned alpha,
                      float depth = 0.0f) {
    auto* frame = new RecordingFrame(&log, name, priority, drawType, alpha, depth);
    world->AddFrame(frame);
    vlibObjectRelease(frame);
    return frame;
  }

  v3dWorld* world = nullptr;
  std::vector<DrawCall> log;
};

}  // namespace

TEST_F(WorldTest, AddRetainsOnceAndRefusesDuplicatesAndThe1001st) {
  auto* frame = new v3dFrame();
  EXPECT_EQ(world->AddFrame(frame), 2);
  EXPECT_EQ(world->AddFrame(frame), 2) << "a duplicate is released again";
  EXPECT_EQ(frame->refCount_, 2);
  EXPECT_EQ(world->count_, 1);
  EXPECT_EQ(world->AddFrame(nullptr), 0);
  for (int i = 1; i < vlib3dFrameList::kSlots; ++i) {
    auto* filler = new v3dFrame();
    world->AddFrame(filler);
    vlibObjectRelease(filler);
  }
  ASSERT_EQ(world->count_, 1000);
  auto* late = new v3dFrame();
  EXPECT_EQ(world->AddFrame(late), 1) << "the count after the release";
  EXPECT_EQ(world->count_, 1000);
  vlibObjectRelease(late);
  world->RemoveFrame(frame);
  EXPECT_EQ(frame->refCount_, 1);
  EXPECT_EQ(world->count_, 999);
  vlibObjectRelease(frame);
}

TEST_F(WorldTest, RemovalCompactsInOrderAndDestroyedFramesLeaveTheList) {
  RecordingFrame* a = Add("a", 8, 1, 255);
  RecordingFrame* b = Add("b", 8, 1, 255);
  RecordingFrame* c = Add("c", 8, 1, 255);
  world->RemoveFrame(a);
  EXPECT_EQ(world->count_, 2);
  EXPECT_EQ(world->extent_, 2);
  EXPECT_EQ(world->slots_[0], b);
  EXPECT_EQ(world->slots_[1], c);
  // A frame destroyed while another holder still has it leaves every list.
  vlibObjectRetain(b);
  world->RemoveFrame(b);
  world->AddFrame(b);
  auto* group = new v3dFrameGroup();
  group->AddFrame(b);
  b->refCount_ = 1;  // as if the holders had dropped it without the lists
  vlibObjectRelease(b);
  EXPECT_EQ(world->count_, 1);
  EXPECT_EQ(world->slots_[0], c);
  EXPECT_EQ(group->children_.count_, 0);
  vlibObjectRelease(group);
}

TEST_F(WorldTest, DrawOrderByPriorityKindDepthAndSlot) {
  Add("p8-translucent", 8, 2, 255, -5.0f);
  Add("p8-opaque-far", 8, 1, 255, 9.0f);
  Add("p8-opaque-near", 8, 1, 255, 1.0f);
  Add("p17", 17, 1, 255);
  Add("p-1", -1, 1, 255);
  Add("p15", 15, 1, 255);
  Add("p3", 3, 1, 255);
  Add("p3-same-a", 3, 2, 255, 2.0f);
  Add("p3-same-b", 3, 2, 255, 2.0f);
  world->Step();
  const std::vector<std::string> expected = {"p3", "p3-same-a", "p3-same-b", "p8-opaque-near",
                                             "p8-opaque-far", "p8-translucent", "p15", "p-1",
                                             "p17"};
  EXPECT_EQ(Names(log), expected);
  EXPECT_EQ(gFrameSyncs, 1) << "Render ends the display frame";
}

TEST_F(WorldTest, AlphaDecidesOpaqueTranslucentOrNotDrawn) {
  Add("a251", 8, 1, 251, 0.0f);
  Add("a252", 8, 1, 252, 5.0f);
  Add("a1", 8, 1, 1);
  Add("a2", 8, 2, 2, 1.0f);
  v3dDrawKey keys[vlib3dFrameList::kSlots];
  ASSERT_EQ(world->BuildDrawKeys(keys), 3);
  EXPECT_EQ(keys[0].sortValue, 801);
  EXPECT_EQ(keys[0].slot, 1);
  EXPECT_EQ(keys[1].sortValue, 802);
  EXPECT_EQ(keys[1].slot, 0);
  EXPECT_EQ(keys[2].sortValue, 802);
  EXPECT_EQ(keys[2].slot, 3);
}

TEST_F(WorldTest, HiddenAndUndrawnFramesAreNeitherUpdatedNorDrawn) {
  RecordingFrame* shown = Add("shown", 8, 1, 255);
  RecordingFrame* hidden = Add("hidden", 8, 1, 255);
  RecordingFrame* none = Add("none", 8, 0, 255);
  RecordingFrame* clear = Add("clear", 8, 2, 0);
  hidden->SetHidden(1);
  world->Step();
  EXPECT_EQ(shown->updates, 1);
  EXPECT_EQ(hidden->updates, 0);
  EXPECT_EQ(none->updates, 0);
  EXPECT_EQ(clear->updates, 1) << "alpha 0 is still updated";
  EXPECT_EQ(Names(log), std::vector<std::string>{"shown"});
}

TEST_F(WorldTest, PrioritiesOutsideTheLayersStayInBounds) {
  Add("p18", 18, 1, 255);
  Add("p40", 40, 1, 255);
  Add("p-5", -5, 1, 255);
  world->EnsureLayer(18);
  world->EnsureLayer(1000);
  world->SetLayerDepth(18, 0, 0.0f);
  world->SetLayerCamera(20, nullptr, 0);
  world->Step();
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(world->layers_->currentLayer, 16);
}

TEST_F(WorldTest, StepWhileSkippingStillEndsEachFrame) {
  RecordingFrame* frame = Add("f", 8, 1, 255);
  vlibRequestFrameSkip(30);
  int passes = 0;
  while (world->IsSkipped() && passes < 100) {
    EXPECT_EQ(world->Step(), 1);
    ++passes;
  }
  EXPECT_EQ(passes, 30);
  EXPECT_EQ(gFrameSyncs, 30);
  EXPECT_EQ(frame->updates, 0);
  EXPECT_EQ(world->Step(), 0);
  EXPECT_EQ(frame->updates, 1);
}

TEST_F(WorldTest, ClearColourPacksAndClamps) {
  EXPECT_EQ(vlibGetClearColor(), 0x00190000u) << "the world's default";
  struct Case {
    float r, g, b, a;
    std::uint32_t packed;
  };
  const Case cases[] = {{1, 1, 1, 1, 0x80FFFFFFu},
                        {0.5f, 0, 0, 0.5f, 0x4000007Fu},
                        {2.0f, 0, 0, 0, 0x000000FFu},
                        {0, 0, 0, 3.0f, 0xFF000000u},
                        {-1.0f, 0, 1, 0, 0x00FF0000u}};
  for (const Case& c : cases) {
    world->SetClearColor(c.r, c.g, c.b, c.a);
    EXPECT_EQ(vlibGetClearColor(), c.packed) << c.r << " " << c.g << " " << c.b << " " << c.a;
  }
}

TEST_F(WorldTest, CameraAndLightReferences) {
  v3dCamera* defaultCamera = world->GetCamera();
  EXPECT_STREQ(defaultCamera->GetName(), "defaultCamera");
  EXPECT_EQ(defaultCamera->refCount_, 2);
  auto* camera = new v3dCamera();
  EXPECT_EQ(world->SetCamera(camera), 2);
  EXPECT_EQ(defaultCamera->refCount_, 1);
  EXPECT_EQ(world->SetCamera(nullptr), 2);
  EXPECT_EQ(world->GetCamera(), defaultCamera);
  EXPECT_EQ(camera->refCount_, 1);
  vlibObjectRelease(camera);

  EXPECT_STREQ(world->GetLight()->GetName(), "SystemLight");
  auto* light = new v3dLight(1);
  world->SetLight(light);
  EXPECT_EQ(light->refCount_, 2);
  EXPECT_EQ(world->GetLight(), light);
  world->SetLight(nullptr);
  EXPECT_EQ(light->refCount_, 1);
  EXPECT_STREQ(world->GetLight()->GetName(), "SystemLight");
  vlibObjectRelease(light);
}

TEST_F(WorldTest, DestructionReleasesFramesCameraAndLight) {
  auto* frame = new v3dFrame();
  auto* light = new v3dLight(2);
  auto* camera = new v3dCamera();
  world->AddFrame(frame);
  world->SetLight(light);
  world->SetCamera(camera);
  vlibObjectRelease(world);
  EXPECT_EQ(frame->refCount_, 1);
  EXPECT_EQ(light->refCount_, 1);
  EXPECT_EQ(camera->refCount_, 1);
  vlibObjectRelease(frame);
  vlibObjectRelease(light);
  vlibObjectRelease(camera);
  world = new v3dWorld();
}

TEST_F(WorldTest, RenderListsForTheLayersInUse) {
  ASSERT_NE(vlibQmxGetContext(), nullptr);
  Add("p3", 3, 1, 255);
  Add("p12", 12, 2, 255);
  auto* lit = Add("lit", 12, 1, 255);
  auto* light = new v3dLight(2);
  lit->SetLight(light);
  vlibObjectRelease(light);
  world->Step();
  v3dLayerEntry* layers = world->layers_->layers;
  // Layer 17 holds the default text the world shows.
  for (int n : {3, 8, 12, 16, 17}) EXPECT_NE(layers[n].renderList, nullptr) << "layer " << n;
  for (int n : {0, 5, 13}) EXPECT_EQ(layers[n].renderList, nullptr) << "layer " << n;
  EXPECT_NE(world->layers_->views[0].viewRecord, nullptr);
  EXPECT_NE(world->GetCurrentView(), nullptr);
  EXPECT_NE(light->lightSet_, nullptr) << "the frame's own light was bound";
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(WorldTest, RenderFreesTheContextsCachesAfterTheFrame) {
  Add("a", 8, 1, 255);
  AttachedCaches caches(vlibQmxGetContext());
  ASSERT_EQ(caches.Linked(0), 2) << "the client's block and the rest";
  ASSERT_FALSE(caches.AllFree(1));
  world->Step();
  EXPECT_TRUE(caches.AllFree(0));
  EXPECT_TRUE(caches.AllFree(1));
  EXPECT_EQ(gFrameSyncs, 1);
}

TEST(vlibQmxPackage, ContextSizeCheckPrintsThePackagesFatalText) {
  const int own = qmxContextSize(nullptr);
  ASSERT_GT(own, 0);
  EXPECT_EQ(qmxContextSize(&own), -1);
  const char* fatal =
      "パッケージバージョン qmx_package_version 050121-stable-050826 : 致命的エラー\n"
      "リリース版のアプリケーションに、デバッグ版または\n"
      "異なるビルドのライブラリがリンクされています。\n"
      "リンクするライブラリを修正してください。\n";
  struct Case {
    int recordSize;
    bool matches;
  };
  // The engine's record as compiled here, one word short, one unit longer, the console's record.
  const Case cases[] = {{int(sizeof(qmxContext)), true},
                        {int(sizeof(qmxContext)) - 4, false},
                        {int(sizeof(qmxContext)) + 16, false},
                        {508, own == 508}};
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(vlibQmxCheckContextSize(c.recordSize), c.matches) << c.recordSize;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.matches ? "" : fatal) << c.recordSize;
  }
}

// Start-up makes the registry of 512 entries and the system light; shutdown takes the registry's
// pictures and unlinks the caches; a second start-up works from scratch.
TEST(vlibQmxPackage, StartUpAndShutDown) {
  vlibQmxDestroyContext();
  ASSERT_FALSE(vlibQmxHasContext());
  EXPECT_EQ(vlibQmxFreeBytes(), 0u);
  EXPECT_EQ(vlibQmxOverflowBytes(), 0u);
  vlibQmxResetCaches();  // nothing to reset

  vlibQmxCreateContext();
  ASSERT_TRUE(vlibQmxHasContext());
  vlibTextureRegistry* registry = vlibTextureRegistryGet();
  ASSERT_NE(registry, nullptr);
  EXPECT_EQ(registry->capacity, kTextureRegistryCapacity);
  ASSERT_NE(vlibQmxSystemLight(), nullptr);
  EXPECT_STREQ(vlibQmxSystemLight()->GetName(), "SystemLight");
  const int picture = registry->CreateBlank("startup", 16, 16, 32);
  ASSERT_GT(picture, 0);
  const vlibTextureBinding* table = registry->table;
  ASSERT_EQ(registry->Rebuild(), 1);
  EXPECT_EQ(registry->table, table) << "the first table holds the capacity";
  EXPECT_STREQ(registry->table[picture].Name(), "startup");
  vlibPictureManager* pictures = registry->GetPictures();
  ASSERT_EQ(pictures->IsReal(picture), 1);

  AttachedCaches caches(vlibQmxGetContext());
  vlibQmxDestroyContext();
  EXPECT_FALSE(vlibQmxHasContext());
  EXPECT_EQ(pictures->IsReal(picture), 0) << "the registry's pictures went with it";
  EXPECT_TRUE(caches.Unlinked(0));
  EXPECT_TRUE(caches.Unlinked(1));

  vlibQmxCreateContext();
  ASSERT_TRUE(vlibQmxHasContext());
  EXPECT_EQ(vlibTextureRegistryGet()->tableCount, 0) << "a new registry";
  EXPECT_EQ(vlibTextureRegistryGet()->capacity, kTextureRegistryCapacity);
}

// A registry made smaller than the pictures it lists grows its table at the rebuild.
TEST(vlibQmxPackage, RegistryTableGrowsBeyondItsCapacity) {
  vlibTextureRegistry* registry = vlibTextureRegistry::Create(2);
  ASSERT_NE(registry, nullptr);
  EXPECT_EQ(registry->capacity, 2);
  const vlibTextureBinding* first = registry->table;
  std::vector<int> ids;
  for (const char* name : {"g1", "g2", "g3"}) ids.push_back(registry->CreateBlank(name, 16, 16, 32));
  ASSERT_EQ(registry->Rebuild(), 1);
  EXPECT_NE(registry->table, first);
  EXPECT_GE(registry->capacity, ids.back() + 1);
  EXPECT_STREQ(registry->table[ids.back()].Name(), "g3");
  for (int id : ids) registry->Release(id);
  registry->Destroy();
}

TEST(vlibQmxPackage, FrameMemoryAndVramWrappers) {
  ASSERT_NE(vlibQmxGetContext(), nullptr);
  vlibQmxBeginFrame();
  const std::uint32_t before = vlibQmxFreeBytes();
  ASSERT_GT(before, 160u);
  ASSERT_NE(qmxContextAlloc(vlibQmxGetContext(), 10), nullptr);
  EXPECT_EQ(before - vlibQmxFreeBytes(), 160u);
  EXPECT_EQ(vlibQmxOverflowBytes(), 0u);
  vlibQmxEndFrame();

  vlibQmxEnableVram(0);
  void* off = vx::heap::AllocTexture(4096);
  vlibQmxEnableVram(1);
  void* on = vx::heap::AllocTexture(4096);
  EXPECT_FALSE(vx::heap::IsVram(off));
  EXPECT_TRUE(vx::heap::IsVram(on));
  vx::heap::FreeAny(off);
  vx::heap::FreeAny(on);
}

// Finding a state leaves the current one alone; using it makes it current. When the list gives
// none (frame memory gone), the last state found stands in.
TEST(vlibQmxPackage, FindAndUseRenderStates) {
  ASSERT_NE(vlibQmxGetContext(), nullptr);
  vlibQmxBeginFrame();
  qmxRenderList* list = vlibQmxNewRenderList(8.0f);
  ASSERT_NE(list, nullptr);
  qmxRenderState* const initial = list->currentState;
  const std::int32_t ids[] = {3, 4};
  qmxRenderState* found = vlibQmxFindState(list, ids, 2, 0, 2.0f);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->idCount, 2u);
  EXPECT_EQ(found->sortKind, 0u);
  EXPECT_EQ(list->currentState, initial);
  EXPECT_EQ(vlibQmxFindState(list, ids, 2, 0, 2.0f), found);
  qmxRenderState* sorted = vlibQmxUseState(list, nullptr, 5, 1, 2.0f);
  ASSERT_NE(sorted, nullptr);
  EXPECT_EQ(sorted->idCount, 0u) << "no ids without an id array";
  EXPECT_EQ(sorted->sortKind, 1u);
  EXPECT_EQ(sorted->sortOrder, 1u);
  EXPECT_EQ(list->currentState, sorted);
  EXPECT_EQ(vlibQmxFindState(nullptr, ids, 2, 0, 2.0f), nullptr);
  EXPECT_EQ(vlibQmxUseState(nullptr, ids, 2, 0, 2.0f), nullptr);

  for (std::uint32_t units : {4096u, 256u, 16u, 1u})
    while (qmxContextAlloc(vlibQmxGetContext(), units) != nullptr) {
    }
  const std::int32_t other[] = {9};
  EXPECT_EQ(vlibQmxUseState(list, other, 1, 0, 3.0f), sorted);
  EXPECT_EQ(list->currentState, sorted);
  vlibQmxEndFrame();
}

TEST(vlibQmxWriters, WriteAtTheCurrentPointerAndAdvanceIt) {
  qmxWord words[16] = {};
  vlibQmxSetWritePointer(words);
  vlibQmxWriteDrawState(0, 0x1D, 0);
  // Blend type 0 writes no blend words.
  const qmxWord expected[] = {0xE8FF00FF, 0xE90000FF, 0xE7000001, 0xDE000001, 0xDB000001,
                              0x1D000000};
  ASSERT_EQ(vlibQmxGetWritePointer() - words, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(words[i], expected[i]) << i;
  const struct {
    std::uint32_t mode, write, test;
  } modes[] = {{0x100, 0xE7000000, 0xDE000007}, {0x102, 0xE7000001, 0xDE000007},
               {0x103, 0xE7000000, 0xDE000001}, {0x104, 0xE7000001, 0xDE000001},
               {0x105, 0xE7000000, 0xDE000000}};
  for (const auto& m : modes) {
    vlibQmxSetWritePointer(words);
    vlibQmxWriteDepthMode(m.mode);
    ASSERT_EQ(vlibQmxGetWritePointer() - words, 2);
    EXPECT_EQ(words[0], m.write) << std::hex << m.mode;
    EXPECT_EQ(words[1], m.test) << std::hex << m.mode;
  }
  vlibQmxSetWritePointer(words);
  vlibQmxWriteDepthMode(0x106);
  EXPECT_EQ(vlibQmxGetWritePointer(), words);
  vlibQmxWriteBlendPreset(0);
  EXPECT_EQ(vlibQmxGetWritePointer(), words) << "preset 0 is blend type 0: no words";
  vlibQmxWriteBlendPreset(10);
  EXPECT_EQ(vlibQmxGetWritePointer(), words);
  vlibQmxWriteBlendPreset(9);
  EXPECT_GT(vlibQmxGetWritePointer(), words);
  // Without a current pointer nothing is written anywhere.
  vlibQmxSetWritePointer(nullptr);
  vlibQmxWriteDrawState(2, 0, 1);
  vlibQmxWriteDepthMode(0x100);
  vlibQmxWriteBlendPreset(9);
  EXPECT_EQ(vlibQmxGetWritePointer(), nullptr);
}

namespace {

constexpr qmxWord kMarker = 0x01ABC000;

// The words of the last package frame list in drawing order: jumps and calls are followed, chain
// words left out, up to the return that ends the list.
std::vector<qmxWord> FrameWords(const qmxWord* p) {
  std::vector<qmxWord> out;
  std::uint32_t base = 0;
  for (int guard = 0; guard < 100000; ++guard) {
    const qmxWord w = *p++;
    const std::uint32_t target = base | (w & 0xFFFFFF);
    switch (w >> 24) {
      case 0x10: base = (w & 0x0F0000) << 8; break;
      case 0x08: p = reinterpret_cast<const qmxWord*>(std::uintptr_t{target}); break;
      case 0x0A: {
        std::vector<qmxWord> sub = FrameWords(reinterpret_cast<const qmxWord*>(std::uintptr_t{target}));
        out.insert(out.end(), sub.begin(), sub.end());
        break;
      }
      case 0x0B: return out;
      default: out.push_back(w);
    }
  }
  ADD_FAILURE() << "the frame list does not return";
  return out;
}

std::vector<qmxWord> LastFrameWords() {
  return FrameWords(reinterpret_cast<const qmxWord*>(
      std::uintptr_t{qmxContextGetListStart(vlibQmxGetContext())}));
}

std::vector<int> Markers(const std::vector<qmxWord>& words) {
  std::vector<int> found;
  for (qmxWord w : words) {
    if ((w & 0xFFFFF000) == kMarker) found.push_back(static_cast<int>(w & 0xFFF));
  }
  return found;
}

// A segment of the kind holding one marker word.
void MarkedSegment(int kind, float depth, int marker) {
  qmxWord* w = vlibQmxBeginSegment(kind, nullptr, depth);
  ASSERT_NE(w, nullptr) << "kind " << kind;
  *w = kMarker | static_cast<qmxWord>(marker);
  vlibQmxSetWritePointer(w + 1);
  vlibQmxEndSegment();
  EXPECT_EQ(vlibQmxGetWritePointer(), nullptr) << "the end call clears the write pointer";
}

// A frame whose draw is one depth item holding a marker.
class MarkerFrame : public v3dFrame {
 public:
  explicit MarkerFrame(int priority) { priority_ = priority; }
  void FrameUpdate() override {}
  void Draw() override { MarkedSegment(kQmxSegmentDepthItem, 0.0f, 7); }
};

}  // namespace

TEST(vlibQmxSegments, EachKindLandsInItsPlaceOfTheLayer) {
  ASSERT_NE(vlibQmxGetContext(), nullptr);
  vlibQmxBeginFrame();
  EXPECT_EQ(vlibQmxBeginSegment(kQmxSegmentLayerFirst, nullptr, 0.0f), nullptr)
      << "no render list is current yet";
  qmxRenderList* list = vlibQmxNewRenderList(8.0f);
  ASSERT_NE(list, nullptr);
  vlibQmxSetRenderList(list);
  EXPECT_EQ(vlibQmxBeginSegment(3, nullptr, 0.0f), nullptr) << "no such kind";
  MarkedSegment(kQmxSegmentLayerLast, 0.0f, 1);
  MarkedSegment(kQmxSegmentDepthItem, 0.0f, 2);  // the default state keeps submission order
  MarkedSegment(kQmxSegmentDepthItem, 0.0f, 3);
  ASSERT_NE(vlibQmxUseState(list, nullptr, 0, 1, 1.0f), nullptr);  // sorted by depth
  MarkedSegment(kQmxSegmentDepthItem, 5.0f, 4);
  MarkedSegment(kQmxSegmentDepthItem, 1.0f, 5);
  MarkedSegment(kQmxSegmentLayerFirst, 0.0f, 6);
  vlibQmxEndFrame();
  EXPECT_EQ(Markers(LastFrameWords()), (std::vector<int>{6, 2, 3, 5, 4, 1}));
}

// The world opens each priority's layer with its draw state in the first and the last segment;
// what frames draw lands between them.
TEST_F(WorldTest, FramesDrawBetweenTheirLayersFirstAndLastSegments) {
  auto* marker = new MarkerFrame(3);
  world->AddFrame(marker);
  vlibObjectRelease(marker);
  auto* particles = new v3dparticle(4);
  world->AddFrame(particles);
  vlibObjectRelease(particles);
  world->Step();
  const std::vector<qmxWord> words = LastFrameWords();
  // Draw states by their last six words: the layer's (blend 2, all writes on, depth test on) and
  // the particle's (alpha and depth writes blocked, depth test on).
  const qmxWord layer[] = {0xE8000000, 0xE9000000, 0xE7000000, 0xDE000007, 0xDB000001, 0x1D000000};
  const qmxWord particle[] = {0xE8000000, 0xE90000FF, 0xE7000001, 0xDE000007, 0xDB000001,
                              0x1D000000};
  std::string tags;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == (kMarker | 7)) tags += 'M';
    if (i + 6 > words.size()) continue;
    if (std::equal(layer, layer + 6, words.begin() + i)) tags += 'L';
    if (std::equal(particle, particle + 6, words.begin() + i)) tags += 'P';
  }
  // Layer 3 around the marker, then layer 14 around the particle; the default text's layer 17
  // may follow.
  EXPECT_EQ(tags.substr(0, 6), "LMLLPL") << tags;
}

namespace {

// Runs a hook when it is updated or drawn, for updates and draws started from inside a pass.
class HookFrame : public RecordingFrame {
 public:
  HookFrame(std::vector<DrawCall>* log, const char* name, int priority)
      : RecordingFrame(log, name, priority, 1, 255) {}
  void FrameUpdate() override {
    RecordingFrame::FrameUpdate();
    if (onUpdate) onUpdate();
  }
  void Draw() override {
    RecordingFrame::Draw();
    if (onDraw) onDraw();
  }
  std::function<void()> onUpdate, onDraw;
};

}  // namespace

// Setting the camera in use again keeps it alive even when the world holds its only reference.
TEST_F(WorldTest, SettingTheCameraInUseAgainKeepsIt) {
  auto* camera = new v3dCamera();
  world->SetCamera(camera);
  vlibObjectRelease(camera);
  ASSERT_EQ(camera->refCount_, 1);
  EXPECT_EQ(world->SetCamera(camera), 1);
  EXPECT_EQ(vlibObjectIsValid(camera), 1);
  EXPECT_EQ(world->GetCamera(), camera);
  EXPECT_EQ(world->SetCamera(nullptr), 2) << "the default camera, held by both its fields";
}

// A priority below -1 names no depth layer: such a frame draws into the render list in use.
TEST_F(WorldTest, PriorityBelowMinusOneDrawsIntoTheCurrentList) {
  auto* odd = new HookFrame(&log, "p-5", -5);
  world->AddFrame(odd);
  vlibObjectRelease(odd);
  qmxRenderList* drawnInto = nullptr;
  int layerWhenDrawn = 0;
  odd->onDraw = [&] {
    drawnInto = vlibQmxGetRenderList();
    layerWhenDrawn = world->layers_->currentLayer;
  };
  world->Step();
  ASSERT_EQ(log.size(), 1u);
  // The default text (priority 17) sorts before -5 as an unsigned sort value.
  EXPECT_EQ(drawnInto, world->layers_->layers[17].renderList);
  EXPECT_EQ(layerWhenDrawn, -5);
}

// An update started from inside a running update reaches every frame, hidden ones included.
TEST_F(WorldTest, NestedUpdateReachesHiddenFrames) {
  auto* outer = new HookFrame(&log, "outer", 8);
  world->AddFrame(outer);
  vlibObjectRelease(outer);
  RecordingFrame* hidden = Add("hidden", 8, 1, 255);
  RecordingFrame* none = Add("none", 8, 0, 255);
  hidden->SetHidden(1);
  bool nested = false;
  outer->onUpdate = [&] {
    if (nested) return;
    nested = true;
    world->UpdateFrames();
  };
  world->Step();
  EXPECT_EQ(outer->updates, 2) << "once in the pass, once in the nested update";
  EXPECT_EQ(hidden->updates, 1);
  EXPECT_EQ(none->updates, 1);
}

// The world's screen matrix comes from the view of layer 8, whichever camera that view has.
TEST_F(WorldTest, ScreenMatrixFromTheViewOfLayerEight) {
  auto* side = new v3dCamera();
  const qmxVector eye = {30.0f, 5.0f, -40.0f, 1.0f}, target = {0, 0, 0, 1}, up = {0, 1, 0, 0};
  side->LookAt(&eye, &target, &up);
  world->SetLayerCamera(3, side, 0);
  world->SetLayerDepth(8, 3, 0.0f);
  world->Step();
  const auto* view = static_cast<const qmxViewRecord*>(world->layers_->views[3].viewRecord);
  ASSERT_NE(view, nullptr);
  // The product a camera takes its screen matrix by, from that view's three matrices.
  side->UpdateCombinedMatrix(&view->view, &view->blendProjection, &view->blendViewport);
  const qmxMatrix& expected = side->combined_;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(world->screenMatrix_.m[r][c], expected.m[r][c]);
  }
  EXPECT_NE(std::memcmp(&world->screenMatrix_, &world->GetCamera()->combined_, sizeof(qmxMatrix)),
            0)
      << "not the world camera's";
  vlibObjectRelease(side);
}
