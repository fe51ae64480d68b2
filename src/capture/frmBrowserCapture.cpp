#include "capture/frmBrowserCapture.h"

#include "core/ModuleZQ.h"
#include "core/myLib.h"
#include "core/strEdit.h"
#include "platform/msgbox.h"
#include "platform/vb.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <optional>

namespace frmBrowserCapture {

QString RText;
std::vector<LabelPos> List1;
std::vector<QString> ItemName;
int16_t ItemCount = 0;

namespace {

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

QString removeAll(const QString& text, const QString& what) {
  return strEdit::puf_StrRemove_var(vb::Variant(text), vb::Variant(what)).toText();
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

QString* memberOf(const QString& label) {
  for (const LabelField& f : kLabels)
    if (label == QStringView(f.label)) return &(ModuleZQ::MitsumoriRec.見積.*f.member);
  return nullptr;
}

bool parse(const QString& page) {
  見積Rec& rec = ModuleZQ::MitsumoriRec.見積;
  // The working copy is the page from index w on.
  qsizetype w = 0;

  // Meeting block: from the first "第" up to "開催オークション".
  const qsizetype dai = page.indexOf(kDai);
  const qsizetype kaisai = page.indexOf(kKaisai);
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
  const qsizetype venue = page.indexOf(kKaisai, w);
  const qsizetype shuppin = page.indexOf(kShuppinNo, w);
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
  const qsizetype count = std::min<qsizetype>(ItemCount, ItemName.size());
  for (qsizetype j = 0; j < count; ++j) {
    const QString& label = ItemName[static_cast<size_t>(j)];
    const qsizetype at = page.indexOf(label, w);
    if (at < 0) return false;
    w = at;
    const qsizetype upper = page.indexOf(kCellEndUpper, w);
    const qsizetype lower = page.indexOf(kCellEndLower, w);
    qsizetype end = -1;
    if (upper >= 0 && lower >= 0) end = std::min(upper, lower);
    else end = std::max(upper, lower);
    if (end < 0) continue;  // no cell
    QString cell = pf_TagCut(page.mid(w, end - w));
    cell = myLib::puf_SpaceCut(cell, 0);
    cell = removeAll(cell, QStringLiteral("*"));
    if (cell.isEmpty()) continue;
    if (label == kSoubi) cell = removeAll(cell, QStringLiteral("-"));
    if (QString* member = memberOf(label)) *member = vb::Trim(cell);
  }
  return true;
}

}  // namespace

QString pf_HtmlCut(const QString& page) {
  const QString quote = vb::Trim(kQuoteText);
  QString s = myLib::puf_NullCut(page);
  s = myLib::puf_CharDel(s, quote);
  s = removeAll(s, QStringLiteral("\t"));
  s = removeAll(s, QStringLiteral("\r\n"));
  s = removeAll(s, QString(QChar(u'\0')));
  return myLib::puf_SpaceCut(s, 0);
}

void 項目位置Set(const QString& text) {
  List1.clear();
  for (const LabelField& f : kLabels) {
    const QString label = QString::fromUtf16(f.label);
    const qsizetype p = text.indexOf(label);
    if (p >= 0) List1.push_back({p + 1, label});
  }
  // Page order by the position as a number (a page may pass 99,999 characters).
  std::stable_sort(List1.begin(), List1.end(),
                   [](const LabelPos& a, const LabelPos& b) { return a.position < b.position; });
}

void 項目順Set() {
  if (List1.empty()) {
    ItemCount = 0;
    return;
  }
  ItemName.resize(List1.size());
  for (size_t i = 0; i < List1.size(); ++i) ItemName[i] = vb::Trim(List1[i].label);
  ItemCount = static_cast<int16_t>(List1.size());
}

bool pf_車輌情報取得(const QString& page) {
  Hourglass hourglass;
  try {
    return parse(page);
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

void ParsePage(const QString& pageText) {
  const QString cleaned = pf_HtmlCut(pageText);
  const qsizetype p = cleaned.indexOf(kShuppinNo);
  項目位置Set(p >= 0 ? cleaned.mid(p) : cleaned);
  項目順Set();
  ModuleZQ::puf_ClearZQData();
  pf_車輌情報取得(cleaned);
}

bool FetchAndParse(const QString& url, const QList<HttpFetch::Cookie>& cookies) {
  RText.clear();
  const HttpFetch::Result r = HttpFetch::fetch(url, cookies);
  if (r.libraryFailed) {
    ui::msgBox(QStringLiteral("Not Seesstion Exit"), ui::vbInformation);
    return false;
  }
  if (!r.ok) return false;
  RText = r.text;
  ParsePage(RText);
  return true;
}

}  // namespace frmBrowserCapture
