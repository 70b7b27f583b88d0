// Writes the seeds of the record fuzzer: an own record and a host's seating, written by the codec.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "table/mahjong/app/mahjong_room.h"

namespace {

// Builds two byte records with the room codec and stores each as a file under the directory named
// by the argument.
template <typename Bytes>
void Write(const std::filesystem::path& file, const Bytes& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state, so this one test catches it as well.
  if (!out) {
    std::fprintf(stderr, "room_seedgen: cannot write %s\n", file.c_str());
    std::exit(1);
  }
}

// A constant draw adds no variation between runs.
int DrawThree() { return 3; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: room_seedgen DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const uint8_t rules[4] = {0xAB, 0x62, 0x60, 0x38};
  const mahjong_room::OwnBytes own = mahjong_room::WriteOwnRecord(4, "ABCDEFG", rules);
  Write(dir / "own", own);
  // Member 0 is read back from the bytes written above, so both files describe the same player;
  // member 1 is value-initialized.
  const mahjong_room::OwnRecord members[2] = {*mahjong_room::ReadOwnRecord(own.data(), mahjong_room::kOwnRecordBytes),
                                              {}};
  Write(dir / "start", mahjong_room::WriteStartRecord(mahjong_room::SeatMembers(members, 2, DrawThree)));
  return 0;
}
