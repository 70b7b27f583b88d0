// The bowling module's world: the engine host of the play flow, the display's canvas on the
// module's picture sheet, the lane, ball, five characters, ten pins and arrow models with their
// motions, the two camera placements, the play scene's record and the per-frame model step.
#pragma once

void initBowlingObjects();
void PLsetMode();
void loadBowlingModels();
void attachBowlingModels();
void releaseBowlingModels();
void updateBowlingModels();
void setLaneCamera();
void setBallChaseCamera();
