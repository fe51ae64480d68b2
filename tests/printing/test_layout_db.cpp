// The layout databases: the shipped headers and layouts, saving and loading
// a layout (checked first, one transaction), the header, the company items
// and the print data, and the messages for missing or damaged files.
#include "platform/grid.h"
#include "platform/progdir.h"
#include "printing/LayoutModel.h"
#include "render_support.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace LayoutModel;
using testing_support::TempProgramDir;

namespace {

LayoutItem item(std::initializer_list<QString> cells) {
  LayoutItem it;
  size_t i = 0;
  for (const QString& c : cells) it.cells[i++] = c;
  return it;
}

class LayoutDbTest : public ::testing::Test {
 protected:
  TempProgramDir dir;
};

// Both shipped databases name the "PDF" printer and margins of -3 in the
// header DID 1, and hold a complete layout of drawable items.
TEST_F(LayoutDbTest, ShippedHeadersAndLayouts) {
  for (int16_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    dir.createDatabase(mode == 0 ? "ZQdataM" : "ZQdata");
    auto db = LayoutDb::open(mode);
    const auto names = db->shosikiNames();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].DID, 1);
    EXPECT_FALSE(names[0].name.isEmpty());
    const auto h = db->loadHeader(1);
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->PrnNM, "PDF");
    EXPECT_EQ(h->mUE, "-3");
    EXPECT_EQ(h->MLeft, "-3");
    EXPECT_EQ(h->用紙, "A4");
    const Layout items = db->loadItems();
    ASSERT_GT(items.size(), 100u);
    bool picture = false, company = false, bank = false;
    for (const auto& r : items) {
      EXPECT_EQ(r.cell(kColCheck), "True");
      const double top = vb::Val(r.cell(kColTop)), left = vb::Val(r.cell(kColLeft));
      EXPECT_GT(top, 0);
      EXPECT_GT(left, 0);
      EXPECT_LE(left + vb::Val(r.cell(kColWidth)), 210);
      EXPECT_LE(top + vb::Val(r.cell(kColHeight)), 297);
      const int kind = static_cast<int>(vb::Val(r.cell(kColKind)));
      EXPECT_TRUE(kind >= 1 && kind <= 7);
      const int n = static_cast<int>(vb::Val(r.cell(kColItem)));
      if (kind == kPic) picture = picture || n == 190;
      if (kind == kUserItem) {
        company = company || n == 1;
        bank = bank || n == 7;
      }
      // Saving the shipped layout stores every row again.
      EXPECT_NO_THROW(convertForSave(r));
    }
    EXPECT_TRUE(picture);
    EXPECT_TRUE(company);
    EXPECT_TRUE(bank);
  }
  // The office copy adds the auction's fields to the customer copy.
  auto m = LayoutDb::open(0)->loadItems();
  auto o = LayoutDb::open(1)->loadItems();
  EXPECT_GT(o.size(), m.size());
  auto has = [](const Layout& l, int n) {
    for (const auto& r : l)
      if (vb::Val(r.cell(kColKind)) == static_cast<int>(kData) && vb::Val(r.cell(kColItem)) == n) return true;
    return false;
  };
  for (int n : {3, 4, 8}) {
    EXPECT_FALSE(has(m, n)) << n;
    EXPECT_TRUE(has(o, n)) << n;
  }
}

// Saving then loading: rows in grid order; skipped rows (a position of 0 or
// less, a negative size) gone; an empty check stored False; 文字 trimmed,
// empty as Null; numbers in their shortest text; kind 0 stored as Null.
TEST_F(LayoutDbTest, SaveAndLoadRoundTrip) {
  dir.createDatabase("ZQdataM");
  auto db = LayoutDb::open(0);
  const Layout grid = {
      item({"True", "12.5", "30", "5", "40", "  見積  ", "1", "0", "x", "0"}),
      item({"", "10", "20", "0", "0", "", "4", "", "", ""}),
      item({"False", "0", "20", "5", "5", "skip: top 0", "1"}),
      item({"True", "10", "0", "5", "5", "skip: left 0", "1"}),
      item({"True", "10", "10", "-1", "5", "skip: negative height", "1"}),
      item({"True", "10", "10", "5", "-1", "skip: negative width", "1"}),
      item({"true", "7mm", "8", "3", "0", "", "2", "43", "", "1"}),
      item({}),  // blank: not stored
      item({"1", "5", "6", "3", "0", "", "", "5", "", "2"}),
  };
  ASSERT_FALSE(db->saveItems(grid, 1).has_value());
  const Layout back = db->loadItems();
  const Layout expected = {
      item({"True", "12.5", "30", "5", "40", "見積", "1", "0", "", "0"}),
      item({"False", "10", "20", "0", "0", "", "4", "0", "", "0"}),
      item({"True", "7", "8", "3", "0", "", "2", "43", "", "1"}),
      item({"True", "5", "6", "3", "0", "", "", "5", "", "2"}),
  };
  ASSERT_EQ(back.size(), expected.size());
  for (size_t i = 0; i < back.size(); ++i)
    for (int c = 0; c < kLayoutCols; ++c)
      EXPECT_EQ(back[i].cell(c), expected[i].cell(c)) << "row " << i << " col " << c;
  // What is stored: Null for an empty 文字 and a kind of 0, 1/0 for the check.
  auto& d = db->database();
  EXPECT_TRUE(d.scalar("SELECT 文字 FROM 印刷設定 WHERE rowid = 2").isNull());
  EXPECT_TRUE(d.scalar("SELECT Com FROM 印刷設定 WHERE rowid = 4").isNull());
  EXPECT_EQ(d.scalar("SELECT sum(印刷) FROM 印刷設定").toNumber(), 3);
  EXPECT_EQ(d.scalar("SELECT count(*) FROM 印刷設定 WHERE DID = 1").toNumber(), 4);

  // Saving the loaded layout again stores the same rows.
  ASSERT_FALSE(db->saveItems(back, 1).has_value());
  EXPECT_EQ(db->loadItems(), back);

  // A grid of blank rows stores an empty table; loading it gives no rows.
  ASSERT_FALSE(db->saveItems({item({}), item({})}, 1).has_value());
  EXPECT_TRUE(db->loadItems().empty());
  ASSERT_FALSE(db->saveItems({}, 1).has_value());
  EXPECT_TRUE(db->loadItems().empty());
}

// A row that does not convert is named, and nothing is changed: the file
// stays byte for byte as it was.
TEST_F(LayoutDbTest, RowThatDoesNotConvertChangesNothing) {
  const QString path = dir.createDatabase("ZQdataM");
  struct Case {
    const char* name;
    LayoutItem bad;
  };
  const Case cases[] = {
      {"check text", item({"abc", "10", "10", "5", "5", "", "1"})},
      {"kind beyond 16 bits", item({"True", "10", "10", "5", "5", "", "99999"})},
      {"item beyond 16 bits", item({"True", "10", "10", "5", "5", "", "6", "40000"})},
      {"Arreng beyond 32 bits", item({"True", "10", "10", "5", "5", "", "2", "1", "", "9e12"})},
      {"number beyond a double", item({"True", "1e999", "10", "5", "5", "", "1"})},
  };
  const QByteArray before = testing_support::fileBytes(path);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto db = LayoutDb::open(0);
    const Layout grid = {item({"True", "10", "10", "5", "5", "ok", "1"}), c.bad};
    const auto err = db->saveItems(grid, 1);
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(err->row, 2);
    EXPECT_TRUE(err->message.contains("2 行目")) << err->message.toStdString();
    db.reset();
    EXPECT_EQ(testing_support::fileBytes(path), before);
  }
}

// A failure in the middle of the inserts rolls everything back: the file is
// byte for byte as it was, and the stored layout loads as before.
TEST_F(LayoutDbTest, FailureInTheMiddleLeavesTheLayout) {
  const QString path = dir.createDatabase("ZQdataM");
  {
    db::Database d(path);
    d.exec(
        "CREATE TRIGGER fail BEFORE INSERT ON 印刷設定 WHEN NEW.上 = 99 "
        "BEGIN SELECT RAISE(ABORT, 'forced'); END");
  }
  const QByteArray before = testing_support::fileBytes(path);
  auto db = LayoutDb::open(0);
  const Layout stored = db->loadItems();
  const Layout grid = {item({"True", "10", "10", "5", "5", "a", "1"}),
                       item({"True", "99", "10", "5", "5", "b", "1"}),
                       item({"True", "20", "10", "5", "5", "c", "1"})};
  EXPECT_THROW(db->saveItems(grid, 1), db::Error);
  EXPECT_EQ(db->loadItems(), stored);
  db.reset();
  EXPECT_EQ(testing_support::fileBytes(path), before);
}

// The header: names trimmed; a missing row is no error; "基本更新" adds row
// DID 1 to an empty table and leaves the columns of empty boxes alone.
TEST_F(LayoutDbTest, Header) {
  const QString path = dir.createDatabase("ZQdata");
  auto db = LayoutDb::open(1);
  auto& d = db->database();
  d.exec("DELETE FROM DATA基本");
  EXPECT_TRUE(db->shosikiNames().empty());
  EXPECT_FALSE(db->loadHeader(1).has_value());

  HeaderBoxes b;
  b.NM = "書式Ａ";
  b.PrnNM = "  PDF  ";
  b.mUE = " -2 ";
  db->saveHeader(b);
  auto h = db->loadHeader(1);
  ASSERT_TRUE(h.has_value());
  EXPECT_EQ(h->DID, 1);
  EXPECT_EQ(h->NM, "書式Ａ");
  EXPECT_EQ(h->PrnNM, "PDF");
  EXPECT_EQ(h->mUE, "-2");
  EXPECT_FALSE(h->MLeft.has_value());
  EXPECT_FALSE(h->DBNM.has_value());

  HeaderBoxes c;
  c.MLeft = "5";
  db->saveHeader(c);
  h = db->loadHeader(1);
  EXPECT_EQ(h->NM, "書式Ａ");
  EXPECT_EQ(h->mUE, "-2");
  EXPECT_EQ(h->MLeft, "5");

  d.exec("INSERT INTO DATA基本 (DID, NM, PrnNM) VALUES (7, '  二番目  ', ' PDF ')");
  EXPECT_EQ(db->loadHeader(7)->NM, "二番目");
  EXPECT_EQ(db->loadHeader(7)->PrnNM, "PDF");
  const auto names = db->shosikiNames();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[1].name, "二番目");
  EXPECT_EQ(names[1].DID, 7);
}

// A missing or damaged layout database, or one without its tables, is
// reported by name.
TEST_F(LayoutDbTest, MissingOrDamagedDatabase) {
  auto message = [](int16_t mode) -> QString {
    try {
      LayoutDb::open(mode);
    } catch (const FileError& e) {
      return QString::fromStdString(e.what());
    }
    return {};
  };
  EXPECT_TRUE(message(0).contains("ZQdataM.db"));
  testing_support::writeFile(dir.file("ZQdata.db"), QByteArray(4096, 'x'));
  EXPECT_TRUE(message(1).contains("ZQdata.db"));
  const QString path = dir.createDatabase("ZQdataM");
  {
    db::Database d(path);
    d.exec("DROP TABLE 印刷設定");
  }
  EXPECT_TRUE(message(0).contains("印刷設定"));
}

// The company items: prefixes where a column has a value, 郵便番号 and 住所1
// trimmed, the company name as stored; no row gives eleven empty items; a
// missing database or table is reported by name.
TEST_F(LayoutDbTest, UserItems) {
  EXPECT_THROW(loadUserItems(), FileError);
  const QString tovra = dir.createDatabase("Tovra");
  UserItems none = loadUserItems();
  for (const auto& t : none) EXPECT_TRUE(t.isEmpty());
  {
    db::Database d(tovra);
    d.exec(
        "INSERT INTO T_基本設定 (ID, 会社名, 郵便番号, 住所1, 代表者名, 電話, Fax, 銀行名, "
        "支店名, 当座普通, 名義人, 口座番号) VALUES (1, '  株式会社サンプル商会', ' 100-0000 ', "
        "' 東京都○○区 ', '見本一郎', '03-1', '', 'サンプル銀行', '本店', '普通', '名義', "
        "'123')");
  }
  const UserItems u = loadUserItems();
  const UserItems expected = {
      "", "  株式会社サンプル商会", "〒 100-0000", "東京都○○区", "代表 見本一郎", "Tel 03-1",
      "", "サンプル銀行",           "本店",        "普通",       "名義",          "123"};
  EXPECT_EQ(u, expected);

  grid::GridModel g;
  userItemsToGrid(u, g);
  EXPECT_EQ(g.rows(), 12);
  EXPECT_EQ(g.text(0, 1), "内　容");
  EXPECT_EQ(g.colWidth(1), 4500);
  EXPECT_EQ(g.text(6, 0), "FAX番号");
  EXPECT_EQ(userItemsFromGrid(g), u);
  EXPECT_EQ(kUserItemList.count('|'), 10);

  {
    db::Database d(tovra);
    d.exec("DROP TABLE T_基本設定");
  }
  try {
    loadUserItems();
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_TRUE(QString::fromStdString(e.what()).contains("T_基本設定"));
  }
}

// The print data: loaded whole; the data item list names every column; a
// missing file or a file of another format is reported by name.
TEST_F(LayoutDbTest, PrintData) {
  grid::GridModel g;
  EXPECT_THROW(loadPrintData(g), FileError);
  testing_support::writeFile(printDataPath(), "VSFlexGrid binary\x01\x02");
  try {
    loadPrintData(g);
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_TRUE(QString::fromStdString(e.what()).contains("ZQData.vsg"));
  }
  grid::GridModel sample;
  testing_support::print::samplePrintData(sample, 12);
  ASSERT_TRUE(grid::saveGrid(sample, printDataPath()));
  loadPrintData(g);
  EXPECT_EQ(g.text(1, 2), "00012");
  const QString list = dataItemList(g);
  EXPECT_TRUE(list.startsWith("#1;|#2;伝票ID|#3;第回|"));
  EXPECT_TRUE(list.endsWith("#284;|"));
  EXPECT_EQ(list.count('|'), g.cols() - 1);
}

// The designer grid and the layout: rows 1.. both ways; loading into a
// grid adds rows and keeps the rows below.
TEST_F(LayoutDbTest, GridAndLayout) {
  grid::GridModel g;
  g.setSize(4, kLayoutCols);
  for (int c = 0; c < kLayoutCols; ++c) g.setText(0, c, columnTitles()[static_cast<size_t>(c)]);
  g.setText(3, 5, "keep");
  const Layout items = {item({"True", "1", "2", "3", "4", "a", "1", "0", "", "0"})};
  layoutToGrid(items, g);
  EXPECT_EQ(g.text(0, 6), "コマンド");
  EXPECT_EQ(g.text(1, 5), "a");
  EXPECT_EQ(g.text(3, 5), "keep");
  const Layout back = layoutFromGrid(g);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0], items[0]);
  const Layout many(5, items[0]);
  layoutToGrid(many, g);
  EXPECT_EQ(g.rows(), 6);
}

}  // namespace
