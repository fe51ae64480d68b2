// The program's start: one running copy per program folder, and the removal
// of an earlier run's leftovers. Each copy is a process of its own.
#include "app/start.h"
#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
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
  explicit Copy(const QString& folder, bool asOther = false) {
    const QString probe = QStringLiteral(LOTSCOPE_START_PROBE);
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
      "ZQD97.db",
  };
  for (const QString& name : leftovers + kept) writeFile(dir.filePath(name), "x");
  ASSERT_TRUE(QDir(dir.path()).mkdir(".hyou.vsg.tmp-lotscope-folder"));  // a folder: not ours

  Copy copy(dir.path());
  ASSERT_TRUE(copy.waitFor("swept")) << copy.output().toStdString();
  QStringList expected = kept;
  expected << app::kLockFileName;
  expected.sort();
  QStringList files = filesIn(dir.path());
  files.sort();
  EXPECT_EQ(files, expected);
  EXPECT_TRUE(QDir(dir.filePath(".hyou.vsg.tmp-lotscope-folder")).exists());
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

}  // namespace
