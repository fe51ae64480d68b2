#include "masters/frm装備選択.h"

#include "platform/database.h"
#include "platform/guard.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"
#include "platform/twips.h"
#include "platform/vb.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QRegularExpression>
#include <algorithm>

namespace {

struct ListDef {
  const char* table;
  const char* frame;
  const char* heading;
  const char* select;  // the read: equipment by ID, options in stored order
  const char* proc;    // names the read in its error message
};
const ListDef kLists[2] = {
    {"M_装備品", "標準装備・付属品", "装備品名", "SELECT * FROM \"M_装備品\" ORDER BY ID", "Ps_Set装備品"},
    {"M_ｵﾌﾟｼｮﾝ", "仕様・オプション", "付属・オプション名", "SELECT * FROM \"M_ｵﾌﾟｼｮﾝ\" ORDER BY rowid",
     "P_Setオプション"},
};

const char* const kNotice =
    "＊注意：すでに在庫車両等のデータで、装備品・オプション品を登録済の場合、項目名称や表示位置を変更"
    "した場合には在庫データを修正する必要があります。";

const char* const kPanelCaptions[7] = {"行挿入",   "行削除",         "切り取り", "コピー",
                                       "貼りつけ", "メニューを消す", "行追加"};

}  // namespace

frm装備選択::frm装備選択(QWidget* parent) : forms::Form(parent) {
  setObjectName("frm装備選択");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("装備・付属品・仕様の設定"));
  twips::resizeClient(this, 9000, 7000);

  for (int i = 0; i < 2; ++i) {
    ImFrame3D1[i] = new ctl::Frame3D(this);
    ImFrame3D1[i]->setObjectName(QStringLiteral("ImFrame3D1_%1").arg(i));
    ImFrame3D1[i]->setCaption(QString::fromUtf8(kLists[i].frame));
    // The title in the strip above the grid.
    ImFrame3D1[i]->captionLabel()->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ImFrame3D1[i]->captionLabel()->setContentsMargins(0, 4, 0, 0);
    twips::place(ImFrame3D1[i], 120 + i * 3000, 120, 2900, 5300);

    grid::Grid* g = new grid::Grid(ImFrame3D1[i]);
    g->setObjectName(QStringLiteral("vsF_%1").arg(i));
    g->setAccessibleName(QString::fromUtf8(kLists[i].frame));
    g->model()->setEditable(true);
    g->setSelectRows(false);
    g->setSelectionMode(QAbstractItemView::ContiguousSelection);
    twips::place(g, 90, 360, 2720, 4850);
    g->installEventFilter(this);
    g->viewport()->installEventFilter(this);
    vsF[i] = g;
    connect(g->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, i](const QModelIndex& cur) {
              if (cur.isValid()) CurRow[i] = cur.row();
            });

    Command1[i] = new QPushButton(QStringLiteral("更新"), this);
    Command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
    Command1[i]->setAccessibleName(QString::fromUtf8(kLists[i].frame) + " 更新");
    twips::place(Command1[i], 1700 + i * 3000, 5500, 1300, 420);
    connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
  }

  SSPanel2 = new ctl::Panel3D(this);
  SSPanel2->setObjectName("SSPanel2");
  twips::place(SSPanel2, 6240, 120, 2640, 3600);
  for (int k = 0; k < 7; ++k) {
    // The panel's order on screen: insert, add, delete, cut, copy, paste, hide.
    static const int slot[7] = {0, 2, 3, 4, 5, 6, 1};
    Command4[k] = new QPushButton(QString::fromUtf8(kPanelCaptions[k]), SSPanel2);
    Command4[k]->setObjectName(QStringLiteral("Command4_%1").arg(k));
    twips::place(Command4[k], 180, 150 + slot[k] * 480, 2280, 420);
    connect(Command4[k], &QPushButton::clicked, this, [this, k] { Command4_Click(k); });
  }
  // Tab walks the panel's buttons from top to bottom.
  for (int s = 0; s + 1 < 7; ++s) {
    static const int bySlot[7] = {0, 6, 1, 2, 3, 4, 5};
    setTabOrder(Command4[bySlot[s]], Command4[bySlot[s + 1]]);
  }

  Label1 = new ctl::PlainLabel(QString::fromUtf8(kNotice), this);
  Label1->setObjectName("Label1");
  Label1->setWordWrap(true);
  twips::place(Label1, 6240, 3840, 2640, 1560);

  Command2 = new QPushButton(QStringLiteral("終了"), this);
  Command2->setObjectName("Command2");
  twips::place(Command2, 7500, 6300, 1300, 450);
  connect(Command2, &QPushButton::clicked, this, [this] { closeAsking(hasUnsavedChanges()); });
}

void frm装備選択::formLoad() {
  CurGrid = 0;
  // A list that cannot be read: one message naming it, and the form does not open.
  if (!ui::guarded("Ps_Set装備品", [&] { Ps_Set装備品(); }) ||
      !ui::guarded("P_Setオプション", [&] { P_Setオプション(); })) {
    unload();
    return;
  }
  for (int i = 0; i < 2; ++i) ime[i].AttachHwnd(vsF[i]);
  CurRow = {1, 1};
  // From here on a list whose "更新" would write other rows than were read
  // is unsaved work.
  for (int i = 0; i < 2; ++i) kept_[static_cast<size_t>(i)] = toSave(i);
}

bool frm装備選択::hasUnsavedChanges() const {
  if (!isFormLoaded() || isUnloaded()) return false;
  for (int i = 0; i < 2; ++i)
    if (toSave(i) != kept_[static_cast<size_t>(i)]) return true;
  return false;
}

void frm装備選択::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    e->accept();
    closeAsking(hasUnsavedChanges());
    return;
  }
  forms::Form::keyPressEvent(e);
}

void frm装備選択::closeEvent(QCloseEvent* e) {
  if (keepOpenOnClose([this] { return hasUnsavedChanges(); })) {
    e->ignore();
    return;
  }
  forms::Form::closeEvent(e);
}

void frm装備選択::Ps_Set装備品() { fillGrid(0); }
void frm装備選択::P_Setオプション() { fillGrid(1); }

void frm装備選択::fillGrid(int index) {
  grid::GridModel* m = vsF[index]->model();
  m->setRedraw(false);
  m->setSize(2, 2);
  m->clear();
  m->setFixedRows(1);
  m->setFixedCols(1);
  m->setText(0, 0, QStringLiteral("No"));
  m->setText(0, 1, QString::fromUtf8(kLists[index].heading));
  // The layout is set whatever the read gives; the rows read so far stay.
  struct Finish {
    grid::Grid* g;
    ~Finish() {
      g->model()->setRedraw(true);
      g->setColWidth(0, 600);
      g->setColWidth(1, 2000);
    }
  } finish{vsF[index]};
  db::Database d(progdir::path("Tovra.db"));
  db::Statement st = d.prepare(QString::fromUtf8(kLists[index].select));
  int i = 1;
  while (st.step()) {
    const vb::Variant name = st.value(QStringLiteral("品名"));
    if (name.isNull()) continue;
    if (i > m->rows() - 1) m->setRows(i + 1);
    m->setText(i, 0, QString::number(i));
    m->setText(i, 1, vb::Trim(name.toText()));
    ++i;
  }
}

std::vector<frm装備選択::Entry> frm装備選択::entriesToSave(const grid::GridModel& g, bool skipEmpty) {
  std::vector<Entry> out;
  const int last = g.rows() - 1;
  for (int r = 1; r <= last; ++r) {
    const QString name = g.text(r, 1);
    if (skipEmpty && name.isEmpty()) continue;  // a blank-only name is not empty
    out.push_back({r, vb::Trim(name)});
  }
  return out;
}

void frm装備選択::replaceList(const QString& table, const std::vector<Entry>& entries) {
  db::Database d(progdir::path("Tovra.db"));
  db::Transaction t(d);
  d.exec(QStringLiteral("DELETE FROM \"%1\"").arg(table));
  const QString insert = QStringLiteral("INSERT INTO \"%1\" (\"ID\", \"品名\") VALUES (?, ?)").arg(table);
  for (const Entry& e : entries) d.exec(insert, {e.id, e.name});
  t.commit();
}

void frm装備選択::Command1_Click(int index) {
  std::vector<Entry> written;
  const bool ok = ui::guarded(index == 0 ? "P_Add装備品" : "P_Addｵﾌﾟｼｮﾝ", [&] {
    written = toSave(index);
    replaceList(QString::fromUtf8(kLists[index].table), written);
  });
  if (ok) {
    kept_[static_cast<size_t>(index)] = std::move(written);
    ui::msgBox(QStringLiteral("更新が終わりました"), ui::vbInformation);
  }
}

void frm装備選択::Command4_Click(int index) {
  ui::guarded("Command4_Click", [&] {
    switch (index) {
      case 0:
        P_RowIns(CurGrid);
        break;
      case 1:
        P_RowDel(CurGrid);
        break;
      case 2:
        P_Cut(CurGrid);
        break;
      case 3:
        P_Copy(CurGrid);
        break;
      case 4:
        P_Paste(CurGrid);
        break;
      case 5:
        SSPanel2->hide();
        break;
      case 6:
        P_RowAdd(CurGrid);
        break;
      default:
        break;
    }
  });
}

frm装備選択::Range frm装備選択::selection(int index) const {
  const grid::Grid* g = vsF[index];
  Range r;
  const int lastRow = g->rows() - 1, lastCol = g->cols() - 1;
  if (lastRow < 1 || lastCol < 1) return r;
  const QModelIndex cur = g->currentIndex();
  if (!cur.isValid()) return r;
  int r1 = cur.row(), r2 = cur.row(), c1 = cur.column(), c2 = cur.column();
  for (const QModelIndex& i : g->selectionModel()->selectedIndexes()) {
    r1 = std::min(r1, i.row());
    r2 = std::max(r2, i.row());
    c1 = std::min(c1, i.column());
    c2 = std::max(c2, i.column());
  }
  r.row1 = std::max(r1, 1);
  r.row2 = std::min(r2, lastRow);
  r.col1 = std::max(c1, 1);
  r.col2 = std::min(c2, lastCol);
  return r;
}

QString frm装備選択::clipText(int index, const char* rowEnd, bool empty) {
  grid::GridModel* m = vsF[index]->model();
  const Range s = selection(index);
  QString out;
  for (int r = s.row1; r <= s.row2; ++r) {
    for (int c = s.col1; c <= s.col2; ++c) {
      if (c > s.col1) out += '\t';
      out += m->text(r, c);
      if (empty) m->setText(r, c, QString());
    }
    out += QLatin1String(rowEnd);
  }
  return out;
}

void frm装備選択::P_Copy(int index) {
  if (!selection(index).empty()) QApplication::clipboard()->setText(clipText(index, "\r\n", false));
  vsF[index]->setFocus();
}

void frm装備選択::P_Cut(int index) {
  if (!selection(index).empty()) QApplication::clipboard()->setText(clipText(index, "\r", true));
  vsF[index]->setFocus();
}

void frm装備選択::P_Paste(int index) {
  const Range s = selection(index);
  if (!s.empty()) {
    grid::GridModel* m = vsF[index]->model();
    // TAB between cells, a line break (CR LF, CR or LF) between rows; one
    // line break at the end closes the last row.
    QString text = QApplication::clipboard()->text();
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
    // The text fills the selected range and nothing else: one cell selected
    // takes the first field of the first line, a selection of several rows
    // as many lines as it has rows. A name's row is its stored identifier,
    // so a paste never runs on into the rows below.
    for (int k = 0; k < lines.size() && s.row1 + k <= s.row2; ++k) {
      const QStringList cells = lines[k].split('\t');
      for (int j = 0; j < cells.size() && s.col1 + j <= s.col2; ++j)
        m->setText(s.row1 + k, s.col1 + j, cells[j]);
    }
  }
  vsF[index]->setFocus();
}

void frm装備選択::P_RowDel(int index) {
  const Range s = selection(index);
  if (!s.empty() && ui::msgBox(QStringLiteral("削除してもよろしいですか！？"),
                               ui::vbYesNo + ui::vbExclamation) == ui::vbYes) {
    grid::GridModel* m = vsF[index]->model();
    m->setRedraw(false);
    for (int r = s.row2; r >= s.row1; --r) m->removeRow(r);
    m->setRedraw(true);
  }
  vsF[index]->setFocus();
}

void frm装備選択::insertEmptyRow(int index, int at) {
  grid::GridModel* m = vsF[index]->model();
  m->setRows(m->rows() + 1);
  for (int r = m->rows() - 1; r > at; --r)
    for (int c = 0; c < m->cols(); ++c) m->setText(r, c, m->text(r - 1, c));
  for (int c = 0; c < m->cols(); ++c) m->setText(at, c, QString());
}

void frm装備選択::P_RowIns(int index) {
  const Range s = selection(index);
  if (!s.empty()) {
    grid::GridModel* m = vsF[index]->model();
    m->setRedraw(false);
    for (int p = s.row1; p <= s.row2; ++p) insertEmptyRow(index, p);
    m->setRedraw(true);
    P_Renumber();
  }
  vsF[index]->setFocus();
}

void frm装備選択::P_RowAdd(int index) {
  grid::GridModel* m = vsF[index]->model();
  m->setRows(m->rows() + 1);
  P_Renumber();
  vsF[index]->setFocus();
}

void frm装備選択::P_Renumber() {
  grid::GridModel* m = vsF[CurGrid]->model();
  for (int r = 1; r <= m->rows() - 1; ++r) m->setText(r, 0, QString::number(r));
}

bool frm装備選択::eventFilter(QObject* o, QEvent* e) {
  // A grid becomes the one the commands act on when the user works in it: a
  // click, a key that moves its cell or edits it. The focus only passing
  // through it on the way to the buttons (Tab) leaves the current grid.
  for (int i = 0; i < 2; ++i) {
    const auto index = static_cast<int16_t>(i);
    if (o == vsF[i]->viewport() && e->type() == QEvent::MouseButtonPress) {
      CurGrid = index;
      continue;
    }
    if (o != vsF[i]) continue;
    if (e->type() == QEvent::FocusIn) {
      CurRow[i] = vsF[i]->row();
      if (static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason) CurGrid = index;
      for (auto& c : ime) c.ImeOpen(true);
    } else if (e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      const bool passing = key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Shift ||
                           key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta;
      if (!passing) CurGrid = index;
      if (key == Qt::Key_Down) {
        // The Down key on the last row appends a row to the grid that got
        // it; the grid then moves down.
        ui::guarded("vsF_KeyDown", [&] {
          grid::GridModel* m = vsF[i]->model();
          if (CurRow[i] >= m->rows() - 1) {
            m->setRows(m->rows() + 1);
            P_Renumber();
          }
        });
      }
    }
  }
  return forms::Form::eventFilter(o, e);
}
