// The list printer on paper: its margins kept on every side of the page it
// lays out, columns the list hides left off the paper, numbers and amounts
// at the right of their cells; and the margin boxes by key.
#include "printing/ModulePrnter.h"
#include "printing/PrintAll.h"
#include "input_support.h"
#include "printall_support.h"

#include "platform/clock.h"
#include "platform/grid.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using testing_support::PdfWord;
namespace ts = testing_support;

namespace {

constexpr double kPtPerMm = 72.0 / 25.4;

class PrintAllPaperTest : public ::testing::Test {
 protected:
  ts::TempProgramDir dir;
  ts::MsgBoxRecorder msgs;
  ts::DialogRecorder seams;

  void SetUp() override {
    clk::setNow(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    ts::printall::usePdfPrinter(seams, dir.file("list.pdf"));
  }
  void TearDown() override {
    forms::FormInstance<PrintAll>::unload();
    ts::flushDeletes();
    clk::reset();
  }
  PrintAll* openShown(const std::vector<int>& ids) {
    ts::printall::writeTitle(dir.file("TITL.DAT"), "登録一覧");
    ts::printall::writeList(dir.file("hyou.vsg"), ids);
    PrintAll* f = forms::FormInstance<PrintAll>::instance();
    f->load();
    EXPECT_TRUE(ts::activate(f));
    return f;
  }
  // A margin typed into its box over the box's whole text.
  static void typeMargin(PrintAll* f, int i, const QString& mm) {
    ts::clickOn(f->Text4[static_cast<size_t>(i)]);
    ts::pressKey(f, Qt::Key_A, Qt::ControlModifier);
    ts::typeText(f, mm);
  }
  ts::PdfText print(PrintAll* f) {
    ts::clickOn(f->PrintBtn);
    EXPECT_TRUE(msgs.calls.empty()) << (msgs.calls.empty() ? "" : msgs.calls[0].text.toStdString());
    return ts::readPdf(seams.filePath);
  }
};

const PdfWord* wordOn(const ts::PdfText& pdf, int page, const QString& text) {
  for (const PdfWord* w : pdf.on(page))
    if (w->text == text) return w;
  return nullptr;
}

// At 0, 6 and 20 mm on every side the header's date and the page number
// end at the right margin, the page number stands on the bottom margin, the
// title line starts at the top margin and the table at the left margin: all
// measured from the PDF printer's printable area, 3 mm inside the paper.
TEST_F(PrintAllPaperTest, MarginsAreKeptOnEverySide) {
  PrintAll* f = openShown({10001, 10002, 10003});
  const double paperW = 210 * kPtPerMm, paperH = 297 * kPtPerMm;
  const double edge = ModulePrnter::kPdfMarginMm * kPtPerMm;
  for (const int mm : {0, 6, 20}) {
    SCOPED_TRACE(std::to_string(mm) + " mm");
    for (int i = 0; i < 4; ++i) typeMargin(f, i, QString::number(mm));
    for (int i = 0; i < 4; ++i) ASSERT_EQ(f->margin(i), ModulePrnter::mmToTwipLong(mm));
    const ts::PdfText pdf = print(f);
    ASSERT_GE(pdf.pages, 1);
    const double left = edge + mm * kPtPerMm, top = edge + mm * kPtPerMm;
    const double right = paperW - edge - mm * kPtPerMm, bottom = paperH - edge - mm * kPtPerMm;

    const PdfWord* date = wordOn(pdf, 1, "8/12/14");
    const PdfWord* pageNo = wordOn(pdf, 1, "ページ");
    const PdfWord* corner = wordOn(pdf, 1, "伝票番号");
    const PdfWord* title = wordOn(pdf, 1, "登録一覧");
    ASSERT_NE(date, nullptr);
    ASSERT_NE(pageNo, nullptr) << "the page number is not on page 1";
    ASSERT_NE(corner, nullptr);
    ASSERT_NE(title, nullptr);
    // The page number is the word before "ページ" on its line.
    EXPECT_NE(wordOn(pdf, 1, "1"), nullptr);
    // Right: the date and the page number end at the right margin.
    EXPECT_NEAR(date->xMax, right, 1.5);
    EXPECT_NEAR(pageNo->xMax, right, 1.5);
    // Bottom: the page number's line ends on the bottom margin.
    EXPECT_LE(pageNo->yMax, bottom + 0.5);
    EXPECT_GE(pageNo->yMax, bottom - 5);
    // Top: the header starts at the top margin.
    EXPECT_GE(title->yMin, top - 0.5);
    EXPECT_LE(std::min(title->yMin, date->yMin), top + 20);
    // Left: the row-header column starts at the left margin (its heading
    // stands in the middle of it).
    const double colW = f->vsF->model()->colWidth(0) / 20.0;
    EXPECT_NEAR((corner->xMin + corner->xMax) / 2 - colW / 2, left, 1.0);
    // Nothing of any page leaves the margins.
    for (const PdfWord& w : pdf.words) {
      EXPECT_GE(w.xMin, left - 0.5) << w.text.toStdString();
      EXPECT_LE(w.xMax, right + 0.5) << w.text.toStdString();
      EXPECT_GE(w.yMin, top - 0.5) << w.text.toStdString();
      EXPECT_LE(w.yMax, bottom + 0.5) << w.text.toStdString();
    }
  }
}

// The list's hidden number column (伝票ID) is not printed and makes no
// page of its own; an amount or number stands at the right of its cell,
// other texts at the left.
TEST_F(PrintAllPaperTest, HiddenColumnsStayOffAndAmountsStandRight) {
  std::vector<int> ids;
  for (int i = 0; i < 10; ++i) ids.push_back(10001 + i);
  PrintAll* f = openShown(ids);
  const QStringList headers = ts::printall::listHeaders();
  const int amount = static_cast<int>(headers.indexOf("見積合計"));
  const int venue = static_cast<int>(headers.indexOf("会場名"));
  f->vsF->setText(1, amount, "77");
  f->vsF->setText(2, venue, "会場ＢＢＢＢＢ");
  const ts::PdfText pdf = print(f);
  ASSERT_GE(pdf.pages, 1);
  for (const PdfWord& w : pdf.words) EXPECT_NE(w.text, "伝票ID") << "page " << w.page;
  // Every page shows a column of the list besides the row headers.
  for (int p = 1; p <= pdf.pages; ++p) {
    bool column = false;
    for (const PdfWord* w : pdf.on(p))
      column = column || (headers.contains(w->text) && w->text != "伝票番号" && w->text != "伝票ID");
    EXPECT_TRUE(column) << "page " << p << " holds the row headers only";
  }
  // Amounts of different lengths end at one x; texts start at one x.
  const auto first = [&](const QString& t) {
    for (const PdfWord& w : pdf.words)
      if (w.text == t) return w;
    ADD_FAILURE() << "not printed: " << t.toStdString();
    return PdfWord{};
  };
  const PdfWord shortAmount = first("77"), longAmount = first("1,650,000");
  EXPECT_EQ(shortAmount.page, longAmount.page);
  EXPECT_NEAR(shortAmount.xMax, longAmount.xMax, 1.0);
  EXPECT_GT(shortAmount.xMin - longAmount.xMin, 10);
  const PdfWord shortText = first("会場Ａ"), longText = first("会場ＢＢＢＢＢ");
  EXPECT_NEAR(shortText.xMin, longText.xMin, 1.0);
}

// A key that would make a margin the box refuses changes nothing: text,
// caret and selection stay, so the next key replaces the selection and the
// box always shows the margin in use. Decimals from 0 to 100 are taken.
TEST_F(PrintAllPaperTest, RefusedKeysInAMarginBoxChangeNothing) {
  PrintAll* f = openShown({10001});
  QLineEdit* box = f->Text4[0];
  typeMargin(f, 0, "8");
  ASSERT_EQ(box->text(), "8");
  ts::pressKey(f, Qt::Key_A, Qt::ControlModifier);
  ASSERT_EQ(box->selectedText(), "8");
  ts::typeText(f, "-");  // "-" is no margin
  EXPECT_EQ(box->text(), "8");
  EXPECT_EQ(box->selectedText(), "8");
  EXPECT_EQ(f->margin(0), ModulePrnter::mmToTwipLong(8));
  ts::typeText(f, "5");  // replaces the selected 8
  EXPECT_EQ(box->text(), "5");
  EXPECT_EQ(f->margin(0), ModulePrnter::mmToTwipLong(5));

  const struct {
    const char* keys;
    const char* shown;
    double mm;
  } cases[] = {
      {"1,5", "15", 15},  // the comma refused, the 5 follows the 1
      // (each case types over the whole of the last one: "abc" keeps "0")
      {"12.5", "12.5", 12.5},
      {"100", "100", 100},
      {"1001", "100", 100},
      {"0", "0", 0},
      {"abc", "0", 0},
      {"7x", "7", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    typeMargin(f, 1, c.keys);
    EXPECT_EQ(f->Text4[1]->text(), QString::fromUtf8(c.shown));
    EXPECT_EQ(f->margin(1), ModulePrnter::mmToTwipLong(c.mm));
  }
  // The comma changes nothing, not even where the caret stands.
  typeMargin(f, 2, "1");
  ts::typeText(f, ",");
  EXPECT_EQ(f->Text4[2]->text(), "1");
  EXPECT_EQ(f->Text4[2]->cursorPosition(), 1);
  // A paste the box refuses changes nothing either.
  ts::pressKey(f, Qt::Key_A, Qt::ControlModifier);
  QApplication::clipboard()->setText("-3");
  ts::pressKey(f, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(f->Text4[2]->text(), "1");
  EXPECT_EQ(f->Text4[2]->selectedText(), "1");
  EXPECT_TRUE(msgs.calls.empty());
}

// Escape and then Enter never discards the changed grid: the question's
// default button is いいえ. はい by a click then closes.
TEST_F(PrintAllPaperTest, EscapeThenEnterKeepsTheChangedGrid) {
  PrintAll* f = openShown({3, 1, 2});
  QPointer<PrintAll> guard(f);
  ui::setMsgBoxHandler({});  // the real box
  f->vsF->setCurrent(1, 3);
  ts::clickOn(f->Command9);  // 列削除
  const int cols = f->vsF->cols();
  QString asked;
  bool noIsDefault = false;
  {
    ts::ModalDriver box(ts::modalOf<QMessageBox>, [&](QMessageBox* b) {
      asked = b->text();
      noIsDefault = b->defaultButton() == b->button(QMessageBox::No);
      ts::pressKey(b, Qt::Key_Return);
    });
    ts::pressKey(f, Qt::Key_Escape);
    ASSERT_TRUE(box.seen());
  }
  EXPECT_EQ(asked, QString::fromUtf8(forms::Form::kUnsavedQuestion));
  EXPECT_TRUE(noIsDefault);
  ASSERT_TRUE(guard && !guard->isUnloaded());
  EXPECT_EQ(f->vsF->cols(), cols);
  {
    ts::MessageBoxAnswerer answers({{QMessageBox::Yes, false}});
    ts::pressKey(f, Qt::Key_Escape);
    EXPECT_EQ(answers.asked.size(), 1);
  }
  ts::flushDeletes();
  EXPECT_TRUE(!guard || guard->isUnloaded());
}

// A name typed without an extension in the PDF save dialog is written with
// ".pdf"; when that name is taken, the message box asks first: いいえ (by
// key) leaves the file as it was, はい (by a click) replaces it. A name with
// an extension is written as chosen.
TEST_F(PrintAllPaperTest, PdfNameWithoutExtensionGetsPdf) {
  PrintAll* f = openShown({10001});
  seams.filePath = dir.file("一覧");
  print(f);
  EXPECT_FALSE(QFile::exists(dir.file("一覧")));
  ASSERT_TRUE(QFile::exists(dir.file("一覧.pdf")));
  EXPECT_GE(ts::pdfPageCount(dir.file("一覧.pdf")), 1);

  ui::setMsgBoxHandler({});  // the real box
  ts::writeFile(dir.file("一覧.pdf"), "old");
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "はい by mouse" : "いいえ by key");
    ts::MessageBoxAnswerer answers({{yes ? QMessageBox::Yes : QMessageBox::No, !yes}});
    ts::clickOn(f->PrintBtn);
    ASSERT_EQ(answers.asked.size(), 1);
    EXPECT_EQ(answers.asked[0], "一覧.pdf は既にあります。\r\n置き換えますか？");
    if (yes) {
      EXPECT_GE(ts::pdfPageCount(dir.file("一覧.pdf")), 1);
    } else {
      EXPECT_EQ(ts::fileBytes(dir.file("一覧.pdf")), "old");
    }
    EXPECT_FALSE(QFile::exists(dir.file("一覧")));
  }
  // An extension of the user's own stays.
  seams.filePath = dir.file("一覧.dat");
  {
    ts::MessageBoxAnswerer none({});
    ts::clickOn(f->PrintBtn);
  }
  EXPECT_GE(ts::pdfPageCount(dir.file("一覧.dat")), 1);
  EXPECT_FALSE(QFile::exists(dir.file("一覧.dat.pdf")));
}

// A cell's editor is read by the column it edits.
TEST_F(PrintAllPaperTest, ACellsEditorIsNamedByItsColumn) {
  PrintAll* f = openShown({10001, 10002});
  grid::Grid* g = f->vsF;
  const int venue = static_cast<int>(ts::printall::listHeaders().indexOf("会場名"));
  ts::clickOn(g->viewport(), g->visualRect(g->model()->index(1, venue)).center());
  ts::pressKey(f, Qt::Key_F2);
  QWidget* editor = QApplication::focusWidget();
  ASSERT_TRUE(editor && g->viewport()->isAncestorOf(editor));
  EXPECT_EQ(ts::nameOf(editor), "会場名");
  ts::pressKey(f, Qt::Key_Escape);
}

}  // namespace
