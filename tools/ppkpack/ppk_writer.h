// Writer of the table games' "PPKV1" packages: "PPKV1", the directory offset D (u32 little-endian
// at byte 5), the members' packed streams from byte 9 in the order given, U (the unpacked
// directory's size in bytes) at D, then the packed directory to the end. A packed stream is a zlib
// stream scrambled with the engine's key (table/engine/io/package_key.h), the key index restarting
// at 0 for each stream. Directory records: n (u32), the n name bytes, offset, packed size, unpacked
// size (u32 each).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ppk {

struct Member {
  std::string name;  // as the game asks for it, e.g. "public/image/info1.gim"
  std::vector<uint8_t> data;
};

struct Record {
  std::string name;
  uint32_t offset;        // bytes from the package start
  uint32_t packedSize;    // bytes
  uint32_t unpackedSize;  // bytes
};

// XORs byte i with key byte i mod 14 (its own inverse).
void Scramble(std::vector<uint8_t>& bytes);
// A zlib stream of the bytes at the zlib level (0-9).
std::vector<uint8_t> Compress(const uint8_t* data, size_t size, int level);
// A packed stream: compressed, then scrambled.
std::vector<uint8_t> PackStream(const std::vector<uint8_t>& data, int level = 9);
// The unpacked directory of the records.
std::vector<uint8_t> DirectoryBytes(const std::vector<Record>& records);
// The package image of packed member streams placed one after another from byte 9 (their records
// must name those places) and the unpacked directory, packed at the zlib level.
std::vector<uint8_t> AssemblePackage(const std::vector<std::vector<uint8_t>>& streams,
                                     const std::vector<uint8_t>& directory, int level = 9);
// The package image of the members, in order.
std::vector<uint8_t> WritePackage(const std::vector<Member>& members, int level = 9);

// C++ source that keeps the image in the executable's initialised data:
// extern "C" const unsigned char SYMBOL[] (the bytes) and const unsigned SYMBOL_size (bytes).
std::string EmbedSource(const std::string& symbol, const std::vector<uint8_t>& image);

}  // namespace ppk
