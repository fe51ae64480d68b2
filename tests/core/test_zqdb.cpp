// The estimate database: its schema, the connection DB97 and the load of a
// stored estimate into the current-estimate record. Real SQLite files built
// from data/ZQD97.sql in a temporary program folder.
#include "core/ModuleZQ.h"
#include "platform/database.h"
#include "record_support.h"
#include "test_support.h"

#include <QFile>
#include <QMap>
#include <QStringList>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <gtest/gtest.h>

using namespace ModuleZQ;
using testing_support::MsgBoxRecorder;
using testing_support::TempProgramDir;
using testing_support::writeFullEstimate;

namespace {

// The record before each load: every member set, to values no load writes.
MitsumoriType junkRecord() { return testing_support::fullRecord(); }

// The state puf_ClearZQData leaves: a value-initialized record with the tax rate at 5. A load that
// finds a header but no detail rows must produce this plus the header values.
MitsumoriType clearedRecord() {
  MitsumoriType r{};
  r.税金.消費税率 = 5;
  return r;
}

// Each test gets a new temporary program folder holding ZQD97.db and a closed DB97. MitsumoriRec
// is filled with junk, so any member a load writes or resets differs from the starting value.
// boxes_ collects message boxes so tests can require that none appeared.
class ZQDB : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.createDatabase("ZQD97");
    // DB97 is a process-wide connection. Resetting it keeps a connection left from an earlier test
    // from pointing at another folder's file.
    DB97.reset();
    MitsumoriRec = junkRecord();
  }
  // A test that fails while a job is open would otherwise leave DB97 open for the next test.
  void TearDown() override { DB97.reset(); }
  // Opens a separate direct connection for setting up rows. Tests hold it inside braces so it is
  // closed before the module opens its own.
  db::Database open() { return db::Database(path_); }

  TempProgramDir dir_;
  MsgBoxRecorder boxes_;
  QString path_;
};

// ---- Schema --------------------------------------------------------------

TEST_F(ZQDB, EveryTableAndColumnIsThere) {
  db::Database d = open();
  // Every column a job or the estimate list names, in each table.
  const QMap<QString, QStringList> expected = {
      {"ZQ見積",
       {"ID", "第回", "会場", "スタート価格", "見積スタート価格", "画像ファイル名", "MEMO", "支払総額",
        "差引下取価格", "消費税率", "JAF", "下取車価格", "下取残債"}},
      {"ZQ顧客",
       {"MID", "顧客コード", "KBN", "住所ＣＤ", "住所1", "住所2", "FAX番号", "締め日", "工賃単価",
        "部品割引率", "生年月日", "MEMO"}},
      {"D下取", {"MID", "メーカー", "車名愛称", "年式年", "車検日", "走行キロ", "下取残債"}},
      {"D費用", {"MID", "費用名1", "費用名17", "費用金額1", "費用金額10"}},
      {"D仕様", {"MID", "仕様名1", "仕様名9", "仕様金額1", "仕様金額9"}},
      {"D装備", {"MID", "装備名9", "装備金額9"}},
      {"D加修", {"MID", "加修名9", "加修金額9"}},
      {"D画像", {"MID", "画像"}},
      {"M運送費", {"会場名", "運送費"}},
      {"M手数料", {"会場名", "手数料"}},
  };
  // Preparing "SELECT *" without stepping is enough to expose the column names. columnIndex gives
  // -1 for a name the result lacks, so any value of 0 or more means the column exists.
  for (auto it = expected.begin(); it != expected.end(); ++it) {
    db::Statement st = d.prepare(QStringLiteral("SELECT * FROM \"%1\"").arg(it.key()));
    for (const QString& c : it.value())
      EXPECT_GE(st.columnIndex(c), 0) << it.key().toStdString() << "." << c.toStdString();
  }
  // D費用 has no amounts beyond 10.
  db::Statement st = d.prepare(QStringLiteral("SELECT * FROM \"D費用\""));
  // Cost names go up to 17 but amounts stop at 10. The load test therefore expects amounts 11..17
  // to keep their reset value of 0.
  EXPECT_EQ(st.columnIndex("費用金額11"), -1);
}

// The column checks reject values the record members cannot hold. 見積スタート価格 takes the 32-bit range:
// 2147483647 and -2147483648.0 are accepted, 2147483648.0 is refused, and the text "1,000" and the
// fraction 2.5 are refused while Null is accepted. 年式年 takes the 16-bit range: 32767 passes, 32768
// and -32769 fail.
TEST_F(ZQDB, ColumnTypesKeepNumbersTextsAndNullsApart) {
  db::Database d = open();
  d.exec("INSERT INTO ZQ見積 (ID) VALUES (1)");
  d.exec("INSERT INTO D下取 (MID) VALUES (1)");
  struct Case {
    const char* sql;
    vb::Variant value;
    bool accepted;
  };
  const Case cases[] = {
      {"UPDATE ZQ見積 SET 見積スタート価格 = ?1", vb::Variant(2147483647), true},
      {"UPDATE ZQ見積 SET 見積スタート価格 = ?1", vb::Variant(-2147483648.0), true},
      {"UPDATE ZQ見積 SET 見積スタート価格 = ?1", vb::Variant(2147483648.0), false},
      {"UPDATE ZQ見積 SET 見積スタート価格 = ?1", vb::Variant("1,000"), false},
      {"UPDATE ZQ見積 SET 見積スタート価格 = ?1", vb::Variant(2.5), false},
      {"UPDATE ZQ見積 SET 見積スタート価格 = ?1", vb::Variant::null(), true},
      {"UPDATE D下取 SET 年式年 = ?1", vb::Variant(32767), true},
      {"UPDATE D下取 SET 年式年 = ?1", vb::Variant(32768), false},
      {"UPDATE D下取 SET 年式年 = ?1", vb::Variant(-32769), false},
      {"UPDATE ZQ見積 SET ID = ?1", vb::Variant("abc"), false},
  };
  // A refused write surfaces as a db::Error from exec. Catching it turns each case into a plain
  // accepted or refused flag.
  for (const Case& c : cases) {
    bool ok = true;
    try {
      d.exec(QString::fromUtf8(c.sql), {c.value});
    } catch (const db::Error&) {
      ok = false;
    }
    EXPECT_EQ(ok, c.accepted) << c.sql << " with " << c.value.toText().toStdString();
  }
  // A text column keeps a text that looks like a number as it is; Null stays Null.
  d.exec("UPDATE ZQ見積 SET 出品NO = ?1, 車名 = ?2", {vb::Variant("007"), vb::Variant::null()});
  EXPECT_EQ(d.scalar("SELECT typeof(出品NO) || ':' || 出品NO FROM ZQ見積").toText(), "text:007");
  EXPECT_TRUE(d.scalar("SELECT 車名 FROM ZQ見積").isNull());
}

// A query written with full-width digits and letters in the column names reads the values stored
// under the half-width names, so code using either spelling gets the same data.
TEST_F(ZQDB, FullWidthCustomerColumnNamesReadTheHalfWidthColumns) {
  db::Database d = open();
  d.exec("INSERT INTO ZQ顧客 (MID, 住所1, 住所2, FAX番号) VALUES (1, '一', '二', '03')");
  db::Statement st = d.prepare("SELECT 住所１, 住所２, ＦＡＸ番号 FROM ZQ顧客 WHERE MID = 1");
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.value(0).toText(), "一");
  EXPECT_EQ(st.value(1).toText(), "二");
  EXPECT_EQ(st.value(2).toText(), "03");
}

TEST_F(ZQDB, LookupsByEstimateNumberUseAnIndex) {
  db::Database d = open();
  // ANALYZE fills in the planner statistics, so the plans checked below reflect the real indexes
  // rather than default guesses.
  d.exec("ANALYZE");
  struct Case {
    QString sql;
    QString plan;
  };
  std::vector<Case> cases = {
      {"SELECT * FROM ZQ見積 WHERE ID = 5", "USING INTEGER PRIMARY KEY"},
      {"SELECT ID FROM ZQ見積 WHERE ID > 0 ORDER BY ID DESC LIMIT 1", "USING INTEGER PRIMARY KEY"},
      {"SELECT * FROM M運送費 WHERE 会場名 = 'x'", "USING INDEX"},
      {"SELECT * FROM M手数料 WHERE 会場名 = 'x'", "USING INDEX"},
  };
  // Every detail table is cleared by MID. Each of these deletes must find its rows through an
  // index rather than by reading the whole table.
  for (const char* t : {"ZQ顧客", "D下取", "D費用", "D仕様", "D装備", "D加修", "D画像"})
    cases.push_back(
        {QStringLiteral("DELETE FROM \"%1\" WHERE MID = 5").arg(QString::fromUtf8(t)), "USING INDEX"});
  for (const Case& c : cases) {
    db::Statement st = d.prepare("EXPLAIN QUERY PLAN " + c.sql);
    QString plan;
    while (st.step()) plan += st.value(QStringLiteral("detail")).toText() + "\n";
    EXPECT_TRUE(plan.contains(c.plan)) << c.sql.toStdString() << "\n" << plan.toStdString();
    // A "SCAN" step would mean the query reads every row of the table.
    EXPECT_FALSE(plan.contains("SCAN")) << c.sql.toStdString() << "\n" << plan.toStdString();
  }
}

// ---- Open and close ------------------------------------------------------

TEST_F(ZQDB, OpenAndCloseAroundAJob) {
  // puf_CloseZQDB reports whether it closed anything, so it returns false when nothing was open
  // and again after a close.
  EXPECT_FALSE(puf_CloseZQDB());  // nothing open
  ASSERT_TRUE(puf_OpenZQDB());
  ASSERT_TRUE(DB97);
  EXPECT_EQ(DB97->path(), dir_.file("ZQD97.db"));
  EXPECT_TRUE(puf_CloseZQDB());
  EXPECT_FALSE(DB97);
  EXPECT_FALSE(puf_CloseZQDB());
  {
    // ZQDBJob opens DB97 when constructed and closes it when it goes out of scope. The checks
    // inside the block and just after it show both halves.
    ZQDBJob job;
    EXPECT_TRUE(job.ok());
    EXPECT_TRUE(DB97);
  }
  EXPECT_FALSE(DB97);
  // None of the opens or closes above produced a message box.
  EXPECT_TRUE(boxes_.calls.empty());
}

// This test uses no fixture, so the program folder holds no database file at all.
TEST(ZQDBOpen, MissingOrDamagedFileFailsSilently) {
  TempProgramDir dir;
  MsgBoxRecorder boxes;
  DB97.reset();
  EXPECT_FALSE(puf_OpenZQDB());  // missing
  EXPECT_FALSE(DB97);
  // A failed open does not create an empty database in place of the missing file.
  EXPECT_FALSE(QFile::exists(dir.file("ZQD97.db")));  // never created
  {
    ZQDBJob job;
    EXPECT_FALSE(job.ok());
  }
  // 4096 bytes of 'x' form a file SQLite cannot read as a database.
  testing_support::writeFile(dir.file("ZQD97.db"), QByteArray(4096, 'x'));
  EXPECT_FALSE(puf_OpenZQDB());  // damaged
  EXPECT_FALSE(DB97);
  EXPECT_TRUE(boxes.calls.empty());
}

// ---- Load ----------------------------------------------------------------

TEST_F(ZQDB, LoadsEveryLoadedMemberOfAFullEstimate) {
  // w maps "table.column" keys to the values writeFullEstimate stored for estimate 42.
  QMap<QString, vb::Variant> w;
  {
    db::Database d = open();
    w = writeFullEstimate(d, 42);
    writeFullEstimate(d, 43);  // a neighbour that must not leak in
  }
  const int32_t id = 42;
  ASSERT_EQ(puf_LoadZQData(id), LoadResult::Found);
  const MitsumoriType& r = MitsumoriRec;
  // num also checks that the key holds a number in w. This way the comparison below cannot quietly
  // compare against a value that is not a number.
  auto text = [&](const char* key) { return w.value(QString::fromUtf8(key)).toText(); };
  auto num = [&](const char* key) {
    const vb::Variant v = w.value(QString::fromUtf8(key));
    EXPECT_TRUE(v.isNumber()) << key;
    return static_cast<long long>(v.number());
  };

  using TextGet = std::function<QString(const MitsumoriType&)>;
  using NumGet = std::function<long long(const MitsumoriType&)>;
// Each macro builds a pair of a key and a lambda that reads member path m from a record. The
// macros are undefined as soon as both tables are built.
#define T_(key, m)                                             \
  {                                                            \
    key, [](const MitsumoriType& x) -> QString { return x.m; } \
  }
#define N_(key, m)                                               \
  {                                                              \
    key, [](const MitsumoriType& x) -> long long { return x.m; } \
  }
  const std::vector<std::pair<const char*, TextGet>> texts = {
      T_("ZQ見積.第回", 見積.第回),
      T_("ZQ見積.会場", 見積.会場),
      T_("ZQ見積.開催日", 見積.開催日),
      T_("ZQ見積.会場住所", 見積.会場住所),
      T_("ZQ見積.メーカー", 見積.メーカー),
      T_("ZQ見積.落札結果", 見積.落札結果),
      T_("ZQ見積.出品NO", 見積.出品NO),
      T_("ZQ見積.スタート価格", 見積.スタート価格),
      T_("ZQ見積.受付終了時間", 見積.受付終了時間),
      T_("ZQ見積.最終価格", 見積.最終価格),
      T_("ZQ見積.評価点", 見積.評価点),
      T_("ZQ見積.年式", 見積.年式),
      T_("ZQ見積.車名", 見積.車名),
      T_("ZQ見積.グレード", 見積.グレード),
      T_("ZQ見積.排気量", 見積.排気量),
      T_("ZQ見積.型式", 見積.型式),
      T_("ZQ見積.車検", 見積.車検),
      T_("ZQ見積.走行", 見積.走行),
      T_("ZQ見積.シフト", 見積.シフト),
      T_("ZQ見積.冷房", 見積.冷房),
      T_("ZQ見積.装備", 見積.装備),
      T_("ZQ見積.色", 見積.色),
      T_("ZQ見積.燃料", 見積.燃料),
      T_("ZQ見積.画像ファイル名", 見積.画像ファイル名),
      T_("ZQ顧客.顧客名", 顧客.顧客名),
      T_("ZQ顧客.かな呼び名", 顧客.かな呼び名),
      T_("ZQ顧客.氏名", 顧客.氏名),
      T_("ZQ顧客.敬称", 顧客.敬称),
      T_("ZQ顧客.郵便番号", 顧客.郵便番号),
      T_("ZQ顧客.住所1", 顧客.住所1),
      T_("ZQ顧客.住所2", 顧客.住所2),
      T_("ZQ顧客.電話番号", 顧客.電話番号),
      T_("ZQ顧客.FAX番号", 顧客.FAX番号),
      T_("ZQ顧客.携帯番号", 顧客.携帯番号),
      T_("ZQ顧客.紹介者氏名", 顧客.紹介者氏名),
      T_("ZQ顧客.受付担当者", 顧客.受付担当者),
      T_("ZQ顧客.整備担当者", 顧客.整備担当者),
      T_("D下取.メーカー", 下取.メーカー),
      T_("D下取.車名愛称", 下取.車名愛称),
      T_("D下取.グレード", 下取.グレード),
      T_("D下取.年式", 下取.年式),
      T_("D下取.車検", 下取.車検),
      T_("D下取.型式", 下取.型式),
      T_("D下取.登録番号", 下取.登録番号),
      T_("D下取.車台番号", 下取.車台番号),
      T_("D下取.走行キロ", 下取.走行キロ),
  };
  const std::vector<std::pair<const char*, NumGet>> numbers = {
      N_("ZQ見積.見積スタート価格", 見積.見積スタート価格),
      N_("ZQ見積.見積最終価格", 見積.見積最終価格),
      N_("ZQ見積.入札価格F", 見積.入札価格F),
      N_("ZQ見積.入札価格T", 見積.入札価格T),
      N_("ZQ見積.落札相場", 見積.落札相場),
      N_("ZQ見積.販売価格相場", 見積.販売価格相場),
      N_("ZQ見積.輸送費", 見積.輸送費),
      N_("ZQ見積.輸送費消費税", 見積.輸送費消費税),
      N_("ZQ見積.落札手数料", 見積.落札手数料),
      N_("ZQ見積.落札手数料消費税", 見積.落札手数料消費税),
      N_("ZQ見積.見積車輌金額", 見積.見積車輌金額),
      N_("ZQ見積.見積車輌消費税額", 見積.見積車輌消費税額),
      N_("ZQ見積.装備品金額", 見積.装備品金額),
      N_("ZQ見積.装備品消費税額", 見積.装備品消費税額),
      N_("ZQ見積.仕様金額", 見積.仕様金額),
      N_("ZQ見積.仕様消費税額", 見積.仕様消費税額),
      N_("ZQ見積.加修金額", 見積.加修金額),
      N_("ZQ見積.加修消費税額", 見積.加修消費税額),
      N_("ZQ見積.登録諸費用", 見積.登録諸費用),
      N_("ZQ見積.登録諸費消費税額", 見積.登録諸費消費税額),
      N_("ZQ見積.各税金額", 見積.各税金額),
      N_("ZQ見積.非課税諸費", 見積.非課税諸費),
      N_("ZQ見積.消費税合計", 見積.消費税合計),
      N_("ZQ見積.見積合計", 見積.見積合計),
      N_("ZQ見積.差引下取価格", 見積.差引下取価格),
      N_("ZQ見積.取得税", 税金.取得税),
      N_("ZQ見積.自動車税", 税金.自動車税),
      N_("ZQ見積.重量税", 税金.重量税),
      N_("ZQ見積.自賠責", 税金.自賠責),
      N_("ZQ見積.預り検査費用", 税金.預り検査費用),
      N_("ZQ見積.預り車庫提出", 税金.預り車庫提出),
      N_("ZQ見積.預り下取諸費", 税金.預り下取諸費),
      N_("ZQ見積.消費税率", 税金.消費税率),
      N_("ZQ見積.任意保険料", 税金.任意保険料),
      N_("ZQ見積.JAF", 税金.JAF),
      N_("D下取.年式年", 下取.年式年),
      N_("D下取.年式月", 下取.年式月),
      N_("D下取.車検年", 下取.車検年),
      N_("D下取.車検月", 下取.車検月),
      N_("D下取.車検日", 下取.車検日),
      N_("D下取.下取価格", 下取.下取価格),
      N_("D下取.下取残債", 下取.下取残債),
  };
#undef T_
#undef N_
  for (const auto& [key, get] : texts) EXPECT_EQ(get(r), text(key)) << key;
  for (const auto& [key, get] : numbers) EXPECT_EQ(get(r), num(key)) << key;
  for (int k = 1; k <= 9; ++k) {
    const std::string ks = std::to_string(k);
    EXPECT_EQ(r.仕様.名称(k), text(("D仕様.仕様名" + ks).c_str()));
    EXPECT_EQ(r.仕様.金額(k), num(("D仕様.仕様金額" + ks).c_str()));
    EXPECT_EQ(r.装備.名称(k), text(("D装備.装備名" + ks).c_str()));
    EXPECT_EQ(r.装備.金額(k), num(("D装備.装備金額" + ks).c_str()));
    EXPECT_EQ(r.加修.名称(k), text(("D加修.加修名" + ks).c_str()));
    EXPECT_EQ(r.加修.金額(k), num(("D加修.加修金額" + ks).c_str()));
  }
  for (int k = 1; k <= 17; ++k)
    EXPECT_EQ(r.費用.費用名(k), text(("D費用.費用名" + std::to_string(k)).c_str())) << k;
  for (int k = 1; k <= 10; ++k)
    EXPECT_EQ(r.費用.費用金額(k), num(("D費用.費用金額" + std::to_string(k)).c_str())) << k;

  // Members that only the reset writes hold their reset values, whatever the
  // database holds for them.
  for (int k = 11; k <= 17; ++k) EXPECT_EQ(r.費用.費用金額(k), 0) << k;
  // MEMO, 支払総額 and the customer's 顧客コード, KBN and MEMO are all columns in the schema, yet they keep
  // their reset values. The load does not copy them even when the database holds a value.
  EXPECT_EQ(r.見積.MEMO, "");
  EXPECT_EQ(r.見積.支払総額, 0);
  const 顧客Rec& c = r.顧客;
  EXPECT_EQ(c.顧客コード, 0);
  EXPECT_EQ(c.KBN, 0);
  EXPECT_EQ(c.締め日, 0);
  EXPECT_EQ(c.工賃単価, 0);
  EXPECT_EQ(c.請求残高, 0);
  EXPECT_EQ(c.請求開始日, 0);
  EXPECT_EQ(c.請求終了日, 0);
  EXPECT_EQ(c.部品割引率, 0);
  for (const QString* s :
       {&c.住所ＣＤ, &c.メール, &c.勤務先名, &c.勤務先住所, &c.勤務先電話, &c.請求先氏名, &c.請求先郵便番号,
        &c.請求先住所, &c.請求先電話, &c.性別, &c.誕生日, &c.生年月日, &c.MEMO})
    EXPECT_EQ(*s, "");
  // With no job open, the load opens its own connection and closes it before returning.
  EXPECT_FALSE(DB97);  // the load keeps no connection
  EXPECT_TRUE(boxes_.calls.empty());
}

TEST_F(ZQDB, EstimateWithoutDetailRowsLoadsHeaderAndResetsTheRest) {
  {
    db::Database d = open();
    d.exec(
        "INSERT INTO ZQ見積 (ID, 車名, 会場, 見積合計, 消費税率, 差引下取価格, 評価点) "
        "VALUES (7, '車名Ａ３', '', 1234567, NULL, -5000, NULL)");
  }
  ASSERT_EQ(puf_LoadZQData(7), LoadResult::Found);
  // Only the three header values that are neither empty nor Null should appear. Every member the
  // junk record set, detail lines included, should be back at its reset value.
  MitsumoriType expected = clearedRecord();
  expected.見積.車名 = "車名Ａ３";
  expected.見積.見積合計 = 1234567;
  expected.見積.差引下取価格 = -5000;
  // 会場 is an empty text, 評価点 Null, 消費税率 Null: all at their reset values.
  EXPECT_TRUE(MitsumoriRec == expected);
  // A Null tax rate leaves 5, the reset value, rather than 0.
  EXPECT_EQ(MitsumoriRec.税金.消費税率, 5);
}

TEST_F(ZQDB, NumberNotStoredLeavesTheRecordAlone) {
  {
    db::Database d = open();
    writeFullEstimate(d, 1);
  }
  // 2 is simply not stored, while 0 and -1 are numbers no estimate uses. NotFound leaves the junk
  // record whole, so the reset happens only once the header row is found.
  for (int32_t id : {2, 0, -1}) {
    EXPECT_EQ(puf_LoadZQData(id), LoadResult::NotFound) << id;
    EXPECT_TRUE(MitsumoriRec == junkRecord()) << id;
  }
  EXPECT_TRUE(boxes_.calls.empty());
}

TEST(ZQDBLoad, MissingOrDamagedFileFailsAndLeavesTheRecordAlone) {
  TempProgramDir dir;
  MsgBoxRecorder boxes;
  MitsumoriRec = junkRecord();
  EXPECT_EQ(puf_LoadZQData(1), LoadResult::Failed);
  EXPECT_TRUE(MitsumoriRec == junkRecord());
  EXPECT_FALSE(QFile::exists(dir.file("ZQD97.db")));

  // The file starts with the SQLite header text but is filled with bytes SQLite cannot read as a
  // database, so the load still fails.
  testing_support::writeFile(dir.file("ZQD97.db"), QByteArray("SQLite format 3") + QByteArray(8192, '\x7f'));
  EXPECT_EQ(puf_LoadZQData(1), LoadResult::Failed);
  EXPECT_TRUE(MitsumoriRec == junkRecord());
  EXPECT_TRUE(boxes.calls.empty());
  // A failed load leaves no connection behind.
  EXPECT_FALSE(DB97);
}

// The fresh database holds no estimate 1, yet the result is Failed rather than NotFound. A missing
// detail table fails the load even without a matching header.
TEST_F(ZQDB, EstimateTableMissingFailsTheLoad) {
  {
    db::Database d = open();
    d.exec("DROP TABLE D加修");
  }
  EXPECT_EQ(puf_LoadZQData(1), LoadResult::Failed);
  EXPECT_TRUE(MitsumoriRec == junkRecord());
}

// Stored values that do not fit their member: the whole load fails and the
// record keeps the estimate it held. Halves are rounded to even.
TEST_F(ZQDB, StoredValuesAreConvertedOrFailTheLoad) {
  struct Case {
    const char* sql;  // run on estimate 1, written past the column checks
    bool found;
    std::function<long long(const MitsumoriType&)> get;
    long long expected;
  };
  auto mitsuSP = [](const MitsumoriType& r) -> long long { return r.見積.見積スタート価格; };
  auto nenshiki = [](const MitsumoriType& r) -> long long { return r.下取.年式年; };
  // Halves round to even: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2 and 1998.5 gives 1998. The text
  // '１万', the value 3000000000 (above the 32-bit maximum 2147483647) and 40000 (above 32767 for
  // 年式年) each fail the whole load.
  const Case cases[] = {
      {"UPDATE ZQ見積 SET 見積スタート価格 = 2.5", true, mitsuSP, 2},
      {"UPDATE ZQ見積 SET 見積スタート価格 = 3.5", true, mitsuSP, 4},
      {"UPDATE ZQ見積 SET 見積スタート価格 = -2.5", true, mitsuSP, -2},
      {"UPDATE ZQ見積 SET 見積スタート価格 = '１万'", false, nullptr, 0},
      {"UPDATE ZQ見積 SET 見積スタート価格 = 3000000000", false, nullptr, 0},
      {"UPDATE D下取 SET 年式年 = 40000", false, nullptr, 0},
      {"UPDATE D下取 SET 年式年 = 1998.5", true, nenshiki, 1998},
  };
  for (const Case& c : cases) {
    {
      db::Database d = open();
      d.exec("DELETE FROM ZQ見積");
      d.exec("DELETE FROM D下取");
      d.exec("INSERT INTO ZQ見積 (ID, 車名) VALUES (1, '新しい車')");
      d.exec("INSERT INTO D下取 (MID) VALUES (1)");
      // Switching the checks off lets each UPDATE store a value the schema would refuse, so the
      // load's own conversion is what gets tested.
      d.exec("PRAGMA ignore_check_constraints = ON");
      d.exec(QString::fromUtf8(c.sql));
    }
    // Each case starts from the same junk record, so a failed load can be checked by comparing
    // against junkRecord().
    MitsumoriRec = junkRecord();
    const LoadResult res = puf_LoadZQData(1);
    if (c.found) {
      ASSERT_EQ(res, LoadResult::Found) << c.sql;
      EXPECT_EQ(c.get(MitsumoriRec), c.expected) << c.sql;
      // The 車名 check shows that the rest of the row loaded alongside the converted value.
      EXPECT_EQ(MitsumoriRec.見積.車名, "新しい車");
    } else {
      EXPECT_EQ(res, LoadResult::Failed) << c.sql;
      EXPECT_TRUE(MitsumoriRec == junkRecord()) << c.sql;
    }
  }
}

// Every connection this process opens reads rows of an unordered query in
// reverse (SQLite's check for code that relies on an order it never asked
// for), while the object lives.
class ReverseUnorderedSelects {
 public:
  // sqlite3_auto_extension runs reverse on every connection opened afterwards, and the destructor
  // cancels it so later tests see normal order. The casts match the void (*)(void) type these
  // functions take.
  ReverseUnorderedSelects() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&reverse)); }
  ~ReverseUnorderedSelects() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&reverse)); }
  ReverseUnorderedSelects(const ReverseUnorderedSelects&) = delete;
  ReverseUnorderedSelects& operator=(const ReverseUnorderedSelects&) = delete;

 private:
  static int reverse(sqlite3* db, char**, const sqlite3_api_routines*) {
    return sqlite3_exec(db, "PRAGMA reverse_unordered_selects = ON", nullptr, nullptr, nullptr);
  }
};

// With several detail rows under one number, the load takes the first
// stored row of each table, whatever order the query plan meets them in.
TEST_F(ZQDB, SeveralDetailRowsGiveTheFirstStored) {
  {
    db::Database d = open();
    d.exec("INSERT INTO ZQ見積 (ID) VALUES (3)");
    // The rows are inserted as 先, 中, 後, so 先 is the first stored row in every table.
    for (const char* which : {"先", "中", "後"}) {
      const vb::Variant w{QString::fromUtf8(which)};
      d.exec("INSERT INTO D仕様 (MID, 仕様名1) VALUES (3, ?1)", {w});
      d.exec("INSERT INTO D装備 (MID, 装備名1) VALUES (3, ?1)", {w});
      d.exec("INSERT INTO D加修 (MID, 加修名1) VALUES (3, ?1)", {w});
      d.exec("INSERT INTO D費用 (MID, 費用名1) VALUES (3, ?1)", {w});
      d.exec("INSERT INTO ZQ顧客 (MID, 顧客名) VALUES (3, ?1)", {w});
      d.exec("INSERT INTO D下取 (MID, 車名愛称) VALUES (3, ?1)", {w});
      d.exec("INSERT INTO D画像 (MID, 画像) VALUES (3, x'00ff')");
    }
  }
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "rows met in reverse" : "rows met in order");
    // The extension lives only during the reversed pass. Connections opened in the first pass, and
    // after the loop, read rows in the normal order.
    std::optional<ReverseUnorderedSelects> reverse;
    if (reversed) reverse.emplace();
    // Clearing first keeps the previous pass's 先 values from passing the check without a new load.
    puf_ClearZQData();
    ASSERT_EQ(puf_LoadZQData(3), LoadResult::Found);
    const MitsumoriType& r = MitsumoriRec;
    for (const QString& got :
         {r.仕様.名称1, r.装備.名称1, r.加修.名称1, r.費用.費用名1, r.顧客.顧客名, r.下取.車名愛称})
      EXPECT_EQ(got, "先");
  }
}

TEST_F(ZQDB, LoadDoesNotDisturbAnOpenJob) {
  {
    db::Database d = open();
    writeFullEstimate(d, 5);
  }
  ASSERT_TRUE(puf_OpenZQDB());
  // Comparing pointers shows the load neither replaced nor closed the connection a job already
  // holds.
  db::Database* before = DB97.get();
  EXPECT_EQ(puf_LoadZQData(5), LoadResult::Found);
  EXPECT_EQ(DB97.get(), before);
  // DB97 is still open after the load, so the close has a connection to close and returns true.
  EXPECT_TRUE(puf_CloseZQDB());
}

}  // namespace
