// Fitting a picture into a box: scaled with its proportions kept, centred
// along the axis that has room to spare. The estimate sheet shows the lot's
// picture this way and the layout printer fits its pictures the same way;
// both leave the placement they used in PicW, PicH, PicX and PicY.
//
// Box, picture size and the four variables share one unit (the sheet uses
// twips). Sizes and positions are whole numbers worked out in 32 bits and
// more, so a large picture, or a box measured in twips, never overflows.
#pragma once

#include <QFrame>
#include <QImage>
#include <cstdint>
#include <functional>
#include <optional>

class QPainter;

namespace ModulePic {

// The placement of the last fit.
extern int32_t PicW;
extern int32_t PicH;
extern int32_t PicX;
extern int32_t PicY;

// The box to fit into: left, top, width, height.
struct PicBox {
  double left = 0, top = 0, width = 0, height = 0;
};

struct PicFit {
  int32_t w = 0, h = 0, x = 0, y = 0;
  bool operator==(const PicFit&) const = default;
};

// The fit of a picture of picW x picH into the box. The box's sizes and
// position are taken to whole numbers (halves to even); the two scale
// ratios are single-precision numbers; when the width's ratio is the
// smaller the width decides (the picture fills the box's width and is
// centred vertically), otherwise the height decides (equal ratios
// included). The halving of the spare room drops its remainder.
// nullopt when the picture has no width or height, or a value does not fit
// 32 bits. Sets no variable.
std::optional<PicFit> fitPicture(const PicBox& box, double picW, double picH);

// Fits `picture`, whose size in the box's units is picW x picH, into the
// box and stretches it into that area of the painter (whose coordinates are
// in the box's units); the surface is not cleared first. Sets PicW, PicH,
// PicX and PicY. Returns 0; a picture that cannot be fitted (empty, or no
// size) paints nothing and leaves the variables as they were.
int16_t paintPicFit(const PicBox& box, const QImage& picture, double picW, double picH, QPainter& target);

// A picture box: holds a picture (the loaded file) and a drawing surface on
// which pictures are painted. It shows the surface over its picture, inside
// a sunken border. Sizes are in twips, as the sheet measures them.
class PictureBox : public QFrame {
 public:
  explicit PictureBox(QWidget* parent = nullptr);

  const QImage& picture() const { return picture_; }
  // Replaces the picture (a null image empties the box's picture).
  void setPicture(const QImage& img);
  // The picture's size in twips (15 twips to a pixel); 0 x 0 without one.
  double pictureWidth() const;
  double pictureHeight() const;

  // The drawing surface, the box's own size in pixels; transparent until
  // something is painted.
  const QImage& surface() const;
  void clearSurface();
  // Paints onto the surface in twips: the painter is scaled to twips.
  void paintOn(const std::function<void(QPainter&)>& draw);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  // Grows or shrinks the surface to the box's size, keeping what was painted
  // (a hidden box gets no resize events).
  void fitSurface() const;
  QImage picture_;
  mutable QImage surface_;
};

// paintPicFit between two picture boxes: the source's picture, fitted into
// the box (twips), painted on the target's surface. Returns 0.
int16_t paintPicFit(const PicBox& box, const PictureBox& source, PictureBox& target);

}  // namespace ModulePic
