// Drawables of the low-level layer and the lists that hold them: the draw queue, filled again
// every frame and drawn in three layer bands (0..99 back 2D, 100..65434 3D, 65435.. front 2D) in
// queue order, and the registry of live drawables.
#pragma once

#include <cstdint>

#include "engine/system/vxstring.h"

namespace vx::gu {

constexpr std::uint16_t kLayerFirst3d = 100;
constexpr std::uint16_t kLayerFirstFront = 65435;

class Visible {
 public:
  Visible(const char* name, std::uint16_t layer);
  virtual ~Visible();
  Visible(const Visible&) = delete;
  Visible& operator=(const Visible&) = delete;

  virtual void Prepare() {}
  virtual void Draw() = 0;
  virtual void Dump(int, int) {}

  void SetName(const char* name);
  bool IsNamed(const char* path) const;

  vx::String name;
  std::uint16_t layer;
  std::uint8_t visible = 1;
  std::uint32_t depth = 0;
};

class VisibleList {
 public:
  constexpr VisibleList() = default;
  ~VisibleList() { Release(); }
  VisibleList(const VisibleList&) = delete;
  VisibleList& operator=(const VisibleList&) = delete;

  void Release();
  void Clear();
  // The entry that now holds the drawable, or null when the list cannot grow.
  Visible** Add(Visible* visible);
  void Remove(Visible* visible);
  void Prepare();
  void DrawBack();
  void DrawMiddleAndFront();

  Visible** entries = nullptr;
  std::uint32_t capacity = 0;
  std::uint32_t used = 0;
  std::uint32_t hint = 0;
};

class Callbacker : public Visible {
 public:
  Callbacker(const char* name, std::uint16_t layer) : Visible(name, layer) {}
  void SetCallback(void (*fn)(void*), void* data) {
    callback = fn;
    userData = data;
  }
  void Draw() override;

  void (*callback)(void*) = nullptr;
  void* userData = nullptr;
};

// The engine's draw queue and the registry of live drawables.
VisibleList& DrawQueue();
VisibleList& LiveVisibles();

}  // namespace vx::gu

// Queues a drawable for the coming frame.
void vlibGuQueueVisible(vx::gu::Visible* visible);
