// The layout printer through its real widgets: loading each copy, files that
// are missing or damaged, the designer grid (edit, insert, delete, lists,
// sort, save and reload), zoom, the creation-date override, margins and the
// header, and printing the shipped layouts to PDF through "印刷実行".
#include "printing/LayoutModel.h"
#include "printing/ModulePrnter.h"
#include "printing/PrinterSetup.h"
#include "printing/frmPrnZQ_widgets.h"
#include "platform/twips.h"
#include "cups_support.h"
#include "prnzq_support.h"
#include "input_support.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <functional>

using namespace testing_support;
using namespace testing_support::layout_printer;
using LayoutModel::Layout;
using testing_support::MsgBoxRecorder;
namespace ts = testing_support;

namespace {

constexpr double kTolMm = 0.5;

// Types a text as the user does: plain characters key by key through the
// window, other text committed by the input method into the focus widget.
void typeText(QWidget* w, const QString& text) {
  bool plain = true;
  for (const QChar ch : text) plain = plain && ch.unicode() > 0x20 && ch.unicode() < 0x7f;
  if (plain) {
    testing_support::typeText(w, text);
    return;
  }
  QInputMethodEvent e;
  e.setCommitString(text);
  QApplication::sendEvent(QApplication::focusWidget(), &e);
}

// Edits a cell of the designer grid as the user does: the cell made
// current, Enter opens its editor, the old text is cleared and `text`
// typed, and Enter commits it.
void typeCell(grid::Grid* g, int r, int c, const QString& text) {
  ASSERT_TRUE(testing_support::activate(g));
  g->setFocus(Qt::MouseFocusReason);
  g->setCurrent(r, c);
  testing_support::pressKey(g, Qt::Key_Return);
  QWidget* editor = QApplication::focusWidget();
  ASSERT_TRUE(editor && g->viewport()->isAncestorOf(editor)) << "no editor at " << r << "," << c;
  testing_support::pressKey(g, Qt::Key_A, Qt::ControlModifier);
  testing_support::pressKey(g, Qt::Key_Delete);
  typeText(g, text);
  testing_support::pressKey(g, Qt::Key_Return);
  QCoreApplication::processEvents();
  // The closed editor goes now, so that the next edit finds its own.
  testing_support::flushDeletes();
}

// Clicks the check box of a check cell.
void clickCheck(grid::Grid* g, int r) {
  g->scrollTo(g->model()->index(r, 0));
  const QRect rect = g->visualRect(g->model()->index(r, 0));
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 9, rect.center().y()));
}

class PrnZQTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (auto& f : opened_) closePrinter(f);
  }

  // Opens the copy, shows it and enters the designer's grid tab.
  frmPrnZQ* open(int16_t mode = 0, bool designer = true) {
    QPointer<frmPrnZQ> f = openPrinter(mode);
    if (!f) return nullptr;
    opened_.push_back(f);
    f->show();
    if (designer) {
      f->Command7->click();
      f->SSTab1->setCurrentIndex(1);
    }
    QCoreApplication::processEvents();
    return f;
  }
  void close(frmPrnZQ* f) {
    for (auto& p : opened_)
      if (p == f) closePrinter(p);
  }

  static Layout gridLayout(frmPrnZQ* f) { return LayoutModel::layoutFromGrid(*f->vsFGrid->model()); }
  Layout stored(int16_t mode) { return LayoutModel::LayoutDb(files.layoutDb(mode)).loadItems(); }

  PrinterFiles files;
  MsgBoxRecorder boxes;
  std::vector<QPointer<frmPrnZQ>> opened_;
};

// ------------------------------------------------------------ loading

TEST_F(PrnZQTest, EachCopyOpensItsLayoutWithItsTitle) {
  const std::pair<int16_t, QString> copies[] = {{0, "ZQお見積書"}, {1, "ZQ見積(控)"}};
  for (const auto& [mode, title] : copies) {
    SCOPED_TRACE(mode);
    frmPrnZQ* f = open(mode, false);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(f->windowTitle(), "見積/契約印刷");
    EXPECT_EQ(f->m_Title, title);
    EXPECT_EQ(f->Combo1->currentText(), " 70 %");
    EXPECT_EQ(f->m_Zoom, 0.7);
    EXPECT_EQ(f->m_YoushiMode, 2);
    EXPECT_EQ(f->m_NoTitle, 0);
    EXPECT_TRUE(f->Option1[0]->isChecked());
    EXPECT_FALSE(f->SSTab1->isVisible());
    EXPECT_FALSE(f->Command5->isVisible());
    EXPECT_FALSE(f->Command9[0]->isVisible());
    // The designer grid holds the stored layout; the header its boxes.
    const Layout items = stored(mode);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(gridLayout(f), items);
    EXPECT_EQ(f->vsFGrid->text(0, 6), "コマンド");
    EXPECT_EQ(f->m_DID, 1);
    EXPECT_EQ(f->TextPRNNM->currentText(), "PDF");
    EXPECT_GE(f->TextPRNNM->findText("PDF"), 0);
    db::Database d(files.layoutDb(mode));
    EXPECT_EQ(f->Text1[0]->text(), d.scalar("SELECT mUE FROM DATA基本 WHERE DID = 1").toText());
    EXPECT_EQ(f->Text1[1]->text(), d.scalar("SELECT MLeft FROM DATA基本 WHERE DID = 1").toText());
    EXPECT_EQ(f->ComboNM->currentText(), d.scalar("SELECT NM FROM DATA基本 WHERE DID = 1").toText());
    // The print data, the company items and the creation date.
    EXPECT_EQ(f->FGrid->text(1, 2), "00012");
    EXPECT_EQ(f->FGridKO->text(1, 1), "株式会社サンプル商会");
    EXPECT_EQ(f->FGridKO->text(0, 1), "内　容");
    EXPECT_TRUE(f->m_DataItemList.startsWith("#1;"));
    EXPECT_EQ(f->m_UserItemList, LayoutModel::kUserItemList);
    EXPECT_EQ(f->Text2[0]->text(), "2026");
    EXPECT_EQ(f->Text2[1]->text(), "12");
    EXPECT_EQ(f->Text2[2]->text(), "14");
    EXPECT_FALSE(f->previewImage().isNull());
    close(f);
  }
}

// A file the form needs that is missing or damaged: one message naming it,
// and the form does not open.
TEST_F(PrnZQTest, MissingOrDamagedFilesStopTheFormWithOneMessage) {
  struct Case {
    const char* what;
    std::function<void(PrinterFiles&)> spoil;
    const char* named;
  };
  const auto drop = [](const char* file, const char* table) {
    return [file, table](PrinterFiles& p) {
      db::Database d(p.dir.file(file));
      d.exec(QStringLiteral("DROP TABLE \"%1\"").arg(QString::fromUtf8(table)));
    };
  };
  const auto write = [](const char* file, QByteArray bytes) {
    return [file, bytes](PrinterFiles& p) {
      QFile f(p.dir.file(file));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(bytes);
    };
  };
  const auto remove = [](const char* file) {
    return [file](PrinterFiles& p) { ASSERT_TRUE(QFile::remove(p.dir.file(file))); };
  };
  const Case cases[] = {
      {"no layout database", remove("ZQdataM.db"), "ZQdataM.db"},
      {"layout database damaged", write("ZQdataM.db", QByteArray(4096, 'x')), "ZQdataM.db"},
      {"no item table", drop("ZQdataM.db", "印刷設定"), "印刷設定"},
      {"no header table", drop("ZQdataM.db", "DATA基本"), "DATA基本"},
      {"item table without its columns",
       [](PrinterFiles& p) {
         db::Database d(p.layoutDb(0));
         d.exec("DROP TABLE \"印刷設定\"");
         d.exec("CREATE TABLE \"印刷設定\" (x TEXT)");
       },
       "印刷設定"},
      {"no print data", remove("ZQData.vsg"), "ZQData.vsg"},
      {"print data of another format", write("ZQData.vsg", "見積\t1\r\n"), "ZQData.vsg"},
      {"no company database", remove("Tovra.db"), "Tovra.db"},
      {"no company table", drop("Tovra.db", "T_基本設定"), "T_基本設定"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrinterFiles p;
    MsgBoxRecorder rec;
    c.spoil(p);
    QPointer<frmPrnZQ> f = openPrinter(0);
    EXPECT_TRUE(f.isNull());
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_TRUE(rec.calls[0].text.contains(QString::fromUtf8(c.named))) << rec.calls[0].text.toStdString();
    EXPECT_EQ(rec.calls[0].icon, ui::vbExclamation);
  }
}

// A copy other than 0 and 1 opens no database and no form.
TEST_F(PrnZQTest, UnknownCopyDoesNotOpen) {
  EXPECT_TRUE(openPrinter(2).isNull());
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, "印刷する控えの指定が正しくありません。");
}

TEST_F(PrnZQTest, NoCompanyRowIsNoError) {
  PrinterFiles p(false);
  MsgBoxRecorder rec;
  QPointer<frmPrnZQ> f = openPrinter(0);
  ASSERT_FALSE(f.isNull());
  EXPECT_TRUE(rec.calls.empty());
  for (int n = 1; n <= 11; ++n) EXPECT_EQ(f->FGridKO->text(n, 1), "") << n;
  closePrinter(f);
}

// ------------------------------------------------------------ designer

// Rows edited through the grid, "書式保存", close, reopen: the same layout.
TEST_F(PrnZQTest, EditedLayoutSavesAndReopensTheSame) {
  frmPrnZQ* f = open();
  ASSERT_NE(f, nullptr);
  grid::Grid* g = f->vsFGrid;
  const int rows = g->rows();
  // A new first item, typed cell by cell.
  g->setCurrent(1, 1);
  f->Command1->click();
  ASSERT_EQ(g->rows(), rows + 1);
  clickCheck(g, 1);
  EXPECT_EQ(g->text(1, 0), "True");
  typeCell(g, 1, 1, "50");
  typeCell(g, 1, 2, "20");
  typeCell(g, 1, 3, "5");
  typeCell(g, 1, 4, "30");
  typeCell(g, 1, 5, "  見本の文字 ");
  typeCell(g, 1, 6, "Title");  // the name is picked: the kind number is stored
  EXPECT_EQ(g->text(1, 6), "1");
  // An existing item moved, another one dropped.
  typeCell(g, 2, 1, "33.5");
  const QString droppedText = g->text(4, 5);
  g->setCurrent(4, 1);
  f->Command4->click();
  EXPECT_EQ(g->rows(), rows);

  boxes.answers = {ui::vbOK};
  f->cmdSave->click();
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, "現在の書式設定を上書き保存します。\r\nよろしいですか？");
  EXPECT_EQ(boxes.calls[0].buttons, ui::vbOKCancel);
  EXPECT_EQ(boxes.calls[0].icon, ui::vbQuestion);
  // What the grid held, as the database gives it back.
  f->cmdRead->click();
  const Layout saved = gridLayout(f);
  close(f);

  frmPrnZQ* again = open();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(gridLayout(again), saved);
  const Layout items = gridLayout(again);
  ASSERT_GE(items.size(), 2u);
  const QString first[] = {"True", "50", "20", "5", "30", "見本の文字", "1", "0", "", "0"};
  for (int c = 0; c < LayoutModel::kLayoutCols; ++c) EXPECT_EQ(items[0].cell(c), first[c]) << c;
  EXPECT_EQ(items[1].cell(1), "33.5");
  EXPECT_EQ(boxes.calls.size(), 1u);  // nothing shown after the save
  if (!droppedText.isEmpty()) {
    for (const auto& it : items) EXPECT_NE(it.cell(5), droppedText);
  }
}

// A save that fails in the middle (one insert refused) leaves the layout
// database byte for byte as it was and says so; Cancel at the question
// changes nothing; a row that does not convert is named and nothing changes.
TEST_F(PrnZQTest, FailedCancelledOrRefusedSavesLeaveTheDatabaseAsItWas) {
  {
    db::Database d(files.layoutDb(0));
    d.exec(
        "CREATE TRIGGER refuse77 BEFORE INSERT ON \"印刷設定\" WHEN NEW.\"上\" = 77 "
        "BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
  }
  struct Case {
    const char* what;
    int row, col;
    const char* text;
    int answer;
    const char* message;  // part of the message after the question, "" none
  };
  const Case cases[] = {
      {"failure in the middle", 3, 1, "77", ui::vbOK, "保存"},
      {"cancel", 3, 1, "12", ui::vbCancel, ""},
      {"check cell not a truth value", 3, 0, "abc", ui::vbOK, "3 行目"},
      {"kind beyond 16 bits", 3, 6, "99999", ui::vbOK, "3 行目"},
      {"item beyond 16 bits", 3, 7, "70000", ui::vbOK, "3 行目"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frmPrnZQ* f = open();
    ASSERT_NE(f, nullptr);
    const QByteArray before = testing_support::fileBytes(files.layoutDb(0));
    const Layout storedBefore = stored(0);
    typeCell(f->vsFGrid, c.row, c.col, QString::fromUtf8(c.text));
    EXPECT_EQ(f->vsFGrid->text(c.row, c.col), QString::fromUtf8(c.text));  // kept as typed
    boxes.calls.clear();
    boxes.answers = {c.answer};
    f->cmdSave->click();
    EXPECT_EQ(testing_support::fileBytes(files.layoutDb(0)), before);
    EXPECT_FALSE(QFile::exists(files.layoutDb(0) + "-journal"));
    EXPECT_EQ(stored(0), storedBefore);
    if (*c.message) {
      ASSERT_EQ(boxes.calls.size(), 2u);
      EXPECT_TRUE(boxes.calls[1].text.contains(QString::fromUtf8(c.message)))
          << boxes.calls[1].text.toStdString();
      EXPECT_EQ(boxes.calls[1].icon, ui::vbExclamation);
    } else {
      EXPECT_EQ(boxes.calls.size(), 1u);
    }
    // The form stays open with what was typed.
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->vsFGrid->text(c.row, c.col), QString::fromUtf8(c.text));
    close(f);
  }
}

// Insert and delete act on an item row only, never on the title row.
TEST_F(PrnZQTest, InsertAndDeleteActOnItemRowsOnly) {
  frmPrnZQ* f = open();
  ASSERT_NE(f, nullptr);
  grid::Grid* g = f->vsFGrid;
  const int rows = g->rows();
  const QString title = g->text(0, 1), row3 = g->text(3, 1), row4 = g->text(4, 1);
  g->setCurrent(-1, -1);  // no current row
  f->Command1->click();
  f->Command4->click();
  EXPECT_EQ(g->rows(), rows);
  EXPECT_EQ(g->text(0, 1), title);

  g->setCurrent(3, 1);
  f->Command1->click();
  EXPECT_EQ(g->rows(), rows + 1);
  for (int c = 0; c < g->cols(); ++c) EXPECT_EQ(g->text(3, c), "") << c;
  EXPECT_EQ(g->text(4, 1), row3);
  f->Command4->click();  // the empty row again
  EXPECT_EQ(g->rows(), rows);
  EXPECT_EQ(g->text(3, 1), row3);
  EXPECT_EQ(g->text(4, 1), row4);
  EXPECT_EQ(g->text(0, 1), title);
  EXPECT_TRUE(boxes.calls.empty());
}

// The down arrow on the last row adds exactly one row; elsewhere it moves.
TEST_F(PrnZQTest, DownArrowOnTheLastRowAddsOneRow) {
  frmPrnZQ* f = open();
  ASSERT_NE(f, nullptr);
  grid::Grid* g = f->vsFGrid;
  const int rows = g->rows();
  ASSERT_TRUE(testing_support::activate(f));
  g->setFocus(Qt::MouseFocusReason);
  g->setCurrent(1, 1);
  testing_support::pressKey(f, Qt::Key_Down);
  EXPECT_EQ(g->rows(), rows);
  EXPECT_EQ(g->row(), 2);
  g->setCurrent(rows - 1, 1);
  testing_support::pressKey(f, Qt::Key_Down);
  EXPECT_EQ(g->rows(), rows + 1);
  EXPECT_EQ(g->row(), rows);
}

// The kind column shows names and stores numbers; a kind 5 switches the
// item column's list to the user items, any other kind back to the data
// items; a text that names no entry is kept.
TEST_F(PrnZQTest, KindAndItemListsShowNamesAndStoreNumbers) {
  frmPrnZQ* f = open();
  ASSERT_NE(f, nullptr);
  grid::Grid* g = f->vsFGrid;
  // The text the cell shows.
  const auto shown = [g](int r, int c) {
    return static_cast<prnzq::ListDelegate*>(g->itemDelegateForColumn(c))
        ->displayText(g->model()->index(r, c).data(), QLocale());
  };
  typeCell(g, 2, 6, "ﾕｰｻﾞｰ項目");
  EXPECT_EQ(g->text(2, 6), "5");
  EXPECT_EQ(shown(2, 6), "ﾕｰｻﾞｰ項目");
  typeCell(g, 2, 7, "FAX番号");
  EXPECT_EQ(g->text(2, 7), "6");
  EXPECT_EQ(shown(2, 7), "FAX番号");
  // The list belongs to the column: another row shows user items too.
  g->model()->setText(3, 7, "1");
  EXPECT_EQ(shown(3, 7), "自店名");

  typeCell(g, 2, 6, "Data");
  EXPECT_EQ(g->text(2, 6), "6");
  EXPECT_EQ(shown(3, 7), f->FGrid->text(0, 1));  // data item 1's title

  typeCell(g, 2, 6, "9z");
  EXPECT_EQ(g->text(2, 6), "9z");
  EXPECT_EQ(shown(2, 6), "9z");
  EXPECT_TRUE(boxes.calls.empty());
}

// Sorting by a number column orders by value; by the text column as text.
TEST_F(PrnZQTest, SortOrdersByTheColumnsType) {
  frmPrnZQ* f = open();
  ASSERT_NE(f, nullptr);
  grid::Grid* g = f->vsFGrid;
  g->setRows(4);
  const char* tops[] = {"100", "9", "10"};
  const char* texts[] = {"b", "10", "9"};
  for (int r = 1; r <= 3; ++r) {
    for (int c = 0; c < g->cols(); ++c) g->setText(r, c, "");
    g->setText(r, 1, tops[r - 1]);
    g->setText(r, 5, texts[r - 1]);
  }
  g->setCurrent(2, 1);
  f->Command9[1]->click();
  EXPECT_EQ((QStringList{g->text(1, 1), g->text(2, 1), g->text(3, 1)}), (QStringList{"9", "10", "100"}));
  f->Command9[2]->click();
  EXPECT_EQ((QStringList{g->text(1, 1), g->text(2, 1), g->text(3, 1)}), (QStringList{"100", "10", "9"}));
  g->setCurrent(1, 5);
  f->Command9[1]->click();
  EXPECT_EQ((QStringList{g->text(1, 5), g->text(2, 5), g->text(3, 5)}), (QStringList{"10", "9", "b"}));
  const QString before = g->text(1, 1);
  f->Command9[0]->click();  // "表題設定" does nothing
  EXPECT_EQ(g->text(1, 1), before);
}

// "書式設定" shows the designer and "消す" hides it; a click on the preview
// sends it behind the page, a click on its tabs brings it back (clicks
// through the window, where the widget on top takes them). An edit redraws
// the preview once the row has a kind; a row without one does not.
TEST_F(PrnZQTest, DesignModeAndRedrawAfterAnEdit) {
  frmPrnZQ* f = open(0, false);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
  const auto inFront = [f] {
    const auto kids = f->children();
    return kids.indexOf(f->SSTab1) > kids.indexOf(f->Picture1);
  };
  const auto hit = [f](QWidget* w, QPoint pos) { return f->childAt(w->mapTo(f, pos)); };
  // A point of the page under the designer, and one above it.
  const QPoint under = f->picMain->mapFrom(f->Picture1, QPoint(280, 400));
  const QPoint above = f->picMain->mapFrom(f->Picture1, QPoint(280, 40));
  QTabBar* tabs = f->SSTab1->tabBar();
  ASSERT_EQ(hit(f->picMain, under), f->picMain);

  for (const double zoom : {0.7, 0.4}) {
    SCOPED_TRACE(zoom);
    f->Combo1->setCurrentIndex(zoom == 0.7 ? 3 : 6);
    f->Combo1_Click();
    ts::clickOn(f->Command7);  // 書式設定
    EXPECT_TRUE(f->SSTab1->isVisible());
    EXPECT_TRUE(inFront());
    EXPECT_TRUE(f->SSTab1->isAncestorOf(hit(f->picMain, under)));
    // The top of the page stays free and takes the click.
    ASSERT_EQ(hit(f->picMain, above), f->picMain);
    ts::clickOn(f->picMain, above);
    EXPECT_FALSE(inFront());
    EXPECT_EQ(hit(f->picMain, under), f->picMain);
    // The tabs stay free behind the page and bring the designer back.
    const QPoint tab = tabs->tabRect(1).center();
    ASSERT_EQ(hit(tabs, tab), tabs);
    ts::clickOn(tabs, tab);
    EXPECT_TRUE(inFront());
    EXPECT_EQ(f->SSTab1->currentIndex(), 1);
    EXPECT_TRUE(f->SSTab1->isAncestorOf(hit(f->picMain, under)));
  }
  f->Combo1->setCurrentIndex(3);
  f->Combo1_Click();

  f->SSTab1->setCurrentIndex(1);
  grid::Grid* g = f->vsFGrid;
  int titleRow = -1;
  for (int r = 1; r < g->rows() && titleRow < 0; ++r)
    if (g->text(r, 6) == "1" && g->text(r, 0) == "True") titleRow = r;
  ASSERT_GT(titleRow, 0);
  const QImage before = f->previewImage();
  typeCell(g, titleRow, 5, "別の文字");
  EXPECT_NE(f->previewImage(), before);

  // A new row without a kind: no redraw.
  g->setCurrent(titleRow, 1);
  f->Command1->click();
  const QImage unchanged = f->previewImage();
  typeCell(g, titleRow, 5, "まだ種類なし");
  EXPECT_EQ(f->previewImage().cacheKey(), unchanged.cacheKey());

  f->SSTab1->setCurrentIndex(2);
  f->Command8->click();
  EXPECT_FALSE(f->SSTab1->isVisible());
  EXPECT_TRUE(boxes.calls.empty());
}

// ------------------------------------------------------- normal state

// A zoom choice scales the preview and brings back the stored layout.
TEST_F(PrnZQTest, ZoomRedrawsAndReloadsTheStoredLayout) {
  frmPrnZQ* f = open();
  ASSERT_NE(f, nullptr);
  const QSize at70 = f->previewImage().size();
  typeCell(f->vsFGrid, 1, 1, "99");
  ASSERT_TRUE(testing_support::activate(f));
  f->Combo1->setFocus(Qt::TabFocusReason);
  testing_support::pressKey(f, Qt::Key_Home);  // "100 %"
  EXPECT_EQ(f->m_Zoom, 1.0);
  EXPECT_EQ(gridLayout(f), stored(0));
  const QSize at100 = f->previewImage().size();
  EXPECT_NEAR(at100.width(), at70.width() / 0.7, 2);
  EXPECT_NEAR(at100.height(), at70.height() / 0.7, 2);
}

// "変更" puts the typed date into the print data of this form only.
TEST_F(PrnZQTest, CreationDateOverrideLivesInTheFormOnly) {
  const QByteArray vsg = testing_support::fileBytes(files.dir.file("ZQData.vsg"));
  frmPrnZQ* f = open(0, false);
  ASSERT_NE(f, nullptr);
  f->Text2[0]->setText("2030");
  f->Text2[1]->setText("x");
  f->Command11->click();
  EXPECT_EQ(f->FGrid->text(1, 10), "2030");
  EXPECT_EQ(f->FGrid->text(1, 11), "x");  // taken as it stands
  EXPECT_EQ(testing_support::fileBytes(files.dir.file("ZQData.vsg")), vsg);
  close(f);
  frmPrnZQ* again = open(0, false);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Text2[0]->text(), "2026");
  EXPECT_TRUE(boxes.calls.empty());
}

// The margin boxes show "-3" until a header loads; the spinners run from -50
// to 50 and write their value into the box; "基本更新" stores the boxes.
TEST_F(PrnZQTest, MarginsSpinnersAndHeaderUpdate) {
  {
    frmPrnZQ unloaded;
    EXPECT_EQ(unloaded.Text1[0]->text(), "-3");
    EXPECT_EQ(unloaded.Text1[1]->text(), "-3");
    EXPECT_EQ(unloaded.VScroll1[0]->minimum(), -50);
    EXPECT_EQ(unloaded.VScroll1[0]->maximum(), 50);
  }
  {
    db::Database d(files.layoutDb(0));
    d.exec("UPDATE DATA基本 SET mUE = ' 4 ', MLeft = NULL WHERE DID = 1");
  }
  frmPrnZQ* f = open(0, false);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Text1[0]->text(), "4");
  EXPECT_EQ(f->Text1[1]->text(), "-3");  // a Null column keeps the box
  EXPECT_EQ(f->VScroll1[0]->value(), 4);
  f->VScroll1[0]->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(f->Text1[0]->text(), "5");
  f->VScroll1[1]->setValue(-50);
  f->VScroll1[1]->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(f->Text1[1]->text(), "-50");
  f->TextDBNM->setText("見本DB");
  f->Command10->click();
  db::Database d(files.layoutDb(0));
  EXPECT_EQ(d.scalar("SELECT mUE FROM DATA基本 WHERE DID = 1").toText(), "5");
  EXPECT_EQ(d.scalar("SELECT MLeft FROM DATA基本 WHERE DID = 1").toText(), "-50");
  EXPECT_EQ(d.scalar("SELECT DBNM FROM DATA基本 WHERE DID = 1").toText(), "見本DB");
  EXPECT_TRUE(boxes.calls.empty());
}

// ------------------------------------------------------------ printing

// Both shipped layouts print the sample estimate to PDF through "印刷実行":
// the title, the number, the customer, the car, the summary amounts and the
// company name where the layout puts them, in IPA fonts.
TEST_F(PrnZQTest, ShippedLayoutsPrintThroughTheForm) {
  for (int16_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    frmPrnZQ* f = open(mode, false);
    ASSERT_NE(f, nullptr);
    const QString pdf = files.dir.file(QString("form%1.pdf").arg(mode));
    testing_support::DialogRecorder answers(pdf, true);
    boxes.calls.clear();
    boxes.answers = {ui::vbOK};
    f->Command2->click();
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, "用紙を準備して下さい。\r\nＯＫで印刷を開始します。");
    ASSERT_EQ(answers.fileCalls.size(), 1u);
    EXPECT_TRUE(answers.fileCalls[0].save);
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(testing_support::pdfPageCount(pdf), 1);
    const auto words = testing_support::pdfWords(pdf);
    const auto t = testing_support::findWords(words, f->m_Title);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NEAR(t[0].xMin / testing_support::print::kPtPerMm, 70, kTolMm);
    EXPECT_NEAR(t[0].yMin / testing_support::print::kPtPerMm, 13, kTolMm);
    const Layout items = gridLayout(f);
    for (const auto& e : testing_support::print::sampleItems()) {
      SCOPED_TRACE(e.text.toStdString());
      const LayoutModel::LayoutItem* row = nullptr;
      for (const auto& r : items)
        if (!row && vb::Val(r.cell(6)) == e.kind && vb::Val(r.cell(7)) == e.item) row = &r;
      ASSERT_NE(row, nullptr);
      const auto found = testing_support::findWords(words, e.text);
      ASSERT_GE(found.size(), 1u);
      // Margins -3 with the PDF entry's printable corner 3 mm inside: the
      // layout's millimetres are the paper's.
      EXPECT_NEAR(found[0].yMin / testing_support::print::kPtPerMm, vb::Val(row->cell(1)), kTolMm);
      if (e.kind == 2) {
        const double pt = ModulePrnter::fontPoints(vb::Val(row->cell(3)), 1);
        EXPECT_NEAR(found[0].xMax / testing_support::print::kPtPerMm,
                    vb::Val(row->cell(2)) + 10 * pt / 2 / testing_support::print::kPtPerMm, kTolMm);
      } else {
        EXPECT_NEAR(found[0].xMin / testing_support::print::kPtPerMm, vb::Val(row->cell(2)), kTolMm);
      }
    }
    const QString fonts = testing_support::pdfFonts(pdf);
    EXPECT_TRUE(fonts.contains("IPA")) << fonts.toStdString();
    close(f);
  }
}

// "印刷しない" leaves the title off the paper; Cancel at the question prints
// nothing; a PDF folder that cannot be written leaves no file and says so.
TEST_F(PrnZQTest, TitleOptionCancelAndUnwritableFolder) {
  frmPrnZQ* f = open(0, false);
  ASSERT_NE(f, nullptr);
  const QString pdf = files.dir.file("notitle.pdf");
  testing_support::DialogRecorder answers(pdf, true);
  f->Option1[1]->click();
  EXPECT_EQ(f->m_NoTitle, 1);
  f->Command2->click();
  ASSERT_TRUE(QFile::exists(pdf));
  EXPECT_TRUE(testing_support::findWords(testing_support::pdfWords(pdf), f->m_Title).empty());

  boxes.calls.clear();
  boxes.answers = {ui::vbCancel};
  answers.filePath = files.dir.file("cancel.pdf");
  f->Command2->click();
  EXPECT_FALSE(QFile::exists(files.dir.file("cancel.pdf")));
  ASSERT_EQ(boxes.calls.size(), 2u);
  EXPECT_EQ(boxes.calls[1].text, "印刷を中止します。");

  boxes.calls.clear();
  answers.filePath = files.dir.file("no/such/folder/x.pdf");
  f->Command2->click();
  EXPECT_GE(boxes.calls.size(), 2u);
  EXPECT_FALSE(QFile::exists(files.dir.file("no/such/folder/x.pdf")));
  EXPECT_TRUE(f->isVisible());
}

// Bad input that reaches the form: a kind beyond its range stops the
// preview with its message; an empty printer name prints nothing; a name
// that matches no printer prints on the current printer; "印刷設定" shows
// the printer dialog.
TEST_F(PrnZQTest, BadInputAtTheForm) {
  frmPrnZQ* f = open();
  ASSERT_NE(f, nullptr);
  typeCell(f->vsFGrid, 2, 6, "99999");
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, "エラーが発生しました！\r\n数値・コマンドを確認してください！！");
  EXPECT_EQ(boxes.calls[0].icon, ui::vbExclamation);
  EXPECT_TRUE(f->isVisible());

  testing_support::DialogRecorder answers(files.dir.file("nomatch.pdf"), true);
  boxes.calls.clear();
  f->TextPRNNM->setEditText("");
  f->Command2->click();
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, "プリンターが選択されていません。\r\nプリンターを選択、設定してください。");
  EXPECT_TRUE(answers.fileCalls.empty());

  // Letter case counts: "pdf" is no printer, and nothing prints (on a
  // machine without a print server, where it is not found).
  testing_support::cups::NoServerInstalled noServer;
  f->Command8->click();
  f->vsFGrid->model()->setText(2, 6, "6");
  boxes.calls.clear();
  f->TextPRNNM->setEditText("pdf");
  f->Command2->click();
  EXPECT_TRUE(answers.fileCalls.empty());
  EXPECT_FALSE(QFile::exists(files.dir.file("nomatch.pdf")));
  ASSERT_EQ(boxes.calls.size(), 2u);  // the question, then the message
  EXPECT_EQ(boxes.calls[1].text, "pdf に印刷できませんでした。\r\nプリンターが見つかりません。");
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->TextPRNNM->currentText(), "pdf");

  // "印刷設定" chooses the printer the form prints on.
  {
    ModalDriver setup(modalOf<PrinterSetupDialog>, [](PrinterSetupDialog* d) {
      EXPECT_EQ(d->cboPrinter->currentText(), "PDF");
      pressKey(d, Qt::Key_Return);
    });
    f->Command6->click();
    EXPECT_TRUE(setup.seen());
  }
  EXPECT_EQ(f->TextPRNNM->currentText(), "PDF");
}

// A ticked row that is not placed on the page (上 0) is skipped before its
// kind is read: a kind beyond its range there stops neither the preview,
// which draws every other row, nor the print.
TEST_F(PrnZQTest, UnplacedRowIsSkippedBeforeItsKindIsRead) {
  frmPrnZQ* f = open();
  ASSERT_NE(f, nullptr);
  const QImage before = f->previewImage();
  grid::Grid* g = f->vsFGrid;
  g->setCurrent(1, 1);
  f->Command1->click();  // an empty row 1, not saved
  typeCell(g, 1, 1, "0");
  typeCell(g, 1, 2, "10");
  typeCell(g, 1, 3, "5");
  typeCell(g, 1, 4, "5");
  clickCheck(g, 1);
  ASSERT_EQ(g->text(1, 0), "True");
  typeCell(g, 1, 6, "40000");  // redraws: the row has a kind
  typeCell(g, 1, 9, "99999");
  EXPECT_TRUE(boxes.calls.empty());
  EXPECT_EQ(f->previewImage(), before);

  const QString pdf = files.dir.file("unplaced.pdf");
  testing_support::DialogRecorder answers(pdf, true);
  boxes.answers = {ui::vbOK};
  f->Command2->click();
  ASSERT_EQ(boxes.calls.size(), 1u);  // the question only
  ASSERT_TRUE(QFile::exists(pdf));
  const auto words = testing_support::pdfWords(pdf);
  EXPECT_EQ(testing_support::findWords(words, f->m_Title).size(), 1u);
  for (const auto& e : testing_support::print::sampleItems())
    EXPECT_GE(testing_support::findWords(words, e.text).size(), 1u) << e.text.toStdString();
}

// The scroll bars move the page; the (hidden) font button gives the page
// and the printer the chosen font's name, and Cancel in its dialog changes
// nothing.
TEST_F(PrnZQTest, ScrollBarsAndFontButton) {
  frmPrnZQ* f = open(0, false);
  ASSERT_NE(f, nullptr);
  // The bars end where the page's right edge meets the frame's and its
  // bottom edge the designer's top (a strip of the page stays in view).
  const ModulePrnter::PreviewSize page = ModulePrnter::puf_PreviewSize(0.7);
  const double frame = twips::fromPx(f->Picture1->width() - 2 * f->Picture1->frameWidth());
  const double strip = twips::fromPx(f->SSTab1->y() - f->Picture1->y());
  EXPECT_NEAR(f->XSLBar->maximum(), page.width + 100 - frame, 1);
  EXPECT_NEAR(f->YSLBar->maximum(), page.height - strip, 1);
  f->YSLBar->setValue(3000);
  EXPECT_EQ(twips::top(f->picMain), -3000);
  f->XSLBar->setValue(f->XSLBar->maximum());
  EXPECT_EQ(twips::left(f->picMain), -f->XSLBar->maximum());

  const QString drawFont = ModulePrnter::drawFontName();
  const QString pageFont = f->picMain->font().family();
  testing_support::DialogRecorder answers({}, true);
  f->Command5->click();  // cancelled
  EXPECT_EQ(ModulePrnter::drawFontName(), drawFont);
  EXPECT_EQ(f->picMain->font().family(), pageFont);
  answers.font = QFont(QStringLiteral("IPAGothic"), 12);
  f->Command5->click();
  EXPECT_EQ(f->picMain->font().family(), "IPAGothic");
  EXPECT_EQ(ModulePrnter::drawFontName(), "IPAGothic");
  ModulePrnter::setDrawFontName(drawFont);
  EXPECT_TRUE(boxes.calls.empty());
}

// ------------------------------------------------- keyboard and screen reader

// What a screen reader reads: the zoom list by its caption (the desktop
// names a list by its value), the title choices and the date boxes with
// their groups' captions, and the designer's print ticks as check boxes.
TEST_F(PrnZQTest, ScreenReaderReadsEveryChoiceWithItsCaptionAndTheTicksAsCheckBoxes) {
  frmPrnZQ* f = open();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(testing_support::labelsOf(f->Combo1), QStringList{"表示倍率"});
  for (QRadioButton* b : f->Option1) EXPECT_EQ(testing_support::labelsOf(b), QStringList{"表題印刷指定"});
  const char* parts[] = {"年", "月", "日"};
  for (int i = 0; i < 3; ++i) {
    const QStringList labels = testing_support::labelsOf(f->Text2[static_cast<size_t>(i)]);
    EXPECT_TRUE(labels.contains(QString::fromUtf8(parts[i]))) << labels.join(",").toStdString();
    EXPECT_TRUE(labels.contains("伝票作成日変更")) << labels.join(",").toStdString();
  }

  grid::Grid* g = f->vsFGrid;
  QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(g)->tableInterface();
  ASSERT_NE(table, nullptr);
  int ticked = 0, unticked = 0;
  for (int r = 1; r < g->rows(); ++r) {
    if (g->text(r, LayoutModel::kColCheck).isEmpty()) continue;
    QAccessibleInterface* cell = table->cellAt(r, LayoutModel::kColCheck);
    ASSERT_NE(cell, nullptr);
    SCOPED_TRACE(r);
    EXPECT_EQ(cell->text(QAccessible::Name), "印刷");
    EXPECT_TRUE(cell->state().checkable);
    const bool on = prnzq::CheckDelegate::isTicked(g->text(r, LayoutModel::kColCheck));
    EXPECT_EQ(bool(cell->state().checked), on);
    ++(on ? ticked : unticked);
  }
  EXPECT_GT(ticked, 0);
  // Space on a tick turns it over, and the screen reader hears the change.
  int r = 1;
  while (g->text(r, LayoutModel::kColCheck).isEmpty()) ++r;
  const bool was = prnzq::CheckDelegate::isTicked(g->text(r, LayoutModel::kColCheck));
  ASSERT_TRUE(testing_support::activate(f));
  testing_support::clickOn(g);
  g->setCurrent(r, LayoutModel::kColCheck);
  testing_support::pressKey(f, Qt::Key_Space);
  EXPECT_NE(bool(table->cellAt(r, LayoutModel::kColCheck)->state().checked), was);
  // Other columns are no check boxes.
  EXPECT_FALSE(table->cellAt(1, LayoutModel::kColTop)->state().checkable);
}

// The preview takes the focus and scrolls by the arrow keys, Page Up/Down,
// Home and End; Up and Down in a margin box step its spinner.
TEST_F(PrnZQTest, KeysScrollThePreviewAndStepTheMargins) {
  frmPrnZQ* f = open(0, false);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(testing_support::activate(f));
  testing_support::clickOn(f->picMain);
  ASSERT_EQ(QApplication::focusWidget(), f->picMain);
  testing_support::pressKey(f, Qt::Key_Down);
  EXPECT_EQ(f->YSLBar->value(), f->YSLBar->singleStep());
  EXPECT_EQ(twips::top(f->picMain), -f->YSLBar->value());
  testing_support::pressKey(f, Qt::Key_PageDown);
  EXPECT_EQ(f->YSLBar->value(), f->YSLBar->singleStep() + f->YSLBar->pageStep());
  testing_support::pressKey(f, Qt::Key_End);
  EXPECT_EQ(f->YSLBar->value(), f->YSLBar->maximum());
  testing_support::pressKey(f, Qt::Key_Home);
  EXPECT_EQ(f->YSLBar->value(), 0);
  testing_support::pressKey(f, Qt::Key_Right);
  EXPECT_EQ(f->XSLBar->value(), f->XSLBar->singleStep());
  EXPECT_EQ(twips::left(f->picMain), -f->XSLBar->value());
  testing_support::pressKey(f, Qt::Key_Left);
  EXPECT_EQ(f->XSLBar->value(), 0);

  f->Command7->click();
  f->SSTab1->setCurrentIndex(2);
  testing_support::clickOn(f->Text1[0]);
  ASSERT_EQ(QApplication::focusWidget(), f->Text1[0]);
  testing_support::pressKey(f, Qt::Key_Up);
  EXPECT_EQ(f->Text1[0]->text(), "-2");
  testing_support::pressKey(f, Qt::Key_Down);
  testing_support::pressKey(f, Qt::Key_Down);
  EXPECT_EQ(f->Text1[0]->text(), "-4");
  EXPECT_EQ(f->VScroll1[0]->value(), -4);
}

// The keyboard road of the layout printer: Tab from the preview over the
// zoom, the buttons, the checked title choice, the date boxes and "変更",
// "印刷実行" and "戻る"; Space on "印刷実行" prints, Escape closes.
TEST_F(PrnZQTest, KeyboardRoadTabsOverTheFormSpacePrintsEscapeCloses) {
  frmPrnZQ* f = open(0, false);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(testing_support::activate(f));
  testing_support::clickOn(f->picMain);
  ASSERT_EQ(QApplication::focusWidget(), f->picMain);
  const QList<QWidget*> road{f->Combo1,   f->Command7,  f->Command6, f->Option1[0], f->Text2[0], f->Text2[1],
                             f->Text2[2], f->Command11, f->Command2, f->Command3,   f->picMain};
  EXPECT_EQ(testing_support::tabs(f, static_cast<int>(road.size())), road);
  // "印刷しない" chosen by the arrow key; Tab then enters the group there.
  testing_support::tabs(f, 4);
  ASSERT_EQ(QApplication::focusWidget(), f->Option1[0]);
  testing_support::pressKey(f, Qt::Key_Right);
  EXPECT_TRUE(f->Option1[1]->isChecked());
  EXPECT_EQ(f->m_NoTitle, 1);
  testing_support::tabs(f, 1, true);
  EXPECT_EQ(testing_support::tabs(f, 1), QList<QWidget*>{f->Option1[1]});

  const QString pdf = files.dir.file("keys.pdf");
  testing_support::DialogRecorder answers(pdf, true);
  testing_support::tabs(f, 5);
  ASSERT_EQ(QApplication::focusWidget(), f->Command2);
  testing_support::pressKey(f, Qt::Key_Space);
  EXPECT_TRUE(QFile::exists(pdf));
  EXPECT_TRUE(f->isVisible());

  QPointer<frmPrnZQ> p(f);
  testing_support::pressKey(f, Qt::Key_Escape);
  testing_support::flushDeletes();
  EXPECT_TRUE(!p || !p->isVisible());
}

}  // namespace

namespace {

// A picture file of the estimate that cannot be read is said once when the
// layout printer opens.
TEST(PrnZQPicture, DamagedPictureIsSaidOnce) {
  MsgBoxRecorder boxes;
  layout_printer::PrinterFiles files;
  const QString junk = files.dir.file("junk.jpg");
  testing_support::writeFile(junk, "this is no picture");
  grid::GridModel g;
  print::samplePrintData(g, 12, junk);
  ASSERT_TRUE(grid::saveGrid(g, files.dir.file("ZQData.vsg")));
  QPointer<frmPrnZQ> f = layout_printer::openPrinter(0);
  ASSERT_TRUE(f);
  int said = 0;
  for (const auto& c : boxes.calls)
    if (c.text.contains(QStringLiteral("画像ファイル「junk.jpg」を読めません。"))) ++said;
  EXPECT_EQ(said, 1);
  layout_printer::closePrinter(f);
}

}  // namespace
