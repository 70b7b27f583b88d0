// Test disc maker and WAV checker for engine_sound.
//   engine_sound_wav make DISC          writes the banks "se" and "bgm" to DISC/data/wave/
//   engine_sound_wav check WAV VBLANK   checks the WAV against the script, frame 0 at that vblank
// The effect is a 0.2 s tone in ADPCM, the music a looping tone; both play on the SAS core.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sound/engine/tests/engine_sound_script.h"
#include "tools/adpcm/adpcm_encoder.h"
#include "tools/tnxd/tnxdwriter.h"

namespace {

using namespace engine_sound;

constexpr double kPi = 3.14159265358979323846;
constexpr int kMusicLoopSamples = 4200;  // 150 ADPCM blocks, 42 periods of 441 Hz

std::vector<int16_t> tone(int samples, double hz, double amplitude) {
  std::vector<int16_t> pcm(samples);
  for (int i = 0; i < samples; ++i) pcm[i] = static_cast<int16_t>(amplitude * std::sin(2 * kPi * hz * i / 44100));
  return pcm;
}

// One bank holding one SAS wave as its request 0.
std::vector<uint8_t> bank(const std::vector<int16_t>& pcm, bool loop) {
  tnxd::Resource r;
  tnxd::Wave w;
  w.kind = 3;
  r.body = tools::adpcm::encode(pcm.data(), pcm.size(), loop ? 0 : -1);
  w.waveSize = static_cast<uint32_t>(r.body.size());
  w.endSample = static_cast<int32_t>(pcm.size());
  if (loop) {
    w.loopStart = 0;
    w.loopEnd = w.endSample;
  }
  r.waves = {w};
  return tnxd::write(r);
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& data) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                              static_cast<std::streamsize>(data.size()));
}

int make(const std::filesystem::path& disc) {
  const std::filesystem::path dir = disc / "data" / "wave";
  std::filesystem::create_directories(dir);
  writeFile(dir / "se.tnd", bank(tone(kEffectSamples, 882, 8000), false));
  writeFile(dir / "bgm.tnd", bank(tone(kMusicLoopSamples, 441, 6000), true));
  return 0;
}

// The left channel of a 16-bit stereo WAV; empty when the file is not one.
std::vector<int16_t> readLeft(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto u32 = [&](size_t at) { return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24; };
  if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0) return {};
  for (size_t at = 12; at + 8 <= d.size(); at += 8 + u32(at + 4)) {
    if (std::memcmp(d.data() + at, "data", 4) != 0) continue;
    const size_t size = std::min<size_t>(u32(at + 4), d.size() - at - 8);
    std::vector<int16_t> left(size / 4);
    for (size_t i = 0; i < left.size(); ++i)
      left[i] = static_cast<int16_t>(d[at + 8 + i * 4] | d[at + 9 + i * 4] << 8);
    return left;
  }
  return {};
}

struct Checker {
  std::vector<int16_t> left;
  int vblank0;
  int failures = 0;

  // The first sample of the vertical blank that ends the given frame's wait: the sound update of
  // that frame runs there, so a request made during frame f sounds from here.
  double updateOf(int frame) const { return (vblank0 + 2.0 * (frame + 1)) * 44100.0 * 1001.0 / 60000.0; }
  static constexpr double kFrame = 2 * 44100.0 * 1001.0 / 60000.0;
  static constexpr double kTolerance = 2 * kFrame;

  double rms(double from, double to) const {
    const size_t a = static_cast<size_t>(std::max(0.0, from));
    const size_t b = std::min(left.size(), static_cast<size_t>(std::max(0.0, to)));
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += double(left[i]) * left[i];
    return b > a ? std::sqrt(sum / double(b - a)) : 0.0;
  }
  int peak(double from, double to) const {
    int p = 0;
    for (size_t i = static_cast<size_t>(std::max(0.0, from)); i < std::min(left.size(), size_t(std::max(0.0, to))); ++i)
      p = std::max(p, std::abs(int(left[i])));
    return p;
  }
  void expect(bool ok, const char* what, double a, double b) {
    std::printf("%s %s: samples %.0f..%.0f\n", ok ? "ok  " : "FAIL", what, a, b);
    if (!ok) ++failures;
  }
  void silent(const char* what, double from, double to) { expect(peak(from, to) == 0, what, from, to); }
  // Sound in every frame of the span, each frame within 15 % of the span's own level.
  double steady(const char* what, double from, double to) {
    const double level = rms(from, to);
    bool ok = level > 300;
    for (double at = from; at + kFrame <= to; at += kFrame) ok = ok && std::abs(rms(at, at + kFrame) - level) < 0.15 * level;
    expect(ok, what, from, to);
    std::printf("      level %.0f\n", level);
    return level;
  }
  // The fade after a stop: the update that ends the stop's frame leaves 14 of 15 fade steps, each
  // later update one less. The wave plays in the library's level mode 0, which squares the level,
  // so frame k after the stop sounds at ((14 - k) / 15)^2 of the level before, within a frame;
  // nothing sounds after the fade.
  void fade(const char* what, int stopFrame, double before, double silentTo) {
    const double start = updateOf(stopFrame);
    const auto gain = [](double left) { return std::pow(std::clamp(left, 0.0, 15.0) / kFadeUpdates, 2.0); };
    bool ok = true;
    double previous = before * 1.05;
    for (int k = 0; k < kFadeUpdates; ++k) {
      const double level = rms(start + k * kFrame, start + (k + 1) * kFrame);
      const double ratio = level / before, left = kFadeUpdates - 1.0 - k;
      const bool inside = ratio <= gain(left + 1) + 0.03 && ratio >= gain(left - 1) - 0.03;
      std::printf("      fade frame %2d: level %5.0f (%.2f, expected %.2f)%s\n", k, level, ratio, gain(left),
                  inside ? "" : " FAIL");
      ok = ok && inside && level <= previous * 1.02;
      previous = level;
    }
    expect(ok, what, start, start + kFadeUpdates * kFrame);
    silent("silence after the fade", start + kFadeUpdates * kFrame + kTolerance, silentTo);
  }

  int run() {
    const double effect = updateOf(kEffectFrame), music = updateOf(kMusicFrame), again = updateOf(kMusicAgainFrame);
    const double end = updateOf(kFrames - 2);
    expect(double(left.size()) >= end, "the WAV covers every frame", 0, end);
    silent("silence before the first play", 0, effect - kTolerance);
    steady("the effect", effect + kTolerance, effect + kEffectSamples - kTolerance);
    silent("silence after the effect's end", effect + kEffectSamples + kTolerance, music - kTolerance);
    const double level = steady("the music", music + kTolerance, updateOf(kMusicStopFrame) - kTolerance);
    fade("the music's fade", kMusicStopFrame, level, again - kTolerance);
    const double both = steady("music and effect again", again + kTolerance, again + kEffectSamples - kTolerance);
    expect(both > level * 1.2, "the effect adds to the music", again, again + kEffectSamples);
    steady("the music alone again", again + kEffectSamples + kTolerance, updateOf(kStopAllFrame) - kTolerance);
    fade("stop-all's fade", kStopAllFrame, level, end);
    return failures == 0 ? 0 : 1;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "make") == 0) return make(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "check") == 0) {
    Checker c{readLeft(argv[2]), std::atoi(argv[3])};
    if (c.left.empty()) {
      std::printf("FAIL %s is no 16-bit stereo WAV with data\n", argv[2]);
      return 1;
    }
    return c.run();
  }
  std::fprintf(stderr, "usage: engine_sound_wav make DISC | check WAV VBLANK\n");
  return 2;
}
