// The cube puzzle's save record on the Memory Stick: the automatic load at start-up and the
// automatic save after a game and on leaving.
#pragma once

void cubist_load();
void CubistSave(int mode);
void CubistApplyVolumes();
