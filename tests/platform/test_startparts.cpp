// What the start leaves for later: the browser's shared OpenGL context,
// made on the browser's first need, and the calendar's arrows, drawn by the
// program's style instead of looked up in the desktop's icon theme. The
// test program starts as the program does (tests/test_main.cpp).
#include "platform/glshare.h"
#include "platform/style.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QImage>
#include <QOpenGLContext>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(StartParts, TheSharedContextIsMadeOnFirstNeedOnly) {
  // Sharing is on from the start, the context is not there yet.
  EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
  ASSERT_EQ(QOpenGLContext::globalShareContext(), nullptr);
  glshare::ensure();
  QOpenGLContext* made = QOpenGLContext::globalShareContext();
  ASSERT_NE(made, nullptr);
  glshare::ensure();
  EXPECT_EQ(QOpenGLContext::globalShareContext(), made);
}

TEST(StartParts, TheCalendarsMonthButtonsShowTheStylesArrows) {
  ASSERT_NE(dynamic_cast<appstyle::Style*>(QApplication::style()), nullptr);
  QCalendarWidget cal;
  for (const char* name : {"qt_calendar_prevmonth", "qt_calendar_nextmonth"}) {
    SCOPED_TRACE(name);
    auto* button = cal.findChild<QToolButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr);
    const QImage img = button->icon().pixmap(16, 16).toImage();
    ASSERT_FALSE(img.isNull());
    // The arrow's point: left of the middle for the previous month, right
    // of it for the next; the other side's edge stays clear.
    const bool prev = QByteArray(name).contains("prev");
    EXPECT_GT(qAlpha(img.pixel(prev ? 5 : 10, 8)), 0);
    EXPECT_EQ(qAlpha(img.pixel(prev ? 13 : 2, 2)), 0);
  }
  // Every other standard icon is the base style's.
  EXPECT_FALSE(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).isNull());
}
