#include "masters/frmZQ一覧表.h"

#include "core/frmZQ見積Menu.h"
#include "estimate/frmZQ2.h"
#include "masters/ListHandOff.h"
#include "masters/ZQ一覧表.h"
#include "platform/guard.h"
#include "platform/msgbox.h"
#include "platform/twips.h"
#include "platform/vb.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPointer>
#include <QStyledItemDelegate>

namespace {

// Numbers to the right, other texts to the left, cell by cell: the list's
// amounts and numbers line up on their last digit.
class GeneralAlignment : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.row() == 0) return;  // the header row
    const QString t = index.data(Qt::DisplayRole).toString();
    if (!t.trimmed().isEmpty() && vb::IsNumeric(t))
      option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
  }
};

const char* const kCaptions[10] = {
    "F1：降順ｿｰﾄ", "F2：昇順ｿｰﾄ", "F3：削除", "F4：伝票修正", "", "", "", "F8：台帳印刷", "", "F10：終了"};

QString noSelection() { return QStringLiteral("データが選択されていません！"); }

}  // namespace

frmZQ一覧表::frmZQ一覧表(QWidget* parent) : forms::Form(parent) {
  setObjectName("frmZQ一覧表");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
  setWindowTitle(QStringLiteral("登録ﾃﾞｰﾀ一覧"));
  twips::resizeClient(this, 14145, 8775);

  const QFont font(QStringLiteral("ＭＳ Ｐゴシック"), 9.75);

  FGrid = new grid::Grid(this);
  FGrid->setObjectName("FGrid");
  FGrid->setAccessibleName(windowTitle());
  FGrid->setFont(font);
  FGrid->setItemDelegate(new GeneralAlignment(FGrid));
  twips::place(FGrid, 45, 120, 14025, 8025);

  SSPFkey = new ctl::Panel3D(this);
  SSPFkey->setObjectName("SSPFkey");
  twips::place(SSPFkey, -105, 8235, 14340, 525);
  for (int i = 0; i < 10; ++i) {
    auto* b = new QPushButton(QString::fromUtf8(kCaptions[i]), SSPFkey);
    b->setObjectName(QStringLiteral("cmdFkey_%1").arg(i));
    b->setFont(font);
    // A key without a command is no Tab stop.
    if (b->text().isEmpty()) {
      b->setAccessibleName(QStringLiteral("F%1").arg(i + 1));
      b->setFocusPolicy(Qt::NoFocus);
    }
    b->setAutoDefault(false);
    twips::place(b, 60 + 1410 * i, 60, 1395, 435);
    QObject::connect(b, &QPushButton::clicked, this, [this, i] { cmdFkey_Click(i); });
    cmdFkey[i] = b;
  }

  // The selection is the highlighted current row, whatever moved it.
  QObject::connect(FGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
                   [this] { FGrid_RowColChange(); });
  QObject::connect(FGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   [this] { FGrid_RowColChange(); });
  // The form sees every key before the control that has the focus.
  qApp->installEventFilter(this);
}

frmZQ一覧表::~frmZQ一覧表() { qApp->removeEventFilter(this); }

void frmZQ一覧表::formLoad() {
  ui::guarded("Form_Load", [this] { reload(); });
}

bool frmZQ一覧表::formUnload() {
  // The main menu comes back, loaded anew.
  forms::FormInstance<frmZQ見積Menu>::instance()->showModeless();
  return true;
}

bool frmZQ一覧表::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() != QEvent::KeyPress || !watched->isWidgetType() || isUnloaded())
    return forms::Form::eventFilter(watched, e);
  // A key goes first to the window's focused control (to the window itself
  // when nothing has the focus), then up to the parents that do not take
  // it: the form looks at it once, at its first receiver. Nothing is
  // remembered between keys, so a key whose release went to a window the
  // command opened changes nothing for the next one.
  QWidget* first = focusWidget() ? focusWidget() : this;
  if (watched != first) return forms::Form::eventFilter(watched, e);

  const int key = static_cast<QKeyEvent*>(e)->key();
  const int keyCode = key >= Qt::Key_F1 && key <= Qt::Key_F24 ? 112 + (key - Qt::Key_F1) : 0;
  if (!Form_KeyDown(keyCode)) return forms::Form::eventFilter(watched, e);
  // The key has done its command and goes no further: while the command
  // ran the focus may have moved (a save read the list again and gave the
  // grid the focus), and a key that the control ignored would reach the
  // form again at a parent that now holds the focus, and run the command
  // a second time.
  e->accept();
  return true;
}

bool frmZQ一覧表::Form_KeyDown(int keyCode) {
  if (keyCode < 112 || keyCode > 121 || cmdFkey[static_cast<size_t>(keyCode - 112)]->text().isEmpty())
    return false;
  cmdFkey_Click(keyCode - 112);
  return true;
}

void frmZQ一覧表::cmdFkey_Click(int Index) {
  ui::guarded("cmdFkey_Click", [&] {
    switch (Index) {
      case 0:
        sortCommand(true);
        break;
      case 1:
        sortCommand(false);
        break;
      case 2:
        deleteCommand();
        break;
      case 3:
        openCommand();
        break;
      case 7:
        printCommand();
        break;
      case 9:
        unload();
        break;
      default:
        break;
    }
  });
}

void frmZQ一覧表::FGrid_RowColChange() {
  const int row = FGrid->row();
  if (row < 1 || row >= FGrid->rows() || !FGrid->selectionModel()->isRowSelected(row)) {
    SelRow = 0;
    SelID = 0;
    return;
  }
  SelRow = row;
  SelID = ZQ一覧表::cellNumber(FGrid->text(row, ZQ一覧表::kIdCol));
}

void frmZQ一覧表::clearCurrent() {
  // Through the view, so that taking the focus does not make a cell
  // current on its own either.
  FGrid->setCurrentIndex(QModelIndex());
  FGrid->clearSelection();
  FGrid_RowColChange();
}

void frmZQ一覧表::sortCommand(bool descending) {
  // The current row stays on its estimate through the sort.
  const int col = FGrid->col() >= 0 ? FGrid->col() : ZQ一覧表::kIdCol;
  ZQ一覧表::sortList(*FGrid->model(), col, descending);
  lastSort_ = {col, descending};
  FGrid_RowColChange();
  FGrid->setFocus();
}

void frmZQ一覧表::deleteCommand() {
  if (SelID <= 0) {
    ui::msgBox(noSelection(), ui::vbOKOnly + ui::vbCritical);
    return;
  }
  // The question names the estimate's number (管理番号), whatever row it
  // stands in after a sort.
  const QString ask =
      QString::number(SelID) + QStringLiteral(" 番のデータを削除します。") + QStringLiteral("\r\n") +
      QStringLiteral("削除した場合復帰できませんが、よろしいですか？") + QStringLiteral("\r\n") +
      QStringLiteral("削除する場合は「はい」を、処理を取り消しの場合は「いいえ」を押してください。");
  if (ui::msgBox(ask, ui::vbYesNo + ui::vbExclamation) != ui::vbYes) return;
  if (!ZQ一覧表::pf_伝票Del(SelID)) return;
  // Read again in number order; the sort is gone and nothing is selected.
  reload();
}

void frmZQ一覧表::reload() {
  ZQ一覧表::FGridSettei(*FGrid);
  ZQ一覧表::pf_伝票Set(*FGrid->model());
  lastSort_ = {};
  clearCurrent();
}

void frmZQ一覧表::openCommand() {
  if (SelID <= 0) {
    ui::msgBox(noSelection(), ui::vbOKOnly + ui::vbCritical);
    return;
  }
  const int32_t id = SelID;
  const int col = FGrid->col();
  QPointer<frmZQ2> sheet = forms::FormInstance<frmZQ2>::instance();
  sheet->ACwId = id;
  sheet->showModal();
  if (!sheet || !sheet->hasSaved() || isUnloaded()) return;
  // What was saved shows at once: the list is read again, sorted as it was,
  // with the estimate still selected.
  const Sort sort = lastSort_;
  reload();
  if (sort.col >= 0) {
    ZQ一覧表::sortList(*FGrid->model(), sort.col, sort.descending);
    lastSort_ = sort;
  }
  const int row = FGrid->model()->findRow(ZQ一覧表::kIdCol, QString::number(id), 1);
  if (row > 0) FGrid->setCurrent(row, col >= 0 ? col : 0);
  FGrid->setFocus();
}

void frmZQ一覧表::printCommand() {
  if (!ListHandOff::writeAll(*FGrid->model())) return;
  ListHandOff::showPrintAll();
}
