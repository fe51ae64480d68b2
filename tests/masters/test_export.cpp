// The grid exporters: the files they write read back byte for byte (text)
// or through the workbook's own parts (unzip).
#include "masters/ModuleCSV.h"
#include "masters/ModuleExcel.h"
#include "masters/frmGage.h"
#include "masters_test_support.h"
#include "platform/msgbox.h"
#include "platform/sjis.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using gridexport::Result;
using masters_test::flush;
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
    flush();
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

TEST_F(ExportTest, TextFileHoldsOneQuotedLinePerRowInShiftJis) {
  answer = dir.file("DATA.txt");
  const gridexport::Outcome o = text();
  EXPECT_EQ(o.result, Result::Written);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_TRUE(dialogs[0].save);
  EXPECT_EQ(dialogs[0].filter, "DATA.txt (*.txt);;ALL FILE (*)");
  EXPECT_TRUE(dialogs[0].dir.endsWith("/DATA.txt"));
  // Commas and quotes inside a cell go out as they stand.
  EXPECT_EQ(fileBytes(answer), sjis::toSjis("\"見本,a,b,\"q\",\"\r\n") + QByteArray("\",,,\"\r\n"));
  EXPECT_EQ(files(), QStringList({"DATA.txt"}));
  EXPECT_TRUE(boxes.calls.empty());
  flush();
  EXPECT_EQ(gagesShown(), 0);

  // No rows: an empty file (the one there is replaced after the question).
  grid.setRows(0);
  boxes.answers = {ui::vbYes};
  EXPECT_EQ(text().result, Result::Written);
  EXPECT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(fileBytes(answer), QByteArray());
}

TEST_F(ExportTest, OnlyTheLastExtensionBecomesTxt) {
  const struct {
    const char* chosen;
    const char* written;
  } cases[] = {{"DATA", "DATA.txt"},
               {"DATA.csv", "DATA.txt"},
               {"DATA.TXT", "DATA.TXT"},
               {"DATA.Txt", "DATA.Txt"},
               {"my.data/x.csv", "my.data/x.txt"},
               {"my.data/x", "my.data/x.txt"},
               {"a.b.c", "a.b.txt"}};
  for (const auto& c : cases)
    EXPECT_EQ(ModuleCSV::pf_ExtCheck(QString::fromUtf8(c.chosen)), QString::fromUtf8(c.written)) << c.chosen;

  ASSERT_TRUE(QDir(dir.path()).mkdir("my.data"));
  answer = dir.file("my.data/x.csv");
  const gridexport::Outcome o = text();
  EXPECT_EQ(o.result, Result::Written);
  EXPECT_EQ(o.file, dir.file("my.data/x.txt"));
  EXPECT_EQ(files("/my.data"), QStringList({"x.txt"}));
  EXPECT_FALSE(QFile::exists(dir.file("my.txt")));
}

TEST_F(ExportTest, AFileOfTheChangedNameIsReplacedOnlyAfterAsking) {
  writeFile(dir.file("DATA.txt"), "old");
  answer = dir.file("DATA.csv");
  boxes.answers = {ui::vbNo};
  EXPECT_EQ(text().result, Result::Cancelled);
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_TRUE(boxes.calls[0].text.contains("DATA.txt"));
  EXPECT_EQ(boxes.calls[0].buttons, ui::vbYesNo);
  EXPECT_EQ(fileBytes(dir.file("DATA.txt")), "old");

  boxes.answers = {ui::vbYes};
  EXPECT_EQ(text().result, Result::Written);
  EXPECT_EQ(boxes.calls.size(), 2u);
  EXPECT_TRUE(fileBytes(dir.file("DATA.txt")).startsWith("\""));
  EXPECT_EQ(files(), QStringList({"DATA.txt"}));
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
  flush();
  EXPECT_EQ(gagesShown(), 0);
}

TEST_F(ExportTest, CancelFailureAndReadOnlyTargetsAreToldApart) {
  // A cancelled dialog: nothing written, nothing said.
  answer.clear();
  EXPECT_EQ(text().result, Result::Cancelled);
  EXPECT_EQ(xlsx().result, Result::Cancelled);
  EXPECT_TRUE(files().isEmpty());

  // A folder that does not exist (and a path through a file) cannot be written.
  writeFile(dir.file("plain"), "x");
  for (const char* where : {"nofolder/x.txt", "plain/x.txt"}) {
    answer = dir.file(where);
    gridexport::Outcome o = text();
    EXPECT_EQ(o.result, Result::Failed) << where;
    EXPECT_FALSE(o.error.isEmpty());
    answer = dir.file(QString(where).replace(".txt", ".xlsx"));
    o = xlsx();
    EXPECT_EQ(o.result, Result::Failed) << where;
    EXPECT_FALSE(o.error.isEmpty());
  }

  // A read-only file stays as it was, whoever runs the program.
  for (const char* name : {"ro.txt", "ro.xlsx"}) {
    const QString path = dir.file(name);
    writeFile(path, "keep");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    answer = path;
    boxes.answers = {ui::vbYes};
    const gridexport::Outcome o = QString(name).endsWith(".txt") ? text() : xlsx();
    EXPECT_EQ(o.result, Result::Failed) << name;
    EXPECT_TRUE(o.error.contains("読み取り専用")) << o.error.toStdString();
    EXPECT_EQ(fileBytes(path), "keep");
  }
  // A cell longer than a sheet cell holds fails the workbook; the text
  // file takes it whole.
  grid.setText(1, 1, QString(40000, QChar('x')));
  answer = dir.file("long.xlsx");
  gridexport::Outcome o = xlsx();
  EXPECT_EQ(o.result, Result::Failed);
  EXPECT_FALSE(o.error.isEmpty());
  answer = dir.file("long.txt");
  EXPECT_EQ(text().result, Result::Written);
  EXPECT_EQ(QFileInfo(answer).size(), 17 + 40007);  // the first row, then "",x…x,,"
  ASSERT_TRUE(QFile::remove(answer));
  EXPECT_EQ(files(), QStringList({"plain", "ro.txt", "ro.xlsx"}));
  flush();
  EXPECT_EQ(gagesShown(), 0);
}

TEST_F(ExportTest, WorkbookHoldsEveryCellAsTextInItsSheet) {
  grid.setText(1, 2, "<&>");
  grid.setText(1, 0, "12");  // a number, written as text
  answer = dir.file("book");
  const gridexport::Outcome o = xlsx();
  ASSERT_EQ(o.result, Result::Written) << o.error.toStdString();
  EXPECT_EQ(o.file, dir.file("book.xlsx"));
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].filter, "DATA.xlsx (*.xlsx);;ALL FILE (*)");
  EXPECT_TRUE(dialogs[0].dir.endsWith("/DATA.xlsx"));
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
  EXPECT_EQ(boxes.calls.size(), 1u);
  EXPECT_TRUE(part(o.file, "xl/sharedStrings.xml").contains("<t>新</t>"));
  EXPECT_EQ(files(), QStringList({"book.xlsx"}));
}

}  // namespace
