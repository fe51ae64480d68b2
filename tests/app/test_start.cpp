// The program's start: one running copy per program folder, and the removal
// of an earlier run's leftovers. Each copy is a process of its own.
#include "app/start.h"
#include "estimate/ZQSave.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "platform/picture.h"
#include "platform/progdir.h"
#include "platform/safefile.h"
#include "test_support.h"

#include <QDir>
#include <QColor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using testing_support::fileBytes;
using testing_support::writeFile;

// One start of the program on `folder`.
class Copy {
 public:
  // `asOther`: run as the unprivileged user "nobody" (the caller is root).
  // `lockDelayMs`: it waits that long between creating its lock file and
  // locking it.
  explicit Copy(const QString& folder, bool asOther = false, int lockDelayMs = 0) {
    const QString probe = QStringLiteral(LOTSCOPE_START_PROBE);
    if (lockDelayMs > 0) {
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert("LOTSCOPE_PROBE_LOCK_DELAY_MS", QString::number(lockDelayMs));
      p_.setProcessEnvironment(env);
    }
    if (asOther) {
      p_.setProgram(QStringLiteral("setpriv"));
      p_.setArguments({"--reuid=65534", "--regid=65534", "--clear-groups", probe, folder});
    } else {
      p_.setProgram(probe);
      p_.setArguments({folder});
    }
    p_.setProcessChannelMode(QProcess::SeparateChannels);
    p_.start();
  }
  ~Copy() {
    if (p_.state() != QProcess::NotRunning) {
      p_.kill();
      p_.waitForFinished(10000);
    }
  }
  // Waits until the output holds `line`.
  bool waitFor(const QByteArray& line, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!out_.contains(line + '\n')) {
      if (t.elapsed() > ms || p_.state() == QProcess::NotRunning) {
        out_ += p_.readAllStandardOutput();
        return out_.contains(line + '\n');
      }
      p_.waitForReadyRead(100);
      out_ += p_.readAllStandardOutput();
    }
    return true;
  }
  bool finished(int ms = 30000) {
    const bool done = p_.waitForFinished(ms);
    out_ += p_.readAllStandardOutput();
    return done;
  }
  // Ends it as a crash or a kill would: nothing of its own runs.
  void kill() {
    p_.kill();
    p_.waitForFinished(10000);
  }
  bool running() const { return p_.state() == QProcess::Running; }
  qint64 pid() const { return p_.processId(); }
  int exitCode() const { return p_.exitCode(); }
  const QByteArray& output() const { return out_; }

 private:
  QProcess p_;
  QByteArray out_;
};

QStringList filesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A second start on the same folder says so and ends, changing nothing,
// while the first keeps running; after the first was killed, the next start
// runs.
TEST(Start, OneRunningCopyPerProgramFolder) {
  QTemporaryDir dir;
  Copy first(dir.path());
  ASSERT_TRUE(first.waitFor("swept")) << first.output().toStdString();
  EXPECT_FALSE(first.output().contains("message"));
  EXPECT_TRUE(QFile::exists(dir.filePath(app::kLockFileName)));

  // A leftover the second start must not touch.
  writeFile(dir.filePath(".ZQData.vsg.tmp-lotscope-AbC123"), "being written");
  const QStringList before = filesIn(dir.path());
  const QByteArray lock = fileBytes(dir.filePath(app::kLockFileName));
  Copy second(dir.path());
  ASSERT_TRUE(second.finished());
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(second.output(), "message 64 Lotscope は既に起動しています。\n");
  EXPECT_TRUE(first.running());
  EXPECT_EQ(filesIn(dir.path()), before);
  EXPECT_EQ(fileBytes(dir.filePath(app::kLockFileName)), lock);

  // A copy killed leaves its lock behind; it does not block the next start.
  first.kill();
  EXPECT_TRUE(QFile::exists(dir.filePath(app::kLockFileName)));
  Copy third(dir.path());
  ASSERT_TRUE(third.waitFor("swept")) << third.output().toStdString();
  EXPECT_FALSE(third.output().contains("message"));
  EXPECT_TRUE(third.running());
  // And it holds the folder in its turn.
  Copy fourth(dir.path());
  ASSERT_TRUE(fourth.finished());
  EXPECT_TRUE(fourth.output().contains("既に起動しています"));
}

// A folder where the lock cannot be made (read-only): the program starts.
// Root writes anywhere, so as root the program runs as another user.
TEST(Start, AReadOnlyFolderStillStarts) {
  QTemporaryDir dir;
  ASSERT_TRUE(QFile::setPermissions(dir.path(),
                                    QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
  Copy copy(dir.path(), ::geteuid() == 0);
  EXPECT_TRUE(copy.waitFor("swept")) << copy.output().toStdString();
  EXPECT_FALSE(copy.output().contains("message"));
  EXPECT_TRUE(filesIn(dir.path()).isEmpty());
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A lock file that no running copy holds never blocks, whatever it holds: it
// is taken over, and the copy that took it holds the folder in its turn.
TEST(Start, ALockFileThatNoRunningCopyHoldsIsTakenOver) {
  const struct {
    const char* what;
    QByteArray content;
  } cases[] = {
      {"empty", ""},
      {"garbled", QByteArray("\xff\x00\x13garbage\n\n", 13)},
      {"a dead process", "2147483646\nLotscope\n" + QSysInfo::machineHostName().toUtf8() + "\n"},
      // A number reused by a running program that is no copy of this one.
      {"a running stranger",
       QByteArray::number(::getpid()) + "\nLotscope\n" + QSysInfo::machineHostName().toUtf8() + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString lock = dir.filePath(app::kLockFileName);
    writeFile(lock, c.content);
    Copy first(dir.path());
    ASSERT_TRUE(first.waitFor("swept")) << first.output().toStdString();
    EXPECT_FALSE(first.output().contains("message"));
    EXPECT_TRUE(fileBytes(lock).startsWith(QByteArray::number(first.pid()) + '\n'));
    Copy second(dir.path());
    ASSERT_TRUE(second.finished());
    EXPECT_EQ(second.output(), "message 64 Lotscope は既に起動しています。\n");
    EXPECT_TRUE(first.running());
  }
}

// What stands at the lock's name decides: a folder stops the start with a
// message naming it, changing nothing; a link that leads nowhere, or to a
// file, is no copy's lock: it is replaced and the start goes ahead.
TEST(Start, WhatStandsAtTheLocksName) {
  const struct {
    const char* what;
    void (*make)(const QString& lock, const QString& folder);
    bool starts;
  } cases[] = {
      {"a folder", [](const QString& lock, const QString&) { QDir().mkdir(lock); }, false},
      {"a dangling link",
       [](const QString& lock, const QString& folder) { QFile::link(folder + "/gone", lock); }, true},
      {"a link to a file",
       [](const QString& lock, const QString& folder) {
         writeFile(folder + "/other", "kept");
         QFile::link(folder + "/other", lock);
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString lock = dir.filePath(app::kLockFileName);
    c.make(lock, dir.path());
    Copy copy(dir.path());
    if (!c.starts) {
      ASSERT_TRUE(copy.finished());
      EXPECT_EQ(copy.exitCode(), 0);
      EXPECT_TRUE(copy.output().startsWith("message 16 ロックファイル " + lock.toUtf8() + " がフォルダ"))
          << copy.output().toStdString();
      EXPECT_FALSE(copy.output().contains("running"));
      EXPECT_TRUE(QFileInfo(lock).isDir());
      continue;
    }
    ASSERT_TRUE(copy.waitFor("swept")) << copy.output().toStdString();
    EXPECT_FALSE(copy.output().contains("message"));
    const QFileInfo fi(lock);
    EXPECT_FALSE(fi.isSymLink());
    EXPECT_TRUE(fileBytes(lock).startsWith(QByteArray::number(copy.pid()) + '\n'));
    if (QFile::exists(dir.filePath("other"))) {
      EXPECT_EQ(fileBytes(dir.filePath("other")), "kept");
    }
    Copy second(dir.path());
    ASSERT_TRUE(second.finished());
    EXPECT_EQ(second.output(), "message 64 Lotscope は既に起動しています。\n");
  }
}

// A copy that has created its lock file but not yet locked it (held up
// there) keeps it: a second copy started meanwhile does not take it over,
// and ends once the first holds it.
TEST(Start, ALockFileBeingCreatedIsNotTakenOver) {
  QTemporaryDir dir;
  Copy first(dir.path(), false, 1500);
  ASSERT_TRUE(first.waitFor("created")) << first.output().toStdString();
  Copy second(dir.path());
  ASSERT_TRUE(second.finished());
  EXPECT_EQ(second.output(), "message 64 Lotscope は既に起動しています。\n");
  ASSERT_TRUE(first.waitFor("swept")) << first.output().toStdString();
  EXPECT_FALSE(first.output().contains("message"));
  EXPECT_TRUE(fileBytes(dir.filePath(app::kLockFileName)).startsWith(QByteArray::number(first.pid()) + '\n'));
}

// A read-only folder holding a killed copy's lock starts, without a lock,
// as one without it does; a running copy's lock still blocks there.
TEST(Start, AReadOnlyFolderWithAKilledCopysLockStartsAndARunningCopyStillBlocks) {
  const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
  const auto writable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
  QTemporaryDir dir;
  const QString lock = dir.filePath(app::kLockFileName);
  {
    Copy killed(dir.path());
    ASSERT_TRUE(killed.waitFor("swept")) << killed.output().toStdString();
    killed.kill();
  }
  ASSERT_TRUE(QFile::exists(lock));
  const QByteArray left = fileBytes(lock);
  ASSERT_TRUE(QFile::setPermissions(dir.path(), readOnly));
  {
    Copy copy(dir.path(), ::geteuid() == 0);
    EXPECT_TRUE(copy.waitFor("swept")) << copy.output().toStdString();
    EXPECT_FALSE(copy.output().contains("message"));
    EXPECT_EQ(fileBytes(lock), left);
  }

  // A running copy, then the folder made read-only.
  ASSERT_TRUE(QFile::setPermissions(dir.path(), writable));
  Copy running(dir.path());
  ASSERT_TRUE(running.waitFor("swept")) << running.output().toStdString();
  ASSERT_TRUE(QFile::setPermissions(dir.path(), readOnly));
  Copy second(dir.path(), ::geteuid() == 0);
  EXPECT_TRUE(second.finished());
  EXPECT_EQ(second.output(), "message 64 Lotscope は既に起動しています。\n");
  EXPECT_TRUE(running.running());
  QFile::setPermissions(dir.path(), writable);
}

// The start removes the staged files of an earlier run by their exact forms
// and nothing else: not a moved-aside picture, not a backup or another
// program's temporary file.
TEST(Start, LeftoversOfAnEarlierRunAreRemoved) {
  QTemporaryDir dir;
  const QStringList leftovers = {
      ".ZQ512000123.Jpg.new-AbCdEf",           ".ZQ.12.Jpg.new-a1b2c3",
      ".ZQ5_12.0a1b2c3d000009.Jpg.new-XyZ789", ".ZQ第５回ロット_1.Jpg.new-QwErTy",
      ".ZQData.vsg.tmp-lotscope-AbC123",       ".TITL.DAT.tmp-lotscope-zzzzzz",
      ".hyou.vsg.tmp-lotscope-000000",
  };
  const QStringList kept = {
      ".ZQ512000123.Jpg.old-AbCdEf",  // may be a stored estimate's only picture
      "ZQ512000123.Jpg",
      "ZQData.vsg",
      "ZQData.vsg.bak",
      "ZQData.vsg.AbC123",
      ".ZQData.vsg.AbC123",
      ".ZQ512000123.Jpg.new-AbCdE",
      ".ZQ512.Jpg.new-AbCdEfG",
      "ZQ512.Jpg.new-AbCdEf",
      ".ZQ512.jpg.new-AbCdEf",
      ".other.Jpg.new-AbCdEf",
      ".ZQData.vsg.tmp-lotscope-AbC12",
  };
  for (const QString& name : leftovers + kept) writeFile(dir.filePath(name), "x");
  testing_support::runSqlScript(dir.filePath("ZQD97.db"), testing_support::schemaText("ZQD97"));
  ASSERT_TRUE(QDir(dir.path()).mkdir(".hyou.vsg.tmp-lotscope-folder"));  // a folder: not ours

  Copy copy(dir.path());
  ASSERT_TRUE(copy.waitFor("swept")) << copy.output().toStdString();
  QStringList expected = kept;
  expected << app::kLockFileName << "ZQD97.db";
  expected.sort();
  QStringList files = filesIn(dir.path());
  files.sort();
  EXPECT_EQ(files, expected);
  EXPECT_TRUE(QDir(dir.filePath(".hyou.vsg.tmp-lotscope-folder")).exists());
}

// One save of a new estimate in a process of its own, killed at `step`
// ("" runs to the end), its picture in `colour`; its output.
QByteArray saveKilledAt(const QString& folder, int number, const char* kai, const char* no, const char* step,
                        const QColor& colour = Qt::darkCyan) {
  QProcess p;
  p.start(QStringLiteral(LOTSCOPE_SAVE_PROBE), {folder, QString::number(number), QString::fromUtf8(kai),
                                                QString::fromUtf8(no), step, colour.name()});
  EXPECT_TRUE(p.waitForFinished(30000));
  return p.readAllStandardOutput();
}

// A save killed at any step, again and again: once the next start has
// swept, every stored estimate's picture exists with the content it was
// saved with, also where a file of its name stood already (an estimate
// deleted, its number and lot used again), and no file is left but the
// databases and the pictures that stored estimates name; a new estimate is
// stored only when its commit went through.
TEST(Start, ASaveKilledAtAnyStepLeavesEveryStoredPictureAndNoOther) {
  const struct {
    const char* step;
    bool stored;
  } cases[] = {{"staged", false}, {"rows", false}, {"committed", true}, {"placed", true}, {"", true}};
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string("round ") + std::to_string(round) + ", step " + c.step);
      testing_support::TempProgramDir dir;
      const QString db = dir.createDatabase("ZQD97");
      ASSERT_EQ(saveKilledAt(dir.path(), 1, "512", "123", ""), "saved\n");
      // Estimate 4 stored with its picture, then deleted: its picture stays.
      ASSERT_EQ(saveKilledAt(dir.path(), 4, "700", "9", "", Qt::red), "saved\n");
      {
        db::Database d(db);
        d.exec("DELETE FROM \"ZQ見積\" WHERE \"ID\" = 4");
      }
      // A new lot, the stored estimate's lot again, and the deleted
      // estimate's number and lot again, each killed there.
      saveKilledAt(dir.path(), 2, "600", "7", c.step, Qt::blue);
      saveKilledAt(dir.path(), 3, "512", "123", c.step, Qt::green);
      saveKilledAt(dir.path(), 4, "700", "9", c.step, Qt::yellow);
      {
        Copy next(dir.path());
        ASSERT_TRUE(next.waitFor("swept")) << next.output().toStdString();
      }

      const QMap<int, QColor> colours = {{1, Qt::darkCyan}, {2, Qt::blue}, {3, Qt::green}, {4, Qt::yellow}};
      QStringList named;
      QList<int> ids;
      {
        db::Database d(db);
        db::Statement st = d.prepare("SELECT \"ID\", \"画像ファイル名\" FROM \"ZQ見積\" ORDER BY \"ID\"");
        while (st.step()) {
          ids << st.value(0).toText().toInt();
          named << QFileInfo(st.value(1).toText()).fileName();
        }
      }
      EXPECT_EQ(ids, c.stored ? QList<int>({1, 2, 3, 4}) : QList<int>({1}));
      for (int i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        const QImage pic = picture::load(dir.file(named[i]));
        ASSERT_FALSE(pic.isNull()) << "a stored estimate without its picture: " << named[i].toStdString();
        EXPECT_EQ(pic.pixelColor(1, 1), colours[ids[i]]);
      }
      for (const QString& f : filesIn(dir.path())) {
        if (f.startsWith("ZQD97.db") || f == app::kLockFileName) continue;
        // The deleted estimate's picture stays when nothing took its place.
        if (!c.stored && f == "ZQ700000009.4.Jpg") continue;
        EXPECT_TRUE(named.contains(f)) << "a picture no estimate names: " << f.toStdString();
      }
    }
  }
}

// The start also removes the cookie writer's temporary files that a killed
// run left in the browser's profile folder, once they are old enough not to
// be another copy's file in the writing; nothing else there.
TEST(Start, TheCookieWritersLeftoversAreRemoved) {
  const QString browser = qEnvironmentVariable("XDG_DATA_HOME") + "/lotscope/browser";
  ASSERT_TRUE(browser.startsWith(QDir::tempPath()));  // the tests' own home
  ASSERT_TRUE(QDir().mkpath(browser));
  const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-2 * app::kCookieLeftoverAgeSeconds);
  const QStringList leftovers = {".cookies.txt.tmp-lotscope-AbC123", ".cookies.txt.tmp-lotscope-000000"};
  const QStringList kept = {"cookies.txt", ".cookies.txt.tmp-lotscope-AbC12", ".Cookies.tmp-lotscope-AbC123",
                            ".other.txt.tmp-lotscope-AbC123", "cookies.txt.tmp-lotscope-AbC123"};
  for (const QString& name : leftovers + kept) {
    writeFile(browser + "/" + name, "x");
    QFile f(browser + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
  }
  const QString young = ".cookies.txt.tmp-lotscope-XyZ789";  // being written by another copy
  writeFile(browser + "/" + young, "x");

  QTemporaryDir dir;
  Copy copy(dir.path());
  ASSERT_TRUE(copy.waitFor("swept")) << copy.output().toStdString();
  QStringList expected = kept;
  expected << young;
  expected.sort();
  // Of the files written here (the browser of an earlier test may have
  // left its own profile files in the folder).
  QStringList present;
  for (const QString& name : filesIn(browser))
    if ((leftovers + kept).contains(name) || name == young) present << name;
  EXPECT_EQ(present, expected);
  QDir(browser).removeRecursively();
}

// "--data-folder DIR" sets the program folder, made absolute; a missing or
// wrong folder is refused and changes nothing.
TEST(Start, TheDataFolderOption) {
  testing_support::TempProgramDir before;
  QTemporaryDir data;
  ASSERT_TRUE(QDir(data.path()).mkdir("データ"));
  const QString full = data.path() + "/データ";
  const QString old = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(data.path()));
  const struct {
    QStringList args;
    bool ok;
    QString folder;
  } cases[] = {
      {{"lotscope"}, true, before.path()},
      {{"lotscope", "--data-folder", full}, true, full},
      {{"lotscope", "--data-folder=" + full + "/"}, true, full},
      {{"lotscope", "--data-folder", "データ"}, true, full},
      {{"lotscope", "--data-folder"}, false, before.path()},
      {{"lotscope", "--data-folder", full + "/none"}, false, before.path()},
      {{"lotscope", "--data-folder="}, false, before.path()},
      // A folder that a move fills and has not finished.
      {{"lotscope", "--data-folder", full + "/half"}, false, before.path()},
  };
  ASSERT_TRUE(QDir().mkpath(full + "/half"));
  writeFile(full + "/half/" + datafolder::kMoveMarker, "moving");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    progdir::setFolder(before.path());
    testing::internal::CaptureStderr();
    EXPECT_EQ(app::useDataFolderOption(c.args), c.ok);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.empty(), c.ok) << err;
    EXPECT_EQ(progdir::folder(), c.folder);
  }
  // The refusal of the half-filled folder names it, in the program's words.
  QString refusal;
  EXPECT_FALSE(app::useDataFolderOption({"lotscope", "--data-folder", full + "/half"}, &refusal));
  EXPECT_TRUE(refusal.contains(full + "/half")) << refusal.toStdString();
  EXPECT_TRUE(refusal.contains("移動が終わっていません")) << refusal.toStdString();
  QDir::setCurrent(old);
}

// The same rule in this process: the count removed, and a second sweep
// finds nothing.
TEST(Start, RemovingLeftoversTwiceFindsNothingTheSecondTime) {
  QTemporaryDir dir;
  writeFile(dir.filePath(".ZQ1.Jpg.new-AbCdEf"), "x");
  writeFile(dir.filePath(".ZQ1.Jpg.old-AbCdEf"), "x");
  EXPECT_EQ(app::removeLeftovers(dir.path()), 1);
  EXPECT_EQ(app::removeLeftovers(dir.path()), 0);
  EXPECT_EQ(filesIn(dir.path()), QStringList{".ZQ1.Jpg.old-AbCdEf"});
}

// A staged picture that a stored estimate names (by its file name: the
// stored path may name an earlier folder) takes its place, over a file of
// that name; of two for one name the newest; the rest is removed. While the
// estimates cannot be read, every staged picture stays.
TEST(Start, StagedPicturesThatStoredEstimatesNameArePlaced) {
  QTemporaryDir dir;
  testing_support::runSqlScript(dir.filePath("ZQD97.db"), testing_support::schemaText("ZQD97"));
  {
    db::Database d(dir.filePath("ZQD97.db"));
    const QStringList stored = {dir.filePath("ZQ1.1.Jpg"), dir.filePath("ZQ2.2.Jpg"), "/old/place/ZQ3.3.Jpg",
                                dir.filePath("ZQ4.4.Jpg")};
    for (int i = 0; i < stored.size(); ++i)
      d.exec("INSERT INTO \"ZQ見積\" (\"ID\", \"画像ファイル名\") VALUES (?1, ?2)",
             {vb::Variant(i + 1), vb::Variant(stored[i])});
  }
  const QDateTime now = QDateTime::currentDateTime();
  const struct {
    QString name;
    QByteArray content;
    int ageSeconds;
  } files[] = {
      {".ZQ1.1.Jpg.new-AbCdEf", "one", 0},  // nothing stands there
      {"ZQ2.2.Jpg", "a deleted estimate's", 60},     {".ZQ2.2.Jpg.new-AbCdEf", "two", 0},  // replaces it
      {".ZQ3.3.Jpg.new-AbCdEf", "three", 0},  // named by an old path
      {".ZQ4.4.Jpg.new-older1", "four, older", 30},  {".ZQ4.4.Jpg.new-newer1", "four", 0},
      {".ZQ5.5.Jpg.new-AbCdEf", "no estimate's", 0},
  };
  for (const auto& f : files) {
    writeFile(dir.filePath(f.name), f.content);
    QFile file(dir.filePath(f.name));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(now.addSecs(-f.ageSeconds), QFileDevice::FileModificationTime));
  }
  QStringList synced;
  safefile::setFolderSyncHook([&](const QString& folder) { synced << folder; });
  EXPECT_EQ(app::removeLeftovers(dir.path()), 2);
  safefile::setFolderSyncHook({});
  EXPECT_EQ(synced, QStringList{dir.path()});
  EXPECT_EQ(filesIn(dir.path()),
            QStringList({"ZQ1.1.Jpg", "ZQ2.2.Jpg", "ZQ3.3.Jpg", "ZQ4.4.Jpg", "ZQD97.db"}));
  EXPECT_EQ(fileBytes(dir.filePath("ZQ1.1.Jpg")), "one");
  EXPECT_EQ(fileBytes(dir.filePath("ZQ2.2.Jpg")), "two");
  EXPECT_EQ(fileBytes(dir.filePath("ZQ3.3.Jpg")), "three");
  EXPECT_EQ(fileBytes(dir.filePath("ZQ4.4.Jpg")), "four");

  // A database that cannot be read: nothing staged is removed.
  QTemporaryDir broken;
  writeFile(broken.filePath("ZQD97.db"), "not a database");
  writeFile(broken.filePath(".ZQ1.1.Jpg.new-AbCdEf"), "one");
  writeFile(broken.filePath(".ZQData.vsg.tmp-lotscope-AbC123"), "half");
  EXPECT_EQ(app::removeLeftovers(broken.path()), 1);
  EXPECT_EQ(filesIn(broken.path()), QStringList({".ZQ1.1.Jpg.new-AbCdEf", "ZQD97.db"}));
}


// A lock file that nothing holds and that was written longer ago than the
// settle time is taken without a single round of waiting, empty or not; a
// young one is looked at again until it is older, then taken.
TEST(Start, AnOldLockThatNothingHoldsIsTakenWithoutWaiting) {
  const struct {
    const char* what;
    QByteArray content;
    int ageSeconds;
    bool waits;
  } cases[] = {
      {"empty, an hour old", "", 3600, false},
      {"a stranger's, an hour old", "1\nLotscope\nelsewhere\n", 3600, false},
      {"empty, just written", "", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString lock = dir.filePath(app::kLockFileName);
    writeFile(lock, c.content);
    QFile file(lock);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-c.ageSeconds),
                                 QFileDevice::FileModificationTime));
    file.close();
    int rounds = 0;
    datafolder::setRoundHook([&] { ++rounds; });
    EXPECT_EQ(datafolder::takeProgramLock(dir.path()), datafolder::Lock::Taken);
    datafolder::setRoundHook({});
    EXPECT_EQ(rounds > 0, c.waits) << rounds;
    EXPECT_TRUE(fileBytes(lock).startsWith(QByteArray::number(::getpid()) + '\n'));
    datafolder::releaseProgramLock();
    EXPECT_FALSE(QFile::exists(lock));
  }
}

// A save killed before its commit left its picture staged; the estimate is
// saved again with a new picture: the next start keeps the new one, since
// the save first removed every staged file of its target. Other targets'
// staged pictures are not its to remove.
TEST(Start, AStoredEstimateKeepsItsNewerPictureOverAnOlderStagedOne) {
  testing_support::TempProgramDir dir;
  dir.createDatabase("ZQD97");
  const QString target = ZQSave::GetGazouFName(1);
  const QFileInfo t(target);
  ASSERT_EQ(t.path(), dir.path());
  const QString stale = dir.file("." + t.fileName() + ".new-AbCdEf");
  const QString another = dir.file(".ZQ9.9.Jpg.new-AbCdEf");
  writeFile(stale, "an unsaved picture");
  writeFile(another, "another's");
  {
    db::Database d(dir.file("ZQD97.db"));
    d.exec("INSERT INTO \"ZQ見積\" (\"ID\", \"画像ファイル名\") VALUES (1, ?1)", {vb::Variant(target)});
  }
  QImage picture(8, 6, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(ZQSave::SaveGazou(picture, 1));
  EXPECT_FALSE(QFile::exists(stale));
  EXPECT_TRUE(QFile::exists(another));
  app::removeLeftovers(dir.path());
  EXPECT_EQ(picture::load(target).pixelColor(1, 1), QColor(Qt::blue));
}


// The start scripts/run.sh makes, on a dealer's folder made before an update
// (ZQD97.db lacks D区分): read-only, the program starts and says once that
// the update waits, naming the folder; writable, it starts without a word
// with the table added. Root writes anywhere, so as root the read-only
// start runs as another user.
TEST(Start, AnOlderDealerFolderStartsReadOnlyTooAndSaysOnceThatTheUpdateWaits) {
  QTemporaryDir root;
  const QString data = root.filePath("data");
  ASSERT_TRUE(QDir().mkpath(data));
  for (const char* name : {"ZQD97", "Tovra", "Zei", "ZQdata", "ZQdataM"})
    testing_support::runSqlScript(data + "/" + QString::fromLatin1(name) + ".db", testing_support::schemaText(name));
  {
    db::Database d(data + "/ZQD97.db");
    d.exec("DROP TABLE \"D区分\"");
  }
  const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                        QFile::ReadOther | QFile::ExeOther;
  ASSERT_TRUE(QFile::setPermissions(root.path(), readOnly | QFile::WriteOwner));
  ASSERT_TRUE(QFile::setPermissions(data, readOnly));
  const QByteArray home = qgetenv("LOTSCOPE_HOME");
  qputenv("LOTSCOPE_HOME", data.toUtf8());
  {
    Copy copy("--dealer-folder", ::geteuid() == 0);
    ASSERT_TRUE(copy.waitFor("swept")) << copy.output().toStdString();
    EXPECT_EQ(copy.output().count("message"), 1) << copy.output().toStdString();
    EXPECT_TRUE(copy.output().startsWith("message 64 データフォルダー " + data.toUtf8() + " に書き込めない"))
        << copy.output().toStdString();
    EXPECT_TRUE(copy.output().contains("待ちます"));
  }
  ASSERT_TRUE(QFile::setPermissions(data, readOnly | QFile::WriteOwner));
  {
    Copy copy("--dealer-folder");
    ASSERT_TRUE(copy.waitFor("swept")) << copy.output().toStdString();
    EXPECT_FALSE(copy.output().contains("message")) << copy.output().toStdString();
  }
  if (home.isNull())
    qunsetenv("LOTSCOPE_HOME");
  else
    qputenv("LOTSCOPE_HOME", home);
  db::Database d(data + "/ZQD97.db");
  EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'D区分'").toText(), "1");
}


// A set-up that takes long (here the databases of a new folder, each step
// held up) shows a progress window naming the folder, then the program
// starts on the folder.
TEST(Start, ALongSetUpShowsAProgressWindow) {
  QTemporaryDir root;
  const QString data = root.filePath("data");
  qputenv("LOTSCOPE_HOME", data.toUtf8());
  qputenv("LOTSCOPE_PROBE_STEP_DELAY_MS", "300");
  Copy copy("--dealer-folder");
  qunsetenv("LOTSCOPE_PROBE_STEP_DELAY_MS");
  qunsetenv("LOTSCOPE_HOME");
  ASSERT_TRUE(copy.waitFor("swept", 120000)) << copy.output().toStdString();
  EXPECT_TRUE(copy.output().startsWith("progress データフォルダー " + data.toUtf8() + " を準備しています"))
      << copy.output().toStdString();
  EXPECT_FALSE(copy.output().contains("message")) << copy.output().toStdString();
  for (const char* name : {"ZQD97.db", "Tovra.db", "Zei.db", "ZQdata.db", "ZQdataM.db"})
    EXPECT_TRUE(QFileInfo(data + "/" + name).isFile()) << name;
}


// A folder that needs the update while a copy runs on it: no update (the
// running copy's files stay as they are); the set-up ends well, and a full
// start says that Lotscope runs already. Once the copy ended, the next
// start updates.
TEST(Start, NoUpdateWhileACopyRunsOnTheFolder) {
  QTemporaryDir root;
  const QString data = root.filePath("data");
  ASSERT_TRUE(QDir().mkpath(data));
  datafolder::Report made;
  ASSERT_TRUE(datafolder::setupDatabases(data, datafolder::shippedSchemas(), made));
  {
    db::Database d(data + "/ZQD97.db");
    d.exec("DROP TABLE \"D区分\"");
  }
  const auto hasTable = [&] {
    db::Database d(data + "/ZQD97.db");
    return d.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'D区分'").toText() == "1";
  };
  Copy running(data);
  ASSERT_TRUE(running.waitFor("swept")) << running.output().toStdString();

  datafolder::Report prepared;
  EXPECT_TRUE(datafolder::setupDatabases(data, datafolder::shippedSchemas(), prepared));
  EXPECT_TRUE(prepared.notes.isEmpty()) << prepared.notes.join('\n').toStdString();
  EXPECT_FALSE(hasTable());
  qputenv("LOTSCOPE_HOME", data.toUtf8());
  {
    Copy second("--dealer-folder");
    ASSERT_TRUE(second.finished());
    EXPECT_EQ(second.output(), "message 64 Lotscope は既に起動しています。\n");
  }
  EXPECT_FALSE(hasTable());

  running.kill();
  {
    Copy next("--dealer-folder");
    ASSERT_TRUE(next.waitFor("swept")) << next.output().toStdString();
    EXPECT_FALSE(next.output().contains("message")) << next.output().toStdString();
  }
  qunsetenv("LOTSCOPE_HOME");
  EXPECT_TRUE(hasTable());
}

}  // namespace
