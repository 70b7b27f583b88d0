// One console of a multi-console test: a program started as its own process with --console N
// --headless, an input script of its own, its Memory Stick folder and its launch argument words;
// its stdout and stderr go to files in the test's folder. The test waits for its end (the program
// gives up by itself), so no test polls or sleeps.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace net_test {

class ConsoleProcess {
 public:
  ConsoleProcess(const char* program, const std::filesystem::path& dir, int n, const std::vector<std::string>& args,
                 const std::string& script)
      : n_(n) {
    const std::string name = "console" + std::to_string(n);
    out_ = dir / (name + ".out");
    err_ = dir / (name + ".err");
    const std::filesystem::path input = dir / (name + ".input");
    std::ofstream(input) << script;
    std::vector<std::string> words = {program, "--console", std::to_string(n), "--headless", "--input", input.string(),
                                      "--ms", (dir / ("ms" + std::to_string(n))).string()};
    for (const std::string& a : args) words.push_back("--argument"), words.push_back(a);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, program, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ConsoleProcess() {
    if (pid_ > 0) kill(pid_, SIGKILL), waitpid(pid_, nullptr, 0);
  }
  ConsoleProcess(const ConsoleProcess&) = delete;
  ConsoleProcess& operator=(const ConsoleProcess&) = delete;

  // Its exit status once it has ended (-1 when it did not exit normally).
  int Wait() {
    int status = -1;
    if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Out() const { return Read(out_); }
  std::string Log() const { return Read(out_) + Read(err_); }
  bool Said(const std::string& text) const { return Out().find(text) != std::string::npos; }
  int Number() const { return n_; }

 private:
  static std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  int n_;
  pid_t pid_ = -1;
  std::filesystem::path out_, err_;
};

}  // namespace net_test
