// The printer helpers shared by the layout printer and the list printer:
// the current printer and the printer list (the system's printers and the
// "PDF" entry), paper and orientation, the printer dialog, the preview page
// size, the conversions between millimetres, twips and points, and the
// drawing of a line, a box, a text and a number in digit cells.
//
// Drawing surfaces are QPainters whose unit is one twip: a printer page
// (PrintDocument scales its painter so), or a preview page (a picture box's
// surface, 15 twips to the pixel). Layout measures are millimetres; a font
// size is always a whole number of points.
#pragma once

#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

class QPainter;
class QPrinter;
class QWidget;

namespace ModulePrnter {

// ------------------------------------------------------------------ records

// A rectangle handed to the drawing helpers; its meaning depends on the
// helper (text: left, top, -, character height in mm; line and box: the two
// corner points in mm; picture fit: left, top, width, height in twips).
struct PrnRect {
  double X = 0, Y = 0, W = 0, H = 0;
};

// The print settings. PaperSize takes the Windows paper codes (9 A4, 13 JIS
// B5), Orientation 1 portrait, 2 landscape; 0 means "not set yet". The two
// further settings are sent as 1 when 0 and have no meaning here.
struct PrnSetteiType {
  int16_t PaperSize = 0;
  int16_t Orientation = 0;
  int16_t ExtraSet1 = 0;
  int16_t ExtraSet2 = 0;
};
// Shared by every printing form for the whole run of the program.
extern PrnSetteiType PrnSettei;

constexpr int16_t kPaperA4 = 9;
constexpr int16_t kPaperB5 = 13;
constexpr int16_t kPortrait = 1;
constexpr int16_t kLandscape = 2;

// The printer list's entry that writes a PDF file.
inline const QString kPdfPrinterName = QStringLiteral("PDF");
// The PDF entry's printable area starts this far inside every paper edge.
constexpr double kPdfMarginMm = 3.0;

// The paper message, shown when the printer refuses a paper or orientation.
inline const QString kPaperMessage =
    QStringLiteral("プリンター用紙が設定できませんでした。直接プリンター用紙を設定して下さい");

// ------------------------------------------------------------- conversions

// mm * 567 / 10, unrounded.
double puf_MmToTwip(double mm);
// twips / divisor / 20; a divisor of 0 counts as 1.
double puf_TwipToPoint(double twips, int16_t divisor = 0);
// The whole-point font size of a character height of `heightMm` at `zoom`:
// points of (mm in twips * zoom), rounded halves to even. A size beyond 16
// bits raises overflow (vb::Error 6), as the original conversion did.
int16_t fontPoints(double heightMm, double zoom);
// A millimetre value as a whole number of twips (32 bits, halves to even):
// the list printer's margins (5 mm 284, 6 mm 340, 10 mm 567, 15 mm 850).
int32_t mmToTwipLong(double mm);

// ------------------------------------------------------------------ printers

// Every printer the user can choose: the system's printers in the system's
// order, then "PDF". The print server is asked off the window's thread
// (PrintServer); when it cannot be asked, the list holds "PDF" alone and
// `problem` (when given) says why (else it is cleared).
QStringList printerNames(QString* problem = nullptr);
// The system's printers alone, asked as above.
QStringList systemPrinterNames(QString* problem = nullptr);
// Why a form opening on the printer `name` cannot reach it: the print
// server's message (kNoConnection, kNoAnswer) when `name` is a system
// printer and the server does not answer; empty for "PDF", no name, a
// server that answers or a wait the user ended.
QString serverProblemFor(const QString& name);

// The current printer ("the Printer" of the printing forms). Created on first
// use as the system's default printer, or the "PDF" entry when the system
// has none. The printer's paper, orientation and margins are this module's;
// its output file is set by PrintDocument.
QPrinter& Printer();
// The name of the current printer: a system printer's name or "PDF" (the
// device's own name for a printer given to setPrinter).
QString currentPrinterName();
// Makes the printer of that exact name current (case and width count); true
// when one matched. No match keeps the current printer and returns false,
// with the cause in `why` (no such printer, or the print server's
// message). "PDF" never asks the print server.
bool selectPrinter(const QString& name, QString* why = nullptr);
// Makes `printer` the current printer (for a printer chosen in code, such as
// a special device); the module owns it from now on.
void setPrinter(std::unique_ptr<QPrinter> printer);
// A new printer for the list's entry of that exact name (set up as
// selectPrinter sets it up), not yet current; null when no entry matches
// or the print server cannot be asked, with the cause in `why`.
std::unique_ptr<QPrinter> makePrinter(const QString& name, QString* why = nullptr);
// Makes `printer`, made by makePrinter(name), the current printer.
void adoptPrinter(const QString& name, std::unique_ptr<QPrinter> printer);
// No printer is chosen any more (the current one has left the system): the
// name is empty until one is chosen; never the system's default or "PDF" in
// silence.
void forgetPrinter();
// Whether a printer is chosen (false after forgetPrinter, until one is).
bool printerChosen();
// Whether the current printer is the "PDF" entry.
bool isPdfPrinter();

// Whether the current printer prints on `paper`: the PDF entry always; a
// system printer when the paper is among its own (or it takes any size).
// nullopt when the print server cannot tell, its message in `why`.
std::optional<bool> hasPaper(const QPageSize& paper, QString* why = nullptr);
// Applies PrnSettei to the current printer: paper size, then orientation.
// Stops at the first setting the printer refuses and returns false (nothing
// shown; `why` holds the print server's message when it could not be
// asked); the further settings become 1 in the record.
bool puf_PrinterSet(PrnSetteiType& settei, QString* why = nullptr);
// PaperSize 9 (A4) or 13 (B5), orientation by the word ("TATE" portrait,
// "YOKO" landscape, compared in upper case; any other word keeps the
// orientation), then puf_PrinterSet. A refused setting shows the paper
// message (OK, no icon), a print server that cannot be asked its own
// message, and returns false.
bool puf_PaperA4(const QString& houkou);
bool puf_PaperB5(const QString& houkou);
// The paper of a Windows paper code (9 A4, 13 JIS B5; anything else A4).
QPageSize paperOf(int16_t paperSize);

// The printer set-up dialog: the printer chosen from the list (the system's
// printers and "PDF"), with its paper, orientation and margins (the page
// set-up dialog, through the dialog seam). OK makes the chosen printer
// current; afterwards PrnSettei.Orientation = the current printer's
// orientation. True when the dialog ran (accepted or not), with `accepted`
// telling which; false after an error.
bool puf_PrinterDialog(QWidget* parent, bool* accepted = nullptr);

// The current printer's full page (paper size and orientation): its size in
// whole twips, PageWidth and PageHeight, and that size multiplied by zoom,
// the size of a preview page, one scale unit of which is one screen twip.
struct PreviewSize {
  double width = 0, height = 0;
  double PageWidth = 0, PageHeight = 0;
};
PreviewSize puf_PreviewSize(double zoom);

// The size in twips of the area a print document draws in on `printer`:
// the printable area, whose corner is the painter's origin (for the "PDF"
// entry the paper less kPdfMarginMm on every side).
QSizeF drawingAreaTwips(const QPrinter& printer);
// The right edge of the printable area, in mm from the paper's left edge.
double printableRightMm(const QPrinter& printer);

// ------------------------------------------------------------------- drawing

// A line (mode 0) from (X, Y) to (W, H), a box outline (mode 1) or a filled
// box (mode 2) with those corners, in mm; colour by the QBColor palette
// index. Other modes draw nothing.
void puf_DrawLine(QPainter& p, const PrnRect& r, int16_t color, int16_t mode);
// The text with its top-left at (X, Y) mm * zoom, in the font size of the
// character height H at that zoom. With `fitMm` > 0 the text stays within
// that many mm (* zoom) from X: a longer text is narrowed (scaled across)
// down to half its width, and below that made smaller both ways, its top
// kept; it is never cut. A text that fits is drawn as without a limit; so
// is one that fits within `wholeMm` (when greater than `fitMm`: the room
// up to the next item, of which a fitted text leaves a little free).
void puf_PrintText(QPainter& p, const PrnRect& r, const QString& text, double zoom, double fitMm = 0,
                   double wholeMm = 0);
// The scales puf_PrintText draws a text of `naturalWidth` at, to fit
// `room` (same unit): across and down; {1, 1} when it fits or there is no
// room to fit into (room <= 0).
struct TextScale {
  double across = 1, down = 1;
};
TextScale fitScale(double naturalWidth, double room);
// A number in `cells` digit cells, one character per cell, each cell as wide
// as "9" in the font of character height H. Alignment 1: the last character
// in the last cell; alignment 0: the first character in the first cell. A
// text longer than its cells is drawn in full, its end still in the last
// cell (alignment 1), so an amount never vanishes. An empty text draws
// nothing.
void puf_PrintKeta(QPainter& p, const PrnRect& r, const QString& text, double zoom, int16_t align,
                   int16_t cells);
// The x (twips, on the surface) where character i (0-based) of an n-character
// text starts in digit cells: what puf_PrintKeta uses.
double ketaCellX(double x0, double cellWidth, int n, int i, int16_t align, int16_t cells);

// The font name the drawing helpers use on the next call (a stored Windows
// name is shown in an IPA font). Changed by the font button.
QString drawFontName();
void setDrawFontName(const QString& name);

// --------------------------------------------------------------- documents

// The PDF file the "PDF" entry writes: asks with the save dialog (seam),
// proposing `proposedName` in the user's documents folder
// (ui::proposedSavePath); nullopt when cancelled.
// The name is confined to a plain file name (no folders) and ends in ".pdf".
// A chosen name without an extension gets ".pdf"; when a file of that name
// exists, the message box asks before it is replaced (No: nullopt).
std::optional<QString> askPdfFile(QWidget* parent, const QString& proposedName);

// One print document on a printer. On a system printer, begin() first
// makes sure the printer exists and accepts jobs, and asks for the paper
// by name (PageSize as well as media, so that a printer whose own default
// is other paper prints on the paper asked for); commit() makes sure the
// print server took the job. begin() opens it with a painter scaled to
// twips whose origin is the printable area's corner (as printing on Windows
// does; the "PDF" entry's is 3 mm inside the paper). For a PDF the document
// is written to a temporary file beside `pdfPath` and renamed to it by
// commit(); a document not committed is aborted (the printer job dropped,
// the temporary file removed), so a failure never leaves a partial document.
class PrintDocument {
 public:
  PrintDocument(QPrinter& printer, const QString& pdfPath = {});
  ~PrintDocument();
  PrintDocument(const PrintDocument&) = delete;
  PrintDocument& operator=(const PrintDocument&) = delete;

  // False (with a Japanese reason) when the printer or the file cannot be
  // opened.
  bool begin(QString* error = nullptr);
  QPainter& painter();
  QPrinter& printer();
  // Starts the next page; call only before a page that follows.
  bool newPage(QString* error = nullptr);
  // Ends the document; for a PDF moves it into place. False with a reason
  // on failure (nothing left behind).
  bool commit(QString* error = nullptr);
  // Drops the document (also done by the destructor when not committed).
  void abort();
  // Whether begin() or commit() failed because the printer refused the job
  // (missing, not accepting jobs, or the server refused the submission),
  // or the server did not answer the submission (or the user stopped its
  // wait) and the job may have reached it: the reason is then
  // "<printer> に印刷できませんでした。" with the cause.
  bool refused() const;
  // Whether begin() failed because the print server has no such printer.
  bool missing() const;

 private:
  // commit() on a system printer: the job handed to the print server off
  // the window's thread.
  bool submit(QString* error);

  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace ModulePrnter
