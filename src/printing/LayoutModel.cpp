/*
 * Moves print layouts between three shapes: grid rows in the editor, LayoutItem text cells, and
 * rows of the layout database's DATA基本 (header) and 印刷設定 (items) tables. LayoutDb checks on
 * opening that both tables answer a query naming every column it uses. Later loads therefore fail
 * only on their data. Saving converts every item first and writes nothing if any conversion fails;
 * then it replaces all items in one transaction. The file also loads the print data grid from
 * ZQData.vsg and the company's user items from Tovra.db, and reports failures as FileError with a
 * message for the user.
 */
#include "printing/LayoutModel.h"

#include "platform/grid.h"
#include "platform/gridfile.h"
#include "platform/progdir.h"
#include "platform/vb.h"

#include <QFileInfo>

namespace LayoutModel {

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

const QString kHeaderTable = QStringLiteral("DATA基本");
const QString kItemTable = QStringLiteral("印刷設定");

// Null and Empty become nullopt, so an absent header field differs from one of blanks only, which
// trims to "".
std::optional<QString> optText(const vb::Variant& v) {
  if (v.isNull() || v.isEmpty()) return std::nullopt;
  return vb::Trim(v.toText());
}

}  // namespace

const std::array<QString, kLayoutCols>& columnTitles() {
  static const std::array<QString, kLayoutCols> t = {u("印刷"), u("上"),    u("左"),       u("高さ"),
                                                     u("幅"),   u("文字"),  u("コマンド"), u("データ項目"),
                                                     QString(), u("Arreng")};
  return t;
}

Layout layoutFromGrid(const grid::GridModel& g) {
  Layout items;
  // Row 0 is the header row, so a grid with headers only gives an empty layout; max keeps the
  // reserve from going negative when the grid has no rows.
  items.reserve(static_cast<size_t>(std::max(0, g.rows() - 1)));
  for (int r = 1; r < g.rows(); ++r) {
    LayoutItem it;
    for (int c = 0; c < kLayoutCols; ++c) it.cell(c) = g.text(r, c);
    items.push_back(std::move(it));
  }
  return items;
}

void layoutToGrid(const Layout& items, grid::GridModel& g) {
  if (g.cols() < kLayoutCols) g.setCols(kLayoutCols);
  const int need = static_cast<int>(items.size()) + 1;
  // The grid is grown to fit but never shrunk.
  if (g.rows() < need) g.setRows(need);
  for (size_t i = 0; i < items.size(); ++i)
    for (int c = 0; c < kLayoutCols; ++c)
      if (c != kColSpare) g.setText(static_cast<int>(i) + 1, c, items[i].cell(c));
}

// ------------------------------------------------------------- databases

QString layoutDbName(int16_t opMode) {
  // Mode 1 uses ZQdata.db; every other mode uses ZQdataM.db.
  return opMode == 1 ? QStringLiteral("ZQdata.db") : QStringLiteral("ZQdataM.db");
}

QString layoutDbPath(int16_t opMode) { return progdir::path(layoutDbName(opMode)); }

LayoutDb::LayoutDb(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  // The file is checked before it is opened, so a missing file gets its own message instead of a
  // database error.
  if (!QFileInfo(path).isFile())
    throw FileError(u("書式データベース「%1」が見つかりません。").arg(name).toStdString());
  try {
    db_ = std::make_unique<db::Database>(path);
  } catch (const db::Error&) {
    throw FileError(u("書式データベース「%1」を開けません。").arg(name).toStdString());
  }
  // Each check selects one row naming every column read or written later; a missing table or
  // column makes prepare or step throw. An empty table still passes, because step simply finds no
  // row.
  auto check = [&](const QString& table, const QString& sql) {
    try {
      auto st = db_->prepare(sql);
      st.step();
    } catch (const db::Error&) {
      throw FileError(
          u("書式データベース「%1」の表「%2」がないか、壊れています。").arg(name, table).toStdString());
    }
  };
  check(kHeaderTable,
        u("SELECT DID, NM, DBNM, DBDir, 用紙, 用紙方向, PrnNM, mUE, MLeft FROM DATA基本 LIMIT 1"));
  check(kItemTable, u("SELECT 印刷, 上, 左, 高, 幅, 文字, Com, fPoj, DID, 印刷方向 FROM 印刷設定 LIMIT 1"));
}

std::unique_ptr<LayoutDb> LayoutDb::open(int16_t opMode) {
  return std::make_unique<LayoutDb>(layoutDbPath(opMode));
}

LayoutDb::~LayoutDb() = default;

const QString& LayoutDb::path() const { return db_->path(); }
db::Database& LayoutDb::database() { return *db_; }

std::vector<LayoutName> LayoutDb::shosikiNames() {
  std::vector<LayoutName> names;
  auto st = db_->prepare(u("SELECT DID, NM FROM DATA基本 ORDER BY rowid"));
  while (st.step()) {
    LayoutName n;
    // A DID that is not a number (text or Null) is read as 0 and does not raise type mismatch.
    n.DID = vb::CLng(st.value(0).isNumber() ? st.value(0) : vb::Variant(0));
    n.name = vb::Trim(st.value(1).toText());
    names.push_back(n);
  }
  return names;
}

std::optional<Header> LayoutDb::loadHeader(int32_t did) {
  auto st = db_->prepare(u("SELECT DID, NM, DBNM, DBDir, 用紙, 用紙方向, PrnNM, mUE, MLeft FROM DATA基本 "
                           "WHERE DID = ?1"),
                         {vb::Variant(static_cast<long long>(did))});
  // nullopt when no header row has that DID.
  if (!st.step()) return std::nullopt;
  Header h;
  h.DID = vb::CLng(st.value(0));
  h.NM = optText(st.value(1));
  h.DBNM = optText(st.value(2));
  h.DBDir = optText(st.value(3));
  h.用紙 = optText(st.value(4));
  h.用紙方向 = optText(st.value(5));
  h.PrnNM = optText(st.value(6));
  h.mUE = optText(st.value(7));
  h.MLeft = optText(st.value(8));
  return h;
}

void LayoutDb::saveHeader(const HeaderBoxes& b) {
  db::Transaction tx(*db_);
  // The header is always written to DID 1, and that row is created first when it does not exist.
  if (db_->scalar(u("SELECT count(*) FROM DATA基本 WHERE DID = 1")).toNumber() == 0)
    db_->exec(u("INSERT INTO DATA基本 (DID) VALUES (1)"));
  const std::pair<const char*, QString> cols[] = {{"NM", b.NM},
                                                  {"DBNM", b.DBNM},
                                                  {"DBDir", b.DBDir},
                                                  {"用紙", b.用紙},
                                                  {"用紙方向", b.用紙方向},
                                                  {"PrnNM", vb::Trim(b.PrnNM)},
                                                  {"mUE", vb::Trim(b.mUE)},
                                                  {"MLeft", vb::Trim(b.MLeft)}};
  // A box counts as empty by its text as it stands.
  const QString raw[] = {b.NM, b.DBNM, b.DBDir, b.用紙, b.用紙方向, b.PrnNM, b.mUE, b.MLeft};
  for (size_t i = 0; i < std::size(cols); ++i) {
    // An empty box leaves the stored value as it is. A box of blanks only passes this test, and
    // for PrnNM, mUE and MLeft it then stores "" after trimming.
    if (raw[i].isEmpty()) continue;
    // The column name comes only from the fixed list above; the value is bound as a parameter.
    db_->exec(u("UPDATE DATA基本 SET \"%1\" = ?1 WHERE DID = 1").arg(u(cols[i].first)),
              {vb::Variant(cols[i].second)});
  }
  tx.commit();
}

Layout LayoutDb::loadItems() {
  Layout items;
  auto st =
      db_->prepare(u("SELECT 印刷, 上, 左, 高, 幅, 文字, Com, fPoj, 印刷方向 FROM 印刷設定 ORDER BY rowid"));
  // Maps each selected column to its cell. The query has no DID condition, so rows of every DID
  // load together in rowid order.
  static const int target[] = {kColCheck, kColTop,  kColLeft, kColHeight, kColWidth,
                               kColText,  kColKind, kColItem, kColArreng};
  while (st.step()) {
    LayoutItem it;
    for (int i = 0; i < 9; ++i) {
      const vb::Variant v = st.value(i);
      // A Null or empty column leaves its cell as "".
      if (v.isNull() || v.isEmpty()) continue;
      QString text;
      if (i == 0) {
        bool on = false;
        if (v.isNumber())
          on = v.number() != 0;
        else {
          try {
            on = cellToBool(v.toText());
          } catch (const vb::Error&) {
            on = false;
          }
        }
        // The 印刷 column, stored as a number or as text, becomes "True" or "False"; unreadable text
        // gives False and does not stop the load.
        text = on ? QStringLiteral("True") : QStringLiteral("False");
      } else if (v.isNumber()) {
        // Numbers go through CStr, so 12.0 shows as "12" and 12.5 as "12.5".
        text = vb::CStr(v.number());
      } else {
        text = v.toText();
      }
      it.cell(target[i]) = text;
    }
    items.push_back(std::move(it));
  }
  return items;
}

// Accepts True and False in any case, or any text IsNumeric reads: "0" is false, "1,000" is true;
// "yes" or "" raise type mismatch (13).
bool cellToBool(const QString& s) {
  const QString t = vb::Trim(s);
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
  if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
  if (const auto n = vb::parseNumeric(t)) return *n != 0;
  throw vb::Error(vb::kErrTypeMismatch, "Type mismatch");
}

StoredItem convertForSave(const LayoutItem& item) {
  StoredItem s;
  // An empty check cell means not printed; any other text goes through cellToBool and may throw
  // 13, which saveItems reports for that row.
  s.印刷 = item.cell(kColCheck).isEmpty() ? false : cellToBool(item.cell(kColCheck));
  // Val never raises type mismatch: "abc" gives 0 and "12mm" gives 12.
  s.上 = vb::Val(item.cell(kColTop));
  s.左 = vb::Val(item.cell(kColLeft));
  s.高 = vb::Val(item.cell(kColHeight));
  s.幅 = vb::Val(item.cell(kColWidth));
  s.文字 = vb::Trim(item.cell(kColText));
  // CInt can raise overflow (6), so a kind of "40000" fails the conversion and aborts the save.
  s.Com = vb::CInt(vb::Val(item.cell(kColKind)));
  s.fPoj = vb::CInt(vb::Val(item.cell(kColItem)));
  s.印刷方向 = vb::CLng(vb::Val(item.cell(kColArreng)));
  // Items with top or left at 0 or below, or a negative height or width, are converted but not
  // written; a blank row has top 0 and is dropped.
  s.skip = s.上 <= 0 || s.左 <= 0 || s.高 < 0 || s.幅 < 0;
  return s;
}

std::optional<RowError> LayoutDb::saveItems(const Layout& items, int32_t did, int firstRow) {
  std::vector<StoredItem> rows;
  rows.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    try {
      rows.push_back(convertForSave(items[i]));
    } catch (const vb::Error&) {
      RowError e;
      // firstRow turns the index into the row number the user sees: with firstRow 1, the third
      // item reports row 3.
      e.row = firstRow + static_cast<int>(i);
      e.message = u("書式の %1 行目の値が正しくありません。\r\n"
                    "印刷・数値・コマンド・データ項目を確認してください。保存は中止しました。")
                      .arg(e.row);
      return e;
    }
  }
  db::Transaction tx(*db_);
  // Every stored item is deleted, whatever its DID, and the kept rows are written back under this
  // did.
  db_->exec(u("DELETE FROM 印刷設定"));
  for (const StoredItem& s : rows) {
    if (s.skip) continue;
    auto st =
        db_->prepare(u("INSERT INTO 印刷設定 (印刷, 上, 左, 高, 幅, 文字, Com, fPoj, DID, 印刷方向) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"),
                     {vb::Variant(s.印刷 ? 1 : 0), vb::Variant(s.上), vb::Variant(s.左), vb::Variant(s.高),
                      vb::Variant(s.幅), s.文字.isEmpty() ? vb::Variant::null() : vb::Variant(s.文字),
                      s.Com > 0 ? vb::Variant(static_cast<int>(s.Com)) : vb::Variant::null(),
                      vb::Variant(static_cast<int>(s.fPoj)), vb::Variant(static_cast<long long>(did)),
                      vb::Variant(static_cast<long long>(s.印刷方向))});
    st.step();
  }
  tx.commit();
  return std::nullopt;
}

// -------------------------------------------------------------- data items

QString printDataPath() { return progdir::path(QStringLiteral("ZQData.vsg")); }

void loadPrintData(grid::GridModel& g) {
  const QString path = printDataPath();
  if (!QFileInfo(path).isFile())
    throw FileError(u("印刷データ「ZQData.vsg」が見つかりません。").toStdString());
  try {
    grid::loadGrid(g, path);
  } catch (const std::exception&) {
    throw FileError(u("印刷データ「ZQData.vsg」を読めません（形式が違うか、壊れています）。").toStdString());
  }
  // A usable file needs a name row plus at least one data row, and column 0 plus at least one item
  // column.
  if (g.rows() < 2 || g.cols() < 2)
    throw FileError(u("印刷データ「ZQData.vsg」にデータがありません。").toStdString());
  // Row 0 holds the items' names: the grid's column headers, so that each
  // value is read with its name.
  g.setFixedRows(1);
}

QString dataItemList(const grid::GridModel& g) {
  QString s;
  // Column 0 is skipped; item n becomes "#n;name|", so names A and B give "#1;A|#2;B|".
  for (int n = 1; n < g.cols(); ++n)
    s += QLatin1Char('#') + QString::number(n) + QLatin1Char(';') + g.text(0, n) + QLatin1Char('|');
  return s;
}

// ------------------------------------------------------------- user items

const UserItems& userItemNames() {
  // Index 0 is empty so that each name's index matches its grid row, 1 to kUserItems.
  static const UserItems n = {QString(),     u("自店名"),   u("郵便番号"), u("住所"),
                              u("代表者名"), u("電話番号"), u("FAX番号"),  u("銀行名"),
                              u("支店名"),   u("当座普通"), u("名義人"),   u("口座番号")};
  return n;
}

QString companyDbPath() { return progdir::path(QStringLiteral("Tovra.db")); }

UserItems loadUserItems() {
  const QString path = companyDbPath();
  if (!QFileInfo(path).isFile())
    throw FileError(u("会社データベース「Tovra.db」が見つかりません。").toStdString());
  std::unique_ptr<db::Database> d;
  try {
    d = std::make_unique<db::Database>(path);
  } catch (const db::Error&) {
    throw FileError(u("会社データベース「Tovra.db」を開けません。").toStdString());
  }
  return loadUserItems(*d);
}

UserItems loadUserItems(db::Database& tovra) {
  UserItems items;
  try {
    auto st =
        tovra.prepare(u("SELECT 会社名, 郵便番号, 住所1, 代表者名, 電話, Fax, 銀行名, 支店名, 当座普通, "
                        "名義人, 口座番号 FROM T_基本設定 ORDER BY rowid LIMIT 1"));
    // Without a company row every item stays empty.
    if (!st.step()) return items;
    // prefix[i] goes with slot i + 1: the postal code gets "〒 ", the representative "代表 ", the
    // phone "Tel " and the fax "Fax ".
    static const char* prefix[] = {"", "〒 ", "", "代表 ", "Tel ", "Fax ", "", "", "", "", ""};
    for (int i = 0; i < kUserItems; ++i) {
      const vb::Variant v = st.value(i);
      if (v.isNull() || v.isEmpty()) continue;
      QString t = v.toText();
      if (t.isEmpty()) continue;
      // Only the postal code and the address are trimmed; the other values keep their blanks.
      if (i == 1 || i == 2) t = vb::Trim(t);
      // A prefix is added only to a value that is present, so a missing phone stays "" and does
      // not become "Tel ".
      items[static_cast<size_t>(i + 1)] = u(prefix[i]) + t;
    }
  } catch (const db::Error&) {
    // Any database error while querying or reading is reported as a missing or broken T_基本設定
    // table.
    throw FileError(
        u("会社データベース「Tovra.db」の表「T_基本設定」がないか、壊れています。").toStdString());
  }
  return items;
}

void userItemsToGrid(const UserItems& items, grid::GridModel& g) {
  if (g.cols() < 2) g.setCols(2);
  // setRows sets the exact count, so rows beyond the user items are removed.
  g.setRows(kUserItems + 1);
  // The item names are the row headers, "内　容" the column's header.
  g.setFixedRows(1);
  g.setFixedCols(1);
  g.setText(0, 0, u("項目"));
  g.setText(0, 1, u("内　容"));
  g.setColWidth(1, 4500);
  for (int n = 1; n <= kUserItems; ++n) {
    g.setText(n, 0, userItemNames()[static_cast<size_t>(n)]);
    g.setText(n, 1, items[static_cast<size_t>(n)]);
  }
}

UserItems userItemsFromGrid(const grid::GridModel& g) {
  UserItems items;
  // Column 1 is read back as it stands; the prefixes added on loading stay part of the text.
  for (int n = 1; n <= kUserItems; ++n) items[static_cast<size_t>(n)] = g.text(n, 1);
  return items;
}

}  // namespace LayoutModel
