// A scene built with the scene graph and stepped 120 frames headless: a camera, a light, a still
// box textured with the GIM picture that its model file names, an animated model that cross-fades
// between two motions, the default text, a 2D sprite layer and a particle emitter. Frames 30 and
// 119 are written as PNG files and probed; at the end every object is released, the object
// registry is empty and the heap has its free size of before the scene back. The exit status is
// the number of failed checks.
//   scene_view DIRECTORY
// With a second argument "named-walls" it draws instead two walls whose model names its pictures
// by path and extension, and probes their blocks.
//   scene_view DIRECTORY named-walls
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dpackage.h"
#include "engine/graphics/v3dparticle.h"
#include "engine/graphics/v3dtext.h"
#include "engine/graphics/v3dworld.h"
#include "engine/gu/vlibgu.h"
#include "engine/io/vlibfile.h"
#include "engine/io/vlibtexture.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vxheap.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/scheduler.h"
#include "platform/kernel/screen.h"
#include "tools/pictures/pictures.h"
#include "tools/qmx/qmxwriter.h"

using namespace vlib::graphics;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Image = std::vector<std::uint8_t>;

void WriteFile(const std::filesystem::path& path, const Bytes& data) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// The still box's picture: 16 x 16 texels of 32-bit colour in four blocks of 8 x 8, colours as
// 0xRRGGBB in block order top left, top right, bottom left, bottom right.
constexpr std::uint32_t kBoxBlocks[4] = {0xFF2020, 0x20FF20, 0x2020FF, 0xFFFF20};

Bytes BoxPicture() {
  tools::pictures::GimPicture gim;
  gim.format = 3;
  gim.width = gim.height = 16;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const std::uint32_t rgb = kBoxBlocks[(y >= 8) * 2 + (x >= 8)];
      gim.pixels.insert(gim.pixels.end(), {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), 0xFF});
    }
  return tools::pictures::writeGim(gim);
}

// A white box whose material names its texture as a game's model does: by the picture's name,
// which the model data enters in the texture registry and the picture manager loads from
// "<name>.gim".
Bytes BoxModel(const std::string& texture) {
  qmxtool::Model model;
  int material = model.AddMaterial("paint", {1.0f, 1.0f, 1.0f, 1.0f}, texture);
  int box = model.AddBox("box", {40, 40, 40}, material);
  int root = model.AddNode("root", -1, qmxtool::Identity());
  model.Attach(root, box);
  return model.Write();
}

// A post with an arm that the motions swing one way or the other.
Bytes ArmModel() {
  qmxtool::Model model;
  int material = model.AddMaterial("paint", {1.0f, 0.8f, 0.1f, 1.0f});
  int post = model.AddBox("post", {10, 40, 10}, material);
  int arm = model.AddBox("arm", {40, 8, 8}, material);
  int root = model.AddNode("root", -1, qmxtool::Identity());
  int joint = model.AddNode("arm", root, qmxtool::Translation(0, 40, 0));
  model.Attach(root, post);
  model.Attach(joint, arm);
  return model.Write();
}

Bytes Swing(float angle) {
  qmxtool::Motion motion(2.0f);
  motion.AddTrack("root").Key(0, {0, 0, 0}, {0, 0, 0, 1}).Key(2, {0, 0, 0}, {0, 0, 0, 1});
  motion.AddTrack("arm")
      .Key(0, {0, 40, 0}, {0, 0, 0, 1})
      .Key(1, {0, 40, 0}, qmxtool::QuatZ(angle))
      .Key(2, {0, 40, 0}, {0, 0, 0, 1});
  return motion.Write();
}

void Place(v3dFrame* frame, float x, float y, float z) {
  frame->state_->matrix.m[12] = x;
  frame->state_->matrix.m[13] = y;
  frame->state_->matrix.m[14] = z;
  frame->state_->dirty |= vx::gu::VisibleState::kDirtyTranslation;
}

Image Capture(const std::string& file) {
  vlibGuSync();
  Image rgba = platform::display::frameRgba({vlibGuDrawBufferAddress(), 512, 3});
  platform::display::writePng(file, rgba, 480, 272);
  return rgba;
}

const std::uint8_t* Pixel(const Image& rgba, int x, int y) {
  x = std::clamp(x, 0, 479);
  y = std::clamp(y, 0, 271);
  return &rgba[(std::size_t(y) * 480 + std::size_t(x)) * 4];
}

int Distance(const std::uint8_t* a, std::uint32_t rgb) {
  int d = 0;
  for (int c = 0; c < 3; ++c) d += std::abs(int(a[c]) - int(rgb >> (16 - 8 * c) & 0xFF));
  return d;
}

// Pixels of a square around (x, y) that differ from the colour by more than 60 in sum.
int Unlike(const Image& rgba, int x, int y, int half, std::uint32_t rgb) {
  int n = 0;
  for (int dy = -half; dy <= half; ++dy)
    for (int dx = -half; dx <= half; ++dx) n += Distance(Pixel(rgba, x + dx, y + dy), rgb) > 60;
  return n;
}

int Expect(bool ok, const char* what) {
  std::printf("%-52s %s\n", what, ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}

struct ScreenPoint {
  int x, y;
};

ScreenPoint Project(v3dWorld* world, float x, float y, float z) {
  const qmxVector point = {x, y, z, 1.0f};
  qmxVector out = {};
  world->TransformPoint(&out, &point, nullptr);
  return {int(out.x), int(out.y)};
}

constexpr std::uint32_t kBackground = 0x19194C;  // clear colour (0.1, 0.1, 0.3)

int Probe(const Image& shot, v3dWorld* world, int frame) {
  std::printf("frame %d\n", frame);
  int failures = 0;
  failures += Expect(Distance(Pixel(shot, 470, 4), kBackground) <= 12, "background at the top-right corner");
  failures += Expect(Distance(Pixel(shot, 430, 230), 0x20E040) <= 12, "2D rectangle, green");
  ScreenPoint box = Project(world, -120, 0, 0);
  failures += Expect(Unlike(shot, box.x, box.y, 4, kBackground) >= 60, "still box drawn at its place");
  // The box's front face (-z, towards the camera) shows the picture upright and unmirrored: +y
  // is up on the screen and +x to the left, so the right blocks (bit 0) lie at x = -20 and the
  // bottom ones (bit 1) at y = -20.
  static const char* const kBlockChecks[4] = {
      "textured box, picture's top-left block red", "textured box, top-right block green",
      "textured box, bottom-left block blue", "textured box, bottom-right block yellow"};
  for (int b = 0; b < 4; ++b) {
    ScreenPoint p = Project(world, -120 + (b & 1 ? -20 : 20), b & 2 ? -20 : 20, -40);
    failures += Expect(Distance(Pixel(shot, p.x, p.y), kBoxBlocks[b]) <= 30, kBlockChecks[b]);
  }
  ScreenPoint post = Project(world, 60, 0, 0);
  failures += Expect(Unlike(shot, post.x, post.y, 3, kBackground) >= 30, "animated model's post drawn");
  int ink = 0;
  for (int y = 16; y < 34; ++y)
    for (int x = 16; x < 16 + 9 * 5; ++x) ink += Pixel(shot, x, y)[0] > 200 && Pixel(shot, x, y)[1] > 200;
  failures += Expect(ink >= 40, "text \"SCENE\" in white ink");
  ScreenPoint spark = Project(world, 0, -60, 0);
  failures += Expect(Unlike(shot, spark.x, spark.y, 12, kBackground) >= 10, "particles near the emitter");
  return failures;
}

// A frame without a world: the package frame begins and ends, then the display frame.
void EmptyFrame() {
  vlibQmxBeginFrame();
  vlibQmxEndFrameAndSync();
}

// A world with the scene's clear colour, a camera at z = -500 looking along +z, and a light of
// preset 1 (white ambient only, so texels show unchanged).
v3dWorld* NewWorld() {
  auto* world = new v3dWorld();
  world->SetClearColor(0.1f, 0.1f, 0.3f, 1.0f);
  auto* camera = new v3dCamera();
  const qmxVector eye = {0.0f, 0.0f, -500.0f, 1.0f};
  const qmxVector up = {0.0f, -1.0f, 0.0f, 0.0f};
  camera->LookAt(&eye, nullptr, &up);
  world->SetCamera(camera);
  vlibObjectRelease(camera);
  auto* light = new v3dLight(1);
  world->SetLight(light);
  vlibObjectRelease(light);
  return world;
}

int Run(const std::string& dir) {
  if (!vx::heap::IsInitialised()) vx::heap::Init();
  vlibGuInit();
  vlibLoaderStart();
  vlibTextInit();
  vlibQmxCreateContext();
  vlibTextureRegistryGet();
  vx::gu::VisibleState::CreateAllocator();
  v3dText* text = vlibTextGetDefault();
  // Two empty frames bring up the drawing layer's own per-frame records.
  EmptyFrame();
  EmptyFrame();
  // The first model load brings up the file layer's and the package's buffers, which stay.
  vlibObjectRelease(new v3dModel("disc0:/box.qmx"));
  std::uint32_t freeAtStart = 0;
  vx::heap::GetMainStats(nullptr, &freeAtStart);

  v3dWorld* world = NewWorld();

  auto* box = new v3dModel("disc0:/box.qmx");
  box->SetDrawType(1);
  Place(box, -120, 0, 0);
  world->AddFrame(box);
  vlibObjectRelease(box);

  auto* arm = new v3dModel("disc0:/arm.qmx");
  arm->SetDrawType(1);
  arm->LoadMotion("disc0:/swing_left.qmm", 0);
  arm->LoadMotion("disc0:/swing_right.qmm", 1);
  arm->Control()->Play(0, 1, 0.0f);
  Place(arm, 60, 0, 0);
  world->AddFrame(arm);
  vlibObjectRelease(arm);

  text->SetLine(0, 16, 16, 20, 1);
  text->Print(0, "SCENE");

  auto* layer = new v2dBase();
  world->AddFrame(layer);
  vlibObjectRelease(layer);

  auto* sparks = new v3dparticle(100);
  sparks->SetEmitPosition(0, -60, 0);
  sparks->SetDirection(30, 0, -1, 0);
  sparks->SetSpeed(0.5f);
  sparks->SetLifetime(40);
  sparks->SetColor(1.0f, 0.5f, 0.2f);
  world->AddFrame(sparks);
  vlibObjectRelease(sparks);

  int failures = 0;
  const float green[4] = {0.125f, 0.875f, 0.25f, 1.0f};
  for (int frame = 0; frame < 120; ++frame) {
    layer->ClearSprites();
    layer->FillRect(green, 0, 400, 200, 60, 60);
    if (frame == 60) arm->Control()->Play(1, 1, 0.5f);
    if (frame == 62) failures += Expect(arm->Control()->blend_.blending == 1, "cross-fade running at frame 62");
    world->IsSkipped();
    world->Step();
    if (frame == 30 || frame == 119) {
      Image shot = Capture(dir + "/scene_" + std::to_string(frame) + ".png");
      failures += Probe(shot, world, frame);
    }
  }
  failures += Expect(arm->Control()->GetCurrent() == 1, "the second motion plays after the fade");

  text->ClearAll();
  vlibObjectRelease(world);
  failures += Expect(vlibObjMan().GetCount() == 0, "object registry empty");
  // Parked model data goes once three frames have passed.
  for (int i = 0; i < 4; ++i) EmptyFrame();
  v3dModelData::SweepGraveyard();
  std::uint32_t freeAtEnd = 0;
  vx::heap::GetMainStats(nullptr, &freeAtEnd);
  std::printf("heap free %u at the start, %u at the end\n", freeAtStart, freeAtEnd);
  failures += Expect(freeAtEnd == freeAtStart, "heap back to its free size before the scene");
  vlibLoaderStop();
  vlibGuTerm();
  return failures;
}

// ---- Pictures named by path ---------------------------------------------------------------------

// Two walls whose material layers name their pictures as a model file may: by path and extension.
// The model data enters the names in the texture registry; the picture manager loads each picture
// by its base name from the disc's data directory (the path's directory plays no part) and lists
// it under its key, the name without directory and extension; the layers bind to those entries.
// The pictures are 16 x 16 texels in four blocks of 8 x 8 (0xRRGGBB, top left, top right, bottom
// left, bottom right), one a GIM and one a TIM2 picture, so that layers bound to each other's
// entry or to the placeholder show other colours.
struct NamedWall {
  const char* texture;  // as the layer names it
  const char* file;     // the file on the disc
  std::uint32_t blocks[4];
  float x;              // centre of the wall (+x is the screen's left)
};
constexpr NamedWall kNamedWalls[2] = {
    {"disc0:/tex/a.gim", "a.gim", {0xFF2020, 0x20FF20, 0x2020FF, 0xFFFF20}, 80},
    {"disc0:/tex/b.tm2", "b.tm2", {0xFFFFFF, 0xFF20FF, 0x20FFFF, 0xFF8020}, -80}};
constexpr float kNamedWallSide = 120;

std::vector<std::uint8_t> BlockTexels(const std::uint32_t (&blocks)[4], bool tim2Alpha) {
  std::vector<std::uint8_t> texels;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const std::uint32_t rgb = blocks[(y >= 8) * 2 + (x >= 8)];
      texels.insert(texels.end(), {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb),
                                   std::uint8_t(tim2Alpha ? 0x80 : 0xFF)});
    }
  return texels;
}

Bytes NamedWallPicture(const NamedWall& wall) {
  if (std::string(wall.file).ends_with(".tm2")) {
    tools::pictures::Tim2Picture tim2;
    tim2.width = tim2.height = 16;
    tim2.pixels = BlockTexels(wall.blocks, true);
    return tools::pictures::writeTim2({tim2});
  }
  tools::pictures::GimPicture gim;
  gim.width = gim.height = 16;
  gim.pixels = BlockTexels(wall.blocks, false);
  return tools::pictures::writeGim(gim);
}

// Each wall a plane stood up across the camera's view, its texture upright as the camera sees it.
// The plane faces +y with the picture's top towards +z and its right towards -x; standing it up
// turns its face towards the camera (-z) and the picture's top to +y (the camera looks along +z
// with +y up, so -x is the screen's right).
Bytes NamedWallsModel() {
  qmxtool::Model model;
  const int root = model.AddNode("root", -1, qmxtool::Identity());
  for (const NamedWall& wall : kNamedWalls) {
    const int material = model.AddMaterial(wall.file, {1.0f, 1.0f, 1.0f, 1.0f}, wall.texture);
    const int plane = model.AddPlane(wall.file, kNamedWallSide, kNamedWallSide, material);
    const qmxtool::Mat4 standUp = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, wall.x, 0, 0, 1};
    model.Attach(model.AddNode(wall.file, root, standUp), plane);
  }
  return model.Write();
}

int ProbeNamedWalls(const Image& shot, v3dWorld* world) {
  int failures = Expect(Distance(Pixel(shot, 240, 20), kBackground) <= 12, "background above the walls");
  static const char* const kBlockNames[4] = {"top-left", "top-right", "bottom-left", "bottom-right"};
  for (const NamedWall& wall : kNamedWalls) {
    failures += Expect(vlibPictureManager::Find(wall.file) < 0, "no picture listed under the file name");
    for (int b = 0; b < 4; ++b) {
      const float quarter = kNamedWallSide / 4;
      ScreenPoint p = Project(world, wall.x + (b & 1 ? -quarter : quarter), b & 2 ? -quarter : quarter, 0);
      const std::string what = std::string(wall.texture) + ", " + kBlockNames[b] + " block";
      failures += Expect(Distance(Pixel(shot, p.x, p.y), wall.blocks[b]) <= 30, what.c_str());
    }
  }
  return failures;
}

int RunNamedWalls(const std::string& dir) {
  if (!vx::heap::IsInitialised()) vx::heap::Init();
  vlibGuInit();
  vlibLoaderStart();
  vlibQmxCreateContext();
  vlibTextureRegistryGet();
  vx::gu::VisibleState::CreateAllocator();
  EmptyFrame();
  EmptyFrame();

  v3dWorld* world = NewWorld();
  auto* walls = new v3dModel("disc0:/named_walls.qmx");
  walls->SetDrawType(1);
  world->AddFrame(walls);
  vlibObjectRelease(walls);

  int failures = 0;
  for (const char* key : {"a", "b"})
    failures += Expect(vlibPictureManager::Find(key) > 0, (std::string("picture listed under key ") + key).c_str());
  for (int frame = 0; frame < 3; ++frame) {
    world->IsSkipped();
    world->Step();
  }
  failures += ProbeNamedWalls(Capture(dir + "/scene_named_walls.png"), world);
  vlibObjectRelease(world);
  failures += Expect(vlibObjMan().GetCount() == 0, "object registry empty");
  vlibLoaderStop();
  vlibGuTerm();
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[2]) == "named-walls") {
    std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir / "disc");
    WriteFile(dir / "disc/named_walls.qmx", NamedWallsModel());
    for (const NamedWall& wall : kNamedWalls) WriteFile(dir / "disc" / wall.file, NamedWallPicture(wall));
    platform::hostOptions().disc = (dir / "disc").string();
    platform::hostOptions().headless = true;
    return platform::kernel::runConsole([dir] { return RunNamedWalls(dir.string()); });
  }
  if (argc != 2) return 2;
  std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir / "disc");
  WriteFile(dir / "disc/box.qmx", BoxModel("boxface"));
  WriteFile(dir / "disc/boxface.gim", BoxPicture());
  WriteFile(dir / "disc/arm.qmx", ArmModel());
  WriteFile(dir / "disc/swing_left.qmm", Swing(0.8f));
  WriteFile(dir / "disc/swing_right.qmm", Swing(-0.8f));
  platform::hostOptions().disc = (dir / "disc").string();
  platform::hostOptions().headless = true;
  return platform::kernel::runConsole([dir] { return Run(dir.string()); });
}
