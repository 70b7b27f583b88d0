// Whole-stream zlib compression and decompression, moving the data in 1024-byte pieces between a
// source and a destination that are either plain memory buffers or read and write functions.
#pragma once

#include <cstdint>

struct vlibZipJob {
  const void* source = nullptr;  // used when read is null
  int32_t sourceLength = 0;
  // Delivers up to count bytes into destination; 0 at the end.
  int32_t (*read)(void* destination, int32_t count) = nullptr;
  void* destination = nullptr;  // used when write is null
  int32_t result = 0;           // bytes written, set on success
  // Takes count bytes from source; fewer taken is a write error.
  int32_t (*write)(const void* source, int32_t count) = nullptr;
  // Capacity of the destination buffer: output beyond it is refused as a write error, so
  // damaged input can never write past the buffer.
  int32_t destinationSize = 0;
};

// 1 on success (result = compressed length), 0 on failure.
int32_t vlibZipCompress(vlibZipJob* job);
// 1 on success (result = decompressed length), 0 on failure.
int32_t vlibZipDecompress(vlibZipJob* job);
