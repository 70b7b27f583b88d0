// The action game's cutscene screens run by the menu system: the boot credit, and the opening and
// ending movies. Each screen is stepped once a frame by the menu's run loop (Update with the pad's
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

// A full-screen movie that circle ends early, though not in its first 60 frames; cross does
// nothing. The opening ends when the movie has stopped; the ending keeps the movie's last picture
// and saves the game data over it, once, before it ends.
class kra_menuMovie {
 public:
  enum State { kStart, kPlaying, kFinished, kSave };
  static constexpr int kPadWait = 60;  // frames before circle is read

  explicit kra_menuMovie(bool ending) : m_Ending(ending) {}
  void SetOwner(const std::int32_t*) {}
  void Init(vlib::graphics::v3dWorld* world);
  void Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  void Render() {}  // the movie player shows the pictures itself
  void Term() {}

  int m_State = kStart;
  int m_Wait = 0;  // frames left before the pad is read
  int m_Done = 0;

 private:
  bool m_Ending;
  vlib::graphics::v3dWorld* m_World = nullptr;
};
