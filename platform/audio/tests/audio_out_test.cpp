// A headless process writing --audio-out: the same WAV bytes on every run, as long as the run was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The demo's WAV; `ending` is its launch argument, the way it ends before the frame limit.
std::vector<uint8_t> runDemo(const std::string& wav, int frames, const std::string& ending = "",
                             bool endsWell = true) {
  std::string command = std::string(AUDIO_DEMO) + " --headless --frames " + std::to_string(frames) +
                        " --audio-out " + wav + " 2>/dev/null";
  if (!ending.empty()) command += " --argument " + ending;
  EXPECT_EQ(std::system(command.c_str()) == 0, endsWell) << ending;
  std::ifstream in(wav, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24;
}

TEST(AudioOut, HeadlessRunWritesTheSameWavEveryTime) {
  const std::string dir = ::testing::TempDir();
  const std::vector<uint8_t> first = runDemo(dir + "audio_out_1.wav", 90);
  const std::vector<uint8_t> second = runDemo(dir + "audio_out_2.wav", 90);
  ASSERT_GT(first.size(), 44u);
  EXPECT_TRUE(first == second) << "sizes " << first.size() << " and " << second.size();
  // 90 vertical blanks of 1/59.94 s at 44,100 Hz, 4 bytes a frame; the header tells the sizes.
  const double frames = 90 / 59.94 * 44100;
  EXPECT_NEAR(double(first.size() - 44) / 4, frames, 2.0);
  EXPECT_EQ(le32(first, 4), first.size() - 8);
  EXPECT_EQ(le32(first, 40), first.size() - 44);
  EXPECT_EQ(le32(first, 24), 44100u);
  int loud = 0;
  for (size_t i = 44; i + 1 < first.size(); i += 2) loud += std::abs(int16_t(first[i] | first[i + 1] << 8)) > 1000;
  EXPECT_GT(loud, 10000);
}

// A program that ends itself, by any way out, leaves a WAV whose header counts the samples it
// holds: about the 61 frames it ran.
TEST(AudioOut, EveryWayOutLeavesAWavThatCountsItsSamples) {
  const struct {
    const char* ending;
    bool endsWell;
  } cases[] = {{"exit", true}, {"exitgame", true}, {"return", true}, {"raise", false}};
  for (const auto& c : cases) {
    const std::string file = ::testing::TempDir() + "audio_out_" + c.ending + ".wav";
    const std::vector<uint8_t> wav = runDemo(file, 600, c.ending, c.endsWell);
    ASSERT_GT(wav.size(), 44u) << c.ending;
    EXPECT_EQ(le32(wav, 4), wav.size() - 8) << c.ending;
    EXPECT_EQ(le32(wav, 40), wav.size() - 44) << c.ending;
    EXPECT_NEAR(double(wav.size() - 44) / 4, 61 / 59.94 * 44100, 44100 / 59.94 * 2) << c.ending;
  }
}

}  // namespace
