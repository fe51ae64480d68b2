/*
 * Works out where a picture goes when it is fitted into a box with its proportions kept, and
 * paints it there. fitPicture only does the arithmetic. paintPicFit applies that arithmetic to a
 * painter and records the placement in the four globals. PictureBox holds a picture and a surface
 * drawn in twips, which the two-box paintPicFit paints onto.
 */
#include "core/ModulePic.h"

#include "platform/twips.h"
#include "platform/vb.h"

#include <QPainter>
#include <cmath>
#include <limits>

namespace ModulePic {

// Written only by paintPicFit, and only after a fit succeeds.
int32_t PicW = 0;
int32_t PicH = 0;
int32_t PicX = 0;
int32_t PicY = 0;

namespace {

// A whole number, halves to even, or nullopt outside 32 bits.
std::optional<int64_t> whole(double v) {
  // Infinite or NaN input gives nullopt. Rounding comes before the range test: 2.5 gives 2, 3.5
  // gives 4, 3e9 gives nullopt. The result is 64-bit so that later sums such as spare room plus
  // top cannot overflow before fits32 checks them.
  if (!std::isfinite(v)) return std::nullopt;
  const double r = vb::roundHalfEven(v);
  if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int64_t>(r);
}

bool fits32(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

}  // namespace

// Example: box 0,0,3000x2000 with a picture of 1500x1500 gives rW 2 and rH about 1.333, so r is
// rH. The fit is 2000x2000, the height decides, x is (3000-2000)/2 = 500 and y is 0.
std::optional<PicFit> fitPicture(const PicBox& box, double picWidth, double picHeight) {
  const auto boxW = whole(box.width), boxH = whole(box.height);
  const auto left = whole(box.left), top = whole(box.top);
  const auto picW = whole(picWidth), picH = whole(picHeight);
  if (!boxW || !boxH || !left || !top || !picW || !picH) return std::nullopt;
  // A zero size would divide by zero in the ratios below.
  if (*picW == 0 || *picH == 0) return std::nullopt;
  // The ratios are single-precision numbers, and so are their products.
  const float rW = static_cast<float>(static_cast<double>(*boxW) / static_cast<double>(*picW));
  const float rH = static_cast<float>(static_cast<double>(*boxH) / static_cast<double>(*picH));
  const float r = rW < rH ? rW : rH;
  const auto w = whole(static_cast<float>(*picW) * r);
  const auto h = whole(static_cast<float>(*picH) * r);
  if (!w || !h) return std::nullopt;
  PicFit f;
  f.w = static_cast<int32_t>(*w);
  f.h = static_cast<int32_t>(*h);
  int64_t x = *left, y = *top;
  if (rW < rH) {
    // The width decides: centred vertically.
    if (*boxH > *h) y = (*boxH - *h) / 2 + *top;
  } else {
    // The height decides: centred horizontally.
    if (*boxW > *w) x = (*boxW - *w) / 2 + *left;
  }
  if (!fits32(x) || !fits32(y)) return std::nullopt;
  f.x = static_cast<int32_t>(x);
  f.y = static_cast<int32_t>(y);
  return f;
}

// Returns 0 on every path. save and restore keep the caller's render hints as they were, and the
// image is stretched over the whole fitted rectangle.
int16_t paintPicFit(const PicBox& box, const QImage& picture, double picW, double picH, QPainter& target) {
  if (picture.isNull()) return 0;
  const auto fit = fitPicture(box, picW, picH);
  if (!fit) return 0;
  PicW = fit->w;
  PicH = fit->h;
  PicX = fit->x;
  PicY = fit->y;
  target.save();
  target.setRenderHint(QPainter::SmoothPixmapTransform);
  target.drawImage(QRectF(PicX, PicY, PicW, PicH), picture, QRectF(picture.rect()));
  target.restore();
  return 0;
}

// ---------------------------------------------------------------- PictureBox

PictureBox::PictureBox(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // The surface stays 1x1 until fitSurface sizes it to the widget.
  surface_ = QImage(QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
  surface_.fill(Qt::transparent);
}

void PictureBox::setPicture(const QImage& img) {
  picture_ = img;
  update();
}

double PictureBox::pictureWidth() const {
  return picture_.isNull() ? 0 : picture_.width() * twips::kPerPixel;
}
double PictureBox::pictureHeight() const {
  return picture_.isNull() ? 0 : picture_.height() * twips::kPerPixel;
}

void PictureBox::clearSurface() {
  fitSurface();
  surface_.fill(Qt::transparent);
  update();
}

void PictureBox::paintOn(const std::function<void(QPainter&)>& draw) {
  fitSurface();
  {
    QPainter p(&surface_);
    // The scale makes draw's twip coordinates land on surface pixels. The painter ends at the
    // closing brace, before update asks for a repaint.
    p.scale(1.0 / twips::kPerPixel, 1.0 / twips::kPerPixel);
    draw(p);
  }
  update();
}

// The picture is painted first, then the surface over it, then the frame's border on top of both.
void PictureBox::paintEvent(QPaintEvent* e) {
  {
    QPainter p(this);
    if (!picture_.isNull()) p.drawImage(QPoint(0, 0), picture_);
    p.drawImage(QPoint(0, 0), surface());
  }
  QFrame::paintEvent(e);  // the border
}

// The surface is never smaller than 1x1. The old content is copied at the origin, so shrinking
// crops it and growing pads it with transparency.
void PictureBox::fitSurface() const {
  const QSize s = size().expandedTo(QSize(1, 1));
  if (s == surface_.size()) return;
  QImage grown(s, QImage::Format_ARGB32_Premultiplied);
  grown.fill(Qt::transparent);
  QPainter p(&grown);
  p.drawImage(QPoint(0, 0), surface_);
  p.end();
  surface_ = grown;
}

const QImage& PictureBox::surface() const {
  fitSurface();
  return surface_;
}

int16_t paintPicFit(const PicBox& box, const PictureBox& source, PictureBox& target) {
  const QImage& pic = source.picture();
  const double w = source.pictureWidth(), h = source.pictureHeight();
  target.paintOn([&](QPainter& p) { paintPicFit(box, pic, w, h, p); });
  return 0;
}

}  // namespace ModulePic
