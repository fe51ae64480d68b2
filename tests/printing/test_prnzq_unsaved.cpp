// The layout printer and its designer: with unsaved designer work Escape,
// "戻る" and the close box ask before the edits go, with いいえ as the
// default button, and close only on はい; with nothing unsaved they close at
// once (questions are real message boxes, answered by key and by mouse).
// Whatever the preview's scroll, a strip of the page above the designer
// stays to click. A screen reader hears the designer's cells as they show.
#include "input_support.h"
#include "prnzq_support.h"

#include "printing/LayoutModel.h"
#include "printing/frmPrnZQ_widgets.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QStyledItemDelegate>
#include <QTest>

using namespace testing_support;
using namespace testing_support::layout_printer;
namespace ts = testing_support;

namespace {

const QString kQuestion = QString::fromUtf8(forms::Form::kUnsavedQuestion);

class PrnZQUnsavedTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::setMsgBoxHandler({}); }  // the real boxes
  void TearDown() override {
    // A form left open is closed without a box nobody would answer.
    ui::setMsgBoxHandler([](const ui::MsgBoxCall&) { return ui::vbYes; });
    for (auto& f : opened_) closePrinter(f);
    ui::setMsgBoxHandler({});
  }
  // The customer copy shown and active, the designer on its grid tab.
  frmPrnZQ* open() {
    QPointer<frmPrnZQ> f = openPrinter(0);
    if (!f) return nullptr;
    opened_.push_back(f);
    EXPECT_TRUE(ts::activate(f));
    ts::clickOn(f->Command7);  // 書式設定
    f->SSTab1->setCurrentIndex(1);
    return f;
  }
  // A designer cell edited as the user does: clicked, Enter, the text typed,
  // Enter.
  static void typeCell(frmPrnZQ* f, int r, int c, const QString& text) {
    grid::Grid* g = f->vsFGrid;
    g->scrollTo(g->model()->index(r, c));
    ts::clickOn(g->viewport(), g->visualRect(g->model()->index(r, c)).center());
    ts::pressKey(f, Qt::Key_Return);
    ts::pressKey(f, Qt::Key_A, Qt::ControlModifier);
    ts::typeText(f, text);
    ts::pressKey(f, Qt::Key_Return);
    QCoreApplication::processEvents();
    ts::flushDeletes();
  }
  LayoutModel::Layout stored() { return LayoutModel::LayoutDb(files.layoutDb(0)).loadItems(); }

  PrinterFiles files;
  std::vector<QPointer<frmPrnZQ>> opened_;
};

// One question box: what it asked, its default button, then the answer.
struct Asked {
  QString text;
  bool noIsDefault = false;
};
ts::ModalDriver answering(Asked& asked, QMessageBox::StandardButton button, bool byKey) {
  return ts::ModalDriver(ts::modalOf<QMessageBox>, [&asked, button, byKey](QMessageBox* box) {
    asked.text = box->text();
    asked.noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
    ts::answerBox(box, button, byKey);
  });
}

// Escape and then Enter keeps the form and the edit; "戻る" with いいえ by
// mouse keeps them too; "戻る" by keyboard with はい by key closes, and the
// layout database keeps what it held.
TEST_F(PrnZQUnsavedTest, EscapeAndBackAskAndCloseOnlyOnYes) {
  const LayoutModel::Layout before = stored();
  frmPrnZQ* f = open();
  ASSERT_NE(f, nullptr);
  QPointer<frmPrnZQ> guard(f);
  EXPECT_FALSE(f->designerUnsaved());
  typeCell(f, 1, 5, "未保存の文字");
  ASSERT_EQ(f->vsFGrid->text(1, 5), "未保存の文字");
  EXPECT_TRUE(f->designerUnsaved());

  {
    Asked asked;
    auto driver = answering(asked, QMessageBox::No, true);  // Enter: the default button
    ts::pressKey(f, Qt::Key_Escape);
    ASSERT_TRUE(driver.seen());
    EXPECT_EQ(asked.text, kQuestion);
    EXPECT_TRUE(asked.noIsDefault);
  }
  ASSERT_TRUE(guard && !guard->isUnloaded());
  EXPECT_EQ(f->vsFGrid->text(1, 5), "未保存の文字");

  {
    Asked asked;
    auto driver = answering(asked, QMessageBox::No, false);
    ts::clickOn(f->Command3);  // 戻る
    ASSERT_TRUE(driver.seen());
    EXPECT_EQ(asked.text, kQuestion);
  }
  ASSERT_TRUE(guard && !guard->isUnloaded());

  {
    Asked asked;
    auto driver = answering(asked, QMessageBox::Yes, true);
    ASSERT_TRUE(ts::activate(f));
    f->Command3->setFocus(Qt::TabFocusReason);
    ts::pressKey(f, Qt::Key_Space);
    ASSERT_TRUE(driver.seen());
  }
  ts::flushDeletes();
  EXPECT_TRUE(!guard || guard->isUnloaded());
  EXPECT_EQ(stored(), before);
}

// はい by mouse after Escape closes; so does the close box. Nothing asked
// while the designer holds what was read or saved (書式保存, 基本更新, 書式読込),
// nor for an empty row the down arrow added.
TEST_F(PrnZQUnsavedTest, YesByMouseClosesAndSavedWorkClosesAtOnce) {
  enum How { Escape, Back, CloseBox };
  struct Case {
    const char* name;
    std::function<void(frmPrnZQ*)> change;
    bool asks;
    How how;
  };
  const Case cases[] = {
      {"as read", [](frmPrnZQ*) {}, false, Escape},
      {"edited", [](frmPrnZQ* f) { typeCell(f, 2, 1, "44"); }, true, Escape},
      {"edited, close box", [](frmPrnZQ* f) { typeCell(f, 2, 1, "44"); }, true, CloseBox},
      {"header edited", [](frmPrnZQ* f) { f->TextDBNM->setText("別の名前"); }, true, Back},
      {"another printer chosen",
       [](frmPrnZQ* f) {
         f->TextPRNNM->setCurrentIndex(-1);
         f->TextPRNNM->setEditText(QString());
       },
       false, Escape},
      {"edited and saved",
       [](frmPrnZQ* f) {
         typeCell(f, 2, 1, "45");
         ts::ModalDriver ok(ts::modalOf<QMessageBox>,
                            [](QMessageBox* b) { ts::pressKey(b, Qt::Key_Return); });
         ts::clickOn(f->cmdSave);  // 書式保存, OK by Enter
       },
       false, Escape},
      {"header saved",
       [](frmPrnZQ* f) {
         f->TextDBNM->setText("別の名前");
         f->SSTab1->setCurrentIndex(2);
         ts::clickOn(f->Command10);  // 基本更新
       },
       false, Back},
      {"edited and read again",
       [](frmPrnZQ* f) {
         typeCell(f, 2, 1, "46");
         ts::clickOn(f->cmdRead);  // 書式読込
       },
       false, Escape},
      {"an empty row added by the down arrow",
       [](frmPrnZQ* f) {
         grid::Grid* g = f->vsFGrid;
         const int last = g->rows() - 1;
         g->scrollTo(g->model()->index(last, 1));
         ts::clickOn(g->viewport(), g->visualRect(g->model()->index(last, 1)).center());
         ts::pressKey(f, Qt::Key_Down);
         ASSERT_EQ(g->rows(), last + 2);
       },
       false, Escape},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frmPrnZQ* f = open();
    ASSERT_NE(f, nullptr);
    QPointer<frmPrnZQ> guard(f);
    c.change(f);
    EXPECT_EQ(f->designerUnsaved(), c.asks);
    Asked asked;
    auto driver = answering(asked, QMessageBox::Yes, false);
    ASSERT_TRUE(ts::activate(f));
    if (c.how == Escape) ts::pressKey(f, Qt::Key_Escape);
    if (c.how == Back) ts::clickOn(f->Command3);
    if (c.how == CloseBox) f->windowHandle()->close();  // the window manager's close
    EXPECT_EQ(driver.seen(), c.asks);
    if (c.asks) {
      EXPECT_EQ(asked.text, kQuestion);
      EXPECT_TRUE(asked.noIsDefault);
    }
    ts::flushDeletes();
    EXPECT_TRUE(!guard || guard->isUnloaded());
  }
}

// いいえ at the close box keeps the form.
TEST_F(PrnZQUnsavedTest, NoAtTheCloseBoxKeepsTheForm) {
  frmPrnZQ* f = open();
  ASSERT_NE(f, nullptr);
  QPointer<frmPrnZQ> guard(f);
  typeCell(f, 2, 1, "47");
  Asked asked;
  auto driver = answering(asked, QMessageBox::No, true);
  f->windowHandle()->close();
  EXPECT_TRUE(driver.seen());
  ts::flushDeletes();
  ASSERT_TRUE(guard && !guard->isUnloaded());
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->vsFGrid->text(2, 1), "47");
}

// Scrolled to the end of both bars (by keys on the page), at every zoom, a
// strip of the page stands above the designer, and a click on it sends the
// designer behind the page.
TEST_F(PrnZQUnsavedTest, AStripOfThePageStaysAboveTheDesignerWhateverTheScroll) {
  frmPrnZQ* f = open();
  ASSERT_NE(f, nullptr);
  const auto inFront = [f] {
    const auto kids = f->children();
    return kids.indexOf(f->SSTab1) > kids.indexOf(f->Picture1);
  };
  for (const int zoom : {0, 3, 6}) {  // 100 %, 70 %, 40 %
    SCOPED_TRACE(zoom);
    f->Combo1->setCurrentIndex(zoom);
    f->Combo1_Click();
    ts::clickOn(f->Command7);  // the designer in front
    ASSERT_TRUE(inFront());
    // Scrolled by End on the page to its foot (the designer sent behind by
    // the click, and brought back), the horizontal bar dragged to its end.
    ts::clickOn(f->picMain, QPoint(5, 5));
    ts::pressKey(f, Qt::Key_End);
    f->XSLBar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(f->YSLBar->value(), f->YSLBar->maximum());
    EXPECT_EQ(f->XSLBar->value(), f->XSLBar->maximum());
    ts::clickOn(f->Command7);
    ASSERT_TRUE(inFront());
    // A point of the strip above the designer, near its foot and near the
    // frame's left edge: the page is there and takes the click.
    const QPoint inFrame(12, f->SSTab1->y() - f->Picture1->y() - 6);
    QWidget* hit = f->childAt(f->Picture1->mapTo(f, inFrame));
    ASSERT_EQ(hit, static_cast<QWidget*>(f->picMain));
    ts::clickOn(f->picMain, f->picMain->mapFrom(f->Picture1, inFrame));
    EXPECT_FALSE(inFront());
  }
}

// The コマンド and データ項目 cells read as the names they show (Title,
// Data, the data item's title), not as the codes they store; each cell's
// editor, a list or a text box, is named by its column; every 印刷 tick is
// a check box, an unticked one too.
TEST_F(PrnZQUnsavedTest, ScreenReaderHearsWhatTheDesignerShows) {
  frmPrnZQ* f = open();
  ASSERT_NE(f, nullptr);
  grid::Grid* g = f->vsFGrid;
  QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(g)->tableInterface();
  ASSERT_NE(table, nullptr);
  const auto shown = [g](int r, int c) {
    return static_cast<QStyledItemDelegate*>(g->itemDelegateForIndex(g->model()->index(r, c)))
        ->displayText(g->text(r, c), QLocale());
  };
  int named = 0;
  for (int r = 1; r < g->rows(); ++r) {
    for (const int c : {LayoutModel::kColKind, LayoutModel::kColItem}) {
      // (A cell whose entry has no name reads as its code.)
      if (g->text(r, c).isEmpty() || shown(r, c).isEmpty()) continue;
      SCOPED_TRACE(QString("%1,%2 %3").arg(r).arg(c).arg(g->text(r, c)).toStdString());
      EXPECT_EQ(table->cellAt(r, c)->text(QAccessible::Name), shown(r, c));
      if (shown(r, c) != g->text(r, c)) ++named;
    }
  }
  EXPECT_GT(named, 10);  // names, not codes
  // The title row's command reads "Title", its data item the number's title.
  int titleRow = 1;
  while (titleRow < g->rows() && g->text(titleRow, LayoutModel::kColKind) != "1") ++titleRow;
  ASSERT_LT(titleRow, g->rows());
  EXPECT_EQ(table->cellAt(titleRow, LayoutModel::kColKind)->text(QAccessible::Name), "Title");

  // Editors named by their columns: a list and a text box.
  for (const int c : {LayoutModel::kColKind, LayoutModel::kColText, LayoutModel::kColTop}) {
    SCOPED_TRACE(c);
    const QModelIndex cell = g->model()->index(titleRow, c);
    g->scrollTo(cell);
    ts::clickOn(g->viewport(), g->visualRect(cell).center());
    ts::pressKey(f, Qt::Key_Return);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && g->viewport()->isAncestorOf(editor));
    // The editor, and the text box of an editable list (the desktop reads
    // a list by its value, its text box by its name).
    const QString title = LayoutModel::columnTitles()[static_cast<size_t>(c)];
    EXPECT_EQ(editor->accessibleName(), title);
    if (auto* list = qobject_cast<QComboBox*>(editor)) {
      ASSERT_NE(list->lineEdit(), nullptr);
      EXPECT_EQ(ts::nameOf(list->lineEdit()), title);
    } else {
      EXPECT_EQ(ts::nameOf(editor), title);
    }
    ts::pressKey(f, Qt::Key_Escape);
    ts::flushDeletes();
  }

  // Ticks: a "False" one and an empty one (a new row) are check boxes too,
  // not checked.
  g->setText(titleRow, LayoutModel::kColCheck, "False");
  g->setRows(g->rows() + 1);
  for (const int r : {titleRow, g->rows() - 1}) {
    QAccessibleInterface* cell = table->cellAt(r, LayoutModel::kColCheck);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->state().checkable) << r;
    EXPECT_FALSE(cell->state().checked) << r;
    EXPECT_EQ(cell->text(QAccessible::Name), "印刷");
  }
  g->setText(titleRow, LayoutModel::kColCheck, "True");
  g->setRows(g->rows() - 1);
}

}  // namespace
