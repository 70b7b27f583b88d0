// The package writer over zlib's deflate.
#include "tools/ppkpack/ppk_writer.h"

#include <zlib.h>

#include <stdexcept>

#include "table/engine/io/package_key.h"

namespace ppk {
namespace {

// Five bytes of magic and four of offset; the first member's stream starts here.
constexpr size_t kHeaderSize = 9;  // magic and directory offset, bytes

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// Throws where a plain cast would silently cut a size or offset down to its low 32 bits.
uint32_t Size32(size_t size) {
  if (size > UINT32_MAX) throw std::runtime_error("a package is limited to 4 GB");
  return uint32_t(size);
}

}  // namespace

void Scramble(std::vector<uint8_t>& bytes) {
  ApplyPackageKey(PackageKey(), bytes.data(), bytes.size());
}

std::vector<uint8_t> Compress(const uint8_t* data, size_t size, int level) {
  // length goes in as the buffer's capacity and comes back as the bytes written. compressBound
  // gives the worst case, so the buffer cannot be too small, and the resize trims the rest.
  uLongf length = compressBound(uLong(size));
  std::vector<uint8_t> out(length);
  if (compress2(out.data(), &length, data, uLong(size), level) != Z_OK) throw std::runtime_error("zlib failed");
  out.resize(length);
  return out;
}

std::vector<uint8_t> PackStream(const std::vector<uint8_t>& data, int level) {
  // The order matters to a reader, which must undo the scrambling before it can inflate the
  // stream.
  std::vector<uint8_t> stream = Compress(data.data(), data.size(), level);
  Scramble(stream);
  return stream;
}

// Records follow each other without padding, and names have no terminator, so the length is needed
// to find the next field. A two-letter name makes a record of 4 + 2 + 12 = 18 bytes.
std::vector<uint8_t> DirectoryBytes(const std::vector<Record>& records) {
  std::vector<uint8_t> out;
  for (const Record& record : records) {
    PutU32(out, Size32(record.name.size()));
    out.insert(out.end(), record.name.begin(), record.name.end());
    PutU32(out, record.offset);
    PutU32(out, record.packedSize);
    PutU32(out, record.unpackedSize);
  }
  return out;
}

std::vector<uint8_t> AssemblePackage(const std::vector<std::vector<uint8_t>>& streams,
                                     const std::vector<uint8_t>& directory, int level) {
  // The last four bytes hold the place of the directory offset, known only once the streams have
  // been appended.
  std::vector<uint8_t> image = {'P', 'P', 'K', 'V', '1', 0, 0, 0, 0};
  for (const std::vector<uint8_t>& stream : streams) image.insert(image.end(), stream.begin(), stream.end());
  const uint32_t directoryOffset = Size32(image.size());
  for (int i = 0; i < 4; ++i) image[5 + i] = uint8_t(directoryOffset >> (8 * i));
  // The unpacked size is written plain, ahead of the packed directory, so a reader can size its
  // buffer before inflating.
  PutU32(image, Size32(directory.size()));
  std::vector<uint8_t> packed = PackStream(directory, level);
  image.insert(image.end(), packed.begin(), packed.end());
  // Called only for its exception; the result is not needed.
  Size32(image.size());  // the reader's offsets are 32-bit
  return image;
}

std::vector<uint8_t> WritePackage(const std::vector<Member>& members, int level) {
  std::vector<std::vector<uint8_t>> streams;
  std::vector<Record> records;
  // This running offset must match the way AssemblePackage joins the streams. Two streams of 20
  // and 30 bytes get offsets 9 and 29, and the directory lands at 59.
  size_t offset = kHeaderSize;
  for (const Member& member : members) {
    streams.push_back(PackStream(member.data, level));
    records.push_back({member.name, Size32(offset), Size32(streams.back().size()), Size32(member.data.size())});
    offset += streams.back().size();
  }
  return AssemblePackage(streams, DirectoryBytes(records), level);
}

// The bytes become a string literal. The array has one element more than the image because C++
// requires room for the literal's closing zero; the _size constant leaves that byte out.
std::string EmbedSource(const std::string& symbol, const std::vector<uint8_t>& image) {
  std::string source = "// Written by ppkpack: a package of " + std::to_string(image.size()) +
                       " bytes in the executable's initialised data.\n"
                       "extern \"C\" const unsigned " + symbol + "_size = " + std::to_string(image.size()) +
                       ";\nextern \"C\" const unsigned char " + symbol + "[" + std::to_string(image.size() + 1) +
                       "] =\n\"";
  size_t column = 0;
  for (uint8_t byte : image) {
    // Closes the literal and opens another on the next line; the compiler joins adjacent literals.
    // The test runs before each byte, so an escape is never split.
    if (column >= 100) {
      source += "\"\n\"";
      column = 0;
    }
    // Quotes and backslashes would end or alter the literal, and question marks could form
    // trigraphs.
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\' && byte != '?') {
      source += char(byte);
      column += 1;
    } else {
      // All three octal digits are written because an escape takes at most three: byte 10 followed
      // by the character 1 gives \0121, where a shorter \121 would read as a single byte.
      const char octal[] = {'\\', char('0' + (byte >> 6)), char('0' + ((byte >> 3) & 7)), char('0' + (byte & 7))};
      source.append(octal, 4);
      column += 4;
    }
  }
  source += "\";\n";
  return source;
}

}  // namespace ppk
