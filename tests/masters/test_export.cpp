// The grid exporters: the files they write read back byte for byte (text)
// or through the workbook's own parts (unzip).
#include "masters/ModuleCSV.h"
#include "masters/ModuleExcel.h"
#include "masters/frmGage.h"
#include "masters_support.h"
#include "platform/msgbox.h"
#include "platform/sjis.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

using gridexport::Result;
using testing_support::fileBytes;
using testing_support::writeFile;

// One part of a workbook (a zip file), through unzip.
QString part(const QString& xlsx, const QString& name) {
  QProcess p;
  p.start("unzip", {"-p", xlsx, name});
  EXPECT_TRUE(p.waitForFinished(10000));
  EXPECT_EQ(p.exitCode(), 0) << name.toStdString();
  return QString::fromUtf8(p.readAllStandardOutput());
}
int gagesShown() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (dynamic_cast<frmGage*>(w) && w->isVisible()) ++n;
  return n;
}

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::setFileDialogHandler([this](const ui::FileDialogCall& c) {
      dialogs.push_back(c);
      return answer;
    });
    grid.setSize(2, 3);
    const char* cells[2][3] = {{"見本", "a,b", "\"q\""}, {"", "", ""}};
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 3; ++c) grid.setText(r, c, QString::fromUtf8(cells[r][c]));
  }
  void TearDown() override {
    ui::setFileDialogHandler({});
    testing_support::flushEvents();
  }
  gridexport::Outcome text() { return ModuleCSV::puf_CSVWrite(nullptr, grid, grid.cols(), grid.rows()); }
  gridexport::Outcome xlsx() { return ModuleExcel::puf_ExcelWrite(nullptr, grid, grid.cols(), grid.rows()); }
  // Nothing but the expected files in the folder (no temporary left over).
  QStringList files(const QString& sub = QString()) {
    return QDir(dir.path() + sub).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }

  testing_support::TempProgramDir dir;
  testing_support::MsgBoxRecorder boxes;
  std::vector<ui::FileDialogCall> dialogs;
  QString answer;
  grid::GridModel grid;
};

QString createQuestion(const char* name) {
  return QString::fromUtf8(name) + QStringLiteral(" は存在しません。\r\n作成しますか？");
}
QString replaceQuestion(const char* name) {
  return QString::fromUtf8(name) + QStringLiteral(" は既にあります。\r\n置き換えますか？");
}

TEST_F(ExportTest, TextFileHoldsOneQuotedLinePerRowInShiftJis) {
  answer = dir.file("DATA.txt");
  boxes.answers = {ui::vbYes};
  const gridexport::Outcome o = text();
  EXPECT_EQ(o.result, Result::Written);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_TRUE(dialogs[0].save);
  EXPECT_EQ(dialogs[0].filter, "DATA.txt (*.txt);;ALL FILE (*)");
  EXPECT_EQ(dialogs[0].dir, ui::proposedSavePath("DATA.txt"));
  // Commas and quotes inside a cell go out as they stand.
  EXPECT_EQ(fileBytes(answer), sjis::toSjis("\"見本,a,b,\"q\",\"\r\n") + QByteArray("\",,,\"\r\n"));
  EXPECT_EQ(files(), QStringList({"DATA.txt"}));
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, createQuestion("DATA.txt"));
  testing_support::flushEvents();
  EXPECT_EQ(gagesShown(), 0);

  // No rows: an empty file (the one there is replaced after the question).
  grid.setRows(0);
  boxes.answers = {ui::vbYes};
  EXPECT_EQ(text().result, Result::Written);
  ASSERT_EQ(boxes.calls.size(), 2u);
  EXPECT_EQ(boxes.calls[1].text, replaceQuestion("DATA.txt"));
  EXPECT_EQ(fileBytes(answer), QByteArray());
}

// The text export always writes a .txt file, the workbook an .xlsx file:
// only the last extension of the file's own name changes.
TEST_F(ExportTest, OnlyTheLastExtensionChanges) {
  const struct {
    const char* chosen;
    const char* text;
    const char* workbook;
  } cases[] = {{"DATA", "DATA.txt", "DATA.xlsx"},
               {"DATA.csv", "DATA.txt", "DATA.xlsx"},
               {"DATA.TXT", "DATA.TXT", "DATA.xlsx"},
               {"DATA.Txt", "DATA.Txt", "DATA.xlsx"},
               {"report.xls", "report.txt", "report.xlsx"},
               {"report.XLSX", "report.txt", "report.XLSX"},
               {"report.xlsx.bak", "report.xlsx.txt", "report.xlsx.xlsx"},
               {"my.data/x.csv", "my.data/x.txt", "my.data/x.xlsx"},
               {"my.data/x", "my.data/x.txt", "my.data/x.xlsx"},
               {"a.b.c", "a.b.txt", "a.b.xlsx"},
               {"dir/.hidden", "dir/.hidden.txt", "dir/.hidden.xlsx"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ModuleCSV::pf_ExtCheck(QString::fromUtf8(c.chosen)), QString::fromUtf8(c.text)) << c.chosen;
    EXPECT_EQ(gridexport::withExtension(QString::fromUtf8(c.chosen), "xlsx"), QString::fromUtf8(c.workbook))
        << c.chosen;
  }

  ASSERT_TRUE(QDir(dir.path()).mkdir("my.data"));
  const struct {
    const char* chosen;
    bool workbook;
    const char* written;
  } writes[] = {{"my.data/x.csv", false, "my.data/x.txt"},
                {"my.data/report.xls", true, "my.data/report.xlsx"}};
  for (const auto& w : writes) {
    answer = dir.file(w.chosen);
    boxes.calls.clear();
    boxes.answers = {ui::vbYes};
    const gridexport::Outcome o = w.workbook ? xlsx() : text();
    EXPECT_EQ(o.result, Result::Written) << w.chosen;
    EXPECT_EQ(o.file, dir.file(w.written));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, createQuestion(w.written + 8)) << w.chosen;
  }
  EXPECT_EQ(files("/my.data"), QStringList({"report.xlsx", "x.txt"}));
  EXPECT_FALSE(QFile::exists(dir.file("my.txt")));
}

// Before writing, one question about the name that will be written: create
// it when there is none, replace it when there is one. No writes nothing.
TEST_F(ExportTest, OneQuestionBeforeWritingCreateOrReplace) {
  const struct {
    const char* chosen;
    bool workbook;
    const char* written;
    bool exists;
    int answer;
  } cases[] = {
      {"new.csv", false, "new.txt", false, ui::vbNo}, {"new.csv", false, "new.txt", false, ui::vbYes},
      {"old.csv", false, "old.txt", true, ui::vbNo},  {"old.csv", false, "old.txt", true, ui::vbYes},
      {"new.xls", true, "new.xlsx", false, ui::vbNo}, {"new.xls", true, "new.xlsx", false, ui::vbYes},
      {"old.xls", true, "old.xlsx", true, ui::vbNo},  {"old.xls", true, "old.xlsx", true, ui::vbYes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.chosen) + (c.answer == ui::vbYes ? " yes" : " no"));
    const QString written = dir.file(c.written);
    QFile::remove(written);
    if (c.exists) writeFile(written, "old");
    writeFile(dir.file(c.chosen), "chosen");  // a file of the chosen name is left alone
    answer = dir.file(c.chosen);
    boxes.calls.clear();
    boxes.answers = {c.answer};
    const gridexport::Outcome o = c.workbook ? xlsx() : text();
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, c.exists ? replaceQuestion(c.written) : createQuestion(c.written));
    EXPECT_EQ(boxes.calls[0].buttons, ui::vbYesNo);
    EXPECT_EQ(boxes.calls[0].icon, c.exists ? ui::vbExclamation : ui::vbQuestion);
    // Enter does not replace a file.
    EXPECT_EQ(boxes.calls[0].defaultButton, c.exists ? ui::vbDefaultButton2 : ui::vbDefaultButton1);
    EXPECT_EQ(fileBytes(dir.file(c.chosen)), "chosen");
    if (c.answer == ui::vbYes) {
      EXPECT_EQ(o.result, Result::Written);
      EXPECT_NE(fileBytes(written), "old");
      EXPECT_FALSE(fileBytes(written).isEmpty());
    } else {
      EXPECT_EQ(o.result, Result::Cancelled);
      EXPECT_EQ(QFile::exists(written), c.exists);
      if (c.exists) {
        EXPECT_EQ(fileBytes(written), "old");
      }
    }
    QFile::remove(dir.file(c.chosen));
    QFile::remove(written);
  }
  EXPECT_TRUE(files().isEmpty());
}

// On a full disk the chosen file keeps its old content and the export
// fails; nothing tells of a finished export.
TEST_F(ExportTest, AFullDiskLeavesTheOldFileAndFails) {
  for (const char* name : {"DATA.txt", "DATA.xlsx"}) {
    const QString path = dir.file(name);
    writeFile(path, "old export, kept whole");
    answer = path;
    testing_support::expectFailedWritesKeepTheOldFile(path, [&] {
      boxes.answers = {ui::vbYes};  // replace it
      const gridexport::Outcome o = QString(name).endsWith(".txt") ? text() : xlsx();
      EXPECT_FALSE(o.error.isEmpty());
      return o.result != Result::Failed;
    });
  }
  testing_support::flushEvents();
  EXPECT_EQ(gagesShown(), 0);
}

// A cancel writes nothing and says nothing; a failure says its cause in
// Japanese (the text of Qt or of the workbook library goes to standard
// error); a file that cannot be written at all fails before any question.
TEST_F(ExportTest, CancelFailureAndReadOnlyTargetsAreToldApart) {
  // A cancelled dialog: nothing written, nothing said.
  answer.clear();
  EXPECT_EQ(text().result, Result::Cancelled);
  EXPECT_EQ(xlsx().result, Result::Cancelled);
  EXPECT_TRUE(files().isEmpty());
  EXPECT_TRUE(boxes.calls.empty());

  writeFile(dir.file("plain"), "x");
  ASSERT_TRUE(QDir(dir.path()).mkdir("taken.txt"));
  ASSERT_TRUE(QDir(dir.path()).mkdir("taken.xlsx"));
  const struct {
    const char* chosen;
    const char* file;  // the name the message gives
    const char* cause;
  } cases[] = {{"nofolder/x", "x", "保存先のフォルダがありません。"},
               {"plain/x", "x", "保存先のフォルダがありません。"},
               {"taken", "taken", "同じ名前のフォルダがあります。"}};
  for (const auto& c : cases) {
    for (bool workbook : {false, true}) {
      SCOPED_TRACE(std::string(c.chosen) + (workbook ? " workbook" : " text"));
      answer = dir.file(c.chosen);
      const gridexport::Outcome o = workbook ? xlsx() : text();
      EXPECT_EQ(o.result, Result::Failed);
      EXPECT_EQ(o.error,
                QStringLiteral("ファイル %1.%2 に書き込めません！\r\n%3")
                    .arg(QString::fromUtf8(c.file), workbook ? "xlsx" : "txt", QString::fromUtf8(c.cause)));
    }
  }
  EXPECT_TRUE(boxes.calls.empty());

  // A read-only file stays as it was, whoever runs the program.
  for (const char* name : {"ro.txt", "ro.xlsx"}) {
    const QString path = dir.file(name);
    writeFile(path, "keep");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    answer = path;
    const gridexport::Outcome o = QString(name).endsWith(".txt") ? text() : xlsx();
    EXPECT_EQ(o.result, Result::Failed) << name;
    EXPECT_EQ(o.error, QStringLiteral("ファイル %1 は読み取り専用のため置き換えられません！").arg(name));
    EXPECT_EQ(fileBytes(path), "keep");
  }
  EXPECT_TRUE(boxes.calls.empty());

  // A cell longer than a sheet cell holds fails the workbook, said in
  // Japanese, the library's English on standard error; the text file takes
  // it whole.
  grid.setText(1, 1, QString(40000, QChar('x')));
  answer = dir.file("long.xlsx");
  boxes.answers = {ui::vbYes};
  testing::internal::CaptureStderr();
  gridexport::Outcome o = xlsx();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(o.result, Result::Failed);
  EXPECT_EQ(o.error, QStringLiteral("ファイル long.xlsx に書き込めません！\r\n"
                                    "1 つのセルの文字数が多すぎます（シートのセルは 32,767 文字まで）。"));
  EXPECT_NE(err.find("32,767 characters"), std::string::npos) << err;
  answer = dir.file("long.txt");
  boxes.answers = {ui::vbYes};
  EXPECT_EQ(text().result, Result::Written);
  EXPECT_EQ(QFileInfo(answer).size(), 17 + 40007);  // the first row, then "",x…x,,"
  ASSERT_TRUE(QFile::remove(answer));
  EXPECT_EQ(files(), QStringList({"plain", "ro.txt", "ro.xlsx"}));
  testing_support::flushEvents();
  EXPECT_EQ(gagesShown(), 0);
}

// The Japanese cause of a failed write, by the system's error number, and
// by what the folder shows when the number says nothing.
TEST_F(ExportTest, AFailedWriteIsWordedByItsCause) {
  const struct {
    int err;
    const char* cause;
  } cases[] = {{ENOSPC, "ディスクがいっぱいです。"},    {EACCES, "保存先に書き込む権限がありません。"},
               {EROFS, "保存先は読み取り専用です。"},   {ENOENT, "保存先のフォルダがありません。"},
               {EFBIG, "ファイルが大きすぎます。"},     {EIO, "ディスクの読み書き中にエラーが発生しました。"},
               {0, "ファイルを書き込めませんでした。"}, {EINVAL, "ファイルを書き込めませんでした。"}};
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    const gridexport::Outcome o = gridexport::writeFailure(dir.file("x.txt"), c.err, "Some English detail");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(o.result, Result::Failed);
    EXPECT_EQ(o.error, QStringLiteral("ファイル x.txt に書き込めません！\r\n") + QString::fromUtf8(c.cause))
        << c.err;
    EXPECT_NE(err.find("Some English detail"), std::string::npos);
  }
  // Unknown, but the folder has gone.
  const gridexport::Outcome o = gridexport::writeFailure(dir.file("gone/x.txt"), 0, "detail");
  EXPECT_TRUE(o.error.endsWith("保存先のフォルダがありません。"));
}

TEST_F(ExportTest, WorkbookHoldsEveryCellAsTextInItsSheet) {
  grid.setText(1, 2, "<&>");
  grid.setText(1, 0, "12");  // a number, written as text
  answer = dir.file("book");
  boxes.answers = {ui::vbYes};
  const gridexport::Outcome o = xlsx();
  ASSERT_EQ(o.result, Result::Written) << o.error.toStdString();
  EXPECT_EQ(o.file, dir.file("book.xlsx"));
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].filter, "DATA.xlsx (*.xlsx);;ALL FILE (*)");
  EXPECT_EQ(dialogs[0].dir, ui::proposedSavePath("DATA.xlsx"));
  EXPECT_EQ(files(), QStringList({"book.xlsx"}));

  const QString strings = part(o.file, "xl/sharedStrings.xml");
  for (const char* s : {"<t>見本</t>", "<t>a,b</t>", "<t>\"q\"</t>", "<t>&lt;&amp;&gt;</t>", "<t>12</t>"})
    EXPECT_TRUE(strings.contains(QString::fromUtf8(s))) << s;
  const QString sheet = part(o.file, "xl/worksheets/sheet1.xml");
  // Grid cell (r, c) is sheet cell (r + 1, c + 1): A1 to C1, A2 and C2;
  // every cell a shared string, the empty ones left out.
  for (const char* ref : {"A1", "B1", "C1", "A2", "C2"})
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"%1\" t=\"s\">").arg(ref))) << ref;
  EXPECT_FALSE(sheet.contains("r=\"B2\""));
  EXPECT_FALSE(sheet.contains("r=\"D1\""));

  // An existing workbook is replaced after one question.
  grid.setText(0, 0, "新");
  answer = dir.file("book.xlsx");
  boxes.answers = {ui::vbYes};
  ASSERT_EQ(xlsx().result, Result::Written);
  ASSERT_EQ(boxes.calls.size(), 2u);
  EXPECT_EQ(boxes.calls[1].text, replaceQuestion("book.xlsx"));
  EXPECT_TRUE(part(o.file, "xl/sharedStrings.xml").contains("<t>新</t>"));
  EXPECT_EQ(files(), QStringList({"book.xlsx"}));
}

}  // namespace
