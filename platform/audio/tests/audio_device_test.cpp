// The SDL audio path of a run in a window (real time), with SDL's disk audio driver standing in for
// the sound device: what it plays equals the headless --audio-out WAV of the same program. Without a
// device, or with one failing mid-run, the run plays on silently and says so once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> readFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Stereo 16-bit samples from `bytes`, from the first one that is not silent.
std::vector<int16_t> fromFirstSound(const std::vector<uint8_t>& bytes, size_t offset) {
  std::vector<int16_t> samples;
  for (size_t i = offset; i + 1 < bytes.size(); i += 2) samples.push_back(int16_t(bytes[i] | bytes[i + 1] << 8));
  size_t first = 0;
  while (first < samples.size() && samples[first] == 0) ++first;
  first &= ~size_t{1};  // a whole stereo frame
  return std::vector<int16_t>(samples.begin() + long(first), samples.end());
}

// Runs the demo in real time (a display is named, so it is not headless; it opens no window) with
// the given SDL audio environment; the log's text.
std::string runOnDevice(const std::string& environment, int frames, const std::string& options = "") {
  const std::string log =
      ::testing::TempDir() + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
  std::remove(log.c_str());
  const std::string command = "DISPLAY=:65000 " + environment + " " + AUDIO_DEMO + " " + options + " --frames " +
                              std::to_string(frames) + " --log " + log + " >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(log);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// How many of `expected`'s samples `played` holds in order, where `played` may also hold silence
// the device inserted when its queue ran dry.
size_t matchedWithDropouts(const std::vector<int16_t>& played, const std::vector<int16_t>& expected) {
  size_t j = 0;
  for (size_t i = 0; i < played.size() && j < expected.size(); ++i) {
    if (played[i] == expected[j]) {
      ++j;
    } else if (played[i] != 0) {
      break;
    }
  }
  return j;
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(AudioDevice, DiskDriverPlaysTheSamplesOfTheHeadlessWav) {
  const std::string dir = ::testing::TempDir();
  const std::string wav = dir + "audio_device.wav", disk = dir + "audio_device_disk.raw";
  const std::string headlessRun =
      std::string(AUDIO_DEMO) + " --argument tone --headless --frames 60 --audio-out " + wav + " 2>/dev/null";
  ASSERT_EQ(std::system(headlessRun.c_str()), 0);
  // The disk driver sleeps a fixed time after each 512-frame buffer (11.6 ms of sound), so late
  // wake-ups add up: at 12 ms a loaded machine leaves it far enough behind the stream that the
  // window's sink drops its queue, as it must for a stalled device. At 5 ms it stays ahead of the
  // stream, where running dry only inserts silence.
  runOnDevice("SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=5 SDL_DISKAUDIOFILE=" + disk, 90, "--argument tone");
  const std::vector<int16_t> headless = fromFirstSound(readFile(wav), 44);
  // On a loaded machine the real-time producer can fall behind the device for a moment; the device
  // then plays silence, which is no fault of the samples.
  const std::vector<int16_t> played = fromFirstSound(readFile(disk), 0);
  // The tone's blocks follow one another on one channel, so both streams are the same mixer's same
  // samples; the device's ends where the run stopped it.
  constexpr size_t kCompared = 2 * 22050;  // 0.5 s of stereo samples
  ASSERT_GE(headless.size(), kCompared);
  const std::vector<int16_t> expected(headless.begin(), headless.begin() + long(kCompared));
  const size_t matched = matchedWithDropouts(played, expected);
  EXPECT_EQ(matched, kCompared) << "the device's samples part from the WAV's at sample " << matched;
}

TEST(AudioDevice, NoDevicePlaysOnSilentlyWithOneLogLine) {
  const std::string log = runOnDevice("SDL_AUDIODRIVER=none-such", 20);
  EXPECT_EQ(count(log, "audio:"), 1) << log;
  EXPECT_EQ(count(log, "playing silently"), 1) << log;
}

TEST(AudioDevice, ADeviceFailingMidRunIsLoggedOnceAndTheRunGoesOn) {
  // Writes to /dev/full fail once the driver's buffer is flushed: SDL reports the device lost.
  const std::string log = runOnDevice("SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/full", 60);
  EXPECT_EQ(count(log, "audio: the audio device stopped; playing silently"), 1) << log;
}

}  // namespace
