// Renders screenshots and their labels into one contact sheet.
//   contact_sheet OUT.png FONT.ttf SHOT.png LABEL [SHOT.png LABEL...]
#include <cstdio>

#include "tools/contact_sheet/contact_sheet.h"

int main(int argc, char** argv) {
  if (argc < 5 || argc % 2 == 0) {
    std::fprintf(stderr, "usage: contact_sheet OUT.png FONT.ttf SHOT.png LABEL [SHOT.png LABEL...]\n");
    return 2;
  }
  std::vector<tools::contact_sheet::Shot> shots;
  for (int i = 3; i + 1 < argc; i += 2) shots.push_back({argv[i], argv[i + 1]});
  if (tools::contact_sheet::WriteSheet(shots, argv[2], argv[1])) return 0;
  std::fprintf(stderr, "contact_sheet: cannot write %s\n", argv[1]);
  return 1;
}
