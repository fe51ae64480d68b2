#include "printing/ModulePrnter.h"

#include "platform/msgbox.h"
#include "platform/vb.h"
#include "printing/Fontcom.h"
#include "printing/PrintQueue.h"
#include "printing/PrintServer.h"
#include "printing/PrinterSetup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrintEngine>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <array>
#include <cstdio>
#include <sys/stat.h>

namespace ModulePrnter {

PrnSetteiType PrnSettei;

namespace {

std::unique_ptr<QPrinter>& currentPrinter() {
  static std::unique_ptr<QPrinter> p;
  return p;
}
QString& currentName() {
  static QString n;
  return n;
}
bool& forgotten() {
  static bool f = false;
  return f;
}
QString& drawFont() {
  static QString f = Fontcom::kDefaultFontName;
  return f;
}

// The permissions a finished PDF takes: those of the file it replaces, or
// those of any new file (read and write as the umask allows). The temporary
// file it is written to is private to its owner.
QFile::Permissions finishedPdfPermissions(const QString& target) {
  if (QFileInfo(target).isFile()) return QFile::permissions(target);
  // The process's umask, read without changing it (setting it, even for a
  // moment, would touch files other threads create meanwhile).
  mode_t mask = 022;
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (!line.startsWith("Umask:")) continue;
      bool ok = false;
      const uint m = line.mid(6).trimmed().toUInt(&ok, 8);
      if (ok) mask = static_cast<mode_t>(m);
      break;
    }
  }
  QFile::Permissions p;
  if (!(mask & S_IRUSR)) p |= QFile::ReadOwner | QFile::ReadUser;
  if (!(mask & S_IWUSR)) p |= QFile::WriteOwner | QFile::WriteUser;
  if (!(mask & S_IRGRP)) p |= QFile::ReadGroup;
  if (!(mask & S_IWGRP)) p |= QFile::WriteGroup;
  if (!(mask & S_IROTH)) p |= QFile::ReadOther;
  if (!(mask & S_IWOTH)) p |= QFile::WriteOther;
  return p;
}

std::unique_ptr<QPrinter> makePdfPrinter() {
  std::unique_ptr<QPrinter> p;
  {
    // Making any printer asks the print server for the default printer:
    // the PDF entry needs none.
    PrintServer::NoServerHere noServer;
    p = std::make_unique<QPrinter>(QPrinter::HighResolution);
  }
  p->setOutputFormat(QPrinter::PdfFormat);
  // The PDF engine keeps its margins in whole points; the document places
  // the 3 mm printable-area corner itself (PrintDocument::begin).
  p->setFullPage(true);
  p->setPageSize(QPageSize(QPageSize::A4));
  p->setPageOrientation(QPageLayout::Portrait);
  p->setPageMargins(QMarginsF(kPdfMarginMm, kPdfMarginMm, kPdfMarginMm, kPdfMarginMm),
                    QPageLayout::Millimeter);
  return p;
}

std::unique_ptr<QPrinter> makeSystemPrinter(const QPrinterInfo& info) {
  auto p = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  p->setFullPage(false);
  return p;
}

// The print server's options the printer's engine sends with a job, as
// name and value pairs.
const QPrintEngine::PrintEnginePropertyKey kServerOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// The engine asks a system printer for the paper by its media name only,
// which the print server ranks below the printer's own default PageSize:
// the job asks for the paper by its PageSize name as well.
void askForPaper(QPrinter& printer) {
  QPrintEngine* engine = printer.printEngine();
  if (!engine) return;
  QStringList options = engine->property(kServerOptions).toStringList();
  for (qsizetype i = 0; i + 1 < options.size();) {
    if (options[i] == QLatin1String("PageSize"))
      options.remove(i, 2);
    else
      i += 2;
  }
  const QString key = printer.pageLayout().pageSize().key();
  if (key.isEmpty()) return;
  options << QStringLiteral("PageSize") << key;
  engine->setProperty(kServerOptions, options);
}

// The QBColor palette.
QColor qbColor(int16_t i) {
  static const std::array<QColor, 16> c = {
      QColor(0, 0, 0),       QColor(0, 0, 128),   QColor(0, 128, 0),   QColor(0, 128, 128),
      QColor(128, 0, 0),     QColor(128, 0, 128), QColor(128, 128, 0), QColor(192, 192, 192),
      QColor(128, 128, 128), QColor(0, 0, 255),   QColor(0, 255, 0),   QColor(0, 255, 255),
      QColor(255, 0, 0),     QColor(255, 0, 255), QColor(255, 255, 0), QColor(255, 255, 255)};
  if (i < 0 || i > 15) throw vb::Error(vb::kErrInvalidCall, "QBColor: colour out of range");
  return c[static_cast<size_t>(i)];
}

// The drawing font of a character height at a zoom, in twips.
QFont drawingFont(double heightMm, double zoom) {
  Fontcom::installFontSubstitutions();
  const int16_t pt = fontPoints(heightMm, zoom);
  QFont f(drawFontName());
  f.setStyleStrategy(QFont::PreferOutline);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(false);
  // The painter's unit is a twip: a point is 20 of them. A size below one
  // point draws at one point.
  f.setPixelSize(pt < 1 ? 20 : pt * 20);
  return f;
}

}  // namespace

// ------------------------------------------------------------- conversions

double puf_MmToTwip(double mm) { return mm * 567 / 10; }

double puf_TwipToPoint(double twips, int16_t divisor) {
  const double d = divisor == 0 ? 1 : divisor;
  return twips / d / 20;
}

int16_t fontPoints(double heightMm, double zoom) {
  return vb::CInt(puf_TwipToPoint(puf_MmToTwip(heightMm) * zoom));
}

int32_t mmToTwipLong(double mm) { return vb::CLng(puf_MmToTwip(mm)); }

// ------------------------------------------------------------------ printers

QStringList systemPrinterNames(QString* problem) {
  if (problem) problem->clear();
  const auto reply = PrintServer::askAfterProbe<QStringList>(
      [](QStringList& names) { names = QPrinterInfo::availablePrinterNames(); });
  if (problem) *problem = PrintServer::problem(reply.reach);
  QStringList names = reply.value;
  names.removeAll(kPdfPrinterName);
  return names;
}

QString serverProblemFor(const QString& name) {
  if (name.isEmpty() || name == kPdfPrinterName) return {};
  QString problem;
  systemPrinterNames(&problem);
  return problem;
}

QStringList printerNames(QString* problem) {
  QStringList names = systemPrinterNames(problem);
  names.append(kPdfPrinterName);
  return names;
}

namespace {
// A system printer made off the window's thread (making one asks the print
// server), or why not.
struct MadePrinter {
  std::unique_ptr<QPrinter> printer;
  QString name;
  bool missing = false;  // the server has no printer of that name
};
}  // namespace

QPrinter& Printer() {
  auto& p = currentPrinter();
  if (!p) {
    auto reply = PrintServer::askAfterProbe<MadePrinter>([](MadePrinter& made) {
      const QPrinterInfo def = QPrinterInfo::defaultPrinter();
      if (def.isNull() || def.printerName() == kPdfPrinterName) return;
      made.name = def.printerName();
      made.printer = makeSystemPrinter(def);
    });
    if (reply.value.printer) {
      p = std::move(reply.value.printer);
      currentName() = reply.value.name;
    } else {
      // No system printer, or a print server that cannot tell: the PDF
      // entry, which needs none.
      p = makePdfPrinter();
      currentName() = kPdfPrinterName;
    }
  }
  return *p;
}

QString currentPrinterName() {
  Printer();
  return currentName();
}

std::unique_ptr<QPrinter> makePrinter(const QString& name, QString* why) {
  if (why) why->clear();
  if (name.isEmpty()) return nullptr;
  if (name == kPdfPrinterName) return makePdfPrinter();
  auto reply = PrintServer::askAfterProbe<MadePrinter>([name](MadePrinter& made) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull() || !QPrinterInfo::availablePrinterNames().contains(name))
      made.missing = true;
    else
      made.printer = makeSystemPrinter(info);
  });
  if (why) {
    if (reply.reach == PrintServer::Reach::NoServer || reply.value.missing)
      *why = QStringLiteral("プリンターが見つかりません。");
    else
      *why = PrintServer::problem(reply.reach);
  }
  return std::move(reply.value.printer);
}

void adoptPrinter(const QString& name, std::unique_ptr<QPrinter> printer) {
  if (!printer) return;
  currentPrinter() = std::move(printer);
  currentName() = name;
  forgotten() = false;
}

bool selectPrinter(const QString& name, QString* why) {
  if (why) why->clear();
  if (name.isEmpty()) return false;
  if (currentPrinter() && currentName() == name) {
    if (name == kPdfPrinterName) return true;
    // A system printer is current while the server still has it.
    QString problem;
    const QStringList names = systemPrinterNames(&problem);
    if (!problem.isEmpty()) {
      if (why) *why = problem;
      return false;
    }
    if (names.contains(name)) return true;
  }
  std::unique_ptr<QPrinter> p = makePrinter(name, why);
  if (!p) return false;
  adoptPrinter(name, std::move(p));
  return true;
}

void forgetPrinter() {
  Printer();
  currentName().clear();
  forgotten() = true;
}

bool printerChosen() {
  Printer();
  return !forgotten();
}

void setPrinter(std::unique_ptr<QPrinter> printer) {
  if (!printer) return;
  // Named as the system names it; a printer made in code is no entry of the
  // list, so choosing "PDF" afterwards makes the PDF entry afresh.
  currentName() = printer->printerName();
  currentPrinter() = std::move(printer);
  forgotten() = false;
}

bool isPdfPrinter() {
  QPrinter& p = Printer();
  return p.outputFormat() == QPrinter::PdfFormat;
}

QPageSize paperOf(int16_t paperSize) {
  return paperSize == kPaperB5 ? QPageSize(QPageSize::JisB5) : QPageSize(QPageSize::A4);
}

namespace {
// The papers of a system printer, as the server lists them.
struct Papers {
  bool known = false;  // the server knows the printer
  bool custom = false;
  QList<QPageSize> sizes;
};
}  // namespace

std::optional<bool> hasPaper(const QPageSize& paper, QString* why) {
  if (why) why->clear();
  QPrinter& p = Printer();
  if (p.outputFormat() != QPrinter::NativeFormat) return true;
  const QString name = p.printerName();
  const auto reply = PrintServer::askAfterProbe<Papers>([name](Papers& papers) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    papers.known = !info.isNull();
    if (papers.known) {
      papers.sizes = info.supportedPageSizes();
      papers.custom = info.supportsCustomPageSizes();
    }
  });
  if (reply.reach != PrintServer::Reach::Answered) {
    if (why)
      *why = reply.reach == PrintServer::Reach::NoServer ? PrintServer::kNoConnection
                                                         : PrintServer::problem(reply.reach);
    if (why && why->isEmpty()) *why = QStringLiteral("印刷を中止しました。");
    return std::nullopt;
  }
  // A printer the server no longer knows is refused when printing starts.
  const Papers& papers = reply.value;
  return !papers.known || papers.sizes.isEmpty() || papers.custom ||
         std::any_of(papers.sizes.begin(), papers.sizes.end(),
                     [&](const QPageSize& s) { return s.isEquivalentTo(paper); });
}

bool puf_PrinterSet(PrnSetteiType& settei, QString* why) {
  if (why) why->clear();
  QPrinter& p = Printer();
  if (settei.PaperSize != 0) {
    const QPageSize paper = paperOf(settei.PaperSize);
    if (!p.setPageSize(paper)) return false;
    // A system printer that has no such paper among its own would print on
    // a paper of its choosing.
    const std::optional<bool> has = hasPaper(paper, why);
    if (!has || !*has) return false;
  }
  if (settei.Orientation == kPortrait || settei.Orientation == kLandscape) {
    const auto o = settei.Orientation == kPortrait ? QPageLayout::Portrait : QPageLayout::Landscape;
    if (!p.setPageOrientation(o)) return false;
  }
  if (settei.ExtraSet1 == 0) settei.ExtraSet1 = 1;
  if (settei.ExtraSet2 == 0) settei.ExtraSet2 = 1;
  return true;
}

namespace {
bool setPaper(int16_t code, const QString& houkou) {
  PrnSettei.PaperSize = code;
  const QString w = houkou.toUpper();
  if (w == QLatin1String("TATE"))
    PrnSettei.Orientation = kPortrait;
  else if (w == QLatin1String("YOKO"))
    PrnSettei.Orientation = kLandscape;
  QString why;
  if (puf_PrinterSet(PrnSettei, &why)) return true;
  if (PrintServer::aborted()) return false;  // the user stopped the command
  if (!why.isEmpty())
    ui::msgBox(PrintQueue::refusedMessage(currentPrinterName(), why), ui::vbOKOnly + ui::vbExclamation);
  else
    ui::msgBox(kPaperMessage, ui::vbOKOnly);
  return false;
}
}  // namespace

bool puf_PaperA4(const QString& houkou) { return setPaper(kPaperA4, houkou); }
bool puf_PaperB5(const QString& houkou) { return setPaper(kPaperB5, houkou); }

bool puf_PrinterDialog(QWidget* parent, bool* accepted) {
  if (accepted) *accepted = false;
  try {
    PrinterSetupDialog dialog(parent);
    // Stopped while the dialog asked the print server: it does not open.
    if (PrintServer::aborted()) return true;
    // The print server's trouble is told first; "PDF" can still be chosen.
    if (!dialog.serverProblem().isEmpty())
      ui::msgBox(dialog.serverProblem(), ui::vbOKOnly + ui::vbExclamation);
    if (dialog.exec() == QDialog::Accepted) {
      dialog.apply();
      if (accepted) *accepted = true;
    }
    PrnSettei.Orientation =
        Printer().pageLayout().orientation() == QPageLayout::Landscape ? kLandscape : kPortrait;
    return true;
  } catch (...) {
    return false;
  }
}

PreviewSize puf_PreviewSize(double zoom) {
  const QPageLayout layout = Printer().pageLayout();
  const QSizeF mm = layout.fullRect(QPageLayout::Millimeter).size();
  PreviewSize s;
  s.PageWidth = static_cast<double>(vb::CLng(puf_MmToTwip(mm.width())));
  s.PageHeight = static_cast<double>(vb::CLng(puf_MmToTwip(mm.height())));
  s.width = s.PageWidth * zoom;
  s.height = s.PageHeight * zoom;
  return s;
}

QSizeF drawingAreaTwips(const QPrinter& printer) {
  const double k = 1440.0 / printer.resolution();
  const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
  QSizeF size(area.width() * k, area.height() * k);
  // In full-page mode the layout's paint rectangle is the whole paper; the
  // document draws from the printable corner (PrintDocument::begin).
  if (printer.outputFormat() == QPrinter::PdfFormat && printer.fullPage()) {
    const double margin = 2 * puf_MmToTwip(kPdfMarginMm);
    size = QSizeF(std::max(0.0, size.width() - margin), std::max(0.0, size.height() - margin));
  }
  return size;
}

double printableRightMm(const QPrinter& printer) {
  const QPageLayout layout = printer.pageLayout();
  const double paper = layout.fullRect(QPageLayout::Millimeter).width();
  if (printer.outputFormat() == QPrinter::PdfFormat && printer.fullPage()) return paper - kPdfMarginMm;
  return layout.paintRect(QPageLayout::Millimeter).right();
}

// ------------------------------------------------------------------- drawing

QString drawFontName() { return drawFont(); }
void setDrawFontName(const QString& name) {
  if (!name.isEmpty()) drawFont() = name;
}

void puf_DrawLine(QPainter& p, const PrnRect& r, int16_t color, int16_t mode) {
  const QPointF a(puf_MmToTwip(r.X), puf_MmToTwip(r.Y));
  const QPointF b(puf_MmToTwip(r.W), puf_MmToTwip(r.H));
  p.save();
  switch (mode) {
    case 0:
      p.setPen(QPen(Qt::black, 0));
      p.drawLine(a, b);
      break;
    case 1:
      p.setPen(QPen(qbColor(color), 0));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(a, b).normalized());
      break;
    case 2:
      p.setPen(QPen(qbColor(color), 0));
      p.setBrush(qbColor(color));
      p.drawRect(QRectF(a, b).normalized());
      break;
    default:
      break;
  }
  p.restore();
}

TextScale fitScale(double naturalWidth, double room) {
  TextScale s;
  if (room <= 0 || naturalWidth <= room) return s;
  const double k = room / naturalWidth;
  if (k >= 0.5) {
    s.across = k;
  } else {
    // Half width, then smaller both ways.
    s.down = 2 * k;
    s.across = k;
  }
  return s;
}

void puf_PrintText(QPainter& p, const PrnRect& r, const QString& text, double zoom, double fitMm,
                   double wholeMm) {
  const QFont f = drawingFont(r.H, zoom);
  p.setFont(f);
  if (text.isEmpty()) return;
  const double y = puf_MmToTwip(r.Y) * zoom;
  const double x = puf_MmToTwip(r.X) * zoom;
  const QFontMetricsF fm(f);
  const double natural = fm.horizontalAdvance(text);
  const bool fitsWhole = wholeMm > fitMm && natural <= puf_MmToTwip(wholeMm) * zoom * (1 + 1e-9);
  const TextScale s = fitMm > 0 && !fitsWhole ? fitScale(natural, puf_MmToTwip(fitMm) * zoom) : TextScale{};
  p.save();
  p.setPen(Qt::black);
  if (s.across == 1 && s.down == 1) {
    p.drawText(QPointF(x, y + fm.ascent()), text);
  } else {
    p.translate(x, y);
    p.scale(s.across, s.down);
    p.drawText(QPointF(0, fm.ascent()), text);
  }
  p.restore();
}

double ketaCellX(double x0, double cellWidth, int n, int i, int16_t align, int16_t cells) {
  if (align == 0) return x0 + i * cellWidth;
  // Right alignment: character i counted from the right end (1-based k)
  // sits in cell (cells - k).
  const int k = n - i;
  return x0 + (cells - k) * cellWidth;
}

void puf_PrintKeta(QPainter& p, const PrnRect& r, const QString& text, double zoom, int16_t align,
                   int16_t cells) {
  const QString t = vb::Trim(text);
  const QFont f = drawingFont(r.H, zoom);
  p.setFont(f);
  if (t.isEmpty()) return;
  const QFontMetricsF fm(f);
  const double cw = fm.horizontalAdvance(QLatin1Char('9'));
  const double x0 = puf_MmToTwip(r.X) * zoom;
  const double y = puf_MmToTwip(r.Y) * zoom + fm.ascent();
  const int n = static_cast<int>(t.size());
  p.save();
  p.setPen(Qt::black);
  for (int i = 0; i < n; ++i) p.drawText(QPointF(ketaCellX(x0, cw, n, i, align, cells), y), QString(t.at(i)));
  p.restore();
}

// --------------------------------------------------------------- documents

std::optional<QString> askPdfFile(QWidget* parent, const QString& proposedName) {
  QString name = QFileInfo(proposedName).fileName();
  static const QString bad = QStringLiteral("/\\:*?\"<>|");
  for (QChar& c : name)
    if (bad.contains(c) || c.unicode() < 0x20) c = QLatin1Char('_');
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
    name = QStringLiteral("印刷.pdf");
  if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) name += QLatin1String(".pdf");
  QString chosen =
      ui::getSaveFileName(parent, QStringLiteral("PDFファイルに印刷"), ui::proposedSavePath(name),
                          QStringLiteral("PDF ファイル (*.pdf)"), /*confirmOverwrite=*/true);
  if (chosen.isEmpty()) return std::nullopt;
  // A name typed without an extension gets ".pdf" (a folder's name stays, and
  // the print says it cannot write there). The dialog asked about
  // the name as typed; a file of the name so changed is replaced only when
  // the user says so here (No, the default, prints nothing).
  const QFileInfo typed(chosen);
  if (typed.suffix().isEmpty() && !typed.fileName().isEmpty() && !typed.isDir()) {
    chosen += chosen.endsWith(QLatin1Char('.')) ? QStringLiteral("pdf") : QStringLiteral(".pdf");
    const QFileInfo changed(chosen);
    if (changed.exists() &&
        ui::msgBox(QStringLiteral("%1 は既にあります。\r\n置き換えますか？").arg(changed.fileName()),
                   ui::vbYesNo + ui::vbExclamation + ui::vbDefaultButton2) != ui::vbYes)
      return std::nullopt;
  }
  return chosen;
}

struct PrintDocument::Impl {
  QPrinter& printer;
  QString target;  // the PDF file to produce; empty for a printer
  QString temp;    // the temporary PDF being written
  QPainter painter;
  bool begun = false;
  bool done = false;
  bool refused = false;  // the printer refused the job
  bool missing = false;  // the server has no such printer
  explicit Impl(QPrinter& p) : printer(p) {}
};

PrintDocument::PrintDocument(QPrinter& printer, const QString& pdfPath)
    : d_(std::make_unique<Impl>(printer)) {
  d_->target = pdfPath;
}

PrintDocument::~PrintDocument() {
  if (!d_->done) abort();
}

bool PrintDocument::begin(QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    if (!d_->temp.isEmpty()) QFile::remove(d_->temp);
    d_->temp.clear();
    return false;
  };
  if (d_->printer.outputFormat() == QPrinter::PdfFormat) {
    if (d_->target.isEmpty()) return fail(QStringLiteral("PDFファイル名がありません。"));
    const QFileInfo fi(d_->target);
    if (fi.exists() && !fi.isFile())
      return fail(QStringLiteral("%1 はファイルではありません。").arg(d_->target));
    // A temporary file beside the target, so that the rename stays inside
    // one file system and a failure leaves the old file as it was.
    QTemporaryFile tmp(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".XXXXXX"));
    tmp.setAutoRemove(false);
    if (!tmp.open()) return fail(QStringLiteral("%1 に書き込めません。").arg(fi.absolutePath()));
    d_->temp = tmp.fileName();
    tmp.close();
    d_->printer.setOutputFileName(d_->temp);
  }
  if (d_->printer.outputFormat() == QPrinter::NativeFormat) {
    const QString name = d_->printer.printerName();
    if (const auto cause = PrintQueue::refusal(name)) {
      d_->refused = true;
      d_->missing = *cause == PrintQueue::kNotFound;
      return fail(PrintQueue::refusedMessage(name, *cause));
    }
    askForPaper(d_->printer);
  }
  if (!d_->painter.begin(&d_->printer)) return fail(QStringLiteral("プリンターを開けません。"));
  d_->begun = true;
  const double s = d_->printer.resolution() / 1440.0;
  d_->painter.scale(s, s);
  if (d_->printer.outputFormat() == QPrinter::PdfFormat && d_->printer.fullPage())
    d_->painter.translate(puf_MmToTwip(kPdfMarginMm), puf_MmToTwip(kPdfMarginMm));
  return true;
}

QPainter& PrintDocument::painter() { return d_->painter; }
QPrinter& PrintDocument::printer() { return d_->printer; }

bool PrintDocument::newPage(QString* error) {
  if (!d_->begun || !d_->printer.newPage()) {
    if (error) *error = QStringLiteral("改ページできません。");
    return false;
  }
  return true;
}

bool PrintDocument::commit(QString* error) {
  if (!d_->begun) {
    if (error) *error = QStringLiteral("印刷が開始されていません。");
    return false;
  }
  if (d_->printer.outputFormat() == QPrinter::NativeFormat) return submit(error);
  const bool ended = d_->painter.end();
  d_->begun = false;
  if (!ended || d_->printer.printerState() == QPrinter::Error) {
    if (error) *error = QStringLiteral("印刷データを出力できませんでした。");
    abort();
    return false;
  }
  if (!d_->temp.isEmpty()) {
    QFile::setPermissions(d_->temp, finishedPdfPermissions(d_->target));
    if (std::rename(QFile::encodeName(d_->temp).constData(), QFile::encodeName(d_->target).constData()) !=
        0) {
      if (error) *error = QStringLiteral("%1 を作成できませんでした。").arg(d_->target);
      abort();
      return false;
    }
    // The printer keeps its (now moved) output name: an empty name would
    // make Qt turn the PDF entry into the system's default printer.
    d_->temp.clear();
  }
  d_->done = true;
  return true;
}

bool PrintDocument::submit(QString* error) {
  // The printer's engine hands the job to the print server as it ends, and
  // keeps no word of the answer: it ends off the window's thread, whose
  // last request's answer is then the server's word on the job. The wait
  // goes on until that thread has let go of the printer.
  struct Submitted {
    bool ended = false;
    std::optional<QString> refusal;
  };
  QPainter* painter = &d_->painter;
  QPrinter* printer = &d_->printer;
  const auto reply = PrintServer::ask<Submitted>(
      [painter, printer] {
        PrintServer::Reply<Submitted> r;
        r.value.ended = painter->end() && printer->printerState() != QPrinter::Error;
        r.value.refusal = PrintQueue::lastRequestRefusal();
        r.reach = PrintServer::Reach::Answered;
        return r;
      },
      /*join=*/true);
  d_->begun = false;
  d_->done = true;
  const QString name = d_->printer.printerName();
  if (reply.reach != PrintServer::Reach::Answered) {
    // The job may have reached the server all the same: it is never sent
    // again on its own.
    d_->refused = true;
    const QString cause = reply.reach == PrintServer::Reach::Aborted ? QStringLiteral("印刷を中止しました。")
                                                                     : PrintServer::problem(reply.reach);
    if (error)
      *error = PrintQueue::refusedMessage(name, cause) +
               QStringLiteral("\r\n印刷データはプリントサーバーに届いている場合があります。");
    return false;
  }
  if (reply.value.refusal) {
    d_->refused = true;
    if (error) *error = PrintQueue::refusedMessage(name, *reply.value.refusal);
    return false;
  }
  if (!reply.value.ended) {
    if (error) *error = QStringLiteral("印刷データを出力できませんでした。");
    return false;
  }
  return true;
}

bool PrintDocument::refused() const { return d_->refused; }
bool PrintDocument::missing() const { return d_->missing; }

void PrintDocument::abort() {
  if (d_->begun) {
    d_->printer.abort();
    if (d_->painter.isActive()) d_->painter.end();
    d_->begun = false;
  }
  if (!d_->temp.isEmpty()) {
    QFile::remove(d_->temp);
    d_->temp.clear();  // the output name stays, as after commit()
  }
  d_->done = true;
}

}  // namespace ModulePrnter
