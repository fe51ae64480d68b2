// Forms: each form has one default instance, created on first reference,
// destroyed by unload and created again on the next reference.
//
//   class frmFoo : public forms::Form { ... void formLoad() override; };
//   forms::FormInstance<frmFoo>::instance()->showModeless();
//
// A form's controls are built in its constructor; formLoad() (Form_Load) runs
// once, the first time the form is shown. Closing the window or unload()
// runs formUnload() (Form_Unload) and destroys the window; the next
// instance() builds a fresh form.
#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <functional>

namespace forms {

class Form : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kUnsavedQuestion = "変更が保存されていません。閉じてもよろしいですか？";

  explicit Form(QWidget* parent = nullptr);

  // Runs formLoad() once.
  void load();
  bool isFormLoaded() const { return loaded_; }
  // Show modeless without an owner (loads first).
  void showModeless();
  // Show modally (loads first); returns when the form has closed.
  int showModal();
  // Show modally over an owner form: for this showing the owner's window is
  // the form's transient parent, so the form stays above the owner and is
  // centred on it. The owner does not own the form: a form that only hides
  // outlives it.
  int showModal(QWidget* owner);
  // Form_Unload and destruction of the window. Safe to call from the form's
  // own handlers: the object goes away once control returns to the loop.
  void unload();
  bool isUnloaded() const { return unloaded_; }

  // A modal show; loads first, and an unloaded form is destroyed once the
  // modal loop has ended.
  int exec() override;

  // The button that the Escape key clicks. Without one, Escape does nothing:
  // a form never closes on a stray key, with the user's work in it.
  void setCancelButton(QAbstractButton* b) { cancelButton_ = b; }

 protected:
  virtual void formLoad() {}
  // Return false to keep the form open.
  virtual bool formUnload() { return true; }

  void closeEvent(QCloseEvent* e) override;
  void done(int r) override;
  void showEvent(QShowEvent* e) override;  // a plain show() loads too
  void keyPressEvent(QKeyEvent* e) override;
  // Closes the form at once when nothing is unsaved; otherwise asks first
  // (askToDiscard) and closes only on Yes.
  void closeAsking(bool unsaved);
  // For the close box: true when the form is to stay open. What is being
  // typed counts, so the focused control is left first (as a click on
  // "終了" leaves it); then, when `unsaved` says so, the question is asked.
  // On No the control gets the focus back.
  bool keepOpenOnClose(const std::function<bool()>& unsaved);
  // Asks kUnsavedQuestion with Yes and No, No the default button; true on Yes.
  static bool askToDiscard();

 private:
  bool runUnload();     // formUnload(); true when the form is now unloaded
  void destroyLater();  // after the modal loop when one is running
  bool loaded_ = false;
  bool unloading_ = false;
  bool unloaded_ = false;
  bool inExec_ = false;
  QPointer<QAbstractButton> cancelButton_;
};

template <class F>
class FormInstance {
 public:
  // The default instance, created when there is none (or the last was unloaded).
  static F* instance() {
    if (!ptr() || ptr()->isUnloaded()) ptr() = new F();
    return ptr();
  }
  // Whether a default instance exists and is not unloaded.
  static bool exists() { return ptr() && !ptr()->isUnloaded(); }
  static bool isLoaded() { return exists() && ptr()->isFormLoaded(); }
  static void unload() {
    if (exists()) ptr()->unload();
  }

 private:
  static QPointer<F>& ptr() {
    static QPointer<F> p;
    return p;
  }
};

}  // namespace forms
