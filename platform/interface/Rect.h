// Points and rectangles in the original coordinate convention: a rectangle names its left, top,
// right and bottom edges, both ends included.
#pragma once

#include <algorithm>

struct BPoint {
  float x = 0;
  float y = 0;
  BPoint() = default;
  BPoint(float x, float y) : x(x), y(y) {}
  bool operator==(const BPoint&) const = default;
};

struct BRect {
  float left = 0;
  float top = 0;
  // With right and bottom at -1 and left and top at 0, a default rectangle fails IsValid, so it
  // reads as empty rather than as a single point.
  float right = -1;
  float bottom = -1;

  BRect() = default;
  BRect(float left, float top, float right, float bottom)
      : left(left), top(top), right(right), bottom(bottom) {}

  // The distance between the edges, not a count of the points covered: left 0 and right 9 give 9,
  // although ten whole positions lie inside.
  float Width() const { return right - left; }
  float Height() const { return bottom - top; }
  bool IsValid() const { return left <= right && top <= bottom; }
  BPoint LeftTop() const { return BPoint(left, top); }
  BPoint RightBottom() const { return BPoint(right, bottom); }
  bool Contains(BPoint p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
  void OffsetBy(float dx, float dy) {
    left += dx, right += dx;
    top += dy, bottom += dy;
  }
  void OffsetTo(float x, float y) { OffsetBy(x - left, y - top); }
  // Negative amounts grow the rectangle: InsetBy(-2, -2) turns (10, 10, 110, 110) into (8, 8, 112,
  // 112).
  void InsetBy(float dx, float dy) {
    left += dx, right -= dx;
    top += dy, bottom -= dy;
  }
  BRect OffsetByCopy(float dx, float dy) const {
    BRect r = *this;
    r.OffsetBy(dx, dy);
    return r;
  }
  bool operator==(const BRect&) const = default;
};
