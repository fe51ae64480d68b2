// The list printer: loading the two hand-off files, the margin boxes, the
// orientation, printing the list as a table to PDF, and refusing missing or
// damaged files and failed prints.
#include "printing/PrintAll.h"
#include "printing/ModulePrnter.h"
#include "printing/PrinterSetup.h"
#include "printall_support.h"
#include "input_support.h"

#include "platform/clock.h"
#include "platform/grid.h"
#include "platform/controls.h"
#include "platform/twips.h"

#include <QApplication>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <map>
#include <set>

using testing_support::PdfWord;
namespace ts = testing_support;

namespace {

class PrintAllTest : public ::testing::Test {
 protected:
  ts::TempProgramDir dir;
  ts::MsgBoxRecorder msgs;
  testing_support::DialogRecorder seams;

  void SetUp() override {
    clk::setNow(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    testing_support::printall::usePdfPrinter(seams, dir.file("list.pdf"));
  }
  void TearDown() override {
    forms::FormInstance<PrintAll>::unload();
    testing_support::flushDeletes();
    clk::reset();
  }
  PrintAll* open() {
    PrintAll* f = forms::FormInstance<PrintAll>::instance();
    f->load();
    return f;
  }
  template <class T>
  T* child(PrintAll* f, const QString& name) {
    T* w = f->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  void click(PrintAll* f, const char* name) { child<QPushButton>(f, name)->click(); }
};

TEST_F(PrintAllTest, LoadsTheHandOffFiles) {
  testing_support::printall::writeTitle(dir.file("TITL.DAT"), "ZQ登録一覧表");
  testing_support::printall::writeList(dir.file("hyou.vsg"), {3, 1, 2});
  PrintAll* f = open();
  ASSERT_FALSE(f->isUnloaded());
  EXPECT_EQ(f->windowTitle(), "一覧表印刷の編集と印刷");
  EXPECT_EQ(f->Text3->text(), "ZQ登録一覧表");
  EXPECT_EQ(ModuleSpread::SpreadPrn.JobName, "一覧表の印刷");
  EXPECT_EQ(f->vsF->rows(), 4);
  EXPECT_EQ(f->vsF->cols(), 23);
  EXPECT_EQ(f->vsF->text(1, 0), "3");
  EXPECT_EQ(f->vsF->model()->fixedCols(), 1);
  EXPECT_TRUE(f->vsF->model()->colHidden(20));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f->Text4[i]->text(), "6");
    EXPECT_EQ(f->VScroll1[i]->value(), 6);
    EXPECT_EQ(f->margin(i), 340);
  }
  for (int i = 1; i <= 6; ++i) EXPECT_TRUE(child<QCheckBox>(f, QString("Chk%1").arg(i))->isChecked());
  EXPECT_FALSE(f->AbortDialogChk->isVisible());
  // Columns are sized to their widest text: the long header is wider than
  // the short one.
  EXPECT_GT(f->vsF->model()->colWidth(15), f->vsF->model()->colWidth(2));
  EXPECT_TRUE(msgs.calls.empty());
  // Both files stay as they were.
  EXPECT_TRUE(QFile::exists(dir.file("TITL.DAT")));
  EXPECT_TRUE(QFile::exists(dir.file("hyou.vsg")));
}

TEST_F(PrintAllTest, TitleWithoutTitleFile) {
  testing_support::printall::writeList(dir.file("hyou.vsg"), {1});
  EXPECT_EQ(open()->Text3->text(), "一覧表印刷");
}

// A list file that is missing, of another format or version, or damaged:
// the message shows and the form never opens.
TEST_F(PrintAllTest, MissingOrDamagedListIsRefused) {
  testing_support::printall::writeList(dir.file("good.vsg"), {1, 2, 3});
  QFile good(dir.file("good.vsg"));
  ASSERT_TRUE(good.open(QIODevice::ReadOnly));
  const QByteArray bytes = good.readAll();
  QByteArray otherVersion = bytes;
  otherVersion.replace("LOTSCOPE-GRID 3 ", "LOTSCOPE-GRID 9 ");
  // A well-formed grid file without columns.
  const QString noColsPath = dir.file("nocols.vsg");
  {
    grid::GridModel noCols;
    noCols.setSize(3, 0);
    ASSERT_TRUE(grid::saveGrid(noCols, noColsPath));
  }
  const QByteArray noColumns = ts::fileBytes(noColsPath);
  ASSERT_FALSE(noColumns.isEmpty());
  const struct {
    const char* name;
    std::optional<QByteArray> content;  // nullopt: no file
  } cases[] = {
      {"missing", std::nullopt},       {"other format", QByteArray("VSFlexGrid binary\r\n\x01\x02")},
      {"other version", otherVersion}, {"truncated", bytes.left(bytes.size() / 2)},
      {"empty", QByteArray()},         {"no columns", noColumns},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(dir.file("hyou.vsg"));
    if (c.content) {
      QFile out(dir.file("hyou.vsg"));
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(*c.content);
    }
    msgs.calls.clear();
    PrintAll* f = forms::FormInstance<PrintAll>::instance();
    EXPECT_EQ(f->showModal(), QDialog::Rejected);
    ASSERT_EQ(msgs.calls.size(), 1u);
    EXPECT_TRUE(msgs.calls[0].text.startsWith("印刷データがありません。"));
    // A file that is there but cannot be used is named, by its name alone.
    if (c.content) {
      EXPECT_TRUE(msgs.calls[0].text.endsWith("hyou.vsg")) << msgs.calls[0].text.toStdString();
      EXPECT_FALSE(msgs.calls[0].text.contains(dir.path())) << msgs.calls[0].text.toStdString();
    }
    EXPECT_EQ(msgs.calls[0].icon, ui::vbCritical);
    EXPECT_FALSE(forms::FormInstance<PrintAll>::exists());
    testing_support::flushDeletes();
  }
}

TEST_F(PrintAllTest, MarginBoxes) {
  testing_support::printall::writeList(dir.file("hyou.vsg"), {1});
  PrintAll* f = open();
  const struct {
    const char* typed;
    const char* shown;  // the box afterwards
    int spinner;
    int twips;
  } cases[] = {
      {"5", "5", 5, 284},   {"15", "15", 15, 850},     {"10", "10", 10, 567}, {"5.5", "5.5", 6, 312},
      {"0", "0", 0, 0},     {"100", "100", 100, 5670}, {"-5", "6", 6, 340},   {"101", "6", 6, 340},
      {"abc", "6", 6, 340}, {"1,5", "6", 6, 340},      {"", "", 0, 0},        {"  ", "  ", 0, 0},
  };
  for (int i = 0; i < 4; ++i) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.typed) + " in box " + std::to_string(i));
      f->Text4[i]->setText("6");
      f->Text4[i]->setText(QString::fromUtf8(c.typed));
      EXPECT_EQ(f->Text4[i]->text(), QString::fromUtf8(c.shown));
      EXPECT_EQ(f->VScroll1[i]->value(), c.spinner);
      EXPECT_EQ(f->margin(i), c.twips);
    }
  }
  // Typed key by key, and through the spin control.
  ASSERT_TRUE(testing_support::activate(f));
  f->Text4[0]->clear();
  testing_support::clickOn(f->Text4[0]);
  testing_support::typeText(f, "12");
  EXPECT_EQ(f->margin(0), 680);
  testing_support::typeText(f, "3");  // 123: refused, the box keeps 12
  EXPECT_EQ(f->Text4[0]->text(), "12");
  EXPECT_EQ(f->margin(0), 680);
  // Up and Down in the box step its spinner.
  testing_support::pressKey(f, Qt::Key_Up);
  EXPECT_EQ(f->Text4[0]->text(), "13");
  EXPECT_EQ(f->margin(0), 737);
  testing_support::pressKey(f, Qt::Key_Down);
  testing_support::pressKey(f, Qt::Key_Down);
  EXPECT_EQ(f->Text4[0]->text(), "11");
  f->Text4[1]->clear();
  testing_support::clickOn(f->Text4[1]);
  testing_support::typeText(f, "5.5");
  EXPECT_EQ(f->Text4[1]->text(), "5.5");
  EXPECT_EQ(f->VScroll1[1]->value(), 6);
  EXPECT_EQ(f->margin(1), 312);
  f->VScroll1[3]->setValue(10);
  EXPECT_EQ(f->Text4[3]->text(), "10");
  EXPECT_EQ(f->margin(3), 567);
  // An emptied box is the last margin text: refused text brings it back
  // empty, and the margin stays 0.
  f->Text4[2]->clear();
  EXPECT_EQ(f->VScroll1[2]->value(), 0);
  EXPECT_EQ(f->margin(2), 0);
  f->Text4[2]->setText("abc");
  EXPECT_EQ(f->Text4[2]->text(), "");
  EXPECT_EQ(f->VScroll1[2]->value(), 0);
  EXPECT_EQ(f->margin(2), 0);
}

// The left and top margin boxes emptied by the user's keys: the list prints
// 6 mm further left and higher than with the loaded 6 mm, that is at 0 mm.
TEST_F(PrintAllTest, EmptiedMarginPrintsAtZero) {
  testing_support::printall::writeList(dir.file("hyou.vsg"), {10001, 10002});
  PrintAll* f = open();
  f->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
  const auto corner = [&] {
    // The top left cell: the column header of the row-header column.
    const auto pdf = testing_support::readPdf(seams.filePath);
    for (const PdfWord& w : pdf.words)
      if (w.page == 1 && w.text == "伝票番号") return std::make_pair(w.xMin, w.yMin);
    ADD_FAILURE() << "no column header";
    return std::make_pair(0.0, 0.0);
  };
  click(f, "PrintBtn");
  ASSERT_TRUE(msgs.calls.empty());
  const auto at6 = corner();

  for (int i : {0, 1}) {
    ts::clickOn(f->Text4[i]);
    ts::pressKey(f, Qt::Key_End);
    ts::pressKey(f, Qt::Key_Backspace);
    EXPECT_EQ(f->Text4[i]->text(), "");
    EXPECT_EQ(f->VScroll1[i]->value(), 0);
  }
  click(f, "PrintBtn");
  ASSERT_TRUE(msgs.calls.empty());
  const auto at0 = corner();
  const double sixMm = 340 / 20.0;  // points
  EXPECT_NEAR(at6.first - at0.first, sixMm, 0.5);
  EXPECT_NEAR(at6.second - at0.second, sixMm, 0.5);
  // The right and bottom margins stay 6 mm.
  EXPECT_EQ(f->margin(2), 340);
  EXPECT_EQ(f->margin(3), 340);
}

TEST_F(PrintAllTest, PaperIconFollowsTheSharedOrientation) {
  testing_support::printall::writeList(dir.file("hyou.vsg"), {1});
  PrintAll* f = open();
  const twips::Rect design = twips::geometry(f->ImF);
  f->pf_YoushiHoukouDisp();  // orientation 0: the design state stays
  EXPECT_EQ(twips::geometry(f->ImF).width, design.width);
  EXPECT_EQ(f->Label1->text(), "");
  ModulePrnter::PrnSettei.Orientation = 2;
  f->pf_YoushiHoukouDisp();
  EXPECT_EQ(twips::geometry(f->ImF).width, 1935);
  EXPECT_EQ(twips::geometry(f->ImF).height, 1515);
  EXPECT_EQ(f->Label1->text(), "用紙方向：横");
  ModulePrnter::PrnSettei.Orientation = 1;
  f->pf_YoushiHoukouDisp();
  EXPECT_EQ(twips::geometry(f->ImF).width, 1515);
  EXPECT_EQ(twips::geometry(f->ImF).height, 1935);
  EXPECT_EQ(f->Label1->text(), "用紙方向：縦");
  // Either way the icon stands whole inside its frame.
  for (int16_t o : {1, 2}) {
    ModulePrnter::PrnSettei.Orientation = o;
    f->pf_YoushiHoukouDisp();
    const QWidget* frame = f->ImF->parentWidget();
    EXPECT_LT(f->ImF->geometry().bottom(), frame->height() - 2) << o;
    EXPECT_LT(f->ImF->geometry().right(), frame->width() - 2) << o;
  }

  // "プリンター設定": landscape chosen in the dialog is shared and shown.
  seams.printerAnswer = [](QPrinter* p) {
    p->setPageOrientation(QPageLayout::Landscape);
    return true;
  };
  {
    ts::ModalDriver setup(ts::modalOf<PrinterSetupDialog>, [](PrinterSetupDialog* d) {
      ts::clickOn(d->cmdPaper);
      ts::pressKey(d, Qt::Key_Return);
    });
    click(f, "Command1");
    EXPECT_TRUE(setup.seen());
  }
  EXPECT_EQ(seams.printerCalls, 1);
  EXPECT_EQ(f->LabelPrinter->text(), "PDF");
  EXPECT_EQ(ModulePrnter::PrnSettei.Orientation, 2);
  EXPECT_EQ(f->Label1->text(), "用紙方向：横");
  // The printer list offers the PDF entry.
  EXPECT_TRUE(ModulePrnter::printerNames().contains("PDF"));
}

// A list of 1,000 estimates printed through the form: every page across
// carries the row headers, every estimate once per page across in list
// order, the header and footer on every page, and no row cut.
TEST_F(PrintAllTest, PrintsAThousandRowsToPdf) {
  std::vector<int> ids;
  for (int i = 0; i < 1000; ++i) ids.push_back(10000 + (i * 7919) % 1000);  // not in number order
  testing_support::printall::writeTitle(dir.file("TITL.DAT"), "ZQ登録一覧表");
  testing_support::printall::writeList(dir.file("hyou.vsg"), ids);
  PrintAll* f = open();
  // A pinned font, chosen through the font command.
  seams.font = QFont("IPAGothic", 9);
  click(f, "Command5");
  click(f, "PrintBtn");
  ASSERT_TRUE(msgs.calls.empty()) << msgs.calls[0].text.toStdString();
  ASSERT_EQ(seams.fileCalls.size(), 1u);
  EXPECT_EQ(seams.fileCalls[0].dir, ui::proposedSavePath("一覧表_20261214.pdf"));
  const auto pdf = testing_support::readPdf(seams.filePath);
  ASSERT_GT(pdf.pages, 2);
  EXPECT_TRUE(QDir(dir.path())
                  .entryList(QStringList() << ".*partial*"
                                           << ".list.pdf*",
                             QDir::Hidden | QDir::Files)
                  .isEmpty());

  // The row-header column: left margin (6 mm) plus the PDF entry's 3 mm,
  // as wide as column 0.
  const double k = 1.0 / 20;  // points per twip
  const double colLeft = (340 + ModulePrnter::puf_MmToTwip(3)) * k;
  const double colRight = colLeft + f->vsF->model()->colWidth(0) * k;
  auto isRowHeader = [&](const PdfWord& w) { return w.xMin >= colLeft - 2 && w.xMax <= colRight + 2; };
  auto numbersOn = [&](int page) {
    std::vector<int> out;
    for (const PdfWord* w : pdf.on(page)) {
      bool ok = false;
      const int n = w->text.toInt(&ok);
      if (ok && n >= 10000 && n < 11000 && isRowHeader(*w)) out.push_back(n);
    }
    return out;
  };
  // Pages across: page 1 and the next page that starts the same rows.
  const auto first = numbersOn(1);
  ASSERT_FALSE(first.empty());
  int across = 1;
  while (across < pdf.pages && numbersOn(across + 1) == first) ++across;
  ASSERT_LT(across, pdf.pages);
  ASSERT_GE(across, 2) << "the 23 columns should not fit across one portrait page";
  ASSERT_EQ(pdf.pages % across, 0);
  for (int a = 0; a < across; ++a) {
    SCOPED_TRACE("page across " + std::to_string(a + 1));
    std::vector<int> seen;
    for (int p = a + 1; p <= pdf.pages; p += across) {
      const auto n = numbersOn(p);
      seen.insert(seen.end(), n.begin(), n.end());
    }
    EXPECT_EQ(seen, ids);  // each exactly once, in list order, none missing
  }

  // Header and footer on every page; the page numbers run 1..n, and the
  // footer's line holds nothing else.
  for (int p = 1; p <= pdf.pages; ++p) {
    SCOPED_TRACE("page " + std::to_string(p));
    double bodyTop = 1e9;
    for (const PdfWord* w : pdf.on(p))
      if (w->text == "伝票番号") bodyTop = std::min(bodyTop, w->yMin);
    // Text runs in the synthesised bold fonts come out as separate words:
    // the header and footer are compared without the word breaks.
    QString top;
    const PdfWord* pageWord = nullptr;
    for (const PdfWord* w : pdf.on(p)) {
      if (w->yMax < bodyTop) top += w->text;
      if (w->text.endsWith("ページ")) {
        EXPECT_EQ(pageWord, nullptr);
        pageWord = w;
      }
    }
    EXPECT_EQ(top, "ZQ登録一覧表作成日R8/12/14");
    ASSERT_NE(pageWord, nullptr);
    QString footer;
    for (const PdfWord* w : pdf.on(p)) {
      if (std::abs(w->yMax - pageWord->yMax) < 2) {
        footer += w->text;
      } else {
        EXPECT_LE(w->yMax, pageWord->yMin + 0.5) << w->text.toStdString();
      }
    }
    EXPECT_EQ(footer, QString("%1ページ").arg(p));
  }

  // No row is cut: each row's car-name cell stands on the same page and
  // line as its row header, and nothing reaches into the footer.
  std::map<std::pair<int, int>, double> headerY;  // (page, id) -> y
  for (const PdfWord& w : pdf.words) {
    bool ok = false;
    const int n = w.text.toInt(&ok);
    if (ok && isRowHeader(w)) headerY[{w.page, n}] = w.yMin;
  }
  int carCells = 0;
  for (const PdfWord& w : pdf.words) {
    if (!w.text.startsWith("車1")) continue;
    ++carCells;
    const int id = w.text.mid(1).toInt();
    const auto it = headerY.find({w.page, id});
    ASSERT_NE(it, headerY.end()) << w.text.toStdString() << " on page " << w.page;
    EXPECT_NEAR(it->second, w.yMin, 2.0);
  }
  EXPECT_EQ(carCells, 1000);
  // The list's hidden number column is not printed.
  EXPECT_TRUE(
      std::none_of(pdf.words.begin(), pdf.words.end(), [](const PdfWord& w) { return w.text == "伝票ID"; }));
  // The printed sheet took the grid's font.
  EXPECT_EQ(f->SS.fontName, "IPAGothic");
  EXPECT_EQ(f->SS.fontSize, 9);
}

// The title prints as the literal text it is, with no header code read in
// it; the switches decide the column and row headers.
TEST_F(PrintAllTest, TitleIsLiteralAndSwitchesDecideHeaders) {
  testing_support::printall::writeList(dir.file("hyou.vsg"), {10001, 10002});
  PrintAll* f = open();
  f->Text3->setText("  /p/n/fz\"40\"/f1表題  ");
  child<QCheckBox>(f, "Chk1")->setChecked(false);  // no column headers
  click(f, "PrintBtn");
  ASSERT_TRUE(msgs.calls.empty());
  auto pdf = testing_support::readPdf(seams.filePath);
  QStringList texts;
  for (const PdfWord& w : pdf.words) texts << w.text;
  // Every page's header holds the trimmed title as it was typed.
  for (int p = 1; p <= pdf.pages; ++p) {
    QString page;
    for (const PdfWord* w : pdf.on(p)) page += w->text;
    EXPECT_TRUE(page.startsWith("/p/n/fz\"40\"/f1表題作成日R8/12/14")) << page.toStdString();
  }
  EXPECT_FALSE(texts.contains("伝票番号"));
  EXPECT_TRUE(texts.contains("10001"));

  child<QCheckBox>(f, "Chk1")->setChecked(true);
  child<QCheckBox>(f, "Chk2")->setChecked(false);  // no row headers
  click(f, "PrintBtn");
  pdf = testing_support::readPdf(seams.filePath);
  texts.clear();
  for (const PdfWord& w : pdf.words) texts << w.text;
  EXPECT_TRUE(texts.contains("伝票番号") == false);  // column 0 is the row header column
  EXPECT_TRUE(texts.contains("開催日"));
}

// Lists at the edges: no estimate, cells of 2,000 characters, a row taller
// than the page.
TEST_F(PrintAllTest, PrintsEdgeLists) {
  testing_support::printall::writeList(dir.file("hyou.vsg"), {});
  PrintAll* f = open();
  click(f, "PrintBtn");
  ASSERT_TRUE(msgs.calls.empty());
  auto pdf = testing_support::readPdf(seams.filePath);
  EXPECT_EQ(pdf.pages, 1);

  f->vsF->setText(1, 0, "10001");
  f->vsF->setText(1, 5, QString(2000, QChar(u'長')));
  f->vsF->setColWidth(5, 200000);
  f->vsF->setRowHeight(1, 40000);
  click(f, "PrintBtn");
  ASSERT_TRUE(msgs.calls.empty());
  pdf = testing_support::readPdf(seams.filePath);
  EXPECT_GE(pdf.pages, 2);
  for (const PdfWord& w : pdf.words) EXPECT_LE(w.yMax, pdf.pageHeight);
}

// A print that fails says so, leaves no document and keeps the form.
TEST_F(PrintAllTest, PrintFailureLeavesNothing) {
  testing_support::printall::writeList(dir.file("hyou.vsg"), {1, 2});
  PrintAll* f = open();
  const struct {
    const char* name;
    QString target;
  } cases[] = {
      {"folder missing", dir.file("nowhere/list.pdf")},
      {"target is a folder", dir.file("afolder")},
  };
  QDir(dir.path()).mkdir("afolder");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    msgs.calls.clear();
    seams.filePath = c.target;
    click(f, "PrintBtn");
    ASSERT_EQ(msgs.calls.size(), 1u);
    EXPECT_EQ(msgs.calls[0].text,
              "何かの原因で、印刷エラーが発生しました。\n印刷が出来なかった場合再度実行してみてください");
    EXPECT_EQ(msgs.calls[0].icon, ui::vbExclamation);
    EXPECT_FALSE(f->isUnloaded());
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList() << "hyou.vsg");
  }
  // Cancelling the save dialog prints nothing and says nothing.
  msgs.calls.clear();
  seams.filePath.clear();
  click(f, "PrintBtn");
  EXPECT_TRUE(msgs.calls.empty());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList() << "hyou.vsg");
}

// ----------------------------------------------------------- grid editing

// A grid whose cells name their origin: "r<row>c<col>"; column c is
// 1000 + c twips wide and column 4 is hidden.
void writeOriginGrid(const QString& path) {
  grid::GridModel m;
  m.setSize(5, 7);
  m.setFixedRows(1);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 7; ++c) m.setText(r, c, QString("r%1c%2").arg(r).arg(c));
  m.setColHidden(4, true);
  ASSERT_TRUE(grid::saveGrid(m, path));
}

TEST_F(PrintAllTest, EditingCommands) {
  writeOriginGrid(dir.file("hyou.vsg"));
  enum Op { InsCol, DelCol, Move, InsRow, DelRow, MoveNoSource };
  const struct {
    const char* name;
    Op op;
    int row, col;           // current cell
    int source;             // move source column (set with "移動元設定" from row 1)
    std::vector<int> cols;  // origin of each column after (-1: new)
    std::vector<int> rows;  // origin of each row after (-1: new)
    int messages;
  } cases[] = {
      {"insert column at 3", InsCol, 1, 3, 0, {0, 1, 2, -1, 3, 4, 5, 6}, {0, 1, 2, 3, 4}, 0},
      {"delete column 3", DelCol, 1, 3, 0, {0, 1, 2, 4, 5, 6}, {0, 1, 2, 3, 4}, 0},
      {"delete the last column", DelCol, 1, 6, 0, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4}, 0},
      {"move 2 to 5", Move, 2, 5, 2, {0, 1, 3, 4, 5, 2, 6}, {0, 1, 2, 3, 4}, 0},
      {"move 5 to 1", Move, 3, 1, 5, {0, 5, 1, 2, 3, 4, 6}, {0, 1, 2, 3, 4}, 0},
      {"move the hidden 4 to 6", Move, 1, 6, 4, {0, 1, 2, 3, 5, 6, 4}, {0, 1, 2, 3, 4}, 0},
      {"move onto itself", Move, 1, 3, 3, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4}, 0},
      {"move from the fixed column", Move, 1, 3, 0, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4}, 1},
      {"move without a source", MoveNoSource, 1, 3, 0, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4}, 1},
      {"insert row at 2", InsRow, 2, 1, 0, {0, 1, 2, 3, 4, 5, 6}, {0, 1, -1, 2, 3, 4}, 0},
      {"delete row 2", DelRow, 2, 1, 0, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 3, 4}, 0},
      {"delete the last row", DelRow, 4, 1, 0, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3}, 0},
      {"no current cell: insert", InsCol, -1, -1, 0, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4}, 0},
      {"no current cell: delete row", DelRow, -1, -1, 0, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    forms::FormInstance<PrintAll>::unload();
    testing_support::flushDeletes();
    PrintAll* f = open();
    grid::Grid* g = f->vsF;
    for (int col = 0; col < 7; ++col) g->setColWidth(col, 1000 + col);
    msgs.calls.clear();
    if (c.op == Move) {
      g->setCurrent(1, c.source);
      if (c.source == 0) f->Text16->setText("0");  // the fixed column, never current
      click(f, "Command13");
      EXPECT_EQ(f->m_MoveSet, 1);
      if (c.source == 0) f->Text16->setText("0");
    }
    g->setCurrent(c.row, c.col);
    const char* button = c.op == InsCol   ? "Command10"
                         : c.op == DelCol ? "Command9"
                         : c.op == InsRow ? "Command12"
                         : c.op == DelRow ? "Command11"
                                          : "Command7";
    click(f, button);
    EXPECT_EQ(static_cast<int>(msgs.calls.size()), c.messages);
    ASSERT_EQ(g->cols(), static_cast<int>(c.cols.size()));
    ASSERT_EQ(g->rows(), static_cast<int>(c.rows.size()));
    for (int col = 0; col < g->cols(); ++col) {
      const int o = c.cols[static_cast<size_t>(col)];
      const int or1 = c.rows[1];
      EXPECT_EQ(g->text(0, col), o < 0 ? QString() : QString("r0c%1").arg(o)) << "column " << col;
      if (or1 >= 0) {
        EXPECT_EQ(g->text(1, col), o < 0 ? QString() : QString("r%1c%2").arg(or1).arg(o));
      }
      EXPECT_EQ(g->model()->colWidth(col), o < 0 ? -1 : 1000 + o) << "width of column " << col;
      EXPECT_EQ(g->model()->colHidden(col), o == 4) << "hidden column " << col;
      EXPECT_EQ(g->isColumnHidden(col), o == 4 || col == 0) << "view column " << col;
    }
    for (int r = 0; r < g->rows(); ++r) {
      const int o = c.rows[static_cast<size_t>(r)];
      EXPECT_EQ(g->text(r, 1), o < 0 ? QString() : QString("r%1c%2").arg(o).arg(c.cols[1])) << "row " << r;
    }
    if (c.op == Move && c.messages == 0) {
      EXPECT_EQ(f->m_MoveSet, 0);
    }
  }
}

// The two-step move: a second move needs a second source; a source that
// the grid no longer has shows the message and changes nothing.
TEST_F(PrintAllTest, MoveNeedsAnExistingSource) {
  writeOriginGrid(dir.file("hyou.vsg"));
  PrintAll* f = open();
  grid::Grid* g = f->vsF;
  g->setCurrent(1, 2);
  click(f, "Command13");
  g->setCurrent(1, 5);
  click(f, "Command7");
  EXPECT_EQ(g->text(0, 5), "r0c2");
  EXPECT_TRUE(msgs.calls.empty());
  click(f, "Command7");  // no new source
  ASSERT_EQ(msgs.calls.size(), 1u);
  EXPECT_EQ(msgs.calls[0].text,
            "移動元を設定してください。\n設定・移動の仕方は、\n"
            "移動したい列をマウスクリックして、「移動元設定」ボタンを押します。\n"
            "続いて、移動したい先の列をクリックして、「移動実行」ボタンを押します。");
  EXPECT_EQ(msgs.calls[0].icon, ui::vbExclamation);

  // Source column 6, then the grid shrinks to 5 columns.
  g->setCurrent(1, 6);
  click(f, "Command13");
  g->setCurrent(1, 1);
  click(f, "Command9");
  click(f, "Command9");
  ASSERT_EQ(g->cols(), 5);
  QStringList before;
  for (int c = 0; c < 5; ++c) before << g->text(0, c);
  msgs.calls.clear();
  g->setCurrent(1, 2);
  click(f, "Command7");
  EXPECT_EQ(msgs.calls.size(), 1u);
  QStringList after;
  for (int c = 0; c < 5; ++c) after << g->text(0, c);
  EXPECT_EQ(after, before);
}

TEST_F(PrintAllTest, FontCommand) {
  writeOriginGrid(dir.file("hyou.vsg"));
  PrintAll* f = open();
  const QFont before = f->vsF->font();
  seams.font.reset();  // Cancel
  click(f, "Command5");
  EXPECT_EQ(seams.fontCalls, 1);
  EXPECT_EQ(f->vsF->font(), before);
  EXPECT_TRUE(f->m_FontName.isEmpty());

  QFont chosen("IPAMincho");
  chosen.setPointSizeF(10.5);
  seams.font = chosen;
  click(f, "Command5");
  EXPECT_EQ(f->m_FontName, "IPAMincho");
  EXPECT_EQ(f->m_FontSize, 10);
  EXPECT_EQ(f->vsF->font().family(), "IPAMincho");
  EXPECT_EQ(f->vsF->font().pointSize(), 10);
  // The next print takes the grid's font for the whole sheet.
  click(f, "PrintBtn");
  EXPECT_EQ(f->SS.fontName, "IPAMincho");
  EXPECT_EQ(f->SS.fontSize, 10);

  // "各列の最大文字列に幅を設定" sizes each column on its own.
  f->vsF->setText(2, 3, "とても長いセルの文字列です");
  click(f, "Command14");
  EXPECT_GT(f->vsF->model()->colWidth(3), f->vsF->model()->colWidth(2));
}

// By keyboard: the cell chosen in the grid, Tab on to "列削除" (the grid is
// passed in one step and keeps its cell), Space: the chosen column goes.
TEST_F(PrintAllTest, DeleteColumnByKeyboardRemovesTheChosenColumn) {
  testing_support::printall::writeList(dir.file("hyou.vsg"), {3, 1, 2});
  PrintAll* f = open();
  f->show();
  QApplication::setActiveWindow(f);
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  grid::Grid* g = f->vsF;
  const int venue = testing_support::printall::listHeaders().indexOf("会場名");
  ts::clickOn(g->viewport(), g->visualRect(g->model()->index(2, venue)).center());
  ASSERT_EQ(ts::focusIn(f), g);
  ASSERT_EQ(g->col(), venue);
  int presses = 0;
  while (ts::focusIn(f) != f->Command9 && presses < 40) {
    ts::pressKey(f, Qt::Key_Tab);
    ++presses;
  }
  ASSERT_EQ(ts::focusIn(f), f->Command9);
  EXPECT_EQ(g->col(), venue);
  ts::pressKey(f, Qt::Key_Space);
  EXPECT_EQ(g->cols(), 22);
  EXPECT_EQ(g->model()->findRow(venue, "会場名"), -1);
  EXPECT_EQ(g->text(0, venue), "受付時間");
  EXPECT_EQ(g->text(0, 21), "");  // the last columns stay
  EXPECT_TRUE(msgs.calls.empty());
}

// Escape closes at once while the grid is as loaded; once it is changed,
// Escape asks first: No (by Escape) keeps the form, Yes (by a click) closes.
TEST_F(PrintAllTest, EscapeClosesOrAsksWhenTheGridWasChanged) {
  testing_support::printall::writeList(dir.file("hyou.vsg"), {3, 1, 2});
  ui::setMsgBoxHandler({});  // the real box
  for (const bool change : {false, true}) {
    SCOPED_TRACE(change ? "changed" : "as loaded");
    PrintAll* f = open();
    QPointer<PrintAll> guard(f);
    f->show();
    QApplication::setActiveWindow(f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    ts::MessageBoxAnswerer answers({{QMessageBox::No, true}, {QMessageBox::Yes, false}});
    if (change) {
      f->vsF->setCurrent(1, 3);
      f->Command9->click();  // 列削除
      ts::pressKey(f, Qt::Key_Escape);
      ASSERT_EQ(answers.asked.size(), 1);
      EXPECT_EQ(answers.asked[0], QString::fromUtf8(forms::Form::kUnsavedQuestion));
      EXPECT_TRUE(guard && !guard->isUnloaded());
    }
    ts::pressKey(f, Qt::Key_Escape);
    EXPECT_EQ(answers.asked.size(), change ? 2 : 0);
    EXPECT_TRUE(!guard || guard->isUnloaded());
    testing_support::flushDeletes();
  }
}

TEST_F(PrintAllTest, DoubleClickEditsTheCell) {
  writeOriginGrid(dir.file("hyou.vsg"));
  PrintAll* f = open();
  f->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
  grid::Grid* g = f->vsF;
  const QRect cell = g->visualRect(g->model()->index(2, 2));
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(g->isAncestorOf(editor));
  editor->selectAll();
  editor->insert("新しい値");
  testing_support::pressKey(f, Qt::Key_Return);
  QCoreApplication::processEvents();  // the view commits the editor's text once the key is through
  EXPECT_EQ(g->text(2, 2), "新しい値");
}

// The keyboard road of the list printer: the grid is one stop, then the
// editing buttons, the title, the margins, the switches and the three
// buttons; a command chosen by keyboard acts on the cell the user chose,
// and Space on "印刷実行" prints.
TEST_F(PrintAllTest, KeyboardRoadActsOnTheChosenCellAndPrints) {
  writeOriginGrid(dir.file("hyou.vsg"));
  PrintAll* f = open();
  ASSERT_TRUE(testing_support::activate(f));
  grid::Grid* g = f->vsF;
  const QRect cell = g->visualRect(g->model()->index(2, 3));
  QTest::mouseClick(testing_support::windowOf(f), Qt::LeftButton, {}, g->viewport()->mapTo(f, cell.center()));
  ASSERT_EQ(QApplication::focusWidget(), g);
  ASSERT_EQ(g->col(), 3);
  const QList<QWidget*> road{child<QPushButton>(f, "Command13"),
                             child<QPushButton>(f, "Command7"),
                             child<QPushButton>(f, "Command10"),
                             child<QPushButton>(f, "Command9"),
                             child<QPushButton>(f, "Command12"),
                             child<QPushButton>(f, "Command11"),
                             child<QPushButton>(f, "Command8"),
                             child<QPushButton>(f, "Command5"),
                             child<QPushButton>(f, "Command14"),
                             f->Text3,
                             f->Text4[0],
                             f->Text4[1],
                             f->Text4[2],
                             f->Text4[3],
                             f->Chk[0],
                             f->Chk[1],
                             f->Chk[2],
                             f->Chk[3],
                             f->Chk[4],
                             f->Chk[5],
                             child<QPushButton>(f, "PrintBtn"),
                             child<QPushButton>(f, "Command1"),
                             child<QPushButton>(f, "Command2"),
                             g};
  EXPECT_EQ(testing_support::tabs(f, static_cast<int>(road.size())), road);
  EXPECT_EQ(g->col(), 3);  // Tab passed through the grid and left its cell

  // "列削除" by keyboard removes the chosen column, not the last one.
  testing_support::tabs(f, 4);
  ASSERT_EQ(QApplication::focusWidget(), child<QPushButton>(f, "Command9"));
  testing_support::pressKey(f, Qt::Key_Space);
  EXPECT_EQ(g->cols(), 6);
  EXPECT_EQ(g->text(0, 3), "r0c4");
  EXPECT_EQ(g->text(0, 5), "r0c6");

  testing_support::tabs(f, 17);
  ASSERT_EQ(QApplication::focusWidget(), child<QPushButton>(f, "PrintBtn"));
  testing_support::pressKey(f, Qt::Key_Space);
  EXPECT_TRUE(QFile::exists(dir.file("list.pdf")));
}

}  // namespace
