// The scripted partner port's record of the last port made, for the tests of the versus screens.
#include "games/framework/tests/net_fake.h"

fwnettest::FakePort* fwnettest::FakePort::last = nullptr;
