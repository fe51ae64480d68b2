/*
 * Switches whether a bound widget and its child widgets take composed input-method text, and gives
 * the same mode to children that appear later. AttachHwnd binds the widget and filters its events,
 * and also those of its viewport when it is a scroll area. ImeOpen records the mode and applies it
 * to the widget and each existing child. The event filter then applies the recorded mode to each
 * child as it is polished.
 */
#include "masters/ImeControl.h"

#include <QAbstractScrollArea>
#include <QChildEvent>
#include <QEvent>

namespace ime {

void setMode(QWidget* w, Mode m) {
  if (!w) return;
  const bool on = m == Mode::On;
  w->setAttribute(Qt::WA_InputMethodEnabled, on);
  Qt::InputMethodHints h = w->inputMethodHints();
  // Only the two Latin hints are toggled, so any other hints the widget carries survive both
  // modes.
  if (on)
    h &= ~Qt::InputMethodHints(Qt::ImhLatinOnly | Qt::ImhPreferLatin);
  else
    h |= Qt::ImhLatinOnly | Qt::ImhPreferLatin;
  w->setInputMethodHints(h);
  w->setProperty("imeMode", on ? QStringLiteral("on") : QStringLiteral("off"));
}

QString modeOf(const QWidget* w) { return w ? w->property("imeMode").toString() : QString(); }

void ImeControl::AttachHwnd(QWidget* w) {
  // The previous widget's filter is removed on rebinding, so its events stop reaching this object.
  if (w_) w_->removeEventFilter(this);
  w_ = w;
  if (!w) return;
  w->installEventFilter(this);
  if (auto* sa = qobject_cast<QAbstractScrollArea*>(w)) sa->viewport()->installEventFilter(this);
}

void ImeControl::ImeOpen(bool on) {
  open_ = on;
  if (!w_) return;
  apply(w_);
  for (QWidget* child : w_->findChildren<QWidget*>()) apply(child);
}

void ImeControl::apply(QWidget* w) const {
  // Scroll bars and headers take no text; leave them alone.
  if (w != w_ && !w->testAttribute(Qt::WA_InputMethodEnabled) && modeOf(w).isEmpty()) return;
  setMode(w, open_ ? Mode::On : Mode::Off);
}

bool ImeControl::eventFilter(QObject* o, QEvent* e) {
  // A cell editor opened later takes the current mode.
  if (e->type() == QEvent::ChildPolished) {
    if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child())) apply(w);
  }
  return QObject::eventFilter(o, e);
}

}  // namespace ime
