// Writing a generated file.
#include "tools/file_writer.h"

#include <cstdio>
#include <fstream>
#include <system_error>

namespace tools {

bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& data) {
  std::error_code ignored;  // a folder that cannot be made shows as the failed write below
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  out.close();
  if (!out) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return bool(out);
}

}  // namespace tools
