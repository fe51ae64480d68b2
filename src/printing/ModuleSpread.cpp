#include "printing/ModuleSpread.h"

#include "platform/grid.h"
#include "platform/twips.h"
#include "platform/vb.h"
#include "printing/Fontcom.h"
#include "printing/ModulePrnter.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <map>

namespace ModuleSpread {

SpreadPrnRecord SpreadPrn;

QString headerTitleCodes() { return QStringLiteral("/l/n/c/f2") + kTitleMark + QStringLiteral("/n"); }

QString headerCodes(const QString& headerTitle) {
  return QStringLiteral("/fn\"ＭＳ 明朝\"/fz\"8\"/fb1/fi0/fu1/fk0/fs1") +
         QStringLiteral("/fn\"ＭＳ ゴシック\"/fz\"14\"/fb1/fi1/fu1/fk0/fs2") + headerTitle +
         QStringLiteral("/l/r/f1/作成日 ") + kDateMark + QStringLiteral("/n");
}

QString footerCodes() {
  return QStringLiteral("/fn\"ＭＳ ゴシック\"/fz\"8\"/fb0/fi0/fu0/fk0/fs1") +
         QStringLiteral("/fn\"ＭＳ 明朝\"/fz\"10\"/fb1/fi0/fu1/fk0/fs2") +
         QStringLiteral("/l/r/f2/pページ/n");
}

// ------------------------------------------------------------ header codes

std::vector<Line> parseCodes(const QString& codes, const QFont& base,
                             const std::vector<std::pair<QChar, QString>>& literals) {
  std::vector<Line> lines;
  QFont pending = base, current = base;
  std::map<int, QFont> stored;
  Line line;
  line.font = current;
  std::vector<Run>* part = &line.left;
  QString buf;
  auto flush = [&] {
    if (!buf.isEmpty()) part->push_back({current, buf, false});
    buf.clear();
  };
  auto lineEmpty = [&] { return line.left.empty() && line.centre.empty() && line.right.empty(); };
  const int n = static_cast<int>(codes.size());
  auto at = [&](int i) { return i < n ? codes[i] : QChar(); };
  int i = 0;
  while (i < n) {
    const QChar ch = codes[i];
    if (ch == QChar(1) && i + 1 < n) {
      flush();
      for (const auto& [mark, text] : literals)
        if (mark == codes[i + 1] && !text.isEmpty()) part->push_back({current, text, false});
      i += 2;
      continue;
    }
    if (ch != u'/') {
      buf += ch;
      ++i;
      continue;
    }
    const QChar a = at(i + 1);
    if (a == u'l' || a == u'c' || a == u'r') {
      flush();
      part = a == u'l' ? &line.left : a == u'c' ? &line.centre : &line.right;
      i += 2;
    } else if (a == u'n') {
      flush();
      lines.push_back(line);
      line = Line{};
      line.font = current;
      part = &line.left;
      i += 2;
    } else if (a == u'p') {
      flush();
      part->push_back({current, QString(), true});
      i += 2;
    } else if (a == u'f') {
      const QChar b = at(i + 2);
      if ((b == u'n' || b == u'z') && at(i + 3) == u'"') {
        const int close = codes.indexOf(u'"', i + 4);
        if (close < 0) {  // an unclosed value: the rest is text
          ++i;
          continue;
        }
        const QString value = codes.mid(i + 4, close - i - 4);
        if (b == u'n') {
          pending.setFamily(value);
        } else {
          const double pt = vb::Val(value);
          if (pt >= 1 && pt <= 1000) pending.setPointSize(static_cast<int>(vb::roundHalfEven(pt)));
        }
        i = close + 1;
      } else if ((b == u'b' || b == u'i' || b == u'u' || b == u'k') &&
                 (at(i + 3) == u'0' || at(i + 3) == u'1')) {
        const bool on = at(i + 3) == u'1';
        if (b == u'b') pending.setBold(on);
        if (b == u'i') pending.setItalic(on);
        if (b == u'u') pending.setUnderline(on);
        if (b == u'k') pending.setStrikeOut(on);
        i += 4;
      } else if (b == u's' && at(i + 3).isDigit()) {
        stored[at(i + 3).digitValue()] = pending;
        i += 4;
      } else if (b.isDigit()) {
        flush();
        const auto it = stored.find(b.digitValue());
        if (it != stored.end()) current = it->second;
        if (lineEmpty()) line.font = current;
        i += 3;
      } else {
        ++i;  // a slash that starts no code
      }
    } else {
      ++i;
    }
  }
  flush();
  if (!lineEmpty()) lines.push_back(line);
  return lines;
}

// ------------------------------------------------------------------- sheet

void Sheet::clear() {
  rows_ = cols_ = 0;
  cells_.assign(1, QString());
  colWidths_.assign(1, grid::kDefaultColWidth);
  rowHeights_.assign(1, grid::kDefaultRowHeight);
  fontName.clear();
  fontSize = 9;
}

void Sheet::setSize(int dataRows, int dataCols) {
  rows_ = std::max(0, dataRows);
  cols_ = std::max(0, dataCols);
  cells_.assign(static_cast<size_t>(rows_ + 1) * static_cast<size_t>(cols_ + 1), QString());
  colWidths_.assign(static_cast<size_t>(cols_ + 1), grid::kDefaultColWidth);
  rowHeights_.assign(static_cast<size_t>(rows_ + 1), grid::kDefaultRowHeight);
}

const QString& Sheet::text(int r, int c) const {
  static const QString empty;
  if (r < 0 || r > rows_ || c < 0 || c > cols_) return empty;
  return cells_[static_cast<size_t>(r) * static_cast<size_t>(cols_ + 1) + static_cast<size_t>(c)];
}

void Sheet::setText(int r, int c, const QString& s) {
  if (r < 0 || r > rows_ || c < 0 || c > cols_) throw std::out_of_range("sheet cell");
  cells_[static_cast<size_t>(r) * static_cast<size_t>(cols_ + 1) + static_cast<size_t>(c)] = s;
}

int Sheet::lastDataRow() const {
  for (int r = rows_; r >= 1; --r)
    for (int c = 1; c <= cols_; ++c)
      if (!text(r, c).isEmpty()) return r;
  return 0;
}

int Sheet::lastDataCol() const {
  int last = 0;
  for (int r = 1; r <= rows_; ++r)
    for (int c = cols_; c > last; --c)
      if (!text(r, c).isEmpty()) {
        last = c;
        break;
      }
  return last;
}

void fillSheet(Sheet& sheet, const grid::Grid& g) {
  const grid::GridModel& m = *g.model();
  sheet.clear();
  sheet.setSize(m.rows(), m.cols());
  const QFont f = g.font();
  sheet.fontName = f.family();
  sheet.fontSize = f.pointSize() > 0 ? f.pointSize()
                                     : static_cast<int>(vb::roundHalfEven(f.pointSizeF() > 0 ? f.pointSizeF() : 9));
  for (int c = 0; c < m.cols(); ++c) {
    const int w = m.colWidth(c);
    sheet.setColWidth(c, w < 0 ? grid::kDefaultColWidth : w);
    for (int r = 0; r < m.rows(); ++r) {
      if (c == 0) {
        const int h = m.rowHeight(r);
        sheet.setRowHeight(r, h < 0 ? grid::kDefaultRowHeight : h);
      }
      sheet.setText(r, c, m.text(r, c));
    }
  }
}

// --------------------------------------------------------------- paginate

namespace {

// Consecutive spans of sizes[first..last] that fit `room` (at least one each).
template <class SizeOf>
std::vector<std::pair<int, int>> bands(int first, int last, double room, SizeOf size) {
  std::vector<std::pair<int, int>> out;
  if (last < first) {
    out.push_back({first, first - 1});
    return out;
  }
  int start = first;
  double used = 0;
  for (int i = first; i <= last; ++i) {
    const double s = size(i);
    if (i > start && used + s > room) {
      out.push_back({start, i - 1});
      start = i;
      used = 0;
    }
    used += s;
  }
  out.push_back({start, last});
  return out;
}

}  // namespace

std::vector<PageSpan> paginate(const Sheet& sheet, const SpreadPrnRecord& s, double bodyWidth,
                               double bodyHeight) {
  const int lastRow = s.UseDataMax ? sheet.lastDataRow() : sheet.rows();
  const int lastCol = s.UseDataMax ? sheet.lastDataCol() : sheet.cols();
  const double rowHead = s.RowHeaders ? sheet.colWidth(0) : 0;
  const double colHead = s.ColHeaders ? sheet.rowHeight(0) : 0;
  const auto across = bands(1, lastCol, bodyWidth - rowHead, [&](int c) { return sheet.colWidth(c); });
  const auto down = bands(1, lastRow, bodyHeight - colHead, [&](int r) { return sheet.rowHeight(r); });
  std::vector<PageSpan> pages;
  pages.reserve(across.size() * down.size());
  for (const auto& [r0, r1] : down)
    for (const auto& [c0, c1] : across) pages.push_back({r0, r1, c0, c1});
  return pages;
}

// ------------------------------------------------------------------ print

namespace {

// Texts' widths in a font, each the sum of its characters' advances, every
// character measured once: a list of 100,000 rows is measured in a moment,
// where measuring every text whole takes seconds.
class TextWidths {
 public:
  explicit TextWidths(const QFont& f) : fm_(f), advance_(65536, -1.0f) {}
  const QFontMetricsF& metrics() const { return fm_; }
  double operator()(const QString& t) {
    double w = 0;
    for (const QChar ch : t) {
      float& a = advance_[ch.unicode()];
      if (a < 0) a = static_cast<float>(fm_.horizontalAdvance(ch));
      w += a;
    }
    return w;
  }

 private:
  QFontMetricsF fm_;
  std::vector<float> advance_;
};

// A font of `points` on the twip surface (a point is 20 twips).
QFont twipFont(QFont f, int points) {
  f.setFamily(Fontcom::ipaFamilyFor(f.family()));
  f.setStyleStrategy(QFont::PreferOutline);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setPixelSize(std::clamp(points, 1, 1000) * 20);
  return f;
}

struct LineMetrics {
  double height = 0, ascent = 0;  // twips
};

LineMetrics measure(const Line& line) {
  LineMetrics m;
  auto take = [&](const QFont& f) {
    QFontMetricsF fm(f);
    m.height = std::max(m.height, fm.height());
    m.ascent = std::max(m.ascent, fm.ascent());
  };
  take(line.font);
  for (const auto* part : {&line.left, &line.centre, &line.right})
    for (const Run& r : *part) take(r.font);
  return m;
}

// The header's and footer's fonts are given in points by the codes; on the
// twip surface they take pixel sizes.
std::vector<Line> toTwips(std::vector<Line> lines) {
  auto conv = [](QFont& f) { f = twipFont(f, f.pointSize() > 0 ? f.pointSize() : 10); };
  for (Line& l : lines) {
    conv(l.font);
    for (auto* part : {&l.left, &l.centre, &l.right})
      for (Run& r : *part) conv(r.font);
  }
  return lines;
}

// Draws header or footer lines from `top` (or only measures them); returns
// the height used.
double drawLines(QPainter* p, const std::vector<Line>& lines, double left, double right, double top,
                 int page) {
  double y = top;
  for (const Line& line : lines) {
    const LineMetrics lm = measure(line);
    if (p) {
      auto textOf = [page](const Run& r) { return r.pageNumber ? QString::number(page) : r.text; };
      auto widthOf = [&](const std::vector<Run>& runs) {
        double w = 0;
        for (const Run& r : runs) w += QFontMetricsF(r.font).horizontalAdvance(textOf(r));
        return w;
      };
      auto drawRuns = [&](const std::vector<Run>& runs, double x) {
        for (const Run& r : runs) {
          const QString t = textOf(r);
          p->setFont(r.font);
          p->drawText(QPointF(x, y + lm.ascent), t);
          x += QFontMetricsF(r.font).horizontalAdvance(t);
        }
      };
      drawRuns(line.left, left);
      drawRuns(line.centre, left + (right - left - widthOf(line.centre)) / 2);
      drawRuns(line.right, right - widthOf(line.right));
    }
    y += lm.height;
  }
  return y - top;
}

}  // namespace

void preparePrinter(QPrinter& printer, const PrintJob& job) {
  printer.setDocName(job.settings.JobName);
  if (job.orientation == 1) printer.setPageOrientation(QPageLayout::Portrait);
  if (job.orientation == 2) printer.setPageOrientation(QPageLayout::Landscape);
  printer.setColorMode(job.settings.Color ? QPrinter::Color : QPrinter::GrayScale);
}

int printSheet(ModulePrnter::PrintDocument& doc, const QSizeF& page, const Sheet& sheet,
               const PrintJob& job) {
  const SpreadPrnRecord& s = job.settings;
  Fontcom::installFontSubstitutions();
  QPainter& painter = doc.painter();
  const double pageW = page.width(), pageH = page.height();

  const QFont sheetFont(sheet.fontName.isEmpty() ? Fontcom::kDefaultFontName : sheet.fontName);
  QFont pointFont = sheetFont;
  pointFont.setPointSize(std::clamp(sheet.fontSize, 1, 1000));
  const std::vector<std::pair<QChar, QString>> literals = {{u'T', job.title}, {u'D', job.date}};
  const auto header = toTwips(parseCodes(job.header, pointFont, literals));
  const auto footer = toTwips(parseCodes(job.footer, pointFont, literals));
  const QFont base = twipFont(sheetFont, sheet.fontSize);

  const double left = s.MarginLeft, right = pageW - s.MarginRight;
  const double headerH = drawLines(nullptr, header, left, right, 0, 0);
  const double footerH = drawLines(nullptr, footer, left, right, 0, 0);
  const double bodyTop = s.MarginTop + headerH;
  const double bodyBottom = pageH - s.MarginBottom - footerH;
  if (right - left <= 0 || bodyBottom - bodyTop <= 0)
    throw PrintError("the margins leave no room on the page");

  const auto pages = paginate(sheet, s, right - left, bodyBottom - bodyTop);
  const double pad = 30;  // twips inside a cell
  // Cell texts measured as the sum of their characters' advances (each
  // measured once), with a margin for kerning; a text that may not fit goes
  // the slow way, laid out and clipped to its cell.
  TextWidths cellWidths(base);
  const QFontMetricsF& cellMetrics = cellWidths.metrics();
  const double ascent = cellMetrics.ascent(), textHeight = cellMetrics.ascent() + cellMetrics.descent();
  auto textWidth = [&](const QString& t) { return cellWidths(t) * 1.02; };
  const QPen gridPen(QColor(128, 128, 128), 5);
  const QPen borderPen(Qt::black, 15);
  const QPen textPen(Qt::black);
  const QColor shade(224, 224, 224);

  int pageNo = 0;
  for (const PageSpan& span : pages) {
    if (pageNo > 0) {
      QString why;
      if (!doc.newPage(&why)) throw PrintError(why.toStdString());
    }
    ++pageNo;
    painter.setPen(textPen);
    drawLines(&painter, header, left, right, s.MarginTop, pageNo);
    drawLines(&painter, footer, left, right, bodyBottom, pageNo);

    // The columns and rows of this page with their positions (twips): the
    // headers (when shown) and then the page's span, each after the other;
    // `end` is where the last one ends.
    const auto lineUp = [](bool headers, int first, int last, double start, auto size,
                           double& end) {
      std::vector<std::pair<int, double>> at;
      end = start;
      const auto add = [&](int i) {
        at.push_back({i, end});
        end += size(i);
      };
      if (headers) add(0);
      for (int i = first; i <= last; ++i) add(i);
      return at;
    };
    double x = 0, y = 0;
    const auto cols = lineUp(s.RowHeaders, span.firstCol, span.lastCol, left,
                             [&](int c) { return sheet.colWidth(c); }, x);
    const auto rows = lineUp(s.ColHeaders, span.firstRow, span.lastRow, bodyTop,
                             [&](int r) { return sheet.rowHeight(r); }, y);
    // A single column or row larger than the body is cut at its edge.
    const double tableRight = std::min(x, right), tableBottom = std::min(y, bodyBottom);
    painter.save();
    painter.setClipRect(QRectF(left, bodyTop, right - left, bodyBottom - bodyTop));
    painter.setFont(base);
    for (const auto& [r, top] : rows) {
      const double h = sheet.rowHeight(r);
      if (h <= 0) continue;
      for (const auto& [c, cx] : cols) {
        const double w = sheet.colWidth(c);
        if (w <= 0) continue;
        const bool head = r == 0 || c == 0;
        if (head && s.Shadows) painter.fillRect(QRectF(cx, top, w, h), shade);
        const QString& t = sheet.text(r, c);
        if (t.isEmpty()) continue;
        const double room = w - 2 * pad;
        const double tw = textWidth(t);
        if (tw <= room && textHeight <= h && !t.contains(u'\n') && !t.contains(u'\r') && !t.contains(u'\t')) {
          // Fits: drawn at its baseline, with no layout or clipping.
          const double x = cx + pad + (head ? (room - tw) / 2 : 0);
          painter.drawText(QPointF(x, top + (h - textHeight) / 2 + ascent), t);
        } else {
          const QRectF inner(cx + pad, top, std::max(0.0, room), h);
          const int align = (head ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
          painter.drawText(inner, align | Qt::TextSingleLine, t);
        }
      }
    }
    // Grid lines, then the border.
    painter.setPen(gridPen);
    for (const auto& [r, top] : rows) painter.drawLine(QPointF(left, top), QPointF(tableRight, top));
    painter.drawLine(QPointF(left, tableBottom), QPointF(tableRight, tableBottom));
    for (const auto& [c, cx] : cols) painter.drawLine(QPointF(cx, bodyTop), QPointF(cx, tableBottom));
    painter.drawLine(QPointF(tableRight, bodyTop), QPointF(tableRight, tableBottom));
    if (s.Border) {
      painter.setPen(borderPen);
      painter.drawRect(QRectF(left, bodyTop, tableRight - left, tableBottom - bodyTop));
    }
    painter.restore();
  }
  return pageNo;
}

// ---------------------------------------------------------------- editing

namespace {

// Runs a bulk change with redraw off, then sets the current cell.
template <class F>
void bulk(grid::Grid& g, int curRow, int curCol, F change) {
  grid::GridModel& m = *g.model();
  m.setRedraw(false);
  try {
    change(m);
  } catch (...) {
    m.setRedraw(true);
    throw;
  }
  m.setRedraw(true);
  g.setCurrent(std::min(curRow, g.rows() - 1), std::min(curCol, g.cols() - 1));
}

// Moves column `from` to `to` with its width and hidden state (the columns
// between shift by one).
void rotateCol(grid::GridModel& m, int from, int to) {
  if (from == to) return;
  const int step = from < to ? 1 : -1;
  for (int r = 0; r < m.rows(); ++r) {
    QString moving = m.text(r, from);
    for (int c = from; c != to; c += step) m.setText(r, c, m.text(r, c + step));
    m.setText(r, to, moving);
  }
  const int w = m.colWidth(from);
  const bool h = m.colHidden(from);
  for (int c = from; c != to; c += step) {
    m.setColWidth(c, m.colWidth(c + step));
    m.setColHidden(c, m.colHidden(c + step));
  }
  m.setColWidth(to, w);
  m.setColHidden(to, h);
}

bool editableRow(const grid::Grid& g, int r) { return r >= g.model()->fixedRows() && r < g.rows(); }
bool editableCol(const grid::Grid& g, int c) { return c >= g.model()->fixedCols() && c < g.cols(); }

}  // namespace

bool insertRow(grid::Grid& g, int before) {
  if (!editableRow(g, before)) return false;
  bulk(g, before, g.col(), [&](grid::GridModel& m) {
    const int n = m.rows();
    m.setRows(n + 1);
    for (int r = n; r > before; --r) {
      for (int c = 0; c < m.cols(); ++c) m.setText(r, c, m.text(r - 1, c));
      m.setRowHeight(r, m.rowHeight(r - 1));
    }
    for (int c = 0; c < m.cols(); ++c) m.setText(before, c, QString());
    m.setRowHeight(before, -1);
  });
  return true;
}

bool removeRow(grid::Grid& g, int r) {
  if (!editableRow(g, r)) return false;
  bulk(g, r, g.col(), [&](grid::GridModel& m) { m.removeRow(r); });
  return true;
}

bool insertCol(grid::Grid& g, int at) {
  if (!editableCol(g, at)) return false;
  bulk(g, g.row(), at, [&](grid::GridModel& m) {
    const int n = m.cols();
    m.setCols(n + 1);
    m.setColWidth(n, -1);
    m.setColHidden(n, false);
    rotateCol(m, n, at);
  });
  return true;
}

bool removeCol(grid::Grid& g, int c) {
  if (!editableCol(g, c)) return false;
  bulk(g, g.row(), c, [&](grid::GridModel& m) {
    rotateCol(m, c, m.cols() - 1);
    m.setCols(m.cols() - 1);
  });
  return true;
}

bool moveCol(grid::Grid& g, int from, int to) {
  if (!editableCol(g, from) || !editableCol(g, to)) return false;
  bulk(g, g.row(), to, [&](grid::GridModel& m) { rotateCol(m, from, to); });
  return true;
}

void autoSizeCols(grid::Grid& g) {
  TextWidths widthOf(g.font());
  const grid::GridModel& m = *g.model();
  for (int c = 0; c < m.cols(); ++c) {
    double widest = 0;
    for (int r = 0; r < m.rows(); ++r) {
      const QString& t = m.text(r, c);
      if (!t.isEmpty()) widest = std::max(widest, widthOf(t));
    }
    g.setColWidth(c, static_cast<int>(twips::fromPx(static_cast<int>(widest + 0.999) + 8)));
  }
}

}  // namespace ModuleSpread
