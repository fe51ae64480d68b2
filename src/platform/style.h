// The program's widget style: the platform's default style, except that the
// left and right arrows (the calendar's month buttons on the main menu) are
// drawn here. The default style looks them up in the desktop's icon theme,
// and the theme's first lookup reads and parses the theme's whole index: a
// cost the start would pay before the menu could be drawn.
#pragma once

#include <QProxyStyle>

namespace appstyle {

class Style : public QProxyStyle {
 public:
  Style();
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

// A plain arrow pointing left or right in the given colour, `size` pixels
// square.
QIcon arrowIcon(bool left, const QColor& colour, int size = 16);

}  // namespace appstyle
