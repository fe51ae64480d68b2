// Shared test helpers: a temporary program folder, databases built from the
// shipped schema files, and recorders for the message-box and other seams.
#pragma once

#include "platform/msgbox.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <vector>

namespace testing_support {

// A temporary folder set as the program folder for the test's lifetime.
class TempProgramDir {
 public:
  TempProgramDir();
  ~TempProgramDir();
  QString path() const { return dir_.path(); }
  QString file(const QString& name) const { return dir_.path() + "/" + name; }
  // Creates <name>.db in the folder from data/<name>.sql; returns its path.
  QString createDatabase(const QString& name) const;

 private:
  QTemporaryDir dir_;
  QString oldFolder_;
};

// Runs an SQL script (the sqlite3 tool's input) into a new database file.
void runSqlScript(const QString& dbPath, const QString& script);
// data/<name>.sql as text.
QString schemaText(const QString& name);

// Records every message box and answers from a queue (vbOK when it is empty).
class MsgBoxRecorder {
 public:
  MsgBoxRecorder();
  ~MsgBoxRecorder();
  std::vector<ui::MsgBoxCall> calls;
  std::deque<int> answers;
  int beeps = 0;
  int ends = 0;  // endProgram() calls
};

}  // namespace testing_support
