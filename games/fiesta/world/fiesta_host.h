// What the party tools need from the engine: the generator, the pad, sound banks, archives,
// pictures, 2D layers, models with their motions, the camera and light, the list text and the
// world step. The module answers with the engine (fiesta_world.cpp); the tests answer with a
// recorder, so that every screen runs frame by frame without a world.
#pragma once

#include <cstdint>

// Pad bits as the engine's pad record gives them.
constexpr std::uint32_t kFiUp = 0x10, kFiRight = 0x20, kFiDown = 0x40, kFiLeft = 0x80, kFiL = 0x100,
                        kFiR = 0x200, kFiTriangle = 0x1000, kFiCircle = 0x2000, kFiCross = 0x4000,
                        kFiSquare = 0x8000;

struct FiPad {
  std::uint32_t held = 0;
  std::uint32_t pressed = 0;  // newly pressed this frame
};

// A rectangle in pixels: on the 480 by 272 screen, or within a picture.
struct FiRect {
  float x, y, w, h;
};

struct FiColour {
  float r = 1, g = 1, b = 1, a = 1;
};

// Archive load status.
enum : int { kFiReady = 0, kFiFailed = 1, kFiLoading = 2 };

class FiHost {
 public:
  virtual ~FiHost() = default;
  virtual int Rand(int n) = 0;               // the engine generator: 0..n-1, 0 for n <= 0
  virtual bool ReadPad(FiPad* pad) = 0;      // false: no input this frame
  // Sounds. Banks are the engine's bank indices (-1 none); Se plays an entry of the module's
  // registered sound-effect table.
  virtual void SetWaveDir(const char* dir) = 0;
  virtual int LoadBank(const char* name) = 0;
  virtual void ReleaseBank(int bank) = 0;
  virtual void Se(int entry) = 0;
  virtual void PlayBank(int bank, bool music) = 0;
  virtual void StopMusic() = 0;
  virtual void StopAllSe() = 0;
  virtual void Volumes(int music, int effects) = 0;  // 0..127
  // Files.
  virtual void SetDataDir(const char* dir) = 0;
  virtual int LoadArchive(const char* name, int mode) = 0;  // data handle
  virtual int ArchiveStatus(int handle) = 0;
  virtual void UnloadArchive(int handle) = 0;
  virtual int LoadTexture(const char* name, const char* file) = 0;  // -1 when missing
  virtual void ReleaseTexture(int texture) = 0;
  // 2D layers (handles above 0) and their sprites; a texture of -1 queues a flat rectangle.
  virtual int NewLayer() = 0;
  virtual void ReleaseLayer(int layer) = 0;
  virtual void ClearLayer(int layer) = 0;
  virtual void Sprite(int layer, FiRect screen, FiRect picture, int texture, FiColour colour, int order) = 0;
  // Models: a handle above 0, or 0 when the file is missing; every call on 0 does nothing.
  virtual int NewModel(const char* file) = 0;
  virtual int CopyModel(int model) = 0;
  virtual void ReleaseModel(int model) = 0;
  virtual void AddModel(int model) = 0;     // into the world
  virtual void RemoveModel(int model) = 0;  // out of the world
  virtual void LoadMotion(int model, const char* file, int index) = 0;
  // Plays a motion between two times (seconds of the motion's own clock, in frames here); an end
  // below 0 means the motion's end. Start equal to end holds that pose.
  virtual void PlayMotion(int model, int motion, bool loop, float start, float end, float speed) = 0;
  virtual float MotionTime(int model) = 0;
  virtual void Scale(int model, float s) = 0;
  virtual void Position(int model, float x, float y, float z) = 0;
  virtual void Alpha(int model, float alpha) = 0;    // drawn translucent
  // Places `copy` on the node of `model` (its matrix, the model's and the digit turn); false when
  // the node is missing.
  virtual bool PlaceOnNode(int copy, int model, const char* node) = 0;
  virtual void MaterialTexture(int model, const char* material, int texture) = 0;
  // Scene.
  virtual void Light(float ambient, float dx, float dy, float dz, float level) = 0;
  virtual void Camera(float eyeZ, bool titleClip) = 0;
  virtual void CameraMotion(const char* file, float start, float end) = 0;  // null drops it
  virtual void ClearColour(float r, float g, float b) = 0;
  // The list text of the sound board: five rows of UTF-8 names; null clears it.
  virtual void ListText(const char* const* rows, int count) = 0;
  // One world step (the skip test, update, draw and the frame end).
  virtual void Step() = 0;
  // One line of the tools' trace.
  virtual void Trace(const char* line) = 0;
};
