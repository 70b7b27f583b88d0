// Texture, CLUT and picture texture words, texture rebinding, layer parameters and curve lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "console_buffer.h"
#include "engine/qmx/qmxanim.h"
#include "engine/qmx/qmxmaterial.h"
#include "engine/qmx/qmxstate.h"
#include "engine/qmx/qmxtexture.h"
#include "platform/graphics/picture.h"
#include "platform/kernel/memory.h"
#include "tools/pictures/pictures.h"
#include "tools/qmx/qmxwriter.h"

namespace {

using Words = std::vector<qmxWord>;

// The word writers take an output pointer and return the position after the last word written, so
// the half-open range between the two is what a call produced.
Words written(const qmxWord* from, const qmxWord* to) { return Words(from, to); }

// A command word keeps a float's upper 24 bits under its command byte. Shifting left by 8 drops
// the command and puts zeros in the eight lowest mantissa bits, so 0xD03F0000 becomes 0x3F000000,
// which is 0.5 exactly. Only values whose low mantissa byte is zero come back unchanged.
float argFloat(qmxWord w) {
  const uint32_t bits = w << 8;
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// Zeroed records in console memory, where 32-bit addresses reach them.
class Arena {
 public:
  // All that one test takes from an arena has to fit into these 0x4000 bytes, alignment gaps
  // included. Nothing is given back before the arena itself goes.
  Arena() : buffer_(std::vector<uint8_t>(0x4000, 0)) {}
  template <class T>
  T* New(int n = 1) {
    // Rounds the offset up to the next multiple of 16: after a 68-byte record the next one starts
    // at 80.
    used_ = (used_ + 15) & ~15u;
    // No constructor runs. The zero bytes of the buffer are the object's initial state, so this
    // suits plain records for which all zeros is a valid start.
    T* p = reinterpret_cast<T*>(buffer_.data() + used_);
    used_ += uint32_t(sizeof(T)) * n;
    return p;
  }
  uint8_t* Bytes(uint32_t n) { return New<uint8_t>(int(n)); }

 private:
  ConsoleBuffer buffer_;
  uint32_t used_ = 0;
};

// Addresses of picture data; the writers only pass them on.
void* at(uintptr_t address) { return reinterpret_cast<void*>(address); }

// Describes a picture without any pixel data behind it. The descriptors point into this object's
// own vectors and members, so a copy would still refer to the original. The tests therefore keep
// each one as a local.
struct Picture {
  SceGimImage image{};
  SceGimImage palette{};
  std::vector<void*> addresses, paletteAddresses;
  std::vector<int> bufferWidths;
  SceGimPicture picture{};
  // frames x levels image of the given size; frame f level l lies at 0x09000000 + f * 0x10000 + l * 0x1000.
  Picture(int width, int height, int levels, int frames, int bpp, int pitchAlign) {
    // Levels run fastest: frame f, level l is entry f * levels + l. The distinct address steps let
    // an expected word show which frame and level was chosen, as 0x09011000 is frame 1, level 1.
    for (int f = 0; f < frames; ++f)
      for (int l = 0; l < levels; ++l) addresses.push_back(at(0x09000000 + f * 0x10000 + l * 0x1000));
    // Each level gets the full width here. The smaller widths that the level test expects are
    // therefore not stored in this table.
    bufferWidths.assign(levels, width);
    image = {3, 1, width, height, bpp, pitchAlign, 1, levels, frames, addresses.data(), bufferWidths.data()};
    picture.kind = sce::kPictureGim;
    picture.image = &image;
    picture.levelMode = levels > 1 || frames > 1;
    picture.bufferWidth = width;
  }
  // A palette of `entries` entries of `bpp` bits, frame f at 0x0A000000 + f * 0x400.
  void AddPalette(int entries, int bpp, int frames) {
    for (int f = 0; f < frames; ++f) paletteAddresses.push_back(at(0x0A000000 + f * 0x400));
    palette = {bpp == 32 ? 3 : 1, 0, entries, 1, bpp, 16, 0, 1, frames, paletteAddresses.data(), nullptr};
    picture.palette = &palette;
    // CLUT loads count in blocks of 32 bytes: 16 entries of 32 bits are 64 bytes or 2 blocks, 256
    // entries are 1024 bytes or 32 blocks.
    picture.clutBlocks = entries * bpp / 8 / 32;
    // Three different values, so each is recognisable in the CLUT mode word 0xC5027F07: start 2 in
    // bits 16 and up, mask 0x7F in the second byte, and shift 1 at bit 2 beside format 3, giving
    // the low byte 7.
    picture.clutShift = 1, picture.clutMask = 0x7F, picture.clutStart = 2;
  }
  // Compiles from the picture's present fields on each call, so a test can change a frame number
  // and compile again.
  Words Compile() {
    qmxWord out[128];
    return written(out, qmxCompileTextures(out, &picture));
  }
};

// In 0xA8090040 the 0x09 is the top byte of the address and 0x40 the width of 64. 0xB8000506 holds
// the size as powers of two, height 2^5 = 32 above width 2^6 = 64.
TEST(QmxPictureTexture, OneLevelOneFrame) {
  Picture p(64, 32, 1, 1, 32, 16);
  EXPECT_EQ(p.Compile(), (Words{0xC2000001, 0xC3000003, 0xA0000000, 0xA8090040, 0xB8000506, 0xCB000000}));
  qmxWord out[4];
  // A null picture writes nothing and gives the output pointer back, so a caller can chain writers
  // without a check.
  EXPECT_EQ(qmxCompileTextures(out, nullptr), out);
}

TEST(QmxPictureTexture, LevelsOfTheCurrentFrameHalveAndAlignTheirWidths) {
  Picture p(30, 60, 3, 2, 32, 16);  // rows aligned to 16 bytes: 4 texels
  p.picture.imageFrame = 3;         // wraps to frame 1
  const Words w = p.Compile();
  // Three words for the whole texture, then four for each level: address, width, size, and a
  // closing 0xCB.
  ASSERT_EQ(w.size(), 3u + 3 * 4);
  EXPECT_EQ(w[0], 0xC2020001u);  // swizzled, maximum level 2
  EXPECT_EQ(w[1], 0xC3000003u);
  EXPECT_EQ(w[2], 0xCB000000u);
  // The level number is added to the command byte, as in 0xA0, 0xA1, 0xA2. Sizes halve first and
  // are rounded up afterwards: widths 30, 15, 7 become 32, 16, 8, and heights 60, 30, 15 become
  // 64, 32, 16.
  const Words want[3] = {{0xA0010000, 0xA8090020, 0xB8000605, 0xCB000000},   // 30 -> 32 wide, 32 x 64
                         {0xA1011000, 0xA9090010, 0xB9000504, 0xCB000000},   // 15 -> 16 wide, 16 x 32
                         {0xA2012000, 0xAA090008, 0xBA000403, 0xCB000000}};  // 8 wide, 8 x 16
  for (int l = 0; l < 3; ++l) EXPECT_EQ(Words(w.begin() + 3 + 4 * l, w.begin() + 7 + 4 * l), want[l]) << l;
}

// Level 1 normally has half the size, but here it is another whole frame. Both levels must
// therefore carry the same width and size words, and the maximum level is 1 although the picture
// stores a single level.
TEST(QmxPictureTexture, FrameBlendingUsesTheCurrentAndNextFramesAsLevels) {
  Picture p(30, 60, 1, 3, 16, 16);  // 16-bit texels: 8 to a 16-byte row unit
  p.picture.frameBlend = 1;
  p.picture.imageFrame = 2, p.picture.nextImageFrame = 3;  // the next frame wraps to 0
  p.AddPalette(16, 32, 3);
  p.picture.paletteFrame = 1, p.picture.nextPaletteFrame = 2;
  Words w = p.Compile();
  const Words image = {0xC2010001, 0xC3000003, 0xCB000000, 0xA0020000, 0xA8090020, 0xB8000605, 0xCB000000,
                       0xA1000000, 0xA9090020, 0xB9000605, 0xCB000000};
  EXPECT_EQ(Words(w.begin(), w.begin() + 11), image);
  // The frames' palettes lie one after the other: one load of both (16 entries of 32 bits: 2 units each).
  EXPECT_EQ(Words(w.begin() + 11, w.end()), (Words{0xC5027F07, 0xB0000400, 0xB10A0004, 0xC4000004}));
  // Otherwise the next palette is loaded from 64 bytes before its place, then the current one over
  // the first half.
  p.picture.nextPaletteFrame = 0;
  // The palette for frame 0 is at 0x0A000000, so the first load starts 64 bytes lower, at
  // 0x09FFFFC0, and its four units put frame 0 at CLUT byte 64. The two-unit load from 0x0A000400
  // has to come second: each load fills from the CLUT's start, and in the other order frame 0's
  // load would overwrite the current palette.
  w = p.Compile();
  EXPECT_EQ(Words(w.begin() + 11, w.end()),
            (Words{0xC5027F07, 0xB0FFFFC0, 0xB109FFFF, 0xC4000004, 0xB0000400, 0xB10A0004, 0xC4000002}));
}

TEST(QmxPictureTexture, PaletteWithoutBlendingLoadsTheCurrentFrame) {
  Picture p(16, 16, 1, 1, 8, 16);
  p.AddPalette(256, 32, 2);
  p.picture.paletteFrame = 1;
  const Words w = p.Compile();
  // The palette words come last, so they are taken from the end. A full palette of 1024 bytes is
  // 32 units, the 0x20 of the load word.
  EXPECT_EQ(Words(w.end() - 4, w.end()), (Words{0xC5027F07, 0xB0000400, 0xB10A0004, 0xC4000020}));
}

// Blocks the picture library takes for pixels and palettes, so a test can tell where the GE may read.
std::vector<std::pair<const uint8_t*, size_t>> gPictureBlocks;
// A failed allocation is passed on as null and not recorded, so the list holds only real blocks.
void* recordedAlloc(unsigned size) {
  void* p = platform::memory::allocate(sce::kPartitionUser, size, 16, false);
  if (p) gPictureBlocks.emplace_back(static_cast<const uint8_t*>(p), size);
  return p;
}
void recordedFree(void* p) {
  // Blocks are matched by their start address alone, and the entry goes before the memory does, so
  // the list does not name released memory.
  std::erase_if(gPictureBlocks, [p](const auto& b) { return b.first == p; });
  platform::memory::release(p);
}
// The whole range has to lie in one block. A range running from one block into a neighbouring one
// is refused, while one ending exactly at a block's end is accepted.
bool insideABlock(const uint8_t* p, size_t bytes) {
  for (const auto& [start, size] : gPictureBlocks)
    if (p >= start && p + bytes <= start + size) return true;
  return false;
}

// Runs the CLUT words as the GE does (each load fills the CLUT from its start, 1 KB at most); a
// load reaching outside every picture block fails the test.
std::vector<uint8_t> clutAfter(const Words& words) {
  // The filler 0xEE cannot be mistaken for palette data: the largest byte the blending test writes
  // is 2 * 0x40 + 60 = 0xBC. A part of the CLUT that no load reached therefore shows up in the
  // comparison.
  std::vector<uint8_t> clut(1024, 0xEE);
  uint32_t address = 0;
  for (qmxWord w : words) {
    // The address is built from two words and kept between loads: 0xB0000400 gives the low 24 bits
    // and 0xB10A0004 adds the 0x0A on top, making 0x0A000400. The lower 16 bits of the second word
    // play no part here.
    if (w >> 24 == 0xB0) address = (address & 0xFF000000) | (w & 0xFFFFFF);
    if (w >> 24 == 0xB1) address = (address & 0xFFFFFF) | (w >> 16 & 0x0F) << 24;
    if (w >> 24 != 0xC4) continue;
    // The six-bit count could ask for up to 63 * 32 = 2016 bytes, so the copy is cut to the CLUT's
    // 1024.
    const size_t bytes = std::min<size_t>((w & 0x3F) * 32, clut.size());
    const auto* from = static_cast<const uint8_t*>(platform::memory::fromConsole(address));
    if (bytes == 0) continue;
    EXPECT_TRUE(insideABlock(from, bytes)) << std::hex << "CLUT load of " << bytes << " bytes at 0x" << address;
    // The range is tested again because a failed EXPECT does not stop the function, and the copy
    // must not read outside the blocks.
    if (insideABlock(from, bytes)) std::memcpy(clut.data(), from, bytes);
  }
  return clut;
}

TEST(QmxPictureTexture, BlendedPalettesLoadBothFramesFromInsideThePicture) {
  // The hooks have to be in place before the picture is loaded, otherwise its blocks would be
  // missing from the list and the range check would reject good loads.
  sceGimPictureSetTextureMemoryHooks(recordedAlloc, recordedFree);
  // 16 and 256 entries of 16 and 32 bits: 1, 2, 16 and 32 blocks of 32 bytes. Three frames, each
  // byte telling its frame and place, and every pair of current and next frame: the CLUT holds
  // the current palette followed by the next one, as far as its 1 KB reaches.
  const struct {
    int entries, paletteFormat, indexFormat;
  } kinds[] = {{16, 1, 4}, {16, 3, 4}, {256, 1, 5}, {256, 3, 5}};
  for (const auto& kind : kinds) {
    const size_t frameBytes = size_t(kind.entries) * (kind.paletteFormat == 3 ? 4 : 2);
    tools::pictures::GimPicture gim;
    gim.format = kind.indexFormat;
    gim.width = gim.height = 16;
    // 16 x 16 pixels take 128 bytes at four bits each and 256 bytes at eight.
    gim.pixels.assign(kind.indexFormat == 4 ? 128 : 256, 0);
    gim.paletteFormat = kind.paletteFormat;
    gim.paletteFrames = 3;
    // The frame number sits in the top two bits (0x00, 0x40, 0x80), and i % 61 stays below 0x40,
    // so it cannot disturb them. Since 61 shares no factor with the 32-byte block, a load that is
    // off by a block gives different bytes.
    for (size_t i = 0; i < 3 * frameBytes; ++i) gim.palette.push_back(uint8_t(i / frameBytes * 0x40 + i % 61));
    gim.sequence = {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}};
    gim.blend = true;
    const std::vector<uint8_t> file = tools::pictures::writeGim(gim);
    SceGimPicture* picture = sceGimPictureCreate();
    ASSERT_EQ(sceGimPictureLoad(picture, file.data(), file.size()), 0) << kind.entries;
    ASSERT_EQ(picture->frameBlend, 1);
    for (int current = 0; current < 3; ++current)
      for (int next = 0; next < 3; ++next) {
        SCOPED_TRACE(testing::Message() << kind.entries << " entries, format " << kind.paletteFormat << ", frames "
                                        << current << " then " << next);
        // The frames are set directly instead of stepping the sequence, so pairs such as 2 then 0,
        // or a frame followed by itself, are covered too.
        picture->paletteFrame = current, picture->nextPaletteFrame = next;
        qmxWord out[128];
        const std::vector<uint8_t> clut = clutAfter(written(out, qmxCompileTextures(out, picture)));
        std::vector<uint8_t> want(gim.palette.begin() + long(current * frameBytes),
                                  gim.palette.begin() + long((current + 1) * frameBytes));
        want.insert(want.end(), gim.palette.begin() + long(next * frameBytes),
                    gim.palette.begin() + long((next + 1) * frameBytes));
        // With 256 entries of 32 bits the current palette alone fills the 1024 bytes and the next
        // one drops out of the expectation. With 16-bit entries both fit, at 512 bytes each.
        want.resize(std::min<size_t>(want.size(), 1024));
        // Compares only as many bytes as the two palettes have. What a load leaves in the CLUT
        // behind them is not checked.
        EXPECT_TRUE(std::equal(want.begin(), want.end(), clut.begin()));
      }
    sceGimPictureDelete(picture);
  }
  // Shows that each block handed out by the allocation hook also came back through the free hook.
  EXPECT_TRUE(gPictureBlocks.empty());
  // The hooks outlive this test, so they are cleared once the last picture is deleted.
  sceGimPictureSetTextureMemoryHooks(nullptr, nullptr);
}

// A texture whose first three words are already compiled. With one level it yields seven words in
// all: these three and four for the parameters. The tests change single fields from here and look
// at what moves.
qmxTexture prebuilt() {
  qmxTexture t{};
  t.state = kQmxTextureTim2;
  t.geCount = 3;
  t.geWords[0] = 0xC2000001, t.geWords[1] = 0xC3000003, t.geWords[2] = 0xCB000000;
  // The parameter word for these three fields is expected as 0xC9010101, so alpha 3 appears there
  // as 1 and is not copied as it stands.
  t.function = 1, t.alpha = 3, t.doubling = 1;
  t.wrapS = 1, t.wrapT = 1;
  t.envColour = 0x123456;
  // Both filters share one word, magnification in the second byte and minification in the lowest:
  // 0xC6000105.
  t.minFilter = 5, t.magFilter = 1;
  t.levels = 1;
  return t;
}

TEST(QmxEmitTexture, PrebuiltWordsThenTheParameters) {
  qmxTexture t = prebuilt();
  qmxWord out[64];
  EXPECT_EQ(written(out, qmxEmitTexture(out, &t)), (Words{0xC2000001, 0xC3000003, 0xCB000000, 0xC9010101,
                                                         0xC7000101, 0xCA123456, 0xC6000105}));
}

TEST(QmxEmitTexture, LevelWordsOnlyFromTwoLevelsWithTheBiasInASignedByte) {
  struct Case {
    float bias;
    uint32_t level;
  } cases[] = {{9.0f, 0xC87F0002}, {-9.0f, 0xC8800002}, {1.5f, 0xC8180002}, {-0.07f, 0xC8FF0002}};
  // The bias is stored in sixteenths and clamped to a signed byte: 9 * 16 = 144 becomes 127
  // (0x7F), -144 becomes -128 (0x80), 1.5 gives 24 (0x18), and -0.07 gives -1 (0xFF). The 2 in the
  // lowest bits is the level mode.
  for (const Case& c : cases) {
    qmxTexture t = prebuilt();
    t.levels = 2, t.levelMode = 2, t.levelBias = c.bias, t.slope = 0.5f;
    qmxWord out[64];
    const Words w = written(out, qmxEmitTexture(out, &t));
    ASSERT_EQ(w.size(), 9u) << c.bias;
    EXPECT_EQ(w[7], c.level) << c.bias;
    EXPECT_EQ(w[8] >> 24, 0xD0u);
    EXPECT_EQ(argFloat(w[8]), 0.5f);
  }
}

TEST(QmxEmitTexture, PictureTextureMovesItsSequenceOnByOneBlankFirst) {
  Picture p(64, 32, 1, 2, 32, 16);
  SceGimSequenceEntry entries[2] = {{0, 0, 1}, {1, 0, 1}};
  SceGimSequence sequence{2, 0, entries};
  p.picture.sequence = &sequence;
  qmxTexture t = prebuilt();
  t.state = kQmxTextureGim;
  t.source = &p.picture;
  qmxWord out[64];
  const Words w = written(out, qmxEmitTexture(out, &t));
  EXPECT_EQ(p.picture.imageFrame, 1);
  // Two frames set the picture's level mode, so its words take the form with three leading words
  // and four for the level. These seven replace the prebuilt three, and the four parameter words
  // follow.
  ASSERT_EQ(w.size(), 7u + 4);
  EXPECT_EQ(w[3], 0xA0010000u);  // frame 1, shown after one vertical blank
  EXPECT_EQ(w[7], 0xC9010101u);
}

// Sets up a context with a texture table in which only id 2 is filled. Texture and CLUT live in
// the arena because the table refers to them by 32-bit address.
struct MeshTexture : ::testing::Test {
  static constexpr uint32_t kBytes = 0x20000;
  uint8_t* memory = static_cast<uint8_t*>(platform::memory::allocate(sce::kPartitionUser, 2 * kBytes, 128, false));
  qmxContext context;
  Arena arena;
  qmxTexture* texture = arena.New<qmxTexture>();
  qmxClut* clut = arena.New<qmxClut>();
  qmxTextureBinding table[3] = {};
  MeshTexture() {
    qmxContextInit(&context, qmxAddressOf(memory), 2 * kBytes, 2);
    *texture = prebuilt();
    clut->data = reinterpret_cast<uint8_t*>(at(0x0A000100));
    clut->bytes = 0x40;
    clut->units = 2;
    clut->format = 3;
    clut->state = 2;
    // The last value is the CLUT frame: 3 * 0x40 bytes past 0x0A000100 is 0x0A0001C0, the address
    // expected in the words 0xB00001C0 and 0xB10A0001.
    table[2] = {0, qmxAddressOf(texture), qmxAddressOf(clut), 3};
    qmxContextSetTextureTable(&context, table, 3);
  }
  ~MeshTexture() override { platform::memory::release(memory); }
  // The argument n is a position in the ids, not an id itself: with {0, 2} and 1, the binding used
  // is table entry 2. The state points into the vector, which lives until the call is done.
  Words Emit(std::vector<int32_t> ids, uint32_t n) {
    qmxRenderState s{};
    s.idCount = uint32_t(ids.size());
    s.ids = ids.data();
    qmxWord out[64];
    return written(out, qmxEmitMeshTexture(out, &context, &s, n));
  }
};

TEST_F(MeshTexture, ClutOfTheBindingsFrameThenTheTextureWords) {
  const Words w = Emit({0, 2}, 1);
  ASSERT_EQ(w.size(), 4u + 7);
  EXPECT_EQ(Words(w.begin(), w.begin() + 4), (Words{0xC500FF03, 0xB00001C0, 0xB10A0001, 0xC4000002}));
  EXPECT_EQ(w[4], 0xC2000001u);
  EXPECT_EQ(w.back(), 0xC6000105u);
}

TEST_F(MeshTexture, AClutNotReadyWritesNothingButTheTextureStillFollows) {
  clut->state = 1;
  const Words w = Emit({2}, 0);
  ASSERT_EQ(w.size(), 7u);
  EXPECT_EQ(w[0], 0xC2000001u);
  // Ids outside the state or the table write nothing.
  EXPECT_TRUE(Emit({2}, 1).empty());
  // Here the position is valid, but id 7 lies past the three table entries.
  EXPECT_TRUE(Emit({7}, 0).empty());
}

// A layer chunk with a value set of three values and a texture-mapping list of records with the
// given id bytes, hung into a model's material layer.
struct LayerTree {
  Arena arena;
  // Of the four slots, 1 holds the value set and 3 the mapping list. Slots 0 and 2 stay zero.
  qmxChunk* slots = arena.New<qmxChunk>(4);
  qmxChunk* values = arena.New<qmxChunk>(3);
  qmxChunk* mapping = nullptr;
  explicit LayerTree(std::vector<uint8_t> ids, bool withValueSet = true) {
    // Without a value set, slot 1 keeps its zero bytes, which the parameter calls have to treat as
    // absent.
    if (withValueSet) {
      slots[1].payload = qmxAddressOf(arena.Bytes(16));
      slots[1].header = 3;
      slots[1].children = qmxAddressOf(values);
      for (int k = 0; k < 3; ++k) {
        int32_t* v = arena.New<int32_t>(4);
        v[0] = 10 * (k + 1);
        values[k].payload = qmxAddressOf(v);
      }
    }
    mapping = arena.New<qmxChunk>(int(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) {
      uint8_t* record = arena.Bytes(68);
      // The id that rebinding compares is byte 65 of the record, so 68 bytes are enough for it.
      record[65] = ids[i];
      mapping[i].payload = qmxAddressOf(record);
    }
    slots[3].header = uint32_t(ids.size());
    slots[3].children = qmxAddressOf(mapping);
  }
  void HangInto(const qmxChunk* layer) {
    qmxChunk* l = const_cast<qmxChunk*>(layer);
    // The low 24 bits of the header are the child count. The top byte is kept, as it belongs to
    // the chunk read from the file.
    l->header = (l->header & ~0xFFFFFFu) | 4;
    // The model now points into this tree's arena, so the tree has to live as long as the model is
    // used.
    l->children = qmxAddressOf(slots);
  }
};

std::vector<uint8_t> twoMaterials() {
  qmxtool::Model m;
  m.AddMaterial("a", {1, 1, 1, 1}, "a.gim");
  m.AddMaterial("b", {1, 1, 1, 1}, "b.gim");
  m.Attach(m.AddNode("null1", -1, qmxtool::Identity()), m.AddBox("box", {1, 1, 1}, 0));
  return m.Write();
}

TEST(QmxRebindTexture, EntriesWithTheSameIdPointAtTheTextureAndMarkTheirMaterial) {
  ConsoleBuffer file(twoMaterials());
  ASSERT_EQ(qmxModelFix(file.data(), file.size()), 0);
  qmxModelFile* model = reinterpret_cast<qmxModelFile*>(file.data());
  const qmxChunk* a = qmxModel::Material(model, 0);
  const qmxChunk* b = qmxModel::Material(model, 1);
  LayerTree la({4, 7, 4}), lb({5});
  la.HangInto(a->ListItem(0, 0));
  lb.HangInto(b->ListItem(0, 0));
  // Clears the mark in both materials first, so a 1 found later can only come from the rebind
  // call.
  a->Payload()[12] = 0, b->Payload()[12] = 0;
  const uint32_t other = la.mapping[1].payload;
  Arena arena;
  uint8_t* texture = arena.Bytes(68);
  texture[65] = 4;
  EXPECT_EQ(qmxModelRebindTexture(model, texture), 0);
  EXPECT_EQ(la.mapping[0].payload, qmxAddressOf(texture));
  EXPECT_EQ(la.mapping[2].payload, qmxAddressOf(texture));
  EXPECT_EQ(la.mapping[1].payload, other);
  EXPECT_EQ(a->Payload()[12], 1);
  EXPECT_EQ(b->Payload()[12], 0);  // nothing of it was rebound
}

TEST(QmxLayerParams, ReadAndWrittenThroughTheValueSet) {
  LayerTree tree({});
  const qmxChunk layer{0x1000, 4, qmxAddressOf(tree.slots), 0};
  EXPECT_EQ(qmxLayerGetParam1(&layer), 10);
  EXPECT_EQ(qmxLayerGetParam2(&layer), 20);
  EXPECT_EQ(qmxLayerGetParam3(&layer), 30);
  // The setters return 0 when the value was written and 1 when there was no place for it.
  EXPECT_EQ(qmxLayerSetParam2(&layer, -5), 0);
  EXPECT_EQ(qmxLayerGetParam2(&layer), -5);
  EXPECT_EQ(qmxLayerGetParam1(&layer), 10);
  tree.values[2].payload = 0;  // a value without a payload is absent
  EXPECT_EQ(qmxLayerSetParam3(&layer, 1), 1);
  EXPECT_EQ(qmxLayerGetParam3(&layer), 0);

  LayerTree bare({}, false);
  const qmxChunk noSet{0x1000, 4, qmxAddressOf(bare.slots), 0};
  // A getter gives 0 for a missing value, the same as for a stored 0. Only the setter's result
  // tells the two apart.
  EXPECT_EQ(qmxLayerGetParam1(&noSet), 0);
  EXPECT_EQ(qmxLayerSetParam1(&noSet, 3), 1);
  EXPECT_EQ(qmxLayerGetParam1(nullptr), 0);
  EXPECT_EQ(qmxLayerSetParam1(nullptr, 3), 1);
}

// A list of two vector curves: each with keys at 0 and 1 rising from (k, 0, 0, k) by slope 1.
TEST(QmxCurveList, EvaluatesAndAccumulatesEveryCurve) {
  Arena arena;
  qmxChunk* list = arena.New<qmxChunk>();
  qmxChunk* items = arena.New<qmxChunk>(2);
  for (int k = 0; k < 2; ++k) {
    auto* c = arena.New<qmxCurve4Payload>();
    float* times = arena.New<float>(2);
    times[0] = 0, times[1] = 1;
    float* segment = arena.New<float>(8);
    // A segment holds four slopes and then four intercepts, and a component is slope * t +
    // intercept. At 0.5 the second curve's first component is 1 * 0.5 + 1 = 1.5.
    for (int j = 0; j < 4; ++j) segment[j] = 1, segment[4 + j] = j == 0 || j == 3 ? float(k) : 0.0f;
    // The start and end vectors differ from what the segments give between the keys, so a result
    // tells which of the three was used.
    for (int j = 0; j < 4; ++j) c->startValue[j] = -1, c->endValue[j] = 9;
    c->segments = qmxAddressOf(segment);
    c->times = qmxAddressOf(times);
    c->keyCount = 2;
    items[k].payload = qmxAddressOf(c);
  }
  list->header = 2;
  list->children = qmxAddressOf(items);

  float out[2][4];
  qmxCurveListEval4(list, out, 0.5f);
  EXPECT_EQ(out[0][0], 0.5f);
  EXPECT_EQ(out[1][0], 1.5f);
  EXPECT_EQ(out[1][3], 1.5f);
  float acc[2][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
  // Each component is scaled and added to what is there: acc[1][3] becomes 1 + 1.5 * 2 = 4, while
  // the returned 3 is the scaled value without the earlier 1.
  EXPECT_EQ(qmxCurveListAccumulate4(list, acc, 0.5f, 2.0f), 3.0f);  // last component of the last value x 2
  EXPECT_EQ(acc[0][0], 2.0f);
  EXPECT_EQ(acc[1][1], 2.0f);
  EXPECT_EQ(acc[1][3], 4.0f);
  qmxCurveListAccumulate4(list, acc, 5.0f, 1.0f);  // after the last key: the end vectors
  EXPECT_EQ(acc[0][0], 11.0f);
  const qmxChunk empty{};
  EXPECT_EQ(qmxCurveListAccumulate4(&empty, acc, 0.5f, 2.0f), 0.0f);
}

}  // namespace

namespace {

// The result is -1 when there are no keys or the time lies before the first one. Of several keys
// with the same time the last wins, so three keys at 1 give index 2.
TEST(QmxKeySearch, LastKeyAtOrBeforeTheTime) {
  const float times[] = {0, 1, 2, 3};
  const float same[] = {1, 1, 1};
  struct Case {
    const float* times;
    int n;
    float t;
    int want;
  } cases[] = {{times, 4, -1, -1}, {times, 4, 0, 0},   {times, 4, 1.5f, 1}, {times, 4, 3, 3},
               {times, 4, 9, 3},   {times, 1, -1, -1}, {times, 1, 0, 0},    {times, 0, 5, -1},
               {same, 3, 1, 1},    {same, 3, 0.5f, -1}};
  for (const Case& c : cases) EXPECT_EQ(qmxKeySearch(c.times, c.n, c.t), c.want) << c.n << " keys, t " << c.t;
}

// An animated scalar: static value `value`, with a curve when `keys` is non-empty (slope 2 and
// intercept 1 on every segment, start -1, end 9).
struct Scalar {
  Arena arena;
  qmxChunk* node = arena.New<qmxChunk>();
  Scalar(float value, std::vector<float> keys) {
    float* v = arena.New<float>();
    *v = value;
    node->payload = qmxAddressOf(v);
    // With no keys the header stays 0, so the node has no curve child and only its static value
    // counts.
    if (keys.empty()) return;
    qmxChunk* child = arena.New<qmxChunk>();
    auto* c = arena.New<qmxCurvePayload>();
    float* times = arena.New<float>(int(keys.size()));
    float* segments = arena.New<float>(2 * int(keys.size()));
    // Each key gets a slope and intercept pair, the last one included, although the end value
    // takes over there.
    for (size_t i = 0; i < keys.size(); ++i) times[i] = keys[i], segments[2 * i] = 2, segments[2 * i + 1] = 1;
    *c = {9, -1, 0, qmxAddressOf(segments), qmxAddressOf(times), 0, uint16_t(keys.size()), 0};
    child->payload = qmxAddressOf(c);
    node->header = 1;
    node->children = qmxAddressOf(child);
  }
};

TEST(QmxCurve, HeldBeforeAndAfterTheKeysAndLinearBetween) {
  const Scalar one(5, {2.0f});
  EXPECT_EQ(qmxAnimFloat(one.node, 1.0f), -1.0f);
  EXPECT_EQ(qmxAnimFloat(one.node, 2.0f), 9.0f);
  EXPECT_EQ(qmxAnimFloat(one.node, 3.0f), 9.0f);
  const Scalar two(5, {0.0f, 1.0f});
  EXPECT_EQ(qmxAnimFloat(two.node, 0.5f), 2.0f);  // 2 x 0.5 + 1
  // The end value already applies at the last key's own time: the segment would give 2 * 1 + 1 =
  // 3, but 9 is expected.
  EXPECT_EQ(qmxAnimFloat(two.node, 1.0f), 9.0f);
  EXPECT_EQ(qmxAnimFloat(two.node, -0.1f), -1.0f);
  const Scalar none(5, {});
  EXPECT_EQ(qmxAnimFloat(none.node, 0.5f), 5.0f);  // the static value
}

TEST(QmxMorphWeights, NonZeroWeightsPerChannelWithCurvesOnlyWhereTheMaskSaysSo) {
  Scalar zero(0, {}), half(0.5f, {}), animated(0.25f, {0.0f, 1.0f});
  Arena arena;
  qmxChunk* entries = arena.New<qmxChunk>(3);
  // These are shallow copies. Payloads and curves stay in the arenas of the three scalars, which
  // must therefore outlive the calls below.
  entries[0] = *zero.node, entries[1] = *half.node, entries[2] = *animated.node;
  qmxChunk* list = arena.New<qmxChunk>();
  *list = {0, 3, qmxAddressOf(entries), 0};
  const qmxChunk instance{0x1000, 1, qmxAddressOf(list), 0};

  qmxMorphList lists[5] = {};
  qmxAnimTimes times;
  qmxAnimTimesInit(&times);
  // Only channel 2 may use curves. The other four take the static 0.25 even for the entry that has
  // one.
  times.mask = 1u << 2;
  times.times[2] = 0.5f;  // the curve gives 2 there
  qmxPartMorphWeights(&instance, &times, lists);
  for (int c = 0; c < 5; ++c) {
    ASSERT_EQ(lists[c].count, 2u) << c;  // entry 0 weighs nothing
    EXPECT_EQ(lists[c].pairs[0].index, 1u);
    EXPECT_EQ(lists[c].pairs[0].weight, 0.5f);
    EXPECT_EQ(lists[c].pairs[1].index, 2u);
    EXPECT_EQ(lists[c].pairs[1].weight, c == 2 ? 2.0f : 0.25f) << c;
  }
  entries[1] = *zero.node;
  // Null times mean static weights in each channel. The call fills the lists anew instead of
  // appending, so the count falls from 2 to 1.
  qmxPartMorphWeights(&instance, nullptr, lists);
  EXPECT_EQ(lists[0].count, 1u);
  entries[2] = *zero.node;
  qmxPartMorphWeights(&instance, nullptr, lists);
  EXPECT_EQ(lists[0].count, 0u);
}

}  // namespace
