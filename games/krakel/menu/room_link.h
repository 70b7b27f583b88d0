// The action game's room link: the ad-hoc port the room screens open as host or client, on which
// the versus screens and battles of the room then run.
#pragma once

#include <cstdint>

#include "engine/net/vnetlink.h"

constexpr int kRoomMaxMembers = 5;
constexpr int kRoomNameBytes = 16;  // a player's name record as it travels (Shift-JIS)
constexpr int kRoomMaxAnte = 3;

// The port of the open room, null while no link is up.
extern vnetPort* gRoomPort;
// Opens the link as host of a room with `ante` (advertising the player's name, member count 1 and
// limit 5) or as a client; false when the layer refuses, with the port released again.
bool RoomLinkStart(bool host, int ante);
// Ends the link and releases the port (nothing without one).
void RoomLinkEnd();
