#include "games/dicer/field/tests/harness.h"
