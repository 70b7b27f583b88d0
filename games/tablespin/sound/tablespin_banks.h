// The table-tennis module's sound banks by name: the fifteen effects in the order of the module's
// effect table (effect n plays bank n), then its one tune. The module loads them and the disc's
// generator writes them, so both read this list.
#pragma once

constexpr int kTsSeBankCount = 15;
constexpr const char* kTsSeBanks[kTsSeBankCount] = {"ppse01", "ppse02", "ppse08", "ppse09", "ppse10",
                                                    "ppse11", "ppse12", "ppse13", "ppse14", "ppse15",
                                                    "ppse16", "ppse17", "ppse04", "ppse05", "ppse07"};
constexpr const char* kTsBgmBank = "ppbgm01";
