// "行・列の設定": the row height and column width of the list printer's grid,
// for the current row or column or for all of them. Loaded once: "閉じる"
// only hides it, so the options keep their last choice until the program
// ends. A value reaches the grid only through Enter in its box.
#pragma once

#include "platform/forms.h"

#include <QPointer>
#include <optional>

#include "platform/grid.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

class dlgRowCol : public forms::Form {
  Q_OBJECT
 public:
  explicit dlgRowCol(QWidget* parent = nullptr);

  // The grid whose sizes the dialog reads and writes.
  void setGrid(grid::Grid* g) { grid_ = g; }
  grid::Grid* targetGrid() const { return grid_; }

  QLineEdit* Text1 = nullptr;       // row height (twips)
  QRadioButton* Option1 = nullptr;  // "全ての行"
  QRadioButton* Option2 = nullptr;  // "ｶﾚﾝﾄ行"
  QLineEdit* Text2 = nullptr;       // column width (twips)
  QRadioButton* Option3 = nullptr;  // "全ての列"
  QRadioButton* Option4 = nullptr;  // "ｶﾚﾝﾄ列"
  QPushButton* Command1 = nullptr;  // "閉じる"

  // The boxes show the current row's height and the current column's width.
  void Form_Activate();
  // Key filters of the boxes; true when the key is swallowed. Enter applies
  // the box's value.
  bool Text1_KeyPress(int key);
  bool Text2_KeyPress(int key);
  void Command1_Click();

  // The value of a size box as Enter takes it: a whole number 0 to 32767
  // in half-width digits, however it got into the box; nullopt otherwise.
  static std::optional<int> sizeValue(const QString& text);

 protected:
  void formLoad() override;
  bool formUnload() override;  // the close box hides, as "閉じる" does
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  bool keyPress(QLineEdit* box, int key, bool rows);
  QPointer<grid::Grid> grid_;
};
