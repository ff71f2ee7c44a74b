/*
 * Chooses the density a form is shown at and converts stored geometry to it; when either switch is
 * off the design density comes back, so RescaleGeometry returns its input unchanged.
 */
#include "toolkit/scaling.h"

#include <cassert>
#include <cstdint>

namespace toolkit {

int EffectivePixelsPerInch(int desktopPixelsPerInch) {
  return desktopPixelsPerInch > 0 ? desktopPixelsPerInch : 96;
}

int ShownPixelsPerInch(int designPixelsPerInch, int desktopPixelsPerInch, ScaleSwitches switches) {
  if (!switches.applicationScaled || !switches.formScaled) return designPixelsPerInch;
  return EffectivePixelsPerInch(desktopPixelsPerInch);
}

int ScaleValue(int value, int to, int from) {
  assert(from > 0 && to > 0);
  // Widened first, since the product of two ints can overflow an int.
  const std::int64_t n = std::int64_t{value} * to;
  // Floor division, so that negative positions round the same way as positive ones.
  std::int64_t q = n / from;
  std::int64_t r = n % from;
  if (r < 0) {
    q -= 1;
    r += from;
  }
  const std::int64_t twice = 2 * r;
  // Ties go to the even neighbour: from 96 to 144, 3 gives 4.5 and becomes 4, 5 gives 7.5 and
  // becomes 8, and -3 becomes -4.
  if (twice > from || (twice == from && (q % 2) != 0)) q += 1;
  return static_cast<int>(q);
}

Geometry RescaleGeometry(const Geometry& stored, GeometryOf what, int designPixelsPerInch,
                         int shownPixelsPerInch) {
  if (shownPixelsPerInch == designPixelsPerInch) return stored;
  const auto scale = [&](int v) { return ScaleValue(v, shownPixelsPerInch, designPixelsPerInch); };
  Geometry shown = stored;
  // Anything but a control keeps its stored position.
  if (what == GeometryOf::Control) {
    shown.left = scale(stored.left);
    shown.top = scale(stored.top);
  }
  shown.width = scale(stored.width);
  shown.height = scale(stored.height);
  shown.fontHeight = scale(stored.fontHeight);
  return shown;
}

}  // namespace toolkit
