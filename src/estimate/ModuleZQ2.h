// The statutory costs of the estimate sheet: the shared vehicle-class record,
// the lookups in the tax database (automobile tax, weight tax, compulsory
// insurance, deposited statutory fees) and the registration-agency fees of
// the master database, and the recomputation that the class lists run.
//
// Nothing here touches a control. The sheet moves the results into its boxes:
//   GetShohiyou      -> ImNSyo(0)..(6)  (only the boxes the run wrote)
//   GetAzukariHoutei -> ImNHika(0)..(2) (all three, only when ok)
//   SetJibaiseki     -> ImNZei(3) 自賠責保険 (premium)
//   JidoushaZeiKeisan-> ImNZei(1) 自動車税
//   GetJyuuryouZei   -> ImNZei(2) 重量税
//   SetHouteiHiyou   -> all of the above, in one HouteiHiyou
//   SetHaikiKubun    -> Combo1(0), Combo1(1) list positions
// After moving a recomputation into the boxes the sheet recomputes its totals.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ModuleZQ2 {

// The class codes that select the rows of the statutory tables. One record
// for the whole program, shared by both modes of the sheet; the sheet resets
// it on load (resetZeiKubun), its class lists and buttons set members, and
// the lookups rewrite 排気区分, 重量区分 and 積載区分 in place.
struct ZeiKubunType {
  int16_t 新中区分 = 1;   // 1 used car, 2 new car
  int16_t 車種区分 = 1;   // vehicle class code (class list)
  int16_t 自事区分 = 1;   // 1 private use, 2 business use
  int16_t 貨客区分 = -1;  // pressed 貨客 button (0 or 1), -1 none
  int16_t 排気区分 = 2;   // displacement class code
  int16_t 重量区分 = 8;   // vehicle weight class code
  int16_t 積載区分 = 0;   // load class code (0: none chosen)
  int16_t 定員区分 = 0;   // seating class
  int16_t 下取有無 = 0;   // trade-in flag
  bool operator==(const ZeiKubunType&) const = default;
};
extern ZeiKubunType ZeiKubun;
// 1 while the lot still has inspection (so no weight tax is charged), else 0.
// SetJibaiseki and SetHaikiKubun set it; SetHouteiHiyou reads it.
int16_t 車検有無();
void set車検有無(int16_t flag);

// Puts the defaults back into ZeiKubun (the sheet's load). 車検有無 stays.
void resetZeiKubun();

// An estimate's classes as a save stores them (table D区分 of ZQD97.db, one
// row per estimate): what the sheet shows chosen, and the codes its
// statutory costs were last computed from. Two estimates whose values are
// equal were saved with the same classes.
struct KubunRec {
  // The code of the entry chosen in each class list (車種区分, 排気量区分,
  // 車輌重量区分, 積載区分); nullopt where the list shows no choice.
  std::array<std::optional<int16_t>, 4> listCodes;
  // The pressed 自事 button as its code (1 自家用, 2 事業用) and the pressed
  // 貨客 button (0 貨物専用, 1 貨客兼用); nullopt where none is pressed.
  std::optional<int16_t> 自事;
  std::optional<int16_t> 貨客;
  // ZeiKubun and 車検有無 as the last recomputation left them (the lookups
  // rewrite some codes in place).
  ZeiKubunType zei;
  int16_t 車検有無 = 0;
  bool operator==(const KubunRec&) const = default;
};

// What an estimate stored without classes (no D区分 row) determines by its
// record alone, without any lookup: 車種区分 and 排気区分 from 排気量 by
// haikiKubunOf, shown in the first two lists; 車検有無 from 車検; every other
// class at its default and shown as no choice.
KubunRec derivedKubun(const QString& 排気量, const QString& 車検);

// The sixteen fields of a KubunRec, numbered in the order of D区分's
// columns: the choices of the four class lists (0..3), of the 自事 and 貨客
// buttons (4, 5), the nine ZeiKubun codes (6..14) and 車検有無 (15).
constexpr int kKubunFields = 16;
constexpr int kKubunChoices = 6;
// Field `field`'s column name ("車種区分選択" .. "車検有無").
QString kubunFieldName(int field);
// Field `field`'s value; nullopt only for a choice that shows none.
std::optional<int16_t> kubunField(const KubunRec& k, int field);
// Sets field `field`: nullopt sets a choice to none, a code to its default.
void setKubunField(KubunRec& k, int field, std::optional<int16_t> value);
// Whether `code` can stand in field `field`: for a choice, a code that an
// entry of its list or one of its buttons carries; for a ZeiKubun code or
// 車検有無, one the statutory lookups have a row or branch for (the codes of
// the class lists and those the lookups write, the flags 0 and 1).
bool kubunCodeReadable(int field, int16_t code);
// Stored classes whose fields `unreadable` could not be read: each of those
// fields alone takes what the record determines (derivedKubun), the others
// keep their stored values.
KubunRec kubunFallingBack(KubunRec stored, const std::vector<int>& unreadable, const QString& 排気量,
                          const QString& 車検);

// ---- Lookups in Zei.db. Each opens the file, reads one row, closes it. A
// failure (missing or damaged file, missing table or column, Null or
// out-of-range amount) shows the critical two-line database message and gives
// 0; the next lookup tries the file again. No matching row gives 0 silently.

// Automobile tax for the months after `month` (1..12) up to March: the annual
// amount prorated and, when that leaves a fraction, cut down to hundreds.
// March gives 0. May rewrite ZeiKubun.排気区分 (17) and 積載区分 (33, 8).
int32_t GetJidousyaZei(int16_t month);
// Weight tax. May merge ZeiKubun.重量区分 into the next band (classes 2, 14, 15).
int32_t GetJyuuryouZei();
// Compulsory insurance premium for `months` (1..37; any other count gives 0,
// the file is read all the same). May rewrite ZeiKubun.積載区分 (3).
int32_t GetJibaiseki(int32_t months);

// One message per user action: while at least one of these is alive, a
// failing lookup (of Zei.db or of the fees in Tovra.db) shows the database
// message only the first time; later failures in the same action give 0
// silently. The sheet opens one around each of its handlers (a capture's
// activation, a class change), which run a dozen lookups or more. Without
// one, every failing lookup shows its message.
class OneDatabaseMessage {
 public:
  OneDatabaseMessage();
  ~OneDatabaseMessage();
  OneDatabaseMessage(const OneDatabaseMessage&) = delete;
  OneDatabaseMessage& operator=(const OneDatabaseMessage&) = delete;
};

// ---- Registration-agency fees (Tovra.db, T_諸費用) and deposited fees
// (Zei.db, T_預り法定費用), by the fee column of the class.

// The fee column for a family (1 used, 2 new) and vehicle class, as
// "中古車・乗用車"; empty when the class has none (the amount is then 0).
QString feeColumn(int16_t 新中区分, int16_t 車種区分);

// Working store of GetShohiyou: index k (1..14) the k-th row's name and
// amount, 諸費用金額一覧()[15] their running total. A run that reads rows
// clears entries 0..16 first; 17 keeps what was set.
const std::array<QString, 18>& 諸費用名一覧();
const std::array<int32_t, 18>& 諸費用金額一覧();
void set諸費用金額(int index, int32_t amount);

struct ShohiyouResult {
  bool ok = false;  // the table had rows and the reading ended without error
  // ImNSyo(0)..(6): the value the run wrote, nullopt where the box keeps its
  // value (rows 1, 3, 5, 7, 8, 11, 12 fill them; without a trade-in (2), (3)
  // and (6) are 0).
  std::array<std::optional<int32_t>, 7> ImNSyo;
};
ShohiyouResult GetShohiyou(int16_t 新中区分, int16_t 車種区分);

struct AzukariResult {
  bool ok = false;                   // when false the boxes keep their values
  std::array<int32_t, 3> ImNHika{};  // ImNHika(0)..(2): rows 1, 2 and 4
};
AzukariResult GetAzukariHoutei(int16_t 新中区分, int16_t 車種区分);

// ---- Inspection, insurance and automobile tax of the current estimate
// (reads ModuleZQ::MitsumoriRec.見積.車検 and .排気量).

struct JibaisekiResult {
  int32_t months = 0;   // months of insurance asked for
  int32_t premium = 0;  // -> ImNZei(3)
};
// Reads the lot's inspection text (year "." month: "R9.3" or "令和9.3" in its
// era, "元" as year 1; a bare four-digit year western, "2027.3"; another
// bare year Heisei, "19.3"), sets 車検有無, counts the months from today (the class's fixed months when the
// text gives no date) and looks up the premium.
JibaisekiResult SetJibaiseki();

// Automobile tax for the rest of the fiscal year from today's month (sets
// NEN000M::NowMonth); 0 for a kei class whose lot has an inspection text.
int32_t JidoushaZeiKeisan();

// Everything one recomputation writes, in box order.
struct HouteiHiyou {
  std::array<std::optional<int32_t>, 7> ImNSyo;   // ImNSyo(0)..(6), as GetShohiyou
  std::optional<std::array<int32_t, 3>> ImNHika;  // ImNHika(0)..(2), all or none
  int32_t ImNZei1 = 0;                            // ImNZei(1) 自動車税
  int32_t ImNZei2 = 0;                            // ImNZei(2) 重量税 unless kept
  bool ImNZei2Kept = false;                       // true: the lot has inspection, ImNZei(2) keeps its value
  int32_t ImNZei3 = 0;                            // ImNZei(3) 自賠責保険
};
// Runs, in order: fees, deposited fees, inspection and insurance, automobile
// tax, and the weight tax while 車検有無 is 0. Later steps see the class codes
// that earlier lookups rewrote.
HouteiHiyou SetHouteiHiyou();

// Vehicle class and displacement class from a displacement text.
struct HaikiKubun {
  int16_t 車種区分 = 1;
  int vehicleListPos = 0;                  // Combo1(0) position
  std::optional<int16_t> 排気区分;         // nullopt: above 10000cc, unchanged
  std::optional<int> displacementListPos;  // Combo1(1) position, with 排気区分
};
// "" gives 1/2; "CC" and "cc" are dropped wherever they stand, the rest is
// read as a number: below 661 kei (18, band 1), else class 1 by band.
HaikiKubun haikiKubunOf(const QString& 排気量);

// Sets 車検有無 from the lot's inspection text, then writes ZeiKubun.車種区分
// and calls position(0, pos), then (unless unchanged) writes
// ZeiKubun.排気区分 and calls position(1, pos): in that order, as the sheet's
// list clicks recompute between them. Returns what it wrote.
using ListPositioner = std::function<void(int list, int position)>;
HaikiKubun SetHaikiKubun(const ListPositioner& position = {});

}  // namespace ModuleZQ2
