// The network layer's calls made by the engine's start-up and shutdown.
#pragma once

int vnetLoadModules();
void vnetShutdown();
