// What a dealer types counts as typed, or the dealer is told: line amounts
// typed through the real cell editor by keys sent to the window (and as the
// input method commits them), pasted with Ctrl+V, the trade-in's inspection
// date and model year. Each is followed through the totals, the save, the
// print data, the customer copy and a reopening of the stored estimate.
#include "dialog_support.h"
#include "estimate/PrnData.h"
#include "estimate/ZQSheetCalc.h"
#include "printed_support.h"
#include "printing/frmPrnMenu.h"
#include "sheet_fixture_support.h"
#include "sheet_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <numeric>

using namespace testing_support;
using namespace testing_support::sheet;

namespace {

class SheetTyped : public SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    writeStoredEstimate(zq_, QStringLiteral("会場Ａ"), dir_.file("ZQ1234000056.Jpg"));
    dir_.createDatabase("ZQdataM");
    dir_.createDatabase("ZQdata");
  }
  void TearDown() override {
    forms::FormInstance<frmPrnMenu>::unload();
    SheetFixture::TearDown();
  }

  // Selects a cell by a click, as a user does.
  static void selectCell(grid::Grid* g, int row, int col) {
    const QModelIndex ix = g->model()->index(row, col);
    bringToFront(g);
    g->scrollTo(ix);
    clickOn(g->viewport(), g->visualRect(ix).center());
    ASSERT_EQ(QApplication::focusWidget(), g);
    ASSERT_EQ(g->currentIndex(), ix);
  }

  // Opens the selected cell's editor by Enter and empties it by keys.
  static QLineEdit* openEmptyEditor(grid::Grid* g) {
    pressKey(g, Qt::Key_Return);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    EXPECT_NE(editor, nullptr);
    if (!editor) return nullptr;
    EXPECT_TRUE(g->viewport()->isAncestorOf(editor));
    pressKey(g, Qt::Key_A, Qt::ControlModifier);
    pressKey(g, Qt::Key_Delete);
    EXPECT_EQ(editor->text(), "");
    return editor;
  }

  // Enter commits the editor; the grid holds the text on the next turn.
  static void commitByEnter(grid::Grid* g) {
    pressKey(g, Qt::Key_Return);
    QCoreApplication::processEvents();
  }

  // A cell typed by keys sent to the window, every character a key
  // carrying its text (as the keyboard gives it), then Enter.
  static void typeCell(grid::Grid* g, int row, int col, const QString& text) {
    selectCell(g, row, col);
    if (!openEmptyEditor(g)) return;
    testing_support::typeText(g, text);
    commitByEnter(g);
  }

  // The input method's commit of `text`, sent to the focus object as the
  // input method sends it.
  static void commitText(const QString& text) {
    QInputMethodEvent e;
    e.setCommitString(text);
    QObject* focus = QGuiApplication::focusObject();
    ASSERT_NE(focus, nullptr);
    QCoreApplication::sendEvent(focus, &e);
  }

  // Types into a box as a user does: a click, Ctrl+A and Delete, the
  // text as keys, Tab to leave. Keys go to the window.
  static void typeIntoBox(QLineEdit* box, const QString& text) {
    bringToFront(box);
    clickOn(box);
    ASSERT_EQ(focusIn(box), box);
    pressKey(box, Qt::Key_A, Qt::ControlModifier);
    pressKey(box, Qt::Key_Delete);
    testing_support::typeText(box, text);
    pressKey(box, Qt::Key_Tab);
    ASSERT_NE(focusIn(box), box);
  }

  // Types `text` into `box` and leaves it: `message` is shown and the box
  // keeps the text; "印刷(保存)" then shows it again and stores nothing.
  void expectRefusedAndKept(frmZQ2* f, QLineEdit* box, const QString& text, const QString& message) {
    typeIntoBox(box, text);
    EXPECT_EQ(box->text(), text);
    ASSERT_EQ(boxes_.calls.size(), 1u);
    EXPECT_EQ(boxes_.calls[0].text, message);
    EXPECT_EQ(boxes_.calls[0].icon, ui::vbExclamation);
    boxes_.calls.clear();
    EXPECT_TRUE(f->hasUnsavedChanges());
    const QByteArray before = fileBytes(zq_);
    EXPECT_FALSE(saveAndClosePrintMenu(f));
    ASSERT_EQ(boxes_.calls.size(), 1u);
    EXPECT_EQ(boxes_.calls[0].text, message);
    boxes_.calls.clear();
    EXPECT_EQ(fileBytes(zq_), before);
    EXPECT_EQ(box->text(), text);
  }

  QString stored(const QString& sql) {
    db::Database d(zq_);
    return d.scalar(sql).toText();
  }

  // Item n of the print data last written.
  QString printItem(int item) {
    grid::GridModel back;
    grid::loadGrid(back, dir_.file("ZQData.vsg"));
    return back.text(1, item);
  }

  void reopen() {
    forms::FormInstance<frmZQ2>::unload();
    flushDeletes();
  }
};

// Each line grid: its amount box, its stored table and column stem, its
// print items (line k is item first + k), its total's print item and its
// caption on the customer copy.
struct LineGrid {
  int box;
  const char* table;
  const char* column;
  int firstItem;
  int totalItem;
  const char* caption;
};
constexpr LineGrid kGrids[3] = {
    {3, "D装備", "装備金額", 207, 216, "付属品"},
    {4, "D仕様", "仕様金額", 190, 199, "特別仕様"},
    {5, "D加修", "加修金額", 258, 248, "加修・板金・塗装"},
};

struct AmountCase {
  const char* typed;
  int32_t amount;
};

// Typed texts in lines 1 to 8 of each grid, by keys: the cell shows what
// was typed, the grid's total counts each amount as typed (words 0); the
// saved lines, the print data and the customer copy hold the same.
TEST_F(SheetTyped, LineAmountsTypedByKeysCountAlikeInEveryGridAndOnPaper) {
  const AmountCase rounds[3][8] = {
      {{"ー１，５００", -1500},
       {"ー２５０", -250},
       {"１，０００", 1000},
       {"−1,500", -1500},
       {"‐1500", -1500},
       {"―500", -500},
       {"ｰ300", -300},
       {"▲5,000", -5000}},
      {{"△5000", -5000},
       {"-￥3,000", -3000},
       {"￥-3,000", -3000},
       {"￥ー3,000", -3000},
       {"1,000円", 1000},
       {"￥25,000", 25000},
       {"２５，０００", 25000},
       {"25、000", 25000}},
      {{"サービス", 0},
       {"込み", 0},
       {"ー", 0},
       {"-", 0},
       {"12,000", 12000},
       {"35,000円", 35000},
       {"－２，０００", -2000},
       {"", 0}},
  };
  frmZQ2* f = open();
  // What each grid's lines count, line 9 empty throughout; the equipment's
  // line 1 holds the stored 3,000 at first.
  int32_t lines[3][9] = {{3000}, {}, {}};
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const AmountCase* cases = rounds[round];
    for (int gi = 0; gi < 3; ++gi) {
      grid::Grid* g = f->vsF[gi];
      for (int k = 1; k <= 8; ++k) {
        const AmountCase& c = cases[k - 1];
        SCOPED_TRACE(c.typed);
        typeCell(g, k, 2, QString::fromUtf8(c.typed));
        EXPECT_EQ(g->text(k, 2), QString::fromUtf8(c.typed));
        lines[gi][k - 1] = c.amount;
        const int32_t sum = std::accumulate(std::begin(lines[gi]), std::end(lines[gi]), 0);
        EXPECT_EQ(f->ImNM[kGrids[gi].box]->value(), sum);
        EXPECT_DOUBLE_EQ(f->ImNSZ[kGrids[gi].box]->value(), sum * 5 / 100.0);
      }
    }
    expectTotalsAgree(f);
    EXPECT_TRUE(boxes_.calls.empty());
    const int32_t sum =
        std::accumulate(cases, cases + 8, 0, [](int32_t s, const AmountCase& c) { return s + c.amount; });

    // Saved, and the customer copy printed to PDF.
    const QString pdf = dir_.file(QStringLiteral("customer%1.pdf").arg(round));
    DialogRecorder answers(pdf, true);
    std::vector<int16_t> copies;
    ASSERT_TRUE(saveAndAnswerPrintMenu(f, [&copies](frmPrnMenu* m) {
      copies = printCustomerCopy(m);
      QTest::mouseClick(m->Command3, Qt::LeftButton);
    }));
    EXPECT_EQ(copies, std::vector<int16_t>{0});
    ASSERT_EQ(boxes_.calls.size(), 1u);  // the paper question
    boxes_.calls.clear();
    ASSERT_TRUE(activate(f));

    const std::vector<printed::SummaryLine> summary = printed::readSummary(pdfWords(pdf));
    for (const LineGrid& lg : kGrids) {
      SCOPED_TRACE(lg.table);
      for (int k = 1; k <= 8; ++k) {
        const QString column = QString::fromUtf8(lg.column) + QString::number(k);
        EXPECT_EQ(
            stored(QStringLiteral("SELECT \"%1\" FROM \"%2\"").arg(column, QString::fromUtf8(lg.table))),
            QString::number(cases[k - 1].amount))
            << column.toStdString();
        EXPECT_EQ(printItem(lg.firstItem + k), QString::number(cases[k - 1].amount)) << k;
      }
      EXPECT_EQ(printItem(lg.totalItem), QString::number(sum));
      bool found = false;
      for (const printed::SummaryLine& l : summary)
        if (l.caption == QString::fromUtf8(lg.caption)) {
          found = true;
          EXPECT_EQ(l.value(), sum) << l.sign.toStdString() << l.amount.toStdString();
        }
      EXPECT_TRUE(found);
    }
    EXPECT_EQ(stored("SELECT \"装備品金額\" || '/' || \"仕様金額\" || '/' || \"加修金額\" FROM \"ZQ見積\""),
              QStringLiteral("%1/%1/%1").arg(sum));
  }
}

// The input method's minus forms, committed as the input method commits
// them: once on a selected cell (the commit opens its editor), once in the
// open editor; Enter commits the cell either way. An amount box refuses
// such a text visibly: it keeps showing its amount.
TEST_F(SheetTyped, InputMethodCommitsCountAsTypedAndAmountBoxesRefuseThem) {
  const AmountCase cases[] = {
      {"ー１，５００", -1500}, {"−1,500", -1500},       {"‐1500", -1500},       {"―５００", -500},
      {"ｰ300", -300},          {"－２，０００", -2000}, {"▲１，５００", -1500}, {"￥ー1,500", -1500},
  };
  frmZQ2* f = open();
  grid::Grid* g = f->vsF[1];
  for (const AmountCase& c : cases) {
    SCOPED_TRACE(c.typed);
    const QString text = QString::fromUtf8(c.typed);
    // On the selected cell.
    typeCell(g, 1, 2, "0");
    selectCell(g, 1, 2);
    commitText(text);
    commitByEnter(g);
    EXPECT_EQ(g->text(1, 2), text);
    EXPECT_EQ(f->ImNM[4]->value(), c.amount);
    // In the open editor.
    typeCell(g, 1, 2, "0");
    EXPECT_EQ(f->ImNM[4]->value(), 0);
    selectCell(g, 1, 2);
    ASSERT_NE(openEmptyEditor(g), nullptr);
    commitText(text);
    commitByEnter(g);
    EXPECT_EQ(g->text(1, 2), text);
    EXPECT_EQ(f->ImNM[4]->value(), c.amount);
    expectTotalsAgree(f);
  }
  EXPECT_TRUE(boxes_.calls.empty());

  // A 費用 box: the input method's commit and the same keys are refused;
  // the box shows its amount and the totals stay.
  ctl::NumberBox* fee = f->ImNSyo[0];
  const double amount = fee->value();
  const std::vector<double> before = figures(f);
  bringToFront(fee);
  clickOn(fee);
  ASSERT_EQ(focusIn(fee), fee);
  const QString shown = fee->text();
  commitText(QStringLiteral("ー１５００"));
  EXPECT_EQ(fee->text(), shown);
  testing_support::typeText(fee, QStringLiteral("ー１５００"));
  EXPECT_EQ(fee->text(), shown);
  pressKey(fee, Qt::Key_Tab);
  EXPECT_EQ(fee->value(), amount);
  EXPECT_EQ(fee->text(), vb::Format(amount, fee->displayFormat()));
  EXPECT_EQ(figures(f), before);
}

// Texts with digits that are not one amount keep their text and are not
// counted; "印刷(保存)" names every such line, with its grid and text, in
// one message and stores nothing.
TEST_F(SheetTyped, TextsWithDigitsThatAreNotOneAmountStopTheSave) {
  frmZQ2* f = open();
  typeCell(f->vsF[1], 1, 2, "5,000");
  typeCell(f->vsF[1], 2, 2, "1,5OO");
  typeCell(f->vsF[0], 3, 2, "1500 2000");
  typeCell(f->vsF[2], 1, 2, "15-00");
  typeCell(f->vsF[2], 2, 2, "サービス");
  EXPECT_EQ(f->vsF[1]->text(2, 2), "1,5OO");
  EXPECT_EQ(f->vsF[0]->text(3, 2), "1500 2000");
  EXPECT_EQ(f->vsF[2]->text(1, 2), "15-00");
  EXPECT_EQ(f->ImNM[4]->value(), 5000);
  EXPECT_EQ(f->ImNM[3]->value(), 3000);  // the stored line alone
  EXPECT_EQ(f->ImNM[5]->value(), 0);
  expectTotalsAgree(f);
  EXPECT_TRUE(boxes_.calls.empty());
  EXPECT_TRUE(f->hasUnsavedChanges());

  const QByteArray before = fileBytes(zq_);
  EXPECT_FALSE(saveAndClosePrintMenu(f));
  ASSERT_EQ(boxes_.calls.size(), 1u);
  EXPECT_EQ(boxes_.calls[0].text,
            ZQSheet::linesRefusedMessage({QStringLiteral("特別装備品 3行目「1500 2000」"),
                                          QStringLiteral("特別仕様品 2行目「1,5OO」"),
                                          QStringLiteral("加修 1行目「15-00」")}));
  EXPECT_EQ(boxes_.calls[0].icon, ui::vbExclamation);
  EXPECT_EQ(fileBytes(zq_), before);
  EXPECT_FALSE(QFile::exists(dir_.file("ZQData.vsg")));

  // Corrected, the estimate saves.
  boxes_.calls.clear();
  typeCell(f->vsF[1], 2, 2, "1,500");
  typeCell(f->vsF[0], 3, 2, "");
  typeCell(f->vsF[2], 1, 2, "1500");
  EXPECT_TRUE(saveAndClosePrintMenu(f));
  EXPECT_TRUE(boxes_.calls.empty());
  EXPECT_EQ(stored("SELECT \"仕様金額\" || '/' || \"加修金額\" FROM \"ZQ見積\""), "6500/1500");
}

// Dates typed with real keys into 車検満了日: each era and western form is
// shown, stored in D下取.車検 and printed as the western date it names, and
// shown so on reopening.
TEST_F(SheetTyped, InspectionDatesAreReadInTheirEraAndStoredAsTheDateTheyName) {
  const struct {
    const char* typed;
    const char* date;
  } cases[] = {
      {"R7/12/01", "2025/12/01"},  {"令和7年12月1日", "2025/12/01"}, {"H31/04/30", "2019/04/30"},
      {"R1/05/01", "2019/05/01"},  {"令和1/05/01", "2019/05/01"},    {"R元/5/1", "2019/05/01"},
      {"h31.5.1", "2019/05/01"},   {"H32/1/1", "2020/01/01"},        {"２０２７．３．３１", "2027/03/31"},
      {"2027-3-31", "2027/03/31"}, {"20271231", "2027/12/31"},       {"Ｓ６３／１２／３１", "1988/12/31"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    frmZQ2* f = open();
    typeIntoBox(f->ImDSita, QString::fromUtf8(c.typed));
    EXPECT_EQ(f->ImDSita->text(), c.date);
    EXPECT_TRUE(boxes_.calls.empty());
    EXPECT_TRUE(saveAndClosePrintMenu(f));
    EXPECT_TRUE(boxes_.calls.empty());
    EXPECT_EQ(stored("SELECT \"車検\" FROM \"D下取\""), c.date);
    EXPECT_EQ(printItem(156), c.date);
    reopen();
    f = open();
    EXPECT_EQ(f->ImDSita->text(), c.date);
    EXPECT_FALSE(f->hasUnsavedChanges());
    reopen();
  }
}

// A text that names no day is refused on leaving with the message that
// shows the form to use, and stays in the box; "印刷(保存)" with it in the
// box says so again and stores nothing.
TEST_F(SheetTyped, InspectionTextsThatNameNoDayAreRefusedAndKept) {
  const char* refused[] = {"R元.5", "令和元.5", "元.5", "2027.3", "H31.4", "31/04/30", "2025/13/01", "あ"};
  frmZQ2* f = open();
  for (const char* t : refused) {
    SCOPED_TRACE(t);
    const QString text = QString::fromUtf8(t);
    expectRefusedAndKept(f, f->ImDSita, text, ZQSheet::dateRefusedMessage(text));
    EXPECT_TRUE(
        ZQSheet::dateRefusedMessage(text).contains(QStringLiteral("「R7/12/01」または「2025/12/01」")));
  }
  EXPECT_FALSE(QFile::exists(dir_.file("ZQData.vsg")));
  // An emptied box stores no date, without a word.
  typeIntoBox(f->ImDSita, "");
  EXPECT_TRUE(saveAndClosePrintMenu(f));
  EXPECT_TRUE(boxes_.calls.empty());
  EXPECT_EQ(stored("SELECT \"車検\" FROM \"D下取\""), "");
}

// The trade-in's model year: an era year is stored as its western year and
// prints without an era (item 153 empty), as a four-digit year does; a bare
// one- or two-digit year is kept as typed (Heisei in print); an empty box
// is 0; another text is refused with a message and kept.
TEST_F(SheetTyped, ModelYearsAreStoredAsTheYearTheyNameOrRefused) {
  const struct {
    const char* typed;
    const char* shown;
    int stored;
    const char* era;
  } cases[] = {
      {"R元", "2019", 2019, ""},    {"H31", "2019", 2019, ""},  {"平成31", "2019", 2019, ""},
      {"Ｒ７", "2025", 2025, ""},   {"2015", "2015", 2015, ""}, {"15", "15", 15, "平成"},
      {"15年", "15年", 15, "平成"}, {"", "", 0, "平成"},
  };
  frmZQ2* f = open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    typeIntoBox(f->Text3[5], QString::fromUtf8(c.typed));
    EXPECT_EQ(f->Text3[5]->text(), QString::fromUtf8(c.shown));
    EXPECT_TRUE(saveAndClosePrintMenu(f));
    EXPECT_TRUE(boxes_.calls.empty());
    EXPECT_EQ(stored("SELECT \"年式年\" FROM \"D下取\""), QString::number(c.stored));
    EXPECT_EQ(printItem(153), QString::fromUtf8(c.era));
    EXPECT_EQ(printItem(154), QString::number(c.stored));
    ASSERT_TRUE(activate(f));
  }
  for (const char* t : {"abc", "R元x", "123"}) {
    SCOPED_TRACE(t);
    const QString text = QString::fromUtf8(t);
    expectRefusedAndKept(f, f->Text3[5], text, ZQSheet::yearRefusedMessage(text));
  }
  // Reopened, the stored western year shows as it was stored.
  typeIntoBox(f->Text3[5], "R元");
  EXPECT_TRUE(saveAndClosePrintMenu(f));
  reopen();
  f = open();
  EXPECT_EQ(f->Text3[5]->text(), "2019");
}

// Ctrl+V on a selected cell of each grid, by key to the window: the
// clipboard's text goes in as typed and Enter would put it (one trailing
// line end dropped), the amount counts, a name cell takes its name; a text
// of several lines or cells is refused and nothing changes.
TEST_F(SheetTyped, CtrlVPastesIntoASelectedCellOfEachGrid) {
  frmZQ2* f = open();
  QClipboard* clip = QGuiApplication::clipboard();
  for (int gi = 0; gi < 3; ++gi) {
    SCOPED_TRACE(gi);
    grid::Grid* g = f->vsF[gi];
    clip->setText(QStringLiteral("ー１，５００\r\n"));
    selectCell(g, 1, 2);
    pressKey(g, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(g->text(1, 2), "ー１，５００");
    EXPECT_EQ(f->ImNM[kGrids[gi].box]->value(), -1500);
    expectTotalsAgree(f);
    EXPECT_EQ(QApplication::focusWidget(), g);  // left, as Enter leaves it

    clip->setText(QStringLiteral("寒冷地仕様\n"));
    selectCell(g, 1, 1);
    pressKey(g, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(g->text(1, 1), "寒冷地仕様");
    EXPECT_TRUE(boxes_.calls.empty());

    for (const QString& several : {QStringLiteral("1000\n2000"), QStringLiteral("ETC\t5000")}) {
      clip->setText(several);
      selectCell(g, 2, 2);
      const QString was = g->text(2, 2);
      pressKey(g, Qt::Key_V, Qt::ControlModifier);
      EXPECT_EQ(g->text(2, 2), was);
      ASSERT_EQ(boxes_.calls.size(), 1u);
      EXPECT_EQ(boxes_.calls[0].text, QString::fromUtf8(ZQSheet::kPasteRefused));
      boxes_.calls.clear();
      EXPECT_EQ(f->ImNM[kGrids[gi].box]->value(), -1500);
    }
  }
  // In an open editor Ctrl+V is the editor's own paste.
  clip->setText(QStringLiteral("700"));
  selectCell(f->vsF[1], 3, 2);
  ASSERT_NE(openEmptyEditor(f->vsF[1]), nullptr);
  pressKey(f->vsF[1], Qt::Key_V, Qt::ControlModifier);
  commitByEnter(f->vsF[1]);
  EXPECT_EQ(f->vsF[1]->text(3, 2), "700");
  EXPECT_EQ(f->ImNM[4]->value(), -800);

  EXPECT_TRUE(saveAndClosePrintMenu(f));
  EXPECT_EQ(stored("SELECT \"装備名1\" || '/' || \"装備金額1\" FROM \"D装備\""), "寒冷地仕様/-1500");
  EXPECT_EQ(stored("SELECT \"仕様金額1\" || '/' || \"仕様金額3\" FROM \"D仕様\""), "-1500/700");
  EXPECT_EQ(stored("SELECT \"加修名1\" || '/' || \"加修金額1\" FROM \"D加修\""), "寒冷地仕様/-1500");
}

}  // namespace
