// The dealer's data folder as the start run.sh asks for finds it, fills it
// from the build folder on its first use and brings its databases up to
// date (datafolder::prepare, in a process of its own as the program runs
// it before its window): on real files in a temporary folder, with the
// environment a dealer's shell would give it.
#include "core/ModuleZQ.h"
#include "platform/datafolder.h"
#include "platform/picture.h"
#include "platform/progdir.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using testing_support::fileBytes;
using testing_support::writeFile;

struct Outcome {
  int exitCode = -1;
  QString out, err;
  // The folder the start names: its last line.
  QString folder() const { return out.trimmed().split('\n').last(); }
};

class DataFolder : public ::testing::Test {
 protected:
  QString home() const { return tmp_.path() + "/home"; }
  QString oldDir() const { return tmp_.path() + "/build/release"; }
  // Where a dealer's data lands by default.
  QString defaultFolder() const { return home() + "/.local/share/lotscope/data"; }

  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    ASSERT_TRUE(QDir().mkpath(home()));
    ASSERT_TRUE(QDir().mkpath(oldDir()));
  }
  // Runs the set-up with HOME in the temporary folder and only the given
  // variables of LOTSCOPE_HOME and XDG_DATA_HOME set.
  Outcome run(const QMap<QString, QString>& vars = {}) const { return runFrom(oldDir(), vars); }
  // The same with another old folder.
  Outcome runFrom(const QString& old, const QMap<QString, QString>& vars = {}) const {
    QProcess p;
    startScript(p, old, vars);
    EXPECT_TRUE(p.waitForFinished(60000));
    Outcome o{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
              QString::fromUtf8(p.readAllStandardError())};
    killed_ = p.exitStatus() == QProcess::CrashExit;
    return o;
  }
  void startScript(QProcess& p, const QString& old, const QMap<QString, QString>& vars) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("LOTSCOPE_HOME");
    env.remove("XDG_DATA_HOME");
    env.insert("HOME", home());
    for (auto it = vars.begin(); it != vars.end(); ++it) env.insert(it.key(), it.value());
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(tmp_.path());
    p.start(QStringLiteral(LOTSCOPE_DATAFOLDER_PROBE), {old});
  }
  static QStringList shippedDatabases() {
    QStringList names;
    for (const QString& sql : QDir(QStringLiteral(LOTSCOPE_DATA_DIR)).entryList({"*.sql"}, QDir::Files))
      names << QFileInfo(sql).completeBaseName() + ".db";
    names.sort();
    return names;
  }
  static QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  }
  // Every file of a folder with its content and its time.
  static QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> m;
    for (const QString& f : filesIn(folder)) {
      const QFileInfo fi(folder + "/" + f);
      m[f] = QCryptographicHash::hash(fileBytes(fi.filePath()), QCryptographicHash::Sha256) + ' ' +
             QByteArray::number(fi.lastModified().toMSecsSinceEpoch());
    }
    return m;
  }
  // A dealer's data set in the old folder: the databases (one estimate
  // naming its picture there), a picture, the print data and the hand-off
  // files; besides them the lock and temporary files, which stay.
  // (In `folder` when given.) The staged picture of a save stopped after
  // its commit goes with the data, to be put in place by the program.
  void fillOldFolder(QString folder = QString()) const {
    if (folder.isEmpty()) folder = oldDir();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(makeDatabases(folder));
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    ASSERT_TRUE(picture::save(img, folder + "/ZQ512000123.Jpg"));
    {
      db::Database d(folder + "/ZQD97.db");
      d.exec("INSERT INTO \"ZQ見積\" (\"ID\", \"画像ファイル名\") VALUES (1, ?)",
             {vb::Variant(folder + "/ZQ512000123.Jpg")});
    }
    writeFile(folder + "/ZQData.vsg", "print data");
    writeFile(folder + "/TITL.DAT", "\"title\"\r\n");
    writeFile(folder + "/hyou.vsg", "list grid");
    writeFile(folder + "/.ZQData.vsg.tmp-lotscope-AbC123", "half written");
    writeFile(folder + "/.ZQ1.Jpg.new-AbCdEf", "staged");
    writeFile(folder + "/lotscope", "the executable");
  }
  static bool makeDatabases(const QString& folder) {
    datafolder::Report report;
    return datafolder::setupDatabases(folder, datafolder::shippedSchemas(), report);
  }
  static QStringList dataSet() {
    QStringList names = shippedDatabases();
    names << ".ZQ1.Jpg.new-AbCdEf"
          << "TITL.DAT"
          << "ZQ512000123.Jpg"
          << "ZQData.vsg"
          << "hyou.vsg";
    names.sort();
    return names;
  }
  // Every row of every table of a database, table by table, as the
  // sqlite3 tool quotes them.
  static QMap<QString, QByteArray> tableDump(const QString& db) {
    const auto query = [&](const QString& sql) {
      QProcess p;
      p.start("sqlite3", {"-batch", "-readonly", "-cmd", ".mode quote", db});
      p.write(sql.toUtf8());
      p.closeWriteChannel();
      EXPECT_TRUE(p.waitForFinished(60000));
      EXPECT_EQ(p.exitCode(), 0) << db.toStdString() << ": " << p.readAllStandardError().toStdString();
      return p.readAllStandardOutput();
    };
    QStringList tables;
    QString sql;
    for (const QByteArray& line : query("SELECT name FROM sqlite_master WHERE type = 'table';").split('\n')) {
      if (line.isEmpty()) continue;
      const QString table = QString::fromUtf8(line.mid(1, line.size() - 2)).replace("''", "'");
      tables << table;
      sql += "SELECT '--';SELECT * FROM \"" + QString(table).replace('"', "\"\"") + "\" ORDER BY rowid;\n";
    }
    // Each table's rows follow a line '--'.
    const QList<QByteArray> parts = ("\n" + query(sql)).split('\n');
    QMap<QString, QByteArray> dump;
    int t = -1;
    for (const QByteArray& line : parts) {
      if (line == "'--'") {
        ++t;
        if (t < tables.size()) dump[tables[t]];
      } else if (t >= 0 && t < tables.size() && !line.isEmpty()) {
        dump[tables[t]] += line + '\n';
      }
    }
    EXPECT_EQ(t + 1, tables.size()) << db.toStdString();
    return dump;
  }
  // Whether `folder` holds `old`'s whole data set: each file byte for byte,
  // each database with every row of every table it had (the update may add
  // tables); and nothing of a move is left in it.
  static void expectWholeSet(const QString& old, const QString& folder, const QStringList& own = {}) {
    for (const QString& f : dataSet()) {
      SCOPED_TRACE(f.toStdString());
      if (own.contains(f)) continue;
      ASSERT_TRUE(QFileInfo(folder + "/" + f).isFile());
      if (!f.endsWith(".db")) {
        EXPECT_EQ(fileBytes(folder + "/" + f), fileBytes(old + "/" + f));
        continue;
      }
      const QMap<QString, QByteArray> before = tableDump(old + "/" + f);
      const QMap<QString, QByteArray> after = tableDump(folder + "/" + f);
      for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    }
    for (const QString& f :
         filesIn(folder) + QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
      EXPECT_FALSE(f.startsWith(".lotscope")) << f.toStdString();
  }

  static void addEstimate(const QString& folder, int id) {
    db::Database d(folder + "/ZQD97.db");
    d.exec("INSERT INTO \"ZQ見積\" (\"ID\", \"車名\") VALUES (?1, '車')", {vb::Variant(id)});
  }
  static QList<int> estimates(const QString& folder) {
    QList<int> ids;
    db::Database d(folder + "/ZQD97.db");
    db::Statement st = d.prepare("SELECT \"ID\" FROM \"ZQ見積\" ORDER BY \"ID\"");
    while (st.step()) ids << st.value(0).toText().toInt();
    return ids;
  }
  // What lies beside a folder besides it (a move's stage left behind).
  static QStringList besides(const QString& folder) {
    const QFileInfo fi(folder);
    QStringList names =
        fi.dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(fi.fileName());
    return names;
  }

  QTemporaryDir tmp_;
  mutable bool killed_ = false;
};

// LOTSCOPE_HOME when set (relative to the current folder when relative),
// else $XDG_DATA_HOME/lotscope/data, else ~/.local/share/lotscope/data; the
// folder is made with every shipped database and named on the last line.
TEST_F(DataFolder, FolderIsResolvedAndMadeWithEveryDatabase) {
  const struct {
    const char* what;
    QMap<QString, QString> vars;
    QString expected;
  } cases[] = {
      {"default", {}, defaultFolder()},
      {"XDG_DATA_HOME", {{"XDG_DATA_HOME", tmp_.path() + "/xdg"}}, tmp_.path() + "/xdg/lotscope/data"},
      {"relative XDG_DATA_HOME is ignored", {{"XDG_DATA_HOME", "xdg"}}, defaultFolder()},
      {"LOTSCOPE_HOME",
       {{"LOTSCOPE_HOME", tmp_.path() + "/店のデータ/"}, {"XDG_DATA_HOME", tmp_.path() + "/xdg"}},
       tmp_.path() + "/店のデータ"},
      {"relative LOTSCOPE_HOME", {{"LOTSCOPE_HOME", "rel/data"}}, tmp_.path() + "/rel/data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome r = run(c.vars);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.folder(), c.expected);
    EXPECT_EQ(filesIn(c.expected), shippedDatabases());
    EXPECT_TRUE(filesIn(oldDir()).isEmpty());
    QDir(c.expected).removeRecursively();
  }
}

// The first start copies the old folder's data set over whole and says so,
// leaving the old files where they were; the lock, temporary files and the
// executable stay behind. A second start touches nothing in either folder.
TEST_F(DataFolder, OldDataSetIsCopiedOnceAndLeftInPlace) {
  fillOldFolder();
  // A killed copy's lock holds nothing.
  writeFile(oldDir() + "/Lotscope.lock",
            "2147483646\nLotscope\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  const QMap<QString, QByteArray> old = snapshot(oldDir());

  const Outcome first = run();
  ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
  ASSERT_EQ(first.folder(), defaultFolder());
  EXPECT_TRUE(first.err.contains("データのファイル 10 個")) << first.err.toStdString();
  EXPECT_TRUE(first.err.contains(oldDir())) << first.err.toStdString();
  EXPECT_EQ(filesIn(defaultFolder()), dataSet());
  for (const QString& f : dataSet())
    EXPECT_EQ(fileBytes(defaultFolder() + "/" + f), fileBytes(oldDir() + "/" + f));
  EXPECT_EQ(snapshot(oldDir()), old);
  // Nothing of the copy's own is left beside the folder.
  EXPECT_EQ(QDir(home() + "/.local/share/lotscope")
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"data"});

  const QMap<QString, QByteArray> copied = snapshot(defaultFolder());
  const Outcome second = run();
  ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
  EXPECT_TRUE(second.err.isEmpty()) << second.err.toStdString();
  EXPECT_EQ(snapshot(defaultFolder()), copied);
  EXPECT_EQ(snapshot(oldDir()), old);
}

// While a running copy holds the old folder's lock nothing is copied, and
// the start stops rather than make an empty data set; once it ended, the
// next start copies.
TEST_F(DataFolder, NothingIsCopiedWhileTheOldFolderIsInUse) {
  fillOldFolder();
  QLockFile running(oldDir() + "/Lotscope.lock");
  ASSERT_TRUE(running.tryLock(0));
  const QMap<QString, QByteArray> old = snapshot(oldDir());
  const Outcome r = run();
  EXPECT_NE(r.exitCode, 0);
  EXPECT_TRUE(r.err.contains("動いています")) << r.err.toStdString();
  EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
  EXPECT_TRUE(r.out.isEmpty());
  EXPECT_TRUE(filesIn(defaultFolder()).isEmpty());
  EXPECT_EQ(snapshot(oldDir()), old);

  running.unlock();
  const Outcome after = run();
  ASSERT_EQ(after.exitCode, 0) << after.err.toStdString();
  EXPECT_EQ(filesIn(after.folder()), dataSet());
}

// A data folder that has its data already is never filled from the old one.
TEST_F(DataFolder, AFolderWithDataIsNotFilledAgain) {
  fillOldFolder();
  const QString mine = tmp_.path() + "/mine";
  ASSERT_TRUE(QDir().mkpath(mine));
  writeFile(mine + "/ZQD97.db", "");
  const Outcome r = run({{"LOTSCOPE_HOME", mine}});
  EXPECT_FALSE(r.err.contains("複写しました")) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(mine + "/ZQ512000123.Jpg"));
}

// An estimate stored before the move names its picture by its old path:
// read there while it exists, and by name in the data folder once the old
// folder is gone; the stored path is never changed.
TEST_F(DataFolder, OldEstimatesFindTheirPicturesBeforeAndAfterTheOldFolderIsRemoved) {
  fillOldFolder();
  const Outcome r = run();
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QString oldPath = oldDir() + "/ZQ512000123.Jpg";
  const QString stored = [&] {
    db::Database d(r.folder() + "/ZQD97.db");
    db::Statement st = d.prepare("SELECT \"画像ファイル名\" FROM \"ZQ見積\" WHERE \"ID\" = 1");
    return st.step() ? st.value(0).toText() : QString();
  }();
  ASSERT_EQ(stored, oldPath);

  testing_support::TempProgramDir unused;
  progdir::setFolder(r.folder());
  EXPECT_EQ(ModuleZQ::picturePath(stored), oldPath);
  EXPECT_EQ(picture::load(ModuleZQ::picturePath(stored)).pixelColor(1, 1), QColor(Qt::magenta));

  ASSERT_TRUE(QDir(tmp_.path() + "/build").removeRecursively());
  EXPECT_EQ(ModuleZQ::picturePath(stored), r.folder() + "/ZQ512000123.Jpg");
  EXPECT_EQ(picture::load(ModuleZQ::picturePath(stored)).pixelColor(1, 1), QColor(Qt::magenta));
}

// Any folder name, for both folders: no path is read as a pattern. The
// old data is found and moved, a sibling that a pattern would match is no
// data, and across three starts with an estimate written between them the
// dealer's data stays.
TEST_F(DataFolder, AnyFolderNameKeepsItsDataAcrossThreeStarts) {
  const struct {
    const char* old;
    const char* data;
    const char* sibling;  // a folder with a database that a pattern would match
  } cases[] = {
      {"店 [本店]/release", "店 [本店]/data", "店 本/data"},
      {"x?y [1]/release", "a*b/data", "aXb/data"},
      {"-old ?/release", "-データ */data", "-データ x/data"},
      {"[ab]/release", "]*?[/data", "]zz[/data"},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    const QString root = tmp_.path() + "/case" + QString::number(++i) + "/";
    const QString old = root + c.old, data = root + c.data;
    fillOldFolder(old);
    ASSERT_TRUE(QDir().mkpath(root + c.sibling));
    writeFile(root + c.sibling + "/ZQD97.db", "");
    for (int start = 1; start <= 3; ++start) {
      SCOPED_TRACE(start);
      const Outcome r = runFrom(old, {{"LOTSCOPE_HOME", data}});
      ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
      EXPECT_EQ(r.folder(), data);
      EXPECT_EQ(r.err.contains("複写しました"), start == 1) << r.err.toStdString();
      if (start == 1) expectWholeSet(old, data);
      QList<int> expected{1};
      for (int id = 2; id <= start; ++id) expected << id;
      EXPECT_EQ(estimates(data), expected);
      addEstimate(data, start + 1);
    }
    EXPECT_EQ(fileBytes(root + c.sibling + "/ZQD97.db"), "");
  }
}

// The kinds of data folder a move goes into.
enum class Kind { Missing, Empty, HoldingFiles, Link };

class KilledMove : public DataFolder, public ::testing::WithParamInterface<Kind> {};

// A move killed before any one of its steps that change a file (copy,
// rename, removal), into a missing, an empty and a non-empty data
// folder and a link to one: the next run completes the set, every row of
// every table and every file as it was, the dealer's own files untouched
// (one of the set's names among them: it is never replaced), nothing of
// the move left. (The old set is cut to two databases, which is enough to
// stop between them, so that the steps stay few.)
TEST_P(KilledMove, TheNextRunCompletesTheSet) {
  fillOldFolder();
  for (const char* cut : {"ZQdata.db", "ZQdataM.db", "Zei.db", "TITL.DAT"})
    ASSERT_TRUE(QFile::remove(oldDir() + "/" + cut));
  const QStringList set = {".ZQ1.Jpg.new-AbCdEf", "Tovra.db", "ZQ512000123.Jpg", "ZQD97.db",
                           "ZQData.vsg",          "hyou.vsg"};
  // Each step of the move that changes a file counts; the one numbered
  // KILL_AT kills the set-up before it runs.
  const QString counter = tmp_.path() + "/counter";
  const QString data = tmp_.path() + "/場所 [1]/data";
  const QString elsewhere = tmp_.path() + "/elsewhere";
  QMap<QString, QMap<QString, QByteArray>> oldTables;
  for (const QString db : {"Tovra.db", "ZQD97.db"}) oldTables[db] = tableDump(oldDir() + "/" + db);
  bool completed = false;
  for (int killAt = 1; !completed && killAt < 100; ++killAt) {
    SCOPED_TRACE(killAt);
    QDir(tmp_.path() + "/場所 [1]").removeRecursively();
    QDir(elsewhere).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(tmp_.path() + "/場所 [1]"));
    switch (GetParam()) {
      case Kind::Missing:
        break;
      case Kind::Empty:
        ASSERT_TRUE(QDir().mkpath(data));
        break;
      case Kind::HoldingFiles:
        ASSERT_TRUE(QDir().mkpath(data));
        writeFile(data + "/mine.txt", "the dealer's");
        writeFile(data + "/hyou.vsg", "the dealer's list");
        break;
      case Kind::Link:
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        ASSERT_TRUE(QFile::link(elsewhere, data));
        break;
    }
    QFile::remove(counter);
    runFrom(oldDir(), {{"LOTSCOPE_HOME", data},
                       {"KILL_COUNTER", counter},
                       {"KILL_AT", QString::number(killAt)}});
    completed = fileBytes(counter).trimmed().toInt() < killAt;  // it ran to its end

    const Outcome next = runFrom(oldDir(), {{"LOTSCOPE_HOME", data}});
    ASSERT_EQ(next.exitCode, 0) << next.err.toStdString();
    for (const QString& f : set) {
      SCOPED_TRACE(f.toStdString());
      ASSERT_TRUE(QFileInfo(data + "/" + f).isFile());
      if (f.endsWith(".db")) {
        const QMap<QString, QByteArray> after = tableDump(data + "/" + f);
        for (auto it = oldTables[f].begin(); it != oldTables[f].end(); ++it)
          EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
      } else if (GetParam() == Kind::HoldingFiles && f == "hyou.vsg") {
        EXPECT_EQ(fileBytes(data + "/" + f), "the dealer's list");
      } else {
        EXPECT_EQ(fileBytes(data + "/" + f), fileBytes(oldDir() + "/" + f));
      }
    }
    for (const QString& f :
         filesIn(data) + QDir(data).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
      EXPECT_FALSE(f.startsWith(".lotscope")) << f.toStdString();
    EXPECT_TRUE(besides(data).isEmpty()) << besides(data).join(' ').toStdString();
    if (GetParam() == Kind::HoldingFiles) {
      EXPECT_EQ(fileBytes(data + "/mine.txt"), "the dealer's");
    }
    if (GetParam() == Kind::Link) {
      EXPECT_TRUE(QFileInfo(data).isSymLink());
    }
    if (HasFailure()) return;
  }
  EXPECT_TRUE(completed);
}

std::string kindName(const ::testing::TestParamInfo<Kind>& info) {
  switch (info.param) {
    case Kind::Missing:
      return "Missing";
    case Kind::Empty:
      return "Empty";
    case Kind::HoldingFiles:
      return "HoldingFiles";
    case Kind::Link:
      return "Link";
  }
  return "";
}

INSTANTIATE_TEST_SUITE_P(IntoAFolder, KilledMove,
                         ::testing::Values(Kind::Missing, Kind::Empty, Kind::HoldingFiles, Kind::Link),
                         kindName);

// A full disk (the data folder a file system of its own): the move fails
// with a message and leaves nothing that a later run takes as complete,
// also when run again while it is still full; once there is room, the next
// run completes the set. Needs a mount namespace (skipped without one).
TEST_F(DataFolder, AFullDiskFailsAndTheRunAfterRoomIsMadeCompletes) {
  if (QProcess::execute("unshare", {"-m", "true"}) != 0) GTEST_SKIP() << "no mount namespace here";
  fillOldFolder();
  const QString data = tmp_.path() + "/mnt/disk";
  const QString out = tmp_.path() + "/out";
  ASSERT_TRUE(QDir().mkpath(data));
  ASSERT_TRUE(QDir().mkpath(out + "/copy"));
  const QString script = QStringLiteral(
      "mount -t tmpfs -o size=160k tmpfs \"$DATA\" || exit 99\n"
      "for run in full again; do\n"
      "  \"$PROBE\" \"$OLD\" >\"$OUT/$run.out\" 2>\"$OUT/$run.err\"; echo $? "
      ">\"$OUT/$run.rc\"\n"
      "done\n"
      "mount -o remount,size=64m \"$DATA\" || exit 98\n"
      "\"$PROBE\" \"$OLD\" >\"$OUT/room.out\" 2>\"$OUT/room.err\"; echo $? >\"$OUT/room.rc\"\n"
      "cp -a \"$DATA/.\" \"$OUT/copy/\"\n");
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home());
  env.insert("LOTSCOPE_HOME", data);
  env.insert("DATA", data);
  env.insert("OUT", out);
  env.insert("OLD", oldDir());
  env.insert("PROBE", QStringLiteral(LOTSCOPE_DATAFOLDER_PROBE));
  p.setProcessEnvironment(env);
  p.start("unshare", {"-m", "--propagation", "private", "bash", "-c", script});
  ASSERT_TRUE(p.waitForFinished(120000));
  if (p.exitCode() == 99) GTEST_SKIP() << "no tmpfs mount here";
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  for (const char* run : {"full", "again"}) {
    SCOPED_TRACE(run);
    EXPECT_NE(fileBytes(out + "/" + run + ".rc").trimmed(), "0");
    EXPECT_TRUE(fileBytes(out + "/" + run + ".err").contains("へ複写できませんでした"))
        << fileBytes(out + "/" + run + ".err").toStdString();
    EXPECT_TRUE(fileBytes(out + "/" + run + ".out").isEmpty());
  }
  EXPECT_EQ(fileBytes(out + "/room.rc").trimmed(), "0") << fileBytes(out + "/room.err").toStdString();
  expectWholeSet(oldDir(), out + "/copy");
  EXPECT_TRUE(besides(data).isEmpty()) << besides(data).join(' ').toStdString();
}

// Two first starts at once: both succeed, with one whole set.
TEST_F(DataFolder, TwoFirstStartsAtOnceBothSucceedWithOneSet) {
  fillOldFolder();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    QDir(home() + "/.local").removeRecursively();
    QProcess a, b;
    startScript(a, oldDir(), {});
    startScript(b, oldDir(), {});
    ASSERT_TRUE(a.waitForFinished(60000));
    ASSERT_TRUE(b.waitForFinished(60000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    EXPECT_EQ(filesIn(defaultFolder()), dataSet());
    expectWholeSet(oldDir(), defaultFolder());
    EXPECT_TRUE(besides(defaultFolder()).isEmpty()) << besides(defaultFolder()).join(' ').toStdString();
  }
}

// Only a copy that holds the old folder's lock stops the move: a lock
// whose process number another program has now, an empty one, a link that
// leads nowhere hold nothing, and the move goes ahead.
TEST_F(DataFolder, ALockThatNothingHoldsDoesNotStopTheMove) {
  fillOldFolder();
  const QString lock = oldDir() + "/Lotscope.lock";
  const struct {
    const char* what;
    QByteArray content;  // or a link when null
  } cases[] = {
      {"a process number in use by another program", QByteArray::number(QCoreApplication::applicationPid()) +
                                                         "\nLotscope\n" +
                                                         QSysInfo::machineHostName().toUtf8() + "\n"},
      {"empty", ""},
      {"a link that leads nowhere", QByteArray()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(home() + "/.local").removeRecursively();
    QFile::remove(lock);
    if (c.content.isNull())
      ASSERT_TRUE(QFile::link(oldDir() + "/gone", lock));
    else
      writeFile(lock, c.content);
    const Outcome r = run();
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    expectWholeSet(oldDir(), defaultFolder());
  }
}

// A folder that has its data (a database and no marker, as every data
// folder made so far): a start takes no lock, writes nothing in or beside
// it, and needs nothing writable: a read-only one starts. Root writes
// anywhere, so as root the set-up runs as another user.
TEST_F(DataFolder, AFolderThatHasItsDataStartsAsItIsReadOnlyToo) {
  fillOldFolder();
  const QString data = tmp_.path() + "/ro/data";
  ASSERT_TRUE(QDir().mkpath(data));
  ASSERT_TRUE(makeDatabases(data));
  addEstimate(data, 7);
  const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                        QFile::ReadOther | QFile::ExeOther;
  for (const QString& d : {tmp_.path(), tmp_.path() + "/ro", data})
    ASSERT_TRUE(
        QFile::setPermissions(d, readOnly | (d == tmp_.path() ? QFile::WriteOwner : QFile::Permissions())));
  const QMap<QString, QByteArray> before = snapshot(data);
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home());
  env.insert("LOTSCOPE_HOME", data);
  p.setProcessEnvironment(env);
  const QString probe = QStringLiteral(LOTSCOPE_DATAFOLDER_PROBE);
  if (::geteuid() == 0) {
    p.start("setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", probe, oldDir()});
  } else {
    p.start(probe, {oldDir()});
  }
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), data);
  EXPECT_EQ(snapshot(data), before);
  EXPECT_EQ(QDir(tmp_.path() + "/ro").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"data"});
  EXPECT_EQ(estimates(data), QList<int>{7});
  for (const QString& d : {tmp_.path() + "/ro", data}) QFile::setPermissions(d, readOnly | QFile::WriteOwner);
}


// ---- The start run.sh asks for: `lotscope --dealer-folder --prepare` ----

// A folder made before the last update: its estimate database lacks the
// table D区分 (the dealer's rows kept).
class DealerFolder : public DataFolder {
 protected:
  QString data() const { return tmp_.path() + "/店/data"; }
  void makeOlderFolder() const {
    ASSERT_TRUE(QDir().mkpath(data()));
    ASSERT_TRUE(makeDatabases(data()));
    addEstimate(data(), 7);
    db::Database d(data() + "/ZQD97.db");
    d.exec("DROP TABLE \"D区分\"");
  }
  static QStringList tablesOf(const QString& db) {
    QStringList names;
    db::Database d(db);
    db::Statement st = d.prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    while (st.step()) names << st.value(0).toText();
    return names;
  }
  // The program's own start without a window, as run.sh --prepare makes
  // it: no display (a platform that does not exist would stop a window).
  void startProgram(QProcess& p, bool asOther = false) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XDG_DATA_HOME");
    env.insert("HOME", home());
    env.insert("LOTSCOPE_HOME", data());
    env.insert("QT_QPA_PLATFORM", "none-such");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    p.setProcessEnvironment(env);
    const QStringList args = {"--dealer-folder", "--prepare"};
    if (asOther)
      p.start("setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups",
                                     QStringLiteral(LOTSCOPE_EXE)} + args);
    else
      p.start(QStringLiteral(LOTSCOPE_EXE), args);
  }
  // What is left in the data folder besides the databases, the data files
  // and the lock.
  QStringList scratch() const {
    QStringList left;
    for (const QString& f : filesIn(data()))
      if (f.startsWith('.')) left << f;
    return left;
  }
  // Every shipped database of the folder is whole and has every table.
  void expectWholeDatabases() const {
    for (const QString& n : shippedDatabases()) {
      SCOPED_TRACE(n.toStdString());
      ASSERT_TRUE(QFileInfo(data() + "/" + n).isFile());
      db::Database d(data() + "/" + n);
      EXPECT_EQ(d.scalar("PRAGMA integrity_check").toText(), "ok");
    }
    EXPECT_TRUE(tablesOf(data() + "/ZQD97.db").contains("D区分"));
  }
};

// A read-only folder that lacks a table starts: the program's set-up ends 0
// and names the folder, says once that the update waits, and changes
// nothing. A read-only folder that lacks nothing starts without a word.
// Root writes anywhere, so as root the program runs as another user.
TEST_F(DealerFolder, AReadOnlyOlderFolderStartsAndSaysOnceThatTheUpdateWaits) {
  makeOlderFolder();
  const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                        QFile::ReadOther | QFile::ExeOther;
  // The temporary folder open to the other user, the data folder read-only.
  ASSERT_TRUE(QFile::setPermissions(tmp_.path(), readOnly | QFile::WriteOwner));
  for (const QString& d : {tmp_.path() + "/店", data()}) ASSERT_TRUE(QFile::setPermissions(d, readOnly));
  for (const QString& f : filesIn(data()))
    ASSERT_TRUE(QFile::setPermissions(data() + "/" + f, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  const QMap<QString, QByteArray> before = snapshot(data());
  QProcess p;
  startProgram(p, ::geteuid() == 0);
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString err = QString::fromUtf8(p.readAllStandardError());
  EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
  EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n').last(), data());
  EXPECT_EQ(err.count("待ちます"), 1) << err.toStdString();
  EXPECT_TRUE(err.contains(data())) << err.toStdString();
  EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
  EXPECT_EQ(snapshot(data()), before);
  EXPECT_EQ(estimates(data()), QList<int>{7});

  // Once writable, the next start adds the table and keeps the rows.
  for (const QString& d : {tmp_.path() + "/店", data()})
    ASSERT_TRUE(QFile::setPermissions(d, readOnly | QFile::WriteOwner));
  for (const QString& f : filesIn(data()))
    ASSERT_TRUE(QFile::setPermissions(data() + "/" + f, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
  QProcess writable;
  startProgram(writable);
  ASSERT_TRUE(writable.waitForFinished(60000));
  EXPECT_EQ(writable.exitCode(), 0) << writable.readAllStandardError().toStdString();
  expectWholeDatabases();
  EXPECT_EQ(estimates(data()), QList<int>{7});
  EXPECT_TRUE(scratch().isEmpty()) << scratch().join(' ').toStdString();

  // Read-only again, needing nothing: not a word.
  for (const QString& d : {tmp_.path() + "/店", data()}) ASSERT_TRUE(QFile::setPermissions(d, readOnly));
  QProcess silent;
  startProgram(silent, ::geteuid() == 0);
  ASSERT_TRUE(silent.waitForFinished(60000));
  EXPECT_EQ(silent.exitCode(), 0);
  EXPECT_TRUE(silent.readAllStandardError().isEmpty());
  for (const QString& d : {tmp_.path() + "/店", data()})
    QFile::setPermissions(d, readOnly | QFile::WriteOwner);
}

// Pairs of starts at once on a folder that needs the update and on an empty
// one: both end 0 with the folder, the table is added once, the set whole.
TEST_F(DealerFolder, TwoStartsAtOnceBothEndWellWithTheWorkDoneOnce) {
  for (const bool empty : {false, true}) {
    for (int round = 0; round < 10; ++round) {
      SCOPED_TRACE((empty ? "empty, round " : "older, round ") + std::to_string(round));
      QDir(tmp_.path() + "/店").removeRecursively();
      if (empty)
        ASSERT_TRUE(QDir().mkpath(data()));
      else
        makeOlderFolder();
      QProcess a, b;
      startProgram(a);
      startProgram(b);
      ASSERT_TRUE(a.waitForFinished(120000));
      ASSERT_TRUE(b.waitForFinished(120000));
      for (QProcess* p : {&a, &b}) {
        const QString err = QString::fromUtf8(p->readAllStandardError());
        EXPECT_EQ(p->exitCode(), 0) << err.toStdString();
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        EXPECT_EQ(QString::fromUtf8(p->readAllStandardOutput()).trimmed().split('\n').last(), data());
      }
      expectWholeDatabases();
      EXPECT_EQ(filesIn(data()), shippedDatabases());
      if (!empty) {
        EXPECT_EQ(estimates(data()), QList<int>{7});
      }
      if (HasFailure()) return;
    }
  }
}

// A set-up killed before each of its steps (creating a missing database,
// adding a missing table), then a start: every database whole, nothing of
// the killed run left; and the dealer's own hidden files stay.
TEST_F(DealerFolder, AKilledSetUpLeavesNoScratchAfterTheNextStart) {
  const QString counter = tmp_.path() + "/counter";
  bool completed = false;
  for (int killAt = 1; !completed && killAt < 100; ++killAt) {
    SCOPED_TRACE(killAt);
    QDir(tmp_.path() + "/店").removeRecursively();
    makeOlderFolder();
    ASSERT_TRUE(QFile::remove(data() + "/Zei.db"));
    writeFile(data() + "/.Zei.db.mine", "the dealer's");
    QFile::remove(counter);
    runFrom(oldDir(), {{"LOTSCOPE_HOME", data()},
                       {"KILL_COUNTER", counter},
                       {"KILL_AT", QString::number(killAt)}});
    completed = !killed_;
    EXPECT_EQ(killed_, fileBytes(counter).trimmed().toInt() == killAt);
    const Outcome next = runFrom(oldDir(), {{"LOTSCOPE_HOME", data()}});
    ASSERT_EQ(next.exitCode, 0) << next.err.toStdString();
    expectWholeDatabases();
    EXPECT_EQ(estimates(data()), QList<int>{7});
    EXPECT_EQ(scratch(), QStringList{".Zei.db.mine"});
    if (HasFailure()) return;
  }
  EXPECT_TRUE(completed);
}

// A lock an hour old that nothing holds, empty: the move takes place without
// a single round of waiting.
TEST_F(DataFolder, AnOldEmptyLockIsPassedWithoutWaiting) {
  fillOldFolder();
  writeFile(oldDir() + "/Lotscope.lock", "");
  QFile lock(oldDir() + "/Lotscope.lock");
  ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
  ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
  lock.close();
  int rounds = 0;
  datafolder::setRoundHook([&] { ++rounds; });
  const datafolder::Report r = datafolder::prepare(oldDir(), defaultFolder());
  datafolder::setRoundHook({});
  ASSERT_TRUE(r.ok()) << r.error.toStdString();
  EXPECT_EQ(rounds, 0);
  expectWholeSet(oldDir(), defaultFolder());
}

// A folder that a move fills and has not finished: the move's marker with
// no old data to finish from is refused, naming the marker.
TEST_F(DataFolder, AHalfMovedFolderWithoutItsOldDataIsRefused) {
  const QString data = tmp_.path() + "/half";
  ASSERT_TRUE(QDir().mkpath(data));
  writeFile(data + "/" + datafolder::kMoveMarker, "moving");
  const Outcome r = run({{"LOTSCOPE_HOME", data}});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_TRUE(r.out.isEmpty());
  EXPECT_TRUE(r.err.contains(data + "/" + datafolder::kMoveMarker)) << r.err.toStdString();
  EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
}


// A layout database moved aside: the next start makes it anew from the
// shipped layout, and the one moved aside stays as it is.
TEST_F(DealerFolder, ALayoutDatabaseMovedAsideComesBackAsShipped) {
  ASSERT_TRUE(QDir().mkpath(data()));
  ASSERT_TRUE(makeDatabases(data()));
  const QMap<QString, QByteArray> shipped = tableDump(data() + "/ZQdataM.db");
  {
    db::Database d(data() + "/ZQdataM.db");
    d.exec("DELETE FROM \"" + tablesOf(data() + "/ZQdataM.db").first() + "\"");
  }
  const QMap<QString, QByteArray> own = tableDump(data() + "/ZQdataM.db");
  ASSERT_NE(own, shipped);
  ASSERT_TRUE(QFile::rename(data() + "/ZQdataM.db", data() + "/ZQdataM.db.old"));
  QProcess p;
  startProgram(p);
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_EQ(tableDump(data() + "/ZQdataM.db"), shipped);
  EXPECT_EQ(tableDump(data() + "/ZQdataM.db.old"), own);
}

}  // namespace
