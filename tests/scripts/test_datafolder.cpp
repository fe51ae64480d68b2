// scripts/datafolder.sh, which run.sh uses to find the dealer's data
// folder, fill it from the build folder on its first use and bring its
// databases up to date: run on real files in a temporary folder, with the
// environment a dealer's shell would give it.
#include "core/ModuleZQ.h"
#include "platform/picture.h"
#include "platform/progdir.h"
#include "test_support.h"

#include <QCryptographicHash>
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

namespace {

using testing_support::fileBytes;
using testing_support::writeFile;

struct Outcome {
  int exitCode = -1;
  QString out, err;
  // The folder the script names: its last line.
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
  // Runs the script with HOME in the temporary folder and only the given
  // variables of LOTSCOPE_HOME and XDG_DATA_HOME set.
  Outcome run(const QMap<QString, QString>& vars = {}) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("LOTSCOPE_HOME");
    env.remove("XDG_DATA_HOME");
    env.insert("HOME", home());
    for (auto it = vars.begin(); it != vars.end(); ++it) env.insert(it.key(), it.value());
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(tmp_.path());
    p.start("bash", {QStringLiteral(LOTSCOPE_SCRIPTS_DIR) + "/datafolder.sh", oldDir(),
                     QStringLiteral(LOTSCOPE_DATA_DIR)});
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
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
  void fillOldFolder() const {
    QProcess p;
    p.start("bash", {QStringLiteral(LOTSCOPE_SCRIPTS_DIR) + "/dbsetup.sh", QStringLiteral(LOTSCOPE_DATA_DIR),
                     oldDir()});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0);
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    ASSERT_TRUE(picture::save(img, oldDir() + "/ZQ512000123.Jpg"));
    {
      db::Database d(oldDir() + "/ZQD97.db");
      d.exec("INSERT INTO \"ZQ見積\" (\"ID\", \"画像ファイル名\") VALUES (1, ?)",
             {vb::Variant(oldDir() + "/ZQ512000123.Jpg")});
    }
    writeFile(oldDir() + "/ZQData.vsg", "print data");
    writeFile(oldDir() + "/TITL.DAT", "\"title\"\r\n");
    writeFile(oldDir() + "/hyou.vsg", "list grid");
    writeFile(oldDir() + "/.ZQData.vsg.tmp-lotscope-AbC123", "half written");
    writeFile(oldDir() + "/.ZQ1.Jpg.new-AbCdEf", "staged");
    writeFile(oldDir() + "/lotscope", "the executable");
  }
  static QStringList dataSet() {
    QStringList names = shippedDatabases();
    names << "TITL.DAT"
          << "ZQ512000123.Jpg"
          << "ZQData.vsg"
          << "hyou.vsg";
    names.sort();
    return names;
  }

  QTemporaryDir tmp_;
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
  EXPECT_TRUE(first.err.contains("copied 9 files")) << first.err.toStdString();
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
  EXPECT_TRUE(r.err.contains("running")) << r.err.toStdString();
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
  EXPECT_FALSE(r.err.contains("copied")) << r.err.toStdString();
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

}  // namespace
