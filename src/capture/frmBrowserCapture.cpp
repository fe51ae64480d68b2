#include "capture/frmBrowserCapture.h"

#include "capture/FetchProgress.h"
#include "core/ModuleZQ.h"
#include "core/myLib.h"
#include "core/strEdit.h"
#include "platform/guard.h"
#include "platform/msgbox.h"
#include "platform/vb.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <optional>

namespace frmBrowserCapture {

namespace {

// The label names of the last 項目順Set; kept from one page to the next.
std::vector<QString> itemNames;

using ModuleZQ::見積Rec;

struct LabelField {
  const char16_t* label;
  QString 見積Rec::*member;
};

// The labels of a lot page and the members that receive their cells, in the
// order in which they are searched.
const std::array<LabelField, 18> kLabels = {{
    {u"出品No", &見積Rec::出品NO},
    {u"終了時間", &見積Rec::受付終了時間},
    {u"落札結果", &見積Rec::落札結果},
    {u"スタート価格", &見積Rec::スタート価格},
    {u"最終価格", &見積Rec::最終価格},
    {u"評価点", &見積Rec::評価点},
    {u"年式", &見積Rec::年式},
    {u"車名", &見積Rec::車名},
    {u"グレード", &見積Rec::グレード},
    {u"排気量", &見積Rec::排気量},
    {u"型式/車台番号", &見積Rec::型式},
    {u"車検", &見積Rec::車検},
    {u"走行距離", &見積Rec::走行},
    {u"シフト", &見積Rec::シフト},
    {u"冷房", &見積Rec::冷房},
    {u"装備", &見積Rec::装備},
    {u"色", &見積Rec::色},
    {u"燃料", &見積Rec::燃料},
}};

const QString kShuppinNo = QStringLiteral("出品No");
const QString kKaisai = QStringLiteral("開催オークション");
const QString kDai = QStringLiteral("第");
const QString kSoubi = QStringLiteral("装備");
const QString kCellEndUpper = QStringLiteral("</TD>");
const QString kCellEndLower = QStringLiteral("</td>");
// The character that the cleaning removes from the page (a double quote).
const QString kQuoteText = QStringLiteral("\"");

// The hourglass while a parse runs; nothing without a GUI application.
class Hourglass {
 public:
  Hourglass() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) cursor_.emplace();
  }

 private:
  std::optional<ui::WaitCursor> cursor_;
};

// The value of the cell from..end of the page, as flattening its tags,
// removing its half-width blanks and removing every "*" give it, in one
// pass: the characters outside tags after the first ">" of the cell, other
// than "<", blanks and "*". (The flattening's leading "*" and the "*"
// between its pieces are all removed again.)
QString cellValue(const QString& page, qsizetype from, qsizetype end) {
  QString out(end - from, Qt::Uninitialized);
  QChar* o = out.data();
  const QChar* data = page.constData();
  bool afterTag = false;
  for (qsizetype i = from; i < end; ++i) {
    const char16_t c = data[i].unicode();
    if (c == u'<') {
      afterTag = false;
    } else if (c == u'>') {
      if (afterTag) *o++ = QChar(c);
      afterTag = true;
    } else if (afterTag && c != u' ' && c != u'*') {
      *o++ = QChar(c);
    }
  }
  out.resize(o - out.constData());
  return out;
}

// A block of the page flattened, without blanks, split at "*". The piece
// count is taken from the pieces themselves: a long block may hold more
// pieces than a 16-bit count can tell.
std::vector<QString> blockPieces(const QString& block) {
  const QString flat = myLib::puf_SpaceCut(pf_TagCut(block), 0);
  std::vector<QString> pieces;
  int16_t count = 0;
  strEdit::puf_StrSplit(flat, QStringLiteral("*"), pieces, count);
  if (pieces.empty()) pieces.emplace_back();
  return pieces;
}

// The first occurrence of the text from index from on, -1 when there is
// none: the first character is looked for with the fast single-character
// search, then the rest compared (the needles are a few characters long).
qsizetype find(const QString& text, QStringView needle, qsizetype from = 0) {
  if (needle.isEmpty()) return from <= text.size() ? from : -1;
  const QStringView hay(text);
  const qsizetype last = hay.size() - needle.size();
  while (from <= last) {
    const qsizetype p = hay.indexOf(needle[0], from);
    if (p < 0 || p > last) return -1;
    if (hay.mid(p, needle.size()) == needle) return p;
    from = p + 1;
  }
  return -1;
}

// The first "</TD>" or "</td>" from index from on (other letter cases do
// not end a cell), -1 when there is neither.
qsizetype cellEnd(const QString& page, qsizetype from) {
  const QStringView hay(page);
  const qsizetype last = hay.size() - kCellEndUpper.size();
  while (from <= last) {
    const qsizetype p = hay.indexOf(u'<', from);
    if (p < 0 || p > last) return -1;
    const QStringView tag = hay.mid(p, kCellEndUpper.size());
    if (tag == kCellEndUpper || tag == kCellEndLower) return p;
    from = p + 1;
  }
  return -1;
}

QString* memberOf(const QString& label) {
  for (const LabelField& f : kLabels)
    if (label == QStringView(f.label)) return &(ModuleZQ::MitsumoriRec.見積.*f.member);
  return nullptr;
}

bool parse(const QString& page, int16_t itemCount) {
  見積Rec& rec = ModuleZQ::MitsumoriRec.見積;
  // The working copy is the page from index w on.
  qsizetype w = 0;

  // Meeting block: from the first "第" up to "開催オークション".
  const qsizetype dai = find(page, kDai);
  const qsizetype kaisai = find(page, kKaisai);
  if (dai >= 0 && kaisai >= 0) {
    if (dai > kaisai) return false;
    const QString block = page.mid(dai, kaisai - dai);
    if (!block.isEmpty()) {
      const std::vector<QString> p = blockPieces(block);
      if (p.size() < 2) return false;
      rec.第回 = vb::Trim(p[0]) + vb::Trim(p[1]);
      if (p.size() < 3) return false;
      rec.開催日 = p[2];
      w = kaisai;
    }
  }

  // Venue block: from "開催オークション" up to "出品No".
  const qsizetype venue = find(page, kKaisai, w);
  const qsizetype shuppin = find(page, kShuppinNo, w);
  if (venue >= 0 && shuppin >= 0) {
    if (shuppin < venue) return false;
    const QString block = page.mid(venue, shuppin - venue);
    if (!block.isEmpty()) {
      const std::vector<QString> p = blockPieces(block);
      const size_t n = p.size();
      if (!vb::Trim(p[0]).isEmpty()) {
        rec.会場 = vb::Trim(p[0]);
        if (n < 2) return false;
        rec.会場住所 = vb::Trim(p[1]);
        if (n < 3) return false;
        rec.メーカー = vb::Trim(p[2]);
      } else {
        if (n < 2) return false;
        rec.会場 = vb::Trim(p[1]);
        if (n < 3) return false;
        rec.会場住所 = vb::Trim(p[2]);
        if (n >= 4) rec.メーカー = vb::Trim(p[3]);
      }
      w = shuppin;
    }
  }

  // Labelled cells: from each label up to the first "</TD>" or "</td>".
  const qsizetype count = std::min<qsizetype>(itemCount, itemNames.size());
  constexpr qsizetype kNoEnd = -1;        // no cell end from the last search on
  constexpr qsizetype kNotSearched = -2;  // no search yet
  qsizetype lastEnd = kNotSearched;
  for (qsizetype j = 0; j < count; ++j) {
    const QString& label = itemNames[static_cast<size_t>(j)];
    const qsizetype at = find(page, label, w);
    if (at < 0) return false;
    w = at;
    // The first cell end at or after the previous label is also the first
    // one at or after this label when this label stands before it.
    if (!(lastEnd >= w || lastEnd == kNoEnd)) lastEnd = cellEnd(page, w);
    const qsizetype end = lastEnd;
    if (end < 0) continue;  // no cell
    QString cell = cellValue(page, w, end);
    if (cell.isEmpty()) continue;
    if (label == kSoubi)
      cell = strEdit::puf_StrRemove_var(vb::Variant(cell), vb::Variant(QStringLiteral("-"))).toText();
    if (QString* member = memberOf(label)) *member = vb::Trim(cell);
  }
  return true;
}

}  // namespace

QString pf_HtmlCut(const QString& page) {
  // In the order of the cleaning steps: NULs, the quote character and tabs
  // go first; then CR LF pairs, also pairs that a removal joins; blanks go
  // last, so a CR and an LF with a blank between them stay. (The trim of the
  // NUL step only takes blanks, which all go at the end anyway.)
  const QString quoteText = vb::Trim(kQuoteText);
  const char16_t quote = quoteText.isEmpty() ? u'\0' : quoteText[0].unicode();
  QString kept(page.size(), Qt::Uninitialized);  // blanks still in
  QChar* const keptBegin = kept.data();
  QChar* k = keptBegin;
  for (const QChar ch : page) {
    const char16_t c = ch.unicode();
    if (c == u'\0' || c == quote || c == u'\t') continue;
    if (c == u'\n' && k != keptBegin && k[-1] == u'\r') {
      --k;
      continue;
    }
    *k++ = ch;
  }
  QString out(k - keptBegin, Qt::Uninitialized);
  QChar* o = out.data();
  for (const QChar* p = keptBegin; p != k; ++p)
    if (*p != u' ') *o++ = *p;
  out.resize(o - out.constData());
  return out;
}

std::vector<LabelPos> 項目位置Set(const QString& text) {
  std::vector<LabelPos> List1;
  for (const LabelField& f : kLabels) {
    const QString label = QString::fromUtf16(f.label);
    const qsizetype p = find(text, label);
    if (p >= 0) List1.push_back({p + 1, label});
  }
  // Page order by the position as a number (a page may pass 99,999 characters).
  std::stable_sort(List1.begin(), List1.end(),
                   [](const LabelPos& a, const LabelPos& b) { return a.position < b.position; });
  return List1;
}

int16_t 項目順Set(const std::vector<LabelPos>& List1) {
  if (List1.empty()) return 0;
  itemNames.resize(List1.size());
  for (size_t i = 0; i < List1.size(); ++i) itemNames[i] = vb::Trim(List1[i].label);
  return static_cast<int16_t>(List1.size());
}

const std::vector<QString>& ItemName() { return itemNames; }

bool pf_車輌情報取得(const QString& page, int16_t ItemCount) {
  Hourglass hourglass;
  try {
    return parse(page, ItemCount);
  } catch (...) {
    // A parse that fails keeps the members set so far.
    return false;
  }
}

QString pf_TagCut(const QString& s) {
  Hourglass hourglass;
  try {
    enum class State { BeforeFirstTag, InsideTag, AfterTag };
    State state = State::BeforeFirstTag;
    QString out;
    out.reserve(s.size() + 1);
    const QChar* data = s.constData();
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
      const QChar c = data[i];
      if (c != u'<' && c != u'>' && state == State::AfterTag) {
        // Copy the run of text up to the next tag character at once.
        qsizetype j = i + 1;
        while (j < n && data[j] != u'<' && data[j] != u'>') ++j;
        out.append(data + i, j - i);
        i = j;
        continue;
      }
      if (c == u'>' && state == State::AfterTag) out.append(c);
      if (c == u'<') state = State::InsideTag;
      if (c == u'>') {
        state = State::AfterTag;
        if (!out.endsWith(u'*')) out.append(u'*');
      }
      ++i;
    }
    return out.mid(1);
  } catch (...) {
    return QString();
  }
}

bool parsePage(const QString& pageText) {
  const QString cleaned = pf_HtmlCut(pageText);
  const qsizetype p = find(cleaned, kShuppinNo);
  const int16_t itemCount = 項目順Set(項目位置Set(p >= 0 ? cleaned.mid(p) : cleaned));
  ModuleZQ::puf_ClearZQData();
  pf_車輌情報取得(cleaned, itemCount);
  return p >= 0;
}

const QString kFetchFailedMessage = QStringLiteral("車輌情報を取得できませんでした。");

FetchResult fetchAndParse(const QString& url, const QList<HttpFetch::Cookie>& cookies, QWidget* over) {
  FetchResult result;
  // Only the transfer leaves the window's thread; the parse and every write
  // of the record stay here.
  const HttpFetch::Result r = FetchProgress::fetch(url, cookies, over);
  // An error raised by the fetch is reported as any error of a handler is;
  // the fetch has then failed.
  if (r.exception) ui::guarded("Command1_Click", [&] { std::rethrow_exception(r.exception); });
  if (r.libraryFailed) ui::msgBox(QStringLiteral("Not Seesstion Exit"), ui::vbInformation);
  result.ok = r.ok && r.status >= 200 && r.status < 300;
  if (result.ok) {
    result.RText = r.text;
    result.ok = parsePage(result.RText);
  }
  if (!result.ok) {
    // Nothing of an earlier lot may stay beside the new picture.
    result.RText.clear();
    ModuleZQ::puf_ClearZQData();
    ui::msgBox(kFetchFailedMessage, ui::vbOKOnly + ui::vbExclamation);
  }
  return result;
}

}  // namespace frmBrowserCapture
