// Tiles as bytes, their four-byte list entries, and the tile lists of a seat: the concealed
// hand, the discard row and the melds, with the screen position of every tile.
#pragma once

#include <cstdint>
#include <vector>

class HandAnalyzer;

// One tile: bits 0-5 the kind 0-33, bit 6 the red five, bit 7 face up.
using HaiCode = uint8_t;

constexpr int kHaiKindMask = 0x3f;
constexpr int kHaiRed = 0x40;
constexpr int kHaiFaceUp = 0x80;

inline int HaiKind(int code) { return code & kHaiKindMask; }

// A tile with how and where it is drawn. Byte 1: facing (bits 0-1), standing (2), owner
// direction (3-4), back colour (5), shade (6-7); byte 2 bit 0: blink mark.
struct HaiEntry {
  HaiCode code = 0;
  uint8_t look = 0;
  uint8_t mark = 0;
  uint8_t spare = 0;

  int Kind() const { return HaiKind(code); }
  int Facing() const { return look & 3; }
  void SetFacing(int facing) { look = static_cast<uint8_t>((look & ~3) | (facing & 3)); }
  bool Standing() const { return look & 4; }
  void SetStanding(bool on) { look = static_cast<uint8_t>(on ? look | 4 : look & ~4); }
  int Owner() const { return look >> 3 & 3; }
  void SetOwner(int direction) { look = static_cast<uint8_t>((look & ~0x18) | (direction & 3) << 3); }
  int Shade() const { return look >> 6; }
  void SetShade(int shade) { look = static_cast<uint8_t>((look & 0x3f) | (shade & 3) << 6); }
  bool FaceUp() const { return code & kHaiFaceUp; }
  void SetFaceUp(bool on) { code = static_cast<HaiCode>(on ? code | kHaiFaceUp : code & ~kHaiFaceUp); }
  bool Blinking() const { return mark & 1; }
  void SetBlink(bool on) { mark = static_cast<uint8_t>(on ? mark | 1 : mark & ~1); }
};

struct HaiPos {
  int x;
  int y;
};

// Meld kinds.
enum NakiKind { kNakiNone, kNakiPon, kNakiChi, kNakiOpenKan, kNakiAddedKan, kNakiConcealedKan };

class tgHaiList {
 public:
  virtual ~tgHaiList() = default;
  virtual void Clear() { entries_.clear(); }
  virtual int Add(const HaiEntry& entry);

  int GetCount() const { return static_cast<int>(entries_.size()); }
  HaiEntry* At(int i) { return &entries_[i]; }
  const HaiEntry* At(int i) const { return &entries_[i]; }
  HaiEntry RemoveAt(int i);
  void Sort();
  int CountKind(const HaiEntry& tile) const;
  int FindKind(const HaiEntry& tile) const;
  int FindKindRed(int kind, bool redOnly) const;
  HaiCode CodeAt(int i) const { return static_cast<HaiCode>(entries_[i].code & ~kHaiFaceUp); }
  void ShowAll();
  void HideAll();

 protected:
  std::vector<HaiEntry> entries_;
};

class TehaiList : public tgHaiList {
 public:
  int Add(const HaiEntry& entry) override;
  void SetDirection(int direction);
  HaiPos Layout(int index) const;
  bool IsQuad(const HaiEntry& tile) const { return CountKind(tile) == 4; }
  int GetCursor() const { return cursor_; }
  void SetCursor(int index) { cursor_ = index; }
  bool IsCursor(int index) const { return index == cursor_; }
  // The tile drawn last; null when the cursor names no tile.
  const HaiEntry* GetCursorTile() const;

 private:
  void PrepareTile(HaiEntry& entry) const;

  int x_ = 0, y_ = 0;
  int cursor_ = 13;
  int direction_ = 0;
};

class SutehaiList : public tgHaiList {
 public:
  void Clear() override;
  void SetDirection(int direction);
  int Discard(HaiEntry entry, bool riichi);
  void MarkLast();
  void ClearMarks();
  int LastIndex() const { return GetCount() - 1; }
  void MarkLastCalled();
  int GetCalledCount() const { return calledCount_; }
  bool RiichiDone() const { return riichiDone_; }
  HaiPos Layout(int index) const;
  // Lays a discard on the table for this row: face up, lying, unshaded, facing the row's side.
  void PrepareTile(HaiEntry& entry) const;

 private:
  int calledCount_ = 0;
  bool riichiDone_ = false;
  int x_ = 0, y_ = 0;
  int direction_ = 0;
};

class tgNakiHai : public tgHaiList {
 public:
  void Clear() override;
  void PrepareTile(HaiEntry& entry) const;
  int GetKind() const { return kind_; }
  int GetCalledIndex() const { return calledIndex_; }
  HaiCode MinTile() const;
  HaiPos TilePos(int index) const;

 private:
  friend class tgNakiList;

  int calledIndex_ = -1;
  int x_ = 0, y_ = 0;
  int direction_ = 0;
  int kind_ = kNakiNone;
};

class tgNakiList {
 public:
  virtual ~tgNakiList() = default;

  void SetDirection(int direction);
  int GetDirection() const { return direction_; }
  int GetCount() const { return count_; }
  const tgNakiHai& GetMeld(int index) const { return melds_[index]; }
  void Clear();
  void AddPon(HaiEntry& own1, HaiEntry& own2, HaiEntry& claimed);
  void AddChi(HaiEntry& own1, HaiEntry& own2, HaiEntry& claimed);
  void AddOpenKan(HaiEntry& own1, HaiEntry& own2, HaiEntry& own3, HaiEntry& claimed);
  void AddKanToPon(HaiEntry& tile);
  void AddConcealedKan(HaiEntry& t1, HaiEntry& t2, HaiEntry& t3, HaiEntry& t4);
  void LoadInto(HandAnalyzer& analyzer) const;
  HaiPos MeldOrigin(int index) const;

 private:
  tgNakiHai* NextMeld();
  void Finish(tgNakiHai& meld, int kind, int calledIndex);
  int RelativeSeat(const HaiEntry& claimed) const { return (claimed.Owner() - direction_) & 3; }

  tgNakiHai melds_[4];
  int count_ = 0;
  int direction_ = 0;
};
