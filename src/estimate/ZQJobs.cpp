#include "estimate/ZQJobs.h"

#include "core/ModuleZQ.h"
#include "platform/database.h"
#include "platform/msgbox.h"
#include "platform/vb.h"

#include <array>

namespace ZQJobs {

namespace {

void showError(const QString& text) { ui::msgBox(text, ui::vbOKOnly + ui::vbExclamation); }

// One of the two fee tables.
struct FeeTable {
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
    const QString like = QStringLiteral(
                             "SELECT \"%2\" FROM \"%1\" WHERE \"会場名\" LIKE "
                             "'%' || ?1 || '%' ESCAPE '\\' ORDER BY rowid LIMIT 1")
                             .arg(u(t.table), u(t.column));
    {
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
    const int edited = d.exec(QStringLiteral("UPDATE \"%1\" SET \"会場名\" = ?1, \"%2\" = ?2 WHERE rowid = "
                                             "(SELECT rowid FROM \"%1\" WHERE \"会場名\" = ?1 "
                                             "ORDER BY rowid LIMIT 1)")
                                  .arg(u(t.table), u(t.column)),
                              {vb::Variant(name), vb::Variant(fee)});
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
  for (const char* t : kTables)
    d.exec(QStringLiteral("DELETE FROM \"%1\" WHERE \"MID\" = ?1").arg(u(t)), {vb::Variant(id)});
}

bool MeisaiDataDel(const int32_t& id) {
  ModuleZQ::ZQDBJob job;
  if (!job.ok()) return false;
  try {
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
