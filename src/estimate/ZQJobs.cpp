/*
 * Runs the estimate sheet's jobs on ZQD97.db. Each public job opens a ModuleZQ::ZQDBJob and
 * returns quietly when the open fails. Otherwise it catches any exception and shows its message or
 * returns its failure value. The overloads that take a db::Database throw instead, so they can run
 * inside a caller's transaction. The two fee tables share one lookup and one save through
 * FeeTable. The D区分 helpers first ask kubunColumns which columns exist, so a database without the
 * table or its MID column is skipped, not an error.
 */
#include "estimate/ZQJobs.h"

#include "core/ModuleZQ.h"
#include "platform/database.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"
#include "platform/vb.h"

#include <QStringList>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace ZQJobs {

namespace {

void showError(const QString& text) { ui::msgBox(text, ui::vbOKOnly + ui::vbExclamation); }

// One of the two fee tables.
struct FeeTable {
  // The table and column names go into the SQL text through arg, not as bound values; they come
  // only from kYusou and kTesu.
  const char* table;
  const char* column;
  const char* getMessage;
  const char* saveMessage;
};

constexpr FeeTable kYusou{"M運送費", "運送費", "運送費の取得に失敗しました！(ErrNo:1104 GetYusouRyou Err)",
                          "運送費の保存に失敗しました！(ErrNo:1106 SaveYusouRyou Err)"};
constexpr FeeTable kTesu{"M手数料", "手数料", "手数料の取得に失敗しました！(ErrNo:1103 GetTesuRyou Err)",
                         "手数料の保存に失敗しました！(ErrNo:1102 SaveTesuRyou Err)"};

QString u(const char* s) { return QString::fromUtf8(s); }

int32_t getFee(const FeeTable& t, const QString& venue) {
  const QString name = vb::Trim(venue);
  // A blank venue returns 0 before the database is opened.
  if (name.isEmpty()) return 0;
  ModuleZQ::ZQDBJob job;
  if (!job.ok()) return 0;
  try {
    db::Database& d = job.db();
    // An exact name first; only then a name that contains the venue.
    const QString exact = QStringLiteral(
                              "SELECT \"%2\" FROM \"%1\" WHERE \"会場名\" = ?1 "
                              "ORDER BY rowid LIMIT 1")
                              .arg(u(t.table), u(t.column));
    // db::likeEscape escapes the venue for the ESCAPE '\' clause, so % and _ in a venue name match
    // literally.
    const QString like = QStringLiteral(
                             "SELECT \"%2\" FROM \"%1\" WHERE \"会場名\" LIKE "
                             "'%' || ?1 || '%' ESCAPE '\\' ORDER BY rowid LIMIT 1")
                             .arg(u(t.table), u(t.column));
    {
      // The block ends the first statement before the second is prepared. A row found here returns
      // at once, without the LIKE query.
      db::Statement st = d.prepare(exact, {vb::Variant(name)});
      if (st.step()) return vb::CLng(st.value(0));
    }
    db::Statement st = d.prepare(like, {vb::Variant(db::likeEscape(name))});
    if (st.step()) return vb::CLng(st.value(0));
    return 0;
  } catch (...) {
    showError(u(t.getMessage));
    return 0;
  }
}

bool saveFee(const FeeTable& t, const QString& venue, int32_t fee) {
  const QString name = vb::Trim(venue);
  if (name.isEmpty()) return false;
  ModuleZQ::ZQDBJob job;
  if (!job.ok()) return false;
  try {
    db::Database& d = job.db();
    db::Transaction tx(d);
    // Edits only the first row in rowid order that has exactly this name. exec returns the number
    // of changed rows, and 0 means no such row.
    const int edited = d.exec(QStringLiteral("UPDATE \"%1\" SET \"会場名\" = ?1, \"%2\" = ?2 WHERE rowid = "
                                             "(SELECT rowid FROM \"%1\" WHERE \"会場名\" = ?1 "
                                             "ORDER BY rowid LIMIT 1)")
                                  .arg(u(t.table), u(t.column)),
                              {vb::Variant(name), vb::Variant(fee)});
    // The insert runs in the same transaction, so a throw here leaves the table unchanged because
    // commit is never reached.
    if (edited == 0)
      d.exec(QStringLiteral("INSERT INTO \"%1\" (\"会場名\", \"%2\") VALUES (?1, ?2)")
                 .arg(u(t.table), u(t.column)),
             {vb::Variant(name), vb::Variant(fee)});
    tx.commit();
    return true;
  } catch (...) {
    showError(u(t.saveMessage));
    return false;
  }
}

}  // namespace

int32_t GetACNO(db::Database& d) {
  const vb::Variant v =
      d.scalar(QStringLiteral("SELECT \"ID\" FROM \"ZQ見積\" WHERE \"ID\" > 0 ORDER BY \"ID\" DESC LIMIT 1"));
  if (v.isEmpty()) return 0;
  return vb::CLng(v);
}

std::optional<int32_t> GetACNO() {
  ModuleZQ::ZQDBJob job;
  // Returns nullopt without a message when the open fails; the message below is only for a failed
  // read.
  if (!job.ok()) return std::nullopt;
  try {
    return GetACNO(job.db());
  } catch (...) {
    showError(QStringLiteral("管理番号取得に失敗しました！(ErrNo:1002 GetACNO Err)"));
    return std::nullopt;
  }
}

void MeisaiDataDel(db::Database& d, int32_t id) {
  static const std::array<const char*, 7> kTables = {"D加修",  "D仕様", "D画像", "D装備",
                                                     "ZQ顧客", "D費用", "D下取"};
  // The first failing DELETE throws and skips the remaining tables; the caller's transaction rolls
  // them all back.
  for (const char* t : kTables)
    d.exec(QStringLiteral("DELETE FROM \"%1\" WHERE \"MID\" = ?1").arg(u(t)), {vb::Variant(id)});
  KubunDel(d, id);
}

namespace {

// The columns D区分 has; none without the table, nor without its column MID
// (no row of it then belongs to an estimate).
QStringList kubunColumns(db::Database& d) {
  QStringList columns;
  if (!hasKubunTable(d)) return columns;
  db::Statement st =
      d.prepare(QStringLiteral("SELECT \"name\" FROM pragma_table_info(?1)"), {vb::Variant(u("D区分"))});
  while (st.step()) columns << st.value(0).toText();
  // Without MID every helper sees no columns and does nothing with the table.
  if (!columns.contains(QStringLiteral("MID"), Qt::CaseInsensitive)) columns.clear();
  return columns;
}

// Column `col`'s value as a class code: nullopt for Null, and `readable`
// false for a value that is not a whole number within 16 bits.
std::optional<int16_t> storedCode(const db::Statement& st, int col, bool& readable) {
  double x = 0;
  // Integer and Float values are read; Text and other kinds make the field unreadable.
  switch (st.kind(col)) {
    case db::Statement::Kind::Null:
      return std::nullopt;
    case db::Statement::Kind::Integer:
      x = static_cast<double>(st.integer(col));
      break;
    case db::Statement::Kind::Float:
      x = st.value(col).number();
      break;
    default:
      readable = false;
      return std::nullopt;
  }
  // 3.0 gives 3; 2.5 and 40000 are unreadable.
  readable = x == std::floor(x) && x >= std::numeric_limits<int16_t>::min() &&
             x <= std::numeric_limits<int16_t>::max();
  if (!readable) return std::nullopt;
  return static_cast<int16_t>(x);
}

}  // namespace

bool hasKubunTable(db::Database& d) {
  return !d.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 "
                                  "COLLATE NOCASE"),
                   {vb::Variant(u("D区分"))})
              .isEmpty();
}

void KubunDel(db::Database& d, int32_t id) {
  if (kubunColumns(d).isEmpty()) return;
  d.exec(QStringLiteral("DELETE FROM \"D区分\" WHERE \"MID\" = ?1"), {vb::Variant(id)});
}

void writeKubun(db::Database& d, int32_t id, const ModuleZQ2::KubunRec& k) {
  // A column name is used only if the table has it, matched without regard to case.
  const QStringList present = kubunColumns(d);
  if (present.isEmpty()) return;
  std::vector<vb::Variant> values{vb::Variant(id)};
  QStringList cols{QStringLiteral("\"MID\"")}, marks{QStringLiteral("?1")};
  for (int f = 0; f < ModuleZQ2::kKubunFields; ++f) {
    const QString name = ModuleZQ2::kubunFieldName(f);
    if (!present.contains(name, Qt::CaseInsensitive)) continue;  // a column the table lacks
    const std::optional<int16_t> v = ModuleZQ2::kubunField(k, f);
    values.push_back(v ? vb::Variant(static_cast<int>(*v)) : vb::Variant::null());
    cols << db::quoteIdentifier(name);
    // Placeholder numbers follow the values' count: MID is ?1 and the first present field is ?2.
    // When no field column exists, the row holds MID alone.
    marks << QStringLiteral("?%1").arg(values.size());
  }
  d.exec(QStringLiteral("INSERT INTO \"D区分\" (%1) VALUES (%2)").arg(cols.join(", "), marks.join(", ")),
         values);
}

std::optional<KubunRow> readKubunRow(db::Database& d, int32_t id) {
  if (kubunColumns(d).isEmpty()) return std::nullopt;
  db::Statement st = d.prepare(
      QStringLiteral("SELECT * FROM \"D区分\" WHERE \"MID\" = ?1 ORDER BY rowid LIMIT 1"), {vb::Variant(id)});
  if (!st.step()) return std::nullopt;
  KubunRow r;
  for (int f = 0; f < ModuleZQ2::kKubunFields; ++f) {
    // A field whose column is missing gets index -1 and is listed as unreadable.
    const int col = st.columnIndex(ModuleZQ2::kubunFieldName(f));
    bool readable = col >= 0;
    const std::optional<int16_t> code = readable ? storedCode(st, col, readable) : std::nullopt;
    // Null is no choice; a code needs a value.
    if (readable) readable = code ? ModuleZQ2::kubunCodeReadable(f, *code) : f < ModuleZQ2::kKubunChoices;
    // An unreadable field keeps KubunRec's default value.
    if (readable)
      ModuleZQ2::setKubunField(r.kubun, f, code);
    else
      r.unreadable.push_back(f);
  }
  return r;
}

std::optional<ModuleZQ2::KubunRec> readKubun(db::Database& d, int32_t id) {
  if (std::optional<KubunRow> r = readKubunRow(d, id)) return r->kubun;
  return std::nullopt;
}

StoredKubun LoadKubun(int32_t id) {
  StoredKubun r;
  try {
    // Opens its own connection instead of a ZQDBJob.
    db::Database d(progdir::path(QStringLiteral("ZQD97.db")));
    if (std::optional<KubunRow> row = readKubunRow(d, id)) {
      r.kubun = row->kubun;
      r.unreadable = row->unreadable;
    }
    r.ok = true;
  } catch (...) {
    // Any failure resets the result, so ok is false and no part of a read is returned.
    r = StoredKubun{};
  }
  return r;
}

bool MeisaiDataDel(const int32_t& id) {
  ModuleZQ::ZQDBJob job;
  if (!job.ok()) return false;
  try {
    // All eight deletions run in one transaction; commit only follows the last one.
    db::Transaction tx(job.db());
    MeisaiDataDel(job.db(), id);
    tx.commit();
    return true;
  } catch (...) {
    return false;
  }
}

int32_t GetYusouRyou(QString venue) { return getFee(kYusou, venue); }
int32_t GetTesuRyou(QString venue) { return getFee(kTesu, venue); }
bool SaveYusouRyou(QString venue, const int32_t& fee) { return saveFee(kYusou, venue, fee); }
bool SaveTesuRyou(QString venue, const int32_t& fee) { return saveFee(kTesu, venue, fee); }

}  // namespace ZQJobs
