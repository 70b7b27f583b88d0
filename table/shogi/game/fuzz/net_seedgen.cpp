// Writes the seeds of the network record fuzzer: a host's room record with a long nickname, and
// move records of the start, a first move, a turn with its clock and a quit request.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "table/shogi/engine/move_gen.h"
#include "table/shogi/game/shogi_net.h"

namespace {

template <typename Bytes>
void Write(const std::filesystem::path& file, const Bytes& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "net_seedgen: cannot write %s\n", file.c_str());
    std::exit(1);
  }
}

shogi::ShogiMove FirstMove() {
  using namespace shogi;
  auto engine = std::make_unique<ShogiEngine>();
  engine->SetupHandicap(0, 0);
  auto list = std::make_unique<MoveList>();
  MoveGen::LegalMoves(*list, engine->position);
  return (*list)[list->count / 2];
}

}  // namespace

int main(int argc, char** argv) {
  using namespace shogi;
  if (argc != 2) {
    std::fprintf(stderr, "usage: net_seedgen DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  RoomRecord room;
  room.nickname = {0x30BF, 0x30ED, 0x30A6, 0x30AB, 0x30AA, 0x2026, 0};
  room.values = {0, 1, 0, 3, 0, 2, 5, 0, 2, 0};
  Write(dir / "room", WriteRoomRecord(room));

  NetMoveRecord start;
  start.ready = kReadyMatch;
  Write(dir / "ready", WriteNetRecord(start));
  NetMoveRecord moved;
  moved.message = kNetMoved, moved.sequence = 1, moved.seconds = 12, moved.move = FirstMove();
  Write(dir / "moved", WriteNetRecord(moved));
  NetMoveRecord turn;
  turn.message = kNetTurn, turn.sequence = 1, turn.seconds = 359999;
  Write(dir / "turn", WriteNetRecord(turn));
  NetMoveRecord quit;
  quit.message = kNetQuit;
  Write(dir / "quit", WriteNetRecord(quit));
  return 0;
}
