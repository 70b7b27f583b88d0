// Writes the fuzzers' seed files: a few models and motions of every kind the writer makes.
#include <filesystem>
#include <fstream>

#include "tools/qmx/qmxwriter.h"

namespace {

// Opens the file in binary mode, so a byte of 10 goes out unchanged instead of being expanded to a
// line end pair on platforms that do that.
void save(const std::filesystem::path& dir, const char* name, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  // Both directories are required: models go to the first and motions to the second. The program
  // name counts as one argument, hence 3.
  if (argc != 3) return 2;
  qmxtool::Model empty;
  save(argv[1], "empty.qmr", empty.Write());
  qmxtool::Model figure;
  const int red = figure.AddMaterial("red", {1, 0, 0, 1});
  const int skin = figure.AddMaterial("skin", {1, 0.8f, 0.6f, 1}, "skin.gim");
  const int root = figure.AddNode("null1", -1, qmxtool::Identity());
  const int head = figure.AddNode("R_Head", root, qmxtool::Translation(0, 2, 0));
  figure.Attach(head, figure.AddBox("box", {0.5f, 0.5f, 0.5f}, red));
  figure.Attach(figure.AddNode("z_ball_null", head, qmxtool::Translation(1, 0, 0)),
                figure.AddSphere("ball", 0.3f, 3, 4, skin));
  figure.Attach(root, figure.AddPlane("floor", 4, 4, skin));
  figure.Attach(root, figure.AddSkinnedColumn("column", 2, 1, 0.2f, 4, skin), {0, 1});
  save(argv[1], "figure.qmr", figure.Write());

  // The flags value becomes part of the file name in decimal, so these four write motion4,
  // motion0, motion31 and motion6; a repeated value would overwrite its earlier file.
  for (uint16_t flags : {0x04, 0x00, 0x1F, 0x06}) {
    qmxtool::Motion m(20.0f, flags);
    m.AddTrack("null1").Key(0, {0, 0, 0}, qmxtool::QuatY(0)).Key(20, {0, 0.5f, 0}, qmxtool::QuatY(1));
    m.AddTrack("R_Head").Key(0, {0, 0.2f, 0}, qmxtool::QuatX(0)).Key(10, {0, 0.3f, 0}, qmxtool::QuatX(0.5f))
        .Key(20, {0, 0.2f, 0}, qmxtool::QuatX(0), {0.5f, 0.5f, 0.5f});
    // A track without keys gives the readers the zero-key case in every motion file.
    m.AddTrack("empty");
    const std::string name = "motion" + std::to_string(flags) + ".qmm";
    save(argv[2], name.c_str(), m.Write());
  }
  return 0;
}
