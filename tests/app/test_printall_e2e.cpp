// From the estimate list to paper: F8 in the list writes the hand-off files
// and opens the real list printer, which prints every listed estimate to
// PDF in the order the list shows them.
#include "masters/list_support.h"
#include "printing/ModulePrnter.h"
#include "printing/PrintAll.h"
#include "printing/printall_support.h"

#include "platform/clock.h"

#include <QPrinter>
#include <QPushButton>

namespace {

using testing_support::list::openList;
using testing_support::list::pressIntoModal;

class ListToPrinter : public testing_support::list::ListFixture {
 protected:
  testing_support::DialogRecorder seams;
  void SetUp() override {
    ListFixture::SetUp();
    clk::setNow(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    testing_support::printall::usePdfPrinter(seams, dir_.file("list.pdf"));
  }
  void TearDown() override {
    forms::FormInstance<PrintAll>::unload();
    testing_support::flushEvents();
    clk::reset();
    ListFixture::TearDown();
  }
};

TEST_F(ListToPrinter, F8PrintsEveryEstimateInListOrder) {
  {
    db::Database d(zq_);
    d.exec("BEGIN");
    for (int id = 1; id <= 300; ++id)
      d.exec(QStringLiteral("INSERT INTO \"ZQ見積\" (\"ID\", \"車名\") VALUES (?1, ?2)"),
             {vb::Variant(id), vb::Variant(QStringLiteral("車%1").arg(id))});
    d.exec("COMMIT");
  }
  frmZQ一覧表* list = openList();
  ASSERT_EQ(list->FGrid->rows(), 301);
  QStringList shown;
  for (int r = 1; r < list->FGrid->rows(); ++r) shown << list->FGrid->text(r, 0);

  bool printed = false;
  ListHandOff::setPrintAll([] { forms::FormInstance<PrintAll>::instance()->showModal(); });
  EXPECT_TRUE(pressIntoModal(list, Qt::Key_F8, [&](QWidget* m) {
    auto* f = qobject_cast<PrintAll*>(m);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Text3->text(), "ZQ登録一覧表");
    f->findChild<QPushButton*>("PrintBtn")->click();
    printed = true;
    f->findChild<QPushButton*>("Command2")->click();
  }));
  ASSERT_TRUE(printed);
  EXPECT_TRUE(boxes_.calls.empty());
  EXPECT_FALSE(forms::FormInstance<PrintAll>::exists());

  const auto pdf = testing_support::readPdf(seams.filePath);
  ASSERT_GE(pdf.pages, 2);
  // The row-header column of each page: the numbers under the corner cell.
  std::vector<QStringList> perPage(static_cast<size_t>(pdf.pages) + 1);
  int total = 0;
  for (int p = 1; p <= pdf.pages; ++p) {
    const auto words = pdf.on(p);
    const testing_support::PdfWord* corner = nullptr;
    for (const auto* w : words)
      if (w->text == "伝票番号") corner = w;
    ASSERT_NE(corner, nullptr) << "page " << p;
    for (const auto* w : words) {
      bool ok = false;
      w->text.toInt(&ok);
      if (ok && w->xMin < corner->xMax && w->xMax > corner->xMin && w->yMin > corner->yMax)
        perPage[static_cast<size_t>(p)] << w->text;
    }
    total += static_cast<int>(perPage[static_cast<size_t>(p)].size());
  }
  // Every page across repeats the row headers: the list's order once per
  // page across, none missing.
  ASSERT_EQ(total % shown.size(), 0);
  const int across = static_cast<int>(total / shown.size());
  ASSERT_GE(across, 2);
  ASSERT_EQ(pdf.pages % across, 0);
  for (int a = 1; a <= across; ++a) {
    QStringList seen;
    for (int p = a; p <= pdf.pages; p += across) seen << perPage[static_cast<size_t>(p)];
    EXPECT_EQ(seen, shown) << "page across " << a;
  }
}

// F8 opens the list printer; the key's release reaches it while it is
// open, and it is closed with the mouse: the list then takes the next key
// (F1 sorts), and F8 opens the printer again.
TEST_F(ListToPrinter, AfterTheListPrinterClosesTheListTakesTheNextKey) {
  for (int id = 1; id <= 3; ++id) addEstimate(id, {{"車名", QStringLiteral("車名%1").arg(4 - id)}});
  frmZQ一覧表* list = openList();
  ListHandOff::setPrintAll([] { forms::FormInstance<PrintAll>::instance()->showModal(); });
  const auto closePrinter = [](QWidget* m) {
    auto* f = qobject_cast<PrintAll*>(m);
    ASSERT_NE(f, nullptr);
    testing_support::clickOn(f->findChild<QPushButton*>("Command2"));
  };
  // Every key from this one call site, as a user's keys all come alike.
  const auto key = [&](Qt::Key k, const std::function<void(QWidget*)>& answer) {
    return testing_support::list::pressKey(list, k, Qt::NoModifier, answer);
  };
  testing_support::list::clickCellThroughWindow(list, 1, 8);  // the car-name column
  ASSERT_TRUE(key(Qt::Key_F8, closePrinter));
  testing_support::flushEvents();
  EXPECT_FALSE(forms::FormInstance<PrintAll>::exists());
  key(Qt::Key_F1, {});
  EXPECT_EQ(testing_support::list::column(list, 8), QStringList({"車名3", "車名2", "車名1"}));
  key(Qt::Key_F2, {});
  EXPECT_EQ(testing_support::list::column(list, 8), QStringList({"車名1", "車名2", "車名3"}));
  EXPECT_TRUE(key(Qt::Key_F8, closePrinter));
  EXPECT_TRUE(boxes_.calls.empty());
}

}  // namespace
