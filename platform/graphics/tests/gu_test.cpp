// The GU and GUM libraries' command words, decoded from call lists (which the GE does not run).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/graphics/ge/ge.h"
#include "platform/graphics/gu.h"
#include "platform/graphics/gum.h"
#include "platform/kernel/memory.h"

namespace {

// Shared by the tests below. A new list starts at its first word and writes over the last one, so
// a test reads its results before opening another. The 16-byte alignment keeps the list
// word-aligned for the commands and for the data stored between them.
alignas(16) uint32_t gList[8192];

// The 24-bit form in which a command word carries a float: the texture scale case below spells
// 1.0f out as 0x3F8000, the upper three bytes of the IEEE value 0x3F800000.
uint32_t f(float v) { return platform::ge::floatArgument(v); }
// The command sits in the top byte and the argument in the 24 bits below it, so w(0x22, 1) is
// 0x22000001.
uint32_t w(uint8_t command, uint32_t argument) { return platform::ge::word(command, argument); }

// The words one piece of GU code writes into a call list (the closing RET left out).
std::vector<uint32_t> words(const std::function<void()>& body) {
  sceGuStart(sce::kGuCall, gList);
  body();
  // The size is in bytes and counts the closing RET, so the RET is word size / 4 - 1 and the
  // body's own words are those before it.
  int size = sceGuFinish();
  EXPECT_EQ(gList[size / 4 - 1], 0x0B000000u) << "a call list ends with RET";
  // Returns a copy, because the next call of words() reuses gList.
  return std::vector<uint32_t>(gList, gList + size / 4 - 1);
}

struct Case {
  const char* name;
  std::function<void()> call;
  // Compared whole, so a missing, extra or reordered word fails the case.
  std::vector<uint32_t> expected;
};

TEST(Gu, SettingsWriteTheirCommandWords) {
  // The light case captures this by reference and runs only in the loop at the end, so it must
  // live as long as the cases.
  ScePspFVector3 pos{1.0f, 2.0f, 3.0f};
  // Integer settings are packed into fields. Offsets are in sixteenths: 1808 * 16 = 0x7100. A
  // texture size holds base-two logarithms, the height above the width: 512 x 256 gives 0x0809.
  // The depth range 65535 to 0 has the centre 65535 / 2 = 32767, rounded down, and the scale 32767
  // - 65535 = -32768; D6 and D7 then take the smaller and the larger end, whichever order they
  // were given in.
  const Case cases[] = {
      {"viewport", [] { sceGuViewport(2048, 2048, 480, 272); },
       {w(0x42, f(240)), w(0x43, f(-136)), w(0x45, f(2048)), w(0x46, f(2048))}},
      {"offset", [] { sceGuOffset(1808, 1912); }, {0x4C007100, 0x4D007780}},
      {"colour", [] { sceGuColor(0x80112233); }, {0x55112233, 0x58000080, 0x56112233, 0x57112233}},
      {"ambient light", [] { sceGuAmbient(0xFF808080); }, {0x5C808080, 0x5D0000FF}},
      {"alpha test", [] { sceGuAlphaFunc(sce::kGuGreater, 0, 0xFF); }, {0xDBFF0006}},
      {"stencil test", [] { sceGuStencilFunc(sce::kGuEqual, 1, 0x0F); }, {0xDC0F0102}},
      {"stencil ops", [] { sceGuStencilOp(sce::kGuZero, sce::kGuKeep, sce::kGuKeep); }, {0xDD000001}},
      {"colour test", [] { sceGuColorFunc(sce::kGuEqual, 0xFFFFFF, 0xFFFFFF); }, {0xD8000002, 0xD9FFFFFF, 0xDAFFFFFF}},
      {"blend", [] { sceGuBlendFunc(sce::kGuAdd, sce::kGuSrcAlpha, sce::kGuOneMinusSrcAlpha, 0, 0); },
       {0xDF000032, 0xE0000000, 0xE1000000}},
      {"additive blend", [] { sceGuBlendFunc(sce::kGuAdd, sce::kGuSrcAlpha, sce::kGuFix, 0, 0xFFFFFF); },
       {0xDF0000A2, 0xE0000000, 0xE1FFFFFF}},
      {"depth test", [] { sceGuDepthFunc(sce::kGuGequal); }, {0xDE000007}},
      {"depth writes off", [] { sceGuDepthMask(1); }, {0xE7000001}},
      {"pixel mask", [] { sceGuPixelMask(0xFF00FF00); }, {0xE800FF00, 0xE90000FF}},
      {"texture mode", [] { sceGuTexMode(sce::kGuPsmT4, 0, 0, 1); }, {0xC2000001, 0xC3000004, 0xCB000000}},
      {"texture image", [] { sceGuTexImage(0, 512, 256, 512, reinterpret_cast<void*>(0x08912340)); },
       {0xA0912340, 0xA8080200, 0xB8000809, 0xCB000000}},
      {"texture level 1", [] { sceGuTexImage(1, 16, 16, 16, reinterpret_cast<void*>(0x04000100)); },
       {0xA1000100, 0xA9040010, 0xB9000404, 0xCB000000}},
      {"texture filter", [] { sceGuTexFilter(sce::kGuLinearMipmapLinear, sce::kGuLinear); }, {0xC6000107}},
      {"texture wrap", [] { sceGuTexWrap(sce::kGuClamp, sce::kGuRepeat); }, {0xC7000001}},
      {"texture function", [] { sceGuTexFunc(sce::kGuTfxModulate, sce::kGuTccRgba); }, {0xC9000100}},
      {"level mode", [] { sceGuTexLevelMode(sce::kGuTextureAuto, -1.0f); }, {0xC8F00000}},
      {"texture scale", [] { sceGuTexScale(1.0f, 1.0f); }, {0x483F8000, 0x493F8000}},
      {"clut mode", [] { sceGuClutMode(sce::kGuPsm4444, 0, 0xFF, 0); }, {0xC500FF02}},
      {"clut load", [] { sceGuClutLoad(2, reinterpret_cast<void*>(0x09ABCDE0)); },
       {0xB0ABCDE0, 0xB1090000, 0xC4000002}},
      {"fog", [] { sceGuFog(10.0f, 50000.0f, 0x00FF00); },
       {0xCF00FF00, w(0xCD, f(50000.0f)), w(0xCE, f(1.0f / 49990.0f))}},
      {"camera depth range", [] { sceGuDepthRange(63488, 2048); },
       {w(0x44, f(-30720)), w(0x47, f(32768)), 0xD6000800, 0xD700F800}},
      {"reversed depth range", [] { sceGuDepthRange(65535, 0); },
       {w(0x44, f(-32768)), w(0x47, f(32767)), 0xD6000000, 0xD700FFFF}},
      {"light", [&] { sceGuLight(2, sce::kGuSpotLight, sce::kGuDiffuseAndSpecular, &pos); },
       {w(0x69, f(1)), w(0x6A, f(2)), w(0x6B, f(3)), 0x61000201}},
      {"light colours", [] { sceGuLightColor(1, sce::kGuDiffuseAndSpecular, 0x123456); }, {0x93123456, 0x94123456}},
      {"front face clockwise", [] { sceGuFrontFace(sce::kGuCw); }, {0x9B000001}},
      {"copy image",
       [] {
         // The corner (10, 20) packs as 20 << 10 | 10 = 0x500A, and the size as its last column
         // and row, 39 << 10 | 29 = 0x9C1D. Address bits 24 to 27 share a word with the stride:
         // 0x04 above 512 gives 0x040200.
         sceGuCopyImage(sce::kGuPsm8888, 10, 20, 30, 40, 512, reinterpret_cast<void*>(0x04000000), 0, 0, 30,
                        reinterpret_cast<void*>(0x08900000));
       },
       {0xB2000000, 0xB3040200, 0xEB00500A, 0xB4900000, 0xB508001E, 0xEC000000, 0xEE009C1D, 0xEA000001}},
  };
  for (const Case& c : cases) EXPECT_EQ(words(c.call), c.expected) << c.name;
}

TEST(Gu, EveryEnableStateHasItsSwitch) {
  sceGuInit();
  // Light 3 stands for the four lights. The scissor test and fragment doubling are missing because
  // they have no on/off word of their own; the next test covers them.
  const std::pair<int, uint8_t> switches[] = {
      {sce::kGuAlphaTest, 0x22}, {sce::kGuDepthTest, 0x23}, {sce::kGuStencilTest, 0x24}, {sce::kGuBlend, 0x21},
      {sce::kGuCullFace, 0x1D}, {sce::kGuDither, 0x20}, {sce::kGuFog, 0x1F}, {sce::kGuClipPlanes, 0x1C},
      {sce::kGuTexture2D, 0x1E}, {sce::kGuLighting, 0x17}, {sce::kGuLight0 + 3, 0x1B}, {sce::kGuLineSmooth, 0x25},
      {sce::kGuPatchCullFace, 0x26}, {sce::kGuColorTest, 0x27}, {sce::kGuColorLogicOp, 0x28},
      {sce::kGuFaceNormalReverse, 0x51}, {sce::kGuPatchFace, 0x38}};
  for (auto [state, command] : switches) {
    EXPECT_EQ(words([&] { sceGuEnable(state); }), std::vector<uint32_t>{w(command, 1)}) << state;
    // The GE does not run this list, so the status has to come from the library's own record,
    // which must change along with the word written.
    EXPECT_EQ(sceGuGetStatus(state), 1);
    EXPECT_EQ(words([&] { sceGuDisable(state); }), std::vector<uint32_t>{w(command, 0)}) << state;
    EXPECT_EQ(sceGuGetStatus(state), 0);
  }
}

TEST(Gu, ScissorAndFragmentDoublingFollowTheirSettings) {
  sceGuInit();
  // The display size is what the scissor falls back to when its test is off. Both buffer calls
  // come before words() opens its list, so they add nothing to the words compared.
  sceGuDispBuffer(480, 272, reinterpret_cast<void*>(0x88000), 512);
  sceGuDrawBuffer(sce::kGuPsm8888, nullptr, 512);
  EXPECT_EQ(words([] {
              // The rectangle is an origin and a size, written as inclusive corners: 20 << 10 | 10
              // = 0x500A and (20 + 50 - 1) << 10 | (10 + 100 - 1) = 0x1146D. This call and the
              // enable together write that pair once. Disabling writes the full screen instead,
              // 271 << 10 | 479 = 0x43DDF.
              sceGuScissor(10, 20, 100, 50);
              sceGuEnable(sce::kGuScissorTest);
              sceGuDisable(sce::kGuScissorTest);
            }),
            (std::vector<uint32_t>{0xD400500A, 0xD501146D, 0xD4000000, 0xD5043DDF}));
  // Doubling is the texture function's bit 16 and survives a later texture function.
  EXPECT_EQ(words([] {
              sceGuEnable(sce::kGuFragment2X);
              sceGuTexFunc(sce::kGuTfxReplace, sce::kGuTccRgb);
              // Turning doubling off must clear only bit 16: the replace function set just before
              // stays, as 0xC9000003.
              sceGuDisable(sce::kGuFragment2X);
            }),
            (std::vector<uint32_t>{0xC9010000, 0xC9010003, 0xC9000003}));
}

TEST(Gu, StateMaskSetsAllTwentyTwoStates) {
  sceGuInit();
  // 0x211 has bits 0, 4 and 9 set, one bit to a state.
  std::vector<uint32_t> list = words([] { sceGuSetAllStatus(0x211); });
  EXPECT_EQ(sceGuGetAllStatus(), 0x211);
  int on = 0, off = 0;
  for (uint32_t word : list) {
    uint8_t command = word >> 24;
    // These are the scissor corners and the texture function, whose arguments are packed values,
    // so a nonzero one does not mean "on". The 20 words left and these two states make up the 22.
    if (command == 0xD4 || command == 0xD5 || command == 0xC9) continue;
    (word & 0xFFFFFF) ? ++on : ++off;
  }
  EXPECT_EQ(on, 3);   // alpha test, blending, texturing
  EXPECT_EQ(off, 17); // the other switches (scissor and doubling are written as their registers)
}

TEST(Gu, MemoryInsideTheListIsJumpedOver) {
  sceGuStart(sce::kGuCall, gList);
  // Ten bytes round up to three words, so the list stays word-aligned. Two words before the block
  // jump past it: the layout is BASE, JUMP, three data words, RET.
  void* p = sceGuGetMemory(10);
  int size = sceGuFinish();
  uint32_t target = platform::memory::toConsole(&gList[2 + 3]);  // 10 bytes take 3 words
  EXPECT_EQ(p, &gList[2]);
  // BASE carries address bits 24 to 27 in its bits 16 to 19, hence the shift by 8 and the mask. It
  // has to come before the JUMP, which holds only the lower 24 bits.
  EXPECT_EQ(gList[0], w(0x10, (target >> 8) & 0x0F0000));
  EXPECT_EQ(gList[1], w(0x08, target & 0xFFFFFF));
  EXPECT_EQ(size, (2 + 3 + 1) * 4);
}

TEST(Gu, SpritesAndArraysWriteVerticesAndPrimitives) {
  sceGuStart(sce::kGuCall, gList);
  // The first pair is the size of the texture cell, the second the size drawn: the far corner is
  // texel (64 + 16, 128 + 16) at pixel (100 + 32, 50 + 48).
  sceGuSpriteMode(16, 16, 32, 48);
  sceGuDrawSprite(100, 50, 7, 64, 128, 0, 0);
  sceGuFinish();
  // The vertices follow the two jump words. Two vertices of five 16-bit values fill five words, so
  // drawing commands resume at gList[7].
  const int16_t* v = reinterpret_cast<const int16_t*>(&gList[2]);
  EXPECT_EQ(std::vector<int16_t>(v, v + 10), (std::vector<int16_t>{64, 128, 100, 50, 7, 80, 144, 132, 98, 7}));
  uint32_t vertices = platform::memory::toConsole(v);
  EXPECT_EQ(gList[7], w(0x12, 0x800102));
  EXPECT_EQ(gList[8], w(0x10, (vertices >> 8) & 0x0F0000));
  EXPECT_EQ(gList[9], w(0x01, vertices & 0xFFFFFF));
  // A PRIM word has the primitive in bits 16 and up and the vertex count below: 6 for sprites, 2
  // vertices.
  EXPECT_EQ(gList[10], 0x04060002u);

  // n strips of 4 vertices: one set-up, then a PRIM word per strip (the GE advances the address).
  static float array[3 * 4 * 4];
  std::vector<uint32_t> list = words([] { sceGuDrawArrayN(sce::kGuTriangleStrip, 0x80019C, 4, 3, nullptr, array); });
  // Vertex type, BASE and vertex address, then three PRIM words. Repeating the address for a strip
  // would make the list longer.
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[0], 0x1280019Cu);
  EXPECT_EQ(list[3], 0x04040004u);
  EXPECT_EQ(list[4], 0x04040004u);
  EXPECT_EQ(list[5], 0x04040004u);
}

TEST(Gu, ClearDrawsOneClearModeSprite) {
  sceGuInit();
  sceGuDispBuffer(480, 272, reinterpret_cast<void*>(0x88000), 512);
  sceGuStart(sce::kGuCall, gList);
  // The three clear settings write no words themselves; gList[2] below is already the first
  // vertex, right after the jump of the sprite's memory.
  sceGuClearColor(0x11223344);
  sceGuClearStencil(5);
  sceGuClearDepth(0x1234);
  sceGuClear(sce::kGuColorBufferBit | sce::kGuDepthBufferBit);
  sceGuFinish();
  // Vertices: colour with the stencil in its alpha, then x, y, z (16-bit) of both corners.
  EXPECT_EQ(gList[2], 0x05223344u);
  // A vertex is a colour word and three 16-bit coordinates, padded to 12 bytes. The second one
  // therefore starts at gList[5], with its position at gList[6].
  const int16_t* corner = reinterpret_cast<const int16_t*>(&gList[3]);
  EXPECT_EQ(std::vector<int16_t>(corner, corner + 3), (std::vector<int16_t>{0, 0, 0x1234}));
  const int16_t* far = reinterpret_cast<const int16_t*>(&gList[6]);
  EXPECT_EQ(std::vector<int16_t>(far, far + 3), (std::vector<int16_t>{480, 272, 0x1234}));
  // Clear mode on: bit 0 switches it, and the 5 in the next byte selects colour and depth. The
  // stencil value still travels in the vertex alpha although its buffer was not asked for.
  EXPECT_EQ(gList[8], 0xD3000501u);
  EXPECT_EQ(gList[9], 0x1280011Cu);
  EXPECT_EQ(gList[12], 0x04060002u);
  // Clear mode has to end here, or later primitives in the list would be drawn as clears.
  EXPECT_EQ(gList[13], 0xD3000000u);
}

TEST(Gu, CallListCallsItsAddress) {
  std::vector<uint32_t> list = words([] { sceGuCallList(reinterpret_cast<void*>(0x09876540)); });
  EXPECT_EQ(list, (std::vector<uint32_t>{0x10090000, 0x0A876540}));
}

// ---- GUM -----------------------------------------------------------------------------------------

ScePspFMatrix4 stored() {
  ScePspFMatrix4 m;
  // Reads the current matrix of whichever mode was selected last, so callers set the mode first.
  sceGumStoreMatrix(&m);
  return m;
}

// A point (row vector) through a matrix, with the homogeneous divide.
ScePspFVector3 transform(const ScePspFMatrix4& m, float x, float y, float z) {
  float out[4];
  // Reads the four rows as 16 consecutive floats. The last row, r[12] onwards, is the translation,
  // since the point's own w is taken as 1.
  const float* r = &m.x.x;
  for (int j = 0; j < 4; ++j) out[j] = x * r[j] + y * r[4 + j] + z * r[8 + j] + r[12 + j];
  // The fourth component must not be zero. Translations, rotations and scales leave it at 1, so
  // the divide matters only after a projection.
  return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
}

TEST(Gum, LaterCallsActFirstOnAPoint) {
  // GUM's matrices and stack outlive a test, so each GUM test starts from a reset.
  platform::gum::reset();
  sceGumMatrixMode(sce::kGuModel);
  ScePspFVector3 move{10, 0, 0};
  sceGumTranslate(&move);
  sceGumRotateZ(float(M_PI / 2));  // rotated first, then moved
  // (1, 0, 0) turns to (0, 1, 0) and moves to (10, 1, 0). In the opposite order it would end at
  // (0, 11, 0).
  ScePspFVector3 p = transform(stored(), 1, 0, 0);
  EXPECT_NEAR(p.x, 10.0f, 1e-5);
  EXPECT_NEAR(p.y, 1.0f, 1e-5);
  EXPECT_NEAR(p.z, 0.0f, 1e-5);
}

TEST(Gum, LookAtAndPerspectiveProjectTheCentreToTheMiddle) {
  platform::gum::reset();
  sceGumMatrixMode(sce::kGuView);
  ScePspFVector3 eye{0, 0, 10}, centre{0, 0, 0}, up{0, 1, 0};
  sceGumLookAt(&eye, &centre, &up);
  ScePspFMatrix4 view = stored();
  // The view looks down -z, so a point 10 in front of the eye gets z = -10, while x and y keep
  // their values.
  ScePspFVector3 inView = transform(view, 1, 2, 0);
  EXPECT_NEAR(inView.x, 1.0f, 1e-5);
  EXPECT_NEAR(inView.y, 2.0f, 1e-5);
  EXPECT_NEAR(inView.z, -10.0f, 1e-5);

  sceGumMatrixMode(sce::kGuProjection);
  sceGumPerspective(90.0f, 1.0f, 1.0f, 100.0f);
  ScePspFMatrix4 projection = stored();
  ScePspFMatrix4 both;
  // Points are row vectors, so the matrix applied first stands on the left.
  platform::gum::multiply(&both, view, projection);
  ScePspFVector3 nearPlane = transform(both, 0, 0, 9);   // 1 in front of the eye
  ScePspFVector3 farPlane = transform(both, 0, 0, -90);  // 100 in front
  EXPECT_NEAR(nearPlane.z, -1.0f, 1e-5);
  EXPECT_NEAR(farPlane.z, 1.0f, 1e-4);
  // A 90 degree field of view reaches 45 degrees to each side, so x / distance = 5 / 5 = 1 lies
  // exactly on the edge.
  ScePspFVector3 edge = transform(both, 5, 0, 5);  // 45 degrees to the side at distance 5
  EXPECT_NEAR(edge.x, 1.0f, 1e-5);
}

TEST(Gum, StackRestoresAndUploadWritesOnlyChangedMatrices) {
  platform::gum::reset();
  sceGumMatrixMode(sce::kGuModel);
  ScePspFVector3 s{2, 3, 4};
  sceGumPushMatrix();
  sceGumScale(&s);
  EXPECT_EQ(stored().y.y, 3.0f);
  sceGumPopMatrix();
  EXPECT_EQ(stored().y.y, 1.0f);
  sceGumPopMatrix();  // empty stack: nothing changes
  EXPECT_EQ(stored().x.x, 1.0f);

  sceGumScale(&s);
  std::vector<uint32_t> list = words([] { sceGumUpdateMatrix(); });
  // After the reset only the model matrix was touched, so the view and projection add no words.
  ASSERT_EQ(list.size(), 13u);  // the model matrix only: select and 12 data words
  EXPECT_EQ(list[0], 0x3A000000u);
  // Each of the four rows sends three floats, without its fourth component. x.x is therefore word
  // 1 and y.y is word 1 + 3 + 1 = 5.
  EXPECT_EQ(list[1], w(0x3B, f(2)));
  EXPECT_EQ(list[5], w(0x3B, f(3)));
  // The upload itself marks the matrices as sent, so a second one with no change between writes
  // nothing.
  EXPECT_TRUE(words([] { sceGumUpdateMatrix(); }).empty());

  sceGumMatrixMode(sce::kGuProjection);
  sceGumLoadIdentity();
  list = words([] { sceGumUpdateMatrix(); });
  // The projection is sent with its fourth column, as a select word and 16 data words; the last of
  // them is w.w, which is 1 in the identity.
  ASSERT_EQ(list.size(), 17u);
  EXPECT_EQ(list[0], 0x3E000000u);
  EXPECT_EQ(list[16], w(0x3F, f(1)));
}

}  // namespace
