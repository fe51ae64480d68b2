#include "platform/gridfile.h"

#include "platform/grid.h"
#include "platform/safefile.h"
#include "platform/sjis.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringView>
#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

namespace grid {

namespace {

const QString kMagic = QStringLiteral("LOTSCOPE-GRID");
// 3: UTF-8, only the backslash escapes; 2 added the hidden columns; 1 and 2
// are Shift-JIS and still load.
constexpr int kVersion = 3;

// The character that starts an escape. In versions 1 and 2 (Shift-JIS) the
// encoder wrote the yen sign U+00A5 as the byte 0x5C, the backslash's, so
// both were escaped and both start an escape there. In version 3 (UTF-8) the
// yen sign is an ordinary character.
bool isBackslash(QChar ch, int version) { return ch == u'\\' || (version < 3 && ch == QChar(0x00A5)); }

bool needsEscape(QStringView s, int version) {
  for (QChar ch : s)
    if (isBackslash(ch, version) || ch == u'\t' || ch == u'\r' || ch == u'\n') return true;
  return false;
}

void appendEscaped(QString& out, QStringView s) {
  if (!needsEscape(s, kVersion)) {
    out += s;
    return;
  }
  for (QChar ch : s) {
    if (isBackslash(ch, kVersion))
      out += QLatin1String("\\\\");
    else if (ch == u'\t')
      out += QLatin1String("\\t");
    else if (ch == u'\r')
      out += QLatin1String("\\r");
    else if (ch == u'\n')
      out += QLatin1String("\\n");
    else
      out += ch;
  }
}

void appendSizes(QString& out, const char* name, const std::vector<int>& sizes) {
  out += QLatin1String(name);
  for (int v : sizes) {
    out += u'\t';
    out += QString::number(v);
  }
  out += QLatin1String("\r\n");
}

[[noreturn]] void fail(const QString& path, const QString& reason) {
  throw FormatError(
      QStringLiteral("グリッドファイルを読み込めません（%1）：%2").arg(reason, path).toStdString());
}

// A whole non-negative number (or -1 when minusOne is allowed), nothing else.
std::optional<int> readInt(QStringView s, bool minusOne) {
  if (s.isEmpty()) return std::nullopt;
  if (minusOne && s == u"-1") return -1;
  for (QChar ch : s)
    if (ch < u'0' || ch > u'9') return std::nullopt;
  bool ok = false;
  const int v = s.toInt(&ok);
  if (!ok) return std::nullopt;
  return v;
}

std::vector<int> readSizes(const QString& path, QStringView line, const char* name, int count) {
  const QList<QStringView> parts = line.split(u'\t');
  if (parts.isEmpty() || parts[0] != QLatin1String(name))
    fail(path, QStringLiteral("ファイルが壊れています：%1 の行がありません").arg(QLatin1String(name)));
  if (parts.size() != count + 1)
    fail(path, QStringLiteral("ファイルが壊れています：%1 の値が %2 個（%3 個のはず）")
                   .arg(QLatin1String(name))
                   .arg(parts.size() - 1)
                   .arg(count));
  std::vector<int> out;
  out.reserve(count);
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const std::optional<int> v = readInt(parts[i], true);
    if (!v)
      fail(path, QStringLiteral("ファイルが壊れています：%1 の値「%2」が数値ではありません")
                     .arg(QLatin1String(name), parts[i].toString()));
    out.push_back(*v);
  }
  return out;
}

// The text of a grid file. The first line is ASCII in every version and its
// version says how the rest is encoded: UTF-8 from version 3 (a byte that is
// no UTF-8 makes the file damaged), Shift-JIS before.
QString readGridText(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) fail(path, QStringLiteral("ファイルを読めません"));
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) fail(path, QStringLiteral("ファイルを読めません"));
  const qsizetype eol = bytes.indexOf('\n');
  const QList<QByteArray> head = bytes.left(eol < 0 ? bytes.size() : eol).split(' ');
  if (head.size() < 3 || head[1] != QByteArray::number(kVersion)) return sjis::fromSjis(bytes);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8(bytes);
  if (utf8.hasError()) fail(path, QStringLiteral("ファイルが壊れています：UTF-8 ではない文字があります"));
  return text;
}

}  // namespace

bool saveGrid(const GridModel& m, const QString& path) {
  const int rows = m.rows(), cols = m.cols();
  qsizetype size = 64 + 8 * (qsizetype(rows) + cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) size += m.view(r, c).size() + 1;
  QString out;
  out.reserve(size + size / 16);
  out += QStringLiteral("%1 %2 %3 %4 %5 %6\r\n")
             .arg(kMagic)
             .arg(kVersion)
             .arg(rows)
             .arg(cols)
             .arg(m.fixedRows())
             .arg(m.fixedCols());
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (c > 0) out += u'\t';
      appendEscaped(out, m.view(r, c));
    }
    out += QLatin1String("\r\n");
  }
  std::vector<int> widths(cols), heights(rows);
  for (int c = 0; c < cols; ++c) widths[c] = m.colWidth(c);
  for (int r = 0; r < rows; ++r) heights[r] = m.rowHeight(r);
  appendSizes(out, "WIDTHS", widths);
  appendSizes(out, "HEIGHTS", heights);
  std::vector<int> hidden(cols);
  for (int c = 0; c < cols; ++c) hidden[c] = m.colHidden(c) ? 1 : 0;
  appendSizes(out, "HIDDEN", hidden);

  return safefile::write(path, out.toUtf8());
}

void loadGrid(GridModel& m, const QString& path) {
  if (!QFileInfo(path).isFile()) fail(path, QStringLiteral("ファイルがありません"));
  const QString decoded = readGridText(path);
  const QStringView text(decoded);

  // Lines end with CR LF; a last line without one still counts.
  std::vector<QStringView> lines;
  lines.reserve(static_cast<size_t>(text.count(u'\n')) + 1);
  for (qsizetype pos = 0; pos < text.size();) {
    qsizetype end = text.indexOf(u'\n', pos);
    if (end < 0) end = text.size();
    QStringView line = text.mid(pos, end - pos);
    if (line.endsWith(u'\r')) line.chop(1);
    lines.push_back(line);
    pos = end + 1;
  }

  // The first line: name, version, rows, columns, fixed rows, fixed columns.
  if (lines.empty()) fail(path, QStringLiteral("グリッドファイルではありません"));
  const QList<QStringView> head = lines[0].split(u' ');
  if (head[0] != kMagic) fail(path, QStringLiteral("グリッドファイルではありません"));
  if (head.size() < 2) fail(path, QStringLiteral("ファイルが壊れています：版がありません"));
  int version = 0;
  if (head[1] == u"1")
    version = 1;
  else if (head[1] == u"2")
    version = 2;
  else if (head[1] == QString::number(kVersion))
    version = kVersion;
  else
    fail(path, QStringLiteral("対応していない版です：%1").arg(head[1].toString()));
  if (head.size() != 6) fail(path, QStringLiteral("ファイルが壊れています：1行目"));
  std::optional<int> counts[4];
  for (int i = 0; i < 4; ++i) {
    counts[i] = readInt(head[i + 2], false);
    if (!counts[i]) fail(path, QStringLiteral("ファイルが壊れています：1行目"));
  }
  const int rows = *counts[0], cols = *counts[1], fixedRows = *counts[2], fixedCols = *counts[3];
  if (fixedRows > rows || fixedCols > cols)
    fail(path, QStringLiteral("ファイルが壊れています：固定行または固定列の数"));
  const size_t layoutLines = version == 1 ? 2 : 3;
  if (lines.size() != static_cast<size_t>(rows) + 1 + layoutLines)
    fail(path, QStringLiteral("ファイルが壊れています：行数（%1 行のはずが %2 行）")
                   .arg(rows)
                   .arg(static_cast<qulonglong>(lines.size())));

  // Sizes first: the column count is then known to match the file.
  std::vector<int> widths = readSizes(path, lines[rows + 1], "WIDTHS", cols);
  std::vector<int> heights = readSizes(path, lines[rows + 2], "HEIGHTS", rows);
  std::vector<char> hidden(cols, 0);
  if (version >= 2) {
    const std::vector<int> flags = readSizes(path, lines[rows + 3], "HIDDEN", cols);
    for (int c = 0; c < cols; ++c) {
      if (flags[c] != 0 && flags[c] != 1)
        fail(path, QStringLiteral("ファイルが壊れています：HIDDEN の値「%1」").arg(flags[c]));
      hidden[c] = static_cast<char>(flags[c]);
    }
  }

  // The cells as views of the file's text; a cell with escapes is read
  // into a text of its own, kept here until the model has copied it.
  std::vector<QStringView> cells;
  std::deque<QString> unescaped;
  // Each cell takes at least its separator, so the file's size bounds the store.
  cells.reserve(std::min(static_cast<size_t>(rows) * cols, static_cast<size_t>(text.size()) + rows));
  for (int r = 0; r < rows; ++r) {
    const QStringView line = lines[r + 1];
    if (cols == 0) {
      if (!line.isEmpty())
        fail(path, QStringLiteral("ファイルが壊れています：%1 行目にセルがあります").arg(r));
      continue;
    }
    int n = 0;
    for (qsizetype pos = 0;;) {
      qsizetype end = line.indexOf(u'\t', pos);
      const bool last = end < 0;
      if (last) end = line.size();
      if (++n > cols) fail(path, QStringLiteral("ファイルが壊れています：%1 行目のセルが多すぎます").arg(r));
      const QStringView raw = line.mid(pos, end - pos);
      if (!needsEscape(raw, version)) {
        cells.push_back(raw);
      } else {
        QString& cell = unescaped.emplace_back();
        for (qsizetype i = 0; i < raw.size(); ++i) {
          const QChar ch = raw[i];
          if (!isBackslash(ch, version)) {
            cell += ch;
            continue;
          }
          const QChar e = i + 1 < raw.size() ? raw[i + 1] : QChar();
          if (isBackslash(e, version))
            cell += u'\\';
          else if (e == u't')
            cell += u'\t';
          else if (e == u'r')
            cell += u'\r';
          else if (e == u'n')
            cell += u'\n';
          else
            fail(path, QStringLiteral("ファイルが壊れています：%1 行目に不正なエスケープ").arg(r));
          ++i;
        }
        cells.push_back(cell);
      }
      if (last) break;
      pos = end + 1;
    }
    if (n < cols) fail(path, QStringLiteral("ファイルが壊れています：%1 行目のセルが足りません").arg(r));
  }

  m.assign(rows, cols, fixedRows, fixedCols, cells, std::move(widths), std::move(heights), std::move(hidden));
}

}  // namespace grid
