// The check of a game-data record read from the Memory Stick. The record's fields index tables
// (part ids, kinds, characters, ranks), so a load accepts only a record whose every field is one
// the game itself can write; anything else is broken data and changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kKraSaveBytes = 1052;  // bytes of the stored record (the whole GameData)

// True when `size` is the record's size and every field is in range: a name with its terminator
// within 17 bytes, a stock of 0..9 per kind, flags of 0 or 1, worn part ids of 0..40 (0 and 0xff
// empty) each in the slot the part table gives, record characters 0..9 or 0xff, ranks up to 6,
// and versus counts that are not negative.
bool KraGameDataCheck(const std::uint8_t* bytes, std::size_t size);
