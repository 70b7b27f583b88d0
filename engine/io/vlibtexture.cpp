/*
 * Keeps a binding entry for each picture index and hands the table to the package render context,
 * so that model layers can find their textures by name. Loads, blanks and releases go straight to
 * the picture manager and leave the table as it was. It catches up when the per-frame Refresh
 * hears of a change from the manager, or when Bind misses a name; both go through Rebuild, which
 * rewrites every entry in place or in a larger table. One shared registry is made on first request
 * and lasts until its Destroy.
 */
#include "engine/io/vlibtexture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/qmx/qmxmodel.h"
#include "engine/qmx/qmxtexture.h"
#include "engine/system/vxheap.h"
#include "platform/kernel/memory.h"

namespace {

vlibTextureRegistry* gRegistry = nullptr;

// Holds the longest case: "$", the ten digits of the largest 32-bit index and the terminator make
// 12.
constexpr int kNameBytes = 12;  // "$" and the digits of an index

std::uint32_t Address(const void* p) { return platform::memory::toConsole(p); }

// With duplicate names the lowest index wins. Entries without a name are passed over, since strcmp
// can't take null.
int FindEntry(const vlibTextureBinding* table, int count, const char* name) {
  for (int k = 0; k < count; ++k) {
    if (table[k].Name() && std::strcmp(table[k].Name(), name) == 0) return k;
  }
  return -1;
}

// The package binds each layer to the entry named like its texture. Pictures are listed by key,
// so a layer that names its texture by path or with an extension ("disc0:/tex/a.gim", as the
// model's own texture list loaded it) is bound to the entry of its key ("a") instead.
bool Resolve(const vlibTextureBinding* table, int count, qmxModelFile* model) {
  if (qmxModelBindTextures(model, table, count) == 0) return true;
  bool all = true;
  for (int m = 0; m < qmxModel::MaterialCount(model); ++m) {
    const qmxChunkMaterial* material = qmxModel::Material(model, m);
    for (int l = 0; l < qmxMaterial::LayerCount(material); ++l) {
      auto* payload = qmxMaterial::Layer(material, l)->Payload<std::uint32_t>();
      // A layer whose index word is already zero or above is bound; only negative ones are looked
      // up by key.
      if (!payload || std::int32_t(payload[7]) >= 0) continue;
      const char* name = static_cast<const char*>(platform::memory::fromConsole(payload[6]));
      if (!name || !*name) continue;
      char key[vlibPictureManager::kKeyLength + 1];
      vlibPictureManager::KeyOf(name, key);
      const int index = FindEntry(table, count, key);
      // One missing name fails the result, but the loop goes on so that the other layers still get
      // their index.
      if (index < 0) all = false;
      else payload[7] = std::uint32_t(index);
    }
  }
  return all;
}

}  // namespace

// The table is made with room for its capacity, so that a rebuild below the capacity writes only
// into entries that exist.
vlibTextureRegistry* vlibTextureRegistry::Create(std::int32_t capacity) {
  void* memory = vlibAlloc(sizeof(vlibTextureRegistry));
  if (!memory) return nullptr;
  auto* r = new (memory) vlibTextureRegistry{};
  if (capacity < 0) capacity = 0;
  // The extra entry keeps room for the placeholder at index 0 even when the capacity is 0.
  const std::size_t entries = std::size_t(capacity) + 1;
  r->table = static_cast<vlibTextureBinding*>(vlibAlloc(sizeof(vlibTextureBinding) * entries));
  if (r->table) {
    std::fill_n(r->table, entries, vlibTextureBinding{});
    r->capacity = capacity;
  }
  return r;
}

// The pictures go with the registry, unless their manager was shut down before it.
void vlibTextureRegistry::Destroy() {
  // Compared with Current rather than fetched with Get, which would make a new manager just to
  // clear it.
  if (pictures && pictures == vlibPictureManager::Current()) pictures->Clear();
  vlibFree(table);
  vlibFree(freeNames);
  if (this == gRegistry) gRegistry = nullptr;
  vlibFree(this);
}

// Asked again each time: the manager may have been shut down and made anew since.
vlibPictureManager* vlibTextureRegistry::GetPictures() {
  pictures = vlibPictureManager::Get();
  return pictures;
}

const vlibTextureBinding* vlibTextureRegistry::GetTable(std::int32_t* count) const {
  if (count) *count = tableCount;
  return table;
}

int vlibTextureRegistry::Load(const char* name, const char* fallback) {
  int index = GetPictures()->Load(name, fallback);
  // Index 0 is the placeholder, so callers see it as a failed load.
  return index == 0 ? -1 : index;
}

int vlibTextureRegistry::CreateBlank(const char* name, int width, int height, int bits) {
  int type;
  switch (bits) {
    case 4: type = 5; break;
    case 8: type = 6; break;
    case 16: type = 1; break;
    case 24: type = 4; break;
    case 32: type = 3; break;
    default: return -1;
  }
  return GetPictures()->CreateBlank(name, width, height, type);
}

int vlibTextureRegistry::LoadFromMemory(const char* name, const void* data, std::int32_t size) {
  return GetPictures()->LoadFromMemory(name, data, size);
}

void vlibTextureRegistry::Release(int index) {
  // Ignores the -1 of a failed Load and keeps the placeholder from being released.
  if (index > 0) GetPictures()->Release(index);
}

vlibPicture* vlibTextureRegistry::GetPicture(int index) { return GetPictures()->GetPicture(index); }

const char* vlibTextureRegistry::GetName(int index) {
  vlibPicture* p = GetPicture(index);
  return p && p->name.Length() ? p->name.CStr() : nullptr;
}

int vlibTextureRegistry::IsReady(int index) {
  vlibPicture* p = GetPicture(index);
  return p && p->fileData && p->pollCount == 0 ? 1 : 0;
}

int vlibTextureRegistry::Count() { return GetPictures()->count; }

const char* vlibTextureRegistry::Describe(int index) {
  vlibPictureManager* m = GetPictures();
  if (index == 0) return "dummypicture";
  return m->IsReal(index) ? m->Describe(index) : nullptr;
}

int vlibTextureRegistry::Refresh() {
  if (!GetPictures()->Update()) return 1;
  return Rebuild() ? 1 : 0;
}

int vlibTextureRegistry::Rebuild() {
  vlibPictureManager* m = GetPictures();
  ++generation;
  // The loop below runs from 0 to n inclusive, hence the n + 1 entries allocated: with count 5 and
  // used 5, n is 6 and the table needs 7.
  int n = m->count > m->used + 1 ? m->count : m->used + 1;
  vlibTextureBinding* old = nullptr;
  if (!table || capacity < n) {
    auto* grown = static_cast<vlibTextureBinding*>(vlibAlloc(sizeof(vlibTextureBinding) * std::size_t(n + 1)));
    if (!grown) return 0;
    old = table;
    table = grown;
    capacity = n;
  }
  if (freeNameSlots < n + 1) {
    char* names = static_cast<char*>(vlibAlloc(std::size_t(kNameBytes) * std::size_t(n + 1)));
    if (!names) return 0;
    vlibFree(freeNames);
    freeNames = names;
    freeNameSlots = n + 1;
  }
  int last = 0, slot = 0;
  for (int i = 0; i <= n; ++i) {
    if (i == 0 || m->IsReal(i)) {
      vlibPicture* p = i == 0 ? m->placeholder : m->entries[i].picture;
      table[i] = {Address(p ? p->name.CStr() : nullptr), Address(p), 0, 0};
      last = i;
    } else {
      char* name = freeNames + kNameBytes * slot++;
      // Index 7 becomes "$007"; the entry shows the placeholder until a picture takes the index.
      std::snprintf(name, kNameBytes, "$%.3d", i);
      table[i] = {Address(name), Address(m->placeholder), 0, 0};
    }
  }
  // Free entries after the last real picture are written but not published: if that picture is at
  // 3, the count is 4.
  tableCount = last + 1;
  // Both functions are weak, so their addresses are null when not linked and must be tested before
  // a call.
  qmxContext* context = vlibQmxGetContext ? vlibQmxGetContext() : nullptr;
  if (context && qmxContextSetTextureTable) {
    qmxContextSetTextureTable(context, nullptr, 0);
    qmxContextSetTextureTable(context, table, std::uint32_t(tableCount));
  }
  // Freed only now, because the context may have been reading the old table until it was given the
  // new one.
  vlibFree(old);
  return 1;
}

int vlibTextureRegistry::Bind(qmxModelFile* model) {
  if (!model) return 0;
  // A picture loaded since the last rebuild isn't in the table yet, so a miss earns one rebuild
  // and a second try.
  if (Resolve(table, tableCount, model)) return 1;
  if (!Rebuild()) return 0;
  return Resolve(table, tableCount, model) ? 1 : 0;
}

vlibTextureRegistry* vlibTextureRegistryStart(std::int32_t capacity) {
  // The capacity counts only for the call that creates the registry. After a failed creation the
  // pointer stays null and the next call tries again.
  if (!gRegistry) gRegistry = vlibTextureRegistry::Create(capacity);
  return gRegistry;
}

vlibTextureRegistry* vlibTextureRegistryGet() { return vlibTextureRegistryStart(kTextureRegistryCapacity); }

int vlibTextureRefresh() {
  vlibTextureRegistry* r = vlibTextureRegistryGet();
  return r ? r->Refresh() : 0;
}
