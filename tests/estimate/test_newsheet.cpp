// The new-estimate sheet: its load takes only the number, its activation
// prepares the sheet for the lot (fees, lists, classes, costs, totals), a
// number that cannot be read leaves it unable to save, and "印刷(保存)"
// saves under the number with the lot's picture and moves to the next one.
// Then the faults of use, each through the real sheet: print data that
// cannot be written, a number another writer takes, rows left under a
// number, the class buttons after a print, totals typed over, characters
// that Shift-JIS cannot hold, a program folder that moved, and a damaged tax
// database.
#include "core/ModuleZQ.h"
#include "estimate/ModuleZQ2.h"
#include "estimate/PrnData.h"
#include "estimate/ZQJobs.h"
#include "estimate/ZQSave.h"
#include "estimate/frmZQ.h"
#include "estimate/frmZQ2.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/grid.h"
#include "platform/picture.h"
#include "platform/progdir.h"
#include "printing/frmPrnMenu.h"
#include "printing/render_support.h"
#include "sheet_support.h"
#include "sheet_fixture_support.h"
#include "test_support.h"
#include "zei_support.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using ModuleZQ::MitsumoriRec;
using testing_support::MsgBoxRecorder;
using testing_support::printCustomerCopy;
using testing_support::S;
using testing_support::saveAndAnswerPrintMenu;
using testing_support::saveAndClosePrintMenu;
using testing_support::TempProgramDir;
using testing_support::sheet::expectTotalsAgree;

namespace {

class NewSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.createDatabase("Tovra");
    dir_.createDatabase("Zei");
    clk::setNow(QDateTime(QDate(2024, 5, 7), QTime(10, 0)));
    ModuleZQ::puf_ClearZQData();
    ModuleZQ::NewMitsumoriID = 0;
  }
  void TearDown() override {
    forms::FormInstance<frmPrnMenu>::unload();
    forms::FormInstance<frmZQ>::unload();
    forms::FormInstance<frmZQ2>::unload();
    testing_support::flushDeletes();
    clk::reset();
  }

  // The sheet loaded and shown (not modally), as a capture leaves it.
  frmZQ* showSheet() {
    frmZQ* f = forms::FormInstance<frmZQ>::instance();
    f->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
    return f;
  }

  int count(const QString& sql) {
    db::Database d(dir_.file("ZQD97.db"));
    return static_cast<int>(d.scalar(sql).number());
  }

  TempProgramDir dir_;
  MsgBoxRecorder boxes_;
};

TEST_F(NewSheet, LoadTakesTheNumberAndActivationFillsTheListsOnce) {
  dir_.createDatabase("ZQD97");
  frmZQ* f = forms::FormInstance<frmZQ>::instance();
  f->load();
  EXPECT_EQ(f->Text2->text(), "1");  // an empty estimate table
  EXPECT_EQ(ModuleZQ::NewMitsumoriID, 1);
  // The load fills no list: that is the activation's.
  for (QComboBox* c : f->Combo1) EXPECT_EQ(c->count(), 0);
  EXPECT_EQ(f->cmbメーカー名->count(), 0);

  MitsumoriRec.見積.排気量 = QStringLiteral("1500cc");
  showSheet();
  const int sizes[] = {14, 15, 35, 30};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f->Combo1[i]->count(), sizes[i]) << i;
  const int makers = f->cmbメーカー名->count();
  EXPECT_GT(makers, 0);
  // The displacement positions the vehicle and displacement lists.
  EXPECT_GE(f->Combo1[0]->currentIndex(), 0);
  EXPECT_GE(f->Combo1[1]->currentIndex(), 0);
  EXPECT_EQ(ModuleZQ2::ZeiKubun.車種区分, 1);

  // Focus going away and coming back is no activation: nothing is redone.
  {
    db::Database d(dir_.file("ZQD97.db"));
    d.exec("INSERT INTO \"ZQ見積\" (\"ID\") VALUES (5)");
  }
  auto* other = new QWidget;
  other->show();
  QApplication::setActiveWindow(other);
  QApplication::setActiveWindow(f);
  f->hide();
  f->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(f->Text2->text(), "1");
  delete other;

  // A weight class chosen by hand; the next activation puts the code back
  // to its default and the list shows no choice, so the two agree.
  f->Combo1[2]->setCurrentIndex(5);
  emit f->Combo1[2]->activated(5);
  EXPECT_NE(ModuleZQ2::ZeiKubun.重量区分, 8);
  f->Form_Activate();
  EXPECT_EQ(ModuleZQ2::ZeiKubun.重量区分, 8);
  EXPECT_EQ(ModuleZQ2::ZeiKubun.積載区分, 0);
  EXPECT_EQ(f->Combo1[2]->currentIndex(), -1);
  EXPECT_EQ(f->Combo1[3]->currentIndex(), -1);
  EXPECT_GE(f->Combo1[1]->currentIndex(), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f->Combo1[i]->count(), sizes[i]) << i;
  EXPECT_EQ(f->cmbメーカー名->count(), makers);
  EXPECT_TRUE(boxes_.calls.empty());
}

// The fee boxes at activation, for the lot's venue.
TEST_F(NewSheet, VenueFeesAtActivation) {
  dir_.createDatabase("ZQD97");
  ASSERT_TRUE(ZQJobs::SaveYusouRyou(S("会場Ａ"), 15000));
  ASSERT_TRUE(ZQJobs::SaveTesuRyou(S("会場Ａ"), 8000));
  ASSERT_TRUE(ZQJobs::SaveYusouRyou(S("第二会場Ｃ"), 21000));
  ASSERT_TRUE(ZQJobs::SaveTesuRyou(S("第二会場Ｃ"), 9000));
  const struct {
    const char* venue;
    double before;  // both boxes, before the sheet is shown
    double yusou, tesu;
  } cases[] = {
      {"会場Ａ", 0, 15000, 8000}, {"  会場Ａ ", 0, 15000, 8000},  // trimmed
      {"会場Ｃ", 0, 21000, 9000},                                 // a remembered name that contains it
      {"会場Ｂ", 5000, 0, 0},                                     // nothing remembered: 0
      {"", 5000, 5000, 5000},                                     // no venue: the boxes stay
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.venue);
    MitsumoriRec.見積.会場 = S(c.venue);
    frmZQ* f = forms::FormInstance<frmZQ>::instance();
    f->load();
    f->ImNM[0]->setValue(c.before);
    f->ImNM[1]->setValue(c.before);
    showSheet();
    EXPECT_EQ(f->ImNM[0]->value(), c.yusou);
    EXPECT_EQ(f->ImNM[1]->value(), c.tesu);
    forms::FormInstance<frmZQ>::unload();
    testing_support::flushDeletes();
  }
  EXPECT_TRUE(boxes_.calls.empty());
}

// Enter in the staff box shows the trade-in maker box it moves to, the
// maker typed before selected: typing "ZZB" after "ZZA" replaces it, and
// the maker list gains the two makers, never the two run together.
TEST_F(NewSheet, EnterInTheStaffBoxShowsTheTradeInMakerBoxWithItsMakerSelected) {
  dir_.createDatabase("ZQD97");
  frmZQ* f = showSheet();
  QApplication::setActiveWindow(f);
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  // A maker typed on the trade-in page, then the customer page in front,
  // each by a click on its tab.
  QTabBar* tabs = f->SSTab1->tabBar();
  testing_support::clickOn(tabs, tabs->tabRect(3).center());
  testing_support::clickOn(f->cmbメーカー名->lineEdit());
  ASSERT_EQ(testing_support::focusIn(f), f->cmbメーカー名);
  testing_support::typeText(f, QStringLiteral("ZZA"));
  testing_support::pressKey(f, Qt::Key_Tab);
  ASSERT_EQ(MitsumoriRec.下取.メーカー, "ZZA");
  testing_support::clickOn(tabs, tabs->tabRect(4).center());

  testing_support::expectStaffEnterReplacesTheMaker(f, QStringLiteral("ZZB"));
  db::Database d(dir_.file("Tovra.db"));
  EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM MD_車名 WHERE 車名 LIKE '%ZZ%'").number(), 2);
  EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM MD_車名 WHERE 車名 IN ('ZZA', 'ZZB')").number(), 2);
  EXPECT_TRUE(boxes_.calls.empty());
}

// A number that cannot be read: no number, no save, until one is taken.
TEST_F(NewSheet, WithoutANumberNothingIsSaved) {
  frmZQ* f = showSheet();  // no estimate database: the lookup reads nothing
  EXPECT_TRUE(f->Text2->text().isEmpty());
  EXPECT_EQ(ModuleZQ::NewMitsumoriID, 0);
  EXPECT_FALSE(saveAndClosePrintMenu(f));
  ASSERT_EQ(boxes_.calls.size(), 1u);
  EXPECT_EQ(boxes_.calls[0].text, S(frmZQ::kNoNumberMessage));
  EXPECT_EQ(boxes_.calls[0].icon, ui::vbExclamation);
  EXPECT_FALSE(QFile::exists(dir_.file("ZQData.vsg")));

  // A database whose estimate table cannot be read: the lookup says so.
  {
    db::Database d(dir_.createDatabase("ZQD97"));
    d.exec("ALTER TABLE \"ZQ見積\" RENAME TO \"old\"");
  }
  boxes_.calls.clear();
  EXPECT_FALSE(f->takeNumber());
  ASSERT_EQ(boxes_.calls.size(), 1u);
  EXPECT_EQ(boxes_.calls[0].text, S("管理番号取得に失敗しました！(ErrNo:1002 GetACNO Err)"));
  EXPECT_TRUE(f->Text2->text().isEmpty());

  // Once the number can be read, the command takes it and saves.
  ASSERT_TRUE(QFile::remove(dir_.file("ZQD97.db")));
  dir_.createDatabase("ZQD97");
  boxes_.calls.clear();
  EXPECT_TRUE(saveAndClosePrintMenu(f));
  EXPECT_EQ(count("SELECT COUNT(*) FROM ZQ見積 WHERE ID = 1"), 1);
  EXPECT_EQ(f->Text2->text(), "2");
  EXPECT_TRUE(boxes_.calls.empty());
}

// "印刷(保存)": the estimate under the sheet's number, the picture file in
// the program folder whatever the page's name parts hold, the next number.
TEST_F(NewSheet, SaveStoresThePictureInTheProgramFolderAndTakesTheNextNumber) {
  dir_.createDatabase("ZQD97");
  const QString sub = dir_.file("sub");
  ASSERT_TRUE(QDir().mkpath(sub));
  MitsumoriRec.見積.第回 = QStringLiteral("../sub/");
  MitsumoriRec.見積.出品NO = QStringLiteral("*1?");
  frmZQ* f = showSheet();
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(QColor(250, 10, 10));
  f->Pic[1]->setPicture(picture);
  f->ImN[0]->setValue(0);
  EXPECT_TRUE(saveAndClosePrintMenu(f));
  // Both parts were changed by the confinement, so each carries a digest.
  QString expected;
  {
    db::Database d(dir_.file("ZQD97.db"));
    expected = d.scalar("SELECT 画像ファイル名 FROM ZQ見積 WHERE ID = 1").toText();
    EXPECT_EQ(d.scalar("SELECT 見積スタート価格 FROM ZQ見積 WHERE ID = 1").number(), 0);
  }
  EXPECT_EQ(QFileInfo(expected).absolutePath(), QFileInfo(dir_.path()).absoluteFilePath());
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^ZQ___sub_\\.[0-9a-f]{8}_1_\\.[0-9a-f]{8}\\.1\\.Jpg$"))
                  .match(QFileInfo(expected).fileName())
                  .hasMatch())
      << expected.toStdString();
  EXPECT_EQ(picture::load(expected).pixelColor(3, 3), QColor(250, 10, 10));
  EXPECT_TRUE(QDir(sub).isEmpty());
  EXPECT_EQ(f->Text2->text(), "2");
  EXPECT_EQ(ModuleZQ::NewMitsumoriID, 2);

  // A start price too large for its column: refused with a message, nothing
  // stored, the number kept.
  f->ImN[0]->setValue(1e12);
  boxes_.calls.clear();
  EXPECT_FALSE(saveAndClosePrintMenu(f));
  EXPECT_EQ(boxes_.calls.size(), 1u);
  EXPECT_EQ(count("SELECT COUNT(*) FROM ZQ見積"), 1);
  EXPECT_EQ(f->Text2->text(), "2");
}

}  // namespace

namespace {

// A master database that cannot be read: the lists and the fee lookups say
// so, the activation goes on to its end and the sheet stays open.
// A captured picture of 40 megapixels: "印刷(保存)" stores it at 32
// megapixels with its aspect kept and says so; the customer copy shows it in
// the preview and prints it to PDF, and the stored estimate's sheet shows it.
TEST_F(NewSheet, APictureTooLargeIsStoredAt32MegapixelsShownAndPrinted) {
  dir_.createDatabase("ZQD97");
  dir_.createDatabase("ZQdataM");
  MitsumoriRec.見積.第回 = QStringLiteral("512");
  MitsumoriRec.見積.出品NO = QStringLiteral("123");
  const QColor green(30, 160, 90);
  frmZQ* f = showSheet();
  {
    QImage big(8000, 5000, QImage::Format_RGB32);  // as the capture leaves it
    big.fill(green);
    f->Pic[1]->setPicture(big);
  }
  const QString pdf = dir_.file("big.pdf");
  testing_support::DialogRecorder answers(pdf, true);
  int printers = 0;
  // The print menu opens the customer copy, which prints and closes; then
  // the menu closes.
  saveAndAnswerPrintMenu(f, [&](frmPrnMenu* menu) {
    printers += static_cast<int>(printCustomerCopy(menu).size());
    QTest::mouseClick(menu->Command3, Qt::LeftButton);
  });
  EXPECT_EQ(printers, 1);

  // The message, then only the printer's question: the preview read the
  // picture without an error.
  ASSERT_EQ(boxes_.calls.size(), 2u);
  EXPECT_EQ(boxes_.calls[0].text, S("画像が大きいため縮小して保存しました。"));
  EXPECT_EQ(boxes_.calls[0].icon, ui::vbInformation);
  EXPECT_EQ(boxes_.calls[1].text, S("用紙を準備して下さい。\r\nＯＫで印刷を開始します。"));

  const QString stored = dir_.file("ZQ512000123.1.Jpg");
  {
    const QImage back = picture::load(stored);
    ASSERT_EQ(back.size(), QSize(7155, 4472));
    EXPECT_LE(qint64(back.width()) * back.height(), picture::kMaxStoredPixels);
    EXPECT_EQ(back.pixelColor(3000, 2000), green);
  }

  // The picture box of the shipped layout (左 17, 上 62, 幅 60, 高さ 46 mm),
  // rendered from the PDF at 20 dpi: the picture fills its width, centred.
  ASSERT_TRUE(QFile::exists(pdf));
  QProcess render;
  render.start("pdftoppm", {"-r", "20", "-png", "-singlefile", pdf, dir_.file("page")});
  ASSERT_TRUE(render.waitForFinished(60000));
  const QImage page(dir_.file("page.png"));
  ASSERT_FALSE(page.isNull());
  const auto at = [&](double xMm, double yMm) {
    return page.pixelColor(int(xMm * 20 / 25.4), int(yMm * 20 / 25.4));
  };
  for (const auto& [x, y] : {std::pair{25.0, 75.0}, {47.0, 85.0}, {70.0, 95.0}}) {
    const QColor c = at(x, y);
    EXPECT_NEAR(c.red(), green.red(), 12) << x << "," << y;
    EXPECT_NEAR(c.green(), green.green(), 12) << x << "," << y;
    EXPECT_NEAR(c.blue(), green.blue(), 12) << x << "," << y;
  }
  EXPECT_EQ(at(47, 63.5), QColor(Qt::white));  // above the fitted picture

  // The stored estimate's sheet shows the stored picture.
  frmZQ2* sheet = forms::FormInstance<frmZQ2>::instance();
  sheet->ACwId = 1;
  sheet->load();
  ASSERT_FALSE(sheet->isUnloaded());
  EXPECT_EQ(sheet->Pic[1]->picture().size(), QSize(7155, 4472));
  const QImage& shown = sheet->Pic[0]->surface();
  EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), green);
}

TEST(NewSheetWithoutMasters, ActivationReportsAndTheSheetStays) {
  TempProgramDir dir;
  MsgBoxRecorder boxes;
  dir.createDatabase("ZQD97");
  dir.createDatabase("Zei");
  ModuleZQ::puf_ClearZQData();
  EXPECT_EQ(MitsumoriRec.税金.消費税率, 5);  // no company rate to read
  frmZQ* f = forms::FormInstance<frmZQ>::instance();
  f->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
  EXPECT_EQ(f->Text2->text(), "1");
  QStringList texts;
  for (const auto& c : boxes.calls) texts << c.text;
  EXPECT_TRUE(texts.contains(S("メーカーの読み込みに失敗しました！(SetMakerCombo Err)")));
  EXPECT_TRUE(texts.contains(S("担当者の読み込みに失敗しました！(SetTantouCombo Err)")));
  // The class lists are filled all the same.
  EXPECT_EQ(f->Combo1[0]->count(), 14);
  EXPECT_TRUE(f->isVisible());
  forms::FormInstance<frmZQ>::unload();
  testing_support::flushDeletes();
}

}  // namespace

namespace {

// The faults of use: every database the save and the print need, and a
// sheet as a capture leaves it.
class NewSheetFaults : public NewSheet {
 protected:
  void SetUp() override {
    NewSheet::SetUp();
    for (const char* db : {"ZQD97", "ZQdata", "ZQdataM"}) dir_.createDatabase(QString::fromLatin1(db));
  }

  // The sheet as a capture leaves it: loaded, its picture given, shown.
  frmZQ* showCaptured() {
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

  vb::Variant scalar(const QString& sql) {
    db::Database d(progdir::path("ZQD97.db"));
    return d.scalar(sql);
  }

  // A click as the user makes it: through the window, at the widget's middle.
  static void click(QWidget* w) {
    QWidget* win = w->window();
    QTest::mouseClick(win->windowHandle(), Qt::LeftButton, {}, w->mapTo(win, w->rect().center()));
  }
  // Keys typed as the user types them: to the window.
  static void typeKeys(QWidget* win, const char* keys) {
    for (const char* k = keys; *k; ++k) QTest::keyClick(win->windowHandle(), *k);
  }
};

// Print data that cannot be written (here a folder stands where the file
// goes): the estimate is stored and the message says so under its number;
// no print menu opens over the previous estimate's print data; the sheet
// moves on to the next number, and the next press stores and prints it.
TEST_F(NewSheetFaults, PrintDataNotWrittenStoresSaysSoAndTheNextPressTakesTheNextNumber) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("ZQData.vsg"));
  frmZQ* f = showCaptured();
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

// The new estimate's press checks what was typed first, as the stored
// estimate's does: a line that is not one amount, an inspection text that
// names no day and a model year that is none each stop it with their
// message, storing nothing and keeping the number; corrected, it stores
// the amounts, the date and the year they name.
TEST_F(NewSheetFaults, TextsThePressCannotReadStopItAndKeepTheNumber) {
  frmZQ* f = showCaptured();
  f->vsF[2]->setText(1, 2, S("1,5OO"));
  f->ImDSita->setText(S("R元.5"));
  f->Text3[5]->setText(S("R元年式"));
  const QString refused[] = {ZQSheet::linesRefusedMessage({S("加修 1行目「1,5OO」")}),
                             ZQSheet::dateRefusedMessage(S("R元.5")),
                             ZQSheet::yearRefusedMessage(S("R元年式"))};
  const std::function<void()> corrections[] = {[&] { f->vsF[2]->setText(1, 2, S("ー１，５００")); },
                                               [&] { f->ImDSita->setText(S("令和元年5月1日")); },
                                               [&] { f->Text3[5]->setText(S("R元")); }};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(saveAndClosePrintMenu(f));
    ASSERT_EQ(boxes_.calls.size(), 1u);
    EXPECT_EQ(boxes_.calls[0].text, refused[i]);
    boxes_.calls.clear();
    EXPECT_EQ(count("SELECT COUNT(*) FROM ZQ見積"), 0);
    EXPECT_EQ(f->Text2->text(), "1");
    corrections[i]();
  }
  EXPECT_TRUE(saveAndClosePrintMenu(f));
  EXPECT_TRUE(boxes_.calls.empty());
  EXPECT_EQ(scalar("SELECT 加修金額1 FROM D加修 WHERE MID = 1").number(), -1500);
  EXPECT_EQ(scalar("SELECT 車検 || '/' || 年式年 FROM D下取 WHERE MID = 1").toText(), S("2019/05/01/2019"));
}

// Another writer (a second copy of the program on the same folder) stores
// the number the sheet shows: the press takes a fresh number, stores what
// was typed under it and leaves the other estimate alone.
TEST_F(NewSheetFaults, ANumberTakenByAnotherWriterIsTakenAnew) {
  frmZQ* f = showCaptured();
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
    d.exec(
        "INSERT INTO ZQ顧客 (MID, 顧客名, 勤務先名, 請求残高, MEMO) "
        "VALUES (1, '前の客', '会社Ａ', 5000, '前のメモ')");
    d.exec("INSERT INTO ZQ顧客 (MID, 顧客名) VALUES (1, '前の客２')");
    d.exec("INSERT INTO D費用 (MID, 費用名10, 費用金額10) VALUES (1, '前の費用', 900)");
    d.exec("INSERT INTO D下取 (MID, メーカー) VALUES (1, 'メーカーＺ')");
  }
  frmZQ* f = showCaptured();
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
  frmZQ* f = showCaptured();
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
  // It keeps the classes it was computed with: the buttons pressed, the
  // displacement class that the lot gave.
  EXPECT_EQ(scalar("SELECT 自事区分選択 FROM D区分 WHERE MID = 1").number(), 2);
  EXPECT_EQ(scalar("SELECT 貨客区分選択 FROM D区分 WHERE MID = 1").number(), 1);
  EXPECT_EQ(scalar("SELECT 自事区分 FROM D区分 WHERE MID = 1").number(), 2);
  EXPECT_EQ(scalar("SELECT 排気区分選択 FROM D区分 WHERE MID = 1").number(), 2);
  EXPECT_EQ(scalar("SELECT 車種区分 FROM D区分 WHERE MID = 1").number(), 1);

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
  frmZQ* f = showCaptured();
  f->ImNM[2]->setValue(100000);
  f->lineTaxKeisan(2);
  for (ctl::NumberBox* total : {f->ImNSZ[7], f->ImNSZ[6], f->ImNSyo[9], f->ImNZei[4], f->ImNHika[5]}) {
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

  // A screen reader hears each of them as read only, never as editable,
  // with the value it shows; a box that takes typing stays editable.
  for (ctl::NumberBox* total : {f->ImNSZ[7], f->ImNSZ[6], f->ImNSyo[9], f->ImNZei[4], f->ImNHika[5]}) {
    SCOPED_TRACE(total->objectName().toStdString());
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(total);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->state().readOnly);
    EXPECT_FALSE(a->state().editable);
    EXPECT_EQ(a->role(), QAccessible::EditableText);
    EXPECT_EQ(a->text(QAccessible::Value), total->text());
    ASSERT_NE(a->textInterface(), nullptr);
    EXPECT_EQ(a->textInterface()->text(0, a->textInterface()->characterCount()), total->text());
  }
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(f->ImNSZ[2])->state().editable);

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

// The company's rate (10 stored by the settings) is the rate of a new
// estimate: its lines tax at 10 %, and the saved estimate and its print data
// hold 10. With no rate stored a new estimate takes 5.
TEST_F(NewSheetFaults, ANewEstimateTakesTheCompanysTaxRate) {
  for (const int32_t rate : {10, 5}) {
    SCOPED_TRACE(rate);
    {
      db::Database d(dir_.file("Tovra.db"));
      d.exec("DELETE FROM \"T_基本設定\"");
      if (rate != 5) d.exec("INSERT INTO \"T_基本設定\" (\"中古車消費税\") VALUES (?1)", {vb::Variant(rate)});
    }
    ModuleZQ::puf_ClearZQData();
    EXPECT_EQ(MitsumoriRec.税金.消費税率, rate);
    frmZQ* f = showCaptured();
    const int32_t id = ModuleZQ::NewMitsumoriID;
    click(f->ImNM[2]);
    ASSERT_TRUE(f->ImNM[2]->hasFocus());
    QTest::keyClick(f->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    typeKeys(f, "100000");
    QTest::keyClick(f->windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(f->ImNSZ[2]->value(), 100000 * rate / 100);
    expectTotalsAgree(f);

    EXPECT_TRUE(saveAndClosePrintMenu(f));
    const QString where = QStringLiteral(" FROM ZQ見積 WHERE ID = %1").arg(id);
    EXPECT_EQ(scalar("SELECT 消費税率" + where).number(), rate);
    EXPECT_EQ(scalar("SELECT 見積車輌消費税額" + where).number(), 100000 * rate / 100);
    grid::GridModel data;
    grid::loadGrid(data, dir_.file("ZQData.vsg"));
    for (int item = 90; item <= 94; ++item) EXPECT_EQ(data.text(1, item), QString::number(rate)) << item;
    forms::FormInstance<frmPrnMenu>::unload();
    forms::FormInstance<frmZQ>::unload();
    testing_support::flushDeletes();
  }
  EXPECT_TRUE(boxes_.calls.empty());
}

// A damaged tax database: one message for the capture's activation, one for
// a class change, however many lookups fail in each.
TEST_F(NewSheetFaults, ADamagedTaxDatabaseShowsOneMessagePerAction) {
  testing_support::writeFile(dir_.file("Zei.db"), QByteArray(4096, 'x'));
  MitsumoriRec.見積.排気量 = QStringLiteral("1500cc");
  const auto dbMessages = [&] {
    int n = 0;
    for (const auto& c : boxes_.calls) n += c.text == testing_support::zei::kDbMessage ? 1 : 0;
    return n;
  };
  frmZQ* f = showCaptured();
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
  frmZQ* f = showCaptured();
  const QString name = S("𠮷野 Crème ¥5,000");
  f->Text1[7]->setText(name);

  const QString pdf = dir_.file("estimate.pdf");
  testing_support::DialogRecorder answers(pdf, true);
  // The customer copy, printed to PDF; then both windows closed.
  const bool printed = saveAndAnswerPrintMenu(f, [](frmPrnMenu* menu) { printCustomerCopy(menu); });
  ASSERT_TRUE(printed);

  const QString picture = folder + "/ZQ512000123.1.Jpg";
  grid::GridModel data;
  grid::loadGrid(data, folder + "/ZQData.vsg");
  EXPECT_EQ(data.text(1, 133), name);
  EXPECT_EQ(data.text(1, 190), picture);
  EXPECT_EQ(data.text(1, 184), "");
  EXPECT_EQ(data.text(1, 16), S("H15年"));

  ASSERT_TRUE(QFile::exists(pdf));
  QString text;
  for (const auto& w : testing_support::pdfWords(pdf)) text += w.text + " ";
  // Characters that Shift-JIS cannot hold read back from the paper. 𠮷 lies
  // beyond the basic plane, for which this Qt writes no text mapping into a
  // PDF: it is drawn in the one font that holds it, which is then embedded.
  EXPECT_TRUE(text.contains(S("野 Crème ¥5,000"))) << text.toStdString();
  EXPECT_TRUE(testing_support::pdfFonts(pdf).contains("IPAmjMincho"));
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
  EXPECT_TRUE(saveAndClosePrintMenu(f));
  grid::GridModel data;
  grid::loadGrid(data, dir_.file("ZQData.vsg"));
  EXPECT_EQ(data.text(1, 190), dir_.file("ZQ1234000056.Jpg"));
  forms::FormInstance<frmZQ2>::unload();
  testing_support::flushDeletes();
  EXPECT_EQ(scalar("SELECT 画像ファイル名 FROM ZQ見積 WHERE ID = 3").toText(), old);
  EXPECT_TRUE(boxes_.calls.empty());
}

}  // namespace
