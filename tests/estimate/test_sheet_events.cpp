// The estimate sheet's reactions, driven through its real widgets on a
// stored estimate: amount boxes with their entry/leave memory, the venue
// fee memory, line taxes, the trade-in balance, grid edits, class lists
// and buttons, staff, maker and nickname boxes, closing, an estimate that
// cannot be opened, and an error inside a handler.
#include "estimate/SheetLists.h"
#include "estimate/frmZQ.h"
#include "sheet_support.h"
#include "sheet_fixture_support.h"
#include "input_support.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

using namespace testing_support;
using namespace testing_support::sheet;
using ModuleZQ::MitsumoriRec;

namespace {

// Totals of the stored estimate as the sheet computes them on opening:
// fees 35000 (tax 1750), taxes 10000, deposits 1500, consumption tax
// 40000 + 150 + 1750.
constexpr double kTotal = 20000 + 10000 + 800000 + 3000 + 35000 + 10000 + 1500 + 41900;

class SheetEvents : public SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    writeStoredEstimate(zq_, QStringLiteral("東京"), QString());
  }
};

// Stored without classes: the classes its record gives are shown (乗用車 and
// 1000～1500 for 1500cc), the others blank, and nothing is looked up.
TEST_F(SheetEvents, OpeningShowsTheEstimateWithItsTotalsAndTheClassesItsRecordGives) {
  ModuleZQ2::ZeiKubun.車種区分 = 18;
  frmZQ2* f = open();
  ASSERT_FALSE(f->isUnloaded());
  EXPECT_EQ(f->Text2->text(), "7");
  EXPECT_EQ(f->ImNM[11]->value(), kTotal);
  EXPECT_EQ(MitsumoriRec.見積.支払総額, kTotal);
  EXPECT_EQ(f->ImNSZ[6]->value(), 1750);
  expectTotalsAgree(f);
  EXPECT_EQ(ModuleZQ2::ZeiKubun.車種区分, 1);
  EXPECT_EQ(ModuleZQ2::ZeiKubun.排気区分, 2);
  const int shown[4] = {0, 1, -1, -1};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(f->Combo1[i]->currentIndex(), shown[i]) << i;
  // The stored statutory amounts stand: nothing was looked up again.
  EXPECT_EQ(f->ImNZei[1]->value(), 2000);
  EXPECT_EQ(f->ImNSyo[0]->value(), 20000);
  EXPECT_TRUE(boxes_.calls.empty());
}

// Each box family: entering and leaving without a change recomputes
// nothing (the totals stay stale after a value set behind the sheet's
// back), a typed change recomputes.
TEST_F(SheetEvents, LeavingABoxReactsOnlyToAChangedValue) {
  frmZQ2* f = open();
  struct Case {
    const char* name;
    ctl::NumberBox* box;
  };
  const Case cases[] = {{"ImNZei(0)", f->ImNZei[0]}, {"ImNHika(3)", f->ImNHika[3]},
                        {"ImNSyo(7)", f->ImNSyo[7]}, {"ImNSita(1)", f->ImNSita[1]},
                        {"ImNM(0)", f->ImNM[0]},     {"ImNM(2)", f->ImNM[2]},
                        {"ImNM(10)", f->ImNM[10]}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double total = f->ImNM[11]->value();
    const double lineTax = f->ImNSZ[2]->value();
    c.box->setValue(c.box->value() + 1000);  // no reaction to a value set in code
    typeInto(f, c.box, QString());           // in and out, nothing typed
    EXPECT_EQ(f->ImNM[11]->value(), total);
    EXPECT_EQ(f->ImNSZ[2]->value(), lineTax);

    typeInto(f, c.box, QString::number(c.box->value() + 1000));
    EXPECT_NE(f->ImNM[11]->value(), total);
    expectTotalsAgree(f);
  }
  // Only ImNM(0) changed a venue fee, and only when typed.
  EXPECT_EQ(count(zq_, "SELECT COUNT(*) FROM \"M運送費\""), 1);
  EXPECT_EQ(count(zq_, "SELECT \"運送費\" FROM \"M運送費\""), 22000);
  EXPECT_TRUE(boxes_.calls.empty());
}

TEST_F(SheetEvents, VenueFeesAreRememberedOnlyForALotWithAVenueAndAFee) {
  struct Case {
    const char* venue;
    int box;  // ImNM(0) transport fee, ImNM(1) auction fee
    const char* typed;
    int stored;  // the fee remembered, 0 for none
  };
  const Case cases[] = {
      {"東京", 0, "12000", 12000}, {"", 0, "12000", 0},       {"   ", 0, "12000", 0},
      {"東京", 0, "0", 0},         {"東京", 1, "8000", 8000}, {"", 1, "8000", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 ImNM(%2) %3").arg(c.venue).arg(c.box).arg(c.typed).toStdString());
    {
      db::Database d(zq_);
      d.exec("UPDATE \"ZQ見積\" SET \"会場\" = ?1", {vb::Variant(QString::fromUtf8(c.venue))});
      d.exec("DELETE FROM \"M運送費\"");
      d.exec("DELETE FROM \"M手数料\"");
    }
    frmZQ2* f = open();
    const double before = f->ImNM[c.box]->value();
    typeInto(f, f->ImNM[c.box], QString::fromUtf8(c.typed));
    const QString table = c.box == 0 ? "M運送費" : "M手数料";
    const QString column = c.box == 0 ? "運送費" : "手数料";
    EXPECT_EQ(count(zq_, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)), c.stored ? 1 : 0);
    if (c.stored) {
      EXPECT_EQ(
          count(zq_, QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"会場名\" = ?1").arg(column, table),
                {vb::Variant(QString::fromUtf8(c.venue))}),
          c.stored);
    }
    // The totals follow the typed fee either way.
    EXPECT_EQ(f->ImNM[11]->value(), kTotal - before + QString::fromUtf8(c.typed).toDouble());
    forms::FormInstance<frmZQ2>::unload();
    testing_support::flushDeletes();
  }
  EXPECT_TRUE(boxes_.calls.empty());
}

TEST_F(SheetEvents, SummaryLinesGetTheirTaxAndTheRegistrationLineFollowsTheFees) {
  frmZQ2* f = open();
  typeInto(f, f->ImNM[2], "100000");
  EXPECT_EQ(f->ImNSZ[2]->value(), 5000);
  EXPECT_EQ(f->ImNM[11]->value(), kTotal - 800000 - 40000 + 100000 + 5000);
  expectTotalsAgree(f);

  typeInto(f, f->ImNM[2], "12345");
  EXPECT_DOUBLE_EQ(f->ImNSZ[2]->value(), 617.25);
  expectTotalsAgree(f);

  // An emptied vehicle price is 0 and takes its tax with it.
  typeInto(f, f->ImNM[2], "");
  EXPECT_EQ(f->ImNM[2]->value(), 0);
  EXPECT_EQ(f->ImNSZ[2]->value(), 0);
  expectTotalsAgree(f);

  // A value typed into the registration line gives way to the fee total.
  typeInto(f, f->ImNM[6], "99999");
  EXPECT_EQ(f->ImNM[6]->value(), 35000);
  EXPECT_EQ(f->ImNSZ[6]->value(), 1750);
}

TEST_F(SheetEvents, TradeInPriceAndLoanMakeTheBalanceAndLowerTheTotal) {
  frmZQ2* f = open();
  typeInto(f, f->ImNSita[0], "500000");
  typeInto(f, f->ImNSita[1], "200000");
  EXPECT_EQ(f->ImNM[10]->value(), -300000);
  EXPECT_EQ(f->ImNM[10]->text(), "-300,000");
  EXPECT_EQ(f->ImNM[11]->value(), kTotal - 300000);
  EXPECT_EQ(MitsumoriRec.下取.下取価格, 500000);
  EXPECT_EQ(MitsumoriRec.下取.下取残債, 200000);
}

TEST_F(SheetEvents, GridEditsSumTheirSectionOnlyFromTheAmountColumn) {
  frmZQ2* f = open();
  editCell(f->vsF[0], 2, 2, "5000");
  EXPECT_EQ(f->vsF[0]->text(2, 2), "5000");
  EXPECT_EQ(f->ImNM[3]->value(), 8000);
  EXPECT_EQ(f->ImNSZ[3]->value(), 400);
  expectTotalsAgree(f);

  // "1,000" reads as 1000; "200.5" and "300.5" round the running sum to even.
  editCell(f->vsF[2], 1, 2, "1,000");
  EXPECT_EQ(f->ImNM[5]->value(), 1000);
  editCell(f->vsF[2], 1, 2, "100");
  editCell(f->vsF[2], 2, 2, "200.5");
  editCell(f->vsF[2], 3, 2, "300.5");
  EXPECT_EQ(f->ImNM[5]->value(), 600);
  EXPECT_EQ(f->ImNSZ[5]->value(), 30);
  expectTotalsAgree(f);

  // A name edit leaves the section's boxes alone and recomputes the totals.
  f->ImNM[4]->setValue(777);
  editCell(f->vsF[1], 1, 1, "エアロ");
  EXPECT_EQ(f->ImNM[4]->value(), 777);
  EXPECT_EQ(f->ImNSZ[4]->value(), 0);
  expectTotalsAgree(f);
  EXPECT_TRUE(boxes_.calls.empty());
}

TEST_F(SheetEvents, ClassesRecomputeTheCostsAndTheTotalsTogether) {
  frmZQ2* f = open();
  const auto& k = ModuleZQ2::ZeiKubun;
  // 軽自動車 (code 18): the fees of the 軽貨物 column of T_諸費用, no trade-in fees.
  const int kei = f->Combo1[0]->findText("軽自動車");
  ASSERT_GE(kei, 0);
  choose(f->Combo1[0], kei);
  EXPECT_EQ(k.車種区分, 18);
  const int fees[7] = {15000, 10000, 0, 0, 8000, 3000, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(f->ImNSyo[i]->value(), fees[i]) << i;
  EXPECT_EQ(f->ImNSyo[9]->value(), 36000);
  expectTotalsAgree(f);

  const int weight = 5;
  choose(f->Combo1[2], weight);
  EXPECT_EQ(k.重量区分, SheetLists::itemCode(*f->Combo1[2], weight));
  expectTotalsAgree(f);

  QTest::mouseClick(f->SSR自事[1], Qt::LeftButton);
  EXPECT_EQ(k.自事区分, 2);
  expectTotalsAgree(f);
  QTest::mouseClick(f->SSR自事[1], Qt::LeftButton);  // a second click sets it again
  EXPECT_EQ(k.自事区分, 2);
  QTest::mouseClick(f->SSR貨客[1], Qt::LeftButton);
  EXPECT_EQ(k.貨客区分, 1);
  QTest::mouseClick(f->SSR貨客[0], Qt::LeftButton);
  EXPECT_EQ(k.貨客区分, 0);
  expectTotalsAgree(f);

  // Typing a text that is no entry chooses nothing; typing an entry's whole
  // text chooses that entry, so the box and the class agree.
  f->Combo1[1]->setFocus(Qt::TabFocusReason);
  typeText(f->Combo1[1], "電");
  leaveTo(f);
  EXPECT_EQ(k.排気区分, 2);
  f->Combo1[1]->setFocus(Qt::TabFocusReason);
  testing_support::pressKey(f, Qt::Key_End);
  typeText(f->Combo1[1], "気");
  leaveTo(f);
  EXPECT_EQ(f->Combo1[1]->currentText(), "電気");
  EXPECT_EQ(k.排気区分, 15);
  expectTotalsAgree(f);
  // Stored without classes: the first choice alone named the defaults.
  ASSERT_EQ(boxes_.calls.size(), 1u);
  EXPECT_TRUE(boxes_.calls[0].text.contains(QStringLiteral("既定")));
}

// A real message box over the sheet takes the window's activation: that is
// no leaving of the box. One Tab after an amount that overflows the totals
// asks once; back in the sheet, the next box holds its text selected as Tab
// left it, so typing replaces it. The box is answered once by Enter and once
// by a click on its button.
TEST_F(SheetEvents, OneTabAsksOnceAndTheNextBoxIsAsTabLeftIt) {
  for (const bool byKey : {true, false}) {
    SCOPED_TRACE(byKey ? "answered by Enter" : "answered by a click");
    frmZQ2* f = open();
    ui::setMsgBoxHandler({});  // the real box, modal over the sheet
    // Its one button, OK, is its default button: Enter takes it.
    MessageBoxAnswerer answer({{QMessageBox::Ok, byKey}}, [f] {
      // The window manager gives the activation back to the sheet.
      QTimer::singleShot(0, f, [f] { QApplication::setActiveWindow(f); });
    });
    const QStringList& asked = answer.asked;

    f->ImNHika[0]->setValue(999999999);
    f->ImNHika[1]->setValue(999999999);
    ctl::NumberBox* box = f->ImNHika[2];
    bringToFront(box);
    testing_support::clickOn(box);
    ASSERT_EQ(testing_support::focusIn(f), box);
    testing_support::pressKey(f, Qt::Key_A, Qt::ControlModifier);
    testing_support::typeText(f, QStringLiteral("999999999"));
    testing_support::pressKey(f, Qt::Key_Tab);
    QTest::qWait(50);
    ASSERT_EQ(asked.size(), 1) << asked.join(" / ").toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("合計を計算できません")));
    auto* next = qobject_cast<ctl::NumberBox*>(testing_support::focusIn(f));
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, box);
    EXPECT_TRUE(QApplication::activeWindow() == f);
    EXPECT_EQ(next->selectedText(), next->text());
    testing_support::typeText(f, QStringLiteral("200"));
    EXPECT_EQ(next->text(), QStringLiteral("200"));
    QTest::qWait(50);
    EXPECT_EQ(asked.size(), 1);
    ui::setMsgBoxHandler({});
    forms::FormInstance<frmZQ2>::unload();
    testing_support::flushDeletes();
  }
}

TEST_F(SheetEvents, StaffBoxKeepsTheNameAndRegistersANewOne) {
  frmZQ2* f = open();
  EXPECT_EQ(f->Combo2->currentText(), "見本花子");

  // A typed new name, blanks around it: trimmed, registered and listed.
  f->Combo2->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(f->Combo2->hasFocus());
  f->Combo2->clearEditText();
  typeText(f->Combo2, "  新人 太郎 ");
  leaveTo(f);
  EXPECT_EQ(MitsumoriRec.顧客.受付担当者, "新人 太郎");
  EXPECT_EQ(count(tovra_, "SELECT COUNT(*) FROM \"T_担当者\" WHERE \"担当者名\" = '新人 太郎'"), 1);
  EXPECT_EQ(count(tovra_, "SELECT \"担当者番号\" FROM \"T_担当者\" WHERE \"担当者名\" = '新人 太郎'"), 1);
  EXPECT_GE(f->Combo2->findText("新人 太郎"), 0);

  // Leaving it again registers nothing more.
  f->Combo2->setFocus(Qt::TabFocusReason);
  leaveTo(f);
  EXPECT_EQ(count(tovra_, "SELECT COUNT(*) FROM \"T_担当者\""), 1);

  // An emptied box empties the member and registers nothing.
  f->Combo2->setFocus(Qt::TabFocusReason);
  f->Combo2->clearEditText();
  leaveTo(f);
  EXPECT_EQ(MitsumoriRec.顧客.受付担当者, "");
  EXPECT_EQ(count(tovra_, "SELECT COUNT(*) FROM \"T_担当者\""), 1);

  // Choosing an entry takes its name.
  choose(f->Combo2, f->Combo2->findText("新人 太郎"));
  EXPECT_EQ(MitsumoriRec.顧客.受付担当者, "新人 太郎");

  // Enter moves on to the trade-in maker, brought to the front with the
  // maker shown selected: typing replaces it, and only the maker typed is
  // registered when the box is left.
  ASSERT_EQ(f->cmbメーカー名->currentText(), "メーカーＡ");
  testing_support::expectStaffEnterReplacesTheMaker(f, "ZZB");
  EXPECT_EQ(count(tovra_, "SELECT COUNT(*) FROM \"MD_車名\" WHERE \"車名\" LIKE '%ZZB%'"), 1);
  EXPECT_EQ(count(tovra_, "SELECT COUNT(*) FROM \"MD_車名\" WHERE \"車名\" = 'ZZB'"), 1);
  EXPECT_TRUE(boxes_.calls.empty());
}

TEST_F(SheetEvents, TradeInMakerListsItsNicknamesAndRegistersATypedMaker) {
  frmZQ2* f = open();
  EXPECT_EQ(f->cmb愛称->count(), 0);
  choose(f->cmbメーカー名, f->cmbメーカー名->findText("メーカーＢ"));
  EXPECT_EQ(MitsumoriRec.下取.メーカー, "メーカーＢ");
  ASSERT_EQ(f->cmb愛称->count(), 3);
  EXPECT_EQ(f->cmb愛称->itemText(1), "車名Ｂ２");
  choose(f->cmb愛称, 1);
  EXPECT_EQ(MitsumoriRec.下取.車名愛称, "車名Ｂ２");

  // Passing through the maker box unchanged keeps the nickname.
  f->cmbメーカー名->setFocus(Qt::TabFocusReason);
  testing_support::pressKey(f, Qt::Key_Return);  // Enter moves to the nickname
  EXPECT_TRUE(f->cmb愛称->hasFocus());
  leaveTo(f);
  EXPECT_EQ(f->cmb愛称->count(), 3);
  EXPECT_EQ(f->cmb愛称->currentText(), "車名Ｂ２");

  // A typed maker is registered once and has no nicknames yet.
  f->cmbメーカー名->setFocus(Qt::TabFocusReason);
  f->cmbメーカー名->clearEditText();
  typeText(f->cmbメーカー名, "光岡");
  leaveTo(f);
  EXPECT_EQ(MitsumoriRec.下取.メーカー, "光岡");
  EXPECT_EQ(count(tovra_, "SELECT COUNT(*) FROM \"MD_車名\" WHERE \"車名\" = '光岡' AND \"表示区分\" = 1"),
            1);
  EXPECT_EQ(f->cmb愛称->count(), 0);

  // An emptied maker box empties the nickname list.
  choose(f->cmbメーカー名, f->cmbメーカー名->findText("メーカーＣ"));
  EXPECT_EQ(f->cmb愛称->count(), 3);
  f->cmbメーカー名->setFocus(Qt::TabFocusReason);
  f->cmbメーカー名->clearEditText();
  leaveTo(f);
  EXPECT_EQ(f->cmb愛称->count(), 0);
  EXPECT_TRUE(boxes_.calls.empty());
}

// Maker IDs are not limited to 16 bits: a maker whose ID lies beyond them
// lists its nicknames like any other, and so does a maker the sheet
// registers once the table's IDs have grown that far.
TEST_F(SheetEvents, MakerIdsBeyond16BitsListTheirNicknames) {
  {
    db::Database d(tovra_);
    d.exec("INSERT INTO \"MD_車名\" (\"ID\", \"車名\") VALUES (40000, '見本自動車')");
    d.exec("INSERT INTO \"MD_愛称\" (\"車名CD\", \"愛称\") VALUES (40000, 'ワイド')");
    d.exec("INSERT INTO \"MD_愛称\" (\"車名CD\", \"愛称\") VALUES (40001, '新型')");
    d.exec("INSERT INTO \"MD_愛称\" (\"車名CD\", \"愛称\") VALUES (7232, '短い')");  // 40000 in 16 bits
  }
  frmZQ2* f = open();
  choose(f->cmbメーカー名, f->cmbメーカー名->findText("見本自動車"));
  EXPECT_TRUE(boxes_.calls.empty());
  ASSERT_EQ(f->cmb愛称->count(), 1);
  EXPECT_EQ(f->cmb愛称->itemText(0), "ワイド");

  f->cmbメーカー名->setFocus(Qt::TabFocusReason);
  f->cmbメーカー名->clearEditText();
  typeText(f->cmbメーカー名, QStringLiteral("見本新車"));  // registered as ID 40001
  leaveTo(f);
  EXPECT_TRUE(boxes_.calls.empty());
  ASSERT_EQ(f->cmb愛称->count(), 1);
  EXPECT_EQ(f->cmb愛称->itemText(0), "新型");
}

// Every kind of error that can leave a handler is stopped where the
// handler starts and named after it; the handler reports it did not finish.
TEST_F(SheetEvents, EveryKindOfErrorIsStoppedAtTheHandlerAndNamed) {
  frmZQ2* f = open();
  const std::function<void()> throwers[] = {
      [] { throw vb::Error(vb::kErrOverflow, "Overflow"); },
      [] { throw db::Error(19, "constraint failed"); },
      [] { throw std::runtime_error("disk full"); },
      [] { throw 42; },
  };
  const char* expected[] = {"(ErrNo:6 Command2_Click_Err)\nオーバーフローしました。",
                            "(ErrNo:19 Command2_Click_Err)\nデータベースに書き込めない値があります。",
                            "(Command2_Click_Err)\n予期しないエラーが発生しました。", "(Command2_Click_Err)"};
  for (size_t i = 0; i < std::size(throwers); ++i) {
    boxes_.calls.clear();
    EXPECT_FALSE(f->guarded("Command2_Click", throwers[i]));
    ASSERT_EQ(boxes_.calls.size(), 1u);
    EXPECT_TRUE(boxes_.calls[0].text.contains(QString::fromUtf8(expected[i])))
        << boxes_.calls[0].text.toStdString();
  }
  boxes_.calls.clear();
  EXPECT_TRUE(f->guarded("Command2_Click", [] {}));
  EXPECT_TRUE(boxes_.calls.empty());
}

// "終了" on an edited sheet asks first; はい unloads it without saving.
TEST_F(SheetEvents, CloseButtonUnloadsWithoutSaving) {
  frmZQ2* f = open();
  QPointer<frmZQ2> guard(f);
  const QByteArray zq = fileBytes(zq_);
  typeInto(f, f->ImNM[2], "100000");
  boxes_.answers = {ui::vbYes};
  QTest::mouseClick(f->Command1, Qt::LeftButton);
  ASSERT_EQ(boxes_.calls.size(), 1u);
  EXPECT_EQ(boxes_.calls[0].text, QString::fromUtf8(forms::Form::kUnsavedQuestion));
  EXPECT_TRUE(f->isUnloaded());
  EXPECT_FALSE(forms::FormInstance<frmZQ2>::exists());
  testing_support::flushDeletes();
  EXPECT_TRUE(guard.isNull());
  EXPECT_EQ(fileBytes(zq_), zq);
}

// An estimate that cannot be loaded is reported and the sheet closes: it
// never shows the estimate that was current before under this number.
TEST_F(SheetEvents, AnEstimateThatCannotBeLoadedClosesTheSheet) {
  struct Case {
    const char* name;
    int32_t id;
    bool removeDatabase;
    const char* message;
  };
  const Case cases[] = {{"number not stored", 99, false, "見つかりません"},
                        {"database missing", kId, true, "読み込みに失敗"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.calls.clear();
    ASSERT_EQ(ModuleZQ::puf_LoadZQData(kId), ModuleZQ::LoadResult::Found);  // a current estimate
    if (c.removeDatabase) {
      ASSERT_TRUE(QFile::remove(zq_));
    }
    frmZQ2* f = forms::FormInstance<frmZQ2>::instance();
    QPointer<frmZQ2> guard(f);
    f->ACwId = c.id;
    // A modal loop that ran would be a sheet left open: end it and fail.
    ModalDriver opened(modalOf<frmZQ2>, [](frmZQ2* sheet) {
      ADD_FAILURE() << "the sheet opened";
      sheet->unload();
    });
    EXPECT_EQ(f->showModal(), QDialog::Rejected);
    EXPECT_FALSE(forms::FormInstance<frmZQ2>::exists());
    ASSERT_EQ(boxes_.calls.size(), 1u);
    EXPECT_TRUE(boxes_.calls[0].text.contains(QString::fromUtf8(c.message)))
        << boxes_.calls[0].text.toStdString();
    EXPECT_TRUE(boxes_.calls[0].text.contains(QString::number(c.id)));
    testing_support::flushDeletes();
    EXPECT_TRUE(guard.isNull());
  }
}

// The new-estimate sheet has the same reactions.
TEST_F(SheetEvents, TheNewEstimateSheetSharesTheHandlers) {
  frmZQ* f = forms::FormInstance<frmZQ>::instance();
  f->load();
  f->show();
  QApplication::setActiveWindow(f);
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  // The activation has put the statutory costs into the total.
  const double before = f->ImNM[11]->value();
  f->ImNM[2]->setFocus(Qt::TabFocusReason);
  testing_support::typeText(f, "100000");
  f->Text2->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(f->ImNSZ[2]->value(), 5000);
  EXPECT_EQ(f->ImNM[11]->value(), before + 105000);
  forms::FormInstance<frmZQ>::unload();
  testing_support::flushDeletes();
}

// ------------------------------------------------ keyboard and screen reader

// The keyboard road of a sheet: 顧客選択 follows 氏名１; Tab walks the
// window and comes back, never into a control that is not on screen and
// through each grid as one stop; Escape does nothing; Space on "印刷(保存)"
// saves and opens the print menu (answered by a click on its "終了").
class SheetRoad : public SheetEvents {
 protected:
  static void walkSheetRoad(ZQSheet* f);
};

void SheetRoad::walkSheetRoad(ZQSheet* f) {
  ASSERT_TRUE(testing_support::activate(f));
  bringToFront(f->Text1[7]);
  testing_support::clickOn(f->Text1[7]);
  ASSERT_EQ(QApplication::focusWidget(), f->Text1[7]);
  EXPECT_EQ(testing_support::tabs(f, 2), (QList<QWidget*>{f->Command3, f->Text1[1]}));
  EXPECT_EQ(testing_support::tabs(f, 2, true), (QList<QWidget*>{f->Command3, f->Text1[7]}));

  QList<QWidget*> road;
  for (int n = 0; n < 300; ++n) {
    QWidget* w = testing_support::tabs(f, 1).front();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    if (w == f->Text1[7]) break;
    road << w;
  }
  ASSERT_FALSE(road.isEmpty());
  EXPECT_EQ(road.back()->window(), f);
  for (QWidget* w : road) EXPECT_EQ(road.count(w), 1) << w->objectName().toStdString();
  EXPECT_TRUE(road.contains(f->Command1));
  EXPECT_TRUE(road.contains(f->Command2));
  EXPECT_TRUE(road.contains(f->vsF[0]) || road.contains(f->ImNM[2]));
  EXPECT_FALSE(road.contains(f->Text2));  // the number is given, not typed

  testing_support::pressKey(f, Qt::Key_Escape);
  EXPECT_TRUE(f->isVisible());

  f->Command2->setFocus(Qt::TabFocusReason);
  const bool menuShown =
      testing_support::closingPrintMenu([f] { testing_support::pressKey(f, Qt::Key_Space); },
                                        [](frmPrnMenu* menu) {
                                          if (testing_support::activate(menu))
                                            testing_support::clickOn(menu->Command3);
                                        });
  EXPECT_TRUE(menuShown);
}

TEST_F(SheetRoad, OfTheStoredEstimateSheet) {
  frmZQ2* f = open();
  walkSheetRoad(f);
  EXPECT_EQ(count(zq_, "SELECT COUNT(*) FROM \"ZQ見積\" WHERE \"ID\" = 7"), 1);
}

TEST_F(SheetRoad, OfTheNewEstimateSheet) {
  frmZQ* f = forms::FormInstance<frmZQ>::instance();
  f->load();
  walkSheetRoad(f);
  EXPECT_EQ(count(zq_, "SELECT COUNT(*) FROM \"ZQ見積\""), 2);  // the stored one and the new one
  forms::FormInstance<frmZQ>::unload();
  testing_support::flushDeletes();
}

// The estimate's number is given, never typed: a click does not enter it,
// keys change nothing even with the focus put there, and a screen reader
// reads it as read-only.
TEST_F(SheetEvents, TheNumberTakesNoTypingInEitherSheet) {
  for (const bool stored : {true, false}) {
    SCOPED_TRACE(stored ? "stored estimate" : "new estimate");
    ZQSheet* f = nullptr;
    if (stored) {
      f = open();
    } else {
      f = forms::FormInstance<frmZQ>::instance();
      ASSERT_TRUE(testing_support::activate(f));
    }
    const QString number = f->Text2->text();
    EXPECT_EQ(number, stored ? "7" : "8");
    testing_support::clickOn(f->Text2);
    EXPECT_NE(testing_support::focusIn(f), f->Text2);
    f->Text2->setFocus(Qt::OtherFocusReason);
    testing_support::pressKey(f, Qt::Key_End);
    testing_support::typeText(f, QStringLiteral("9"));
    testing_support::pressKey(f, Qt::Key_Backspace);
    EXPECT_EQ(f->Text2->text(), number);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(f->Text2);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->state().readOnly);
    EXPECT_FALSE(a->state().editable);
    EXPECT_FALSE(a->state().focusable);
    EXPECT_EQ(a->text(QAccessible::Value), number);
    if (!stored) forms::FormInstance<frmZQ>::unload();
    forms::FormInstance<frmZQ2>::unload();
    testing_support::flushDeletes();
  }
  EXPECT_TRUE(boxes_.calls.empty());
}

// The two boxes of the consumption-tax total are told apart, and a line
// grid's cell editor is named by its column.
TEST_F(SheetEvents, ScreenReaderTellsTheTaxTotalsApartAndNamesACellEditor) {
  frmZQ2* f = open();
  const QString amount = testing_support::nameOf(f->ImNM[9]), tax = testing_support::nameOf(f->ImNSZ[7]);
  EXPECT_TRUE(amount.startsWith("消費税合計")) << amount.toStdString();
  EXPECT_TRUE(tax.startsWith("消費税合計")) << tax.toStdString();
  EXPECT_NE(amount, tax);

  grid::Grid* g = f->vsF[0];
  bringToFront(g);
  const QModelIndex ix = g->model()->index(2, 2);
  testing_support::clickOn(g);
  testing_support::clickOn(g->viewport(), g->visualRect(ix).center());
  testing_support::pressKey(f, Qt::Key_Return);
  QWidget* editor = QApplication::focusWidget();
  ASSERT_TRUE(editor && g->viewport()->isAncestorOf(editor));
  EXPECT_EQ(testing_support::nameOf(editor), "金額");
  testing_support::pressKey(f, Qt::Key_Escape);
}

}  // namespace
