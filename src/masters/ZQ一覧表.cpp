#include "masters/ZQ一覧表.h"

#include "core/ModuleZQ.h"
#include "estimate/ZQJobs.h"
#include "platform/database.h"
#include "platform/guard.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"
#include "platform/vb.h"

#include <QBrush>
#include <QPalette>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ZQ一覧表 {

namespace {

const QString kAmountFormat = QStringLiteral("###,###,##0");

// Grid column -> how its cell is made from the record.
enum class Kind { Text, Amount, Era };
struct Field {
  int col;
  const char* name;  // field of the list statement
  Kind kind;
};
constexpr Field kFields[] = {
    {1, "開催日", Kind::Text},
    {2, "第回", Kind::Text},
    {3, "会場", Kind::Text},
    {4, "受付終了時間", Kind::Text},
    {5, "顧客名", Kind::Text},
    {6, "出品NO", Kind::Text},
    {7, "ZQメーカー", Kind::Text},
    {8, "車名", Kind::Text},
    {9, "ZQグレード", Kind::Text},
    {10, "排気量", Kind::Text},
    {11, "ZQ年式", Kind::Era},
    {12, "評価点", Kind::Text},
    {14, "スタート価格", Kind::Text},
    {15, "見積スタート価格", Kind::Amount},
    {16, "入札価格T", Kind::Amount},
    {17, "落札結果", Kind::Text},
    {18, "見積車輌金額", Kind::Amount},
    {19, "見積合計", Kind::Amount},
};

// A model year with its era: "平成" before a bare year; a year that names its
// era already (as a lot page gives it: "H15年", "平成15年", "R2") as stored,
// so that the era is not shown twice.
QString eraYear(const QString& year) { return ModuleZQ::eraBefore(year) + year; }

QString cellText(const vb::Variant& v, Kind kind) {
  switch (kind) {
    case Kind::Amount:
      return vb::Format(v, kAmountFormat);
    case Kind::Era:
      return eraYear(v.toText());
    case Kind::Text:
      break;
  }
  return v.toText();
}

// The cell of a text value (the value itself in a text column).
QString cellText(QString&& text, Kind kind) {
  return kind == Kind::Text ? std::move(text) : cellText(vb::Variant(std::move(text)), kind);
}

// The list's cells, each from its field of the current row: the text of
// the field's previous value again when the value is the same.
class Cells {
 public:
  // Writes field f (list statement column `col`) of the current row into
  // row r; a Null leaves the cell as it is. A text in a text column goes
  // into the grid as it stands (the grid shares it with the cell above
  // when they are equal).
  void put(grid::GridModel& m, int r, const db::Statement& st, int col, size_t f) {
    if (kFields[f].kind == Kind::Text && st.kind(col) == db::Statement::Kind::Text)
      m.setUtf8(r, kFields[f].col, st.utf8(col));
    else if (const QString* t = text(st, col, f))
      m.setText(r, kFields[f].col, *t);
  }

 private:
  // The cell of field f (list statement column `col`); null for a Null value.
  const QString* text(const db::Statement& st, int col, size_t f) {
    Last& last = last_[f];
    const db::Statement::Kind kind = st.kind(col);
    switch (kind) {
      case db::Statement::Kind::Null:
        return nullptr;
      case db::Statement::Kind::Text: {
        const std::string_view bytes = st.utf8(col);
        if (last.kind != kind || last.bytes != bytes) {
          last.kind = kind;
          last.bytes.assign(bytes);
          last.text = cellText(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())),
                               kFields[f].kind);
        }
        return &last.text;
      }
      case db::Statement::Kind::Integer: {
        const long long n = st.integer(col);
        if (last.kind != kind || last.number != n) {
          last.kind = kind;
          last.number = n;
          last.text = cellText(vb::Variant(n), kFields[f].kind);
        }
        return &last.text;
      }
      case db::Statement::Kind::Float:
      case db::Statement::Kind::Blob:
        break;
    }
    last.kind = db::Statement::Kind::Null;  // nothing to share with the next row
    last.text = cellText(st.value(col), kFields[f].kind);
    return &last.text;
  }

  struct Last {
    db::Statement::Kind kind = db::Statement::Kind::Null;
    long long number = 0;
    std::string bytes;
    QString text;
  };
  Last last_[std::size(kFields)];
};

}  // namespace

const std::array<Column, 21>& columns() {
  static const std::array<Column, 21> cols = {{
      {"伝票番号", 1000},  {"開催日", 1200},     {"第回", 1000},         {"会場名", 1500},
      {"受付時間", 1200},  {"見積先氏名", 1500}, {"出品番号", 1000},     {"メーカー", 1000},
      {"車名", 1800},      {"グレード", 1500},   {"排気量", 1000},       {"年式", 1000},
      {"評価点", 1000},    {"担当者", 1000},     {"スタート価格", 1200}, {"見積スタート価格", 1500},
      {"入札価格T", 1200}, {"落札結果", 1000},   {"見積車輌金額", 1500}, {"見積合計", 1200},
      {"伝票ID", 600},
  }};
  return cols;
}

QString listSql() {
  static const char* const items[] = {
      "ZQ見積.ID",
      "ZQ見積.第回",
      "ZQ見積.会場",
      "ZQ見積.開催日",
      "ZQ見積.メーカー AS ZQメーカー",
      "ZQ見積.落札結果",
      "ZQ見積.出品NO",
      "ZQ見積.スタート価格",
      "ZQ見積.見積スタート価格",
      "ZQ見積.受付終了時間",
      "ZQ見積.最終価格",
      "ZQ見積.見積最終価格",
      "ZQ見積.評価点",
      "ZQ見積.年式 AS ZQ年式",
      "ZQ見積.車名",
      "ZQ見積.グレード AS ZQグレード",
      "ZQ見積.排気量",
      "ZQ見積.型式 AS ZQ型式",
      "ZQ見積.車検 AS ZQ車検",
      "ZQ見積.走行",
      "ZQ見積.シフト",
      "ZQ見積.冷房",
      "ZQ見積.装備",
      "ZQ見積.色",
      "ZQ見積.燃料",
      "ZQ見積.入札価格F",
      "ZQ見積.入札価格T",
      "ZQ見積.見積車輌金額",
      "ZQ見積.見積合計",
      "ZQ見積.画像ファイル名",
      "ZQ顧客.MID AS ZQ顧客_MID",
      "ZQ顧客.顧客名",
      "ZQ顧客.かな呼び名",
      "ZQ顧客.氏名",
  };
  QString sql = QStringLiteral("SELECT ");
  bool first = true;
  for (const char* item : items) {
    if (!first) sql += QLatin1String(", ");
    sql += QString::fromUtf8(item);
    first = false;
  }
  sql += QStringLiteral(" FROM (ZQ見積 LEFT JOIN  ZQ顧客 ON ZQ見積.ID = ZQ顧客.MID)");
  sql += QStringLiteral(" ORDER BY ZQ見積.ID DESC;");
  return sql;
}

void FGridSettei(grid::Grid& g) {
  grid::GridModel& m = *g.model();
  m.clear();
  g.setRows(2);
  g.setCols(kCols);
  m.setFixedRows(1);
  m.setFixedCols(0);
  // Alternate rows light cyan, selected cells light yellow with the menu's
  // text colour.
  QPalette p = g.palette();
  p.setColor(QPalette::AlternateBase, QColor(192, 255, 255));
  p.setColor(QPalette::Highlight, QColor(255, 255, 192));
  p.setColor(QPalette::HighlightedText, p.color(QPalette::WindowText));
  g.setPalette(p);
  g.setAlternatingRowColors(true);
  for (int c = 0; c < kCols; ++c) m.setColHidden(c, false);
  for (int c = 0; c < static_cast<int>(columns().size()); ++c) {
    g.setColWidth(c, columns()[c].width);
    m.setText(0, c, QString::fromUtf8(columns()[c].header));
  }
  for (int c = static_cast<int>(columns().size()); c < kCols; ++c) g.setColWidth(c, -1);
  m.setColHidden(kIdCol, true);
  g.clearSelection();
  // No current cell: a hidden one would still be announced to a screen
  // reader as it became current.
  g.setCurrentIndex(QModelIndex());
}

int pf_伝票Set(grid::GridModel& m) {
  int written = 0;
  // The drawing comes back on every path.
  struct Redraw {
    grid::GridModel& m;
    ~Redraw() { m.setRedraw(true); }
  };
  try {
    db::Database d(progdir::path(QStringLiteral("ZQD97.db")));
    db::Statement st = d.prepare(listSql());
    const int idIndex = st.columnIndex(QStringLiteral("ID"));
    int index[std::size(kFields)];
    for (size_t i = 0; i < std::size(kFields); ++i)
      index[i] = st.columnIndex(QString::fromUtf8(kFields[i].name));
    for (int i : index)
      if (i < 0) throw std::runtime_error("a column of the list is missing");
    if (idIndex < 0) throw std::runtime_error("a column of the list is missing");
    if (!st.step()) return 0;

    ui::WaitCursor wait;
    m.setRedraw(false);
    Redraw redraw{m};
    // Neighbouring rows often hold the same value in a column (a sale's
    // date and venue, a customer): a cell equal to the one above shares its
    // text instead of converting and formatting it again.
    Cells cells;
    int r = 1;
    do {
      // A row is appended only when the grid has no free row left; cells
      // go straight into the grid's store.
      if (r >= m.rows()) m.setRows(r + 1);
      m.setText(r, 0, st.value(idIndex).toText());
      m.setText(r, kIdCol, m.view(r, 0));  // shares the text just stored
      for (size_t i = 0; i < std::size(kFields); ++i) cells.put(m, r, st, index[i], i);
      ++r;
      ++written;
    } while (st.step());
  } catch (const std::exception&) {
    ui::msgBox(QStringLiteral("pf_伝票Set_Err"), ui::vbOKOnly);
  }
  return written;
}

bool pf_伝票Del(int32_t id) {
  static const char* const statements[] = {
      "DELETE FROM ZQ見積 WHERE ID = ?1", "DELETE FROM ZQ顧客 WHERE MID = ?1",
      "DELETE FROM D下取 WHERE MID = ?1", "DELETE FROM D仕様 WHERE MID = ?1",
      "DELETE FROM D加修 WHERE MID = ?1", "DELETE FROM D装備 WHERE MID = ?1",
      "DELETE FROM D費用 WHERE MID = ?1",
  };
  try {
    db::Database d(progdir::path(QStringLiteral("ZQD97.db")));
    db::Transaction t(d);
    for (const char* sql : statements) d.exec(QString::fromUtf8(sql), {vb::Variant(id)});
    ZQJobs::KubunDel(d, id);  // the estimate's classes, where the database keeps them
    t.commit();
    return true;
  } catch (const std::exception& e) {
    // The user is told the cause in Japanese; the engine's text (with the
    // database's path) goes to standard error.
    const auto* dbError = dynamic_cast<const db::Error*>(&e);
    std::fprintf(stderr, "pf_伝票Del_Err (%d): %s\n", dbError ? dbError->code() : 0, e.what());
    std::fflush(stderr);
    ui::msgBox(QStringLiteral("データの削除に失敗しました。データは削除されていません！"
                              "(pf_伝票Del Err)\r\n") +
                   (dbError ? ui::describeDatabaseError(dbError->code()) : ui::describeOtherError()),
               ui::vbOKOnly + ui::vbCritical);
    return false;
  }
}

int32_t cellNumber(const QString& text) {
  const std::optional<double> v = vb::parseNumeric(text);
  if (!v || std::isnan(*v)) return 0;
  const double n = vb::roundHalfEven(*v);
  if (n < -2147483648.0 || n > 2147483647.0) return 0;
  return static_cast<int32_t>(n);
}

void sortList(grid::GridModel& m, int col, bool descending) {
  if (col < 0 || col >= m.cols()) col = kIdCol;
  m.sortRows(col, descending ? grid::GridModel::SortOrder::Descending : grid::GridModel::SortOrder::Ascending,
             true);
}

}  // namespace ZQ一覧表
