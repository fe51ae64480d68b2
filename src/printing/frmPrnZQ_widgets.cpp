/*
 * Holds the designer grid's cell editors and the preview page. The list delegates split a "|" list
 * into number and name entries: cells keep the number, the grid shows the name, and a typed name
 * is turned back into its number. Each of the three delegates writes the cell first and then calls
 * its AfterEdit callback with the row and column, which lets the form redraw the preview. The
 * check delegate paints its own box from isTicked and toggles it on a click or the space bar.
 * PreviewPage paints the last image it was given on white, and FreshList runs beforePopup before
 * its list opens.
 */
#include "printing/frmPrnZQ_widgets.h"

#include "platform/vb.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace prnzq {

std::vector<ListEntry> parseList(const QString& list) {
  std::vector<ListEntry> out;
  // For example, "#1;Title|#2;NumData|" gives {1, Title} and {2, NumData}. "#5" has no ";" and
  // "#;x" has ";" at index 1, so each is stored and shown whole.
  const QStringList parts = list.split(QLatin1Char('|'));
  for (const QString& part : parts) {
    if (part.isEmpty()) continue;
    const qsizetype semi = part.indexOf(QLatin1Char(';'));
    if (part.startsWith(QLatin1Char('#')) && semi > 1)
      out.push_back({part.mid(1, semi - 1), part.mid(semi + 1)});
    else
      out.push_back({part, part});
  }
  return out;
}

QString shownText(const std::vector<ListEntry>& entries, const QString& cell) {
  // An empty cell shows nothing. Otherwise the first entry with exactly that number gives the
  // name.
  if (cell.isEmpty()) return cell;
  for (const ListEntry& e : entries)
    if (e.number == cell) return e.name;
  return cell;
}

// ------------------------------------------------------------ ListDelegate

ListDelegate::ListDelegate(QObject* parent, AfterEdit after)
    : QStyledItemDelegate(parent), after_(std::move(after)) {}

void ListDelegate::setList(const QString& list) { entries_ = parseList(list); }

QString ListDelegate::displayText(const QVariant& value, const QLocale&) const {
  return shownText(entries_, value.toString());
}

QWidget* ListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
  auto* c = new QComboBox(parent);
  // With NoInsert and no completer, a typed text never becomes a list entry.
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  c->setCompleter(nullptr);
  c->setMaxVisibleItems(20);
  for (const ListEntry& e : entries_) c->addItem(e.name, e.number);
  // Picking an entry ends the edit at once, as a drop-down cell does.
  auto* self = const_cast<ListDelegate*>(this);
  connect(c, &QComboBox::activated, self, [self, c] {
    emit self->commitData(c);
    emit self->closeEditor(c);
  });
  return c;
}

void ListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* c = static_cast<QComboBox*>(editor);
  const QString cell = index.data(Qt::EditRole).toString();
  // Looks the entry up by its stored number. An empty or unknown cell is shown as plain text.
  const int i = cell.isEmpty() ? -1 : c->findData(cell);
  c->setCurrentIndex(i);
  if (i < 0) c->setEditText(cell);
}

void ListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  auto* c = static_cast<QComboBox*>(editor);
  const QString text = c->currentText();
  QString value = text;
  if (!text.isEmpty()) {
    const int cur = c->currentIndex();
    // The picked item counts only while its text still matches the box. With "#2;NumData", picking
    // or typing "NumData" stores "2", and typing "Num" stores "Num".
    if (cur >= 0 && c->itemText(cur) == text) {
      value = c->itemData(cur).toString();
    } else {
      // A name typed in full stores its number; anything else stays as typed.
      for (const ListEntry& e : entries_)
        if (!e.name.isEmpty() && e.name == text) {
          value = e.number;
          break;
        }
    }
  }
  model->setData(index, value, Qt::EditRole);
  // Called after the model is written, so the callback reads the new value.
  if (after_) after_(index.row(), index.column());
}

// ----------------------------------------------------------- CheckDelegate

CheckDelegate::CheckDelegate(QObject* parent, AfterEdit after)
    : QStyledItemDelegate(parent), after_(std::move(after)) {}

bool CheckDelegate::isTicked(const QString& cell) {
  const QString t = vb::Trim(cell);
  // "True" in any case is ticked, and so is any non-zero number. " 1 " is ticked; "0", "False" and
  // "abc" are not.
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
  if (const auto n = vb::parseNumeric(t)) return *n != 0;
  return false;
}

namespace {

// These texts are shown by the box alone, with no text beside it.
bool isPlainBool(const QString& cell) {
  return cell.isEmpty() || cell.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
         cell.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0;
}

QRect indicatorRect(const QStyleOptionViewItem& option) {
  const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
  QStyleOptionButton b;
  b.rect = option.rect;
  const QRect r = style->subElementRect(QStyle::SE_CheckBoxIndicator, &b, option.widget);
  // The box sits 3 px in from the cell's left edge, centred vertically, at the style's size.
  return QRect(option.rect.left() + 3, option.rect.center().y() - r.height() / 2, r.width(), r.height());
}

}  // namespace

void CheckDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  const QString cell = opt.text;
  // Clearing the text lets the base item paint only the background and selection.
  opt.text.clear();
  opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;  // drawn below, as a check box
  const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
  QStyleOptionButton b;
  b.rect = indicatorRect(option);
  b.state = QStyle::State_Enabled | (isTicked(cell) ? QStyle::State_On : QStyle::State_Off);
  style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &b, p, opt.widget);
  // For example, "1" shows a ticked box with "1" beside it.
  if (!isPlainBool(cell)) {
    QRect tr = option.rect;
    tr.setLeft(b.rect.right() + 3);
    p->drawText(tr, Qt::AlignVCenter | Qt::AlignLeft, cell);
  }
}

bool CheckDelegate::editorEvent(QEvent* e, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                const QModelIndex& index) {
  if (!(index.flags() & Qt::ItemIsEditable)) return false;
  bool toggle = false;
  if (e->type() == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(e);
    // The hit area reaches 2 px past the box on each side.
    toggle = me->button() == Qt::LeftButton &&
             indicatorRect(option).adjusted(-2, -2, 2, 2).contains(me->position().toPoint());
  } else if (e->type() == QEvent::MouseButtonDblClick) {
    // A double click on the box is two toggles, not an edit.
    auto* me = static_cast<QMouseEvent*>(e);
    // Consuming the double click keeps the view from opening an editor; each release still
    // toggles.
    if (indicatorRect(option).adjusted(-2, -2, 2, 2).contains(me->position().toPoint())) return true;
  } else if (e->type() == QEvent::KeyPress) {
    toggle = static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space;
  }
  // Returning false leaves other events to the view, so typing opens the text editor.
  if (!toggle) return false;
  const bool ticked = isTicked(index.data(Qt::EditRole).toString());
  // Replaces any number or typed text with "True" or "False".
  model->setData(index, ticked ? QStringLiteral("False") : QStringLiteral("True"), Qt::EditRole);
  if (after_) after_(index.row(), index.column());
  return true;
}

void CheckDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  QStyledItemDelegate::setModelData(editor, model, index);
  if (after_) after_(index.row(), index.column());
}

// ------------------------------------------------------------ TextDelegate

TextDelegate::TextDelegate(QObject* parent, AfterEdit after)
    : QStyledItemDelegate(parent), after_(std::move(after)) {}

void TextDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  QStyledItemDelegate::setModelData(editor, model, index);
  if (after_) after_(index.row(), index.column());
}

// ------------------------------------------------------------- PreviewPage

PreviewPage::PreviewPage(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
}

void PreviewPage::setImage(QImage img) {
  image_ = std::move(img);
  update();
}

void PreviewPage::clear() {
  // Keeps the image's size; a null image stays null.
  image_.fill(Qt::white);
  update();
}

void PreviewPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The white fill covers any part of the widget beyond the image.
  p.fillRect(rect(), Qt::white);
  if (!image_.isNull()) p.drawImage(QPoint(0, 0), image_);
}

void PreviewPage::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) emit clicked();
  QWidget::mouseReleaseEvent(e);
}

void FreshList::showPopup() {
  // Runs first, so the list it fills is the one that opens.
  if (beforePopup) beforePopup();
  QComboBox::showPopup();
}

}  // namespace prnzq
