// The two bosses' particle emitters: boss 30's eight glows on the named points of its model, and
// boss 31's two jets while it plays its motion 3 with four sparkles round it. They belong to the
// character of player slot 1.
#pragma once

namespace vlib::graphics {
class v3dparticle;
}

constexpr int kBtlBossEmitters = 8;
constexpr int kBtlBoss30 = 30, kBtlBoss31 = 31;
constexpr int kBtlBoss31Jets = 2, kBtlBoss31Emitters = 6;  // the jets first, then the sparkles
constexpr int kBtlBoss31Motion = 3;      // the motion during which boss 31's jets follow it
constexpr float kBtlParkedHeight = -2000.0f;  // world units: where an emitter without its point waits

// Every frame of the intro and the battle: makes the emitters of the slot-1 boss the first time
// and places them on their points (parked without the model or outside boss 31's motion 3).
void BtlBossParticlesFollow();
// Emitter n (0..7); null when it does not exist.
const vlib::graphics::v3dparticle* BtlBossParticle(int n);
// Out of the world and released (at the battle's end).
void BtlBossParticlesRemove();
// Boss 31's effect frames come into the world only as its entrance shows them: emitters first ..
// first + count - 1 (made with the others when none exist yet). BloomRemove takes them out of
// the world and releases them: set 5 the four sparkles, sets 2 and 3 the two jets.
void BtlBloomShow(int first, int count);
void BloomRemove(int set);
// The picture of boss 30's glows and boss 31's jets among the battle's effect pictures.
extern const char kBtlBossParticlePicture[];
