// The dealer's data folder made before the last update (its ZQD97.db has
// no D区分) that its user cannot write: the program starts on it, its
// estimates list and open, and a save says that the folder cannot be
// written and changes no file. The run is a process of its own started as
// scripts/run.sh starts the program, as an unprivileged user when the tests
// run as root (root writes whatever the permissions say).
#include "app/start.h"
#include "app/wiring.h"
#include "core/ModuleZQ.h"
#include "core/frmZQ見積Menu.h"
#include "estimate/sheet_fixture_support.h"
#include "masters/frmZQ一覧表.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/msgbox.h"
#include "printing/frmPrnMenu.h"
#include "menu_road_support.h"
#include "sheet_support.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using Menu = forms::FormInstance<frmZQ見積Menu>;
using List = forms::FormInstance<frmZQ一覧表>;
namespace ts = testing_support;

// Every file below `folder` with a digest of its bytes and its permissions.
QMap<QString, QByteArray> filesOf(const QString& folder) {
  QMap<QString, QByteArray> files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    const QByteArray digest = f.open(QIODevice::ReadOnly)
                                  ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex()
                                  : QByteArray("unreadable");
    files.insert(path, digest + ' ' + QByteArray::number(static_cast<int>(QFileInfo(path).permissions())));
  }
  return files;
}

// The run, in the child: LOTSCOPE_HOME is the folder.
TEST(ReadOnlyOlderFolder, DISABLED_Run) {
  char program[] = "lotscope";
  char option[] = "--dealer-folder";
  char* argv[] = {program, option, nullptr};
  app::DealerStart dealer = app::readDealerOptions(2, argv);
  ASSERT_TRUE(dealer.asked);
  app::prepareDealerFolder(dealer);
  ts::MsgBoxRecorder boxes;
  ASSERT_TRUE(app::useDealerFolder(dealer));
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_TRUE(boxes.calls[0].text.contains(ts::S("待ちます"))) << boxes.calls[0].text.toStdString();
  boxes.calls.clear();
  app::wireForms();
  clk::setNow(QDateTime(QDate(2024, 5, 7), QTime(10, 0)));
  ModuleZQ::puf_ClearZQData();
  ModuleZQ::Main();

  // The menu's 見積一覧: the stored estimate is listed.
  frmZQ一覧表* list = ts::openListFromMenu();
  ASSERT_NE(list, nullptr);
  ts::pressKey(list, Qt::Key_Down);
  EXPECT_EQ(list->SelID, ts::sheet::kId);
  EXPECT_EQ(list->FGrid->text(1, 18), "800,000");
  EXPECT_TRUE(boxes.calls.empty()) << boxes.calls[0].text.toStdString();

  // F4 opens it; a new price and a click on "印刷(保存)": the message that
  // the folder cannot be written, and no print menu.
  bool opened = false;
  {
    ts::StoredSheetCounter sheets([&](frmZQ2* sheet) {
      opened = true;
      EXPECT_EQ(sheet->Lbl_Sya[7]->text(), "車名Ａ２");
      EXPECT_EQ(sheet->ImNM[2]->value(), 800000);
      ASSERT_TRUE(ts::activate(sheet));
      ts::clickOn(sheet->ImNM[2]);
      ASSERT_EQ(ts::focusIn(sheet), sheet->ImNM[2]);
      sheet->ImNM[2]->selectAll();
      ts::pressKey(sheet, Qt::Key_Delete);
      ts::typeText(sheet, "92000");
      ts::clickOn(sheet->Command2);
      ts::flushEvents();
      EXPECT_FALSE(forms::FormInstance<frmPrnMenu>::exists());
      QStringList said;
      for (const auto& c : boxes.calls) said << c.text;
      ASSERT_EQ(boxes.calls.size(), 1u) << said.join(" | ").toStdString();
      EXPECT_EQ(boxes.calls[0].text, ts::S("各データ書き込みに失敗しました！(ErrNo:1082 puf_SaveZQ Err)\n"
                                           "データフォルダー ") +
                                         qEnvironmentVariable("LOTSCOPE_HOME") + ts::S(" に書き込めません。"));
      // The sheet then closes on "終了", the new price given up.
      boxes.answers.push_back(ui::vbYes);
    });
    QTest::keyPress(list->windowHandle(), Qt::Key_F4);
    ts::flushEvents();
    EXPECT_EQ(sheets.count(), 1);
  }
  EXPECT_TRUE(opened);
  forms::FormInstance<frmPrnMenu>::unload();
  forms::FormInstance<frmZQ2>::unload();
  List::unload();
  ts::flushEvents();
  Menu::unload();
  ts::flushEvents();
  clk::reset();
}

TEST(ReadOnlyOlderFolder, ListsAndOpensEstimatesAndASaveSaysTheFolderCannotBeWritten) {
  QTemporaryDir root;
  const QString data = root.filePath("data");
  ASSERT_TRUE(QDir().mkpath(data));
  for (const char* name : {"ZQD97", "Tovra", "Zei", "ZQdata", "ZQdataM"})
    ts::runSqlScript(data + "/" + QString::fromLatin1(name) + ".db", ts::schemaText(name));
  const QString picture = data + "/ZQ1234000056.Jpg";
  QImage car(40, 30, QImage::Format_RGB32);
  car.fill(Qt::darkCyan);
  ASSERT_TRUE(car.save(picture, "JPG"));
  ts::sheet::writeStoredEstimate(data + "/ZQD97.db", ts::S("会場Ａ"), picture);
  {
    db::Database d(data + "/ZQD97.db");
    d.exec("DROP TABLE \"D区分\"");
  }
  {
    // Its staff is known: opening and leaving the sheet registers nobody.
    db::Database d(data + "/Tovra.db");
    d.exec("INSERT INTO \"T_担当者\" (\"担当者番号\", \"担当者名\") VALUES (1, ?1)", {vb::Variant(ts::S("見本花子"))});
  }
  const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                        QFile::ReadOther | QFile::ExeOther;
  ASSERT_TRUE(QFile::setPermissions(root.path(), readOnly | QFile::WriteOwner));
  ASSERT_TRUE(QFile::setPermissions(data, readOnly));
  const QMap<QString, QByteArray> before = filesOf(root.path());

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LOTSCOPE_HOME", data);
  QStringList args = {"--gtest_filter=ReadOnlyOlderFolder.DISABLED_Run", "--gtest_also_run_disabled_tests"};
  QString program = QCoreApplication::applicationFilePath();
  if (::geteuid() == 0) {
    args = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", program} + args;
    program = QStringLiteral("setpriv");
  }
  QProcess p;
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  // Generous: the run's own waits end first, and what it says is shown.
  const bool ended = p.waitForFinished(10 * 60 * 1000);
  if (!ended) p.kill();
  p.waitForFinished(30000);
  const QByteArray out = p.readAll();
  EXPECT_TRUE(ended) << out.toStdString();
  EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
  EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();

  EXPECT_EQ(filesOf(root.path()), before);
  ASSERT_TRUE(QFile::setPermissions(data, readOnly | QFile::WriteOwner));
}

}  // namespace
