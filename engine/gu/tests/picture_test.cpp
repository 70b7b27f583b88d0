/*
 * Tests the picture manager and the texture registry on top of it: shared entries and delayed
 * freeing, blank pictures, the names of free indices, and pictures loaded from a disc folder. The
 * in-memory tests use a fixture that rebuilds the manager for each test. The two file tests write
 * a picture into a temporary folder, point the host options at it and run the loader inside a
 * console, pumping vlibDataUpdate and the manager's Update until the load ends. They shut the
 * manager down before stopping the loader, then restore the options.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/io/vlibfile.h"
#include "engine/io/vlibpicture.h"
#include "engine/io/vlibtexture.h"
#include "engine/system/vxheap.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "tools/pictures/pictures.h"

namespace {

// Builds an 8 by 8 picture with one colour in all 64 pixels. The colour is stored low byte first,
// so 0xFF00FF00 becomes the bytes 00 FF 00 FF.
std::vector<std::uint8_t> SmallGim(std::uint32_t colour) {
  tools::pictures::GimPicture gim;
  gim.format = 3;
  gim.width = gim.height = 8;
  for (int i = 0; i < 64; ++i)
    for (int b = 0; b < 4; ++b) gim.pixels.push_back(std::uint8_t(colour >> (8 * b)));
  return tools::pictures::writeGim(gim);
}

// Each test starts with a fresh manager holding only the placeholder.
class Pictures : public ::testing::Test {
 protected:
  // The manager is reached through static calls and outlives a test, so it is shut down first to
  // drop whatever an earlier test left in it.
  static vlibPictureManager& Fresh() {
    vlibPictureManager::Shutdown();
    return *vlibPictureManager::Get();
  }
  void TearDown() override { vlibPictureManager::Shutdown(); }
  // This initializer runs each time gtest constructs the fixture, which is once per test. The
  // reference must not be used after TearDown.
  vlibPictureManager& m = Fresh();
};

}  // namespace

TEST_F(Pictures, PlaceholderAndFind) {
  ASSERT_NE(m.placeholder, nullptr);
  EXPECT_STREQ(m.placeholder->name.CStr(), "dummyTexture$$");
  EXPECT_EQ(m.GetPicture(0), m.placeholder);
  // Both reserved names lead to index 0, the placeholder. A name that is not found gives -1, so 0
  // must not be taken for a failure.
  EXPECT_EQ(vlibPictureManager::Find("$DUMMY"), 0);
  EXPECT_EQ(vlibPictureManager::Find("$DUMMY_01"), 0);
  EXPECT_EQ(vlibPictureManager::Find("nothing"), -1);
  vlibTextureRegistry* r = vlibTextureRegistry::Create(kTextureRegistryCapacity);
  ASSERT_EQ(r->Rebuild(), 1);
  EXPECT_EQ(r->tableCount, 1);
  EXPECT_STREQ(r->table[0].Name(), "dummyTexture$$");
  EXPECT_EQ(r->CreateBlank("odd", 8, 8, 12), -1);
  r->Release(0);  // nothing happens
  r->Destroy();
}

TEST_F(Pictures, SameKeySharesOneEntryAndAReloadStopsTheCountdown) {
  auto gim = SmallGim(0xFF0000FF);
  int a = m.LoadFromMemory("key", gim.data(), int(gim.size()));
  // The second load of a key adds a reference to the existing entry, so two releases are needed
  // before the entry can go.
  int b = m.LoadFromMemory("key", gim.data(), int(gim.size()));
  ASSERT_GT(a, 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(m.entries[a].refCount, 2);
  // With a single picture loaded count is already 32, so it does not tell how many pictures are
  // held; used does that.
  EXPECT_EQ(m.count, 32);
  // References go from 2 to 1, which starts no countdown. Only the release that reaches 0 sets it
  // to 3.
  m.Release(a);
  EXPECT_EQ(m.entries[a].countdown, 0);
  m.Release(a);
  EXPECT_EQ(m.entries[a].countdown, 3);
  m.Update();
  m.Update();
  EXPECT_EQ(m.entries[a].countdown, 1);
  // The countdown stands at 1 here, so the entry still exists. Loading the key takes it back at
  // the same index and clears the countdown.
  EXPECT_EQ(m.LoadFromMemory("key", gim.data(), int(gim.size())), a);  // within the three frames
  EXPECT_EQ(m.entries[a].countdown, 0);
  // Five updates are more than the three a countdown lasts, so the picture would be gone by now if
  // the reload had not stopped it.
  for (int i = 0; i < 5; ++i) m.Update();
  EXPECT_EQ(m.IsReal(a), 1);
  // The reload raised the references from 0 to 1, so one release is enough to start the countdown
  // again.
  m.Release(a);
  for (int i = 0; i < 3; ++i) m.Update();
  EXPECT_EQ(m.IsReal(a), 0);
  EXPECT_EQ(m.used, 0);
}

TEST_F(Pictures, AnEndingCountdownSparesNamesakesStillHeld) {
  auto gim = SmallGim(0xFFFFFFFF);
  int a = m.LoadFromMemory("same", gim.data(), int(gim.size()));
  int b = m.LoadFromMemory("other", gim.data(), int(gim.size()));
  int c = m.LoadFromMemory("third", gim.data(), int(gim.size()));
  // The names are changed after loading because loading one key three times would give one shared
  // entry instead of three.
  m.GetPicture(b)->name.Set("same");
  m.GetPicture(c)->name.Set("same");
  m.Release(c);  // c counts down too, a and c with no references left
  m.Release(a);
  for (int i = 0; i < 3; ++i) m.Update();
  EXPECT_EQ(m.IsReal(a), 0);
  EXPECT_EQ(m.IsReal(b), 1);  // still referenced: kept
  EXPECT_EQ(m.IsReal(c), 0);
  EXPECT_EQ(m.used, 1);
}

TEST_F(Pictures, BlankPicturesFollowTheirBitDepth) {
  // The entries column is the number of palette colours expected in the header: 16 for type 5, 256
  // for type 6 and none for the direct colour types.
  struct Case {
    int type, bits, imageType, entries;
  } cases[] = {{3, 32, 3, 0}, {4, 32, 3, 0}, {5, 4, 4, 16}, {6, 8, 5, 256}, {1, 16, 1, 0}};
  for (const Case& k : cases) {
    vlibPicture* p = vlibPicture::Construct();
    ASSERT_EQ(p->CreateBlankData(100, 20, k.type), 1) << k.type;
    // The picture header starts 16 bytes into the data. Its fields are put together from single
    // bytes, low byte first, so neither alignment nor host byte order matters.
    const std::uint8_t* h = p->ownedData + 16;
    EXPECT_EQ(h[19], k.imageType) << k.type;
    EXPECT_EQ(h[14] | h[15] << 8, k.entries);
    EXPECT_EQ(h[20] | h[21] << 8, 100);
    EXPECT_EQ(h[22] | h[23] << 8, 20);
    std::uint64_t tex0 = 0;
    for (int i = 0; i < 8; ++i) tex0 |= std::uint64_t(h[24 + i]) << (8 * i);
    // The two fields hold the size as powers of two, rounded up: 100 needs 128, which is 2 to the
    // 7th, and 20 needs 32, which is 2 to the 5th. The second field covers bits 30 to 33, so the
    // value has to be 64 bits wide.
    EXPECT_EQ(tex0 >> 26 & 0xF, 7u);
    EXPECT_EQ(tex0 >> 30 & 0xF, 5u);
    // The texture keeps the requested width of 100, not the rounded 128.
    EXPECT_EQ(p->texture.width, 100);
    EXPECT_EQ(vlibPictureGetHeight(p, 0), 20);
    p->Destroy();
  }
  vlibPicture* p = vlibPicture::Construct();
  // A width of 1025 and the type 9 are both refused with 0, and the picture object still has to be
  // destroyed by the caller.
  EXPECT_EQ(p->CreateBlankData(1025, 4, 3), 0);
  EXPECT_EQ(p->CreateBlankData(4, 4, 9), 0);
  p->Destroy();
  // The pictures constructed directly above took no index in the manager, so this one gets 1, the
  // first after the placeholder.
  EXPECT_EQ(m.CreateBlank("b", 16, 16, 3), 1);
  vlibTextureDesc d;
  ASSERT_EQ(vlibPictureManager::GetTextureDesc(m.GetPicture(1), &d), 1);
  EXPECT_EQ(d.width, 16u);
  EXPECT_NE(d.pixels, nullptr);
}

TEST_F(Pictures, RegistryNamesFreeIndices) {
  auto gim = SmallGim(0xFF00FF00);
  int ids[5];
  for (int i = 0; i < 5; ++i) ids[i] = m.LoadFromMemory(("p" + std::to_string(i)).c_str(), gim.data(), int(gim.size()));
  // The five loads hold indices 1 to 5, so these releases free 3 and 4 in the middle of the range.
  m.Release(ids[2]);
  m.Release(ids[3]);
  for (int i = 0; i < 3; ++i) m.Update();
  vlibTextureRegistry* r = vlibTextureRegistry::Create(kTextureRegistryCapacity);
  ASSERT_EQ(r->Rebuild(), 1);
  // The table has the placeholder and rows 1 to 5. Freed rows stay in place so that a row number
  // keeps matching its picture index.
  EXPECT_EQ(r->tableCount, 6);
  EXPECT_STREQ(r->table[3].Name(), "$003");
  EXPECT_STREQ(r->table[4].Name(), "$004");
  EXPECT_EQ(r->table[4].Picture(), m.placeholder);
  EXPECT_STREQ(r->table[5].Name(), "p4");
  EXPECT_EQ(r->generation, 1);
  r->Destroy();
}

// The names of free indices are the registry's: a run's end takes the registry and the engine
// heap both, so names kept past it would be written by the next run's registry over blocks of the
// heap made since (a second console in one process crashed on its own picture entries).
TEST_F(Pictures, FreeIndexNamesGoWithTheirRegistry) {
  auto gim = SmallGim(0xFF00FF00);
  for (int i = 0; i < 3; ++i) m.LoadFromMemory(("p" + std::to_string(i)).c_str(), gim.data(), int(gim.size()));
  vlibTextureRegistry* first = vlibTextureRegistry::Create(kTextureRegistryCapacity);
  ASSERT_EQ(first->Rebuild(), 1);
  // Three loads fill indices 1 to 3, which makes 4 the first free one.
  const char* firstNames = first->table[4].Name();  // the first free index
  ASSERT_STREQ(firstNames, "$004");
  EXPECT_TRUE(vx::heap::Query(firstNames, nullptr, nullptr)) << "a block of the engine heap";
  first->Destroy();
  // The pointer is passed only as an address to look up; its characters must not be read after
  // Destroy.
  EXPECT_FALSE(vx::heap::Query(firstNames, nullptr, nullptr)) << "given back with the registry";
  // What the heap hands out next keeps its bytes through the next registry's rebuild.
  std::vector<std::uint8_t*> blocks;
  // These blocks are taken before the second registry exists, so they may occupy the space just
  // given back. A late write through old names would then change the 0xAB pattern.
  for (int i = 0; i < 4; ++i) {
    blocks.push_back(static_cast<std::uint8_t*>(vlibAlloc(12 * 33)));
    std::memset(blocks.back(), 0xAB, 12 * 33);
  }
  vlibTextureRegistry* second = vlibTextureRegistry::Create(kTextureRegistryCapacity);
  ASSERT_EQ(second->Rebuild(), 1);
  EXPECT_STREQ(second->table[1].Name(), "$001") << "the pictures went with the first registry";
  EXPECT_STREQ(second->table[4].Name(), "$004");
  for (std::uint8_t* b : blocks) {
    EXPECT_EQ(std::count(b, b + 12 * 33, 0xAB), 12 * 33);
    vlibFree(b);
  }
  second->Destroy();
}

TEST(PictureFiles, GimMissingLoadsTheTm2UnderTheSameName) {
  char pattern[] = "/tmp/engine-gu-XXXXXX";
  // mkdtemp replaces the X characters in place, so the pattern must be a writable array and not a
  // literal.
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::filesystem::path base = pattern;
  std::filesystem::create_directories(base / "disc");
  tools::pictures::Tim2Picture tim;
  tim.type = 3;
  tim.width = tim.height = 8;
  tim.pixels.assign(8 * 8 * 4, 0x80);
  auto bytes = tools::pictures::writeTim2({tim});
  // The stream is a temporary that closes at the end of this statement, so the whole file is
  // written before the console starts.
  std::ofstream(base / "disc" / "pic.tm2", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  auto saved = platform::hostOptions();
  platform::hostOptions().disc = base / "disc";
  platform::kernel::runConsole([] {
    vlibLoaderStart();
    vlibPictureManager* m = vlibPictureManager::Get();
    // The folder holds only pic.tm2, so this request can succeed only if the directories are
    // dropped and the other extension is tried. The index is returned before the data has arrived.
    int index = m->Load("some/dir/pic.gim", nullptr);
    EXPECT_GT(index, 0);
    int updates = 0;
    // Update returns nonzero once nothing is pending. The limit of 1000 passes, each sleeping 1000
    // microseconds, keeps a stuck load from hanging the test.
    while (!m->Update() && updates < 1000) {
      sceKernelDelayThread(1000);
      vlibDataUpdate();
      ++updates;
    }
    vlibPicture* p = m->GetPicture(index);
    EXPECT_STREQ(p->name.CStr(), "pic");
    EXPECT_STREQ(p->extension, "tm2");
    EXPECT_EQ(p->status, 0);
    EXPECT_EQ(p->texture.ready, 1u);
    // The bare name finds the entry that was requested with a path and extension, so the count
    // rises to 2.
    EXPECT_EQ(m->Load("pic", nullptr), index);
    EXPECT_EQ(m->entries[index].refCount, 2);
    vlibPictureManager::Shutdown();
    vlibLoaderStop();
    return 0;
  });
  platform::hostOptions() = saved;
  std::filesystem::remove_all(base);
}

// A picture file that arrives but builds no texture (a damaged GIM, here one cut short) is a failed
// picture, not a ready one: a sprite of a "ready" picture is drawn textured, and with no texture
// of its own it would sample whatever texture state the display list holds.
TEST(PictureFiles, BytesThatBuildNoTextureLeaveThePictureFailed) {
  char pattern[] = "/tmp/engine-gu-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::filesystem::path base = pattern;
  std::filesystem::create_directories(base / "disc");
  auto bytes = SmallGim(0xFF00FF00);
  // Half the file still loads as bytes but cannot yield a complete picture.
  bytes.resize(bytes.size() / 2);
  std::ofstream(base / "disc" / "cut.gim", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  auto saved = platform::hostOptions();
  platform::hostOptions().disc = base / "disc";
  platform::kernel::runConsole([] {
    vlibLoaderStart();
    vlibTextureRegistry* registry = vlibTextureRegistryGet();
    const int index = registry->Load("cut", "cut.gim");
    EXPECT_GT(index, 0);
    // The lambda returns int, so the ASSERT macros, which return void, can't be used here. This
    // check keeps a bad index away from the code below.
    if (index <= 0) return 1;
    vlibPicture* p = registry->GetPicture(index);
    // A nonzero handle means the load is still running.
    for (int frame = 0; frame < 200 && p->dataHandle != 0; ++frame) {
      sceKernelDelayThread(1000);
      vlibDataUpdate();
      registry->GetPictures()->Update();
    }
    for (int frame = 0; frame < 3; ++frame) registry->GetPictures()->Update();
    EXPECT_EQ(p->dataHandle, 0u) << "the load ended";
    EXPECT_EQ(registry->IsReady(index), 0);
    EXPECT_EQ(p->status, 1);
    EXPECT_EQ(p->fileData, nullptr);
    vlibTextureDesc description;
    // With no description to give, vlibGuBindPicture returns 0 for such a picture and applies no
    // texture.
    EXPECT_EQ(vlibPictureManager::GetTextureDesc(p, &description), 0);
    vlibPictureManager::Shutdown();
    vlibLoaderStop();
    return 0;
  });
  platform::hostOptions() = saved;
  std::filesystem::remove_all(base);
}
