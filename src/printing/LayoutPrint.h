// Printing an estimate through its layout ("印刷実行"): every print-data row
// is a page, the title on the first page only, the items shifted by the two
// margins, on A4 portrait, through the current printer or into a PDF file.
#pragma once

#include "printing/LayoutModel.h"
#include "printing/ModulePrnter.h"

#include <QString>
#include <cstdint>

class QWidget;
namespace grid {
class GridModel;
}

namespace LayoutPrint {

struct PrintJob {
  QString printerName;  // the printer box: a system printer's name or "PDF"
  QString marginTop;    // the margin boxes, mm as typed (leading number)
  QString marginLeft;
  int16_t noTitle = 0;  // 1: no title on paper
  QString title;
  const LayoutModel::Layout* items = nullptr;
  const grid::GridModel* data = nullptr;  // rows 1.. are the pages
  const LayoutModel::UserItems* user = nullptr;
  // For the "PDF" entry: the file name the save dialog proposes, in the
  // program folder (confined to a plain name).
  QString pdfName;
};

// Refused: the printer is missing, takes no jobs or refused the job.
enum class Result { Printed, Cancelled, Failed, Refused };

// The printing run, with the messages of the layout printer:
//  - no printer name: "プリンターが選択されていません。" / "プリンターを選択、
//    設定してください。" and nothing printed;
//  - the question "用紙を準備して下さい。" / "ＯＫで印刷を開始します。" (OK,
//    Cancel); Cancel: "印刷を中止します。";
//  - the printer of that exact name becomes current; when none matches (a
//    printer removed meanwhile), or the printer does not accept jobs or
//    refuses this one: "<printer> に印刷できませんでした。" with the cause,
//    and Refused;
//  - the job is named "<title>_<number>", as the PDF file is proposed;
//  - A4 portrait; a refused paper shows the paper message and prints nothing;
//  - "PDF": the save dialog; Cancel prints nothing;
//  - an error while printing ends the job, leaves no document behind and
//    shows "印刷中にエラーが発生しました。印刷を中止します。" with the reason.
Result Print(const PrintJob& job, QWidget* parent = nullptr);

// The PDF file name proposed for an estimate: "<title>_<number>.pdf", the
// number being data item 2 of data row 1.
QString pdfNameFor(const QString& title, const grid::GridModel& data);
// The print job's name of an estimate: "<title>_<number>".
QString jobNameFor(const QString& title, const grid::GridModel& data);

// Draws every page of the job into an open document (no messages, no
// printer choice, no paper setting): what Print does once the document is
// open. Throws LayoutRender::RenderError or vb::Error.
void printPages(ModulePrnter::PrintDocument& doc, const PrintJob& job);

}  // namespace LayoutPrint
