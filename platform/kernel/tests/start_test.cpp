// Runs the demo deliverable headless through the process start.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// What runDemo hands back to each test: status is the demo's exit code, or -1 when the command did
// not exit normally, and log is the full text of its log file, empty if there was none to read.
struct DemoRun {
  int status;
  std::string log;
};

DemoRun runDemo(const std::string& options) {
  // The process id keeps test processes running side by side out of each other's files. Tests that
  // name files here build the same path.
  fs::path dir = fs::temp_directory_path() / ("platform_kernel_start_" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::path log = dir / "run.log";
  // Without this, a run that writes no log would be judged by the lines of the run before it.
  fs::remove(log);
  // The options go through the shell as they stand, so a value with a space needs its own quotes,
  // as 'MULTI PLAY' has below.
  std::string command = std::string(START_DEMO) + " --headless --log " + log.string() + " " + options + " 2>/dev/null";
  int status = std::system(command.c_str());
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

}  // namespace

TEST(Start, HeadlessRunWritesScreenshotsAndEndsAfterItsFrames) {
  fs::path shot = fs::temp_directory_path() / ("platform_kernel_start_" + std::to_string(getpid())) / "shot.png";
  fs::remove(shot);
  DemoRun run = runDemo("--frames 20 --screenshot 10:" + shot.string() + " --argument 'MULTI PLAY'");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.log.find("argc=1 argv0=MULTI PLAY priority=40"), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("at-exit hook ran at vcount 20"), std::string::npos) << run.log;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, shot.string().c_str())) << shot;
  EXPECT_EQ(image.width, 480u);
  EXPECT_EQ(image.height, 272u);
  // The format must be set between the two read calls: PNG_IMAGE_SIZE and the final read both use
  // it. With four bytes a pixel the buffer is 480 * 272 * 4 = 522240 bytes.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  EXPECT_EQ(pixels[0], 255);                         // red in the top half
  // Row 200 lies below the demo's colour change at row 136. Its first pixel is number 96000, so
  // its green byte is at 384001.
  EXPECT_EQ(pixels[(200 * 480) * 4 + 1], 255);       // green in the bottom half
  EXPECT_EQ(pixels[(200 * 480) * 4 + 0], 0);
}

// A module started by a hand-over goes on with the console's clock and vertical-blank count, ends at
// the console's frame of --frames, and does not take again a screenshot whose frame has passed.
TEST(Start, AHandedOverRunGoesOnFromTheConsolesTimeline) {
  fs::path dir = fs::temp_directory_path() / ("platform_kernel_start_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path past = dir / "past.png", coming = dir / "coming.png";
  fs::remove(past);
  fs::remove(coming);
  DemoRun run = runDemo("--frames 20 --console-time 250300 --console-vblanks 15 --answers-taken message=1"
                        " --screenshot 10:" + past.string() + " --screenshot 18:" + coming.string());
  EXPECT_EQ(run.status, 0) << run.log;
  // The text stops one digit short of 250300, so a start up to 9 us after the handed-over time
  // still matches.
  EXPECT_NE(run.log.find("started at vcount 15, system time 25030"), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("at-exit hook ran at vcount 20"), std::string::npos) << run.log;
  EXPECT_FALSE(fs::exists(past)) << "frame 10 was before the hand-over";
  EXPECT_TRUE(fs::exists(coming));
}

TEST(Start, TheEntrysResultIsTheExitStatus) {
  // No --frames is given: the run ends because the demo sees "exit" as argv[0] and returns argv[1]
  // as a number.
  DemoRun run = runDemo("--argument exit --argument 7");
  EXPECT_EQ(run.status, 7);
  EXPECT_NE(run.log.find("argc=2 argv0=exit"), std::string::npos) << run.log;
}

TEST(Start, WithoutALaunchArgumentTheFirstWordIsTheProgramPath) {
  DemoRun run = runDemo("--frames 1");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.log.find(std::string("argc=1 argv0=") + START_DEMO), std::string::npos) << run.log;
}

TEST(Start, BadOptionsAreRefused) { EXPECT_EQ(runDemo("--frames many").status, 2); }
