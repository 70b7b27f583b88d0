// The number puzzle's two-screen controls scene (scene 3).
#pragma once

void enterDigitoControlsScene();
