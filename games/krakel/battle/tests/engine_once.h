// The engine's heap, drawing, text, 3D package and texture registry, started once per test program
// on the console's main thread: they stay up from one test to the next, as in a module's run.
#pragma once

#include "engine/graphics/v3dpackage.h"
#include "engine/graphics/v3dtext.h"
#include "engine/gu/vlibgu.h"
#include "engine/io/vlibtexture.h"
#include "engine/system/vxheap.h"

inline void KrakelEngineOnce() {
  static bool started = false;
  if (started) return;
  if (!vx::heap::IsInitialised()) vx::heap::Init();
  vlibGuInit();
  vlibTextInit();
  vlibQmxCreateContext();
  vlibTextureRegistryGet();
  started = true;
}
