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
#include <QKeyEvent>
#include <QPersistentModelIndex>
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

const char* const kCaptions[10] = {"F1：降順ｿｰﾄ", "F2：昇順ｿｰﾄ", "F3：削除", "F4：伝票修正", "", "",
                                   "",            "F8：台帳印刷", "",         "F10：終了"};

QString noSelection() { return QStringLiteral("データが選択されていません！"); }

}  // namespace

frmZQ一覧表::frmZQ一覧表(QWidget* parent) : forms::Form(parent) {
  setObjectName("frmZQ一覧表");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMinimizeButtonHint);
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
    if (b->text().isEmpty()) b->setAccessibleName(QStringLiteral("F%1").arg(i + 1));
    b->setAutoDefault(false);
    twips::place(b, 60 + 1410 * i, 60, 1395, 435);
    QObject::connect(b, &QPushButton::clicked, this, [this, i] { cmdFkey_Click(i); });
    cmdFkey[i] = b;
  }

  QObject::connect(FGrid, &QAbstractItemView::clicked, this, [this] {
    ui::guarded("FGrid_Click", [this] { FGrid_Click(); });
  });
  // The form sees every key before the control that has the focus.
  qApp->installEventFilter(this);
}

frmZQ一覧表::~frmZQ一覧表() { qApp->removeEventFilter(this); }

void frmZQ一覧表::formLoad() {
  ui::guarded("Form_Load", [this] {
    ZQ一覧表::FGridSettei(*FGrid);
    ZQ一覧表::pf_伝票Set(*FGrid->model());
  });
  SelRow = 0;
  SelID = 0;
}

bool frmZQ一覧表::formUnload() {
  // The main menu comes back, loaded anew.
  forms::FormInstance<frmZQ見積Menu>::instance()->showModeless();
  return true;
}

bool frmZQ一覧表::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyRelease && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this)
    lastKey_ = nullptr;
  if (e->type() != QEvent::KeyPress || !watched->isWidgetType() || isUnloaded())
    return forms::Form::eventFilter(watched, e);
  auto* w = static_cast<QWidget*>(watched);
  if (w->window() != this) return forms::Form::eventFilter(watched, e);
  // A key goes first to the focused control (to the window when nothing
  // has the focus), then up to the parents that do not take it: the form
  // looks at it once, at its first receiver.
  if (e == lastKey_ && lastReceiver_ && w->isAncestorOf(lastReceiver_)) return false;
  lastKey_ = e;
  lastReceiver_ = w;

  const int key = static_cast<QKeyEvent*>(e)->key();
  const int keyCode = key >= Qt::Key_F1 && key <= Qt::Key_F24 ? 112 + (key - Qt::Key_F1)
                      : key == Qt::Key_Up                     ? 38
                      : key == Qt::Key_Down                   ? 40
                                                              : 0;
  QPointer<QWidget> receiver(w);
  Form_KeyDown(keyCode);
  if (receiver && receiver == FGrid && !isUnloaded())
    ui::guarded("FGrid_KeyDown", [&] { FGrid_KeyDown(keyCode); });
  // The key still reaches the focused control, unless it has gone.
  return !receiver;
}

void frmZQ一覧表::Form_KeyDown(int keyCode) {
  if (keyCode >= 112 && keyCode <= 121) cmdFkey_Click(keyCode - 112);
}

void frmZQ一覧表::cmdFkey_Click(int Index) {
  ui::guarded("cmdFkey_Click", [&] {
    switch (Index) {
      case 0: sortCommand(true); break;
      case 1: sortCommand(false); break;
      case 2: deleteCommand(); break;
      case 3: openCommand(); break;
      case 7: printCommand(); break;
      case 9: unload(); break;
      default: break;
    }
  });
}

void frmZQ一覧表::FGrid_Click() {
  const int row = FGrid->row();
  if (row <= 0) return;
  SelRow = row;
  SelID = ZQ一覧表::cellNumber(FGrid->text(row, ZQ一覧表::kIdCol));
}

void frmZQ一覧表::FGrid_KeyDown(int keyCode) {
  const int row = FGrid->row();
  if (keyCode == 38 && row > 1) {
    SelRow = row - 1;
  } else if (keyCode == 40 && row >= 0 && row < FGrid->rows() - 1) {
    SelRow = row + 1;
  } else {
    return;
  }
  SelID = ZQ一覧表::cellNumber(FGrid->text(SelRow, ZQ一覧表::kIdCol));
}

void frmZQ一覧表::sortCommand(bool descending) {
  // The selection follows its estimate to the row where it now stands.
  QPersistentModelIndex selected;
  if (SelID > 0 && SelRow > 0 && SelRow < FGrid->rows())
    selected = FGrid->model()->index(SelRow, ZQ一覧表::kIdCol);
  const int col = FGrid->col() >= 0 ? FGrid->col() : ZQ一覧表::kIdCol;
  ZQ一覧表::sortList(*FGrid->model(), col, descending);
  if (selected.isValid()) SelRow = selected.row();
  FGrid->setFocus();
}

void frmZQ一覧表::deleteCommand() {
  if (SelID <= 0) {
    ui::msgBox(noSelection(), ui::vbOKOnly + ui::vbCritical);
    return;
  }
  const QString ask = QString::number(SelRow) + QStringLiteral(" 番のデータを削除します。") +
                      QStringLiteral("\r\n") +
                      QStringLiteral("削除した場合復帰できませんが、よろしいですか？") +
                      QStringLiteral("\r\n") +
                      QStringLiteral("削除する場合は「はい」を、処理を取り消しの場合は「いいえ」を押してください。");
  if (ui::msgBox(ask, ui::vbYesNo + ui::vbExclamation) != ui::vbYes) return;
  if (!ZQ一覧表::pf_伝票Del(SelID)) return;
  SelRow = 0;
  SelID = 0;
  reload();
}

void frmZQ一覧表::reload() {
  ZQ一覧表::FGridSettei(*FGrid);
  ZQ一覧表::pf_伝票Set(*FGrid->model());
}

void frmZQ一覧表::openCommand() {
  if (SelID <= 0) {
    ui::msgBox(noSelection(), ui::vbOKOnly + ui::vbCritical);
    return;
  }
  frmZQ2* sheet = forms::FormInstance<frmZQ2>::instance();
  sheet->ACwId = SelID;
  sheet->showModal();
}

void frmZQ一覧表::printCommand() {
  if (!ListHandOff::writeAll(*FGrid->model())) return;
  ListHandOff::showPrintAll();
}
