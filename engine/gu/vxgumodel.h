// The platform model drawable: a model file of the platform's model library (GMO) drawn as a 3D
// drawable, its textures taken from the picture manager and its motions played by the library.
// Drawables loaded from the same file name share one loaded model as separate clones.
#pragma once

#include <cstdint>

#include "engine/gu/vxcamera.h"
#include "engine/io/vlibfile.h"

struct SceGimPicture;
struct SceGmoModel;

namespace vx::gu::d3 {

class ModelData : public Visible3d {
 public:
  static constexpr int kRegistrySize = 400;
  static constexpr int kInlineTextures = 4;
  static constexpr int kTrackEntries = 3000;

  struct Motion {
    ModelData* owner;
    std::int32_t current = -1;
    std::int32_t previous = -1;
    float time = 0.0f;
    float previousTime = 0.0f;
  };
  struct TextureEntry {
    SceGimPicture* replaced;  // the model's own texture, kept at its first replacement
    std::int32_t picture;     // picture manager index, -1 none
    std::uint8_t referenced;  // this table holds a reference on `picture`
  };

  explicit ModelData(const char* name = nullptr, std::uint16_t layer = kLayerFirst3d);
  ~ModelData() override;
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* object) noexcept;

  void Prepare() override;
  void Draw() override;
  void Dump(int indent, int mode) override { Visible3d::Dump(indent, mode); }
  virtual void Release();
  virtual int Query() { return 0; }

  // 1 when a model is loaded (or shared from a namesake), 0 when the file is missing, not ready
  // or refused; `option` selects the model inside the file.
  int Load(const char* name, int option);
  void CopyFrom(const ModelData& other);

  int GetPartCount() const;
  const char* GetPartName(int part) const;
  int FindPart(const char* name) const;
  // The world matrix of part i after the model was updated this frame; null without a model.
  const ScePspFMatrix4* GetPartValue(int part);
  int GetTextureCount() const;
  const char* GetTextureName(int texture) const;
  int FindTexture(const char* name) const;
  int ReplaceTexture(int texture, int pictureIndex);
  int ReplaceTextureByName(const char* name, int pictureIndex);

  void PlayMotion(int index, bool loop, float startTime);
  void PlayMotionRange(int index, float time, float speed, float a, float b);
  int GetMotionCount() const;
  float GetMotionLength(int motion) const;
  int GetMotionKeyCount(int motion) const;
  const char* GetMotionKeyName(int motion, int key) const;
  int FindMotionKey(int motion, const char* name) const;

  // The texture directory names of texture lookups are prefixed with (null: none).
  static void SetTextureDirectory(const char* directory);
  // Live objects, and the model library's tracked allocations (live count, its peak, bytes).
  static int LiveCount();
  static void TrackStats(int* live, int* peak, std::uint32_t* bytes);

  Motion motion;
  std::uint8_t updatedThisFrame = 0;
  vlibDataHandle dataHandle = 0;
  const void* fileData = nullptr;
  std::int32_t fileSize = 0;
  SceGmoModel* model = nullptr;
  std::int32_t fileInfo = 0;
  std::int32_t textureCount = 0;
  TextureEntry inlineTextures[kInlineTextures];
  TextureEntry* textures = inlineTextures;

 private:
  int LoadModel(const void* data, std::int32_t size, int option);
  int LoadModelInMainMemory(const void* data, std::int32_t size, int option);
  void BuildTextureTable(bool reference);
  void FreeTextureTable();
};

}  // namespace vx::gu::d3

// The model library's hooks (memory, video memory, texture lookup and naming); run by the 3D set-up.
void vlibGuModelInit();
// Drops the hooks again; run by the 3D shut-down.
void vlibGuModelTerm();
