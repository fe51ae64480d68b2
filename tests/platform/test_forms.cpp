// Default form instances and the load / unload life cycle of a form.
#include "modal_support.h"
#include "test_support.h"
#include "platform/forms.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A form that counts its load and unload handlers and can refuse to close.
class CountingForm : public forms::Form {
 public:
  // The counters and hooks are static because FormInstance builds the forms itself. They are
  // shared by every CountingForm, so the fixture resets them around each test.
  static inline int loads = 0;
  static inline int unloads = 0;
  // Returned by formUnload: false vetoes the close or unload.
  static inline bool allowUnload = true;
  static inline std::function<void(CountingForm*)> onLoad;

 protected:
  void formLoad() override {
    ++loads;
    if (onLoad) onLoad(this);
  }
  // Every unload attempt is counted, including the ones that allowUnload refuses.
  bool formUnload() override {
    ++unloads;
    return allowUnload;
  }
};

using Default = forms::FormInstance<CountingForm>;

class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  // allowUnload is restored before Default::unload(), so a form a test left open with unloading
  // refused is still torn down. flushDeletes runs the deferred deletion, so the next test starts
  // with no instance.
  void TearDown() override {
    CountingForm::allowUnload = true;
    CountingForm::onLoad = nullptr;
    Default::unload();
    testing_support::flushDeletes();
    reset();
  }
  static void reset() {
    CountingForm::loads = 0;
    CountingForm::unloads = 0;
    CountingForm::allowUnload = true;
    CountingForm::onLoad = nullptr;
  }
};

TEST_F(FormsTest, DefaultInstanceIsCreatedOnFirstReferenceAndLoadedOnFirstShow) {
  // instance() builds the form on first use without loading it. Loading waits for the first show.
  CountingForm* f = Default::instance();
  EXPECT_EQ(Default::instance(), f);
  EXPECT_TRUE(Default::exists());
  EXPECT_FALSE(Default::isLoaded());
  EXPECT_EQ(CountingForm::loads, 0);

  f->showModeless();
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(Default::isLoaded());
  EXPECT_FALSE(f->isModal());
  // A second show and an explicit load() on an already loaded form do not run formLoad again.
  f->showModeless();
  f->load();
  EXPECT_EQ(CountingForm::loads, 1);
}

TEST_F(FormsTest, UnloadDestroysTheFormAndTheNextReferenceBuildsAFreshOne) {
  QPointer<CountingForm> first = Default::instance();
  first->showModeless();
  // unload runs formUnload, hides the form and clears the default instance. The object itself is
  // deleted later.
  Default::unload();
  EXPECT_EQ(CountingForm::unloads, 1);
  EXPECT_FALSE(Default::exists());
  EXPECT_FALSE(Default::isLoaded());
  ASSERT_TRUE(first);  // gone only once control returns to the event loop
  EXPECT_FALSE(first->isVisible());
  first->unload();  // a second unload does nothing
  EXPECT_EQ(CountingForm::unloads, 1);
  testing_support::flushDeletes();
  EXPECT_TRUE(first.isNull());

  // The next reference builds a new, unloaded form, and showing it runs formLoad again, for a
  // total of 2.
  CountingForm* second = Default::instance();
  EXPECT_NE(second, nullptr);
  EXPECT_FALSE(second->isFormLoaded());
  second->showModeless();
  EXPECT_EQ(CountingForm::loads, 2);
}

TEST_F(FormsTest, AnUnloadedFormNotYetDeletedIsReplacedAtOnce) {
  CountingForm* first = Default::instance();
  first->showModeless();
  first->unload();
  // A form that is unloaded but still awaiting deletion is never handed out again; instance()
  // builds a new one straight away.
  CountingForm* second = Default::instance();
  EXPECT_NE(second, first);
  EXPECT_TRUE(Default::exists());
}

TEST_F(FormsTest, EveryWayOfClosingRunsFormUnloadOnce) {
  const std::vector<std::pair<const char*, std::function<void(CountingForm*)>>> ways = {
      {"close", [](CountingForm* f) { f->close(); }},
      {"unload", [](CountingForm* f) { f->unload(); }},
      {"accept", [](CountingForm* f) { f->accept(); }},
      {"reject", [](CountingForm* f) { f->reject(); }},
      {"Escape on a cancel button",
       [](CountingForm* f) {
         // The button is parented to the form, so it is deleted with it. Escape clicks the cancel
         // button, whose click signal is wired to reject.
         auto* cancel = new QPushButton("キャンセル", f);
         QObject::connect(cancel, &QPushButton::clicked, f, &QDialog::reject);
         f->setCancelButton(cancel);
         QTest::keyClick(f, Qt::Key_Escape);
       }},
  };
  for (const auto& [name, closeIt] : ways) {
    SCOPED_TRACE(name);
    // The counters are shared, so they are reset for each way of closing, so each expects exactly
    // one unload.
    reset();
    QPointer<CountingForm> f = Default::instance();
    f->showModeless();
    closeIt(f);
    EXPECT_EQ(CountingForm::unloads, 1);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isUnloaded());
    EXPECT_FALSE(f->isVisible());
    f->close();  // closing what is already closed runs nothing more
    f->unload();
    EXPECT_EQ(CountingForm::unloads, 1);
    testing_support::flushDeletes();
    EXPECT_TRUE(f.isNull());
  }
}

TEST_F(FormsTest, FormUnloadReturningFalseKeepsTheWindowOpen) {
  QPointer<CountingForm> f = Default::instance();
  f->showModeless();
  CountingForm::allowUnload = false;

  // With unloading refused, close returns false. Each of the four attempts still calls formUnload,
  // so unloads reaches 4.
  EXPECT_FALSE(f->close());
  f->unload();
  f->accept();
  f->reject();
  testing_support::flushDeletes();
  ASSERT_TRUE(f);
  EXPECT_EQ(CountingForm::unloads, 4);
  EXPECT_TRUE(f->isVisible());
  EXPECT_FALSE(f->isUnloaded());
  EXPECT_TRUE(Default::isLoaded());
  EXPECT_EQ(Default::instance(), f.data());

  CountingForm::allowUnload = true;
  // Allowed now, the close succeeds as the fifth formUnload call and clears the default instance.
  EXPECT_TRUE(f->close());
  EXPECT_EQ(CountingForm::unloads, 5);
  EXPECT_FALSE(Default::exists());
}

TEST_F(FormsTest, ModalShowReturnsWhenTheFormClosesAndUnloadsIt) {
  struct Case {
    const char* name;
    std::function<void(QWidget*)> closeIt;
    int result;
  };
  const std::vector<Case> cases = {
      {"close", [](QWidget* w) { w->close(); }, QDialog::Rejected},
      {"accept", [](QWidget* w) { static_cast<QDialog*>(w)->accept(); }, QDialog::Accepted},
      {"reject", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); }, QDialog::Rejected},
      {"unload", [](QWidget* w) { static_cast<forms::Form*>(w)->unload(); }, QDialog::Rejected},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    QPointer<CountingForm> f = Default::instance();
    bool wasModal = false;
    // ModalDriver's callback receives the widget that showModal puts up. It checks that the form
    // is already visible and loaded before closing it the case's way.
    testing_support::ModalDriver close([&](QWidget* w) {
      ASSERT_EQ(w, f.data());
      wasModal = w->isVisible() && f->isFormLoaded();
      c.closeIt(w);
    });
    const int r = f->showModal();
    EXPECT_TRUE(wasModal);
    // close, reject and unload all end the loop with Rejected, and only accept gives Accepted.
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(CountingForm::loads, 1);
    EXPECT_EQ(CountingForm::unloads, 1);
    EXPECT_FALSE(Default::exists());
    ASSERT_TRUE(f);  // still there after exec() returned: the caller may read it
    testing_support::flushDeletes();
    EXPECT_TRUE(f.isNull());
  }
}

TEST_F(FormsTest, ModalFormThatRefusesToCloseStaysInItsLoop) {
  QPointer<CountingForm> f = Default::instance();
  CountingForm::allowUnload = false;
  int attempts = 0;
  // The first close is refused; the next, from a later event of the same
  // loop, is let through.
  std::function<void()> tryClose = [&] {
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    ++attempts;
    // Unloading is allowed just before the second close, so exactly one refusal and one success
    // give unloads 2.
    if (attempts == 2) CountingForm::allowUnload = true;
    w->close();
    if (attempts < 2) QTimer::singleShot(0, tryClose);
  };
  testing_support::ModalDriver close([&](QWidget*) { tryClose(); });
  EXPECT_EQ(f->showModal(), QDialog::Rejected);  // closed by its close box
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(CountingForm::unloads, 2);
  EXPECT_FALSE(Default::exists());
}

TEST_F(FormsTest, LoadHandlerThatShowsTheFormLoadsOnce) {
  // showModeless called from within formLoad does not start a second load, so loads stays 1.
  CountingForm::onLoad = [](CountingForm* f) { f->showModeless(); };
  CountingForm* f = Default::instance();
  f->showModeless();
  EXPECT_EQ(CountingForm::loads, 1);
  EXPECT_TRUE(f->isVisible());
}

TEST_F(FormsTest, LoadHandlerThatUnloadsTheFormKeepsItFromShowing) {
  // An unload from within formLoad keeps the form hidden. A later showModal on that unloaded form
  // returns Rejected without entering a loop.
  CountingForm::onLoad = [](CountingForm* f) { f->unload(); };
  QPointer<CountingForm> f = Default::instance();
  f->showModeless();
  EXPECT_EQ(CountingForm::unloads, 1);
  ASSERT_TRUE(f);
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(f->showModal(), QDialog::Rejected);  // returns at once, no loop
  testing_support::flushDeletes();
  EXPECT_TRUE(f.isNull());
}

TEST_F(FormsTest, PlainShowLoadsAndUnloadBeforeLoadSkipsTheHandler) {
  CountingForm* f = Default::instance();
  // A plain QWidget::show loads the form too, not only showModeless.
  f->show();
  EXPECT_EQ(CountingForm::loads, 1);
  Default::unload();
  EXPECT_EQ(CountingForm::unloads, 1);
  testing_support::flushDeletes();

  // This instance is never shown, so unloading it destroys it without calling formUnload.
  Default::instance();
  Default::unload();  // never loaded: Form_Unload belongs to loaded forms
  EXPECT_EQ(CountingForm::unloads, 1);
  EXPECT_FALSE(Default::exists());
}

}  // namespace

namespace {

// A form with a text box and two buttons, one of them the default on request.
class ButtonForm : public forms::Form {
 public:
  // ButtonForm lives on the stack outside FormInstance. Its child widgets are parented to it and
  // go with it.
  explicit ButtonForm(bool withDefault) {
    box = new QLineEdit(this);
    box->setGeometry(10, 10, 100, 20);
    quit = new QPushButton("終了", this);
    quit->setGeometry(10, 40, 80, 24);
    ok = new QPushButton("OK", this);
    ok->setGeometry(100, 40, 80, 24);
    if (withDefault) ok->setDefault(true);
    check = new QCheckBox("印刷", this);
    check->setGeometry(10, 70, 80, 20);
    tool = new QToolButton(this);
    tool->setCheckable(true);
    tool->setGeometry(100, 70, 80, 20);
    // Each button's clicks are counted separately, so a test can tell which button Enter reached.
    QObject::connect(quit, &QPushButton::clicked, [this] { ++quitClicks; });
    QObject::connect(ok, &QPushButton::clicked, [this] { ++okClicks; });
  }
  QLineEdit* box;
  QPushButton* quit;
  QPushButton* ok;
  QCheckBox* check;
  QToolButton* tool;
  int quitClicks = 0, okClicks = 0;
};

TEST(FormsKeys, EnterInATextBoxClicksOnlyADefaultButton) {
  for (bool withDefault : {false, true}) {
    SCOPED_TRACE(withDefault);
    ButtonForm f(withDefault);
    f.showModeless();
    f.box->setFocus();
    QTest::keyClick(f.box, Qt::Key_Return);
    EXPECT_EQ(f.quitClicks, 0);
    // Enter in the text box clicks the default button if there is one and never the plain quit
    // button. Either way the form stays open.
    EXPECT_EQ(f.okClicks, withDefault ? 1 : 0);
    EXPECT_TRUE(f.isVisible());
    f.hide();
  }
}

TEST(FormsKeys, EnterOnAFocusedButtonClicksThatButtonOnly) {
  for (bool withDefault : {false, true}) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      SCOPED_TRACE(testing::Message() << "default " << withDefault << " key " << key);
      ButtonForm f(withDefault);
      f.showModeless();
      // Key_Enter is the keypad Enter, so it is sent with KeypadModifier to match what a real
      // keyboard produces.
      const Qt::KeyboardModifiers mods = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;

      f.quit->setFocus();
      QTest::keyClick(f.quit, key, mods);
      EXPECT_EQ(f.quitClicks, 1);
      EXPECT_EQ(f.okClicks, 0);  // never the default button instead
      f.ok->setFocus();
      QTest::keyClick(f.ok, key, mods);
      EXPECT_EQ(f.okClicks, 1);

      // Buttons of other kinds are clicked too: they change their state.
      f.check->setFocus();
      QTest::keyClick(f.check, key, mods);
      // Checkable buttons toggle when Enter clicks them.
      EXPECT_TRUE(f.check->isChecked());
      f.tool->setFocus();
      QTest::keyClick(f.tool, key, mods);
      EXPECT_TRUE(f.tool->isChecked());

      // Back in the text box, Enter clicks only a default button.
      f.box->setFocus();
      QTest::keyClick(f.box, key, mods);
      EXPECT_EQ(f.quitClicks, 1);
      // okClicks already holds the focused click from above, so a default button brings it to 2
      // and no default leaves it at 1.
      EXPECT_EQ(f.okClicks, withDefault ? 2 : 1);
      EXPECT_TRUE(f.isVisible());
      f.hide();
    }
  }
}

}  // namespace

TEST_F(FormsTest, EscapeClosesOnlyThroughACancelButton) {
  QPointer<CountingForm> f = Default::instance();
  f->showModeless();
  auto* box = new QLineEdit(f);
  box->setFocus();
  // With no cancel button, Escape does nothing, whether it is sent to the text box or to the form
  // itself.
  QTest::keyClick(box, Qt::Key_Escape);
  QTest::keyClick(f, Qt::Key_Escape);
  testing_support::flushDeletes();
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(CountingForm::unloads, 0);

  auto* cancel = new QPushButton("キャンセル", f);
  int clicks = 0;
  QObject::connect(cancel, &QPushButton::clicked, [&] { ++clicks; });
  f->setCancelButton(cancel);
  // With a cancel button set, Escape from the text box clicks it once. This button only counts
  // clicks, so the form stays open.
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(f->isVisible());  // the button decides what Escape does
}
