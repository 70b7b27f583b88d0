// The block and shooting scene light: the kit's light (the module's ambient preset) alone leaves
// their models flat, so one directional light from above and in front adds shading.
#include "games/framework/scene/scenelight.h"

#include "engine/graphics/v3dlight.h"
#include "engine/graphics/vlibobject.h"
#include "engine/kit/kitgame.h"

vlib::graphics::v3dLight* fwSceneLight = nullptr;

vlib::graphics::v3dLight* createSceneLight() {
  if (fwSceneLight != nullptr) return fwSceneLight;
  fwSceneLight = new vlib::graphics::v3dLight(0);
  fwSceneLight->Init();
  fwSceneLight->SetPreset(kitGame().lightPreset);
  const float direction[4] = {50, -70, -30, 1}, colour[4] = {0.8f, 0.8f, 0.8f, 1};
  fwSceneLight->AddDirectionalLight(direction, colour);
  return fwSceneLight;
}

void releaseSceneLight() {
  if (fwSceneLight != nullptr) vlibObjectRelease(fwSceneLight);
  fwSceneLight = nullptr;
}
