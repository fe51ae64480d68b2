/*
 * Gives controls keyboard access through focus policies and through a KeyFilter that is the
 * widget's child and its event filter, so the filter is destroyed with its widget. The handlers
 * hold QPointers: a deleted spinner lets the key through to the box, while a deleted scroll bar
 * still swallows its keys.
 */
#include "platform/keynav.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace keynav {

namespace {

// Runs a key handler for one widget; lives as the widget's child.
class KeyFilter : public QObject {
 public:
  using Handler = std::function<bool(const QKeyEvent&)>;
  KeyFilter(QWidget* w, Handler h) : QObject(w), handler_(std::move(h)) { w->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    // Only key presses sent to its own widget reach the handler; true consumes the event, and
    // false leaves it to the widget.
    if (o == parent() && e->type() == QEvent::KeyPress) return handler_(*static_cast<QKeyEvent*>(e));
    return QObject::eventFilter(o, e);
  }

 private:
  Handler handler_;
};

}  // namespace

void tabToCheckedChoice(std::initializer_list<QAbstractButton*> choices) {
  auto group = std::make_shared<std::vector<QPointer<QAbstractButton>>>(choices.begin(), choices.end());
  auto apply = [group] {
    bool any = false;
    for (const auto& b : *group) any = any || (b && b->isChecked());
    for (const auto& b : *group) {
      if (!b) continue;
      // With none checked, the first choice is the way in.
      const bool way = any ? b->isChecked() : b == group->front();
      // StrongFocus puts one choice in the Tab order, and ClickFocus keeps the others out of it
      // while a click still focuses them. With the second of three checked, only the second gets
      // StrongFocus.
      b->setFocusPolicy(way ? Qt::StrongFocus : Qt::ClickFocus);
    }
  };
  // The button is the connection's context, so the connection ends with the button. Each toggle
  // recomputes the whole group, and the shared list lives as long as any connection.
  for (QAbstractButton* b : choices) QObject::connect(b, &QAbstractButton::toggled, b, apply);
  apply();
}

void stepWithArrows(QLineEdit* box, QAbstractSlider* spinner) {
  QPointer<QAbstractSlider> s(spinner);
  new KeyFilter(box, [s](const QKeyEvent& k) {
    // Shift, Ctrl or Alt let the key through to the box; only the keypad flag is ignored, so the
    // keypad's arrows also step.
    if (!s || (k.modifiers() & ~Qt::KeypadModifier)) return false;
    if (k.key() == Qt::Key_Up)
      s->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    else if (k.key() == Qt::Key_Down)
      s->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else
      return false;
    return true;
  });
}

void scrollWithKeys(QWidget* view, QAbstractSlider* horizontal, QAbstractSlider* vertical) {
  view->setFocusPolicy(Qt::StrongFocus);
  QPointer<QAbstractSlider> h(horizontal), v(vertical);
  new KeyFilter(view, [h, v](const QKeyEvent& k) {
    using A = QAbstractSlider::SliderAction;
    struct Move {
      Qt::Key key;
      bool vertical;
      A action;
    };
    static const Move moves[] = {
        {Qt::Key_Up, true, A::SliderSingleStepSub},    {Qt::Key_Down, true, A::SliderSingleStepAdd},
        {Qt::Key_Left, false, A::SliderSingleStepSub}, {Qt::Key_Right, false, A::SliderSingleStepAdd},
        {Qt::Key_PageUp, true, A::SliderPageStepSub},  {Qt::Key_PageDown, true, A::SliderPageStepAdd},
        {Qt::Key_Home, true, A::SliderToMinimum},      {Qt::Key_End, true, A::SliderToMaximum}};
    if (k.modifiers() & ~Qt::KeypadModifier) return false;
    for (const Move& m : moves) {
      if (m.key != k.key()) continue;
      // A key in the table is consumed even when its bar is null.
      QAbstractSlider* bar = m.vertical ? v.data() : h.data();
      if (bar) bar->triggerAction(m.action);
      return true;
    }
    return false;
  });
}

}  // namespace keynav
