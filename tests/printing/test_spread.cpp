// The print sheet's own parts: the header and footer codes with their
// literal title and date, and the paging of rows and columns.
#include "platform/grid.h"
#include "printing/ModuleSpread.h"
#include "printing/SpreadHeader.h"
#include "printing/SpreadPrint.h"

#include <QFont>
#include <gtest/gtest.h>

namespace ms = ModuleSpread;

namespace {

QString texts(const std::vector<ms::Run>& runs) {
  QString s;
  for (const auto& r : runs) s += r.pageNumber ? QStringLiteral("<p>") : r.text;
  return s;
}

// The header reads as: an empty line, the title centred in font 2, then
// 作成日 and the date at the right in font 1; the footer holds the page
// number and ページ at the right. Codes inside the title or the date are
// printed as they stand.
TEST(SpreadCodes, HeaderAndFooterWithLiteralTitle) {
  const QFont base("IPAGothic", 9);
  const struct {
    QString title;
  } cases[] = {{"ZQ登録一覧表"},
               {"/p/n/fz\"40\"/c表題/r"},
               {""},
               {"\x01"
                "D"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    const auto lines =
        ms::parseCodes(ms::headerCodes(ms::headerTitleCodes()), base, {{u'T', c.title}, {u'D', "R 8/12/14"}});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].left.empty() && lines[0].centre.empty() && lines[0].right.empty());
    EXPECT_EQ(texts(lines[1].centre), c.title);
    EXPECT_TRUE(lines[1].left.empty());
    if (!c.title.isEmpty()) {
      const QFont& title = lines[1].centre[0].font;
      EXPECT_EQ(title.family(), "ＭＳ ゴシック");
      EXPECT_EQ(title.pointSize(), 14);
      EXPECT_TRUE(title.bold() && title.italic() && title.underline());
    }
    EXPECT_EQ(texts(lines[2].right), "作成日 R 8/12/14");
    const QFont& date = lines[2].right[0].font;
    EXPECT_EQ(date.family(), "ＭＳ 明朝");
    EXPECT_EQ(date.pointSize(), 8);
    EXPECT_TRUE(date.bold() && !date.italic() && date.underline());
  }
  const auto footer = ms::parseCodes(ms::footerCodes(), base, {});
  ASSERT_EQ(footer.size(), 1u);
  EXPECT_EQ(texts(footer[0].right), "<p>ページ");
  EXPECT_EQ(footer[0].right[0].font.family(), "ＭＳ 明朝");
  EXPECT_EQ(footer[0].right[0].font.pointSize(), 10);
}

ms::Sheet sheetOf(int rows, int cols, int rowHeight, int colWidth) {
  ms::Sheet s;
  s.setSize(rows, cols);
  for (int c = 0; c <= cols; ++c) s.setColWidth(c, colWidth);
  for (int r = 0; r <= rows; ++r) s.setRowHeight(r, rowHeight);
  // The last data row and column stay empty, as a copy from the grid leaves them.
  for (int r = 1; r < rows; ++r)
    for (int c = 1; c < cols; ++c) s.setText(r, c, "x");
  return s;
}

// Pages go across first, then down; every row and column lands on exactly
// one page across / down, whole; the headers take their room on every page.
TEST(SpreadPaging, AcrossFirstThenDownRowsWhole) {
  ms::SpreadPrnRecord s;
  const ms::Sheet sheet = sheetOf(10, 7, 300, 1000);
  // Body 3,500 x 1,000 twips: the header column and 2 data columns across
  // (a third would need 4,000), the header row and 2 data rows down (a
  // third would need 1,200).
  const auto pages = ms::paginate(sheet, s, 3500, 1000);
  // Data: rows 1..9, columns 1..6 (UseDataMax drops the empty last ones).
  ASSERT_EQ(pages.size(), 15u);  // 5 bands down x 3 across
  EXPECT_EQ(pages[0].firstRow, 1);
  EXPECT_EQ(pages[0].lastRow, 2);
  EXPECT_EQ(pages[0].firstCol, 1);
  EXPECT_EQ(pages[0].lastCol, 2);
  EXPECT_EQ(pages[1].firstRow, 1);  // the next page goes across
  EXPECT_EQ(pages[1].firstCol, 3);
  EXPECT_EQ(pages[3].firstRow, 3);  // then down
  EXPECT_EQ(pages[3].firstCol, 1);
  EXPECT_EQ(pages.back().lastRow, 9);
  EXPECT_EQ(pages.back().lastCol, 6);

  // Without the switch the empty last row and column print too; without
  // the headers the pages hold more.
  s.UseDataMax = false;
  s.ColHeaders = s.RowHeaders = false;
  const auto all = ms::paginate(sheet, s, 3500, 1000);
  EXPECT_EQ(all.back().lastRow, 10);
  EXPECT_EQ(all.back().lastCol, 7);
  EXPECT_EQ(all[0].lastRow, 3);
  EXPECT_EQ(all[0].lastCol, 3);

  // A row taller (or a column wider) than the body gets a page to itself.
  ms::Sheet tall = sheetOf(4, 2, 300, 1000);
  tall.setRowHeight(2, 50000);
  const auto t = ms::paginate(tall, ms::SpreadPrnRecord{}, 3500, 1000);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].lastRow, 1);
  EXPECT_EQ(t[1].firstRow, 2);
  EXPECT_EQ(t[1].lastRow, 2);
  EXPECT_EQ(t[2].firstRow, 3);

  // A column of no width (hidden in the list) after a column wider than
  // the page joins that column's page instead of starting one of its own.
  ms::Sheet hidden = sheetOf(3, 4, 300, 1000);
  hidden.setColWidth(2, 2500);
  hidden.setColWidth(3, 0);
  const auto h = ms::paginate(hidden, ms::SpreadPrnRecord{}, 3000, 5000);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[1].firstCol, 2);
  EXPECT_EQ(h[1].lastCol, 3);
}

// Counts beyond 16 bits: 100,000 rows page without overflow, each once.
TEST(SpreadPaging, WideCounts) {
  ms::Sheet sheet;
  sheet.setSize(100001, 3);
  for (int r = 1; r <= 100000; ++r) sheet.setText(r, 1, "x");
  const auto pages = ms::paginate(sheet, ms::SpreadPrnRecord{}, 20000, 255 * 51);
  ASSERT_EQ(pages.size(), 2000u);
  int next = 1;
  for (const auto& p : pages) {
    EXPECT_EQ(p.firstRow, next);
    next = p.lastRow + 1;
  }
  EXPECT_EQ(next, 100001);
}

// An empty list: one page that holds only the headers.
TEST(SpreadPaging, EmptyList) {
  ms::Sheet sheet;
  sheet.setSize(2, 23);
  const auto pages = ms::paginate(sheet, ms::SpreadPrnRecord{}, 10000, 10000);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_LT(pages[0].lastRow, pages[0].firstRow);
  EXPECT_LT(pages[0].lastCol, pages[0].firstCol);
}

}  // namespace

namespace {

// The sheet mirrors the grid cell for cell: N rows and M columns give N data
// rows and M data columns whose last ones stay empty; widths and heights
// pass as the grid's twips, a hidden column's width as 0; a column moved or
// deleted in the grid is copied moved or deleted.
TEST(SpreadSheet, CopiesTheGridAsItStands) {
  grid::Grid g;
  grid::GridModel& m = *g.model();
  m.setSize(4, 5);
  m.setFixedRows(1);
  m.setFixedCols(1);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c) m.setText(r, c, QString("r%1c%2").arg(r).arg(c));
  g.setColWidth(3, 777);
  m.setColHidden(3, true);
  g.setRowHeight(2, 444);
  g.setFont(QFont("IPAMincho", 11));
  ASSERT_TRUE(ms::moveCol(g, 1, 4));
  ASSERT_TRUE(ms::removeCol(g, 2));  // the old column 3

  ms::Sheet sheet;
  ms::fillSheet(sheet, g);
  EXPECT_EQ(sheet.rows(), 4);
  EXPECT_EQ(sheet.cols(), 4);
  EXPECT_EQ(sheet.fontName, "IPAMincho");
  EXPECT_EQ(sheet.fontSize, 11);
  const QStringList header = {sheet.text(0, 0), sheet.text(0, 1), sheet.text(0, 2), sheet.text(0, 3)};
  EXPECT_EQ(header, QStringList({"r0c0", "r0c2", "r0c4", "r0c1"}));
  EXPECT_EQ(sheet.text(4, 1), "");  // the last data row
  EXPECT_EQ(sheet.text(1, 4), "");  // the last data column
  EXPECT_EQ(sheet.lastDataRow(), 3);
  EXPECT_EQ(sheet.lastDataCol(), 3);
  EXPECT_EQ(sheet.rowHeight(2), 444);
  EXPECT_EQ(sheet.rowHeight(1), grid::kDefaultRowHeight);

  // A hidden column is copied with no width: it takes no room on paper.
  grid::Grid h;
  h.model()->setSize(2, 3);
  h.model()->setText(1, 2, "隠し");
  h.setColWidth(2, 600);
  h.model()->setColHidden(2, true);
  ms::fillSheet(sheet, h);
  EXPECT_EQ(sheet.text(1, 2), "隠し");
  EXPECT_EQ(sheet.colWidth(2), 0);
}

}  // namespace
