// zlib behind the engine's read/write piece interface. The stream and its two 1024-byte buffers
// live on the caller's stack, so the loader thread and the main thread can run jobs at once.
#include "engine/io/vlibzip.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr int32_t kPiece = 1024;

voidpf zipAlloc(voidpf, uInt items, uInt size) {
  if (size != 0 && items > UINT32_MAX / size) return nullptr;
  return new (std::nothrow) uint8_t[size_t(items) * size];
}

void zipFree(voidpf, voidpf address) { delete[] static_cast<uint8_t*>(address); }

// One job's state: memory cursors stand in for missing read and write functions.
struct Pipe {
  vlibZipJob* job;
  const uint8_t* source;
  int32_t sourceLeft;
  uint8_t* destination;
  int32_t written = 0;

  explicit Pipe(vlibZipJob* j)
      : job(j),
        source(static_cast<const uint8_t*>(j->source)),
        sourceLeft(j->source ? j->sourceLength : 0),
        destination(static_cast<uint8_t*>(j->destination)) {}

  int32_t read(uint8_t* into) {
    if (job->read) return job->read(into, kPiece);
    int32_t n = sourceLeft < kPiece ? sourceLeft : kPiece;
    if (n <= 0) return 0;
    std::memcpy(into, source, size_t(n));
    source += n;
    sourceLeft -= n;
    return n;
  }

  // Hands count bytes on; false (after "Write error") when fewer were taken.
  bool write(const uint8_t* from, int32_t count) {
    int32_t taken;
    if (job->write) {
      taken = job->write(from, count);
    } else {
      int32_t room = job->destinationSize - written;
      taken = destination && count <= room ? count : 0;
      if (taken) std::memcpy(destination + written, from, size_t(taken));
    }
    if (taken < count) {
      std::fprintf(stderr, "Write error\n");
      return false;
    }
    written += count;
    return true;
  }
};

void report(const char* what, const z_stream& stream) {
  std::fprintf(stderr, "%s: %s\n", what, stream.msg ? stream.msg : "???");
}

z_stream newStream() {
  z_stream stream;
  std::memset(&stream, 0, sizeof stream);
  stream.zalloc = zipAlloc;
  stream.zfree = zipFree;
  return stream;
}

}  // namespace

int32_t vlibZipCompress(vlibZipJob* job) {
  z_stream stream = newStream();
  if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) {
    report("deflateInit", stream);
    return 0;
  }
  Pipe pipe(job);
  uint8_t in[kPiece], out[kPiece];
  stream.next_out = out;
  stream.avail_out = kPiece;
  int flush = Z_NO_FLUSH;
  for (;;) {
    if (stream.avail_in == 0) {
      int32_t n = pipe.read(in);
      stream.next_in = in;
      stream.avail_in = uInt(n > 0 ? n : 0);
      if (n < kPiece) flush = Z_FINISH;
    }
    int r = deflate(&stream, flush);
    if (r == Z_STREAM_END) break;
    if (r != Z_OK) {
      report("deflate", stream);
      deflateEnd(&stream);
      return 0;
    }
    if (stream.avail_out == 0) {
      if (!pipe.write(out, kPiece)) return deflateEnd(&stream), 0;
      stream.next_out = out;
      stream.avail_out = kPiece;
    }
  }
  int32_t rest = kPiece - int32_t(stream.avail_out);
  if (rest > 0 && !pipe.write(out, rest)) return deflateEnd(&stream), 0;
  if (deflateEnd(&stream) != Z_OK) {
    report("deflateEnd", stream);
    return 0;
  }
  job->result = pipe.written;
  return 1;
}

// Inflates; memory sides are handed to zlib whole (a memory source in one piece, a memory
// destination as the output buffer itself, bounded by its capacity), sparing the piece copies,
// while read and write functions move 1024-byte pieces.
int32_t vlibZipDecompress(vlibZipJob* job) {
  z_stream stream = newStream();
  if (inflateInit(&stream) != Z_OK) {
    report("inflateInit", stream);
    return 0;
  }
  Pipe pipe(job);
  bool memoryIn = !job->read, memoryOut = !job->write;
  uint8_t in[kPiece], out[kPiece];
  if (memoryIn) {
    stream.next_in = const_cast<Bytef*>(pipe.source);
    stream.avail_in = uInt(pipe.sourceLeft > 0 ? pipe.sourceLeft : 0);
  }
  if (memoryOut) {
    stream.next_out = pipe.destination;
    stream.avail_out = pipe.destination && job->destinationSize > 0 ? uInt(job->destinationSize) : 0;
  } else {
    stream.next_out = out;
    stream.avail_out = kPiece;
  }
  for (;;) {
    if (stream.avail_in == 0 && !memoryIn) {
      int32_t n = pipe.read(in);
      stream.next_in = in;
      stream.avail_in = uInt(n > 0 ? n : 0);
    }
    int r = inflate(&stream, Z_NO_FLUSH);
    if (r == Z_STREAM_END) break;
    if (r != Z_OK) {
      if (memoryOut && stream.avail_out == 0) std::fprintf(stderr, "Write error\n");
      else report("inflate", stream);
      inflateEnd(&stream);
      return 0;
    }
    if (!memoryOut && stream.avail_out == 0) {
      if (!pipe.write(out, kPiece)) return inflateEnd(&stream), 0;
      stream.next_out = out;
      stream.avail_out = kPiece;
    }
  }
  if (memoryOut) {
    pipe.written = int32_t(stream.total_out);
  } else {
    int32_t rest = kPiece - int32_t(stream.avail_out);
    if (rest > 0 && !pipe.write(out, rest)) return inflateEnd(&stream), 0;
  }
  if (inflateEnd(&stream) != Z_OK) {
    report("inflateEnd", stream);
    return 0;
  }
  job->result = pipe.written;
  return 1;
}
