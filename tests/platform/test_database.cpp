// The SQLite wrapper against real database files in a temporary folder.
#include "platform/database.h"
#include "test_support.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>

namespace {

using vb::Variant;

// A fresh database file made with SQLite itself (the wrapper never creates).
QString makeDb(const QTemporaryDir& dir, const char* schema, const QString& name = "t.db") {
  const QString path = dir.path() + "/" + name;
  sqlite3* raw = nullptr;
  // EXPECT_EQ rather than ASSERT_EQ, because a fatal gtest assertion needs a void function. A
  // failure here is recorded and the helper carries on.
  EXPECT_EQ(
      sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
      SQLITE_OK);
  char* err = nullptr;
  // On failure sqlite3_exec stores a message in err, which names the schema statement that broke.
  // On success err stays null, so the stream falls back to an empty string.
  EXPECT_EQ(sqlite3_exec(raw, schema, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  // sqlite3_free accepts a null pointer, so err is freed whether or not the schema ran.
  sqlite3_free(err);
  sqlite3_close(raw);
  return path;
}

// Returns the SQLite code carried by a thrown db::Error, or SQLITE_OK if f throws nothing. Any
// other exception type escapes and fails the test. Every db::Error it catches must also carry a
// non-empty message.
int errorCode(const std::function<void()>& f) {
  try {
    f();
  } catch (const db::Error& e) {
    EXPECT_NE(std::string(e.what()), "");
    return e.code();
  }
  return SQLITE_OK;
}

// dir is declared before path, so it is constructed first; path's initializer needs it. Table v's
// column x has no declared type, so typeof() shows how each bound value was stored. Table u's NOT
// NULL UNIQUE name gives the constraint failures.
class DbTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString path = makeDb(dir,
                        "CREATE TABLE v(id INTEGER PRIMARY KEY, x);"
                        "CREATE TABLE u(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);");
};

TEST_F(DbTest, OpenRefusesWhatIsNoDatabase) {
  const QString missing = dir.path() + "/missing.db";
  // A missing path is refused with SQLITE_CANTOPEN, and the check below confirms no empty file was
  // left behind.
  EXPECT_EQ(errorCode([&] { db::Database d(missing); }), SQLITE_CANTOPEN);
  EXPECT_FALSE(QFile::exists(missing)) << "opening must never create the file";
  // Names that SQLite would take for a temporary or in-memory database: no
  // file, so no database, rather than one that vanishes with its writes.
  EXPECT_EQ(errorCode([&] { db::Database d(""); }), SQLITE_CANTOPEN);
  EXPECT_EQ(errorCode([&] { db::Database d(":memory:"); }), SQLITE_CANTOPEN);

  struct Case {
    const char* name;
    QByteArray content;
  } cases[] = {
      {"text.db", "This is a text file, not a database.\r\nSecond line\r\n"},
      {"empty.db", ""},
      {"garbage.db", QByteArray(8192, '\x5a')},
  };
  // For each file that is not a database, the open is refused with SQLITE_NOTADB and the file's
  // bytes are read back to confirm nothing was written.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString p = dir.path() + "/" + c.name;
    testing_support::writeFile(p, c.content);
    EXPECT_EQ(errorCode([&] { db::Database d(p); }), SQLITE_NOTADB);
    QFile back(p);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), c.content) << "a refused file is left as it was";
  }

  // A real database whose header is damaged is reported at open.
  QFile real(path);
  ASSERT_TRUE(real.open(QIODevice::ReadWrite));
  // Overwriting the first bytes of a real database breaks its header. Only a non-OK code is
  // required, since the exact code is not pinned.
  real.seek(0);
  real.write("Not SQLite at all");
  real.close();
  EXPECT_NE(errorCode([&] { db::Database d(path); }), SQLITE_OK);
}

// Numbers are stored by value: whole-valued doubles become SQLite integers and come back as whole
// Variants, for example 3.0 is stored as integer and read as Variant(3). Fractions and values past
// the int64 range, such as 1e20, stay real.
TEST_F(DbTest, BoundValuesRoundTrip) {
  struct Case {
    const char* label;
    Variant in;
    const char* storedType;  // SQLite's typeof() of the stored value
    Variant out;
  } cases[] = {
      {"quotes", Variant("O'Brien said \"hi\"; DROP TABLE v; --"), "text",
       Variant("O'Brien said \"hi\"; DROP TABLE v; --")},
      {"percent underscore backslash", Variant("50%_a\\b"), "text", Variant("50%_a\\b")},
      {"japanese", Variant(QStringLiteral("日本語の車名 ｶﾛｰﾗ ￥")), "text",
       Variant(QStringLiteral("日本語の車名 ｶﾛｰﾗ ￥"))},
      {"empty text", Variant(""), "text", Variant("")},
      {"null", Variant::null(), "null", Variant::null()},
      {"empty variant", Variant(), "null", Variant::null()},
      {"whole number", Variant(1234567), "integer", Variant(1234567)},
      {"whole double", Variant(3.0), "integer", Variant(3)},
      {"negative", Variant(-42), "integer", Variant(-42)},
      {"2^53", Variant(9007199254740992.0), "integer", Variant(9007199254740992.0)},
      {"big negative", Variant(-1234567890123456.0), "integer", Variant(-1234567890123456.0)},
      {"fraction", Variant(2.5), "real", Variant(2.5)},
      {"tenth", Variant(0.1), "real", Variant(0.1)},
      {"beyond int64", Variant(1e20), "real", Variant(1e20)},
      {"huge", Variant(-1e300), "real", Variant(-1e300)},
  };
  db::Database d(path);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The table is emptied on each pass, so both scalar() calls see exactly the one row just
    // inserted.
    d.exec("DELETE FROM v");
    // exec returns the number of rows changed, which is 1 for a single INSERT.
    EXPECT_EQ(d.exec("INSERT INTO v(x) VALUES(?)", {c.in}), 1);
    EXPECT_EQ(d.scalar("SELECT typeof(x) FROM v").toText(), c.storedType);
    const Variant got = d.scalar("SELECT x FROM v");
    // Type and value are both checked, because the Variant read back may differ in type from the
    // one bound, as in the 3.0 case.
    EXPECT_EQ(got.type(), c.out.type());
    EXPECT_TRUE(got == c.out) << got.toText().toStdString();
    // The bound value also matches itself when compared in SQL.
    if (!c.in.isNull() && !c.in.isEmpty()) {
      EXPECT_EQ(d.scalar("SELECT count(*) FROM v WHERE x = ?", {c.in}).number(), 1);
    }
  }
  // The quotes case carried "DROP TABLE v" as text; v still existing shows the value was bound as
  // data, not run as SQL.
  EXPECT_EQ(d.scalar("SELECT count(*) FROM sqlite_master WHERE name='v'").number(), 1);
}

TEST_F(DbTest, ColumnsByNameAndKind) {
  db::Database d(path);
  db::Statement st =
      d.prepare("SELECT 7 AS MixedCase, 'x' AS 名前, x'41e9ff' AS Blob, NULL AS Missing, 1.25 AS Real");
  ASSERT_TRUE(st.step());
  // Five columns, so valid indexes run from 0 to 4 and index 5 below is out of range.
  EXPECT_EQ(st.columnCount(), 5);
  EXPECT_EQ(st.columnName(1), QStringLiteral("名前"));
  // Lookup by name ignores ASCII case, so all three spellings find the same column.
  for (const char* n : {"MixedCase", "mixedcase", "MIXEDCASE"})
    EXPECT_EQ(st.value(QString(n)).number(), 7) << n;
  EXPECT_EQ(st.value(QStringLiteral("名前")).text(), "x");
  EXPECT_EQ(st.value("blob").text(), QString::fromLatin1("A\xe9\xff"));
  EXPECT_TRUE(st.value("MISSING").isNull());
  EXPECT_EQ(st.value("REAL").number(), 1.25);
  // columnIndex reports an unknown name as -1, while value() with that name throws SQLITE_RANGE
  // instead.
  EXPECT_EQ(st.columnIndex("absent"), -1);
  EXPECT_EQ(errorCode([&] { st.value(QStringLiteral("absent")); }), SQLITE_RANGE);
  EXPECT_EQ(errorCode([&] { st.value(5); }), SQLITE_RANGE);
  // The SELECT yields a single row, so a second step reports the end.
  EXPECT_FALSE(st.step());

  // scalar() on a query with no rows returns Empty, which is distinct from the Null of a stored
  // NULL.
  EXPECT_TRUE(d.scalar("SELECT x FROM v").isEmpty()) << "no row gives Empty";
}

TEST(DbIdentifier, QuotedNamesStandForThemselves) {
  // The name is wrapped in double quotes and any inner double quote is doubled, so a"b becomes
  // "a""b". An empty name still comes out as a quoted pair.
  EXPECT_EQ(db::quoteIdentifier("ZQ見積"), "\"ZQ見積\"");
  EXPECT_EQ(db::quoteIdentifier("a\"b"), "\"a\"\"b\"");
  EXPECT_EQ(db::quoteIdentifier("\""), "\"\"\"\"");
  EXPECT_EQ(db::quoteIdentifier(""), "\"\"");
}

TEST_F(DbTest, LikeWithEscapedTextMatchesLiterally) {
  // likeEscape puts a backslash before %, _ and backslash, to pair with ESCAPE '\' in the query
  // below. Every other character, wide ones included, passes through unchanged.
  EXPECT_EQ(db::likeEscape("a%b_c\\d"), "a\\%b\\_c\\\\d");
  EXPECT_EQ(db::likeEscape(QStringLiteral("メーカーＡ")), QStringLiteral("メーカーＡ"));

  db::Database d(path);
  for (const char* s : {"50%", "500", "5_0", "550", "a\\b", "ab", "x50%y"})
    d.exec("INSERT INTO v(x) VALUES(?)", {Variant(s)});
  const QString sql =
      "SELECT group_concat(x, '|') FROM (SELECT x FROM v "
      "WHERE x LIKE '%' || ? || '%' ESCAPE '\\' ORDER BY rowid)";
  struct Case {
    const char* needle;
    const char* found;
  } cases[] = {{"50%", "50%|x50%y"}, {"5_", "5_0"}, {"\\", "a\\b"}, {"0", "50%|500|5_0|550|x50%y"}};
  for (const auto& c : cases)
    EXPECT_EQ(d.scalar(sql, {Variant(db::likeEscape(c.needle))}).toText(), c.found) << c.needle;
}

TEST_F(DbTest, TransactionRollsBackUnlessCommitted) {
  db::Database d(path);
  // An exception half way leaves nothing written.
  try {
    // t is destroyed during unwinding, before the catch block runs, and its rollback discards the
    // insert.
    db::Transaction t(d);
    d.exec("INSERT INTO u(name) VALUES(?)", {Variant("first")});
    throw std::runtime_error("failure half way");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(d.scalar("SELECT count(*) FROM u").number(), 0);

  // A failing statement inside the transaction: the earlier rows go too.
  try {
    db::Transaction t(d);
    d.exec("INSERT INTO u(name) VALUES(?)", {Variant("a")});
    // The duplicate throws SQLITE_CONSTRAINT before commit() is reached, and the rollback also
    // removes the row from the first insert.
    d.exec("INSERT INTO u(name) VALUES(?)", {Variant("a")});  // UNIQUE
    t.commit();
    FAIL() << "duplicate accepted";
  } catch (const db::Error& e) {
    EXPECT_EQ(e.code(), SQLITE_CONSTRAINT);
  }
  EXPECT_EQ(d.scalar("SELECT count(*) FROM u").number(), 0);

  {
    db::Transaction t(d);
    d.exec("INSERT INTO u(name) VALUES(?)", {Variant("kept")});
    t.commit();
  }
  // Seen from a fresh connection: committed to the file.
  db::Database other(path);
  EXPECT_EQ(other.scalar("SELECT name FROM u").toText(), "kept");
  // lastInsertRowId comes from d's own last INSERT, not from the other connection.
  EXPECT_GT(d.lastInsertRowId(), 0);
}

TEST_F(DbTest, WriteLockHeldElsewhereFailsInsteadOfHanging) {
  sqlite3* holder = nullptr;
  // holder is a raw connection outside the wrapper. BEGIN IMMEDIATE makes it take the write lock
  // at once and hold it until COMMIT.
  ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &holder, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  db::Database d(path);
  EXPECT_EQ(d.scalar("SELECT count(*) FROM u").number(), 0) << "reading still works";
  // The write fails at once with SQLITE_BUSY rather than waiting for the lock.
  EXPECT_EQ(errorCode([&] { d.exec("INSERT INTO u(name) VALUES('x')"); }), SQLITE_BUSY);
  // Constructing the Transaction already fails with SQLITE_BUSY, before any statement runs, so it
  // takes the write lock when it begins.
  EXPECT_EQ(errorCode([&] { db::Transaction t(d); }), SQLITE_BUSY);

  ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(holder);
  {
    db::Transaction t(d);
    // Once holder has committed and closed, the same connection d can take the lock and write.
    EXPECT_EQ(d.exec("INSERT INTO u(name) VALUES('x')"), 1);
    t.commit();
  }
  EXPECT_EQ(d.scalar("SELECT count(*) FROM u").number(), 1);
}

TEST_F(DbTest, ErrorsCarrySqliteCodeAndMessage) {
  db::Database d(path);
  try {
    d.prepare("SELEC * FROM v");
    FAIL();
  } catch (const db::Error& e) {
    // The code is SQLite's own, and what() carries SQLite's error text.
    EXPECT_EQ(e.code(), SQLITE_ERROR);
    EXPECT_NE(std::string(e.what()).find("syntax error"), std::string::npos) << e.what();
  }
  EXPECT_EQ(errorCode([&] { d.exec("SELECT * FROM nosuchtable"); }), SQLITE_ERROR);
  // Two values for one placeholder are refused with SQLITE_RANGE.
  EXPECT_EQ(errorCode([&] { d.exec("INSERT INTO v(x) VALUES(?)", {1, 2}); }), SQLITE_RANGE);
  EXPECT_EQ(errorCode([&] { d.exec("INSERT INTO u(name) VALUES(NULL)"); }), SQLITE_CONSTRAINT);
  // A second statement would be silently dropped: refused, and nothing ran.
  EXPECT_NE(errorCode([&] { d.exec("INSERT INTO v(x) VALUES(1); INSERT INTO v(x) VALUES(2)"); }), SQLITE_OK);
  // The count of zero shows the first INSERT of the refused text did not run either.
  EXPECT_EQ(d.scalar("SELECT count(*) FROM v").number(), 0);
  // Trailing semicolons, blanks and comments are fine.
  EXPECT_EQ(d.exec("INSERT INTO v(x) VALUES(1);  -- one row\n;"), 1);
  // An UPDATE matching no rows, and a SELECT passed to exec, both report 0 changes.
  EXPECT_EQ(d.exec("UPDATE v SET x = 2 WHERE x = 99"), 0);
  EXPECT_EQ(d.exec("SELECT * FROM v"), 0);
  // Text with no statement in it is an error, not a no-op.
  EXPECT_NE(errorCode([&] { d.exec("   "); }), SQLITE_OK);
}

TEST_F(DbTest, StatementOutlivingItsDatabaseIsSafe) {
  std::optional<db::Statement> st;
  {
    db::Database d(path);
    d.exec("INSERT INTO v(x) VALUES('a')");
    // The Statement is built inside the block, so it outlives the Database object d.
    st.emplace(d.prepare("SELECT x FROM v"));
  }
  // The connection lingers until the statement is finalized.
  ASSERT_TRUE(st->step());
  EXPECT_EQ(st->value(0).text(), "a");
  // The moved-to Statement keeps its place: the only row was already read, so step() returns
  // false.
  db::Statement moved = std::move(*st);
  st.reset();
  EXPECT_FALSE(moved.step());
}

}  // namespace
