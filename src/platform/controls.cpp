#include "platform/controls.h"

#include "platform/eras.h"
#include "platform/vb.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace ctl {

namespace {

// Focus changes that only open or close a context menu, or that come from
// another window taking the activation (a message box) and giving it back,
// are not an entry into or a departure from the box: the box is left only
// when the focus moves to another control.
bool notTheUsersMove(const QFocusEvent* e) {
  return e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason;
}

// Tab, Backtab and shortcuts select the whole text, as a line edit does on
// its own before our refresh replaces the text.
bool selectsAll(const QFocusEvent* e) {
  return e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason ||
         e->reason() == Qt::ShortcutFocusReason;
}

// One validator for each pattern, shared by every box that uses it: a
// regular-expression validator is costly to build and holds no state of
// its own box. Owned by the application, made again for a new one.
const QValidator* sharedValidator(const QString& pattern) {
  static std::map<QString, QPointer<QRegularExpressionValidator>> validators;
  QPointer<QRegularExpressionValidator>& v = validators[pattern];
  if (!v) v = new QRegularExpressionValidator(QRegularExpression(pattern), QCoreApplication::instance());
  return v;
}

QLabel* makeCaption(QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setTextFormat(Qt::PlainText);
  l->setAlignment(Qt::AlignCenter);
  // The caption covers the frame; pointer events go to the frame below it.
  l->setAttribute(Qt::WA_TransparentForMouseEvents);
  return l;
}

}  // namespace

// ---------------------------------------------------------------- NumberBox

NumberBox::NumberBox(QWidget* parent) : QLineEdit(parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Digits, a leading minus, a yen sign, thousands commas; a decimal part
  // only when the display pattern has one.
  setDisplayFormat(format_);
  connect(this, &QLineEdit::returnPressed, this, [this] { commitText(); });
}

void NumberBox::setDisplayFormat(const QString& pattern) {
  if (pattern == format_ && validator()) return;  // nothing to change
  format_ = pattern;
  const bool decimals = format_.contains(QLatin1Char('.'));
  static const QString whole = QStringLiteral("-?[\\\\\u00A5\uFFE5]?[0-9,]*");
  setValidator(decimals ? sharedValidator(whole + QStringLiteral("(\\.[0-9]*)?")) : sharedValidator(whole));
  refresh();
}

void NumberBox::setMinMax(double lo, double hi) {
  lo_ = std::min(lo, hi);
  hi_ = std::max(lo, hi);
}

void NumberBox::setValue(double v) {
  if (std::isnan(v)) return;
  const bool changed = v != value_;
  value_ = v;
  refresh();
  if (changed) emit valueChanged(value_);
}

QString NumberBox::valueText() const { return vb::CStr(value_); }

void NumberBox::refresh() {
  if (editing_) {
    // Plain digits while editing; a box that shows nothing for zero stays
    // empty, so that typing does not have to remove a 0 first.
    setText(vb::Format(value_, format_).isEmpty() ? QString() : valueText());
  } else {
    setText(vb::Format(value_, format_));
  }
}

void NumberBox::commitText() {
  // The key filter lets every yen sign through; the Latin-1 one reads as
  // the backslash that it is in Shift-JIS.
  const QString t = vb::Trim(text()).replace(QChar(0x00A5), u'\\');
  double v = value_;
  if (t.isEmpty() || t == QLatin1String("-")) {
    v = 0;
  } else if (const auto n = vb::parseNumeric(t)) {
    v = *n;
  }                                   // text that is no number keeps the old value
  setValue(std::clamp(v, lo_, hi_));  // shows the stored value even when it did not change
}

void NumberBox::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  // Back from another window: the box is as it was left, its selection too.
  if (notTheUsersMove(e) && (editing_ || e->reason() == Qt::PopupFocusReason)) return;
  // The focus came here while a message box (shown as the last box was
  // left) took the window's activation: the entry happens now, as the move
  // meant it (Tab selects the whole text).
  const bool selectAllNow = selectsAll(e) || (pendingEntry_ && e->reason() == Qt::ActiveWindowFocusReason);
  pendingEntry_ = false;
  editing_ = true;
  refresh();
  if (selectAllNow) selectAll();
  emit gotFocus();
}

void NumberBox::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  if (e->reason() == Qt::ActiveWindowFocusReason && !editing_) pendingEntry_ = true;
  if (notTheUsersMove(e)) return;
  pendingEntry_ = false;
  editing_ = false;
  commitText();  // reads the typed text, then shows the value formatted
  emit lostFocus();
}

// ---------------------------------------------------------------- DateBox

DateBox::DateBox(QWidget* parent) : QLineEdit(parent) {}

std::optional<QDate> DateBox::date() const {
  return eras::readDate(text());  // never an invalid date
}

void DateBox::setDate(const std::optional<QDate>& d) {
  if (d && d->isValid())
    setText(d->toString(QStringLiteral("yyyy/MM/dd")));
  else
    clear();
}

QString DateBox::dateText() const {
  const auto d = date();
  return d ? d->toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

void DateBox::setDateText(const QString& s) {
  const auto d = eras::readDate(s);
  const QString shown = d ? d->toString(QStringLiteral("yyyy/MM/dd")) : s.trimmed().isEmpty() ? QString() : s;
  if (text() != shown) setText(shown);
}

bool DateBox::holdsNoDate() const { return !text().trimmed().isEmpty() && !date(); }

void DateBox::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  if (notTheUsersMove(e)) return;
  emit gotFocus();
}

void DateBox::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  if (notTheUsersMove(e)) return;
  setDateText(text());  // "2005/5/7" and "R7/5/7" become "yyyy/mm/dd"; no date stays
  emit lostFocus();
}

// ---------------------------------------------------------------- Frame3D

Frame3D::Frame3D(QWidget* parent) : QFrame(parent), label_(makeCaption(this)) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(2);
  setMouseTracking(true);
  label_->setGeometry(contentsRect());
}

QString Frame3D::caption() const { return label_->text(); }

void Frame3D::setCaption(const QString& c) { label_->setText(c); }

void Frame3D::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) pressed_ = true;
  e->accept();
}

void Frame3D::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const bool wasPressed = pressed_;
  pressed_ = false;
  e->accept();
  if (wasPressed && rect().contains(e->position().toPoint())) emit clicked();
}

void Frame3D::mouseMoveEvent(QMouseEvent* e) {
  e->accept();
  emit mouseMoved();
}

void Frame3D::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  label_->setGeometry(contentsRect());
}

// ---------------------------------------------------------------- Panel3D

Panel3D::Panel3D(QWidget* parent) : QFrame(parent), label_(makeCaption(this)) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(2);
  label_->setGeometry(contentsRect());
  label_->hide();  // shown only with a caption
}

QString Panel3D::caption() const { return label_->text(); }

void Panel3D::setCaption(const QString& c) {
  label_->setText(c);
  label_->setVisible(!c.isEmpty());
}

void Panel3D::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  label_->setGeometry(contentsRect());
}

// ---------------------------------------------------------------- Ribbon

namespace {
// A palette with another caption colour, the same object for the same
// palette and colour every time. The style keeps the pixmaps it draws
// buttons with under keys made from the palette's identity: a palette made
// anew for each button or each paint (as a palette or a style sheet of the
// button's own would be) adds keys that are never used again, and the
// pixmap cache keeps every key it was given.
const QPalette& textColoured(const QPalette& base, const QColor& c) {
  static std::map<std::pair<qint64, QRgb>, QPalette> palettes;
  const auto key = std::make_pair(base.cacheKey(), c.rgba());
  auto it = palettes.find(key);
  if (it == palettes.end()) {
    if (palettes.size() >= 32) palettes.clear();  // palettes changed: start again
    QPalette p = base;
    p.setColor(QPalette::ButtonText, c);
    it = palettes.emplace(key, p).first;
  }
  return it->second;
}

// The exclusive button group of a parent's ribbon group number, created on
// first use and owned by the parent.
QButtonGroup* ribbonGroup(QWidget* parent, int group) {
  const QString name = QStringLiteral("ctl_ribbon_group_%1").arg(group);
  auto* g = parent->findChild<QButtonGroup*>(name, Qt::FindDirectChildrenOnly);
  if (!g) {
    g = new QButtonGroup(parent);
    g->setObjectName(name);
    g->setExclusive(true);
  }
  return g;
}
}  // namespace

Ribbon::Ribbon(QWidget* parent, int group) : QToolButton(parent), group_(group) {
  setCheckable(true);
  setAutoRaise(false);
  if (parent) ribbonGroup(parent, group_)->addButton(this);
}

void Ribbon::setTextColors(const QColor& up, const QColor& down) {
  up_ = up;
  down_ = down;
  update();
}

void Ribbon::paintEvent(QPaintEvent* e) {
  if (!up_.isValid() && !down_.isValid()) {
    QToolButton::paintEvent(e);
    return;
  }
  // As the tool button paints itself, with the caption in the colour of the
  // button's state.
  QStylePainter p(this);
  QStyleOptionToolButton opt;
  initStyleOption(&opt);
  const QColor& c = isChecked() ? down_ : up_;
  if (c.isValid()) opt.palette = textColoured(opt.palette, c);
  p.drawComplexControl(QStyle::CC_ToolButton, opt);
}

void Ribbon::setValue(bool down) {
  if (down == isChecked()) return;
  // An exclusive group refuses to release its pressed button; a ribbon set
  // up by code may be released so that no button of the group is down.
  QButtonGroup* g = QAbstractButton::group();
  const bool exclusive = g && g->exclusive();
  if (exclusive && !down) g->setExclusive(false);
  setChecked(down);
  if (exclusive && !down) g->setExclusive(true);
}

// ---------------------------------------------------------------- accessibility

namespace {

// What makes a widget pressable: the press itself, the keys and the focus
// mark. A child of the widget, so it lives and dies with it.
class PressHandler : public QObject {
 public:
  PressHandler(QWidget* w, std::function<void()> press) : QObject(w), widget_(w), press_(std::move(press)) {
    setObjectName(QStringLiteral("ctl_press"));
    w->installEventFilter(this);
  }
  void press() const {
    if (press_) press_();
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o != widget_) return false;
    switch (e->type()) {
      case QEvent::KeyPress: {
        const auto* k = static_cast<QKeyEvent*>(e);
        const auto mods = k->modifiers() & ~Qt::KeypadModifier;
        if (mods == Qt::NoModifier && !k->isAutoRepeat() &&
            (k->key() == Qt::Key_Space || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
          press();
          return true;
        }
        return false;
      }
      case QEvent::FocusIn:
      case QEvent::FocusOut:
        widget_->update();
        return false;
      case QEvent::Paint: {
        if (painting_ || !widget_->hasFocus()) return false;
        // The widget paints itself first; the focus mark goes over it.
        painting_ = true;
        QCoreApplication::sendEvent(widget_, e);
        painting_ = false;
        QPainter p(widget_);
        QStyleOptionFocusRect opt;
        opt.initFrom(widget_);
        opt.rect = widget_->rect().adjusted(3, 3, -3, -3);
        opt.state |= QStyle::State_KeyboardFocusChange;  // some styles draw it only then
        widget_->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, widget_);
        return true;
      }
      default:
        return false;
    }
  }

 private:
  QWidget* widget_;
  std::function<void()> press_;
  bool painting_ = false;
};

const PressHandler* pressHandler(const QWidget* w) {
  return w->findChild<PressHandler*>(QStringLiteral("ctl_press"), Qt::FindDirectChildrenOnly);
}

// A pressable widget as assistive technology sees it: a button with a press
// action besides the focus action.
class PressableAccessible : public QAccessibleWidget {
 public:
  explicit PressableAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Button) {}
  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& name) override {
    if (name == pressAction()) {
      if (const PressHandler* h = pressHandler(widget())) h->press();
      return;
    }
    QAccessibleWidget::doAction(name);
  }
};

// A value label: its name is what it shows, its description the caption.
class ValueLabelAccessible : public QAccessibleWidget {
 public:
  explicit ValueLabelAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return static_cast<const QLabel*>(widget())->text();
    if (t == QAccessible::Description) return widget()->accessibleDescription();
    return QAccessibleWidget::text(t);
  }
};

const char* const kShowOnlyProperty = "ctl_showOnly";

// A box that only shows a value: a text box a screen reader reads, read
// only and not editable (the line edit's own interface reports "editable"
// whether it is read only or not).
class ShowOnlyBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit ShowOnlyBoxAccessible(QLineEdit* w) : QAccessibleWidget(w, QAccessible::EditableText) {}
  QLineEdit* box() const { return static_cast<QLineEdit*>(widget()); }

  QAccessible::State state() const override {
    QAccessible::State st = QAccessibleWidget::state();
    st.readOnly = box()->isReadOnly();
    st.editable = !st.readOnly;
    return st;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return box()->text();
    return QAccessibleWidget::text(t);
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  // QAccessibleTextInterface
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !box()->hasSelectedText()) return;
    *startOffset = box()->selectionStart();
    *endOffset = *startOffset + static_cast<int>(box()->selectedText().size());
  }
  int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }
  void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
  void removeSelection(int) override { box()->deselect(); }
  void setSelection(int, int startOffset, int endOffset) override {
    box()->setSelection(startOffset, endOffset - startOffset);
  }
  int cursorPosition() const override { return box()->cursorPosition(); }
  void setCursorPosition(int position) override { box()->setCursorPosition(position); }
  QString text(int startOffset, int endOffset) const override {
    return box()->text().mid(startOffset, endOffset - startOffset);
  }
  int characterCount() const override { return static_cast<int>(box()->text().size()); }
  QRect characterRect(int offset) const override {
    const QString t = box()->text();
    if (offset < 0 || offset >= t.size()) return {};
    const QFontMetrics fm(box()->font());
    const QRect inner = box()->contentsRect();
    const int x = inner.left() + fm.horizontalAdvance(t.left(offset));
    const QRect r(x, inner.top() + (inner.height() - fm.height()) / 2, fm.horizontalAdvance(t.at(offset)),
                  fm.height());
    return QRect(box()->mapToGlobal(r.topLeft()), r.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    return box()->cursorPositionAt(box()->mapFromGlobal(point));
  }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
  }
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* o) {
  auto* w = qobject_cast<QWidget*>(o);
  if (!w) return nullptr;
  if (pressHandler(w)) return new PressableAccessible(w);
  if (auto* box = qobject_cast<QLineEdit*>(w); box && box->property(kShowOnlyProperty).toBool())
    return new ShowOnlyBoxAccessible(box);
  if (className == QLatin1String(PlainLabel::staticMetaObject.className()))
    return new ValueLabelAccessible(w);
  return nullptr;
}

void installAccessibleFactory() {
  static std::once_flag once;
  std::call_once(once, [] { QAccessible::installFactory(accessibleFactory); });
}

}  // namespace

void makePressable(QWidget* w, std::function<void()> press) {
  installAccessibleFactory();
  delete const_cast<PressHandler*>(pressHandler(w));
  new PressHandler(w, std::move(press));
  w->setFocusPolicy(Qt::StrongFocus);
  // An interface made before (setting a name makes one) would still show
  // the widget as it was.
  if (QAccessibleInterface* old = QAccessible::queryAccessibleInterface(w))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
}

bool isPressable(const QWidget* w) { return pressHandler(w) != nullptr; }

void makeShowOnly(QLineEdit* box) {
  installAccessibleFactory();
  box->setReadOnly(true);
  box->setFocusPolicy(Qt::NoFocus);
  box->setProperty(kShowOnlyProperty, true);
  if (QAccessibleInterface* old = QAccessible::queryAccessibleInterface(box))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
}

// ---------------------------------------------------------------- PlainLabel

PlainLabel::PlainLabel(const QString& text, QWidget* parent) : QLabel(parent) {
  installAccessibleFactory();
  setTextFormat(Qt::PlainText);
  setText(text);
}

void PlainLabel::setSelectable(bool on) {
  selectable_ = on;
  if (!on) setTextInteractionFlags(Qt::NoTextInteraction);
}

bool PlainLabel::event(QEvent* e) {
  if (selectable_ && !(textInteractionFlags() & Qt::TextSelectableByMouse)) {
    switch (e->type()) {
      case QEvent::Enter:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::ContextMenu:
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        break;
      default:
        break;
    }
  }
  return QLabel::event(e);
}

void PlainLabel::setCaption(const QString& c) {
  // An accessible name of its own would hide the value.
  setAccessibleName(QString());
  setAccessibleDescription(c);
}

}  // namespace ctl
