// The picture manager: pictures (".gim", else ".tm2") loaded by name through the data loader into
// package texture records, kept in one list with reference counts; index 0 is the placeholder
// "dummyTexture$$". A released picture lives on for three frames, so that a display list still
// drawing it stays valid and a reload within that time reuses it.
#pragma once

#include <cstdint>

#include "engine/io/vlibfile.h"
#include "engine/qmx/qmxtexture.h"
#include "engine/system/vxstring.h"

struct SceGimPicture;

struct vlibPicture {
  qmxTexture texture;
  std::uint8_t* fileData;  // the mark that the bytes arrived; not read after the texture is built
  std::uint8_t* ownedData;
  std::int32_t fileSize;
  vlibDataHandle dataHandle;
  std::int32_t status;  // 2 loading, 0 ready, 1 failed
  std::uint8_t changed;
  vx::String name;
  char extension[4];
  void* owner;
  std::int32_t pollCount;

  static vlibPicture* Construct();
  void Destroy();
  int SetName(const char* text);
  void Reset();
  int SetData(const void* data, std::int32_t size, bool own);
  int CreateBlankData(int width, int height, int type);
  int createFromFile(const char* path);
  int Poll(const char* caller);
};

int vlibPictureGetWidth(const vlibPicture* picture, int level);
int vlibPictureGetHeight(const vlibPicture* picture, int level);

// Allocator of picture objects.
void vlibPictureInit();
void vlibPictureTerm();
void* vlibPictureAlloc();
void vlibPictureFree(void* object);
int vlibPictureLiveCount();

// The texture state of a picture as the GU layer binds it.
struct vlibTextureDesc {
  std::uint32_t format, swizzle;
  std::uint32_t width, height;  // rounded up to a power of two from 16 to 512
  std::uint32_t bufferWidth;
  const void* pixels;
  std::uint32_t minFilter, magFilter, function, component, wrapU, wrapV;
  const void* palette;
  std::uint32_t paletteFormat, paletteShift, paletteMask, paletteStart, paletteBlocks;
  std::uint32_t envColour;
  std::uint8_t flag;
};

struct vlibPictureEntry {
  vlibPicture* picture;  // the placeholder when free
  std::int32_t refCount;
  std::int32_t countdown;  // frames left before destruction; 0 when not counting
};

class vlibPictureManager {
 public:
  static constexpr int kGrowBy = 32;
  static constexpr int kCountdown = 3;
  static constexpr int kKeyLength = 27;

  static vlibPictureManager* Get();
  // The manager, or null while none exists (Get makes one).
  static vlibPictureManager* Current();
  // Destroys the manager with every picture (program end, tests).
  static void Shutdown();

  // The name a picture loaded under a key name is listed by: the key name without directories
  // (after the last '/', else the last ':') and extension, at most kKeyLength characters.
  static void KeyOf(const char* name, char (&key)[kKeyLength + 1]);
  int Load(const char* key, const char* path);
  int LoadFromPicture(const char* key, SceGimPicture* picture);
  int CreateBlank(const char* key, int width, int height, int type);
  int LoadFromMemory(const char* key, const void* data, std::int32_t size);
  int AddRef(int index);
  void Release(int index);
  void ReleasePicture(const vlibPicture* picture);
  void ReleaseOwner(const void* owner);
  void DestroyOwner(const void* owner);
  void Clear();
  static int Find(const char* name);
  int FindByObject(const void* key) const;
  int FindByImage(const void* image) const;
  vlibPicture* FindByBaseName(const char* name);
  vlibPicture* GetPicture(int index);
  int IsReal(int index) const;
  int Update();
  const char* Describe(int index);
  static int GetTextureDesc(const vlibPicture* picture, vlibTextureDesc* description);

  vlibPictureEntry* entries = nullptr;
  std::int32_t count = 0;
  std::int32_t used = 0;
  vlibPicture* placeholder = nullptr;

 private:
  int Add(vlibPicture* picture);
  int FindName(const char* name) const;
  void FreeEntry(int index);
};
