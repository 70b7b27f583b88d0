// One console of a multi-console test: a program started as its own process with --console N
// --headless, an input script of its own, its Memory Stick folder and further words (launch
// arguments or the program's own options); its stdout and stderr go to files in the test's folder.
// A test waits for its end (the program gives up by itself); only a test that must act while the
// consoles run (taking one away mid-game) waits for a line of its output.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace net_test {

// The words that put `count` consoles started together on one virtual clock, the group named by
// the file `name` in dir: they run as fast as the host allows and repeat themselves run after run.
// A console started later, or one the test must take away at a moment of real time, stays out.
inline std::vector<std::string> ClockGroup(const std::filesystem::path& dir, int count,
                                           const std::string& name = "clock") {
  return {"--clock-group", std::to_string(count) + ":" + (dir / name).string()};
}

class ConsoleProcess {
 public:
  // Launch-argument words, the Memory Stick folder "msN" in the test's folder, and further options
  // (a clock group).
  ConsoleProcess(const char* program, const std::filesystem::path& dir, int n, const std::vector<std::string>& args,
                 const std::string& script, const std::vector<std::string>& options = {})
      : ConsoleProcess(program, dir, n, script, dir / ("ms" + std::to_string(n)), ArgumentWords(args, options)) {}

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
    for (std::string& w : all) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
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
  // Waits until the console has written a line (polling its output file), false after the deadline.
  bool WaitFor(const std::string& line, int seconds = 90) const {
    return Poll([&] { return Said(line); }, seconds);
  }
  // The same over its output and its error stream, where the platform's log lines go.
  bool WaitForLog(const std::string& line, int seconds = 90) const {
    return Poll([&] { return Log().find(line) != std::string::npos; }, seconds);
  }
  // Takes the console away at once, as a battery pulled out would.
  void Kill() {
    if (pid_ > 0) kill(pid_, SIGKILL), waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  template <typename Test>
  static bool Poll(Test test, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (test()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return test();
  }
  static std::vector<std::string> ArgumentWords(const std::vector<std::string>& args,
                                                const std::vector<std::string>& options) {
    std::vector<std::string> words;
    for (const std::string& a : args) words.push_back("--argument"), words.push_back(a);
    words.insert(words.end(), options.begin(), options.end());
    return words;
  }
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
