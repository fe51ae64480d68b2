// The new-estimate sheet where use shows faults, each through the real
// sheet: print data that cannot be written, a number another writer takes,
// rows left under a number, the class buttons after a print, totals typed
// over, characters that Shift-JIS cannot hold, a program folder that moved,
// and a damaged tax database.
#include "core/ModuleZQ.h"
#include "estimate/ModuleZQ2.h"
#include "estimate/PrnData.h"
#include "estimate/ZQSave.h"
#include "estimate/ZQSheetCalc.h"
#include "estimate/frmZQ.h"
#include "estimate/frmZQ2.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/grid.h"
#include "platform/progdir.h"
#include "printing/frmPrnMenu.h"
#include "printing/frmPrnZQ.h"
#include "printing/test_render_support.h"
#include "sheet_test_support.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using ModuleZQ::MitsumoriRec;
using testing_support::MsgBoxRecorder;
using testing_support::S;
using testing_support::TempProgramDir;
using testing_support::saveAndClosePrintMenu;

namespace {

const QString kDbMessage =
    QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽが存在していません！もしくはﾃﾞｰﾀﾍﾞｰｽが壊れている可能性があります！\r\n"
                   "安全の為ｼｽﾃﾑを終了します！");

class NewSheetFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* db : {"ZQD97", "Tovra", "Zei", "ZQdata", "ZQdataM"})
      dir_.createDatabase(QString::fromLatin1(db));
    clk::setNow(QDateTime(QDate(2024, 5, 7), QTime(10, 0)));
    ModuleZQ::puf_ClearZQData();
    ModuleZQ::NewMitsumoriID = 0;
  }
  void TearDown() override {
    forms::FormInstance<frmPrnMenu>::unload();
    forms::FormInstance<frmZQ>::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    clk::reset();
  }

  // The sheet as a capture leaves it: loaded, its picture given, shown.
  frmZQ* showSheet() {
    frmZQ* f = forms::FormInstance<frmZQ>::instance();
    f->load();
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(250, 10, 10));
    f->Pic[1]->setPicture(picture);
    f->show();
    QApplication::setActiveWindow(f);
    EXPECT_TRUE(QTest::qWaitForWindowActive(f));
    return f;
  }

  vb::Variant scalar(const QString& sql, const std::vector<vb::Variant>& args = {}) {
    db::Database d(progdir::path("ZQD97.db"));
    return d.scalar(sql, args);
  }
  int count(const QString& sql) { return static_cast<int>(scalar(sql).number()); }

  // A click as the user makes it: through the window, at the widget's middle.
  static void click(QWidget* w) {
    QWidget* win = w->window();
    QTest::mouseClick(win->windowHandle(), Qt::LeftButton, {}, w->mapTo(win, w->rect().center()));
  }
  // Keys typed as the user types them: to the window.
  static void typeKeys(QWidget* win, const char* keys) {
    for (const char* k = keys; *k; ++k) QTest::keyClick(win->windowHandle(), *k);
  }

  static void expectTotalsAgree(const ZQSheet* f) {
    ZQSheetCalc::TotalsIn in;
    for (size_t i = 0; i < in.ImNSyo.size(); ++i) in.ImNSyo[i] = f->ImNSyo[i]->value();
    for (size_t i = 0; i < in.ImNZei.size(); ++i) in.ImNZei[i] = f->ImNZei[i]->value();
    for (size_t i = 0; i < in.ImNHika.size(); ++i) in.ImNHika[i] = f->ImNHika[i]->value();
    for (size_t i = 0; i < in.ImNSZ.size(); ++i) in.ImNSZ[i] = f->ImNSZ[i]->value();
    for (size_t i = 0; i < in.ImNM.size(); ++i) in.ImNM[i] = f->ImNM[i]->value();
    in.ImNM10 = f->ImNM[10]->value();
    in.rate = MitsumoriRec.税金.消費税率;
    const ZQSheetCalc::TotalsOut o = ZQSheetCalc::Totals(in);
    EXPECT_EQ(f->ImNSyo[9]->value(), o.ImNSyo9);
    EXPECT_DOUBLE_EQ(f->ImNSZ[6]->value(), o.ImNSZ6);
    EXPECT_EQ(f->ImNZei[4]->value(), o.ImNZei4);
    EXPECT_EQ(f->ImNHika[5]->value(), o.ImNHika5);
    EXPECT_EQ(f->ImNSZ[7]->value(), o.ImNSZ7);
    EXPECT_EQ(f->ImNM[11]->value(), o.ImNM11);
  }

  TempProgramDir dir_;
  MsgBoxRecorder boxes_;
};

// Print data that cannot be written (here a folder stands where the file
// goes): the estimate is stored and the message says so under its number;
// no print menu opens over the previous estimate's print data; the sheet
// moves on to the next number, and the next press stores and prints it.
TEST_F(NewSheetFaults, PrintDataNotWrittenStoresSaysSoAndTheNextPressTakesTheNextNumber) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("ZQData.vsg"));
  frmZQ* f = showSheet();
  EXPECT_EQ(f->Text2->text(), "1");
  f->Text1[7]->setText(S("見本太郎"));

  EXPECT_FALSE(saveAndClosePrintMenu(f));
  ASSERT_EQ(boxes_.calls.size(), 1u);
  EXPECT_EQ(boxes_.calls[0].text, QString::fromUtf8(PrnData::kNotWrittenMessage).arg(1));
  EXPECT_TRUE(boxes_.calls[0].text.startsWith(S("見積は管理番号 1 で保存しました")));
  EXPECT_EQ(boxes_.calls[0].icon, ui::vbExclamation);
  EXPECT_EQ(count("SELECT COUNT(*) FROM ZQ見積 WHERE ID = 1"), 1);
  EXPECT_EQ(scalar("SELECT 顧客名 FROM ZQ顧客 WHERE MID = 1").toText(), S("見本太郎"));
  EXPECT_EQ(f->Text2->text(), "2");
  EXPECT_EQ(ModuleZQ::NewMitsumoriID, 2);
  EXPECT_EQ(f->Text1[7]->text(), S("見本太郎"));

  ASSERT_TRUE(QDir(dir_.path()).rmdir("ZQData.vsg"));
  boxes_.calls.clear();
  EXPECT_TRUE(saveAndClosePrintMenu(f));
  EXPECT_TRUE(boxes_.calls.empty());  // never the save's failure message
  EXPECT_EQ(count("SELECT COUNT(*) FROM ZQ見積"), 2);
  EXPECT_EQ(scalar("SELECT 顧客名 FROM ZQ顧客 WHERE MID = 2").toText(), S("見本太郎"));
  grid::GridModel data;
  grid::loadGrid(data, dir_.file("ZQData.vsg"));
  EXPECT_EQ(data.text(1, 2), "00002");
  EXPECT_EQ(f->Text2->text(), "3");
}

// Another writer (a second copy of the program on the same folder) stores
// the number the sheet shows: the press takes a fresh number, stores what
// was typed under it and leaves the other estimate alone.
TEST_F(NewSheetFaults, ANumberTakenByAnotherWriterIsTakenAnew) {
  frmZQ* f = showSheet();
  EXPECT_EQ(f->Text2->text(), "1");
  f->Text1[7]->setText(S("見本太郎"));
  f->ImNM[2]->setValue(500000);
  {
    db::Database other(progdir::path("ZQD97.db"));
    other.exec("INSERT INTO ZQ見積 (ID, 車名) VALUES (1, '他の車')");
    other.exec("INSERT INTO ZQ顧客 (MID, 顧客名) VALUES (1, '他の客')");
  }
  EXPECT_TRUE(saveAndClosePrintMenu(f));
  EXPECT_TRUE(boxes_.calls.empty());
  EXPECT_EQ(scalar("SELECT 顧客名 FROM ZQ顧客 WHERE MID = 2").toText(), S("見本太郎"));
  EXPECT_EQ(scalar("SELECT 見積車輌金額 FROM ZQ見積 WHERE ID = 2").number(), 500000);
  EXPECT_EQ(scalar("SELECT 車名 FROM ZQ見積 WHERE ID = 1").toText(), S("他の車"));
  EXPECT_EQ(scalar("SELECT 顧客名 FROM ZQ顧客 WHERE MID = 1").toText(), S("他の客"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM ZQ顧客"), 2);
  EXPECT_EQ(f->Text2->text(), "3");
}

// Detail rows left under the number a new estimate takes (an estimate
// deleted with its header only) are removed: nothing of another customer
// reaches the new estimate.
TEST_F(NewSheetFaults, RowsLeftUnderTheNumberDoNotReachTheNewEstimate) {
  {
    db::Database d(progdir::path("ZQD97.db"));
    d.exec("INSERT INTO ZQ顧客 (MID, 顧客名, 勤務先名, 請求残高, MEMO) "
           "VALUES (1, '前の客', '会社Ａ', 5000, '前のメモ')");
    d.exec("INSERT INTO ZQ顧客 (MID, 顧客名) VALUES (1, '前の客２')");
    d.exec("INSERT INTO D費用 (MID, 費用名10, 費用金額10) VALUES (1, '前の費用', 900)");
    d.exec("INSERT INTO D下取 (MID, メーカー) VALUES (1, 'メーカーＺ')");
  }
  frmZQ* f = showSheet();
  EXPECT_EQ(f->Text2->text(), "1");
  f->Text1[7]->setText(S("見本花子"));
  EXPECT_TRUE(saveAndClosePrintMenu(f));
  EXPECT_TRUE(boxes_.calls.empty());
  EXPECT_EQ(count("SELECT COUNT(*) FROM ZQ顧客 WHERE MID = 1"), 1);
  EXPECT_EQ(scalar("SELECT 顧客名 FROM ZQ顧客 WHERE MID = 1").toText(), S("見本花子"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM ZQ顧客 WHERE MID = 1 AND 勤務先名 IS NULL "
                  "AND 請求残高 IS NULL AND MEMO IS NULL"),
            1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM D費用 WHERE MID = 1 AND 費用名10 IS NULL "
                  "AND 費用金額10 IS NULL"),
            1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM D下取 WHERE MID = 1 AND メーカー IS NULL"), 1);
}

// 事業用 and 貨客兼用 pressed, then a print: the activation puts the codes back
// to their defaults, and the buttons show them, so what the sheet shows
// agrees with the costs computed.
TEST_F(NewSheetFaults, ClassButtonsAgreeWithTheCodesAfterAPrint) {
  MitsumoriRec.見積.排気量 = QStringLiteral("1500cc");
  frmZQ* f = showSheet();
  const double privatePremium = f->ImNZei[3]->value();
  ASSERT_GT(privatePremium, 0);
  click(f->SSR自事[1]);
  click(f->SSR貨客[1]);
  ASSERT_TRUE(f->SSR自事[1]->value());
  ASSERT_TRUE(f->SSR貨客[1]->value());
  ASSERT_EQ(ModuleZQ2::ZeiKubun.自事区分, 2);
  const double businessPremium = f->ImNZei[3]->value();
  EXPECT_NE(businessPremium, privatePremium);

  EXPECT_TRUE(saveAndClosePrintMenu(f));
  EXPECT_EQ(ModuleZQ2::ZeiKubun.自事区分, 1);
  EXPECT_EQ(ModuleZQ2::ZeiKubun.貨客区分, -1);
  EXPECT_TRUE(f->SSR自事[0]->value());
  EXPECT_FALSE(f->SSR自事[1]->value());
  EXPECT_FALSE(f->SSR貨客[0]->value());
  EXPECT_FALSE(f->SSR貨客[1]->value());
  EXPECT_EQ(f->ImNZei[3]->value(), privatePremium);
  expectTotalsAgree(f);
  // The estimate printed was the business one.
  EXPECT_EQ(scalar("SELECT 自賠責 FROM ZQ見積 WHERE ID = 1").number(), businessPremium);

  // Pressing 事業用 again after the reset works as the first time.
  click(f->SSR自事[1]);
  EXPECT_EQ(ModuleZQ2::ZeiKubun.自事区分, 2);
  EXPECT_EQ(f->ImNZei[3]->value(), businessPremium);
  EXPECT_TRUE(boxes_.calls.empty());
}

// A box that shows a computed total takes no typing: clicked and typed at
// as a user does, it keeps its value, and a typed 消費税合計 can never be
// stored. A typed line tax counts into the totals as soon as it is left.
TEST_F(NewSheetFaults, ATypedTotalCannotDisagreeWithItsLines) {
  frmZQ* f = showSheet();
  f->ImNM[2]->setValue(100000);
  f->LineTaxKeisan(2);
  for (ctl::NumberBox* total : {f->ImNSZ[7], f->ImNSZ[6], f->ImNSyo[9], f->ImNZei[4],
                                f->ImNHika[5]}) {
    SCOPED_TRACE(total->objectName().toStdString());
    // Its page in front, as a click on the tab does.
    QWidget* page = total->parentWidget();
    f->SSTab2->setCurrentWidget(page);
    const double before = total->value();
    click(total);
    EXPECT_FALSE(total->hasFocus());
    typeKeys(f, "999");
    EXPECT_EQ(total->value(), before);
    EXPECT_EQ(total->text(), vb::Format(vb::Variant(before), "##,###,###"));
  }

  // The vehicle's tax typed over: the totals follow when it is left.
  f->SSTab2->setCurrentIndex(0);
  click(f->ImNSZ[2]);
  ASSERT_TRUE(f->ImNSZ[2]->hasFocus());
  QTest::keyClick(f->windowHandle(), Qt::Key_A, Qt::ControlModifier);
  typeKeys(f, "4000");
  QTest::keyClick(f->windowHandle(), Qt::Key_Tab);
  EXPECT_FALSE(f->ImNSZ[2]->hasFocus());
  EXPECT_EQ(f->ImNSZ[2]->value(), 4000);
  expectTotalsAgree(f);
  const double taxTotal = f->ImNSZ[7]->value();

  EXPECT_TRUE(saveAndClosePrintMenu(f));
  EXPECT_EQ(scalar("SELECT 見積車輌消費税額 FROM ZQ見積 WHERE ID = 1").number(), 4000);
  EXPECT_EQ(scalar("SELECT 消費税合計 FROM ZQ見積 WHERE ID = 1").number(), taxTotal);
  EXPECT_EQ(scalar("SELECT 見積合計 FROM ZQ見積 WHERE ID = 1").number(),
            scalar("SELECT 支払総額 FROM ZQ見積 WHERE ID = 1").number());
  EXPECT_TRUE(boxes_.calls.empty());
}

// A damaged tax database: one message for the capture's activation, one for
// a class change, however many lookups fail in each.
TEST_F(NewSheetFaults, ADamagedTaxDatabaseShowsOneMessagePerAction) {
  testing_support::writeFile(dir_.file("Zei.db"), QByteArray(4096, 'x'));
  MitsumoriRec.見積.排気量 = QStringLiteral("1500cc");
  const auto dbMessages = [&] {
    int n = 0;
    for (const auto& c : boxes_.calls) n += c.text == kDbMessage ? 1 : 0;
    return n;
  };
  frmZQ* f = showSheet();
  EXPECT_EQ(dbMessages(), 1);
  EXPECT_EQ(boxes_.calls.size(), 1u);
  click(f->SSR自事[1]);
  EXPECT_EQ(dbMessages(), 2);
  f->Combo1[2]->setCurrentIndex(4);
  emit f->Combo1[2]->activated(4);
  EXPECT_EQ(dbMessages(), 3);
  EXPECT_EQ(boxes_.calls.size(), 3u);
  EXPECT_TRUE(f->isVisible());
}

// The print data and the printed estimate keep every character: a customer
// name with 𠮷, a typed ¥, a program folder whose path holds é (so the
// picture item names it), and a captured year that names its era.
TEST_F(NewSheetFaults, ThePrintedEstimateKeepsEveryCharacter) {
  // The program folder moves into a folder named with é.
  const QString folder = dir_.file(S("Lotscopé"));
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const char* db : {"ZQD97", "Tovra", "Zei", "ZQdata", "ZQdataM"})
    ASSERT_TRUE(QFile::rename(dir_.file(QString::fromLatin1(db) + ".db"),
                              folder + "/" + QString::fromLatin1(db) + ".db"));
  progdir::setFolder(folder);

  MitsumoriRec.見積.第回 = QStringLiteral("512");
  MitsumoriRec.見積.出品NO = QStringLiteral("123");
  MitsumoriRec.見積.年式 = S("H15年");
  frmZQ* f = showSheet();
  const QString name = S("𠮷野 Crème ¥5,000");
  f->Text1[7]->setText(name);

  const QString pdf = dir_.file("estimate.pdf");
  print_test::DialogAnswers answers(pdf);
  bool printed = false;
  QTimer look;
  look.setInterval(5);
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<frmPrnMenu*>(QApplication::activeModalWidget());
    if (!menu || printed) return;
    printed = true;
    look.stop();
    // The customer copy, printed to PDF; then both windows closed.
    QTimer::singleShot(0, [] {
      if (auto* p = qobject_cast<frmPrnZQ*>(QApplication::activeModalWidget())) {
        QTest::mouseClick(p->Command2, Qt::LeftButton);
        QTest::mouseClick(p->Command3, Qt::LeftButton);
      }
    });
    QTest::mouseClick(menu->Command2, Qt::LeftButton);
    QTest::mouseClick(menu->Command3, Qt::LeftButton);
  });
  look.start();
  QTest::mouseClick(f->Command2, Qt::LeftButton);
  look.stop();
  QCoreApplication::processEvents();
  ASSERT_TRUE(printed);

  const QString picture = folder + "/ZQ512000123.Jpg";
  grid::GridModel data;
  grid::loadGrid(data, folder + "/ZQData.vsg");
  EXPECT_EQ(data.text(1, 133), name);
  EXPECT_EQ(data.text(1, 190), picture);
  EXPECT_EQ(data.text(1, 184), "");
  EXPECT_EQ(data.text(1, 16), S("H15年"));

  ASSERT_TRUE(QFile::exists(pdf));
  QString text;
  for (const auto& w : print_test::pdfWords(pdf)) text += w.text + " ";
  // Characters that Shift-JIS cannot hold read back from the paper. 𠮷 lies
  // beyond the basic plane, for which this Qt writes no text mapping into a
  // PDF: it is drawn in the one font that holds it, which is then embedded.
  EXPECT_TRUE(text.contains(S("野 Crème ¥5,000"))) << text.toStdString();
  EXPECT_TRUE(print_test::pdfFonts(pdf).contains("IPAmjMincho"));
  EXPECT_TRUE(text.contains(S("H15年"))) << text.toStdString();
  EXPECT_FALSE(text.contains(S("平成"))) << text.toStdString();
  QProcess images;
  images.start("pdfimages", {"-list", pdf});
  ASSERT_TRUE(images.waitForFinished(20000));
  const QStringList lines = QString::fromUtf8(images.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  EXPECT_GE(lines.size(), 3) << lines.join('\n').toStdString();  // two header lines, then the picture
}

// A stored estimate whose picture path names a folder that is gone (the
// program folder moved): the sheet finds the picture of the same name in the
// program folder and shows it; the stored path stays as it was.
TEST_F(NewSheetFaults, APictureWhoseFolderMovedIsStillShown) {
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(QColor(10, 200, 10));
  ASSERT_TRUE(picture.save(dir_.file("ZQ1234000056.Jpg"), "BMP"));
  const QString old = QStringLiteral("/old/program/folder/ZQ1234000056.Jpg");
  {
    db::Database d(progdir::path("ZQD97.db"));
    d.exec("INSERT INTO ZQ見積 (ID, 画像ファイル名, 消費税率) VALUES (3, ?1, 5)", {vb::Variant(old)});
  }
  frmZQ2* f = forms::FormInstance<frmZQ2>::instance();
  f->ACwId = 3;
  f->load();
  ASSERT_FALSE(f->isUnloaded());
  EXPECT_EQ(f->Pic[1]->picture().pixelColor(3, 3), QColor(10, 200, 10));
  EXPECT_EQ(MitsumoriRec.見積.画像ファイル名, old);

  // Saved and printed again: the print data names the picture where it is,
  // the stored path is not rewritten.
  f->show();
  bool menuShown = false;
  QTimer look;
  look.setInterval(5);
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<frmPrnMenu*>(QApplication::activeModalWidget());
    if (!menu || menuShown) return;
    menuShown = true;
    look.stop();
    QTest::mouseClick(menu->Command3, Qt::LeftButton);
  });
  look.start();
  QTest::mouseClick(f->Command2, Qt::LeftButton);
  look.stop();
  EXPECT_TRUE(menuShown);
  grid::GridModel data;
  grid::loadGrid(data, dir_.file("ZQData.vsg"));
  EXPECT_EQ(data.text(1, 190), dir_.file("ZQ1234000056.Jpg"));
  forms::FormInstance<frmZQ2>::unload();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(scalar("SELECT 画像ファイル名 FROM ZQ見積 WHERE ID = 3").toText(), old);
  EXPECT_TRUE(boxes_.calls.empty());
}

}  // namespace
