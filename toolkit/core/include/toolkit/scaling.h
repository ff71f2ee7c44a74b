#pragma once
// Rescaling a form's stored layout from its design resolution to the screen's.

namespace toolkit {

// A stored position, size and font height, or the same as shown.
struct Geometry {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int fontHeight = 0;

  bool operator==(const Geometry& o) const {
    return left == o.left && top == o.top && width == o.width && height == o.height &&
           fontHeight == o.fontHeight;
  }
};

struct ScaleSwitches {
  bool applicationScaled = true;
  bool formScaled = true;
};

// What a geometry belongs to: a form's position is its place on the screen, which
// rescaling leaves alone; its width and height are its client area's.
enum class GeometryOf { Control, Form };

// The resolution to scale to: the desktop's value, or 96 if that is not above 0.
int EffectivePixelsPerInch(int desktopPixelsPerInch);

// The resolution a form's layout is shown at: the screen's (EffectivePixelsPerInch) when
// both switches are on, else the design resolution, which leaves the layout unchanged.
int ShownPixelsPerInch(int designPixelsPerInch, int desktopPixelsPerInch, ScaleSwitches switches);

// value * to / from, to the nearest whole number with exact halves to the even neighbour.
// Computed exactly on integers, so no rounding of a real ratio can tip a half.
int ScaleValue(int value, int to, int from);

// A stored geometry as shown at `shownPixelsPerInch`: a control's four values and font
// height rescaled, a form's width, height and font height. Unchanged at the design
// resolution.
Geometry RescaleGeometry(const Geometry& stored, GeometryOf what, int designPixelsPerInch,
                         int shownPixelsPerInch);

}  // namespace toolkit
