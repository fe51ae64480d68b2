// Closing an estimate sheet, new or stored, never loses work without
// asking: with unsaved changes "終了" (by key or mouse) and the close box
// ask (いいえ the default); いいえ keeps the sheet with the edit, はい closes
// it and stores nothing. A change is a difference in what a save would
// write: passing through the boxes, re-choosing the chosen class, the
// sheet's own work after a save (the next number, the activation after the
// print menu with its class reset) ask nothing. Escape closes nothing.
// Questions are real message boxes, answered by key and by mouse.
#include "estimate/frmZQ.h"
#include "estimate/frmZQ2.h"
#include "printing/frmPrnMenu.h"
#include "sheet_fixture_support.h"
#include "sheet_support.h"

#include <QMessageBox>
#include <QTabBar>

using ModuleZQ::MitsumoriRec;
using namespace testing_support;
using namespace testing_support::sheet;

namespace {

const QString kQuestion = QString::fromUtf8(forms::Form::kUnsavedQuestion);

// What a question box asked and whether いいえ was its default button.
struct Asked {
  int count = 0;
  QString text;
  bool noIsDefault = false;
};
ModalDriver answering(Asked& asked, QMessageBox::StandardButton button, bool byKey) {
  return ModalDriver(modalOf<QMessageBox>, [&asked, button, byKey](QMessageBox* box) {
    ++asked.count;
    asked.text = box->text();
    asked.noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
    answerBox(box, button, byKey);
  });
}

enum class Way { EndByKey, EndByMouse, CloseBox };

class SheetClosing : public SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    writeStoredEstimate(zq_, S("会場Ａ"), dir_.file("ZQ1234000056.Jpg"));
    ui::setMsgBoxHandler({});  // the real boxes
  }
  void TearDown() override {
    forms::FormInstance<frmPrnMenu>::unload();
    forms::FormInstance<frmZQ>::unload();
    testing_support::flushDeletes();
    SheetFixture::TearDown();
  }

  // The new-estimate sheet for a captured lot, or the stored estimate,
  // shown and active.
  ZQSheet* openSheet(bool isNew) {
    if (!isNew) return open();
    ModuleZQ::puf_ClearZQData();  // a capture fills a record of its own
    auto& m = MitsumoriRec.見積;
    m.第回 = "1234";
    m.会場 = S("会場Ａ");
    m.出品NO = "57";
    m.排気量 = "1500cc";
    m.スタート価格 = "1200000";
    frmZQ* f = forms::FormInstance<frmZQ>::instance();
    f->load();
    f->show();
    QApplication::setActiveWindow(f);
    EXPECT_TRUE(QTest::qWaitForWindowActive(f));
    return f;
  }

  // Every row of the estimate database, as text.
  QStringList storedRows() {
    QStringList out;
    db::Database d(zq_);
    for (const QString& t : estimateTables()) {
      db::Statement st = d.prepare(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t));
      while (st.step()) {
        QStringList row{t};
        for (int i = 0; i < st.columnCount(); ++i) row << st.value(i).toText();
        out << row.join('|');
      }
    }
    return out;
  }

  // The vehicle price typed over by keys, and the box left by Tab.
  static void typePrice(ZQSheet* f, const QString& price) {
    ASSERT_TRUE(activate(f));
    bringToFront(f->ImNM[2]);
    clickOn(f->ImNM[2]);
    ASSERT_EQ(focusIn(f), f->ImNM[2]);
    f->ImNM[2]->selectAll();
    pressKey(f, Qt::Key_Delete);
    testing_support::typeText(f, price);
    pressKey(f, Qt::Key_Tab);
  }

  static void closeBy(ZQSheet* f, Way way) {
    ASSERT_TRUE(activate(f));
    switch (way) {
      case Way::EndByKey:
        f->Command1->setFocus(Qt::TabFocusReason);
        pressKey(f, Qt::Key_Space);
        break;
      case Way::EndByMouse:
        clickOn(f->Command1);
        break;
      case Way::CloseBox:
        f->windowHandle()->close();  // the window manager's close
        break;
    }
  }

  // Tab around the window once with each page of both tab controls in
  // front: every box the user can reach is entered and left.
  static void tabThroughEveryBox(ZQSheet* f) {
    for (QTabWidget* tabs : {f->SSTab1, f->SSTab2}) {
      for (int page = 0; page < tabs->count(); ++page) {
        clickOn(tabs->tabBar(), tabs->tabBar()->tabRect(page).center());
        ASSERT_EQ(tabs->currentIndex(), page);
        pressKey(f, Qt::Key_Tab);
        QWidget* start = focusIn(f);
        ASSERT_NE(start, nullptr);
        int n = 0;
        do {
          pressKey(f, Qt::Key_Tab);
        } while (focusIn(f) != start && ++n < 300);
        ASSERT_LT(n, 300) << "the focus did not come round";
      }
    }
  }
};

// Each way out of each sheet asks with an edit: いいえ keeps the sheet with
// the edit, はい closes it and nothing is stored.
TEST_F(SheetClosing, EveryWayOutAsksAndOnlyYesDropsTheEdit) {
  const struct {
    bool isNew;
    Way way;
    bool noByKey;
  } cases[] = {
      {false, Way::EndByMouse, true}, {false, Way::EndByKey, false},  {false, Way::CloseBox, true},
      {true, Way::EndByKey, true},    {true, Way::EndByMouse, false}, {true, Way::CloseBox, false},
  };
  const QStringList before = storedRows();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.isNew ? "new" : "stored") << " way " << static_cast<int>(c.way));
    QPointer<ZQSheet> f = openSheet(c.isNew);
    ASSERT_TRUE(f && !f->isUnloaded());
    typePrice(f, "123456");
    ASSERT_EQ(f->ImNM[2]->value(), 123456);
    {
      Asked asked;
      auto driver = answering(asked, QMessageBox::No, c.noByKey);
      closeBy(f, c.way);
      EXPECT_EQ(asked.count, 1);
      EXPECT_EQ(asked.text, kQuestion);
      EXPECT_TRUE(asked.noIsDefault);
    }
    flushDeletes();
    ASSERT_TRUE(f && !f->isUnloaded());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->ImNM[2]->value(), 123456);
    {
      Asked asked;
      auto driver = answering(asked, QMessageBox::Yes, !c.noByKey);
      closeBy(f, c.way);
      EXPECT_EQ(asked.count, 1);
    }
    flushDeletes();
    EXPECT_TRUE(!f || f->isUnloaded());
    EXPECT_EQ(storedRows(), before);
  }
}

// Without a change, or once the change is saved, the sheet closes at once.
TEST_F(SheetClosing, NothingIsAskedWithoutAChange) {
  const struct {
    const char* name;
    bool isNew;
    std::function<void(ZQSheet*)> act;
  } cases[] = {
      {"as opened", false, [](ZQSheet*) {}},
      {"as captured", true, [](ZQSheet*) {}},
      {"Tab through every box", false, tabThroughEveryBox},
      {"Tab through every box", true, tabThroughEveryBox},
      {"re-choosing the chosen classes", true,
       [](ZQSheet* f) {
         for (QComboBox* c : {f->Combo1[0], f->Combo1[1]}) {
           ASSERT_GE(c->currentIndex(), 0);
           choose(c, c->currentIndex());
         }
         ASSERT_TRUE(f->SSR自事[0]->value());
         clickOn(f->SSR自事[0]);
         ASSERT_TRUE(f->SSR自事[0]->value());
       }},
      {"a price typed back to what it was", false,
       [](ZQSheet* f) {
         const QString was = QString::number(f->ImNM[2]->value());
         typePrice(f, "555");
         typePrice(f, was);
       }},
      {"saved, back from the print menu", false,
       [](ZQSheet* f) {
         typePrice(f, "654321");
         EXPECT_TRUE(saveAndClosePrintMenu(f));
       }},
      {"saved, back from the print menu (the next number, the classes reset)", true,
       [](ZQSheet* f) {
         typePrice(f, "654321");
         choose(f->Combo1[2], 5);
         const QString number = f->Text2->text();
         EXPECT_TRUE(saveAndClosePrintMenu(f));
         EXPECT_NE(f->Text2->text(), number);
         EXPECT_EQ(f->Combo1[2]->currentIndex(), -1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << (c.isNew ? " (new)" : " (stored)"));
    QPointer<ZQSheet> f = openSheet(c.isNew);
    ASSERT_TRUE(f && !f->isUnloaded());
    c.act(f);
    ASSERT_TRUE(f && !f->isUnloaded());
    EXPECT_FALSE(f->hasUnsavedChanges());
    Asked asked;
    auto driver = answering(asked, QMessageBox::No, true);
    closeBy(f, Way::EndByMouse);
    flushDeletes();
    EXPECT_EQ(asked.count, 0);
    EXPECT_TRUE(!f || f->isUnloaded());
    if (f) f->unload();
    flushDeletes();
  }
}

// What a save would write differently asks: another class, a line, a
// customer's name, an edit after a save.
TEST_F(SheetClosing, ChangesThatASaveWouldStoreAsk) {
  const struct {
    const char* name;
    bool isNew;
    std::function<void(ZQSheet*)> act;
  } cases[] = {
      {"another weight class", true, [](ZQSheet* f) { choose(f->Combo1[2], 5); }},
      {"another weight class", false,
       [](ZQSheet* f) {
         // An estimate stored without its classes first names the defaults.
         MessageBoxAnswerer told({{QMessageBox::Ok, true}});
         choose(f->Combo1[2], 5);
         EXPECT_EQ(told.asked.size(), 1);
       }},
      {"the other use button", true, [](ZQSheet* f) { clickOn(f->SSR自事[1]); }},
      {"an equipment line", false, [](ZQSheet* f) { editCell(f->vsF[0], 2, 1, "ETC"); }},
      {"the customer's name", true,
       [](ZQSheet* f) {
         bringToFront(f->Text1[7]);
         clickOn(f->Text1[7]);
         testing_support::typeText(f, "ABC");
         pressKey(f, Qt::Key_Tab);
       }},
      {"an edit after a save", false,
       [](ZQSheet* f) {
         EXPECT_TRUE(saveAndClosePrintMenu(f));
         typePrice(f, "777");
       }},
      {"an edit after a save", true,
       [](ZQSheet* f) {
         EXPECT_TRUE(saveAndClosePrintMenu(f));
         typePrice(f, "777");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << (c.isNew ? " (new)" : " (stored)"));
    QPointer<ZQSheet> f = openSheet(c.isNew);
    ASSERT_TRUE(f && !f->isUnloaded());
    c.act(f);
    EXPECT_TRUE(f->hasUnsavedChanges());
    {
      Asked asked;
      auto driver = answering(asked, QMessageBox::No, false);
      closeBy(f, Way::EndByMouse);
      EXPECT_EQ(asked.count, 1);
    }
    flushDeletes();
    ASSERT_TRUE(f && !f->isUnloaded());
    f->unload();
    flushDeletes();
  }
}

// What is still being typed counts at the close box: an amount whose box
// was not left, a line's cell still in its editor. いいえ keeps it.
TEST_F(SheetClosing, WhatIsBeingTypedCountsAtTheCloseBox) {
  const auto typeAmount = [](ZQSheet* f) {
    bringToFront(f->ImNM[2]);
    clickOn(f->ImNM[2]);
    ASSERT_EQ(focusIn(f), f->ImNM[2]);
    f->ImNM[2]->selectAll();
    pressKey(f, Qt::Key_Delete);
    testing_support::typeText(f, "4444");
  };
  const auto typeCell = [](ZQSheet* f) {
    grid::Grid* g = f->vsF[0];
    bringToFront(g);
    clickOn(g->viewport(), g->visualRect(g->model()->index(3, 1)).center());
    pressKey(f, Qt::Key_Return);
    ASSERT_TRUE(g->viewport()->isAncestorOf(QApplication::focusWidget()));
    testing_support::typeText(f, "ETC");
  };
  const struct {
    const char* name;
    bool isNew;
    std::function<void(ZQSheet*)> type;
    std::function<bool(ZQSheet*)> kept;
  } cases[] = {
      {"an amount", false, typeAmount, [](ZQSheet* f) { return f->ImNM[2]->value() == 4444; }},
      {"an amount", true, typeAmount, [](ZQSheet* f) { return f->ImNM[2]->value() == 4444; }},
      {"a line's cell", false, typeCell, [](ZQSheet* f) { return f->vsF[0]->text(3, 1) == "ETC"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << (c.isNew ? " (new)" : " (stored)"));
    QPointer<ZQSheet> f = openSheet(c.isNew);
    ASSERT_TRUE(f && activate(f));
    c.type(f);
    {
      Asked asked;
      auto driver = answering(asked, QMessageBox::No, true);
      f->windowHandle()->close();
      EXPECT_EQ(asked.count, 1);
    }
    flushDeletes();
    ASSERT_TRUE(f && !f->isUnloaded());
    EXPECT_TRUE(c.kept(f));
    f->unload();
    flushDeletes();
  }
}

// Escape, in a box or anywhere on a sheet with an edit, closes nothing and
// asks nothing.
TEST_F(SheetClosing, EscapeClosesNothing) {
  for (const bool isNew : {false, true}) {
    SCOPED_TRACE(isNew ? "new" : "stored");
    QPointer<ZQSheet> f = openSheet(isNew);
    ASSERT_TRUE(f && !f->isUnloaded());
    typePrice(f, "4321");
    Asked asked;
    auto driver = answering(asked, QMessageBox::Yes, true);
    for (QWidget* w : std::initializer_list<QWidget*>{f->ImNM[2], f->Command1, f->Combo1[2]}) {
      bringToFront(w);
      w->setFocus(Qt::TabFocusReason);
      pressKey(f, Qt::Key_Escape);
    }
    flushDeletes();
    EXPECT_EQ(asked.count, 0);
    ASSERT_TRUE(f && !f->isUnloaded());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->ImNM[2]->value(), 4321);
    f->unload();
    flushDeletes();
  }
}

}  // namespace
