// The light drawable: its four slots, and the GE state its Draw writes into a display list.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/gu/vxgulight.h"
#include "platform/graphics/ge/ge.h"
#include "platform/graphics/gu.h"

namespace {

using vx::gu::d3::Light;

TEST(Light, SlotsFillInOrderAndAFifthIsRefused) {
  Light light;
  EXPECT_STREQ(light.name.CStr(), "light");
  EXPECT_EQ(light.layer, 100);
  // Adding takes the lowest free slot and answers its number, or -1 once all four are taken,
  // whatever the kind of light.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(light.AddDirectional({0, 0, 1}, 0x808080), i);
  EXPECT_EQ(light.AddDirectional({0, 0, 1}, 0x808080), -1);
  const float att[3] = {1, 0, 0};
  EXPECT_EQ(light.AddPoint({1, 2, 3}, 0xFF, att), -1);
  light.ClearSlot(2);
  EXPECT_EQ(light.FindFree(), 2);
  EXPECT_EQ(light.AddPoint({1, 2, 3}, 0xFF, att), 2);
  EXPECT_EQ(light.slots[2].kind, Light::kPoint);
  light.SetSlot(1, nullptr);
  EXPECT_EQ(light.FindFree(), 1);
  // Slot numbers outside 0..3 are ignored.
  light.SetDirectional(4, {1, 0, 0}, 1);
  light.SetSlot(-1, &light.slots[0]);
  EXPECT_EQ(light.FindFree(), 1);
  light.ClearAll();
  EXPECT_EQ(light.FindFree(), 0);
}

TEST(Light, SetRecordsTheirFields) {
  Light light;
  EXPECT_EQ(light.fogOn, 0);
  EXPECT_EQ(light.fogNear, 10.0f);
  EXPECT_EQ(light.fogFar, 2000.0f);
  EXPECT_EQ(light.fogColour, 0x0000FFu);
  EXPECT_EQ(light.slots[3].spotExponent, 20.0f);
  EXPECT_EQ(light.slots[3].attenuation[0], 0.5f);
  // The direction given is stored in position, and the one colour serves as both diffuse and
  // specular.
  light.SetDirectional(0, {0, -1, 0}, 0x102030);
  const Light::Slot& d = light.slots[0];
  EXPECT_EQ(d.position.y, -1.0f);
  EXPECT_EQ(d.ambient, 0u);
  EXPECT_EQ(d.diffuse, 0x102030u);
  EXPECT_EQ(d.specular, 0x102030u);
  EXPECT_EQ(d.components, 6);
  // The exponent and attenuation start at 20 and 0.5, as slot 3 showed; a directional light
  // overwrites them with 0.
  EXPECT_EQ(d.spotExponent, 0.0f);
  EXPECT_EQ(d.attenuation[0], 0.0f);
  const float att[3] = {1.0f, 0.25f, 0.125f};
  // The direction is stored negated and not normalised, so z 2 becomes -2, and the cutoff angle is
  // stored as its cosine. The exponent of 99 is not kept: the slot holds 2.
  light.SetSpot(1, {5, 6, 7}, {0, 0, 2}, 0xFFFFFF, att, 99.0f, 0.5f);
  const Light::Slot& s = light.slots[1];
  EXPECT_EQ(s.kind, Light::kSpot);
  EXPECT_EQ(s.direction.z, -2.0f);
  EXPECT_EQ(s.spotExponent, 2.0f);
  EXPECT_EQ(s.spotCutoff, std::cos(0.5f));
  EXPECT_EQ(s.attenuation[2], 0.125f);
  light.SetAmbient(0xAB123456);
  EXPECT_EQ(light.ambientColour, 0x123456u);
}

// The last argument written for each GE command of a list.
std::map<int, unsigned> Commands(const unsigned* words, int bytes) {
  std::map<int, unsigned> last;
  // The command is the top byte and its argument the low 24 bits; a later word replaces an earlier
  // one with the same command.
  for (int i = 0; i < bytes / 4; ++i) last[words[i] >> 24] = words[i] & 0xFFFFFF;
  return last;
}

alignas(16) unsigned gList[1024];

// Opens gList as a call list, so the words are stored there and not run. sceGuFinish answers the
// bytes written, which tells Commands where to stop.
std::map<int, unsigned> DrawIntoList(Light& light) {
  sceGuStart(sce::kGuCall, gList);
  light.Draw();
  return Commands(gList, sceGuFinish());
}

TEST(Light, DrawSetsTheUsedLightsAmbientAndFog) {
  namespace ge = platform::ge::cmd;
  Light light;
  light.SetDirectional(0, {0, 0, 1}, 0x00FF00);
  const float att[3] = {1, 0, 0};
  light.SetSpot(2, {0, 10, 0}, {0, -1, 0}, 0xFFFFFF, att, 0, 0.3f);
  light.SetAmbient(0x123456);
  light.SetFog(0x404040, 50.0f, 500.0f);
  std::map<int, unsigned> c = DrawIntoList(light);
  EXPECT_EQ(c[ge::kLightEnable0 + 0], 1u);
  EXPECT_EQ(c[ge::kLightEnable0 + 1], 0u);
  EXPECT_EQ(c[ge::kLightEnable0 + 2], 1u);
  EXPECT_EQ(c[ge::kLightEnable0 + 3], 0u);
  EXPECT_EQ(c[ge::kLightingEnable], 1u);
  EXPECT_EQ(c[ge::kAmbientColour], 0x123456u);
  EXPECT_EQ(c[ge::kAmbientAlpha], 0xFFu);
  // Bits 8 and 9 of the type word hold the kind of light; 2 is a spot.
  EXPECT_EQ(c[ge::kLightType0 + 2] >> 8 & 3, 2u);
  EXPECT_EQ(c[ge::kLightDiffuse0 + 0], 0x00FF00u);
  EXPECT_EQ(c[ge::kFogEnable], 1u);
  EXPECT_EQ(c[ge::kFogColour], 0x404040u);
  EXPECT_EQ(vlibGuGetCurrentLight(), &light);

  // Nothing used and no ambient colour: lighting and fog off.
  Light dark;
  dark.slots[0].used = 0;
  std::map<int, unsigned> off = DrawIntoList(dark);
  EXPECT_EQ(off[ge::kLightingEnable], 0u);
  EXPECT_EQ(off[ge::kFogEnable], 0u);
  // Indexing the map yields 0 for a command never written, so count is what shows that no ambient
  // colour was sent.
  EXPECT_EQ(off.count(ge::kAmbientColour), 0u);
  EXPECT_EQ(vlibGuGetCurrentLight(), &dark);
}

TEST(Light, CurrentLightIsForgottenWhenDestroyed) {
  auto* light = new Light;
  // Prepare makes the light current without a Draw. Destroy has to withdraw that pointer, or later
  // users would reach a dead object.
  light->Prepare();
  EXPECT_EQ(vlibGuGetCurrentLight(), light);
  light->Destroy();
  EXPECT_EQ(vlibGuGetCurrentLight(), nullptr);
}

}  // namespace
