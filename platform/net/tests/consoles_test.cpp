// Several consoles on loopback, each its own process (the program net_peer): matching, game mode,
// a console that vanishes, and datagrams that must not reach the game.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/net/tests/console_process.h"
#include "platform/net/tests/free_ports.h"
#include "platform/net/wire.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace pn = platform::net;

// The UDP ports the consoles bind, as offsets from the port base: control, matching and the
// PDP port of the datagram test.
int testPortBase() {
  static const int base = net_test::FreePortBase({0, 1, 5}, 4);
  return base;
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Console {
 public:
  // A piped console writes its output into a pipe the test reads as it comes, so the test can
  // wait for a line; the others write into a file read after they end.
  Console(const fs::path& dir, int n, const std::vector<std::string>& args, const std::vector<std::string>& options = {},
          bool piped = false)
      : n_(n) {
    out_ = dir / ("console" + std::to_string(n) + ".out");
    err_ = dir / ("console" + std::to_string(n) + ".err");
    std::vector<std::string> words = {NET_PEER, "--console", std::to_string(n), "--headless",
                                      "--ms", (dir / ("ms" + std::to_string(n))).string()};
    words.insert(words.end(), options.begin(), options.end());
    for (auto& a : args) words.push_back("--argument"), words.push_back(a);
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int ends[2] = {-1, -1};
    if (piped && pipe2(ends, O_CLOEXEC) == 0) {
      posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
      pipe_ = ends[0];
    } else {
      posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn(&pid_, NET_PEER, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (ends[1] >= 0) close(ends[1]);
  }
  ~Console() {
    if (pid_ > 0) kill(pid_, SIGKILL), waitpid(pid_, nullptr, 0);
    if (pipe_ >= 0) close(pipe_);
  }
  // The output so far (of a piped console: what the test has read).
  std::string out() const { return pipe_ >= 0 ? piped_ : readFile(out_); }
  std::string err() const { return readFile(err_); }
  bool said(const std::string& line) const { return out().find(line) != std::string::npos; }
  // Reads a piped console's output until the line comes; false when the output ends without it
  // (the console ended).
  bool waitFor(const std::string& line) {
    while (piped_.find(line) == std::string::npos)
      if (!readMore()) return false;
    return true;
  }
  int wait() {
    while (readMore()) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int number() const { return n_; }

 private:
  // Blocks until more output comes; false at its end (or without a pipe).
  bool readMore() {
    char chunk[4096];
    ssize_t n = -1;
    while (pipe_ >= 0 && (n = read(pipe_, chunk, sizeof chunk)) < 0 && errno == EINTR) {
    }
    if (n <= 0) return false;
    piped_.append(chunk, size_t(n));
    return true;
  }

  int n_;
  pid_t pid_ = -1;
  int pipe_ = -1;
  std::string piped_;
  fs::path out_, err_;
};

class Consoles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("net_consoles_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    setenv("COLLECTION_NET_PORT_BASE", std::to_string(testPortBase()).c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// The options that put `count` consoles started together on one virtual clock, a group of their own.
std::vector<std::string> clockGroup(const fs::path& dir, int count) {
  static int groups = 0;
  return net_test::ClockGroup(dir, count, "clock" + std::to_string(++groups));
}

std::string digestOf(const std::string& out) {
  std::smatch m;
  return std::regex_search(out, m, std::regex("digest ([0-9a-f]{8}) mismatches 0")) ? m[1].str() : "";
}

// Every console of the room runs the scenario: they match, enter game mode, and play 1,000 frames
// in lock-step; all see the same blocks. `options` put them on one clock or leave them on real time.
// Returns each console's output and log.
std::vector<std::string> playRoom(const fs::path& dir, int n, const std::vector<std::string>& options) {
  std::vector<std::unique_ptr<Console>> consoles;
  for (int c = 1; c <= n; ++c)
    consoles.push_back(std::make_unique<Console>(dir, c, std::vector<std::string>{"play", std::to_string(n)}, options));
  for (auto& c : consoles) EXPECT_EQ(c->wait(), 0) << "console " << c->number() << ":\n" << c->out() << c->err();
  const Console& host = *consoles[0];
  // The host refused the last console once, saw console 2 leave, and accepted everybody.
  EXPECT_TRUE(host.said("refuse " + std::to_string(n))) << host.out();
  EXPECT_TRUE(host.said("leave 2")) << host.out();
  for (int c = 2; c <= n; ++c) EXPECT_TRUE(host.said("established " + std::to_string(c))) << host.out();
  EXPECT_TRUE(consoles[size_t(n - 1)]->said("refused with \"full\"")) << consoles[size_t(n - 1)]->out();
  EXPECT_TRUE(consoles[1]->said("left")) << consoles[1]->out();
  EXPECT_TRUE(consoles[1]->said("accepted with \"welcome\"")) << consoles[1]->out();
  EXPECT_TRUE(host.said("room of " + std::to_string(n))) << host.out();
  std::string digest = digestOf(host.out());
  EXPECT_FALSE(digest.empty()) << host.out();
  for (auto& c : consoles) {
    EXPECT_EQ(digestOf(c->out()), digest) << "console " << c->number();
    EXPECT_TRUE(c->said("members " + std::to_string(n))) << c->out();
  }
  std::vector<std::string> logs;
  for (auto& c : consoles) logs.push_back(c->out() + c->err());
  return logs;
}

// Without a clock group each console follows real time while it waits on the network.
TEST_F(Consoles, TwoConsolesOnRealTimeMatchAndPlayInLockStep) { playRoom(dir_, 2, {}); }

TEST_F(Consoles, FourConsolesOnOneClockMatchAndPlayInLockStep) { playRoom(dir_, 4, clockGroup(dir_, 4)); }

// On one clock the exchange is the same in every run, to the line and the microsecond, even when
// the second run's group is named by the file the first one's left behind (its first console must
// still wait for the other rather than run alone).
TEST_F(Consoles, OneClockRunRepeatsItsLogs) {
  const std::vector<std::string> group = clockGroup(dir_, 2);
  std::vector<std::string> first = playRoom(dir_, 2, group);
  std::vector<std::string> second = playRoom(dir_, 2, group);
  ASSERT_EQ(first.size(), second.size());
  for (size_t c = 0; c < first.size(); ++c) EXPECT_EQ(first[c], second[c]) << "console " << c + 1;
}

// A console that vanishes (console 3 kills itself once the room has formed, as a crash would)
// is timed out by the host after the keep-alive interval times the retries (a shortened 100 ms
// x 8 here); the member that stays, which keeps answering, is never timed out, and sees the list
// shrink.
TEST_F(Consoles, KilledConsoleLeavesWithinTheTimeout) {
  std::vector<std::unique_ptr<Console>> consoles;
  std::vector<std::string> options = clockGroup(dir_, 3);
  for (int c = 1; c <= 3; ++c)
    consoles.push_back(std::make_unique<Console>(dir_, c, std::vector<std::string>{"stay", "3", "100"}, options));
  EXPECT_EQ(consoles[0]->wait(), 0) << consoles[0]->out() << consoles[0]->err();
  EXPECT_EQ(consoles[1]->wait(), 0) << consoles[1]->out() << consoles[1]->err();
  EXPECT_EQ(consoles[2]->wait(), -1) << consoles[2]->out();
  EXPECT_TRUE(consoles[2]->said("ready")) << consoles[2]->out();
  EXPECT_TRUE(consoles[0]->said("timeout 3\n")) << consoles[0]->out();
  // Not before the time-out: the last keep-alive from console 3 may precede its end by one
  // interval (100 ms), so the host cannot lose it sooner than 700 ms after; a loaded machine
  // only makes it later.
  std::smatch vanished, lost;
  const std::string out3 = consoles[2]->out(), out1 = consoles[0]->out();
  ASSERT_TRUE(std::regex_search(out3, vanished, std::regex("vanish at (\\d+)"))) << out3;
  ASSERT_TRUE(std::regex_search(out1, lost, std::regex("lost 3 at (\\d+)"))) << out1;
  EXPECT_GE(std::stoll(lost[1]) - std::stoll(vanished[1]), 600000) << out1 << out3;
  EXPECT_FALSE(consoles[0]->said("timeout 2")) << consoles[0]->out();
  EXPECT_TRUE(consoles[1]->said("list without 3")) << consoles[1]->out();
}

// Raw datagrams sent by the test to console 2's PDP port 5, from stations it plays: one from
// another group, one shorter than the header, one whose MAC is not its address's. Each is dropped
// and counted; the good ones arrive, and a long one fills only the room the game gave.
TEST_F(Consoles, BadDatagramsNeverReachTheGame) {
  Console target(dir_, 2, {"pdp"}, {}, true);
  ASSERT_TRUE(target.waitFor("ready")) << target.out() << target.err();
  EXPECT_TRUE(target.said("nothing waiting yes"));
  int base = testPortBase();
  auto sendAs = [&](int console, const char* group, int macConsole, const std::string& body, size_t cut = 0) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(0x7F000000u | uint32_t(console));
    self.sin_port = htons(uint16_t(base + 5));
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&self), sizeof self), 0);
    std::vector<uint8_t> d(pn::kHeaderSize + body.size());
    pn::Header h;
    h.kind = pn::Kind::Pdp;
    h.srcPort = 5;
    std::memcpy(h.group, group, std::strlen(group));
    pn::macOfConsole(macConsole, h.mac);
    pn::writeHeader(d.data(), h);
    std::memcpy(d.data() + pn::kHeaderSize, body.data(), body.size());
    if (cut) d.resize(cut);
    sockaddr_in to = self;
    to.sin_addr.s_addr = htonl(0x7F000002u);
    ASSERT_EQ(sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to), ssize_t(d.size()));
    close(fd);
  };
  sendAs(3, "OTHER", 3, "outside");
  sendAs(3, "NETTEST", 3, "short", pn::kHeaderSize - 4);
  sendAs(4, "NETTEST", 5, "forged");
  sendAs(3, "NETTEST", 3, "good");
  sendAs(3, "NETTEST", 3, std::string(200, 'L'));
  sendAs(3, "NETTEST", 3, "END");
  ASSERT_EQ(target.wait(), 0) << target.out() << target.err();
  std::string out = target.out(), err = target.err();
  EXPECT_TRUE(target.said("from 02:00:7f:00:00:03 port 5 len 4 \"good\" guard intact")) << out;
  EXPECT_TRUE(target.said("len 32 \"" + std::string(32, 'L') + "\" guard intact")) << out;
  EXPECT_TRUE(target.said("len 3 \"END\"")) << out;
  EXPECT_EQ(out.find("outside"), std::string::npos);
  EXPECT_EQ(out.find("forged"), std::string::npos);
  EXPECT_EQ(out.find("len 5"), std::string::npos);
  EXPECT_NE(err.find("127.0.0.3: from outside the group (1 so far)"), std::string::npos) << err;
  EXPECT_NE(err.find("127.0.0.3: shorter than its header (1 so far)"), std::string::npos) << err;
  EXPECT_NE(err.find("127.0.0.4: forged source (1 so far)"), std::string::npos) << err;
}

// The network configuration dialog connects both consoles to "GameShar"; the game-sharing dialog
// of console 1 sends its package, which console 2 stores on its Memory Stick.
TEST_F(Consoles, GameSharingDialogSendsThePackage) {
  fs::path disc = dir_ / "disc", src = disc / "PSP_GAME/USRDIR/topmenu/src";
  fs::create_directories(src);
  std::string package;
  for (int i = 0; i < 5000; ++i) package += char('A' + i % 23), package += char(i & 0xFF);
  std::ofstream(src / "darts.dat", std::ios::binary) << package;
  std::ofstream(dir_ / "answers.txt") << "answer netconf ok\nanswer gamesharing ok\n";
  std::vector<std::string> options = clockGroup(dir_, 2);
  options.insert(options.end(), {"--disc", disc.string(), "--input", (dir_ / "answers.txt").string()});
  Console receiver(dir_, 2, {"share"}, options);
  Console sender(dir_, 1, {"share"}, options);
  EXPECT_EQ(sender.wait(), 0) << sender.out() << sender.err();
  EXPECT_EQ(receiver.wait(), 0) << receiver.out() << receiver.err();
  EXPECT_TRUE(sender.said("netconf result 0 state 1")) << sender.out();
  EXPECT_TRUE(sender.said("sharing result 0")) << sender.out();
  EXPECT_TRUE(receiver.said("stored " + std::to_string(package.size()) + " bytes")) << receiver.out();
  EXPECT_EQ(readFile(dir_ / "ms2/PSP/GAME/SHARED/darts.dat"), package);
}

// The wireless switch turned off while connected: an error event with the switch-off code, the
// station is disconnected, and a new connection is refused with the same code.
TEST_F(Consoles, WirelessSwitchOffDisconnects) {
  std::ofstream(dir_ / "wlan.txt") << "30 wlan-off\n";
  Console c(dir_, 1, {"wlan"}, {"--input", (dir_ / "wlan.txt").string()});
  ASSERT_EQ(c.wait(), 0) << c.out() << c.err();
  EXPECT_TRUE(c.said("switch 1")) << c.out();
  EXPECT_TRUE(c.said("events 1 0/80410b03 state 0 switch 0")) << c.out();
  EXPECT_TRUE(c.said("connect again 80410b03")) << c.out();
}

}  // namespace
