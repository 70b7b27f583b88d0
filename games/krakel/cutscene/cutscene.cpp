// The boot credit and the movie screens, and the engine's movie player and save behind them.
#include "games/krakel/cutscene/cutscene.h"

#include <string>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dworld.h"
#include "engine/io/vlibfile.h"
#include "engine/io/vlibtexture.h"
#include "engine/kit/kitsheet.h"
#include "engine/movie/vlibmpeg.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/menu_text.h"
#include "games/krakel/save/kra_mc.h"
#include "platform/kernel/log.h"
#include "platform/kernel/scheduler.h"

namespace {

const char kMovieDir[] = "disc0:/PSP_GAME/USRDIR/krakel/data/movie/";
constexpr int kMoviePlaying = 2;  // the movie player's state while a movie is on
constexpr int kPlatePriority = 8, kPicturePriority = -8;  // the plate lies over the picture
constexpr float kRollShade = 0.65f;  // alpha of the black under the staff roll

void EngineMovieStart(const char* file, bool keepLast) {
  vlibSetDataDir(kMovieDir);
  const std::string path = std::string(kMovieDir) + file;
  vlibMpegStart(path.c_str(), 1, 0, 1);
  if (!keepLast) return;
  vlibMpegAbort();
  vlibMpegSetOption(1);
}
bool EngineMoviePlaying() { return vlibMpegGetState() == kMoviePlaying; }
void EngineMovieStop() { vlibMpegUpdate(); }
void EngineSave(vlib::graphics::v3dWorld* world) { KraStartSave(world); }
void EngineMovieRelease() {
  vlibMpegReleaseDisplay();
  vlibMpegSetOption(0);
}

// Both screens show nothing of the world but their own pictures, on black.
void ClearToBlack(vlib::graphics::v3dWorld* world) {
  if (world) world->SetClearColor(0, 0, 0, 0);
}

}  // namespace

void CutscenePicture(vlib::graphics::v2dBase* layer, const std::int32_t* textureIds, int number,
                     const float destination[4], const float source[4], int priority) {
  // A picture that failed to load has an entry in the registry without pixels: drawing it would
  // hand the graphics engine a texture outside memory.
  const std::int32_t id = textureIds ? textureIds[number - 1] : -1;
  vlibTextureRegistry* registry = vlibTextureRegistryGet();
  if (layer == nullptr || id < 0 || registry == nullptr || !registry->IsReady(id)) return;
  static const float kWhite[4] = {1, 1, 1, 1};
  drawPictureRect(layer, destination, source, id, kWhite, priority);
}

void CutscenePlate(vlib::graphics::v2dBase* layer, float r, float g, float b, float alpha, int priority) {
  const float colour[4] = {r, g, b, alpha};
  if (layer) layer->FillRect(colour, priority, 0, 0, 480, 272);
}

vlib::graphics::v3dModel* CutsceneModel(const char* dir, const char* file, const char* motion, void (*frame)(void*),
                                        void* frameArg) {
  vlibSetDataDir(dir);
  auto* model = new vlib::graphics::v3dModel(file);
  if (motion != nullptr) model->LoadMotion(motion, 0);
  while (model->GetLoadStatus() == 2) frame(frameArg);
  if (model->GetLoadStatus() == 1 || !model->HasContent()) {
    platform::logf("krakel: no model %s%s", dir, file);
    platform::kernel::exitProcess(1);
  }
  return model;
}

CutsceneServices CutsceneEngineServices() {
  return {EngineMovieStart, EngineMoviePlaying, EngineMovieStop, EngineSave, EngineMovieRelease};
}
CutsceneServices gCutsceneServices = CutsceneEngineServices();

void kra_menuCredit::Init(vlib::graphics::v3dWorld* world) {
  m_World = world;
  m_State = kFadeIn;
  m_Layer = MenuScreenLayer(world);
  m_Fade = m_Timer = kStateFrames;  // starts black
  m_Done = 0;
  ClearToBlack(world);
}

void kra_menuCredit::Update(std::uint32_t, std::uint32_t, int) {
  if (m_Timer > 0) {
    if (m_State == kFadeOut) m_Fade = kStateFrames + 1 - m_Timer;
    --m_Timer;
    if (m_State == kFadeIn) m_Fade = m_Timer;
    return;
  }
  m_Timer = kStateFrames;
  if (m_State == kFadeIn) m_Fade = 0;
  if (m_State == kFadeOut) m_Fade = kStateFrames, m_Done = 1;
  else ++m_State;
}

void kra_menuCredit::Render() {
  if (m_Layer == nullptr) return;
  m_Layer->ClearSprites();
  CutscenePlate(m_Layer, 0, 0, 0, PlateAlpha(), kPlatePriority);
  static const float kScreen[4] = {0, 0, 480, 272}, kRegion[4] = {0, 0, 480, 272};
  CutscenePicture(m_Layer, m_TextureIds, kCutsceneCreditTexture, kScreen, kRegion, kPicturePriority);
}

void kra_menuCredit::Term() { MenuScreenLayerRelease(m_World, m_Layer); }

namespace {

// The movies' pad rule: circle counts once the first 60 frames have passed.
bool MovieSkipped(int& wait, std::uint32_t pressed) {
  if (wait > 0) --wait;
  return wait == 0 && (pressed & kCutscenePadCircle) != 0;
}

}  // namespace

void kra_menuOpen::Init(vlib::graphics::v3dWorld* world) {
  m_World = world;
  m_State = kStart;
  gCutsceneServices.movieStart("kr_open.pmf", false);
  m_Wait = kPadWait;
  m_Done = 0;
  ClearToBlack(world);
}

void kra_menuOpen::Update(std::uint32_t, std::uint32_t pressed, int) {
  switch (m_State) {
    case kStart: m_State = kPlaying; return;
    case kPlaying:
      if (!MovieSkipped(m_Wait, pressed) && gCutsceneServices.moviePlaying()) return;
      gCutsceneServices.movieStop();
      m_State = kFinished;
      return;
    case kFinished: m_Done = 1; return;
  }
}

void kra_menuEnd::Term() { MenuScreenLayerRelease(m_World, m_Layer); }

const char* StaffRollLine(int n) {
  // Headings and names of our own; every other line is blank.
  static const struct {
    int line;
    const char* text;
  } kWords[] = {{0, "プログラム"},     {3, "山田　一郎"},  {5, "佐藤　二郎"},  {9, "デザイン"},
                {12, "鈴木　三郎"},    {14, "高橋　四郎"}, {16, "田中　五郎"}, {20, "サウンド"},
                {23, "伊藤　六郎"},    {25, "渡辺　七郎"}, {27, "中村　八郎"}, {31, "プロデューサー"},
                {34, "小林　九郎"},    {36, "加藤　十郎"}, {38, "吉田　一子"}};
  for (const auto& w : kWords)
    if (w.line == n) return w.text;
  return "　";
}

void kra_menuEnd::Init(vlib::graphics::v3dWorld* world) {
  m_World = world;
  m_State = kStart;
  gCutsceneServices.movieStart("kr_end.pmf", true);
  m_RollPos = m_FirstLine = m_Done = 0;
  m_Wait = kPadWait;
  MenuTextCreate();
  m_Layer = MenuScreenLayer(world);
  ClearToBlack(world);
  // Loaded now, started with the roll: the movie brings its own sound.
  kra_menuBgmLoad(kMusic);
}

void kra_menuEnd::Update(std::uint32_t, std::uint32_t pressed, int elapsed) {
  switch (m_State) {
    case kStart: m_State = kMovie; return;
    case kMovie:
      if (!MovieSkipped(m_Wait, pressed) && gCutsceneServices.moviePlaying()) return;
      gCutsceneServices.movieStop();
      m_State = kStaffRoll;
      MenuBgmPlay();
      return;
    case kStaffRoll: return RollStep(elapsed);
    case kSave:
      // The save waits for the player to let go of the closing movie.
      if (gCutsceneServices.moviePlaying()) return;
      gCutsceneServices.save(m_World);
      m_Done = 1;
      return;
  }
}

// Half a pixel a vertical blank; a line that has left the top gives its place to the next. After
// the last line the music stops, the kept picture goes and the closing movie starts.
void kra_menuEnd::RollStep(int elapsed) {
  m_RollPos += kRollSpeed * elapsed;
  if (288 - m_RollPos / 512 < -32) ++m_FirstLine, m_RollPos -= kRollSpeed * 2 * kLinePitch;
  if (m_FirstLine < kStaffRollLines) return;
  MenuBgmDrop();
  gCutsceneServices.movieRelease();
  gCutsceneServices.movieStart("kr_end_c.pmf", false);
  m_State = kSave;
}

void kra_menuEnd::Render() {
  MenuTextReset();
  if (m_Layer != nullptr) m_Layer->ClearSprites();
  if (m_State != kStaffRoll) return;
  CutscenePlate(m_Layer, 0, 0, 0, kRollShade, kPicturePriority);
  for (int k = 0; k < kRollShown && m_FirstLine + k < kStaffRollLines; ++k) {
    const MenuTextBox box = {0, FirstLineY() + float(kLinePitch * k), 16, 16};
    MenuTextPutScreenCenter(box, kMenuWhite, MenuSjis(StaffRollLine(m_FirstLine + k)), 0);
  }
}
