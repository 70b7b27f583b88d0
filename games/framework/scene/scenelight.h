// The scene light of the block and shooting modules: the kit's light (the module's ambient preset)
// with one white directional light added, created once and shared by every model those games add.
#pragma once

namespace vlib::graphics {
class v3dLight;
}

extern vlib::graphics::v3dLight* fwSceneLight;  // null until created

// Creates the light unless it exists; the light.
vlib::graphics::v3dLight* createSceneLight();
void releaseSceneLight();
