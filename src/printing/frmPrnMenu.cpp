#include "printing/frmPrnMenu.h"

#include "printing/frmPrnZQ.h"
#include "platform/twips.h"

#include <QPointer>

namespace {

QPushButton* button(QWidget* parent, const char* name, const char* caption, double top) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QString::fromUtf8(name));
  b->setAccessibleName(QString::fromUtf8(caption));
  twips::place(b, 360, top, 3300, 495);
  return b;
}

// Shows a layout printer modally and releases it once it has closed.
void showAndRelease(frmPrnZQ* f) {
  QPointer<frmPrnZQ> guard(f);
  f->showModal();
  if (guard && !guard->isUnloaded()) guard->unload();
}

}  // namespace

frmPrnMenu::frmPrnMenu(QWidget* parent) : forms::Form(parent) {
  setObjectName(QStringLiteral("frmPrnMenu"));
  setWindowTitle(QStringLiteral("印刷"));
  twips::resizeClient(this, 4020, 2760);
  Command2 = button(this, "Command2", "見積(提示)印刷", 240);
  Command1 = button(this, "Command1", "見積(控え)印刷", 840);
  Command4 = button(this, "Command4", "見積（提示・控え）印刷", 1440);
  Command3 = button(this, "Command3", "終了", 2040);
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
}

void frmPrnMenu::Command1_Click() {
  frmPrnZQ* f = forms::FormInstance<frmPrnZQ>::instance();
  f->OpMode = 1;
  f->showModal();
}

void frmPrnMenu::Command2_Click() {
  frmPrnZQ* f = forms::FormInstance<frmPrnZQ>::instance();
  f->OpMode = 0;
  f->showModal();
}

void frmPrnMenu::Command3_Click() { unload(); }

void frmPrnMenu::Command4_Click() {
  auto* customer = new frmPrnZQ();
  customer->OpMode = 0;
  showAndRelease(customer);
  auto* office = new frmPrnZQ();
  office->OpMode = 1;
  showAndRelease(office);
}
