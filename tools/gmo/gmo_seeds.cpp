// Writes the GMO fuzzer's seed files into a folder: gmo_seeds <folder>.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/gmo/gmo_writer.h"
#include "tools/pictures/pictures.h"

namespace {

// Returns true only when the whole buffer was accepted and the close succeeded too, since buffered
// bytes may not reach the disk until then.
bool save(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The close comes first in the condition so that the file is closed even after a short write.
  return std::fclose(f) == 0 && ok;
}

// Two models: a parent plane with a child box, an embedded picture and two motions; a bare node.
std::vector<uint8_t> hierarchy() {
  using namespace tools::gmo;
  tools::pictures::GimPicture gim;
  gim.width = gim.height = 4;
  gim.pixels.assign(4 * 4 * 4, 0xFF);
  Model m;
  m.parts.push_back(plane("base", 2.0f, 0xFF00FF00, 0));
  Part child = box("child", 0.5f, 0xFF0000FF, 1);
  child.parent = 0;
  child.matrix[13] = 1.0f;
  m.parts.push_back(child);
  m.textures.push_back({"base.tm2", {}});
  m.textures.push_back({"inner.gim", tools::pictures::writeGim(gim)});
  // The 1 is the child's index in m.parts, so the order of the push_backs above matters.
  m.motions.push_back(turn("spin", 1, "child", 30));
  // Three frames carry part 0 from the origin to x = 1 at time 5 and back by time 10, the motion's
  // length.
  Motion move{"move", 10.0f, {{"base", 0, {{0, {0, 0, 0}, {0, 0, 0}}, {5, {1, 0, 0}, {0, 0, 0}}, {10, {0, 0, 0}, {0, 0, 0}}}}}};
  m.motions.push_back(move);
  Model node;
  Part bare;
  bare.name = "node";
  node.parts.push_back(bare);
  return write({m, node});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gmo_seeds <folder>\n");
    return 2;
  }
  std::string dir = argv[1];
  // The && chain stops at the first failed save, so the seeds after it are not written.
  bool ok = save(dir + "/box.gmo", tools::gmo::boxFile("box.tm2", 60)) &&
            save(dir + "/plain.gmo", tools::gmo::boxFile("", 0)) && save(dir + "/hierarchy.gmo", hierarchy());
  return ok ? 0 : 1;
}
