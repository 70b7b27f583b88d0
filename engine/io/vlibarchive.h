// Archives: one file holding a sorted directory of named entries, each stored as it is or
// compressed with LZSS, the whole file optionally scrambled with a phrase keystream.
#pragma once

#include <cstdint>

struct vlibDataRecord;

// In-memory directory entry: the on-disc entry with its offsets turned into addresses.
struct vlibArchiveEntry {
  const char* name;
  uint8_t* data;
  uint32_t size;  // stored bytes
  uint32_t user;  // free for the program; 0 after set-up
};

// Archive layout: a 16-byte header (magic, two kept words, entry count) in the place of entry 0,
// then 16-byte entries (name offset, data offset, size, user word) sorted by name.
inline constexpr uint8_t kVlibArchiveMagic[4] = {'V', 'O', 'R', 'N'};
inline constexpr int32_t kVlibArchiveEntryBytes = 16;
// A compressed entry begins with these two words, the packed length P and the unpacked size U.
inline constexpr uint32_t kVlibLzssMarker0 = 0xDEADBEEF;
inline constexpr uint32_t kVlibLzssMarker1 = 0xCAFECAFE;
inline constexpr int32_t kVlibLzssHeaderBytes = 16;
inline constexpr int32_t kVlibLzssRing = 4096;
inline constexpr int32_t kVlibLzssRingStart = 4078;

// Scrambling key: the phrase and the two addends, shared by the scrambler of the writers.
inline constexpr char kVlibScramblePhrase[] = "Lanterns drift over marshes";
inline constexpr int32_t kVlibScramblePhraseLength = 27;
inline constexpr uint8_t kVlibScrambleSeedAdd = 0x5b;
inline constexpr uint8_t kVlibScrambleStepAdd = 0x3d;
static_assert(sizeof kVlibScramblePhrase == kVlibScramblePhraseLength + 1);

// Tests whether data is a scrambled archive; if so descrambles it in place and returns 1.
int32_t vlibArchiveDescramble(uint8_t* data, int32_t size);

// Whether the data begins with the archive magic.
bool vlibArchiveHasMagic(const uint8_t* data, int32_t size);

// The number of entries n of an archive whose every count, offset, size and name lies inside
// the data (names terminated, compressed entries' streams inside their stored bytes); -1 when
// the data does not begin with the magic or its directory is damaged.
int32_t vlibArchiveCheck(const uint8_t* data, int32_t size);

// Whether stored bytes are a compressed entry; fills P and U when they are.
bool vlibLzssHeader(const uint8_t* stored, uint32_t size, uint32_t* packed, uint32_t* unpacked);

// Decodes at most packed - 1 stream bytes into at most unpacked bytes. Returns 0 when the
// stream asked to write past the unpacked size (it stops there), 1 otherwise. Bytes the stream
// does not reach are zero. Main thread only: the ring buffer is shared.
int32_t vlibLzssDecode(const uint8_t* source, uint8_t* destination, int32_t packed, int32_t unpacked);

// Directory set-up of a record (vlibfile.cpp); 0 when the data is a damaged archive.
int32_t vlibArchiveSetUp(vlibDataRecord* record);
int32_t vlibArchiveSetUpCaller(vlibDataRecord* record, const char* name, uint8_t* data, int32_t size,
                               bool callerOwned);

// Entry access on a ready record; an index outside the directory gives 0 or null.
uint32_t vlibArchiveStoredSize(vlibDataRecord* record, int32_t index);
uint32_t vlibArchiveSize(vlibDataRecord* record, int32_t index);
uint8_t* vlibArchiveData(vlibDataRecord* record, int32_t index);
const char* vlibArchiveName(vlibDataRecord* record, int32_t index);
bool vlibArchiveIsCompressed(vlibDataRecord* record, int32_t index);
uint32_t vlibArchiveGetUser(vlibDataRecord* record, int32_t index);
void vlibArchiveSetUser(vlibDataRecord* record, int32_t index, uint32_t value);

uint32_t vlibReadLe32(const uint8_t* p);
