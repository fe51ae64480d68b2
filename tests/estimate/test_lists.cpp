// The sheet's drop-down lists: the fixed class lists with their codes, and
// the staff, maker and nickname lists on a real Tovra.db built from
// data/Tovra.sql in a temporary program folder.
#include "estimate/ModuleZQ3.h"
#include "estimate/SheetLists.h"
#include "platform/database.h"
#include "test_support.h"

#include <QComboBox>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

using testing_support::MsgBoxRecorder;
using testing_support::TempProgramDir;

namespace {

// The box is editable with NoInsert, so typed text never becomes an entry and every entry comes
// from the SheetLists call under test. It has no parent; each caller owns it through a unique_ptr.
QComboBox* newList() {
  auto* c = new QComboBox;
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  return c;
}

// Collects the entry texts in list order so a whole list can be compared with one QStringList
// equality.
QStringList texts(const QComboBox& c) {
  QStringList l;
  for (int i = 0; i < c.count(); ++i) l << c.itemText(i);
  return l;
}

// ---- Class lists ------------------------------------------------------------

const QString W = QStringLiteral("\uFF5E");  // the full-width wave

// One list entry: the text shown and the code SheetLists::itemCode is expected to give for its
// position.
struct Expected {
  QString text;
  int code;
};

// Every entry of the four lists, written out by hand in list order.
std::vector<std::vector<Expected>> expectedKubun() {
  // Codes do not follow positions in every list: in the third, "  4t～5t" is 1 while "0.5t" ranges
  // start at 6. So the test checks each position's code, not just the order.
  std::vector<std::vector<Expected>> e(4);
  e[0] = {{"乗用車", 1},    {"軽自動車", 18},  {"普通貨物", 2},    {"軽貨物", 17},  {"特殊普通車", 15},
          {"特殊貨物", 14}, {"普通牽引車", 4}, {"小型牽引車", 5},  {"非牽引車", 6}, {"学校用バス", 9},
          {"乗合バス", 10}, {"三輪車", 3},     {"ｷｬﾝﾋﾟﾝｸﾞｶｰ", 16}, {"その他", 11}};
  e[1] = {{"    " + W + "1000", 1}, {"1000" + W + "1500", 2}, {"1500" + W + "2000", 3},
          {"2000" + W + "2500", 4}, {"2500" + W + "3000", 5}, {"3000" + W + "3500", 6},
          {"3500" + W + "4000", 7}, {"4000" + W + "4500", 8}, {"4500" + W + "6000", 9},
          {"6000以上", 10},         {"0.491L X 2", 11},       {"0.573L", 12},
          {"0.573L X 2", 13},       {"0.654L", 14},           {"電気", 15}};
  e[2] = {{"    " + W + "0.5t", 6},  {"0.5t" + W + "1t", 7},    {"  1t" + W + "1.5t", 8},
          {"1.5t" + W + "2t", 9},    {"  2t" + W + "2.5t", 10}, {"2.5t" + W + "3t", 11},
          {"  3t" + W + "3.5t", 12}, {"3.5t" + W + "4t", 13},   {"  4t" + W + "5t", 1},
          {"  5t" + W + "6t", 14},   {"  6t" + W + "7t", 2},    {"  7t" + W + "8t", 15},
          {"  8t" + W + "9t", 3},    {"  9t" + W + "10t", 16},  {" 10t" + W + "11t", 4},
          {" 11t以上", 5},           {" 11t" + W + "12t", 17},  {" 12t" + W + "13t", 18},
          {" 13t" + W + "14t", 19},  {" 14t" + W + "15t", 20},  {" 15t" + W + "16t", 21},
          {" 16t" + W + "17t", 22},  {" 17t" + W + "18t", 23},  {" 18t" + W + "19t", 24},
          {" 19t" + W + "20t", 25},  {" 20t" + W + "21t", 26},  {" 21t" + W + "22t", 27},
          {" 22t" + W + "23t", 28},  {" 23t" + W + "24t", 29},  {" 24t" + W + "25t", 30},
          {" 25t" + W + "26t", 31},  {" 26t" + W + "27t", 32},  {" 27t" + W + "28t", 33},
          {" 28t" + W + "29t", 34},  {" 29t" + W + "30t", 35}};
  e[3] = {{"   " + W + "1t", 1},   {" 1t" + W + "2t", 2},   {" 2t" + W + "3t", 3},   {" 3t" + W + "4t", 4},
          {" 4t" + W + "5t", 5},   {" 5t" + W + "6t", 6},   {" 6t" + W + "7t", 7},   {" 7t" + W + "8t", 8},
          {" 8t" + W + "9t", 9},   {" 9t" + W + "10t", 10}, {"10t" + W + "11t", 11}, {"11t" + W + "12t", 12},
          {"12t" + W + "13t", 13}, {"13t" + W + "14t", 14}, {"14t" + W + "15t", 15}, {"15t" + W + "16t", 16},
          {"16t" + W + "17t", 17}, {"17t" + W + "18t", 18}, {"18t" + W + "19t", 19}, {"19t" + W + "20t", 20},
          {"20t" + W + "21t", 21}, {"21t" + W + "22t", 22}, {"22t" + W + "23t", 23}, {"23t" + W + "24t", 24},
          {"24t" + W + "25t", 25}, {"25t" + W + "26t", 26}, {"26t" + W + "27t", 27}, {"27t" + W + "28t", 28},
          {"28t" + W + "29t", 29}, {"29t" + W + "30t", 30}};
  return e;
}

// Four boxes are filled in one call. Each must hold exactly its entries and codes, with nothing
// chosen: currentIndex -1 and an empty edit text.
TEST(SheetKubunLists, EveryEntryAndCodeInListOrderPickingNothing) {
  std::array<std::unique_ptr<QComboBox>, 4> owned;
  std::array<QComboBox*, 4> lists{};
  for (int i = 0; i < 4; ++i) {
    owned[i].reset(newList());
    lists[i] = owned[i].get();
  }
  SheetLists::SetKubunCombo(lists);
  const auto expected = expectedKubun();
  // These equal the sizes of the four expected vectors. ASSERT_EQ ends the test on a wrong count
  // before the inner loop could index past either list.
  const int counts[4] = {14, 15, 35, 30};
  for (int l = 0; l < 4; ++l) {
    ASSERT_EQ(lists[l]->count(), counts[l]) << "list " << l;
    for (int p = 0; p < counts[l]; ++p) {
      EXPECT_EQ(lists[l]->itemText(p), expected[l][p].text) << "list " << l << " position " << p;
      EXPECT_EQ(SheetLists::itemCode(*lists[l], p), expected[l][p].code) << "list " << l << " position " << p;
    }
    EXPECT_EQ(lists[l]->currentIndex(), -1);
    EXPECT_EQ(lists[l]->currentText(), "");
  }
  // A second fill (a reloaded sheet) leaves each entry there once.
  SheetLists::SetKubunCombo(lists);
  for (int l = 0; l < 4; ++l) EXPECT_EQ(lists[l]->count(), counts[l]);
  // A position past the end (99 of 14 entries) gives code 0 rather than failing.
  EXPECT_EQ(SheetLists::itemCode(*lists[0], 99), 0);
}

// ---- Tovra.db lists -----------------------------------------------------------

class SheetListsDb : public ::testing::Test {
 protected:
  // Each test gets its own Tovra.db built in a temporary program folder. exec and count open a
  // fresh connection for every statement.
  void SetUp() override { path_ = dir_.createDatabase("Tovra"); }
  db::Database open() { return db::Database(path_); }
  void exec(const QString& sql, const std::vector<vb::Variant>& params = {}) {
    db::Database d = open();
    d.exec(sql, params);
  }
  long long count(const QString& sql, const std::vector<vb::Variant>& params = {}) {
    db::Database d = open();
    // Returns the first column of the query's first row as a number. It serves for row counts and
    // for single ids alike.
    return static_cast<long long>(d.scalar(sql, params).number());
  }
  TempProgramDir dir_;
  MsgBoxRecorder boxes_;
  QString path_;
};

TEST_F(SheetListsDb, FirstStaffNameGetsNumberOneAndShowsInTheList) {
  // The empty table is the precondition for the first number being 1.
  ASSERT_EQ(count("SELECT COUNT(*) FROM T_担当者"), 0);
  std::unique_ptr<QComboBox> list(newList());
  SheetLists::SetTantouCombo(*list);
  EXPECT_EQ(list->count(), 0);  // an empty table leaves the list alone

  // With no rows, the highest number is taken as 0, so the name gets 1. It is appended to the list
  // and chosen.
  SheetLists::AddTantousha("見本太郎", *list);
  EXPECT_EQ(count("SELECT 担当者番号 FROM T_担当者 WHERE 担当者名 = '見本太郎'"), 1);
  EXPECT_EQ(texts(*list), QStringList({"見本太郎"}));
  EXPECT_EQ(list->currentText(), "見本太郎");
  EXPECT_EQ(SheetLists::itemCode(*list, 0), 1);
  EXPECT_TRUE(boxes_.calls.empty());
}

TEST_F(SheetListsDb, NewStaffNameGetsTheHighestNumberPlusOneAndAKnownNameAddsNothing) {
  // Numbers 3, 7, 5 are inserted out of order. The list shows 花子, 次郎, blank, so list order is not
  // number order, and the NULL name shows as a single space.
  exec("INSERT INTO T_担当者 (担当者番号, 担当者名) VALUES (3, '見本花子'), (7, '見本次郎'), (5, NULL)");
  std::unique_ptr<QComboBox> list(newList());
  SheetLists::SetTantouCombo(*list);
  EXPECT_EQ(texts(*list), QStringList({"見本花子", "見本次郎", " "}));  // a blank name as one blank

  // A name already in the table adds no row and no entry.
  SheetLists::AddTantousha("見本次郎", *list);
  EXPECT_EQ(count("SELECT COUNT(*) FROM T_担当者"), 3);
  EXPECT_EQ(list->count(), 3);

  // A quote is part of the name: stored and found again as typed.
  const QString quoted = QStringLiteral("O'Brien");
  SheetLists::AddTantousha(quoted, *list);
  // 8 is the highest number 7 plus one; the NULL-named row's 5 plays no part. The name is bound as
  // a parameter so the check itself does not depend on quoting.
  EXPECT_EQ(count("SELECT 担当者番号 FROM T_担当者 WHERE 担当者名 = ?1", {vb::Variant(quoted)}), 8);
  EXPECT_EQ(texts(*list), QStringList({"見本花子", "見本次郎", " ", quoted}));
  EXPECT_EQ(list->currentText(), quoted);
  // The quoted name is found again, so a second add leaves the row count at 4.
  SheetLists::AddTantousha(quoted, *list);
  EXPECT_EQ(count("SELECT COUNT(*) FROM T_担当者"), 4);
  EXPECT_TRUE(boxes_.calls.empty());
}

TEST_F(SheetListsDb, MakerListStartsWithABlankAndHoldsEveryMakerWithItsId) {
  // Row 2 is hidden with 表示区分 0 and a row with a NULL name is added. The expected list is read
  // back from the table in rowid order behind a leading blank entry with code 0.
  exec("UPDATE MD_車名 SET 表示区分 = 0 WHERE ID = 2");
  exec("INSERT INTO MD_車名 (車名, 表示区分) VALUES (NULL, 1)");
  std::unique_ptr<QComboBox> list(newList());
  SheetLists::SetMakerCombo(*list);
  db::Database d = open();
  db::Statement st = d.prepare("SELECT 車名, ID FROM MD_車名 ORDER BY rowid");
  QStringList names{" "};
  std::vector<int> ids{0};
  while (st.step()) {
    const QString n = st.value(0).toText();
    names << (n.isEmpty() ? " " : n);
    ids.push_back(static_cast<int>(st.value(1).number()));
  }
  EXPECT_EQ(texts(*list), names);
  EXPECT_EQ(list->itemText(2), "メーカーＢ");  // hidden rows are listed too
  for (int i = 0; i < list->count(); ++i) EXPECT_EQ(SheetLists::itemCode(*list, i), ids[i]);
  EXPECT_EQ(list->currentIndex(), -1);

  // Filled again (a reloaded sheet): each maker once.
  SheetLists::SetMakerCombo(*list);
  EXPECT_EQ(texts(*list), names);
}

TEST_F(SheetListsDb, EmptyMakerTableGivesAnEmptyList) {
  // An empty table yields no entries at all, not even the leading blank.
  exec("DELETE FROM MD_車名");
  std::unique_ptr<QComboBox> list(newList());
  SheetLists::SetMakerCombo(*list);
  EXPECT_EQ(list->count(), 0);
}

TEST_F(SheetListsDb, NicknamesOfTheConfirmedMakerReplaceTheList) {
  // Maker 3's three nicknames come from the seed data. The added NULL nickname appears last as "
  // ". The call for maker 12 empties the list rather than keeping the old entries.
  exec("INSERT INTO MD_愛称 (車名CD, 愛称) VALUES (3, NULL)");
  std::unique_ptr<QComboBox> list(newList());
  SheetLists::SetAishouCombo(*list, 3);  // メーカーＣ
  EXPECT_EQ(texts(*list), QStringList({"車名Ｃ１", "車名Ｃ２", "車名Ｃ３", " "}));
  SheetLists::SetAishouCombo(*list, 12);  // a maker without nicknames
  EXPECT_EQ(list->count(), 0);
  EXPECT_TRUE(boxes_.calls.empty());
}

TEST_F(SheetListsDb, AddSyameiRegistersAMissingMakerOnceQuotesIncluded) {
  const long long before = count("SELECT COUNT(*) FROM MD_車名");
  // AddSyamei returns 1 for a maker that already exists, and adds no row.
  EXPECT_EQ(ModuleZQ3::AddSyamei("メーカーＡ"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM MD_車名"), before);

  // A new maker is stored with 表示区分 1. Adding it again returns 1 but leaves the count at before +
  // 1.
  EXPECT_EQ(ModuleZQ3::AddSyamei("光岡"), 1);
  EXPECT_EQ(count("SELECT 表示区分 FROM MD_車名 WHERE 車名 = '光岡'"), 1);
  EXPECT_EQ(ModuleZQ3::AddSyamei("光岡"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM MD_車名"), before + 1);

  const QString quoted = QStringLiteral("Land's End");
  EXPECT_EQ(ModuleZQ3::AddSyamei(quoted), 1);
  const long long id = count("SELECT ID FROM MD_車名 WHERE 車名 = ?1", {vb::Variant(quoted)});
  EXPECT_GT(id, 0);
  EXPECT_EQ(ModuleZQ3::GetSyameiID(quoted), id);
  EXPECT_TRUE(boxes_.calls.empty());
}

TEST_F(SheetListsDb, GetSyameiIdGivesTheIdOrTheHighestPlusOne) {
  // Worked cases: an existing name gives its ID (3), and a match ignores letter case (20). An
  // unknown name gives the highest ID plus one (40 → 41). An empty table gives 0, not 1.
  EXPECT_EQ(ModuleZQ3::GetSyameiID("メーカーＣ"), 3);
  exec("INSERT INTO MD_車名 (ID, 車名) VALUES (20, 'MAKER X')");
  EXPECT_EQ(ModuleZQ3::GetSyameiID("maker x"), 20);  // letter case does not tell names apart
  exec("INSERT INTO MD_車名 (ID, 車名) VALUES (40, '最後')");
  EXPECT_EQ(ModuleZQ3::GetSyameiID("まだない"), 41);
  exec("DELETE FROM MD_車名");
  EXPECT_EQ(ModuleZQ3::GetSyameiID("まだない"), 0);
}

// Without Tovra.db, each of the three list procedures shows one exclamation box. AddSyamei and
// GetSyameiID return 0 without a box. None of the calls creates the database file.
TEST(SheetListsNoDb, MissingMasterDatabaseIsReportedAndNothingBreaks) {
  TempProgramDir dir;  // no Tovra.db
  MsgBoxRecorder boxes;
  std::unique_ptr<QComboBox> list(newList());
  list->addItem("前");
  SheetLists::SetTantouCombo(*list);
  SheetLists::SetMakerCombo(*list);
  SheetLists::AddTantousha("新人", *list);
  ASSERT_EQ(boxes.calls.size(), 3u);
  EXPECT_EQ(boxes.calls[0].text, "担当者の読み込みに失敗しました！(SetTantouCombo Err)");
  EXPECT_EQ(boxes.calls[0].icon, ui::vbExclamation);
  EXPECT_EQ(boxes.calls[2].text, "担当者の登録に失敗しました！(AddTantousha Err)");
  EXPECT_EQ(ModuleZQ3::AddSyamei("x"), 0);
  EXPECT_EQ(ModuleZQ3::GetSyameiID("x"), 0);
  EXPECT_EQ(boxes.calls.size(), 3u);  // the maker master's procedures stay silent
  EXPECT_FALSE(QFile::exists(dir.file("Tovra.db")));
}

}  // namespace
