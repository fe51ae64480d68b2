#include "core/strEdit.h"

#include "platform/sjis.h"

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace strEdit {

void puf_StrSplit(const QString& source, const QString& delimiter, std::vector<QString>& pieces,
                  int16_t& count) {
  pieces.clear();
  // No delimiter to cut at: the whole source is the one piece.
  if (delimiter.isEmpty()) {
    pieces.push_back(source);
    count = 1;
    return;
  }
  // A longer delimiter is cut out whole.
  const qsizetype step = delimiter.size();
  qsizetype previous = 0;  // index just after the previous delimiter
  qsizetype p = source.indexOf(delimiter, 0, Qt::CaseSensitive);
  while (p >= 0) {
    pieces.push_back(source.mid(previous, p - previous));
    previous = p + step;
    p = source.indexOf(delimiter, previous, Qt::CaseSensitive);
  }
  pieces.push_back(source.mid(previous));
  // The count is a 16-bit number for the callers; more pieces than it holds
  // are still all in the array, and the count saturates instead of wrapping.
  const size_t n = pieces.size();
  count = n > static_cast<size_t>(INT16_MAX) ? INT16_MAX : static_cast<int16_t>(n);
}

namespace {

// Whole-number value of a variant argument (a position or a count), rounded
// halves to even; throws vb::Error for Null, a non-numeric text or a value
// outside the 32-bit range.
int64_t wholeNumber(const vb::Variant& v) { return vb::CLng(v); }

// Removes every occurrence of pat from in, also occurrences that an earlier
// removal joins together, in one pass: each element is appended to the
// output, and the output's tail is matched against the pattern with the
// Knuth-Morris-Pratt failure function. The matcher's state is kept for every
// output element, so that after a removal the match goes on from the state
// that the new tail had. The result equals removing the first occurrence
// over and over until none is left: the output never holds an occurrence,
// so the first occurrence of output + rest is the one that ends earliest,
// which is the one found at the tail. Every append raises the state by at
// most one and every failure step and removal lowers it, so the work is
// linear in the length of the source.
// keptAt receives the indexes (into in, ascending) of the elements left and
// has room for n; kept is set to their number. Returns false when nothing
// was found.
template <class T>
bool removeAll(const T* in, size_t n, const T* p, size_t m, uint32_t* keptAt, size_t& kept) {
  size_t top = 0;
  kept = 0;
  if (m == 0 || n < m) return false;
  bool found = false;
  if (m == 1) {
    const T x = p[0];
    for (size_t i = 0; i < n; ++i) {
      if (in[i] != x) keptAt[top++] = static_cast<uint32_t>(i);
    }
    found = top != n;
  } else {
    std::vector<uint32_t> failVec(m + 1, 0);
    uint32_t* fail = failVec.data();
    for (size_t i = 1, k = 0; i < m; ++i) {
      while (k > 0 && p[i] != p[k]) k = fail[k];
      if (p[i] == p[k]) ++k;
      fail[i + 1] = static_cast<uint32_t>(k);
    }
    std::vector<uint32_t> stateVec(n);
    uint32_t* state = stateVec.data();  // state[t]: matched length after keptAt[0..t]
    for (size_t i = 0; i < n; ++i) {
      const T c = in[i];
      size_t k = top == 0 ? 0 : state[top - 1];
      while (k > 0 && c != p[k]) k = fail[k];
      if (c == p[k]) ++k;
      keptAt[top] = static_cast<uint32_t>(i);
      state[top] = static_cast<uint32_t>(k);
      ++top;
      if (k == m) {
        found = true;
        top -= m;
      }
    }
  }
  kept = top;
  return found;
}

// The Shift-JIS form of every character of the basic plane that comes back
// as itself through the conversion: bits 16.. the byte count (1 or 2, 0 when
// the character does not come back), bits 0..15 the bytes. Worked out once,
// from one conversion each way of all those characters, so it always agrees
// with the program's own conversion.
const uint32_t* sjisTable() {
  static const std::vector<uint32_t> table = [] {
    std::vector<uint32_t> t(0x10000, 0);
    QString all;
    all.reserve(0x10000);
    for (uint32_t c = 0; c < 0x10000; ++c) {
      if (!QChar::isSurrogate(c)) all.append(QChar(static_cast<char16_t>(c)));
    }
    const QByteArray bytes = sjis::toSjis(all);
    const QString back = sjis::fromSjis(bytes);
    // Each character gives one byte, or two when the first is a lead byte;
    // when the conversion does not line up like that, trust no character.
    std::vector<uint32_t> t2(0x10000, 0);
    qsizetype pos = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
      if (pos >= bytes.size()) return t;
      const auto b0 = static_cast<uint8_t>(bytes[pos]);
      const bool lead = (b0 >= 0x81 && b0 <= 0x9F) || (b0 >= 0xE0 && b0 <= 0xFC);
      const char16_t c = all[i].unicode();
      if (lead) {
        if (pos + 1 >= bytes.size()) return t;
        const auto b1 = static_cast<uint8_t>(bytes[pos + 1]);
        t2[c] = (2u << 16) | (uint32_t{b0} << 8) | b1;
        pos += 2;
      } else {
        t2[c] = (1u << 16) | b0;
        pos += 1;
      }
    }
    if (pos != bytes.size() || back.size() != all.size()) return t;
    for (qsizetype i = 0; i < all.size(); ++i) {
      if (back[i] != all[i]) t2[all[i].unicode()] = 0;
    }
    return t2;
  }();
  return table.data();
}

// Symbols of a text for the byte-wise removal: the Shift-JIS bytes of each
// character that Shift-JIS holds (0..255), and for any other character
// (beyond the basic plane, an unpaired surrogate, or one that would not
// come back as itself) one symbol of its own above 255, so that such a
// character is neither lost nor taken for "?".
constexpr uint32_t kOwnSymbol = 0x100;

// Number of UTF-16 units of the character at i, and its symbols.
inline int charAt(const char16_t* s, size_t n, size_t i, const uint32_t* table, uint32_t sym[2],
                  int& symCount) {
  const char16_t c = s[i];
  if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
    sym[0] = kOwnSymbol + QChar::surrogateToUcs4(c, s[i + 1]);
    symCount = 1;
    return 2;
  }
  const uint32_t e = table[c];
  const uint32_t len = e >> 16;
  if (len == 2) {
    sym[0] = (e >> 8) & 0xFF;
    sym[1] = e & 0xFF;
    symCount = 2;
  } else if (len == 1) {
    sym[0] = e & 0xFF;
    symCount = 1;
  } else {
    sym[0] = kOwnSymbol + c;
    symCount = 1;
  }
  return 1;
}

std::vector<uint32_t> encodeSymbols(const QString& text) {
  const uint32_t* table = sjisTable();
  const auto* s = reinterpret_cast<const char16_t*>(text.utf16());
  const size_t n = static_cast<size_t>(text.size());
  if (n > UINT32_MAX / 2) throw std::length_error("text too long");
  std::vector<uint32_t> out(n * 2);
  uint32_t* o = out.data();
  size_t w = 0;
  for (size_t i = 0; i < n;) {
    uint32_t sym[2];
    int count = 0;
    i += static_cast<size_t>(charAt(s, n, i, table, sym, count));
    o[w++] = sym[0];
    if (count == 2) o[w++] = sym[1];
  }
  out.resize(w);
  return out;
}

// Text of a sequence of symbols: runs of bytes through the Shift-JIS
// conversion, own symbols as their characters.
QString decodeSymbols(const std::vector<uint32_t>& syms) {
  QString result;
  QByteArray run;
  auto flush = [&] {
    if (!run.isEmpty()) result += sjis::fromSjis(run);
    run.clear();
  };
  for (uint32_t s : syms) {
    if (s < kOwnSymbol) {
      run.append(static_cast<char>(s));
      continue;
    }
    flush();
    const char32_t cp = s - kOwnSymbol;
    result += QString::fromUcs4(&cp, 1);
  }
  flush();
  return result;
}

// The text left by a removal: when every kept symbol belongs to a character
// all of whose symbols were kept, those characters of the source, copied as
// they are; when a removal cut into a character (a byte matched inside a
// double-byte character), the kept symbols converted back as a whole.
QString keptText(const QString& text, const std::vector<uint32_t>& syms, const uint32_t* keptAt,
                 size_t kept) {
  const uint32_t* table = sjisTable();
  const auto* s = reinterpret_cast<const char16_t*>(text.utf16());
  const size_t n = static_cast<size_t>(text.size());
  QString out(static_cast<qsizetype>(n), Qt::Uninitialized);
  auto* d = reinterpret_cast<char16_t*>(out.data());
  size_t w = 0;
  size_t unit = 0, symStart = 0;  // the source character at unit, its first symbol
  uint32_t sym[2];
  int count = 0;
  int units = charAt(s, n, 0, table, sym, count);
  for (size_t t = 0; t < kept; ++t) {
    const size_t i = keptAt[t];
    while (symStart + static_cast<size_t>(count) <= i) {
      symStart += static_cast<size_t>(count);
      unit += static_cast<size_t>(units);
      units = charAt(s, n, unit, table, sym, count);
    }
    const bool whole = i == symStart && (count == 1 || (t + 1 < kept && keptAt[t + 1] == i + 1));
    if (!whole) {
      std::vector<uint32_t> left(kept);
      for (size_t k = 0; k < kept; ++k) left[k] = syms[keptAt[k]];
      return decodeSymbols(left);
    }
    if (count == 2) ++t;
    d[w++] = s[unit];
    if (units == 2) d[w++] = s[unit + 1];
  }
  out.truncate(static_cast<qsizetype>(w));
  return out;
}

// Case folding of ASCII letters, for the comparison without regard to case.
inline char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// 1-based byte position of needle in hay from the 1-based byte start; 0 when
// absent. An empty needle is found at the start when the start lies within
// the text, as the runtime's search does.
int64_t findBytes(const QByteArray& hay, const QByteArray& needle, int64_t start, bool foldCase) {
  const int64_t n = hay.size();
  if (start < 1 || start > n) return 0;
  if (needle.isEmpty()) return start;
  if (!foldCase) {
    const qsizetype p = hay.indexOf(needle, static_cast<qsizetype>(start - 1));
    return p < 0 ? 0 : static_cast<int64_t>(p) + 1;
  }
  QByteArray h = hay, s = needle;
  std::transform(h.begin(), h.end(), h.begin(), foldAscii);
  std::transform(s.begin(), s.end(), s.begin(), foldAscii);
  const qsizetype p = h.indexOf(s, static_cast<qsizetype>(start - 1));
  return p < 0 ? 0 : static_cast<int64_t>(p) + 1;
}

vb::Variant position(int64_t p) { return vb::Variant(static_cast<long long>(p)); }

}  // namespace

vb::Variant puf_StrRemove_var(const vb::Variant& source, const vb::Variant& search) {
  try {
    if (source.isNull() || search.isNull()) return source;
    const QString text = source.toText();
    const QString sought = search.toText();
    if (sought.isEmpty() || text.isEmpty()) return source;
    // A search text made of characters below 0x40 (tab, CR LF, NUL, "*",
    // "-", ...): Shift-JIS writes each of them as that one byte, and no
    // byte of a double-byte character lies below 0x40, so the byte-wise
    // removal is the same removal on the characters themselves.
    if (std::all_of(sought.cbegin(), sought.cend(), [](QChar c) { return c.unicode() < 0x40; })) {
      const size_t n = static_cast<size_t>(text.size());
      if (n > UINT32_MAX) throw std::length_error("text too long");
      std::vector<uint32_t> keptAt(n);
      size_t kept = 0;
      if (!removeAll(reinterpret_cast<const char16_t*>(text.utf16()), n,
                     reinterpret_cast<const char16_t*>(sought.utf16()), static_cast<size_t>(sought.size()),
                     keptAt.data(), kept))
        return source;
      QString out(static_cast<qsizetype>(kept), Qt::Uninitialized);
      const QChar* from = text.constData();
      QChar* to = out.data();
      for (size_t t = 0; t < kept; ++t) to[t] = from[keptAt[t]];
      return vb::Variant(out);
    }
    // The texts as Shift-JIS bytes (with characters that Shift-JIS cannot
    // hold kept as symbols of their own), the removal on those, and the kept
    // characters taken back from the source.
    const std::vector<uint32_t> syms = encodeSymbols(text);
    const std::vector<uint32_t> pat = encodeSymbols(sought);
    std::vector<uint32_t> keptAt(syms.size());
    size_t kept = 0;
    if (!removeAll(syms.data(), syms.size(), pat.data(), pat.size(), keptAt.data(), kept)) return source;
    return vb::Variant(keptText(text, syms, keptAt.data(), kept));
  } catch (...) {
    return vb::Variant();
  }
}

vb::Variant puf_InstrBs_var(const vb::Variant& text, const vb::Variant& sought) {
  try {
    if (text.isNull() || sought.isNull()) return position(0);
    return position(findBytes(sjis::toSjis(text.toText()), sjis::toSjis(sought.toText()), 1, false));
  } catch (...) {
    return position(0);
  }
}

vb::Variant puf_InstrBs_var(const vb::Variant& start, const vb::Variant& text, const vb::Variant& sought,
                            const vb::Variant& compare) {
  try {
    if (!vb::IsNumeric(start) || text.isNull() || sought.isNull()) return position(0);
    const int64_t from = wholeNumber(start);
    if (from <= 0) return position(0);
    bool fold = false;
    if (!compare.isEmpty()) {
      const int64_t mode = wholeNumber(compare);
      if (mode == 1) {
        fold = true;
      } else if (mode != 0) {
        return position(0);  // an unknown compare mode is a failed call
      }
    }
    return position(findBytes(sjis::toSjis(text.toText()), sjis::toSjis(sought.toText()), from, fold));
  } catch (...) {
    return position(0);
  }
}

vb::Variant puf_LeftBs_var(const vb::Variant& text, const vb::Variant& count) {
  try {
    if (text.isNull() || !vb::IsNumeric(count)) return text;
    const int64_t n = wholeNumber(count);
    if (n < 0) return vb::Variant();
    const QByteArray b = sjis::toSjis(text.toText());
    if (n >= b.size()) return vb::Variant(text.toText());
    return vb::Variant(sjis::fromSjis(b.left(static_cast<qsizetype>(n))));
  } catch (...) {
    return vb::Variant();
  }
}

vb::Variant puf_LenBs_var(const vb::Variant& text) {
  try {
    if (text.isNull()) return position(0);
    return position(sjis::byteLength(text.toText()));
  } catch (...) {
    return vb::Variant();
  }
}

vb::Variant puf_MidBs_var(const vb::Variant& text, const vb::Variant& start, const vb::Variant& count) {
  try {
    if (text.isNull()) return text;
    if (!vb::IsNumeric(start)) return vb::Variant();
    const int64_t from = wholeNumber(start);
    const int64_t n = wholeNumber(count);  // Empty (missing) counts as 0
    if (from < 1 || n < 0) return vb::Variant();
    const QString whole = text.toText();
    const QByteArray b = sjis::toSjis(whole);
    if (from > b.size()) return vb::Variant(QString(""));
    if (from == 1 && (n == 0 || n >= b.size())) return vb::Variant(whole);
    const qsizetype at = static_cast<qsizetype>(from - 1);
    const qsizetype len = (n == 0 || n > b.size()) ? -1 : static_cast<qsizetype>(n);
    return vb::Variant(sjis::fromSjis(b.mid(at, len)));
  } catch (...) {
    return vb::Variant();
  }
}

}  // namespace strEdit
