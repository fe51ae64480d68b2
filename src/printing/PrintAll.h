// "一覧表印刷の編集と印刷": the list printer. Loads the list that the estimate
// list handed over (TITL.DAT and hyou.vsg in the program folder) into its
// editable grid, takes a title, four margins, six print switches and the
// orientation, and prints the grid as a table with a header and a footer.
// The grid can be reshaped before printing: rows and columns inserted,
// deleted and moved, sizes, font.
#pragma once

#include "platform/forms.h"
#include "printing/ModuleSpread.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace grid {
class Grid;
}
namespace ctl {
class Frame3D;
}

class PrintAll : public forms::Form {
  Q_OBJECT
 public:
  explicit PrintAll(QWidget* parent = nullptr);

  grid::Grid* vsF = nullptr;
  ModuleSpread::Sheet SS;  // the print sheet, filled by each print

  QLineEdit* Text3 = nullptr;             // 印刷表題
  std::array<QLineEdit*, 4> Text4{};      // margins in mm: left, top, right, bottom
  std::array<QScrollBar*, 4> VScroll1{};  // their spin controls, 0 to 100
  ctl::Frame3D* ImF = nullptr;            // paper icon "用紙"
  QLabel* Label1 = nullptr;               // orientation text
  std::array<QCheckBox*, 6> Chk{};        // Chk1 .. Chk6
  QCheckBox* AbortDialogChk = nullptr;    // never shown
  QPushButton* PrintBtn = nullptr;        // "印刷実行"
  QPushButton* Command1 = nullptr;        // "プリンター設定"
  QLabel* LabelPrinter = nullptr;         // the printer the list goes to
  QPushButton* Command2 = nullptr;        // "終了"
  QPushButton* Command5 = nullptr;        // "文字変更"
  QPushButton* Command7 = nullptr;        // "列移動実行"
  QPushButton* Command8 = nullptr;        // "行列サイズ設定"
  QPushButton* Command9 = nullptr;        // "列削除"
  QPushButton* Command10 = nullptr;       // "列挿入"
  QPushButton* Command11 = nullptr;       // "行削除"
  QPushButton* Command12 = nullptr;       // "行挿入"
  QPushButton* Command13 = nullptr;       // "移動元設定"
  QPushButton* Command14 = nullptr;       // "各列の最大文字列に幅を設定"
  QLineEdit* Text15 = nullptr;            // move source row (never shown)
  QLineEdit* Text16 = nullptr;            // move source column (never shown)

  QString m_Title;
  int16_t m_MoveSet = 0;
  QString m_FontName;
  int16_t m_FontSize = 0;

  // Handlers.
  void PrintBtn_Click();
  void Command1_Click();
  void Command2_Click();
  void Text3_LostFocus();
  void Text4_Change(int index);
  void VScroll1_Change(int index);
  void Command5_Click();
  void Command7_Click();
  void Command8_Click();
  void Command9_Click();
  void Command10_Click();
  void Command11_Click();
  void Command12_Click();
  void Command13_Click();
  void Command14_Click();
  void vsF_DblClick();

  void pf_SpreadTenki();
  void pf_PrnOptionGet();
  void pf_YoushiHoukouDisp();
  // Shows the printer the list goes to.
  void showPrinter();

  // The margin of an index (0 left, 1 top, 2 right, 3 bottom) in twips.
  int32_t margin(int index) const;

 protected:
  void formLoad() override;
  bool eventFilter(QObject* o, QEvent* e) override;
  // Escape closes the form, asking first while the list holds edits that
  // were not printed; so do "終了" and the close box.
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 public:
  // Whether the grid holds edits (cells, rows and columns, sizes, font) that
  // no completed print has put on paper since it was loaded: nothing is
  // stored in a file, so a print settles them.
  bool hasUnprintedEdits() const;

 private:
  // What a print takes from the grid: every cell, the sizes and the font.
  QStringList listState() const;
  QStringList kept_;  // the list as loaded or last printed
  int32_t& marginRef(int index) const;
  std::array<QString, 4> marginText_;  // the last accepted text of each margin box
  bool settingMargin_ = false;
  // When the last press on 印刷実行 came (the window system's time, ms).
  std::optional<quint64> lastPrintPress_;
};
