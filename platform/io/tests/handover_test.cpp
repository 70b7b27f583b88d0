// sceKernelLoadExec across real processes: a first program hands over to a second one installed in
// the disc tree; the second writes down the launch words and host options it received.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <sstream>

#include "platform/io/tests/fixture.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the first
// program runs with the environment of the test.
extern char** environ;

namespace {

// A successful hand-over replaces the calling process, so the first program has to run as a child;
// called from here it would end the test run itself.
class HandOverTest : public iotest::DeviceFixture {
 protected:
  // The base set-up must come first, since it creates the temporary folders and sets disc, from
  // which the install path is built.
  void SetUp() override {
    DeviceFixture::SetUp();
    auto installed = disc / "PSP_GAME" / "USRDIR" / "second" / "second.prx";
    std::filesystem::create_directories(installed.parent_path());
    std::filesystem::copy_file(IO_EXEC_SECOND, installed);
  }

  // Runs the first program with the host options and the launch words; stderr (the log) is kept.
  int runFirst(const std::vector<std::string>& words, const std::vector<std::string>& options = {}) {
    // The order matters: the first test expects the second program to report these options in
    // exactly this sequence. The launch words follow as "--argument" pairs after any extra
    // options.
    std::vector<std::string> args = {IO_EXEC_FIRST, "--disc", disc, "--ms", ms, "--host", host, "--headless"};
    args.insert(args.end(), options.begin(), options.end());
    for (const std::string& w : words) {
      args.push_back("--argument");
      args.push_back(w);
    }
    // These pointers lead into the strings of args, so args must not change from here until the
    // spawn. The list ends with a null pointer, as posix_spawn requires.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string log = (base / "stderr.txt").string();
    // Redirects descriptor 2 in the child only. O_TRUNC gives each run a fresh file, so a loop
    // over several runs reads just the latest log.
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    int spawned = posix_spawn(&pid, IO_EXEC_FIRST, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly. pid holds nothing usable then, so the wait
    // must be skipped.
    if (spawned != 0) return -1;
    int status = 0;
    // The hand-over keeps the process, so this wait lasts until the second program ends and the
    // status is that program's.
    waitpid(pid, &status, 0);
    // An end by signal becomes -1, which no exit status of 0 to 255 can be mistaken for.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::vector<std::string> lines(const std::filesystem::path& file) {
    std::istringstream in(read(file));
    std::vector<std::string> out;
    // A final newline adds no empty line, and a missing file gives an empty list.
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
};

TEST_F(HandOverTest, SecondProgramReceivesTheLaunchArgumentAndTheHostOptions) {
  for (std::string word : {"NORMAL", "MULTI PLAY", "RETURN", ""}) {
    SCOPED_TRACE(word);
    // Without this, a run that wrote nothing would be judged by the file of the previous word.
    std::filesystem::remove(ms / "received.txt");
    ASSERT_EQ(runFirst({word}), 0) << read(base / "stderr.txt");
    std::vector<std::string> received = lines(ms / "received.txt");
    // The empty word still counts as one argument, "word []". The "--argument" pair itself is not
    // among the reported options.
    std::vector<std::string> expected = {"argc 1",
                                         "word [" + word + "]",
                                         "option [--disc]",
                                         "option [" + disc.string() + "]",
                                         "option [--ms]",
                                         "option [" + ms.string() + "]",
                                         "option [--host]",
                                         "option [" + host.string() + "]",
                                         "option [--headless]"};
    EXPECT_EQ(received, expected);
    EXPECT_FALSE(std::filesystem::exists(ms / "first.txt"));  // the first program never went on
    EXPECT_NE(read(base / "stderr.txt")
                  .find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/second/second.prx argument \"" + word + "\""),
              std::string::npos)
        << read(base / "stderr.txt");
  }
}

// The first program hands over at vertical blank 30. The second goes on with the console's clock and
// count, its screenshots, script events and --frames are the console's, the answer the first took
// is not given again, and both write to the one log.
TEST_F(HandOverTest, TheSecondProgramGoesOnWithTheConsolesTimeline) {
  // Two answers under one name show whether the count of answers taken crosses over; the events at
  // 20 and 35 lie on either side of the hand-over at 30.
  write(base / "input.txt", "answer probe first\nanswer probe second\n20 wlan-off\n35 wlan-on\n");
  write(base / "run.log", "an earlier run\n");
  ASSERT_EQ(runFirst({"TIMELINE"}, {"--frames", "40", "--input", (base / "input.txt").string(), "--screenshot",
                                    "10:" + (base / "a.png").string(), "--screenshot",
                                    "35:" + (base / "b.png").string(), "--log", (base / "run.log").string()}),
            0)
      << read(base / "stderr.txt");
  std::vector<std::string> timeline = lines(ms / "timeline.txt");
  ASSERT_EQ(timeline.size(), 5u) << read(base / "stderr.txt");
  EXPECT_EQ(timeline[0], "vcount 30");
  const long time = std::stol(timeline[1].substr(5));
  // 30 blanks of 1001/60 ms each make 500.5 ms. The upper bound leaves 9.5 ms, less than one
  // further blank of about 16.7 ms.
  EXPECT_GE(time, 500500) << "vertical blank 30 is at 500.5 ms";
  EXPECT_LT(time, 510000);
  EXPECT_EQ(timeline[2], "screenshot 35") << "frame 10's screenshot was the first program's";
  EXPECT_EQ(timeline[3], "answer second");
  EXPECT_EQ(timeline[4], "answer none") << "no answer is left once the console's run took both";

  const std::string log = read(base / "run.log");
  std::vector<std::string> expected = {"an earlier run", "first: event at vcount 20", "first: answer first",
                                       "sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/second/second.prx argument \"TIMELINE\"",
                                       "second: event at vcount 35", "second: ended at vcount 40"};
  // Each search starts behind the previous match, so the lines must appear in this order with
  // other log lines allowed between them. After a miss the position stays, and the remaining lines
  // are still checked.
  size_t at = 0;
  for (const std::string& line : expected) {
    size_t found = log.find(line + "\n", at);
    EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    if (found != std::string::npos) at = found + line.size();
  }
  // Each event belongs to the program alive at that blank, so neither may show up under the
  // other's name.
  EXPECT_EQ(log.find("first: event at vcount 35"), std::string::npos) << log;
  EXPECT_EQ(log.find("second: event at vcount 20"), std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::exists(base / "a.png"));
  EXPECT_TRUE(std::filesystem::exists(base / "b.png"));
}

TEST_F(HandOverTest, MissingModuleAnswersNotFoundAndTheProgramGoesOn) {
  ASSERT_EQ(runFirst({"MISSING"}), 0) << read(base / "stderr.txt");
  // The "file not found" code as the first program printed it, in eight hexadecimal digits.
  EXPECT_EQ(read(ms / "first.txt"), "returned 80010002");
  EXPECT_FALSE(std::filesystem::exists(ms / "received.txt"));
  EXPECT_NE(read(base / "stderr.txt").find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/none/none.prx"),
            std::string::npos);
}

}  // namespace
