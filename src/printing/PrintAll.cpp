#include "printing/PrintAll.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>

#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/formkit.h"
#include "platform/grid.h"
#include "platform/gridfile.h"
#include "platform/guard.h"
#include "platform/keynav.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"
#include "platform/sjis.h"
#include "platform/twips.h"
#include "platform/vb.h"
#include "printing/Fontcom.h"
#include "printing/ModulePrnter.h"
#include "printing/PrintQueue.h"
#include "printing/PrintServer.h"
#include "printing/SpreadHeader.h"
#include "printing/SpreadPrint.h"
#include "printing/dlgRowCol.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QValidator>
#include <optional>

using ModuleSpread::SpreadPrn;

namespace {

QPushButton* button(QWidget* parent, const char* name, const char* caption, double left, double top,
                    double width) {
  return formkit::button(parent, QString::fromUtf8(name), QString::fromUtf8(caption),
                         {left, top, width, 420});
}

QLabel* caption(QWidget* parent, const QString& text, double left, double top, double width) {
  auto* l = new QLabel(text, parent);
  twips::place(l, left, top, width, 255);
  return l;
}

// The first value of a sequential-input file: a quoted value without its
// quotes, or the text up to a comma or the line end, blanks trimmed;
// nullopt when the file holds no value.
std::optional<QString> firstValue(const QString& text) {
  int i = 0;
  const int n = static_cast<int>(text.size());
  while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
  if (i >= n || text[i] == u'\r' || text[i] == u'\n') return std::nullopt;
  if (text[i] == u'"') {
    const int close = text.indexOf(u'"', i + 1);
    const int lineEnd = [&] {
      int e = i + 1;
      while (e < n && text[e] != u'\r' && text[e] != u'\n') ++e;
      return e;
    }();
    return text.mid(i + 1, (close < 0 || close > lineEnd ? lineEnd : close) - i - 1);
  }
  int e = i;
  while (e < n && text[e] != u',' && text[e] != u'\r' && text[e] != u'\n') ++e;
  return vb::Trim(text.mid(i, e - i));
}

const char* const kNoData = "印刷データがありません。";

// The margin in mm a margin box's text stands for: 0 for an empty box;
// nullopt for a text the box refuses (no number, a comma, outside 0 to 100).
std::optional<double> marginOf(const QString& text) {
  if (vb::Trim(text).isEmpty()) return 0.0;
  if (text.contains(u',')) return std::nullopt;
  const auto v = vb::parseNumeric(text);
  if (!v || *v < 0 || *v > 100) return std::nullopt;
  return v;
}

// A key or a paste that would make a text the box refuses changes nothing:
// text, caret and selection stay as they were.
class MarginValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override { return marginOf(input) ? Acceptable : Invalid; }
};

}  // namespace

PrintAll::PrintAll(QWidget* parent) : forms::Form(parent) {
  setObjectName(QStringLiteral("PrintAll"));
  setWindowTitle(QStringLiteral("一覧表印刷の編集と印刷"));
  twips::resizeClient(this, 15360, 9600);

  vsF = new grid::Grid(this);
  vsF->setObjectName(QStringLiteral("vsF"));
  vsF->setAccessibleName(QStringLiteral("一覧表"));
  vsF->setSelectRows(false);
  // A Japanese font of the machine's own, so that screen and paper show the
  // list in one face (the font command changes it).
  vsF->setFont(QFont(Fontcom::ipaFamilyFor(QStringLiteral("ＭＳ ゴシック")), 9));
  vsF->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  twips::place(vsF, 120, 120, 10800, 8100);

  // The editing panel below the grid, the column sizing beside it.
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  twips::place(panel, 120, 8340, 10800, 540);
  Command13 = button(panel, "Command13", "移動元設定", 0, 60, 1300);
  Command7 = button(panel, "Command7", "列移動実行", 1340, 60, 1300);
  Command10 = button(panel, "Command10", "列挿入", 2680, 60, 1000);
  Command9 = button(panel, "Command9", "列削除", 3720, 60, 1000);
  Command12 = button(panel, "Command12", "行挿入", 4760, 60, 1000);
  Command11 = button(panel, "Command11", "行削除", 5800, 60, 1000);
  Command8 = button(panel, "Command8", "行列サイズ設定", 6840, 60, 1800);
  Command5 = button(panel, "Command5", "文字変更", 8680, 60, 1300);
  Command5->setToolTip(QStringLiteral("文字種類やサイズを変更します。設定は８ですが、標準は１２です。"));
  Command14 = button(this, "Command14", "各列の最大文字列に幅を設定", 120, 8940, 3600);
  Text15 = new QLineEdit(this);
  Text15->setObjectName(QStringLiteral("Text15"));
  Text15->hide();
  Text16 = new QLineEdit(this);
  Text16->setObjectName(QStringLiteral("Text16"));
  Text16->hide();

  // 用紙設定
  auto* paper = new QGroupBox(QStringLiteral("用紙設定"), this);
  paper->setObjectName(QStringLiteral("Frame1"));
  twips::place(paper, 11040, 120, 4200, 4500);
  auto* titleCaption = caption(paper, QStringLiteral("印刷表題"), 120, 330, 1000);
  Text3 = new QLineEdit(QStringLiteral("表題"), paper);
  Text3->setObjectName(QStringLiteral("Text3"));
  Text3->setAccessibleName(QStringLiteral("印刷表題"));
  titleCaption->setBuddy(Text3);
  twips::place(Text3, 1140, 300, 2940, 330);
  const char* const marginCaptions[4] = {"左マージン", "上マージン", "右マージン", "下マージン"};
  for (int i = 0; i < 4; ++i) {
    const double top = 780 + i * 450;
    auto* l = caption(paper, QString::fromUtf8(marginCaptions[i]), 120, top + 40, 1100);
    Text4[i] = new QLineEdit(paper);
    Text4[i]->setObjectName(QStringLiteral("Text4_%1").arg(i));
    Text4[i]->setAccessibleName(QString::fromUtf8(marginCaptions[i]));
    Text4[i]->setValidator(new MarginValidator(Text4[i]));
    l->setBuddy(Text4[i]);
    twips::place(Text4[i], 1260, top, 700, 330);
    VScroll1[i] = new QScrollBar(Qt::Vertical, paper);
    VScroll1[i]->setObjectName(QStringLiteral("VScroll1_%1").arg(i));
    VScroll1[i]->setAccessibleName(QString::fromUtf8(marginCaptions[i]));
    VScroll1[i]->setRange(0, 100);
    VScroll1[i]->setInvertedAppearance(true);  // the upper arrow counts up
    VScroll1[i]->setInvertedControls(true);
    twips::place(VScroll1[i], 1980, top, 255, 330);
    keynav::stepWithArrows(Text4[i], VScroll1[i]);
    connect(Text4[i], &QLineEdit::textChanged, this,
            [this, i] { ui::guarded("Text4_Change", [this, i] { Text4_Change(i); }); });
    connect(VScroll1[i], &QScrollBar::valueChanged, this,
            [this, i] { ui::guarded("VScroll1_Change", [this, i] { VScroll1_Change(i); }); });
  }
  caption(paper, QStringLiteral("単位：mm"), 2400, 2200, 1200);
  ImF = new ctl::Frame3D(paper);
  ImF->setObjectName(QStringLiteral("ImF"));
  ImF->setCaption(QStringLiteral("用紙"));
  // Whole inside the frame in either orientation (1515 x 1935 or 1935 x 1515).
  twips::place(ImF, 2180, 2480, 1515, 1935);
  Label1 = new ctl::PlainLabel(QString(), paper);
  Label1->setObjectName(QStringLiteral("Label1"));
  twips::place(Label1, 120, 2700, 2000, 255);

  // 印刷設定
  auto* switches = new QGroupBox(QStringLiteral("印刷設定"), this);
  switches->setObjectName(QStringLiteral("Frame2"));
  twips::place(switches, 11040, 4740, 4200, 2400);
  const char* const switchCaptions[6] = {"列のタイトルを印刷する", "行のタイトルを印刷する",
                                         "網かけを印刷する",       "値が入力されてない範囲を印刷しない",
                                         "ボーダー線を印刷",       "カラー印刷"};
  for (int i = 0; i < 6; ++i) {
    Chk[i] = new QCheckBox(QString::fromUtf8(switchCaptions[i]), switches);
    Chk[i]->setObjectName(QStringLiteral("Chk%1").arg(i + 1));
    Chk[i]->setAccessibleName(QString::fromUtf8(switchCaptions[i]));
    twips::place(Chk[i], 120, 300 + i * 340, 3960, 300);
  }
  AbortDialogChk = new QCheckBox(QStringLiteral("\"印刷の中止\"ダイアログボックスを表示する"), this);
  AbortDialogChk->setObjectName(QStringLiteral("AbortDialogChk"));
  AbortDialogChk->hide();

  PrintBtn = button(this, "PrintBtn", "印刷実行", 11040, 7320, 2000);
  Command1 = button(this, "Command1", "プリンター設定", 13200, 7320, 2040);
  Command2 = button(this, "Command2", "終了", 13200, 7860, 2040);
  auto* printerCaption = caption(this, QStringLiteral("印刷先"), 11040, 8460, 900);
  printerCaption->setObjectName(QStringLiteral("LabelPrinterCaption"));
  LabelPrinter = new ctl::PlainLabel(QString(), this);
  LabelPrinter->setObjectName(QStringLiteral("LabelPrinter"));
  LabelPrinter->setAccessibleDescription(QStringLiteral("印刷先"));
  twips::place(LabelPrinter, 11940, 8460, 3300, 255);

  auto hook = [this](QPushButton* b, const char* proc, void (PrintAll::*f)()) {
    connect(b, &QPushButton::clicked, this,
            [this, proc, f] { ui::guarded(proc, [this, f] { (this->*f)(); }); });
  };
  hook(PrintBtn, "PrintBtn_Click", &PrintAll::PrintBtn_Click);
  hook(Command1, "Command1_Click", &PrintAll::Command1_Click);
  hook(Command2, "Command2_Click", &PrintAll::Command2_Click);
  hook(Command5, "Command5_Click", &PrintAll::Command5_Click);
  hook(Command7, "Command7_Click", &PrintAll::Command7_Click);
  hook(Command8, "Command8_Click", &PrintAll::Command8_Click);
  hook(Command9, "Command9_Click", &PrintAll::Command9_Click);
  hook(Command10, "Command10_Click", &PrintAll::Command10_Click);
  hook(Command11, "Command11_Click", &PrintAll::Command11_Click);
  hook(Command12, "Command12_Click", &PrintAll::Command12_Click);
  hook(Command13, "Command13_Click", &PrintAll::Command13_Click);
  hook(Command14, "Command14_Click", &PrintAll::Command14_Click);
  connect(vsF, &QAbstractItemView::doubleClicked, this,
          [this] { ui::guarded("vsF_DblClick", [this] { vsF_DblClick(); }); });
  Text3->installEventFilter(this);
  PrintBtn->installEventFilter(this);
}

bool PrintAll::eventFilter(QObject* o, QEvent* e) {
  // Clicks on 印刷実行 within the desktop's double-click interval of each
  // other are one command: the first printed. The times are the window
  // system's, so a click that waited while the first one printed counts
  // by when it was made.
  if (o == PrintBtn && e->type() == QEvent::MouseButtonDblClick) return true;
  if (o == PrintBtn && e->type() == QEvent::MouseButtonPress) {
    const quint64 at = static_cast<QMouseEvent*>(e)->timestamp();
    const quint64 interval = static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    const bool again = lastPrintPress_ && at >= *lastPrintPress_ && at - *lastPrintPress_ < interval;
    lastPrintPress_ = at;
    if (again) return true;
  }
  if (o == Text3 && e->type() == QEvent::FocusOut)
    ui::guarded("Text3_LostFocus", [this] { Text3_LostFocus(); });
  return forms::Form::eventFilter(o, e);
}

// ------------------------------------------------------------------- load

void PrintAll::formLoad() {
  const PrintServer::Command command;
  m_MoveSet = 0;

  const QString titlePath = progdir::path(QStringLiteral("TITL.DAT"));
  m_Title = QStringLiteral("一覧表印刷");
  if (QFileInfo::exists(titlePath)) {
    if (const auto text = sjis::readTextFile(titlePath))
      if (const auto v = firstValue(*text)) m_Title = *v;
  }
  SpreadPrn = {};
  SpreadPrn.JobName = QStringLiteral("一覧表の印刷");
  SpreadPrn.HeaderTitle = ModuleSpread::headerTitleCodes();
  Text3->setText(m_Title);

  for (int i : {0, 2, 1, 3}) {
    VScroll1[i]->setValue(6);
    Text4[i]->setText(QStringLiteral("6"));
    Text4_Change(i);  // the margin even where the box already showed "6"
  }

  SpreadPrn.ColHeaders = SpreadPrn.RowHeaders = SpreadPrn.Shadows = true;
  SpreadPrn.UseDataMax = SpreadPrn.Border = SpreadPrn.Color = true;
  for (QCheckBox* c : Chk) c->setChecked(true);
  SpreadPrn.PrintType = 0;

  const QString gridPath = progdir::path(QStringLiteral("hyou.vsg"));
  QString problem;
  if (!QFileInfo(gridPath).isFile()) {
    problem = QString::fromUtf8(kNoData);
  } else {
    try {
      grid::loadGrid(*vsF->model(), gridPath);
      // A list has at least its number column, which becomes the row
      // headers.
      if (vsF->cols() < 1)
        problem = QString::fromUtf8(kNoData) + QStringLiteral("\n") +
                  QStringLiteral("一覧表に列がありません：%1").arg(QFileInfo(gridPath).fileName());
    } catch (const grid::FormatError& e) {
      // The file named by its name: a whole path would crowd the message.
      problem = QString::fromUtf8(kNoData) + QStringLiteral("\n") +
                QString::fromUtf8(e.what()).replace(gridPath, QFileInfo(gridPath).fileName());
    }
  }
  if (!problem.isEmpty()) {
    ui::msgBox(problem, ui::vbOKOnly + ui::vbCritical);
    unload();
    return;
  }
  vsF->model()->setFixedCols(1);
  vsF->model()->setEditable(true);
  ModuleSpread::autoSizeCols(*vsF);
  pf_YoushiHoukouDisp();
  showPrinter();
  // The chosen printer stays shown; a system printer the server cannot be
  // asked about is said once.
  const QString serverProblem = ModulePrnter::serverProblemFor(ModulePrnter::currentPrinterName());
  if (!serverProblem.isEmpty()) ui::msgBox(serverProblem, ui::vbOKOnly + ui::vbExclamation);
  // From here on a reshaped or edited grid is work that closing loses,
  // until it is printed.
  kept_ = listState();
}

QStringList PrintAll::listState() const {
  const grid::GridModel& m = *vsF->model();
  QStringList s;
  s << QString::number(m.rows()) << QString::number(m.cols()) << vsF->font().toString();
  for (int c = 0; c < m.cols(); ++c)
    s << QString::number(m.colWidth(c)) << QString::number(m.colHidden(c) ? 1 : 0);
  for (int r = 0; r < m.rows(); ++r) s << QString::number(m.rowHeight(r));
  for (int r = 0; r < m.rows(); ++r)
    for (int c = 0; c < m.cols(); ++c) s << m.text(r, c);
  return s;
}

bool PrintAll::hasUnprintedEdits() const { return isFormLoaded() && !isUnloaded() && listState() != kept_; }

void PrintAll::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    e->accept();
    closeAsking(hasUnprintedEdits());
    return;
  }
  forms::Form::keyPressEvent(e);
}

void PrintAll::closeEvent(QCloseEvent* e) {
  if (keepOpenOnClose([this] { return hasUnprintedEdits(); })) {
    e->ignore();
    return;
  }
  forms::Form::closeEvent(e);
}

// ---------------------------------------------------------- print settings

int32_t& PrintAll::marginRef(int index) const {
  switch (index) {
    case 0:
      return SpreadPrn.MarginLeft;
    case 1:
      return SpreadPrn.MarginTop;
    case 2:
      return SpreadPrn.MarginRight;
    default:
      return SpreadPrn.MarginBottom;
  }
}

int32_t PrintAll::margin(int index) const { return marginRef(index); }

void PrintAll::Text4_Change(int index) {
  if (settingMargin_) return;
  QLineEdit* box = Text4[static_cast<size_t>(index)];
  const QString text = box->text();
  // An empty box is a margin of 0 mm: the spin control shows 0 and the box
  // stays empty.
  const auto v = marginOf(text);
  if (!v) {
    // Refused (a text set in code; keys and pastes never get here): the box
    // returns to its last margin and the margin stays.
    settingMargin_ = true;
    box->setText(marginText_[static_cast<size_t>(index)]);
    settingMargin_ = false;
    return;
  }
  marginText_[static_cast<size_t>(index)] = text;
  {
    QSignalBlocker block(VScroll1[static_cast<size_t>(index)]);
    VScroll1[static_cast<size_t>(index)]->setValue(vb::CInt(*v));
  }
  marginRef(index) = vb::CLng(*v * 567 / 10);
}

void PrintAll::VScroll1_Change(int index) {
  const int v = VScroll1[static_cast<size_t>(index)]->value();
  settingMargin_ = true;
  Text4[static_cast<size_t>(index)]->setText(QString::number(v));
  settingMargin_ = false;
  marginText_[static_cast<size_t>(index)] = QString::number(v);
  marginRef(index) = vb::CLng(v * 567.0 / 10);
}

void PrintAll::Text3_LostFocus() {
  m_Title = vb::Trim(Text3->text());
  SpreadPrn.HeaderTitle = ModuleSpread::headerTitleCodes();
}

void PrintAll::pf_PrnOptionGet() {
  Text3_LostFocus();
  bool* members[6] = {&SpreadPrn.ColHeaders, &SpreadPrn.RowHeaders, &SpreadPrn.Shadows,
                      &SpreadPrn.UseDataMax, &SpreadPrn.Border,     &SpreadPrn.Color};
  for (int i = 0; i < 6; ++i) *members[i] = Chk[static_cast<size_t>(i)]->isChecked();
}

void PrintAll::pf_YoushiHoukouDisp() {
  const double l = twips::left(ImF), t = twips::top(ImF);
  if (ModulePrnter::PrnSettei.Orientation == 1) {
    twips::place(ImF, l, t, 1515, 1935);
    Label1->setText(QStringLiteral("用紙方向：縦"));
  } else if (ModulePrnter::PrnSettei.Orientation == 2) {
    twips::place(ImF, l, t, 1935, 1515);
    Label1->setText(QStringLiteral("用紙方向：横"));
  }
}

void PrintAll::showPrinter() {
  const QString name = ModulePrnter::currentPrinterName();
  LabelPrinter->setText(name);
  LabelPrinter->setAccessibleName(name);
  LabelPrinter->setToolTip(name);
}

void PrintAll::pf_SpreadTenki() {
  ui::WaitCursor wait;
  ModuleSpread::fillSheet(SS, *vsF);
}

// ------------------------------------------------------------------ print

void PrintAll::PrintBtn_Click() {
  const PrintServer::Command command;
  const auto failed = [] {
    ui::msgBox(
        QStringLiteral(
            "何かの原因で、印刷エラーが発生しました。\n印刷が出来なかった場合再度実行してみてください"),
        ui::vbOKOnly + ui::vbExclamation);
  };
  // The printer refused the list: said with its cause; the printer shown
  // is the one the list would go to, which may have left the system.
  const auto refused = [this](const QString& message) {
    ui::msgBox(message, ui::vbOKOnly + ui::vbExclamation);
    showPrinter();
  };
  try {
    pf_SpreadTenki();
    const QString date = vb::Format(clk::today(), QStringLiteral("g e/mm/dd"));
    pf_PrnOptionGet();

    ModuleSpread::PrintJob job;
    job.header = ModuleSpread::headerCodes(SpreadPrn.HeaderTitle);
    job.footer = ModuleSpread::footerCodes();
    job.title = m_Title;
    job.date = date;
    job.settings = SpreadPrn;
    job.orientation = ModulePrnter::PrnSettei.Orientation;

    QPrinter& printer = ModulePrnter::Printer();
    if (!ModulePrnter::printerChosen()) {
      ui::msgBox(QStringLiteral("プリンターが選択されていません。\r\nプリンターを選択、設定してください。"),
                 ui::vbOKOnly + ui::vbExclamation);
      return;
    }
    // The list comes out on its own paper or not at all.
    QString cause;
    const std::optional<bool> hasPaper = ModulePrnter::hasPaper(printer.pageLayout().pageSize(), &cause);
    if (!hasPaper) {
      if (PrintServer::aborted()) return;  // stopped by the user: nothing more is said
      refused(PrintQueue::refusedMessage(ModulePrnter::currentPrinterName(), cause));
      return;
    }
    if (!*hasPaper) {
      ui::msgBox(ModulePrnter::kPaperMessage, ui::vbOKOnly);
      return;
    }
    QString pdf;
    if (ModulePrnter::isPdfPrinter()) {
      const auto chosen = ModulePrnter::askPdfFile(
          this, QStringLiteral("一覧表_%1.pdf").arg(clk::today().toString(QStringLiteral("yyyyMMdd"))));
      if (!chosen) return;  // cancelled: nothing printed
      pdf = *chosen;
    }
    ModuleSpread::preparePrinter(printer, job);
    ModulePrnter::PrintDocument doc(printer, pdf);
    QString why;
    if (!doc.begin(&why)) {
      if (PrintServer::aborted()) return;
      // A queue that has left the system is no longer the printer.
      if (doc.missing()) ModulePrnter::forgetPrinter();
      doc.refused() ? refused(why) : failed();
      return;
    }
    // The list is laid out in the area it is drawn in, so that every margin
    // is kept on every side.
    ModuleSpread::printSheet(doc, ModulePrnter::drawingAreaTwips(printer), SS, job);
    if (!doc.commit(&why)) {
      doc.refused() ? refused(why) : failed();
      return;
    }
    // On paper: the list's edits are settled.
    kept_ = listState();
  } catch (const std::exception&) {
    // The document, when one was begun, is dropped with its partial file.
    failed();
  }
}

void PrintAll::Command1_Click() {
  const PrintServer::Command command;
  if (!ModulePrnter::puf_PrinterDialog(this)) return;
  showPrinter();
  const int16_t o = ModulePrnter::PrnSettei.Orientation;
  if (o == ModulePrnter::kPortrait || o == ModulePrnter::kLandscape)
    ModulePrnter::Printer().setPageOrientation(o == ModulePrnter::kLandscape ? QPageLayout::Landscape
                                                                             : QPageLayout::Portrait);
  ui::WaitCursor wait;
  pf_YoushiHoukouDisp();
}

void PrintAll::Command2_Click() { closeAsking(hasUnprintedEdits()); }

// ---------------------------------------------------------------- editing

void PrintAll::Command13_Click() {
  m_MoveSet = 1;
  Text15->setText(QString::number(vsF->row()));
  Text16->setText(QString::number(vsF->col()));
}

void PrintAll::Command7_Click() {
  auto howTo = [] {
    ui::msgBox(QStringLiteral("移動元を設定してください。\n設定・移動の仕方は、\n"
                              "移動したい列をマウスクリックして、「移動元設定」ボタンを押します。\n"
                              "続いて、移動したい先の列をクリックして、「移動実行」ボタンを押します。"),
               ui::vbOKOnly + ui::vbExclamation);
  };
  if (m_MoveSet != 1) {
    howTo();
    return;
  }
  const double v = vb::Val(Text16->text());
  const int from = v >= 0 && v < vsF->cols() ? static_cast<int>(v) : -1;
  if (from < vsF->model()->fixedCols()) {
    howTo();  // the source column no longer exists
    return;
  }
  if (vsF->col() < vsF->model()->fixedCols()) return;  // no destination
  if (!ModuleSpread::moveCol(*vsF, from, vsF->col())) return;
  m_MoveSet = 0;
}

void PrintAll::Command10_Click() { ModuleSpread::insertCol(*vsF, vsF->col()); }
void PrintAll::Command9_Click() { ModuleSpread::removeCol(*vsF, vsF->col()); }
void PrintAll::Command12_Click() { ModuleSpread::insertRow(*vsF, vsF->row()); }
void PrintAll::Command11_Click() { ModuleSpread::removeRow(*vsF, vsF->row()); }
void PrintAll::Command14_Click() { ModuleSpread::autoSizeCols(*vsF); }

void PrintAll::Command8_Click() {
  dlgRowCol* dlg = forms::FormInstance<dlgRowCol>::instance();
  dlg->setGrid(vsF);
  dlg->showModal(this);
}

void PrintAll::Command5_Click() {
  const auto chosen = ui::fontDialog(this, vsF->font());
  if (!chosen) return;  // cancelled: the grid keeps its font
  m_FontName = chosen->family();
  const double size = chosen->pointSizeF() > 0 ? chosen->pointSizeF() : chosen->pointSize();
  m_FontSize = vb::CInt(size);
  if (m_FontSize < 1) return;
  QFont f = vsF->font();
  f.setFamily(m_FontName);
  f.setPointSize(m_FontSize);
  vsF->setFont(f);
  vsF->viewport()->update();
}

void PrintAll::vsF_DblClick() {
  if (!vsF->model()->editable()) return;
  const QModelIndex i = vsF->currentIndex();
  if (i.isValid()) vsF->edit(i);
}
