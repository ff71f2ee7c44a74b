// Rescaling the stored layout to the screen's resolution, as a table over resolutions and
// switches, with the figures of the real form.

#include "toolkit/scaling.h"

#include <gtest/gtest.h>

#include <utility>

using namespace toolkit;

namespace {

// Checks the scaling of a layout stored at 120 pixels per inch, from whole geometries down to one
// value. Shown first gets the resolution to use from ShownPixelsPerInch, then passes it to
// RescaleGeometry for both the form and the button. The last test calls ScaleValue directly, which
// computes value * to / from. The five figures of a Geometry are left, top, width, height and font
// height.
const Geometry kStoredForm{0, 0, 320, 240, 0};
const Geometry kStoredButton{110, 93, 94, 31, 0};

// The form and its button as shown on a desktop, with the form's own switch and the
// application's.
std::pair<Geometry, Geometry> Shown(const Geometry& form, const Geometry& button, int desktop,
                                    ScaleSwitches switches) {
  const int shown = ShownPixelsPerInch(120, desktop, switches);
  return {RescaleGeometry(form, GeometryOf::Form, 120, shown),
          RescaleGeometry(button, GeometryOf::Control, 120, shown)};
}

struct ResolutionRow {
  const char* name;
  int desktop;
  ScaleSwitches switches;
  Geometry form;
  Geometry button;
};

TEST(Rescaling, TableOfResolutionsAndSwitches) {
  // At 144 the button's top becomes 93 * 144 / 120 = 111.6, so 112. With either switch off the
  // stored figures must come back unchanged, though the desktop differs from 120.
  const ResolutionRow rows[] = {
      {"96: ratio 0.8", 96, {true, true}, {0, 0, 256, 192, 0}, {88, 74, 75, 25, 0}},
      {"120: design resolution, unchanged", 120, {true, true}, {0, 0, 320, 240, 0}, {110, 93, 94, 31, 0}},
      {"144: ratio 1.2", 144, {true, true}, {0, 0, 384, 288, 0}, {132, 112, 113, 37, 0}},
      {"150: 137.5 and 117.5 go to even", 150, {true, true}, {0, 0, 400, 300, 0}, {138, 116, 118, 39, 0}},
      {"180: 139.5 up, 46.5 down", 180, {true, true}, {0, 0, 480, 360, 0}, {165, 140, 141, 46, 0}},
      {"0: unknown desktop counts as 96", 0, {true, true}, {0, 0, 256, 192, 0}, {88, 74, 75, 25, 0}},
      {"negative desktop counts as 96", -5, {true, true}, {0, 0, 256, 192, 0}, {88, 74, 75, 25, 0}},
      {"application not scaled", 144, {false, true}, {0, 0, 320, 240, 0}, {110, 93, 94, 31, 0}},
      {"form not scaled", 144, {true, false}, {0, 0, 320, 240, 0}, {110, 93, 94, 31, 0}},
      {"neither scaled", 96, {false, false}, {0, 0, 320, 240, 0}, {110, 93, 94, 31, 0}},
  };
  for (const ResolutionRow& row : rows) {
    SCOPED_TRACE(row.name);
    const auto [form, button] = Shown(kStoredForm, kStoredButton, row.desktop, row.switches);
    EXPECT_EQ(form, row.form);
    EXPECT_EQ(button, row.button);
  }
}

TEST(Rescaling, FormPositionStaysAndFontsScale) {
  // The form keeps left -40 and top 25, while the button's left goes from -10 to -12. Negative
  // font heights scale as well: -15 becomes -18.
  const auto [form, button] = Shown({-40, 25, 320, 240, -15}, {-10, 93, 94, 31, -12}, 144, {true, true});
  EXPECT_EQ(form, (Geometry{-40, 25, 384, 288, -18}));
  EXPECT_EQ(button, (Geometry{-12, 112, 113, 37, -14}));  // -14.4 -> -14
}

// 46.5 to 46 and 0.5 to 0 tell this rule from rounding halves away from zero, which would give 47
// and 1; -7.5 to -8 rules out truncation. The last case has a result beyond 16 bits.
TEST(Rescaling, HalvesGoToTheEvenNeighbourOnBothSides) {
  struct Case {
    int value, to, from, expected;
  } cases[] = {
      {110, 150, 120, 138},  // 137.5
      {94, 150, 120, 118},   // 117.5
      {93, 180, 120, 140},   // 139.5
      {31, 180, 120, 46},    // 46.5
      {1, 1, 2, 0},          // 0.5
      {3, 1, 2, 2},          // 1.5
      {-1, 1, 2, 0},         // -0.5
      {-3, 1, 2, -2},        // -1.5
      {-5, 3, 2, -8},        // -7.5
      {7, 96, 120, 6},       // 5.6
      {32767, 960, 96, 327670},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleValue(c.value, c.to, c.from), c.expected) << c.value << "*" << c.to << "/" << c.from;
  }
}

}  // namespace
