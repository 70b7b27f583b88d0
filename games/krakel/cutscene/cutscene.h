// The action game's cutscene screens run by the menu system: the boot credit, the opening movie
// and the ending with its staff roll and closing movie. Each screen is stepped once a frame by the menu's run loop (Update with the pad's
// held and pressed bits and the vertical blanks since the last frame, then Render) until m_Done.
// The movie player and the save are reached through CutsceneServices so that tests can step the
// screens without a movie.
#pragma once

#include <cstdint>

namespace vlib::graphics {
class v2dBase;
class v3dModel;
class v3dWorld;
}  // namespace vlib::graphics

struct CutsceneServices {
  // Starts a movie below the movie directory once, without looping; `keepLast` keeps its last
  // picture on screen after it has ended.
  void (*movieStart)(const char* file, bool keepLast);
  bool (*moviePlaying)();
  void (*movieStop)();  // asks a playing movie to end; nothing otherwise
  void (*save)(vlib::graphics::v3dWorld* world);  // the game data's save with its dialogs
  void (*movieRelease)() = nullptr;  // lets a kept last picture go, so that the next movie keeps none
};
extern CutsceneServices gCutsceneServices;
CutsceneServices CutsceneEngineServices();

constexpr std::uint32_t kCutscenePadCircle = 0x2000;

// Menu texture `number` (its id in `textureIds`) in the screen rectangle `destination` (left, top,
// width, height) from the texel region `source` (left, top, right, bottom), white; a texture that
// failed to load is not drawn.
void CutscenePicture(vlib::graphics::v2dBase* layer, const std::int32_t* textureIds, int number,
                     const float destination[4], const float source[4], int priority);
// A plate over the whole screen.
void CutscenePlate(vlib::graphics::v2dBase* layer, float r, float g, float b, float alpha, int priority);
constexpr int kCutsceneCreditTexture = 30;
// The directory of the cutscenes' models, motions and pictures.
inline constexpr char kCutsceneModelDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/menuStage/";
// The model `file` of directory `dir` with `motion` in slot 0 (none when null), after the world frames (`frame` with
// `frameArg`) its load takes; a model that does not load ends the program with status 1.
vlib::graphics::v3dModel* CutsceneModel(const char* dir, const char* file, const char* motion, void (*frame)(void*),
                                        void* frameArg);  // menu texture number of the credit picture

// The boot credit: its picture fades in from black over 60 frames, holds, and fades out over 60;
// 183 frames in all, not skippable. Counted in frames, not vertical blanks: a long frame does not
// shorten it.
class kra_menuCredit {
 public:
  enum State { kFadeIn, kHold, kFadeOut };
  static constexpr int kStateFrames = 60;

  void SetOwner(const std::int32_t* textureIds) { m_TextureIds = textureIds; }
  void Init(vlib::graphics::v3dWorld* world);
  void Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  void Render();
  void Term();
  // The black plate's alpha over the picture, 0 (clear) to 1.
  float PlateAlpha() const { return float(m_Fade) / kStateFrames; }

  int m_State = kFadeIn;
  int m_Timer = 0;  // frames left in the state
  int m_Fade = 0;   // frames of black, 0..60
  int m_Done = 0;

 private:
  vlib::graphics::v3dWorld* m_World = nullptr;
  vlib::graphics::v2dBase* m_Layer = nullptr;
  const std::int32_t* m_TextureIds = nullptr;
};

// The opening movie, full screen; circle ends it early, though not in its first 60 frames; cross
// does nothing. The screen ends once the movie has stopped.
class kra_menuOpen {
 public:
  enum State { kStart, kPlaying, kFinished };
  static constexpr int kPadWait = 60;  // frames before circle is read

  void SetOwner(const std::int32_t*) {}
  void Init(vlib::graphics::v3dWorld* world);
  void Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  void Render() {}  // the movie player shows the pictures itself
  void Term() {}

  int m_State = kStart;
  int m_Wait = 0;  // frames left before the pad is read
  int m_Done = 0;

 private:
  vlib::graphics::v3dWorld* m_World = nullptr;
};

// The staff roll: 39 lines in four sections (programming, design, sound, producer), each a
// heading, two blank lines and its names one blank line apart, three blank lines between sections;
// a blank line is one full-width space. Line `n` (UTF-8) past either end is blank.
constexpr int kStaffRollLines = 39;
const char* StaffRollLine(int n);

// The ending: its movie, which circle ends early (though not in its first 60 frames), with the
// last picture kept; over that picture the staff roll rises to the ending's music, half a pixel a
// vertical blank, on a shade that keeps the names legible; after the last line the closing movie plays, and once it has ended the game
// data is saved, once.
class kra_menuEnd {
 public:
  enum State { kStart, kMovie, kStaffRoll, kSave };
  static constexpr int kPadWait = 60;       // frames before circle is read
  static constexpr int kRollShown = 16;     // lines written a frame
  static constexpr int kRollSpeed = 256;    // 1/512 pixel a vertical blank
  static constexpr int kLinePitch = 18;     // pixels
  static constexpr int kMusic = 13;         // the ending's menu music bank

  void SetOwner(const std::int32_t*) {}
  void Init(vlib::graphics::v3dWorld* world);
  void Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  // The visible part of the roll, which lies below the screen until the roll moves.
  void Render();
  void Term();
  // The y (pixels) of the first line written, roll line m_FirstLine.
  float FirstLineY() const { return 288.0f - float(m_RollPos) / 512.0f + float(kLinePitch); }

  int m_State = kStart;
  int m_Wait = 0;       // frames left before the pad is read
  int m_RollPos = 0;    // 1/512 pixel
  int m_FirstLine = 0;  // the first roll line written
  int m_Done = 0;

 private:
  void RollStep(int elapsed);
  vlib::graphics::v3dWorld* m_World = nullptr;
  vlib::graphics::v2dBase* m_Layer = nullptr;  // the roll's shade over the kept picture
};
