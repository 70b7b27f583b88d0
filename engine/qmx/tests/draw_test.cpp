#include <gtest/gtest.h>

#include <algorithm>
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

struct DrawFixture : ::testing::Test {
  uint8_t* memory = static_cast<uint8_t*>(platform::memory::allocate(sce::kPartitionUser, 2 * kFrameBytes, 128, false));
  qmxContext context;
  qmxRenderList* list = nullptr;
  DrawFixture() {
    qmxContextInit(&context, qmxAddressOf(memory), 2 * kFrameBytes, 2);
    qmxContextBeginFrame(&context);
    list = qmxContextNewRenderList(&context, 0);
    const qmxCameraParams p = camera();
    qmxRenderListSetView(list, qmxSetupView(&context, &p, qmxMatrixIdentityConst()));
  }
  ~DrawFixture() override { platform::memory::release(memory); }
};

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

}  // namespace
