// Module runs that open the room link bind the layer's UDP ports on 127.0.0.1; runs in parallel
// (other tests, other build trees) would take each other's ports, and a link that cannot bind
// ends the room screen before its first frame. Each such run takes a free port base first.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/net/tests/free_ports.h"

namespace krakel_rooms {

// Sets the port base the module runs started after it inherit; false when none was free.
inline bool UseFreePorts() {
  const int base = net_test::FreePortBase({0, 1, 4654, 6000, 7000}, 1);
  if (base <= 0) return false;
  setenv("COLLECTION_NET_PORT_BASE", std::to_string(base).c_str(), 1);
  return true;
}

}  // namespace krakel_rooms
