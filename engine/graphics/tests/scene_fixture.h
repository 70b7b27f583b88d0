// A frame that records its draw calls into a shared log, for draw order tests.
#pragma once

#include <string>
#include <vector>

#include "engine/graphics/v3dframe.h"

struct DrawCall {
  std::string name;
  bool with;  // drawn through DrawWith
  int drawType;
  float alpha;
};

class RecordingFrame : public vlib::graphics::v3dFrame {
 public:
  RecordingFrame(std::vector<DrawCall>* log, const char* name, int priority, int drawType,
                 unsigned alphaByte, float depth = 0.0f)
      : log_(log) {
    SetName(name);
    priority_ = priority;
    SetDrawType(drawType);
    state_->colour = (state_->colour & 0x00FFFFFFu) | alphaByte << 24;
    viewDepth_ = depth;
  }
  // Keeps the depth the test gave it.
  void FrameUpdate() override { ++updates; }
  void Draw() override { log_->push_back({GetName(), false, GetDrawType(), 0.0f}); }
  void DrawWith(std::int32_t drawType, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                float alpha) override {
    log_->push_back({GetName(), true, drawType, alpha});
  }

  int updates = 0;

 private:
  std::vector<DrawCall>* log_;
};

inline std::vector<std::string> Names(const std::vector<DrawCall>& log) {
  std::vector<std::string> names;
  for (const DrawCall& call : log) names.push_back(call.name);
  return names;
}
