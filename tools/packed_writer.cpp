/*
 * Turns contents into one packed file in memory: the body is compressed or kept as it is, and a
 * zero-filled header with both sizes and a digest goes in front of it.
 */
#include "tools/packed_writer.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "engine/io/md5.h"

namespace tools {
namespace {

// Little-endian, into bytes that must already exist.
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

std::vector<uint8_t> deflateAll(const std::vector<uint8_t>& contents) {
  // compressBound gives the worst-case size, so the buffer suffices even for data that grows;
  // compress2 then replaces length with the size used.
  uLongf length = compressBound(uLong(contents.size()));
  std::vector<uint8_t> body(length);
  if (compress2(body.data(), &length, contents.data(), uLong(contents.size()), Z_BEST_COMPRESSION) != Z_OK) {
    throw std::runtime_error("zlib compression failed");
  }
  body.resize(length);
  return body;
}

}  // namespace

std::vector<uint8_t> writePacked(const std::vector<uint8_t>& contents, bool compress) {
  std::vector<uint8_t> body;
  if (compress) body = deflateAll(contents);
  if (!compress || body.size() >= contents.size()) body = contents;
  std::vector<uint8_t> out(kPackedHeaderBytes);
  out[0] = 'V';
  out[1] = 'p';
  out[2] = 'X';
  put32(out, 8, uint32_t(body.size()));
  put32(out, 12, uint32_t(contents.size()));
  // The digest covers the uncompressed contents, so it is the same whether the body was compressed
  // or stored.
  vlibMd5Digest(contents.data(), contents.size(), out.data() + 32);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace tools
