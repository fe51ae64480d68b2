/*
 * Print runs one printing of an estimate. It checks the printer name and asks for the paper,
 * selects that printer, sets A4 portrait and the job name, and asks for a PDF file when the
 * current printer is the PDF one. It then opens a document, has printPages draw into it, and
 * commits it. printPages fills one LayoutRender::PageSource and draws it once per data row,
 * changing only src.dataRow. Every way out becomes a Result with its message: Cancelled, and no
 * message, when the user stopped a print-server wait; otherwise Refused or Failed, by what the
 * document reports.
 */
#include "printing/LayoutPrint.h"

#include "platform/grid.h"
#include "platform/msgbox.h"
#include "platform/vb.h"
#include "printing/LayoutRender.h"
#include "printing/PrintQueue.h"
#include "printing/PrintServer.h"

#include <QPrinter>

namespace LayoutPrint {

QString jobNameFor(const QString& title, const grid::GridModel& data) {
  QString number = vb::Trim(data.text(1, 2));
  QString name = vb::Trim(title);
  name.remove(QChar(0x3000));  // the title's spacing blanks
  name.remove(QLatin1Char(' '));
  if (name.isEmpty()) name = QStringLiteral("見積書");
  if (!number.isEmpty()) name += QLatin1Char('_') + number;
  return name;
}

QString pdfNameFor(const QString& title, const grid::GridModel& data) {
  return jobNameFor(title, data) + QStringLiteral(".pdf");
}

void printPages(ModulePrnter::PrintDocument& doc, const PrintJob& job) {
  // vb::Val reads the leading number of what was typed, so "10mm" gives 10 and text that does not
  // start with a number gives 0.
  const double top = vb::Val(job.marginTop);
  const double left = vb::Val(job.marginLeft);
  LayoutRender::PageSource src;
  src.items = job.items;
  src.data = job.data;
  src.user = job.user;
  src.title = job.title;
  // Texts fit up to the printable area's right edge, in the items' own mm.
  const double rightEdge =
      ModulePrnter::drawingAreaTwips(doc.printer()).width() / ModulePrnter::puf_MmToTwip(1) - left;
  const auto paper = [&](bool title) {
    LayoutRender::RenderParams prm = LayoutRender::RenderParams::paper(top, left, title);
    prm.rightEdge = rightEdge;
    return prm;
  };
  // With no data grid, or a grid holding only its title row 0, lastRow is 0 and a single title
  // page is printed.
  const int lastRow = job.data ? job.data->rows() - 1 : 0;
  if (lastRow < 1) {
    // No data row: the sheet carries the title alone.
    src.items = nullptr;
    LayoutRender::drawPage(doc.painter(), src, paper(job.noTitle == 0));
    return;
  }
  for (int row = 1; row <= lastRow; ++row) {
    // newPage is called before every row but the first, so N data rows give N pages. A refused
    // page becomes a RenderError, which Print turns into Failed.
    if (row > 1) {
      QString why;
      if (!doc.newPage(&why)) throw LayoutRender::RenderError(why.toStdString());
    }
    src.dataRow = row;
    // The title goes on the first page only.
    const auto prm = paper(job.noTitle == 0 && row == 1);
    LayoutRender::drawPage(doc.painter(), src, prm);
  }
}

Result Print(const PrintJob& job, QWidget* parent) {
  if (job.printerName.isEmpty()) {
    ui::msgBox(QStringLiteral("プリンターが選択されていません。\r\nプリンターを選択、設定してください。"),
               ui::vbOKOnly + ui::vbExclamation);
    return Result::Cancelled;
  }
  if (ui::msgBox(QStringLiteral("用紙を準備して下さい。\r\nＯＫで印刷を開始します。"),
                 ui::vbOKCancel + ui::vbInformation) != ui::vbOK) {
    ui::msgBox(QStringLiteral("印刷を中止します。"), ui::vbOKOnly + ui::vbExclamation);
    return Result::Cancelled;
  }
  const auto refused = [&](const QString& message) {
    ui::msgBox(message, ui::vbOKOnly + ui::vbExclamation);
    return Result::Refused;
  };
  // The user stopped a wait for the print server: nothing more is said.
  const auto stopped = [] { return PrintServer::aborted(); };
  // The printer of that exact name, and no other.
  QString cause;
  // The aborted check comes first, so that a wait the user stopped ends quietly rather than as a
  // refusal.
  if (!ModulePrnter::selectPrinter(job.printerName, &cause)) {
    if (stopped()) return Result::Cancelled;
    return refused(PrintQueue::refusedMessage(
        job.printerName, cause.isEmpty() ? QStringLiteral("プリンターが見つかりません。") : cause));
  }
  // Here a paper failure returns with no message of its own.
  if (!ModulePrnter::puf_PaperA4(QStringLiteral("tate")))
    return stopped() ? Result::Cancelled : Result::Failed;
  ModulePrnter::Printer().setDocName(job.data ? jobNameFor(job.title, *job.data) : vb::Trim(job.title));

  QString pdfPath;
  if (ModulePrnter::isPdfPrinter()) {
    // The dialog proposes job.pdfName when one is given; otherwise it proposes the name built from
    // the title and data row 1.
    const auto chosen = ModulePrnter::askPdfFile(
        parent, job.pdfName.isEmpty() && job.data ? pdfNameFor(job.title, *job.data) : job.pdfName);
    if (!chosen) return Result::Cancelled;
    pdfPath = *chosen;
  }

  const auto failed = [](const QString& why) {
    ui::msgBox(QStringLiteral("印刷中にエラーが発生しました。印刷を中止します。\r\n") + why,
               ui::vbOKOnly + ui::vbExclamation);
    return Result::Failed;
  };
  ModulePrnter::PrintDocument doc(ModulePrnter::Printer(), pdfPath);
  QString why;
  if (!doc.begin(&why)) {
    if (stopped()) return Result::Cancelled;
    return doc.refused() ? refused(why) : failed(why);
  }
  try {
    printPages(doc, job);
  } catch (const std::exception& e) {
    doc.abort();
    return failed(QString::fromStdString(e.what()));
  }
  if (!doc.commit(&why)) return doc.refused() ? refused(why) : failed(why);
  return Result::Printed;
}

}  // namespace LayoutPrint
