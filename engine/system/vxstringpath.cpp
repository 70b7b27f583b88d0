// Pooled names of files: stored in their canonical form, given back as full paths.
#include "engine/system/vxstring.h"

#include "engine/io/vlibpath.h"

namespace vx {

void String::SetPath(const char* path) {
  char resolved[128];
  if (vlibResolvePath(path, resolved, sizeof resolved, 0)) Set(resolved);
  else Set(path);
}

const char* String::FullPath() const {
  static char shared[128];
  const char* text = CStr();
  if (text[0] == '$' && vlibUnresolvePath(text, shared, sizeof shared)) return shared;
  return text;
}

}  // namespace vx
