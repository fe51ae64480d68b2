// A stored estimate from end to end, the way the estimate list opens it:
// the sheet is shown modally for its number, amounts, grid lines, classes
// and the staff are changed through the real widgets, "印刷(保存)" saves it
// and opens the print menu, whose customer copy prints to PDF; then the
// database rows, the print-data file and the PDF are read back. A save forced to fail midway leaves
// the database file byte for byte as it was and opens no print menu.
#include "estimate/PrnData.h"
#include "printing/frmPrnMenu.h"
#include "printing/frmPrnZQ.h"
#include "printing/render_support.h"
#include "sheet_fixture_support.h"
#include "sheet_support.h"

#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QTimer>
#include <functional>

using namespace testing_support;
using namespace testing_support::sheet;
using ModuleZQ::MitsumoriRec;

namespace {

class SheetEndToEnd : public SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    picture_ = dir_.file("ZQ1234000056.Jpg");
    writeStoredEstimate(zq_, QStringLiteral("東京"), picture_);
    dir_.createDatabase("ZQdataM");
    dir_.createDatabase("ZQdata");
  }
  void TearDown() override {
    forms::FormInstance<frmPrnMenu>::unload();
    SheetFixture::TearDown();
  }

  // Shows the sheet for kId modally, as the list does, runs `drive` inside
  // its modal loop and returns when the sheet has closed.
  void runSheet(const std::function<void(frmZQ2*)>& drive) {
    EXPECT_EQ(runStoredSheet(kId, drive, 20000), QDialog::Rejected);
    EXPECT_FALSE(forms::FormInstance<frmZQ2>::exists());
  }

  // Presses "印刷(保存)". `answer` runs on the print menu once the command
  // has opened one (when all went well). Returns whether a print menu was
  // shown.
  bool pressSave(frmZQ2* f, const std::function<void(frmPrnMenu*)>& answer) {
    return saveAndAnswerPrintMenu(f, [&](frmPrnMenu* menu) {
      EXPECT_TRUE(f->isVisible());  // the sheet stays beneath
      answer(menu);
    });
  }

  QString picture_;
};

TEST_F(SheetEndToEnd, OpenChangeSaveAndPrintAStoredEstimate) {
  runSheet([&](frmZQ2* f) {
    EXPECT_EQ(f->Text2->text(), "7");
    // Amounts, lines, a class and the staff, as the user changes them.
    typeInto(f, f->ImNM[2], "100000");
    typeInto(f, f->ImNHika[3], "12000");
    editCell(f->vsF[0], 2, 1, "ETC");
    editCell(f->vsF[0], 2, 2, "5000");
    editCell(f->vsF[2], 1, 1, "板金");
    editCell(f->vsF[2], 1, 2, "30000");
    choose(f->Combo1[0], f->Combo1[0]->findText("軽自動車"));
    // Stored without classes: the first choice names the defaults taken.
    ASSERT_EQ(boxes_.calls.size(), 1u);
    EXPECT_TRUE(boxes_.calls[0].text.contains(QStringLiteral("既定")));
    boxes_.calls.clear();
    f->Combo2->setFocus(Qt::TabFocusReason);
    f->Combo2->clearEditText();
    typeText(f->Combo2, "見本次郎");
    leaveTo(f);
    EXPECT_EQ(f->ImNSZ[2]->value(), 5000);
    EXPECT_EQ(f->ImNM[3]->value(), 8000);
    EXPECT_EQ(f->ImNM[5]->value(), 30000);
    expectTotalsAgree(f);

    // Print (save); the menu opens the customer copy, which prints to PDF
    // through its shipped layout ("印刷実行", the question answered OK, the
    // save dialog by the seam); then both are closed.
    const QString pdf = dir_.file("customer.pdf");
    testing_support::DialogRecorder answers(pdf, true);
    std::vector<int16_t> printed;  // the copies the layout printer opened for
    const bool menu = pressSave(f, [&printed](frmPrnMenu* m) {
      printed = printCustomerCopy(m);
      QTest::mouseClick(m->Command3, Qt::LeftButton);
    });
    EXPECT_TRUE(menu);
    EXPECT_EQ(printed, std::vector<int16_t>{0});
    EXPECT_FALSE(forms::FormInstance<frmPrnMenu>::exists());
    ASSERT_EQ(boxes_.calls.size(), 1u);
    EXPECT_EQ(boxes_.calls[0].text, "用紙を準備して下さい。\r\nＯＫで印刷を開始します。");
    boxes_.calls.clear();
    ASSERT_EQ(answers.fileCalls.size(), 1u);
    EXPECT_TRUE(answers.fileCalls[0].save);
    EXPECT_TRUE(answers.fileCalls[0].dir.endsWith("ZQお見積書_00007.pdf"))
        << answers.fileCalls[0].dir.toStdString();
    // One sheet of the estimate as saved: the title, its number, the
    // customer and the total to pay, in the shipped layout's places.
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(testing_support::pdfPageCount(pdf), 1);
    const auto words = testing_support::pdfWords(pdf);
    // The word of that text on the line at topMm (within 0.5 mm), starting
    // at leftMm (when given).
    const auto at = [&](const QString& text, double leftMm, double topMm) {
      SCOPED_TRACE(text.toStdString());
      std::vector<testing_support::PdfWord> line;
      for (const auto& w : testing_support::findWords(words, text))
        if (std::abs(w.yMin / testing_support::print::kPtPerMm - topMm) <= 0.5) line.push_back(w);
      ASSERT_EQ(line.size(), 1u);
      if (leftMm > 0) {
        EXPECT_NEAR(line[0].xMin / testing_support::print::kPtPerMm, leftMm, 0.5);
      }
    };
    at("ZQお見積書", 70, 13);
    at("00007", 170, 15);
    at("見本", 15, 30);
    at(vb::Format(vb::Variant(f->ImNM[11]->value()), "###,###,###"), 0, 220);
    EXPECT_TRUE(testing_support::pdfFonts(pdf).contains("IPA"));

    // The sheet stays open with its number.
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->isUnloaded());
    EXPECT_EQ(f->Text2->text(), "7");
    EXPECT_EQ(f->ACwId, kId);

    // The rows: the header under its own number with the shown totals.
    db::Database d(zq_);
    const auto header = [&](const char* column) {
      return d.scalar(
          QStringLiteral("SELECT \"%1\" FROM \"ZQ見積\" WHERE \"ID\" = ?1").arg(QString::fromUtf8(column)),
          {vb::Variant(kId)});
    };
    EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM \"ZQ見積\"").number(), 1);
    const std::pair<const char*, double> totals[] = {
        {"見積車輌金額", 100000},
        {"見積車輌消費税額", 5000},
        {"装備品金額", f->ImNM[3]->value()},
        {"加修金額", 30000},
        {"加修消費税額", 1500},
        {"登録諸費用", f->ImNM[6]->value()},
        {"登録諸費消費税額", f->ImNSZ[6]->value()},
        {"各税金額", f->ImNM[7]->value()},
        {"非課税諸費", f->ImNM[8]->value()},
        {"消費税合計", f->ImNSZ[7]->value()},
        {"見積合計", f->ImNM[11]->value()},
        {"支払総額", f->ImNM[11]->value()},
        {"任意保険料", 12000},
        {"見積スタート価格", 1500000},
    };
    for (const auto& [column, shown] : totals) EXPECT_EQ(header(column).number(), shown) << column;
    EXPECT_EQ(d.scalar("SELECT typeof(\"見積スタート価格\") FROM \"ZQ見積\"").toText(), "integer");
    // One row in each detail table.
    for (const char* t : {"ZQ顧客", "D下取", "D費用", "D仕様", "D装備", "D加修"})
      EXPECT_EQ(
          d.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"MID\" = ?1").arg(QString::fromUtf8(t)),
                   {vb::Variant(kId)})
              .number(),
          1)
          << t;
    EXPECT_EQ(d.scalar("SELECT \"装備名2\" || '/' || \"装備金額2\" FROM \"D装備\"").toText(), "ETC/5000");
    EXPECT_EQ(d.scalar("SELECT \"加修名1\" || '/' || \"加修金額1\" FROM \"D加修\"").toText(), "板金/30000");
    EXPECT_EQ(d.scalar("SELECT \"費用金額1\" FROM \"D費用\"").number(), f->ImNSyo[0]->value());
    EXPECT_EQ(d.scalar("SELECT \"受付担当者\" FROM \"ZQ顧客\"").toText(), "見本次郎");

    // The print data, read back column by column.
    grid::GridModel back;
    grid::loadGrid(back, dir_.file("ZQData.vsg"));
    ASSERT_EQ(back.cols(), PrnData::kCols);
    ASSERT_EQ(back.rows(), 2);
    for (int c = 0; c < PrnData::kCols; ++c) EXPECT_EQ(back.text(0, c), PrnData::PrnTitle(c)) << c;
    const std::tuple<int, const char*, QString> items[] = {
        {2, "伝票ID", "00007"},
        {10, "作成日年", "2024"},
        {11, "作成日月", "5"},
        {12, "作成日日", "7"},
        {14, "受付担当者", "見本次郎"},
        {22, "支払総額", QString::number(f->ImNM[11]->value(), 'f', 0)},
        {24, "スタート価格", "1,500,000"},
        {25, "見積スタート価格", "1500000"},
        {43, "車両本体価格", "100000"},
        {89, "消費税合計", QString::number(f->ImNSZ[7]->value(), 'f', 0)},
        {190, "販売車写真", picture_},
        {250, "加修名称1", "板金"},
        {259, "加修金額1", "30000"},
    };
    for (const auto& [col, title, value] : items) {
      EXPECT_EQ(back.text(0, col), QString::fromUtf8(title)) << col;
      EXPECT_EQ(back.text(1, col), value) << col;
    }
    EXPECT_EQ(back.text(1, 0), "");
    EXPECT_EQ(back.text(1, 268), "");

    // Saving again replaces the rows under the same number.
    QApplication::setActiveWindow(f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    typeInto(f, f->ImNM[2], "90000");
    EXPECT_TRUE(pressSave(f, [](frmPrnMenu* m) { QTest::mouseClick(m->Command3, Qt::LeftButton); }));
    for (const char* t : {"ZQ見積", "ZQ顧客", "D下取", "D費用", "D仕様", "D装備", "D加修"})
      EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QString::fromUtf8(t))).number(), 1)
          << t;
    EXPECT_EQ(header("見積車輌金額").number(), 90000);
    EXPECT_EQ(header("見積合計").number(), f->ImNM[11]->value());
  });
  EXPECT_TRUE(boxes_.calls.empty());
}

// A failure in the middle of the save: the insert of one detail table is
// refused by a trigger. Nothing of the save stays, the save's message is
// shown, and neither the print data nor the print menu follows.
TEST_F(SheetEndToEnd, AFailedSaveLeavesTheDatabaseAsItWasAndOpensNoMenu) {
  {
    db::Database d(zq_);
    d.exec(
        "CREATE TRIGGER fail_kasyu BEFORE INSERT ON \"D加修\" "
        "BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
  }
  runSheet([&](frmZQ2* f) {
    typeInto(f, f->ImNM[2], "100000");
    editCell(f->vsF[0], 2, 2, "5000");
    const QByteArray before = fileBytes(zq_);
    ASSERT_FALSE(before.isEmpty());

    const bool menu = pressSave(f, [](frmPrnMenu*) {});
    EXPECT_FALSE(menu);
    ASSERT_EQ(boxes_.calls.size(), 1u);
    EXPECT_EQ(boxes_.calls[0].text, "各データ書き込みに失敗しました！(ErrNo:1082 puf_SaveZQ Err)");
    EXPECT_EQ(boxes_.calls[0].icon, ui::vbExclamation);
    EXPECT_EQ(fileBytes(zq_), before);
    EXPECT_FALSE(QFile::exists(dir_.file("ZQData.vsg")));
    EXPECT_FALSE(QFile::exists(zq_ + "-journal"));
    // The sheet is still there, with what the user typed.
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->Text2->text(), "7");
    EXPECT_EQ(f->ImNM[2]->value(), 100000);
  });
}

// Print data that cannot be written: the estimate stays saved, the message
// says so under its number, and no print menu opens over a stale file.
TEST_F(SheetEndToEnd, PrintDataThatCannotBeWrittenOpensNoMenu) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("ZQData.vsg"));
  runSheet([&](frmZQ2* f) {
    typeInto(f, f->ImNM[2], "100000");
    EXPECT_FALSE(pressSave(f, [](frmPrnMenu*) {}));
    ASSERT_EQ(boxes_.calls.size(), 1u);
    EXPECT_EQ(boxes_.calls[0].text, QString::fromUtf8(PrnData::kNotWrittenMessage).arg(kId));
    EXPECT_TRUE(boxes_.calls[0].text.startsWith("見積は管理番号 7 で保存しました"));
    db::Database d(zq_);
    EXPECT_EQ(d.scalar("SELECT 見積車輌金額 FROM ZQ見積 WHERE ID = ?1", {vb::Variant(kId)}),
              vb::Variant(100000));
    EXPECT_TRUE(f->isVisible());
  });
}

// A value that does not fit its member stops the command before the save.
TEST_F(SheetEndToEnd, AGatheringThatFailsSavesNothing) {
  runSheet([&](frmZQ2* f) {
    bringToFront(f->Text3[5]);
    f->Text3[5]->setText("99999");  // a model year beyond 16 bits
    const QByteArray before = fileBytes(zq_);
    EXPECT_FALSE(pressSave(f, [](frmPrnMenu*) {}));
    ASSERT_EQ(boxes_.calls.size(), 1u);
    EXPECT_EQ(fileBytes(zq_), before);
    EXPECT_FALSE(QFile::exists(dir_.file("ZQData.vsg")));
  });
}

// Amounts whose totals leave 32 bits: leaving the box says so, and
// "印刷(保存)" runs the totals, says so again naming the total, and stops.
// Nothing is written (no row, no picture, no print data, no print menu) and
// the total shown stays. The stored sheet's messages are answered by Enter,
// the new sheet's by a click.
TEST_F(SheetEndToEnd, TotalsThatCannotBeComputedAreNotSaved) {
  for (const bool stored : {true, false}) {
    const bool byKey = stored;
    SCOPED_TRACE(stored ? "stored estimate, answered by Enter" : "new estimate, answered by a click");
    ZQSheet* f = nullptr;
    if (stored) {
      f = open();
    } else {
      f = forms::FormInstance<frmZQ>::instance();
      ASSERT_TRUE(testing_support::activate(f));
      QImage picture(40, 30, QImage::Format_RGB32);
      picture.fill(Qt::red);
      f->Pic[1]->setPicture(picture);
    }
    const QByteArray before = fileBytes(zq_);
    const QStringList files = QDir(dir_.path()).entryList(QDir::Files);
    ui::setMsgBoxHandler({});  // real boxes, modal over the sheet
    MessageBoxAnswerer answer({{QMessageBox::Ok, byKey}, {QMessageBox::Ok, byKey}},
                              [f] { QTimer::singleShot(0, f, [f] { QApplication::setActiveWindow(f); }); });
    const QStringList& asked = answer.asked;

    f->ImNHika[0]->setValue(999999999);
    f->ImNHika[1]->setValue(999999999);
    const double total = f->ImNM[11]->value();
    ctl::NumberBox* box = f->ImNHika[2];
    bringToFront(box);
    clickOn(box);
    ASSERT_EQ(focusIn(f), box);
    pressKey(f, Qt::Key_A, Qt::ControlModifier);
    testing_support::typeText(f, QStringLiteral("999999999"));
    pressKey(f, Qt::Key_Tab);
    QTest::qWait(50);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(f->ImNM[11]->value(), total);

    EXPECT_FALSE(saveAndClosePrintMenu(f));
    ASSERT_EQ(asked.size(), 2) << asked.join(" / ").toStdString();
    for (const QString& text : asked) {
      EXPECT_TRUE(text.contains(QStringLiteral("「非課税諸費」"))) << text.toStdString();
      EXPECT_TRUE(text.contains(QStringLiteral("合計を計算できません"))) << text.toStdString();
    }
    EXPECT_EQ(fileBytes(zq_), before);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), files);
    EXPECT_FALSE(QFile::exists(dir_.file("ZQData.vsg")));
    EXPECT_EQ(f->ImNM[11]->value(), total);
    EXPECT_TRUE(f->isVisible());
    ui::setMsgBoxHandler({});
    forms::FormInstance<frmZQ>::unload();
    forms::FormInstance<frmZQ2>::unload();
    testing_support::flushDeletes();
  }
  EXPECT_TRUE(boxes_.calls.empty());
}

// Lines of a grid whose total cannot be computed (its tax leaves 32 bits):
// the total was refused when the line was entered, and "印刷(保存)" refuses
// the save, naming the grid.
TEST_F(SheetEndToEnd, GridLinesWithoutATotalAreNotSaved) {
  runSheet([&](frmZQ2* f) {
    editCell(f->vsF[1], 1, 2, "400000000");
    EXPECT_TRUE(boxes_.calls.empty());
    editCell(f->vsF[1], 2, 2, "400000000");
    ASSERT_EQ(boxes_.calls.size(), 1u);
    EXPECT_EQ(f->vsF[1]->text(2, 2), "400000000");
    const QByteArray before = fileBytes(zq_);
    boxes_.calls.clear();
    EXPECT_FALSE(pressSave(f, [](frmPrnMenu*) {}));
    ASSERT_EQ(boxes_.calls.size(), 1u);
    EXPECT_TRUE(boxes_.calls[0].text.contains(QStringLiteral("「特別仕様品」")))
        << boxes_.calls[0].text.toStdString();
    EXPECT_EQ(fileBytes(zq_), before);
    EXPECT_FALSE(QFile::exists(dir_.file("ZQData.vsg")));
  });
}

// A save never erases what it does not write. A stored estimate with a value
// in every column of every table, opened and saved with no edit, comes back
// column for column; only the columns the save writes may differ, and they
// hold what the sheet showed.
TEST_F(SheetEndToEnd, ASaveKeepsEveryColumnItDoesNotWrite) {
  using Rows = QMap<QString, vb::Variant>;  // "table.column" -> value
  const QStringList tables = testing_support::estimateTables();
  const auto readAll = [&] {
    db::Database d(zq_);
    Rows rows;
    for (const QString& t : tables) {
      const QString key = t == "ZQ見積" ? "ID" : "MID";
      EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"%2\" = ?1").arg(t, key),
                         {vb::Variant(kId)})
                    .number(),
                1)
          << t.toStdString();
      db::Statement st =
          d.prepare(QStringLiteral("SELECT * FROM \"%1\" WHERE \"%2\" = ?1").arg(t, key), {kId});
      if (st.step())
        for (int i = 0; i < st.columnCount(); ++i) rows.insert(t + "." + st.columnName(i), st.value(i));
    }
    return rows;
  };
  Rows before;
  {
    db::Database d(zq_);
    for (const QString& t : tables + QStringList{"D画像"})
      d.exec(QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\" = ?1").arg(t, t == "ZQ見積" ? "ID" : "MID"),
             {vb::Variant(kId)});
    testing_support::FullEstimate how;
    // The trade-in's inspection date is a date and its model year a year:
    // a text that is none would stop the save (it is shown to be
    // corrected, never stored as none).
    how.overrides = {{"ZQ見積.消費税率", vb::Variant(5)},
                     {"ZQ見積.画像ファイル名", vb::Variant::null()},
                     {"D下取.車検", vb::Variant("2027/03/31")},
                     {"D下取.年式年", vb::Variant(2014)}};
    testing_support::writeFullEstimate(d, kId, how);
  }
  before = readAll();
  for (auto it = before.begin(); it != before.end(); ++it)
    ASSERT_FALSE(it.value().isNull() && it.key() != "ZQ見積.画像ファイル名") << it.key().toStdString();

  // The columns the save writes: the header's but its key and MEMO, the
  // customer's nine, cost lines 1 to 9, and every column of the trade-in
  // and the line lists.
  const auto written = [](const QString& key) {
    const QString table = key.section('.', 0, 0), column = key.section('.', 1);
    if (table == "ZQ見積") return column != "ID" && column != "MEMO";
    if (table == "ZQ顧客")
      return QStringList{"MID",      "顧客名",  "氏名",     "敬称",       "郵便番号", "住所1",
                         "電話番号", "FAX番号", "携帯番号", "受付担当者", "住所１",   "ＦＡＸ番号"}
          .contains(column);
    if (table == "D費用") {
      if (column == "MID") return true;
      for (int k = 1; k <= 9; ++k)
        if (column == QStringLiteral("費用名%1").arg(k) || column == QStringLiteral("費用金額%1").arg(k))
          return true;
      return false;
    }
    return true;
  };

  runSheet([&](frmZQ2* f) {
    EXPECT_EQ(f->Text2->text(), "7");
    EXPECT_TRUE(pressSave(f, [](frmPrnMenu* m) { QTest::mouseClick(m->Command3, Qt::LeftButton); }));
    EXPECT_TRUE(boxes_.calls.empty());
  });

  const Rows after = readAll();
  EXPECT_EQ(after.keys(), before.keys());
  QStringList kept;
  for (auto it = before.begin(); it != before.end(); ++it) {
    if (written(it.key())) continue;
    kept << it.key();
    EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
  }
  // Among them the customer's other data and billing, cost lines 10 to 17
  // and the header's memo.
  for (const char* k : {"ZQ顧客.かな呼び名", "ZQ顧客.住所2", "ZQ顧客.住所２", "ZQ顧客.紹介者氏名",
                        "ZQ顧客.整備担当者", "ZQ顧客.メール", "ZQ顧客.請求残高", "ZQ顧客.MEMO",
                        "D費用.費用名10", "D費用.費用名17", "D費用.費用金額10", "ZQ見積.MEMO"})
    EXPECT_TRUE(kept.contains(QString::fromUtf8(k))) << k;
  // The written columns hold what the sheet showed.
  EXPECT_EQ(after.value("ZQ見積.車名"), vb::Variant("ZQ見積.車名"));
  EXPECT_EQ(after.value("ZQ顧客.顧客名"), vb::Variant("ZQ顧客.顧客名"));
  EXPECT_EQ(after.value("D下取.車台番号"), vb::Variant("D下取.車台番号"));
  db::Database d(zq_);
  EXPECT_EQ(d.scalar("SELECT count(*) FROM \"D画像\"").number(), 0);
}

// Amounts typed into the line grids as a dealer types them, with thousands
// commas, a unit or a yen sign: each cell keeps what was typed, its grid
// total counts the amount, and the saved lines and the print data hold it.
TEST_F(SheetEndToEnd, GridAmountsTypedWithThousandsCommasCount) {
  const struct {
    const char* typed;
    int32_t amount;
  } cases[] = {{"25,000", 25000}, {"1,000円", 1000},   {"1000円", 1000}, {"-1,500", -1500},
               {"1,5", 15},       {"￥25,000", 25000}, {"abc", 0},       {"1,234,567", 1234567}};
  runSheet([&](frmZQ2* f) {
    // Each case alone in the first line of 仕様 (ImNM(4)).
    for (const auto& c : cases) {
      SCOPED_TRACE(c.typed);
      editCell(f->vsF[1], 1, 2, QString::fromUtf8(c.typed));
      EXPECT_EQ(f->vsF[1]->text(1, 2), QString::fromUtf8(c.typed));
      EXPECT_EQ(f->ImNM[4]->value(), c.amount);
      EXPECT_DOUBLE_EQ(f->ImNSZ[4]->value(), c.amount * 5 / 100.0);
      expectTotalsAgree(f);
    }
    // One of each grid, then saved and printed.
    editCell(f->vsF[0], 2, 2, "12,000");
    editCell(f->vsF[1], 1, 2, "￥18,000");
    editCell(f->vsF[2], 1, 2, "35,000円");
    EXPECT_EQ(f->ImNM[3]->value(), 15000);  // 3,000 stored in line 1 and 12,000
    EXPECT_EQ(f->ImNM[4]->value(), 18000);
    EXPECT_EQ(f->ImNM[5]->value(), 35000);
    expectTotalsAgree(f);
    EXPECT_TRUE(pressSave(f, [](frmPrnMenu* m) { QTest::mouseClick(m->Command3, Qt::LeftButton); }));
    db::Database d(zq_);
    EXPECT_EQ(d.scalar("SELECT \"装備金額2\" FROM \"D装備\"").number(), 12000);
    EXPECT_EQ(d.scalar("SELECT \"仕様金額1\" FROM \"D仕様\"").number(), 18000);
    EXPECT_EQ(d.scalar("SELECT \"加修金額1\" FROM \"D加修\"").number(), 35000);
    EXPECT_EQ(d.scalar("SELECT \"加修金額\" FROM \"ZQ見積\"").number(), 35000);
    grid::GridModel back;
    grid::loadGrid(back, dir_.file("ZQData.vsg"));
    const std::pair<int, const char*> items[] = {{48, "15000"},  {47, "18000"},  {191, "18000"},
                                                 {209, "12000"}, {248, "35000"}, {259, "35000"}};
    for (const auto& [item, value] : items) EXPECT_EQ(back.text(1, item), value) << item;
  });
  EXPECT_TRUE(boxes_.calls.empty());
}

// A stored estimate keeps the rate it was saved with, whatever rate the
// company settings hold now: through the loading, the recomputation, the
// save and the print data.
TEST_F(SheetEndToEnd, AStoredEstimateKeepsItsTaxRateThroughASave) {
  {
    db::Database d(tovra_);
    d.exec("INSERT INTO \"T_基本設定\" (\"中古車消費税\") VALUES (10)");
  }
  ASSERT_EQ(ModuleZQ::jishaTaxRate(), 10);
  runSheet([&](frmZQ2* f) {
    EXPECT_EQ(MitsumoriRec.税金.消費税率, 5);
    typeInto(f, f->ImNM[2], "100000");
    EXPECT_EQ(f->ImNSZ[2]->value(), 5000);
    editCell(f->vsF[2], 1, 2, "20,000");
    EXPECT_EQ(f->ImNSZ[5]->value(), 1000);
    expectTotalsAgree(f);
    EXPECT_TRUE(pressSave(f, [](frmPrnMenu* m) { QTest::mouseClick(m->Command3, Qt::LeftButton); }));
    db::Database d(zq_);
    EXPECT_EQ(d.scalar("SELECT \"消費税率\" FROM \"ZQ見積\"").number(), 5);
    EXPECT_EQ(d.scalar("SELECT \"見積車輌消費税額\" FROM \"ZQ見積\"").number(), 5000);
    grid::GridModel back;
    grid::loadGrid(back, dir_.file("ZQData.vsg"));
    for (int item = 90; item <= 94; ++item) EXPECT_EQ(back.text(1, item), "5") << item;
    EXPECT_EQ(MitsumoriRec.税金.消費税率, 5);
  });
  EXPECT_TRUE(boxes_.calls.empty());
}

}  // namespace
