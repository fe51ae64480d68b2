// Replacing a file whole, also when the disk refuses part of the write.
#include "platform/grid.h"
#include "platform/safefile.h"
#include "platform/sjis.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using testing_support::expectFailedWritesKeepTheOldFile;
using testing_support::fileBytes;
using testing_support::writeFile;

namespace {

using testing_support::fileMode;

QStringList entries(const QTemporaryDir& dir) {
  return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

TEST(SafeFile, ReplacesWholeAndKeepsThePermissions) {
  QTemporaryDir dir;
  const QString path = dir.filePath("hyou.vsg");
  // A new file gets the usual permissions of a new file.
  const mode_t mask = ::umask(027);
  const bool written = safefile::write(path, "first");
  ::umask(mask);
  ASSERT_TRUE(written);
  EXPECT_EQ(fileBytes(path), "first");
  EXPECT_EQ(fileMode(path), 0640u);

  // A replaced file keeps its own, wider or narrower.
  for (const unsigned mode : {0644u, 0600u, 0660u}) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    ASSERT_TRUE(safefile::write(path, QByteArray(100000, 'x')));
    EXPECT_EQ(fileBytes(path), QByteArray(100000, 'x'));
    EXPECT_EQ(fileMode(path), mode);
  }

  // Given permissions win over the old file's.
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
  ASSERT_TRUE(safefile::write(path, "", nullptr, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  EXPECT_EQ(fileMode(path), 0600u);
  EXPECT_EQ(fileBytes(path), "");
  EXPECT_EQ(entries(dir), QStringList{"hyou.vsg"});
}

// A full disk refuses the write part way, or at the first byte: the old file
// stays byte for byte, with its permissions, and no temporary file is left.
TEST(SafeFile, AWriteTheDiskRefusesLeavesTheOldFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("ZQData.vsg");
  writeFile(path, "old content of the file\r\n");
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
  QString cause;
  expectFailedWritesKeepTheOldFile(path,
                                   [&] { return safefile::write(path, QByteArray(200000, 'n'), &cause); });
  EXPECT_FALSE(cause.isEmpty());
  // The same through the text and grid writers.
  expectFailedWritesKeepTheOldFile(path, [&] { return sjis::writeTextFile(path, "新しい内容"); });
  grid::GridModel m;
  m.setSize(2, 3);
  m.setText(1, 1, "新");
  expectFailedWritesKeepTheOldFile(path, [&] { return grid::saveGrid(m, path); });
  EXPECT_EQ(fileMode(path), 0640u);
}

TEST(SafeFile, RefusesWhatItMustNotReplace) {
  QTemporaryDir dir;
  QString cause;
  // A folder stays a folder.
  ASSERT_TRUE(QDir(dir.path()).mkdir("TITL.DAT"));
  EXPECT_FALSE(safefile::write(dir.filePath("TITL.DAT"), "x", &cause));
  EXPECT_FALSE(cause.isEmpty());
  EXPECT_TRUE(QFileInfo(dir.filePath("TITL.DAT")).isDir());
  // A missing folder is not made.
  EXPECT_FALSE(safefile::write(dir.filePath("missing/x.txt"), "x"));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
  // A folder that cannot be written keeps its file (not for root, who may
  // write anywhere).
  if (::geteuid() != 0) {
    const QString sub = dir.filePath("ro");
    ASSERT_TRUE(QDir().mkdir(sub));
    writeFile(sub + "/a.txt", "old");
    ASSERT_EQ(::chmod(QFile::encodeName(sub).constData(), 0555), 0);
    EXPECT_FALSE(safefile::write(sub + "/a.txt", "new"));
    EXPECT_EQ(fileBytes(sub + "/a.txt"), "old");
    ::chmod(QFile::encodeName(sub).constData(), 0755);
  }
  EXPECT_EQ(entries(dir), QStringList{"TITL.DAT"});
}

// The temporary names have one form of their own, which the start-up sweep
// tells apart from every other name.
TEST(SafeFile, TemporaryNamesHaveTheirOwnForm) {
  const QString t = safefile::temporaryName("/some/folder/ZQData.vsg");
  EXPECT_TRUE(t.startsWith("/some/folder/.ZQData.vsg.tmp-lotscope-")) << t.toStdString();
  EXPECT_EQ(t.size(), QString("/some/folder/.ZQData.vsg.tmp-lotscope-").size() + 6);
  EXPECT_TRUE(safefile::isTemporaryName(QFileInfo(t).fileName()));
  EXPECT_EQ(safefile::temporaryName("/f/hyou.vsg", true), "/f/.hyou.vsg.tmp-lotscope-XXXXXX");
  // What QTemporaryFile makes of the placeholder has the form too.
  QTemporaryDir dir;
  QTemporaryFile qt(safefile::temporaryName(dir.filePath("DATA.xlsx"), true));
  ASSERT_TRUE(qt.open());
  EXPECT_TRUE(safefile::isTemporaryName(QFileInfo(qt.fileName()).fileName())) << qt.fileName().toStdString();

  const struct {
    const char* name;
    bool ours;
  } cases[] = {
      {".ZQData.vsg.tmp-lotscope-a1B2c3", true},
      {".TITL.DAT.tmp-lotscope-ZZZZZZ", true},
      {".名前.txt.tmp-lotscope-000000", true},
      {"ZQData.vsg.tmp-lotscope-a1B2c3", false},    // no leading point
      {".ZQData.vsg.tmp-lotscope-a1B2c", false},    // five characters
      {".ZQData.vsg.tmp-lotscope-a1B2c3d", false},  // seven
      {".ZQData.vsg.tmp-lotscope-a1B2c_", false},
      {".tmp-lotscope-a1B2c3", false},  // no file name
      {".ZQData.vsg.a1B2c3", false},    // another program's form
      {"ZQData.vsg.bak", false},
      {"ZQData.vsg.tmp", false},
      {".ZQ512.Jpg.new-a1B2c3", false},
      {".ZQData.vsg.tmp-lotscope-a1B2c3\n", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(safefile::isTemporaryName(QString::fromUtf8(c.name)), c.ours) << c.name;
}

TEST(SafeFile, SyncTellsAMissingFile) {
  QTemporaryDir dir;
  writeFile(dir.filePath("a"), "x");
  EXPECT_TRUE(safefile::sync(dir.filePath("a")));
  QString cause;
  EXPECT_FALSE(safefile::sync(dir.filePath("missing"), &cause));
  EXPECT_FALSE(cause.isEmpty());
}

}  // namespace
