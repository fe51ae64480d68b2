// The layout printer "見積/契約印刷": shows the estimate of ZQData.vsg through
// the layout of one copy (OpMode 0 the customer copy in ZQdataM.db, 1 the
// office copy in ZQdata.db) and prints it. "書式設定" opens the designer:
// the print data, the company items, the layout grid and the header.
//
// The form only moves values between its controls and the layout store, the
// renderer and the printing run; those work without a window.
#pragma once

#include "printing/LayoutModel.h"
#include "printing/ModulePrnter.h"
#include "platform/forms.h"
#include "platform/grid.h"
#include "platform/guard.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <array>
#include <cstdint>
#include <memory>

class QFrame;
class QGroupBox;
namespace ctl {
class Frame3D;
class Panel3D;
}  // namespace ctl
namespace prnzq {
class ListDelegate;
class CheckDelegate;
class PreviewPage;
}  // namespace prnzq

class frmPrnZQ : public forms::Form {
  Q_OBJECT
 public:
  explicit frmPrnZQ(QWidget* parent = nullptr);
  ~frmPrnZQ() override;

  // 0 customer copy, 1 office copy; set before the form loads.
  int16_t OpMode = 0;

  // Form members.
  double m_Zoom = 0.7;
  QString m_DataItemList;
  QString m_UserItemList;
  int16_t m_YoushiMode = 2;
  QString m_Title;
  int32_t m_DID = 0;
  int16_t m_NoTitle = 0;
  // The open layout database, from load to unload.
  std::unique_ptr<LayoutModel::LayoutDb> m_LayoutDB;

  // The preview page as last drawn (the page at the zoom).
  const QImage& previewImage() const;

  // Controls (object names as their names; arrays as "Name_i").
  QFrame* Picture1 = nullptr;
  prnzq::PreviewPage* picMain = nullptr;
  QLabel* wPic = nullptr;
  QScrollBar* XSLBar = nullptr;
  QScrollBar* YSLBar = nullptr;
  ctl::Frame3D* ImFrame3D1 = nullptr;
  QComboBox* Combo1 = nullptr;
  std::array<QPushButton*, 3> Command9{};
  ctl::Panel3D* SSPanel1 = nullptr;
  QPushButton* Command7 = nullptr;
  QPushButton* Command6 = nullptr;
  ctl::Panel3D* SSPanel3 = nullptr;
  std::array<QGroupBox*, 2> Label7{};  // the two panels' captions, titles of their groups
  std::array<QRadioButton*, 2> Option1{};
  ctl::Panel3D* SSPanel2 = nullptr;
  std::array<QLineEdit*, 3> Text2{};
  QPushButton* Command11 = nullptr;
  QPushButton* Command5 = nullptr;
  QPushButton* Command2 = nullptr;
  QPushButton* Command3 = nullptr;
  QLabel* PicMess = nullptr;
  QComboBox* cmbKei = nullptr;
  QLabel* Label1 = nullptr;

  QTabWidget* SSTab1 = nullptr;
  // Tab 0
  std::array<QLabel*, 2> Label5{};
  grid::Grid* FGrid = nullptr;
  grid::Grid* FGridKO = nullptr;
  // Tab 1
  grid::Grid* vsFGrid = nullptr;
  QPushButton* cmdSave = nullptr;
  QPushButton* cmdRead = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command4 = nullptr;
  // Tab 2
  QComboBox* ComboNM = nullptr;
  QLineEdit* TextDBNM = nullptr;
  QLineEdit* TextDBDIR = nullptr;
  QPushButton* Command10 = nullptr;
  QPushButton* Command8 = nullptr;
  QLabel* Label6 = nullptr;
  QGroupBox* Frame1 = nullptr;
  QComboBox* TextPAPER = nullptr;
  QLineEdit* TextHOUKOU = nullptr;
  QComboBox* TextPRNNM = nullptr;
  std::array<QLineEdit*, 2> Text1{};
  std::array<QScrollBar*, 2> VScroll1{};

  // Procedures other parts of the form use.
  void pf_GridSettei();
  void pf_InsatuSetteiLoad();
  bool pf_InsatuSetteiSave();
  void pf_PreviewDraw();
  void pf_YoushiSet(int16_t mode);
  void pf_DataKihonLoad(int32_t DID);
  void pf_ShosikiNMLoad();
  void pf_KihonSetteiLoad();

  // Event handlers, each inside the handler guard.
  void Command1_Click();  // 行の挿入
  void Command2_Click();  // 印刷実行
  void Command3_Click();  // 戻る
  void Command4_Click();  // 行の削除
  void Command5_Click();  // ﾌｫﾝﾄ変更
  void Command6_Click();  // 印刷設定
  void Command7_Click();  // 書式設定
  void Command8_Click();  // 消す
  void Command9_Click(int index);
  void Command10_Click();  // 基本更新
  void Command11_Click();  // 変更
  void Combo1_Click();
  void Option1_Click(int index);
  void cmdRead_Click();
  void cmdSave_Click();
  void VScroll1_Change(int index);
  void vsFGrid_AfterEdit(int row, int col);

  // Whether the designer holds edits that 書式保存 or 基本更新 has not
  // stored: the layout grid or the header boxes (the printer choice aside)
  // differ from what was last read or saved.
  bool designerUnsaved() const;

 protected:
  void formLoad() override;
  bool formUnload() override;
  bool eventFilter(QObject* o, QEvent* e) override;
  // The window's close box asks first when the designer holds unsaved edits.
  void closeEvent(QCloseEvent* e) override;

 private:
  void buildControls();
  void buildTabs();
  void connectHandlers();
  // The files the form needs; false after one message naming the first
  // that is missing or damaged.
  bool openFiles();
  // The printers of the list; false when the print server could not tell
  // them, its message in `problem` (when given).
  bool fillPrinterList(QString* problem = nullptr);
  void refreshPrinterList(bool dropGone = false);
  void sortDesigner(grid::GridModel::SortOrder order);
  // The form's header boxes, as "基本更新" writes them.
  LayoutModel::HeaderBoxes headerBoxes() const;
  void setMarginScroll(int index);
  void sizePreview();
  void placePreview();
  LayoutModel::UserItems userItems() const;
  template <class F>
  bool guarded(const char* procedure, F&& handler) {
    return ui::guarded(procedure, std::forward<F>(handler));
  }

  prnzq::ListDelegate* kindDelegate_ = nullptr;
  prnzq::ListDelegate* itemDelegate_ = nullptr;
  prnzq::CheckDelegate* checkDelegate_ = nullptr;
  bool syncingScroll_ = false;
  // What the designer held when last read or saved (see designerUnsaved).
  QStringList layoutState() const;
  QStringList headerState() const;
  QStringList savedLayout_, savedHeader_;
  ModulePrnter::PreviewSize pageTwips_;
};
