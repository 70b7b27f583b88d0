// The battle tests' host and generator script.
#include "games/veilrunner/tests/veil_fixture.h"

#include <cmath>
#include <cstdio>
#include <memory>

// Runs a battle with no real display, sound or pad: random draws go to a test's script, and time
// moves only as the test asks for frames. Each frame advances the blank count and the motions,
// then sets the pad, and updates the battle last, so the update sees the new time and buttons
// together. The script is one global shared by all tests.
std::function<std::uint32_t(int n)> scriptedRand;

// The linker's wrap option sends calls of vlibRand here and keeps the generator reachable under
// the __real name, which answers when no script is set.
extern "C" std::uint32_t __real__Z8vlibRandi(int n);
extern "C" std::uint32_t __wrap__Z8vlibRandi(int n) { return scriptedRand ? scriptedRand(n) : __real__Z8vlibRandi(n); }

std::uint32_t noSpawns(int) { return 0; }

bool FakeHost::ReadPad(std::uint32_t* pressed) {
  *pressed = pad;
  return !padFails;
}

float FakeHost::Length(VeilModel model, int motion) {
  switch (model) {
    case VeilModel::Cover:
    case VeilModel::Lift: return kVeilClipFrames / 60.0f;
    case VeilModel::Heroine: return motion == kHeroSwing || motion == kHeroSwing2 ? kSwingSeconds : 1.0f;
    case VeilModel::Effect: return 0.5f;
    default: return 1.0f;
  }
}

void FakeHost::Play(VeilModel model, int index, const VeilClip& clip) {
  Motion& m = motions[{model, index}];
  m.clip = clip;
  // A negative end means the motion's full length. An end of zero or more but below the start is
  // kept, and Advance then plays the clip backwards.
  if (m.clip.end < 0) m.clip.end = Length(model, clip.motion);
  m.time = clip.start;
}

void FakeHost::Show(VeilModel model, int index, bool on) {
  if (on) {
    shown.insert({model, index});
  } else {
    shown.erase({model, index});
  }
}

void FakeHost::Advance(int ticks) {
  for (auto& [key, m] : motions) {
    const VeilClip& c = m.clip;
    // At speed 1 a frame of 2 ticks adds 1/30 s, so a swing of 0.3 s ends after 9 frames.
    const float step = c.speed * float(ticks) / 60.0f;
    if (c.end >= c.start) {
      m.time += step;
      // A loop keeps its overshoot: from 0 to 1 s, a time of 1.02 becomes 0.02. A clip of no
      // length holds its end instead, since fmod by zero gives NaN.
      if (m.time >= c.end) m.time = c.loop && c.end > c.start ? c.start + std::fmod(m.time - c.start, c.end - c.start) : c.end;
    } else {
      m.time = std::fmax(m.time - step, c.end);
    }
  }
}

Battle::Battle(int difficulty) {
  scriptedRand = nullptr;
  b.Init(&host, difficulty);
}

void Battle::Frame(std::uint32_t pressed, int ticks) {
  host.vcount += ticks;
  host.Advance(ticks);
  host.pad = pressed;
  b.Update();
}

void Battle::ToPlay() {
  while (b.state == kVeilEntrance) Frame();
}

bool Battle::Until(const std::function<bool()>& done, int limit, std::uint32_t pressed) {
  for (int i = 0; i < limit; ++i) {
    // Testing before each frame means that a condition already true runs no frames.
    if (done()) return true;
    Frame(pressed);
  }
  return done();
}

std::uint32_t holeButton(int hole) {
  static constexpr std::uint32_t kButtons[8] = {kVeilPadCircle, kVeilPadCross, kVeilPadSquare, kVeilPadTriangle,
                                                kVeilPadRight,  kVeilPadDown,  kVeilPadLeft,   kVeilPadUp};
  return kButtons[hole];
}

void scriptOneSpawn(int hole, int kind, bool decoy) {
  // The answers and the position are shared, so they outlive this function and copies of the
  // script advance together.
  auto answers = std::make_shared<std::vector<std::uint32_t>>();
  // The hole draw, the spawn draw (at least 50 spawns; below 76 also makes a due decoy), the kind.
  *answers = {std::uint32_t(hole * 10), decoy ? 60u : 99u, std::uint32_t(kind)};
  if (decoy) answers->push_back(60u);
  auto next = std::make_shared<std::size_t>(0);
  scriptedRand = [answers, next](int) -> std::uint32_t {
    // For hole 3, kind 1 and no decoy the draws give 30, 99, 1 and then zeros, the answer noSpawns
    // gives.
    return *next < answers->size() ? (*answers)[(*next)++] : 0u;
  };
}

std::vector<SpawnLine> spawnLines(const std::vector<std::string>& traces) {
  std::vector<SpawnLine> lines;
  for (const std::string& t : traces) {
    SpawnLine s{};
    int tick = 0;
    if (std::sscanf(t.c_str(), "veil: spawn on play frame %d (tick %d), hole %d, kind %d, decoy %d", &s.frame, &tick,
                    &s.hole, &s.kind, &s.decoy) == 5)
      lines.push_back(s);
  }
  return lines;
}
