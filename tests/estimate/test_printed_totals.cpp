// The shipped layouts add up: a stored estimate with every amount filled
// (the lot's fees, the vehicle, equipment, specifications and repairs, all
// nine fee lines, the statutory costs, the prepaid fees, a trade-in with a
// remaining loan) is changed through the sheet, saved, and printed in both
// copies to PDF through the print menu. Each copy's summary block, read back
// caption by caption, adds up (the trade-in deducted, the loan added) to the
// one 支払総額 it prints, which is the total the sheet computed; the fee
// details beside it list all nine fee lines.
#include "printing/frmPrnMenu.h"
#include "printing/frmPrnZQ.h"
#include "printed_support.h"
#include "printing/render_support.h"
#include "sheet_fixture_support.h"
#include "sheet_support.h"

#include <QImage>
#include <algorithm>
#include <functional>
#include <map>

using namespace testing_support;
using namespace testing_support::sheet;
using testing_support::print::kPtPerMm;
using namespace testing_support::printed;

namespace {

class PrintedTotals : public SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    picture_ = dir_.file("ZQ1234000056.Jpg");
    QImage lot(320, 240, QImage::Format_RGB32);
    lot.fill(Qt::darkCyan);
    ASSERT_TRUE(lot.save(picture_, "JPG"));
    writeStoredEstimate(zq_, QStringLiteral("会場Ａ"), picture_);
    dir_.createDatabase("ZQdataM");
    dir_.createDatabase("ZQdata");
  }
  void TearDown() override {
    forms::FormInstance<frmPrnMenu>::unload();
    SheetFixture::TearDown();
  }

  // Shows the sheet for kId modally, as the list does, and runs `drive`
  // inside its modal loop; the sheet is closed afterwards.
  void runSheet(const std::function<void(frmZQ2*)>& drive) { runStoredSheet(kId, drive, 60000); }

  // Types into a box on whatever page of the sheet it lies.
  static void enter(frmZQ2* f, QLineEdit* box, const QString& text) {
    bringToFront(box);
    typeInto(f, box, text);
  }

  QString picture_;
};

// Every amount of an estimate filled through the sheet, both copies printed
// with "見積（提示・控え）印刷": the summary lines of each copy, with the
// trade-in deducted and the loan added, make the printed 支払総額, which is
// the sheet's total; no other total is stacked under it.
TEST_F(PrintedTotals, BothCopiesAddUpToTheSheetsTotal) {
  const QString customer = dir_.file("customer.pdf"), office = dir_.file("office.pdf");
  int32_t total = 0;
  std::vector<QString> feeAmounts, feeNames;
  runSheet([&](frmZQ2* f) {
    enter(f, f->ImNM[0], "15000");        // transport
    enter(f, f->ImNM[1], "10500");        // auction fee
    enter(f, f->ImNM[2], "1450000");      // vehicle
    editCell(f->vsF[0], 1, 2, "120000");  // equipment
    editCell(f->vsF[0], 2, 1, "ETC");
    editCell(f->vsF[0], 2, 2, "18000");
    editCell(f->vsF[1], 1, 1, "寒冷地仕様");  // specifications
    editCell(f->vsF[1], 1, 2, "22000");
    editCell(f->vsF[2], 1, 1, "板金");  // repairs
    editCell(f->vsF[2], 1, 2, "35000");
    editCell(f->vsF[2], 2, 1, "塗装");
    editCell(f->vsF[2], 2, 2, "12000");
    // Fee lines 3 to 9 (1 and 2 are stored).
    const char* fees[] = {"8000", "5000", "9000", "3000", "6000", "4400", "2200"};
    for (int i = 0; i < 7; ++i) enter(f, f->ImNSyo[2 + i], fees[i]);
    enter(f, f->ImNHika[3], "30000");   // voluntary insurance
    enter(f, f->ImNSita[0], "200000");  // trade-in price
    enter(f, f->ImNSita[1], "50000");   // its remaining loan
    expectTotalsAgree(f);
    for (const auto* b : {f->ImNM[0], f->ImNM[1], f->ImNM[2], f->ImNM[3], f->ImNM[4], f->ImNM[5], f->ImNM[6],
                          f->ImNM[7], f->ImNM[8], f->ImNM[9], f->ImNM[10]})
      ASSERT_NE(b->value(), 0) << b->objectName().toStdString();
    EXPECT_EQ(f->ImNM[10]->value(), 50000 - 200000);
    total = vb::CLng(f->ImNM[11]->value());
    for (int i = 0; i < 9; ++i) {
      ASSERT_NE(f->ImNSyo[i]->value(), 0) << i;
      feeAmounts.push_back(vb::Format(vb::Variant(f->ImNSyo[i]->value()), "###,###,###"));
      feeNames.push_back(f->lblHiyoT[i]->text());
    }

    // "印刷(保存)", then both copies from the print menu, each printed to
    // its own PDF file and closed.
    DialogRecorder answers;
    std::vector<int16_t> printed;
    ModalDriver printers(modalOf<frmPrnZQ>,
                         [&](frmPrnZQ* p) {
                           printed.push_back(p->OpMode);
                           answers.filePath = p->OpMode == 0 ? customer : office;
                           QTest::mouseClick(p->Command2, Qt::LeftButton);
                           QTest::mouseClick(p->Command3, Qt::LeftButton);
                         },
                         {.times = 0});
    EXPECT_TRUE(saveAndAnswerPrintMenu(f, [](frmPrnMenu* m) {
      QTest::mouseClick(m->Command4, Qt::LeftButton);
      QTest::mouseClick(m->Command3, Qt::LeftButton);
    }));
    EXPECT_EQ(printed, (std::vector<int16_t>{0, 1}));
  });
  ASSERT_NE(total, 0);
  EXPECT_EQ(ModuleZQ::MitsumoriRec.見積.支払総額, total);

  for (const QString& pdf : {customer, office}) {
    SCOPED_TRACE(pdf.toStdString());
    ASSERT_TRUE(QFile::exists(pdf));
    ASSERT_EQ(pdfPageCount(pdf), 1);
    const auto words = pdfWords(pdf);
    const std::vector<SummaryLine> lines = readSummary(words);
    ASSERT_GE(lines.size(), 2u);

    // One 支払総額 closes the block; the estimate total is not printed a
    // second time above it.
    const SummaryLine& closing = lines.back();
    ASSERT_EQ(closing.caption.toStdString(), "支払総額");
    EXPECT_EQ(closing.sign.toStdString(), "");
    EXPECT_EQ(findWords(words, "支払総額").size(), 1u);
    EXPECT_EQ(findWords(words, "販売金額合計").size(), 0u);

    // Every line has its caption and, every amount being filled, its
    // amount; no caption twice. The trade-in reads as a deduction, the
    // loan as an addition, and no other line carries a sign.
    int64_t sum = 0;
    std::map<QString, int> captions;
    const SummaryLine* trade = nullptr;
    const SummaryLine* loan = nullptr;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      const SummaryLine& l = lines[i];
      SCOPED_TRACE(l.caption.toStdString());
      EXPECT_FALSE(l.caption.isEmpty()) << l.top;
      EXPECT_FALSE(l.amount.isEmpty());
      EXPECT_EQ(++captions[l.caption], 1);
      if (l.caption.contains("下取車価格"))
        trade = &l;
      else if (l.caption.contains("残債"))
        loan = &l;
      else
        EXPECT_TRUE(l.sign.isEmpty());
      sum += l.value();
    }
    ASSERT_NE(trade, nullptr);
    ASSERT_NE(loan, nullptr);
    EXPECT_EQ(trade->sign.toStdString(), "－");
    EXPECT_EQ(trade->amount.toStdString(), "200,000");
    EXPECT_EQ(loan->sign.toStdString(), "＋");
    EXPECT_EQ(loan->amount.toStdString(), "50,000");
    EXPECT_EQ(sum, closing.value());
    EXPECT_EQ(closing.value(), total);

    // The fee details (right of 105 mm, beside the summary) list the nine
    // fee lines: each amount, and the names of lines 8 and 9, which the
    // print data carries with them.
    std::vector<PdfWord> right;
    for (const PdfWord& w : words)
      if (mm(w.xMin) > 105 && mm(w.yMin) >= lines.front().top - 1 && mm(w.yMin) <= closing.top)
        right.push_back(w);
    for (int k = 0; k < 9; ++k) EXPECT_FALSE(findWords(right, feeAmounts[k]).empty()) << "fee line " << k + 1;
    for (int k : {7, 8}) EXPECT_FALSE(findWords(right, feeNames[k]).empty()) << feeNames[k].toStdString();
  }
}

}  // namespace
