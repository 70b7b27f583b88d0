// The small games' log lines: each goes through the engine's log (or print) call, which drops
// it, and is also written to the host log so that scripted runs show what the module did.
#pragma once

#define fwLog(...) fwLogAt(__FILE__, __LINE__, __func__, __VA_ARGS__)
void fwLogAt(const char* file, int line, const char* function, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void fwPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
