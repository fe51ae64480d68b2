#include "estimate/ZQJobs.h"

#include "core/ModuleZQ.h"
#include "platform/database.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"
#include "platform/vb.h"

#include <QStringList>
#include <array>
#include <vector>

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
  KubunDel(d, id);
}

namespace {

// The columns of D区分 after MID, in order: the shown choices, then the
// codes of the last recomputation.
constexpr std::array<const char*, 16> kKubunColumns = {
    "車種区分選択", "排気区分選択", "重量区分選択", "積載区分選択", "自事区分選択", "貨客区分選択",
    "新中区分",     "車種区分",     "自事区分",     "貨客区分",     "排気区分",     "重量区分",
    "積載区分",     "定員区分",     "下取有無",     "車検有無"};

// The class codes of a row in column order, as pointers into the value.
std::array<int16_t*, 10> zeiMembers(ModuleZQ2::KubunRec& k) {
  auto& z = k.zei;
  return {&z.新中区分, &z.車種区分, &z.自事区分, &z.貨客区分, &z.排気区分,
          &z.重量区分, &z.積載区分, &z.定員区分, &z.下取有無, &k.車検有無};
}

std::array<std::optional<int16_t>*, 6> choiceMembers(ModuleZQ2::KubunRec& k) {
  return {&k.listCodes[0], &k.listCodes[1], &k.listCodes[2], &k.listCodes[3], &k.自事, &k.貨客};
}

}  // namespace

bool hasKubunTable(db::Database& d) {
  return !d.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 "
                                  "COLLATE NOCASE"),
                   {vb::Variant(u("D区分"))})
              .isEmpty();
}

void KubunDel(db::Database& d, int32_t id) {
  if (!hasKubunTable(d)) return;
  d.exec(QStringLiteral("DELETE FROM \"D区分\" WHERE \"MID\" = ?1"), {vb::Variant(id)});
}

void writeKubun(db::Database& d, int32_t id, const ModuleZQ2::KubunRec& k) {
  if (!hasKubunTable(d)) return;
  ModuleZQ2::KubunRec v = k;
  std::vector<vb::Variant> values{vb::Variant(id)};
  for (const std::optional<int16_t>* c : choiceMembers(v))
    values.push_back(*c ? vb::Variant(static_cast<int>(**c)) : vb::Variant::null());
  for (const int16_t* c : zeiMembers(v)) values.push_back(vb::Variant(static_cast<int>(*c)));
  QStringList cols{QStringLiteral("\"MID\"")}, marks{QStringLiteral("?1")};
  for (size_t i = 0; i < kKubunColumns.size(); ++i) {
    cols << QStringLiteral("\"%1\"").arg(u(kKubunColumns[i]));
    marks << QStringLiteral("?%1").arg(i + 2);
  }
  d.exec(QStringLiteral("INSERT INTO \"D区分\" (%1) VALUES (%2)").arg(cols.join(", "), marks.join(", ")),
         values);
}

std::optional<ModuleZQ2::KubunRec> readKubun(db::Database& d, int32_t id) {
  if (!hasKubunTable(d)) return std::nullopt;
  QStringList cols;
  for (const char* c : kKubunColumns) cols << QStringLiteral("\"%1\"").arg(u(c));
  db::Statement st =
      d.prepare(QStringLiteral("SELECT %1 FROM \"D区分\" WHERE \"MID\" = ?1 ORDER BY rowid LIMIT 1")
                    .arg(cols.join(", ")),
                {vb::Variant(id)});
  if (!st.step()) return std::nullopt;
  ModuleZQ2::KubunRec k;
  int col = 0;
  for (std::optional<int16_t>* c : choiceMembers(k)) {
    const vb::Variant v = st.value(col++);
    if (!v.isNull() && !v.isEmpty()) *c = vb::CInt(v);
  }
  for (int16_t* c : zeiMembers(k)) {
    const vb::Variant v = st.value(col++);
    if (!v.isNull() && !v.isEmpty()) *c = vb::CInt(v);
  }
  return k;
}

StoredKubun LoadKubun(int32_t id) {
  StoredKubun r;
  try {
    db::Database d(progdir::path(QStringLiteral("ZQD97.db")));
    r.kubun = readKubun(d, id);
    r.ok = true;
  } catch (...) {
    r = StoredKubun{};
  }
  return r;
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
