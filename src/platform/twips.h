// Twip geometry: forms give positions and sizes in twips (1440 to the inch,
// 96 pixels to the inch on screen). A widget keeps its exact twip geometry,
// so procedures that move controls by twips read back what they set.
#pragma once

class QWidget;

namespace twips {

constexpr double kPerPixel = 15.0;  // 1440 twips / 96 px
int toPx(double tw);                // rounded to the nearest pixel
double fromPx(int px);

struct Rect {
  double left = 0, top = 0, width = 0, height = 0;
};

// Places a widget at a twip position and size (relative to its parent).
void place(QWidget* w, double left, double top, double width, double height);
// Sizes a top-level window's client area in twips.
void resizeClient(QWidget* w, double width, double height);
// The twip geometry last set through these helpers (or derived from pixels
// when none was set).
Rect geometry(const QWidget* w);
void setLeft(QWidget* w, double left);
void setTop(QWidget* w, double top);
inline double left(const QWidget* w) { return geometry(w).left; }
inline double top(const QWidget* w) { return geometry(w).top; }

}  // namespace twips
