// Writes the cube puzzle's sound banks into the sound directory of its disc data: one TNXD
// resource "<name>.tnd" per bank, each holding one ADPCM wave as its request 0.
//   cubist_sounds SOUND_DIR
// Contents (all synthesized here, 44100 Hz mono):
// - 24 effect cues "Decis1" ... "QubriM": 0.1 s tones with a falling envelope, cue n at its own
//   pitch (300 + 70 n Hz), so a recording tells them apart;
// - music "CUBIST_01" ... "CUBIST_22": a looping one-second tune of four notes, tune n in its own
//   key; "CUBIST_23" and "CUBIST_24" (jingles only) play their four notes once;
// - voices: stage voices "1stStage" ... "FinStage", numbered voices "NO_001" ... "NO_100" and
//   the character voices "ORIN_0" ... "IVO_2": two to four syllables of two mixed tones each.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/tnxd/tnxdtone.h"

namespace {

using Pcm = std::vector<std::int16_t>;
using tnxd::addTone;
constexpr int kRate = tnxd::kToneRate;

Pcm Cue(int n) {
  Pcm pcm;
  addTone(pcm, 0, kRate / 10, 300.0 + 70.0 * n, 9000, 0.1);
  return pcm;
}

// Four notes of a major arpeggio on the key of tune n, each a quarter second.
Pcm Tune(int n) { return tnxd::arpeggio(196.0 * std::pow(2.0, (n % 24) / 12.0)); }

// Syllables of two tones (a low "voice" and a higher "vowel"), voice n of its own pattern.
Pcm Voice(int n) {
  const int syllables = 2 + n % 3;
  const int length = kRate * 9 / 100;  // 90 ms a syllable
  const int gap = kRate * 3 / 100;
  Pcm pcm;
  for (int s = 0; s < syllables; ++s) {
    const double pitch = 140.0 + 9.0 * (n % 37) + 25.0 * ((n + s) % 3);
    const double vowel = 600.0 + 110.0 * ((n * 7 + s * 3) % 11);
    addTone(pcm, s * (length + gap), length, pitch, 6000, 0.4);
    addTone(pcm, s * (length + gap), length, vowel, 3000, 0.2);
  }
  return pcm;
}

bool Write(const std::string& dir, const std::string& name,
           const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(dir + "/" + name + ".tnd", std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out)
    std::fprintf(stderr, "cubist_sounds: cannot write %s/%s.tnd\n", dir.c_str(), name.c_str());
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cubist_sounds SOUND_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  static const char* const kCues[24] = {
      "Decis1", "Decis2",     "Cancel", "Move",     "Mark",  "MarkXB",    "Rotate1A",  "Captr1",
      "Captr2", "AdvA",       "Fall1",  "Fall2",    "SetQ",  "Brake",     "Excellent", "Perfect",
      "Grate",  "PerfectCho", "TryFin", "CuRotate", "QbriP", "QrotateEQ", "100_ok",    "QubriM"};
  static const char* const kStages[9] = {"1stStage", "2ndStage", "3rdStage", "4thStage", "5thStage",
                                         "6thStage", "7thStage", "8thStage", "FinStage"};
  static const char* const kCharacters[9] = {"ORIN", "BRAM", "CLEO", "DORN", "ESME",
                                             "FITZ", "GALE", "HALE", "IVO"};
  bool ok = true;
  for (int n = 0; n < 24; ++n) ok &= Write(dir, kCues[n], tnxd::writeToneBank(Cue(n), false));
  char name[16];
  for (int n = 1; n <= 24; ++n) {
    std::snprintf(name, sizeof name, "CUBIST_%02d", n);
    ok &= Write(dir, name, tnxd::writeToneBank(Tune(n), n <= 22));
  }
  int voice = 0;
  for (const char* stage : kStages) ok &= Write(dir, stage, tnxd::writeToneBank(Voice(voice++), false));
  for (int n = 1; n <= 100; ++n) {
    std::snprintf(name, sizeof name, "NO_%03d", n);
    ok &= Write(dir, name, tnxd::writeToneBank(Voice(voice++), false));
  }
  for (const char* character : kCharacters)
    for (int k = 0; k < 3; ++k)
      ok &=
          Write(dir, std::string(character) + "_" + std::to_string(k), tnxd::writeToneBank(Voice(voice++), false));
  return ok ? 0 : 1;
}
