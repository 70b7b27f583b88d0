// A headless table-game screen drawn with the engine's media classes from a package it builds
// itself: a picture unscaled and scaled, a framed panel, a two-line text at pitch 24 and a text
// wrapped at 280 pixels, three labels (left, centre, right) in one box, the eight portraits
// animating over their base colours, and a fade at frame 30 of 60 over all of it. An effect plays
// through a sound player from the first frame. At frame kProbeFrame the screen is written as
// table_media_view.png in the host folder and probed; the exit status is the number of failed probes.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/gu.h"
#include "platform/kernel/display.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"
#include "platform/kernel/screen.h"
#include "table/engine/draw/charactor.h"
#include "table/engine/draw/fade.h"
#include "table/engine/draw/rect_sprite.h"
#include "table/engine/sound/sound_manager.h"
#include "table/engine/text/labels.h"
#include "tools/adpcm/adpcm_encoder.h"
#include "tools/pictures/pictures.h"
#include "tools/ppkpack/ppk_writer.h"
#include "tools/tnxd/tnxdwriter.h"

namespace {

constexpr int kProbeFrame = 30;  // frames; the fade's frame as well
constexpr uint32_t kBaseColours[2] = {0xFFA95797, 0xFFDC9134};  // ABGR
constexpr uint32_t kPanel = 0xFF606060, kFrame = 0xFF00FFFF;   // grey; yellow
constexpr uint32_t kLabelColours[3] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000};  // red, green, blue
constexpr IRect kLabelBox{300, 100, 170, 24};
constexpr int kPortraitY = 200;  // pixels
constexpr uint32_t kPictureQuadrants[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};  // ABGR

alignas(16) uint32_t gList[0x40000];

// A GIM of width x height, filled by the colour function (ABGR).
template <typename Colour>
std::vector<uint8_t> Picture(int width, int height, Colour colour) {
  tools::pictures::GimPicture gim;
  gim.width = width, gim.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int b = 0; b < 4; ++b) gim.pixels.push_back(static_cast<uint8_t>(colour(x, y) >> (8 * b)));
  return tools::pictures::writeGim(gim);
}

// A portrait sheet: four 40 x 40 columns by three rows, each cell a 16 x 16 block in the middle in
// a colour of its own (character, column, row) on a transparent ground.
std::vector<uint8_t> Sheet(int character) {
  return Picture(160, 120, [character](int x, int y) -> uint32_t {
    const int cx = x % 40, cy = y % 40;
    if (cx < 12 || cx >= 28 || cy < 12 || cy >= 28) return 0;
    return 0xFF000000u | uint32_t(40 + character * 25) << 16 | uint32_t(60 + x / 40 * 50) << 8 | uint32_t(60 + y / 40 * 80);
  });
}

std::vector<uint8_t> EffectBank() {
  std::vector<int16_t> pcm(22050);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>((i / 20) % 2 ? 8000 : -8000);
  const std::vector<uint8_t> adpcm = tools::adpcm::encode(pcm.data(), pcm.size());
  tnxd::Resource r;
  tnxd::Wave w;
  w.kind = 3;
  w.rate = 22050;
  w.waveSize = static_cast<uint32_t>(adpcm.size());
  w.endSample = static_cast<uint32_t>(pcm.size());
  r.waves = {w};
  r.body = adpcm;
  return tnxd::write(r);
}

std::vector<uint8_t> BuildPackage() {
  std::vector<ppk::Member> members;
  for (int c = 0; c < 8; ++c) members.push_back({"public/image/char0" + std::to_string(c + 1) + ".gim", Sheet(c)});
  members.push_back({"public/image/info.gim", Picture(32, 32, [](int x, int y) {
                       return kPictureQuadrants[(y / 16) * 2 + x / 16];
                     })});
  members.push_back({"sound/se.tnd", EffectBank()});
  return ppk::WritePackage(members);
}

void StartFrame() {
  sceGuStart(sce::kGuDirect, gList);
  sceGuClearColor(0xFF302010);
  sceGuClear(sce::kGuColorBufferBit);
}

void EndFrame() {
  sceGuFinish();
  sceGuSync(sce::kGuSyncWait, sce::kGuSyncFinish);
  sceDisplayWaitVblankStart();
  sceGuSwapBuffers();
}

// ---- Probes -------------------------------------------------------------------------------------
using Image = std::vector<uint8_t>;

// The colour as the fade at frame 30 of 60 leaves it: alpha 128 of black over it.
uint32_t Faded(uint32_t abgr) {
  const auto c = [&](int shift) { return (abgr >> shift & 0xFF) * 127 / 255 << shift; };
  return c(0) | c(8) | c(16);
}

int Distance(const Image& shot, int x, int y, uint32_t abgr) {
  const uint8_t* p = &shot[(size_t(y) * 480 + x) * 4];
  return std::abs(p[0] - int(abgr & 0xFF)) + std::abs(p[1] - int(abgr >> 8 & 0xFF)) + std::abs(p[2] - int(abgr >> 16 & 0xFF));
}

int Check(bool ok, const char* what) {
  std::printf("%-56s %s\n", what, ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}

int Probe(const Image& shot, const char* what, int x, int y, uint32_t abgr) {
  char line[96];
  std::snprintf(line, sizeof line, "%s (%d, %d)", what, x, y);
  return Check(Distance(shot, x, y, Faded(abgr)) <= 24, line);
}

// Pixels in the band whose hue is the colour's: brighter in its channels than in the others.
int Count(const Image& shot, int x0, int x1, int y0, int y1, uint32_t abgr) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, 480); ++x) {
      const uint8_t* p = &shot[(size_t(y) * 480 + x) * 4];
      bool match = true;
      for (int ch = 0; ch < 3; ++ch) {
        const bool want = (abgr >> (8 * ch) & 0xFF) != 0;
        match = match && (want ? p[ch] > 64 : p[ch] < 40);
      }
      n += match;
    }
  return n;
}

int ProbeScreen(const Image& shot, const fontTexture* labels, const TextSprite& twoLines, const TextSprite& wrapped) {
  int f = 0;
  f += Probe(shot, "picture, top-left quadrant", 12, 12, kPictureQuadrants[0]);
  f += Probe(shot, "picture, bottom-right quadrant", 32, 36, kPictureQuadrants[3]);
  f += Probe(shot, "scaled picture, top-right quadrant", 48 + 48, 8 + 8, kPictureQuadrants[1]);
  f += Probe(shot, "scaled picture, bottom-left quadrant", 48 + 8, 8 + 56, kPictureQuadrants[2]);
  f += Probe(shot, "panel inside", 180, 40, kPanel);
  f += Probe(shot, "panel frame, top", 180, 9, kFrame);
  f += Probe(shot, "panel frame, left", 121, 40, kFrame);
  f += Probe(shot, "panel frame, right", 238, 40, kFrame);
  f += Probe(shot, "panel frame, bottom", 180, 76, kFrame);
  f += Probe(shot, "inside the frame", 123, 40, kPanel);
  f += Check(twoLines.GetLineCount() == 2 && twoLines.GetLineRect(1).y == 24, "two text lines at pitch 24");
  f += Check(Count(shot, 250, 480, 8, 32, 0xFFFFFFFF) > 20, "first text line drawn");
  f += Check(Count(shot, 250, 480, 32, 56, 0xFFFFFFFF) > 20, "second text line drawn");
  f += Check(wrapped.GetTextWidth() == 280 && wrapped.GetLineRect(0).height > 24, "text wrapped at 280");
  f += Check(Count(shot, 8 + 281, 300, 90, 150, 0xFFFFFFFF) == 0, "nothing of the wrapped text beyond 280");
  for (int i = 0; i < 3; ++i) {
    const IRect d = labels[i].GetDest();
    char what[64];
    std::snprintf(what, sizeof what, "label %d inside its place (%d..%d)", i, d.x, d.x + d.width);
    f += Check(Count(shot, d.x, d.x + d.width, d.y, d.y + d.height, kLabelColours[i]) > 10, what);
    std::snprintf(what, sizeof what, "label %d nowhere else", i);
    const int all = Count(shot, 0, 480, kLabelBox.y - 4, kLabelBox.y + kLabelBox.height + 4, kLabelColours[i]);
    f += Check(all == Count(shot, d.x, d.x + d.width, d.y, d.y + d.height, kLabelColours[i]), what);
  }
  f += Check(labels[0].GetDest().x == kLabelBox.x, "left label at the box's left");
  f += Check(labels[2].GetDest().x + labels[2].GetDest().width == kLabelBox.x + kLabelBox.width,
             "right label at the box's right");
  for (int c = 0; c < 8; ++c) {
    char what[48];
    std::snprintf(what, sizeof what, "portrait %d base colour", c);
    f += Probe(shot, what, 8 + c * 58 + 3, kPortraitY + 3, kBaseColours[c % 2]);
  }
  return f;
}

int ViewMain(int, char**) {
  platform::display::readsShownFrames();  // it probes its own screen
  const std::vector<uint8_t> image = BuildPackage();
  Package package;
  if (!package.Open(image.data(), image.data() + image.size())) return 100;

  sceGuInit();
  sceGuStart(sce::kGuDirect, gList);
  sceGuDrawBuffer(sce::kGuPsm8888, nullptr, 512);
  sceGuDispBuffer(480, 272, reinterpret_cast<void*>(0x88000), 512);
  sceGuOffset(2048 - 240, 2048 - 136);
  sceGuViewport(2048, 2048, 480, 272);
  sceGuScissor(0, 0, 480, 272);
  sceGuEnable(sce::kGuScissorTest);
  sceGuFinish();
  sceGuSync(sce::kGuSyncWait, sce::kGuSyncFinish);
  sceGuDisplay(1);

  SoundManager sound(2);
  sound.GetPlayer(1)->LoadBank(package, "sound/se.tnd");
  FontLib fontLib;
  auto face = std::make_unique<FontFace>(0);

  TextureSprite picture;
  picture.Load(package, "public/image/info.gim");
  RectSprite box;
  TextSprite twoLines(*face), wrapped(*face);
  twoLines.SetTextSjis("\x82\xA0\x82\xA2\x82\xA4 Table\r\nMedia \x83\x65\x83\x58\x83\x67");  // あいう / テスト
  twoLines.Render(0, -1, -1, 24, 1);
  wrapped.SetTextSjis("The quick brown fox jumps over the lazy dog, and the text goes on past 280 pixels.");
  wrapped.Render(0, -1, 280, 24, 1);
  fontTexture labels[3];
  const char* const labelTexts[3] = {"\x8D\xB6", "\x92\x86", "\x89\x45"};  // 左 中 右
  for (int i = 0; i < 3; ++i) {
    labels[i].SetText(*face, labelTexts[i]);
    labels[i].SetAlign(i);
    labels[i].SetBox(kLabelBox);
  }
  TCharactor portraits[8];
  for (int c = 0; c < 8; ++c) {
    portraits[c].Setup(package, c, kBaseColours[c % 2]);
    portraits[c].SetDirection(c % 4);
  }
  face.reset();  // the sprites keep their rendered textures
  Fade fade;
  fade.Start(60);

  int failures = 0;
  for (int frame = 0; frame <= kProbeFrame + 1; ++frame) {
    if (frame == 1) sound.GetPlayer(1)->Play(0, 0);
    sound.Update();
    StartFrame();
    picture.DrawSprite(8, 8, 32, 32, 0, 0);
    picture.DrawSpriteScaled(48, 8, 64, 64, 0, 0, 32, 32);
    box.SetColor(kPanel);
    box.FillRect(120, 8, 120, 70);
    box.SetColor(kFrame);
    box.DrawFrame(120, 8, 120, 70, 2);
    twoLines.Draw(250, 8, -1, -1, 0, 0, -1, -1);
    wrapped.Draw(8, 90, -1, -1, 0, 0, -1, -1);
    for (int i = 0; i < 3; ++i) labels[i].Draw(kLabelColours[i]);
    for (int c = 0; c < 8; ++c) {
      portraits[c].Animate();
      portraits[c].Draw(8 + c * 58, kPortraitY);
    }
    fade.Draw(kProbeFrame, 1);
    EndFrame();
    if (frame == kProbeFrame + 1) {
      const Image shot = platform::display::frameRgba(platform::display::shownFrame());
      platform::display::writePng(platform::hostOptions().host + "/table_media_view.png", shot, 480, 272);
      failures = ProbeScreen(shot, labels, twoLines, wrapped);
    }
  }
  platform::logf("table_media_view: %d failed probes", failures);
  std::exit(failures);
}

}  // namespace

const platform::ModuleRecord platformModule = {"table_media_view", 32, 0, 64 * 1024, ViewMain};
