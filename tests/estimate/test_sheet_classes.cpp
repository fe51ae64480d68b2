// What the stored-estimate sheet computes with and counts: an estimate
// stored before its classes were kept opens without a change and names the
// classes it takes as defaults at the first class choice; amounts typed or
// pasted into the line grids as the input method gives them count.
#include "estimate/ModuleZQ2.h"
#include "estimate/frmZQ2.h"
#include "platform/gridfile.h"
#include "printing/frmPrnMenu.h"
#include "sheet_fixture_support.h"
#include "sheet_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>

using namespace testing_support;
using namespace testing_support::sheet;
using ModuleZQ::MitsumoriRec;

namespace {

class StoredSheet : public SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    writeStoredEstimate(zq_, QStringLiteral("会場Ａ"), QString());
    dir_.createDatabase("ZQdataM");
    dir_.createDatabase("ZQdata");
  }
  void TearDown() override {
    ui::setMsgBoxHandler({});
    forms::FormInstance<frmPrnMenu>::unload();
    SheetFixture::TearDown();
  }
};

// An estimate stored before classes were kept (no D区分 row), of 2400cc:
// opening it changes no figure and shows the classes its record gives
// (乗用車, 2000～2500), the others blank. The first class choice names the
// classes taken as defaults in one message, answered once by Enter and once
// by a click; the figures are then those of the derived and default
// classes. A later choice asks nothing; the next opening tells it again.
TEST_F(StoredSheet, AnEstimateWithoutClassesNamesTheDefaultsAtTheFirstChoice) {
  {
    db::Database d(zq_);
    d.exec("UPDATE \"ZQ見積\" SET \"排気量\" = '2400cc' WHERE \"ID\" = 7");
  }
  // The costs of a private 乗用車 of 2000～2500 with every other class at its
  // default, looked up on this day.
  ASSERT_EQ(ModuleZQ::puf_LoadZQData(kId), ModuleZQ::LoadResult::Found);
  ModuleZQ2::resetZeiKubun();
  ModuleZQ2::ZeiKubun.車種区分 = 1;
  ModuleZQ2::ZeiKubun.排気区分 = 4;
  const ModuleZQ2::HouteiHiyou expected = ModuleZQ2::SetHouteiHiyou();
  ASSERT_GT(expected.ImNZei1, 0);
  ASSERT_NE(expected.ImNZei1, Stored().自動車税);
  ModuleZQ2::resetZeiKubun();

  for (const bool byKey : {true, false}) {
    SCOPED_TRACE(byKey ? "answered by Enter" : "answered by a click");
    frmZQ2* f = open();
    ASSERT_FALSE(f->isUnloaded());
    // Opening: the stored figures, the derived classes.
    EXPECT_EQ(f->ImNZei[1]->value(), Stored().自動車税);
    EXPECT_EQ(f->ImNZei[3]->value(), Stored().自賠責);
    EXPECT_EQ(f->ImNSyo[0]->value(), Stored().費用金額1);
    expectTotalsAgree(f);
    EXPECT_EQ(f->Combo1[0]->currentText(), QStringLiteral("乗用車"));
    EXPECT_EQ(f->Combo1[1]->currentText(), QStringLiteral("2000～2500"));
    EXPECT_EQ(f->Combo1[2]->currentIndex(), -1);
    EXPECT_EQ(f->Combo1[3]->currentIndex(), -1);
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_FALSE(f->SSR自事[i]->value()) << i;
      EXPECT_FALSE(f->SSR貨客[i]->value()) << i;
    }
    EXPECT_EQ(ModuleZQ2::ZeiKubun.車種区分, 1);
    EXPECT_EQ(ModuleZQ2::ZeiKubun.排気区分, 4);
    const std::vector<double> opened = figures(f);

    ui::setMsgBoxHandler({});  // the real box, modal over the sheet
    MessageBoxAnswerer answer({{QMessageBox::Ok, byKey}},
                              [f] { QTimer::singleShot(0, f, [f] { QApplication::setActiveWindow(f); }); });
    testing_support::clickOn(f->SSR自事[0]);  // 自家用, the first class choice
    ASSERT_EQ(answer.asked.size(), 1);
    const QString& told = answer.asked[0];
    for (const char* named :
         {"既定", "新中区分：中古車", "貨客区分：指定なし", "車輌重量区分：1t～1.5t", "積載区分：指定なし"})
      EXPECT_TRUE(told.contains(QString::fromUtf8(named))) << named << ": " << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("自・事区分")));  // the one just chosen
    EXPECT_NE(figures(f), opened);
    EXPECT_EQ(f->ImNZei[1]->value(), expected.ImNZei1);
    EXPECT_EQ(f->ImNZei[2]->value(), expected.ImNZei2);
    EXPECT_EQ(f->ImNZei[3]->value(), expected.ImNZei3);
    for (size_t i = 0; i < expected.ImNSyo.size(); ++i) {
      if (expected.ImNSyo[i]) {
        EXPECT_EQ(f->ImNSyo[i]->value(), *expected.ImNSyo[i]) << i;
      }
    }
    expectTotalsAgree(f);

    // A later choice recomputes without a word.
    chooseByKeys(f->Combo1[2], 5);
    EXPECT_EQ(answer.asked.size(), 1);
    EXPECT_EQ(ModuleZQ2::ZeiKubun.重量区分, 11);
    expectTotalsAgree(f);
    forms::FormInstance<frmZQ2>::unload();
    testing_support::flushDeletes();
  }
}

// A ZQD97.db made before classes were kept (no table D区分, as a program
// started without its setup has it) opens, recomputes and saves as before,
// keeping no classes.
TEST_F(StoredSheet, ADatabaseWithoutTheClassTableOpensAndSavesAsBefore) {
  {
    db::Database d(zq_);
    d.exec("DROP TABLE \"D区分\"");
  }
  frmZQ2* f = open();
  ASSERT_FALSE(f->isUnloaded());
  EXPECT_EQ(f->ImNZei[1]->value(), Stored().自動車税);
  EXPECT_EQ(f->Combo1[0]->currentText(), QStringLiteral("乗用車"));
  testing_support::clickOn(f->SSR自事[1]);
  ASSERT_EQ(boxes_.calls.size(), 1u);  // the defaults named
  const double tax = f->ImNZei[1]->value();
  EXPECT_TRUE(saveAndClosePrintMenu(f));
  EXPECT_EQ(boxes_.calls.size(), 1u);
  db::Database d(zq_);
  EXPECT_EQ(d.scalar("SELECT \"自動車税\" FROM \"ZQ見積\" WHERE \"ID\" = 7").number(), tax);
  EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'D区分'").number(), 0);
}

// The message names every class taken as a default but the one being
// chosen; the displacement class only when the record gave none.
TEST(DefaultClassesMessage, NamesEveryDefaultButTheClassChosen) {
  const QString family = QStringLiteral("新中区分：中古車"), use = QStringLiteral("自・事区分：自家用"),
                kind = QStringLiteral("貨客区分：指定なし"),
                displacement = QStringLiteral("排気量区分：1000～1500"),
                weight = QStringLiteral("車輌重量区分：1t～1.5t"),
                load = QStringLiteral("積載区分：指定なし");
  const struct {
    int chosen;
    bool displacementShown;
    QStringList named, notNamed;
  } cases[] = {
      {0, true, {family, use, kind, weight, load}, {displacement}},
      {0, false, {family, use, kind, displacement, weight, load}, {}},
      {1, false, {family, use, kind, weight, load}, {displacement}},
      {2, true, {family, use, kind, load}, {weight, displacement}},
      {3, true, {family, use, kind, weight}, {load}},
      {ZQSheet::kChosen自事, true, {family, kind, weight, load}, {use}},
      {ZQSheet::kChosen貨客, true, {family, use, weight, load}, {kind}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    const QString m = ZQSheet::defaultClassesMessage(c.chosen, c.displacementShown);
    EXPECT_TRUE(m.startsWith(QStringLiteral("この見積には区分が保存されていない"))) << m.toStdString();
    for (const QString& n : c.named) EXPECT_TRUE(m.contains(n)) << n.toStdString();
    for (const QString& n : c.notNamed) EXPECT_FALSE(m.contains(n)) << n.toStdString();
  }
}

// Pastes `text` into a grid cell as the user does: the cell clicked, Enter
// opens its editor, its text selected and deleted, Ctrl+V, Enter.
void pasteCell(grid::Grid* g, int row, int col, const QString& text) {
  const QModelIndex ix = g->model()->index(row, col);
  g->scrollTo(ix);
  testing_support::clickOn(g->viewport(), g->visualRect(ix).center());
  ASSERT_EQ(QApplication::focusWidget(), g);
  testing_support::pressKey(g, Qt::Key_Return);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  testing_support::pressKey(g, Qt::Key_A, Qt::ControlModifier);
  testing_support::pressKey(g, Qt::Key_Delete);
  QGuiApplication::clipboard()->setText(text);
  testing_support::pressKey(g, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(editor->text(), text);
  testing_support::pressKey(g, Qt::Key_Return);
  QCoreApplication::processEvents();
}

// Amounts as the input method gives them, typed or pasted into the lines of
// 特別仕様品: each cell shows what was typed, and the amount counts in the
// grid's total, in the saved line and in the print data.
TEST_F(StoredSheet, AmountsTypedOrPastedWithTheInputMethodCount) {
  const struct {
    const char* text;
    int32_t amount;
  } cases[] = {{"２５，０００", 25000}, {"２５０００", 25000}, {"25，000", 25000},
               {"25、000", 25000},      {"-￥1,500", -1500},   {"－２５，０００", -25000},
               {"▲1,500", -1500},       {"１，０００円", 1000}};
  int32_t sum = 0;
  for (const auto& c : cases) sum += c.amount;
  for (const bool pasted : {false, true}) {
    SCOPED_TRACE(pasted ? "pasted" : "typed");
    runStoredSheet(
        kId,
        [&](frmZQ2* f) {
          bringToFront(f->vsF[1]);
          for (int k = 0; k < 8; ++k) {
            const QString text = QString::fromUtf8(cases[k].text);
            if (pasted)
              pasteCell(f->vsF[1], k + 1, 2, text);
            else
              editCell(f->vsF[1], k + 1, 2, text);
            EXPECT_EQ(f->vsF[1]->text(k + 1, 2), text);
          }
          EXPECT_EQ(f->ImNM[4]->value(), sum);
          EXPECT_DOUBLE_EQ(f->ImNSZ[4]->value(), sum * 5 / 100.0);
          expectTotalsAgree(f);
          EXPECT_TRUE(closingPrintMenu([&] { testing_support::clickOn(f->Command2); },
                                       [](frmPrnMenu* m) { testing_support::clickOn(m->Command3); }));
        },
        20000);
    db::Database d(zq_);
    grid::GridModel printed;
    grid::loadGrid(printed, dir_.file("ZQData.vsg"));
    for (int k = 0; k < 8; ++k) {
      SCOPED_TRACE(cases[k].text);
      EXPECT_EQ(d.scalar(QStringLiteral("SELECT \"仕様金額%1\" FROM \"D仕様\" WHERE \"MID\" = 7").arg(k + 1))
                    .number(),
                cases[k].amount);
      EXPECT_EQ(printed.text(1, 191 + k), QString::number(cases[k].amount));
    }
    EXPECT_EQ(d.scalar("SELECT \"仕様金額\" FROM \"ZQ見積\" WHERE \"ID\" = 7").number(), sum);
    EXPECT_EQ(printed.text(1, 199), QString::number(sum));
  }
  EXPECT_TRUE(boxes_.calls.empty());
}

}  // namespace
