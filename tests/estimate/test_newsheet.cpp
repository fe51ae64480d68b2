// The new-estimate sheet: its load takes only the number, its activation
// prepares the sheet for the lot (fees, lists, classes, costs, totals), a
// number that cannot be read leaves it unable to save, and "印刷(保存)"
// saves under the number with the lot's picture and moves to the next one.
#include "core/ModuleZQ.h"
#include "estimate/ModuleZQ2.h"
#include "estimate/ZQJobs.h"
#include "estimate/frmZQ.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/picture.h"
#include "printing/frmPrnMenu.h"
#include "sheet_test_support.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using ModuleZQ::MitsumoriRec;
using testing_support::MsgBoxRecorder;
using testing_support::TempProgramDir;
using testing_support::S;
using testing_support::saveAndClosePrintMenu;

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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
      {"会場Ａ", 0, 15000, 8000},
      {"  会場Ａ ", 0, 15000, 8000},     // trimmed
      {"会場Ｃ", 0, 21000, 9000},        // a remembered name that contains it
      {"会場Ｂ", 5000, 0, 0},            // nothing remembered: 0
      {"", 5000, 5000, 5000},            // no venue: the boxes stay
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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_TRUE(boxes_.calls.empty());
}

// Enter in the staff box shows the trade-in maker box it moves to.
TEST_F(NewSheet, EnterInTheStaffBoxShowsTheTradeInMakerBox) {
  dir_.createDatabase("ZQD97");
  frmZQ* f = showSheet();
  QApplication::setActiveWindow(f);
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  testing_support::expectStaffEnterShowsTheMakerBox(f);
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
  EXPECT_FALSE(f->TakeNumber());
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
  const QString expected = dir_.file("ZQ___sub__1_.Jpg");
  {
    db::Database d(dir_.file("ZQD97.db"));
    EXPECT_EQ(d.scalar("SELECT 画像ファイル名 FROM ZQ見積 WHERE ID = 1").toText().toStdString(),
              expected.toStdString());
    EXPECT_EQ(d.scalar("SELECT 見積スタート価格 FROM ZQ見積 WHERE ID = 1").number(), 0);
  }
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
TEST(NewSheetWithoutMasters, ActivationReportsAndTheSheetStays) {
  TempProgramDir dir;
  MsgBoxRecorder boxes;
  dir.createDatabase("ZQD97");
  dir.createDatabase("Zei");
  ModuleZQ::puf_ClearZQData();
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
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
