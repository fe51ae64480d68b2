// The layout printer: its controls, loading and unloading, and the small
// commands of its normal state. The designer grid is in frmPrnZQ_designer,
// the preview and printing in frmPrnZQ_preview.
#include "printing/frmPrnZQ.h"

#include "printing/PrintServer.h"
#include "printing/frmPrnZQ_widgets.h"
#include "platform/controls.h"
#include "platform/formkit.h"
#include "platform/guard.h"
#include "platform/keynav.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"
#include "platform/twips.h"
#include "platform/vb.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QCloseEvent>
#include <QKeyEvent>

namespace {

// Sizes in this file are written in pixels of this layout grid and turned into twips by this
// factor; the client area, for example, is 820 by 600 pixels.
constexpr double kTw = twips::kPerPixel;  // twips per pixel of the layout grid
// Shared by the frame's height, the horizontal bar's top (10 + 530) and the vertical bar's length,
// so all three move together.
constexpr double kPreviewH = 530;         // the preview frame's height
// The designer's height is 600 minus this value, so it reaches the bottom of the 600-pixel client
// area.
constexpr double kDesignerTop = 160;      // where the designer's tab control starts

using formkit::at;
using formkit::indexed;

// Default pixel heights for the kit's controls; the printer list reads comboHeight directly.
constexpr formkit::PixelGrid kit{.labelHeight = 22, .boxHeight = 24, .comboHeight = 24, .buttonHeight = 28};

}  // namespace

frmPrnZQ::frmPrnZQ(QWidget* parent) : forms::Form(parent) {
  setObjectName(QStringLiteral("frmPrnZQ"));
  setWindowTitle(QStringLiteral("見積/契約印刷"));
  twips::resizeClient(this, 820 * kTw, 600 * kTw);
  // Controls come first, then tabs, then handlers: connectHandlers wires buttons made in both
  // builders, and Command3 must exist before it becomes the cancel button.
  buildControls();
  buildTabs();
  connectHandlers();
  setCancelButton(Command3);
}

frmPrnZQ::~frmPrnZQ() = default;

void frmPrnZQ::buildControls() {
  // The preview: the page inside its frame, with the scroll bars that move it.
  Picture1 = new QFrame(this);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  Picture1->setFrameShape(QFrame::Panel);
  Picture1->setFrameShadow(QFrame::Sunken);
  Picture1->setAutoFillBackground(true);
  {
    QPalette pal = Picture1->palette();
    // A grey backdrop shows around the page inside the frame.
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    Picture1->setPalette(pal);
  }
  at(Picture1, 8, 8, 560, kPreviewH);
  // The page is a child of the frame, so the scroll bars move it inside the frame by negative
  // offsets (see connectHandlers).
  picMain = new prnzq::PreviewPage(Picture1);
  picMain->setObjectName(QStringLiteral("picMain"));
  picMain->setAccessibleName(QStringLiteral("印刷プレビュー"));
  wPic = new QLabel(Picture1);
  wPic->setObjectName(QStringLiteral("wPic"));
  wPic->hide();
  XSLBar = new QScrollBar(Qt::Horizontal, this);
  XSLBar->setObjectName(QStringLiteral("XSLBar"));
  at(XSLBar, 8, 10 + kPreviewH, 560, 17);
  YSLBar = new QScrollBar(Qt::Vertical, this);
  YSLBar->setObjectName(QStringLiteral("YSLBar"));
  at(YSLBar, 570, 8, 17, kPreviewH);
  keynav::scrollWithKeys(picMain, XSLBar, YSLBar);

  ImFrame3D1 = new ctl::Frame3D(this);
  ImFrame3D1->setObjectName(QStringLiteral("ImFrame3D1"));
  ImFrame3D1->setCaption(QStringLiteral("表示倍率"));
  ImFrame3D1->captionLabel()->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  ImFrame3D1->captionLabel()->setContentsMargins(0, 4, 0, 0);
  at(ImFrame3D1, 600, 8, 210, 60);
  // A list to choose from: typing chooses nothing.
  Combo1 = new QComboBox(ImFrame3D1);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  at(Combo1, 10, 28, 120, 24);
  Combo1->setAccessibleName(QStringLiteral("表示倍率"));
  // The frame's caption lies beside the list in the same frame: it names it.
  ImFrame3D1->captionLabel()->setBuddy(Combo1);

  SSPanel1 = new ctl::Panel3D(this);
  SSPanel1->setObjectName(QStringLiteral("SSPanel1"));
  at(SSPanel1, 600, 76, 210, 80);
  Command7 = kit.button(SSPanel1, QStringLiteral("Command7"), "書式設定", 10, 8, 190, 30);
  Command6 = kit.button(SSPanel1, QStringLiteral("Command6"), "印刷設定", 10, 42, 190, 30);

  SSPanel3 = new ctl::Panel3D(this);
  SSPanel3->setObjectName(QStringLiteral("SSPanel3"));
  at(SSPanel3, 600, 164, 210, 64);
  // Label7[1] is the titled group that holds the two options; they are its children.
  Label7[1] = kit.titledGroup(SSPanel3, indexed("Label7", 1), "表題印刷指定", 2, 2, 206, 60);
  Option1[0] = new QRadioButton(QStringLiteral("印刷する"), Label7[1]);
  Option1[1] = new QRadioButton(QStringLiteral("印刷しない"), Label7[1]);
  for (int i = 0; i < 2; ++i) {
    Option1[i]->setObjectName(indexed("Option1", i));
    Option1[i]->setAccessibleName(Option1[i]->text());
    at(Option1[i], 8 + i * 95, 30, 95, 22);
  }
  // Printing the title is the starting choice, and formLoad sets m_NoTitle to 0 to match, since
  // the option index is the flag.
  Option1[0]->setChecked(true);
  keynav::tabToCheckedChoice({Option1[0], Option1[1]});

  SSPanel2 = new ctl::Panel3D(this);
  SSPanel2->setObjectName(QStringLiteral("SSPanel2"));
  at(SSPanel2, 600, 236, 210, 100);
  Label7[0] = kit.titledGroup(SSPanel2, indexed("Label7", 0), "伝票作成日変更", 2, 2, 206, 96);
  // Year, month and day boxes sit side by side, each caption 2 pixels to the right of its box: 年,
  // for example, sits at 8 + 52 + 2 = 62.
  const char* dateParts[] = {"年", "月", "日"};
  const double dateX[] = {8, 82, 140};
  const double dateW[] = {52, 36, 36};
  for (int i = 0; i < 3; ++i) {
    Text2[i] = kit.lineEdit(Label7[0], indexed("Text2", i), dateX[i], 30, dateW[i]);
    kit.caption(Label7[0], indexed("Label2", i), dateParts[i], Text2[i], dateX[i] + dateW[i] + 2, 30, 18);
  }
  Command11 = kit.button(Label7[0], QStringLiteral("Command11"), "変更", 8, 62, 80, 28);

  Command9[0] = kit.button(this, indexed("Command9", 0), "表題設定", 600, 344, 100);
  Command9[0]->hide();
  Command5 = kit.button(this, QStringLiteral("Command5"), "ﾌｫﾝﾄ変更", 710, 344, 100);
  Command5->hide();
  Command2 = kit.button(this, QStringLiteral("Command2"), "印刷実行", 600, 480, 210, 36);
  Command3 = kit.button(this, QStringLiteral("Command3"), "戻る", 600, 524, 210, 36);

  PicMess = new QLabel(this);
  PicMess->setObjectName(QStringLiteral("PicMess"));
  PicMess->hide();
  cmbKei = new QComboBox(this);
  cmbKei->setObjectName(QStringLiteral("cmbKei"));
  cmbKei->hide();
  Label1 = kit.caption(this, QStringLiteral("Label1"), "敬称", cmbKei, 600, 390, 60);
  Label1->hide();
}

void frmPrnZQ::buildTabs() {
  // The designer lies over the lower part of the preview, its tabs below
  // the preview's scroll bar: in front, it leaves the top of the page free
  // to click (the page always starts there); sent behind, its tabs stay
  // free to click.
  SSTab1 = new QTabWidget(this);
  SSTab1->setObjectName(QStringLiteral("SSTab1"));
  SSTab1->setTabPosition(QTabWidget::South);
  at(SSTab1, 8, kDesignerTop, 580, 600 - kDesignerTop);
  // Opaque over the preview, the strip beside the tabs included.
  SSTab1->setAutoFillBackground(true);

  auto* tab0 = new QWidget;
  FGrid = kit.grid(tab0, QStringLiteral("FGrid"), "データ項目", 8, 30, 556, 140);
  Label5[0] = kit.caption(tab0, indexed("Label5", 0), "データ項目", FGrid, 8, 6, 200);
  FGridKO = kit.grid(tab0, QStringLiteral("FGridKO"), "ユーザー項目", 8, 202, 556, 170);
  Label5[1] = kit.caption(tab0, indexed("Label5", 1), "ユーザー項目", FGridKO, 8, 178, 200);
  SSTab1->addTab(tab0, QStringLiteral("印刷用データ項目"));

  auto* tab1 = new QWidget;
  vsFGrid = kit.grid(tab1, QStringLiteral("vsFGrid"), "印刷書式設定", 8, 8, 556, 330);
  // Only the format grid is editable in place, one cell at a time: any key, a double click or a
  // click on the selected cell starts editing.
  vsFGrid->model()->setEditable(true);
  vsFGrid->setSelectRows(false);
  vsFGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  // The form's own filter handles the down arrow on this grid (see eventFilter).
  vsFGrid->installEventFilter(this);
  cmdSave = kit.button(tab1, QStringLiteral("cmdSave"), "書式保存", 8, 346, 96);
  cmdRead = kit.button(tab1, QStringLiteral("cmdRead"), "書式読込", 108, 346, 96);
  Command1 = kit.button(tab1, QStringLiteral("Command1"), "行の挿入", 208, 346, 96);
  Command4 = kit.button(tab1, QStringLiteral("Command4"), "行の削除", 308, 346, 96);
  Command9[1] = kit.button(tab1, indexed("Command9", 1), "昇順ｿｰﾄ", 408, 346, 76);
  Command9[2] = kit.button(tab1, indexed("Command9", 2), "降順ｿｰﾄ", 488, 346, 76);
  SSTab1->addTab(tab1, QStringLiteral("印刷書式設定"));

  auto* tab2 = new QWidget;
  ComboNM = kit.listCombo(tab2, QStringLiteral("ComboNM"), 100, 12, 300);
  kit.caption(tab2, QStringLiteral("LabelNM"), "書式名", ComboNM, 8, 12, 90);
  TextDBNM = kit.lineEdit(tab2, QStringLiteral("TextDBNM"), 100, 44, 300);
  kit.caption(tab2, QStringLiteral("LabelDBNM"), "ＤＢ名", TextDBNM, 8, 44, 90);
  TextDBDIR = kit.lineEdit(tab2, QStringLiteral("TextDBDIR"), 100, 76, 300);
  kit.caption(tab2, QStringLiteral("LabelDBDIR"), "ＤＢDir", TextDBDIR, 8, 76, 90);
  Command10 = kit.button(tab2, QStringLiteral("Command10"), "基本更新", 412, 12, 140, 30);
  Command8 = kit.button(tab2, QStringLiteral("Command8"), "消す", 412, 48, 140, 30);

  Frame1 = new QGroupBox(QStringLiteral("印刷設定"), tab2);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  at(Frame1, 8, 116, 544, 180);
  TextPAPER = kit.completingCombo(Frame1, QStringLiteral("TextPAPER"), 330, 28, 160);
  // The paper name and print direction are built but hidden, with their captions; the paper list
  // is still wired in connectHandlers.
  kit.caption(Frame1, QStringLiteral("LabelPAPER"), "用紙名", TextPAPER, 260, 28, 68)->hide();
  TextPAPER->hide();
  TextHOUKOU = kit.lineEdit(Frame1, QStringLiteral("TextHOUKOU"), 330, 64, 160);
  kit.caption(Frame1, QStringLiteral("LabelHOUKOU"), "印刷方向", TextHOUKOU, 260, 64, 68)->hide();
  TextHOUKOU->hide();
  {
    // The printers as they are whenever the list opens.
    auto* printers = new prnzq::FreshList(Frame1);
    printers->setObjectName(QStringLiteral("TextPRNNM"));
    // Editable so that a name can be typed, but NoInsert and the missing completer keep a typed
    // name out of the list and stop it being completed.
    printers->setEditable(true);
    printers->setInsertPolicy(QComboBox::NoInsert);
    printers->setCompleter(nullptr);
    at(printers, 112, 28, 300, kit.comboHeight);
    printers->beforePopup = [this] {
      // As in formLoad, the refresh runs while a PrintServer::Command is alive; it lasts until the
      // end of this lambda.
      const PrintServer::Command command;
      guarded("TextPRNNM_DropDown", [&] { refreshPrinterList(); });
    };
    TextPRNNM = printers;
  }
  kit.caption(Frame1, QStringLiteral("LabelPRNNM"), "プリンター名", TextPRNNM, 10, 28, 100);
  const char* margins[] = {"上マージン", "左マージン"};
  for (int i = 0; i < 2; ++i) {
    Text1[i] = kit.lineEdit(Frame1, indexed("Text1", i), 112, 70 + i * 40, 60);
    // Each margin box starts at -3.
    Text1[i]->setText(QStringLiteral("-3"));
    kit.caption(Frame1, indexed("LabelMargin", i), margins[i], Text1[i], 10, 70 + i * 40, 100);
    // A spinner from -50 to 50 mm; its up arrow makes the margin larger.
    VScroll1[i] = new QScrollBar(Qt::Vertical, Frame1);
    VScroll1[i]->setObjectName(indexed("VScroll1", i));
    VScroll1[i]->setAccessibleName(QString::fromUtf8(margins[i]));
    // Range -50..50. With the appearance inverted, the top of the bar is +50, so the up arrow
    // raises the value, and VScroll1_Change copies it into the box.
    VScroll1[i]->setRange(-50, 50);
    VScroll1[i]->setInvertedControls(false);
    VScroll1[i]->setInvertedAppearance(true);
    at(VScroll1[i], 174, 68 + i * 40, 17, 28);
    keynav::stepWithArrows(Text1[i], VScroll1[i]);
  }
  Label6 = kit.caption(tab2, QStringLiteral("Label6"), "印刷を上に、左にする場合、－値を大きくしてください",
                       nullptr, 8, 304, 544);
  SSTab1->addTab(tab2, QStringLiteral("基本設定"));
  // The designer starts hidden; 書式設定 (Command7) shows it and 消す (Command8) hides it.
  SSTab1->hide();
}

void frmPrnZQ::connectHandlers() {
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
  connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
  connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
  for (int i = 0; i < 3; ++i)
    connect(Command9[i], &QPushButton::clicked, this, [this, i] { Command9_Click(i); });
  connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
  connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
  connect(cmdRead, &QPushButton::clicked, this, [this] { cmdRead_Click(); });
  connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
  // activated fires only on the user's choice, not on setCurrentIndex in formLoad, so loading does
  // not redraw the preview through this path.
  connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
  for (int i = 0; i < 2; ++i) {
    connect(Option1[i], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
    connect(VScroll1[i], &QScrollBar::valueChanged, this, [this, i] { VScroll1_Change(i); });
  }
  connect(picMain, &prnzq::PreviewPage::clicked, this, [this] { SSTab1->lower(); });
  connect(SSTab1, &QTabWidget::tabBarClicked, this, [this] { SSTab1->raise(); });
  connect(XSLBar, &QScrollBar::valueChanged, this,
          [this](int v) { guarded("XSLBar_Change", [&] { twips::setLeft(picMain, -v); }); });
  connect(YSLBar, &QScrollBar::valueChanged, this,
          [this](int v) { guarded("YSLBar_Change", [&] { twips::setTop(picMain, -v); }); });
  connect(TextPAPER, &QComboBox::activated, this, [this](int i) {
    guarded("TextPAPER_Click", [&] {
      // A negative index means no item; otherwise the index becomes the paper mode and the preview
      // is rebuilt for it.
      if (i < 0) return;
      m_YoushiMode = static_cast<int16_t>(i);
      pf_YoushiSet(m_YoushiMode);
    });
  });
}

// ------------------------------------------------------------------ loading

void frmPrnZQ::formLoad() {
  // The command object stays alive for the whole load, the guarded part included.
  const PrintServer::Command command;
  bool opened = false;
  guarded("Form_Load", [&] {
    try {
      // A false openFiles ends the load with opened still false, so the form unloads at the end.
      if (!openFiles()) return;
      // OpMode 0 picks the first title; any other value picks the second.
      m_Title = OpMode == 0 ? QStringLiteral("ZQお見積書") : QStringLiteral("ZQ見積(控)");
      QString serverProblem;
      // A problem asking the server is kept and not shown until the form has loaded; the check
      // below decides whether it is worth a message.
      fillPrinterList(&serverProblem);
      m_NoTitle = 0;
      pf_ShosikiNMLoad();
      pf_DataKihonLoad(1);
      pf_KihonSetteiLoad();
      LayoutModel::loadPrintData(*FGrid->model());
      m_DataItemList = LayoutModel::dataItemList(*FGrid->model());
      picMain->clear();
      Combo1->clear();
      for (const char* z : {"100 %", " 90 %", " 80 %", " 70 %", " 60 %", " 50 %", " 40 %"})
        Combo1->addItem(QString::fromUtf8(z));
      // Index 3 and zoom 0.7 must agree: Combo1_Click maps the indices through the same seven
      // steps.
      Combo1->setCurrentIndex(3);  // " 70 %"
      m_YoushiMode = 2;
      m_Zoom = 0.7;
      sizePreview();
      pf_GridSettei();
      pf_InsatuSetteiLoad();
      // The paper's set-up draws the preview (once: a picture that cannot
      // be read is said once).
      pf_YoushiSet(m_YoushiMode);
      // Columns 10 to 12 of row 1 in the data grid hold the year, month and day, and
      // Command11_Click writes the boxes back there.
      for (int i = 0; i < 3; ++i) Text2[i]->setText(FGrid->text(1, 10 + i));
      // From here on the form counts as opened, so the server message below cannot make it unload.
      opened = true;
      // The layout's printer stays the choice; a system printer the server
      // cannot be asked about is said once ("PDF" needs no server).
      const QString printer = vb::Trim(TextPRNNM->currentText());
      if (!serverProblem.isEmpty() && !printer.isEmpty() && printer != ModulePrnter::kPdfPrinterName)
        ui::msgBox(serverProblem, ui::vbOKOnly + ui::vbExclamation);
    } catch (const LayoutModel::FileError& e) {
      // A file of the form is missing or damaged: one message naming it,
      // and the form does not open.
      ui::msgBox(QString::fromUtf8(e.what()), ui::vbOKOnly + ui::vbExclamation);
    }
  });
  // opened stays false after a false openFiles, a file error, or any error the guard caught before
  // the end of the load.
  if (!opened) unload();
}

bool frmPrnZQ::formUnload() {
  // Once the layout database is released, Combo1_Click does nothing until the next load.
  m_LayoutDB.reset();
  return true;
}

// -------------------------------------------------------- small commands

void frmPrnZQ::Command3_Click() {
  guarded("Command3_Click", [&] { closeAsking(designerUnsaved()); });
}

void frmPrnZQ::closeEvent(QCloseEvent* e) {
  // Once the form is unloaded, the close goes through without asking; otherwise unsaved designer
  // edits ask first, and declining keeps the window open.
  if (!isUnloaded() && designerUnsaved() && !askToDiscard()) {
    e->ignore();
    return;
  }
  forms::Form::closeEvent(e);
}

void frmPrnZQ::Command7_Click() {
  guarded("Command7_Click", [&] {
    SSTab1->show();
    SSTab1->raise();
  });
}

void frmPrnZQ::Command8_Click() {
  guarded("Command8_Click", [&] { SSTab1->hide(); });
}

void frmPrnZQ::Command9_Click(int index) {
  guarded("Command9_Click", [&] {
    if (index == 1)
      sortDesigner(grid::GridModel::SortOrder::Ascending);
    else if (index == 2)
      sortDesigner(grid::GridModel::SortOrder::Descending);
    // 0 ("表題設定") does nothing.
  });
}

void frmPrnZQ::Option1_Click(int index) {
  // The option index is the flag: 0 prints the title, 1 does not.
  guarded("Option1_Click", [&] { m_NoTitle = static_cast<int16_t>(index); });
}

void frmPrnZQ::Combo1_Click() {
  guarded("Combo1_Click", [&] {
    static const double zooms[] = {1.0, 0.9, 0.8, 0.7, 0.6, 0.5, 0.4};
    const int i = Combo1->currentIndex();
    // An index outside the seven entries, or a form without its layout database, changes nothing.
    // Index 5, for example, gives 0.5 and redraws at the current paper mode.
    if (i < 0 || i > 6 || !m_LayoutDB) return;
    m_Zoom = zooms[i];
    pf_YoushiSet(m_YoushiMode);
  });
}

void frmPrnZQ::Command11_Click() {
  guarded("Command11_Click", [&] {
    // The typed date lives in this form only: the print-data file stays.
    for (int i = 0; i < 3; ++i) FGrid->setText(1, 10 + i, Text2[i]->text());
    pf_PreviewDraw();
  });
}

void frmPrnZQ::VScroll1_Change(int index) {
  // Set while setMarginScroll moves the bar, so the bar's own change does not rewrite the box it
  // was just read from.
  if (syncingScroll_) return;
  guarded("VScroll1_Change", [&] { Text1[index]->setText(QString::number(VScroll1[index]->value())); });
}

// The spinner starts from the margin in its box (within its range), so that
// its first step moves on from the margin shown.
void frmPrnZQ::setMarginScroll(int index) {
  const double v = vb::Val(Text1[index]->text());
  // Val reads the box as a number. A value outside -50..50 is clamped; inside, it is rounded half
  // to even, so 2.5 becomes 2 and 3.5 becomes 4.
  const int clamped = v < -50 ? -50 : v > 50 ? 50 : static_cast<int>(vb::roundHalfEven(v));
  syncingScroll_ = true;
  VScroll1[index]->setValue(clamped);
  syncingScroll_ = false;
}

bool frmPrnZQ::eventFilter(QObject* o, QEvent* e) {
  if (o == vsFGrid && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Down) {
    guarded("vsFGrid_KeyDown", [&] {
      // The down arrow on the last row adds one empty row below it.
      if (vsFGrid->row() >= 1 && vsFGrid->row() == vsFGrid->rows() - 1) vsFGrid->setRows(vsFGrid->rows() + 1);
    });
  }
  return forms::Form::eventFilter(o, e);
}
