// Pooled names: a one-word handle. Short texts (under 32 characters) share slots of a pool of
// 500 with reference counts; longer texts get a heap block, found through a table of 400.
#pragma once

#include <cstdint>

namespace vx {

class String {
 public:
  static constexpr std::uint32_t kShortSlots = 500;
  static constexpr std::uint32_t kLongEntries = 400;
  static constexpr std::uint32_t kFirstShort = 1024;
  static constexpr std::uint32_t kFirstLong = kFirstShort + kShortSlots;
  static constexpr std::uint32_t kShortLimit = 32;
  static constexpr std::uint16_t kNeverCounted = 0xffff;

  String() = default;
  String(const String& other) { Copy(other); }
  explicit String(const char* text) { FromCStr(text); }
  String& operator=(const String& other) {
    Assign(other);
    return *this;
  }
  ~String() { Release(); }

  void Clear() { handle_ = 0; }
  void Release();
  void Destroy() { Release(); }
  void Set(const char* text);
  void SetN(const char* text, int n);
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Assign(const String& other);
  void Copy(const String& other);
  void FromCStr(const char* text);
  const char* CStr() const { return TextOf(handle_); }
  std::uint32_t Length() const { return LengthOf(handle_); }
  void SetPath(const char* path);
  const char* FullPath() const;
  int Equals(const char* text) const;
  std::uint32_t Handle() const { return handle_; }

  // By handle.
  static std::uint32_t Intern(const char* text, std::uint32_t length);
  static void Unref(std::uint32_t handle);
  static const char* TextOf(std::uint32_t handle);
  static std::uint32_t LengthOf(std::uint32_t handle);
  static void PoolInit();
  // The reference count behind a handle (0 for the empty handle and for block addresses).
  static std::uint16_t CountOf(std::uint32_t handle);

 private:
  std::uint32_t handle_ = 0;
};

}  // namespace vx
