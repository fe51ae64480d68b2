// The layout printer's designer: the layout grid and its commands, the
// header boxes, the company items and the opening of the form's files.
#include "printing/frmPrnZQ.h"

#include "printing/frmPrnZQ_widgets.h"
#include "platform/msgbox.h"
#include "platform/vb.h"

namespace {

using LayoutModel::LayoutCol;

// Widths of the designer's columns in twips (-1: the default width).
constexpr int kDesignerWidths[LayoutModel::kLayoutCols] = {550,  1000, 800,  600, 600,
                                                           2500, 1500, 1500, -1,  -1};

}  // namespace

// ------------------------------------------------------------ the files

bool frmPrnZQ::openFiles() {
  // Only 0 and 1 name a copy. Any other value stops the load after one message and leaves the
  // layout store as it was.
  if (OpMode != 0 && OpMode != 1) {
    ui::msgBox(QStringLiteral("印刷する控えの指定が正しくありません。"), ui::vbOKOnly + ui::vbExclamation);
    return false;
  }
  // The store of the chosen copy, kept open until the form unloads.
  m_LayoutDB = LayoutModel::LayoutDb::open(OpMode);
  return true;
}

// ------------------------------------------------------- header and names

void frmPrnZQ::pf_ShosikiNMLoad() {
  // Each name is added with its DID as item data. No item is selected, and the edit box shows the
  // first name, or stays empty when the store has none.
  ComboNM->clear();
  for (const LayoutModel::LayoutName& n : m_LayoutDB->shosikiNames()) ComboNM->addItem(n.name, n.DID);
  ComboNM->setCurrentIndex(-1);
  ComboNM->setEditText(ComboNM->count() > 0 ? ComboNM->itemText(0) : QString());
}

// When DID has no header, the boxes keep what they show. The margin bars and the saved header
// state are still set from those boxes.
void frmPrnZQ::pf_DataKihonLoad(int32_t DID) {
  const std::optional<LayoutModel::Header> h = m_LayoutDB->loadHeader(DID);
  if (h) {
    m_DID = h->DID;
    // A present value is trimmed and a missing one becomes empty. Empty values leave their box
    // untouched, but a margin that is present is always written, even when it trims to empty.
    const auto keep = [](const std::optional<QString>& v) { return v ? vb::Trim(*v) : QString(); };
    const QString nm = keep(h->NM), dbnm = keep(h->DBNM), dbdir = keep(h->DBDir), paper = keep(h->用紙),
                  houkou = keep(h->用紙方向), prn = keep(h->PrnNM);
    if (h->mUE) Text1[0]->setText(vb::Trim(*h->mUE));
    if (h->MLeft) Text1[1]->setText(vb::Trim(*h->MLeft));
    if (!nm.isEmpty()) ComboNM->setEditText(nm);
    if (!dbnm.isEmpty()) TextDBNM->setText(dbnm);
    if (!dbdir.isEmpty()) TextDBDIR->setText(dbdir);
    if (!paper.isEmpty()) TextPAPER->setEditText(paper);
    if (!houkou.isEmpty()) TextHOUKOU->setText(houkou);
    if (!prn.isEmpty()) TextPRNNM->setEditText(prn);
  }
  // Runs for both margins once the boxes are filled, whether or not a header was found.
  setMarginScroll(0);
  setMarginScroll(1);
  // Taken after every box is set, so designerUnsaved starts out false for the header.
  savedHeader_ = headerState();
}

// The printer name and the margins are trimmed; the other boxes are taken exactly as typed.
LayoutModel::HeaderBoxes frmPrnZQ::headerBoxes() const {
  LayoutModel::HeaderBoxes b;
  b.NM = ComboNM->currentText();
  b.DBNM = TextDBNM->text();
  b.DBDir = TextDBDIR->text();
  b.用紙 = TextPAPER->currentText();
  b.用紙方向 = TextHOUKOU->text();
  b.PrnNM = vb::Trim(TextPRNNM->currentText());
  b.mUE = vb::Trim(Text1[0]->text());
  b.MLeft = vb::Trim(Text1[1]->text());
  return b;
}

void frmPrnZQ::Command10_Click() {
  guarded("Command10_Click", [&] {
    m_LayoutDB->saveHeader(headerBoxes());
    // Runs only after saveHeader returns, so a save that throws out of the handler leaves the
    // edits counted as unsaved.
    savedHeader_ = headerState();
  });
}

QStringList frmPrnZQ::headerState() const {
  // The printer is chosen for each print as well (and its list is filled
  // anew when the printers change): no work of the designer's.
  const LayoutModel::HeaderBoxes b = headerBoxes();
  // The printer name is left out. The order must stay fixed, because the two states are compared
  // element by element.
  return {b.NM, b.DBNM, b.DBDir, b.用紙, b.用紙方向, b.mUE, b.MLeft};
}

QStringList frmPrnZQ::layoutState() const {
  // Empty rows at the end (one the down arrow added) hold no work.
  const grid::GridModel& m = *vsFGrid->model();
  const auto emptyRow = [&m](int r) {
    for (int c = 0; c < m.cols(); ++c)
      if (!m.view(r, c).isEmpty()) return false;
    return true;
  };
  // Trailing empty rows are dropped, but never the title row. For example, with 4 rows where rows
  // 2 and 3 are empty, only rows 0 and 1 are recorded.
  int rows = m.rows();
  while (rows > m.fixedRows() && emptyRow(rows - 1)) --rows;
  QStringList cells;
  // The column count comes first, so grids with different widths never compare equal, even when
  // their texts match.
  cells << QString::number(m.cols());
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < m.cols(); ++c) cells << m.text(r, c);
  return cells;
}

bool frmPrnZQ::designerUnsaved() const {
  // With no open store, nothing counts as unsaved, for example after openFiles failed.
  return m_LayoutDB && (layoutState() != savedLayout_ || headerState() != savedHeader_);
}

void frmPrnZQ::pf_KihonSetteiLoad() {
  const LayoutModel::UserItems items = LayoutModel::loadUserItems();
  LayoutModel::userItemsToGrid(items, *FGridKO->model());
  // Widens column 1 of the company-items grid to 4500 twips.
  FGridKO->setColWidth(1, 4500);
  // The list that the item column offers for rows of kind 5 (see vsFGrid_AfterEdit).
  m_UserItemList = LayoutModel::kUserItemList;
}

// --------------------------------------------------------- designer grid

void frmPrnZQ::pf_GridSettei() {
  grid::GridModel& m = *vsFGrid->model();
  // Resets the grid to a title row and one empty item row.
  m.clear();
  m.setSize(2, LayoutModel::kLayoutCols);
  m.setFixedRows(1);
  m.setFixedCols(0);
  {
    QPalette pal = vsFGrid->palette();
    pal.setColor(QPalette::Base, QColor(192, 255, 255));
    vsFGrid->setPalette(pal);
  }
  const auto& titles = LayoutModel::columnTitles();
  for (int c = 0; c < LayoutModel::kLayoutCols; ++c) {
    vsFGrid->setColWidth(c, kDesignerWidths[c]);
    m.setText(0, c, titles[static_cast<size_t>(c)]);
  }
  // The delegates are built on the first call only. Later calls, from cmdRead or pf_YoushiSet,
  // reuse them and just refresh their lists.
  if (!checkDelegate_) {
    const prnzq::AfterEdit after = [this](int r, int c) { vsFGrid_AfterEdit(r, c); };
    checkDelegate_ = new prnzq::CheckDelegate(vsFGrid, after);
    kindDelegate_ = new prnzq::ListDelegate(vsFGrid, after);
    itemDelegate_ = new prnzq::ListDelegate(vsFGrid, after);
    vsFGrid->setItemDelegate(new prnzq::TextDelegate(vsFGrid, after));
    vsFGrid->setItemDelegateForColumn(LayoutModel::kColCheck, checkDelegate_);
    // The model judges check cells by the same rule the column uses to paint its box.
    m.setCheckColumn(LayoutModel::kColCheck, &prnzq::CheckDelegate::isTicked);
    vsFGrid->setItemDelegateForColumn(LayoutModel::kColKind, kindDelegate_);
    vsFGrid->setItemDelegateForColumn(LayoutModel::kColItem, itemDelegate_);
  }
  kindDelegate_->setList(LayoutModel::kKindList);
  // The item column starts with the data items for every row; the list is switched only after a
  // kind is edited.
  itemDelegate_->setList(m_DataItemList);
  vsFGrid->setCurrent(-1, -1);
}

void frmPrnZQ::pf_InsatuSetteiLoad() {
  if (!m_LayoutDB) return;  // the form is closing
  const LayoutModel::Layout items = m_LayoutDB->loadItems();
  // An empty stored layout leaves the grid as it stands, but its state is still recorded as saved.
  if (!items.empty()) LayoutModel::layoutToGrid(items, *vsFGrid->model());
  savedLayout_ = layoutState();
}

bool frmPrnZQ::pf_InsatuSetteiSave() {
  const LayoutModel::Layout items = LayoutModel::layoutFromGrid(*vsFGrid->model());
  try {
    // Whether the store returns a problem or throws db::Error, the form shows a message, leaves
    // savedLayout_ unchanged and returns false.
    if (const auto bad = m_LayoutDB->saveItems(items, m_DID, 1)) {
      ui::msgBox(bad->message, ui::vbOKOnly + ui::vbExclamation);
      return false;
    }
  } catch (const db::Error& e) {
    ui::msgBox(QStringLiteral("書式を保存できませんでした。保存されている書式は変わっていません。") +
                   QStringLiteral("\r\n") + QString::fromStdString(e.what()),
               ui::vbOKOnly + ui::vbExclamation);
    return false;
  }
  savedLayout_ = layoutState();
  return true;
}

void frmPrnZQ::vsFGrid_AfterEdit(int row, int col) {
  guarded("vsFGrid_AfterEdit", [&] {
    const QString kind = vsFGrid->text(row, LayoutModel::kColKind);
    // Rows with no kind are not redrawn.
    if (kind.isEmpty()) return;
    pf_PreviewDraw();
    // Switches the whole item column's list. For example, kind "5" offers the company items, and
    // any other kind offers the data items.
    if (col == LayoutModel::kColKind)
      itemDelegate_->setList(vb::Val(kind) == 5 ? m_UserItemList : m_DataItemList);
  });
}

void frmPrnZQ::Command1_Click() {
  guarded("Command1_Click", [&] {
    // An empty row goes in at the current item row, which moves down; the
    // title row and a grid without a current item row are left alone.
    const int r = vsFGrid->row();
    grid::GridModel& m = *vsFGrid->model();
    if (r < m.fixedRows() || r >= m.rows()) return;
    // For example, with rows 0 to 3 and current row 2: the grid grows to 5 rows, row 4 takes row
    // 3, row 3 takes row 2, and row 2 is cleared. The empty row needs no redraw.
    m.setRows(m.rows() + 1);
    for (int i = m.rows() - 1; i > r; --i)
      for (int c = 0; c < m.cols(); ++c) m.setText(i, c, m.text(i - 1, c));
    for (int c = 0; c < m.cols(); ++c) m.setText(r, c, QString());
  });
}

void frmPrnZQ::Command4_Click() {
  guarded("Command4_Click", [&] {
    const int r = vsFGrid->row();
    grid::GridModel& m = *vsFGrid->model();
    // Same rule as inserting: the title row and out-of-range rows are ignored.
    if (r < m.fixedRows() || r >= m.rows()) return;
    m.removeRow(r);
    pf_PreviewDraw();
  });
}

// Sorts the item rows by the current column: numbers by value and texts
// alphabetically; the text column "文字" and the check column as texts.
void frmPrnZQ::sortDesigner(grid::GridModel::SortOrder order) {
  // With no current column, the rows are sorted by column 0.
  const int c = vsFGrid->col() < 0 ? 0 : vsFGrid->col();
  const bool numeric = c != LayoutModel::kColText && c != LayoutModel::kColCheck;
  vsFGrid->hide();
  vsFGrid->model()->sortRows(c, order, numeric);
  vsFGrid->show();
  // Afterwards the current cell is the first item row, when there is one.
  if (vsFGrid->rows() > 1) vsFGrid->setCurrent(1, c);
  vsFGrid->setFocus();
}

void frmPrnZQ::cmdRead_Click() {
  guarded("cmdRead_Click", [&] {
    pf_GridSettei();
    // Re-reading also resets savedLayout_, which drops any unsaved edits.
    pf_InsatuSetteiLoad();
    pf_PreviewDraw();
  });
}

void frmPrnZQ::cmdSave_Click() {
  guarded("cmdSave_Click", [&] {
    const int answer = ui::msgBox(QStringLiteral("現在の書式設定を上書き保存します。\r\nよろしいですか？"),
                                  ui::vbOKCancel + ui::vbQuestion);
    // Only OK saves; Cancel leaves both the grid and the store as they are.
    if (answer != ui::vbOK) return;
    pf_InsatuSetteiSave();
  });
}
