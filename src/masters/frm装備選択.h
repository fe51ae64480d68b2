// The equipment and option name editor: the name lists M_装備品 and
// M_ｵﾌﾟｼｮﾝ of Tovra.db, each edited in its own grid and saved whole.
#pragma once

#include "masters/ImeControl.h"
#include "platform/controls.h"
#include "platform/forms.h"
#include "platform/grid.h"

#include <QLabel>
#include <QPushButton>
#include <array>
#include <cstdint>
#include <vector>

class frm装備選択 : public forms::Form {
  // No Q_OBJECT: the meta-object compiler cannot take a name in Japanese.
 public:
  explicit frm装備選択(QWidget* parent = nullptr);

  // The rows a list save writes: (ID, 品名) in order.
  struct Entry {
    int32_t id;
    QString name;
    bool operator==(const Entry&) const = default;
  };
  // What "更新" writes for a grid: equipment skips empty cells (their
  // numbers are not reused), options write every row; names are trimmed.
  static std::vector<Entry> entriesToSave(const grid::GridModel& g, bool skipEmpty);
  // Replaces a whole list in one transaction; throws on failure, and the
  // table is then as it was.
  static void replaceList(const QString& table, const std::vector<Entry>& entries);

  // The selected range of a grid, clipped to its name column and the rows
  // below the heading. Empty (first > last) when there is none.
  struct Range {
    int row1 = 1, row2 = 0, col1 = 1, col2 = 0;
    bool empty() const { return row1 > row2 || col1 > col2; }
  };
  Range selection(int index) const;

  void Ps_Set装備品();
  void P_Setオプション();
  void P_Copy(int index);
  void P_Cut(int index);
  void P_Paste(int index);
  void P_RowDel(int index);
  void P_RowIns(int index);
  void P_RowAdd(int index);
  void P_Renumber();

  std::array<grid::Grid*, 2> vsF{};
  std::array<ctl::Frame3D*, 2> ImFrame3D1{};
  std::array<QPushButton*, 2> Command1{};
  QPushButton* Command2 = nullptr;
  QLabel* Label1 = nullptr;
  ctl::Panel3D* SSPanel2 = nullptr;
  std::array<QPushButton*, 7> Command4{};

  int16_t CurGrid = 0;
  std::array<int32_t, 2> CurRow{1, 1};
  std::array<ime::ImeControl, 2> ime;

 protected:
  void formLoad() override;
  bool eventFilter(QObject* o, QEvent* e) override;
  // Escape closes the form, asking first while a list holds unsaved edits;
  // so do "終了" and the close box.
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 public:
  // Whether a list's "更新" would write other rows than it read or last
  // wrote.
  bool hasUnsavedChanges() const;

 private:
  // What each list's "更新" would write when it was read or last saved.
  std::array<std::vector<Entry>, 2> kept_{};
  std::vector<Entry> toSave(int index) const { return entriesToSave(*vsF[index]->model(), index == 0); }
  void fillGrid(int index);
  void Command1_Click(int index);
  void Command4_Click(int index);
  QString clipText(int index, const char* rowEnd, bool empty);
  void insertEmptyRow(int index, int at);
};
