// The list's files: the name-list file TEMP.DAT with its company-form marks,
// and the hand-off files TITL.DAT and hyou.vsg read back.
#include "masters/ListHandOff.h"
#include "masters/TempDatOut.h"
#include "masters/ZQ一覧表.h"
#include "platform/progdir.h"
#include "platform/sjis.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

using testing_support::fileBytes;
using testing_support::MsgBoxRecorder;
using testing_support::TempProgramDir;
using testing_support::writeFile;

TEST(TempDatMarks, ShortenedAsTheListDoes) {
  struct Case {
    const char* name;
    const char* shortened;
    const char* kept;
  };
  const Case cases[] = {
      {"(有)サンプル", "㈲サンプル", "サンプル"},
      {"（有）サンプル", "㈲サンプル", "サンプル"},
      {"サンプル商会（株）", "サンプル商会㈱", "サンプル商会"},
      {"(株)サンプル", "㈱サンプル", "サンプル"},
      // Both kinds: the "有" rules alone.
      {"(株)サンプル(有)", "(株)サンプル㈲", "(株)サンプル"},
      // A mark inside the name: the last three characters go, whatever they are.
      {"ab(有)cd", "ab(有㈲", "ab(有"},
      {"（株）", "㈱", ""},
      {"見本太郎", "見本太郎", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const TempDatOut::Shortened s = TempDatOut::shortenMark(QString::fromUtf8(c.name));
    EXPECT_EQ(s.name, QString::fromUtf8(c.shortened)) << c.name;
    EXPECT_EQ(s.kept, QString::fromUtf8(c.kept)) << c.name;
  }
}

class TempDat : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd_.path()));
    g_.setSize(1, ZQ一覧表::kCols);
    g_.setFixedRows(1);
  }
  void TearDown() override { QDir::setCurrent(old_); }
  void row(const QString& name, const QString& listing, const QString& maker) {
    std::vector<QString> cells(ZQ一覧表::kCols);
    cells[5] = name;
    cells[6] = listing;
    cells[7] = maker;
    g_.addRow(std::move(cells));
  }
  QTemporaryDir cwd_;
  QString old_;
  grid::GridModel g_;
  MsgBoxRecorder boxes_;
};

TEST_F(TempDat, OneQuotedLinePerNamedRowInTheCurrentDirectory) {
  row(" (株)サンプル ", " 56 ", "メーカーＡ");
  row("見本太郎", "7", "");    // no maker: no line
  row("", "8", "メーカーＢ");  // no name: no line
  row("見本\"花子\"", "9", "メーカーＣ");
  EXPECT_EQ(TempDatOut::TempDatOut(g_), 2);
  const QString path = QDir(cwd_.path()).filePath("TEMP.DAT");
  EXPECT_EQ(TempDatOut::path(), path);
  EXPECT_EQ(fileBytes(path), sjis::toSjis("\"56\",\"メーカーＡ\",\"\",\"\",\"㈱サンプル\"\r\n"
                                          "\"9\",\"メーカーＣ\",\"\",\"\",\"見本\"\"花子\"\"\"\r\n"));
  EXPECT_EQ(TempDatOut::TempDatOut2(g_), 2);
  EXPECT_EQ(fileBytes(path), sjis::toSjis("\"56\",\"メーカーＡ\",\"\",\"サンプル\",\"㈱サンプル\"\r\n"
                                          "\"9\",\"メーカーＣ\",\"\",\"\",\"見本\"\"花子\"\"\"\r\n"));
  EXPECT_TRUE(fileBytes(path).contains("\x87\x8A"));  // ㈱ in Shift-JIS
  EXPECT_TRUE(boxes_.calls.empty());
}

TEST_F(TempDat, TheEmptyListGivesAnEmptyFileAndTheMessage) {
  g_.setRows(2);  // the list of an empty database: one empty row
  EXPECT_EQ(TempDatOut::TempDatOut(g_), 0);
  EXPECT_TRUE(QFile::exists(TempDatOut::path()));
  EXPECT_TRUE(fileBytes(TempDatOut::path()).isEmpty());
  ASSERT_EQ(boxes_.calls.size(), 1u);
  EXPECT_EQ(boxes_.calls[0].text, "データがありません！");
  EXPECT_EQ(boxes_.calls[0].icon, ui::vbCritical);
}

// A TEMP.DAT that cannot be written is an error for the caller, not a
// silent success; an earlier file stays whole.
TEST_F(TempDat, AFileThatCannotBeWrittenIsAnError) {
  row("見本太郎", "1", "メーカーＡ");
  ASSERT_TRUE(QDir(cwd_.path()).mkdir("TEMP.DAT"));
  EXPECT_THROW(TempDatOut::TempDatOut(g_), std::runtime_error);
  EXPECT_TRUE(QFileInfo(TempDatOut::path()).isDir());
  EXPECT_TRUE(boxes_.calls.empty());
}

// On a full disk TEMP.DAT keeps its old content and the caller is told.
TEST_F(TempDat, AFullDiskLeavesTheOldFileAndIsAnError) {
  row("見本太郎", "1", "メーカーＡ");
  writeFile(TempDatOut::path(), "\"old\",\"line\"\r\n");
  testing_support::expectFailedWritesKeepTheOldFile(TempDatOut::path(), [&] {
    try {
      TempDatOut::TempDatOut2(g_);
    } catch (const std::runtime_error&) {
      return false;
    }
    return true;
  });
  EXPECT_TRUE(boxes_.calls.empty());
}

// On a full disk the hand-off files keep their old content and the user is
// told which file could not be written; the list printer is not shown.
TEST(ListHandOffFiles, AFullDiskLeavesTheOldFilesAndSaysSo) {
  TempProgramDir dir;
  MsgBoxRecorder boxes;
  grid::Grid g;
  ZQ一覧表::FGridSettei(g);
  writeFile(dir.file("TITL.DAT"), "\"old title\"\r\n");
  writeFile(dir.file("hyou.vsg"), "old grid file");
  testing_support::expectFailedWritesKeepTheOldFile(dir.file("TITL.DAT"),
                                                    [&] { return ListHandOff::writeAll(*g.model()); });
  ASSERT_EQ(boxes.calls.size(), 2u);
  for (const ui::MsgBoxCall& c : boxes.calls) {
    // The file by its name and the cause (the size limit stands in for a full disk).
    EXPECT_EQ(c.text,
              "一覧表印刷用のファイルを書き込めませんでした！\r\nTITL.DAT\r\nファイルが大きすぎます。");
    EXPECT_EQ(c.icon, ui::vbCritical);
  }
  EXPECT_EQ(fileBytes(dir.file("hyou.vsg")), "old grid file");
  // Room for the title but not for the grid: the grid file is named.
  boxes.calls.clear();
  {
    testing_support::FileSizeLimit cap(64);
    EXPECT_FALSE(ListHandOff::writeAll(*g.model()));
  }
  EXPECT_EQ(fileBytes(dir.file("TITL.DAT")), sjis::toSjis("\"ZQ登録一覧表\"\r\n"));
  EXPECT_EQ(fileBytes(dir.file("hyou.vsg")), "old grid file");
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text,
            "一覧表印刷用のファイルを書き込めませんでした！\r\nhyou.vsg\r\nファイルが大きすぎます。");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// Each cause in Japanese, the file by its name; the full path goes to
// standard error only.
TEST(ListHandOffFiles, AFailureSaysWhichFileAndWhy) {
  TempProgramDir dir;
  grid::Grid g;
  ZQ一覧表::FGridSettei(g);
  const struct {
    const char* what;
    std::function<void()> prepare, undo;
    const char* shown;
  } cases[] = {
      {"a folder in the way", [&] { QDir(dir.path()).mkdir("hyou.vsg"); },
       [&] { QDir(dir.path()).rmdir("hyou.vsg"); }, "hyou.vsg\r\n同じ名前のフォルダがあります。"},
      {"a missing folder", [&] { progdir::setFolder(dir.file("gone")); },
       [&] { progdir::setFolder(dir.path()); }, "TITL.DAT\r\n保存先のフォルダがありません。"},
      {"a read-only folder", [&] { QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner); },
       [&] { QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); },
       "TITL.DAT\r\n保存先に書き込む権限がありません。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (::geteuid() == 0 && std::string(c.what) == "a read-only folder") continue;  // root writes anyway
    MsgBoxRecorder boxes;
    c.prepare();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ListHandOff::writeAll(*g.model()));
    const std::string err = testing::internal::GetCapturedStderr();
    c.undo();
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text,
              "一覧表印刷用のファイルを書き込めませんでした！\r\n" + QString::fromUtf8(c.shown));
    EXPECT_FALSE(boxes.calls[0].text.contains(dir.path()));
    EXPECT_NE(err.find(dir.path().toStdString()), std::string::npos) << err;
  }
}

TEST(ListHandOffFiles, TitleBytesAndGridReadBack) {
  TempProgramDir dir;
  MsgBoxRecorder boxes;
  EXPECT_FALSE(QFile::exists(dir.file("TITL.DAT")));
  ASSERT_TRUE(ListHandOff::writeTitl(ListHandOff::kTitle()));
  EXPECT_EQ(fileBytes(dir.file("TITL.DAT")), sjis::toSjis("\"ZQ登録一覧表\"\r\n"));

  // The list of an empty database: header and one empty row.
  grid::Grid g;
  ZQ一覧表::FGridSettei(g);
  ASSERT_TRUE(ListHandOff::writeAll(*g.model()));
  grid::GridModel back;
  grid::loadGrid(back, dir.file("hyou.vsg"));
  EXPECT_EQ(back.rows(), 2);
  EXPECT_EQ(back.cols(), 23);
  EXPECT_EQ(back.fixedRows(), 1);
  EXPECT_EQ(back.text(0, 0), "伝票番号");
  EXPECT_EQ(back.text(0, 20), "伝票ID");
  EXPECT_TRUE(back.colHidden(20));
  EXPECT_EQ(back.colWidth(20), 600);
  EXPECT_EQ(back.colWidth(8), 1800);
  // No temporary file is left beside them.
  QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
  files.sort();
  EXPECT_EQ(files, QStringList({"TITL.DAT", "hyou.vsg"}));
  EXPECT_TRUE(boxes.calls.empty());

  // Without a list printer linked in, the user is told so.
  ListHandOff::setPrintAll({});
  ListHandOff::showPrintAll();
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, "一覧表印刷を開けません！");
}

}  // namespace
