// Details of both printers: the question before a PDF file is replaced
// answers いいえ to Enter; a double click on the list printer's 印刷実行
// prints once; the layout printer's data and company grids read each value
// with its name.
#include "input_support.h"
#include "modal_support.h"
#include "printall_support.h"
#include "prnzq_support.h"

#include "platform/clock.h"
#include "printing/ModulePrnter.h"
#include "printing/PrintAll.h"

#include <QStyleHints>
#include <QGuiApplication>
#include <QAccessible>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace testing_support;

namespace {

// A PDF file name typed without its extension names a file that is there:
// Enter (by key) keeps it, はい (by a click) replaces it.
TEST(PrinterDetails, ReplacingAPdfAsksWithNoAsTheDefault) {
  TempProgramDir dir;
  DialogRecorder seams(dir.file("見積"));
  for (const bool byKey : {true, false}) {
    SCOPED_TRACE(byKey ? "Enter" : "はい by a click");
    writeFile(dir.file("見積.pdf"), "old");
    QString asked;
    ModalDriver box(modalOf<QMessageBox>, [&](QMessageBox* b) {
      asked = b->text();
      if (byKey)
        pressKey(b, Qt::Key_Return);
      else
        clickOn(b->button(QMessageBox::Yes));
    });
    const auto chosen = ModulePrnter::askPdfFile(nullptr, "見積.pdf");
    EXPECT_TRUE(box.seen());
    EXPECT_EQ(asked, "見積.pdf は既にあります。\r\n置き換えますか？");
    if (byKey) {
      EXPECT_EQ(chosen, std::nullopt);
    } else {
      EXPECT_EQ(chosen, dir.file("見積.pdf"));
    }
    EXPECT_EQ(fileBytes(dir.file("見積.pdf")), "old");
  }
}

// The list printer, shown, on a list of three estimates, printing to
// "PDF" into the program folder's list.pdf; the clock on a fixed day.
PrintAll* openThreeRowList(TempProgramDir& dir, DialogRecorder& seams) {
  clk::setNow(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
  printall::usePdfPrinter(seams, dir.file("list.pdf"));
  printall::writeTitle(dir.file("TITL.DAT"), "ZQ登録一覧表");
  printall::writeList(dir.file("hyou.vsg"), {3, 1, 2});
  return printall::openShownList();
}

// A double click on 印刷実行 prints the list once.
TEST(PrinterDetails, DoubleClickPrintsOnce) {
  TempProgramDir dir;
  MsgBoxRecorder boxes;
  DialogRecorder seams;
  PrintAll* f = openThreeRowList(dir, seams);
  ASSERT_NE(f, nullptr);
  QTest::mouseDClick(windowOf(f), Qt::LeftButton, Qt::NoModifier,
                     f->PrintBtn->mapTo(f, f->PrintBtn->rect().center()));
  EXPECT_EQ(seams.fileCalls.size(), 1u);
  EXPECT_TRUE(QFile::exists(dir.file("list.pdf")));
  // A click after it is a print of its own.
  clickOn(f->PrintBtn);
  EXPECT_EQ(seams.fileCalls.size(), 2u);
  EXPECT_TRUE(boxes.calls.empty());
  forms::FormInstance<PrintAll>::unload();
  flushDeletes();
  clk::reset();
}

// Clicks on 印刷実行 as the window system times them: two within the
// desktop's double-click interval print once (the second may wait while the
// first prints), two further apart print twice.
TEST(PrinterDetails, ClicksWithinTheDoubleClickIntervalPrintOnce) {
  TempProgramDir dir;
  MsgBoxRecorder boxes;
  DialogRecorder seams;
  PrintAll* f = openThreeRowList(dir, seams);
  ASSERT_NE(f, nullptr);
  QWindow* window = windowOf(f);
  const QPointF at = f->PrintBtn->mapTo(f, f->PrintBtn->rect().center());
  const QPointF global = window->mapToGlobal(at.toPoint());
  const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
  int time = 1000000;  // well after any event QTest has sent
  const auto click = [&](int after) {
    time += after;
    qt_handleMouseEvent(window, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                        Qt::NoModifier, time);
    qt_handleMouseEvent(window, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                        Qt::NoModifier, time + 20);
    QCoreApplication::processEvents();
  };
  const struct {
    const char* name;
    int apart;
    size_t jobs;
  } cases[] = {
      {"three quarters of the interval", interval * 3 / 4, 1},
      {"a tenth of it", interval / 10, 1},
      {"twice the interval", interval * 2, 2},
  };
  size_t before = seams.fileCalls.size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    click(interval * 10);
    click(c.apart);
    EXPECT_EQ(seams.fileCalls.size() - before, c.jobs);
    before = seams.fileCalls.size();
  }
  EXPECT_TRUE(boxes.calls.empty());
  forms::FormInstance<PrintAll>::unload();
  flushDeletes();
  clk::reset();
}

// The designer's data items are read with their names (the column
// headers), the company items with theirs (the row headers).
TEST(PrinterDetails, DesignerGridsReadValuesWithTheirNames) {
  layout_printer::PrinterFiles files;
  QPointer<frmPrnZQ> f = layout_printer::openPrinter(0);
  ASSERT_TRUE(f);
  const auto header = [](grid::Grid* g, int r, int c, bool column) {
    QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(g)->tableInterface();
    EXPECT_NE(table, nullptr);
    if (!table) return QString();
    QAccessibleInterface* cell = table->cellAt(r, c);
    EXPECT_NE(cell, nullptr);
    if (!cell) return QString();
    const auto headers = column ? cell->tableCellInterface()->columnHeaderCells()
                                : cell->tableCellInterface()->rowHeaderCells();
    return headers.isEmpty() ? QString() : headers.first()->text(QAccessible::Name);
  };
  struct Case {
    grid::Grid* grid;
    int row, col;
    bool column;
    QString name;
  } cases[] = {
      {f->FGrid, 1, 133, true, "購入者氏名"}, {f->FGrid, 1, 171, true, "販売車名No"},
      {f->FGridKO, 1, 1, false, "自店名"},    {f->FGridKO, 11, 1, false, "口座番号"},
      {f->FGridKO, 3, 1, true, "内　容"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(header(c.grid, c.row, c.col, c.column), c.name);
  }
  layout_printer::closePrinter(f);
}

}  // namespace
