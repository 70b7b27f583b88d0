// A quit while the block game starts: the engine's start-up returns to the module with the quit flag
// raised instead of ending the program.
#include <gtest/gtest.h>

#include "engine/system/tests/startup_quit.h"

TEST(Startup, QuitWhileStartingReturnsToTheModule) { startup_quit::ExpectQuitReturnsToTheCaller(); }
