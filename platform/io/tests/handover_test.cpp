// sceKernelLoadExec across real processes: a first program hands over to a second one installed in
// the disc tree; the second writes down the launch words and host options it received.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <sstream>

#include "platform/io/tests/fixture.h"

extern char** environ;

namespace {

class HandOverTest : public iotest::DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    auto installed = disc / "PSP_GAME" / "USRDIR" / "second" / "second.prx";
    std::filesystem::create_directories(installed.parent_path());
    std::filesystem::copy_file(IO_EXEC_SECOND, installed);
  }

  // Runs the first program with the host options and the launch words; stderr (the log) is kept.
  int runFirst(const std::vector<std::string>& words) {
    std::vector<std::string> args = {IO_EXEC_FIRST, "--disc", disc, "--ms", ms, "--host", host, "--headless"};
    for (const std::string& w : words) {
      args.push_back("--argument");
      args.push_back(w);
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string log = (base / "stderr.txt").string();
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    int spawned = posix_spawn(&pid, IO_EXEC_FIRST, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::vector<std::string> lines(const std::filesystem::path& file) {
    std::istringstream in(read(file));
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
};

TEST_F(HandOverTest, SecondProgramReceivesTheLaunchArgumentAndTheHostOptions) {
  for (std::string word : {"NORMAL", "MULTI PLAY", "RETURN", ""}) {
    SCOPED_TRACE(word);
    std::filesystem::remove(ms / "received.txt");
    ASSERT_EQ(runFirst({word}), 0) << read(base / "stderr.txt");
    std::vector<std::string> received = lines(ms / "received.txt");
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

TEST_F(HandOverTest, MissingModuleAnswersNotFoundAndTheProgramGoesOn) {
  ASSERT_EQ(runFirst({"MISSING"}), 0) << read(base / "stderr.txt");
  EXPECT_EQ(read(ms / "first.txt"), "returned 80010002");
  EXPECT_FALSE(std::filesystem::exists(ms / "received.txt"));
  EXPECT_NE(read(base / "stderr.txt").find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/none/none.prx"),
            std::string::npos);
}

}  // namespace
