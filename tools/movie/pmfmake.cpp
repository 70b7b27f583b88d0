// pmfmake OUT.pmf [FRAMES [WIDTH HEIGHT [sound]]]: writes a test movie.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "tools/movie/movie_writer.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: pmfmake OUT.pmf [FRAMES [WIDTH HEIGHT [sound]]]\n");
    return 2;
  }
  tools::movie::MovieOptions o;
  // Text that is no number becomes 0, which writeMovie refuses, so the program ends with status 1.
  if (argc > 2) o.frames = std::atoi(argv[2]);
  // The width counts only together with a height; given alone it is ignored and both defaults
  // stay.
  if (argc > 4) o.width = std::atoi(argv[3]), o.height = std::atoi(argv[4]);
  o.sound = argc > 5 && std::strcmp(argv[5], "sound") == 0;
  const std::vector<uint8_t> movie = tools::movie::writeTestMovie(o);
  if (movie.empty()) {
    std::fprintf(stderr, "pmfmake: the movie could not be encoded\n");
    return 1;
  }
  std::ofstream(argv[1], std::ios::binary).write(reinterpret_cast<const char*>(movie.data()), long(movie.size()));
  return 0;
}
