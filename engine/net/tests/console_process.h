// One console of a multi-console test, run as a process of its own: `program --console N
// --headless --input SCRIPT --ms MS`, then the given words, with its standard output and error
// kept in files beside the script. Waiting for a line polls the output with a deadline.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace net_test {

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ConsoleProcess {
 public:
  ConsoleProcess(const std::string& program, const std::filesystem::path& dir, int n, const std::string& script,
                 const std::filesystem::path& ms, const std::vector<std::string>& words)
      : n_(n) {
    const std::string name = "console" + std::to_string(n);
    out_ = dir / (name + ".out");
    err_ = dir / (name + ".err");
    const std::filesystem::path input = dir / (name + ".input");
    std::ofstream(input) << script;
    std::vector<std::string> all = {program, "--console", std::to_string(n), "--headless",
                                    "--input", input.string(), "--ms", ms.string()};
    all.insert(all.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (auto& w : all) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ConsoleProcess() {
    if (pid_ > 0) kill(pid_, SIGKILL), waitpid(pid_, nullptr, 0);
  }
  ConsoleProcess(const ConsoleProcess&) = delete;
  ConsoleProcess& operator=(const ConsoleProcess&) = delete;

  std::string out() const { return ReadFile(out_); }
  std::string log() const { return out() + ReadFile(err_); }
  bool said(const std::string& line) const { return out().find(line) != std::string::npos; }
  // Waits for a line (polling, with a deadline); false at the deadline.
  bool waitFor(const std::string& line, int seconds = 90) const {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (said(line)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return said(line);
  }
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void kill9() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  int number() const { return n_; }

 private:
  int n_;
  pid_t pid_ = -1;
  std::filesystem::path out_, err_;
};

}  // namespace net_test
