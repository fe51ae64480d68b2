// The sheet's reactions to the user: amount boxes, line grids, class lists
// and buttons, staff, trade-in maker and nickname, and the two commands.
// Every handler runs inside guarded(), so an error stops only that handler.
#include "estimate/ZQSheet.h"

#include "core/ModuleZQ.h"
#include "estimate/ModuleZQ2.h"
#include "estimate/ModuleZQ3.h"
#include "estimate/PrnData.h"
#include "estimate/SheetLists.h"
#include "estimate/ZQJobs.h"
#include "estimate/ZQSheetCalc.h"
#include "platform/eras.h"
#include "platform/msgbox.h"
#include "printing/frmPrnMenu.h"

#include <QAbstractItemModel>
#include <QClipboard>
#include <QCloseEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>

using ModuleZQ::MitsumoriRec;

namespace {

// Reports each committed cell edit (row, column) once the grid holds the
// new text: the grid's after-edit event. An edit cancelled with Escape
// commits nothing and reports nothing.
class AfterEditDelegate : public QStyledItemDelegate {
 public:
  AfterEditDelegate(QObject* parent, std::function<void(int, int)> after)
      : QStyledItemDelegate(parent), after_(std::move(after)) {}
  // The cell's editor is named by its column's heading (項目名, 金額).
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* e = QStyledItemDelegate::createEditor(parent, option, index);
    if (e) e->setAccessibleName(index.model()->headerData(index.column(), Qt::Horizontal).toString());
    return e;
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    QStyledItemDelegate::setModelData(editor, model, index);
    after_(index.row(), index.column());
  }

 private:
  std::function<void(int, int)> after_;
};

// Focus and key reactions of a combo box: entering, leaving (not when only
// its own drop-down list opens) and Enter, which the reaction may swallow.
class ComboWatch : public QObject {
 public:
  ComboWatch(QObject* parent, std::function<void()> left, std::function<bool()> enter)
      : QObject(parent), left_(std::move(left)), enter_(std::move(enter)) {}

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::FocusOut) {
      const auto* f = static_cast<QFocusEvent*>(e);
      // A drop-down opening or the window losing activation is no departure.
      if (f->reason() != Qt::PopupFocusReason && f->reason() != Qt::ActiveWindowFocusReason && left_) left_();
    } else if (e->type() == QEvent::KeyPress) {
      const auto* k = static_cast<QKeyEvent*>(e);
      if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && enter_) return enter_();
    }
    return QObject::eventFilter(o, e);
  }

 private:
  std::function<void()> left_;
  std::function<bool()> enter_;
};

// The paste keys (Ctrl+V) pressed on a grid itself, not in a cell's editor
// (which pastes into its own text).
class PasteWatch : public QObject {
 public:
  PasteWatch(QObject* grid, std::function<void()> paste) : QObject(grid), paste_(std::move(paste)) {}

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == parent() && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->matches(QKeySequence::Paste)) {
      paste_();
      return true;
    }
    return QObject::eventFilter(o, e);
  }

 private:
  std::function<void()> paste_;
};

// Gives the focus to w with the tab pages that hold it brought to the
// front: what the user types next goes into a box that is on screen.
void focusShown(QWidget* w) {
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(p))
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(w)) tabs->setCurrentIndex(i);
  w->setFocus(Qt::OtherFocusReason);
}

}  // namespace

void ZQSheet::connectEvents() {
  // Amount boxes: entry keeps the value's text, leaving reacts to a change.
  auto amounts = [this](auto& boxes, size_t count, const char* name, void (ZQSheet::*left)(int16_t)) {
    for (size_t i = 0; i < count; ++i) {
      ctl::NumberBox* box = boxes[i];
      if (!box) continue;
      const auto index = static_cast<int16_t>(i);
      const QByteArray got = QByteArray(name) + "_GotFocus";
      const QByteArray lost = QByteArray(name) + "_LostFocus";
      connect(box, &ctl::NumberBox::gotFocus, this,
              [this, box, got] { guarded(got.constData(), [&] { Amount_GotFocus(box); }); });
      connect(box, &ctl::NumberBox::lostFocus, this,
              [this, index, left, lost] { guarded(lost.constData(), [&] { (this->*left)(index); }); });
    }
  };
  amounts(ImNZei, 4, "ImNZei", &ZQSheet::ImNZei_LostFocus);
  amounts(ImNHika, 5, "ImNHika", &ZQSheet::ImNHika_LostFocus);
  amounts(ImNSyo, 9, "ImNSyo", &ZQSheet::ImNSyo_LostFocus);
  amounts(ImNSita, 2, "ImNSita", &ZQSheet::ImNSita_LostFocus);
  amounts(ImNM, ImNM.size(), "ImNM", &ZQSheet::ImNM_LostFocus);
  amounts(ImNSZ, 6, "ImNSZ", &ZQSheet::ImNSZ_LostFocus);  // (6), (7) show only

  // Line grids: a committed edit; Ctrl+V on a cell.
  for (size_t i = 0; i < vsF.size(); ++i) {
    const auto index = static_cast<int16_t>(i);
    vsF[i]->setItemDelegate(
        new AfterEditDelegate(vsF[i], [this, index](int row, int col) { afterEdit(index, row, col); }));
    vsF[i]->installEventFilter(
        new PasteWatch(vsF[i], [this, index] { guarded("vsF_Paste", [&] { vsF_Paste(index); }); }));
  }

  // Class lists: a chosen entry (typing alone chooses nothing).
  for (size_t i = 0; i < Combo1.size(); ++i) {
    const auto index = static_cast<int16_t>(i);
    connect(Combo1[i], &QComboBox::activated, this,
            [this, index] { guarded("Combo1_Click", [&] { Combo1_Click(index); }); });
  }
  // Class buttons: every click sets the class.
  for (size_t i = 0; i < 2; ++i) {
    const auto index = static_cast<int16_t>(i);
    connect(SSR自事[i], &QToolButton::clicked, this,
            [this, index] { guarded("SSR自事_Click", [&] { SSR自事_Click(index); }); });
    connect(SSR貨客[i], &QToolButton::clicked, this,
            [this, index] { guarded("SSR貨客_Click", [&] { SSR貨客_Click(index); }); });
  }

  // Staff box: a chosen entry, leaving, Enter to the trade-in maker.
  connect(Combo2, &QComboBox::activated, this, [this] { guarded("Combo2_Click", [&] { Combo2_Click(); }); });
  Combo2->installEventFilter(new ComboWatch(
      Combo2, [this] { guarded("Combo2_LostFocus", [&] { Combo2_LostFocus(); }); },
      [this] {
        // The maker box is entered as Tab enters it, its text selected:
        // what the user types next replaces the maker shown.
        focusShown(cmbメーカー名);
        if (QLineEdit* e = cmbメーカー名->lineEdit()) e->selectAll();
        return true;
      }));

  // Trade-in maker and nickname.
  connect(cmbメーカー名, &QComboBox::activated, this,
          [this] { guarded("cmbメーカー名_Click", [&] { cmbメーカー名_Click(); }); });
  cmbメーカー名->installEventFilter(new ComboWatch(
      cmbメーカー名, [this] { guarded("cmbメーカー名_LostFocus", [&] { cmbメーカー名_LostFocus(); }); },
      [this] {
        cmb愛称->setFocus(Qt::OtherFocusReason);
        return true;
      }));
  connect(cmb愛称, &QComboBox::activated, this,
          [this] { guarded("cmb愛称_Click", [&] { cmb愛称_Click(); }); });
  // The trade-in's inspection date and model year.
  connect(ImDSita, &ctl::DateBox::lostFocus, this,
          [this] { guarded("ImDSita_LostFocus", [&] { ImDSita_LostFocus(); }); });
  Text3[5]->installEventFilter(
      new ComboWatch(Text3[5], [this] { guarded("Text3_LostFocus", [&] { Text3_LostFocus(5); }); }, {}));

  // Commands.
  connect(Command1, &QPushButton::clicked, this,
          [this] { guarded("Command1_Click", [&] { Command1_Click(); }); });
  connect(Command2, &QPushButton::clicked, this,
          [this] { guarded("Command2_Click", [&] { Command2_Click(); }); });
}

// ---------------------------------------------------------------- amounts

void ZQSheet::Amount_GotFocus(ctl::NumberBox* box) { box->setTag(box->valueText()); }

bool ZQSheet::amountChanged(const ctl::NumberBox* box) { return box->valueText() != box->tag(); }

void ZQSheet::ImNZei_LostFocus(int16_t index) {
  if (amountChanged(ImNZei.at(static_cast<size_t>(index)))) GoukeiKeisan();
}

void ZQSheet::ImNHika_LostFocus(int16_t index) {
  if (amountChanged(ImNHika.at(static_cast<size_t>(index)))) GoukeiKeisan();
}

void ZQSheet::ImNSyo_LostFocus(int16_t index) {
  if (amountChanged(ImNSyo.at(static_cast<size_t>(index)))) GoukeiKeisan();
}

void ZQSheet::ImNSita_LostFocus(int16_t index) {
  const ctl::NumberBox* box = ImNSita.at(static_cast<size_t>(index));
  if (!amountChanged(box)) return;
  if (index == 0)
    MitsumoriRec.下取.下取価格 = vb::CLng(box->value());
  else
    MitsumoriRec.下取.下取残債 = vb::CLng(box->value());
  // Remaining loan minus trade-in price.
  ImNM[10]->setValue(ImNSita[1]->value() - ImNSita[0]->value());
  GoukeiKeisan();
}

void ZQSheet::ImNM_LostFocus(int16_t index) {
  // An emptied box holds 0 and counts as a change like any other value, so
  // that its tax line and the totals follow it.
  const ctl::NumberBox* box = ImNM.at(static_cast<size_t>(index));
  if (!amountChanged(box)) return;
  if (index == 0 || index == 1) {
    // The venue's fee is remembered only for a lot with a venue and a fee.
    const QString venue = vb::Trim(MitsumoriRec.見積.会場);
    const int32_t fee = vb::CLng(box->value());
    if (!venue.isEmpty() && fee > 0) {
      if (index == 0)
        ZQJobs::SaveYusouRyou(venue, fee);
      else
        ZQJobs::SaveTesuRyou(venue, fee);
    }
  }
  if (index >= 2 && index <= 6)
    lineTaxKeisan(index);  // the tax line, then the totals
  else
    GoukeiKeisan();
}

void ZQSheet::ImNSZ_LostFocus(int16_t index) {
  if (amountChanged(ImNSZ.at(static_cast<size_t>(index)))) GoukeiKeisan();
}

// ---------------------------------------------------------------- grids

void ZQSheet::afterEdit(int16_t index, int row, int col) {
  if (inAfterEdit_) return;
  inAfterEdit_ = true;
  guarded("vsF_AfterEdit", [&] { vsF_AfterEdit(index, row, col); });
  inAfterEdit_ = false;
}

void ZQSheet::vsF_AfterEdit(int16_t index, int /*row*/, int col) {
  if (col == 2)
    gridGoukeiKeisan(index);  // the section's amount and tax, then the totals
  else
    GoukeiKeisan();
}

const char* const ZQSheet::kPasteRefused =
    "コピーした文字列が複数のセルまたは行にわたるため、貼り付けられません。\n"
    "1つのセルに入る文字列をコピーしてください。";

void ZQSheet::vsF_Paste(int16_t index) {
  grid::Grid* g = vsF.at(static_cast<size_t>(index));
  const QModelIndex cell = g->currentIndex();
  if (!cell.isValid() || !(g->model()->flags(cell) & Qt::ItemIsEditable)) return;
  QString text = QGuiApplication::clipboard()->text();
  if (text.endsWith(QStringLiteral("\r\n")))
    text.chop(2);
  else if (text.endsWith(u'\n') || text.endsWith(u'\r'))
    text.chop(1);
  if (text.contains(u'\t') || text.contains(u'\n') || text.contains(u'\r')) {
    ui::msgBox(QString::fromUtf8(kPasteRefused), ui::vbOKOnly + ui::vbExclamation);
    return;
  }
  if (text.isEmpty()) return;
  // As an editor commits its text.
  g->model()->setData(cell, text, Qt::EditRole);
  afterEdit(index, cell.row(), cell.column());
}

// ---------------------------------------------------------------- classes

void ZQSheet::SetHouteiHiyou() {
  const ModuleZQ2::HouteiHiyou h = ModuleZQ2::SetHouteiHiyou();
  for (size_t i = 0; i < h.ImNSyo.size(); ++i)
    if (h.ImNSyo[i]) ImNSyo[i]->setValue(*h.ImNSyo[i]);
  if (h.ImNHika)
    for (size_t i = 0; i < h.ImNHika->size(); ++i) ImNHika[i]->setValue((*h.ImNHika)[i]);
  ImNZei[3]->setValue(h.ImNZei3);
  ImNZei[1]->setValue(h.ImNZei1);
  if (!h.ImNZei2Kept) ImNZei[2]->setValue(h.ImNZei2);
}

void ZQSheet::houteiHiyouKeisan() {
  SetHouteiHiyou();
  GoukeiKeisan();
}

void ZQSheet::SetHaikiKubun() {
  ModuleZQ2::SetHaikiKubun([this](int list, int position) {
    QComboBox* c = Combo1.at(static_cast<size_t>(list));
    c->setCurrentIndex(position);
    // Positioning a list is a choice of that entry.
    guarded("Combo1_Click", [&] { Combo1_Click(static_cast<int16_t>(list)); });
  });
}

void ZQSheet::Combo1_Click(int16_t index) {
  QComboBox* c = Combo1.at(static_cast<size_t>(index));
  if (c->currentIndex() < 0) return;
  if (index < 0 || index > 3) return;
  tellDefaultClasses(index);
  const int16_t code = vb::CInt(SheetLists::itemCode(*c, c->currentIndex()));
  auto& k = ModuleZQ2::ZeiKubun;
  switch (index) {
    case 0:
      k.車種区分 = code;
      break;
    case 1:
      k.排気区分 = code;
      break;
    case 2:
      k.重量区分 = code;
      break;
    case 3:
      k.積載区分 = code;
      break;
    default:
      return;
  }
  houteiHiyouKeisan();
}

void ZQSheet::SSR自事_Click(int16_t index) {
  tellDefaultClasses(kChosen自事);
  ModuleZQ2::ZeiKubun.自事区分 = static_cast<int16_t>(index + 1);
  houteiHiyouKeisan();
}

void ZQSheet::SSR貨客_Click(int16_t index) {
  tellDefaultClasses(kChosen貨客);
  ModuleZQ2::ZeiKubun.貨客区分 = index;
  houteiHiyouKeisan();
}

ModuleZQ2::KubunRec ZQSheet::kubunRec() const {
  ModuleZQ2::KubunRec k;
  for (size_t i = 0; i < Combo1.size(); ++i) {
    const QComboBox* c = Combo1[i];
    if (c->currentIndex() >= 0) k.listCodes[i] = vb::CInt(SheetLists::itemCode(*c, c->currentIndex()));
  }
  for (int16_t i = 0; i < 2; ++i) {
    if (SSR自事[static_cast<size_t>(i)]->value()) k.自事 = static_cast<int16_t>(i + 1);
    if (SSR貨客[static_cast<size_t>(i)]->value()) k.貨客 = i;
  }
  k.zei = ModuleZQ2::ZeiKubun;
  k.車検有無 = ModuleZQ2::車検有無();
  return k;
}

void ZQSheet::showKubun(const ModuleZQ2::KubunRec& k) {
  // Each entry's data is its code; a code no entry has shows no choice.
  for (size_t i = 0; i < Combo1.size(); ++i)
    Combo1[i]->setCurrentIndex(k.listCodes[i] ? Combo1[i]->findData(static_cast<int>(*k.listCodes[i])) : -1);
  for (int16_t i = 0; i < 2; ++i) {
    SSR自事[static_cast<size_t>(i)]->setValue(k.自事 == i + 1);
    SSR貨客[static_cast<size_t>(i)]->setValue(k.貨客 == i);
  }
}

namespace {

// The text of the class list's entry that carries `code`, trimmed.
QString classEntryText(int list, std::optional<int> code) {
  if (code)
    for (const SheetLists::KubunEntry& e : SheetLists::kubunEntries(list))
      if (e.code == *code) return vb::Trim(e.text);
  return QStringLiteral("指定なし");
}

}  // namespace

void ZQSheet::takeStoredKubun(const std::optional<ModuleZQ2::KubunRec>& stored,
                              const std::vector<int>& unreadable) {
  const ModuleZQ::見積Rec& lot = MitsumoriRec.見積;
  // A field that could not be read falls back alone, as if nothing were stored.
  const ModuleZQ2::KubunRec k = stored
                                    ? ModuleZQ2::kubunFallingBack(*stored, unreadable, lot.排気量, lot.車検)
                                    : ModuleZQ2::derivedKubun(lot.排気量, lot.車検);
  ModuleZQ2::ZeiKubun = k.zei;
  ModuleZQ2::set車検有無(k.車検有無);
  showKubun(k);
  unreadableMessage_ = stored && !unreadable.empty() ? unreadableClassesMessage(k, unreadable) : QString();
  defaultsUntold_ = !stored || !unreadableMessage_.isEmpty();
}

QString ZQSheet::unreadableClassesMessage(const ModuleZQ2::KubunRec& k, const std::vector<int>& unreadable) {
  // Field -> the list whose entry names its value (-1: none).
  static constexpr std::array<int, ModuleZQ2::kKubunFields> kList = {0,  1,  2, 3, -1, -1, -1, 0,
                                                                     -1, -1, 1, 2, 3,  -1, -1, -1};
  auto valueText = [&](int field) -> QString {
    const std::optional<int16_t> v = ModuleZQ2::kubunField(k, field);
    if (const int list = kList.at(static_cast<size_t>(field)); list >= 0) return classEntryText(list, v);
    switch (field) {
      case 4:  // the 自事 button and code
      case 8:
        return v == 1   ? QStringLiteral("自家用")
               : v == 2 ? QStringLiteral("事業用")
                        : QStringLiteral("指定なし");
      case 5:  // the 貨客 button and code
      case 9:
        return v == 0   ? QStringLiteral("貨物専用")
               : v == 1 ? QStringLiteral("貨客兼用")
                        : QStringLiteral("指定なし");
      case 6:
        return v == 2 ? QStringLiteral("新車") : QStringLiteral("中古車");
      case 13:
        return QStringLiteral("指定なし");
      default:  // the flags
        return v == 1 ? QStringLiteral("あり") : QStringLiteral("なし");
    }
  };
  QStringList lines;
  lines << QStringLiteral("この見積に保存された次の区分は読み取れないため、既定の区分として計算します。");
  for (const int field : unreadable)
    lines << QStringLiteral("%1：%2").arg(ModuleZQ2::kubunFieldName(field), valueText(field));
  return lines.join(QStringLiteral("\n"));
}

QString ZQSheet::defaultClassesMessage(int chosen, bool displacementShown) {
  const ModuleZQ2::ZeiKubunType d;
  const auto entryText = classEntryText;
  QStringList lines;
  lines << QStringLiteral("この見積には区分が保存されていないため、次の区分を既定の区分として計算します。");
  lines << QStringLiteral("新中区分：%1")
               .arg(d.新中区分 == 2 ? QStringLiteral("新車") : QStringLiteral("中古車"));
  if (chosen != kChosen自事)
    lines << QStringLiteral("自・事区分：%1")
                 .arg(d.自事区分 == 2 ? QStringLiteral("事業用") : QStringLiteral("自家用"));
  if (chosen != kChosen貨客) lines << QStringLiteral("貨客区分：指定なし");
  if (chosen != 1 && !displacementShown)
    lines << QStringLiteral("排気量区分：%1").arg(entryText(1, d.排気区分));
  if (chosen != 2) lines << QStringLiteral("車輌重量区分：%1").arg(entryText(2, d.重量区分));
  if (chosen != 3) lines << QStringLiteral("積載区分：%1").arg(entryText(3, d.積載区分));
  return lines.join(QStringLiteral("\n"));
}

void ZQSheet::tellDefaultClasses(int chosen) {
  if (!defaultsUntold_) return;
  defaultsUntold_ = false;
  ui::msgBox(unreadableMessage_.isEmpty() ? defaultClassesMessage(chosen, Combo1[1]->currentIndex() >= 0)
                                          : unreadableMessage_,
             ui::vbOKOnly + ui::vbInformation);
}

// ---------------------------------------------------------------- staff

void ZQSheet::Combo2_Click() {
  if (Combo2->currentIndex() >= 0) MitsumoriRec.顧客.受付担当者 = vb::Trim(Combo2->currentText());
}

void ZQSheet::Combo2_LostFocus() {
  const QString name = vb::Trim(Combo2->currentText());
  MitsumoriRec.顧客.受付担当者 = name;
  if (!name.isEmpty()) AddTantousha(name);
}

// ---------------------------------------------------------------- trade-in

void ZQSheet::keepShownMaker() { confirmedMaker_ = vb::Trim(cmbメーカー名->currentText()); }

void ZQSheet::confirmMaker() {
  const QString name = vb::Trim(cmbメーカー名->currentText());
  if (name.isEmpty()) {
    const QSignalBlocker block(cmb愛称);
    cmb愛称->clear();
    confirmedMaker_.clear();
    return;
  }
  // A name that cannot be registered changes nothing (and is tried again
  // the next time the box is left).
  if (ModuleZQ3::AddSyamei(name) != 1) return;
  MitsumoriRec.下取.メーカー = name;
  confirmedMaker_ = name;
  const int32_t id = ModuleZQ3::GetSyameiID(name);
  SetAishouCombo(id);
}

void ZQSheet::cmbメーカー名_Click() {
  if (cmbメーカー名->currentIndex() >= 0) confirmMaker();
}

void ZQSheet::cmbメーカー名_LostFocus() {
  // Leaving the box confirms a maker typed or chosen since the last time;
  // passing through it unchanged keeps the nicknames shown.
  if (vb::Trim(cmbメーカー名->currentText()) != confirmedMaker_) confirmMaker();
}

void ZQSheet::cmb愛称_Click() {
  const int i = cmb愛称->currentIndex();
  if (i >= 0) MitsumoriRec.下取.車名愛称 = cmb愛称->itemText(i);
}

QString ZQSheet::dateRefusedMessage(const QString& text) {
  return QStringLiteral(
             "車検満了日の「%1」は日付として読めません。\n"
             "「R7/12/01」または「2025/12/01」の形で、年・月・日を入力してください。")
      .arg(text);
}

QString ZQSheet::yearRefusedMessage(const QString& text) {
  return QStringLiteral(
             "年式の「%1」は年として読めません。\n"
             "「R7」「H31」「2019」または「15」の形で入力してください。")
      .arg(text);
}

void ZQSheet::ImDSita_LostFocus() {
  if (ImDSita->holdsNoDate())
    ui::msgBox(dateRefusedMessage(ImDSita->text()), ui::vbOKOnly + ui::vbExclamation);
}

void ZQSheet::Text3_LostFocus(int16_t index) {
  if (index != 5) return;
  QLineEdit* box = Text3[5];
  if (!ZQSheetCalc::modelYear(box->text())) {
    ui::msgBox(yearRefusedMessage(box->text()), ui::vbOKOnly + ui::vbExclamation);
  } else if (const auto western = eras::eraYear(box->text())) {
    box->setText(QString::number(*western));  // what is stored
  }
}

// ---------------------------------------------------------------- commands

void ZQSheet::Command1_Click() { closeAsking(hasUnsavedChanges()); }

void ZQSheet::closeEvent(QCloseEvent* e) {
  // An amount being typed takes its value, a cell its text, before the
  // sheet is compared with what was stored.
  const bool keep = keepOpenOnClose([this] {
    bool unsaved = false;
    guarded("Form_QueryUnload", [&] { unsaved = hasUnsavedChanges(); });
    return unsaved;
  });
  if (keep) {
    e->ignore();
    return;
  }
  forms::Form::closeEvent(e);
}

void ZQSheet::Command2_Click() {
  // Each mode saves under its own number (frmZQ2: the stored estimate's).
}

QString ZQSheet::linesRefusedMessage(const QStringList& lines) {
  return QStringLiteral(
             "次の明細の金額が1つの金額として読めないため、見積を保存できません。\n"
             "金額を確かめてください。\n\n") +
         lines.join(u'\n');
}

bool ZQSheet::checkTypedTexts() {
  QStringList lines;
  for (const grid::Grid* g : vsF)
    for (int r = 1; r < g->rows(); ++r)
      if (ZQSheetCalc::gridAmount(g->text(r, 2)).reading == ZQSheetCalc::CellAmount::Reading::NotOneAmount)
        lines << QStringLiteral("%1 %2行目「%3」").arg(g->accessibleName()).arg(r).arg(g->text(r, 2));
  if (!lines.isEmpty()) {
    ui::msgBox(linesRefusedMessage(lines), ui::vbOKOnly + ui::vbExclamation);
    return false;
  }
  if (ImDSita->holdsNoDate()) {
    ui::msgBox(dateRefusedMessage(ImDSita->text()), ui::vbOKOnly + ui::vbExclamation);
    return false;
  }
  if (!ZQSheetCalc::modelYear(Text3[5]->text())) {
    ui::msgBox(yearRefusedMessage(Text3[5]->text()), ui::vbOKOnly + ui::vbExclamation);
    return false;
  }
  return true;
}

ZQSheet::SaveResult ZQSheet::saveAndPrint(int32_t id, ZQSave::SaveMode mode, const QImage& picture) {
  // Texts the save cannot read are named first: nothing is stored in
  // their place.
  if (!checkTypedTexts()) return SaveResult::NotSaved;
  // Totals that cannot be computed (the message has named the one) are
  // neither stored nor printed beside lines they do not add up.
  if (!checkTotals()) return SaveResult::NotSaved;
  {
    ui::WaitCursor wait;
    if (!GetGamenData()) return SaveResult::NotSaved;
    // One transaction: the detail rows are deleted inside the save.
    if (!ZQSave::puf_SaveZQ(id, mode, picture, kubunRec())) return SaveResult::NotSaved;
    saved_ = true;
    keepAsSaved();
    grid::GridModel& data = *FGrid->model();
    PrnData::SetPrnTitle(data);
    if (!PrnData::SavePrnData(data, PrnData::PrnSheetValues{id})) return SaveResult::Saved;
  }
  forms::FormInstance<frmPrnMenu>::instance()->showModal();
  return SaveResult::Printed;
}
