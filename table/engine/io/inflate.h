// The table games' only decompressor: a zlib stream (RFC 1950 header) or raw DEFLATE data
// (RFC 1951) decoded in one call into a caller's buffer of fixed size, which is also the window.
// No dictionary, no checksum check, no memory allocated. The source's length in bytes is passed
// along, so a damaged stream is refused instead of read past its end.
#pragma once

#include <cstdint>

// Results below 0.
constexpr int kInflateErrorData = static_cast<int>(0x80000108);    // bad header check or DEFLATE data
constexpr int kInflateErrorMethod = static_cast<int>(0x80000004);  // not method 8, or a preset dictionary
constexpr int kInflateErrorFull = static_cast<int>(0x80000104);    // the output does not fit

// Decodes the zlib stream of sourceSize bytes at source into destination (capacity bytes).
// Returns the bytes written, or one of the errors above. With trailer set, the four bytes after the
// final block (from the next byte boundary) are stored there as a little-endian word, unchecked; a
// stream that ends before them is then refused.
int InflateZlib(void* destination, uint32_t capacity, const void* source, uint32_t sourceSize,
                uint32_t* trailer);

// Decodes raw DEFLATE data (what follows the zlib header). With next set, it receives the address
// of the first byte after the final block. Returns the bytes written, kInflateErrorData or
// kInflateErrorFull.
int InflateRaw(void* destination, uint32_t capacity, const void* source, uint32_t sourceSize,
               const uint8_t** next);
