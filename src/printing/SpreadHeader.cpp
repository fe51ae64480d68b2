/*
 * Builds the fixed header and footer code strings and reads any code string into lines of runs.
 * parseCodes scans the string once, left to right. Font codes change a pending font, /fs copies it
 * into a numbered slot, and /f<digit> makes a slot current. Plain text gathers in a buffer, which
 * is flushed as a run in the current font before any code that changes the part, the line or the
 * font.
 */
#include "printing/SpreadHeader.h"

#include "platform/vb.h"

#include <map>

namespace ModuleSpread {

// "/l/n" first ends the line open at this point, and an empty one still counts as a line of its
// font's height; the title then stands centred in font 2.
QString headerTitleCodes() { return QStringLiteral("/l/n/c/f2") + kTitleMark + QStringLiteral("/n"); }

QString headerCodes(const QString& headerTitle) {
  return QStringLiteral("/fn\"ＭＳ 明朝\"/fz\"8\"/fb1/fi0/fu1/fk0/fs1") +
         QStringLiteral("/fn\"ＭＳ ゴシック\"/fz\"14\"/fb1/fi1/fu1/fk0/fs2") + headerTitle +
         QStringLiteral("/l/r/f1/作成日 ") + kDateMark + QStringLiteral("/n");
}

QString footerCodes() {
  // The page number comes before its word, so page 3 reads "3ページ".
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
    // A mark is \x01 plus a letter, and both are consumed. A letter with no entry or with empty
    // text leaves nothing. A \x01 as the last character stays as text.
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
          // Sizes outside 1 to 1000 are ignored; the rest are rounded half to even, so 10.5 gives
          // 10 and 11.5 gives 12.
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
        // Only one digit names a slot, and it stores a copy, so later codes change pending without
        // touching it.
        stored[at(i + 3).digitValue()] = pending;
        i += 4;
      } else if (b.isDigit()) {
        flush();
        const auto it = stored.find(b.digitValue());
        // An empty slot keeps the current font. line.font follows only while the line has no runs,
        // so it stays the font at the line's start; "/f12" selects slot 1 and leaves "2" as text.
        if (it != stored.end()) current = it->second;
        if (lineEmpty()) line.font = current;
        i += 3;
      } else {
        ++i;  // a slash that starts no code
      }
    } else {
      // A slash before any other character is dropped, and that character is read as text.
      ++i;
    }
  }
  flush();
  // A last line is kept only when it has runs, so a trailing /n adds no empty line.
  if (!lineEmpty()) lines.push_back(line);
  return lines;
}

}  // namespace ModuleSpread
