/*
 * Keeps pictures and the texture records built from them, and hands them out by index from one
 * shared table. A picture takes its block from a pool and gets its bytes from a file through
 * createFromFile and Poll, from memory through SetData, or from CreateBlankData. The manager
 * enters it with Add and counts references; the last Release only starts a countdown. Update has
 * to be called regularly, since it both picks up files that have arrived and frees pictures whose
 * countdown has run out. Unused entries point at a placeholder picture, which is also what index 0
 * stands for.
 */
#include "engine/io/vlibpicture.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <new>

#include "engine/system/vxheap.h"
#include "platform/graphics/picture.h"

namespace {

vx::heap::BlockAllocator gPictureAllocator;
vx::heap::BlockAllocator gGimAllocator;
int gLivePictures = 0;
int gGimBlocks = 0;
int gTextureBlocks = 0;
vlibPictureManager* gManager = nullptr;

void* GimAlloc(unsigned int size) {
  void* p = gGimAllocator.AllocSized(size);
  if (p) ++gGimBlocks;
  return p;
}
void GimFree(void* p) {
  if (!p) return;
  gGimAllocator.Free(p);
  --gGimBlocks;
}
void* TextureAlloc(unsigned int size) {
  void* p = vx::heap::AllocTexture(size);
  if (p) ++gTextureBlocks;
  return p;
}
void TextureFree(void* p) {
  if (!p) return;
  vx::heap::FreeAny(p);
  --gTextureBlocks;
}

bool KnownExtension(const char* text) {
  return strcasecmp(text, "gim") == 0 || strcasecmp(text, "tm2") == 0;
}

const char* BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// Size of `text` up to its first '.'.
std::size_t StemLength(const char* text) {
  const char* dot = std::strchr(text, '.');
  return dot ? std::size_t(dot - text) : std::strlen(text);
}

// Gives the power of two that holds a side: 4 for 1 to 16, 7 for 100, 10 for 1024, and -1 above
// that.
int Exponent(int side) {
  for (int e = 4; e <= 10; ++e)
    if ((1 << e) >= side) return e;
  return -1;
}

// Rounds up to a power of two of at least 16, so 100 gives 128; sides above 512 pass through
// unrounded.
std::uint32_t RoundSide(int side) {
  if (side > 512) return std::uint32_t(side);
  std::uint32_t p = 16;
  while (p < std::uint32_t(side)) p <<= 1;
  return p;
}

void Put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}
void Put64(std::uint8_t* p, std::uint64_t v) {
  Put32(p, std::uint32_t(v));
  Put32(p + 4, std::uint32_t(v >> 32));
}

// Refuses PNG files and bytes the texture record cannot build from.
bool CheckBytes(vlibPicture* picture) {
  const std::uint8_t* b = picture->fileData;
  // Byte 0 is skipped in the comparison, which reaches up to byte 6; hence the size test of 7.
  if (picture->fileSize >= 7 && std::memcmp(b + 1, "PNG\r\n\x1a", 6) == 0) return false;
  return qmxTextureFromPicture(&picture->texture, b, std::size_t(picture->fileSize), 0) == kQmxOk;
}

}  // namespace

// ---- Allocator ------------------------------------------------------------------------------------

void vlibPictureInit() {
  if (!gPictureAllocator.initialised)
    gPictureAllocator.Create("Picture", vx::heap::vlibEngineSizes.pictures, sizeof(vlibPicture), 16);
  gLivePictures = 0;
}

void vlibPictureTerm() {
  vlibPictureManager::Shutdown();
  gPictureAllocator.Destroy();
}

void* vlibPictureAlloc() {
  if (!gPictureAllocator.initialised) vlibPictureInit();
  void* p = gPictureAllocator.Alloc();
  if (p) ++gLivePictures;
  return p;
}

void vlibPictureFree(void* object) {
  if (!object) return;
  gPictureAllocator.Free(object);
  --gLivePictures;
}

int vlibPictureLiveCount() { return gLivePictures; }

// ---- Picture --------------------------------------------------------------------------------------

vlibPicture* vlibPicture::Construct() {
  void* memory = vlibPictureAlloc();
  if (!memory) return nullptr;
  auto* p = new (memory) vlibPicture{};
  // Status 2 stands for nothing loaded yet, 0 for bytes in place and 1 for a failed load.
  p->status = 2;
  std::strcpy(p->extension, "gim");
  qmxTextureInit(&p->texture);
  return p;
}

// Ends the object and returns its block to the pool, so it is only for pictures made by Construct,
// and nothing may touch the picture afterwards.
void vlibPicture::Destroy() {
  Reset();
  qmxTextureRelease(&texture);
  name.Release();
  this->~vlibPicture();
  vlibPictureFree(this);
}

// "ui/hero.v2.tm2" gives the name "hero.v2" and the extension "tm2". An unknown ending stays in
// the name, leaves the extension empty and returns 0; a name without a dot keeps the extension set
// before, "gim" in a new picture.
int vlibPicture::SetName(const char* text) {
  if (!text) {
    name.Release();
    return 0;
  }
  const char* base = BaseName(text);
  const char* dot = std::strrchr(base, '.');  // names may hold dots of their own
  if (!dot) {
    name.Set(base);
    return 1;
  }
  extension[0] = 0;
  if (KnownExtension(dot + 1)) {
    std::snprintf(extension, sizeof extension, "%s", dot + 1);
    name.SetN(base, int(dot - base));
    return 1;
  }
  name.Set(base);
  return 0;
}

void vlibPicture::Reset() {
  status = 2;
  if (dataHandle) {
    // Without fileData the load may still be running, so it is cancelled before its handle is
    // given up.
    if (!fileData) vlibDataCancel(dataHandle);
    vlibDataUnload(dataHandle);
    dataHandle = 0;
  }
  fileData = nullptr;
  fileSize = 0;
  // Only bytes handed over with own set are freed here; borrowed ones are just forgotten.
  vlibFree(ownedData);
  ownedData = nullptr;
}

int vlibPicture::SetData(const void* data, std::int32_t size, bool own) {
  if (!data || size <= 0) return 0;
  // Drops the earlier bytes first, so data must not point into a block this picture owns.
  Reset();
  fileData = static_cast<std::uint8_t*>(const_cast<void*>(data));
  fileSize = size;
  // The ':' in this made-up name matters later: Update does not look for namesakes of such
  // pictures.
  if (name.Length() == 0) name.Format("data:%p:%d", data, int(size));
  if (!CheckBytes(this)) {
    fileData = nullptr;  // the caller keeps (or frees) bytes that were refused
    Reset();
    return 0;
  }
  // Ownership passes only on success; after 0 the caller still has to free the block, as
  // CreateBlankData does.
  if (own) ownedData = fileData;
  status = 0;
  return 1;
}

// Builds a TIM2 file in memory and passes it through SetData. Type 3 at 16 by 16 has 1024 image
// bytes and no palette, 1088 in all; type 6 has 256 image bytes and 256 palette entries of 4
// bytes, 1344 in all.
int vlibPicture::CreateBlankData(int width, int height, int type) {
  int bits, mode;
  switch (type) {
    case 3: case 8: bits = 32, mode = 0; break;
    case 4: bits = 32, mode = 1; break;
    case 5: bits = 4, mode = 0x14; break;
    case 6: bits = 8, mode = 0x13; break;
    case 0: case 1: case 2: case 7: bits = 16, mode = 2; break;
    default: return 0;
  }
  int tw = Exponent(width), th = Exponent(height);
  if (width < 1 || height < 1 || tw < 0 || th < 0) return 0;
  std::uint32_t entries = bits <= 8 ? 1u << bits : 0;
  std::uint32_t rowBytes = (std::uint32_t(width) * bits + 7) / 8;
  // Levels of a TIM2 picture are kept in whole 16-byte units.
  std::uint32_t imageBytes = (std::uint32_t(height) * rowBytes + 15) & ~15u;
  // A 16-byte file header and a 48-byte picture header come before the image; the palette follows
  // it.
  std::uint32_t total = 64 + imageBytes + 4 * entries;
  auto* block = static_cast<std::uint8_t*>(vlibAlloc(total));
  if (!block) return 0;
  std::memset(block, 0, total);
  std::memcpy(block, "TIM2", 4);
  block[4] = 4;
  Put16(block + 6, 1);
  std::uint8_t* h = block + 16;
  Put32(h + 0, total - 16);  // bytes of the picture, header included
  Put32(h + 4, 4 * entries);
  Put32(h + 8, imageBytes);
  Put16(h + 12, 48);
  Put16(h + 14, entries);
  h[17] = 1;
  h[18] = entries ? 3 : 0;
  // The image type follows the bit depth (4- and 8-bit indexed, 16- or 32-bit colour).
  h[19] = bits == 4 ? 4 : bits == 8 ? 5 : bits == 16 ? 1 : 3;
  Put16(h + 20, std::uint32_t(width));
  Put16(h + 22, std::uint32_t(height));
  // Each part is widened to 64 bits before the shift, because the height exponent at bit 30 runs
  // past bit 31. A 16 by 16 picture stores 4 for both exponents.
  std::uint64_t tex0 = std::uint64_t(mode) << 20 | std::uint64_t(((std::uint32_t(width) * bits + 7) / 512) & 0x3F) << 14 |
                       std::uint64_t(tw) << 26 | std::uint64_t(th) << 30 | std::uint64_t(1) << 34;
  if (entries) tex0 |= std::uint64_t(imageBytes & 0x3FFF) << 37;
  Put64(h + 24, tex0);
  Put64(h + 32, 0x260);
  std::uint8_t* palette = block + 64 + imageBytes;
  for (std::uint32_t i = 0; i < entries; ++i) palette[i * 4 + 3] = 128;
  if (!SetData(block, std::int32_t(total), true)) {
    vlibFree(block);
    return 0;
  }
  if (name.Length() == 0) name.Format("data:(%d,%d)", width, height);
  return 1;
}

int vlibPicture::createFromFile(const char* path) {
  Reset();
  char resolved[kVlibNameBytes];
  if (vlibResolvePath(path, resolved, sizeof resolved, 0) < 0) std::snprintf(resolved, sizeof resolved, "%s", path);
  SetName(resolved);
  char file[kVlibNameBytes];
  std::snprintf(file, sizeof file, "%s.%s", name.CStr(), extension);
  dataHandle = vlibDataLoad(file, 0);
  Poll("createFromFile()");
  return 1;
}

// Returns 1 once the load is settled, whether the texture was built or the load failed for good,
// and 0 while it is pending or when there is nothing to wait for. A picture that has failed keeps
// status 1, but its later calls return 0 because the handle is gone.
int vlibPicture::Poll(const char*) {
  if (fileData) {
    if (pollCount > 0) --pollCount;
    return pollCount == 0 ? 1 : 0;
  }
  if (!dataHandle) return 0;
  pollCount = 1;
  status = vlibDataGetStatus(dataHandle);
  if (status == 0) {
    std::int32_t size = 0;
    fileData = static_cast<std::uint8_t*>(vlibDataGetPointer(dataHandle, &size));
    fileSize = size;
    const bool built = fileData && CheckBytes(this);
    vlibDataUnload(dataHandle);
    dataHandle = 0;
    if (!built) {
      // Bytes that build no texture leave the picture failed: counted as arrived, it would be
      // drawn with no texture of its own bound, on whatever texture state the list holds.
      fileData = nullptr;
      fileSize = 0;
      status = 1;
      return 1;
    }
    qmxTextureFreeVram(&texture);
    changed = 1;
    return 1;
  }
  if (status == 1) {
    vlibDataUnload(dataHandle);
    dataHandle = 0;
    // A missing "hero.gim" is followed by a try for "hero.tm2"; if that fails too, the extension
    // goes back to "gim" and the load ends with status 1.
    if (std::strcmp(extension, "gim") == 0) {
      status = 2;
      std::strcpy(extension, "tm2");
      char again[kVlibNameBytes];
      std::snprintf(again, sizeof again, "%s", name.CStr());
      createFromFile(again);
      return 0;
    }
    std::strcpy(extension, "gim");
    return 1;
  }
  return 0;
}

int vlibPictureGetWidth(const vlibPicture* picture, int level) {
  return picture ? qmxTextureGetWidth(&picture->texture, level) : 0;
}

int vlibPictureGetHeight(const vlibPicture* picture, int level) {
  return picture ? qmxTextureGetHeight(&picture->texture, level) : 0;
}

// ---- Manager --------------------------------------------------------------------------------------

vlibPictureManager* vlibPictureManager::Get() {
  if (gManager) return gManager;
  if (!gGimAllocator.initialised)
    gGimAllocator.Create("SceGimPicture", vx::heap::vlibEngineSizes.gimPictures, 144, 16);
  sceGimPictureSetMemoryHooks(GimAlloc, GimFree);
  sceGimPictureSetTextureMemoryHooks(TextureAlloc, TextureFree);
  void* memory = vlibAlloc(sizeof(vlibPictureManager));
  if (!memory) return nullptr;
  gManager = new (memory) vlibPictureManager;
  vlibPicture* placeholder = vlibPicture::Construct();
  if (placeholder) {
    placeholder->name.Set("dummyTexture$$");
    placeholder->CreateBlankData(16, 16, 3);
  }
  gManager->placeholder = placeholder;
  return gManager;
}

vlibPictureManager* vlibPictureManager::Current() { return gManager; }

void vlibPictureManager::Shutdown() {
  if (!gManager) return;
  // Clear compares entries with the placeholder and writes it into them, so the placeholder is
  // destroyed after it.
  gManager->Clear();
  if (gManager->placeholder) gManager->placeholder->Destroy();
  vlibFree(gManager->entries);
  gManager->~vlibPictureManager();
  vlibFree(gManager);
  gManager = nullptr;
}

int vlibPictureManager::FindName(const char* text) const {
  // Index 0 belongs to the placeholder, which is why searches start at 1 and callers test for a
  // result above 0.
  for (int i = 1; i < count; ++i) {
    vlibPicture* p = entries[i].picture;
    if (p != placeholder && std::strcmp(p->name.CStr(), text) == 0) return i;
  }
  return -1;
}

// Takes over the picture: when it cannot be entered it is destroyed and -1 comes back, so the
// caller must not use it again. A picture already in the table gains a reference instead of a
// second entry.
int vlibPictureManager::Add(vlibPicture* picture) {
  if (!picture) return -1;
  for (int i = 1; i < count; ++i) {
    if (entries[i].picture != picture) continue;
    ++entries[i].refCount;
    entries[i].countdown = 0;
    return i;
  }
  // Index 0 is not available, so with 32 entries and 31 in use, 31 + 1 reaches 32 and the table
  // grows. If memory runs out, the old table stays and the search below finds no room.
  if (used + 1 >= count) {
    int grown = count + kGrowBy;
    auto* array = static_cast<vlibPictureEntry*>(vlibAlloc(sizeof(vlibPictureEntry) * std::size_t(grown)));
    if (array) {
      for (int i = 0; i < grown; ++i) array[i] = i < count ? entries[i] : vlibPictureEntry{placeholder, 0, 0};
      vlibFree(entries);
      // Indexes survive the growth, but pointers to entries taken before it do not.
      entries = array;
      count = grown;
    }
  }
  for (int i = 1; i < count; ++i) {
    if (entries[i].picture != placeholder) continue;
    entries[i] = {picture, 1, 0};
    ++used;
    return i;
  }
  picture->Destroy();  // nowhere to keep it
  return -1;
}

// "disc0:/ui/hero.gim" and "ms0:hero.gim" both give "hero", cut to kKeyLength characters.
void vlibPictureManager::KeyOf(const char* name, char (&key)[kKeyLength + 1]) {
  const char* start = std::strrchr(name, '/');
  if (!start) start = std::strrchr(name, ':');
  start = start ? start + 1 : name;
  std::snprintf(key, sizeof key, "%.*s", int(StemLength(start)), start);
}

// Does not wait for the file: the index comes back while the load may still be running. An empty
// key gives 0, the placeholder, and a key already in the table gains a reference without a new
// load.
int vlibPictureManager::Load(const char* key, const char* path) {
  if (!key || !*key) return 0;
  if (!path || !*path) path = key;
  char stem[kKeyLength + 1];
  KeyOf(key, stem);
  int found = FindName(stem);
  if (found > 0) {
    ++entries[found].refCount;
    entries[found].countdown = 0;
    return found;
  }
  vlibPicture* picture = vlibPicture::Construct();
  if (!picture) return -1;
  picture->createFromFile(path);
  picture->name.Set(stem);
  return Add(picture);
}

int vlibPictureManager::LoadFromPicture(const char* key, SceGimPicture* platformPicture) {
  if (!key || !platformPicture) return -1;
  int found = FindName(key);
  if (found > 0 && entries[found].picture->texture.source == platformPicture) {
    ++entries[found].refCount;
    entries[found].countdown = 0;
    return found;
  }
  vlibPicture* picture = vlibPicture::Construct();
  if (!picture) return -1;
  qmxTexture& t = picture->texture;
  t.state = kQmxTextureGim;
  t.source = platformPicture;
  if (platformPicture->image) {
    t.width = std::uint16_t(platformPicture->image->width);
    t.height = std::uint16_t(platformPicture->image->height);
    t.levels = std::uint8_t(platformPicture->image->levels);
    t.magFilter = t.minFilter = 1;
    t.ready = 1;
  }
  picture->status = 0;
  if (found > 0) picture->name.Format("%s:%x", key, unsigned(reinterpret_cast<std::uintptr_t>(platformPicture)));
  else picture->name.Set(key);
  return Add(picture);
}

int vlibPictureManager::CreateBlank(const char* key, int width, int height, int type) {
  int found = key ? FindName(key) : -1;
  if (found > 0) return AddRef(found);
  vlibPicture* picture = vlibPicture::Construct();
  if (!picture) return -1;
  if (key) picture->name.Set(key);
  if (!picture->CreateBlankData(width, height, type)) {
    picture->Destroy();
    return -1;
  }
  return Add(picture);
}

int vlibPictureManager::LoadFromMemory(const char* key, const void* data, std::int32_t size) {
  int found = key ? FindName(key) : -1;
  if (found > 0) return AddRef(found);
  vlibPicture* picture = vlibPicture::Construct();
  if (!picture) return -1;
  if (key) picture->name.Set(key);
  // The bytes stay the caller's and are not freed with the picture.
  if (!picture->SetData(data, size, false)) {
    picture->Destroy();
    return -1;
  }
  return Add(picture);
}

int vlibPictureManager::AddRef(int index) {
  if (index < 1 || index >= count) return -1;
  ++entries[index].refCount;
  // Also saves a released picture that was waiting to be freed.
  entries[index].countdown = 0;
  return index;
}

void vlibPictureManager::Release(int index) {
  if (index < 1 || index >= count || entries[index].picture == placeholder) return;
  // Nothing is freed here: Update counts down, and a new reference in the meantime keeps the
  // picture loaded.
  if (--entries[index].refCount <= 0) entries[index].countdown = kCountdown;
}

void vlibPictureManager::ReleasePicture(const vlibPicture* picture) {
  for (int i = 1; i < count; ++i)
    if (entries[i].picture == picture) Release(i);
}

void vlibPictureManager::ReleaseOwner(const void* owner) {
  for (int i = 1; i < count; ++i)
    if (entries[i].picture != placeholder && entries[i].picture->owner == owner) Release(i);
}

void vlibPictureManager::FreeEntry(int index) {
  vlibPicture* picture = entries[index].picture;
  // The entry is cleared before the picture is destroyed, so the table does not hold a dead
  // pointer. Callers make sure the index holds a real picture; otherwise the shared placeholder
  // would be destroyed.
  entries[index] = {placeholder, 0, 0};
  --used;
  picture->Destroy();
}

void vlibPictureManager::DestroyOwner(const void* owner) {
  for (int i = 1; i < count; ++i)
    if (entries[i].picture != placeholder && entries[i].picture->owner == owner) FreeEntry(i);
}

void vlibPictureManager::Clear() {
  for (int i = 1; i < count; ++i)
    if (entries[i].picture != placeholder) FreeEntry(i);
  used = 0;
}

int vlibPictureManager::Find(const char* text) {
  vlibPictureManager* m = Get();
  if (!text || !m) return -1;
  int found = m->FindName(text);
  if (found > 0) return found;
  // Names beginning with "$DUMMY" fall back to the placeholder when no picture has that name.
  return std::strncmp(text, "$DUMMY", 6) == 0 ? 0 : -1;
}

int vlibPictureManager::FindByObject(const void* key) const {
  for (int i = 1; i < count; ++i)
    if (entries[i].picture != placeholder && (&entries[i].picture->texture == key || entries[i].picture->texture.source == key))
      return i;
  return -1;
}

int vlibPictureManager::FindByImage(const void* image) const {
  for (int i = 1; i < count; ++i) {
    const qmxTexture& t = entries[i].picture->texture;
    if (entries[i].picture != placeholder && t.state == kQmxTextureGim && t.source &&
        static_cast<const SceGimPicture*>(t.source)->image == image)
      return i;
  }
  return -1;
}

vlibPicture* vlibPictureManager::FindByBaseName(const char* text) {
  if (!text) return nullptr;
  std::size_t n = StemLength(text);
  for (int i = 1; i < count; ++i) {
    vlibPicture* p = entries[i].picture;
    if (p == placeholder) continue;
    const char* own = p->name.CStr();
    // Compares up to the first dot on both sides, so "hero.gim" finds "hero.tm2"; the lengths must
    // match too, or "her" would find "hero".
    if (StemLength(own) != n || std::strncmp(own, text, n) != 0) continue;
    // Being looked up counts as use: a pending countdown starts over, though no reference is
    // taken.
    if (entries[i].countdown > 0) entries[i].countdown = kCountdown;
    return p;
  }
  return nullptr;
}

vlibPicture* vlibPictureManager::GetPicture(int index) {
  if (index == 0) return placeholder;
  if (index < 0 || index >= count) return nullptr;
  if (entries[index].countdown > 0) entries[index].countdown = kCountdown;
  return entries[index].picture;
}

int vlibPictureManager::IsReal(int index) const {
  return index > 0 && index < count && entries[index].picture != placeholder ? 1 : 0;
}

int vlibPictureManager::Update() {
  int result = 0;
  for (int i = 1; i < count; ++i) {
    vlibPictureEntry& e = entries[i];
    if (e.picture == placeholder) continue;
    if (e.picture->Poll("update()") == 1 && e.picture->changed) {
      e.picture->changed = 0;
      result = 1;
    }
    // A countdown of 0 means none is running. Set to 3, it goes to 2 and 1 and frees the picture
    // on the third pass.
    if (e.countdown <= 0 || --e.countdown > 0) continue;
    vlibPicture* picture = e.picture;
    if (!std::strchr(picture->name.CStr(), ':')) {
      // Namesakes go with it, but only those no one holds a reference to any more.
      for (int j = 1; j < count; ++j) {
        vlibPicture* other = entries[j].picture;
        if (j != i && other != placeholder && entries[j].refCount <= 0 &&
            std::strcmp(other->name.CStr(), picture->name.CStr()) == 0)
          FreeEntry(j);
      }
    }
    // Done last, because the loop above still reads this picture's name.
    FreeEntry(i);
  }
  return result;
}

int vlibPictureManager::GetTextureDesc(const vlibPicture* picture, vlibTextureDesc* d) {
  // Even when 0 is returned, size, filters and wrap modes are filled in for a non-null picture;
  // Describe relies on that.
  std::memset(d, 0, sizeof *d);
  if (!picture) return 0;
  const qmxTexture& t = picture->texture;
  d->width = RoundSide(t.width);
  d->height = RoundSide(t.height);
  d->bufferWidth = t.width;
  d->minFilter = t.minFilter;
  d->magFilter = t.magFilter;
  d->function = t.function;
  d->component = t.alpha ? 1 : 0;
  d->wrapU = t.wrapS & 1;
  d->wrapV = t.wrapT & 1;
  d->envColour = t.envColour;
  d->flag = t.doubling ? 1 : 0;
  if (t.state != kQmxTextureGim || !t.source || !t.ready) return 0;
  const auto* gim = static_cast<const SceGimPicture*>(t.source);
  const SceGimImage* image = gim->image;
  if (!image || !image->address) return 0;
  int frame = gim->imageFrame < image->frames ? gim->imageFrame : 0;
  // Addresses are stored frame by frame, level by level: frame 2 of an image with 4 levels starts
  // at 8. A frame number past the last falls back to 0.
  d->pixels = image->address[frame * image->levels];
  if (!d->pixels) return 0;
  d->format = std::uint32_t(image->format);
  d->swizzle = std::uint32_t(image->order);
  // The library keeps rows padded; the GE must step by the stored row length.
  if (image->bufferWidth) d->bufferWidth = std::uint32_t(image->bufferWidth[0]);
  if (const SceGimImage* palette = gim->palette) {
    d->palette = palette->address ? palette->address[0] : nullptr;
    d->paletteFormat = std::uint32_t(palette->format);
    d->paletteMask = 255;
    std::uint32_t entryBits = palette->format == 3 ? 32 : 16;
    std::uint32_t divisor = 256 / entryBits;
    // A block is 32 bytes: 256 entries of 32 bits make 32 blocks, 16 entries of 16 bits make 1.
    d->paletteBlocks = divisor ? (1u << image->bpp) / divisor : 0;
  }
  return 1;
}

const char* vlibPictureManager::Describe(int index) {
  static char text[160];
  if (index < 1 || index >= count) return nullptr;
  const vlibPictureEntry& e = entries[index];
  if (e.picture == placeholder) return nullptr;
  if (!e.picture) return "(null)";
  if (e.refCount < 1) return "null refference";
  static const char* const filters[] = {"Ne", "Li", "?", "?", "NN", "LN", "NL", "LL"};
  static const char* const functions[] = {"Md", "Dec", "Bld", "Add", "Rep"};
  vlibTextureDesc d;
  GetTextureDesc(e.picture, &d);
  // The remainder and the masks keep the lookups inside the two name tables.
  std::snprintf(text, sizeof text, "%2d:%3dx%3dx%d[%d,%x,%s,%s,%s,%d,%d,%d]%s ref%d", index,
                e.picture->texture.width, e.picture->texture.height, 0, d.flag, d.envColour,
                functions[d.function % 5], filters[d.magFilter & 7], filters[d.minFilter & 7], d.component, d.wrapU,
                d.wrapV, e.picture->name.CStr(), e.refCount);
  return text;
}
