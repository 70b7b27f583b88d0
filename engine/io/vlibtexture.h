// The texture registry: the engine's one table of textures by index over the picture manager, and
// the binding table (a name and a picture for every index) that the package renderer binds model
// textures through; free indices are named "$%.3d".
#pragma once

#include <cstdint>

#include "engine/io/vlibpicture.h"

// 16 bytes of console addresses, as the package reads the table: the name first.
struct vlibTextureBinding {
  std::uint32_t name;
  std::uint32_t picture;
  std::uint32_t word2, word3;

  const char* Name() const { return reinterpret_cast<const char*>(std::uintptr_t{name}); }
  vlibPicture* Picture() const { return reinterpret_cast<vlibPicture*>(std::uintptr_t{picture}); }
};
static_assert(sizeof(vlibTextureBinding) == 16);

struct qmxModelFile;

struct vlibTextureRegistry {
  std::int32_t capacity;
  vlibTextureBinding* table;
  std::int32_t tableCount;
  std::int32_t generation;
  vlibPictureManager* pictures;
  // Names of the free indices the table points at ("$" and the digits of an index), refilled from
  // the start by each rebuild; they go with the registry, as its table does.
  char* freeNames;
  std::int32_t freeNameSlots;

  // A registry whose table holds `capacity` entries beyond the extra one before it has to grow.
  static vlibTextureRegistry* Create(std::int32_t capacity);
  void Destroy();
  vlibPictureManager* GetPictures();
  const vlibTextureBinding* GetTable(std::int32_t* count) const;
  int Load(const char* name, const char* fallback);
  int CreateBlank(const char* name, int width, int height, int bits);
  int LoadFromMemory(const char* name, const void* data, std::int32_t size);
  void Release(int index);
  vlibPicture* GetPicture(int index);
  const char* GetName(int index);
  int IsReady(int index);
  int Count();
  const char* Describe(int index);
  int Refresh();
  int Rebuild();
  int Bind(qmxModelFile* model);
};

// Entries of the engine's registry before its table grows.
constexpr std::int32_t kTextureRegistryCapacity = 512;
// Creates the engine's registry with the capacity unless it exists (the package start-up); code
// that runs before the start-up gets one of kTextureRegistryCapacity from vlibTextureRegistryGet.
vlibTextureRegistry* vlibTextureRegistryStart(std::int32_t capacity);
// The engine's registry and its per-frame upkeep.
vlibTextureRegistry* vlibTextureRegistryGet();
int vlibTextureRefresh();

// The package render context takes the binding table after every rebuild. The engine's context
// comes from the package start-up; while none is linked or created the table is only kept here.
struct qmxContext;
qmxContext* vlibQmxGetContext() __attribute__((weak));
int qmxContextSetTextureTable(qmxContext* c, const void* table, std::uint32_t count) __attribute__((weak));
