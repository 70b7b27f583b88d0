// The module's scene factories over a package image.
#pragma once

#include <cstdint>

#include "table/mahjong/app/mahjong_app.h"

MahjongScenes MahjongModuleScenes(const uint8_t* packageStart, const uint8_t* packageEnd);
