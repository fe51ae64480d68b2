// The designer grid's cell editors (a check column, drop-down lists that
// show names and store numbers) and the preview page of the layout printer.
#pragma once

#include <QComboBox>
#include <QImage>
#include <QString>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <vector>

namespace prnzq {

// One entry of a drop-down list "#1;Title|#2;NumData|...": the cell stores
// the number and shows the name.
struct ListEntry {
  QString number;
  QString name;
};
// Splits a list at "|"; an entry "#<number>;<name>" stores the number and
// shows the name, any other entry stores and shows itself. Empty entries
// (the one after a final "|") are left out.
std::vector<ListEntry> parseList(const QString& list);
// The name shown for a cell's text: the name of the entry storing exactly
// that text, or the text itself when no entry does.
QString shownText(const std::vector<ListEntry>& entries, const QString& cell);

// Called after a cell was changed by the user (row, column).
using AfterEdit = std::function<void(int, int)>;

// A column edited through a drop-down list that also takes typing: picking
// an entry stores its number; a text that names no entry is kept as typed.
class ListDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  ListDelegate(QObject* parent, AfterEdit after);
  void setList(const QString& list);
  const std::vector<ListEntry>& entries() const { return entries_; }

  QString displayText(const QVariant& value, const QLocale& locale) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

 private:
  std::vector<ListEntry> entries_;
  AfterEdit after_;
};

// The check column: a box ticked for "True" (or a non-zero number); a click
// or the space bar toggles it to "True" / "False". Typing opens a text
// editor, and a typed text is kept as it stands and shown beside the box.
class CheckDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  CheckDelegate(QObject* parent, AfterEdit after);
  static bool isTicked(const QString& cell);

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* e, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

 private:
  AfterEdit after_;
};

// Any other editable column: reports the edit.
class TextDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  TextDelegate(QObject* parent, AfterEdit after);
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

 private:
  AfterEdit after_;
};

// A drop-down list whose entries are read afresh each time it opens.
class FreshList : public QComboBox {
  Q_OBJECT
 public:
  using QComboBox::QComboBox;
  std::function<void()> beforePopup;
  void showPopup() override;
};

// The preview page: shows the page image drawn by the renderer; a click on
// it is reported.
class PreviewPage : public QWidget {
  Q_OBJECT
 public:
  explicit PreviewPage(QWidget* parent = nullptr);
  void setImage(QImage img);
  const QImage& image() const { return image_; }
  void clear();

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  QImage image_;
};

}  // namespace prnzq
