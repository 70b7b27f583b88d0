// Runs gecard headless twice: both screenshots must equal the golden test card, pixel for pixel,
// and pixels whose colour follows from the drawing rules have it.
#include <gtest/gtest.h>

#include "platform/graphics/gu.h"
#include "platform/graphics/gum.h"
#include "tools/pictures/png_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Image = tools::pictures::RgbaImage;
using tools::pictures::readRgbaPng;

std::string runCard(const std::string& name) {
  std::string out = testing::TempDir() + name;
  std::remove(out.c_str());
  std::string command = std::string(GECARD) + " --headless --frames 90 --screenshot 80:" + out + " > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  return out;
}

// Where two pictures first differ, for the failure message.
std::string firstDifference(const Image& a, const Image& b) {
  for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i)
    if (a.rgba[i] != b.rgba[i]) {
      size_t pixel = i / 4;
      return "first difference at x " + std::to_string(pixel % a.width) + ", y " + std::to_string(pixel / a.width);
    }
  return "sizes differ";
}

TEST(GeCard, TwoRunsDrawTheGoldenCard) {
  Image golden = readRgbaPng(GOLDEN);
  ASSERT_EQ(golden.width, 480) << "golden image missing: " << GOLDEN;
  for (const char* name : {"gecard_first.png", "gecard_second.png"}) {
    Image shot = readRgbaPng(runCard(name));
    ASSERT_EQ(shot.width, 480) << name;
    ASSERT_EQ(shot.height, 272) << name;
    EXPECT_TRUE(shot.rgba == golden.rgba) << name << ": " << firstDifference(shot, golden);
  }
}

// Pixels worked out from the card's drawing rules, not read off the golden image. The clear
// colour is (16, 32, 48); blending is source alpha over one minus source alpha, each channel
// (s * a + d * (255 - a) + 127) / 255.
TEST(GeCard, PixelsFollowTheDrawingRules) {
  Image shot = readRgbaPng(runCard("gecard_probes.png"));
  ASSERT_EQ(shot.width, 480);
  auto rgb = [&](int x, int y) {
    const uint8_t* p = &shot.rgba[size_t(y * shot.width + x) * 4];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  struct Probe {
    int x, y;
    std::vector<int> colour;
    const char* why;
  } probes[] = {
      // The red box (255, 0, 0) at alpha 128 over the clear colour:
      // (255 * 128 + 16 * 127 + 127) / 255 = 136, (32 * 127 + 127) / 255 = 16,
      // (48 * 127 + 127) / 255 = 24.
      {20, 150, {136, 16, 24}, "red box over the background"},
      // The green box at alpha 128 over that: (136 * 127 + 127) / 255 = 68,
      // (255 * 128 + 16 * 127 + 127) / 255 = 136, (24 * 127 + 127) / 255 = 12.
      {70, 170, {68, 136, 12}, "green box over the red one"},
      // The 8-bit picture at (192, 40), 32 x 32 texels drawn 64 x 64 with the nearest texel:
      // pixel (203, 47) is texel (5, 3), index (5 + 3) * 4 = 32, whose CLUT entry is
      // (i, 255 - i, 3 * i) = (32, 223, 96), drawn at alpha 255.
      {203, 47, {32, 223, 96}, "CLUT entry 32"},
      // An opaque colour bar: blending at alpha 255 keeps the source (255, 0, 0).
      {330, 256, {255, 0, 0}, "sixth colour bar"},
  };
  for (const Probe& p : probes) EXPECT_EQ(rgb(p.x, p.y), p.colour) << p.why;
}

// The lit cube of the probed picture (vertical blank 80 shows frame 59, as its counter says): the
// centre of every face turned towards the viewer
// has the colour of the lighting rule, worked here from the scene's numbers. A face's colour c
// (sceGuColor: its ambient, diffuse and specular material) under the ambient light 0x30 and one
// white directional light L: c x (0x30 / 255 + max(N.L, 0) + max(N.H, 0)^12), H halfway between L
// and the viewer's (0, 0, 1), each channel at most 255. The view looks down -z from (0, 0, 4)
// without turning, so the normals' world directions are their directions to the viewer too.
TEST(GeCard, LitCubeFacesAreShadedByTheirNormals) {
  Image shot = readRgbaPng(runCard("gecard_lit.png"));
  ASSERT_EQ(shot.width, 480);
  platform::gum::reset();
  auto matrix = [](int mode, const auto& build) {
    sceGumMatrixMode(mode);
    sceGumLoadIdentity();
    build();
    ScePspFMatrix4 m;
    sceGumStoreMatrix(&m);
    return m;
  };
  const ScePspFMatrix4 projection = matrix(sce::kGuProjection, [] { sceGumPerspective(60.0f, 480.0f / 272.0f, 1.0f, 100.0f); });
  const ScePspFMatrix4 model = matrix(sce::kGuModel, [] {
    const ScePspFVector3 place{1.35f, -0.05f, 0.0f}, turn{0.5f + 2.95f * 0.7f, 0.6f + 2.95f, 2.95f * 0.3f};
    sceGumTranslate(&place);
    sceGumRotateXYZ(&turn);
  });
  auto apply = [](const ScePspFMatrix4& m, const float v[3], float w) {
    std::array<float, 4> out;
    for (int i = 0; i < 4; ++i) {
      const float* r[4] = {&m.x.x, &m.y.x, &m.z.x, &m.w.x};
      out[size_t(i)] = r[0][i] * v[0] + r[1][i] * v[1] + r[2][i] * v[2] + r[3][i] * w;
    }
    return out;
  };
  const float length = std::sqrt(0.4f * 0.4f + 0.6f * 0.6f + 1.0f);
  const float light[3] = {0.4f / length, 0.6f / length, 1.0f / length};
  float half[3] = {light[0], light[1], light[2] + 1.0f};
  const float halfLength = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
  for (float& h : half) h /= halfLength;
  static const uint32_t faceColours[6] = {0xFF2020E0, 0xFF20E0E0, 0xFF20E020, 0xFFE0E020, 0xFFE02020, 0xFFE020E0};
  int lit = 0, unlit = 0;
  for (int face = 0; face < 6; ++face) {
    const int axis = face / 2;
    float normal[3] = {0, 0, 0}, centre[3] = {0, 0, 0};
    normal[axis] = face % 2 ? 1.0f : -1.0f;
    centre[axis] = 0.6f * normal[axis];
    const auto n = apply(model, normal, 0.0f), world = apply(model, centre, 1.0f);
    // Facing the viewer at (0, 0, 4): the side of the face the viewer is on.
    if (n[0] * -world[0] + n[1] * -world[1] + n[2] * (4.0f - world[2]) <= 0.0f) continue;
    const float eye[3] = {world[0], world[1], world[2] - 4.0f};
    const auto clip = apply(projection, eye, 1.0f);
    const int x = int(std::lround(240.0f + 240.0f * clip[0] / clip[3]));
    const int y = int(std::lround(136.0f - 136.0f * clip[1] / clip[3]));
    const float diffuse = std::max(n[0] * light[0] + n[1] * light[1] + n[2] * light[2], 0.0f);
    const float specular = std::pow(std::max(n[0] * half[0] + n[1] * half[1] + n[2] * half[2], 0.0f), 12.0f);
    std::vector<int> want;
    for (int c = 0; c < 3; ++c) {
      const float material = float(faceColours[face] >> (8 * c) & 0xFF) / 255.0f;
      want.push_back(int(std::min(material * (48.0f / 255.0f + diffuse + specular), 1.0f) * 255.0f));
    }
    const uint8_t* p = &shot.rgba[size_t(y * shot.width + x) * 4];
    SCOPED_TRACE(testing::Message() << "face " << face << " at (" << x << ", " << y << "), N.L " << diffuse);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], want[size_t(c)], 2) << "channel " << c;
    ++(diffuse > 0.0f ? lit : unlit);
  }
  // The frame shows a face away from the light (the ambient share only: 42, 42, 6 of its yellow)
  // beside two lit ones.
  EXPECT_EQ(unlit, 1);
  EXPECT_EQ(lit, 2);
}

}  // namespace
