// Helpers shared by the master-form tests: table dumps for byte-for-byte
// comparisons, a second connection that holds the database locked, and
// flushing deferred deletes after a form unloads.
#pragma once

#include "platform/database.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QEvent>
#include <QString>
#include <QStringList>

namespace testing_support::masters {

// Types a text into a widget key by key, as a keyboard (or an input method
// committing its text) would; any characters, not only those with a key.
inline void typeText(QWidget* w, const QString& text) {
  for (const QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(w, &release);
  }
}

// Every row of a table with its rowid, each value as SQL text with its
// storage type (quote() keeps 8 and 8.0 and '8' apart).
inline QStringList dumpTable(const QString& dbPath, const QString& table) {
  db::Database d(dbPath);
  db::Statement info = d.prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
  QStringList cols{"quote(rowid)"};
  while (info.step())
    cols << QStringLiteral("typeof(\"%1\") || ':' || quote(\"%1\")").arg(info.value(1).toText());
  db::Statement st =
      d.prepare(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid").arg(cols.join(" || '|' || "), table));
  QStringList out;
  while (st.step()) out << st.value(0).toText();
  return out;
}

// Holds a write lock on a database for its lifetime, as another program
// writing to the file would.
class Locker {
 public:
  explicit Locker(const QString& dbPath) : d_(dbPath) { d_.exec("BEGIN EXCLUSIVE"); }
  ~Locker() { d_.exec("ROLLBACK"); }

 private:
  db::Database d_;
};

}  // namespace testing_support::masters
