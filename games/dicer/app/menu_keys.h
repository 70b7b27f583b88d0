// The menus' direction keys with auto-repeat, read from pad 0: a key answers on its press, 21
// frames later and every 13 frames after that while it stays held.
#pragma once

enum : int { kMenuKeyNone = 0, kMenuKeyUp = 1, kMenuKeyDown = 3 };

// UP gives kMenuKeyUp, DOWN kMenuKeyDown.
int MenuKeyRepeatV();
// RIGHT gives kMenuKeyUp, LEFT (which wins when both are held) kMenuKeyDown.
int MenuKeyRepeatH();
