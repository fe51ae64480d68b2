/*
 * Replaces only the left and right arrow icons of the default style with triangles painted in
 * code; every other icon request goes to the base style.
 */
#include "platform/style.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

namespace appstyle {

Style::Style() : QProxyStyle() {}

QIcon Style::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
  if (icon == SP_ArrowLeft || icon == SP_ArrowRight) {
    const QPalette pal = widget ? widget->palette() : standardPalette();
    return arrowIcon(icon == SP_ArrowLeft, pal.color(QPalette::Active, QPalette::ButtonText));
  }
  return QProxyStyle::standardIcon(icon, option, widget);
}

QIcon arrowIcon(bool left, const QColor& colour, int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  // A quarter of the side is left as margin: at size 16, m is 4 and mid 8, so the left arrow's
  // points are (4,8), (12,4) and (12,12).
  const qreal m = size * 0.25, mid = size / 2.0;
  QPainterPath tri;
  if (left) {
    tri.moveTo(m, mid);
    tri.lineTo(size - m, m);
    tri.lineTo(size - m, size - m);
  } else {
    tri.moveTo(size - m, mid);
    tri.lineTo(m, m);
    tri.lineTo(m, size - m);
  }
  tri.closeSubpath();
  p.drawPath(tri);
  p.end();
  return QIcon(pm);
}

}  // namespace appstyle
