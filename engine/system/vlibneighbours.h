// What the engine's start-up, frame pacing and shutdown call in the other engine units (files,
// pictures, drawing, 3D package, text, sound, network, movies, scene objects). The file layer,
// pictures and textures, the graphics frame, the network modules and the movie stop flag are
// linked; the calls of the units that are not part of the build yet are declared here, with
// stand-ins in vlibneighbours.cpp.
#pragma once

#include "engine/gu/vlibgu.h"
#include "engine/io/vlibfile.h"
#include "engine/io/vlibpath.h"
#include "engine/io/vlibpicture.h"
#include "engine/io/vlibtexture.h"
#include "engine/io/vlibumd.h"
#include "engine/movie/vlibmpeg.h"
#include "engine/net/vnet.h"

// 3D package context and text.
void vlibQmxCreateContext();
void vlibQmxDestroyContext();
void vlibTextInit();
void vlibTextTerm();

// Sound.
void vlibSoundInit();
void vlibSoundUpdate();
void vlibSoundShutdown();

// Scene objects.
int vlibObjManUpdateAll();
