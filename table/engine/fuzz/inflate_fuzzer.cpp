// Inflates the input into buffers of fixed capacities, as a zlib stream and as raw DEFLATE data,
// and checks the raw decoding against zlib's: the same acceptance, bytes and end of the stream.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "table/engine/io/inflate.h"
#include "table/engine/tests/deflate_streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const inflatetest::Bytes input(data, data + size);
  for (uint32_t capacity : {0u, 1u, 300u, 65536u}) {
    std::vector<uint8_t> out(capacity);  // exactly the capacity, so a write past it is caught
    uint32_t trailer;
    InflateZlib(out.data(), capacity, input.data(), uint32_t(size), &trailer);

    const uint8_t* next = nullptr;
    int written = InflateRaw(out.data(), capacity, input.data(), uint32_t(size), &next);
    inflatetest::ZlibRawResult zlib = inflatetest::ZlibInflateRaw(input, capacity);
    if ((written >= 0) != zlib.ok) __builtin_trap();
    if (written >= 0 && (size_t(written) != zlib.out.size() || size_t(next - input.data()) != zlib.consumed ||
                         !std::equal(zlib.out.begin(), zlib.out.end(), out.begin())))
      __builtin_trap();
  }
  return 0;
}
