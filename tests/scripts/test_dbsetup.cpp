// The creation and update of the databases from their schema texts
// (datafolder::setupDatabases), which the start run.sh asks for runs: on
// real files in a temporary folder.
#include "platform/database.h"
#include "platform/datafolder.h"
#include "test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Outcome {
  int exitCode = -1;
  QString err;
};

class DbSetup : public ::testing::Test {
 protected:
  // Schema scripts go here as "<name>.sql"; SetUp creates this folder, and each script name
  // becomes the database "<name>.db" in dbDir().
  QString dataDir() const { return tmp_.path() + "/data"; }
  QString dbDir() const { return tmp_.path() + "/db"; }
  QString db(const QString& name) const { return dbDir() + "/" + name + ".db"; }

  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    ASSERT_TRUE(QDir().mkpath(dataDir()));
  }
  void writeSql(const QString& name, const QString& text) const {
    testing_support::writeFile(dataDir() + "/" + name + ".sql", text.toUtf8());
  }
  // Runs setup on the scripts of `data`, returning 0 or 1 the way a script exit code would, with
  // the report's notes joined one per line. The db folder is created first because setupDatabases
  // is handed it as an existing target.
  Outcome run(const QString& data) const {
    EXPECT_TRUE(QDir().mkpath(dbDir()));
    datafolder::Report report;
    const bool ok = datafolder::setupDatabases(dbDir(), datafolder::schemasIn(data), report);
    return {ok ? 0 : 1, report.notes.join('\n')};
  }
  Outcome run() const { return run(dataDir()); }
  // What the folder holds besides the given databases (temporary files left behind).
  QStringList strayFiles(const QStringList& expected) const {
    // Hidden and system files are listed as well, so leftover side files next to a database are
    // reported.
    QStringList all = QDir(dbDir()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : expected) all.removeAll(e);
    return all;
  }
  // The emptiness check matters: a missing file would hash the same as any other missing file, so
  // "unchanged" comparisons would pass.
  static QByteArray hashOf(const QString& path) {
    const QByteArray bytes = testing_support::fileBytes(path);
    EXPECT_FALSE(bytes.isEmpty()) << path.toStdString();
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
  }
  // Opens the database at `path` and returns the first column of every row `sql` yields, as text.
  static QStringList column(const QString& path, const QString& sql) {
    db::Database d(path);
    QStringList out;
    db::Statement st = d.prepare(sql);
    while (st.step()) out << st.value(0).toText();
    return out;
  }

  // Each test gets a fresh folder, removed with the fixture, so databases never carry over between
  // tests.
  QTemporaryDir tmp_;
};

// Runs against the real data folder, then again on the same db folder. Equal SHA-256 hashes on the
// second run show that an up-to-date database is not rewritten at all.
TEST_F(DbSetup, CreatesEveryShippedDatabaseAndRerunningChangesNothing) {
  const Outcome first = run(QStringLiteral(LOTSCOPE_DATA_DIR));
  ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
  QStringList names;
  // The expected databases are derived from the scripts: "X.sql" gives "X.db". completeBaseName
  // keeps inner dots, so "a.b.sql" gives "a.b.db".
  for (const QString& sql : QDir(QStringLiteral(LOTSCOPE_DATA_DIR)).entryList({"*.sql"}, QDir::Files))
    names << QFileInfo(sql).completeBaseName() + ".db";
  ASSERT_FALSE(names.isEmpty());
  EXPECT_TRUE(strayFiles(names).isEmpty()) << strayFiles(names).join(' ').toStdString();
  QMap<QString, QByteArray> before;
  for (const QString& n : names) {
    ASSERT_TRUE(QFile::exists(dbDir() + "/" + n)) << n.toStdString();
    EXPECT_FALSE(column(dbDir() + "/" + n, "SELECT name FROM sqlite_master WHERE type = 'table'").isEmpty());
    before[n] = hashOf(dbDir() + "/" + n);
  }
  EXPECT_TRUE(column(db("ZQD97"), "SELECT name FROM sqlite_master").contains("ZQ見積"));

  const Outcome again = run(QStringLiteral(LOTSCOPE_DATA_DIR));
  ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
  for (const QString& n : names) EXPECT_EQ(hashOf(dbDir() + "/" + n), before[n]) << n.toStdString();
  EXPECT_TRUE(strayFiles(names).isEmpty());
}

// The schema texts compiled into the program are those of data/.
TEST_F(DbSetup, TheProgramCarriesTheSchemasOfTheDataFolder) {
  // The lists are compared index by index, so both must come in the same order, not just hold the
  // same schemas.
  const QList<datafolder::Schema> shipped = datafolder::shippedSchemas();
  const QList<datafolder::Schema> files = datafolder::schemasIn(QStringLiteral(LOTSCOPE_DATA_DIR));
  ASSERT_EQ(shipped.size(), files.size());
  for (qsizetype i = 0; i < files.size(); ++i) {
    EXPECT_EQ(shipped[i].name, files[i].name);
    EXPECT_TRUE(shipped[i].sql == files[i].sql) << files[i].name.toStdString();
  }
}

// Bad's third statement fails after a table and a row were written. The whole database must
// vanish, and Good must still be created.
TEST_F(DbSetup, AFailingScriptLeavesNoDatabaseAndTheOthersAreStillCreated) {
  // The failure comes after rows were written: nothing of them may remain.
  writeSql("Bad",
           "CREATE TABLE \"T\" (\"A\" TEXT);\n"
           "INSERT INTO \"T\" VALUES ('x');\n"
           "INSERT INTO \"NoSuchTable\" VALUES (1);\n");
  // This script carries its own BEGIN/COMMIT, so setup must accept scripts that manage their own
  // transaction.
  writeSql("Good", "BEGIN;\nCREATE TABLE \"G\" (\"A\" TEXT);\nINSERT INTO \"G\" VALUES ('y');\nCOMMIT;\n");
  const Outcome r = run();
  EXPECT_NE(r.exitCode, 0);
  // The failure is named by script file in the notes, not only signalled by the exit code.
  EXPECT_TRUE(r.err.contains("Bad.sql")) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(db("Bad")));
  ASSERT_TRUE(QFile::exists(db("Good")));
  EXPECT_EQ(column(db("Good"), "SELECT \"A\" FROM \"G\""), QStringList{"y"});
  EXPECT_TRUE(strayFiles({"Good.db"}).isEmpty()) << strayFiles({"Good.db"}).join(' ').toStdString();

  // Mended, the next run creates it.
  writeSql("Bad", "CREATE TABLE \"T\" (\"A\" TEXT);\nINSERT INTO \"T\" VALUES ('x');\n");
  // A database that failed before is created afresh once its script succeeds.
  const Outcome mended = run();
  EXPECT_EQ(mended.exitCode, 0) << mended.err.toStdString();
  EXPECT_EQ(column(db("Bad"), "SELECT \"A\" FROM \"T\""), QStringList{"x"});
}

// An update adds tables that the existing file lacks, filling them with the script's rows. Tables
// it already has keep their current rows untouched, even when the script now inserts more.
TEST_F(DbSetup, AnOlderDatabaseGainsTheMissingTablesWithTheirRowsAndKeepsItsOwn) {
  const QString older =
      "CREATE TABLE \"担当\" (\"ID\" INTEGER PRIMARY KEY, \"名前\" TEXT);\n"
      "INSERT INTO \"担当\" VALUES (1, '見本太郎');\n";
  writeSql("Shop", older);
  ASSERT_EQ(run().exitCode, 0);
  {
    // The dealer's own changes.
    db::Database d(db("Shop"));
    // Row 1 renamed and row 2 added locally; after the update the table must read exactly 見本花子,
    // 見本次郎, with the script's row 3 absent.
    d.exec("UPDATE \"担当\" SET \"名前\" = '見本花子' WHERE \"ID\" = 1");
    d.exec("INSERT INTO \"担当\" VALUES (2, '見本次郎')");
  }
  // A newer script: the same table (its rows would differ) and two new ones,
  // one with an index, an AUTOINCREMENT key and default rows.
  writeSql("Shop", older +
                       "INSERT INTO \"担当\" VALUES (3, '見本三郎');\n"
                       "CREATE TABLE \"MD_車名\" (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"車名\" TEXT);\n"
                       "CREATE INDEX \"MD_車名_車名\" ON \"MD_車名\" (\"車名\");\n"
                       "INSERT INTO \"MD_車名\" (\"車名\") VALUES ('メーカーＡ'), ('メーカーＢ');\n"
                       "CREATE TABLE \"空\" (\"X\" TEXT);\n");
  const Outcome r = run();
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(column(db("Shop"), "SELECT \"名前\" FROM \"担当\" ORDER BY \"ID\""),
            (QStringList{"見本花子", "見本次郎"}));
  // The new table comes with both inserted rows, its index and its AUTOINCREMENT counter; the
  // empty table 空 is added too.
  EXPECT_EQ(column(db("Shop"), "SELECT \"車名\" FROM \"MD_車名\" ORDER BY \"ID\""),
            (QStringList{"メーカーＡ", "メーカーＢ"}));
  EXPECT_TRUE(
      column(db("Shop"), "SELECT name FROM sqlite_master WHERE type = 'index'").contains("MD_車名_車名"));
  EXPECT_TRUE(column(db("Shop"), "SELECT name FROM sqlite_master WHERE type = 'table'").contains("空"));
  {
    // The key goes on from the copied rows.
    db::Database d(db("Shop"));
    d.exec("INSERT INTO \"MD_車名\" (\"車名\") VALUES ('メーカーＣ')");
  }
  // The two copied rows took IDs 1 and 2, so the next insert must get 3. This shows the
  // AUTOINCREMENT sequence was carried over with the rows.
  EXPECT_EQ(column(db("Shop"), "SELECT \"ID\" FROM \"MD_車名\" WHERE \"車名\" = 'メーカーＣ'"),
            QStringList{"3"});
  EXPECT_TRUE(strayFiles({"Shop.db"}).isEmpty()) << strayFiles({"Shop.db"}).join(' ').toStdString();

  // Nothing more to add: the file is not written.
  const QByteArray before = hashOf(db("Shop"));
  ASSERT_EQ(run().exitCode, 0);
  EXPECT_EQ(hashOf(db("Shop")), before);
}

// Tables written in any form a script may use are added when missing, and
// a database with all of them is left unwritten.
TEST_F(DbSetup, MissingTablesOfEveryFormAreAdded) {
  writeSql("Shop", "CREATE TABLE \"A\" (\"X\" TEXT);\n");
  ASSERT_EQ(run().exitCode, 0);
  // Two on one line.
  writeSql("Shop", "CREATE TABLE \"A\" (\"X\" TEXT); CREATE TABLE \"G\" (\"T\" TEXT);\n");
  ASSERT_EQ(run().exitCode, 0);
  // Only G is new here, and it lands next to the existing A.
  EXPECT_EQ(column(db("Shop"), "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
            (QStringList{"A", "G"}));
  writeSql("Shop",
           "CREATE TABLE \"A\" (\"X\" TEXT); CREATE TABLE \"G\" (\"T\" TEXT);\n"
           "create table if not exists \"B\" (\"Y\" TEXT);\n"
           "CREATE TABLE C (Z TEXT);\n"
           "CREATE TABLE\n  \"D\"\n  (\"W\" TEXT);\n"
           "CREATE TABLE \"E\" (\"V\" TEXT); CREATE TABLE \"F\" (\"U\" TEXT);\n");
  const Outcome r = run();
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(column(db("Shop"), "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
            (QStringList{"A", "B", "C", "D", "E", "F", "G"}));
  const QByteArray before = hashOf(db("Shop"));
  ASSERT_EQ(run().exitCode, 0);
  EXPECT_EQ(hashOf(db("Shop")), before);
  EXPECT_TRUE(strayFiles({"Shop.db"}).isEmpty()) << strayFiles({"Shop.db"}).join(' ').toStdString();
}

// A failed update rolls back fully: the half-added table B must not appear, and the file's bytes
// stay identical.
TEST_F(DbSetup, AFailingUpdateLeavesTheDatabaseAsItWas) {
  writeSql("Shop", "CREATE TABLE \"A\" (\"X\" TEXT);\nINSERT INTO \"A\" VALUES ('kept');\n");
  ASSERT_EQ(run().exitCode, 0);
  const QByteArray before = hashOf(db("Shop"));
  // The newer script fails.
  writeSql("Shop", "CREATE TABLE \"A\" (\"X\" TEXT);\nCREATE TABLE \"B\" (\"Y\" TEXT);\nBOGUS;\n");
  EXPECT_NE(run().exitCode, 0);
  EXPECT_EQ(hashOf(db("Shop")), before);
  // A file that is no database is left alone.
  testing_support::writeFile(db("Shop"), QByteArray(4096, 'x'));
  const QByteArray garbage = hashOf(db("Shop"));
  const Outcome r = run();
  EXPECT_NE(r.exitCode, 0);
  EXPECT_EQ(hashOf(db("Shop")), garbage);
  EXPECT_TRUE(strayFiles({"Shop.db"}).isEmpty()) << strayFiles({"Shop.db"}).join(' ').toStdString();
}

}  // namespace
