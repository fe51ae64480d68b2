// Fitting the lot's picture into its box: the placement arithmetic, the
// painting, and a large picture measured in twips.
#include "core/ModulePic.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace ModulePic;

namespace {

struct FitCase {
  const char* name;
  PicBox box;
  // Picture size in the same unit as the box.
  double picW, picH;
  PicFit expected;  // w, h, x, y
};

// The scale is min(boxW/picW, boxH/picH), with the leftover split in half. Worked case: 800x400 in
// 4000x3000 gives ratios 5 and 7.5, so 5 wins, making 4000x2000 with y=(3000-2000)/2=500. In the
// rounding case, 4x5 in 10x100 scales by 2.5 to 10x12.5, which rounds to 12, so y=(100-12)/2=44.
TEST(SheetPicFit, PlacementByTheSmallerRatio) {
  const FitCase cases[] = {
      {"wide picture: the width decides", {0, 0, 4000, 3000}, 800, 400, {4000, 2000, 0, 500}},
      {"tall picture: the height decides", {0, 0, 4000, 3000}, 300, 400, {2250, 3000, 875, 0}},
      {"the halving drops its remainder", {0, 0, 4001, 3000}, 300, 400, {2250, 3000, 875, 0}},
      {"equal ratios take the height's branch", {0, 0, 4000, 3000}, 400, 300, {4000, 3000, 0, 0}},
      {"12.5 rounds to even", {0, 0, 10, 100}, 4, 5, {10, 12, 0, 44}},
      {"the box's corner is added", {100, 50, 4000, 3000}, 300, 400, {2250, 3000, 975, 50}},
      {"the box's corner in the width's branch", {100, 50, 4000, 3000}, 800, 400, {4000, 2000, 100, 550}},
      {"6000 x 4000 pixels in twips fit without overflow",
       {0, 0, 5460, 3750},
       90000,
       60000,
       {5460, 3640, 0, 55}},
  };
  for (const FitCase& c : cases) {
    const auto f = fitPicture(c.box, c.picW, c.picH);
    ASSERT_TRUE(f.has_value()) << c.name;
    // On a mismatch, the actual w, h, x and y are printed after the case name.
    EXPECT_EQ(*f, c.expected) << c.name << ": " << f->w << " " << f->h << " " << f->x << " " << f->y;
  }
}

// A zero width or height yields no fit, and so does a box 4e12 twips wide.
TEST(SheetPicFit, APictureWithoutSizeCannotBeFitted) {
  EXPECT_FALSE(fitPicture({0, 0, 4000, 3000}, 0, 300).has_value());
  EXPECT_FALSE(fitPicture({0, 0, 4000, 3000}, 300, 0).has_value());
  EXPECT_FALSE(fitPicture({0, 0, 4e12, 3000}, 300, 300).has_value());
}

// A 40x20 image in a 100x100 box scales by 2.5 to 100x50 and is centred at y=25, so only rows 25
// to 74 are painted.
TEST(SheetPicFit, PaintsStretchedIntoItsPlaceAndSetsTheVariables) {
  QImage red(40, 20, QImage::Format_RGB32);
  red.fill(Qt::red);
  QImage surface(100, 100, QImage::Format_ARGB32);
  surface.fill(Qt::transparent);
  {
    QPainter p(&surface);
    EXPECT_EQ(paintPicFit({0, 0, 100, 100}, red, 40, 20, p), 0);
  }
  EXPECT_EQ(PicW, 100);
  EXPECT_EQ(PicH, 50);
  EXPECT_EQ(PicX, 0);
  EXPECT_EQ(PicY, 25);
  EXPECT_EQ(surface.pixelColor(50, 10).alpha(), 0);  // above: untouched
  EXPECT_EQ(surface.pixel(50, 50), qRgb(255, 0, 0));
  EXPECT_EQ(surface.pixel(99, 26), qRgb(255, 0, 0));
  EXPECT_EQ(surface.pixelColor(50, 90).alpha(), 0);  // below: untouched

  // Nothing to paint: the surface and the variables stay.
  QPainter p(&surface);
  EXPECT_EQ(paintPicFit({0, 0, 10, 10}, QImage(), 40, 20, p), 0);
  EXPECT_EQ(PicW, 100);
  EXPECT_EQ(PicY, 25);
}

// At 15 twips per pixel, the 364x250 target is 5460x3750 and the picture is 90000x60000. The width
// ratio (about 0.0607) is smaller than the height ratio (0.0625), giving a height of 3640 and
// y=(3750-3640)/2=55.
TEST(SheetPicFit, ALargePictureFitsBetweenPictureBoxes) {
  PictureBox source, target;
  target.resize(364, 250);  // 5460 x 3750 twips
  QImage big(6000, 4000, QImage::Format_Grayscale8);
  big.fill(Qt::black);
  source.setPicture(big);
  // 6000 pixels at 15 twips each gives 90000.
  EXPECT_DOUBLE_EQ(source.pictureWidth(), 90000);
  EXPECT_EQ(paintPicFit({0, 0, 5460, 3750}, source, target), 0);
  EXPECT_EQ(PicW, 5460);
  EXPECT_EQ(PicH, 3640);
  EXPECT_EQ(PicY, 55);
  // Painted in pixels: rows 4 to 245 of the target's surface.
  EXPECT_EQ(target.surface().pixel(180, 125), qRgb(0, 0, 0));
  EXPECT_EQ(target.surface().pixelColor(180, 1).alpha(), 0);
}

}  // namespace
