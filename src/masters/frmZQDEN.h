// The product-master form: a tree of the car names beside an item grid, and
// the text and spreadsheet exports of its work grid. Its save, new-entry,
// delete and master-update buttons have no action yet.
#pragma once

#include "masters/ImeControl.h"
#include "platform/controls.h"
#include "platform/forms.h"
#include "platform/grid.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <array>
#include <cstdint>

class frmZQDEN : public forms::Form {
 public:
  explicit frmZQDEN(QWidget* parent = nullptr);

  // Clears the item grid and sets its layout.
  void GdSettei();
  // Sets the pointer back to the default.
  void LoadARyoriData();
  void StrToLst(const QString& DataStr, QWidget* LstBox);

  // The key of a tree node (the key is kept in this role of its item).
  static constexpr int kKeyRole = Qt::UserRole;
  // The car-name identifier that a node key names: the number after its
  // first character ("M12_3" gives 12).
  static int32_t keyId(const QString& key);

  QTreeWidget* tvTreeView;
  QMap<QString, QPixmap> imlNodeImage;  // "leaf", "open", "closed"
  std::array<QLabel*, 1> lblTitle{};
  ctl::Frame3D* Frame1;
  grid::Grid* vsF;
  ctl::Frame3D* Frame3;
  QPushButton* Command5;
  QPushButton* Command4;
  QLineEdit* Text1;
  ctl::Frame3D* ImFrame3D1;
  QFrame* picTitles;
  QPushButton* Command1;
  grid::Grid* vsFwork;
  ctl::Frame3D* Frame2;
  QPushButton* Command7;
  QPushButton* Command6;
  QPushButton* Command3;
  QPushButton* Command2;
  QStatusBar* sbStatusBar;

  // Form state.
  QString NodeKey, NodeText;
  int32_t BunruiID = 0;
  int32_t KeyRow = 0;
  ime::ImeControl ImeCtl;

 protected:
  void formLoad() override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void TreeSettei();
  void LoadBunruiData(int32_t& id);
  void tvTreeView_NodeClick(QTreeWidgetItem* node);
  void Command6_Click();
  void Command7_Click();
};
