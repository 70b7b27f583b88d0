/*
 * Checks the reader of sound resources on blocks built in memory: lookups on a good block, refusal
 * of damaged ones, and the life of a slot from open to close. Tests start from one sample resource
 * and either query it, change the description before writing it, or overwrite single words of the
 * finished block. A resource keeps referring to the block it was opened on, so that block has to
 * outlive it. Damage to the header makes the open fail, while wave data outside the body only
 * makes that wave unavailable.
 */
#include "sound/tonx/tonxres.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sound/tonx/tests/tonx_fixtures.h"
#include "sound/tonx/tests/tonx_test_support.h"
#include "sound/tonx/tonxsnd.h"

namespace {

// Gives each test four resource slots and a freshly written sample block that it may damage.
class TonxRes : public TonxFixture {
 protected:
  void SetUp() override {
    start("tonx-res-nslot=4");
    block = tnxd::write(sampleResource());
  }
  int open() { return tonxResOpen(block.data(), static_cast<uint32_t>(block.size())); }

  std::vector<uint8_t> block;
};

TEST_F(TonxRes, OpensAValidBlockAndAnswersLookups) {
  const int id = open();
  ASSERT_GE(id, 0);
  EXPECT_EQ(tonxResGetWaveCount(id), 2);
  // A bank entry that has not been set refers to the resource itself.
  EXPECT_EQ(tonxResGetBank(id, 2), id);
  EXPECT_EQ(tonxResGetCategory(id), 0);

  tonxResWaveInfo info{};
  ASSERT_EQ(tonxResGetWaveInfo(id, 0, &info), 1);
  EXPECT_EQ(info.kind, 3);
  EXPECT_EQ(info.rate, 22050);
  EXPECT_EQ(info.length, 800);   // loops: loop end - first sample
  EXPECT_EQ(info.loopStart, 200);
  ASSERT_EQ(tonxResGetWaveInfo(id, 1, &info), 1);
  EXPECT_EQ(info.length, 50000);
  EXPECT_EQ(info.loopStart, -1);
  EXPECT_EQ(info.bitRate, 132);
  // The sample has two waves, so index 2 is the first one outside.
  EXPECT_EQ(tonxResGetWaveInfo(id, 2, &info), 0);
  EXPECT_TRUE(tonxResIsWaveLoop(id, 0));
  EXPECT_FALSE(tonxResIsWaveLoop(id, 1));

  const tonxResBody* body = nullptr;
  const uint8_t* wave = tonxResFindWave(id, 0, &body);
  ASSERT_NE(wave, nullptr);
  EXPECT_EQ(body->source, TONX_BODY_MEMORY);
  // The inline body begins right behind the header in the caller's own block, so it is used in
  // place and not copied.
  EXPECT_EQ(body->address, block.data() + tonxResGetHeaderSize(block.data()));
  EXPECT_EQ(tonxResReadWave(wave).waveSize, 1024u);

  tonxResMarker marker{};
  EXPECT_EQ(tonxResGetWaveMarkerCount(id, 0), 2);
  ASSERT_EQ(tonxResGetWaveMarkerInfo(id, 0, 1, &marker), 1);
  EXPECT_STREQ(marker.name, "m1");
  EXPECT_EQ(marker.position, 500u);
  EXPECT_EQ(marker.value, 8u);
  EXPECT_EQ(tonxResGetWaveMarkerInfo(id, 0, 2, &marker), 0);
  EXPECT_EQ(tonxResGetWaveMarkerCount(id, 1), 0);
  tonxResSurround surround{};
  ASSERT_EQ(tonxResGetWaveSurroundInfo(id, 0, 0, &surround), 1);
  EXPECT_EQ(surround.b, -2);
  EXPECT_EQ(surround.e, 5);

  // Set -1 asks for the number of sequence sets; a real set number asks for the sequences in that
  // set.
  EXPECT_EQ(tonxResGetSeqCount(id, -1), 1);
  EXPECT_EQ(tonxResGetSeqCount(id, 0), 2);
  EXPECT_EQ(tonxResGetSeqCount(id, 1), 0);
  ASSERT_NE(tonxResFindSeq(id, 0, 0), nullptr);
  EXPECT_EQ(tonxResFindSeq(id, 0, 2), nullptr);
  EXPECT_TRUE(tonxResCanPlay(id, TONX_REQ_WAVE));
  EXPECT_TRUE(tonxResCanPlay(id, TONX_REQ_REGION));
  EXPECT_TRUE(tonxResCanPlay(id, TONX_REQ_SEQUENCE));
}

TEST_F(TonxRes, NamesAreFoundByHalvingSearch) {
  const int id = open();
  int type, index, sub;
  // The request of a region name carries the set in index and the key in sub.
  ASSERT_EQ(tonxResNameToReq(id, "b", &type, &index, &sub), 1);
  EXPECT_EQ(type, TONX_REQ_REGION);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(sub, 64);
  ASSERT_EQ(tonxResNameToReq(id, "c", &type, &index, &sub), 1);
  EXPECT_EQ(type, TONX_REQ_WAVE);
  EXPECT_EQ(index, 1);
  ASSERT_EQ(tonxResNameToReq(id, "s", &type, &index, &sub), 1);
  EXPECT_EQ(type, TONX_REQ_SEQUENCE);
  EXPECT_EQ(sub, 1);
  EXPECT_EQ(tonxResNameToReq(id, "bb", &type, &index, &sub), 0);  // sorts between b and c
  // A failed lookup writes -1 to the type, so a request left from an earlier call cannot be played
  // by mistake.
  EXPECT_EQ(type, -1);
  EXPECT_EQ(tonxResNameToReq(id, "x", &type, &index, &sub), 0);   // not a playable kind
  EXPECT_EQ(tonxResNameToReq(id, "", &type, &index, &sub), 0);
  // The name x is no playable kind, so it is left out of the count.
  EXPECT_EQ(tonxResEnumPlayName(id, nullptr), 4);
  const char* names[8];
  tonxResEnumPlayName(id, names);
  EXPECT_STREQ(names[0], "a");

  // The two regions of set 0 meet at key 60: 60 already belongs to the upper one and 59 to the
  // lower one.
  EXPECT_STREQ(tonxResReqToName(id, TONX_REQ_REGION, 0, 60), "hi");
  EXPECT_STREQ(tonxResReqToName(id, TONX_REQ_REGION, 0, 59), "lo");
  EXPECT_STREQ(tonxResReqToName(id, TONX_REQ_WAVE, 1, 0), "bgm");
  EXPECT_STREQ(tonxResReqToName(id, TONX_REQ_SEQUENCE, 0, 1), "seq_b");
  EXPECT_EQ(tonxResReqToName(id, 7, 0, 0), nullptr);
  EXPECT_TRUE(log.contains("unknown request type (7)"));
}

TEST_F(TonxRes, NameLookupOverAllResourcesFindsTheSecondOne) {
  tnxd::Resource other;
  other.waves = {tnxd::Wave{}};
  other.names = {{"only_here", tnxd::packWave(0)}};
  const std::vector<uint8_t> second = tnxd::write(other);
  const int first = open();
  const int id2 = tonxResOpen(second.data(), static_cast<uint32_t>(second.size()));
  int id, type, index, sub;
  // The name exists only in the second resource, so the search must go on after a miss in the
  // first.
  ASSERT_EQ(tonxResNameToReqAll("only_here", &id, &type, &index, &sub), 1);
  EXPECT_EQ(id, id2);
  ASSERT_EQ(tonxResNameToReqAll("a", &id, &type, &index, &sub), 1);
  EXPECT_EQ(id, first);
}

TEST_F(TonxRes, BodyKeptApartIsAttachedLater) {
  tnxd::Resource r = sampleResource();
  r.inlineBody = false;
  const std::vector<uint8_t> header = tnxd::write(r);
  const int id = tonxResOpen(header.data(), static_cast<uint32_t>(header.size()));
  ASSERT_GE(id, 0);
  // The header opens without its body, but no wave can be found until there is data to point to.
  EXPECT_EQ(tonxResFindWave(id, 0, nullptr), nullptr);
  const std::vector<uint8_t> body(4096);
  ASSERT_EQ(tonxResAttachBody(id, body.data()), 1);
  EXPECT_NE(tonxResFindWave(id, 0, nullptr), nullptr);
  // Attaching memory writes the data cache back, so hardware that reads memory directly sees the
  // wave bytes.
  EXPECT_GT(platform.cacheWritebacks, 0);

  // The path has 7 + 293 = 300 characters, and the resource keeps the first 255 of them.
  const std::string path = "disc0:/" + std::string(293, 'p');
  // The file takes the place of the memory body attached before, and wave lookups then report the
  // file and its offset.
  ASSERT_EQ(tonxResAttachBodyFile(id, path.c_str(), 2048), 1);
  const tonxResBody* file = nullptr;
  ASSERT_NE(tonxResFindWave(id, 1, &file), nullptr);
  EXPECT_EQ(file->source, TONX_BODY_FILE);
  EXPECT_EQ(file->fileOffset, 2048u);
  EXPECT_EQ(std::string(static_cast<const char*>(file->address)), path.substr(0, 255));
}

TEST_F(TonxRes, WaveDataOutsideTheBodyIsNotPlayable) {
  tnxd::Resource r = sampleResource();
  r.waves[1].voiceOffset[0] = 4000;  // 2048 stream bytes from 4000 run past the 4096-byte body
  const std::vector<uint8_t> b = tnxd::write(r);
  const int id = tonxResOpen(b.data(), static_cast<uint32_t>(b.size()));
  // The range check belongs to the lookup of a wave, so the block opens and wave 0 stays playable.
  // For wave 1 the data would end at 4000 + 2048 = 6048.
  ASSERT_GE(id, 0);
  EXPECT_NE(tonxResFindWave(id, 0, nullptr), nullptr);
  EXPECT_EQ(tonxResFindWave(id, 1, nullptr), nullptr);
}

TEST_F(TonxRes, EveryTruncationIsRefused) {
  // Tries each length from 0 up to one byte short of the whole block, so no cut may leave
  // something that opens.
  for (size_t n = 0; n < block.size(); ++n) {
    EXPECT_EQ(tonxResOpen(block.data(), static_cast<uint32_t>(n)), -1) << "length " << n;
  }
  EXPECT_TRUE(log.contains("invalid resource data"));
  // All four slots are still free, so a refused open must give back what it took.
  EXPECT_EQ(tonxResGetFreeCount(), 4);
}

TEST_F(TonxRes, BadCountsOffsetsAndSizesAreRefused) {
  // A chunk has its id 8 bytes and its size 4 bytes before the payload. The offsets used in the
  // table are counted from the payload.
  const size_t wave = chunkPayload(block, "WAVE");
  const size_t rgnd = chunkPayload(block, "RGND");
  const size_t seqd = chunkPayload(block, "SEQD");
  const size_t name = chunkPayload(block, "NAME");
  const size_t wmrk = chunkPayload(block, "WMRK");
  const size_t wsur = chunkPayload(block, "WSUR");
  // An offset of 0 means the chunk was not found, and the table below would then damage the start
  // of the block instead.
  ASSERT_TRUE(wave && rgnd && seqd && name && wmrk && wsur);
  const uint32_t headerSize = peek32(block, 8);
  const uint32_t region0 = peek32(block, rgnd + 12);
  const uint32_t set0 = peek32(block, seqd + 8);
  struct Mutation {
    const char* what;
    size_t at;
    uint32_t value;
  };
  // Each row changes one 32-bit word and leaves the rest valid, so the refusal comes from that
  // field. Several values sit just past a limit, such as 4097 for a body of 4096 bytes. The huge
  // counts test for overflow: 0x10000000 records of 16 bytes come to 0 in 32 bits and would pass a
  // careless size check.
  const Mutation cases[] = {
      {"magic", 0, 0x44584E55},
      {"header size below 16", 8, 8},
      {"header size past the block", 8, static_cast<uint32_t>(block.size()) + 1},
      {"inline body past the block", 12, 0x80000000u | 4097},
      {"chunk payload past the header", wave - 4, headerSize},
      {"chunk payload too small for its count", wave - 4, 4},
      {"wave count past the payload", wave + 4, 3},
      {"negative wave count", wave + 4, 0xffffffffu},
      {"wave name past the header", wave + 8 + 4, headerSize},
      {"region count negative", rgnd + 8, 0x80000000u},
      {"region count past the header", rgnd + 8, 1000},
      {"region offset past the header", rgnd + 12, headerSize - 8},
      {"region smaller than its record", region0 + 8, 8},
      {"region size running past the header", region0 + 8, headerSize},
      {"region name offset past the header", region0 + 4, headerSize + 100},
      {"sequence set count past the payload", seqd + 4, 2},
      {"sequence set past the header", seqd + 8, headerSize - 4},
      {"sequence count past the header", set0 + 4, 0x10000000u},
      {"sequence record past the header", set0 + 8, headerSize - 2},
      {"name count past the payload", name + 4, 6},
      {"name offset past the header", name + 8 + 4, headerSize},
      {"marker count past the header", wmrk + 8, 0x20000000u},
      {"marker name past the header", peek32(block, wmrk + 12), headerSize},
      {"surround count past the header", wsur + 8, 0x7fffffffu},
  };
  for (const Mutation& m : cases) {
    // A new copy for each row keeps the changes from adding up.
    std::vector<uint8_t> bad = block;
    poke32(bad, m.at, m.value);
    EXPECT_FALSE(tonxResValidate(bad.data(), static_cast<uint32_t>(bad.size()))) << m.what;
    EXPECT_EQ(tonxResOpen(bad.data(), static_cast<uint32_t>(bad.size())), -1) << m.what;
  }
  // A name whose bytes run to the end of the header without a terminator.
  std::vector<uint8_t> unterminated = block;
  // Overwrites everything from the start of the first name to the end of the header, so a search
  // for the terminator would run on into the body.
  for (size_t i = peek32(block, name + 8 + 4); i < headerSize; ++i) unterminated[i] = 'n';
  EXPECT_FALSE(tonxResValidate(unterminated.data(), static_cast<uint32_t>(unterminated.size())));
  // The untouched block passes, which shows that the refusals above come from the changes.
  EXPECT_TRUE(tonxResValidate(block.data(), static_cast<uint32_t>(block.size())));
}

TEST_F(TonxRes, UnknownChunksAreSkippedAndOnlyTheFirstOfAnIdCounts) {
  tnxd::Resource r = sampleResource();
  std::vector<uint8_t> b = tnxd::write(r);
  // Rename the region chunk: the block still opens, without regions.
  b[chunkPayload(b, "RGND") - 8] = 'X';
  const int id = tonxResOpen(b.data(), static_cast<uint32_t>(b.size()));
  ASSERT_GE(id, 0);
  EXPECT_FALSE(tonxResCanPlay(id, TONX_REQ_REGION));
  // Starts at a value other than 0, so the check shows that a failed lookup writes the count.
  int count = 5;
  EXPECT_EQ(tonxResFindRgn(id, 0, &count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(TonxRes, ALaterChunkOfARepeatedIdIsIgnored) {
  std::vector<uint8_t> b = tnxd::write(sampleResource());
  // The sequence chunk, written after the regions, now carries the region id too.
  ASSERT_LT(chunkPayload(b, "RGND"), chunkPayload(b, "SEQD"));
  // Replaces the 4-byte id in front of the payload, so the sequence data now claims to be regions.
  std::memcpy(&b[chunkPayload(b, "SEQD") - 8], "RGND", 4);
  const int id = tonxResOpen(b.data(), static_cast<uint32_t>(b.size()));
  ASSERT_GE(id, 0);
  // The names still come from the real region chunk. Had the later one replaced it, sequence data
  // would be read as regions.
  EXPECT_STREQ(tonxResReqToName(id, TONX_REQ_REGION, 0, 60), "hi");
  EXPECT_STREQ(tonxResReqToName(id, TONX_REQ_REGION, 0, 59), "lo");
  EXPECT_FALSE(tonxResCanPlay(id, TONX_REQ_SEQUENCE));
}

TEST_F(TonxRes, UnknownIdsWarnAndFail) {
  // 3 is a slot number that exists but is not open, and 99 is outside the table. Both give a
  // warning and a neutral result.
  EXPECT_EQ(tonxResGetBank(3, 0), -1);
  EXPECT_TRUE(log.contains("tonxResGetBank unknown ID (3)"));
  EXPECT_EQ(tonxResGetWaveCount(99), 0);
  EXPECT_TRUE(log.contains("tonxResGetWaveCount unknown ID (99)"));
  const int id = open();
  // A resource has four bank entries, 0 to 3, and categories run from 0 to 15, so 4 and 16 are the
  // first values refused.
  EXPECT_EQ(tonxResSetBank(id, 4, 1), 0);
  EXPECT_TRUE(log.contains("out of bank index (4)"));
  EXPECT_EQ(tonxResSetCategory(id, 16), 0);
  EXPECT_TRUE(log.contains("out of range category (16)"));
  // The bank value itself is stored as given, even though no resource with id 9 is open.
  ASSERT_EQ(tonxResSetBank(id, 1, 9), 1);
  EXPECT_EQ(tonxResGetBankPtr(id)[1], 9);
}

TEST_F(TonxRes, SlotsRunOutAndCloseFreesThem) {
  int ids[4];
  for (int& id : ids) id = open();
  // Slots are handed out from the top, so the first of four gets id 3.
  EXPECT_EQ(ids[0], 3);
  EXPECT_EQ(open(), -1);
  EXPECT_TRUE(log.contains("empty resource slot"));
  tonxResClose(ids[2]);
  EXPECT_EQ(tonxResGetFreeCount(), 1);
  // The id of a closed resource answers like one that was not opened.
  EXPECT_EQ(tonxResGetWaveCount(ids[2]), 0);
  int listed[4];
  ASSERT_EQ(tonxResListOpen(listed), 3);
  EXPECT_EQ(listed[0], ids[0]);
}

TEST_F(TonxRes, CloseWaitsForItsUsersAndRefusesNewOnes) {
  const int id = open();
  ASSERT_EQ(tonxSysSetSyncMode(1), 0);
  const int sound = tonxSndPlay(id, 0, 0);
  ASSERT_GE(sound, 0);
  // A playing sound holds a reference, and the close has to wait until it is gone because the
  // caller may free the block afterwards.
  EXPECT_EQ(tonxResGetRefCount(id), 1);
  tonxResClose(id);  // stops the sound and runs updates on the owner thread until it let go
  EXPECT_EQ(tonxSndGetState(sound), 0u);
  EXPECT_EQ(tonxResGetFreeCount(), 4);
  // Taking a reference on the closed id fails with 0, so no new user can start on a block that may
  // already be freed.
  EXPECT_EQ(tonxResUse(id), 0);
}

}  // namespace
