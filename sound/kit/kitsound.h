// The game kit's sound cues: a module's sound effects played and stopped by their index in its
// registered sound-effect table (entries are sound-bank handles).
#pragma once

void playSe(int index);
// Stops every play slot that is playing the entry's bank.
void stopSe(int index);
