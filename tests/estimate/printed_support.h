// Reading a printed estimate back: the summary block of a copy, caption by
// caption, as pdftotext gives its words.
#pragma once

#include "pdf_support.h"
#include "printing/render_support.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

namespace testing_support::printed {

inline double mm(double pt) { return pt / testing_support::print::kPtPerMm; }

// One line of a printed summary: its caption, its sign mark ("－", "＋" or
// none), and its amount as printed ("" when nothing was printed).
struct SummaryLine {
  QString caption, sign, amount;
  double top = 0;  // mm
  // The amount with its sign; a line without an amount counts 0.
  int64_t value() const {
    const int64_t n = QString(amount).remove(',').toLongLong();
    return sign == QStringLiteral("－") ? -n : n;
  }
};

// The words of a page in lines: words whose tops lie within 1.5 mm of the
// line's first word, each line in reading order.
inline std::vector<std::vector<PdfWord>> linesOf(std::vector<PdfWord> words) {
  std::sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) {
    return std::tie(a.yMin, a.xMin) < std::tie(b.yMin, b.xMin);
  });
  std::vector<std::vector<PdfWord>> lines;
  for (const PdfWord& w : words) {
    if (lines.empty() || mm(w.yMin - lines.back().front().yMin) > 1.5) lines.emplace_back();
    lines.back().push_back(w);
  }
  for (auto& l : lines)
    std::sort(l.begin(), l.end(), [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
  return lines;
}

// The summary block of a page: the lines of the left column (left of 100 mm)
// from the vehicle price's line to the 支払総額 line. In a line, the caption
// stands left of 62 mm, the sign and the amount's digit cells up to 92 mm,
// "円" after them.
inline std::vector<SummaryLine> readSummary(const std::vector<PdfWord>& words) {
  std::vector<PdfWord> left;
  for (const PdfWord& w : words)
    if (w.page == 1 && mm(w.xMin) < 100) left.push_back(w);
  std::vector<SummaryLine> out;
  bool inBlock = false;
  for (const auto& line : linesOf(left)) {
    SummaryLine s;
    s.top = mm(line.front().yMin);
    QString cells;
    for (const PdfWord& w : line) {
      if (mm(w.xMin) < 62)
        s.caption += w.text;
      else if (mm(w.xMin) < 92)
        cells += w.text;
      else
        EXPECT_EQ(w.text.toStdString(), "円") << s.caption.toStdString();
    }
    for (const QString& mark : {QStringLiteral("－"), QStringLiteral("＋")})
      if (cells.startsWith(mark)) {
        s.sign = mark;
        cells = cells.mid(1);
      }
    s.amount = cells.trimmed();
    if (s.caption == QStringLiteral("車両本体価格")) inBlock = true;
    if (!inBlock) continue;
    out.push_back(s);
    if (s.caption == QStringLiteral("支払総額")) break;
  }
  return out;
}

}  // namespace testing_support::printed
