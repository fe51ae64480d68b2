// The company settings driven through the real form on a real Tovra.db.
#include "core/ModuleZQ.h"
#include "masters/frmUser.h"
#include "masters/ImeControl.h"
#include "masters_support.h"
#include "platform/database.h"
#include "input_support.h"
#include "test_support.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using User = forms::FormInstance<frmUser>;
using testing_support::masters::dumpTable;
using testing_support::masters::typeText;

// Fixture for the company settings form: each test gets its own program directory with a fresh
// Tovra database, and every message box the form raises is recorded in boxes rather than shown.
class UserTest : public ::testing::Test {
 protected:
  void SetUp() override { dbPath = dir.createDatabase("Tovra"); }
  // Unloading the form and flushing events lets a pending close or deletion finish before the
  // fixture's members, the temporary directory among them, are destroyed.
  void TearDown() override {
    User::unload();
    testing_support::flushEvents();
  }

  // User::instance() creates and loads the form. A load that fails removes the instance again, so
  // exists() is false and the caller gets nullptr, which the missing-database test relies on.
  frmUser* open() {
    frmUser* f = User::instance();
    f->showModeless();
    return User::exists() ? f : nullptr;
  }
  // OK closes and unloads the form on success, so events are flushed before a test checks
  // User::exists().
  void clickOK(frmUser* f) {
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    testing_support::flushEvents();
  }
  // One row of a table, column -> value.
  vb::Variant cell(const QString& table, const QString& column, int row = 0) {
    // Each read opens its own connection, so it sees only what the form actually committed to the
    // file.
    db::Database d(dbPath);
    // row is an OFFSET in rowid order: row 0 is the first row inserted, and row 1 gives "... LIMIT
    // 1 OFFSET 1", the second.
    return d.scalar(QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY rowid LIMIT 1 OFFSET %3")
                        .arg(column, table)
                        .arg(row));
  }
  // count(*) comes back as a Variant number and is narrowed to int for the comparisons.
  int rows(const QString& table) {
    db::Database d(dbPath);
    return static_cast<int>(d.scalar("SELECT count(*) FROM \"" + table + "\"").number());
  }
  void exec(const QString& sql) {
    db::Database d(dbPath);
    d.exec(sql);
  }

  testing_support::TempProgramDir dir;
  // Collects each message box call with its text and icon. Tests clear it between rounds so that
  // each round's count starts at zero.
  testing_support::MsgBoxRecorder boxes;
  QString dbPath;
};

// On empty tables the first OK inserts exactly one row into each table. Empty boxes are written as
// Null, and the default rate goes into all four tax columns.
TEST_F(UserTest, FirstOpeningShowsEmptyBoxesAndOkAddsOneRowToEachTable) {
  frmUser* f = open();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->windowTitle(), "ﾕｰｻﾞｰ登録");
  for (QLineEdit* e : {f->JitenMei, f->Daihyo, f->Mail, f->Add1, f->Add2, f->Tel, f->Fax, f->Bank,
                       f->SitenMei, f->Num, f->KouzaMei})
    EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
  // No rate is stored yet: the box shows the one new estimates take.
  EXPECT_EQ(f->TextZei->text(), "5");
  EXPECT_TRUE(f->Kouza->currentText().isEmpty());
  ASSERT_EQ(f->Kouza->count(), 2);
  EXPECT_EQ(f->Kouza->itemText(0), "普通");
  EXPECT_EQ(f->Kouza->itemText(1), "口座");
  // The land office list has 84 entries. With nothing stored, entry 70 is preselected, and that
  // position is what OK writes.
  ASSERT_EQ(f->Rikuun->count(), 84);
  EXPECT_EQ(f->Rikuun->currentText(), "愛媛");
  EXPECT_EQ(f->Rikuun->currentIndex(), 70);
  // The duplicated names are their own entries.
  EXPECT_EQ(f->Rikuun->itemText(19), "群馬");
  EXPECT_EQ(f->Rikuun->itemText(29), "群馬");
  EXPECT_EQ(f->Rikuun->itemText(14), "福井");
  EXPECT_EQ(f->Rikuun->itemText(40), "福井");
  EXPECT_EQ(f->Rikuun->itemText(83), "沖縄");

  clickOK(f);
  EXPECT_FALSE(User::exists());
  EXPECT_TRUE(boxes.calls.empty());
  EXPECT_EQ(rows("T_基本設定"), 1);
  EXPECT_EQ(rows("自店マスター"), 1);
  // The land office is stored as its list position, not its text.
  EXPECT_EQ(cell("自店マスター", "陸運支局").toNumber(), 70);
  EXPECT_TRUE(cell("自店マスター", "自店名").isNull());
  EXPECT_TRUE(cell("T_基本設定", "会社名").isNull());
  for (const char* c : {"中古車消費税", "新車消費税", "付属品税率", "特別仕様税率"})
    EXPECT_EQ(cell("T_基本設定", c).toNumber(), 5) << c;
}

TEST_F(UserTest, BoxesGetTheirInputMethodOrAreLeftAlone) {
  frmUser* f = open();
  ASSERT_TRUE(f);
  for (QWidget* w : {static_cast<QWidget*>(f->JitenMei), static_cast<QWidget*>(f->Daihyo),
                     static_cast<QWidget*>(f->Add1), static_cast<QWidget*>(f->Bank),
                     static_cast<QWidget*>(f->SitenMei), static_cast<QWidget*>(f->KouzaMei)}) {
    // "on" boxes have the input method enabled; the "off" group below has it disabled. The last
    // group has no mode set at all.
    EXPECT_EQ(ime::modeOf(w), "on") << w->objectName().toStdString();
    EXPECT_TRUE(w->testAttribute(Qt::WA_InputMethodEnabled));
  }
  for (QWidget* w :
       {static_cast<QWidget*>(f->Mail), static_cast<QWidget*>(f->Tel), static_cast<QWidget*>(f->Fax),
        static_cast<QWidget*>(f->Num), static_cast<QWidget*>(f->TextZei)}) {
    EXPECT_EQ(ime::modeOf(w), "off") << w->objectName().toStdString();
    EXPECT_FALSE(w->testAttribute(Qt::WA_InputMethodEnabled));
  }
  for (QWidget* w :
       {static_cast<QWidget*>(f->Add2), static_cast<QWidget*>(f->Rikuun), static_cast<QWidget*>(f->Kouza)})
    EXPECT_EQ(ime::modeOf(w), "") << w->objectName().toStdString();
}

// Every text box round-trips as typed, whether quoted, very long, outside Shift-JIS or blanks
// only. Only an empty box becomes Null.
TEST_F(UserTest, SettingsRoundTripWithNullBlanksAndAwkwardTexts) {
  const QString longText(2000, QChar(u'長'));
  const QString notSjis = QString::fromUtf8("𠮷野家 ♡");  // not in Shift-JIS
  frmUser* f = open();
  ASSERT_TRUE(f);
  typeText(f->JitenMei, "株式会社サンプル商会 \"本店\" 100%");
  f->Daihyo->setText(longText);
  typeText(f->Mail, "100-0001");
  f->Add1->setText(notSjis);
  typeText(f->Add2, "   ");  // blanks only: stored as they are
  typeText(f->Tel, "03-0000-0000");
  // Fax left empty: Null.
  typeText(f->Bank, "見本銀行");
  typeText(f->SitenMei, "本店");
  // The account type box is editable. A text that is not one of its two entries is still stored
  // verbatim in both 当座普通 and 口座種類.
  typeText(f->Kouza->lineEdit(), "貯蓄");  // not one of the two entries
  typeText(f->Num, "0012345");
  typeText(f->KouzaMei, "見本太郎");
  f->TextZei->clear();
  // "8%" is accepted and stored as the number 8 in all four rate columns.
  typeText(f->TextZei, "8%");
  // Index 19 is the first of the two 群馬 entries. Storing the position rather than the name is what
  // keeps it apart from entry 29.
  f->Rikuun->setCurrentIndex(19);  // the first 群馬, chosen from the list
  clickOK(f);
  ASSERT_FALSE(User::exists());

  EXPECT_EQ(cell("T_基本設定", "会社名").toText(), "株式会社サンプル商会 \"本店\" 100%");
  EXPECT_EQ(cell("T_基本設定", "代表者名").toText(), longText);
  EXPECT_EQ(cell("T_基本設定", "住所1").toText(), notSjis);
  EXPECT_EQ(cell("T_基本設定", "住所2").toText(), "   ");
  EXPECT_EQ(cell("T_基本設定", "電話").toText(), "03-0000-0000");
  // Fax was left empty and is stored as Null in both tables.
  EXPECT_TRUE(cell("T_基本設定", "Fax").isNull());
  EXPECT_EQ(cell("T_基本設定", "当座普通").toText(), "貯蓄");
  EXPECT_EQ(cell("T_基本設定", "口座番号").toText(), "0012345");
  EXPECT_EQ(cell("T_基本設定", "名義人").toText(), "見本太郎");
  for (const char* c : {"中古車消費税", "新車消費税", "付属品税率", "特別仕様税率"})
    EXPECT_EQ(cell("T_基本設定", c).toNumber(), 8) << c;
  EXPECT_EQ(cell("自店マスター", "自店名").toText(), "株式会社サンプル商会 \"本店\" 100%");
  EXPECT_EQ(cell("自店マスター", "電話番号").toText(), "03-0000-0000");
  EXPECT_TRUE(cell("自店マスター", "FAX番号").isNull());
  EXPECT_EQ(cell("自店マスター", "取引銀行").toText(), "見本銀行");
  EXPECT_EQ(cell("自店マスター", "銀行支店名").toText(), "本店");
  EXPECT_EQ(cell("自店マスター", "口座種類").toText(), "貯蓄");
  EXPECT_EQ(cell("自店マスター", "口座名義").toText(), "見本太郎");
  EXPECT_EQ(cell("自店マスター", "陸運支局").toNumber(), 19);

  // The next opening shows it all again, the stored rate too.
  f = open();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->JitenMei->text(), "株式会社サンプル商会 \"本店\" 100%");
  EXPECT_EQ(f->Daihyo->text(), longText);
  EXPECT_EQ(f->Add1->text(), notSjis);
  EXPECT_EQ(f->Add2->text(), "   ");
  EXPECT_TRUE(f->Fax->text().isEmpty());
  EXPECT_EQ(f->Kouza->currentText(), "貯蓄");
  EXPECT_EQ(f->Rikuun->currentIndex(), 19);
  // On reopening, the box shows the stored number, so the typed "8%" comes back as "8".
  EXPECT_EQ(f->TextZei->text(), "8");

  // Emptying a box stores Null again.
  f->Add2->clear();
  // A second save updates the existing rows; the row counts stay at one per table.
  clickOK(f);
  EXPECT_TRUE(cell("自店マスター", "住所2").isNull());
  EXPECT_TRUE(cell("T_基本設定", "住所2").isNull());
  EXPECT_EQ(rows("自店マスター"), 1);
  EXPECT_EQ(rows("T_基本設定"), 1);
}

// The tax box takes a whole rate from 0 to 100, stores it in all four rate
// columns and makes it the rate of every new estimate; anything else is
// refused with a message, nothing is written and the box keeps the text.
TEST_F(UserTest, TaxBoxTakesAWholeRateFrom0To100) {
  // Accepted inputs: a percent sign, surrounding blanks, full-width digits and both ends of the 0
  // to 100 range. Each is stored as the whole number shown.
  const struct {
    const char* typed;
    int32_t stored;
  } taken[] = {{"8", 8}, {"8%", 8}, {" 10 ", 10}, {"１０", 10}, {"0", 0}, {"100", 100}, {"10", 10}};
  for (const auto& c : taken) {
    SCOPED_TRACE(c.typed);
    frmUser* f = open();
    ASSERT_TRUE(f);
    f->TextZei->setText(QString::fromUtf8(c.typed));
    clickOK(f);
    EXPECT_FALSE(User::exists());
    for (const char* col : {"中古車消費税", "新車消費税", "付属品税率", "特別仕様税率"})
      EXPECT_DOUBLE_EQ(cell("T_基本設定", col).toNumber(), c.stored) << col;
    // A successful save also changes the rate the program uses. puf_ClearZQData resets the
    // estimate record, which then takes that rate.
    EXPECT_EQ(ModuleZQ::jishaTaxRate(), c.stored);
    ModuleZQ::puf_ClearZQData();
    EXPECT_EQ(ModuleZQ::MitsumoriRec.税金.消費税率, c.stored);
  }
  EXPECT_TRUE(boxes.calls.empty());
  EXPECT_EQ(rows("T_基本設定"), 1);

  const QStringList kihon = dumpTable(dbPath, "T_基本設定");
  // Refused inputs: empty, a fraction, above 100, negative, letters, exponent notation, and a
  // trailing unit.
  for (const char* typed : {"", "5.5", "101", "-1", "abc", "1e1", "10円"}) {
    SCOPED_TRACE(typed);
    boxes.calls.clear();
    frmUser* f = open();
    ASSERT_TRUE(f);
    // A changed company name shows that a refused rate blocks the whole save, not just the tax
    // columns.
    f->JitenMei->setText("変更");
    f->TextZei->setText(QString::fromUtf8(typed));
    clickOK(f);
    ASSERT_TRUE(User::exists());
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, frmUser::kTaxRateMessage());
    EXPECT_EQ(boxes.calls[0].icon, ui::vbExclamation);
    EXPECT_EQ(f->TextZei->text(), QString::fromUtf8(typed));
    EXPECT_EQ(dumpTable(dbPath, "T_基本設定"), kihon);
    EXPECT_TRUE(cell("自店マスター", "自店名").toText() != "変更");
    // 10 is the last rate accepted by the loop above; a refusal leaves it in effect.
    EXPECT_EQ(ModuleZQ::jishaTaxRate(), 10);
    // A refusal keeps the form open, so each round unloads it before the next open().
    User::unload();
    testing_support::flushEvents();
  }
}

// The box shows the stored rate as it stands, also one an earlier version
// stored that is no whole percentage; new estimates then take 5.
TEST_F(UserTest, TaxBoxShowsTheStoredRate) {
  // Only 中古車消費税 is set; the box and jishaTaxRate() both follow that column.
  exec("INSERT INTO \"T_基本設定\" (\"中古車消費税\") VALUES (8)");
  frmUser* f = open();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->TextZei->text(), "8");
  EXPECT_EQ(ModuleZQ::jishaTaxRate(), 8);
  User::unload();
  testing_support::flushEvents();
  // A non-whole rate shows unchanged as "5.5", while jishaTaxRate() reports 5.
  exec("UPDATE \"T_基本設定\" SET \"中古車消費税\" = 5.5");
  f = open();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->TextZei->text(), "5.5");
  EXPECT_EQ(ModuleZQ::jishaTaxRate(), 5);
}

TEST_F(UserTest, StoredLandOfficePositions) {
  // 29 is the second 群馬; 200 and a text name no entry and show none.
  exec("INSERT INTO \"自店マスター\" (\"自店名\", \"陸運支局\") VALUES ('（自店名）', 29)");
  // Stored position 29 selects the second 群馬 entry, not the first one at 19.
  frmUser* f = open();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Rikuun->currentIndex(), 29);
  EXPECT_EQ(f->Rikuun->currentText(), "群馬");
  clickOK(f);
  EXPECT_EQ(cell("自店マスター", "陸運支局").toNumber(), 29);

  // A typed name that is not chosen from the list leaves the stored one.
  f = open();
  // Text typed into the editable list without choosing an entry gives no position (-1), so OK
  // keeps the stored 29.
  f->Rikuun->lineEdit()->clear();
  typeText(f->Rikuun->lineEdit(), "東京");
  EXPECT_EQ(f->rikuunPosition(), -1);
  clickOK(f);
  EXPECT_EQ(cell("自店マスター", "陸運支局").toNumber(), 29);

  for (const char* stored : {"200", "'abc'"}) {
    db::Database d(dbPath);
    d.exec("PRAGMA ignore_check_constraints = ON");
    d.exec(QStringLiteral("UPDATE \"自店マスター\" SET \"陸運支局\" = %1").arg(stored));
    f = open();
    ASSERT_TRUE(f) << stored;
    EXPECT_EQ(f->Rikuun->currentIndex(), -1) << stored;
    EXPECT_EQ(f->JitenMei->text(), "（自店名）") << stored;  // the rest loads
    EXPECT_TRUE(boxes.calls.empty());
    // With nothing selected, OK must leave the whole table byte-for-byte as it was, the bad land
    // office value included.
    const QStringList before = dumpTable(dbPath, "自店マスター");
    clickOK(f);
    // Nothing chosen: the stored value stays.
    EXPECT_EQ(dumpTable(dbPath, "自店マスター"), before) << stored;
  }
}

// With two rows in each table, the form loads and saves only the first row in rowid order; the
// second rows keep their values.
TEST_F(UserTest, OnlyTheFirstRowOfEachTableChanges) {
  exec("INSERT INTO \"自店マスター\" (\"自店名\") VALUES ('一'), ('二')");
  exec("INSERT INTO \"T_基本設定\" (\"会社名\", \"中古車消費税\") VALUES ('一', 5), ('二', 5)");
  frmUser* f = open();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->JitenMei->text(), "一");
  f->JitenMei->setText("三");
  f->TextZei->setText("10");
  clickOK(f);
  EXPECT_EQ(rows("自店マスター"), 2);
  EXPECT_EQ(rows("T_基本設定"), 2);
  EXPECT_EQ(cell("自店マスター", "自店名", 0).toText(), "三");
  EXPECT_EQ(cell("自店マスター", "自店名", 1).toText(), "二");
  EXPECT_EQ(cell("T_基本設定", "会社名", 0).toText(), "三");
  EXPECT_EQ(cell("T_基本設定", "会社名", 1).toText(), "二");
  EXPECT_EQ(cell("T_基本設定", "中古車消費税", 1).toNumber(), 5);
}

TEST_F(UserTest, CancelAndTheCloseBoxWriteNothing) {
  exec("INSERT INTO \"自店マスター\" (\"自店名\", \"陸運支局\") VALUES ('（自店名）', 3)");
  exec("INSERT INTO \"T_基本設定\" (\"会社名\", \"中古車消費税\") VALUES ('（自店名）', 8)");
  const QStringList jiten = dumpTable(dbPath, "自店マスター");
  const QStringList kihon = dumpTable(dbPath, "T_基本設定");
  for (bool closeBox : {false, true}) {
    // USEROK is set before each round so that the check after closing proves Cancel or the close
    // box cleared it.
    frmUser::USEROK = true;
    frmUser* f = open();
    ASSERT_TRUE(f);
    f->JitenMei->setText("変更");
    f->TextZei->setText("10");
    f->Rikuun->setCurrentIndex(0);
    if (closeBox)
      f->close();
    else
      QTest::mouseClick(f->cmdCancel, Qt::LeftButton);
    testing_support::flushEvents();
    EXPECT_FALSE(User::exists());
    EXPECT_FALSE(frmUser::USEROK);
    EXPECT_EQ(dumpTable(dbPath, "自店マスター"), jiten);
    EXPECT_EQ(dumpTable(dbPath, "T_基本設定"), kihon);
  }
  EXPECT_TRUE(boxes.calls.empty());
}

// The trigger aborts the update of 自店マスター. T_基本設定 also stays unchanged, so the form writes both
// tables as one unit.
TEST_F(UserTest, AFailedSaveWritesNeitherTableAndKeepsTheFormOpen) {
  exec("INSERT INTO \"自店マスター\" (\"自店名\") VALUES ('（自店名）')");
  exec("INSERT INTO \"T_基本設定\" (\"会社名\") VALUES ('（自店名）')");
  const QStringList jiten = dumpTable(dbPath, "自店マスター");
  const QStringList kihon = dumpTable(dbPath, "T_基本設定");

  // The second table refuses the write after the first was written; and
  // another program holds the whole file locked.
  exec("CREATE TRIGGER refuse BEFORE UPDATE ON \"自店マスター\" BEGIN SELECT RAISE(ABORT, 'refused'); END");
  for (bool locked : {false, true}) {
    boxes.calls.clear();
    frmUser* f = open();
    ASSERT_TRUE(f);
    f->JitenMei->setText("株式会社サンプル商会");
    f->TextZei->setText("8");
    {
      std::unique_ptr<testing_support::masters::Locker> lock;
      // The lock is held only while OK is clicked. It is released at the end of the block, before
      // the tables are dumped.
      if (locked) lock = std::make_unique<testing_support::masters::Locker>(dbPath);
      clickOK(f);
    }
    // After a failed save the form stays open and visible, with the typed values kept, and one
    // error box names pf_KihonSetteiSave_Err.
    ASSERT_TRUE(User::exists()) << locked;
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->JitenMei->text(), "株式会社サンプル商会");
    EXPECT_EQ(f->TextZei->text(), "8");
    ASSERT_EQ(boxes.calls.size(), 1u) << locked;
    EXPECT_TRUE(boxes.calls[0].text.contains("pf_KihonSetteiSave_Err")) << boxes.calls[0].text.toStdString();
    EXPECT_EQ(dumpTable(dbPath, "自店マスター"), jiten);
    EXPECT_EQ(dumpTable(dbPath, "T_基本設定"), kihon);
  }
}

TEST_F(UserTest, TheBankPanelTitleStandsClearOfItsBoxes) {
  frmUser* f = open();
  ASSERT_TRUE(f);
  QLabel* l = f->BankPanel->captionLabel();
  EXPECT_EQ(l->text(), "振込口座");
  EXPECT_TRUE(l->isVisible());
  // alignedRect gives the rectangle the caption text actually takes inside the label. It is mapped
  // into panel coordinates so it can be compared with each sibling's geometry.
  const QRect text = QStyle::alignedRect(l->layoutDirection(), l->alignment(),
                                         l->fontMetrics().size(0, l->text()), l->contentsRect());
  const QRect drawn(l->mapTo(f->BankPanel, text.topLeft()), text.size());
  // Only the panel's direct children are checked, the caption label itself skipped.
  for (QWidget* w : f->BankPanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w == l) continue;
    EXPECT_FALSE(drawn.intersects(w->geometry())) << w->objectName().toStdString();
  }
}

TEST_F(UserTest, AMissingDatabaseSaysSoAndTheFormDoesNotOpen) {
  // With the database file gone, loading fails with one Form_Load_Err box, and the check at the
  // end shows the form did not create an empty file.
  ASSERT_TRUE(QFile::remove(dbPath));
  EXPECT_EQ(open(), nullptr);
  testing_support::flushEvents();
  EXPECT_FALSE(User::exists());
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_TRUE(boxes.calls[0].text.contains("Form_Load_Err"));
  EXPECT_FALSE(QFile::exists(dbPath));  // nothing created
}

TEST_F(UserTest, EveryBoxIsReadWithItsCaptionTheListsIncluded) {
  frmUser* f = open();
  ASSERT_TRUE(f);
  const std::pair<QWidget*, const char*> boxes[] = {
      {f->JitenMei, "自店名"}, {f->Daihyo, "代表者名"}, {f->Mail, "郵便番号"},  {f->Add1, "住所１"},
      {f->Add2, "住所２"},     {f->Tel, "電話番号"},    {f->Fax, "ＦＡＸ番号"}, {f->Rikuun, "陸運支局"},
      {f->Bank, "銀行名"},     {f->SitenMei, "支店名"}, {f->Kouza, "区分"},     {f->Num, "口座番号"},
      {f->KouzaMei, "名義人"}, {f->TextZei, "消費税"}};
  // Each box must have exactly one label, its caption, and for the two list boxes that label is
  // the only way the caption reaches a screen reader.
  for (const auto& [box, caption] : boxes) {
    SCOPED_TRACE(caption);
    // On the desktop a list box is read by its value; its caption reaches
    // the screen reader only as the box's label.
    EXPECT_EQ(testing_support::labelsOf(box), QStringList{QString::fromUtf8(caption)});
  }
}

// The keyboard road: Tab over every box and both buttons, Space on "OK"
// saves and closes; Escape closes without saving.
TEST_F(UserTest, KeyboardRoadTabsOverEveryBoxAndOkSavesEscapeCancels) {
  frmUser* f = open();
  ASSERT_TRUE(f);
  ASSERT_TRUE(testing_support::activate(f));
  testing_support::clickOn(f->JitenMei);
  ASSERT_EQ(QApplication::focusWidget(), f->JitenMei);
  testing_support::typeText(f, "Shop");
  // Starting from JitenMei, fifteen Tab presses must visit every box and then both buttons in
  // on-screen order.
  const QList<QWidget*> road = testing_support::tabs(f, 15);
  EXPECT_EQ(road, (QList<QWidget*>{f->Daihyo, f->Mail, f->Add1, f->Add2, f->Tel, f->Fax, f->Rikuun, f->Bank,
                                   f->SitenMei, f->Kouza, f->Num, f->KouzaMei, f->TextZei, f->cmdOK,
                                   f->cmdCancel}));
  // One backward step from cmdCancel lands on cmdOK, where Space presses it: the text typed into
  // JitenMei is saved and the form closes.
  EXPECT_EQ(testing_support::tabs(f, 1, true), QList<QWidget*>{f->cmdOK});
  testing_support::pressKey(f, Qt::Key_Space);
  testing_support::flushEvents();
  EXPECT_FALSE(User::exists());
  EXPECT_EQ(cell("T_基本設定", "会社名").toText(), "Shop");

  // Escape: closed, nothing written.
  f = open();
  ASSERT_TRUE(f);
  ASSERT_TRUE(testing_support::activate(f));
  testing_support::clickOn(f->Tel);
  testing_support::typeText(f, "0300");
  // Escape closes the form without saving, so the typed phone number never reaches 自店マスター and 電話番号
  // stays Null.
  testing_support::pressKey(f, Qt::Key_Escape);
  testing_support::flushEvents();
  EXPECT_FALSE(User::exists());
  EXPECT_TRUE(cell("自店マスター", "電話番号").isNull());
}

}  // namespace
