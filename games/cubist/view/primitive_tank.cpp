/*
 * Records drawing commands in one byte buffer and their vertex and colour data in a second, then
 * replays the two in step when Draw runs. An appender writes a 4-byte command word and, except for
 * the reset command, a payload whose size Draw works out from that word; the two must agree,
 * because nothing else marks where a record ends. Draw walks the commands from the start and moves
 * payloadCursor past each payload, while BindTexture splits the output into segments. Replaying
 * does not empty the buffers, so the same picture is drawn again until Reset is called.
 */
#include "games/cubist/view/primitive_tank.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/graphics/v3dpackage.h"
#include "engine/graphics/v3dworld.h"
#include "engine/qmx/qmxprim.h"
#include "engine/qmx/qmxstate.h"

namespace vlib::graphics {

namespace {

constexpr std::uint32_t kStep = 1024;  // bytes a buffer grows by

// Clamps each channel to 0..1 and rounds it to a byte, the first channel lowest: 0.5 becomes 128,
// and {0, 0, 1, 0} becomes 0x00FF0000.
std::uint32_t Packed(const float* c) {
  auto byte = [](float v) { return std::uint32_t(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f); };
  return byte(c[0]) | byte(c[1]) << 8 | byte(c[2]) << 16 | byte(c[3]) << 24;
}

}  // namespace

vlibByteBuffer::vlibByteBuffer() { Grow(); }

vlibByteBuffer::~vlibByteBuffer() { delete[] data; }

void vlibByteBuffer::Grow() {
  std::uint8_t* bigger = new (std::nothrow) std::uint8_t[capacity + kStep];
  // A failed allocation leaves the buffer as it was, and the unchanged capacity is how Append
  // notices.
  if (!bigger) return;
  if (data) std::memcpy(bigger, data, used);
  delete[] data;
  data = bigger;
  capacity += kStep;
}

// With 1000 of 1024 bytes used, 64 more do not fit in the 24 left, so one step takes the capacity
// to 2048 and used ends at 1064. On failure the contents stay as they were and false comes back.
bool vlibByteBuffer::Append(const void* bytes, std::uint32_t size) {
  // An item larger than the free room plus one step grows the buffer until it fits.
  while (capacity - used < size) {
    const std::uint32_t before = capacity;
    Grow();
    if (capacity == before) return false;
  }
  std::memcpy(data + used, bytes, size);
  used += size;
  return true;
}

// Forgets the contents but keeps the memory for the next recording.
void vlibPrimitiveTank::Reset() {
  commands.used = 0;
  payload.used = 0;
}

int vlibPrimitiveTank::AddStrip(const StripRecord& r) {
  if (r.count <= 0 || !r.vertices || !r.colours) return 0;
  // The count sits in the upper 16 bits and the command in the lower, so it must fit 16 bits. Four
  // vertices give 4 * 65536 + 6 = 262150 and 128 bytes of payload, positions first.
  const std::uint32_t command = std::uint32_t(r.count) * 65536 + kStrip;
  const std::uint32_t bytes = std::uint32_t(r.count) * 16;
  commands.Append(&command, 4);
  payload.Append(r.vertices, bytes);
  payload.Append(r.colours, bytes);
  return 1;
}

void vlibPrimitiveTank::AddReset() {
  const std::uint32_t command = kReset;
  commands.Append(&command, 4);
}

void vlibPrimitiveTank::AddRaw(Command command, const void* record) {
  // Strips and resets are refused here, since kPayload has no size for them.
  if (command > kPoint) return;
  const std::uint32_t word = command;
  commands.Append(&word, 4);
  payload.Append(record, kPayload[command]);
}

void vlibPrimitiveTank::AddPoint(const float colour[4], float x, float y) {
  const float record[8] = {x, y, 0, 0, colour[0], colour[1], colour[2], colour[3]};
  AddRaw(kPoint, record);
}

void vlibPrimitiveTank::AddLine(const float colour[4], float x0, float y0, float x1, float y1) {
  const float record[12] = {x0, y0, 0, 0, x1, y1, 0, 0, colour[0], colour[1], colour[2], colour[3]};
  AddRaw(kLine, record);
}

void vlibPrimitiveTank::AddRect(const float colour[4], float x0, float y0, float x1, float y1) {
  const float record[12] = {x0, y0, 0, 0, x1, y1, 0, 0, colour[0], colour[1], colour[2], colour[3]};
  AddRaw(kSprite, record);
}

void vlibPrimitiveTank::AddRectOutline(const float colour[4], float x0, float y0, float x1, float y1) {
  AddLine(colour, x0, y0, x1, y0);
  AddLine(colour, x1, y0, x1, y1);
  AddLine(colour, x0, y1, x1, y1);
  AddLine(colour, x0, y0, x0, y1);
}

void vlibPrimitiveTank::OpenSegment(int mode, float depth) {
  vlibQmxBeginSegment(mode, nullptr, depth);
}

void vlibPrimitiveTank::WriteDrawState() { vlibQmxWriteDrawState(std::uint32_t(GetDrawKind()), drawStateFlags, depthTest); }

void vlibPrimitiveTank::BindTexture(int index) {
  // A boundTexture of -12 means nothing has been bound in this Draw, so the first untextured bind
  // passes this test and opens a segment. Later ones return at once while no texture is bound.
  if (index == boundTexture || (index < 0 && !textureState && boundTexture != -12)) return;
  vlibQmxEndSegment();
  boundTexture = index;
  textureState = index >= 0 ? vlibQmxUseState(vlibQmxGetRenderList(), &index, 1, 0, 0.0f) : nullptr;
  OpenSegment(segmentMode, viewDepth_);
  // Written again for the new segment, and before the texture commands.
  WriteDrawState();
  if (index >= 0 && textureState) {
    vlibQmxSetWritePointer(qmxEmitMeshTexture(vlibQmxGetWritePointer(), vlibQmxGetContext(), textureState, 0));
  }
}

void vlibPrimitiveTank::Draw() {
  if (commands.used == 0) return;
  payloadCursor = 0;
  boundTexture = -12;
  textureState = nullptr;
  v3dWorld* world = v3dCurrentWorld();
  if (!world) return;
  world->EnsureLayer(priority_);
  BindTexture(-1);
  for (std::uint32_t at = 0; at + 4 <= commands.used; at += 4) {
    std::uint32_t command;
    std::memcpy(&command, commands.data + at, 4);
    const std::uint8_t* record = payload.data + payloadCursor;
    qmxWord* w = vlibQmxGetWritePointer();
    if ((command & 0xFFFF) == kStrip && command >= 65536) {
      const int count = int(command >> 16);
      BindTexture(-1);
      // Fetched again, because BindTexture may have closed the segment and written commands since
      // the pointer was read.
      w = vlibQmxGetWritePointer();
      if (w) {
        w = qmxDrawStrip3D(w, count, reinterpret_cast<const qmxVector*>(record), nullptr,
                           reinterpret_cast<const qmxVector*>(record + count * 16), nullptr, nullptr,
                           false, nullptr);
      }
      // Moves on even when nothing was drawn, or the next record would be read from the wrong
      // place.
      payloadCursor += std::uint32_t(count) * 32;
    } else if (command == kReset) {
      vlibQmxWriteDrawState(2, 15, 0);
      vlibQmxWriteDrawState(17, 0, 0);
      w = vlibQmxGetWritePointer();
      const qmxVector corners[2] = {{0, 0, 0, 1}, {480, 272, 0, 1}};
      const float blue[4] = {0, 0, 1.0f, 0};
      if (w) w = qmxDrawSprite2D(w, corners, Packed(blue));
      vlibQmxSetWritePointer(w);
      // The two states written above belong to the full-screen sprite, so the tank's own is put
      // back for the commands that follow. A reset has no payload, so the cursor stays.
      WriteDrawState();
      continue;
    } else if (command <= kPoint) {
      const float* f = reinterpret_cast<const float*>(record);
      const qmxVector points[3] = {{f[0], f[1], f[2], f[3]}, {f[4], f[5], f[6], f[7]}, {f[8], f[9], f[10], f[11]}};
      if (w) {
        // The colour follows the corners, four floats each: after one for a point, two for a line
        // or sprite, three for a triangle.
        switch (command) {
          case kPoint: w = qmxDrawPoint2D(w, &points[0], Packed(f + 4)); break;
          case kLine: w = qmxDrawLine2D(w, points, Packed(f + 8)); break;
          case kSprite: w = qmxDrawSprite2D(w, points, Packed(f + 8)); break;
          case kTriangle: w = qmxDrawTriangle2D(w, points, Packed(f + 12)); break;
          default: break;  // textured records come with their texture state
        }
      }
      payloadCursor += kPayload[command];
    } else {
      std::abort();  // only the appenders write commands
    }
    vlibQmxSetWritePointer(w);
  }
  vlibQmxEndSegment();
}

}  // namespace vlib::graphics
