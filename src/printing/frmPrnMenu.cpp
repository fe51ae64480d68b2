#include "printing/frmPrnMenu.h"

#include "printing/frmPrnZQ.h"
#include "platform/formkit.h"
#include "platform/guard.h"
#include "platform/twips.h"

#include <QPointer>

namespace {

QPushButton* button(QWidget* parent, const char* name, const char* caption, double top) {
  return formkit::button(parent, QString::fromUtf8(name), QString::fromUtf8(caption), {360, top, 3300, 495});
}

// Shows a layout printer modally and releases it once it has closed (or
// its showing failed).
void showAndRelease(frmPrnZQ* f) {
  QPointer<frmPrnZQ> printer(f);
  struct Release {
    QPointer<frmPrnZQ>& p;
    ~Release() {
      if (p && !p->isUnloaded()) p->unload();
    }
  } release{printer};
  frmPrnMenu::showPrinter()(f);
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
  // Each button runs inside the guard: an error stops that command only,
  // and the menu stays open.
  connect(Command1, &QPushButton::clicked, this,
          [this] { ui::guarded("Command1_Click", [this] { Command1_Click(); }); });
  connect(Command2, &QPushButton::clicked, this,
          [this] { ui::guarded("Command2_Click", [this] { Command2_Click(); }); });
  connect(Command3, &QPushButton::clicked, this,
          [this] { ui::guarded("Command3_Click", [this] { Command3_Click(); }); });
  // Escape closes the menu as "終了" does: it holds nothing to lose.
  setCancelButton(Command3);
  connect(Command4, &QPushButton::clicked, this,
          [this] { ui::guarded("Command4_Click", [this] { Command4_Click(); }); });
}

std::function<void(frmPrnZQ*)>& frmPrnMenu::showPrinter() {
  static std::function<void(frmPrnZQ*)> show = [](frmPrnZQ* f) { f->showModal(); };
  return show;
}

void frmPrnMenu::Command1_Click() {
  frmPrnZQ* f = forms::FormInstance<frmPrnZQ>::instance();
  f->OpMode = 1;
  showPrinter()(f);
}

void frmPrnMenu::Command2_Click() {
  frmPrnZQ* f = forms::FormInstance<frmPrnZQ>::instance();
  f->OpMode = 0;
  showPrinter()(f);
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
