// Two consoles on loopback, each its own process of the installed module: the host sets "５ゲーム"
// and "難しい" and opens a room, the client joins and plays by the host's settings from the far
// end; both log the same digest of the match every frame until the host quits from the pause
// menu, and both return to the title with their streaks unchanged.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/net/tests/console_process.h"
#include "platform/net/tests/free_ports.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 6600;  // vertical blanks each console runs

// Keys at vertical blanks, each held for three, after the answers: yes to going on without save
// data at start-up, then the layer's error dialogs.
std::string Script(const std::vector<std::pair<int, const char*>>& keys) {
  std::ostringstream s;
  s << "answer message yes\nanswer message ok\nanswer message ok\nanswer message ok\n";
  for (const auto& [at, key] : keys) s << at << "-" << at + 3 << " pad " << key << "\n";
  return s.str();
}

// Title "始める"; "設定": "５ゲーム" and "難しい"; back, "マルチ", "SET UP A ROOM"; START once the
// client is in; triangle now and then in play; START, down and circle quit from the pause menu.
std::string HostScript() {
  std::vector<std::pair<int, const char*>> keys = {
      {400, "circle"}, {600, "down"},  {640, "down"},   {680, "circle"},  {760, "circle"}, {820, "down"},
      {860, "circle"}, {920, "down"},  {960, "circle"}, {1020, "down"},   {1060, "circle"}, {1120, "cross"},
      {1200, "up"},    {1240, "circle"}, {1320, "right"}, {1360, "circle"}, {2400, "down"},  {2440, "circle"}};
  for (int at = 3000; at < 4600; at += 200) keys.push_back({at, "triangle"});
  keys.push_back({4700, "start"});
  keys.push_back({4800, "down"});
  keys.push_back({4900, "circle"});
  return Script(keys);
}

// Title "始める", "マルチ", "ENTER A ROOM", the host's room; then it idles.
std::string ClientScript() {
  return Script({{400, "circle"}, {600, "down"}, {640, "circle"}, {1700, "circle"}, {1900, "circle"}});
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Digests(const std::string& log) {
  std::vector<std::string> d;
  std::regex line("tablespin digest ([0-9a-f]{8})");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
    d.push_back((*it)[1].str());
  return d;
}

TEST(TsVersus, TwoConsoles) {
  const fs::path dir = fs::temp_directory_path() / ("tablespin_versus_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  setenv("COLLECTION_NET_PORT_BASE", std::to_string(net_test::FreePortBase({0, 1, 4654, 6000, 7000}, 4)).c_str(), 1);
  const std::vector<std::string> clock = net_test::ClockGroup(dir, 2);
  std::vector<std::unique_ptr<net_test::ConsoleProcess>> consoles;
  for (int n : {1, 2}) {
    std::vector<std::string> words = {"--disc", TABLESPIN_DISC, "--argument", "NORMAL", "--frames", std::to_string(kFrames),
                                      "--log", (dir / ("log" + std::to_string(n) + ".txt")).string()};
    words.insert(words.end(), clock.begin(), clock.end());
    fs::create_directories(dir / ("ms" + std::to_string(n)));
    consoles.push_back(std::make_unique<net_test::ConsoleProcess>(TABLESPIN_MODULE, dir, n,
                                                                  n == 1 ? HostScript() : ClientScript(),
                                                                  dir / ("ms" + std::to_string(n)), words));
  }
  for (auto& c : consoles) EXPECT_EQ(c->Wait(), 0) << c->Log();
  const std::string host = Read(dir / "log1.txt"), client = Read(dir / "log2.txt");
  EXPECT_NE(host.find("tablespin match mode 11 length 1 difficulty 1 camera 0"), std::string::npos) << host;
  EXPECT_NE(client.find("tablespin match mode 12 length 1 difficulty 1 camera 1"), std::string::npos) << client;
  const std::vector<std::string> h = Digests(host), c = Digests(client);
  EXPECT_GT(h.size(), 1000u);
  EXPECT_EQ(h, c);
  for (const std::string* log : {&host, &client}) {
    const std::size_t over = log->find("tablespin match over, streak 0");
    ASSERT_NE(over, std::string::npos) << *log;
    EXPECT_NE(log->find("vlibSoundPlay bgm 0", over), std::string::npos) << "back to the title's music";
  }
  const unsigned char expect[24] = {1, 0, 0, 0, 1, 0, 0, 0};
  for (int n : {1, 2}) {
    const std::string data = Read(dir / ("ms" + std::to_string(n)) / "PSP/SAVEDATA/QRTZ40029-10/DATA.BIN");
    EXPECT_EQ(data, std::string(reinterpret_cast<const char*>(expect), 24)) << "console " << n;
  }
  fs::remove_all(dir);
}

}  // namespace
