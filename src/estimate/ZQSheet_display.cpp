// Moving the estimate between the current-estimate record and the sheet's
// controls, and the lot's picture.
#include "estimate/ZQSheet.h"

#include "core/ModuleZQ.h"
#include "estimate/SheetLists.h"
#include "estimate/ZQSheetCalc.h"
#include "platform/msgbox.h"
#include "platform/picture.h"
#include "platform/twips.h"
#include "platform/vb.h"

#include <functional>
#include <optional>
#include <variant>
#include <vector>

using ModuleZQ::MeisaiRec;
using ModuleZQ::MitsumoriRec;
using ModuleZQ::MitsumoriType;

namespace {

void showLines(grid::Grid* g, const MeisaiRec& m) {
  for (int r = 1; r <= 9; ++r) {
    g->setText(r, 1, m.名称(r));
    g->setText(r, 2, QString::number(m.金額(r)));
  }
}

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;  // clang before 17 deduces no aggregate

// ---- The record and the sheet: one table of bindings that the display
// (DispMitsumori) and the gather (GetGamenData) both walk.

// A member of the record.
using Member = std::variant<QString*, int32_t*, int16_t*, MeisaiRec*>;
// The control bound to it. A text in its place is a constant that the
// gather writes (read as a typed text would be).
using Control = std::variant<ctl::PlainLabel*, ctl::NumberBox*, QLineEdit*, QComboBox*, ctl::DateBox*,
                             grid::Grid*, QString>;

// Which ways a binding moves its value.
enum class Way { Both, ShowOnly, GatherOnly };

struct Binding {
  Member member;
  Control control;
  Way way = Way::Both;
  // The field a value that does not fit is refused under; empty: the
  // control's caption.
  QString field = {};
  // The display writes the member back in this form and shows it so.
  QString (*reformat)(const QString&) = nullptr;
  // How the gather reads a 16-bit member's text; by default the number
  // the text begins with (ZQSheetCalc::textToInt).
  std::optional<int16_t> (*read16)(const QString&) = nullptr;
};

// The lot's labels: shown only, the start price with thousands commas (in
// the record too).
std::vector<Binding> lotLabelBindings(ZQSheet& s, ModuleZQ::見積Rec& m) {
  constexpr Way show = Way::ShowOnly;
  return {
      {&m.第回, s.Lbl_NaiYou[0], show},
      {&m.開催日, s.Lbl_NaiYou[1], show},
      {&m.会場, s.Lbl_NaiYou[2], show},
      {&m.会場住所, s.Lbl_NaiYou[3], show},
      {&m.評価点, s.Lbl_Sya[0], show},
      {&m.年式, s.Lbl_Sya[1], show},
      {&m.車検, s.Lbl_Sya[2], show},
      {&m.走行, s.Lbl_Sya[3], show},
      {&m.冷房, s.Lbl_Sya[4], show},
      {&m.シフト, s.Lbl_Sya[5], show},
      {&m.メーカー, s.Lbl_Sya[6], show},
      {&m.車名, s.Lbl_Sya[7], show},
      {&m.グレード, s.Lbl_Sya[8], show},
      {&m.排気量, s.Lbl_Sya[9], show},
      {&m.型式, s.Lbl_Sya[10], show},
      {&m.色, s.Lbl_Sya[11], show},
      {&m.燃料, s.Lbl_Sya[12], show},
      {&m.装備, s.Lbl_Sya[13], show},
      {&m.出品NO, s.Lbl_Nay[0], show},
      {&m.受付終了時間, s.Lbl_Nay[1], show},
      {&m.落札結果, s.Lbl_Nay[2], show},
      {&m.スタート価格, s.Lbl_Nay[3], show, {}, ZQSheetCalc::startPriceText},
  };
}

// Everything else, in the order of the gather (the first value that does
// not fit is the one named).
std::vector<Binding> recordBindings(ZQSheet& s, MitsumoriType& rec) {
  auto& m = rec.見積;
  auto& f = rec.費用;
  auto& t = rec.税金;
  auto& c = rec.顧客;
  auto& d = rec.下取;
  return {
      // Amount boxes.
      {&m.見積スタート価格, s.ImN[0]},
      {&m.見積最終価格, s.ImN[1]},
      {&m.入札価格F, s.ImN[2]},
      {&m.入札価格T, s.ImN[3]},
      {&m.落札相場, s.ImN[4]},
      {&m.販売価格相場, s.ImN[5]},
      {&m.輸送費, s.ImNM[0]},
      {&m.落札手数料, s.ImNM[1]},
      {&m.見積車輌金額, s.ImNM[2]},
      {&m.装備品金額, s.ImNM[3]},
      {&m.仕様金額, s.ImNM[4]},
      {&m.加修金額, s.ImNM[5]},
      {&m.登録諸費用, s.ImNM[6]},
      {&m.各税金額, s.ImNM[7]},
      {&m.非課税諸費, s.ImNM[8]},
      {&m.見積合計, s.ImNM[11]},
      {&m.見積車輌消費税額, s.ImNSZ[2]},
      {&m.装備品消費税額, s.ImNSZ[3]},
      {&m.仕様消費税額, s.ImNSZ[4]},
      {&m.加修消費税額, s.ImNSZ[5]},
      {&m.登録諸費消費税額, s.ImNSZ[6]},
      {&m.消費税合計, s.ImNSZ[7]},
      {&m.差引下取価格, s.ImNM[10]},
      {&f.費用金額1, s.ImNSyo[0]},
      {&f.費用金額2, s.ImNSyo[1]},
      {&f.費用金額3, s.ImNSyo[2]},
      {&f.費用金額4, s.ImNSyo[3]},
      {&f.費用金額5, s.ImNSyo[4]},
      {&f.費用金額6, s.ImNSyo[5]},
      {&f.費用金額7, s.ImNSyo[6]},
      {&f.費用金額8, s.ImNSyo[7]},
      {&f.費用金額9, s.ImNSyo[8]},
      // The fee lines' names: the fixed captions.
      {&f.費用名1, s.lblHiyoT[0], Way::GatherOnly},
      {&f.費用名2, s.lblHiyoT[1], Way::GatherOnly},
      {&f.費用名3, s.lblHiyoT[2], Way::GatherOnly},
      {&f.費用名4, s.lblHiyoT[3], Way::GatherOnly},
      {&f.費用名5, s.lblHiyoT[4], Way::GatherOnly},
      {&f.費用名6, s.lblHiyoT[5], Way::GatherOnly},
      {&f.費用名7, s.lblHiyoT[6], Way::GatherOnly},
      {&f.費用名8, s.lblHiyoT[7], Way::GatherOnly},
      {&f.費用名9, s.lblHiyoT[8], Way::GatherOnly},
      // Taxes and deposits. The rate is the record's: a new estimate's
      // from the company settings, a stored one's as it was saved.
      {&t.取得税, s.ImNZei[0]},
      {&t.自動車税, s.ImNZei[1]},
      {&t.重量税, s.ImNZei[2]},
      {&t.自賠責, s.ImNZei[3]},
      {&t.預り検査費用, s.ImNHika[0]},
      {&t.預り車庫提出, s.ImNHika[1]},
      {&t.預り下取諸費, s.ImNHika[2]},
      {&t.任意保険料, s.ImNHika[3]},
      {&t.JAF, s.ImNHika[4]},
      // Line grids: every line 1 to 9, so that an emptied row clears its line.
      {&rec.装備, s.vsF[0]},
      {&rec.仕様, s.vsF[1]},
      {&rec.加修, s.vsF[2]},
      // Customer and staff. Setting a list's text only sets the text:
      // nothing is registered and no list is filled.
      {&c.顧客名, s.Text1[7]},
      {&c.氏名, s.Text1[1]},
      {&c.敬称, QStringLiteral("様"), Way::GatherOnly},
      {&c.郵便番号, s.Text1[2]},
      {&c.住所1, s.Text1[3]},
      {&c.電話番号, s.Text1[4]},
      {&c.FAX番号, s.Text1[5]},
      {&c.携帯番号, s.Text1[6]},
      {&c.受付担当者, s.Combo2, Way::ShowOnly},
      // Trade-in.
      {&d.メーカー, s.cmbメーカー名},
      {&d.車名愛称, s.cmb愛称},
      {&d.グレード, s.Text3[0]},
      {&d.年式, QString(), Way::GatherOnly},
      {&d.年式年, s.Text3[5], Way::Both, QStringLiteral("下取車の年式（年）"), nullptr,
       ZQSheetCalc::modelYear},
      {&d.年式月, s.Text3[6], Way::Both, QStringLiteral("下取車の年式（月）")},
      {&d.型式, s.Text3[1]},
      {&d.車台番号, s.Text3[2]},
      {&d.登録番号, s.Text3[3]},
      {&d.走行キロ, s.Text3[4]},
      {&d.車検, s.ImDSita},
      {&d.下取価格, s.ImNSita[0]},
      {&d.下取残債, s.ImNSita[1]},
  };
}

// A member's value as a text control shows it.
QString textOf(const Member& member) {
  return std::visit(
      Overloaded{[](QString* s) { return *s; }, [](int16_t* n) { return QString::number(*n); },
                 [](int32_t* n) { return QString::number(*n); }, [](MeisaiRec*) { return QString(); }},
      member);
}

// The text a gather reads from a control: what is typed, chosen or shown;
// a constant's own text.
QString textIn(const Control& control) {
  return std::visit(
      Overloaded{[](ctl::DateBox* box) { return box->dateText(); },
                 [](QComboBox* box) { return box->currentText(); },
                 [](ctl::PlainLabel* label) { return label->text(); },
                 [](QLineEdit* box) { return box->text(); }, [](grid::Grid*) { return QString(); },
                 [](const QString& constant) { return constant; }},
      control);
}

QString captionOf(const Control& control) {
  return std::visit(
      Overloaded{[](const QString&) { return QString(); }, [](const auto* w) { return w->accessibleName(); }},
      control);
}

void display(const Binding& b) {
  if (b.way == Way::GatherOnly) return;
  if (b.reformat) {
    QString& text = *std::get<QString*>(b.member);
    text = b.reformat(text);
  }
  const QString text = textOf(b.member);
  std::visit(Overloaded{[&](ctl::NumberBox* box) { box->setValue(*std::get<int32_t*>(b.member)); },
                        [&](grid::Grid* g) { showLines(g, *std::get<MeisaiRec*>(b.member)); },
                        [&](ctl::DateBox* box) { box->setDateText(text); },
                        [&](QComboBox* box) { box->setEditText(text); },
                        [&](ctl::PlainLabel* label) { label->setText(text); },
                        [&](QLineEdit* box) { box->setText(text); }, [](const QString&) {}},
             b.control);
}

// Gathering with every conversion checked: the first value that does not
// fit its member is remembered with the field's caption.
class Gatherer {
 public:
  bool ok() const { return !failed_; }
  const QString& field() const { return field_; }

  void gather(const Binding& b) {
    if (b.way == Way::ShowOnly) return;
    const QString field = b.field.isEmpty() ? captionOf(b.control) : b.field;
    if (const auto* box = std::get_if<ctl::NumberBox*>(&b.control))
      checked(*std::get<int32_t*>(b.member), ZQSheetCalc::valueToLong((*box)->value()), field);
    else if (const auto* g = std::get_if<grid::Grid*>(&b.control))
      lines(*std::get<MeisaiRec*>(b.member), *g);
    else if (const auto* date = std::get_if<ctl::DateBox*>(&b.control); date && (*date)->holdsNoDate())
      fail(field);  // never stored as another date or as none
    else
      text(b.member, textIn(b.control), field, b.read16 ? b.read16 : ZQSheetCalc::textToInt);
  }

 private:
  void text(const Member& member, const QString& s, const QString& field,
            std::optional<int16_t> (*read16)(const QString&)) {
    std::visit(Overloaded{[&](QString* m) { *m = s; },
                          [&](int32_t* m) { checked(*m, ZQSheetCalc::textToLong(s), field); },
                          [&](int16_t* m) { checked(*m, read16(s), field); }, [](MeisaiRec*) {}},
               member);
  }
  void lines(MeisaiRec& part, const grid::Grid* g) {
    const QString page = g->accessibleName();
    for (int r = 1; r <= 9; ++r) {
      part.名称(r) = g->text(r, 1);
      checked(part.金額(r), ZQSheetCalc::gridAmountToLong(g->text(r, 2)),
              QStringLiteral("%1 %2行目の金額").arg(page).arg(r));
    }
  }
  template <class T>
  void checked(T& member, const std::optional<T>& v, const QString& field) {
    if (failed_) return;
    if (v)
      member = *v;
    else
      fail(field);
  }
  void fail(const QString& field) {
    if (failed_) return;  // the first is named
    failed_ = true;
    field_ = field;
  }
  bool failed_ = false;
  QString field_;
};

// The sheet gathered into `rec` as a save gathers it.
Gatherer gathered(ZQSheet& s, MitsumoriType& rec) {
  Gatherer g;
  for (const Binding& b : recordBindings(s, rec)) g.gather(b);
  return g;
}

}  // namespace

void ZQSheet::showLotLabels() {
  for (const Binding& b : lotLabelBindings(*this, MitsumoriRec.見積)) display(b);
}

int16_t ZQSheet::PaintPicFit(ModulePic::PicBox& box) { return ModulePic::paintPicFit(box, *Pic[1], *Pic[0]); }

void ZQSheet::DispMitsumori() {
  MitsumoriType& rec = MitsumoriRec;
  auto& m = rec.見積;

  // 1-2. The lot's picture, fitted into Pic(0); looked for in the program
  // folder too when the stored path names no file. A file that is missing or
  // holds no picture leaves the box as it is; the rest is shown as usual.
  const twips::Rect g = twips::geometry(Pic[0]);
  ModulePic::PicBox box{0, 0, g.width, g.height};
  if (!vb::Trim(m.画像ファイル名).isEmpty()) {
    const QImage img = picture::load(ModuleZQ::picturePath(m.画像ファイル名));
    if (!img.isNull()) {
      Pic[1]->setPicture(img);
      PaintPicFit(box);
    }
  }

  // 3-4. The lot's texts, the start price with thousands commas.
  showLotLabels();

  // 5-7. Amounts, line grids, customer, staff and trade-in.
  for (const Binding& b : recordBindings(*this, rec)) display(b);
}

std::optional<ZQSheet::Held> ZQSheet::held() {
  // Gathered as a save gathers, into a copy: the record stays as it is.
  MitsumoriType rec = MitsumoriRec;
  if (!gathered(*this, rec).ok()) return std::nullopt;
  Held h;
  h.values = ZQSave::savedValues(rec);
  h.classes = kubunRec();
  return h;
}

void ZQSheet::keepAsSaved() { kept_ = held(); }

bool ZQSheet::hasUnsavedChanges() {
  if (!kept_) return false;  // nothing was ever shown
  const std::optional<Held> now = held();
  return !now || *now != *kept_;
}

bool ZQSheet::GetGamenData() {
  // Gathered into a copy: the record changes only when every value fits.
  MitsumoriType rec = MitsumoriRec;
  const Gatherer g = gathered(*this, rec);
  if (!g.ok()) {
    ui::msgBox(QStringLiteral("「%1」の値が大きすぎるため、見積を保存できません。\n値を確かめてください。")
                   .arg(g.field()),
               ui::vbOKOnly + ui::vbExclamation);
    return false;
  }
  MitsumoriRec = std::move(rec);
  return true;
}
