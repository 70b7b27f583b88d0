#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <cstring>
#include <vector>

#include "console_buffer.h"
#include "engine/qmx/qmxdraw.h"
#include "engine/qmx/qmxmaterial.h"
#include "engine/qmx/qmxprim.h"
#include "engine/qmx/qmxstate.h"
#include "engine/qmx/qmxview.h"
#include "tools/qmx/qmxwriter.h"

namespace {

constexpr uint32_t kFrameBytes = 0x40000;

qmxCameraParams camera() {
  return {1, 100, -0.5f * 480 / 272, 0.5f * 480 / 272, -0.5f, 0.5f, 65535, 0, 0, 479, 0, 271, 2048 - 240, 2048 - 136};
}

qmxMatrix translation(float x, float y, float z) {
  qmxMatrix m;
  qmxMatrixIdentity(&m);
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
  return m;
}

// A frame begun with one render list viewing along +z.
struct DrawSetup {
  uint8_t* memory = static_cast<uint8_t*>(platform::memory::allocate(sce::kPartitionUser, 2 * kFrameBytes, 128, false));
  qmxContext context;
  qmxRenderList* list = nullptr;
  DrawSetup() {
    qmxContextInit(&context, qmxAddressOf(memory), 2 * kFrameBytes, 2);
    qmxContextBeginFrame(&context);
    list = qmxContextNewRenderList(&context, 0);
    const qmxCameraParams p = camera();
    qmxRenderListSetView(list, qmxSetupView(&context, &p, qmxMatrixIdentityConst()));
  }
  virtual ~DrawSetup() { platform::memory::release(memory); }
};
struct DrawFixture : ::testing::Test, DrawSetup {};

// Words of a compiled list up to its RET.
std::vector<qmxWord> listWords(uint32_t address) {
  std::vector<qmxWord> out;
  for (const qmxWord* p = reinterpret_cast<const qmxWord*>(static_cast<uintptr_t>(address)); *p != 0x0B000000; ++p)
    out.push_back(*p);
  return out;
}
bool has(const std::vector<qmxWord>& w, qmxWord x) { return std::find(w.begin(), w.end(), x) != w.end(); }
bool hasCommand(const std::vector<qmxWord>& w, uint32_t cmd) {
  return std::any_of(w.begin(), w.end(), [&](qmxWord x) { return x >> 24 == cmd; });
}

std::vector<uint8_t> materialModel() {
  qmxtool::Model m;
  qmxtool::Material mat;
  mat.name = "mat";
  qmxtool::Layer plain;            // lighting mode 0, culling code 3
  plain.lightingMode = 0;
  plain.cull = 3;
  qmxtool::Layer glow;             // emissive colour
  glow.colour = {0.5f, 0.25f, 1, 1};
  glow.emissive = true;
  glow.texture = "glow.gim";
  glow.cull = 1;
  mat.layers = {plain, glow};
  m.AddMaterial(mat);
  m.Attach(m.AddNode("null1", -1, qmxtool::Identity()), m.AddBox("box", {1, 1, 1}, 0));
  return m.Write();
}

TEST_F(DrawFixture, MaterialBindingIsSharedUntilTheRevisionChanges) {
  ConsoleBuffer file(materialModel());
  ASSERT_EQ(qmxModelFix(file.data(), file.size()), 0);
  qmxModelFile* model = reinterpret_cast<qmxModelFile*>(file.data());
  const qmxChunk* material = qmxModel::Material(model, 0);
  qmxMaterialBinding* a = qmxMaterialBind(list, material, nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(qmxMaterialBind(list, material, nullptr), a);
  material->Payload()[12] = 1;  // changed
  qmxModel::AdvanceMaterials(model);
  EXPECT_NE(qmxMaterialBind(list, material, nullptr), a);
  // An override that applies its colour is compiled for its own use.
  qmxOverride o{};
  o.apply = 1;
  EXPECT_NE(qmxMaterialBind(list, material, &o), qmxMaterialBind(list, material, &o));
  qmxContextEndFrame(&context);
}

TEST_F(DrawFixture, LayerWordsOfTheMaterialCompiler) {
  ConsoleBuffer file(materialModel());
  ASSERT_EQ(qmxModelFix(file.data(), file.size()), 0);
  qmxModelFile* model = reinterpret_cast<qmxModelFile*>(file.data());
  const qmxChunk* material = qmxModel::Material(model, 0);
  // The second layer is bound to texture 5; the first has none (-1).
  const int32_t bound = 5;
  std::memcpy(material->ListItem(0, 1)->Payload() + 28, &bound, 4);
  const qmxMaterialBinding* b = qmxMaterialBind(list, material, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->layerCount, 2u);
  EXPECT_EQ(b->state->idCount, 1u);  // the untextured layer takes no id
  EXPECT_EQ(b->state->ids[0], 5);
  const std::vector<qmxWord> plain = listWords(b->layerLists[0]);
  EXPECT_EQ(plain[0], 0x1E000000u);
  EXPECT_TRUE(has(plain, 0x5CFFFFFF) && has(plain, 0x5D0000FF));  // lighting mode 0: full white ambient
  EXPECT_FALSE(hasCommand(plain, 0x1D));  // culling code 3 writes nothing
  EXPECT_FALSE(hasCommand(plain, 0x9B));
  const std::vector<qmxWord> glow = listWords(b->layerLists[1]);
  EXPECT_TRUE(has(glow, 0x1E000001));
  EXPECT_TRUE(has(glow, 0x54000000u | 0xFF3F7F));  // emissive colour A
  EXPECT_TRUE(has(glow, 0x53000003));              // colours from the vertex, diffuse (mode 1)
  EXPECT_TRUE(has(glow, 0x1D000001) && has(glow, 0x9B000000));
  // Base list: lights off (no light set), fog off, then the view words.
  const std::vector<qmxWord> base = listWords(b->baseList);
  EXPECT_EQ(base[0], 0x18000000u);
  EXPECT_EQ(base[4], 0x1F000000u);
  EXPECT_EQ(base[5], 0x3C000000u);
  qmxContextEndFrame(&context);
}

std::vector<uint8_t> figure(bool hideHead) {
  qmxtool::Model m;
  const int red = m.AddMaterial("red", {1, 0, 0, 1});
  const int root = m.AddNode("null1", -1, qmxtool::Identity());
  const int head = m.AddNode("R_Head", root, qmxtool::Translation(0, 1, 0));
  m.Nodes()[head].drawn = !hideHead;
  m.Attach(head, m.AddBox("box", {0.5f, 0.5f, 0.5f}, red));
  m.Attach(root, m.AddSkinnedColumn("column", 2, 0.5f, 0.2f, 8, red), {0, 1});
  return m.Write();
}

TEST_F(DrawFixture, ModelDrawFilesItemsAndCullsWhatIsBehind) {
  ConsoleBuffer file(figure(false));
  ASSERT_EQ(qmxModelFix(file.data(), file.size()), 0);
  const qmxModelFile* model = reinterpret_cast<const qmxModelFile*>(file.data());
  const qmxMatrix ahead = translation(0, 0, 10), behind = translation(0, 0, -10);
  EXPECT_EQ(qmxContextDrawModel(list, model, nullptr, &behind, nullptr), 13);
  EXPECT_EQ(qmxContextDrawModel(list, model, nullptr, &ahead, nullptr), 0);
  // With a palette the model is not tested as a whole; its meshes still are.
  qmxMatrix palette[2];
  qmxMatrixIdentity(&palette[0]);
  palette[1] = translation(0, 1, 0);
  EXPECT_EQ(qmxContextDrawModel(list, model, palette, &behind, nullptr), 13);
  EXPECT_EQ(qmxContextDrawModel(list, model, palette, &ahead, nullptr), 0);
  EXPECT_EQ(qmxContextEndFrame(&context), 0);
}

TEST_F(DrawFixture, NodeWithDrawnByteZeroDrawsNothing) {
  ConsoleBuffer file(figure(true));
  ASSERT_EQ(qmxModelFix(file.data(), file.size()), 0);
  const qmxModelFile* model = reinterpret_cast<const qmxModelFile*>(file.data());
  const qmxMatrix ahead = translation(0, 0, 10);
  const qmxWord* before = qmxContextGetWritePointer(&context);
  EXPECT_EQ(qmxContextDrawModel(list, model, nullptr, &ahead, nullptr), 0);  // the column still draws
  const qmxWord* after = qmxContextGetWritePointer(&context);
  ConsoleBuffer shown(figure(false));
  ASSERT_EQ(qmxModelFix(shown.data(), shown.size()), 0);
  EXPECT_EQ(qmxContextDrawModel(list, reinterpret_cast<const qmxModelFile*>(shown.data()), nullptr, &ahead, nullptr), 0);
  EXPECT_GT(qmxContextGetWritePointer(&context) - after, after - before);
  qmxContextEndFrame(&context);
}

// A square of two triangles in the xy plane with a second morph target, weighted 0.5.
std::vector<uint8_t> morphingSquare(float half, bool sorted, float weight = 0.5f) {
  qmxtool::Model m;
  qmxtool::Material mat;
  mat.name = "mat";
  mat.sortKind = mat.sortOrder = sorted ? 1 : 0;
  mat.layers = {qmxtool::Layer{}};
  const int material = m.AddMaterial(mat);
  qmxtool::Mesh mesh;
  mesh.name = "square";
  mesh.material = material;
  mesh.vertexType = qmxtool::kVtPosFloat | qmxtool::VtMorphs(2);
  mesh.morphs = 2;
  for (float grow : {1.0f, 1.5f})
    for (auto [x, y] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, -1}, {1, 1}, {-1, 1}}) {
      qmxtool::Vertex v;
      v.position = {x * half * grow, y * half * grow, 0};
      mesh.vertices.push_back(v);
    }
  mesh.primitives = {qmxtool::Primitive{}};
  const int node = m.AddNode("null1", -1, qmxtool::Identity());
  m.Attach(node, m.AddMesh(mesh));
  m.Nodes()[node].instances[0].morphWeights = {weight};
  return m.Write();
}

struct DrawnItem {
  qmxItemKind kind;
  uint32_t key;
  std::vector<qmxWord> words;
};
std::vector<DrawnItem> items(const qmxDrawQueue* q) {
  std::vector<DrawnItem> out;
  for (const qmxDrawItem* it = q->first; it; it = it->next) out.push_back({it->kind, it->key, {it->start, it->end}});
  return out;
}
int commands(const std::vector<qmxWord>& w, uint32_t cmd) {
  return int(std::count_if(w.begin(), w.end(), [&](qmxWord x) { return x >> 24 == cmd; }));
}

struct AnimatedDraw : DrawSetup {
  ConsoleBuffer file;
  const qmxModelFile* model;
  qmxAnimTimes times{};
  const qmxMatrix ahead = translation(0, 0, 10);
  explicit AnimatedDraw(float half = 1, bool sorted = false) : file(morphingSquare(half, sorted)) {
    EXPECT_EQ(qmxModelFix(file.data(), file.size()), 0);
    model = reinterpret_cast<const qmxModelFile*>(file.data());
  }
  // A render list of its own, so each draw's items can be told apart.
  qmxRenderList* freshList() {
    qmxRenderList* l = qmxContextNewRenderList(&context, 1);
    qmxRenderListSetView(l, list->view);
    return l;
  }
  std::vector<DrawnItem> draw(const qmxAnimTimes* t, int expected = 0) {
    qmxRenderList* l = freshList();
    EXPECT_EQ(qmxContextDrawModel(l, model, nullptr, &ahead, t), expected);
    return items(qmxMaterialBind(l, qmxModel::Material(model, 0), nullptr)->state->queue);
  }
  // The bounds of the square's only block.
  qmxMatrix* blockBounds() const {
    const qmxChunk* part = qmxView<qmxChunkMesh>(qmxModel::Root(model)->Meshes(0))->Part1Chunk();
    const qmxChunk* group = part->ListItem(1, 0)->Slot(0)->Items();
    return group->ListItem(1, 0)->Slot(1)->Payload<qmxMatrix>();
  }
  ~AnimatedDraw() override { qmxContextEndFrame(&context); }
};

TEST(QmxDrawAnimated, UnsortedGroupCallsItsMatrixListInAnItemOfItsOwn) {
  AnimatedDraw f;
  const std::vector<DrawnItem> plain = f.draw(nullptr);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].kind, kQmxItemStateSegment);
  EXPECT_EQ(commands(plain[0].words, 0x0A), 3);  // matrix list, layer state, display list
  const std::vector<DrawnItem> animated = f.draw(&f.times);
  ASSERT_EQ(animated.size(), 2u);
  EXPECT_EQ(animated[0].kind, kQmxItemStateSegment);
  EXPECT_EQ(animated[0].key, 0u);
  ASSERT_EQ(animated[0].words.size(), 2u);  // the matrix list call alone
  EXPECT_EQ(animated[0].words[1] >> 24, 0x0Au);
  EXPECT_EQ(animated[1].kind, kQmxItemPlain);
  EXPECT_EQ(animated[1].key, 0u);
  ASSERT_EQ(animated[1].words.size(), 4u);  // the layer's state list and the compiled display list
  EXPECT_EQ(animated[1].words[3], plain[0].words[5]);
}

TEST(QmxDrawAnimated, SortedGroupKeysEachBlockByItsDepth) {
  AnimatedDraw f(1, true);
  const std::vector<DrawnItem> animated = f.draw(&f.times);
  ASSERT_EQ(animated.size(), 1u);
  EXPECT_EQ(animated[0].kind, kQmxItemStateSegment);
  const qmxVector centre = {0, 0, 10, 1};
  EXPECT_EQ(animated[0].key, qmxSortKey(qmxViewDepth(f.list->view, &centre)));
  EXPECT_EQ(commands(animated[0].words, 0x0A), 3);
  const std::vector<DrawnItem> plain = f.draw(nullptr);  // the same key without animation times
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].kind, kQmxItemStateSegment);
  EXPECT_EQ(plain[0].key, animated[0].key);
  EXPECT_NE(plain[0].key, 0u);
}

TEST(QmxDrawAnimated, NeverClipsAndTestsBlocksUnlessTheMaskSaysNot) {
  AnimatedDraw f(500);  // reaches beyond the guard band
  qmxContextSetPartClipping(&f.context, 1);
  const std::vector<DrawnItem> clipped = f.draw(nullptr);
  ASSERT_EQ(clipped.size(), 1u);
  EXPECT_GT(commands(clipped[0].words, 0x04), 0);  // clipped in software, written inline
  const std::vector<DrawnItem> animated = f.draw(&f.times);
  ASSERT_EQ(animated.size(), 2u);
  EXPECT_EQ(commands(animated[1].words, 0x04), 0);  // the compiled list is called instead
  EXPECT_EQ(commands(animated[1].words, 0x0A), 2);
  // A block whose own box lies behind the camera is left out, unless mask bit 0 is set.
  f.blockBounds()->m[3][2] = -2000;
  EXPECT_TRUE(f.draw(&f.times, 13).empty());
  f.times.mask = 1;
  EXPECT_EQ(f.draw(&f.times).size(), 2u);
}

// The morphing square widened in place to 8192 blocks and a material of 8192 layers, each a
// copy of its one block and layer: the group's calls would take 2^32 bytes, more than any frame
// has. The animated draw files nothing, rather than taking the room it asks for as a 32-bit
// figure that wraps round to almost nothing.
TEST(QmxDrawAnimated, CallsBeyondFourGigabytesAreRefused) {
  constexpr uint32_t kMany = 8192;
  ConsoleBuffer file(morphingSquare(1, false));
  ASSERT_EQ(qmxModelFix(file.data(), file.size()), 0);
  const qmxModelFile* model = reinterpret_cast<const qmxModelFile*>(file.data());
  auto* copies = static_cast<qmxChunk*>(
      platform::memory::allocate(sce::kPartitionUser, 2 * kMany * sizeof(qmxChunk) + kMany, 16, false));
  ASSERT_NE(copies, nullptr);
  const auto widen = [&](const qmxChunk* list, qmxChunk* to) {
    std::fill_n(to, kMany, list->Items()[0]);
    qmxChunk* l = const_cast<qmxChunk*>(list);
    l->header = (l->header & ~0xFFFFFFu) | kMany;
    l->children = qmxAddressOf(to);
  };
  widen(qmxModel::Material(model, 0)->Slot(0), copies);
  const qmxChunk* part = qmxView<qmxChunkMesh>(qmxModel::Root(model)->Meshes(0))->Part1Chunk();
  const qmxChunk* group = part->ListItem(1, 0)->Slot(0)->Items();
  widen(group->Slot(1), copies + kMany);
  uint8_t* map = reinterpret_cast<uint8_t*>(copies + 2 * kMany);
  std::fill_n(map, kMany, 0);  // every layer draws the block's list 0
  const uint32_t mapAddress = qmxAddressOf(map);
  std::memcpy(group->Payload() + 8, &mapAddress, 4);

  // Frame memory enough for the material's lists, far from enough for the calls.
  constexpr uint32_t kPart = 0x800000;
  uint8_t* memory = static_cast<uint8_t*>(platform::memory::allocate(sce::kPartitionUser, 2 * kPart, 128, false));
  ASSERT_NE(memory, nullptr);
  qmxContext context;
  qmxContextInit(&context, qmxAddressOf(memory), 2 * kPart, 2);
  qmxContextBeginFrame(&context);
  qmxRenderList* list = qmxContextNewRenderList(&context, 0);
  const qmxCameraParams p = camera();
  qmxRenderListSetView(list, qmxSetupView(&context, &p, qmxMatrixIdentityConst()));
  const qmxMaterialBinding* b = qmxMaterialBind(list, qmxModel::Material(model, 0), nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->layerCount, kMany);
  const qmxMatrix ahead = translation(0, 0, 10);
  qmxAnimTimes times{};
  EXPECT_EQ(qmxContextDrawModel(list, model, nullptr, &ahead, &times), 13);
  EXPECT_GT(qmxContextFreeBytes(&context), 0u);
  EXPECT_EQ(b->state->queue->count, 0u);
  qmxContextEndFrame(&context);
  platform::memory::release(memory);
  platform::memory::release(copies);
}

// The words of the list that the CALL at `i` (after its BASE) enters, up to its RET.
std::vector<qmxWord> calledList(const std::vector<qmxWord>& w, size_t i) {
  return listWords((w[i - 1] & 0x0F0000) << 8 | (w[i] & 0xFFFFFF));
}

// The matrix list of a rigid morphing group: the node matrix as world matrix, the eight morph
// weights cleared, then one word per weight of the instance.
TEST(QmxDrawMorph, MatrixListUploadsTheNodeMatrixAndTheWeights) {
  for (const float weight : {0.5f, 0.0f}) {
    DrawSetup s;
    ConsoleBuffer file(morphingSquare(1, false, weight));
    ASSERT_EQ(qmxModelFix(file.data(), file.size()), 0);
    const qmxModelFile* model = reinterpret_cast<const qmxModelFile*>(file.data());
    const qmxMatrix at = translation(1, 2, 10);
    ASSERT_EQ(qmxContextDrawModel(s.list, model, nullptr, &at, nullptr), 0);
    const std::vector<DrawnItem> drawn = items(qmxMaterialBind(s.list, qmxModel::Material(model, 0), nullptr)->state->queue);
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].words[1] >> 24, 0x0Au);
    const std::vector<qmxWord> d = calledList(drawn[0].words, 1);
    ASSERT_GE(d.size(), 21u) << weight;
    EXPECT_EQ(d[0], 0x3A000000u);
    EXPECT_EQ(d[1], qmxCmdF(0x3B, 1.0f));
    EXPECT_EQ(d[10], qmxCmdF(0x3B, 1.0f));  // translation row
    EXPECT_EQ(d[11], qmxCmdF(0x3B, 2.0f));
    EXPECT_EQ(d[12], qmxCmdF(0x3B, 10.0f));
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(d[13 + i], (0x2C + i) << 24) << i;
    const std::vector<qmxWord> weights(d.begin() + 21, d.end());
    if (weight == 0) {
      EXPECT_TRUE(weights.empty());
    } else {
      ASSERT_EQ(weights.size(), 1u);
      EXPECT_GE(weights[0] >> 24, 0x2Du);
      EXPECT_LE(weights[0] >> 24, 0x33u);
      EXPECT_EQ(weights[0] & 0xFFFFFF, qmxFloatArg(weight));
    }
    qmxContextEndFrame(&s.context);
  }
}

// A GE-skinned group uploads each bone's bind matrix then palette entry, then the world matrix.
TEST(QmxDrawSkinned, BoneMatricesAreBindThenPalette) {
  DrawSetup s;
  ConsoleBuffer file(figure(true));
  ASSERT_EQ(qmxModelFix(file.data(), file.size()), 0);
  const qmxModelFile* model = reinterpret_cast<const qmxModelFile*>(file.data());
  qmxMatrix palette[2];
  qmxMatrixIdentity(&palette[0]);
  palette[1] = translation(0, 1, 0);
  palette[1].m[0][0] = palette[1].m[1][1] = palette[1].m[2][2] = 2;
  const qmxMatrix at = translation(0, 0, 10);
  ASSERT_EQ(qmxContextDrawModel(s.list, model, palette, &at, nullptr), 0);
  const std::vector<DrawnItem> drawn = items(qmxMaterialBind(s.list, qmxModel::Material(model, 0), nullptr)->state->queue);
  ASSERT_EQ(drawn.size(), 1u);  // the head is hidden: only the column
  const std::vector<qmxWord> d = calledList(drawn[0].words, 1);
  ASSERT_EQ(d.size(), 13u * 3);
  // Bone 1: the bind translation (0, -0.5, 0), then the palette's scale 2 and translation (0, 1, 0).
  const float bones[2][12] = {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, {2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0}};
  for (uint32_t b = 0; b < 2; ++b) {
    EXPECT_EQ(d[13 * b], 0x2A000000u | 12 * b);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(d[13 * b + 1 + i], qmxCmdF(0x2B, bones[b][i])) << b << " " << i;
  }
  EXPECT_EQ(d[26], 0x3A000000u);
  EXPECT_EQ(d[38], qmxCmdF(0x3B, 10.0f));
  qmxContextEndFrame(&s.context);
}

// With part clipping on, a group that straddles the guard band tests its blocks; when every block
// is culled, nothing is filed and the model reports nothing drawn.
TEST(QmxDrawClipped, GroupWhoseBlocksAreAllCulledFilesNothing) {
  AnimatedDraw f(500);
  qmxContextSetPartClipping(&f.context, 1);
  // With its block in view the same group files its clipped triangles.
  const std::vector<DrawnItem> seen = f.draw(nullptr, 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_GT(commands(seen[0].words, 0x04), 0);
  f.blockBounds()->m[3][2] = -2000;
  EXPECT_TRUE(f.draw(nullptr, 13).empty());
}

// A square of two float-positioned triangles in the xy plane.
std::vector<uint8_t> square(float half) {
  qmxtool::Model m;
  const int material = m.AddMaterial("mat", {1, 1, 1, 1});
  qmxtool::Mesh mesh;
  mesh.name = "square";
  mesh.material = material;
  mesh.vertexType = qmxtool::kVtPosFloat;
  for (auto [x, y] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, -1}, {1, 1}, {-1, 1}}) {
    qmxtool::Vertex v;
    v.position = {x * half, y * half, 0};
    mesh.vertices.push_back(v);
  }
  mesh.primitives = {qmxtool::Primitive{}};
  m.Attach(m.AddNode("null1", -1, qmxtool::Identity()), m.AddMesh(mesh));
  return m.Write();
}

// A square reaching beyond the guard band is clipped in software only with part clipping on. The
// clipper reads as many vertices as the PRIM word's 16-bit count says, like the compiled list; a
// count word with higher bits set must not make it read past the mesh.
TEST_F(DrawFixture, PartClippingAndTheSixteenBitCount) {
  ConsoleBuffer file(square(500));
  ASSERT_EQ(qmxModelFix(file.data(), file.size()), 0);
  const qmxModelFile* model = reinterpret_cast<const qmxModelFile*>(file.data());
  const qmxMatrix ahead = translation(0, 0, 10);
  const auto fans = [&] {
    qmxRenderList* l = qmxContextNewRenderList(&context, 1);
    qmxRenderListSetView(l, list->view);
    EXPECT_EQ(qmxContextDrawModel(l, model, nullptr, &ahead, nullptr), 0);
    const qmxDrawItem* item = qmxMaterialBind(l, qmxModel::Material(model, 0), nullptr)->state->queue->first;
    std::vector<qmxWord> prims;
    for (; item; item = item->next)
      for (const qmxWord* w = item->start; w < item->end; ++w)
        if (*w >> 24 == 0x04) prims.push_back(*w);
    return prims;
  };
  // Part clipping off (the default): the straddling square calls its compiled list.
  EXPECT_TRUE(fans().empty());
  qmxContextSetPartClipping(&context, 1);
  const std::vector<qmxWord> clipped = fans();
  ASSERT_EQ(clipped.size(), 2u);
  EXPECT_EQ(clipped[0] & 0xFFFF0000, 0x04050000u);
  const qmxChunk* part = qmxView<qmxChunkMesh>(qmxModel::Root(model)->Meshes(0))->Part1Chunk();
  const qmxChunk* block = part->ListItem(1, 0)->Slot(0)->Items()->ListItem(1, 0);
  auto* prim = const_cast<qmxPrimitivePayload*>(block->ListItem(0, 0)->ListItem(0, 0)->Payload<qmxPrimitivePayload>());
  ASSERT_EQ(prim->count, 6u);
  prim->count = 0x40000006;
  EXPECT_EQ(fans(), clipped);
  qmxContextEndFrame(&context);
}

// Three squares side by side (x = -3, 0, 3) at the depths given: one mesh whose six triangles are
// dealt into three draw blocks, a square each.
std::vector<uint8_t> threeSquares(bool sorted, const std::array<float, 3>& depth) {
  qmxtool::Model m;
  qmxtool::Material mat;
  mat.name = "mat";
  mat.sortKind = mat.sortOrder = sorted ? 1 : 0;
  mat.layers = {qmxtool::Layer{}};
  qmxtool::Mesh mesh;
  mesh.name = "squares";
  mesh.material = m.AddMaterial(mat);
  mesh.vertexType = qmxtool::kVtPosFloat;
  mesh.blocks = 3;
  for (int k = 0; k < 3; ++k)
    for (auto [x, y] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, -1}, {1, 1}, {-1, 1}}) {
      qmxtool::Vertex v;
      v.position = {3.0f * (k - 1) + 0.5f * x, 0.5f * y, depth[k]};
      mesh.vertices.push_back(v);
    }
  mesh.primitives = {qmxtool::Primitive{}};
  m.Attach(m.AddNode("null1", -1, qmxtool::Identity()), m.AddMesh(mesh));
  return m.Write();
}

// Targets of the CALL words of an item (each after its BASE).
std::vector<uint32_t> callTargets(const std::vector<qmxWord>& w) {
  std::vector<uint32_t> out;
  for (size_t i = 1; i < w.size(); ++i)
    if (w[i] >> 24 == 0x0A) out.push_back((w[i - 1] & 0x0F0000) << 8 | (w[i] & 0xFFFFFF));
  return out;
}

// A sorted material files one item per drawn block, keyed by the depth of the block's centre and
// calling the block's own display list; an unsorted one files a single item calling them all.
// With part clipping on, a block outside the view (behind the camera) is left out of both.
TEST_F(DrawFixture, BlocksOfAGroupAreKeyedAndCulledOneByOne) {
  const std::array<float, 3> apart = {10, 20, 15}, middleBehind = {10, -10, 15};
  const struct {
    const char* what;
    bool sorted;
    std::array<float, 3> depth;
    uint32_t partClipping;
    std::vector<int> drawn;
  } cases[] = {
      {"sorted", true, apart, 0, {0, 1, 2}},
      {"unsorted", false, apart, 0, {0, 1, 2}},
      {"sorted, middle block behind", true, middleBehind, 1, {0, 2}},
      {"unsorted, middle block behind", false, middleBehind, 1, {0, 2}},
  };
  for (const auto& c : cases) {
    ConsoleBuffer file(threeSquares(c.sorted, c.depth));
    ASSERT_EQ(qmxModelFix(file.data(), file.size()), 0) << c.what;
    const qmxModelFile* model = reinterpret_cast<const qmxModelFile*>(file.data());
    const qmxChunk* part = qmxView<qmxChunkMesh>(qmxModel::Root(model)->Meshes(0))->Part1Chunk();
    const qmxChunkPrimGroup* group = qmxView<qmxChunkPrimGroup>(part->ListItem(1, 0)->ListItem(0, 0));
    ASSERT_EQ(group->DrawListSetsCount(), 3u) << c.what;
    // Each drawn block's display list and the sort key of its centre.
    std::map<uint32_t, uint32_t> keyOfList;
    for (int k : c.drawn) {
      const uint32_t table = *group->DrawListSets(k)->Payload<uint32_t>();
      const uint32_t address = *reinterpret_cast<const uint32_t*>(uintptr_t(table));
      const qmxVector centre = {3.0f * (k - 1), 0, c.depth[k], 1};
      keyOfList[address & 0x0FFFFFFF] = qmxSortKey(qmxViewDepth(list->view, &centre));
    }
    qmxContextSetPartClipping(&context, c.partClipping);
    qmxRenderList* l = qmxContextNewRenderList(&context, 1);
    qmxRenderListSetView(l, list->view);
    ASSERT_EQ(qmxContextDrawModel(l, model, nullptr, qmxMatrixIdentityConst(), nullptr), 0) << c.what;
    const std::vector<DrawnItem> drawn = items(qmxMaterialBind(l, qmxModel::Material(model, 0), nullptr)->state->queue);
    std::map<uint32_t, uint32_t> called;  // block list -> key of the item that calls it
    for (const DrawnItem& item : drawn) {
      EXPECT_EQ(item.kind, kQmxItemStateSegment) << c.what;
      const std::vector<uint32_t> targets = callTargets(item.words);
      // The matrix list, then a layer state list and a block's display list per block.
      ASSERT_EQ(targets.size() % 2, 1u) << c.what;
      for (size_t i = 2; i < targets.size(); i += 2) called[targets[i]] = item.key;
    }
    if (c.sorted) {
      EXPECT_EQ(drawn.size(), c.drawn.size()) << c.what;
      EXPECT_EQ(called, keyOfList) << c.what;
    } else {
      ASSERT_EQ(drawn.size(), 1u) << c.what;
      EXPECT_EQ(drawn[0].key, 0u) << c.what;
      ASSERT_EQ(called.size(), keyOfList.size()) << c.what;
      for (const auto& [address, key] : keyOfList) EXPECT_TRUE(called.count(address)) << c.what;
    }
  }
  qmxContextEndFrame(&context);
}

TEST_F(DrawFixture, TwoBillboardsWithOneDivisor) {
  std::vector<qmxWord> words(400, 0);
  qmxWord* p = qmxBillboardBegin(words.data(), list, false);
  qmxBillboardBasis(list);
  const qmxBillboard a{1, 2, 3, 2}, b{4, 6, 8, 2}, c{1, 1, 1, 1};
  qmxWord* first = p;
  p = qmxBillboardDraw(p, &a, nullptr);
  EXPECT_EQ(p - first, 13 + 2 + 2);  // whole matrix, colour, vertices and primitive
  EXPECT_EQ(first[0], 0x3A000000u);
  qmxWord* second = p;
  p = qmxBillboardDraw(p, &b, nullptr);
  ASSERT_EQ(p - second, 4 + 2);  // translation only; the same colour is not written again
  EXPECT_EQ(second[0], 0x3A000009u);
  EXPECT_EQ(second[1], qmxCmdF(0x3B, 2.0f));
  EXPECT_EQ(second[3], qmxCmdF(0x3B, 4.0f));
  EXPECT_EQ(second[5], 0x04040004u);
  qmxWord* third = p;
  p = qmxBillboardDraw(p, &c, nullptr);
  EXPECT_EQ(third[0], 0x3A000000u);  // divisor 1.0 after 2.0: a whole matrix, basis unscaled
  EXPECT_EQ(third[1], qmxCmdF(0x3B, 1.0f));
  // Transparent black as the first colour after a begin is written like any other colour.
  p = qmxBillboardBegin(p, list, false);
  const qmxVector clear = {0, 0, 0, 0};
  qmxWord* fourth = p;
  p = qmxBillboardDraw(p, &c, &clear);
  EXPECT_EQ(p - fourth, 13 + 2 + 2);
  EXPECT_EQ(fourth[13], 0x55000000u);
  EXPECT_EQ(fourth[14], 0x58000000u);
  qmxContextEndFrame(&context);
}

TEST_F(DrawFixture, SpriteIsInlineBehindASkip) {
  std::vector<qmxWord> words(64, 0);
  const qmxVector corners[2] = {{10, 20, 0, 1}, {30, 40, 0, 1}};
  qmxWord* end = qmxDrawSprite2D(words.data(), corners, 0x80FF0000);
  EXPECT_EQ(words[0], 0x55FF0000u);
  EXPECT_EQ(words[1], 0x58000080u);
  EXPECT_EQ(words[2], 0x1E000000u);
  // Skip of 12 bytes: jump words, then 3 data words, then the primitive words.
  const int16_t* v = reinterpret_cast<const int16_t*>(&words[5]);
  EXPECT_EQ(v[0], 10);
  EXPECT_EQ(v[4], 40);
  EXPECT_EQ(end[-1], 0x04060002u);
  EXPECT_EQ(end[-4], 0x12800100u);
  qmxContextEndFrame(&context);
}

// The words from `from` to `to` with the skips over inline data followed (their jump words left
// out), and each PRIM or BEZIER with its vertex and index addresses.
struct Drawn {
  uint32_t word;
  uint32_t vertexAddress, indexAddress;
  template <class T>
  const T* vertices(uint32_t offset = 0) const {
    return reinterpret_cast<const T*>(static_cast<uintptr_t>(vertexAddress + offset));
  }
};
struct Emitted {
  std::vector<qmxWord> words;
  std::vector<Drawn> draws;
  int count(qmxWord w) const { return int(std::count(words.begin(), words.end(), w)); }
};
const qmxWord* cached(const qmxWord* p) { return reinterpret_cast<const qmxWord*>(uintptr_t{qmxCached(p)}); }
Emitted emitted(const qmxWord* from, const qmxWord* to) {
  Emitted e;
  uint32_t base = 0, vaddr = 0, iaddr = 0;
  // Jumps lead to cached addresses: walk in that form.
  for (const qmxWord *p = cached(from), *end = cached(to); p < end; ++p) {
    const uint32_t cmd = *p >> 24;
    if (cmd == 0x10) {
      base = (*p & 0x0F0000) << 8;
      if (p[1] >> 24 == 0x08) continue;
    }
    if (cmd == 0x08) {
      p = reinterpret_cast<const qmxWord*>(static_cast<uintptr_t>(base | (*p & 0xFFFFFF))) - 1;
      continue;
    }
    if (cmd == 0x01) vaddr = base | (*p & 0xFFFFFF);
    if (cmd == 0x02) iaddr = base | (*p & 0xFFFFFF);
    if (cmd == 0x04 || cmd == 0x05) e.draws.push_back({*p, vaddr, iaddr});
    e.words.push_back(*p);
  }
  return e;
}

// Immediate primitives are written into frame memory, where their inline data can be read back.
struct PrimFixture : DrawFixture {
  qmxWord* start = qmxContextGetWritePointer(&context);
  PrimFixture() { qmxPrimReset(); }
  ~PrimFixture() override { qmxContextEndFrame(&context); }
};

TEST_F(PrimFixture, TwoDVertexLayoutsAndColourWords) {
  const qmxVector pos[3] = {{10, 20, 30, 1}, {-5, 6, 7, 1}, {100, 200, 300, 1}};
  const float uv[6] = {1.9f, 2, 3, 4, 5, 6};
  const uint32_t colours[3] = {0x11223344, 0x55667788, 0x99AABBCC};
  const struct {
    const char* name;
    std::function<qmxWord*(qmxWord*)> draw;
    uint32_t type, size, prim;
    bool materialColour, textured;
  } cases[] = {
      {"point", [&](qmxWord* p) { return qmxDrawPoint2D(p, pos, 0xFF0000FF); }, 0x800100, 6, 0x04000001, true, false},
      {"textured point", [&](qmxWord* p) { return qmxDrawTexturedPoint2D(p, pos, uv, 0xFF0000FF); }, 0x800102, 10,
       0x04000001, true, true},
      {"textured line", [&](qmxWord* p) { return qmxDrawTexturedLine2D(p, pos, uv, 0xFF0000FF); }, 0x800102, 10,
       0x04010002, true, true},
      {"coloured line", [&](qmxWord* p) { return qmxDrawColouredLine2D(p, pos, colours); }, 0x80011C, 12,
       0x04010002, false, false},
      {"coloured textured line", [&](qmxWord* p) { return qmxDrawColouredTexturedLine2D(p, pos, uv, colours); },
       0x80011E, 16, 0x04010002, false, true},
      {"coloured triangle", [&](qmxWord* p) { return qmxDrawColouredTriangle2D(p, pos, colours); }, 0x80011C, 12,
       0x04030003, false, false},
      {"coloured textured triangle",
       [&](qmxWord* p) { return qmxDrawColouredTexturedTriangle2D(p, pos, uv, colours); }, 0x80011E, 16, 0x04030003,
       false, true},
  };
  for (const auto& c : cases) {
    qmxWord* end = c.draw(start);
    const Emitted e = emitted(start, end);
    ASSERT_EQ(e.draws.size(), 1u) << c.name;
    EXPECT_EQ(e.draws[0].word, c.prim) << c.name;
    EXPECT_TRUE(std::find(e.words.begin(), e.words.end(), 0x12000000 | c.type) != e.words.end()) << c.name;
    EXPECT_EQ(e.count(0x550000FF) + e.count(0x580000FF), c.materialColour ? 2 : 0) << c.name;
    EXPECT_EQ(e.count(c.textured ? 0x1E000001 : 0x1E000000), 1) << c.name;
    // The skip covers count x size bytes of data, rounded up to words.
    const uint32_t n = c.prim & 0xFFFF;
    const qmxWord* jump = std::find_if(start, end, [](qmxWord w) { return w >> 24 == 0x08; });
    ASSERT_NE(jump, end) << c.name;
    EXPECT_EQ((*jump & 0xFFFFFF) - (qmxCached(jump + 1) & 0xFFFFFF), (n * c.size + 3) & ~3u) << c.name;
    const uint8_t* v = e.draws[0].vertices<uint8_t>();
    for (uint32_t i = 0; i < n; ++i, v += c.size) {
      uint32_t at = 0;
      if (c.textured) {
        int16_t t[2];
        std::memcpy(t, v, 4);
        EXPECT_EQ(t[0], int16_t(uv[2 * i])) << c.name;
        at = 4;
      }
      if (!c.materialColour) {
        uint32_t colour;
        std::memcpy(&colour, v + at, 4);
        EXPECT_EQ(colour, colours[i]) << c.name;
        at += 4;
      }
      int16_t xyz[3];
      std::memcpy(xyz, v + at, 6);
      EXPECT_EQ(xyz[0], int16_t(pos[i].x)) << c.name;
      EXPECT_EQ(xyz[2], int16_t(pos[i].z)) << c.name;
    }
  }
}

// 2D positions pass the scale and offset and are truncated; values beyond 16 bits stay at the ends
// of the range instead of wrapping onto the screen.
TEST_F(PrimFixture, TwoDPositionsAreScaledOffsetAndHeldInSixteenBits) {
  qmxSet2DScale(2, 2, 1, 1);
  qmxSet2DOffset(100, 50, 0, 0);
  const qmxVector corners[2] = {{10.7f, -30.2f, 3, 1}, {20000, -40000, 70000, 1}};
  const float uv[4] = {-5.5f, 1e9f, 3, 4};
  const Emitted e = emitted(start, qmxDrawTexturedSprite2D(start, corners, uv, 0xFFFFFFFF));
  ASSERT_EQ(e.draws.size(), 1u);
  const int16_t* v = e.draws[0].vertices<int16_t>();
  const int16_t expected[2][5] = {{-5, 32767, 121, -10, 3}, {3, 4, 32767, -32768, 32767}};
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 5; ++k) EXPECT_EQ(v[5 * i + k], expected[i][k]) << i << " " << k;
}

TEST_F(PrimFixture, TexturedBillboardsDrawTheQuadOfTheirRectangle) {
  qmxWord* p = qmxBillboardBegin(start, list, true);
  const qmxWord textured[] = {0x17000000, 0x1E000001, 0x483F8000, 0x493F8000, 0x4A000000,
                              0x4B000000, 0xC0000000, 0x12000183, 0x1D000000};
  ASSERT_GE(p - start, 9);
  EXPECT_TRUE(std::equal(std::begin(textured), std::end(textured), p - 9));
  qmxBillboardBasisScaled(list, 2, 3);  // the identity camera's rows, scaled
  const struct {
    float rect[4];
    bool inlineQuad;
  } cases[] = {{{0, 0, 1, 1}, false}, {{0.25f, 0.5f, 0.75f, 1}, true}};
  for (const auto& c : cases) {
    qmxWord* rect = p;
    p = qmxBillboardTexRect(p, c.rect);
    EXPECT_EQ(p - rect, c.inlineQuad ? 2 + 20 + 1 : 1);
    const qmxBillboard b{1, 2, 3, 1};
    const qmxVector red = {1, 0, 0, 1};
    qmxWord* drawn = p;
    p = qmxBillboardDraw(p, &b, &red);
    const Emitted e = emitted(rect, p);
    ASSERT_EQ(e.draws.size(), 1u);
    EXPECT_EQ(e.draws[0].word, 0x04040004u);
    const float* quad = e.draws[0].vertices<float>();
    const float expected[4][5] = {{c.rect[0], c.rect[1], -0.5f, -0.5f, 0}, {c.rect[2], c.rect[1], 0.5f, -0.5f, 0},
                                  {c.rect[0], c.rect[3], -0.5f, 0.5f, 0}, {c.rect[2], c.rect[3], 0.5f, 0.5f, 0}};
    for (int i = 0; i < 20; ++i) EXPECT_EQ(quad[i], expected[i / 5][i % 5]) << i;
    if (&c == cases) {  // the first billboard: whole matrix with the scaled basis, then its colour
      const float matrix[12] = {2, 0, 0, 0, 3, 0, 0, 0, 1, 1, 2, 3};
      EXPECT_EQ(drawn[0], 0x3A000000u);
      for (int i = 0; i < 12; ++i) EXPECT_EQ(drawn[1 + i], qmxCmdF(0x3B, matrix[i])) << i;
      EXPECT_EQ(drawn[13], 0x550000FFu);
      EXPECT_EQ(drawn[14], 0x580000FFu);
    }
  }
  // Untextured billboards draw the untextured quad constant, its BASE written at the begin.
  p = qmxBillboardBegin(start, list, false);
  EXPECT_EQ(p[-1], 0x1D000000u);
  EXPECT_EQ(p[-2], 0x12000180u);
  EXPECT_EQ(p[-3] >> 24, 0x10u);
  const qmxBillboard b{0, 0, 0, 1};
  qmxWord* drawn = p;
  p = qmxBillboardDraw(p, &b, nullptr);
  const Emitted e = emitted(start, p);
  ASSERT_EQ(e.draws.size(), 1u);
  const float* quad = e.draws[0].vertices<float>();
  EXPECT_EQ(quad[0], -0.5f);
  EXPECT_EQ(quad[9], 0.5f);  // the fourth vertex (0.5, 0.5, 0)
  EXPECT_EQ(quad[10], 0.5f);
  EXPECT_EQ(drawn[13], 0x55FFFFFFu);  // no colour given: white
}

TEST_F(PrimFixture, DepthClearIsAFullScreenSpriteInClearMode) {
  qmxWord* end = qmxEmitDepthClear(start);
  EXPECT_EQ(start[0], 0xD3000401u);
  EXPECT_EQ(end[-1], 0xD3000700u);
  const Emitted e = emitted(start, end);
  ASSERT_EQ(e.draws.size(), 1u);
  EXPECT_EQ(e.draws[0].word, 0x04060002u);
  const int16_t* v = e.draws[0].vertices<int16_t>();
  EXPECT_EQ(v[0], 0);
  EXPECT_EQ(v[2], 0);  // depth 0: the cleared depth
  EXPECT_EQ(v[3], 480);
  EXPECT_EQ(v[4], 272);
}

// Vertex i at (i, i % 2, 5).
std::vector<qmxVector> zigzag(int n) {
  std::vector<qmxVector> v;
  for (int i = 0; i < n; ++i) v.push_back({float(i), float(i % 2), 5, 1});
  return v;
}

TEST_F(PrimFixture, StripWithoutBreaksIsOnePrimitive) {
  const std::vector<qmxVector> pos = zigzag(5), normals(5, qmxVector{0, 0, -1, 0}),
                               colours(5, qmxVector{1, 0, 0, 1});
  qmxWord* end = qmxDrawStrip3D(start, 5, pos.data(), normals.data(), colours.data(), nullptr, nullptr, false, nullptr);
  EXPECT_EQ(start[0], 0x17000001u);  // lit: normals given
  EXPECT_EQ(start[1], 0x1E000000u);
  EXPECT_EQ(start[2], 0x1D000000u);
  const Emitted e = emitted(start, end);
  ASSERT_EQ(e.draws.size(), 1u);
  EXPECT_EQ(e.draws[0].word, 0x04040005u);
  EXPECT_EQ(e.count(0x120001FC), 1);
  // Colour, normal, position: 28 bytes a vertex.
  const uint8_t* v = e.draws[0].vertices<uint8_t>(28 * 3);
  uint32_t colour;
  std::memcpy(&colour, v, 4);
  EXPECT_EQ(colour, 0xFF0000FFu);
  float xyz[3];
  std::memcpy(xyz, v + 16, 12);
  EXPECT_EQ(xyz[0], 3.0f);
  EXPECT_EQ(xyz[1], 1.0f);

  // Texture coordinates: texturing on with scale 1 and offset 0, and float pairs first.
  const float uv[10] = {0, 0, 0.25f, 0.5f};
  qmxWord* second = end;
  end = qmxDrawStrip3D(second, 5, pos.data(), nullptr, nullptr, uv, nullptr, false, nullptr);
  EXPECT_EQ(second[0], 0x17000000u);
  EXPECT_EQ(second[1], 0x1E000001u);
  EXPECT_EQ(second[3], 0x483F8000u);
  EXPECT_EQ(second[6], 0x4B000000u);
  const Emitted t = emitted(second, end);
  EXPECT_EQ(t.count(0x12000183), 1);
  EXPECT_EQ(t.draws[0].vertices<float>()[5 + 1], 0.5f);  // second vertex's v: 20 bytes a vertex
}

TEST_F(PrimFixture, BreakBytesCutStrips) {
  const std::vector<qmxVector> pos = zigzag(6);
  const uint8_t triangleBreaks[6] = {0, 0, 0, 1, 0, 0};
  qmxWord* end = qmxDrawStrip3D(start, 6, pos.data(), nullptr, nullptr, nullptr, triangleBreaks, false, nullptr);
  Emitted e = emitted(start, end);
  ASSERT_EQ(e.draws.size(), 2u);
  EXPECT_EQ(e.draws[0].word, 0x04040003u);  // vertices 0-2
  EXPECT_EQ(e.draws[1].word, 0x04040004u);  // vertices 2-5
  EXPECT_EQ(e.draws[1].vertexAddress - e.draws[0].vertexAddress, 2 * 12u);

  const uint8_t lineBreaks[5] = {0, 0, 1, 0, 0};
  qmxWord* lines = end;
  end = qmxDrawLineStrip3D(lines, 5, pos.data(), nullptr, nullptr, nullptr, lineBreaks);
  e = emitted(lines, end);
  ASSERT_EQ(e.draws.size(), 2u);
  EXPECT_EQ(e.draws[0].word, 0x04020002u);  // vertices 0-1
  EXPECT_EQ(e.draws[1].word, 0x04020003u);  // vertices 2-4
  EXPECT_EQ(e.draws[1].vertexAddress - e.draws[0].vertexAddress, 2 * 12u);
  // Breaks on every later vertex leave only the first strip.
  const uint8_t tail[6] = {0, 0, 0, 1, 1, 1};
  lines = end;
  end = qmxDrawStrip3D(lines, 6, pos.data(), nullptr, nullptr, nullptr, tail, false, nullptr);
  e = emitted(lines, end);
  ASSERT_EQ(e.draws.size(), 1u);
  EXPECT_EQ(e.draws[0].word, 0x04040003u);
}

TEST_F(PrimFixture, ClippedStripGoesThroughTheClipper) {
  // The last triangle reaches x = 1.5, beyond the identity clip volume.
  const qmxVector pos[4] = {{0, 0, 0, 1}, {0.5f, 0, 0, 1}, {0, 0.5f, 0, 1}, {1.5f, 0.5f, 0, 1}};
  qmxWord* end = qmxDrawStrip3D(start, 4, pos, nullptr, nullptr, nullptr, nullptr, true, qmxMatrixIdentityConst());
  const Emitted e = emitted(start, end);
  ASSERT_EQ(e.draws.size(), 2u);
  EXPECT_EQ(e.draws[0].word, 0x04040003u);                 // the inside run 0-2
  EXPECT_EQ(e.draws[1].word & 0xFFFF0000, 0x04050000u);    // the clipped triangle as a fan
}

TEST_F(PrimFixture, MappedStripSetsAndRestoresTheMapModes) {
  qmxSetStoredMapModes(0, 0);
  const std::vector<qmxVector> pos = zigzag(4), normals(4, qmxVector{0, 1, 0, 0});
  qmxWord* end = qmxDrawMappedStrip3D(start, 4, pos.data(), nullptr, normals.data(), nullptr, false, nullptr);
  const std::vector<qmxWord> head(start, start + 3);
  EXPECT_EQ(head, (std::vector<qmxWord>{0x17000000, 0x1E000001, 0x1D000000}));
  EXPECT_EQ(start[3], 0x40000000u);  // texture generation matrix, identity
  EXPECT_EQ(start[4], qmxCmdF(0x41, 1.0f));
  const std::vector<qmxWord> modes(start + 16, start + 24);
  EXPECT_EQ(modes, (std::vector<qmxWord>{0xC0000001, 0xC1000000, 0xC0000301, 0x483F8000, 0x493F8000, 0x4A000000,
                                         0x4B000000, 0x10000000 | ((qmxCached(start + 26) & 0x0FFFFFFF) >> 8)}));
  EXPECT_EQ(end[-2], 0xC0000300u);
  EXPECT_EQ(end[-1], 0xC1000000u);
  EXPECT_EQ(qmxStoredMapMode(), 0u);
  EXPECT_EQ(qmxStoredProjectionMode(), 3u);
  EXPECT_EQ(emitted(start, end).count(0x120001E0), 1);  // normals and positions, no colours
  // Without normals: no texture generation, positions only.
  qmxWord* plain = end;
  end = qmxDrawMappedStrip3D(plain, 4, pos.data(), nullptr, nullptr, nullptr, false, nullptr);
  EXPECT_EQ(plain[1], 0x1E000000u);
  const Emitted e = emitted(plain, end);
  EXPECT_EQ(e.count(0x12000180), 1);
  EXPECT_EQ(e.count(0x40000000), 0);
}

TEST_F(PrimFixture, WhiteAndColourStripForms) {
  const std::vector<qmxVector> pos = zigzag(3), colours(3, qmxVector{0, 1, 0, 1});
  qmxWord* end = qmxDrawLineStripWhite(start, nullptr, 3, pos.data(), nullptr, nullptr);
  const std::vector<qmxWord> white(start, start + 5);
  EXPECT_EQ(white, (std::vector<qmxWord>{0x55FFFFFF, 0x580000FF, 0x56FFFFFF, 0x57FFFFFF, 0x3A000000}));
  EXPECT_EQ(start[5], qmxCmdF(0x3B, 1.0f));  // the identity world matrix
  EXPECT_EQ(emitted(start, end).draws[0].word, 0x04020003u);
  // With vertex colours the white form leaves the material colours alone.
  qmxWord* coloured = end;
  end = qmxDrawLineStripWhite(coloured, nullptr, 3, pos.data(), colours.data(), nullptr);
  EXPECT_EQ(coloured[0], 0x3A000000u);
  EXPECT_EQ(emitted(coloured, end).count(0x1200019C), 1);
  qmxWord* given = end;
  const qmxMatrix world = translation(7, 8, 9);
  end = qmxDrawMappedStripColour(given, &world, 3, pos.data(), nullptr, nullptr, nullptr, 0x80402010);
  EXPECT_EQ(given[0], 0x55402010u);
  EXPECT_EQ(given[1], 0x58000080u);
  EXPECT_EQ(given[4], 0x3A000000u);
  EXPECT_EQ(given[14], qmxCmdF(0x3B, 7.0f));
  EXPECT_EQ(emitted(given, end).draws[0].word, 0x04040003u);
}

// Line segments drawn by line-strip primitives, as pairs of positions.
std::vector<std::pair<std::array<float, 3>, std::array<float, 3>>> segments(const Emitted& e) {
  std::vector<std::pair<std::array<float, 3>, std::array<float, 3>>> out;
  for (const Drawn& d : e.draws) {
    const float* v = d.vertices<float>();
    for (uint32_t i = 0; i + 1 < (d.word & 0xFFFF); ++i)
      out.push_back({{v[3 * i], v[3 * i + 1], v[3 * i + 2]}, {v[3 * i + 3], v[3 * i + 4], v[3 * i + 5]}});
  }
  return out;
}

TEST_F(PrimFixture, BoxOutlineDrawsEveryEdgeOnce) {
  const qmxVector centre = {1, 2, 3, 1}, half = {0.5f, 1, 2, 0};
  qmxWord* end = qmxDrawBox(start, nullptr, &centre, &half, 0xFF00FF00);
  EXPECT_EQ(start[0], 0x5500FF00u);
  const Emitted e = emitted(start, end);
  ASSERT_EQ(e.draws.size(), 4u);
  EXPECT_EQ(e.draws[0].word, 0x0402000Au);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(e.draws[i].word, 0x04020002u);
  const auto edges = segments(e);
  ASSERT_EQ(edges.size(), 12u);
  std::set<std::pair<std::array<float, 3>, std::array<float, 3>>> unique;
  for (auto [a, b] : edges) {
    int differing = 0;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(std::fabs(a[k] - (&centre.x)[k]), (&half.x)[k]);  // a corner of the box
      differing += a[k] != b[k];
    }
    EXPECT_EQ(differing, 1);  // an edge, not a diagonal
    unique.insert(std::min(a, b) == a ? std::make_pair(a, b) : std::make_pair(b, a));
  }
  EXPECT_EQ(unique.size(), 12u);

  // The matrix form draws the unit cube placed by the box matrix then the second matrix.
  qmxMatrix box;
  qmxMatrixIdentity(&box);
  box.m[0][0] = box.m[1][1] = box.m[2][2] = 2;
  const qmxMatrix move = translation(5, 0, 0);
  qmxWord* second = end;
  end = qmxDrawBoxMatrix(second, &box, &move, 0xFFFFFFFF);
  EXPECT_EQ(second[4], 0x3A000000u);
  EXPECT_EQ(second[5], qmxCmdF(0x3B, 2.0f));
  EXPECT_EQ(second[14], qmxCmdF(0x3B, 5.0f));  // translated after scaling, not scaled
  EXPECT_EQ(segments(emitted(second, end)).size(), 12u);
}

TEST_F(PrimFixture, AxisCirclesInThreePlanes) {
  const qmxVector centre = {1, 2, 3, 1};
  qmxWord* end = qmxDrawAxisCircles(start, nullptr, &centre, 2);
  const Emitted e = emitted(start, end);
  ASSERT_EQ(e.draws.size(), 3u);
  EXPECT_EQ(e.count(0x553F3FFF), 1);  // red, green, blue axis colours
  EXPECT_EQ(e.count(0x553FFF3F), 1);
  EXPECT_EQ(e.count(0x55FF3F3F), 1);
  const int flat[3] = {1, 2, 0};  // XZ, XY, YZ: the axis each circle leaves unchanged
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(e.draws[c].word, 0x0402000Au);
    const float* v = e.draws[c].vertices<float>();
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[2], 3.0f);
    for (int i = 1; i < 10; ++i) {
      float d2 = 0;
      for (int k = 0; k < 3; ++k) d2 += (v[3 * i + k] - (&centre.x)[k]) * (v[3 * i + k] - (&centre.x)[k]);
      EXPECT_NEAR(d2, 4.0f, 1e-4f);
      EXPECT_EQ(v[3 * i + flat[c]], (&centre.x)[flat[c]]);
    }
  }
}

TEST_F(PrimFixture, SphereIsOneBezierPatchOfFourBySeven) {
  const qmxVector centre = {4, 5, 6, 1};
  qmxWord* end = qmxDrawSphere(start, &centre, 0xFF102030, 3);
  EXPECT_EQ(start[0], 0x3A000000u);
  EXPECT_EQ(start[1], qmxCmdF(0x3B, 3.0f));
  EXPECT_EQ(start[10], qmxCmdF(0x3B, 4.0f));
  const std::vector<qmxWord> tail(start + 13, end);
  ASSERT_EQ(tail.size(), 11u);
  EXPECT_EQ(tail[0], 0x55102030u);
  EXPECT_EQ(tail[3], 0x57102030u);
  EXPECT_EQ(tail[4], 0x1E000001u);
  EXPECT_EQ(tail[5], 0x17000001u);
  EXPECT_EQ(tail[6], 0x12000980u);
  EXPECT_EQ(tail[10], 0x05000704u);
  const Emitted e = emitted(start, end);
  ASSERT_EQ(e.draws.size(), 1u);
  const uint8_t* index = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(e.draws[0].indexAddress));
  const float* points = e.draws[0].vertices<float>();
  auto point = [&](int u, int v, int k) { return points[3 * index[v * 4 + u] + k]; };
  for (int i = 0; i < 28; ++i) EXPECT_LT(index[i], 28);
  // The surface stays within 4% of the unit sphere and closes at both poles.
  auto bernstein = [](int i, float t) {
    const float s = 1 - t;
    const float b[4] = {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
    return b[i];
  };
  for (int patch = 0; patch < 2; ++patch)
    for (float a = 0; a <= 1.0f; a += 0.125f)
      for (float b = 0; b <= 1.0f; b += 0.125f) {
        float q[3] = {};
        for (int u = 0; u < 4; ++u)
          for (int v = 0; v < 4; ++v)
            for (int k = 0; k < 3; ++k) q[k] += bernstein(u, a) * bernstein(v, b) * point(u, 3 * patch + v, k);
        const float r = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        EXPECT_NEAR(r, 1.0f, 0.04f) << patch << " " << a << " " << b;
        if (a == 0) {
          EXPECT_EQ(q[1], 1.0f);
        }
      }
}

}  // namespace
