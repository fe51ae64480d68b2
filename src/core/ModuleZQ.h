// The current-estimate record and the module variables beside it, and the
// program's entry.
#pragma once

#include "platform/database.h"
#include "platform/eras.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace ModuleZQ {

// One line table: nine names and nine amounts (line k is 名称k and 金額k).
struct MeisaiRec {
  QString 名称1, 名称2, 名称3, 名称4, 名称5, 名称6, 名称7, 名称8, 名称9;
  int32_t 金額1 = 0, 金額2 = 0, 金額3 = 0, 金額4 = 0, 金額5 = 0, 金額6 = 0, 金額7 = 0, 金額8 = 0, 金額9 = 0;
  // Line k (1..9) by number.
  QString& 名称(int k);
  int32_t& 金額(int k);
  const QString& 名称(int k) const;
  const int32_t& 金額(int k) const;
  bool operator==(const MeisaiRec&) const = default;
};

// The lot's data, the sheet's amounts and totals (table ZQ見積).
struct 見積Rec {
  QString 第回, 会場, 開催日, 会場住所, メーカー, 落札結果, 出品NO, スタート価格;
  int32_t 見積スタート価格 = 0;
  QString 受付終了時間, 最終価格;
  int32_t 見積最終価格 = 0;
  QString 評価点, 年式, 車名, グレード, 排気量, 型式, 車検, 走行, シフト, 冷房, 装備, 色, 燃料;
  int32_t 入札価格F = 0, 入札価格T = 0, 落札相場 = 0, 販売価格相場 = 0;
  int32_t 輸送費 = 0, 輸送費消費税 = 0, 落札手数料 = 0, 落札手数料消費税 = 0;
  int32_t 見積車輌金額 = 0, 見積車輌消費税額 = 0, 装備品金額 = 0, 装備品消費税額 = 0;
  int32_t 仕様金額 = 0, 仕様消費税額 = 0, 加修金額 = 0, 加修消費税額 = 0;
  int32_t 登録諸費用 = 0, 登録諸費消費税額 = 0, 各税金額 = 0, 非課税諸費 = 0;
  int32_t 消費税合計 = 0, 見積合計 = 0;
  QString 画像ファイル名, MEMO;
  int32_t 支払総額 = 0, 差引下取価格 = 0;
  bool operator==(const 見積Rec&) const = default;
};

// The customer (table ZQ顧客).
struct 顧客Rec {
  double 顧客コード = 0;
  int16_t KBN = 0;
  QString 顧客名, かな呼び名, 氏名, 敬称, 郵便番号, 住所ＣＤ, 住所1, 住所2, 電話番号, FAX番号, 携帯番号,
      メール, 勤務先名, 勤務先住所, 勤務先電話;
  double 請求残高 = 0, 請求開始日 = 0, 請求終了日 = 0;
  int16_t 締め日 = 0;
  QString 請求先氏名, 請求先郵便番号, 請求先住所, 請求先電話;
  int16_t 工賃単価 = 0;
  double 部品割引率 = 0;
  QString 紹介者氏名, 受付担当者, 整備担当者, 性別, 誕生日, 生年月日, MEMO;
  bool operator==(const 顧客Rec&) const = default;
};

// The trade-in car (table D下取).
struct 下取Rec {
  QString メーカー, 車名愛称, グレード, 年式;
  int16_t 年式年 = 0, 年式月 = 0;
  QString 車検;
  int16_t 車検年 = 0, 車検月 = 0, 車検日 = 0;
  QString 型式, 登録番号, 車台番号, 走行キロ;
  int32_t 下取価格 = 0, 下取残債 = 0;
  bool operator==(const 下取Rec&) const = default;
};

// The registration cost lines (table D費用): names 1..17, amounts 1..17.
struct 費用Rec {
  QString 費用名1, 費用名2, 費用名3, 費用名4, 費用名5, 費用名6, 費用名7, 費用名8, 費用名9, 費用名10, 費用名11,
      費用名12, 費用名13, 費用名14, 費用名15, 費用名16, 費用名17;
  int32_t 費用金額1 = 0, 費用金額2 = 0, 費用金額3 = 0, 費用金額4 = 0, 費用金額5 = 0, 費用金額6 = 0,
          費用金額7 = 0, 費用金額8 = 0, 費用金額9 = 0, 費用金額10 = 0, 費用金額11 = 0, 費用金額12 = 0,
          費用金額13 = 0, 費用金額14 = 0, 費用金額15 = 0, 費用金額16 = 0, 費用金額17 = 0;
  // Line k (1..17) by number.
  QString& 費用名(int k);
  int32_t& 費用金額(int k);
  const QString& 費用名(int k) const;
  const int32_t& 費用金額(int k) const;
  bool operator==(const 費用Rec&) const = default;
};

// Statutory taxes and deposits (columns of ZQ見積).
struct 税金Rec {
  int32_t 取得税 = 0, 自動車税 = 0, 重量税 = 0, 自賠責 = 0, 預り検査費用 = 0, 預り車庫提出 = 0,
          預り下取諸費 = 0, 消費税率 = 0, 任意保険料 = 0, JAF = 0;
  bool operator==(const 税金Rec&) const = default;
};

struct MitsumoriType {
  見積Rec 見積;
  顧客Rec 顧客;
  下取Rec 下取;
  費用Rec 費用;
  税金Rec 税金;
  MeisaiRec 仕様;
  MeisaiRec 装備;
  MeisaiRec 加修;
  bool operator==(const MitsumoriType&) const = default;
};

// The one current estimate.
extern MitsumoriType MitsumoriRec;
// The number under which the new-estimate sheet saves.
extern int32_t NewMitsumoriID;
// The estimate database, open around each job of the estimate sheet.
extern std::unique_ptr<db::Database> DB97;

// Resets every member: texts empty, numbers 0, 消費税率 the company's rate
// (jishaTaxRate). Leaves NewMitsumoriID and DB97 alone.
int16_t puf_ClearZQData();

// The consumption-tax rate when none is stored, in percent.
constexpr int32_t kDefaultTaxRate = 5;
// The rate stored in the company settings (T_基本設定.中古車消費税 of
// Tovra.db, first row) as it stands; nullopt when there is none (no row,
// Null) or the database cannot be read. Reads the database each time.
std::optional<double> storedTaxRate();
// Whether a rate is one an estimate takes: a whole number from 0 to 100.
bool isTaxRate(double rate);
// The rate of a new estimate (自社's rate): the stored rate when it is a
// whole number from 0 to 100, else kDefaultTaxRate. Read once and kept; read
// again only when Tovra.db is another file (another program folder) or has
// been written since. The company settings give a rate they store with
// setJishaTaxRate.
int32_t jishaTaxRate();
void setJishaTaxRate(int32_t rate);

// Opens ZQD97.db in the program folder into DB97 (shared, read-write, never
// created). True when DB97 is open; false, silently, when the file is
// missing, damaged or cannot be read, and DB97 is then left as it was.
bool puf_OpenZQDB();
// Closes DB97 and empties it. False, silently, when DB97 was already empty.
bool puf_CloseZQDB();

// One database job on DB97: opens it on construction and closes it on every
// way out of the scope, so no failed job leaves a connection open.
class ZQDBJob {
 public:
  ZQDBJob() : open_(puf_OpenZQDB()) {}
  ~ZQDBJob() {
    if (open_) puf_CloseZQDB();
  }
  ZQDBJob(const ZQDBJob&) = delete;
  ZQDBJob& operator=(const ZQDBJob&) = delete;
  // Whether the database is open; a job that is not open does nothing.
  bool ok() const { return open_; }
  db::Database& db() const { return *DB97; }

 private:
  bool open_;
};

// What puf_LoadZQData found.
enum class LoadResult {
  Found,     // the record holds the stored estimate
  NotFound,  // no estimate has this number; the record is unchanged
  Failed,    // the database could not be opened or read, or a stored value
             // does not fit its member; the record is unchanged
};

// Loads the stored estimate with this number into MitsumoriRec: the header
// with its customer, trade-in, cost and line rows (the first row of each).
// Works on a connection of its own, not DB97, and shows nothing: the caller
// reports NotFound and Failed. The record is reset and filled only when the
// whole estimate has been read; members that nothing loads keep the reset
// values.
LoadResult puf_LoadZQData(const int32_t& id);

// The era printed before a lot's model year (見積.年式) or inspection text
// (見積.車検): "平成" for a bare year ("15", "15年", "元年"); empty when the
// text names its era already, as a captured lot page gives it ("H15年",
// "平成15年", "R2"), when it is a western year (isWesternYear: "2015年"), or
// when it is blank. So the era is never shown twice, and never without a
// year.
QString eraBefore(const QString& year);

// Whether a year text without an era mark is a western year: after
// full-width characters are made half-width and blanks trimmed, it begins
// with exactly four digits ("2027", "2027.3", "２０１５年"). Shorter bare
// years are Heisei years.
bool isWesternYear(const QString& year);

// An era mark at the start of a year text, as a lot page or a dealer writes
// it (eras::eraMarkOf).
using eras::EraMark;
using eras::eraMarkOf;

// An inspection text (見積.車検) as it is read for the insurance months and
// printed: full-width digits, letters and "．" made half-width (NFKC), so
// that "Ｒ９．３" reads as "R9.3".
QString inspectionText(const QString& text);

// The era printed before the inspection text: "平成" when the text is read
// in Heisei (a bare year such as "9.8" or "元.5"); empty when it starts with
// its own era mark ("R9.3", "令和9.3", "Ｒ９．３"), is a western year
// ("2027.3") or is blank.
QString inspectionEraBefore(const QString& text);

// The lot picture a stored 画像ファイル名 names, to show or print: the stored
// path when it names a regular file; otherwise, as after the program folder
// has moved, the file of the same name in the program folder, when that is a
// regular file. The name is the stored path's last component (after its last
// "/" or "\"), taken exactly (no pattern, no separator, not "." or "..").
// Else the stored path unchanged. Reads nothing but the file system and
// changes nothing: the stored path stays as it was.
QString picturePath(const QString& stored);

// The program's entry: shows the main menu modeless and returns.
void Main();

}  // namespace ModuleZQ
