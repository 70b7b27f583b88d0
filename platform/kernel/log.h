// The host layer's log: lines to stderr, and to the --log file as well when one is given.
#pragma once

namespace platform {

// printf-style; a newline is added when the text does not end with one.
void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Also writes every line to this file from now on (empty: stderr only).
void setLogFile(const char* path);

}  // namespace platform
