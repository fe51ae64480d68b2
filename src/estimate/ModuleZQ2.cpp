/*
 * Computes an estimate's statutory costs from the shared ZeiKubun codes. Each lookup builds a
 * parameterised SELECT from the codes, opens Zei.db or Tovra.db through Snapshot, steps to the
 * first row and reads a column that the codes pick. Every exception inside a lookup is caught and
 * passed to showDatabaseMessage, which OneDatabaseMessage scopes limit to one message per action.
 * SetHouteiHiyou runs the lookups in a fixed order; because the tax and insurance lookups rewrite
 * codes inside ZeiKubun, each later step sees what the earlier ones wrote. The KubunRec helpers
 * map field numbers 0..15 onto members so stored classes can be checked and patched from
 * derivedKubun.
 */
#include "estimate/ModuleZQ2.h"

#include "core/ModuleZQ.h"
#include "core/NEN000M.h"
#include "core/strEdit.h"
#include "estimate/ModuleKEISAN.h"
#include "estimate/SheetLists.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"
#include "platform/vb.h"

#include <exception>
#include <limits>
#include <vector>

namespace ModuleZQ2 {

ZeiKubunType ZeiKubun;

namespace {

// The inspection flag and GetShohiyou's working store (see the header).
int16_t inspectionFlag = 0;
std::array<QString, 18> feeNames;
// Value-initialised to zeros. Index 15 accumulates the total of GetShohiyou's rows, and
// GetShohiyou never clears index 17.
std::array<int32_t, 18> feeAmounts{};

}  // namespace

int16_t 車検有無() { return inspectionFlag; }
void set車検有無(int16_t flag) { inspectionFlag = flag; }
const std::array<QString, 18>& 諸費用名一覧() { return feeNames; }
const std::array<int32_t, 18>& 諸費用金額一覧() { return feeAmounts; }
void set諸費用金額(int index, int32_t amount) { feeAmounts.at(static_cast<size_t>(index)) = amount; }

void resetZeiKubun() { ZeiKubun = ZeiKubunType{}; }

namespace {

const QString kZeiDb = QStringLiteral("Zei.db");
const QString kTovraDb = QStringLiteral("Tovra.db");

// Open OneDatabaseMessage scopes, and whether one of them has shown the
// message.
int messageScopes = 0;
// Cleared only when the outermost scope opens, so nested scopes share one message and each new
// user action may show it again.
bool messageShown = false;

// The message of a tax or master lookup that failed. The program goes on.
void showDatabaseMessage() {
  // With no scope open, every failure shows the message; inside a scope, only the first failure
  // does.
  if (messageScopes > 0) {
    if (messageShown) return;
    messageShown = true;
  }
  ui::msgBox(QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽが存在していません！もしくはﾃﾞｰﾀﾍﾞｰｽが壊れている可能性があります！") +
                 QStringLiteral("\r\n") + QStringLiteral("安全の為ｼｽﾃﾑを終了します！"),
             ui::vbOKOnly + ui::vbCritical);
}

// Opens a statement on a file of the program folder and steps to its first
// row; false when there is none. The database outlives the statement.
struct Snapshot {
  // Declared before statement, so the database is opened before the statement is prepared on it
  // and is closed only after the statement is destroyed.
  db::Database database;
  db::Statement statement;
  Snapshot(const QString& file, const QString& sql, const std::vector<vb::Variant>& params)
      : database(progdir::path(file)), statement(database.prepare(sql, params)) {}
};

vb::Variant code(int16_t c) { return vb::Variant(static_cast<int>(c)); }

// Months of insurance when the inspection text gives no date.
int32_t fixedInsuranceMonths(const ZeiKubunType& z) {
  // Used cars are handled first, then new cars. For example, a used class 1 car for business use
  // (自事区分 2) gives 12 and one for private use gives 24, while a new class 10 car gives 13. An
  // unknown family or class gives 0, which GetJibaiseki answers with 0.
  if (z.新中区分 == 1) {
    switch (z.車種区分) {
      case 1:
        return z.自事区分 == 2 ? 12 : 24;
      case 2:
      case 10:
      case 14:
        return 12;
      case 15:
      case 17:
      case 18:
        return 24;
      default:
        return 0;
    }
  }
  if (z.新中区分 == 2) {
    switch (z.車種区分) {
      case 1:
      case 17:
        return 36;
      case 2:
      case 14:
        return 12;
      case 10:
        return 13;
      case 15:
        return 25;
      case 18:
        return 24;
      default:
        return 0;
    }
  }
  return 0;
}

int32_t clampToInt32(double x) {
  // The negated comparisons send a NaN to the minimum as well. For example, 3e9 gives INT32_MAX
  // and 5.9 truncates to 5.
  if (!(x > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (!(x < std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(x);
}

}  // namespace

OneDatabaseMessage::OneDatabaseMessage() {
  if (messageScopes++ == 0) messageShown = false;
}

OneDatabaseMessage::~OneDatabaseMessage() { --messageScopes; }

// ---- Automobile tax --------------------------------------------------------

int32_t GetJidousyaZei(int16_t month) {
  int32_t result = 0;
  try {
    ZeiKubunType& z = ZeiKubun;
    // The table row class can differ from the vehicle's class: classes 7, 8, 12, 13 and 15 are
    // taxed as class 1 and class 14 as class 2, while z keeps its own class.
    int16_t queryClass = z.車種区分;
    switch (z.車種区分) {
      case 2:
        if (z.貨客区分 == 1) {
          // These rewrites stay in ZeiKubun after the call, so later lookups and saves see 17 and
          // 33 instead of the chosen codes.
          if (z.排気区分 > 2) z.排気区分 = 17;
          if (z.積載区分 > 1) z.積載区分 = 33;
        }
        break;
      case 3:
        if (z.積載区分 > 1) z.積載区分 = 33;
        break;
      case 6:
        if (z.積載区分 >= 1 && z.積載区分 <= 7) z.積載区分 = 8;
        break;
      case 7:
      case 8:
      case 12:
      case 13:
      case 15:
        queryClass = 1;
        break;
      case 14:
        queryClass = 2;
        break;
      default:
        break;
    }

    QString sql = QStringLiteral("SELECT * FROM T_自動車税 WHERE 車種区分 = ?");
    std::vector<vb::Variant> params{code(queryClass)};
    // The extra conditions follow queryClass, not the vehicle's class. Class 14 therefore matches
    // 積載区分 and, when 貨客区分 is 1, 排気区分 as well.
    switch (queryClass) {
      case 1:
        sql += QStringLiteral(" AND 排気区分 = ?");
        params.push_back(code(z.排気区分));
        break;
      case 2:
        if (z.貨客区分 == 1) {
          sql += QStringLiteral(" AND 排気区分 = ?");
          params.push_back(code(z.排気区分));
        }
        sql += QStringLiteral(" AND 積載区分 = ?");
        params.push_back(code(z.積載区分));
        break;
      case 3:
      case 6:
      case 11:
        sql += QStringLiteral(" AND 積載区分 = ?");
        params.push_back(code(z.積載区分));
        break;
      case 9:
      case 10:
      case 16:
        sql += QStringLiteral(" AND 定員区分 = ?");
        params.push_back(code(z.定員区分));
        break;
      default:
        break;
    }
    sql += QStringLiteral(" ORDER BY rowid");

    Snapshot s(kZeiDb, sql, params);
    if (!s.statement.step()) return 0;
    const vb::Variant annual =
        s.statement.value(z.自事区分 == 1 ? QStringLiteral("自家用年額") : QStringLiteral("営業用年額"));
    // Checked only after the row is read, so a broken file still shows the message even in March.
    if (month == 3) return 0;
    // Counts the months left up to March: April gives 11, December 3, January 2 and February 1.
    const int16_t months = static_cast<int16_t>(month >= 4 ? 15 - month : 3 - month);
    // For example, an annual amount of 39500 in April gives 39500 * 11 / 12 = 36208.33...
    const double prorated = vb::CDbl(annual) * months / 12;
    const QString text = vb::CStr(prorated);
    // The fraction test looks at the text form of the double, so a whole amount such as 36000
    // skips puf_HasuuSyori and is converted directly.
    if (text.contains(u'.'))
      result = vb::CLng(ModuleKEISAN::puf_HasuuSyori(vb::Variant(text), 0, 2, 0));
    else
      result = vb::CLng(prorated);
  } catch (const std::exception&) {
    showDatabaseMessage();
  }
  return result;
}

// ---- Weight tax ------------------------------------------------------------

int32_t GetJyuuryouZei() {
  int32_t result = 0;
  try {
    ZeiKubunType& z = ZeiKubun;
    // A single step, not a chain: class 2 with 重量区分 6 becomes 7 and stays 7, since the second
    // merge only matches 8. The rewrite persists in ZeiKubun.
    auto merge = [&z](int16_t from, int16_t to) {
      if (z.重量区分 == from) z.重量区分 = to;
    };
    if (z.車種区分 == 2) {
      merge(6, 7);
      merge(8, 9);
    } else if (z.車種区分 == 14 || z.車種区分 == 15) {
      merge(6, 7);
      merge(8, 9);
      merge(10, 11);
      merge(12, 13);
    }

    QString sql = QStringLiteral("SELECT * FROM T_重量税 WHERE 車種区分 = ?");
    std::vector<vb::Variant> params{code(z.車種区分)};
    if (z.車種区分 < 17) {
      sql += QStringLiteral(" AND 重量区分 = ?");
      params.push_back(code(z.重量区分));
    }
    sql += QStringLiteral(" ORDER BY rowid");

    Snapshot s(kZeiDb, sql, params);
    if (!s.statement.step()) return 0;

    const bool privateUse = z.自事区分 == 1;
    QString column;
    // For example, class 1 for private use reads 自家用3年 for a new car and 自家用2年 for a used one,
    // while business use reads 営業用1年. Other families or classes leave column empty and give 0,
    // even though the row was read.
    if (z.新中区分 == 1 || z.新中区分 == 2) {
      const bool newCar = z.新中区分 == 2;
      switch (z.車種区分) {
        case 1:
          column = privateUse ? (newCar ? "自家用3年" : "自家用2年") : "営業用1年";
          break;
        case 2:
        case 9:
        case 10:
        case 14:
          column = privateUse ? "自家用1年" : "営業用1年";
          break;
        case 15:
        case 18:
          column = privateUse ? "自家用2年" : "営業用2年";
          break;
        case 17:
          column = privateUse ? (newCar ? "自家用3年" : "自家用2年") : "営業用2年";
          break;
        default:
          break;
      }
    }
    if (!column.isEmpty()) result = vb::CLng(s.statement.value(column));
  } catch (const std::exception&) {
    showDatabaseMessage();
  }
  return result;
}

// ---- Compulsory insurance --------------------------------------------------

int32_t GetJibaiseki(int32_t months) {
  int32_t result = 0;
  try {
    ZeiKubunType& z = ZeiKubun;
    QString sql = QStringLiteral("SELECT * FROM T_自賠責保険");
    std::vector<vb::Variant> params;
    // Classes 1 and 2 match by use and by their own class, classes 17 and 18 both use class 17's
    // row, and any other class takes the table's first row.
    switch (z.車種区分) {
      case 1:
      case 2:
        sql += QStringLiteral(" WHERE 自事CD = ? AND 車名CD = ?");
        params = {code(z.自事区分), code(z.車種区分)};
        break;
      case 14:
      case 15:
        // Load classes above 2 collapse to 3. The value is written back into ZeiKubun, where the
        // automobile-tax lookup in SetHouteiHiyou later reads it.
        if (z.積載区分 > 2) z.積載区分 = 3;
        sql += QStringLiteral(" WHERE 車名CD = ? AND 積載区分 = ?");
        params = {code(z.車種区分), code(z.積載区分)};
        break;
      case 17:
      case 18:
        sql += QStringLiteral(" WHERE 車名CD = 17");
        break;
      default:
        break;  // the first row of the whole table
    }
    sql += QStringLiteral(" ORDER BY rowid");

    Snapshot s(kZeiDb, sql, params);
    if (!s.statement.step()) return 0;
    // Columns are named by the month count, so 24 reads the column "24". Counts outside 1..37 give
    // 0, but only after the file has been read.
    if (months >= 1 && months <= 37) result = vb::CLng(s.statement.value(QString::number(months)));
  } catch (const std::exception&) {
    showDatabaseMessage();
  }
  return result;
}

// ---- Fees ------------------------------------------------------------------

QString feeColumn(int16_t 新中区分, int16_t 車種区分) {
  QString family;
  // For example, (2, 1) gives 新車・乗用車 and (1, 18) gives 中古車・軽貨物. An unknown family or class gives
  // an empty column and therefore a 0 amount.
  if (新中区分 == 1)
    family = QStringLiteral("中古車・");
  else if (新中区分 == 2)
    family = QStringLiteral("新車・");
  else
    return QString();
  const char* word = nullptr;
  switch (車種区分) {
    case 1:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 12:
    case 13:
      word = "乗用車";
      break;
    case 2:
      word = "小貨物";
      break;
    case 3:
    case 17:
      word = "軽四輪";
      break;
    case 18:
      word = "軽貨物";
      break;
    case 9:
    case 10:
    case 19:
      word = "バス";
      break;
    case 14:
      word = "特殊貨物";
      break;
    case 15:
      word = "特殊乗用";
      break;
    case 16:
      word = "ｷｬﾝﾋﾟﾝｸﾞ";
      break;
    default:
      return QString();
  }
  return family + QString::fromUtf8(word);
}

namespace {

// The amount of the current row in a fee column; 0 without a column.
int32_t feeAmount(const db::Statement& st, const QString& column) {
  return column.isEmpty() ? 0 : vb::CLng(st.value(column));
}

// The box ImNSyo(i) that row k of T_諸費用 fills, or -1.
int shohiyouBox(int k) {
  // Rows 1, 3, 5, 7, 8, 11 and 12 fill boxes 0 to 6 in that order, so row 5 fills box 2. Other
  // rows only add to the total.
  switch (k) {
    case 1:
      return 0;
    case 3:
      return 1;
    case 5:
      return 2;
    case 7:
      return 3;
    case 8:
      return 4;
    case 11:
      return 5;
    case 12:
      return 6;
    default:
      return -1;
  }
}

}  // namespace

ShohiyouResult GetShohiyou(int16_t 新中区分, int16_t 車種区分) {
  ShohiyouResult r;
  try {
    Snapshot s(kTovraDb, QStringLiteral("SELECT * FROM T_諸費用 ORDER BY ID ASC "), {});
    // An empty table returns ok false with the store untouched and no message shown.
    if (!s.statement.step()) return r;
    for (int i = 0; i <= 16; ++i) {
      feeAmounts[i] = 0;
      feeNames[i].clear();
    }
    const QString column = feeColumn(新中区分, 車種区分);
    for (int k = 1;; ++k) {
      const vb::Variant name = s.statement.value(QStringLiteral("諸費用名"));
      if (name.isNull()) throw vb::Error(94, "Invalid use of Null");
      feeNames[k] = vb::Trim(name.toText());
      feeAmounts[k] = feeAmount(s.statement, column);
      if (const int box = shohiyouBox(k); box >= 0) r.ImNSyo[box] = feeAmounts[k];
      // Applied after every row, so without a trade-in, boxes 2, 3 and 6 end at 0 even when the
      // table has too few rows to reach them.
      if (ZeiKubun.下取有無 == 0) r.ImNSyo[2] = r.ImNSyo[3] = r.ImNSyo[6] = 0;
      // Summed in 64 bits so that an int32 overflow is detected and raised instead of wrapping.
      // The run then fails with ok false but keeps the boxes already filled in r.
      const long long total = static_cast<long long>(feeAmounts[15]) + feeAmounts[k];
      if (total < std::numeric_limits<int32_t>::min() || total > std::numeric_limits<int32_t>::max())
        throw vb::Error(vb::kErrOverflow, "Overflow");
      feeAmounts[15] = static_cast<int32_t>(total);
      if (k == 14 || !s.statement.step()) break;
    }
    r.ok = true;
  } catch (const std::exception&) {
    showDatabaseMessage();
    r.ok = false;
  }
  return r;
}

AzukariResult GetAzukariHoutei(int16_t 新中区分, int16_t 車種区分) {
  AzukariResult r;
  try {
    Snapshot s(kZeiDb, QStringLiteral("SELECT * FROM T_預り法定費用 ORDER BY ID ASC "), {});
    if (!s.statement.step()) return r;
    const QString column = feeColumn(新中区分, 車種区分);
    // Up to five rows are read. Rows 1, 2 and 4 feed the result, and a missing row leaves its
    // amount at 0.
    std::array<int32_t, 5> amount{};
    for (size_t n = 0;; ++n) {
      amount[n] = feeAmount(s.statement, column);
      if (n == 4 || !s.statement.step()) break;
    }
    r.ImNHika = {amount[0], amount[1], amount[3]};
    r.ok = true;
  } catch (const std::exception&) {
    showDatabaseMessage();
    r = AzukariResult{};
  }
  return r;
}

// ---- Inspection and insurance ----------------------------------------------

JibaisekiResult SetJibaiseki() {
  // Full-width digits, letters and "．" read as their half-width forms.
  const QString inspection = ModuleZQ::inspectionText(ModuleZQ::MitsumoriRec.見積.車検);
  const QString today = vb::Format(clk::today(), QStringLiteral("yyyy/mm/dd"));

  vb::Variant expiry;  // Empty until a step sets it
  // Text that is blank or has no '.' counts as no inspection: an expiry of 0 leads to the class's
  // fixed months below.
  if (vb::Trim(inspection).isEmpty() || !inspection.contains(u'.')) {
    expiry = vb::Variant(0);
    inspectionFlag = 0;
  } else {
    std::vector<QString> pieces;
    int16_t count = 0;
    strEdit::puf_StrSplit(inspection, QStringLiteral("."), pieces, count);
    const QString& year = pieces[0];
    const QString month = pieces.size() > 1 ? pieces[1] : QString();
    if (!year.isEmpty()) {
      // A year that starts with an era mark ("R9", "令和9", "R元") is read in
      // that era; a bare year of four digits is a western year ("2027.3");
      // another bare year is Heisei, as stored estimates have it ("元" is
      // year 1).
      QString eraYear = QStringLiteral("H") + year;
      // eraYear defaults to Heisei by prefixing H; a recognised era mark replaces it with the
      // mark's letter and the rest of the year.
      const QString marked = vb::LTrim(year);
      const ModuleZQ::EraMark mark = ModuleZQ::eraMarkOf(marked);
      if (!mark.letter.isEmpty()) eraYear = mark.letter + mark.rest;
      const QString mm = vb::Format(vb::Variant(month), QStringLiteral("00"));
      // The western path joins year, two-digit month and 01 into eight digits, which the
      // 0000/00/00 format then splits with slashes. The era path passes era, year, month and day
      // joined by hyphens to puf_WarekiToSeireki.
      const vb::Variant western = mark.letter.isEmpty() && ModuleZQ::isWesternYear(marked)
                                      ? vb::Variant(vb::Trim(marked).left(4) + mm + "01")
                                      : NEN000M::puf_WarekiToSeireki(eraYear + "-" + mm + "-01");
      expiry = vb::Variant(vb::Format(western, QStringLiteral("0000/00/00")));
      inspectionFlag = 1;
    }
  }

  JibaisekiResult r;
  // Val reads only the leading digits, so a slashed date still counts as positive. Only 0, or a
  // text without a leading number, falls back to the fixed months.
  if (vb::Val(expiry.toText()) <= 0) {
    r.months = fixedInsuranceMonths(ZeiKubun);
  } else {
    const vb::Variant diff = NEN000M::puf_MonthDiff(vb::Variant(today), expiry);
    r.months = diff.isEmpty() ? 0 : clampToInt32(diff.number());
  }
  r.premium = GetJibaiseki(r.months);
  return r;
}

int32_t JidoushaZeiKeisan() {
  NEN000M::NowMonth = static_cast<int16_t>(clk::today().month());
  if ((ZeiKubun.車種区分 == 17 || ZeiKubun.車種区分 == 18) &&
      !vb::Trim(ModuleZQ::MitsumoriRec.見積.車検).isEmpty())
    return 0;
  return GetJidousyaZei(NEN000M::NowMonth);
}

HouteiHiyou SetHouteiHiyou() {
  HouteiHiyou h;
  h.ImNSyo = GetShohiyou(ZeiKubun.新中区分, ZeiKubun.車種区分).ImNSyo;
  if (const AzukariResult a = GetAzukariHoutei(ZeiKubun.新中区分, ZeiKubun.車種区分); a.ok)
    h.ImNHika = a.ImNHika;
  // Must run before the weight-tax check below, since SetJibaiseki sets inspectionFlag. It also
  // runs before the automobile tax, which then sees 積載区分 as GetJibaiseki left it.
  h.ImNZei3 = SetJibaiseki().premium;
  h.ImNZei1 = JidoushaZeiKeisan();
  if (inspectionFlag == 0)
    h.ImNZei2 = GetJyuuryouZei();
  else
    h.ImNZei2Kept = true;
  return h;
}

// ---- Displacement ----------------------------------------------------------

HaikiKubun haikiKubunOf(const QString& 排気量) {
  HaikiKubun h;
  if (排気量.isEmpty()) {
    h.車種区分 = 1;
    h.vehicleListPos = 0;
    h.排気区分 = 2;
    h.displacementListPos = 1;
    return h;
  }
  QString text = 排気量;
  text.remove(QStringLiteral("CC"), Qt::CaseSensitive);
  text.remove(QStringLiteral("cc"), Qt::CaseSensitive);
  // Read wide: a displacement beyond 16 bits is simply a large one.
  const double cc = vb::roundHalfEven(vb::Val(text));
  if (cc < 661) {
    h.車種区分 = 18;
    h.vehicleListPos = 1;
    h.排気区分 = 1;
    h.displacementListPos = 0;
    return h;
  }
  h.車種区分 = 1;
  h.vehicleListPos = 0;
  // These are the inclusive upper limits of bands 1 to 10. For example, 1800 falls at band index
  // 3, giving 排気区分 4 and list position 3. Above 10000 no band matches and 排気区分 stays nullopt.
  static constexpr double kUpper[] = {1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500, 6000, 10000};
  for (int band = 0; band < 10; ++band) {
    if (cc <= kUpper[band]) {
      h.排気区分 = static_cast<int16_t>(band + 1);
      h.displacementListPos = band;
      break;
    }
  }
  return h;
}

KubunRec derivedKubun(const QString& 排気量, const QString& 車検) {
  KubunRec k;
  const HaikiKubun h = haikiKubunOf(排気量);
  k.zei.車種区分 = h.車種区分;
  k.listCodes[0] = h.車種区分;
  if (h.排気区分) {
    k.zei.排気区分 = *h.排気区分;
    k.listCodes[1] = *h.排気区分;
  }
  k.車検有無 = vb::Trim(車検).isEmpty() ? 0 : 1;
  return k;
}

namespace {

// Names are in field order: first the six choices of choiceMembers, then the ten codes of
// codeMembers. The indices of these three tables must stay aligned.
constexpr std::array<const char*, kKubunFields> kKubunFieldNames = {
    "車種区分選択", "排気区分選択", "重量区分選択", "積載区分選択", "自事区分選択", "貨客区分選択",
    "新中区分",     "車種区分",     "自事区分",     "貨客区分",     "排気区分",     "重量区分",
    "積載区分",     "定員区分",     "下取有無",     "車検有無"};

// The ZeiKubun codes and 車検有無 of a value, in field order from 6 on.
template <class Rec>
auto codeMembers(Rec& k) {
  auto& z = k.zei;
  return std::array{&z.新中区分, &z.車種区分, &z.自事区分, &z.貨客区分, &z.排気区分,
                    &z.重量区分, &z.積載区分, &z.定員区分, &z.下取有無, &k.車検有無};
}

template <class Rec>
auto choiceMembers(Rec& k) {
  return std::array{&k.listCodes[0], &k.listCodes[1], &k.listCodes[2], &k.listCodes[3], &k.自事, &k.貨客};
}

bool inList(int list, int16_t code) {
  for (const SheetLists::KubunEntry& e : SheetLists::kubunEntries(list))
    if (e.code == code) return true;
  return false;
}

}  // namespace

QString kubunFieldName(int field) {
  return QString::fromUtf8(kKubunFieldNames.at(static_cast<size_t>(field)));
}

std::optional<int16_t> kubunField(const KubunRec& k, int field) {
  if (field < kKubunChoices) return *choiceMembers(k).at(static_cast<size_t>(field));
  return *codeMembers(k).at(static_cast<size_t>(field - kKubunChoices));
}

void setKubunField(KubunRec& k, int field, std::optional<int16_t> value) {
  if (field < kKubunChoices) {
    *choiceMembers(k).at(static_cast<size_t>(field)) = value;
    return;
  }
  static const KubunRec kDefaults;
  const size_t i = static_cast<size_t>(field - kKubunChoices);
  *codeMembers(k).at(i) = value ? *value : *codeMembers(kDefaults).at(i);
}

bool kubunCodeReadable(int field, int16_t code) {
  switch (field) {
    case 0:
    case 1:
    case 2:
    case 3:
      return inList(field, code);
    case 4:  // 自事 button: 1 自家用, 2 事業用
    case 6:  // 新中区分: 1 used, 2 new
    case 8:  // 自事区分: the insurance has rows for 1 and 2 only
      return code == 1 || code == 2;
    case 5:  // 貨客 button
      return code == 0 || code == 1;
    case 7:
      return inList(0, code);
    case 9:  // 貨客区分: -1 while no button was pressed
      return code >= -1 && code <= 1;
    case 10:  // 排気区分, or 17 as the automobile-tax lookup writes it
      return inList(1, code) || code == 17;
    case 11:
      return inList(2, code);
    case 12:  // 積載区分: 0 none chosen, or 33 as the lookups write it
      return code == 0 || code == 33 || inList(3, code);
    case 13:  // 定員区分: nothing but its default
      return code == 0;
    case 14:  // 下取有無, 車検有無: flags
    case 15:
      return code == 0 || code == 1;
    default:
      return false;
  }
}

KubunRec kubunFallingBack(KubunRec stored, const std::vector<int>& unreadable, const QString& 排気量,
                          const QString& 車検) {
  if (unreadable.empty()) return stored;
  // The derived record is built once for all fields. A choice derived as nullopt clears the stored
  // choice, and a code that derivedKubun does not set takes its default. For example, unreadable
  // {10} with 排気量 1800 sets 排気区分 to 4.
  const KubunRec derived = derivedKubun(排気量, 車検);
  for (const int field : unreadable) setKubunField(stored, field, kubunField(derived, field));
  return stored;
}

HaikiKubun SetHaikiKubun(const ListPositioner& position) {
  const ModuleZQ::見積Rec& lot = ModuleZQ::MitsumoriRec.見積;
  // Here 車検有無 depends only on whether the text is blank, unlike SetJibaiseki, which also needs a
  // '.' and a year.
  inspectionFlag = vb::Trim(lot.車検).isEmpty() ? 0 : 1;
  const HaikiKubun h = haikiKubunOf(lot.排気量);
  auto place = [&position](int list, int pos) {
    if (position) position(list, pos);
  };
  // In the kei branch both codes are written before either callback, so the list 0 callback
  // already sees the new 排気区分. Otherwise 排気区分 is written only after that callback, and not at all
  // above 10000cc.
  if (h.車種区分 == 18) {
    // Kei: both codes first, then both lists.
    ZeiKubun.車種区分 = h.車種区分;
    ZeiKubun.排気区分 = *h.排気区分;
    place(0, h.vehicleListPos);
    place(1, *h.displacementListPos);
  } else {
    ZeiKubun.車種区分 = h.車種区分;
    place(0, h.vehicleListPos);
    if (h.排気区分) {
      ZeiKubun.排気区分 = *h.排気区分;
      place(1, *h.displacementListPos);
    }
  }
  return h;
}

}  // namespace ModuleZQ2
