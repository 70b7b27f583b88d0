/*
 * Serialises a Resource into one little-endian block: a 16-byte header, tagged chunks, then the
 * body if it is inline. write() picks the chunks that have something to say and hands chunk() an
 * entry function for each. That function returns the chunk's fixed-size table and fills an Area
 * with the strings and records the table points at. Offsets count from the start of the block and
 * are worked out before the bytes reach the output, so chunks have to be appended one after
 * another to the same vector that already holds the header.
 */
#include "tools/tnxd/tnxdwriter.h"

#include <algorithm>
#include <cstring>

namespace tnxd {
namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
// Overwrites four bytes in place, which must already exist in the vector.
void set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The area behind the chunks: records and strings, addressed by offsets from the block start.
struct Area {
  // Block offset that bytes[0] will have once the chunk is appended.
  uint32_t base;
  std::vector<uint8_t> bytes;
  uint32_t here() const { return base + static_cast<uint32_t>(bytes.size()); }
  uint32_t string(const std::string& s) {
    // Zero can stand for no name because the block's own tag occupies offset 0, so no string lands
    // there.
    if (s.empty()) return 0;
    const uint32_t at = here();
    bytes.insert(bytes.end(), s.begin(), s.end());
    bytes.push_back(0);
    return at;
  }
};

// One chunk: its entries, then the records and strings they point at, padded to four bytes.
template <typename Entries>
void chunk(std::vector<uint8_t>& out, const char* id, size_t count, uint32_t entrySize, Entries entries) {
  const uint32_t start = static_cast<uint32_t>(out.size());
  // Predicts where the area will land: after 16 bytes of chunk header and the table. With one
  // 56-byte wave entry in a chunk starting at 16, base is 16 + 16 + 56 = 88. The entry function
  // must therefore emit exactly count * entrySize bytes, or its offsets all miss.
  Area area{start + 16 + static_cast<uint32_t>(count) * entrySize, {}};
  const std::vector<uint8_t> table = entries(area);
  while (area.bytes.size() % 4 != 0) area.bytes.push_back(0);
  out.insert(out.end(), id, id + 4);
  // Counts what follows this word's own field: two words, table and padded area. One wave named
  // "ab" gives 8 + 56 + 4 = 68, so the chunk takes 76 bytes with its tag and size.
  put32(out, static_cast<uint32_t>(8 + table.size() + area.bytes.size()));
  put32(out, 0);
  put32(out, static_cast<uint32_t>(count));
  out.insert(out.end(), table.begin(), table.end());
  out.insert(out.end(), area.bytes.begin(), area.bytes.end());
}

// The fields of an entry must add up to the 56 bytes that write() passes for this chunk.
std::vector<uint8_t> waveEntries(const Resource& r, Area& area) {
  std::vector<uint8_t> e;
  for (const Wave& w : r.waves) {
    put32(e, w.flags);
    put32(e, area.string(w.name));
    e.push_back(static_cast<uint8_t>(w.kind));
    e.push_back(static_cast<uint8_t>(w.channels));
    put16(e, 0);
    put32(e, w.rate);
    put32(e, w.bitRate);
    put32(e, w.streamSize);
    put16(e, static_cast<uint16_t>(w.leftGain));
    put16(e, static_cast<uint16_t>(w.rightGain));
    put32(e, static_cast<uint32_t>(w.firstSample));
    put32(e, static_cast<uint32_t>(w.endSample));
    put32(e, static_cast<uint32_t>(w.loopStart));
    put32(e, static_cast<uint32_t>(w.loopEnd));
    put32(e, w.waveSize);
    put32(e, w.voiceOffset[0]);
    put32(e, w.voiceOffset[1]);
  }
  return e;
}

void region(std::vector<uint8_t>& out, const Region& g, uint32_t name) {
  put32(out, g.flags);
  put32(out, name);
  // The record states its own length, so the zero bytes appended at the end for extra must match
  // this sum.
  put32(out, 56 + g.extra);
  out.push_back(static_cast<uint8_t>(g.priority));
  out.push_back(static_cast<uint8_t>(g.group));
  out.push_back(g.stealMode);
  out.push_back(g.limit);
  out.insert(out.end(), 8, 0);
  out.push_back(static_cast<uint8_t>(g.lowKey));
  out.push_back(static_cast<uint8_t>(g.highKey));
  put16(out, 0);
  out.push_back(g.rootKey);
  out.push_back(static_cast<uint8_t>(g.fineTune));
  put16(out, static_cast<uint16_t>(g.pitchFactor));
  put16(out, static_cast<uint16_t>(g.volumeOrLeft));
  put16(out, static_cast<uint16_t>(g.panOrRight));
  put16(out, static_cast<uint16_t>(g.dry));
  put16(out, static_cast<uint16_t>(g.wet));
  put32(out, g.envelope1);
  put32(out, g.envelope2);
  out.push_back(g.levelMode);
  out.push_back(g.passedOn);
  out.push_back(g.bendDown);
  out.push_back(g.bendUp);
  put32(out, g.wave);
  out.insert(out.end(), g.extra, 0);
}

std::vector<uint8_t> regionEntries(const Resource& r, Area& area) {
  std::vector<uint8_t> e;
  for (const auto& set : r.regionSets) {
    // The set's names all go into the area first, so its records then lie back to back and one
    // offset with a count reaches them. Writing a name between two records would break that.
    std::vector<uint32_t> names;
    for (const Region& g : set) names.push_back(area.string(g.name));
    put32(e, static_cast<uint32_t>(set.size()));
    put32(e, set.empty() ? 0 : area.here());
    for (size_t i = 0; i < set.size(); ++i) region(area.bytes, set[i], names[i]);
  }
  return e;
}

std::vector<uint8_t> sequenceEntries(const Resource& r, Area& area) {
  std::vector<uint8_t> e;
  for (const auto& set : r.sequenceSets) {
    // Sequence records differ in length, so each start is remembered and listed after the set's
    // records. The table entry points at that list's header, a zero word and the count, which an
    // empty set gets too.
    std::vector<uint32_t> records;
    for (const Sequence& q : set) {
      const uint32_t name = area.string(q.name);
      records.push_back(area.here());
      put32(area.bytes, 0);
      put32(area.bytes, name);
      area.bytes.insert(area.bytes.end(), q.data.begin(), q.data.end());
    }
    put32(e, area.here());
    put32(area.bytes, 0);
    put32(area.bytes, static_cast<uint32_t>(set.size()));
    for (uint32_t at : records) put32(area.bytes, at);
  }
  return e;
}

std::vector<uint8_t> markerEntries(const Resource& r, Area& area) {
  std::vector<uint8_t> e;
  for (const Wave& w : r.waves) {
    // Names come before the records here as well, keeping the 12-byte marker records contiguous. A
    // wave without markers still gets an entry, so entry n belongs to wave n.
    std::vector<uint32_t> names;
    for (const Marker& m : w.markers) names.push_back(area.string(m.name));
    put32(e, static_cast<uint32_t>(w.markers.size()));
    put32(e, w.markers.empty() ? 0 : area.here());
    for (size_t i = 0; i < w.markers.size(); ++i) {
      put32(area.bytes, names[i]);
      put32(area.bytes, w.markers[i].position);
      put32(area.bytes, w.markers[i].value);
    }
  }
  return e;
}

std::vector<uint8_t> surroundEntries(const Resource& r, Area& area) {
  std::vector<uint8_t> e;
  for (const Wave& w : r.waves) {
    put32(e, static_cast<uint32_t>(w.surround.size()));
    // These 8-byte records hold no strings, so they can go straight into the area.
    put32(e, w.surround.empty() ? 0 : area.here());
    for (const Surround& s : w.surround) {
      area.bytes.push_back(static_cast<uint8_t>(s.a));
      area.bytes.push_back(static_cast<uint8_t>(s.b));
      put16(area.bytes, static_cast<uint16_t>(s.c));
      put16(area.bytes, static_cast<uint16_t>(s.d));
      put16(area.bytes, static_cast<uint16_t>(s.e));
    }
  }
  return e;
}

std::vector<uint8_t> nameEntries(const Resource& r, Area& area) {
  std::vector<Name> sorted = r.names;
  // Sorts a copy, since the resource is const, by unsigned byte value as strcmp does. Equal names
  // keep the order they were given in.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Name& a, const Name& b) {
    return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
  });
  std::vector<uint8_t> e;
  for (const Name& n : sorted) {
    put32(e, n.packed);
    put32(e, area.string(n.name));
  }
  return e;
}

// One wave with markers is enough to bring in the chunk, which then covers all the waves.
bool anyMarkers(const Resource& r) {
  return std::any_of(r.waves.begin(), r.waves.end(), [](const Wave& w) { return !w.markers.empty(); });
}
bool anySurround(const Resource& r) {
  return std::any_of(r.waves.begin(), r.waves.end(), [](const Wave& w) { return !w.surround.empty(); });
}

}  // namespace

// The kind goes in the top four bits, the set in the next 12 and the key in the low 16:
// packRegion(3, 5) is 0x10030005. Higher bits of an argument are dropped, so set 4097 packs as set
// 1.
uint32_t packRegion(uint32_t set, uint32_t key) { return 1u << 28 | (set & 0xfff) << 16 | (key & 0xffff); }
uint32_t packSequence(uint32_t set, uint32_t sequence) { return 2u << 28 | (set & 0xfff) << 16 | (sequence & 0xffff); }
// A wave belongs to no set, so those bits stay clear: packWave(9) is 0x30000009.
uint32_t packWave(uint32_t wave) { return 3u << 28 | (wave & 0xffff); }

std::vector<uint8_t> write(const Resource& r) {
  std::vector<uint8_t> out{'T', 'N', 'X', 'D'};
  put32(out, 0);
  put32(out, 0);  // header size, set below
  // The top bit marks an inline body, leaving 31 bits for the size, so a body must stay below 2
  // GiB.
  put32(out, static_cast<uint32_t>(r.body.size()) | (r.inlineBody ? 0x80000000u : 0));
  // Binds the resource to an entry function, giving chunk() a callable that needs only the Area.
  const auto with = [&r](std::vector<uint8_t> (*entries)(const Resource&, Area&)) {
    return [&r, entries](Area& area) { return entries(r, area); };
  };
  if (!r.regionSets.empty()) chunk(out, "RGND", r.regionSets.size(), 8, with(regionEntries));
  if (!r.waves.empty()) chunk(out, "WAVE", r.waves.size(), 56, with(waveEntries));
  // The count is that of the waves, not of the waves with surround entries, to match the table's
  // one entry per wave.
  if (anySurround(r)) chunk(out, "WSUR", r.waves.size(), 8, with(surroundEntries));
  if (anyMarkers(r)) chunk(out, "WMRK", r.waves.size(), 8, with(markerEntries));
  if (!r.sequenceSets.empty()) chunk(out, "SEQD", r.sequenceSets.size(), 4, with(sequenceEntries));
  if (!r.names.empty()) chunk(out, "NAME", r.names.size(), 8, with(nameEntries));
  // Set once the chunks are in and before the body goes on, so it is also the offset of an inline
  // body.
  set32(out, 8, static_cast<uint32_t>(out.size()));
  if (r.inlineBody) out.insert(out.end(), r.body.begin(), r.body.end());
  return out;
}

}  // namespace tnxd
