// The platform model drawable over model files registered with the data loader: sharing by file
// name, queries of an empty drawable, motion control, part values within a frame, texture
// replacement and a drawn frame.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>


#include "engine/gu/tests/gu_fixture.h"
#include "engine/gu/vxgumodel.h"
#include "engine/io/vlibfile.h"
#include "engine/io/vlibpicture.h"
#include "engine/qmx/qmxtexture.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vxheap.h"
#include "platform/kernel/display.h"
#include "platform/kernel/host_options.h"
#include "platform/graphics/model/gmo.h"
#include "platform/graphics/picture.h"
#include "tools/gmo/gmo_writer.h"
#include "tools/pictures/pictures.h"

namespace {

using vx::gu::d3::ModelData;
using namespace tools::gmo;

std::vector<std::uint8_t> Gim(std::uint32_t rgba) {
  tools::pictures::GimPicture g;
  g.width = g.height = 8;
  for (int i = 0; i < 64; ++i)
    for (int c = 0; c < 4; ++c) g.pixels.push_back(std::uint8_t(rgba >> (8 * c)));
  return tools::pictures::writeGim(g);
}

// A plane with a box child one unit up, a texture looked up by name and one carried in the file,
// and a motion "slide" of 30 frames moving the plane along x.
std::vector<std::uint8_t> Figure() {
  Model m;
  m.parts.push_back(plane("base", 100.0f, 0xFF00FF00, 0));
  Part child = box("child", 50.0f, 0xFF0000FF, 1);
  child.parent = 0;
  child.matrix[13] = 100.0f;
  m.parts.push_back(child);
  m.textures.push_back({"skin.tm2", {}});
  m.textures.push_back({"inner.gim", Gim(0xFF0000FF)});
  Motion slide{"slide", 30.0f, {{"base", 0, {{0, {0, 0, 0}, {0, 0, 0}}, {30, {30, 0, 0}, {0, 0, 0}}}}}};
  m.motions.push_back(slide);
  m.motions.push_back(turn("spin", 1, "child", 60));
  return write({m});
}

// Runs the body with the drawing layer up and the files registered with the data loader.
struct Files {
  std::vector<std::uint8_t> figure = Figure();
  std::vector<std::uint8_t> bad = std::vector<std::uint8_t>(64, 0x47);
  std::vector<std::uint8_t> skin = Gim(0xFFFF0000);
  std::vector<std::uint8_t> blue = Gim(0xFFFF0000);
};

template <typename Body>
void WithModels(Body body) {
  gutest::RunWithGu([&] {
    Files f;
    vlibDataInit();
    ASSERT_EQ(vlibDataRegister("figure.gmo", f.figure.data(), int32_t(f.figure.size())), 1);
    ASSERT_EQ(vlibDataRegister("bad.gmo", f.bad.data(), int32_t(f.bad.size())), 1);
    vlibPictureManager* pictures = vlibPictureManager::Get();
    ASSERT_GT(pictures->LoadFromMemory("skin", f.skin.data(), int32_t(f.skin.size())), 0);
    body(f, *pictures);
    vlibPictureManager::Shutdown();
    vlibDataUnloadAll();
  });
}

TEST(ModelData, LoadReadsTheFileAndANamesakeSharesIt) {
  WithModels([](Files&, vlibPictureManager& pictures) {
    int skin = vlibPictureManager::Find("skin");
    int skinRefs = pictures.entries[skin].refCount;
    auto* a = new ModelData(nullptr, 200);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name.CStr(), "d3::ModelData");
    EXPECT_EQ(a->state->userFlags, 4);
    ASSERT_EQ(a->Load("figure.gmo", 0), 1);
    EXPECT_STREQ(a->name.CStr(), "figure.gmo");
    EXPECT_EQ(a->fileInfo, 1);
    EXPECT_EQ(a->dataHandle, 0u);
    EXPECT_EQ(a->motion.current, -1);
    EXPECT_EQ(a->GetPartCount(), 2);
    EXPECT_EQ(a->FindPart("child"), 1);
    EXPECT_STREQ(a->GetPartName(0), "base");
    ASSERT_EQ(a->GetTextureCount(), 2);
    // The looked-up texture is the manager's "skin" (".tm2" asked for as ".gim"); the carried one
    // was registered under its name with the picture's address.
    EXPECT_EQ(a->textures[0].picture, skin);
    EXPECT_STREQ(a->GetTextureName(0), "skin");
    EXPECT_EQ(std::strncmp(a->GetTextureName(1), "inner>", 6), 0);
    EXPECT_EQ(a->FindTexture("inner.gim"), 1);
    EXPECT_EQ(a->FindTexture("skin"), 0);
    EXPECT_EQ(a->FindTexture("other"), -1);
    EXPECT_EQ(a->GetMotionCount(), 2);
    EXPECT_EQ(a->GetMotionLength(1), 60.0f);
    EXPECT_EQ(a->GetMotionKeyCount(0), 1);
    EXPECT_EQ(a->FindMotionKey(1, "child"), 0);
    EXPECT_EQ(a->FindMotionKey(1, "base"), -1);

    // Same file name: a clone of a's model, its pictures referenced once more each.
    auto* b = new ModelData("other", 200);
    int inner = a->textures[1].picture;
    int innerRefs = pictures.entries[inner].refCount;
    a->state->colour = 0x80FFFFFF;
    ASSERT_EQ(b->Load("some/dir/figure.gmo", 0), 1);
    EXPECT_NE(b->model, a->model);
    EXPECT_EQ(b->fileData, a->fileData);
    EXPECT_EQ(b->fileInfo, 1);
    EXPECT_EQ(b->state->colour, 0x80FFFFFFu);
    EXPECT_EQ(b->state->dirty & 0x7, 0x7u);
    EXPECT_EQ(pictures.entries[inner].refCount, innerRefs + 1);
    EXPECT_EQ(pictures.entries[skin].refCount, skinRefs + 2);
    // The first one going leaves the clone whole.
    delete a;
    EXPECT_EQ(b->GetPartCount(), 2);
    EXPECT_EQ(pictures.entries[inner].refCount, innerRefs);
    delete b;
    EXPECT_EQ(pictures.entries[skin].refCount, skinRefs);
    EXPECT_EQ(ModelData::LiveCount(), 0);
    int live = -1;
    ModelData::TrackStats(&live, nullptr, nullptr);
    EXPECT_EQ(live, 0);  // every block of the model library went back
    EXPECT_EQ(sceGmoGetWorkAreaUsed(sce::kGmoAreaMemory), 0u);
  });
}

TEST(ModelData, MissingOrDamagedFileLeavesItEmptyAndEveryQueryAnswersEmpty) {
  WithModels([](Files&, vlibPictureManager&) {
    ModelData m;
    for (const char* name : std::initializer_list<const char*>{"bad.gmo", "", nullptr}) {
      EXPECT_EQ(m.Load(name, 0), 0);
      EXPECT_EQ(m.model, nullptr);
      EXPECT_EQ(m.dataHandle, 0u);
    }
    EXPECT_EQ(m.Load("figure.gmo", 3), 0);  // no fourth model in the file
    EXPECT_EQ(m.GetPartCount(), 0);
    EXPECT_EQ(m.GetPartValue(0), nullptr);
    EXPECT_EQ(m.GetTextureCount(), 0);
    EXPECT_EQ(m.GetTextureName(0), nullptr);
    EXPECT_EQ(m.FindTexture("skin"), -1);
    EXPECT_EQ(m.ReplaceTexture(0, 1), 0);
    EXPECT_EQ(m.GetMotionCount(), 0);
    EXPECT_EQ(m.FindMotionKey(0, "child"), -1);
    m.PlayMotion(0, true, 0.0f);
    m.Prepare();
    m.Draw();
    EXPECT_EQ(m.motion.current, -1);
  });
}

TEST(ModelData, MotionsPlayWithLoopRangeAndDirection) {
  WithModels([](Files&, vlibPictureManager&) {
    ModelData m;
    ASSERT_EQ(m.Load("figure.gmo", 0), 1);
    const float step = float(vlibGetFrameInterval());
    ASSERT_GT(step, 0.0f);
    m.PlayMotion(0, false, 26.0f);
    m.Prepare();
    EXPECT_EQ(m.motion.time, step);
    EXPECT_EQ(sceGmoModelGetMotionTime(m.model), 26.0f + step);
    for (int i = 0; i < 10; ++i) m.Prepare();
    EXPECT_EQ(sceGmoModelGetMotionTime(m.model), 30.0f);  // held at the end
    // The plane moved with the motion: 30 along x at the end.
    EXPECT_FLOAT_EQ(m.GetPartValue(0)->w.x, 30.0f);

    m.PlayMotion(7, true, 0.0f);  // out of range: none, and the last one remembered
    EXPECT_EQ(m.motion.current, -1);
    EXPECT_EQ(m.motion.previous, 0);
    EXPECT_EQ(m.motion.previousTime, 11 * step);
    EXPECT_EQ(m.motion.time, 0.0f);

    struct Case {
      float time, speed, a, b, expected;
    } cases[] = {
        {12, 1, 10, 20, 12 + step},       // forwards
        {12, 1, 20, 10, 12 - step},       // a above b: backwards
        {12, -1, 10, 20, 12 - step},      // negative speed: backwards
        {12, -1, 20, 10, 12 + step},      // both: forwards
        {19, 1, 10, 20, 19 + step - 10},  // wraps inside the range
        {11, -3, 10, 20, 11 - 3 * step + 10},
    };
    for (const Case& c : cases) {
      m.PlayMotionRange(0, c.time, c.speed, c.a, c.b);
      m.Prepare();
      EXPECT_FLOAT_EQ(sceGmoModelGetMotionTime(m.model), c.expected) << c.time << " " << c.speed << " " << c.a;
    }
  });
}

TEST(ModelData, PartValueUpdatesOncePerFrameAndPrepareThenKeepsTheWorldMatrix) {
  WithModels([](Files&, vlibPictureManager&) {
    ModelData m;
    ASSERT_EQ(m.Load("figure.gmo", 0), 1);
    m.state->matrix.m[12] = 500.0f;
    m.state->dirty |= vx::gu::VisibleState::kDirtyTranslation;
    const ScePspFMatrix4* child = m.GetPartValue(1);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(m.updatedThisFrame, 1);
    EXPECT_EQ(child->w.x, 500.0f);
    EXPECT_EQ(child->w.y, 100.0f);
    // Moved again after the query: this frame's Prepare keeps the world matrix it was given.
    m.state->matrix.m[12] = 700.0f;
    m.state->dirty |= vx::gu::VisibleState::kDirtyTranslation;
    m.Prepare();
    EXPECT_EQ(m.updatedThisFrame, 0);
    EXPECT_EQ(m.GetPartValue(1)->w.x, 700.0f);  // a new frame's query takes the new one
    m.Prepare();
    EXPECT_EQ(sceGmoModelGetPartMatrix(m.model, 1)->w.x, 700.0f);
  });
}

TEST(ModelData, ReplaceTextureInstallsThePictureAndKeepsTheOriginal) {
  WithModels([](Files& f, vlibPictureManager& pictures) {
    ModelData m;
    ASSERT_EQ(m.Load("figure.gmo", 0), 1);
    SceGimPicture* original = sceGmoModelGetTexture(m.model, 0);
    int blue = pictures.LoadFromMemory("blue", f.blue.data(), int32_t(f.blue.size()));
    ASSERT_GT(blue, 0);
    int refs = pictures.entries[blue].refCount;
    EXPECT_EQ(m.ReplaceTexture(2, blue), 0);
    EXPECT_EQ(m.ReplaceTextureByName("nothing", blue), 0);
    EXPECT_EQ(m.ReplaceTextureByName("skin", blue), 1);
    EXPECT_EQ(m.textures[0].replaced, original);
    EXPECT_EQ(sceGmoModelGetTexture(m.model, 0), pictures.GetPicture(blue)->texture.source);
    EXPECT_STREQ(m.GetTextureName(0), "blue");
    EXPECT_EQ(pictures.entries[blue].refCount, refs + 1);
    // A second replacement keeps the first original.
    EXPECT_EQ(m.ReplaceTexture(0, vlibPictureManager::Find("skin")), 1);
    EXPECT_EQ(m.textures[0].replaced, original);
    EXPECT_EQ(pictures.entries[blue].refCount, refs);
  });
}

TEST(ModelData, DrawsInTheThreeDBandAndATranslucentDepthOnlyPassDrawsNoColour) {
  WithModels([](Files&, vlibPictureManager&) {
    // Positions only, so the colour is the material colour the drawable sets (ambient and alpha).
    Part solid = box("box", 600.0f, 0xFFFFFFFF, -1);
    std::vector<std::uint8_t> positions;
    for (std::size_t at = 0; at < solid.vertices.size(); at += sizeof(Vertex))
      positions.insert(positions.end(), solid.vertices.begin() + long(at + 12), solid.vertices.begin() + long(at + 24));
    solid.vertices = positions;
    solid.vertexType = 3 << 7;
    Model boxOnly;
    boxOnly.parts.push_back(solid);
    std::vector<std::uint8_t> file = write({boxOnly});
    ASSERT_EQ(vlibDataRegister("red.gmo", file.data(), int32_t(file.size())), 1);
    vx::gu::d3::Camera camera;
    ModelData m;
    ASSERT_EQ(m.Load("red.gmo", 0), 1);
    vlibGuQueueVisible(&camera);
    gutest::Frame();
    std::uint32_t background = gutest::Pixel(240, 136);
    vlibGuQueueVisible(&camera);
    vlibGuQueueVisible(&m);
    gutest::Frame();
    EXPECT_EQ(gutest::Pixel(240, 136), 0xFFFFFFFFu);
    EXPECT_EQ(gutest::Pixel(5, 5), background);
    // Half alpha blends half the white over the background.
    m.state->colour = 0x80FFFFFF;
    m.state->drawType = 5;
    vlibGuQueueVisible(&camera);
    vlibGuQueueVisible(&m);
    gutest::Frame();
    std::uint32_t red = gutest::Pixel(240, 136) & 0xFF;
    EXPECT_GT(red, 0x70u);
    EXPECT_LT(red, 0x90u);
    // Draw type 9: only the depth pass runs, which leaves the colour alone.
    m.state->drawType = 9;
    vlibGuQueueVisible(&camera);
    vlibGuQueueVisible(&m);
    gutest::Frame();
    EXPECT_EQ(gutest::Pixel(240, 136) & 0xFFFFFF, background & 0xFFFFFF);
  });
}

TEST(ModelData, TextureNamedByTheFileIsLoadedFromTheDiscAndWaitedFor) {
  namespace fs = std::filesystem;
  fs::path disc = fs::temp_directory_path() / "gmo_model_test_disc";
  fs::create_directories(disc);
  std::vector<std::uint8_t> picture = Gim(0xFF00FF00);
  std::ofstream(disc / "wood.gim", std::ios::binary)
      .write(reinterpret_cast<const char*>(picture.data()), std::streamsize(picture.size()));
  auto saved = platform::hostOptions();
  platform::hostOptions().disc = disc;
  WithModels([](Files&, vlibPictureManager& pictures) {
    vlibLoaderStart();
    Model m;
    m.parts.push_back(plane("floor", 10.0f, 0xFFFFFFFF, 0));
    m.textures.push_back({"wood.tm2", {}});
    m.textures.push_back({"absent.tm2", {}});
    std::vector<std::uint8_t> file = write({m});
    ASSERT_EQ(vlibDataRegister("floor.gmo", file.data(), int32_t(file.size())), 1);
    ModelData::SetTextureDirectory("some/dir/");  // names resolve by their base name
    ModelData model;
    ASSERT_EQ(model.Load("floor.gmo", 0), 1);
    ModelData::SetTextureDirectory(nullptr);
    SceGimPicture* wood = sceGmoModelGetTexture(model.model, 0);
    ASSERT_NE(wood, nullptr);
    EXPECT_EQ(wood->image->width, 8);
    int index = model.textures[0].picture;
    ASSERT_GT(index, 0);
    EXPECT_EQ(pictures.GetPicture(index)->owner, &model);
    EXPECT_STREQ(model.GetTextureName(0), "wood");
    // A picture that is on no disc leaves the texture empty.
    EXPECT_EQ(sceGmoModelGetTexture(model.model, 1), nullptr);
    model.Release();
    EXPECT_EQ(pictures.entries[index].refCount, 0);  // the owner's reference went with it
    vlibLoaderStop();
  });
  platform::hostOptions() = saved;
  fs::remove_all(disc);
}

// A picture carried in the file is drawn as the power-of-two level of its sides (256 x 152 reads as
// 256 x 256): placed so near the end of video memory that those rows run past it, the GE would
// refuse it and the rest of the frame. The model is built with it in main memory instead; with
// room to spare it stays in VRAM.
TEST(ModelData, APictureInsideTheFileThatWouldRunPastVideoMemoryIsPlacedInMainMemory) {
  WithModels([](Files&, vlibPictureManager&) {
    tools::pictures::GimPicture gim;
    gim.format = 3;
    gim.width = 256;
    gim.height = 152;
    gim.pixels.assign(std::size_t(256) * 152 * 4, 0x5A);
    Model m;
    m.parts.push_back(plane("floor", 10.0f, 0xFFFFFFFF, 0));
    m.textures.push_back({"wide.gim", tools::pictures::writeGim(gim)});
    std::vector<std::uint8_t> file = write({m});
    ASSERT_EQ(vlibDataRegister("wide.gmo", file.data(), int32_t(file.size())), 1);
    auto* edram = static_cast<std::uint8_t*>(sceGeEdramGetAddr());
    const std::uint8_t placement = vlibModuleConfig.vramPlacement;
    vx::heap::vramArea.SetRegion(edram + vx::heap::kVramAreaOffset, vx::heap::kVramAreaSize, false);
    vx::heap::SetVramEnabled(1);
    // The room left at the end of VRAM (bytes): less than the level the picture declares, then more.
    for (std::uint32_t room : {200000u, 1u << 19}) {
      void* filler = vx::heap::vramArea.Alloc(vx::heap::kVramAreaSize - room);
      ASSERT_NE(filler, nullptr);
      ModelData model;
      ASSERT_EQ(model.Load("wide.gmo", 0), 1);
      const SceGimPicture* picture = sceGmoModelGetTexture(model.model, 0);
      ASSERT_NE(picture, nullptr);
      const auto* pixels = static_cast<const std::uint8_t*>(picture->image->address[0]);
      EXPECT_EQ(pixels[0], 0x5A) << room;
      EXPECT_EQ(vx::heap::IsVram(pixels), room == 1u << 19) << room;
      EXPECT_FALSE(qmxPictureReachesPastVram(picture)) << room;
      EXPECT_EQ(vlibModuleConfig.vramPlacement, 1) << room;  // placement comes back on
      model.Release();
      vx::heap::vramArea.Free(filler);
    }
    vlibPictureManager::Shutdown();
    vx::heap::SetVramEnabled(placement);
    vx::heap::vramArea.SetRegion(nullptr, 0);
  });
}

}  // namespace
