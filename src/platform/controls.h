// Controls in place of the original's third-party input boxes, 3D frames,
// panels and ribbon buttons.
#pragma once

#include <QColor>
#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QToolButton>
#include <functional>
#include <optional>

namespace ctl {

// A numeric input box: a value in whole yen (or any number), shown through a
// Format pattern ("##,###,###" by default, negative values with a leading
// minus) while the box does not have the focus, and as plain digits while
// editing. Typing accepts digits, one leading minus and (when decimals are
// allowed) one point. The tag is free text that the forms use to remember
// the value on entry.
class NumberBox : public QLineEdit {
  Q_OBJECT
 public:
  explicit NumberBox(QWidget* parent = nullptr);

  double value() const { return value_; }
  void setValue(double v);  // shows the value formatted; emits valueChanged on change
  QString tag() const { return tag_; }
  void setTag(const QString& t) { tag_ = t; }
  QString displayFormat() const { return format_; }
  void setDisplayFormat(const QString& pattern);
  void setMinMax(double lo, double hi);  // typed values are clamped into the range
  // The value's plain text ("1200", "-5", "0"), as the forms keep it in the tag.
  QString valueText() const;

 signals:
  void valueChanged(double v);
  void gotFocus();
  void lostFocus();

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void commitText();
  void refresh();
  double value_ = 0;
  double lo_ = -99999999, hi_ = 999999999;
  QString tag_;
  QString format_ = QStringLiteral("##,###,###");
  bool editing_ = false;
  bool pendingEntry_ = false;  // focused, not yet entered, when the window lost its activation
};

// A date input box, shown as "yyyy/mm/dd". It takes any text and reads it
// as a Japanese date box does (eras::readDate: western and era dates,
// full-width forms): leaving the box shows a date it reads as "yyyy/mm/dd";
// a text it cannot read stays as typed, to be corrected (holdsNoDate()). An
// empty box holds no date.
class DateBox : public QLineEdit {
  Q_OBJECT
 public:
  explicit DateBox(QWidget* parent = nullptr);
  // The date the text reads as; nullopt when empty or not a date.
  std::optional<QDate> date() const;
  void setDate(const std::optional<QDate>& d);
  // The date as "yyyy/mm/dd" ("2005/05/17"); "" when empty or not a date.
  QString dateText() const;
  // Shows a date text as "yyyy/mm/dd"; a text that is no date as it stands.
  void setDateText(const QString& s);
  // Whether the box holds a text (not blanks only) that reads as no date.
  bool holdsNoDate() const;
 signals:
  void gotFocus();
  void lostFocus();

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
};

// A 3D frame with an optional centred caption; reports clicks and pointer moves.
class Frame3D : public QFrame {
  Q_OBJECT
 public:
  explicit Frame3D(QWidget* parent = nullptr);
  QString caption() const;
  void setCaption(const QString& c);
  QLabel* captionLabel() const { return label_; }
 signals:
  void clicked();
  void mouseMoved();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  QLabel* label_;
  bool pressed_ = false;
};

// A raised 3D panel with an optional caption; a container.
class Panel3D : public QFrame {
  Q_OBJECT
 public:
  explicit Panel3D(QWidget* parent = nullptr);
  QString caption() const;
  void setCaption(const QString& c);
  QLabel* captionLabel() const { return label_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QLabel* label_;
};

// A ribbon button: a checkable button that stays down when pressed; buttons
// of one group (same parent and group number) release each other.
class Ribbon : public QToolButton {
  Q_OBJECT
 public:
  explicit Ribbon(QWidget* parent = nullptr, int group = 0);
  bool value() const { return isChecked(); }
  void setValue(bool down);  // does not emit clicked
  int group() const { return group_; }
  // The caption's colours when the button is up and when it is down; by
  // default the style's own.
  void setTextColors(const QColor& up, const QColor& down);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int group_;
  QColor up_, down_;
};

// A label that never interprets its text as markup. A label that shows a
// value (a lot's field, an amount) is read by assistive technology as that
// value: its accessible name is always its text, and the caption beside it
// is its accessible description.
class PlainLabel : public QLabel {
  Q_OBJECT
 public:
  explicit PlainLabel(const QString& text = QString(), QWidget* parent = nullptr);
  // The caption that tells what the shown value is ("車名").
  QString caption() const { return accessibleDescription(); }
  void setCaption(const QString& c);
  // The text can be selected with the mouse (and copied). The label takes
  // that ability when the pointer first reaches it: until then it draws as
  // cheaply as a label that only shows its text.
  void setSelectable(bool on);
  bool isSelectable() const { return selectable_; }

 protected:
  bool event(QEvent* e) override;

 private:
  bool selectable_ = false;
};

// Lets a widget that is no button (a tile, a picture) be used as one: it
// takes the focus by Tab, Space and Enter press it, and assistive technology
// sees a button named by its accessible name with a press action. `press`
// runs on each of these; a mouse click stays the widget's own business.
void makePressable(QWidget* w, std::function<void()> press);
bool isPressable(const QWidget* w);
// A box that only shows a value: read only, no Tab stop, and read by
// assistive technology as a read-only text that cannot be edited.
void makeShowOnly(QLineEdit* box);

}  // namespace ctl
