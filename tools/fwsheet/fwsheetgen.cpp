// Writes a small game's placeholder data into a directory: the ten sheet pictures
// "sheet0.gim".."sheet9.gim", "commonpsp.arc" and one tone bank "<name>.tnd" per name.
//   fwsheetgen FONT DIR MODULE NAME...
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/fwsheet/fwsheet.h"

namespace {
void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& data) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: fwsheetgen FONT DIR MODULE NAME...\n");
    return 2;
  }
  const std::filesystem::path dir = argv[2];
  std::filesystem::create_directories(dir);
  const auto sheet = tools::fwsheet::writeSheet(argv[1]);
  for (std::size_t p = 0; p < sheet.size(); ++p) Write(dir / ("sheet" + std::to_string(p) + ".gim"), sheet[p]);
  Write(dir / "commonpsp.arc", tools::fwsheet::writeCommonArchive(argv[3]));
  for (int i = 4; i < argc; ++i) Write(dir / (std::string(argv[i]) + ".tnd"), tools::fwsheet::writeTone(i - 4));
  return 0;
}
