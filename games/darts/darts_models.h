// The darts scene's models: board, background, the three darts of a turn (sharing the current
// player's dart model), the three gauge models and the opening camera motion; the module start
// state and the per-frame show or hide by the framework's 3D-visible flag.
#pragma once

namespace vlib::graphics {
class v3dCameraMotion;
}

extern vlib::graphics::v3dCameraMotion* dartsCameraMotion;  // until the first opening flight ends

void initDartsModule();
void clearDartsModels();
void loadDartsModels();
void addDartsModels();
void setDartsPlayer(int player);
void updateSceneModels();
void showDartModels();
void showMeterModels();
void hideDartModels();
void deleteDartsModels();
// The opening flight: attach and play the camera motion; at its end detach and release it.
void startCameraFlight();
void endCameraFlight();
// Points the module camera at the board from the throwing position.
void setDartsCamera();
