#include "cmake/test_run.h"

#include <cstdio>

namespace collection_test {

CommandRun RunCommand(const std::string& command) {
  CommandRun run;
  // The error output joins the pipe, so a failure's message is in the text the test reports.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  run.status = pclose(pipe);
  return run;
}

}  // namespace collection_test
