/*
 * Keeps the current estimate in MitsumoriRec and fills it. puf_ClearZQData resets it to empty
 * values plus the company's consumption-tax rate, and puf_LoadZQData reads one estimate from
 * ZQD97.db with a single joined query. The rate comes from Tovra.db and is cached with that file's
 * path and write time, so it is read again only after the file changes. A table of LoadField
 * entries ties each selected column, in order, to the member it fills, and numbered accessors
 * reach line members by number. Helpers at the end decide whether a year needs 平成 before it and
 * where a stored picture is found.
 */
#include "core/ModuleZQ.h"

#include "platform/database.h"
#include "platform/progdir.h"
#include "platform/vb.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <array>
#include <functional>
#include <stdexcept>
#include <vector>

namespace ModuleZQ {

// Replaced whole by puf_ClearZQData and by a successful puf_LoadZQData.
MitsumoriType MitsumoriRec;
int32_t NewMitsumoriID = 0;
// Opened by puf_OpenZQDB and released by puf_CloseZQDB; puf_LoadZQData uses a connection of its
// own instead.
std::unique_ptr<db::Database> DB97;

namespace {

// k counts from 1: with N = 9, k = 9 reaches members[8], and k = 0 or k = 10 throws
// std::out_of_range.
template <class T, class R, size_t N>
T& pick(const std::array<T R::*, N>& members, R& rec, int k) {
  if (k < 1 || k > static_cast<int>(N)) throw std::out_of_range("line number out of range");
  return rec.*members[static_cast<size_t>(k - 1)];
}

// Index k-1 of each array is line k, so the array order must follow the member numbers.
constexpr std::array<QString MeisaiRec::*, 9> kMeisaiNames = {
    &MeisaiRec::名称1, &MeisaiRec::名称2, &MeisaiRec::名称3, &MeisaiRec::名称4, &MeisaiRec::名称5,
    &MeisaiRec::名称6, &MeisaiRec::名称7, &MeisaiRec::名称8, &MeisaiRec::名称9};
constexpr std::array<int32_t MeisaiRec::*, 9> kMeisaiAmounts = {
    &MeisaiRec::金額1, &MeisaiRec::金額2, &MeisaiRec::金額3, &MeisaiRec::金額4, &MeisaiRec::金額5,
    &MeisaiRec::金額6, &MeisaiRec::金額7, &MeisaiRec::金額8, &MeisaiRec::金額9};

constexpr std::array<QString 費用Rec::*, 17> kHiyouNames = {
    &費用Rec::費用名1,  &費用Rec::費用名2,  &費用Rec::費用名3,  &費用Rec::費用名4,  &費用Rec::費用名5,
    &費用Rec::費用名6,  &費用Rec::費用名7,  &費用Rec::費用名8,  &費用Rec::費用名9,  &費用Rec::費用名10,
    &費用Rec::費用名11, &費用Rec::費用名12, &費用Rec::費用名13, &費用Rec::費用名14, &費用Rec::費用名15,
    &費用Rec::費用名16, &費用Rec::費用名17};
constexpr std::array<int32_t 費用Rec::*, 17> kHiyouAmounts = {
    &費用Rec::費用金額1,  &費用Rec::費用金額2,  &費用Rec::費用金額3,  &費用Rec::費用金額4,
    &費用Rec::費用金額5,  &費用Rec::費用金額6,  &費用Rec::費用金額7,  &費用Rec::費用金額8,
    &費用Rec::費用金額9,  &費用Rec::費用金額10, &費用Rec::費用金額11, &費用Rec::費用金額12,
    &費用Rec::費用金額13, &費用Rec::費用金額14, &費用Rec::費用金額15, &費用Rec::費用金額16,
    &費用Rec::費用金額17};

}  // namespace

QString& MeisaiRec::名称(int k) { return pick(kMeisaiNames, *this, k); }
int32_t& MeisaiRec::金額(int k) { return pick(kMeisaiAmounts, *this, k); }
// The const forms reuse the non-const lookup and hand the reference back as const, so nothing is
// written through them.
const QString& MeisaiRec::名称(int k) const { return const_cast<MeisaiRec*>(this)->名称(k); }
const int32_t& MeisaiRec::金額(int k) const { return const_cast<MeisaiRec*>(this)->金額(k); }

QString& 費用Rec::費用名(int k) { return pick(kHiyouNames, *this, k); }
int32_t& 費用Rec::費用金額(int k) { return pick(kHiyouAmounts, *this, k); }
const QString& 費用Rec::費用名(int k) const { return const_cast<費用Rec*>(this)->費用名(k); }
const int32_t& 費用Rec::費用金額(int k) const { return const_cast<費用Rec*>(this)->費用金額(k); }

namespace {

// A record with every member at its reset value.
MitsumoriType clearedRecord() {
  // Every member back to its initial value (texts empty, numbers 0), then the rate.
  MitsumoriType r{};
  // The rate is the only member a reset does not leave at zero or empty. Because it goes through
  // jishaTaxRate, a reset may read Tovra.db.
  r.税金.消費税率 = jishaTaxRate();
  return r;
}

// The company's rate as last read or set, and the database file (its path
// and the time it was last written) it came from.
struct KeptRate {
  QString path;
  QDateTime written;
  int32_t rate = kDefaultTaxRate;
  // Matches only when the path is the same and the file's last-modified time has not changed since
  // the rate was kept.
  bool from(const QString& p) const { return path == p && written == QFileInfo(p).lastModified(); }
};
// Empty until the first jishaTaxRate or setJishaTaxRate call.
std::optional<KeptRate> keptRate;

QString tovraPath() { return progdir::path(QStringLiteral("Tovra.db")); }

}  // namespace

// Reads the first row in rowid order. The result is nullopt when the value is not a number, for
// instance Null, or when opening or querying throws a std::exception.
std::optional<double> storedTaxRate() {
  try {
    db::Database d(tovraPath());
    const vb::Variant v =
        d.scalar(QStringLiteral("SELECT \"中古車消費税\" FROM \"T_基本設定\" ORDER BY rowid LIMIT 1"));
    if (!v.isNumber()) return std::nullopt;
    return v.number();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Accepts only whole numbers from 0 to 100: 10 passes, 8.5 and 101 fail, and NaN fails every
// comparison. The cast runs only after both range tests pass.
bool isTaxRate(double rate) { return rate >= 0 && rate <= 100 && rate == static_cast<int32_t>(rate); }

int32_t jishaTaxRate() {
  // Read again only when the database is another file or has been written
  // since (by the settings of another copy, or by hand).
  const QString path = tovraPath();
  if (!keptRate || !keptRate->from(path)) {
    // The write time is taken before the read, so a write that lands during the read leaves an
    // older stamp and makes the next call read again.
    const QDateTime written = QFileInfo(path).lastModified();
    const std::optional<double> stored = storedTaxRate();
    keptRate = KeptRate{path, written,
                        stored && isTaxRate(*stored) ? static_cast<int32_t>(*stored) : kDefaultTaxRate};
  }
  return keptRate->rate;
}

// Nothing is written to the database. The rate is kept with the file's current stamp, so the next
// jishaTaxRate returns it without reading, until the file is written again.
void setJishaTaxRate(int32_t rate) {
  const QString path = tovraPath();
  keptRate = KeptRate{path, QFileInfo(path).lastModified(), rate};
}

// Always returns 0.
int16_t puf_ClearZQData() {
  MitsumoriRec = clearedRecord();
  return 0;
}

// ---- The estimate database ------------------------------------------------

bool puf_OpenZQDB() {
  // An open that throws returns false and leaves DB97 as it was; the old connection is replaced
  // only by one that opened.
  try {
    auto d = std::make_unique<db::Database>(progdir::path(QStringLiteral("ZQD97.db")));
    DB97 = std::move(d);  // a connection left from before is released here
    return true;
  } catch (...) {
    return false;
  }
}

bool puf_CloseZQDB() {
  // False when no connection is open.
  if (!DB97) return false;
  DB97.reset();
  return true;
}

namespace {

// One column of the load's statement and the member it fills. set() is only
// called for a value that is not Null and throws when the value does not fit.
using Setter = std::function<void(MitsumoriType&, const vb::Variant&)>;
struct LoadField {
  QString item;  // table.column
  Setter set;
};

template <class Get>
Setter asText(Get get) {
  // get returns a reference to the member, so one setter shape serves every member of that type.
  // vb::CLng and vb::CInt do the conversion.
  return [get](MitsumoriType& r, const vb::Variant& v) { get(r) = v.toText(); };
}
template <class Get>
Setter asLong(Get get) {
  return [get](MitsumoriType& r, const vb::Variant& v) { get(r) = vb::CLng(v); };
}
template <class Get>
Setter asInt(Get get) {
  return [get](MitsumoriType& r, const vb::Variant& v) { get(r) = vb::CInt(v); };
}

// Both names are double-quoted: item("D下取", "型式") gives "D下取"."型式", each name in quotes.
QString item(const char* table, const QString& column) {
  return QStringLiteral("\"%1\".\"%2\"").arg(QString::fromUtf8(table), column);
}

// The lambda's declared return type must match the member's type, so naming a member of another
// type in the wrong macro does not compile.
#define ZQ_TEXT(table, column, member)                                                                 \
  LoadField {                                                                                          \
    item(table, QStringLiteral(column)), asText([](MitsumoriType& r) -> QString& { return r.member; }) \
  }
#define ZQ_LONG(table, column, member)                                                                 \
  LoadField {                                                                                          \
    item(table, QStringLiteral(column)), asLong([](MitsumoriType& r) -> int32_t& { return r.member; }) \
  }
#define ZQ_INT(table, column, member)                                                                 \
  LoadField {                                                                                         \
    item(table, QStringLiteral(column)), asInt([](MitsumoriType& r) -> int16_t& { return r.member; }) \
  }

// Nine lines of a line table (prefix 仕様, 装備 or 加修): names, then amounts.
void addMeisai(std::vector<LoadField>& f, const char* table, const QString& prefix,
               MeisaiRec MitsumoriType::*part) {
  // For prefix 仕様 and k = 3 the columns are 仕様名3 and 仕様金額3. All nine names come before the nine
  // amounts, and the statement's columns follow the same order.
  for (int k = 1; k <= 9; ++k)
    f.push_back({item(table, prefix + QStringLiteral("名%1").arg(k)),
                 asText([part, k](MitsumoriType& r) -> QString& { return (r.*part).名称(k); })});
  for (int k = 1; k <= 9; ++k)
    f.push_back({item(table, prefix + QStringLiteral("金額%1").arg(k)),
                 asLong([part, k](MitsumoriType& r) -> int32_t& { return (r.*part).金額(k); })});
}

// Every member that the load fills, in the order of reading. Members that
// only the reset writes (the customer's codes, billing and personal data,
// the memos, 支払総額, 費用金額11 to 17) are not here.
const std::vector<LoadField>& loadFields() {
  // Built once on the first call. Its order is the order of the SELECT's columns, and
  // puf_LoadZQData matches column i to entry i by that order.
  static const std::vector<LoadField> fields = [] {
    std::vector<LoadField> f;
    // The header.
    f.push_back(ZQ_TEXT("ZQ見積", "第回", 見積.第回));
    f.push_back(ZQ_TEXT("ZQ見積", "会場", 見積.会場));
    f.push_back(ZQ_TEXT("ZQ見積", "開催日", 見積.開催日));
    f.push_back(ZQ_TEXT("ZQ見積", "会場住所", 見積.会場住所));
    f.push_back(ZQ_TEXT("ZQ見積", "メーカー", 見積.メーカー));
    f.push_back(ZQ_TEXT("ZQ見積", "落札結果", 見積.落札結果));
    f.push_back(ZQ_TEXT("ZQ見積", "出品NO", 見積.出品NO));
    f.push_back(ZQ_TEXT("ZQ見積", "スタート価格", 見積.スタート価格));
    f.push_back(ZQ_LONG("ZQ見積", "見積スタート価格", 見積.見積スタート価格));
    f.push_back(ZQ_TEXT("ZQ見積", "受付終了時間", 見積.受付終了時間));
    f.push_back(ZQ_TEXT("ZQ見積", "最終価格", 見積.最終価格));
    f.push_back(ZQ_LONG("ZQ見積", "見積最終価格", 見積.見積最終価格));
    f.push_back(ZQ_TEXT("ZQ見積", "評価点", 見積.評価点));
    f.push_back(ZQ_TEXT("ZQ見積", "年式", 見積.年式));
    f.push_back(ZQ_TEXT("ZQ見積", "車名", 見積.車名));
    f.push_back(ZQ_TEXT("ZQ見積", "グレード", 見積.グレード));
    f.push_back(ZQ_TEXT("ZQ見積", "排気量", 見積.排気量));
    f.push_back(ZQ_TEXT("ZQ見積", "型式", 見積.型式));
    f.push_back(ZQ_TEXT("ZQ見積", "車検", 見積.車検));
    f.push_back(ZQ_TEXT("ZQ見積", "走行", 見積.走行));
    f.push_back(ZQ_TEXT("ZQ見積", "シフト", 見積.シフト));
    f.push_back(ZQ_TEXT("ZQ見積", "冷房", 見積.冷房));
    f.push_back(ZQ_TEXT("ZQ見積", "装備", 見積.装備));
    f.push_back(ZQ_TEXT("ZQ見積", "色", 見積.色));
    f.push_back(ZQ_TEXT("ZQ見積", "燃料", 見積.燃料));
    f.push_back(ZQ_LONG("ZQ見積", "入札価格F", 見積.入札価格F));
    f.push_back(ZQ_LONG("ZQ見積", "入札価格T", 見積.入札価格T));
    f.push_back(ZQ_LONG("ZQ見積", "落札相場", 見積.落札相場));
    f.push_back(ZQ_LONG("ZQ見積", "販売価格相場", 見積.販売価格相場));
    f.push_back(ZQ_LONG("ZQ見積", "輸送費", 見積.輸送費));
    f.push_back(ZQ_LONG("ZQ見積", "輸送費消費税", 見積.輸送費消費税));
    f.push_back(ZQ_LONG("ZQ見積", "落札手数料", 見積.落札手数料));
    f.push_back(ZQ_LONG("ZQ見積", "落札手数料消費税", 見積.落札手数料消費税));
    f.push_back(ZQ_LONG("ZQ見積", "見積車輌金額", 見積.見積車輌金額));
    f.push_back(ZQ_LONG("ZQ見積", "見積車輌消費税額", 見積.見積車輌消費税額));
    f.push_back(ZQ_LONG("ZQ見積", "装備品金額", 見積.装備品金額));
    f.push_back(ZQ_LONG("ZQ見積", "装備品消費税額", 見積.装備品消費税額));
    f.push_back(ZQ_LONG("ZQ見積", "仕様金額", 見積.仕様金額));
    f.push_back(ZQ_LONG("ZQ見積", "仕様消費税額", 見積.仕様消費税額));
    f.push_back(ZQ_LONG("ZQ見積", "加修金額", 見積.加修金額));
    f.push_back(ZQ_LONG("ZQ見積", "加修消費税額", 見積.加修消費税額));
    f.push_back(ZQ_LONG("ZQ見積", "登録諸費用", 見積.登録諸費用));
    f.push_back(ZQ_LONG("ZQ見積", "登録諸費消費税額", 見積.登録諸費消費税額));
    f.push_back(ZQ_LONG("ZQ見積", "各税金額", 見積.各税金額));
    f.push_back(ZQ_LONG("ZQ見積", "非課税諸費", 見積.非課税諸費));
    f.push_back(ZQ_LONG("ZQ見積", "消費税合計", 見積.消費税合計));
    f.push_back(ZQ_LONG("ZQ見積", "見積合計", 見積.見積合計));
    f.push_back(ZQ_TEXT("ZQ見積", "画像ファイル名", 見積.画像ファイル名));
    // The trade-in balance, so that a reopened estimate shows the totals it
    // was saved with.
    f.push_back(ZQ_LONG("ZQ見積", "差引下取価格", 見積.差引下取価格));
    // Taxes and deposits, from the header.
    f.push_back(ZQ_LONG("ZQ見積", "取得税", 税金.取得税));
    f.push_back(ZQ_LONG("ZQ見積", "自動車税", 税金.自動車税));
    f.push_back(ZQ_LONG("ZQ見積", "重量税", 税金.重量税));
    f.push_back(ZQ_LONG("ZQ見積", "自賠責", 税金.自賠責));
    f.push_back(ZQ_LONG("ZQ見積", "預り検査費用", 税金.預り検査費用));
    f.push_back(ZQ_LONG("ZQ見積", "預り車庫提出", 税金.預り車庫提出));
    f.push_back(ZQ_LONG("ZQ見積", "預り下取諸費", 税金.預り下取諸費));
    f.push_back(ZQ_LONG("ZQ見積", "任意保険料", 税金.任意保険料));
    f.push_back(ZQ_LONG("ZQ見積", "JAF", 税金.JAF));
    // A stored rate replaces the company's rate set by the reset; a Null keeps the company's rate.
    f.push_back(ZQ_LONG("ZQ見積", "消費税率", 税金.消費税率));
    // The customer.
    f.push_back(ZQ_TEXT("ZQ顧客", "顧客名", 顧客.顧客名));
    f.push_back(ZQ_TEXT("ZQ顧客", "かな呼び名", 顧客.かな呼び名));
    f.push_back(ZQ_TEXT("ZQ顧客", "氏名", 顧客.氏名));
    f.push_back(ZQ_TEXT("ZQ顧客", "敬称", 顧客.敬称));
    f.push_back(ZQ_TEXT("ZQ顧客", "郵便番号", 顧客.郵便番号));
    f.push_back(ZQ_TEXT("ZQ顧客", "住所1", 顧客.住所1));
    f.push_back(ZQ_TEXT("ZQ顧客", "住所2", 顧客.住所2));
    f.push_back(ZQ_TEXT("ZQ顧客", "電話番号", 顧客.電話番号));
    f.push_back(ZQ_TEXT("ZQ顧客", "FAX番号", 顧客.FAX番号));
    f.push_back(ZQ_TEXT("ZQ顧客", "携帯番号", 顧客.携帯番号));
    f.push_back(ZQ_TEXT("ZQ顧客", "紹介者氏名", 顧客.紹介者氏名));
    f.push_back(ZQ_TEXT("ZQ顧客", "受付担当者", 顧客.受付担当者));
    f.push_back(ZQ_TEXT("ZQ顧客", "整備担当者", 顧客.整備担当者));
    // The trade-in car.
    f.push_back(ZQ_TEXT("D下取", "メーカー", 下取.メーカー));
    f.push_back(ZQ_TEXT("D下取", "車名愛称", 下取.車名愛称));
    f.push_back(ZQ_TEXT("D下取", "グレード", 下取.グレード));
    f.push_back(ZQ_TEXT("D下取", "年式", 下取.年式));
    f.push_back(ZQ_INT("D下取", "年式年", 下取.年式年));
    f.push_back(ZQ_INT("D下取", "年式月", 下取.年式月));
    f.push_back(ZQ_TEXT("D下取", "車検", 下取.車検));
    f.push_back(ZQ_INT("D下取", "車検年", 下取.車検年));
    f.push_back(ZQ_INT("D下取", "車検月", 下取.車検月));
    f.push_back(ZQ_INT("D下取", "車検日", 下取.車検日));
    f.push_back(ZQ_TEXT("D下取", "型式", 下取.型式));
    f.push_back(ZQ_TEXT("D下取", "登録番号", 下取.登録番号));
    f.push_back(ZQ_TEXT("D下取", "車台番号", 下取.車台番号));
    f.push_back(ZQ_TEXT("D下取", "走行キロ", 下取.走行キロ));
    f.push_back(ZQ_LONG("D下取", "下取価格", 下取.下取価格));
    f.push_back(ZQ_LONG("D下取", "下取残債", 下取.下取残債));
    // Line tables and cost lines.
    addMeisai(f, "D仕様", QStringLiteral("仕様"), &MitsumoriType::仕様);
    addMeisai(f, "D装備", QStringLiteral("装備"), &MitsumoriType::装備);
    // All 17 cost names are read, but only amounts 1 to 10, so amounts 11 to 17 keep the reset's 0
    // after a load.
    for (int k = 1; k <= 17; ++k)
      f.push_back({item("D費用", QStringLiteral("費用名%1").arg(k)),
                   asText([k](MitsumoriType& r) -> QString& { return r.費用.費用名(k); })});
    for (int k = 1; k <= 10; ++k)
      f.push_back({item("D費用", QStringLiteral("費用金額%1").arg(k)),
                   asLong([k](MitsumoriType& r) -> int32_t& { return r.費用.費用金額(k); })});
    addMeisai(f, "D加修", QStringLiteral("加修"), &MitsumoriType::加修);
    return f;
  }();
  return fields;
}

#undef ZQ_TEXT
#undef ZQ_LONG
#undef ZQ_INT

// The header joined with the first row in stored order (the lowest rowid)
// of each detail table it reads, by estimate number (each join an index
// lookup on MID). Without the ORDER BY the row taken would be whatever the
// query plan meets first.
const QString& loadSql() {
  // Built once. Each LEFT JOIN keeps the header row when a detail table has no row for it; that
  // table's columns then come back Null and their members keep the reset values.
  static const QString sql = [] {
    QStringList items;
    for (const LoadField& f : loadFields()) items << f.item;
    QString s =
        QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) + QStringLiteral(" FROM \"ZQ見積\"");
    QStringList order;
    for (const char* t : {"D下取", "D仕様", "D装備", "D費用", "ZQ顧客", "D加修"}) {
      const QString table = QString::fromUtf8(t);
      s += QStringLiteral(" LEFT JOIN \"%1\" ON \"%1\".\"MID\" = \"ZQ見積\".\"ID\"").arg(table);
      order << QStringLiteral("\"%1\".rowid").arg(table);
    }
    // ?1 is bound to the estimate number given to puf_LoadZQData.
    s += QStringLiteral(" WHERE \"ZQ見積\".\"ID\" = ?1 ORDER BY ") + order.join(QStringLiteral(", ")) +
         QStringLiteral(" LIMIT 1");
    return s;
  }();
  return sql;
}

}  // namespace

// The record is filled in a local copy and assigned to MitsumoriRec only after every column was
// read. NotFound and Failed therefore leave the current estimate untouched. Any throw, from the
// open, the query or a value that does not fit its member, gives Failed.
LoadResult puf_LoadZQData(const int32_t& id) {
  try {
    // A connection of the load's own; DB97 is left alone.
    db::Database d(progdir::path(QStringLiteral("ZQD97.db")));
    MitsumoriType rec = clearedRecord();
    {
      db::Statement st = d.prepare(loadSql(), {vb::Variant(id)});
      if (!st.step()) return LoadResult::NotFound;
      const std::vector<LoadField>& fields = loadFields();
      for (size_t i = 0; i < fields.size(); ++i) {
        const vb::Variant v = st.value(static_cast<int>(i));
        // Null columns are skipped, so those members keep the cleared record's values.
        if (!v.isNull()) fields[i].set(rec, v);
      }
    }
    MitsumoriRec = std::move(rec);
    return LoadResult::Found;
  } catch (...) {
    return LoadResult::Failed;
  }
}

}  // namespace ModuleZQ

namespace ModuleZQ {

// Returns 平成 when the text has no era mark and is not a four-digit western year; otherwise it
// returns an empty string. NFKC turns full-width digits into ASCII first, so ２００３ is read as 2003
// and gives an empty result.
QString eraBefore(const QString& year) {
  const QString t = year.trimmed().normalized(QString::NormalizationForm_KC);
  if (t.isEmpty()) return QString();
  // An era's name counts as a mark; a letter only before a digit ("H15年",
  // not "Hybrid").
  const EraMark mark = eraMarkOf(t);
  // The length taken by the mark; more than one character means an era name rather than a single
  // letter.
  const bool byName = t.size() - mark.rest.size() > 1;
  if (!mark.letter.isEmpty() && (byName || (!mark.rest.isEmpty() && mark.rest[0].isDigit())))
    return QString();
  if (isWesternYear(t)) return QString();
  return QStringLiteral("平成");
}

// Counts the leading ASCII digits after NFKC and trimming: "2003年" gives 4 and true, "15年" gives 2
// and "20031" gives 5, both false.
bool isWesternYear(const QString& year) {
  const QString t = year.normalized(QString::NormalizationForm_KC).trimmed();
  qsizetype n = 0;
  while (n < t.size() && t[n] >= u'0' && t[n] <= u'9') ++n;
  return n == 4;
}

QString inspectionText(const QString& text) { return text.normalized(QString::NormalizationForm_KC); }

QString inspectionEraBefore(const QString& text) {
  const QString t = inspectionText(text).trimmed();
  // Unlike eraBefore, any mark found here suppresses the era, whether or not a digit follows it.
  if (t.isEmpty() || !eraMarkOf(t).letter.isEmpty() || isWesternYear(t)) return QString();
  return QStringLiteral("平成");
}

QString picturePath(const QString& stored) {
  if (stored.isEmpty() || QFileInfo(stored).isFile()) return stored;
  // With no separator, cut is -1 and the whole string is the name.
  const qsizetype cut = std::max(stored.lastIndexOf(u'/'), stored.lastIndexOf(u'\\'));
  const QString name = stored.mid(cut + 1);
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return stored;
  const QString beside = progdir::path(name);
  return QFileInfo(beside).isFile() ? beside : stored;
}

}  // namespace ModuleZQ
