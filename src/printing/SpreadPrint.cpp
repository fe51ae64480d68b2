#include "printing/SpreadPrint.h"

#include "printing/Fontcom.h"
#include "printing/ModulePrnter.h"
#include "printing/SpreadHeader.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace ModuleSpread {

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
    // Something of no size (a hidden column) never starts a page of its own.
    if (i > start && s > 0 && used + s > room) {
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
    const auto lineUp = [](bool headers, int first, int last, double start, auto size, double& end) {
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
    const auto cols = lineUp(
        s.RowHeaders, span.firstCol, span.lastCol, left, [&](int c) { return sheet.colWidth(c); }, x);
    const auto rows = lineUp(
        s.ColHeaders, span.firstRow, span.lastRow, bodyTop, [&](int r) { return sheet.rowHeight(r); }, y);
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
        const bool toRight = !head && alignsRight(t);
        const double room = w - 2 * pad;
        const double tw = textWidth(t);
        if (tw <= room && textHeight <= h && !t.contains(u'\n') && !t.contains(u'\r') && !t.contains(u'\t')) {
          // Fits: drawn at its baseline, with no layout or clipping.
          const double x = cx + pad + (head ? (room - tw) / 2 : toRight ? room - tw : 0);
          painter.drawText(QPointF(x, top + (h - textHeight) / 2 + ascent), t);
        } else {
          const QRectF inner(cx + pad, top, std::max(0.0, room), h);
          const int align =
              (head ? Qt::AlignHCenter : toRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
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

}  // namespace ModuleSpread
