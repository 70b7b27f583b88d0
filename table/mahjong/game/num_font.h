// A number laid out for drawing from the digit set "０１２３４５６７８９，－＋／" (18 x 24 cells):
// optionally signed ("+12000") and grouped in thousands ("+12,000").
#pragma once

#include <cstdint>
#include <string>

#include "table/engine/draw/point_rect.h"

class Drawable;

// The text with thousands commas: walking from the end, a comma goes in front of every third
// character when a digit precedes it (spaces and signs in front take none). Counts the commas.
std::string GroupThousands(const std::string& text, int* commas);

class numFontUtil {
 public:
  static constexpr int kCell = 18, kCellHeight = 24;  // texels of one digit-set cell

  // digits: the rendered digit set (not owned; null draws nothing). digitSize in pixels.
  numFontUtil(Drawable* digits, int value, IPoint digitSize, bool grouping, bool sign);
  virtual ~numFontUtil() = default;

  // Draws into the rectangle's row, aligned 0 left, 1 centre, 2 right; advance in pixels per
  // character, -1 for the digit width (a comma advances half as far).
  void Draw(const IRect& rect, int align, uint32_t colour, int advance) const;
  // The characters drawn.
  const std::string& Text() const { return grouping_ ? grouped_ : plain_; }

 private:
  Drawable* digits_;
  bool grouping_;
  int commaCount_ = 0;
  IPoint digitSize_;  // pixels
  std::string plain_, grouped_;
};
