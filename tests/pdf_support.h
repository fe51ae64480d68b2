// PDF files read back with poppler's tools: the words of each page with
// their boxes, the page count and the fonts.
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <vector>

namespace testing_support {

// How long a poppler tool may take over one file.
constexpr int kPdfToolMs = 60000;

// A word of a PDF page and its box in points (origin top left).
struct PdfWord {
  int page = 0;  // 1-based
  QString text;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// The words of a PDF file, with the page count and the last page's height.
struct PdfText {
  int pages = 0;
  double pageHeight = 0;
  std::vector<PdfWord> words;
  // The words of one page.
  std::vector<const PdfWord*> on(int page) const {
    std::vector<const PdfWord*> out;
    for (const PdfWord& w : words)
      if (w.page == page) out.push_back(&w);
    return out;
  }
};

inline PdfText readPdf(const QString& pdf) {
  PdfText t;
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  p.waitForFinished(kPdfToolMs);
  const QString html = QString::fromUtf8(p.readAllStandardOutput());
  static const QRegularExpression re(QStringLiteral(
      R"re(<page width="[\d.]+" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
  auto it = re.globalMatch(html);
  while (it.hasNext()) {
    const auto m = it.next();
    if (!m.captured(1).isEmpty()) {
      ++t.pages;
      t.pageHeight = m.captured(1).toDouble();
      continue;
    }
    PdfWord w;
    w.page = t.pages;
    w.xMin = m.captured(2).toDouble();
    w.yMin = m.captured(3).toDouble();
    w.xMax = m.captured(4).toDouble();
    w.yMax = m.captured(5).toDouble();
    w.text = m.captured(6)
                 .replace(QStringLiteral("&amp;"), QStringLiteral("&"))
                 .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                 .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                 .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    t.words.push_back(w);
  }
  return t;
}

// The words of every page.
inline std::vector<PdfWord> pdfWords(const QString& pdf) { return readPdf(pdf).words; }

// The words with exactly this text.
inline std::vector<PdfWord> findWords(const std::vector<PdfWord>& words, const QString& text) {
  std::vector<PdfWord> out;
  for (const auto& w : words)
    if (w.text == text) out.push_back(w);
  return out;
}

inline int pdfPageCount(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdfinfo"), {pdf});
  p.waitForFinished(kPdfToolMs);
  static const QRegularExpression re(QStringLiteral(R"re(Pages:\s+(\d+))re"));
  const auto m = re.match(QString::fromUtf8(p.readAllStandardOutput()));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// pdffonts' table of the file's fonts.
inline QString pdfFonts(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdffonts"), {pdf});
  p.waitForFinished(kPdfToolMs);
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace testing_support
