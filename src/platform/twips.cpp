#include "platform/twips.h"

#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace twips {

namespace {
// Dynamic properties that keep the exact twip geometry beside the pixels.
constexpr const char* kLeft = "twLeft";
constexpr const char* kTop = "twTop";
constexpr const char* kWidth = "twWidth";
constexpr const char* kHeight = "twHeight";

void store(QWidget* w, const Rect& r) {
  w->setProperty(kLeft, r.left);
  w->setProperty(kTop, r.top);
  w->setProperty(kWidth, r.width);
  w->setProperty(kHeight, r.height);
}

// Each coordinate rounded to the nearest pixel on its own.
void apply(QWidget* w, const Rect& r) {
  w->setGeometry(toPx(r.left), toPx(r.top), std::max(0, toPx(r.width)), std::max(0, toPx(r.height)));
}
}  // namespace

int toPx(double tw) { return static_cast<int>(std::lround(tw / kPerPixel)); }

double fromPx(int px) { return px * kPerPixel; }

void place(QWidget* w, double left, double top, double width, double height) {
  if (!w) return;
  const Rect r{left, top, width, height};
  store(w, r);
  apply(w, r);
}

void resizeClient(QWidget* w, double width, double height) {
  if (!w) return;
  w->setProperty(kWidth, width);
  w->setProperty(kHeight, height);
  w->resize(std::max(0, toPx(width)), std::max(0, toPx(height)));
}

Rect geometry(const QWidget* w) {
  Rect r;
  if (!w) return r;
  const QRect g = w->geometry();
  // A stored coordinate counts only while the pixels still agree with it: a
  // widget moved or sized by other means (a layout, setGeometry) reads back
  // where it really is.
  // The pixels compared are those apply() gives: a position as rounded, a
  // size also held at zero or more.
  auto get = [w](const char* name, int px, bool isSize) {
    const QVariant v = w->property(name);
    if (v.isValid()) {
      const double tw = v.toDouble();
      const int expected = isSize ? std::max(0, toPx(tw)) : toPx(tw);
      if (expected == px) return tw;
    }
    return fromPx(px);
  };
  r.left = get(kLeft, g.x(), false);
  r.top = get(kTop, g.y(), false);
  r.width = get(kWidth, g.width(), true);
  r.height = get(kHeight, g.height(), true);
  return r;
}

void setLeft(QWidget* w, double left) {
  if (!w) return;
  Rect r = geometry(w);
  r.left = left;
  store(w, r);
  apply(w, r);
}

void setTop(QWidget* w, double top) {
  if (!w) return;
  Rect r = geometry(w);
  r.top = top;
  store(w, r);
  apply(w, r);
}

}  // namespace twips
