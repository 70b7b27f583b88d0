// The table-tennis scene: its two lights, the six models with the players' swing motions, the
// camera presets, and the per-frame placing and showing of the objects.
#pragma once

void createTableLights();
void releaseTableLights();
void clearTableModels();
void loadTableModels();
void addTableModels();
void deleteTableModels();
void setPlayerMotion(int player, int m);
void placeTableCamera(int id);
void PLplaceObjects();
void updateTableVisibility();
