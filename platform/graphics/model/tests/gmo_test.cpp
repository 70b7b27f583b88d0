// GMO files written by the writer, read back through the model library: the round trip, damaged
// files refused, motion timing, clones and the work-area limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/model/gmo.h"
#include "platform/graphics/picture.h"
#include "tools/gmo/gmo_writer.h"
#include "tools/pictures/pictures.h"

namespace {

using namespace tools::gmo;

// Sixteen pixels of four bytes in the order red, green, blue, alpha, so the picture is opaque red.
// The round-trip test reads the width of 4 back through the loaded texture.
std::vector<uint8_t> redGim() {
  tools::pictures::GimPicture gim;
  gim.width = gim.height = 4;
  for (int i = 0; i < 16; ++i) gim.pixels.insert(gim.pixels.end(), {0xFF, 0x00, 0x00, 0xFF});
  return tools::pictures::writeGim(gim);
}

// A plane with a box child one unit up, a looked-up and an embedded texture, two motions; and a
// second model of one bare node.
Model figure() {
  Model m;
  m.parts.push_back(plane("base", 2.0f, 0xFF00FF00, 0));
  Part child = box("child", 0.5f, 0xFF0000FF, 1);
  // The parent is given by its index in the parts list. It has to come before its child: the
  // damaged-file cases expect a parent that follows its part to be refused.
  child.parent = 0;
  // Element 13 is the y of the matrix's fourth row, the translation. It comes back as w.y in the
  // round-trip test.
  child.matrix[13] = 1.0f;
  m.parts.push_back(child);
  // With no embedded bytes the texture has to be found by name, which goes through the lookup
  // hook. The next one carries its own GIM and is reported to the other hook instead.
  m.textures.push_back({"base.tm2", {}});
  m.textures.push_back({"inner.gim", redGim()});
  m.motions.push_back(turn("spin", 1, "child", 30));
  // The two frames move "base" from x = 0 at time 0 to x = 4 at time 10. The tests count on that:
  // time 5 gives x = 2 and time 10 gives x = 4.
  m.motions.push_back({"move", 10.0f, {{"base", 0, {{0, {0, 0, 0}, {0, 0, 0}}, {10, {4, 0, 0}, {0, 0, 0}}}}}});
  return m;
}

// Index 0 is the full figure and index 1 the bare node, so tests can tell which model was loaded
// from the part count, 2 against 1.
std::vector<uint8_t> figureFile() {
  Model node;
  Part bare;
  bare.name = "node";
  node.parts.push_back(bare);
  return write({figure(), node});
}

// The hooks are plain functions with no user pointer, so what they record and answer has to be
// global.
std::vector<std::string> gLookups, gNamed;
// SetUp does not reset this. A test that sets it must put null back itself, as the clone test
// counts on the lookup finding nothing.
SceGimPicture* gLookupResult = nullptr;
SceGimPicture* lookup(const char* name) {
  gLookups.push_back(name);
  return gLookupResult;
}
int named(const char* name, SceGimPicture*) {
  gNamed.push_back(name);
  return 0;
}

struct GmoTest : ::testing::Test {
  void SetUp() override {
    gLookups.clear();
    gNamed.clear();
    sceGmoSetTextureHooks(lookup, named);
  }
  // A test has to delete each model it makes, since both areas must read zero here. The hooks go
  // first, so none of them outlives the test.
  void TearDown() override {
    sceGmoSetTextureHooks(nullptr, nullptr);
    sceGmoReleaseWorkArea();
    EXPECT_EQ(sceGmoGetWorkAreaUsed(sce::kGmoAreaMemory), 0u);  // nothing leaked
    EXPECT_EQ(sceGmoGetWorkAreaUsed(sce::kGmoAreaGe), 0u);
  }
  // The caller owns the model and deletes it. The check is an EXPECT because gtest's ASSERT macros
  // need a function returning void, so a failed load still hands back the model.
  SceGmoModel* load(const std::vector<uint8_t>& file, int index = 0) {
    SceGmoModel* m = sceGmoModelCreate();
    EXPECT_EQ(sceGmoModelLoad(m, file.data(), file.size(), index), 0);
    return m;
  }
};

TEST_F(GmoTest, WrittenFileReadsBackWithPartsTexturesAndMotions) {
  std::vector<uint8_t> file = figureFile();
  EXPECT_EQ(sceGmoCheckFile(file.data(), file.size()), 1);
  // The result is the number of models in the file, while the last argument picks one. With two
  // models, index 1 is accepted and index 2 is an argument error.
  EXPECT_EQ(sceGmoParseHeader(file.data(), file.size(), 1), 2);
  EXPECT_EQ(sceGmoParseHeader(file.data(), file.size(), 2), sce::kGmoErrorArgument);
  // The model is expected to hand back this very pointer, so the picture on the stack has to
  // outlive the model, which is deleted further down.
  SceGimPicture lookedUp{};
  gLookupResult = &lookedUp;
  SceGmoModel* m = load(file);
  gLookupResult = nullptr;
  EXPECT_EQ(gLookups, std::vector<std::string>{"base.tm2"});
  EXPECT_EQ(gNamed, std::vector<std::string>{"inner.gim"});

  ASSERT_EQ(sceGmoModelGetPartCount(m), 2);
  EXPECT_STREQ(sceGmoModelGetPartName(m, 1), "child");
  EXPECT_EQ(sceGmoModelFindPart(m, "child"), 1);
  EXPECT_EQ(sceGmoModelFindPart(m, "none"), -1);
  EXPECT_EQ(sceGmoModelGetPartName(m, 2), nullptr);
  ASSERT_EQ(sceGmoModelGetTextureCount(m), 2);
  EXPECT_STREQ(sceGmoModelGetTextureName(m, 0), "base.tm2");
  EXPECT_EQ(sceGmoModelGetTexture(m, 0), &lookedUp);
  ASSERT_NE(sceGmoModelGetTexture(m, 1), nullptr);
  EXPECT_EQ(sceGmoModelGetTexture(m, 1)->image->width, 4);
  ASSERT_EQ(sceGmoModelGetMotionCount(m), 2);
  EXPECT_STREQ(sceGmoModelGetMotionName(m, 1), "move");
  EXPECT_EQ(sceGmoModelGetMotionLength(m, 0), 30.0f);
  EXPECT_EQ(sceGmoModelGetKeyCount(m, 1), 1);
  EXPECT_STREQ(sceGmoModelGetKeyName(m, 1, 0), "base");
  EXPECT_EQ(sceGmoModelGetKeyName(m, 1, 1), nullptr);

  // The child sits one unit above its parent; the world matrix moves both.
  ScePspFMatrix4 world{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 5, 1}};
  // Each change of world matrix or motion below is followed by an update before the part matrices
  // are read.
  sceGmoModelSetWorldMatrix(m, &world);
  sceGmoModelUpdate(m);
  EXPECT_EQ(sceGmoModelGetPartMatrix(m, 1)->w.y, 1.0f);
  EXPECT_EQ(sceGmoModelGetPartMatrix(m, 1)->w.z, 5.0f);
  // Half way through "move" the parent is at x = 2, and the child with it.
  sceGmoModelSetMotion(m, 1, 5.0f);
  sceGmoModelUpdate(m);
  EXPECT_FLOAT_EQ(sceGmoModelGetPartMatrix(m, 1)->w.x, 2.0f);
  // A quarter of "spin" turns the child a quarter about y: its x axis points along -z.
  sceGmoModelSetMotion(m, 0, 7.5f);
  sceGmoModelUpdate(m);
  // 7.5 of 30 is a quarter turn, 90 degrees. The tolerance leaves room for rounding in the sine
  // and cosine.
  EXPECT_NEAR(sceGmoModelGetPartMatrix(m, 1)->x.z, -1.0f, 1e-5);
  sceGmoModelDelete(m);

  SceGmoModel* second = load(file, 1);
  EXPECT_EQ(sceGmoModelGetPartCount(second), 1);
  EXPECT_EQ(sceGmoModelGetTextureCount(second), 0);
  sceGmoModelDelete(second);
}

// Writes the low byte first, so 0x01020304 becomes 04 03 02 01. The vector is not grown: the four
// bytes at the offset must exist.
void put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
}
uint32_t get32(const std::vector<uint8_t>& f, size_t at) {
  // The top byte is widened to unsigned before its shift, because a byte of 0x80 or more shifted
  // by 24 would not fit a signed int.
  return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | uint32_t(f[at + 3]) << 24;
}
void putFloat(std::vector<uint8_t>& f, size_t at, float v) {
  uint32_t bits;
  // Copying the bits lets NaN and infinity through unchanged, which several of the damage cases
  // need.
  std::memcpy(&bits, &v, 4);
  put32(f, at, bits);
}

TEST_F(GmoTest, DamagedFilesAreRefused) {
  const std::vector<uint8_t> good = figureFile();
  // The word at offset 12 leads to the model table, and the table's first entry to the header of
  // model 0. Following the file's own offsets keeps the cases free of fixed positions.
  size_t model = get32(good, get32(good, 12));
  size_t parts = get32(good, model + 4), textures = get32(good, model + 12), motions = get32(good, model + 20);
  // A part record takes 112 bytes, so the child, part 1, starts that far in. Keys and frames are
  // those of the first motion. A frame is 28 bytes, a time and six values, so frames + 28 is the
  // time of the second frame.
  size_t child = parts + 112, keys = get32(good, motions + 24), frames = get32(good, keys + 24);
  struct Case {
    const char* what;
    // Each case breaks a fresh copy of the good file, so offsets worked out from the good file
    // still fit. The std::function gives lambdas with and without captures one type.
    std::function<void(std::vector<uint8_t>&)> damage;
  } cases[] = {
      {"magic", [](auto& f) { f[0] = 'X'; }},
      {"version", [](auto& f) { f[4] = 2; }},
      {"no models", [](auto& f) { f[6] = 0; }},
      {"too many models", [](auto& f) { f[6] = 65; }},
      {"size beyond the bytes", [](auto& f) { put32(f, 8, uint32_t(f.size() + 1)); }},
      {"model table outside", [](auto& f) { put32(f, 12, uint32_t(f.size() - 4)); }},
      {"model header outside", [&](auto& f) { put32(f, get32(f, 12), uint32_t(f.size() - 8)); }},
      {"no parts", [&](auto& f) { put32(f, model, 0); }},
      {"part count huge", [&](auto& f) { put32(f, model, 0x10000000); }},
      {"part records outside", [&](auto& f) { put32(f, model + 4, uint32_t(f.size() - 100)); }},
      {"texture count too many", [&](auto& f) { put32(f, model + 8, 65); }},
      {"motion records outside", [&](auto& f) { put32(f, model + 20, 0xFFFFFFF0u); }},
      {"part name unterminated", [&](auto& f) { std::memset(&f[parts], 'a', 16); }},
      {"parent after the part", [&](auto& f) { put32(f, parts + 80, 1); }},
      {"parent below -1", [&](auto& f) { put32(f, child + 80, uint32_t(-2)); }},
      {"texture out of range", [&](auto& f) { put32(f, child + 84, 2); }},
      {"vertex type with weights", [&](auto& f) { put32(f, child + 88, get32(f, child + 88) | 1 << 9); }},
      {"vertex type 2D", [&](auto& f) { put32(f, child + 88, get32(f, child + 88) | 1 << 23); }},
      {"vertex type without position", [&](auto& f) { put32(f, child + 88, 3); }},
      {"primitive sprites", [&](auto& f) { put32(f, child + 92, 6); }},
      {"triangles not in threes", [&](auto& f) { put32(f, child + 96, 35); }},
      {"vertex bytes mismatch", [&](auto& f) { put32(f, child + 104, get32(f, child + 104) - 24); }},
      {"vertices outside", [&](auto& f) { put32(f, child + 100, uint32_t(f.size() - 24)); }},
      {"matrix not finite", [&](auto& f) { putFloat(f, child + 16, NAN); }},
      {"embedded picture outside", [&](auto& f) { put32(f, textures + 40 + 36, 0x7FFFFFFF); }},
      {"embedded size without offset", [&](auto& f) { put32(f, textures + 36, 8); }},
      {"motion length zero", [&](auto& f) { putFloat(f, motions + 16, 0.0f); }},
      {"motion length infinite", [&](auto& f) { putFloat(f, motions + 16, INFINITY); }},
      {"key of a missing part", [&](auto& f) { put32(f, keys + 16, 2); }},
      {"no frames", [&](auto& f) { put32(f, keys + 20, 0); }},
      {"frames outside", [&](auto& f) { put32(f, keys + 24, uint32_t(f.size() - 28)); }},
      {"frame times not increasing", [&](auto& f) { putFloat(f, frames + 28, 0.0f); }},
      {"frame value not a number", [&](auto& f) { putFloat(f, frames + 8, NAN); }},
      {"second model damaged", [&](auto& f) { put32(f, get32(f, get32(f, 12) + 4), 0); }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> f = good;
    c.damage(f);
    EXPECT_EQ(sceGmoCheckFile(f.data(), f.size()), 0) << c.what;
    SceGmoModel* m = sceGmoModelCreate();
    // The damage of this case lies in model 1 while the load asks for model 0, so only the
    // whole-file check is held to refuse it.
    if (std::string(c.what) != "second model damaged") {
      EXPECT_EQ(sceGmoModelLoad(m, f.data(), f.size(), 0), sce::kGmoErrorFormat) << c.what;
      // A refused load has to leave the model empty, not half filled.
      EXPECT_EQ(sceGmoModelGetPartCount(m), 0) << c.what;
    }
    sceGmoModelDelete(m);
  }
  // Every truncation, as given and with the header's size cut to match.
  for (size_t n = 0; n < good.size(); ++n) {
    // Uncut, the header's size says more bytes than there are, which alone is a reason to refuse.
    // Once the size is cut to match, the refusal has to come from the records that now lie
    // outside.
    std::vector<uint8_t> f(good.begin(), good.begin() + long(n));
    ASSERT_EQ(sceGmoCheckFile(f.data(), n), 0) << n;
    // Bytes 8 to 11 hold the size and must exist to be written. A file shorter than 16 bytes is
    // simply checked twice as it is.
    if (n >= 16) put32(f, 8, uint32_t(n));
    ASSERT_EQ(sceGmoCheckFile(f.data(), n), 0) << n;
    SceGmoModel* m = sceGmoModelCreate();
    ASSERT_NE(sceGmoModelLoad(m, f.data(), n, 1), 0) << n;
    sceGmoModelDelete(m);
  }
  EXPECT_EQ(sceGmoCheckFile(nullptr, 100), 0);
}

TEST_F(GmoTest, EmbeddedPictureTheLibraryRefusesFailsTheLoad) {
  Model m = figure();
  // The first four bytes are enough for sceGimPictureKind to call this a GIM, but readGim wants a
  // header of 16 bytes and there are six.
  m.textures[1].embedded = {'M', 'I', 'G', '.', 0, 0};
  std::vector<uint8_t> file = write({m});
  SceGmoModel* model = sceGmoModelCreate();
  EXPECT_EQ(sceGmoModelLoad(model, file.data(), file.size(), 0), sce::kGmoErrorFormat);
  // The first texture is in order, yet it must not stay behind when the second one fails the load.
  EXPECT_EQ(sceGmoModelGetTextureCount(model), 0);
  sceGmoModelDelete(model);
}

TEST_F(GmoTest, MotionAdvancesWithLoopRangeAndSpeed) {
  std::vector<uint8_t> file = boxFile("", 30);
  SceGmoModel* m = load(file);
  struct Case {
    // Times worked by hand for a motion of length 30, where a range of 0 to 0 means all of it.
    // Wrapping forwards, 28 + 4 = 32 becomes 2; backwards, 1 - 3 = -2 becomes 28. In the range 10
    // to 14, 13 + 3 = 16 goes back by the range's length of 4, to 12.
    const char* what;
    float start, rangeStart, rangeEnd, speed;
    int loop;
    float step;
    std::vector<float> times;
  } cases[] = {
      {"stops at the end", 20, 0, 0, 1, 0, 4, {24, 28, 30, 30}},
      {"wraps at the end", 20, 0, 0, 1, 1, 4, {24, 28, 2, 6}},
      {"double speed", 0, 0, 0, 2, 1, 4, {8, 16, 24, 2}},
      {"backwards wraps at 0", 4, 0, 0, -1, 1, 3, {1, 28, 25}},
      {"backwards stops at 0", 4, 0, 0, -1, 0, 3, {1, 0, 0}},
      {"range loops inside", 10, 10, 14, 1, 1, 3, {13, 12, 11}},
      {"range backwards", 14, 10, 14, -1, 1, 3, {11, 12, 13}},
      {"range stops", 10, 10, 14, 1, 0, 3, {13, 14, 14}},
  };
  for (const Case& c : cases) {
    // One model serves all the cases, so the loop, range and speed of the case before are cleared
    // first.
    sceGmoModelSetDefaults(m);
    ASSERT_EQ(sceGmoModelSetMotion(m, 0, c.start), 0);
    sceGmoModelSetMotionLoop(m, c.loop);
    sceGmoModelSetMotionRange(m, c.rangeStart, c.rangeEnd);
    sceGmoModelSetMotionSpeed(m, c.speed);
    // The steps add up: each expected time starts from the one before it, not from the case's
    // start.
    for (float t : c.times) EXPECT_FLOAT_EQ(sceGmoModelAdvanceMotion(m, c.step), t) << c.what;
  }
  // Out of range selects none, and then time stands still.
  sceGmoModelSetMotion(m, 1, 3.0f);
  EXPECT_EQ(sceGmoModelGetMotion(m), -1);
  EXPECT_EQ(sceGmoModelAdvanceMotion(m, 4), 3.0f);
  sceGmoModelDelete(m);
}

TEST_F(GmoTest, ClonesShareDataButKeepTheirOwnTexturesAndPose) {
  std::vector<uint8_t> file = figureFile();
  SceGmoModel* a = load(file);
  unsigned used = sceGmoGetWorkAreaUsed(sce::kGmoAreaGe);
  SceGmoModel* b = sceGmoModelClone(a);
  EXPECT_EQ(sceGmoGetWorkAreaUsed(sce::kGmoAreaGe), used);  // vertices are not copied
  SceGimPicture other{};
  EXPECT_EQ(sceGmoModelSetTexture(b, 0, &other), 0);
  EXPECT_EQ(sceGmoModelSetTexture(b, 2, &other), sce::kGmoErrorArgument);
  // The lookup hook answered null in this test, so the original had no texture here. It still has
  // none after the clone was given one.
  EXPECT_EQ(sceGmoModelGetTexture(a, 0), nullptr);
  // Time 10 is the very end of the motion, where x is 4; a pose wrapped round to the start would
  // give 0.
  sceGmoModelSetMotion(b, 1, 10.0f);
  sceGmoModelDelete(a);  // b keeps the shared data alive
  sceGmoModelUpdate(b);
  EXPECT_FLOAT_EQ(sceGmoModelGetPartMatrix(b, 0)->w.x, 4.0f);
  EXPECT_STREQ(sceGmoModelGetTextureName(b, 1), "inner.gim");
  sceGmoModelDelete(b);
}

TEST_F(GmoTest, WorkAreaLimitRefusesAModelThatDoesNotFit) {
  std::vector<uint8_t> file = figureFile();
  EXPECT_EQ(sceGmoSetWorkArea(sce::kGmoAreaGe, 256, 64), 0);  // two boxes' vertices need more
  SceGmoModel* m = sceGmoModelCreate();
  EXPECT_EQ(sceGmoModelLoad(m, file.data(), file.size(), 0), sce::kGmoErrorMemory);
  // A load that runs out of room has to give back whatever it took before it failed.
  EXPECT_EQ(sceGmoGetWorkAreaUsed(sce::kGmoAreaGe), 0u);
  EXPECT_EQ(sceGmoSetWorkArea(sce::kGmoAreaGe, 614400, 64), 0);
  // The same model object is loaded again, so a failed load must leave it fit for use.
  EXPECT_EQ(sceGmoModelLoad(m, file.data(), file.size(), 0), 0);
  EXPECT_EQ(sceGmoGetWorkAreaUsed(sce::kGmoAreaGe) % 64, 0u);
  EXPECT_EQ(sceGmoSetWorkArea(sce::kGmoAreaGe, 1, 3), sce::kGmoErrorArgument);
  sceGmoModelDelete(m);
}

}  // namespace
