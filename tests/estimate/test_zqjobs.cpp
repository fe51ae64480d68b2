// The estimate sheet's jobs on the estimate database: next number, detail
// deletion and the venue fee memory, on real SQLite files built from
// data/ZQD97.sql in a temporary program folder.
#include "core/ModuleZQ.h"
#include "estimate/ZQJobs.h"
#include "platform/database.h"
#include "platform/msgbox.h"
#include "test_support.h"

#include <QFile>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

using testing_support::MsgBoxRecorder;
using testing_support::TempProgramDir;

namespace {

// Every table that holds an estimate's detail rows keyed by MID. MeisaiDataDel must empty all of
// them for one estimate.
const QStringList kDetailTables = {"ZQ顧客", "D下取", "D費用", "D仕様", "D装備", "D加修", "D画像", "D区分"};

class ZQJobsTest : public ::testing::Test {
 protected:
  // Each test starts with a fresh ZQD97 file and no shared DB97 connection, so state from one test
  // cannot reach the next.
  void SetUp() override {
    path_ = dir_.createDatabase("ZQD97");
    ModuleZQ::DB97.reset();
  }
  void TearDown() override { ModuleZQ::DB97.reset(); }

  db::Database open() { return db::Database(path_); }
  // Opens its own connection for each query, so a result never depends on DB97.
  long long count(const QString& sql, const std::vector<vb::Variant>& params = {}) {
    db::Database d = open();
    return static_cast<long long>(d.scalar(sql, params).number());
  }
  // The job's message, exactly once, in the exclamation box under the
  // program's title.
  void expectMessage(const QString& text) {
    // ASSERT stops the check at once when the count is wrong, so calls.front() is never read from
    // an empty list.
    ASSERT_EQ(boxes_.calls.size(), 1u) << text.toStdString();
    const ui::MsgBoxCall& c = boxes_.calls.front();
    EXPECT_EQ(c.text, text);
    EXPECT_EQ(c.icon, ui::vbExclamation);
    EXPECT_EQ(c.buttons, ui::vbOKOnly);
    EXPECT_EQ(c.title, ui::appTitle());
    // Clearing the recorded calls lets a later expectMessage in the same test require exactly one
    // new box.
    boxes_.calls.clear();
  }

  TempProgramDir dir_;
  MsgBoxRecorder boxes_;
  QString path_;
};

// Another connection to the file holding a write lock (a transaction that
// has written), as another process would.
class WriteLock {
 public:
  // BEGIN IMMEDIATE takes the write lock at once. ok_ is true only if taking the lock succeeded.
  explicit WriteLock(const QString& path) {
    sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    ok_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  // Rolling back releases the lock when the object leaves scope, so the tests check the file again
  // after the lock is gone.
  ~WriteLock() {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
  }
  bool ok() const { return ok_; }

 private:
  sqlite3* db_ = nullptr;
  bool ok_ = false;
};

// 4096 bytes of 'z' give a file that exists but is not a readable SQLite database.
void writeDamagedFile(const QString& path) { testing_support::writeFile(path, QByteArray(4096, 'z')); }

// ---- GetACNO -------------------------------------------------------------

TEST_F(ZQJobsTest, GetACNOGivesTheHighestNumberAboveZero) {
  struct Case {
    std::vector<int> ids;
    int32_t expected;
  };
  // IDs of zero and below never count, so a table holding only such IDs gives 0. The largest int32
  // value passes through unchanged.
  const Case cases[] = {
      {{}, 0}, {{1}, 1}, {{3, 1, 2}, 3}, {{0, -4}, 0}, {{7, -1, 0, 12, 3}, 12}, {{5, 2147483647}, 2147483647},
  };
  for (const Case& c : cases) {
    {
      db::Database d = open();
      d.exec("DELETE FROM ZQ見積");
      for (int id : c.ids) d.exec("INSERT INTO ZQ見積 (ID) VALUES (?1)", {vb::Variant(id)});
    }
    const std::optional<int32_t> n = ZQJobs::GetACNO();
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(*n, c.expected);
    // After each job DB97 is reset, so the job does not keep a connection open.
    EXPECT_FALSE(ModuleZQ::DB97);
  }
  EXPECT_TRUE(boxes_.calls.empty());
}

// Runs every job first with no database file and then with a damaged one. In both cases each job
// returns its failure value and no message box appears.
TEST(ZQJobsNoDatabase, EveryJobDoesNothingAndShowsNothing) {
  TempProgramDir dir;
  MsgBoxRecorder boxes;
  for (bool damaged : {false, true}) {
    if (damaged) writeDamagedFile(dir.file("ZQD97.db"));
    EXPECT_FALSE(ZQJobs::GetACNO().has_value()) << damaged;
    EXPECT_FALSE(ZQJobs::MeisaiDataDel(1)) << damaged;
    EXPECT_EQ(ZQJobs::GetYusouRyou("東京"), 0);
    EXPECT_EQ(ZQJobs::GetTesuRyou("東京"), 0);
    EXPECT_FALSE(ZQJobs::SaveYusouRyou("東京", 100));
    EXPECT_FALSE(ZQJobs::SaveTesuRyou("東京", 100));
    EXPECT_FALSE(ModuleZQ::DB97);
  }
  EXPECT_TRUE(boxes.calls.empty());
}

// Dropping ZQ見積 makes the read fail. GetACNO then gives no value rather than 0, so a caller can
// tell a failure from an empty table.
TEST_F(ZQJobsTest, GetACNOThatCannotReadReportsAFailureNotZero) {
  {
    db::Database d = open();
    d.exec("DROP TABLE ZQ見積");
  }
  EXPECT_FALSE(ZQJobs::GetACNO().has_value());
  expectMessage("管理番号取得に失敗しました！(ErrNo:1002 GetACNO Err)");
  EXPECT_FALSE(ModuleZQ::DB97);  // no connection left open
}

// ---- MeisaiDataDel -------------------------------------------------------

class ZQJobsDelete : public ZQJobsTest {
 protected:
  // Two estimates, 1 and 2, each with one row in every detail table, so a deletion can be checked
  // against an estimate it must not touch.
  void SetUp() override {
    ZQJobsTest::SetUp();
    db::Database d = open();
    for (int id : {1, 2}) {
      d.exec("INSERT INTO ZQ見積 (ID, 車名) VALUES (?1, 'x')", {vb::Variant(id)});
      for (const QString& t : kDetailTables)
        d.exec(QStringLiteral("INSERT INTO \"%1\" (MID) VALUES (?1)").arg(t), {vb::Variant(id)});
    }
  }
  long long rows(const QString& table, int id) {
    return count(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE MID = ?1").arg(table), {vb::Variant(id)});
  }
};

TEST_F(ZQJobsDelete, RemovesTheEstimatesRowsFromAllEightDetailTables) {
  EXPECT_TRUE(ZQJobs::MeisaiDataDel(1));
  for (const QString& t : kDetailTables) {
    EXPECT_EQ(rows(t, 1), 0) << t.toStdString();
    EXPECT_EQ(rows(t, 2), 1) << t.toStdString();  // another estimate untouched
  }
  EXPECT_EQ(count("SELECT count(*) FROM ZQ見積"), 2);  // the header stays
  EXPECT_FALSE(ModuleZQ::DB97);

  // A number without rows: nothing changes, and that is no failure.
  EXPECT_TRUE(ZQJobs::MeisaiDataDel(99));
  for (const QString& t : kDetailTables) EXPECT_EQ(rows(t, 2), 1) << t.toStdString();
  EXPECT_TRUE(boxes_.calls.empty());
}

// A missing table makes the deletion fail. The rows of estimate 1 that remain in every other table
// show that the whole deletion is undone.
TEST_F(ZQJobsDelete, AFailedDeletionDeletesNothing) {
  // D下取 goes last: every other table has been emptied when it fails.
  {
    db::Database d = open();
    d.exec("DROP TABLE D下取");
  }
  EXPECT_FALSE(ZQJobs::MeisaiDataDel(1));
  for (const QString& t : kDetailTables) {
    if (t == "D下取") continue;
    EXPECT_EQ(rows(t, 1), 1) << t.toStdString();
  }
  EXPECT_FALSE(ModuleZQ::DB97);
  EXPECT_TRUE(boxes_.calls.empty());
}

// The lock is held while the job runs. The rows are counted only after the lock is released, so
// the count is not blocked.
TEST_F(ZQJobsDelete, ALockedDatabaseDeletesNothing) {
  {
    WriteLock lock(path_);
    ASSERT_TRUE(lock.ok());
    EXPECT_FALSE(ZQJobs::MeisaiDataDel(1));
    EXPECT_FALSE(ModuleZQ::DB97);
  }
  for (const QString& t : kDetailTables) EXPECT_EQ(rows(t, 1), 1) << t.toStdString();
}

// ---- Venue fees ----------------------------------------------------------

// Both fee memories behave alike; each case runs on both.
struct FeeKind {
  // Used only as the name of the test instance.
  const char* name;
  const char* table;
  const char* column;
  // The lookup and the store of one fee memory. The table and column name the storage that those
  // calls use.
  std::function<int32_t(QString)> get;
  std::function<bool(QString, int32_t)> save;
  const char* getMessage;
  const char* saveMessage;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FeeKind& k, std::ostream* os) { *os << k.name; }

// Transport and auction fees, each with its own table, fee column, jobs and the exact failure text
// of each job.
const FeeKind kFeeKinds[] = {
    {"transport", "M運送費", "運送費", ZQJobs::GetYusouRyou,
     [](QString v, int32_t f) { return ZQJobs::SaveYusouRyou(v, f); },
     "運送費の取得に失敗しました！(ErrNo:1104 GetYusouRyou Err)",
     "運送費の保存に失敗しました！(ErrNo:1106 SaveYusouRyou Err)"},
    {"auction", "M手数料", "手数料", ZQJobs::GetTesuRyou,
     [](QString v, int32_t f) { return ZQJobs::SaveTesuRyou(v, f); },
     "手数料の取得に失敗しました！(ErrNo:1103 GetTesuRyou Err)",
     "手数料の保存に失敗しました！(ErrNo:1102 SaveTesuRyou Err)"},
};

// Runs every TEST_P once for each entry in kFeeKinds. GetParam chooses the table and the jobs.
class ZQJobsFees : public ZQJobsTest, public ::testing::WithParamInterface<FeeKind> {
 protected:
  QString table() const { return QString::fromUtf8(GetParam().table); }
  QString column() const { return QString::fromUtf8(GetParam().column); }
  long long rowCount() { return count(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table())); }
  int32_t get(const QString& v) { return GetParam().get(v); }
  bool save(const QString& v, int32_t f) { return GetParam().save(v, f); }
};

// Names with quotes, SQL text and pattern characters are saved, read back and then checked with a
// bound parameter query. This shows they are stored exactly as typed and make one row each.
TEST_P(ZQJobsFees, VenuesWithQuotesAndPatternCharactersAreStoredAndFoundAsTyped) {
  const std::vector<std::pair<QString, int32_t>> venues = {
      {"会場Ａ", 15000}, {"会場'Ｄ", 1100},    {"\"引用\"会場", 1200},        {"50%会場", 1300},
      {"A_B", 1400},     {"C:\\会場\\", 1500}, {"'; DROP TABLE x; --", 1600}, {"[#*?]", 1700},
  };
  for (const auto& [v, fee] : venues) EXPECT_TRUE(save(v, fee)) << v.toStdString();
  for (const auto& [v, fee] : venues) EXPECT_EQ(get(v), fee) << v.toStdString();
  EXPECT_EQ(rowCount(), static_cast<long long>(venues.size()));
  // The names are stored exactly as typed.
  db::Database d = open();
  for (const auto& [v, fee] : venues)
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE 会場名 = ?1 AND \"%2\" = ?2")
                           .arg(table(), column()),
                       {vb::Variant(v), vb::Variant(fee)})
                  .number(),
              1)
        << v.toStdString();
  EXPECT_TRUE(boxes_.calls.empty());
}

// The lookup finds names that contain the text. "B" finds "ABC", but "_", "%" and "\\" match only
// themselves, and "*" and "A%C" find nothing.
TEST_P(ZQJobsFees, PatternCharactersInTheLookupMatchOnlyThemselves) {
  ASSERT_TRUE(save("ABC", 100));  // would be matched first by a wildcard
  ASSERT_TRUE(save("A_C", 200));
  ASSERT_TRUE(save("X\\Y", 300));
  ASSERT_TRUE(save("5%引", 400));
  struct Case {
    const char* lookup;
    int32_t expected;
  };
  const Case cases[] = {
      {"_", 200},   {"A_", 200}, {"%", 400}, {"5%", 400}, {"\\", 300},
      {"X\\", 300}, {"*", 0},    {"B", 100}, {"%%", 0},   {"A%C", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(get(QString::fromUtf8(c.lookup)), c.expected) << c.lookup;
  EXPECT_TRUE(boxes_.calls.empty());
}

// An exact match beats the row stored earlier. Otherwise the first containing row in table order
// wins, and the lookup text is trimmed first.
TEST_P(ZQJobsFees, AnExactNamePrecedesANameThatContainsIt) {
  ASSERT_TRUE(save("東京第二", 100));  // stored first
  ASSERT_TRUE(save("東京", 200));
  EXPECT_EQ(get("東京"), 200);
  EXPECT_EQ(get("  東京 "), 200);
  EXPECT_EQ(get("第二"), 100);
  EXPECT_EQ(get("京"), 100);  // the first in table order among several
  EXPECT_EQ(get("会場Ｂ"), 0);
  EXPECT_TRUE(boxes_.calls.empty());
}

// Trimmed names that differ only in ASCII letter case share one row, so there are three rows. The
// last spelling saved replaces the stored name, as the binary-collated count of 'TOKYO' shows.
TEST_P(ZQJobsFees, StoringAgainEditsTheVenuesRow) {
  EXPECT_TRUE(save("  会場Ｃ  ", 100));
  EXPECT_TRUE(save("会場Ｃ", 150));
  EXPECT_TRUE(save("tokyo", 10));
  EXPECT_TRUE(save("TOKYO", 20));  // letter case does not make a second venue
  EXPECT_TRUE(save("九州", 0));    // the store keeps whatever fee it is given
  EXPECT_EQ(rowCount(), 3);
  EXPECT_EQ(get("会場Ｃ"), 150);
  EXPECT_EQ(get("Tokyo"), 20);
  db::Database d = open();
  EXPECT_EQ(d.scalar(QStringLiteral("SELECT 会場名 FROM \"%1\" ORDER BY rowid").arg(table())).toText(),
            "会場Ｃ");  // trimmed
  EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE 会場名 = 'TOKYO' "
                                    "COLLATE BINARY")
                         .arg(table()))
                .number(),
            1);
  EXPECT_TRUE(boxes_.calls.empty());
}

// A null or all-blank venue is refused without a message, and the row count stays 1.
TEST_P(ZQJobsFees, ABlankVenueNeitherStoresNorFinds) {
  {
    db::Database d = open();
    d.exec(QStringLiteral("INSERT INTO \"%1\" (会場名, \"%2\") VALUES ('東京', 500)").arg(table(), column()));
  }
  for (const QString& v : {QString(), QString("   ")}) {
    EXPECT_FALSE(save(v, 100));
    EXPECT_EQ(get(v), 0);  // a blank would otherwise match every venue
  }
  EXPECT_EQ(rowCount(), 1);
  EXPECT_TRUE(boxes_.calls.empty());
}

// A matching row whose fee is NULL counts as a read failure. The lookup gives 0 and shows the
// job's message.
TEST_P(ZQJobsFees, AMatchingRowWithoutAFeeFailsTheLookup) {
  {
    db::Database d = open();
    d.exec(QStringLiteral("INSERT INTO \"%1\" (会場名) VALUES ('会場Ｅ')").arg(table()));
  }
  EXPECT_EQ(get("会場Ｅ"), 0);
  expectMessage(QString::fromUtf8(GetParam().getMessage));
  EXPECT_FALSE(ModuleZQ::DB97);
}

// With the table dropped, the lookup and the store each fail with their own message.
TEST_P(ZQJobsFees, FailuresShowTheJobsMessageAndChangeNothing) {
  {
    db::Database d = open();
    d.exec(QStringLiteral("DROP TABLE \"%1\"").arg(table()));
  }
  EXPECT_EQ(get("東京"), 0);
  expectMessage(QString::fromUtf8(GetParam().getMessage));
  EXPECT_FALSE(save("東京", 100));
  expectMessage(QString::fromUtf8(GetParam().saveMessage));
  EXPECT_FALSE(ModuleZQ::DB97);
}

// While another connection holds the write lock, reading still works but the store fails. The old
// fee and the single row survive.
TEST_P(ZQJobsFees, AStoreIntoALockedDatabaseFailsAndChangesNothing) {
  ASSERT_TRUE(save("仙台", 100));
  {
    WriteLock lock(path_);
    ASSERT_TRUE(lock.ok());
    EXPECT_EQ(get("仙台"), 100);  // reading goes on beside a writer
    EXPECT_FALSE(save("仙台", 999));
    expectMessage(QString::fromUtf8(GetParam().saveMessage));
    EXPECT_FALSE(ModuleZQ::DB97);
  }
  EXPECT_EQ(get("仙台"), 100);
  EXPECT_EQ(rowCount(), 1);
}

// Each instance is named by FeeKind::name, such as "transport" or "auction".
INSTANTIATE_TEST_SUITE_P(Both, ZQJobsFees, ::testing::ValuesIn(kFeeKinds),
                         [](const ::testing::TestParamInfo<FeeKind>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
