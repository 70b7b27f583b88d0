// The opening book: a tree of moves from the standard start, read into one arena.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "table/shogi/engine/move_gen.h"
#include "table/shogi/engine/shogi_position.h"

namespace shogi {

struct BookEntry {
  uint8_t kind, from, to, promote, flag;
  uint16_t wins, losses;
  uint8_t unused;
  uint32_t child;  // arena offset of the child node, 0 = none
};

struct BookNode {
  uint8_t allocated, count;
  uint32_t entries;  // arena offset of the entry block
};

struct OpeningBook {
  int32_t header = 0;
  uint32_t root = 0;
  uint32_t capacity = 0;
  uint32_t next = 0;
  std::unique_ptr<uint8_t[]> arena;
  // The position the reader and the look-ups walk the tree with, made on first use and set back
  // to the standard start for each walk (a position takes about 200 KB).
  mutable std::unique_ptr<ShogiPosition> walker;

  void Reserve(uint32_t size);
  // Reads a book file's bytes; 1 on success.
  int Load(std::string_view data);
  static int EntryToMove(const BookEntry& e, ShogiMove& out, const ShogiPosition& p);
  const BookNode* Find(const ShogiPosition& p) const;
  void Collect(MoveList& list, ShogiPosition& p, int side) const;
  static int Similarity(const ShogiPosition& p, const ShogiPosition& book, int side);
  const BookEntry* PickBest(const BookNode* node) const;
  const BookEntry* PickPreferred(const BookNode* node, const std::function<int()>& random) const;
  const BookEntry* PickRandom(const BookNode* node, const std::function<int()>& random) const;

  const BookNode* Node(uint32_t offset) const;
  const BookEntry* Entries(const BookNode* node) const;

 private:
  uint32_t Take(uint32_t bytes);  // 0 when the arena is full
  void ResetArena();
  ShogiPosition& StandardWalker() const;
  bool ReadNode(std::string_view data, size_t& at, uint32_t node, ShogiPosition& p);
  const BookNode* FindFrom(uint32_t node, const ShogiPosition& target, ShogiPosition& scratch) const;
  void CollectFrom(uint32_t node, MoveList& list, ShogiPosition& p, ShogiPosition& scratch, int side) const;
};

}  // namespace shogi
