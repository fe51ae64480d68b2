// Switching the Japanese input method of a window on and off.
//
// Qt has no per-box input-method mode: what a box can say is whether it takes
// composed (input-method) text at all and what kind of text it expects. The
// modes map onto that:
//   On  - composed text is taken and no hint restricts it (Japanese input);
//   Off - composed text is refused and the box expects plain Latin input;
//   a box left alone keeps Qt's defaults.
// The mode set is also kept in the dynamic property "imeMode" ("on"/"off").
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace ime {

enum class Mode { On, Off };

void setMode(QWidget* w, Mode m);
// The mode last set on a widget; nullopt-like "" when none was set.
QString modeOf(const QWidget* w);

// One instance per window: binds to a window (a grid) and switches its input
// method; editors that the window opens later (a grid's cell editor) take
// the same mode.
class ImeControl : public QObject {
 public:
  ImeControl() = default;
  void AttachHwnd(QWidget* w);
  void ImeOpen(bool on);
  bool isOpen() const { return open_; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void apply(QWidget* w) const;
  QPointer<QWidget> w_;
  bool open_ = false;
};

}  // namespace ime
