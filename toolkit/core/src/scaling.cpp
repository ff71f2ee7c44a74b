#include "toolkit/scaling.h"

#include <cassert>
#include <cstdint>

namespace toolkit {

int EffectivePixelsPerInch(int desktopPixelsPerInch) {
  return desktopPixelsPerInch > 0 ? desktopPixelsPerInch : 96;
}

int ScaleValue(int value, int to, int from) {
  assert(from > 0 && to > 0);
  const std::int64_t n = std::int64_t{value} * to;
  // Floor division, so that negative positions round the same way as positive ones.
  std::int64_t q = n / from;
  std::int64_t r = n % from;
  if (r < 0) {
    q -= 1;
    r += from;
  }
  const std::int64_t twice = 2 * r;
  if (twice > from || (twice == from && (q % 2) != 0)) q += 1;
  return static_cast<int>(q);
}

Layout RescaleLayout(const Layout& stored, int designPixelsPerInch, int desktopPixelsPerInch,
                     ScaleSwitches switches) {
  const int screen = EffectivePixelsPerInch(desktopPixelsPerInch);
  if (!switches.applicationScaled || !switches.formScaled || screen == designPixelsPerInch) {
    return stored;
  }
  auto scale = [&](int v) { return ScaleValue(v, screen, designPixelsPerInch); };
  Layout shown = stored;
  // Children first, then the form, whose client size may depend on them in richer layouts.
  for (Geometry& g : shown.controls) {
    g = {scale(g.left), scale(g.top), scale(g.width), scale(g.height), scale(g.fontHeight)};
  }
  shown.form.width = scale(stored.form.width);
  shown.form.height = scale(stored.form.height);
  shown.form.fontHeight = scale(stored.form.fontHeight);
  return shown;
}

}  // namespace toolkit
