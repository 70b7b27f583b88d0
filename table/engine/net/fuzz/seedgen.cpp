// Writes the reader's fuzz seeds with the writers: rooms of 0, 1 and 3 members, a join request
// with data and one without.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "table/engine/net/tests/records.h"

// Grows one room and serialises it at each size, then adds two join requests and writes each
// result to its own file in the given directory, which is created if absent. Exits with 2 on a
// wrong argument count and 1 on a failed write.
int main(int argc, char** argv) {
  using namespace adhoctest;
  if (argc != 2) {
    std::fprintf(stderr, "usage: table_engine_net_seedgen DIR\n");
    return 2;
  }
  AdhocRoom room;
  std::snprintf(room.groupName, sizeof room.groupName, "QWERTY");
  std::vector<std::pair<std::string, Bytes>> seeds = {{"room-empty", HelloBytes(room)}};
  room.AddMember(Peer(1, 1, 1, "host profile of 22 b."));
  seeds.push_back({"room-one", HelloBytes(room)});
  // AddMember skips a MAC already present, so the peers need distinct ones to make three.
  room.AddMember(Peer(2, 2, 4, ""));
  room.AddMember(Peer(3, 2, 4, "third"));
  seeds.push_back({"room-three", HelloBytes(room)});
  seeds.push_back({"join-data", JoinBytes(Peer(2, 2, 1, "profile"))});
  seeds.push_back({"join-empty", JoinBytes(Peer(4, 2, 1, ""))});
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  for (const auto& [name, bytes] : seeds) {
    std::ofstream out(dir / name, std::ios::binary);
    // A file that did not open fails here too.
    if (!out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()))) return 1;
  }
  return 0;
}
