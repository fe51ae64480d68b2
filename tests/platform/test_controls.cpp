// Input boxes, 3D frames and panels, ribbon buttons, plain labels and twip
// geometry, driven through the real widgets.
#include "platform/controls.h"
#include "platform/twips.h"

#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Focus changes sent straight to the widget: the offscreen platform does not
// activate windows reliably.
void focusIn(QWidget* w, Qt::FocusReason why = Qt::MouseFocusReason) {
  QFocusEvent e(QEvent::FocusIn, why);
  QApplication::sendEvent(w, &e);
}
void focusOut(QWidget* w, Qt::FocusReason why = Qt::MouseFocusReason) {
  QFocusEvent e(QEvent::FocusOut, why);
  QApplication::sendEvent(w, &e);
}

// ---------------------------------------------------------------- twips

TEST(Twips, PixelConversionIsFifteenTwipsToThePixelRounded) {
  EXPECT_EQ(twips::toPx(1440), 96);
  EXPECT_EQ(twips::toPx(0), 0);
  EXPECT_EQ(twips::toPx(7), 0);
  EXPECT_EQ(twips::toPx(8), 1);
  EXPECT_EQ(twips::toPx(-15), -1);
  EXPECT_EQ(twips::toPx(10125), 675);
  EXPECT_DOUBLE_EQ(twips::fromPx(96), 1440.0);
}

TEST(Twips, PlacedWidgetKeepsItsExactTwipGeometry) {
  QWidget parent;
  auto* w = new QWidget(&parent);
  twips::place(w, 555, 1635, 1350, 450);
  EXPECT_EQ(w->geometry(), QRect(37, 109, 90, 30));

  // A tile moved onto its shadow and back by 80 twips reads back exactly
  // what was set, though neither position is a whole number of pixels.
  twips::setTop(w, 1725);
  twips::setLeft(w, 645);
  EXPECT_DOUBLE_EQ(twips::top(w), 1725);
  EXPECT_DOUBLE_EQ(twips::left(w), 645);
  EXPECT_EQ(w->pos(), QPoint(43, 115));
  twips::setTop(w, 1725 - 80);
  twips::setLeft(w, 645 - 80);
  EXPECT_DOUBLE_EQ(twips::top(w), 1645);
  EXPECT_DOUBLE_EQ(twips::left(w), 565);
  EXPECT_EQ(w->pos(), QPoint(38, 110));
  const twips::Rect r = twips::geometry(w);
  EXPECT_DOUBLE_EQ(r.width, 1350);
  EXPECT_DOUBLE_EQ(r.height, 450);
  EXPECT_EQ(w->size(), QSize(90, 30));

  twips::place(w, 7.5, -15, 0.4, 22.6);
  EXPECT_DOUBLE_EQ(twips::geometry(w).left, 7.5);
  EXPECT_DOUBLE_EQ(twips::geometry(w).width, 0.4);
  EXPECT_EQ(w->geometry(), QRect(1, -1, 0, 2));

  // Left of or above the parent (a control parked out of sight): the exact
  // twips read back there too, not the pixels' rounding of them.
  twips::place(w, -1000, -100, 1350, 450);
  EXPECT_EQ(w->pos(), QPoint(-67, -7));
  EXPECT_DOUBLE_EQ(twips::left(w), -1000);
  EXPECT_DOUBLE_EQ(twips::top(w), -100);
  twips::setLeft(w, -1010);
  EXPECT_DOUBLE_EQ(twips::left(w), -1010);
  EXPECT_DOUBLE_EQ(twips::top(w), -100);
}

TEST(Twips, GeometryFollowsThePixelsWhenNotPlacedOrMovedByOtherMeans) {
  QWidget parent;
  auto* w = new QWidget(&parent);
  w->setGeometry(10, 20, 30, 40);
  const twips::Rect r = twips::geometry(w);
  EXPECT_DOUBLE_EQ(r.left, 150);
  EXPECT_DOUBLE_EQ(r.top, 300);
  EXPECT_DOUBLE_EQ(r.width, 450);
  EXPECT_DOUBLE_EQ(r.height, 600);

  twips::place(w, 1000, 1000, 1000, 1000);
  w->move(5, 68);  // a move by pixels wins over the stored twips
  EXPECT_DOUBLE_EQ(twips::left(w), 75);
  EXPECT_DOUBLE_EQ(twips::top(w), 1020);
  EXPECT_DOUBLE_EQ(twips::geometry(w).width, 1000);  // the size was not touched
}

TEST(Twips, ResizeClientSizesTheWindow) {
  QWidget top;
  twips::resizeClient(&top, 10125, 5805);
  EXPECT_EQ(top.size(), QSize(675, 387));
  EXPECT_DOUBLE_EQ(twips::geometry(&top).width, 10125);
  EXPECT_DOUBLE_EQ(twips::geometry(&top).height, 5805);
}

// ---------------------------------------------------------------- NumberBox

TEST(NumberBox, ShowsTheValueThroughItsPattern) {
  struct Case {
    double value;
    const char* pattern;
    const char* shown;
  };
  const Case cases[] = {
      {0, "##,###,###", ""},
      {-1200, "##,###,###", "-1,200"},
      {1200, "##,###,###", "1,200"},
      {12345678, "##,###,###", "12,345,678"},
      {0, "#,##0", "0"},
      {7, "0000", "0007"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    ctl::NumberBox b;
    b.setDisplayFormat(QString::fromUtf8(c.pattern));
    b.setValue(c.value);
    EXPECT_EQ(b.text(), QString::fromUtf8(c.shown));
    EXPECT_DOUBLE_EQ(b.value(), c.value);
  }
  ctl::NumberBox b;
  EXPECT_EQ(b.text(), "");
  EXPECT_TRUE(b.alignment() & Qt::AlignRight);
  b.setValue(-5);
  EXPECT_EQ(b.valueText(), "-5");
}

TEST(NumberBox, ValueChangedOnlyWhenTheValueChanges) {
  ctl::NumberBox b;
  QSignalSpy spy(&b, &ctl::NumberBox::valueChanged);
  b.setValue(0);
  EXPECT_EQ(spy.count(), 0);
  b.setValue(1500);
  b.setValue(1500);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_DOUBLE_EQ(spy.at(0).at(0).toDouble(), 1500);
  b.setTag(b.valueText());
  EXPECT_EQ(b.tag(), "1500");
}

TEST(NumberBox, EditsPlainDigitsAndCommitsOnLeaving) {
  ctl::NumberBox b;
  b.setValue(1200);
  QSignalSpy got(&b, &ctl::NumberBox::gotFocus);
  double valueAtLostFocus = -1;
  QString textAtLostFocus;
  QObject::connect(&b, &ctl::NumberBox::lostFocus, [&] {
    valueAtLostFocus = b.value();
    textAtLostFocus = b.text();
  });
  QSignalSpy changed(&b, &ctl::NumberBox::valueChanged);

  focusIn(&b);
  EXPECT_EQ(got.count(), 1);
  EXPECT_EQ(b.text(), "1200");
  b.selectAll();
  QTest::keyClicks(&b, "-98a,7x65");  // letters are refused
  EXPECT_EQ(b.text(), "-98,765");
  EXPECT_DOUBLE_EQ(b.value(), 1200);  // nothing committed while typing
  focusOut(&b);
  EXPECT_DOUBLE_EQ(valueAtLostFocus, -98765);
  EXPECT_EQ(textAtLostFocus, "-98,765");
  ASSERT_EQ(changed.count(), 1);

  // A minus that does not lead is refused.
  focusIn(&b);
  b.clear();
  QTest::keyClicks(&b, "12-3");
  EXPECT_EQ(b.text(), "123");
  QTest::keyClick(&b, Qt::Key_Return);  // Enter commits as well
  EXPECT_DOUBLE_EQ(b.value(), 123);
  EXPECT_EQ(b.text(), "123");
}

TEST(NumberBox, CommitReadsCommasYenAndKeepsTheValueForNonsense) {
  struct Case {
    const char* typed;
    double value;
    const char* shown;
  };
  const Case cases[] = {
      {"1,234,567", 1234567, "1,234,567"},
      {"\xEF\xBF\xA5"
       "3,000",
       3000, "3,000"},
      {"\\250", 250, "250"},
      {"\xC2\xA5"
       "4,500",
       4500, "4,500"},
      {"", 0, ""},
      {"-", 0, ""},
      {"  42 ", 42, "42"},
      {"12-3", 500, "500"},
      {"abc", 500, "500"},
      {"1,2,3x", 500, "500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ctl::NumberBox b;
    b.setValue(500);
    focusIn(&b);
    b.setText(QString::fromUtf8(c.typed));  // pasted text bypasses the key filter
    focusOut(&b);
    EXPECT_DOUBLE_EQ(b.value(), c.value);
    EXPECT_EQ(b.text(), QString::fromUtf8(c.shown));
  }
}

TEST(NumberBox, TypedValuesAreClampedIntoTheRange) {
  ctl::NumberBox b;
  b.setMinMax(0, 99999);
  for (const auto& [typed, expected] :
       std::vector<std::pair<QString, double>>{{"123456", 99999}, {"-5", 0}, {"777", 777}}) {
    focusIn(&b);
    b.setText(typed);
    focusOut(&b);
    EXPECT_DOUBLE_EQ(b.value(), expected) << typed.toStdString();
  }
}

TEST(NumberBox, ZeroEditsAsAnEmptyBoxAndValueSetWhileEditingShowsPlain) {
  ctl::NumberBox b;
  focusIn(&b, Qt::TabFocusReason);
  EXPECT_EQ(b.text(), "");
  b.setValue(2500);
  EXPECT_EQ(b.text(), "2500");
  focusOut(&b);
  EXPECT_EQ(b.text(), "2,500");

  // A context menu taking the focus is not a departure.
  focusIn(&b);
  b.setText("99");
  QSignalSpy lost(&b, &ctl::NumberBox::lostFocus);
  focusOut(&b, Qt::PopupFocusReason);
  EXPECT_EQ(lost.count(), 0);
  EXPECT_EQ(b.text(), "99");
  EXPECT_DOUBLE_EQ(b.value(), 2500);
}

TEST(NumberBox, ReadOnlyBoxRefusesTyping) {
  ctl::NumberBox b;
  b.setValue(300);
  b.setReadOnly(true);
  focusIn(&b);
  QTest::keyClicks(&b, "9");
  focusOut(&b);
  EXPECT_DOUBLE_EQ(b.value(), 300);
  EXPECT_EQ(b.text(), "300");
}

// ---------------------------------------------------------------- DateBox

TEST(DateBox, HoldsADateAsZeroPaddedText) {
  ctl::DateBox b;
  EXPECT_FALSE(b.date().has_value());
  EXPECT_EQ(b.dateText(), "");
  b.setDate(QDate(2005, 5, 7));
  EXPECT_EQ(b.text(), "2005/05/07");
  EXPECT_EQ(b.dateText(), "2005/05/07");
  EXPECT_EQ(b.date(), QDate(2005, 5, 7));
  b.setDate(std::nullopt);
  EXPECT_EQ(b.text(), "");
  b.setDateText("2006/12/31");
  EXPECT_EQ(b.date(), QDate(2006, 12, 31));
  EXPECT_FALSE(b.holdsNoDate());
  b.setDateText("R7/12/1");
  EXPECT_EQ(b.text(), "2025/12/01");
  // A text that is no date is kept, never emptied in silence.
  b.setDateText("2006/13/01");
  EXPECT_EQ(b.text(), "2006/13/01");
  EXPECT_FALSE(b.date().has_value());
  EXPECT_EQ(b.dateText(), "");
  EXPECT_TRUE(b.holdsNoDate());
  b.setDateText("  ");
  EXPECT_EQ(b.text(), "");
  EXPECT_FALSE(b.holdsNoDate());
}

// Any text can be typed; leaving the box shows a date it reads as
// yyyy/mm/dd and keeps any other text as typed.
TEST(DateBox, TypedTextIsShownAsItsDateOrKeptOnLeaving) {
  struct Case {
    const char* typed;
    const char* shown;
  };
  const Case cases[] = {
      {"2005/5/7", "2005/05/07"},
      {"2005-12-1", "2005/12/01"},
      {"2005/2/30", "2005/2/30"},
      {"12345", "12345"},
      {"", ""},
      {"2a0b05/5/7", "2a0b05/5/7"},
      {"H31/04/30", "2019/04/30"},
      {"r7.12.1", "2025/12/01"},
      {"R元.5", "R元.5"},
      {"2025/12/01 ", "2025/12/01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ctl::DateBox b;
    b.setDate(QDate(2000, 1, 1));
    QSignalSpy got(&b, &ctl::DateBox::gotFocus);
    QSignalSpy lost(&b, &ctl::DateBox::lostFocus);
    focusIn(&b);
    b.clear();
    for (const QChar ch : QString::fromUtf8(c.typed))  // a key carrying each character
      QTest::sendKeyEvent(QTest::Click, &b, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    EXPECT_EQ(b.text(), QString::fromUtf8(c.typed));  // every character is taken
    focusOut(&b);
    EXPECT_EQ(b.text(), QString::fromUtf8(c.shown));
    EXPECT_EQ(got.count(), 1);
    EXPECT_EQ(lost.count(), 1);
  }
}

// ---------------------------------------------------------------- frames

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<QWidget>();
    window_->resize(300, 200);
    frame_ = new ctl::Frame3D(window_.get());
    twips::place(frame_, 555, 1635, 1350, 450);
    frame_->setCaption("ZQ起動");
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }
  // A point of the window inside the frame, where its caption lies.
  QPoint inside() const { return frame_->geometry().center(); }
  std::unique_ptr<QWidget> window_;
  ctl::Frame3D* frame_ = nullptr;
};

TEST_F(FrameTest, IsARaisedPanelWithACentredPlainCaption) {
  EXPECT_EQ(frame_->frameShape(), QFrame::Panel);
  EXPECT_EQ(frame_->frameShadow(), QFrame::Raised);
  EXPECT_EQ(frame_->lineWidth(), 2);
  EXPECT_EQ(frame_->caption(), "ZQ起動");
  EXPECT_EQ(frame_->captionLabel()->textFormat(), Qt::PlainText);
  EXPECT_TRUE(frame_->captionLabel()->alignment() & Qt::AlignHCenter);
  EXPECT_TRUE(frame_->captionLabel()->geometry().contains(frame_->rect().center()));
}

TEST_F(FrameTest, ClicksAndMovesOverTheCaptionReachTheFrame) {
  QSignalSpy clicked(frame_, &ctl::Frame3D::clicked);
  QSignalSpy moved(frame_, &ctl::Frame3D::mouseMoved);
  // Through the window, so that the event lands on whatever widget lies
  // under the pointer: the caption covers the frame's middle.
  QWindow* win = window_->windowHandle();
  ASSERT_NE(win, nullptr);
  ASSERT_EQ(window_->childAt(inside()), frame_);  // the caption lets the pointer through

  QTest::mouseMove(win, inside());
  QTest::mouseMove(win, inside() + QPoint(3, 1));
  EXPECT_GE(moved.count(), 2);

  QTest::mouseClick(win, Qt::LeftButton, {}, inside());
  EXPECT_EQ(clicked.count(), 1);

  // Pressed on the frame, released outside it: no click.
  QTest::mousePress(win, Qt::LeftButton, {}, inside());
  QTest::mouseRelease(win, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicked.count(), 1);

  // Right button is no click either.
  QTest::mouseClick(win, Qt::RightButton, {}, inside());
  EXPECT_EQ(clicked.count(), 1);
}

TEST_F(FrameTest, CaptionShowsMarkupLiterally) {
  frame_->setCaption("<b>x</b>");
  EXPECT_EQ(frame_->captionLabel()->text(), "<b>x</b>");
  EXPECT_EQ(frame_->captionLabel()->textFormat(), Qt::PlainText);
}

TEST(Panel3D, RaisedPanelWithOptionalPlainCaption) {
  QWidget window;
  auto* p = new ctl::Panel3D(&window);
  p->resize(120, 60);
  window.show();
  EXPECT_EQ(p->frameShape(), QFrame::Panel);
  EXPECT_EQ(p->frameShadow(), QFrame::Raised);
  EXPECT_FALSE(p->captionLabel()->isVisible());
  p->setCaption("<i>振込口座</i>");
  EXPECT_EQ(p->caption(), "<i>振込口座</i>");
  EXPECT_EQ(p->captionLabel()->textFormat(), Qt::PlainText);
  EXPECT_TRUE(p->captionLabel()->isVisible());
  EXPECT_FALSE(p->captionLabel()->isVisibleTo(nullptr) && p->captionLabel()->size().isEmpty());
}

// ---------------------------------------------------------------- Ribbon

TEST(Ribbon, ButtonsOfOneGroupReleaseEachOther) {
  QWidget panelA, panelB;
  auto* a0 = new ctl::Ribbon(&panelA, 1);
  auto* a1 = new ctl::Ribbon(&panelA, 1);
  auto* other = new ctl::Ribbon(&panelA, 2);  // another group number
  auto* b0 = new ctl::Ribbon(&panelB, 1);     // same number, another parent
  for (QWidget* w : {a0, a1, other, b0}) w->resize(40, 20);
  QSignalSpy a0Clicks(a0, &QToolButton::clicked);

  QTest::mouseClick(other, Qt::LeftButton);
  QTest::mouseClick(b0, Qt::LeftButton);
  QTest::mouseClick(a0, Qt::LeftButton);
  EXPECT_TRUE(a0->value());
  EXPECT_EQ(a0Clicks.count(), 1);
  QTest::mouseClick(a1, Qt::LeftButton);
  EXPECT_TRUE(a1->value());
  EXPECT_FALSE(a0->value());
  EXPECT_TRUE(other->value());
  EXPECT_TRUE(b0->value());
  QTest::mouseClick(a1, Qt::LeftButton);  // pressing the pressed one keeps it down
  EXPECT_TRUE(a1->value());
  EXPECT_EQ(a1->group(), 1);
}

TEST(Ribbon, SetValueChangesStateWithoutAClick) {
  QWidget panel;
  auto* r0 = new ctl::Ribbon(&panel);
  auto* r1 = new ctl::Ribbon(&panel);
  QSignalSpy c0(r0, &QToolButton::clicked), c1(r1, &QToolButton::clicked);
  r0->setValue(true);
  EXPECT_TRUE(r0->value());
  r1->setValue(true);
  EXPECT_FALSE(r0->value());
  EXPECT_TRUE(r1->value());
  r1->setValue(false);  // a group may be set back to none pressed
  EXPECT_FALSE(r0->value());
  EXPECT_FALSE(r1->value());
  EXPECT_EQ(c0.count() + c1.count(), 0);
  // ... and still releases its buttons afterwards.
  r0->setValue(true);
  r1->setValue(true);
  EXPECT_FALSE(r0->value());

  ctl::Ribbon alone;  // without a parent: a plain toggle
  alone.setValue(true);
  alone.setValue(false);
  EXPECT_FALSE(alone.value());
}

// How many pixels of the button's image are clearly red.
int redPixels(QWidget* w) {
  const QImage img = w->grab().toImage();
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      n += c.red() > 150 && c.green() < 90 && c.blue() < 90;
    }
  return n;
}

TEST(Ribbon, CaptionTakesTheColourOfTheButtonsStateWithoutAStyleSheet) {
  QWidget panel;
  auto* r = new ctl::Ribbon(&panel);
  r->setText("自家用");
  r->resize(96, 24);
  r->setTextColors(Qt::black, Qt::red);
  EXPECT_EQ(redPixels(r), 0);
  r->setValue(true);
  EXPECT_GT(redPixels(r), 5);
  r->setValue(false);
  EXPECT_EQ(redPixels(r), 0);
  EXPECT_TRUE(r->styleSheet().isEmpty());
}

TEST(NumberBox, BoxesOfBothPatternsKeepTheirOwnInput) {
  // Boxes share their input rules by pattern; a box with decimals takes a
  // point, a box of whole numbers beside it does not.
  ctl::NumberBox whole, decimals;
  decimals.setDisplayFormat("#,##0.00");
  for (ctl::NumberBox* b : {&whole, &decimals}) {
    b->clear();
    QTest::keyClicks(b, "12.5");
  }
  EXPECT_EQ(whole.text(), "125");
  EXPECT_EQ(decimals.text(), "12.5");
  decimals.setDisplayFormat("##,###");  // back to whole numbers
  decimals.clear();
  QTest::keyClicks(&decimals, "3.5");
  EXPECT_EQ(decimals.text(), "35");
}

// ---------------------------------------------------------------- PlainLabel

TEST(PlainLabel, ShowsMarkupLiterally) {
  ctl::PlainLabel marked("<b>x</b>");
  ctl::PlainLabel plain("x");
  EXPECT_EQ(marked.textFormat(), Qt::PlainText);
  EXPECT_EQ(marked.text(), "<b>x</b>");
  // The tags take room: they are drawn, not interpreted.
  EXPECT_GT(marked.sizeHint().width(), plain.sizeHint().width() * 3);
  marked.setText("<a href='x'>link</a>");
  EXPECT_EQ(marked.textFormat(), Qt::PlainText);
}

TEST(PlainLabel, SelectableTextCanBeSelectedWithTheMouse) {
  ctl::PlainLabel l("ABCDEF 123");
  l.resize(200, 20);
  l.setSelectable(true);
  l.show();
  QTest::mouseDClick(&l, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));  // a word
  EXPECT_TRUE(l.hasSelectedText());
  EXPECT_EQ(l.selectedText(), "ABCDEF");

  ctl::PlainLabel fixed("ABCDEF 123");  // not selectable
  fixed.resize(200, 20);
  fixed.show();
  QTest::mouseDClick(&fixed, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_FALSE(fixed.hasSelectedText());
}

TEST(PlainLabel, IsReadAsItsValueAndDescribedByItsCaption) {
  ctl::PlainLabel value;
  value.setAccessibleName("車名");  // a name set before the caption does not hide the value
  value.setCaption("車名");
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&value);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::StaticText);
  EXPECT_EQ(a->text(QAccessible::Name), "");
  EXPECT_EQ(a->text(QAccessible::Description), "車名");
  for (const QString& v : {QStringLiteral("車名Ａ１"), QStringLiteral("<b>1,500</b>"), QString()}) {
    value.setText(v);
    EXPECT_EQ(a->text(QAccessible::Name), v);
    EXPECT_EQ(a->text(QAccessible::Description), "車名");
  }
  EXPECT_EQ(value.caption(), "車名");
}

// ---------------------------------------------------------------- makePressable

TEST(Pressable, SpaceAndEnterPressAndAssistiveTechnologySeesAButton) {
  QWidget w;
  auto* picture = new QLabel(&w);
  picture->setAccessibleName("ｼｽﾃﾑの終了");
  EXPECT_FALSE(ctl::isPressable(picture));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(picture)->role(), QAccessible::StaticText);
  int presses = 0;
  ctl::makePressable(picture, [&] { ++presses; });
  EXPECT_TRUE(ctl::isPressable(picture));
  EXPECT_EQ(picture->focusPolicy(), Qt::StrongFocus);

  for (Qt::Key k : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(picture, k);
  EXPECT_EQ(presses, 3);
  QTest::keyClick(picture, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(presses, 4);
  QTest::keyClick(picture, Qt::Key_Space, Qt::ShiftModifier);
  QTest::keyClick(picture, Qt::Key_X);
  EXPECT_EQ(presses, 4);

  // The interface made before is replaced.
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(picture);
  EXPECT_EQ(a->role(), QAccessible::Button);
  EXPECT_EQ(a->text(QAccessible::Name), "ｼｽﾃﾑの終了");
  ASSERT_NE(a->actionInterface(), nullptr);
  EXPECT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(presses, 5);

  // Made pressable again, the new press replaces the old.
  int others = 0;
  ctl::makePressable(picture, [&] { ++others; });
  QTest::keyClick(picture, Qt::Key_Space);
  EXPECT_EQ(presses, 5);
  EXPECT_EQ(others, 1);
}

}  // namespace
