#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "console_buffer.h"
#include "engine/qmx/qmxmodel.h"
#include "engine/qmx/qmxstate.h"
#include "engine/qmx/qmxview.h"
#include "tools/qmx/qmxwriter.h"

namespace {

// A model with a rigid box, a sphere, a plane and a skinned column under named nodes.
std::vector<uint8_t> sampleModel() {
  qmxtool::Model m;
  const int red = m.AddMaterial("red", {1, 0, 0, 1});
  const int skin = m.AddMaterial("skin", {0.8f, 0.6f, 0.4f, 1}, "skin.gim");
  const int box = m.AddBox("box", {1, 1, 1}, red);
  const int ball = m.AddSphere("ball", 0.5f, 4, 6, red);
  const int floor = m.AddPlane("floor", 10, 10, skin);
  const int column = m.AddSkinnedColumn("column", 3, 1.0f, 0.3f, 8, skin);
  const int root = m.AddNode("null1", -1, qmxtool::Identity());
  const int head = m.AddNode("R_Head", root, qmxtool::Translation(0, 2, 0));
  const int ballNode = m.AddNode("z_ball_null", head, qmxtool::Translation(1, 0, 0));
  m.Attach(root, floor);
  m.Attach(head, box);
  m.Attach(ballNode, ball);
  m.Attach(root, column, {0, 1, 2});
  return m.Write();
}

// Offset-form navigation for building damaged files.
struct Raw {
  std::vector<uint8_t>& b;
  uint32_t word(uint32_t at) const {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  }
  void set(uint32_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
  // File position of child k of the node at `node`.
  uint32_t child(uint32_t node, uint32_t k) const { return 16 + word(node + 8) + 16 * k; }
};

// The bytes of the draw-list tables, which fix-up fills with list addresses and which stay filled
// after unfix (a run-time write, like bound texture indices).
std::vector<std::pair<size_t, size_t>> drawListTables(const qmxModelFile* model) {
  std::vector<std::pair<size_t, size_t>> spans;
  const qmxChunkModel* root = qmxModel::Root(model);
  auto groups = [&](const qmxChunk* list) {
    for (uint32_t g = 0; g < list->Count(); ++g) {
      for (uint32_t k = 0; k < list->Items()[g].ListCount(0); ++k) {
        const qmxChunkPrimGroup* group = qmxView<qmxChunkPrimGroup>(list->Items()[g].ListItem(0, k));
        for (uint32_t s = 0; s < group->DrawListSetsCount(); ++s) {
          const qmxChunk* set = group->DrawListSets(s);
          spans.push_back({*set->Payload<uint32_t>() - uintptr_t(model), 4 * set->ListCount(0)});
        }
      }
    }
  };
  for (uint32_t m = 0; m < root->MeshesCount(); ++m) {
    const qmxChunkMesh* mesh = qmxView<qmxChunkMesh>(root->Meshes(m));
    if (mesh->HasPart0()) groups(mesh->Part0Chunk()->Slot(0));
    if (mesh->HasPart1()) groups(mesh->Part1Chunk()->Slot(1));
  }
  return spans;
}

// Unfix after fix restores every byte but the draw-list tables.
void expectRestored(ConsoleBuffer& buffer, std::vector<uint8_t> file) {
  const auto spans = drawListTables(reinterpret_cast<const qmxModelFile*>(buffer.data()));
  ASSERT_EQ(qmxModelUnfix(buffer.data(), buffer.size()), 0);
  std::vector<uint8_t> now = buffer.bytes();
  for (auto [at, n] : spans) {
    for (size_t i = at; i < at + n; ++i) now[i] = file[i];
  }
  EXPECT_EQ(now, file);
}

qmxModelFile* fixed(ConsoleBuffer& buffer) {
  EXPECT_EQ(qmxModelFix(buffer.data(), buffer.size()), 0);
  return reinterpret_cast<qmxModelFile*>(buffer.data());
}

TEST(QmxModel, FixGivesPointerFormAndUnfixRestoresEveryByte) {
  const std::vector<uint8_t> file = sampleModel();
  ConsoleBuffer buffer(file);
  qmxModelFile* model = fixed(buffer);
  EXPECT_EQ(model->state, 1u);
  EXPECT_NE(buffer.bytes(), file);
  // Fixing again changes nothing.
  const std::vector<uint8_t> once = buffer.bytes();
  EXPECT_EQ(qmxModelFix(buffer.data(), buffer.size()), 0);
  EXPECT_EQ(buffer.bytes(), once);
  expectRestored(buffer, file);
  const std::vector<uint8_t> offsetForm = buffer.bytes();
  EXPECT_EQ(qmxModelUnfix(buffer.data(), buffer.size()), 0);
  EXPECT_EQ(buffer.bytes(), offsetForm);
}

TEST(QmxModel, DataAccessAfterFix) {
  ConsoleBuffer buffer(sampleModel());
  const qmxModelFile* model = fixed(buffer);
  const qmxChunkModel* root = qmxModel::Root(model);
  EXPECT_EQ(qmxModel::NodeCount(model), 3);
  EXPECT_EQ(qmxModel::MaterialCount(model), 2);
  EXPECT_EQ(root->FindMaterials("skin"), 1);
  EXPECT_EQ(root->FindMaterials("blue"), -1);
  EXPECT_EQ(root->FindMeshes("ball"), 0);
  EXPECT_EQ(root->FindMeshes("column"), 2);
  EXPECT_STREQ(root->Nodes(1)->Name(), "R_Head");
  EXPECT_EQ(qmxModelNameId(model, "z_ball_null"), 2);
  EXPECT_STREQ(qmxModelIdName(model, 1), "R_Head");
  EXPECT_EQ(qmxModelIdName(model, 9), nullptr);
  EXPECT_EQ(qmxModelTextureCount(model), 1);
  EXPECT_EQ(qmxModelFindTexture(model, "skin.gim"), 0);
  EXPECT_EQ(qmxModelFindTexture(model, "none.gim"), -1);
  const qmxChunkLayer* layer = qmxMaterial::Layer(qmxModel::Material(model, 1), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(uintptr_t(layer->Payload<uint32_t>()[6])), "skin.gim");

  // World matrices chain the base matrices from parent to child.
  qmxMatrix local[3], world[3];
  qmxModelCopyBaseMatrices(model, local);
  qmxModelWorldMatrices(model, world, local);
  EXPECT_EQ(world[0].m[3][1], 0.0f);
  EXPECT_EQ(world[2].m[3][0], 1.0f);
  EXPECT_EQ(world[2].m[3][1], 2.0f);
  EXPECT_EQ(std::memcmp(&world[2], qmxModelRestPoseMatrix(model, 2), 64), 0);

  // The sorted-list and range operations of the named views.
  EXPECT_STREQ(root->MeshesName(2), "column");
  EXPECT_EQ(root->FindMeshesChunk("column"), root->Meshes(2));
  EXPECT_TRUE(root->HasMeshesNamed("floor"));
  EXPECT_FALSE(root->HasMeshesNamed("flo"));
  EXPECT_STREQ(root->FindMaterialsChunk("skin")->Name(), "skin");
  EXPECT_EQ(root->NodesEnd() - root->NodesBegin(), 3);
  EXPECT_EQ(root->MaterialsBegin(), root->Materials(0));
  const qmxChunkNode* head = qmxView<qmxChunkNode>(root->Nodes(1));
  ASSERT_EQ(head->InstancesCount(), 1u);
  EXPECT_TRUE(head->HasInstancesNamed(head->InstancesName(0)));
  EXPECT_EQ(head->FindInstancesChunk(head->InstancesName(0)), head->InstancesBegin());
  const qmxChunkMeshInstance* instance = qmxView<qmxChunkMeshInstance>(head->Instances(0));
  EXPECT_EQ(instance->WeightsBegin(), instance->WeightsEnd());

  // A slot the node does not have reads as empty; a list without items has no range.
  const qmxChunk* material = qmxModel::Material(model, 0);
  EXPECT_EQ(material->ListCount(5), 0u);
  EXPECT_FALSE(material->HasSingle(7));
  EXPECT_EQ(material->FindInList(5, "x"), -1);
  const qmxChunk* firstNode = root->Nodes(0);
  EXPECT_FALSE(qmxView<qmxChunkNode>(firstNode)->HasOverride());
}

TEST(QmxModel, FixCompilesTheDrawListsAndUnfixClearsThem) {
  ConsoleBuffer buffer(sampleModel());
  const qmxModelFile* model = fixed(buffer);
  const qmxChunkModel* root = qmxModel::Root(model);
  const qmxChunkMesh* box = qmxView<qmxChunkMesh>(root->Meshes(root->FindMeshes("box")));
  ASSERT_TRUE(box->HasPart1());
  const qmxChunk* group = box->Part1Chunk()->ListItem(1, 0)->ListItem(0, 0);
  const qmxChunkDrawListSet* set = qmxView<qmxChunkDrawListSet>(qmxView<qmxChunkPrimGroup>(group)->DrawListSets(0));
  const uint32_t list = *reinterpret_cast<const uint32_t*>(uintptr_t(*set->Payload<uint32_t>()));
  const qmxWord* words = reinterpret_cast<const qmxWord*>(uintptr_t(list));
  const qmxPrimitivePayload* prim = set->DrawLists(0)->ListItem(0, 0)->Payload<qmxPrimitivePayload>();
  EXPECT_EQ(words[0], qmxCmd(0x12, prim->vertexType));
  EXPECT_EQ(words[1], qmxBase(prim->vertexAddress));
  EXPECT_EQ(words[2], qmxCmd(0x02, prim->indexAddress));
  EXPECT_EQ(words[3], qmxCmd(0x01, prim->vertexAddress));
  EXPECT_EQ(words[4], 0x04030024u);  // 36 indexed triangles' vertices
  EXPECT_EQ(words[5], 0x0B000000u);
  qmxModelUnfix(buffer.data(), buffer.size());
  EXPECT_EQ(words[0], 0u);
}

// Each damaged file is refused with its code and left exactly as it was.
TEST(QmxModel, DamagedFilesAreRefusedUnchanged) {
  struct Case {
    const char* what;
    int result;
    void (*damage)(Raw&);
  };
  const Case cases[] = {
      {"non-zero byte 7 of the magic", 3, [](Raw& r) { r.b[7] = 'X'; }},
      {"root type not 82", 3, [](Raw& r) { r.b[23] = 81; }},
      {"wrong version", 4, [](Raw& r) { r.set(8, 0x00100002); }},
      {"offsets claiming to be pointers already", 3, [](Raw& r) { r.set(12, 1); }},
      {"rejected chunk code deep in the tree",
       4,
       [](Raw& r) {
         const uint32_t node = r.child(r.child(16, 3), 2);
         r.set(node + 4, (r.word(node + 4) & 0x80FFFFFF) | 72u << 24);
       }},
      {"type 90 with a payload to relocate",
       3,
       [](Raw& r) {
         const uint32_t node = r.child(r.child(16, 3), 1);
         r.set(node + 4, (r.word(node + 4) & 0x00FFFFFF) | 95u << 24);
       }},
      {"child array past the end", 3, [](Raw& r) { r.set(r.child(16, 3) + 8, uint32_t(r.b.size())); }},
      {"child count past the end", 3, [](Raw& r) { r.set(r.child(16, 3) + 4, r.word(r.child(16, 3) + 4) | 0xFFFF); }},
      {"name past the end", 3, [](Raw& r) { r.set(r.child(r.child(16, 3), 0) + 12, 0x7FFFFFF0); }},
      {"cycle: a node list holding the root's own array",
       3,
       [](Raw& r) { r.set(r.child(16, 3) + 8, r.word(16 + 8)); }},
      {"payload with pointers shared by two mesh instances",
       3,
       [](Raw& r) {
         const uint32_t nodes = r.child(16, 3);
         const uint32_t first = r.child(r.child(r.child(nodes, 0), 1), 0);
         const uint32_t second = r.child(r.child(r.child(nodes, 1), 1), 0);
         r.set(second, r.word(first));
       }},
      {"payload pointer field past the end",
       3,
       [](Raw& r) { r.set(16 + r.word(16) + 16, uint32_t(r.b.size())); }},
      {"pointer table count past the end",
       3,
       [](Raw& r) { r.set(16 + r.word(16) + 44, 0xFFFF); }},
      {"parent after its child",
       3,
       [](Raw& r) {
         const uint32_t node = r.child(r.child(16, 3), 0);
         r.set(16 + r.word(node), 2);
       }},
      {"layer texture name running off the end",
       3,
       [](Raw& r) {
         const uint32_t skin = r.child(r.child(16, 0), 1);
         const uint32_t layer = 16 + r.word(r.child(r.child(skin, 0), 0));
         const uint32_t tail = uint32_t(r.b.size());
         r.b.insert(r.b.end(), 4, 'x');
         r.set(layer + 24, tail - layer);
       }},
      {"display lists larger than their area",
       3,
       [](Raw& r) {
         const uint32_t area = 16 + r.word(r.child(16, 7));
         r.set(area + 4, r.word(area + 4) - 1);
       }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = sampleModel();
    Raw raw{file};
    c.damage(raw);
    ConsoleBuffer buffer(file);
    EXPECT_EQ(qmxModelFix(buffer.data(), buffer.size()), c.result) << c.what;
    EXPECT_EQ(buffer.bytes(), file) << c.what;
  }
}

// In pointer form only a zero field means "none": a node or payload field aimed below the buffer
// or past its end is refused by fix and unfix alike, and the buffer is left as it was.
TEST(QmxModel, PointerFormFieldsOutsideTheBufferAreRefusedUnchanged) {
  struct Case {
    const char* what;
    uint32_t (*at)(const Raw&);  // file position of the field
  };
  const Case cases[] = {
      {"node name", [](const Raw& r) { return r.child(r.child(16, 3), 0) + 12; }},
      {"node child array", [](const Raw& r) { return r.child(16, 3) + 8; }},
      {"node payload", [](const Raw& r) { return r.child(r.child(16, 3), 0); }},
      {"payload pointer field", [](const Raw& r) { return 16 + r.word(16) + 16; }},
  };
  for (const Case& c : cases) {
    for (const bool below : {true, false}) {
      std::vector<uint8_t> file = sampleModel();
      const uint32_t at = c.at(Raw{file});
      ConsoleBuffer buffer(file);
      fixed(buffer);
      const uint32_t value = below ? 0x00003F80u : uint32_t(uintptr_t(buffer.data())) + buffer.size() + 16;
      std::memcpy(buffer.data() + at, &value, 4);
      const std::vector<uint8_t> before = buffer.bytes();
      EXPECT_EQ(qmxModelFix(buffer.data(), buffer.size()), 3) << c.what << below;
      EXPECT_EQ(qmxModelUnfix(buffer.data(), buffer.size()), 3) << c.what << below;
      EXPECT_EQ(buffer.bytes(), before) << c.what << below;
    }
  }
}

// Files whose words written after fix-up (display lists, draw-list tables) overlap data the drawing
// reads by position are refused unchanged: the lists would otherwise turn matrices, counts and
// names into list words after the check.
TEST(QmxModel, WrittenWordsOverReadDataAreRefusedUnchanged) {
  struct Case {
    const char* what;
    void (*damage)(Raw&);
  };
  // File positions of the model payload, the list area's words and a pointer field aimed at `to`.
  static auto modelPayload = [](const Raw& r) { return 16 + r.word(16); };
  static auto listWords = [](const Raw& r) {
    const uint32_t area = 16 + r.word(r.child(16, 7));
    return area + r.word(area);
  };
  static auto aim = [](Raw& r, uint32_t field, uint32_t origin, uint32_t to) { r.set(field, to - origin); };
  const Case cases[] = {
      {"skinned part's bind matrices in the list area",
       [](Raw& r) {
         const uint32_t column = r.child(r.child(16, 2), 2);
         const uint32_t skin = 16 + r.word(r.child(column, 0));
         aim(r, skin, skin, listWords(r));
       }},
      {"base matrices in the list area",
       [](Raw& r) { aim(r, modelPayload(r) + 16, modelPayload(r), listWords(r)); }},
      {"texture name in the list area",
       [](Raw& r) {
         const uint32_t p = modelPayload(r);
         aim(r, p + r.word(p + 24), p, listWords(r));
       }},
      {"draw-list table over the rest pose",
       [](Raw& r) {
         const uint32_t p = modelPayload(r);
         const uint32_t box = r.child(r.child(16, 2), 1);
         const uint32_t groups = r.child(r.child(box, 1), 1);
         const uint32_t primGroup = r.child(r.child(r.child(groups, 0), 0), 0);
         const uint32_t set = 16 + r.word(r.child(r.child(primGroup, 1), 0));
         aim(r, set, set, p + r.word(p + 20));
       }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = sampleModel();
    Raw raw{file};
    c.damage(raw);
    ConsoleBuffer buffer(file);
    EXPECT_EQ(qmxModelFix(buffer.data(), buffer.size()), 3) << c.what;
    EXPECT_EQ(buffer.bytes(), file) << c.what;
  }
}

// Unfix clears the whole list area before converting back, so a pointer-form buffer whose area
// covers its own tree, or the area's record, is refused unchanged rather than cleared.
TEST(QmxModel, UnfixRefusesAListAreaOverlappingWhatItReads) {
  for (const bool overRoot : {true, false}) {
    ConsoleBuffer buffer(sampleModel());
    qmxModelFile* model = fixed(buffer);
    const qmxChunk* areaChunk = qmxModel::Root(model)->DisplayListAreaChunk();
    qmxListArea* area = const_cast<qmxListArea*>(areaChunk->Payload<qmxListArea>());
    area->words = overRoot ? qmxAddressOf(&model->root) : areaChunk->payload;
    area->count = 4;
    const std::vector<uint8_t> before = buffer.bytes();
    EXPECT_EQ(qmxModelUnfix(buffer.data(), buffer.size()), 3) << overRoot;
    EXPECT_EQ(buffer.bytes(), before) << overRoot;
  }
}

TEST(QmxModel, TypeCodesAndPlainPayloads) {
  EXPECT_FALSE(qmxChunkTypeAccepted(4));
  EXPECT_FALSE(qmxChunkTypeAccepted(81));
  EXPECT_TRUE(qmxChunkTypeAccepted(82));
  EXPECT_TRUE(qmxChunkTypeAccepted(100));
  // A code of 90 or more whose payload has no pointers (bit 31) relocates.
  std::vector<uint8_t> file = sampleModel();
  Raw raw{file};
  const uint32_t node = raw.child(raw.child(16, 3), 1);
  raw.set(node + 4, (raw.word(node + 4) & 0x00FFFFFF) | 95u << 24 | 0x80000000u);
  ConsoleBuffer buffer(file);
  EXPECT_EQ(qmxModelFix(buffer.data(), buffer.size()), 0);
  expectRestored(buffer, file);
}

// The clipper reads every vertex an index names. The box's vertices are followed by its indices
// and then by its draw-list table, which fix-up fills, so a vertex may reach up to the table and
// no further: an index naming the vertex that crosses into it is refused, the one before taken.
TEST(QmxModel, AClippedIndexOnePastTheVerticesItMayReadIsRefused) {
  std::vector<uint8_t> file = sampleModel();
  uint32_t indexAt, room, size;
  {
    ConsoleBuffer buffer(file);
    const qmxChunkModel* root = qmxModel::Root(fixed(buffer));
    const qmxChunkMesh* box = qmxView<qmxChunkMesh>(root->Meshes(root->FindMeshes("box")));
    const qmxChunk* group = box->Part1Chunk()->ListItem(1, 0)->ListItem(0, 0);
    const qmxChunkDrawListSet* set = qmxView<qmxChunkDrawListSet>(qmxView<qmxChunkPrimGroup>(group)->DrawListSets(0));
    const qmxPrimitivePayload* prim = set->DrawLists(0)->ListItem(0, 0)->Payload<qmxPrimitivePayload>();
    ASSERT_TRUE(qmxClipsVertexType(prim->vertexType));
    ASSERT_EQ(prim->vertexType >> 11 & 3, 2u);  // 16-bit indices
    const uint32_t table = *set->Payload<uint32_t>();
    ASSERT_LT(prim->vertexAddress, prim->indexAddress);
    ASSERT_LT(prim->indexAddress, table);
    indexAt = uint32_t(prim->indexAddress - uintptr_t(buffer.data()));
    room = table - prim->vertexAddress;
    size = qmxVertexLayout(prim->vertexType).size;
  }
  for (uint32_t index : {room / size - 1, room / size}) {
    std::vector<uint8_t> damaged = file;
    damaged[indexAt] = uint8_t(index);
    damaged[indexAt + 1] = uint8_t(index >> 8);
    ConsoleBuffer buffer(damaged);
    EXPECT_EQ(qmxModelFix(buffer.data(), buffer.size()), index < room / size ? 0 : 3) << index;
  }
}

TEST(QmxModel, EveryTruncationIsRefusedWithoutReadingPastTheBuffer) {
  const std::vector<uint8_t> file = sampleModel();
  for (size_t size = 0; size < file.size(); size += 7) {
    std::vector<uint8_t> part(file.begin(), file.begin() + size);
    ConsoleBuffer buffer(part);
    const int r = qmxModelFix(buffer.data(), buffer.size());
    if (size + 16 < file.size()) {
      EXPECT_NE(r, 0) << size;
    }
    if (r != 0) {
      EXPECT_EQ(buffer.bytes(), part) << size;
    }
  }
}

// ---- The writer's shapes and blocks, read back from the fixed file ---------------------------------

using Vec = std::array<float, 3>;
Vec minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float length(const Vec& a) { return std::sqrt(dot(a, a)); }

struct Corner {
  float u, v;
  Vec normal, position;
};
using Triangle = std::array<Corner, 3>;

// One drawn vertex of a primitive of float texture coordinates, colour, normal and position.
Corner corner(const qmxPrimitivePayload* p, uint32_t k) {
  const uint32_t type = p->vertexType;
  uint32_t index = k;
  if (p->indexFlag && p->indexAddress)
    index = reinterpret_cast<const uint16_t*>(uintptr_t(p->indexAddress))[k];
  const uint32_t stride = ((type & 3) ? 8 : 0) + ((type >> 2 & 7) ? 4 : 0) + ((type >> 5 & 3) ? 12 : 0) + 12;
  const float* f = reinterpret_cast<const float*>(uintptr_t(p->vertexAddress + index * stride));
  Corner c{};
  if (type & 3) c.u = *f++, c.v = *f++;
  if (type >> 2 & 7) ++f;
  if (type >> 5 & 3) c.normal = {f[0], f[1], f[2]}, f += 3;
  c.position = {f[0], f[1], f[2]};
  return c;
}

// The triangles of each draw block of a rigid mesh, in the order the graphics engine winds them
// (every second triangle of a strip turned round), with each block's bounds.
struct DrawBlock {
  std::vector<Triangle> triangles;
  qmxMatrix bounds;
};
std::vector<DrawBlock> drawBlocks(const qmxModelFile* model, const char* name) {
  const qmxChunkModel* root = qmxModel::Root(model);
  const qmxChunkMesh* mesh = qmxView<qmxChunkMesh>(root->Meshes(root->FindMeshes(name)));
  const qmxChunkPrimGroup* group = qmxView<qmxChunkPrimGroup>(mesh->Part1Chunk()->ListItem(1, 0)->ListItem(0, 0));
  std::vector<DrawBlock> blocks;
  for (uint32_t s = 0; s < group->DrawListSetsCount(); ++s) {
    const qmxChunk* set = group->DrawListSets(s);
    DrawBlock block{{}, *set->Slot(1)->Payload<qmxMatrix>()};
    const qmxChunk* list = set->ListItem(0, 0);
    for (uint32_t i = 0; i < list->ListCount(0); ++i) {
      const qmxPrimitivePayload* p = list->ListItem(0, i)->Payload<qmxPrimitivePayload>();
      if (p->kind == 3) {
        for (uint32_t k = 0; k + 3 <= p->count; k += 3)
          block.triangles.push_back({corner(p, k), corner(p, k + 1), corner(p, k + 2)});
      } else {
        for (uint32_t k = 0; k + 3 <= p->count; ++k)
          block.triangles.push_back(k % 2 ? Triangle{corner(p, k + 1), corner(p, k), corner(p, k + 2)}
                                          : Triangle{corner(p, k), corner(p, k + 1), corner(p, k + 2)});
      }
    }
    blocks.push_back(block);
  }
  return blocks;
}

// Every triangle of the box, the plane and the sphere faces outwards and shows its part of the
// picture upright and unmirrored seen from outside: u grows to the viewer's right, v downwards.
// "Up" is +y on the box's sides and on the sphere; the box's top and the plane read with their
// lower edge at -z, the box's bottom with its upper edge at -z.
TEST(QmxModelWriter, ShapesShowTheirPictureUprightFromOutside) {
  qmxtool::Model m;
  const int paint = m.AddMaterial("paint", {1, 1, 1, 1}, "picture");
  const int node = m.AddNode("null1", -1, qmxtool::Identity());
  m.Attach(node, m.AddBox("box", {1, 2, 3}, paint));
  m.Attach(node, m.AddPlane("plane", 4, 2, paint));
  m.Attach(node, m.AddSphere("sphere", 1, 6, 8, paint));
  ConsoleBuffer buffer(m.Write());
  const qmxModelFile* model = fixed(buffer);
  struct Case {
    const char* shape;
    Vec (*outward)(const Vec& centroid, const Vec& normal);
    Vec (*up)(const Vec& outward);  // the picture's up on the face; none: +y, tested loosely
  };
  const Case cases[] = {
      {"box", [](const Vec&, const Vec& n) { return n; },
       [](const Vec& n) { return n[1] > 0.5f ? Vec{0, 0, 1} : n[1] < -0.5f ? Vec{0, 0, -1} : Vec{0, 1, 0}; }},
      {"plane", [](const Vec&, const Vec&) { return Vec{0, 1, 0}; }, [](const Vec&) { return Vec{0, 0, 1}; }},
      {"sphere", [](const Vec& c, const Vec&) { return c; }, nullptr},
  };
  for (const Case& c : cases) {
    const std::vector<DrawBlock> blocks = drawBlocks(model, c.shape);
    ASSERT_EQ(blocks.size(), 1u) << c.shape;
    int checked = 0;
    for (const Triangle& t : blocks[0].triangles) {
      const Vec e1 = minus(t[1].position, t[0].position), e2 = minus(t[2].position, t[0].position);
      const Vec area = cross(e1, e2);
      if (length(area) < 1e-4f) continue;  // the sphere's triangles at its poles
      Vec centroid{};
      for (const Corner& k : t)
        for (int i = 0; i < 3; ++i) centroid[i] += k.position[i] / 3;
      const Vec out = c.outward(centroid, t[0].normal);
      const std::string what = std::string(c.shape) + " triangle " + std::to_string(checked);
      EXPECT_GT(dot(area, out), 0) << what << ": wound clockwise seen from outside";
      EXPECT_GT(dot(t[0].normal, out), 0) << what << ": normal points inwards";
      // The directions in which u and v grow across the triangle.
      const float du1 = t[1].u - t[0].u, dv1 = t[1].v - t[0].v, du2 = t[2].u - t[0].u, dv2 = t[2].v - t[0].v;
      const float det = du1 * dv2 - du2 * dv1;
      ASSERT_NE(det, 0) << what;
      Vec right, down;
      for (int i = 0; i < 3; ++i) {
        right[i] = (dv2 * e1[i] - dv1 * e2[i]) / det;
        down[i] = (du1 * e2[i] - du2 * e1[i]) / det;
      }
      EXPECT_LT(dot(cross(right, down), out), 0) << what << ": picture mirrored";
      if (c.up) {
        const Vec up = c.up(out);
        EXPECT_NEAR(dot(down, up) / length(down), -1, 1e-4f) << what << ": picture not upright";
        EXPECT_NEAR(dot(right, up), 0, 1e-4f) << what;
      } else {
        EXPECT_LT(down[1], 0) << what << ": picture upside down";
        EXPECT_NEAR(right[1], 0, 1e-4f) << what;
      }
      for (const Corner& k : t) {
        EXPECT_TRUE(k.u >= 0 && k.u <= 1 && k.v >= 0 && k.v <= 1) << what;
      }
      ++checked;
    }
    EXPECT_GT(checked, 1) << c.shape;
  }
  // The picture's middle faces the front (-z) on the sphere; its seam lies at the back.
  bool middleAtFront = false;
  const std::vector<DrawBlock> sphere = drawBlocks(model, "sphere");
  for (const Triangle& t : sphere[0].triangles)
    for (const Corner& k : t)
      if (k.u == 0.5f && k.v == 0.5f) middleAtFront = std::abs(k.position[2] + 1) < 1e-5f;
  EXPECT_TRUE(middleAtFront);
}

bool operator==(const Corner& a, const Corner& b) {
  return a.u == b.u && a.v == b.v && a.normal == b.normal && a.position == b.position;
}

// A mesh's triangles dealt into draw blocks: in order, nothing lost or repeated, a strip cut only
// where its winding carries on, each block bounded by its own vertices, and blocks that would be
// empty left out.
TEST(QmxModelWriter, MeshTrianglesAreDealtIntoBlocksWithTheirOwnBounds) {
  qmxtool::Model m;
  const int paint = m.AddMaterial("paint", {1, 1, 1, 1});
  const int node = m.AddNode("null1", -1, qmxtool::Identity());
  // A ribbon along x: an unindexed strip of eight triangles.
  qmxtool::Mesh ribbon;
  ribbon.material = paint;
  ribbon.primitives = {{4, {}}};
  for (int i = 0; i < 10; ++i) {
    qmxtool::Vertex v;
    v.position = {float(i / 2), float(i % 2), 0};
    v.u = float(i);
    ribbon.vertices.push_back(v);
  }
  const auto add = [&](const std::string& name, int mesh, int blocks) {
    m.Meshes()[mesh].name = name;
    m.Meshes()[mesh].blocks = blocks;
    m.Attach(node, mesh);
  };
  add("box", m.AddBox("", {1, 2, 3}, paint), 1);
  add("box3", m.AddBox("", {1, 2, 3}, paint), 3);
  add("box20", m.AddBox("", {1, 2, 3}, paint), 20);
  add("plane", m.AddPlane("", 4, 2, paint), 1);
  add("plane3", m.AddPlane("", 4, 2, paint), 3);
  add("ribbon", m.AddMesh(ribbon), 1);
  add("ribbon3", m.AddMesh(ribbon), 3);
  ConsoleBuffer buffer(m.Write());
  const qmxModelFile* model = fixed(buffer);
  const struct {
    const char* mesh;
    const char* whole;
    std::vector<size_t> triangles;  // per block
  } cases[] = {
      {"box3", "box", {4, 4, 4}},
      {"box20", "box", std::vector<size_t>(12, 1)},
      {"ribbon3", "ribbon", {2, 2, 4}},
      {"plane3", "plane", {2}},  // two triangles of a strip: no cut keeps the winding
  };
  for (const auto& c : cases) {
    const std::vector<DrawBlock> blocks = drawBlocks(model, c.mesh);
    const std::vector<DrawBlock> whole = drawBlocks(model, c.whole);
    ASSERT_EQ(whole.size(), 1u) << c.whole;
    std::vector<size_t> counts;
    std::vector<Triangle> joined;
    for (size_t b = 0; b < blocks.size(); ++b) {
      counts.push_back(blocks[b].triangles.size());
      joined.insert(joined.end(), blocks[b].triangles.begin(), blocks[b].triangles.end());
      Vec lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
      for (const Triangle& t : blocks[b].triangles)
        for (const Corner& k : t)
          for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], k.position[i]), hi[i] = std::max(hi[i], k.position[i]);
      const qmxMatrix& box = blocks[b].bounds;
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(box.m[3][i] - box.m[i][i], lo[i], 1e-3f) << c.mesh << " block " << b << " axis " << i;
        EXPECT_NEAR(box.m[3][i] + box.m[i][i], hi[i], 1e-3f) << c.mesh << " block " << b << " axis " << i;
      }
    }
    EXPECT_EQ(counts, c.triangles) << c.mesh;
    EXPECT_TRUE(joined == whole[0].triangles) << c.mesh;
  }
}

// Texture-mapping items and a third texture-transform value hung into a fixed file's spare tail:
// rebinding reads byte 65 of every item and the third layer parameter reads its value's first
// word, so a record that runs off the end of the buffer refuses the file.
TEST(QmxModel, LayerRecordsReadByRebindingAndParametersLieInTheBuffer) {
  enum Short { kNone, kSecondItem, kThirdValue };
  for (const Short shortRecord : {kNone, kSecondItem, kThirdValue}) {
    std::vector<uint8_t> file = sampleModel();
    const uint32_t spare = uint32_t(file.size());
    file.resize(spare + 512);
    ConsoleBuffer buffer(file);
    qmxModelFile* model = fixed(buffer);
    const uint32_t end = qmxAddressOf(buffer.data() + buffer.size());
    qmxChunk* layer = const_cast<qmxChunk*>(qmxModel::Material(model, 0)->ListItem(0, 0));
    qmxChunk* slots = reinterpret_cast<qmxChunk*>(buffer.data() + spare);
    qmxChunk* values = slots + 4;
    qmxChunk* items = values + 3;
    uint8_t* records = reinterpret_cast<uint8_t*>(items + 2);  // 2 x 68 bytes, then 4 x 16
    uint8_t* words = records + 2 * 68;
    constexpr uint32_t kPlain = 0x80000000u;
    slots[0] = *layer->Slot(0);
    slots[1] = {qmxAddressOf(words), kPlain | 3, qmxAddressOf(values), 0};
    slots[3] = {0, 2, qmxAddressOf(items), 0};
    for (int k = 0; k < 3; ++k) {
      const int32_t v = 10 * (k + 1);
      std::memcpy(words + 16 * (k + 1), &v, 4);
      values[k] = {qmxAddressOf(words + 16 * (k + 1)), kPlain, 0, 0};
    }
    for (int i = 0; i < 2; ++i) items[i] = {qmxAddressOf(records + 68 * i), kPlain, 0, 0};
    if (shortRecord == kSecondItem) items[1].payload = end;
    if (shortRecord == kThirdValue) values[2].payload = end;
    layer->header = (layer->header & ~0xFFFFFFu) | 4;
    layer->children = qmxAddressOf(slots);
    EXPECT_EQ(qmxModelFix(buffer.data(), buffer.size()), shortRecord == kNone ? 0 : 3) << shortRecord;
    if (shortRecord == kNone) {
      EXPECT_EQ(qmxLayerGetParam3(layer), 30);
    }
  }
}

TEST(QmxModel, EmptyModelFixes) {
  qmxtool::Model m;
  ConsoleBuffer buffer(m.Write());
  const qmxModelFile* model = fixed(buffer);
  EXPECT_EQ(qmxModel::NodeCount(model), 0);
  EXPECT_EQ(qmxModel::Root(model)->FindMaterials("a"), -1);
  EXPECT_EQ(qmxModelIdName(model, 0), nullptr);
}

}  // namespace
