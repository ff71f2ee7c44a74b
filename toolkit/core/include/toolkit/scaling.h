#pragma once
// Rescaling a form's stored layout from its design resolution to the screen's.

#include <vector>

namespace toolkit {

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

struct Layout {
  Geometry form;                   // width and height are the client area
  std::vector<Geometry> controls;  // the form's child controls

  bool operator==(const Layout& o) const { return form == o.form && controls == o.controls; }
};

struct ScaleSwitches {
  bool applicationScaled = true;
  bool formScaled = true;
};

// The resolution to scale to: the desktop's value, or 96 if that is not above 0.
int EffectivePixelsPerInch(int desktopPixelsPerInch);

// value * to / from, to the nearest whole number with exact halves to the even neighbour.
// Computed exactly on integers, so no rounding of a real ratio can tip a half.
int ScaleValue(int value, int to, int from);

// The layout as it is shown. Scales only when both switches are on and the screen's
// resolution differs from the design resolution; then each control's four values and font
// height, and the form's width, height and font height. The form's position never changes.
Layout RescaleLayout(const Layout& stored, int designPixelsPerInch, int desktopPixelsPerInch,
                     ScaleSwitches switches);

}  // namespace toolkit
