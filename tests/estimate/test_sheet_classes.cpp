// What the stored-estimate sheet computes with and counts: an estimate
// stored before its classes were kept opens without a change and names the
// classes it takes as defaults at the first class choice; amounts typed or
// pasted into the line grids as the input method gives them count.
#include "estimate/ModuleZQ2.h"
#include "estimate/ZQJobs.h"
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

// ---- Stored classes that cannot be read -----------------------------------

// The classes stored for estimate kId (of 1500cc, without inspection) in the
// cases below: every list and button chosen, each field other than what the
// record determines, where a field allows it.
ModuleZQ2::KubunRec storedClasses() {
  ModuleZQ2::KubunRec k;
  k.listCodes = {int16_t{1}, int16_t{3}, int16_t{9}, int16_t{2}};  // 乗用車, 1500～2000, 1.5t～2t, 1t～2t
  k.自事 = 2;
  k.貨客 = 1;
  k.zei.車種区分 = 1;
  k.zei.自事区分 = 2;
  k.zei.貨客区分 = 1;
  k.zei.排気区分 = 3;
  k.zei.重量区分 = 9;
  k.zei.積載区分 = 2;
  return k;
}

// What each field of storedClasses() falls back to, alone, for that
// estimate: what 1500cc without inspection determines (乗用車, 1000～1500,
// 車検有無 0), else the default of an estimate stored without classes.
constexpr std::array<std::optional<int16_t>, ModuleZQ2::kKubunFields> kFallback = {
    int16_t{1}, int16_t{2},  std::nullopt, std::nullopt, std::nullopt, std::nullopt, int16_t{1}, int16_t{1},
    int16_t{1}, int16_t{-1}, int16_t{2},   int16_t{8},   int16_t{0},   int16_t{0},   int16_t{0}, int16_t{0}};

// Stores `k` as estimate kId's classes, then, unless `column` is empty,
// puts the SQL value `value` into that column as a hand edit does, past the
// table's checks.
void storeClasses(const QString& path, const ModuleZQ2::KubunRec& k, const QString& column = {},
                  const QString& value = {}) {
  db::Database d(path);
  ZQJobs::KubunDel(d, kId);
  ZQJobs::writeKubun(d, kId, k);
  if (column.isEmpty()) return;
  d.exec("PRAGMA ignore_check_constraints = ON");
  d.exec(QStringLiteral("UPDATE \"D区分\" SET \"%1\" = %2 WHERE \"MID\" = ?1").arg(column, value),
         {vb::Variant(kId)});
}

// The statutory costs a sheet shows are those of the classes `z`, looked up
// now, and none of them is blank.
void expectComputedWith(const frmZQ2* f, const ModuleZQ2::ZeiKubunType& z) {
  const ModuleZQ2::ZeiKubunType shown = ModuleZQ2::ZeiKubun;
  const int16_t inspection = ModuleZQ2::車検有無();
  ModuleZQ2::ZeiKubun = z;
  const ModuleZQ2::HouteiHiyou h = ModuleZQ2::SetHouteiHiyou();
  ModuleZQ2::ZeiKubun = shown;
  ModuleZQ2::set車検有無(inspection);
  EXPECT_EQ(f->ImNZei[1]->value(), h.ImNZei1);
  EXPECT_EQ(f->ImNZei[3]->value(), h.ImNZei3);
  ASSERT_FALSE(h.ImNZei2Kept);
  EXPECT_EQ(f->ImNZei[2]->value(), h.ImNZei2);
  for (size_t i = 0; i < h.ImNSyo.size(); ++i) {
    if (h.ImNSyo[i]) {
      EXPECT_EQ(f->ImNSyo[i]->value(), *h.ImNSyo[i]) << i;
    }
  }
  ASSERT_TRUE(h.ImNHika.has_value());
  for (size_t i = 0; i < h.ImNHika->size(); ++i) EXPECT_EQ(f->ImNHika[i]->value(), (*h.ImNHika)[i]) << i;
  for (const ctl::NumberBox* b : {f->ImNZei[1], f->ImNZei[2], f->ImNZei[3], f->ImNSyo[0], f->ImNM[11]})
    EXPECT_FALSE(b->text().isEmpty()) << b->objectName().toStdString();
  expectTotalsAgree(f);
}

class StoredClasses : public StoredSheet {
 protected:
  // Presses every chosen class of the sheet again, the buttons first: each
  // press computes with the classes the sheet holds and the one pressed.
  static void pressEveryChosenClass(frmZQ2* f) {
    auto press = [f](const std::function<void()>& act,
                     const std::function<void(ModuleZQ2::ZeiKubunType&)>& take) {
      ModuleZQ2::ZeiKubunType z = ModuleZQ2::ZeiKubun;
      take(z);
      act();
      expectComputedWith(f, z);
    };
    for (int16_t i = 0; i < 2; ++i) {
      if (f->SSR自事[static_cast<size_t>(i)]->value())
        press([&] { testing_support::clickOn(f->SSR自事[static_cast<size_t>(i)]); },
              [i](auto& z) { z.自事区分 = static_cast<int16_t>(i + 1); });
      if (f->SSR貨客[static_cast<size_t>(i)]->value())
        press([&] { testing_support::clickOn(f->SSR貨客[static_cast<size_t>(i)]); },
              [i](auto& z) { z.貨客区分 = i; });
    }
    for (size_t list = 0; list < f->Combo1.size(); ++list) {
      QComboBox* c = f->Combo1[list];
      const int at = c->currentIndex();
      if (at < 0) continue;
      const auto code = static_cast<int16_t>(c->itemData(at).toInt());
      press([&] { chooseByKeys(c, at); },
            [list, code](ModuleZQ2::ZeiKubunType& z) {
              std::array<int16_t*, 4> member = {&z.車種区分, &z.排気区分, &z.重量区分, &z.積載区分};
              *member[list] = code;
            });
    }
  }

  // Opens estimate kId with every message box from now on shown for real
  // and answered as `answers` give, the sheet made active again after each.
  frmZQ2* openAnswering(std::vector<MessageBoxAnswerer::Answer> answers) {
    answerBoxes(std::move(answers));
    sheet_ = open();
    return sheet_;
  }
  void answerBoxes(std::vector<MessageBoxAnswerer::Answer> answers) {
    ui::setMsgBoxHandler({});
    answer_ = std::make_unique<MessageBoxAnswerer>(std::move(answers), [this] {
      QTimer::singleShot(0, [this] {
        if (sheet_) QApplication::setActiveWindow(sheet_);
      });
    });
  }
  // Estimate kId as first written, whatever a save made of it.
  void restoreEstimate() {
    {
      db::Database d(zq_);
      d.exec("DELETE FROM \"ZQ見積\" WHERE \"ID\" = ?1", {vb::Variant(kId)});
      ZQJobs::MeisaiDataDel(d, kId);
    }
    writeStoredEstimate(zq_, QStringLiteral("会場Ａ"), QString());
  }
  void closeSheet() {
    forms::FormInstance<frmZQ2>::unload();
    testing_support::flushDeletes();
    answer_.reset();
  }
  void TearDown() override {
    answer_.reset();
    StoredSheet::TearDown();
  }
  QPointer<frmZQ2> sheet_;
  std::unique_ptr<MessageBoxAnswerer> answer_;
};

// Stored classes as a damaged or hand-edited database holds them: in each
// D区分 column a code no list entry or lookup has, and a value of the wrong
// type. The estimate opens with its stored figures; that field alone falls
// back; the first class pressed names it in the message (answered by
// Enter); pressing each chosen class and button computes with the classes
// shown, never blank; the save writes a row that reads back whole. An
// undamaged row first, as it always worked: no message.
TEST_F(StoredClasses, AFieldThatCannotBeReadFallsBackAloneAndIsNamed) {
  const QString text = QStringLiteral("'abc'"), blob = QStringLiteral("x'00ff'"),
                huge = QStringLiteral("replace(hex(zeroblob(2500000)), '0', 'x')"),
                wide = QStringLiteral("1099511627776"), half = QStringLiteral("1.5");
  const QString wrongTypes[] = {text, blob, huge, wide, half};
  struct Case {
    int field;  // -1: nothing damaged
    QString value;
  };
  std::vector<Case> cases = {{-1, {}}};
  const char* unknown[ModuleZQ2::kKubunFields] = {"99", "-5", "36",    "0",      "3",  "2", "42", "999",
                                                  "0",  "7",  "32767", "-32768", "31", "5", "2",  "-1"};
  for (int field = 0; field < ModuleZQ2::kKubunFields; ++field) {
    cases.push_back({field, QString::fromUtf8(unknown[field])});
    cases.push_back({field, wrongTypes[field % 5]});
  }
  cases.push_back({10, QStringLiteral("NULL")});  // a code column without a value

  const ModuleZQ2::KubunRec stored = storedClasses();
  std::vector<double> opened;
  // One case; a failed assertion ends it alone.
  auto run = [&](const Case& c) {
    const QString column = c.field >= 0 ? ModuleZQ2::kubunFieldName(c.field) : QString();
    restoreEstimate();
    storeClasses(zq_, stored, column, c.value);
    frmZQ2* f = openAnswering({{QMessageBox::Ok, true}});
    ASSERT_FALSE(f->isUnloaded());
    const QStringList& asked = answer_->asked;
    EXPECT_TRUE(asked.isEmpty());
    // Opening changes no figure.
    EXPECT_EQ(f->ImNZei[1]->value(), Stored().自動車税);
    EXPECT_EQ(f->ImNSyo[0]->value(), Stored().費用金額1);
    if (opened.empty()) opened = figures(f);
    EXPECT_EQ(figures(f), opened);
    // The field falls back alone.
    const ModuleZQ2::KubunRec shown = f->kubunRec();
    for (int field = 0; field < ModuleZQ2::kKubunFields; ++field)
      EXPECT_EQ(ModuleZQ2::kubunField(shown, field), field == c.field
                                                         ? kFallback.at(static_cast<size_t>(field))
                                                         : ModuleZQ2::kubunField(stored, field))
          << ModuleZQ2::kubunFieldName(field).toStdString();

    pressEveryChosenClass(f);
    if (c.field < 0) {
      EXPECT_TRUE(asked.isEmpty());
    } else {
      ASSERT_EQ(asked.size(), 1);
      EXPECT_TRUE(asked[0].contains(QStringLiteral("読み取れない"))) << asked[0].toStdString();
      EXPECT_TRUE(asked[0].contains(column + QStringLiteral("："))) << asked[0].toStdString();
    }

    // The save writes the row whole, as the sheet shows it.
    const ModuleZQ2::KubunRec saved = f->kubunRec();
    EXPECT_TRUE(saveAndClosePrintMenu(f));
    {
      db::Database d(zq_);
      const std::optional<ZQJobs::KubunRow> row = ZQJobs::readKubunRow(d, kId);
      ASSERT_TRUE(row.has_value());
      EXPECT_TRUE(row->unreadable.empty());
      EXPECT_EQ(row->kubun, saved);
    }
    EXPECT_EQ(asked.size(), c.field < 0 ? 0 : 1);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.field >= 0 ? ModuleZQ2::kubunFieldName(c.field) : QString()).toStdString() + " = " +
                 c.value.left(50).toStdString());
    run(c);
    closeSheet();
  }
  // The row the last save wrote opens, and its classes are pressed, without
  // a message.
  frmZQ2* f = openAnswering({});
  ASSERT_FALSE(f->isUnloaded());
  pressEveryChosenClass(f);
  EXPECT_TRUE(answer_->asked.isEmpty());
}

// A D区分 without one of its columns (MID included), with and without a
// row for the estimate: every estimate, shown modally as the list shows it,
// opens with its stored figures, the first class pressed names the column
// (or, without a row, the defaults) in a message answered by a click, and
// the save keeps what it can.
TEST_F(StoredClasses, AClassTableWithoutOneOfItsColumnsOpensEveryEstimate) {
  QString created;
  {
    db::Database d(zq_);
    created = d.scalar("SELECT \"sql\" FROM sqlite_master WHERE \"name\" = 'D区分'").toText();
  }
  QStringList columns{QStringLiteral("MID")};
  for (int field = 0; field < ModuleZQ2::kKubunFields; ++field) columns << ModuleZQ2::kubunFieldName(field);
  auto run = [&](const QString& column, bool withRow) {
    restoreEstimate();
    {
      db::Database d(zq_);
      d.exec("DROP TABLE \"D区分\"");
      d.exec(created);
      d.exec(QStringLiteral("ALTER TABLE \"D区分\" DROP COLUMN \"%1\"").arg(column));
      if (withRow) ZQJobs::writeKubun(d, kId, storedClasses());
    }
    answerBoxes({{QMessageBox::Ok, false}});
    const QStringList& asked = answer_->asked;
    bool shown = false;
    ModuleZQ2::KubunRec saved;
    runStoredSheet(
        kId,
        [&](frmZQ2* f) {
          shown = true;
          sheet_ = f;
          EXPECT_TRUE(asked.isEmpty());
          EXPECT_EQ(f->ImNZei[1]->value(), Stored().自動車税);
          expectTotalsAgree(f);

          testing_support::clickOn(f->SSR自事[1]);  // 事業用
          ASSERT_EQ(asked.size(), 1);
          const bool named = withRow && column != QStringLiteral("MID");
          EXPECT_TRUE(
              asked[0].contains(named ? column + QStringLiteral("：") : QStringLiteral("保存されていない")))
              << asked[0].toStdString();
          EXPECT_EQ(ModuleZQ2::ZeiKubun.自事区分, 2);
          expectTotalsAgree(f);

          // The save writes the columns the table has.
          saved = f->kubunRec();
          EXPECT_TRUE(saveAndClosePrintMenu(f));
        },
        20000);
    ASSERT_TRUE(shown);
    EXPECT_EQ(asked.size(), 1);
    {
      db::Database d(zq_);
      const std::optional<ZQJobs::KubunRow> row = ZQJobs::readKubunRow(d, kId);
      if (column == QStringLiteral("MID")) {
        EXPECT_FALSE(row.has_value());
      } else {
        ASSERT_TRUE(row.has_value());
        ASSERT_EQ(row->unreadable.size(), 1u);
        EXPECT_EQ(ModuleZQ2::kubunFieldName(row->unreadable[0]), column);
        for (int field = 0; field < ModuleZQ2::kKubunFields; ++field) {
          if (field != row->unreadable[0]) {
            EXPECT_EQ(ModuleZQ2::kubunField(row->kubun, field), ModuleZQ2::kubunField(saved, field)) << field;
          }
        }
      }
    }
  };
  for (const QString& column : columns) {
    for (const bool withRow : {true, false}) {
      SCOPED_TRACE(column.toStdString() + (withRow ? ", a row" : ", no row"));
      run(column, withRow);
      closeSheet();
    }
  }
}

// The message names each field that could not be read, by its column, with
// the class it fell back to.
TEST(UnreadableClassesMessage, NamesEachFieldWithTheClassItFellBackTo) {
  ModuleZQ2::KubunRec k;
  k.listCodes[0] = 1;
  const QString m = ZQSheet::unreadableClassesMessage(k, {0, 2, 4, 7, 9, 11, 12, 15});
  EXPECT_TRUE(m.startsWith(QStringLiteral("この見積に保存された次の区分は読み取れない"))) << m.toStdString();
  for (const char* named :
       {"車種区分選択：乗用車", "重量区分選択：指定なし", "自事区分選択：指定なし", "車種区分：乗用車",
        "貨客区分：指定なし", "重量区分：1t～1.5t", "積載区分：指定なし", "車検有無：なし"})
    EXPECT_TRUE(m.contains(QString::fromUtf8(named))) << named << ": " << m.toStdString();
  for (const char* notNamed : {"排気区分", "新中区分", "自事区分：", "定員区分", "下取有無"})
    EXPECT_FALSE(m.contains(QString::fromUtf8(notNamed))) << notNamed;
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
