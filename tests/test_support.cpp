#include "test_support.h"

#include "platform/progdir.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace testing_support {

TempProgramDir::TempProgramDir() : oldFolder_(progdir::folder()) {
  progdir::setFolder(dir_.path());
}

TempProgramDir::~TempProgramDir() { progdir::setFolder(oldFolder_); }

QString TempProgramDir::createDatabase(const QString& name) const {
  const QString db = file(name + ".db");
  runSqlScript(db, schemaText(name));
  return db;
}

QString schemaText(const QString& name) {
  QFile f(QStringLiteral(LOTSCOPE_DATA_DIR) + "/" + name + ".sql");
  if (!f.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "no schema file " << name.toStdString();
    return {};
  }
  return QString::fromUtf8(f.readAll());
}

void runSqlScript(const QString& dbPath, const QString& script) {
  QProcess p;
  p.start("sqlite3", {"-bail", dbPath});
  ASSERT_TRUE(p.waitForStarted());
  p.write(script.toUtf8());
  p.closeWriteChannel();
  ASSERT_TRUE(p.waitForFinished(60000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

MsgBoxRecorder::MsgBoxRecorder() {
  ui::setMsgBoxHandler([this](const ui::MsgBoxCall& c) {
    calls.push_back(c);
    if (answers.empty()) return static_cast<int>(ui::vbOK);
    int a = answers.front();
    answers.pop_front();
    return a;
  });
  ui::setBeepHandler([this] { ++beeps; });
  ui::setEndProgramHandler([this] { ++ends; });
}

MsgBoxRecorder::~MsgBoxRecorder() {
  ui::setMsgBoxHandler({});
  ui::setBeepHandler({});
  ui::setEndProgramHandler({});
}

}  // namespace testing_support
