/*
 * Looks up and registers maker names in the MD_車名 table of Tovra.db. Each call opens its own
 * connection and turns any exception into a 0 result.
 */
#include "estimate/ModuleZQ3.h"

#include "platform/database.h"
#include "platform/progdir.h"

namespace ModuleZQ3 {

namespace {

QString tovraPath() { return progdir::path(QStringLiteral("Tovra.db")); }

// NOCASE in SQLite folds only ASCII letters, and the earliest row wins.
const QString kFindMaker = QStringLiteral(
    "SELECT \"ID\" FROM \"MD_車名\" WHERE \"車名\" = ?1 COLLATE NOCASE ORDER BY rowid LIMIT 1");

}  // namespace

int32_t GetSyameiID(const QString& name) {
  try {
    db::Database d(tovraPath());
    const vb::Variant found = d.scalar(kFindMaker, {vb::Variant(name)});
    if (!found.isEmpty()) return vb::CLng(found);
    const vb::Variant top = d.scalar(QStringLiteral("SELECT MAX(\"ID\") FROM \"MD_車名\""));
    // MAX over an empty table yields NULL.
    if (top.isEmpty() || top.isNull()) return 0;  // no row to count on
    return vb::CLng(top.toNumber() + 1);
  } catch (...) {
    return 0;
  }
}

int16_t AddSyamei(const QString& name) {
  try {
    db::Database d(tovraPath());
    db::Transaction t(d);
    // The lookup and the insert share one transaction, so a name already present is not added
    // again.
    if (d.scalar(kFindMaker, {vb::Variant(name)}).isEmpty())
      d.exec(QStringLiteral("INSERT INTO \"MD_車名\" (\"車名\", \"表示区分\") VALUES (?1, 1)"),
             {vb::Variant(name)});
    t.commit();
    return 1;
  } catch (...) {
    return 0;
  }
}

}  // namespace ModuleZQ3
