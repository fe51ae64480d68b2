#include "platform/forms.h"

#include "platform/msgbox.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPixmapCache>
#include <QPushButton>
#include <QShowEvent>
#include <QWindow>

namespace forms {

Form::Form(QWidget* parent) : QDialog(parent) {
  // The style caches the pixmaps it draws buttons and frames with under
  // keys that hold the widgets' palettes, and every window's widgets get
  // palettes of their own: the entries of a closed form are never used
  // again. Dropped with the form, so that opening and closing forms does not
  // fill the cache (up to 10 MB of memory); the windows still open draw
  // theirs again once.
  connect(this, &QObject::destroyed, [] { QPixmapCache::clear(); });
}

void Form::load() {
  if (loaded_ || unloaded_) return;
  loaded_ = true;  // set first: a formLoad() that shows the form must not load again
  formLoad();
}

void Form::showModeless() {
  load();
  if (unloaded_) return;  // formLoad() gave up and unloaded the form
  setWindowModality(Qt::NonModal);
  show();
  raise();
  activateWindow();
}

int Form::showModal() {
  load();
  if (unloaded_) return QDialog::Rejected;
  return exec();
}

int Form::showModal(QWidget* owner) {
  load();
  if (unloaded_) return QDialog::Rejected;
  QWindow* ownerWindow = owner ? owner->window()->windowHandle() : nullptr;
  if (ownerWindow) {
    create();  // the form's own window, to give it its transient parent
    windowHandle()->setTransientParent(ownerWindow);
  }
  const QPointer<Form> guard(this);
  const int r = exec();
  // The owner may go while the form lives on.
  if (ownerWindow && guard && guard->windowHandle()) guard->windowHandle()->setTransientParent(nullptr);
  return r;
}

int Form::exec() {
  load();
  if (unloaded_) return QDialog::Rejected;
  QPointer<Form> guard(this);
  const bool outer = inExec_;
  inExec_ = true;
  const int r = QDialog::exec();
  if (!guard) return r;
  inExec_ = outer;
  if (unloaded_ && !inExec_) deleteLater();
  return r;
}

void Form::showEvent(QShowEvent* e) {
  load();
  // Enter in a text box clicks only a button made the default on purpose,
  // never whichever button a dialog would pick on its own.
  for (auto* pb : findChildren<QPushButton*>())
    if (!pb->isDefault()) pb->setAutoDefault(false);
  QDialog::showEvent(e);
}

bool Form::runUnload() {
  if (unloaded_) return true;
  if (unloading_) return false;  // formUnload() itself asked to close again
  unloading_ = true;
  // Form_Unload belongs to a loaded form only.
  const bool ok = loaded_ ? formUnload() : true;
  unloading_ = false;
  if (ok) unloaded_ = true;
  return ok;
}

void Form::destroyLater() {
  // Deleting the dialog inside its own exec() would pull the object from
  // under the modal loop; exec() deletes it once the loop has ended.
  if (!inExec_) deleteLater();
}

void Form::unload() {
  if (unloaded_ || unloading_) return;
  if (!runUnload()) return;
  QDialog::done(QDialog::Rejected);  // hides, and ends a modal loop
  destroyLater();
}

void Form::closeEvent(QCloseEvent* e) {
  if (unloaded_) {
    e->accept();
    return;
  }
  if (!runUnload()) {
    e->ignore();
    return;
  }
  QDialog::done(QDialog::Rejected);
  e->accept();
  destroyLater();
}

void Form::keyPressEvent(QKeyEvent* e) {
  const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  if (enter && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    // Enter on a button that has the focus clicks that button (a button
    // that is no default button lets the key pass); everywhere else it
    // clicks only a default button made so on purpose.
    auto* b = qobject_cast<QAbstractButton*>(focusWidget());
    if (b && b->window() == this) {
      if (b->isEnabled() && !e->isAutoRepeat()) b->click();
      e->accept();
      return;
    }
  }
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    // QDialog would reject (close) the form; only a cancel button does that.
    if (cancelButton_ && cancelButton_->isEnabled()) cancelButton_->click();
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

bool Form::askToDiscard() {
  // いいえ is the default: Escape and then Enter never discard the work.
  return ui::msgBox(QString::fromUtf8(kUnsavedQuestion),
                    ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2) == ui::vbYes;
}

bool Form::keepOpenOnClose(const std::function<bool()>& unsaved) {
  if (unloaded_) return false;
  QPointer<QWidget> typing = focusWidget();
  if (typing) typing->clearFocus();
  if (!unsaved() || askToDiscard()) return false;
  if (typing && typing->isVisible()) typing->setFocus(Qt::OtherFocusReason);
  return true;
}

void Form::closeAsking(bool unsaved) {
  if (unsaved && !askToDiscard()) return;
  unload();
}

void Form::done(int r) {
  if (unloaded_ || unloading_) {
    QDialog::done(r);
    return;
  }
  // A form whose window closes is unloaded, whichever way it closed
  // (accept, reject, Escape); a form that refuses stays open.
  setResult(r);
  if (!runUnload()) return;
  QDialog::done(r);
  destroyLater();
}

}  // namespace forms
