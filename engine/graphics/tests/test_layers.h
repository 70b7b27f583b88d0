// Two real 2D layers for tests that record the layers' drawing calls through link-time wraps: the
// calls are recorded by the layer's address, but a member call still needs a real object (the
// sanitizer build checks the type of the object behind the pointer). Made once, kept for the run.
#pragma once

#include "engine/graphics/v2dbase.h"

namespace test_layers {

inline vlib::graphics::v2dBase* Layer(int n) {
  static vlib::graphics::v2dBase* const layers[2] = {new vlib::graphics::v2dBase(),
                                                     new vlib::graphics::v2dBase()};
  return layers[n];
}

}  // namespace test_layers
