// The layout printer's preview page, paper mode, printer choice, font and
// printing: the form hands its grids and boxes to the renderer and to the
// printing run.
#include "printing/frmPrnZQ.h"

#include "printing/Fontcom.h"
#include "printing/LayoutPrint.h"
#include "printing/LayoutRender.h"
#include "printing/ModulePrnter.h"
#include "printing/PrintServer.h"
#include "printing/frmPrnZQ_widgets.h"
#include "platform/twips.h"

#include <algorithm>
#include <cmath>

namespace {

// A scroll bar's maximum from a page measure in twips (wide: a page at any
// zoom fits).
int scrollMax(double twipsValue) { return std::max(0, static_cast<int>(std::lround(twipsValue))); }

}  // namespace

const QImage& frmPrnZQ::previewImage() const { return picMain->image(); }

bool frmPrnZQ::fillPrinterList(QString* problem) {
  QString why;
  const QStringList names = ModulePrnter::printerNames(&why);
  if (problem) *problem = why;
  TextPRNNM->clear();
  TextPRNNM->addItems(names);
  TextPRNNM->setCurrentIndex(-1);
  TextPRNNM->setEditText(QString());
  return why.isEmpty();
}

// The printers as they are now, the printer name kept as it stands; with
// `dropGone`, a printer of the list that the print server no longer has is
// no longer the choice (a name typed as no printer stays as typed).
void frmPrnZQ::refreshPrinterList(bool dropGone) {
  const QString name = TextPRNNM->currentText();
  const auto has = [&](const QString& n) {
    return TextPRNNM->findText(n, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
  };
  const bool wasListed = has(name);
  const bool read = fillPrinterList();
  if (dropGone && wasListed && read && !has(name)) return;
  TextPRNNM->setEditText(name);
}

// Sizes the preview page to the current printer's page at the zoom.
void frmPrnZQ::sizePreview() {
  pageTwips_ = ModulePrnter::puf_PreviewSize(m_Zoom);
  placePreview();
}

void frmPrnZQ::placePreview() {
  twips::place(picMain, 100, 0, pageTwips_.width, pageTwips_.height);
  // The page never scrolls out of sight: at the end of the bars its right
  // edge stands at the frame's right edge and its bottom edge where the
  // designer starts, so a strip of it above the designer always takes the
  // click that sends the designer behind.
  const double frameWidth = twips::fromPx(Picture1->width() - 2 * Picture1->frameWidth());
  const double strip = twips::fromPx(SSTab1->geometry().top() - Picture1->geometry().top());
  XSLBar->setMaximum(scrollMax(pageTwips_.width + 100 - frameWidth));
  YSLBar->setMaximum(scrollMax(pageTwips_.height - strip));
}

LayoutModel::UserItems frmPrnZQ::userItems() const {
  return LayoutModel::userItemsFromGrid(*FGridKO->model());
}

void frmPrnZQ::pf_PreviewDraw() {
  const LayoutModel::Layout items = LayoutModel::layoutFromGrid(*vsFGrid->model());
  const LayoutModel::UserItems user = userItems();
  LayoutRender::PageSource src;
  src.items = &items;
  src.data = FGrid->model();
  src.dataRow = 1;
  src.user = &user;
  src.title = m_Title;
  // The renderer shows its own message for an item it cannot draw and
  // keeps what it drew up to there.
  picMain->setImage(LayoutRender::previewImage(src, m_Zoom, pageTwips_));
}

void frmPrnZQ::pf_YoushiSet(int16_t mode) {
  picMain->clear();
  pageTwips_ = LayoutRender::pf_YoushiSet(mode, m_Zoom);
  placePreview();
  pf_GridSettei();
  pf_InsatuSetteiLoad();
  pf_PreviewDraw();
}

void frmPrnZQ::Command2_Click() {
  const PrintServer::Command command;
  guarded("Command2_Click", [&] {
    const LayoutModel::Layout items = LayoutModel::layoutFromGrid(*vsFGrid->model());
    const LayoutModel::UserItems user = userItems();
    LayoutPrint::PrintJob job;
    job.printerName = TextPRNNM->currentText();
    job.marginTop = Text1[0]->text();
    job.marginLeft = Text1[1]->text();
    job.noTitle = m_NoTitle;
    job.title = m_Title;
    job.items = &items;
    job.data = FGrid->model();
    job.user = &user;
    job.pdfName = LayoutPrint::pdfNameFor(m_Title, *FGrid->model());
    // A printer that refused the job may have left the system.
    if (LayoutPrint::Print(job, this) == LayoutPrint::Result::Refused) refreshPrinterList(true);
  });
}

void frmPrnZQ::Command6_Click() {
  const PrintServer::Command command;
  guarded("Command6_Click", [&] {
    refreshPrinterList();
    if (PrintServer::aborted()) return;                     // stopped by the user
    ModulePrnter::selectPrinter(TextPRNNM->currentText());  // the dialog starts from the form's printer
    if (PrintServer::aborted()) return;
    bool accepted = false;
    // The printer chosen there is the one this form prints on.
    if (ModulePrnter::puf_PrinterDialog(this, &accepted) && accepted)
      TextPRNNM->setEditText(ModulePrnter::currentPrinterName());
  });
}

void frmPrnZQ::Command5_Click() {
  guarded("Command5_Click", [&] {
    // Cancel in the dialog changes nothing.
    if (!Fontcom::puf_FontDialog(this, picMain, 0)) return;
    Fontcom::puf_GetFont(nullptr, Fontcom::PrnFontCur);
    Fontcom::PrnFontNew = Fontcom::PrnFontCur;
    Fontcom::PrnFontNew.Name = picMain->font().family();
    Fontcom::puf_SetFont(nullptr, Fontcom::PrnFontNew);
  });
}
