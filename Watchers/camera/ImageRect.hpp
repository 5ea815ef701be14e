#pragma once

// Rectangles of the camera pipeline: pixels of the oriented frame image (or fractions of it,
// when normalized), origin at the lower-left corner, y growing upwards.

namespace lanternmoss {

struct ImageRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  bool operator==(const ImageRect&) const = default;

  double maxX() const { return x + width; }
  double maxY() const { return y + height; }
  double area() const { return width * height; }
  // A rectangle without extent in some direction; it fails every size test.
  bool isEmpty() const { return !(width > 0) || !(height > 0); }
};

// The smallest rectangle with whole-number edges that contains `rect` (left and bottom edges
// to the floor, right and top edges to the ceiling). An empty rectangle stays empty.
ImageRect integral(const ImageRect& rect);

// The overlapping part; {0, 0, 0, 0} when the two do not overlap (touching edges included).
ImageRect intersection(const ImageRect& a, const ImageRect& b);

// The smallest rectangle containing both; an empty one contributes nothing.
ImageRect unionRect(const ImageRect& a, const ImageRect& b);

// Every side moved outwards: the width grows by 2 dx, the height by 2 dy.
ImageRect grownBy(const ImageRect& rect, double dx, double dy);

// A normalized rectangle (fractions 0 to 1) in pixels of a width x height image.
ImageRect scaledToPixels(const ImageRect& normalized, double width, double height);

}  // namespace lanternmoss
