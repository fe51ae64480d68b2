/*
 * Builds the printer set-up dialog and keeps the chosen printer apart from the current one until
 * apply hands it over. The constructor fills the list and calls choose for the entry it selects.
 * Each later change of entry calls choose again, which replaces printer_ and name_ only when the
 * new printer could be made. showPaper mirrors printer_'s page layout in lblPaper, and the paper
 * button edits printer_ in place.
 */
#include "printing/PrinterSetup.h"

#include "platform/guard.h"
#include "platform/msgbox.h"
#include "printing/ModulePrnter.h"
#include "printing/PrintQueue.h"
#include "printing/PrintServer.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>

PrinterSetupDialog::PrinterSetupDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PrinterSetup"));
  setWindowTitle(QStringLiteral("プリンターの設定"));
  auto* grid = new QGridLayout(this);
  auto* nameCaption = new QLabel(QStringLiteral("プリンター名(&N)"), this);
  cboPrinter = new QComboBox(this);
  cboPrinter->setObjectName(QStringLiteral("cboPrinter"));
  cboPrinter->setAccessibleName(QStringLiteral("プリンター名"));
  cboPrinter->setMinimumContentsLength(24);
  nameCaption->setBuddy(cboPrinter);
  auto* paperCaption = new QLabel(QStringLiteral("用紙"), this);
  lblPaper = new QLabel(this);
  lblPaper->setObjectName(QStringLiteral("lblPaper"));
  lblPaper->setAccessibleDescription(QStringLiteral("用紙"));
  cmdPaper = new QPushButton(QStringLiteral("用紙設定(&P)..."), this);
  cmdPaper->setObjectName(QStringLiteral("cmdPaper"));
  cmdPaper->setAccessibleName(QStringLiteral("用紙設定"));
  cmdPaper->setAutoDefault(false);
  auto* buttons = new QDialogButtonBox(this);
  cmdOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdCancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdOK->setDefault(true);
  grid->addWidget(nameCaption, 0, 0);
  grid->addWidget(cboPrinter, 0, 1, 1, 2);
  grid->addWidget(paperCaption, 1, 0);
  grid->addWidget(lblPaper, 1, 1);
  grid->addWidget(cmdPaper, 1, 2);
  grid->addWidget(buttons, 2, 0, 1, 3);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // The list as it is now (a printer removed since leaves it); the current
  // printer chosen when it is still there. A print server that cannot be
  // asked leaves "PDF" alone, and says so when the dialog shows.
  const QString current = ModulePrnter::currentPrinterName();
  cboPrinter->addItems(ModulePrnter::printerNames(&problem_));
  const int at = cboPrinter->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive);
  // A current printer no longer listed falls back to the first entry; findText gives -1 for it.
  cboPrinter->setCurrentIndex(at >= 0 ? at : 0);
  // This runs before the signal below is connected, so filling and selecting the list do not call
  // choose twice; the dialog is not yet visible, so a printer that cannot be made here gives no
  // message.
  choose(cboPrinter->currentText());
  connect(cboPrinter, &QComboBox::currentTextChanged, this, [this](const QString& n) {
    // Each handler is a command of its own, so a wait the user ends stops only this handler.
    const PrintServer::Command command;
    ui::guarded("cboPrinter_Click", [&] { choose(n); });
  });
  connect(cmdPaper, &QPushButton::clicked, this, [this] {
    const PrintServer::Command command;
    ui::guarded("cmdPaper_Click", [this] {
      if (!printer_) return;
      // The page set-up of a system printer reads its papers from the print
      // server, on this thread: it opens only when the server answers.
      if (printer_->outputFormat() == QPrinter::NativeFormat) {
        const auto reply = PrintServer::ask<bool>([] {
          return PrintServer::Reply<bool>{PrintServer::probe(), true};
        });
        if (reply.reach != PrintServer::Reach::Answered) {
          const QString problem = PrintServer::problem(reply.reach);
          // problem is empty for Aborted and NoServer, so an ended wait or a machine with no
          // server returns quietly, without the page set-up.
          if (!problem.isEmpty()) ui::msgBox(problem, ui::vbOKOnly + ui::vbExclamation);
          return;
        }
      }
      ui::printerDialog(this, ui::PrinterDialog::PageSetup, printer_.get());
      // The page set-up edits printer_ itself, so the label is refreshed from it whatever the
      // dialog returned.
      showPaper();
    });
  });
  cboPrinter->setFocus();
}

PrinterSetupDialog::~PrinterSetupDialog() = default;

QString PrinterSetupDialog::chosenName() const { return name_; }

// A fresh printer for the chosen entry, taking the paper and orientation
// chosen so far; the current printer keeps its margins too.
QString PrinterSetupDialog::serverProblem() const { return problem_; }

void PrinterSetupDialog::choose(const QString& name) {
  QString why;
  std::unique_ptr<QPrinter> p = ModulePrnter::makePrinter(name, &why);
  // A printer that cannot be made leaves the previous printer_ and name_ in place.
  if (!p) {
    if (!why.isEmpty() && isVisible())
      ui::msgBox(PrintQueue::refusedMessage(name, why), ui::vbOKOnly + ui::vbExclamation);
    return;
  }
  const QPageLayout from = printer_ ? printer_->pageLayout() : ModulePrnter::Printer().pageLayout();
  // Until a printer has been made, the current printer's own name keeps its whole layout, margins
  // included. Opening on current printer "A" keeps A's margins, but switching later to "B", or
  // back to "A", carries over only paper size and orientation. A layout that setPageLayout refuses
  // falls back the same way.
  const bool same = !printer_ && name == ModulePrnter::currentPrinterName();
  if (!same || !p->setPageLayout(from)) {
    p->setPageSize(from.pageSize());
    p->setPageOrientation(from.orientation());
  }
  printer_ = std::move(p);
  name_ = name;
  showPaper();
}

void PrinterSetupDialog::showPaper() {
  if (!printer_) {
    lblPaper->clear();
    return;
  }
  const QPageLayout l = printer_->pageLayout();
  lblPaper->setText(l.pageSize().name() + (l.orientation() == QPageLayout::Landscape
                                               ? QStringLiteral("　横")
                                               : QStringLiteral("　縦")));
}

void PrinterSetupDialog::apply() {
  // If no printer could be made, the current printer stays as it is.
  if (printer_) ModulePrnter::adoptPrinter(name_, std::move(printer_));
}
