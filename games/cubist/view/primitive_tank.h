// A scene frame that records immediate primitives (points, lines, sprites, triangles and
// coloured vertex strips) into two growable byte buffers and replays them when the world draws
// it: the cube puzzle's flat quads that have no model (the backdrop, its extension, the border).
#pragma once

#include <cstdint>

#include "engine/graphics/v3dframe.h"

struct qmxRenderState;

namespace vlib::graphics {

// A growable byte array: it grows in 1024-byte steps (more when one item needs it) and never
// shrinks.
struct vlibByteBuffer {
  std::uint8_t* data = nullptr;
  std::uint32_t used = 0;      // bytes
  std::uint32_t capacity = 0;  // bytes
  std::uint32_t alignment = 0;

  vlibByteBuffer();
  ~vlibByteBuffer();
  void Grow();
  bool Append(const void* bytes, std::uint32_t size);
};

class vlibPrimitiveTank : public v3dFrame {
 public:
  enum Command : std::uint32_t {
    kTriangle = 0, kTexturedTriangle = 1, kSprite = 2, kTexturedSprite = 3, kLine = 4,
    kPoint = 5, kStrip = 6, kReset = 10
  };
  // Payload bytes of commands 0..5.
  static constexpr std::uint32_t kPayload[6] = {64, 128, 48, 96, 48, 32};

  struct StripRecord {
    std::int32_t count;
    const float* vertices;  // count x 4 floats
    const float* colours;   // count x 4 floats
  };

  const char* GetClassName() const override { return "vlibPrimitiveTank"; }
  void Draw() override;

  void Reset();
  int AddStrip(const StripRecord& record);
  void AddReset();
  void AddPoint(const float colour[4], float x, float y);
  void AddLine(const float colour[4], float x0, float y0, float x1, float y1);
  void AddRect(const float colour[4], float x0, float y0, float x1, float y1);
  void AddRectOutline(const float colour[4], float x0, float y0, float x1, float y1);
  // Appends a command of 0..5 with the caller's record of its payload size.
  void AddRaw(Command command, const void* record);
  void BindTexture(int index);
  void OpenSegment(int mode, float depth);

  vlibByteBuffer commands;
  vlibByteBuffer payload;
  std::int32_t segmentMode = 2;
  std::uint32_t drawStateFlags = 0;
  std::int32_t depthTest = 1;
  std::uint32_t payloadCursor = 0;
  std::int32_t boundTexture = -12;
  qmxRenderState* textureState = nullptr;

 private:
  void WriteDrawState();
};

}  // namespace vlib::graphics
