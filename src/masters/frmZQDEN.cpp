/*
 * Shows the car names of MD_車名 as a tree beside an editable item grid, and exports a hidden work
 * grid to a spreadsheet or a comma-separated text file. The constructor lays out the controls and
 * wires the buttons, the tree and the grid. formLoad then draws the node pictures, fills the tree,
 * attaches the input-method control to the item grid and sets the grid's header row. A tree click
 * keeps the node's key and text in NodeKey and NodeText and, for car-name nodes, passes the number
 * from the key to LoadBunruiData. ItemDelegate gives the grid its tick-box first column and its
 * number formatting, and eventFilter adds a row when Down is pressed on the last row.
 */
#include "masters/frmZQDEN.h"

#include "masters/ModuleCSV.h"
#include "masters/ModuleExcel.h"
#include "platform/database.h"
#include "platform/formkit.h"
#include "platform/guard.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"
#include "platform/twips.h"
#include "platform/vb.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// The node pictures, drawn here rather than shipped as files: a closed
// folder, an open folder and a leaf page.
QPixmap nodePicture(const QString& kind) {
  // The pixmap starts transparent, so only the drawn shapes show over the tree's background.
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(120, 90, 20), 1));
  // Any kind other than "leaf" gets the folder: "open" adds the lighter front flap, and "closed"
  // stays the plain folder.
  if (kind == "leaf") {
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::darkGray, 1));
    p.drawRect(3, 1, 10, 14);
    // Three text lines are drawn on the page, at y = 5, 8 and 11.
    for (int y = 5; y <= 11; y += 3) p.drawLine(5, y, 11, y);
  } else {
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(1, 3, 6, 3);   // the tab
    p.drawRect(1, 5, 14, 9);  // the folder
    if (kind == "open") {
      p.setBrush(QColor(252, 228, 140));
      const QPointF flap[4] = {{3, 8}, {16, 8}, {14, 14}, {1, 14}};
      p.drawPolygon(flap, 4);
    }
  }
  return pm;
}

// One column of the item grid: its header text, its width, and whether Japanese input is switched
// on when a cell in it becomes current.
struct Column {
  const char* heading;
  int width;
  bool imeOn;
};
// GdSettei and the currentChanged handler both index this table by grid column, so the grid must
// keep exactly these nine columns.
const Column kItemColumns[9] = {{"削除", 800, false},  {"品目名称", 2500, true}, {"規格仕様", 2200, true},
                                {"単位", 1000, true},  {"単価", 1200, false},    {"税区分", 800, false},
                                {"原価", 1500, false}, {"摘要", 2500, true},     {"ID", 6, false}};

// The item grid's cell types: column 0 a check box ("True" when ticked,
// toggled by a click or the space bar), the amount columns shown through
// "##,###,###".
class ItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  static bool isCheckColumn(const QModelIndex& i) { return i.column() == 0; }
  static bool isAmountColumn(const QModelIndex& i) {
    return i.column() == 4 || i.column() == 6 || i.column() == 7;
  }

  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
    QStyledItemDelegate::initStyleOption(o, i);
    if (isCheckColumn(i)) {
      o->features |= QStyleOptionViewItem::HasCheckIndicator;
      // Any text other than "True", including an empty cell, shows as unticked; the text is
      // cleared so only the box is drawn.
      o->checkState = i.data().toString() == QLatin1String("True") ? Qt::Checked : Qt::Unchecked;
      o->text.clear();
    } else if (isAmountColumn(i)) {
      const QString t = i.data().toString();
      // Only numeric text is reformatted, so "1234567" shows as "1,234,567"; other text is shown
      // unchanged but is still right-aligned.
      if (vb::IsNumeric(t)) o->text = vb::Format(vb::Val(t), QStringLiteral("##,###,###"));
      o->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
  }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    // With no editor, a double-click or typing never opens a text box in this column; editorEvent
    // does the toggling instead.
    if (isCheckColumn(i)) return nullptr;  // ticked, not typed
    return QStyledItemDelegate::createEditor(parent, o, i);
  }

  bool editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& o,
                   const QModelIndex& i) override {
    // A cell without the editable flag passes the event on unchanged, so its tick cannot be
    // toggled.
    if (isCheckColumn(i) && (i.flags() & Qt::ItemIsEditable)) {
      const bool click =
          e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton;
      const bool space = e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space;
      if (click || space) {
        const bool on = i.data().toString() == QLatin1String("True");
        // The new value is stored as text, and returning true stops the base class from handling
        // the same click or key again.
        m->setData(i, on ? QStringLiteral("False") : QStringLiteral("True"), Qt::EditRole);
        return true;
      }
    }
    return QStyledItemDelegate::editorEvent(e, m, o, i);
  }
};

}  // namespace

frmZQDEN::frmZQDEN(QWidget* parent) : forms::Form(parent) {
  setObjectName("frmZQDEN");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
  setWindowTitle(QStringLiteral("ZQ見積一覧"));
  twips::resizeClient(this, 14400, 8400);

  picTitles = new QFrame(this);
  picTitles->setObjectName("picTitles");
  twips::place(picTitles, 0, 0, 14400, 600);
  Command1 = formkit::button(picTitles, "Command1", QStringLiteral("保存"), {120, 90, 1200, 420});
  vsFwork = formkit::grid(picTitles, "vsFwork", QStringLiteral("作業用"), {1440, 60, 600, 480});
  // The work grid is 50 rows by 10 columns, with one fixed row and one fixed column. The exports
  // read this grid's model, columns and rows, not the item grid's.
  vsFwork->model()->setSize(50, 10);
  vsFwork->model()->setFixedRows(1);
  vsFwork->model()->setFixedCols(1);
  vsFwork->hide();  // a work area, not for the user

  lblTitle[0] = new ctl::PlainLabel(QStringLiteral(" ﾂﾘｰ ﾋﾞｭｰ:"), this);
  lblTitle[0]->setObjectName("lblTitle_0");
  twips::place(lblTitle[0], 120, 660, 3600, 300);

  tvTreeView = new QTreeWidget(this);
  tvTreeView->setObjectName("tvTreeView");
  tvTreeView->setAccessibleName(QStringLiteral("車名"));
  tvTreeView->setHeaderHidden(true);
  twips::place(tvTreeView, 120, 1000, 3600, 6600);

  Frame1 = new ctl::Frame3D(this);
  Frame1->setObjectName("Frame1");
  twips::place(Frame1, 3840, 660, 10440, 5100);
  vsF = formkit::grid(Frame1, "vsF", QStringLiteral("商品"), {90, 120, 10260, 4860});
  vsF->setSelectRows(false);
  // Key presses on the item grid reach eventFilter below before the grid handles them.
  vsF->installEventFilter(this);
  vsF->setItemDelegate(new ItemDelegate(vsF));

  Frame3 = new ctl::Frame3D(this);
  Frame3->setObjectName("Frame3");
  twips::place(Frame3, 3840, 5820, 6000, 1200);
  ImFrame3D1 = new ctl::Frame3D(Frame3);
  ImFrame3D1->setObjectName("ImFrame3D1");
  ImFrame3D1->setCaption(QStringLiteral("分類名称の追加編集"));
  twips::place(ImFrame3D1, 120, 120, 2000, 330);
  Text1 = new QLineEdit(Frame3);
  Text1->setObjectName("Text1");
  Text1->setAccessibleName(QStringLiteral("分類名称の追加編集"));
  ImFrame3D1->captionLabel()->setBuddy(Text1);
  twips::place(Text1, 2160, 120, 3700, 330);
  Command4 = formkit::button(Frame3, "Command4", QStringLiteral("新規追加"), {2160, 600, 1300, 420});
  Command5 = formkit::button(Frame3, "Command5", QStringLiteral("削除"), {3600, 600, 1300, 420});

  Frame2 = new ctl::Frame3D(this);
  Frame2->setObjectName("Frame2");
  twips::place(Frame2, 9960, 5820, 4320, 1800);
  Command7 = formkit::button(Frame2, "Command7", QStringLiteral("CSVエクスポート"), {120, 120, 2000, 420});
  Command7->setToolTip(QStringLiteral("カンマ区切りのテキストファイルに書出しします"));
  Command6 = formkit::button(Frame2, "Command6", QStringLiteral("Excelエクスポート"), {2200, 120, 2000, 420});
  Command2 = formkit::button(Frame2, "Command2", QStringLiteral("商品マスター更新"), {120, 660, 2000, 420});
  Command3 = formkit::button(Frame2, "Command3", QStringLiteral("終了"), {2200, 1200, 2000, 420});

  sbStatusBar = new QStatusBar(this);
  sbStatusBar->setObjectName("sbStatusBar");
  sbStatusBar->setSizeGripEnabled(false);
  twips::place(sbStatusBar, 0, 8040, 14400, 360);

  connect(tvTreeView, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* node, int) { tvTreeView_NodeClick(node); });
  connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
  connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { unload(); });
  // The input method follows the column about to be edited.
  connect(vsF->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& cur) {
    // The column check keeps the lookup inside the nine-entry kItemColumns table.
    if (cur.isValid() && cur.column() < 9) ImeCtl.ImeOpen(kItemColumns[cur.column()].imeOn);
  });
}

void frmZQDEN::formLoad() {
  lblTitle[0]->setText(QString());
  TreeSettei();
  ImeCtl.AttachHwnd(vsF);
  GdSettei();
  // first is a variable because LoadBunruiData takes a non-const reference, which a literal 1
  // cannot bind to.
  int32_t first = 1;
  LoadBunruiData(first);
}

void frmZQDEN::TreeSettei() {
  // The pictures are drawn again on each call and stored under the names that the nodes below look
  // up.
  for (const char* kind : {"leaf", "open", "closed"}) imlNodeImage[kind] = nodePicture(kind);
  tvTreeView->clear();
  auto* root = new QTreeWidgetItem(tvTreeView);
  // The key "Root" contains no "M" and the root has no text, so clicking it only clears the title
  // label and Text1.
  root->setData(0, kKeyRole, QStringLiteral("Root"));
  root->setIcon(0, imlNodeImage["open"]);
  root->setExpanded(true);
  // A database or table that cannot be read: one message, the root alone.
  ui::guarded("TreeSettei", [&] {
    db::Database d(progdir::path("Tovra.db"));
    db::Statement st = d.prepare("SELECT * FROM \"MD_車名\" ORDER BY rowid");
    int n = 0;
    while (st.step()) {
      const vb::Variant id = st.value(QStringLiteral("ID"));
      if (id.isNull()) continue;  // no key without an identifier
      ++n;
      auto* node = new QTreeWidgetItem(root);
      // n counts only rows that have an ID, so the suffix keeps keys distinct even when an ID
      // repeats: the third such row, with ID 7, gets "M7_3".
      node->setData(0, kKeyRole, QStringLiteral("M%1_%2").arg(id.toText()).arg(n));
      node->setText(0, st.value(QStringLiteral("車名")).toText());
      node->setIcon(0, imlNodeImage["closed"]);
    }
  });
  root->setExpanded(true);
}

void frmZQDEN::GdSettei() {
  grid::GridModel* m = vsF->model();
  // Redraw stays off while the grid is resized, cleared and given its headers, and is turned back
  // on before the widths are set.
  m->setRedraw(false);
  // Two rows: the fixed header row 0 and one empty row for input.
  m->setSize(2, 9);
  m->clear();
  // With no fixed column, column 0 (the tick box) is editable like the rest.
  m->setFixedCols(0);
  m->setFixedRows(1);
  m->setEditable(true);
  for (int c = 0; c < 9; ++c) m->setText(0, c, QString::fromUtf8(kItemColumns[c].heading));
  m->setRedraw(true);
  for (int c = 0; c < 9; ++c) vsF->setColWidth(c, kItemColumns[c].width);
}

void frmZQDEN::LoadARyoriData() {
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void frmZQDEN::StrToLst(const QString&, QWidget*) {}

void frmZQDEN::LoadBunruiData(int32_t&) {}

// mid(1) drops the first character and Val reads the leading number, stopping at "_"; "Root"
// leaves "oot" and so gives 0.
int32_t frmZQDEN::keyId(const QString& key) { return vb::CLng(vb::Val(key.mid(1))); }

void frmZQDEN::tvTreeView_NodeClick(QTreeWidgetItem* node) {
  // Any failure here ends the click silently.
  try {
    if (!node) return;
    // The key and text are stored before the checks below, so they always hold the last node
    // clicked, even when nothing is loaded.
    NodeKey = node->data(0, kKeyRole).toString();
    NodeText = node->text(0);
    lblTitle[0]->setText(NodeText);
    Text1->setText(NodeText);
    if (NodeText.isEmpty()) return;
    if (NodeKey.contains('M')) {
      BunruiID = keyId(NodeKey);
      LoadBunruiData(BunruiID);
    }
  } catch (...) {
  }
}

void frmZQDEN::Command6_Click() {
  ui::guarded("Command6_Click", [&] {
    const QString q = QStringLiteral(
        "エクセルファイルに書き出す場合\r\n"
        "MicroSoft Excel　がインストールされていなければ処理ができません！\r\n"
        "インストールされていない場合システムが異常終了する可能性があります！\r\n"
        "エクセルに書出しますか？");
    // Any answer but Yes ends the command before the exporter runs.
    if (ui::msgBox(q, ui::vbYesNo + ui::vbExclamation) != ui::vbYes) return;
    // The exporter gets this form as its parent and the work grid's full size. Only Written and
    // Failed bring a message; any other result shows none.
    const gridexport::Outcome o =
        ModuleExcel::puf_ExcelWrite(this, *vsFwork->model(), vsFwork->cols(), vsFwork->rows());
    if (o.result == gridexport::Result::Written)
      ui::msgBox(QStringLiteral("エクセルへのデータの書出しが終了しました！"), ui::vbInformation);
    else if (o.result == gridexport::Result::Failed)
      ui::msgBox(QStringLiteral("エクセルへのデータの書出しに失敗しました！\r\n") + o.error,
                 ui::vbExclamation);
  });
}

void frmZQDEN::Command7_Click() {
  ui::guarded("Command7_Click", [&] {
    // As with the spreadsheet export, only Written and Failed bring a message, and on failure the
    // outcome's error text follows the line.
    const gridexport::Outcome o =
        ModuleCSV::puf_CSVWrite(this, *vsFwork->model(), vsFwork->cols(), vsFwork->rows());
    if (o.result == gridexport::Result::Written)
      ui::msgBox(QStringLiteral("CSVデータの書出しが終了しました！"), ui::vbInformation);
    else if (o.result == gridexport::Result::Failed)
      ui::msgBox(QStringLiteral("CSVデータの書出しに失敗しました！\r\n") + o.error, ui::vbExclamation);
  });
}

bool frmZQDEN::eventFilter(QObject* o, QEvent* e) {
  if (o == vsF && e->type() == QEvent::KeyPress) {
    // KeyRow records the current row on every key press in the item grid, whatever the key.
    KeyRow = vsF->row();
    // The Down key on the last row appends an empty row.
    if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Down && KeyRow + 1 > vsF->rows() - 1)
      vsF->setRows(vsF->rows() + 1);
  }
  // The key is not consumed, so after a row is added the grid still handles Down itself. For
  // example, with the header and one input row (2 rows), Down on row 1 makes the grid 3 rows.
  return forms::Form::eventFilter(o, e);
}
