// A program a test starts through the shell, with its output and its error output read back in one
// text (the order the program wrote them in), for the tests that run whole modules and scripts.
#pragma once

#include <string>

namespace collection_test {

struct CommandRun {
  std::string output;  // standard output and standard error together
  int status = -1;     // the wait status pclose gives (WIFEXITED, WEXITSTATUS); -1 if none ran
};

// Runs `command` with /bin/sh to its end.
CommandRun RunCommand(const std::string& command);

}  // namespace collection_test
