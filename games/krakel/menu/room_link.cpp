// The room link's start and end; see room_link.h.
#include "games/krakel/menu/room_link.h"

#include "games/krakel/battle/btl_net.h"
#include "platform/kernel/log.h"

vnetPort* gRoomPort = nullptr;

// The room's port is the battle's network object, so that the battles of the series run on the
// link the room was formed on.
bool RoomLinkStart(bool host, int ante) {
  RoomLinkEnd();
  vnet_Initialize(host ? 1 : 0, ante);
  gRoomPort = NetPort();
  if (gRoomPort != nullptr && NetRoomMade()) return true;
  platform::logf("krakel: room link refused (%s)", host ? "host" : "client");
  RoomLinkEnd();
  return false;
}

void RoomLinkEnd() {
  NetTerminate();
  gRoomPort = nullptr;
}
