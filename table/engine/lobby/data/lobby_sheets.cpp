// Writes the configuration scene's two pictures as the lobby cuts them, in the names of both
// builds: "config1.gim" and "config2.gim" (koi-koi), "img/Config1.gim" and "img/Config2.gim".
//
//   lobby_sheets FONT OUTDIR
#include "table/engine/lobby/data/lobby_sheets.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "tools/pictures/canvas.h"

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;
using namespace lobby_sheets;

// Canvas pixels are stored as the pictures hold them: the same 0xAABBGGRR order as ABGR.
Canvas PanelSheet() {
  Canvas c(kSheetSize, kSheetSize, 0);
  c.Fill(0, 0, 42, 42, kTiles);
  c.Outline(0, 0, 42, 42, 1, Rgba(90, 110, 130));
  c.Fill(0, 178, 45, 45, kSlotBackground);
  for (int k = 0; k < 4; ++k) c.Fill(kArrowX[k], 236, 20, 20, kArrows[k]);
  return c;
}

Canvas IconSheet() {
  Canvas c(kSheetSize, kSheetSize, 0);
  c.Outline(0, 213, 44, 44, 2, kSlotFrame);
  for (int k = 0; k < 2; ++k) c.Fill(45 + 15 * k, 213, 14, 14, kButtonIcons[k]);
  for (int k = 0; k < 4; ++k) c.Fill(75 + 20 * k, 213, 20, 20, kBusyIcons[k]);
  c.TextCentred(75, 213, 80, 20, 12, Rgba(255, 255, 255), "1 2 3 4");
  return c;
}

bool Write(const std::filesystem::path& file, const Canvas& c) {
  std::filesystem::create_directories(file.parent_path());
  const auto bytes = c.Gim();
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || !tools::pictures::OpenFont(argv[1])) return 2;
  const std::filesystem::path dir = argv[2];
  const Canvas panel = PanelSheet(), icons = IconSheet();
  const bool ok = Write(dir / "config1.gim", panel) && Write(dir / "config2.gim", icons) &&
                  Write(dir / "img/Config1.gim", panel) && Write(dir / "img/Config2.gim", icons);
  return ok ? 0 : 1;
}
