// Writes the reader's fuzz seeds with the writers: rooms of 0, 1 and 3 members, a join request
// with data and one without.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "table/engine/net/tests/records.h"

namespace {

using namespace adhoctest;

bool Write(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: table_engine_net_seedgen DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  AdhocRoom room;
  std::snprintf(room.groupName, sizeof room.groupName, "QWERTY");
  bool ok = Write(dir / "room-empty", HelloBytes(room));
  room.AddMember(Peer(1, 1, 1, "host profile of 22 b."));
  ok = ok && Write(dir / "room-one", HelloBytes(room));
  room.AddMember(Peer(2, 2, 4, ""));
  room.AddMember(Peer(3, 2, 4, "third"));
  ok = ok && Write(dir / "room-three", HelloBytes(room)) && Write(dir / "join-data", JoinBytes(Peer(2, 2, 1, "profile"))) &&
       Write(dir / "join-empty", JoinBytes(Peer(4, 2, 1, "")));
  return ok ? 0 : 1;
}
